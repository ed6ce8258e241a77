#!/usr/bin/python3
"""Symmetry images of a general position, for the spin-density map tests.

For each group (the key written in the rows, the gemmi symbol) and a general
position x, writes the distinct images R x + t (centring and inversion
included) reduced to [0, 1), one row "<key> x y z" each. gemmi gives the
operators, independently of the library's own group generator.

Writes tests/data/pravon/flipr/density_images.txt.
Run: /usr/bin/python3 tools/make_magdens_images.py
"""

import os

import gemmi

from make_common import ROOT, package_version

# key, gemmi symbol, general position (as the tests place their atom)
GROUPS = (
    ("p21c", "P 1 21/c 1", (0.13, 0.27, 0.41)),
    ("p43212", "P 43 21 2", (0.13, 0.27, 0.41)),
    ("r3c", "R -3 c:H", (0.13, 0.27, 0.41)),
    ("fd3m", "F d -3 m:2", (0.13, 0.27, 0.41)),
)


def images(symbol, x):
    out = []
    for op in gemmi.SpaceGroup(symbol).operations():
        y = [v % 1.0 for v in op.apply_to_xyz(list(x))]
        y = [0.0 if abs(v - 1.0) < 1e-9 else v for v in y]
        if not any(max(abs(a - b) for a, b in zip(y, z)) < 1e-6 for z in out):
            out.append(y)
    return out


def main():
    path = os.path.join(ROOT, "tests", "data", "pravon", "flipr", "density_images.txt")
    with open(path, "w") as f:
        f.write("# gemmi %s (python3-gemmi %s), tools/make_magdens_images.py: images of a general position\n" %
                (gemmi.__version__, package_version("python3-gemmi")))
        for key, symbol, x in GROUPS:
            f.write("# %s %s\n" % (key, symbol))
            for y in images(symbol, x):
                f.write("%s %.10f %.10f %.10f\n" % (key, y[0], y[1], y[2]))


if __name__ == "__main__":
    main()
