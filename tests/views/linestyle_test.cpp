/*
 * Checks how lines are drawn, in dashes, with a print or screen width and as rays, and how line
 * attributes and dash styles are edited. The drawing tests put lines on a small canvas or the
 * off-screen surface, then read back rows or columns of pixels and compare positions or run
 * lengths. The layer tests use a three-layer scene, change it through LineAttrs_Apply or a
 * scripted dialog, and look at the layers' fields. Resolution, palette, print layout, layers and
 * the style list are globals, so their setup and release order matters.
 */
#include <vector>

#include "skarnel/skarnel.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/node.h"
#include "model/undo.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/linestyle.h"
#include "views/mydraw.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/print.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/scene.h"

namespace {

class LineStyleTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // At 96 dots per inch 1 mm is 96 / 25.4 = 3.78 pixels, the figure the dash lengths are
        // checked against.
        flCurMediaHRes = flCurMediaVRes = 96.0f;
        canvas = std::make_unique<vtest::Canvas>(240, 120);
        pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        // The previous pen is kept because GDI does not allow a pen to be deleted while it is
        // selected in a device context.
        old = SelectObject(canvas->dc, pen);
    }
    void TearDown() override
    {
        // The order counts: deselect the pen, delete it, and only then release the canvas that
        // owns the device context.
        SelectObject(canvas->dc, old);
        DeleteObject(pen);
        canvas.reset();
        HeadlessTest::TearDown();
    }
    // Builds a style from lengths in hundredths of a millimetre, positive for a dash and negative
    // for a gap. The rest of the style is zero. The list must fit in flLength, as nothing here
    // checks it.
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
        // The end position is left out. With row set, x runs along y = at; otherwise y runs along
        // x = at. Only pure black counts as drawn.
        for (int i = from; i < to; ++i)
            if ((row ? canvas->px(i, at) : canvas->px(at, i)) == 0)
                out.push_back(i);
        return out;
    }
    // Needed before a second drawing on the same canvas, or the pixels of the first would be
    // counted with it. The size matches the canvas made in SetUp.
    void Clear() { PatBlt(canvas->dc, 0, 0, 240, 120, WHITENESS); }
    std::unique_ptr<vtest::Canvas> canvas;
    HPEN pen = nullptr;
    HGDIOBJ old = nullptr;
};

// Lengths of the runs of drawn and skipped pixels between two positions.
void Runs(const std::vector<int>& lit, int from, int to, std::vector<int>* dashes, std::vector<int>* gaps)
{
    // Turns the list of positions into one flag per pixel, so that gaps can be measured as well as
    // dashes. Positions outside the range are dropped.
    std::vector<bool> on(size_t(to - from), false);
    for (int v : lit)
        if (v >= from && v < to)
            on[size_t(v - from)] = true;
    size_t i = 0;
    // Skip the partial runs at both ends.
    while (i < on.size() && on[i])
        ++i;
    // Also skips the gap that follows, so counting starts on the first pixel of a whole dash.
    while (i < on.size() && !on[i])
        ++i;
    size_t start = i;
    // A run is stored when the next pixel differs; the run that touches the end is dropped, as it
    // may be cut. For 11001110011 the skipping stops at index 4, then a dash of 3 and a gap of 2
    // are stored, and the last two pixels are ignored.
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

// An empty list gives 0 instead of a division by zero, and 0 lies outside the tolerance of the
// checks that use it.
double Mean(const std::vector<int>& v)
{
    double s = 0;
    for (int x : v)
        s += x;
    return v.empty() ? 0 : s / double(v.size());
}

// Draws the same line twice with only the start moved. The dashes must not shift with it, so the
// pattern cannot be counted from the start point.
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
        // Clears, draws from the given start to the fixed end, and returns the drawn positions
        // along the line.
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
        // Stays a pixel inside both ends, so the line's own ends are not taken for dashes or gaps.
        Runs(first, int(c.start1) + 1, end - 1, &dashes, &gaps);
        ASSERT_GE(dashes.size(), 5u);
        // A run is a whole number of pixels, say 3 or 4, so only the average can come near 3.78.
        EXPECT_NEAR(Mean(dashes), 3.78, 0.5);
        EXPECT_NEAR(Mean(gaps), 1.89, 0.5);
        // Past the later start the two drawings are the same pixels.
        const int from = int(c.start2) + 6;
        std::vector<int> a, b;
        for (int v : first)
            if (v >= from)
                a.push_back(v);
        for (int v : second)
            if (v >= from)
                b.push_back(v);
        EXPECT_EQ(a, b);
        // Nothing may be drawn before the start, even where the fixed pattern has a dash that
        // begins earlier.
        EXPECT_TRUE(std::all_of(second.begin(), second.end(), [&](int v) { return v >= int(c.start2); }));
    }
}

