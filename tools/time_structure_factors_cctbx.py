#!/usr/bin/python3
"""Times python3-cctbx's direct summation of the structure of
bench/bench_structure_factors.cpp (BM_stfac) beside the benchmark.

The structure: P n -3 n (origin choice 1), a = 12 A, 50 atoms in general
positions (O, Si, Fe in turn, with the benchmark's f' and f''), 5000
reflections with |h_i| <= 12 in the benchmark's order. cctbx computes F(h)
(structure_factors(algorithm="direct")); the benchmark computes F^2 with
and without derivatives. Runs alternate, three of each; the interpreter's
start is not timed. Prints the median time per reflection x atom x operator.

Run: /usr/bin/python3 tools/time_structure_factors_cctbx.py build/bench/bench_structure_factors
(without the path only cctbx is timed). Not a test.
"""

import json
import math
import statistics
import subprocess
import sys
import time

from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex

N_ATOMS, N_REFL, OPS = 50, 5000, 48


def frac(x):
    return x - math.floor(x)


def structure():
    sym = crystal.symmetry(unit_cell=(12, 12, 12, 90, 90, 90), space_group_symbol="P n -3 n :1")
    types = ["O", "Si", "Fe"]
    fp = {"O": (0.047, 0.032), "Si": (0.244, 0.330), "Fe": (-1.179, 3.204)}
    sc = flex.xray_scatterer()
    for i in range(N_ATOMS):
        t = types[i % 3]
        site = (frac(0.1234 + 0.61803399 * i), frac(0.4321 + 0.41421356 * i), frac(0.7771 + 0.73205081 * i))
        sc.append(xray.scatterer(label="%s%d" % (t, i + 1), site=site, u=adptbx.b_as_u(0.4 + 0.02 * i),
                                 scattering_type=t, fp=fp[t][0], fdp=fp[t][1]))
    xs = xray.structure(crystal_symmetry=sym, scatterers=sc)
    xs.scattering_type_registry(table="it1992")
    return xs


def reflections(xs):
    hs = [(a, b, c) for a in range(-12, 13) for b in range(-12, 13) for c in range(-12, 13) if (a, b, c) != (0, 0, 0)]
    hs.sort(key=lambda h: h[0] ** 2 + h[1] ** 2 + h[2] ** 2)  # stable, as the benchmark's
    return miller.set(crystal_symmetry=xs, indices=flex.miller_index(hs[:N_REFL]), anomalous_flag=True)


def time_cctbx(xs, ms):
    t0 = time.perf_counter()
    ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc()
    return time.perf_counter() - t0


def time_bench(path):
    out = subprocess.run([path, "--benchmark_filter=BM_stfac", "--benchmark_format=json"],
                         capture_output=True, text=True, check=True)
    res = json.loads(out.stdout)["benchmarks"]
    return {b["label"]: b["s_per_refl_atom_op"] for b in res}


def main():
    xs = structure()
    ms = reflections(xs)
    items = N_REFL * N_ATOMS * OPS
    cctbx_times, bench_times = [], []
    for _ in range(3):
        cctbx_times.append(time_cctbx(xs, ms) / items)
        if len(sys.argv) > 1:
            bench_times.append(time_bench(sys.argv[1]))
    print("cctbx direct summation: %.2f ns per reflection x atom x operator" % (1e9 * statistics.median(cctbx_times)))
    for label in (bench_times[0] if bench_times else {}):
        t = statistics.median(b[label] for b in bench_times)
        print("stfac %s: %.2f ns per reflection x atom x operator" % (label, 1e9 * t))


if __name__ == "__main__":
    main()
