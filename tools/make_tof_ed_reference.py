#!/usr/bin/python3
"""Reference patterns for the time-of-flight and energy-dispersive engines.

Each case is a small synthetic pattern: one phase with given F^2 (a stored-
intensity phase), its profile and instrument parameters, the background, the
points and which parameters are refined.  From the published formulas, written
out here independently of the engine:

- the d-spacing from the reciprocal quadratic form, the time of flight
  t = Dtt1 d + Dtt2 d^2 + Zero (profiles 9 and 13) or the cross-over form of
  profile 10 (epithermal and thermal branches joined by n = erfc(w (xc - 1/d))/2),
  the energy E = Dtt1/d + Dtt2/d^2 + Zero;
- the rise and decay constants, the Gaussian variance and Lorentzian width,
  the Thompson-Cox-Hastings width and mixing (J. Appl. Cryst. 20 (1987) 79);
- the peak shapes by direct numerical convolution (scipy.integrate.quad) of
  the back-to-back exponentials (J. Appl. Cryst. 15 (1982) 581) or the
  Ikeda-Carpenter moderator pulse (Nucl. Instrum. Methods A239 (1985) 536)
  with a Gaussian, a Lorentzian or their pseudo-Voigt mixture; the normalised
  pseudo-Voigt for the energy-dispersive profiles 5 and 7;
- the calculated Bragg intensity of every point as a brute-force sum over all
  reflections, the background from its formula, and the derivatives of the
  background with respect to its refined coefficients by central differences.

Run:  /usr/bin/python3 tools/make_tof_ed_reference.py
Writes tests/data/pravon/engines/tof_ed_reference.txt
"""
import os
import sys

import numpy as np
import scipy

sys.path.insert(0, os.path.dirname(__file__))
from make_profile_tof_reference import conv_b2b, conv_ic, gauss, lorentz  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "pravon", "engines", "tof_ed_reference.txt")
LN2 = np.log(2.0)

# The reciprocal quadratic form A..F of the phase: 1/d^2 = A h^2 + B k^2 + C l^2 + D kl + E hl + F hk.
METRIC = [0.0625, 0.05, 0.0278, 0.002, -0.003, 0.001]
KVEC = [0.1, 0.0, 0.05]


def quad_form(h):
    a, b, c, d, e, f = METRIC
    return a * h[0] ** 2 + b * h[1] ** 2 + c * h[2] ** 2 + d * h[1] * h[2] + e * h[0] * h[2] + f * h[0] * h[1]


def tch(hg, hl):
    s = (hg ** 5 + 2.69269 * hg ** 4 * hl + 2.42843 * hg ** 3 * hl ** 2 + 4.47163 * hg ** 2 * hl ** 3 +
         0.07842 * hg * hl ** 4 + hl ** 5)
    h = s ** 0.2
    q = hl / h
    return h, 1.36603 * q - 0.47719 * q * q + 0.11116 * q ** 3


def pseudo_voigt(x, h, eta):
    return eta * lorentz(x, h) + (1.0 - eta) * gauss(x, h)


# Reflections: h k l, propagation-vector number, intensity factor, F^2, special.
REFLECTIONS = [
    (1, 0, 0, 0, 1.0, 120.0, 0),
    (1, 1, 0, 0, 0.8, 60.0, 0),
    (0, 0, 2, 0, 0.7, 200.0, 0),
    (1, 1, 1, 0, 0.9, 90.0, 1),
    (1, 1, 0, 1, 0.5, 40.0, 0),
    (2, 0, 0, 0, 0.6, 150.0, 0),
]


class Case:
    def __init__(self, name, unit, npr):
        self.name, self.unit, self.npr = name, unit, npr
        self.sets, self.glb, self.prof, self.codes = {}, {}, {}, []
        self.bkg_numbers = []

    def code(self, kind, slot, number, mult=1.0, background=False):
        self.codes.append((kind, slot, number, mult))
        if background:
            self.bkg_numbers.append((number, slot))


