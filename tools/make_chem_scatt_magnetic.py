#!/usr/bin/python3
"""Generates the magnetic form-factor tables of scattering_chemical_tables.

Source: P. J. Brown, International Tables for Crystallography, Vol. C,
Section 4.4.5, coefficients of <j0>, <j2>, <j4> and <j6>, as distributed in
python3-periodictable (element.magnetic_ff[charge].j0 ... j6). They are
rounded to the published precision: four decimals, three for the exponents
a, b and c of <j2>, <j4> and <j6>. The positions follow the library's key
order (callers take the higher integrals by position). Entry 97 (MO1, the
oxygen ion) and the J set (98-116) are not from that table; they are written
here with the values the library has always carried.

Writes tesslib/TSLB_chem_scatt_table_magnetic.cpp and the fixture
tests/data/chem_scatt/magnetic_source.txt (the source's values, for the table
test). Run: /usr/bin/python3 tools/make_chem_scatt_magnetic.py
"""

import os
from decimal import ROUND_HALF_UP, Decimal

import periodictable

from make_chem_scatt_common import (FIXTURES, TESSLIB, cfloat, ctext, dec,
                                    package_version, write)

IONS = """SC0 SC1 SC2 TI0 TI1 TI2 TI3 V0 V1 V2 V3 V4 CR0 CR1 CR2 CR3 CR4 MN0 MN1 MN2
MN3 MN4 FE0 FE1 FE2 FE3 FE4 CO0 CO1 CO2 CO3 CO4 NI0 NI1 NI2 NI3 NI4 CU0 CU1 CU2
CU3 CU4 Y0 ZR0 ZR1 NB0 NB1 MO0 MO1 TC0 TC1 RU0 RU1 RH0 RH1 PD0 PD1 CE2 ND2 ND3
SM2 SM3 EU2 EU3 GD2 GD3 TB2 TB3 DY2 DY3 HO2 HO3 ER2 ER3 TM2 TM3 YB2 YB3 U3 U4
U5 NP3 NP4 NP5 NP6 PU3 PU4 PU5 PU6 AM2 AM3 AM4 AM5 AM6 AM7""".split()

# Entries 97-116 of the <j0> array: A, a, B, b, C, c, D.
EXTRA_J0 = [
    ("MO1", "0.115285 85.1973 0.556229 25.2522 0.332476 6.36207 -0.00460676", "oxygen ion O1"),
    ("JCE2", "0.031972 8.926222 0.265792 7.67851 0.682151 2.329783 0.020578", "J set"),
    ("JCE2", "0.051183 6.115375 0.277738 7.952485 0.654079 2.287 0.016355",
     "J set, same key again: never reached by a search"),
    ("JPR3", "0.023288 0.582954 0.349391 5.601756 0.615363 1.932779 0.011454", "J set"),
    ("JND2", "0.089354 2.282004 0.206157 1.708607 0.669916 2.297662 0.04839", "J set"),
    ("JND3", "0.073287 4.412361 0.371485 4.019648 0.539459 1.557985 0.017335", "J set"),
    ("JGD3", "0.060537 10.77522 0.271475 13.0979 0.665241 3.162837 0.001566", "J set"),
    ("JTB2", "0.049801 18.73416 0.277437 10.08413 0.661194 2.745624 0.010774", "J set"),
    ("JTB3", "0.049792 15.11219 0.270644 9.158312 0.679388 2.88026 -0.000131", "J set"),
    ("JDY2", "0.175586 5.938148 0.228867 11.46405 0.583298 2.167554 0.011186", "J set"),
    ("JDY3", "0.146536 12.63931 0.375822 5.511785 0.515731 2.090789 0.093576", "J set"),
    ("JHO2", "0.023234 0.70324 0.270745 9.993475 0.677581 2.521403 0.027101", "J set"),
    ("JHO2", "0.023234 0.70324 0.270745 9.993475 0.677581 2.521403 0.027101",
     "J set, same key and values again"),
    ("JHO3", "0.043204 0.910121 0.279392 8.683387 0.668537 2.417518 0.008207", "J set"),
    ("JER2", "0.037734 6.081446 0.256447 9.598846 0.679204 2.139296 0.025543", "J set"),
    ("JER3", "0.038871 5.311772 0.259781 8.173226 0.678414 2.082836 0.022169", "J set"),
    ("JTM2", "0.03767 4.455198 0.254184 9.151058 0.677308 2.021746 0.029718", "J set"),
    ("JTM3", "0.028279 2.291633 0.265583 7.7767 0.67572 2.018924 0.029883", "J set"),
    ("JYB3", "0.09238 2.046342 0.258408 7.471918 0.609716 1.913869 0.038824", "J set"),
    ("JO1", "0.115285 85.1973 0.556229 25.2522 0.332476 6.36207 -0.00460676",
     "J set, oxygen ion O1: the values of MO1"),
]


