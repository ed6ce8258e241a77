#!/usr/bin/python3
"""Times the plotting program's XRDML and UXD readers against xylib's xyconv (Debian
libxy-bin) on the files of bench/bench_plotvue_lab_files.cpp: a 100 000-point XRDML scan
(its intensities on one line) and a 10^6-line UXD scan.  Rounds are interleaved (each round
runs every reader once, in turn), and each run is a whole process: the driver
build/bench/time_plotvue_reader (its arrays sized to the file's points; it also prints its
own read time) and xyconv, whose output goes to /dev/null.  Prints the best and median
times and the ratios plotvue / xyconv.  Run from the repository root:
    /usr/bin/python3 tools/time_plotvue_lab_files.py [rounds]
"""
import os
import subprocess
import sys
import tempfile
import time

DRIVER = os.path.join("build", "bench", "time_plotvue_reader")


def count(i):
    return 100.0 + (i * 7919) % 90000


def write_xrdml(path):
    with open(path, "w") as out:
        out.write('<?xml version="1.0"?>\n<xrdMeasurements>\n<xrdMeasurement measurementType="Scan">\n<scan>\n'
                  '<dataPoints>\n<positions axis="2Theta" unit="deg">\n'
                  "<startPosition>5.0</startPosition>\n<endPosition>104.999</endPosition>\n</positions>\n"
                  '<commonCountingTime unit="seconds">1</commonCountingTime>\n<intensities unit="counts">')
        out.write(" ".join("%g" % count(i) for i in range(100000)))
        out.write("</intensities>\n</dataPoints>\n</scan>\n</xrdMeasurement>\n</xrdMeasurements>\n")


def write_uxd(path):
    with open(path, "w") as out:
        out.write("_FILEVERSION=1\n_DRIVE='COUPLED'\n_STEPTIME=1.0\n_STEPSIZE=0.000100\n_START=5.000000\n"
                  "_2THETA=5.000000\n_STEPCOUNT=1000000\n_COUNTS\n")
        out.write("".join("%10.0f\n" % count(i) for i in range(1000000)))


def timed(command):
    t = time.perf_counter()
    out = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return time.perf_counter() - t, out


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    folder = tempfile.mkdtemp()
    files = {"xrdml": (os.path.join(folder, "scan_100k.xrdml"), "13", 100000, write_xrdml),
             "uxd": (os.path.join(folder, "scan_1e6.uxd"), "9", 1000000, write_uxd)}
    for path, _, _, write in files.values():
        write(path)
    times = {}
    for _ in range(rounds):
        for kind, (path, fmt, points, _) in files.items():
            wall, out = timed([DRIVER, path, fmt, str(points)])
            read, n = out.split()
            assert int(n) == points, (kind, n)
            times.setdefault("plotvue " + kind, []).append(wall)
            times.setdefault("plotvue " + kind + " (read only)", []).append(float(read))
            wall, _ = timed(["xyconv", "-s", "-t", kind, path, "/dev/null"])
            times.setdefault("xyconv " + kind, []).append(wall)
    for k, v in times.items():
        print("%-28s best %.3f s  median %.3f s" % (k, min(v), sorted(v)[len(v) // 2]))
    for kind in files:
        print("ratio plotvue / xyconv (%s, best): whole processes %.2f, plotvue's read alone %.2f"
              % (kind, min(times["plotvue " + kind]) / min(times["xyconv " + kind]),
                 min(times["plotvue " + kind + " (read only)"]) / min(times["xyconv " + kind])))
    for path, _, _, _ in files.values():
        os.remove(path)
    os.rmdir(folder)


if __name__ == "__main__":
    main()