TEST_F(LineStyleTest, DegeneratePatternsDrawNothingOrSolid)
{
    const LineStyle zeros = Pattern({0, 0, 0});
    // A pattern whose lengths add up to zero has no period to step by, and draws nothing.
    Vector_DrawStyledLine(canvas->dc, 10, 20, 200, 20, &zeros, 1.0f, 0, nullptr, 0, 0, 0);
    EXPECT_TRUE(Lit(true, 20, 0, 240).empty());
    const LineStyle one = Pattern({100});
    Vector_DrawStyledLine(canvas->dc, 10, 20, 200, 20, &one, 1.0f, 0, nullptr, 0, 0, 0);
    // From 10 to 200 there are 190 pixels because one end point is left out, as GDI's LineTo does.
    EXPECT_EQ(Lit(true, 20, 0, 240).size(), 190u);
    // A zero-length solid piece still shows a dot.
    Vector_DrawStyledLine(canvas->dc, 5, 90, 5, 90, &one, 1.0f, 0, nullptr, 0, 0, 0);
    // LineTo from a point to itself draws no pixel, so the dot does not come from a plain line
    // call.
    EXPECT_EQ(canvas->px(5, 90), 0u);
}

// At a scale that puts a whole dash period within a pixel (a hatch's pen at
// a huge dimension view scale), the dashes cannot be told apart: the line is
// drawn solid at once rather than a step per dash, and a pattern of gaps only
// still draws nothing.
TEST_F(LineStyleTest, DashesWithinAPixelDrawTheLineSolidAtOnce)
{
    const LineStyle dashed = Pattern({100, -50});
    // At this scale the 1.5 mm period is about 5.7e-9 pixels, so a step per dash would take over
    // 3e10 steps for these 190 pixels.
    Vector_DrawStyledLine(canvas->dc, 10, 20, 200, 20, &dashed, 1e-9f, 0, nullptr, 0, 0, 0);
    EXPECT_EQ(Lit(true, 20, 0, 240).size(), 190u);
    Clear();
    const LineStyle gaps = Pattern({-100, -50});
    Vector_DrawStyledLine(canvas->dc, 10, 20, 200, 20, &gaps, 1e-9f, 0, nullptr, 0, 0, 0);
    EXPECT_TRUE(Lit(true, 20, 0, 240).empty());
}

