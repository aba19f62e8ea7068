// Drawing of dimensions: which dimensions show in which view, the scale
// ratio of paper sizes, the end marks against reference pictures, the hatch
// scan that pairs crossings, the guards that keep a degenerate hatch from
// scanning forever and a hatch at a huge view scale from taking one line per
// fraction of a pixel, the stop on Escape between hundreds, and a layer with
// one dimension of each kind against a reference picture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "sdk/commandids.h"

#include "views/paint.h"
#include "views/print.h"

#include "dimensions/cotationbloc.h"
#include "dimensions/motif.h"
#include "dimensions/scanlines.h"

#include "tests/dimensions/dim_fixture.h"
#include "tests/support/picture.h"

namespace {

class CotationDrawTest : public dimtest::DimTest {
  protected:
    void SetUp() override
    {
        dimtest::DimTest::SetUp();
        hPalette = Palette_DefaultPalette();
    }
    void TearDown() override
    {
        Motif_Free(&pMotif, &iNbMotif);
        dimtest::DimTest::TearDown();
    }
    static void Paint(vtest::Canvas& canvas, Layer* l, int flags = 0)
    {
        SelectPalette(canvas.dc, hPalette, FALSE);
        RealizePalette(canvas.dc);
        const RECT all{0, 0, canvas.width, canvas.height};
        Cotation_DrawLayer(canvas.dc, l, flags, &all, &rectDrawWin);
    }
    static int CountInk(const vtest::Canvas& c, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                n += c.px(x, y) != 0xFFFFFF;
        return n;
    }
};

TEST_F(CotationDrawTest, VisibilityFollowsTheViewKindAndThePovFamilies)
{
    Layer* l = LayerAt(1, {{-50, 0, 0}, {50, 0, 0}, {0, 40, 0}});
    CDS linear = Style(COTATION_HORIZONTAL);
    CDS text = Style(COTATION_TEXT, "T");
    ASSERT_EQ(Make(l, linear, 2, {0, 1}, {{0, 20, 0}}), 0);
    ASSERT_EQ(Make(l, text, 1, {2}), 1);
    EXPECT_EQ(Cotation_IsVisible(l, 0), 1);
    pov.uFlags &= ~uint32_t(POV_DIM_LINEAR);
    EXPECT_EQ(Cotation_IsVisible(l, 0), 0);
    EXPECT_EQ(Cotation_IsVisible(l, 1), 1);
    pov.uFlags |= POV_DIM_LINEAR;

    // Made in the top view: not drawn, not picked in the front view.
    vtest::Canvas top(400, 300);
    Paint(top, l);
    ASSERT_GT(CountInk(top, 0, 0, 400, 300), 0);
    const POINT f = l->pCotation[0].ptFrame[0];
    iLastShow = VIEW_FRONT;
    EXPECT_EQ(Cotation_IsVisible(l, 0), 0);
    vtest::Canvas front(400, 300);
    Paint(front, l);
    EXPECT_EQ(CountInk(front, 0, 0, 400, 300), 0);
    int slot = -1, index = -1;
    EXPECT_EQ(Cotation_PickAtPoint(f.x + 2, f.y + 2, &slot, &index), 0);
    bCotationPreview = 1;  // the palette's preview shows everything
    EXPECT_EQ(Cotation_IsVisible(l, 0), 1);
    bCotationPreview = 0;
    Cotation_CDSFree(&linear);
    Cotation_CDSFree(&text);
}

TEST_F(CotationDrawTest, ScaleRatioOfPaperSizes)
{
    struct Case {
        const char* name;
        int view;
        float scale, zoom, expected;
    };
    const Case cases[] = {
        {"following the view", VIEW_TOP, FLT_MAX, 4.0f, 1.0f},
        {"at the zoom of the scale", VIEW_TOP, 0.02f, 0.02f, 1.0f},
        {"zoomed in twice", VIEW_TOP, 0.02f, 0.04f, 2.0f},
        {"a perspective keeps its size", VIEW_PERSPECTIVE, 0.02f, 0.04f, 1.0f},
        {"a zero scale is refused", VIEW_TOP, 0.0f, 3.0f, 1.0f},
        {"a negative scale is refused", VIEW_TOP, -0.5f, 3.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iLastShow = c.view;
        flCotationViewScale = c.scale;
        pov.flZoom = c.zoom;
        EXPECT_FLOAT_EQ(Cotation_CalculViewScaleRatio(0), c.expected);
    }
    flCotationViewScale = FLT_MAX;
    flPrintScale = 3.0f;
    bPrintAutoScale = 0;
    EXPECT_FLOAT_EQ(Cotation_CalculViewScaleRatio(COTDRAW_PRINTING), 3.0f);
}

TEST_F(CotationDrawTest, EndMarksMatchTheirPictures)
{
    // Each kind as the left end (tip left, pointing into a line to the
    // right) and as the right end (reversed, but kind 13 keeps its angle).
    vtest::Canvas canvas(14 * 40, 60);
    SelectPalette(canvas.dc, hPalette, FALSE);
    RealizePalette(canvas.dc);
    const CotationPen pen{CDS_PEN_SIZE, 0, 1, 10.0f};
    for (int kind = 0; kind < 14; kind++) {
        const int x = kind * 40 + 8;
        for (int end = 0; end < 2; end++) {
            const int y = 15 + 30 * end;
            MoveToEx(canvas.dc, x, y, nullptr);
            LineTo(canvas.dc, x + 24, y);
            const float angle = end == 0 || kind == 13 ? 0.0f : 3.14159265f;
            Cotation_DrawArrow(canvas.dc, end == 0 ? x : x + 24, y, kind, angle, &pen, 17.0f, 350.0f, 100.0f, 350.0f,
                               COTDRAW_PREVIEW);
        }
    }
    EXPECT_TRUE(vtest::matchesReference(canvas.picture(), "dimensions/end_marks.png"));
}

TEST_F(CotationDrawTest, FlagEndIsNotReversedAtTheSecondEnd)
{
    Layer* l = LayerAt(1, {{-80, 0, 0}, {80, 0, 0}});
    struct Case {
        int kind;
        bool same;
    };
    for (Case c : {Case{13, true}, Case{2, false}}) {
        SCOPED_TRACE(c.kind);
        CDS style = Style(COTATION_HORIZONTAL, "");
        style.line.iLeftEnd = style.line.iRightEnd = c.kind;
        style.line.pen.iLineType = 0;  // marks only
        style.extLine.pen.iLineType = 0;
        Cotation_FreeAll(l, 1);
        ASSERT_EQ(Make(l, style, 2, {0, 1}, {{0, 0, 0}}), 0);
        vtest::Canvas canvas(400, 300);
        Paint(canvas, l);
        // The marks sit at x 120 and 280 on the row y 150.
        bool same = true;
        for (int dy = -12; dy <= 12; dy++)
            for (int dx = -12; dx <= 12; dx++)
                same = same && canvas.px(120 + dx, 150 + dy) == canvas.px(280 + dx, 150 + dy);
        EXPECT_EQ(same, c.same);
        EXPECT_GT(CountInk(canvas, 268, 138, 293, 163), 0);
        Cotation_CDSFree(&style);
    }
}

TEST_F(CotationDrawTest, HatchScanPairsCrossingsOncePerVertex)
{
    // A diamond whose side vertices fall exactly on a hatch line: each line
    // is one span inside it, none strays outside.
    Layer* l = LayerAt(1, {{0, 100, 0}, {100, 0, 0}, {0, -100, 0}, {-100, 0, 0}});
    vtest::Canvas canvas(400, 300);
    const int32_t loop[4] = {0, 1, 2, 3};
    LineStyle solid;
    Cotation_SetHatchRecord(&solid, nullptr, 0, 0, 0, 0);
    // 96 dpi: a spacing of 10 px is 10 / (96 x 0.00039371368) hundredths of a millimetre.
    const float spacing = 10.0f / (96.0f * COTATION_INCH_PER_UNIT);
    Cotation_DrawHatchLines(canvas.dc, l, loop, 4, 0.0f, spacing, 0, 1.0f, &solid, COTDRAW_PREVIEW, nullptr, 0, 0);
    int rows = 0, stray = 0;
    for (int y = 0; y < 300; y++) {
        int ink = 0;
        for (int x = 0; x < 400; x++) {
            if (canvas.px(x, y) == 0xFFFFFF)
                continue;
            ink++;
            const int inside = 100 - std::abs(y - 150) - std::abs(x - 200);
            stray += inside < -1;
        }
        rows += ink > 0;
    }
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(rows, 19);  // lines every 10 pixels strictly inside its 200 pixels of height
}

TEST_F(CotationDrawTest, DegenerateHatchesAndPatternsDrawNothingAndEnd)
{
    Layer* l = LayerAt(1, {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}});
    const int32_t loop[4] = {0, 1, 2, 3};
    vtest::Canvas canvas(400, 300);
    LineStyle solid;
    Cotation_SetHatchRecord(&solid, nullptr, 0, 0, 0, 0);
    Cotation_DrawHatchLines(canvas.dc, l, loop, 4, 30.0f, 0.0f, 0, 1.0f, &solid, 0, nullptr, 0, 0);
    Cotation_DrawHatchLines(canvas.dc, l, loop, 4, 30.0f, -500.0f, 0, 1.0f, &solid, 0, nullptr, 0, 0);
    pov.flZoom = 0.0f;  // a zero zoom makes every paper size nothing
    flCotationViewScale = 0.01f;
    Cotation_DrawHatchLines(canvas.dc, l, loop, 4, 30.0f, 600.0f, 0, 1.0f, &solid, 0, nullptr, 0, 0);
    pov.flZoom = 1.0f;
    flCotationViewScale = FLT_MAX;
    // An outline with no height on screen.
    const int32_t flat[3] = {0, 1, 0};
    Cotation_DrawHatchLines(canvas.dc, l, flat, 3, 0.0f, 600.0f, 0, 1.0f, &solid, 0, nullptr, 0, 0);
    EXPECT_EQ(CountInk(canvas, 0, 0, 400, 300), 0);

    Motif pattern{};
    std::strcpy(pattern.szName, "Z");
    pattern.iNbLine = 2;
    pattern.line[0].flDy = 0.0f;  // no spacing
    pattern.line[1].flDy = 300.0f;
    pattern.line[1].iNbDash = 3;  // dashes of no length: no period
    EXPECT_EQ(Motif_DrawPattern(canvas.dc, l, loop, 4, &pattern, 0.0f, 0.0f, 0, 1.0f, 0, nullptr, 0, 0), 0);
    EXPECT_EQ(Motif_DrawPattern(canvas.dc, l, loop, 4, &pattern, 0.0f, 1.0f, 0, 1.0f, 0, nullptr, 0, 0), 1);
    EXPECT_EQ(CountInk(canvas, 0, 0, 400, 300), 0);
}

// The view scale typed as 1:100000 or 1:1000000000 in the palette puts the
// lines of a hatch a tiny fraction of a pixel apart: the hatch is filled in
// their colour at once instead of scanned line by line (which took minutes),
// while at the view's own scale its lines stay lines.
TEST_F(CotationDrawTest, AHatchAtAHugeViewScaleIsFilledNotScannedLineByLine)
{
    Layer* l = LayerAt(1, {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}});
    const int32_t loop[4] = {0, 1, 2, 3};
    LineStyle solid;
    Cotation_SetHatchRecord(&solid, nullptr, 0, 0, 0, 0);
    const struct {
        float scale;
        bool filled;
    } cases[] = {{FLT_MAX, false}, {1e5f, true}, {1e9f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        flCotationViewScale = c.scale;
        vtest::Canvas canvas(400, 300);
        Cotation_DrawHatchLines(canvas.dc, l, loop, 4, 45.0f, 600.0f, 0, 10.0f, &solid, 0, nullptr, 0, 0);
        // Inside the outline, a pixel from its edge.
        const int inside = CountInk(canvas, 152, 102, 248, 198), area = 96 * 96;
        if (c.filled)
            EXPECT_EQ(inside, area);
        else
            EXPECT_LT(inside, area / 2);
        EXPECT_EQ(CountInk(canvas, 0, 0, 400, 95) + CountInk(canvas, 0, 205, 400, 300), 0) << "nothing outside";
    }
    flCotationViewScale = FLT_MAX;

    // Whatever asks for them, lines far closer than the rounding of their
    // places are refused rather than scanned forever.
    ScanOutline outline;
    ASSERT_TRUE(outline.Build(l, loop, 4, 30.0f));
    long long spans = 0;
    EXPECT_FALSE(outline.Scan(outline.vmin, 1e-12, outline.vmin, outline.vmax,
                              [&](float, float, float, float, int) { ++spans; }));
    EXPECT_EQ(spans, 0);
}

// The dashes of a hatch pen's line style are copied into the record of each
// family, beside the family's origin and shift: they were cleared with the
// record, and a dashed hatch drew nothing at all.
TEST_F(CotationDrawTest, AHatchWithADashedPenDrawsItsDashes)
{
    EditLine_InitDefaultStyles();
    Layer* l = LayerAt(1, {{-50, -50, 0}, {50, -50, 0}, {50, 50, 0}, {-50, 50, 0}});
    CDS s = Style(COTATION_HATCH);
    int ink[2];
    for (int type : {0, 1}) {
        s.hatch.pen.iLineType = type;  // solid, then 2.5 mm dashes and gaps
        Cotation_FreeAll(l, 1);
        ASSERT_EQ(Make(l, s, 0, {0, 1, 2, 3}), 0);
        vtest::Canvas canvas(400, 300);
        Paint(canvas, l);
        ink[type] = CountInk(canvas, 150, 100, 250, 200);
    }
    Cotation_CDSFree(&s);
    LineStyle_SetAll(nullptr, 0);
    EXPECT_GT(ink[0], 400);
    EXPECT_GT(ink[1], ink[0] * 3 / 10) << "dashes drawn";
    EXPECT_LT(ink[1], ink[0] * 7 / 10) << "gaps left";
}

TEST_F(CotationDrawTest, EscapeStopsAtTheNextHundred)
{
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < 1000; i++)
        points.push_back({float(i % 40) * 9 - 180, float(i / 40) * 9 - 110, 0});
    Layer* l = LayerAt(1, points);
    CDS text = Style(COTATION_TEXT, "x");
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(Make(l, text, 1, {i}), i);
    Cotation_CDSFree(&text);
    // The first 250 belong to another view: the first check is at 300.
    for (int i = 0; i < 250; i++)
        l->pCotation[i].iView = VIEW_FRONT;
    PostMessage(nullptr, WM_COMMAND, CMD_TOOL_ABANDON, 0);
    vtest::Canvas canvas(400, 300);
    Paint(canvas, l);
    auto drawn = [&](int i) { return l->pCotation[i].ptFrame[1].x != l->pCotation[i].ptFrame[0].x; };
    EXPECT_TRUE(drawn(250));
    EXPECT_TRUE(drawn(299));
    EXPECT_FALSE(drawn(300));
    EXPECT_FALSE(drawn(999));
}

