#!/usr/bin/python3
"""Reference counts of the plotting program's INSTRM=0 export, from scipy.

A pattern of two peaks on a flat background, stored in single precision, is resampled on
a constant step with the cubic spline clamped by the slopes of its end intervals; each
count is the spline value truncated towards zero.  Writes
plotvue/tests/data/math/instrm0_resample.txt: the pattern (n, then x y), the range
(first X, last X, step), then the counts.  Run with the Debian python3 (python3-scipy)."""
import os
import numpy as np
from scipy.interpolate import CubicSpline

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "plotvue", "tests", "data", "math", "instrm0_resample.txt")

x = (np.float32(10.0) + np.float32(0.05) * np.arange(201, dtype=np.float32)).astype(np.float32)
y = (200.0 + 5000.0 * np.exp(-((x - 15.0) / 0.15) ** 2) + 800.0 * np.exp(-((x - 12.3) / 0.2) ** 2)).astype(np.float32)
xd, yd = x.astype(np.float64), y.astype(np.float64)
yp1 = (yd[1] - yd[0]) / (xd[1] - xd[0])
ypn = (yd[-1] - yd[-2]) / (xd[-1] - xd[-2])
cs = CubicSpline(xd, yd, bc_type=((1, yp1), (1, ypn)))

first, last, step = np.float32(10.01), np.float32(19.99), np.float32(0.02)
n = int(np.float32((last - first) / step) + np.float32(1.5))
xs = (first + np.arange(n, dtype=np.float32) * step).astype(np.float32)
counts = np.trunc(cs(xs.astype(np.float64))).astype(int)
with open(out, "w") as f:
    f.write("# INSTRM=0 resample: clamped cubic spline (scipy CubicSpline), counts truncated\n")
    f.write("# pattern: n, then x y\n%d\n" % len(x))
    for a, b in zip(x, y):
        f.write("%.9g %.9g\n" % (a, b))
    f.write("# range: first last step, then n counts\n%.9g %.9g %.9g\n%d\n" % (first, last, step, n))
    for c in counts:
        f.write("%d\n" % c)
