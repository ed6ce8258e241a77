#!/usr/bin/python3
"""Polarised-neutron flipping-ratio jobs of the refinement program, run as a
user runs them (control file + .int file through the binary).

The crystal is rock-salt NiO (F m -3 m, a = 4.1771 A), Ni at 4a, O at 4b,
measured as flipping ratios R = I+/I- with the geometry factor q^2 given per
reflection (no orientation matrix), no extinction.

flip_mpol: Ni is an MPOL atom (N_type 4): its magnetic form factor is
  0.2696 (C1 <j0> + C2 <j2>) of Ni2+, C2 fixed, C1 refined from a start 20 %
  off. The observed ratios are the closed formula (no noise) at the true C1:
    F_N = sum_cell b e^(2 pi i h.x) e^(-B s^2),
    F_M = 0.2696 (C1 <j0>(s) + C2 <j2>(s)) e^(-B_Ni s^2) sum_Ni e^(2 pi i h.x),
    I+- = |F_N|^2 + q^2 |F_M|^2 +- 2 P+- q^2 Re(F_N conj F_M),   R = I+/I-,
  with the <j0>, <j2> expansions of python3-periodictable's magnetic_ff
  (P. J. Brown, International Tables for Crystallography Vol. C, 4.4.5) and
  the bound coherent scattering lengths of cctbx.eltbx.neutron (Sears,
  Neutron News 3 (1992) 26).

flip_dipo: Ni is a DIPO atom (a p_z orbital, only A(10+), Slater radial
  function of power 2 and exponent 6 / A), its population (Occ of the model)
  refined from 0.65 against ratios computed at 0.8, and Fou = 4: the run writes
  the spin-density map <code>_dens_1.bin. In a cubic group the quadrupolar
  term of the orbital's form factor sums to zero over the operators, leaving
  f = 0.2696 pop <j0>(Q) with <j0> = int r^2 R(r)^2 j0(Q r) dr of the
  normalised Slater function (scipy integrate.quad). The map integrates to
  M x Occ x population = 192 x 0.02083 x 0.8 (the four Ni of the cell).

The .expected files hold the numbers the test checks:
  flip_mpol.expected: c1 (the true coefficient) and per reflection
                      "refl h k l R" (the closed formula at the truth);
  flip_dipo.expected: pop (the true population), the R per reflection and
                      "integral" (the density rule above).

Run:  /usr/bin/python3 tools/make_flipping_jobs.py
Writes tests/data/pravon/flipping/{flip_mpol,flip_dipo}.{pcr,int,expected}
"""
import math
import os
import subprocess

import numpy as np
from scipy import integrate, special
import periodictable
from cctbx.eltbx import neutron

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "pravon", "flipping")

A = 4.1771
LAMBDA = 0.84
POL_PLUS, POL_MINUS = 0.95, 0.91
B_NI, B_O = 0.30, 0.40
OCC = 0.02083  # 4 / 192: the site multiplicity over the general one
C1_TRUE, C1_START, C2 = 1.85, 1.50, 0.30
POP_TRUE, POP_START, ZETA, POWER = 0.80, 0.65, 6.0, 2
NI_SITES = [(0, 0, 0), (0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)]
O_SITES = [(0.5, 0.5, 0.5), (0.5, 0, 0), (0, 0.5, 0), (0, 0, 0.5)]
REFLECTIONS = [(1, 1, 1), (2, 0, 0), (2, 2, 0), (3, 1, 1), (2, 2, 2), (4, 0, 0), (3, 3, 1),
               (4, 2, 0), (4, 2, 2), (5, 1, 1), (3, 3, 3), (4, 4, 0)]


def version(pkg):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True,
                          text=True, check=True).stdout.strip()


def expansion(c, s2, power):
    a, alpha, b, beta, cc, gamma, d = c
    return s2 ** power * (a * math.exp(-alpha * s2) + b * math.exp(-beta * s2) + cc * math.exp(-gamma * s2) + d)


def geometry(i):
    """The q^2 of reflection i: a spread of angles to the field."""
    return round(0.35 + 0.6 * abs(math.sin(1.3 * i + 0.2)), 4)


def mpol(c1):
    """The MPOL form factor of Ni2+ at s^2 = (sin theta / lambda)^2."""
    ni = periodictable.Ni.magnetic_ff[2]
    return lambda s2: 0.2696 * (c1 * expansion(ni.j0, s2, 0) + C2 * expansion(ni.j2, s2, 1))


def dipo(pop):
    """The spherical part of the DIPO form factor: 0.2696 pop <j0> of the Slater function."""
    norm = (2 * ZETA) ** (2 * POWER + 3) / math.factorial(2 * POWER + 2)

    def j0(s2):
        q = 4 * math.pi * math.sqrt(s2)
        f = lambda r: norm * r ** (2 * POWER + 2) * math.exp(-2 * ZETA * r) * special.spherical_jn(0, q * r)
        return integrate.quad(f, 0, 40 / ZETA, epsabs=1e-13, epsrel=1e-12, limit=200)[0]
    return lambda s2: 0.2696 * pop * j0(s2)


