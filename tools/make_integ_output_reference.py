#!/usr/bin/python3
"""Agreement factors of integrated data and the merge of equivalent reflections.

Agreement: for given observed and calculated values (overlap groups written
as negative members before their observation, unobserved and excluded
reflections, twin-domain fractions, half-wavelength companions, the three
weighting schemes, the chi-squared rescaling) the factors RF, RF2, RF2w and
chi-squared of the phase and of its fundamental and satellite reflections,
computed with numpy from their definitions.

Merge: a Fourier file of equivalent reflections of a tetragonal phase (with
Friedel pairs), grouped by cctbx's symmetry equivalence; the weighted means,
their sigmas, R-internal, R-weighted and the mean sigma from their
definitions, and, as a peer, cctbx miller.array.merge_equivalents().r_int()
on the same groups (its R-internal is sum |Fo - <Fo>| / sum Fo over the groups
of more than one member with the same weighted mean, so the two agree; cctbx
keeps no floor of 1 on the denominator).

Run:  /usr/bin/python3 tools/make_integ_output_reference.py
Writes tests/data/pravon/integ/output_reference.txt and tests/data/pravon/integ/merge.fou
"""
import importlib.metadata as md
import math
import os

import numpy as np
from cctbx import crystal, miller
from cctbx.array_family import flex

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "pravon", "integ")

# One phase's reflections: h k l ivk fobs sigm ff corr icod ff_half corr_half
REFLECTIONS = [
    (1, 0, 0, 0, 120.0, 4.0, 100.0, 0.95, 1, 10.0, 0.9),
    (0, 1, 1, 0, -1.0, 0.0, 30.0, 0.9, 2, 0.0, 1.0),
    (1, 1, 0, 0, 95.0, 5.0, 60.0, 0.97, 1, 5.0, 0.95),
    (2, 0, 0, 0, 1.0, 2.0, 8.0, 1.0, 1, 0.0, 1.0),     # unobserved
    (2, 1, 0, 0, 40.0, 3.0, 35.0, 0.99, 0, 0.0, 1.0),  # excluded
    (1, 0, 0, 1, 20.0, 1.5, 18.0, 1.0, 1, 0.0, 1.0),   # satellites
    (1, 1, 0, 2, 12.0, 1.0, 14.0, 1.0, 2, 0.0, 1.0),
    (2, 1, 1, 0, 70.0, 3.5, 72.0, 0.98, 2, 3.0, 1.0),
]
SCALES = {1: 1.1, 2: 0.7}
HALF = 0.05


def agreement(sub, iwg, rmub, rmuc, chi2_before, flipping, n_refined):
    sums = {g: dict(sf=0.0, s2=0.0, sw=0.0, f2w=0.0) for g in ("all", "fund", "sat")}
    # The observed-data sums the reader would have left (as in the reading pass).
    obs_f = {g: 0.0 for g in sums}
    obs_f2 = {g: 0.0 for g in sums}
    nobs = 0
    for h, k, l, ivk, fo, sg, ff, corr, icod, ffh, corrh in REFLECTIONS:
        sg = sg if sg >= 1e-8 else 0.001
        y = abs(fo - 1) if flipping else fo
        if rmub * sg <= y:
            for g in ("all", "fund" if ivk == 0 else "sat"):
                obs_f2[g] += y
                obs_f[g] += math.sqrt(max(fo, 0.0)) if not flipping else y
            nobs += 1
    gcal = 0.0
    pending = False
    for h, k, l, ivk, fo, sg, ff, corr, icod, ffh, corrh in REFLECTIONS:
        sg = sg if sg >= 1e-8 else 0.001
        ical = 0.0
        if icod != 0:
            c = 1.0 if flipping else SCALES[icod]
            ical = c * (ff * corr + HALF * ffh * corrh)
        gcal += ical
        if fo < 0 and sub != 0:
            pending = True
            continue
        delta = fo - gcal
        if fo >= rmub * sg:
            sf = abs(math.sqrt(max(fo, 0.0)) - math.sqrt(abs(gcal)))
            v = {0: sg * sg, 1: MEAN_VARIANCE, 2: sg * sg + 0.01 * gcal}.get(iwg, 1e20)
            if rmuc > 0.9 and chi2_before > 0.1:
                v *= chi2_before
            for g in ("all", "fund" if ivk == 0 else "sat"):
                s = sums[g]
                s["sf"] += sf
                s["s2"] += abs(delta)
                s["sw"] += delta * delta / v
                s["f2w"] += ((fo - 1) ** 2 if flipping else fo * fo) / v
        gcal = 0.0
        pending = False
    del pending
    res = {}
    for g in sums:
        s = sums[g]
        grouped = g != "all"
        if grouped and not obs_f[g] > 1.0:
            res[g] = (0.0, 0.0, 0.0)
            continue
        rf = 100 * s["sf"] / obs_f[g] if obs_f[g] > 0 else 0.0
        rf2 = 100 * s["s2"] / obs_f2[g] if obs_f2[g] > 0 else 0.0
        rf2w = 100 * math.sqrt(s["sw"] / s["f2w"]) if s["f2w"] > 0 else 0.0
        res[g] = (rf, rf2, rf2w)
    dof = nobs - n_refined
    chi2 = sums["all"]["sw"] / dof if dof > 0 else 0.0
    return res, chi2, obs_f, obs_f2, nobs


