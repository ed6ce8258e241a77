#!/usr/bin/python3
"""Site symmetry of the special Wyckoff positions of the Wyckoff table.

Every representative text of tesslib/TSLB_sym_table_wyckoff.cpp is evaluated
at x = 0.1123, y = 0.2347, z = 0.3461; the point is then described by
python3-cctbx: sgtbx.site_symmetry (multiplicity, the order of the site
point group, the displacement constraints adp_constraints() as a basis of
the allowed beta11, beta22, beta33, beta12, beta13, beta23), the Wyckoff
letter wyckoff_table().mapping(site_symmetry), and for a selection of rows
the orbit (sym_equiv_sites) in the conventional cell.

The group of a row is cctbx's group of its key (":1", ":2" and ":R" as cctbx
settings, R keys without suffix on hexagonal axes, short monoclinic keys
with unique axis b).

Line (TAB separated): key, position number k (1-based, the k-th letter of
the table), cctbx letter, multiplicity, site order, the constraint basis
(vectors separated by ";", components by ",", a zero left empty), and the orbit points
("x,y,z" separated by blanks) or "-".

Run: /usr/bin/python3 tools/make_symmetry_orbits.py  (from the top folder)
"""
import importlib.metadata as md
import os
import re
from fractions import Fraction

from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "symmetry", "orbits_sites.txt")
PARAMS = {"x": 0.1123, "y": 0.2347, "z": 0.3461}
ORBIT_ROWS = {"P -1", "P 21/C", "C 2/M", "P N N N:1", "P N N N:2", "C M C A", "P 4/N M M:2",
              "I 4 2 2", "P 42/N B C:1", "I 41/A M D:2", "R -3 M", "R -3 M:R", "P -6 2 C",
              "P 63/M M C", "F D -3 M:1", "F D -3 M:2", "I A -3 D"}


def rows():
    text = open(os.path.join(ROOT, "tesslib", "TSLB_sym_table_wyckoff.cpp")).read()
    out = []
    for m in re.finditer(r'\{"([^"]+)", (\d+), \{([^}]*)\}\}', text):
        reps = re.findall(r'"([^"]*)"', m.group(3))
        assert len(reps) == int(m.group(2)), m.group(1)
        out.append((m.group(1), reps))
    assert len(out) == 273, len(out)
    return out


def cctbx_symbol(key):
    base, _, ext = key.partition(":")
    w = base.split()
    sym = " ".join([w[0]] + [x.lower() for x in w[1:]])
    if not ext and w[0] == "R":
        ext = "H"
    return sym + (" :" + ext if ext else "")


def evaluate(text):
    point = []
    for comp in text.split(","):
        expr = re.sub(r"(\d)([xyz])", r"\1*\2", comp)
        point.append(eval(expr, {}, dict(PARAMS)))
    return tuple(point)


def frac(v):
    f = Fraction(v).limit_denominator(12)
    assert abs(float(f) - v) < 1e-9, v
    return str(f)


def main():
    versions = "cctbx %s" % md.version("cctbx")
    lines = ["# %s via tools/make_symmetry_orbits.py: site_symmetry, wyckoff_table letter, "
             "adp_constraints and sym_equiv_sites of every special position of the Wyckoff table, "
             "evaluated at x=0.1123 y=0.2347 z=0.3461" % versions]
    for key, reps in rows():
        info = sgtbx.space_group_info(symbol=cctbx_symbol(key))
        cell = info.any_compatible_unit_cell(volume=1000)
        table = info.wyckoff_table()
        for k, rep in enumerate(reps, 1):
            site = evaluate(rep)
            ss = sgtbx.site_symmetry(cell, info.group(), site, min_distance_sym_equiv=0.05)
            assert ss.is_point_group_1() is False, (key, rep)
            letter = table.mapping(ss).position().letter()
            adp = ss.adp_constraints()
            n = adp.n_independent_params()
            basis = []
            for i in range(n):
                e = [0.0] * n
                e[i] = 1.0
                basis.append(",".join(frac(v) if v != 0 else "" for v in adp.all_params(e)))
            orbit = "-"
            if key in ORBIT_ROWS:
                pts = sgtbx.sym_equiv_sites(ss).coordinates()
                assert len(pts) == ss.multiplicity()
                orbit = " ".join(",".join("%.4f" % (c % 1.0) for c in p) for p in pts)
            lines.append("\t".join([key, str(k), letter, str(ss.multiplicity()),
                                    str(len(ss.matrices())), ";".join(basis), orbit]))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