TEST_F(CotationDrawTest, PaintPipelineAndPrintingDrawThroughTheRegisteredPainter)
{
    Layer* l = LayerAt(1, {{-80, 0, 0}, {80, 0, 0}});
    CDS style = Style(COTATION_HORIZONTAL, "");
    style.extLine.pen.iLineType = 0;
    ASSERT_EQ(Make(l, style, 2, {0, 1}, {{0, 30, 0}}), 0);
    Cotation_CDSFree(&style);
    Layer_ClassifyScreenBoxes(&rectDrawWin);
    const RECT all{0, 0, 400, 300};
    auto row = [](const vtest::Canvas& c, int y) {
        int ink = 0;
        for (int x = 0; x < 400; x++)
            ink += c.px(x, y) != 0xFFFFFF;
        return ink;
    };
    vtest::Canvas before(400, 300);
    Draw_SetDimensionPainter(nullptr);  // as before the dimensions start, whatever a test before this one started
    Draw_PaintModel(nullptr, before.dc, &all, 0, &all);
    EXPECT_EQ(row(before, 120), 0);
    Cotation_Init();
    vtest::Canvas after(400, 300);
    Draw_PaintModel(nullptr, after.dc, &all, 0, &all);
    EXPECT_GT(row(after, 120), 150);  // the dimension line on y = 30

    // Printing: points mapped through the page layout at the print scale,
    // and no frame written.
    const POINT frame = l->pCotation[0].ptFrame[0];
    printLayout.flScaleX = printLayout.flScaleY = 0.5f;
    printLayout.flCentreH = printLayout.flCentreV = 0.0f;
    printLayout.flFrameH = printLayout.flFrameV = 0.0f;
    printLayout.iPageOffsetH = printLayout.iPageOffsetV = 0;
    bPrintAutoScale = 0;
    flPrintScale = 0.5f;
    vtest::Canvas page(400, 300);
    Paint(page, l, COTDRAW_PRINTING);
    EXPECT_GT(row(page, 60), 70);
    EXPECT_EQ(row(page, 120), 0);
    EXPECT_EQ(l->pCotation[0].ptFrame[0].x, frame.x);
    EXPECT_EQ(l->pCotation[0].ptFrame[0].y, frame.y);
}

