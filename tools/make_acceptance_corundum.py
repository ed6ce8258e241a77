#!/usr/bin/python3
"""Acceptance fixtures of the constant-wavelength pattern calculation.

The corundum of examples/corundum (alpha-Al2O3, R -3 c, hexagonal axes,
a = 4.7602, c = 12.9933 A; Al 0 0 0.35216, O 0.30624 0 1/4; Biso 0.25 and
0.30) is calculated by two jobs of the refinement program that take the
structure as profile matching with a variable scale from |F| (|Job| >= 2,
Jbt = -3, Irf = 2):

  acc_n  neutrons, lambda 1.594 A, the Thompson-Cox-Hastings pseudo-Voigt
         (profile function 7) without axial asymmetry (AsyLim 0);
  acc_x  X-rays, the Cu K-alpha1/K-alpha2 doublet (ratio 0.5), the
         pseudo-Voigt of profile function 5, eta = Shape1 + X 2theta, and
         the polarisation 1 + K cos^2(2theta) with K = Cthm.

For each job this script writes, under tests/data/pravon/acceptance:
  (a) the control file <job>.pcr and the reflection file <job>1.hkl (h, k,
      l, multiplicity, |F|): |F| from python3-cctbx by direct summation,
      with the neutron scattering lengths of cctbx.eltbx.neutron (fm / 10,
      the program's 1e-12 cm) or with the X-ray form factors of
      International Tables (cctbx "it1992") and the anomalous terms f', f''
      at Cu K-alpha of the library's table (tesslib/TSLB_chem_scatt_table_
      anomalous.cpp); the X-ray |F| is the root of the Friedel mean of
      |F(h)|^2 and |F(-h)|^2;
  (b) the expected profile <job>.expected, computed here from the published
      formulas: Bragg positions from the cell; the Lorentz factor
      1 / (2 sin^2 theta cos theta), for X-rays times 1 + K cos^2(2 theta);
      the TCH width and mixing (J. Appl. Cryst. 20 (1987) 79) with a
      normalised pseudo-Voigt, cut at Wdt full widths; the scale, the
      multiplicity, the weight of K-alpha2; the polynomial background
      B1 + B2 t + ... with t = 2theta / Bkpos - 1.
Beside the neutron job it writes acc_n_rietveld.pcr, the same job as a
Rietveld phase (Jbt 0) from the two atoms, which must give the same profile
once the structure factors are computed from the atoms.

A second, independent oracle: python3-pyobjcryst's neutron powder pattern
of the same structure with narrow peaks, integrated over each group of
coincident reflections, gives acc_n.pyobjcryst: the position range and the
relative integrated intensity of the ten strongest groups.

Run:  /usr/bin/python3 tools/make_acceptance_corundum.py
"""
import math
import os
import re
import subprocess

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex

from profile_formulas import pseudo_voigt, tch

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "pravon", "acceptance")
ANOMALOUS = os.path.join(ROOT, "tesslib", "TSLB_chem_scatt_table_anomalous.cpp")

A, C = 4.7602, 12.9933
ATOMS = [("Al", (0.0, 0.0, 0.35216), 0.25, 0.33333, "12c"), ("O", (0.30624, 0.0, 0.25), 0.30, 0.50000, "18e")]

JOBS = {
    "acc_n": dict(job=3, npr=7, lam1=1.594, lam2=1.594, ratio=0.0, cthm=0.0, wdt=8.0, bkpos=80.0,
                  thmin=10.0, step=0.05, thmax=150.0, scale=0.8, U=0.15, V=-0.35, W=0.30, X=0.0, Y=0.05,
                  shape1=0.0, bkg=[200.0, -20.0, 0.0, 0.0, 0.0, 0.0]),
    "acc_x": dict(job=2, npr=5, lam1=1.540560, lam2=1.544390, ratio=0.5, cthm=0.8, wdt=10.0, bkpos=60.0,
                  thmin=15.0, step=0.02, thmax=120.0, scale=0.001, U=0.012, V=-0.008, W=0.018, X=0.004,
                  Y=0.0, shape1=0.3, bkg=[50.0, -10.0, 5.0, 0.0, 0.0, 0.0]),
}


