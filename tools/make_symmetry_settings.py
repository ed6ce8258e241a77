#!/usr/bin/python3
"""Reference data of the changes of setting and of the t-subgroups.

C lines: a group in another setting. The change of coordinates is the text of
the setting-equivalence table (tesslib/TSLB_sym_table_equiv.cpp) for the
group's number, composed as x(to) = Q P^-1 (x(from) - p) + q; the operators
are python3-cctbx space_group.change_basis(change_of_basis_op(...)) of the
group of the key (sgtbx.space_group_info), written as rt_mx x,y,z texts
reduced into [0, 1). Fields: key, from-word, to-word, order_z, number of
lattice points, operators separated by ";".

S lines: the number of translationengleiche subgroups that one or two
operators generate with the lattice, and those with the inversion of a
centric group added: python3-cctbx sgtbx.subgroups (all subgroups generated
by one or two operators of the group in its primitive setting) without the
trivial group, together with each of them expanded by the inversion. Fields:
key, count.

Run: /usr/bin/python3 tools/make_symmetry_settings.py  (from the top folder)
"""
import importlib.metadata as md
import os
import re

from cctbx import sgtbx
from cctbx.sgtbx import subgroups

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "symmetry", "settings_refs.txt")

# (key, cctbx symbol, from, to)
CHANGES = [
    ("P 21/C", "P 1 21/c 1", "IT", "KO"),
    ("P 21/C", "P 1 21/c 1", "KO", "BC"),
    ("C M C M", "C m c m", "IT", "BC"),
    ("P 2 2 21", "P 2 2 21", "IT", "BC"),
    ("P N N N", "P n n n :2", "IT", "ML"),
    ("I 41/A M D", "I 41/a m d :2", "IT", "KO"),
    ("R -3 M", "R -3 m :H", "IT", "BC"),
    ("F M -3 M", "F m -3 m", "IT", "BC"),
    ("F D -3 M", "F d -3 m :2", "IT", "KO"),
]

SUBGROUPS = [("P 1", "P 1"), ("P -1", "P -1"), ("P 2/M", "P 1 2/m 1"), ("P 21/C", "P 1 21/c 1"),
             ("C 2/C", "C 1 2/c 1"), ("P 2 2 2", "P 2 2 2"), ("P M M M", "P m m m"),
             ("P N M A", "P n m a"), ("C M C M", "C m c m"), ("F D D D", "F d d d :2"),
             ("I M M M", "I m m m"), ("P 4/M", "P 4/m"), ("P 4/M M M", "P 4/m m m"),
             ("I 41/A M D", "I 41/a m d :2"), ("P -3", "P -3"), ("R -3 M", "R -3 m :H"),
             ("P 6/M M M", "P 6/m m m"), ("P 63/M M C", "P 63/m m c"), ("P M -3", "P m -3"),
             ("P 4 3 2", "P 4 3 2"), ("F M -3 M", "F m -3 m"), ("I A -3 D", "I a -3 d")]

FIELDS = {"ML": 1, "KO": 2, "BC": 3, "ZA": 4}


def equiv_rows():
    text = open(os.path.join(ROOT, "tesslib", "TSLB_sym_table_equiv.cpp")).read()
    rows = re.findall(r'\{"([^"]*)", "([^"]*)", "([^"]*)", "([^"]*)", "([^"]*)"\}, // (\d+)', text)
    assert len(rows) == 230
    return {int(r[5]): r for r in rows}


def change_op(number, word, rows):
    if word == "IT":
        return sgtbx.change_of_basis_op("x,y,z")
    return sgtbx.change_of_basis_op(rows[number][FIELDS[word]])


def texts(group):
    return sorted(op.mod_positive().as_xyz() for op in group.all_ops())


def count_subgroups(info):
    group = info.group()
    found = []
    for g in subgroups.subgroups(info).groups_parent_setting():
        if g.order_z() == group.n_ltr():  # the lattice alone
            continue
        g.make_tidy()
        variants = [g]
        if group.is_centric():
            h = sgtbx.space_group(g)
            h.expand_inv(group(0, 1, 0).t())
            h.make_tidy()
            variants.append(h)
        for v in variants:
            if not any(v == f for f in found):
                found.append(v)
    return len(found)


def main():
    rows = equiv_rows()
    lines = ["# cctbx %s via tools/make_symmetry_settings.py: groups after changes of setting "
             "(change_basis with the setting-equivalence texts) and counts of t-subgroups "
             "(sgtbx.subgroups, with the inversion added for centric groups)" % md.version("cctbx")]
    for key, symbol, f, t in CHANGES:
        info = sgtbx.space_group_info(symbol)
        n = info.type().number()
        p, q = change_op(n, f, rows), change_op(n, t, rows)
        # The group in the from-setting, then the change to the to-setting.
        g = info.group().change_basis(p).change_basis(q * p.inverse())
        lines.append("C\t%s\t%s\t%s\t%d\t%d\t%s" % (key, f, t, g.order_z(), g.n_ltr(), ";".join(texts(g))))
    for key, symbol in SUBGROUPS:
        lines.append("S\t%s\t%d" % (key, count_subgroups(sgtbx.space_group_info(symbol))))
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
