#!/usr/bin/python3
"""Generates the element table Chem_Info of scattering_chemical_tables.

Sources, field by field (entries 1-105, the elements H to Ha):
- name, covalent radius, atomic volume: the element table compiled into the
  Debian program gperiodic (read from /usr/bin/gperiodic; apt-get install
  gperiodic). Its covalent radii and atomic volumes are the classic
  wall-chart values (H 0.32 A and 14.1 cm3/mol, Fe 1.17 A and 7.1 cm3/mol).
  Where it gives a range ("134-163") the lower bound is taken.
- atomic mass: the standard atomic weights of cctbx.eltbx.tiny_pse
  (python3-cctbx), mass numbers for the radioactive elements.
- second radius: the van der Waals radii of S. Alvarez, Dalton Trans. 42
  (2013) 8617, as distributed in python3-ase (ase.data.vdw_alvarez).
- oxidation states and ionic radii: the common oxidation states and the
  other states of R. D. Shannon, Acta Cryst. A32 (1976) 751 (at most five,
  in increasing order), with Shannon's effective ionic radius in sixfold
  coordination (high spin where both are given, else the coordination
  nearest to six), as distributed in python3-pymatgen
  (pymatgen/core/periodic_table.json).
- neutron scattering length and absorption cross section: V. F. Sears,
  Neutron News 3 (1992) 26, as distributed in python3-cctbx
  (cctbx.eltbx.neutron.neutron_news_1992_table), which carries no
  incoherent cross sections; those come from H. Rauch and W. Waschkowski,
  Neutron Data Booklet (2003), as distributed in python3-periodictable
  (element.neutron.incoherent). Ra, Pa, Np, Pu, Am and Cm, which have no
  natural isotopic mixture and which the cctbx table leaves out, take
  Sears's values of one isotope (226Ra, 231Pa, 237Np, 239Pu, 243Am, 244Cm)
  as python3-periodictable carries them (element.neutron.b_c, absorption).
Kept as the library's users know them, whatever the sources say: the rows of
H, B, O, Fe, Gd, Ku and Ha and the three special entries BS (boron-11), ZE
(zero scatterer) and D (deuterium); the classical crystal radii of Na+, K+,
O2- and Cl-; and the fields that hold 0 for lack of data (covalent radius of
Yb, At, Rn, Fr, Ra, Ac, Pa, Np, Pu, Am and Cm to Ha; atomic volume of Tc, Pm,
At, Rn, Fr, Ac, Pu and Cm to Ha; second radius of Es to Ha; the neutron
values of Po, At, Rn, Fr, Ac and Bk to Ha).

Writes tesslib/TSLB_chem_scatt_table_elements.cpp and the fixture
tests/data/chem_scatt/elements_source.txt (the sources' values, for the table
test). Run: /usr/bin/python3 tools/make_chem_scatt_elements.py
"""

import json
import math
import os
import re
import subprocess

import periodictable
from ase.data.vdw_alvarez import vdw_radii as alvarez
from cctbx.eltbx import neutron, tiny_pse

from make_chem_scatt_common import (FIXTURES, TESSLIB, cfloat, ctext, dec, f32,
                                    package_version, scaled, write)

SYMBOLS = """H HE LI BE B C N O F NE NA MG AL SI P S CL AR K CA SC TI V CR MN FE CO NI
CU ZN GA GE AS SE BR KR RB SR Y ZR NB MO TC RU RH PD AG CD IN SN SB TE I XE CS
BA LA CE PR ND PM SM EU GD TB DY HO ER TM YB LU HF TA W RE OS IR PT AU HG TL PB
BI PO AT RN FR RA AC TH PA U NP PU AM CM BK CF ES FM MD NO LR KU HA""".split()

GPERIODIC = "/usr/bin/gperiodic"
PYMATGEN_TABLE = "/usr/lib/python3/dist-packages/pymatgen/core/periodic_table.json"

FIELDS = ["name", "z", "mass", "cov", "second", "volume", "ox", "ionic", "b", "inc", "abs"]

