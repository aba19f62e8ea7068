// Drawing at extreme values: node marks of a damaged document's nodes near
// 1e22, a dashed line's dots pushed to the end of the pixel range at zoom
// 1e9, and pens trillions of pixels wide at a view scale far below the
// zoom. Each goes through the drawing a repaint, a print or a tool does,
// with arithmetic that overflowed an int; the sanitizer build stops on it.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <string>

#include "skarnel/skarnel.h"

#include "model/vector.h"

#include "views/linestyle.h"
#include "views/mydraw.h"
#include "views/nodemarks.h"
#include "views/paint.h"

#include "tests/dimensions/dim_fixture.h"
#include "tests/support/picture.h"

namespace {

class ExtremeValuesTest : public dimtest::DimTest,
                          public testing::WithParamInterface<std::pair<const char*, void (*)(ExtremeValuesTest&)>> {
  public:
    void SetUp() override
    {
        dimtest::DimTest::SetUp();
        hPalette = Palette_DefaultPalette();
        EditLine_InitDefaultStyles();
    }
    void TearDown() override
    {
        if (hdcMyDraw)
            MyDraw_FreeSurface();
        bPaintWithBitBlt = 0;
        LineStyle_SetAll(nullptr, 0);
        dimtest::DimTest::TearDown();
    }

    static CDS StyleOf(int kind, const char* text = nullptr) { return Style(kind, text); }
    // A layer with a node in the window, so that the layer is drawn, and
    // the others where the case puts them.
    Layer* Nodes(std::vector<std::array<float, 3>> points)
    {
        points.insert(points.begin(), {0, 0, 0});
        Layer* l = LayerAt(1, points);
        Layer_ClassifyScreenBoxes(&rectDrawWin);
        return l;
    }
    // The view at a zoom and view scale, the layer projected again.
    void View(Layer* l, float zoom, float viewScale)
    {
        pov.flZoom = zoom;
        flCotationViewScale = viewScale;
        Project(l);
        Layer_ClassifyScreenBoxes(&rectDrawWin);
    }
    // One dimension of the style over the layer's nodes from 1 on, the
    // first `measured` of them measured, and the layer repainted.
    void Dimension(Layer* l, CDS style, int measured, std::vector<std::array<float, 3>> free = {})
    {
        std::vector<int> nodes;
        for (int i = 1; i < l->iNbNode; i++)
            nodes.push_back(i);
        ASSERT_EQ(Make(l, style, measured, nodes, free), 0);
        Cotation_CDSFree(&style);
        Repaint(l);
    }
    void Repaint(Layer* l)
    {
        SelectPalette(canvas.dc, hPalette, FALSE);
        RealizePalette(canvas.dc);
        const RECT all{0, 0, 400, 300};
        Cotation_DrawLayer(canvas.dc, l, 0, &all, &rectDrawWin);
    }

    // Pixels drawn away from the mark of the node in the window.
    int Stray() const
    {
        int n = 0;
        for (int y = 0; y < 300; y++)
            for (int x = 0; x < 400; x++)
                n += canvas.px(x, y) != 0xFFFFFF && (std::abs(x - 200) > 3 || std::abs(y - 150) > 3);
        return n;
    }

    vtest::Canvas canvas{400, 300};
};

// A node near 1e22 (a bit flipped in a readable document) stands at the end
// of the pixel range, where the strokes of its mark overflowed.
const std::vector<std::array<float, 3>> kFarNodes = {{1e22f, 1e22f, 0}, {-1e22f, -1e22f, 0}};

// At a view scale of 1e-9 and zoom 1e4 a pen of 0.1 mm on paper is 3.8e12
// pixels wide: more than an int holds.
constexpr float kWideZoom = 1e4f, kWideScale = 1e-9f;

const std::pair<const char*, void (*)(ExtremeValuesTest&)> kCases[] = {
    {"NodeMarksOfNodesNear1e22",
     [](ExtremeValuesTest& t) {
         Layer* l = t.Nodes(kFarNodes);
         Node_DrawLayer(t.canvas.dc, l, 0, &rectDrawWin);
         Node_DrawLayer(t.canvas.dc, l, 0x2, &rectDrawWin);  // a plotter's strokes one by one
         EXPECT_EQ(t.Stray(), 0) << "the far marks stay far";
     }},
    {"NodeMarksOfNodesNear1e22OnTheSurface",
     [](ExtremeValuesTest& t) {
         Layer* l = t.Nodes(kFarNodes);
         ASSERT_TRUE(MyDraw_CreateSurface());
         MyDraw_NodeLayer(l, &rectDrawWin);
     }},
    {"MarkOfANodeNear1e22DrawnOnTheSpot",
     [](ExtremeValuesTest& t) {
         Layer* l = t.Nodes(kFarNodes);
         Node_DrawMark(l, 1, t.canvas.dc);
         Node_DrawMark(l, 2, t.canvas.dc);
         EXPECT_EQ(t.Stray(), 0) << "the far marks stay far";
     }},
    {"WideLineToANodeNear1e22Printed",
     [](ExtremeValuesTest& t) {
         Layer* l = t.Nodes(kFarNodes);
         Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
         Vector_Add(l, 0, 2, 0, nullptr, 0, 0);
         l->iPrintWidth = 50;  // 0.5 mm: 12 lines side by side at 600 dpi
         flCurMediaHRes = flCurMediaVRes = 600.0f;
         Vector_DrawLayer(t.canvas.dc, l, 0x8, &rectDrawWin);
     }},
    {"DashedFillContourAtZoom1e9",
     [](ExtremeValuesTest& t) {
         // A contour edge of a micrometre, three millimetres off: at zoom 1e9
         // its dashes lie past the end of the pixel range, each a dot.
         Layer* l = t.Nodes({{3, 0, 0}, {3.000001f, 0, 0}, {3.000001f, 0.000001f, 0}});
         CDS s = t.StyleOf(COTATION_FILL);
         s.fill.uFlags = FILL_CONTOUR | FILL_FORCED_CONTOUR;
         s.fill.contour.iLineType = 1;
         t.View(l, 1e9f, FLT_MAX);
         t.Dimension(l, s, 3);
     }},
    {"HatchPenAtViewScale1e-9",
     [](ExtremeValuesTest& t) {
         Layer* l = t.Nodes({{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}});
         t.View(l, kWideZoom, kWideScale);
         t.Dimension(l, t.StyleOf(COTATION_HATCH), 0);
     }},
    {"DimensionLineAndEndsAtViewScale1e-9",
     [](ExtremeValuesTest& t) {
         Layer* l = t.Nodes({{-1e-5f, 0, 0}, {1e-5f, 0, 0}});
         t.View(l, kWideZoom, kWideScale);
         t.Dimension(l, t.StyleOf(COTATION_HORIZONTAL, ""), 2, {{0, 1e-5f, 0}});
     }},
    {"EndMarkAtViewScale1e-9",
     [](ExtremeValuesTest& t) {
         Layer* l = t.Nodes({{-1e-5f, 0, 0}, {1e-5f, 0, 0}});
         t.View(l, kWideZoom, kWideScale);
         CDS s = t.StyleOf(COTATION_HORIZONTAL, "");
         s.line.pen.iLineType = 0;  // the marks alone
         s.extLine.pen.iLineType = 0;
         t.Dimension(l, s, 2, {{0, 1e-5f, 0}});
     }},
    {"FillContourAndTextAtViewScale1e-9",
     [](ExtremeValuesTest& t) {
         Layer* l = t.Nodes({{-1e-5f, -1e-5f, 0}, {1e-5f, -1e-5f, 0}, {0, 1e-5f, 0}});
         t.View(l, kWideZoom, kWideScale);
         CDS s = t.StyleOf(COTATION_FILL);
         s.fill.uFlags = FILL_CONTOUR | FILL_FORCED_CONTOUR;
         t.Dimension(l, s, 3);
     }},
    {"LeaderAtViewScale1e-9",
     [](ExtremeValuesTest& t) {
         Layer* l = t.Nodes({{0, 0, 0}});
         t.View(l, kWideZoom, kWideScale);
         CDS s = t.StyleOf(COTATION_TEXT, "x");
         s.designator.uFlags = DESIGNATOR_POLYLINE;
         s.designator.iEnd = 0;  // the leader's own pen, no mark
         t.Dimension(l, s, 1, {{1e-5f, 1e-5f, 0}, {2e-5f, 1e-5f, 0}});
     }},
};

TEST_P(ExtremeValuesTest, DrawsWithoutOverflow) { GetParam().second(*this); }

INSTANTIATE_TEST_SUITE_P(Cases, ExtremeValuesTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ExtremeValuesTest::ParamType>& info) {
                             std::string name = info.param.first;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

}  // namespace
