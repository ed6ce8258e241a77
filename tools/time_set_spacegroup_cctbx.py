#!/usr/bin/python3
"""Times the building of the 530 Hall settings, operators and Wyckoff
positions, ours against python3-cctbx, interleaved, and prints the medians
and their ratio.

Ours: set_spacegroup on each Hall symbol of the settings table (operators,
operator texts and Wyckoff positions), one pass per request, timed inside
the driver bench/time_set_spacegroup (started once: the start of neither
process is timed). cctbx: sgtbx.space_group(hall) and sgtbx.wyckoff_table
for each of its own 530 Hall symbols (space_group_symbol_iterator), timed
with perf_counter in this process; the space_group_type that wyckoff_table
needs is made once before the rounds and not timed (it costs cctbx some
0.8 s for the 530, which would hide everything else).
Each round times one pass of each, ours first; the medians of the rounds
are compared.

Run: /usr/bin/python3 tools/time_set_spacegroup_cctbx.py [build] [rounds]
"""
import os
import statistics
import subprocess
import sys
import time

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def cctbx_halls():
    halls = []
    for symbols in sgtbx.space_group_symbol_iterator():
        halls.append(symbols.hall())
    return halls


def cctbx_pass(halls, types):
    t0 = time.perf_counter()
    n = 0
    for h, t in zip(halls, types):
        g = sgtbx.space_group(h)
        n += g.order_z() + sgtbx.wyckoff_table(t).size()
    return time.perf_counter() - t0, n


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    driver = subprocess.Popen([os.path.join(build, "bench", "time_set_spacegroup")],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ready = driver.stdout.readline().split()
    halls = cctbx_halls()
    types = [sgtbx.space_group(h).type() for h in halls]
    print("settings: ours %s, cctbx %d" % (ready[1], len(halls)))
    ours, theirs = [], []
    cctbx_pass(halls, types)  # one pass of each before timing
    driver.stdin.write("run\n")
    driver.stdin.flush()
    driver.stdout.readline()
    for _ in range(rounds):
        driver.stdin.write("run\n")
        driver.stdin.flush()
        ours.append(float(driver.stdout.readline().split()[0]))
        theirs.append(cctbx_pass(halls, types)[0])
    driver.stdin.write("quit\n")
    driver.stdin.flush()
    driver.wait()
    mo, mt = statistics.median(ours), statistics.median(theirs)
    print("ours  %.2f ms (median of %d)" % (1e3 * mo, rounds))
    print("cctbx %.2f ms (median of %d)" % (1e3 * mt, rounds))
    print("ratio ours/cctbx %.2f" % (mo / mt))
    return 0


if __name__ == "__main__":
    sys.exit(main())