# Rows kept whole, as printed for the library's users.
PINNED = {
    1: dict(name="Hydrogen", z=1, mass="1.00797", cov="0.32", second="1.33", volume="14.1",
            ox=[-1, 1, 0, 0, 0], ionic=["2.08", "0", "0", "0", "0"], b="-0.3739", inc="80.26",
            abs="0.3326"),
    5: dict(name="Boron", z=5, mass="10.81", cov="0.82", second="1.93", volume="4.6",
            ox=[3, 0, 0, 0, 0], ionic=["0.2", "0", "0", "0", "0"], b=None, inc="1.7", abs="767"),
    8: dict(name="Oxygen", z=8, mass="15.9994", cov="0.73", second="1.5", volume="14",
            ox=[-2, 6, 0, 0, 0], ionic=["1.4", "0.09", "0", "0", "0"], b="0.5803", inc="0",
            abs="0.00019"),
    26: dict(name="Iron", z=26, mass="55.847", cov="1.17", second="2.44", volume="7.1",
             ox=[2, 3, 0, 0, 0], ionic=["0.76", "0.64", "0", "0", "0"], b="0.945", inc="0.4",
             abs="2.56"),
    64: dict(name="Gadolinium", z=64, mass="157.25", cov="1.61", second="2.89", volume="19.9",
             ox=[3, 0, 0, 0, 0], ionic=["1.02", "0", "0", "0", "0"], b="0.65", inc="0",
             abs="49700"),
    104: dict(name="", z=104, mass="261", cov="0", second="0", volume="0", ox=[4, 0, 0, 0, 0],
              ionic=["0"] * 5, b="0", inc="0", abs="0"),
    105: dict(name="", z=105, mass="262", cov="0", second="0", volume="0", ox=[0] * 5,
              ionic=["0"] * 5, b="0", inc="0", abs="0"),
}

# Classical crystal ionic radii kept in every case (element, state, radius).
CLASSICAL_RADII = [(11, 1, "0.95"), (19, 1, "1.33"), (8, -2, "1.4"), (17, -1, "1.81")]

NO_COVALENT = ["YB", "AT", "RN", "FR", "RA", "AC", "PA", "NP", "PU", "AM"] + SYMBOLS[95:]
NO_VOLUME = ["TC", "PM", "AT", "RN", "FR", "AC", "PU"] + SYMBOLS[95:]
NO_SECOND = SYMBOLS[98:]
NO_NEUTRON = ["PO", "AT", "RN", "FR", "AC"] + SYMBOLS[96:]


def gperiodic_rows():
    """The element records of gperiodic, read through the binary's relocations.

    Each record is an array of C-string pointers; in the position-independent
    executable their targets are the addends of R_X86_64_RELATIVE entries.
    """
    data = open(GPERIODIC, "rb").read()
    run = lambda *a: subprocess.run(a, capture_output=True, text=True, check=True).stdout
    relocs = {}
    for line in run("readelf", "-r", "-W", GPERIODIC).splitlines():
        m = re.match(r"([0-9a-f]+)\s+[0-9a-f]+\s+R_X86_64_RELATIVE\s+([0-9a-f]+)", line)
        if m:
            relocs[int(m.group(1), 16)] = int(m.group(2), 16)
    sections = []
    for line in run("readelf", "-S", "-W", GPERIODIC).splitlines():
        m = re.match(r"\s*\[\s*\d+\]\s+\S+\s+\S+\s+([0-9a-f]+)\s+([0-9a-f]+)\s+([0-9a-f]+)", line)
        if m and int(m.group(1), 16):
            sections.append(tuple(int(g, 16) for g in m.groups()))

    def text_at(addr):
        for vaddr, off, size in sections:
            if vaddr <= addr < vaddr + size:
                o = addr - vaddr + off
                return data[o:data.index(b"\0", o)].decode("utf-8", "replace")
        raise KeyError(hex(addr))

    strings = {slot: target for slot, target in relocs.items()}
    first = next(s for s in sorted(strings) if text_at(strings[s]) == "Hydrogen")
    second = next(s for s in sorted(strings) if s > first and text_at(strings[s]) == "Helium")
    size = second - first
    rows = []
    for z in range(1, 106):
        base = first + (z - 1) * size
        fields = [text_at(strings[base + k]) if base + k in strings else None
                  for k in range(0, size, 8)]
        assert fields[2] == str(z), fields[:3]
        # name, symbol, number, weight, density, melting, boiling, atomic
        # radius, covalent radius, ionic radius, atomic volume, ...
        rows.append(dict(name=fields[0], symbol=fields[1], cov=fields[8], volume=fields[10]))
    return rows


def first_number(text):
    """The value of a gperiodic field: first number of a range, none for n/a."""
    if text is None or text.strip() in ("", "n/a"):
        return None
    m = re.match(r"\(?\s*(\d+(?:\.\d+)?)", text.strip())
    return m.group(1) if m else None


