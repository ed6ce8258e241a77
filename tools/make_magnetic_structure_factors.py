#!/usr/bin/python3
"""Reference magnetic intensities |F_perp|^2 by direct summation in real space.

Each case is a physical magnetic structure, given as explicit atoms with their
moments in every cell R of a commensurate supercell (Cartesian components in
Bohr magnetons, in the Cartesian frame of the refinement program's cells: x
along a, y in the ab plane, z along c*), and the description a user gives
the refinement program for it (operators, magnetic matrices and phases,
propagation vectors, atom columns). The reference is

  F(Q) = 0.2696 sum_R sum_j f_j(s) exp(-B_j s^2 - Q.beta_j.Q) m_j(R) exp(2 pi i Q.(R + x_j)) / N_cells
  |F_perp|^2 = |F|^2 - |F.e|^2,  e = Q / |Q| in Cartesian components,

with <j0> of python3-periodictable (magnetic_ff[charge].j0_Q, P. J. Brown,
International Tables C 4.4.5) or, for a tabulated entry, numpy's linear
interpolation of a table of it at x = 2000 sin(theta)/lambda. Moments modulated
by a propagation vector k are written in real space, as the description means
them:
  commensurate and helical: m(R) = M [Mr cos 2 pi (k.R + Ph + psi) + Mi sin 2 pi (k.R + Ph + psi)]
  conical: m(R) = Mom [cos(Phic) u + sin(Phic) (e1 cos 2 pi (k.(R + x) + Phase) + e2 sin ...)]
so the half factors, the signs of the -k satellites, the centring and the
centre of symmetry all come out of the sum over the supercell. The images of
the description's operators are formed here from the operators' matrices (an
image of x at R x + t carries M m, M the magnetic matrix acting on components
along the unit cell vectors), lattice centring and the implied centre (with its
time reversal for a combined phase) as explicit atoms, each weighted by the
description's occupancy (the site multiplicity over the general one, so that
the images of an atom on a special position add up to the atom).

Writes tests/data/magnetic/crystal_components.txt (components along the unit
cell vectors of moments given by a length and two angles, in two oblique
cells: "cell ...", then "moment Rm Rphi Rtheta u1 u2 u3"; of the frame of a
cone, "cone phi theta" and the unit vectors e_theta, e_phi at its axis and
the axis, nine components; of the axes of a helix, "helix chi phi theta" and
e1, e2, the first two columns of Rz(phi) Ry(theta) Rz(chi), six components)
and
tests/data/magnetic/interaction_vector.txt:
  case <name> <routine>             routine: calmag, calmag_helix or magmod
  cell a b c alpha beta gamma
  phase Jbt Cen K Nvk kminus Hel MagMat centre_tr   (K: the phase's sym_factor2)
  op <rotation number> tx ty tz <matrix code> <Ph> ...  (one line per operator, a pair per set)
  kvec kx ky kz                      (one line per vector, in order)
  ff A a B b C c D                   (species 1, <j0>)
  table n x1 f1 ... xn fn            (species 1 tabulated: Nsc = -1)
  atom label x y z Biso Occ Mag Vek N_t c6 .. c12 [b11 b22 b33 b12 b13 b23]
  refl Hx Hy Hz ihkl s2 value opposite [h k l]
  end
Run: /usr/bin/python3 tools/make_magnetic_structure_factors.py
"""

import itertools
import math
import os

import numpy as np
import periodictable

from make_common import ROOT, package_version

OUT = os.path.join(ROOT, "tests", "data", "magnetic", "interaction_vector.txt")
P = 0.2696

# ------------------------------------------------------------------ cells


def direct_matrix(cell):
    """Columns: a, b, c in the frame x // a, y in the ab plane (z // c*)."""
    a, b, c, al, be, ga = cell
    ca, cb, cg = (math.cos(math.radians(t)) for t in (al, be, ga))
    sg = math.sin(math.radians(ga))
    av = np.array([a, 0.0, 0.0])
    bv = np.array([b * cg, b * sg, 0.0])
    cx = c * cb
    cy = c * (ca - cb * cg) / sg
    cz = math.sqrt(c * c - cx * cx - cy * cy)
    return np.column_stack([av, bv, np.array([cx, cy, cz])])


def unit_axes(A):
    return A / np.linalg.norm(A, axis=0)


