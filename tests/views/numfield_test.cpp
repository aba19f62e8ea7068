// The number formatter and the numeric dialog fields.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/headless.h"

#include "model/metrics.h"
#include "model/variable.h"

#include "views/numfield.h"

#include "tests/support/headless_fixture.h"

namespace {

// Checks the number formatter with the display globals written directly by each test, so
// Metrics_Reset runs before and after every one and no unit or imperial flag carries over into the
// next.
class FloatToStringTest : public ::testing::Test {
  protected:
    void SetUp() override { Metrics_Reset(); }
    void TearDown() override { Metrics_Reset(); }
};

// The middle two members go to FloatToString unchanged. A precision of -1 drops trailing zeros
// (2.50 gives "2.5"), while zero or more asks for that many decimals (-0.25 with 3 gives
// "-0.250").
struct FormatCase {
    float value;
    int isLength;
    int precision;
    const char* text;
};

TEST_F(FloatToStringTest, MetricFormKeepsEightDigits)
{
    // The digit limit wins over the precision: 1234567.75 with three decimals has seven digits
    // before the point, so one is left after it and the text is "1234567.8". A negative value that
    // rounds to nothing loses its sign, as -1e-9 shows.
    const FormatCase cases[] = {
        {12345678.0f, 0, -1, "12345678"},
        {10000000.0f, 0, -1, "10000000"},
        {2.50f, 0, -1, "2.5"},
        {3.0f, 0, -1, "3"},
        {0.0f, 0, -1, "0"},
        {-0.25f, 0, 3, "-0.250"},
        {1234567.75f, 0, 3, "1234567.8"},
        {1.0f / 3.0f, 0, -1, "0.3333333"},
        {-1e-9f, 0, -1, "0"},
        {2.5f, 1, -1, "2.5"},  // a length in a metric display
        {1.5f, 0, 0, "2"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FloatToString(c.value, c.isLength, c.precision), c.text) << c.value;
}

TEST_F(FloatToStringTest, ImperialFractions)
{
    bMetric = 0;
    bImperialDecimal = 0;
    // Values are in the row's world unit and come out in inches or feet: 2.5399168 cm is one inch,
    // and 5 + 3.5/12 feet is 5' 3 1/2". Whole inches end in a blank after the quote mark,
    // fractions and a plain zero do not. The sign appears once, before the feet.
    struct {
        int unit;
        int feet;
        float value;
        const char* text;
    } cases[] = {
        {UNIT_INCH, 0, 0.5f, "1/2\""},
        {UNIT_INCH, 0, 0.0f, "0\""},
        {UNIT_INCH, 0, 3.375f, "3 3/8\""},
        {UNIT_INCH, 0, -0.5f, "-1/2\""},
        {UNIT_INCH, 0, 4.0f, "4\" "},
        {UNIT_INCH, 0, 0.999999f, "1/1\""},  // a fraction rounding up stays a fraction
        {UNIT_CM, 0, 2.5399168f, "1\" "},
        {UNIT_FOOT, 1, 5.0f + 3.5f / 12.0f, "5' 3 1/2\""},
        {UNIT_FOOT, 1, 5.25f, "5' 3\" "},
        {UNIT_FOOT, 1, 5.0f, "5' \" "},
        {UNIT_FOOT, 1, -1.5f, "-1' 6\" "},
    };
    for (const auto& c : cases) {
        // Metrics_CalculGlobales follows each change of the unit code. Tests that flip only
        // bMetric or bImperialFeet afterwards go without it.
        iWorldUnitCode = c.unit;
        bImperialFeet = c.feet;
        Metrics_CalculGlobales();
        EXPECT_STREQ(FloatToString(c.value, 1, 3), c.text) << c.value;
    }
    // Not a length: the metric form whatever the display.
    EXPECT_STREQ(FloatToString(0.5f, 0, -1), "0.5");
}

TEST_F(FloatToStringTest, ImperialDecimalsAndDenominators)
{
    bMetric = 0;
    bImperialDecimal = 1;
    iWorldUnitCode = UNIT_INCH;
    Metrics_CalculGlobales();
    // With decimals on, the precision counts decimals again, and the feet switch turns the same
    // inches into a fraction of a foot: 6 inches is 0.5'.
    EXPECT_STREQ(FloatToString(2.5f, 1, 2), "2.50\"");
    bImperialFeet = 1;
    EXPECT_STREQ(FloatToString(6.0f, 1, 1), "0.5'");

    bImperialDecimal = 0;
    bImperialFeet = 0;
    // 1/128 inch is only an eighth of a sixteenth, so it rounds to zero; 1/16 is the smallest
    // fraction this denominator can show.
    iInchFractionPrecision = 16;
    EXPECT_STREQ(FloatToString(1.0f / 128.0f, 1, 3), "0\"");
    EXPECT_STREQ(FloatToString(0.0625f, 1, 3), "1/16\"");
    iInchFractionPrecision = 3;  // no power of two: thirds stay thirds
    EXPECT_STREQ(FloatToString(2.0f / 3.0f, 1, 3), "2/3\"");
    iInchFractionPrecision = 0;  // a broken preference still gives whole inches
    EXPECT_STREQ(FloatToString(2.4f, 1, 3), "2\" ");
}

TEST_F(FloatToStringTest, ExtremeValuesFitTheBuffer)
{
    // Near the top of the float range the text has 39 digits, with neither exponent nor decimals.
    std::string big = FloatToString(3.4e38f, 0, -1);
    EXPECT_EQ(big.size(), 39u);
    std::string small = FloatToString(-3.4e38f, 0, 12);
    // The float nearest to 3.4e38 lies just below it, so the digits start with 339 rather than
    // 340.
    EXPECT_EQ(small.substr(0, 4), "-339");
    bMetric = 0;
    EXPECT_EQ(std::string(FloatToString(3.4e38f, 1, 3)).back(), ' ');  // whole inches
    bImperialFeet = 1;
    EXPECT_NE(std::string(FloatToString(-3.4e38f, 1, 3)).find("' "), std::string::npos);
    // Infinity gets the inch mark and no feet part, although the feet switch is still on.
    EXPECT_STREQ(FloatToString(std::numeric_limits<float>::infinity(), 1, 3), "inf\"");
}

// A dialog with one field (id 100) on the headless backend.
class EditFieldTest : public vtest::HeadlessTest {
  protected:
    // The base fixture comes first because the windows need its backend. Variable_Init prepares
    // for fields that assign variables. The focus is parked on the second child so that a move to
    // the field can be seen.
    void SetUp() override
    {
        vtest::HeadlessTest::SetUp();
        Metrics_Reset();
        Variable_Init();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "NumFieldTest";
        RegisterClass(&wc);  // may exist from an earlier test of this process
        dialog = CreateWindow("NumFieldTest", "dialog", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        // Plain windows stand in for edit controls, since only their text and focus matter here.
        // For a child window the menu argument carries the control id.
        field = CreateWindow("NumFieldTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, dialog,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(100)), nullptr, nullptr);
        ASSERT_NE(field, nullptr);
        other = CreateWindow("NumFieldTest", "", WS_CHILD | WS_VISIBLE, 0, 30, 80, 20, dialog,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(101)), nullptr, nullptr);
        SetFocus(other);
    }
    void TearDown() override
    {
        // Destroying the dialog takes both children with it, so they are not destroyed separately.
        DestroyWindow(dialog);
        Variable_FreeAll();
        Metrics_Reset();
        vtest::HeadlessTest::TearDown();
    }
    std::string Text()
    {
        char text[128] = "";
        GetWindowText(field, text, sizeof text);
        return text;
    }

    HWND dialog = nullptr;
    HWND field = nullptr;
    HWND other = nullptr;
};

TEST_F(EditFieldTest, GetFloatEvaluatesTheField)
{
    SetWindowText(field, "3*4");
    float v = 0.0f;
    // The beep count keeps running, so tests compare it with a value taken beforehand.
    int beeps = Headless_BeepCount();
    EXPECT_EQ(Edit_GetFloat(dialog, 100, &v, 0, 1), 1);
    EXPECT_EQ(v, 12.0f);
    EXPECT_EQ(Headless_BeepCount(), beeps);
    EXPECT_EQ(GetFocus(), other);

    // The window itself as the field.
    EXPECT_EQ(Edit_GetFloat(field, -1, &v, 0, 1), 1);
    EXPECT_EQ(v, 12.0f);

    // An assignment succeeds and leaves a variable for the next fields.
    SetWindowText(field, "w = 2.5");
    EXPECT_EQ(Edit_GetFloat(dialog, 100, &v, 0, 1), 1);
    EXPECT_EQ(v, 2.5f);
    // The variable was stored as w and is read as W, so names ignore case: 2.5 * 2 gives 5.
    SetWindowText(field, "W * 2");
    EXPECT_EQ(Edit_GetFloat(dialog, 100, &v, 0, 1), 1);
    EXPECT_EQ(v, 5.0f);
}

TEST_F(EditFieldTest, BadTextBeepsAndTakesTheFocus)
{
    SetWindowText(field, "abc");
    // The 7 shows that a failed float read overwrites the result with zero. The integer read below
    // differs: it leaves its 5 alone.
    float v = 7.0f;
    int beeps = Headless_BeepCount();
    EXPECT_EQ(Edit_GetFloat(dialog, 100, &v, 0, 1), 0);
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(GetFocus(), field);

    // Without the flag: no beep, no focus change.
    SetFocus(other);
    int n = 5;
    EXPECT_EQ(Edit_GetInt(dialog, 100, &n, 0, 10, 0), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(GetFocus(), other);

    // A field that does not exist is a failure, not a crash.
    EXPECT_EQ(Edit_GetFloat(dialog, 555, &v, 0, 1), 0);
}

TEST_F(EditFieldTest, LengthsFollowTheDisplay)
{
    // In an imperial display a plain number in a length field is inches.
    bMetric = 0;
    SetWindowText(field, "12");
    float v = 0.0f;
    ASSERT_EQ(Edit_GetFloat(dialog, 100, &v, 1, 1), 1);
    EXPECT_NEAR(v, 12 * 2.5399168f, 1e-4);
    // The same text read as a plain number is not converted and stays 12.
    ASSERT_EQ(Edit_GetFloat(dialog, 100, &v, 0, 1), 1);
    EXPECT_EQ(v, 12.0f);
    SetWindowText(field, "1'");
    ASSERT_EQ(Edit_GetFloat(dialog, 100, &v, 1, 1), 1);
    EXPECT_NEAR(v, 30.47899992f, 1e-4);
}

TEST_F(EditFieldTest, GetIntTruncatesAndClamps)
{
    // Truncation goes towards zero, so -2.9 gives -2 and not -3. Values far beyond the int range,
    // such as 1e30, must still end at the limit, and clamping counts as success.
    struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42}, {"2.9", 2}, {"-2.9", -2}, {"150", 100}, {"-15", -10}, {"1e30", 100}, {"-1e30", -10}};
    for (const auto& c : cases) {
        SetWindowText(field, c.text);
        // 12345 lies outside the limits, so a result that was never written cannot pass.
        int n = 12345;
        EXPECT_EQ(Edit_GetInt(dialog, 100, &n, -10, 100, 1), 1) << c.text;
        EXPECT_EQ(n, c.value) << c.text;
    }
}

TEST_F(EditFieldTest, SetWritesTheFormattedValue)
{
    Edit_SetFloat(dialog, 100, 2.5f, 0, -1);
    EXPECT_EQ(Text(), "2.5");
    // With id -1 the window passed in is itself the field, as for reading.
    Edit_SetFloat(field, -1, 1.0f / 3.0f, 0, 3);
    EXPECT_EQ(Text(), "0.333");
    Edit_SetInt(dialog, 100, -17);
    EXPECT_EQ(Text(), "-17");
    bMetric = 0;
    iWorldUnitCode = UNIT_INCH;
    Metrics_CalculGlobales();
    Edit_SetFloat(dialog, 100, 0.5f, 1, 3);
    EXPECT_EQ(Text(), "1/2\"");
}

}  // namespace
