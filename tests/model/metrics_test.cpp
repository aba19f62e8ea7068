// Unit sizes, screen metrics, calibration and the settings record helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/document.h"
#include "model/imperial.h"
#include "model/layer.h"
#include "model/metrics.h"

#include "views/numfield.h"
#include "views/pov.h"

#include "tests/support/headless_fixture.h"

namespace {

// The unit and screen settings are globals, so they are reset before each test, and again
// afterwards so that no changed value reaches another suite.
class MetricsTest : public ::testing::Test {
  protected:
    void SetUp() override { Metrics_Reset(); }
    void TearDown() override { Metrics_Reset(); }
};

// Copies the bytes of a float into an integer so that a constant can be checked to its last bit.
// memcpy is the defined way to do this; reading the float through an integer pointer is not.
uint32_t Bits(float f)
{
    uint32_t u;
    memcpy(&u, &f, 4);
    return u;
}

TEST_F(MetricsTest, UnitSizesInCentimetres)
{
    struct {
        int code;
        float cm;
        const char* name;
    } cases[] = {{UNIT_MM, 0.1f, "mm"},        {UNIT_CM, 1.0f, "cm"},
                 {UNIT_DM, 10.0f, "dm"},       {UNIT_M, 100.0f, "m"},
                 {UNIT_DAM, 1000.0f, "dam"},   {UNIT_HM, 10000.0f, "hm"},
                 {UNIT_KM, 100000.0f, "km"},   {UNIT_INCH, 2.5399168f, "Pouces"},
                 {UNIT_FOOT, 30.479f, "Pieds"}};
    // The unit code indexes szWorldUnit directly, so the name table has to stay in the order of
    // the codes.
    for (const auto& c : cases) {
        EXPECT_EQ(Metrics_CalculCurrentModelUnitToCm(c.code), c.cm) << c.code;
        EXPECT_STREQ(szWorldUnit[c.code], c.name);
    }
    // The bit patterns pin the program's own inch of 2.5399168 cm, its foot of twelve such inches
    // (30.479 cm) and the inverse, about 0.3937137 inch per cm.
    EXPECT_EQ(Bits(Metrics_CalculCurrentModelUnitToCm(UNIT_INCH)), 0x40228DFFu);
    EXPECT_EQ(Bits(Metrics_CalculCurrentModelUnitToCm(UNIT_FOOT)), 0x41F3D4FEu);
    EXPECT_EQ(Bits(METRICS_INCH_PER_CM), 0x3EC994D7u);
    // Not a length: the angle unit's name and codes outside the table.
    EXPECT_STREQ(szWorldUnit[UNIT_DEG], "Deg");
    // A code that is no length gives the neutral factor 1, so multiplying by it changes nothing.
    for (int code : {int(UNIT_DEG), -1, 10, 1000})
        EXPECT_EQ(Metrics_CalculCurrentModelUnitToCm(code), 1.0f) << code;
}

TEST_F(MetricsTest, EvaluatorAndUnitNamesAgreeOnInchAndFoot)
{
    // A model in feet shows "Pieds"; one foot typed with a metric unit is one model unit.
    float v = 0.0f;
    // The typed centimetres are divided by the size of the model's unit: 30.479 / 30.479 is one
    // foot.
    ASSERT_EQ(Imperial_Evaluate("30.479 cm", nullptr, nullptr, &v, UNIT_FOOT, 1), 1);
    EXPECT_NEAR(v, 1.0f, 1e-6);
    ASSERT_EQ(Imperial_Evaluate("2.5399168 cm", nullptr, nullptr, &v, UNIT_INCH, 1), 1);
    EXPECT_NEAR(v, 1.0f, 1e-6);
    // Macintosh documents number them the other way round.
    EXPECT_EQ(Metrics_UnitCodeFromMacintosh(7), UNIT_FOOT);
    EXPECT_EQ(Metrics_UnitCodeFromMacintosh(8), UNIT_INCH);
    // The metric codes are consecutive and pass through unchanged; only 7 and 8 are exchanged.
    for (int code = UNIT_MM; code <= UNIT_KM; code++)
        EXPECT_EQ(Metrics_UnitCodeFromMacintosh(code), code);
}

TEST_F(MetricsTest, GlobalsFollowUnitAndScreenSettings)
{
    iWorldUnitCode = UNIT_M;
    flScreenHRes = 65.0f;
    flScreenHCorrection = 1.0f;
    flScreenVRes = 96.0f;
    flScreenVCorrection = 0.5f;
    // The derived factors are refreshed by this call, so it has to follow the assignments.
    // Horizontally 65 x 1 x 0.39371368 gives 25.591389 pixels per cm, vertically 96 x 0.5 x
    // 0.39371368 gives about 18.898.
    Metrics_CalculGlobales();
    EXPECT_EQ(flCurrentModelUnitToCm, 100.0f);
    EXPECT_NEAR(flScreenHPixPerCm, 25.591389f, 1e-5);
    EXPECT_NEAR(flScreenVPixPerCm, 96.0f * 0.5f * 0.39371368f, 1e-5);
}

// The arithmetic is 300 / 10.16 x 2.5399168, about 74.9975, which is why the tolerance is 3e-3 and
// not smaller.
TEST_F(MetricsTest, CalibrationFromMeasuredLines)
{
    // 300 pixels measured as 10.16 cm: 75 dots per inch, within the 0.003 %
    // by which the program's inch differs from 2.54 cm.
    EXPECT_NEAR(Metrics_CalibratedDpi(1.0f, 10.16f), 75.0f, 3e-3);
    EXPECT_NEAR(Metrics_CalibratedDpi(0.1f, 101.6f), 75.0f, 3e-3);  // the same in a mm model
    // A measured length of zero or less gives the result 0 instead of an infinite or negative
    // resolution.
    EXPECT_EQ(Metrics_CalibratedDpi(1.0f, 0.0f), 0.0f);
    EXPECT_EQ(Metrics_CalibratedDpi(1.0f, -3.0f), 0.0f);
}

TEST_F(MetricsTest, PixelValueAndViewScaleAreInverse)
{
    MetricsSettings s{};
    Metrics_GetSettings(&s, 2.0f);
    EXPECT_EQ(s.iUnitCode, UNIT_CM);
    EXPECT_EQ(s.bConvert, 1);
    float x = 0.0f, y = 0.0f;
    Metrics_ComputeDerived(&s, &x, &y);
    // The pixel value is the model length covered by one pixel: at scale 2 there are 51.18 pixels
    // to a centimetre, so a pixel covers about 0.0195 cm.
    EXPECT_NEAR(x, 1.0f / (2.0f * 25.591389f), 1e-7);
    EXPECT_EQ(x, y);
    EXPECT_NEAR(Metrics_ViewScaleFromPixel(&s, x), 2.0f, 1e-5);
    // A zero pixel value cannot give a scale: the scale stays.
    EXPECT_EQ(Metrics_ViewScaleFromPixel(&s, 0.0f), 2.0f);
    // The other direction has the same edge: a zero scale gives a zero pixel value, not a division
    // by zero.
    s.flViewScale = 0.0f;
    Metrics_ComputeDerived(&s, &x, &y);
    EXPECT_EQ(x, 0.0f);
}

TEST_F(MetricsTest, ApplyingSettingsKeepsImperialFlagsOfAMetricDisplay)
{
    MetricsSettings s{};
    Metrics_GetSettings(&s, 1.0f);
    s.iUnitCode = UNIT_MM;
    s.bMetric = 0;
    s.bFeet = 1;
    s.bDecimal = 1;
    s.flHRes = 80.0f;
    Metrics_ApplySettings(&s);
    // Applying the record also refreshes the derived unit size, without a separate call to
    // Metrics_CalculGlobales.
    EXPECT_EQ(flCurrentModelUnitToCm, 0.1f);
    EXPECT_EQ(bImperialFeet, 1);
    EXPECT_EQ(flCurMediaHRes, 80.0f);
    // The record now asks for feet off, but with a metric display that request is ignored and the
    // earlier 1 stays.
    s.bMetric = 1;
    s.bFeet = 0;
    Metrics_ApplySettings(&s);
    EXPECT_EQ(bMetric, 1);
    EXPECT_EQ(bImperialFeet, 1);  // only an imperial display changes them
}

TEST_F(MetricsTest, RoundingTheShownPixelValue)
{
    // The accepted rows fit one order of steps: drop the trailing zeros, then one more character,
    // then a point left at the end. So "0.0254000" becomes "0.0254" and then "0.025", and "1.50"
    // becomes "1.5", "1." and "1". Refused texts stay as they were.
    struct {
        const char* text;
        int ok;
        const char* after;
    } cases[] = {{"0.0254000", 1, "0.025"}, {"1.50", 1, "1"},      {"2.0", 1, "2"},
                 {"12", 0, "12"},           {"0.000", 0, "0.000"}, {"abc", 0, "abc"},
                 {"1.2.3", 0, "1.2.3"},     {"", 0, ""},           {".5", 0, ".5"}};
    for (const auto& c : cases) {
        char text[32];
        // The function edits its argument in place, so each literal is copied into a writable
        // buffer first.
        strcpy(text, c.text);
        EXPECT_EQ(Metrics_RoundPixelText(text), c.ok) << c.text;
        EXPECT_STREQ(text, c.after) << c.text;
    }
}

class ConvertModelTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        // The base fixture comes up before the layer table is made, and TearDown undoes the steps
        // in the reverse order.
        vtest::HeadlessTest::SetUp();
        Metrics_Reset();
        ASSERT_EQ(Layer_InitTable(), 1);
    }
    void TearDown() override
    {
        Layer_FreeTable();
        Metrics_Reset();
        vtest::HeadlessTest::TearDown();
    }
};

