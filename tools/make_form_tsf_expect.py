#!/usr/bin/python3
"""Expected records of the hand-written keyword structure file
tests/data/form_tsf/oxides.tsf, from python3-cctbx.

The structures below are the ones written by hand into the fixture (same
numbers, same order). For each phase cctbx gives the cell volume, the
space-group number and order, and for each atom the site multiplicity
(sgtbx site_symmetry) and the displacement tensor as beta values
(adptbx.u_cif_as_u_star then u_star_as_beta; B_ij divided by 8 pi^2 first;
beta values are taken as they are).

Rows (blank separated):
  cell_<phase>   a b c alpha beta gamma  sa sb sc salpha sbeta sgamma  volume
  group_<phase>  number order
  atom_<phase>_<label>  mult  x y z  sx sy sz  biso sbiso  occ socc  charge
                        beta11 beta22 beta33 beta12 beta13 beta23 (all 0 when isotropic)
                        s11 s22 s33 s12 s13 s23 (the uncertainties as written)

Run: /usr/bin/python3 tools/make_form_tsf_expect.py  (from the top folder)
"""
import importlib.metadata as md
import math
import os

from cctbx import adptbx, crystal

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "form_tsf", "oxides_expected.txt")

# phase: cell, cell uncertainties, cctbx symbol, atoms
# atom: label, charge, (x, y, z), (sx, sy, sz), biso, sbiso, occ, socc, kind, tensor, tensor std
PHASES = [
    ((4.5937, 4.5937, 2.9587, 90, 90, 90), (0.0001, 0.0001, 0.0001, 0, 0, 0), "P 42/m n m", [
        ("Ti1", 4, (0, 0, 0), (0, 0, 0), 0.42, 0.02, 0.125, 0, "u_ij",
         (0.0055, 0.0055, 0.0037, 0.0002, 0, 0), (0.0002, 0.0002, 0.0002, 0.0001, 0, 0)),
        ("O1", -2, (0.30479, 0.30479, 0), (0.00004, 0.00004, 0), 0.52, 0.03, 0.25, 0, "u_ij",
         (0.0062, 0.0062, 0.0044, -0.0021, 0, 0), (0.0003, 0.0003, 0.0003, 0.0002, 0, 0)),
    ]),
    ((4.7602, 4.7602, 12.9933, 90, 90, 120), (0.0004, 0.0004, 0.0017, 0, 0, 0), "R -3 c :H", [
        ("Al1", 3, (0, 0, 0.35216), (0, 0, 0.00001), 0.24, 0, 0.3333, 0, "b_ij",
         (0.237, 0.237, 0.245, 0.1185, 0, 0), (0, 0, 0, 0, 0, 0)),
        ("O1", -2, (0.30624, 0, 0.25), (0.00004, 0, 0), 0.29, 0, 0.5, 0, "beta",
         (0.00395, 0.00418, 0.000468, 0.00209, 0.000111, 0.000221),
         (0.00009, 0.00009, 0.000005, 0.00005, 0.000004, 0.000008)),
    ]),
    ((5.6402, 5.6402, 5.6402, 90, 90, 90), (0, 0, 0, 0, 0, 0), "F m -3 m", [
        ("Na1", 1, (0, 0, 0), (0, 0, 0), 1.55, 0.04, 0.020833, 0, None, None, None),
        ("Cl1", -1, (0.5, 0.5, 0.5), (0, 0, 0), 1.21, 0.03, 0.020833, 0, None, None, None),
    ]),
]


def fmt(v):
    return "%.10g" % v


def main():
    rows = [
        "# form_tsf/oxides_expected.txt: expected records of oxides.tsf, written by",
        "# tools/make_form_tsf_expect.py with python3-cctbx %s (site_symmetry, adptbx)" % md.version("cctbx"),
    ]
    for p, (cell, scell, symbol, atoms) in enumerate(PHASES, start=1):
        cs = crystal.symmetry(unit_cell=cell, space_group_symbol=symbol)
        uc = cs.unit_cell()
        sg = cs.space_group()
        rows.append(" ".join(["cell_%d" % p] + [fmt(v) for v in cell + scell] + [fmt(uc.volume())]))
        rows.append("group_%d %d %d" % (p, sg.type().number(), sg.order_z()))
        sps = cs.special_position_settings()
        for (lab, charge, x, sx, biso, sbiso, occ, socc, kind, t, st) in atoms:
            mult = sps.site_symmetry(x).multiplicity()
            if kind is None:
                beta, sbeta = (0,) * 6, (0,) * 6
            elif kind == "beta":
                beta, sbeta = t, st
            else:
                u = t if kind == "u_ij" else [v / (8 * math.pi ** 2) for v in t]
                beta, sbeta = adptbx.u_star_as_beta(adptbx.u_cif_as_u_star(uc, u)), st
            vals = [mult, *x, *sx, biso, sbiso, occ, socc, charge, *beta, *sbeta]
            rows.append(" ".join(["atom_%d_%s" % (p, lab)] + [fmt(v) for v in vals]))
    with open(OUT, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
