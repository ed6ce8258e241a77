#!/usr/bin/python3
"""Coset representatives of G/T for the 230 space groups, for the kovrep tests.

For each group number in its standard setting (origin choice 2 where there
are two, hexagonal axes for R lattices) the translational coset
representatives are taken from python3-cctbx (sgtbx) and from python3-spglib
(its symmetry database); the two are checked to agree modulo the lattice,
centring included, and written once:

    group <number> nlat <n> order <|G/T|>
    ltr <t1> <t2> <t3>                      centring translations, 24ths
    op <r11> ... <r33> <t1> <t2> <t3>        rotation, translation in 24ths in [0, 24)

Writes tests/data/kovrep/cosets_230.txt. Run with /usr/bin/python3.
"""

import os
import spglib
from make_common import ROOT, package_version
from make_kovrep_common import cosets

OUT = os.path.join(ROOT, "tests", "data", "kovrep", "cosets_230.txt")


def reduce_mod(t, ltr):
    """The smallest representative of t modulo the centring translations."""
    cands = [tuple((a + b) % 24 for a, b in zip(t, c)) for c in ltr]
    return min(cands)


def spglib_entries(number):
    """The operations of every spglib database entry of the group, by rotation."""
    for hn in range(1, 531):
        if spglib.get_spacegroup_type(hn)["number"] != number:
            continue
        sym = spglib.get_symmetry_from_database(hn)
        ops = {}
        for r, t in zip(sym["rotations"], sym["translations"]):
            key = tuple(int(x) for x in r.flatten())
            ops.setdefault(key, []).append(tuple(int(round(24 * x)) % 24 for x in t))
        yield ops


def same_group(sp, ltr, ops):
    """spglib's operations are the cctbx representatives times the lattice."""
    if sum(len(v) for v in sp.values()) != len(ops) * len(ltr):
        return False
    for r, t in ops:
        if r not in sp or reduce_mod(t, ltr) not in {reduce_mod(u, ltr) for u in sp[r]}:
            return False
    return True


def main():
    lines = [f"# tools/make_kovrep_cosets.py: python3-cctbx {package_version('python3-cctbx')} (sgtbx)"
             f" and python3-spglib {package_version('python3-spglib')} agree on every group;"
             " standard settings, origin choice 2, hexagonal R"]
    for number in range(1, 231):
        hall, ltr, nested = cosets(number)
        ops = [(tuple(x for row in r for x in row), t) for r, t in nested]
        # One spglib setting of the group holds exactly these operations.
        if not any(same_group(sp, ltr, ops) for sp in spglib_entries(number)):
            raise SystemExit(f"spglib has no setting of group {number} equal to {hall}")
        lines.append(f"group {number} nlat {len(ltr)} order {len(ops)}")
        for c in ltr:
            lines.append("ltr " + " ".join(str(x) for x in c))
        for r, t in ops:
            lines.append("op " + " ".join(str(x) for x in r) + " " + " ".join(str(x) for x in t))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