TEST_F(ConvertModelTest, MetresToMillimetresScalesEveryCoordinate)
{
    Layer* a = Layer_Create(0, 0);
    Layer* b = Layer_Create(1, 0);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(Node_Add(a, 1.0f, 2.0f, 3.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0), 1);
    ASSERT_EQ(Node_Add(a, -0.5f, 0.0f, 0.25f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0), 1);
    ASSERT_EQ(Node_Add(b, 4.0f, 5.0f, 6.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0), 1);
    Pov saved = *pCurPov;
    pCurPov->flEye[0] = 10.0f;
    pCurPov->flEye[1] = 0.0f;
    pCurPov->flEye[2] = 2.0f;
    pCurPov->flTarget[0] = pCurPov->flTarget[1] = pCurPov->flTarget[2] = 0.0f;

    // Metrics_ConvertModel takes the unit the model was in and converts to the current one, so the
    // new unit and its derived size must be in place first. The factor is 100 cm / 0.1 cm = 1000.
    iWorldUnitCode = UNIT_MM;
    Metrics_CalculGlobales();
    EXPECT_EQ(Metrics_ConvertModel(UNIT_M), 1000.0f);
    EXPECT_EQ(a->pNode[0].x, 1000.0f);
    EXPECT_EQ(a->pNode[0].y, 2000.0f);
    EXPECT_EQ(a->pNode[0].z, 3000.0f);
    EXPECT_EQ(a->pNode[1].x, -500.0f);
    EXPECT_EQ(b->pNode[0].z, 6000.0f);
    EXPECT_EQ(a->flMax[2], 3000.0f);  // extents follow
    EXPECT_EQ(pCurPov->flEye[0], 10000.0f);
    // The eye at (10, 0, 2) is sqrt(104) = 2 x sqrt(26) from the target before scaling. The test
    // never sets flDistance, so the value has to come from the positions.
    EXPECT_NEAR(pCurPov->flDistance, 2000.0f * std::sqrt(26.0f), 1.0f);

    // The same unit: nothing moves.
    EXPECT_EQ(Metrics_ConvertModel(UNIT_MM), 1.0f);
    EXPECT_EQ(a->pNode[0].x, 1000.0f);
    *pCurPov = saved;
}

