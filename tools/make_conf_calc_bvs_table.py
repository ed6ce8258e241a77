#!/usr/bin/python3
"""Generates the bond-valence parameter table BVS_Table of
configuration_calculations (tesslib/TSLB_conf_calc_table_bvs.cpp).

The table has one row per cation and charge (247 rows, in the order of
SYMBOLS: by the character codes of the symbol, with a second CF+3 row after
CL+7) and 14 anion columns. A pair holds d0 (A), B (A) and the index of its
source in bvs_references; an absent pair is d0 0.0, B 0.37, source 0
("Unknown").

The parameters come from I. D. Brown's accumulated table of bond-valence
parameters, edition 2009-08-20 (bvparm2009.cif), read with gemmi's CIF
parser (python3-gemmi). The library's table is an earlier edition of that
list with 32 sources: its source indices 1..31 are the first 31 source ids of
the list, in the list's order (a..z, aa, ab, ac, ae, af; ad was withdrawn),
and index 32 is a private communication that no id of the list names. Each
cell (cation with its charge, anion) takes the first row of the list, in the
list's order, whose source is one of those 31; the rows of the sources added
later are left out. The compiler lists the rows of a pair in decreasing
order of reliability, so the first row is the one to keep.

How the list's rows become cells:
  - The cation's symbol is its element in upper case, "+", and the magnitude
    of its valence (9 is the list's "valence not specified"). The list writes
    the O-O and N-N bonds with a negative valence on the first atom
    (O -2 O -2, N -3 N -3): they become the rows O+2 and N+3.
  - The anion's text is its element in upper case with its valence as the
    list writes it ("O-2"); rows whose second atom is not one of the 14 anions
    (C-4, a positive valence, ...) fill no cell.
  - A value written with a decimal comma (1,856) is read with a point.
  - Two lines of this edition are not valid CIF and are mended before the
    parser reads the text (REPAIRS): both belong to sources added after the
    library's edition, so no cell depends on them.
The rows of PRINTED are the library's own rows as its users know them; they
hold exactly as given, also where the list differs (H+1 against O-2 is 0.569,
0.94 from source 5, which this edition credits to a later source). The
generator lists every cell where PRINTED and the list differ, and the counts
of the table against DISTRIBUTION, the counts of the library's edition.

Source texts: 1, 2, 3, 5, 10, 17, 18 and 32 are the library's own (TEXTS);
the others are the list's _valence_ref_reference texts, at most 80
characters, blank-filled.

Needs the list only when it runs: the build and the tests use the generated
file. Run: /usr/bin/python3 tools/make_conf_calc_bvs_table.py [LIST_DIR]
(LIST_DIR defaults to ../shared/data/bond-valence beside the tree).
"""

import collections
import os
import sys

import gemmi

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tesslib", "TSLB_conf_calc_table_bvs.cpp")
LIST_DIR = os.path.join(os.path.dirname(ROOT), "shared", "data", "bond-valence")
EDITION = "2009-08-20"
LIST_FILE = "bvparm2009.cif"

# The library's edition knows the first 31 sources of the list; index 32 is
# a private communication outside it.
EDITION_SOURCES = 31

# Lines of the list that are not valid CIF, and their mended form: a details
# text with a blank left unquoted, and one whose closing quote is missing.
REPAIRS = [
    ("C  4\t O  -2    1.407    0.37     au  small sample\n",
     "C  4\t O  -2    1.407    0.37     au  'small sample'\n"),
    ("Mo 5\t O  -2    1.848    0.482    ax  '5.5 \u00c5 cut-off\n",
     "Mo 5\t O  -2    1.848    0.482    ax  '5.5 \u00c5 cut-off'\n"),
]

