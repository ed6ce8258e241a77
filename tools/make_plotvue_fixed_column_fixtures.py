#!/usr/bin/python3
"""Small raw-data files of the plotting program's instrument, laboratory and GSAS layouts, and
what gfortran reads from them.

Writes plotvue/tests/data/readers/fixed/<name> and <name>.gfortran, the patterns that
tools/plotvue_fixed_columns.f90 reads from the file with the layout's edit descriptors.
The files exercise what fixed columns do: blank fields (zero), implied decimals (F8.3 of
"    5000" is 5.000), blanks inside a field, explicit decimal points and exponents overriding
the implied decimals, records shorter than their fields, values in the last partial line.

Needs gfortran. Run with /usr/bin/python3; CI does not run it (the files are committed).
"""

import os
import subprocess
import tempfile

from make_common import ROOT, package_version

OUT = os.path.join(ROOT, "plotvue", "tests", "data", "readers", "fixed")


def lines(*rows):
    return "".join(r + "\n" for r in rows)


def counter_pairs(pairs, width):
    """Lines of ten (counter number in 2 columns, count in width columns) pairs; a pair
    given as text is written as it stands."""
    out, line = [], ""
    for k, p in enumerate(pairs):
        if isinstance(p, str):
            assert len(p) == width + 2, p
            line += p
        else:
            line += "%2d%*d" % (p[0], width, p[1])
        if k % 10 == 9:
            out.append(line)
            line = ""
    if line:
        out.append(line)
    return out


def fields(values, width, per_line):
    """Lines of per_line fields of width columns; a value given as text stands as written."""
    out, line = [], ""
    for k, v in enumerate(values):
        line += v.rjust(width) if isinstance(v, str) else "%*g" % (width, v)
        if k % per_line == per_line - 1:
            out.append(line)
            line = ""
    if line:
        out.append(line)
    return out


