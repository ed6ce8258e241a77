#!/usr/bin/python3
"""Generate tesslib/TSLB_sym_table_wyckoff.cpp, the special Wyckoff positions
of 273 settings.

Source: the Wyckoff tables of python3-cctbx (sgtbx.wyckoff_table) for the
setting of each row (Hall symbol of International Tables Vol. B as
python3-spglib gives it), letters a, b, c, ... in the order of International
Tables Vol. A. Each representative is written as the x,y,z text that the
library writes for it: a free coordinate by its own letter, the others as
linear forms of those letters, constants reduced to 0 <= c < 1. In a setting
that is not the reference setting of cctbx's table, the orbit member of the
representative is the one whose free letters come first (the form Vol. A
prints: x,-x,0 rather than 0,y,-y; x,x,z rather than x,y,x) on rhombohedral
axes; elsewhere cctbx's orbit member is kept.

Run: /usr/bin/python3 tools/make_sym_table_wyckoff.py   (from the repository root)
"""
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sym_table_common import TOOL_VERSIONS, standard_settings, all_ops_frac
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LETTERS = 'xyz'


def settings_by_key(st):
    """Row keys in row order with the Hall symbol of each."""
    from make_sym_table_spgr import table_hm
    rows = []
    seen = set()
    by_number = {}
    for s in st:
        by_number.setdefault(s['number'], []).append(s)
    for n in range(1, 231):
        ss = by_number[n]
        if 3 <= n <= 15:
            if n in (5, 8, 12, 13, 14, 15):
                choices = ['b1', 'b2', 'b3']
            else:
                choices = ['b1'] if n in (7, 9) else ['b']
            if n == 9:
                choices = ['b1']
            for c in choices:
                s = [x for x in ss if x['choice'] == c][0]
                p = table_hm(s).split()
                rows.append((p[0] + ' ' + p[2], s['hall']))
        elif any(x['ext'] in ('1', '2') for x in ss):
            for o in ('1', '2'):
                s = [x for x in ss if x['ext'] == o][0]
                rows.append((s['hm'].upper() + ':' + o, s['hall']))
        elif any(x['ext'] == 'R' for x in ss):
            for o in ('H', 'R'):
                s = [x for x in ss if x['ext'] == o][0]
                rows.append((table_hm(s), s['hall']))
        else:
            rows.append((table_hm(ss[0]), ss[0]['hall']))
    assert len(rows) == 273, len(rows)
    return rows


# ---------------------------------------------------------------------------
# Coordinate triplets
def affine_of_rtmx(op):
    """(M, t) with rational entries of a cctbx rt_mx."""
    rn, rd = op.r().num(), op.r().den()
    tn, td = op.t().num(), op.t().den()
    M = [[Fraction(int(rn[3 * i + j]), rd) for j in range(3)] for i in range(3)]
    t = [Fraction(int(tn[i]), td) for i in range(3)]
    return M, t


def canonical(M, t):
    """Canonical form of the affine set {M p + t}: pivot coordinates carry
    their own letter, the others are combinations of the pivots, constants in
    [0, 1). Returns (pivots, coefficient rows, constants)."""
    pivots, basis = [], []          # rows of M that are independent
    for i in range(3):
        row = M[i]
        if all(v == 0 for v in row):
            continue
        # independent of the rows kept so far?
        if rank(basis + [row]) > len(basis):
            pivots.append(i)
            basis.append(row)
    coef = []
    const = []
    for k in range(3):
        c = solve_combination(basis, M[k])          # M[k] = sum c_j basis_j
        coef.append(c)
        v = t[k] - sum(c[j] * t[pivots[j]] for j in range(len(pivots)))
        const.append(v % 1)
    for j, p in enumerate(pivots):
        const[p] = Fraction(0)
    return tuple(pivots), tuple(tuple(c) for c in coef), tuple(const)


