"""Helpers shared by the tools/make_chem_scatt_*.py table generators.

Run the generators with /usr/bin/python3 (the Debian interpreter that sees
python3-cctbx, python3-periodictable, python3-ase and python3-pymatgen).
"""

import os
from decimal import Decimal

import numpy as np

# Re-exported: the generators import package_version from here.
from make_common import ROOT, package_version

TESSLIB = os.path.join(ROOT, "tesslib")
FIXTURES = os.path.join(ROOT, "tests", "data", "chem_scatt")


def f32(value):
    """Shortest decimal text that reads back as the same 32-bit float.

    The Debian libraries keep these tables in single precision; the shortest
    round-trip text of a stored float is the number as the source prints it.
    """
    return np.format_float_positional(np.float32(value), unique=True, trim="-")


def dec(text):
    """A decimal text written without exponent and without trailing zeros."""
    d = Decimal(text).normalize()
    s = format(d, "f")
    return "0" if s in ("-0", "0") else s


def scaled(text, factor):
    """Decimal text times an exact decimal factor, without binary rounding."""
    return dec(str(Decimal(text) * Decimal(factor)))


def cfloat(text):
    """C++ float literal for a decimal text ("49700" -> "49700.0f")."""
    s = dec(text)
    if "." not in s:
        s += ".0"
    return s + "f"


def ctext(text, width):
    """C++ string literal of a text blank-padded to its fixed width."""
    if len(text) > width:
        raise ValueError(f"text {text!r} is longer than {width}")
    return '"' + text.ljust(width) + '"'


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii") as f:
        f.write(text)
    print("wrote", os.path.relpath(path, ROOT))
