#!/usr/bin/python3
"""Fixture jobs of the time-of-flight and energy-dispersive calculations.

The corundum of examples/corundum (tools/make_acceptance_corundum.py holds
the structure) calculated by two jobs of the refinement program that take it
as profile matching with a constant scale from |F| (Jbt = -3, Irf = 2), run
through the control file, the set-up and one pattern calculation:

  tof_job  neutron time of flight (Uni 1, Job -3), profile 9: back-to-back
           exponentials convolved with the Thompson-Cox-Hastings
           pseudo-Voigt (J. Appl. Cryst. 15 (1982) 581; 20 (1987) 79);
           t = Zero + Dtt1 d + Dtt2 d^2, alpha = alpha0 + alpha1 / d,
           beta = beta0 + beta1 / d^4, sigma^2 = Sig-0 + Sig-1 d^2 + Sig-2 d^4,
           gamma = Gam-0 + Gam-1 d + Gam-2 d^2; the fixed factor
           d^4 sin(theta_bank) with the bank angle 2theta = 145 degrees;
  ed_job   energy-dispersive X-rays (Uni 2, Job 2), profile 7: the TCH
           pseudo-Voigt of H_G^2 = U E^2 + V E + W and H_L = X E + Y at
           E = D1 / d, D1 = 12.398419 / (2 sin theta) keV A from the 2 sin
           theta of the control file, centre Zero + E + StE2 / d^2; the
           fixed factor d^2.

|F| come from python3-cctbx by direct summation: neutron scattering lengths
of cctbx.eltbx.neutron (fm / 10) for the time-of-flight job, the X-ray form
factors of International Tables (cctbx "it1992", without anomalous terms)
for the energy-dispersive one; the Friedel mean of |F|^2. The reflection
files hold only reflections whose peaks and tails lie inside the pattern.

The expected profile is computed here from the published formulas: the
time-of-flight shapes by numerical convolution (scipy.integrate.quad, the
functions of tools/make_profile_tof_reference.py), each reflection summed
over the points of its window (Wdt times ln 4 / alpha + H to the left and
ln 4 / beta + H to the right of the peak, the points nearest its ends
included); the energy-dispersive pseudo-Voigt within Wdt H of the peak; the
background B1 + B2 t + B3 t^2 with t = X / Bkpos - 1.

Run:  /usr/bin/python3 tools/make_tof_ed_jobs.py
Writes tests/data/pravon/jobs/{tof_job,ed_job}.pcr, <job>1.hkl, <job>.expected
"""
import math
import os
import sys

import numpy as np
import scipy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_acceptance_corundum import A, C, inv_d2, moduli, version  # noqa: E402
from make_profile_tof_reference import conv_b2b, gauss, lorentz  # noqa: E402
from profile_formulas import pseudo_voigt, tch  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "pravon", "jobs")
LN4 = math.log(4.0)
LN2 = math.log(2.0)

TOF = dict(tmin=3000.0, step=5.0, tmax=12000.0, bkpos=7000.0, wdt=10.0, zero=-3.0, dtt1=5000.0, dtt2=-1.5,
           bank=145.0, scale=40.0, sig2=8.0, sig1=35.0, sig0=4.0, gam2=0.0, gam1=3.0, gam0=0.5,
           alpha0=0.05, beta0=0.02, alpha1=0.12, beta1=0.006, bkg=[30.0, -6.0, 4.0], d_lo=0.72, d_hi=2.1)
ED = dict(emin=15.0, step=0.02, emax=60.0, bkpos=35.0, wdt=8.0, zero=0.05, two_sin=0.3, ste2=0.4,
          scale=0.02, U=2.0e-5, V=1.0e-3, W=0.01, X=0.003, Y=0.02, bkg=[25.0, -5.0, 2.0])
ED["dtt1"] = 12.398419 / ED["two_sin"]
ED["d_lo"] = ED["dtt1"] / (ED["emax"] - 1.5)
ED["d_hi"] = ED["dtt1"] / (ED["emin"] + 1.5)


def background(bkg, x, bkpos):
    t = x / bkpos - 1.0
    return sum(b * t ** k for k, b in enumerate(bkg))


