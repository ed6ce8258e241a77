#!/usr/bin/python3
"""Laue class and point group of the 530 standard settings, in their setting.

For each setting (python3-spglib hall numbers 1..530) the Hermann-Mauguin
symbol of the setting is taken from python3-cctbx (space_group_info of the
Hall symbol, lookup_symbol, with its :H, :R, :1 or :2 extension). The point
group in that setting follows from the symbol: screw axes become rotations,
glide planes mirrors, the "1" positions of monoclinic and trigonal symbols
are dropped where the point-group list drops them (3 2 1 -> 32, 3 m 1 -> 3m,
-3 m 1 -> -3m; 3 1 2, 3 1 m, -3 1 m keep their 1). The Laue class follows from
the point group, in the numbering of the settings table: on rhombohedral
axes (:R) the trigonal classes are "-3 R" and "-3m R", on hexagonal axes
"-3", "-3m1" and "-31m".

Checks before writing: the point group, with its setting forgotten, equals
spglib's pointgroup_international; the Laue class, setting forgotten, equals
cctbx's laue_group_type().

One line per setting: Hall symbol | cctbx setting symbol | point group | Laue class.

Run: /usr/bin/python3 tools/make_symmetry_laue_classes.py  (from the top folder)
"""
import importlib.metadata as md

import spglib
from cctbx import sgtbx

OUT = "tests/data/symmetry/laue_classes.txt"

CLASS_OF = {"m2m": "mm2", "2mm": "mm2", "-4m2": "-42m", "312": "32", "31m": "3m",
            "-31m": "-3m", "-62m": "-6m2"}


def token_pg(tok):
    """Point-group part of one symmetry direction of a symbol."""
    if "/" in tok:
        axis, _ = tok.split("/")
        return token_pg(axis) + "/m"
    if tok.startswith("-"):
        return tok[:2]
    if tok[0].isdigit():
        return tok[0]
    return "m"


def setting_point_group(hm):
    tokens = hm.split()[1:]
    parts = [token_pg(t) for t in tokens]
    if len(parts) == 3 and parts.count("1") == 2:  # monoclinic full symbol
        return [p for p in parts if p != "1"][0]
    pg = "".join(parts)
    return {"321": "32", "3m1": "3m", "-3m1": "-3m"}.get(pg, pg)


def laue_of(pg, rhombohedral):
    if pg in ("1", "-1"):
        return "-1"
    if pg in ("2", "m", "2/m"):
        return "2/m"
    if pg in ("222", "mm2", "m2m", "2mm", "mmm"):
        return "mmm"
    if pg in ("4", "-4", "4/m"):
        return "4/m"
    if pg in ("422", "4mm", "-42m", "-4m2", "4/mmm"):
        return "4/mmm"
    if pg in ("3", "-3"):
        return "-3 R" if rhombohedral else "-3"
    if pg in ("32", "3m", "-3m"):
        return "-3m R" if rhombohedral else "-3m1"
    if pg in ("312", "31m", "-31m"):
        return "-31m"
    if pg in ("6", "-6", "6/m"):
        return "6/m"
    if pg in ("622", "6mm", "-6m2", "-62m", "6/mmm"):
        return "6/mmm"
    if pg in ("23", "m-3"):
        return "m-3"
    return "m-3m"


def main():
    lines = []
    for number in range(1, 531):
        st = spglib.get_spacegroup_type(number)
        hall = st["hall_symbol"]
        info = sgtbx.space_group_info(group=sgtbx.space_group(hall))
        symbol = info.type().lookup_symbol()
        hm = sgtbx.space_group_symbols(symbol).hermann_mauguin()
        pg = setting_point_group(hm)
        laue = laue_of(pg, symbol.endswith(":R"))
        if CLASS_OF.get(pg, pg) != st["pointgroup_international"]:
            raise SystemExit("point group of %s: %s, spglib %s" % (symbol, pg, st["pointgroup_international"]))
        laue_class = {"-3m1": "-3m", "-31m": "-3m", "-3m R": "-3m", "-3 R": "-3"}.get(laue, laue)
        if laue_class != str(info.group().laue_group_type()):
            raise SystemExit("Laue class of %s: %s, cctbx %s" % (symbol, laue, info.group().laue_group_type()))
        lines.append("%s|%s|%s|%s" % (hall, symbol, pg, laue))
    with open(OUT, "w") as f:
        f.write("# python3-cctbx %s, python3-spglib %s via tools/make_symmetry_laue_classes.py: point group "
                "and Laue class of the 530 standard settings in their own setting (checked against spglib "
                "pointgroup_international and cctbx laue_group_type)\n"
                % (md.version("cctbx"), md.version("spglib")))
        f.write("# Hall symbol|setting symbol|point group|Laue class\n")
        for line in lines:
            f.write(line + "\n")


if __name__ == "__main__":
    main()
