#!/usr/bin/python3
"""Integrated-intensity files and what the reader must make of them.

Writes small .int files of every data kind and layout (F^2 and F data,
flipping ratios with and without an orientation matrix and nuclear structure
factors, constant-wavelength and time-of-flight peak clusters, time-of-flight
single-crystal data, extinction pre-factors, propagation vectors) and, for
those and for the data-reduction program's golden files, the stored values
and observed-data sums the reader must give.  The layout is read here by a
small edit-descriptor reader of its own; sin(theta)/lambda, multiplicities and
systematic absences come from python3-cctbx; the Lorentz-polarisation factor
of clusters with the Hewat absorption, the Becker-Coppens coefficients (Acta
Cryst. A30 (1974) 129) at the signed cos(2 theta) and the extinction
pre-factors are written out from their formulas.

Run:  /usr/bin/python3 tools/make_integ_reference.py
Writes tests/data/pravon/integ/*.int and tests/data/pravon/integ/reader_reference.txt
"""
import importlib.metadata as md
import math
import os
import re

import numpy as np
from cctbx import sgtbx, uctbx

HERE = os.path.dirname(__file__)
OUT = os.path.join(HERE, "..", "tests", "data", "pravon", "integ")
GOLDEN = os.path.join(HERE, "..", "tests", "data", "sxredux", "golden")


# ------------------------------------------------ an edit-descriptor reader
def parse_format(fmt):
    """Items (kind, width) of a format such as (3i4,2F14.4,i5,4f8.2)."""
    items = []
    for part in fmt.strip()[1:-1].split(","):
        part = part.strip().lower()
        m = re.fullmatch(r"(\d*)([ifx])(\d*)(?:\.(\d+))?", part)
        if not m:
            raise ValueError(part)
        rep = int(m.group(1) or 1)
        kind = m.group(2)
        if kind == "x":
            items.append(("x", rep))
            continue
        items += [(kind, int(m.group(3)))] * rep
    return items


def read_line(line, items, n_values):
    vals, pos = [], 0
    for kind, w in items:
        if len(vals) == n_values:
            break
        field = line[pos:pos + w]
        pos += w
        if kind == "x":
            continue
        field = field.strip()
        vals.append((int(field) if field else 0) if kind == "i" else (float(field) if field else 0.0))
    if len(vals) < n_values:
        raise ValueError("format exhausted")
    return vals


def real_count(fmt):
    count = 0
    inner = fmt[fmt.index("(") + 1:]
    for i, ch in enumerate(inner):
        if ch in "fF":
            start = inner.rfind(",", 0, i)
            rep = inner[start + 1:i].strip()
            count += int(rep) if rep.isdigit() else 1
    return count


# ----------------------------------------------------------------- formulas
def ag(x): return 0.58 + 0.48 * x + 0.24 * x * x
def bg(x): return 0.02 - 0.025 * x
def al(x): return 0.025 + 0.285 * x
def bl(x): return 0.15 - 0.2 * (0.75 - x) ** 2 if x > 0 else -0.45 * x


def hewat(mur, x):
    return math.exp((0.375 * x + 0.0927) * mur * mur - (1.7133 - 0.0368 * x) * mur)


def loren(jtyp, k, p, mur, x, cost):
    lp = hewat(mur, x) / (2.0 * x * cost)
    if jtyp in (0, 2):
        cc = (1.0 - 2.0 * x) ** 2
        lp *= (1.0 - p + p * cc) if p > 0 else (1.0 + k * cc)
    return lp


# --------------------------------------------------------------- the cases
class Phase:
    def __init__(self, cell, group, jbt=0, irf=4, jtyp=0, rmub=0.0, iwg=0, ext=0, kvecs=(), nvk_negative=False):
        self.cell, self.group, self.jbt, self.irf, self.jtyp = cell, group, jbt, irf, jtyp
        self.rmub, self.iwg, self.ext, self.kvecs = rmub, iwg, ext, list(kvecs)
        self.uc = uctbx.unit_cell(cell)
        self.sg = sgtbx.space_group_info(group).group()

    def s(self, h):
        q = self.uc.reciprocal_metrical_matrix()
        a, b, c, d, e, f = q  # a*^2 b*^2 c*^2 a*.b* a*.c* b*.c*
        x, y, z = h
        return 0.5 * math.sqrt(a * x * x + b * y * y + c * z * z + 2 * d * x * y + 2 * e * x * z + 2 * f * y * z)


