#!/usr/bin/python3
"""Reference values for the least-squares pieces of the refinement program.

Writes four fixtures under tests/data/least_squares/, each a list of keyed
rows ("<kind> <numbers...>"):

normal_equations.txt  numpy.linalg.inv, numpy.linalg.solve and
                      numpy.linalg.cond(A, inf) (LAPACK) on a table of
                      matrices: n = 1, diagonal, symmetric positive definite
                      of n = 3, 50 and 300, symmetric indefinite with a zero
                      diagonal, and the nearly singular Hilbert matrix of
                      n = 6. Matrices of n = 50 and 300 are not written:
                      A = M M^T + n I with M(i, j) = ((7 i + 13 j) mod 17) - 8
                      (1-based, exact in 32-bit reals), b(i) = (i mod 5) - 2.
cells.txt             reciprocal-metric coefficients A..F (1/d^2 = A h^2 +
                      B k^2 + C l^2 + D kl + E hl + F hk) of cctbx
                      uctbx.unit_cell for triclinic, monoclinic, hexagonal and
                      cubic cells, rounded to 32-bit reals; the cell of those
                      coefficients (cctbx: the cell whose reciprocal has that
                      metric); and the standard deviations of the six cell
                      parameters propagated numerically (central differences
                      of that cell in A..F) from a covariance of A..F.
agreement.txt         a 60-point pattern with two excluded regions and
                      background-only points, and its agreement statistics
                      recomputed with numpy from the definitions of McCusker
                      et al., J. Appl. Cryst. 32 (1999) 36 (R factors),
                      Hill & Flack, J. Appl. Cryst. 20 (1987) 356 (expected
                      Durbin-Watson value) and a transcription of the rule of
                      Berar & Lelann, J. Appl. Cryst. 24 (1991) 1 (the factor
                      for serially correlated residuals).
restraints.txt        distances and angles of gemmi (UnitCell.orthogonalize,
                      calculate_angle) between fractional positions, the
                      second (and third) atom moved by a signed rotation and a
                      translation; and, for one distance restraint, the normal
                      matrix and vector terms of its weighted row, with the
                      derivatives by central differences of gemmi's distance.

Run with /usr/bin/python3 (the Debian interpreter that sees the packages).
"""

import math
import os
import sys

import gemmi
import numpy as np
from cctbx import uctbx

try:
    from importlib.metadata import version as _version
    CCTBX_VERSION = _version("cctbx")
except Exception:  # the Debian package carries no metadata
    CCTBX_VERSION = "(Debian python3-cctbx)"

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "least_squares")


def f32(x):
    return float(np.float32(x))


def fmt(values):
    return " ".join(repr(float(v)) for v in values)


def header(name, what):
    return (f"# {name}: {what}\n# written by tools/make_least_squares_reference.py with numpy {np.__version__}, "
            f"cctbx {CCTBX_VERSION}, gemmi {gemmi.__version__}, python {sys.version.split()[0]}\n")


# ------------------------------------------------------------ normal equations
def generated(n):
    M = np.array([[((7 * i + 13 * j) % 17) - 8 for j in range(1, n + 1)] for i in range(1, n + 1)], dtype=np.int64)
    A = (M @ M.T + n * np.eye(n, dtype=np.int64)).astype(np.float64)
    b = np.array([(i % 5) - 2 for i in range(1, n + 1)], dtype=np.float64)
    return A, b


