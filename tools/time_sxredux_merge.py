#!/usr/bin/python3
"""Times the data-reduction program's merge beside cctbx's merge_equivalents()
on the same data, side by side.

For 10^5 and 4x10^5 observations the script writes one simulated job (an
orthorhombic cell, P 21 21 21, 12 x 15 x 18 A, Mo K-alpha, every index of the
full sphere to d = 0.6 A measured once, then again at random until the count
is reached; ShelX-like layout) to a scratch folder, then three times in turn:
runs the benchmark binary on it (BM_merge_walk/file: the program's merge walk
on the sorted observations, timed inside the binary, so the process start
does not count) and times python3-cctbx merge_equivalents() (1/sigma^2
weights) on the same observations in this process (the arrays built before
the clock starts). It prints the best wall time of each and the median of
the processor times. The program's merge makes its listing on several
threads (TESS_THREADS, by default the hardware threads up to 4): its
processor time is that of all its threads, and with TESS_THREADS=1 in the
environment both run on one thread (the fairer figure on a loaded machine).

Run: /usr/bin/python3 tools/time_sxredux_merge.py [build/bench/bench_sxredux]
"""

import json
import math
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex

from make_common import ROOT

CELL = (12.0, 15.0, 18.0, 90.0, 90.0, 90.0)


def write_job(folder, n, rng):
    a, b, c = CELL[:3]
    smax = 1.0 / 0.6
    index = [(h, k, l) for h in range(-20, 21) for k in range(-25, 26) for l in range(-30, 31)
             if (h or k or l) and math.sqrt(h * h / a ** 2 + k * k / b ** 2 + l * l / c ** 2) <= smax]
    rows = []
    for i in range(n):
        h = index[i] if i < len(index) else index[rng.integers(len(index))]
        base = 50.0 + math.fmod(abs(h[0] * 7919 + h[1] * 104729 + h[2] * 1299709), 5000.0)
        rows.append((h, base * rng.uniform(0.9, 1.1), math.sqrt(base)))
    with open(os.path.join(folder, "bench.red"), "w") as f:
        f.write("simulated orthorhombic data\nFILE  bench.hkl\nCODE  bench\n"
                "CELL 12 15 18 90 90 90\nWAVE 0.71073\nSPGR P 21 21 21\nHKL_T 0\n")
    with open(os.path.join(folder, "bench.hkl"), "w") as f:
        for h, i, s in rows:
            f.write("%4d%4d%4d%8.2f%8.2f\n" % (h + (i, s)))
    return rows


def time_program(exe, folder):
    env = dict(os.environ, SXREDUX_BENCH_DIR=folder)
    out = subprocess.run([exe, "--benchmark_filter=BM_merge_walk/file", "--benchmark_format=json",
                          "--benchmark_min_time=1"], env=env, capture_output=True, text=True, check=True)
    run = json.loads(out.stdout)["benchmarks"][0]
    scale = {"ms": 1e-3, "us": 1e-6, "ns": 1e-9, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale, run["cpu_time"] * scale


def time_cctbx(rows, repeats=3):
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol="P 21 21 21")
    arr = miller.array(miller.set(cs, flex.miller_index([r[0] for r in rows]), anomalous_flag=False),
                       data=flex.double([round(r[1], 2) for r in rows]),
                       sigmas=flex.double([round(r[2], 2) for r in rows]))
    best, cpu = float("inf"), []
    for _ in range(repeats):
        t0, c0 = time.perf_counter(), time.process_time()
        arr.merge_equivalents(algorithm="gaussian")
        best = min(best, time.perf_counter() - t0)
        cpu.append(time.process_time() - c0)
    return best, sorted(cpu)[len(cpu) // 2]


def main():
    exe = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bench", "bench_sxredux")
    rng = np.random.default_rng(20050312)
    for n in (100000, 400000):
        with tempfile.TemporaryDirectory() as folder:
            rows = write_job(folder, n, rng)
            ours, theirs = [], []
            for _ in range(5):
                ours.append(time_program(exe, folder))
                theirs.append(time_cctbx(rows))
            wall = (min(t[0] for t in ours), min(t[0] for t in theirs))
            cpu = (sorted(t[1] for t in ours)[2], sorted(t[1] for t in theirs)[2])
            print("%7d observations: sxredux merge walk %8.1f ms, cctbx merge_equivalents %8.1f ms (best wall, %.2f); "
                  "processor %8.1f / %8.1f ms (median, %.2f)" % (
                      n, 1e3 * wall[0], 1e3 * wall[1], wall[0] / wall[1], 1e3 * cpu[0], 1e3 * cpu[1], cpu[0] / cpu[1]))


if __name__ == "__main__":
    main()
