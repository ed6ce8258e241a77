"""Reference minima for the plotting program's least-squares optimizer.

scipy.optimize.least_squares(method='lm') in double precision on the NIST StRD problems
Misra1a, Gauss1 and Gauss2 (public-domain data of the National Institute of Standards and
Technology, in plotvue/tests/data/lsq), from both NIST starting points.  Writes
plotvue/tests/data/lsq/scipy_lm.txt: one line per problem and start,
"name start b1 b2 ... ".

And the silicon example's 220 and 311 peaks (examples/plotvue/si_cu.xy, 45-58 degrees)
fitted with the constant-wavelength model of the hub (pseudo-Voigt of unit area, the
K-alpha2 line at its Bragg angle with half the intensity, a straight background through
45 and 58 degrees, FWHM = sqrt(W)) with weights 1/y from the hub's start values:
plotvue/tests/data/lsq/scipy_si_cu.txt, "name value sigma" per refined parameter, sigma
from the unscaled covariance (JtWJ)^-1 as the hub gives it.

Run with /usr/bin/python3 (it sees python3-scipy).
"""

import os

import numpy as np
from scipy.optimize import least_squares

from make_common import ROOT, package_version

DATA = os.path.join(ROOT, "plotvue", "tests", "data", "lsq")


def read_strd(name):
    starts, xs, ys = [], [], []
    data = False
    with open(os.path.join(DATA, name + ".dat")) as f:
        for line in f:
            w = line.split()
            if data:
                if len(w) == 2:
                    ys.append(float(w[0]))
                    xs.append(float(w[1]))
            elif len(w) >= 6 and w[0].startswith("b") and w[0][1:].isdigit() and w[1] == "=":
                starts.append((float(w[2]), float(w[3])))
            elif line.startswith("Data:") and " y " in line:
                data = True
    return np.array(starts), np.array(xs), np.array(ys)


def misra1a(b, x):
    return b[0] * (1 - np.exp(-b[1] * x))


def gauss(b, x):
    return (b[0] * np.exp(-b[1] * x) + b[2] * np.exp(-((x - b[3]) / b[4]) ** 2)
            + b[5] * np.exp(-((x - b[6]) / b[7]) ** 2))


LAMBDA1, LAMBDA2 = 1.540598, 1.544390
SI_NAMES = ["background_1", "background_2", "W-Caglioti", "Eta0-PV",
            "Bragg_Pos_1", "Intensity_1", "Bragg_Pos_2", "Intensity_2"]
SI_START = [60.0, 60.0, 0.006, 0.3, 47.30, 700.0, 56.12, 400.0]


def pseudo_voigt(x, pos, fwhm, eta):
    d2 = 4.0 * (x - pos) ** 2 / fwhm ** 2
    gauss = 2.0 / fwhm * np.sqrt(np.log(2.0) / np.pi) * np.exp(-np.log(2.0) * d2)
    lorentz = 2.0 / (np.pi * fwhm) / (1.0 + d2)
    return eta * lorentz + (1.0 - eta) * gauss


def si_cu_model(p, x):
    b1, b2, w, eta0, pos1, i1, pos2, i2 = p
    y = b1 + (b2 - b1) * (x - 45.0) / 13.0
    fwhm = np.sqrt(w)
    rla = LAMBDA2 / LAMBDA1
    for pos, intensity in ((pos1, i1), (pos2, i2)):
        th2 = np.arcsin(rla * np.sin(np.radians(pos / 2.0)))
        pos_b = np.degrees(2.0 * th2)
        y = y + intensity / 1.5 * (pseudo_voigt(x, pos, fwhm, eta0) + 0.5 * pseudo_voigt(x, pos_b, fwhm, eta0))
    return y


def si_cu():
    x, y = [], []
    with open(os.path.join(ROOT, "examples", "plotvue", "si_cu.xy")) as f:
        for line in f:
            if line.startswith("!"):
                continue
            a, b = map(float, line.split())
            if 45.0 <= a <= 58.0:
                x.append(a)
                y.append(b)
    x, y = np.array(x), np.array(y)
    sw = 1.0 / np.sqrt(np.maximum(y, 1.0))
    r = least_squares(lambda p: sw * (si_cu_model(p, x) - y), SI_START, method="lm",
                      xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=100000)
    cov = np.linalg.inv(r.jac.T @ r.jac)
    lines = ["# scipy %s least_squares(method='lm') on si_cu.xy 45-58 degrees, weights 1/y"
             % package_version("python3-scipy")]
    for name, v, s in zip(SI_NAMES, r.x, np.sqrt(np.diag(cov))):
        lines.append("%s %.8e %.8e" % (name, v, s))
    with open(os.path.join(DATA, "scipy_si_cu.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    lines = ["# scipy %s least_squares(method='lm'), xtol=ftol=gtol=1e-15" % package_version("python3-scipy")]
    for name, model in (("Misra1a", misra1a), ("Gauss1", gauss), ("Gauss2", gauss)):
        starts, x, y = read_strd(name)
        for s in (0, 1):
            r = least_squares(lambda b: model(b, x) - y, starts[:, s], method="lm",
                              xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=100000)
            lines.append(" ".join([name, str(s + 1)] + ["%.10e" % v for v in r.x]))
    with open(os.path.join(DATA, "scipy_lm.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    si_cu()


if __name__ == "__main__":
    main()
