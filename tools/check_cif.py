#!/usr/bin/python3
"""Reads a CIF file with three independent readers and reports what they see.

Usage: check_cif.py FILE [TAG | =TAG ...]

The file must parse in python3-gemmi (cif.read), python3-pycifrw (ReadCif)
and pass the `gemmi validate` command; any refusal is printed and the exit
status is 1. Then, for every data block, one line per finding:
  <block> tag <name> <value>        each TAG asked for that the block holds
  <block> loop <name> <count>       the length of the loop of each TAG in a loop
  <block> values <name> <v> ...     every value of each =TAG, as written (su kept)
  <block> cell a b c alpha beta gamma     (blocks with atom sites, gemmi small structure)
  <block> spacegroup <H-M>|<Hall>
  <block> site <label> x y z u_iso occupancy
  <block> pycifrw <number of data items>
"""
import subprocess
import sys

import gemmi
from CifFile import ReadCif


def main():
    path = sys.argv[1]
    tags = [t for t in sys.argv[2:] if not t.startswith("=")]
    listed = [t[1:] for t in sys.argv[2:] if t.startswith("=")]
    failed = False
    try:
        doc = gemmi.cif.read(path)
    except Exception as e:  # noqa: BLE001
        print("gemmi refused:", e)
        return 1
    try:
        pyc = ReadCif(path)
    except Exception as e:  # noqa: BLE001
        print("pycifrw refused:", e)
        return 1
    v = subprocess.run(["gemmi", "validate", path], capture_output=True, text=True)
    if v.returncode != 0 or v.stdout.strip() or v.stderr.strip():
        print("gemmi validate:", (v.stdout + v.stderr).strip().replace("\n", " | "))
        failed = True
    for block in doc:
        name = block.name
        for t in tags:
            val = block.find_value(t)
            if val is not None:
                print(name, "tag", t, gemmi.cif.as_string(val))
            else:
                col = block.find_values(t)
                if col:
                    print(name, "loop", t, len(col))
        for t in listed:
            col = block.find_values(t)
            if col:
                print(name, "values", t, " ".join(gemmi.cif.as_string(v) for v in col))
        # PyCifRW keys its blocks by lower-case name.
        keys = [k for k in pyc.keys() if k.lower() == name.lower()]
        print(name, "pycifrw", len(pyc[keys[0]].keys()) if keys else 0)
        if block.find_values("_atom_site_label"):
            st = gemmi.make_small_structure_from_block(block)
            c = st.cell
            print(name, "cell", c.a, c.b, c.c, c.alpha, c.beta, c.gamma)
            print(name, "spacegroup", st.spacegroup_hm + "|" + block.find_value("_symmetry_space_group_name_Hall").strip("'"))
            for s in st.sites:
                print(name, "site", s.label, s.fract.x, s.fract.y, s.fract.z, s.u_iso, s.occ)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
