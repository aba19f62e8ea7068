/*
 * Checks the drawing grid and the work box around it: drawing, step limits, snapping, line
 * clipping and extension, and hit testing, dragging and fitting of the box. The fixture builds a
 * small scene in top view and an offscreen canvas of the same size, so grid coordinates turn into
 * known pixels. Most checks either count pixels of a palette colour on the canvas or read the grid
 * globals that the calls change. The drag feedback is the exception: it is drawn on a real window
 * and compared with a capture taken before. Both view and grid settings are globals, so cases that
 * share a test reset what they depend on.
 */
#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/pov.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/kept.h"
#include "tests/support/picture.h"
#include "tests/support/scene.h"

namespace {

constexpr int kW = 320, kH = 260;

class GridTest : public vtest::HeadlessTest {
  protected:
    vtest::Kept<int, int> kept{iWorkBoxDrag, bOverWorkBox};
    void SetUp() override
    {
        HeadlessTest::SetUp();
        vtest::buildTestScene(vtest::SceneView::Top, kW, kH);
        canvas = std::make_unique<vtest::Canvas>(kW, kH);
        SelectPalette(canvas->dc, hPalette, FALSE);
        RealizePalette(canvas->dc);
    }
    void TearDown() override
    {
        // The canvas DC has the palette selected, so it goes before the scene and the base fixture
        // are torn down.
        canvas.reset();
        vtest::freeTestScene();
        HeadlessTest::TearDown();
    }
    static uint32_t Rgb(int index)
    {
        PALETTEENTRY e{};
        GetPaletteEntries(hPalette, static_cast<UINT>(index), 1, &e);
        // Packs red into the high byte to match the canvas pixels; a COLORREF holds red in the low
        // byte and would not compare equal.
        return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    // Gives the x positions in row y whose pixel matches the colour exactly, in ascending order,
    // so each one-pixel vertical line crossing the row yields one entry.
    std::vector<int> Columns(int y, uint32_t colour) const
    {
        std::vector<int> out;
        for (int x = 0; x < kW; ++x)
            if (canvas->px(x, y) == colour)
                out.push_back(x);
        return out;
    }
    std::vector<int> Rows(int x, uint32_t colour) const
    {
        std::vector<int> out;
        for (int y = 0; y < kH; ++y)
            if (canvas->px(x, y) == colour)
                out.push_back(y);
        return out;
    }
    void DrawGrid() { Draw_Grid(canvas->dc, &rectDrawWin, &rectDrawWin); }
    std::unique_ptr<vtest::Canvas> canvas;
};

// The top view maps x to 160 + 12 x and y to 130 - 12 y.
TEST_F(GridTest, SizeTwentyStepOneShowsTwentyOneLinesEachWayAndHalfStepTicks)
{
    DrawGrid();
    const uint32_t main = Rgb(iGridColour), sub = Rgb(iSubGridColour);
    std::vector<int> columns = Columns(127, main);  // y = 0.25: between two horizontal lines
    ASSERT_EQ(columns.size(), 21u);
    for (int k = 0; k <= 20; ++k)
        EXPECT_EQ(columns[size_t(k)], 40 + 12 * k);
    EXPECT_EQ(Rows(163, main).size(), 21u);  // x = 0.25
    // Sub-ticks at every half step along both borders, none on a main line.
    std::vector<int> ticks = Columns(248, sub);
    ASSERT_EQ(ticks.size(), 20u);
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(ticks[size_t(k)], 46 + 12 * k);
    // Column 42 does the same just inside the left border at 40.
    EXPECT_EQ(Rows(42, sub).size(), 20u);
    // Without the sub-grid the middle has no sub lines.
    EXPECT_TRUE(Columns(127, sub).empty());
    bSubGridVisible = 1;
    DrawGrid();
    // There are 20 half-step positions; the first and last, at -9.5 and 9.5, lie within one main
    // step of a border and are left to the ticks.
    EXPECT_EQ(Columns(127, sub).size(), 18u);  // one main step in from each border
}

TEST_F(GridTest, UnusableStepsAreRefusedWhenSetAndSkippedWhenDrawn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so a bare test for a step of zero or less would let it
    // through; infinity is positive and needs its own refusal.
    for (float step : {0.0f, -1.0f, nan, inf}) {
        EXPECT_EQ(Grid_SetStep(0, step), 0) << step;
        EXPECT_EQ(flGridStep[0], 1.0f);
    }
    for (int ratio : {0, -3}) {
        EXPECT_EQ(Grid_SetSubRatio(1, ratio), 0) << ratio;
        EXPECT_EQ(iGridSubRatio[1], 2);
    }
    // The axes are 0 to 2, so index 3 is refused even with a good step.
    EXPECT_EQ(Grid_SetStep(3, 1.0f), 0);
    EXPECT_EQ(Grid_SetStep(2, 0.25f), 1);
    EXPECT_EQ(flGridStep[2], 0.25f);
    EXPECT_EQ(Grid_SetSubRatio(2, 1), 1);

    // Values that arrive by another road (a document, a plug-in) still end.
    const uint32_t main = Rgb(iGridColour);
    struct Case {
        float stepX;
        int ratioX;
        float stepY;
    };
    for (const Case& c : {Case{0.0f, 2, 1.0f}, Case{-2.0f, 2, 1.0f}, Case{1.0f, 0, 1.0f}, Case{1e-30f, 2, 1.0f},
                          Case{nan, 2, 1.0f}, Case{1.0f, -5, 0.0f}}) {
        // Lines from the previous case would still be counted without a fresh white canvas.
        PatBlt(canvas->dc, 0, 0, kW, kH, WHITENESS);
        // The globals are written directly to get past the setters, so drawing itself has to cope
        // with the value.
        flGridStep[0] = c.stepX;
        iGridSubRatio[0] = c.ratioX;
        flGridStep[1] = c.stepY;
        DrawGrid();
        // A step of 1e-30 is finite and positive but would ask for about 2e31 lines across a box
        // of 20. The 1e-3 limit only separates that case from the ordinary steps used here.
        const bool xUsable = std::isfinite(c.stepX) && c.stepX > 1e-3f, yUsable = c.stepY > 0;
        // One unusable axis suppresses the whole grid, whereas a bad ratio alone still leaves the
        // 21 main lines.
        EXPECT_EQ(Columns(127, main).size(), xUsable && yUsable ? 21u : 0u) << c.stepX << " " << c.ratioX;
    }
}

TEST_F(GridTest, SnapsToTheGridOrTheSubGrid)
{
    struct Case {
        float x;
        int sub;
        float want;
    };
    // Rounding is counted from the grid's origin at -10, not from zero. So -0.5 is 9.5 steps along
    // and goes up to 10, giving 0; with half steps, 1.25 is 22.5 along and goes up to 23, giving
    // 1.5.
    const Case cases[] = {{1.26f, 1, 1.5f},
                          {1.26f, 0, 1.0f},
                          {-9.76f, 1, -10.0f},
                          {1.25f, 1, 1.5f},
                          {-0.5f, 0, 0.0f}};  // halves go away from the origin
    for (const Case& c : cases) {
        bSubGridVisible = c.sub;
        Node p{};
        p.x = c.x;
        p.y = 3.1f;
        p.z = 7.0f;
        Draw_SnapToGrid(&p);
        EXPECT_FLOAT_EQ(p.x, c.want) << c.x << " sub " << c.sub;
        // 3.1 is nearest to 3 on the main grid and on the half-step grid alike.
        EXPECT_FLOAT_EQ(p.y, c.sub ? 3.0f : 3.0f);
        EXPECT_FLOAT_EQ(p.z, 7.0f);  // the depth axis is left alone
        // Snapping also refreshes the node's screen position: a snapped x of 1.5 must give 178.
        EXPECT_FLOAT_EQ(p.sx, 160.0f + 12.0f * c.want);
    }
}

TEST_F(GridTest, ClipSegmentToRect)
{
    const RECT r = {10, 10, 100, 50};
    struct Case {
        int in[4];
        int result;
        int out[4];
    };
    // The first diagonal crosses y = 10 at x = 18.33 and y = 50 at x = 91.67, which round to 18
    // and 92; plain truncation would give 91. The last case has one end to the left and the other
    // above, so no single side rules it out and only the crossing points show that it misses.
    const Case cases[] = {
        {{0, 0, 110, 60}, 1, {18, 10, 92, 50}},  // diagonal through: inner part, ends in the given order
        {{110, 60, 0, 0}, 1, {92, 50, 18, 10}},
        {{20, 20, 30, 40}, 1, {20, 20, 30, 40}},  // inside: unchanged
        {{0, 0, 5, 100}, 0, {}},                  // both left
        {{0, 60, 200, 70}, 0, {}},                // both below
        {{0, 30, 200, 30}, 1, {10, 30, 100, 30}},
        {{0, 15, 15, 0}, 0, {}},  // passes the corner outside
    };
    for (const Case& c : cases) {
        // The call clips the end points in place, so each case works on copies.
        int x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
        SCOPED_TRACE(testing::Message() << x1 << "," << y1 << " " << x2 << "," << y2);
        ASSERT_EQ(Draw_ClipSegmentToRect(&r, &x1, &y1, &x2, &y2), c.result);
        // The coordinates are checked only for a visible segment; a rejected one promises nothing
        // about them.
        if (c.result) {
            EXPECT_EQ(x1, c.out[0]);
            EXPECT_EQ(y1, c.out[1]);
            EXPECT_EQ(x2, c.out[2]);
            EXPECT_EQ(y2, c.out[3]);
        }
    }
}

TEST_F(GridTest, ExtendLineToWindow)
{
    int x1, y1, x2, y2;
    // Two equal points give no direction, so there is no line to extend.
    EXPECT_EQ(Draw_ExtendLineToWindow(5, 5, 5, 5, &x1, &y1, &x2, &y2), 0);
    ASSERT_EQ(Draw_ExtendLineToWindow(30, 40, 30, 90, &x1, &y1, &x2, &y2), 1);
    // The far end is the window's size, 260, and not the last pixel row, 259.
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{30, 0, 30, kH}));
    ASSERT_EQ(Draw_ExtendLineToWindow(10, 20, 20, 20, &x1, &y1, &x2, &y2), 1);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{0, 20, kW, 20}));
    // Steep line: both ends land on the top and bottom edges.
    ASSERT_EQ(Draw_ExtendLineToWindow(100, 100, 110, 120, &x1, &y1, &x2, &y2), 1);
    // The slope is 2, so x = 100 + (y - 100) / 2: 50 at the top and 180 at y = 260.
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{50, 0, 180, kH}));
    // Nearly horizontal far-off points do not overflow.
    EXPECT_EQ(Draw_ExtendLineToWindow(-2000000000, 5, 2000000000, 6, &x1, &y1, &x2, &y2), 1);
}

