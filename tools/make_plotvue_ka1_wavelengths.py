#!/usr/bin/python3
"""Ka1 wavelengths of the Cu, Mo and Co anodes from xraylib's emission-line energies.

Writes plotvue/tests/data/ka1_wavelengths.txt, the reference of the doublet modes of
the plotting program's peak search (lambda = hc / E).  Needs python3-xraylib (Debian).
"""
import pathlib

import xraylib

HC_KEV_ANGSTROM = 12.398419843320026  # CODATA 2018, keV * angstrom

out = pathlib.Path(__file__).resolve().parent.parent / "plotvue/tests/data/ka1_wavelengths.txt"
lines = ["# anode  Ka1 wavelength (angstrom) = hc / E(Ka1), E from xraylib " + xraylib.__version__]
for symbol, z in (("Cu", 29), ("Mo", 42), ("Co", 27)):
    energy = xraylib.LineEnergy(z, xraylib.KA1_LINE)
    lines.append(f"{symbol} {HC_KEV_ANGSTROM / energy:.6f}")
out.write_text("\n".join(lines) + "\n")
print(out.read_text(), end="")