def shannon_states(entry):
    """Oxidation states and sixfold effective ionic radii of one element."""
    common = entry.get("Common oxidation states") or []
    shannon = entry.get("Shannon radii") or {}
    states = sorted(set(common) | {int(k) for k in shannon})
    while len(states) > 5:
        drop = [s for s in states if s not in common]
        states.remove(drop[-1] if drop else states[-1])

    def radius(state):
        by_cn = shannon.get(str(state))
        if not by_cn:
            return "0"
        roman = {"I": 1, "II": 2, "III": 3, "IV": 4, "IVSQ": 4, "V": 5, "VI": 6, "VII": 7,
                 "VIII": 8, "IX": 9, "X": 10, "XI": 11, "XII": 12, "XIV": 14, "IIIPY": 3,
                 "IVPY": 4, "IVSQ ": 4}
        cn = min(by_cn, key=lambda c: (abs(roman[c] - 6), roman[c], c))
        spins = by_cn[cn]
        spin = "High Spin" if "High Spin" in spins else sorted(spins)[0]
        r = spins[spin]["ionic_radius"]
        return dec(repr(r)) if r > 0 else "0"

    ox = states + [0] * (5 - len(states))
    ionic = [radius(s) for s in states] + ["0"] * (5 - len(states))
    return ox, ionic


