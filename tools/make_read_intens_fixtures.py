#!/usr/bin/python3
"""Writes the small observed-pattern files of tests/data/read_intens, one or
more per layout of the pattern readers, as the layouts are laid out (fixed
columns, implied decimals and blank fields included). The expected values of
the fixed-column files come from tools/read_intens_reference.f90 (gfortran),
those of the vendor files from xylib's xyconv and those of the interpolated
X,Y,sigma layout from scipy: see tools/make_read_intens_references.py.

Run with /usr/bin/python3 from anywhere; the files are rewritten byte for byte.
"""

import os

from make_common import ROOT

OUT = os.path.join(ROOT, "tests", "data", "read_intens")


def write(name, lines):
    with open(os.path.join(OUT, name), "w", newline="\n") as f:
        for line in lines:
            f.write(line + "\n")


def counts(n, start=100, step=37, mod=900):
    """A reproducible list of n counts."""
    return [start + (step * i * i + 11 * i) % mod for i in range(n)]


def free_layouts():
    # Layout 0: comment lines, a text line skipped, the range line, free counts.
    c = counts(10)
    write("ins0_range.dat", ["! a comment", "# another comment", "Title of the pattern",
                             "   10.00   0.05   10.45",
                             " ".join(str(x) for x in c[:6]), ",".join(str(x) for x in c[6:])])
    # Layout 0 with a BANK line: integers in columns 5-41, reals in 47-90.
    bank = "BANK" + "    7     8".ljust(37) + "     " + "   5.000   0.125"
    write("ins0_bank.dat", [bank, " ".join(str(x) for x in counts(8, 50))])
    # Seven text lines are skipped, the eighth stops.
    texts = ["line %d of text" % k for k in range(1, 8)]
    write("ins0_seven.dat", texts + ["1.0 1.0 4.0", "1 2 3 4"])
    write("ins0_eight.dat", texts + ["line 8 of text", "1.0 1.0 4.0", "1 2 3 4"])

    # Layout 10 without a heading: six comment lines, then X, Y, sigma.
    x = [20.0, 20.1, 20.25, 20.3, 20.5, 20.55, 20.7]
    y = [120.0, 135.5, 180.0, 410.0, 260.0, 150.0, 0.0]
    s = [11.0, 11.6, 13.4, 20.2, 16.1, 12.2, 0.0]
    write("ins10_plain.dat", ["comment %d" % k for k in range(1, 7)] +
          ["! skipped", ""] + ["%8.3f %9.2f %7.2f" % t for t in zip(x, y, s)])
    write("ins10_nosigma.dat", ["comment %d" % k for k in range(1, 7)] +
          ["%8.3f %9.2f" % t for t in zip(x, y[:6])])
    write("ins10_zero_end.dat", ["comment %d" % k for k in range(1, 7)] +
          ["%8.3f %9.2f %7.2f" % t for t in zip(x[:3], y[:3], s[:3])] +
          ["0 0 0"] + ["%8.3f %9.2f %7.2f" % t for t in zip(x[3:], y[3:], s[3:])])
    # Layout 10 with an XYDATA heading: factors, interpolation and TEMP.
    xi = [30.0, 30.13, 30.21, 30.4, 30.52, 30.61, 30.83, 31.0]
    yi = [200.0, 260.0, 410.0, 900.0, 620.0, 330.0, 210.0, 190.0]
    si = [14.1, 16.1, 20.2, 30.0, 24.9, 18.2, 14.5, 13.8]
    body = ["%7.3f %8.2f %6.2f" % t for t in zip(xi, yi, si)]
    write("ins10_inter.dat", ["XYDATA", "INTER  1.0  2.0  1  0.05", "TEMP   295.5",
                              "comment 4", "comment 5", "comment 6"] + body)
    write("ins10_factors.dat", ["XYDATA", "INTER  2.0  -1.0  0  0.0", "comment 3",
                                "TEMP 12.25", "comment 5", "comment 6"] + body)


