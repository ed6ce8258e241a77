#!/usr/bin/python3
"""Jobs and reference values for the console bond-valence program valenzo.

For NaCl, MgO, rutile and corundum (cells and coordinates of
tools/make_conf_calc_pymatgen_bvs.py, NaCl added here) it writes one
structure file tests/data/gvalenzo/<name>.tsf: the cell, the group, one Atom
line per symmetry-distinct site (occupancy = multiplicity / order of the
group, as the library's structure files hold it), and the instructions
DISTANCE, one BVPARM line per cation-anion pair with the R0 and B that
pymatgen uses (R0 from bvparam_1991.yaml, B = 0.31), DMAX 3.0 and TOL 20.

tests/data/gvalenzo/valenzo_reference.txt holds, per site,
  sum NAME LABEL BVSUM         pymatgen's calculate_bv_sum within 3.0 A
  dist NAME LABEL D1 D2 ...    the distances to every neighbour within 3.0 A,
                               ascending, from pymatgen's get_neighbors and
                               checked against the images made with gemmi's
                               cell and operators (the script stops when
                               they differ)
The bundled example examples/gvalenzo/ gets the rutile job as rutile.tsf
and quartz.cif, alpha-quartz from the published coordinates (Levien, Prewitt
and Weidner, Am. Mineral. 65 (1980) 920, origin of the standard setting, as
in tools/make_conf_calc_pymatgen_bvs.py), written with gemmi's CIF writer.
Run: /usr/bin/python3 tools/make_gvalenzo_jobs.py
"""
import os
import sys

import gemmi
from pymatgen.analysis.bond_valence import calculate_bv_sum
from pymatgen.core import Structure
from pymatgen.symmetry.analyzer import SpacegroupAnalyzer
from pymatgen.symmetry.groups import SpaceGroup

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_conf_calc_pymatgen_bvs as base  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "tests", "data", "gvalenzo")
EXAMPLES = os.path.join(ROOT, "examples", "gvalenzo")
CUTOFF = 3.0

NACL = ("NaCl", "Fm-3m", "F m -3 m", ("cubic", 5.6402, None, 1), [("Na", 1), ("Cl", -1)],
        [[0, 0, 0], [0.5, 0.5, 0.5]], "rock salt")
WANTED = {"MgO": "MgO", "TiO2": "rutile", "Al2O3": "corundum"}


def structures():
    yield "NaCl", NACL
    for s in base.STRUCTURES:
        if s[0] in WANTED:
            yield WANTED[s[0]], s


def gemmi_distances(cell, hm, sites):
    """Distances from each site to every atom image within CUTOFF: the images
    of every site under gemmi's operators of the group, over the lattice
    translations that can reach the cutoff, in gemmi's Cartesian frame."""
    kind, a, c, _ = cell
    c = a if c is None else c
    gamma = 120 if kind == "hexagonal" else 90
    uc = gemmi.UnitCell(a, a, c, 90, 90, gamma)
    ops = gemmi.SpaceGroup(hm).operations()
    reach = [int(CUTOFF / p) + 1 for p in (uc.a, uc.b, uc.c)]
    out = {}
    for label, _, x in sites:
        here = uc.orthogonalize(gemmi.Fractional(*x))
        ds = []
        for _, _, y in sites:
            images = set()
            for op in ops:
                f = [v % 1.0 for v in op.apply_to_xyz(y)]
                images.add(tuple(round(v, 6) % 1.0 for v in f))
            for f in images:
                for t0 in range(-reach[0], reach[0] + 1):
                    for t1 in range(-reach[1], reach[1] + 1):
                        for t2 in range(-reach[2], reach[2] + 1):
                            p = uc.orthogonalize(gemmi.Fractional(f[0] + t0, f[1] + t1, f[2] + t2))
                            d = here.dist(p)
                            if 0.1 < d <= CUTOFF:
                                ds.append(d)
        out[label] = sorted(ds)
    return out


