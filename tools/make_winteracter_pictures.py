#!/usr/bin/env python3
"""Writes the Winteracter kit's 16 x 16 toolbar pictures as a C++ table.

    python3 tools/make_winteracter_pictures.py > kits/winteracter/qt/winteracter_pictures.inc

Each picture is 16 rows of 16 characters; '.' is transparent and the other characters
name the colours of PALETTE.  The pictures are drawn here from simple shapes.
"""

PALETTE = {
    "k": (0, 0, 0), "w": (255, 255, 255), "g": (128, 128, 128), "b": (40, 90, 170),
    "y": (230, 190, 60), "r": (200, 40, 40), "G": (40, 150, 60), "l": (150, 190, 230),
}


def blank():
    return [["."] * 16 for _ in range(16)]


def rect(p, x0, y0, x1, y1, c, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                p[y][x] = c
            elif fill:
                p[y][x] = fill


def line(p, x0, y0, x1, y1, c):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        p[round(y0 + (y1 - y0) * i / n)][round(x0 + (x1 - x0) * i / n)] = c


def page(p):
    rect(p, 3, 1, 12, 14, "k", "w")
    for y in (1, 2, 3):  # the folded corner
        for x in range(13 - (4 - y), 13):
            p[y][x] = "."
    line(p, 9, 1, 12, 4, "k")
    return p


def picture_new():
    return page(blank())


def picture_open():
    p = blank()
    rect(p, 1, 4, 14, 13, "k", "y")
    rect(p, 1, 3, 6, 4, "k", "y")
    return p


def picture_save():
    p = blank()
    rect(p, 1, 1, 14, 14, "k", "b")
    rect(p, 4, 1, 11, 6, "k", "w")
    rect(p, 4, 9, 11, 14, "k", "g")
    return p


def picture_run():
    p = blank()
    for y in range(2, 14):  # a right-pointing triangle
        half = 6 - abs(y - 8) if abs(y - 8) <= 6 else 0
        for x in range(4, 4 + 2 * half):
            p[y][x] = "G"
    return p


def picture_view():
    p = page(blank())
    for y in (5, 7, 9, 11):
        line(p, 5, y, 10, y, "b")
    return p


def picture_plot():
    p = blank()
    rect(p, 1, 1, 14, 14, "k", "w")
    for r, c in ((5, "b"), (3, "G"), (1, "r")):
        for x in range(8 - r, 8 + r + 1):
            for y in range(8 - r, 8 + r + 1):
                if abs((x - 8) ** 2 + (y - 8) ** 2 - r * r) <= r:
                    p[y][x] = c
    return p


def picture_help():
    p = blank()
    rect(p, 1, 1, 14, 14, "b", "b")
    for x, y in ((6, 4), (7, 3), (8, 3), (9, 4), (9, 5), (8, 6), (7, 7), (7, 8), (7, 11)):
        p[y][x] = "w"
    return p


def picture_exit():
    p = blank()
    rect(p, 2, 1, 9, 14, "k", "l")
    line(p, 7, 8, 14, 8, "r")
    line(p, 12, 6, 14, 8, "r")
    line(p, 12, 10, 14, 8, "r")
    return p


def picture_edit():
    p = page(blank())
    line(p, 5, 12, 12, 5, "r")
    line(p, 6, 12, 13, 5, "y")
    return p


def picture_lines():
    p = blank()
    line(p, 1, 12, 5, 4, "b")
    line(p, 5, 4, 10, 11, "b")
    line(p, 10, 11, 14, 2, "b")
    return p


def picture_banner():
    # the front ends' banner: a unit cell in perspective with an atom at each corner
    p = blank()
    rect(p, 1, 5, 10, 14, "k")
    rect(p, 5, 1, 14, 10, "g")
    for x0, y0 in ((1, 5), (10, 5), (1, 14), (10, 14)):
        line(p, x0, y0, x0 + 4, y0 - 4, "g")
    for x, y, c in ((1, 5, "r"), (10, 5, "r"), (1, 14, "r"), (10, 14, "r"),
                    (5, 1, "b"), (14, 1, "b"), (5, 10, "b"), (14, 10, "b")):
        p[y][x] = c
    return p


def disc(p, cx, cy, r, c, edge=None):
    for y in range(16):
        for x in range(16):
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= r * r:
                p[y][x] = edge if edge and d > (r - 1) * (r - 1) else c


def ring(p, cx, cy, r, c):
    for y in range(16):
        for x in range(16):
            if abs(((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - r) < 0.5:
                p[y][x] = c


def plates(p, ys, c="b"):
    # layers of a map seen edge on: slanted plates, one above the other
    for y in ys:
        line(p, 1, y + 2, 5, y, c)
        line(p, 5, y, 14, y, c)
        line(p, 1, y + 2, 10, y + 2, c)
        line(p, 10, y + 2, 14, y, c)


def arrow(p, x, y0, y1, c):
    line(p, x, y0, x, y1, c)
    d = 1 if y1 > y0 else -1
    line(p, x - 2, y1 - 2 * d, x, y1, c)
    line(p, x + 2, y1 - 2 * d, x, y1, c)


def picture_contours():
    p = blank()
    for r in (7, 5, 3):
        ring(p, 7.5, 7.5, r, "b")
    p[7][7] = p[8][8] = "r"
    return p


def picture_filled():
    p = blank()
    disc(p, 7.5, 7.5, 7.5, "l")
    disc(p, 7.5, 7.5, 5, "b")
    disc(p, 7.5, 7.5, 2.5, "y")
    return p


def picture_surface():
    p = blank()
    for k in range(4):  # a grid seen from above one side
        line(p, 1 + 2 * k, 14 - k, 9 + 2 * k, 14 - k, "g")
        line(p, 1 + 2 * k, 14 - k, 7 + 2 * k, 11 - k, "g")
    line(p, 4, 12, 8, 2, "r")
    line(p, 8, 2, 12, 11, "r")
    return p


def picture_isosurface():
    p = blank()
    disc(p, 7.5, 7.5, 6.5, "G", "k")
    disc(p, 5.5, 5.5, 1.5, "w")
    return p


def picture_axes():
    p = blank()
    line(p, 3, 12, 14, 12, "r")
    line(p, 12, 10, 14, 12, "r")
    line(p, 12, 14, 14, 12, "r")
    arrow(p, 3, 12, 1, "G")
    line(p, 3, 12, 0, 15, "b")
    return p


def picture_layer_up():
    p = blank()
    plates(p, (9, 13))
    arrow(p, 11, 8, 1, "r")
    return p


def picture_layer_down():
    p = blank()
    plates(p, (1, 5))
    arrow(p, 11, 8, 15, "r")
    return p


def picture_adding():
    p = blank()
    plates(p, (3, 7, 11))
    line(p, 12, 1, 12, 5, "r")
    line(p, 10, 3, 14, 3, "r")
    return p


def picture_animate():
    p = blank()
    plates(p, (2, 6, 10), "g")
    for y in range(5, 12):  # a play mark
        line(p, 6, y, 6 + min(y - 5, 11 - y), y, "G")
    return p


def picture_pointer():
    p = blank()
    ring(p, 7.5, 7.5, 5, "k")
    line(p, 7, 0, 7, 5, "k")
    line(p, 7, 10, 7, 15, "k")
    line(p, 0, 7, 5, 7, "k")
    line(p, 10, 7, 15, 7, "k")
    p[7][7] = "r"
    return p


def picture_atoms():
    p = blank()
    line(p, 4, 11, 11, 4, "k")
    disc(p, 4, 11, 3.5, "r", "k")
    disc(p, 11, 4, 3.5, "b", "k")
    return p


def picture_print():
    p = blank()
    rect(p, 4, 1, 11, 6, "k", "w")
    rect(p, 1, 6, 14, 12, "k", "g")
    rect(p, 4, 10, 11, 15, "k", "w")
    p[8][12] = "G"
    return p


def picture_metafile():
    p = page(blank())
    disc(p, 7, 10, 2.5, "b")
    line(p, 5, 5, 10, 5, "r")
    return p


def picture_postscript():
    p = page(blank())
    line(p, 5, 5, 10, 11, "r")
    line(p, 5, 11, 10, 5, "b")
    return p


def picture_ascii():
    p = page(blank())
    for y in (5, 7, 9, 11):
        line(p, 5, y, 10 if y != 11 else 8, y, "k")
    return p


def picture_reset():
    # a turn back: an open circle with its arrowhead at the top right
    rows = ["................",
            "......bbbb......",
            "....bb....b.....",
            "...b.......b.b..",
            "..b.........bb..",
            "..b........bbb..",
            ".b..............",
            ".b..............",
            ".b............b.",
            ".b............b.",
            "..b..........b..",
            "..b..........b..",
            "...bb......bb...",
            ".....bbbbbb.....",
            "................",
            "................"]
    return [list(r) for r in rows]


def picture_limits():
    p = blank()
    rect(p, 3, 3, 12, 12, "g", "l")
    for x, y, dx, dy in ((1, 1, 1, 1), (14, 1, -1, 1), (1, 14, 1, -1), (14, 14, -1, -1)):
        line(p, x, y, x + 3 * dx, y, "k")
        line(p, x, y, x, y + 3 * dy, "k")
    return p


def picture_plane():
    p = blank()
    for y in range(4, 12):
        for x in range(1 + (12 - y) // 2, 11 + (12 - y) // 2):
            p[y][x] = "l"
    line(p, 5, 4, 14, 4, "b")
    line(p, 1, 12, 10, 12, "b")
    line(p, 1, 12, 5, 4, "b")
    line(p, 10, 12, 14, 4, "b")
    for x, y in ((3, 11), (12, 5), (7, 8)):
        p[y][x] = "r"
    return p


def picture_levels():
    p = blank()
    for y, c in ((2, "y"), (5, "G"), (8, "l"), (11, "b")):
        rect(p, 1, y, 3, y + 1, "k", c)
        line(p, 5, y, 14, y, c)
        line(p, 5, y + 1, 14, y + 1, c)
    return p


def picture_perspective():
    p = blank()
    disc(p, 7.5, 7.5, 6, "w", "k")
    disc(p, 7.5, 7.5, 2.5, "b")
    return p


def picture_legend():
    p = blank()
    rect(p, 1, 1, 14, 14, "k", "w")
    for y, c in ((3, "r"), (7, "G"), (11, "b")):
        rect(p, 3, y, 5, y + 1, c, c)
        line(p, 7, y, 12, y, "g")
    return p


def picture_background():
    p = blank()
    rect(p, 1, 1, 14, 14, "g", "k")
    rect(p, 5, 5, 10, 10, "w", "w")
    return p


def picture_foreground():
    p = blank()
    rect(p, 1, 1, 14, 14, "k", "w")
    line(p, 3, 12, 12, 3, "k")
    line(p, 3, 11, 11, 3, "k")
    return p


PICTURES = {
    "new": picture_new, "open": picture_open, "save": picture_save, "run": picture_run,
    "view": picture_view, "plot": picture_plot, "help": picture_help, "exit": picture_exit,
    "edit": picture_edit, "lines": picture_lines, "banner": picture_banner,
    "contours": picture_contours, "filled": picture_filled, "surface": picture_surface,
    "isosurface": picture_isosurface, "axes": picture_axes, "layer_up": picture_layer_up,
    "layer_down": picture_layer_down, "adding": picture_adding, "animate": picture_animate,
    "pointer": picture_pointer, "atoms": picture_atoms, "print": picture_print,
    "metafile": picture_metafile, "postscript": picture_postscript, "ascii": picture_ascii,
    "reset": picture_reset, "limits": picture_limits, "plane": picture_plane,
    "levels": picture_levels, "perspective": picture_perspective, "legend": picture_legend,
    "background": picture_background, "foreground": picture_foreground,
}


def main():
    print("// Generated by tools/make_winteracter_pictures.py: the kit's 16 x 16 toolbar pictures.")
    print("// '.' is transparent; the other characters name the colours of picture_palette.")
    print("struct picture_colour { char key; int r, g, b; };")
    print("constexpr picture_colour picture_palette[] = {")
    for k, (r, g, b) in PALETTE.items():
        print(f"    {{'{k}', {r}, {g}, {b}}},")
    print("};")
    print("struct picture_rows { const char* name; const char* rows[16]; };")
    print("constexpr picture_rows picture_table[] = {")
    for name, make in PICTURES.items():
        rows = make()
        print(f'    {{"{name}", {{')
        for row in rows:
            print(f'        "{"".join(row)}",')
        print("    }},")
    print("};")


if __name__ == "__main__":
    main()
