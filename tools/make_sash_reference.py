#!/usr/bin/python3
"""Spherical Bessel functions for the aspherical-density model (SASH).

scipy.special.spherical_jn gives j_l(x) and j_l'(x), l = 0..6, at the
arguments the test uses (x = Q R, with x = 0 for a zero radius).

Writes tests/data/form_factors/spherical_jn.txt: rows "jn l x j_l(x) j_l'(x)".
Run: /usr/bin/python3 tools/make_sash_reference.py
"""

import os

import scipy
from scipy.special import spherical_jn

from make_common import ROOT, package_version

XS = [0.0, 1.0e-3, 0.37, 1.9, 4.25, 7.9]


def main():
    path = os.path.join(ROOT, "tests", "data", "form_factors", "spherical_jn.txt")
    with open(path, "w") as f:
        f.write("# scipy %s (python3-scipy %s), tools/make_sash_reference.py: "
                "spherical_jn(l, x) and its derivative\n" % (scipy.__version__, package_version("python3-scipy")))
        for x in XS:
            for l in range(7):
                f.write("jn %d %r %r %r\n" % (l, x, float(spherical_jn(l, x)), float(spherical_jn(l, x, derivative=True))))


if __name__ == "__main__":
    main()
