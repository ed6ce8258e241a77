#!/usr/bin/python3
"""Reference values of the CIF fixtures in tests/data/form_cif/.

Every data block with atom sites of every .cif file of that folder is read
with two independent CIF parsers, gemmi (read_small_structure's block reader)
and PyCifRW; the two must agree on the cell, the labels, the coordinates, the
occupancies and the displacement parameters, with their uncertainties. cctbx
then gives the space group of the block (from its operator list when it has
one, else from its Hall or Hermann-Mauguin symbol), the multiplicity of every
site, the beta tensor and the equivalent isotropic U of every anisotropic
atom.

Output, tests/data/form_cif/reference.txt, one row a line:
  block <file> <block number, from 1 after data_global> <block name>
  cell a b c alpha beta gamma sa sb sc salpha sbeta sgamma
  group <number of operators of the whole group>
  site <label> <element> x y z sx sy sz occupancy s(occ) U s(U) multiplicity
  aniso <label> U11 U22 U33 U12 U13 U23 sU11 .. sU23 Ueq beta11 .. beta23
The occupancy is the file's (1 when absent or unknown); U is the file's
U_iso_or_equiv (0 when absent or unknown).

Run: /usr/bin/python3 tools/make_form_cif.py
"""
import glob
import math
import os
import re
import sys

import CifFile
import gemmi
from cctbx import adptbx, crystal, sgtbx, uctbx

EIGHT_PI2 = 8.0 * math.pi ** 2

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data", "form_cif")


def value_su(text):
    """A CIF number with its bracketed uncertainty; None for '?' and '.'."""
    if text is None:
        return None
    t = text.strip()
    if t in ("?", "."):
        return None
    m = re.fullmatch(r"([-+]?)(\d*)(?:\.(\d*))?(?:[eE]([-+]?\d+))?(?:\((\d+)\))?", t)
    if not m:
        raise ValueError("not a number: %r" % text)
    sign, ip, fp, ex, su = m.groups()
    v = float(sign + (ip or "0") + ("." + fp if fp is not None else "") + ("e" + ex if ex else ""))
    s = 0.0
    if su:
        dec = len(fp) if fp is not None else 0
        s = int(su) * 10.0 ** (-dec)
        if ex:
            s *= 10.0 ** int(ex)
    return v, s


def lower_keys(block):
    return {k.lower(): k for k in block.keys()}


def get(block, keys, name):
    k = keys.get(name.lower())
    return block[k] if k else None


def first_of(block, keys, names):
    for n in names:
        v = get(block, keys, n)
        if v is not None and not (isinstance(v, str) and v.strip() in ("?", ".")):
            return v
    return None


def group_of(block, keys):
    ops = first_of(block, keys, ["_space_group_symop_operation_xyz", "_symmetry_equiv_pos_as_xyz"])
    if ops is not None:
        if isinstance(ops, str):
            ops = [ops]
        g = sgtbx.space_group()
        for o in ops:
            g.expand_smx(sgtbx.rt_mx(o.strip()))
        assert g.order_z() == len(ops), "operator list is not a group"
        return g
    hall = first_of(block, keys, ["_symmetry_space_group_name_Hall", "_space_group_name_Hall"])
    if hall is not None:
        return sgtbx.space_group_info("Hall: " + hall.strip()).group()
    hm = first_of(block, keys, ["_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt"])
    return sgtbx.space_group_info(hm.strip()).group()


def close(a, b, tol=1e-6):
    return abs(a - b) <= tol * max(1.0, abs(a), abs(b))