def tof_expected(j, rows):
    n = int((j["tmax"] - j["tmin"]) / j["step"] + 1.5)
    x = j["tmin"] + j["step"] * np.arange(n)
    bragg = np.zeros_like(x)
    sin_bank = math.sin(math.radians(j["bank"] / 2.0))
    for hkl, m, f in rows:
        d = 1.0 / math.sqrt(inv_d2(hkl))
        t = j["zero"] + j["dtt1"] * d + j["dtt2"] * d * d
        alpha = j["alpha0"] + j["alpha1"] / d
        beta = j["beta0"] + j["beta1"] / d ** 4
        s2 = j["sig0"] + j["sig1"] * d * d + j["sig2"] * d ** 4
        gam = j["gam0"] + j["gam1"] * d + j["gam2"] * d * d
        h, eta = tch(math.sqrt(8.0 * LN2 * s2), gam)
        intensity = j["scale"] * m * f * f * d ** 4 * sin_bank
        lo = t - j["wdt"] * (LN4 / alpha + h)
        hi = t + j["wdt"] * (LN4 / beta + h)
        i1 = max(int((lo - j["tmin"]) / j["step"] + 1.5), 1)
        i2 = min(int((hi - j["tmin"]) / j["step"] + 1.5), n)
        for i in range(i1 - 1, i2):
            dt = x[i] - t
            g = conv_b2b(alpha, beta, lambda v: gauss(v, h), dt, h)
            lz = conv_b2b(alpha, beta, lambda v: lorentz(v, h), dt, h)
            bragg[i] += intensity * ((1.0 - eta) * g + eta * lz)
    return x, background(j["bkg"], x, j["bkpos"]), bragg


def ed_expected(j, rows):
    n = int((j["emax"] - j["emin"]) / j["step"] + 1.5)
    x = j["emin"] + j["step"] * np.arange(n)
    bragg = np.zeros_like(x)
    for hkl, m, f in rows:
        q = inv_d2(hkl)
        d = 1.0 / math.sqrt(q)
        e0 = j["dtt1"] / d
        centre = j["zero"] + e0 + j["ste2"] * q
        hg = math.sqrt(j["U"] * e0 * e0 + j["V"] * e0 + j["W"])
        h, eta = tch(hg, j["X"] * e0 + j["Y"])
        near = np.abs(x - centre) <= j["wdt"] * h
        bragg[near] += j["scale"] * m * f * f * d * d * pseudo_voigt(x[near] - centre, h, eta)
    return x, background(j["bkg"], x, j["bkpos"]), bragg


def codes(n, width=10):
    return " " + " ".join("%*.2f" % (width, 0.0) for _ in range(n))


def pcr_head(title, job, npr, uni, bkpos, wdt, xmin, step, xmax, instrument, bkg):
    return [
        "COMM " + title,
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "%4d%4d   1   0   0   0   0   0   0   0   0   0   0   0   0%4d   0   0   0" % (job, npr, uni),
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
        "!",
        "!   Bkpos      Wdt    Iabscor",
        " %10.3f %8.4f     0" % (bkpos, wdt),
        "!NCY  Eps  R_at  R_an  R_pr  R_gl      Xmin       Step       Xmax    PSD    Sent0",
        "  1  0.10  1.00  1.00  1.00  1.00 %10.4f %10.6f %10.4f   0.000   0.000" % (xmin, step, xmax),
        "!",
        "       0    !Number of refined parameters",
        "!",
    ] + instrument + [
        "!   Background coefficients/codes  for Pattern#  1",
        " " + " ".join("%11.4f" % b for b in bkg + [0.0] * (6 - len(bkg))),
        codes(6, 11),
        "!-------------------------------------------------------------------------------",
        "Corundum",
        "!",
        "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth           ATZ    Nvk Npr More",
        "   0   0   0 0.0 0.0 1.0  -3   2   0   0   0          0.000   0%4d   0" % npr,
        "!",
        "R -3 c                   <--Space group symbol",
        "!-------> Profile Parameters for Pattern #  1",
    ]


