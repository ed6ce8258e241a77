#!/usr/bin/python3
"""The rotations of the Laue groups that the microstructure models name, from cctbx.

For each Laue code of the generalized strain and shift forms (-2, 1..14) a
centrosymmetric space group of that Laue class is built with sgtbx and its
distinct rotation matrices R (direct space, integer, row by row) are written;
a reflection h maps to the row vector h R. The models' invariants must take
the same value at h and at every h R.

Output: tests/data/reflections/laue_rotations.txt
  laue|<code>|<symbol>|<number of rotations>
  r11 r12 r13 r21 r22 r23 r31 r32 r33   (one line per rotation)

Run: /usr/bin/python3 tools/make_micro_laue_operators.py  (from the top folder)
"""
import importlib.metadata as md

from cctbx import sgtbx

OUT = "tests/data/reflections/laue_rotations.txt"

GROUPS = [
    (1, "P -1"), (2, "P 1 2/m 1"), (-2, "P 1 1 2/m"), (3, "P m m m"), (4, "P 4/m"), (5, "P 4/m m m"),
    (6, "R -3:H"), (7, "R -3 m:H"), (8, "P -3"), (9, "P -3 m 1"), (10, "P -3 1 m"), (11, "P 6/m"),
    (12, "P 6/m m m"), (13, "P m -3"), (14, "P m -3 m"),
]


def main():
    out = ["# cctbx %s via tools/make_micro_laue_operators.py: distinct rotations of a group of each Laue "
           "class (sgtbx), direct-space matrices row by row; h maps to h R" % md.version("cctbx")]
    for code, symbol in GROUPS:
        group = sgtbx.space_group_info(symbol).group()
        rots = sorted({tuple(int(v) for v in op.r().num()) for op in group.all_ops()})
        out.append("laue|%d|%s|%d" % (code, symbol, len(rots)))
        out += [" ".join("%d" % v for v in r) for r in rots]
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