def write_quartz():
    name, sg, hm, cell, species, coords, source = next(s for s in base.STRUCTURES if s[0] == "SiO2")
    _, a, c, _ = cell
    doc = gemmi.cif.Document()
    block = doc.add_new_block("quartz")
    block.set_pair("_chemical_name_mineral", gemmi.cif.quote("alpha-quartz"))
    block.set_pair("_chemical_formula_sum", gemmi.cif.quote("O2 Si"))
    block.set_pair("_journal_coden_ASTM", "AMMIAY")
    block.set_pair("_journal_year", "1980")
    block.set_pair("_journal_page_first", "920")
    for key, value in (("a", a), ("b", a), ("c", c)):
        block.set_pair("_cell_length_" + key, "%.4f" % value)
    for key, value in (("alpha", "90"), ("beta", "90"), ("gamma", "120")):
        block.set_pair("_cell_angle_" + key, value)
    block.set_pair("_symmetry_space_group_name_H-M", gemmi.cif.quote(hm))
    block.set_pair("_symmetry_Int_Tables_number", "154")
    ops = block.init_loop("_symmetry_equiv_pos_", ["as_xyz"])
    for op in gemmi.SpaceGroup(hm).operations():
        ops.add_row([gemmi.cif.quote(op.triplet())])
    loop = block.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z",
                                           "occupancy"])
    for (el, q), x in zip(species, coords):
        loop.add_row(["%s1" % el, "%s%d%s" % (el, abs(q), "+" if q > 0 else "-")]
                     + ["%.5f" % v for v in x] + ["1.0"])
    os.makedirs(EXAMPLES, exist_ok=True)
    doc.write_file(os.path.join(EXAMPLES, "quartz.cif"))
    # gemmi must read back what it wrote.
    small = gemmi.read_small_structure(os.path.join(EXAMPLES, "quartz.cif"))
    assert len(small.sites) == 2 and abs(small.cell.a - a) < 1e-6 and abs(small.cell.c - c) < 1e-6


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    ref = ["# valenzo references: pymatgen %s calculate_bv_sum and gemmi %s images,"
           " cutoff %.1f A; tools/make_gvalenzo_jobs.py" % (base.version(), gemmi.__version__, CUTOFF),
           "# sum NAME LABEL BVSUM ; dist NAME LABEL D1 D2 ... (ascending)"]
    for name, (formula, sg, hm, cell, species, coords, source) in structures():
        st = Structure.from_spacegroup(sg, base.lattice(cell), [e for e, _ in species], coords)
        charge = dict(species)
        order = SpaceGroup(sg).order
        groups = SpacegroupAnalyzer(st, symprec=1e-3).get_symmetrized_structure().equivalent_indices
        cations = [e for e, q in species if q > 0]
        anions = [e for e, q in species if q < 0]
        tsf = ["Title  %s, %s (%s)" % (formula, source, sg), base.tsf_cell(cell), "Spgr  " + hm,
               "!     Atom   Type       x/a           y/b           z/c           Biso          Occ"]
        sites = []
        every = {}
        for g in groups:
            i = g[0]
            site = st[i]
            el = site.specie.symbol
            label = "%s%d" % (el, i + 1)
            x = [v % 1.0 for v in site.frac_coords]
            sites.append((label, el, x))
            tsf.append("Atom  %-5s %-4s  %.6f %.6f %.6f  0.50  %.6f"
                       % (label, "%s%+d" % (el, charge[el]), x[0], x[1], x[2], len(g) / order))
            nn = st.get_neighbors(site, CUTOFF)
            ref.append("sum %s %s %.6f" % (name, label, calculate_bv_sum(site, nn)))
            every[label] = sorted(n.nn_distance for n in nn)
        tsf.append("DISTANCE ")
        for cat in cations:
            for an in anions:
                tsf.append("BVPARM %s %s %.5f %.2f" % (base.symbol(cat, charge[cat]), base.symbol(an, charge[an]),
                                                       base.r0(cat, an), base.B))
        tsf.append("DMAX   %.3f  0.000" % CUTOFF)
        tsf.append("TOL     20.000")
        with open(os.path.join(OUT_DIR, name + ".tsf"), "w") as f:
            f.write("\n".join(tsf) + "\n")
        if name == "rutile":
            os.makedirs(EXAMPLES, exist_ok=True)
            with open(os.path.join(EXAMPLES, "rutile.tsf"), "w") as f:
                f.write("\n".join(tsf) + "\n")
        for label, ds in gemmi_distances(cell, hm, sites).items():
            mine = [round(d, 4) for d in every[label]]
            if mine != [round(d, 4) for d in ds]:
                sys.exit("%s %s: pymatgen %s, gemmi %s" % (name, label, mine, ds))
            ref.append("dist %s %s %s" % (name, label, " ".join("%.5f" % d for d in every[label])))
    with open(os.path.join(OUT_DIR, "valenzo_reference.txt"), "w") as f:
        f.write("\n".join(ref) + "\n")
    write_quartz()
    print("wrote", OUT_DIR, "and", EXAMPLES)


if __name__ == "__main__":
    main()