def fixed_layouts():
    # Layout 1: range line, then ten (I2,F6.0) pairs a line; blank and zero
    # counters and counts, a count with its decimal point.
    pairs = [(1, 523), (2, 610), (0, 700), (1, 0), (3, 950), (None, 820), (1, None),
             (2, 731), (1, 645), (1, 600), (1, 588), (4, 1203), (1, 577), (1, 590),
             (1, 612), (2, 1301), (1, 655), (1, 700), (1, 812), (1, 900)]

    def pair(c, v, w=6):
        cs = "  " if c is None else "%2d" % c
        if v is None:
            vs = " " * w
        elif v == 1203:
            vs = "%*.1f" % (w, 1203.5)
        else:
            vs = "%*d" % (w, v)
        return cs + vs

    write("ins1.dat", ["   10.00   0.05   10.95",
                       "".join(pair(c, v) for c, v in pairs[:10]),
                       "".join(pair(c, v) for c, v in pairs[10:])])

    # Layout 2: date, title, IO and Numor, two text lines, then 40 lines of
    # (F7.3,10F6.0); the later lines give their first count in the F7.3 field.
    c = counts(400, 1000, 53, 4000)
    lines = ["12-Mar-1994 14:55", "Ni standard, 400-cell multidetector", "   25000  4711",
             "Wavelength 2.52 A", "Monochromator PG(002)"]
    lines.append("%7.3f" % 2.5 + "".join("%6d" % v for v in c[:10]))
    for k in range(1, 40):
        row = c[10 * k:10 * k + 10]
        lines.append("%7d." % row[0] + "".join("%5d." % v for v in row[1:]))
    write("ins2.dat", lines)

    # Layout 3: Nset, labels and title, two integers, the parameter line with
    # implied decimals, the point count, the data lines and the bank number.
    n = 25
    c = counts(n, 300, 29, 800)
    par = "%13s%9s " % ("1995.", "12.") + "".join("%8s " % v for v in
                                                  ["   10000", "   1.500", "  -2.250", "   3.000",
                                                   "    4.00", "   5.000", "   0.050", "   6.000",
                                                   "   7.000", "  300.00"])
    data = []
    for k in range(0, n, 10):
        data.append("".join(("%2d%8d" % (0 if i == 3 else 1, 0 if i == 7 else c[i]))
                            for i in range(k, min(n, k + 10))))
    write("ins3.dat", ["    2", " RUN LABEL ONE     LABEL TWO Title of the run",
                       "  1  8123", par, "  25 sample in cryostat"] + data + ["         3"])

    # Layout 4: comments, the range, then per ten points a (10F8.0) count line
    # and a (10F8.1) sigma line; the first point has a zero count and sigma,
    # the second a zero count.
    n = 16
    cnt = [0, 0] + counts(n - 2, 400, 31, 600)
    sig = ["       0"] + ["%8d" % (10 * int(v ** 0.5 + 0.5)) for v in cnt[1:]]
    lines = ["! first comment", "   ! second comment", "  20.0  0.1  21.5"]
    for k in range(0, n, 10):
        lines.append("".join("%8d" % v for v in cnt[k:k + 10]))
        lines.append("".join(sig[k:k + 10]))
    write("ins4.dat", lines)

    # Layout -4: dated multi-scan files.
    def scan(s1, step, s3, s4, s5, s6):
        return "".join("%8.2f" % v for v in (s1, step, s3, s4, s5, s6))

    def oct85(count, second):
        return " " * 24 + "%7d." % count + " " + "%7d." % second

    def aug86(second, count):
        return " " * 51 + "%10.1f" % second + " " + "%10.1f" % count

    write("insm4_oct85.dat", ["OCT85" + "Two scans of a standard".ljust(56),
                              "%8d%8.1f%10.1f" % (2, 1000.0, 5.0),
                              scan(10.0, 0.5, 11.0, 2.0, 1.0, 3.0),
                              oct85(8000, 501), oct85(8200, 502), oct85(7900, 499),
                              scan(11.5, 0.5, 12.5, 2.0, 1.0, 3.0),
                              oct85(9000, 505), oct85(9100, 506), oct85(8800, 500)])
    write("insm4_aug86.dat", ["AUG86" + "One scan".ljust(56),
                              "%8d%8.1f%10.1f" % (1, 2000.0, 0.0),
                              scan(30.0, 0.25, 30.5, 1.5, 2.0, 0.5),
                              aug86(1001.0, 6000.0), aug86(1002.0, 6100.0), aug86(998.0, 5900.0)])
    write("insm4_unknown.dat", ["JAN99" + "Unknown date".ljust(56),
                                "%8d%8.1f%10.1f" % (1, 2000.0, 0.0),
                                scan(30.0, 0.25, 30.5, 1.5, 2.0, 0.5)])

    # Layout 5: three title lines, the count and monitor line with implied
    # decimals, the range, free counts (and sigmas).
    n = 12
    c = counts(n, 200, 17, 500)
    head = ["Title one", "Title two", "Title three"]
    write("ins5_monitors.dat", head + ["%6d %10s%10s%5d%10s%10s" % (n, "295000", "  294.500", 0,
                                                                    "  2000000", "  1000000.0"),
                                       "%10s%10s%10s" % ("10.", "0.1", "11.1"),
                                       " ".join(str(v) for v in c[:7]), " ".join(str(v) for v in c[7:])])
    write("ins5_sigmas.dat", head + ["%6d %10s%10s%5d%10s%10s" % (n, "1.500", "1.600", 1, "0.5", "0.5"),
                                     "%10s%10s%10s" % ("10.", "0.1", "11.1"),
                                     " ".join(str(v) for v in [0] + c[1:]),
                                     " ".join("%.2f" % v for v in [0.0, 0.0005] + [x ** 0.5 for x in c[2:]])])

    # Layout 6: title, step, start, monitors, three full lines of pairs and a
    # line whose first count is -1000.
    c = counts(30, 100, 13, 300)
    lines = ["Title of the scan", " " * 16 + "%8.3f" % 0.05, "%8.3f" % 5.0, "%7d.%7d." % (5000, 2500)]
    for k in range(3):
        lines.append("".join("%2d%6d" % (0 if i == 4 else 1, 0 if i == 5 else c[i]) for i in range(10 * k, 10 * k + 10)))
    lines.append(" 1 -1000" + " 1   100" * 9)
    lines.append(" 1   999" * 10)
    write("ins6.dat", lines)

    # Layout 7: count, temperature and title, then five (F7.2,1X,F8.1,1X,F5.1)
    # triplets a line, the X values without decimal point.
    xs = [1234, 1240, 1247, 1255, 1262, 1270, 1281]
    ys = counts(7, 300, 41, 700)
    line1 = "%5d %5s %s" % (7, "10.", "Variable step data")
    trip = ["%7d %8.1f %5.1f" % (x, y, (y ** 0.5)) for x, y in zip(xs, ys)]
    write("ins7.dat", [line1, "".join(trip[:5]), "".join(trip[5:])])

    # Layout 8: two title lines, the range, all counts, then all sigmas.
    n = 20
    c = counts(n, 500, 23, 700)
    lines = ["Title one", "Title two", "  5.0  0.1  6.9"]
    lines += ["".join("%8d" % v for v in c[k:k + 10]) for k in range(0, n, 10)]
    lines += ["".join("%8.2f" % (v ** 0.5) for v in c[k:k + 10]) for k in range(0, n, 10)]
    write("ins8.dat", lines)
    write("ins8_nineteen.dat", ["Title one", "Title two", "  5.0  0.1  6.8"] + lines[3:])
    write("ins8_no_sigmas.dat", lines[:5])

    # Layout 11: four heading lines, the range, then five (F6.0,F10.0) pairs.
    n = 9
    t = [10, 10, 20, 20, 40, 40, 20, 10, 10]
    c = counts(n, 400, 19, 900)
    pairs = ["%6d%10d" % tc for tc in zip(t, c)]
    write("ins11.dat", ["h1", "h2", "h3", "h4", "40.0 0.2 41.6", "".join(pairs[:5]), "".join(pairs[5:])])
    t0 = list(t)
    t0[4] = 0
    pairs0 = ["%6d%10d" % tc for tc in zip(t0, c)]
    write("ins11_zero_time.dat", ["h1", "h2", "h3", "h4", "40.0 0.2 41.6", "".join(pairs0[:5]), "".join(pairs0[5:])])


