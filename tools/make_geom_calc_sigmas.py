#!/usr/bin/python3
"""Reference distances with standard uncertainties for geom_calculations.

Writes tests/data/geom_calc/sigmas_fd.txt. For each case (a cell with the
uncertainties of its six parameters, two fractional points with the
uncertainties of their coordinates) the distance d = sqrt(dx' G dx), G the
metric tensor of python3-cctbx's uctbx.unit_cell, and its uncertainty
sqrt(sum (dd/dp sigma_p)^2) over the six cell parameters (angles in degrees)
and the six coordinates, each derivative a central finite difference in
double precision (step 1e-6 of the parameter). The propagation treats every
parameter as independent, as the library does.

Run with /usr/bin/python3 (the Debian interpreter that sees python3-cctbx).
Inputs are rounded to 32-bit reals first, as the library stores them.
"""

import os

import numpy as np
from cctbx import uctbx

from make_common import ROOT, f32, package_version

OUT = os.path.join(ROOT, "tests", "data", "geom_calc")


# cell, cell sigmas (a, b, c in angstrom, angles in degrees), x0, s0, x1, s1
CASES = [
    ((5.4307, 5.4307, 5.4307, 90.0, 90.0, 90.0), (0.0002, 0.0002, 0.0002, 0.0, 0.0, 0.0),
     (0.0, 0.0, 0.0), (0.0, 0.0, 0.0), (0.25, 0.25, 0.25), (0.0, 0.0, 0.0)),
    ((5.52, 7.21, 9.13, 90.0, 103.4, 90.0), (0.001, 0.002, 0.003, 0.0, 0.02, 0.0),
     (0.123, 0.456, 0.789), (0.0004, 0.0003, 0.0005), (0.402, 0.181, 0.633), (0.0002, 0.0002, 0.0003)),
    ((5.1, 6.2, 7.3, 80.0, 95.0, 110.0), (0.002, 0.003, 0.001, 0.03, 0.02, 0.05),
     (0.11, 0.23, 0.37), (0.001, 0.002, 0.001), (0.31, 0.12, 0.52), (0.0015, 0.001, 0.002)),
    ((4.38, 4.38, 30.49, 90.0, 90.0, 120.0), (0.001, 0.001, 0.01, 0.0, 0.0, 0.0),
     (0.0, 0.0, 0.4001), (0.0, 0.0, 0.0002), (0.3333333, 0.6666667, 0.4571), (0.0, 0.0, 0.0001)),
    ((10.2, 11.7, 15.3, 101.2, 98.7, 117.4), (0.01, 0.012, 0.015, 0.04, 0.03, 0.05),
     (0.5, 0.1, 0.2), (0.0003, 0.0004, 0.0002), (0.62, -0.05, 0.31), (0.0006, 0.0002, 0.0004)),
]


def distance(p):
    cell = p[:6]
    x0 = np.array(p[6:9])
    x1 = np.array(p[9:12])
    g = np.array(uctbx.unit_cell(tuple(cell)).metrical_matrix())
    gm = np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])
    dx = x1 - x0
    return float(np.sqrt(dx @ gm @ dx))


def main():
    os.makedirs(OUT, exist_ok=True)
    lines = ["# Distances and uncertainties by central finite differences on the metric of "
             "python3-cctbx %s (uctbx.unit_cell), written by tools/make_geom_calc_sigmas.py"
             % package_version("python3-cctbx"),
             "# case <cell 6> <cell sigmas 6> <x0 3> <s0 3> <x1 3> <s1 3> <distance> <sigma>"]
    for cell, csig, x0, s0, x1, s1 in CASES:
        cell = [f32(v) for v in cell]
        csig = [f32(v) for v in csig]
        x0, s0, x1, s1 = ([f32(v) for v in t] for t in (x0, s0, x1, s1))
        p = np.array(cell + x0 + x1, dtype=float)
        sig = np.array(csig + s0 + s1, dtype=float)
        d = distance(p)
        var = 0.0
        for k in range(12):
            h = 1.0e-6
            pp, pm = p.copy(), p.copy()
            pp[k] += h
            pm[k] -= h
            der = (distance(pp) - distance(pm)) / (2.0 * h)
            var += (der * sig[k]) ** 2
        vals = cell + csig + x0 + s0 + x1 + s1
        lines.append("case " + " ".join(repr(v) for v in vals) + " %.8f %.8f" % (d, np.sqrt(var)))
    with open(os.path.join(OUT, "sigmas_fd.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
