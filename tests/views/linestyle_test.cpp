#include "views/linestyle.h"

#include <vector>

#include "model/layer.h"
#include "model/metrics.h"
#include "model/node.h"
#include "sdk/velmora_model.h"
#include "skarnel/skarnel.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/scene.h"
#include "views/pov.h"
#include "views/mydraw.h"
#include "views/paint.h"

namespace {

class LineStyleTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        flCurMediaHRes = flCurMediaVRes = 96.0f;
        canvas = std::make_unique<vtest::Canvas>(240, 120);
        pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        old = SelectObject(canvas->dc, pen);
    }
    void TearDown() override
    {
        SelectObject(canvas->dc, old);
        DeleteObject(pen);
        canvas.reset();
        HeadlessTest::TearDown();
    }
    static LineStyle Pattern(std::initializer_list<float> values)
    {
        LineStyle s{};
        int i = 0;
        for (float v : values)
            s.flLength[i++] = v;
        s.iNbLength = i;
        return s;
    }
    // Positions along a row (or column) that are drawn black.
    std::vector<int> Lit(bool row, int at, int from, int to) const
    {
        std::vector<int> out;
        for (int i = from; i < to; ++i)
            if ((row ? canvas->px(i, at) : canvas->px(at, i)) == 0)
                out.push_back(i);
        return out;
    }
    void Clear() { PatBlt(canvas->dc, 0, 0, 240, 120, WHITENESS); }
    std::unique_ptr<vtest::Canvas> canvas;
    HPEN pen = nullptr;
    HGDIOBJ old = nullptr;
};

// Lengths of the runs of drawn and skipped pixels between two positions.
void Runs(const std::vector<int>& lit, int from, int to, std::vector<int>* dashes, std::vector<int>* gaps)
{
    std::vector<bool> on(size_t(to - from), false);
    for (int v : lit)
        if (v >= from && v < to)
            on[size_t(v - from)] = true;
    size_t i = 0;
    // Skip the partial runs at both ends.
    while (i < on.size() && on[i]) ++i;
    while (i < on.size() && !on[i]) ++i;
    size_t start = i;
    for (size_t j = i; j <= on.size(); ++j) {
        if (j == on.size())
            break;
        if (j + 1 == on.size() || on[j + 1] != on[j]) {
            if (j + 1 == on.size())
                break;
            (on[j] ? dashes : gaps)->push_back(int(j + 1 - start));
            start = j + 1;
        }
    }
}

double Mean(const std::vector<int>& v)
{
    double s = 0;
    for (int x : v) s += x;
    return v.empty() ? 0 : s / double(v.size());
}

TEST_F(LineStyleTest, DashesKeepTheirLengthsAndStayPutWhenTheStartMoves)
{
    const LineStyle pattern = Pattern({100, -50});  // 1 mm dash, 0.5 mm gap
    struct Case {
        bool horizontal;
        float start1, start2;
    };
    for (const Case& c : {Case{true, 10.0f, 23.3f}, Case{true, 5.0f, 41.0f}, Case{false, 3.0f, 17.6f}}) {
        SCOPED_TRACE(c.horizontal ? "horizontal" : "vertical");
        const int end = c.horizontal ? 230 : 115;
        auto draw = [&](float start) {
            Clear();
            if (c.horizontal)
                Vector_DrawStyledLine(canvas->dc, start, 50, float(end), 50, &pattern, 1.0f, 0, nullptr, 0, 0, 0);
            else
                Vector_DrawStyledLine(canvas->dc, 60, start, 60, float(end), &pattern, 1.0f, 0, nullptr, 0, 0, 0);
            return Lit(c.horizontal, c.horizontal ? 50 : 60, 0, c.horizontal ? 240 : 120);
        };
        std::vector<int> first = draw(c.start1), second = draw(c.start2);
        std::vector<int> dashes, gaps;
        Runs(first, int(c.start1) + 1, end - 1, &dashes, &gaps);
        ASSERT_GE(dashes.size(), 5u);
        EXPECT_NEAR(Mean(dashes), 3.78, 0.5);
        EXPECT_NEAR(Mean(gaps), 1.89, 0.5);
        // Past the later start the two drawings are the same pixels.
        const int from = int(c.start2) + 6;
        std::vector<int> a, b;
        for (int v : first) if (v >= from) a.push_back(v);
        for (int v : second) if (v >= from) b.push_back(v);
        EXPECT_EQ(a, b);
        EXPECT_TRUE(std::all_of(second.begin(), second.end(), [&](int v) { return v >= int(c.start2); }));
    }
}

