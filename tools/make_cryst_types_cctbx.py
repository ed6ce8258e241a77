#!/usr/bin/python3
"""Reference values of the crystal cell and displacement routines from cctbx.

Writes tests/data/cryst_types/cells_cctbx.txt: for a handful of cells from
triclinic to cubic, the metrical matrix, the reciprocal cell, the volume, the
orthogonalisation and fractionalisation matrices of cctbx.uctbx.unit_cell
(x along a, z along c*: the "A" frame), finite-difference derivatives of the
two Cartesian frames with respect to the six cell parameters, displacement
conversions of cctbx.adptbx and changes of setting. Also writes the golden
cell listings tests/data/cryst_types/listing_*.txt from the same values.

Run with /usr/bin/python3 (the Debian interpreter that sees python3-cctbx).
The cell parameters are first rounded to 32-bit reals, as the library stores
them, so that both sides start from the same numbers.
"""

import math
import os

import numpy as np
from cctbx import adptbx, uctbx

from make_common import ROOT, f32, package_version

OUT = os.path.join(ROOT, "tests", "data", "cryst_types")


def num(x):
    return repr(float(x))


# name, parameters, U_ij (11 22 33 12 13 23)
CELLS = [
    ("triclinic", (5.0, 6.0, 7.0, 80.0, 95.0, 110.0), (0.011, 0.014, 0.019, 0.002, -0.003, 0.001)),
    ("triclinic_obtuse", (10.2, 11.7, 15.3, 101.2, 98.7, 117.4), (0.025, 0.031, 0.022, -0.004, 0.006, 0.009)),
    ("monoclinic", (5.1, 6.2, 7.3, 90.0, 103.5, 90.0), (0.012, 0.009, 0.015, 0.0, 0.002, 0.0)),
    ("orthorhombic", (4.2, 5.6, 8.9, 90.0, 90.0, 90.0), (0.008, 0.010, 0.013, 0.0, 0.0, 0.0)),
    ("tetragonal", (4.0, 4.0, 9.0, 90.0, 90.0, 90.0), (0.01, 0.01, 0.02, 0.0, 0.0, 0.0)),
    ("hexagonal", (3.1, 3.1, 5.2, 90.0, 90.0, 120.0), (0.012, 0.012, 0.018, 0.006, 0.0, 0.0)),
    ("rhombohedral", (5.5, 5.5, 5.5, 75.0, 75.0, 75.0), (0.02, 0.02, 0.02, 0.005, 0.005, 0.005)),
    ("cubic", (4.0, 4.0, 4.0, 90.0, 90.0, 90.0), (0.01, 0.01, 0.01, 0.0, 0.0, 0.0)),
]

# name, cell, matrix (rows), convention ("rows" or "it")
SETTINGS = [
    ("cubic_double_a", (4.0, 4.0, 4.0, 90.0, 90.0, 90.0), ((2, 0, 0), (0, 1, 0), (0, 0, 1)), "rows"),
    ("cubic_face_diagonal", (4.0, 4.0, 4.0, 90.0, 90.0, 90.0), ((1, 1, 0), (-1, 1, 0), (0, 0, 1)), "rows"),
    ("monoclinic_rows", (5.1, 6.2, 7.3, 90.0, 103.5, 90.0), ((1, 0, 1), (0, 1, 0), (-1, 0, 0)), "rows"),
    ("monoclinic_it", (5.1, 6.2, 7.3, 90.0, 103.5, 90.0), ((1, 0, 1), (0, 1, 0), (-1, 0, 0)), "it"),
    ("triclinic_it", (5.0, 6.0, 7.0, 80.0, 95.0, 110.0), ((0, 1, 1), (1, 0, 1), (1, 1, 0)), "it"),
]


def frame_a(params):
    return np.array(uctbx.unit_cell(params).orthogonalization_matrix()).reshape(3, 3)


def frame_c(params):
    """z along c, y in the bc-plane, x along b x c, built from cctbx's axes."""
    m = frame_a(params)
    a, b, c = m[:, 0], m[:, 1], m[:, 2]
    e3 = c / np.linalg.norm(c)
    e1 = np.cross(b, c)
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(e3, e1)
    return np.vstack([e1, e2, e3]) @ m


def derivatives(frame, params, h=1e-6):
    """d M / d p for p = a, b, c, alpha, beta, gamma (angles in radians)."""
    out = []
    for k in range(6):
        step = h if k < 3 else math.degrees(h)
        p1, p2 = list(params), list(params)
        p1[k] += step
        p2[k] -= step
        out.append((frame(p1) - frame(p2)) / (2 * h))
    return out


def new_cell(params, mat, convention):
    m = np.array(mat, dtype=float)
    axes = frame_a(params)  # columns a, b, c
    # rows of mat: a'_i = sum_j M_ij a_j; IT: a'_j = sum_i M_ij a_i
    new = axes @ (m if convention == "it" else m.T)
    lengths = [np.linalg.norm(new[:, i]) for i in range(3)]

    def ang(i, j):
        return math.degrees(math.acos(np.dot(new[:, i], new[:, j]) / (lengths[i] * lengths[j])))

    return lengths + [ang(1, 2), ang(0, 2), ang(0, 1)]


