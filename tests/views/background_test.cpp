/*
 * Paints backgrounds into a small canvas in memory and reads single pixels back to check plain
 * fills, lightness gradients, the banded ramp and the split at the horizon. Expected colours are
 * computed from the same global palette that the drawing code uses, which is why it is selected
 * into the canvas before any test runs. Draw_Background takes its settings from the current point
 * of view, so tests change povPers and draw again.
 */
#include <set>

#include "skarnel/skarnel.h"

#include "views/background.h"
#include "views/pov.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"

namespace {

class BackgroundTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        hPalette = Palette_DefaultPalette();
        canvas = std::make_unique<vtest::Canvas>(40, 100, RGB(1, 2, 3));
        SelectPalette(canvas->dc, hPalette, FALSE);
        RealizePalette(canvas->dc);
        povPers = Pov{};
        Pov_SetDefaults(&povPers);
        // The drawing code reads through this pointer, so editing povPers between two draws is
        // enough to change the picture.
        pCurPov = &povPers;
    }
    void TearDown() override
    {
        // The canvas goes first, as its device context still has the palette selected.
        canvas.reset();
        DeleteObject(hPalette);
        hPalette = nullptr;
        HeadlessTest::TearDown();
    }
    static COLORREF Entry(int index)
    {
        PALETTEENTRY e{};
        GetPaletteEntries(hPalette, UINT(index), 1, &e);
        return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    // A COLORREF keeps red in its low byte while the canvas gives 0xRRGGBB, so RGB(1, 2, 3),
    // stored as 0x030201, becomes 0x010203.
    static uint32_t Px(COLORREF c) { return (uint32_t(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
    std::unique_ptr<vtest::Canvas> canvas;
};

TEST_F(BackgroundTest, FillKinds)
{
    const int red = 2;
    int h, l, s;
    Palette_RGBtoHLS(Entry(red), &h, &l, &s);
    struct Case {
        int kind;
        int top, bottom;  // rows filled
        int lightTop, lightBottom;
    };
    // Over 100 rows the last one is at 240 x 99 / 100 = 237 in whole numbers; the reverse gradient
    // ends at 240 - 237 = 3.
    const Case cases[] = {
        {1, 10, 11, 0, 0},  // height 1: the starting lightness of the kind
        {2, 10, 11, 240, 240},
        {1, 0, 100, 0, 237},  // dark at the top, nearly 240 at the bottom
        {2, 0, 100, 240, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // White marks what was not painted, and it has to be restored because the cases overlap.
        PatBlt(canvas->dc, 0, 0, 40, 100, WHITENESS);
        RECT r = {5, c.top, 35, c.bottom};
        Shade_FillBackground(canvas->dc, &r, red, c.kind);
        EXPECT_EQ(canvas->px(20, c.top), Px(Palette_HLStoRGB(h, c.lightTop, s)));
        EXPECT_EQ(canvas->px(20, c.bottom - 1), Px(Palette_HLStoRGB(h, c.lightBottom, s)));
        EXPECT_EQ(canvas->px(4, c.top), 0xFFFFFFu);  // the rectangle's own columns only
        EXPECT_EQ(canvas->px(35, c.top), 0xFFFFFFu);
        if (c.top > 0) {
            EXPECT_EQ(canvas->px(20, c.top - 1), 0xFFFFFFu);
        }
    }
    RECT all = {0, 0, 40, 100};
    Shade_FillBackground(canvas->dc, &all, red, 0);
    EXPECT_EQ(canvas->px(0, 99), Px(Entry(red)));
    PatBlt(canvas->dc, 0, 0, 40, 100, WHITENESS);
    // A kind with no fill of its own paints nothing.
    Shade_FillBackground(canvas->dc, &all, red, 7);
    EXPECT_EQ(canvas->px(20, 50), 0xFFFFFFu);
}

TEST_F(BackgroundTest, RampHasFifteenBandsAndStopsShortOfTheSecondColour)
{
    RECT r = {0, 0, 40, 100};
    Shade_FillRamp(canvas->dc, &r, 0, 0, 0, 0, 240, 0);
    // A set keeps distinct colours, so its size is the number of bands; zero saturation makes them
    // all greys.
    std::set<uint32_t> bands;
    for (int y = 0; y < 100; ++y)
        bands.insert(canvas->px(10, y));
    EXPECT_EQ(bands.size(), 15u);
    EXPECT_EQ(canvas->px(10, 0), 0u);
    // 240 x 14 / 15: the last band is one step short of the second colour.
    EXPECT_EQ(canvas->px(10, 99), Px(Palette_HLStoRGB(0, 224, 0)));
}

TEST_F(BackgroundTest, HorizonSplitsTheTwoGradients)
{
    povPers.iBackgroundKind = 2;
    // The lower part takes 30 of the 100 rows, so the upper colour ends at row 69 and the lower
    // one starts at row 70.
    povPers.iHorizonShare = 30;
    povPers.iBackColor1 = 2;
    povPers.iBackColor2 = 4;
    povPers.iUpperRamp = 0;
    povPers.iLowerRamp = 0;
    RECT all = {0, 0, 40, 100};
    Draw_Background(&all, canvas->dc);
    EXPECT_EQ(canvas->px(20, 69), Px(Entry(2)));
    EXPECT_EQ(canvas->px(20, 70), Px(Entry(4)));
    // Ramps: the top starts at colour A, the bottom part ends short of colour B.
    povPers.iBackgroundKind = 1;
    Draw_Background(&all, canvas->dc);
    int h, l, sat;
    Palette_RGBtoHLS(Entry(2), &h, &l, &sat);
    // The expected colour goes through HLS and back, as a ramp's does, since rounding may move it
    // off the palette entry.
    EXPECT_EQ(canvas->px(20, 0), Px(Palette_HLStoRGB(h, l, sat)));
    EXPECT_NE(canvas->px(20, 99), Px(Entry(4)));
    // No clipboard picture: kind 5 leaves the background as it was.
    PatBlt(canvas->dc, 0, 0, 40, 100, WHITENESS);
    povPers.iBackgroundKind = 5;
    Draw_Background(&all, canvas->dc);
    EXPECT_EQ(canvas->px(20, 50), 0xFFFFFFu);
}

}  // namespace
