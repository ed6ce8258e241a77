#!/usr/bin/python3
"""Golden atom listings and keyword structure file, numbers from cctbx.

Writes into tests/data/atom_mod/:
- listing_level1_cell.txt, listing_level0.txt, listing_level5_cell.txt: the
  listing of the atom list below at level 1 with the cell, at level 0
  without it, and at level 5 with it;
- structure.tsf: the keyword structure file of the same cell and atoms (and
  two atoms whose tensors have cross terms), space group P n m a;
- atoms_input.txt: the cell and atoms that the golden files were made from;
- eigen_cctbx.txt: a triclinic cell, a beta tensor, the eigenvalues and
  eigenvectors of its Cartesian form and its U_eq (for a numeric check of the
  principal axes, whose order and signs the golden files do not fix).

Tensor conversions (beta, U_ij, B_ij) come from cctbx.adptbx and
cctbx.uctbx; the lines are laid out here by the documented layouts (Fortran
edit descriptors A, I, F, T, X). The tensors of the listing are diagonal on an
orthorhombic cell, so that their principal axes are the cell axes, in order.

Run with /usr/bin/python3 (the Debian interpreter that sees python3-cctbx).
Every input is a 32-bit real, as the library stores it; a printed number
that lies too close to a rounding boundary for 32-bit arithmetic to be
trusted stops the script.
"""

import math
import os

import numpy as np
from cctbx import adptbx, uctbx

from make_common import ROOT, f32, package_version

OUT = os.path.join(ROOT, "tests", "data", "atom_mod")


# ------------------------------------------------------------ edit descriptors
def check_margin(x, d):
    """A value printed with d decimals must not sit near a rounding tie: not
    within a few 32-bit units of the last place."""
    s = abs(x) * 10.0 ** d
    frac = s - math.floor(s)
    if abs(frac - 0.5) < max(2e-3, s * 1.5e-7):
        raise SystemExit("value %r is too close to a rounding boundary at %d decimals" % (x, d))


def F(w, d, x, computed=False):
    """Fw.d of x (a value the library computes, when computed, is checked
    for its distance from a rounding tie)."""
    if computed:
        check_margin(x, d)
    s = "%.*f" % (d, x)
    if s.startswith("0.") and len(s) > w:
        s = s[1:]
    elif s.startswith("-0.") and len(s) > w:
        s = "-" + s[2:]
    return s.rjust(w) if len(s) <= w else "*" * w


def I(w, n):
    s = str(n)
    return s.rjust(w) if len(s) <= w else "*" * w


def A(w, s):
    return s[:w].ljust(w)


class Line:
    """A record built by column (1-based), as T and X position a Fortran record."""

    def __init__(self):
        self.chars = []
        self.pos = 0

    def t(self, col):
        self.pos = col - 1
        return self

    def x(self, n):
        self.pos += n
        return self

    def put(self, text):
        end = self.pos + len(text)
        if len(self.chars) < end:
            self.chars.extend(" " * (end - len(self.chars)))
        self.chars[self.pos:end] = list(text)
        self.pos = end
        return self

    def text(self):
        return "".join(self.chars)


# ------------------------------------------------------------------ the cell
CELL = (4.2, 5.6, 8.9, 90.0, 90.0, 90.0)
CELL_STD = (0.0012, 0.0023, 0.0031, 0.0, 0.0, 0.0)
uc = uctbx.unit_cell(tuple(f32(v) for v in CELL))
TWO_PI2 = 2.0 * math.pi ** 2
EIGHT_PI2 = 8.0 * math.pi ** 2


def u_to_beta(u):
    return adptbx.u_star_as_beta(adptbx.u_cif_as_u_star(uc, u))


def beta_to_u(beta):
    return adptbx.u_star_as_u_cif(uc, adptbx.beta_as_u_star(beta))


def b_to_u(b):
    return tuple(adptbx.b_as_u(v) for v in b)


def u_to_b(u):
    return tuple(adptbx.u_as_b(v) for v in u)


