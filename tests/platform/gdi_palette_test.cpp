// Logical palettes: palette-index colours read the selected palette when
// drawing, so a changed entry changes later drawing; nearest-entry lookups
// and bounds.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/picture.h"

using vtest::Canvas;

namespace {

// Builds n entries in which entry i is (i, 255 - i, 7), so a colour reveals its index. n must fit
// the 16-bit count. LOGPALETTE already contains one entry, so the buffer has room to spare, and it
// can go on return because CreatePalette copies the entries.
HPALETTE makePalette(int n)
{
    std::vector<uint8_t> mem(sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(mem.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(n);
    for (int i = 0; i < n; ++i)
        lp->palPalEntry[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
    return CreatePalette(lp);
}

TEST(GdiPalette, PaletteIndexBrushPaintsTheEntryAsItIsWhenDrawn)
{
    HPALETTE pal = makePalette(256);
    ASSERT_NE(pal, nullptr);
    Canvas c(4, 1);
    HPALETTE old = SelectPalette(c.dc, pal, FALSE);
    EXPECT_EQ(RealizePalette(c.dc), 256u);
    // The brush keeps index 40 and not a colour. The first fill finds (40, 215, 7); after the
    // entry is changed the same brush paints (200, 100, 50), which is 0xC86432.
    HBRUSH br = CreateSolidBrush(PALETTEINDEX(40));
    RECT r{0, 0, 2, 1};
    FillRect(c.dc, &r, br);
    EXPECT_EQ(c.px(0, 0), (40u << 16) | (215u << 8) | 7u);
    PALETTEENTRY e{200, 100, 50, 0};
    EXPECT_EQ(SetPaletteEntries(pal, 40, 1, &e), 1u);
    RECT r2{2, 0, 4, 1};
    FillRect(c.dc, &r2, br);
    EXPECT_EQ(c.px(2, 0), 0xC86432u);
    EXPECT_EQ(c.px(0, 0), (40u << 16) | (215u << 8) | 7u);  // what was drawn stays
    // Pens and pixels read the palette the same way.
    SetPixel(c.dc, 3, 0, PALETTEINDEX(2));
    EXPECT_EQ(c.px(3, 0), (2u << 16) | (253u << 8) | 7u);
    // The previous palette is selected again so that pal is free to be deleted.
    SelectPalette(c.dc, old, FALSE);
    DeleteObject(br);
    DeleteObject(pal);
}

TEST(GdiPalette, NearestIndexAndEntryBounds)
{
    HPALETTE pal = makePalette(16);
    // Entry 11 is (11, 244, 7), off by 2 in blue alone; its neighbours also miss in red and green.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(11, 244, 9)), 11u);
    PALETTEENTRY out[20];
    // Of 16 entries, 6 remain from index 10, so the request for 20 is cut short. Starting at 16
    // leaves none, and a null buffer asks for the total.
    EXPECT_EQ(GetPaletteEntries(pal, 10, 20, out), 6u);
    EXPECT_EQ(GetPaletteEntries(pal, 16, 1, out), 0u);
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 16u);
    EXPECT_EQ(SetPaletteEntries(pal, 20, 1, out), 0u);
    // An index past the palette's end reads entry 0.
    Canvas c(1, 1);
    SelectPalette(c.dc, pal, FALSE);
    SetPixel(c.dc, 0, 0, PALETTEINDEX(300));
    EXPECT_EQ(c.px(0, 0), (0u << 16) | (255u << 8) | 7u);
    SelectPalette(c.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(pal);
    EXPECT_EQ(GetNearestPaletteIndex(pal, 0), CLR_INVALID);
    // The version must be 0x300, as makePalette sets it; 0x200 is refused.
    LOGPALETTE bad{0x200, 1, {{0, 0, 0, 0}}};
    EXPECT_EQ(CreatePalette(&bad), nullptr);
}

}  // namespace
