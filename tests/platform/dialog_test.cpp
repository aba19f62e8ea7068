// The dialog manager: the real dialogs built from their templates (picture and
// control geometry), keyboard navigation, modal loops and the dialog helpers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"

// Builds dialogs from their templates on a headless window system and checks their layout,
// keyboard handling, modal loops and item helpers. The fixture points a global log at its own
// member, and a shared dialog procedure records messages, commands and help requests there.
// Modeless dialogs are driven by pressing keys and pumping the queue, while modal ones block
// inside DialogBoxParam, so their input comes from a script that the idle hook steps through.
// Dialog 346 is loaded with a null module; 311 to 313 come from the module that holds the function
// declared here.
extern "C" int VTest_SkarnelResourcesAnchor();

namespace {

HMODULE skarnelModule()
{
    // The anchor serves only as an address inside the module and is not called.
    return Resources_ModuleOfAddress(reinterpret_cast<const void*>(&VTest_SkarnelResourcesAnchor));
}

// Steps run one by one whenever a message loop waits for input.
struct Script {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    static void run(void* ctx)
    {
        auto* s = static_cast<Script*>(ctx);
        // The index advances before the step's body runs, because a step may open a nested modal
        // loop that re-enters this function and must get the following step. Once the steps are
        // used up, idle calls do nothing.
        if (s->next < s->steps.size())
            s->steps[s->next++]();
    }
    // The hook gets a raw pointer to this object, so the Script must stay alive and in place while
    // a loop can still go idle.
    void install() { Headless_SetIdleHook(&Script::run, this); }
};

struct DialogLog {
    std::vector<UINT> messages;
    std::vector<int> commands;  // control ids of WM_COMMAND
    int helpCount = 0;
    // Has to be sampled from inside the modal loop, since the owner is enabled again by the time
    // DialogBoxParam returns.
    bool ownerDisabledWhileOpen = false;
    HWND owner = nullptr;
};
// Lets the plain callback below reach the running test's log. It is null outside SetUp and
// TearDown, and the callback then ignores whatever it is sent.
DialogLog* gLog = nullptr;

INT_PTR CALLBACK recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    if (!gLog)
        return FALSE;
    gLog->messages.push_back(msg);
    switch (msg) {
    // TRUE lets the dialog manager give the focus to the first tab stop, which the tab order test
    // relies on when it expects 300 to have it.
    case WM_INITDIALOG: return TRUE;
    case WM_HELP: ++gLog->helpCount; return TRUE;
    case WM_COMMAND:
        gLog->commands.push_back(LOWORD(wParam));
        // The notification code is tested too, so only clicks end the dialog. The id passed to
        // EndDialog becomes DialogBoxParam's result, which the modal tests compare.
        if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
            EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    default: return FALSE;
    }
}

class DialogTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        gLog = &log;
    }
    void TearDown() override
    {
        // Detached before the base teardown, so messages sent during it are not recorded.
        gLog = nullptr;
        HeadlessTest::TearDown();
    }
    // Returns null when the dialog can't be created; callers assert on that before using the
    // handle.
    HWND open(HMODULE module, int id)
    {
        HWND dlg = CreateDialogParam(module, MAKEINTRESOURCE(id), nullptr, recordingProc, 0);
        if (dlg) {
            ShowWindow(dlg, SW_SHOW);
            Headless_RunUntilIdle();
        }
        return dlg;
    }
    // A modeless dialog's keys go through IsDialogMessage, as the program's loops do.
    static void pump(HWND dlg)
    {
        MSG msg;
        // PeekMessage ends the loop on an empty queue, where GetMessage would block. A message
        // that IsDialogMessage has processed must not be dispatched a second time.
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        Headless_RunUntilIdle();
    }
    static void press(HWND dlg, int vk)
    {
        Headless_KeyPress(vk);
        pump(dlg);
    }
    // Shift is already up again when pump runs, so the direction of Tab has to come from key state
    // that follows the retrieved messages, as GetKeyState does.
    static void pressShifted(HWND dlg, int vk)
    {
        Headless_KeyDown(VK_SHIFT);
        Headless_KeyPress(vk);
        Headless_KeyUp(VK_SHIFT);
        pump(dlg);
    }
    DialogLog log;
};

