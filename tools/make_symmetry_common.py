"""Helpers shared by the tools/make_symmetry_*.py fixture generators.

Run the generators with /usr/bin/python3 (the Debian interpreter that sees
python3-cctbx and python3-spglib).
"""

import math
from fractions import Fraction


def fixed_directions(m):
    """Basis of {v : m v = v}, integer vectors (exact row reduction)."""
    a = [[Fraction(m[i][j] - (1 if i == j else 0)) for j in range(3)] for i in range(3)]
    pivots = []
    r = 0
    for c in range(3):
        p = next((i for i in range(r, 3) if a[i][c] != 0), None)
        if p is None:
            continue
        a[r], a[p] = a[p], a[r]
        a[r] = [x / a[r][c] for x in a[r]]
        for i in range(3):
            if i != r and a[i][c] != 0:
                f = a[i][c]
                a[i] = [x - f * y for x, y in zip(a[i], a[r])]
        pivots.append(c)
        r += 1
    basis = []
    for free in (c for c in range(3) if c not in pivots):
        v = [Fraction(0)] * 3
        v[free] = Fraction(1)
        for row, c in enumerate(pivots):
            v[c] = -a[row][free]
        den = 1
        for x in v:
            den = den * x.denominator // math.gcd(den, x.denominator)
        basis.append([int(x * den) for x in v])
    return basis


def with_inversion(proper):
    """The operators of x,y,z texts followed by the same operators times -1,
    as python3-cctbx rt_mx."""
    from cctbx import sgtbx
    ops = [sgtbx.rt_mx(x) for x in proper]
    return ops + [sgtbx.rt_mx(sgtbx.rot_mx([-v for v in op.r().num()]), op.t()) for op in ops]


def element_directions(op):
    """The rotation matrix of a cctbx rt_mx by rows, the kind of its element
    and the directions it fixes: none for 1 and -1, the axis of a rotation or
    rotoinversion (fixed by R^2 for the latter), the plane of a mirror."""
    r = op.r().num()
    m = [list(r[0:3]), list(r[3:6]), list(r[6:9])]
    kind = op.r().info().type()
    if kind in (1, -1):
        dirs = []
    elif kind in (-3, -4, -6):
        mm = [[sum(m[i][k] * m[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
        dirs = fixed_directions(mm)
    else:
        dirs = fixed_directions(m)
    return m, kind, dirs
