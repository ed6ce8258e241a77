#!/usr/bin/python3
"""Reference structure factors of four small structures.

X-ray structure factors by direct summation, F(h) and F(-h), from
python3-cctbx (xray.structure.structure_factors(algorithm="direct"), the
International Tables 1992 four-Gaussian form factors, anisotropic U* and
f', f'' per scatterer), and, for the isotropic structures without f'', from
python3-gemmi (StructureFactorCalculatorX.calculate_sf_from_small_structure).

With neutron scattering lengths: the corundum of the bundled example job
(R -3 c, Acta Cryst. A38 (1982) 733).

Structures: NaCl (F m -3 m), rutile TiO2 (P 42/m n m, anisotropic, with f'
and f''), a C-centred acentric structure with an anomalous scatterer (C 1 2 1)
and a P 21 21 21 structure (anomalous S), each also in an isotropic form
without f'' that gemmi computes as well.

Writes tests/data/structure_factors/direct_sums.txt:
  structure <name> <oracle> <xray|neutron>
  group <Hermann-Mauguin symbol>
  cell a b c alpha beta gamma
  atom <label> <type> x y z Biso occ f' f'' [beta11 beta22 beta33 beta12 beta13 beta23]
       (neutrons: f' holds the scattering length)
       (the anisotropic ones given as U_cif and converted by cctbx; Biso unused then)
       (occ holds the site multiplicity over the general one, as the
       refinement program stores it; beta = 2 pi^2 U*)
  refl h k l s2 ReF(h) ImF(h) ReF(-h) ImF(-h)
Run: /usr/bin/python3 tools/make_structure_factors.py
"""

import math
import os

import gemmi
from cctbx import adptbx, crystal, miller, xray
from cctbx.array_family import flex

from make_common import ROOT, package_version

STRUCTURES = [
    {
        "name": "NaCl", "group": "F m -3 m", "cell": (5.6402, 5.6402, 5.6402, 90, 90, 90),
        "atoms": [("Na1", "Na", (0, 0, 0), 1.10, 1.0, 0.129, 0.0),
                  ("Cl1", "Cl", (0.5, 0.5, 0.5), 0.85, 1.0, 0.348, 0.0)],
        "dmin": 0.8,
    },
    {
        "name": "rutile", "group": "P 42/m n m", "cell": (4.5937, 4.5937, 2.9587, 90, 90, 90),
        "atoms": [("Ti1", "Ti", (0, 0, 0), 0.40, 1.0, 0.219, 1.807,
                   (0.0065, 0.0065, 0.0041, 0.0002, 0.0, 0.0)),
                  ("O1", "O", (0.30478, 0.30478, 0), 0.55, 1.0, 0.047, 0.032,
                   (0.0072, 0.0072, 0.0050, -0.0024, 0.0, 0.0))],
        "dmin": 0.9,
    },
    {
        "name": "C2_anomalous", "group": "C 1 2 1", "cell": (8.12, 5.43, 6.21, 90, 104.7, 90),
        "atoms": [("Fe1", "Fe", (0.1123, 0.2471, 0.3018), 0.62, 1.0, -1.179, 3.204),
                  ("O1", "O", (0.3517, 0.1022, 0.7034), 0.91, 1.0, 0.047, 0.032),
                  ("O2", "O", (0.0, 0.6412, 0.5), 1.05, 1.0, 0.047, 0.032),
                  ("C1", "C", (0.2144, 0.6037, 0.1516), 1.30, 0.75, 0.017, 0.009)],
        "dmin": 1.3,
    },
    {
        "name": "P212121", "group": "P 21 21 21", "cell": (7.104, 8.317, 9.508, 90, 90, 90),
        "atoms": [("S1", "S", (0.1237, 0.2876, 0.0412), 1.25, 1.0, 0.319, 0.557),
                  ("N1", "N", (0.3312, 0.1145, 0.2871), 1.6, 1.0, 0.029, 0.018),
                  ("C1", "C", (0.4719, 0.4087, 0.6354), 1.8, 1.0, 0.017, 0.009),
                  ("O1", "O", (0.8123, 0.7011, 0.4433), 2.1, 0.9, 0.047, 0.032)],
        "dmin": 1.6,
    },
    {
        # centrosymmetric with the inversion off the origin (Cen 1)
        "name": "Pnnn_origin1", "group": "P n n n :1", "cell": (6.1, 7.2, 8.3, 90, 90, 90),
        "atoms": [("Ni1", "Ni", (0.1214, 0.2337, 0.3452), 0.55, 1.0, -3.003, 0.509),
                  ("O1", "O", (0.3105, 0.0712, 0.5833), 0.85, 1.0, 0.047, 0.032)],
        "dmin": 1.4,
    },
    {
        "name": "silicon_origin1", "group": "F d -3 m :1", "cell": (5.4311, 5.4311, 5.4311, 90, 90, 90),
        "atoms": [("Si1", "Si", (0, 0, 0), 0.46, 1.0, 0.244, 0.330)],
        "dmin": 0.7,
    },
    {
        # the bundled corundum job: neutron scattering lengths (1e-12 cm)
        "name": "corundum", "group": "R -3 c", "cell": (4.7602, 4.7602, 12.9933, 90, 90, 120),
        "atoms": [("Al", "Al", (0, 0, 0.35216), 0.25, 1.0, 0.0, 0.0),
                  ("O", "O", (0.30624, 0, 0.25), 0.30, 1.0, 0.0, 0.0)],
        "dmin": 1.2, "neutron": True,
    },
]


