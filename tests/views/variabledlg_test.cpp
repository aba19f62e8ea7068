// Dialog "Edition des Variables": adding, replacing and deleting under the
// naming rules, values read as lengths, and Cancel giving the table back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/metrics.h"
#include "model/variable.h"

#include "views/variabledlg.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"

namespace {

using coretest::Click;
using coretest::DialogScript;

// Sets the list's current line and then sends LBN_SELCHANGE by hand, because LB_SETCURSEL notifies
// nobody. Without the second message the dialog would not learn of the new selection, and its
// fields and buttons would stay as they were.
void Select(HWND dlg, int line)
{
    SendDlgItemMessage(dlg, IDC_VAR_LIST, LB_SETCURSEL, line, 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_VAR_LIST, LBN_SELCHANGE),
                reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDC_VAR_LIST)));
}

bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)); }

class VariableDialogTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        vtest::HeadlessTest::SetUp();
        Metrics_Reset();
        Variable_Init();
        Variable_Add("Largeur", 120.0f, VAR_SCOPE_MODEL);
    }
    void TearDown() override
    {
        // The idle hook is cleared before the table is freed, so that no hook runs on freed
        // variables or reaches the next test.
        Headless_SetIdleHook(nullptr, nullptr);
        Variable_FreeAll();
        vtest::HeadlessTest::TearDown();
    }
    int Run(DialogScript& script) { return script.Run(Variable_EditDialog); }
};

TEST_F(VariableDialogTest, AddReplaceAndDeleteFollowTheRules)
{
    // Each flag starts as the opposite of what is expected, so a step that never runs fails the
    // test.
    bool addMesure = true, replaceMesure = true, deleteMesure = true, addHauteur = false;
    std::string shownValue;
    DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            EXPECT_EQ(SendDlgItemMessage(dlg, IDC_VAR_LIST, LB_GETCOUNT, 0, 0), 3);
            EXPECT_EQ(IsDlgButtonChecked(dlg, IDC_VAR_MODEL), BST_CHECKED);
            SetDlgItemText(dlg, IDC_VAR_NAME, "mesure");
            addMesure = Enabled(dlg, IDC_VAR_ADD);
            Select(dlg, 0);
            replaceMesure = Enabled(dlg, IDC_VAR_REPLACE);
            deleteMesure = Enabled(dlg, IDC_VAR_DELETE);
            // The spaces around the name must not prevent adding it. "2 m" is read as a length:
            // with the metrics just reset it becomes 200, as the value field shows in the next
            // step.
            SetDlgItemText(dlg, IDC_VAR_NAME, "  Hauteur ");
            SetDlgItemText(dlg, IDC_VAR_VALUE, "2 m");
            Click(dlg, IDC_VAR_SYSTEM);  // "Système"
            addHauteur = Enabled(dlg, IDC_VAR_ADD);
            Click(dlg, IDC_VAR_ADD);
        },
        [&](HWND dlg) {
            // The buffer is cut back to the text's length, since comparing std::strings would
            // otherwise count the zero bytes after it.
            shownValue = std::string(256, '\0');
            GetDlgItemText(dlg, IDC_VAR_VALUE, shownValue.data(), 256);
            shownValue.resize(strlen(shownValue.c_str()));
            // The new variable goes behind the three others and becomes the selected line, 3.
            EXPECT_EQ(SendDlgItemMessage(dlg, IDC_VAR_LIST, LB_GETCURSEL, 0, 0), 3);
            // Replace "Largeur" by "Profondeur" = 3 in the model's scope.
            Select(dlg, 2);
            SetDlgItemText(dlg, IDC_VAR_NAME, "Profondeur");
            SetDlgItemText(dlg, IDC_VAR_VALUE, "3");
            Click(dlg, IDC_VAR_MODEL);
            Click(dlg, IDC_VAR_REPLACE);
        },
        [&](HWND dlg) {
            Select(dlg, 3);
            Click(dlg, IDC_VAR_DELETE);  // "Hauteur" goes
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    EXPECT_EQ(Run(script), 1);
    EXPECT_FALSE(addMesure);
    EXPECT_FALSE(replaceMesure);
    EXPECT_FALSE(deleteMesure);
    EXPECT_TRUE(addHauteur);
    EXPECT_EQ(shownValue, "200.000000");
    ASSERT_EQ(iNbVar, 3);
    EXPECT_STREQ(pVar[2].szName, "Profondeur");
    EXPECT_EQ(pVar[2].flValue, 3.0f);
    EXPECT_EQ(pVar[2].iScope, VAR_SCOPE_MODEL);
}

