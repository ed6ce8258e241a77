#!/usr/bin/python3
"""Independent references for the indexing core, from cctbx, spglib and numpy.

refine_cases.txt -- refinement and figures of merit. For each case a line list
  of a known cell (cctbx miller.build_set in the highest Laue group of the
  system; exact, or with normal 2-theta errors of a fixed seed), the candidate
  hkl of every line (all reflections of that unique set whose 2-theta lies
  within MAX. ERROR ACCEPTED = EPS + 0.015 of the line), a perturbed start cell
  in the form the searches hand it to the refinement, and:
  - wls: the cell of the weighted linear least-squares fit (numpy lstsq) of
    the quadratic form Q(hkl) to the lines with a single candidate, weights
    1/sigma(Q) with sigma(Q) = 2 sigma(d)/d^3 and sigma(d) = d (EPS/2) / tan(theta);
  - merit: M(N) after de Wolff (J. Appl. Cryst. 1 (1968) 108),
    Q_N / (2 N_calc <|dQ|>), and F(N) after Smith & Snyder (J. Appl. Cryst. 12
    (1979) 60), N / (<|d2theta|> N_calc), of the wls cell, with N_calc the
    reflections of the unique set (cctbx) up to Q_N + sigma(Q_N) and, per line,
    the candidate closest in Q.
niggli_cells.txt -- reduced cells: cctbx uctbx.niggli_cell() and spglib
  niggli_reduce of monoclinic and triclinic cells (edges and volume).
mono_q_bounds.txt -- brute-force minimum and maximum of 1e8 Q(hkl), h l < 0,
  over a 41^4 grid of boxes of A = a sin(beta), B = b, C = c sin(beta), beta
  (numpy), Q = h^2/A^2 + k^2/B^2 + l^2/C^2 - 2 h l cos(beta)/(A C).
tric_boxes.txt -- boxes of the six triclinic coefficients (level, lower and
  upper bounds), each holding a positive-definite form (its coefficients
  follow, D >= 0 and F >= 0 as the search sets them) whose volume (cctbx) lies
  in the given shell; then the shell and the largest volume still searched.

Run: /usr/bin/python3 tools/make_dikhot_reference.py  (from the top folder)
"""
import math
import os
import random

import numpy as np
import spglib
from cctbx import crystal, miller, uctbx

from make_common import ROOT, package_version

OUT = os.path.join(ROOT, "tests", "data", "dikhot")
WAVELENGTH = 1.540598

LAUE = {"cubic": "P m -3 m", "tetragonal": "P 4/m m m", "hexagonal": "P 6/m m m",
        "orthorhombic": "P m m m", "monoclinic": "P 1 2/m 1", "triclinic": "P -1"}
CODE = {"cubic": 1, "tetragonal": 2, "hexagonal": 3, "orthorhombic": 4, "monoclinic": 5, "triclinic": 6}
NPAR = {1: 1, 2: 2, 3: 2, 4: 3, 5: 4, 6: 6}


def header():
    return "# python3-cctbx %s, python3-spglib %s, python3-numpy %s: tools/make_dikhot_reference.py\n" % (
        package_version("python3-cctbx"), package_version("python3-spglib"), package_version("python3-numpy"))


def reflections(cell, system, d_min):
    sym = crystal.symmetry(unit_cell=cell, space_group_symbol=LAUE[system])
    ms = miller.build_set(sym, anomalous_flag=False, d_min=d_min)
    return list(ms.indices()), list(ms.d_spacings().data())


def tth_of(d):
    return 2.0 * math.degrees(math.asin(WAVELENGTH / (2.0 * d)))


def design(system, h, k, l):
    if system == "cubic":
        return [h * h + k * k + l * l]
    if system == "tetragonal":
        return [h * h + k * k, l * l]
    if system == "hexagonal":
        return [h * h + h * k + k * k, l * l]
    if system == "orthorhombic":
        return [h * h, k * k, l * l]
    if system == "monoclinic":
        return [h * h, k * k, l * l, h * l]
    return [h * h, k * k, l * l, h * k, k * l, h * l]