def rank(rows):
    import copy
    m = [list(r) for r in copy.deepcopy(rows)]
    r = 0
    for col in range(3):
        piv = None
        for i in range(r, len(m)):
            if m[i][col] != 0:
                piv = i
                break
        if piv is None:
            continue
        m[r], m[piv] = m[piv], m[r]
        for i in range(len(m)):
            if i != r and m[i][col] != 0:
                f = m[i][col] / m[r][col]
                m[i] = [a - f * b for a, b in zip(m[i], m[r])]
        r += 1
    return r


def solve_combination(basis, row):
    """Coefficients c with row = sum c_j basis_j (exact)."""
    n = len(basis)
    if n == 0:
        assert all(v == 0 for v in row)
        return []
    import itertools
    # least squares is not needed: pick n independent columns
    for cols in itertools.combinations(range(3), n):
        A = [[basis[j][c] for j in range(n)] for c in cols]
        b = [row[c] for c in cols]
        sol = gauss(A, b)
        if sol is not None:
            if all(sum(sol[j] * basis[j][c] for j in range(n)) == row[c] for c in range(3)):
                return sol
    raise AssertionError('row not in span')


def gauss(A, b):
    n = len(A)
    m = [list(A[i]) + [b[i]] for i in range(n)]
    for col in range(n):
        piv = None
        for i in range(col, n):
            if m[i][col] != 0:
                piv = i
                break
        if piv is None:
            return None
        m[col], m[piv] = m[piv], m[col]
        for i in range(n):
            if i != col and m[i][col] != 0:
                f = m[i][col] / m[col][col]
                m[i] = [a - f * c for a, c in zip(m[i], m[col])]
    return [m[i][n] / m[i][i] for i in range(n)]


def frac_text(v):
    v = Fraction(v)
    if v.denominator == 1:
        return str(v.numerator)
    return '%d/%d' % (v.numerator, v.denominator)


def text_of(form):
    """The x,y,z text of a canonical form."""
    pivots, coef, const = form
    parts = []
    for k in range(3):
        s = ''
        for j, p in enumerate(pivots):
            c = coef[k][j]
            if c == 0:
                continue
            letter = LETTERS[p]
            if c.denominator != 1:
                return None
            c = c.numerator
            mag = '' if abs(c) == 1 else str(abs(c))
            if c < 0:
                s += '-' + mag + letter
            else:
                s += ('+' if s else '') + mag + letter
        if const[k] != 0:
            f = frac_text(const[k])
            s += ('+' + f) if s else f
        elif not s:
            s = '0'
        parts.append(s)
    return ','.join(parts)


def pattern_key(form):
    """Order of preference of the orbit members of a position: dependent
    coordinates as early as possible, then free ones, then constants."""
    pivots, coef, const = form
    code = ''
    for k in range(3):
        if k in pivots:
            code += '1'
        elif any(c != 0 for c in coef[k]):
            code += '0'
        else:
            code += '2'
    return code


def apply(op, M, t):
    """Affine set of the image of {M p + t} under the operator (R, s)."""
    R, s = op
    R = [[Fraction(R[3 * i + j]) for j in range(3)] for i in range(3)]
    M2 = [[sum(R[i][k] * M[k][j] for k in range(3)) for j in range(3)] for i in range(3)]
    t2 = [sum(R[i][k] * t[k] for k in range(3)) + s[i] for i in range(3)]
    return M2, t2


