#!/usr/bin/python3
"""One small job per reflection-file layout of the data-reduction program.

For each layout the generator writes, under tests/data/sxredux/layouts/,
  <name>.red   the control file (title, file, code and keywords),
  <name>.hkl   the reflection file, its fields written right-justified,
  <name>.txt   what reading it must give:
                 count N                      observations kept
                 obs h k l I sigma key        each kept observation with its
                                              indices as stored, intensity and
                                              sigma after the replacement of
                                              small values, and sort key
                 console <text>               a line the console must show
                 rejects N                    lines of the reject file
                 int <text>                   the lines copied into the
                                              intensity file while reading
The sort keys computed from a cell come from python3-cctbx: two-theta from
unit_cell.two_theta() at the run's wavelength, and for the SXD layout
sin(theta)/lambda = 0.5 sqrt(H G* H) with G* the cell's reciprocal metric.
Without a cell the key is the first angle of the line.

Run: /usr/bin/python3 tools/make_sxredux_layouts.py
"""

import math
import os

import numpy as np
from cctbx import uctbx

from make_common import ROOT, package_version

OUT = os.path.join(ROOT, "tests", "data", "sxredux", "layouts")


def f32(x):
    return float(np.float32(x))


def small_a(i, s):
    """Layouts 0, 1 and 7."""
    i = f32(i)
    s = f32(s)
    if i < f32(0.0001):
        i = f32(0.0001)
    if s < f32(0.00001):
        s = f32(math.sqrt(abs(i)))
    return i, s


def small_b(i, s):
    """Layouts 2-6."""
    i = f32(i)
    s = f32(s)
    if not i > 0:
        i = f32(0.001)
    if not s > 0:
        s = f32(0.004)
    return i, s


def two_theta(cell, wave, h):
    return uctbx.unit_cell(cell).two_theta(tuple(int(round(x)) for x in h), wave, deg=True)


def stol(cell, h):
    g = np.array(uctbx.unit_cell(cell).reciprocal_metrical_matrix())
    gs = np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])
    v = np.array(h, dtype=float)
    return 0.5 * math.sqrt(v @ gs @ v)


class job:
    def __init__(self, name, keywords, title=None):
        self.name = name
        self.keywords = keywords
        self.title = title or "layout test " + name
        self.lines = []
        self.obs = []
        self.console = []
        self.rejects = 0
        self.int_lines = []

    def write(self):
        os.makedirs(OUT, exist_ok=True)
        with open(os.path.join(OUT, self.name + ".red"), "w") as f:
            f.write(self.title + "\nFILE  job.hkl\nCODE  job\n" + self.keywords)
        with open(os.path.join(OUT, self.name + ".hkl"), "w") as f:
            f.write("".join(l + "\n" for l in self.lines))
        with open(os.path.join(OUT, self.name + ".txt"), "w") as f:
            f.write("# python3-cctbx %s: tools/make_sxredux_layouts.py\n" % package_version("python3-cctbx"))
            f.write("count %d\n" % len(self.obs))
            for h, i, s, key in self.obs:
                f.write("obs %.6f %.6f %.6f %.9g %.9g %.9g\n" % (h[0], h[1], h[2], i, s, key))
            for c in self.console:
                f.write("console %s\n" % c)
            f.write("rejects %d\n" % self.rejects)
            for l in self.int_lines:
                f.write("int %s\n" % l)


def layout0():
    cell, wave = (5.0, 6.0, 7.0, 90.0, 90.0, 90.0), 1.5406
    j = job("layout0", "CELL 5 6 7 90 90 90\nWAVE 1.5406\nHKL_T 0\n")
    rows = [((1, 0, 0), 100.0, 10.0), ((0, 2, 0), 200.0, 14.0), ((1, 1, 1), -5.0, 0.0),
            ((0, 0, 4), 50.0, 7.0), ((8, 0, 0), 30.0, 3.0), ((-2, 1, 3), 75.5, 8.25)]
    for h, i, s in rows:
        j.lines.append("%4d%4d%4d%8.2f%8.2f" % (h + (i, s)))
        if h == (8, 0, 0):  # lambda sin(theta)/lambda > 1
            j.rejects += 1
            j.console.append(" => Rejected reflection:   8.000   0.000   0.000 "
                             "lambda*sin(theta)/lambda > 1: outside the resolution sphere")
            continue
        ii, ss = small_a(i, s)
        j.obs.append((h, ii, ss, two_theta(cell, wave, h)))
    j.lines.append("")  # a blank line ends the data
    j.lines.append("%4d%4d%4d%8.2f%8.2f" % (3, 3, 3, 10.0, 1.0))
    return j


