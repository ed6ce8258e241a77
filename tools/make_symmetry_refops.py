#!/usr/bin/python3
"""Geometric elements of the 72 reference operators (m-3m and 6/mmm).

The operators are the 24 proper rotations of P m -3 m and the 12 of P 6/m m m
in International Tables order, each followed, as the reference lists number
them, by the same operators times -1. python3-cctbx gives for each rot_mx_info
type, axis direction ev and sense; the directions of the element (axis of a
rotation or rotoinversion, plane of a mirror) are the basis of the vectors
fixed by R (by R^2 for a rotoinversion), computed here in exact arithmetic.

Line: list (cubic or hexa) | row | x,y,z | type | sense | ev | directions.

Run: /usr/bin/python3 tools/make_symmetry_refops.py  (from the top folder)
"""
import importlib.metadata as md

from make_symmetry_common import element_directions, with_inversion

OUT = "tests/data/symmetry/refops_cctbx.txt"

CUBIC = ("x,y,z -x,-y,z -x,y,-z x,-y,-z z,x,y z,-x,-y -z,-x,y -z,x,-y y,z,x -y,z,-x y,-z,-x "
         "-y,-z,x y,x,-z -y,-x,-z y,-x,z -y,x,z x,z,-y -x,z,y -x,-z,-y x,-z,y z,y,-x z,-y,x "
         "-z,y,x -z,-y,-x").split()
HEXA = "x,y,z -y,x-y,z -x+y,-x,z -x,-y,z y,-x+y,z x-y,x,z y,x,-z x-y,-y,-z -x,-x+y,-z -y,-x,-z -x+y,y,-z x,x-y,-z".split()


def main():
    lines = []
    for name, proper in (("cubic", CUBIC), ("hexa", HEXA)):
        for row, op in enumerate(with_inversion(proper), 1):
            ri = op.r().info()
            _, kind, dirs = element_directions(op)
            lines.append("%s|%d|%s|%d|%d|%s|%s" % (
                name, row, op.as_xyz(), kind, ri.sense(), ",".join(str(v) for v in ri.ev()),
                ";".join(",".join(str(v) for v in d) for d in dirs) or "-"))
    with open(OUT, "w") as f:
        f.write("# python3-cctbx %s via tools/make_symmetry_refops.py: rot_mx_info of the 48 operators "
                "of m-3m and the 24 of 6/mmm in International Tables order\n" % md.version("cctbx"))
        f.write("# list|row|x,y,z|type|sense|ev|directions of the element\n")
        for line in lines:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