MEAN_VARIANCE = 6.5


def merge_reference(out):
    # Equivalent reflections of P 4/m m m and Friedel pairs, with a few lone ones.
    sym = crystal.symmetry(unit_cell=(4.0, 4.0, 6.0, 90, 90, 90), space_group_symbol="P 4/m m m")
    rng = np.random.default_rng(7)
    base = [(1, 0, 0), (1, 1, 0), (1, 0, 1), (2, 1, 1), (0, 0, 2), (3, 1, 2)]
    records = []
    sg = sym.space_group()
    for h0 in base:
        # a few symmetry equivalents h R of h0 (and a Friedel mate of one)
        mates = []
        for op in sg.all_ops():
            hr = tuple(int(round(v)) for v in np.array(op.r().as_double()).reshape(3, 3).T @ np.array(h0))
            if hr not in mates:
                mates.append(hr)
        mates = mates[:3] if h0 != (3, 1, 2) else mates[:1]
        if h0 == (1, 1, 0):
            mates.append(tuple(-v for v in mates[0]))
        true = 50.0 + 10.0 * sum(abs(v) for v in h0)
        for m in mates:
            fo = true * (1 + 0.05 * rng.standard_normal())
            sigma = 0.03 * true * (1 + 0.5 * rng.random())
            d = sym.unit_cell().d(m)
            records.append((m, 0.8 * fo, 10.0 * len(records), fo, sigma, 0.5 / d))
    with open(os.path.join(OUT, "merge.fou"), "w") as fh:
        for (h, k, l), fc, phi, fo, sg, s in records:
            fh.write("%4d%4d%4d%14.6f%14.6f%14.6f%14.6f%14.6f\n" % (h, k, l, fc, phi, fo, sg, s))
    # Read back what the file holds (six decimals).
    recs = []
    with open(os.path.join(OUT, "merge.fou")) as fh:
        for line in fh:
            h = (int(line[0:4]), int(line[4:8]), int(line[8:12]))
            vals = [float(line[12 + 14 * i:26 + 14 * i]) for i in range(5)]
            recs.append((h, *vals))
    order = sorted(range(len(recs)), key=lambda i: recs[i][5])
    srt = [recs[i] for i in order]

    def equivalent(a, b):
        # neutron data: Friedel pairs equivalent
        ms = miller.set(sym, flex.miller_index([a, b]), anomalous_flag=False).map_to_asu()
        return ms.indices()[0] == ms.indices()[1]

    used = [False] * len(srt)
    groups = []
    for i in range(len(srt)):
        if used[i]:
            continue
        members = [i]
        used[i] = True
        for j in range(i + 1, len(srt)):
            if srt[j][5] - srt[i][5] > 1e-5:
                break
            if not used[j] and equivalent(srt[i][0], srt[j][0]):
                used[j] = True
                members.append(j)
        groups.append(members)
    dev = sum_fo = wdev = wsum = sig_all = 0.0
    equiv = 0
    uniques = []
    for g in groups:
        fo = np.array([srt[m][3] for m in g])
        sgm = np.array([max(srt[m][4], 1e-6) for m in g])
        w = (1 / sgm ** 2) / np.sum(1 / sgm ** 2)
        mean = float(np.sum(w * fo))
        spread = math.sqrt(float(np.sum(w * (mean - fo) ** 2)))
        sig_range = sum(srt[k][4] for k in range(g[0], g[-1] + 1)) / max(1, g[-1] - g[0])
        sigma = max(sig_range, spread)
        uniques.append((srt[g[0]][0], mean, sigma, len(g)))
        sig_all += sigma
        if len(g) > 1:
            W = 1 / np.sum(1 / sgm ** 2)
            equiv += len(g)
            dev += float(np.sum(np.abs(mean - fo)))
            sum_fo += float(np.sum(fo))
            wdev += float(np.sum(W * (mean - fo) ** 2 / sgm ** 2))
            wsum += float(np.sum(W * (fo / sgm) ** 2))
    r_int = 100 * dev / max(1.0, sum_fo)
    r_w = 100 * math.sqrt(wdev / max(1.0, wsum))
    avg = sig_all / len(groups)
    # The peer: cctbx's merge of the groups of more than one member.
    idx, data, sigs = flex.miller_index(), flex.double(), flex.double()
    for g in groups:
        if len(g) < 2:
            continue
        for m in g:
            idx.append(srt[m][0])
            data.append(srt[m][3])
            sigs.append(srt[m][4])
    ma = miller.array(miller.set(sym, idx, anomalous_flag=False), data, sigs)
    peer = 100 * ma.merge_equivalents().r_int()
    out.append("merge %d %d %d %.9g %.9g %.9g %.9g" % (len(recs), len(groups), equiv, r_int, r_w, avg, peer))
    for h, mean, sigma, n in uniques:
        out.append("unique %d %d %d %.9g %.9g %d" % (h[0], h[1], h[2], mean, sigma, n))


