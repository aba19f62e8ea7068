// Lines: end point left out, the Bresenham walk, inverting pens that undo
// themselves, dash styles with opaque gaps, wide pens and bad handles.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/picture.h"

using vtest::Canvas;

namespace {

// Collects pixels in scan order, row by row, which is the order LineCase lists must follow
// whatever the direction of the line. It relies on a white canvas and on the black default pen.
std::vector<POINT> blackPixels(const Canvas& c)
{
    std::vector<POINT> out;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.px(x, y) == 0)
                out.push_back({x, y});
    return out;
}

struct LineCase {
    POINT from, to;
    std::vector<POINT> pixels;  // row by row, left to right
};

class LineToPixels : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineToPixels, WritesTheWalkWithoutTheEndPoint)
{
    const LineCase& lc = GetParam();
    Canvas c(20, 20);
    MoveToEx(c.dc, lc.from.x, lc.from.y, nullptr);
    ASSERT_TRUE(LineTo(c.dc, lc.to.x, lc.to.y));
    std::vector<POINT> got = blackPixels(c);
    // Stopping on a size mismatch keeps the loop below from indexing past the end of the shorter
    // list.
    ASSERT_EQ(got.size(), lc.pixels.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].x, lc.pixels[i].x) << "pixel " << i;
        EXPECT_EQ(got[i].y, lc.pixels[i].y) << "pixel " << i;
    }
    POINT pos;  // the pen ends where the line does
    // MoveToEx hands back the position it replaces, which makes it a way to read where LineTo left
    // off. That is the requested end point, even though its pixel is not drawn and even when it
    // lies off the bitmap, as (40, 19) does.
    MoveToEx(c.dc, 0, 0, &pos);
    EXPECT_EQ(pos.x, lc.to.x);
    EXPECT_EQ(pos.y, lc.to.y);
}

