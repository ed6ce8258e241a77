#!/usr/bin/env python3
"""The fixed cost of one pravon run: sequential runs of a small job, each
interleaved with the start of a trivial process (the floor), medians of the
differences. Beside the wall time, the processor time (user + system) of
each run less that of the floor, which the load of a shared machine distorts
far less.

    tools/time_pravon_start.py build/pravon/pravon [other/pravon ...] \
        [--job examples/corundum] [--cycles 1] [--runs 40] [--scratch DIR]

--scratch puts the job's copy under DIR (say /dev/shm, where syncing the
rewritten control file costs nothing: what is left is the program's own).

The job's control file is copied to a scratch folder with its cycle count set
to --cycles (0 computes the pattern once and writes the outputs) and restored
before every run, since a run may rewrite it. Several programs are timed in
turn within each round, so that the load of a shared machine falls on all of
them alike.
"""
import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def set_cycles(text, cycles):
    """The control file with the count of the line after "!NCY" set."""
    lines = text.splitlines(keepends=True)
    for i, line in enumerate(lines[:-1]):
        if line.startswith("!NCY"):
            first = lines[i + 1].split()[0]
            end = lines[i + 1].index(first) + len(first)
            lines[i + 1] = f"{cycles:>{end}}" + lines[i + 1][end:]
            break
    return "".join(lines)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("programs", nargs="+")
    ap.add_argument("--job", default="examples/corundum")
    ap.add_argument("--cycles", type=int, default=1)
    ap.add_argument("--runs", type=int, default=40)
    ap.add_argument("--scratch", default=None)
    args = ap.parse_args()

    job = pathlib.Path(args.job)
    pcr = next(job.glob("*.pcr"))
    name = pcr.stem
    with tempfile.TemporaryDirectory(dir=args.scratch) as tmp:
        tmp = pathlib.Path(tmp)
        for f in job.iterdir():
            shutil.copy(f, tmp / f.name)
        control = set_cycles(pcr.read_text(), args.cycles)
        programs = [str(pathlib.Path(p).resolve()) for p in args.programs]
        floor = shutil.which("true")

        def once(argv):
            """Wall and processor (user + system) seconds of one run."""
            (tmp / pcr.name).write_text(control)
            t = time.perf_counter()
            child = subprocess.Popen(argv, cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, _, usage = os.wait4(child.pid, 0)
            child.returncode = 0  # reaped here
            return time.perf_counter() - t, usage.ru_utime + usage.ru_stime

        cost = {p: [] for p in programs}
        cpu = {p: [] for p in programs}
        for _ in range(args.runs):
            for p in programs:
                base, base_cpu = once([floor])
                wall, used = once([p, name])
                cost[p].append(wall - base)
                cpu[p].append(used - base_cpu)

        def quartiles(v):
            v = sorted(v)
            return (f"median {1e3 * statistics.median(v):.1f} ms, "
                    f"quartiles {1e3 * v[len(v) // 4]:.1f}-{1e3 * v[3 * len(v) // 4]:.1f} ms")

        for p in programs:
            print(f"{p}: wall {quartiles(cost[p])}; processor {quartiles(cpu[p])} above a process start "
                  f"({args.runs} runs, {args.cycles} cycle(s))")
    return 0


if __name__ == "__main__":
    sys.exit(main())