TEST_F(GridTest, CentreWorkBoxOnAPoint)
{
    Draw_CentreWorkBox(1.0f, 2.0f, 3.0f);
    // Each plane's altitude lies along the axis it does not span: plane 0 takes z, plane 1 takes x
    // and plane 2 takes y.
    EXPECT_EQ(flGridAltitude[0], 3.0f);
    EXPECT_EQ(flGridAltitude[1], 1.0f);
    EXPECT_EQ(flGridAltitude[2], 2.0f);
    // The box is 20 wide, so each origin is the centre less 10: 1, 2 and 3 give -9, -8 and -7.
    EXPECT_EQ(flGridOrigin[0], -9.0f);
    EXPECT_EQ(flGridOrigin[1], -8.0f);
    EXPECT_EQ(flGridOrigin[2], -7.0f);
    // Three grids in perspective: the cube moves with its planes' crossing point.
    iLastShow = VIEW_PERSPECTIVE;
    bThreeGrids = 1;
    Draw_CentreWorkBox(2.0f, 2.0f, 5.0f);
    EXPECT_EQ(flGridOrigin[0], -8.0f);
    EXPECT_EQ(flGridOrigin[1], -8.0f);
    EXPECT_EQ(flGridOrigin[2], -5.0f);
    EXPECT_EQ(flGridAltitude[0], 5.0f);
}

