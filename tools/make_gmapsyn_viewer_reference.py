#!/usr/bin/python3
"""Reference values of gmapsyn's viewer: planes through three points, the atoms of
the whole cell and the pointer read-out, from numpy, python3-scipy and python3-cctbx.

Writes tests/data/gmapsyn/viewer.txt. The map is the analytic density of
make_gmapsyn_reference.py on an 8 x 6 x 5 grid. The orthogonal frame is the
library's (z along c, x along b x c), built from cctbx.uctbx's matrix. Rows:
  "plane <name> a b c alpha beta gamma x1 y1 z1 x2 y2 z2 x3 y3 z3" then either
  "normal nx ny nz theta phi xmin xmax ymin ymax offset" (numpy: n = (P2 - P1) x
  (P3 - P1) of the orthogonal points, phi = atan2(ny, nx), theta = acos(nz/|n|)
  in degrees into 0..360, the points turned about z by phi and y by theta, the
  box of their x and y doubled about its centre, the height of P3) or
  "message 1" (|n| <= 1e-4) / "message 2" (normal along z);
  "group <symbol> <cctbx symbol>", "atom <label> x y z", then "cell x y z" rows:
  cctbx's images of the atoms under every operator of the group, reduced to
  [0, 1) and counted once modulo lattice translations;
  "rect <view> <layer> u v X Y Z density": the pointer at (u, v) on a lattice
  section of the orthogonal 5 x 6 x 7 A cell, density by scipy
  ndimage.map_coordinates (order 1, 'grid-wrap');
  "shape <view> <layer> xmin xmax ymin ymax" then "s <p> <q> X Y Z density": a
  section of true shape of the cell 5 x 6 x 7 A, beta 110: its frame and, at
  nodes (p, q) of its grid, the fractions under the pointer and the density;
  "pplane <name>" then "q <p> <q> X Y Z density": nodes of the 50 x 50 grid of
  the plane named, turned back into the cell;
  "example 3 <layer> xmin xmax ymin ymax": the frames of z-x sections of the
  project's monoclinic example (examples/gmapsyn/mono.inp, beta 110).

Run: /usr/bin/python3 tools/make_gmapsyn_viewer_reference.py
"""

import math
import os

import numpy as np
from cctbx import sgtbx
from scipy import ndimage

from make_common import ROOT, f32, package_version
from make_cryst_types_cctbx import frame_c
from make_gmapsyn_reference import density, g, rot_oy, rot_oz

OUT = os.path.join(ROOT, "tests", "data", "gmapsyn", "viewer.txt")
TOL = 1e-4
N = (8, 6, 5)
ORTHO = (5.0, 6.0, 7.0, 90.0, 90.0, 90.0)
MONO = (5.0, 6.0, 7.0, 90.0, 110.0, 90.0)
AXES = {1: (0, 1, 2), 2: (1, 2, 0), 3: (2, 0, 1)}


RHO = density(N)


def value_at(frac):
    f = np.array(frac, dtype=float)
    f = f - np.floor(f)
    return float(ndimage.map_coordinates(RHO.astype(np.float64), (f * np.array(N))[:, None], order=1,
                                         mode="grid-wrap")[0])


def cell_of(params):
    return frame_c([f32(v) for v in params])


PLANES = [
    ("cubic_xz", (4.0, 4.0, 4.0, 90.0, 90.0, 90.0), (0, 0, 0), (1, 0, 0), (0, 0, 1)),
    ("mono_general", MONO, (0.1, 0.2, 0.3), (0.9, 0.1, 0.4), (0.2, 0.8, 0.7)),
    ("tric_general", (5.2, 6.3, 7.4, 80.0, 100.0, 115.0), (0.0, 0.5, 0.25), (1.0, 0.0, 0.5), (0.3, 0.6, 1.0)),
    ("ortho_diagonal", ORTHO, (1, 0, 0), (0, 1, 0), (0, 0, 1)),
    ("ortho_xy", ORTHO, (0, 0, 0), (1, 0, 0), (0, 1, 0)),
    ("collinear", ORTHO, (0, 0, 0), (0.5, 0.5, 0.5), (1, 1, 1)),
]


