#!/usr/bin/env python3
"""Draws the plotting program's toolbar bitmaps and icon (16 x 16 PNG) into
plotvue/resources/.  Pictures of this project's own: arrows for the navigation buttons,
short letterings for the program buttons.  Standard library only."""
import os
import struct
import sys
import zlib

FONT = {  # 3 x 5 letters
    'A': ['010', '101', '111', '101', '101'], 'C': ['011', '100', '100', '100', '011'],
    'D': ['110', '101', '101', '101', '110'], 'E': ['111', '100', '110', '100', '111'],
    'F': ['111', '100', '110', '100', '100'], 'G': ['011', '100', '101', '101', '011'],
    'H': ['101', '101', '111', '101', '101'], 'I': ['111', '010', '010', '010', '111'],
    'K': ['101', '110', '100', '110', '101'], 'L': ['100', '100', '100', '100', '111'],
    'M': ['101', '111', '111', '101', '101'], 'N': ['101', '111', '111', '111', '101'],
    'O': ['010', '101', '101', '101', '010'], 'P': ['110', '101', '110', '100', '100'],
    'Q': ['010', '101', '101', '110', '011'], 'R': ['110', '101', '110', '101', '101'],
    'S': ['011', '100', '010', '001', '110'], 'T': ['111', '010', '010', '010', '010'],
    'V': ['101', '101', '101', '101', '010'], 'X': ['101', '101', '010', '101', '101'],
    'Y': ['101', '101', '010', '010', '010'], 'Z': ['111', '001', '010', '100', '111'],
    '+': ['000', '010', '111', '010', '000'], '-': ['000', '000', '111', '000', '000'],
}


def blank(bg):
    return [[bg] * 16 for _ in range(16)]


def text(img, s, y, colour):
    x = (16 - (4 * len(s) - 1)) // 2
    for ch in s:
        for r, row in enumerate(FONT[ch]):
            for c, bit in enumerate(row):
                if bit == '1' and 0 <= x + c < 16:
                    img[y + r][x + c] = colour
        x += 4


def arrow(img, direction, colour, stop=False, offset=0):
    # a filled triangle pointing left, right, up or down, with an optional stop bar
    for i in range(6):
        for j in range(-i, i + 1):
            a, b = 4 + i + offset, 8 + j
            if direction == 'left':
                img[b][a] = colour
            elif direction == 'right':
                img[b][15 - a] = colour
            elif direction == 'up':
                img[a][b] = colour
            else:
                img[15 - a][b] = colour
    if stop:
        for k in range(2, 14):
            if direction == 'left':
                img[k][2] = colour
            elif direction == 'right':
                img[k][13] = colour


def frame(img, colour, inset):
    for k in range(inset, 16 - inset):
        img[inset][k] = img[15 - inset][k] = img[k][inset] = img[k][15 - inset] = colour


BLUE, RED, GREEN, BLACK, WHITE, GREY = (0, 64, 160), (192, 0, 0), (0, 128, 0), (0, 0, 0), (255, 255, 255), (200, 200, 200)
PALE = (235, 240, 250)


def pictures():
    p = {}

    def make(name, draw, bg=PALE):
        img = blank(bg)
        draw(img)
        p[name] = img

    make('FRAME_INCREASE', lambda i: (frame(i, BLUE, 1), text(i, '+', 5, RED)))
    make('FRAME_DECREASE', lambda i: (frame(i, BLUE, 4), text(i, '-', 5, RED)))
    make('LEFT_STOP', lambda i: arrow(i, 'left', BLUE, stop=True))
    make('LEFT_ARROW', lambda i: arrow(i, 'left', BLUE))
    make('RIGHT_ARROW', lambda i: arrow(i, 'right', BLUE))
    make('RIGHT_STOP', lambda i: arrow(i, 'right', BLUE, stop=True))
    make('RIGHT_LEFT', lambda i: (arrow(i, 'right', GREEN, offset=-3), arrow(i, 'left', GREEN, offset=-3)))
    make('LEFT_RIGHT', lambda i: (arrow(i, 'left', GREEN, offset=-4), arrow(i, 'right', GREEN, offset=-4)))
    make('XMIN_XMAX', lambda i: (text(i, 'X', 1, BLACK), text(i, '-', 7, BLACK), text(i, '+', 10, BLACK)))
    make('BAS_HAUT', lambda i: (arrow(i, 'down', GREEN, offset=-3), arrow(i, 'up', GREEN, offset=-3)))
    make('HAUT_BAS', lambda i: (arrow(i, 'up', GREEN, offset=-4), arrow(i, 'down', GREEN, offset=-4)))
    make('YMIN_YMAX', lambda i: (text(i, 'Y', 1, BLACK), text(i, '-', 7, BLACK), text(i, '+', 10, BLACK)))
    make('UP_ARROW', lambda i: arrow(i, 'up', BLUE))
    make('DOWN_ARROW', lambda i: arrow(i, 'down', BLUE))
    for name, label, colour in [('PROFILE_FIT', 'FIT', RED), ('EDIT_PCR', 'PCR', BLUE), ('TABEDIT', 'TE', BLUE),
                                ('GVALENZO', 'GV', GREEN), ('GMAPSYN', 'GM', GREEN), ('PRAVON', 'PN', RED),
                                ('OPEN_PRF', 'PRF', BLUE), ('PN_STUDIO', 'ST', GREEN), ('VIEW_CIF', 'CIF', BLUE),
                                ('PN_CYC', 'CYC', RED), ('PN_SEQ', 'SEQ', RED), ('PN_CYC_HKL', 'HKL', RED),
                                ('DIKHOT', 'DK', GREEN), ('DOS', 'DOS', WHITE), ('RUN_EXPLORER', 'EX', BLUE),
                                ('RESET', 'R', RED)]:
        bg = BLACK if name == 'DOS' else PALE
        make(name, lambda i, label=label, colour=colour: (frame(i, GREY, 0), text(i, label, 6, colour)), bg)
    make('HKL_MOINS', lambda i: (text(i, 'HKL', 1, BLACK), text(i, '-', 9, RED)))
    make('HKL_PLUS', lambda i: (text(i, 'HKL', 1, BLACK), text(i, '+', 9, RED)))
    make('PRF_MOINS', lambda i: (text(i, 'PRF', 1, BLACK), text(i, '-', 9, RED)))
    make('PRF_PLUS', lambda i: (text(i, 'PRF', 1, BLACK), text(i, '+', 9, RED)))
    make('HKL_REWIND', lambda i: (arrow(i, 'left', BLUE, offset=-2), arrow(i, 'left', BLUE, offset=2)))
    make('HKL_FORWARD', lambda i: (arrow(i, 'right', BLUE, offset=-2), arrow(i, 'right', BLUE, offset=2)))
    make('HKL_STOP', lambda i: [i[r].__setitem__(c, RED) for r in range(4, 12) for c in range(4, 12)])

    def icon(i):
        # a small diffraction pattern: a baseline and three peaks
        for x in range(16):
            i[13][x] = BLACK
        for x0, h in [(3, 9), (8, 5), (12, 7)]:
            for y in range(13 - h, 13):
                i[y][x0] = RED
    make('PLOTVUE_ICON', icon, (166, 202, 240))
    return p


def png(img):
    raw = b''.join(b'\x00' + bytes(v for px in row for v in px) for row in img)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 16, 16, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'plotvue', 'resources')
    os.makedirs(out, exist_ok=True)
    for name, img in pictures().items():
        with open(os.path.join(out, name.lower() + '.png'), 'wb') as f:
            f.write(png(img))


if __name__ == '__main__':
    main()
