#!/usr/bin/python3
"""Reference operator sets of the 530 standard Hall symbols.

For each standard setting (spglib hall numbers 1..530) the full operator list
(every centring and the inversion included) is taken from cctbx
sgtbx.space_group(hall).all_ops() and from spglib get_symmetry_from_database;
the script stops unless both give the same set modulo lattice translations.
One line per setting: the Hall symbol, "|", then the operators as cctbx
rt_mx x,y,z texts with translations reduced into [0, 1), separated by ";".

Also writes the rotation kinds of every rotation part met in those groups,
from cctbx rot_mx.info().type().

Run: /usr/bin/python3 tools/make_symmetry_hall_ops.py  (from the top folder)
"""
import importlib.metadata as md
from fractions import Fraction

import spglib
from cctbx import sgtbx

OUT_OPS = "tests/data/symmetry/hall_operators.txt"
OUT_ROT = "tests/data/symmetry/rotation_kinds.txt"
OUT_EXTRA = "tests/data/symmetry/hall_operators_extra.txt"

# Symbols outside the standard list: an inversion with a translation before a
# change of basis, a centred symbol moved by a change of basis, and -1 read as
# an ordinary matrix symbol (cctbx only).
# Every symbol fits the 16 characters that the reader takes.
EXTRA = ["P 2 -1n (1 0 0)", "P 4n -1n (0 0 3)", "-P 2 2 (0 0 1)", "-I 4 2 (1 2 3)",
         "P 2 -1", "P 4 2 3 -1", "P 2 -2z", "C 2c -1b (0 1 0)", "R 3 -1 (0 0 1)"]


def key_of(rot, tr):
    """Rotation (row-major) and translation in 24ths reduced into [0, 24)."""
    t = tuple(int(round(24 * x)) % 24 for x in tr)
    return tuple(int(v) for v in rot), t


def main():
    versions = "cctbx %s, spglib %s" % (md.version("cctbx"), md.version("spglib"))
    lines = []
    rotations = {}
    for number in range(1, 531):
        hall = spglib.get_spacegroup_type(number)["hall_symbol"]
        group = sgtbx.space_group(hall)
        cctbx_set = {}
        for op in group.all_ops():
            op = op.mod_positive()
            r = op.r().num()
            t = [float(Fraction(x, op.t().den())) for x in op.t().num()]
            cctbx_set[key_of(r, t)] = op.as_xyz()
            rotations[tuple(r)] = op.r().info().type()
        db = spglib.get_symmetry_from_database(number)
        spglib_set = {key_of(r.flatten(), t) for r, t in zip(db["rotations"], db["translations"])}
        if set(cctbx_set) != spglib_set:
            raise SystemExit("cctbx and spglib differ for %d %s" % (number, hall))
        texts = sorted(cctbx_set.values())
        lines.append(hall + "|" + ";".join(texts))
    with open(OUT_OPS, "w") as f:
        f.write("# %s via tools/make_symmetry_hall_ops.py: full operator sets of the 530 "
                "standard Hall symbols (cctbx all_ops = spglib database, mod lattice)\n" % versions)
        f.write("\n".join(lines) + "\n")
    with open(OUT_EXTRA, "w") as f:
        f.write("# %s via tools/make_symmetry_hall_ops.py: full operator sets (cctbx all_ops) "
                "of Hall symbols outside the standard list\n" % versions)
        for hall in EXTRA:
            assert len(hall) <= 16, hall
            ops = sorted(op.mod_positive().as_xyz() for op in sgtbx.space_group(hall).all_ops())
            f.write(hall + "|" + ";".join(ops) + "\n")
    with open(OUT_ROT, "w") as f:
        f.write("# %s via tools/make_symmetry_hall_ops.py: rot_mx.info().type() of every "
                "rotation of the 530 standard settings; 9 elements row by row, then the type\n"
                % versions)
        for r in sorted(rotations):
            f.write(" ".join("%d" % v for v in r) + " %d\n" % rotations[r])


if __name__ == "__main__":
    main()