def gsas():
    """GSAS raw files in the STD, ESD and ALT layouts of the GSAS manual."""
    title = "Test pattern for the GSAS raw reader".ljust(80)
    c = counts(20, 300, 19, 900)
    std = ["".join("%2d%6d" % (0 if i == 2 else 1, c[i]) for i in range(k, k + 10)).ljust(80)
           for k in (0, 10)]
    write("gsas_std.gsa", [title, "Instrument parameter file: inst.prm".ljust(80),
                           "BANK 1 20 2 CONST 1000.0 5.0 0 0 STD".ljust(80)] + std)
    # Eight items: read as STD.
    write("gsas_eight_items.gsa", [title, "BANK 1 20 2 CONST 1000.0 5.0 0 0".ljust(80)] + std)
    esd_pairs = [(v, v ** 0.5) for v in c[:10]]
    esd_pairs[3] = (0, 1.0)
    esd = ["".join("%8d%8.2f" % p for p in esd_pairs[k:k + 5]).ljust(80) for k in (0, 5)]
    write("gsas_esd.gsa", [title, "BANK 2 10 2 CONST 2000.0 2.5 0 0 ESD".ljust(80)] + esd)
    # ALT with RALF binning: times in 1/32, counts F7.4, sigmas F5.4.
    times = [3200 + 64 * i for i in range(9)]
    trip = ["%8d%7.4f%5.3f" % (tm, 4.0 + 0.5 * i, 2.0) for i, tm in enumerate(times)]
    alt = ["".join(trip[k:k + 4]).ljust(80) for k in range(0, 9, 4)]
    write("gsas_alt_ralf.gsa", [title, "BANK 1 9 3 RALF 3200.0 64.0 0 0 ALT".ljust(80)] + alt)
    # Two banks in one file, ALT with constant binning, read by two patterns.
    times2 = [160000 + 32000 * i for i in range(8)]
    trip2 = ["%8d%7.4f%5.3f" % (tm, 1.0 + 0.25 * i, 0.5) for i, tm in enumerate(times2)]
    alt2 = ["".join(trip2[k:k + 4]).ljust(80) for k in range(0, 8, 4)]
    write("gsas_two_banks.gsa", [title, "BANK 1 8 2 CONST 5000.0 1000.0 0 0 ALT".ljust(80)] + alt2 +
          ["BANK 2 10 2 CONST 2000.0 2.5 0 0 ESD".ljust(80)] + esd)
    # A bank whose records end early: 20 points announced, 10 given.
    write("gsas_short.gsa", [title, "BANK 1 20 2 CONST 1000.0 5.0 0 0 STD".ljust(80), std[0],
                             "BANK 2 10 2 CONST 2000.0 2.5 0 0 ESD".ljust(80)] + esd)
    write("gsas_unknown_type.gsa", [title, "BANK 1 20 2 CONST 1000.0 5.0 0 0 FXYE".ljust(80)] + std)
    write("gsas_no_bank.gsa", [title] + ["comment %d" % k for k in range(1, 8)] +
          ["BANK 1 20 2 CONST 1000.0 5.0 0 0 STD"] + std)


