#!/usr/bin/python3
"""Reference groups of the Hermann-Mauguin symbols of the settings table.

For every symbol of tesslib/TSLB_sym_table_spgr.cpp without a ":" suffix the
group is taken from python3-cctbx sgtbx.space_group_info(symbol).group(); the
origin-choice groups, whose table symbol names the setting with the inversion
at the origin, are asked for as "symbol:2" (R symbols give hexagonal axes by
default). cctbx does not know a few table symbols (unconventional centrings
and settings such as A 1, C 4 2 21, F -4 D 2); their group is that of the
entry's Hall symbol, cctbx sgtbx.space_group(hall). Every group that cctbx
gives from the symbol is checked to equal the group of the entry's Hall
symbol; the script stops when one does not.

One line per symbol: the symbol, "|", "hm" or "hall" (where the group comes
from), "|", the centring vectors, "|", "-" for an acentric group or the
translation of its inversion, "|", the operators modulo the centrings and the
inversion (cctbx smx, identity first), all as x,y,z texts separated by ";".

Run: /usr/bin/python3 tools/make_symmetry_hm_groups.py  (from the top folder)
"""
import importlib.metadata as md
import re

from cctbx import sgtbx

TABLE = "tesslib/TSLB_sym_table_spgr.cpp"
OUT = "tests/data/symmetry/hm_groups.txt"


def table_rows():
    rows = []
    pat = re.compile(r'^\s*\{(\d+), "([^"]*)", "((?:[^"\\]|\\.)*)",')
    for line in open(TABLE):
        m = pat.match(line)
        if m:
            rows.append((int(m.group(1)), m.group(2), m.group(3).replace('\\"', '"')))
    assert len(rows) == 612, len(rows)
    return rows


def frac_text(t):
    """A translation vector (cctbx tr_vec) as a,b,c fractions."""
    from fractions import Fraction
    return ",".join(str(Fraction(n, t.den())) for n in t.num())


def group_line(group):
    cent = [frac_text(t) for t in group.ltr()]
    inv = frac_text(group(0, 1, 0).t()) if group.is_centric() else "-"
    smx = [op.as_xyz() for op in group.smx()]
    return "%s|%s|%s" % (";".join(cent), inv, ";".join(smx))


def main():
    rows = table_rows()
    symbols = {hm for _, hm, _ in rows}
    lines = []
    from_hall = []
    seen = set()
    for number, hm, hall in rows:
        if ":" in hm or hm in seen:
            continue
        seen.add(hm)
        by_hall = sgtbx.space_group(hall)
        ask = hm + ":2" if hm + ":1" in symbols else hm
        try:
            group = sgtbx.space_group_info(ask).group()
            source = "hm"
        except RuntimeError:
            group = by_hall
            source = "hall"
            from_hall.append(hm)
        if source == "hm" and group != by_hall:
            raise SystemExit("cctbx: %s and %s differ" % (ask, hall))
        lines.append("%s|%s|%s" % (hm, source, group_line(group)))
    with open(OUT, "w") as f:
        f.write("# python3-cctbx %s via tools/make_symmetry_hm_groups.py: groups of the %d "
                "distinct unsuffixed Hermann-Mauguin symbols of the settings table; space_group_info(symbol) "
                "(origin choice 2 where the table has :1), space_group(hall) for %s\n"
                % (md.version("cctbx"), len(lines), ", ".join(from_hall)))
        f.write("# symbol|source|centrings|inversion translation or -|operators modulo centrings and -1\n")
        for line in lines:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
