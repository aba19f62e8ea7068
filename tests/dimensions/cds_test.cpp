// The dimension style record: its defaults, its stored bytes (checked
// against offsets taken from the layout, not from the serialiser), the
// preferences values and their damaged forms, the settling of undefined
// fields, the way blocks travel between a record and a dimension, and the
// restyling and merging rules field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/utils.h"

#include "tests/dimensions/dim_fixture.h"

namespace {

class CdsTest : public dimtest::DimTest {
  protected:
    void SetUp() override
    {
        dimtest::DimTest::SetUp();
        const std::string name = std::string("Software\\Quillon\\VelmoraTest\\") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(RegCreateKey(HKEY_CURRENT_USER, name.c_str(), &key), ERROR_SUCCESS);
    }
    void TearDown() override
    {
        RegDeleteValue(key, "Cotation Dialog Set 2");
        RegDeleteValue(key, "Cotation Dialog Set Text");
        RegCloseKey(key);
        dimtest::DimTest::TearDown();
    }
    static int32_t I32(const uint8_t* b, int at) { return LoadInt32(b + at); }
    static float F32(const uint8_t* b, int at) { return LoadFloat(b + at); }
    HKEY key = nullptr;
};

TEST_F(CdsTest, DefaultsLandAtTheirStoredOffsets)
{
    CDS cds;
    Cotation_CDSInit(&cds);
    ASSERT_STREQ(cds.text.pText, "\\M \\U");
    uint8_t b[CDS_STORED_SIZE];
    Cotation_CDSToStored(&cds, b);
    // Text style at 4: size, font (size, face, height, style), colour, units,
    // the text marker, decimals, slant, layout.
    EXPECT_EQ(I32(b, 4), 76);
    EXPECT_EQ(I32(b, 8), 44);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 12), "Arial");
    EXPECT_EQ(F32(b, 44), 12.0f);
    EXPECT_NE(I32(b, 64), 0);
    EXPECT_EQ(I32(b, 68), 2);
    EXPECT_EQ(I32(b, 76), 0x4461);
    // Tolerance at 80: height at 124, texts at 132 and 143, alignment at 156.
    EXPECT_EQ(F32(b, 124), 6.0f);
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 132), "0.01");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 143), "0.02");
    EXPECT_EQ(I32(b, 156), 2);
    // Dimension line at 160: pen type 1 width 10, ends 2, arrow 17/350,
    // reserved -1 -1 0.
    EXPECT_EQ(I32(b, 172), 1);
    EXPECT_EQ(F32(b, 176), 10.0f);
    EXPECT_EQ(I32(b, 180), 2);
    EXPECT_EQ(F32(b, 188), 17.0f);
    EXPECT_EQ(F32(b, 192), 350.0f);
    EXPECT_EQ(I32(b, 204), -1);
    EXPECT_EQ(I32(b, 212), 0);
    EXPECT_EQ(I32(b, 244), 0x16);  // extension lines: fixed length, both shown
    EXPECT_EQ(I32(b, 312), 1);     // designator: polyline
    EXPECT_EQ(I32(b, 316), 0);     // and no points
    EXPECT_EQ(I32(b, 348), 74);    // fill brush
    EXPECT_EQ(F32(b, 408), 1.0f);  // pattern scale
    EXPECT_EQ(I32(b, 428), 4);     // fill with a colour
    EXPECT_EQ(I32(b, 456), 1);     // frame block
    EXPECT_EQ(F32(b, 460), 10.0f);
    // Hatch at 464: families of 92 bytes from 484; dy at +84, angle at +88.
    EXPECT_EQ(I32(b, 464), 304);
    EXPECT_EQ(I32(b, 484 + 68), 1);
    EXPECT_EQ(F32(b, 484 + 84), 600.0f);
    EXPECT_EQ(F32(b, 484 + 88), 45.0f);
    EXPECT_EQ(F32(b, 576 + 76), 300.0f);  // the second family's y0
    EXPECT_EQ(F32(b, 668 + 84), 0.0f);
    Cotation_CDSFree(&cds);
}

