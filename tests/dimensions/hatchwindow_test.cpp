// Hatches and hatch patterns that reach past the drawing window, drawn as a
// repaint draws them (projected, the layer classed against the window) at
// several zooms and view scales, on a picture and on the off-screen surface:
// what shows inside the window against reference pictures, the same at
// every zoom up to 2^30, and the same whatever the layer's class.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/layer.h"
#include "model/modelview.h"

#include "views/linestyle.h"
#include "views/mydraw.h"
#include "views/paint.h"

#include "dimensions/motif.h"

#include "tests/dimensions/dim_fixture.h"
#include "tests/support/picture.h"

namespace {

constexpr int kWidth = 400, kHeight = 300;

class HatchWindowTest : public dimtest::DimTest {
  protected:
    void SetUp() override
    {
        dimtest::DimTest::SetUp();
        hPalette = Palette_DefaultPalette();
        EditLine_InitDefaultStyles();
        ASSERT_EQ(Motif_ReadFile(VELMORA_SOURCE_DIR "/resources/VelmoraF.pat", &pMotif, &iNbMotif), 1);
    }
    void TearDown() override
    {
        if (hdcMyDraw)
            MyDraw_FreeSurface();
        bPaintWithBitBlt = 0;
        Motif_Free(&pMotif, &iNbMotif);
        LineStyle_SetAll(nullptr, 0);
        dimtest::DimTest::TearDown();
    }

    enum Kind { SOLID, DASHED_PEN, DASHED_PEN_AT_NODE, PATTERN };

    // A layer holding a 100 mm square, or a triangle with a corner at the
    // origin whose sides leave it at slopes of 0.6123 and -0.406.
    Layer* Square() { return LayerAt(1, {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}}); }
    Layer* Triangle() { return LayerAt(2, {{0, 0, 0}, {50, 30.615f, 0}, {50, -20.3f, 0}}); }
    // The outline's one dimension, of the kind.
    static void Cover(Layer* l, Kind kind)
    {
        Cotation_FreeAll(l, 1);
        CDS s = Style(kind == PATTERN ? COTATION_FILL : COTATION_HATCH);
        s.hatch.pen.iColor = 4;
        s.hatch.flAngle = 10.0f;  // lines at 55 degrees, 3 mm apart (two families 6 mm apart)
        if (kind == DASHED_PEN || kind == DASHED_PEN_AT_NODE)
            s.hatch.pen.iLineType = 4;  // 5 mm dash, 3 mm gap, 1 mm dash, 3 mm gap
        if (kind == DASHED_PEN_AT_NODE)
            s.hatch.uFlags |= HATCH_ORIGIN;
        if (kind == PATTERN) {
            s.fill.uFlags = FILL_PATTERN;
            std::strcpy(s.fill.szPattern, "DASHED");
            s.fill.patternPen.iColor = 2;
            s.fill.flPatternAngle = 20.0f;
        }
        std::vector<int> nodes;
        for (int i = 0; i < l->iNbNode; i++)
            nodes.push_back(i);
        EXPECT_EQ(Make(l, s, kind == PATTERN ? l->iNbNode : 0, nodes), 0);
        Cotation_CDSFree(&s);
    }

    // The view at a zoom and pan, projected and the layer classed as a
    // repaint of the whole window does it.
    void View(float zoom, float viewScale, float panX, float panY)
    {
        pov.flZoom = zoom;
        pov.flPanX = panX;
        pov.flPanY = panY;
        flCotationViewScale = viewScale;
        bChangePovOrImage = 1;
        Model_Calcul(CALC_CHANGED, &rectDrawWin);
        Layer_ClassifyScreenBoxes(&rectDrawWin);
    }

