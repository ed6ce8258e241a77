#!/usr/bin/python3
"""Writes the case table of the isosurface mesh (fourier/graf/TSLB_Isosurface_table.cpp).

  /usr/bin/python3 tools/make_isosurface_table.py

The table has 256 records, one per corner configuration (bit c-1 set when
corner c is at or above the level), each: group count, polygon kind, twelve
edge numbers (groups one after another, zeros after the last edge).

Records 0-127 (MIXED below) are the mesh's own polygon groups. Kinds: 1
triangle, 2 quadrilateral, 3 triangle + quadrilateral, 4 two triangles +
quadrilateral, 5 triangle a b c with the line a-d, 6 triangles a b c and
d e f with the line d-g.

Records 128-255 hold triangles only: record c is the surface of record 255-c
cut into triangles, group by group in the record's order:
  - a triangle stays as it is (the twelve six-edge records of kind 1 keep
    their three triangles);
  - a quadrilateral a b c d becomes a b c / a c d;
  - a kind-5 group a b c d becomes a b c / a d y, with y the one of b, c that
    the record's other kind-5 group also uses (the two lines a-d of the pair
    and the shared vertices close the quadrilateral between the two
    triangles; a-d-y splits it the same way from both groups);
  - a kind-6 group a..g becomes a b c / d e f / d g s, with s the vertex the
    two triangles share (the line d-g closes the pentagon).
Five records are fixed as written in OVERRIDE (diagonals and order chosen
for them).
"""

import os

from make_common import ROOT