def background(c, x):
    """Formulas (1) and (2) of the background, with the amorphous Q of the unit."""
    g = c.glb
    t = x / c.sets["Bkpos"] - 1.0
    bk = g.get(13, 0.0)
    for m in range(1, 9):
        bk += g.get(13 + m, 0.0) * t ** m
    bk += g.get(22, 0.0) / x + g.get(23, 0.0) / x ** 2 + g.get(24, 0.0) / x ** 3
    if c.sets["Nba"] == 1 and c.sets["Nba_sign"] < 0:
        d1 = g[2] + c.sets.get("Dtt1_i", 0.0)
        q = 2 * np.pi * d1 / x if c.unit == 1 else 2 * np.pi * x / d1
        for m in range(1, 7):
            a, r = g.get(24 + m, 0.0), g.get(30 + m, 0.0)
            u = q * r
            bk += a if abs(u) < 1.0e-4 else a * np.sin(u) / u
    return bk


def tof_reflection(c, refl):
    g, p, s = c.glb, c.prof, c.sets
    h = np.array(refl[:3], float)
    if refl[3]:
        h = h + np.array(KVEC)
    Q = quad_form(h)
    sq = np.sqrt(Q)
    d = 1.0 / sq
    d1 = g[2] + s.get("Dtt1_i", 0.0)
    special = refl[6]
    dG, dL, dT = (p[98], p[99], p[100]) if special else (0.0, 0.0, 0.0)
    a0, b0 = p[14] + s.get("Alpha0_i", 0.0), p[35] + s.get("Beta0_i", 0.0)
    a1, b1 = p[36] + s.get("Alpha1_i", 0.0), p[37] + s.get("Beta1_i", 0.0)
    if c.npr == 10:
        d1t, d2t = g[5] + s.get("Dtt1t_i", 0.0), g[6] + s.get("Dtt2t_i", 0.0)
        xc, w = g[7] + s.get("xcross_i", 0.0), g[8] + s.get("wcross_i", 0.0)
        from scipy.special import erfc
        n = 0.5 * erfc(w * (xc - sq))
        te, tt = g[1] + d1 * d, g[4] + d1t * d - d2t * sq
        T = n * te + (1 - n) * tt + dT
        alpha = 1.0 / (n * (a0 + a1 * d) + (1 - n) * (p[60] - p[62] * sq))
        beta = 1.0 / (n * (b0 + b1 * d) + (1 - n) * (p[61] - p[63] * sq))
        centre = T
    elif c.npr == 9:
        alpha, beta = a0 + a1 * sq, b0 + b1 * sq ** 4
        T = d1 * d + dT
        centre = g[1] + T + (g[3] + s.get("Dtt2_i", 0.0)) * d * d + s.get("Zero_i", 0.0)
    else:
        lam = d * g[9]
        alpha, beta = 1.0 / (a0 + a1 * lam), 1.0 / b0
        T = d1 * d + dT
        centre = g[1] + T + (g[3] + s.get("Dtt2_i", 0.0)) * d * d + s.get("Zero_i", 0.0)
    L = 0.0
    if s.get("layer_axis", 0) == 1 and (round(h[1]) != 0 or round(h[2]) != 0):
        L = s["rcell1"] ** 2 * h[0] / sq
    llay = L * d1 * d * d
    sig2 = dG + p[5] + d * d * (p[4] + d * d * (p[3] + p.get(34, 0.0))) + llay ** 2 / (8 * LN2)
    gam = dL + p[48] + d * (p[47] + p.get(49, 0.0)) + d * d * p[46]
    hg = np.sqrt(8 * LN2 * sig2)
    H, eta = (hg, 0.0) if gam <= 0.001 else tch(hg, gam)
    corr = np.exp(-2.0 * p.get(2, 0.0) * Q / 4.0)
    return dict(d=d, T=T, alpha=alpha, beta=beta, sig2=sig2, gam=gam, H=H, eta=eta, corr=corr, centre=centre,
                lam=d * g[9], lorentz=gam > 0.001)


