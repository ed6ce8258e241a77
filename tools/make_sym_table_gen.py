#!/usr/bin/python3
"""Generate tesslib/TSLB_sym_table_gen.cpp, the generators of the 230 space
groups in the standard settings of International Tables Vol. A, and the
fixture tests/data/sym_table/it_generators_ref.txt.

Sources: the general positions of International Tables Vol. A in their order
and with their translations, as python3-ase (ase.spacegroup, spacegroup.dat)
lists them; the generators are those Vol. A selects, (2), (3), (5), (13) ...
of that list by point group, preceded by the centring translations and
followed by -x,-y,-z for a centrosymmetric group. Symbols from python3-cctbx.
The group each text generates is checked against python3-cctbx
space_group(Hall symbol) of the setting.

Run: /usr/bin/python3 tools/make_sym_table_gen.py   (from the repository root)
"""
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sym_table_common import standard_settings, all_ops_frac, _deb_version
from make_sym_table_spgr import table_hm

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

CENTRINGS = {'P': [], 'C': ['x+1/2,y+1/2,z'], 'A': ['x,y+1/2,z+1/2'], 'B': ['x+1/2,y,z+1/2'],
             'I': ['x+1/2,y+1/2,z+1/2'], 'F': ['x+1/2,y+1/2,z', 'x+1/2,y,z+1/2'],
             'R': ['x+1/3,y+2/3,z+2/3']}


def op_text(r, t):
    out = []
    for i in range(3):
        s = ''
        for j, c in enumerate('xyz'):
            v = int(round(r[i][j]))
            if v == 1:
                s += ('+' if s else '') + c
            elif v == -1:
                s += '-' + c
            elif v != 0:
                raise AssertionError(r)
        f = Fraction(float(t[i])).limit_denominator(12) % 1
        if f != 0:
            s += '+' + str(f)
        out.append(s)
    return ','.join(out)


def selected(number, norder):
    """Positions in the list of general positions (of the rotation part for a
    centrosymmetric group) of the generators Vol. A selects."""
    if norder == 1:
        return []
    if number <= 15:
        return [2]
    if number <= 142:
        return {4: [2, 3], 8: [2, 3, 5]}[norder] if number >= 75 else [2, 3]
    if number <= 194:
        return {3: [2], 6: [2, 4], 12: [2, 4, 7]}[norder]
    return {12: [2, 3, 5], 24: [2, 3, 5, 13]}[norder]


def short_symbol(s):
    hm = s['hm']
    p = hm.split()
    if 3 <= s['number'] <= 15:
        return p[0] + ' ' + p[2]
    return hm


def parse_xyz(text):
    """(R, t) of an x,y,z text of the generator form."""
    import re
    R, t = [], []
    for c in text.split(','):
        row = [0, 0, 0]
        tr = Fraction(0)
        for sign, body in re.findall(r'([+-]?)([^+-]+)', c):
            s = -1 if sign == '-' else 1
            if body in 'xyz':
                row['xyz'.index(body)] += s
            else:
                tr += s * Fraction(body)
        R.append(row)
        t.append(tr % 1)
    return R, t


def closure(gens):
    """Every operator generated, modulo lattice translations."""
    def mul(a, b):
        (Ra, ta), (Rb, tb) = a, b
        R = tuple(tuple(sum(Ra[i][k] * Rb[k][j] for k in range(3)) for j in range(3)) for i in range(3))
        t = tuple((sum(Ra[i][k] * tb[k] for k in range(3)) + ta[i]) % 1 for i in range(3))
        return R, t
    ident = (((1, 0, 0), (0, 1, 0), (0, 0, 1)), (Fraction(0),) * 3)
    gens = [(tuple(tuple(r) for r in R), tuple(t)) for R, t in gens]
    group = {ident}
    frontier = [ident]
    while frontier:
        new = []
        for a in frontier:
            for g in gens:
                c = mul(a, g)
                if c not in group:
                    group.add(c)
                    new.append(c)
        frontier = new
    return group


def main():
    from ase.spacegroup import Spacegroup
    st = standard_settings()
    texts, refs = [], []
    for n in range(1, 231):
        ss = [s for s in st if s['number'] == n]
        two = [s for s in ss if s['ext'] == '2']
        s = two[0] if two else ss[0]
        sg = Spacegroup(n, 2 if two else 1)
        ops = list(zip(sg.rotations, sg.translations))
        gens = list(CENTRINGS[s['hm'][0]])
        if n == 1:
            gens = ['x,y,z']
        gens += [op_text(*ops[i - 1]) for i in selected(n, len(ops))]
        if sg.centrosymmetric:
            gens.append('-x,-y,-z')
        sym = short_symbol(s)
        assert len(sym) <= 10, sym
        sep = '; '
        if n in (227, 228):
            body = gens[0] + '; ' + ';'.join(gens[1:])
        else:
            body = sep.join(gens)
        text = sym.ljust(10) + ': ' + body
        assert len(text) <= 120, (n, len(text))
        # the list generates the group of the setting
        got = closure([parse_xyz(g) for g in [x.strip() for x in body.split(';')]])
        want = set((tuple(tuple(r[3 * i:3 * i + 3]) for i in range(3)), t)
                   for r, t in all_ops_frac(s['hall']))
        assert got == want, (n, text)
        texts.append(text)
        refs.append((n, s['hall'], table_hm(s)))
    lines = ['// Generator table of the International Tables: IT_Generators, one text per group.',
             '//',
             '// Generated by tools/make_sym_table_gen.py; do not edit by hand.',
             '// Source: International Tables for Crystallography Vol. A, general positions and',
             '// the generators it selects for the standard setting (unique axis b, cell choice 1,',
             '// origin choice 2, hexagonal axes), as listed by python3-ase %s;' % _deb_version('python3-ase'),
             '// symbols from python3-cctbx %s.' % _deb_version('python3-cctbx'),
             '#include "TSLB_sym_table.h"',
             '',
             'namespace symmetry_tables::detail {',
             '',
             'const char* const it_generator_texts[num_it_generators] = {']
    for n, t in enumerate(texts, 1):
        lines.append('    "%s", // %d' % (t, n))
    lines += ['};', '', '}  // namespace symmetry_tables::detail']
    with open(os.path.join(ROOT, 'tesslib', 'TSLB_sym_table_gen.cpp'), 'w') as f:
        f.write('\n'.join(lines) + '\n')
    with open(os.path.join(ROOT, 'tests', 'data', 'sym_table', 'it_generators_ref.txt'), 'w') as f:
        f.write('# Setting of the generator text of each group: number TAB Hall symbol TAB\n')
        f.write('# symbol of the settings table; operators in hall_ops.txt (python3-cctbx).\n')
        f.write('# Written by tools/make_sym_table_gen.py.\n')
        for n, h, hm in refs:
            f.write('%d\t%s\t%s\n' % (n, h, hm))


if __name__ == '__main__':
    main()