def version(pkg):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True,
                          text=True, check=True).stdout.strip()


def library_anomalous(symbol):
    """f' and f'' at Cu K-alpha (third column) of the library's table."""
    text = open(ANOMALOUS).read()
    m = re.search(r'\{"%-2s", \{([^}]*)\}, \{([^}]*)\}\}' % symbol.lower(), text)
    fp = [float(v.rstrip("f")) for v in m.group(1).split(",")]
    fpp = [float(v.rstrip("f")) for v in m.group(2).split(",")]
    return fp[2], fpp[2]


def structure(table):
    cs = crystal.symmetry(unit_cell=(A, A, C, 90, 90, 120), space_group_symbol="R -3 c :H")
    scatterers = flex.xray_scatterer()
    for label, site, b, _, _ in ATOMS:
        sc = xray.scatterer(label=label + "1", site=site, u=b / (8.0 * math.pi ** 2))
        sc.scattering_type = label
        if table != "neutron":
            sc.fp, sc.fdp = library_anomalous(label)
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=cs, scatterers=scatterers)
    xs.scattering_type_registry(table=table)
    return cs, xs


def moduli(table, d_min, d_max=None, anomalous=True):
    """(h, k, l, multiplicity, |F|) of the unique reflections with d_min <= d (< d_max when given),
    without the anomalous terms when anomalous is False."""
    cs, xs = structure(table)
    ms = miller.build_set(cs, anomalous_flag=False, d_min=d_min)
    if d_max is not None:
        ms = ms.select(ms.d_spacings().data() < d_max)
    if not anomalous:
        for sc in xs.scatterers():
            sc.fp, sc.fdp = 0.0, 0.0
    mult = ms.multiplicities().data()
    f_plus = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    minus = miller.set(cs, -ms.indices(), anomalous_flag=True)
    f_minus = minus.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    rows = []
    for hkl, m, fp, fm in zip(ms.indices(), mult, f_plus, f_minus):
        f2 = 0.5 * (abs(fp) ** 2 + abs(fm) ** 2)
        if table == "neutron":
            f2 /= 100.0  # fm^2 -> (1e-12 cm)^2
        rows.append((hkl, m, math.sqrt(f2)))
    return rows


def modulus_list(table, lam, tt_max):
    """(h, k, l, multiplicity, |F|) of the unique reflections up to tt_max."""
    return moduli(table, lam / (2.0 * math.sin(math.radians(min(tt_max, 179.0) / 2.0))))


def atom_lines():
    """The atom records of the control file (Jbt 0), with their codes."""
    lines = ["!Atom Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes"]
    for label, site, b, occ, wyck in ATOMS:
        lines.append("%-5s %-4s %9.5f %8.5f %8.5f %8.5f %9.5f   0   0   0    0  # %s"
                     % (label, label.upper(), site[0], site[1], site[2], b, occ, wyck))
        lines.append("                0.00     0.00     0.00     0.00     0.00")
    return lines


def inv_d2(hkl):
    h, k, l = hkl
    return 4.0 / 3.0 * (h * h + h * k + k * k) / (A * A) + l * l / (C * C)


def read_range_max(j):
    """The largest position of the read list (the reflection reader's range)."""
    tm = math.pi * j["thmax"] / 360.0
    t = math.tan(tm)
    h2 = abs((j["U"] * t + j["V"]) * t + j["W"])
    delta = min(j["wdt"] * math.sqrt(h2), 10.0)
    return min(tm + delta * math.pi / 360.0, 1.5620697) * 360.0 / math.pi


