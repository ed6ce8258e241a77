#!/usr/bin/python3
"""Reference of the Pearson VII constants of the profile calculation.

R(f) = Gamma(f) / Gamma(f - 1/2) and R'(f) = R(f) (psi(f) - psi(f - 1/2))
at f = 0.6, 0.62, ..., 1.6 (the 51 rows of the table), and for a few m the
normalisation C = 2 R(m) r / sqrt(pi), r = sqrt(2^(1/m) - 1), and
K0 = d ln(C)/dm, from scipy.special (gamma, psi).

Run:  /usr/bin/python3 tools/make_pearson_vii_reference.py
"""
import math
import os
import subprocess

from scipy import special

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "pravon", "profile", "pearson_vii.txt")


def version(pkg):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True,
                          text=True, check=True).stdout.strip()


def R(f):
    return special.gamma(f) / special.gamma(f - 0.5)


def dR(f):
    return R(f) * (special.psi(f) - special.psi(f - 0.5))


def main():
    with open(OUT, "w") as out:
        out.write("# tools/make_pearson_vii_reference.py (python3-scipy %s)\n" % version("python3-scipy"))
        out.write("# T f R(f) R'(f); M m C K0\n")
        for i in range(51):
            f = 0.6 + 0.02 * i
            out.write("T %.2f %.12f %.12f\n" % (f, R(f), dR(f)))
        for m in (0.6, 0.75, 1.0, 1.37, 1.6, 2.5, 4.0, 7.3, 12.0):
            r = math.sqrt(2.0 ** (1.0 / m) - 1.0)
            C = 2.0 * R(m) * r / math.sqrt(math.pi)
            q1 = 2.0 ** (1.0 / m) * math.log(2.0) / (2.0 * r * r)
            K0 = dR(m) / R(m) - q1 / (m * m)
            out.write("M %.2f %.10f %.10f\n" % (m, C, K0))


if __name__ == "__main__":
    main()
