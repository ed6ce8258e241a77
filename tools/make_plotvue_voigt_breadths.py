#!/usr/bin/python3
"""Writes plotvue/tests/data/pf/voigt_breadths.txt: the integral breadth of a Voigt function
from its Gaussian and Lorentzian integral breadths, exactly, as 1 / V(0) of the unit-area
Voigt profile of scipy.special.voigt_profile (sigma = betaG / sqrt(2 pi), gamma = betaL / pi).
The peak fit's intrinsic components use the approximation of de Keijser et al., J. Appl.
Cryst. 15 (1982) 308.  Rows: betaG betaL beta.  Run from the repository root:
    /usr/bin/python3 tools/make_plotvue_voigt_breadths.py
"""
import math

import scipy
from scipy.special import voigt_profile

CASES = [(0.05, 0.001), (0.05, 0.01), (0.05, 0.05), (0.02, 0.08), (0.1, 0.03), (0.01, 0.2), (0.08, 0.002),
         (0.03, 0.03), (0.2, 0.1)]


def main():
    with open("plotvue/tests/data/pf/voigt_breadths.txt", "w") as out:
        out.write("# betaG betaL beta: 1/voigt_profile(0) of python3-scipy %s (tools/make_plotvue_voigt_breadths.py)\n"
                  % scipy.__version__)
        for bg, bl in CASES:
            beta = 1.0 / voigt_profile(0.0, bg / math.sqrt(2.0 * math.pi), bl / math.pi)
            out.write("%.6f %.6f %.10f\n" % (bg, bl, beta))


if __name__ == "__main__":
    main()
