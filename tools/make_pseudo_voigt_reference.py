#!/usr/bin/python3
"""Reference widths of Voigt functions for the pseudo-Voigt module.

For a grid of Gaussian and Lorentzian FWHM (HG, HL) the exact Voigt profile
(scipy.special.voigt_profile, sigma = HG / sqrt(8 ln 2), gamma = HL / 2) gives
its FWHM, found by root finding on the half-maximum, and its integral breadth
(area / peak = 1 / peak).  The Thompson-Cox-Hastings width approximates the
first (J. Appl. Cryst. 20 (1987) 79); the de Keijser relations (J. Appl.
Cryst. 15 (1982) 308) map the pair (FWHM, integral breadth) back to the
integral breadths of the Gaussian, sigma sqrt(2 pi), and of the Lorentzian,
pi gamma, and so to HG and HL.

Run:  /usr/bin/python3 tools/make_pseudo_voigt_reference.py
Writes tests/data/pseudo_voigt/voigt_widths.txt with lines
  HG HL FWHM BETA
"""
import os

import numpy as np
import scipy
from scipy import optimize, special

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "pseudo_voigt",
                   "voigt_widths.txt")
LN2 = np.log(2.0)


def widths(hg, hl):
    sigma = hg / np.sqrt(8 * LN2)
    gamma = hl / 2
    peak = special.voigt_profile(0.0, sigma, gamma)
    half = lambda x: special.voigt_profile(x, sigma, gamma) - peak / 2
    x_half = optimize.brentq(half, 0.0, 10.0 * (hg + hl), xtol=1e-14, rtol=1e-14)
    return 2 * x_half, 1.0 / peak


def main():
    rows = []
    for hg, hl in [(1.0, 0.0001), (1.0, 0.05), (1.0, 0.1), (1.0, 0.25), (1.0, 0.5), (1.0, 1.0),
                   (0.5, 1.0), (0.25, 1.0), (0.1, 1.0), (0.05, 1.0), (0.0001, 1.0),
                   (0.02, 0.013), (0.3, 0.7), (2.5, 0.4), (0.08, 0.31)]:
        fwhm, beta = widths(hg, hl)
        rows.append("%.6g %.6g %.12g %.12g" % (hg, hl, fwhm, beta))
    with open(OUT, "w") as f:
        f.write("# scipy %s / numpy %s, tools/make_pseudo_voigt_reference.py: exact Voigt FWHM "
                "and integral breadth from scipy.special.voigt_profile\n"
                % (scipy.__version__, np.__version__))
        f.write("# HG HL FWHM BETA\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
