#!/usr/bin/python3
"""Input files (.zuz04) of the indexing program's bundled examples and of its
tests, with lines from cctbx.

Each file is written in the layout the plotting program writes: comment lines
starting with "#" (the first names the tool and its versions), the data-file
line, "! INSTRM:" with a pattern-file format number, the title and the four
parameter lines, then one observed line per peak. The lines are the
reflections of a cell (cctbx miller.build_set of the cell in a space group,
d-spacings from uctbx) with d >= d_min, as 2-theta at the wavelength or as
d-spacings; reflections closer than 0.02 deg. 2-theta merge into one line at
their mean (tools/make_dikhot_patterns.py). A file may add a zero shift to
every 2-theta, which the program's zero-point search is to find.

Output: examples/indexing/<name>.zuz04 and tests/data/dikhot/zuz/<name>.zuz04
Run: /usr/bin/python3 tools/make_dikhot_examples.py  (from the top folder)
"""
import math
import os

from make_common import ROOT, package_version
from make_dikhot_patterns import lines_of

EXAMPLES = os.path.join(ROOT, "examples", "indexing")
TESTS = os.path.join(ROOT, "tests", "data", "dikhot", "zuz")
CU = 1.540598

# name: (folder, cell, group, d_min, systems, limits, wavelength, N, lines,
#        line 4, data type, zero shift, INSTRM)
FILES = {
    # Silicon (NIST SRM 640 cell), Cu K-alpha1; every system above monoclinic.
    "si": dict(folder=EXAMPLES, cell=(5.43088, 5.43088, 5.43088, 90, 90, 90), group="F d -3 m", d_min=0.8,
               systems="1 0 0 0 0 0", limits="25 25 25 0 1000 90 125", n=20, n_lines=20, line4="0.03 10.0"),
    # A monoclinic phase (P 1 21/c 1), the first 20 lines.
    "mono": dict(folder=EXAMPLES, cell=(7.3298, 6.1126, 8.6624, 90, 103.81, 90), group="P 1 21/c 1", d_min=2.2,
                 systems="0 0 0 0 1 0", limits="15 15 15 200 600 90 125", n=20, n_lines=20, line4="0.03 10.0"),
    # Rutile with a zero shift of -0.06 deg. 2-theta: the a-priori zero-point search.
    "rutile_zero": dict(folder=TESTS, cell=(4.5937, 4.5937, 2.9587, 90, 90, 90), group="P 42/m n m", d_min=0.9,
                        systems="0 1 0 0 0 0", limits="15 15 15 0 500 90 125", n=20, n_lines=25, zero=-0.06,
                        line4="0.02 10.0 0 1.0 0"),
    # LaB6 as d-spacings in increasing order, in the older layout's neighbour.
    "lab6_d": dict(folder=TESTS, cell=(4.15692, 4.15692, 4.15692, 90, 90, 90), group="P m -3 m", d_min=1.0,
                   systems="1 0 0 0 0 0", limits="10 10 10 0 500 90 125", n=15, n_lines=15, dtype=3,
                   line4="0.03 10.0", increasing=True),
}


def write(name, p):
    wavelength = p.get("wavelength", CU)
    tth = [t + p.get("zero", 0.0) for t in lines_of(p["cell"], p["group"], p["d_min"], wavelength)][:p["n_lines"]]
    dtype = p.get("dtype", 2)
    if dtype == 3:
        values = [wavelength / (2.0 * math.sin(math.radians(t / 2.0))) for t in tth]
        if p.get("increasing"):
            values = values[::-1]
        rows = ["%12.5f" % v for v in values]
    else:
        rows = ["%10.4f" % t for t in tth]
    version = "python3-cctbx %s" % package_version("python3-cctbx")
    os.makedirs(p["folder"], exist_ok=True)
    with open(os.path.join(p["folder"], name + ".zuz04"), "w") as f:
        f.write("# %s: tools/make_dikhot_examples.py, cell %s, %s\n"
                % (version, " ".join(map(str, p["cell"])), p["group"]))
        f.write("# zero shift added: %g deg. 2-theta\n" % p.get("zero", 0.0))
        f.write("! DATA FILE: %s.dat\n" % name)
        f.write("! INSTRM:%3d\n" % p.get("instrm", 0))
        f.write("%s, %s\n" % (name, p["group"]))
        f.write("%d %d %s\n" % (p["n"], dtype, p["systems"]))
        f.write("%s\n" % p["limits"])
        f.write("%.6f 0 0 0\n" % wavelength)
        f.write("%s\n" % p["line4"])
        for r in rows:
            f.write(r + "\n")


def main():
    for name, p in FILES.items():
        write(name, p)


if __name__ == "__main__":
    main()
