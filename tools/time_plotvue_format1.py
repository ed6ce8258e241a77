#!/usr/bin/python3
"""Times the plotting program's free-format reader (format 1) on a 10^6-line X Y file
against numpy.loadtxt and xylib's xyconv (Debian libxy-bin), interleaved, interpreter
start excluded for numpy (loadtxt is timed inside this process).  Needs the build's
driver build/bench/time_plotvue_reader.  Run from the repository root:
    /usr/bin/python3 tools/time_plotvue_format1.py [rounds]
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy

DRIVER = os.path.join("build", "bench", "time_plotvue_reader")


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    folder = tempfile.mkdtemp()
    data = os.path.join(folder, "million.xy")
    with open(data, "w") as out:
        out.write("! 10^6 points\n")
        for i in range(1000000):
            out.write("%10.4f %12.2f\n" % (5.0 + 0.0001 * i, 100.0 + (i * 7919) % 90000 * 0.37))
    times = {"plotvue": [], "numpy.loadtxt": [], "xyconv": []}
    for _ in range(rounds):
        out = subprocess.run([DRIVER, data], check=True, capture_output=True, text=True).stdout.split()
        assert int(out[1]) == 1000000
        times["plotvue"].append(float(out[0]))
        t = time.perf_counter()
        a = numpy.loadtxt(data, comments="!")
        times["numpy.loadtxt"].append(time.perf_counter() - t)
        assert a.shape == (1000000, 2)
        t = time.perf_counter()
        subprocess.run(["xyconv", "-s", "-t", "text", data, os.path.join(folder, "out.xy")], check=True)
        times["xyconv"].append(time.perf_counter() - t)
    best = {k: min(v) for k, v in times.items()}
    for k, v in times.items():
        print("%-14s best %.3f s  median %.3f s" % (k, best[k], sorted(v)[len(v) // 2]))
    print("ratio numpy.loadtxt / plotvue: %.2f" % (best["numpy.loadtxt"] / best["plotvue"]))
    print("ratio xyconv / plotvue: %.2f" % (best["xyconv"] / best["plotvue"]))


if __name__ == "__main__":
    main()
