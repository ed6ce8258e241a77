#!/usr/bin/python3
"""CIF files and reference values for GValenzo's CIF import.

tests/data/gvalenzo/cif/ gets:
  quartz.cif        a copy of examples/gvalenzo/quartz.cif (alpha-quartz, isotropic,
                    type symbols with charges)
  rutile_aniso.cif  rutile with anisotropic displacements (_atom_site_aniso_U_ij) and
                    standard uncertainties, written with gemmi's CIF writer
  no_cell.cif       quartz without its cell
  no_atoms.cif      quartz without its atom-site loop
  cif_reference.txt what python3-gemmi's read_small_structure gives for the two good
                    files, one record a line:
      cell NAME a b c alpha beta gamma
      group NAME HM-SYMBOL (blanks written as _) ORDER
      atom NAME LABEL ELEMENT x y z OCC   OCC = the CIF's occupancy times the site's
                                          multiplicity over the group's order, as the
                                          library holds it (the multiplicity is the
                                          number of sites gemmi puts in the unit cell)
      aniso NAME LABEL U11 U22 U33 U12 U13 U23
Run: /usr/bin/python3 tools/make_gvalenzo_cif.py
"""
import os
import shutil

import gemmi

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "gvalenzo", "cif")
EXAMPLES = os.path.join(ROOT, "examples", "gvalenzo")


def write_rutile(path):
    # TiO2 rutile, P 42/m n m (cell and coordinates as in tests/data/gvalenzo/rutile.tsf;
    # displacements of the order of the published room-temperature values).
    doc = gemmi.cif.Document()
    b = doc.add_new_block("rutile_aniso")
    for k, v in (("_cell_length_a", "4.5937(1)"), ("_cell_length_b", "4.5937(1)"),
                 ("_cell_length_c", "2.9587(1)"), ("_cell_angle_alpha", "90"),
                 ("_cell_angle_beta", "90"), ("_cell_angle_gamma", "90")):
        b.set_pair(k, v)
    b.set_pair("_symmetry_space_group_name_H-M", gemmi.cif.quote("P 42/m n m"))
    loop = b.init_loop("_atom_site_", ["label", "type_symbol", "fract_x", "fract_y", "fract_z",
                                       "U_iso_or_equiv", "occupancy"])
    loop.add_row(["Ti1", "Ti4+", "0.0", "0.0", "0.0", "0.0053(2)", "1.0"])
    loop.add_row(["O1", "O2-", "0.30470(8)", "0.30470(8)", "0.0", "0.0070(3)", "1.0"])
    aniso = b.init_loop("_atom_site_aniso_", ["label", "U_11", "U_22", "U_33", "U_12", "U_13", "U_23"])
    aniso.add_row(["Ti1", "0.0061(2)", "0.0061(2)", "0.0039(2)", "-0.0002(1)", "0", "0"])
    aniso.add_row(["O1", "0.0072(3)", "0.0072(3)", "0.0064(4)", "-0.0027(3)", "0", "0"])
    doc.write_file(path)


def strip(src, dst, drop):
    with open(src) as f:
        lines = f.read().split("\n")
    out, skip = [], False
    for i, line in enumerate(lines):
        if drop == "cell" and line.startswith("_cell_"):
            continue
        if drop == "atoms":
            if line.strip() == "loop_" and i + 1 < len(lines) and lines[i + 1].startswith("_atom_site_label"):
                skip = True
                continue
            if skip and (line.startswith("_atom_site_") or (line.strip() and not line.startswith("_")
                                                           and line.strip() != "loop_")):
                continue
            skip = False
        out.append(line)
    with open(dst, "w") as f:
        f.write("\n".join(out))


def reference(name, path, out):
    st = gemmi.read_small_structure(path)
    c = st.cell
    out.append("cell %s %.6f %.6f %.6f %.6f %.6f %.6f" % (name, c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
    sg = st.find_spacegroup()
    order = len(sg.operations())
    out.append("group %s %s %d" % (name, sg.hm.replace(" ", "_"), order))
    counts = {}
    for s in st.get_all_unit_cell_sites():
        counts[s.label] = counts.get(s.label, 0) + 1
    for s in st.sites:
        occ = s.occ * counts[s.label] / order
        out.append("atom %s %s %s %.6f %.6f %.6f %.6f" % (name, s.label, s.element.name, s.fract.x,
                                                          s.fract.y, s.fract.z, occ))
        if s.aniso.nonzero():
            a = s.aniso
            out.append("aniso %s %s %.6f %.6f %.6f %.6f %.6f %.6f" % (name, s.label, a.u11, a.u22, a.u33,
                                                                     a.u12, a.u13, a.u23))


def main():
    os.makedirs(OUT, exist_ok=True)
    shutil.copy(os.path.join(EXAMPLES, "quartz.cif"), os.path.join(OUT, "quartz.cif"))
    write_rutile(os.path.join(OUT, "rutile_aniso.cif"))
    strip(os.path.join(OUT, "quartz.cif"), os.path.join(OUT, "no_cell.cif"), "cell")
    strip(os.path.join(OUT, "quartz.cif"), os.path.join(OUT, "no_atoms.cif"), "atoms")
    lines = ["# GValenzo's CIF import: gemmi " + gemmi.__version__ + " (tools/make_gvalenzo_cif.py)"]
    for name in ("quartz", "rutile_aniso"):
        reference(name, os.path.join(OUT, name + ".cif"), lines)
    with open(os.path.join(OUT, "cif_reference.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
