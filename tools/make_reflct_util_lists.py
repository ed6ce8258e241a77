#!/usr/bin/python3
"""Reference reflection lists of a set of space groups from cctbx.

For each group (every Laue class, every centring letter, unique axes b, c and
a, hexagonal and rhombohedral axes, centres at and off the origin, acentric
groups for the case without Friedel's law) and a cell of its system, every
reflection h of the sphere sin(theta)/lambda <= smax is taken from
miller.build_set on P 1, moved into cctbx's asymmetric unit of the group
(map_to_asu) and listed once per class of equivalents with:
  - the multiplicity with Friedel's law (multiplicities() of the set without
    anomalous flag) and without it (multiplicities() of the anomalous set:
    the orbit under the point group),
  - the absence flag (sys_absent_flags()),
  - the d-spacing (d_spacings()).
The script checks that the classes that are not absent are exactly those of
miller.build_set on the group itself, with the same multiplicities.

Output: tests/data/reflct_util/reflection_lists.txt
  group|<table symbol>|<Hall symbol>|a b c alpha beta gamma|smin smax
  h k l mult_friedel mult_no_friedel absent d
  end

Run: /usr/bin/python3 tools/make_reflct_util_lists.py  (from the top folder)
"""
import importlib.metadata as md

from cctbx import crystal, miller, sgtbx, uctbx
from cctbx.array_family import flex

OUT = "tests/data/reflct_util/reflection_lists.txt"

# table symbol, Hall symbol, cell, smin, smax
GROUPS = [
    ("P 1", "P 1", (5.1, 6.2, 7.3, 81.0, 97.0, 103.0), 0.0, 0.33),
    ("C 1 2/C 1", "-C 2yc", (9.8, 5.6, 7.4, 90.0, 104.3, 90.0), 0.0, 0.42),
    ("P 1 1 21", "P 2c", (5.3, 6.9, 4.8, 90.0, 90.0, 113.5), 0.0, 0.41),
    ("P 21/B 1 1", "-P 2xab", (4.7, 7.8, 6.6, 96.4, 90.0, 90.0), 0.0, 0.43),
    ("C 2 1 1", "C 2x", (7.1, 6.3, 5.2, 101.7, 90.0, 90.0), 0.12, 0.437),
    ("F D D D", "-F 2uv 2vw", (8.3, 11.2, 14.9, 90.0, 90.0, 90.0), 0.0, 0.37),
    ("P N N N:1", "P 2 2 -1n", (6.4, 7.1, 5.9, 90.0, 90.0, 90.0), 0.0, 0.45),
    ("A B A 2", "A 2 -2ac", (6.1, 7.7, 8.2, 90.0, 90.0, 90.0), 0.0, 0.44),
    ("I 41/A:1", "I 4bw -1bw", (5.2, 5.2, 11.7, 90.0, 90.0, 90.0), 0.0, 0.47),
    ("I -4 2 D", "I -4 2bw", (5.9, 5.9, 10.3, 90.0, 90.0, 90.0), 0.0, 0.46),
    ("R -3", "-R 3", (5.0, 5.0, 13.8, 90.0, 90.0, 120.0), 0.0, 0.48),
    ("R 3:R", "P 3*", (5.6, 5.6, 5.6, 57.3, 57.3, 57.3), 0.0, 0.47),
    ("P 3 2 1", "P 3 2\"", (4.9, 4.9, 5.4, 90.0, 90.0, 120.0), 0.0, 0.52),
    ("R -3 M:R", "-P 3* 2", (5.3, 5.3, 5.3, 61.7, 61.7, 61.7), 0.0, 0.51),
    ("P -3 1 C", "-P 3 2c", (6.1, 6.1, 7.3, 90.0, 90.0, 120.0), 0.0, 0.47),
    ("P 63/M", "-P 6c", (6.8, 6.8, 4.1, 90.0, 90.0, 120.0), 0.0, 0.53),
    ("P 61 2 2", "P 61 2 (0 0 -1)", (4.4, 4.4, 10.9, 90.0, 90.0, 120.0), 0.0, 0.52),
    ("P A -3", "-P 2ac 2ab 3", (5.4321, 5.4321, 5.4321, 90.0, 90.0, 90.0), 0.0, 0.61),
    ("F D -3 M", "-F 4vw 2vw 3", (8.71, 8.71, 8.71, 90.0, 90.0, 90.0), 0.0, 0.47),
    ("P N -3 N:1", "P 4 2 3 -1n", (6.93, 6.93, 6.93, 90.0, 90.0, 90.0), 0.0, 0.52),
    ("I -4 3 D", "I -4bd 2c 3", (7.37, 7.37, 7.37, 90.0, 90.0, 90.0), 0.0, 0.55),
]