# The atoms: label, symbol, x, x_std, biso, biso_std, occ, occ_std, mult,
# moment, charge, active, utype, thtype, u, u_std.
def atom(lab, chem, x, x_std=(0, 0, 0), biso=0.0, biso_std=0.0, occ=1.0, occ_std=0.0, mult=1,
         moment=0.0, charge=0.0, active=True, utype="none", thtype="isotr", u=(0,) * 6, u_std=(0,) * 6):
    return dict(lab=lab, chem=chem, x=tuple(f32(v) for v in x), x_std=tuple(f32(v) for v in x_std),
                biso=f32(biso), biso_std=f32(biso_std), occ=f32(occ), occ_std=f32(occ_std), mult=mult,
                moment=f32(moment), charge=f32(charge), active=active, utype=utype, thtype=thtype,
                u=tuple(f32(v) for v in u), u_std=tuple(f32(v) for v in u_std))


def u_for_b(b):
    """U_ij whose B_ij = 8 pi^2 U_ij fall on the 6-decimal grid."""
    return tuple(v / EIGHT_PI2 for v in b)


def beta_for_b(b):
    """beta_ij of the orthorhombic cell whose B_ij fall on the 6-decimal grid."""
    a = [f32(v) for v in CELL[:3]]
    return (b[0] / (4 * a[0] ** 2), b[1] / (4 * a[1] ** 2), b[2] / (4 * a[2] ** 2), 0.0, 0.0, 0.0)


ATOMS = [
    atom("Fe1", "Fe", (0.125, 0.25, 0.3751), (0.0003, 0.0004, 0.0), 0.45, 0.02, 0.5, 0.0, 4, 4.25, 3.0),
    atom("Oxygen1234", "O", (0.0213, 0.25, 0.6082), (0.0011, 0.0, 0.0007), 0.81, 0.05, 1.0, 0.0, 4,
         active=False, utype="u_ij", thtype="aniso", u=u_for_b((0.892134, 1.121106, 1.508031, 0, 0, 0)),
         u_std=(0.0011, 0.0012, 0.0013, 0, 0, 0)),
    atom("Mn2", "Mn", (0.0, 0.0, 0.5), biso=0.33, occ=1.0, mult=4, moment=-3.1, charge=2.0,
         utype="beta", thtype="aniso", u=beta_for_b((0.853776, 0.903321, 0.982253)),
         u_std=(0.0004, 0.0003, 0.0002, 0, 0, 0)),
    atom("Cu3", "Cu", (0.2911, 0.0412, 0.7323), (0.0002, 0.0003, 0.0001), 1.07, 0.04, 0.75, 0.01, 8,
         utype="b_ij", thtype="aniso", u=(0.91, 1.13, 1.37, 0, 0, 0), u_std=(0.03, 0.04, 0.05, 0, 0, 0)),
    atom("Neg", "X", (0.3, 0.25, 0.1), biso=0.5, mult=4, utype="u_ij", thtype="aniso",
         u=u_for_b((0.813225, -0.323712, 1.634413, 0, 0, 0))),
    atom("Odd", "Zn", (0.4, 0.1, 0.2), biso=0.6, mult=8, utype="none", thtype="aniso"),
]
# Atoms of the structure file only: tensors with cross terms.
EXTRA_TSF = [
    atom("Cr4", "Cr", (0.1, 0.2, 0.3), occ=1.0, mult=8, utype="b_ij", thtype="aniso",
         u=(0.81, 0.93, 1.17, 0.11, -0.07, 0.05), u_std=(0.02, 0.03, 0.04, 0.01, 0.01, 0.01)),
    atom("Co5", "Co", (0.6, 0.7, 0.8), occ=1.0, mult=8, utype="beta", thtype="aniso",
         u=(0.0101, 0.0061, 0.0029, 0.0011, -0.0007, 0.0004),
         u_std=(0.0004, 0.0003, 0.0002, 0.0002, 0.0001, 0.0001)),
]


def f6(vals, computed=True):
    return "".join(F(12, 6, v, computed) for v in vals)


def kind_beta(a):
    if a["utype"] == "beta":
        return a["u"]
    if a["utype"] == "u_ij":
        return u_to_beta(a["u"])
    return u_to_beta(b_to_u(a["u"]))