def normal_equations():
    cases = []
    cases.append(("n1", np.array([[4.0]]), np.array([2.0]), True))
    cases.append(("diagonal", np.diag([2.0, -5.0, 0.5, 10.0]), np.array([1.0, 2.0, 3.0, 4.0]), True))
    spd = np.array([[4.0, 1.0, 0.5], [1.0, 3.0, -0.25], [0.5, -0.25, 2.0]])
    cases.append(("spd3", spd, np.array([1.0, -2.0, 0.5]), True))
    ind = np.array([[0.0, 1.0, 2.0], [1.0, 0.0, 3.0], [2.0, 3.0, 0.0]])
    cases.append(("indefinite3", ind, np.array([1.0, 1.0, 1.0]), True))
    hil = np.array([[f32(1.0 / (i + j + 1)) for j in range(6)] for i in range(6)])
    cases.append(("hilbert6", hil, np.array([1.0, 0.0, 0.0, 0.0, 0.0, 1.0]), True))
    for n in (50, 300):
        A, b = generated(n)
        cases.append((f"generated{n}", A, b, False))
    lines = [header("normal_equations", "dp_inv against numpy inv, solve and cond(A, inf)")]
    for k, (name, A, b, explicit) in enumerate(cases, start=1):
        A = A.astype(np.float32).astype(np.float64)
        b = b.astype(np.float32).astype(np.float64)
        n = A.shape[0]
        inv = np.linalg.inv(A)
        x = np.linalg.solve(A, b)
        cond = np.linalg.cond(A, np.inf)
        lines.append(f"# {name}\n")
        lines.append(f"matrix {k} {n} {0 if explicit else 1}\n")
        if explicit:
            for i in range(n):
                lines.append(f"a {k} {i + 1} {fmt(A[i])}\n")
            lines.append(f"b {k} {fmt(b)}\n")
        lines.append(f"x {k} {fmt(x)}\n")
        lines.append(f"cond {k} {cond!r}\n")
        entries = [(i, j) for i in range(n) for j in range(n)] if n <= 6 else \
            [(i, i) for i in range(n)] + [(0, j) for j in range(1, n)]
        for i, j in entries:
            lines.append(f"inv {k} {i + 1} {j + 1} {inv[i, j]!r}\n")
    return lines


# ----------------------------------------------------------------------- cells
def coefficients(cell):
    g = uctbx.unit_cell(cell).reciprocal_metrical_matrix()  # a*^2 b*^2 c*^2 a*b* a*c* b*c* (cosines included)
    return [f32(g[0]), f32(g[1]), f32(g[2]), f32(2 * g[5]), f32(2 * g[4]), f32(2 * g[3])]


def cell_of(coef):
    A, B, C, D, E, F = coef
    # The reciprocal cell has the metric G*; its reciprocal is the direct cell.
    rec = uctbx.unit_cell(metrical_matrix=(A, B, C, F / 2.0, E / 2.0, D / 2.0))
    return list(rec.reciprocal().parameters())


def cells():
    cases = [("triclinic", (5.1, 6.2, 7.3, 80.0, 95.0, 110.0)),
             ("monoclinic", (9.8, 5.6, 7.7, 90.0, 104.5, 90.0)),
             ("hexagonal", (4.76, 4.76, 13.0, 90.0, 90.0, 120.0)),
             ("cubic", (5.43, 5.43, 5.43, 90.0, 90.0, 90.0))]
    lines = [header("cells", "direct/esd against cctbx uctbx.unit_cell and numeric propagation")]
    R = np.full((6, 6), 0.2) + 0.8 * np.eye(6)
    for k, (name, cell) in enumerate(cases, start=1):
        coef = coefficients(cell)
        ref = cell_of(coef)
        S = np.diag([1.0e-4 * abs(c) for c in coef])
        cov = S @ R @ S
        cov = cov.astype(np.float32).astype(np.float64)
        J = np.zeros((6, 6))
        for j in range(6):
            h = 1.0e-6 * abs(coef[j])
            if h == 0.0:
                continue
            up = list(coef)
            dn = list(coef)
            up[j] += h
            dn[j] -= h
            J[:, j] = (np.array(cell_of(up)) - np.array(cell_of(dn))) / (2.0 * h)
        sig = np.sqrt(np.diag(J @ cov @ J.T))
        lines.append(f"# {name} {cell}\n")
        lines.append(f"coef {k} {fmt(coef)}\n")
        lines.append(f"cell {k} {fmt(ref)}\n")
        for i in range(6):
            lines.append(f"cov {k} {i + 1} {fmt(cov[i])}\n")
        lines.append(f"sigma {k} {fmt(sig)}\n")
    return lines


