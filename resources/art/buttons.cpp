// The pictures of the toolbar buttons, one per cell of the button bitmap,
// each a small drawing of what its command does.
#include <functional>
#include <map>

#include "motifs.h"
#include "shell/buttonimages.h"

namespace art {

using Draw = std::function<void(Pen&, Canvas&)>;

namespace {

void viewCube(Pen& p, Canvas& c, int face)
{
    // face: 0 top, 1 bottom, 2 front, 3 rear, 4 left, 5 right.
    const int x = 5, y = 9, s = 8, d = 4;
    switch (face) {
    case 0: p.facet({x, y, x + d, y - d, x + s + d, y - d, x + s, y}, Sk); break;
    case 1: p.facet({x, y + s, x + d, y + s - d, x + s + d, y + s - d, x + s, y + s}, Sk); break;
    case 2: c.fill(x, y, x + s, y + s, Sk); break;
    case 3: c.fill(x + d, y - d, x + s + d, y + s - d, Pk); break;
    case 4: p.facet({x, y, x + d, y - d, x + d, y + s - d, x, y + s}, Sk); break;
    case 5: p.facet({x + s, y, x + s + d, y - d, x + s + d, y + s - d, x + s, y + s}, Sk); break;
    }
    p.cube(x, y, s, d);
    switch (face) {
    case 0: p.arrow(11, 0, 11, 6, R, 2); break;
    case 1: p.arrow(11, 22, 11, 16, R, 2); break;
    case 2: p.arrow(0, 20, 5, 15, R, 2); break;
    case 3: p.arrow(22, 1, 18, 5, R, 2); break;
    case 4: p.arrow(0, 11, 4, 11, R, 2); break;
    case 5: p.arrow(22, 11, 19, 11, R, 2); break;
    }
}

void cameraMove(Pen& p, Canvas& c, int dx, int dy)
{
    p.camera(4, 7);
    const int cx = 11, cy = 11;
    p.arrow(cx, cy, cx + dx * 8, cy + dy * 8, R, 3);
    (void)c;
}

void selectKind(Pen& p, Canvas& c, int kind)
{
    c.rect(3, 3, 19, 19, G);
    switch (kind) {
    case 0:
        p.node(7, 8, R);
        p.node(15, 6, R);
        p.node(11, 15, R);
        break;
    case 1: p.facet({5, 16, 11, 5, 17, 16}, Y); break;
    case 2:
        c.arc(11, 16, 7, 0, 180, B);
        c.arc(11, 16, 6, 0, 180, B);
        break;
    case 3: p.cube(6, 9, 7, 3, M); break;
    case 4: p.dimension(5, 17, 11, B); break;
    }
}

void gearBadge(Pen& p) { p.gear(16, 16); }

void solid(Pen& p, Canvas& c, int variant)
{
    static const Colour faces[4][3] = {{Sk, Sk, Sk}, {Sk, B, N}, {Y, O, Br}, {Lg, Gr, Dk}};
    p.facet({4, 8, 11, 4, 18, 8, 11, 12}, faces[variant][0]);
    p.facet({4, 8, 11, 12, 11, 19, 4, 15}, faces[variant][1]);
    p.facet({11, 12, 18, 8, 18, 15, 11, 19}, faces[variant][2]);
    (void)c;
}

void boolean(Canvas& c, int op)
{
    // Two overlapping squares; op picks what is kept.
    const Colour a = (op == 0 || op == 2 || op == 3 || op == 6) ? Sk : W;
    const Colour b = (op == 0 || op == 4 || op == 6) ? Sk : W;
    c.fill(3, 3, 13, 13, a);
    c.fill(9, 9, 19, 19, b);
    c.fill(9, 9, 13, 13, op == 1 || op == 0 ? Sk : (op == 6 ? W : (op == 5 ? R : W)));
    if (op == 2)
        c.fill(9, 9, 13, 13, W);
    c.rect(3, 3, 13, 13, K);
    c.rect(9, 9, 19, 19, K);
    if (op == 3 || op == 4)
        c.rect(2, 2, 20, 20, G);
    if (op == 5)
        c.rect(9, 9, 13, 13, R);
}

}  // namespace

const std::map<int, Draw>& ButtonPictures()
{
    static const std::map<int, Draw> pictures = {
        // File and edit.
        {BI_300, [](Pen& p, Canvas&) { p.page(5, 3, 16, 19); }},
        {BI_301, [](Pen& p, Canvas& c) {
             c.fill(3, 7, 18, 18, Y);
             c.rect(3, 7, 18, 18, K);
             c.fill(3, 5, 9, 7, Y);
             c.rect(3, 5, 9, 7, K);
             p.facet({6, 11, 21, 11, 18, 18, 3, 18}, O);
         }},
        {BI_302, [](Pen&, Canvas& c) {
             c.fill(3, 3, 19, 19, N);
             c.fill(6, 3, 16, 9, W);
             c.fill(6, 13, 16, 19, L);
             c.fill(12, 4, 14, 8, N);
             c.rect(3, 3, 19, 19, K);
         }},
        {BI_304, [](Pen& p, Canvas& c) {
             p.page(6, 2, 16, 9);
             c.fill(3, 9, 19, 16, L);
             c.rect(3, 9, 19, 16, K);
             c.fill(6, 14, 16, 19, W);
             c.rect(6, 14, 16, 19, K);
             c.px(17, 11, Gr);
         }},
        {BI_305, [](Pen& p, Canvas& c) {
             p.page(4, 3, 16, 19);
             c.rect(7, 7, 13, 15, B);
             c.dashed(7, 7, 13, 7, B);
         }},
        {BI_306, [](Pen&, Canvas& c) {
             c.circle(7, 16, 3, K);
             c.circle(15, 16, 3, K);
             c.line(9, 13, 15, 3, K);
             c.line(13, 13, 7, 3, K);
             c.line(8, 13, 14, 3, G);
         }},
        {BI_307, [](Pen& p, Canvas&) {
             p.page(3, 3, 12, 15);
             p.page(9, 7, 18, 19);
         }},
        {BI_308, [](Pen& p, Canvas& c) {
             c.fill(3, 4, 15, 19, Br);
             c.rect(3, 4, 15, 19, K);
             c.fill(6, 2, 12, 5, G);
             p.page(10, 9, 19, 20);
         }},
        {BI_309, [](Pen& p, Canvas& c) {
             c.fill(3, 4, 13, 17, Br);
             c.rect(3, 4, 13, 17, K);
             p.page(8, 8, 15, 16);
             p.page(12, 12, 19, 20);
         }},
        {BI_310, [](Pen& p, Canvas&) {
             p.node(6, 6);
             p.node(16, 8);
             p.node(9, 16);
             p.cross(11, 11, 7, R);
         }},
        {BI_311, [](Pen& p, Canvas& c) {
             c.arc(11, 13, 6, 0, 180, B);
             c.arc(11, 13, 5, 0, 180, B);
             p.head(7, 9, 5, 14, B, 4);
         }},
        {BI_312, [](Pen& p, Canvas& c) {
             c.arc(11, 13, 6, 0, 180, B);
             c.arc(11, 13, 5, 0, 180, B);
             p.head(15, 9, 17, 14, B, 4);
         }},
        // Images and zoom.
        {BI_315, [](Pen& p, Canvas&) {
             p.magnifier(9, 9);
             p.plus(9, 9, 3, K);
         }},
        {BI_316, [](Pen& p, Canvas&) {
             p.magnifier(9, 9);
             p.minus(9, 9, 3, K);
         }},
        {BI_317, [](Pen& p, Canvas& c) {
             c.dashed(3, 3, 14, 3, K);
             c.dashed(3, 3, 3, 12, K);
             c.dashed(14, 3, 14, 12, K);
             c.dashed(3, 12, 14, 12, K);
             p.magnifier(13, 12, 4);
         }},
        {BI_319, [](Pen& p, Canvas& c) {
             c.rect(3, 5, 19, 17, K);
             c.rect(7, 8, 15, 14, R);
             p.arrow(3, 5, 6, 7, R, 2);
             p.arrow(19, 17, 16, 15, R, 2);
         }},
        {BI_318, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 19, 19, K);
             p.cube(7, 10, 6, 3, B);
             p.head(11, 11, 4, 4, R, 3);
             p.head(11, 11, 18, 18, R, 3);
         }},
        {BI_650, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 19, 19, K);
             p.node(8, 9);
             p.node(14, 13);
             p.node(10, 15);
             c.dashed(6, 7, 16, 7, R);
             c.dashed(6, 17, 16, 17, R);
         }},
        {BI_628, [](Pen& p, Canvas&) {
             solid(p, p.c, 0);
             p.check(12, 14, Gr);
         }},
        {BI_325, [](Pen& p, Canvas& c) {
             c.rect(4, 8, 14, 18, G);
             c.rect(7, 5, 17, 15, K);
             p.arrow(18, 19, 18, 3, B, 3);
         }},
        {BI_326, [](Pen& p, Canvas& c) {
             c.rect(7, 5, 17, 15, G);
             c.rect(4, 8, 14, 18, K);
             p.arrow(18, 3, 18, 19, B, 3);
         }},
        {BI_320, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 19, 19, K);
             c.fill(4, 4, 18, 7, N);
             p.cube(7, 12, 5, 3, K);
             c.rect(5, 9, 15, 18, R);
         }},
        {BI_321, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 19, 19, K);
             p.cube(6, 10, 7, 4, B);
             c.line(16, 3, 19, 6, Y);
             c.px(17, 2, Y);
             c.px(20, 5, Y);
         }},
        // The window-size button of the full-screen bar: a window inside the
        // screen, a double arrow between their corners.
        {BI_324, [](Pen& p, Canvas& c) {
             c.rect(2, 3, 20, 19, K);
             c.fill(3, 4, 19, 6, N);
             c.rect(6, 9, 15, 16, B);
             p.arrow(12, 13, 18, 17, R, 2);
             p.arrow(12, 13, 4, 8, R, 2);
         }},
        {BI_538, [](Pen&, Canvas& c) {
             c.fill(3, 3, 19, 19, W);
             c.rect(3, 3, 19, 19, K);
             c.fill(9, 10, 17, 17, Pk);
             c.rect(9, 10, 17, 17, R);
             c.line(5, 7, 12, 12, G);
         }},
        // Views.
        {BI_327, [](Pen& p, Canvas& c) { viewCube(p, c, 0); }},
        {BI_328, [](Pen& p, Canvas& c) { viewCube(p, c, 1); }},
        {BI_329, [](Pen& p, Canvas& c) { viewCube(p, c, 2); }},
        {BI_330, [](Pen& p, Canvas& c) { viewCube(p, c, 3); }},
        {BI_331, [](Pen& p, Canvas& c) { viewCube(p, c, 4); }},
        {BI_332, [](Pen& p, Canvas& c) { viewCube(p, c, 5); }},
        {BI_334, [](Pen& p, Canvas& c) {
             c.line(3, 19, 11, 5, G);
             c.line(19, 19, 11, 5, G);
             p.facet({5, 18, 10, 12, 14, 12, 18, 18}, Sk);
             c.line(11, 5, 11, 19, G);
         }},
        {BI_333, [](Pen&, Canvas& c) {
             c.rect(2, 2, 20, 20, K);
             c.line(11, 2, 11, 20, K);
             c.line(2, 11, 20, 11, K);
             c.fill(4, 4, 9, 9, Sk);
             c.fill(13, 4, 18, 9, Lg);
             c.fill(4, 13, 9, 18, Pk);
             c.fillPoly({13, 18, 15, 13, 18, 18}, Y);
         }},
        // Camera moves.
        {BI_338, [](Pen& p, Canvas& c) { cameraMove(p, c, -1, 0); }},
        {BI_339, [](Pen& p, Canvas& c) { cameraMove(p, c, 0, -1); }},
        {BI_340, [](Pen& p, Canvas& c) { cameraMove(p, c, 0, 1); }},
        {BI_341, [](Pen& p, Canvas& c) { cameraMove(p, c, 1, 0); }},
        {BI_342, [](Pen& p, Canvas&) {
             p.camera(7, 7);
             p.arrow(6, 11, 1, 11, R, 3);
         }},
        {BI_343, [](Pen& p, Canvas&) {
             p.camera(2, 7);
             p.arrow(16, 11, 21, 11, R, 3);
         }},
        {BI_344, [](Pen& p, Canvas& c) {
             p.camera(4, 9);
             c.arc(11, 12, 9, 95, 170, R);
             p.head(5, 7, 2, 11, R, 3);
         }},
        {BI_345, [](Pen& p, Canvas& c) {
             p.camera(4, 9);
             c.arc(11, 12, 9, 10, 85, R);
             p.head(17, 7, 20, 11, R, 3);
         }},
        {BI_346, [](Pen& p, Canvas& c) {
             p.camera(2, 8);
             c.line(16, 11, 21, 5, G);
             c.line(16, 13, 21, 19, G);
             p.plus(19, 12, 2, R);
         }},
        {BI_347, [](Pen& p, Canvas& c) {
             p.camera(2, 8);
             c.line(16, 11, 21, 8, G);
             c.line(16, 13, 21, 16, G);
             p.minus(19, 12, 2, R);
         }},
        {BI_336, [](Pen& p, Canvas&) {
             p.camera(2, 4);
             p.arrow(3, 16, 9, 16, B, 2);
             p.arrow(11, 16, 20, 16, R, 2);
             p.arrow(11, 18, 20, 18, R, 2);
         }},
        {BI_337, [](Pen& p, Canvas& c) {
             p.camera(4, 8);
             c.circle(11, 11, 9, G);
             p.head(3, 9, 2, 12, R, 3);
             p.head(19, 13, 20, 10, R, 3);
         }},
        {BI_351, [](Pen& p, Canvas&) {
             p.camera(4, 8);
             p.arrow(11, 4, 19, 4, R, 2);
             p.arrow(11, 4, 3, 4, R, 2);
             p.arrow(11, 19, 19, 19, R, 2);
         }},
        {BI_348, [](Pen& p, Canvas& c) {
             p.camera(3, 4);
             c.rect(4, 14, 18, 19, K);
             c.fill(5, 15, 17, 18, Y);
             c.line(8, 14, 8, 19, K);
             c.line(12, 14, 12, 19, K);
         }},
        {BI_349, [](Pen& p, Canvas& c) {
             p.eye(6, 7);
             c.dashed(6, 7, 18, 17, R);
             p.node(18, 17, R);
         }},
        {BI_560, [](Pen& p, Canvas& c) {
             p.camera(3, 3);
             c.fill(4, 14, 18, 19, W);
             c.rect(4, 14, 18, 19, K);
             p.lines(6, 16, 16, 2, 2, G);
         }},
        {BI_583, [](Pen& p, Canvas& c) {
             p.bulb(9, 8);
             c.rect(14, 12, 20, 19, K);
             c.line(17, 13, 17, 18, G);
         }},
        {BI_352, [](Pen& p, Canvas& c) {
             p.camera(4, 8);
             c.arc(11, 11, 9, 30, 330, R);
             p.head(18, 16, 19, 15, R, 3);
         }},
        {BI_353, [](Pen& p, Canvas&) {
             p.camera(4, 8);
             p.arrow(11, 20, 11, 2, R, 3);
         }},
        // Grid, pointer and panels.
        {BI_354, [](Pen& p, Canvas&) { p.grid(3, 3, 19, 19, 4, B); }},
        {BI_355, [](Pen& p, Canvas&) {
             p.grid(3, 8, 14, 19, 4, B);
             p.arrow(19, 3, 12, 10, R, 3);
         }},
        {BI_356, [](Pen& p, Canvas& c) {
             p.grid(3, 3, 19, 19, 4, L);
             p.crosshair(11, 11, 7, K);
             c.rect(10, 10, 12, 12, R);
         }},
        {BI_357, [](Pen& p, Canvas& c) {
             c.line(4, 18, 18, 18, K);
             c.line(4, 18, 15, 7, K);
             c.arc(4, 18, 8, 0, 45, R);
             p.node(15, 7);
         }},
        {BI_358, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 19, 19, G);
             p.axes(11, 12);
             c.circle(11, 12, 2, K);
         }},
        {BI_359, [](Pen& p, Canvas&) {
             p.facet({3, 14, 9, 10, 19, 10, 13, 14}, Sk, B);
             p.facet({9, 3, 9, 10, 13, 14, 13, 7}, Lg, Gr);
             p.head(6, 20, 14, 18, R, 3);
         }},
        {BI_360, [](Pen& p, Canvas& c) {
             p.arrow(5, 17, 19, 17, R, 3);
             p.arrow(5, 17, 5, 3, Gr, 3);
             c.text(15, 10, "X", R);
             c.text(8, 3, "Y", Gr);
         }},
        {BI_361, [](Pen&, Canvas& c) {
             c.fillPoly({4, 4, 9, 4, 9, 13, 13, 13, 13, 4, 18, 4, 18, 14, 11, 19, 4, 14}, R);
             c.fill(4, 4, 9, 7, L);
             c.fill(13, 4, 18, 7, L);
             c.poly({4, 4, 9, 4, 9, 13, 13, 13, 13, 4, 18, 4, 18, 14, 11, 19, 4, 14}, K);
         }},
        {BI_367, [](Pen&, Canvas& c) {
             c.fill(3, 3, 19, 19, W);
             c.rect(3, 3, 19, 19, K);
             c.text(5, 5, "X", R);
             c.text(5, 11, "Y", Gr);
             c.text(11, 5, "1", K);
             c.text(11, 11, "2", K);
             c.line(4, 17, 18, 17, G);
         }},
        {BI_624, [](Pen& p, Canvas& c) {
             p.grid(3, 3, 19, 19, 4, L);
             c.rect(9, 9, 13, 13, R);
             p.arrow(3, 21, 9, 14, K, 2);
         }},
        {BI_588, [](Pen& p, Canvas&) {
             p.grid(6, 6, 16, 16, 5, B);
             p.arrow(11, 11, 3, 3, R, 2);
             p.arrow(11, 11, 19, 19, R, 2);
         }},
        // Selection.
        {BI_369, [](Pen& p, Canvas&) {
             p.layers(4, 4, Y);
             p.node(6, 8);
             p.node(16, 16);
         }},
        {BI_371, [](Pen& p, Canvas& c) {
             c.dashed(3, 3, 19, 3, K);
             c.dashed(3, 19, 19, 19, K);
             c.dashed(3, 3, 3, 19, K);
             c.dashed(19, 3, 19, 19, K);
             p.node(7, 7);
             p.node(15, 7);
             p.node(7, 15);
             p.node(15, 15);
             p.node(11, 11);
         }},
        {BI_372, [](Pen& p, Canvas& c) {
             p.node(4, 16);
             p.node(9, 6);
             p.node(17, 9);
             p.arrow(4, 16, 9, 7, B, 2);
             p.arrow(9, 6, 16, 9, B, 2);
             c.text(4, 3, "1", K);
         }},
        {BI_373, [](Pen& p, Canvas& c) {
             p.cube(5, 9, 8, 4, M);
             c.line(14, 16, 20, 20, Y);
             c.px(19, 16, Y);
             c.px(16, 20, Y);
         }},
        {BI_663, [](Pen& p, Canvas& c) {
             p.facet({4, 10, 9, 4, 17, 6, 18, 14, 10, 18}, L, G);
             c.poly({4, 10, 9, 4, 17, 6, 18, 14, 10, 18}, R);
             p.node(4, 10);
             p.node(9, 4);
             p.node(17, 6);
             p.node(18, 14);
             p.node(10, 18);
         }},
        {BI_374, [](Pen&, Canvas& c) {
             c.dashed(7, 7, 19, 7, K);
             c.dashed(7, 19, 19, 19, K);
             c.dashed(7, 7, 7, 19, K);
             c.dashed(19, 7, 19, 19, K);
             c.fillPoly({2, 2, 2, 11, 4, 9, 6, 13, 7, 12, 5, 8, 8, 8}, W);
             c.poly({2, 2, 2, 11, 4, 9, 6, 13, 7, 12, 5, 8, 8, 8}, K);
         }},
        {BI_379, [](Pen& p, Canvas& c) { selectKind(p, c, 0); }},
        {BI_375, [](Pen&, Canvas& c) {
             c.ellipse(11, 9, 8, 5, K);
             c.line(7, 13, 6, 20, K);
             c.arc(4, 19, 2, 0, 270, K);
         }},
        {BI_376, [](Pen& p, Canvas& c) {
             c.poly({3, 12, 8, 3, 19, 6, 15, 18, 7, 17}, K);
             p.node(3, 12, B);
             p.node(8, 3, B);
             p.node(19, 6, B);
             p.node(15, 18, B);
             p.node(7, 17, B);
         }},
        {BI_377, [](Pen&, Canvas& c) {
             c.line(4, 5, 18, 5, K);
             for (int x = 4; x <= 18; x += 2) c.line(x, 5, x, 9, K);
             c.line(11, 5, 11, 20, Br);
             c.line(12, 5, 12, 20, Br);
         }},
        {BI_378, [](Pen&, Canvas& c) {
             c.line(11, 2, 11, 20, K);
             c.line(2, 11, 20, 11, K);
             c.circle(11, 11, 4, R);
         }},
        {BI_380, [](Pen& p, Canvas& c) { selectKind(p, c, 1); }},
        {BI_381, [](Pen& p, Canvas& c) { selectKind(p, c, 2); }},
        {BI_382, [](Pen& p, Canvas& c) { selectKind(p, c, 3); }},
        {BI_383, [](Pen& p, Canvas& c) { selectKind(p, c, 4); }},
        {BI_384, [](Pen& p, Canvas& c) {
             c.dashed(3, 3, 15, 3, K);
             c.dashed(3, 15, 15, 15, K);
             c.dashed(3, 3, 3, 15, K);
             c.dashed(15, 3, 15, 15, K);
             p.node(8, 9);
             c.text(14, 15, "A", B);
         }},
        // General tools.
        {BI_386, [](Pen& p, Canvas&) { p.layers(4, 4, Y); }},
        {BI_388, [](Pen&, Canvas& c) {
             c.fill(4, 4, 18, 18, R);
             c.rect(3, 3, 19, 19, K);
         }},
        {BI_389, [](Pen&, Canvas& c) {
             c.fill(3, 6, 19, 17, L);
             c.rect(3, 6, 19, 17, K);
             for (int x = 5; x <= 15; x += 4) {
                 c.rect(x, 8, x + 2, 10, K);
                 c.rect(x, 12, x + 2, 14, K);
             }
             c.fill(8, 15, 14, 16, W);
         }},
        {BI_390, [](Pen&, Canvas& c) {
             c.fill(3, 4, 19, 18, W);
             c.rect(3, 4, 19, 18, K);
             c.text(5, 6, "A", B);
             c.text(9, 6, "=", K);
             c.text(13, 6, "5", R);
             c.text(5, 12, "B", B);
             c.text(9, 12, "=", K);
             c.text(13, 12, "2", R);
         }},
        {BI_391, [](Pen& p, Canvas& c) {
             c.fill(3, 3, 19, 19, W);
             c.rect(3, 3, 19, 19, K);
             p.check(5, 5, Gr);
             c.line(13, 7, 17, 7, G);
             c.rect(5, 13, 9, 17, K);
             c.line(13, 15, 17, 15, G);
         }},
        {BI_392, [](Pen& p, Canvas& c) {
             c.arc(11, 11, 7, 60, 360, Gr);
             c.arc(11, 11, 6, 60, 360, Gr);
             p.head(11, 4, 15, 5, Gr, 4);
         }},
        {BI_393, [](Pen& p, Canvas& c) {
             p.node(5, 6);
             p.node(6, 7);
             p.node(16, 15);
             p.node(17, 16);
             p.arrow(8, 12, 14, 12, B, 3);
             c.text(4, 14, "2", K);
             c.text(15, 4, "1", K);
         }},
        {BI_684, [](Pen& p, Canvas& c) {
             p.cube(3, 10, 5, 2, K);
             p.cube(13, 10, 5, 2, K);
             c.line(10, 4, 10, 19, R);
             p.arrow(10, 12, 4, 18, G, 2);
             p.arrow(10, 12, 18, 18, G, 2);
         }},
        {BI_629, [](Pen& p, Canvas& c) {
             p.cube(3, 8, 6, 3, M);
             c.line(12, 7, 19, 7, K);
             c.line(12, 11, 19, 11, K);
             c.line(12, 15, 19, 15, K);
             p.node(14, 11, B);
         }},
        {BI_630, [](Pen&, Canvas& c) {
             c.fill(3, 4, 6, 19, R);
             c.fill(7, 6, 10, 19, B);
             c.fill(11, 3, 14, 19, Gr);
             c.fillPoly({15, 6, 18, 5, 21, 18, 18, 19}, Y);
             c.rect(3, 4, 6, 19, K);
             c.rect(7, 6, 10, 19, K);
             c.rect(11, 3, 14, 19, K);
             c.line(3, 19, 20, 19, K);
         }},
        {BI_637, [](Pen& p, Canvas& c) {
             p.node(5, 6);
             p.node(9, 12);
             p.arrow(19, 16, 12, 16, B, 3);
             c.text(14, 4, "?", R);
         }},
        // Construction.
        {BI_394, [](Pen& p, Canvas&) {
             p.node(6, 7);
             p.node(15, 5);
             p.node(10, 15);
             p.node(17, 16);
             p.plus(5, 17, 2, B);
         }},
        {BI_395, [](Pen& p, Canvas&) { p.seg(4, 17, 18, 5); }},
        {BI_651, [](Pen& p, Canvas& c) {
             p.node(4, 17);
             c.dashed(4, 17, 20, 3, B, 3, 1);
             p.head(4, 17, 20, 3, B, 3);
         }},
        {BI_652, [](Pen& p, Canvas& c) {
             c.dashed(2, 19, 20, 3, B, 3, 1);
             p.head(11, 11, 20, 3, B, 3);
             p.head(11, 11, 2, 19, B, 3);
             p.node(8, 14);
             p.node(14, 8);
         }},
        {BI_408, [](Pen& p, Canvas& c) {
             c.poly({4, 14, 8, 4, 17, 6, 18, 15, 10, 19}, K);
             p.node(4, 14);
             p.node(8, 4);
             p.node(17, 6);
             p.node(18, 15);
             p.node(10, 19);
         }},
        {BI_413, [](Pen& p, Canvas& c) {
             c.line(3, 17, 8, 5, G);
             c.line(8, 5, 14, 17, G);
             c.line(14, 17, 19, 5, G);
             p.spline(B);
             p.node(3, 17, R);
             p.node(19, 5, R);
         }},
        {BI_419, [](Pen& p, Canvas& c) {
             c.circle(11, 11, 8, K);
             p.node(11, 11);
             c.line(11, 11, 19, 11, G);
         }},
        {BI_431, [](Pen& p, Canvas&) {
             p.facet({2, 15, 8, 9, 20, 9, 14, 15}, Sk, B);
             p.seg(11, 3, 11, 19);
             p.node(11, 12, Y);
         }},
        {BI_434, [](Pen& p, Canvas&) {
             p.facet({4, 16, 9, 5, 18, 9, 15, 18}, Y);
             p.node(4, 16);
             p.node(9, 5);
             p.node(18, 9);
             p.node(15, 18);
         }},
        {BI_446, [](Pen& p, Canvas&) {
             p.facet({3, 17, 9, 5, 12, 13}, Lg, K);
             p.facet({9, 5, 19, 7, 12, 13}, Sk, K);
             p.facet({12, 13, 19, 7, 18, 18}, Lg, K);
             p.facet({3, 17, 12, 13, 18, 18}, Sk, K);
         }},
        {BI_449, [](Pen& p, Canvas& c) {
             p.facet({4, 18, 12, 18, 16, 14, 8, 14}, Sk);
             c.line(4, 18, 4, 8, K);
             c.line(12, 18, 12, 8, K);
             c.line(16, 14, 16, 4, K);
             c.poly({4, 8, 12, 8, 16, 4, 8, 4}, K);
             p.arrow(19, 17, 19, 4, R, 2);
         }},
        {BI_454, [](Pen& p, Canvas& c) {
             c.rect(3, 12, 9, 18, G);
             c.rect(12, 4, 18, 10, K);
             c.fill(13, 5, 17, 9, Sk);
             p.arrow(7, 14, 14, 7, R, 3);
         }},
        {BI_457, [](Pen& p, Canvas& c) {
             p.facet({3, 7, 8, 5, 8, 11}, Sk);
             p.facet({19, 15, 14, 17, 14, 11}, Sk);
             p.node(11, 11, R);
             c.dashed(8, 8, 14, 14, G);
         }},
        {BI_462, [](Pen& p, Canvas& c) {
             p.node(5, 6);
             p.node(11, 6);
             p.node(17, 6);
             c.line(3, 6, 19, 6, B);
             p.node(6, 15, G);
             p.arrow(6, 14, 6, 9, R, 2);
             c.text(14, 13, "X", K);
         }},
        {BI_468, [](Pen& p, Canvas& c) {
             p.node(4, 16);
             p.node(18, 16);
             c.line(4, 16, 4, 7, G);
             c.line(18, 16, 18, 7, G);
             p.dimension(4, 18, 9, B);
             c.text(8, 2, "12", K);
         }},
        {BI_478, [](Pen& p, Canvas& c) {
             p.node(4, 17);
             p.node(18, 5);
             c.dashed(4, 17, 18, 5, G);
             c.fill(5, 3, 14, 9, Y);
             c.rect(5, 3, 14, 9, K);
             for (int x = 7; x < 14; x += 2) c.line(x, 3, x, 5, K);
         }},
        {BI_483, [](Pen& p, Canvas&) { solid(p, p.c, 1); }},
        {BI_492, [](Pen&, Canvas& c) { boolean(c, 0); }},
        {BI_673, [](Pen& p, Canvas& c) {
             c.rect(3, 13, 8, 18, G);
             c.rect(12, 4, 17, 9, K);
             p.arrow(6, 15, 14, 7, R, 2);
             c.text(3, 3, "12", B);
         }},
        // Segments.
        {BI_396, [](Pen& p, Canvas&) {
             p.seg(3, 17, 17, 4);
             p.cross(14, 14, 4, R);
         }},
        {BI_397, [](Pen& p, Canvas& c) {
             p.seg(3, 16, 13, 6);
             c.dashed(13, 6, 19, 0, G);
             p.arrow(13, 12, 18, 7, R, 2);
         }},
        {BI_398, [](Pen& p, Canvas& c) {
             c.line(3, 18, 19, 18, G);
             p.seg(3, 18, 16, 5);
             c.arc(3, 18, 8, 0, 45, R);
         }},
        {BI_399, [](Pen& p, Canvas& c) {
             p.seg(3, 18, 19, 18);
             c.dashed(3, 18, 11, 5, G);
             c.dashed(19, 18, 11, 5, G);
             p.node(11, 5, B);
         }},
        {BI_400, [](Pen& p, Canvas&) {
             p.seg(3, 13, 13, 3);
             p.seg(9, 19, 19, 9, K);
             p.node(9, 19, B);
             p.node(19, 9, B);
         }},
        {BI_401, [](Pen& p, Canvas& c) {
             p.seg(3, 18, 19, 18);
             p.seg(11, 18, 11, 4);
             c.rect(11, 14, 14, 17, G);
         }},
        {BI_402, [](Pen& p, Canvas&) {
             p.seg(3, 4, 19, 18);
             p.seg(3, 18, 19, 4);
             p.node(11, 11, B);
         }},
        {BI_403, [](Pen& p, Canvas& c) {
             p.seg(3, 4, 11, 11);
             p.seg(3, 18, 11, 11);
             c.dashed(11, 11, 19, 18, L);
             c.dashed(11, 11, 19, 4, L);
             p.node(11, 11, B);
         }},
        {BI_404, [](Pen& p, Canvas& c) {
             c.line(3, 6, 19, 6, K);
             c.line(3, 15, 19, 15, K);
             c.line(6, 3, 9, 19, K);
             c.line(15, 3, 12, 19, K);
             p.node(6, 6, B);
             p.node(15, 6, B);
             p.node(8, 15, B);
             p.node(13, 15, B);
         }},
        {BI_543, [](Pen& p, Canvas& c) {
             c.line(4, 6, 18, 6, K);
             c.line(4, 15, 18, 15, K);
             c.line(7, 4, 9, 17, K);
             c.line(15, 4, 13, 17, K);
             p.node(7, 6, B);
             p.node(14, 6, B);
             p.node(9, 15, B);
             p.node(13, 15, B);
             c.line(2, 20, 20, 20, Gr);
             c.line(16, 18, 20, 20, Gr);
         }},
        {BI_405, [](Pen& p, Canvas& c) {
             p.seg(3, 17, 9, 11);
             p.seg(13, 7, 19, 3);
             c.line(9, 11, 13, 7, L);
         }},
        {BI_406, [](Pen& p, Canvas& c) {
             p.seg(3, 17, 19, 5);
             c.line(7, 4, 15, 18, R);
             p.node(11, 11, B);
         }},
        {BI_407, [](Pen& p, Canvas&) {
             p.seg(3, 17, 19, 5);
             p.node(8, 13, B);
             p.node(14, 9, B);
         }},
        {BI_542, [](Pen& p, Canvas& c) {
             p.node(4, 16);
             p.node(17, 6);
             c.dashed(4, 16, 17, 6, G);
             p.cross(11, 11, 3, R);
         }},
        {BI_653, [](Pen&, Canvas& c) {
             c.line(3, 6, 19, 6, K);
             c.dashed(3, 11, 19, 11, K, 3, 2);
             c.dashed(3, 16, 19, 16, K, 1, 2);
             c.line(3, 17, 19, 17, R);
         }},
        {BI_614, [](Pen& p, Canvas&) {
             p.seg(3, 8, 19, 8);
             p.node(8, 8, B);
             p.node(13, 8, B);
             gearBadge(p);
         }},
        // Polygons.
        {BI_410, [](Pen&, Canvas& c) {
             c.poly({3, 18, 3, 4, 18, 4}, K, false);
             c.poly({7, 18, 7, 8, 18, 8}, K, false);
             c.fillPoly({4, 18, 4, 5, 18, 5, 18, 7, 6, 7, 6, 18}, O);
         }},
        {BI_411, [](Pen& p, Canvas& c) {
             c.poly({3, 13, 10, 4, 19, 11, 12, 20}, K);
             p.node(3, 13);
             p.node(10, 4);
             p.node(19, 11);
         }},
        {BI_412, [](Pen& p, Canvas& c) {
             c.rect(3, 5, 19, 17, K);
             c.dashed(3, 17, 19, 5, G);
             p.node(3, 17);
             p.node(19, 5);
         }},
        {BI_409, [](Pen&, Canvas& c) {
             c.poly({3, 17, 8, 5, 18, 5}, K, false);
             c.poly({6, 19, 11, 8, 19, 8}, B, false);
         }},
        {BI_678, [](Pen& p, Canvas& c) {
             c.poly({3, 17, 3, 5, 19, 5}, K, false);
             p.node(3, 17);
             p.node(3, 11, B);
             p.node(3, 5);
             p.node(11, 5, B);
             p.node(19, 5);
         }},
        // Curves.
        {BI_654, [](Pen& p, Canvas&) {
             p.spline(R);
             p.node(3, 14);
             p.node(12, 10, R);
             p.node(21, 14);
         }},
        {BI_414, [](Pen& p, Canvas& c) {
             c.line(3, 17, 6, 4, G);
             c.line(19, 17, 16, 4, G);
             c.arc(11, 17, 8, 0, 180, B);
             p.node(3, 17);
             p.node(19, 17);
             p.node(6, 4, G);
             p.node(16, 4, G);
         }},
        {BI_415, [](Pen& p, Canvas&) {
             p.node(3, 14, M);
             p.node(8, 9, M);
             p.node(14, 13, M);
             p.node(19, 8, M);
             p.spline(B);
         }},
        {BI_655, [](Pen& p, Canvas& c) {
             p.node(3, 14, M);
             p.node(12, 10, M);
             p.node(21, 14, M);
             p.spline(R);
             c.rect(1, 1, 21, 21, M);
         }},
        {BI_416, [](Pen& p, Canvas& c) {
             p.node(3, 17, M);
             p.node(6, 4, M);
             p.node(16, 4, M);
             p.node(19, 17, M);
             c.arc(11, 17, 8, 0, 180, B);
             c.rect(1, 1, 21, 21, M);
         }},
        {BI_417, [](Pen& p, Canvas& c) {
             c.arc(11, 16, 8, 0, 180, L);
             c.poly({3, 16, 5, 10, 11, 8, 17, 10, 19, 16}, K, false);
             p.node(5, 10);
             p.node(11, 8);
             p.node(17, 10);
         }},
        {BI_418, [](Pen& p, Canvas& c) {
             c.arc(11, 16, 8, 0, 180, B);
             for (int a : {30, 60, 90, 120, 150}) {
                 const int x = 11 + int(std::lround(8 * std::cos(a * M_PI / 180)));
                 const int y = 16 - int(std::lround(8 * std::sin(a * M_PI / 180)));
                 c.px(x, y, R);
                 c.px(x + 1, y, R);
             }
             p.plus(18, 4, 2, R);
         }},
        // Circles.
        {BI_420, [](Pen& p, Canvas& c) {
             c.circle(11, 11, 8, K);
             p.node(19, 11);
             c.line(11, 11, 19, 11, G);
             c.px(11, 11, B);
         }},
        {BI_421, [](Pen& p, Canvas& c) {
             c.circle(11, 11, 8, K);
             c.line(3, 11, 19, 11, G);
             p.node(3, 11);
             p.node(19, 11);
         }},
        {BI_422, [](Pen& p, Canvas& c) {
             c.arc(11, 16, 8, 0, 180, K);
             c.line(11, 16, 17, 10, G);
             p.node(3, 16);
             p.node(19, 16);
         }},
        {BI_423, [](Pen& p, Canvas& c) {
             c.circle(11, 11, 8, K);
             p.node(5, 6);
             p.node(19, 11);
             p.node(7, 18);
         }},
        {BI_424, [](Pen& p, Canvas& c) {
             c.arc(11, 14, 8, 0, 180, K);
             p.node(3, 14);
             p.node(11, 6);
             p.node(19, 14);
         }},
        {BI_425, [](Pen&, Canvas& c) {
             c.ellipse(11, 12, 9, 5, K);
             c.text(8, 3, "12", B);
         }},
        {BI_426, [](Pen& p, Canvas& c) {
             c.line(4, 3, 4, 12, K);
             c.line(11, 19, 19, 19, K);
             c.arc(11, 12, 7, 180, 270, R);
             p.node(4, 3);
             p.node(19, 19);
         }},
        {BI_427, [](Pen& p, Canvas& c) {
             c.circle(8, 11, 6, K);
             c.circle(15, 11, 6, K);
             p.node(11, 6, B);
             p.node(11, 16, B);
         }},
        {BI_428, [](Pen& p, Canvas& c) {
             c.circle(11, 11, 6, K);
             c.line(2, 15, 20, 9, K);
             p.node(5, 13, B);
             p.node(17, 10, B);
         }},
        {BI_429, [](Pen& p, Canvas& c) {
             c.circle(12, 11, 5, K);
             c.line(2, 20, 17, 5, G);
             c.line(2, 20, 8, 2, G);
             p.node(2, 20);
         }},
        {BI_430, [](Pen&, Canvas& c) {
             c.circle(6, 12, 4, K);
             c.circle(16, 11, 5, K);
             c.line(6, 8, 16, 6, B);
             c.line(6, 16, 16, 16, B);
         }},
        // Planes.
        {BI_643, [](Pen& p, Canvas& c) {
             p.facet({2, 17, 8, 11, 20, 11, 14, 17}, Sk, B);
             p.seg(11, 14, 11, 2);
             c.rect(11, 11, 13, 13, G);
         }},
        {BI_432, [](Pen& p, Canvas& c) {
             p.cube(4, 9, 9, 4, K);
             c.line(2, 16, 20, 7, R);
             c.line(2, 17, 20, 8, R);
         }},
        {BI_433, [](Pen& p, Canvas&) {
             p.facet({2, 17, 8, 12, 20, 12, 14, 17}, Sk, B);
             p.node(9, 4);
             p.node(15, 6);
             p.arrow(9, 5, 9, 13, R, 2);
             p.arrow(15, 7, 15, 14, R, 2);
         }},
        // Facets.
        {BI_435, [](Pen& p, Canvas&) {
             p.facet({4, 16, 9, 5, 18, 9, 15, 18}, R);
             p.cross(11, 11, 5, K);
         }},
        {BI_436, [](Pen& p, Canvas&) {
             p.facet({3, 14, 7, 4, 12, 9}, R);
             p.facet({10, 16, 14, 8, 19, 18}, Gr);
             p.cross(15, 14, 3, K);
         }},
        {BI_437, [](Pen& p, Canvas&) {
             p.facet({3, 15, 11, 11, 19, 15, 11, 19}, Sk);
             p.arrow(11, 15, 11, 3, R, 3);
             p.arrow(13, 5, 13, 9, B, 2);
         }},
        {BI_438, [](Pen& p, Canvas& c) {
             p.facet({3, 17, 7, 9, 15, 12, 12, 19}, Gr);
             c.line(12, 10, 19, 3, K);
             c.line(13, 10, 20, 3, K);
             c.fill(17, 2, 20, 5, Dk);
         }},
        {BI_439, [](Pen& p, Canvas& c) {
             p.facet({3, 17, 7, 9, 15, 12, 12, 19}, R);
             c.fill(12, 2, 19, 8, Br);
             c.line(15, 8, 12, 12, K);
         }},
        {BI_440, [](Pen& p, Canvas& c) {
             p.facet({3, 18, 11, 3, 19, 18}, Y);
             c.line(7, 11, 15, 11, K);
             c.line(7, 11, 11, 18, K);
             c.line(15, 11, 11, 18, K);
         }},
        {BI_441, [](Pen& p, Canvas& c) {
             p.facet({3, 12, 7, 4, 11, 12}, R);
             p.facet({11, 19, 15, 11, 19, 19}, R);
             p.facet({12, 9, 19, 4, 18, 10}, Gr);
             c.dashed(2, 2, 20, 2, K);
         }},
        {BI_442, [](Pen& p, Canvas& c) {
             p.facet({3, 16, 9, 5, 18, 9, 15, 18}, L, G);
             c.line(3, 16, 9, 5, R);
             c.line(9, 5, 18, 9, R);
             c.line(18, 9, 15, 18, R);
             c.line(15, 18, 3, 16, R);
         }},
        {BI_443, [](Pen& p, Canvas&) {
             p.facet({2, 16, 10, 12, 20, 16, 12, 20}, Sk);
             p.arrow(11, 16, 11, 3, R, 3);
         }},
        {BI_444, [](Pen& p, Canvas& c) {
             p.facet({3, 14, 8, 4, 15, 8, 12, 16}, Sk);
             c.fill(13, 13, 20, 20, W);
             c.rect(13, 13, 20, 20, K);
             c.line(15, 15, 18, 15, K);
             c.line(15, 18, 18, 18, K);
         }},
        {BI_670, [](Pen& p, Canvas&) {
             p.eye(6, 6);
             p.facet({8, 17, 14, 11, 20, 17, 14, 21}, Sk);
             p.arrow(14, 16, 8, 9, R, 2);
         }},
        {BI_680, [](Pen& p, Canvas& c) {
             p.facet({3, 16, 11, 6, 11, 19}, Sk);
             p.facet({11, 6, 19, 16, 11, 19}, Sk);
             c.dashed(11, 7, 11, 18, R);
         }},
        {BI_682, [](Pen& p, Canvas&) {
             p.facet({3, 16, 9, 5, 18, 9, 15, 18}, Sk, L);
             p.seg(3, 16, 9, 5);
             p.seg(18, 9, 15, 18);
         }},
        // Surfaces and volumes.
        {BI_445, [](Pen& p, Canvas& c) {
             c.arc(11, 20, 9, 20, 160, K);
             p.facet({2, 13, 20, 13, 20, 19, 2, 19}, Lg, Gr);
             p.arrow(11, 2, 11, 9, R, 2);
         }},
        {BI_447, [](Pen& p, Canvas& c) {
             p.grid(3, 12, 19, 19, 4, G);
             p.node(7, 7);
             p.node(15, 5);
             c.dashed(7, 8, 7, 12, B);
             c.dashed(15, 6, 15, 12, B);
         }},
        {BI_448, [](Pen& p, Canvas&) {
             p.facet({3, 17, 7, 4, 18, 6, 19, 17}, Lg);
             p.grid(7, 8, 16, 15, 4, Gr);
             p.node(3, 17);
             p.node(7, 4);
             p.node(18, 6);
             p.node(19, 17);
         }},
        {BI_451, [](Pen& p, Canvas& c) {
             c.line(11, 2, 11, 20, G);
             c.ellipse(11, 6, 7, 2, K);
             c.ellipse(11, 16, 5, 2, K);
             c.line(4, 6, 6, 16, K);
             c.line(18, 6, 16, 16, K);
             p.head(7, 20, 10, 20, R, 2);
         }},
        {BI_452, [](Pen& p, Canvas& c) {
             c.poly({3, 8, 10, 4, 19, 8}, K, false);
             c.poly({3, 16, 10, 12, 19, 16}, K, false);
             p.facet({3, 8, 10, 4, 10, 12, 3, 16}, Sk, K);
             p.facet({10, 4, 19, 8, 19, 16, 10, 12}, Lg, K);
         }},
        {BI_453, [](Pen& p, Canvas& c) {
             c.arc(11, 20, 12, 95, 175, K);
             c.arc(11, 20, 8, 95, 175, K);
             c.ellipse(5, 19, 2, 1, K);
             c.ellipse(12, 10, 1, 2, K);
             p.node(0, 20, R);
         }},
        // Transforms.
        {BI_455, [](Pen& p, Canvas& c) {
             p.node(11, 11, K);
             c.rect(13, 5, 18, 10, K);
             c.arc(11, 11, 8, 200, 330, R);
             p.head(4, 14, 3, 10, R, 3);
         }},
        {BI_456, [](Pen& p, Canvas& c) {
             c.rect(8, 8, 14, 14, K);
             c.dashed(3, 3, 19, 3, G);
             c.dashed(3, 19, 19, 19, G);
             c.dashed(3, 3, 3, 19, G);
             c.dashed(19, 3, 19, 19, G);
             p.arrow(14, 14, 18, 18, R, 2);
             p.node(11, 11, B);
         }},
        {BI_461, [](Pen& p, Canvas& c) {
             c.rect(3, 12, 8, 17, K);
             c.rect(13, 4, 18, 9, K);
             c.fill(4, 13, 7, 16, Sk);
             c.fill(14, 5, 17, 8, Sk);
             p.arrow(8, 12, 13, 8, R, 2);
         }},
        {BI_676, [](Pen& p, Canvas& c) {
             c.line(3, 19, 19, 3, G);
             c.ellipse(11, 11, 7, 3, R);
             p.head(15, 13, 18, 11, R, 3);
             p.node(3, 19);
             p.node(19, 3);
         }},
        {BI_677, [](Pen& p, Canvas& c) {
             c.rect(6, 6, 12, 12, K);
             c.rect(6, 6, 18, 18, G);
             p.node(6, 6);
             p.arrow(12, 12, 17, 17, R, 2);
         }},
        {BI_458, [](Pen& p, Canvas& c) {
             p.facet({3, 7, 8, 5, 8, 11}, Sk);
             p.facet({19, 15, 14, 17, 14, 11}, Sk);
             p.node(11, 11, R);
             c.text(2, 15, "2", K);
         }},
        {BI_459, [](Pen& p, Canvas& c) {
             c.dashed(11, 2, 11, 20, R);
             p.facet({3, 6, 8, 4, 8, 12}, Sk);
             p.facet({19, 6, 14, 4, 14, 12}, Sk);
             c.text(2, 15, "3", K);
         }},
        {BI_460, [](Pen& p, Canvas&) {
             p.facet({9, 3, 13, 6, 13, 20, 9, 17}, Lg, Gr);
             p.facet({2, 8, 7, 6, 7, 13}, Sk);
             p.facet({20, 8, 15, 6, 15, 13}, Sk);
         }},
        {BI_463, [](Pen& p, Canvas&) {
             p.grid(3, 3, 19, 19, 8, B);
             p.node(11, 11);
             p.node(19, 3);
             p.node(3, 19);
         }},
        {BI_464, [](Pen& p, Canvas& c) {
             c.line(3, 19, 19, 3, B);
             p.node(7, 15);
             p.node(11, 11);
             p.node(15, 7);
             p.node(5, 7, G);
             p.arrow(6, 8, 8, 12, R, 2);
         }},
        {BI_465, [](Pen& p, Canvas& c) {
             c.line(2, 18, 20, 18, B);
             p.node(6, 6);
             p.node(15, 9);
             c.dashed(6, 7, 6, 17, R);
             c.dashed(15, 10, 15, 17, R);
             p.node(6, 18, B);
             p.node(15, 18, B);
         }},
        {BI_466, [](Pen&, Canvas& c) {
             c.poly({3, 12, 6, 6, 9, 14, 12, 5, 15, 15, 18, 8, 20, 12}, K, false);
             c.poly({3, 16, 6, 10, 9, 18, 12, 9, 15, 19, 18, 12, 20, 16}, G, false);
         }},
        // Dimensions.
        {BI_469, [](Pen& p, Canvas& c) {
             p.node(4, 16, M);
             p.node(18, 16, M);
             p.dimension(4, 18, 9, B);
             c.rect(1, 1, 21, 21, M);
         }},
        {BI_470, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 12, B);
             c.text(6, 4, "12", K);
             c.line(15, 3, 20, 8, R);
             c.line(15, 4, 19, 8, R);
         }},
        {BI_471, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 14, B);
             c.text(5, 5, "STD", K);
         }},
        {BI_472, [](Pen& p, Canvas& c) {
             p.dimension(3, 10, 8, B);
             p.dimension(12, 19, 8, B);
             c.dashed(2, 5, 20, 5, R);
             p.dimension(3, 19, 16, B);
         }},
        {BI_473, [](Pen& p, Canvas& c) {
             p.dimension(3, 9, 11, B);
             p.dimension(13, 19, 11, B);
             c.line(10, 6, 12, 16, R);
         }},
        {BI_474, [](Pen& p, Canvas& c) {
             c.fill(3, 9, 13, 18, L);
             c.rect(3, 9, 13, 18, G);
             c.fill(8, 4, 18, 13, Sk);
             c.rect(8, 4, 18, 13, B);
             p.arrow(18, 20, 18, 15, R, 2);
         }},
        {BI_475, [](Pen& p, Canvas& c) {
             c.fill(8, 4, 18, 13, L);
             c.rect(8, 4, 18, 13, G);
             c.fill(3, 9, 13, 18, Sk);
             c.rect(3, 9, 13, 18, B);
             p.arrow(18, 15, 18, 20, R, 2);
         }},
        {BI_649, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 14, B);
             c.fill(12, 2, 19, 8, Br);
             c.line(15, 8, 12, 12, K);
         }},
        {BI_664, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 15, B);
             c.text(4, 4, "=", R);
             c.text(9, 4, "10", K);
         }},
        {BI_666, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 17, B);
             c.text(4, 3, "A", K, 2);
             p.arrow(16, 11, 16, 3, R, 2);
         }},
        {BI_667, [](Pen& p, Canvas& c) {
             p.dimension(3, 19, 17, B);
             c.text(5, 6, "A", K);
             p.arrow(16, 3, 16, 11, R, 2);
         }},
        {BI_669, [](Pen& p, Canvas& c) {
             c.rect(3, 3, 12, 12, K);
             for (int k = 0; k < 12; k += 3) c.line(3 + k, 3, 3, 3 + k, G);
             p.arrow(12, 14, 19, 19, R, 2);
             p.node(19, 19, R);
         }},
        // Measures.
        {BI_479, [](Pen& p, Canvas& c) {
             c.line(3, 18, 19, 18, K);
             c.line(3, 18, 14, 5, K);
             c.arc(3, 18, 9, 0, 50, R);
             p.node(3, 18);
             c.text(14, 11, "a", R);
         }},
        {BI_480, [](Pen& p, Canvas& c) {
             p.facet({3, 16, 7, 5, 17, 6, 19, 17}, Lg);
             c.poly({3, 16, 7, 5, 17, 6, 19, 17}, R);
             c.text(9, 9, "S", K);
         }},
        {BI_481, [](Pen& p, Canvas& c) {
             p.facet({3, 16, 7, 5, 17, 6, 19, 17}, Sk);
             c.text(9, 9, "S", K);
             c.rect(1, 1, 21, 21, M);
         }},
        {BI_482, [](Pen& p, Canvas& c) {
             p.cube(4, 9, 9, 4, K);
             c.text(7, 12, "V", R);
         }},
        // Primitive bodies.
        {BI_484, [](Pen& p, Canvas&) { p.sphere(11, 11, 8); }},
        {BI_485, [](Pen&, Canvas& c) {
             c.fillPoly({3, 16, 5, 9, 11, 5, 17, 9, 19, 16}, Sk);
             c.arc(11, 16, 8, 0, 180, K);
             c.ellipse(11, 16, 8, 2, K);
         }},
        {BI_486, [](Pen& p, Canvas&) { p.cylinder(11, 5, 17, 7); }},
        {BI_487, [](Pen& p, Canvas&) {
             p.facet({3, 17, 11, 3, 11, 20}, Sk);
             p.facet({11, 3, 19, 16, 11, 20}, B);
         }},
        {BI_488, [](Pen&, Canvas& c) {
             c.fillPoly({3, 17, 11, 3, 19, 17}, Sk);
             c.line(3, 17, 11, 3, K);
             c.line(19, 17, 11, 3, K);
             c.ellipse(11, 17, 8, 2, K);
         }},
        // Matter.
        {BI_489, [](Pen& p, Canvas&) {
             solid(p, p.c, 2);
             p.arrow(11, 4, 11, 0, R, 2);
             p.arrow(4, 12, 1, 13, R, 2);
         }},
        {BI_490, [](Pen& p, Canvas&) {
             solid(p, p.c, 0);
             p.check(13, 14, Gr);
         }},
        {BI_491, [](Pen& p, Canvas& c) {
             solid(p, p.c, 3);
             c.line(14, 2, 20, 8, Br);
             c.fill(17, 6, 21, 10, Y);
         }},
        {BI_493, [](Pen&, Canvas& c) { boolean(c, 1); }},
        {BI_494, [](Pen&, Canvas& c) { boolean(c, 2); }},
        {BI_495, [](Pen&, Canvas& c) { boolean(c, 3); }},
        {BI_496, [](Pen&, Canvas& c) { boolean(c, 4); }},
        {BI_497, [](Pen&, Canvas& c) { boolean(c, 5); }},
        {BI_498, [](Pen&, Canvas& c) { boolean(c, 6); }},
        // Render modes.
        {BI_520, [](Pen& p, Canvas&) { p.cube(4, 9, 9, 5, K); }},
        {BI_521, [](Pen& p, Canvas& c) {
             solid(p, p.c, 1);
             c.line(1, 5, 4, 5, R);
             c.line(0, 9, 3, 9, R);
             c.line(1, 13, 3, 13, R);
         }},
        {BI_522, [](Pen& p, Canvas& c) {
             solid(p, p.c, 2);
             c.fill(15, 2, 20, 6, Br);
             c.line(14, 6, 12, 9, K);
         }},
        {BI_523, [](Pen& p, Canvas& c) {
             solid(p, p.c, 3);
             c.line(2, 2, 2, 20, R);
             c.text(15, 1, "B", R);
         }},
        {BI_631, [](Pen& p, Canvas& c) {
             p.sphere(11, 12, 7, Sk);
             c.disc(8, 9, 2, W);
             c.text(3, 1, "GL", R);
         }},
    };
    return pictures;
}

}  // namespace art