def expected(name, text, ph, golden=None):
    """The reader's result for the file text and the phase, in file order."""
    lines = text.split("\n")
    i = 1  # the title
    while not (lines[i].strip().startswith("(") and lines[i].strip()[:60].rstrip().endswith(")")):
        i += 1
    fmt = lines[i].strip()
    i += 1

    def data_lines():
        nonlocal i
        while i < len(lines):
            line = lines[i]
            i += 1
            if line.strip() == "" or line[0] in "!#":
                continue
            yield line

    gen = data_lines()
    head = next(gen).split()
    head += ["0"] * (8 - len(head))
    lam, kind, sub, p1, p2 = float(head[0]), int(head[1]), int(head[2]), float(head[3]), float(head[4])
    ubflag, esel, nuc = int(head[5]), int(head[6]), int(head[7])
    if esel < 0 or esel > 4:
        esel = 0
    flipping = kind == 2
    if flipping:
        sub = 0
        p1 = 1.0 if abs(p1) < 1e-5 else p1
        p2 = 1.0 if abs(p2) < 1e-5 else p2
    clusters = abs(sub) >= 2
    if clusters:
        kind = 0
    nuclear = flipping and nuc != 0
    mono = polc = 0.0
    mur = p1 if sub == 2 and ph.jtyp != -1 else 0.0
    if clusters and ph.jtyp == 0:
        mono, polc, mur = (float(v) for v in next(gen).split()[:3])
    ub = None
    if ubflag == 1:
        ub = np.array([[float(v) for v in next(gen).split()[:3]] for _ in range(3)])
    has_k = len(ph.kvecs) != 0
    if has_k:
        next(gen)
        for _ in ph.kvecs:
            next(gen)
    tof_sx = ph.jtyp == -1 and not clusters
    need = (8 if nuclear else 7) if flipping else (6 if tof_sx else 5)
    found = real_count(fmt)
    if found < need:
        fmt = fmt[:fmt.rindex(")")] + ",%df8.0)" % (need - found)
    items = parse_format(fmt)
    n_extra = (6 if nuclear else 5) if flipping else (4 if tof_sx else 3)
    n_values = 3 + (1 if has_k else 0) + 3 + n_extra
    refl = []
    var_sum = 0.0
    sums = dict(f=0.0, f2=0.0, f2w=0.0, nobs=0, f_fund=0.0, f2_fund=0.0, f2w_fund=0.0, nobs_fund=0,
                f_sat=0.0, f2_sat=0.0, f2w_sat=0.0, nobs_sat=0)
    vol = ph.uc.volume()
    for line in gen:
        try:
            v = read_line(line[:140], items, n_values)
        except ValueError:
            break
        h, k, l = v[0:3]
        pos = 3
        nk = 0
        if has_k:
            nk = v[3]
            pos = 4
        fo, sig, dom = v[pos], v[pos + 1], v[pos + 2]
        c = v[pos + 3:]
        if h == 0 and k == 0 and l == 0 and nk == 0:
            break
        if dom == 0 or dom > 24:
            dom = 1
        r = dict(h=h, k=k, l=l, ivk=nk, fobs=fo, mlt=0, refs=[0.0] * 6, gam=0.0, asfa=0.0, bsfa=0.0)
        absent = not has_k and ph.jbt in (0, 10) and ph.sg.is_sys_absent((h, k, l))
        r["icod"] = 0 if absent else dom
        if sig < 1e-8:
            sig = 0.001
        r["sigm"] = sig
        var_sum += sig * sig
        y = abs(fo - 1.0) if flipping else fo
        if ph.rmub * sig <= y:
            for key in ("", "_fund" if nk == 0 else "_sat") if has_k else ("",):
                sums["f2" + key] += y
                sums["f2w" + key] += (y / sig) ** 2
                sums["nobs" + key] += 1
        hr = np.array([h, k, l], float)
        if nk:
            hr += np.array(ph.kvecs[nk - 1])
        s = ph.s(hr)
        r["refs"][3] = s
        if ph.irf == -4:
            r["asfa"], r["bsfa"] = c[0], c[1]
        if not clusters:
            if flipping and ubflag != 1:
                r["gam"] = c[0]
                if nuclear:
                    r["refs"][4:6] = c[1:3]
                    r["refs"][0:3] = c[3:6]
                else:
                    r["refs"][0:3] = c[1:4]
            elif flipping:
                if nuclear:
                    r["refs"][4:6] = c[0:2]
                    r["refs"][0:3] = c[2:5]
                else:
                    r["refs"][0:3] = c[0:3]
                q = ub @ np.array([h, k, l], float)
                r["gam"] = 1.0 - q[2] ** 2 / (q @ q)
            elif tof_sx:
                r["refs"][4] = c[0]
                r["refs"][5] = c[2]
                r["refs"][0] = 1000.0 * c[3] * c[0] ** 4 / (vol * vol * math.sin(math.radians(c[1] / 2)) ** 2)
                x = math.cos(math.radians(c[1]))
                if ph.ext == 2:
                    r["refs"][1:3] = [ag(x), bg(x)]
                elif ph.ext == 3:
                    r["refs"][1:3] = [al(x), bl(x)]
            else:
                r["refs"][0:3] = c[0:3]
            if not tof_sx and esel != 0:
                t = lam * s
                S = math.sin(2 * math.asin(t))
                x = 1.0 - 2.0 * t * t  # cos(2 theta), signed
                r["refs"][0] = 1000.0 * lam ** 3 * 2.0 / (S * vol * vol)
                if esel == 1:
                    r["refs"][1:3] = [ag(x), bg(x)]
                elif esel == 2:
                    r["refs"][1:3] = [al(x), bl(x)]
        else:
            if has_k:
                r["mlt"] = dom
                r["icod"] = 1
            if sub == 2:
                if not has_k:
                    r["mlt"] = ph.sg.multiplicity((h, k, l), False)
                sin2 = (s * lam) ** 2
                r["refs"][0] = loren(ph.jtyp, mono, polc, mur, sin2, math.sqrt(1 - sin2)) * r["mlt"]
            else:
                r["refs"][0] = 1.0
        refl.append(r)
    n = len(refl)
    if kind == 1:
        sums["f"], sums["f_fund"], sums["f_sat"] = sums["f2"], sums["f2_fund"], sums["f2_sat"]
        for key in ("f2", "f2w", "f2_fund", "f2w_fund", "f2_sat", "f2w_sat"):
            sums[key] = 0.0
        for r in refl:
            F = r["fobs"]
            if F < 0:
                continue
            r["sigm"] = 2 * F * r["sigm"]
            r["fobs"] = F * F
            if ph.rmub * r["sigm"] > r["fobs"]:
                continue
            w = 1.0 if ph.iwg == 1 else r["sigm"] ** 2
            for key in ("", "_fund" if r["ivk"] == 0 else "_sat") if has_k else ("",):
                sums["f2" + key] += r["fobs"]
                sums["f2w" + key] += r["fobs"] ** 2 / w
    elif kind == 2:
        sums["f"] = sums["f2"]
    else:
        for r in refl:
            if ph.rmub * r["sigm"] > r["fobs"]:
                continue
            for key in ("", "_fund" if r["ivk"] == 0 else "_sat") if has_k else ("",):
                sums["f" + key] += math.sqrt(r["fobs"])
    nv = sums["nobs"] if sums["nobs"] > 0 else n
    meanvar = var_sum / nv
    if ph.iwg == 1:
        for key in ("f2w", "f2w_fund", "f2w_sat") if has_k else ("f2w",):
            sums[key] /= meanvar
    out = ["case %s %s" % (name, golden or name + ".int")]
    out.append("phase %s | %s | %d %d %d %.9g %d %d %d" % (" ".join("%.9g" % v for v in ph.cell), ph.group, ph.jbt,
                                                            ph.irf, ph.jtyp, ph.rmub, ph.iwg, ph.ext, len(ph.kvecs)))
    for kv in ph.kvecs:
        out.append("kvec %.9g %.9g %.9g" % tuple(kv))
    out.append("header %.9g %d %d %.9g %.9g %d" % (lam, kind, sub, p1 if flipping else 0, p2 if flipping else 0,
                                                   1 if nuclear else 0))
    for r in refl:
        out.append("refl %d %d %d %d %.9g %.9g %d %d %s %.9g %.9g %.9g" % (
            r["h"], r["k"], r["l"], r["ivk"], r["fobs"], r["sigm"], r["icod"], r["mlt"],
            " ".join("%.9g" % v for v in r["refs"]), r["gam"], r["asfa"], r["bsfa"]))
    out.append("sums %.9g %.9g %.9g %d %.9g %.9g %.9g %.9g %d %.9g %.9g %.9g %d" % (
        sums["f"], sums["f2"], sums["f2w"], sums["nobs"], meanvar, sums["f_fund"], sums["f2_fund"],
        sums["f2w_fund"], sums["nobs_fund"], sums["f_sat"], sums["f2_sat"], sums["f2w_sat"], sums["nobs_sat"]))
    out.append("end")
    return out


