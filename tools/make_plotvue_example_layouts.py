#!/usr/bin/python3
"""Writes the plotting program's silicon example (examples/plotvue/si_cu.xy: 2theta 20-120
deg in steps of 0.02 deg, integer counts) again in the laboratory and instrument layouts the
program reads, each from its published description:

  si_cu.uxd    diffractometer keyword file: "_KEY=value" lines, "_COUNTS", counts
  si_cu_scans.uxd  the same keyword file with three ranges, each opened by its
               "; (Data for Range number k)" line: 20-70 deg at 1 s, 60-100 deg at 3 s and
               90-120 deg at 2 s a step, counts (the pattern's counts times the step time)
  si_cu.udf    keyword file "Key,value,/", "RawScan", eight counts a line (8 columns and
               a separating comma), the last ending with "/"
  si_cu.xrdml  XML scan: 2Theta positions (start, end) and the intensities of the scan
  si_cu.csv    CSV export: "[Measurement conditions]" keys, "[Scan points]", angle,count
  si_cu.jcp    JCAMP-DX "(X++(Y..Y))" table: the X of a line's first point, five counts
  si_cu.cpi    comment, first and last 2theta, step, target, wavelength, date, "SCANDATA",
               one count a line
  si_cu.gsa    GSAS STD bank (CONST, centidegrees): ten (I2,F6.0) counter-count pairs
               a record of 80 columns
  si_cu.fxye   GSAS FXYE bank (CONST, centidegrees): X, Y, sigma a line
  si_cu.dat    INSTRM=0 layout: text lines, "start step end title", counts free format

Run from the repository root:
    /usr/bin/python3 tools/make_plotvue_example_layouts.py
"""
import math
import os

HERE = "examples/plotvue"
TITLE = "Silicon Cu K-alpha1 K-alpha2 simulated"
LAMBDA1, LAMBDA2, RATIO = 1.540598, 1.544390, 0.5
# The ranges of the multi-scan keyword file: first and last 2theta, step time (s).
SCANS = [(20.0, 70.0, 1), (60.0, 100.0, 3), (90.0, 120.0, 2)]


def pattern():
    xs, ys = [], []
    with open(os.path.join(HERE, "si_cu.xy")) as f:
        for line in f:
            if line.startswith("!") or not line.strip():
                continue
            x, y = line.split()
            xs.append(float(x))
            ys.append(int(y))
    return xs, ys


def write(name, text, newline="\n"):
    with open(os.path.join(HERE, name), "w", newline=newline) as f:
        f.write(text)


def chunks(values, n):
    for i in range(0, len(values), n):
        yield values[i:i + n]


