#!/usr/bin/python3
"""Independent parse of a refinement profile file (.prf) with numpy, for the plotting
program's reader tests.

The fixed columns are those the refinement program writes: the tab layout (header
I3,I7,5F12.5[,I5]; counts free format; points F12.4 + 4 x (TAB, F8.d); reflections
F12.4, 37 characters, I8, 2 characters, 3I3, 2 characters, I3; or the combined lines of
the layout with the Bragg column), the compact "3111" layout (2F8.3,F8.6,2I8;
I3,I7,5F10.5; I5 counts; 8(F7.d,1X); 8I10; 10F8.3; I8; 2F8.2; 3F10.5; 24I3), the IGOR
text layout and the single-crystal layout (F12.5,4F12.2,3I4).

Abscissae are corrected as the plotting program does: 2theta - (zero + c1 cos(theta)
+ c2 sin(2 theta)); time of flight dtt1*d with d the root of t = zero + dtt1 d + dtt2 d^2;
energy - zero.

Usage: plotvue_profile_numpy.py FILE.prf > FILE.numpy
Prints: layout, kind, points, reflections, phases, sums, and sample rows
("point i x yobs ycalc", "refl j position h k l ivk phase").
"""
import sys

import numpy as np


def correct(x, kind, zero, c1, c2):
    x = np.asarray(x, dtype=np.float64)
    if kind == "2theta":
        rad = np.pi / 180.0
        return x - (zero + c1 * np.cos(0.5 * x * rad) + c2 * np.sin(x * rad))
    if kind == "tof":
        t = x - zero
        if abs(c2) < 1e-12:
            d = t / c1
        else:
            disc = c1 * c1 + 4.0 * c2 * t
            d = 2.0 * t / (c1 + np.sign(c1 if c1 != 0 else 1.0) * np.sqrt(disc))
        return c1 * d
    if kind == "energy":
        return x - zero
    return x


def cols(line, widths):
    out, at = [], 0
    for w in widths:
        out.append(line[at:at + w])
        at += w
    return out


def num(s):
    s = s.strip()
    return float(s) if s else 0.0


def levels_to_phases(marks, nphase):
    levels = []
    for y in marks:
        if len(levels) < nphase and all(abs(y - h) > 1e-6 for h in levels):
            levels.append(y)
    levels = sorted(levels, reverse=True)
    phases = []
    for y in marks:
        match = 0
        nearest = 0
        for p, h in enumerate(levels):
            if abs(y - h) < 0.1:
                match = p + 1
            if abs(y - h) < abs(y - levels[nearest]):
                nearest = p
        phases.append(match if match else nearest + 1)
    return phases


def tab_layout(lines):
    head = lines[1]
    fields = head.split()
    nphase, npts = int(head[0:3]), int(head[3:10])
    l1, l2, zero, c1, c2 = (num(s) for s in cols(head[10:], [12] * 5))
    if len(fields) == 8:
        kind = ["2theta", "tof", "energy"][int(head[70:75])]
    else:
        kind = "2theta" if c1 <= 10.0 else "tof"
    # Counts, free format.
    values, k = [], 2
    need = 2 * nphase + 1 if nphase <= 8 else 16
    while len(values) < need:
        values += [int(v) for v in lines[k].split()]
        k += 1
    if nphase > 8:
        values = values[:16]
        more = []
        while len(more) < 2 * (nphase - 8) + 1:
            more += [int(v) for v in lines[k].split()]
            k += 1
        refl = values[:8] + more[:nphase - 8]
        vec = values[8:16] + more[nphase - 8:2 * (nphase - 8)]
        nex = more[2 * (nphase - 8)]
    else:
        refl, vec, nex = values[:nphase], values[nphase:2 * nphase], values[2 * nphase]
    nref, nk = sum(refl), sum(vec)
    k += nk
    regions = []
    for _ in range(nex):
        lo, hi = num(lines[k][0:14]), num(lines[k][14:28])
        regions.append((lo, hi))
        k += 1
    header = lines[k].rstrip()
    k += 1
    bragg = len(header) == 52
    x, yo, yc, pos, mark, idx = [], [], [], [], [], []
    both = min(npts, nref) if bragg else 0
    for i in range(both):
        t = lines[k + i].split("\t")
        x.append(num(t[0]))
        yo.append(num(t[1]))
        yc.append(num(t[2]))
        pos.append(num(t[5]))
        mark.append(num(t[6]))
        hkl = t[7]
        idx.append((int(hkl[1:4]), int(hkl[4:7]), int(hkl[7:10]), int(t[8])))
    k += both
    rest = npts - len(x)
    for i in range(rest):
        if k + i >= len(lines):
            break
        t = lines[k + i].split("\t")
        x.append(num(t[0]))
        yo.append(num(t[1]))
        yc.append(num(t[2]))
    k += rest
    if not bragg:
        for j in range(nref):
            line = lines[k + j]
            pos.append(num(line[0:12]))
            mark.append(num(line[49:57]))
            idx.append((int(line[59:62]), int(line[62:65]), int(line[65:68]), int(line[70:73])))
    phases = levels_to_phases(mark, nphase)
    return dict(layout="tab_bragg" if bragg else "tab", kind=kind, nphase=nphase,
                x=correct(x, kind, zero, c1, c2), yo=np.array(yo), yc=np.array(yc),
                pos=correct(pos, kind, zero, c1, c2), idx=idx, phases=phases,
                regions=[tuple(correct(r, kind, zero, c1, c2)) for r in regions])


def values_of(lines, k, n, per_line, width, conv):
    out = []
    while len(out) < n:
        line = lines[k]
        for c in range(per_line):
            if len(out) == n:
                break
            out.append(conv(line[c * width:(c + 1) * width]))
        k += 1
    return out, k