def cart_from_components(A, u):
    """Cartesian vector of components u along the unit cell vectors."""
    return unit_axes(A) @ np.asarray(u, dtype=float)


def components_from_cart(A, v):
    return np.linalg.solve(unit_axes(A), np.asarray(v, dtype=float))


def spherical(m, phi, theta):
    p, t = math.radians(phi), math.radians(theta)
    return m * np.array([math.sin(t) * math.cos(p), math.sin(t) * math.sin(p), math.cos(t)])


def euler(chi, phi, theta):
    """Columns of Rz(phi) Ry(theta) Rz(chi)."""
    def rz(t):
        t = math.radians(t)
        return np.array([[math.cos(t), -math.sin(t), 0], [math.sin(t), math.cos(t), 0], [0, 0, 1]])

    def ry(t):
        t = math.radians(t)
        return np.array([[math.cos(t), 0, math.sin(t)], [0, 1, 0], [-math.sin(t), 0, math.cos(t)]])

    return rz(phi) @ ry(theta) @ rz(chi)

# ----------------------------------------------------------- symmetry


# The 24 proper rotations of m-3m in the order of the general position of
# P m -3 m (International Tables A, No. 221), as coordinate triplets.
CUBIC = ["x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z", "z,x,y", "z,-x,-y", "-z,-x,y", "-z,x,-y",
         "y,z,x", "-y,z,-x", "y,-z,-x", "-y,-z,x", "y,x,-z", "-y,-x,-z", "y,-x,z", "-y,x,z",
         "x,z,-y", "-x,z,y", "-x,-z,-y", "x,-z,y", "z,y,-x", "z,-y,x", "-z,y,x", "-z,-y,-x"]


def triplet_matrix(t):
    rows = []
    for part in t.split(","):
        row = [0, 0, 0]
        sign = 1
        for ch in part:
            if ch == "-":
                sign = -1
            elif ch == "+":
                sign = 1
            elif ch in "xyz":
                row["xyz".index(ch)] = sign
                sign = 1
        rows.append(row)
    return np.array(rows, dtype=float)


def rotation(code):
    return math.copysign(1.0, code) * triplet_matrix(CUBIC[abs(code) - 1])

# --------------------------------------------------------- form factors


def j0_of(symbol, charge):
    return getattr(periodictable.elements, symbol).magnetic_ff[charge]


def f_coef(ff, s2):
    return float(ff.j0_Q(np.array([4 * math.pi * math.sqrt(s2)]))[0])


def make_table(ff):
    xs = np.linspace(0.0, 1500.0, 31)
    fs = [f_coef(ff, (x / 2000.0) ** 2) for x in xs]
    return list(zip(xs.tolist(), fs))

# --------------------------------------------------------- reference sum


def reference(case, H, model):
    """|F_perp|^2 at the scattering vector H (reciprocal lattice units)."""
    A = direct_matrix(case["cell"])
    B = np.linalg.inv(A).T  # columns: a*, b*, c*
    q = B @ np.asarray(H, dtype=float)
    s2 = float(q @ q) / 4.0
    table = case.get("table")
    if table is not None:
        xs, fs = zip(*table)
        f = float(np.interp(2000.0 * math.sqrt(s2), xs, fs))
    else:
        f = f_coef(case["ff"], s2)
    N = case["super"]
    F = np.zeros(3, dtype=complex)
    for R in itertools.product(*(range(n) for n in N)):
        R = np.array(R, dtype=float)
        for at in model:
            x = np.asarray(at["x"], dtype=float)
            T = math.exp(-at["biso"] * s2)
            if "beta" in at:
                T *= math.exp(-float(np.asarray(H) @ at["beta"] @ np.asarray(H)))
            m = at["moment"](R)
            F += P * f * T * at["occ"] * m * np.exp(2j * math.pi * float(np.asarray(H) @ (R + x)))
    F /= np.prod(N)
    e = q / np.linalg.norm(q)
    perp = F - e * (e @ F)
    return s2, float(np.real(np.vdot(perp, perp)))


def beta_matrix(b):
    b11, b22, b33, b12, b13, b23 = b
    return np.array([[b11, b12, b13], [b12, b22, b23], [b13, b23, b33]])


def wave(M, mr, mi, k, phase):
    """R -> M (mr cos 2 pi (k.R + phase) + mi sin ...), Cartesian."""
    mr, mi = np.asarray(mr, dtype=float), np.asarray(mi, dtype=float)
    k = np.asarray(k, dtype=float)

    def m(R):
        t = 2 * math.pi * (float(k @ R) + phase)
        return M @ (mr * math.cos(t) + mi * math.sin(t))
    return m


