#!/usr/bin/python3
"""Reference values for tesslib spherical_harmonics, from scipy.special and scipy.integrate.

- plm: associated Legendre functions P_l^m(x) (scipy.special.lpmv, Condon-Shortley phase included);
- ylm: real harmonics y(l, m, p) = sqrt(2) Re/Im Y_l^m for m > 0 and Y_l^0 for m = 0, from
  scipy.special.sph_harm (which takes the azimuth before the polar angle);
- sjn: spherical Bessel functions j_k(x) and j_k'(x) (scipy.special.spherical_jn);
- slater: integral of r^(n+2) exp(-z r) j_l(k r) over r > 0 (scipy.integrate.quad).

Run:  /usr/bin/python3 tools/make_spher_harm_reference.py
Writes tests/data/spher_harm/reference.txt
"""
import os
import numpy as np
import scipy
from scipy import special, integrate

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "spher_harm", "reference.txt")
lines = ["# scipy %s / numpy %s, tools/make_spher_harm_reference.py: scipy.special lpmv, sph_harm, "
         "spherical_jn; scipy.integrate.quad" % (scipy.__version__, np.__version__)]

lines.append("# plm l m x value")
for l, m, x in [(0, 0, 0.3), (1, 0, -0.4), (1, 1, 0.5), (2, 1, 0.2), (2, 2, -0.7), (4, 3, 0.9), (6, 0, 0.35),
                (8, 5, -0.15), (12, 8, 0.6), (20, 0, 0.77), (20, 16, 0.4), (20, 20, 0.1)]:
    lines.append("plm %d %d %.9g %.17g" % (l, m, x, special.lpmv(m, l, x)))

lines.append("# ylm l m p theta(deg) phi(deg) value")
rng = np.random.default_rng(7)
cases = [(0, 0, 1), (1, 0, 1), (1, 1, 1), (1, 1, -1), (2, 1, -1), (2, 2, 1), (3, 2, -1), (4, 4, 1),
         (5, 3, -1), (6, 4, 1), (8, 7, -1), (10, 6, 1), (12, 12, 1), (16, 8, 1), (20, 20, 1), (20, 16, -1)]
for l, m, p in cases:
    for _ in range(3):
        th = rng.uniform(5, 175)
        ph = rng.uniform(-180, 180)
        y = special.sph_harm(m, l, np.radians(ph), np.radians(th))
        if m == 0:
            v = y.real if p > 0 else 0.0
        else:
            v = np.sqrt(2) * (y.real if p > 0 else y.imag)
        lines.append("ylm %d %d %d %.9g %.9g %.17g" % (l, m, p, th, ph, v))

lines.append("# sjn n x j_0..j_n then j'_0..j'_n")
for n, x in [(1, 0.7), (5, 0.01), (8, 2.5), (12, 15.0), (25, 7.3), (40, 60.0)]:
    k = np.arange(n + 1)
    j = special.spherical_jn(k, x)
    dj = special.spherical_jn(k, x, derivative=True)
    lines.append("sjn %d %.17g " % (n, x) + " ".join("%.17g" % v for v in j) + " " +
                 " ".join("%.17g" % v for v in dj))

lines.append("# slater n l z k value")
for n, l, z, kk in [(-1, 0, 1.5, 2.0), (0, 0, 2.0, 3.0), (0, 1, 1.2, 0.8), (2, 1, 3.0, 4.0), (3, 2, 2.5, 1.5),
                    (4, 0, 4.0, 5.0), (6, 3, 5.0, 2.0), (14, 13, 3.0, 2.0), (15, 14, 4.0, 3.0)]:
    f = lambda r: r ** (n + 2) * np.exp(-z * r) * special.spherical_jn(l, kk * r)
    val, err = integrate.quad(f, 0, np.inf, limit=500, epsabs=0, epsrel=1e-12)
    lines.append("slater %d %d %.9g %.9g %.17g" % (n, l, z, kk, val))

with open(OUT, "w") as fh:
    fh.write("\n".join(lines) + "\n")
print("wrote", OUT)