VENDOR_X0, VENDOR_STEP = 10.0, 0.02
VENDOR_COUNTS = [1523, 1600, 1712, 1958, 2405, 3120, 2810, 2107, 1790, 1640]


def vendor():
    n = len(VENDOR_COUNTS)
    x = [VENDOR_X0 + VENDOR_STEP * i for i in range(n)]
    last = x[-1]
    write("vendor.csv", ["[Measurement conditions]", "Title 1,Corundum standard",
                         "K-Alpha1 wavelength,1.54060", "K-Alpha2 wavelength,1.54443",
                         "Ratio K-Alpha2/K-Alpha1,0.50000",
                         "Data angle range,%.4f,%.4f" % (VENDOR_X0, last), "Scan step size,0.020",
                         "No. of points,%d" % n, "[Scan points]", "Angle,Intensity"] +
          ["%.4f,%d" % (a, v) for a, v in zip(x, VENDOR_COUNTS)])
    write("vendor_short.csv", ["[Measurement conditions]", "Data angle range,10.0000,10.1800",
                               "Scan step size,0.020", "No. of points,10", "[Scan points]",
                               "Angle,Intensity", "10.0000,1523", "10.0200 1600", "10.0400,1712"])
    write("vendor_empty.csv", ["[Measurement conditions]", "No. of points,10", "[Scan points]",
                               "Angle,Intensity"])
    raw = ["%8d" % v for v in VENDOR_COUNTS]
    write("vendor.udf", ["SampleIdent,Corundum standard ,/",
                         "LabdaAlpha1," + " " * 10 + "1.54060,/",
                         "LabdaAlpha2," + " " * 10 + "1.54443,/",
                         "RatioAlpha21,0.50000,/",
                         "DataAngleRange,%.4f,%.4f,/" % (VENDOR_X0, last),
                         "ScanStepSize,0.020,/", "DataAngleStep,0.020,/", "RawScan",
                         ",".join(raw[:8]) + ",", ",".join(raw[8:]) + "/"])
    write("vendor_cut.udf", ["DataAngleRange,10.0000,10.3000,/", "ScanStepSize,0.020,/", "RawScan",
                             ",".join(raw[:8]) + ","])
    write("vendor.jcp", ["## TITLE= Corundum standard", "## JCAMP-DX= 4.24", "## DATA TYPE= X-RAY DIFFRACTION",
                         "##$WAVELENGTH ALPHA1= 1.54060", "##$WAVELENGTH ALPHA2= 1.54443",
                         "##$INTENSITY RATIO ALPHA2/ALPHA1= 0.50000", "## XUNITS= 2THETA",
                         "## FIRSTX= %.3f" % VENDOR_X0, "## LASTX= %.3f" % last, "## DELTAX= %.3f" % VENDOR_STEP,
                         "## NPOINTS= %d" % n, "## XYDATA= X++<Y..Y>",
                         "%9.3f " % x[0] + "".join("%11.3f" % v for v in VENDOR_COUNTS[0:5]),
                         "%9d " % round(x[5] * 1000) + "".join("%11.3f" % v for v in VENDOR_COUNTS[5:9]) +
                         "%11d" % VENDOR_COUNTS[9],
                         "## END="])
    write("vendor.xrdml", [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.5" status="Completed">',
        '  <xrdMeasurement measurementType="Scan" status="Completed">',
        '    <usedWavelength intended="K-Alpha 1">',
        '      <kAlpha1 unit="Angstrom">1.5405980</kAlpha1>',
        '      <kAlpha2 unit="Angstrom">1.5444260</kAlpha2>',
        '      <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>',
        '    </usedWavelength>',
        '    <scan appendNumber="0" mode="Continuous" scanAxis="Gonio" status="Completed">',
        '      <dataPoints>',
        '        <positions axis="2Theta" unit="deg">',
        '          <startPosition>%.4f</startPosition>' % VENDOR_X0,
        '          <endPosition>%.4f</endPosition>' % last,
        '        </positions>',
        '        <positions axis="Omega" unit="deg">',
        '          <startPosition>5.0000</startPosition>',
        '          <endPosition>5.0900</endPosition>',
        '        </positions>',
        '        <commonCountingTime unit="seconds">1.00</commonCountingTime>',
        '        <intensities unit="counts">%s</intensities>' % " ".join(str(v) for v in VENDOR_COUNTS),
        '      </dataPoints>',
        '    </scan>',
        '  </xrdMeasurement>',
        '</xrdMeasurements>'])
    write("vendor_three.xrdml", ['<positions axis="2Theta" unit="deg">', '<startPosition>20.0</startPosition>',
                                 '<endPosition>21.0</endPosition>', '<intensities unit="counts">  5 6 7</intensities>'])
    write("vendor_nostart.xrdml", ['<positions axis="2Theta" unit="deg">', '<endPosition>21.0</endPosition>'])
    # Socabim UXD: blank-separated counts ending with a blank line, and an
    # angle column; separated variants the reader alone understands.
    # _DRIVE and _START are for other readers of the file; the reader here takes
    # the start from _2THETA.
    head = ["; Corundum standard", "_FILEVERSION=1", "_DRIVE=COUPLED", "_START=%.3f" % VENDOR_X0,
            "_WL1=1.540600", "_2THETA=%.3f" % VENDOR_X0,
            "_STEPSIZE=%.3f" % VENDOR_STEP, "_STEPTIME=2.0", "_STEPCOUNT=%d" % n]
    write("vendor_counts.uxd", head + ["_COUNTS", " ".join("%7d" % v for v in VENDOR_COUNTS[:6]),
                                       " ".join("%7d" % v for v in VENDOR_COUNTS[6:])])
    write("vendor_blank_end.uxd", head + ["_COUNTS", " ".join("%7d" % v for v in VENDOR_COUNTS[:6]),
                                          " ".join("%7d" % v for v in VENDOR_COUNTS[6:]), "", "  999  999"])
    write("vendor_2theta.uxd", head + ["_2THETACOUNTS"] +
          ["%10.4f %9d" % (a, v) for a, v in zip(x, VENDOR_COUNTS)])
    write("vendor_cps_tab.uxd", head + ["_CPS"] +
          ["%d\t%d" % (VENDOR_COUNTS[k], VENDOR_COUNTS[k + 1]) for k in range(0, n, 2)])
    write("vendor_semicolon.uxd", head + ["_2THETACOUNTS"] +
          ["%.4f;%d;%d" % (x[k], VENDOR_COUNTS[k], VENDOR_COUNTS[k + 1]) for k in range(0, n, 2)])
    write("vendor_too_many.uxd", head[:-1] + ["_STEPCOUNT=5000", "_COUNTS", "1 2 3"])