def expand(case):
    """Explicit atoms of a commensurate or helical description."""
    A = direct_matrix(case["cell"])
    E = unit_axes(A)
    atoms = []
    for at in case.get("model_atoms", case["atoms"]):
        vecs = at["kvecs"]  # the propagation vectors the atom is modulated by (None: k = 0)
        mr_c, mi_c = at["mr"], at["mi"]  # components along the unit cell vectors
        for (rot, tr, sets) in case["ops"]:
            R = rotation(rot)
            mcode, ph = sets[at["mag"] - 1]
            Mc = rotation(mcode)
            Mcart = E @ Mc @ np.linalg.inv(E)
            images = [(R @ at["x"] + tr, 1.0, R)]
            if case["Cen"] == 2:
                images.append((-(R @ at["x"] + tr), case.get("centre_tr", 1), -R))
            for (x, sign, Rimg) in images:
                for t in case.get("centring", [(0, 0, 0)]):
                    pos = x + np.asarray(t, dtype=float)
                    for k in vecs:
                        # the centring translation keeps the moment up to k
                        shift = float(np.asarray(k) @ np.asarray(t, dtype=float))
                        m = wave(sign * Mcart, E @ mr_c, E @ mi_c, k, ph + at["psi"] + shift)
                        entry = {"x": pos, "biso": at["biso"], "occ": at["occ"], "moment": m}
                        if "beta" in at:
                            entry["beta"] = Rimg @ beta_matrix(at["beta"]) @ Rimg.T
                        atoms.append(entry)
    return atoms


def cone_model(case):
    atoms = []
    k = np.asarray(case["kvecs"][0], dtype=float)
    axis = spherical(1.0, case["atoms"][0]["cols"][3], case["atoms"][0]["cols"][4])
    e1 = np.cross(axis, [0.3, 0.5, 0.7])
    e1 /= np.linalg.norm(e1)
    e2 = np.cross(axis, e1)
    for at in case["atoms"]:
        mom, phic, phase = at["cols"][0], at["cols"][1], at["cols"][2]
        x = np.asarray(at["x"], dtype=float)

        def m(R, mom=mom, phic=phic, phase=phase, x=x):
            t = 2 * math.pi * (float(k @ (R + x)) + phase)
            c, s = math.cos(math.radians(phic)), math.sin(math.radians(phic))
            return mom * (c * axis + s * (e1 * math.cos(t) + e2 * math.sin(t)))
        atoms.append({"x": x, "biso": at["biso"], "occ": at["occ"], "moment": m})
    return atoms

# ---------------------------------------------------------------- cases


def fe_ff():
    return j0_of("Fe", 0)


def mn_ff():
    return j0_of("Mn", 2)


BCC = (2.8665, 2.8665, 2.8665, 90.0, 90.0, 90.0)
FCC = (4.445, 4.445, 4.445, 90.0, 90.0, 90.0)
ORTHO = (5.12, 6.31, 7.04, 90.0, 90.0, 90.0)
MONO = (5.23, 6.08, 7.31, 90.0, 104.2, 90.0)
TRIC = (5.43, 6.12, 6.87, 82.5, 97.3, 103.6)
I_CENTRING = [(0, 0, 0), (0.5, 0.5, 0.5)]
F_CENTRING = [(0, 0, 0), (0, 0.5, 0.5), (0.5, 0, 0.5), (0.5, 0.5, 0)]
IDENTITY = [(1, np.zeros(3), [(1, 0.0)])]
# Two magnetic-matrix sets (time reversal +-1 with each rotation).
P212121 = [(1, np.array([0, 0, 0]), [(1, 0.0), (1, 0.0)]), (2, np.array([0.5, 0, 0.5]), [(2, 0.0), (-2, 0.0)]),
           (3, np.array([0, 0.5, 0.5]), [(-3, 0.0), (-3, 0.0)]), (4, np.array([0.5, 0.5, 0]), [(4, 0.0), (-4, 0.0)])]
P212121_K = [(1, np.array([0, 0, 0]), [(1, 0.0)]), (2, np.array([0.5, 0, 0.5]), [(2, 0.25)]),
             (3, np.array([0, 0.5, 0.5]), [(-3, 0.5)]), (4, np.array([0.5, 0.5, 0]), [(4, 0.75)])]


