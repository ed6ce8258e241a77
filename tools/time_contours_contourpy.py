#!/usr/bin/python3
"""Times python3-contourpy's lines and filled contours on the grid of
bench/bench_winteracter_contours.cpp (128 x 128, 20 levels), for the ratio
against the kit's BM_ContourLines and BM_FilledContours.

  /usr/bin/python3 tools/time_contours_contourpy.py
"""

import time

import contourpy
import numpy as np


def main():
    side, n = 128, 20
    j, i = np.meshgrid(np.arange(side), np.arange(side), indexing="ij")
    z = (np.cos(0.11 * i) * np.sin(0.07 * j) + 0.3 * np.cos(0.05 * (i + j))).astype(np.float32).astype(float)
    levels = [-1.3 + 2.6 * k / (n + 1) for k in range(1, n + 1)]
    gen = contourpy.contour_generator(np.arange(side, dtype=float), np.arange(side, dtype=float), z,
                                      name="serial")
    for name, run in (("lines", lambda: [gen.lines(l) for l in levels]),
                      ("filled", lambda: [gen.filled(levels[k], levels[k + 1] if k + 1 < n else 9.0)
                                          for k in range(n)])):
        best = 1e9
        for _ in range(20):
            t = time.perf_counter()
            run()
            best = min(best, time.perf_counter() - t)
        print(f"contourpy {name}: {best * 1e3:.2f} ms")


if __name__ == "__main__":
    main()
