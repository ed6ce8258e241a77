#!/usr/bin/python3
"""Reference bond-valence sums of a few oxides from pymatgen.

For each structure (cells and coordinates near the published ones, built with
pymatgen.core.Structure.from_spacegroup) and each symmetry-distinct site, the
fixture lists pymatgen.analysis.bond_valence.calculate_bv_sum of the site over
its neighbours within CUTOFF, and every neighbour that enters the sum
(cation-anion pairs) with its distance and the parameters pymatgen used:
R0 from the r and c of bvparam_1991.yaml (O'Keeffe and Brese, J. Am. Chem.
Soc. 113 (1991) 3226) by R0 = r1 + r2 - r1 r2 (sqrt c1 - sqrt c2)^2 /
(c1 r1 + c2 r2), and B = 0.31, pymatgen's constant.

After each site a "table" row gives the sum over the same neighbours, by the
same rule as calculate_bv_sum (cation-anion pairs), with the d0 and B of the
library's bond-valence table for every pair (tools/make_conf_calc_bvs_table.py,
which reads I. D. Brown's list of bond-valence parameters); a cation site
also carries the d0, B and source index of its pair with the anion. Sums that
differ from the formal valence by more than 0.05 valence units are printed.

Writes tests/data/conf_calc/pymatgen_bvs.txt and, with the same cells,
groups and sites, the keyword structure file tests/data/conf_calc/oxides_bvs.tsf
(one phase per structure, in the same order, each site's occupancy its
multiplicity over the order of the group, as the library's structure files
hold it).
Run: /usr/bin/python3 tools/make_conf_calc_pymatgen_bvs.py
"""

import os
import subprocess
import sys
from math import exp, sqrt

from pymatgen.analysis.bond_valence import BV_PARAMS, ELECTRONEG, calculate_bv_sum
from pymatgen.core import Element, Lattice, Structure
from pymatgen.symmetry.analyzer import SpacegroupAnalyzer
from pymatgen.symmetry.groups import SpaceGroup

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "conf_calc", "pymatgen_bvs.txt")
TSF = os.path.join(ROOT, "tests", "data", "conf_calc", "oxides_bvs.tsf")
CUTOFF = 3.0
B = 0.31

# name, space group (pymatgen's symbol and the Hermann-Mauguin symbol the
# structure file carries), cell (a, c and standard uncertainties of the last
# digit), species with charges, coordinates; source
STRUCTURES = [
    ("MgO", "Fm-3m", "F m -3 m", ("cubic", 4.2112, None, 4), [("Mg", 2), ("O", -2)],
     [[0, 0, 0], [0.5, 0.5, 0.5]], "periclase, rock salt"),
    ("TiO2", "P4_2/mnm", "P 42/m n m", ("tetragonal", 4.5937, 2.9587, 1),
     [("Ti", 4), ("O", -2)], [[0, 0, 0], [0.3048, 0.3048, 0]], "rutile"),
    ("SrTiO3", "Pm-3m", "P m -3 m", ("cubic", 3.905, None, 1),
     [("Sr", 2), ("Ti", 4), ("O", -2)], [[0.5, 0.5, 0.5], [0, 0, 0], [0.5, 0, 0]],
     "cubic perovskite"),
    ("Al2O3", "R-3c", "R -3 c", ("hexagonal", 4.7589, 12.991, 3), [("Al", 3), ("O", -2)],
     [[0, 0, 0.35216], [0.30624, 0, 0.25]], "corundum"),
    # Levien, Prewitt and Weidner, Am. Mineral. 65 (1980) 920, with the origin
    # of the standard setting (z + 2/3): Si on the two-fold axis 3a.
    ("SiO2", "P3_221", "P 32 2 1", ("hexagonal", 4.9134, 5.4052, 1), [("Si", 4), ("O", -2)],
     [[0.4697, 0, 2 / 3], [0.4135, 0.2669, 0.78577]], "alpha-quartz"),
    # Blake, Hessevick, Zoltai and Finger, Am. Mineral. 51 (1966) 123.
    ("Fe2O3", "R-3c", "R -3 c", ("hexagonal", 5.038, 13.772, 2), [("Fe", 3), ("O", -2)],
     [[0, 0, 0.3553], [0.3059, 0, 0.25]], "hematite, corundum type"),
    # Antifluorite; lattice constant of Zintl, Harder and Dauth, Z. Elektrochem.
    # 40 (1934) 588.
    ("K2O", "Fm-3m", "F m -3 m", ("cubic", 6.436, None, 1), [("K", 1), ("O", -2)],
     [[0.25, 0.25, 0.25], [0, 0, 0]], "antifluorite"),
]

# Valence units by which a sum with the table's parameters may differ from
# the formal valence before it is printed.
TOLERANCE = 0.05


