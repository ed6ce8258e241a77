#!/usr/bin/python3
"""Reference instrumental widths of the resolution-file fixtures.

For the constant-wavelength fixtures of tests/data/pravon/irf (kinds -1, 1, 2,
3, 4 and 8) this script evaluates, with numpy in double precision, the
instrumental Gaussian width squared (GGI), the Lorentzian width (CCI) and the
asymmetry pair (SL, DL) at a table of 2theta values, from the parameters
written in those files:
  kind -1: H = sqrt(U tan^2 + V tan + W), eta = X + Y 2theta, split into HG and
           HL by the de Keijser integral-breadth relations (J. Appl. Cryst. 15
           (1982) 308);
  kind 1:  GGI = U tan^2 + V tan + W, CCI = X tan + Y / cos + Z;
  kind 2:  GGI as 1, CCI = X 2theta^2 + Y 2theta + Z;
  kind 3:  GGI = U 2theta^2 + V 2theta + W, CCI as 2;
  kinds 4 and 8: the table rows interpolated linearly (numpy.interp, which
           holds the end rows outside the table), HG squared afterwards.

Run:  /usr/bin/python3 tools/make_irf_reference.py
Writes tests/data/pravon/irf/widths_reference.txt:
  kind wavelength 2theta GGI CCI SL DL
"""
import math
import os

import numpy as np

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "pravon", "irf", "widths_reference.txt")

PARAMS = {  # kind: (wavelength 1, wavelength 2) U V W X Y Z as in the fixtures
    -1: ((0.0100, -0.0200, 0.0300, 0.2000, 0.0020, 0.0), (0.0110, -0.0210, 0.0310, 0.2100, 0.0021, 0.0)),
    1: ((0.0040, -0.0050, 0.0060, 0.0010, 0.0020, 0.0030),) * 2,
    2: ((0.0040, -0.0050, 0.0060, 1.0e-6, 2.0e-4, 0.0030), (0.0041, -0.0051, 0.0061, 1.1e-6, 2.1e-4, 0.0031)),
    3: ((1.0e-6, -2.0e-5, 0.0060, 1.0e-6, 2.0e-4, 0.0030),) * 2,
}
ASYM = {1: (0.02, 0.01)}
TABLE4 = [(10.0, 0.20, 0.05), (50.0, 0.25, 0.06), (90.0, 0.35, 0.08), (130.0, 0.50, 0.12)]
TABLE8 = [(20.0, 0.10, 0.02, 0.010, 0.020), (60.0, 0.20, 0.04, 0.005, 0.010), (100.0, 0.30, 0.06, 0.002, 0.004)]
ANGLES = [5.0, 10.0, 20.0, 35.5, 50.0, 60.0, 77.7, 100.0, 130.0, 150.0]


def keijser(h, eta):
    phi = 2.0 * (eta / math.pi + (1.0 - eta) * math.sqrt(math.log(2.0) / math.pi))
    beta = h / phi
    if phi >= 2.0 / math.pi:
        beta_l = beta * (2.0207 - 0.4803 * phi - 1.7756 * phi * phi)
        beta_g = beta * (0.642 + 1.4187 * math.sqrt(phi - 2.0 / math.pi) - 2.2043 * phi + 1.8706 * phi * phi)
    else:
        beta_l, beta_g = 0.0, beta
    return 2.0 * math.sqrt(math.log(2.0) / math.pi) * beta_g, 2.0 / math.pi * beta_l


def main():
    rows = []
    for kind, waves in PARAMS.items():
        for wl, (u, v, w, x, y, z) in enumerate(waves, start=1):
            for tt in ANGLES:
                th = math.radians(tt / 2.0)
                t = math.tan(th)
                if kind == -1:
                    hg, hl = keijser(math.sqrt(u * t * t + v * t + w), x + y * tt)
                    ggi, cci = hg * hg, hl
                elif kind == 1:
                    ggi, cci = u * t * t + v * t + w, x * t + y / math.cos(th) + z
                elif kind == 2:
                    ggi, cci = u * t * t + v * t + w, x * tt * tt + y * tt + z
                else:
                    ggi, cci = u * tt * tt + v * tt + w, x * tt * tt + y * tt + z
                sl, dl = ASYM.get(kind, (0.0, 0.0))
                rows.append((kind, wl, tt, ggi, cci, sl, dl))
    for kind, table in ((4, TABLE4), (8, TABLE8)):
        cols = list(zip(*table))
        for tt in ANGLES:
            hg = np.interp(tt, cols[0], cols[1])
            hl = np.interp(tt, cols[0], cols[2])
            sl = np.interp(tt, cols[0], cols[3]) if kind == 8 else 0.0
            dl = np.interp(tt, cols[0], cols[4]) if kind == 8 else 0.0
            rows.append((kind, 1, tt, hg * hg, hl, sl, dl))
    with open(OUT, "w") as out:
        out.write("# numpy %s, tools/make_irf_reference.py: kind wavelength 2theta GGI CCI SL DL\n" % np.__version__)
        for r in rows:
            out.write("%d %d %.4f %.10g %.10g %.10g %.10g\n" % r)


if __name__ == "__main__":
    main()
