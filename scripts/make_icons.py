#!/usr/bin/env python3
"""Draws the program's command pictures: one strip of 16x16 and one of 32x32.

Every picture is drawn here from a few shapes on a 16-unit grid, so both
sizes come from the same drawing and stay crisp; nothing is copied from
elsewhere. Run it again after changing a drawing:

    python3 scripts/make_icons.py

It writes platform/resources/bitmaps/CMDICONS16.png and CMDICONS32.png, and
their greyed twins CMDICONS16D.png and CMDICONS32D.png for disabled commands.
The pictures stand side by side in the order of ICONS below (the main
window's image lists use these positions); the key colour (255, 0, 255) is
transparent.
"""
import math
import os

from make_resources import OUT, png

KEY = (255, 0, 255)
# Edge pixels are blended against a light face colour, near the ribbon's.
FACE = (222, 232, 246)

INK = (60, 60, 70)
PAPER = (255, 255, 255)
PAPER_EDGE = (110, 120, 135)
BLUE = (40, 90, 175)
LIGHT_BLUE = (130, 175, 230)
DARK_BLUE = (25, 55, 130)
GREEN = (40, 150, 60)
RED = (205, 40, 40)
YELLOW = (245, 200, 70)
DARK_YELLOW = (190, 140, 30)
ORANGE = (230, 135, 30)
BROWN = (150, 100, 55)
GREY = (150, 155, 165)
DARK_GREY = (95, 100, 110)
LIGHT_GREY = (205, 210, 218)


class Icon:
    """An S x S picture drawn with shapes given in 16ths of its side."""

    SUB = 4  # samples per pixel along each axis

    def __init__(self, size):
        self.s = size
        self.k = size / 16.0
        self.px = [[None] * size for _ in range(size)]

    def _shade(self, inside, colour):
        n = self.SUB
        for y in range(self.s):
            for x in range(self.s):
                hits = 0
                for j in range(n):
                    for i in range(n):
                        u = (x + (i + 0.5) / n) / self.k
                        v = (y + (j + 0.5) / n) / self.k
                        if inside(u, v):
                            hits += 1
                if hits == 0:
                    continue
                cover = hits / (n * n)
                under = self.px[y][x]
                if cover >= 0.95:
                    self.px[y][x] = colour
                elif under is not None or cover >= 0.4:
                    base = under if under is not None else FACE
                    self.px[y][x] = tuple(round(c * cover + b * (1 - cover)) for c, b in zip(colour, base))

    # ---- shapes (units: 16ths of the side; y grows downward) -------------
    def rect(self, x0, y0, x1, y1, fill=None, edge=None, w=1.0):
        if edge is not None:
            self._shade(lambda u, v: x0 <= u <= x1 and y0 <= v <= y1, edge)
            x0, y0, x1, y1 = x0 + w, y0 + w, x1 - w, y1 - w
        if fill is not None:
            self._shade(lambda u, v: x0 <= u <= x1 and y0 <= v <= y1, fill)

    def poly(self, pts, fill):
        def inside(u, v):
            c = False
            for (ax, ay), (bx, by) in zip(pts, pts[1:] + pts[:1]):
                if (ay > v) != (by > v) and u < ax + (v - ay) * (bx - ax) / (by - ay):
                    c = not c
            return c

        self._shade(inside, fill)

    def line(self, pts, colour, w=1.2):
        segs = list(zip(pts, pts[1:]))

        def near(u, v):
            for (ax, ay), (bx, by) in segs:
                dx, dy = bx - ax, by - ay
                ll = dx * dx + dy * dy
                t = 0 if ll == 0 else max(0.0, min(1.0, ((u - ax) * dx + (v - ay) * dy) / ll))
                if (u - ax - t * dx) ** 2 + (v - ay - t * dy) ** 2 <= (w / 2) ** 2:
                    return True
            return False

        self._shade(near, colour)

    def arc_pts(self, cx, cy, r, a0, a1, steps=24):
        """Points of an arc; angles in degrees, counter-clockwise as seen."""
        return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
                 cy - r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]

    def arc(self, cx, cy, r, a0, a1, colour, w=1.2):
        self.line(self.arc_pts(cx, cy, r, a0, a1), colour, w)

    def disc(self, cx, cy, r, fill, edge=None, w=1.0):
        if edge is not None:
            self._shade(lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r, edge)
            r -= w
        self._shade(lambda u, v: (u - cx) ** 2 + (v - cy) ** 2 <= r * r, fill)

    def dot(self, x, y, colour=RED, r=1.3):
        self.rect(x - r, y - r, x + r, y + r, colour)

    def arrow(self, pts, colour, w=1.6, head=3.0):
        """A polyline ending in a filled head at its last point."""
        (ax, ay), (bx, by) = pts[-2], pts[-1]
        d = math.hypot(bx - ax, by - ay)
        ux, uy = (bx - ax) / d, (by - ay) / d
        base = (bx - ux * head, by - uy * head)
        self.line(pts[:-1] + [base], colour, w)
        self.poly([(bx + ux * 0.4, by + uy * 0.4), (base[0] - uy * head * 0.8, base[1] + ux * head * 0.8),
                   (base[0] + uy * head * 0.8, base[1] - ux * head * 0.8)], colour)

    def curved_arrow(self, cx, cy, r, a0, a1, colour, w=1.8, head=3.2):
        pts = self.arc_pts(cx, cy, r, a0, a1)
        self.arrow(pts, colour, w, head)