TEST_F(ConvertModelTest, AcceptedSettingsConvertOnlyWhenAsked)
{
    Layer* a = Layer_Create(0, 0);
    ASSERT_EQ(Node_Add(a, 1.0f, 2.0f, 3.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0), 1);
    // Starts from the current settings and changes the unit code together with its size in
    // centimetres, so the two agree when Metrics_Change reads the record.
    auto accept = [](int unit, int convert) {
        MetricsSettings s{};
        Metrics_GetSettings(&s, 1.0f);
        s.iUnitCode = unit;
        s.flCmPerUnit = Metrics_CalculCurrentModelUnitToCm(unit);
        s.bConvert = convert;
        Metrics_Change(&s);
    };
    bDocumentModified = 0;
    accept(UNIT_MM, 0);  // cm -> mm, model left as it is
    EXPECT_EQ(iWorldUnitCode, UNIT_MM);
    EXPECT_EQ(flCurrentModelUnitToCm, 0.1f);
    EXPECT_EQ(a->pNode[0].x, 1.0f);
    EXPECT_EQ(bDocumentModified, 1);
    // The factor is 0.1 / 100 = 0.001. It applies to the coordinates the previous step left
    // unscaled, so x goes from 1 to 0.001.
    accept(UNIT_M, 1);  // mm -> m, converted
    EXPECT_EQ(iWorldUnitCode, UNIT_M);
    EXPECT_EQ(a->pNode[0].x, 0.001f);
    EXPECT_EQ(a->pNode[0].z, 0.003f);
    bDocumentModified = 0;
    accept(UNIT_M, 1);  // the same unit: nothing moves, nothing to save
    EXPECT_EQ(a->pNode[0].x, 0.001f);
    EXPECT_EQ(bDocumentModified, 0);
}

}  // namespace
