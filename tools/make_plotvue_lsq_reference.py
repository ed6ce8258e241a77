"""Reference minima for the plotting program's least-squares optimizer.

scipy.optimize.least_squares(method='lm') in double precision on the NIST StRD problems
Misra1a, Gauss1 and Gauss2 (public-domain data of the National Institute of Standards and
Technology, in plotvue/tests/data/lsq), from both NIST starting points.  Writes
plotvue/tests/data/lsq/scipy_lm.txt: one line per problem and start,
"name start b1 b2 ... ".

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


if __name__ == "__main__":
    main()
