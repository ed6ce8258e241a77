#!/usr/bin/python3
"""Reference conversions of rigid-body internal coordinates (control file).

A rigid-body atom of the control file gives three internal coordinates in one
system (0 spherical r, theta, phi; 1 Cartesian; 2 cylindrical rho, phi, z)
and may ask, with a negative KIND = -(10a + b), for them to be converted from
system a to system b when the file is read; DEG > 0 means angles in degrees,
DEG < 0 in radians (turned into degrees afterwards).  numpy does each
conversion here with the usual definitions (theta from +z, phi from +x in the
xy plane).

Run:  /usr/bin/python3 tools/make_pcr_rigid_reference.py
Writes tests/data/pravon/pcr/rigid_conversions.txt, one line per case:
  KIND DEG in1 in2 in3 out1 out2 out3 final_KIND
"""
import os

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "pravon", "pcr", "rigid_conversions.txt")
DEG = 57.29577951308232


def to_cart(system, c, degrees):
    a = np.radians if degrees else (lambda x: x)
    if system == 0:
        r, t, p = c[0], a(c[1]), a(c[2])
        return np.array([r * np.sin(t) * np.cos(p), r * np.sin(t) * np.sin(p), r * np.cos(t)])
    if system == 1:
        return np.array(c, dtype=float)
    rho, p, z = c[0], a(c[1]), c[2]
    return np.array([rho * np.cos(p), rho * np.sin(p), z])


def from_cart(system, x, degrees):
    b = np.degrees if degrees else (lambda v: v)
    if system == 0:
        r = np.linalg.norm(x)
        return [r, b(np.arccos(x[2] / r)), b(np.arctan2(x[1], x[0]))]
    if system == 1:
        return list(x)
    return [np.hypot(x[0], x[1]), b(np.arctan2(x[1], x[0])), x[2]]


CASES = [
    (-1, 1, (1.5, 60.0, 30.0)),
    (-2, 1, (2.0, 45.0, 120.0)),
    (-10, 1, (0.5, -0.7, 1.2)),
    (-12, 1, (-0.8, 0.6, 0.3)),
    (-20, 1, (1.2, 210.0, -0.4)),
    (-21, 1, (1.5, 30.0, 0.2)),
    (-1, -1, (1.5, 1.0, 0.5)),
    (-10, -1, (0.5, 0.7, -1.2)),
    (-20, -1, (1.2, 2.5, 0.4)),
    (0, -1, (1.0, 0.5, 1.0)),
    (2, 1, (1.0, 15.0, 0.3)),
]


def main():
    with open(OUT, "w") as out:
        out.write("# numpy %s, tools/make_pcr_rigid_reference.py: KIND DEG in1 in2 in3 out1 out2 out3 final_KIND\n"
                  % np.__version__)
        for kind, deg, c in CASES:
            degrees = deg > 0
            if kind < 0:
                a, b = (-kind) // 10, (-kind) % 10
                res = from_cart(b, to_cart(a, c, degrees), degrees)
                target = b
            else:
                res, target = list(c), kind
            if deg < 0:  # angles given in radians end in degrees
                if target in (0, 3):
                    res[1] *= DEG
                    res[2] *= DEG
                elif target == 2:
                    res[1] *= DEG
            out.write("%d %d %.7g %.7g %.7g %.9g %.9g %.9g %d\n" % (kind, deg, c[0], c[1], c[2], res[0], res[1], res[2], target))


if __name__ == "__main__":
    main()
