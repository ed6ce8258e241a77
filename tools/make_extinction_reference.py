#!/usr/bin/python3
"""Extinction factors of single-crystal reflections, from their published forms.

- The SHELXL isotropic form (Acta Cryst. A64 (2008) 112): the intensity is
  multiplied by (1 + 0.001 x Fc^2 lambda^3 / sin 2theta)^(-1/2); its
  anisotropic variant with the quadratic form of the extinction tensor in the
  indices, 1e-6 lambda^3 Fc^2 / (sin 2theta 4 s^2) in front.
- Becker and Coppens (Acta Cryst. A30 (1974) 129), type I: y = (1 + 2x + A x^2
  / (1 + B x))^(-1/2) with the angular coefficients A(theta), B(theta) of the
  Gaussian and Lorentzian mosaic distributions, x = (2/3) Q F^2 m u, m = 1.5 g /
  S (S the geometric factor lambda / sin 2theta, or lambda^2/x^2 for time of
  flight) and u the mosaic reduction of the distribution.
Each case: the model, the wavelength, the indices, s = sin(theta)/lambda, F^2,
the extinction parameters and the reflection's three extinction data; the
factor expected.

Run:  /usr/bin/python3 tools/make_extinction_reference.py
Writes tests/data/pravon/integ/extinction_reference.txt
"""
import math
import os

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "pravon", "integ", "extinction_reference.txt")


def shelx(f2, lam, s, e1):
    s2t = math.sin(2 * math.asin(lam * s))
    return (1 + 0.001 * max(e1, 1e-5) * f2 * lam ** 3 / s2t) ** -0.5


def shelx_aniso(f2, lam, s, h, e):
    s2t = math.sin(2 * math.asin(lam * s))
    t = 1e-6 * lam ** 3 * f2 / s2t * 0.25 / (s * s)
    u = e[0] * h[0] ** 2 + e[1] * h[1] ** 2 + e[2] * h[2] ** 2 + e[3] * h[0] * h[1] + e[4] * h[0] * h[2] + e[5] * h[1] * h[2]
    return (1 + t * u) ** -0.5


def becker_coppens(f2, q, geom, a, b, g, rho, lorentzian):
    m = 1.5 * g / geom
    u = 1 / (1 + m / (1.5 * rho)) if lorentzian else (1 + m * m / (2 * rho * rho)) ** -0.5
    x = 2.0 / 3.0 * f2 * q * m * u
    return (1 + 2 * x + a * x * x / (1 + b * x)) ** -0.5


def main():
    out = ["# numpy %s, tools/make_extinction_reference.py: the published closed forms" % np.__version__,
           "# case model jtyp lambda h k l s f2 ext1..ext6 refs1 refs2 refs3 refs6 corr"]
    cases = []
    # SHELXL isotropic, low and high angle, and a negative parameter taken as 1e-5.
    for s, f2, e1 in ((0.12, 400.0, 0.05), (0.55, 900.0, 0.2), (0.3, 50.0, -0.4)):
        cases.append((1, 0, 0.8, (1, 2, 0), s, f2, (e1, 0, 0, 0, 0, 0), (0, 0, 0), 0.0, shelx(f2, 0.8, s, e1)))
    # Anisotropic SHELXL-like.
    e = (2.0, 1.0, 3.0, 0.5, -0.4, 0.2)
    for h, s, f2 in (((1, 0, 0), 0.15, 300.0), ((2, 1, 3), 0.45, 120.0)):
        cases.append((4, 0, 0.7, h, s, f2, e, (0, 0, 0), 0.0, shelx_aniso(f2, 0.7, s, h, e)))
    # Becker-Coppens, constant wavelength, both distributions, on both sides of 90 degrees.
    lam = 1.2
    for model, lorentzian in ((2, False), (3, True)):
        for s, f2 in ((0.2, 500.0), (0.5, 800.0)):
            t = lam * s
            s2t = math.sin(2 * math.asin(t))
            c2t = 1 - 2 * t * t
            a = 0.58 + 0.48 * c2t + 0.24 * c2t ** 2 if not lorentzian else 0.025 + 0.285 * c2t
            b = 0.02 - 0.025 * c2t if not lorentzian else (0.15 - 0.2 * (0.75 - c2t) ** 2 if c2t > 0 else -0.45 * c2t)
            q = 1000 * lam ** 3 * 2.0 / (s2t * 60.0 ** 2)
            g, rho = 0.002, 0.01
            cases.append((model, 0, lam, (1, 1, 0), s, f2, (g, rho, 0, 0, 0, 0), (q, a, b), 0.0,
                          becker_coppens(f2, q, lam / s2t, a, b, g, rho, lorentzian)))
    # Becker-Coppens for time-of-flight data: the geometric factor (lambda/x)^2 and the
    # reflection's own correction factor in REFS column 6.
    lam, s, f2 = 1.8, 0.25, 300.0
    x = lam * s
    q, a, b = 0.02, 0.7, 0.01
    cases.append((2, -1, lam, (1, 0, 1), s, f2, (0.4, 0.08, 0, 0, 0, 0), (q, a, b), 0.9,
                  0.9 * becker_coppens(f2, q, (lam / x) ** 2, a, b, 0.4, 0.08, False)))
    for n, c in enumerate(cases, 1):
        model, jtyp, lam, h, s, f2, ext, refs, r6, corr = c
        out.append("case %d %d %d %.9g %d %d %d %.9g %.9g %s %s %.9g %.12g" % (
            n, model, jtyp, lam, h[0], h[1], h[2], s, f2, " ".join("%.9g" % v for v in ext),
            " ".join("%.9g" % v for v in refs), r6, corr))
    with open(OUT, "w") as fh:
        fh.write("\n".join(out) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