def time_of_flight():
    # Two banks read by two patterns, fac_y 1, a comment in the data; bank 2
    # has no sigmas.
    bank1 = ["%9.1f %8.2f %6.3f" % (1000.0 + 4.0 * i, 50.0 + 10 * i, 1.0 + 0.1 * i) for i in range(6)]
    bank2 = ["%9.1f %8.2f %6.3f" % (2000.0 + 8.0 * i, 20.0 + 5 * i, 0.0) for i in range(5)]
    write("tof_banks.dat", ["Multi-bank test file", "fac_y 1", "Instrument: HRPD", "Run number : HRPD 4711",
                            "TEMP2 10.5", "BANK 1 6 RAW", bank1[0], "# comment", bank1[1]] +
          bank1[2:] + ["BANK 2 5 RAW"] + bank2)
    # RALF binning: bins of width 2, fac_y 1.
    ralf = ["%9.1f %8.2f %6.3f" % (3000.0 + 2.0 * i, 10.0, 1.0) for i in range(5)]
    write("tof_ralf.dat", ["RALF test file", "fac_y 1", "BANK 1 5 RALF"] + ralf + ["BANK 2 5 RALF"] + ralf)
    # Default fac_y (1000).
    write("tof_scaled.dat", ["Scaled", "BANK 1 3"] +
          ["%9.1f %8.4f %8.4f" % (500.0 + i, 0.02 * (i + 1), 0.002) for i in range(3)])


