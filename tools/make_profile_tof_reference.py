#!/usr/bin/python3
"""Reference values for the time-of-flight peak shapes (tesslib tof_profiles).

Every shape value is computed here by direct numerical convolution
(scipy.integrate.quad) of its moderator function with a Gaussian, a Lorentzian
or a pseudo-Voigt, independently of the closed forms the library uses.  Also
writes erfc and e^z E1(z) from scipy.special.

Run:  /usr/bin/python3 tools/make_profile_tof_reference.py
Writes tests/data/profile_tof/reference.txt
"""
import os
import numpy as np
import scipy
from scipy import integrate, special

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "profile_tof", "reference.txt")

LN2 = np.log(2.0)


def gauss(x, h):
    s2 = h * h / (8 * LN2)
    return np.exp(-x * x / (2 * s2)) / np.sqrt(2 * np.pi * s2)


def gauss_var(x, s2):
    return np.exp(-x * x / (2 * s2)) / np.sqrt(2 * np.pi * s2)


def lorentz(x, h):
    return (h / (2 * np.pi)) / (x * x + h * h / 4)


def conv(fn_mod, t_lo, t_hi, kernel, dt, points):
    # integral of fn_mod(t) * kernel(dt - t) dt over [t_lo, t_hi]
    val, _ = integrate.quad(lambda t: fn_mod(t) * kernel(dt - t), t_lo, t_hi,
                            points=points, limit=800, epsabs=1e-14, epsrel=1e-11)
    return val


def b2b(alfa, beta):
    nn = alfa * beta / (alfa + beta)
    return lambda t: nn * (np.exp(alfa * t) if t < 0 else np.exp(-beta * t))


def conv_b2b(alfa, beta, kernel, dt, width):
    f = b2b(alfa, beta)
    lo = min(-60.0 / alfa, dt - 60 * width)
    hi = max(60.0 / beta, dt + 60 * width)
    pts = sorted({0.0, dt})
    a = conv(f, lo, 0.0, kernel, dt, [p for p in pts if lo < p < 0.0] or None)
    b = conv(f, 0.0, hi, kernel, dt, [p for p in pts if 0.0 < p < hi] or None)
    return a + b


def ikeda_carpenter(alfa, beta, r):
    def f(t):
        if t < 0:
            return 0.0
        amb = alfa - beta
        return 0.5 * alfa * ((1 - r) * alfa**2 * t**2 * np.exp(-alfa * t) +
                             2 * r * alfa**2 * beta / amb**3 *
                             (np.exp(-beta * t) - np.exp(-alfa * t) * (1 + amb * t + 0.5 * amb**2 * t**2)))
    return f


def conv_ic(alfa, beta, r, kernel, dt, width):
    f = ikeda_carpenter(alfa, beta, r)
    hi = max(80.0 / min(alfa, beta), dt + 80 * width)
    pts = [p for p in (dt,) if 0.0 < p < hi] or None
    return conv(f, 0.0, hi, kernel, dt, pts)


