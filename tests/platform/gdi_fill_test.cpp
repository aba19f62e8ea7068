// Filled figures: fill rules and edge conventions of polygons and
// rectangles, masking fills, brushes (system colour, hatch, pattern with
// origin), focus rectangles and 3D edges.
#include <gtest/gtest.h>

#include "tests/support/picture.h"

using vtest::Canvas;

namespace {

// Counts exact matches of v, given as 0x00RRGGBB; each comparison adds 0 or 1. Comparing the total
// with an expected area also catches stray pixels that single probes would miss.
int countColor(const Canvas& c, uint32_t v)
{
    int n = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            n += c.px(x, y) == v;
    return n;
}

TEST(GdiFill, PentagramCentreIsEmptyWithAlternateAndFilledWithWinding)
{
    // The vertices are listed so that each edge skips a corner and the edges cross. The outline
    // goes round the centre twice in the same direction: an even count is empty under ALTERNATE, a
    // nonzero one is filled under WINDING. The points are enclosed once, so both modes fill them.
    POINT star[] = {{50, 5}, {76, 85}, {8, 35}, {92, 35}, {24, 85}};
    for (int mode : {ALTERNATE, WINDING}) {
        Canvas c(100, 100);
        // With no outline, the ink at the probed pixels can come from the fill alone.
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
        SetPolyFillMode(c.dc, mode);
        ASSERT_TRUE(Polygon(c.dc, star, 5));
        EXPECT_EQ(c.px(50, 50), mode == WINDING ? 0u : 0xFFFFFFu) << "mode " << mode;
        EXPECT_EQ(c.px(50, 20), 0u);  // a point of the star
        EXPECT_EQ(c.px(5, 5), 0xFFFFFFu);
    }
}

TEST(GdiFill, PolygonAndRectangleLeaveOutRightAndBottomEdges)
{
    Canvas c(20, 20);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    POINT sq[] = {{2, 2}, {8, 2}, {8, 6}, {2, 6}};
    Polygon(c.dc, sq, 4);
    // The square spans 2 to 8 by 2 to 6, and the fill covers columns 2 to 7 and rows 2 to 5, which
    // is 24 pixels.
    EXPECT_EQ(countColor(c, 0), 6 * 4);
    EXPECT_EQ(c.px(2, 2), 0u);
    EXPECT_EQ(c.px(7, 5), 0u);
    EXPECT_EQ(c.px(8, 5), 0xFFFFFFu);

    // Without a pen a rectangle's fill stops one pixel short.
    Canvas r(20, 20);
    SelectObject(r.dc, GetStockObject(NULL_PEN));
    SelectObject(r.dc, GetStockObject(BLACK_BRUSH));
    Rectangle(r.dc, 2, 2, 8, 6);
    // The box's last column and row are 7 and 5, and they belong to the outline even when there is
    // none. The fill is left with columns 2 to 6 and rows 2 to 4.
    EXPECT_EQ(countColor(r, 0), 5 * 3);

    // With a pen the outline runs on the last column and row inside.
    Canvas p(20, 20);
    // No pen is selected into this canvas, so the default black one draws the outline on columns 2
    // and 7 and rows 2 and 5. Red remains on columns 3 to 6 and rows 3 and 4.
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(p.dc, red);
    Rectangle(p.dc, 2, 2, 8, 6);
    EXPECT_EQ(p.px(2, 2), 0u);
    EXPECT_EQ(p.px(7, 5), 0u);
    EXPECT_EQ(p.px(8, 6), 0xFFFFFFu);
    EXPECT_EQ(countColor(p, 0xFF0000), 4 * 2);
    // Selecting a stock brush releases red from the context so that it can be deleted.
    SelectObject(p.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiFill, MaskPenFacetKeepsOnlyCommonBits)
{
    Canvas c(10, 10, RGB(0x30, 0xF0, 0x0F));
    HBRUSH br = CreateSolidBrush(RGB(0xFF, 0x3C, 0xC3));
    SelectObject(c.dc, br);
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SetROP2(c.dc, R2_MASKPEN);
    POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    Polygon(c.dc, tri, 3);
    // The mode ANDs brush and picture channel by channel: 0x30 & 0xFF = 0x30, 0xF0 & 0x3C = 0x30
    // and 0x0F & 0xC3 = 0x03. Pixel (9, 9) lies beyond the slanted side and keeps its colour.
    EXPECT_EQ(c.px(1, 1), 0x303003u);
    EXPECT_EQ(c.px(9, 9), 0x30F00Fu);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(br);
}

TEST(GdiFill, EllipseStaysInsideItsBoxAndIsSymmetric)
{
    Canvas c(40, 30);
    SelectObject(c.dc, GetStockObject(BLACK_BRUSH));
    Ellipse(c.dc, 5, 4, 35, 24);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            // The default pen is black like the brush, so outline and fill both count as ink.
            bool ink = c.px(x, y) == 0;
            if (x < 5 || x >= 35 || y < 4 || y >= 24) {
                EXPECT_FALSE(ink) << x << "," << y;
                continue;
            }
            // The box holds columns 5 to 34 and rows 4 to 23, so mirrored pixels add up to 39
            // across and 27 down: column 5 pairs with 34, row 4 with 23.
            EXPECT_EQ(ink, c.px(39 - x, y) == 0) << x << "," << y;
            EXPECT_EQ(ink, c.px(x, 27 - y) == 0) << x << "," << y;
        }
    EXPECT_EQ(c.px(5, 13), 0u);
    EXPECT_EQ(c.px(20, 4), 0u);
    EXPECT_EQ(c.px(5, 4), 0xFFFFFFu);
}

TEST(GdiFill, RectangleHelpersTakeSystemColourBrushesAndUndoFocusRects)
{
    Canvas c(30, 20);
    RECT r{2, 2, 12, 10};
    // A system colour index plus one may stand in for a brush handle. The added one keeps index 0
    // apart from a null brush, which the last FillRect here expects to fail.
    EXPECT_EQ(FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), 1);
    EXPECT_EQ(c.px(2, 2), 0xC0C0C0u);
    EXPECT_EQ(c.px(11, 9), 0xC0C0C0u);
    EXPECT_EQ(c.px(12, 9), 0xFFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
    EXPECT_EQ(FillRect(c.dc, &r, nullptr), 0);

    auto before = c.snapshot();
    RECT f{1, 1, 20, 15};
    // The focus rectangle is drawn with XOR, so a second identical call removes it. InvertRect
    // undoes itself the same way.
    DrawFocusRect(c.dc, &f);
    EXPECT_NE(c.snapshot(), before);
    DrawFocusRect(c.dc, &f);
    EXPECT_EQ(c.snapshot(), before);
    InvertRect(c.dc, &f);
    InvertRect(c.dc, &f);
    EXPECT_EQ(c.snapshot(), before);
}

TEST(GdiFill, RaisedEdgeHasLightTopLeftAndDarkBottomRight)
{
    Canvas c(20, 20, RGB(0, 0, 255));
    RECT r{0, 0, 20, 20};
    // The raised edge is two pixels wide on each side. BF_MIDDLE fills the inside, and BF_ADJUST
    // shrinks r to what is left, so left goes from 0 to 2 and bottom from 20 to 18. The blue start
    // colour would show through wherever nothing was painted.
    DrawEdge(c.dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    EXPECT_EQ(c.px(5, 0), 0xC0C0C0u);   // outer light
    EXPECT_EQ(c.px(5, 1), 0xFFFFFFu);   // inner highlight
    EXPECT_EQ(c.px(5, 19), 0x000000u);  // outer dark shadow
    EXPECT_EQ(c.px(5, 18), 0x808080u);  // inner shadow
    EXPECT_EQ(c.px(10, 10), 0xC0C0C0u);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 18);
}

TEST(GdiFill, HatchAndPatternBrushesFollowBackgroundModeAndOrigin)
{
    Canvas c(16, 8, RGB(0, 0, 255));
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
    SelectObject(c.dc, hatch);
    SetBkColor(c.dc, RGB(0, 255, 0));
    SetBkMode(c.dc, TRANSPARENT);
    // The background mode is read when the brush paints, so one brush serves both halves. A cross
    // hatch marks one row and one column of its 8 x 8 cell, 8 + 8 - 1 = 15 pixels, and leaves 49.
    // Two cells give 30 red pixels, with 49 still blue on the left and 49 green on the right.
    PatBlt(c.dc, 0, 0, 8, 8, PATCOPY);
    SetBkMode(c.dc, OPAQUE);
    PatBlt(c.dc, 8, 0, 8, 8, PATCOPY);
    EXPECT_EQ(countColor(c, 0x0000FF), 49);  // transparent half: untouched off the hatch
    EXPECT_EQ(countColor(c, 0x00FF00), 49);
    EXPECT_EQ(countColor(c, 0xFF0000), 30);
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(hatch);

    // A pattern cut from a bitmap, tiled from the surface's corner.
    Canvas src(8, 8, RGB(0, 0, 0));
    // One white corner pixel marks each tile. A 16 x 16 surface takes four tiles, so white appears
    // four times, at (0, 0), (8, 0), (0, 8) and (8, 8).
    src.bits[0] = 0xFFFFFF;
    HBRUSH pat = CreatePatternBrush(src.bitmap);
    ASSERT_NE(pat, nullptr);
    // The start colour is neither black nor white, so a pixel the pattern missed cannot pass for a
    // painted one.
    Canvas d(16, 16, RGB(9, 9, 9));
    SelectObject(d.dc, pat);
    PatBlt(d.dc, 0, 0, 16, 16, PATCOPY);
    EXPECT_EQ(d.px(0, 0), 0xFFFFFFu);
    EXPECT_EQ(d.px(8, 8), 0xFFFFFFu);
    EXPECT_EQ(d.px(3, 2), 0u);
    EXPECT_EQ(countColor(d, 0xFFFFFF), 4);
    SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pat);
}

TEST(GdiFill, FiguresMatchTheirReferencePicture)
{
    Canvas c(64, 48, RGB(255, 255, 255));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
    HBRUSH br = CreateSolidBrush(RGB(255, 200, 0));
    SelectObject(c.dc, pen);
    SelectObject(c.dc, br);
    Ellipse(c.dc, 2, 2, 30, 22);
    // The arc runs counterclockwise, the default direction, from the right end at (20, 35) over
    // the top to (10, 35). It is open and uses the pen without filling.
    Arc(c.dc, 10, 30, 20, 40, 20, 35, 10, 35);
    EXPECT_TRUE(vtest::matchesReference(c.picture(), "platform/gdi/figures.png"));
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    SelectObject(c.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(br);
}

}  // namespace
