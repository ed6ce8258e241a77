#!/usr/bin/python3
"""Generates the bond-valence parameter table BVS_Table of
configuration_calculations (tesslib/TSLB_conf_calc_table_bvs.cpp).

The table has one row per cation and charge (247 rows, in the order below,
by the character codes of the symbol, with a second CF+3 row after CL+7) and
14 anion columns. A pair holds d0 (A), B (A) and the index of its source in
the list REFERENCES; an absent pair is d0 0.0, B 0.37, source 0 ("Unknown").

Sources of the parameters:
  1  I. D. Brown and D. Altermatt, Acta Cryst. B41 (1985) 244-247 (empirical)
  2  N. E. Brese and M. O'Keeffe, Acta Cryst. B47 (1991) 192-197 (extrapolated)
  and the sets named by the other indices of REFERENCES.
Only the pairs entered in PAIRS are present. PAIRS holds the rows entered so
far, kept as the library's users know them: AC+3, AG+1, AG+2, AG+9, CF+3 (both
rows), FE+3, FE+9, H+1, K+1, PB+2 and U+6. The
tabulated R0 of the two lists above are not shipped by any Debian package:
python3-pymatgen's bvparam_1991.yaml holds the r and c parameters of
O'Keeffe and Brese, J. Am. Chem. Soc. 113 (1991) 3226, from which R0 is only
estimated (K-P 2.719 against the tabulated 2.64, Si-O 1.700 against 1.624),
so it is not used for the table. The other rows stay absent until their
published values are entered here; the generator checks what it is given
(symbols, anions, source indices, B of absent pairs).

Run: /usr/bin/python3 tools/make_conf_calc_bvs_table.py
"""

import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tesslib", "TSLB_conf_calc_table_bvs.cpp")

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

# Source texts, index 0..32 (at most 80 characters each).
def _unrecorded(k):
    return "Bond-valence parameter source %d (citation not recorded)" % k

REFERENCES = [_unrecorded(k) for k in range(33)]
REFERENCES[0] = "Unknown"
REFERENCES[1] = "Brown and Altermatt, (1985), Acta Cryst. B41, 244-247 (empirical)"
REFERENCES[2] = "Brese and O'Keeffe, (1991), Acta Cryst. B47, 192-197 (extrapolated)"
REFERENCES[3] = "Adams, (2001), Acta Cryst. B57, 278-287 (includes second neighbours)"
REFERENCES[5] = "Private communication"
REFERENCES[10] = "Liu and Thorp, (1993), Inorg. Chem. 32, 4102-4105"
REFERENCES[17] = "Krivovichev and Brown, (2001), Z. Kristallogr. 216, 245-247"
REFERENCES[18] = "Burns, Ewing and Hawthorne, (1997), Can. Mineral. 35, 1551-1570"
REFERENCES[32] = "Private communication"

# Present pairs: (row number, symbol) -> [(anion, d0, B, source), ...].
# The row number tells the two CF+3 rows apart.
PAIRS = {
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


def check():
    assert len(SYMBOLS) == 247, len(SYMBOLS)
    assert len(ANIONS) == 14 and len(REFERENCES) == 33
    for s in SYMBOLS + ANIONS:
        assert len(s) <= 4 and s == s.upper(), s
    for r in REFERENCES:
        assert 0 < len(r) <= 80, r
    # Ascending by character codes, apart from the second CF+3 (row 43).
    rest = SYMBOLS[:42] + SYMBOLS[43:]
    assert rest == sorted(rest) and SYMBOLS[42] == "CF+3"
    for (row, symb), pairs in PAIRS.items():
        assert SYMBOLS[row - 1] == symb, (row, symb)
        seen = set()
        for anion, d0, b, ref in pairs:
            assert anion in ANIONS and anion not in seen, (symb, anion)
            seen.add(anion)
            assert float(d0) > 0 and float(b) > 0 and 1 <= ref <= 32, (symb, anion)


def cfloat(text):
    return text + ("f" if "." in text else ".0f")


def main():
    check()
    out = []
    w = out.append
    w("// Generated by tools/make_conf_calc_bvs_table.py: do not edit by hand.")
    w("//")
    w("// Bond-valence parameters d0 (A) and B (A) of each cation (row) against the")
    w("// 14 anions of bvs_anions (columns), with the index of each pair's source in")
    w("// bvs_references. Sources: I. D. Brown and D. Altermatt, Acta Cryst. B41")
    w("// (1985) 244 (empirical); N. E. Brese and M. O'Keeffe, Acta Cryst. B47 (1991)")
    w("// 192 (extrapolated); and the sets named in bvs_references. Only the rows")
    w("// entered in the generator hold pairs so far (AC+3, AG+1, AG+2, AG+9, CF+3,")
    w("// FE+3, FE+9, H+1, K+1, PB+2, U+6); every other pair is absent (0.0, 0.37, 0).")
    w('#include "TSLB_conf_calc.h"')
    w("")
    w("namespace configuration_calculations {")
    w("")
    w("const std::array<std::string, bvs_anions_n> bvs_anions = {")
    w("    " + ", ".join('"%-4s"' % a for a in ANIONS) + "};")
    w("")
    w("// clang-format off")
    w("const std::array<std::string, 33> bvs_references = {")
    for k, r in enumerate(REFERENCES):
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
        for anion, dv, bv, rv in PAIRS.get((i, s), []):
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
    print("wrote", OUT)


if __name__ == "__main__":
    main()