def atom(label, x, biso, occ, mr, mi=(0, 0, 0), psi=0.0, kvecs=((0, 0, 0),), mag=1, vek=0, beta=None, cols=None,
         spherical_cols=None):
    a = {"label": label, "x": np.asarray(x, dtype=float), "biso": biso, "occ": occ, "mr": np.asarray(mr, dtype=float),
         "mi": np.asarray(mi, dtype=float), "psi": psi, "kvecs": [np.asarray(k, dtype=float) for k in kvecs],
         "mag": mag, "vek": vek}
    if beta is not None:
        a["beta"] = beta
    a["cols"] = cols
    a["spherical_cols"] = spherical_cols
    return a


def spherical_atom(cell, label, x, biso, occ, rm, rphi, rtheta, im=0.0, iphi=0.0, itheta=0.0, psi=0.0,
                   kvecs=((0, 0, 0),), vek=0):
    """An atom whose moments are given as lengths and angles: the physical
    components follow from the Cartesian frame of the cell."""
    A = direct_matrix(cell)
    mr = components_from_cart(A, spherical(rm, rphi, rtheta))
    mi = components_from_cart(A, spherical(im, iphi, itheta))
    return atom(label, x, biso, occ, mr, mi, psi, kvecs, vek=vek,
                spherical_cols=[rm, rphi, rtheta, im, iphi, itheta])


def helix_atom(cell, label, x, biso, occ, mr, mi, chi, phi, theta, psi, kvecs):
    A = direct_matrix(cell)
    R = euler(chi, phi, theta)
    a = atom(label, x, biso, occ, components_from_cart(A, mr * R[:, 0]), components_from_cart(A, mi * R[:, 1]),
             psi, kvecs)
    a["cols"] = [mr, mi, chi, phi, theta, 0.0]
    return a


BCC_H = [(1, 1, 0), (2, 0, 0), (2, 1, 1), (0, 1, 1), (2, 2, 0), (3, 1, 0), (2, 2, 2), (1, 0, 1)]
FCC_HKL = [(0, 0, 0), (1, 1, 1), (2, 0, 0), (0, 2, 0), (1, 1, -1), (-1, 1, 1), (0, 0, 2), (2, 2, 0), (1, -1, 1)]


def satellites(hkls, k, ihkl, sign=1):
    return [(tuple(np.asarray(h, dtype=float) + sign * np.asarray(k, dtype=float)), ihkl, h) for h in hkls]


def fundamentals(hkls):
    return [(tuple(float(x) for x in h), 0, h) for h in hkls]


