"""Shared helpers of the make_sym_table_*.py generators.

Everything here reads the independent Debian-packaged libraries python3-cctbx
(sgtbx) and python3-spglib; nothing is taken from any other program.
Run the generators with /usr/bin/python3.
"""
from fractions import Fraction

import spglib
from cctbx import sgtbx

def _deb_version(pkg):
    import subprocess
    try:
        return subprocess.run(['dpkg-query', '-W', '-f=${Version}', pkg], capture_output=True,
                              text=True, check=True).stdout.strip()
    except Exception:
        return '?'


TOOL_VERSIONS = "python3-spglib %s, python3-cctbx %s" % (_deb_version('python3-spglib'),
                                                        _deb_version('python3-cctbx'))


def standard_settings():
    """The 530 settings of the Hall-symbol list in its order.

    Returns dicts with number, hm (cctbx symbol, mixed case), ext (origin or
    axes extension: '', '1', '2', 'H', 'R'), hall (spglib, Vol. B notation),
    choice (setting code) and cctbx_hall.
    """
    it = sgtbx.space_group_symbol_iterator()
    out = []
    for i in range(1, 531):
        t = spglib.get_spacegroup_type(i)
        s = it.next()
        ext = s.extension()
        ext = '' if ext == '\x00' else ext
        assert s.number() == t['number']
        q = s.qualifier()
        ch = t['choice']
        # spglib and cctbx agree on the qualifier apart from the origin digit
        assert ch == q or ch.lstrip('12') == q or (ch in ('1', '2', 'H', 'R') and q == ''), (i, ch, q)
        # both Hall symbols must give the same group
        assert same_group(t['hall_symbol'], s.hall()), i
        out.append(dict(number=t['number'], hm=s.hermann_mauguin(), ext=ext,
                        hall=t['hall_symbol'], choice=ch, cctbx_hall=s.hall().strip(),
                        schoenflies=t['schoenflies']))
    return out


def same_group(hall1, hall2):
    return set(all_ops_frac(hall1)) == set(all_ops_frac(hall2))


def group_ops_12(hall):
    """Operators of the group of a Hall symbol, from cctbx.

    Returns (centring vectors, inversion translation or None, reduced ops):
    translations in twelfths reduced to 0..11, rotations as 9-tuples of ints;
    the reduced ops are one per coset of centring and inversion, identity
    first.
    """
    g = sgtbx.space_group(hall)

    def twelfths(t):
        out = []
        for v in t.as_double():
            f = Fraction(v).limit_denominator(48) * 12
            assert f.denominator == 1, (hall, t)
            out.append(int(f) % 12)
        return tuple(out)

    ltr = [twelfths(v) for v in g.ltr()]
    assert ltr[0] == (0, 0, 0)
    inv = twelfths(g(0, 1, 0).t()) if g.is_centric() else None
    smx = []
    for op in g.smx():
        r = tuple(int(v) for v in op.r().num())
        assert op.r().den() == 1
        smx.append((r, twelfths(op.t())))
    assert smx[0][0] == (1, 0, 0, 0, 1, 0, 0, 0, 1)
    return ltr, inv, smx


def all_ops_frac(hall):
    """Every operator of the group modulo lattice translations, as (R, t)
    with R a 3x3 tuple of ints and t a tuple of Fractions in [0,1)."""
    g = sgtbx.space_group(hall)
    ops = []
    for op in g.all_ops():
        r = tuple(int(v) for v in op.r().num())
        t = tuple(Fraction(int(v), op.t().den()) % 1 for v in op.t().num())
        ops.append((r, t))
    return ops


def cctbx_box24(hall):
    a = sgtbx.space_group_info('Hall: ' + hall).direct_space_asu()
    v = [Fraction(x.numerator(), x.denominator()) * 24 for x in list(a.box_min()) + list(a.box_max())]
    assert all(x.denominator == 1 for x in v)
    return [int(x) for x in v]
