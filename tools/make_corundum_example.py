#!/usr/bin/python3
"""Simulated data of the bundled corundum job of the refinement program.

Corundum, alpha-Al2O3, R -3 c (hexagonal axes), with the cell and atomic
coordinates of Lewis, Schwarzenbach & Flack, Acta Cryst. A38 (1982) 733
(a = 4.7602, c = 12.9933 A; Al at 0 0 z, z = 0.35216; O at x 0 1/4,
x = 0.30624); the isotropic displacement parameters are assumed values.
The model is the one of examples/corundum/corundum.pcr, whose numbers are
repeated below.

Neutron structure factors come from python3-cctbx (direct summation with
the neutron scattering lengths of cctbx.eltbx.neutron, in units of 1e-12 cm
as the program's element table holds them).  The pattern is the standard
constant-wavelength Rietveld model:

  y(2theta) = bkg + Scale * sum_h m_h |F_h|^2 L(theta_h) Omega(2theta - 2theta_h)

with the neutron Lorentz factor L = 1 / (2 sin^2 theta cos theta), the
Thompson-Cox-Hastings pseudo-Voigt Omega of unit area (J. Appl. Cryst. 20
(1987) 79): HG^2 = U tan^2 theta + V tan theta + W, HL = X tan theta +
Y / cos theta, cut at Wdt full widths from the peak, and the polynomial
background bkg = sum_j B_j t^(j-1), t = 2theta / Bkpos - 1.  Counts get
Poisson noise from a fixed seed.

Run:  /usr/bin/python3 tools/make_corundum_example.py
Writes examples/corundum/corundum.dat (layout 10: X, Y, sigma) and
tests/data/pravon/corundum/profile_calc.txt (the noise-free profile and the
reflection list, for the checks of the later calculation).
"""
import math
import os
import subprocess

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DAT = os.path.join(ROOT, "examples", "corundum", "corundum.dat")
CALC = os.path.join(ROOT, "tests", "data", "pravon", "corundum", "profile_calc.txt")

# The model of corundum.pcr.
A, C = 4.7602, 12.9933
ATOMS = [("Al", (0.0, 0.0, 0.35216), 0.25), ("O", (0.30624, 0.0, 0.25), 0.30)]
LAMBDA = 1.594
THMIN, STEP, THMAX = 10.0, 0.05, 150.0
SCALE = 0.8
U, V, W, X, Y = 0.15, -0.35, 0.30, 0.0, 0.05
WDT = 8.0
BKPOS = 80.0
BKG = [200.0, -20.0]
SEED = 19820733


def version(pkg):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True,
                          text=True, check=True).stdout.strip()


def tch(hg, hl):
    s = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2
         + 4.47163 * hg ** 2 * hl ** 3 + 0.07842 * hg * hl ** 4 + hl ** 5)
    h = s ** 0.2
    q = hl / h
    eta = 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3
    return h, max(eta, 1.0e-6)


def pseudo_voigt(delta, h, eta):
    t = (delta / h) ** 2
    return (eta * (2.0 / math.pi) / (1.0 + 4.0 * t)
            + (1.0 - eta) * 2.0 * math.sqrt(math.log(2.0) / math.pi) * np.exp(-4.0 * math.log(2.0) * t)) / h


def reflections():
    cs = crystal.symmetry(unit_cell=(A, A, C, 90, 90, 120), space_group_symbol="R -3 c :H")
    scatterers = flex.xray_scatterer()
    for label, site, b in ATOMS:
        sc = xray.scatterer(label=label + "1", site=site, u=b / (8.0 * math.pi ** 2))
        sc.scattering_type = label
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(table="neutron")
    d_min = LAMBDA / (2.0 * math.sin(math.radians(179.0 / 2)))
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    mult = ms.multiplicities().data()
    rows = []
    for hkl, fc, m, d in zip(ms.indices(), f.data(), mult, ms.d_spacings().data()):
        s = LAMBDA / (2.0 * d)
        if s >= 1.0:
            continue
        tt = 2.0 * math.degrees(math.asin(s))
        f2 = abs(fc / 10.0) ** 2  # fm -> 1e-12 cm
        rows.append((tt, hkl, m, d, f2))
    rows.sort()
    return rows


def main():
    refl = reflections()
    x = THMIN + STEP * np.arange(int(round((THMAX - THMIN) / STEP)) + 1)
    bragg = np.zeros_like(x)
    lines = []
    for tt, hkl, m, d, f2 in refl:
        th = math.radians(tt / 2.0)
        lor = 1.0 / (2.0 * math.sin(th) ** 2 * math.cos(th))
        hg = math.sqrt(max(U * math.tan(th) ** 2 + V * math.tan(th) + W, 0.0))
        hl = X * math.tan(th) + Y / math.cos(th)
        h, eta = tch(hg, hl)
        intensity = SCALE * m * f2 * lor
        near = np.abs(x - tt) <= WDT * h
        bragg[near] += intensity * pseudo_voigt(x[near] - tt, h, eta)
        lines.append("%4d%4d%4d %3d %10.5f %10.5f %14.6f %12.5f %8.5f %8.5f"
                     % (hkl[0], hkl[1], hkl[2], m, d, tt, f2, intensity, h, eta))
    t = x / BKPOS - 1.0
    bkg = sum(b * t ** j for j, b in enumerate(BKG))
    ycalc = bkg + bragg
    rng = np.random.default_rng(SEED)
    counts = rng.poisson(ycalc).astype(float)
    sigma = np.sqrt(np.maximum(counts, 1.0))
    tool = "python3-cctbx %s, numpy %s" % (version("python3-cctbx"), np.__version__)
    with open(DAT, "w") as out:
        out.write("XYDATA\n")
        out.write("INTER    1.00    1.00    0   0.0000\n")
        out.write("TEMP   295.0\n")
        out.write("! Corundum, simulated by tools/make_corundum_example.py (%s), seed %d\n" % (tool, SEED))
        out.write("! constant-wavelength neutrons, lambda = %.4f A; columns: 2theta, counts, sigma\n" % LAMBDA)
        out.write("!\n")
        for xi, yi, si in zip(x, counts, sigma):
            out.write("%10.4f %10.1f %8.2f\n" % (xi, yi, si))
    with open(CALC, "w") as out:
        out.write("# tools/make_corundum_example.py (%s): noise-free profile of examples/corundum\n" % tool)
        out.write("# reflections: h k l m d 2theta |F|^2(1e-24 cm^2) Scale*m*|F|^2*L H eta\n")
        for line in lines:
            out.write("R " + line + "\n")
        out.write("# points: 2theta background ycalc\n")
        for xi, bi, yi in zip(x, bkg, ycalc):
            out.write("P %10.4f %12.4f %14.4f\n" % (xi, bi, yi))


if __name__ == "__main__":
    main()
