"""Helpers shared by the tools/make_kovrep_*.py fixture generators.

Run the generators with /usr/bin/python3 (the Debian interpreter that sees
python3-cctbx and python3-spglib).
"""

from fractions import Fraction

from cctbx import sgtbx


def setting(number):
    """The cctbx symbol of the standard setting of a group: origin choice 2
    where there are two, hexagonal axes for R lattices."""
    for suffix in (":2", ":H"):
        try:
            sgtbx.space_group_info(f"{number}{suffix}")
            return f"{number}{suffix}"
        except RuntimeError:
            pass
    return str(number)


def t24(tr):
    """A cctbx translation in 24ths reduced into [0, 24)."""
    out = []
    for x in tr.num():
        v = Fraction(x, tr.den()) * 24
        assert v.denominator == 1, tr
        out.append(int(v) % 24)
    return tuple(out)


def cosets(number):
    """The centring translations and the coset representatives of G/T of the
    standard setting: (rotation as 3 rows, translation in 24ths)."""
    info = sgtbx.space_group_info(setting(number))
    g = info.group()
    ltr = sorted({t24(g(i, 0, 0).t()) for i in range(g.n_ltr())})
    ops = []
    for i_inv in range(g.f_inv()):
        for i_smx in range(g.n_smx()):
            op = g(0, i_inv, i_smx)
            assert op.r().den() == 1
            r = op.r().num()
            ops.append((tuple(tuple(int(x) for x in r[3 * i:3 * i + 3]) for i in range(3)), t24(op.t())))
    return info.type().hall_symbol(), ltr, ops