SYMBOLS = """
AC+3 AG+1 AG+2 AG+3 AG+9 AL+3 AM+3 AM+4 AM+5 AM+6
AS+2 AS+3 AS+5 AU+1 AU+3 AU+5 AU+9 B+3 BA+2 BE+2
BI+2 BI+3 BI+5 BI+9 BK+3 BK+4 BR+3 BR+5 BR+7 C+2
C+4 C+9 CA+2 CD+2 CE+3 CE+4 CE+9 CF+3 CF+4 CL+3
CL+5 CL+7 CF+3 CM+3 CM+4 CO+1 CO+2 CO+3 CO+4 CO+9
CR+2 CR+3 CR+4 CR+5 CR+6 CR+9 CS+1 CU+1 CU+2 CU+3
DY+2 DY+3 DY+9 ER+2 ER+3 ER+9 ES+3 EU+2 EU+3 EU+9
FE+2 FE+3 FE+4 FE+6 FE+9 GA+1 GA+3 GA+9 GD+2 GD+3
GD+9 GE+4 GE+9 H+1 HF+3 HF+4 HF+9 HG+1 HG+2 HG+9
HO+3 HO+9 I+1 I+3 I+5 I+7 IN+1 IN+3 IN+9 IR+4
IR+5 IR+9 K+1 KR+2 LA+3 LI+1 LU+3 MG+2 MN+2 MN+3
MN+4 MN+6 MN+7 MN+9 MO+3 MO+4 MO+5 MO+6 MO+9 N+3
N+5 NA+1 NB+3 NB+4 NB+5 NB+9 ND+2 ND+3 NH+1 NI+2
NI+3 NI+4 NI+9 NP+3 NP+4 NP+5 NP+6 NP+7 O+2 OS+4
OS+5 OS+6 OS+8 P+3 P+4 P+5 P+9 PA+4 PA+5 PB+2
PB+4 PB+9 PD+2 PD+4 PD+9 PM+3 PO+4 PR+3 PT+2 PT+3
PT+4 PT+9 PU+3 PU+4 PU+5 PU+6 PU+7 RB+1 RE+1 RE+3
RE+4 RE+5 RE+6 RE+7 RE+9 RH+3 RH+4 RH+5 RH+9 RU+2
RU+3 RU+4 RU+5 RU+6 RU+7 RU+9 S+2 S+4 S+6 S+9
SB+3 SB+5 SB+9 SC+3 SE+2 SE+4 SE+6 SE+9 SI+4 SM+3
SN+2 SN+3 SN+4 SN+9 SR+2 TA+4 TA+5 TA+9 TB+3 TC+4
TC+7 TE+4 TE+6 TE+9 TH+4 TI+2 TI+3 TI+4 TI+9 TL+1
TL+3 TL+9 TM+3 U+2 U+3 U+4 U+5 U+6 U+9 V+1
V+2 V+3 V+4 V+5 V+9 W+5 W+6 W+9 XE+2 XE+4
XE+6 XE+8 Y+3 YB+3 ZN+2 ZR+2 ZR+4
""".split()

ANIONS = ["O-2", "F-1", "CL-1", "BR-1", "I-1", "S-2", "SE-2", "TE-2",
          "N-3", "P-3", "AS-3", "H-1", "O-1", "SE-1"]

# The library's own source texts (index: text, and the list's id where it
# has one).
TEXTS = {
    0: (None, "Unknown"),
    1: ("a", "Brown and Altermatt, (1985), Acta Cryst. B41, 244-247 (empirical)"),
    2: ("b", "Brese and O'Keeffe, (1991), Acta Cryst. B47, 192-197 (extrapolated)"),
    3: ("c", "Adams, (2001), Acta Cryst. B57, 278-287 (includes second neighbours)"),
    5: ("e", "Private communication"),
    10: ("j", "Liu and Thorp, (1993), Inorg. Chem. 32, 4102-4105"),
    17: ("q", "Krivovichev and Brown, (2001), Z. Kristallogr. 216, 245-247"),
    18: ("r", "Burns, Ewing and Hawthorne, (1997), Can. Mineral. 35, 1551-1570"),
    32: (None, "Private communication"),
}

