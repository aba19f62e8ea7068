// Recurring small drawings of the button pictures: nodes and segments, arrows,
// a magnifier, pages, cubes, grids, a camera... all within one 23 x 23 cell.
#pragma once

#include <cmath>

#include "canvas.h"

namespace art {

// Holds only a reference, so the canvas must outlive the pen. Coordinates are relative to the
// canvas's current origin, which has to be set before drawing a cell. Within a motif the order of
// calls matters, since later parts cover earlier ones.
struct Pen {
    Canvas& c;

    void node(int x, int y, Colour col = R) { c.fill(x - 1, y - 1, x + 1, y + 1, col); }
    void seg(int x0, int y0, int x1, int y1, Colour col = K)
    {
        // The line goes first so that the nodes cover its ends. They keep node()'s own default
        // colour, whatever col is.
        c.line(x0, y0, x1, y1, col);
        node(x0, y0);
        node(x1, y1);
    }
    // Draws the two barbs of an arrow whose tip is at (x1, y1); the start point only gives the
    // direction. Each barb points backwards, 0.55 radians to either side of the shaft. For (0, 0)
    // to (10, 0) with size 3 they end at (7, 2) and (7, -2).
    void head(int x0, int y0, int x1, int y1, Colour col, int size = 3)
    {
        const double a = std::atan2(double(y1 - y0), double(x1 - x0));
        for (int s : {-1, 1}) {
            const double b = a + M_PI + s * 0.55;
            c.line(x1, y1, x1 + int(std::lround(size * std::cos(b))), y1 + int(std::lround(size * std::sin(b))), col);
        }
    }
    void arrow(int x0, int y0, int x1, int y1, Colour col = K, int size = 3)
    {
        c.line(x0, y0, x1, y1, col);
        head(x0, y0, x1, y1, col, size);
    }
    void magnifier(int cx, int cy, int r = 5)
    {
        c.disc(cx, cy, r - 1, Sk);
        c.circle(cx, cy, r, K);
        // Three neighbouring diagonals make a thick handle. It reaches r + 4 beyond the centre, so
        // the motif is wider to the lower right than to the upper left.
        c.line(cx + r - 1, cy + r - 1, cx + r + 4, cy + r + 4, Dk);
        c.line(cx + r, cy + r - 1, cx + r + 4, cy + r + 3, Dk);
        c.line(cx + r - 1, cy + r, cx + r + 3, cy + r + 4, Dk);
    }
    void plus(int cx, int cy, int r, Colour col)
    {
        c.line(cx - r, cy, cx + r, cy, col);
        c.line(cx, cy - r, cx, cy + r, col);
    }
    void minus(int cx, int cy, int r, Colour col) { c.line(cx - r, cy, cx + r, cy, col); }
    void page(int x0, int y0, int x1, int y1)
    {
        c.fill(x0, y0, x1, y1, W);
        // The outline cuts the upper right corner by 3 pixels, and the two lines after it complete
        // the folded flap.
        c.poly({x0, y0, x1 - 3, y0, x1, y0 + 3, x1, y1, x0, y1}, K);
        c.line(x1 - 3, y0, x1 - 3, y0 + 3, K);
        c.line(x1 - 3, y0 + 3, x1, y0 + 3, K);
    }
    void lines(int x0, int y0, int x1, int n, int step = 2, Colour col = G)
    {
        for (int i = 0; i < n; ++i)
            c.line(x0, y0 + i * step, x1, y0 + i * step, col);
    }
    // A wire cube: front square at (x, y) of side s, the back one d up and right.
    void cube(int x, int y, int s, int d, Colour col = K)
    {
        c.rect(x, y, x + s, y + s, col);
        c.rect(x + d, y - d, x + s + d, y + s - d, col);
        c.line(x, y, x + d, y - d, col);
        c.line(x + s, y, x + s + d, y - d, col);
        c.line(x, y + s, x + d, y + s - d, col);
        c.line(x + s, y + s, x + s + d, y + s - d, col);
    }
    // step must be positive or the loops would not end. The far edge gets a line only if the span
    // is a multiple of step: 0 to 22 by 5 stops at 20.
    void grid(int x0, int y0, int x1, int y1, int step, Colour col = G)
    {
        for (int x = x0; x <= x1; x += step)
            c.line(x, y0, x, y1, col);
        for (int y = y0; y <= y1; y += step)
            c.line(x0, y, x1, y, col);
    }
    void camera(int x, int y, Colour body = Dk)
    {
        c.fill(x, y + 2, x + 10, y + 8, body);
        c.fill(x + 2, y, x + 5, y + 1, body);
        c.disc(x + 5, y + 5, 2, Sk);
        c.fillPoly({x + 11, y + 4, x + 14, y + 2, x + 14, y + 8, x + 11, y + 6}, body);
    }
    void eye(int cx, int cy)
    {
        c.ellipse(cx, cy, 6, 3, K);
        c.disc(cx, cy, 2, B);
        c.px(cx, cy, K);
    }
    void facet(std::initializer_list<int> xy, Colour fillCol = Sk, Colour edge = K)
    {
        // fillPoly() also draws the outline in the fill colour, so the edge must come after it.
        c.fillPoly(xy, fillCol);
        c.poly(xy, edge);
    }
    void bulb(int cx, int cy)
    {
        c.disc(cx, cy, 4, Y);
        c.circle(cx, cy, 4, K);
        c.fill(cx - 2, cy + 5, cx + 2, cy + 7, G);
        c.line(cx - 2, cy + 6, cx + 2, cy + 6, K);
    }
    void layers(int x, int y, Colour top = Y)
    {
        // Goes from the bottom sheet up, so each sheet covers part of the one below. Sheets are 4
        // rows apart but reach 6 rows down, and the stack spans y to y + 14.
        for (int i = 2; i >= 0; --i) {
            const int yy = y + i * 4;
            facet({x, yy + 3, x + 7, yy, x + 14, yy + 3, x + 7, yy + 6}, i == 0 ? top : L);
        }
    }
    void axes(int x, int y)
    {
        arrow(x, y, x + 10, y, R, 2);
        arrow(x, y, x, y - 10, Gr, 2);
        arrow(x, y, x - 5, y + 5, B, 2);
    }
    // Leaves the 3 x 3 pixels around the centre open. r should be at least 2, or the arms would
    // run inwards.
    void crosshair(int cx, int cy, int r, Colour col = K)
    {
        c.line(cx - r, cy, cx - 2, cy, col);
        c.line(cx + 2, cy, cx + r, cy, col);
        c.line(cx, cy - r, cx, cy - 2, col);
        c.line(cx, cy + 2, cx, cy + r, col);
    }
    void cross(int cx, int cy, int r, Colour col = R)
    {
        c.line(cx - r, cy - r, cx + r, cy + r, col);
        // The same stroke again one pixel to the right for thickness, so the cross reaches cx + r
        // + 1.
        c.line(cx - r + 1, cy - r, cx + r + 1, cy + r, col);
        c.line(cx + r, cy - r, cx - r, cy + r, col);
        c.line(cx + r + 1, cy - r, cx - r + 1, cy + r, col);
    }
    void check(int x, int y, Colour col = Gr)
    {
        c.line(x, y + 2, x + 2, y + 4, col);
        c.line(x + 2, y + 4, x + 6, y, col);
        c.line(x, y + 3, x + 2, y + 5, col);
        c.line(x + 2, y + 5, x + 6, y + 1, col);
    }
    void dimension(int x0, int x1, int y, Colour col = B)
    {
        c.line(x0, y, x1, y, col);
        // The swapped ends put this tip at x0; the next call puts one at x1.
        head(x1, y, x0, y, col, 2);
        head(x0, y, x1, y, col, 2);
        c.line(x0, y - 3, x0, y + 3, col);
        c.line(x1, y - 3, x1, y + 3, col);
    }
    void spline(Colour col = K)
    {
        // The two arcs meet at (13, 14): the first runs over the top from there to (3, 14), the
        // second along the bottom to (21, 14), giving one wave.
        c.arc(8, 14, 5, 0, 180, col);
        c.arc(17, 14, 4, 180, 360, col);
    }
    void sphere(int cx, int cy, int r, Colour col = Sk)
    {
        c.disc(cx, cy, r, col);
        c.circle(cx, cy, r, K);
        // Whole-number division: r = 8 gives an equator 2 high to each side, and r below 3 gives a
        // flat line.
        c.ellipse(cx, cy, r, r / 3, G);
    }
    // y0 is the upper end and y1 the lower; the end ellipses reach 2 rows beyond both.
    void cylinder(int cx, int y0, int y1, int r, Colour col = Sk)
    {
        c.fill(cx - r, y0, cx + r, y1, col);
        c.ellipse(cx, y1, r, 2, K);
        c.line(cx - r, y0, cx - r, y1, K);
        c.line(cx + r, y0, cx + r, y1, K);
        c.disc(cx, y0, 0, col);
        c.ellipse(cx, y0, r, 2, K);
    }
    void gear(int cx, int cy)
    {
        c.disc(cx, cy, 4, G);
        // Eight teeth, one per 45 degrees, each a 2 x 2 square. At 45 degrees 5 * 0.707 rounds to
        // 4, so the tooth covers cx + 3 to cx + 4.
        for (int a = 0; a < 360; a += 45) {
            const int x = cx + int(std::lround(5 * std::cos(a * M_PI / 180)));
            const int y = cy + int(std::lround(5 * std::sin(a * M_PI / 180)));
            c.fill(x - 1, y - 1, x, y, G);
        }
        c.disc(cx, cy, 1, W);
    }
};

}  // namespace art