def ed_reflection(c, refl):
    g, p = c.glb, c.prof
    h = np.array(refl[:3], float)
    if refl[3]:
        h = h + np.array(KVEC)
    Q = quad_form(h)
    sq = np.sqrt(Q)
    d1 = g[2] + c.sets.get("Dtt1_i", 0.0)
    e0 = sq * d1
    hg = np.sqrt(p.get(34, 0.0) + p[5] + p[4] * e0 + p[3] * e0 * e0)
    if c.npr == 7:
        hl = e0 * p[15] + p[16]
        # Size model 4: a Lorentzian size term for the h00 reflections only.
        if c.sets.get("Size_Model", 0) == 4 and refl[0] != 0 and refl[1] == 0 and refl[2] == 0:
            hl += 2.0 / np.pi * g[2] * 1.0e-3 * p[51]
        H, eta = tch(hg, hl)
        gam = hl
    else:
        H, eta, gam = hg, e0 * p[15] + p[17], 0.0
    corr = np.exp(-2.0 * p.get(2, 0.0) * Q / 4.0)
    centre = g[1] + e0 + (g[3] + c.sets.get("Dtt2_i", 0.0)) * Q
    return dict(d=1.0 / sq, T=e0, alpha=0.0, beta=0.0, sig2=hg, gam=gam, H=H, eta=eta, corr=corr, centre=centre)


def shape(c, r, x):
    dx = x - r["centre"]
    if c.unit == 2:
        # The energy-dispersive sum takes the reflections within Wdt FWHMs.
        if dx * dx > (c.sets["Wdt"] * r["H"]) ** 2:
            return 0.0
        return pseudo_voigt(dx, r["H"], r["eta"])
    H, eta = r["H"], r["eta"]
    if c.npr == 13:
        R = np.exp(-81.799 / ((c.prof[37] + c.sets.get("Beta1_i", 0.0)) * r["lam"] ** 2))
        g = conv_ic(r["alpha"], r["beta"], R, lambda v: gauss(v, H), dx, H)
        if not r["lorentz"]:
            return g
        lor = conv_ic(r["alpha"], r["beta"], R, lambda v: lorentz(v, H), dx, H)
    else:
        g = conv_b2b(r["alpha"], r["beta"], lambda v: gauss(v, H), dx, H)
        if not r["lorentz"]:
            return g
        lor = conv_b2b(r["alpha"], r["beta"], lambda v: lorentz(v, H), dx, H)
    return (1 - eta) * g + eta * lor


def points_of(c, refl_values):
    xs = set()
    for r in refl_values:
        span = r["H"] + (1.5 / r["alpha"] if c.unit == 1 else 0.0)
        tail = r["H"] + (4.0 / r["beta"] if c.unit == 1 else 0.0)
        for x in np.linspace(r["centre"] - 2.5 * span, r["centre"] + 1.5 * tail, 17):
            xs.add(round(float(x), 3))
    return sorted(xs)


