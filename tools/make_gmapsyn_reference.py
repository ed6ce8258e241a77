#!/usr/bin/python3
"""Reference values of gmapsyn's map geometry, from python3-scipy, numpy and
python3-cctbx.

Writes tests/data/gmapsyn/geometry.txt. Every map is the analytic density
  rho(x, y, z) = cos(2 pi x) + 0.5 sin(2 pi (y + 2 z)) + 0.3 cos(2 pi (x - y) + 0.4)
               + 0.2 cos(2 pi (x + y + z))
sampled at ((i - 1)/Nx, (j - 1)/Ny, (k - 1)/Nz) as 32-bit reals (the test
code writes the same map through the map writer). Rows:
  "window <name> Nx Ny Nz xmin xmax ymin ymax zmin zmax dx dy dz", then
  "w <i> <j> <k> <value>": the extended grid of that window, each node
  (xmin + (i - 1) dx, ...) interpolated by scipy ndimage.map_coordinates
  (order 1, mode 'grid-wrap') in the stored grid;
  "plane <name> Nx Ny Nz a b c alpha beta gamma theta phi xmin xmax ymin ymax
  offset adding from to", then "p <p> <q> <value>": the plane section (sum
  over the planes of the stack), each point of the plane frame turned back
  (rotations about z and y by the plane angles) and made fractional with the
  inverse of the cell's matrix in the library's Cartesian frame (z along c,
  x along b x c, built from cctbx.uctbx's orthogonalisation matrix), then
  interpolated by map_coordinates as above;
  "layer <name> Nx Ny Nz a b c alpha beta gamma view L xmin ymin xstep ystep"
  then "l <p> <q> <value>": a true-shape layer of the lattice section, each
  sample's fractional point from the cell matrices and the periodic layer
  interpolated by map_coordinates (order 1, 'grid-wrap');
  "orth <cell> a b c alpha beta gamma x y z X Y Z": cctbx's orthogonal point
  of a fractional point in that frame (components of at most 0.0001 given
  as 0).

Run: /usr/bin/python3 tools/make_gmapsyn_reference.py
"""

import math
import os

import numpy as np
from scipy import ndimage

from make_common import ROOT, f32, package_version
from make_cryst_types_cctbx import frame_c

OUT = os.path.join(ROOT, "tests", "data", "gmapsyn", "geometry.txt")
TOL = 1e-4
F = np.float32


def density(n):
    nx, ny, nz = n
    x = np.arange(nx)[:, None, None] / nx
    y = np.arange(ny)[None, :, None] / ny
    z = np.arange(nz)[None, None, :] / nz
    tau = 2 * math.pi
    rho = (np.cos(tau * x) + 0.5 * np.sin(tau * (y + 2 * z)) + 0.3 * np.cos(tau * (x - y) + 0.4)
           + 0.2 * np.cos(tau * (x + y + z)))
    return rho.astype(np.float32)


def wrap_interp(rho, frac):
    """Trilinear periodic interpolation at fractional points (3 x m)."""
    n = np.array(rho.shape, dtype=float)[:, None]
    return ndimage.map_coordinates(rho.astype(np.float64), frac * n, order=1, mode="grid-wrap")


def g(v):
    return "%.8e" % v


WINDOWS = [
    ("inside", (8, 6, 5), (0.1, 0.7, 0.2, 0.9, 0.05, 0.6), (0.075, 0.7 / 6, 0.11)),
    ("across_0_and_1", (8, 6, 5), (-0.25, 0.75, 0.5, 1.5, -0.1, 0.9), (0.125, 1 / 6, 0.2)),
    ("negative", (8, 6, 5), (-0.9, -0.3, -0.7, -0.1, -0.55, -0.05), (0.075, 0.1, 0.1)),
    ("beyond_2", (8, 6, 5), (2.3, 3.1, -2.7, -2.0, 1.8, 2.4), (0.1, 0.7 / 6, 0.12)),
    ("limit_0.0002", (8, 6, 5), (0.0002, 1.0, 0.0, 1.0, 0.0, 1.0), (0.125, 1 / 6, 0.2)),
]