// Template geometry in dialog units, as the scripts give it.
struct Placement {
    int dialog;
    int control;
    int x, y, cx, cy;
};

class DialogGeometryTest : public DialogTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(DialogGeometryTest, ControlsSitAtTheirDialogUnitPlaces)
{
    const Placement& p = GetParam();
    HWND dlg = open(p.dialog == 346 ? nullptr : skarnelModule(), p.dialog);
    ASSERT_NE(dlg, nullptr);
    HWND c = GetDlgItem(dlg, p.control);
    ASSERT_NE(c, nullptr);
    // Edges rather than sizes are converted, so rounding applies to x + cx as a whole. Control 300
    // of dialog 346 starts as {99, 20, 139, 32} in dialog units, and MapDialogRect turns that into
    // pixels using the dialog's font.
    RECT expected{p.x, p.y, p.x + p.cx, p.y + p.cy};
    ASSERT_TRUE(MapDialogRect(dlg, &expected));
    RECT r;
    GetWindowRect(c, &r);
    // GetWindowRect gives screen coordinates. Passing the RECT as two points moves both corners
    // into the dialog's client area, where the expected rectangle lies.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, expected.left);
    EXPECT_EQ(r.top, expected.top);
    EXPECT_EQ(r.right, expected.right);
    EXPECT_EQ(r.bottom, expected.bottom);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, DialogGeometryTest,
    ::testing::Values(Placement{346, 300, 99, 20, 40, 12}, Placement{346, 1490, 4, 41, 146, 130},
                      Placement{346, 1493, 15, 54, 90, 10}, Placement{346, 1494, 15, 96, 76, 10},
                      Placement{346, 302, 12, 115, 84, 10}, Placement{346, 303, 12, 131, 84, 10},
                      Placement{346, 304, 99, 113, 40, 12}, Placement{346, 305, 99, 130, 40, 12},
                      Placement{346, 1496, 130, 148, 11, 14}, Placement{346, IDOK, 17, 176, 56, 14},
                      Placement{346, IDCANCEL, 84, 176, 56, 14}, Placement{311, 1000, 7, 17, 80, 110},
                      Placement{311, 1005, 94, 7, 177, 120}, Placement{311, 1006, 221, 132, 50, 14},
                      Placement{311, IDCANCEL, 221, 162, 50, 14}, Placement{312, 1007, 7, 15, 84, 104},
                      Placement{312, 1015, 7, 133, 84, 12}, Placement{312, 1008, 7, 158, 144, 10},
                      Placement{313, 1018, 66, 7, 101, 12}, Placement{313, IDOK, 62, 23, 50, 14}),
    [](const ::testing::TestParamInfo<Placement>& i) {
        // Both numbers are needed for a unique test name: IDOK is listed for dialogs 346 and 313,
        // giving Dialog346Control1 and Dialog313Control1.
        return "Dialog" + std::to_string(i.param.dialog) + "Control" + std::to_string(i.param.control);
    });

struct Reference {
    int dialog;
    int cx, cy;  // client size in dialog units
    const char* picture;
};

class DialogPictureTest : public DialogTest, public ::testing::WithParamInterface<Reference> {};

TEST_P(DialogPictureTest, LooksAsItsReference)
{
    const Reference& ref = GetParam();
    HWND dlg = open(ref.dialog == 346 ? nullptr : skarnelModule(), ref.dialog);
    ASSERT_NE(dlg, nullptr);
    RECT client;
    GetClientRect(dlg, &client);
    // With its origin at zero, the converted right and bottom are directly the client width and
    // height in pixels.
    RECT expected{0, 0, ref.cx, ref.cy};
    MapDialogRect(dlg, &expected);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);
    EXPECT_TRUE(vtest::matchesReference(vtest::captureWindow(dlg), ref.picture));
}

INSTANTIATE_TEST_SUITE_P(Templates, DialogPictureTest,
                         ::testing::Values(Reference{346, 154, 194, "platform/controls/dialog_346.png"},
                                           Reference{311, 278, 180, "platform/controls/dialog_311.png"},
                                           Reference{312, 158, 191, "platform/controls/dialog_312.png"},
                                           Reference{313, 174, 41, "platform/controls/dialog_313.png"}),
                         [](const ::testing::TestParamInfo<Reference>& i) {
                             return "Dialog" + std::to_string(i.param.dialog);
                         });