# ---- shared parts ---------------------------------------------------------

def sheet(i, x0=2.5, y0=0.5, x1=13.5, y1=15.5, fold=4.0):
    i.poly([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], PAPER_EDGE)
    i.poly([(x0 + 1, y0 + 1), (x1 - fold - 0.4, y0 + 1), (x1 - 1, y0 + fold + 0.4), (x1 - 1, y1 - 1),
            (x0 + 1, y1 - 1)], PAPER)
    i.poly([(x1 - fold, y0), (x1, y0 + fold), (x1 - fold, y0 + fold)], LIGHT_GREY)


def text_lines(i, x0, x1, ys, colour=GREY):
    for y in ys:
        i.line([(x0, y), (x1, y)], colour, 1.0)


def window(i, x0, y0, x1, y1, title=BLUE):
    i.rect(x0, y0, x1, y1, PAPER, DARK_GREY)
    i.rect(x0 + 1, y0 + 1, x1 - 1, y0 + 3.5, title)


def disk(i, x0=1.5, y0=1.5, x1=14.5, y1=14.5):
    w = x1 - x0
    i.poly([(x0, y0), (x1 - 2, y0), (x1, y0 + 2), (x1, y1), (x0, y1)], DARK_BLUE)
    i.rect(x0 + 1.2, y0 + 1.2, x1 - 1.2, y1 - 1.2, BLUE)
    i.rect(x0 + w * 0.2, y0 + 1.2, x1 - w * 0.2, y0 + w * 0.42, PAPER)
    i.rect(x0 + w * 0.27, y1 - w * 0.38, x1 - w * 0.27, y1 - 1.2, LIGHT_GREY)
    i.rect(x0 + w * 0.55, y1 - w * 0.32, x0 + w * 0.65, y1 - 2.2, DARK_GREY)


def printer(i):
    i.rect(4, 1, 12, 7, PAPER, PAPER_EDGE)
    i.rect(1, 6, 15, 12.5, GREY, DARK_GREY)
    i.rect(2, 7, 14, 8.5, LIGHT_GREY)
    i.rect(4, 10.5, 12, 15, PAPER, PAPER_EDGE)
    i.dot(12.5, 9.6, GREEN, 0.8)