def representatives(hall, free_letters_first=False, origin_one=False):
    """Special positions of a setting, letter a first: list of
    (text, multiplicity, orbit member texts) with the chosen representative."""
    sgi = sgtbx.space_group_info('Hall: ' + hall)
    reference = sgi.type().cb_op().is_identity_op()
    cubic = sgi.type().number() >= 195
    wt = sgi.wyckoff_table()
    ops = all_ops_frac(hall)
    out = []
    for i in range(wt.size()):
        p = wt.position(i)
        M, t = affine_of_rtmx(p.special_op())
        if rank(M) == 3:
            continue                # the general position
        form = canonical(M, t)
        orbit = set()
        for op in ops:
            orbit.add(canonical(*apply(op, M, t)))
        if origin_one and not form[0]:
            # a point in origin choice 1 (carried by cctbx from origin 2): the
            # orbit member with most zero coordinates, so that the site at the
            # origin is 0,0,0; cubic groups only for the origin itself
            zeros = max(sum(1 for c in f[2] if c == 0) for f in orbit)
            if cubic and zeros < 3:
                zeros = sum(1 for c in form[2] if c == 0)
            if sum(1 for c in form[2] if c == 0) < zeros:
                form = min(f for f in orbit if sum(1 for c in f[2] if c == 0) == zeros)
        if free_letters_first and not reference:
            best = min(pattern_key(f) for f in orbit)
            if pattern_key(form) != best:
                cands = sorted(f for f in orbit if pattern_key(f) == best and text_of(f))
                # smallest constants, then positive coefficients
                cands.sort(key=lambda f: (f[2], tuple(-int(c >= 0) for row in f[1] for c in row)))
                form = cands[0]
        out.append(dict(letter=p.letter(), multiplicity=p.multiplicity(), text=text_of(form),
                        cctbx=str(p.special_op_simplified()), reference=reference))
    out.sort(key=lambda d: d['letter'])
    # letters run a, b, c, ... without gaps (the general position excluded)
    assert ''.join(d['letter'] for d in out) == 'abcdefghijklmnopqrstuvwxyz'[:len(out)], hall
    return out


def main():
    st = standard_settings()
    rows = settings_by_key(st)
    out = []
    for key, hall in rows:
        reps = representatives(hall, free_letters_first=key.endswith(':R'),
                               origin_one=key.endswith(':1'))
        assert len(reps) <= 26
        for d in reps:
            assert d['text'] and len(d['text']) <= 12, (key, d)
        out.append((key, hall, reps))
    lines = ['// Wyckoff-position table: the special positions of 273 settings (Wyckoff_Info).',
             '//',
             '// Generated by tools/make_sym_table_wyckoff.py; do not edit by hand.',
             '// Source: International Tables for Crystallography Vol. A, special positions in',
             '// the order of their letters, as given by the Wyckoff tables of %s.' % TOOL_VERSIONS,
             '#include "TSLB_sym_table.h"',
             '',
             'namespace symmetry_tables::detail {',
             '',
             'const wyckoff_row wyckoff_rows[num_wyckoff_info] = {']
    for i, (key, hall, reps) in enumerate(out, 1):
        texts = ', '.join('"%s"' % d['text'] for d in reps)
        lines.append('    {"%s", %d, {%s}}, // %d' % (key, len(reps), texts, i))
    lines += ['};', '', '}  // namespace symmetry_tables::detail']
    with open(os.path.join(ROOT, 'tesslib', 'TSLB_sym_table_wyckoff.cpp'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    with open(os.path.join(ROOT, 'tests', 'data', 'sym_table', 'wyckoff_cctbx.txt'), 'w') as f:
        f.write('# Special Wyckoff positions from %s,\n' % TOOL_VERSIONS)
        f.write('# sgtbx.space_group_info(Hall symbol).wyckoff_table(): for each row of the table,\n')
        f.write('# key TAB Hall symbol TAB positions a, b, ... as multiplicity:representative\n')
        f.write('# (special_op_simplified) separated by blanks. Written by\n')
        f.write('# tools/make_sym_table_wyckoff.py; operators in hall_ops.txt.\n')
        for key, hall, reps in out:
            f.write('%s\t%s\t%s\n' % (key, hall, ' '.join('%d:%s' % (d['multiplicity'], d['cctbx'])
                                                          for d in reps)))


if __name__ == '__main__':
    main()
