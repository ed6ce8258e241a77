#!/usr/bin/python3
"""Generate tesslib/TSLB_sym_table_spgr.cpp, the table of the 612 named
space-group settings, and the operator fixture tests/data/sym_table/hall_ops.txt.

Sources: the Hall symbols, setting codes and order of the 530 settings of
International Tables Vol. B, Table A1.4.2.7, as python3-spglib
(get_spacegroup_type) gives them; Hermann-Mauguin symbols and the
asymmetric-unit boxes of the reference settings (International Tables Vol. A)
from python3-cctbx (sgtbx, direct_space_asu). The 82 further entries of the
table are listed below.

Asymmetric-unit boxes (24ths; lower x, y, z, upper x, y, z):
- reference settings (first setting of a number, origin choice 2, hexagonal
  axes): the box of cctbx's asymmetric unit;
- orthorhombic settings other than abc: the abc box of the same origin carried
  to the setting's axes; monoclinic settings with unique axis c or a: the box
  of unique axis b and the same cell choice carried likewise;
- the other cell choices of unique axis b, origin choice 1 and rhombohedral
  axes, which cctbx gives only by a change of basis: the Vol. A bounds where
  listed in VOL_A_BOXES, otherwise the smallest box with a corner at the
  origin that holds an asymmetric unit (search_box);
- every box is checked to hold an image of every sampled point of the cell.

Run: /usr/bin/python3 tools/make_sym_table_spgr.py   (from the repository root)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cctbx import sgtbx
from make_sym_table_common import (TOOL_VERSIONS, standard_settings, group_ops_12,
                                   cctbx_box24, all_ops_frac)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# ---------------------------------------------------------------------------
# Laue class and point group numbers (lists of crystallographic_symmetry)
LAUE = {'-1': 1, '2/m': 2, 'mmm': 3, '4/m': 4, '4/mmm': 5, '-3 R': 6, '-3m R': 7,
        '-3': 8, '-3m1': 9, '-31m': 10, '6/m': 11, '6/mmm': 12, 'm-3': 13, 'm-3m': 14}
PG = ['1', '-1', '2', 'm', '2/m', '222', 'mm2', 'm2m', '2mm', 'mmm', '4', '-4', '4/m',
      '422', '4mm', '-42m', '-4m2', '4/mmm', '3', '-3', '32', '3m', '-3m', '312', '31m',
      '-31m', '6', '-6', '6/m', '622', '6mm', '-62m', '-6m2', '6/mmm', '23', 'm-3', '432',
      '-43m', 'm-3m']
PG = {s: i + 1 for i, s in enumerate(PG)}


def laue_pg(number, hm, code):
    """Laue-class and point-group numbers of a setting from its number,
    upper-case symbol and setting code."""
    n = number
    parts = hm.split(':')[0].split()
    rhomb = code == 'R'
    if n <= 2:
        return 1, (1 if n == 1 else 2)
    if n <= 15:
        return 2, (3 if n <= 5 else 4 if n <= 9 else 5)
    if n <= 74:
        if n <= 24:
            pg = '222'
        elif n <= 46:
            # the twofold axis is the direction written with a 2 or 21
            i2 = [k for k in range(1, 4) if parts[k] in ('2', '21')]
            assert len(i2) == 1, hm
            pg = {3: 'mm2', 1: '2mm', 2: 'm2m'}[i2[0]]
        else:
            pg = 'mmm'
        return 3, PG[pg]
    if n <= 88:
        return 4, PG['4' if n <= 80 else '-4' if n <= 82 else '4/m']
    if n <= 142:
        if n <= 98:
            pg = '422'
        elif n <= 110:
            pg = '4mm'
        elif n <= 122:
            pg = '-42m' if parts[2] in ('2', '21') else '-4m2'
        else:
            pg = '4/mmm'
        return 5, PG[pg]
    if n <= 148:
        pg = '3' if n <= 146 else '-3'
        return (6 if rhomb else 8), PG[pg]
    if n <= 167:
        if parts[0] == 'R':
            second = True
        else:
            assert len(parts) == 4, hm
            second = parts[3] == '1'
        if n <= 155:
            pg = '32' if second else '312'
        elif n <= 161:
            pg = '3m' if second else '31m'
        else:
            pg = '-3m' if second else '-31m'
        if rhomb:
            return 7, PG[pg]
        return (9 if second else 10), PG[pg]
    if n <= 176:
        return 11, PG['6' if n <= 173 else '-6' if n == 174 else '6/m']
    if n <= 194:
        if n <= 182:
            pg = '622'
        elif n <= 186:
            pg = '6mm'
        elif n <= 190:
            pg = '-62m' if parts[2] in ('2',) else '-6m2'
        else:
            pg = '6/mmm'
        return 12, PG[pg]
    if n <= 206:
        return 13, PG['23' if n <= 199 else 'm-3']
    return 14, PG['432' if n <= 214 else '-43m' if n <= 220 else 'm-3m']


def table_hm(s):
    hm = s['hm'].upper()
    if s['ext'] == '1':
        hm += ':1'
    elif s['ext'] == 'R':
        hm += ':R'
    return hm


# ---------------------------------------------------------------------------
# The further entries that stand beside the 530 settings of the list.
# (number, symbol, Hall symbol, setting code, asymmetric unit or None, where)
# "where" is ('after', symbol) or ('before', symbol) of the neighbouring entry.
# A box of None is chosen by choose_box() from the entry's own operators.
SINGLE_ENTRIES = [
    (11, 'B 1 21/M 1', '-B 2yb', 'b', (0, 0, 0, 24, 6, 24), ('after', 'P 21/M 1 1')),
    (12, 'F 1 2/M 1', '-F 2y', 'b1', (0, 0, 0, 12, 6, 24), ('after', 'I 2/M 1 1')),
    # Kept at its place in the list: the symbol belongs to group 15, whose
    # -b3 setting it is; the number 13 of this entry is therefore not the
    # number of the group its Hall symbol gives.
    (13, 'I 1 2/C 1', '-I 2yc', 'b1', (0, 0, 0, 12, 24, 12), ('after', 'P 1 2/C 1')),
    (13, 'C 1 1 2/A', '-C 2a', 'c1', (0, 0, 0, 12, 12, 24), ('after', 'P 1 1 2/A')),
    (14, 'B 1 21/C 1', '-B 2ybc', 'b1', (0, 0, 0, 24, 6, 24), ('after', 'P 1 21/C 1')),
    (62, 'P M N B:1', 'P 2ac 2ab -1ab', '', (0, 0, 0, 6, 12, 24), ('after', 'P M N B')),
    (62, 'P B N M:1', 'P 2c 2n -1c', '', (0, 0, 0, 24, 12, 6), ('after', 'P B N M')),
    (62, 'P M C N:1', 'P 2bc 2a -1a', '', (0, 0, 0, 6, 24, 12), ('after', 'P M C N')),
    (63, 'B M M B:1', 'B 2ab 2c -1ac', '', None, ('after', 'B M M B')),
    (64, 'C C M B:1', 'C 2bc 2n -1ab', '', (0, 0, 0, 12, 6, 12), ('after', 'C C M B')),
    (72, 'I C M A:1', 'I 2 2 -1b', '', None, ('before', 'I C M A')),
    (90, 'C 4 2 21', 'C 4b 2', '', None, ('after', 'P 4 21 2')),
    (117, 'C -4 B 2', 'C -4 2b', '', (0, 0, 0, 12, 12, 12), ('after', 'P -4 B 2')),
    (122, 'F -4 D 2', 'F -4 -2cd', '', (0, 0, 0, 12, 24, 3), ('after', 'I -4 2 D')),
    (139, 'F 4/M M M', '-F 4 2', '', (0, 0, 0, 12, 12, 6), ('after', 'I 4/M M M')),
]
# Laue class and point group of the single entries that the symbol rules of
# laue_pg() do not give (symbols in a cell other than the standard one).
SINGLE_LAUE_PG = {'C 4 2 21': (5, 14), 'C -4 B 2': (5, 17), 'F -4 D 2': (5, 16),
                  'F 4/M M M': (5, 18)}

# Settings whose Vol. A bounds are those of another setting rather than the
# carried ones.
BOX_EXCEPTIONS = {
    # origin choice 1 of group 68 in the axes cab and -cba: the numbers of
    # origin choice 2 of the same axes
    'A B A A:1': 'A B A A', 'A C A A:1': 'A C A A',
}
BOX_FIXED = {
    'I 2/C 1 1': (0, 0, 0, 24, 6, 12),   # a3 of group 15
    'I 2/B 1 1': (0, 0, 0, 24, 12, 6),   # -a3 of group 15
}


def build_entries(st):
    """The 612 entries in table order (dicts)."""
    entries = []
    for s in st:
        e = dict(number=s['number'], hm=table_hm(s), hall=s['hall'], code=s['choice'],
                 kind='standard', ext=s['ext'], src=s)
        entries.append(e)
        hm = e['hm']
        # triclinic centred cells
        if hm in ('P 1', 'P -1'):
            sign = '-' if hm == 'P -1' else ''
            for lat in 'ABCIRF':
                entries.append(dict(e, hm=lat + hm[1:], hall=sign + lat + ' 1', kind='centred',
                                    parent=hm))
    # single entries
    for number, hm, hall, code, box, (where, ref) in SINGLE_ENTRIES:
        idx = [i for i, e in enumerate(entries) if e['hm'] == ref]
        assert len(idx) == 1, ref
        i = idx[0] + (1 if where == 'after' else 0)
        entries.insert(i, dict(number=number, hm=hm, hall=hall, code=code, kind='single',
                               box=box, ext=''))
    # monoclinic short symbols and cubic symbols without the bar
    out = []
    for e in entries:
        out.append(e)
        p = e['hm'].split()
        if 3 <= e['number'] <= 15 and len(p) == 4 and p[1] == '1' and p[3] == '1' \
                and not (e['number'] == 13 and e['hm'] == 'I 1 2/C 1'):
            out.append(dict(e, hm=p[0] + ' ' + p[2], kind='short', parent=e['hm']))
        if e['number'] >= 195 and '-3' in e['hm'] and not e['hm'].endswith(':1'):
            out.append(dict(e, hm=e['hm'].replace('-3', '3'), kind='nobar', parent=e['hm']))
    assert len(out) == 612, len(out)
    return out

# Symbols of the table that differ from the symbol the sources write.
HM_OVERRIDES = {(66, 'B B M B'): 'B A M B'}


# ---------------------------------------------------------------------------
# Asymmetric-unit boxes
def carry(box, code):
    """Carry the box of an abc setting to the axes of another setting; a
    reversed axis keeps its bounds."""
    x0, y0, z0, x1, y1, z1 = box
    axes = code.lstrip('12')
    return {'': box,
            'ba-c': (y0, x0, z0, y1, x1, z1),
            'cab': (z0, x0, y0, z1, x1, y1),
            '-cba': (z0, y0, x0, z1, y1, x1),
            'bca': (y0, z0, x0, y1, z1, x1),
            'a-cb': (x0, z0, y0, x1, z1, y1)}[axes]


def carry_mono(box, axis):
    x0, y0, z0, x1, y1, z1 = box
    if axis == 'c':
        return (z0, x0, y0, z1, x1, y1)
    return (y0, z0, x0, y1, z1, x1)


def box_ops(hall):
    """Operators of the group (mod lattice) whose rotation maps boxes onto
    boxes (signed permutation matrices)."""
    out = []
    for r, t in all_ops_frac(hall):
        rows = [r[0:3], r[3:6], r[6:9]]
        if all(sum(abs(v) for v in row) == 1 for row in rows):
            out.append((rows, t))
    return out


def moved_box(hall, box):
    """The image of a box under an operator of the group and a lattice
    translation that lies nearest the origin: lower bounds in 0..23, the
    smallest sum of lower bounds, then the smallest bounds in order."""
    best = None
    for rows, t in box_ops(hall):
        lo, hi = [], []
        for k in range(3):
            j = [c for c in range(3) if rows[k][c] != 0][0]
            s = rows[k][j]
            a, b = box[j] * s, box[j + 3] * s
            a, b = min(a, b), max(a, b)
            sh = int(t[k] * 24)
            a += sh
            b += sh
            n = (a // 24) * 24
            lo.append(a - n)
            hi.append(b - n)
        cand = tuple(lo + hi)
        key = (sum(lo), tuple(lo), tuple(hi))
        if best is None or key < best[0]:
            best = (key, cand)
    return best[1]


def choose_box(hall):
    """Box for a setting that neither the reference list nor a rule gives:
    the box of the asymmetric unit that cctbx gives for the setting, moved
    by the group's own operators next to the origin."""
    return moved_box(hall, cctbx_box24(hall))


