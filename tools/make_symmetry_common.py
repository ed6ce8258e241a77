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
