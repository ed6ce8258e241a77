#!/usr/bin/python3
"""Reference values of the SHELX fixtures in tests/data/form_shx/.

Every .ins and .res file of that folder is read with cctbx's SHELX reader
(iotbx.shelx), which decodes the free-variable and fixed-parameter codes, the
riding hydrogen U values and the anisotropic continuation lines, and builds
the space group from LATT and SYMM.

Output, tests/data/form_shx/reference.txt, one row a line:
  file <file>
  cell a b c alpha beta gamma
  group <number of operators of the whole group>
  atom <label> x y z <chemical occupancy> <multiplicity> <U or Ueq> <0 or 1 anisotropic>
       [beta11 beta22 beta33 beta12 beta13 beta23]
A file the refinement reader of cctbx does not take (one of the solution
programs, with their own instructions) gives its cell and group alone, from
iotbx.shelx.crystal_symmetry_from_ins.
cctbx keeps the chemical occupancy (a SHELX site occupation factor divided
by the site's share of the general position).

Run: /usr/bin/python3 tools/make_form_shx.py
"""
import glob
import os
import sys

import iotbx.shelx
import iotbx.shelx.errors
import iotbx.builders as iotbx_builders
from iotbx.shelx import crystal_symmetry_from_ins
from cctbx import adptbx

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_common import package_version  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data", "form_shx")


# SHELX files that cctbx's own tests hold as texts (iotbx/shelx/
# tst_lex_parse_build.py): written out unchanged, under a REM line naming
# their source.
CCTBX_TEXTS = {
    "with_atom_peak_heights.ins": "ins_with_atom_peak_heights",
    "residues.ins": "ins_residues",
    "disordered_with_part_sof.ins": "ins_disordered_with_part_sof",
}


def write_cctbx_texts():
    import iotbx.shelx.tst_lex_parse_build as tst
    for name, var in CCTBX_TEXTS.items():
        with open(os.path.join(DATA, name), "w") as out:
            out.write("REM %s of iotbx/shelx/tst_lex_parse_build.py, python3-cctbx %s\n"
                      % (var, package_version("python3-cctbx")))
            out.write(getattr(tst, var))


def structure_of(path):
    """The structure of a SHELX file; atom lines with a peak height after U
    (written by the solution programs) are read as cctbx's own test of them
    reads them, with strictly_shelxl off."""
    try:
        with open(path) as f:
            return iotbx.shelx._cctbx_xray_structure_from(file=f)
    except iotbx.shelx.errors.error:
        builder = iotbx_builders.crystal_structure_builder()
        with open(path) as f:
            stream = iotbx.shelx.command_stream(file=f)
            stream = iotbx.shelx.crystal_symmetry_parser(stream, builder)
            stream = iotbx.shelx.atom_parser(stream.filtered_commands(), builder=builder,
                                       strictly_shelxl=False)
            stream.parse()
        return builder.structure


def main():
    write_cctbx_texts()
    rows = []
    files = sorted(os.path.basename(p) for p in glob.glob(os.path.join(DATA, "*.ins")) +
                   glob.glob(os.path.join(DATA, "*.res")))
    for name in files:
        try:
            xs = structure_of(os.path.join(DATA, name))
        except (TypeError, RuntimeError, iotbx.shelx.errors.error):
            # Files of the structure-solution programs, with instructions the
            # refinement reader does not know: their symmetry alone.
            sym = crystal_symmetry_from_ins.extract_from(os.path.join(DATA, name))
            rows.append("file %s" % name)
            rows.append("cell " + " ".join("%.6g" % p for p in sym.unit_cell().parameters()))
            rows.append("group %d" % sym.space_group().order_z())
            continue
        uc = xs.unit_cell()
        rows.append("file %s" % name)
        rows.append("cell " + " ".join("%.6g" % p for p in uc.parameters()))
        rows.append("group %d" % xs.space_group().order_z())
        for sc in xs.scatterers():
            x, y, z = sc.site
            row = "atom %s %.6g %.6g %.6g %.7g %d" % (sc.label, x, y, z, sc.occupancy, sc.multiplicity())
            if sc.flags.use_u_aniso():
                ueq = adptbx.u_star_as_u_iso(uc, sc.u_star)
                row += " %.7g 1 " % ueq + " ".join("%.7g" % b for b in adptbx.u_star_as_beta(sc.u_star))
            else:
                row += " %.7g 0" % sc.u_iso
            rows.append(row)
    with open(os.path.join(DATA, "reference.txt"), "w") as out:
        out.write("# python3-cctbx 2022.9 (iotbx.shelx) via tools/make_form_shx.py: cell, space-group "
                  "size, decoded positions, chemical occupancies, multiplicities, U or Ueq and betas "
                  "of every SHELX file of this folder\n")
        for r in rows:
            out.write(r + "\n")


if __name__ == "__main__":
    sys.exit(main())
