#!/usr/bin/python3
"""Reference powder reflection lists of the refinement program's phases, from cctbx.

For each phase (a cell, a Hermann-Mauguin symbol, one or two wavelengths and a
2theta range) miller.build_set(anomalous_flag=False) gives the classes of
equivalent reflections that are not systematically absent, with d spacings
wide enough for both wavelengths. Each class is written with its
multiplicity (multiplicities() of the set without anomalous flag), its d and
sin(theta)/lambda, 2theta at each wavelength (cctbx unit_cell.two_theta, -1
when the wavelength cannot reach it) and every member of the class: h R and
-h R for the rotations R of the group, so that a reader can place any index
triple in its class without a reciprocal asymmetric unit of its own.

The script checks that no class lies within 0.01 degrees (2theta) or 1e-4
(relative, sin(theta)/lambda) of a limit of the range, so that single
precision cannot move a reflection across it.

Output: tests/data/reflections/lists.txt
  phase|<name>|<symbol>|a b c alpha beta gamma|lambda1 lambda2|thmin thmax
  mult d s tt1 tt2 n h1 k1 l1 h2 k2 l2 ...
  end

Run: /usr/bin/python3 tools/make_reflections_lists.py  (from the top folder)
"""
import importlib.metadata as md
import math

from cctbx import crystal, miller, sgtbx, uctbx

OUT = "tests/data/reflections/lists.txt"

# The certified lattice parameters of NIST SRM 640f (silicon, a = 5.431144 A)
# and SRM 660c (LaB6, a = 4.156826 A), Cu K-alpha1 and K-alpha2 of the
# certificates' tables (1.5405929, 1.5444274 A); corundum of the bundled job
# (Acta Cryst. A38 (1982) 733, a = 4.7602, c = 12.9933 A).
PHASES = [
    ("silicon", "F d -3 m", (5.431144, 5.431144, 5.431144, 90, 90, 90), 1.5405929, 1.5444274, 10.0, 150.0),
    ("lab6", "P m -3 m", (4.156826, 4.156826, 4.156826, 90, 90, 90), 1.5405929, 0.0, 10.0, 145.0),
    ("hcp", "P 63/m m c", (3.2094, 3.2094, 5.2108, 90, 90, 120), 1.5405929, 0.0, 20.0, 140.0),
    ("monoclinic", "P 21/c", (6.51, 8.93, 10.27, 90, 107.3, 90), 1.5405929, 1.5444274, 5.0, 58.0),
    ("corundum", "R -3 c", (4.7602, 4.7602, 12.9933, 90, 90, 120), 1.594, 0.0, 10.0, 155.0),
    ("kvector", "P m m m", (4.1, 5.3, 6.2, 90, 90, 90), 1.5405929, 0.0, 8.0, 75.0),
    ("layer_b", "P m m m", (3.5, 15.0, 4.5, 90, 90, 90), 1.5405929, 0.0, 5.0, 90.0),
]


def two_theta(uc, h, lam):
    s = lam / (2.0 * uc.d(h))
    return -1.0 if s >= 1.0 else 2.0 * math.degrees(math.asin(s))


def members(group, h):
    out = set()
    for op in group.all_ops():
        r = op.r().as_double()
        v = tuple(int(round(sum(h[i] * r[3 * i + j] for i in range(3)))) for j in range(3))
        out.add(v)
        out.add(tuple(-x for x in v))
    return sorted(out)


def phase_block(name, symbol, cell, l1, l2, thmin, thmax):
    info = sgtbx.space_group_info(symbol)
    uc = uctbx.unit_cell(cell)
    sym = crystal.symmetry(unit_cell=uc, space_group_info=info)
    lams = [l1] + ([l2] if l2 > 0 else [])
    d_min = min(lam / (2.0 * math.sin(math.radians(thmax / 2.0))) for lam in lams) * 0.98
    d_max = max(lam / (2.0 * math.sin(math.radians(thmin / 2.0))) for lam in lams) * 1.02
    ms = miller.build_set(sym, anomalous_flag=False, d_min=d_min, d_max=d_max)
    mult = ms.multiplicities().data()
    lines = ["phase|%s|%s|%s|%.8g %.8g|%g %g" % (name, symbol, " ".join("%.8g" % c for c in cell), l1, l2, thmin, thmax)]
    smin, smax = math.sin(math.radians(thmin / 2.0)) / l1, math.sin(math.radians(thmax / 2.0)) / l1
    for h, m in zip(ms.indices(), mult):
        d = uc.d(h)
        s = 0.5 / d
        tts = [two_theta(uc, h, lam) for lam in lams]
        for tt in tts:
            if tt > 0:
                assert min(abs(tt - thmin), abs(tt - thmax)) > 0.01, (name, h, tt)
        assert min(abs(s / smin - 1.0), abs(s / smax - 1.0)) > 1.0e-4, (name, h, s)
        mem = members(sym.space_group(), h)
        tt2 = tts[1] if len(tts) > 1 else -1.0
        lines.append("%d %.7f %.7f %.6f %.6f %d %s" % (m, d, s, tts[0], tt2, len(mem),
                                                       " ".join("%d %d %d" % v for v in mem)))
    lines.append("end")
    return lines


def main():
    out = ["# cctbx %s via tools/make_reflections_lists.py: classes of equivalent reflections (not absent) of "
           "miller.build_set(anomalous_flag=False): multiplicity, d, sin(theta)/lambda, 2theta at lambda1 and "
           "lambda2 (unit_cell.two_theta; -1 when unreachable), members h R and -h R" % md.version("cctbx")]
    for p in PHASES:
        out += phase_block(*p)
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
