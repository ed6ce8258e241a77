#!/usr/bin/python3
"""An independent least-squares answer for a refinement of the program.

The job is the bundled corundum (examples/corundum/corundum.pcr: neutrons,
lambda 1.594 A, the Thompson-Cox-Hastings pseudo-Voigt, a Rietveld phase of
two atoms) with its fourteen refined parameters (zero point, two background
coefficients, scale, U V W Y, a = b and c, Al z and Biso, O x and Biso),
started from perturbed values.  The data are the job's pattern at the
control file's values, calculated here, with Poisson noise from a fixed
seed; the sigma column is sqrt(counts) / 1.5, so that chi-squared is about
2.25 and the max(1, chi2) scaling of the standard deviations matters.

The model is the numpy one of the acceptance script
(tools/make_acceptance_corundum.py, tools/profile_formulas.py) with the
neutron structure factor computed from the atoms:
  F(h) = sum_j Occ_j b_j exp(-B_j s^2) sum_{all operators} exp(2 pi i h.(R x_j + t)),
b from cctbx.eltbx.neutron (fm / 10, the program's 1e-12 cm); the operators
of R -3 c (hexagonal axes) from cctbx.  The Bragg positions move by the zero
point (2theta_B + Zero).  What the program fixes when it sets a job up is
modelled as it does it (set_up): the reflection list generated from the
control file's values, with the margin above Thmax of a generated list, and
the points each reflection may reach, from the windows of the first cycle on
the data file's abscissae; in every calculation a reflection then adds its
peak where it may reach and within Wdt widths of its current position.  The
data are simulated from the job set up at the generating values, the fit
runs on the job set up at the start.  python3-scipy optimize.least_squares
minimises sum ((y - ycalc) / sigma)^2 from the same start; the standard
deviations are sqrt(diag((J^T J)^-1)) from the Jacobian at the solution,
times sqrt(max(1, chi2)), chi2 = S / (N_Bragg - P), N_Bragg the points that
some reflection may reach, as the program scales them.

Writes tests/data/least_squares/scipy/: corundum.pcr (the control file with
the perturbed start and the data file name), corundum.dat (layout 10:
2theta, counts, sigma) and corundum.scipy (the refined values and sigma of
each parameter, in code order, then S, N_Bragg and chi2).

Run:  /usr/bin/python3 tools/make_scipy_refinement.py
"""
import math
import os
import subprocess

import numpy as np
import scipy
from cctbx import crystal, miller, sgtbx
from cctbx.eltbx import neutron
from scipy.optimize import least_squares

from profile_formulas import pseudo_voigt, tch

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLE = os.path.join(ROOT, "examples", "corundum", "corundum.pcr")
OUT = os.path.join(ROOT, "tests", "data", "least_squares", "scipy")

LAMBDA = 1.594
THMIN, STEP, THMAX = 10.0, 0.05, 150.0
WDT, BKPOS = 8.0, 80.0
SEED = 20261227
SIGMA_FACTOR = 1.5
OCC = {"Al": 0.33333, "O": 0.5}

# The refined parameters in code order: name, true value, start value.
PARAMS = [("Zero", 0.0, 0.02), ("B0", 200.0, 190.0), ("B1", -20.0, -15.0), ("Scale", 0.8, 0.76),
          ("U", 0.15, 0.17), ("V", -0.35, -0.33), ("W", 0.30, 0.28), ("a", 4.7602, 4.7615),
          ("c", 12.9933, 12.9900), ("Al_z", 0.35216, 0.3530), ("O_x", 0.30624, 0.3050),
          ("Al_B", 0.25, 0.40), ("O_B", 0.30, 0.45), ("Y", 0.05, 0.065)]
X_TCH = 0.0


def version(pkg):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True,
                          text=True, check=True).stdout.strip()


SG = sgtbx.space_group_info("R -3 c :H").group()
OPS = [(np.array(op.r().as_double()).reshape(3, 3), np.array(op.t().as_double())) for op in SG.all_ops()]
HKL = np.array(miller.build_set(crystal.symmetry(unit_cell=(4.70, 4.70, 12.90, 90, 90, 120),
                                                 space_group_symbol="R -3 c :H"),
                                anomalous_flag=False, d_min=LAMBDA / 2.0 * 1.0001).indices(), dtype=float)
MULT = np.array(miller.build_set(crystal.symmetry(unit_cell=(4.70, 4.70, 12.90, 90, 90, 120),
                                                  space_group_symbol="R -3 c :H"),
                                 anomalous_flag=False, d_min=LAMBDA / 2.0 * 1.0001).multiplicities().data(),
                dtype=float)