def main():
    xs, ys = pattern()
    start, step, end, n = xs[0], 0.02, xs[-1], len(xs)
    assert abs(start + (n - 1) * step - end) < 1e-9

    # Diffractometer keyword file, one scan of counts.
    t = ["_FILEVERSION=1", "_SAMPLE='%s'" % TITLE, "; (Data for Range number 1)", "_DRIVE='COUPLED'",
         "_STEPTIME=1.000000", "_STEPSIZE=%.6f" % step, "_STEPMODE='C'", "_START=%.6f" % start,
         "_2THETA=%.6f" % start, "_WL1=%.6f" % LAMBDA1, "_WL2=%.6f" % LAMBDA2, "_WLRATIO=%.6f" % RATIO,
         "_STEPCOUNT=%d" % n, "_COUNTS"]
    t += ["".join("%10d" % y for y in c) for c in chunks(ys, 8)]
    write("si_cu.uxd", "\n".join(t) + "\n")

    # The same keyword file with three ranges over overlapping angles, counted 1 s, 3 s and
    # 2 s a step: at one angle the ranges' counts are in the ratio of their step times.
    t = ["_FILEVERSION=1", "_SAMPLE='%s'" % TITLE, "_WL1=%.6f" % LAMBDA1, "_WL2=%.6f" % LAMBDA2,
         "_WLRATIO=%.6f" % RATIO]
    for k, (first, last, time) in enumerate(SCANS):
        i, j = round((first - start) / step), round((last - start) / step)
        t += ["; (Data for Range number %d)" % (k + 1), "_DRIVE='COUPLED'", "_STEPTIME=%.6f" % time,
              "_STEPSIZE=%.6f" % step, "_STEPMODE='C'", "_START=%.6f" % first, "_2THETA=%.6f" % first,
              "_STEPCOUNT=%d" % (j - i + 1), "_COUNTS"]
        t += ["".join("%10d" % (time * y) for y in c) for c in chunks(ys[i:j + 1], 8)]
    write("si_cu_scans.uxd", "\n".join(t) + "\n")

    # Keyword file with RawScan counts.
    t = ["SampleIdent,%s,/" % TITLE, "Title1,%s,/" % TITLE, "Title2,2theta scan,/", "DiffrType,PW1800,/",
         "Anode,Cu,/", "LabdaAlpha1,%s,/" % ("%.5f" % LAMBDA1).rjust(17),
         "LabdaAlpha2,%s,/" % ("%.5f" % LAMBDA2).rjust(17), "RatioAlpha21,%.5f,/" % RATIO,
         "DataAngleRange,%.4f,%.4f,/" % (start, end), "ScanStepSize,%.4f,/" % step, "ScanType,CONTINUOUS,/",
         "ScanStepTime,1.00,/", "RawScan"]
    lines = list(chunks(ys, 8))
    for k, c in enumerate(lines):
        last = k == len(lines) - 1
        t.append(",".join("%8d" % y for y in c) + ("/" if last else ","))
    write("si_cu.udf", "\n".join(t) + "\n", newline="\r\n")

    # XML scan file.
    t = ['<?xml version="1.0" encoding="UTF-8"?>',
         '<xrdMeasurements xmlns="http://www.xrdml.com/XRDMeasurement/1.5" status="Completed">',
         '  <sample type="To be analyzed">', '    <id>%s</id>' % TITLE, '  </sample>',
         '  <xrdMeasurement measurementType="Scan" status="Completed">',
         '    <usedWavelength intended="K-Alpha 1">',
         '      <kAlpha1 unit="Angstrom">%.6f</kAlpha1>' % LAMBDA1,
         '      <kAlpha2 unit="Angstrom">%.6f</kAlpha2>' % LAMBDA2,
         '      <ratioKAlpha2KAlpha1 unit="none">%.4f</ratioKAlpha2KAlpha1>' % RATIO, '    </usedWavelength>',
         '    <scan appendNumber="0" mode="Continuous" scanAxis="Gonio" status="Completed">',
         '      <dataPoints>', '        <positions axis="2Theta" unit="deg">',
         '          <startPosition>%.4f</startPosition>' % start, '          <endPosition>%.4f</endPosition>' % end,
         '        </positions>', '        <positions axis="Omega" unit="deg">',
         '          <startPosition>%.4f</startPosition>' % (start / 2),
         '          <endPosition>%.4f</endPosition>' % (end / 2), '        </positions>',
         '        <commonCountingTime unit="seconds">1.00</commonCountingTime>',
         '        <intensities unit="counts">%s</intensities>' % " ".join(str(y) for y in ys),
         '      </dataPoints>', '    </scan>', '  </xrdMeasurement>', '</xrdMeasurements>']
    write("si_cu.xrdml", "\n".join(t) + "\n")

    # CSV export.
    t = ["[Measurement conditions]", "Title 1,%s" % TITLE, "Anode material,Cu",
         "K-Alpha1 wavelength,%.5f" % LAMBDA1, "K-Alpha2 wavelength,%.5f" % LAMBDA2,
         "Ratio K-Alpha2/K-Alpha1,%.5f" % RATIO, "Data angle range,%.4f,%.4f" % (start, end),
         "Scan step size,%.4f" % step, "No. of points,%d" % n, "[Scan points]", "Angle,Intensity"]
    t += ["%.4f,%d" % (x, y) for x, y in zip(xs, ys)]
    write("si_cu.csv", "\n".join(t) + "\n", newline="\r\n")

    # JCAMP-DX (X++(Y..Y)), five counts a line.
    t = ["## TITLE= %s" % TITLE, "## JCAMP-DX= 4.24", "## DATA TYPE= X-RAY POWDER DIFFRACTION",
         "##$WAVELENGTH ALPHA1= %.6f" % LAMBDA1, "##$WAVELENGTH ALPHA2= %.6f" % LAMBDA2,
         "##$INTENSITY RATIO ALPHA2/ALPHA1= %.4f" % RATIO, "## XUNITS= DEGREES 2THETA", "## YUNITS= COUNTS",
         "## FIRSTX= %.4f" % start, "## LASTX= %.4f" % end, "## DELTAX= %.4f" % step, "## NPOINTS= %d" % n,
         "## XYDATA= X++<Y..Y>"]
    for k in range(0, n, 5):
        t.append("%9.3f " % xs[k] + "".join("%11.3f" % y for y in ys[k:k + 5]))
    t.append("## END=")
    write("si_cu.jcp", "\n".join(t) + "\n")

    # CPI scan.
    t = ["SIETRONICS XRD SCAN", "%.2f" % start, "%.2f" % end, "%.2f" % step, "Cu", "%.6f" % LAMBDA1,
         "1-JAN-2026", "1.0", TITLE, "SCANDATA"]
    t += ["%d" % y for y in ys]
    write("si_cu.cpi", "\n".join(t) + "\n", newline="\r\n")

    # GSAS STD and FXYE banks, constant wavelength, centidegrees.
    records = math.ceil(n / 10)
    t = [TITLE.ljust(80), "BANK 1 %d %d CONST %.2f %.2f 0 0 STD" % (n, records, 100 * start, 100 * step)]
    t[1] = t[1].ljust(80)
    t += ["".join("%2d%6d" % (1, y) for y in c).ljust(80) for c in chunks(ys, 10)]
    write("si_cu.gsa", "\n".join(t) + "\n")
    t = [TITLE.ljust(80), ("BANK 1 %d %d CONST %.2f %.2f 0 0 FXYE" % (n, n, 100 * start, 100 * step)).ljust(80)]
    t += [("%15.4f %15.4f %15.4f" % (100 * x, y, math.sqrt(y) if y > 0 else 1.0)).ljust(80) for x, y in zip(xs, ys)]
    write("si_cu.fxye", "\n".join(t) + "\n")

    # INSTRM=0: two text lines, the grid line with a title, counts ten a line.
    t = [TITLE, "2theta scan, counts", "%.3f %.3f %.3f silicon standard" % (start, step, end)]
    t += [" ".join("%d" % y for y in c) for c in chunks(ys, 10)]
    write("si_cu.dat", "\n".join(t) + "\n")


if __name__ == "__main__":
    main()
