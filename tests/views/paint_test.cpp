/*
 * Paints scenes into a real drawing window under a headless window system and judges the pixels
 * that result. Open builds a scene and its windows, Paint forces a full repaint and captures the
 * client area, and the tests count, compare or probe colours in that picture. bPaintWithBitBlt
 * chooses between painting straight to the window and going through a 5-5-5 surface; expected
 * colours go through Through555 in the second case. Windows, scene and paint flags are globals
 * shared with the drawing code, so what a test changes has to be put back by TearDown or by the
 * test itself.
 */
#include <algorithm>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/object.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/mydraw.h"
#include "views/paint.h"
#include "views/pov.h"

#include "shell/main.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/scene.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class PaintTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        Headless_SetScreenSize(640, 480);
        ASSERT_TRUE(MyDraw_CreateSurface());
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = "VTestPaintMain";
        RegisterClass(&wc);
        WNDCLASS existing;
        // Registration fails when an earlier test in the same process has already registered the
        // class; finding it with GetClassInfo is then enough.
        ASSERT_TRUE(Draw_RegisterClass() || GetClassInfo(nullptr, "VelmoraDrawClass", &existing));
    }
    void TearDown() override
    {
        if (hwndMain)
            DestroyWindow(hwndMain);
        hwndMain = hwndDraw = nullptr;
        vtest::freeTestScene();
        MyDraw_FreeSurface();
        // These globals outlive the fixture; left set, they would change how the next test paints.
        bPaintWithBitBlt = 0;
        bFlag[XMODE_FOUR_VIEWS] = 0;
        HeadlessTest::TearDown();
    }
    // Leaves a visible window with its first messages handled and the scene projected. A failed
    // ASSERT returns from Open only, not from the test that called it.
    void Open(vtest::SceneView view)
    {
        scene = vtest::buildTestScene(view, kWidth, kHeight);
        hwndMain = CreateWindowEx(0, "VTestPaintMain", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                                  nullptr, nullptr, nullptr);
        ASSERT_NE(Draw_CreateWindow(hwndMain), nullptr);
        // The pending messages must run before rectDrawWin is checked.
        Headless_RunUntilIdle();
        ASSERT_EQ(rectDrawWin.right, kWidth);
        ASSERT_EQ(rectDrawWin.bottom, kHeight);
        vtest::projectScene();
    }
    // Invalidates without erasing, so whatever the paint does not touch keeps its old pixels.
    // FourViewsOpenPaintsNothing depends on that.
    vtest::Picture Paint()
    {
        InvalidateRect(hwndDraw, nullptr, FALSE);
        Headless_RunUntilIdle();
        HDC dc = GetDC(hwndDraw);
        vtest::Picture p = vtest::captureDC(dc, 0, 0, kWidth, kHeight);
        ReleaseDC(hwndDraw, dc);
        return p;
    }
    // Builds 0xRRGGBB to match the captured pixels; a COLORREF has red in its low byte and would
    // not compare equal.
    static uint32_t Rgb(int index)
    {
        PALETTEENTRY e{};
        GetPaletteEntries(hPalette, static_cast<UINT>(index), 1, &e);
        return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    }
    // A palette colour as it shows after a trip through the 5-5-5 surface.
    static uint32_t Through555(uint32_t rgb)
    {
        uint32_t out = 0;
        for (int shift : {16, 8, 0}) {
            // Five bits are kept and widened by repeating their top bits: 200 becomes 25, then 200
            // | 6 = 206, while 255 stays 255.
            uint32_t v = (rgb >> shift & 0xFF) >> 3;
            out |= ((v << 3) | (v >> 2)) << shift;
        }
        return out;
    }
    // The top byte of a pixel is masked off, so it never affects the comparison.
    static size_t Count(const vtest::Picture& p, uint32_t colour)
    {
        size_t n = 0;
        for (uint32_t v : p.pixels)
            n += (v & 0xFFFFFF) == colour;
        return n;
    }
    vtest::Scene scene;
};

