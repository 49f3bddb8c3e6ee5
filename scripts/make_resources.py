#!/usr/bin/env python3
"""Draws the program's named bitmaps as small PNG files.

Every picture is drawn here from a few lines of pixel art; nothing is copied
from elsewhere. Run it again after changing a drawing:

    python3 scripts/make_resources.py

It writes platform/resources/bitmaps/<NAME>.png; the build embeds every PNG
of that folder into the program's resource table under its file name.
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "platform", "resources", "bitmaps")


def png(path, pixels):
    """pixels: rows of (r, g, b) tuples; written as an 8-bit RGB PNG."""
    h = len(pixels)
    w = len(pixels[0])
    raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9))
    data += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def canvas(w, h, bg):
    return [[bg for _ in range(w)] for _ in range(h)]


def art(rows, palette):
    """rows: equal-length strings; each character maps through palette."""
    return [[palette[c] for c in row] for row in rows]


WHITE = (255, 255, 255)
BLACK = (0, 0, 0)


def runs(w, h, spec):
    """Black pixels on white from {row: [(first, last), ...]}."""
    px = canvas(w, h, WHITE)
    for row, spans in spec.items():
        for a, b in spans:
            for x in range(a, b + 1):
                px[row][x] = BLACK
    return px


def menu_glyphs():
    png_named("ADVSUBMENUITEM", runs(4, 7, {0: [(0, 0)], 1: [(0, 1)], 2: [(0, 2)], 3: [(0, 3)],
                                              4: [(0, 2)], 5: [(0, 1)], 6: [(0, 0)]}))
    png_named("ADVCHECKITEM", runs(16, 16, {4: [(11, 11)], 5: [(10, 11)], 6: [(9, 11)],
                                             7: [(4, 4), (8, 10)], 8: [(4, 5), (7, 9)], 9: [(4, 8)],
                                             10: [(5, 7)], 11: [(6, 6)]}))
    png_named("ADVRADIOITEM", runs(16, 16, {5: [(6, 9)], 6: [(5, 10)], 7: [(5, 10)], 8: [(5, 10)],
                                             9: [(5, 10)], 10: [(6, 9)]}))


# The Office pager's scroll, list and close glyphs: white with a dark outline
# on a background the drawing keys out (its bottom-left pixel).
PAGER_BG = (239, 239, 222)
PAGER_LINE = (132, 123, 66)
PAGER = {".": PAGER_BG, "#": PAGER_LINE, "w": WHITE}

CHEVRON_RIGHT = [
    ".........",
    "..##.....",
    "..#w#....",
    "...#w#...",
    "....#w#..",
    "...#w#...",
    "..#w#....",
    "..##.....",
    ".........",
]
CHEVRON_DOWN = [
    ".........",
    ".........",
    ".#.....#.",
    ".#w#.#w#.",
    "..#w#w#..",
    "...#w#...",
    "....#....",
    ".........",
    ".........",
]
CROSS = [
    ".........",
    ".##...##.",
    ".#w#.#w#.",
    "..#w#w#..",
    "...#w#...",
    "..#w#w#..",
    ".#w#.#w#.",
    ".##...##.",
    ".........",
]


def mirror_h(rows):
    return [r[::-1] for r in rows]


def mirror_v(rows):
    return rows[::-1]


def double_h(rows):
    """Two chevrons side by side: 16 x 9."""
    return [r[1:8] + r[0:9] for r in rows]


def double_v(rows):
    """Two chevrons one above the other: 9 x 16."""
    return rows[1:8] + rows[0:9]


def pager_glyphs():
    png_named("KSAONEXT", art(CHEVRON_RIGHT, PAGER))
    png_named("KSAOPREV", art(mirror_h(CHEVRON_RIGHT), PAGER))
    png_named("KSAOLAST", art(double_h(CHEVRON_RIGHT), PAGER))
    png_named("KSAOFIRST", art(mirror_h(double_h(CHEVRON_RIGHT)), PAGER))
    png_named("KSAODOWN", art(CHEVRON_DOWN, PAGER))
    png_named("KSAOUP", art(mirror_v(CHEVRON_DOWN), PAGER))
    png_named("KSAODOWNLAST", art(double_v(CHEVRON_DOWN), PAGER))
    png_named("KSAOUPFIRST", art(mirror_v(double_v(CHEVRON_DOWN)), PAGER))
    png_named("KSAOLIST", art(["........."] + CHEVRON_DOWN[:-1], PAGER))
    png_named("KSAOCLOSE", art(CROSS, PAGER))


# Caption, MDI, help and expand/collapse buttons of the ribbon: dark glyphs
# on a magenta key colour in the bottom-left pixel.
KEY = (255, 0, 255)
DARK = (64, 64, 64)
BLUE = (40, 80, 160)
RIBBON = {".": KEY, "#": DARK, "b": BLUE, "w": WHITE}


def ribbon_glyphs():
    close = [
        "...........",
        ".##.....##.",
        "..##...##..",
        "...##.##...",
        "....###....",
        "....###....",
        "...##.##...",
        "..##...##..",
        ".##.....##.",
        "...........",
        "...........",
    ]
    png_named("ATBECCLOSE", art(close, RIBBON))
    png_named("ATBECMAX", art([
        "............",
        ".##########.",
        ".##########.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".##########.",
        "............",
        "............",
    ], RIBBON))
    png_named("ATBECMIN", art(["..........."] * 7 + [".#########.", ".#########."] + ["..........."] * 2,
                              RIBBON))
    help_rows = [
        "................",
        ".....bbbbbb.....",
        "...bbbbbbbbbb...",
        "..bbbbwwwwbbbb..",
        "..bbbwwbbwwbbb..",
        ".bbbbbbbbwwbbbb.",
        ".bbbbbbbwwbbbbb.",
        ".bbbbbbwwbbbbbb.",
        ".bbbbbbwwbbbbbb.",
        ".bbbbbbbbbbbbbb.",
        "..bbbbbwwbbbbb..",
        "..bbbbbwwbbbbb..",
        "...bbbbbbbbbb...",
        ".....bbbbbb.....",
        "................",
        "................",
    ]
    png_named("ATBHELP_BTN", art(help_rows, RIBBON))
    png_named("ATBHELP_BTN2", art(help_rows, {".": KEY, "b": DARK, "w": WHITE}))
    up = [
        "................",
        "................",
        "................",
        "................",
        "................",
        ".......##.......",
        "......####......",
        ".....##..##.....",
        "....##....##....",
        "...##......##...",
        "................",
        "................",
        "................",
        "................",
        "................",
        "................",
    ]
    pin = [
        "................",
        "................",
        "......####......",
        "......#..#......",
        "......#..#......",
        "......#..#......",
        ".....######.....",
        "....########....",
        ".......##.......",
        ".......##.......",
        ".......##.......",
        ".......#........",
        "................",
        "................",
        "................",
        "................",
    ]
    png_named("ATBECUP_BTN", art(up, RIBBON))
    png_named("ATBECDOWN_BTN", art(mirror_v(up[:12]) + up[12:], RIBBON))
    png_named("ATBECNCH_BTN", art(pin, RIBBON))
    flat = {".": KEY, "#": BLUE}
    png_named("ATBECUPF_BTN", art(up, flat))
    png_named("ATBECDOWNF_BTN", art(mirror_v(up[:12]) + up[12:], flat))
    png_named("ATBECNCHF_BTN", art(pin, flat))
    # The option indicator of a ribbon group caption: a small corner arrow.
    option = [
        "........",
        ".#####..",
        ".#......",
        ".#......",
        ".#...#..",
        ".#....#.",
        "......##",
        "....####",
    ]
    png_named("OPTIONIND_PIC", art(option, RIBBON))
    png_named("OPTIONIND_PICD", art(option, {".": KEY, "#": (160, 160, 160)}))


def system_checkboxes():
    """The system check-box bitmap: 4 columns by 3 rows of 13 x 13 boxes.

    Row 0 check boxes, row 1 radio buttons, row 2 three-state boxes; columns:
    unchecked, checked, unchecked pressed, checked pressed."""
    size = 13
    face = (192, 192, 192)
    px = canvas(size * 4, size * 3, face)
    frame = (128, 128, 128)
    mark = BLACK
    for row in range(3):
        for col in range(4):
            x0, y0 = col * size, row * size
            pressed = col >= 2
            checked = col % 2 == 1
            inside = face if pressed else WHITE
            for y in range(size):
                for x in range(size):
                    if row == 1:
                        dx, dy = x - 6, y - 6
                        d = dx * dx + dy * dy
                        if d <= 36:
                            px[y0 + y][x0 + x] = frame if d > 25 else inside
                    else:
                        edge = x in (0, size - 1) or y in (0, size - 1)
                        px[y0 + y][x0 + x] = frame if edge else inside
            if checked or row == 2:
                colour = (128, 128, 128) if row == 2 and not checked else mark
                if row == 1:
                    for y in range(4, 9):
                        for x in range(4, 9):
                            if (x - 6) ** 2 + (y - 6) ** 2 <= 4:
                                px[y0 + y][x0 + x] = colour
                else:
                    tick = [(3, 6), (4, 7), (5, 8), (6, 7), (7, 6), (8, 5), (9, 4)]
                    for x, y in tick:
                        for k in range(3):
                            px[y0 + y - 1 + k][x0 + x] = colour
    png_named("OBM_CHECKBOXES", px)


def program_icon():
    """The program's own icon: a stepped turned shaft on its axis, on blue."""
    blue, edge, shaft, outline, axis = (31, 78, 140), (18, 48, 92), (255, 221, 0), (20, 20, 20), (200, 30, 30)
    px = canvas(32, 32, blue)
    for i in range(32):
        px[0][i] = px[31][i] = px[i][0] = px[i][31] = edge
    # (left, right, half height) of each step of the shaft, centred on row 16.
    for x0, x1, half in ((4, 10, 5), (10, 19, 9), (19, 24, 7), (24, 28, 4)):
        for y in range(16 - half, 16 + half):
            for x in range(x0, x1):
                border = y in (16 - half, 16 + half - 1) or x in (x0, x1 - 1)
                px[y][x] = outline if border else shaft
    for x in range(2, 30):
        if x % 4 != 3:
            px[16][x] = axis
    png_named("MAINICON", px)


def png_named(name, pixels):
    png(os.path.join(OUT, name + ".png"), pixels)


def main():
    os.makedirs(OUT, exist_ok=True)
    menu_glyphs()
    pager_glyphs()
    ribbon_glyphs()
    system_checkboxes()
    program_icon()


if __name__ == "__main__":
    main()
