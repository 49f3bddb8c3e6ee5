#!/usr/bin/env python3
"""Writes the program's five cursor files into program/System/cursors/.

Each file is a cursor file with one 32 x 32 image: a 32-bit image with
alpha, followed by the 1-bit mask (set where the image is transparent).
Run it again after changing a shape; the files are committed.
"""
import os
import struct
import sys

SIZE = 32
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)

ARROW = """
X
XX
XoX
XooX
XoooX
XooooX
XoooooX
XooooooX
XoooooooX
XooooooooX
XoooooXXXXX
XooXooX
XoX XooX
XX  XooX
X    XooX
     XooX
      XX
"""

HAND_OPEN = """
          XX
      XX XooXXX
     XooXXooXooX
     XooXXooXooX XX
      XooXXooXooXooX
      XooXXooXooXooX
  XX  XooXXooXooXooX
 XooX XooooooooXooX
 XoooXXoooooooooooX
  XoooXoooooooooooX
   XooooooooooooooX
   XoooooooooooooX
    XooooooooooooX
    XoooooooooooX
     XooooooooooX
      XoooooooX
      XoooooooX
"""

HAND_CLOSED = """

       XX XX XX
      XooXooXooXX
      XooooooooXoX
     XXoooooooooooX
    XooXooooooooooX
    XoooooooooooooX
     XooooooooooooX
     XoooooooooooX
      XooooooooooX
       XooooooooX
        XoooooooX
        XoooooooX
"""


def from_art(art, dx=0, dy=0):
    img = [[CLEAR] * SIZE for _ in range(SIZE)]
    for y, row in enumerate(art.strip("\n").split("\n")):
        for x, ch in enumerate(row):
            if ch == "X":
                img[y + dy][x + dx] = BLACK
            elif ch == "o":
                img[y + dy][x + dx] = WHITE
    return img


def magnifier(sign):
    img = [[CLEAR] * SIZE for _ in range(SIZE)]
    cx, cy, r = 11.5, 11.5, 8.0
    for y in range(SIZE):
        for x in range(SIZE):
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            if d <= r - 1.5:
                img[y][x] = WHITE
            elif d <= r + 0.5:
                img[y][x] = BLACK
    # The handle, about four pixels wide, towards the lower right.
    for y in range(SIZE):
        for x in range(SIZE):
            along = (x + y) / 2.0
            if 17.5 <= along <= 29.5 and abs(x - y) <= 2:
                img[y][x] = BLACK
    for i in range(8, 16):
        img[11][i] = img[12][i] = BLACK
        if sign == "+":
            img[i][11] = img[i][12] = BLACK
    return img


def cursor_bytes(img, hot_x, hot_y):
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(img):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask = bytearray()
    for row in reversed(img):
        bits = 0
        for x, px in enumerate(row):
            if px[3] == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    image = header + pixels + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hot_x, hot_y, len(image), 6 + 16)
    return directory + entry + image


CURSORS = {
    "normal 1.cur": (from_art(ARROW), 0, 0),
    "hand 1 Open.cur": (from_art(HAND_OPEN, 6, 6), 15, 15),
    "hand 1 Closed.cur": (from_art(HAND_CLOSED, 6, 6), 15, 15),
    "zoom +.cur": (magnifier("+"), 11, 11),
    "zoom -.cur": (magnifier("-"), 11, 11),
}


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "program", "System", "cursors")
    os.makedirs(out, exist_ok=True)
    for name, (img, hx, hy) in CURSORS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(cursor_bytes(img, hx, hy))


if __name__ == "__main__":
    main()
