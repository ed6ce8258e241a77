#!/usr/bin/python3
"""Writes examples/plotvue/si_cu.pik, the constant-wavelength peak-fit input of the
plotting program's silicon example (examples/plotvue/si_cu.xy): the 111, 220 and 311
lines of silicon (Fd-3m, a = 5.43102 A, positions from gemmi's cell and absences) with
Cu K-alpha1/K-alpha2, over 25-60 deg 2theta, one block.

Start values from the pattern itself: the background at the range ends (median of the
counts within 0.3 deg), each line's integrated intensity as its net counts within
0.6 deg of the K-alpha1 position times the step, shared 2:1 between K-alpha1 and
K-alpha2; U, V, W, Eta0 away from the values the example was simulated with so that
the fit has something to find.  Refined: the background values, U, V, W, Eta0, the
positions and intensities.  The file follows the plotting program's written layout
(the formats of its .pik writer).  Run from the repository root:
    /usr/bin/python3 tools/make_plotvue_si_cu_pik.py
"""
import math

import gemmi
import numpy

A = 5.43102
LAMBDA1, LAMBDA2 = 1.540598, 1.544390
RANGE = (25.0, 60.0)
GLOBALS = [  # value, code, label
    (0.5, 0, " <= Kalph2/Kalph1 ratio      &  Flag "),
    (0.0, 0, " <= Asymmetry parameter(S_L) &    \"  "),
    (0.0, 0, " <= Asymmetry parameter(D_L) &    \"  "),
    (0.006, 1, " <= Parameter  U             &    \"  "),
    (-0.003, 1, " <= Parameter  V             &    \"  "),
    (0.002, 1, " <= Parameter  W             &    \"  "),
    (0.0, 0, " <= Parameter  Z             &    \"  "),
    (0.3, 1, " <= Parameter Eta0           &    \"  "),
    (0.0, 0, " <= Parameter  X             &    \"  "),
]


def main():
    data = numpy.loadtxt("examples/plotvue/si_cu.xy", comments="!")
    x, y = data[:, 0], data[:, 1]
    step = x[1] - x[0]
    cell = gemmi.UnitCell(A, A, A, 90, 90, 90)
    ops = gemmi.SpaceGroup("F d -3 m").operations()
    lines = []
    for hkl in ([1, 1, 1], [2, 2, 0], [3, 1, 1]):
        assert not ops.is_systematically_absent(hkl)
        d = cell.calculate_d(hkl)
        # As the program holds it (a 32-bit real), so that it writes the same digits.
        lines.append(float(numpy.float32(2.0 * math.degrees(math.asin(LAMBDA1 / (2.0 * d))))))
    ends = []
    for end in RANGE:
        near = numpy.abs(x - end) <= 0.3
        ends.append((end, float(numpy.median(y[near]))))
    slope = (ends[1][1] - ends[0][1]) / (ends[1][0] - ends[0][0])
    peaks = []
    for pos in lines:
        near = numpy.abs(x - pos) <= 0.6
        net = y[near] - (ends[0][1] + slope * (x[near] - ends[0][0]))
        peaks.append((pos, float(net.sum() * step) / 1.5))
    out = ["TITLE: si_cu.xy, silicon 111, 220, 311 (Cu Ka1/Ka2)",
           "! Ang_init   Ang_fin  Nbac Npeak  Ncyc  Inte  Inst  Jobt  Cont Weight Corr Constr  Percent   IRF",
           ("%10.4f%10.4f" + "%6d" * 9 + " %6d   %6d%6d") % (RANGE[0], RANGE[1], len(ends), len(peaks), 20, 0, 10,
                                                             1, 0, 0, 50, 0, 0, 0),
           "%12.6f%12.6f%s" % (LAMBDA1, LAMBDA2, "  <=  Lambda1 & Lambda2"),
           "!  Global Profile Parameters:"]
    out += ["%16.6f    %2d     %s" % g for g in GLOBALS]
    out += ["!  Background Parameters:", "!    2Theta/TOF/Energy   Background    Flag"]
    out += ["%14.4f%14.4f%6d" % (pos, value, 1) for pos, value in ends]
    out += ["!  Reflection Parameters:", "!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags "]
    out += ["%14.6f%14.2f%14.6f%14.6f%3d%3d%3d%3d" % (pos, inten, 0.0, 0.0, 1, 1, 0, 0) for pos, inten in peaks]
    with open("examples/plotvue/si_cu.pik", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
