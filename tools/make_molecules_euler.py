#!/usr/bin/python3
"""Reference rotation matrices of molecule orientations from scipy.

Writes tests/data/molecules/euler_scipy.txt: for a set of angle triples, the
matrix of the polar form Rz(phi) Ry(theta) Rz(chi) and of the Euler form
(phi + 90, theta, chi - 90), both from scipy.spatial.transform.Rotation with
intrinsic "ZYZ" angles in degrees.

Run with /usr/bin/python3 (the Debian interpreter that sees python3-scipy).
"""

import os

import numpy as np
from scipy.spatial.transform import Rotation

from make_common import ROOT, package_version

OUT = os.path.join(ROOT, "tests", "data", "molecules", "euler_scipy.txt")


def main():
    rng = np.random.default_rng(20240611)
    triples = [(0.0, 0.0, 0.0), (90.0, 0.0, 0.0), (30.0, 45.0, 60.0),
               (-120.0, 170.0, 15.0), (10.0, 180.0, -35.0), (270.0, 90.0, 90.0)]
    for _ in range(14):
        triples.append(tuple(float(v) for v in np.round(
            rng.uniform([-180, 0, -180], [360, 180, 360]), 3)))
    with open(OUT, "w") as f:
        f.write("# Rotation matrices from python3-scipy %s "
                "(Rotation.from_euler('ZYZ', angles, degrees=True).as_matrix()), "
                "written by tools/make_molecules_euler.py\n" % package_version("python3-scipy"))
        f.write("# kind a1 a2 a3 then the nine elements row by row; kind E uses "
                "(a1 + 90, a2, a3 - 90)\n")
        for a in triples:
            for kind in ("P", "E"):
                ang = [a[0], a[1], a[2]] if kind == "P" else [a[0] + 90.0, a[1], a[2] - 90.0]
                m = Rotation.from_euler("ZYZ", ang, degrees=True).as_matrix()
                f.write("%s %r %r %r %s\n" % (kind, a[0], a[1], a[2],
                                              " ".join("%.15g" % v for v in m.reshape(9))))


if __name__ == "__main__":
    main()
