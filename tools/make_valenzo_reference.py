#!/usr/bin/python3
"""Distances and bond-valence sums of the corundum of the bundled example
(R -3 c:H, a 4.7602, c 12.9933 A) from python3-gemmi (the unit-cell images of its small structure over the 27
neighbouring cells), for
the check of the end-of-run structure file and bond-valence run.

Lines: "dist A B d count" for every distinct distance from A up to 3.0 A;
"bvs A sum" over the cation-anion bonds up to 3.0 A with d0 1.620 A and
b 0.37 A for Al(3+)-O(2-), the pair's parameters in the reference of the
library's bond-valence table (tests/data/conf_calc/pymatgen_bvs.txt, the
"table" line of corundum).

Usage: make_valenzo_reference.py > tests/data/pravon/structure_files/corundum_valenzo.txt
"""
import math

import gemmi

st = gemmi.SmallStructure()
st.cell = gemmi.UnitCell(4.7602, 4.7602, 12.9933, 90, 90, 120)
st.spacegroup_hm = "R -3 c:H"
for label, el, xyz in (("Al", "Al", (0.0, 0.0, 0.35216)), ("O", "O", (0.30624, 0.0, 0.25))):
    s = gemmi.SmallStructure.Site()
    s.label, s.element, s.fract, s.occ = label, gemmi.Element(el), gemmi.Fractional(*xyz), 1.0
    st.add_site(s)
st.setup_cell_images()
sites = st.get_all_unit_cell_sites()
print("# python3-gemmi", gemmi.__version__, "cell images, corundum of the bundled example; tools/make_valenzo_reference.py")
for label, xyz in (("Al", (0.0, 0.0, 0.35216)), ("O", (0.30624, 0.0, 0.25))):
    here = st.cell.orthogonalize(gemmi.Fractional(*xyz))
    found = {}
    for other in sites:
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    f = gemmi.Fractional(other.fract.x + dx, other.fract.y + dy, other.fract.z + dz)
                    d = here.dist(st.cell.orthogonalize(f))
                    if 0.01 < d <= 3.0:
                        key = (other.label, round(d, 4))
                        found[key] = found.get(key, 0) + 1
    bvs = 0.0
    for (o, d), n in sorted(found.items(), key=lambda t: t[0][1]):
        print("dist", label, o, "%.4f" % d, n)
        if (label == "Al") != (o == "Al"):
            bvs += n * math.exp((1.620 - d) / 0.37)
    print("bvs", label, "%.4f" % bvs)
