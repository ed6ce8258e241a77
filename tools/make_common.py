"""Helpers shared by the tools/make_*.py fixture and table generators.

Run the generators with /usr/bin/python3 (the Debian interpreter that sees
the python3-* oracle packages).
"""

import os
import subprocess

import numpy as np

# The top folder of the tree.
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def package_version(name):
    """Installed version of a Debian package, as dpkg reports it."""
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name],
                         capture_output=True, text=True, check=True)
    return out.stdout.strip()


def f32(x):
    """x rounded to a 32-bit real, as the library stores it."""
    return float(np.float32(x))