def principal_axes(beta):
    """Lines of the principal axes of a diagonal tensor on the orthorhombic cell."""
    u_cart = adptbx.u_star_as_u_cart(uc, adptbx.beta_as_u_star(beta))
    m = np.array([[u_cart[0], u_cart[3], u_cart[4]], [u_cart[3], u_cart[1], u_cart[5]],
                  [u_cart[4], u_cart[5], u_cart[2]]])
    assert np.allclose(m, np.diag(np.diag(m)), atol=1e-12)
    lines = ["               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     R.M.S (Angstroms)"]
    lam = [float(m[i, i]) for i in range(3)]
    for i in range(3):
        e = [1.0 if k == i else 0.0 for k in range(3)]
        ln = Line().t(16).put(F(10, 5, lam[i], True))
        if lam[i] < 0:
            ln.put("          --- ")
            for v in e:
                ln.x(1).put(F(10, 5, v))
            ln.put("   -> Matrix U non-positive definite!")
        else:
            ln.put("          ---(")
            for v in e:
                ln.x(1).put(F(10, 5, v))
            ln.put(")").put(F(14, 5, math.sqrt(lam[i]), True))
        lines.append(ln.text())
    ueq = sum(lam) / 3.0
    lines.append("               Isotropic temperature factor Uequiv(A**2): " + F(8, 4, ueq, True))
    lines.append("               Isotropic temperature factor Bequiv(A**2): " + F(8, 4, ueq * EIGHT_PI2, True))
    lines.append("")
    return lines


def listing(atoms, level, with_cell):
    out = ["", "        Atoms information:", "        ------------------", ""]
    if level == 0:
        out.append("    Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult")
        out.append("    " + "=" * 75)
    elif level == 1:
        out.append("    Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment    Charge   Active   Mult")
        out.append("    " + "=" * 102)
    for a in atoms:
        if level == 0:
            ln = Line().t(5).put(A(10, a["lab"])).t(16).put(A(2, a["chem"])).t(21)
            ln.put("".join(F(10, 4, v) for v in a["x"] + (a["biso"], a["occ"]))).put(I(9, a["mult"]))
            out.append(ln.text())
        elif level == 1:
            ln = Line().t(5).put(A(10, a["lab"])).t(16).put(A(2, a["chem"])).t(21)
            ln.put("".join(F(10, 4, v) for v in a["x"] + (a["biso"], a["occ"], a["moment"], a["charge"])))
            ln.t(96).put(" " if a["active"] else "-").t(97).put(I(9, a["mult"]))
            out.append(ln.text())
    if not any(a["thtype"] == "aniso" for a in atoms):
        return out
    out += ["", "", "    Atom       Type      T_11        T_22        T_33        T_12        T_13        T_23",
            "    " + "=" * 85]
    for a in atoms:
        if a["thtype"] != "aniso" or a["utype"] not in ("beta", "u_ij", "b_ij"):
            continue
        out.append(Line().t(5).put(A(10, a["lab"])).t(16).put(A(4, a["utype"])).put(f6(a["u"], False)).text())
        row = lambda name, vals: Line().t(16).put(name).put(f6(vals)).text()
        if a["utype"] == "beta":
            if with_cell:
                out.append(row("U_ij", beta_to_u(a["u"])))
                out.append(row("B_ij", u_to_b(beta_to_u(a["u"]))))
        elif a["utype"] == "u_ij":
            out.append(row("B_ij", u_to_b(a["u"])))
            if with_cell:
                out.append(row("Beta", u_to_beta(a["u"])))
        else:
            out.append(row("U_ij", b_to_u(a["u"])))
            if with_cell:
                out.append(row("Beta", u_to_beta(b_to_u(a["u"]))))
        if with_cell:
            out += principal_axes(kind_beta(a))
    return out