def window_rows(name, n, limits, steps):
    rho = density(n)
    lim = [F(v) for v in limits]
    st = [F(v) for v in steps]
    axes = []
    for a in range(3):
        pts = np.array([F(lim[2 * a] + F(i) * st[a]) for i in range(n[a] + 1)], dtype=np.float64)
        axes.append(pts)
    X, Y, Z = np.meshgrid(*axes, indexing="ij")
    vals = wrap_interp(rho, np.vstack([X.ravel(), Y.ravel(), Z.ravel()])).reshape(X.shape)
    rows = ["window %s %d %d %d %s %s" % (name, *n, " ".join(repr(float(v)) for v in lim),
                                          " ".join(repr(float(v)) for v in st))]
    for i in range(n[0] + 1):
        for j in range(n[1] + 1):
            for k in range(n[2] + 1):
                rows.append("w %d %d %d %s" % (i + 1, j + 1, k + 1, g(vals[i, j, k])))
    return rows


def rot_oy(v, t):
    c, s = math.cos(math.radians(t)), math.sin(math.radians(t))
    return np.array([c * v[0] - s * v[2], v[1], s * v[0] + c * v[2]])


def rot_oz(v, t):
    c, s = math.cos(math.radians(t)), math.sin(math.radians(t))
    return np.array([c * v[0] + s * v[1], -s * v[0] + c * v[1], v[2]])


def snap(v):
    return np.where(np.abs(v) <= TOL, 0.0, v)


PLANES = [
    ("single", (8, 6, 5), (5.1, 6.2, 7.3, 90.0, 103.5, 90.0), 35.0, 20.0, (-3.0, 4.0, -2.0, 5.0), 1.2,
     False, 0.0, 0.0),
    ("stack", (8, 6, 5), (5.1, 6.2, 7.3, 90.0, 103.5, 90.0), 35.0, 20.0, (-3.0, 4.0, -2.0, 5.0), 1.2,
     True, 0.6, 0.9),
    ("zero_width", (8, 6, 5), (4.0, 4.5, 5.0, 90.0, 90.0, 90.0), 60.0, -30.0, (1.0, 1.0, -2.0, 3.0), 0.5,
     False, 0.0, 0.0),
]


def plane_rows(name, n, cell, theta, phi, box, offset, adding, a_from, a_to):
    rho = density(n)
    cell = [f32(v) for v in cell]
    inv = np.linalg.inv(frame_c(cell))
    z1 = z2 = F(offset)
    if adding:
        z1 = F(F(offset) - F(abs(a_from)))
        z2 = F(F(offset) + F(abs(a_to)))

    def step(s):
        return F(1.0) if s <= TOL else s

    sx = step(F(abs(F(box[1]) - F(box[0])) / F(49)))
    sy = step(F(abs(F(box[3]) - F(box[2])) / F(49)))
    sz = step(F(abs(z2 - z1) * F(0.1)))
    dmap = np.zeros((50, 50))
    planes = 0
    for l in range(11):
        z = F(z1 + sz * F(l))
        if z > z2 + TOL:
            break
        planes += 1
        pts = []
        for p in range(50):
            for q in range(50):
                v = np.array([F(F(box[0]) + sx * F(p)), F(F(box[2]) + sy * F(q)), z], dtype=np.float64)
                o = rot_oz(rot_oy(v, -theta), -phi)
                f = snap(inv @ o)
                pts.append(f - np.floor(f))
        vals = wrap_interp(rho, np.array(pts).T).reshape(50, 50)
        dmap += vals
    rows = ["plane %s %d %d %d %s %r %r %s %r %d %r %r" % (
        name, *n, " ".join(repr(float(v)) for v in cell), theta, phi, " ".join(repr(float(v)) for v in box),
        offset, 1 if adding else 0, a_from, a_to)]
    rows.append("planes %s %d" % (name, planes))
    for p in range(50):
        for q in range(50):
            rows.append("p %d %d %s" % (p + 1, q + 1, g(dmap[p, q])))
    return rows


