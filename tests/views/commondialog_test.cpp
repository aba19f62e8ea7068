/*
 * Drives the shared dialog helpers against a popup panel holding two edits and a two-line list
 * box. Most tests first run the subclassing callback over the panel's children, then send keys,
 * mouse moves or menu commands straight to a control and look at its text, its selection or the
 * commands logged for the panel. The nested dialog test instead watches the modal flag through two
 * dialog procedures that report in globals. The modal flag and the hover preference are
 * program-wide, so the fixture clears them when it is torn down.
 */
#include <string>

#include "skarnel/skarnel.h"

#include "model/utils.h"
#include "model/variable.h"

#include "views/commondialog.h"
#include "views/viewprefs.h"

#include "tests/model/boxes_shown.h"
#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"

namespace {

using coretest::DialogScript;

class CommonDialogTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        ASSERT_EQ(Skarnel_Init(), 1);
        // Comes before the panel is created, because the panel's window class must exist by then.
        vtest::registerLoggingClasses(&log);
        panel = CreateWindowEx(0, "VTestWindow", "panel", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
        edit = Child("Edit", 1039, 10);
        other = Child("Edit", 1040, 40);
        list = Child("ListBox", 1041, 70);
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM) "a");
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM) "b");
        SendMessage(list, LB_SETCURSEL, 0, 0);
        bEditAutoSelect = 0;
        // Creating the windows logs messages of its own; clearing last makes a test start from an
        // empty log.
        log.clear();
    }
    // Undoes the set-up in reverse: the panel goes first and takes its child controls with it,
    // then the variables, the library and the base fixture. Clearing the modal flag keeps a failed
    // test from passing it on to the next one.
    void TearDown() override
    {
        bEditAutoSelect = 0;
        bFlag[XMODE_MODAL] = 0;
        DestroyWindow(panel);
        Variable_FreeAll();
        Skarnel_Exit();
        HeadlessTest::TearDown();
    }
    HWND Child(const char* cls, int id, int y)
    {
        // For a child window the menu argument holds the control's id, which is what GetDlgItem
        // and the subclassing tests' commands go by.
        return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, y, 200, 24, panel, (HMENU)(intptr_t)id,
                              nullptr, nullptr);
    }
    static std::string Text(HWND hwnd)
    {
        char text[128] = "";
        GetWindowText(hwnd, text, sizeof text);
        return text;
    }
    // Subclassing replaces this address, so comparing it before and after tells whether a control
    // was hooked.
    static WNDPROC Proc(HWND hwnd) { return (WNDPROC)GetWindowLongPtr(hwnd, GWLP_WNDPROC); }
    vtest::MessageLog log;
    HWND panel = nullptr, edit = nullptr, other = nullptr, list = nullptr;
};

// Dialog procedures are plain callbacks without captures, so they leave what they saw here. The
// test sets the three to -1 first, which marks a procedure that never ran.
int seenOuter, seenInner, afterInner;

// Closes itself at once; records the modal mode it saw.
INT_PTR CALLBACK InnerProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        seenInner = bFlag[XMODE_MODAL];
        // Posted so that the dialog finishes its initialisation before it is told to close.
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Opens the inner dialog from a posted WM_APP, once its own initialisation is over, and closes
// itself after the inner one has returned. Closing commands are handled by the same code as in the
// inner dialog.
INT_PTR CALLBACK OuterProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        seenOuter = bFlag[XMODE_MODAL];
        PostMessage(dlg, WM_APP, 0, 0);
        return TRUE;
    }
    if (msg == WM_APP) {
        HINSTANCE module = GetModuleHandle(nullptr);
        CommonDialog_DialogBox(module, module, 349, dlg, InnerProc);
        // Read after the inner dialog has ended but before this one does. A helper that cleared
        // the flag on the way out, in place of restoring it, would leave 0 here.
        afterInner = bFlag[XMODE_MODAL];
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    return InnerProc(dlg, msg == WM_INITDIALOG ? WM_NULL : msg, wParam, lParam);
}