def write_cells(version):
    path = os.path.join(OUT, "cells_cctbx.txt")
    with open(path, "w") as f:
        f.write(f"# Cell metrics and displacement conversions from python3-cctbx {version} "
                "(uctbx.unit_cell, adptbx), written by tools/make_cryst_types_cctbx.py\n")
        f.write("# matrices row by row; deriv_A/deriv_C: six matrices for a, b, c, alpha, beta, gamma "
                "(radians), central differences of the A frame of cctbx and of the C frame built "
                "from its axes\n")
        for name, params, u_cif in CELLS:
            p = [f32(x) for x in params]
            uc = uctbx.unit_cell(p)
            u = [f32(x) for x in u_cif]
            u_star = adptbx.u_cif_as_u_star(uc, u)
            beta_u = adptbx.u_star_as_beta(u_star)
            u_eq = adptbx.u_star_as_u_iso(uc, u_star)
            b_cif = [adptbx.u_as_b(x) for x in u]
            beta_b = adptbx.u_star_as_beta(adptbx.u_cif_as_u_star(uc, [adptbx.b_as_u(x) for x in b_cif]))
            f.write(f"cell {name} " + " ".join(num(x) for x in p) + "\n")
            f.write("metric " + " ".join(num(x) for x in uc.metrical_matrix()) + "\n")
            f.write("recip " + " ".join(num(x) for x in uc.reciprocal_parameters()) + "\n")
            f.write(f"volume {num(uc.volume())} {num(uc.reciprocal().volume())}\n")
            f.write("orth_A " + " ".join(num(x) for x in uc.orthogonalization_matrix()) + "\n")
            f.write("frac_A " + " ".join(num(x) for x in uc.fractionalization_matrix()) + "\n")
            for tag, frame in (("deriv_A", frame_a), ("deriv_C", frame_c)):
                d = derivatives(frame, p)
                f.write(tag + " " + " ".join(num(x) for m in d for x in m.flatten()) + "\n")
            f.write("u_cif " + " ".join(num(x) for x in u) + "\n")
            f.write("beta_u " + " ".join(num(x) for x in beta_u) + "\n")
            f.write(f"u_eq {num(u_eq)}\n")
            f.write("b_cif " + " ".join(num(x) for x in b_cif) + "\n")
            f.write("beta_b " + " ".join(num(x) for x in beta_b) + "\n")
            f.write("end\n")
        for name, params, mat, convention in SETTINGS:
            p = [f32(x) for x in params]
            f.write(f"setting {name} {convention} " + " ".join(num(x) for x in p) + " "
                    + " ".join(str(x) for row in mat for x in row) + " "
                    + " ".join(num(x) for x in new_cell(p, mat, convention)) + "\n")


def fortran_f(x, w, d):
    """Fortran Fw.d of a value (no tie may be near: checked)."""
    scaled = abs(x) * 10 ** d
    frac = scaled - math.floor(scaled)
    # the library's 32-bit numbers are within a few parts in 10^7 of these
    if abs(frac - 0.5) < 1.5e-7 * scaled + 1e-3:
        raise SystemExit(f"value {x!r} too near a rounding tie for F{w}.{d}")
    if x == 0.0:
        x = 0.0  # no sign on an exact zero of the structure
    s = f"{x:{w}.{d}f}"
    return "*" * w if len(s) > w else s


def write_listing(name, params, frame, version):
    p = [f32(x) for x in params]
    uc = uctbx.unit_cell(p)
    rp = uc.reciprocal_parameters()
    g = np.array(uc.metrical_matrix())
    gd = np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])
    gr = np.linalg.inv(gd)
    m = frame_a(p) if frame == "A" else frame_c(p)
    mi = np.linalg.inv(m)
    # values below 1e-12 are zeros of the cell's structure (90-degree
    # angles, triangular matrices), printed without sign
    for mat in (gd, gr, m, mi):
        mat[np.abs(mat) < 1e-12] = 0.0
    F = fortran_f
    lines = [
        "",
        "        Metric information:",
        "        -------------------",
        "",
        " => Direct cell parameters:",
        "",
        "         a = " + F(p[0], 12, 4) + "      b = " + F(p[1], 12, 4) + "      c = " + F(p[2], 12, 4),
        "     alpha = " + F(p[3], 12, 3) + "   beta = " + F(p[4], 12, 3) + "  gamma = " + F(p[5], 12, 3),
        "                        Direct Cell Volume = " + F(uc.volume(), 12, 4),
        "",
        " => Reciprocal cell parameters:",
        "",
        "         a*= " + F(rp[0], 12, 6) + "      b*= " + F(rp[1], 12, 6) + "      c*= " + F(rp[2], 12, 6),
        "     alpha*= " + F(rp[3], 12, 3) + "   beta*= " + F(rp[4], 12, 3) + "  gamma*= " + F(rp[5], 12, 3),
        "                    Reciprocal Cell Volume = " + F(1.0 / uc.volume(), 12, 8),
        "",
        " => Direct and Reciprocal Metric Tensors:",
        "",
        "                   GD                                       GR",
    ]
    for i in range(3):
        lines.append("".join(F(x, 12, 4) for x in gd[i]) + "      " + "".join(F(x, 12, 6) for x in gr[i]))
    lines.append("")
    if frame == "A":
        lines.append(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ")
    else:
        lines.append(" =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ")
    lines += [
        "",
        "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix",
        "              Cr_Orth_cel                               Orth_Cr_cel  ",
    ]
    for i in range(3):
        lines.append("".join(F(x, 12, 4) for x in m[i]) + "      " + "".join(F(x, 12, 6) for x in mi[i]))
    with open(os.path.join(OUT, f"listing_{name}.txt"), "w") as f:
        f.write(f"# Cell listing of {params} in frame {frame}, numbers from python3-cctbx {version} "
                "(uctbx.unit_cell), written by tools/make_cryst_types_cctbx.py; the lines after "
                "this one are the listing\n")
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    version = package_version("python3-cctbx")
    write_cells(version)
    write_listing("triclinic_A", (5.2, 5.9, 6.8, 78.5, 96.2, 107.1), "A", version)
    write_listing("triclinic_C", (4.5, 4.6, 5.5, 86.3, 94.7, 98.2), "C", version)


if __name__ == "__main__":
    main()
