#!/usr/bin/python3
"""Reference values of the plotting program's clamped cubic spline, from scipy.

The spline is clamped with the slope of each end interval.  Writes
plotvue/tests/data/math/clamped_spline.txt: a block of nodes (x y) and a block of
evaluation points (x value derivative), the derivative being that of the spline itself,
and the centred-difference derivative at the nodes.
Run with the Debian python3 (python3-scipy)."""
import os
import numpy as np
from scipy.interpolate import CubicSpline

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "plotvue", "tests", "data", "math", "clamped_spline.txt")

# An uneven grid over a peak on a sloping background (a small powder-pattern piece).
x = np.array([10.0, 10.3, 10.5, 11.0, 11.2, 11.25, 11.4, 11.8, 12.5, 13.0, 13.1, 14.0], dtype=np.float32)
y = (120.0 + 3.0 * (x - 10.0) + 900.0 * np.exp(-((x - 11.3) / 0.25) ** 2)).astype(np.float32)
xd = x.astype(np.float64)
yd = y.astype(np.float64)
yp1 = (yd[1] - yd[0]) / (xd[1] - xd[0])
ypn = (yd[-1] - yd[-2]) / (xd[-1] - xd[-2])
cs = CubicSpline(xd, yd, bc_type=((1, yp1), (1, ypn)))
xe = np.concatenate([xd, np.linspace(9.9, 14.1, 43)])
with open(out, "w") as f:
    f.write("# clamped cubic spline, end slopes of the end intervals; scipy CubicSpline\n")
    f.write("# nodes: n, then x y\n%d\n" % len(x))
    for a, b in zip(x, y):
        f.write("%.9g %.9g\n" % (a, b))
    f.write("# points: m, then x S(x) S'(x)\n%d\n" % len(xe))
    for a in xe:
        f.write("%.9g %.9g %.9g\n" % (a, cs(a), cs(a, 1)))
    # The first derivative taken on the spline at each node: the centred difference over
    # the step to the next node (the previous step at the last node).
    f.write("# derivative at the nodes: x (S(x+h/2)-S(x-h/2))/h\n%d\n" % len(x))
    h = 0.0
    for i in range(len(xd)):
        if i != len(xd) - 1:
            h = xd[i + 1] - xd[i]
        f.write("%.9g %.9g\n" % (xd[i], (cs(xd[i] + h / 2) - cs(xd[i] - h / 2)) / h))
