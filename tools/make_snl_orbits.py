#!/usr/bin/python3
"""Orbits of a few positions in a few space groups, from gemmi, for the
annealing's animation frames (tests/data/global_search/orbits.txt).

Each block: a line "GROUP <symbol>|x y z" and the distinct images of the
position reduced into [0, 1), one per line."""
import gemmi

CASES = [
    ("P 21 21 21", (0.2013, 0.1377, 0.3921)),
    ("P 1 21/c 1", (0.1100, 0.2300, 0.3700)),
    ("P n m a", (0.2500, 0.2500, 0.1000)),
    ("C 1 2/c 1", (0.0000, 0.3000, 0.2500)),
    ("F m -3 m", (0.2500, 0.2500, 0.2500)),
]

def main():
    print("# tools/make_snl_orbits.py, gemmi %s" % gemmi.__version__)
    for symbol, xyz in CASES:
        sg = gemmi.SpaceGroup(symbol)
        ops = sg.operations()
        images = []
        for op in ops:
            p = op.apply_to_xyz(list(xyz))
            p = [c - int(c // 1) for c in p]
            p = [0.0 if abs(c - 1.0) < 1e-6 else c for c in p]
            if not any(sum(min(abs(a - b), 1 - abs(a - b)) for a, b in zip(p, q)) < 1e-4 for q in images):
                images.append(p)
        print("GROUP %s|%.4f %.4f %.4f" % (symbol, *xyz))
        for p in images:
            print("%.8f %.8f %.8f" % tuple(p))

main()