SIDES = (1, 2, 3, 4, 6, 8, 12, 16, 18, 24)


class Coverage:
    """Sampled test of a box: does it hold an image of every point?"""

    def __init__(self, hall, npoints=3000, seed=1):
        import numpy as np
        self.np = np
        pts = np.random.default_rng(seed).random((npoints, 3))
        ims = []
        for r, t in all_ops_frac(hall):
            R = np.array(r, dtype=float).reshape(3, 3)
            ims.append(pts @ R.T + np.array([float(x) for x in t]))
        self.ims = np.array(ims)

    def holds(self, box):
        np = self.np
        lo = np.array(box[:3]) / 24.0
        hi = np.array(box[3:]) / 24.0
        ok = (np.floor(hi - self.ims + 1e-9) >= np.ceil(lo - self.ims - 1e-9)).all(axis=2)
        return bool(ok.any(axis=0).all())


def overlap(a, b):
    """Volume shared by box a and the lattice images of box b."""
    v = 1
    for k in range(3):
        best = 0
        for n in range(-3, 4):
            lo = max(a[k], b[k] + 24 * n)
            hi = min(a[k + 3], b[k + 3] + 24 * n)
            best = max(best, hi - lo)
        v *= max(best, 0)
    return v


def search_box(hall):
    """Smallest box with a corner at the origin that holds an asymmetric
    unit; among equal volumes the one sharing most with the asymmetric unit
    of cctbx moved next to the origin, then the smallest sides in order."""
    import itertools
    cov = Coverage(hall)
    norder = len(cov.ims)
    ref = choose_box(hall)
    found, vol = [], None
    for c in sorted(itertools.product(SIDES, repeat=3), key=lambda c: (c[0] * c[1] * c[2], c)):
        v = c[0] * c[1] * c[2]
        if v * norder < 24 ** 3:
            continue
        if vol is not None and v > vol:
            break
        box = (0, 0, 0) + c
        if cov.holds(box):
            vol = v
            found.append(box)
    found.sort(key=lambda b: (-overlap(b, ref), b[3:]))
    return found[0]