def table_pairs():
    """(cation symbol, anion symbol) -> (d0, B, source) of the library's table."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_conf_calc_bvs_table as bvs
    cells, _, _ = bvs.table()
    return {(symb, anion): (float(d0), float(b), ref)
            for (_, symb), pairs in cells.items() for anion, (d0, b, ref) in pairs.items()}


def r0(e1, e2):
    e1, e2 = Element(e1), Element(e2)
    r1, c1 = BV_PARAMS[e1]["r"], BV_PARAMS[e1]["c"]
    r2, c2 = BV_PARAMS[e2]["r"], BV_PARAMS[e2]["c"]
    return r1 + r2 - r1 * r2 * (sqrt(c1) - sqrt(c2)) ** 2 / (c1 * r1 + c2 * r2)


def version():
    try:
        out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "python3-pymatgen"],
                             capture_output=True, text=True, check=True).stdout
        return out.strip()
    except Exception:  # noqa: BLE001
        return "unknown"


def lattice(cell):
    kind, a, c, _ = cell
    if kind == "cubic":
        return Lattice.cubic(a)
    if kind == "tetragonal":
        return Lattice.tetragonal(a, c)
    return Lattice.hexagonal(a, c)


def with_sigma(value, digits, sigma):
    return "%.*f(%d)" % (digits, value, sigma)


def tsf_cell(cell):
    kind, a, c, sig = cell
    da = len(("%r" % a).split(".")[1])
    ta = with_sigma(a, da, sig)
    if kind == "cubic":
        return "Cell  %s %s %s  90 90 90" % (ta, ta, ta)
    tc = with_sigma(c, len(("%r" % c).split(".")[1]), sig)
    gamma = 90 if kind == "tetragonal" else 120
    return "Cell  %s %s %s  90 90 %d" % (ta, ta, tc, gamma)


def symbol(element, charge):
    """The species text of the library's table: "FE+3", "O-2"."""
    return "%s%+d" % (element.upper(), charge)


def main():
    pairs = table_pairs()
    off = []
    lines = ["# pymatgen %s (python3-pymatgen) calculate_bv_sum, cutoff %.1f A, B %.2f;"
             " tools/make_conf_calc_pymatgen_bvs.py" % (version(), CUTOFF, B),
             "# structure NAME NSITES ; site LABEL ELEMENT CHARGE MULT BVSUM NBONDS ;"
             " bond ELEMENT DISTANCE R0 B ; table BVSUM [D0 B SOURCE] (sum with the library's"
             " table; d0, B and source index of a cation's pair)"]
    tsf = ["! Oxides for the bond-valence sums, one phase each, in the order of",
           "! pymatgen_bvs.txt; written by tools/make_conf_calc_pymatgen_bvs.py.",
           "! Occupancy = site multiplicity / order of the group.",
           "TITLE  Oxides for bond-valence sums"]
    for phase, (name, sg, hm, cell, species, coords, source) in enumerate(STRUCTURES, 1):
        st = Structure.from_spacegroup(sg, lattice(cell), [e for e, _ in species], coords)
        charge = dict(species)
        order = SpaceGroup(sg).order
        sym = SpacegroupAnalyzer(st, symprec=1e-3).get_symmetrized_structure()
        groups = sym.equivalent_indices
        lines.append("# %s: %s, %s" % (name, source, sg))
        lines.append("structure %s %d" % (name, len(groups)))
        tsf += ["", "Phase_%d  %s, %s" % (phase, name, source), tsf_cell(cell), "Spgr  " + hm]
        for g in groups:
            i = g[0]
            site = st[i]
            el = site.specie.symbol
            nn = st.get_neighbors(site, CUTOFF)
            bvs = calculate_bv_sum(site, nn)
            bonds = []
            table_sum = 0.0
            own = None
            for n in sorted(nn, key=lambda n: n.nn_distance):
                e2 = n.specie.symbol
                if (Element(el) in ELECTRONEG or Element(e2) in ELECTRONEG) and el != e2:
                    bonds.append("bond %s %.6f %.6f %.2f" % (e2, n.nn_distance, r0(el, e2), B))
                    cation, anion = (el, e2) if charge[el] > 0 else (e2, el)
                    d0, b, ref = pairs[(symbol(cation, charge[cation]),
                                        symbol(anion, charge[anion]))]
                    table_sum += exp((d0 - n.nn_distance) / b)
                    if charge[el] > 0:
                        own = (d0, b, ref)
            label = "%s%d" % (el, i + 1)
            lines.append("site %s %s %d %d %.8f %d"
                         % (label, el, charge[el], len(g), bvs, len(bonds)))
            lines.extend(bonds)
            lines.append("table %.8f" % table_sum
                         + (" %.3f %.3f %d" % own if own else ""))
            if abs(table_sum - abs(charge[el])) > TOLERANCE:
                off.append("%s %s: %.3f for %d" % (name, label, table_sum, abs(charge[el])))
            x = site.frac_coords
            tsf.append("Atom  %-5s %-4s  %.6f %.6f %.6f  0.50  %.6f"
                       % (label, "%s%+d" % (el, charge[el]), x[0] % 1.0, x[1] % 1.0,
                          x[2] % 1.0, len(g) / order))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(TSF, "w") as f:
        f.write("\n".join(tsf) + "\n")
    print("wrote", OUT, "and", TSF)
    print("sums with the table off the formal valence by more than %.2f:" % TOLERANCE)
    print("\n".join("  " + o for o in off) or "  none")


if __name__ == "__main__":
    main()