TEST_F(DialogTest, TabWalksTheTabStopsInOrderAndWraps)
{
    HWND dlg = open(nullptr, 346);
    ASSERT_NE(dlg, nullptr);
    // 1494 and 303 are absent because each radio group takes a single Tab step, the arrow keys
    // reaching its other button. The closing 300 is the wrap from Cancel to the start.
    const std::vector<int> order{300, 1493, 301, 302, 304, 305, 306, IDOK, IDCANCEL, 300};
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 300);
    for (size_t i = 1; i < order.size(); ++i) {
        press(dlg, VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), order[i]) << "after " << i << " tabs";
    }
    // The loop left the focus on 300, so one step back must wrap to Cancel.
    pressShifted(dlg, VK_TAB);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    // Tab into an edit selects its whole text.
    SetDlgItemText(dlg, 301, "20");
    // 1493 is the stop just before the edit, so a single Tab enters it. Focusing the edit directly
    // would bypass the dialog navigation that selects the text.
    SetFocus(GetDlgItem(dlg, 1493));
    press(dlg, VK_TAB);
    DWORD a = 0, b = 0;
    // EM_GETSEL writes the selection's start and end through the two pointers; for the two
    // characters of "20" that is 0 and 2.
    SendDlgItemMessage(dlg, 301, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 2u);
}

TEST_F(DialogTest, ArrowsMoveWithinARadioGroupAndCheck)
{
    HWND dlg = open(nullptr, 346);
    ASSERT_NE(dlg, nullptr);
    CheckRadioButton(dlg, 1493, 1494, 1493);
    SetFocus(GetDlgItem(dlg, 1493));
    press(dlg, VK_DOWN);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1494);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1494), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 1493), BST_UNCHECKED);
    // The group wraps within itself and never reaches the next group's radios.
    press(dlg, VK_DOWN);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1493);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 302), BST_UNCHECKED);
}

TEST_F(DialogTest, TabIntoARadioGroupLandsOnItsCheckedButton)
{
    HWND dlg = open(nullptr, 346);
    ASSERT_NE(dlg, nullptr);
    CheckRadioButton(dlg, 1493, 1494, 1494);
    CheckRadioButton(dlg, 302, 303, 303);
    SetFocus(GetDlgItem(dlg, 300));
    // The usual stops, except that each group is entered at its checked button: 1494 instead of
    // 1493, and 303 instead of 302.
    const std::vector<int> forward{1494, 301, 303, 304};
    for (int id : forward) {
        press(dlg, VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
    // Back out of a group past its own tab stop, and back into it.
    for (int id : {303, 301, 1494, 300}) {
        pressShifted(dlg, VK_TAB);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), id);
    }
}

TEST_F(DialogTest, DestroyingADialogTellsItTheFocusedEditLostTheFocus)
{
    HWND dlg = open(nullptr, 346);
    ASSERT_NE(dlg, nullptr);
    SetFocus(GetDlgItem(dlg, 301));
    // Static so that the captureless lambda, which must convert to a plain function pointer, can
    // set it. It is cleared separately because a static keeps its value if the test is repeated.
    static bool told;
    told = false;
    // Replaces recordingProc on the live dialog, so from here on its messages no longer reach the
    // log.
    SetWindowLongPtr(dlg, DWLP_DLGPROC,
                     reinterpret_cast<LONG_PTR>(+[](HWND, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
                         if (msg == WM_COMMAND && LOWORD(wParam) == 301 && HIWORD(wParam) == EN_KILLFOCUS)
                             told = true;
                         return FALSE;
                     }));
    // The edit must still have the focus here. Nothing is pumped afterwards, so the notification
    // has to arrive during this call.
    DestroyWindow(dlg);
    EXPECT_TRUE(told);
}

struct ModalCase {
    int dialog;
    int key;
    INT_PTR result;
};

