#!/usr/bin/python3
"""Fixture job of the integrated-intensity calculation.

integ_job: the corundum of examples/corundum (tools/make_acceptance_corundum.py
holds the structure) refined against single-crystal neutron F^2 (Cry = 1,
Jbt = 0 with the two atoms, Irf = 4, one refined scale factor, no
extinction), run through the control file, the set-up and one calculation of
the integrated intensities with the normal equations.

The observations, in the layout the data-reduction program writes
("(3i4,2F14.4,i5,4f8.2)"), are 2.5 |F|^2 of python3-cctbx (direct
summation, neutron scattering lengths of cctbx.eltbx.neutron, fm / 10)
modulated by up to 30 %, sigma = 0.02 F^2 + 0.5; one systematically absent
reflection (0 0 3, the c glide) is in the file and must be excluded.

integ_job.expected holds, computed here with numpy from the same numbers:
  ratio  sum(O) / sum(F^2) over the observations, the factor by which the
         set-up rescales the refined scale (it is far from 1);
  vx     the right-hand side sum (O - s F^2) F^2 / sigma^2 at the rescaled
         scale s;
  rjac   the normal-matrix element sum (F^2)^2 / sigma^2;
  refl   h k l |F|^2 per reflection of the file (0 for the absent one).

flip_job: the same crystal as a nuclear and magnetic phase (Jbt = 10) without
magnetic scatterers, measured as flipping ratios R = I+/I- with an
orientation matrix: the closed form is R = 1 whatever the polarisations;
flip_job.expected holds the observed-data sums (over |R - 1| >= 0, all
observed: the count, sum |R - 1| and sum (|R - 1| / sigma)^2) and per
reflection h k l and the geometry factor q^2 = 1 - Qz^2 / |Q|^2 with Q = UB h
(numpy).

Run:  /usr/bin/python3 tools/make_integ_jobs.py
Writes tests/data/pravon/jobs/{integ_job,flip_job}.{pcr,int,expected}
"""
import math
import os
import sys

import numpy as np
from cctbx import miller
from cctbx.array_family import flex

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_acceptance_corundum import A, ATOMS, C, atom_lines, structure, version  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "pravon", "jobs")
LAMBDA = 0.84
SCALE = 2.5
ABSENT = (0, 0, 3)


def observations():
    cs, xs = structure("neutron")
    ms = miller.build_set(cs, anomalous_flag=False, d_min=0.9)
    indices = list(ms.indices())[:40]
    sel = miller.set(cs, flex.miller_index(indices + [ABSENT]), anomalous_flag=True)
    f = sel.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    rows = []
    for i, (hkl, fc) in enumerate(zip(sel.indices(), f)):
        f2 = abs(fc) ** 2 / 100.0  # fm^2 -> (1e-12 cm)^2
        if hkl == ABSENT:
            obs, f2 = 3.0, 0.0
        else:
            obs = SCALE * f2 * (1.0 + 0.3 * math.sin(1.7 * i))
        rows.append((hkl, f2, obs, 0.02 * obs + 0.5))
    return rows


def pcr():
    lines = [
        "COMM Corundum, neutron single-crystal F^2 (set-up and integrated-intensity check)",
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0",
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0",
        "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
        "  1  0.10  1.00  1.00  1.00  1.00    10.0000   0.050000   150.0000   0.000   0.000",
        "!",
        "       1    !Number of refined parameters",
        "!-------------------------------------------------------------------------------",
        "Corundum",
        "!",
        "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
        "   2   0   0 0.0 0.0 0.0   0   4   0   0   0     0.000   0   0   0",
        "!",
        "R -3 c                   <--Space group symbol",
    ] + atom_lines() + [
        "!  Scale Factors",
        "!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact",
        "   1.0000      0.0000      0.0000      0.0000      0.0000      0.0000        1",
        "     11.00        0.00        0.00        0.00        0.00        0.00",
        "!  Extinction Parameters",
        "! Ext1       Ext2       Ext3       Ext4       Ext5       Ext6       Ext7   Ext-Model",
        "  0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0",
        "      0.00       0.00       0.00       0.00       0.00       0.00       0.00",
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "   %8.6f   %8.6f  %9.6f  90.000000  90.000000 120.000000" % (A, A, C),
        "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
        "! x-Lambda/2  +          Not yet used parameters",
        "     0.00000     0.00000     0.00000     0.00000     0.00000",
        "       0.00        0.00        0.00        0.00        0.00",
    ]
    return lines


UB = np.array([[0.21, 0.03, -0.01], [-0.02, 0.19, 0.04], [0.01, -0.03, 0.076]])
POL_PLUS, POL_MINUS = 0.92, 0.88