def tof_pcr(j):
    lines = pcr_head("Corundum, calculated time-of-flight neutron pattern (set-up and calculation check)",
                     -3, 9, 1, j["bkpos"], j["wdt"], j["tmin"], j["step"], j["tmax"],
                     ["!    Zero    Code      Dtt1    Code      Dtt2    Code   2ThetaBank  Code  MORE",
                      " %9.4f    0.00 %9.3f    0.00 %9.4f    0.00 %10.3f    0.00   0"
                      % (j["zero"], j["dtt1"], j["dtt2"], j["bank"])], j["bkg"])
    lines += [
        "!  Scale       Extinc      Bov     Str1     Str2     Str3    Strain-Model",
        " %10.5f   0.0000   0.0000   0.0000   0.0000   0.0000       0" % j["scale"],
        codes(6),
        "!     Sig-2      Sig-1      Sig-0        Xt         Yt         Z1      Z0      Size-Model",
        " %10.4f %10.4f %10.4f   0.000   0.000   0.000   0.000   0" % (j["sig2"], j["sig1"], j["sig0"]),
        codes(7),
        "!    Gam-2     Gam-1     Gam-0     LStr       LSiz",
        " %9.4f %9.4f %9.4f     0.000     0.000" % (j["gam2"], j["gam1"], j["gam0"]),
        codes(5),
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "   %8.6f   %8.6f  %9.6f  90.000000  90.000000 120.000000" % (A, A, C),
        codes(6),
        "!      Pref1      Pref2        alph0       beta0       alph1       beta1",
        "    0.000000    0.000000 %11.6f %11.6f %11.6f %11.6f" % (j["alpha0"], j["beta0"], j["alpha1"], j["beta1"]),
        codes(6),
        "!Absorption correction parameters",
        "   0.00000    0.00   0.00000    0.00            ABS: ABSCOR1  ABSCOR2",
    ]
    return lines


def ed_pcr(j):
    lines = pcr_head("Corundum, calculated energy-dispersive X-ray pattern (set-up and calculation check)",
                     2, 7, 2, j["bkpos"], j["wdt"], j["emin"], j["step"], j["emax"],
                     ["!    Zero    Code      StE1    Code      StE2    Code    2sinTh  Code  MORE",
                      " %9.4f    0.00 %9.3f    0.00 %9.4f    0.00 %10.4f    0.00   0"
                      % (j["zero"], 0.0, j["ste2"], j["two_sin"])], j["bkg"])
    lines += [
        "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
        " %10.6f   0.00000   0.00000   0.00000   0.00000   0.00000       0" % j["scale"],
        codes(6),
        "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
        " %10.6f %10.6f %10.6f %10.6f %10.6f   0.000000   0.000000    0" % (j["U"], j["V"], j["W"], j["X"], j["Y"]),
        codes(7),
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "   %8.6f   %8.6f  %9.6f  90.000000  90.000000 120.000000" % (A, A, C),
        codes(6),
        "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L",
        "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
        codes(8),
    ]
    return lines


def write_job(name, lines, rows, expected, tool):
    with open(os.path.join(OUT, name + ".pcr"), "w") as out:
        out.write("\n".join(lines) + "\n")
    with open(os.path.join(OUT, name + "1.hkl"), "w") as out:
        out.write("Corundum: h k l, multiplicity, |F| from %s\n" % tool)
        out.write("Generated by tools/make_tof_ed_jobs.py\n")
        for hkl, m, f in rows:
            out.write("%4d%4d%4d%5d %14.6f\n" % (hkl[0], hkl[1], hkl[2], m, f))
    x, bkg, bragg = expected
    with open(os.path.join(OUT, name + ".expected"), "w") as out:
        out.write("# tools/make_tof_ed_jobs.py (%s): X, background, Bragg intensity\n" % tool)
        for xi, bi, yi in zip(x, bkg, bragg):
            out.write("%10.4f %14.6f %16.6f\n" % (xi, bi, yi))


def main():
    os.makedirs(OUT, exist_ok=True)
    tool = "python3-cctbx %s, numpy %s, scipy %s" % (version("python3-cctbx"), np.__version__, scipy.__version__)
    rows = moduli("neutron", TOF["d_lo"], TOF["d_hi"])
    write_job("tof_job", tof_pcr(TOF), rows, tof_expected(TOF, rows), tool + ", neutron")
    rows = moduli("it1992", ED["d_lo"], ED["d_hi"], anomalous=False)
    write_job("ed_job", ed_pcr(ED), rows, ed_expected(ED, rows), tool + ", it1992")


if __name__ == "__main__":
    main()