def expected_profile(j, rows):
    x = j["thmin"] + j["step"] * np.arange(int((j["thmax"] - j["thmin"]) / j["step"] + 1.5))
    bragg = np.zeros_like(x)
    waves = [(j["lam1"], 1.0)]
    if j["ratio"] > 0.0:
        waves.append((j["lam2"], j["ratio"]))
    x_max = read_range_max(j)
    for hkl, m, f in rows:
        for lam, weight in waves:
            s = lam * math.sqrt(inv_d2(hkl)) / 2.0
            if s >= 1.0:
                continue
            th = math.asin(s)
            tt = 2.0 * math.degrees(th)
            if tt < j["thmin"] or tt > x_max:
                continue
            lp = 1.0 / (2.0 * math.sin(th) ** 2 * math.cos(th))
            if j["job"] in (0, 2):
                lp *= 1.0 + j["cthm"] * math.cos(2.0 * th) ** 2
            tan = math.tan(th)
            hg = math.sqrt(max(j["U"] * tan * tan + j["V"] * tan + j["W"], 0.0))
            if j["npr"] == 7:
                h, eta = tch(hg, j["X"] * tan + j["Y"] / math.cos(th))
            else:
                h, eta = hg, j["shape1"] + j["X"] * tt
            intensity = j["scale"] * m * f * f * lp * weight
            near = np.abs(x - tt) <= j["wdt"] * h
            bragg[near] += intensity * pseudo_voigt(x[near] - tt, h, eta)
    t = x / j["bkpos"] - 1.0
    bkg = sum(b * t ** k for k, b in enumerate(j["bkg"]))
    return x, bkg, bragg


def pcr(name, j, rietveld=False):
    nat, jbt, irf = (2, 0, 0) if rietveld else (0, -3, 2)
    lines = [
        "COMM Corundum, calculated %s pattern (acceptance check of the pattern calculation)"
        % ("neutron" if j["job"] in (1, 3) else "X-ray"),
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "%4d%4d   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0" % (j["job"], j["npr"]),
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
        "!",
        "! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz ->Patt# 1",
        " %8.6f %8.6f %7.4f %8.3f %7.4f %7.4f  0.0000    0.00    0.0000"
        % (j["lam1"], j["lam2"], j["ratio"], j["bkpos"], j["wdt"], j["cthm"]),
        "!",
        "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
        "  1  0.10  1.00  1.00  1.00  1.00 %10.4f %10.6f %10.4f   0.000   0.000" % (j["thmin"], j["step"], j["thmax"]),
        "!",
        "       0    !Number of refined parameters",
        "!",
        "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1",
        "  0.00000    0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0",
        "!   Background coefficients/codes  for Pattern#  1",
        " " + " ".join("%11.4f" % b for b in j["bkg"]),
        "       0.000        0.000        0.000        0.000        0.000        0.000",
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#   1:     0.00",
        "!-------------------------------------------------------------------------------",
        "Corundum",
        "!",
        "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth           ATZ    Nvk Npr More",
        "%4d   0   0 0.0 0.0 1.0%4d%4d   0   0   0          0.000   0%4d   0" % (nat, jbt, irf, j["npr"]),
        "!",
        "R -3 c                   <--Space group symbol",
    ]
    if rietveld:
        lines += atom_lines()
    lines += [
        "!-------> Profile Parameters for Pattern #  1",
        "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
        "  %10.6f  %10.6f   0.00000   0.00000   0.00000   0.00000       0" % (j["scale"], j["shape1"]),
        "      0.00000     0.000     0.000     0.000     0.000     0.000",
        "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
        " %10.6f %10.6f %10.6f %10.6f %10.6f   0.000000   0.000000    0"
        % (j["U"], j["V"], j["W"], j["X"], j["Y"]),
        "      0.000      0.000      0.000      0.000      0.000      0.000      0.000",
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "   %8.6f   %8.6f  %9.6f  90.000000  90.000000 120.000000" % (A, A, C),
        "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
        "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L",
        "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
        "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
    ]
    with open(os.path.join(OUT, name + ".pcr"), "w") as out:
        out.write("\n".join(lines) + "\n")


