#!/usr/bin/python3
"""Reference neighbour lists for the distance searches of geom_calculations.

Writes tests/data/geom_calc/distances_ase.txt. For each structure (a cell, a
space group given by its Hall symbol and the atoms of the asymmetric unit):
python3-cctbx expands the structure to P1 (xray.structure.expand_to_p1), and
python3-ase (ase.neighborlist.neighbor_list) lists, around each atom of the
asymmetric unit, every atom of the expanded cell (with its lattice images)
at 0.001 <= d <= dmax, and the angles at that atom between each pair of
neighbours closer than dangl (pairs of coincident neighbours left out). A
brute-force sum over lattice translations checks ase's list before it is
written.

Run with /usr/bin/python3 (the Debian interpreter that sees the packages).
Cell parameters and coordinates are rounded to 32-bit reals first, as the
library stores them.
"""

import itertools
import math
import os

import numpy as np
from ase import Atoms
from ase.neighborlist import neighbor_list
from cctbx import crystal, sgtbx, xray

from make_common import ROOT, f32, package_version

OUT = os.path.join(ROOT, "tests", "data", "geom_calc")


# name, Hall symbol, cell, dmax, dangl, atoms (label, x, y, z)
STRUCTURES = [
    ("triclinic_p1", "P 1", (5.1, 6.2, 7.3, 80.0, 95.0, 110.0), 5.6, 4.0,
     [("Si1", 0.11, 0.23, 0.37), ("O1", 0.31, 0.12, 0.52), ("O2", 0.83, 0.71, 0.05)]),
    ("triclinic_pm1", "-P 1", (4.9, 5.8, 6.6, 97.0, 101.0, 88.0), 4.6, 3.4,
     [("Fe1", 0.0, 0.0, 0.0), ("O1", 0.27, 0.11, 0.19), ("O2", 0.62, 0.35, 0.81)]),
    ("monoclinic_p21c", "-P 2ybc", (5.52, 7.21, 9.13, 90.0, 103.4, 90.0), 4.0, 3.1,
     [("Zn1", 0.123, 0.456, 0.789), ("S1", 0.402, 0.181, 0.633), ("O1", 0.877, 0.301, 0.214),
      ("O2", 0.55, 0.05, 0.95)]),
    ("monoclinic_c2c", "-C 2yc", (9.71, 8.92, 5.27, 90.0, 105.8, 90.0), 3.1, 2.6,
     [("Ca1", 0.0, 0.3011, 0.25), ("Si1", 0.2865, 0.0932, 0.2296), ("O1", 0.1156, 0.0873, 0.1422),
      ("O2", 0.3611, 0.2500, 0.3180)]),
    ("tetragonal_p4n_origin1", "P 4ab -1ab", (6.31, 6.31, 4.12, 90.0, 90.0, 90.0), 3.3, 2.7,
     [("Ti1", 0.0, 0.0, 0.0), ("Ti2", 0.25, 0.25, 0.5), ("O1", 0.137, 0.412, 0.281)]),
    ("cubic_fm3m_nacl", "-F 4 2 3", (5.64, 5.64, 5.64, 90.0, 90.0, 90.0), 4.2, 2.9,
     [("Na1", 0.0, 0.0, 0.0), ("Cl1", 0.5, 0.5, 0.5)]),
    ("cubic_fd3m_origin1_spinel", "F 4d 2 3 -1d", (8.08, 8.08, 8.08, 90.0, 90.0, 90.0), 3.1, 2.1,
     [("Mg1", 0.0, 0.0, 0.0), ("Al1", 0.625, 0.625, 0.625), ("O1", 0.387, 0.387, 0.387)]),
    ("trigonal_r3m_hex", "-R 3 2\"", (4.38, 4.38, 30.49, 90.0, 90.0, 120.0), 3.8, 3.3,
     [("Bi1", 0.0, 0.0, 0.4001), ("Te1", 0.0, 0.0, 0.0), ("Te2", 0.0, 0.0, 0.2095)]),
    ("hexagonal_p63mmc_hcp", "-P 6c 2c", (3.21, 3.21, 5.21, 90.0, 90.0, 120.0), 3.3, 3.3,
     [("Mg1", 1.0 / 3.0, 2.0 / 3.0, 0.25)]),
    ("orthorhombic_pnma", "-P 2ac 2n", (5.47, 7.71, 5.39, 90.0, 90.0, 90.0), 3.0, 2.3,
     [("Ca1", 0.0, 0.0, 0.5), ("Ti1", 0.0, 0.0, 0.0), ("O1", 0.0287, 0.25, 0.0713),
      ("O2", 0.7108, 0.0372, 0.2893)]),
]


