#!/usr/bin/python3
"""The operator texts of the refinement program's symmetry listing, checked
against python3-cctbx: the 48 operations of the general position of P m -3 m
and the 24 of P 6/m m m in International Tables order (the 24 and 12 proper
rotations of the library's standard list, then their products with -1).

Per row cctbx gives the rotation matrix, the kind of the element (1, 2, 3, 4,
6, -1, -2 a mirror, -3, -4, -6), the sense of rotation about its axis ev and
the directions fixed by the element (the axis of a rotation or rotoinversion,
the plane of a mirror). The texts of the listing are written from the matrix:
the rotation part in the listing's columns and the action on a magnetic
moment (M) and on a displacement (D).

Row: "row <list 1 cubic, 2 hexagonal> <entry> <kind> <sense> <ev(3)>
<number of fixed directions> <directions...> <matrix by rows(9)>", then the
texts as "text <list> <entry> |rotation|magnetic|displacement|" lines.

Run: /usr/bin/python3 tools/make_symm_listing_tables.py  (from the top folder)
"""
import os

from make_common import ROOT, package_version
from make_symmetry_common import element_directions, with_inversion
from make_symmetry_refops import CUBIC, HEXA

OUT = os.path.join(ROOT, "tests", "data", "write_out", "symm_tables.txt")


def term(c, letter, width):
    """Coefficient c of one letter in a field of width 2 (' x', '-x') or 3
    (' Mx', '-Mx'), blank when 0; a following term of a sum takes '+'."""
    if c == 0:
        return " " * width
    return ("-" if c < 0 else " ") + letter


def cubic_component(r, letters, width):
    # Exactly one nonzero entry per row in the cubic list.
    for j in range(3):
        if r[j] != 0:
            return term(r[j], letters[j], width)
    return " " * width


def hexa_component(r, letters, width):
    if r[2] != 0:
        return term(r[2], letters[2], width)
    first = term(r[0], letters[0], width)
    if r[1] == 0:
        second = " " * width
    elif r[0] == 0:
        second = term(r[1], letters[1], width)
    else:
        second = ("-" if r[1] < 0 else "+") + letters[1]
    return first + second


def texts(m, hexagonal):
    if hexagonal:
        rot = "(" + ",".join([hexa_component(m[0], "xyz", 2), hexa_component(m[1], "xyz", 2),
                              hexa_component(m[2], "xyz", 2)]) + ")"
        mag = "(" + ",".join([hexa_component(m[0], ["Mx", "My", "Mz"], 3), hexa_component(m[1], ["Mx", "My", "Mz"], 3),
                              hexa_component(m[2], ["Mx", "My", "Mz"], 3)]) + ")"
    else:
        rot = "(" + ",".join(cubic_component(row, "xyz", 2) for row in m) + ")"
        mag = "(" + ",".join(cubic_component(row, ["Mx", "My", "Mz"], 3) for row in m) + ")"
    mag = mag.ljust(19)
    return rot, mag, mag.replace("M", "D")


def main():
    lines = []
    for lst, proper in ((1, CUBIC), (2, HEXA)):
        for entry, op in enumerate(with_inversion(proper), 1):
            ri = op.r().info()
            r = op.r().num()
            m, kind, dirs = element_directions(op)
            flat = [str(v) for d in dirs for v in d]
            lines.append("row %d %d %d %d %s %d %s %s" % (
                lst, entry, kind, ri.sense(), " ".join(str(v) for v in ri.ev()), len(dirs), " ".join(flat),
                " ".join(str(v) for v in r)))
            rot, mag, dis = texts(m, lst == 2)
            lines.append("text %d %d |%s|%s|%s|" % (lst, entry, rot, mag, dis))
    with open(OUT, "w") as f:
        f.write("# python3-cctbx %s via tools/make_symm_listing_tables.py: the operations of P m -3 m and "
                "P 6/m m m in International Tables order\n" % package_version("python3-cctbx"))
        for line in lines:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
