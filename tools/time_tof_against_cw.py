#!/usr/bin/python3
"""Times the time-of-flight pattern without derivatives against the
constant-wavelength pattern without derivatives, interleaved, and prints the
medians of their processor times and the ratios.

Time of flight: bench/bench_pattern_tof.cpp, one orthorhombic phase of 10^3
reflections, profile 9 with the Lorentzian part, on 5 x 10^4 points and on
10^5 points; its reflections h, +-k, +-l are listed apart, so that those of
one d-spacing share their values ("distinct": a metric where each
reflection has a shape of its own, the whole work of 10^3 shapes).
Constant wavelength: bench/bench_profile_calc.cpp's pattern of 10^5 points
and about 10^3 reflections of three phases (the TCH profile with
both asymmetry corrections, the TCH profile, the pseudo-Voigt; windows of 8
FWHM). Each round runs every job once, in turn; a job's time is the processor
time per calculation that the benchmark reports (its set-up is not timed).
Besides the ratios per pattern, the time per reflection evaluated at a point.

Run: python3 tools/time_tof_against_cw.py [build] [rounds]
"""
import json
import os
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JOBS = [
    ("tof 5e4", "bench_pattern_tof", "calculate_tof/job:2/points:50000$"),
    ("tof 1e5", "bench_pattern_tof", "calculate_tof/job:2/points:100000$"),
    ("tof 5e4 distinct", "bench_pattern_tof", "calculate_tof_distinct/job:2/points:50000$"),
    ("tof 1e5 distinct", "bench_pattern_tof", "calculate_tof_distinct/job:2/points:100000$"),
    ("cw tch_asym 1e5", "bench_profile_calc", "calculate/mode:0/job:2/shape:0/wdt:8/"),
    ("cw tch 1e5", "bench_profile_calc", "calculate/mode:0/job:2/shape:1/wdt:8/"),
    ("cw pv 1e5", "bench_profile_calc", "calculate/mode:0/job:2/shape:2/wdt:8/"),
]


def run(build, binary, pattern):
    out = subprocess.run([os.path.join(build, "bench", binary), "--benchmark_filter=" + pattern,
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    return b["cpu_time"], b.get("ns_per_refl_point", 0.0) * b["cpu_time"] / b["real_time"]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    ms = {name: [] for name, _, _ in JOBS}
    per_rp = {name: [] for name, _, _ in JOBS}
    for k in range(rounds):
        order = JOBS if k % 2 == 0 else list(reversed(JOBS))
        for name, binary, pattern in order:
            t, rp = run(build, binary, pattern)
            ms[name].append(t)
            per_rp[name].append(rp)
    med = {n: statistics.median(v) for n, v in ms.items()}
    for name, _, _ in JOBS:
        print(f"{name:18s} {med[name]:9.1f} ms  {statistics.median(per_rp[name]):7.1f} ns per reflection-point")
    for tof in [name for name, _, _ in JOBS if name.startswith("tof")]:
        for cw in ("cw tch_asym 1e5", "cw tch 1e5", "cw pv 1e5"):
            print(f"{tof} / {cw}: {med[tof] / med[cw]:.2f}")


if __name__ == "__main__":
    main()