# ------------------------------------------------------------------ agreement
def agreement():
    n = 60
    P = 3
    thmin, step = 10.0, 0.1
    x = np.array([f32(thmin + step * i) for i in range(n)])
    excluded = [(9.0, 10.42), (13.0, 13.3)]

    def index(v):
        return math.trunc((f32(v) - f32(thmin)) / f32(step) + 1.5)

    ex = np.zeros(n, dtype=bool)
    for lo, hi in excluded:
        for i in range(1, n + 1):
            if index(lo) <= i <= index(hi):
                ex[i - 1] = True
    rng = np.random.default_rng(12345)
    bk = np.array([f32(50.0 + 0.2 * i) for i in range(n)])
    peak = np.array([f32(400.0 * math.exp(-((xi - 12.0) / 0.25) ** 2) + 250.0 * math.exp(-((xi - 14.6) / 0.3) ** 2))
                     for xi in x])
    yc = peak.copy()
    y = np.array([f32(max(1.0, yc[i] + bk[i] + rng.normal(0.0, math.sqrt(yc[i] + bk[i])))) for i in range(n)])
    var = np.array([f32(max(y[i], 1.0)) for i in range(n)])
    reached = np.array([(peak[i] > 1.0) for i in range(n)])
    # The kinds of KR: 0 no reflection, 1 reflections, 2 excluded.
    kind = np.where(ex, 2, np.where(reached, 1, 0))
    yc = np.where(reached, yc, 0.0).astype(np.float32).astype(np.float64)
    y = y.astype(np.float64)
    bk = bk.astype(np.float64)
    var = var.astype(np.float64)

    def family(mask, dw_num):
        d = y - (yc + bk)
        ycb = yc + bk
        ok = mask & (np.abs(ycb) > 1e-10) & (np.abs(y) > 1e-10)
        dev = 2.0 * np.sum(np.where(ok, y * np.log(np.abs(y / np.where(ok, ycb, 1.0))) - d, 0.0))
        okc = mask & (np.abs(ycb) > 1e-10)
        corr = np.sum(np.where(okc, 1.0 / np.where(okc, ycb, 1.0), 0.0)) / 6.0
        S = np.sum(np.where(mask, d * d / var, 0.0))
        sy = np.sum(np.where(mask, y, 0.0))
        swy2 = np.sum(np.where(mask, y * y / var, 0.0))
        snet = np.sum(np.where(mask, y - bk, 0.0))
        swnet2 = np.sum(np.where(mask, (y - bk) ** 2 / var, 0.0))
        sad = np.sum(np.where(mask, np.abs(d), 0.0))
        N = int(np.sum(mask))
        rp = 100.0 * sad / sy
        rwp = 100.0 * math.sqrt(S / swy2)
        rp_net = 100.0 * sad / snet
        rwp_net = 100.0 * math.sqrt(S / swnet2)
        rexp = 100.0 * math.sqrt((N - P) / swy2)
        rexp_net = 100.0 * math.sqrt((N - P) / swnet2)
        chi2 = (rwp / rexp) ** 2
        return {"N": N, "sum_abs_diff": sad, "sum_yobs": sy, "sum_ycalc": np.sum(np.where(mask, ycb, 0.0)),
                "sum_w_yobs2": swy2, "sum_w_diff2": S, "sum_ynet": snet, "sum_w_ynet2": swnet2, "deviance": dev,
                "deviance_correction": corr, "dw": dw_num / S, "rp": rp, "rwp": rwp, "rexp": rexp, "chi2": chi2,
                "rp_net": rp_net, "rwp_net": rwp_net, "rexp_net": rexp_net, "chi2_net": (rwp_net / rexp_net) ** 2,
                "dev_star": dev / (N - P + corr),
                "dw_exp": 2.0 * ((N - 1.0) / (N - P) - 3.0902 / math.sqrt(N + 2.0)),
                "gof_nsigma": (chi2 - 1.0) * math.sqrt((N - P) * 0.5)}

    # Durbin-Watson numerators: successive visited (non-excluded) points; the
    # points with Bragg contributions subtract the terms of the others.
    z = (y - (yc + bk)) / np.sqrt(var)
    visited = [i for i in range(n) if not ex[i]]
    dw_all = sum((z[visited[k]] - z[visited[k - 1]]) ** 2 for k in range(1, len(visited)))
    dw_idle = sum((z[visited[k]] - z[visited[k - 1]]) ** 2 for k in range(1, len(visited)) if not reached[visited[k]])
    fam_all = family(~ex, dw_all)
    fam_bragg = family(~ex & reached, dw_all - dw_idle)

    # Berar & Lelann: runs of residuals of one sign over the points with Bragg
    # contributions from the second point on.
    d_prev, v_prev, run, acc, in_run = 0.0, 1.0, 0.0, 0.0, False
    for i in range(1, n):
        if ex[i] or not reached[i]:
            continue
        d = y[i] - (yc[i] + bk[i])
        v = var[i]
        if d_prev * d <= 0.0:
            acc += run * run
            run = abs(d_prev) / math.sqrt(v_prev)
            in_run = False
        else:
            if not in_run:
                acc += run * run
                in_run = True
                run = 0.0
            c = d_prev * d_prev / v_prev
            f = math.sqrt(2.0 * math.pi * (d * d / v + c))
            g = f / (2.0 + f)
            run += g * math.sqrt(c)
            acc += (1.0 - g * g) * c
        v_prev, d_prev = v, d
    scor = math.sqrt((acc + run * run) / fam_bragg["sum_w_diff2"])

    lines = [header("agreement", "chisq1/calc_rfac against a numpy recomputation")]
    lines.append(f"pattern {n} {thmin!r} {step!r} {P}\n")
    for k, (lo, hi) in enumerate(excluded, start=1):
        lines.append(f"excluded {k} {lo!r} {hi!r}\n")
    for i in range(n):
        lines.append(f"point {i + 1} {fmt([x[i], y[i], yc[i], bk[i], var[i], kind[i]])}\n")
    keys = ["N", "sum_abs_diff", "sum_yobs", "sum_ycalc", "sum_w_yobs2", "sum_w_diff2", "sum_ynet", "sum_w_ynet2",
            "deviance", "deviance_correction", "dw", "rp", "rwp", "rexp", "chi2", "rp_net", "rwp_net", "rexp_net",
            "chi2_net", "dev_star", "dw_exp", "gof_nsigma"]
    lines.append("# fields: " + " ".join(keys) + "\n")
    lines.append(f"all {fmt([fam_all[k] for k in keys])}\n")
    lines.append(f"bragg {fmt([fam_bragg[k] for k in keys])}\n")
    lines.append(f"scor {scor!r}\n")
    return lines