def main():
    out = ["# numpy %s / cctbx %s, tools/make_integ_output_reference.py: the factors from their definitions; "
           "groups of equivalents by cctbx, cctbx merge_equivalents().r_int() as the peer"
           % (np.__version__, md.version("cctbx"))]
    out.append("scales %.9g %.9g half %.9g meanvar %.9g" % (SCALES[1], SCALES[2], HALF, MEAN_VARIANCE))
    for h, k, l, ivk, fo, sg, ff, corr, icod, ffh, corrh in REFLECTIONS:
        out.append("refl %d %d %d %d %.9g %.9g %.9g %.9g %d %.9g %.9g" % (h, k, l, ivk, fo, sg, ff, corr, icod, ffh, corrh))
    # case: sub-kind iwg rmub rmuc chi2_before flipping n_refined
    for name, sub, iwg, rmub, rmuc, chi2b, flip, nref in (
            ("single_sigma", 0, 0, 1.0, 0.0, 0.0, False, 0),
            ("twinned_unit", 1, 1, 1.0, 0.0, 0.0, False, 2),
            ("twinned_modified", 1, 2, 2.0, 1.0, 4.0, False, 3),
            ("rescaled_but_first", 1, 0, 1.0, 1.0, 0.0, False, 1),
            ("no_degrees_of_freedom", 1, 0, 1.0, 0.0, 0.0, False, 9)):
        res, chi2, obs_f, obs_f2, nobs = agreement(sub, iwg, rmub, rmuc, chi2b, flip, nref)
        out.append("case %s %d %d %.9g %.9g %.9g %d %d" % (name, sub, iwg, rmub, rmuc, chi2b, 1 if flip else 0, nref))
        out.append("obs %.9g %.9g %d %.9g %.9g %.9g %.9g" % (obs_f["all"], obs_f2["all"], nobs, obs_f["fund"],
                                                              obs_f2["fund"], obs_f["sat"], obs_f2["sat"]))
        out.append("expect %s %.9g" % (" ".join("%.9g %.9g %.9g" % res[g] for g in ("all", "fund", "sat")), chi2))
    merge_reference(out)
    with open(os.path.join(OUT, "output_reference.txt"), "w") as fh:
        fh.write("\n".join(out) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
