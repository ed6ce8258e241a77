#!/usr/bin/python3
"""Fixtures of the end-to-end refinement check: a real Rietveld refinement of
corundum from simulated X-ray counts.

The structure: alpha-Al2O3, R -3 c on hexagonal axes, a = 4.7602,
c = 12.9933 A, Al at (0, 0, 0.35216), O at (0.30624, 0, 1/4) (Lewis,
Schwarzenbach & Flack, Acta Cryst. A38 (1982) 733). Constant-wavelength
X-rays with the Cu K-alpha1/K-alpha2 doublet, the pseudo-Voigt profile, a
polynomial background, 2theta 10-140 deg in 0.02 deg steps.

The script
  1. writes the truth as a pattern-simulation job (Job 2) and runs the
     program on it (the binary given on the command line): the calculated
     pattern, background included, is the Ycal column of the tab-separated
     profile file;
  2. draws Poisson counts from it (numpy, fixed seed) and writes the data
     file refine.dat (2theta, counts, sigma = the square root of the
     noise-free mean);
  3. writes two refinement jobs over that file, both with the automatic
     symmetry constraints (Aut 1) and every refined parameter coded as an
     unnumbered multiplier: truth.pcr (the true values) and start.pcr
     (perturbed: cell lengths +0.1 %, zero +0.02 deg, scale x1.3, U, V, W
     x1.5, free coordinates +-0.005, B +0.3 A^2, background coefficients
     5 % off);
  4. for the record, refines start.pcr in a scratch folder and recomputes
     Rp, Rwp, Rexp and chi2 from the data file and the profile file with the
     published definitions (Young, The Rietveld Method, 1993, ch. 1):
       Rp   = 100 sum|yo - yc| / sum yo
       Rwp  = 100 sqrt(sum w (yo - yc)^2 / sum w yo^2)
       Rexp = 100 sqrt((N - P + C) / sum w yo^2)
       chi2 = sum w (yo - yc)^2 / (N - P + C),   w = 1 / sigma^2,
     printing them beside the listing's values and the refined parameters
     beside the truth.

Run:  /usr/bin/python3 tools/make_refinement_acceptance.py build/pravon/pravon
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "pravon", "refinement")
SEED = 19820733

TRUTH = dict(
    zero=0.0, scale=0.0125, U=0.012, V=-0.008, W=0.018, eta=0.4, X=0.002,
    a=4.7602, c=12.9933, alz=0.35216, ox=0.30624, bal=0.25, bo=0.30,
    bkg=[300.0, -40.0, 20.0],
)


def perturbed(t):
    s = dict(t)
    s.update(zero=t["zero"] + 0.02, scale=t["scale"] * 1.3, U=t["U"] * 1.5, V=t["V"] * 1.5, W=t["W"] * 1.5,
             a=t["a"] * 1.001, c=t["c"] * 1.001, alz=t["alz"] + 0.005, ox=t["ox"] - 0.005,
             bal=t["bal"] + 0.3, bo=t["bo"] + 0.3,
             bkg=[b * f for b, f in zip(t["bkg"], (1.05, 0.95, 1.05))])
    return s


def control_file(p, job, title, ncy, refine):
    """The control file of one job; refine codes every refined parameter as
    an unnumbered multiplier 1 (numbered by the automatic constraints)."""
    r = 1.0 if refine else 0.0
    bk = p["bkg"] + [0.0] * 3
    bkc = [r, r, r, 0.0, 0.0, 0.0]
    aut = 1 if refine else 0
    lines = [
        "COMM " + title,
        "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
        "%4d   5   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0 %3d" % (job, aut),
        "!",
        "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
        "   0   0   1   0   1   0   0   0   0   3  10   0   0   0   0   0   0",
        "!",
        "! lambda1 Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz ->Patt# 1",
        " 1.540560 1.544390  0.5000   70.000 10.0000  0.8000  0.0000    0.00    0.0000",
        "!",
        "!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0",
        "%3d  0.10  1.00  1.00  1.00  1.00    10.0000   0.020000   140.0000   0.000   0.000" % ncy,
        "!",
        "       0    !Number of refined parameters",
        "!",
        "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1",
        "%9.5f %7.2f  0.00000    0.00  0.00000    0.00 0.000000    0.00   0" % (p["zero"], r),
        "!   Background coefficients/codes  for Pattern#  1",
        "".join("%12.4f" % v for v in bk),
        "".join("%12.3f" % v for v in bkc),
        "!-------------------------------------------------------------------------------",
        "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#   1:     0.00",
        "!-------------------------------------------------------------------------------",
        "Corundum",
        "!",
        "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth           ATZ    Nvk Npr More",
        "   2   0   0 0.0 0.0 1.0   0   0   0   0   0          0.000   0   5   0",
        "!",
        "R -3 c                   <--Space group symbol",
        "!Atom Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
        "Al    AL     0.00000  0.00000 %8.5f %8.5f   0.33333   0   0   0    0  # 12c" % (p["alz"], p["bal"]),
        "              %7.2f  %7.2f  %7.2f  %7.2f     0.00" % (r, r, r, r),
        "O     O     %8.5f  0.00000  0.25000 %8.5f   0.50000   0   0   0    0  # 18e" % (p["ox"], p["bo"]),
        "              %7.2f  %7.2f  %7.2f  %7.2f     0.00" % (r, r, r, r),
        "!-------> Profile Parameters for Pattern #  1",
        "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
        "%13.8f %13.5f   0.00000   0.00000   0.00000   0.00000       0" % (p["scale"], p["eta"]),
        "  %11.5f     0.000     0.000     0.000     0.000     0.000" % r,
        "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model",
        "%11.6f %10.6f %10.6f %10.6f   0.000000   0.000000   0.000000    0" % (p["U"], p["V"], p["W"], p["X"]),
        "   %8.3f   %8.3f   %8.3f      0.000      0.000      0.000      0.000" % (r, r, r),
        "!     a          b         c        alpha      beta       gamma      #Cell Info",
        "%11.6f %10.6f %10.6f  90.000000  90.000000 120.000000" % (p["a"], p["a"], p["c"]),
        "  %9.5f  %9.5f  %9.5f    0.00000    0.00000    0.00000" % (r, r, r),
        "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L",
        "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000",
        "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00",
    ]
    return "\n".join(lines) + "\n"


def run(binary, folder, *args):
    res = subprocess.run([binary] + list(args), cwd=folder, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    if res.returncode != 0:
        sys.exit("pravon %s failed (%d):\n%s\n%s" % (" ".join(args), res.returncode, res.stdout[-2000:], res.stderr))
    return res.stdout


def read_prf(path):
    """x, Yobs, Ycal of every point of a tab-separated profile file."""
    rows = []
    with open(path) as f:
        lines = f.read().splitlines()
    start = next(i for i, l in enumerate(lines) if l.startswith(" 2Theta\t"))
    for l in lines[start + 1:]:
        cols = l.split("\t")
        if len(cols) < 5 or cols[1].strip() == "":
            break
        rows.append([float(c) for c in cols[:3]])
    return np.array(rows)


def r_factors(yo, sigma, yc, nmpc):
    w = 1.0 / sigma ** 2
    d = yo - yc
    swy2 = np.sum(w * yo ** 2)
    return dict(Rp=100 * np.sum(np.abs(d)) / np.sum(yo), Rwp=100 * math.sqrt(np.sum(w * d ** 2) / swy2),
                Rexp=100 * math.sqrt(nmpc / swy2), Chi2=np.sum(w * d ** 2) / nmpc)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    tool = "tools/make_refinement_acceptance.py (numpy %s)" % np.__version__
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        # 1. The noise-free pattern.
        with open(os.path.join(tmp, "sim.pcr"), "w") as f:
            f.write(control_file(TRUTH, 2, "Corundum, X-ray pattern simulation (truth)", 1, False))
        run(binary, tmp, "sim")
        calc = read_prf(os.path.join(tmp, "sim.prf"))
        x, mean = calc[:, 0], calc[:, 2]
        # 2. Poisson counts.
        rng = np.random.default_rng(SEED)
        counts = rng.poisson(mean).astype(float)
        # The sigma column is the true standard deviation of each draw: the
        # square root of the counts themselves would weight the points that
        # fell low more and bias the scale and the background down by about
        # one count per point (a few sigma of the scale here).
        sigma = np.sqrt(mean)
        with open(os.path.join(OUT, "refine.dat"), "w") as out:
            out.write("XYDATA\n")
            out.write("INTER    1.00    1.00    0   0.0000\n")
            out.write("TEMP   295.0\n")
            out.write("! Corundum, Poisson counts drawn by %s, seed %d\n" % (tool, SEED))
            out.write("! from the program's own simulation of the truth; columns: 2theta, counts, sqrt(mean)\n")
            out.write("!\n")
            for xi, yi, si in zip(x, counts, sigma):
                out.write("%10.4f %10.1f %8.3f\n" % (xi, yi, si))
        # 3. The two refinement jobs.
        for name, p, title in (("truth", TRUTH, "true parameters"), ("start", perturbed(TRUTH), "perturbed start")):
            with open(os.path.join(OUT, name + ".pcr"), "w") as f:
                f.write(control_file(p, 0, "Corundum, Cu K-alpha X-rays, %s (%s)" % (title, tool), 30, True))
        # 4. The report.
        for n in ("refine.dat", "start.pcr"):
            shutil.copy(os.path.join(OUT, n), tmp)
        console = run(binary, tmp, "start", "refine")
        cycles = re.findall(r"=> Convergence reached at this CYCLE", console)
        summary = open(os.path.join(tmp, "start.sum")).read()
        nmpc = int(re.search(r"=> N-P\+C:\s+(\d+)", summary).group(1))
        printed = re.search(r"=> Rp:\s*(\S+)\s+Rwp:\s*(\S+)\s+Rexp:\s*(\S+)\s+Chi2:\s*(\S+)", summary).groups()
        prf = read_prf(os.path.join(tmp, "start.prf"))
        mine = r_factors(counts, sigma, prf[:, 2], nmpc)
        print("Poisson draw of %d points, seed %d, counts %d..%d" % (len(x), SEED, counts.min(), counts.max()))
        print("refinement from start.pcr: %s" % ("converged" if cycles else "NOT converged"))
        print("%-6s %10s %10s" % ("", "listing", "numpy"))
        for k, v in zip(("Rp", "Rwp", "Rexp", "Chi2"), printed):
            print("%-6s %10s %10.4f" % (k, v, mine[k]))
        bragg = re.search(r"=> Bragg R-factor:\s*(\S+)", summary)
        print("Bragg R: %s" % (bragg.group(1) if bragg else "?"))


if __name__ == "__main__":
    main()
