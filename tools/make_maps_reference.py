#!/usr/bin/python3
"""Local maxima of a map of planted Gaussians, from python3-scipy.

Writes tests/data/maps/planted_maxima.txt. The map: a periodic 24 x 24 x 24
grid over a cubic P1 cell of 10 A, first index fastest, value at the grid
point x = (i-1)/24 (and alike in y, z) the sum over the Gaussians
"gauss cx cy cz height sigma" (sigma in A) and over their lattice images
-1..1 of height * exp(-d^2 / (2 sigma^2)), d the distance in A. The rows
"max i j k" (counted from 1, in the order z, y, x) are the points equal to
scipy.ndimage.maximum_filter(mode='wrap') over the 18-neighbour footprint
(the 3 x 3 x 3 cube less its 8 corners) whose value is at least 2/1000 of
the largest.

Run: /usr/bin/python3 tools/make_maps_reference.py
"""

import os

import numpy as np
from scipy import ndimage

from make_common import ROOT, package_version

N = 24
A = 10.0
GAUSSIANS = [
    (0.210, 0.330, 0.470, 100.0, 0.60),
    (0.730, 0.150, 0.810, 64.0, 0.50),
    (0.480, 0.760, 0.120, 37.0, 0.70),
    (0.910, 0.620, 0.380, 18.0, 0.55),
    (0.050, 0.940, 0.660, 9.0, 0.65),
]


def grid_map():
    f = np.arange(N) / N
    x, y, z = np.meshgrid(f, f, f, indexing="ij")
    rho = np.zeros((N, N, N))
    for cx, cy, cz, h, s in GAUSSIANS:
        for tx in (-1, 0, 1):
            for ty in (-1, 0, 1):
                for tz in (-1, 0, 1):
                    d2 = ((x - cx - tx) ** 2 + (y - cy - ty) ** 2 + (z - cz - tz) ** 2) * A * A
                    rho += h * np.exp(-d2 / (2 * s * s))
    return rho.astype(np.float32)  # rho[i, j, k]


def main():
    rho = grid_map()
    foot = np.ones((3, 3, 3), dtype=bool)
    for a in (0, 2):
        for b in (0, 2):
            for c in (0, 2):
                foot[a, b, c] = False
    mx = ndimage.maximum_filter(rho, footprint=foot, mode="wrap")
    peaks = np.argwhere((rho == mx) & (rho >= 0.002 * rho.max()))
    peaks = sorted(peaks.tolist(), key=lambda p: (p[2], p[1], p[0]))
    path = os.path.join(ROOT, "tests", "data", "maps", "planted_maxima.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        out.write("# tools/make_maps_reference.py, python3-scipy %s\n" % package_version("python3-scipy"))
        for g in GAUSSIANS:
            out.write("gauss %.3f %.3f %.3f %.1f %.2f\n" % g)
        for i, j, k in peaks:
            out.write("max %d %d %d\n" % (i + 1, j + 1, k + 1))


if __name__ == "__main__":
    main()