// A layer printed with a width of 0.5 mm must cover the matching number of device pixels, without
// holes, in both directions.
TEST_F(LineStyleTest, PrintWidthDrawsParallelLines)
{
    ASSERT_TRUE(Layer_InitTable());
    Layer* layer = Layer_Create(1, 0);
    Node_Add(layer, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(layer, 0, 0, 0, -2, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    layer->iPrintWidth = 50;  // 0.5 mm
    layer->iClipState = 2;
    // Raises the resolution from the 96 of SetUp, where the same width would give only 2 lines: 50
    // x 96 x 0.00039371368 = 1.89.
    flCurMediaHRes = flCurMediaVRes = 600.0f;
    HPALETTE palette = Palette_DefaultPalette();
    // The layer's colour is a palette index, so the palette is selected and realized before
    // anything is drawn.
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
        // Screen positions are written straight into the nodes, so no projection of the model
        // takes part.
        layer->pNode[0].sx = c.x1;
        layer->pNode[0].sy = c.y1;
        layer->pNode[1].sx = c.x2;
        layer->pNode[1].sy = c.y2;
        Vector_DrawLayer(canvas->dc, layer, PAINT_PRINTING, &all);
        // Across the line: round(50 x 600 x 0.00039371368) = 12 one-pixel lines side by side.
        std::vector<int> across = Lit(!c.horizontal, c.horizontal ? 100 : 60, 0, c.horizontal ? 120 : 240);
        ASSERT_EQ(across.size(), 12u);
        // Twelve distinct positions that span 11 leave no room for a hole between the lines.
        EXPECT_EQ(across.back() - across.front(), 11);
    }
    Layer_FreeTable();
    DeleteObject(palette);
}

TEST_F(LineStyleTest, ThickLinesTakeTheirCopiesSideBySide)
{
    // Width 4: four copies across a horizontal or vertical line, the odd ones
    // above (left of) the line, the even ones below (right of) it; a 45-degree
    // line takes round(4 x 1.414) = 6 touching copies, which cross row 60 at
    // six neighbouring pixels around the line's own.
    struct Case {
        int x1, y1, x2, y2;
        bool row;  // read along row `at`, else along column `at`
        int at;
        std::vector<int> lit;
    } cases[] = {
        {20, 60, 200, 60, false, 100, {58, 59, 60, 61}},
        {120, 10, 120, 110, true, 60, {118, 119, 120, 121}},
        {20, 100, 100, 20, true, 60, {57, 58, 59, 60, 61, 62}},  // rising to the right
        {20, 20, 100, 100, true, 60, {57, 58, 59, 60, 61, 62}},  // falling to the right
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
        // The cases cross the same part of the canvas, so each needs a blank one.
        Clear();
        Vector_DrawThickLine(canvas->dc, c.x1, c.y1, c.x2, c.y2, 4);
        // A 45-degree band 4 thick is cut by a row over 4 x 1.414 = 5.66 pixels, hence 6. The line
        // itself crosses row 60 at x = 60, with three copies to its left and two to its right.
        EXPECT_EQ(Lit(c.row, c.at, 0, c.row ? 240 : 120), c.lit);
    }
}

// The line runs past both sides of the surface, but only the part inside the update rectangle may
// be drawn.
TEST_F(LineStyleTest, OffScreenLayerStaysInsideTheUpdateRectangle)
{
    Headless_SetScreenSize(240, 120);
    ASSERT_TRUE(MyDraw_CreateSurface());
    // Starts from zero everywhere, so that any non-zero pixel on row 60 must come from the line.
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
    // The global palette is replaced for this drawing; the temporary one is deleted below before
    // the saved handle is put back.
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
    // Columns 30 to 99 make 70 pixels, so the test accepts the right edge of the rectangle either
    // drawn or not.
    EXPECT_GE(lit, 70);
    bPaintWithBitBlt = 0;
    DeleteObject(hPalette);
    hPalette = saved;
    Layer_FreeTable();
    MyDraw_FreeSurface();
}

// A ray starts at the second node and runs away from the first, so swapping the two nodes turns it
// round.
TEST_F(LineStyleTest, RayBehindTheEyeIsNotDrawnTheOtherWayIs)
{
    vtest::buildTestScene(vtest::SceneView::Perspective, 240, 120);
    // a sits behind the eye on the line of sight, b at the target.
    Node a{}, b{};
    for (int k = 0; k < 3; ++k) {
        // Indexes x, y and z as three consecutive floats. With the eye at 10 and the target at 0
        // on an axis, a lands at 15, past the eye.
        const float eye = povPers.flEye[k], target = povPers.flTarget[k];
        (&a.x)[k] = eye + (eye - target) * 0.5f;
        (&b.x)[k] = target;
    }
    int x1, y1, x2, y2;
    // Beyond a: away from b, wholly behind the eye.
    EXPECT_EQ(Vector_ProjectRay(&b, &a, &x1, &y1, &x2, &y2, 0), 0);
    // Beyond b: from the target on, in front of the eye.
    ASSERT_EQ(Vector_ProjectRay(&a, &b, &x1, &y1, &x2, &y2, 0), 1);
    // The target is projected to the middle of the 240 by 120 view.
    EXPECT_EQ(x1, 120);
    EXPECT_EQ(y1, 60);
    vtest::freeTestScene();
}

// Projects one ray twice, for the screen and for printing, where the 0x8 argument selects the
// print mapping.
TEST_F(LineStyleTest, RayFollowsThePrintMappingWhenPrinting)
{
    vtest::buildTestScene(vtest::SceneView::Top, 240, 120);
    Node a{}, b{};
    b.x = 1.0f;
    b.y = 0.5f;
    const PrintLayout saved = printLayout;
    // Scale and offsets are set well away from neutral so that the two mappings give different
    // points.
    printLayout.flScaleX = printLayout.flScaleY = 4.0f;
    printLayout.iPageOffsetH = -300;
    printLayout.flCentreV = 25.0f;
    int sx1, sy1, sx2, sy2, px1, py1, px2, py2;
    ASSERT_EQ(Vector_ProjectRay(&a, &b, &sx1, &sy1, &sx2, &sy2, 0), 1);
    ASSERT_EQ(Vector_ProjectRay(&a, &b, &px1, &py1, &px2, &py2, 0x8), 1);
    // The ray starts where the printed node b stands.
    Node printed = b;
    // Finds the expected start by another route: project b to the screen, then convert that point
    // to the printer. Both results are cut to whole numbers for the comparison.
    Model_GetScreenCoord(&printed, nullptr, &rectDrawWin);
    Print_ScreenToPrinter(&printed);
    EXPECT_EQ(px1, int(printed.sx));
    EXPECT_EQ(py1, int(printed.sy));
    // Guards against a mapping that does nothing, with which the two checks above could pass for
    // the wrong reason.
    EXPECT_NE(px1, sx1);
    // And keeps its direction.
    EXPECT_EQ((px2 - px1 > 0), (sx2 - sx1 > 0));
    EXPECT_EQ((py2 - py1 > 0), (sy2 - sy1 > 0));
    printLayout = saved;
    vtest::freeTestScene();
}

TEST(LineStyleDefaults, TenStylesWithTheirPatternsAndNothingBeyond)
{
    EditLine_InitDefaultStyles();
    EditLine_InitDefaultStyles();  // a new document replaces the list, it does not leak it
    ASSERT_EQ(iNbLineStyle, 10);
    struct Case {
        int style;
        std::vector<float> lengths;
    } cases[] = {
        {0, {250, -250}},
        {2, {100, -100}},
        {3, {500, -300, 100, -300}},
        {4, {600, -200, 200, -200}},
        {9, {500, -100, 200, -100, 200, -100}},
    };
    for (const Case& c : cases) {
        const LineStyle& s = pLineStyle[c.style];
        // Fatal on purpose: the loop below uses iNbLength as its limit when reading the expected
        // lengths.
        ASSERT_EQ(s.iNbLength, int(c.lengths.size())) << c.style;
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(s.flLength[i], i < s.iNbLength ? c.lengths[size_t(i)] : 0.0f) << c.style << " " << i;
        EXPECT_EQ(s.flStartOffset, 0.0f);
        EXPECT_EQ(s.iReserved, 0);
        EXPECT_EQ(s.flOffsetStep, 0.0f);
    }
    // The old size is computed from the count, so the list is released before the count is set to
    // zero.
    ALLOCPTR(&pLineStyle, iNbLineStyle * int(sizeof(LineStyle)), 0);
    pLineStyle = nullptr;
    iNbLineStyle = 0;
}

// A field that holds no number leaves its slot alone, and the first such field sets the count.
// Later fields are still read into their slots but do not raise the count.
TEST(LineStyleFields, TheFirstFieldWithoutANumberEndsThePattern)
{
    struct Case {
        const char* what;
        std::vector<const char*> fields;
        int count;
        std::vector<float> lengths;  // the first six after reading
    } cases[] = {
        {"six numbers", {"10", "-20", "30", "-40", "50", "-60"}, 6, {10, -20, 30, -40, 50, -60}},
        {"first emptied", {"", "-20", "", "", "", ""}, 0, {1, -20, 3, 4, 5, 6}},
        {"zero is a length", {"0", "-5", "", "", "", ""}, 2, {0, -5, 3, 4, 5, 6}},
        {"later fields still read", {"7", "", "9", "", "", ""}, 1, {7, 2, 9, 4, 5, 6}},
        {"text is no number", {"7", "abc", "12x", " 8 ", "", nullptr}, 1, {7, 2, 3, 8, 5, 6}},
    };
    for (const Case& c : cases) {
        // The slots start as 1 to 6, so an untouched one can be told from one that was read. In
        // the last case 12x is refused for its tail and leaves 3, while 8 between spaces is
        // accepted; the count stays 1 because of abc.
        LineStyle s{{1, 2, 3, 4, 5, 6}, 6, 0, 0, 0};
        LineStyle_ReadFields(&s, c.fields.data());
        EXPECT_EQ(s.iNbLength, c.count) << c.what;
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(s.flLength[i], c.lengths[size_t(i)]) << c.what << " " << i;
    }
}

// Gives every layer of the scene the same line attributes, so that any later difference comes from
// the test. The layer pointers belong to the scene and end with it.
class LayerLinesTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        scene = vtest::buildTestScene(vtest::SceneView::Top, 240, 120);
        layers = {scene.bottom, scene.top, scene.dashed};
        for (Layer* l : layers) {
            l->iScreenWidth = 1;
            l->iPrintWidth = 20;
            l->iLineType = 0;
            l->iPenNumber = 0;
        }
    }
    void TearDown() override
    {
        vtest::freeTestScene();
        HeadlessTest::TearDown();
    }
    // Copies the attributes of the layers in the table, one slot per index counted from
    // iFirstLayer. A slot without a layer keeps its default value, so positions still match the
    // table.
    std::vector<LineAttrs> Snapshot() const
    {
        std::vector<LineAttrs> snap(size_t(iLastLayer - iFirstLayer + 1));
        for (int i = iFirstLayer; i <= iLastLayer; i++)
            if (pLayer[i])
                snap[size_t(i - iFirstLayer)] = {pLayer[i]->iColor, pLayer[i]->iScreenWidth, pLayer[i]->iPrintWidth,
                                                 pLayer[i]->iLineType, pLayer[i]->iPenNumber};
        return snap;
    }
    // CB_SETCURSEL does not notify the dialog, so CBN_SELCHANGE is sent as well.
    static void Choose(HWND dlg, int combo, int item)
    {
        SendDlgItemMessage(dlg, combo, CB_SETCURSEL, WPARAM(item), 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), LPARAM(GetDlgItem(dlg, combo)));
    }
    vtest::Scene scene;
    std::vector<Layer*> layers;
};