# The library's own rows: (row number, symbol) -> [(anion, d0, B, source), ...];
# every other cell of these rows is absent. The row number tells the two CF+3
# rows apart (row 43 is never selected: a species finds row 38 first).
PRINTED = {
    (1, "AC+3"): [("O-2", "2.24", "0.37", 2), ("F-1", "2.13", "0.37", 2),
                  ("CL-1", "2.63", "0.37", 2), ("BR-1", "2.75", "0.40", 16)],
    (2, "AG+1"): [("O-2", "1.842", "0.37", 1), ("F-1", "1.80", "0.37", 2),
                  ("CL-1", "2.09", "0.37", 2), ("S-2", "2.119", "0.37", 1)],
    (3, "AG+2"): [("F-1", "1.79", "0.37", 5)],
    (5, "AG+9"): [("BR-1", "2.22", "0.37", 2), ("I-1", "2.38", "0.37", 2),
                  ("SE-2", "2.26", "0.37", 2), ("TE-2", "2.51", "0.37", 2),
                  ("N-3", "1.85", "0.37", 2), ("P-3", "2.22", "0.37", 2),
                  ("AS-3", "2.30", "0.37", 2), ("H-1", "1.50", "0.37", 2)],
    (38, "CF+3"): [("O-2", "2.07", "0.37", 2), ("F-1", "1.95", "0.37", 2),
                   ("CL-1", "2.45", "0.37", 2), ("BR-1", "2.55", "0.40", 16)],
    (43, "CF+3"): [("CL-1", "2.45", "0.37", 2)],
    (72, "FE+3"): [("O-2", "1.759", "0.37", 1), ("F-1", "1.679", "0.37", 1),
                   ("CL-1", "2.09", "0.37", 2), ("S-2", "2.149", "0.37", 1),
                   ("N-3", "1.815", "0.37", 10)],
    (75, "FE+9"): [("O-2", "1.74", "0.38", 15), ("BR-1", "2.26", "0.37", 2),
                   ("I-1", "2.47", "0.37", 2), ("S-2", "2.16", "0.37", 2),
                   ("SE-2", "2.28", "0.37", 2), ("TE-2", "2.53", "0.37", 2),
                   ("N-3", "1.86", "0.37", 2), ("P-3", "2.27", "0.37", 2),
                   ("AS-3", "2.35", "0.37", 2), ("H-1", "1.53", "0.37", 2)],
    (84, "H+1"): [("O-2", "0.569", "0.94", 5)],
    (103, "K+1"): [("O-2", "2.132", "0.37", 1), ("F-1", "1.992", "0.37", 1),
                   ("CL-1", "2.519", "0.37", 1), ("BR-1", "2.66", "0.37", 2),
                   ("I-1", "2.88", "0.37", 2), ("S-2", "2.59", "0.37", 2),
                   ("SE-2", "2.72", "0.37", 2), ("TE-2", "2.93", "0.37", 2),
                   ("N-3", "2.26", "0.37", 2), ("P-3", "2.64", "0.37", 2),
                   ("AS-3", "2.83", "0.37", 2), ("H-1", "2.10", "0.37", 2)],
    (150, "PB+2"): [("O-2", "1.963", "0.49", 17), ("F-1", "2.03", "0.37", 2),
                    ("CL-1", "2.53", "0.37", 2), ("BR-1", "2.68", "0.37", 5),
                    ("I-1", "2.83", "0.37", 5), ("S-2", "2.541", "0.37", 1),
                    ("SE-2", "2.69", "0.37", 5), ("N-3", "2.18", "0.40", 5)],
    (228, "U+6"): [("O-2", "2.051", "0.519", 18), ("F-1", "1.98", "0.40", 16),
                   ("CL-1", "2.42", "0.40", 16), ("N-3", "1.93", "0.35", 5)],
}

# The counts of the library's edition: present pairs by column, by source
# index and by B. The generator reports where this list gives others.
DISTRIBUTION = {
    "column": dict(zip(ANIONS, [182, 168, 143, 125, 99, 128, 78, 70, 109, 68, 68, 68, 1, 4])),
    "source": {1: 131, 2: 795, 4: 2, 5: 267, 7: 1, 9: 1, 10: 19, 11: 2, 12: 7, 13: 1,
               15: 6, 16: 68, 17: 1, 18: 1, 19: 3, 20: 1, 23: 1, 26: 1, 27: 2, 32: 1},
    "B": {"0.37": 1181, "0.35": 66, "0.40": 56, "0.34": 2, "0.30": 1, "0.38": 1,
          "0.42": 1, "0.49": 1, "0.519": 1, "0.94": 1},
}


