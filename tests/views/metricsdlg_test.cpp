// Dialog "Réglages métriques" and its calibrator: what they show of a
// settings record, how they read it back, and the fields they refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/headless.h"

#include "views/metricsdlg.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"

namespace {

using coretest::Click;
using coretest::DialogScript;
using coretest::ItemText;

// Unit codes are offsets from the first radio's id, so the radio ids must stay consecutive and in
// the order of the codes.
int UnitRadio(int code) { return IDC_METRICS_UNIT_FIRST + code; }

// Each test starts from a record read out of freshly reset metrics, so changes made by one test do
// not reach the next.
class MetricsDialogTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        vtest::HeadlessTest::SetUp();
        Metrics_Reset();
        Metrics_GetSettings(&settings, 1.0f);
    }
    void TearDown() override
    {
        // Cleared before the base class shuts down, so no hook can run later on data of a finished
        // script.
        Headless_SetIdleHook(nullptr, nullptr);
        Metrics_Reset();
        vtest::HeadlessTest::TearDown();
    }
    // The dialog edits the member record in place, and its result is the id of the closing button:
    // 1 for OK, 2 for Cancel. The script's steps run while the dialog is open.
    int Run(DialogScript& script)
    {
        return script.Run([&] { return Metrics_SettingsDialog(&settings); });
    }
    MetricsSettings settings{};
};

TEST_F(MetricsDialogTest, OpensOnTheRecordAndReturnsItChanged)
{
    // Values are copied out of the controls during the steps, because the dialog no longer exists
    // once Run returns.
    std::string shownScale, pixelCm, pixelMm;
    bool decimalVisible = true;
    DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            EXPECT_EQ(IsDlgButtonChecked(dlg, UnitRadio(UNIT_CM)), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_METRICS_CONVERT), BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_METRICS_METRIC), BST_CHECKED);
            decimalVisible = IsWindowVisible(GetDlgItem(dlg, IDC_METRICS_DECIMAL));
            shownScale = ItemText(dlg, IDC_METRICS_SCALE);
            pixelCm = ItemText(dlg, IDC_METRICS_PIXEL_X);
            // The field was read in centimetres just before this click, so the next step sees the
            // same pixel size in the new unit: about 0.0390756 becomes 0.390756.
            Click(dlg, UnitRadio(UNIT_MM));  // the model in millimetres
        },
        [&](HWND dlg) {
            pixelMm = ItemText(dlg, IDC_METRICS_PIXEL_X);
            // The starting 25.591389 pixels per centimetre is about 65.002 per inch, so 130
            // doubles it closely enough for the 1e-5 tolerance below.
            SetDlgItemText(dlg, IDC_METRICS_HRES, "130");
            Click(dlg, IDC_METRICS_FEET);  // feet and inches
        },
        [&](HWND dlg) {
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, IDC_METRICS_DECIMAL)));
            // Twice the resolution halves the pixel value.
            EXPECT_NEAR(std::stof(ItemText(dlg, IDC_METRICS_PIXEL_X)), std::stof(pixelMm) / 2, 1e-5);
            // Posted rather than sent, so the step returns before the dialog handles OK and
            // closes.
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    EXPECT_EQ(Run(script), 1);
    EXPECT_FALSE(decimalVisible);
    EXPECT_EQ(shownScale, "1.0000000");  // fields show 8 digits
    EXPECT_NEAR(std::stof(pixelCm), 1.0f / 25.591389f, 1e-6);
    EXPECT_NEAR(std::stof(pixelMm), 10.0f / 25.591389f, 1e-5);
    EXPECT_EQ(settings.iUnitCode, UNIT_MM);
    EXPECT_EQ(settings.flCmPerUnit, 0.1f);
    EXPECT_EQ(settings.flHRes, 130.0f);
    // Picking feet must also clear the metric choice, while the convert box, never clicked, keeps
    // its 1.
    EXPECT_EQ(settings.bMetric, 0);
    EXPECT_EQ(settings.bFeet, 1);
    EXPECT_EQ(settings.bConvert, 1);
}