MIXED = """
0 0 0 -
1 1 1 1 4 9
2 1 1 1 2 10
3 1 2 2 4 9 10
4 1 1 2 3 12
5 2 1 1 4 9 / 2 3 12
6 1 2 1 3 12 10
7 1 3 9 10 12 3 4 9 12
8 1 1 3 4 11
9 1 2 1 3 11 9
10 2 1 1 2 10 / 3 4 11
11 1 3 9 10 11 2 3 11 10
12 1 2 2 4 11 12
13 1 3 9 11 12 1 2 12 9
14 1 3 10 11 12 1 4 11 10
15 1 2 9 10 12 11
16 1 1 5 8 9
17 1 2 1 4 8 5
18 2 1 1 2 10 / 5 8 9
19 1 3 2 4 8 2 8 5 10
20 2 1 2 3 12 / 5 8 9
21 1 3 2 3 12 1 4 8 5
22 1 3 5 8 9 1 3 12 10
23 3 1 3 4 12 / 4 5 8 / 5 10 12
24 2 1 3 4 11 / 5 8 9
25 1 3 1 3 5 3 11 8 5
26 3 1 1 2 10 / 3 4 11 / 5 8 9
27 2 5 2 5 10 3 / 8 11 3 5
28 1 3 5 8 9 2 4 11 12
29 3 1 1 2 5 / 5 8 11 / 2 11 12
30 1 4 5 8 9 10 11 12 1 10 11 4
31 1 6 5 10 8 11 12 10 8
32 1 1 5 6 10
33 2 1 1 4 9 / 5 6 10
34 1 2 1 2 6 5
35 1 3 2 4 6 5 6 4 9
36 2 1 2 3 12 / 5 6 10
37 3 1 1 4 9 / 2 3 12 / 5 6 10
38 1 3 1 3 5 3 5 6 12
39 2 5 4 5 9 3 / 6 3 12 5
40 2 1 3 4 11 / 5 6 10
41 1 3 5 6 10 1 3 11 9
42 1 3 3 4 11 1 2 6 5
43 3 1 2 3 6 / 5 6 9 / 3 9 11
44 1 3 5 6 10 2 4 11 12
45 1 4 1 2 10 9 11 12 5 6 12 9
46 3 1 1 4 5 / 4 11 12 / 5 6 12
47 1 3 9 11 12 5 6 12 9
48 1 2 6 8 9 10
49 1 3 4 6 8 1 4 6 10
50 1 3 2 6 8 1 2 8 9
51 1 2 2 4 8 6
52 1 3 2 3 12 6 8 9 10
53 1 4 2 3 12 4 6 8 1 4 6 10
54 3 1 1 3 9 / 6 8 9 / 3 6 12
55 1 6 4 8 6 12 4 3 6
56 1 3 3 4 11 6 8 9 10
57 3 1 1 3 10 / 6 8 10 / 3 8 11
58 1 4 3 4 11 2 6 8 1 2 8 9
59 1 6 2 6 8 11 3 2 8
60 2 2 2 4 11 12 / 6 8 9 10
61 1 3 1 2 10 6 8 11 12
62 1 3 1 4 9 6 8 11 12
63 1 2 6 8 11 12
64 1 1 6 7 12
65 2 1 1 4 9 / 6 7 12
66 2 1 1 2 10 / 6 7 12
67 1 3 6 7 12 2 4 9 10
68 1 2 2 3 7 6
69 1 3 1 4 9 2 3 7 6
70 1 3 1 3 7 1 7 6 10
71 3 1 3 4 7 / 4 9 10 / 6 7 10
72 2 1 3 4 11 / 6 7 12
73 1 3 6 7 12 1 3 11 9
74 3 1 1 2 10 / 3 4 11 / 6 7 12
75 1 4 6 7 12 9 10 11 2 3 11 10
76 1 3 2 4 6 4 6 7 11
77 3 1 1 2 6 / 1 9 11 / 6 7 11
78 2 5 4 7 11 1 / 6 10 1 7
79 1 3 9 10 11 6 7 11 10
80 2 1 5 8 9 / 6 7 12
81 1 3 6 7 12 1 4 8 5
82 3 1 1 2 10 / 5 8 9 / 6 7 12
83 1 4 6 7 12 2 4 8 2 8 5 10
84 1 3 5 8 9 2 3 7 6
85 2 2 1 4 8 5 / 2 3 7 6
86 1 4 5 8 9 1 3 7 1 7 6 10
87 1 3 5 6 10 3 4 8 7
88 3 1 3 4 11 / 5 8 9 / 6 7 12
89 1 4 6 7 12 1 3 5 3 5 8 11
90 4 1 1 4 9 / 2 3 12 / 5 6 10 / 7 8 11
91 3 1 2 3 12 / 5 6 10 / 7 8 11
92 1 4 5 8 9 2 4 6 4 6 7 11
93 1 3 7 8 11 1 2 6 5
94 3 1 1 4 9 / 5 6 10 / 7 8 11
95 2 1 5 6 10 / 7 8 11
96 1 2 5 7 12 10
97 1 3 1 4 9 5 7 12 10
98 1 3 1 5 7 1 2 12 7
99 3 1 2 4 9 / 5 7 9 / 2 7 12
100 1 3 3 5 7 2 3 5 10
101 1 4 1 4 9 3 5 7 2 3 5 10
102 1 2 1 3 7 5
103 1 3 3 5 7 3 4 9 5
104 1 3 3 4 11 5 7 12 10
105 2 2 1 3 11 9 / 5 7 12 10
106 1 4 3 4 11 1 5 7 1 2 12 7
107 1 3 2 3 12 5 7 11 9
108 3 1 2 4 10 / 5 7 10 / 4 7 11
109 1 3 1 2 10 5 7 11 9
110 1 3 1 5 7 1 4 11 7
111 1 2 5 7 11 9
112 1 3 9 10 12 7 8 9 12
113 3 1 1 10 12 / 1 4 8 / 7 8 12
114 2 5 2 7 12 1 / 8 9 1 7
115 1 3 2 4 8 2 8 7 12
116 3 1 2 3 7 / 2 9 10 / 7 8 9
117 1 3 1 2 10 3 4 8 7
118 1 3 1 3 7 1 7 8 9
119 1 2 3 4 8 7
120 1 4 3 4 11 9 10 12 7 8 9 12
121 1 3 7 8 11 1 3 12 10
122 3 1 1 4 9 / 2 3 12 / 7 8 11
123 2 1 2 3 12 / 7 8 11
124 1 3 7 8 11 2 4 9 10
125 2 1 1 2 10 / 7 8 11
126 2 1 1 4 9 / 7 8 11
127 1 1 7 8 11
"""

