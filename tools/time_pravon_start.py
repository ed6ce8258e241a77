#!/usr/bin/env python3
"""The fixed cost of one pravon run: sequential runs of a small job, each
interleaved with the start of a trivial process (the floor), medians of the
differences.

    tools/time_pravon_start.py build/pravon/pravon [other/pravon ...] \
        [--job examples/corundum] [--cycles 1] [--runs 40]

The job's control file is copied to a scratch folder with its cycle count set
to --cycles (0 computes the pattern once and writes the outputs) and restored
before every run, since a run may rewrite it. Several programs are timed in
turn within each round, so that the load of a shared machine falls on all of
them alike.
"""
import argparse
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
    args = ap.parse_args()

    job = pathlib.Path(args.job)
    pcr = next(job.glob("*.pcr"))
    name = pcr.stem
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        for f in job.iterdir():
            shutil.copy(f, tmp / f.name)
        control = set_cycles(pcr.read_text(), args.cycles)
        programs = [str(pathlib.Path(p).resolve()) for p in args.programs]
        floor = shutil.which("true")

        def once(argv):
            (tmp / pcr.name).write_text(control)
            t = time.perf_counter()
            subprocess.run(argv, cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            return time.perf_counter() - t

        cost = {p: [] for p in programs}
        for _ in range(args.runs):
            for p in programs:
                base = once([floor])
                cost[p].append(once([p, name]) - base)
        for p in programs:
            c = sorted(cost[p])
            print(f"{p}: median {1e3 * statistics.median(c):.1f} ms above a process start, "
                  f"quartiles {1e3 * c[len(c) // 4]:.1f}-{1e3 * c[3 * len(c) // 4]:.1f} ms "
                  f"({args.runs} runs, {args.cycles} cycle(s))")
    return 0


if __name__ == "__main__":
    sys.exit(main())
