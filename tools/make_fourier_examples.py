#!/usr/bin/python3
"""Reflection files of the Fourier program's bundled jobs, from python3-cctbx.

Writes examples/fourier/si.fou (silicon, F d -3 m origin choice 2, a = 5.431 A,
Si on 8a at 1/8,1/8,1/8) and examples/fourier/nacl.fou (rock salt, F m -3 m,
a = 5.640 A, Na on 4a, Cl on 4b): one unique reflection per line with
h k l |F| |F| phase(degrees), structure factors of the free atoms with the
International Tables X-ray form factors (cctbx "it1992") and isotropic B,
computed directly (no FFT), for every reflection with d >= 0.50 A.

Run: /usr/bin/python3 tools/make_fourier_examples.py
"""

import math
import os

from cctbx import crystal, miller, xray
from cctbx.array_family import flex

from make_common import ROOT, package_version

DMIN = 0.50

JOBS = {
    "si": dict(cell=(5.431, 5.431, 5.431, 90, 90, 90), group="F d -3 m :2",
               atoms=[("Si", "Si", (0.125, 0.125, 0.125), 0.46)]),
    "nacl": dict(cell=(5.640, 5.640, 5.640, 90, 90, 90), group="F m -3 m",
                 atoms=[("Na", "Na", (0.0, 0.0, 0.0), 1.6),
                        ("Cl", "Cl", (0.5, 0.5, 0.5), 1.2)]),
}


def structure_factors(job):
    symm = crystal.symmetry(unit_cell=job["cell"], space_group_symbol=job["group"])
    scatterers = flex.xray_scatterer()
    for label, kind, site, b in job["atoms"]:
        scatterers.append(xray.scatterer(label=label, site=site, b=b, scattering_type=kind))
    structure = xray.structure(crystal_symmetry=symm, scatterers=scatterers)
    structure.scattering_type_registry(table="it1992")
    mset = miller.build_set(crystal_symmetry=symm, anomalous_flag=False, d_min=DMIN)
    f = mset.structure_factors_from_scatterers(xray_structure=structure, algorithm="direct").f_calc()
    return symm, f


def main():
    version = package_version("python3-cctbx")
    for code, job in JOBS.items():
        symm, f = structure_factors(job)
        rows = sorted(zip(f.indices(), f.data()), key=lambda r: (symm.unit_cell().d(r[0]) * -1, r[0]))
        path = os.path.join(ROOT, "examples", "fourier", code + ".fou")
        with open(path, "w") as out:
            out.write("# tools/make_fourier_examples.py, python3-cctbx %s: %s, %s, d >= %.2f A\n"
                      % (version, code, job["group"], DMIN))
            out.write("#   h   k   l       Fobs       Fcal      Phase(deg)\n")
            for h, fc in rows:
                amp = abs(fc)
                phi = math.degrees(math.atan2(fc.imag, fc.real))
                if amp < 1e-3:
                    phi = 0.0
                out.write("%4d%4d%4d %10.4f %10.4f %10.2f\n" % (h[0], h[1], h[2], amp, amp, phi))
        print(path, f.size(), "reflections")


if __name__ == "__main__":
    main()
