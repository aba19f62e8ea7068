// Blits: the ternary raster operations (named ones and the general
// evaluator), masked button drawing, monochrome conversions, stretching and
// blits inside one picture.
#include <gtest/gtest.h>

#include "tests/support/picture.h"

using vtest::Canvas;

namespace {

// Result of a blit with pattern P (brush), source S and destination D, one pixel.
uint32_t blitPixel(DWORD rop, COLORREF p, COLORREF s, COLORREF d)
{
    // The pattern operand comes from the brush selected into the destination context, so br is
    // selected there and the source canvas needs none.
    Canvas src(1, 1, s), dst(1, 1, d);
    HBRUSH br = CreateSolidBrush(p);
    HGDIOBJ old = SelectObject(dst.dc, br);
    EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, rop));
    // The old brush goes back first so that br is no longer selected anywhere when it is deleted.
    SelectObject(dst.dc, old);
    DeleteObject(br);
    return dst.px(0, 0);
}

// One operation and a model of it: expect computes the result with plain bitwise operators on
// 0x00RRGGBB values, and may leave rubbish in the top byte because the test masks it off.
struct RopCase {
    const char* name;
    DWORD rop;
    uint32_t (*expect)(uint32_t p, uint32_t s, uint32_t d);
};

class TernaryRops : public ::testing::TestWithParam<RopCase> {};