def compact_layout(lines):
    r = lines[2]
    thmax, thmin, step = num(r[0:8]), num(r[8:16]), num(r[16:24])
    code = int(r[32:40]) if r[32:40].strip() else 0
    kind = {1: "tof", 2: "energy"}.get(code, "2theta")
    h = lines[3]
    nphase, npts = int(h[0:3]), int(h[3:10])
    l1, l2, zero, c1, c2 = (num(s) for s in cols(h[10:], [10] * 5))
    k = 4
    if nphase <= 8:
        counts, k = values_of(lines, k, 2 * nphase, 2 * nphase, 5, lambda s: int(num(s)))
        refl, vec = counts[:nphase], counts[nphase:]
    else:
        first, k = values_of(lines, k, 16, 16, 5, lambda s: int(num(s)))
        m = nphase - 8
        second, k = values_of(lines, k, 2 * m, 2 * m, 5, lambda s: int(num(s)))
        refl, vec = first[:8] + second[:m], first[8:] + second[m:]
    nref, nk = sum(refl), sum(vec)
    yo, k = values_of(lines, k, npts, 8, 8, lambda s: num(s[:7]))
    yc, k = values_of(lines, k, npts, 8, 8, lambda s: num(s[:7]))
    codes, k = values_of(lines, k, nref, 8, 10, lambda s: int(s))
    pos, k = values_of(lines, k, nref, 10, 8, num)
    nex = int(lines[k])
    k += 1
    regions = []
    for _ in range(nex):
        regions.append((num(lines[k][0:8]), num(lines[k][8:16])))
        k += 1
    k += nk
    ivk = [0] * nref
    if nk:
        ivk, k = values_of(lines, k, nref, 24, 3, lambda s: int(num(s)))
    idx, phases = [], []
    for c, v in zip(codes, ivk):
        a = abs(c)
        q = int(c / 2 ** 27)
        phases.append(q if q >= 0 else 8 - q)
        idx.append(((a // 65536) % 256 - 128, (a // 256) % 256 - 128, a % 256 - 128, v))
    x = thmin + np.arange(npts) * step
    return dict(layout="3111", kind=kind, nphase=nphase, x=correct(x, kind, zero, c1, c2),
                yo=np.array(yo), yc=np.array(yc), pos=np.array(pos), idx=idx, phases=phases,
                regions=[tuple(correct(r, kind, zero, c1, c2)) for r in regions])


def igor_layout(lines):
    x, yo, yc, pos, phases = [], [], [], [], []
    tof = False
    k = 1
    while k < len(lines) and not lines[k].startswith("X"):
        line = lines[k]
        if line.startswith("WAVES     TwoTheta") or line.startswith("WAVES     TOF"):
            tof = line.startswith("WAVES     TOF")
            observed = "Iobs" in line
            k += 2
            while not lines[k].startswith("END"):
                v = [float(t) for t in lines[k].split()]
                x.append(v[0])
                yo.append(v[1])
                yc.append(v[2] if observed else v[1])
                k += 1
        elif line.startswith("WAVES     Phase"):
            p = int(line[15:].split(",")[0])
            k += 2
            while not lines[k].startswith("END"):
                if lines[k].strip():
                    pos.append(float(lines[k].split()[0]))
                    phases.append(p)
                k += 1
        k += 1
    return dict(layout="igor", kind="tof" if tof else "2theta", nphase=max(phases, default=0), x=np.array(x),
                yo=np.array(yo), yc=np.array(yc), pos=np.array(pos), idx=[(0, 0, 0, 0)] * len(pos),
                phases=phases, regions=[])


def crystal_layout(lines):
    x, yo, yc, idx = [], [], [], []
    for line in lines[2:]:
        if not line.strip():
            continue
        s, g1, g2 = num(line[0:12]), num(line[12:24]), num(line[24:36])
        h, k, l = int(line[60:64]), int(line[64:68]), int(line[68:72])
        x.append(s)
        yo.append(g1)
        yc.append(g2)
        idx.append((h, k, l, 0))
    return dict(layout="crystal", kind="sinthl", nphase=1, x=np.array(x), yo=np.array(yo), yc=np.array(yc),
                pos=np.array(x), idx=idx, phases=[1] * len(x), regions=[])


def main():
    path = sys.argv[1]
    with open(path, encoding="latin-1") as f:
        lines = f.read().split("\n")
    if lines[0].startswith("IGOR"):
        p = igor_layout(lines)
    elif lines[1].startswith("3111"):
        p = compact_layout(lines)
    elif lines[1].startswith(" Sinthet/lamb"):
        p = crystal_layout(lines)
    else:
        p = tab_layout(lines)
    n, m = len(p["x"]), len(p["pos"])
    print(f"# {path.split('/')[-1]}: parsed by tools/plotvue_profile_numpy.py (numpy {np.__version__})")
    print("layout", p["layout"])
    print("kind", p["kind"])
    print("points", n)
    print("reflections", m)
    print("phases", p["nphase"])
    print("sum_yobs %.6g" % float(np.sum(p["yo"])))
    print("sum_ycalc %.6g" % float(np.sum(p["yc"])))
    for lo, hi in p["regions"]:
        print("region %.5f %.5f" % (lo, hi))
    for i in sorted(set([0, n - 1] + list(range(0, n, max(1, n // 12))))):
        print("point %d %.5f %.4f %.4f" % (i + 1, p["x"][i], p["yo"][i], p["yc"][i]))
    for j in sorted(set([0, m - 1] + list(range(0, m, max(1, m // 30))))):
        if j < 0:
            continue
        h, k, l, v = p["idx"][j]
        print("refl %d %.5f %d %d %d %d %d" % (j + 1, p["pos"][j], h, k, l, v, p["phases"][j]))


if __name__ == "__main__":
    main()