def cases():
    out = []
    m_fe = components_from_cart(direct_matrix(BCC), spherical(2.2, 30.0, 60.0))
    bcc = {"cell": BCC, "ff": fe_ff(), "super": (1, 1, 1), "centring": I_CENTRING, "ops": IDENTITY,
           "Jbt": 1, "Cen": 1, "K": 4, "kvecs": [], "kminus": "N", "Hel": 0, "MagMat": 1,
           "refl": fundamentals(BCC_H)}
    out.append(dict(bcc, name="bcc Fe ferromagnet, components", routine="calmag",
                    atoms=[atom("Fe1", (0, 0, 0), 0.35, 1.0, m_fe)]))
    out.append(dict(bcc, name="bcc Fe ferromagnet, spherical", routine="calmag", Jbt=-1,
                    atoms=[spherical_atom(BCC, "Fe1", (0, 0, 0), 0.35, 1.0, 2.2, 30.0, 60.0)]))
    out.append(dict(bcc, name="bcc Fe ferromagnet, implied centre (c = 2)", routine="calmag", Cen=2,
                    atoms=[atom("Fe1", (0, 0, 0), 0.35, 0.5, m_fe)]))
    out.append(dict(bcc, name="bcc Fe ferromagnet, tabulated form factor", routine="calmag",
                    table=make_table(fe_ff()), atoms=[atom("Fe1", (0, 0, 0), 0.35, 1.0, m_fe)]))

    # MnO: type-II antiferromagnet of Mn2+ on the F lattice, k = (1/2 1/2 1/2),
    # moments in the (111) sheets.
    k = (0.5, 0.5, 0.5)
    m_mn = np.array([1.0, -1.0, 0.0]) * 4.58 / math.sqrt(2)
    mno = {"cell": FCC, "ff": mn_ff(), "super": (2, 2, 2), "centring": F_CENTRING, "ops": IDENTITY, "Jbt": 1,
           "Cen": 1, "K": 16, "kvecs": [k], "kminus": "N", "Hel": 0, "MagMat": 1,
           "refl": satellites(FCC_HKL, k, 1)}
    # (k equivalent to -k: the wave M cos(2 pi k.R) is its own Fourier
    # component, taken whole.)
    out.append(dict(mno, name="MnO antiferromagnet, k = 1/2 1/2 1/2", routine="calmag",
                    atoms=[atom("Mn1", (0, 0, 0), 0.42, 1.0, m_mn, kvecs=[k])]))
    out.append(dict(mno, name="MnO antiferromagnet, implied centre (c = 2)", routine="calmag", Cen=2,
                    atoms=[atom("Mn1", (0, 0, 0), 0.42, 0.5, m_mn, kvecs=[k])]))

    # Amplitude-modulated structure in P 1 with a general vector.
    k1 = (0.0, 0.3, 0.0)
    sine_atoms = [atom("Co1", (0.11, 0.23, 0.37), 0.4, 1.0, (1.2, -0.7, 2.1), (0.3, 0.9, -0.4), 0.15, [k1],
                       beta=(0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0006)),
                  atom("Co2", (0.61, 0.72, 0.83), 0.6, 0.8, (-0.5, 1.4, 0.6), (1.1, 0.2, 0.7), -0.3, [k1])]
    hk = [(1, 0, 0), (0, 1, 1), (1, 2, 0), (-1, 1, 2), (2, -1, 1), (0, -2, 1), (1, 1, -1)]
    sine = {"cell": ORTHO, "ff": j0_of("Co", 2), "super": (1, 10, 1), "ops": IDENTITY, "Jbt": 1, "Cen": 1,
            "K": 1, "kvecs": [k1], "kminus": "N", "Hel": 0, "MagMat": 1, "atoms": sine_atoms,
            "refl": satellites(hk, k1, 1)}
    out.append(dict(sine, name="sine wave in P 1, general k", routine="calmag"))
    out.append(dict(sine, name="sine wave in P 1, k and the appended -k", routine="calmag",
                    kvecs=[k1, tuple(-x for x in k1)], kminus="Y",
                    refl=satellites(hk, k1, 1) + satellites(hk, k1, 2, -1)))
    # The opposite-vector flag gives -H with MagPh negated: the intensity at H
    # of the other chirality (Mi reversed).
    out.append(dict(sine, name="sine wave in P 1, opposite-vector flag (the other chirality)", routine="calmag",
                    model_atoms=[dict(a, mi=-a["mi"]) for a in sine_atoms],
                    refl=[(h, v, hkl, True) for (h, v, hkl) in satellites(hk, k1, 1)]))
    # Spherical components in an oblique cell.
    tric_atoms = [spherical_atom(TRIC, "Co1", (0.11, 0.23, 0.37), 0.4, 1.0, 2.3, 35.0, 70.0, 1.1, 120.0, 40.0, 0.1,
                                 [k1]),
                  spherical_atom(TRIC, "Co2", (0.61, 0.72, 0.83), 0.6, 1.0, 1.7, -60.0, 110.0, 0.8, 10.0, 95.0,
                                 -0.2, [k1])]
    out.append(dict(sine, name="sine wave, spherical components, triclinic cell", routine="calmag", cell=TRIC, Jbt=-1,
                    atoms=tric_atoms))
    mono_atoms = [atom("Co1", (0.11, 0.23, 0.37), 0.4, 1.0, (1.2, -0.7, 2.1), (0.3, 0.9, -0.4), 0.15, [k1])]
    out.append(dict(sine, name="sine wave, components, monoclinic cell", routine="calmag", cell=MONO,
                    atoms=mono_atoms))

    # The Vek rules: two vectors, atoms on one, on both (Vek 0), and on a
    # vector and its partner (Vek -1: vector 2 when the list is not doubled).
    k2 = (0.25, 0.0, 0.0)
    vek_atoms = [atom("Co1", (0.11, 0.23, 0.37), 0.4, 1.0, (1.2, -0.7, 2.1), (0.3, 0.9, -0.4), 0.15, [k1], vek=1),
                 atom("Co2", (0.61, 0.72, 0.83), 0.6, 1.0, (-0.5, 1.4, 0.6), (1.1, 0.2, 0.7), -0.3, [k2], vek=2),
                 atom("Co3", (0.35, 0.05, 0.55), 0.5, 1.0, (0.8, 0.4, -1.0), (0.0, 0.6, 0.9), 0.05, [k1, k2], vek=0),
                 atom("Co4", (0.85, 0.45, 0.15), 0.5, 1.0, (0.6, -0.9, 0.4), (0.7, 0.1, -0.5), 0.4, [k1, k2], vek=-1)]
    out.append(dict(sine, name="Vek rules, two vectors", routine="calmag", kvecs=[k1, k2], super=(4, 10, 1),
                    atoms=vek_atoms, refl=satellites(hk[:4], k1, 1) + satellites(hk[:4], k2, 2)))
    # With the opposites appended, Vek -v names v and -v: a wave seen on both
    # sides.
    vekm_atoms = [dict(vek_atoms[0], vek=-1), dict(vek_atoms[1], vek=-2), dict(vek_atoms[2]),
                  dict(vek_atoms[3], kvecs=[np.asarray(k1)])]
    out.append(dict(sine, name="Vek rules, k and -k appended", routine="calmag",
                    kvecs=[k1, k2, tuple(-x for x in k1), tuple(-x for x in k2)], kminus="Y", super=(4, 10, 1),
                    atoms=vekm_atoms,
                    refl=satellites(hk[:3], k1, 1) + satellites(hk[:3], k2, 2) + satellites(hk[:3], k1, 3, -1)
                    + satellites(hk[:3], k2, 4, -1)))

    # Operators with magnetic matrices and phases: P 21 21 21.
    p21_atoms = [atom("Ni1", (0.11, 0.23, 0.37), 0.4, 1.0, (1.2, -0.7, 2.1),
                      beta=(0.004, 0.003, 0.002, 0.0005, -0.0004, 0.0006)),
                 atom("Ni2", (0.71, 0.58, 0.09), 0.5, 1.0, (-0.4, 1.6, 0.9), mag=2)]
    out.append({"name": "P 21 21 21, k = 0, magnetic matrices", "routine": "calmag", "cell": ORTHO,
                "ff": j0_of("Ni", 2), "super": (1, 1, 1), "ops": P212121, "Jbt": 1, "Cen": 1, "K": 1, "kvecs": [],
                "kminus": "N", "Hel": 0, "MagMat": 2, "atoms": p21_atoms,
                "refl": fundamentals([(1, 0, 0), (0, 1, 1), (1, 2, 0), (2, 1, 1), (1, 1, 3), (3, 2, 1)])})
    kz = (0.0, 0.0, 0.25)
    p21k_atoms = [atom("Ni1", (0.11, 0.23, 0.37), 0.4, 1.0, (1.2, -0.7, 2.1), (0.4, 0.8, -0.3), 0.1, [kz])]
    out.append({"name": "P 21 21 21, k = 0 0 1/4, magnetic phases", "routine": "calmag", "cell": ORTHO,
                "ff": j0_of("Ni", 2), "super": (1, 1, 4), "ops": P212121_K, "Jbt": 1, "Cen": 1, "K": 1,
                "kvecs": [kz], "kminus": "N", "Hel": 0, "MagMat": 1, "atoms": p21k_atoms,
                "refl": satellites([(1, 0, 0), (0, 1, 1), (1, 2, 0), (2, 1, 1), (1, 1, -3), (-3, 2, 1)], kz, 1)})

    # Combined phase (nuclear and magnetic), k = 0, implied centre with and
    # without time reversal.
    comb_atoms = [atom("Fe1", (0.13, 0.27, 0.41), 0.5, 1.0, (1.5, -0.5, 2.0))]
    comb = {"cell": ORTHO, "ff": j0_of("Fe", 3), "super": (1, 1, 1), "ops": IDENTITY, "Jbt": 10, "Cen": 2,
            "K": 4, "kvecs": [], "kminus": "N", "Hel": 0, "MagMat": 1, "atoms": comb_atoms,
            "refl": fundamentals([(1, 0, 0), (0, 1, 1), (1, 2, 0), (2, 1, 1), (1, 1, 3), (3, 2, 1)])}
    out.append(dict(comb, name="combined phase, implied centre without time reversal", routine="calmag",
                    centre_tr=1))
    out.append(dict(comb, name="combined phase, implied centre with time reversal", routine="calmag",
                    centre_tr=-1))

    # Helices in P 1.
    kh = (0.0, 0.0, 0.2)
    hel = {"cell": ORTHO, "ff": j0_of("Mn", 3), "super": (1, 1, 5), "ops": IDENTITY, "Jbt": 1, "Cen": 1, "K": 1,
           "kvecs": [kh], "kminus": "N", "Hel": 2, "MagMat": 1}
    out.append(dict(hel, name="circular helix about c", routine="calmag_helix",
                    atoms=[helix_atom(ORTHO, "Mn1", (0, 0, 0), 0.3, 1.0, 3.0, 3.0, 0.0, 0.0, 0.0, 0.0, [kh])],
                    refl=satellites([(0, 0, 1), (1, 0, 0), (0, 1, 0), (1, 1, 1), (0, 0, -2), (2, -1, 1)], kh, 1)))
    kh2 = (0.25, 0.0, 0.5)
    out.append(dict(hel, name="elliptic helix, two atoms, monoclinic cell", routine="calmag_helix", cell=MONO,
                    super=(4, 1, 2), kvecs=[kh2],
                    atoms=[helix_atom(MONO, "Mn1", (0.1, 0.2, 0.3), 0.3, 1.0, 3.1, 1.9, 25.0, 40.0, 65.0, 0.12,
                                      [kh2]),
                           helix_atom(MONO, "Mn2", (0.6, 0.7, 0.8), 0.5, 0.9, 2.4, 2.4, -30.0, 110.0, 35.0, -0.2,
                                      [kh2])],
                    refl=satellites([(0, 0, 1), (1, 0, 0), (0, 1, 0), (1, 1, 1), (0, 0, -2), (2, -1, 1)], kh2, 1)))

    # Cones in P 1.
    kc = (0.0, 0.0, 0.2)
    cone_atoms = [{"label": "Cr1", "x": np.array([0.1, 0.2, 0.3]), "biso": 0.4, "occ": 1.0,
                   "cols": [2.8, 40.0, 0.1, 20.0, 70.0]},
                  {"label": "Cr2", "x": np.array([0.6, 0.55, 0.75]), "biso": 0.6, "occ": 1.0,
                   "cols": [2.8, 40.0, 0.35, 0.0, 0.0]}]
    cone = {"cell": ORTHO, "ff": j0_of("Cr", 3), "super": (1, 1, 5), "ops": [], "Jbt": 5, "Cen": 1, "K": 1,
            "kvecs": [kc], "kminus": "N", "Hel": 0, "MagMat": 0, "atoms": cone_atoms}
    hkl = [(0, 0, 1), (1, 0, 0), (0, 1, 1), (1, 1, 0), (2, 1, -1), (1, -2, 1)]
    out.append(dict(cone, name="cone, fundamentals and satellites", routine="magmod",
                    refl=fundamentals(hkl) + satellites(hkl, kc, 1)))
    out.append(dict(cone, name="cone, k and the appended -k", routine="magmod", kvecs=[kc, (0, 0, -0.2)],
                    kminus="Y", refl=satellites(hkl, kc, 1) + satellites(hkl, kc, 2, -1)))
    out.append(dict(cone, name="cone, tabulated form factor", routine="magmod", table=make_table(j0_of("Cr", 3)),
                    refl=fundamentals(hkl[:3]) + satellites(hkl[:3], kc, 1)))
    return out


