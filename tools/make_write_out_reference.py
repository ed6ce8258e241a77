#!/usr/bin/python3
"""Reference values for the run set-up of the refinement program: the
background models, the Fourier smoothing and its transforms, the anode index,
cell volumes, the interpolation of the variance table and the incident-spectrum
correction of the data.

Sources, all independent of the program:
  python3-scipy   CubicSpline(bc_type='natural') through the background nodes
  python3-numpy   the polynomial, Debye-like and cosine backgrounds, numpy.fft
                  for the transforms (at the routines' own normalisation and
                  sign, exp(+2 pi i sign jk/n), not normalised), interp for the
                  variance table, and the incident-spectrum formulas
  python3-xraylib K-alpha1 line energies of Cr, Fe, Cu, Mo and Ag
                  (lambda = 12.398419 / E)
  python3-cctbx   uctbx unit-cell volumes

Rows: "<kind> <numbers...>", read by pravon/tests through
test_fixture::load_keyed_rows.

Run: /usr/bin/python3 tools/make_write_out_reference.py  (from the top folder)
"""
import os

import numpy as np
import scipy
import xraylib
from cctbx import uctbx
from scipy.interpolate import CubicSpline

from make_common import ROOT, f32, package_version

OUT = os.path.join(ROOT, "tests", "data", "write_out", "reference.txt")


def row(out, kind, values):
    out.append(kind + " " + " ".join(repr(float(v)) for v in values))


def spline_case(out):
    # Nodes from Thmin = 10 on; the last node lies before Thmax = 60, so the
    # closing node (60, H_n) is added.
    nodes = [(10.0, 120.0), (18.0, 95.5), (30.0, 140.25), (41.0, 88.0), (52.0, 101.0)]
    for x, h in nodes:
        row(out, "spline_node", [x, h])
    xs = [x for x, _ in nodes] + [60.0]
    hs = [h for _, h in nodes] + [nodes[-1][1]]
    s = CubicSpline(np.array(xs), np.array(hs), bc_type="natural")
    for i in range(101):
        x = f32(10.0 + 0.5 * i)
        row(out, "spline_point", [x, s(x)])


def polynomial(b, bkpos, x):
    t = x / bkpos - 1.0
    return (sum(b[j] * t ** j for j in range(9)) + b[9] / x + b[10] / x ** 2 + b[11] / x ** 3)


def background_cases(out, rng):
    b = [f32(v) for v in (150.0, -12.5, 3.25, -0.75, 0.125, -0.05, 0.02, -0.004, 0.001, 250.0, -900.0, 4000.0)]
    bkpos = 40.0
    row(out, "poly_coef", b)
    row(out, "poly_bkpos", [bkpos])
    amp = [f32(v) for v in (30.0, -12.0, 6.0, 0.0, 4.5, -2.5)]
    dist = [f32(v) for v in (0.0, 1.54, 2.87, 3.6, 4.1, 5.3)]
    lam = 1.5406
    row(out, "debye_amp", amp)
    row(out, "debye_dist", dist)
    row(out, "debye_lambda", [lam])
    c = [f32(v) for v in (80.0, 5.0, -3.0, 2.0, -1.5, 1.0, -0.75, 0.5, -0.25, 0.2, -0.1, 0.05)]
    row(out, "cos_coef", c)
    thmax_tof = 15000.0
    row(out, "cos_tof_thmax", [thmax_tof])
    for i in range(25):
        x = f32(8.0 + 5.3 * i)
        row(out, "poly_point", [x, polynomial(b, bkpos, x)])
        q = 4.0 * np.pi * np.sin(np.radians(x / 2.0)) / f32(lam)
        debye = polynomial(b, bkpos, x)
        for a, r in zip(amp, dist):
            u = q * r
            debye += a if abs(u) < 1.0e-4 else a * np.sin(u) / u
        row(out, "debye_point", [x, debye])
        cos = c[0] + sum(c[j] * np.cos(np.radians(j * x)) for j in range(1, 12))
        row(out, "cos_point", [x, cos])
        t = f32(1000.0 + 560.0 * i)
        cos_tof = c[0] + sum(c[j] * np.cos(np.radians(j * (180.0 / thmax_tof) * t)) for j in range(1, 12))
        row(out, "cos_tof_point", [t, cos_tof])


