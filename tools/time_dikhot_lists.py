#!/usr/bin/python3
"""Times the indexing program on the line lists with every crystal system
switched on, and checks that each job still gives the solutions recorded for
it.

For each tests/data/dikhot/speed/<name>.job (tools/make_dikhot_speed_lists.py)
the console driver runs in a scratch folder; its solution rows (the summary
file <name>.ucp below its six heading records) must equal those of
tests/data/dikhot/speed/<name>.ucp, written by the search before it was sped
up. Prints, per job, the elapsed and processor seconds and whether the
solutions agree; exits 1 when any job differs or fails.

Run: /usr/bin/python3 tools/time_dikhot_lists.py [--console build/dikhot/dikhot_console] [name ...]
"""
import argparse
import glob
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

from make_common import ROOT

LISTS = os.path.join(ROOT, "tests", "data", "dikhot", "speed")


def solutions(path):
    with open(path) as f:
        return [line.rstrip() for line in f.readlines()[6:]]


def run(console, name, scratch):
    job = os.path.join(scratch, name + ".job")
    shutil.copy(os.path.join(LISTS, name + ".job"), job)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    done = subprocess.run([console, job], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if done.returncode != 0:
        return elapsed, cpu, "failed: " + done.stderr.strip()
    recorded = os.path.join(LISTS, name + ".ucp")
    if not os.path.exists(recorded):
        return elapsed, cpu, "no recorded solutions"
    same = solutions(os.path.join(scratch, name + ".ucp")) == solutions(recorded)
    return elapsed, cpu, "same solutions" if same else "DIFFERENT SOLUTIONS"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--console", default=os.path.join(ROOT, "build", "dikhot", "dikhot_console"))
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    names = args.names or sorted(os.path.basename(p)[:-4] for p in glob.glob(os.path.join(LISTS, "*.job")))
    ok = True
    print("%-16s %10s %10s  %s" % ("list", "elapsed s", "cpu s", "check"))
    with tempfile.TemporaryDirectory() as scratch:
        for name in names:
            elapsed, cpu, verdict = run(args.console, name, scratch)
            ok = ok and verdict == "same solutions"
            print("%-16s %10.2f %10.2f  %s" % (name, elapsed, cpu, verdict), flush=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
