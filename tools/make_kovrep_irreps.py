#!/usr/bin/python3
"""Irreducible representations of little groups from GAP, for the kovrep tests.

k = 0, all 230 groups: the irreducible characters of the point group (the
rotations of the coset representatives that python3-cctbx gives for the
standard setting: origin choice 2, hexagonal R) are computed by GAP, once
per set of rotations; a "groups" line after the case line lists the groups
that have that set.

k != 0, a table of (group, k): the finite group G_k / M, M a sublattice of
the lattice translations with exp(2 pi i k.tau) = 1 on M and invariant under
the little co-group, is built here (elements {R|t}, t in 24ths modulo M) and
handed to GAP as a permutation group (its regular action). Of its irreducible
characters those whose values on the lattice translations tau (basis vectors
and centring translations) are d exp(2 pi i k.tau) are the allowable
irreducible representations of G_k; their characters at the coset
representatives {R|t}, t in [0, 1), are written.

Layout of the fixtures (values as real and imaginary parts):
    case <group> <k1> <k2> <k3> order <|G_k/T|> irreps <n>
    elem <r11> ... <r33> <t1> <t2> <t3>        t in 24ths in [0, 24)
    irrep <d> <re> <im> <re> <im> ...          one pair per elem, in order

Writes tests/data/kovrep/irreps_k0.txt and tests/data/kovrep/irreps_kvec.txt.
Needs the Debian package gap-core. Run with /usr/bin/python3.
"""

import cmath
import math
import os
import subprocess
import tempfile
from fractions import Fraction

from make_common import ROOT, package_version
from make_kovrep_common import cosets

DATA = os.path.join(ROOT, "tests", "data", "kovrep")

# (group, k): published special points of Bradley & Cracknell (1972) and
# Kovalev's tables, points inside the zone and rational points off the
# special ones, in conventional reciprocal units.
KVEC_CASES = [
    (1, "0 0 0"), (2, "1/2 1/2 1/2"), (14, "1/2 0 1/2"), (14, "0 1/2 0"),
    (15, "0 1 0"), (15, "1/2 1/2 0"), (62, "0 0 1/2"), (62, "1/2 0 0"), (62, "0 1/2 0"),
    (62, "1/2 1/2 0"), (62, "1/2 0 1/2"), (62, "1/2 1/2 1/2"), (62, "1/10 0 0"),
    (92, "0 0 1/2"), (99, "1/2 1/2 0"), (136, "0 0 1/2"), (136, "1/2 1/2 0"),
    (136, "1/2 1/2 1/2"), (141, "0 0 1"), (141, "1/2 1/2 0"), (141, "0 0 1/5"),
    (143, "1/3 1/3 0"), (167, "0 0 3/2"), (167, "0 1/2 1"), (167, "1/2 0 0"),
    (194, "0 0 1/2"), (194, "1/2 0 0"), (194, "1/3 1/3 0"), (194, "1/3 1/3 1/2"),
    (194, "1/2 0 1/2"), (194, "0 0 1/5"), (198, "1/2 1/2 1/2"), (198, "0 1/2 0"),
    (205, "0 1/2 0"), (221, "1/2 1/2 0"), (221, "1/2 1/2 1/2"), (221, "0 1/2 0"),
    (221, "0 0 1/4"), (225, "0 1 0"), (225, "1/2 1/2 1/2"), (225, "1/2 1 0"),
    (227, "0 1 0"), (227, "1/2 1/2 1/2"), (227, "1/2 1 0"), (227, "1/5 0 0"),
    (229, "0 0 1"), (229, "1/2 1/2 1/2"), (229, "1/2 1/2 0"), (230, "0 0 1"),
    (230, "1/2 1/2 1/2"), (230, "1/2 1/2 0"),
]


def matmul(a, b):
    return tuple(tuple(sum(a[i][l] * b[l][j] for l in range(3)) for j in range(3)) for i in range(3))


def apply(r, t):
    return tuple(sum(r[i][l] * t[l] for l in range(3)) for i in range(3))


def run_gap(program):
    with tempfile.NamedTemporaryFile("w", suffix=".g", delete=False) as f:
        f.write(program)
        name = f.name
    try:
        out = subprocess.run(["gap", "-q", "-b", "-o", "4g", name], input="", capture_output=True,
                             text=True, check=True, timeout=3600)
    finally:
        os.unlink(name)
    return out.stdout


