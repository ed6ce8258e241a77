#!/usr/bin/python3
"""Reads the SHELX files that the round-trip test leaves in its scratch folder
(rt_<cif>_<block>.ins, written by write_shx_template from each CIF fixture
block) with cctbx's SHELX reader and compares them with gemmi's reading of
the CIF block they came from: cell, space group (as a set of operators) and
the sites (positions, chemical occupancies). Prints one line per file and a
count of disagreements; exits non-zero when there is any.

Run after the tests: /usr/bin/python3 tools/check_roundtrip_cctbx.py [build]
"""
import glob
import os
import sys

import gemmi
import iotbx.shelx
from cctbx import sgtbx

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    work = os.path.join(build, "tesslib", "work", "test_form_roundtrip")
    bad = checked = 0
    files = sorted(glob.glob(os.path.join(work, "rt_*.ins")))
    for path in files:
        stem = os.path.basename(path)[3:-4]
        cif, number = stem.rsplit("_", 1)
        doc = gemmi.cif.read(os.path.join(ROOT, "tests", "data", "form_cif", cif + ".cif"))
        blocks = [b for b in doc if b.name.lower() != "global"] or list(doc)
        small = gemmi.make_small_structure_from_block(blocks[int(number) - 1])
        if " ERROR: Origin not at -1" in open(path).read():
            continue  # a centre off the origin: no LATT, no structure written
        with open(path) as f:
            xs = iotbx.shelx._cctbx_xray_structure_from(file=f)
        problems = []
        cell = small.cell
        for a, b in zip((cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma),
                        xs.unit_cell().parameters()):
            if abs(a - b) > 6e-4:
                problems.append("cell %g %g" % (a, b))
        ops = gemmi.find_spacegroup_by_ops(gemmi.GroupOps([gemmi.Op(o.as_xyz())
                                                           for o in xs.space_group().all_ops()]))
        if small.spacegroup_hm:
            ref = gemmi.find_spacegroup_by_name(small.spacegroup_hm)
        else:
            ref = None
        if ref is not None and ops is not None and ref.number != ops.number:
            problems.append("group %s %s" % (ref.hm, ops.hm))
        sites = small.sites
        if len(sites) != xs.scatterers().size():
            problems.append("sites %d %d" % (len(sites), xs.scatterers().size()))
        else:
            for s, sc in zip(sites, xs.scatterers()):
                d = [abs(((p - q + 0.5) % 1.0) - 0.5) for p, q in zip((s.fract.x, s.fract.y, s.fract.z), sc.site)]
                # cctbx moves a site onto its special position (0.3333 to 1/3).
                if max(d) > 1e-4:
                    problems.append("site %s" % s.label)
                if abs(s.occ - sc.occupancy) > 2e-5:
                    problems.append("occupancy %s %g %g" % (s.label, s.occ, sc.occupancy))
        checked += 1
        bad += bool(problems)
        print("%-40s %s" % (os.path.basename(path), "; ".join(problems) if problems else "same"))
    print("%d files read, %d disagree" % (checked, bad))
    return 1 if bad or not checked else 0


if __name__ == "__main__":
    sys.exit(main())
