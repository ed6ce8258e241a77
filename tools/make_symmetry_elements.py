#!/usr/bin/python3
"""Symmetry elements of every operator of the 230 reference groups and of the
530 standard settings.

The operators of python3-cctbx sgtbx.space_group_info(n).group() for n =
1..230 and of sgtbx.space_group(hall) for the Hall symbols of python3-spglib's
530 settings (all_ops, translations reduced into [0, 1) by mod_positive) are
analysed with
cctbx rot_mx_info (type, axis direction ev, sense) and translation_part_info
(intrinsic part, origin shift: a point of the element; for a rotoinversion the
inversion point). The script checks that the origin shift is a fixed point of
the operator without its intrinsic part. The location is written as that point
and the directions of the element, a basis of the vectors v with R v = v (the
axis of a rotation or screw, the plane of a mirror or glide) or R^2 v = v (the
axis of a rotoinversion), found here in exact rational arithmetic.

Each distinct operator is written once. Line:
x,y,z text | type | sense | ev | intrinsic part | point | directions (";"), "-"
where there is none.

Run: /usr/bin/python3 tools/make_symmetry_elements.py  (from the top folder)
"""
import importlib.metadata as md
from fractions import Fraction

import spglib
from cctbx import sgtbx

from make_symmetry_common import fixed_directions

OUT = "tests/data/symmetry/elements_cctbx.txt"


def frac_vec(v):
    return [Fraction(n, v.den()) for n in v.num()]


def text(v):
    return ",".join(str(x) for x in v)


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def main():
    seen = {}
    groups = [sgtbx.space_group_info(n).group() for n in range(1, 231)]
    groups += [sgtbx.space_group(spglib.get_spacegroup_type(h)["hall_symbol"]) for h in range(1, 531)]
    for group in groups:
        for op in group.all_ops():
            op = op.mod_positive()
            xyz = op.as_xyz()
            if xyz in seen:
                continue
            ri = op.r().info()
            ti = sgtbx.translation_part_info(op)
            r = op.r().num()
            m = [list(r[0:3]), list(r[3:6]), list(r[6:9])]
            t = frac_vec(op.t())
            s = frac_vec(ti.intrinsic_part())
            o = frac_vec(ti.origin_shift())
            loc = [t[i] - s[i] for i in range(3)]
            image = [sum(m[i][j] * o[j] for j in range(3)) + loc[i] for i in range(3)]
            if image != o:
                raise SystemExit("origin shift of %s is not on the element" % xyz)
            kind = ri.type()
            if kind in (-3, -4, -6):
                dirs = fixed_directions(matmul(m, m))
            elif kind in (1, -1):
                dirs = []
            else:
                dirs = fixed_directions(m)
            seen[xyz] = "%s|%d|%d|%s|%s|%s|%s" % (
                xyz, kind, ri.sense(), text(ri.ev()), text(s), text(o),
                ";".join(text(d) for d in dirs) or "-")
    with open(OUT, "w") as f:
        f.write("# python3-cctbx %s, python3-spglib %s via tools/make_symmetry_elements.py: rot_mx_info "
                "and translation_part_info of the %d distinct operators of space_group_info(1..230) and "
                "of the 530 standard Hall symbols\n" % (md.version("cctbx"), md.version("spglib"), len(seen)))
        f.write("# x,y,z|type|sense|ev|intrinsic part|point of the element|directions of the element\n")
        for line in seen.values():
            f.write(line + "\n")


if __name__ == "__main__":
    main()
