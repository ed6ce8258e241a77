#!/usr/bin/python3
"""Reference widths of the plotting program's resolution tools.

Evaluates with numpy and scipy, in double precision, the formulas that the
curve files print, at every whole degree of 2theta from 0 to 150 (the tools'
default range):
  caglioti: FWHM = sqrt(U tan^2 + V tan + W) + Z / cos     (the fit's width)
  kind -2:  HG = the same width, HL = 0
  kind 1:   HG = sqrt(U tan^2 + V tan + W), HL = X tan + Y / cos + Z
  kind -1:  H = sqrt(U tan^2 + V tan + W), eta = X + Y 2theta + Z 2theta^2,
            split by the Thompson-Cox-Hastings relations (scipy brentq):
            eta = 1.36603 q - 0.47719 q^2 + 0.11116 q^3 with q = HL / H, then
            H = (HG^5 + 2.69269 HG^4 HL + 2.42843 HG^3 HL^2 + 4.47163 HG^2 HL^3
                 + 0.07842 HG HL^4 + HL^5)^(1/5)
  kind 4:   the width table of tests/data/pravon/irf/kind4.irf through scipy's
            CubicSpline clamped with the slope of each end interval (its end cubics
            outside the table)
and for every kind the TCH total width H of (HG, HL).  The parameters are those
of the refinement program's fixtures (kind1.irf, kind_m1.irf) and a set of
our own for the Caglioti width.  Angles where the square under the root is
negative are left out (the tools stop there).

The Voigt integral breadth: for Gaussian and Lorentzian breadths bG, bL the
breadth 1 / V(0) of the unit-area Voigt function (scipy.special.voigt_profile,
sigma = bG / sqrt(2 pi), gamma = bL / pi).

Run:  /usr/bin/python3 tools/make_resolution_curves.py
Writes plotvue/tests/data/resolution/widths_reference.txt:
  curve 2theta HG HL H        (caglioti: HG is the FWHM, HL and H 0)
  beta bG bL beta
"""
import math
import os

import numpy as np
import scipy
from scipy.interpolate import CubicSpline
from scipy.optimize import brentq
from scipy.special import voigt_profile

OUT = os.path.join(os.path.dirname(__file__), "..", "plotvue", "tests", "data", "resolution",
                   "widths_reference.txt")

CAGLIOTI = (0.0100, -0.0200, 0.0300, 0.0050)           # U V W Z
KIND1 = (0.0040, -0.0050, 0.0060, 0.0010, 0.0020, 0.0030)
KIND_M1 = (0.0100, -0.0200, 0.0300, 0.2000, 0.0020, 0.0000)
TABLE4 = [(10.0, 0.20, 0.05), (50.0, 0.25, 0.06), (90.0, 0.35, 0.08), (130.0, 0.50, 0.12)]


def tch(hg, hl):
    s = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3
         + 0.07842 * hg * hl ** 4 + hl ** 5)
    return s ** 0.2


def clamped(x, y):
    s0 = (y[1] - y[0]) / (x[1] - x[0])
    sn = (y[-1] - y[-2]) / (x[-1] - x[-2])
    return CubicSpline(x, y, bc_type=((1, s0), (1, sn)), extrapolate=True)


def main():
    rows = []
    cols = list(zip(*TABLE4))
    spline_hg, spline_hl = clamped(cols[0], cols[1]), clamped(cols[0], cols[2])
    for deg in range(0, 151):
        tt = float(deg)
        th = math.radians(tt / 2.0)
        t, c = math.tan(th), math.cos(th)
        u, v, w, z = CAGLIOTI
        sq = u * t * t + v * t + w
        if sq >= 0:
            f = math.sqrt(sq) + z / c
            rows.append(("caglioti", tt, f, 0.0, 0.0))
            rows.append(("-2", tt, f, 0.0, tch(f, 0.0)))
        u, v, w, x, y, zz = KIND1
        sq = u * t * t + v * t + w
        if sq >= 0:
            hg, hl = math.sqrt(sq), x * t + y / c + zz
            rows.append(("1", tt, hg, hl, tch(hg, hl)))
        u, v, w, x, y, zz = KIND_M1
        sq = u * t * t + v * t + w
        if sq >= 0:
            h = math.sqrt(sq)
            eta = x + y * tt + zz * tt * tt
            q = brentq(lambda q: eta - (1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3), 0.0, 1.0, xtol=1e-14)
            hl = q * h
            hg = brentq(lambda g: h - tch(g, hl), 0.0, h, xtol=1e-14)
            rows.append(("-1", tt, hg, hl, tch(hg, hl)))
        hg, hl = float(spline_hg(tt)), float(spline_hl(tt))
        rows.append(("4", tt, hg, hl, tch(hg, hl)))
    betas = []
    for bg, bl in [(0.1, 0.0001), (0.1, 0.05), (0.1, 0.1), (0.05, 0.2), (0.2, 0.02)]:
        sigma, gamma = bg / math.sqrt(2.0 * math.pi), bl / math.pi
        betas.append((bg, bl, 1.0 / voigt_profile(0.0, sigma, gamma)))
    with open(OUT, "w") as out:
        out.write("# numpy %s, scipy %s, tools/make_resolution_curves.py: curve 2theta HG HL H | beta bG bL beta\n"
                  % (np.__version__, scipy.__version__))
        for r in rows:
            out.write("%s %.1f %.10g %.10g %.10g\n" % r)
        for b in betas:
            out.write("beta %.6g %.6g %.10g\n" % b)


if __name__ == "__main__":
    main()
