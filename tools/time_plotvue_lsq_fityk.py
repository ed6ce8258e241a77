#!/usr/bin/python3
"""Times one least-squares cycle of the plotting program's constant-wavelength peak fit
against one Levenberg-Marquardt iteration of cfityk (Debian fityk) on the same problem,
interleaved.

The problem is that of bench/bench_plotvue_lsq.cpp: 50 peaks at 20, 22, ... 118 degrees,
each a Kalpha1/Kalpha2 doublet (ratio 0.5, lambda 1.54056/1.54439), widths from
FWHM^2 = U tan^2 + V tan + W (U = 0.02, V = -0.015, W = 0.012), mixing 0.4 + 0.001 2theta,
on a straight background, 10^4 points from 15 to 125 degrees, counts rounded; the fit
starts from positions moved by 0.01 degree and intensities by -5 %.  The hub refines U, V,
W, Eta0, ten background heights and four values per peak (214 parameters).  fityk has no
doublet: each peak is two PseudoVoigt functions whose Kalpha2 member takes its centre
(through the wavelength ratio), height, width and shape from the Kalpha1 member; it refines
U, V, W, a linear background (2), and per peak centre, height, a width shift and the shape
(205 parameters).

The hub's cycle is timed by Google Benchmark (build/bench/bench_plotvue_lsq, BM_CwFitCycle:
one marquardt_fit call with one cycle: the derivative sweep, the inversions and value
sweeps of its trials, the final report).  Its equivalent in cfityk is "fit 2": two
evaluations, the Jacobian at the start and one trial, which it accepts.  cfityk is timed
as the difference of two runs of the same script, with and without "fit 2", so that
process start, data reading and model set-up are excluded; the CPU time cfityk reports
for the fit itself is shown beside it.  Run from the repository root after building the benchmarks:
    /usr/bin/python3 tools/time_plotvue_lsq_fityk.py [rounds]
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import time

import numpy as np

BENCH = os.path.abspath(os.path.join("build", "bench", "bench_plotvue_lsq"))
RATIO = 1.54439 / 1.54056
U, V, W = 0.02, -0.015, 0.012


def pattern():
    x = 15.0 + 110.0 * np.arange(10000) / 9999.0
    y = 100.0 + 5.0 * (x - 15.0) * 9.0 / 110.0
    for k in range(50):
        c = 20.0 + 2.0 * k
        area = 1000.0 + 37.0 * (k % 7)
        for scale, centre in ((1.0, c), (0.5, np.degrees(2 * np.arcsin(RATIO * np.sin(np.radians(c / 2)))))):
            t = np.tan(np.radians(centre / 2))
            h = np.sqrt(U * t * t + V * t + W)
            eta = 0.4 + 0.001 * centre
            d2 = 4 * (x - centre) ** 2 / h ** 2
            y = y + scale * area * (eta * 2 / (np.pi * h) / (1 + d2)
                                    + (1 - eta) * 2 / h * np.sqrt(np.log(2) / np.pi) * np.exp(-np.log(2) * d2))
    return x, np.round(y)


def script(fit):
    lines = ["@0 < cw50.xy:1:2::", "F += Linear(a0=~100, a1=~0.4)", "$U = ~0.02", "$V = ~-0.015", "$W = ~0.012"]
    for k in range(50):
        c = 20.0 + 2.0 * k
        area = (1000.0 + 37.0 * (k % 7)) * 0.95
        t = np.tan(np.radians(c / 2))
        h = np.sqrt(U * t * t + V * t + W)
        eta = 0.4 + 0.001 * c
        height = area / (h / 2 * ((1 - eta) * np.sqrt(np.pi / np.log(2)) + eta * np.pi))
        lines += ["$c%d = ~%.4f" % (k, c + 0.01), "$h%d = ~%.3f" % (k, height), "$d%d = ~0" % k,
                  "$s%d = ~%.4f" % (k, eta)]
        for member, centre in ((1, "$c%d" % k), (2, "2*asin(%.8f*sin($c%d*pi/360))*180/pi" % (RATIO, k))):
            tan = "tan($c%d*pi/360)" % k
            hwhm = "sqrt($U*%s^2+$V*%s+$W)/2+$d%d" % (tan, tan, k)
            height_k = "$h%d" % k if member == 1 else "0.5*$h%d" % k
            lines.append("F += PseudoVoigt(height=%s, center=%s, hwhm=%s, shape=$s%d)" % (height_k, centre, hwhm, k))
    if fit:
        lines += ["fit 2"]
    return "\n".join(lines) + "\n"


def cfityk(folder, name):
    """Wall time of the run, cfityk's own CPU time of its fit (0 without one), its fit line."""
    t = time.perf_counter()
    out = subprocess.run(["cfityk", "-n", name], cwd=folder, check=True, capture_output=True, text=True).stdout
    wall = time.perf_counter() - t
    cpu, fitting = 0.0, ""
    for line in out.splitlines():
        m = re.search(r"evaluations, ([0-9.]+) s\. of CPU time", line)
        if m:
            cpu = float(m.group(1))
        if line.startswith("Fitting "):
            fitting = line.strip()
    return wall, cpu, fitting


def hub():
    out = subprocess.run([BENCH, "--benchmark_filter=BM_CwFitCycle", "--benchmark_format=json",
                          "--benchmark_repetitions=3"], check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    return min(b["real_time"] for b in runs) / 1000.0, int(runs[0]["parameters"])


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    folder = tempfile.mkdtemp()
    x, y = pattern()
    np.savetxt(os.path.join(folder, "cw50.xy"), np.column_stack([x, y]), fmt="%.5f %.0f")
    for name, fit in (("setup.fit", False), ("cycle.fit", True)):
        with open(os.path.join(folder, name), "w") as f:
            f.write(script(fit))
    times = {"plotvue": [], "cfityk": [], "cfityk cpu": []}
    for _ in range(rounds):
        t, parameters = hub()
        times["plotvue"].append(t)
        setup, _, _ = cfityk(folder, "setup.fit")
        whole, cpu, fitting = cfityk(folder, "cycle.fit")
        times["cfityk"].append(whole - setup)
        times["cfityk cpu"].append(cpu)
    median = {k: sorted(v)[len(v) // 2] for k, v in times.items()}
    for k, v in times.items():
        print("%-10s best %.4f s  median %.4f s" % (k, min(v), median[k]))
    print("plotvue: %d parameters; cfityk: %s" % (parameters, fitting))
    print("ratio plotvue / cfityk (medians, wall difference): %.2f" % (median["plotvue"] / median["cfityk"]))
    print("ratio plotvue / cfityk (medians, its own CPU time): %.2f" % (median["plotvue"] / median["cfityk cpu"]))


if __name__ == "__main__":
    main()
