#!/usr/bin/python3
"""Reference groups for set_spacegroup: every key of the settings table, every
space-group number, and every number through the generator table.

For each of the 612 Hermann-Mauguin keys of tesslib/TSLB_sym_table_spgr.cpp
the group is taken from python3-cctbx sgtbx.space_group_info(symbol=...) with
the key's setting made explicit (unsuffixed origin-choice-2 keys read as ":2",
R keys without suffix as ":H"); keys that cctbx does not know as symbols (the
centred triclinic cells, B 1 21/M 1 and the other further entries) take the
group of the table's Hall symbol through cctbx space_group(hall). Each line
names a Hall symbol of tests/data/sym_table/hall_ops.txt whose cctbx group is
that group, so the operators are read from there.

For each number 1..230 the reference is the first setting that python3-spglib
lists for it (get_spacegroup_type over the 530 hall numbers).

Lines (TAB separated):
  K  position  key  number  order_z  hall_ops symbol  source (hm | hall)
  N  number  hall_ops symbol  order_z

Run: /usr/bin/python3 tools/make_symmetry_build.py  (from the top folder)
"""
import importlib.metadata as md
import os
import re

import spglib
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "symmetry", "build_groups.txt")


def op_set(group):
    return frozenset(op.mod_positive().as_xyz() for op in group.all_ops())


def table_entries():
    text = open(os.path.join(ROOT, "tesslib", "TSLB_sym_table_spgr.cpp")).read()
    row = re.compile(r'\{(\d+), "((?:[^"\\]|\\.)*)", "((?:[^"\\]|\\.)*)", (\d+), (\d+), '
                     r'\{([^}]*)\}, "([^"]*)"\}')
    out = []
    for m in row.finditer(text):
        out.append(dict(number=int(m.group(1)), hm=m.group(2),
                        hall=m.group(3).replace('\\"', '"'), code=m.group(7)))
    assert len(out) == 612, len(out)
    return out


def cctbx_symbol(e):
    base, _, ext = e["hm"].partition(":")
    w = base.split()
    sym = " ".join([w[0]] + [x.lower() for x in w[1:]])
    if not ext and e["code"] in ("2", "H"):
        ext = e["code"]
    return sym + (" :" + ext if ext else "")


def main():
    versions = "cctbx %s, spglib %s" % (md.version("cctbx"), md.version("spglib"))
    halls = []
    for line in open(os.path.join(ROOT, "tests", "data", "sym_table", "hall_ops.txt")):
        if line.startswith("#") or not line.strip():
            continue
        halls.append(line.split("\t")[0])
    by_ops = {}
    for h in halls:
        by_ops.setdefault(op_set(sgtbx.space_group(h)), h)

    lines = ["# %s via tools/make_symmetry_build.py: groups of the settings-table keys "
             "(cctbx space_group_info of the key, else of the table Hall symbol) and of the "
             "numbers (first spglib setting); operators in tests/data/sym_table/hall_ops.txt"
             % versions]
    for pos, e in enumerate(table_entries(), 1):
        try:
            info = sgtbx.space_group_info(symbol=cctbx_symbol(e))
            source = "hm"
        except RuntimeError:
            info = sgtbx.space_group_info(group=sgtbx.space_group(e["hall"]))
            source = "hall"
        group = info.group()
        ref = by_ops.get(op_set(group))
        if ref is None:
            raise SystemExit("no Hall symbol of hall_ops.txt for %s" % e["hm"])
        lines.append("K\t%d\t%s\t%d\t%d\t%s\t%s" % (pos, e["hm"], info.type().number(),
                                                   group.order_z(), ref, source))
    first = {}
    for i in range(1, 531):
        t = spglib.get_spacegroup_type(i)
        first.setdefault(t["number"], t["hall_symbol"])
    for n in range(1, 231):
        group = sgtbx.space_group(first[n])
        ref = by_ops.get(op_set(group))
        if ref is None:
            raise SystemExit("no Hall symbol of hall_ops.txt for number %d" % n)
        lines.append("N\t%d\t%s\t%d" % (n, ref, group.order_z()))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