TEST_F(CotationDrawTest, OneDimensionOfEachKindMatchesTheReference)
{
    ASSERT_EQ(Motif_ReadFile(VELMORA_SOURCE_DIR "/resources/VelmoraF.pat", &pMotif, &iNbMotif), 1);
    Layer* l = LayerAt(1, {{-180, 110, 0}, {-80, 120, 0},  {-150, 20, 0},   {-120, 80, 0},    // 0-3
                           {-20, 60, 0},   {60, 100, 0},   {-40, 0, 0},     {40, 30, 0},      // 4-7
                           {100, 20, 0},   {180, 20, 0},   {180, 100, 0},   {100, 100, 0},    // 8-11
                           {-180, -40, 0}, {-100, -40, 0}, {-100, -120, 0}, {-180, -120, 0},  // 12-15
                           {-60, -120, 0}, {20, -120, 0},  {-60, -40, 0},   {60, -60, 0},     // 16-19
                           {120, -100, 0}});
    // Segments under the fill, so that its contour shows.
    for (int i = 12; i < 16; i++)
        Vector_Add(l, i, i == 15 ? 12 : i + 1, 0, nullptr, 0, 0);
    Project(l);
    CDS s = Style(COTATION_HORIZONTAL);
    ASSERT_GE(Make(l, s, 2, {0, 1}, {{0, 135, 0}}), 0);
    s.iKind = COTATION_VERTICAL;
    ASSERT_GE(Make(l, s, 2, {2, 3}, {{-165, 0, 0}}), 0);
    s.iKind = COTATION_REAL;
    s.text.uLayout = (s.text.uLayout & ~uint32_t(LAYOUT_ROUND_MASK)) | LAYOUT_ROUND_NO_POINT;
    s.text.iDecimals = 1;
    ASSERT_GE(Make(l, s, 2, {4, 5}, {{-40, 90, 0}}), 0);
    s.iKind = COTATION_PROJECTED;
    s.line.iLeftEnd = 7;
    s.line.iRightEnd = 13;
    ASSERT_GE(Make(l, s, 2, {6, 7}, {{0, 0, 0}, {-1, -1, 0}, {0, -20, 0}}), 0);
    s.iKind = COTATION_HATCH;
    s.hatch.pen.iColor = 4;
    ASSERT_GE(Make(l, s, 0, {8, 9, 10, 11}), 0);
    s.iKind = COTATION_FILL;
    s.fill.uFlags = FILL_BACKGROUND | FILL_COLOUR | FILL_PATTERN | FILL_CONTOUR;
    s.fill.iFillColor = 7;
    s.fill.flPatternScale = 0.5f;
    ASSERT_GE(Make(l, s, 4, {12, 13, 14, 15}, {{-80, -30, 0}, {-60, -30, 0}}), 0);
    s.iKind = COTATION_ANGLE;
    s.text.iUnit = UNIT_DEG;
    s.text.iDecimals = 0;
    s.line.iLeftEnd = s.line.iRightEnd = 2;
    ASSERT_GE(Make(l, s, 0, {16, 17, 16, 18}, {{-10, -80, 0}}), 0);
    s.iKind = COTATION_TEXT;
    Cotation_CDSFree(&s);
    s.text.pText = Dup("Note \\I");
    s.designator.uFlags = DESIGNATOR_SPLINE | DESIGNATOR_HOOK;
    std::strcpy(szCotationIndex, "A");
    ASSERT_GE(Make(l, s, 1, {19}, {{90, -20, 0}, {110, -20, 0}}), 0);
    ASSERT_GE(Make(l, s, 1, {20}), 0);
    Cotation_CDSFree(&s);

    vtest::Canvas canvas(400, 300);
    Paint(canvas, l);
    EXPECT_TRUE(vtest::matchesReference(canvas.picture(), "dimensions/all_kinds.png"));
}

}  // namespace