TEST_F(GridTest, ThreeGridsDrawTheOtherPlanesLighter)
{
    iLastShow = VIEW_PERSPECTIVE;
    Pov_DefaultCamera(&povPers, &rectDrawWin);
    povPers.flTarget[0] = povPers.flTarget[1] = povPers.flTarget[2] = 0.0f;
    povPers.flDistance = 60.0f;
    // The camera fields were changed by hand, so the view has to be recalculated before anything
    // is projected with it.
    Pov_Calcul(&povPers, 0x2F);
    auto lighter = [](int index) {
        PALETTEENTRY e{};
        GetPaletteEntries(hPalette, UINT(index), 1, &e);
        int h, l, s;
        Palette_RGBtoHLS(RGB(e.peRed, e.peGreen, e.peBlue), &h, &l, &s);
        // The lightness moves four fifths of the way to 239 in whole numbers: 100 becomes 100 + 4
        // * 27 = 208. The result is matched to the nearest palette entry, since the canvas shows
        // palette colours.
        return Rgb(int(GetNearestPaletteIndex(hPalette, Palette_HLStoRGB(h, l + 4 * ((239 - l) / 5), s))));
    };
    auto count = [&](uint32_t colour) {
        size_t n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                n += canvas->px(x, y) == colour;
        return n;
    };
    const uint32_t main = Rgb(iGridColour), light = lighter(iGridColour);
    // If both shades fell on the same palette entry, the counts below could not tell the planes
    // apart.
    ASSERT_NE(main, light);
    DrawGrid();
    EXPECT_GT(count(main), 100u);
    EXPECT_EQ(count(light), 0u);
    bThreeGrids = 1;
    PatBlt(canvas->dc, 0, 0, kW, kH, WHITENESS);
    DrawGrid();
    EXPECT_GT(count(main), 100u);
    EXPECT_GT(count(light), 100u);
    // Drawing the other planes must leave the current grid as it was.
    EXPECT_EQ(iCurGrid, 0);
}