def plane_of(params, p1, p2, p3):
    m = cell_of(params)
    o = [m @ np.array(p, dtype=float) for p in (p1, p2, p3)]
    n = np.cross(o[1] - o[0], o[2] - o[0])
    length = np.linalg.norm(n)
    if length <= TOL:
        return None, 1
    if abs(n[0]) <= TOL and abs(n[1]) <= TOL and abs(n[2]) >= TOL:
        return None, 2
    phi = math.fmod(math.degrees(math.atan2(n[1], n[0])) + 360.0, 360.0)
    theta = math.fmod(math.degrees(math.acos(n[2] / length)) + 360.0, 360.0)
    q = [rot_oy(rot_oz(v, phi), theta) for v in o]
    box = []
    for axis in (0, 1):
        lo, hi = min(v[axis] for v in q), max(v[axis] for v in q)
        half = 0.5 * (hi - lo)
        box += [lo - half, hi + half]
    zs = [v[2] for v in q]
    assert max(zs) - min(zs) < 1e-9
    return (n, theta, phi, box, q[2][2], m), 0


def plane_rows():
    rows, planes = [], {}
    for name, params, p1, p2, p3 in PLANES:
        rows.append("plane %s %s %s" % (name, " ".join(repr(float(v)) for v in params),
                                        " ".join(repr(float(v)) for v in (*p1, *p2, *p3))))
        plane, message = plane_of(params, p1, p2, p3)
        if plane is None:
            rows.append("message %d" % message)
            continue
        n, theta, phi, box, offset, _ = plane
        rows.append("normal %s %s %s %s" % (" ".join(g(v) for v in n), g(theta), g(phi),
                                            " ".join(g(v) for v in (*box, offset))))
        planes[name] = plane
    return rows, planes


GROUPS = [
    ("F m -3 m", "F m -3 m", [("Na", (0.0, 0.0, 0.0)), ("Cl", (0.5, 0.5, 0.5))]),
    ("P 21/c", "P 1 21/c 1", [("O1", (0.1, 0.2, 0.3)), ("Fe", (0.0, 0.0, 0.0)), ("C", (0.5, 0.0, 0.5))]),
    ("I 4/m m m", "I 4/m m m", [("Ba", (0.0, 0.0, 0.35)), ("K", (0.0, 0.5, 0.25))]),
]


def group_rows():
    rows = []
    for symbol, cctbx_symbol, atoms in GROUPS:
        group = sgtbx.space_group_info(cctbx_symbol).group()
        rows.append("group %s|%s" % (symbol, cctbx_symbol))
        for label, x in atoms:
            rows.append("atom %s %s" % (label, " ".join(repr(v) for v in x)))
        for label, x in atoms:
            images = []
            for op in group.all_ops():
                y = np.array(op * x, dtype=float)
                y = y - np.floor(y + 1e-9)
                y[np.abs(y - 1.0) < 1e-9] = 0.0
                d = [np.abs((y - z) - np.round(y - z)).max() for z in images]
                if not d or min(d) > 1e-5:
                    images.append(y)
            for y in images:
                rows.append("cell %s %s" % (label, " ".join(g(v) for v in y)))
    return rows


# Pointer positions on rectangular lattice sections of the orthogonal cell: (view, layer,
# u, v), u and v in fractions along the section's first and second axis.
RECT = [(1, 2, 0.3, 0.55), (1, 1, 0.07, 0.93), (2, 3, 0.41, 0.66), (3, 6, 0.85, 0.12)]


def rect_rows():
    rows = []
    for view, layer, u, v in RECT:
        ax = AXES[view]
        p = np.zeros(3)
        p[ax[0]], p[ax[1]] = f32(u), f32(v)
        p[ax[2]] = f32(f32(1.0 / N[ax[2]]) * (layer - 1))
        rows.append("rect %d %d %r %r %s %s" % (view, layer, u, v, " ".join(g(c) for c in p), g(value_at(p))))
    return rows