def cctbx_structure(s, isotropic):
    sym = crystal.symmetry(unit_cell=s["cell"], space_group_symbol=s["group"])
    scatterers = flex.xray_scatterer()
    for a in s["atoms"]:
        label, typ, xyz, biso, occ, fp, fdp = a[:7]
        sc = xray.scatterer(label=label, site=xyz, u=adptbx.b_as_u(biso), occupancy=occ,
                            scattering_type=typ, fp=fp, fdp=0.0 if isotropic else fdp)
        if len(a) > 7 and not isotropic:
            ustar = adptbx.u_cif_as_u_star(sym.unit_cell(), a[7])
            sc = xray.scatterer(label=label, site=xyz, u=ustar, occupancy=occ, scattering_type=typ,
                                fp=fp, fdp=fdp)
        scatterers.append(sc)
    xs = xray.structure(crystal_symmetry=sym, scatterers=scatterers)
    xs.scattering_type_registry(table="neutron" if s.get("neutron") else "it1992")
    return xs


def reflections(xs, dmin):
    ms = miller.build_set(crystal_symmetry=xs, anomalous_flag=False, d_min=dmin)
    hs = [h for h in ms.indices() if h != (0, 0, 0)]
    hs.sort(key=lambda h: (ms.unit_cell().d(h), h), reverse=True)
    step = max(1, len(hs) // 24)
    return hs[::step][:24]


def direct(xs, hs):
    both = list(hs) + [tuple(-i for i in h) for h in hs]
    ms = miller.set(crystal_symmetry=xs, indices=flex.miller_index(both), anomalous_flag=True)
    f = ms.structure_factors_from_scatterers(xs, algorithm="direct").f_calc().data()
    n = len(hs)
    return [(f[i], f[i + n]) for i in range(n)]


def gemmi_sums(s, hs, xs):
    small = gemmi.SmallStructure()
    small.cell = gemmi.UnitCell(*s["cell"])
    small.spacegroup_hm = s["group"]
    order = xs.space_group().order_z()
    for i, a in enumerate(s["atoms"]):
        label, typ, xyz, biso, occ = a[:5]
        site = gemmi.SmallStructure.Site()
        site.label = label
        site.element = gemmi.Element(typ)
        site.fract = gemmi.Fractional(*xyz)
        site.u_iso = biso / (8 * math.pi ** 2)
        # gemmi sums every operator over each site: crystallographic occupancy
        site.occ = occ * xs.scatterers()[i].multiplicity() / order
        small.add_site(site)
    small.setup_cell_images()
    calc = gemmi.StructureFactorCalculatorX(small.cell)
    for a in s["atoms"]:
        calc.addends.set(gemmi.Element(a[1]), a[5])
    out = []
    for h in hs:
        out.append((calc.calculate_sf_from_small_structure(small, list(h)),
                    calc.calculate_sf_from_small_structure(small, [-i for i in h])))
    return out


def main():
    path = os.path.join(ROOT, "tests", "data", "structure_factors", "direct_sums.txt")
    with open(path, "w") as f:
        f.write("# python3-cctbx %s and python3-gemmi %s (gemmi %s), tools/make_structure_factors.py: "
                "X-ray F(h) and F(-h) by direct summation\n"
                % (package_version("python3-cctbx"), package_version("python3-gemmi"), gemmi.__version__))
        for s in STRUCTURES:
            neutron = s.get("neutron", False)
            for isotropic in ((True,) if neutron else (False, True)):
                xs = cctbx_structure(s, isotropic)
                hs = reflections(xs, s["dmin"])
                order = xs.space_group().order_z()
                results = [("cctbx", direct(xs, hs))]
                if neutron:  # fm -> 1e-12 cm
                    results = [("cctbx", [(a / 10, b / 10) for a, b in results[0][1]])]
                if isotropic and not neutron:
                    results.append(("gemmi", gemmi_sums(s, hs, xs)))
                for oracle, sums in results:
                    name = s["name"] + ("_iso" if isotropic and not neutron else "")
                    f.write("structure %s %s %s\n" % (name, oracle, "neutron" if neutron else "xray"))
                    f.write("group %s\n" % s["group"])
                    f.write("cell %s\n" % " ".join(repr(float(v)) for v in s["cell"]))
                    for i, a in enumerate(s["atoms"]):
                        label, typ, xyz, biso, occ, fp, fdp = a[:7]
                        m = xs.scatterers()[i].multiplicity()
                        if neutron:  # the scattering length
                            fp = xs.scattering_type_registry().gaussian(typ).c() / 10
                        row = [label, typ] + [repr(float(v)) for v in xyz] + [
                            repr(biso), repr(occ * m / order), repr(fp), repr(0.0 if isotropic else fdp)]
                        if len(a) > 7 and not isotropic:
                            row += [repr(2 * math.pi ** 2 * u) for u in xs.scatterers()[i].u_star]
                        f.write("atom %s\n" % " ".join(row))
                    for h, (fp_, fm) in zip(hs, sums):
                        s2 = 1.0 / (4.0 * xs.unit_cell().d(h) ** 2)
                        f.write("refl %d %d %d %r %r %r %r %r\n" % (h + (s2, fp_.real, fp_.imag, fm.real, fm.imag)))


if __name__ == "__main__":
    main()