def lists_of(hall, cell, smin, smax):
    group = sgtbx.space_group(hall)
    sym = crystal.symmetry(unit_cell=uctbx.unit_cell(cell),
                           space_group_info=sgtbx.space_group_info(group=group))
    d_min = 1.0 / (2.0 * smax)
    everything = miller.build_set(crystal.symmetry(unit_cell=sym.unit_cell(),
                                                   space_group_symbol="P 1"),
                                  anomalous_flag=True, d_min=d_min)
    laue = miller.set(sym, everything.indices(), anomalous_flag=False).map_to_asu()
    unique = sorted(set(tuple(h) for h in laue.indices()))
    reps = miller.set(sym, flex.miller_index(unique), anomalous_flag=False)
    mult = dict(zip(reps.indices(), reps.multiplicities().data()))
    absent = dict(zip(reps.indices(), reps.sys_absent_flags().data()))
    d = dict(zip(reps.indices(), reps.d_spacings().data()))
    # Without Friedel's law: the orbit of h under the point group.
    anom = miller.set(sym, reps.indices(), anomalous_flag=True)
    mult_anom = dict(zip(reps.indices(), anom.multiplicities().data()))
    rows = []
    for h in reps.indices():
        s = 0.5 / d[h]
        if s < smin:
            continue
        for edge in (smin, smax):
            if edge > 0 and abs(s - edge) < 2e-5:
                raise SystemExit("%s: %s lies on the range edge" % (hall, h))
        rows.append((h, mult[h], mult_anom[h], bool(absent[h]), d[h]))
    # The classes kept must be those that build_set gives on the group.
    kept = miller.build_set(sym, anomalous_flag=False, d_min=d_min)
    kept_mult = dict(zip(kept.indices(), kept.multiplicities().data()))
    if smin > 0:
        kept_mult = {h: m for h, m in kept_mult.items()
                     if 0.5 / sym.unit_cell().d(h) >= smin}
    mine = {h: m for h, m, _, a, _ in rows if not a}
    if mine != kept_mult:
        raise SystemExit("%s: the present classes differ from build_set" % hall)
    kept_anom = miller.build_set(sym, anomalous_flag=True, d_min=d_min).multiplicities()
    anom_mult = dict(zip(kept_anom.indices(), kept_anom.data()))
    for h, _, ma, a, _ in rows:
        if a:
            continue
        for k in (h, tuple(-x for x in h)):
            mk = miller.set(sym, flex.miller_index([k]), anomalous_flag=True).map_to_asu().indices()[0]
            if anom_mult.get(mk) != ma:
                raise SystemExit("%s: anomalous multiplicity of %s" % (hall, h))
    return rows


def main():
    lines = ["# cctbx %s via tools/make_reflct_util_lists.py: one line per class of "
             "equivalents in sin(theta)/lambda smin..smax: h k l (cctbx asu), multiplicity "
             "with and without Friedel's law, sys_absent flag, d (angstrom)" % md.version("cctbx")]
    for symbol, hall, cell, smin, smax in GROUPS:
        rows = lists_of(hall, cell, smin, smax)
        lines.append("group|%s|%s|%s|%g %g" % (symbol, hall, " ".join("%g" % x for x in cell),
                                                smin, smax))
        for h, m, ma, a, d in sorted(rows):
            lines.append("%d %d %d %d %d %d %.6f" % (h[0], h[1], h[2], m, ma, int(a), d))
        lines.append("end")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