# (view, layer, every how many-th node inside the parallelogram is taken)
SHAPE = [(3, 2, 9), (3, 4, 13)]


def frame_of(m, n, view, layer):
    """The true-shape frame of a layer's section over the whole cell, and its first corner."""
    ax = AXES[view]
    t = f32(f32(1.0 / n[ax[2]]) * (layer - 1))
    corners = []
    for f1, f2 in ((0, 0), (0, 1), (1, 1), (1, 0)):
        f = np.zeros(3)
        f[ax[0]], f[ax[1]], f[ax[2]] = f1, f2, t
        o = m @ f
        corners.append((o[ax[0]], o[ax[1]], o))
    x0, x1 = min(c[0] for c in corners), max(c[0] for c in corners)
    y0, y1 = min(c[1] for c in corners), max(c[1] for c in corners)
    return t, (x0, x1, y0, y1), corners[0][2]


# The project's monoclinic example (examples/gmapsyn/mono.inp): its cell, grid and the
# frames of its z-x sections.
EXAMPLE_CELL, EXAMPLE_GRID = (7.25, 5.62, 9.08, 90.0, 110.0, 90.0), (32, 32, 64)


def example_rows():
    m = cell_of(EXAMPLE_CELL)
    rows = []
    for layer in (1, 9):
        _, frame, _ = frame_of(m, EXAMPLE_GRID, 3, layer)
        rows.append("example 3 %d %s" % (layer, " ".join(g(v) for v in frame)))
    return rows


def shape_rows():
    m = cell_of(MONO)
    inv = np.linalg.inv(m)
    rows = []
    for view, layer, every in SHAPE:
        ax = AXES[view]
        n1, n2 = N[ax[0]], N[ax[1]]
        t, (x0, x1, y0, y1), height = frame_of(m, N, view, layer)
        xs, ys = (x1 - x0) / (2 * (n1 + 1) - 2), (y1 - y0) / (2 * (n2 + 1) - 2)
        rows.append("shape %d %d %s" % (view, layer, " ".join(g(v) for v in (x0, x1, y0, y1))))
        inside = []
        for p in range(1, 2 * (n1 + 1)):
            for q in range(1, 2 * (n2 + 1)):
                o = height.copy()
                o[ax[0]], o[ax[1]] = x0 + xs * (p - 1), y0 + ys * (q - 1)
                f = inv @ o
                if all(0.01 <= f[a] <= 0.99 for a in ax[:2]):
                    inside.append((p, q, f))
        for p, q, f in inside[::every]:
            shown = np.zeros(3)
            shown[ax[0]], shown[ax[1]], shown[ax[2]] = f[ax[0]], f[ax[1]], t
            rows.append("s %d %d %s %s" % (p, q, " ".join(g(c) for c in shown), g(value_at(f))))
    return rows


POINTER_PLANE = ("mono_general", [(1, 1), (20, 31), (25, 25), (44, 9), (50, 50)])


def plane_pointer_rows(planes):
    name, nodes = POINTER_PLANE
    n, theta, phi, box, offset, m = planes[name]
    inv = np.linalg.inv(m)
    rows = ["pplane %s" % name]
    sx, sy = (box[1] - box[0]) / 49, (box[3] - box[2]) / 49
    for p, q in nodes:
        v = np.array([box[0] + sx * (p - 1), box[2] + sy * (q - 1), offset])
        f = inv @ rot_oz(rot_oy(v, -theta), -phi)
        rows.append("q %d %d %s %s" % (p, q, " ".join(g(c) for c in f), g(value_at(f))))
    return rows


def main():
    rows = ["# tools/make_gmapsyn_viewer_reference.py, python3-numpy %s, python3-scipy %s, python3-cctbx %s"
            % (package_version("python3-numpy"), package_version("python3-scipy"),
               package_version("python3-cctbx"))]
    plane, planes = plane_rows()
    rows += plane + group_rows() + rect_rows() + shape_rows() + plane_pointer_rows(planes) + example_rows()
    with open(OUT, "w") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