def gap_fixture(prog, what):
    """GAP's output lines for the program, and the fixture's header line."""
    out = run_gap("".join(prog) + "QUIT;\n").split("\n")
    header = (f"# tools/make_kovrep_irreps.py: GAP {package_version('gap-core')} (gap-core), irreducible {what}"
              f" from python3-cctbx {package_version('python3-cctbx')}")
    return out, [header]


# GAP prints each value as its conductor n and the coefficients on E(n)^i.
GAP_VALUE = """
SizeScreen([4096, 100]);
PrintValue := function(c)
  local n;
  n := Conductor(c);
  Print("v ", n, " ", JoinStringsWithSeparator(List(CoeffsCyc(c, n), String), ","), "\\n");
end;
"""


def value(n, coeffs):
    return sum(Fraction(c) * cmath.exp(2j * math.pi * i / n) for i, c in enumerate(coeffs))


def read_values(out, pos, count):
    """count value lines "v <conductor> <coefficients>" from out[pos]."""
    vals = []
    for line in out[pos:pos + count]:
        _, n, coeffs = line.split()
        vals.append(complex(value(int(n), [Fraction(x) for x in coeffs.split(",")])))
    return vals, pos + count


def fmt(z):
    re = 0.0 if abs(z.real) < 5e-6 else z.real
    im = 0.0 if abs(z.imag) < 5e-6 else z.imag
    return f"{re:.5f} {im:.5f}"


def k0_fixture():
    """One block per distinct set of rotations, with the groups that have it."""
    prog = [GAP_VALUE]
    blocks = {}  # sorted rotations -> group numbers
    for number in range(1, 231):
        _, _, ops = cosets(number)
        blocks.setdefault(tuple(sorted(r for r, _ in ops)), []).append(number)
    for mats in blocks:
        gens = "[" + ",".join("[" + ",".join("[" + ",".join(str(x) for x in row) + "]" for row in m) + "]"
                              for m in mats) + "]"
        prog.append(f"""
mats := {gens};
irr := Irr(CharacterTable(Group(mats)));
Print("block ", Length(irr), "\\n");
for chi in irr do
  Print("irrep ", chi[1], "\\n");
  for m in mats do PrintValue(m^chi); od;
od;
""")
    out, lines = gap_fixture(prog, "characters of the point groups (k = 0), one block per set of"
                                   " rotations of the coset representatives")
    pos = 0
    for mats, numbers in blocks.items():
        while not out[pos].startswith("block"):
            pos += 1
        nirr = int(out[pos].split()[1])
        pos += 1
        lines.append(f"case {numbers[0]} 0 0 0 order {len(mats)} irreps {nirr}")
        lines.append("groups " + " ".join(str(n) for n in numbers))
        for r in mats:
            lines.append("elem " + " ".join(str(x) for row in r for x in row) + " 0 0 0")
        for _ in range(nirr):
            d = out[pos].split()[1]
            vals, pos = read_values(out, pos + 1, len(mats))
            lines.append(f"irrep {d} " + " ".join(fmt(z) for z in vals))
    return lines


def parse_k(text):
    return [Fraction(x) for x in text.split()]


def superlattice(k, rots):
    """Diagonal M (periods in lattice units) with k . M e_i integral and R M Z^3 = M Z^3."""
    n = [1, 1, 1]
    for i in range(3):
        n[i] = k[i].denominator
    # Centring and rotations mixing axes need a common period.
    common = math.lcm(*n)
    for r in rots:
        for i in range(3):
            for j in range(3):
                if r[i][j] != 0 and n[i] != n[j]:
                    return [common] * 3
    return n


