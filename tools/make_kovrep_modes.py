#!/usr/bin/python3
"""Decomposition of the representation of vectors on a site, and the space
of modes of each irreducible representation, for the kovrep tests.

For each (group, k, site, vector kind) of the table: the coset
representatives of G_k come from python3-cctbx (the standard setting:
origin choice 2, hexagonal R) and the allowable irreducible characters of
G_k from GAP (tools/make_kovrep_irreps.py). The site is the orbit of the
given position under G_k, modulo the lattice (centring included), in order
of first appearance. The representation GAMMA acts on the Fourier
components S_j of the atoms, a vector at x_j + L being S_j exp(-2 pi i k.L):

    (g S)_p = exp(-2 pi i k.a) V(g) S_j,   g(x_j) + a = x_p, a a lattice vector,

V(g) = R for polar vectors and det(R) R for axial ones, in crystal axes.
Written per irreducible representation nu: its multiplicities in GAMMA and
in the permutation representation, (1/n) sum_g conj(chi_nu(g)) chi(g), and
an orthonormal basis of the range of the character projector
P_nu = (d/n) sum_g conj(chi_nu(g)) GAMMA(g) (its rank is d N_nu). numpy
builds and checks every matrix (P_nu idempotent, the ranks adding up to 3n).

Layout of tests/data/kovrep/modes.txt:
    case <group> <k1> <k2> <k3> site <x> <y> <z> <axial|polar> atoms <n> order <|G_k/T|> irreps <m>
    atom <x> <y> <z>                          the orbit, n lines
    elem <r11> ... <r33> <t1> <t2> <t3>       t in 24ths in [0, 24)
    irrep <d> <N_nu> <N_nu(Perm)> <rank> <re> <im> ...   characters at the elements
    span <re> <im> ...                        rank lines of 3n components

Needs gap-core, python3-cctbx and python3-numpy. Run with /usr/bin/python3.
"""

import cmath
import math
import os
from fractions import Fraction

import numpy as np

from make_common import ROOT, package_version
from make_kovrep_common import cosets
from make_kovrep_irreps import fmt, little_group_characters, parse_k

DATA = os.path.join(ROOT, "tests", "data", "kovrep")

# (group, k, first atom of the site, vectors). The sites are Wyckoff
# positions of International Tables A; the incommensurate vectors stand for
# points of lines of symmetry (1/5 or 1/10 for a general value).
CASES = [
    (62, "0 0 0", "1/20 1/4 99/100", "axial"),      # Pnma 4c, orthoperovskite rare earth
    (62, "0 0 0", "0 0 1/2", "axial"),              # Pnma 4b
    (62, "0 0 0", "1/10 1/5 3/10", "polar"),        # Pnma 8d
    (62, "0 0 1/2", "0 0 1/2", "axial"),            # Pnma Z point, 4b
    (62, "1/10 0 0", "1/20 1/4 99/100", "axial"),   # Pnma on the line (x,0,0), 4c
    (167, "0 0 0", "0 0 3553/10000", "axial"),      # R -3 c 12c, hematite
    (167, "0 0 3/2", "0 0 3553/10000", "axial"),    # R -3 c T point
    (198, "1/5 1/5 1/5", "69/500 69/500 69/500", "axial"),        # P 21 3 4a on the 3-fold axis
    (198, "1/5 1/5 1/5", "181/500 431/500 319/500", "axial"),     # the other G_k orbit of 4a
    (143, "1/3 1/3 0", "1/3 2/3 1/10", "axial"),    # P 3 K point, 1b: complex chi(Perm)
    (194, "1/3 1/3 0", "1/3 2/3 1/4", "axial"),     # P 63/m m c K point, 2c
    (14, "1/2 0 1/2", "1/10 1/5 3/10", "polar"),    # P 21/c general position
    (15, "0 1 0", "0 1/5 1/4", "axial"),            # C 2/c 4e
    (225, "0 0 0", "0 0 0", "axial"),               # F m -3 m 4a, 48 elements on one atom
    (227, "1/2 1/2 1/2", "1/2 1/2 1/2", "axial"),   # F d -3 m L point, 16d
    (227, "1/2 1 0", "1/8 1/8 1/8", "axial"),       # F d -3 m W point, 8a: complex chi(GAMMA)
    (227, "1/2 1 0", "1/8 1/8 1/8", "polar"),
    (230, "0 0 0", "1/8 0 1/4", "axial"),           # I a -3 d 24c, garnet
    (230, "0 0 1", "1/8 0 1/4", "axial"),           # I a -3 d H point
    (141, "0 0 1", "0 3/4 1/8", "axial"),           # I 41/a m d 4a
]


