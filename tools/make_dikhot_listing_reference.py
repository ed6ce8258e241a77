#!/usr/bin/python3
"""The rows of the indexing listing as gfortran prints them.

Takes the edit descriptors of the solution rows from the indexing core
(namespace fmt of dikhot/core/dikhot_internal.h), writes a small Fortran
program that prints a set of values through each of them (REAL(4) reals,
default integers, an 8-character text), compiles it with gfortran and runs it.

Output: tests/data/dikhot/listing_formats.txt
  fmt <name>
  text <the edit descriptors>
  items <t:value> ...      (i integer, f real, a text with '_' for blanks)
  line <what gfortran wrote>
Run: /usr/bin/python3 tools/make_dikhot_listing_reference.py  (from the top folder)
"""
import os
import re
import subprocess
import tempfile

from make_common import ROOT

HEADER = os.path.join(ROOT, "dikhot", "core", "dikhot_internal.h")
OUT = os.path.join(ROOT, "tests", "data", "dikhot", "listing_formats.txt")

# name: value lists, one per printed line
CASES = {
    "row_first": [
        ["i:1", "i:-2", "i:3", "f:4.153065", "f:4.15308", "f:-0.0000149", "f:21.3784", "f:21.37835", "f:0.00049"],
        ["i:12", "i:0", "i:-10", "f:15.36118", "f:15.36115", "f:0.00002", "f:5.7487", "f:5.7487", "f:-0.0004"],
        ["i:3", "i:3", "i:3", "f:0.91799", "f:0.917995", "f:-0.000005", "f:114.0936", "f:114.0941", "f:-0.0005"],
    ],
    "row_shared": [
        ["i:2", "i:0", "i:0", "f:3.98356", "f:3.98355", "f:0.00001", "f:22.299", "f:22.2991", "f:-0.0001"],
    ],
    "row_further": [
        ["i:5", "i:1", "i:1", "f:1.04518", "f:0.0000049", "f:94.9535", "f:0.0025"],
        ["i:-1", "i:4", "i:-7", "f:123.45678", "f:-10.5", "f:179.9996", "f:-99.9996"],
    ],
    "row_unindexed": [
        ["i:0", "i:2", "i:0", "f:2.83344", "f:31.55", "f:-0.4135"],
    ],
    "row_unindexed_star": [
        ["i:1", "i:-1", "i:12", "f:12.345678", "f:7.1625", "f:89.98"],
    ],
    "summary_row": [
        ["f:5.4309", "f:5.4309", "f:5.4309", "f:90.0", "f:90.0", "f:90.0", "a:Cubic___", "f:160.184",
         "f:0.0", "f:11715.84", "f:10160.55", "i:20", "i:0"],
        ["f:18.994", "f:9.529", "f:6.855", "f:89.87", "f:92.33", "f:100.07", "a:Tricl.__", "f:1220.5744",
         "f:-0.02", "f:123456789.0", "f:31.44", "i:19", "i:-2"],
    ],
    "merit_m": [["i:20", "f:42014.94"], ["i:7", "f:9.95"], ["i:150", "f:123456.7"]],
    "merit_f": [["i:20", "f:9022.34", "f:0.00002842", "i:39"], ["i:5", "f:12.5", "f:0.0450", "i:12345"]],
    "discrepancy_q": [["f:3.621e-7"], ["f:0.0"], ["f:1.5e-3"], ["f:9.99996e-5"]],
}


def formats():
    text = open(HEADER).read()
    return dict(re.findall(r'inline constexpr const char\* (\w+) = "([^"]*)";', text))


def fortran_item(item):
    t, v = item.split(":", 1)
    if t == "i":
        return v
    if t == "f":
        return "real(%s, 4)" % (v if ("." in v or "e" in v) else v + ".0")
    return "'%s'" % v.replace("_", " ")


def main():
    fmts = formats()
    prog = ["program listing_formats", "  implicit none", "  open(10, file='out.txt', status='replace')"]
    order = []
    for name, rows in CASES.items():
        ftext = fmts[name].replace("'", "''")
        for row in rows:
            prog.append("  write(10, '%s') %s" % (ftext, ", ".join(fortran_item(x) for x in row)))
            order.append((name, row))
    prog += ["  close(10)", "end program listing_formats", ""]
    version = subprocess.run(["gfortran", "--version"], capture_output=True, text=True, check=True).stdout.splitlines()[0]
    with tempfile.TemporaryDirectory() as work:
        src = os.path.join(work, "listing_formats.f90")
        with open(src, "w") as f:
            f.write("\n".join(prog))
        subprocess.run(["gfortran", "-O0", "-ffree-line-length-none", "-o", os.path.join(work, "listing_formats"), src],
                       check=True)
        subprocess.run([os.path.join(work, "listing_formats")], cwd=work, check=True)
        lines = open(os.path.join(work, "out.txt")).read().split("\n")
    with open(OUT, "w") as f:
        f.write("# %s: tools/make_dikhot_listing_reference.py\n" % version)
        for (name, row), line in zip(order, lines):
            f.write("fmt %s\ntext %s\nitems %s\nline %s\n" % (name, fmts[name], " ".join(row), line))


if __name__ == "__main__":
    main()
