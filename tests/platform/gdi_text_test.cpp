// Text: faces mapped to installed fonts, two-colour glyphs, alignment,
// escapement, extents and metrics, DrawText layout and prefixes,
// Windows-1252 characters and font enumeration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/picture.h"

using vtest::Canvas;

namespace {

// Starts inside out, so that the first ink pixel sets all four sides. `right` and `bottom` are
// exclusive: a single pixel at (3, 4) gives 3, 4, 4, 5. Without ink `right` stays -1, which is
// what `empty` tests.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Any pixel that differs from `paper` counts as ink, so the box is of use only on a canvas with a
// plain background.
Box inkBox(const Canvas& c, uint32_t paper = 0xFFFFFF)
{
    Box b;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (c.px(x, y) != paper) {
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    return b;
}

// A negative height asks for the character height without internal leading. `escapement` is in
// tenths of a degree and is passed as the orientation too, so that the glyphs turn with their
// line.
HFONT font(const char* face, int height, int escapement = 0, int weight = FW_NORMAL, bool underline = false)
{
    return CreateFont(height, 0, escapement, escapement, weight, 0, underline, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

TEST(GdiText, GlyphsUseOnlyTheTextColourAndFitTheExtent)
{
    Canvas c(200, 40);
    HFONT f = font("Arial", -16);
    HGDIOBJ old = SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(200, 0, 0));
    const char* s = "Velmora 5.2 gjq";
    ASSERT_TRUE(TextOut(c.dc, 10, 5, s, static_cast<int>(std::strlen(s))));
    // Glyphs are not smoothed: a pixel is either paper or exactly the text colour, where red 200
    // reads back as 0xC8 in the top byte of 0xRRGGBB.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            ASSERT_TRUE(c.px(x, y) == 0xFFFFFF || c.px(x, y) == 0xC80000) << x << "," << y;
    SIZE sz;
    ASSERT_TRUE(GetTextExtentPoint32(c.dc, s, static_cast<int>(std::strlen(s)), &sz));
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(c.dc, &tm));
    EXPECT_EQ(sz.cy, tm.tmHeight);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    // The requested height of -16 comes back as the cell height less its internal leading.
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 16);
    Box b = inkBox(c);
    ASSERT_FALSE(b.empty());
    EXPECT_GE(b.left, 10);
    // One pixel of overhang past the advance width is allowed on the right.
    EXPECT_LE(b.right, 10 + sz.cx + 1);
    EXPECT_GE(b.top, 5);
    EXPECT_LE(b.bottom, 5 + tm.tmHeight);
    // Extents add up character by character.
    SIZE a, v, av;
    GetTextExtentPoint32(c.dc, "A", 1, &a);
    GetTextExtentPoint32(c.dc, "V", 1, &v);
    GetTextExtentPoint32(c.dc, "AV", 2, &av);
    // "AV" is a pair that kerning would pull together; the plain extent must not do so.
    EXPECT_EQ(av.cx, a.cx + v.cx);
    SelectObject(c.dc, old);
    DeleteObject(f);
}

TEST(GdiText, EscapementOf900RunsUpward)
{
    Canvas c(60, 200);
    HFONT f = font("Arial", -16, 900);
    // 900 tenths are 90 degrees anticlockwise, so from (20, 180) the text runs towards smaller y.
    SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    const char* s = "Upward text";
    TextOut(c.dc, 20, 180, s, static_cast<int>(std::strlen(s)));
    Box b = inkBox(c);
    ASSERT_FALSE(b.empty());
    // Text lying flat would be wider than tall, so the ratio shows that the line really turned.
    // The limits below also pin its direction: it ends near y = 180 and reaches above 120.
    EXPECT_GT(b.bottom - b.top, 3 * (b.right - b.left));
    EXPECT_LE(b.bottom, 181);
    EXPECT_LT(b.top, 120);
    EXPECT_GE(b.left, 19);  // the glyph tops face left of the baseline; TA_TOP puts them at x = 20
    // Puts a stock font into the DC first, because an object should not be deleted while it is
    // selected.
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(GdiText, AlignmentMovesTheStringAroundItsReferencePoint)
{
    struct Case {
        UINT align;
        int expectLeftOf;  // ink box centre relative to x = 100: -1 left, 0 around, 1 right
    } cases[] = {{TA_LEFT, 1}, {TA_RIGHT, -1}, {TA_CENTER, 0}};
    for (const Case& k : cases) {
        Canvas c(200, 40);
        HFONT f = font("Times New Roman", -14);
        SelectObject(c.dc, f);
        // With TA_BASELINE the y passed to TextOut is that of the baseline, not of the top of the
        // cell.
        SetTextAlign(c.dc, k.align | TA_BASELINE);
        TextOut(c.dc, 100, 25, "Mmmmmm", 6);
        Box b = inkBox(c);
        // Used for TA_CENTER only; the other two alignments are checked by the edge that has to
        // touch x = 100.
        int mid = (b.left + b.right) / 2;
        if (k.expectLeftOf > 0) {
            EXPECT_GE(b.left, 99);
        } else if (k.expectLeftOf < 0) {
            EXPECT_LE(b.right, 101);
        } else {
            EXPECT_NEAR(mid, 100, 2);
        }
        EXPECT_LE(b.bottom, 25 + 4);  // baseline alignment: the ink sits on y = 25
        // The letters have no descenders and `bottom` is exclusive, so ink ending just above the
        // baseline gives about 25.
        EXPECT_GE(b.bottom, 24);
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(f);
    }
}

TEST(GdiText, OpaqueBackgroundFillsTheCellAndUnderlineSitsBelowTheBaseline)
{
    // Blue paper, yellow cell and black ink are three different colours, so each pixel tells
    // whether it was left alone, filled or drawn on.
    Canvas c(100, 30, RGB(0, 0, 255));
    HFONT f = font("Courier New", -12, 0, FW_BOLD, true);
    SelectObject(c.dc, f);
    SetBkColor(c.dc, RGB(255, 255, 0));
    SetBkMode(c.dc, OPAQUE);
    SetTextColor(c.dc, RGB(0, 0, 0));
    TextOut(c.dc, 5, 5, "iW", 2);
    SIZE sz;
    GetTextExtentPoint32(c.dc, "iW", 2, &sz);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    EXPECT_EQ(c.px(5, 5), 0xFFFF00u);
    // The cell covers `sz.cx` by `sz.cy` pixels from (5, 5). Its last corner is yellow, and the
    // first column past it is still blue.
    EXPECT_EQ(c.px(5 + sz.cx - 1, 5 + sz.cy - 1), 0xFFFF00u);
    EXPECT_EQ(c.px(5 + sz.cx, 5), 0x0000FFu);
    // Courier New is fixed pitch: i and W advance the same.
    SIZE i, w;
    GetTextExtentPoint32(c.dc, "i", 1, &i);
    GetTextExtentPoint32(c.dc, "W", 1, &w);
    EXPECT_EQ(i.cx, w.cx);
    // The flag's name misleads: TMPF_FIXED_PITCH is set for variable pitch fonts, so 0 is the
    // right answer for a fixed one.
    EXPECT_EQ(tm.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
    // The underline: a full row of ink below the baseline.
    int row = -1;
    // Row 5 + `tmAscent` is the first below the baseline. The search ends at the first row that is
    // black over the whole width, and `row` stays -1 if there is none, which fails the check after
    // it.
    for (int y = 5 + tm.tmAscent; y < 5 + tm.tmHeight && row < 0; ++y) {
        bool full = true;
        for (int x = 5; x < 5 + sz.cx; ++x)
            full &= c.px(x, y) == 0;
        if (full)
            row = y;
    }
    EXPECT_GE(row, 5 + tm.tmAscent);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(GdiText, DrawTextLaysOutLinesCentresAndUnderlinesPrefixes)
{
    Canvas c(120, 60);
    HFONT f = font("MS Sans Serif", -11);
    SelectObject(c.dc, f);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc, &tm);
    RECT calc{0, 0, 0, 0};
    // DT_CALCRECT draws nothing: it stores the measured size in `calc` and returns the height. The
    // width is that of the widest line, "three". The canvas stays blank for the ink box below.
    EXPECT_EQ(DrawText(c.dc, "one\ntwo\nthree", -1, &calc, DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(calc.bottom, 3 * tm.tmHeight);
    SIZE three;
    GetTextExtentPoint32(c.dc, "three", 5, &three);
    EXPECT_EQ(calc.right, three.cx);

    RECT r{0, 0, 120, 60};
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawText(c.dc, "Centre", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    Box b = inkBox(c);
    EXPECT_NEAR((b.left + b.right) / 2, 60, 2);
    EXPECT_NEAR((b.top + b.bottom) / 2, 30, 3);

    // "&File": F underlined, the ampersand not drawn; "&&" draws one ampersand.
    Canvas p(60, 20), q(60, 20);
    SelectObject(p.dc, f);
    SelectObject(q.dc, f);
    RECT pr{0, 0, 60, 20};
    DrawText(p.dc, "&File", -1, &pr, DT_SINGLELINE);
    DrawText(q.dc, "File", -1, &pr, DT_SINGLELINE);
    SIZE fw;
    GetTextExtentPoint32(p.dc, "F", 1, &fw);
    // The row in which the prefix underline is expected. It must be black under the F and white
    // beyond its advance.
    int uy = tm.tmAscent + 1;
    EXPECT_EQ(p.px(1, uy), 0u);
    EXPECT_EQ(p.px(fw.cx + 2, uy), 0xFFFFFFu);
    int diff = 0;
    // Outside the underline row both canvases must agree. If the ampersand took up any width,
    // "File" would be shifted and differ here.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            diff += (p.px(x, y) != q.px(x, y)) && y != uy;
    EXPECT_EQ(diff, 0);
    RECT wide{0, 0, 0, 0};
    DrawText(p.dc, "a&&b", -1, &wide, DT_CALCRECT | DT_SINGLELINE);
    SIZE amp;
    // GetTextExtentPoint32 does not treat ampersands specially, so "a&b" measures the text that
    // "a&&b" should turn into.
    GetTextExtentPoint32(p.dc, "a&b", 3, &amp);
    EXPECT_EQ(wide.right, amp.cx);
    // A line too wide ends in an ellipsis inside the rectangle.
    RECT el{0, 0, 30, 20};
    DrawText(c.dc, "Abandonner action", -1, &el, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_LE(el.right, 30);
    // Word break keeps lines within the rectangle.
    RECT narrow{0, 0, 40, 0};
    DrawText(c.dc, "one two three four", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    // DT_WORDBREAK keeps the width and lengthens the rectangle downwards, so the bottom counts the
    // lines: at least three in 40 pixels.
    EXPECT_GE(narrow.bottom, 3 * tm.tmHeight);
    EXPECT_LE(narrow.right, 40);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(p.dc, GetStockObject(SYSTEM_FONT));
    SelectObject(q.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST(GdiText, FacesMapToMetricCompatibleFontsAndCp1252Draws)
{
    Canvas c(80, 30);
    HFONT arial = font("Arial", -20), sans = font("MS Sans Serif", -20), odd = font("No Such Face", -20);
    SIZE a, s, o;
    SelectObject(c.dc, arial);
    GetTextExtentPoint32(c.dc, "Hello", 5, &a);
    SelectObject(c.dc, sans);
    GetTextExtentPoint32(c.dc, "Hello", 5, &s);
    // Both names must lead to fonts with the same widths.
    EXPECT_EQ(a.cx, s.cx);
    SelectObject(c.dc, odd);
    EXPECT_TRUE(GetTextExtentPoint32(c.dc, "Hello", 5, &o));  // the fallback face still measures
    EXPECT_GT(o.cx, 0);
    SelectObject(c.dc, arial);
    SetBkMode(c.dc, TRANSPARENT);
    TextOut(c.dc, 5, 2, "\x80\xE9", 2);  // euro sign, e acute
    EXPECT_FALSE(inkBox(c).empty());
    int families = 0;
    // The callback is a plain function pointer, so the lambda cannot capture; the counter travels
    // as the LPARAM. Returning 1 asks for the next font, where 0 would stop and hide a duplicate.
    EnumFontFamilies(
        c.dc, "Liberation Sans",
        [](const LOGFONT* lf, const TEXTMETRIC*, DWORD type, LPARAM n) {
            EXPECT_STREQ(lf->lfFaceName, "Liberation Sans");
            EXPECT_EQ(type, TRUETYPE_FONTTYPE);
            ++*reinterpret_cast<int*>(n);
            return 1;
        },
        reinterpret_cast<LPARAM>(&families));
    EXPECT_EQ(families, 1);
    int classic = 0;
    // The classic name must be enumerated as well, and also just once.
    EnumFontFamilies(
        c.dc, "Arial",
        [](const LOGFONT*, const TEXTMETRIC* tm, DWORD, LPARAM n) {
            EXPECT_GT(tm->tmHeight, 0);
            ++*reinterpret_cast<int*>(n);
            return 1;
        },
        reinterpret_cast<LPARAM>(&classic));
    EXPECT_EQ(classic, 1);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    for (HFONT f : {arial, sans, odd})
        DeleteObject(f);
    // A null DC and a null string must be reported as failures.
    EXPECT_FALSE(TextOut(nullptr, 0, 0, "x", 1));
    EXPECT_FALSE(GetTextExtentPoint32(c.dc, nullptr, 3, &a));
}

TEST(GdiText, SampleMatchesItsReferencePicture)
{
    Canvas c(160, 60);
    // The third font is turned by 45 degrees, so its text rises to the right from its starting
    // point near the lower edge.
    HFONT f1 = font("Arial", -13), f2 = font("Times New Roman", -15, 0, FW_BOLD), f3 = font("Courier New", -12, 450);
    SelectObject(c.dc, f1);
    SetBkMode(c.dc, TRANSPARENT);
    // TextOut takes the length as a number, so a changed string needs its count changed too. The
    // transparent background set above stays in force for all three fonts.
    TextOut(c.dc, 4, 2, "Cotation 12,5 mm", 16);
    SelectObject(c.dc, f2);
    SetTextColor(c.dc, RGB(0, 0, 160));
    TextOut(c.dc, 4, 20, "Rabattement", 11);
    SelectObject(c.dc, f3);
    SetTextColor(c.dc, RGB(160, 0, 0));
    TextOut(c.dc, 110, 55, "45 deg", 6);
    EXPECT_TRUE(vtest::matchesReference(c.picture(), "platform/gdi/text_sample.png"));
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    for (HFONT f : {f1, f2, f3})
        DeleteObject(f);
}

}  // namespace