    // The layer's dimensions repainted into a white window-sized picture, or
    // into the off-screen surface, over the whole window or a part of it.
    static vtest::Picture Repaint(Layer* l, bool surface, RECT update = {0, 0, kWidth, kHeight})
    {
        if (surface) {
            if (!hdcMyDraw) {
                Headless_SetScreenSize(640, 480);
                EXPECT_TRUE(MyDraw_CreateSurface());
            }
            bPaintWithBitBlt = 1;
            MyDraw_Fill(MyDraw_PackRGB(RGB(255, 255, 255)));
            SelectPalette(hdcMyDraw, hPalette, FALSE);
            RealizePalette(hdcMyDraw);
            Cotation_DrawLayer(hdcMyDraw, l, 0, &update, &rectDrawWin);
            bPaintWithBitBlt = 0;
            return vtest::captureDC(hdcMyDraw, 0, 0, kWidth, kHeight);
        }
        vtest::Canvas canvas(kWidth, kHeight);
        SelectPalette(canvas.dc, hPalette, FALSE);
        RealizePalette(canvas.dc);
        Cotation_DrawLayer(canvas.dc, l, 0, &update, &rectDrawWin);
        return canvas.picture();
    }
};

TEST_F(HatchWindowTest, HatchesPastTheWindowEdgesMatchTheirPictures)
{
    struct Case {
        const char* name;
        Kind kind;
        float zoom, viewScale, panX, panY;
        bool surface;
    };
    const Case cases[] = {
        // Over the top left corner: lines cut by two edges.
        {"solid_corner", SOLID, 1.0f, FLT_MAX, -180.0f, -130.0f, false},
        {"solid_corner_surface", SOLID, 1.0f, FLT_MAX, -180.0f, -130.0f, true},
        // Past the right edge, the dashes cut where they leave the window.
        {"dashed_right", DASHED_PEN, 3.0f, FLT_MAX, 230.0f, 20.0f, false},
        {"dashed_right_surface", DASHED_PEN, 3.0f, FLT_MAX, 230.0f, 20.0f, true},
        // The window inside the hatch, whose dashes are laid from its first
        // node far outside.
        {"dashed_from_node", DASHED_PEN_AT_NODE, 64.0f, 64.0f, 37.0f, -11.0f, false},
        {"dashed_from_node_surface", DASHED_PEN_AT_NODE, 64.0f, 64.0f, 37.0f, -11.0f, true},
        // A pattern of dashed lines, the window inside it and over its corner.
        {"pattern", PATTERN, 40.0f, 8.0f, 1500.0f, 900.0f, false},
        {"pattern_corner_surface", PATTERN, 16.0f, 4.0f, -700.0f, 650.0f, true},
        // A wide pen, each line cut with its round ends inside the window.
        {"wide_pen", SOLID, 24.0f, 1.0f, 1000.0f, -1100.0f, false},
        // A pen 387 pixels wide, its one line through the window's corner.
        {"wide_pen_corner", SOLID, 1024.0f, 1.0f, 0.0f, 0.0f, false},
        // Pens wider than the window, whose one line through it paints it all.
        {"window_painted", SOLID, 1.0f, 1e-9f, -200.0f, -150.0f, false},
        {"window_painted_zoomed", SOLID, 4096.0f, 1.0f, 0.0f, 0.0f, false},
        // Lines a fraction of a pixel apart: the outline filled.
        {"filled", SOLID, 2.0f, 1e9f, 150.0f, 120.0f, false},
    };
    Layer* l = Square();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cover(l, c.kind);
        View(c.zoom, c.viewScale, c.panX, c.panY);
        ASSERT_EQ(l->iClipState, 1) << "the square crosses the window";
        EXPECT_TRUE(
            vtest::matchesReference(Repaint(l, c.surface), std::string("dimensions/hatch_window/") + c.name + ".png"));
    }
}

