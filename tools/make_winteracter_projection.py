#!/usr/bin/python3
"""The 3-D surface's orthographic view by numpy, for the Winteracter kit's tests.

  /usr/bin/python3 tools/make_winteracter_projection.py

writes tests/data/winteracter/projection.txt: for each orientation "view
<rotation> <elevation>" (degrees), then "p x y z u v depth" for points of the
unit box [-0.5, 0.5]^3: the point turned about the vertical z by the rotation
(numpy rotation matrix), then seen by an eye at the elevation above the base
plane: u along the screen's right (the turned x axis), v along the screen's up
vector and depth along the line of sight, away from the eye (camera basis built
from the eye's direction with numpy cross products).
"""

import math
import os

import numpy as np

from make_common import ROOT, package_version

VIEWS = [(-90.0, 22.5), (0.0, 0.0), (30.0, 20.0), (135.0, 45.0), (-200.0, 10.0), (359.0, 89.0)]


def main():
    rng = np.random.default_rng(20261228)
    corners = [np.array([x, y, z]) for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
    points = corners + [rng.uniform(-0.5, 0.5, 3) for _ in range(12)]
    rows = ["# tools/make_winteracter_projection.py, python3-numpy %s" % package_version("python3-numpy")]
    for rotation, elevation in VIEWS:
        r, e = math.radians(rotation), math.radians(elevation)
        turn = np.array([[math.cos(r), -math.sin(r), 0], [math.sin(r), math.cos(r), 0], [0, 0, 1]])
        # the eye lies on the -y side of the turned box, elevation above its base
        forward = np.array([0.0, math.cos(e), -math.sin(e)])
        right = np.array([1.0, 0.0, 0.0])
        up = np.cross(right, forward)
        rows.append("view %r %r" % (rotation, elevation))
        for p in points:
            q = turn @ p
            rows.append("p %r %r %r %.12e %.12e %.12e" % (p[0], p[1], p[2], right @ q, up @ q, forward @ q))
    with open(os.path.join(ROOT, "tests", "data", "winteracter", "projection.txt"), "w") as out:
        out.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
