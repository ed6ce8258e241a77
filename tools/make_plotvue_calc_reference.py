#!/usr/bin/python3
"""Reference values of the plotting program's calculation tests.

Writes plotvue/tests/data/calc/calc_reference.txt from independent libraries:
  - fourier <width> <M>: a 100-point pattern (a peak on a sloping background) filtered
    with numpy.fft.rfft / irfft: the line through the end points removed, the data
    padded with zeros to M points, component j (0 < j < M/2) multiplied by
    max(0, 1 - (width j / 2M)^2), the one at M/2 by max(0, 1 - width^2/4), the line
    put back;
  - smooth <niter>: the 1-5-10 filter by numpy.convolve, the ends renormalised by the
    weights left;
  - integrate: numpy.trapz of the intensity above the picked background, the centroid,
    and the uncertainty propagated from the Jacobian of the integral (the points'
    sigma and the sigma of the two background levels);
  - linregress: scipy.stats.linregress on a noisy line;
  - weight <symbol> <mass>: python3-periodictable's standard atomic weights;
  - volume <a b c alpha beta gamma> <V>: gemmi.UnitCell volumes;
  - spacegroup <symbol> <operators> <centring vectors> <absent hkl...>: gemmi operators and
    systematic absences.
Re-run: /usr/bin/python3 tools/make_plotvue_calc_reference.py
"""
import math
import os

import gemmi
import numpy as np
import periodictable
import scipy
from scipy import stats

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "plotvue", "tests", "data", "calc", "calc_reference.txt")


def f(values):
    return " ".join(f"{float(v):.9g}" for v in values)


def pattern():
    x = 20 + 0.05 * np.arange(100, dtype=np.float32)
    y = 100 + 3 * (x - 20) + 800 * np.exp(-0.5 * ((x - 22.3) / 0.12) ** 2) + 10 * np.sin(7 * np.arange(100))
    return x.astype(np.float32), y.astype(np.float32)


def fourier(y, width):
    n = len(y)
    m = 2
    while m < 2 * n + 2 * width:
        m *= 2
    big_m = m // 2
    trend = y[0] + (y[-1] - y[0]) * np.arange(n) / (n - 1)
    padded = np.zeros(big_m)
    padded[:n] = y - trend
    spec = np.fft.rfft(padded)
    gain = np.array([max(0.0, 1 - (width * j / (2 * big_m)) ** 2) for j in range(len(spec))])
    gain[0] = 1
    gain[-1] = max(0.0, 1 - width * width / 4)
    return big_m, np.fft.irfft(spec * gain, big_m)[:n] + trend


def smooth(y, niter):
    w = np.array([1, 5, 10, 0, 10, 5, 1], dtype=float)
    y = y.astype(float)
    for _ in range(niter):
        num = np.convolve(y, w, mode="same")
        den = np.convolve(np.ones_like(y), w, mode="same")
        y = num / den
    return y


def integrate(x, y, s, i1, i2, l1, l2):
    xs, ys = x[i1:i2 + 1].astype(float), y[i1:i2 + 1].astype(float)
    bg = l1 + (l2 - l1) * (xs - xs[0]) / (xs[-1] - xs[0])
    net = ys - bg
    area = np.trapz(net, xs)
    # Jacobian: d area / d y_i are the trapezoid weights; d area / d l1, l2 = -(width)/2
    w = np.zeros_like(xs)
    dx = np.diff(xs)
    w[:-1] += dx / 2
    w[1:] += dx / 2
    width = xs[-1] - xs[0]
    var = np.sum((w * s[i1:i2 + 1]) ** 2) + (width / 2) ** 2 * (s[i1] ** 2 + s[i2] ** 2)
    centroid = np.sum(net * xs) / np.sum(net)
    return area, math.sqrt(var), centroid


def main():
    lines = [f"# Calculation references: numpy {np.__version__}, scipy {scipy.__version__}, "
             f"gemmi {gemmi.__version__}, periodictable {periodictable.__version__}; "
             "tools/make_plotvue_calc_reference.py"]
    x, y = pattern()
    lines.append("x " + f(x))
    lines.append("y " + f(y))
    for width in (3, 10, 24):
        big_m, out = fourier(y, width)
        lines.append(f"fourier {width} {big_m} " + f(out))
    for niter in (1, 3):
        lines.append(f"smooth {niter} " + f(smooth(y, niter)))
    s = np.sqrt(y.astype(float))
    lines.append("sigma " + f(s))
    for i1, i2, l1, l2 in ((30, 62, 190.0, 230.0), (5, 95, 110.0, 390.0)):
        area, err, centroid = integrate(x, y, s, i1, i2, l1, l2)
        lines.append(f"integrate {i1 + 1} {i2 + 1} {l1} {l2} {area:.9g} {err:.9g} {centroid:.9g}")
    rng = np.random.default_rng(7)
    lx = np.linspace(0.1, 2.0, 12).astype(np.float32)
    ly = (0.4 + 2.5 * lx + rng.normal(0, 0.05, lx.size)).astype(np.float32)
    r = stats.linregress(lx.astype(float), ly.astype(float))
    resid = ly - (r.intercept + r.slope * lx)
    lines.append("linx " + f(lx))
    lines.append("liny " + f(ly))
    lines.append(f"linregress {r.intercept:.9g} {r.slope:.9g} {r.intercept_stderr:.9g} {r.stderr:.9g} "
                 f"{float(np.sum(resid.astype(float) ** 2)):.9g}")
    for el in periodictable.elements:
        if 1 <= el.number <= 103:
            lines.append(f"weight {el.number} {el.symbol} {el.mass:.6f}")
    for cell in ((4.7589, 4.7589, 12.991, 90, 90, 120), (4.7602, 4.7602, 12.993, 90, 90, 120), (10, 10, 10, 90, 90, 90), (3, 3, 5, 90, 90, 120),
                 (5.1, 6.2, 7.3, 81.5, 95.2, 103.7)):
        lines.append("volume " + f(cell) + f" {gemmi.UnitCell(*cell).volume:.9g}")
    for symbol in ("P 1 21/c 1", "F d -3 m"):
        sg = gemmi.SpaceGroup(symbol)
        ops = sg.operations()
        absent = [hkl for hkl in ([1, 0, 0], [0, 1, 0], [0, 0, 1], [1, 0, 1], [0, 0, 2], [1, 1, 0], [2, 0, 0],
                                  [2, 2, 0], [4, 2, 0], [2, 2, 2], [4, 0, 0], [1, 1, 1], [3, 1, 1], [2, 0, 2])
                  if ops.is_systematically_absent(hkl)]
        lines.append(f"spacegroup {sg.number} {len(ops)} {len(ops.cen_ops)} " +
                     " ".join("".join(str(i) for i in h) for h in absent))
    with open(OUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