# Bounds of International Tables Vol. A for settings whose asymmetric unit
# cctbx gives only in another origin or cell.
VOL_A_BOXES = {
    'A 1 A 1': (0, 0, 0, 24, 6, 24),
    'A 1 2/A 1': (0, 0, 0, 12, 12, 12),
    'P N N N:1': (0, 0, 0, 6, 12, 24),
    'C C C A:1': (0, 0, 0, 6, 12, 12),
    'P N -3:1': (0, 0, 0, 24, 12, 12),
    'F D -3 M:1': (0, 0, -3, 12, 3, 3),
    'R 3:R': (0, 0, 0, 24, 24, 24),
    'R -3 C:R': (6, 6, 6, 30, 30, 18),
}


def finalize(entries, log=print):
    """Fill Laue class, point group and box of every entry."""
    by_hm = {}
    for e in entries:
        e['hm'] = HM_OVERRIDES.get((e['number'], e['hm']), e['hm'])
    # boxes of the standard settings, in list order so that rules can refer
    # back to entries already done
    for e in entries:
        if e['kind'] != 'standard':
            continue
        n, code, hm = e['number'], e['code'], e['hm']
        axes = code.lstrip('12') if 16 <= n <= 74 else ''
        if hm in BOX_FIXED:
            box, how = BOX_FIXED[hm], 'fixed'
        elif hm in BOX_EXCEPTIONS:
            box, how = None, 'copied'      # filled below
        elif hm in VOL_A_BOXES:
            box, how = VOL_A_BOXES[hm], 'Vol. A'
        elif 3 <= n <= 15 and code.lstrip('-')[0] in 'ca':
            # unique axis c or a: carried from unique axis b, same cell choice
            sign = '-' if code.startswith('-') else ''
            bcode = sign + 'b' + code.lstrip('-')[1:]
            src = [x for x in entries if x['number'] == n and x['code'] == bcode
                   and x['kind'] == 'standard']
            assert len(src) == 1, (hm, bcode)
            box, how = carry_mono(src[0]['box'], code.lstrip('-')[0]), 'carried'
        elif 16 <= n <= 74 and axes:
            origin = code[0] if code[0] in '12' else ''
            src = [x for x in entries if x['number'] == n and x['code'] == origin
                   and x['kind'] == 'standard']
            assert len(src) == 1, (hm, origin)
            box, how = carry(src[0]['box'], axes), 'carried'
        elif code in ('', 'b', 'b1', '2', 'H'):
            box, how = tuple(cctbx_box24(e['hall'])), 'cctbx'
        elif code in ('b2', 'b3', '-b1', '-b2', '-b3', '1', 'R'):
            box, how = search_box(e['hall']), 'search'
        else:
            raise AssertionError((hm, code))
        e['box'], e['box_how'] = (tuple(box) if box else None), how
        by_hm[hm] = e
    for hm, src in BOX_EXCEPTIONS.items():
        by_hm[hm]['box'] = by_hm[src]['box']
    for e in entries:
        if e['kind'] in ('centred', 'short', 'nobar'):
            p = by_hm[e['parent']]
            e['box'], e['box_how'] = p['box'], 'as ' + p['hm']
        elif e['kind'] == 'single':
            if e['box'] is None:
                e['box'], e['box_how'] = search_box(e['hall']), 'search'
            else:
                e['box_how'] = 'given'
            by_hm.setdefault(e['hm'], e)
    for e in entries:
        if e['hm'] in SINGLE_LAUE_PG:
            e['laue'], e['pg'] = SINGLE_LAUE_PG[e['hm']]
        else:
            e['laue'], e['pg'] = laue_pg(e['number'], e['hm'], e['code'])
    # the entry of group 13 with the symbol of group 15 (see SINGLE_ENTRIES)
    e113 = entries[112]
    assert e113['hm'] == 'I 1 2/C 1' and e113['number'] == 13
    return entries