def flip_pcr():
    lines = pcr()
    lines[0] = "COMM Corundum, polarised-neutron flipping ratios (set-up and flipping-ratio check)"
    at = lines.index("   2   0   0 0.0 0.0 0.0   0   4   0   0   0     0.000   0   0   0")
    lines[at] = "   2   0   0 0.0 0.0 0.0  10   4   0   0   0     0.000   0   0   0"
    first = lines.index("!Atom Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes")
    atoms = ["!Atom Typ  Mag Vek    X      Y      Z       Biso   Occ      N_t Spc /Codes"]
    for label, site, b, occ, _ in ATOMS:
        atoms.append("%-5s %-4s   0   0 %9.5f %8.5f %8.5f %8.5f %9.5f   0   0"
                     % (label, label.upper(), site[0], site[1], site[2], b, occ))
        atoms.append("                0.00     0.00     0.00     0.00     0.00")
    lines[first:first + 1 + 2 * len(ATOMS)] = atoms
    lines[lines.index("       1    !Number of refined parameters")] = "       0    !Number of refined parameters"
    lines[lines.index("     11.00        0.00        0.00        0.00        0.00        0.00")] = (
        "      0.00        0.00        0.00        0.00        0.00        0.00")
    return lines


def flip_job(tool):
    cs, _ = structure("neutron")
    ms = miller.build_set(cs, anomalous_flag=False, d_min=1.2)
    indices = list(ms.indices())[:12]
    rows = []
    for i, hkl in enumerate(indices):
        q = UB @ np.array(hkl, float)
        rows.append((hkl, 1.0 + 0.06 * math.sin(2.3 * i + 0.4), 0.01 + 0.002 * (i % 3), 1.0 - q[2] ** 2 / q.dot(q)))
    with open(os.path.join(OUT, "flip_job.pcr"), "w") as out:
        out.write("\n".join(flip_pcr()) + "\n")
    with open(os.path.join(OUT, "flip_job.int"), "w") as out:
        out.write("Corundum, flipping ratios with an orientation matrix (%s)\n" % tool)
        out.write("(3i4,2f10.4,i4,5f8.3)\n")
        out.write("  0.8430   2   0 %8.4f %8.4f   1   0   0\n" % (POL_PLUS, POL_MINUS))
        for row in UB:
            out.write(" %10.6f %10.6f %10.6f\n" % tuple(row))
        for hkl, r, sig, _ in rows:
            out.write("%4d%4d%4d%10.4f%10.4f%4d%8.3f%8.3f%8.3f%8.3f%8.3f\n" % (hkl + (r, sig, 1, 0.9, 0.4, 0.12, 0.0, 0.0)))
    y = np.array([abs(float("%.4f" % r) - 1.0) for _, r, _, _ in rows])
    sig = np.array([float("%.4f" % s) for _, _, s, _ in rows])
    with open(os.path.join(OUT, "flip_job.expected"), "w") as out:
        out.write("# tools/make_integ_jobs.py (%s): observed count, sum |R-1|, sum (|R-1|/sigma)^2;"
                  " h k l q^2 per reflection\n" % tool)
        out.write("nobs %d\nsum_f2 %.9g\nsum_f2w %.9g\n" % (len(rows), y.sum(), np.sum((y / sig) ** 2)))
        for hkl, _, _, q2 in rows:
            out.write("refl %d %d %d %.9g\n" % (hkl + (q2,)))


def main():
    os.makedirs(OUT, exist_ok=True)
    tool = "python3-cctbx %s, numpy %s" % (version("python3-cctbx"), np.__version__)
    rows = observations()
    with open(os.path.join(OUT, "integ_job.pcr"), "w") as out:
        out.write("\n".join(pcr()) + "\n")
    with open(os.path.join(OUT, "integ_job.int"), "w") as out:
        out.write("Corundum, neutron F^2 (%s)\n" % tool)
        out.write("(3i4,2F14.4,i5,4f8.2)\n")
        out.write("%8.4f   0   0   0.0000   0.0000   0   0   0\n" % LAMBDA)
        for hkl, _, obs, sig in rows:
            out.write("%4d%4d%4d%14.4f%14.4f%5d%8.2f%8.2f%8.2f%8.2f\n" % (hkl + (obs, sig, 1, 0.0, 0.0, 0.0, 0.0)))
    # The numbers the program reads back.
    obs = np.array([float("%.4f" % r[2]) for r in rows])
    sig = np.array([float("%.4f" % r[3]) for r in rows])
    f2 = np.array([r[1] for r in rows])
    ratio = obs.sum() / f2.sum()
    vx = np.sum((obs - ratio * f2) * f2 / sig ** 2)
    rjac = np.sum(f2 * f2 / sig ** 2)
    with open(os.path.join(OUT, "integ_job.expected"), "w") as out:
        out.write("# tools/make_integ_jobs.py (%s): the set-up's scale ratio, VX(1), RJAC(1,1);"
                  " h k l |F|^2 per reflection\n" % tool)
        out.write("ratio %.9g\nvx %.9g\nrjac %.9g\n" % (ratio, vx, rjac))
        for hkl, f, _, _ in rows:
            out.write("refl %d %d %d %.9g\n" % (hkl + (f,)))
    flip_job(tool)


if __name__ == "__main__":
    main()
