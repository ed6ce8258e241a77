#!/usr/bin/python3
"""Contour lines and filled bands of small grids by python3-contourpy.

  /usr/bin/python3 tools/make_winteracter_contours.py

writes tests/data/winteracter/contours.txt.  For each grid: "grid <name> <nx>
<ny>", its values (32-bit reals, first index fastest, x = i and y = j), "levels"
and the levels; then for each level "crossings <k> <count>" and the points where
the level's lines cross the cell edges (contourpy's serial lines, duplicates
dropped), and for each band "band <k> <area>" with the area of the region from
level k to level k + 1 (the last band open above) as the signed shoelace sum of
contourpy's filled polygons, outer boundaries and holes.
"""

import os

import contourpy
import numpy as np

from make_common import ROOT, package_version


def grids():
    rng = np.random.default_rng(20261228)
    x, y = np.meshgrid(np.arange(23), np.arange(17))
    # smooth peaks and troughs: saddles between them
    yield "waves", (np.sin(x * 0.37) * np.cos(y * 0.51) + 0.3 * np.sin(0.2 * x + 0.3 * y)), 9
    # a single peak: no saddle anywhere
    yield "peak", np.exp(-((x - 9.3) ** 2 + (y - 7.1) ** 2) / 30.0), 6
    # noise: many saddles, levels through them
    yield "noise", rng.normal(size=(11, 13)), 7
    # a checkerboard: every cell a saddle, some means exactly on no level
    cx, cy = np.meshgrid(np.arange(6), np.arange(5))
    yield "checker", ((cx + cy) % 2) * 2.0 - 1.0 + 0.1 * cx, 3


def shoelace(p):
    x, y = p[:, 0], p[:, 1]
    return 0.5 * float(np.sum(x * np.roll(y, -1) - np.roll(x, -1) * y))


def main():
    out = ["# contourpy " + package_version("python3-contourpy") + ", serial, lines and filled"]
    for name, z, n in grids():
        z = np.asarray(z, dtype=np.float32)
        ny, nx = z.shape
        lo, hi = float(z.min()), float(z.max())
        levels = [float(np.float32(lo + (hi - lo) * k / (n + 1))) for k in range(1, n + 1)]
        out.append(f"grid {name} {nx} {ny}")
        out.append(" ".join(repr(float(v)) for v in z.ravel()))
        out.append("levels " + " ".join(repr(v) for v in levels))
        zd = z.astype(np.float64)
        gen = contourpy.contour_generator(np.arange(nx, dtype=float), np.arange(ny, dtype=float), zd,
                                          name="serial", line_type="Separate", fill_type="OuterCode")
        for k, level in enumerate(levels):
            pts = set()
            for line in gen.lines(level):
                for px, py in line:
                    pts.add((round(float(px), 9), round(float(py), 9)))
            out.append(f"crossings {k} {len(pts)}")
            out.extend(f"{px!r} {py!r}" for px, py in sorted(pts))
        for k, level in enumerate(levels):
            upper = levels[k + 1] if k + 1 < len(levels) else hi + 1.0
            polys, codes = gen.filled(level, upper)
            area = 0.0
            for p, c in zip(polys, codes):
                starts = list(np.nonzero(c == 1)[0]) + [len(c)]
                for a, b in zip(starts[:-1], starts[1:]):
                    area += shoelace(p[a:b - 1])  # the closing point repeats the first
            out.append(f"band {k} {area!r}")
    path = os.path.join(ROOT, "tests", "data", "winteracter", "contours.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
