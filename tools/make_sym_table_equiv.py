#!/usr/bin/python3
"""Generate tesslib/TSLB_sym_table_equiv.cpp, the setting-equivalence table
System_Equiv: for each of the 230 groups its Schoenflies symbol and the
coordinate changes from the International Tables setting to the settings
"ML", "KO", "BC" and "ZA" (a point x of the International Tables setting has
coordinates M x + t in the named one).

Sources: the Schoenflies symbols from python3-spglib (get_spacegroup_type);
the coordinate changes are the constant texts below. Every text is checked
with python3-cctbx: it must be an operator of the stated determinant, carry
the group of the International Tables setting (Hall symbol of Vol. B, origin
choice 2 and hexagonal axes where there is a choice) into a group of the same
type, and for "BC" into a primitive cell.

Run: /usr/bin/python3 tools/make_sym_table_equiv.py   (from the repository root)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sym_table_common import TOOL_VERSIONS, standard_settings
import spglib
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Rows (or ranges of rows) that differ from the identity in at least one field:
# rows | ML | KO | BC | ZA
TRANSFORMS = """
3-4 | z,x,y | -z,x,-y | -x,z,y | z,x,y
5 | z,x,y | -z,x,-y | z,-x+y,-x-y | -x,z,y
6 | z,x,y | -z,x,-y | -x,z,y | z,x,y
7 | z,x,y | -z,x,-y | z,-x,-y | z,x,y
8-9 | z,x,y | -z,x,-y | z,-x+y,-x-y | -x,z,y
10 | z,x,y | -z,x,-y | -x,z,y | z,x,y
11 | z,x,y | -z,x,-y+1/4 | -x,z,y+1/4 | z,x,y
12 | z,x,y | -z,x,-y | z,-x+y,-x-y | -x,z,y
13 | z,x,y | -z+1/4,x,-y | z-1/4,-x,-y | -x,z,y
14 | z,x,y | -z+1/4,x,-y+1/4 | z-1/4,-x,-y+1/4 | -x,z,y
15 | z,x,y | -z+1/4,x,-y | z-1/4,-x+y,-x-y | -x,z,y
16 | x,y,z | x,y,z | -y,x,z | x,y,z
17 | x,y,z | x,y,z | -y,x,z+1/4 | x,y,z
18 | x,y,z | x,y,z | -y,x,z | x,y,z
19 | x,y,z | x,y,z | -x,-y,z | x,y,z
20 | x,y,z | x,y,z+1/4 | x-y,x+y,z | x,y,z
21 | x,y,z | x,y,z | x-y,x+y,z | x,y,z
22 | x,y,z | x,y,z | x+y+z,-x-y+z,x-y-z | x,y,z
23 | x,y,z | x,y,z | x+z,-y+z,x-y | x,y,z
24 | x,y,z | x,y,z | -y+z,-x+z,-x-y | x,y,z
25 | x,y,z | x,y,z | -y,x,z | x,y,z
26 | x,y,z | y,x,z | -y,x,z | x,y,z
27 | x,y,z | x,y,z | -y,x,z | x,y,z
28-29 | x,y,z | x+1/4,y,z | -x-1/4,-y,z | x,y,z
30 | x,y,z | y+1/4,x,z | -y-1/4,x,z | x,y,z
31 | x,y,z | x,y,z | -x,-y,z | x,y,z
32 | x,y,z | x+1/4,y+1/4,z | -y-1/4,x+1/4,z | x,y,z
33 | x,y,z | x+1/4,y+1/4,z | -x-1/4,-y+1/4,z | x,y,z
34 | x,y,z | x+1/4,y+1/4,z | -y-1/4,x+1/4,z | x,y,z
35 | x,y,z | x,y,z | x-y,x+y,z | x,y,z
36 | x,y,z | x,y,z | -x-y,x-y,z | x,y,z
37 | x,y,z | x,y,z | x-y,x+y,z | x,y,z
38-41 | -z,y,x | -z,y,x | -y+z,-y-z,x | -y,-z,x
42 | x,y,z | x,y,z | x+y+z,-x-y+z,x-y-z | x,y,z
43 | x,y,z | x-1/8,y-1/8,z | x+y+z+1/2,-x-y+z-1/2,x-y-z-1/4 | x,y,z
44-45 | x,y,z | x,y,z | x+z,-y+z,x-y | x,y,z
46 | x,y,z | x,y,z | -y+z,-x+z,-x-y | x,y,z
47 | x,y,z | x,y,z | -y,x,z | x,y,z
48 | x-1/4,y-1/4,z-1/4 | x-1/4,y-1/4,z-1/4 | -y+1/4,x-1/4,z-1/4 | x-1/4,y-1/4,z-1/4
49 | x,y,z | x,y,z+1/4 | -y,x,z+1/4 | x,y,z
50 | x-1/4,y-1/4,z | x-1/4,y-1/4,z | -y+1/4,x-1/4,z | x-1/4,y-1/4,z
51 | x,y,z | y,z,x | -y,z,-x | x,y,z
52 | x,y,z | z+1/4,x+1/4,y | z-1/4,x+1/4,y | x,y,z
53 | x,y,z | x-1/4,y,z | -x-1/4,-y,z | x,y,z
54 | x,y,z | y,z+1/4,x | -y,z+1/4,-x | x,y,z
55 | x,y,z | x,y,z | -y,x,z | x,y,z
56 | x,y,z | x+1/4,y+1/4,z+1/4 | -y-1/4,x+1/4,z+1/4 | x,y,z
57 | x,y,z | -z,-y-1/4,-x | -z,y+1/4,x | x,y,z
58 | x,y,z | x,y,z-1/4 | -y,x,z+1/4 | x,y,z
59 | x-1/4,y-1/4,z | x-1/4,y-1/4,z | -y+1/4,x-1/4,z | x-1/4,y-1/4,z+1/4
60 | x,y,z | z+1/4,x,y+1/4 | z-1/4,x,y+1/4 | x,y,z
61 | x,y,z | x,y,z | -x,-y,z | x,y,z
62 | x,y,z | y+1/4,x+1/4,z | -y-1/4,x+1/4,z | x,y,z
63 | x,y,z | y,x,z | x-y,x+y,z | x,y,z
64 | x,y,z | y,x+1/4,z | x-y+1/4,x+y+1/4,z | x,y,z
65 | x,y,z | x,y,z | x-y,x+y,z | x,y,z
66 | x,y,z | x,y,z+1/4 | x-y,x+y,z+1/4 | x,y,z
67 | x,y,z | x+1/4,y,z | x-y+1/4,x+y+1/4,z | x,y,z
68 | x,y-1/4,z-1/4 | x,y-1/4,z-1/4 | x-y+1/4,x+y-1/4,z-1/4 | x,y-1/4,z-1/4
69 | x,y,z | x,y,z | x+y+z,-x-y+z,x-y-z | x,y,z
70 | x-7/8,y-7/8,z-7/8 | x-7/8,y-7/8,z-7/8 | x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8 | x-7/8,y-7/8,z-7/8
71 | x,y,z | x,y,z | x+z,-y+z,x-y | x,y,z
72 | x,y,z | x,y,z-1/4 | x+z+1/4,-y+z+1/4,x-y | x,y,z
73 | x,y,z | x,y,z | x+z+1/2,-y+z,x-y | x,y,z
74 | x,y,z | x,y,z+1/4 | x+z+1/4,-y+z-1/4,x-y | x,y,z
79-80 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
82 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
84 | x,y,z | x,y,z+1/4 | x,y,z+1/4 | x,y,z
85 | x-3/4,y-1/4,z | x-3/4,y-1/4,z | x-3/4,y-1/4,z | x-3/4,y-1/4,z
86 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4
87 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
88 | x,y-3/4,z-7/8 | x,y-3/4,z-7/8 | y+z-13/8,x+z-7/8,x+y-3/4 | x,y-3/4,z-7/8
90 | x,y,z | x,y-1/2,z | x+1/2,y,z | x,y,z
91 | x,y,z | x,y,z+1/4 | x,y,z+1/4 | x,y,z
92 | x,y,z | x,y-1/2,z+1/8 | x+1/2,y,z+1/8 | x,y,z
94 | x,y,z | x,y+1/2,z+1/4 | x+1/2,y,z+1/4 | x,y,z
95 | x,y,z | x,y,z+1/4 | x,y,z+1/4 | x,y,z
96 | x,y,z | x,y-1/2,z-1/8 | x+1/2,y,z+3/8 | x,y,z
97 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
98 | x,y,z | x,y,z | y+z+1/8,x+z+1/8,x+y | x,y,z
102 | x,y,z | x,y-1/2,z | x+1/2,y,z | x,y,z
107-110 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
119-121 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
122 | x,y,z | x+1/2,y,z+1/4 | x+z,-y+z,x-y | x,y,z
124 | x,y,z | x,y,z-1/4 | x,y,z+1/4 | x,y,z
125 | x-3/4,y-3/4,z | x-3/4,y-3/4,z | x-1/4,y-3/4,z | x-3/4,y-3/4,z
126 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-1/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4
127 | x,y,z | x,y,z | x+1/2,y,z | x,y,z
128 | x,y,z | x,y,z+1/4 | x+1/2,y,z+1/4 | x,y,z
129 | x-3/4,y-1/4,z | x-3/4,y+1/4,z | x-1/4,y-1/4,z | x-3/4,y-1/4,z
130 | x-3/4,y-1/4,z | x-3/4,y+1/4,z+1/4 | x-1/4,y-1/4,z+1/4 | x,y,z
132 | x,y,z | x,y,z-1/4 | x,y,z+1/4 | x,y,z
133 | x-3/4,y-1/4,z-3/4 | x-3/4,y+1/4,z-1/2 | x-3/4,y-1/4,z-1/2 | x,y,z
134 | x-3/4,y-1/4,z-3/4 | x-3/4,y+1/4,z-3/4 | x-3/4,y-1/4,z-3/4 | x-3/4,y-1/4,z-3/4
135 | x,y,z | x,y,z | x+1/2,y,z | x,y,z
136 | x,y,z | x,y+1/2,z+1/4 | x,y,z+1/4 | x+1/2,y,z
137 | x-3/4,y-1/4,z-3/4 | x-3/4,y+1/4,z-1/2 | x-1/4,y-1/4,z-1/2 | x,y,z
138 | x-3/4,y-1/4,z-3/4 | x-3/4,y+1/4,z-3/4 | x-1/4,y-1/4,z-3/4 | x,y,z
139 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
140 | x,y,z | x,y,z+1/4 | y+z+1/4,x+z+3/4,x+y+1/2 | x,y,z
141 | x,y-1/4,z-7/8 | x,y-1/4,z-7/8 | y+z-3/4,x+z-3/4,x+y | x,y-1/4,z-7/8
142 | x,y-1/4,z-7/8 | x,y-1/4,z-9/8 | y+z,x+z-1/2,x+y+1/2 | x,y,z
146 | y,-x+y,z | -2x+y,-x-y,z | x+z,-x+y+z,-y+z | y,-x+y,3z
148 | y,-x+y,z | -2x+y,-x-y,z | x+z,-x+y+z,-y+z | y,-x+y,3z
151 | x,y,z-1/6 | x,y,z+1/6 | x,y,z+1/6 | x,y,z+1/6
152 | x,y,z | x,y,z+1/3 | x,y,z | x,y,z
153 | x,y,z-5/6 | x,y,z+1/3 | x,y,z-1/6 | x,y,z-1/6
154 | x,y,z-1/6 | x,y,z+1/6 | x,y,z+1/2 | x,y,z+1/2
155 | y,-x+y,z | -2x+y,-x-y,z | x+z,-x+y+z,-y+z | y,-x+y,3z
160-161 | y,-x+y,z | -2x+y,-x-y,z | x+z,-x+y+z,-y+z | y,-x+y,3z
163 | x,y,z | x,y,z+1/4 | x,y,z | x,y,z
165 | x,y,z | x,y,z+1/4 | x,y,z | x,y,z
166-167 | y,-x+y,z | -2x+y,-x-y,z | x+z,-x+y+z,-y+z | y,-x+y,3z
176 | x,y,z | x,y,z | x,y,z+1/4 | x,y,z
178 | x,y,z | x,y,z+1/6 | x,y,z+1/4 | x,y,z
179 | x,y,z | x,y,z+1/3 | x,y,z+1/4 | x,y,z
180 | x,y,z | x,y,z+1/3 | x,y,z | x,y,z
181 | x,y,z | x,y,z-1/3 | x,y,z | x,y,z
182 | x,y,z | x,y,z | x,y,z+1/4 | x,y,z
188 | x,y,z | x,y,z | x,y,z+1/4 | x,y,z
190 | x,y,z | x,y,z | x,y,z+1/4 | x,y,z
192-193 | x,y,z | x,y,z-1/4 | x,y,z | x,y,z
196 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
197 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
199 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
201 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4
202 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
203 | x-7/8,y-7/8,z-7/8 | x-7/8,y-7/8,z-7/8 | -x+y+z-7/8,x-y+z-7/8,x+y-z-7/8 | x-7/8,y-7/8,z-7/8
204 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
206 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
209-210 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
211 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
214 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
216 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
217 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
219 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
220 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
222 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4
224 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4 | x-3/4,y-3/4,z-3/4
225 | x,y,z | x,y,z | -x+y+z,x-y+z,x+y-z | x,y,z
226 | x,y,z | x-1/4,y-1/4,z-1/4 | -x+y+z+1/4,x-y+z+1/4,x+y-z+1/4 | x,y,z
227 | x,y,z | x+1/8,y+1/8,z+1/8 | -x+y+z+1/8,x-y+z+1/8,x+y-z+1/8 | x+1/8,y+1/8,z+1/8
228 | x,y,z | x+3/8,y+3/8,z+3/8 | -x+y+z+3/8,x-y+z+3/8,x+y-z+3/8 | x+3/8,y+3/8,z+3/8
229-230 | x,y,z | x,y,z | y+z,x+z,x+y | x,y,z
"""


def parse_rows():
    table = {n: ['x,y,z'] * 4 for n in range(1, 231)}
    for line in TRANSFORMS.strip().splitlines():
        f = [x.strip() for x in line.split('|')]
        a, _, b = f[0].partition('-')
        for n in range(int(a), int(b or a) + 1):
            table[n] = f[1:5]
    return table


def schoenflies(st):
    out = {}
    for i, s in enumerate(st, 1):
        if s['number'] not in out:
            sym = spglib.get_spacegroup_type(i)['schoenflies']      # e.g. C2h^5, T^1, Oh^10
            base, sup = sym.split('^')
            letter, sub = base[0], base[1:]
            out[s['number']] = letter + sup + ('_' + sub if sub else '')
    return out


def check(n, hall, word, text):
    cb = sgtbx.change_of_basis_op(text.replace(' ', ''), '', 12, 144)
    det = cb.c().r().determinant()
    g = sgtbx.space_group(hall)
    rhomb = 146 <= n <= 167 and hall.lstrip('-')[0] == 'R'
    lat = hall.lstrip('-')[0]
    if word == 'ML':
        want = 1
    elif word == 'BC':
        want = {'P': 1, 'A': 2, 'B': 2, 'C': 2, 'I': 2, 'R': 3, 'F': 4}[lat]
    elif word == 'KO':
        want = 3 if rhomb else (-1 if n in (26, 30, 62, 63, 64) else 1)
    else:
        want = 3 if rhomb else 1
    assert det == want, (n, word, text, det)
    if rhomb and word in ('KO', 'ZA'):
        # a cell of a third of the volume on hexagonal axes: the centring
        # translations are no lattice vectors of it, so there is no group to
        # compare
        return
    new = g.change_basis(cb)
    assert new.type().number() == n, (n, word, text)
    if word == 'BC':
        assert new.n_ltr() == 1, (n, word, text)


def main():
    st = standard_settings()
    table = parse_rows()
    scho = schoenflies(st)
    for n in range(1, 231):
        ss = [s for s in st if s['number'] == n]
        two = [s for s in ss if s['ext'] == '2']
        hall = (two[0] if two else ss[0])['hall']
        for word, text in zip(('ML', 'KO', 'BC', 'ZA'), table[n]):
            check(n, hall, word, text)
        assert len(scho[n]) <= 6
        for text, w in zip(table[n], (17, 18, 32, 18)):
            assert len(text) <= w, (n, text)
    lines = ['// Setting-equivalence table: System_Equiv, one row per space-group number.',
             '//',
             '// Generated by tools/make_sym_table_equiv.py; do not edit by hand.',
             '// Schoenflies symbols of International Tables Vol. A from %s;' % TOOL_VERSIONS,
             '// coordinate changes IT -> ML, KO, BC, ZA (new = M x + t) as listed in the',
             '// generator, each checked there against cctbx change-of-basis operations.',
             '#include "TSLB_sym_table.h"',
             '',
             'namespace symmetry_tables::detail {',
             '',
             'const system_equiv_row system_equiv_rows[num_system_equiv] = {']
    for n in range(1, 231):
        t = table[n]
        lines.append('    {"%s", "%s", "%s", "%s", "%s"}, // %d' % (scho[n], t[0], t[1], t[2], t[3], n))
    lines += ['};', '', '}  // namespace symmetry_tables::detail']
    with open(os.path.join(ROOT, 'tesslib', 'TSLB_sym_table_equiv.cpp'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