TEST_F(CdsTest, HandMadeRecordReadsBack)
{
    uint8_t b[CDS_STORED_SIZE] = {};
    StoreInt32(b + 0, COTATION_HATCH);
    StoreInt32(b + 4, 76);
    std::memcpy(b + 12, "Courier New", 11);
    StoreFloat(b + 44, 9.5f);
    StoreInt32(b + 48, FONT_BOLD | (FONT_ITALIC << 1));
    StoreInt32(b + 64, 0);   // no text follows
    StoreInt32(b + 320, 7);  // a count of leader points means nothing on its own
    std::memcpy(b + 352, "ANSI31", 6);
    StoreFloat(b + 484 + 84, 250.0f);
    StoreInt32(b + 764, HATCH_ORIGIN);
    StoreFloat(b + 772, -3.0f);

    CDS cds;
    std::memset(&cds, 0, sizeof cds);
    EXPECT_EQ(Cotation_CDSFromStored(&cds, b), 0);
    EXPECT_EQ(cds.iKind, COTATION_HATCH);
    EXPECT_STREQ(cds.text.font.szFace, "Courier New");
    EXPECT_EQ(cds.text.font.flHeight, 9.5f);
    EXPECT_EQ(cds.text.font.uStyle, uint32_t(FONT_BOLD | (FONT_ITALIC << 1)));
    EXPECT_EQ(cds.text.pText, nullptr);
    EXPECT_EQ(cds.designator.iNbPoint, 0);
    EXPECT_STREQ(cds.fill.szPattern, "ANSI31");
    EXPECT_EQ(cds.hatch.family[0].flDy, 250.0f);
    EXPECT_EQ(cds.hatch.uFlags, uint32_t(HATCH_ORIGIN));
    EXPECT_EQ(cds.flDisplacement[1], -3.0f);
    // A face that fills its field reads back ended inside it.
    std::memset(b + 12, 'x', 32);
    Cotation_CDSFromStored(&cds, b);
    EXPECT_EQ(std::strlen(cds.text.font.szFace), 31u);
}

TEST_F(CdsTest, PreferenceValuesRoundTripAndDamagedOnesGiveDefaults)
{
    CDS style;
    Cotation_CDSInit(&style);
    style.iKind = COTATION_FILL;
    style.fill.iBrush = 12;
    Cotation_CDSFree(&style);
    style.text.pText = Dup("\\M cm\xB2");
    ASSERT_EQ(Cotation_WriteStoredStyle(key, &style), 1);
    CDS back;
    Cotation_ReadStoredStyle(key, &back);
    EXPECT_EQ(back.iKind, COTATION_FILL);
    EXPECT_EQ(back.fill.iBrush, 12);
    EXPECT_STREQ(back.text.pText, "\\M cm\xB2");
    Cotation_CDSFree(&back);

    // The marker says a text follows but the text value is gone: empty text.
    RegDeleteValue(key, "Cotation Dialog Set Text");
    Cotation_ReadStoredStyle(key, &back);
    ASSERT_NE(back.text.pText, nullptr);
    EXPECT_STREQ(back.text.pText, "");
    Cotation_CDSFree(&back);

    // Without a text nothing is written for it and none is read.
    Cotation_CDSFree(&style);
    ASSERT_EQ(Cotation_WriteStoredStyle(key, &style), 1);
    Cotation_ReadStoredStyle(key, &back);
    EXPECT_EQ(back.text.pText, nullptr);
    EXPECT_EQ(back.fill.iBrush, 12);
    Cotation_CDSFree(&back);

    // Records of another size are not read: the defaults instead.
    for (DWORD size : {779u, 781u, 4u}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size, 0x55);
        ASSERT_EQ(RegSetValueEx(key, "Cotation Dialog Set 2", 0, REG_BINARY, bytes.data(), size), ERROR_SUCCESS);
        Cotation_ReadStoredStyle(key, &back);
        EXPECT_EQ(back.iKind, 0);
        EXPECT_EQ(back.fill.iBrush, 74);
        EXPECT_STREQ(back.text.pText, "\\M \\U");
        Cotation_CDSFree(&back);
    }
    Cotation_ReadStoredStyle(nullptr, &back);
    EXPECT_EQ(back.line.flArrowLength, 350.0f);
    Cotation_CDSFree(&back);
}

