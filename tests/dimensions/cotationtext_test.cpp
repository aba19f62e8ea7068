// Field codes of dimension texts: the measured value in its unit with the
// rounding of whole values, the factor code, units of fills, date and time
// from the program's clock, coordinates, the index and the room left for a
// tolerance.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "model/clock.h"

#include "tests/dimensions/dim_fixture.h"

namespace {

// Expands format strings holding backslash codes and compares the finished text. A test sets
// units, decimals and rounding in a style, and Expand passes it on with a kind, a value and a
// node, then takes the result over as a string. Index, world unit and clock are program-wide
// state, not arguments, so they are set before the call that reads them.
class CotationTextTest : public dimtest::DimTest {
  protected:
    void TearDown() override
    {
        // Lets go of the frozen time, so later tests do not run on it.
        Clock_Release();
        dimtest::DimTest::TearDown();
    }
    std::string Expand(const char* format, const CDS& style, int kind, float value, const float* node = nullptr,
                       int spaces = 0, int* line = nullptr, int* end = nullptr)
    {
        const float zero[3] = {0, 0, 0};
        char* text = Cotation_ExpandText(format, &style, kind, value, node ? node : zero, spaces, line, end);
        // A null result becomes a visible word, since building a string from a null pointer is
        // undefined.
        std::string out = text ? text : "<null>";
        // The expanded text belongs to the caller; a size of zero releases it.
        if (text)
            ALLOCPTR(&text, 0, 0);
        return out;
    }
    // The program's clock frozen at a local date and time.
    static void FreezeAt(int year, int month, int day, int hour, int minute)
    {
        std::tm t{};
        // Years count from 1900 and months from zero: May 2001 is stored as 101 and 4.
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        // Minus one lets mktime work out whether summer time applies. With zero, a May date could
        // come back an hour off.
        t.tm_isdst = -1;
        Clock_Set(0, std::mktime(&t));
    }
};

struct ValueCase {
    const char* name;
    const char* format;
    int kind;
    float value;
    int unit;
    int decimals;
    uint32_t rounding;
    const char* expected;
};

TEST_F(CotationTextTest, MeasuredValuesInTheirUnitsAndRounding)
{
    // The model is in millimetres.
    const ValueCase cases[] = {
        {"metres with decimals", "\\M \\U", COTATION_HORIZONTAL, 1500, UNIT_M, 2, LAYOUT_ROUND_NO_POINT, "1.50 m"},
        {"a whole value loses its point", "\\M \\U", COTATION_HORIZONTAL, 2000, UNIT_M, 2, LAYOUT_ROUND_NO_POINT,
         "2 m"},
        {"a whole value keeps its point", "\\M", COTATION_HORIZONTAL, 2000, UNIT_M, 2, LAYOUT_ROUND_POINT, "2."},
        {"a whole value keeps its decimals", "\\M", COTATION_HORIZONTAL, 2000, UNIT_M, 2, LAYOUT_ROUND_DECIMALS,
         "2.00"},
        {"short texts stay", "\\M", COTATION_HORIZONTAL, 1000, UNIT_M, 0, LAYOUT_ROUND_NO_POINT, "1"},
        {"the factor doubles", "\\(2)\\M", COTATION_HORIZONTAL, 1500, UNIT_MM, 0, LAYOUT_ROUND_DECIMALS, "3000"},
        {"a factor that does not evaluate", "\\(2+)\\M", COTATION_HORIZONTAL, 1500, UNIT_MM, 0, LAYOUT_ROUND_DECIMALS,
         "1500"},
        {"only the first value code", "\\M \\M", COTATION_HORIZONTAL, 12, UNIT_MM, 0, LAYOUT_ROUND_DECIMALS, "12 \\M"},
        {"secondary unit", "\\M \\U (\\m \\u)", COTATION_HORIZONTAL, 25.4f, UNIT_MM, 1, LAYOUT_ROUND_DECIMALS,
         "25.4 mm (1.0 Pouces)"},
        {"degrees", "\\M\\U", COTATION_ANGLE, 1.5707964f, 9, 1, LAYOUT_ROUND_DECIMALS, "90.0Deg"},
        {"grades", "\\M", COTATION_ANGLE, 1.5707964f, 11, 1, LAYOUT_ROUND_DECIMALS, "100.0"},
        {"radians", "\\M", COTATION_ANGLE, 1.5707964f, 10, 2, LAYOUT_ROUND_DECIMALS, "1.57"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDS style = Style(c.kind);
        style.text.iUnit = c.unit;
        style.text.iUnit2 = UNIT_INCH;
        style.text.iDecimals = c.decimals;
        // The rounding bits are cleared before the new ones go in, so the style's default cannot
        // mix with the case's and the other layout bits stay.
        style.text.uLayout = (style.text.uLayout & ~uint32_t(LAYOUT_ROUND_MASK)) | c.rounding;
        EXPECT_EQ(Expand(c.format, style, c.kind, c.value), c.expected);
        Cotation_CDSFree(&style);
    }
}

TEST_F(CotationTextTest, FillAreasConvertBySquaredUnits)
{
    // The conversion factors are derived from the world unit, so they are recomputed after the
    // change.
    iWorldUnitCode = UNIT_M;
    Metrics_CalculGlobales();
    CDS style = Style(COTATION_FILL);
    style.text.iUnit = UNIT_CM;
    // An area takes the factor twice: 2 square metres are 2 x 100 x 100 = 20000 square
    // centimetres. The last byte is the superscript two of the single-byte character set.
    EXPECT_EQ(Expand("\\M \\U", style, COTATION_FILL, 2.0f), "20000.00 cm\xB2");
    Cotation_CDSFree(&style);
}

TEST_F(CotationTextTest, DateAndTimeComeFromTheClock)
{
    CDS style = Style(COTATION_TEXT);
    FreezeAt(2001, 5, 24, 12, 30);
    // The short date puts the month first and the year's last two digits unpadded, so 2001 ends in
    // 1 and 1999 in 99.
    EXPECT_EQ(Expand("\\d \\D \\T \\t", style, COTATION_TEXT, 0), "05.24.1 24/05/2001 12:30 12:30am");
    FreezeAt(2001, 5, 24, 13, 5);
    EXPECT_EQ(Expand("\\t", style, COTATION_TEXT, 0), "01:05pm");
    FreezeAt(1999, 12, 31, 0, 15);
    EXPECT_EQ(Expand("\\d \\t", style, COTATION_TEXT, 0), "12.31.99 00:15am");
    Cotation_CDSFree(&style);
}

TEST_F(CotationTextTest, CoordinatesIndexAndToleranceRoom)
{
    CDS style = Style(COTATION_HORIZONTAL);
    style.text.iUnit = UNIT_CM;
    style.text.iUnit2 = UNIT_MM;
    style.text.iDecimals = 1;
    const float node[3] = {10, 20, 30};
    // Capital letters use the first unit and small ones the second: x of 10 mm reads 1.0 in cm, y
    // of 20 mm stays 20.0.
    EXPECT_EQ(Expand("\\X \\y \\Z", style, COTATION_HORIZONTAL, 0, node), "1.0 20.0 3.0");
    EXPECT_EQ(Expand("\\(2)\\x", style, COTATION_HORIZONTAL, 0, node), "20.0");
    std::strcpy(szCotationIndex, "B7");
    EXPECT_EQ(Expand("n\\I", style, COTATION_HORIZONTAL, 0), "nB7");

    // The value's end is where the tolerance goes, also after codes before
    // it grew the text.
    int line = -2, end = -2;
    EXPECT_EQ(Expand("\\U\r= \\M!", style, COTATION_HORIZONTAL, 15, nullptr, 3, &line, &end), "cm\r= 1.5   !");
    EXPECT_EQ(line, 1);
    // Counted from the start of the whole text, line break included: "cm", the break, "= " and
    // "1.5" take 2 + 1 + 2 + 3 = 8 characters. The three spaces asked for follow there, before the
    // exclamation mark.
    EXPECT_EQ(end, 8);
    // Without a value code no room is added, and both results become -1.
    EXPECT_EQ(Expand("no value", style, COTATION_HORIZONTAL, 15, nullptr, 3, &line, &end), "no value");
    EXPECT_EQ(line, -1);
    EXPECT_EQ(end, -1);
    Cotation_CDSFree(&style);
}

}  // namespace
