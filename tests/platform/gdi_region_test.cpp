// Region objects and clipping: combine modes and hit tests at the edges,
// polygon regions in both fill modes, comparisons, and clip regions of DCs
// with SaveDC/RestoreDC.
#include <gtest/gtest.h>

#include "tests/support/picture.h"

using vtest::Canvas;

namespace {

TEST(GdiRegion, DifferenceOfTwoRectanglesHitTestsAtTheCorners)
{
    // `d` is only a destination, but CombineRgn needs an existing region to write into, so it
    // starts out empty. Right and bottom edges are exclusive: `a` covers pixels 0 to 9 each way,
    // and the difference is an L without the square from 5 to 9.
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, RGN_DIFF), COMPLEXREGION);
    struct Probe {
        int x, y;
        bool in;
    } probes[] = {{0, 0, true},  {9, 0, true},  {0, 9, true},    {4, 9, true},   {9, 4, true},
                  {5, 5, false}, {9, 9, false}, {10, 0, false},  {0, 10, false}, {4, 4, true},
                  {5, 4, true},  {4, 5, true},  {14, 14, false}, {-1, 0, false}};
    for (const Probe& p : probes)
        EXPECT_EQ(PtInRegion(d, p.x, p.y) != 0, p.in) << p.x << "," << p.y;

    // Each row overwrites `d`. The intersection is the one square from (5, 5) to (10, 10), hence
    // SIMPLEREGION; the union and the exclusive or cannot be one rectangle; RGN_COPY takes `a`
    // alone.
    struct Mode {
        int mode, type;
        int x, y;
        bool in;
    } modes[] = {{RGN_AND, SIMPLEREGION, 7, 7, true},    {RGN_AND, SIMPLEREGION, 2, 2, false},
                 {RGN_OR, COMPLEXREGION, 14, 14, true},  {RGN_XOR, COMPLEXREGION, 7, 7, false},
                 {RGN_XOR, COMPLEXREGION, 12, 12, true}, {RGN_COPY, SIMPLEREGION, 2, 2, true}};
    for (const Mode& m : modes) {
        EXPECT_EQ(CombineRgn(d, a, b, m.mode), m.type) << m.mode;
        EXPECT_EQ(PtInRegion(d, m.x, m.y) != 0, m.in) << m.mode;
    }
    // Every mode but RGN_COPY needs the second source.
    EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_OR), ERROR);
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
}

TEST(GdiRegion, PolygonRegionsFollowTheFillModeAndCompareEqual)
{
    POINT star[] = {{50, 5}, {76, 85}, {8, 35}, {92, 35}, {24, 85}};
    HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE), wind = CreatePolygonRgn(star, 5, WINDING);
    // A ray to the right from (50, 50) crosses two edges, both running downward. Two crossings are
    // even, so ALTERNATE leaves the centre out; the winding number is 2, not 0, so WINDING
    // includes it.
    EXPECT_FALSE(PtInRegion(alt, 50, 50));
    EXPECT_TRUE(PtInRegion(wind, 50, 50));
    EXPECT_FALSE(EqualRgn(alt, wind));
    POINT sq[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
    HRGN p = CreatePolygonRgn(sq, 4, ALTERNATE), r = CreateRectRgn(1, 1, 4, 3);
    // Both cover columns 1 to 3 and rows 1 to 2, as the polygon also leaves out its right and
    // bottom edges.
    EXPECT_TRUE(EqualRgn(p, r));
    // 7 is neither ALTERNATE nor WINDING, so no region is made and there is nothing to delete.
    EXPECT_EQ(CreatePolygonRgn(sq, 4, 7), nullptr);
    EXPECT_TRUE(PtInRegion(r, 2, 2));
    for (HRGN h : {alt, wind, p, r})
        DeleteObject(h);
    EXPECT_FALSE(PtInRegion(r, 2, 2));  // deleted
}

TEST(GdiRegion, ClipRegionLimitsDrawingAndRestoreDCBringsItBack)
{
    Canvas c(20, 10);
    // Saved while the DC has no clip region, which is the state RestoreDC has to bring back.
    int saved = SaveDC(c.dc);
    HRGN clip = CreateRectRgn(5, 0, 10, 10);
    EXPECT_EQ(SelectClipRgn(c.dc, clip), SIMPLEREGION);
    DeleteObject(clip);  // the DC keeps its own copy
    // Cuts column 7 out of the clip, leaving columns 5, 6, 8 and 9 to be filled.
    ExcludeClipRect(c.dc, 7, 0, 8, 10);
    RECT all{0, 0, 20, 10};
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.px(4, 5), 0xFFFFFFu);
    EXPECT_EQ(c.px(5, 5), 0u);
    EXPECT_EQ(c.px(7, 5), 0xFFFFFFu);
    EXPECT_EQ(c.px(9, 5), 0u);
    EXPECT_EQ(c.px(10, 5), 0xFFFFFFu);
    ASSERT_TRUE(RestoreDC(c.dc, saved));
    // Had the old clip survived the restore, its intersection with this corner would be empty and
    // (1, 1) would stay white.
    IntersectClipRect(c.dc, 0, 0, 2, 2);
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    EXPECT_EQ(c.px(1, 1), 0x808080u);
    EXPECT_EQ(c.px(15, 1), 0xFFFFFFu);
    SelectClipRgn(c.dc, nullptr);
    HRGN square = CreateRectRgn(12, 2, 18, 8);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRgn(c.dc, square, red);
    EXPECT_EQ(c.px(15, 5), 0xFF0000u);
    EXPECT_EQ(c.px(10, 0), 0xFFFFFFu);
    DeleteObject(square);
    DeleteObject(red);
    // The only saved state was used up above, so there is no level 5 to return to.
    EXPECT_FALSE(RestoreDC(c.dc, 5));
}

TEST(GdiRegion, ScrollDCMovesBitsAndReportsWhatWasUncovered)
{
    Canvas c(10, 4);
    // Each pixel of row 0 holds its own column number, so after the scroll a value tells where it
    // came from: column 9 must hold 6.
    for (int x = 0; x < 10; ++x)
        c.bits[x] = static_cast<uint32_t>(x);
    RECT area{0, 0, 10, 1};
    HRGN upd = CreateRectRgn(0, 0, 0, 0);
    RECT ur;
    ASSERT_TRUE(ScrollDC(c.dc, 3, 0, &area, &area, upd, &ur));
    EXPECT_EQ(c.px(3, 0), 0u);
    EXPECT_EQ(c.px(9, 0), 6u);
    // Moving right by 3 uncovers columns 0 to 2. The rectangle's right edge is exclusive, and the
    // region must agree with it.
    EXPECT_EQ(ur.left, 0);
    EXPECT_EQ(ur.right, 3);
    EXPECT_TRUE(PtInRegion(upd, 2, 0));
    EXPECT_FALSE(PtInRegion(upd, 3, 0));
    DeleteObject(upd);
}

}  // namespace
