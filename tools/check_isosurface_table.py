#!/usr/bin/python3
"""Checks the isosurface case table as the C++ source holds it.

  /usr/bin/python3 tools/check_isosurface_table.py [fourier/graf/TSLB_Isosurface_table.cpp]

Reads the 256 rows of the C++ file (not the generator) and checks them from
the cube's geometry alone: every record uses exactly the edges its corners
cut; a record and its complement cut the same edges and the triangles of
record c >= 128 cover the outline of record 255 - c; group sizes match the
kinds; the outlines of the mixed records draw every side lying on a face
with two cut edges; the triangles of records 128-255 use each such side
exactly once and no side more than twice; the twelve six-edge records of
kind 1 hold three triangles; records 128-255 count 8, 31, 68 and 20 records
of one to four triangles; five records hold given triangles. Prints "ok" or
the faults and exits 1.
"""

import itertools
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EDGE_CORNERS = {1: (1, 2), 2: (2, 3), 3: (3, 4), 4: (4, 1), 5: (5, 6), 6: (6, 7),
                7: (7, 8), 8: (8, 5), 9: (1, 5), 10: (2, 6), 11: (4, 8), 12: (3, 7)}
FACES = [(1, 4, 5, 8), (2, 3, 6, 7), (1, 2, 5, 6), (3, 4, 7, 8), (1, 2, 3, 4), (5, 6, 7, 8)]
SIZE = {1: 3, 2: 4, 3: 7, 4: 10, 5: 4, 6: 7}
HEXAGONS = (23, 29, 43, 46, 54, 57, 71, 77, 99, 108, 113, 116)
EXAMPLES = {128: [(7, 8, 11)], 131: [(2, 4, 10), (4, 9, 10), (7, 8, 11)],
            240: [(9, 10, 11), (10, 11, 12)], 252: [(2, 4, 9), (2, 9, 10)], 254: [(1, 4, 9)]}


def face_edges(face):
    return {e for e, (a, b) in EDGE_CORNERS.items() if a in face and b in face}


def cut_edges(case):
    inside = lambda c: (case >> (c - 1)) & 1
    return {e for e, (a, b) in EDGE_CORNERS.items() if inside(a) != inside(b)}


def face_sides(case):
    """Sides on faces with exactly two cut edges, and the ambiguous faces' edges."""
    cut = cut_edges(case)
    sides, ambiguous = set(), []
    for f in FACES:
        on = face_edges(f) & cut
        if len(on) == 2:
            sides.add(frozenset(on))
        elif len(on) == 4:
            ambiguous.append(on)
    return sides, ambiguous


def lines(kind, group):
    g = group
    tri = lambda a, b, c: [(a, b), (b, c), (c, a)]
    quad = lambda a, b, c, d: [(a, b), (b, c), (c, d), (d, a)]
    if kind == 1:
        return tri(*g)
    if kind == 2:
        return quad(*g)
    if kind == 3:
        return tri(*g[:3]) + quad(*g[3:])
    if kind == 4:
        return tri(*g[:3]) + tri(*g[3:6]) + quad(*g[6:])
    if kind == 5:
        return tri(*g[:3]) + [(g[0], g[3])]
    return tri(*g[:3]) + tri(*g[3:6]) + [(g[3], g[6])]


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "fourier", "graf", "TSLB_Isosurface_table.cpp")
    rows = [tuple(int(v) for v in re.findall(r"-?\d+", m))
            for m in re.findall(r"^\s*\{(\d+, \d+, \{[\d, ]+\})\},", open(path).read(), re.M)]
    faults = []
    if len(rows) != 256:
        print("table has %d rows" % len(rows))
        return 1
    groups = {}
    for case, row in enumerate(rows):
        count, kind, edges = row[0], row[1], list(row[2:])
        used = [e for e in edges if e]
        if edges[:len(used)] != used:
            faults.append("%d: zero before an edge" % case)
        v = SIZE.get(kind, 0)
        if (count == 0) != (kind == 0) or len(used) != count * v or (case >= 128 and kind not in (0, 1)):
            faults.append("%d: %d groups of kind %d but %d edges" % (case, count, kind, len(used)))
            continue
        if set(used) != cut_edges(case):
            faults.append("%d: edges %s, cut %s" % (case, sorted(set(used)), sorted(cut_edges(case))))
        if cut_edges(case) != cut_edges(255 - case):
            faults.append("%d: complement cuts other edges" % case)
        groups[case] = (kind, [tuple(used[g * v:(g + 1) * v]) for g in range(count)])
    for case, (kind, gs) in groups.items():
        drawn = {frozenset(l) for g in gs for l in lines(kind, g)}
        sides, ambiguous = face_sides(case)
        if not sides <= drawn:
            faults.append("%d: face sides not drawn %s" % (case, [sorted(s) for s in sides - drawn]))
        if case < 128:
            continue
        tally = {}
        for t in gs:
            for s in lines(1, t):
                tally[frozenset(s)] = tally.get(frozenset(s), 0) + 1
        if any(tally.get(s) != 1 for s in sides) or max(tally.values(), default=0) > 2:
            faults.append("%d: triangles do not close the surface %s" % (case, gs))
        mixed_kind, mixed = groups[255 - case]
        outline = {frozenset(l) for g in mixed for l in lines(mixed_kind, g)}
        if not outline <= set(tally):
            faults.append("%d: outline of %d not covered" % (case, 255 - case))
        for on in ambiguous:
            on_face = {s for s in tally if s <= on}
            if on_face != {s for s in outline if s <= on}:
                faults.append("%d: ambiguous face split otherwise than %d" % (case, 255 - case))
    for c in HEXAGONS:
        for case in (c, 255 - c):
            if rows[case][0] != 3:
                faults.append("%d: six-edge record holds %d triangles" % (case, rows[case][0]))
    counts = [sum(1 for c in range(128, 256) if rows[c][0] == n) for n in (1, 2, 3, 4)]
    if counts != [8, 31, 68, 20] or rows[255][0] != 0:
        faults.append("records 128-255 of 1-4 triangles: %s" % counts)
    for case, tris in EXAMPLES.items():
        if groups[case][1] != tris:
            faults.append("%d: %s" % (case, groups[case][1]))
    print("\n".join(faults) if faults else "ok")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
