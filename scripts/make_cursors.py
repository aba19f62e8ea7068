#!/usr/bin/env python3
"""Draws the drawing window's cursors: 38 pairs, 32 x 32 PNG pictures with
transparency, the first of each pair black outlined in white (for light
backgrounds), the second white outlined in black (for dark ones). Writes
resources/cursors/cNNNN.png and prints the CURSOR lines of the resource
script with their hot spots.

    python3 scripts/make_cursors.py
"""
import math
import os
import struct
import zlib

SIZE = 32
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "cursors")


class Canvas:
    def __init__(self):
        self.on = [[False] * SIZE for _ in range(SIZE)]

    def dot(self, x, y):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.on[y][x] = True

    def line(self, x0, y0, x1, y1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n))

    def rect(self, x0, y0, x1, y1):
        self.line(x0, y0, x1, y0)
        self.line(x1, y0, x1, y1)
        self.line(x1, y1, x0, y1)
        self.line(x0, y1, x0, y0)

    def fill(self, x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            self.line(x0, y, x1, y)

    def circle(self, cx, cy, r, start=0.0, end=360.0):
        steps = max(int(r * 8), 16)
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            self.dot(round(cx + r * math.cos(a)), round(cy - r * math.sin(a)))

    def poly(self, pts, closed=True):
        for a, b in zip(pts, pts[1:] + (pts[:1] if closed else [])):
            self.line(a[0], a[1], b[0], b[1])

    def arrowhead(self, x, y, dx, dy, size=4):
        # A filled head at (x, y) pointing along (dx, dy).
        length = math.hypot(dx, dy)
        ux, uy = dx / length, dy / length
        for i in range(size + 1):
            bx, by = x - ux * i, y - uy * i
            self.line(round(bx - uy * i * 0.6), round(by + ux * i * 0.6),
                      round(bx + uy * i * 0.6), round(by - ux * i * 0.6))

    def double_arrow(self, x0, y0, x1, y1):
        self.line(x0, y0, x1, y1)
        self.arrowhead(x1, y1, x1 - x0, y1 - y0)
        self.arrowhead(x0, y0, x0 - x1, y0 - y1)


def pointer(c):
    pts = [(0, 0), (0, 15), (4, 11), (7, 18), (9, 17), (6, 10), (11, 10)]
    c.poly(pts)
    for y in range(1, 15):
        for x in range(0, 12):
            if inside(pts, x + 0.5, y + 0.5):
                c.dot(x, y)


def inside(pts, x, y):
    hit = False
    for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            hit = not hit
    return hit


def cross(c, gap=2):
    c.line(15, 2, 15, 15 - gap)
    c.line(15, 15 + gap, 15, 28)
    c.line(2, 15, 15 - gap, 15)
    c.line(15 + gap, 15, 28, 15)


def cross_with(mark):
    def draw(c):
        cross(c)
        mark(c)
    return draw


def badge_square(c):
    c.rect(20, 20, 26, 26)


def badge_filled_square(c):
    c.fill(20, 20, 26, 26)


def badge_circle(c):
    c.circle(23, 23, 4)


def badge_dots(n):
    def draw(c):
        for i in range(n):
            c.fill(19 + i * 4, 24, 20 + i * 4, 25)
    return draw


def badge_segment(c):
    c.line(18, 27, 28, 19)
    c.fill(17, 26, 19, 28)
    c.fill(27, 18, 29, 20)


def badge_triangle(c):
    c.poly([(23, 18), (28, 27), (18, 27)])


def badge_plus(c):
    c.line(23, 18, 23, 28)
    c.line(18, 23, 28, 23)


def badge_x(c):
    c.line(19, 19, 27, 27)
    c.line(27, 19, 19, 27)


def badge_arc(c):
    c.circle(23, 27, 6, 0, 180)


def badge_parallel(c):
    c.line(18, 27, 26, 19)
    c.line(21, 28, 29, 20)


def badge_perp(c):
    c.line(18, 27, 29, 27)
    c.line(23, 27, 23, 18)


def badge_two_circles(c):
    c.circle(21, 23, 3)
    c.circle(26, 23, 3)


def four_arrows(c):
    c.double_arrow(15, 3, 15, 27)
    c.double_arrow(3, 15, 27, 15)


def no_point(c):
    c.circle(15, 15, 10)
    c.circle(15, 15, 9)
    c.line(8, 8, 22, 22)
    c.line(9, 8, 23, 22)


def magnifier(c):
    c.circle(12, 12, 8)
    c.line(18, 18, 27, 27)
    c.line(19, 18, 28, 27)
    c.line(8, 12, 16, 12)
    c.line(12, 8, 12, 16)


def hand(c):
    for x in (9, 12, 15, 18):
        c.rect(x, 6 if x in (12, 15) else 8, x + 2, 18)
    c.rect(7, 16, 21, 25)
    c.line(7, 16, 4, 12)


def lasso(c):
    c.circle(17, 11, 9)
    c.line(9, 15, 6, 24)
    c.line(6, 24, 3, 28)


def polygon_select(c):
    c.poly([(4, 6), (25, 3), (28, 20), (12, 27)])
    cross(c, 3)


def rake(c):
    c.line(4, 8, 26, 8)
    for x in range(5, 27, 5):
        c.line(x, 8, x - 2, 16)
    c.line(15, 8, 27, 28)


def gesture(c):
    c.poly([(4, 24), (10, 8), (16, 22), (22, 6), (28, 20)], closed=False)
    c.arrowhead(28, 20, 6, 14)


def camera(mark):
    def draw(c):
        c.rect(4, 10, 22, 22)
        c.poly([(22, 13), (28, 10), (28, 22), (22, 19)])
        mark(c)
    return draw


def rotate_mark(c):
    c.circle(13, 16, 4, 30, 330)


def pan_mark(c):
    c.double_arrow(7, 16, 19, 16)


def travel_mark(c):
    c.double_arrow(13, 12, 13, 20)


def ctrl_mark(c):
    c.line(13, 12, 13, 20)
    c.line(9, 16, 17, 16)


def with_pointer(mark):
    def draw(c):
        pointer(c)
        mark(c)
    return draw


def edge_resize(c):
    c.double_arrow(15, 3, 15, 27)
    c.line(8, 15, 22, 15)


def corner_resize(c):
    c.double_arrow(4, 4, 26, 26)


def lift(c):
    c.double_arrow(15, 3, 15, 27)
    c.poly([(4, 18), (26, 18), (20, 24), (10, 24)])


# Resource id: (drawing, hot spot).
CENTRE = (15, 15)
TIP = (0, 0)
DESIGNS = {
    4010: (corner_resize, CENTRE),
    4020: (edge_resize, CENTRE),
    4030: (cross_with(badge_x), CENTRE),
    4040: (cross_with(badge_two_circles), CENTRE),
    4050: (with_pointer(badge_plus), TIP),
    4060: (cross_with(badge_filled_square), CENTRE),
    4070: (cross_with(badge_arc), CENTRE),
    4080: (camera(ctrl_mark), CENTRE),
    4090: (cross_with(badge_segment), CENTRE),
    4100: (cross_with(badge_dots(1)), CENTRE),
    4110: (cross_with(badge_arc), CENTRE),
    4120: (no_point, CENTRE),
    4130: (cross_with(badge_dots(3)), CENTRE),
    4140: (cross_with(badge_square), CENTRE),
    4150: (cross_with(badge_parallel), CENTRE),
    4160: (four_arrows, CENTRE),
    4170: (lift, CENTRE),
    4180: (pointer, TIP),
    4190: (lasso, (3, 28)),
    4200: (pointer, TIP),
    4210: (rake, (27, 28)),
    4220: (cross_with(badge_plus), CENTRE),
    4230: (with_pointer(badge_square), TIP),
    4240: (camera(pan_mark), CENTRE),
    4250: (with_pointer(badge_dots(2)), TIP),
    4260: (polygon_select, CENTRE),
    4270: (camera(rotate_mark), CENTRE),
    4280: (cross_with(badge_circle), CENTRE),
    4290: (cross_with(badge_triangle), CENTRE),
    4300: (cross_with(badge_perp), CENTRE),
    4310: (hand, (15, 15)),
    4320: (gesture, (4, 24)),
    4330: (cross_with(badge_filled_square), CENTRE),
    4340: (cross_with(badge_x), CENTRE),
    4350: (cross_with(badge_dots(2)), CENTRE),
    4360: (four_arrows, CENTRE),
    4370: (camera(travel_mark), CENTRE),
    4380: (magnifier, (12, 12)),
}


def outline(on):
    out = [[False] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            if on[y][x]:
                continue
            for dy in (-1, 0, 1):
                for dx in (-1, 0, 1):
                    yy, xx = y + dy, x + dx
                    if 0 <= yy < SIZE and 0 <= xx < SIZE and on[yy][xx]:
                        out[y][x] = True
    return out


def png(pixels):
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def picture(on, ink, rim):
    ring = outline(on)
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if on[y][x]:
                row.append(ink + (255,))
            elif ring[y][x]:
                row.append(rim + (255,))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def main():
    os.makedirs(OUT, exist_ok=True)
    black, white = (0, 0, 0), (255, 255, 255)
    for rid, (draw, hot) in sorted(DESIGNS.items()):
        c = Canvas()
        draw(c)
        for k, (ink, rim) in enumerate(((black, white), (white, black))):
            name = "c%d.png" % (rid + k)
            with open(os.path.join(OUT, name), "wb") as f:
                f.write(png(picture(c.on, ink, rim)))
            print("%d CURSOR \"cursors/%s\", %d, %d" % (rid + k, name, hot[0], hot[1]))


if __name__ == "__main__":
    main()