def read_list(path):
    """The source loop [(id, text)] and the parameter rows
    [(cation, anion, d0, B, id, line)] of the list, through the CIF parser."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for bad, good in REPAIRS:
        assert text.count(bad) == 1, bad
        text = text.replace(bad, good)
    block = gemmi.cif.read_string(text).sole_block()
    refs = [(k, gemmi.cif.as_string(t).strip())
            for k, t in zip(block.find_loop("_valence_ref_id"),
                            block.find_loop("_valence_ref_reference"))]
    table = block.find("_valence_param_", ["atom_1", "atom_1_valence", "atom_2",
                                           "atom_2_valence", "Ro", "B", "ref_id"])
    rows = []
    for r in table:
        e1, v1, e2, v2, ro, b, ref = (gemmi.cif.as_string(r[i]) for i in range(7))
        cation = "%s+%d" % (e1.upper(), abs(int(v1)))
        anion = "%s%d" % (e2.upper(), int(v2))
        rows.append((cation, anion, ro.replace(",", "."), b.replace(",", "."), ref,
                     " ".join(gemmi.cif.as_string(r[i]) for i in range(7))))
    return refs, rows


def notice(path):
    """The list's copyright notice and disclaimer, as comment lines."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    first = lines.index("# COPYRIGHT NOTICE")
    last = next(i for i in range(first, len(lines)) if "primary sources" in lines[i])
    return [l.rstrip() for l in lines[first:last + 1]]


def references(refs):
    """bvs_references 0..32 and the index of each source id of the edition."""
    ids = [k for k, _ in refs]
    index = {k: i + 1 for i, k in enumerate(ids[:EDITION_SOURCES])}
    texts = []
    for i in range(33):
        if i in TEXTS:
            rid, t = TEXTS[i]
            assert rid is None or index[rid] == i, (i, rid)
        else:
            t = refs[i - 1][1]
        t = " ".join(t.split())
        assert 0 < len(t) <= 80, t
        texts.append(t)
    return texts, index


def derive(rows, index):
    """cells[(row, symbol)][anion] = (d0, B, source) from the list's rows."""
    first_row = {}
    for i, s in enumerate(SYMBOLS, start=1):
        first_row.setdefault(s, i)
    cells = collections.defaultdict(dict)
    for cation, anion, ro, b, ref, _ in rows:
        if ref not in index or cation not in first_row or anion not in ANIONS:
            continue
        key = (first_row[cation], cation)
        if anion in cells[key]:
            continue
        assert float(ro) > 0 and float(b) > 0, (cation, anion, ro, b)
        cells[key][anion] = (ro, b, index[ref])
    return cells


def apply_printed(cells, report):
    for key, pairs in PRINTED.items():
        given = {a: (d0, b, ref) for a, d0, b, ref in pairs}
        found = cells.get(key, {})
        for a in ANIONS:
            g, f = given.get(a), found.get(a)
            if g != f:
                report.append("  %s %s: kept %s, the list gives %s"
                              % (key[1], a, g or "absent", f or "none"))
        cells[key] = given


def distribution(cells, report):
    by = {"column": collections.Counter(), "source": collections.Counter(),
          "B": collections.Counter()}
    d0s = []
    for pairs in cells.values():
        for a, (d0, b, ref) in pairs.items():
            by["column"][a] += 1
            by["source"][ref] += 1
            by["B"][b] += 1
            d0s.append((float(d0), d0))
    total = sum(by["column"].values())
    report.append("pairs: %d (the library's edition: %d)"
                  % (total, sum(DISTRIBUTION["column"].values())))
    for what, expected in DISTRIBUTION.items():
        for k in sorted(set(expected) | set(by[what]), key=str):
            if by[what][k] != expected.get(k, 0):
                report.append("  %s %s: %d (the library's edition: %d)"
                              % (what, k, by[what][k], expected.get(k, 0)))
    report.append("d0 from %s to %s" % (min(d0s)[1], max(d0s)[1]))