def cell_of(system, coef):
    """Direct cell of the quadratic-form coefficients."""
    if system == "cubic":
        g = [coef[0], coef[0], coef[0], 0, 0, 0]
    elif system == "tetragonal":
        g = [coef[0], coef[0], coef[1], 0, 0, 0]
    elif system == "hexagonal":
        g = [coef[0], coef[0], coef[1], coef[0], 0, 0]
    elif system == "orthorhombic":
        g = [coef[0], coef[1], coef[2], 0, 0, 0]
    elif system == "monoclinic":
        g = [coef[0], coef[1], coef[2], 0, 0, coef[3]]
    else:
        g = list(coef)
    a, b, c, d, e, f = g
    gs = np.array([[a, d / 2, f / 2], [d / 2, b, e / 2], [f / 2, e / 2, c]])
    gd = np.linalg.inv(gs)
    la, lb, lc = np.sqrt(np.diag(gd))
    al = math.degrees(math.acos(gd[1, 2] / (lb * lc)))
    be = math.degrees(math.acos(gd[0, 2] / (la * lc)))
    ga = math.degrees(math.acos(gd[0, 1] / (la * lb)))
    return (la, lb, lc, al, be, ga)


def q_of(cell, hkl):
    uc = uctbx.unit_cell(cell)
    return 1.0 / uc.d(hkl) ** 2


# name, system, cell, d_min, N, n_lines, noise, perturbation of the start cell
CASES = [
    ("silicon_exact", "cubic", (5.4309, 5.4309, 5.4309, 90, 90, 90), 1.0, 10, 10, 0.0, 0.004),
    ("rutile_exact", "tetragonal", (4.5937, 4.5937, 2.9587, 90, 90, 90), 1.0, 15, 15, 0.0, 0.004),
    ("zno_exact", "hexagonal", (3.2498, 3.2498, 5.2066, 90, 90, 120), 1.0, 12, 12, 0.0, 0.004),
    ("aragonite_exact", "orthorhombic", (4.9614, 7.9671, 5.7404, 90, 90, 90), 1.6, 20, 20, 0.0, 0.004),
    ("monoclinic_exact", "monoclinic", (15.587, 3.798, 9.1141, 90, 99.765, 90), 2.2, 20, 20, 0.0, 0.003),
    ("triclinic_exact", "triclinic", (6.855, 9.529, 18.994, 79.93, 87.67, 89.87), 3.4, 20, 20, 0.0, 0.003),
    ("rutile_noise", "tetragonal", (4.5937, 4.5937, 2.9587, 90, 90, 90), 1.0, 15, 15, 0.005, 0.004),
    ("zno_noise", "hexagonal", (3.2498, 3.2498, 5.2066, 90, 90, 120), 1.0, 12, 12, 0.005, 0.004),
    ("aragonite_noise", "orthorhombic", (4.9614, 7.9671, 5.7404, 90, 90, 90), 1.6, 20, 20, 0.004, 0.004),
    ("monoclinic_noise", "monoclinic", (15.587, 3.798, 9.1141, 90, 99.765, 90), 2.2, 20, 20, 0.004, 0.003),
    ("triclinic_noise", "triclinic", (6.855, 9.529, 18.994, 79.93, 87.67, 89.87), 3.4, 20, 20, 0.003, 0.003),
]

EPS = 0.03


def start_slots(system, cell):
    """cell_cur as the search hands the candidate to the refinement."""
    a, b, c, al, be, ga = cell
    s = [0.0] * 10
    if system == "monoclinic":
        sb = math.sin(math.radians(be))
        s[0], s[1], s[2], s[3] = a * sb, b, c * sb, be
    elif system == "triclinic":
        s[4:10] = [a, b, c, al, be, ga]
    else:
        s[0], s[1], s[2] = a, b, c
    return s


