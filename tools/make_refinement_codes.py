#!/usr/bin/python3
"""Reference decoding of refinement codes in single precision.

A code c (a 32-bit real) stands for the parameter number
p = trunc(|c| * 0.1), with 0.1 the 32-bit constant and the product formed in
double precision, and the multiplier m = sign(c) * (|c| - 10p) formed in 32-bit
arithmetic; the code written back is sign(m) * (|m| + 10p) in 32-bit
arithmetic. numpy float32 does the arithmetic.

Writes tests/data/pravon_codes/decode_float32.txt: rows
"code <c> <p> <m> <restored>". Run: /usr/bin/python3 tools/make_refinement_codes.py
"""

import os

import numpy as np

from make_common import ROOT, package_version

F = np.float32
TENTH = np.float64(F(0.1))


def decode(c):
    c = F(c)
    a = F(abs(c))
    p = int(np.trunc(np.float64(a) * TENTH))
    m = F(a - F(10 * p))
    if not c >= 0:
        m = F(-m)
    return c, p, m


def encode(p, m):
    r = F(F(abs(m)) + F(10 * p))
    return r if m >= 0 else F(-r)


def main():
    cases = [0.0, -0.0, 1.0, -1.0, 1.5, -1.5, 9.99, 10.0, -10.0, 10.5, 20.5, -20.5, 21.0, 31.0,
             -31.0, 31.37, 0.5, 5009.99, 5010.0, 5011.0, 12345.25, -4999.5, 100.001, 999.999]
    # the codes just below and above each multiple of ten, where the rounding of
    # the product decides the number
    for p in (1, 2, 3, 4, 5, 7, 10, 29, 70, 100, 499, 500, 501):
        c = F(10 * p)
        cases += [float(np.nextafter(c, F(0))), float(c), float(np.nextafter(c, F(1e9))),
                  float(np.nextafter(np.nextafter(c, F(0)), F(0)))]
    rng = np.random.default_rng(2718)
    cases += list(rng.uniform(-5100.0, 5100.0, 60))
    cases += [float(F(10 * k) + F(d)) for k, d in zip(rng.integers(1, 500, 30), rng.uniform(0, 9.99, 30))]
    out = os.path.join(ROOT, "tests", "data", "pravon_codes", "decode_float32.txt")
    with open(out, "w") as f:
        f.write("# numpy %s (python3-numpy %s), tools/make_refinement_codes.py: "
                "code number multiplier restored, 32-bit arithmetic\n"
                % (np.__version__, package_version("python3-numpy")))
        for x in cases:
            c, p, m = decode(x)
            f.write("code %s %d %s %s\n" % (repr(float(c)), p, repr(float(m)), repr(float(encode(p, m)))))


if __name__ == "__main__":
    main()
