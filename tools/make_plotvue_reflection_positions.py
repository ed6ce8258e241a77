#!/usr/bin/python3
"""Bragg positions of silicon (a = 5.43102 angstrom) for Cu Ka1 (1.54056 angstrom) from gemmi.

Writes plotvue/tests/data/reflection_positions_si.txt, the reference of the plotting
program's position list: per reflection h k l, 2theta (degrees), d (UnitCell.calculate_d),
Q = 2 pi / d, sin(theta)/lambda = 1 / (2 d) and 1/d.  Needs python3-gemmi (Debian).
"""
import math
import pathlib

import gemmi

A, WAVELENGTH = 5.43102, 1.54056
cell = gemmi.UnitCell(A, A, A, 90, 90, 90)
out = pathlib.Path(__file__).resolve().parent.parent / "plotvue/tests/data/reflection_positions_si.txt"
lines = [f"# silicon a = {A}, lambda = {WAVELENGTH}; d from gemmi {gemmi.__version__} UnitCell.calculate_d",
         "# h k l  2theta  d  Q  sin(theta)/lambda  1/d"]
for hkl in ([1, 1, 1], [2, 2, 0], [3, 1, 1], [4, 0, 0], [3, 3, 1], [4, 2, 2], [5, 1, 1], [4, 4, 0], [5, 3, 1], [6, 2, 0]):
    d = cell.calculate_d(hkl)
    two_theta = 2 * math.degrees(math.asin(WAVELENGTH / (2 * d)))
    lines.append(" ".join(str(i) for i in hkl) + f" {two_theta:.6f} {d:.8f} {2 * math.pi / d:.8f} {0.5 / d:.8f} {1 / d:.8f}")
out.write_text("\n".join(lines) + "\n")
print(out.read_text(), end="")