def model_of(case):
    if case["routine"] == "magmod":
        return cone_model(case)
    return expand(case)


def fmt(x):
    return "%.9g" % x


def write_case(out, case):
    out.append("case %s | %s" % (case["name"], case["routine"]))
    out.append("cell " + " ".join(fmt(x) for x in case["cell"]))
    out.append("phase %d %d %d %d %s %d %d %d" % (case["Jbt"], case["Cen"], case["K"], len(case["kvecs"]),
                                                case["kminus"], case["Hel"], case["MagMat"],
                                                case.get("centre_tr", 1)))
    for (rot, tr, sets) in case["ops"]:
        out.append("op %d %s %s" % (rot, " ".join(fmt(x) for x in tr),
                                    " ".join("%d %s" % (c, fmt(ph)) for c, ph in sets)))
    for k in case["kvecs"]:
        out.append("kvec " + " ".join(fmt(x) for x in k))
    out.append("ff " + " ".join(fmt(x) for x in case["ff"].j0))
    if case.get("table") is not None:
        out.append("table %d %s" % (len(case["table"]), " ".join(fmt(x) + " " + fmt(f) for x, f in case["table"])))
    for at in case["atoms"]:
        if case["routine"] == "magmod":
            cols = at["cols"] + [0.0, 0.0]
            mag, vek = 0, 0
        elif case["routine"] == "calmag_helix":
            cols = at["cols"] + [at["psi"]]
            mag, vek = at["mag"], at["vek"]
        elif at.get("spherical_cols") is not None:
            cols = at["spherical_cols"] + [at["psi"]]
            mag, vek = at["mag"], at["vek"]
        else:
            cols = list(at["mr"]) + list(at["mi"]) + [at["psi"]]
            mag, vek = at["mag"], at["vek"]
        line = "atom %s %s %s %s %d %d 1 %s" % (at["label"], " ".join(fmt(x) for x in at["x"]), fmt(at["biso"]),
                                              fmt(at["occ"]), mag, vek, " ".join(fmt(x) for x in cols))
        if "beta" in at:
            line += " " + " ".join(fmt(x) for x in at["beta"])
        out.append(line)
    model = model_of(case)
    for r in case["refl"]:
        H, ihkl, hkl = r[0], r[1], r[2]
        opposite = len(r) > 3 and r[3]
        s2, value = reference(case, H, model)
        out.append("refl %s %d %s %s %d %s" % (" ".join(fmt(x) for x in H), ihkl, fmt(s2), fmt(value),
                                               1 if opposite else 0, " ".join(str(int(x)) for x in hkl)))
    out.append("end")