def magnifier(i):
    i.line([(9.5, 9.5), (14.5, 14.5)], BROWN, 2.6)
    i.disc(6.5, 6.5, 5.5, (235, 245, 255), DARK_GREY, 1.3)


def gear(i, cx, cy, r, colour):
    pts = []
    for k in range(16):
        a = math.radians(k * 22.5)
        rr = r if k % 2 == 0 else r * 0.72
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    i.poly(pts, colour)
    i.disc(cx, cy, r * 0.3, PAPER)


def flag(i, colour=GREEN):
    i.line([(3, 1), (3, 15)], DARK_GREY, 1.4)
    i.poly([(3.6, 1.5), (13.5, 4.5), (3.6, 7.8)], colour)


def frame_of_windows(i, boxes):
    for x0, y0, x1, y1 in boxes:
        window(i, x0, y0, x1, y1)


# ---- the pictures, in strip order -------------------------------------------

def new(i):
    sheet(i)
    i.poly([(10.5, 9), (11.5, 11.5), (14.5, 11.5), (12, 13), (13, 15.5), (10.5, 14), (8, 15.5), (9, 13),
            (6.5, 11.5), (9.5, 11.5)], YELLOW)


def open_(i):
    i.poly([(0.5, 3), (5.5, 3), (7, 4.5), (13.5, 4.5), (13.5, 14), (0.5, 14)], DARK_YELLOW)
    i.poly([(3, 7), (15.5, 7), (13.5, 14), (0.5, 14)], YELLOW)


def save(i):
    disk(i)


def close(i):
    sheet(i)
    i.line([(6, 7), (13, 14)], RED, 2.2)
    i.line([(13, 7), (6, 14)], RED, 2.2)


def import_(i):
    sheet(i, x0=4.5, x1=15.5)
    text_lines(i, 8, 13, [6, 8.5, 11, 13.5])
    i.arrow([(0.5, 9.5), (9.5, 9.5)], GREEN, 2.2, 4.0)


def export(i):
    sheet(i, x0=0.5, x1=11.5)
    text_lines(i, 3, 8, [6, 8.5, 11, 13.5])
    i.arrow([(6.5, 9.5), (15.5, 9.5)], BLUE, 2.2, 4.0)


def print_(i):
    printer(i)
    text_lines(i, 5.5, 10.5, [12.2, 13.8], GREY)


def printer_setup(i):
    printer(i)
    gear(i, 11.5, 11.5, 4.5, ORANGE)


def endpoints(i, pts):
    for x, y in pts:
        i.dot(x, y)


def line_(i):
    i.line([(2, 13), (14, 3)], DARK_BLUE, 1.6)
    endpoints(i, [(2, 13), (14, 3)])


def arc(i):
    i.arc(8, 13, 6.5, 180, 0, DARK_BLUE, 1.6)
    endpoints(i, [(1.5, 13), (14.5, 13)])


def line_arc_line(i):
    i.line([(1.5, 13), (6, 13)], DARK_BLUE, 1.6)
    i.arc(6, 8, 5, 270, 360, DARK_BLUE, 1.6)
    i.line([(11, 8), (11, 2)], DARK_BLUE, 1.6)
    endpoints(i, [(1.5, 13), (11, 2)])
    i.dot(6, 13, ORANGE, 1.0)
    i.dot(11, 8, ORANGE, 1.0)


def move(i):
    for k in range(3):
        i.line([(2 + k * 1.6, 13 - k * 3.4), (2.8 + k * 1.6, 11.3 - k * 3.4)], GREY, 1.3)
    i.line([(9, 13), (14, 3)], DARK_BLUE, 1.6)
    endpoints(i, [(9, 13), (14, 3)])
    i.arrow([(3, 8), (10, 8)], GREEN, 1.6, 3.0)


def arc_arc(i):
    i.arc(4.5, 9, 3.5, 180, 0, DARK_BLUE, 1.6)
    i.arc(11.5, 9, 3.5, 180, 360, DARK_BLUE, 1.6)
    endpoints(i, [(1, 9), (15, 9)])


