#!/usr/bin/python3
"""Reference values of e^z E1(z) for complex z (tesslib tof_profiles::expi_e1).

The time-of-flight shapes with a Lorentzian part evaluate e^z E1(z) at
z = a (-dt, h/2) for decay constants a, distances dt from the peak and widths
h: any real part and a non-negative imaginary part, |z| up to about 10^4.
The table covers that range on a polar grid (radii 10^-3 .. 10^4, angles up
to the negative axis, both sides of the cut on it), the edges where the
library changes method (|z| = 1/4 and 2, Im z^2 = 4 |Re z| on the left up to
Re z = -50, the lattice's edges Re z = -250.5 and 250.5, Im z = 40.5), the
farthest points from the nodes of its Taylor lattices (spacing 1/16 inside
|z| = 2, 1/4 outside), and points drawn at random (a fixed seed) over the
lattices and the rows just above the real axis.

Every value comes from mpmath at 40 digits; scipy.special.exp1 is written
beside it where e^z exp1(z) is finite in double precision (Re z below about
700).  scipy's complex exp1 is itself good to about 1e-12 relative near
|z| = 4-5 on the right, so the library is held to the mpmath value.

Run:  /usr/bin/python3 tools/make_expi_e1_reference.py
Writes tests/data/profile_tof/expi_e1.txt
"""
import os
import numpy as np
import mpmath
import scipy
from scipy import special

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "profile_tof", "expi_e1.txt")
mpmath.mp.dps = 40


def points():
    zs = []
    for r in np.logspace(-3, 4, 29):
        for deg in (0, 20, 45, 90, 120, 150, 165, 175, 179, 179.9, 179.999):
            t = np.radians(deg)
            zs.append(complex(r * np.cos(t), r * np.sin(t)))
        zs.append(complex(-r, 0.0))
    # Edges of the methods: the circle |z| = 2, the parabola Im z^2 = 4 |Re z|
    # on the left and the line Re z = -50.
    for t in np.radians([0, 60, 100, 140, 170]):
        for r in (1.99, 2.01):
            zs.append(complex(r * np.cos(t), r * np.sin(t)))
    for x in (-2.0, -4.0, -10.0, -25.0, -45.0):
        for f in (0.99, 1.01):
            zs.append(complex(x, f * 2.0 * np.sqrt(-x)))
    for x in (-49.5, -50.5):
        for y in (0.0, 1e-6, 0.3, 5.0, 14.0):
            zs.append(complex(x, y))
    # The lattice of Taylor nodes (spacing 1/4, from |z| = 2 out to Re z = 60,
    # Im z = 40): the corners of cells, farthest from their node, near the
    # inner circle, along the negative axis and at the outer edges; and the
    # radii where the series changes its number of terms.
    for x0, y0 in ((2.0, 0.0), (1.5, 1.5), (0.0, 2.0), (-1.5, 1.0), (-2.0, 0.0), (-3.0, 0.5),
                   (-20.0, 0.0), (-35.5, 1.0), (10.0, 10.0), (-50.5, 0.5), (60.5, 0.0),
                   (60.5, 40.5), (0.0, 40.5), (-50.5, 40.5), (30.0, 25.0)):
        for dx, dy in ((0.1249, 0.1249), (-0.1249, 0.1249), (0.1251, 0.0)):
            zs.append(complex(x0 + dx, y0 + dy))
    for r in (0.2499, 0.2501, 0.9999, 1.0001, 1.9999, 2.0001):
        for t in np.radians([0, 90, 179]):
            zs.append(complex(r * np.cos(t), r * np.sin(t)))
    # The inner lattice (spacing 1/16, |z| from 1/4 to 2): corners of cells
    # next to the circle |z| = 1/4 and to |z| = 2; the outer lattice's edges
    # Re z = -250.5 and 250.5 and the nodes there.
    for x0, y0 in ((0.25, 0.0), (0.1875, 0.125), (0.0, 0.25), (-0.1875, 0.1875), (-0.25, 0.0),
                   (1.9375, 0.0), (-1.375, 1.375), (0.0, 1.9375), (-1.9375, 0.0)):
        for dx, dy in ((0.0312, 0.0312), (-0.0312, 0.0312), (0.0313, 0.0)):
            zs.append(complex(x0 + dx, y0 + dy))
    for x in (-250.4, -250.7, 250.4, 250.7):
        for y in (0.0, 1e-6, 0.3, 5.0, 40.4, 40.7):
            zs.append(complex(x, y))
    for x0, y0 in ((-75.0, 0.0), (-250.5, 0.25), (-180.0, 0.0), (120.0, 3.0), (250.5, 40.5)):
        for dx, dy in ((0.1249, 0.1249), (-0.1249, 0.1249), (0.1251, 0.0)):
            zs.append(complex(x0 + dx, y0 + dy))
    # At random over the lattices, and on rows just above the real axis.
    rng = np.random.default_rng(20261228)
    for _ in range(600):
        x, y = rng.uniform(-251.0, 251.0), rng.uniform(0.0, 41.0)
        zs.append(complex(x, y))
    for _ in range(200):
        r, t = rng.uniform(0.25, 2.0), rng.uniform(0.0, np.pi)
        zs.append(complex(r * np.cos(t), r * np.sin(t)))
    for _ in range(200):
        zs.append(complex(rng.uniform(-251.0, 251.0), 10.0 ** rng.uniform(-6.0, 0.0)))
    # The lower half plane, and the lower side of the cut.
    zs += [complex(3.0, -4.0), complex(-7.0, -0.5), complex(-15.0, -0.0), complex(0.4, -0.2)]
    return zs


def main():
    lines = ["# mpmath %s (40 digits) / scipy %s, tools/make_expi_e1_reference.py" % (mpmath.__version__, scipy.__version__),
             "# e1:   re(z) im(z) e^z E1(z) by mpmath (re im), by scipy (re im)",
             "# e1mp: re(z) im(z) e^z E1(z) by mpmath (re im), where scipy's product overflows"]
    for z in points():
        zm = mpmath.mpc(z.real, z.imag)
        if z.imag == 0.0 and np.signbit(z.imag) and z.real < 0:
            v = mpmath.conj(mpmath.exp(zm) * mpmath.e1(zm))  # lower side of the cut
        else:
            v = mpmath.exp(zm) * mpmath.e1(zm)
        vr, vi = float(v.real), float(v.imag)
        with np.errstate(all="ignore"):
            s = np.exp(z) * special.exp1(z)
        if np.isfinite(s):
            lines.append("e1 %r %r %.17g %.17g %.17g %.17g" % (z.real, z.imag, vr, vi, s.real, s.imag))
        else:
            lines.append("e1mp %r %r %.17g %.17g" % (z.real, z.imag, vr, vi))
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