TEST_F(CommonDialogTest, NestedDialogGivesBackTheOuterDialogsLock)
{
    seenOuter = seenInner = afterInner = -1;
    HINSTANCE module = GetModuleHandle(nullptr);
    EXPECT_EQ(CommonDialog_DialogBox(module, module, 349, panel, OuterProc), IDOK);
    EXPECT_EQ(seenOuter, 1);
    EXPECT_EQ(seenInner, 1);
    // The outer dialog is still open after the inner one closed: still modal.
    EXPECT_EQ(afterInner, 1);
    EXPECT_EQ(bFlag[XMODE_MODAL], 0);
}

TEST_F(CommonDialogTest, SubclassingFollowsTheMaskAndTwiceIsHarmless)
{
    WNDPROC editProc = Proc(edit), listProc = Proc(list);
    EnumChildWindows(panel, CommonDialog_SubClassControl, SUBCLASS_EDIT);
    EXPECT_NE(Proc(edit), editProc);
    EXPECT_EQ(Proc(list), listProc);
    WNDPROC ours = Proc(edit);
    // This mask takes in the edit a second time along with the list. The text typed at the end
    // checks that the edit's original procedure is still reached after the second pass.
    EnumChildWindows(panel, CommonDialog_SubClassControl, 0xFFFF);
    EXPECT_EQ(Proc(edit), ours);
    EXPECT_NE(Proc(list), listProc);

    // Keys no longer move the list; text still reaches the edit.
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    // The list has two lines with the first selected, so an unhooked list box would have moved to
    // index 1.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    SetFocus(edit);
    Headless_TypeText("12");
    Headless_RunUntilIdle();
    EXPECT_EQ(Text(edit), "12");
}

TEST_F(CommonDialogTest, EnterAndEscapeInTheObjectPanelNameGoToThePanel)
{
    EnumChildWindows(panel, CommonDialog_SubClassControl, SUBCLASS_EDIT);
    SetWindowText(edit, "name");
    SetWindowText(other, "x");
    // Commands to the panel, leaving out the edits' own notifications.
    auto commands = [&] {
        std::vector<WPARAM> list;
        // A control's notification carries its window handle in lParam; zero marks a command that
        // did not come from a control.
        for (const auto& e : log.entries)
            if (e.hwnd == panel && e.msg == WM_COMMAND && e.lParam == 0)
                list.push_back(e.wParam);
        return list;
    };
    // No panel keys asked for yet: the keys stay with the edit.
    SendMessage(edit, WM_KEYDOWN, VK_RETURN, 0);
    Headless_RunUntilIdle();
    EXPECT_EQ(commands(), std::vector<WPARAM>{});

    // From here Enter and Escape in the first edit become commands 1049 and 1050 for the panel,
    // while the second edit, with another control id, keeps its keys. A command of 0 in the table
    // means that nothing may be sent.
    CommonDialog_SetPanelKeys(panel, 1049, 1050);
    struct Case {
        HWND from;
        WPARAM key;
        int command;
    } cases[] = {{edit, VK_RETURN, 1049}, {edit, VK_ESCAPE, 1050}, {other, VK_RETURN, 0}};
    for (const Case& c : cases) {
        log.clear();
        SendMessage(c.from, WM_KEYDOWN, c.key, 0);
        Headless_RunUntilIdle();
        EXPECT_EQ(commands(), c.command ? std::vector<WPARAM>{WPARAM(c.command)} : std::vector<WPARAM>{}) << c.key;
    }
    // The keys were turned into commands and must not have altered the name as well.
    EXPECT_EQ(Text(edit), "name");
}

