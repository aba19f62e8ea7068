#!/usr/bin/env python3
"""Draws two pictures of the tools' resources as 24-bit BMP files:
resources/aidenum.bmp (bitmap 313, the numeric palette: labels, the three
framed groups and the buttons beside the fields) and resources/triangle.bmp
(bitmap 306, the triangle of dialog 318 with its sides d, L1 and L2).

    python3 scripts/make_tool_bitmaps.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "resources")

GREY, WHITE, DARK, BLACK = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0)

# 5 x 7 glyphs, one string per row, '#' for ink.
FONT = {
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "d": ["....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "=": [".....", ".....", "#####", ".....", "#####", ".....", "....."],
    "\u0394": ["..#..", "..#..", ".#.#.", ".#.#.", "#...#", "#...#", "#####"],
}


class Picture:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [[colour] * w for _ in range(h)]

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.dot(x, y, c)

    def vline(self, x, y0, y1, c):
        for y in range(y0, y1 + 1):
            self.dot(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def text(self, x, y, s, c=BLACK):
        for ch in s:
            for row, bits in enumerate(FONT[ch]):
                for col, b in enumerate(bits):
                    if b == "#":
                        self.dot(x + col, y + row, c)
            x += 6

    def etched(self, x0, y0, x1, y1):
        # A frame cut into the face: dark line, white line inside it.
        self.hline(x0, x1, y0, DARK)
        self.vline(x0, y0, y1, DARK)
        self.hline(x0, x1, y1, DARK)
        self.vline(x1, y0, y1, DARK)
        self.hline(x0 + 1, x1 - 1, y0 + 1, WHITE)
        self.vline(x0 + 1, y0 + 1, y1 - 1, WHITE)
        self.hline(x0, x1 + 1, y1 + 1, WHITE)
        self.vline(x1 + 1, y0, y1 + 1, WHITE)

    def button(self, x0, y0, x1, y1):
        for y in range(y0, y1 + 1):
            self.hline(x0, x1, y, GREY)
        self.hline(x0, x1, y0, WHITE)
        self.vline(x0, y0, y1, WHITE)
        self.hline(x0, x1, y1, DARK)
        self.vline(x1, y0, y1, DARK)

    def save(self, path):
        row = (self.w * 3 + 3) & ~3
        data = bytearray()
        for y in range(self.h - 1, -1, -1):
            line = bytearray()
            for (r, g, b) in self.px[y]:
                line += bytes((b, g, r))
            line += b"\x00" * (row - len(line))
            data += line
        header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
        with open(path, "wb") as f:
            f.write(header + info + data)


def aidenum():
    p = Picture(89, 157, GREY)
    # Groups: absolute (fields y 5 to 48), relative (57 to 100), polar (109 to 137).
    p.etched(1, 2, 87, 51)
    p.etched(1, 54, 87, 103)
    p.etched(1, 106, 87, 140)
    p.text(8, 9, "X")
    p.text(8, 24, "Y")
    p.text(8, 39, "Z")
    for top, bottom, letter in ((59, 68, "X"), (74, 81, "Y"), (88, 98, "Z")):
        p.button(2, top, 16, bottom)
        p.text(3, top + (bottom - top - 6) // 2, "\u0394" + letter)
    p.text(8, 112, "L")
    p.text(8, 127, "A")
    p.button(2, 146, 16, 153)
    p.text(7, 146, "D")
    p.save(os.path.join(RES, "aidenum.bmp"))


def triangle():
    p = Picture(120, 70, GREY)
    a, b, c = (10, 60), (110, 60), (42, 10)
    p.line(*a, *b, BLACK)
    p.line(*a, *c, BLACK)
    p.line(*b, *c, BLACK)
    p.text(56, 51, "d")
    p.text(10, 28, "L2")
    p.text(82, 28, "L1")
    p.save(os.path.join(RES, "triangle.bmp"))

if __name__ == "__main__":
    aidenum()
    triangle()