def det3(r):
    return (r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0])
            + r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]))


def apply(r, t, x):
    return tuple(sum(r[i][l] * x[l] for l in range(3)) + t[i] for i in range(3))


def lattice_vector(d, ltr):
    """True when d is an integral vector plus a centring translation."""
    return any(all((d[i] - Fraction(c[i], 24)).denominator == 1 for i in range(3)) for c in ltr)


def site_orbit(x, gk, ltr):
    atoms = []
    for r, t in gk:
        y = apply(r, [Fraction(v, 24) for v in t], x)
        y = tuple(v - math.floor(v) for v in y)
        if not any(lattice_vector(tuple(a[i] - y[i] for i in range(3)), ltr) for a in atoms):
            atoms.append(y)
    return atoms


def gamma(k, gk, ltr, atoms, axial):
    """The 3n x 3n matrices of GAMMA and the permutation characters."""
    n = len(atoms)
    mats, chi_p = [], []
    for r, t in gk:
        v = np.array(r, dtype=float) * (det3(r) if axial else 1)
        g = np.zeros((3 * n, 3 * n), dtype=complex)
        cp = 0j
        for j, xj in enumerate(atoms):
            y = apply(r, [Fraction(c, 24) for c in t], xj)
            found = [p for p, xp in enumerate(atoms) if lattice_vector(tuple(xp[i] - y[i] for i in range(3)), ltr)]
            assert len(found) == 1, (r, t, xj)
            p = found[0]
            a = [atoms[p][i] - y[i] for i in range(3)]
            w = cmath.exp(-2j * math.pi * float(sum(k[i] * a[i] for i in range(3))))
            g[3 * p:3 * p + 3, 3 * j:3 * j + 3] = w * v
            if p == j:
                cp += w
        mats.append(g)
        chi_p.append(cp)
    return mats, chi_p


def multiplicity(chi, values, order):
    m = sum(np.conj(c) * v for c, v in zip(chi, values)) / order
    assert abs(m - round(m.real)) < 1e-9, m
    return int(round(m.real))


def main():
    cases = [(number, parse_k(ktext)) for number, ktext, _, _ in CASES]
    result, lines = little_group_characters(cases, "characters of G_k")
    lines[0] = (f"# tools/make_kovrep_modes.py: site representations and mode spaces with numpy"
                f" {package_version('python3-numpy')}; " + lines[0][len("# tools/make_kovrep_irreps.py: "):])
    for (number, ktext, xtext, kind), (_, k, gk, kept) in zip(CASES, result):
        _, ltr, _ = cosets(number)
        x = tuple(parse_k(xtext))
        atoms = site_orbit(x, gk, ltr)
        n, order = len(atoms), len(gk)
        mats, chi_p = gamma(k, gk, ltr, atoms, kind == "axial")
        chi_g = [np.trace(a) for a in mats]
        lines.append(f"case {number} {ktext} site {xtext} {kind} atoms {n} order {order} irreps {len(kept)}")
        for a in atoms:
            lines.append("atom " + " ".join(f"{float(v):.6f}" for v in a))
        for r, t in gk:
            lines.append("elem " + " ".join(str(v) for row in r for v in row) + " " + " ".join(str(v) for v in t))
        total = 0
        for d, chi in kept:
            nu = multiplicity(chi, chi_g, order)
            nu_perm = multiplicity(chi, chi_p, order)
            proj = sum(np.conj(c) * a for c, a in zip(chi, mats)) * d / order
            assert np.allclose(proj @ proj, proj, atol=1e-9)
            u, s, _ = np.linalg.svd(proj)
            rank = int(np.sum(s > 1e-8))
            assert rank == d * nu, (number, ktext, d, nu, rank)
            total += rank
            lines.append(f"irrep {d} {nu} {nu_perm} {rank} " + " ".join(fmt(z) for z in chi))
            for c in range(rank):
                lines.append("span " + " ".join(f"{z.real:.6f} {z.imag:.6f}" for z in u[:, c]))
        assert total == 3 * n, (number, ktext)
    with open(os.path.join(DATA, "modes.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
