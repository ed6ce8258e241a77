#!/usr/bin/python3
"""Writes examples/plotvue/si_cu.xy, the plotting program's example pattern: silicon
(Fd-3m, a = 5.43102 A) measured with Cu K-alpha1/K-alpha2 (1.540598 / 1.544390 A, ratio
0.5), 2theta 20-120 deg in steps of 0.02 deg.

Reflection positions and the atom sites come from gemmi (systematic absences of Fd-3m,
d-spacings of the cell, the 8 sites of 8a), structure factors from gemmi's IT92 form
factor of Si with B = 0.47 A^2, Lorentz-polarisation and multiplicity; each line is a
pseudo-Voigt built from scipy's Gaussian and Lorentzian densities with a Caglioti width;
counts get a flat background and seeded Poisson noise.  Run from the repository root:
    /usr/bin/python3 tools/make_plotvue_example.py
"""
import math

import gemmi
import numpy
import scipy
from scipy import stats

A = 5.43102
LAMBDAS = ((1.540598, 1.0), (1.544390, 0.5))
B_ISO = 0.47
U, V, W = 0.004, -0.002, 0.0012   # FWHM^2 = U tan^2 + V tan + W (deg^2)
ETA = 0.45                         # Lorentzian fraction
SCALE = 5.0e-4
BACKGROUND = 60.0
SEED = 54310


def sites(sg):
    found = set()
    for op in sg.operations():
        p = op.apply_to_xyz([0.0, 0.0, 0.0])
        found.add(tuple(round(v % 1.0, 6) % 1.0 for v in p))
    return sorted(found)


def reflections(cell, sg, dmin):
    """Families by d: (d, multiplicity, |F|^2)."""
    ops = sg.operations()
    positions = sites(sg)
    si = gemmi.Element("Si").it92
    families = {}
    n = int(A / dmin) + 1
    for h in range(-n, n + 1):
        for k in range(-n, n + 1):
            for l in range(-n, n + 1):
                if (h, k, l) == (0, 0, 0) or ops.is_systematically_absent([h, k, l]):
                    continue
                d = cell.calculate_d([h, k, l])
                if d < dmin:
                    continue
                stol2 = 1.0 / (4.0 * d * d)
                f = si.calculate_sf(stol2) * math.exp(-B_ISO * stol2)
                F = sum(complex(math.cos(2 * math.pi * (h * x + k * y + l * z)),
                                math.sin(2 * math.pi * (h * x + k * y + l * z))) for x, y, z in positions) * f
                if abs(F) < 1e-6:
                    continue
                key = round(d, 6)
                m, f2 = families.get(key, (0, 0.0))
                families[key] = (m + 1, f2 + abs(F) ** 2)
    return sorted(((d, m, f2 / m) for d, (m, f2) in families.items()), reverse=True)


def main():
    cell = gemmi.UnitCell(A, A, A, 90, 90, 90)
    sg = gemmi.SpaceGroup("F d -3 m")
    tth = numpy.round(numpy.arange(20.0, 120.0 + 1e-9, 0.02), 2)
    y = numpy.full(tth.shape, BACKGROUND)
    dmin = LAMBDAS[1][0] / (2.0 * math.sin(math.radians(125.0 / 2)))
    for d, mult, f2 in reflections(cell, sg, dmin):
        for lam, weight in LAMBDAS:
            s = lam / (2.0 * d)
            if s >= 1.0:
                continue
            theta = math.asin(s)
            pos = math.degrees(2 * theta)
            if pos < 15.0 or pos > 125.0:
                continue
            lp = (1 + math.cos(2 * theta) ** 2) / (math.sin(theta) ** 2 * math.cos(theta))
            t = math.tan(theta)
            fwhm = math.sqrt(U * t * t + V * t + W)
            gauss = stats.norm.pdf(tth, pos, fwhm / (2 * math.sqrt(2 * math.log(2))))
            lorentz = stats.cauchy.pdf(tth, pos, fwhm / 2)
            y += SCALE * weight * mult * f2 * lp * (ETA * lorentz + (1 - ETA) * gauss)
    rng = numpy.random.default_rng(SEED)
    counts = rng.poisson(y)
    with open("examples/plotvue/si_cu.xy", "w") as out:
        out.write("! Silicon, a = 5.43102 A, Cu K-alpha1/K-alpha2 (1.540598/1.544390 A), simulated by\n")
        out.write("! tools/make_plotvue_example.py (python3-gemmi %s, python3-scipy %s, numpy %s), seed %d\n"
                  % (gemmi.__version__, scipy.__version__, numpy.__version__, SEED))
        out.write("! columns: 2theta (deg.), counts\n")
        for x, c in zip(tth, counts):
            out.write("%9.2f %9d\n" % (x, c))


if __name__ == "__main__":
    main()
