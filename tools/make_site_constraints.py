#!/usr/bin/python3
"""Generate tests/data/pravon_codes/site_constraints.txt: the site and
displacement constraints of every special Wyckoff position of the 230
reference settings, for its representative and for one other member of its
orbit, from python3-cctbx (sgtbx.wyckoff_table, sgtbx.site_symmetry).

Each line: Hermann-Mauguin symbol (cctbx lookup symbol) TAB position x y z TAB the basis of the allowed
position shifts (site_constraints: one 3-vector per independent parameter,
vectors separated by ";") TAB the basis of the allowed u* (or beta) tensors
(adp_constraints: one 6-vector u11 u22 u33 u12 u13 u23 per independent
parameter).

Run: /usr/bin/python3 tools/make_site_constraints.py   (from the repository root)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sym_table_common import TOOL_VERSIONS
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GENERIC = (0.1234, 0.3456, 0.5678)


def vec(v):
    return ' '.join('0' if abs(x) < 5e-7 else '%.6g' % x for x in v)


def site_basis(sc, point):
    ind = list(sc.independent_params(all_params=point))
    base = sc.all_params(independent_params=tuple(ind))
    out = []
    for k in range(len(ind)):
        e = list(ind)
        e[k] += 1.0
        moved = sc.all_params(independent_params=tuple(e))
        out.append([moved[i] - base[i] for i in range(3)])
    return out


def adp_basis(ac):
    n = ac.n_independent_params()
    out = []
    for k in range(n):
        e = [0.0] * n
        e[k] = 1.0
        out.append(list(ac.all_params(tuple(e))))
    return out


def main():
    lines = ['# Site and ADP constraints of the special Wyckoff positions of the 230 reference settings, '
             'from %s (sgtbx.wyckoff_table, site_symmetry.site_constraints(), adp_constraints()); '
             'written by tools/make_site_constraints.py' % TOOL_VERSIONS,
             '# Hermann-Mauguin symbol TAB x y z TAB position-shift basis (3-vectors, ";") TAB beta basis (6-vectors, ";")']
    for n in range(1, 231):
        info = sgtbx.space_group_info(n)
        sg = info.group()
        uc = info.any_compatible_unit_cell(volume=1000)
        symbol = info.type().lookup_symbol()
        table = info.wyckoff_table()
        for i in range(table.size()):
            pos = table.position(i)
            if pos.multiplicity() == sg.order_z():
                continue
            rep = pos.special_op() * GENERIC
            points = [tuple(rep)]
            for op in sg.all_ops():
                other = op * rep
                if max(abs(((other[j] - rep[j]) + 0.5) % 1.0 - 0.5) for j in range(3)) > 1e-3:
                    points.append(tuple(x - int(x // 1) for x in other))
                    break
            for p in points:
                ss = sgtbx.site_symmetry(uc, sg, p, min_distance_sym_equiv=0.01)
                s = site_basis(ss.site_constraints(), p)
                a = adp_basis(ss.adp_constraints())
                lines.append('%s\t%s\t%s\t%s' % (symbol, vec(p), ';'.join(vec(v) for v in s),
                                                 ';'.join(vec(v) for v in a)))
    with open(os.path.join(ROOT, 'tests/data/pravon_codes/site_constraints.txt'), 'w') as f:
        f.write('\n'.join(lines) + '\n')


main()
