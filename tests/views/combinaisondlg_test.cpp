// Dialog "Combinaison de Calques": adding, renaming and deleting lines by
// name, what "Montrer" returns, and a cancel that leaves the table alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "views/combinaisondlg.h"

#include "tests/model/combinaison_fixture.h"
#include "tests/model/dialog_script.h"

namespace {

using coretest::Click;
using coretest::DialogScript;

using CombinaisonDialogTest = coretest::CombinaisonFixture;

// Passes back the dialog's own result: the index of the chosen line after "Montrer", and -1 in the
// tests below when it ends with OK or Cancel.
int RunDialog(DialogScript& script) { return script.Run(Combinaison_Dialog); }

// LB_SETCURSEL moves the selection without notifying the parent, so LBN_SELCHANGE is sent by hand,
// with the list's handle in lParam as a real list box would pass it.
void SelectLine(HWND dlg, int line)
{
    SendDlgItemMessage(dlg, IDC_COMBI_LIST, LB_SETCURSEL, line, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_COMBI_LIST, LBN_SELCHANGE),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDC_COMBI_LIST)));
}

TEST_F(CombinaisonDialogTest, ShowsTheSelectedCombinationAfterAnAddition)
{
    Add("Plan", {3});
    Add("Zone", {1, 2});
    // Both flags start at the opposite of the expected value, so a step that never runs fails the
    // test.
    bool addExisting = true, addOtherCase = false;
    DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            SetDlgItemText(dlg, IDC_COMBI_NAME, "Plan");
            // Read straight after the text is set: the dialog has to update the button while it
            // handles the edit's change notification.
            addExisting = IsWindowEnabled(GetDlgItem(dlg, IDC_COMBI_ADD));
            SetDlgItemText(dlg, IDC_COMBI_NAME, "plan");
            addOtherCase = IsWindowEnabled(GetDlgItem(dlg, IDC_COMBI_ADD));
            SelectLine(dlg, 1);  // "Zone"
            SetDlgItemText(dlg, IDC_COMBI_NAME, "Axe");
            Click(dlg, IDC_COMBI_ADD);  // sorts before "Zone"
        },
        [&](HWND dlg) {
            EXPECT_EQ(SendDlgItemMessage(dlg, IDC_COMBI_LIST, LB_GETCOUNT, 0, 0), 3);
            SelectLine(dlg, 2);  // "Zone" again, now third
            Click(dlg, IDC_COMBI_SHOW);
        },
    };
    int shown = RunDialog(script);
    EXPECT_FALSE(addExisting);
    EXPECT_TRUE(addOtherCase);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Axe", "Plan", "Zone"}));
    // The index counts lines after the addition: "Axe" is 0, "Plan" 1 and "Zone" 2. The assertion
    // stops the test before a wrong index is applied.
    ASSERT_EQ(shown, 2);
    ASSERT_EQ(Combinaison_Apply(shown), 1);
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2}));
}

TEST_F(CombinaisonDialogTest, RenameKeepsLayersAndCancelKeepsTheTable)
{
    Add("Plan", {3, 1}, LAYER_MODE_CURRENT);
    DialogScript cancel;
    cancel.steps = {
        [&](HWND dlg) {
            SelectLine(dlg, 0);
            Click(dlg, IDC_COMBI_DELETE);
            // Posted, not sent, so the dialog closes after this step has returned.
            PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
    };
    EXPECT_EQ(RunDialog(cancel), -1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Plan"}));

    DialogScript rename;
    rename.steps = {
        [&](HWND dlg) {
            SelectLine(dlg, 0);
            SetDlgItemText(dlg, IDC_COMBI_NAME, "Facade");
            Click(dlg, IDC_COMBI_RENAME);
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    EXPECT_EQ(RunDialog(rename), -1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Facade"}));
    // Layer 3 still comes before layer 1: a rename must not sort or rebuild the list.
    EXPECT_EQ(Layers(0), (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(pCombinaison[0].iLayerMode, LAYER_MODE_CURRENT);
}

}  // namespace