def layout1():
    cell, wave = (4.0, 4.0, 4.0, 90.0, 90.0, 90.0), 1.0
    j = job("layout1", "CELL 4 4 4 90 90 90\nWAVE 1.0\nHKL_T 1\n")
    j.lines += ["1.0001 2 3 100 10",       # integral within the tolerance: stored 1 2 3
                "0.5 0 0 50 5",            # not integral: removed
                "2 0 0", "  80 8",         # one observation on two lines
                "0 0 2 60 6 99 99",        # the numbers after the fifth are skipped
                "1,1,0,40,0",              # sigma 0 becomes sqrt(40)
                "-1 -1 -1 -3.5 2",         # a negative intensity becomes 0.0001
                "3 0 0 10 1"]              # (a line that is no number stops the run: tested apart)
    for h, i, s in [((1, 2, 3), 100, 10), ((2, 0, 0), 80, 8), ((0, 0, 2), 60, 6), ((1, 1, 0), 40, 0),
                    ((-1, -1, -1), -3.5, 2), ((3, 0, 0), 10, 1)]:
        ii, ss = small_a(i, s)
        j.obs.append((h, ii, ss, two_theta(cell, wave, h)))
    j.console.append(" => Removed reflection (non-integer):    0.500   0.000   0.000")
    return j


def layout2():
    cell, wave = (5.0, 5.0, 5.0, 90.0, 90.0, 90.0), 0.8
    j = job("layout2", "CELL 5 5 5 90 90 90\nWAVE 0.8\nHKL_T 2\n")
    rows = [(11, (1.0, 0.0, 0.0), 120.0, 11.0, (1.0, 2.0, 3.0)),
            (12, (0.5, 0.0, 0.0), 60.0, 6.0, (0.0, 0.0, 0.0)),
            (13, (1.0, 1.0, 2.0), -4.0, 0.0, (4.0, 5.0, 6.0)),
            (14, (2.0, 0.0, 1.001), 33.33, 4.44, (7.0, 8.0, 9.0))]
    for numor, h, i, s, a in rows:
        j.lines.append("%6d%7.3f%7.3f%7.3f%10.2f%10.2f%8.2f%8.2f%8.2f" % ((numor,) + h + (i, s) + a))
        j.lines.append("  second line of the pair")
        if h[0] == 0.5:
            continue
        ii, ss = small_b(i, s)
        hi = tuple(float(round(x)) for x in h)
        j.obs.append((hi, ii, ss, two_theta(cell, wave, hi)))
    j.lines.pop()  # the last pair has no second line: its observation stays
    j.console.append(" => Removed reflection (non-integer):    0.500   0.000   0.000")
    return j


def layout3(with_cell):
    name = "layout3c" if with_cell else "layout3"
    kw = "HKL_T 3\n"
    if with_cell:
        kw = "CELL 6 6 6 90 90 90\nWAVE 0.5\n" + kw  # the header's wavelength replaces 0.5
    j = job(name, kw)
    j.lines += ["A title line", "(3i4,2F14.4,i5,4f8.2)", "  1.54060   0   0"]
    cell, wave = (6.0, 6.0, 6.0, 90.0, 90.0, 90.0), 1.5406
    rows = [((1, 0, 0), 1234.5678, 12.3456, (30.5, 1.0, 2.0, 3.0)),
            ((0, 2, 0), 0.0, -1.0, (20.25, 0.0, 0.0, 0.0)),
            ((1, 1, 1), 55.0, 5.0, (25.0, 4.0, 5.0, 6.0))]
    for h, i, s, a in rows:
        j.lines.append("%4d%4d%4d%14.4f%14.4f%5d%8.2f%8.2f%8.2f%8.2f <- Dubious reflection" % (h + (i, s, 1) + a))
        ii, ss = small_b(i, s)
        key = two_theta(cell, wave, h) if with_cell else f32(a[0])
        j.obs.append((h, ii, ss, key))
    return j


def layout4():
    j = job("layout4", "HKL_T 4\n")
    rows = [(101, (1, -2, 3), 1234.56, 12.34, (24.68, 12.34, 45.67, 90.0)),
            (102, (0, 0, 2), 0.0, 0.0, (10.5, 0.0, 0.0, 0.0)),
            (103, (4, 4, 4), 77.0, 7.0, (17.75, 1.0, 1.0, 1.0))]
    for numor, h, i, s, a in rows:
        j.lines.append("%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f" % ((numor,) + h + (i, s) + a))
        ii, ss = small_b(i, s)
        j.obs.append((h, ii, ss, f32(a[0])))
    # (an unreadable line stops the run: tested apart)
    j.lines.append("%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f" % (105, 1, 1, 1, 1.0, 1.0, 5.0, 0, 0, 0))
    j.obs.append(((1, 1, 1), 1.0, 1.0, f32(5.0)))
    return j


