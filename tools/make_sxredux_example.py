#!/usr/bin/python3
"""The data-reduction program's bundled job and its merge references.

Simulates a single-crystal data set of alpha-quartz (P 32 2 1, a = 4.9134,
c = 5.4052 A; Si on 3a at x,0,2/3 and O on 6c, isotropic U) measured with
Mo K-alpha (0.71073 A) to d = 0.75 A: python3-cctbx intensities |Fc|^2 of
the free atoms, expanded to every index of the full sphere (h and -h apart),
each measured once, twice or three times with Poisson counting noise on a
flat background (numpy, fixed seed), a few outliers, and some measurements of
the systematically absent 00l, l not 3n. The observations are shuffled and
written in the ShelX-like layout (3i4,2f8.2) ending with 0 0 0.

Writes
  examples/sxredux/quartz.red, examples/sxredux/quartz.hkl: the job;
  tests/data/sxredux/merge_quartz.txt: what the merge must give, keyed by the
    class representative of each reflection (the largest of its equivalents
    and their opposites, compared as integer triples):
      group h k l <I> sigma count      <I>: cctbx merge_equivalents()
                                        (1/sigma^2 weights); sigma: the
                                        larger of the scatter about <I> and
                                        the mean sigma of the members (numpy)
      powder h k l mult F sigF         cctbx multiplicities() and
                                        f_sq_as_f("crystals"): F = sqrt(<I>),
                                        sigF = sigma/(2F) where <I> >= sigma
                                        (below, that conversion gives sigma)
      totals n_read groups with_equiv absences r_int r_w avg_sigma
                                        absences: cctbx is_sys_absent;
                                        r_int: cctbx r_int() over the groups
                                        of two or more (the same as the
                                        numpy sum); r_w and avg_sigma numpy

The merge values are computed from the numbers as written to the file (two
decimals), after the program's replacement of small values (an intensity
below 0.0001 becomes 0.0001; a sigma below 0.00001 becomes the square root of
the absolute intensity).

Run: /usr/bin/python3 tools/make_sxredux_example.py
"""

import os

import numpy as np
from cctbx import crystal, miller, xray
from cctbx.array_family import flex

from make_common import ROOT, package_version

SEED = 20050312
DMIN = 0.75
WAVE = 0.71073
CELL = (4.9134, 4.9134, 5.4052, 90.0, 90.0, 120.0)
GROUP = "P 32 2 1"
BACKGROUND = 40.0
TOP = 30000.0  # the strongest intensity


def structure():
    cs = crystal.symmetry(unit_cell=CELL, space_group_symbol=GROUP)
    return xray.structure(crystal_symmetry=cs, scatterers=flex.xray_scatterer([
        xray.scatterer("Si1", (0.4697, 0.0, 2.0 / 3.0), u=0.0066, scattering_type="Si"),
        xray.scatterer("O1", (0.4135, 0.2669, 0.7858), u=0.0131, scattering_type="O")]))


def simulate(xs, rng):
    fc = xs.structure_factors(d_min=DMIN, anomalous_flag=True, algorithm="direct").f_calc()
    p1 = fc.as_intensity_array().expand_to_p1()
    idx = list(p1.indices())
    itrue = np.array(p1.data())
    itrue *= TOP / itrue.max()
    obs = []
    for h, it in zip(idx, itrue):
        for _ in range(rng.choice([1, 1, 2, 3])):
            obs.append((h, it))
    # Measurements of systematic absences (true intensity 0).
    for l in (1, 2, 4, 5, -1, -2, -4, -5, 7, -7):
        obs.append(((0, 0, l), 0.0))
    rows = []
    for h, it in obs:
        counts = rng.poisson(it + BACKGROUND)
        inten = counts - BACKGROUND
        sigma = np.sqrt(counts + BACKGROUND)
        rows.append([h, float(inten), float(sigma)])
    # A few outliers: one of several measurements far off.
    strong = [i for i, r in enumerate(rows) if r[1] > 2000.0]
    for i in rng.choice(strong, size=6, replace=False):
        rows[i][1] *= 1.9
    order = rng.permutation(len(rows))
    return [rows[i] for i in order]


def as_written(rows):
    """The rows as the file holds them and the program corrects them."""
    out = []
    for h, inten, sigma in rows:
        i = float("%.2f" % inten)
        s = float("%.2f" % sigma)
        i32 = float(np.float32(i))
        s32 = float(np.float32(s))
        if i32 < float(np.float32(0.0001)):
            i32 = float(np.float32(0.0001))
        if s32 < float(np.float32(0.00001)):
            s32 = float(np.float32(np.sqrt(abs(i32))))
        out.append((h, i32, s32))
    return out


def representative(sg, h):
    eq = miller.sym_equiv_indices(sg, h)
    cands = []
    for e in eq.indices():
        hh = e.h()
        cands.append(tuple(hh))
        cands.append(tuple(-x for x in hh))
    return max(cands)