def refine_case(f, name, system, cell, d_min, n, n_lines, noise, perturb, rng):
    hkls, ds = reflections(cell, system, d_min * 0.8)
    # The observed lines: reflections with d >= d_min merged within 0.02 deg.
    pairs = sorted((tth_of(d), hkl) for hkl, d in zip(hkls, ds) if d >= d_min)
    lines = []
    for t, hkl in pairs:
        if lines and t - lines[-1][-1][0] < 0.02:
            lines[-1].append((t, hkl))
        else:
            lines.append([(t, hkl)])
    obs = [sum(p[0] for p in grp) / len(grp) for grp in lines][:n_lines]
    if noise:
        obs = [t + rng.gauss(0.0, noise) for t in obs]
    tol = EPS + 0.015
    ref = [(tth_of(d), hkl) for hkl, d in zip(hkls, ds)]
    cands = [[hkl for t2, hkl in ref if abs(t2 - t) <= tol] for t in obs]
    # Weighted linear fit of the quadratic form on the single-candidate lines.
    rows, rhs = [], []
    qo, qe = [], []
    for t, cl in zip(obs, cands):
        th = math.radians(t / 2.0)
        d = WAVELENGTH / 2.0 / math.sin(th)
        dd = d * math.radians(EPS / 2.0) / math.tan(th)
        q, e = 1.0 / d ** 2, 2.0 * dd / d ** 3
        qo.append(q)
        qe.append(e)
        if len(cl) == 1:
            rows.append([v / e for v in design(system, *cl[0])])
            rhs.append(q / e)
    coef = np.linalg.lstsq(np.array(rows, float), np.array(rhs, float), rcond=None)[0]
    wls = cell_of(system, coef)
    # Figures of merit of the wls cell over the first N lines.
    uc = uctbx.unit_cell(wls)
    qn = qo[n - 1] + qe[n - 1]
    sym = crystal.symmetry(unit_cell=wls, space_group_symbol=LAUE[system])
    n_calc = sum(1 for hkl in miller.build_set(sym, anomalous_flag=False, d_min=0.5 / math.sqrt(qn)).indices()
                 if 1.0 / uc.d(hkl) ** 2 <= qn)
    sum_dq = sum_dt = 0.0
    for t, q, cl in zip(obs[:n], qo[:n], cands[:n]):
        best = min(cl, key=lambda hkl: abs(q - 1.0 / uc.d(hkl) ** 2))
        sum_dq += abs(q - 1.0 / uc.d(best) ** 2)
        sum_dt += abs(t - tth_of(uc.d(best)))
    # Exact lines have no discrepancy to measure: their merit line is 0 0 0.
    m_n = qo[n - 1] / (2.0 * n_calc * sum_dq / n) if noise else 0.0
    f_n = n / (sum_dt / n * n_calc) if noise else 0.0
    if not noise:
        n_calc = 0
    start = list(cell)
    for i in range(3):
        start[i] += perturb * (1 if i % 2 == 0 else -1)
    if system == "triclinic":
        start[3] += 0.05
        start[5] -= 0.05
    if system == "monoclinic":
        start[4] += 0.05
    f.write("case %s %d %d\n" % (name, CODE[system], NPAR[CODE[system]]))
    f.write("setup %.6f %g %d\n" % (WAVELENGTH, EPS, n))
    f.write("true %s\n" % " ".join("%.7f" % v for v in cell))
    f.write("start %s\n" % " ".join("%.7f" % v for v in start_slots(system, start)))
    f.write("wls %s\n" % " ".join("%.7f" % v for v in wls))
    f.write("merit %.6g %.6g %d\n" % (m_n, f_n, n_calc))
    f.write("lines %d\n" % len(obs))
    for t, cl in zip(obs, cands):
        f.write("%.5f %d %s\n" % (t, len(cl), " ".join("%d %d %d" % hkl for hkl in cl)))


def niggli_cells(f):
    rng = random.Random(7)
    cells = [(19.704818, 9.5290005, 6.8549997, 90.129996, 92.182995, 108.36346),
             (15.587, 3.798, 9.1141, 90, 99.765, 90), (9.1141, 3.798, 15.587, 90, 99.765, 90),
             (5.1, 6.2, 7.3, 81.0, 97.0, 103.0), (7.3, 5.2, 11.9, 90, 117.4, 90)]
    for _ in range(12):
        a, b, c = (rng.uniform(4, 15) for _ in range(3))
        if rng.random() < 0.4:
            cells.append((a, b, c, 90.0, rng.uniform(92, 125), 90.0))
        else:
            while True:
                al, be, ga = (rng.uniform(70, 115) for _ in range(3))
                try:
                    uctbx.unit_cell((a, b, c, al, be, ga))
                    break
                except RuntimeError:
                    pass
            cells.append((a, b, c, al, be, ga))
    for cell in cells:
        uc = uctbx.unit_cell(cell)
        ng = uc.niggli_cell().parameters()
        lat = np.array(uc.orthogonalization_matrix()).reshape(3, 3).T
        red = spglib.niggli_reduce(lat)
        sp = sorted(float(np.linalg.norm(v)) for v in red)
        f.write("cell %s\n" % " ".join("%.6f" % v for v in cell))
        f.write("cctbx %s %.4f\n" % (" ".join("%.6f" % v for v in ng), uc.volume()))
        f.write("spglib %s\n" % " ".join("%.6f" % v for v in sp))