# ------------------------------------------------------------------ restraints
ROTATIONS = {  # name: 3 x 3 integer matrix (rows)
    "identity": ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
    "2y": ((-1, 0, 0), (0, 1, 0), (0, 0, -1)),
    "3xyz": ((0, 0, 1), (1, 0, 0), (0, 1, 0)),
    "4z": ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
}


def moved(x, rot, sign, t):
    R = np.array(rot, dtype=np.float64)
    return sign * (R @ np.array(x, dtype=np.float64)) + np.array(t, dtype=np.float64)


def restraints():
    cell = tuple(f32(v) for v in (5.1, 6.2, 7.3, 80.0, 95.0, 110.0))
    uc = gemmi.UnitCell(*cell)

    def cart(f):
        return uc.orthogonalize(gemmi.Fractional(*[float(v) for v in f]))

    def distance(x1, x2, rot, sign, t):
        return cart(np.array(x1) - moved(x2, rot, sign, t)).length()

    def angle(x1, x2, x3, r2, s2, t2, r3, s3, t3):
        p1 = cart(np.array(x1, dtype=np.float64))
        p2 = cart(moved(x2, r2, s2, t2))
        p3 = cart(moved(x3, r3, s3, t3))
        return math.degrees(gemmi.calculate_angle(p1, p2, p3))

    lines = [header("restraints", "distances and angles of gemmi; a distance restraint's weighted row")]
    lines.append(f"cell {fmt(cell)}\n")
    names = list(ROTATIONS)
    for k, name in enumerate(names, start=1):
        rot = ROTATIONS[name]
        lines.append(f"rotation {k} {fmt([v for row in rot for v in row])}\n")
    dcases = [((0.11, 0.23, 0.37), (0.45, 0.12, 0.66), 1, 1, (0.0, 0.0, 0.0)),
              ((0.11, 0.23, 0.37), (0.45, 0.12, 0.66), 1, -1, (1.0, 0.0, 1.0)),
              ((0.31, 0.05, 0.72), (0.18, 0.61, 0.27), 2, 1, (0.5, 0.0, 0.5)),
              ((0.31, 0.05, 0.72), (0.18, 0.61, 0.27), 3, -1, (0.0, 1.0, 0.0)),
              ((0.02, 0.93, 0.44), (0.87, 0.15, 0.52), 4, 1, (1.0, 0.0, 0.0))]
    for k, (x1, x2, r, s, t) in enumerate(dcases, start=1):
        x1 = [f32(v) for v in x1]
        x2 = [f32(v) for v in x2]
        d = distance(x1, x2, ROTATIONS[names[r - 1]], s, t)
        lines.append(f"distance {k} {fmt(x1)} {fmt(x2)} {r} {s} {fmt(t)} {d!r}\n")
    acases = [((0.11, 0.23, 0.37), (0.25, 0.30, 0.45), (0.40, 0.10, 0.52), 1, 1, (0, 0, 0), 1, 1, (0, 0, 0)),
              ((0.11, 0.23, 0.37), (0.75, 0.70, 0.55), (0.40, 0.10, 0.52), 1, -1, (1, 1, 1), 2, 1, (0.5, 0, 0.5)),
              ((0.61, 0.42, 0.13), (0.20, 0.35, 0.80), (0.33, 0.91, 0.05), 3, 1, (0, 0, 1), 4, -1, (1, 1, 0))]
    for k, (x1, x2, x3, r2, s2, t2, r3, s3, t3) in enumerate(acases, start=1):
        x1, x2, x3 = ([f32(v) for v in p] for p in (x1, x2, x3))
        a = angle(x1, x2, x3, ROTATIONS[names[r2 - 1]], s2, t2, ROTATIONS[names[r3 - 1]], s3, t3)
        lines.append(f"angle {k} {fmt(x1)} {fmt(x2)} {fmt(x3)} {r2} {s2} {fmt(t2)} {r3} {s3} {fmt(t3)} {a!r}\n")
    # The weighted row of distance case 3: parameter numbers and multipliers
    # of the six coordinates (x1 y1 z1 x2 y2 z2), target, sigma and chi2.
    x1, x2, r, s, t = dcases[2]
    x1 = [f32(v) for v in x1]
    x2 = [f32(v) for v in x2]
    numbers = [1, 2, 3, 1, 4, 0]
    mults = [1.0, 1.0, 2.0, 0.5, -0.5, 1.0]
    target, sigma, chi2 = 3.2, 0.02, 1.7
    coords = x1 + x2
    grad = []
    for j in range(6):
        h = 1.0e-6
        up = list(coords)
        dn = list(coords)
        up[j] += h
        dn[j] -= h
        grad.append((distance(up[:3], up[3:], ROTATIONS[names[r - 1]], s, t) -
                     distance(dn[:3], dn[3:], ROTATIONS[names[r - 1]], s, t)) / (2 * h))
    d = distance(x1, x2, ROTATIONS[names[r - 1]], s, t)
    w = chi2 / sigma ** 2
    npar = 4
    g = np.zeros(npar)
    for j in range(6):
        if numbers[j] > 0:
            g[numbers[j] - 1] += mults[j] * grad[j]
    vx = w * (target - d) * g
    rj = w * np.outer(g, g)
    lines.append(f"row_case 3 {fmt(numbers)} {fmt(mults)} {target!r} {sigma!r} {chi2!r}\n")
    lines.append(f"row_vx {fmt(vx)}\n")
    for i in range(npar):
        lines.append(f"row_rjac {i + 1} {fmt(rj[i])}\n")
    return lines


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, make in (("normal_equations.txt", normal_equations), ("cells.txt", cells),
                       ("agreement.txt", agreement), ("restraints.txt", restraints)):
        with open(os.path.join(OUT, name), "w") as f:
            f.writelines(make())


if __name__ == "__main__":
    main()