# ------------------------------------------------------------ structure file
def setnum_std(value, sigma, computed=False):
    """value(sigma): the sigma in units of the last written digit, the digits
    chosen so that the sigma reads at least 2; a leading blank unless the
    text begins with "-"."""
    sig = abs(np.float32(sigma))
    if not sig >= np.float32(1e-7):
        if computed:
            check_margin(value, 5)
        out = ("%.5f" % value).strip()
    else:
        n, power = 0, np.float32(1.0)
        scaled = sig
        while scaled < np.float32(2.0):
            n += 1
            power = np.float32(power * np.float32(10.0))
            scaled = np.float32(sig * power)
        if computed:
            check_margin(value, n)
            check_margin(float(scaled), 0)
        out = "%.*f" % (n, value)
        if out.endswith("."):
            out = out[:-1]
        out += "(%d)" % math.floor(float(scaled) + 0.5)
    if not out.startswith("-"):
        out = " " + out
    return out.ljust(30)


def texts(vals, stds, computed=False):
    return [setnum_std(v, s, computed) for v, s in zip(vals, stds)]


def text_within(value, sigma, tol):
    """setnum_std's text, or, when the value does not come back from it
    within tol, the value with as many more decimals as it needs and its
    sigma in units of the last one."""
    t = setnum_std(value, sigma).rstrip()
    body = t.split("(")[0]
    d = len(body.split(".")[1]) if "." in body else 0
    off = lambda k: abs(float(value) - round(float(value) * 10 ** k) / 10 ** k)
    if off(d) <= tol:
        return t
    while d < 12 and off(d) > tol:
        d += 1
    out = "%.*f" % (d, value)
    if abs(np.float32(sigma)) >= np.float32(1e-7):
        out += "(%d)" % max(1, math.floor(abs(float(sigma)) * 10 ** d + 0.5))
    return out if out.startswith("-") else " " + out


def tensor_tolerance(kind):
    """5e-6 A^2 of U for every component: of U_ij, of B_ij (8 pi^2 U) and of
    beta (2 pi^2 a*_i a*_j U, the cell's shortest product)."""
    tol_u = 5e-6
    if kind == "u_ij":
        return tol_u
    if kind == "b_ij":
        return 8.0 * math.pi ** 2 * tol_u
    rc = uctbx.unit_cell(tuple(f32(v) for v in CELL)).reciprocal_parameters()[:3]
    low = min(f32(a) * f32(b) for a in rc for b in rc)
    return 2.0 * math.pi ** 2 * low * tol_u


def fields(vals, stds, tols):
    out = ""
    for v, s_, tol in zip(vals, stds, tols):
        t = text_within(v, s_, tol)
        out += t.ljust(14) if len(t) < 14 else t + " "
    return out


def tensor_fields(vals, stds, kind):
    return fields(vals, stds, [tensor_tolerance(kind)] * 6)


def structure_file(atoms, spgr):
    out = ["!  Automatically generated TSF file (Write_TSF)", "!  "]
    cell_texts = texts(tuple(f32(v) for v in CELL), tuple(f32(v) for v in CELL_STD))
    out.append("Cell " + "".join(A(12, t) for t in cell_texts))
    out.append("Spgr  " + A(20, spgr))
    out.append("!     Atom   Type       x/a           y/b           z/c           Biso          Occ")
    for a in atoms:
        # Every value as close as it reads back: coordinates and occupancy
        # within 5e-6, Biso within 4e-4.
        vals = a["x"] + (a["biso"], a["occ"])
        stds = a["x_std"] + (a["biso_std"], a["occ_std"])
        atom_fields = fields(vals, stds, (5e-6, 5e-6, 5e-6, 4e-4, 5e-6))
        # The label in 7 columns; a longer one is written whole, and one that
        # fills its columns is followed by a blank, so that the label and the
        # symbol read back as two words.
        lab = a["lab"].rstrip()
        lab = A(7, lab) if len(lab) < 7 else lab + " "
        out.append("Atom   " + lab + A(2, a["chem"]) + " " * 5 + atom_fields)
        if a["thtype"] != "aniso":
            continue
        six = lambda v, s, c=True: "".join(A(14, t) for t in texts(v, s, c))
        if a["utype"] == "beta":
            out.append("Beta  " + " " + tensor_fields(a["u"], a["u_std"], "beta"))
            out.append("!U_ij  " + six(beta_to_u(a["u"]), beta_to_u(a["u_std"])))
        elif a["utype"] == "u_ij":
            out.append("U_ij  " + tensor_fields(a["u"], a["u_std"], "u_ij"))
            out.append("!Beta  " + six(u_to_beta(a["u"]), u_to_beta(a["u_std"])))
        elif a["utype"] == "b_ij":
            out.append("B_ij  " + tensor_fields(a["u"], a["u_std"], "b_ij"))
            out.append("!Beta  " + six(u_to_beta(b_to_u(a["u"])), u_to_beta(b_to_u(a["u_std"]))))
    return out