LAYERS = [
    ("gamma_115", (20, 30, 4), (5.0, 6.0, 7.0, 90.0, 90.0, 115.0), 1, 2, -3.0, -1.0, 0.2, 0.15),
    ("beta_110", (20, 30, 4), (5.0, 6.0, 7.0, 90.0, 110.0, 90.0), 3, 7, -2.5, -1.5, 0.3, 0.4),
]
AXES = {1: (0, 1, 2), 2: (1, 2, 0), 3: (2, 0, 1)}


def layer_rows(name, n, cell, view, L, xmin, ymin, xstep, ystep):
    rho = density(n)
    cell = [f32(v) for v in cell]
    m = frame_c(cell)
    inv = np.linalg.inv(m)
    ax = AXES[view]
    n1, n2, n3 = n[ax[0]], n[ax[1]], n[ax[2]]
    m1, m2 = 2 * (n1 + 1) - 1, 2 * (n2 + 1) - 1
    origin = np.zeros(3)
    origin[ax[2]] = F(F(1.0 / n3) * F(L - 1))  # sec_min 0, sec_step 1/N3
    o0 = snap(m @ origin)
    l = L % (n3 + 1) or 1
    layer = np.transpose(rho, ax)[:, :, l - 1]
    pts = []
    for p in range(m1):
        u = float(F(F(xmin) + F(xstep) * F(p)))
        for q in range(m2):
            v = float(F(F(ymin) + F(ystep) * F(q)))
            point = {1: (u, v, o0[2]), 2: (o0[0], u, v), 3: (v, o0[1], u)}[view]
            f = snap(inv @ np.array(point))
            f1, f2 = f[ax[0]], f[ax[1]]
            pts.append((f1 - math.floor(f1), f2 - math.floor(f2)))
    pts = np.array(pts).T
    vals = ndimage.map_coordinates(layer.astype(np.float64), pts * np.array([[n1], [n2]]), order=1,
                                   mode="grid-wrap").reshape(m1, m2)
    rows = ["layer %s %d %d %d %s %d %d %r %r %r %r" % (name, *n, " ".join(repr(float(v)) for v in cell),
                                                        view, L, xmin, ymin, xstep, ystep)]
    for p in range(m1):
        for q in range(m2):
            rows.append("l %d %d %s" % (p + 1, q + 1, g(vals[p, q])))
    return rows


CELLS = [
    ("triclinic", (5.0, 6.0, 7.0, 80.0, 95.0, 110.0)),
    ("monoclinic", (8.1, 5.6, 9.3, 90.0, 110.0, 90.0)),
    ("hexagonal", (3.1, 3.1, 5.2, 90.0, 90.0, 120.0)),
    ("cubic", (5.431, 5.431, 5.431, 90.0, 90.0, 90.0)),
]
POINTS = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.25, 0.5, 0.75), (-0.3, 1.7, 0.1), (0.5, 0.5, 0.0)]


def orth_rows():
    rows = []
    for name, params in CELLS:
        cell = [f32(v) for v in params]
        m = frame_c(cell)
        for x in POINTS:
            o = snap(m @ np.array(x))
            rows.append("orth %s %s %s %s" % (name, " ".join(repr(float(v)) for v in cell),
                                              " ".join(repr(v) for v in x), " ".join(g(v) for v in o)))
    return rows


def main():
    rows = ["# tools/make_gmapsyn_reference.py, python3-scipy %s ndimage.map_coordinates, python3-cctbx %s"
            % (package_version("python3-scipy"), package_version("python3-cctbx"))]
    for w in WINDOWS:
        rows += window_rows(*w)
    for p in PLANES:
        rows += plane_rows(*p)
    for l in LAYERS:
        rows += layer_rows(*l)
    rows += orth_rows()
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as out:
        out.write("\n".join(rows) + "\n")
    print(OUT, len(rows), "rows")


if __name__ == "__main__":
    main()
