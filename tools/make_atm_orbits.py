#!/usr/bin/python3
"""Orbits of the corundum atoms (R -3 c, hexagonal axes) from python3-gemmi,
for the atom coordinate file's check: one line per image, "label x y z",
each coordinate in [0, 1).

Usage: make_atm_orbits.py > tests/data/pravon/structure_files/corundum_orbits.txt
"""
import gemmi

sg = gemmi.SpaceGroup("R -3 c:H")
ops = sg.operations()
print("# python3-gemmi", gemmi.__version__, "orbits of R -3 c:H; tools/make_atm_orbits.py")
for label, xyz in (("Al", (0.0, 0.0, 0.35216)), ("O", (0.30624, 0.0, 0.25))):
    seen = []
    for op in ops:
        p = [v % 1.0 for v in op.apply_to_xyz(list(xyz))]
        p = [0.0 if abs(v - 1.0) < 1e-6 else v for v in p]
        if not any(max(min(abs(a - b), 1 - abs(a - b)) for a, b in zip(p, q)) < 1e-4 for q in seen):
            seen.append(p)
    for p in seen:
        print(label, "%.6f %.6f %.6f" % tuple(p))
