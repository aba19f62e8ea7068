/*
 * Checks a software drawing surface: its 16 bit pixel layout, colour packing, lines, clipping,
 * resizing and node marks. Tests start on a 64 by 48 surface cleared to 0 with the drawing colour
 * at 0x7FFF, so a nonzero pixel is one the test has drawn. A line starts at the global pen
 * position, is drawn through a function pointer and leaves the pen at its end; results are read
 * back pixel by pixel. Surface, pen and palette are globals, so a test that swaps the palette or
 * node style restores it.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/layer.h"
#include "model/node.h"

#include "views/grid.h"
#include "views/mydraw.h"
#include "views/nodemarks.h"

#include "tests/support/headless_fixture.h"

namespace {

class MyDrawTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Must come before the surface is created, since the surface takes its size from the
        // screen.
        Headless_SetScreenSize(64, 48);
        ASSERT_TRUE(MyDraw_CreateSurface());
        MyDraw_Fill(0);
        // All fifteen colour bits set, which is white.
        dwMyDrawPixel = 0x7FFF;
    }
    void TearDown() override
    {
        MyDraw_FreeSurface();
        HeadlessTest::TearDown();
    }
    // Collects the nonzero pixels row by row from the top. A pixel drawn in colour 0 would not be
    // seen.
    static std::vector<std::pair<int, int>> Lit()
    {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < sMyDrawSurface.iHeight; ++y)
            for (int x = 0; x < sMyDrawSurface.iWidth; ++x)
                if (MyDraw_GetPixel(x, y))
                    out.push_back({x, y});
        return out;
    }
    // Sets the pen first because the drawing call receives only the end point.
    static void Line(int x1, int y1, int x2, int y2, const RECT* clip = nullptr, int flag = 0)
    {
        iMyDrawPenX = x1;
        iMyDrawPenY = y1;
        pfnMyDrawLine(x2, y2, clip, flag);
    }
};

TEST_F(MyDrawTest, SurfaceIsBottomUpFiveFiveFiveAtScreenSize)
{
    EXPECT_EQ(sMyDrawSurface.iWidth, 64);
    EXPECT_EQ(sMyDrawSurface.iHeight, 48);
    EXPECT_EQ(sMyDrawSurface.iBitsPerPixel, 16);
    EXPECT_EQ(sMyDrawSurface.iBytesPerPixel, 2);
    EXPECT_EQ(sMyDrawSurface.iStride, 128);
    // Pixel (x, y) lives at stride * (height - y - 1) + 2x; GDI sees the same picture.
    Line(5, 2, 5, 2);
    uint16_t raw;
    // For pixel (5, 2) the offset is 128 * 45 + 10 = 5770. Copying the bytes avoids reading a 16
    // bit value through a byte pointer.
    std::memcpy(&raw, sMyDrawSurface.pBits + 128 * (48 - 2 - 1) + 10, 2);
    EXPECT_EQ(raw, 0x7FFF);
    // Only the top five bits of each channel are compared, as the low three depend on how GDI
    // widens 5 bits to 8: 31 may come back as 248 or 255.
    EXPECT_EQ(GetPixel(hdcMyDraw, 5, 2) & 0xF8F8F8, RGB(248, 248, 248));
}

TEST_F(MyDrawTest, PaletteColoursPackAsFiveFiveFive)
{
    const PALETTEENTRY entries[3] = {{255, 255, 255, 0}, {255, 0, 0, 0}, {8, 16, 24, 0}};
    // LOGPALETTE already contains one entry, so this is one more than the three need.
    char buffer[sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY)];
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buffer);
    lp->palVersion = 0x300;
    lp->palNumEntries = 3;
    std::memcpy(lp->palPalEntry, entries, sizeof entries);
    HPALETTE old = hPalette;
    hPalette = CreatePalette(lp);
    EXPECT_EQ(MyDraw_SetColor(0), 0x7FFFu);
    EXPECT_EQ(MyDraw_SetColor(1), 0x7C00u);
    // Besides returning the packed value, the call makes it the current drawing colour.
    EXPECT_EQ(dwMyDrawPixel, 0x7C00u);
    // Each channel loses its low three bits, so 8, 16 and 24 become 1, 2 and 3.
    EXPECT_EQ(MyDraw_SetColor(2), (1u << 10) | (2u << 5) | 3u);
    DeleteObject(hPalette);
    hPalette = old;
}

TEST_F(MyDrawTest, LineWritesUpToButNotIncludingItsEnd)
{
    struct Case {
        int x1, y1, x2, y2;
        std::vector<std::pair<int, int>> pixels;
    };
    // The end is left out in either direction, so going left from 13 to 10 lights 11 to 13; a line
    // with equal ends still writes its one pixel. From (0, 0) to (4, 2) the decision term starts
    // at 2 * 2 - 4 = 0, and zero does not step, so y first moves at x 2.
    const Case cases[] = {
        {10, 10, 13, 10, {{10, 10}, {11, 10}, {12, 10}}},
        {13, 10, 10, 10, {{11, 10}, {12, 10}, {13, 10}}},
        {4, 4, 4, 4, {{4, 4}}},
        {2, 1, 2, 4, {{2, 1}, {2, 2}, {2, 3}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        // Bresenham along x: 2 * minor - major starts the decision term.
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        MyDraw_Fill(0);
        Line(c.x1, c.y1, c.x2, c.y2);
        auto lit = Lit();
        auto want = c.pixels;
        // Both lists are sorted by row, then column, so the order in which a case lists its pixels
        // does not matter.
        std::sort(lit.begin(), lit.end(),
                  [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
        std::sort(want.begin(), want.end(),
                  [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
        EXPECT_EQ(lit, want);
        // The pen reaches the end point even though that pixel is not written, so a line drawn
        // next starts there and fills it.
        EXPECT_EQ(iMyDrawPenX, c.x2);
        EXPECT_EQ(iMyDrawPenY, c.y2);
    }
}

TEST_F(MyDrawTest, ClippedLineOutsideWritesNothingButMovesThePen)
{
    const RECT window = {10, 10, 40, 30};
    // Lies wholly left of the window, whose left edge is at 10. The pen must still move, or the
    // next line of a chain would start in the wrong place.
    Line(0, 12, 5, 20, &window, 1);
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(iMyDrawPenX, 5);
    EXPECT_EQ(iMyDrawPenY, 20);
    Line(0, 20, 60, 20, &window, 1);
    auto lit = Lit();
    // An empty result would let the loop below pass without checking anything.
    ASSERT_FALSE(lit.empty());
    for (auto [x, y] : lit) {
        EXPECT_GE(x, 10);
        // The window's right edge itself is accepted here.
        EXPECT_LE(x, 40);
        EXPECT_EQ(y, 20);
    }
}

// Whatever rectangle and clip flag a caller passes (a window larger than the
// screen, a stale clip state), nothing lands outside the surface: the
// sanitizer catches any write past the bitmap.
TEST_F(MyDrawTest, NoWriteOutsideTheSurfaceWhateverTheRectangle)
{
    // Far larger than the surface, so clipping to this rectangle alone would not keep the writes
    // inside.
    const RECT huge = {-5000, -5000, 5000, 5000};
    // Covers lines crossing the whole surface, leaving by one pixel at the last corner, running
    // along an edge, missing it entirely, and starting very far away.
    const int ends[][4] = {{-100, -100, 200, 150}, {63, 47, 64, 48},   {-1, 0, 70, 0},   {10, -30, 10, 100},
                           {0, 47, 63, 47},        {200, 10, 300, 20}, {-7, -3, -7, 60}, {100000, 5, -100000, 40}};
    for (int flag : {0, 1}) {
        for (const auto& e : ends) {
            Line(e[0], e[1], e[2], e[3], &huge, flag);
            Line(e[0], e[1], e[2], e[3], nullptr, flag);
        }
    }
    // The surface edges themselves are reachable.
    EXPECT_EQ(MyDraw_GetPixel(0, 47), 0x7FFF);
    // The bottom edge line ends at x 63, which it leaves out, so 62 is the last pixel it writes.
    EXPECT_EQ(MyDraw_GetPixel(62, 47), 0x7FFF);
}

TEST_F(MyDrawTest, DisplayChangeRemakesTheSurfaceAtTheNewSize)
{
    Headless_SetScreenSize(100, 30);
    MyDraw_RecreateSurface();
    EXPECT_EQ(sMyDrawSurface.iWidth, 100);
    EXPECT_EQ(sMyDrawSurface.iHeight, 30);
    Line(0, 29, 99, 29);
    // 98 is the last pixel written, as the end at 99 is excluded.
    EXPECT_EQ(MyDraw_GetPixel(98, 29), 0x7FFF);
    BITMAP bm{};
    // The device context must hold the new bitmap too, not just the surface record.
    GetObject(GetCurrentObject(hdcMyDraw, OBJ_BITMAP), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 100);
    EXPECT_EQ(bm.bmHeight, 30);
}

TEST_F(MyDrawTest, SquareNodeMarkIsEightPixelsAroundAWhiteCentre)
{
    ASSERT_TRUE(Layer_InitTable());
    Layer* layer = Layer_Create(1, 0);
    ASSERT_NE(layer, nullptr);
    Node_Add(layer, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(layer, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // A half position checks the conversion to whole pixels: 10.5 must put the centre at 10.
    layer->pNode[0].sx = layer->pNode[0].sy = 10.5f;
    layer->pNode[1].sx = layer->pNode[1].sy = 30.0f;
    // The hidden node sits well inside the clip, so only its flag can keep it from being drawn.
    layer->pNode[1].uFlags |= NODE_HIDDEN;
    layer->iClipState = 2;
    HPALETTE oldPalette = hPalette;
    const int oldStyle = iNodeStyle, oldColour = iNodeColour;
    hPalette = Palette_DefaultPalette();
    iNodeStyle = NODE_STYLE_SQUARE;
    iNodeColour = 2;  // red
    const RECT clip = {0, 0, 64, 48};
    MyDraw_NodeLayer(layer, &clip);
    // Read after the drawing, to get the packed form of the same palette entry for the comparison.
    const uint16_t red = static_cast<uint16_t>(MyDraw_SetColor(2));
    auto lit = Lit();
    // Eight red pixels and the centre; a mark for the hidden node would raise the count.
    EXPECT_EQ(lit.size(), 9u);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(MyDraw_GetPixel(10 + dx, 10 + dy), dx || dy ? red : 0x7FFF) << dx << "," << dy;
    DeleteObject(hPalette);
    hPalette = oldPalette;
    iNodeStyle = oldStyle;
    iNodeColour = oldColour;
    Layer_FreeTable();
}

}  // namespace