def main():
    lines = []
    lines.append("# scipy %s / numpy %s, tools/make_profile_tof_reference.py: numerical convolutions "
                 "(scipy.integrate.quad) and scipy.special" % (scipy.__version__, np.__version__))

    # erfc
    lines.append("# erfc: x erfc(x)")
    for x in [-3.0, -1.2, -0.3, 0.0, 0.1, 0.5, 1.0, 2.2, 3.7, 5.0, 9.0]:
        lines.append("erfc %.17g %.17g" % (x, special.erfc(x)))

    # e^z E1(z)
    lines.append("# expi: re(z) im(z) re(e^z E1) im(e^z E1)")
    zs = [0.5 + 0.5j, -2.0 + 1.0j, 3.0 - 4.0j, 8.0 + 5.0j, 12.0 + 1.0j, -5.0 + 13.0j, -15.0 + 0.0j,
          -25.0 + 0.0j, -25.0 + 3.0j, 30.0 + 40.0j, 0.01 + 2.0j, -0.3 + 0.05j, 50.0 + 0.0j, -8.0 + 30.0j]
    for z in zs:
        v = np.exp(z) * special.exp1(z)
        lines.append("expi %.17g %.17g %.17g %.17g" % (z.real, z.imag, v.real, v.imag))

    # Jorgensen: dt alfa beta sigma2 value
    lines.append("# jorgensen: dt alfa beta sigma2 value")
    for dt, a, b, s2 in [(0.0, 0.5, 0.05, 4.0), (-3.0, 0.5, 0.05, 4.0), (10.0, 0.5, 0.05, 4.0),
                         (40.0, 0.2, 0.03, 25.0), (-12.0, 0.2, 0.03, 25.0), (2.0, 1.5, 0.4, 0.3),
                         (-60.0, 0.5, 0.05, 4.0),
                         # wide peaks: alfa*sigma above 38, where erfc of the rising side underflows
                         (0.0, 2.0, 0.5, 400.0), (-30.0, 2.0, 0.5, 400.0), (45.0, 2.0, 0.5, 400.0),
                         (0.0, 3.0, 0.5, 900.0), (0.0, 1.9, 0.5, 400.0), (0.0, 0.5, 2.0, 400.0)]:
        v = conv_b2b(a, b, lambda x: gauss_var(x, s2), dt, np.sqrt(s2))
        lines.append("jorgensen %.17g %.17g %.17g %.17g %.17g" % (dt, a, b, s2, v))

    # Jorgensen-Von Dreele: dt alfa beta H eta lorentz value
    lines.append("# jvd: dt alfa beta H eta lorentz(0/1) value")
    for dt, a, b, h, eta in [(0.0, 0.5, 0.05, 5.0, 0.3), (-4.0, 0.5, 0.05, 5.0, 0.3), (15.0, 0.5, 0.05, 5.0, 0.3),
                             (3.0, 0.9, 0.08, 2.0, 0.8), (-1.0, 0.9, 0.08, 2.0, 1.0), (30.0, 0.3, 0.02, 8.0, 0.5),
                             (0.0, 2.0, 0.5, 50.0, 0.4), (20.0, 3.0, 0.5, 70.0, 0.4)]:
        g = conv_b2b(a, b, lambda x: gauss(x, h), dt, h)
        lor = conv_b2b(a, b, lambda x: lorentz(x, h), dt, h)
        lines.append("jvd %.17g %.17g %.17g %.17g %.17g 0 %.17g" % (dt, a, b, h, eta, g))
        lines.append("jvd %.17g %.17g %.17g %.17g %.17g 1 %.17g" % (dt, a, b, h, eta, (1 - eta) * g + eta * lor))

    # Ikeda-Carpenter: dt d alfa beta H eta kappa f lorentz value
    lines.append("# carpenter: dt d alfa beta H eta kappa f lorentz(0/1) value")
    for dt, d, a, b, h, eta, kap, f in [(5.0, 1.5, 0.3, 0.03, 4.0, 0.3, 100.0, 2.0),
                                        (-3.0, 1.5, 0.3, 0.03, 4.0, 0.3, 100.0, 2.0),
                                        (25.0, 1.5, 0.3, 0.03, 4.0, 0.3, 100.0, 2.0),
                                        (2.0, 2.2, 0.6, 0.05, 2.5, 0.6, 40.0, 1.2),
                                        (12.0, 0.9, 0.2, 0.02, 6.0, 0.5, 300.0, 3.0)]:
        lam = f * d
        r = np.exp(-81.799 / (kap * lam * lam))
        g = conv_ic(a, b, r, lambda x: gauss(x, h), dt, h)
        lor = conv_ic(a, b, r, lambda x: lorentz(x, h), dt, h)
        lines.append("carpenter %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g 0 %.17g" % (dt, d, a, b, h, eta, kap, f, g))
        lines.append("carpenter %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g 1 %.17g" %
                     (dt, d, a, b, h, eta, kap, f, (1 - eta) * g + eta * lor))

    with open(OUT, "w") as fh:
        fh.write("\n".join(lines) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
