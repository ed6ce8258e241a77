#!/usr/bin/python3
"""Diffraction angles in the bisecting geometry for the twin laws of the
data-reduction program, after Busing & Levy, Acta Cryst. 22 (1967) 457.

For a few cells and orientations, UB = U B with B the reciprocal-lattice
matrix of Busing & Levy's equation (3), built from the reciprocal cell of
python3-cctbx, and U a rotation about three axes (numpy). For each index
triple h: h_phi = UB h, sin(theta) = lambda |h_phi| / 2 (equation 45),
omega = theta, chi = atan2(h_phi,3, sqrt(h_phi,1^2 + h_phi,2^2)) and
phi = atan2(h_phi,2, h_phi,1) (equations 38-40, bisecting position);
reflections on the chi = 90 axis, whose phi has no value, are left out.

Writes tests/data/sxredux/angles.txt, one row per reflection:
  angles ub11 ub12 ub13 ub21 ... ub33 lambda h k l two_theta omega chi phi

Run: /usr/bin/python3 tools/make_sxredux_angles.py
"""

import math
import os

import numpy as np
from cctbx import uctbx

from make_common import ROOT, package_version


def b_matrix(cell):
    uc = uctbx.unit_cell(cell)
    ra, rb, rc, ral, rbe, rga = uc.reciprocal_parameters()
    a, b, c, al, be, ga = uc.parameters()
    ral, rbe, rga, al = (math.radians(x) for x in (ral, rbe, rga, al))
    return np.array([[ra, rb * math.cos(rga), rc * math.cos(rbe)],
                     [0.0, rb * math.sin(rga), -rc * math.sin(rbe) * math.cos(al)],
                     [0.0, 0.0, 1.0 / c]])


def rotation(ax, ay, az):
    x, y, z = (math.radians(v) for v in (ax, ay, az))
    rx = np.array([[1, 0, 0], [0, math.cos(x), -math.sin(x)], [0, math.sin(x), math.cos(x)]])
    ry = np.array([[math.cos(y), 0, math.sin(y)], [0, 1, 0], [-math.sin(y), 0, math.cos(y)]])
    rz = np.array([[math.cos(z), -math.sin(z), 0], [math.sin(z), math.cos(z), 0], [0, 0, 1]])
    return rz @ ry @ rx


CASES = [
    ((5.0, 6.0, 7.0, 90.0, 90.0, 90.0), (0.0, 0.0, 0.0), 0.71073,
     [(1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 2, 3), (-2, 1, 0), (3, -1, -2)]),
    ((4.9134, 4.9134, 5.4052, 90.0, 90.0, 120.0), (12.0, -35.0, 70.0), 1.5406,
     [(1, 0, 0), (1, 1, 0), (-1, 0, 2), (2, -1, 1), (0, 0, -3)]),
    ((7.1, 8.3, 9.2, 75.0, 101.0, 95.5), (-120.0, 25.0, 160.0), 0.9,
     [(1, 1, 1), (-1, 2, -3), (4, 0, -1), (0, -5, 2)]),
]


def main():
    rows = []
    for cell, angles, wave, hkls in CASES:
        ub = rotation(*angles) @ b_matrix(cell)
        ub = np.array(ub, dtype=np.float32).astype(float)  # the program holds UB in 32-bit reals
        for h in hkls:
            hp = ub @ np.array(h, dtype=float)
            d = np.linalg.norm(hp)
            if math.hypot(hp[0], hp[1]) < 1e-3 * d:
                continue  # along the chi = 90 axis phi has no value
            theta = math.degrees(math.asin(wave * d / 2.0))
            chi = math.degrees(math.atan2(hp[2], math.hypot(hp[0], hp[1])))
            phi = math.degrees(math.atan2(hp[1], hp[0]))
            rows.append("angles " + " ".join("%.9g" % x for x in ub.flatten()) + " %.9g %d %d %d %.9g %.9g %.9g %.9g" % (
                (wave,) + h + (2 * theta, theta, chi, phi)))
    path = os.path.join(ROOT, "tests", "data", "sxredux", "angles.txt")
    with open(path, "w") as f:
        f.write("# python3-cctbx %s, python3-numpy %s: tools/make_sxredux_angles.py\n" % (
            package_version("python3-cctbx"), package_version("python3-numpy")))
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