TEST_F(LayerLinesTest, AllAndGroupChangeOnlyTheFieldsGiven)
{
    // Hides one layer: the choice of all layers still reaches it, but the group does not.
    scene.dashed->uFlags &= ~uint32_t(LAYER_SHOWN);

    // A field of -1 means leave as it is. The order is colour, screen width, print width, line
    // type, pen.
    LineAttrs onlyColour{7, -1, -1, -1, -1};
    // The result is the number of layers changed: 3 here, and 2 for the group below.
    EXPECT_EQ(LineAttrs_Apply(LINEATTRS_ALL, &onlyColour, nullptr), 3);
    for (Layer* l : layers) {
        EXPECT_EQ(l->iColor, 7);
        EXPECT_EQ(l->iScreenWidth, 1);
        EXPECT_EQ(l->iPrintWidth, 20);
    }

    LineAttrs groupWidth{-1, 4, -1, 1, -1};
    EXPECT_EQ(LineAttrs_Apply(LINEATTRS_GROUP, &groupWidth, nullptr), 2);
    EXPECT_EQ(scene.bottom->iScreenWidth, 4);
    EXPECT_EQ(scene.top->iLineType, 1);
    EXPECT_EQ(scene.dashed->iScreenWidth, 1);  // not in the shown group
}