def smooth(y, n, pts):
    """smooft: the data padded to m, frequency j scaled by max(0, 1 - (pts/m)^2 j^2),
    the highest by max(0, 1 - pts^2/4), the mean kept."""
    want = max(2, n + int(np.floor(2.0 * pts + 0.5)))
    m = 2
    while m < want:
        m *= 2
    z = np.zeros(m)
    z[:n] = y[:n]
    f = np.fft.rfft(z)
    k = (pts / m) ** 2
    for j in range(1, m // 2):
        f[j] *= max(0.0, 1.0 - k * j * j)
    f[m // 2] *= max(0.0, 1.0 - 0.25 * pts * pts)
    return np.fft.irfft(f, m), m


def fft_cases(out, rng):
    x = rng.uniform(-5.0, 5.0, 16).astype(np.float32).astype(float)
    row(out, "fft_in", x)
    # realft sign +1: F_k = sum_j x_j exp(+2 pi i jk/n), k = 0..n/2, packed as
    # F_0, F_n/2, then Re F_k, Im F_k.
    f = np.conj(np.fft.rfft(x))
    packed = [f[0].real, f[8].real]
    for k in range(1, 8):
        packed += [f[k].real, f[k].imag]
    row(out, "realft_forward", packed)
    # four1 on the 8 (re, im) pairs of the same values: sign +1 is n times the
    # inverse of numpy.fft.fft, sign -1 numpy.fft.fft itself.
    z = x[0::2] + 1j * x[1::2]
    plus = np.fft.ifft(z) * len(z)
    minus = np.fft.fft(z)
    row(out, "four1_plus", np.column_stack([plus.real, plus.imag]).ravel())
    row(out, "four1_minus", np.column_stack([minus.real, minus.imag]).ravel())
    # smooft on a noisy bump.
    n, pts = 40, 4.0
    t = np.arange(n)
    y = (100.0 * np.exp(-0.5 * ((t - 18.0) / 5.0) ** 2) + rng.normal(0.0, 3.0, n)).astype(np.float32).astype(float)
    row(out, "smooft_in", [n, pts] + list(y))
    s, m = smooth(y, n, pts)
    row(out, "smooft_out", [m] + list(s[:n]))


def bac_filter_case(out, rng):
    npts, window = 60, 6.0
    thmin, step = 20.0, 0.1
    x = thmin + step * np.arange(npts)
    yobs = (200.0 + 40.0 * np.sin(x / 2.0) + rng.normal(0.0, 5.0, npts)).astype(np.float32).astype(float)
    yc = (30.0 * np.exp(-0.5 * ((x - 23.0) / 0.2) ** 2)).astype(np.float32).astype(float)
    bk = np.full(npts, 190.0)
    low, high = 24.0, 24.6
    row(out, "bacf_setup", [npts, window, thmin, step, low, high])
    row(out, "bacf_y", yobs)
    row(out, "bacf_yc", yc)
    row(out, "bacf_bk", bk)
    w = np.zeros(2 * npts)
    w[:npts] = yobs - yc - bk
    i1 = int((low - thmin) / step + 1.5)
    i2 = int((high - thmin) / step + 1.5)
    w[i1 - 1:i2] = 0.0
    s, _ = smooth(w, 2 * npts, window)
    row(out, "bacf_result", bk + 2.0 * s[:npts])


def anode_cases(out):
    for z, index in ((24, 1), (26, 2), (29, 3), (42, 4), (47, 5)):
        lam = 12.398419 / xraylib.LineEnergy(z, xraylib.KA1_LINE)
        row(out, "kalpha1", [z, lam, index])


def volume_cases(out):
    for cell in ((4.7602, 4.7602, 12.9933, 90, 90, 120), (5.431, 5.431, 5.431, 90, 90, 90),
                 (7.12, 9.34, 11.05, 90, 103.7, 90), (6.2, 7.1, 8.3, 81.5, 97.25, 104.0)):
        row(out, "cell_volume", list(cell) + [uctbx.unit_cell(cell).volume()])


def variance_cases(out):
    tx = [0.2, 0.35, 0.5, 0.8, 1.1, 1.6]
    tv = [1.5, 2.25, 1.0, 3.0, 2.5, 0.5]
    for a, b in zip(tx, tv):
        row(out, "var_table", [a, b])
    sq = np.array(tv) ** 2
    for s in (0.2, 0.27, 0.5, 0.71, 0.95, 1.33, 1.6):
        row(out, "var_interp", [s, np.interp(s, tx, sq)])


def spectrum_case(out):
    c = [0.8, 2.0e6, 4.0, 0.05, 0.001, 0.02, 0.0004]
    s = [0.01, 1.0e4, 0.02, 0.001, 0.0, 0.002, 0.0]
    row(out, "spectrum_coef", c)
    row(out, "spectrum_sigma", s)
    n = len(c)
    for x, y, var in ((18.0, 120.0, 130.0), (25.5, 300.0, 290.0), (40.0, 75.0, 80.0), (61.25, 20.0, 25.0)):
        mm = np.exp(-c[2] / x ** 2) / x ** 5
        f = c[0] + c[1] * mm
        v = s[0] ** 2 + mm ** 2 * (s[1] ** 2 - s[2] ** 2 * c[1] ** 2 / x ** 2)
        for j in range(1, (n - 2) // 2 + 1):
            e = np.exp(-c[2 * j + 2] * x * x)
            f += c[2 * j + 1] * e
            v += (s[2 * j + 1] ** 2 - c[2 * j + 1] ** 2 * x * x) * e * e
        row(out, "spectrum_point", [x, y, var, y / f, var / f ** 2 + v / y])


def main():
    rng = np.random.default_rng(20240611)
    out = []
    spline_case(out)
    background_cases(out, rng)
    fft_cases(out, rng)
    bac_filter_case(out, rng)
    anode_cases(out)
    volume_cases(out)
    variance_cases(out)
    spectrum_case(out)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("# python3-numpy %s, python3-scipy %s, python3-xraylib %s, python3-cctbx %s via "
                "tools/make_write_out_reference.py\n" % (np.__version__, scipy.__version__,
                                                         package_version("python3-xraylib"),
                                                         package_version("python3-cctbx")))
        for line in out:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
