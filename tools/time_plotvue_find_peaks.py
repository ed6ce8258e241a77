#!/usr/bin/python3
"""Times the plotting program's automatic peak search on a 10^5-point pattern (a peak
every 500 points on a sloping background with deterministic noise, as in
bench/bench_plotvue_search.cpp) against scipy.signal.find_peaks with a prominence
threshold, interleaved; find_peaks is timed inside this process (interpreter start and
file reading excluded), the search by its driver build/bench/time_plotvue_search (file
reading excluded).  Run from the repository root:
    /usr/bin/python3 tools/time_plotvue_find_peaks.py [rounds]
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy
from scipy import signal

DRIVER = os.path.abspath(os.path.join("build", "bench", "time_plotvue_search"))


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    folder = tempfile.mkdtemp()
    data = os.path.join(folder, "search.xy")
    i = numpy.arange(100000)
    x = (5.0 + 0.001 * i).astype(numpy.float32)
    y = 100.0 + 0.5 * x + 1000.0 * numpy.exp(-0.5 * (numpy.fmod(x, 0.5) - 0.25) ** 2 / 1e-4) + (i * 7919 % 101) * 0.1
    numpy.savetxt(data, numpy.column_stack([x, y]), fmt="%.4f %.3f")
    times = {"plotvue": [], "find_peaks": []}
    for _ in range(rounds):
        out = subprocess.run([DRIVER, data], check=True, capture_output=True, text=True, cwd=folder).stdout.split()
        times["plotvue"].append(float(out[0]))
        found = int(out[1])
        t = time.perf_counter()
        peaks, _ = signal.find_peaks(y, prominence=100)
        times["find_peaks"].append(time.perf_counter() - t)
    best = {k: min(v) for k, v in times.items()}
    for k, v in times.items():
        print("%-11s best %.4f s  median %.4f s" % (k, best[k], sorted(v)[len(v) // 2]))
    print("peaks: plotvue %d, find_peaks %d" % (found, len(peaks)))
    print("ratio plotvue / find_peaks: %.2f" % (best["plotvue"] / best["find_peaks"]))


if __name__ == "__main__":
    main()