# ------------------------------------------------------------- eigen values
def eigen_reference():
    cell = tuple(f32(v) for v in (5.1, 6.3, 7.7, 83.0, 101.0, 112.0))
    tri = uctbx.unit_cell(cell)
    u_cif = (0.0121, 0.0173, 0.0094, 0.0031, -0.0022, 0.0017)
    beta = tuple(f32(v) for v in adptbx.u_star_as_beta(adptbx.u_cif_as_u_star(tri, u_cif)))
    u_cart = adptbx.u_star_as_u_cart(tri, adptbx.beta_as_u_star(beta))
    m = np.array([[u_cart[0], u_cart[3], u_cart[4]], [u_cart[3], u_cart[1], u_cart[5]],
                  [u_cart[4], u_cart[5], u_cart[2]]])
    lam, vec = np.linalg.eigh(m)
    lines = ["cell " + " ".join(repr(v) for v in cell),
             "beta " + " ".join(repr(v) for v in beta),
             "eigenvalues " + " ".join(repr(float(v)) for v in lam),
             "ueq " + repr(float(sum(lam) / 3.0))]
    for k in range(3):
        lines.append("vector " + " ".join(repr(float(v)) for v in vec[:, k]))
    return lines


def atom_rows(atoms):
    rows = ["cell " + " ".join(repr(f32(v)) for v in CELL + CELL_STD)]
    for a in atoms:
        rows.append(" ".join(["atom", a["lab"], a["chem"], a["utype"], a["thtype"], "1" if a["active"] else "0",
                              str(a["mult"])] +
                             [repr(v) for v in a["x"] + a["x_std"] +
                              (a["biso"], a["biso_std"], a["occ"], a["occ_std"], a["moment"], a["charge"]) +
                              a["u"] + a["u_std"]]))
    return rows


def write(name, header, lines):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(header + "\n")
        for ln in lines:
            f.write(ln + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    ver = package_version("python3-cctbx")
    src = "tensor conversions from python3-cctbx %s (adptbx, uctbx), written by tools/make_atom_mod_write.py" % ver
    for name, level, with_cell in (("listing_level1_cell.txt", 1, True), ("listing_level0.txt", 0, False),
                                   ("listing_level5_cell.txt", 5, True)):
        write(name, "# Atom listing at level %d%s, %s; the lines after this one are the listing"
              % (level, " with the cell" if with_cell else " without a cell", src),
              listing(ATOMS, level, with_cell))
    write("structure.tsf", "# Structure file of P n m a, %s; the lines after this one are the file" % src,
          structure_file(ATOMS + EXTRA_TSF, "P N M A"))
    write("atoms_input.txt", "# Cell (a b c alpha beta gamma and their uncertainties) and atoms of the golden listings "
          "and structure file: atom lab chem utype thtype active mult x(3) x_std(3) biso biso_std occ occ_std "
          "moment charge u(6) u_std(6); the listings take the atoms up to Odd, the structure file all of them; "
          "written by tools/make_atom_mod_write.py", atom_rows(ATOMS + EXTRA_TSF))
    eig = ["# Principal axes of a beta tensor on a triclinic cell from python3-cctbx %s "
           "(adptbx.u_star_as_u_cart in the frame x along a, z along c*) and python3-numpy %s "
           "(linalg.eigh, ascending), written by tools/make_atom_mod_write.py"
           % (ver, package_version("python3-numpy"))] + eigen_reference()
    with open(os.path.join(OUT, "eigen_cctbx.txt"), "w") as f:
        f.write("\n".join(eig) + "\n")


if __name__ == "__main__":
    main()
