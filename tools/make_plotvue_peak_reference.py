#!/usr/bin/python3
"""Writes plotvue/tests/data/search/si_cu_peaks.txt, the reference of the plotting
program's automatic peak search on examples/plotvue/si_cu.xy:

  bragg   h k l  2theta(Ka1)  2theta(Ka2)   silicon's reflections between 20 and 120 deg
                                            (gemmi: Fd-3m absences, d of a = 5.43102 A)
  peak    2theta  counts                   scipy.signal.find_peaks on the counts, peaks of
                                            prominence >= 60 counts (five times the noise
                                            of the 60-count background), 3 points apart
Run from the repository root:
    /usr/bin/python3 tools/make_plotvue_peak_reference.py
"""
import math

import gemmi
import numpy
import scipy
from scipy import signal

A = 5.43102
KA1, KA2 = 1.540598, 1.544390


def main():
    data = numpy.loadtxt("examples/plotvue/si_cu.xy", comments="!")
    tth, counts = data[:, 0], data[:, 1]
    cell = gemmi.UnitCell(A, A, A, 90, 90, 90)
    ops = gemmi.SpaceGroup("F d -3 m").operations()
    seen = {}
    for h in range(0, 10):
        for k in range(0, h + 1):
            for l in range(0, k + 1):
                if (h, k, l) == (0, 0, 0) or ops.is_systematically_absent([h, k, l]):
                    continue
                d = cell.calculate_d([h, k, l])
                key = round(d, 6)
                if key in seen:
                    continue
                s1, s2 = KA1 / (2 * d), KA2 / (2 * d)
                if s2 >= 1:
                    continue
                t1, t2 = 2 * math.degrees(math.asin(s1)), 2 * math.degrees(math.asin(s2))
                if 20 <= t1 <= 120:
                    seen[key] = (h, k, l, t1, t2)
    peaks, _ = signal.find_peaks(counts, prominence=60, distance=3)
    with open("plotvue/tests/data/search/si_cu_peaks.txt", "w") as out:
        out.write("# si_cu.xy: silicon's Bragg positions (python3-gemmi %s) and scipy.signal.find_peaks "
                  "(python3-scipy %s), prominence 60, distance 3\n" % (gemmi.__version__, scipy.__version__))
        for h, k, l, t1, t2 in sorted(seen.values(), key=lambda r: r[3]):
            out.write("bragg %d %d %d %10.5f %10.5f\n" % (h, k, l, t1, t2))
        for i in peaks:
            out.write("peak %10.5f %10.1f\n" % (tth[i], counts[i]))


if __name__ == "__main__":
    main()
