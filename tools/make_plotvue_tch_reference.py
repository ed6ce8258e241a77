#!/usr/bin/python3
"""Writes plotvue/tests/data/search/tch_reference.txt: the Thompson-Cox-Hastings split of a
pseudo-Voigt (H, eta) into Lorentzian and Gaussian widths (J. Appl. Cryst. 20 (1987) 79),
solved with scipy.optimize.brentq on the two residuals
  eta - (1.36603 q - 0.47719 q^2 + 0.11116 q^3)            q = HL/H in [0, 1]
  H - (HG^5 + 2.69269 HG^4 HL + ... + HL^5)^(1/5)          HG in [0, H]
Rows: H eta q HL HG.  Run from the repository root:
    /usr/bin/python3 tools/make_plotvue_tch_reference.py
"""
import scipy
from scipy.optimize import brentq

CASES = [(0.1, 0.3), (0.2, 0.5), (0.05, 0.8), (0.3, 0.99), (0.15, 0.05), (1.2, 0.65)]


def main():
    with open("plotvue/tests/data/search/tch_reference.txt", "w") as out:
        out.write("# H eta q HL HG: scipy.optimize.brentq (python3-scipy %s), xtol 1e-12\n" % scipy.__version__)
        for h, eta in CASES:
            q = brentq(lambda q: eta - (1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3), 0, 1, xtol=1e-12)
            hl = q * h
            hg = brentq(lambda g: h - (g ** 5 + 2.69269 * g ** 4 * hl + 2.42843 * g ** 3 * hl ** 2
                                       + 4.47163 * g ** 2 * hl ** 3 + 0.07842 * g * hl ** 4 + hl ** 5) ** 0.2,
                        0, h, xtol=1e-12)
            out.write("%.6f %.6f %.10f %.10f %.10f\n" % (h, eta, q, hl, hg))


if __name__ == "__main__":
    main()