def check(cells):
    assert len(SYMBOLS) == 247, len(SYMBOLS)
    assert len(ANIONS) == 14
    for s in SYMBOLS + ANIONS:
        assert len(s) <= 4 and s == s.upper(), s
    # Ascending by character codes, apart from the second CF+3 (row 43).
    rest = SYMBOLS[:42] + SYMBOLS[43:]
    assert rest == sorted(rest) and SYMBOLS[42] == "CF+3"
    for (row, symb), pairs in cells.items():
        assert SYMBOLS[row - 1] == symb, (row, symb)
        for anion, (d0, b, ref) in pairs.items():
            assert anion in ANIONS, (symb, anion)
            assert float(d0) > 0 and float(b) > 0 and 1 <= ref <= 32, (symb, anion)


def cfloat(text):
    return text + ("f" if "." in text else ".0f")


def write(cells, texts, notice_lines):
    out = []
    w = out.append
    w("// Generated by tools/make_conf_calc_bvs_table.py (the list read with gemmi %s):"
      % gemmi.__version__)
    w("// do not edit by hand.")
    w("//")
    w("// Bond-valence parameters d0 (A) and B (A) of each cation (row) against the")
    w("// 14 anions of bvs_anions (columns), with the index of each pair's source in")
    w("// bvs_references.")
    w("//")
    w("// Source: I. D. Brown, accumulated table of bond-valence parameters, edition")
    w("// %s (%s). Changes made here: each cell (cation with its" % (EDITION, LIST_FILE))
    w("// charge, anion) holds the first row of the list whose source is one of the")
    w("// list's first %d sources, the sources of this table's earlier edition; rows"
      % EDITION_SOURCES)
    w("// of later sources are left out. Twelve rows are this table's own (among")
    w("// them H+1 against O-2: 0.569, 0.94 from source 5). Decimal commas are read")
    w("// as points; the list's O-O and N-N rows (first valence negative) are the")
    w("// rows O+2 and N+3; source texts 1, 2, 3, 5, 10, 17 and 18 are written in")
    w("// this table's own form. The list's notice:")
    w("//")
    for l in notice_lines:
        w(("// " + l).rstrip())
    w('#include "TSLB_conf_calc.h"')
    w("")
    w("namespace configuration_calculations {")
    w("")
    w("const std::array<std::string, bvs_anions_n> bvs_anions = {")
    w("    " + ", ".join('"%-4s"' % a for a in ANIONS) + "};")
    w("")
    w("// clang-format off")
    w("const std::array<std::string, 33> bvs_references = {")
    for k, r in enumerate(texts):
        w('    "%s",  // %2d' % (r.replace('"', '\\"').ljust(80), k))
    w("};")
    w("")
    w("namespace detail {")
    w("")
    w("// symbol; d0 x 14; B x 14; source x 14 (columns in the order of bvs_anions)")
    w("const bvs_par_row bvs_rows[bvs_species_n] = {")
    for i, s in enumerate(SYMBOLS, start=1):
        d0 = ["0.0f"] * 14
        b = ["0.37f"] * 14
        ref = ["0"] * 14
        for anion, (dv, bv, rv) in cells.get((i, s), {}).items():
            k = ANIONS.index(anion)
            d0[k], b[k], ref[k] = cfloat(dv), cfloat(bv), str(rv)
        w('    {"%-4s", {%s}, {%s}, {%s}},  // %3d %s'
          % (s, ", ".join(d0), ", ".join(b), ", ".join(ref), i, s))
    w("};")
    w("// clang-format on")
    w("")
    w("}  // namespace detail")
    w("}  // namespace configuration_calculations")
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


def table(list_dir=LIST_DIR, report=None):
    """The cells of the table and its source texts, from the list in list_dir."""
    report = [] if report is None else report
    path = os.path.join(list_dir, LIST_FILE)
    refs, rows = read_list(path)
    texts, index = references(refs)
    cells = derive(rows, index)
    report.append("rows of the library's own kept where the list differs:")
    apply_printed(cells, report)
    check(cells)
    distribution(cells, report)
    return cells, texts, notice(path)


def main():
    report = []
    cells, texts, notice_lines = table(sys.argv[1] if len(sys.argv) > 1 else LIST_DIR, report)
    write(cells, texts, notice_lines)
    print("\n".join(report))
    print("wrote", OUT)


if __name__ == "__main__":
    main()
