#!/usr/bin/python3
"""Reference Z-matrices of a few molecules from Open Babel.

For each SMILES below, `obabel --gen3d` builds Cartesian coordinates (XYZ),
and `obabel -ixyz -ogzmat` turns those into a Z-matrix. Writes
tests/data/molecules/zmatrix_obabel.txt with, per molecule, the Cartesian
atoms and the Z-matrix rows: the references (1-based, 0 none) and the
distance, bond angle and dihedral as Open Babel prints them (dihedral in
[0, 360), with the IUPAC sign).

Run with /usr/bin/python3; needs Debian's openbabel package.
"""

import os
import re
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "tests", "data", "molecules", "zmatrix_obabel.txt")

MOLECULES = [
    ("water", "O"),
    ("ethanol", "CCO"),
    ("L-alanine", "C[C@@H](C(=O)O)N"),
    ("cyclohexane", "C1CCCCC1"),
    ("R-CHFClBr", "F[C@H](Cl)Br"),
    ("acetone", "CC(=O)C"),
]


def run(args, text=None):
    return subprocess.run(args, input=text, capture_output=True, text=True, check=True).stdout


def parse_gzmat(text):
    lines = text.splitlines()
    # Atom lines follow the charge/multiplicity line, up to "Variables:".
    start = next(i for i, l in enumerate(lines) if re.match(r"^\s*-?\d+\s+\d+\s*$", l)) + 1
    end = lines.index("Variables:")
    rows = [l.split() for l in lines[start:end] if l.strip()]
    values = {}
    for l in lines[end + 1:]:
        if "=" in l:
            k, v = l.split("=")
            values[k.strip()] = float(v)
    out = []
    for r in rows:
        refs = [int(r[i]) for i in (1, 3, 5) if i < len(r)]
        vals = [values[r[i]] for i in (2, 4, 6) if i < len(r)]
        refs += [0] * (3 - len(refs))
        vals += [0.0] * (3 - len(vals))
        out.append((r[0], refs, vals))
    return out


def main():
    version = run(["obabel", "-V"]).strip()
    with open(OUT, "w") as f:
        f.write("# Z-matrices from %s (obabel --gen3d -oxyz, then obabel -ixyz -ogzmat), "
                "written by tools/make_molecules_zmatrix.py\n" % version)
        f.write("# molecule NAME N; then N lines 'xyz SYMBOL x y z'; then N lines "
                "'z SYMBOL c1 c2 c3 distance angle dihedral'\n")
        for name, smiles in MOLECULES:
            xyz = run(["obabel", "-:" + smiles, "--gen3d", "-h", "-oxyz"])
            xyz_lines = xyz.splitlines()
            n = int(xyz_lines[0])
            atoms = [l.split() for l in xyz_lines[2:2 + n]]
            zm = parse_gzmat(run(["obabel", "-ixyz", "-ogzmat"], xyz))
            assert len(zm) == n and all(z[0] == a[0] for z, a in zip(zm, atoms))
            f.write("molecule %s %d\n" % (name, n))
            for a in atoms:
                f.write("xyz %s %s %s %s\n" % (a[0], a[1], a[2], a[3]))
            for sym, refs, vals in zm:
                f.write("z %s %d %d %d %.4f %.2f %.2f\n" % (sym, refs[0], refs[1], refs[2],
                                                          vals[0], vals[1], vals[2]))


if __name__ == "__main__":
    main()
