#!/usr/bin/python3
"""Reference formula weights from python3-periodictable.

Writes tests/data/molecules/weights_periodictable.txt: for a few formulas,
the formula mass of periodictable.formula and the list of atom symbols (one
per atom). The library's element table takes its masses from another
compilation of standard atomic weights; the test allows for the difference.

Run with /usr/bin/python3 (the Debian interpreter that sees
python3-periodictable).
"""

import os

import periodictable

from make_common import ROOT, package_version

OUT = os.path.join(ROOT, "tests", "data", "molecules", "weights_periodictable.txt")

FORMULAS = ["H2O", "C6H6", "C2H5OH", "C2H5NO2", "NaCl", "Fe2O3", "CuSO4(H2O)5",
            "CaCO3", "K4Fe(CN)6", "C60", "UO2(NO3)2", "BaTiO3", "Mg2SiO4", "PbI2"]


def main():
    with open(OUT, "w") as f:
        f.write("# Formula masses from python3-periodictable %s (periodictable.formula(...).mass), "
                "written by tools/make_molecules_weights.py\n" % package_version("python3-periodictable"))
        f.write("# formula mass then the symbols of the atoms\n")
        for text in FORMULAS:
            fm = periodictable.formula(text)
            symbols = []
            for el, count in sorted(fm.atoms.items(), key=lambda kv: kv[0].number):
                symbols += [el.symbol] * int(round(count))
            f.write("%s %.6f %s\n" % (text, fm.mass, " ".join(symbols)))


if __name__ == "__main__":
    main()