# ---------------------------------------------------------------------------
# Output
B12 = '0123456789ab'
RCH = {-1: '-', 0: '0', 1: '+'}


def encode_ops(hall):
    ltr, inv, smx = group_ops_12(hall)
    cent = ' '.join(''.join(B12[v] for v in t) for t in ltr[1:]) or '-'
    inv_s = ''.join(B12[v] for v in inv) if inv is not None else '-'
    ops = ' '.join(''.join(RCH[v] for v in r) + ''.join(B12[v] for v in t) for r, t in smx)
    number = sgtbx.space_group(hall).type().number()
    return '%s\t%d\t%s\t%s\t%s' % (hall, number, cent, inv_s, ops)


def write_ops_fixture(halls, path):
    with open(path, 'w') as f:
        f.write('# Operators of space groups given by Hall symbols, from %s:\n' % TOOL_VERSIONS)
        f.write('# space_group(hall): centring vectors, inversion translation and the reduced\n')
        f.write('# operators (identity first). Written by tools/make_sym_table_spgr.py.\n')
        f.write('# Line: Hall symbol TAB number TAB centrings TAB inversion TAB operators;\n')
        f.write('# "-" = none.\n')
        f.write('# Operator: 9 rotation entries (- 0 +, row by row) then 3 translations in\n')
        f.write('# twelfths as base-12 digits (0-9 a b); a centring or inversion: 3 digits.\n')
        for h in halls:
            f.write(encode_ops(h) + '\n')