TEST_F(LayerLinesTest, ALayerChoiceAppliesEverySnapshotThatDiffers)
{
    std::vector<LineAttrs> snap = Snapshot();
    int top = Layer_GetIndex(scene.top) - iFirstLayer;
    snap[size_t(top)].iPenNumber = 12;
    // Only one slot differs from its layer, so one change is reported although the snapshot covers
    // them all.
    EXPECT_EQ(LineAttrs_Apply(scene.top->iNum, nullptr, snap.data()), 1);
    EXPECT_EQ(scene.top->iPenNumber, 12);
    EXPECT_EQ(scene.bottom->iPenNumber, 0);
}

TEST_F(LayerLinesTest, AnUndoRefusalStopsTheChangesAndGoingOnAsksOnlyOnce)
{
    iNbUndoMax = 100;
    ASSERT_EQ(Undo_Init(), 1);
    iUndoMemoryMax = 200;  // less than one layer: every registration asks
    LineAttrs pen{-1, -1, -1, -1, 5};

    // The answer is queued before the call, as the question comes up while the call is running.
    Headless_QueueMessageBoxAnswer(IDNO);
    int boxes = Headless_MessageBoxCount();
    EXPECT_EQ(LineAttrs_Apply(LINEATTRS_ALL, &pen, nullptr), 0);
    for (Layer* l : layers)
        EXPECT_EQ(l->iPenNumber, 0);

    Headless_QueueMessageBoxAnswer(IDYES);
    EXPECT_EQ(LineAttrs_Apply(LINEATTRS_ALL, &pen, nullptr), 3);
    for (Layer* l : layers)
        EXPECT_EQ(l->iPenNumber, 5);
    // One box for each of the two calls: after Yes the remaining layers are changed without asking
    // again.
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 2);
    Undo_Free();
}