def little_group_characters(cases, what):
    """The allowable irreducible characters of G_k for each (group, k) of
    cases (k as Fractions), with the fixture's header line: a list of
    (number, k, gk, kept), gk the coset representatives (rotation, t in
    24ths) of G_k and kept the irreps as (dimension, values at gk)."""
    prog = [GAP_VALUE]
    built = []
    for number, k in cases:
        _, ltr, ops = cosets(number)
        # The little co-group: k R - k is a vector of the reciprocal lattice,
        # that is integral on every lattice translation.
        lattice = [(24, 0, 0), (0, 24, 0), (0, 0, 24)] + [c for c in ltr if any(c)]
        gk = []
        for r, t in ops:
            dk = [sum(k[row] * r[row][c] for row in range(3)) - k[c] for c in range(3)]
            if all((sum(dk[i] * tau[i] for i in range(3)) / 24).denominator == 1 for tau in lattice):
                gk.append((r, t))
        n = superlattice(k, [r for r, _ in gk])
        mod = [24 * x for x in n]

        def red(t):
            return tuple(t[i] % mod[i] for i in range(3))

        ident = ((1, 0, 0), (0, 1, 0), (0, 0, 1))
        gens = [(r, red(t)) for r, t in gk] + [(ident, red(tau)) for tau in lattice]
        elems = {(ident, (0, 0, 0))}
        frontier = list(elems)
        while frontier:
            new = []
            for a in frontier:
                for b in gens:
                    c = (matmul(a[0], b[0]), red(tuple(x + y for x, y in zip(apply(a[0], b[1]), a[1]))))
                    if c not in elems:
                        elems.add(c)
                        new.append(c)
            frontier = new
        elems = sorted(elems)
        index = {e: i for i, e in enumerate(elems)}

        def perm(g):
            # The right regular action e -> e g (GAP composes from the left).
            return [index[(matmul(e[0], g[0]), red(tuple(x + y for x, y in zip(apply(e[0], g[1]), e[1]))))] + 1
                    for e in elems]

        expect = len(gk) * len(ltr) * n[0] * n[1] * n[2]
        assert len(elems) == expect, (number, k, len(elems), expect)
        reps = [(r, red(t)) for r, t in gk]
        trans = [(ident, red(tau)) for tau in lattice]
        phases = [float(sum(k[i] * tau[i] for i in range(3)) / 24) for tau in lattice]
        built.append((number, k, gk, phases))
        plist = lambda gs: "[" + ",".join("PermList([" + ",".join(map(str, perm(g))) + "])" for g in gs) + "]"
        prog.append(f"""
gens := {plist(gens)};
reps := {plist(reps)};
trans := {plist(trans)};
G := Group(gens);
irr := Irr(CharacterTable(G));
Print("case\\n");
for chi in irr do
  Print("irrep ", chi[1], "\\n");
  for x in trans do PrintValue(x^chi); od;
  for x in reps do PrintValue(x^chi); od;
od;
Print("end\\n");
""")
    out, lines = gap_fixture(prog, what)
    pos = 0
    result = []
    for number, k, gk, phases in built:
        while out[pos] != "case":
            pos += 1
        pos += 1
        kept = []
        while out[pos] != "end":
            d = int(out[pos].split()[1])
            tv, pos = read_values(out, pos + 1, len(phases))
            rv, pos = read_values(out, pos, len(gk))
            if all(abs(v - d * cmath.exp(2j * math.pi * ph)) < 1e-9 for v, ph in zip(tv, phases)):
                kept.append((d, rv))
        assert sum(d * d for d, _ in kept) == len(gk), (number, k)
        result.append((number, k, gk, kept))
    return result, lines


def kvec_fixture():
    cases = [(number, parse_k(ktext)) for number, ktext in KVEC_CASES]
    result, lines = little_group_characters(
        cases, "characters of G_k modulo a k-superlattice, those with translation"
               " characters d.exp(2 pi i k.tau); coset representatives")
    for number, k, gk, kept in result:
        ktxt = " ".join(str(x) for x in k)
        lines.append(f"case {number} {ktxt} order {len(gk)} irreps {len(kept)}")
        for r, t in gk:
            lines.append("elem " + " ".join(str(x) for row in r for x in row) + " " + " ".join(str(x) for x in t))
        for d, vals in kept:
            lines.append(f"irrep {d} " + " ".join(fmt(z) for z in vals))
    return lines


def main():
    os.makedirs(DATA, exist_ok=True)
    for name, lines in (("irreps_kvec.txt", kvec_fixture()), ("irreps_k0.txt", k0_fixture())):
        with open(os.path.join(DATA, name), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