def expand(hall, cell, atoms):
    sym = crystal.symmetry(unit_cell=cell, space_group_symbol="Hall: " + hall)
    scatterers = [xray.scatterer(label=lab, site=(x, y, z)) for lab, x, y, z in atoms]
    xs = xray.structure(crystal_symmetry=sym, scatterers=xray.flex.xray_scatterer(scatterers))
    p1 = xs.expand_to_p1(sites_mod_positive=True)
    labels = [s.label for s in p1.scatterers()]
    sites = np.array([s.site for s in p1.scatterers()])
    return sym, labels, sites


def lattice_matrix(uc):
    # Rows are the cell edges in Cartesian coordinates (x along a).
    m = np.array(uc.orthogonalization_matrix()).reshape(3, 3)
    return m.T


def brute_force(frac_c, sites, latt, dmax):
    out = []
    inv = np.linalg.inv(latt.T)
    reach = [int(math.ceil(dmax * np.linalg.norm(inv[m]))) + 1 for m in range(3)]
    for n, s in enumerate(sites):
        for t in itertools.product(*[range(-r, r + 1) for r in reach]):
            d = np.linalg.norm((s + np.array(t) - frac_c) @ latt)
            if 0.001 <= d <= dmax:
                out.append((n, d))
    return sorted(x[1] for x in out)


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = [
        "# Neighbour lists from python3-ase %s (ase.neighborlist.neighbor_list) on structures "
        "expanded to P1 by python3-cctbx %s (xray.structure.expand_to_p1), written by "
        "tools/make_geom_calc_distances.py"
        % (package_version("python3-ase"), package_version("python3-cctbx")),
        "# per structure: hall, cell, dmax, dangl, atoms; then for each atom i of the asymmetric "
        "unit its neighbours (partner atom k, distance) sorted by distance, and the angles at i "
        "between neighbours closer than dangl, sorted",
    ]
    for name, hall, cell, dmax, dangl, atoms in STRUCTURES:
        cell = tuple(f32(c) for c in cell)
        atoms = [(lab, f32(x), f32(y), f32(z)) for lab, x, y, z in atoms]
        sym, labels, sites = expand(hall, cell, atoms)
        uc = sym.unit_cell()
        latt = lattice_matrix(uc)
        index_of = {lab: k + 1 for k, (lab, *_rest) in enumerate(atoms)}
        lines.append("structure %s" % name)
        lines.append("hall %s" % hall)
        lines.append("cell " + " ".join(repr(c) for c in cell))
        lines.append("dmax %r" % dmax)
        lines.append("dangl %r" % dangl)
        lines.append("atoms %d" % len(atoms))
        for lab, x, y, z in atoms:
            lines.append("%s %r %r %r" % (lab, x, y, z))
        for i, (lab, x, y, z) in enumerate(atoms, start=1):
            centre = np.array([x, y, z])
            # The central atom joins the expanded cell as an extra atom, so that
            # ase lists its neighbours; its own images are in the cell already.
            all_sites = np.vstack([sites, centre % 1.0])
            ase_atoms = Atoms(symbols=["X"] * len(all_sites), scaled_positions=all_sites,
                              cell=latt, pbc=True)
            ii, jj, dd, vv = neighbor_list("ijdD", ase_atoms, dmax + 1.0e-4)
            sel = (ii == len(sites)) & (jj < len(sites)) & (dd >= 0.001) & (dd <= dmax)
            neigh = sorted(zip(dd[sel], jj[sel]), key=lambda p: (p[0], index_of[labels[p[1]]]))
            vecs = [v for v, d in zip(vv[sel], dd[sel])]
            ref = brute_force(centre, sites, latt, dmax)
            got = sorted(d for d, _ in neigh)
            assert len(ref) == len(got) and np.allclose(ref, got, atol=1e-9), (name, lab)
            lines.append("neighbours %d %d" % (i, len(neigh)))
            for d, j in neigh:
                lines.append("%d %.6f" % (index_of[labels[j]], d))
            short = [v for v, d in zip(vecs, dd[sel]) if d <= dangl]
            angles = []
            for p in range(len(short)):
                for q in range(p + 1, len(short)):
                    if np.linalg.norm(short[p] - short[q]) < 1.0e-4:
                        continue
                    c = np.dot(short[p], short[q]) / (np.linalg.norm(short[p]) *
                                                      np.linalg.norm(short[q]))
                    angles.append(math.degrees(math.acos(max(-1.0, min(1.0, c)))))
            angles.sort()
            lines.append("angles %d %d" % (i, len(angles)))
            for k in range(0, len(angles), 8):
                lines.append(" ".join("%.4f" % a for a in angles[k:k + 8]))
        lines.append("end")
    with open(os.path.join(OUT, "distances_ase.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
