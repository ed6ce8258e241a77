#!/usr/bin/python3
"""Radial integrals of the magnetic form-factor models by quadrature.

<j_l(Q)> = int_0^inf r^2 rho(r) j_l(Q r) dr by scipy.integrate.quad, with
scipy.special.spherical_jn, for:
  - the normalised Slater density R^2, R = N r^n exp(-zeta r),
    N^2 = (2 zeta)^(2n+3)/(2n+2)!, for the orders l <= 2n + 1 of the
    closed forms; the zeta derivative by quadrature of the derivative of
    the integrand;
  - the hydrogen-like R_nl^2 of effective charge Z in angstrom units,
    R_nl = N exp(-rho/2) rho^l L_(n-l-1)^(2l+1)(rho), rho = 2 Z r/(n a0),
    a0 = 1/1.889726 angstrom, N^2 = (2Z/(n a0))^3 (n-l-1)!/(2n (n+l)!),
    L from scipy.special.genlaguerre; the Z derivative by central
    differences of the quadrature;
  - the s-p cross term R_n0(Zs) R_n1(Zp) with j_1; both derivatives by
    central differences;
  - J(n, l, alpha, Q) = int r^(n+2) exp(-alpha r) j_l(Q r) dr itself, by
    mpmath.quad in 40-digit arithmetic (the integrands of high powers cancel
    too strongly for double precision);
and the tabulated <j0> ... <j6> of python3-periodictable's magnetic_ff at
Q = 4 pi sqrt(s2), for the coefficient sets the library tables hold.

Writes tests/data/pravon/flipr/radial_quad.txt with rows
  slater n l zeta Q value dvalue
  hydrog n l L Z Q value dvalue
  sp n Zp Zs Q value d_dZp d_dZs
  bessel n l alpha Q value
  itb ion s2 j0 j2 j4 j6           (ion as its table key, e.g. MFE3 -> 263)
Run: /usr/bin/python3 tools/make_flipr_radial_reference.py
"""

import math
import os

import mpmath
import numpy as np
import periodictable
import scipy
from scipy import integrate, special

from make_common import ROOT, package_version

INV_BOHR = 1.889726


def quad(f):
    v, err = integrate.quad(f, 0.0, np.inf, limit=400, epsabs=1e-14, epsrel=1e-12)
    return v


def slater_rows():
    rows = []
    for n in (0, 1, 2, 3, 5, 6):
        for zeta in (2.5, 4.1, 7.3):
            norm2 = (2 * zeta) ** (2 * n + 3) / math.factorial(2 * n + 2)
            for Q in (0.0, 0.7, 3.9, 9.8):
                # J(2n, l, ..) is defined for l <= 2n + 1 only (0 beyond).
                for l in (l for l in (0, 2, 4, 6) if l <= 2 * n + 1):
                    v = quad(lambda r: norm2 * r ** (2 * n + 2) * np.exp(-2 * zeta * r) * special.spherical_jn(l, Q * r))
                    dv = quad(lambda r: ((2 * n + 3) / zeta - 2 * r) * norm2 * r ** (2 * n + 2) *
                              np.exp(-2 * zeta * r) * special.spherical_jn(l, Q * r))
                    rows.append("slater %d %d %r %r %r %r" % (n, l, zeta, Q, v, dv))
    return rows


def hydrogen(n, l, Z, r):
    b = 2.0 * Z * INV_BOHR / n
    norm = math.sqrt(b ** 3 * math.factorial(n - l - 1) / (2 * n * math.factorial(n + l)))
    rho = b * r
    return norm * np.exp(-rho / 2) * rho ** l * special.eval_genlaguerre(n - l - 1, 2 * l + 1, rho)


def hydrog_integral(n, l, L, Z, Q):
    return quad(lambda r: r * r * hydrogen(n, l, Z, r) ** 2 * special.spherical_jn(L, Q * r))


