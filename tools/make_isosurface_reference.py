#!/usr/bin/python3
"""Cut cell edges of isosurfaces by python3-skimage's marching cubes.

  /usr/bin/python3 tools/make_isosurface_reference.py build/fourier/fourier

For each density and level, the grid is padded periodically to the indices
-1..N+1 of every axis (index i at fraction (i - 1)/N, so index 0 is index N
and N + 1 is index 1), skimage.measure.marching_cubes is run on it and every
vertex is mapped to the grid edge it lies on. numpy counts the edges of the
padded grid whose two ends lie on different sides of the level (a value at
or above the level is inside); the two sets must agree. Densities: a sum of
periodic cosines on a 12 x 10 x 8 grid (values written out) and the map
fourier writes for examples/fourier/si.inp (32^3).

Writes tests/data/gmapsyn/iso_edges.txt:
  grid <name> <N1> <N2> <N3>
  rho <value> ...              (cosine grid only, first index fastest)
  level <value> <edges>        followed by <edges> lines "i j k axis": the
                               lower end of the edge in grid indices and its
                               axis 0, 1, 2 (x, y, z)
"""

import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from scipy.io import FortranFile
from skimage import measure

from make_common import ROOT, package_version


def cosine_grid():
    n = (12, 10, 8)
    x, y, z = np.meshgrid(*[np.arange(m) / m for m in n], indexing="ij")
    t = 2 * np.pi
    rho = (np.cos(t * x) + np.cos(t * y) + np.cos(t * z) + 0.6 * np.cos(t * (x + 2 * y))
           + 0.4 * np.sin(t * (2 * z - x)) + 0.3 * np.cos(t * (3 * x + y + z)))
    return rho.astype(np.float32)


def si_grid(exe):
    work = tempfile.mkdtemp()
    for ext in (".inp", ".fou"):
        shutil.copy(os.path.join(ROOT, "examples", "fourier", "si" + ext), work)
    subprocess.run([exe, "si"], cwd=work, check=True, stdout=subprocess.DEVNULL)
    f = FortranFile(os.path.join(work, "si.bin"), "r")
    recs = []
    while True:
        try:
            recs.append(f.read_record(np.uint8))
        except Exception:
            break
    shutil.rmtree(work)
    nx, ny, nz = (int(v) for v in np.frombuffer(recs[8].tobytes()[:12], "<i4"))
    rho = np.zeros((nx, ny, nz), dtype=np.float32)
    for i in range(nx):
        for j in range(ny):
            rho[i, j, :] = np.frombuffer(recs[10 + i * ny + j].tobytes(), "<f4")
    return rho


def padded(rho):
    idx = [np.array([(g - 1) % m for g in range(-1, m + 2)]) for m in rho.shape]
    return rho[np.ix_(*idx)].astype(np.float64)


def skimage_edges(vol, level):
    verts, _, _, _ = measure.marching_cubes(vol, level)
    edges = set()
    for v in verts:
        frac = [abs(c - round(c)) > 1e-6 for c in v]
        assert sum(frac) == 1, v
        axis = frac.index(True)
        low = [int(round(c)) for c in v]
        low[axis] = int(np.floor(v[axis]))
        edges.add((low[0] - 1, low[1] - 1, low[2] - 1, axis))  # padded index 0 is grid index -1
    return edges


def numpy_edge_count(vol, level):
    inside = vol >= level
    return sum(int(np.count_nonzero(np.diff(inside, axis=a))) for a in range(3))


def main():
    exe = os.path.abspath(sys.argv[1])
    out = open(os.path.join(ROOT, "tests", "data", "gmapsyn", "iso_edges.txt"), "w")
    out.write("# tools/make_isosurface_reference.py, python3-skimage %s measure.marching_cubes, numpy %s\n"
              % (package_version("python3-skimage"), np.__version__))
    cos = cosine_grid()
    si = si_grid(exe)
    for name, rho, levels in (("cosine", cos, (0.35, -0.8, 1.65)),
                              ("si", si, (1.5, 0.25 * si.max(), 0.6 * si.max()))):
        out.write("grid %s %d %d %d\n" % ((name,) + rho.shape))
        if name == "cosine":
            out.write("rho " + " ".join("%.9g" % v for v in rho.flatten(order="F")) + "\n")
        vol = padded(rho)
        for level in levels:
            level = float(np.float32(level))
            assert not np.any(vol == level)
            edges = skimage_edges(vol, level)
            assert len(edges) == numpy_edge_count(vol, level), (name, level)
            out.write("level %.9g %d\n" % (level, len(edges)))
            for e in sorted(edges):
                out.write("%d %d %d %d\n" % e)
    out.close()


if __name__ == "__main__":
    main()
