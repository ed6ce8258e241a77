#!/usr/bin/python3
"""What cctbx's SHELX reader takes from the golden instruction file.

Reads tests/data/structure_files/bato.ins (written by the refinement
program's shelxf and reviewed) with iotbx.shelx and writes the cell, the
lattice code, the order of the space group rebuilt from LATT and SYMM, the
UNIT counts and per atom x, y, z, the chemical occupancy, the atomic number of its
scattering type and whether it is anisotropic
into tests/data/structure_files/bato_cctbx.txt.
"""
import sys

import iotbx.shelx
import libtbx
from cctbx import eltbx
import cctbx.eltbx.tiny_pse

VERSION = __import__("subprocess").run(["dpkg-query", "-W", "-f=${Version}", "python3-cctbx"],
                                     capture_output=True, text=True).stdout
src = "tests/data/structure_files/bato.ins"
out = "tests/data/structure_files/bato_cctbx.txt"
lines = open(src).read().splitlines()
latt = [int(l.split()[1]) for l in lines if l.startswith("LATT")][0]
unit = [l.split()[1:] for l in lines if l.startswith("UNIT")][0]
model = iotbx.shelx._cctbx_xray_structure_from(file=open(src))
cs = model.crystal_symmetry()
with open(out, "w") as f:
    f.write("# bato_cctbx: the golden .ins as iotbx.shelx reads it\n")
    f.write("# written by tools/make_structure_files_reference.py with cctbx %s, python %s\n"
            % (VERSION, sys.version.split()[0]))
    f.write("cell %s\n" % " ".join("%.6f" % v for v in cs.unit_cell().parameters()))
    f.write("latt %d\n" % latt)
    f.write("order %d\n" % cs.space_group().order_z())
    f.write("unit %s\n" % " ".join(unit))
    for sc in model.scatterers():
        x = sc.site
        z = eltbx.tiny_pse.table(sc.scattering_type).atomic_number()
        f.write("atom %.6f %.6f %.6f %.6f %d %d\n" % (x[0], x[1], x[2], sc.occupancy, z, sc.flags.use_u_aniso()))