// In the line from (0, 0) to (5, 2), y grows by 0.4 a step: 0, 0.4, 0.8, 1.2, 1.6 round to 0, 0,
// 1, 1, 2, and x = 5 is left out. Swapping the ends changes which pixel is missing: 10 to 13 omits
// 13, and 13 to 10 omits 10. Equal ends draw nothing.
INSTANTIATE_TEST_SUITE_P(Gdi, LineToPixels,
                         ::testing::Values(LineCase{{10, 10}, {13, 10}, {{10, 10}, {11, 10}, {12, 10}}},
                                           LineCase{{13, 10}, {10, 10}, {{11, 10}, {12, 10}, {13, 10}}},
                                           LineCase{{4, 2}, {4, 5}, {{4, 2}, {4, 3}, {4, 4}}},
                                           LineCase{{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
                                           LineCase{{0, 0}, {2, 5}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
                                           LineCase{{3, 3}, {0, 0}, {{1, 1}, {2, 2}, {3, 3}}},
                                           LineCase{{7, 7}, {7, 7}, {}},
                                           // Off the bitmap: clipped, never written outside.
                                           LineCase{{-5, 1}, {3, 1}, {{0, 1}, {1, 1}, {2, 1}}},
                                           LineCase{{18, 19}, {40, 19}, {{18, 19}, {19, 19}}}),
                         [](const auto& info) {
                             // Test names cannot contain a minus sign, so a negative number is
                             // written with m: the line from (-5, 1) to (3, 1) is called
                             // Fromm5_1To3_1.
                             const LineCase& c = info.param;
                             auto n = [](LONG v) {
                                 return v < 0 ? std::string("m").append(std::to_string(-v)) : std::to_string(v);
                             };
                             return "From" + n(c.from.x) + "_" + n(c.from.y) + "To" + n(c.to.x) + "_" + n(c.to.y);
                         });

// Fills the picture with values that change from pixel to pixel, such as 37 + 91 = 128 at (1, 1),
// so that a restore that merely wrote one flat colour would be noticed.
void stripes(Canvas& c)
{
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            c.bits[y * c.width + x] = (x * 37 + y * 91) & 0xFFFFFF;
}

// Each mode is its own inverse: ~~d, (d ^ p) ^ p and ~(~(d ^ p) ^ p) all give d. Where the
// polyline crosses itself a pixel may be hit more than once in a pass, but the second pass hits it
// equally often, so the total is even. The dotted pen also needs its dashes to start at the same
// phase each time.
TEST(GdiLines, InvertingPolylineDrawnTwiceRestoresEveryByte)
{
    struct Mode {
        int rop;
        int width;
        int style;
    };
    for (Mode m : {Mode{R2_NOT, 1, PS_SOLID}, Mode{R2_XORPEN, 1, PS_SOLID}, Mode{R2_NOTXORPEN, 1, PS_DOT},
                   Mode{R2_XORPEN, 7, PS_SOLID}}) {
        Canvas c(64, 48);
        stripes(c);
        auto before = c.snapshot();
        HPEN pen = CreatePen(m.style, m.width, RGB(200, 30, 90));
        HGDIOBJ old = SelectObject(c.dc, pen);
        SetROP2(c.dc, m.rop);
        POINT pts[] = {{3, 4}, {60, 40}, {10, 44}, {50, 2}, {3, 30}};
        ASSERT_TRUE(Polyline(c.dc, pts, 5));
        // Without this check a Polyline that drew nothing would pass the restore test.
        EXPECT_NE(c.snapshot(), before) << "rop " << m.rop;
        ASSERT_TRUE(Polyline(c.dc, pts, 5));
        EXPECT_EQ(c.snapshot(), before) << "rop " << m.rop << " width " << m.width;
        SelectObject(c.dc, old);
        DeleteObject(pen);
    }
}

TEST(GdiLines, DottedPenPaintsGapsOnlyWithAnOpaqueBackground)
{
    Canvas c(30, 4, RGB(0, 0, 255));
    HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
    SelectObject(c.dc, pen);
    SetBkColor(c.dc, RGB(0, 255, 0));
    // The mode is read at each LineTo, so one pen draws both rows: row 1 gets green gaps, and row
    // 2 leaves the blue canvas showing.
    SetBkMode(c.dc, OPAQUE);
    MoveToEx(c.dc, 0, 1, nullptr);
    LineTo(c.dc, 30, 1);
    SetBkMode(c.dc, TRANSPARENT);
    MoveToEx(c.dc, 0, 2, nullptr);
    LineTo(c.dc, 30, 2);
    // Twelve columns cover two periods of three dots on and three off. A colour that fits neither
    // role becomes '?', so a failure prints as a readable pattern.
    std::string opaque, transparent;
    for (int x = 0; x < 12; ++x) {
        opaque += c.px(x, 1) == 0xFF0000 ? 'R' : c.px(x, 1) == 0x00FF00 ? 'G' : '?';
        transparent += c.px(x, 2) == 0xFF0000 ? 'R' : c.px(x, 2) == 0x0000FF ? '.' : '?';
    }
    EXPECT_EQ(opaque, "RRRGGGRRRGGG");
    EXPECT_EQ(transparent, "RRR...RRR...");
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(GdiLines, WidePenCoversItsWidthAroundTheLine)
{
    Canvas c(40, 20);
    HPEN pen = CreatePen(PS_SOLID, 5, RGB(0, 0, 0));
    SelectObject(c.dc, pen);
    MoveToEx(c.dc, 10, 10, nullptr);
    LineTo(c.dc, 30, 10);
    // Width 5 centred on row 10 covers rows 8 to 12; two more rows are checked on either side to
    // catch a line that is too thick.
    for (int y = 6; y <= 14; ++y) {
        bool expectInk = y >= 8 && y <= 12;
        EXPECT_EQ(c.px(20, y) == 0, expectInk) << "row " << y;
    }
    // Round caps reach past the ends by half the width.
    EXPECT_EQ(c.px(8, 10), 0u);
    EXPECT_EQ(c.px(32, 10), 0u);
    // The line ends at x = 30 and its cap reaches 32, so column 34 is clear of it.
    EXPECT_EQ(c.px(34, 10), 0xFFFFFFu);
    SelectObject(c.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST(GdiLines, ClippedWalkPutsPixelsWhereTheWholeWalkDoes)
{
    // Lines mostly off a small picture must light the same pixels as on a
    // picture large enough to hold them whole, dotted or solid (whose lines
    // held whole take a walk of their own).
    for (int style : {PS_DOT, PS_SOLID}) {
        // The big picture is the small one with a margin of 500 on every side. rnd(1000) yields
        // -500 to 499, which the shift by 500 turns into 0 to 999, so each line fits in the big
        // picture whole.
        Canvas small(40, 30), big(1040, 1030);
        unsigned seed = 12345;
        // A fixed seed and wrapping unsigned arithmetic repeat the same 200 lines on every run and
        // for both styles. The shift drops the low bits, which vary least in this kind of
        // generator.
        auto rnd = [&](int n) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<unsigned>(n)) - n / 2;
        };
        HPEN pen = CreatePen(style, 1, RGB(0, 0, 0));
        for (HDC dc : {small.dc, big.dc})
            SelectObject(dc, pen);
        for (int i = 0; i < 200; ++i) {
            // Separate initialisers run from left to right, so the order of draws is fixed. Calls
            // to rnd placed straight in an argument list could be evaluated in any order.
            int x1 = rnd(1000), y1 = rnd(1000), x2 = rnd(1000), y2 = rnd(1000);
            MoveToEx(small.dc, x1, y1, nullptr);
            LineTo(small.dc, x2, y2);
            MoveToEx(big.dc, x1 + 500, y1 + 500, nullptr);
            LineTo(big.dc, x2 + 500, y2 + 500);
        }
        // For the dotted pen this also requires that steps skipped by clipping still advance the
        // dash pattern; otherwise dots would shift along the visible part.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(small.px(x, y), big.px(x + 500, y + 500)) << x << "," << y << " style " << style;
        // Coordinates far beyond any picture end at once.
        MoveToEx(small.dc, -2000000000, 3, nullptr);
        // The ends lie 4,000,000,000 apart, more than a 32-bit signed difference can hold, and
        // visiting each step would take billions of rounds. These calls come after the comparison
        // because they may mark the small picture.
        EXPECT_TRUE(LineTo(small.dc, 2000000000, 4));
        POINT huge[] = {{-2000000000, -2000000000}, {2000000000, -1000}, {0, 2000000000}};
        EXPECT_TRUE(Polygon(small.dc, huge, 3));
        EXPECT_TRUE(Ellipse(small.dc, -2000000000, -2000000000, 2000000000, 2000000000));
        // The pen is selected into both contexts, so both must let go of it before it is deleted.
        SelectObject(small.dc, GetStockObject(BLACK_PEN));
        SelectObject(big.dc, GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST(GdiLines, NullAndDeletedHandlesFailWithoutDrawing)
{
    EXPECT_FALSE(LineTo(nullptr, 1, 1));
    EXPECT_FALSE(MoveToEx(reinterpret_cast<HDC>(0x1234), 1, 1, nullptr));
    Canvas c(8, 8);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    DeleteObject(pen);
    // A deleted handle is refused with null, leaving the context's current pen in place, and
    // deleting it a second time fails as well.
    EXPECT_EQ(SelectObject(c.dc, pen), nullptr);
    EXPECT_FALSE(DeleteObject(pen));
    // A pen deleted while selected keeps drawing until replaced.
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    // DeleteObject reports success for a pen still in use, yet the line drawn afterwards must come
    // out red, so the context cannot depend on the handle staying valid.
    SelectObject(c.dc, red);
    EXPECT_TRUE(DeleteObject(red));
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 3, 0);
    EXPECT_EQ(c.px(1, 0), 0xFF0000u);
    HDC gone = CreateCompatibleDC(nullptr);
    DeleteDC(gone);
    EXPECT_FALSE(Polyline(gone, nullptr, 0));
    // GetPixel has no separate failure flag, so an unusable context shows up as CLR_INVALID in
    // place of a colour.
    EXPECT_EQ(GetPixel(gone, 0, 0), CLR_INVALID);
}

}  // namespace