def golden_text(name):
    with open(os.path.join(GOLDEN, name)) as fh:
        return fh.read().split("\n", 1)[1]  # the fixture header line goes


def main():
    os.makedirs(OUT, exist_ok=True)
    ref = ["# cctbx %s / numpy %s, tools/make_integ_reference.py: layouts read by an edit-descriptor reader of its "
           "own, sin(theta)/lambda, multiplicities and absences from cctbx.uctbx/sgtbx"
           % (md.version("cctbx"), np.__version__)]
    files = {}

    # The data-reduction program's two layouts, as it writes them.
    sat_k = [(0.3, 0.1, 0.0), (0.1, -0.3, 0.0), (-0.3, -0.1, 0.0), (-0.1, 0.3, 0.0)]
    ref += expected("sxredux_plain", golden_text("plain.int"), Phase((5, 6, 7, 90, 90, 90), "P 21 21 21", rmub=1.0),
                    "sxredux/golden/plain.int")
    ref += expected("sxredux_satellites", golden_text("satellites.int"),
                    Phase((4.2, 4.2, 6.1, 90, 90, 90), "P 4/m", rmub=3.0, kvecs=sat_k), "sxredux/golden/satellites.int")
    ref += expected("sxredux_domains", golden_text("domains.int"),
                    Phase((4.2, 4.2, 6.1, 90, 90, 90), "P 4/m", iwg=1, kvecs=[(0.3, 0.1, 0.0), (-0.3, -0.1, 0.0)]),
                    "sxredux/golden/domains.int")
    ref += expected("sxredux_twin", golden_text("twin.int"), Phase((5, 5, 5, 90, 90, 90), "P 1"),
                    "sxredux/golden/twin.int")

    # F data: F converted to F^2, negative F kept, sigma 0, domains 0 and 25,
    # an absent reflection of a nuclear phase, comments, a format with too few
    # reals, the terminator with lines after it.
    files["f_data"] = (
        "F data of a monoclinic phase\n! comment before the format\n   (3i4,2f10.3,i4)\n"
        "  1.54056   1   0   0.0 0.0 0 0 0\n"
        "   1   0   0    30.000     1.500   1\n"
        "   0   1   0    12.000     0.000   0\n"   # absent in P 1 21 1 (0k0, k odd)
        "# a comment among the data\n"
        "   0   2   0    18.000     0.900  25\n"
        "   1   1  -1    -2.000     1.000   1\n"
        "   2   0   1     0.400     0.600   2\n"
        "   0   0   0     0.000     0.000   0\n"
        "   3   3   3    99.000     1.000   1\n")
    ref += expected("f_data", files["f_data"], Phase((5.1, 6.2, 7.3, 90, 101.5, 90), "P 1 21 1", rmub=1.0))

    # Flipping ratios without an orientation matrix (q^2 given), p- below 1e-5.
    files["flip_plain"] = (
        "Flipping ratios, q2 given\n(3i4,2f10.4,i4,5f8.3)\n"
        "  0.84300   2   0   0.9500   0.0000   0   0   0\n"
        "   1   1   0    1.2500    0.0200   1   0.800   0.100   0.200   0.300   9.000\n"
        "   2   0   0    0.9000    0.0100   2   0.500   0.000   0.000   0.000   0.000\n"
        "   1   1   1    1.0050    0.0100   1   1.000   0.000   0.000   0.000   0.000\n")
    ref += expected("flip_plain", files["flip_plain"], Phase((4, 4, 4, 90, 90, 90), "P m -3 m", jbt=10, rmub=1.0))

    # Flipping ratios with UB and the nuclear structure factors on every line.
    files["flip_ub"] = (
        "Flipping ratios, UB and nuclear structure factors\n(3i4,2f10.4,i4,6f8.3)\n"
        "  0.84300   2   0   0.9000   0.8800   1   0   1\n"
        "   0.200   0.010   0.030\n  -0.020   0.180   0.050\n   0.040  -0.030   0.150\n"
        "   1   0   0    1.4000    0.0300   1   2.100  -0.300   0.010   0.020   0.030   0.000\n"
        "   1   1   0    0.7000    0.0200   1   1.500   0.400   0.040   0.050   0.060   0.000\n"
        "   0   1   2    1.1000    0.0200   3   0.900   0.000   0.000   0.000   0.000   0.000\n")
    ref += expected("flip_ub", files["flip_ub"], Phase((4, 5, 6, 90, 90, 90), "P m m m", jbt=-10, rmub=1.0))

    # Constant-wavelength X-ray clusters: the cluster line, multiplicities, LP factors.
    files["clusters_cw"] = (
        "Peak clusters, X-rays\n(3i4,2f16.5,i4,3f14.4)\n"
        "  1.54056   0   2    0.2500\n    0.8000    0.0000    0.1000\n"
        "   1   0   0        -1.00000        30.00000   1        0.0000        0.0000       22.2000\n"
        "   1   1   0      4500.00000        45.00000   1        0.0000        0.0000       31.6000\n"
        "   1   1   1      1200.00000        20.00000   1        0.0000        0.0000       39.1000\n"
        "   2   0   0       800.00000        15.00000   1        0.0000        0.0000       45.4000\n")
    ref += expected("clusters_cw", files["clusters_cw"], Phase((4, 4, 4, 90, 90, 90), "P m -3 m", jbt=2))

    # Time-of-flight clusters (F^2 of peak clusters) on a propagation-vector layout.
    files["clusters_tof"] = (
        "Peak clusters, time of flight\n(4i4,2f16.5,i4,3f14.4)\n"
        "  0.70711   0  -2\n   1\n  1   0.50000   0.00000   0.00000\n"
        "   1   0   0   1       -1.00000        30.00000   2        0.0000        0.0000    22000.0000\n"
        "   1   0   0   0       850.00000        25.00000   6        0.0000        0.0000    22150.0000\n"
        "   1   1   0   0       300.00000        12.00000  12        0.0000        0.0000    15600.0000\n")
    ref += expected("clusters_tof", files["clusters_tof"],
                    Phase((4, 4, 4, 90, 90, 90), "P m -3 m", jbt=2, jtyp=-1, kvecs=[(0.5, 0.0, 0.0)]))

    # Time-of-flight single-crystal data with the Gaussian Becker-Coppens model.
    files["tof_sx"] = (
        "Time-of-flight single crystal\n(3i4,2f12.3,i4,4f10.4)\n"
        "  1.00000   0   0\n"
        "   1   0   0     150.000       3.000   1    1.2000   90.0000    0.9000    2.0000\n"
        "   1   1   0      80.000       2.000   1    2.1000  145.0000    0.8500    1.5000\n"
        "   2   0   1      40.000       1.500   1    0.9000   60.0000   -1.0000    1.0000\n")
    ref += expected("tof_sx", files["tof_sx"], Phase((4.5, 4.5, 6.0, 90, 90, 120), "P 63/m", jtyp=-1, ext=2))

    # Constant-wavelength extinction pre-factors, Gaussian and Lorentzian,
    # with reflections on both sides of 2theta = 90 degrees.
    for name, sel in (("ext_gauss", 1), ("ext_lorentz", 2)):
        files[name] = (
            "Extinction pre-factors, selector %d\n(3i4,2f10.3,i4,3f8.3)\n"
            "  1.54056   0   0   0.0   0.0   0   %d\n"
            "   1   0   0    50.000     1.000   1   1.000   2.000   3.000\n"
            "   2   2   0    40.000     1.000   1   1.000   2.000   3.000\n"
            "   3   1   1    20.000     1.000   1   1.000   2.000   3.000\n"
            "   4   0   0    10.000     1.000   1   1.000   2.000   3.000\n" % (sel, sel))
        ref += expected(name, files[name], Phase((4.05, 4.05, 4.05, 90, 90, 90), "F m -3 m", ext=sel, rmub=2.0))

    # No observed reflection: the mean variance of all of them.
    files["unobserved"] = (
        "Nothing observed\n(3i4,2f10.3,i4)\n  0.70930   0   0\n"
        "   1   0   0     1.000     1.000   1\n   1   1   0     2.000     2.000   1\n")
    ref += expected("unobserved", files["unobserved"], Phase((4, 4, 4, 90, 90, 90), "P 1", rmub=5.0, iwg=1))

    for name, text in files.items():
        with open(os.path.join(OUT, name + ".int"), "w") as fh:
            fh.write(text)
    with open(os.path.join(OUT, "reader_reference.txt"), "w") as fh:
        fh.write("\n".join(ref) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