B_LEN = {el: neutron.neutron_news_1992_table(el).bound_coh_scatt_length().real / 10.0 for el in OCC}
X = THMIN + STEP * np.arange(int((THMAX - THMIN) / STEP + 1.5))


def geometric(site):
    """sum over all operators of exp(2 pi i h.(R x + t)) for every reflection."""
    g = np.zeros(len(HKL), dtype=complex)
    for r, t in OPS:
        g += np.exp(2j * math.pi * HKL @ (r @ np.array(site) + t))
    return g


def inverse_d2(v):
    a, c = v["a"], v["c"]
    return 4.0 / 3.0 * (HKL[:, 0] ** 2 + HKL[:, 0] * HKL[:, 1] + HKL[:, 1] ** 2) / a ** 2 + HKL[:, 2] ** 2 / c ** 2


def fwhm(v, th):
    """The TCH total FWHM of a peak at the Bragg angle th (radians)."""
    tan = math.tan(th)
    hg = math.sqrt(max(v["U"] * tan * tan + v["V"] * tan + v["W"], 0.0))
    return tch(hg, X_TCH * tan + v["Y"] / math.cos(th))


def set_up(p):
    """What the program fixes when it sets the job up from the values p of its
    control file and keeps through the refinement:
    - the reflection list, generated up to Thmax plus a margin of twice Wdt
      widths of a peak at half the angle of Thmax (in sin(theta)/lambda and in
      position with the zero), in order of position;
    - the reflections that may reach each point: the windows of the first
      cycle (position +- Wdt FWHM, from the values p) on the tabulated X of
      the data file (its INTER mode is 0), from the last point below the
      window's start to the last point below its end; each point sums the
      reflections from the first to the last window that reaches it (and the
      first point whose first reflection is not the first of the list sums
      from the first of the list).
    Returns the reflections, a mask per reflection of the points that may sum
    it, and the mask of the points that have Bragg contributions."""
    v = dict(zip([n for n, _, _ in PARAMS], p))
    tm = math.pi * THMAX / 360.0
    u = tm / 2.0
    margin = 2.0 * WDT * fwhm(v, u)[0]
    s_min = max(0.001, math.sin(math.pi * THMIN / 360.0) / LAMBDA)
    s_max = math.sin(min(tm + margin * math.pi / 360.0, 1.5620697)) / LAMBDA
    x_max = min(THMAX + margin, 179.0)
    inv_d2 = inverse_d2(v)
    listed = []
    for k in range(len(HKL)):
        s = math.sqrt(inv_d2[k]) / 2.0
        if not s_min <= s <= s_max or (LAMBDA * s) ** 2 >= 1.0:
            continue
        tt = 2.0 * math.degrees(math.asin(LAMBDA * s))
        if THMIN <= tt + v["Zero"] <= x_max:
            listed.append((tt, k))
    listed.sort()
    refl = np.array([k for _, k in listed])
    first = np.zeros(len(X), dtype=int)
    last = np.zeros(len(X), dtype=int)
    for r, (tt, k) in enumerate(listed, start=1):
        w = WDT * fwhm(v, math.radians(tt / 2.0))[0]
        i1, i2 = np.searchsorted(X, [v["Zero"] + tt - w, v["Zero"] + tt + w])
        for i in range(max(i1, 1) - 1, i2):
            last[i] = r
            if first[i] == 0:
                first[i] = r
    later = np.nonzero(first > 1)[0]
    if len(later):
        first[later[0]] = 1
    r = np.arange(1, len(refl) + 1)[:, None]
    reach = (first[None, :] <= r) & (r <= last[None, :])
    return refl, reach, (first > 0) & (last > 0)


def profile(p, setup):
    """The pattern at the values p, with the list and windows of set_up: a
    reflection adds its peak, cut at Wdt FWHM of its current position, at the
    points that may sum it."""
    refl, reach, _ = setup
    v = dict(zip([n for n, _, _ in PARAMS], p))
    inv_d2 = inverse_d2(v)
    s2 = inv_d2 / 4.0
    f = (OCC["Al"] * B_LEN["Al"] * np.exp(-v["Al_B"] * s2) * geometric((0.0, 0.0, v["Al_z"]))
         + OCC["O"] * B_LEN["O"] * np.exp(-v["O_B"] * s2) * geometric((v["O_x"], 0.0, 0.25)))
    f2 = np.abs(f) ** 2
    y = np.zeros_like(X)
    for j, k in enumerate(refl):
        th = math.asin(LAMBDA * math.sqrt(inv_d2[k]) / 2.0)
        tt = 2.0 * math.degrees(th) + v["Zero"]
        lp = 1.0 / (2.0 * math.sin(th) ** 2 * math.cos(th))
        h, eta = fwhm(v, th)
        near = reach[j] & (np.abs(X - tt) <= WDT * h)
        y[near] += v["Scale"] * MULT[k] * f2[k] * lp * pseudo_voigt(X[near] - tt, h, eta)
    tb = X / BKPOS - 1.0
    y += v["B0"] + v["B1"] * tb
    return y


