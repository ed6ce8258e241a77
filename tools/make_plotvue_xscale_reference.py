#!/usr/bin/python3
"""X-scale reference values of the plotting program's conversion tests.

Writes plotvue/tests/data/calc/xscale_reference.txt:
  - for each kind of data (2theta, time of flight, energy) one pattern in its own
    scale and the same points in Q, d, sin(theta)/lambda and s = 1/d, from Bragg's law
    (numpy, double precision);
  - time-of-flight inversions t = ZERO + DIFC d + DIFA d^2 solved for d by scipy's
    brentq, with t_lin = DIFC d.
Re-run: /usr/bin/python3 tools/make_plotvue_xscale_reference.py
"""
import os
import numpy as np
import scipy
from scipy.optimize import brentq

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "plotvue", "tests", "data", "calc", "xscale_reference.txt")

WAVELENGTH = 1.5406
P1_TOF = 5000.0      # t.o.f. = p1 d
P1_ENERGY = 60.0     # energy = p1 / d


def spaces_from_d(d):
    q = 2 * np.pi / d
    return {"Q": q, "d": d, "stl": 1 / (2 * d), "s": 1 / d}


def main():
    lines = [f"# X-scale references: numpy {np.__version__}, scipy {scipy.__version__}; "
             "tools/make_plotvue_xscale_reference.py",
             f"# wavelength {WAVELENGTH}  p1_tof {P1_TOF}  p1_energy {P1_ENERGY}",
             "# kind space values..."]
    two_theta = np.array([10.0, 28.44, 47.3, 56.12, 88.03, 127.54, 158.6])
    d = WAVELENGTH / (2 * np.sin(np.radians(two_theta) / 2))
    tof = np.array([1200.0, 2500.0, 4000.0, 7654.3, 12000.0, 19000.0])
    energy = np.array([12.0, 20.5, 33.0, 47.25, 61.0, 95.0])
    for kind, own, dd in (("2theta", two_theta, d), ("tof", tof, tof / P1_TOF),
                          ("energy", energy, P1_ENERGY / energy)):
        spaces = {"own": own, **spaces_from_d(dd)}
        for name in ("own", "Q", "d", "stl", "s"):
            lines.append(f"{kind} {name} " + " ".join(f"{v:.9g}" for v in spaces[name]))
    lines.append("# tof ZERO DIFC DIFA t  t_lin d")
    for zero, difc, difa in ((5.0, 4500.0, -2.0), (-3.2, 7000.0, 12.5), (0.0, 3000.0, 0.1)):
        for t in (800.0, 3000.0, 9500.0, 18000.0):
            dd = brentq(lambda x: zero + difc * x + difa * x * x - t, 1e-6, 20.0, xtol=1e-14)
            lines.append(f"tofroot {zero} {difc} {difa} {t} {difc * dd:.9g} {dd:.9g}")
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
