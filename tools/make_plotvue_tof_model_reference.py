#!/usr/bin/python3
"""Reference values and derivatives of plotvue's time-of-flight peak model.

The model is a sum of peaks on a background interpolated linearly between background
points.  Each peak is a back-to-back exponential (rise alpha before the peak, decay beta
after it, unit area) convolved numerically (scipy.integrate.quad) with a unit-area
pseudo-Voigt (1-eta) G + eta L whose Gaussian and Lorentzian share the FWHM H; the Gaussian
variance of a peak at d = TOF/dtt is Sig-0 + Sig-1 d^2 + Sig-2 d^4 plus the peak's shift.
Nothing here uses the closed forms of the C++ library.  The derivatives are central
differences of this numerical model with one Richardson step, with the Lorentzian switch
held as the model sets it from the start values and codes.

Run:  /usr/bin/python3 tools/make_plotvue_tof_model_reference.py
Writes plotvue/tests/data/tof/model_reference.txt
"""
import os
import numpy as np
import scipy
from scipy import integrate

OUT = os.path.join(os.path.dirname(__file__), "..", "plotvue", "tests", "data", "tof",
                   "model_reference.txt")
LN2 = np.log(2.0)


def gauss(x, h):
    s2 = h * h / (8 * LN2)
    return np.exp(-x * x / (2 * s2)) / np.sqrt(2 * np.pi * s2)


def lorentz(x, h):
    return (h / (2 * np.pi)) / (x * x + h * h / 4)


def conv(alfa, beta, kernel, dt, h):
    nn = alfa * beta / (alfa + beta)
    lo, hi = -60.0 / alfa, 60.0 / beta
    left, _ = integrate.quad(lambda t: nn * np.exp(alfa * t) * kernel(dt - t, h), lo, 0.0,
                             points=[dt] if lo < dt < 0 else None, limit=800,
                             epsabs=1e-14, epsrel=1e-12)
    right, _ = integrate.quad(lambda t: nn * np.exp(-beta * t) * kernel(dt - t, h), 0.0, hi,
                              points=[dt] if 0 < dt < hi else None, limit=800,
                              epsabs=1e-14, epsrel=1e-12)
    return left + right


def profile(dt, alfa, beta, h, eta, lorentz_on):
    g = conv(alfa, beta, gauss, dt, h)
    if not lorentz_on:
        return g
    return (1 - eta) * g + eta * conv(alfa, beta, lorentz, dt, h)


def model(x, p, case, lorentz_on):
    nbac, npeak, dtt, bp = case["nbac"], case["npeak"], case["dtt"], case["bac_pos"]
    b = p[6:6 + nbac]
    for j in range(nbac - 1):
        if bp[j] <= x <= bp[j + 1]:
            y = b[j] + (b[j + 1] - b[j]) * (x - bp[j]) / (bp[j + 1] - bp[j])
            break
    else:
        y = b[0] + (b[1] - b[0]) * (x - bp[0]) / (bp[-1] - bp[0])
    for k in range(npeak):
        m = 6 + nbac + 6 * k
        d = p[m] / dtt
        var = abs(p[m + 2] + p[4] + p[3] * d * d + p[2] * d ** 4)
        h = 2.35482 * np.sqrt(var)
        alfa, beta = p[0] + p[m + 3], p[1] + p[m + 4]
        rate = alfa if x <= p[m] else beta
        dt = x - p[m]
        if abs(dt) <= 15 * (np.log(4.0) / rate + h):
            y += p[m + 1] * profile(dt, alfa, beta, h, p[5] + p[m + 5], lorentz_on)
    return y


def derivative(x, p, i, case, lorentz_on):
    step = 1e-3 * abs(p[i]) if abs(p[i]) > 0 else 1e-4
    if i >= 6 + case["nbac"] and (i - 6 - case["nbac"]) % 6 == 0:
        step = 0.05  # a peak position, in microseconds

    def cd(hh):
        q1, q2 = list(p), list(p)
        q1[i] += hh
        q2[i] -= hh
        return (model(x, q1, case, lorentz_on) - model(x, q2, case, lorentz_on)) / (2 * hh)

    return (4 * cd(step / 2) - cd(step)) / 3


def lorentz_switch(p, codes, case):
    on = abs(p[5]) > 1e-5 or codes[5] == 1
    for k in range(case["npeak"]):
        m = 6 + case["nbac"] + 6 * k + 5
        on = on or abs(p[m]) > 1e-5 or codes[m] == 1
    return on


CASES = [
    {   # pseudo-Voigt peaks: global eta and shifts of every kind, three background points
        "name": "pseudo_voigt", "nbac": 3, "npeak": 2, "dtt": 7000.0,
        "bac_pos": [9400.0, 9900.0, 10600.0],
        "p": [0.05, 0.02, 3.0, 60.0, 5.0, 0.3,
              50.0, 60.0, 45.0,
              9800.0, 50000.0, 10.0, 0.005, -0.002, 0.05,
              10150.0, 30000.0, -8.0, -0.004, 0.003, -0.04],
        "codes": None,
        "x": [9380.0, 9650.0, 9740.0, 9780.0, 9795.0, 9805.0, 9830.0, 9900.0, 10000.0,
              10100.0, 10140.0, 10160.0, 10220.0, 10400.0],
    },
    {   # pure Gaussian shape: eta 0 everywhere and no eta code equal to 1 (codes 2)
        "name": "gaussian", "nbac": 2, "npeak": 2, "dtt": 7000.0,
        "bac_pos": [9400.0, 10600.0],
        "p": [0.05, 0.02, 3.0, 60.0, 5.0, 0.0,
              50.0, 40.0,
              9800.0, 50000.0, 10.0, 0.005, -0.002, 0.0,
              10150.0, 30000.0, -8.0, -0.004, 0.003, 0.0],
        "codes": "eta2",
        "x": [9650.0, 9780.0, 9800.0, 9830.0, 9950.0, 10120.0, 10150.0, 10190.0, 10500.0],
    },
]


def main():
    lines = ["# plotvue time-of-flight model: values and derivatives by numerical convolution",
             "# made by tools/make_plotvue_tof_model_reference.py with scipy %s, numpy %s"
             % (scipy.__version__, np.__version__),
             "# per case: nbac npeak dtt / bac_pos / np then value code per parameter /",
             "# npoints then per point: x  y  dy/dp(1..np)"]
    for case in CASES:
        p = case["p"]
        n = len(p)
        codes = [1] * n
        if case["codes"] == "eta2":
            codes[5] = 2
            for k in range(case["npeak"]):
                codes[6 + case["nbac"] + 6 * k + 5] = 2
        on = lorentz_switch(p, codes, case)
        lines.append("case %s" % case["name"])
        lines.append("%d %d %.6f" % (case["nbac"], case["npeak"], case["dtt"]))
        lines.append(" ".join("%.6f" % v for v in case["bac_pos"]))
        lines.append("%d" % n)
        lines += ["%.9g %d" % (v, cd) for v, cd in zip(p, codes)]
        lines.append("%d" % len(case["x"]))
        for x in case["x"]:
            row = [x, model(x, p, case, on)] + [derivative(x, p, i, case, on) for i in range(n)]
            lines.append(" ".join("%.10e" % v for v in row))
    with open(OUT, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