TEST_F(MetricsDialogTest, BadFieldKeepsTheDialogOpenAndCancelChangesNothing)
{
    // Beeps are compared as a difference, since the counter may not start at zero.
    int beeps = Headless_BeepCount();
    bool stillOpen = false;
    bool focused = false;
    DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            SetDlgItemText(dlg, IDC_METRICS_HCORR, "abc");
            // A valid change made beside the bad field, so that Cancel has something to discard.
            Click(dlg, UnitRadio(UNIT_MM));
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        [&](HWND dlg) {
            // This step only finds the field if the refused OK left the dialog open; the focus
            // must have moved to the field at fault.
            stillOpen = GetDlgItem(dlg, IDC_METRICS_HCORR) != nullptr;
            focused = GetFocus() == GetDlgItem(dlg, IDC_METRICS_HCORR);
            PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
    };
    MetricsSettings before = settings;
    EXPECT_EQ(Run(script), 2);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(focused);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    // Comparing the whole record catches a change in any field, not just the two that were edited.
    EXPECT_EQ(memcmp(&settings, &before, sizeof settings), 0);
}

TEST_F(MetricsDialogTest, RoundingThePixelValueSetsTheScale)
{
    std::string rounded, scale;
    DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            // Rounding gives 0.025 cm per pixel. The resolution stays put and the scale absorbs
            // the change: 1 / (25.591389 * 0.025) is about 1.56303.
            SetDlgItemText(dlg, IDC_METRICS_PIXEL_X, "0.0254000");
            Click(dlg, IDC_METRICS_ROUND);
        },
        [&](HWND dlg) {
            rounded = ItemText(dlg, IDC_METRICS_PIXEL_X);
            scale = ItemText(dlg, IDC_METRICS_SCALE);
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    EXPECT_EQ(Run(script), 1);
    EXPECT_EQ(rounded, "0.025");
    EXPECT_NEAR(std::stof(scale), 1.0f / (25.591389f * 0.025f), 1e-4);
    EXPECT_NEAR(settings.flViewScale, 1.0f / (25.591389f * 0.025f), 1e-4);
}

TEST_F(MetricsDialogTest, CalibratorSetsBothResolutions)
{
    int beeps = Headless_BeepCount();
    std::string hres;
    DialogScript script;
    script.steps = {
        [&](HWND dlg) { Click(dlg, IDC_METRICS_CALIBRATE); },
        [&](HWND calibrator) {
            SetDlgItemText(calibrator, IDC_METRICS_LENGTH_H, "0");  // not a length: refused
            // The same length as the 4 inches typed later, but with a decimal comma and a unit. It
            // is typed once only, as the refused OK leaves the calibrator open with its text.
            SetDlgItemText(calibrator, IDC_METRICS_LENGTH_V, "10,16 cm");
            PostMessage(calibrator, WM_COMMAND, IDOK, 0);
        },
        [&](HWND calibrator) {
            SetDlgItemText(calibrator, IDC_METRICS_LENGTH_H, "4\"");
            PostMessage(calibrator, WM_COMMAND, IDOK, 0);
        },
        [&](HWND dlg) {
            hres = ItemText(dlg, IDC_METRICS_HRES);
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    // Starts away from 1 so that the check below proves calibration resets the correction.
    settings.flHCorrection = 2.0f;
    EXPECT_EQ(Run(script), 1);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    // 75 per inch over 4 inches is 300 pixels, in both directions.
    EXPECT_NEAR(settings.flHRes, 75.0f, 3e-3);
    EXPECT_NEAR(settings.flVRes, 75.0f, 3e-3);
    EXPECT_EQ(settings.flHCorrection, 1.0f);
    EXPECT_NEAR(std::stof(hres), 75.0f, 3e-3);
}

}  // namespace