def mono_bounds(f):
    rng = random.Random(11)
    for _ in range(60):
        level = rng.randint(1, 7)
        w = 0.4 / 2 ** (level - 1)
        wb = math.radians(5.0) / 2 ** (level - 1)
        a_lo = rng.uniform(3.0, 15.0)
        c_lo = rng.uniform(2.5, a_lo)
        b_lo = rng.uniform(2.5, 12.0)
        be_lo = math.radians(90.0) + rng.randint(0, 6) * math.radians(5.0) + rng.randint(0, 2 ** (level - 1) - 1) * wb
        h = rng.randint(1, 6)
        l = -rng.randint(1, 6)
        k = rng.randint(0, 3)
        g = np.linspace(0.0, 1.0, 41)
        aa, cc, bb, tt = np.meshgrid(a_lo + w * g, c_lo + w * g, b_lo + w * g, be_lo + wb * g, indexing="ij")
        q = 1e8 * (h * h / aa ** 2 + k * k / bb ** 2 + l * l / cc ** 2 - 2.0 * h * l * np.cos(tt) / (aa * cc))
        f.write("box %.6f %.6f %.6f %.6f %.6f %.6f %.8f %.8f %d %d %d %.1f %.1f\n" % (
            a_lo, a_lo + w, b_lo, b_lo + w, c_lo, c_lo + w, be_lo, be_lo + wb, h, k, l, q.min(), q.max()))


def tric_boxes(f):
    rng = random.Random(13)
    n = 0
    while n < 80:
        a, b, c = (rng.uniform(4, 14) for _ in range(3))
        al, be, ga = (rng.uniform(75, 110) for _ in range(3))
        try:
            uc = uctbx.unit_cell((a, b, c, al, be, ga))
        except RuntimeError:
            continue
        r = uc.reciprocal()
        gs = np.array(r.metrical_matrix())
        A, B, C, ab, ac, bc = gs
        coef = [A, B, C, 2 * ab, 2 * bc, 2 * ac]
        # The search's setting: F >= 0 (h -> -h) and D >= 0 (k -> -k).
        if coef[5] < 0:
            coef[3], coef[5] = -coef[3], -coef[5]
        if coef[3] < 0:
            coef[3], coef[4] = -coef[3], -coef[4]
        level = rng.randint(1, 7)
        w = 0.0027 / 2 ** (level - 1)
        lo = [v - rng.uniform(0.0, w) for v in coef]
        hi = [x + w for x in lo]
        v = uc.volume()
        v_low, v_high = v * rng.uniform(0.8, 1.0), v * rng.uniform(1.0, 1.2)
        f.write("box %d %s %s %s %.4f %.4f %.4f %.4f\n" % (level, " ".join("%.9f" % x for x in lo),
                                                           " ".join("%.9f" % x for x in hi),
                                                           " ".join("%.9f" % x for x in coef), v, v_low, v_high,
                                                        v_high * rng.uniform(1.0, 1.5)))
        n += 1


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(20240612)
    with open(os.path.join(OUT, "refine_cases.txt"), "w") as f:
        f.write(header())
        for case in CASES:
            refine_case(f, *case, rng)
    with open(os.path.join(OUT, "niggli_cells.txt"), "w") as f:
        f.write(header())
        niggli_cells(f)
    with open(os.path.join(OUT, "mono_q_bounds.txt"), "w") as f:
        f.write(header())
        mono_bounds(f)
    with open(os.path.join(OUT, "tric_boxes.txt"), "w") as f:
        f.write(header())
        tric_boxes(f)


if __name__ == "__main__":
    main()
