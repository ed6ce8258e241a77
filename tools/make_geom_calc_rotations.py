#!/usr/bin/python3
"""Reference rotation matrices and angles for geom_calculations from scipy.

Writes tests/data/geom_calc/rotations_scipy.txt with python3-scipy's
scipy.spatial.transform.Rotation:
- "axis" lines: the rotation about x, y or z by an angle (degrees) and its
  matrix, from Rotation.from_euler(axis, angle);
- "euler" lines: angles phi, theta, chi (degrees) and the matrix
  Rz(phi) Ry(theta) Rz(chi), from Rotation.from_euler("ZYZ", ...) (intrinsic);
- "angles" lines: a matrix of a random rotation (Rotation.random, fixed seed)
  and its angles from as_euler("ZYZ"), phi and chi in (-180, 180], theta in
  [0, 180].
Matrices are written row by row.

Run with /usr/bin/python3 (the Debian interpreter that sees python3-scipy).
"""

import os

import numpy as np
from scipy.spatial.transform import Rotation

from make_common import ROOT, package_version

OUT = os.path.join(ROOT, "tests", "data", "geom_calc")


def row(m):
    return " ".join("%.9f" % v for v in np.asarray(m).reshape(-1))


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = ["# Rotation matrices and angles from python3-scipy %s "
             "(scipy.spatial.transform.Rotation), written by tools/make_geom_calc_rotations.py"
             % package_version("python3-scipy"),
             "# axis <x|y|z> <angle deg> <matrix by rows>; euler <phi theta chi deg> <matrix>; "
             "angles <matrix> <phi theta chi deg>"]
    for axis in "xyz":
        for ang in (0.0, 30.0, 90.0, -47.5, 135.0, 180.0, 271.25):
            m = Rotation.from_euler(axis, ang, degrees=True).as_matrix()
            lines.append("axis %s %r %s" % (axis, ang, row(m)))
    for phi, theta, chi in [(30.0, 40.0, 50.0), (-120.0, 75.0, 10.0), (170.0, 150.0, -95.0),
                            (5.0, 2.0, 300.0), (0.0, 90.0, 0.0), (-60.0, 179.0, 45.0)]:
        m = Rotation.from_euler("ZYZ", [phi, theta, chi], degrees=True).as_matrix()
        lines.append("euler %r %r %r %s" % (phi, theta, chi, row(m)))
    rng = np.random.default_rng(20240607)
    for r in Rotation.random(12, random_state=rng):
        m = r.as_matrix()
        phi, theta, chi = r.as_euler("ZYZ", degrees=True)
        lines.append("angles %s %.6f %.6f %.6f" % (row(m), phi, theta, chi))
    with open(os.path.join(OUT, "rotations_scipy.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