TEST_F(CdsTest, FillUndefinedSettlesEachFieldOnItsOwn)
{
    CDS cds;
    Cotation_CDSInit(&cds);
    cds.fill.uFlags = FILL_BACKGROUND | FILL_BRUSH | FILL_TRANSPARENT | FILL_PATTERN_ORIGIN | FILL_CONTOUR |
                      (FILL_FORCED_CONTOUR << 1);
    cds.extLine.uFlags = EXTLINE_DISTANCE | (EXTLINE_LEFT << 1) | (EXTLINE_RIGHT << 1);
    cds.line.pen.flWidth = CDS_UNDEF_WIDTH;
    cds.line.flArrowLength = CDS_UNDEF_FLOAT;
    cds.text.iColor = CDS_UNDEF_INT;
    cds.text.uLayout &= ~uint32_t(LAYOUT_ALIGN_MASK);
    cds.text.font.szFace[0] = 0;
    std::strcpy(cds.tolerance.szUpper, "");
    cds.text.pText[0] = 0;  // an empty text is a text
    ASSERT_EQ(Cotation_CDSFillUndefined(&cds), 1);
    EXPECT_EQ(cds.fill.uFlags,
              uint32_t(FILL_BACKGROUND | FILL_BRUSH | FILL_TRANSPARENT | FILL_PATTERN_ORIGIN | FILL_CONTOUR));
    EXPECT_EQ(cds.extLine.uFlags, uint32_t(EXTLINE_DISTANCE | EXTLINE_LEFT | EXTLINE_RIGHT));
    EXPECT_EQ(cds.line.pen.flWidth, 10.0f);
    EXPECT_EQ(cds.line.flArrowLength, 350.0f);
    EXPECT_EQ(cds.text.iColor, 0);
    EXPECT_EQ(cds.text.uLayout & LAYOUT_ALIGN_MASK, uint32_t(LAYOUT_LEFT));
    EXPECT_STREQ(cds.text.font.szFace, "Arial");
    EXPECT_STREQ(cds.tolerance.szUpper, "");  // tolerance texts are left alone
    EXPECT_STREQ(cds.text.pText, "");
    Cotation_CDSFree(&cds);
    Cotation_CDSFillUndefined(&cds);
    EXPECT_STREQ(cds.text.pText, "\\M \\U");
    Cotation_CDSFree(&cds);
}