def control_file(start):
    v = dict(zip([n for n, _, _ in PARAMS], start))
    text = open(EXAMPLE).read()
    edits = [
        ("COMM Corundum, alpha-Al2O3, constant-wavelength neutrons (simulated data)",
         "COMM Corundum, refined from perturbed values (comparison with scipy least_squares)"),
        ("  0.00000   11.00", "%9.5f   11.00" % v["Zero"]),
        ("   200.00      -20.000", "%9.2f %12.3f" % (v["B0"], v["B1"])),
        ("  0.80000       0.00000", "%9.5f       0.00000" % v["Scale"]),
        ("   0.150000  -0.350000   0.300000   0.000000   0.050000",
         " %10.6f %10.6f %10.6f   0.000000 %10.6f" % (v["U"], v["V"], v["W"], v["Y"])),
        ("   4.760200   4.760200  12.993300", " %10.6f %10.6f %10.6f" % (v["a"], v["a"], v["c"])),
        ("0.00000  0.00000  0.35216  0.25000", "0.00000  0.00000 %8.5f %8.5f" % (v["Al_z"], v["Al_B"])),
        ("0.30624  0.00000  0.25000  0.30000", "%7.5f  0.00000  0.25000 %8.5f" % (v["O_x"], v["O_B"])),
        ("DAT-file: corundum,", "DAT-file: corundum,"),
    ]
    for old, new in edits:
        assert text.count(old) == 1, old
        text = text.replace(old, new)
    return text


def main():
    os.makedirs(OUT, exist_ok=True)
    tool = "python3-scipy %s, python3-cctbx %s, numpy %s" % (version("python3-scipy"), version("python3-cctbx"),
                                                           np.__version__)
    truth = np.array([t for _, t, _ in PARAMS])
    start = np.array([s for _, _, s in PARAMS])
    rng = np.random.default_rng(SEED)
    counts = rng.poisson(profile(truth, set_up(truth))).astype(float)
    sigma = np.sqrt(np.maximum(counts, 1.0)) / SIGMA_FACTOR
    with open(os.path.join(OUT, "corundum.dat"), "w") as out:
        out.write("XYDATA\n")
        out.write("INTER    1.00    1.00    0   0.0000\n")
        out.write("TEMP   295.0\n")
        out.write("! Corundum, simulated by tools/make_scipy_refinement.py (%s), seed %d\n" % (tool, SEED))
        out.write("! columns: 2theta, counts, sigma = sqrt(counts) / %.1f\n" % SIGMA_FACTOR)
        out.write("!\n")
        for xi, yi, si in zip(X, counts, sigma):
            out.write("%10.4f %10.1f %10.4f\n" % (xi, yi, si))
    # The sigma column as written.
    sigma = np.array([float("%10.4f" % s) for s in sigma])
    with open(os.path.join(OUT, "corundum.pcr"), "w") as out:
        out.write(control_file(start))

    job = set_up(start)
    fit = least_squares(lambda p: (counts - profile(p, job)) / sigma, start, x_scale=np.abs(start) + 0.01,
                        xtol=1e-14, ftol=1e-14, gtol=1e-14, method="lm")
    p = fit.x
    s = float(np.sum(fit.fun ** 2))
    n_bragg = int(np.sum(job[2]))
    chi2 = s / (n_bragg - len(p))
    cov = np.linalg.inv(fit.jac.T @ fit.jac) * max(1.0, chi2)
    esd = np.sqrt(np.diag(cov))
    with open(os.path.join(OUT, "corundum.scipy"), "w") as out:
        out.write("# tools/make_scipy_refinement.py (%s): optimize.least_squares (lm), status %d\n"
                  % (tool, fit.status))
        out.write("# code, refined value, sigma (scaled by max(1, chi2)), generating value, name\n")
        for k, (name, t, _) in enumerate(PARAMS):
            out.write("%3d %16.8f %14.8f %12.6f  %s\n" % (k + 1, p[k], esd[k], t, name))
        out.write("# S, N_Bragg, chi2\n")
        out.write("%.6f %d %.6f\n" % (s, n_bragg, chi2))
    print("status", fit.status, "chi2", chi2, "n_bragg", n_bragg, "scipy", scipy.__version__)


if __name__ == "__main__":
    main()