// With the window inside a hatch laid from the screen's origin, zooming in
// with the view scale following the zoom changes nothing that shows: the
// lines and their dashes stay where they are, lines closer than a pixel
// still fill the window, and the lines keep to the sides of an outline's
// corner in the window, however far the outline's other corners go. Only
// a dash's end may round to the next pixel, its line having been cut at
// the window from other ends (it was thousands of pixels astray).
TEST_F(HatchWindowTest, TheWindowInsideAHatchShowsTheSameLinesAtEveryZoom)
{
    Layer* square = Square();
    Layer* triangle = Triangle();
    // A line passes through the screen's origin: it only touches the
    // window's corner, where rounding alone decides whether a pixel shows.
    const RECT inside{1, 1, kWidth - 1, kHeight - 1};
    struct Case {
        Layer* layer;
        Kind kind;
        float scalePerZoom;
        bool surface;
    };
    for (const Case& c :
         {Case{square, SOLID, 1.0f, false}, Case{square, SOLID, 1.0f, true}, Case{square, DASHED_PEN, 1.0f, false},
          Case{square, DASHED_PEN, 1.0f, true}, Case{square, PATTERN, 1.0f, false}, Case{square, PATTERN, 1.0f, true},
          Case{square, SOLID, 1e9f, false}, Case{triangle, SOLID, 1.0f, true}}) {
        SCOPED_TRACE(testing::Message() << (c.layer == square ? "square" : "triangle") << ", kind " << c.kind
                                        << ", view scale " << c.scalePerZoom << " x zoom"
                                        << (c.surface ? ", on the surface" : ""));
        Cotation_FreeAll(square, 1);
        Cotation_FreeAll(triangle, 1);
        Cover(c.layer, c.kind);
        View(16.0f, 16.0f * c.scalePerZoom, 0.0f, 0.0f);
        const vtest::Picture near = Repaint(c.layer, c.surface, inside);
        for (int log2 : {10, 20, 30}) {
            SCOPED_TRACE(log2);
            const float zoom = std::ldexp(1.0f, log2);
            View(zoom, zoom * c.scalePerZoom, 0.0f, 0.0f);
            EXPECT_LE(vtest::countDifferences(Repaint(c.layer, c.surface, inside), near), 4);
        }
    }
}

// A filled hatch (lines closer than a pixel) whose corner is in the window
// keeps the slopes of its sides at every zoom: its far corners are brought
// to the window, not to the end of the pixel range, which bent the sides.
TEST_F(HatchWindowTest, AFilledCornerKeepsTheSlopesOfItsSidesAtEveryZoom)
{
    Layer* l = Triangle();
    Cover(l, SOLID);
    for (int log2 : {4, 10, 20, 30}) {
        SCOPED_TRACE(log2);
        const float zoom = std::ldexp(1.0f, log2);
        View(zoom, zoom * 1e9f, 0.0f, 0.0f);
        const vtest::Picture p = Repaint(l, false);
        // The corner at (200, 150), the sides on either side of the row.
        for (int x : {210, 260, 330, 399}) {
            int filled = 0;
            for (int y = 0; y < kHeight; y++)
                filled += p.at(x, y) != 0xFFFFFF;
            const float expected = (x + 0.5f - 200.0f) * (0.6123f + 0.406f);
            EXPECT_NEAR(filled, expected, 1.5f) << "column " << x;  // a pixel at either end
        }
    }
}

// A layer can be taken for wholly inside the window when it is not (a
// page whose points were mapped for the printer after the layers were
// classed): its hatch is cut to the window all the same, with what shows
// inside unchanged, and the lines beyond it are not even made.
TEST_F(HatchWindowTest, AHatchIsCutToTheWindowWhateverItsLayersClass)
{
    Layer* l = Square();
    Cover(l, DASHED_PEN);
    View(8.0f, 2.0f, 30.0f, -20.0f);
    const RECT part{100, 60, 300, 240};
    const vtest::Picture crossing = Repaint(l, false, part);
    l->iClipState = 2;
    const vtest::Picture inside = Repaint(l, false, part);
    EXPECT_EQ(vtest::countDifferences(inside, crossing), 0);
    int ink = 0, outside = 0;
    for (int y = 0; y < kHeight; y++)
        for (int x = 0; x < kWidth; x++)
            if (inside.at(x, y) != 0xFFFFFF)
                (x >= part.left && x <= part.right && y >= part.top && y <= part.bottom ? ink : outside)++;
    EXPECT_GT(ink, 200);
    EXPECT_EQ(outside, 0);
}

}  // namespace