def write_job(rows):
    folder = os.path.join(ROOT, "examples", "sxredux")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "quartz.red"), "w") as f:
        f.write("Alpha-quartz, Mo K-alpha, simulated from the structure (P 32 2 1)\n")
        f.write("FILE  quartz.hkl\n")
        f.write("CODE  quartz\n")
        f.write("! written by tools/make_sxredux_example.py (python3-cctbx intensities, numpy noise)\n")
        f.write("! cell, wavelength and space group of the data\n")
        f.write("CELL   4.9134  4.9134  5.4052  90.0  90.0  120.0\n")
        f.write("WAVE   0.71073\n")
        f.write("SPGR   P 32 2 1\n")
        f.write("HKL_T  0\n")
        f.write("WARN   0.25\n")
    with open(os.path.join(folder, "quartz.hkl"), "w") as f:
        for h, inten, sigma in rows:
            f.write("%4d%4d%4d%8.2f%8.2f\n" % (h[0], h[1], h[2], inten, sigma))
        f.write("%4d%4d%4d%8.2f%8.2f\n" % (0, 0, 0, 0.0, 0.0))


def write_references(xs, rows):
    sg = xs.space_group()
    data = as_written(rows)
    absent = [r for r in data if sg.is_sys_absent(r[0])]
    kept = [r for r in data if not sg.is_sys_absent(r[0])]
    ms = miller.array(
        miller.set(xs.crystal_symmetry(), flex.miller_index([r[0] for r in kept]), anomalous_flag=False),
        data=flex.double([r[1] for r in kept]), sigmas=flex.double([r[2] for r in kept]))
    merged = ms.merge_equivalents(algorithm="gaussian")
    marr = merged.array()
    by_class = {}
    for r in kept:
        by_class.setdefault(representative(sg, r[0]), []).append(r)
    lines = []
    sum_a = sum_b = sum_c = sum_e = 0.0
    with_equiv = 0
    sigmas = []
    means = {}
    for h, mean in zip(marr.indices(), marr.data()):
        key = representative(sg, h)
        members = by_class[key]
        i = np.array([m[1] for m in members])
        s = np.array([m[2] for m in members])
        w = (1.0 / s ** 2) / np.sum(1.0 / s ** 2)
        assert abs(np.sum(w * i) - mean) <= 1e-9 * max(1.0, abs(mean))
        s1 = np.sqrt(np.sum(w * (mean - i) ** 2))
        s2 = np.mean(s)
        sigma = s1 if s1 >= s2 else s2
        sigmas.append(sigma)
        means[key] = (mean, sigma)
        if len(members) > 1:
            S = np.sum(1.0 / s ** 2)
            sum_a += np.sum(np.abs(mean - i))
            sum_b += np.sum(i)
            sum_c += np.sum((mean - i) ** 2 / (s ** 2 * S))
            sum_e += np.sum((i / s) ** 2 / S)
            with_equiv += len(members)
        lines.append("group %d %d %d %.9g %.9g %d" % (key + (mean, sigma, len(members))))
    # R-internal from cctbx, over the classes measured more than once.
    multi = [r for r in kept if len(by_class[representative(sg, r[0])]) > 1]
    ms_multi = miller.array(
        miller.set(xs.crystal_symmetry(), flex.miller_index([r[0] for r in multi]), anomalous_flag=False),
        data=flex.double([r[1] for r in multi]), sigmas=flex.double([r[2] for r in multi]))
    r_int = ms_multi.merge_equivalents(algorithm="gaussian").r_int()
    assert abs(r_int - sum_a / max(sum_b, 1.0)) < 1e-12
    r_w = np.sqrt(sum_c / max(sum_e, 1.0))
    # Powder-style lines: multiplicities and F, sigma(F).
    keys = sorted(means)
    pa = miller.array(
        miller.set(xs.crystal_symmetry(), flex.miller_index(keys), anomalous_flag=False),
        data=flex.double([means[k][0] for k in keys]), sigmas=flex.double([means[k][1] for k in keys]))
    pa.set_observation_type_xray_intensity()
    fa = pa.f_sq_as_f(algorithm="crystals")
    mult = pa.multiplicities().data()
    for k, m, f, sf in zip(keys, mult, fa.data(), fa.sigmas()):
        lines.append("powder %d %d %d %d %.9g %.9g" % (k + (m, f, sf)))
    lines.append("totals %d %d %d %d %.9g %.9g %.9g" % (
        len(data), marr.size(), with_equiv, len(absent), 100.0 * r_int, 100.0 * r_w, np.mean(sigmas)))
    path = os.path.join(ROOT, "tests", "data", "sxredux", "merge_quartz.txt")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("# python3-cctbx %s, python3-numpy %s: tools/make_sxredux_example.py\n" % (
            package_version("python3-cctbx"), package_version("python3-numpy")))
        f.write("\n".join(lines) + "\n")


def main():
    rng = np.random.default_rng(SEED)
    xs = structure()
    rows = simulate(xs, rng)
    write_job(rows)
    write_references(xs, rows)


if __name__ == "__main__":
    main()
