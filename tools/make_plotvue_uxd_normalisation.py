#!/usr/bin/python3
"""A multi-scan UXD file of 1 s and 3 s scans over overlapping 2θ ranges, and its
constant-time normalisation recomputed with numpy.

Writes plotvue/tests/data/readers/two_times.uxd (three scans: 1 s from 20.00°, 3 s from
22.00°, 1 s from 23.00° at twice the step) and two_times.numpy: the common time
T = Σ t·n / Σ n, the point count N, then one row per 2θ of the merged pattern: every point's
intensity Y·T/t and σ √Y·T/t, the points of the scans at the same 2θ (equal to the 5th
decimal, as the merged file writes them) merged to their means.

Run with /usr/bin/python3; CI does not run it (the files are committed).
"""

import os

import numpy as np

from make_common import ROOT

OUT = os.path.join(ROOT, "plotvue", "tests", "data", "readers")

# (start, step, points, step time)
SCANS = [(20.00, 0.02, 300, 1.0), (22.00, 0.02, 200, 3.0), (23.00, 0.04, 60, 1.0)]


def counts():
    rng = np.random.default_rng(51)
    out = []
    for start, step, n, t in SCANS:
        x = start + step * np.arange(n)
        rate = 40 + 900 * np.exp(-0.5 * ((x - 24.0) / 0.05) ** 2)
        out.append(rng.poisson(rate * t))
    return out


def write_uxd(path, data):
    with open(path, "w", newline="\n") as f:
        f.write("_FILEVERSION=1\n_SAMPLE='quartz, 1 s and 3 s ranges'\n_WL1=1.540598\n")
        for k, ((start, step, n, t), c) in enumerate(zip(SCANS, data)):
            f.write("; (Data for Range number %d)\n_DRIVE='COUPLED'\n_STEPTIME=%.6f\n_STEPSIZE=%.6f\n"
                    "_START=%.6f\n_STEPCOUNT=%d\n_COUNTS\n" % (k + 1, t, step, start, n))
            for r in range(0, n, 8):
                f.write("".join("%10d" % v for v in c[r:r + 8]) + "\n")


def read_uxd(path):
    """The scans of the file: (2θ, counts, step time) each, from its keywords alone."""
    scans, start, step, t, block = [], 0.0, 0.0, 0.0, None
    for line in open(path):
        line = line.strip()
        if block is not None:
            if line.startswith(";"):
                scans.append((start + step * np.arange(len(block)), np.array(block, float), t))
                block = None
            else:
                block += [float(v) for v in line.split()]
            continue
        key, _, value = line.partition("=")
        if key == "_START":
            start = float(value)
        elif key == "_STEPSIZE":
            step = float(value)
        elif key == "_STEPTIME":
            t = float(value)
        elif key == "_COUNTS":
            block = []
    if block:
        scans.append((start + step * np.arange(len(block)), np.array(block, float), t))
    return scans


def normalise(scans):
    n = np.array([len(y) for _, y, _ in scans])
    times = np.array([t for _, _, t in scans])
    T = float((times * n).sum() / n.sum())
    x = np.concatenate([x for x, _, _ in scans])
    y = np.concatenate([y * T / t for _, y, t in scans])
    s = np.concatenate([np.sqrt(y0) * T / t for _, y0, t in scans])
    key = np.round(x, 5)
    rows, inverse = np.unique(key, return_inverse=True)
    count = np.bincount(inverse)
    return T, int(n.sum()), rows, np.bincount(inverse, y) / count, np.bincount(inverse, s) / count


def main():
    uxd = os.path.join(OUT, "two_times.uxd")
    write_uxd(uxd, counts())
    T, N, x, y, s = normalise(read_uxd(uxd))
    with open(os.path.join(OUT, "two_times.numpy"), "w", newline="\n") as f:
        f.write("# numpy %s: constant-time normalisation of two_times.uxd, "
                "tools/make_plotvue_uxd_normalisation.py\n" % np.__version__)
        f.write("time %.10g\npoints %d\nrows %d\n" % (T, N, len(x)))
        for a, b, c in zip(x, y, s):
            f.write("%.6f %.8g %.8g\n" % (a, b, c))


if __name__ == "__main__":
    main()