OVERRIDE = {
    128: [(7, 8, 11)],
    131: [(2, 4, 10), (4, 9, 10), (7, 8, 11)],
    240: [(9, 10, 11), (10, 11, 12)],
    252: [(2, 4, 9), (2, 9, 10)],
    254: [(1, 4, 9)],
}

SIZE = {1: 3, 2: 4, 3: 7, 4: 10, 5: 4, 6: 7}


def mixed_records():
    """{case: (count, kind, [groups as tuples of edges])} of records 0-127."""
    recs = {}
    for line in MIXED.strip().splitlines():
        head = line.split(None, 3)
        case, count, kind = int(head[0]), int(head[1]), int(head[2])
        edges = [] if head[3] == "-" else [int(e) for e in head[3].replace("/", " ").split()]
        v = SIZE.get(kind, 0)
        groups = [tuple(edges[g * v:(g + 1) * v]) for g in range(count)]
        assert sum(len(g) for g in groups) == len(edges), case
        recs[case] = (count, kind, groups)
    return recs


def triangles_of(kind, groups):
    tris = []
    for n, g in enumerate(groups):
        if kind == 1:
            tris.append(g)
        elif kind == 2:
            a, b, c, d = g
            tris += [(a, b, c), (a, c, d)]
        elif kind in (3, 4):
            *ts, (a, b, c, d) = [g[i:i + 3] for i in range(0, len(g) - 4, 3)] + [g[-4:]]
            tris += [tuple(t) for t in ts] + [(a, b, c), (a, c, d)]
        elif kind == 5:
            a, b, c, d = g
            other = set(groups[1 - n])
            y = [v for v in (b, c) if v in other]
            assert len(y) == 1, g
            tris += [(a, b, c), (a, d, y[0])]
        elif kind == 6:
            a, b, c, d, e, f, gg = g
            s = set((a, b, c)) & set((d, e, f))
            assert len(s) == 1, g
            tris += [(a, b, c), (d, e, f), (d, gg, s.pop())]
    return tris


def all_records():
    mixed = mixed_records()
    rows = [None] * 256
    for case in range(128):
        count, kind, groups = mixed[case]
        rows[case] = (count, kind, [e for g in groups for e in g])
    for case in range(128, 256):
        count, kind, groups = mixed[255 - case]
        tris = OVERRIDE.get(case) or triangles_of(kind, groups)
        rows[case] = (len(tris), 1 if tris else 0, [e for t in tris for e in t])
    return rows


def main():
    rows = all_records()
    path = os.path.join(ROOT, "fourier", "graf", "TSLB_Isosurface_table.cpp")
    with open(path, "w") as out:
        out.write("// Generated by tools/make_isosurface_table.py: do not edit by hand.\n")
        out.write("//\n// The isosurface's case table: per corner configuration the group count,\n")
        out.write("// the polygon kind and the edges of the groups (zeros after the last).\n")
        out.write("// Records 0-127 mixed polygons, 128-255 triangles only.\n\n")
        out.write('#include "TSLB_Isosurface.h"\n\nnamespace iso_surfaces {\n\n')
        out.write("const std::array<cube_record, 256> cube_table = {{\n")
        for case, (count, kind, edges) in enumerate(rows):
            cells = edges + [0] * (12 - len(edges))
            out.write("    {%d, %d, {%s}},  // %d\n" % (count, kind, ", ".join(str(e) for e in cells), case))
        out.write("}};\n\n}  // namespace iso_surfaces\n")


if __name__ == "__main__":
    main()