def pyobjcryst_groups(j, tool):
    """Ten strongest groups of coincident neutron reflections of pyobjcryst."""
    from pyobjcryst.atom import Atom
    from pyobjcryst.crystal import Crystal
    from pyobjcryst.powderpattern import PowderPattern
    from pyobjcryst.scatteringpower import ScatteringPowerAtom
    import pyobjcryst
    import pyobjcryst.general as gen
    cr = Crystal(A, A, C, math.radians(90), math.radians(90), math.radians(120), "R -3 c")
    powers = {}
    for label, site, b, _, _ in ATOMS:
        powers[label] = ScatteringPowerAtom(label, label, b)
        cr.AddScatteringPower(powers[label])
        cr.AddScatterer(Atom(site[0], site[1], site[2], label + "1", powers[label]))
    pat = PowderPattern()
    pat.SetRadiationType(gen.RadiationType.RAD_NEUTRON)
    pat.SetWavelength(j["lam1"])
    x = np.arange(j["thmin"], j["thmax"] + 1.0e-9, 0.002)
    pat.SetPowderPatternX(np.radians(x))
    pat.SetPowderPatternObs(np.ones_like(x))
    diff = pat.AddPowderPatternDiffraction(cr)
    width = math.radians(0.02)
    diff.SetReflectionProfilePar(pyobjcryst._pyobjcryst.ReflectionProfileType.PROFILE_PSEUDO_VOIGT,
                                 width * width, 0.0, 0.0, 0.0, 0.0)
    calc = np.array(pat.GetPowderPatternCalc())
    # Groups: positions of the cctbx list closer than 0.05 degrees merge.
    pos = sorted(2.0 * math.degrees(math.asin(j["lam1"] * math.sqrt(inv_d2(hkl)) / 2.0))
                 for hkl, _, _ in modulus_list("neutron", j["lam1"], j["thmax"]))
    groups = []
    for p in pos:
        if groups and p - groups[-1][1] < 0.05:
            groups[-1][1] = p
        else:
            groups.append([p, p])
    rows = []
    for lo, hi in groups:
        if lo - 0.3 < j["thmin"] or hi + 0.3 > j["thmax"]:
            continue
        near = (x >= lo - 0.3) & (x <= hi + 0.3)
        rows.append((calc[near].sum(), lo, hi))
    rows.sort(reverse=True)
    top = rows[:10]
    with open(os.path.join(OUT, "acc_n.pyobjcryst"), "w") as out:
        out.write("# tools/make_acceptance_corundum.py (%s): ten strongest groups of the neutron pattern,"
                  " 2theta from, 2theta to, integrated intensity relative to the strongest\n" % tool)
        for total, lo, hi in top:
            out.write("%10.4f %10.4f %12.6f\n" % (lo, hi, total / top[0][0]))


def main():
    os.makedirs(OUT, exist_ok=True)
    tool = "python3-cctbx %s, numpy %s" % (version("python3-cctbx"), np.__version__)
    for name, j in JOBS.items():
        table = "neutron" if j["job"] in (1, 3) else "it1992"
        rows = modulus_list(table, min(j["lam1"], j["lam2"]), read_range_max(j))
        with open(os.path.join(OUT, name + "1.hkl"), "w") as out:
            out.write("Corundum: h k l, multiplicity, |F| from %s (%s)\n" % (tool, table))
            out.write("Generated by tools/make_acceptance_corundum.py\n")
            for hkl, m, f in rows:
                out.write("%4d%4d%4d%5d %14.6f\n" % (hkl[0], hkl[1], hkl[2], m, f))
        pcr(name, j)
        x, bkg, bragg = expected_profile(j, rows)
        with open(os.path.join(OUT, name + ".expected"), "w") as out:
            out.write("# tools/make_acceptance_corundum.py (%s): 2theta, background, Bragg intensity\n" % tool)
            for xi, bi, yi in zip(x, bkg, bragg):
                out.write("%10.4f %14.6f %16.6f\n" % (xi, bi, yi))
    pcr("acc_n_rietveld", JOBS["acc_n"], rietveld=True)
    pyobjcryst_groups(JOBS["acc_n"], "python3-pyobjcryst %s" % version("python3-pyobjcryst"))


if __name__ == "__main__":
    main()
