#!/usr/bin/python3
"""Bands of the silicon map's lattice sections as python3-scipy reads the map.

  /usr/bin/python3 tools/make_gmapsyn_section_reference.py build/fourier/fourier

runs the given fourier on a copy of examples/fourier/si.inp (with si.fou), reads
si.bin with scipy io.FortranFile and writes tests/data/gmapsyn/si_sections.txt:
  "levels <lo> <hi>": the stored map's extremes, the n levels of a drawing being
  lo + (hi - lo) k / (n + 1), k = 1..n;
  "case <mode> <set> <view> <layer> <n>": a drawing of plot mode 1..3 with colour
  set 1 or 2, view axis 1..3 at that layer of the third axis, with n levels;
  "pt <u> <v> <band>": for modes 1 and 2, sample points inside the section's grid
  cells (fractions along its first and second axis), their band k (between level k
  and k + 1; 0 below the first level) from the density there, which
  map_coordinates (order 1, 'grid-wrap') interpolates; a point is left out when
  that density lies near a level: within |d|/4 of it, d the cell's twist
  (v00 - v10 - v01 + v11, by which a cell's contour joined straight between its
  edge crossings can stray from the bilinear one), plus the change of density
  over 2 pixels of a cell drawn 30 pixels wide (the checks draw cells at least
  that wide); of the points below the first level every 5th is kept;
  "crossed <k...>": the levels some cell of the section crosses;
  "quads <k...>": for mode 3, the bands (1 and up) of the cells' mean values, whose
  colours fill the surface's quads.
"""

import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy import ndimage
from scipy.io import FortranFile

from make_common import ROOT, package_version

AXES = {1: (0, 1, 2), 2: (1, 2, 0), 3: (2, 0, 1)}
# (mode, colour set, view axis, layer, levels): the z = 0 layer of the program's first
# picture, the halves of the cell, the layers through the atoms (1/8, 3/8) with few levels so that their
# bands are wider than the steep density's edges
CASES = [(2, 1, 1, 1, 20), (2, 1, 1, 5, 5), (2, 2, 2, 5, 4), (1, 2, 1, 5, 5), (1, 1, 3, 9, 20), (3, 1, 1, 5, 20),
         (3, 2, 2, 1, 20), (2, 2, 1, 17, 20), (1, 1, 2, 17, 6), (2, 1, 3, 13, 6)]


def read_map(path):
    f = FortranFile(path, "r")
    recs = []
    while True:
        try:
            recs.append(f.read_record(np.uint8))
        except Exception:
            break
    nx, ny, nz = (int(v) for v in np.frombuffer(recs[8].tobytes()[:12], "<i4"))
    rho = np.zeros((nx, ny, nz), dtype=np.float32)
    for i in range(nx):
        for j in range(ny):
            rho[i, j, :] = np.frombuffer(recs[10 + i * ny + j].tobytes(), "<f4")
    return rho


def main():
    exe = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp()
    for ext in (".inp", ".fou"):
        shutil.copy(os.path.join(ROOT, "examples", "fourier", "si" + ext), work)
    subprocess.run([exe, "si"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    rho = read_map(os.path.join(work, "si.bin")).astype(np.float64)
    shutil.rmtree(work)
    lo, hi = float(rho.min()), float(rho.max())
    rows = ["# tools/make_gmapsyn_section_reference.py, python3-scipy %s io.FortranFile"
            % package_version("python3-scipy"), "levels %.8e %.8e" % (lo, hi)]
    for mode, colour_set, view, layer, n in CASES:
        levels = lo + (hi - lo) * np.arange(1, n + 1) / (n + 1.0)
        ax = AXES[view]
        sec = np.transpose(rho, ax)[:, :, layer - 1]
        # the section's nodes 1..N+1 along each axis, the last the first again
        ext = np.concatenate([sec, sec[:1, :]], axis=0)
        ext = np.concatenate([ext, ext[:, :1]], axis=1)
        band = np.searchsorted(levels, ext, side="right")
        n1, n2 = sec.shape
        rows.append("case %d %d %d %d %d" % (mode, colour_set, view, layer, n))
        crossed = set()
        for i in range(n1):
            for j in range(n2):
                corners = band[i:i + 2, j:j + 2]
                crossed.update(range(int(corners.min()) + 1, int(corners.max()) + 1))
        if mode != 3:
            kept_low = 0
            sub = 3
            for i in range(n1):
                for j in range(n2):
                    v00, v10, v01, v11 = ext[i, j], ext[i + 1, j], ext[i, j + 1], ext[i + 1, j + 1]
                    twist = abs(v00 - v10 - v01 + v11)
                    for a in range(sub):
                        for b in range(sub):
                            tx, ty = (a + 0.5) / sub, (b + 0.5) / sub
                            u, w = (i + tx) / n1, (j + ty) / n2
                            coords = np.zeros((3, 1))
                            coords[ax[0], 0], coords[ax[1], 0] = u * n1, w * n2
                            coords[ax[2], 0] = layer - 1
                            d = float(ndimage.map_coordinates(rho, np.array(
                                [[coords[0, 0]], [coords[1, 0]], [coords[2, 0]]]), order=1, mode="grid-wrap")[0])
                            gx = abs((v10 - v00) + (v11 - v10 - v01 + v00) * ty)
                            gy = abs((v01 - v00) + (v11 - v10 - v01 + v00) * tx)
                            margin = twist / 4 + (gx + gy) * 2.0 / 30.0 + 1e-6
                            if np.min(np.abs(levels - d)) <= margin:
                                continue
                            k = int(np.searchsorted(levels, d, side="right"))
                            if k == 0:
                                kept_low += 1
                                if kept_low % 5:
                                    continue
                            rows.append("pt %.6f %.6f %d" % (u, w, k))
        rows.append("crossed" + "".join(" %d" % k for k in sorted(crossed)))
        if mode == 3:
            means = (ext[:-1, :-1] + ext[1:, :-1] + ext[:-1, 1:] + ext[1:, 1:]) / 4
            quads = sorted(set(int(k) for k in np.searchsorted(levels, means.ravel(), side="right")) - {0})
            rows.append("quads" + "".join(" %d" % k for k in quads))
    with open(os.path.join(ROOT, "tests", "data", "gmapsyn", "si_sections.txt"), "w") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