def write_case(out, c):
    values = [(tof_reflection if c.unit == 1 else ed_reflection)(c, r) for r in REFLECTIONS]
    out.append("case %s" % c.name)
    out.append("set Uni %d" % c.unit)
    out.append("set Npr %d" % c.npr)
    for k, v in c.sets.items():
        out.append("set %s %.9g" % (k, v))
    for k, v in sorted(c.glb.items()):
        out.append("glb %d %.9g" % (k, v))
    for k, v in sorted(c.prof.items()):
        out.append("prof %d %.9g" % (k, v))
    for kind, slot, number, mult in c.codes:
        out.append("code %s %d %d %.9g" % (kind, slot, number, mult))
    out.append("kvec %.9g %.9g %.9g" % tuple(KVEC))
    out.append("metric %s" % " ".join("%.9g" % v for v in METRIC))
    for refl, v in zip(REFLECTIONS, values):
        out.append("refl %d %d %d %d %.9g %.9g %d" % refl)
        out.append("expect %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g" %
                   (v["d"], v["T"], v["alpha"], v["beta"], v["sig2"], v["gam"], v["H"], v["eta"], v["corr"]))
    scale = c.prof[1]
    for x in points_of(c, values):
        yc = sum(rf[4] * scale * v["corr"] * rf[5] * shape(c, v, x) for rf, v in zip(REFLECTIONS, values))
        bk = background(c, x)
        derivs = []
        for number, slot in c.bkg_numbers:
            h = 1.0e-4 * max(1.0, abs(c.glb.get(slot, 0.0)))
            keep = c.glb.get(slot, 0.0)
            c.glb[slot] = keep + h
            up = background(c, x)
            c.glb[slot] = keep - h
            down = background(c, x)
            c.glb[slot] = keep
            derivs.append("%d %.9g" % (number, (up - down) / (2 * h)))
        # The observed count: the calculated one, a little off.
        yobs = 1.05 * (yc + bk) + 3.0
        out.append("point %.9g %.9g %.9g %.9g %s" % (x, yobs, yc, bk, " ".join(derivs)))
    out.append("end")


def tof_base(name, npr):
    c = Case(name, 1, npr)
    c.sets.update(Job=0, Iwg=0, Nba=0, Nba_sign=1, Bkpos=12000.0, Thmax=30000.0, Wdt=8.0, Dtt1_i=5.0,
                  eval_all_points=1)
    c.glb.update({1: -3.0, 2: 7000.0, 3: -2.0, 9: 1.2, 13: 40.0, 14: 6.0, 15: -2.0, 22: 3.0e5, 23: 2.0e8, 24: 1.0e12})
    c.prof.update({1: 2.5, 2: 0.4, 3: 2.0, 4: 30.0, 5: 5.0, 14: 0.05, 35: 0.03, 36: 0.2, 37: 0.004,
                   46: 0.0, 47: 0.0, 48: 0.0, 98: 4.0, 99: 1.0, 100: 2.0})
    return c


