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

Writes tests/data/conf_calc/pymatgen_bvs.txt.
Run: /usr/bin/python3 tools/make_conf_calc_pymatgen_bvs.py
"""

import os
import subprocess
from math import sqrt

from pymatgen.analysis.bond_valence import BV_PARAMS, ELECTRONEG, calculate_bv_sum
from pymatgen.core import Element, Lattice, Structure
from pymatgen.symmetry.analyzer import SpacegroupAnalyzer

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "conf_calc", "pymatgen_bvs.txt")
CUTOFF = 3.0
B = 0.31

# name, space group, lattice, species with charges, coordinates; source
STRUCTURES = [
    ("MgO", "Fm-3m", Lattice.cubic(4.2112), [("Mg", 2), ("O", -2)],
     [[0, 0, 0], [0.5, 0.5, 0.5]], "periclase, rock salt"),
    ("TiO2", "P4_2/mnm", Lattice.tetragonal(4.5937, 2.9587), [("Ti", 4), ("O", -2)],
     [[0, 0, 0], [0.3048, 0.3048, 0]], "rutile"),
    ("SrTiO3", "Pm-3m", Lattice.cubic(3.905), [("Sr", 2), ("Ti", 4), ("O", -2)],
     [[0.5, 0.5, 0.5], [0, 0, 0], [0.5, 0, 0]], "cubic perovskite"),
    ("Al2O3", "R-3c", Lattice.hexagonal(4.7589, 12.991), [("Al", 3), ("O", -2)],
     [[0, 0, 0.35216], [0.30624, 0, 0.25]], "corundum"),
    ("SiO2", "P3_221", Lattice.hexagonal(4.9134, 5.4052), [("Si", 4), ("O", -2)],
     [[0.4697, 0, 0], [0.4135, 0.2669, 0.1191]], "alpha-quartz"),
]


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


def main():
    lines = ["# pymatgen %s (python3-pymatgen) calculate_bv_sum, cutoff %.1f A, B %.2f;"
             " tools/make_conf_calc_pymatgen_bvs.py" % (version(), CUTOFF, B),
             "# structure NAME NSITES ; site LABEL ELEMENT CHARGE MULT BVSUM NBONDS ;"
             " bond ELEMENT DISTANCE R0 B"]
    for name, sg, lat, species, coords, source in STRUCTURES:
        st = Structure.from_spacegroup(sg, lat, [e for e, _ in species], coords)
        charge = dict(species)
        sym = SpacegroupAnalyzer(st, symprec=1e-3).get_symmetrized_structure()
        groups = sym.equivalent_indices
        lines.append("# %s: %s, %s" % (name, source, sg))
        lines.append("structure %s %d" % (name, len(groups)))
        for g in groups:
            i = g[0]
            site = st[i]
            el = site.specie.symbol
            nn = st.get_neighbors(site, CUTOFF)
            bvs = calculate_bv_sum(site, nn)
            bonds = []
            for n in sorted(nn, key=lambda n: n.nn_distance):
                e2 = n.specie.symbol
                if (Element(el) in ELECTRONEG or Element(e2) in ELECTRONEG) and el != e2:
                    bonds.append("bond %s %.6f %.6f %.2f" % (e2, n.nn_distance, r0(el, e2), B))
            lines.append("site %s%d %s %d %d %.8f %d"
                         % (el, i + 1, el, charge[el], len(g), bvs, len(bonds)))
            lines.extend(bonds)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
