#!/usr/bin/python3
"""Atoms of the unit cell from cctbx, for the expansion of asymmetric units.

Writes tests/data/atom_mod/expand_cctbx.txt: for a score of structures (every
crystal family, centred lattices, origin choices 1 and 2, rhombohedral and
hexagonal axes, atoms on general and special positions, one atom a hair
below a cell edge) the positions of each atom in the conventional cell as
cctbx.xray.structure.expand_to_p1 gives them (reduced into [0, 1)) and the
site multiplicity of cctbx's site-symmetry table.

Run with /usr/bin/python3 (the Debian interpreter that sees python3-cctbx).
Coordinates are rounded to 32-bit reals first, as the library stores them, so
that both sides start from the same numbers.

Lines:
  S <name>                      a structure
  G <symbol>                    the symbol given to set_spacegroup
  H <Hall symbol>               cctbx's Hall symbol of the group (information)
  A <label> x y z occ mult      an atom and its multiplicity
  P x y z                       one position of the atom in the cell
"""

import os

from cctbx import crystal, sgtbx, xray
from cctbx.array_family import flex

from make_common import ROOT, f32, package_version

OUT = os.path.join(ROOT, "tests", "data", "atom_mod", "expand_cctbx.txt")


T3 = 1.0 / 3.0
# name, library symbol, cctbx symbol, cell, atoms (label, x, y, z, occupancy)
STRUCTURES = [
    ("p1", "P 1", "P 1", (5.1, 6.2, 7.3, 81.0, 97.0, 103.0),
     [("A1", 0.11, 0.23, 0.37, 1.0)]),
    ("p-1", "P -1", "P -1", (5.1, 6.2, 7.3, 81.0, 97.0, 103.0),
     [("A1", 0.11, 0.23, 0.37, 1.0), ("Edge", 0.5, 0.5, 0.999998, 0.5), ("O1", 0.0, 0.5, 0.5, 1.0)]),
    ("p21c", "P 1 21/c 1", "P 1 21/c 1", (5.2, 6.3, 7.4, 90.0, 104.0, 90.0),
     [("Fe1", 0.0, 0.0, 0.0, 1.0), ("Fe2", 0.5, 0.0, 0.5, 1.0), ("O1", 0.213, 0.087, 0.341, 1.0)]),
    ("c2c", "C 1 2/c 1", "C 1 2/c 1", (9.7, 8.9, 5.3, 90.0, 105.5, 90.0),
     [("Si1", 0.0, 0.31, 0.25, 1.0), ("Mg1", 0.0, 0.0, 0.0, 0.5), ("O1", 0.12, 0.09, 0.14, 1.0)]),
    ("pnma", "P n m a", "P n m a", (5.5, 7.7, 5.4, 90.0, 90.0, 90.0),
     [("La1", 0.03, 0.25, 0.99, 1.0), ("Mn1", 0.0, 0.0, 0.5, 1.0), ("O2", 0.28, 0.04, 0.72, 1.0)]),
    ("cmcm", "C m c m", "C m c m", (3.7, 9.6, 7.4, 90.0, 90.0, 90.0),
     [("U1", 0.0, 0.14, 0.25, 1.0), ("O1", 0.21, 0.35, 0.25, 1.0), ("X1", 0.13, 0.27, 0.06, 1.0)]),
    ("pnnn1", "P n n n:1", "P n n n :1", (6.1, 6.6, 7.2, 90.0, 90.0, 90.0),
     [("C1", 0.1, 0.2, 0.3, 1.0), ("C2", 0.25, 0.25, 0.25, 1.0), ("C3", 0.0, 0.0, 0.0, 1.0),
      ("C4", 0.0, 0.0, 0.31, 1.0)]),
    ("pnnn2", "P n n n", "P n n n :2", (6.1, 6.6, 7.2, 90.0, 90.0, 90.0),
     [("C1", 0.1, 0.2, 0.3, 1.0), ("C2", 0.0, 0.0, 0.0, 1.0), ("C3", 0.25, 0.25, 0.25, 1.0)]),
    ("ccca1", "C c c a:1", "C c c a :1", (7.9, 8.8, 6.4, 90.0, 90.0, 90.0),
     [("K1", 0.12, 0.21, 0.33, 1.0), ("K2", 0.0, 0.0, 0.0, 1.0), ("K3", 0.0, 0.25, 0.25, 1.0)]),
    ("p4nmm1", "P 4/n m m:1", "P 4/n m m :1", (4.0, 4.0, 8.7, 90.0, 90.0, 90.0),
     [("Fe1", 0.0, 0.0, 0.0, 1.0), ("Se1", 0.0, 0.5, 0.27, 1.0), ("X1", 0.13, 0.29, 0.41, 1.0)]),
    ("p4nmm2", "P 4/n m m", "P 4/n m m :2", (4.0, 4.0, 8.7, 90.0, 90.0, 90.0),
     [("Fe1", 0.75, 0.25, 0.0, 1.0), ("Se1", 0.25, 0.25, 0.27, 1.0), ("X1", 0.13, 0.29, 0.41, 1.0)]),
    ("i41amd1", "I 41/a m d:1", "I 41/a m d :1", (3.8, 3.8, 9.5, 90.0, 90.0, 90.0),
     [("Ti1", 0.0, 0.0, 0.0, 1.0), ("O1", 0.0, 0.0, 0.208, 1.0), ("X1", 0.07, 0.19, 0.33, 1.0)]),
    ("i41a2", "I 41/a", "I 41/a :2", (5.2, 5.2, 11.4, 90.0, 90.0, 90.0),
     [("Ca1", 0.0, 0.25, 0.625, 1.0), ("W1", 0.0, 0.25, 0.125, 1.0), ("O1", 0.15, 0.01, 0.21, 1.0)]),
    ("rutile", "P 42/m n m", "P 42/m n m", (4.594, 4.594, 2.959, 90.0, 90.0, 90.0),
     [("Ti1", 0.0, 0.0, 0.0, 1.0), ("O1", 0.3053, 0.3053, 0.0, 1.0)]),
    ("corundum", "R -3 c", "R -3 c :H", (4.76, 4.76, 12.99, 90.0, 90.0, 120.0),
     [("Al1", 0.0, 0.0, 0.3523, 1.0), ("O1", 0.3064, 0.0, 0.25, 1.0), ("X1", 0.11, 0.27, 0.07, 1.0)]),
    ("r-3mr", "R -3 m:R", "R -3 m :R", (5.6, 5.6, 5.6, 57.0, 57.0, 57.0),
     [("Bi1", 0.23, 0.23, 0.23, 1.0), ("Te1", 0.0, 0.0, 0.0, 1.0), ("X1", 0.11, 0.23, 0.37, 1.0)]),
    ("p63mmc", "P 63/m m c", "P 63/m m c", (3.2, 3.2, 5.2, 90.0, 90.0, 120.0),
     [("Mg1", T3, 2 * T3, 0.25, 1.0), ("Ni1", 0.0, 0.0, 0.0, 1.0), ("X1", 0.17, 0.34, 0.06, 1.0),
      ("X2", 0.12, 0.29, 0.41, 1.0)]),
    ("nacl", "F m -3 m", "F m -3 m", (5.64, 5.64, 5.64, 90.0, 90.0, 90.0),
     [("Na1", 0.0, 0.0, 0.0, 1.0), ("Cl1", 0.5, 0.5, 0.5, 1.0), ("X1", 0.11, 0.23, 0.37, 0.1)]),
    ("fd-3m1", "F d -3 m:1", "F d -3 m :1", (8.08, 8.08, 8.08, 90.0, 90.0, 90.0),
     [("Mg1", 0.0, 0.0, 0.0, 1.0), ("Al1", 0.625, 0.625, 0.625, 1.0), ("O1", 0.3874, 0.3874, 0.3874, 1.0),
      ("X1", 0.09, 0.21, 0.34, 1.0)]),
    ("spinel", "F d -3 m", "F d -3 m :2", (8.08, 8.08, 8.08, 90.0, 90.0, 90.0),
     [("Mg1", 0.125, 0.125, 0.125, 1.0), ("Al1", 0.5, 0.5, 0.5, 1.0), ("O1", 0.2624, 0.2624, 0.2624, 1.0)]),
    ("pn-3n1", "P n -3 n:1", "P n -3 n :1", (9.4, 9.4, 9.4, 90.0, 90.0, 90.0),
     [("A1", 0.25, 0.25, 0.25, 1.0), ("B1", 0.0, 0.0, 0.0, 1.0), ("X1", 0.07, 0.19, 0.33, 1.0)]),
    ("garnet", "I a -3 d", "I a -3 d", (11.46, 11.46, 11.46, 90.0, 90.0, 90.0),
     [("Ca1", 0.125, 0.0, 0.25, 1.0), ("Al1", 0.0, 0.0, 0.0, 1.0), ("Si1", 0.375, 0.0, 0.25, 1.0),
      ("O1", 0.0382, 0.0449, 0.6514, 1.0)]),
    ("p212121", "P 21 21 21", "P 21 21 21", (5.0, 6.0, 7.0, 90.0, 90.0, 90.0),
     [("N1", 0.95, 0.02, 0.999, 1.0)]),
]


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    lines = [
        "# Atoms of the unit cell from python3-cctbx %s (xray.structure.expand_to_p1 with "
        "sites_mod_positive, site_symmetry_table multiplicities, images within 0.01 A being one site), written by "
        "tools/make_atom_mod_expand.py" % package_version("python3-cctbx"),
        "# S name / G symbol for set_spacegroup / H cctbx Hall symbol / "
        "A label x y z occ multiplicity / P x y z (the atom's positions, in cctbx's order)",
    ]
    for name, symbol, cctbx_symbol, cell, atoms in STRUCTURES:
        info = sgtbx.space_group_info(cctbx_symbol)
        sym = crystal.symmetry(unit_cell=cell, space_group_info=info)
        lines.append("S " + name)
        lines.append("G " + symbol)
        lines.append("H " + info.type().hall_symbol())
        for label, x, y, z, occ in atoms:
            site = (f32(x), f32(y), f32(z))
            sc = flex.xray_scatterer([xray.scatterer(label=label, site=site, occupancy=f32(occ), scattering_type="C")])
            # Sites are taken as given: images closer than 0.01 angstrom
            # are the same site, and a site moves (onto its special position)
            # by no more than the library's tolerance.
            xs = xray.structure(
                special_position_settings=sym.special_position_settings(min_distance_sym_equiv=0.01),
                scatterers=sc)
            moved = max(abs((a - b + 0.5) % 1.0 - 0.5) for a, b in zip(xs.sites_frac()[0], site))
            assert moved < 1e-5, (name, label, moved)
            mult = xs.site_symmetry_table().get(0).multiplicity()
            p1 = xs.expand_to_p1(sites_mod_positive=True)
            assert p1.scatterers().size() == mult
            lines.append("A %s %r %r %r %r %d" % (label, site[0], site[1], site[2], f32(occ), mult))
            for s in p1.sites_frac():
                lines.append("P %.7f %.7f %.7f" % tuple(v % 1.0 for v in s))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