TEST_P(TernaryRops, CombinePatternSourceAndDestinationBitwise)
{
    // In the red channel P, S and D are 0xF0, 0xCC and 0xAA, whose bit columns run through all
    // eight combinations of three bits. The red result is therefore the operation's own truth
    // table: SRCAND gives 0xCC & 0xAA = 0x88, and DSPDxax gives ((0xF0 ^ 0xAA) & 0xCC) ^ 0xAA =
    // 0xE2, the byte found in its code 0x00E20746.
    const RopCase& rc = GetParam();
    // Colours as COLORREF; the picture holds them as 0x00RRGGBB.
    const COLORREF P = RGB(0xF0, 0x0F, 0x55), S = RGB(0xCC, 0x33, 0xA5), D = RGB(0xAA, 0x5A, 0x3C);
    // A COLORREF has red in its lowest byte, so red and blue change places: RGB(0xF0, 0x0F, 0x55)
    // is 0x00550FF0 and becomes 0xF00F55.
    auto xrgb = [](COLORREF c) {
        return static_cast<uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
    };
    // Models that use ~ set the top byte too: ~0xCC33A5 is 0xFF33CC5A, which must be cut to
    // 0x33CC5A to match a stored pixel.
    uint32_t want = rc.expect(xrgb(P), xrgb(S), xrgb(D)) & 0xFFFFFF;
    EXPECT_EQ(blitPixel(rc.rop, P, S, D), want) << rc.name;
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// RopCase. The names become test name suffixes, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Gdi, TernaryRops,
    ::testing::Values(
        RopCase{"SRCCOPY", SRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return s; }},
        RopCase{"SRCAND", SRCAND, [](uint32_t, uint32_t s, uint32_t d) { return s & d; }},
        RopCase{"SRCPAINT", SRCPAINT, [](uint32_t, uint32_t s, uint32_t d) { return s | d; }},
        RopCase{"SRCINVERT", SRCINVERT, [](uint32_t, uint32_t s, uint32_t d) { return s ^ d; }},
        RopCase{"SRCERASE", SRCERASE, [](uint32_t, uint32_t s, uint32_t d) { return s & ~d; }},
        RopCase{"NOTSRCCOPY", NOTSRCCOPY, [](uint32_t, uint32_t s, uint32_t) { return ~s; }},
        RopCase{"MERGEPAINT", MERGEPAINT, [](uint32_t, uint32_t s, uint32_t d) { return ~s | d; }},
        RopCase{"MERGECOPY", MERGECOPY, [](uint32_t p, uint32_t s, uint32_t) { return p & s; }},
        RopCase{"PATCOPY", PATCOPY, [](uint32_t p, uint32_t, uint32_t) { return p; }},
        RopCase{"PATPAINT", PATPAINT, [](uint32_t p, uint32_t s, uint32_t d) { return p | ~s | d; }},
        RopCase{"PATINVERT", PATINVERT, [](uint32_t p, uint32_t, uint32_t d) { return p ^ d; }},
        RopCase{"DSTINVERT", DSTINVERT, [](uint32_t, uint32_t, uint32_t d) { return ~d; }},
        RopCase{"BLACKNESS", BLACKNESS, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
        RopCase{"WHITENESS", WHITENESS, [](uint32_t, uint32_t, uint32_t) { return ~0u; }},
        // Operations without a name go through the truth-table evaluator.
        RopCase{"DSPDxax", 0x00E20746, [](uint32_t p, uint32_t s, uint32_t d) { return ((p ^ d) & s) ^ d; }},
        RopCase{"PSDPxax", 0x00B8074A, [](uint32_t p, uint32_t s, uint32_t d) { return ((d ^ p) & s) ^ p; }},
        RopCase{"DPSao", 0x00EA02E9, [](uint32_t p, uint32_t s, uint32_t d) { return (p & s) | d; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The first blit ORs the mask in: white turns the picture's pixels white and black keeps the
// background. The second ANDs the image in: white keeps what is there, and a colour over white
// gives that colour. The order matters. With the AND first, pixel 1 on RGB(12, 200, 99) would
// become 0x0C0000 and the OR would then turn it white instead of red.
TEST(GdiBlit, MaskThenImageDrawsAButtonOverAnyBackground)
{
    // 4 x 1 picture: transparent, red, transparent, blue; white where transparent.
    // The mask is white where the picture is, black elsewhere.
    Canvas image(4, 1, RGB(255, 255, 255)), mask(4, 1, RGB(0, 0, 0));
    image.bits[1] = 0xFF0000;
    image.bits[3] = 0x0000FF;
    mask.bits[1] = mask.bits[3] = 0xFFFFFF;
    // Black is the background on which the AND alone would lose the picture, since anything ANDed
    // with 0 stays 0.
    for (COLORREF bg : {RGB(255, 255, 255), RGB(12, 200, 99), RGB(0, 0, 0)}) {
        Canvas dst(4, 1, bg);
        BitBlt(dst.dc, 0, 0, 4, 1, mask.dc, 0, 0, SRCPAINT);
        BitBlt(dst.dc, 0, 0, 4, 1, image.dc, 0, 0, SRCAND);
        uint32_t b = (GetRValue(bg) << 16) | (GetGValue(bg) << 8) | GetBValue(bg);
        EXPECT_EQ(dst.px(0, 0), b);
        EXPECT_EQ(dst.px(1, 0), 0xFF0000u);
        EXPECT_EQ(dst.px(2, 0), b);
        EXPECT_EQ(dst.px(3, 0), 0x0000FFu);
    }
}

TEST(GdiBlit, MonochromeBitmapsFollowBackgroundAndTextColours)
{
    // Pixels 0, 1 and 3 hold the colour later set as the background; pixel 2 differs, so both
    // outcomes of the conversion occur.
    Canvas colour(4, 1, RGB(255, 0, 255));
    colour.bits[2] = 0x123456;
    HDC monoDc = CreateCompatibleDC(colour.dc);
    HBITMAP mono = CreateCompatibleBitmap(monoDc, 4, 1);  // a fresh memory DC is monochrome
    BITMAP info{};
    GetObject(mono, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // The new bitmap has to be selected before monoDc can draw into it; until then the context
    // holds its own default bitmap.
    HGDIOBJ old = SelectObject(monoDc, mono);
    // Colour to mono: the source's background colour becomes white.
    SetBkColor(colour.dc, RGB(255, 0, 255));
    BitBlt(monoDc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(monoDc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(monoDc, 2, 0), RGB(0, 0, 0));
    // Mono to colour: 0 takes the text colour, 1 the background colour.
    Canvas out(4, 1);
    // In this direction the two colours are read from the destination context, whereas the
    // conversion to mono read the source's. Pixel 0 was stored as 1 and comes out green; pixel 2
    // was stored as 0 and comes out blue.
    SetTextColor(out.dc, RGB(0, 0, 255));
    SetBkColor(out.dc, RGB(0, 255, 0));
    BitBlt(out.dc, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(out.px(0, 0), 0x00FF00u);
    EXPECT_EQ(out.px(2, 0), 0x0000FFu);
    SelectObject(monoDc, old);
    DeleteObject(mono);
    DeleteDC(monoDc);
}

TEST(GdiBlit, StretchMirrorsAndScales)
{
    Canvas src(2, 1);
    src.bits[0] = 0xFF0000;
    src.bits[1] = 0x00FF00;
    Canvas dst(4, 2);
    // Each source pixel grows to a 2 x 2 block, so columns 0 and 1 are red and columns 2 and 3 are
    // green in both rows.
    ASSERT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.px(1, 1), 0xFF0000u);
    EXPECT_EQ(dst.px(2, 0), 0x00FF00u);
    // A negative width runs leftwards from x = 3 and still covers columns 3 down to 0. Source
    // pixel 0 lands on columns 3 and 2, so the colours of row 0 swap sides.
    ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.px(0, 0), 0x00FF00u);
    EXPECT_EQ(dst.px(3, 0), 0xFF0000u);
}

TEST(GdiBlit, OverlappingCopyInsideOnePictureAndBadArguments)
{
    Canvas c(8, 1);
    for (int i = 0; i < 8; ++i)
        c.bits[i] = static_cast<uint32_t>(i);
    // Source and destination share columns 2 to 7. A plain left-to-right copy would read pixels it
    // had already overwritten and give 0, 1, 0, 1 and so on from column 2, where the check wants
    // 0, 1, 2, 3, 4, 5.
    BitBlt(c.dc, 2, 0, 6, 1, c.dc, 0, 0, SRCCOPY);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(c.px(i, 0), static_cast<uint32_t>(i - 2));
    EXPECT_FALSE(BitBlt(c.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));  // needs a source
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, c.dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(PatBlt(c.dc, -100, -100, 1000, 1000, BLACKNESS));  // clipped to the bitmap
    EXPECT_EQ(c.px(7, 0), 0u);
    EXPECT_TRUE(PatBlt(c.dc, INT32_MIN + 1, 0, INT32_MAX, INT32_MAX, WHITENESS));
    EXPECT_EQ(c.px(7, 0), 0xFFFFFFu);
    // INT32_MIN has no positive counterpart in 32 bits, so this width cannot be mirrored like the
    // -4 above, and the call must fail.
    EXPECT_FALSE(BitBlt(c.dc, 0, 0, INT32_MIN, 1, c.dc, 0, 0, SRCCOPY));
    // The source size asked for is 2^20 by 2^20, or 2^40 pixels, from an 8 x 1 bitmap; the call
    // must refuse it.
    EXPECT_FALSE(StretchBlt(c.dc, 0, 0, 8, 1, c.dc, 0, 0, 1 << 20, 1 << 20, SRCCOPY));
}

}  // namespace
