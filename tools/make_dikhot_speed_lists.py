#!/usr/bin/python3
"""Line lists of the indexing speed checks: every crystal system switched on.

Each list is 20 to 30 lines of a known cell (cctbx, as tools/make_dikhot_patterns.py
builds them: reflections of d >= d_min as 2-theta at Cu K-alpha1, neighbours
within 0.02 deg. merged), with random errors of at most 0.01 deg. (uniform,
fixed seed) and an accepted error EPS of 0.02 deg.; the job switches on all six
systems, so that the triclinic search runs last over the volume of the cell.

Output: tests/data/dikhot/speed/<name>.job (run and checked by
tools/time_dikhot_lists.py; the solutions each job gave before the triclinic
search was sped up are beside them in tests/data/dikhot/speed/<name>.ucp)
Run: /usr/bin/python3 tools/make_dikhot_speed_lists.py  (from the top folder)
"""
import os
import random

from make_common import ROOT
from make_dikhot_patterns import SYSTEMS, lines_of, write_job

OUT = os.path.join(ROOT, "tests", "data", "dikhot", "speed")
CU = 1.540598

# name: cell, group, number of lines, limits (Amax Bmax Cmax VOLmin VOLmax BEmin BEmax)
LISTS = {
    "hexagonal_p": dict(cell=(3.2498, 3.2498, 5.2066, 90, 90, 120), group="P 63 m c", n_lines=22),
    "cubic_f": dict(cell=(5.6402, 5.6402, 5.6402, 90, 90, 90), group="F m -3 m", n_lines=20),
    "orthorhombic_p": dict(cell=(4.9614, 7.9671, 5.7404, 90, 90, 90), group="P m c n", n_lines=25),
    "rhombohedral": dict(cell=(4.7589, 4.7589, 12.991, 90, 90, 120), group="R -3 c :H", n_lines=24),
    "tetragonal_i": dict(cell=(3.7845, 3.7845, 9.5143, 90, 90, 90), group="I 41/a m d :2", n_lines=22),
    "tetragonal_p": dict(cell=(4.5937, 4.5937, 2.9587, 90, 90, 90), group="P 42/m n m", n_lines=25),
    "monoclinic_p": dict(cell=(7.3298, 6.1126, 8.6624, 90, 103.81, 90), group="P 1 21/c 1", n_lines=25),
    "monoclinic_c": dict(cell=(9.746, 8.899, 5.251, 90, 105.63, 90), group="C 1 2/c 1", n_lines=25),
}
LIMITS = (15, 15, 15, 0, 1000, 90, 125)


def write(name, p):
    tth = lines_of(p["cell"], p["group"], 0.9, CU)
    rng = random.Random(20261228 + sum(map(ord, name)))
    tth = sorted(t + rng.uniform(-0.01, 0.01) for t in tth)[:p["n_lines"]]
    job = dict(p, systems=" ".join(SYSTEMS), n=20, limits=LIMITS, eps=0.02)
    write_job(os.path.join(OUT, name + ".job"), "tools/make_dikhot_speed_lists.py", name, job, tth, CU)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, p in LISTS.items():
        write(name, p)


if __name__ == "__main__":
    main()
