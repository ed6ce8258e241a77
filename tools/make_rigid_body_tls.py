#!/usr/bin/python3
"""Reference TLS displacement tensors of rigid groups.

For an oblique cell and a few TLS groups (T, L, S) and atom places r
(Cartesian, angstrom, from the centre of the group), writes:
  - U = T + A L A^T + A S + S^T A^T (Schomaker & Trueblood, Acta Cryst. B24
    (1968) 63), A = [[0, z, -y], [-z, 0, x], [y, -x, 0]], S = <lambda t^T>,
    transcribed in numpy;
  - beta (exp(-(b11 h^2 + ... + 2 b12 h k + ...))) of that U from
    cctbx.adptbx.u_cart_as_u_star and u_star_as_beta;
  - the eigenvalues (ascending) and eigenvectors of 100 T and of L in
    degrees^2 from numpy.linalg.eigh.
The places of each group sum to zero, so that a group of equal atoms at them
has its centre of mass at its origin. S is traceless.

Writes tests/data/rigid_body/tls_cctbx.txt. Run with /usr/bin/python3
(python3-numpy, python3-cctbx).
"""

import os

import numpy as np
from cctbx import adptbx, uctbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "rigid_body", "tls_cctbx.txt")

CELL = (7.3, 8.1, 9.4, 84.0, 97.0, 102.0)
RAD2_TO_DEG2 = (180.0 / np.pi) ** 2

# T11 T22 T33 T12 T13 T23, L likewise, S11 S22 S33 S12 S13 S23 S21 S31 S32.
GROUPS = [
    ("general",
     [0.021, 0.017, 0.025, 0.003, -0.002, 0.004],
     [0.0031, 0.0022, 0.0041, -0.0006, 0.0009, 0.0004],
     [0.0011, -0.0004, -0.0007, 0.0008, -0.0013, 0.0005, 0.0002, 0.0016, -0.0009]),
    ("librating",
     [0.012, 0.012, 0.012, 0.0, 0.0, 0.0],
     [0.0080, 0.0015, 0.0030, 0.0010, 0.0, -0.0012],
     [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]),
    ("isotropic",
     [0.02, 0.02, 0.02, 0.0, 0.0, 0.0],
     [0.0, 0.0, 0.0, 0.0, 0.0, 0.0],
     [0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0]),
]
PLACES = [(1.3, -0.7, 2.1), (-0.4, 1.6, 0.5), (0.9, 0.8, -1.7)]
PLACES.append(tuple(-sum(p[k] for p in PLACES) for k in range(3)))


def sym(v):
    return np.array([[v[0], v[3], v[4]], [v[3], v[1], v[5]], [v[4], v[5], v[2]]])


def smat(s):
    return np.array([[s[0], s[3], s[4]], [s[6], s[1], s[5]], [s[7], s[8], s[2]]])


def tls_u(T, L, S, r):
    x, y, z = r
    A = np.array([[0.0, z, -y], [-z, 0.0, x], [y, -x, 0.0]])
    return T + A @ L @ A.T + A @ S + S.T @ A.T


def fmt(vals, f="%.9e"):
    return " ".join(f % v for v in vals)


def main():
    uc = uctbx.unit_cell(CELL)
    lines = [
        "# TLS tensors from numpy %s (U = T + A L A^T + A S + S^T A^T) and cctbx.adptbx "
        "(u_cart_as_u_star, u_star_as_beta), eigen-analyses from numpy.linalg.eigh; "
        "written by tools/make_rigid_body_tls.py" % np.__version__,
        "# cell a b c alpha beta gamma; per group: 'group NAME', 'T/L/S values', "
        "'eigT/eigL value v1 v2 v3' (ascending, 100 T and L in degrees^2), "
        "'atom x y z U11 U22 U33 U12 U13 U23 b11 b22 b33 b12 b13 b23'",
        "cell " + fmt(CELL, "%.4f"),
    ]
    for name, t, l, s in GROUPS:
        T, L, S = sym(t), sym(l), smat(s)
        assert abs(np.trace(S)) < 1e-12
        lines.append("group " + name)
        lines.append("T " + fmt(t, "%.6f"))
        lines.append("L " + fmt(l, "%.6f"))
        lines.append("S " + fmt(s, "%.6f"))
        for tag, m in (("eigT", 100.0 * T), ("eigL", RAD2_TO_DEG2 * L)):
            w, v = np.linalg.eigh(m)
            for k in range(3):
                lines.append("%s %s" % (tag, fmt([w[k]] + list(v[:, k]))))
        for r in PLACES:
            U = tls_u(T, L, S, r)
            u_cart = (U[0, 0], U[1, 1], U[2, 2], U[0, 1], U[0, 2], U[1, 2])
            beta = adptbx.u_star_as_beta(adptbx.u_cart_as_u_star(uc, u_cart))
            lines.append("atom " + fmt(r, "%.4f") + " " + fmt(u_cart) + " " + fmt(beta))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
