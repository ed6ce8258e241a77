#!/usr/bin/python3
"""A synthetic time-of-flight pattern and its peak-fit input file for plotvue.

Three peaks (back-to-back exponentials convolved numerically with a pseudo-Voigt, the
model of tools/make_plotvue_tof_model_reference.py) on a sloping background, with
Gaussian noise of sigma = sqrt(counts) from a fixed seed, every 2 microseconds from 9000
to 11000.  The input file starts a fit of 9300..10400 with two background points from
shifted positions, scaled intensities and rounded global parameters; Sig-2 and Sig-0
stay fixed at their true values.  The true parameters go to a fixture of the tests.

Run:  /usr/bin/python3 tools/make_plotvue_tof_example.py
Writes examples/plotvue/tof_synthetic.xy (X, Y, sigma), examples/plotvue/tof_synthetic.pik
and plotvue/tests/data/tof/synthetic_truth.txt
"""
import os
import sys
import numpy as np
import scipy

sys.path.insert(0, os.path.dirname(__file__))
from make_plotvue_tof_model_reference import model  # noqa: E402

ROOT = os.path.join(os.path.dirname(__file__), "..")
DTT = 7000.0
# Global-Alpha, Global-Beta, Sig-2, Sig-1, Sig-0, Global-Eta
GLOBAL = [0.05, 0.02, 3.0, 60.0, 5.0, 0.3]
PEAKS = [(9500.0, 2.0e5), (9800.0, 1.2e5), (10150.0, 3.0e5)]
BACKGROUND = (100.0, 80.0)  # at 9000 and 11000


def main():
    case = {"nbac": 2, "npeak": len(PEAKS), "dtt": DTT, "bac_pos": [9000.0, 11000.0]}
    p = list(GLOBAL) + list(BACKGROUND)
    for pos, inten in PEAKS:
        p += [pos, inten, 0.0, 0.0, 0.0, 0.0]
    x = np.arange(9000.0, 11000.0 + 1e-9, 2.0)
    y = np.array([model(t, p, case, True) for t in x])
    rng = np.random.default_rng(20240611)
    yobs = y + rng.normal(0.0, 1.0, y.size) * np.sqrt(y)
    sig = np.sqrt(np.maximum(yobs, 1.0))
    with open(os.path.join(ROOT, "examples", "plotvue", "tof_synthetic.xy"), "w") as f:
        f.write("! Synthetic time-of-flight pattern: 3 peaks, dtt = 7000, made by\n")
        f.write("! tools/make_plotvue_tof_example.py (scipy %s, numpy %s, seed 20240611)\n"
                % (scipy.__version__, np.__version__))
        for t, v, s in zip(x, yobs, sig):
            f.write("%10.2f %12.4f %10.4f\n" % (t, v, s))

    # The fit's start: range 9300..10400, background 2 points (heights at the ends).
    lo, hi = 9300.0, 10400.0
    b_lo = BACKGROUND[0] + (BACKGROUND[1] - BACKGROUND[0]) * (lo - 9000.0) / 2000.0
    b_hi = BACKGROUND[0] + (BACKGROUND[1] - BACKGROUND[0]) * (hi - 9000.0) / 2000.0
    start_global = [(0.04, 1), (0.025, 1), (GLOBAL[2], 0), (50.0, 1), (GLOBAL[4], 0), (0.2, 1)]
    labels = [" <= Global-Alpha &  Flag  ", " <= Global-Beta  &   ''   ", " <= Sig-2        &   ''   ",
              " <= Sig-1        &   ''   ", " <= Sig-0        &   ''   ", " <= Global-Eta   &   ''   "]
    shifts = [3.0, -2.0, 2.5]
    lines = ["TITLE: tof_synthetic.xy",
             "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent ",
             "%15.4f%15.4f%6d%6d%6d%6d%6d%6d%6d%6d%6d%6d" % (lo, hi, 2, len(PEAKS), 30, 10, 1, 0, 0, 50, 0, 30),
             "%14.6f  <=  d to T.O.F. coefficient" % DTT,
             "!  Global Profile Parameters:"]
    lines += ["%14.4f    %2d     %s" % (v, c, l) for (v, c), l in zip(start_global, labels)]
    lines += ["!  Background Parameters:", "!       TOF        Background   Flag ",
              "%14.4f%14.4f%6d" % (lo, b_lo + 10.0, 1), "%14.4f%14.4f%6d" % (hi, b_hi - 10.0, 1),
              "!  Reflection Parameters:",
              "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta     Shift-Eta   Flags"]
    for (pos, inten), s in zip(PEAKS, shifts):
        lines.append("%14.4f%14.4f%14.4f%14.4f%14.4f%14.4f  %2d%2d%2d%2d%2d%2d"
                     % (pos + s, 0.8 * inten, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0))
    with open(os.path.join(ROOT, "examples", "plotvue", "tof_synthetic.pik"), "w") as f:
        f.write("\n".join(lines) + "\n")

    truth = ["# true parameters of examples/plotvue/tof_synthetic.xy (tools/make_plotvue_tof_example.py)",
             "# index (1-based, fit layout with background at 9300 and 10400) and value"]
    fit_p = list(GLOBAL) + [b_lo, b_hi]
    for pos, inten in PEAKS:
        fit_p += [pos, inten, 0.0, 0.0, 0.0, 0.0]
    truth += ["%d %.9g" % (i + 1, v) for i, v in enumerate(fit_p)]
    with open(os.path.join(ROOT, "plotvue", "tests", "data", "tof", "synthetic_truth.txt"), "w") as f:
        f.write("\n".join(truth) + "\n")


if __name__ == "__main__":
    main()