def arc_arc_arc(i):
    r = 2.35
    i.arc(1 + r, 10, r, 180, 0, DARK_BLUE, 1.5)
    i.arc(1 + 3 * r, 10, r, 180, 360, DARK_BLUE, 1.5)
    i.arc(1 + 5 * r, 10, r, 180, 0, DARK_BLUE, 1.5)
    endpoints(i, [(1, 10), (1 + 6 * r, 10)])


def arc_line_arc(i):
    i.arc(5, 12, 3.5, 180, 90, DARK_BLUE, 1.6)
    i.line([(5, 8.5), (11, 8.5)], DARK_BLUE, 1.6)
    i.arc(11, 12, 3.5, 90, 0, DARK_BLUE, 1.6)
    endpoints(i, [(1.5, 12), (14.5, 12)])


def four_arrows(i, colour):
    i.arrow([(8, 8), (8, 0.5)], colour, 1.6, 3.2)
    i.arrow([(8, 8), (8, 15.5)], colour, 1.6, 3.2)
    i.arrow([(8, 8), (0.5, 8)], colour, 1.6, 3.2)
    i.arrow([(8, 8), (15.5, 8)], colour, 1.6, 3.2)


def pan(i):
    four_arrows(i, DARK_GREY)
    i.disc(8, 8, 2, LIGHT_BLUE, BLUE, 0.8)


def mirror(i):
    for y in (1, 4.5, 8, 11.5):
        i.line([(8, y), (8, y + 2.3)], DARK_GREY, 1.0)
    i.poly([(6.5, 2.5), (6.5, 14), (1, 14)], BLUE)
    i.poly([(9.5, 2.5), (9.5, 14), (15, 14)], LIGHT_BLUE)


def horizontal_flip(i):
    # A stepped part turned end for end.
    i.rect(1.5, 9, 7, 15, LIGHT_BLUE, BLUE)
    i.rect(7, 11, 14.5, 15, LIGHT_BLUE, BLUE)
    i.curved_arrow(8, 8, 5.5, 160, 20, GREEN, 1.6, 3.2)


def confirm(i):
    i.line([(2, 8.5), (6, 12.5), (14, 3)], GREEN, 2.8)


def back(i):
    i.line([(3, 3), (13, 13)], RED, 2.8)
    i.line([(13, 3), (3, 13)], RED, 2.8)


def zoom_in(i):
    magnifier(i)
    i.line([(3.5, 6.5), (9.5, 6.5)], DARK_BLUE, 1.6)
    i.line([(6.5, 3.5), (6.5, 9.5)], DARK_BLUE, 1.6)


def zoom_out(i):
    magnifier(i)
    i.line([(3.5, 6.5), (9.5, 6.5)], DARK_BLUE, 1.6)


def zoom_100(i):
    magnifier(i)
    i.rect(3.8, 4.3, 9.2, 8.7, None, DARK_BLUE, 1.2)


def properties_window(i):
    window(i, 1, 1, 15, 15)
    for y in (6.5, 9, 11.5):
        i.line([(3, y), (6.5, y)], DARK_GREY, 1.0)
        i.rect(8, y - 0.9, 13, y + 0.9, (235, 240, 250), GREY, 0.6)


def layers_window(i):
    for k, colour in enumerate((LIGHT_BLUE, YELLOW, (140, 205, 140))):
        y = 11 - k * 3.5
        i.poly([(8, y - 3.5), (15, y), (8, y + 3.5), (1, y)], DARK_GREY)
        i.poly([(8, y - 2.5), (13, y), (8, y + 2.5), (3, y)], colour)


