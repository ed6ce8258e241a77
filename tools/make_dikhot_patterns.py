#!/usr/bin/python3
"""Powder line lists of known cells for the indexing tests, from cctbx.

For each pattern, the reflections of the cell with d >= d_min are built with
miller.build_set (cctbx.crystal.symmetry of the cell and a space group: the
highest Laue group of the system gives the list without absences, a space
group with absences the list with them). Each reflection becomes a 2-theta at
the wavelength (uctbx d-spacings); reflections closer than 0.02 deg. 2-theta
merge into one observed line at their mean. A pattern may then get a zero
shift added to every line, random errors (normal, fixed seed) and impurity
lines, and keeps its first n_lines lines.

Each pattern is written as a job file of the console driver (the older layout
of the indexing input, 2-theta data), under a header line naming the tool:
  # <tool and versions>
  title
  N 2 cubic tetragonal hexagonal orthorhombic monoclinic triclinic
  Amax Bmax Cmax VOLmin VOLmax BEmin BEmax
  wavelength 0 0 0
  EPS FOM impurities zero-switch zero-refinement
  2theta (one line per peak)

Output: tests/data/dikhot/<name>.job
Run: /usr/bin/python3 tools/make_dikhot_patterns.py  (from the top folder)
"""
import math
import os
import random

from cctbx import crystal, miller

from make_common import ROOT, package_version

OUT = os.path.join(ROOT, "tests", "data", "dikhot")
WAVELENGTH = 1.540598

SYSTEMS = ("cubic", "tetragonal", "hexagonal", "orthorhombic", "monoclinic", "triclinic")


def lines_of(cell, group, d_min, wavelength, merge=0.02):
    sym = crystal.symmetry(unit_cell=cell, space_group_symbol=group)
    ms = miller.build_set(sym, anomalous_flag=False, d_min=d_min)
    tth = sorted(2.0 * math.degrees(math.asin(wavelength / (2.0 * d)))
                 for d in ms.d_spacings().data())
    merged = []
    group_of = []
    for t in tth:
        if group_of and t - group_of[-1] < merge:
            group_of.append(t)
            merged[-1] = sum(group_of) / len(group_of)
        else:
            group_of = [t]
            merged.append(t)
    return merged


# name: cell, group, d_min, systems, limits, N, n_lines, EPS, options
PATTERNS = {
    # Silicon, F d -3 m: the face-centred absences (Mo K-alpha1, for 20 lines).
    "silicon": dict(cell=(5.4309, 5.4309, 5.4309, 90, 90, 90), group="F d -3 m", d_min=0.5,
                    wavelength=0.709300, systems="cubic", n=20, n_lines=22),
    # LaB6 (P m -3 m, no absences) with a zero shift of +0.02 deg. refined away.
    "lab6_zero": dict(cell=(4.15692, 4.15692, 4.15692, 90, 90, 90), group="P m -3 m", d_min=0.85,
                      systems="cubic", n=20, n_lines=24, zero=0.02, zero_refine=1),
    # Rutile, P 42/m n m.
    "rutile": dict(cell=(4.5937, 4.5937, 2.9587, 90, 90, 90), group="P 42/m n m", d_min=0.9,
                   systems="tetragonal", n=20, n_lines=25, limits=(15, 15, 15, 0, 1000, 90, 125)),
    # ZnO, P 63 m c, with small random errors.
    "zno": dict(cell=(3.2498, 3.2498, 5.2066, 90, 90, 120), group="P 63 m c", d_min=0.9,
                systems="hexagonal", n=20, n_lines=22, noise=0.004, limits=(15, 15, 15, 0, 1000, 90, 125)),
    # Corundum, R -3 c (hexagonal axes): the rhombohedral absences.
    "corundum": dict(cell=(4.7589, 4.7589, 12.991, 90, 90, 120), group="R -3 c :H", d_min=1.0,
                     systems="hexagonal", n=20, n_lines=24, limits=(15, 15, 15, 0, 1000, 90, 125)),
    # ZnO again with the triclinic search alone, in a narrow volume window.
    "zno_triclinic": dict(cell=(3.2498, 3.2498, 5.2066, 90, 90, 120), group="P 63 m c", d_min=0.9,
                          systems="triclinic", n=20, n_lines=22, noise=0.004, eps=0.02,
                          limits=(15, 15, 15, 44, 52, 90, 125)),
    # An orthorhombic phase: aragonite (P m c n), with one impurity line.
    "aragonite": dict(cell=(4.9614, 7.9671, 5.7404, 90, 90, 90), group="P m c n", d_min=1.3,
                      systems="orthorhombic", n=20, n_lines=26, impurity=[31.55], impurities=1,
                      limits=(15, 15, 15, 0, 1000, 90, 125)),
    # The monoclinic cell of the reference box test, P 1 2/m 1, first 20 lines.
    "monoclinic": dict(cell=(15.587, 3.798, 9.1141, 90, 99.765, 90), group="P 1 2/m 1", d_min=2.0,
                       systems="monoclinic", n=20, n_lines=20, limits=(20, 20, 20, 300, 1000, 90, 125)),
    # The triclinic cell of the reference coefficients (V = 1220.6 A^3), P -1.
    "triclinic": dict(cell=(19.704818, 9.5290005, 6.8549997, 90.129996, 92.182995, 108.36346), group="P -1",
                      d_min=3.0, systems="triclinic", n=20, n_lines=20, eps=0.01,
                      limits=(25, 25, 25, 0, 2500, 90, 125)),
}


def write(name, p):
    wavelength = p.get("wavelength", WAVELENGTH)
    tth = lines_of(p["cell"], p["group"], p["d_min"], wavelength)
    rng = random.Random(20240611 + sum(map(ord, name)))
    if p.get("noise"):
        tth = [t + rng.gauss(0.0, p["noise"]) for t in tth]
    tth = [t + p.get("zero", 0.0) for t in tth]
    tth = sorted(tth + p.get("impurity", []))[:p["n_lines"]]
    write_job(os.path.join(OUT, name + ".job"), "tools/make_dikhot_patterns.py", name, p, tth, wavelength)


def write_job(path, tool, name, p, tth, wavelength):
    """One job file of the console driver: pattern p's switches, limits and
    line-4 values, and the 2-theta lines tth."""
    flags = " ".join("1" if s in p["systems"].split() else "0" for s in SYSTEMS)
    limits = p.get("limits", (25, 25, 25, 0, 2500, 90, 125))
    version = "python3-cctbx %s" % package_version("python3-cctbx")
    with open(path, "w") as f:
        f.write("# %s: %s, cell %s, %s\n" % (version, tool, " ".join(map(str, p["cell"])), p["group"]))
        f.write("%s\n" % name)
        f.write("%d 2 %s\n" % (p["n"], flags))
        f.write("%s\n" % " ".join("%g" % v for v in limits))
        f.write("%.6f 0 0 0\n" % wavelength)
        f.write("%g %g %d %g %d\n" % (p.get("eps", 0.03), p.get("fom", 10), p.get("impurities", 0), 0.0,
                                      p.get("zero_refine", 0)))
        for t in tth:
            f.write("%10.4f\n" % t)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, p in PATTERNS.items():
        write(name, p)


if __name__ == "__main__":
    main()
