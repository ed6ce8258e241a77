"""The pseudo-Voigt formulas that the profile references of tools/ share:
the Thompson-Cox-Hastings width and mixing (J. Appl. Cryst. 20 (1987) 79)
and the normalised pseudo-Voigt."""
import math

import numpy as np


def tch(hg, hl):
    """Total FWHM H and mixing eta of a Voigt of Gaussian FWHM hg and Lorentzian FWHM hl."""
    s = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2
         + 4.47163 * hg ** 2 * hl ** 3 + 0.07842 * hg * hl ** 4 + hl ** 5)
    h = s ** 0.2
    q = hl / h
    return h, max(q * (1.36603 - 0.47719 * q) + 0.11116 * q ** 3, 1.0e-6)


def pseudo_voigt(delta, h, eta):
    """The pseudo-Voigt of unit area and FWHM h at the offsets delta."""
    t = (delta / h) ** 2
    return (eta * (2.0 / math.pi) / (1.0 + 4.0 * t)
            + (1.0 - eta) * 2.0 * math.sqrt(math.log(2.0) / math.pi) * np.exp(-4.0 * math.log(2.0) * t)) / h
