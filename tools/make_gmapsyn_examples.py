#!/usr/bin/python3
"""The bundled jobs of gmapsyn, from python3-cctbx.

Writes into examples/gmapsyn/:
  mono.inp, mono.fou: a monoclinic job (a made-up structure in P 1 21/c 1,
    beta = 110 degrees) whose map fourier computes; the reflections as
    tools/make_fourier_examples.py writes them (free-atom structure factors
    with the "it1992" form factors, d >= 0.70 A);
  si_ascii.asc: an ASCII map of silicon (the job of examples/fourier/si.inp):
    python3-cctbx's fft_map of the same structure factors on a 16 x 16 x 16
    grid, scaled by 1/V (no F000), in gmapsyn's ASCII map layout (the head
    items of a binary map, the space group by its Hall symbol, then the
    densities, z fastest, one line per (x, y));
  si.enl: the Si tetrahedron of si.bin (the atom on 8a and its four
    neighbours, by the numbers of the library's operators of F d -3 m).

Run: /usr/bin/python3 tools/make_gmapsyn_examples.py
"""

import os

import numpy as np
from cctbx import maptbx

from make_common import ROOT, package_version
from make_fourier_examples import DMIN, JOBS, structure_factors

OUT = os.path.join(ROOT, "examples", "gmapsyn")

MONO = dict(cell=(7.25, 5.62, 9.08, 90, 110, 90), group="P 1 21/c 1",
            atoms=[("Zn1", "Zn", (0.1012, 0.2205, 0.3110), 0.6),
                   ("S1", "S", (0.3421, 0.0520, 0.1203), 0.7),
                   ("O1", "O", (0.2230, 0.4120, 0.4710), 1.0),
                   ("O2", "O", (0.4180, 0.3030, 0.2840), 1.1)])
MONO_DMIN = 0.70
N = 16


def write_fou(path, symm, f, group, dmin):
    import math
    rows = sorted(zip(f.indices(), f.data()), key=lambda r: (symm.unit_cell().d(r[0]) * -1, r[0]))
    with open(path, "w") as out:
        out.write("# tools/make_gmapsyn_examples.py, python3-cctbx %s: mono, %s, d >= %.2f A\n"
                  % (package_version("python3-cctbx"), group, dmin))
        out.write("#   h   k   l       Fobs       Fcal      Phase(deg)\n")
        for h, fc in rows:
            amp = abs(fc)
            phi = math.degrees(math.atan2(fc.imag, fc.real))
            if amp < 1e-3:
                phi = 0.0
            out.write("%4d%4d%4d %10.4f %10.4f %10.2f\n" % (h[0], h[1], h[2], amp, amp, phi))
    return len(rows)


def mono():
    import make_fourier_examples as mfe
    saved = mfe.DMIN
    mfe.DMIN = MONO_DMIN
    symm, f = structure_factors(MONO)
    mfe.DMIN = saved
    n = write_fou(os.path.join(OUT, "mono.fou"), symm, f, MONO["group"], MONO_DMIN)
    with open(os.path.join(OUT, "mono.inp"), "w") as out:
        out.write("! A made-up monoclinic structure (beta = 110 degrees): its electron density\n")
        out.write("titl Zn S O2, P 21/c, beta = 110 deg (made up)\n")
        out.write("cell %.3f %.3f %.3f %d %d %d\n" % MONO["cell"])
        out.write("spgr P 1 21/c 1\n")
        for label, _, x, _ in MONO["atoms"]:
            out.write("atom %s %.4f %.4f %.4f\n" % (label, *x))
        out.write("four fobs\nfile fou mono.fou\ngrid 32 32 64\nfile bin\nscan 4\nlist atom\nlist dist 1.8 2.5\nend\n")
    print("mono.fou", n, "reflections")


def si_ascii():
    job = JOBS["si"]
    symm, f = structure_factors(job)
    cg = maptbx.crystal_gridding(unit_cell=symm.unit_cell(), space_group_info=symm.space_group_info(),
                                 pre_determined_n_real=(N, N, N))
    fmap = f.fft_map(crystal_gridding=cg)
    fmap.apply_volume_scaling()
    rho = fmap.real_map_unpadded().as_numpy_array().astype(np.float32)
    hall = symm.space_group_info().type().hall_symbol()
    a = job["cell"]
    lines = ["Silicon, Fd-3m (origin choice 2): cctbx fft_map on 16 x 16 x 16", "04.04",
             "%.4f %.4f %.4f" % a[:3], "%.3f %.3f %.3f" % a[3:], "F d -3 m", hall.strip(), "1",
             "Si Si 0.125 0.125 0.125 0.46 1.0",
             "si_ascii.inp", "si_ascii.bin", "si.fou", "",
             "1 2 3 4 5 0 6 0 0  0  2.0 2.0",
             "0.0 1.0 1 0.0 %.4f 0.0 0" % (1 / (2 * DMIN)),
             "%d %d %d %.7e %.7e 0 1 0 1 0 1 %.7e %.7e %.7e"
             % (N, N, N, rho.min(), rho.max(), 1 / N, 1 / N, 1 / N),
             "%.7e %.7e" % (rho.mean(), rho.std())]
    for i in range(N):
        for j in range(N):
            lines.append(" ".join("%.7e" % v for v in rho[i, j, :]))
    with open(os.path.join(OUT, "si_ascii.asc"), "w") as out:
        out.write("\n".join(lines) + "\n")
    print("si_ascii.asc", N, "cubed")


SI_ENL = """! Si tetrahedron of si.bin: atom, operator of F d -3 m, neighbours, their lines
! (operators 25, 73, 121 and 169 take the atom on 8a to its four neighbours)
1   1 4 2 3 4 5
1  25 1 1
1  73 1 1
1 121 1 1
1 169 1 1
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    mono()
    si_ascii()
    with open(os.path.join(OUT, "si.enl"), "w") as out:
        out.write(SI_ENL)


if __name__ == "__main__":
    main()
