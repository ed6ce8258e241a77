#!/usr/bin/python3
"""The orientation of gmapsyn's isosurface after sequences of mouse drags, by numpy matrix
products, for fourier/graf/plot_tests/test_gmapsyn_iso.cpp.

A drag of (dx, dy) plot units in a frame of width w and height h turns the view by
ax = 45 dx / w and ay = 45 dy / h degrees: the left button about y by ax, then about x by
-ay; the right button about z by -ax, then zooms by 1.05 (dy > 0) or 0.95 (dy < 0).  The
rotations are the viewer's:
  about x: (x, c y + s z, -s y + c z); about y: (c x - s z, y, s x + c z);
  about z: (c x + s y, -s x + c y, z)
and each new turn M multiplies the orientation from the left (R <- M R).

Writes tests/data/gmapsyn/iso_rotation.txt: per case a line "case <name> <w> <h>", its drag
lines "drag <button> <dx> <dy>", then "rotation" with the nine entries of R (rows) and
"scale" with the product of the zooms.
"""
import math
import os

import numpy as np


def rx(t):
    c, s = math.cos(math.radians(t)), math.sin(math.radians(t))
    return np.array([[1, 0, 0], [0, c, s], [0, -s, c]])


def ry(t):
    c, s = math.cos(math.radians(t)), math.sin(math.radians(t))
    return np.array([[c, 0, -s], [0, 1, 0], [s, 0, c]])


def rz(t):
    c, s = math.cos(math.radians(t)), math.sin(math.radians(t))
    return np.array([[c, s, 0], [-s, c, 0], [0, 0, 1]])


CASES = [
    ("across_the_frame", 8.0, 6.0, [(1, 8.0, 0.0)]),
    ("up_the_frame", 8.0, 6.0, [(1, 0.0, 6.0)]),
    ("diagonal_steps", 10.0, 4.0, [(1, 0.5, 0.25), (1, 0.5, 0.25), (1, -0.3, 0.1), (1, 0.0, -0.4)]),
    ("right_turns_and_zooms", 6.0, 6.0, [(2, 1.5, 0.3), (2, -0.5, -0.2), (2, 0.0, 1.0), (2, 2.0, 0.0)]),
    ("both_buttons", 12.0, 9.0, [(1, 3.0, -1.0), (2, 1.0, 2.0), (1, -2.0, 4.5), (3, 5.0, 5.0), (2, -3.0, -1.0)]),
]


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(top, "tests", "data", "gmapsyn", "iso_rotation.txt")
    lines = []
    for name, w, h, drags in CASES:
        r = np.eye(3)
        scale = 1.0
        lines.append(f"case {name} {w} {h}")
        for button, dx, dy in drags:
            lines.append(f"drag {button} {dx} {dy}")
            ax, ay = dx * 45 / w, dy * 45 / h
            if button == 1:
                if dx != 0:
                    r = ry(ax) @ r
                if dy != 0:
                    r = rx(-ay) @ r
            elif button == 2:
                if dx != 0:
                    r = rz(-ax) @ r
                if dy != 0:
                    scale *= 1.05 if dy > 0 else 0.95
        lines.append("rotation " + " ".join(f"{v:.9f}" for v in r.flatten()))
        lines.append(f"scale {scale:.9f}")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