def reference_point(i):
    i.line([(8, 0.5), (8, 15.5)], DARK_GREY, 1.0)
    i.line([(0.5, 8), (15.5, 8)], DARK_GREY, 1.0)
    i.disc(8, 8, 5, PAPER, INK, 1.2)
    i.poly([(8, 8)] + i.arc_pts(8, 8, 3.8, 90, 180, 8), INK)
    i.poly([(8, 8)] + i.arc_pts(8, 8, 3.8, 270, 360, 8), INK)


def points_window(i):
    window(i, 1, 1, 15, 15)
    for y in (6.5, 9, 11.5):
        i.dot(4, y, RED, 1.0)
        i.line([(6.5, y), (13, y)], DARK_GREY, 1.0)


def coordinate_window(i):
    i.arrow([(2, 14), (2, 1)], DARK_GREY, 1.4, 3.0)
    i.arrow([(2, 14), (15, 14)], DARK_GREY, 1.4, 3.0)
    for k in range(3):
        i.line([(10, 6 + k * 2.6), (10, 7.3 + k * 2.6)], GREY, 1.0)
        i.line([(2.5 + k * 2.6, 6), (3.8 + k * 2.6, 6)], GREY, 1.0)
    i.dot(10, 6, RED, 1.5)


def drawing_properties(i):
    sheet(i)
    i.rect(4.5, 5, 9, 10.5, LIGHT_BLUE, BLUE, 0.9)
    i.rect(9, 7, 11.5, 10.5, LIGHT_BLUE, BLUE, 0.9)
    i.line([(4.5, 13), (11.5, 13)], RED, 0.9)
    i.line([(4.5, 11.8), (4.5, 14.2)], RED, 0.9)
    i.line([(11.5, 11.8), (11.5, 14.2)], RED, 0.9)


def save_check_point(i):
    flag(i)
    i.line([(10, 12), (15, 12)], BLUE, 1.8)
    i.line([(12.5, 9.5), (12.5, 14.5)], BLUE, 1.8)


def return_to_check_point(i):
    flag(i)
    i.curved_arrow(11, 11, 3.5, 300, 120, BLUE, 1.6, 3.0)


def undo(i):
    i.curved_arrow(8.5, 10, 5.5, 0, 160, BLUE, 2.0, 4.2)
    i.line([(14, 10), (14, 14)], BLUE, 2.0)


def redo(i):
    i.curved_arrow(7.5, 10, 5.5, 180, 20, BLUE, 2.0, 4.2)
    i.line([(2, 10), (2, 14)], BLUE, 2.0)


def paste(i):
    i.rect(1.5, 2, 12.5, 15, BROWN, (110, 70, 35))
    i.rect(4.5, 0.5, 9.5, 3.5, GREY, DARK_GREY, 0.8)
    sheet(i, x0=6.5, y0=5.5, x1=15.5, y1=15.5, fold=3)
    text_lines(i, 8.5, 13.5, [9.5, 11.5, 13.5])


def copy(i):
    sheet(i, x0=0.5, y0=0.5, x1=9.5, y1=11.5, fold=3)
    text_lines(i, 2.5, 7, [5, 7, 9])
    sheet(i, x0=6.5, y0=4.5, x1=15.5, y1=15.5, fold=3)
    text_lines(i, 8.5, 13.5, [8.5, 10.5, 12.5])


def spinning_preview(i):
    # A turned part, shaded as a solid, with an arrow around its axis.
    shades = [(95, 120, 160), (150, 175, 215), (205, 220, 245), (150, 175, 215), (95, 120, 160)]
    for k, c in enumerate(shades):
        i.rect(1.5, 5 + k * 1.2, 8.5, 6.2 + k * 1.2, c)
        i.rect(8.5, 6.2 + k * 0.8, 14.5, 7.0 + k * 0.8, c)
    i.curved_arrow(8, 8.5, 6.5, 200, -30, GREEN, 1.4, 3.0)


