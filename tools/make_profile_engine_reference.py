#!/usr/bin/python3
"""Reference of the constant-wavelength pattern calculation on a synthetic
two-phase pattern of profile-matching phases with given |F|^2.

The case (tests/data/pravon/profile/two_phases.case) lists the pattern's
values, each phase's profile values (by slot of the phase-and-pattern table)
and the reflections (phase, wavelength, h k l, multiplicity, |F|^2 and the
Lorentz-polarisation factor of the list). Its expected calculated intensity
at every point is the brute-force sum over all reflections of

  Scale m |F|^2 LP w exp(-2 Bov s^2) A(z) Omega(x - pos),

with w = 1 for lambda1 and Ratio for lambda2, s = sin(theta)/lambda; the
position pos = Zero + 2theta + SySin sin(2theta) + SyCos cos(theta); the
asymmetry A = 1 - [(Asy1 Fa + Asy2 Fb)/tan(theta) + (Asy3 Fa + Asy4 Fb)/
tan(2 theta)], Fa = 2 z exp(-z^2), Fb = (4 z^2 - 3) Fa, z = (x - pos)/H, for
2theta <= AsyLim; Omega the normalised pseudo-Voigt, its FWHM and mixing
from the Thompson-Cox-Hastings formulas (J. Appl. Cryst. 20 (1987) 79) for
profile 7 and eta = Shape1 + X 2theta for profile 5; each reflection cut at
Wdt full widths.

Run:  /usr/bin/python3 tools/make_profile_engine_reference.py
"""
import math
import os
import subprocess

import numpy as np

from profile_formulas import pseudo_voigt, tch

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "pravon", "profile", "two_phases.case")

PATTERN = dict(lambda1=1.5406, Lambda2=1.5444, Ratio2=0.5, Thmin=20.0, Step=0.02, Thmax=80.0, Wdt=12.0,
               AsyLim=45.0, Zero=0.03, SyCos=0.02, SySin=0.0)
# slot: 1 Scale, 2 Bov, 3-5 U V W, 14 Asy1, 15 X, 16 Y, 17 Shape1, 34 GauSiz, 35 Asy2
PHASES = {
    1: dict(code=7, cell=(4.0, 4.0, 6.0, 90.0, 90.0, 90.0), hkl=[(1, 0, 0), (1, 0, 1), (1, 1, 0), (0, 0, 2),
                                                               (1, 1, 1), (2, 0, 0), (1, 0, 2), (2, 0, 1)],
            slots={1: 0.5, 2: 0.4, 3: 0.05, 4: -0.02, 5: 0.03, 14: 0.08, 15: 0.01, 16: 0.03, 34: 0.002, 35: 0.02}),
    2: dict(code=5, cell=(5.0, 5.0, 5.0, 90.0, 90.0, 90.0), hkl=[(1, 1, 0), (1, 1, 1), (2, 0, 0), (2, 1, 0),
                                                               (2, 1, 1), (2, 2, 0)],
            slots={1: 0.8, 3: 0.03, 4: -0.01, 5: 0.02, 14: 0.05, 15: 0.004, 17: 0.3}),
}
MULT = {(1, 0, 0): 4, (1, 0, 1): 8, (1, 1, 0): 4, (0, 0, 2): 2, (1, 1, 1): 8, (2, 0, 0): 4, (1, 0, 2): 8,
        (2, 0, 1): 8, (2, 1, 0): 24, (2, 1, 1): 24, (2, 2, 0): 12}


def version(pkg):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True,
                          text=True, check=True).stdout.strip()


def reflections():
    rows = []
    for ph, p in PHASES.items():
        a, b, c = p["cell"][:3]
        for n, hkl in enumerate(p["hkl"]):
            q = (hkl[0] / a) ** 2 + (hkl[1] / b) ** 2 + (hkl[2] / c) ** 2
            for w, lam in ((1, PATTERN["lambda1"]), (2, PATTERN["Lambda2"])):
                s = lam * math.sqrt(q) / 2.0
                th = math.asin(s)
                lp = 1.0 / (2.0 * math.sin(th) ** 2 * math.cos(th))
                f2 = 100.0 + 37.0 * ((7 * n + 3 * ph) % 11)
                rows.append((2.0 * math.degrees(th), ph, w, hkl, MULT[hkl], f2, lp, q))
    rows.sort()
    return rows


def profile(rows):
    x = PATTERN["Thmin"] + PATTERN["Step"] * np.arange(int((PATTERN["Thmax"] - PATTERN["Thmin"]) / PATTERN["Step"] + 1.5))
    y = np.zeros_like(x)
    for tt, ph, w, hkl, m, f2, lp, q in rows:
        p = PHASES[ph]
        sl = p["slots"]
        th = math.radians(tt / 2.0)
        tan = math.tan(th)
        hg = math.sqrt(sl.get(3, 0) * tan * tan + sl.get(4, 0) * tan + sl.get(5, 0) + sl.get(34, 0) / math.cos(th) ** 2)
        if p["code"] == 7:
            h, eta = tch(hg, sl.get(15, 0) * tan + sl.get(16, 0) / math.cos(th))
        else:
            h, eta = hg, sl.get(17, 0) + sl.get(15, 0) * tt
        pos = PATTERN["Zero"] + tt + PATTERN["SySin"] * math.sin(2 * th) + PATTERN["SyCos"] * math.cos(th)
        weight = 1.0 if w == 1 else PATTERN["Ratio2"]
        corr = weight * math.exp(-2.0 * sl.get(2, 0) * q / 4.0)
        d = x - pos
        near = np.abs(d) <= PATTERN["Wdt"] * h
        A = np.ones_like(x)
        if tt <= PATTERN["AsyLim"]:
            z = d / h
            fa = 2.0 * z * np.exp(-z * z)
            fb = (4.0 * z * z - 3.0) * fa
            sa = (sl.get(14, 0) * fa + sl.get(35, 0) * fb) / tan + (sl.get(36, 0) * fa + sl.get(37, 0) * fb) / math.tan(2 * th)
            A = np.where(sa < 1.0, 1.0 - sa, 1.0e-4)
        y[near] += (sl[1] * m * f2 * lp * corr * A * pseudo_voigt(d, h, eta))[near]
    return x, y


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    rows = reflections()
    x, y = profile(rows)
    with open(OUT, "w") as out:
        out.write("# tools/make_profile_engine_reference.py (numpy %s, python3-numpy %s)\n"
                  % (np.__version__, version("python3-numpy")))
        out.write("# W name value: pattern; S phase slot value: profile slot; C phase code a b c alpha beta gamma\n")
        out.write("# R phase wavelength h k l multiplicity |F|^2 LP 2theta H0 (first window); P 2theta intensity\n")
        for k, v in PATTERN.items():
            out.write("W %s %.6f\n" % (k, v))
        for ph, p in PHASES.items():
            out.write("C %d %d %s\n" % (ph, p["code"], " ".join("%.4f" % c for c in p["cell"])))
            for slot, v in sorted(p["slots"].items()):
                out.write("S %d %d %.6f\n" % (ph, slot, v))
        for tt, ph, w, hkl, m, f2, lp, q in rows:
            out.write("R %d %d %d %d %d %d %.4f %.8f %.6f\n" % (ph, w, hkl[0], hkl[1], hkl[2], m, f2, lp, tt))
        for xi, yi in zip(x, y):
            out.write("P %.4f %.6f\n" % (xi, yi))


if __name__ == "__main__":
    main()
