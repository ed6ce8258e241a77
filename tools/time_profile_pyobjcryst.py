#!/usr/bin/python3
"""Times python3-pyobjcryst's powder pattern on the size of
bench/bench_profile_calc.cpp, for the comparison in its closing note.

Three phases (corundum R -3 c, silicon F d -3 m, a tetragonal P 4/m m m
perovskite-like cell), neutrons of 0.74 A, 2theta 5 to 145 degrees in steps
of 0.0014 (10^5 points), pseudo-Voigt peaks; pyobjcryst computes the
profile without derivatives. The calculation is repeated and timed after the
first evaluation (the interpreter start and the set-up excluded).

Run:  /usr/bin/python3 tools/time_profile_pyobjcryst.py
"""
import math
import time

import numpy as np
import pyobjcryst
from pyobjcryst.atom import Atom
from pyobjcryst.crystal import Crystal
from pyobjcryst.powderpattern import PowderPattern
from pyobjcryst.scatteringpower import ScatteringPowerAtom
import pyobjcryst.general as gen

PHASES = [
    ((4.7602, 4.7602, 12.9933, 90, 90, 120), "R -3 c", [("Al", (0, 0, 0.35216)), ("O", (0.30624, 0, 0.25))]),
    ((5.4309, 5.4309, 5.4309, 90, 90, 90), "F d -3 m", [("Si", (0.125, 0.125, 0.125))]),
    ((3.905, 3.905, 4.15, 90, 90, 90), "P 4/m m m", [("Sr", (0, 0, 0)), ("Ti", (0.5, 0.5, 0.5)),
                                                    ("O", (0.5, 0.5, 0)), ("O", (0.5, 0, 0.5))]),
]


def profile(d, fwhm_degrees):
    d.SetReflectionProfilePar(pyobjcryst._pyobjcryst.ReflectionProfileType.PROFILE_PSEUDO_VOIGT,
                              math.radians(fwhm_degrees) ** 2, 0.0, 0.0, 0.5, 0.0)


def main():
    pat = PowderPattern()
    pat.SetRadiationType(gen.RadiationType.RAD_NEUTRON)
    pat.SetWavelength(0.74)
    x = np.arange(5.0, 145.0 + 1e-9, 0.0014)
    pat.SetPowderPatternX(np.radians(x))
    pat.SetPowderPatternObs(np.ones_like(x))
    diffs = []
    for cell, symbol, atoms in PHASES:
        cr = Crystal(cell[0], cell[1], cell[2], math.radians(cell[3]), math.radians(cell[4]), math.radians(cell[5]),
                     symbol)
        powers = {}
        for k, (el, site) in enumerate(atoms):
            if el not in powers:
                powers[el] = ScatteringPowerAtom(el, el, 0.4)
                cr.AddScatteringPower(powers[el])
            cr.AddScatterer(Atom(site[0], site[1], site[2], "%s%d" % (el, k), powers[el]))
        diffs.append(pat.AddPowderPatternDiffraction(cr))
    for d in diffs:
        profile(d, 0.06)
    pat.GetPowderPatternCalc()
    nrefl = sum(d.GetNbRefl() for d in diffs)
    best = float("inf")
    for k in range(5):
        # New widths, so that every peak profile is calculated again.
        for d in diffs:
            profile(d, 0.06 + 0.001 * (k + 1))
        t0 = time.perf_counter()
        pat.GetPowderPatternCalc()
        best = min(best, time.perf_counter() - t0)
    print("pyobjcryst %s: %d points, %d reflections, %.1f ms per pattern (no derivatives)"
          % (pyobjcryst.__version__, len(x), nrefl, 1e3 * best))


if __name__ == "__main__":
    main()
