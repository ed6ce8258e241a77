#!/usr/bin/python3
"""References of the anomalous-difference patterns: numpy's linear
interpolation (0 outside the points) on a grid, and the Lorentz-polarisation
correction of a 2theta pattern, Lp = 0.5/(cos t sin^2 t) ((1 - P) + P cos^2 2t).

Writes tests/data/anomalous/interp.txt.
"""
import sys
import numpy as np

x = np.array([0.10, 0.13, 0.20, 0.21, 0.35, 0.50, 0.52, 0.70])
y = np.array([5.0, -2.0, 7.5, 7.0, 1.0, 3.25, 0.0, 9.0])
grid = 0.05 + 0.0625 * np.arange(12)
yi = np.interp(grid, x, y, left=0.0, right=0.0)
out = "tests/data/anomalous/interp.txt"
with open(out, "w") as f:
    f.write("# interp: numpy.interp (left = right = 0) and the Lorentz-polarisation factor\n")
    f.write("# written by tools/make_anomalous_reference.py with numpy %s, python %s\n"
            % (np.__version__, sys.version.split()[0]))
    for a, b in zip(x, y):
        f.write("point %.6f %.6f\n" % (a, b))
    f.write("grid %.6f %.6f %d\n" % (0.05, 0.0625, len(grid)))
    for g, v in zip(grid, yi):
        f.write("value %.6f %.8f\n" % (g, v))
    for tt in (10.0, 37.5, 90.0, 140.0):
        for P in (0.0, 0.5):
            t = np.radians(tt / 2.0)
            lp = 0.5 / (np.cos(t) * np.sin(t) ** 2) * ((1 - P) + P * np.cos(2 * t) ** 2)
            f.write("lp %.4f %.2f %.10g\n" % (tt, P, lp))