TEST_F(VariableDialogTest, CancelGivesTheTableBackExactly)
{
    // The comparison at the end goes byte by byte, so the copy must match in whole entries, not
    // just in names and values.
    std::vector<Var> before(pVar, pVar + iNbVar);
    DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            SetDlgItemText(dlg, IDC_VAR_NAME, "Nouvelle");
            SetDlgItemText(dlg, IDC_VAR_VALUE, "z = 4");  // also creates z
            Click(dlg, IDC_VAR_ADD);
        },
        [&](HWND dlg) {
            Select(dlg, 2);
            Click(dlg, IDC_VAR_DELETE);
            PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
    };
    EXPECT_EQ(Run(script), 2);
    ASSERT_EQ(iNbVar, static_cast<int>(before.size()));
    EXPECT_EQ(memcmp(pVar, before.data(), before.size() * sizeof(Var)), 0);
}

class VariableMenuTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        vtest::HeadlessTest::SetUp();
        Metrics_Reset();
        Variable_Init();
        menu = CreatePopupMenu();
        AppendMenu(menu, MF_STRING, VAR_MENU_FIRST_ID, "&Mesure");  // the placeholder
    }
    void TearDown() override
    {
        DestroyMenu(menu);
        Variable_FreeAll();
        iVariableMenuMode = 0;
        vtest::HeadlessTest::TearDown();
    }
    // Gives each item as its id, a space and its text, in menu order, so one comparison covers
    // ids, texts and order.
    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        for (int i = 0; i < GetMenuItemCount(menu); i++) {
            char text[64] = "";
            GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
            items.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + text);
        }
        return items;
    }
    HMENU menu = nullptr;
};

TEST_F(VariableMenuTest, NamesOrDistinctValuesWithCtrl)
{
    // Two decimals, hence the "2.50" and "1.00" expected in the value mode.
    iPrecision = 2;
    Variable_SetMesure(2.5f);
    Variable_Add("a", 2.5f, VAR_SCOPE_MODEL);
    Variable_Add("b", 1.0f, VAR_SCOPE_MODEL);
    Variable_FillMenu(menu);
    EXPECT_EQ(Items(), (std::vector<std::string>{"578 Mesure", "579 Angle", "580 a", "581 b"}));
    EXPECT_EQ(iVariableMenuMode, 0);

    // With Ctrl down the menu shows values, each once: "a" equals "Mesure" at 2.5 and is left out.
    // Ids still follow the place in the table, so "b" at index 3 keeps 578 + 3 = 581 and 580 is
    // skipped.
    Headless_KeyDown(VK_CONTROL);
    Headless_RunUntilIdle();
    Variable_FillMenu(menu);
    EXPECT_EQ(Items(), (std::vector<std::string>{"578 2.50", "579 0.00", "581 1.00"}));
    char text[64];
    ASSERT_EQ(Variable_GetMenuItemText(581, text), 1);
    EXPECT_STREQ(text, "1.00");

    // Ctrl with Shift is not the value mode.
    Headless_KeyDown(VK_SHIFT);
    Headless_RunUntilIdle();
    Variable_FillMenu(menu);
    EXPECT_EQ(Items().size(), 4u);
    // The keys are released and their messages handled, so that no later test finds Ctrl or Shift
    // held down.
    Headless_KeyUp(VK_SHIFT);
    Headless_KeyUp(VK_CONTROL);
    Headless_RunUntilIdle();
}

}  // namespace