TEST_F(LineStyleTest, DegeneratePatternsDrawNothingOrSolid)
{
    const LineStyle zeros = Pattern({0, 0, 0});
    Vector_DrawStyledLine(canvas->dc, 10, 20, 200, 20, &zeros, 1.0f, 0, nullptr, 0, 0, 0);
    EXPECT_TRUE(Lit(true, 20, 0, 240).empty());
    const LineStyle one = Pattern({100});
    Vector_DrawStyledLine(canvas->dc, 10, 20, 200, 20, &one, 1.0f, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(Lit(true, 20, 0, 240).size(), 190u);
    // A zero-length solid piece still shows a dot.
    Vector_DrawStyledLine(canvas->dc, 5, 90, 5, 90, &one, 1.0f, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(canvas->px(5, 90), 0u);
}

TEST_F(LineStyleTest, PrintWidthDrawsParallelLines)
{
    ASSERT_TRUE(Layer_InitTable());
    Layer* layer = Layer_Create(1, 0);
    Node_Add(layer, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(layer, 0, 0, 0, -2, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    layer->iPrintWidth = 50;  // 0.5 mm
    layer->iClipState = 2;
    flCurMediaHRes = flCurMediaVRes = 600.0f;
    HPALETTE palette = Palette_DefaultPalette();
    SelectPalette(canvas->dc, palette, FALSE);
    RealizePalette(canvas->dc);
    layer->iColor = 0;  // black
    const RECT all = {0, 0, 240, 120};
    struct Case {
        float x1, y1, x2, y2;
        bool horizontal;
    };
    for (const Case& c : {Case{20, 60, 200, 60, true}, Case{120, 10, 120, 110, false}}) {
        Clear();
        layer->pNode[0].sx = c.x1;
        layer->pNode[0].sy = c.y1;
        layer->pNode[1].sx = c.x2;
        layer->pNode[1].sy = c.y2;
        Vector_DrawLayer(canvas->dc, layer, PAINT_PRINTING, &all);
        // Across the line: round(50 x 600 x 0.00039371368) = 12 one-pixel lines side by side.
        std::vector<int> across = Lit(!c.horizontal, c.horizontal ? 100 : 60, 0, c.horizontal ? 120 : 240);
        EXPECT_EQ(across.size(), 12u);
        EXPECT_EQ(across.back() - across.front(), 11);
    }
    Layer_FreeTable();
    DeleteObject(palette);
}

TEST_F(LineStyleTest, ThickDiagonalGetsTheWidthTimesRootTwo)
{
    Vector_DrawThickLine(canvas->dc, 20, 100, 100, 20, 4);
    // A 45-degree line of width 4 takes round(4 x 1.414) = 6 touching copies.
    std::vector<int> row = Lit(true, 60, 0, 240);
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.back() - row.front() + 1, int(row.size()));
    EXPECT_GE(row.size(), 5u);
    EXPECT_LE(row.size(), 7u);
}

TEST_F(LineStyleTest, OffScreenLayerStaysInsideTheUpdateRectangle)
{
    Headless_SetScreenSize(240, 120);
    ASSERT_TRUE(MyDraw_CreateSurface());
    MyDraw_Fill(0);
    ASSERT_TRUE(Layer_InitTable());
    Layer* layer = Layer_Create(1, 0);
    Node_Add(layer, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(layer, 0, 0, 0, -2, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    layer->pNode[0].sx = -50;
    layer->pNode[0].sy = 60;
    layer->pNode[1].sx = 400;
    layer->pNode[1].sy = 60;
    layer->iColor = 1;
    layer->iClipState = 1;
    HPALETTE saved = hPalette;
    hPalette = Palette_DefaultPalette();
    bPaintWithBitBlt = 1;
    const RECT update = {30, 0, 100, 120};
    Vector_DrawLayer(hdcMyDraw, layer, 0, &update);
    int lit = 0;
    for (int x = 0; x < 240; ++x)
        if (MyDraw_GetPixel(x, 60)) {
            ++lit;
            EXPECT_GE(x, 30);
            EXPECT_LE(x, 100);
        }
    EXPECT_GE(lit, 70);
    bPaintWithBitBlt = 0;
    DeleteObject(hPalette);
    hPalette = saved;
    Layer_FreeTable();
    MyDraw_FreeSurface();
}

TEST_F(LineStyleTest, RayBehindTheEyeIsNotDrawnTheOtherWayIs)
{
    vtest::buildTestScene(vtest::SceneView::Perspective, 240, 120);
    // a sits behind the eye on the line of sight, b at the target.
    Node a{}, b{};
    for (int k = 0; k < 3; ++k) {
        const float eye = povPers.flEye[k], target = povPers.flTarget[k];
        (&a.x)[k] = eye + (eye - target) * 0.5f;
        (&b.x)[k] = target;
    }
    int x1, y1, x2, y2;
    // Beyond a: away from b, wholly behind the eye.
    EXPECT_EQ(Vector_ProjectRay(&b, &a, &x1, &y1, &x2, &y2, 0), 0);
    // Beyond b: from the target on, in front of the eye.
    ASSERT_EQ(Vector_ProjectRay(&a, &b, &x1, &y1, &x2, &y2, 0), 1);
    EXPECT_EQ(x1, 120);
    EXPECT_EQ(y1, 60);
    vtest::freeTestScene();
}

}  // namespace
