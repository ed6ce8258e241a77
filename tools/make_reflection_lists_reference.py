#!/usr/bin/python3
"""Reference of the Rietveld partition of the end-of-run reflection lists.

A constant-step 2theta pattern with a flat background and two overlapping
Gaussian peaks of different multiplicity plus a third one alone. The
observed counts are made with one set of |F|^2, the calculated pattern with
another; the integrated intensity of a reflection is
I_r = S * m_r * L_r * |F_r|^2 (scale, multiplicity, Lorentz-polarisation
factor), and the observed share of each reflection is (Young, The Rietveld
Method, IUCr/OUP 1993, ch. 1)

    Iobs_r = Icalc_r * sum_i w_ri (y_i - b_i) / (yc_i - b_i),
    w_ri = Omega_r(x_i) * step,   Icalc_r = I_r * sum_i w_ri,

and sigma^2(Iobs_r) = I_r^2 sum_i (w_ri / (yc_i - b_i))^2 var_i (1 + b_i/y_i).
Bragg R = 100 sum|Iobs - Icalc| / sum Iobs; RF on F = sqrt(I / m L S).

Writes tests/data/reflection_lists/partition.txt.
"""
import sys
import numpy as np

x0, step, n = 20.0, 0.02, 301
x = x0 + step * np.arange(n)
bk = np.full(n, 10.0)
# position, FWHM, Lp factor L, multiplicity m, |F|^2 true (observed), |F|^2 model
peaks = [(22.0, 0.30, 1.5, 2, 400.0, 360.0),
         (22.25, 0.30, 1.4, 12, 250.0, 300.0),
         (24.5, 0.25, 1.2, 6, 500.0, 500.0)]
scale = 2.0
wdt = 2.0


def omega(p, H):
    t = ((x - p) / H) ** 2
    g = 0.93943727 * np.exp(-2.7725887 * t) / H
    return np.where(t > wdt * wdt, 0.0, g)


y = bk.copy()
yc = bk.copy()
for p, H, L, m, ft, fm in peaks:
    w = omega(p, H)
    y += scale * m * L * ft * w
    yc += scale * m * L * fm * w
var = y.copy()  # Poisson: variance = counts

rows = []
sio = sdio = sfo = sdfo = 0.0
for p, H, L, m, ft, fm in peaks:
    w = omega(p, H) * step
    ir = scale * m * L * fm
    den = np.where(yc - bk == 0.0, 1.0, yc - bk)
    A = w.sum()
    B = (w * (y - bk) / den).sum()
    V = ((w / den) ** 2 * var * (bk / y + 1.0)).sum()
    ic, io, sg = ir * A, ir * B, ir * np.sqrt(V)
    fc, fo = np.sqrt(ic / (m * L * scale)), np.sqrt(io / (m * L * scale))
    rows.append((p, ic, io, sg, fc, fo))
    sio += io
    sdio += abs(io - ic)
    sfo += fo
    sdfo += abs(fo - fc)

out = sys.argv[1] if len(sys.argv) > 1 else "tests/data/reflection_lists/partition.txt"
with open(out, "w") as f:
    f.write("# partition: the Rietveld partition of a three-peak pattern (Gaussian profile 0)\n")
    f.write("# written by tools/make_reflection_lists_reference.py with numpy %s, python %s\n"
            % (np.__version__, sys.version.split()[0]))
    f.write("pattern %.6f %.6f %d %.6f %.6f\n" % (x0, step, n, scale, wdt))
    for p, H, L, m, ft, fm in peaks:
        f.write("peak %.6f %.6f %.6f %.6f %d\n" % (p, H, L, fm, m))
    for i in range(n):
        f.write("point %d %.6f %.6f %.6f\n" % (i + 1, y[i], yc[i], bk[i]))
    for p, ic, io, sg, fc, fo in rows:
        f.write("expect %.6f %.8g %.8g %.8g %.8g %.8g\n" % (p, ic, io, sg, fc, fo))
    f.write("rfactors %.8g %.8g %.8g\n" % (100.0 * sdio / sio, 100.0 * sdfo / sfo, sio))