class DialogModalTest : public DialogTest, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(DialogModalTest, KeysEndTheModalDialog)
{
    const ModalCase& c = GetParam();
    // "#32770" is the system's own dialog class, so the owner needs no class registration.
    HWND owner = CreateWindowEx(0, "#32770", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    log.owner = owner;
    Script s;
    // Runs inside DialogBoxParam's loop. Capturing by reference works because the locals outlive
    // that call.
    s.steps.push_back([&] {
        log.ownerDisabledWhileOpen = !IsWindowEnabled(owner);
        Headless_KeyPress(c.key);
    });
    s.install();
    HMODULE module = c.dialog == 346 ? nullptr : skarnelModule();
    INT_PTR r = DialogBoxParam(module, MAKEINTRESOURCE(c.dialog), owner, recordingProc, 0);
    EXPECT_EQ(r, c.result);
    EXPECT_TRUE(log.ownerDisabledWhileOpen);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

// Enter gives the default button: OK in dialog 346 and 313, "&Fermer" (IDCANCEL) in 311.
INSTANTIATE_TEST_SUITE_P(Keys, DialogModalTest,
                         ::testing::Values(ModalCase{346, VK_RETURN, IDOK}, ModalCase{313, VK_RETURN, IDOK},
                                           ModalCase{311, VK_RETURN, IDCANCEL}, ModalCase{346, VK_ESCAPE, IDCANCEL}),
                         [](const ::testing::TestParamInfo<ModalCase>& i) {
                             // The key is part of the name because dialog 346 appears with both
                             // Enter and Escape.
                             return "Dialog" + std::to_string(i.param.dialog) +
                                    (i.param.key == VK_RETURN ? "Enter" : "Escape");
                         });

// A box owned by the main window while a modal dialog blocks it (a message
// box over the help dialog): when the box goes, the main window stays
// blocked and the dialog has the keyboard again.
TEST_F(DialogTest, ABoxOverAModalDialogLeavesItsOwnerBlockedAndTheDialogActive)
{
    HWND owner = CreateWindowEx(0, "#32770", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
    HWND first = nullptr;
    bool ownerBlocked = false;
    HWND activeAfterBox = nullptr;
    Script s;
    // Runs in the outer dialog's loop and opens the box. The box's own loop then runs the second
    // step, whose Escape closes it; only then does this step go on to record the state and close
    // the outer dialog.
    s.steps.push_back([&] {
        first = GetActiveWindow();
        DialogBoxParam(nullptr, MAKEINTRESOURCE(346), owner, recordingProc, 0);
        // The owner was already disabled when the box opened, so closing the box must leave it
        // that way instead of enabling it.
        ownerBlocked = !IsWindowEnabled(owner);
        activeAfterBox = GetActiveWindow();
        Headless_KeyPress(VK_ESCAPE);
    });
    s.steps.push_back([] { Headless_KeyPress(VK_ESCAPE); });
    s.install();
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(346), owner, recordingProc, 0), IDCANCEL);
    EXPECT_TRUE(ownerBlocked);
    // Shows that the first dialog really was active before the box; otherwise the next comparison
    // could pass with the owner in its place.
    EXPECT_NE(first, owner);
    EXPECT_EQ(activeAfterBox, first);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
}

TEST_F(DialogTest, EnterOnAFocusedPushButtonClicksThatButton)
{
    Script s;
    s.steps.push_back([] {
        Headless_KeyPress(VK_TAB);  // from the edit to OK
        Headless_KeyPress(VK_TAB);  // to Annuler
        // Enter must follow the focus here: with the focus on the edit, the same key gives IDOK in
        // this dialog.
        Headless_KeyPress(VK_RETURN);
    });
    s.install();
    EXPECT_EQ(DialogBoxParam(skarnelModule(), MAKEINTRESOURCE(313), nullptr, recordingProc, 0), IDCANCEL);
}

TEST_F(DialogTest, F1SendsHelpToTheDialog)
{
    HWND dlg = open(nullptr, 346);
    ASSERT_NE(dlg, nullptr);
    press(dlg, VK_F1);
    EXPECT_EQ(log.helpCount, 1);
}

TEST_F(DialogTest, TheCaptionHelpBoxAsksForHelp)
{
    HWND dlg = open(nullptr, 346);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(GetWindowLong(dlg, GWL_EXSTYLE) & WS_EX_CONTEXTHELP);
    RECT wr, client;
    GetWindowRect(dlg, &wr);
    GetClientRect(dlg, &client);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    // The help box sits left of the close box, in the middle of the caption.
    int y = (wr.top + origin.y) / 2;
    int closeLeft = -1;
    // Walks left from near the right edge to the first pixel that is not the close box, giving up
    // after 56 pixels. The starting pixel must already lie on the close box, and closeLeft stays
    // -1 if no edge is found.
    for (int x = wr.right - 4; x > wr.right - 60 && closeLeft < 0; --x)
        if (SendMessage(dlg, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE)
            closeLeft = x;
    ASSERT_GT(closeLeft, 0);
    // Eight pixels further left falls inside the help box. This single click must raise WM_HELP,
    // with no second click on a control.
    Headless_Click(closeLeft - 8, y, 0);
    pump(dlg);
    EXPECT_EQ(log.helpCount, 1);
    EXPECT_TRUE(IsWindow(dlg));
}

TEST_F(DialogTest, ItemHelpers)
{
    HWND dlg = open(nullptr, 346);
    ASSERT_NE(dlg, nullptr);
    struct IntCase {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL ok;
    };
    // Surrounding spaces are accepted, and a signed -7 comes back as its unsigned bit pattern,
    // 4294967289. A minus sign in unsigned mode, trailing letters, empty text and a number beyond
    // 32 bits all give 0 with FALSE.
    for (IntCase c : {IntCase{"42", FALSE, 42, TRUE}, IntCase{" -7 ", TRUE, static_cast<UINT>(-7), TRUE},
                      IntCase{"-7", FALSE, 0, FALSE}, IntCase{"12a", TRUE, 0, FALSE}, IntCase{"", TRUE, 0, FALSE},
                      IntCase{"99999999999", TRUE, 0, FALSE}}) {
        SetDlgItemText(dlg, 300, c.text);
        // Neither TRUE nor FALSE, so a call that fails to write the flag is caught.
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dlg, 300, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(dlg, 304, static_cast<UINT>(-15), TRUE);
    char buf[16];
    EXPECT_EQ(GetDlgItemText(dlg, 304, buf, sizeof buf), 3u);
    EXPECT_STREQ(buf, "-15");
    // The size includes the terminator, so room for 3 holds "-1" and the count returned is 2.
    EXPECT_EQ(GetDlgItemText(dlg, 304, buf, 3), 2u);
    EXPECT_STREQ(buf, "-1");
    // Checked first so that CheckRadioButton below has a button to clear as well as one to set.
    CheckDlgButton(dlg, 303, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 303), BST_CHECKED);
    CheckRadioButton(dlg, 302, 303, 302);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 302), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, 303), BST_UNCHECKED);
    EXPECT_EQ(GetDlgItem(dlg, 4242), nullptr);
    char cls[32];
    GetClassName(dlg, cls, sizeof cls);
    EXPECT_STREQ(cls, "#32770");
    GetClassName(GetDlgItem(dlg, 1496), cls, sizeof cls);
    EXPECT_STREQ(cls, "msctls_updown32");
    LONG units = GetDialogBaseUnits();
    // Low word is the base width and high word the base height; lower bounds keep the check
    // independent of the exact font.
    EXPECT_GT(LOWORD(units), 3);
    EXPECT_GT(HIWORD(units), 8);
}

TEST_F(DialogTest, ModelessChildDialogInsideAnotherWindow)
{
    HWND parent = CreateWindowEx(0, "#32770", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, nullptr,
                                 nullptr, nullptr, nullptr);
    HWND child = CreateDialogParam(skarnelModule(), MAKEINTRESOURCE(313), parent, recordingProc, 0);
    ASSERT_NE(child, nullptr);
    // The dialog is a separate window owned by parent, not a child inside it, and being modeless
    // it leaves its owner enabled.
    EXPECT_EQ(GetWindow(child, GW_OWNER), parent);
    EXPECT_TRUE(IsWindowEnabled(parent));
    // No template has this id. Modeless creation reports that with null, the modal call with -1,
    // which can't be mistaken for a button id.
    EXPECT_EQ(CreateDialogParam(nullptr, MAKEINTRESOURCE(4242), parent, recordingProc, 0), nullptr);
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(4242), parent, recordingProc, 0), -1);
}

}  // namespace
