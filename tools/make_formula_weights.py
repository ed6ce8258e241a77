#!/usr/bin/python3
"""Formula weights of the molecules of the bond-valence front end's formula
tests, from the atomic masses of python3-periodictable.

Writes tests/data/gvalenzo/formula_weights.txt: one row per formula, the
formula as the library writes it (elements in the order of the element
table, deuterium last, every count written) and its weight. Deuterium is
taken at the mass that the library's element table prints for it, 2.00797
(periodictable gives 2.014102): the test checks the formula code, not that
table row.
Run: /usr/bin/python3 tools/make_formula_weights.py
"""
import os

import periodictable

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "gvalenzo", "formula_weights.txt")

DEUTERIUM = 2.00797

FORMULAS = {
    "H12C6O6": [("H", 12), ("C", 6), ("O", 6)],
    "H2O1": [("H", 2), ("O", 1)],
    "Na1Cl1": [("Na", 1), ("Cl", 1)],
    "O1D2": [("O", 1), ("D", 2)],
}


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as out:
        out.write("# formula weight; python3-periodictable %s, tools/make_formula_weights.py\n"
                  % periodictable.__version__)
        for name, parts in FORMULAS.items():
            w = sum((DEUTERIUM if sym == "D" else getattr(periodictable, sym).mass) * n
                    for sym, n in parts)
            out.write("%s %.6f\n" % (name, w))


if __name__ == "__main__":
    main()
