#!/usr/bin/python3
"""Integrated intensities of a collinear antiferromagnet for the global
searches (tests/data/global_search/magnetic_search.txt).

The structure: Ni2+ in an orthorhombic cell, two sites per cell, the second
at +(1/2 1/2 1/2) carrying the opposite moment, and the moments reversed from
one cell to the next along c (k = 0 0 1/2). Moment m of 2.1 Bohr magnetons
along a general direction. The intensities |F_perp|^2 are the direct sums over
the 1 x 1 x 2 supercell of tools/make_magnetic_structure_factors.py (numpy and
<j0> of python3-periodictable); the description the refinement program is
given is written twice in the case format of that tool: moments as components
along the cell axes (Jbt 1) and as a length and two angles (Jbt -1). The
second site is the first one's partner through its magnetic phase 1/2.

Besides the case lines, each case carries
  solution mx my mz     every moment (Cartesian, Bohr magnetons) that gives
                        the same intensities at every listed reflection,
                        found by trying the images of m under the operations
                        of the cell's holohedry and time reversal;
  start c6 c7 c8 cost   a wrong moment in the description's columns and the
                        agreement factor 100 sum|Iobs - Icalc| / sum Iobs of
                        its intensities against the data (one reflection per
                        group).
Run: /usr/bin/python3 tools/make_magnetic_search.py
"""

import itertools
import os

import numpy as np

import make_magnetic_structure_factors as msf
from make_common import ROOT, package_version

OUT = os.path.join(ROOT, "tests", "data", "global_search", "magnetic_search.txt")

CELL = msf.ORTHO
K = (0.0, 0.0, 0.5)
SITES = [(0.13, 0.27, 0.21), (0.63, 0.77, 0.71)]
BISO = 0.45
# The moment: 2.1 Bohr magnetons at phi = 203, theta = 58 degrees.
M_SPH = (2.1, 203.0, 58.0)
# A wrong start: 1.2 Bohr magnetons at phi = 40, theta = 150 degrees.
START_SPH = (1.2, 40.0, 150.0)
HKL = [(0, 0, 0), (1, 0, 0), (0, 1, 0), (1, 1, 0), (1, 0, 1), (0, 1, 1), (1, 1, 1), (2, 0, 0), (0, 2, 0),
       (-1, 1, 0), (1, -1, 1), (2, 1, 0), (1, 2, -1), (0, 1, -1), (1, 0, -1), (2, -1, 1)]


def case_of(moment_sph, spherical):
    A = msf.direct_matrix(CELL)
    atoms = []
    for n, x in enumerate(SITES):
        psi = 0.5 * n
        label = "Ni%d" % (n + 1)
        if spherical:
            atoms.append(msf.spherical_atom(CELL, label, x, BISO, 1.0, *moment_sph, psi=psi, kvecs=[K]))
        else:
            mr = msf.components_from_cart(A, msf.spherical(*moment_sph))
            atoms.append(msf.atom(label, x, BISO, 1.0, mr, psi=psi, kvecs=[K]))
    return {"name": "collinear antiferromagnet, %s" % ("spherical" if spherical else "components"),
            "routine": "calmag", "cell": CELL, "ff": msf.j0_of("Ni", 2), "super": (1, 1, 2), "ops": msf.IDENTITY,
            "Jbt": -1 if spherical else 1, "Cen": 1, "K": 1, "kvecs": [K], "kminus": "N", "Hel": 0, "MagMat": 1,
            "atoms": atoms, "refl": msf.satellites(HKL, K, 1)}


def intensities(case):
    model = msf.expand(case)
    return np.array([msf.reference(case, r[0], model)[1] for r in case["refl"]])


def with_moment(case, m_cart):
    """The case's physical structure with moment m (Cartesian) on site 1."""
    A = msf.direct_matrix(CELL)
    mr = msf.components_from_cart(A, m_cart)
    out = dict(case)
    out["model_atoms"] = [dict(a, mr=mr) for a in case["atoms"]]
    return out


def solutions(case, observed):
    m = msf.spherical(*M_SPH)
    found = []
    for signs in itertools.product((1, -1), repeat=3):
        for tr in (1, -1):
            c = tr * np.array(signs, dtype=float) * m
            if any(np.allclose(c, f, atol=1e-9) for f in found):
                continue
            if np.allclose(intensities(with_moment(case, c)), observed, rtol=1e-9, atol=1e-12):
                found.append(c)
    return found


def start_line(case, observed, spherical):
    A = msf.direct_matrix(CELL)
    m = msf.spherical(*START_SPH)
    calc = intensities(with_moment(case, m))
    cost = 100.0 * np.sum(np.abs(observed - calc)) / np.sum(observed)
    cols = START_SPH if spherical else tuple(msf.components_from_cart(A, m))
    return "start %s %s" % (" ".join(msf.fmt(x) for x in cols), msf.fmt(cost))


def main():
    out = ["# tools/make_magnetic_search.py: numpy %s, python3-periodictable %s (direct sums over the 1 x 1 x 2 "
           "supercell)" % (package_version("python3-numpy"), package_version("python3-periodictable"))]
    for spherical in (False, True):
        case = case_of(M_SPH, spherical)
        observed = intensities(case)
        lines = []
        msf.write_case(lines, case)
        end = lines.pop()
        for s in solutions(case, observed):
            lines.append("solution " + " ".join(msf.fmt(x) for x in s))
        lines.append(start_line(case, observed, spherical))
        lines.append(end)
        out.extend(lines)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