// Box edges in the top view: left x = 40, right x = 280, bottom y = 250, top y = 10.
TEST_F(GridTest, HitTestFindsTheEdgesAndTheDragKind)
{
    struct Case {
        int x, y;
        int keys[2];
        int result;
        int over;
    };
    // The point (41, 11) is a pixel off both the left and top edges, so it tests the tolerance and
    // the corner together. Modifiers change the kind of drag only when an edge is hit: Alt over
    // the middle still gives nothing.
    const Case cases[] = {
        {40, 130, {0, 0}, 1, WORKBOX_LEFT},
        {280, 100, {0, 0}, 1, WORKBOX_RIGHT},
        {150, 250, {0, 0}, 1, WORKBOX_BOTTOM},
        {41, 11, {0, 0}, 1, WORKBOX_LEFT | WORKBOX_TOP},
        {160, 130, {0, 0}, 0, 0},
        {40, 130, {VK_SHIFT, VK_MENU}, 1, WORKBOX_LEFT | WORKBOX_MOVE},
        {40, 130, {VK_MENU, 0}, 1, WORKBOX_LEFT | WORKBOX_LIFT},
        {160, 130, {VK_MENU, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        for (int k : c.keys)
            if (k)
                Headless_KeyDown(k);
        // The key messages are processed first, so that the hit test sees the modifiers of this
        // case.
        Headless_RunUntilIdle();
        EXPECT_EQ(Draw_HitTestWorkBox(c.x, c.y), c.result);
        EXPECT_EQ(bOverWorkBox, c.over);
        // Keys are released again, or they would add their drag kind to the next case.
        for (int k : c.keys)
            if (k)
                Headless_KeyUp(k);
        Headless_RunUntilIdle();
    }
}

TEST_F(GridTest, DragsGiveTheBoxUnderThePointer)
{
    WorkBoxRect box;
    // Right edge dragged to x = 3.3: snapped to 3.
    ASSERT_TRUE(Draw_WorkBoxAt(WORKBOX_RIGHT, 160 + 40, 130, &box));
    // The pointer is at 40 / 12 = 3.33 units; only the dragged edge moves there and the opposite
    // one stays at -10.
    EXPECT_FLOAT_EQ(box.flH0, -10.0f);
    EXPECT_FLOAT_EQ(box.flH1, 3.0f);
    EXPECT_FLOAT_EQ(box.flV1, 10.0f);
    // Lower-left corner dragged: the opposite corner stays.
    ASSERT_TRUE(Draw_WorkBoxAt(WORKBOX_LEFT | WORKBOX_BOTTOM, 160 - 24, 130 + 36, &box));
    EXPECT_FLOAT_EQ(box.flH0, -2.0f);
    EXPECT_FLOAT_EQ(box.flV0, -3.0f);
    EXPECT_FLOAT_EQ(box.flH1, 10.0f);
    EXPECT_FLOAT_EQ(box.flV1, 10.0f);
    // Moved in its plane by the left edge: the whole box follows.
    ASSERT_TRUE(Draw_WorkBoxAt(WORKBOX_LEFT | WORKBOX_MOVE, 40 + 60, 130, &box));
    // The left edge goes to (100 - 160) / 12 = -5 and the right one follows by the same 5, keeping
    // the width at 20. The vertical extent does not change.
    EXPECT_FLOAT_EQ(box.flH0, -5.0f);
    EXPECT_FLOAT_EQ(box.flH1, 15.0f);
    EXPECT_FLOAT_EQ(box.flV0, -10.0f);
}

TEST_F(GridTest, DoubleClickFitsTheEdgesToTheModelByWholeSteps)
{
    Layer* layer = vtest::addLayer(20, 2);
    vtest::addSegment(layer, -3.0f, -2.0f, 0.0f, 14.3f, 4.3f, 0.0f);
    // The new segment has to be projected before the model's extent includes it.
    vtest::projectScene();
    struct Case {
        int edges;
        float origin[2], size[2];
    };
    // With the scene the model spans x -9 .. 14.3 and y -6 .. 7.
    const Case cases[] = {
        {WORKBOX_RIGHT, {-10, -10}, {25, 20}},                 // grows to 15
        {WORKBOX_TOP, {-10, -10}, {20, 18}},                   // shrinks to 8
        {WORKBOX_LEFT | WORKBOX_BOTTOM, {-10, -7}, {20, 17}},  // -10 stays below -9; y moves in to -7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edges);
        // Fitting changes the box itself, so every case starts again from -10 with size 20.
        for (int axis = 0; axis < 3; ++axis) {
            flGridOrigin[axis] = -10.0f;
            flGridSize[axis] = 20.0f;
        }
        EXPECT_EQ(Draw_FitWorkBoxToModel(c.edges), 1);
        EXPECT_FLOAT_EQ(flGridOrigin[0], c.origin[0]);
        EXPECT_FLOAT_EQ(flGridOrigin[1], c.origin[1]);
        EXPECT_FLOAT_EQ(flGridSize[0], c.size[0]);
        EXPECT_FLOAT_EQ(flGridSize[1], c.size[1]);
    }
    // Already fitted: nothing changes, the caller beeps.
    EXPECT_EQ(Draw_FitWorkBoxToModel(WORKBOX_RIGHT), 1);
    // The last case left the right edge at 10, so the call before this one moved it to 15 and this
    // one finds it in place.
    EXPECT_EQ(Draw_FitWorkBoxToModel(WORKBOX_RIGHT), 0);
}

// Feedback drawn in XOR: the same call again, or (-1, -1), removes it.
TEST_F(GridTest, DragFeedbackAndGuideLinesEraseThemselves)
{
    vtest::MessageLog log;
    vtest::registerLoggingClasses(&log);
    hwndDraw =
        CreateWindowEx(0, "VTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwndDraw, nullptr);
    Headless_RunUntilIdle();
    HDC dc = GetDC(hwndDraw);
    PatBlt(dc, 0, 0, kW, kH, WHITENESS);
    // The white window is the reference: erasing has to bring back exactly this picture.
    const vtest::Picture blank = vtest::captureDC(dc, 0, 0, kW, kH);
    // The lambdas capture nothing, which lets them convert to plain function pointers; their state
    // travels through the globals.
    struct Step {
        const char* what;
        void (*show)();
        void (*hide)();
    };
    const Step steps[] = {
        {"resize",
         [] {
             // The call receives only the pointer position, so the edge being dragged has to be
             // set in the global first.
             iWorkBoxDrag = WORKBOX_RIGHT;
             Draw_XorWorkBoxResize(200, 130);
         },
         [] { Draw_XorWorkBoxResize(-1, -1); }},
        {"move",
         [] {
             iWorkBoxDrag = WORKBOX_TOP;
             Draw_XorWorkBoxMove(150, 60);
         },
         [] { Draw_XorWorkBoxMove(-1, -1); }},
        {"guides",
         [] {
             pickCrossLines = CrossLinesPick{3, 4, 0, 0, 0, nullptr, -1, nullptr, 0};
             Draw_XorCrossLines(nullptr, 0);
         },
         [] { Draw_XorCrossLines(nullptr, 1); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.show();
        const vtest::Picture shown = vtest::captureDC(dc, 0, 0, kW, kH);
        // Proves that something was drawn; otherwise erasing nothing would pass the next check.
        EXPECT_GT(vtest::countDifferences(blank, shown), 20);
        step.hide();
        // Inverting the same pixels twice restores them, so even one differing pixel means that
        // the second pass followed another path.
        EXPECT_EQ(vtest::countDifferences(blank, vtest::captureDC(dc, 0, 0, kW, kH)), 0);
    }
    // Erasing the guides also forgets the picked point, with FLT_MAX standing for none.
    EXPECT_EQ(pickCrossLines.x, FLT_MAX);
    EXPECT_TRUE(iWorkBoxDrag & WORKBOX_SHOWN);
    // The resize feedback: the right edge at x = 3 (screen 196) is inverted to black.
    iWorkBoxDrag = WORKBOX_RIGHT;
    Draw_XorWorkBoxResize(200, 130);
    // The capture starts at column 195, so index 1 is column 196. White inverted is zero, and the
    // mask drops the byte that holds no colour.
    EXPECT_EQ(vtest::captureDC(dc, 195, 100, 3, 1).at(1, 0) & 0xFFFFFF, 0u);
    Draw_XorWorkBoxResize(-1, -1);
    // A node above the grid also shows its foot: more guide pixels than a point on it.
    pickCrossLines = CrossLinesPick{3, 4, 0, 0, 0, nullptr, -1, nullptr, 1};
    // Seen from the top, a node and its foot fall on the same pixel, so the height shows only in
    // perspective.
    iLastShow = VIEW_PERSPECTIVE;
    Pov_DefaultCamera(&povPers, &rectDrawWin);
    Pov_Calcul(&povPers, 0x2F);
    Draw_XorCrossLines(nullptr, 0);
    const long onGrid = vtest::countDifferences(blank, vtest::captureDC(dc, 0, 0, kW, kH));
    // The first guides are removed before the next are drawn, so both counts are taken against the
    // same blank picture.
    Draw_XorCrossLines(nullptr, 1);
    // Same x and y but five units up, so the extra pixels can come only from the height.
    pickCrossLines = CrossLinesPick{3, 4, 5, 0, 0, nullptr, -1, nullptr, 1};
    Draw_XorCrossLines(nullptr, 0);
    const long above = vtest::countDifferences(blank, vtest::captureDC(dc, 0, 0, kW, kH));
    Draw_XorCrossLines(nullptr, 1);
    EXPECT_GT(above, onGrid + 10);
    // The DC belongs to the window, so it is released before the window is destroyed.
    ReleaseDC(hwndDraw, dc);
    DestroyWindow(hwndDraw);
    hwndDraw = nullptr;
}

}  // namespace
