#!/usr/bin/python3
"""Times our constant-wavelength pattern without derivatives against
python3-pyobjcryst's powder pattern on the same points, reflections and
widths, interleaved, and prints the medians and their ratio.

The pattern of bench/profile_calc_job.h: three phases (corundum R -3 c,
silicon F d -3 m, a tetragonal P 4/m m m perovskite-like cell), neutrons of
0.74 A, 2theta 5 to 145 degrees in steps of 0.0014 (10^5 points). The peer's
peaks are pseudo-Voigts of eta 0.5 with our widths (FWHM^2 = U tan^2 theta +
V tan theta + W, U V W = 0.01, -0.005, 0.003 deg^2, given to the peer in
rad^2) and no asymmetry; its window reaches about 16 FWHM on either side of a
peak of eta 0.5. Ours, timed inside the driver bench/time_profile_calc
(started once: the start of neither process is timed), for each of our jobs:
the plain pseudo-Voigt of eta 0.5 at a window of 16 FWHM (the same work as the
peer) and at our usual 8; the TCH profile (X = 0.005, Y = 0.01) without
asymmetry, and with both asymmetry corrections below 40 degrees (the peer
computes neither). Each round times one pattern of each, ours first; the
peer's widths change every round (as ours are recomputed every calculation)
so that its profiles are calculated again.

Run: /usr/bin/python3 tools/time_profile_pyobjcryst.py [build] [rounds]
"""
import math
import os
import statistics
import subprocess
import sys
import time

import numpy as np
import pyobjcryst
from pyobjcryst.atom import Atom
from pyobjcryst.crystal import Crystal
from pyobjcryst.powderpattern import PowderPattern
from pyobjcryst.scatteringpower import ScatteringPowerAtom
import pyobjcryst.general as gen

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PHASES = [
    ((4.7602, 4.7602, 12.9933, 90, 90, 120), "R -3 c", [("Al", (0, 0, 0.35216)), ("O", (0.30624, 0, 0.25))]),
    ((5.4309, 5.4309, 5.4309, 90, 90, 90), "F d -3 m", [("Si", (0.125, 0.125, 0.125))]),
    ((3.905, 3.905, 4.15, 90, 90, 90), "P 4/m m m", [("Sr", (0, 0, 0)), ("Ti", (0.5, 0.5, 0.5)),
                                                    ("O", (0.5, 0.5, 0)), ("O", (0.5, 0, 0.5))]),
]
U, V, W = 0.01, -0.005, 0.003  # deg^2
JOBS = [("pv", 16), ("pv", 8), ("tch", 8), ("tch_asym", 8)]


def set_profile(d, scale):
    r2 = math.radians(1.0) ** 2 * scale
    d.SetReflectionProfilePar(pyobjcryst._pyobjcryst.ReflectionProfileType.PROFILE_PSEUDO_VOIGT,
                              W * r2, U * r2, V * r2, 0.5, 0.0)


def peer_pattern():
    pat = PowderPattern()
    pat.SetRadiationType(gen.RadiationType.RAD_NEUTRON)
    pat.SetWavelength(0.74)
    x = np.arange(5.0, 145.0 + 1e-9, 0.0014)
    pat.SetPowderPatternX(np.radians(x))
    pat.SetPowderPatternObs(np.ones_like(x))
    diffs = []
    for cell, symbol, atoms in PHASES:
        cr = Crystal(cell[0], cell[1], cell[2], math.radians(cell[3]), math.radians(cell[4]), math.radians(cell[5]),
                     symbol)
        powers = {}
        for k, (el, site) in enumerate(atoms):
            if el not in powers:
                powers[el] = ScatteringPowerAtom(el, el, 0.4)
                cr.AddScatteringPower(powers[el])
            cr.AddScatterer(Atom(site[0], site[1], site[2], "%s%d" % (el, k), powers[el]))
        diffs.append(pat.AddPowderPatternDiffraction(cr))
    for d in diffs:
        set_profile(d, 1.0)
    pat.GetPowderPatternCalc()
    return pat, diffs, len(x)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    pat, diffs, npts = peer_pattern()
    driver = subprocess.Popen([os.path.join(build, "bench", "time_profile_calc")],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    driver.stdout.readline()

    def ours(job):
        driver.stdin.write("run %s %g\n" % job)
        driver.stdin.flush()
        words = driver.stdout.readline().split()
        if len(words) != 3:
            raise SystemExit("the driver refused the job %s %g" % job)
        return float(words[0]), int(words[1]), int(words[2])

    def peer(k):
        # Widths 0.02 % apart from round to round: every profile is new.
        for d in diffs:
            set_profile(d, 1.0 + 0.0002 * (k % 2 + 1))
        t0 = time.perf_counter()
        pat.GetPowderPatternCalc()
        return time.perf_counter() - t0

    counts = {job: ours(job)[1:] for job in JOBS}
    times = {job: [] for job in JOBS}
    theirs = []
    for k in range(rounds):
        for job in JOBS:
            times[job].append(ours(job)[0])
        theirs.append(peer(k))
    driver.stdin.write("quit\n")
    driver.stdin.flush()
    driver.wait()
    mt = statistics.median(theirs)
    print("points %d; reflections: ours %d, pyobjcryst %s %d" % (
        npts, counts[JOBS[0]][0], pyobjcryst.__version__, sum(d.GetNbRefl() for d in diffs)))
    print("pyobjcryst pseudo-Voigt           %7.1f ms (median of %d)" % (1e3 * mt, rounds))
    for job in JOBS:
        mo = statistics.median(times[job])
        print("ours %-8s window %2d FWHM      %7.1f ms, %9d reflection-points, ratio %.2f" % (
            job[0], job[1], 1e3 * mo, counts[job][1], mo / mt))
    return 0


if __name__ == "__main__":
    sys.exit(main())