def cstr(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def write_cpp(entries, path):
    lines = []
    lines.append('// Space-group settings table: the 612 named settings of Spgr_Info, in table order.')
    lines.append('//')
    lines.append('// Generated by tools/make_sym_table_spgr.py; do not edit by hand.')
    lines.append('// Sources: International Tables for Crystallography Vol. B, Table A1.4.2.7 (Hall')
    lines.append('// symbols, setting codes and order of the 530 settings) and Vol. A (symbols and')
    lines.append('// asymmetric units), as given by %s.' % TOOL_VERSIONS)
    lines.append('// Asymmetric units in 24ths: lower x, y, z, then upper x, y, z.')
    lines.append('#include "TSLB_sym_table.h"')
    lines.append('')
    lines.append('namespace symmetry_tables::detail {')
    lines.append('')
    lines.append('const spgr_row spgr_rows[num_spgr_info] = {')
    for i, e in enumerate(entries):
        b = ', '.join(str(v) for v in e['box'])
        row = '    {%d, %s, %s, %d, %d, {%s}, %s},' % (e['number'], cstr(e['hm']), cstr(e['hall']),
                                                    e['laue'], e['pg'], b, cstr(e['code']))
        note = ''
        if e.get('note'):
            note = ' (%s)' % e['note']
        lines.append(row + ' // %d %s%s' % (i + 1, e['hm'], note))
    lines.append('};')
    lines.append('')
    lines.append('}  // namespace symmetry_tables::detail')
    with open(path, 'w') as f:
        f.write('\n'.join(lines) + '\n')


def main():
    st = standard_settings()
    entries = finalize(build_entries(st))
    for e in entries:
        assert len(e['hm']) <= 12 and len(e['hall']) <= 16 and len(e['code']) <= 5, e['hm']
        assert 1 <= e['laue'] <= 14 and 1 <= e['pg'] <= 39
    entries[112]['note'] = 'no. 13 kept at its place; the symbol and Hall symbol are of group 15'
    for i in (361, 399, 428):
        entries[i]['note'] = 'box holds an asymmetric unit of its own Hall symbol'
    # every box holds an image of every point
    for e in entries:
        assert Coverage(e['hall'], npoints=2000, seed=7).holds(e['box']), e['hm']
    write_cpp(entries, os.path.join(ROOT, 'tesslib', 'TSLB_sym_table_spgr.cpp'))
    halls = []
    for e in entries:
        if e['hall'] not in halls:
            halls.append(e['hall'])
    write_ops_fixture(halls, os.path.join(ROOT, 'tests', 'data', 'sym_table', 'hall_ops.txt'))


if __name__ == '__main__':
    main()
