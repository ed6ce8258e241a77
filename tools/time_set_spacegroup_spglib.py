#!/usr/bin/python3
"""Times the building of the 530 Hall settings, ours against python3-spglib,
interleaved, and prints the medians and their ratio.

Ours: set_spacegroup on each Hall symbol of the settings table (operators,
operator texts and Wyckoff orbits), one pass per request, timed inside the
driver bench/time_set_spacegroup (started once: the start of neither process
is timed). spglib: get_symmetry_from_database for each of its 530 Hall
numbers (rotations and translations from its built-in table; spglib has no
Hall-symbol parser and writes no texts or Wyckoff orbits), timed with
perf_counter in this process. Each round times one pass of each, ours first.
Processor time of each pass (the driver's thread, this thread) is reported
beside the wall time: on a loaded machine it is the steadier measure.

Run: /usr/bin/python3 tools/time_set_spacegroup_spglib.py [build] [rounds]
"""
import os
import statistics
import subprocess
import sys
import time

import spglib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def spglib_pass():
    c0 = time.thread_time()
    t0 = time.perf_counter()
    n = 0
    for hall_number in range(1, 531):
        n += len(spglib.get_symmetry_from_database(hall_number)["rotations"])
    return time.perf_counter() - t0, time.thread_time() - c0


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    driver = subprocess.Popen([os.path.join(build, "bench", "time_set_spacegroup")],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ready = driver.stdout.readline().split()
    print("settings: ours %s, spglib 530 (spglib %s)" % (ready[1], spglib.__version__))

    def ours_pass():
        driver.stdin.write("run\n")
        driver.stdin.flush()
        f = driver.stdout.readline().split()
        return float(f[0]), float(f[2])

    ours_pass()  # one pass of each before timing
    spglib_pass()
    ours, theirs, ours_cpu, theirs_cpu = [], [], [], []
    for _ in range(rounds):
        w, c = ours_pass()
        ours.append(w)
        ours_cpu.append(c)
        w, c = spglib_pass()
        theirs.append(w)
        theirs_cpu.append(c)
    driver.stdin.write("quit\n")
    driver.stdin.flush()
    driver.wait()
    mo, mt = statistics.median(ours), statistics.median(theirs)
    print("ours   %.2f ms (median of %d)" % (1e3 * mo, rounds))
    print("spglib %.2f ms (median of %d)" % (1e3 * mt, rounds))
    print("ratio ours/spglib %.2f" % (mo / mt))
    co, ct = statistics.median(ours_cpu), statistics.median(theirs_cpu)
    print("processor time: ours %.2f ms, spglib %.2f ms, ratio %.2f" % (1e3 * co, 1e3 * ct, co / ct))
    return 0


if __name__ == "__main__":
    sys.exit(main())