def hydrog_rows():
    rows = []
    for (n, l) in ((1, 0), (2, 0), (2, 1), (3, 0), (3, 2), (4, 1), (4, 3), (5, 2), (6, 3)):
        for Z in (1.5, 3.2, 6.0):
            for Q in (0.0, 1.3, 4.4, 9.1):
                for L in range(0, 2 * l + 1, 2):
                    v = hydrog_integral(n, l, L, Z, Q)
                    h = 1e-4 * Z
                    dv = (hydrog_integral(n, l, L, Z + h, Q) - hydrog_integral(n, l, L, Z - h, Q)) / (2 * h)
                    rows.append("hydrog %d %d %d %r %r %r %r" % (n, l, L, Z, Q, v, dv))
    return rows


def sp_integral(n, Zp, Zs, Q):
    return quad(lambda r: r * r * hydrogen(n, 0, Zs, r) * hydrogen(n, 1, Zp, r) * special.spherical_jn(1, Q * r))


def sp_rows():
    rows = []
    for n in (2, 3, 4):
        for (Zp, Zs) in ((2.2, 3.1), (4.5, 4.5), (5.3, 2.7)):
            for Q in (0.0, 1.1, 3.7, 8.2):
                v = sp_integral(n, Zp, Zs, Q)
                hp, hs = 1e-4 * Zp, 1e-4 * Zs
                dp = (sp_integral(n, Zp + hp, Zs, Q) - sp_integral(n, Zp - hp, Zs, Q)) / (2 * hp)
                ds = (sp_integral(n, Zp, Zs + hs, Q) - sp_integral(n, Zp, Zs - hs, Q)) / (2 * hs)
                rows.append("sp %d %r %r %r %r %r %r" % (n, Zp, Zs, Q, v, dp, ds))
    return rows


def bessel_rows():
    rows = []
    for (n, l) in ((-1, 0), (0, 0), (0, 1), (1, 2), (3, 1), (4, 4), (7, 2), (9, 6)):
        for alpha in (1.7, 5.2):
            for Q in (0.4, 6.3):
                mpmath.mp.dps = 40
                a, q = mpmath.mpf(alpha), mpmath.mpf(Q)

                def integrand(r):
                    if r == 0:
                        return mpmath.mpf(0) if n + 2 + l > 0 else mpmath.mpf(1)
                    jl = mpmath.sqrt(mpmath.pi / (2 * q * r)) * mpmath.besselj(l + mpmath.mpf(1) / 2, q * r)
                    return r ** (n + 2) * mpmath.exp(-a * r) * jl

                edges = [mpmath.mpf(k) for k in range(0, 121, 2)] + [mpmath.inf]
                v = float(mpmath.quad(integrand, edges))
                rows.append("bessel %d %d %r %r %r" % (n, l, alpha, Q, v))
    return rows


def itb_rows():
    # Ions whose <j0>, <j2>, <j4> (and <j6> for the rare earths) the library
    # holds: (element, charge, key number written in the row).
    ions = ((periodictable.Fe, 3, 263), (periodictable.Ni, 2, 282), (periodictable.Ho, 3, 673),
            (periodictable.Nd, 3, 603))
    rows = []
    for el, charge, key in ions:
        ff = el.magnetic_ff[charge]
        for s2 in (0.0, 0.02, 0.11, 0.35):
            Q = 4 * math.pi * math.sqrt(s2)
            j6 = float(ff.j6_Q(Q)) if hasattr(ff, "j6") else 0.0
            rows.append("itb %d %r %r %r %r %r" % (key, s2, float(ff.j0_Q(Q)), float(ff.j2_Q(Q)),
                                                     float(ff.j4_Q(Q)), j6))
    return rows


def main():
    path = os.path.join(ROOT, "tests", "data", "pravon", "flipr", "radial_quad.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("# scipy %s (python3-scipy %s), mpmath %s (python3-mpmath %s), periodictable %s "
                "(python3-periodictable %s), tools/make_flipr_radial_reference.py: radial integrals by quadrature\n" %
                (scipy.__version__, package_version("python3-scipy"), mpmath.__version__,
                 package_version("python3-mpmath"), periodictable.__version__,
                 package_version("python3-periodictable")))
        for row in slater_rows() + hydrog_rows() + sp_rows() + bessel_rows() + itb_rows():
            f.write(row + "\n")


if __name__ == "__main__":
    main()