TEST_F(LayerLinesTest, DialogClampsATypedWidthAndOkStoresIt)
{
    // The dialog opens on the current layer, so this decides which one the typed values go to.
    pLayerCur = scene.top;
    coretest::DialogScript script;
    script.steps = {[&](HWND dlg) {
        SetDlgItemText(dlg, 605, "250");
        SetDlgItemText(dlg, 612, "7");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(script.Run(Graphism_EditLayerLines), IDOK);
    // The typed 250 is cut to the upper limit of 100, and the other layers are untouched.
    EXPECT_EQ(scene.top->iScreenWidth, 100);
    EXPECT_EQ(scene.top->iPenNumber, 7);
    EXPECT_EQ(scene.bottom->iScreenWidth, 1);
}

TEST_F(LayerLinesTest, ChoosingTheGroupDropsTheEditsOfSingleLayers)
{
    pLayerCur = scene.top;
    coretest::DialogScript script;
    script.steps = {[&](HWND dlg) {
        SetDlgItemText(dlg, 605, "9");  // the current layer's width, then dropped
        Choose(dlg, 601, 0);            // "Groupe"
        // The group shows an empty width. An empty field changes nothing, which is why the screen
        // width is still 1 after OK while the print width becomes 35 in all three layers.
        EXPECT_EQ(GetWindowTextLength(GetDlgItem(dlg, 605)), 0);
        SetDlgItemText(dlg, 609, "35");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(script.Run(Graphism_EditLayerLines), IDOK);
    for (Layer* l : layers) {
        EXPECT_EQ(l->iScreenWidth, 1);
        EXPECT_EQ(l->iPrintWidth, 35);
    }
    coretest::DialogScript cancel;
    cancel.steps = {[&](HWND dlg) {
        // The same edit followed by Cancel must leave the layer alone.
        SetDlgItemText(dlg, 605, "9");
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(cancel.Run(Graphism_EditLayerLines), IDCANCEL);
    EXPECT_EQ(scene.top->iScreenWidth, 1);
}

TEST_F(LayerLinesTest, StyleEditorWritesBackOnOkOnly)
{
    pLineStyle = nullptr;  // the scene's list is not ours to free
    iNbLineStyle = 0;
    EditLine_InitDefaultStyles();
    coretest::DialogScript emptied;
    char shown[32] = "";
    emptied.steps = {[&](HWND dlg) {
        // Field 705 holds the third length: style 3 is 500, -300, 100, -300, so it shows 100.
        // Fields 703 and 704 hold the first two.
        GetDlgItemText(dlg, 705, shown, sizeof shown);
        SetDlgItemText(dlg, 703, "");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(emptied.Run([] { return LineStyle_Edit(nullptr, 3); }), IDOK);
    EXPECT_STREQ(shown, "100");
    // With the first field empty the pattern ends at once, so its count drops from 4 to 0.
    EXPECT_EQ(pLineStyle[3].iNbLength, 0);

    coretest::DialogScript cancelled;
    cancelled.steps = {[&](HWND dlg) {
        SetDlgItemText(dlg, 704, "");
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(cancelled.Run([] { return LineStyle_Edit(nullptr, 0); }), IDCANCEL);
    // Had OK been chosen, the emptied second field would have cut this pattern to one length.
    EXPECT_EQ(pLineStyle[0].iNbLength, 2);
    // Valid indexes are 0 to 9. The call runs without a script, so it has to return with no dialog
    // waiting for input.
    EXPECT_EQ(LineStyle_Edit(nullptr, 10), IDCANCEL);  // no such style
    ALLOCPTR(&pLineStyle, iNbLineStyle * int(sizeof(LineStyle)), 0);
}

}  // namespace