# Cone axes (phi, theta) and helix Euler angles (chi, phi, theta) of the
# component table, in degrees.
CONE_AXES = [(0.0, 0.0), (20.0, 70.0), (-35.0, 125.0), (150.0, 40.0)]
HELIX_ANGLES = [(0.0, 0.0, 0.0), (25.0, 40.0, 65.0), (-70.0, 135.0, 100.0)]


def crystal_components():
    """Components along the unit cell vectors of moments given by length and
    angles in the Cartesian frame of two oblique cells."""
    out = ["# tools/make_magnetic_structure_factors.py: numpy %s (the Cartesian vector solved for its components "
           "along the unit cell vectors)" % package_version("python3-numpy")]
    moments = [(3.0, 0.0, 90.0), (2.3, 35.0, 70.0), (1.7, -60.0, 110.0), (4.1, 145.0, 20.0), (0.8, 10.0, 95.0)]
    for cell in (MONO, TRIC):
        out.append("cell " + " ".join(fmt(x) for x in cell))
        A = direct_matrix(cell)
        for m in moments:
            u = components_from_cart(A, spherical(*m))
            out.append("moment " + " ".join(fmt(x) for x in m) + " " + " ".join(fmt(x) for x in u))
        for phi, theta in CONE_AXES:
            # The polar unit vectors at the cone axis r: e_theta = dr/dtheta,
            # e_phi = r x e_theta.
            r = spherical(1.0, phi, theta)
            p, t = math.radians(phi), math.radians(theta)
            e_theta = np.array([math.cos(t) * math.cos(p), math.cos(t) * math.sin(p), -math.sin(t)])
            e_phi = np.cross(r, e_theta)
            parts = [components_from_cart(A, v) for v in (e_theta, e_phi, r)]
            out.append("cone %s %s " % (fmt(phi), fmt(theta)) + " ".join(fmt(x) for v in parts for x in v))
        for chi, phi, theta in HELIX_ANGLES:
            E = euler(chi, phi, theta)
            parts = [components_from_cart(A, E[:, 0]), components_from_cart(A, E[:, 1])]
            out.append("helix %s %s %s " % (fmt(chi), fmt(phi), fmt(theta)) + " ".join(fmt(x) for v in parts for x in v))
    return out


def main():
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(os.path.join(os.path.dirname(OUT), "crystal_components.txt"), "w") as f:
        f.write("\n".join(crystal_components()) + "\n")
    out = ["# tools/make_magnetic_structure_factors.py: numpy %s, python3-periodictable %s (direct sums over "
           "commensurate supercells)" % (package_version("python3-numpy"), package_version("python3-periodictable"))]
    for case in cases():
        write_case(out, case)
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
