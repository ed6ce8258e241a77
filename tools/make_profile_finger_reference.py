#!/usr/bin/python3
"""Reference values for the axial-divergence asymmetric profile (tesslib prof_finger).

1. The Gauss-Legendre rules of 6 ... 1000 points from numpy.polynomial.legendre.leggauss
   (positive abscissas in increasing order, with their weights).
2. Profiles of Finger, Cox & Jephcoat, J. Appl. Cryst. 27 (1994) 892: the pseudo-Voigt
   convolved with their axial-divergence weight function W(2phi), computed here by adaptive
   quadrature (scipy.integrate.quad, with the inverse-square-root end point weight) and
   normalised by the integral of W; above 90 degrees 2-theta, the mirror image of the
   low-angle geometry.

Run:  /usr/bin/python3 tools/make_profile_finger_reference.py
Writes tests/data/profile_finger/gauss_legendre.txt and tests/data/profile_finger/fcj_profiles.txt
"""
import os
import numpy as np
import scipy
from scipy import integrate

HERE = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "profile_finger")
SIZES = [6, 10, 20, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000]

with open(os.path.join(HERE, "gauss_legendre.txt"), "w") as fh:
    fh.write("# numpy %s numpy.polynomial.legendre.leggauss, tools/make_profile_finger_reference.py\n"
             % np.__version__)
    fh.write("# rule-size index node weight (positive nodes, increasing)\n")
    for n in SIZES:
        x, w = np.polynomial.legendre.leggauss(n)
        sel = x > 0
        xs, ws = x[sel], w[sel]
        order = np.argsort(xs)
        for i, k in enumerate(order):
            fh.write("%d %d %.17g %.17g\n" % (n, i + 1, xs[k], ws[k]))


def pseudo_voigt(d, eta, gam):
    g = 2 * np.sqrt(np.log(2) / np.pi) / gam * np.exp(-4 * np.log(2) * d * d / (gam * gam))
    l = 2 / (np.pi * gam) / (1 + 4 * d * d / (gam * gam))
    return eta * l + (1 - eta) * g


def fcj(twoth, twoth0, eta, gam, hl, sl):
    """FCJ profile at twoth (degrees) of a peak at twoth0, H/L = hl, S/L = sl."""
    c = np.cos(np.radians(twoth0))
    phimin = np.degrees(np.arccos(c * np.sqrt(((hl + sl) ** 2) + 1)))
    phiinf = np.degrees(np.arccos(c * np.sqrt(((hl - sl) ** 2) + 1)))
    mn = min(hl, sl)

    def weight_times_root(d):
        # W(delta) * sqrt(twoth0 - delta): bounded at the upper end.  h/L comes from
        # cos(delta) - cos(twoth0) = 2 sin((delta + twoth0)/2) sin((twoth0 - delta)/2), free of
        # cancellation near the end point.
        u = max(twoth0 - d, 1e-12)  # the end point takes the limit value
        d = twoth0 - u
        cd = np.cos(np.radians(d))
        diff = 2 * np.sin(np.radians(0.5 * (d + twoth0))) * np.sin(np.radians(0.5 * u))
        h = np.sqrt(max(diff * (cd + c), 0.0)) / abs(c)  # h/L
        root = np.sqrt(u)
        if d <= phiinf:
            return (hl + sl - h) * (root / h) / cd
        return 2 * mn * (root / h) / cd

    def piece(f, a, b):
        val, err = integrate.quad(f, a, b, weight="alg", wvar=(0.0, -0.5), limit=400,
                                  epsabs=0, epsrel=1e-10)
        return val

    def piece_plain(f, a, b):
        val, _ = integrate.quad(lambda d: f(d) / np.sqrt(twoth0 - d), a, b, limit=400,
                                epsabs=0, epsrel=1e-11, points=[twoth] if a < twoth < b else None)
        return val

    brk = min(max(phiinf, phimin), twoth0)
    prof = lambda d: weight_times_root(d) * pseudo_voigt(twoth - d, eta, gam)
    den = 0.0
    num = 0.0
    if brk >= twoth0:
        # one branch up to the singular end point
        den += piece(weight_times_root, phimin, twoth0)
        num += piece(prof, phimin, twoth0)
    else:
        if brk > phimin:
            den += piece_plain(weight_times_root, phimin, brk)
            num += piece_plain(prof, phimin, brk)
        den += piece(weight_times_root, brk, twoth0)
        num += piece(prof, brk, twoth0)
    return num / den, phimin, phiinf


def fcj_any(twoth, twoth0, eta, gam, hl, sl):
    """The profile on either side of 90 degrees.  Above 90, cos(2theta0) < 0 and the
    relation cos(2phi) = cos(2theta0) sqrt(1 + (h/L)^2) that places the diffracted cone
    maps onto the one at 180 - 2theta0 under 2phi -> 180 - 2phi: the profile is the
    mirror image of the low-angle one, its tail above the peak."""
    if twoth0 <= 90.0:
        return fcj(twoth, twoth0, eta, gam, hl, sl)
    p, pmin, pinf = fcj(180.0 - twoth, 180.0 - twoth0, eta, gam, hl, sl)
    return p, 180.0 - pmin, 180.0 - pinf


cases = [
    # twoth0 eta gamma asym1 asym2
    (10.0, 0.5, 0.10, 0.02, 0.01),
    (10.0, 0.2, 0.08, 0.03, 0.03),
    (20.0, 0.5, 0.12, 0.04, 0.015),
    (35.0, 0.7, 0.15, 0.05, 0.02),
    (60.0, 0.3, 0.20, 0.03, 0.01),
    # one geometry on both sides of 90 degrees
    (10.0, 0.3, 0.15, 0.03, 0.02),
    (30.0, 0.3, 0.15, 0.03, 0.02),
    (120.0, 0.3, 0.15, 0.03, 0.02),
    (160.0, 0.3, 0.15, 0.03, 0.02),
    (150.0, 0.6, 0.10, 0.04, 0.01),
]
with open(os.path.join(HERE, "fcj_profiles.txt"), "w") as fh:
    fh.write("# scipy %s / numpy %s: Finger, Cox & Jephcoat (1994) weight function convolved with a "
             "pseudo-Voigt by scipy.integrate.quad, tools/make_profile_finger_reference.py\n"
             % (scipy.__version__, np.__version__))
    fh.write("# twoth0 eta gamma asym1 asym2 twoth profile\n")
    for t0, eta, gam, a1, a2 in cases:
        _, pmin, _ = fcj_any(t0, t0, eta, gam, a1, a2)
        span = t0 - pmin
        offsets = np.linspace(-span - 4 * gam, 3 * gam, 13) if span > 0 else np.linspace(-3 * gam, -span + 4 * gam, 13)
        for off in offsets:
            p, _, _ = fcj_any(t0 + off, t0, eta, gam, a1, a2)
            fh.write("%.9g %.9g %.9g %.9g %.9g %.9g %.12g\n" % (t0, eta, gam, a1, a2, t0 + off, p))
print("wrote", HERE)