# Seeds of the readers' fuzz targets (tests/data/fuzz/intens_<layout>/): the
# files of each layout.
SEEDS = {
    "ins0": ["ins0_range.dat", "ins0_bank.dat", "ins0_seven.dat"],
    "ins1": ["ins1.dat"], "ins2": ["ins2.dat"], "ins3": ["ins3.dat"], "ins4": ["ins4.dat"],
    "insm4": ["insm4_oct85.dat", "insm4_aug86.dat", "insm4_unknown.dat"],
    "ins5": ["ins5_monitors.dat", "ins5_sigmas.dat"], "ins6": ["ins6.dat"], "ins7": ["ins7.dat"],
    "ins8": ["ins8.dat", "ins8_no_sigmas.dat"],
    "ins9": ["vendor_counts.uxd", "vendor_2theta.uxd", "vendor_cps_tab.uxd", "vendor_semicolon.uxd"],
    "ins10": ["ins10_plain.dat", "ins10_inter.dat", "ins10_factors.dat"], "ins11": ["ins11.dat"],
    "ins12": ["gsas_std.gsa", "gsas_esd.gsa", "gsas_alt_ralf.gsa", "gsas_two_banks.gsa", "gsas_short.gsa"],
    "ins13_csv": ["vendor.csv", "vendor_short.csv"], "ins13_udf": ["vendor.udf"], "ins13_jcp": ["vendor.jcp"],
    "ins13_xrdml": ["vendor.xrdml", "vendor_three.xrdml"], "ins14": ["tof_banks.dat", "tof_ralf.dat"],
}


def seeds():
    for layout, files in SEEDS.items():
        folder = os.path.join(ROOT, "tests", "data", "fuzz", "intens_" + layout)
        os.makedirs(folder, exist_ok=True)
        for name in files:
            with open(os.path.join(OUT, name), "rb") as src, open(os.path.join(folder, name), "wb") as dst:
                dst.write(src.read())


def main():
    os.makedirs(OUT, exist_ok=True)
    free_layouts()
    fixed_layouts()
    gsas()
    vendor()
    time_of_flight()
    seeds()


if __name__ == "__main__":
    main()