def main():
    out = ["# numpy %s / scipy %s, tools/make_tof_ed_reference.py: formulas and numerical convolutions "
           "(scipy.integrate.quad)" % (np.__version__, scipy.__version__)]
    cases = []

    # Profile 9, Gaussian only, with the layer broadening and a polynomial background with 1/x terms.
    c = tof_base("tof9_gauss", 9)
    c.sets.update(layer_axis=1, rcell1=0.02, Zero_i=1.5, Dtt2_i=0.5)
    number = 0
    for kind, slot in [("glb", 1), ("glb", 2), ("glb", 3), ("prof", 1), ("prof", 2), ("prof", 3), ("prof", 4),
                       ("prof", 5), ("prof", 14), ("prof", 35), ("prof", 36), ("prof", 37), ("prof", 6),
                       ("prof", 8), ("prof", 10), ("prof", 98), ("prof", 100), ("kvec", 1), ("kvec", 3)]:
        number += 1
        c.code(kind, slot, number)
    for slot in (13, 14, 15, 22, 23, 24):
        number += 1
        c.code("glb", slot, number, background=True)
    cases.append(c)

    # Profile 9 with Lorentzian widths, constrained cell coefficients, the amorphous background with R = 0.
    c = tof_base("tof9_lorentz", 9)
    c.prof.update({46: 1.5, 47: 4.0, 48: 2.0, 49: 1.0})
    c.sets.update(Nba=1, Nba_sign=-1)
    c.glb.update({25: 30.0, 26: 12.0, 31: 2.5, 32: 0.0})
    number = 0
    for kind, slot in [("glb", 1), ("glb", 2), ("prof", 1), ("prof", 3), ("prof", 5), ("prof", 46), ("prof", 47),
                       ("prof", 48), ("prof", 49), ("prof", 14), ("prof", 37), ("prof", 98), ("prof", 99)]:
        number += 1
        c.code(kind, slot, number)
    number += 1
    c.code("prof", 6, number, 1.0)
    c.code("prof", 7, number, 0.5)
    for slot in (13, 25, 26, 31, 32):
        number += 1
        c.code("glb", slot, number, background=True)
    cases.append(c)

    # Profile 10: the cross-over of the epithermal and thermal regimes.
    c = tof_base("tof10", 10)
    c.glb.update({4: 4.0, 5: 6950.0, 6: 60.0, 7: 0.30, 8: 9.0})
    # Profile 10 gives 1/alpha and 1/beta of each branch (in microseconds).
    c.prof.update({14: 1.0, 36: 2.0, 35: 20.0, 37: 5.0, 60: 3.0, 61: 25.0, 62: 1.0, 63: 10.0, 46: 0.5,
                   47: 3.0, 48: 1.0})
    c.sets.update(xcross_i=0.05, wcross_i=1.0, Dtt1t_i=2.0)
    number = 0
    for kind, slot in [("glb", 1), ("glb", 2), ("glb", 4), ("glb", 5), ("glb", 6), ("glb", 7), ("glb", 8),
                       ("prof", 1), ("prof", 4), ("prof", 47), ("prof", 14), ("prof", 35), ("prof", 36),
                       ("prof", 37), ("prof", 60), ("prof", 61), ("prof", 62), ("prof", 63), ("prof", 6),
                       ("prof", 100), ("kvec", 1)]:
        number += 1
        c.code(kind, slot, number)
    number += 1
    c.code("glb", 13, number, background=True)
    cases.append(c)

    # Profile 13: the moderator pulse, with Lorentzian widths.
    c = tof_base("tof13", 13)
    c.prof.update({14: 2.0, 36: 0.5, 35: 30.0, 37: 60.0, 47: 3.0, 48: 1.5})
    c.sets.update(Beta1_i=10.0)
    number = 0
    for kind, slot in [("glb", 1), ("glb", 2), ("glb", 3), ("prof", 1), ("prof", 5), ("prof", 47), ("prof", 14),
                       ("prof", 36), ("prof", 35), ("prof", 37), ("prof", 8), ("prof", 99)]:
        number += 1
        c.code(kind, slot, number)
    number += 1
    c.code("glb", 13, number, background=True)
    cases.append(c)

    # Energy dispersive, profiles 5 and 7.
    for npr in (5, 7):
        c = Case("ed%d" % npr, 2, npr)
        c.sets.update(Job=0, Iwg=0, Nba=1, Nba_sign=-1, Bkpos=40.0, Thmax=80.0, Wdt=50.0, Dtt1_i=3.0,
                      eval_all_points=1)
        c.glb.update({1: 0.05, 2: 95.0, 3: 0.8, 13: 20.0, 14: -3.0, 25: 15.0, 31: 3.0})
        c.prof.update({1: 1.7, 2: 0.3, 3: 2.0e-4, 4: 1.0e-3, 5: 0.02, 15: 0.004 if npr == 7 else 0.0,
                       16: 0.05, 17: 0.4, 34: 0.002})
        number = 0
        slots = [("glb", 1), ("glb", 2), ("glb", 3), ("prof", 1), ("prof", 2), ("prof", 3), ("prof", 4),
                 ("prof", 5), ("prof", 34), ("prof", 6), ("prof", 9), ("kvec", 2)]
        slots += [("prof", 15), ("prof", 16), ("prof", 51)] if npr == 7 else [("prof", 15), ("prof", 17)]
        if npr == 7:
            c.sets.update(Size_Model=4)
            c.prof.update({51: 2.0})
        for kind, slot in slots:
            number += 1
            c.code(kind, slot, number)
        for slot in (13, 14, 25, 31):
            number += 1
            c.code("glb", slot, number, background=True)
        cases.append(c)

    for c in cases:
        write_case(out, c)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as fh:
        fh.write("\n".join(out) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