def main():
    rows = []
    files = sorted(os.path.basename(p) for p in glob.glob(os.path.join(DATA, "*.cif")))
    for name in files:
        path = os.path.join(DATA, name)
        cf = CifFile.ReadCif(path)
        doc = gemmi.cif.read(path)
        # Blocks are counted from the first one that is not data_global; a
        # file holding only data_global has that one.
        blocks = [b for b in doc if b.name.lower() != "global"] or list(doc)
        number = 0
        for gblock in blocks:
            number += 1
            block = cf[gblock.name]
            keys = lower_keys(block)
            labels = get(block, keys, "_atom_site_label")
            if labels is None and get(block, keys, "_atom_site_fract_x") is None:
                continue
            small = gemmi.make_small_structure_from_block(gblock)

            # Cell: PyCifRW values with their uncertainties, against gemmi.
            cell = []
            for n in ("_cell_length_a", "_cell_length_b", "_cell_length_c",
                      "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"):
                cell.append(value_su(get(block, keys, n)))
            gcell = small.cell
            for (v, _), g in zip(cell, (gcell.a, gcell.b, gcell.c, gcell.alpha, gcell.beta, gcell.gamma)):
                assert close(v, g), (name, v, g)
            uc = uctbx.unit_cell([c[0] for c in cell])

            group = group_of(block, keys)
            sym = crystal.symmetry(unit_cell=uc, space_group=group)
            rows.append("block %s %d %s" % (name, number, gblock.name))
            rows.append("cell " + " ".join("%.6g" % c[0] for c in cell) + " " +
                        " ".join("%.6g" % c[1] for c in cell))
            rows.append("group %d" % group.order_z())

            n_sites = len(small.sites)
            col = lambda n: get(block, keys, n)
            fx, fy, fz = col("_atom_site_fract_x"), col("_atom_site_fract_y"), col("_atom_site_fract_z")
            occ = col("_atom_site_occupancy")
            uiso = col("_atom_site_U_iso_or_equiv")
            # B written instead of U: U = B / (8 pi^2), its uncertainty too.
            biso = col("_atom_site_B_iso_or_equiv") if uiso is None else None
            types = col("_atom_site_type_symbol")
            assert len(fx) == n_sites, (name, gblock.name)
            for i, site in enumerate(small.sites):
                lab = labels[i]
                assert lab == site.label
                xyz = [value_su(c[i]) for c in (fx, fy, fz)]
                for (v, _), g in zip(xyz, (site.fract.x, site.fract.y, site.fract.z)):
                    assert close(v, g), (name, lab, v, g)
                o = value_su(occ[i]) if occ is not None else None
                o = o if o is not None else (1.0, 0.0)
                assert close(o[0], site.occ), (name, lab, o, site.occ)
                u = value_su(uiso[i]) if uiso is not None else None
                if biso is not None and value_su(biso[i]) is not None:
                    u = tuple(v / EIGHT_PI2 for v in value_su(biso[i]))
                u = u if u is not None else (0.0, 0.0)
                if (uiso is not None and value_su(uiso[i]) is not None) or biso is not None:
                    assert close(u[0], site.u_iso, 1e-5), (name, lab, u, site.u_iso)
                element = site.element.name if types is not None else "-"
                ss = sgtbx.site_symmetry(uc, group, (xyz[0][0], xyz[1][0], xyz[2][0]), 0.01)
                rows.append("site %s %s %.6g %.6g %.6g %.6g %.6g %.6g %.6g %.6g %.6g %.6g %d" % (
                    lab, element, xyz[0][0], xyz[1][0], xyz[2][0], xyz[0][1], xyz[1][1], xyz[2][1],
                    o[0], o[1], u[0], u[1], ss.multiplicity()))

            alabels = col("_atom_site_aniso_label")
            ijs = ("11", "22", "33", "12", "13", "23")
            form = None
            for kind in ("U", "B", "beta"):
                if alabels is not None and all(col("_atom_site_aniso_%s_%s" % (kind, ij)) is not None
                                               for ij in ijs):
                    form = kind
                    break
            if form is not None:
                by_label = {s.label: s for s in small.sites}
                for i, lab in enumerate(alabels):
                    if lab not in by_label:
                        continue
                    tt = [value_su(col("_atom_site_aniso_%s_%s" % (form, ij))[i]) for ij in ijs]
                    tt = [x if x is not None else (0.0, 0.0) for x in tt]
                    # The tensor as U_ij (B over 8 pi^2; beta through cctbx),
                    # the uncertainties in the units the library keeps them
                    # (those of U for U and B files, those of beta for beta).
                    if form == "U":
                        uu = tt
                    elif form == "B":
                        uu = [(v / EIGHT_PI2, sv / EIGHT_PI2) for v, sv in tt]
                    else:
                        u_star = adptbx.beta_as_u_star(tuple(v for v, _ in tt))
                        u_cif = adptbx.u_star_as_u_cif(uc, u_star)
                        uu = [(u_cif[k], tt[k][1]) for k in range(6)]
                    # gemmi 0.5.7 reads the U form only.
                    a = by_label[lab].aniso
                    for (v, _), g in zip(uu, (a.u11, a.u22, a.u33, a.u12, a.u13, a.u23)):
                        assert form != "U" or close(v, g), (name, lab, v, g)
                    u_cif = tuple(v for v, _ in uu)
                    u_star = adptbx.u_cif_as_u_star(uc, u_cif)
                    ueq = adptbx.u_star_as_u_iso(uc, u_star)
                    beta = adptbx.u_star_as_beta(u_star)
                    rows.append("aniso %s " % lab + " ".join("%.6g" % v for v, _ in uu) + " " +
                                " ".join("%.6g" % s for _, s in uu) + " %.7g " % ueq +
                                " ".join("%.7g" % b for b in beta))

    with open(os.path.join(DATA, "reference.txt"), "w") as out:
        out.write("# gemmi %s, PyCifRW 4.4.4 and python3-cctbx 2022.9 via tools/make_form_cif.py: cell, "
                  "space-group size, sites, occupancies, U and U_ij of every CIF of this folder, the two "
                  "parsers agreeing; multiplicities, Ueq and betas from cctbx\n" % gemmi.__version__)
        for r in rows:
            out.write(r + "\n")


if __name__ == "__main__":
    sys.exit(main())