TEST_F(CommonDialogTest, MenuChoicesReplaceTheSelection)
{
    Variable_Init();
    char first[64] = "";
    // The expected text for a variable comes from the table itself, so the test does not depend on
    // its wording.
    ASSERT_EQ(Variable_GetMenuItemText(VAR_MENU_FIRST_ID, first), 1);
    EnumChildWindows(panel, CommonDialog_SubClassControl, SUBCLASS_EDIT);
    // This tag is what makes the first edit the dimension text; the same menu ids act differently
    // on the untagged edit.
    SetWindowLongPtr(edit, GWLP_USERDATA, DIMENSION_TEXT_TAG);
    struct Case {
        HWND target;
        int id;
        std::string expected;
    } cases[] = {
        {edit, 1459, "L=\\M mm"},
        {edit, 1473, "L=\\() mm"},
        {edit, 1323, "L=\\I mm"},
        {edit, 578, "L=## mm"},  // a variable id means nothing to the dimension text
        {other, 578, std::string("L=") + first + " mm"},
        {other, 1459, "L=## mm"},  // nor a text code to an ordinary edit
    };
    for (const Case& c : cases) {
        SetWindowText(c.target, "L=## mm");
        // Characters 2 to 4 of "L=## mm" are the "##", so a choice must replace just these and
        // keep "L=" and " mm". An id that does not apply leaves the text whole.
        SendMessage(c.target, EM_SETSEL, 2, 4);
        SendMessage(c.target, WM_COMMAND, c.id, 0);
        EXPECT_EQ(Text(c.target), c.expected) << c.id;
    }
}

TEST_F(CommonDialogTest, HoveringAnEditSelectsItOnlyWhenThePreferenceIsOn)
{
    EnumChildWindows(panel, CommonDialog_SubClassControl, SUBCLASS_EDIT);
    SetWindowText(other, "25.4");
    SetFocus(edit);
    // The preference is still off, so the hover must leave the focus where it was.
    SendMessage(other, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(GetFocus(), edit);
    bEditAutoSelect = 1;
    SendMessage(other, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(GetFocus(), other);
    DWORD start = 0, end = 0;
    SendMessage(other, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    EXPECT_EQ(start, 0u);
    // "25.4" has four characters, so the whole text is selected.
    EXPECT_EQ(end, 4u);
}

TEST_F(CommonDialogTest, PlacedDialogStaysInsideTheWorkArea)
{
    coretest::ModelBoxesShown boxesShown;
    Headless_SetScreenSize(1024, 768);
    RECT work;
    GetWorkAreaRect(&work);
    HWND dlg = CreateWindowEx(0, "VTestWindow", "dlg", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
    CreateWindowEx(0, "Button", "OK", WS_CHILD | WS_VISIBLE, 20, 60, 40, 20, dlg, (HMENU)1, nullptr, nullptr);
    // The button's centre lies at (40, 70) in the dialog: 20 + 40/2 and 60 + 20/2. A cursor at
    // (500, 400) therefore gives (460, 330). At x = 1020 the left edge would be 980 and the right
    // one 1180, beyond the screen, so the dialog is pushed back to work.right - 200.
    struct Case {
        POINT cursor;
        POINT topLeft;
    } cases[] = {
        {{500, 400}, {460, 330}},                            // centre of OK under the cursor
        {{1020, 400}, {work.right - 200, 330}},              // right edge
        {{5, 5}, {work.left, work.top}},                     // top left corner
        {{500, work.bottom - 2}, {460, work.bottom - 100}},  // bottom edge
    };
    for (const Case& c : cases) {
        SetCursorPos(c.cursor.x, c.cursor.y);
        CommonDialog_PlaceUnderCursor(dlg, 1);
        RECT r;
        GetWindowRect(dlg, &r);
        EXPECT_EQ(r.left, c.topLeft.x) << c.cursor.x;
        EXPECT_EQ(r.top, c.topLeft.y) << c.cursor.y;
        EXPECT_EQ(r.right - r.left, 200);
    }
    DestroyWindow(dlg);

    // A null window is reported in a message box. The count is asserted first because the next
    // lines read box 0.
    CommonDialog_PlaceUnderCursor(nullptr, 1);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), "commondialog");
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "314");
}

}  // namespace
