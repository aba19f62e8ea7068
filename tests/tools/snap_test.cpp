// The snap options dialog on the snap settings record.
#include <cstring>

#include "skarnel/skarnel.h"

#include "model/toolstate.h"

#include "tools/snap.h"

#include "shell/main.h"

#include "tests/support/headless_fixture.h"

namespace {

// Each test starts from the default settings, because the dialog works on the global record
// sMatchSystem and would otherwise see what the previous test left there.
class SnapTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        Match_SetDefaults();
        vtest::registerLoggingClasses(&log);
        parent = CreateWindowEx(0, "VTestWindow", "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 400, nullptr, nullptr,
                                nullptr, nullptr);
    }
    void TearDown() override
    {
        // A test that never calls Open has no dialog, and one may already be closed. The dialog
        // goes before its parent, since destroying the parent would take it along.
        if (dialog && IsWindow(dialog))
            DestroyWindow(dialog);
        DestroyWindow(parent);
        HeadlessTest::TearDown();
    }
    // The dialog is modeless, so the test keeps control while it is open. The pending messages are
    // run before a test looks at the controls.
    void Open()
    {
        dialog = CreateDialog(GetModuleHandle(nullptr), MAKEINTRESOURCE(MATCH_DIALOG), parent, MatchBox_DlgProc);
        ASSERT_NE(dialog, nullptr);
        Headless_RunUntilIdle();
    }
    // The notification goes straight to the dialog and the button itself is never clicked. A check
    // mark seen afterwards was therefore set by the dialog's own code.
    void Press(int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    bool Checked(int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    bool Enabled(int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }
    vtest::MessageLog log;
    HWND parent = nullptr;
    HWND dialog = nullptr;
};

TEST_F(SnapTest, TheRecordKeepsItsStoredLayout)
{
    static_assert(sizeof(MatchSystem) == 72);
    unsigned char bytes[72];
    std::memcpy(bytes, &sMatchSystem, sizeof bytes);
    // Defaults: nodes on, division mode, aperture 5, two divisions.
    EXPECT_EQ(bytes[0], 1);
    // The mode is read from two bytes, low byte first: 46 + 1 * 256 = 302.
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 302);
    EXPECT_EQ(bytes[60], 5);
    EXPECT_EQ(bytes[68], 2);
}

TEST_F(SnapTest, AStoredDivisionCountBelowTwoShowsTwoAndTypingOneKeepsTheCount)
{
    // A count of 0 is below the minimum. Opening the dialog corrects the record as well as the
    // text shown.
    sMatchSystem.iMatchDivisions = 0;
    Open();
    char text[16];
    GetDlgItemText(dialog, MATCH_ID_DIVISIONS, text, sizeof text);
    EXPECT_STREQ(text, "2");
    EXPECT_EQ(sMatchSystem.iMatchDivisions, 2);
    SetDlgItemText(dialog, MATCH_ID_DIVISIONS, "12");
    Headless_RunUntilIdle();
    EXPECT_EQ(sMatchSystem.iMatchDivisions, 12);
    // A lone "1" is also what the field holds while "12" is being typed, so it is passed over and
    // the last valid count stays.
    SetDlgItemText(dialog, MATCH_ID_DIVISIONS, "1");
    Headless_RunUntilIdle();
    EXPECT_EQ(sMatchSystem.iMatchDivisions, 12);
}

TEST_F(SnapTest, ForcingOffGreysItsRadiosButNotTheDivisionField)
{
    Open();
    EXPECT_FALSE(Enabled(MATCH_ID_DIVISION));
    Press(MATCH_ID_FORCE);
    EXPECT_EQ(sMatchSystem.bMatchForce, 1);
    EXPECT_TRUE(Checked(MATCH_ID_FORCE));
    // The loop relies on the radio ids being consecutive from MATCH_ID_DIVISION to
    // MATCH_ID_PROJECTION.
    for (int id = MATCH_ID_DIVISION; id <= MATCH_ID_PROJECTION; ++id)
        EXPECT_TRUE(Enabled(id)) << id;
    Press(MATCH_ID_INTERSECTION);
    EXPECT_EQ(sMatchSystem.iMatchForceMode, MATCH_INTERSECTION);
    EXPECT_TRUE(Checked(MATCH_ID_INTERSECTION));
    EXPECT_FALSE(Checked(MATCH_ID_DIVISION));
    Press(MATCH_ID_FORCE);
    for (int id = MATCH_ID_DIVISION; id <= MATCH_ID_PROJECTION; ++id)
        EXPECT_FALSE(Enabled(id)) << id;
    // MATCH_ID_DIVISIONS is the field with the count, while MATCH_ID_DIVISION is the radio button.
    // Only the radio follows the force option.
    EXPECT_TRUE(Enabled(MATCH_ID_DIVISIONS));
}

TEST_F(SnapTest, StandardAfterParallelClearsTheModeAndKeepsTheParallelChoice)
{
    Open();
    Press(MATCH_ID_EPURE);
    Press(MATCH_ID_PARALLEL);
    EXPECT_EQ(sMatchSystem.bMatchEpureConstrained, 1);
    EXPECT_EQ(sMatchSystem.bMatchEpureParallel, 1);
    Press(MATCH_ID_STANDARD);
    EXPECT_EQ(sMatchSystem.bMatchEpureConstrained, 0);
    // The parallel choice stays in the record although its button is no longer checked, so the
    // record and the buttons differ on purpose in standard mode.
    EXPECT_EQ(sMatchSystem.bMatchEpureParallel, 1);
    EXPECT_TRUE(Checked(MATCH_ID_STANDARD));
    EXPECT_FALSE(Checked(MATCH_ID_PARALLEL));
}

TEST_F(SnapTest, TheSpinSetsTheApertureBetweenOneAndFourteen)
{
    Open();
    HWND spin = GetDlgItem(dialog, MATCH_ID_APERTURE_SPIN);
    LRESULT range = SendMessage(spin, UDM_GETRANGE, 0, 0);
    // UDM_GETRANGE packs the upper limit in the low word and the lower limit in the high word.
    EXPECT_EQ(LOWORD(range), 14);
    EXPECT_EQ(HIWORD(range), 1);
    // Setting the position by message does not tell the parent, so the scroll message that a click
    // on the spin would cause is sent by hand.
    SendMessage(spin, UDM_SETPOS, 0, MAKELPARAM(9, 0));
    SendMessage(dialog, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 9), reinterpret_cast<LPARAM>(spin));
    EXPECT_EQ(sMatchSystem.iMatchAperture, 9);
}

}  // namespace
