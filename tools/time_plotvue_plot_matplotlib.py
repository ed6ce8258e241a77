#!/usr/bin/env python3
"""Times one redraw of the plotting program's main window, recorded and rendered to a
1280 x 1024 PNG (bench_plotvue_plot), against matplotlib's Agg drawing the same points
as a line with its frame, tics and labels and writing the PNG; the two are run in turn,
interpreter start excluded.

    /usr/bin/python3 tools/time_plotvue_plot_matplotlib.py build/bench/bench_plotvue_plot [rounds]

Needs python3-matplotlib and python3-numpy (Debian).  The points are those of the
benchmark: 100 000 points, and 80 patterns of 5000 points (a peak comb over a background).
"""
import json
import subprocess
import sys
import time

import numpy as np
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def patterns(count, points):
    x = 10.0 + 110.0 * np.arange(points, dtype=np.float32) / (points - 1)
    peaks = 5000.0 * np.exp(-((np.fmod(x, 7.3) - 3.6) ** 2) * 20.0)
    return x, [100.0 + 20.0 * p + peaks for p in range(1, count + 1)]


def matplotlib_seconds(count, points, path="/tmp/time_plot_matplotlib.png"):
    x, ys = patterns(count, points)
    start = time.perf_counter()
    fig = plt.figure(figsize=(12.8, 10.24), dpi=100)
    ax = fig.add_axes([0.15, 0.15, 0.7, 0.7])
    for y in ys:
        ax.plot(x, y, linewidth=1)
    ax.set_xlabel("2θ (°)")
    ax.set_ylabel("Intensity")
    fig.savefig(path)
    plt.close(fig)
    return time.perf_counter() - start


def plotvue_seconds(bench, name):
    out = subprocess.run([bench, "--benchmark_filter=^" + name + "$", "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
    run = json.loads(out)["benchmarks"][0]
    return run["real_time"] / 1000.0  # milliseconds


def main():
    bench = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    cases = [("100 000 points", 1, 100000, "BM_RedrawOf100000PointsRendered"),
             ("80 x 5000 points, 20 excluded regions", 80, 5000, "BM_RedrawOf80Patterns20RegionsRendered")]
    for label, count, points, name in cases:
        ours, theirs = [], []
        for _ in range(rounds):
            ours.append(plotvue_seconds(bench, name))
            theirs.append(matplotlib_seconds(count, points))
        o, t = min(ours), min(theirs)
        print(f"{label}: plotvue {o * 1000:.1f} ms, matplotlib Agg {t * 1000:.1f} ms, ratio {o / t:.2f}")


if __name__ == "__main__":
    main()