TEST_F(CdsTest, BlocksTravelBetweenRecordAndDimensionByKind)
{
    Layer* l = LayerAt(1, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    // A hatch read into a record and written back is unchanged, whatever
    // the record held before.
    CDS hatch = Style(COTATION_HATCH);
    hatch.hatch.family[2].flDy = 333.0f;
    hatch.hatch.pen.iColor = 5;
    const int h = Make(l, hatch, 0, {0, 1, 2, 3});
    ASSERT_GE(h, 0);
    std::vector<uint8_t> before(l->pCotation[h].pExt, l->pCotation[h].pExt + 304);
    CDS other = Style(COTATION_HORIZONTAL);
    other.text.font.flHeight = 40.0f;
    Cotation_CotationToCDS(&l->pCotation[h], &other, 1);
    EXPECT_EQ(other.hatch.family[2].flDy, 333.0f);
    EXPECT_EQ(other.text.font.flHeight, 40.0f);  // a hatch carries no text block
    Cotation_CDSToCotation(&other, &l->pCotation[h]);
    EXPECT_EQ(std::vector<uint8_t>(l->pCotation[h].pExt, l->pCotation[h].pExt + 304), before);

    // A text dimension keeps its leader points when a style is written into it.
    CDS text = Style(COTATION_TEXT, "note");
    const int t = Make(l, text, 1, {0}, {{5, 5, 0}, {8, 5, 0}});
    ASSERT_GE(t, 0);
    ASSERT_EQ(Cotation_GetPointCount(&l->pCotation[t]), 2);
    CDS plain = Style(COTATION_TEXT, "other");
    plain.text.iColor = 9;
    Cotation_CDSToCotation(&plain, &l->pCotation[t]);
    EXPECT_EQ(Cotation_GetPointCount(&l->pCotation[t]), 2);
    EXPECT_EQ(l->pCotation[t].pPoint[3], 8.0f);
    EXPECT_STREQ(l->pCotation[t].pText, "other");
    CDS back;
    std::memset(&back, 0, sizeof back);
    Cotation_CotationToCDS(&l->pCotation[t], &back, 0);
    EXPECT_EQ(back.text.iColor, 9);
    EXPECT_STREQ(back.text.pText, "other");
    for (CDS* c : {&hatch, &other, &text, &plain, &back})
        Cotation_CDSFree(c);
}

TEST_F(CdsTest, RestylingTakesOnlyDefinedFields)
{
    CDS dim = Style(COTATION_HORIZONTAL, "A");
    std::strcpy(dim.tolerance.szUpper, "0.5");
    CDS pal;
    std::memset(&pal, 0, sizeof pal);
    Cotation_CDSCopy(&pal, &dim);
    // Everything the palette leaves undefined stays as the dimension has it.
    pal.text.font.szFace[0] = 0;
    pal.text.font.flHeight = CDS_UNDEF_FLOAT;
    pal.text.font.uStyle = FONT_BOLD | (FONT_ITALIC << 1);
    pal.line.pen.flWidth = CDS_UNDEF_WIDTH;
    pal.line.pen.iColor = 3;
    pal.text.uLayout &= ~uint32_t(LAYOUT_ROUND_MASK);
    pal.extLine.uFlags = (pal.extLine.uFlags & ~uint32_t(EXTLINE_LEFT)) | (EXTLINE_LEFT << 1);
    pal.tolerance.szUpper[0] = 0;
    pal.iKind = COTATION_VERTICAL;
    pal.flDisplacement[0] = 9;
    Cotation_CDSFree(&pal);  // no text in the palette: the dimension's stays
    ASSERT_EQ(Cotation_CDSApplyDefined(&pal, &dim), 1);
    EXPECT_STREQ(dim.text.font.szFace, "Arial");
    EXPECT_EQ(dim.text.font.flHeight, 12.0f);
    EXPECT_EQ(dim.text.font.uStyle, uint32_t(FONT_BOLD));
    EXPECT_EQ(dim.line.pen.flWidth, 10.0f);
    EXPECT_EQ(dim.line.pen.iColor, 3);
    EXPECT_EQ(dim.text.uLayout & LAYOUT_ROUND_MASK, uint32_t(LAYOUT_ROUND_DECIMALS));
    EXPECT_TRUE(dim.extLine.uFlags & EXTLINE_LEFT);
    EXPECT_STREQ(dim.tolerance.szUpper, "");  // an empty palette field clears it
    EXPECT_EQ(dim.iKind, COTATION_HORIZONTAL);
    EXPECT_EQ(dim.flDisplacement[0], 0.0f);
    EXPECT_STREQ(dim.text.pText, "A");
    pal.text.pText = Dup("B");
    EXPECT_EQ(Cotation_CDSApplyDefined(&pal, &dim), 1);
    EXPECT_STREQ(dim.text.pText, "B");
    EXPECT_EQ(Cotation_CDSApplyDefined(&pal, &dim), 0);  // nothing left to change

    struct PairCase {
        uint32_t dim, pal, expected;
        int changed;
    };
    const PairCase pairs[] = {{0, 1, 1, 1}, {1, 0, 0, 1}, {1, 1, 1, 0}, {0, 2, 0, 0}, {1, 2 | 0, 1, 0}};
    for (const PairCase& p : pairs) {
        uint32_t word = p.dim;
        EXPECT_EQ(Cotation_ApplyFlagPair(&word, p.pal, 1, 2), p.changed);
        EXPECT_EQ(word, p.expected);
    }
    Cotation_CDSFree(&dim);
    Cotation_CDSFree(&pal);
}

TEST_F(CdsTest, MergingMarksDifferencesUndefined)
{
    CDS a = Style(COTATION_HORIZONTAL, "x");
    CDS b = Style(COTATION_HORIZONTAL, "y");
    b.line.pen.flWidth = 25.0f;
    std::strcpy(b.text.font.szFace, "Times New Roman");
    b.text.uLayout = (b.text.uLayout & ~uint32_t(LAYOUT_ROUND_MASK)) | LAYOUT_ROUND_NO_POINT;
    b.text.font.uStyle = FONT_ITALIC;
    b.fill.iBrush = 3;
    Cotation_CDSMerge(&a, &b);
    EXPECT_EQ(a.iKind, COTATION_HORIZONTAL);
    EXPECT_EQ(a.line.pen.flWidth, CDS_UNDEF_WIDTH);
    EXPECT_EQ(a.line.pen.iColor, 0);
    EXPECT_STREQ(a.text.font.szFace, "");
    EXPECT_EQ(a.text.uLayout & LAYOUT_ROUND_MASK, 0u);
    EXPECT_EQ(a.text.uLayout & LAYOUT_ALIGN_MASK, uint32_t(LAYOUT_LEFT));
    EXPECT_EQ(a.text.font.uStyle, uint32_t(FONT_ITALIC << 1));
    EXPECT_EQ(a.fill.iBrush, CDS_UNDEF_INT);
    EXPECT_EQ(a.text.pText, nullptr);
    b.iKind = COTATION_VERTICAL;
    Cotation_CDSMerge(&a, &b);
    EXPECT_EQ(a.iKind, CDS_UNDEF_INT);
    Cotation_CDSFree(&a);
    Cotation_CDSFree(&b);
}

}  // namespace