def fixtures():
    f = {}
    # Format 2: text lines and a blank line before the grid line, whose words after the
    # numbers are the title; counts over lines, with commas and a repeat count (2*180: the
    # form some compilers' list-directed output takes).
    f["format2.dat"] = ("2", lines("Si standard", "measured 2024", "", "10.0 0.05 10.5 my sample",
                                   "120 135, 150", "  0 171 2*180", "200,210 220 230"))
    # Format 3: a blank counter number and a blank count (both 1), "1 2" inside a field
    # (12), a count with its decimal point, a line cut after four pairs (the rest blank),
    # the last partial line.
    first = [(1, 100), "     110", (2, 120), " 3   1 2", (1, 130), " 2      ", (1, 140), " 2  55.5",
             (1, 150), (1, 160)]
    f["format3.dat"] = ("3", lines("5.0 0.1 7.2", *counter_pairs(first, 6),
                                   *counter_pairs([(1, 200), (2, 210), (1, 220), (3, 230)], 6),
                                   *counter_pairs([(1, 300 + k) for k in range(3)], 6)))
    # Format 4: line 4 in F13.0, F9.0, 1X, ten (F8.3, 1X): start "    5000" (5.000), step
    # "      20" (0.020); count in I4; pairs of 2 + 8 columns, an exponent, a blank count.
    line4 = "%13s%9s " % ("1.", "2.") + "".join("%8s " % v for v in
                                             ["5000", "2.000", "3.000", "4.000", "5.000", "6.000", "20", "8.000",
                                              "9.", "10."])
    data4 = [(1, 500), (2, 510), " 1 1.25E+3", (1, 520), " 2" + " " * 8, (1, 540), (2, 550), (1, 560), (1, 570),
             (1, 580), (2, 590), (1, 600), (3, 610)]
    f["format4.dat"] = ("4", lines("title", "a b c", "text", line4, "  13", *counter_pairs(data4, 8)))
    # Format 5: ten counts (F8.0) then ten σ (F8.1: "     123" is 12.3); a zero count takes
    # the previous count, a blank σ becomes 1.
    f["format5.dat"] = ("5", lines("20 0.5 26",
                                   *fields([100, 110, 0, 130, 140, 150, 160, 170, 180, 190], 8, 10),
                                   *fields(["100", "105", "", "11.4", "118", "122", "126", "130", "134", "138"], 8, 10),
                                   *fields([200, 210, 220], 8, 10), *fields(["141", "1.45E1", "148"], 8, 10)))
    # Format 6 with the σ switch off: monitors "     20000" and "     10000" in F10.1 (2000 and
    # 1000: f = 4); grid in 3F10.0.
    head6 = "%6d %10s%10s%5d%10s%10s" % (12, "1000", "2.000", 0, "20000", "10000")
    f["format6.dat"] = ("6", lines("title", "line 2", "line 3", head6, "%10s%10s%10s" % ("30.0", "0.10", "31.1"),
                                   "10 20 30 40 50 60", "70 80 90 0 110 120"))
    # Format 6 with the σ switch on: σ in free format.
    head6s = "%6d %10s%10s%5d%10s%10s" % (5, "", "", 1, "", "")
    f["format6_sigma.dat"] = ("6", lines("title", "line 2", "line 3", head6s, "%10s%10s%10s" % ("30", ".5", "32"),
                                         "10 20 30 40 50", "3.5 4.5, 5.5 0 7.5"))
    # Format 7: step in columns 17-24 ("      20": 0.020), start "   10000" (10.000), monitors
    # 2F8.0; blank fields in the data; the -1000 marker in the fourth line (n = 20).
    d7 = [(1, 80 + k) for k in range(10)]
    d7b = [(2, 90), " " * 8, (1, 92), (3, 93), (1, 94), (1, 95), (1, 96), (1, 97), (1, 98), (1, 99)]
    d7c = [(1, 999)] * 10
    f["format7.dat"] = ("7", lines("title", " " * 16 + "      20", "   10000", "   300.0   100.0",
                                   *counter_pairs(d7, 6), *counter_pairs(d7b, 6), *counter_pairs(d7c, 6),
                                   " 1 -1000"))
    # Format 8: n = trunc((end - start)/step + 1.005) = 13; counts and σ in 10F8.0, a blank
    # σ (1) and a σ with its decimal point.
    f["format8.dat"] = ("8", lines("title", "line 2", "10 0.1 11.2",
                                   *fields([k * 10 + 5 for k in range(13)], 8, 10),
                                   *fields(["3", "", "4.25", "1.5+1", "1.5D1", "1 . 5", "  +12 ", "9", "10", "11", "12", "13", "14"],
                                           8, 10)))
    # Format 10: five (time F6.0, count F10.0) pairs per line, counts brought to the mean time.
    pairs10 = [("1.", "10"), ("2.", "10"), ("1.", "10"), ("1.5", "  1 2"), ("3", "30"), ("1", "20"), ("2", "2.5E1")]
    line10 = ["".join("%6s%10s" % p for p in pairs10[:5]), "".join("%6s%10s" % p for p in pairs10[5:])]
    f["format10.dat"] = ("10", lines("a", "b", "c", "d", "40 0.25 41.5", *line10))
    # GSAS STD: ten (counter number in 2 columns, count in 6 columns) pairs per 80-column
    # line; a blank counter number, a blank count, a short last line.
    std = [(1, 100), "     120", (2, 140), " 1      ", (1, 160), (3, 180), (1, 200), (1, 220), (1, 240), (2, 260),
           (1, 300), (1, 310), (2, 320)]
    f["gsas_std.gsa"] = ("gsas", lines("Silicon standard", "Instrument parameter file: inst.prm",
                                       "BANK 1 13 2 CONST 1000.00 5.00 0 0 STD", *counter_pairs(std, 6)))
    # GSAS ESD: five (count, σ) pairs of 8 columns per line, two banks, a blank σ (1).
    esd = [100, 10, 120, "11.5", 140, "", 160, 12.5, 180, 13, 200, 14, 210, 14.5]
    esd2 = [50, 7, 60, 8, 70, 9]
    f["gsas_esd.gsa"] = ("gsas", lines("title", "BANK 1 7 2 CONST 2000 2.5 0 0 ESD", *fields(esd, 8, 10),
                                       "BANK 2 3 1 CONST 2500 5 0 0 ESD", *fields(esd2, 8, 10)))
    # Format 51: nine words, three analysers; a comment line.
    f["format51.dat"] = ("51", lines(" 10.00 1 0.5 2 100 200 300 7 8", "# comment",
                                     "10.05 1 0.5 2 110 210 310 7 8", "  10.10 1 0.5 2 120.5 220 3.2e2 7 8"))
    # Format 52: twelve header lines, twenty shifts, records over two lines, a lower 2θ
    # ending the data.
    head52 = ["K2R scan", "lambda :: 2.4526", "line 3", "efficiencies",
              " ".join("%g" % (0.1 * k) for k in range(20))] + ["header %d" % k for k in range(6, 13)]
    recs = []
    for k, t in enumerate([10.0, 10.1, 10.2, 5.0]):
        counts = ["%d" % (100 * (k + 1) + j) for j in range(20)]
        recs += ["%g " % t + " ".join(counts[:12]), " ".join(counts[12:]) + " 9"]
    f["format52.dat"] = ("52", lines(*head52, *recs))
    # Format 53: seven header lines, two steps of block angles and 70 counts.
    rows53 = []
    for k, a in enumerate([20.0, 20.05]):
        rows53.append(" %d 0.5 " % (k + 1) + " ".join("%g" % (a + 20 * b) for b in range(7)))
        counts = [str(1000 * (k + 1) + j) for j in range(70)]
        rows53 += [" ".join(counts[r:r + 10]) for r in range(0, 70, 10)]
    f["format53.dat"] = ("53", lines(*["header %d" % k for k in range(1, 8)], *rows53))
    # Format 54: 50 lines of I3 and eight counts of 9 columns (400 points, step 0.2), the start
    # from columns 19-25 of line 7: (v + 343 - 22300) centidegrees; blank and decimal fields.
    data54 = []
    for k in range(50):
        vals = ["%9d" % (1000 + 8 * k + j) for j in range(8)]
        if k == 3:
            vals[2] = " " * 9
        if k == 7:
            vals[5] = "   1234.5"
        data54.append("%3d" % (k + 1) + "".join(vals))
    f["format54.dat"] = ("54", lines("M4A scan of silicon", "h2", "h3", "h4", "h5", "h6",
                                     "x" * 18 + "  23957" + " tail", *data54))
    # Format 54 with 100 lines (800 points, step 0.1): the start in the 8 columns after
    # "DETEC. MOVE" of line 6, in centidegrees.
    data54b = ["%3d" % (k + 1) + "".join("%9d" % (500 + 8 * k + j) for j in range(8)) for k in range(100)]
    f["format54_800.dat"] = ("54", lines("M6A scan", "h2", "h3", "h4", "h5", "DETEC. MOVE    1250 and more", "h7",
                                         *data54b))
    # Format 55: header up to the FILE line, six lines, records in free format.
    f["format55.dat"] = ("55", lines("K3P", "header", "FILE k3p.001", "1", "2", "3", "4", "5", "6",
                                     "1000 1 2 3 10", "1005 1 2 3 12.5", "1010, 1, 2, 3, 0"))
    # Format 57: a Q scan along Qk (fixed columns, blank count, monitors 100/200/300) and an
    # omega scan (four integers and the count).
    q = ["%7s%7s%7s%6s%7s" % r for r in [("1.000", "-0.100", "2.000", "10", "100"),
                                           ("1.000", "  -50", "2.000", "", "200"),
                                           ("1000", "0.000", "2000", "10", "300")]]
    blk1 = ["FILE q.001", "text", "3 points", "text", "scan type: 0", "text", "text", " 1 2 3 4 1 0 2", *q]
    blk2 = ["FILE w.001", "text", "2 points", "text", "scan type: 2", "text", "text", " 1 2 3 4 0 1 1",
            " 1000 2550 0 0 57", " 1000 2560 0 0 61"]
    f["format57.dat"] = ("57", lines(*blk1, *blk2))
    return f


def main():
    version = package_version("gfortran")
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        exe = os.path.join(tmp, "plotvue_fixed_columns")
        subprocess.run(["gfortran", "-O0", "-o", exe, os.path.join(ROOT, "tools", "plotvue_fixed_columns.f90")],
                       check=True)
        for name, (layout, text) in sorted(fixtures().items()):
            path = os.path.join(OUT, name)
            with open(path, "w", newline="\n") as fh:
                fh.write(text)
            out = subprocess.run([exe, layout, path], capture_output=True, text=True, check=True).stdout
            with open(path + ".gfortran", "w", newline="\n") as fh:
                fh.write("# gfortran %s, tools/plotvue_fixed_columns.f90 format %s, generated by "
                         "tools/make_plotvue_fixed_column_fixtures.py\n" % (version, layout))
                fh.write(out)


if __name__ == "__main__":
    main()