def layout5():
    j = job("layout5", "HKL_T 5\n")
    # implied decimals: "   100" in F6.2 is 1.00; "  12" in F4.0 is 12; blanks inside a field are zeros
    j.lines += ["   101   100   200  -300   12345  12   24.68   12.34   45.67   90.00",
                "   102  0.50  0.00  0.00     250   5   10.00    0.00    0.00    0.00",
                "   103  1.00  1.00  0.00     800 4     33.00    0.00    0.00    0.00",
                "   104  2.00  0.00  1.00      -5   0    8.00    1.00    2.00    3.00"]
    j.obs.append(((1.0, 2.0, -3.0), f32(12345.0), f32(12.0), f32(24.68)))
    j.obs.append(((2.0, 0.0, 1.0), f32(0.001), f32(0.004), f32(8.0)))
    j.obs.append(((1.0, 1.0, 0.0), f32(800.0), f32(400.0), f32(33.0)))  # " 4  " is 400
    j.console.append(" => Removed reflection (non-integer):    0.500   0.000   0.000")
    return j


def layout6():
    j = job("layout6", "HKL_T 6\n")
    j.lines += ["  11  1.00  2.00  3.00   1234.56     12.34   24.68   12.34   45.67   90.00",
                "  12 -1.00  0.00  2.00      0.00     -1.00   14.50    0.00    0.00    0.00",
                "  13  0.00  1.00  0.99     12345      1234   34.50    0.00    0.00    0.00"]
    j.obs.append(((1.0, 2.0, 3.0), f32(1234.56), f32(12.34), f32(24.68)))
    j.obs.append(((0.0, 1.0, 1.0), f32(123.45), f32(12.34), f32(34.5)))
    j.obs.append(((-1.0, 0.0, 2.0), f32(0.001), f32(0.004), f32(14.5)))
    return j


SXD_HEADER = ["! SXD data reduced on the instrument", "# second header line", "(3i5,2f12.2,i5,4f10.5)",
              "  1 0 0 a line after the format"]


def layout7():
    cell = (5.0, 6.0, 7.0, 90.0, 90.0, 90.0)
    j = job("layout7", "CELL 5 6 7 90 90 90\nHKL_T 7\n")
    j.lines += SXD_HEADER
    rows = [((1, 2, 3), 100.0, 10.0, 1, 1.2, 45.0, 0.9, 0.1),
            ((0, 0, 2), -1.0, 0.0, 2, 0.9, 30.0, 0.8, 0.2),
            ((2, 0, 0), 300.0, 17.0, 3, 2.1, 60.0, 0.7, 0.3)]
    for n, (h, i, s, code, lam, tth, ab, tb) in enumerate(rows):
        j.lines.append("%5d%5d%5d%12.2f%12.2f%5d%10.5f%10.5f%10.5f%10.5f" % (h + (i, s, code, lam, tth, ab, tb)))
        if n == 0:
            j.lines.append("# a comment among the data")
        ii, ss = small_a(i, s)
        j.obs.append((h, ii, ss, stol(cell, h)))
    j.lines.append("    0    0    0")
    j.lines.append("%5d%5d%5d%12.2f%12.2f%5d%10.5f%10.5f%10.5f%10.5f" % (1, 1, 1, 1, 1, 1, 1, 1, 1, 1))
    j.int_lines = SXD_HEADER + ["# a comment among the data"]
    return j


def layout7k():
    cell = (5.0, 6.0, 7.0, 90.0, 90.0, 90.0)
    j = job("layout7k", "CELL 5 6 7 90 90 90\nKVEC 0.5 0 0\nHKL_T 7\n")
    j.lines += ["(4i5,2f12.2,i5,4f10.5)", "  a line after the format", "  2  vectors",
                "  1  0.5 0.0 0.0", "  7  0.0 0.5 0.0"]
    kv = [(0.5, 0.0, 0.0), (0.0, 0.5, 0.0)]
    rows = [((1, 0, 0), 1, 50.0, 5.0), ((1, 1, 1), 2, 40.0, 4.0), ((0, 0, 1), 3, 30.0, 3.0),
            ((-1, 0, 2), 1, 20.0, 2.0)]
    for h, arm, i, s in rows:
        j.lines.append("%5d%5d%5d%5d%12.2f%12.2f%5d%10.5f%10.5f%10.5f%10.5f" % (h + (arm, i, s, 1, 1.0, 10.0, 0.5, 0.1)))
        if arm > len(kv):
            j.rejects += 1
            j.console.append(" => Rejected reflection:   0.000   0.000   1.000 "
                             "its arm number is not one of the propagation vectors of the header")
            continue
        hh = tuple(f32(h[x] + kv[arm - 1][x]) for x in range(3))
        ii, ss = small_a(i, s)
        j.obs.append((hh, ii, ss, stol(cell, hh)))
    j.lines.append("    0    0    0    0")
    j.int_lines = j.lines[:5]
    return j


def main():
    for j in (layout0(), layout1(), layout2(), layout3(False), layout3(True), layout4(), layout5(), layout6(),
              layout7(), layout7k()):
        j.write()


if __name__ == "__main__":
    main()