def flipping_ratios(form_factor):
    b_ni = neutron.neutron_news_1992_table("Ni").bound_coh_scatt_length().real / 10.0
    b_o = neutron.neutron_news_1992_table("O").bound_coh_scatt_length().real / 10.0
    rows = []
    for i, hkl in enumerate(REFLECTIONS):
        h = np.array(hkl, float)
        s2 = h.dot(h) / (4.0 * A * A)
        def cell_sum(sites):
            return sum(np.exp(2j * math.pi * h.dot(np.array(x))) for x in sites)
        fn = OCC * (b_ni * math.exp(-B_NI * s2) * cell_sum(NI_SITES) + b_o * math.exp(-B_O * s2) * cell_sum(O_SITES))
        f = form_factor(s2)
        fm = OCC * f * math.exp(-B_NI * s2) * cell_sum(NI_SITES)
        q2 = geometry(i)
        x = (fn * np.conj(fm)).real
        base = abs(fn) ** 2 + q2 * abs(fm) ** 2
        rows.append((hkl, (base + 2 * POL_PLUS * q2 * x) / (base - 2 * POL_MINUS * q2 * x), q2))
    return rows


def head(title, ncy, fou, nref):
    return [
        "COMM " + title,
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   0   0   1   0   0   0   0   0   0   0   0   0 %3d   0   0" % fou,
        "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
        "%3d  0.01  1.00  1.00  1.00  1.00    10.0000   0.050000   150.0000   0.000   0.000" % ncy,
        "!",
        "%8d    !Number of refined parameters" % nref,
        "!-------------------------------------------------------------------------------",
        "NiO",
        "!",
        "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
        "   2   0   0 0.0 0.0 0.0  10   4   0   0   0     0.000   0   0   0",
        "!",
        "F m -3 m                 <--Space group symbol",
        "!Atom Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype /Line below:Codes",
    ]


def tail():
    return [
        "O     O      0   0   0.50000  0.50000  0.50000  %7.5f  %8.5f   0   0" % (B_O, OCC),
        "                0.00     0.00     0.00     0.00     0.00",
        "!  Scale Factors",
        "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact",
        "   1.0000      0.0000      0.0000      0.0000      0.0000      0.0000        1",
        "      0.00        0.00        0.00        0.00        0.00        0.00",
        "!  Extinction Parameters",
        "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model",
        "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0",
        "      0.00       0.00       0.00       0.00       0.00       0.00       0.00",
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "   %8.6f   %8.6f   %8.6f  90.000000  90.000000  90.000000" % (A, A, A),
        "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
        "! x-Lambda/2  +          Not yet used parameters",
        "     0.00000     0.00000     0.00000     0.00000     0.00000",
        "       0.00        0.00        0.00        0.00        0.00",
    ]


def ni_job(title, ncy, fou, model, first_row, model_lines=()):
    """A job whose Ni is a form-factor object of the model: its two rows of
    seven (the first given, with its first value refined; the second zero),
    then the model's own lines."""
    return head(title, ncy, fou, 1) + [
        "Ni2   %s   0   0   0.00000  0.00000  0.00000  %7.5f  %8.5f   4   0" % (model, B_NI, OCC),
        "                0.00     0.00     0.00     0.00     0.00",
        first_row,
        "     11.00      0.00      0.00      0.00      0.00      0.00      0.00",
        "   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
        "      0.00      0.00      0.00      0.00      0.00      0.00      0.00",
    ] + list(model_lines) + tail()


def mpol_pcr():
    return ni_job("NiO, flipping ratios, MPOL form factor of Ni2+ (C1 refined)", 8, 0, "MPOL",
                  "  %8.5f  %8.5f   0.00000   0.00000   0.00000   0.00000   0.00000" % (C1_START, C2))


def dipo_pcr():
    return ni_job("NiO, flipping ratios, DIPO orbital of Ni (population refined, spin-density map)", 8, 4, "DIPO",
                  "   %7.5f   0.00000   0.00000   0.00000   1.00000   0.00000   %7.5f" % (POP_START, ZETA),
                  ["  %2d   0   0   0   0   0" % -POWER, "   0.00000   0.00000   0.00000   1.00000"])


def int_file(tool, rows):
    lines = ["NiO, flipping ratios, q^2 given (%s)" % tool,
             "(3i4,2f10.4,i4,5f8.4)",
             "  %6.4f   2   0 %8.4f %8.4f   0   0   0" % (LAMBDA, POL_PLUS, POL_MINUS)]
    for hkl, r, q2 in rows:
        lines.append("%4d%4d%4d%10.4f%10.4f%4d%8.4f%8.4f%8.4f%8.4f%8.4f" % (hkl + (r, 0.002, 1, q2, 0.0, 0.0, 0.0, 0.0)))
    return lines


def write(name, lines):
    with open(os.path.join(OUT, name), "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    tool = "python3-periodictable %s, python3-cctbx %s, python3-scipy %s, numpy %s" % (
        version("python3-periodictable"), version("python3-cctbx"), version("python3-scipy"), np.__version__)
    for name, pcr, key, value, form_factor, extra in (
            ("flip_mpol", mpol_pcr(), "c1", C1_TRUE, mpol(C1_TRUE), []),
            ("flip_dipo", dipo_pcr(), "pop", POP_TRUE, dipo(POP_TRUE), ["integral %.6f" % (192 * OCC * POP_TRUE)])):
        truth = flipping_ratios(form_factor)
        # The observations carry the four decimals of the file.
        observed = [(hkl, float("%.4f" % r), q2) for hkl, r, q2 in truth]
        write(name + ".pcr", pcr)
        write(name + ".int", int_file(tool, observed))
        write(name + ".expected",
              ["# tools/make_flipping_jobs.py (%s): the true %s, h k l R at the truth%s"
               % (tool, key, ", the integral of the spin density over the cell" if extra else ""),
               "%s %.6f" % (key, value)] + ["refl %d %d %d %.7f" % (hkl + (r,)) for hkl, r, _ in truth] + extra)


if __name__ == "__main__":
    main()