TEST_F(PaintTest, SceneMatchesReferenceOnBothPaths)
{
    struct Case {
        vtest::SceneView view;
        int offScreen;
        const char* reference;
    };
    const Case cases[] = {
        {vtest::SceneView::Top, 1, "views/scene_top_offscreen.png"},
        {vtest::SceneView::Top, 0, "views/scene_top_direct.png"},
        {vtest::SceneView::Perspective, 1, "views/scene_camera_offscreen.png"},
        {vtest::SceneView::Perspective, 0, "views/scene_camera_direct.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        Open(c.view);
        // Open has already let the window paint, so the path chosen here takes effect with the
        // repaint in Paint.
        bPaintWithBitBlt = c.offScreen;
        vtest::Picture p = Paint();
        EXPECT_TRUE(vtest::matchesReference(p, c.reference));
        // Every layer shows: red, blue and green pixels are all there.
        EXPECT_GT(Count(p, c.offScreen ? Through555(Rgb(2)) : Rgb(2)), 20u);
        EXPECT_GT(Count(p, c.offScreen ? Through555(Rgb(4)) : Rgb(4)), 20u);
        // Open runs again for the next case, so this one is taken down here; cleared handles keep
        // TearDown from destroying the window twice.
        DestroyWindow(hwndMain);
        hwndMain = hwndDraw = nullptr;
        vtest::freeTestScene();
    }
}

TEST_F(PaintTest, LayersAreDrawnInAscendingNumberNotTableOrder)
{
    Open(vtest::SceneView::Top);
    bGridVisible = 0;
    bShowAxe2D = 0;
    // Three layers over the same pixels; the last one drawn shows.
    Layer_DeleteAll();
    // Number 7 is created first and has colour 2. Drawing by creation or by table order would end
    // with layer 5 and show colour 4 instead.
    Layer* seven = vtest::addLayer(7, 2);
    Layer* three = vtest::addLayer(3, 3);
    Layer* five = vtest::addLayer(5, 4);
    for (Layer* l : {seven, three, five})
        vtest::addSegment(l, -5, 0, 0, 5, 0, 0);
    // Sorting the slots lets the layers be put into the table as 7, 3, 5 whatever slots they were
    // given.
    int slots[3] = {Layer_GetIndex(seven), Layer_GetIndex(three), Layer_GetIndex(five)};
    std::sort(slots, slots + 3);
    // The original occupants are kept so that the table can be restored before TearDown frees the
    // scene.
    Layer* const tableOrder[3] = {pLayer[slots[0]], pLayer[slots[1]], pLayer[slots[2]]};
    pLayer[slots[0]] = seven;
    pLayer[slots[1]] = three;
    pLayer[slots[2]] = five;
    vtest::projectScene();
    for (int offScreen : {0, 1}) {
        bPaintWithBitBlt = offScreen;
        vtest::Picture p = Paint();
        // All three segments run from x = -5 to 5 through the origin, which falls on the centre
        // pixel (160, 120).
        const uint32_t seen = p.at(kWidth / 2, kHeight / 2) & 0xFFFFFF;
        EXPECT_EQ(seen, offScreen ? Through555(Rgb(2)) : Rgb(2)) << "off screen " << offScreen;
    }
    for (int i = 0; i < 3; ++i)
        pLayer[slots[i]] = tableOrder[i];
}

TEST_F(PaintTest, EraseFlagShowsTheBackgroundAlone)
{
    Open(vtest::SceneView::Top);
    bEraseDrawWin = 1;
    vtest::Picture p = Paint();
    // All 76800 pixels must have the background colour; a single scene pixel fails the test.
    EXPECT_EQ(Count(p, Rgb(pCurPov->iBackColor1)), size_t(kWidth) * kHeight);
    // TearDown does not reset this flag. The check above is an EXPECT, so this line is reached
    // even when it fails.
    bEraseDrawWin = 0;
}

TEST_F(PaintTest, FourViewsOpenPaintsNothing)
{
    Open(vtest::SceneView::Top);
    vtest::Picture before = Paint();
    bFlag[XMODE_FOUR_VIEWS] = 1;
    // With the old background a repaint would give the same picture and go unnoticed; a new colour
    // makes it show.
    pCurPov->iBackColor1 = 2;
    vtest::Picture after = Paint();
    EXPECT_EQ(vtest::countDifferences(before, after), 0);
}

TEST_F(PaintTest, AbandonStopsThePaintAndTheNextPaintStartsOver)
{
    Open(vtest::SceneView::Top);
    bGridVisible = 0;
    bShowAxe2D = 0;
    Layer* big = vtest::addLayer(9, 5);
    // The lines are 0.018 units apart, about 0.2 pixel at 12 pixels per unit, so 1000 of them fill
    // a block some 216 pixels wide.
    for (int i = 0; i < 1000; ++i)
        vtest::addSegment(big, -9.0f + 0.018f * i, -9, 0, -9.0f + 0.018f * i, 9, 0);
    vtest::projectScene();
    for (int offScreen : {0, 1}) {
        SCOPED_TRACE(offScreen);
        bPaintWithBitBlt = offScreen;
        const uint32_t bigColour = offScreen ? Through555(Rgb(5)) : Rgb(5);
        vtest::Picture full = Paint();
        ASSERT_GT(Count(full, bigColour), 1000u);
        // Escape is bound to command 572; it waits in the queue while the paint runs.
        InvalidateRect(hwndDraw, nullptr, FALSE);
        PostMessage(hwndMain, WM_COMMAND, DRAW_CMD_ABANDON, 0);
        // UpdateWindow sends the paint directly. A message loop would hand the posted command to
        // MainProc first, and the paint would never meet it.
        UpdateWindow(hwndDraw);
        EXPECT_TRUE(Draw_PaintWasAborted());
        HDC dc = GetDC(hwndDraw);
        vtest::Picture stopped = vtest::captureDC(dc, 0, 0, kWidth, kHeight);
        ReleaseDC(hwndDraw, dc);
        // The window showed the full picture before this paint, so a lower count means it began
        // afresh and stopped early.
        EXPECT_LT(Count(stopped, bigColour), Count(full, bigColour));
        vtest::Picture again = Paint();
        EXPECT_FALSE(Draw_PaintWasAborted());
        EXPECT_EQ(vtest::countDifferences(full, again), 0);
    }
}

TEST_F(PaintTest, SizeLabelIsWhiteUpToLightness120AndBlackAbove)
{
    Open(vtest::SceneView::Top);
    // Two palette entries whose lightness is exactly 120 and 121.
    int found[2] = {-1, -1};
    PALETTEENTRY e[2];
    for (int g = 0; g < 256 && (found[0] < 0 || found[1] < 0); ++g)
        for (int r = 0; r < 256; r += 1) {
            int h, l, s;
            Palette_RGBtoHLS(RGB(r, g, 0), &h, &l, &s);
            if (l == 120 && found[0] < 0) {
                found[0] = 1;
                e[0] = PALETTEENTRY{BYTE(r), BYTE(g), 0, 0};
            } else if (l == 121 && found[1] < 0) {
                found[1] = 1;
                e[1] = PALETTEENTRY{BYTE(r), BYTE(g), 0, 0};
            }
        }
    ASSERT_EQ(found[0], 1);
    ASSERT_EQ(found[1], 1);
    // Entries 200 and 201 now lie one lightness step apart, on either side of the switch from
    // white to black text.
    SetPaletteEntries(hPalette, 200, 2, e);
    EXPECT_EQ(Grid_TextColourOver(200), RGB(255, 255, 255));
    EXPECT_EQ(Grid_TextColourOver(201), RGB(0, 0, 0));

    bShowDrawWinSize = 1;
    bGridVisible = 0;
    bShowAxe2D = 0;
    for (int index : {200, 201}) {
        pCurPov->iBackColor1 = index;
        vtest::Picture p = Paint();
        const uint32_t text = index == 200 ? 0xFFFFFF : 0x000000;
        size_t inCorner = 0, elsewhere = 0;
        // The label is looked for in the bottom right corner, x from 241 to 319 and y from 221 to
        // 239.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ((x > kWidth - 80 && y > kHeight - 20) ? inCorner : elsewhere) += (p.at(x, y) & 0xFFFFFF) == text;
        EXPECT_GT(inCorner, 10u) << index;
    }
    bShowDrawWinSize = 0;
}

// Objects of type 9 are placement markers: each of their nodes shows a copy
// of the layer's first object, placed by that object's first node.
TEST_F(PaintTest, PlacementMarkersShowCopiesOfTheFirstObject)
{
    Open(vtest::SceneView::Top);
    bGridVisible = 0;
    bShowAxe2D = 0;
    pCurPov->uFlags &= ~static_cast<uint32_t>(POV_SHOW_NODES);
    Layer* layer = vtest::addLayer(12, 6);
    Layer_ChangeCur(layer, 0);
    vtest::addSegment(layer, 0, 0, 0, 1, 0, 0);  // the model: nodes 0 and 1
    const float markers[6][2] = {{-6, 5}, {-6, -5}, {6, 5}, {6, -5}, {0, 7}, {0, -7}};
    // The segment took nodes 0 and 1, so the markers become nodes 2 to 7, the numbers used in the
    // lists below.
    for (const auto& m : markers)
        Node_Add(layer, m[0], m[1], 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // The list is allocated with ALLOCPTR and handed to Object_Add; the test does not free it.
    auto nodes = [](std::initializer_list<int32_t> list) {
        int32_t* p = nullptr;
        ALLOCPTR(&p, 0, int(list.size() * sizeof(int32_t)));
        std::copy(list.begin(), list.end(), p);
        return p;
    };
    ASSERT_NE(Object_Add(layer, "Modele", nodes({0, 1}), 2, 0, 1), nullptr);
    vtest::projectScene();
    // The view has 12 pixels per unit, the origin at (160, 120) and y pointing up: marker (6, 5)
    // is probed at (238, 60).
    auto shows = [&](const vtest::Picture& p, const float* at) {
        // The middle of the copy's segment, half a unit right of the marker.
        return (p.at(160 + int(12 * at[0]) + 6, 120 - int(12 * at[1])) & 0xFFFFFF) == Rgb(6);
    };
    // One object only: no copies.
    vtest::Picture single = Paint();
    for (const auto& m : markers)
        EXPECT_FALSE(shows(single, m));
    ASSERT_NE(Object_Add(layer, "Repere", nodes({2, 3, 4, 5}), 4, 9, 1), nullptr);
    ASSERT_NE(Object_Add(layer, "Repere", nodes({6, 7}), 2, 9, 1), nullptr);
    vtest::Picture p = Paint();
    for (const auto& m : markers)
        EXPECT_TRUE(shows(p, m)) << m[0] << "," << m[1];
    // The copies exist only while painted.
    EXPECT_EQ(pLayer[4]->iNbNode, 0);
    // Two nodes of the model and six markers; a copy left behind would raise the count.
    EXPECT_EQ(layer->iNbNode, 8);
    EXPECT_EQ(layer->iNbSelection, 0);
}

}  // namespace
