#!/usr/bin/python3
"""References of the microstructure file.

For a 2theta reflection with observed and instrumental Gaussian and
Lorentzian FWHM (degrees 2theta) the sample integral breadths in 1/angstrom
are betaG = (cos t / lambda) (pi/180) (1/2) sqrt(pi/ln 2) sqrt(HGo^2 - HGi^2)
and betaL = (cos t / lambda) (pi/180) (pi/2) (HLo - HLi). Their Voigt
convolution has the integral breadth 1 / V(0), V = scipy.special.voigt_profile
of the matching sigma and gamma (checked against the numerical integral of
the profile over its peak); the De Keijser et al. formula (J. Appl. Cryst. 15
(1982) 308) approximates it. Beta_TCH is the integral breadth of the
pseudo-Voigt of Thompson, Cox & Hastings (J. Appl. Cryst. 20 (1987) 79) of
the sample widths.

Writes tests/data/microstructure/breadths.txt:
  case 2theta lambda HGo HGi HLo HLi betaG betaL beta_voigt beta_tch (x 1000)
"""
import sys
import numpy as np
import scipy
from scipy import special, integrate

R = np.pi / 180.0


def tch(hg, hl):
    h = (hg**5 + 2.69269 * hg**4 * hl + 2.42843 * hg**3 * hl**2 + 4.47163 * hg**2 * hl**3
         + 0.07842 * hg * hl**4 + hl**5) ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q**3


cases = [(30.0, 1.5406, 0.12, 0.08, 0.06, 0.02),
         (60.0, 1.5406, 0.20, 0.10, 0.02, 0.01),
         (90.0, 1.2, 0.10, 0.09, 0.15, 0.03),
         (120.0, 2.0, 0.30, 0.05, 0.30, 0.10)]
with open("tests/data/microstructure/breadths.txt", "w") as f:
    f.write("# breadths: Voigt integral breadths (scipy.special.voigt_profile) and TCH pseudo-Voigt breadths\n")
    f.write("# written by tools/make_microstructure_reference.py with scipy %s, numpy %s, python %s\n"
            % (scipy.__version__, np.__version__, sys.version.split()[0]))
    for tt, lam, hgo, hgi, hlo, hli in cases:
        c = np.cos(np.radians(tt / 2.0)) / lam
        bg = c * R * 0.5 * np.sqrt(np.pi / np.log(2.0)) * np.sqrt(hgo**2 - hgi**2)
        bl = c * R * 0.5 * np.pi * (hlo - hli)
        # Gaussian of integral breadth bg: sigma = bg / sqrt(2 pi); Lorentzian
        # of integral breadth bl: gamma (HWHM) = bl / pi.
        sigma, gamma = bg / np.sqrt(2.0 * np.pi), bl / np.pi
        peak = special.voigt_profile(0.0, sigma, gamma)
        area, _ = integrate.quad(lambda x: special.voigt_profile(x, sigma, gamma), -np.inf, np.inf)
        assert abs(area - 1.0) < 1e-6
        beta = area / peak
        h, eta = tch(np.sqrt(hgo**2 - hgi**2), hlo - hli)
        btch = c * R * 0.5 * h / ((1.0 - eta) * 0.4697186 + eta / np.pi)
        f.write("case %.3f %.4f %.4f %.4f %.4f %.4f %.6f %.6f %.6f %.6f\n"
                % (tt, lam, hgo, hgi, hlo, hli, 1000 * bg, 1000 * bl, 1000 * beta, 1000 * btch))
