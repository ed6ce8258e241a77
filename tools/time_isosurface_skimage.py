#!/usr/bin/python3
"""Times python3-skimage's marching cubes on the grids of
bench/bench_gmapsyn_isosurface.cpp (64^3 and 128^3, the same cosine sum
padded periodically to N + 3 points per axis, level 0.4), in ns per cell.

  /usr/bin/python3 tools/time_isosurface_skimage.py
"""

import time

import numpy as np
from skimage import measure


def main():
    for n in (64, 128):
        t = 2 * np.pi / n
        i, j, k = np.meshgrid(*[np.arange(n)] * 3, indexing="ij")
        rho = (np.cos(t * i) + np.cos(t * j) + np.cos(t * k) + 0.5 * np.cos(2 * t * (i + j))).astype(np.float32)
        idx = np.array([(g - 1) % n for g in range(-1, n + 2)])
        vol = rho[np.ix_(idx, idx, idx)]
        best = None
        for _ in range(3):
            start = time.perf_counter()
            verts, _, _, _ = measure.marching_cubes(vol, 0.4)
            took = time.perf_counter() - start
            best = took if best is None else min(best, took)
        print("%d^3: %.1f ns per cell, %d vertices" % (n, best * 1e9 / (n + 3) ** 3, len(verts)))


if __name__ == "__main__":
    main()