def main():
    versions = {p: package_version(p) for p in
                ("gperiodic", "python3-cctbx", "python3-ase", "python3-pymatgen",
                 "python3-periodictable")}
    gp = gperiodic_rows()
    pmg = json.load(open(PYMATGEN_TABLE))

    source = []  # per element: dict of source texts (None = no value)
    for z, symb in enumerate(SYMBOLS, 1):
        sym = symb.capitalize()
        row = dict(name=gp[z - 1]["name"], z=z)
        assert gp[z - 1]["symbol"].upper() in (symb, {"KU": "RF", "HA": "DB"}.get(symb))
        row["cov"] = first_number(gp[z - 1]["cov"])
        row["cov"] = scaled(row["cov"], "0.01") if row["cov"] else None
        row["volume"] = first_number(gp[z - 1]["volume"])
        try:
            pse = tiny_pse.table(sym, True)
            assert pse.atomic_number() == z
            row["mass"] = f32(pse.weight())
        except (RuntimeError, ValueError):
            row["mass"] = None
        r = alvarez[z] if z < len(alvarez) else math.nan
        row["second"] = None if math.isnan(r) else dec(repr(float(r)))
        entry = pmg.get({"KU": "Rf", "HA": "Db"}.get(symb, sym), {})
        row["ox"], row["ionic"] = shannon_states(entry)
        try:
            n = neutron.neutron_news_1992_table(sym, True)
            row["b"] = scaled(f32(n.bound_coh_scatt_length().real), "0.1")
            row["abs"] = f32(n.abs_cross_sect())
        except (RuntimeError, ValueError):
            row["b"] = row["abs"] = None
            pn = periodictable.elements[z].neutron if z <= 103 else None
            if pn is not None and pn.b_c is not None:
                row["b"] = scaled(dec(repr(float(pn.b_c))), "0.1")
                row["abs"] = dec(repr(float(pn.absorption)))
        inc = periodictable.elements[z].neutron.incoherent if z <= 103 else None
        row["inc"] = None if inc is None else dec(repr(float(inc)))
        source.append(row)

    table = []
    for z, (symb, src) in enumerate(zip(SYMBOLS, source), 1):
        row = {k: src[k] for k in FIELDS}
        for k in ("mass", "cov", "second", "volume", "b", "inc", "abs"):
            row[k] = row[k] or "0"
        if symb in NO_COVALENT:
            row["cov"] = "0"
        if symb in NO_VOLUME:
            row["volume"] = "0"
        if symb in NO_SECOND:
            row["second"] = "0"
        if symb in NO_NEUTRON:
            row["b"] = row["inc"] = row["abs"] = "0"
        row["ox"], row["ionic"] = list(src["ox"]), list(src["ionic"])
        for el, state, radius in CLASSICAL_RADII:
            if el == z:
                if state in row["ox"]:
                    row["ionic"][row["ox"].index(state)] = radius
                else:
                    raise AssertionError((symb, state))
        for k, v in PINNED.get(z, {}).items():
            if v is not None:
                row[k] = v
        row["symb"] = symb
        table.append(row)
    boron, hydrogen = table[4], table[0]
    table.append(dict(boron, symb="BS", name="Boron-11", b="0.665"))
    table.append(dict(symb="ZE", name="Zero-scatter", z=1, mass="0", cov=boron["cov"],
                      second=boron["second"], volume=boron["volume"], ox=[0] * 5,
                      ionic=["0"] * 5, b="0", inc="0", abs="0"))
    table.append(dict(hydrogen, symb="D", name="Deuterium", mass="2.00797", b="0.6671",
                      inc="0", abs="0"))
    assert len(table) == 108

    for row in table:
        assert len(row["name"]) <= 12, row["name"]
        if float(row["cov"]) > 0 and float(row["second"]) > 0:
            assert float(row["second"]) > float(row["cov"]), row

    # Fixture: the sources' own values, one line per element.
    fixture = [
        "# Element data from " + ", ".join(f"{p} {v}" for p, v in versions.items())
        + " (gperiodic table, cctbx tiny_pse and neutron_news_1992_table, ase vdw_alvarez, "
        "pymatgen Shannon radii, periodictable Rauch 2003 incoherent and the isotope lengths and absorption "
        "of Ra, Pa, Np, Pu, Am, Cm), written by tools/make_chem_scatt_elements.py",
        "# Z symb mass cov second volume ox1..ox5 ionic1..ionic5 b inc abs  (- = no value)",
    ]
    for z, (symb, src) in enumerate(zip(SYMBOLS, source), 1):
        vals = [src["mass"], src["cov"], src["second"], src["volume"]]
        vals += [str(x) for x in src["ox"]] + src["ionic"] + [src["b"], src["inc"], src["abs"]]
        fixture.append(" ".join([str(z), symb] + [v if v is not None else "-" for v in vals]))

    out = [
        "// Generated by tools/make_chem_scatt_elements.py: do not edit by hand.",
        "//",
        "// Element table: entries 1-105 are the elements by atomic number, then",
        "// boron-11 (BS), a zero scatterer (ZE) and deuterium (D). Sources:",
        f"// - name, covalent radius (A), atomic volume (cm3/mol): the element table of",
        f"//   gperiodic {versions['gperiodic']} (classic wall-chart values; lower bound of a range);",
        f"// - atomic mass: standard atomic weights of cctbx.eltbx.tiny_pse",
        f"//   (python3-cctbx {versions['python3-cctbx']});",
        "// - second radius: van der Waals radii of S. Alvarez, Dalton Trans. 42",
        f"//   (2013) 8617 (python3-ase {versions['python3-ase']}, ase.data.vdw_alvarez);",
        "// - oxidation states and ionic radii: common and tabulated states with the",
        "//   sixfold effective ionic radii of R. D. Shannon, Acta Cryst. A32 (1976)",
        f"//   751 (python3-pymatgen {versions['python3-pymatgen']}); classical crystal radii",
        "//   for Na+ 0.95, K+ 1.33, O2- 1.40 and Cl- 1.81;",
        "// - coherent scattering length (1e-12 cm) and absorption cross section",
        "//   (barn, 2200 m/s): V. F. Sears, Neutron News 3 (1992) 26 (python3-cctbx,",
        "//   cctbx.eltbx.neutron.neutron_news_1992_table); incoherent cross section",
        "//   (barn): H. Rauch and W. Waschkowski, Neutron Data Booklet (2003)",
        f"//   (python3-periodictable {versions['python3-periodictable']}, element.neutron.incoherent);",
        "//   Ra, Pa, Np, Pu, Am and Cm: Sears's values of 226Ra, 231Pa, 237Np, 239Pu,",
        "//   243Am and 244Cm, as python3-periodictable carries them;",
        "// The rows of H, B, O, Fe, Gd, Ku, Ha, BS, ZE and D are kept as the",
        "// library's users know them; 0 stands where no value is given.",
        "#include \"TSLB_chem_scatt.h\"",
        "",
        "namespace scattering_chemical_tables::detail {",
        "",
        "// clang-format off",
        "// symb, name, z, mass, covalent r, second r, volume, oxidation states, ionic radii,",
        "// scattering length, incoherent and absorption cross sections",
        "const chem_info_row chem_info_rows[chem_info_entries] = {",
    ]
    for i, r in enumerate(table, 1):
        ox = ", ".join(str(x) for x in r["ox"])
        ionic = ", ".join(cfloat(x) for x in r["ionic"])
        name = r["name"] or r["symb"].capitalize()
        out.append(
            f"    {{{ctext(r['symb'], 2)}, {ctext(r['name'], 12)}, {r['z']}, {cfloat(r['mass'])}, "
            f"{cfloat(r['cov'])}, {cfloat(r['second'])}, {cfloat(r['volume'])}, {{{ox}}}, "
            f"{{{ionic}}}, {cfloat(r['b'])}, {cfloat(r['inc'])}, {cfloat(r['abs'])}}},"
            f"  // {i:3d} {name}")
    out += ["};", "// clang-format on", "", "}  // namespace scattering_chemical_tables::detail", ""]
    write(os.path.join(TESSLIB, "TSLB_chem_scatt_table_elements.cpp"), "\n".join(out))
    write(os.path.join(FIXTURES, "elements_source.txt"), "\n".join(fixture) + "\n")


if __name__ == "__main__":
    main()