def rounded(value, places):
    q = Decimal(1).scaleb(-places)
    return dec(str(Decimal(repr(float(value))).quantize(q, rounding=ROUND_HALF_UP)))


def coefficients(values, exponent_places):
    """Published precision: four decimals, exponents (a, b, c) as given."""
    return [rounded(v, exponent_places if k % 2 else 4) for k, v in enumerate(values)]


def ion_form_factor(ion):
    element = periodictable.elements.symbol(ion[:-1].capitalize())
    return element.magnetic_ff[int(ion[-1])]


def main():
    version = package_version("python3-periodictable")
    ions = IONS + ["PR3"]
    assert len(IONS) == 95
    fixture = [
        f"# Magnetic form factors from python3-periodictable {version} "
        "(element.magnetic_ff[charge].j0/j2/j4/j6), written by tools/make_chem_scatt_magnetic.py",
        "# integral ion A a B b C c D",
    ]
    j0, j2, j4, j6 = [], [], [], []
    for i, ion in enumerate(ions, 1):
        ff = ion_form_factor(ion)
        fixture.append(" ".join(["j0", ion] + [repr(float(x)) for x in ff.j0]))
        j0.append(("M" + ion, coefficients(ff.j0, 4), ion))
        if i > 95:
            continue
        for name, dest in (("j2", j2), ("j4", j4)):
            values = getattr(ff, name)
            fixture.append(" ".join([name, ion] + [repr(float(x)) for x in values]))
            dest.append((ion, coefficients(values, 3), ion))
        if i >= 58:
            fixture.append(" ".join(["j6", ion] + [repr(float(x)) for x in ff.j6]))
            j6.append((ion, coefficients(ff.j6, 3), ion))
        else:
            assert not hasattr(ff, "j6") or ion in ("Y0",), ion
    for key, text, comment in EXTRA_J0:
        j0.append((key, text.split(), comment))
    assert (len(j0), len(j2), len(j4), len(j6)) == (116, 95, 95, 38)

    out = [
        "// Generated by tools/make_chem_scatt_magnetic.py: do not edit by hand.",
        "//",
        "// Magnetic form factors: coefficients A, a, B, b, C, c, D of <j0> (entries",
        "// 1-116), <j2> and <j4> (1-95) and <j6> (1-38, the ions of <j0> entries",
        "// 58-95). Source of <j0> entries 1-96 and of every <j2>, <j4> and <j6>",
        "// entry: P. J. Brown, International Tables for Crystallography, Vol. C,",
        "// Section 4.4.5, as distributed in python3-periodictable "
        f"{version},",
        "// rounded to the published four decimals (three for the exponents of",
        "// <j2>, <j4> and <j6>). <j0> entry 97 (MO1, the oxygen ion, not",
        "// molybdenum) and the J set 98-116 stand apart from that table; the key",
        "// JCE2 occurs twice (entry 99 is never reached by a search by key) and",
        "// JHO2 twice with equal values. Callers rely on these positions.",
        "#include \"TSLB_chem_scatt.h\"",
        "",
        "namespace scattering_chemical_tables::detail {",
        "",
        "// clang-format off",
    ]

    def table(name, count, rows):
        out.append(f"const magnetic_form_row {name}[{count}] = {{")
        for i, (key, coef, comment) in enumerate(rows, 1):
            out.append(f"    {{{ctext(key, 4)}, {{{', '.join(cfloat(x) for x in coef)}}}}},"
                       f"  // {i:3d} {comment}")
        out.append("};")
        out.append("")

    table("magnetic_form_rows", "magnetic_form_entries", j0)
    table("magnetic_j2_rows", "magnetic_j2_entries", j2)
    table("magnetic_j4_rows", "magnetic_j4_entries", j4)
    table("magnetic_j6_rows", "magnetic_j6_entries", j6)
    out += ["// clang-format on", "", "}  // namespace scattering_chemical_tables::detail", ""]
    write(os.path.join(TESSLIB, "TSLB_chem_scatt_table_magnetic.cpp"), "\n".join(out))
    write(os.path.join(FIXTURES, "magnetic_source.txt"), "\n".join(fixture) + "\n")


if __name__ == "__main__":
    main()
