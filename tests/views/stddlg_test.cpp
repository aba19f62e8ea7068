/*
 * Runs the one-value dialog of StdDlg_EditValue with scripted input and checks its result, the
 * caller's variable and the beeps. The fourth argument selects the kind of value: 0 text, 1 whole
 * number, 2 real number, 3 check box. DialogScript runs its steps while the dialog is open; a
 * refused OK leaves it open, and the run then ends with IDCANCEL. Control 301 is the edit field,
 * 300 its label and 302 the check box.
 */
#include <cfloat>
#include <cstring>
#include <string>

#include "skarnel/skarnel.h"

#include "views/stddlg.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"

namespace {

using coretest::DialogScript;
using coretest::ItemText;

class StdDlgTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Skarnel is started before a dialog opens and shut down again in TearDown, before the
        // base fixture goes.
        ASSERT_EQ(Skarnel_Init(), 1);
    }
    void TearDown() override
    {
        Skarnel_Exit();
        HeadlessTest::TearDown();
    }
    // Types `text` and presses OK; the next step sees whether the dialog stayed.
    static std::function<void(HWND)> Answer(std::string text)
    {
        return [text](HWND dlg) {
            SetDlgItemText(dlg, 301, text.c_str());
            // Posted, so the step returns before the dialog handles OK and possibly closes.
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        };
    }
};

// Both bounds are included: 3 and 10 pass, 2 and 11 do not. A fraction is refused, not rounded,
// even though 2.5 also lies below the range.
TEST_F(StdDlgTest, WholeNumberRefusesFractionsAndValuesOutOfRange)
{
    struct Case {
        const char* typed;
        bool accepted;
    } cases[] = {{"2.5", false}, {"2", false}, {"11", false}, {"abc", false}, {"7", true}, {"3", true}, {"10", true}};
    for (const Case& c : cases) {
        // Set afresh for each case, so a refused entry must leave exactly 5.
        int value = 5;
        int beeps = Headless_BeepCount();
        DialogScript script;
        script.steps = {Answer(c.typed)};
        int result = script.Run([&] { return StdDlg_EditValue(-1, "Côtés", "Nombre", 1, &value, 0, 3.0f, 10.0f); });
        if (c.accepted) {
            EXPECT_EQ(result, IDOK) << c.typed;
            EXPECT_EQ(value, std::stoi(c.typed));
            EXPECT_EQ(Headless_BeepCount(), beeps) << c.typed;
        } else {
            EXPECT_EQ(result, IDCANCEL) << c.typed << " should keep the dialog open";
            EXPECT_EQ(value, 5) << c.typed;
            EXPECT_GT(Headless_BeepCount(), beeps) << c.typed;
        }
    }
}

// 1e20 is below FLT_MAX, about 3.4e38, but far above the largest int, about 2.1e9. The range check
// alone would let it through to a conversion that an int cannot hold.
TEST_F(StdDlgTest, HugeWholeNumberWithinFloatBoundsIsRefused)
{
    int value = 1;
    DialogScript script;
    script.steps = {Answer("1e20")};
    EXPECT_EQ(script.Run([&] { return StdDlg_EditValue(-1, nullptr, nullptr, 1, &value, 0, 0.0f, FLT_MAX); }),
              IDCANCEL);
    EXPECT_EQ(value, 1);
}

TEST_F(StdDlgTest, EachTypeShowsAndStoresItsValue)
{
    // The limit of 39 characters passed below leaves room for the terminating zero in the 40
    // bytes.
    char name[40] = "Calque 1";
    float ratio = 0.5f;
    int flag = 1;

    DialogScript text;
    text.steps = {[](HWND dlg) {
        EXPECT_EQ(ItemText(dlg, 301), "Calque 1");
        EXPECT_EQ(ItemText(dlg, 300), "Nom");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 302)));
        char caption[32] = "";
        GetWindowText(dlg, caption, sizeof caption);
        EXPECT_STREQ(caption, "Renommer");
        // The text has 50 characters. An edit control's own limit restrains typing but not
        // SetDlgItemText, so the length must also be held when the value is read back.
        SetDlgItemText(dlg, 301, "Un nom bien plus long que la limite de trente-neuf");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(text.Run([&] { return StdDlg_EditValue(-1, "Renommer", "Nom", 0, name, 39, 0, 0); }), IDOK);
    EXPECT_LE(std::strlen(name), 39u);
    EXPECT_EQ(std::string(name).substr(0, 10), "Un nom bie");

    DialogScript real;
    real.steps = {Answer("0.25")};
    // The small lower bound keeps out zero while admitting tiny positive values; null caption and
    // label are accepted.
    EXPECT_EQ(real.Run([&] { return StdDlg_EditValue(-1, nullptr, nullptr, 2, &ratio, 0, 0.00001f, FLT_MAX); }), IDOK);
    EXPECT_FLOAT_EQ(ratio, 0.25f);

    // For a check box the label goes on the box itself, and the edit field is hidden.
    DialogScript check;
    check.steps = {[](HWND dlg) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 301)));
        EXPECT_EQ(ItemText(dlg, 302), "Afficher");
        EXPECT_EQ(IsDlgButtonChecked(dlg, 302), UINT(BST_CHECKED));
        CheckDlgButton(dlg, 302, BST_UNCHECKED);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(check.Run([&] { return StdDlg_EditValue(-1, nullptr, "Afficher", 3, &flag, 0, 0, 0); }), IDOK);
    EXPECT_EQ(flag, 0);
}

TEST_F(StdDlgTest, CancelLeavesTheValueAndClearsTheModalMode)
{
    float value = 2.0f;
    DialogScript script;
    script.steps = {[](HWND dlg) {
        EXPECT_EQ(bFlag[XMODE_MODAL], 1);
        // 9 lies within 0 to 100, so Cancel alone keeps it from being stored.
        SetDlgItemText(dlg, 301, "9");
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(script.Run([&] { return StdDlg_EditValue(-1, nullptr, nullptr, 2, &value, 0, 0, 100); }), IDCANCEL);
    EXPECT_EQ(value, 2.0f);
    // The flag must drop after Cancel too, or the program would go on as if a dialog were open.
    EXPECT_EQ(bFlag[XMODE_MODAL], 0);
}

}  // namespace