def cam_centre(i):
    sheet(i, x0=0.5, x1=11.5)
    for k, w in enumerate((6, 4.5, 5.5, 3.5)):
        i.line([(2.5, 5.5 + k * 2.5), (2.5 + w, 5.5 + k * 2.5)], GREEN, 1.1)
    i.poly([(9.5, 15.5), (15.5, 9.5), (15.5, 15.5)], ORANGE)
    i.poly([(9.5, 15.5), (12.5, 12.5), (12.5, 15.5)], DARK_GREY)


def save_as(i):
    disk(i, 0.5, 0.5, 12.5, 12.5)
    i.line([(8, 15), (15, 8)], ORANGE, 2.4)
    i.poly([(6.5, 15.8), (7.2, 13.3), (9, 15.1)], INK)


def exit_(i):
    i.rect(1.5, 1, 9.5, 15, BROWN, (110, 70, 35))
    i.dot(7.8, 8.5, YELLOW, 0.7)
    i.arrow([(7, 8), (15.5, 8)], GREEN, 2.2, 4.0)


def tile(i):
    frame_of_windows(i, [(0.5, 0.5, 7.5, 7.5), (8.5, 0.5, 15.5, 7.5), (0.5, 8.5, 7.5, 15.5), (8.5, 8.5, 15.5, 15.5)])


def cascade(i):
    frame_of_windows(i, [(0.5, 0.5, 10, 9), (3.5, 3.5, 13, 12), (6.5, 6.5, 15.5, 15.5)])


def arrange_icons(i):
    for x in (0.5, 5.75, 11):
        i.rect(x, 11.5, x + 4.5, 15, BLUE, DARK_BLUE, 0.8)
    window(i, 3, 0.5, 13, 9.5)


def close_all(i):
    frame_of_windows(i, [(0.5, 0.5, 10, 9), (4.5, 4.5, 15.5, 14.5)])
    i.line([(7.5, 8), (12.5, 13)], RED, 2.0)
    i.line([(12.5, 8), (7.5, 13)], RED, 2.0)


def minimize_all(i):
    frame_of_windows(i, [(2, 0.5, 14, 8.5)])
    for x in (0.5, 5.75, 11):
        i.rect(x, 12, x + 4.5, 15, BLUE, DARK_BLUE, 0.8)
    i.arrow([(8, 6), (8, 11.5)], GREEN, 1.4, 2.6)


def check_mark(i):
    i.line([(3, 8.5), (6.5, 12), (13, 4)], INK, 2.2)


ICONS = [
    new, open_, save, close, import_, export, print_, printer_setup,                       # 0..7
    line_, arc, line_arc_line, move, arc_arc, arc_arc_arc, arc_line_arc, pan,              # 8..15
    mirror, horizontal_flip, confirm, back, zoom_in, zoom_out, zoom_100,                   # 16..22
    properties_window, layers_window, reference_point, points_window, coordinate_window,   # 23..27
    drawing_properties, save_check_point, return_to_check_point, undo, redo, paste, copy,  # 28..34
    spinning_preview, cam_centre,                                                          # 35..36
    save_as, exit_, tile, cascade, arrange_icons, close_all, minimize_all,                 # 37..43
    check_mark,                                                                            # 44
]


def strip(size):
    rows = [[] for _ in range(size)]
    for draw in ICONS:
        icon = Icon(size)
        draw(icon)
        for y in range(size):
            rows[y].extend(p if p is not None else KEY for p in icon.px[y])
    return rows


def greyed(rows):
    """The same pictures in light greys, as a disabled command shows them."""
    def grey(p):
        if p == KEY:
            return p
        v = round(110 + (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]) * 0.5)
        return (v, v, v)

    return [[grey(p) for p in row] for row in rows]


def main():
    os.makedirs(OUT, exist_ok=True)
    for size in (16, 32):
        rows = strip(size)
        png(os.path.join(OUT, "CMDICONS%d.png" % size), rows)
        png(os.path.join(OUT, "CMDICONS%dD.png" % size), greyed(rows))


if __name__ == "__main__":
    main()
