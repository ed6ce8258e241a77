#!/usr/bin/python3
"""Times one least-squares cycle of our PbSO4-like job against
python3-pyobjcryst's powder pattern of the same structure, points and
widths after a change of an atom, the widths and the cell, interleaved, and
prints the medians and their ratio.

The job of bench/pbso4_job.h: P n m a, a b c = 8.480 5.398 6.958 A, Pb, S,
O1, O2 on the mirror (4c) and O3 in the general position (8d), Cu K-alpha1
X-rays (1.54056 A), 2theta 10 to 115 degrees in steps of 0.02 (5,251
points). Ours, timed inside the driver bench/time_cycle (started once: the
start of neither process is timed): one cycle from the same start (the
pattern with its 29 analytic derivatives, the normal equations, their
solution and the shifts with their report). The peer: pseudo-Voigt peaks of
eta 0.5 with our widths (FWHM^2 = U tan^2 theta + V tan theta + W, U V W =
0.01, -0.005, 0.003 deg^2, in rad^2), its pattern calculated after O3's x, W
and the cell edge a have changed (its structure factors, widths, positions
and profiles all calculated again). Each round times one of each, ours
first.

Run: /usr/bin/python3 tools/time_cycle_pyobjcryst.py [build] [rounds]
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
SITES = [("Pb", 0.1879, 0.25, 0.1670, 1.40), ("S", 0.0654, 0.25, 0.6844, 0.35),
         ("O", 0.9082, 0.25, 0.5954, 1.80), ("O", 0.1935, 0.25, 0.5432, 1.40),
         ("O", 0.0811, 0.0272, 0.8086, 1.20)]
U, V, W = 0.01, -0.005, 0.003  # deg^2


def set_profile(d, w_scale):
    r2 = math.radians(1.0) ** 2
    d.SetReflectionProfilePar(pyobjcryst._pyobjcryst.ReflectionProfileType.PROFILE_PSEUDO_VOIGT,
                              W * r2 * w_scale, U * r2, V * r2, 0.5, 0.0)


def peer_pattern():
    pat = PowderPattern()
    pat.SetRadiationType(gen.RadiationType.RAD_XRAY)
    pat.SetWavelength(1.54056)
    x = np.arange(10.0, 115.0 + 1e-9, 0.02)
    pat.SetPowderPatternX(np.radians(x))
    pat.SetPowderPatternObs(np.ones_like(x))
    cr = Crystal(8.480, 5.398, 6.958, math.pi / 2, math.pi / 2, math.pi / 2, "P n m a")
    powers = {}
    atoms = []
    for k, (el, x_, y_, z_, b) in enumerate(SITES):
        sp = ScatteringPowerAtom("%s%d" % (el, k), el, b)
        cr.AddScatteringPower(sp)
        powers[k] = sp
        atoms.append(Atom(x_, y_, z_, "%s%d" % (el, k + 1), sp))
        cr.AddScatterer(atoms[-1])
    d = pat.AddPowderPatternDiffraction(cr)
    set_profile(d, 1.0)
    pat.GetPowderPatternCalc()
    return pat, cr, d, len(x)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    pat, cr, d, npts = peer_pattern()
    driver = subprocess.Popen([os.path.join(build, "bench", "time_cycle")],
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    driver.stdout.readline()

    def ours():
        driver.stdin.write("run\n")
        driver.stdin.flush()
        words = driver.stdout.readline().split()
        if len(words) != 4:
            raise SystemExit("the cycle stopped")
        return float(words[0]), [int(w) for w in words[1:]]

    o3 = cr.GetScatterer(4)
    a = cr.GetPar("a")

    def peer(k):
        # An atom, the widths and the cell move; every round back and forth.
        step = 1e-4 if k % 2 == 0 else -1e-4
        o3.SetX(o3.GetX() + step)
        a.SetValue(a.GetValue() + step)
        set_profile(d, 1.0 + (0.001 if k % 2 == 0 else 0.0))
        t0 = time.perf_counter()
        pat.GetPowderPatternCalc()
        return time.perf_counter() - t0

    counts = ours()[1]
    mine, theirs = [], []
    for k in range(rounds):
        mine.append(ours()[0])
        theirs.append(peer(k))
    driver.stdin.write("quit\n")
    driver.stdin.flush()
    driver.wait()
    mo, mt = statistics.median(mine), statistics.median(theirs)
    print("points %d (pyobjcryst %d); reflections: ours %d, pyobjcryst %s %d; our refined parameters %d" % (
        counts[0], npts, counts[1], pyobjcryst.__version__, d.GetNbRefl(), counts[2]))
    print("ours, one cycle               %7.2f ms (median of %d)" % (1e3 * mo, rounds))
    print("pyobjcryst, pattern after a change %7.2f ms (median of %d)" % (1e3 * mt, rounds))
    print("ratio ours/pyobjcryst %.2f" % (mo / mt))
    return 0


if __name__ == "__main__":
    sys.exit(main())
