/*
 * Runs the key editor's dialog from scripted steps and checks the bindings and gestures it leaves
 * behind. Each test hands DialogScript::Run the call that opens the editor; the steps act on the
 * open dialog, and the final checks follow once Run has returned. The selection helpers send
 * window messages, while the gesture helpers inject mouse input at screen points taken from the
 * controls' rectangles. Order matters: a class has to be shown before one of its commands can be
 * found, and a captured key is checked in the step after the one that types it.
 */
#include <string>

#include "shell/accelerator.h"

#include "tests/model/dialog_script.h"
#include "tests/shell/keys_fixture.h"

namespace {

using coretest::Click;
using coretest::DialogScript;
using coretest::ItemText;
using keystest::KeysTest;

// Control ids inside the editor's dialog. GetDlgItem and Click look controls up by these numbers,
// so they have to stay equal to the dialog's own.
enum { kClasses = 300, kCommands = 301, kKeyText = 302, kKeyClear = 303, kKeyCreate = 305, kStrokeCreate = 310 };
enum { kStrokeAuto = 312 };

// Selects a command of the class shown, by its name.
void SelectCommand(HWND dlg, const char* name)
{
    HWND list = GetDlgItem(dlg, kCommands);
    // A start index of -1 searches the whole list from its top.
    const LRESULT item = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    // A failed ASSERT leaves this helper only; the step that called it carries on with the old
    // selection.
    ASSERT_NE(item, LB_ERR) << name;
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    // LB_SETCURSEL raises no notification, so the dialog is told of the new selection by hand, as
    // the list does after a user's click.
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(kCommands, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void SelectClass(HWND dlg, const char* name)
{
    HWND combo = GetDlgItem(dlg, kClasses);
    const LRESULT item =
        SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
    ASSERT_NE(item, CB_ERR) << name;
    SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(kClasses, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Works for both the combo box and the list box, as the caller passes the matching pair of
// messages. With nothing selected the index is -1 (CB_ERR or LB_ERR) and the result is an empty
// string.
std::string SelectedText(HWND dlg, int id, UINT getSel, UINT getText)
{
    HWND control = GetDlgItem(dlg, id);
    const LRESULT sel = SendMessage(control, getSel, 0, 0);
    char text[128] = "";
    if (sel >= 0)
        SendMessage(control, getText, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
    return text;
}

// Screen point at a fraction of the gesture area (under label 309, as tall
// as the command list).
POINT InArea(HWND dlg, double fx, double fy)
{
    RECT label{}, list{};
    GetWindowRect(GetDlgItem(dlg, 309), &label);
    GetWindowRect(GetDlgItem(dlg, kCommands), &list);
    // With a label from x = 100 to x = 300, fx = 0.2 gives 100 + 40 = 140.
    return POINT{label.left + static_cast<LONG>((label.right - label.left) * fx),
                 list.top + static_cast<LONG>((list.bottom - list.top) * fy)};
}

// Handles the input injected so far, so that moves are not merged.
void Flush()
{
    MSG m;
    // PeekMessage returns zero on an empty queue, where GetMessage would block.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// A stroke to the right across the middle of the area.
void DrawRightStroke(HWND dlg)
{
    POINT p = InArea(dlg, 0.2, 0.5);
    // The pointer is moved before the button goes down, so that the stroke begins at 0.2 of the
    // width and not where the mouse was last.
    Headless_MouseMove(p.x, p.y);
    Headless_MouseDown(0);
    Flush();
    // Six moves, at 0.3 to 0.8. The limit lies halfway between 0.8 and 0.9, so the rounding error
    // of adding 0.1 cannot add or drop one.
    for (double f = 0.3; f < 0.85; f += 0.1) {
        p = InArea(dlg, f, 0.5);
        Headless_MouseMove(p.x, p.y);
        Flush();
    }
    Headless_MouseUp(0);
    Flush();
}

TEST_F(KeysTest, EditorBindsACapturedKeyAndRefusesAKeyInUse)
{
    DialogScript script;
    script.steps = {
        [](HWND dlg) {
            SelectCommand(dlg, "Ouvrir un document");
            Click(dlg, kKeyCreate);  // captures: the next step runs inside
        },
        [](HWND) {
            Headless_KeyDown(VK_CONTROL);
            // Both keys stay down when this step ends; the next one releases them after reading
            // the text.
            Headless_KeyDown('K');
        },
        [](HWND dlg) {
            EXPECT_EQ(ItemText(dlg, kKeyText), "Ctrl+K");
            Headless_KeyUp('K');
            Headless_KeyUp(VK_CONTROL);
            SelectClass(dlg, "Outils segment");
            SelectCommand(dlg, "Effacer un segment");
            Click(dlg, kKeyCreate);
        },
        [](HWND) {
            Headless_KeyDown(VK_CONTROL);
            // Ctrl+N already belongs to "Nouveau document", so this capture has to be refused with
            // a box and leave the key text empty.
            Headless_KeyDown('N');
        },
        [](HWND dlg) {
            Headless_KeyUp('N');
            Headless_KeyUp(VK_CONTROL);
            EXPECT_EQ(ItemText(dlg, kKeyText), "");
            Click(dlg, IDOK);
        },
    };
    EXPECT_EQ(script.Run([] { return static_cast<int>(Accelerator_OpenEditor()); }), IDOK);
    // Row indexes come from RowOf, because pKeyBindings is indexed by row and not by command id.
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_OPEN)].key, 'K');
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_OPEN)].modifiers, ACCEL_CTRL);
    EXPECT_EQ(pKeyBindings[RowOf(CMD_SEGMENT_DELETE)].key, 0);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), "Nouveau document");
    // The caption carries the message and the text names the command that owns the key. The
    // letters after \xE9 and the space after \xE0 are no hex digits, so each escape ends where it
    // should.
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "Cette commande existe d\xE9j\xE0 pour");
}

// As a user does it: a mouse click on "Créer" (under the "Touche" group
// box, which lets clicks through), then a function key, then Ctrl with a letter.
TEST_F(KeysTest, EditorBindsKeysPressedAfterAMouseClickOnCreate)
{
    auto clickCreate = [](HWND dlg) {
        RECT r{};
        GetWindowRect(GetDlgItem(dlg, kKeyCreate), &r);
        // Aims at the middle of the button in screen coordinates, so the click has to find its
        // window by position, which Click with a control id would not test.
        Headless_Click((r.left + r.right) / 2, (r.top + r.bottom) / 2, 0);
    };
    DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            SelectCommand(dlg, "Ouvrir un document");
            clickCreate(dlg);
        },
        [](HWND) { Headless_KeyPress(VK_F9); },
        [&](HWND dlg) {
            EXPECT_EQ(ItemText(dlg, kKeyText), "F9");
            SelectCommand(dlg, "Nouveau document");
            clickCreate(dlg);
        },
        [](HWND) {
            Headless_KeyDown(VK_CONTROL);
            Headless_KeyPress('K');
            Headless_KeyUp(VK_CONTROL);
        },
        [](HWND dlg) {
            EXPECT_EQ(ItemText(dlg, kKeyText), "Ctrl+K");
            Click(dlg, IDOK);
        },
    };
    EXPECT_EQ(script.Run([] { return static_cast<int>(Accelerator_OpenEditor()); }), IDOK);
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_OPEN)].key, VK_F9);
    // The stock Ctrl+N of this command is replaced by Ctrl+K, not kept beside it.
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_NEW)].key, 'K');
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_NEW)].modifiers, ACCEL_CTRL);
}

TEST_F(KeysTest, EditorCancelPutsBackTheKeysAndGesturesOfItsOpening)
{
    DialogScript script;
    script.steps = {
        [](HWND dlg) {
            SelectCommand(dlg, "Nouveau document");
            Click(dlg, kKeyClear);
            EXPECT_EQ(ItemText(dlg, kKeyText), "");
            SelectClass(dlg, "Outils segment");
            SelectCommand(dlg, "Effacer un segment");
            DrawRightStroke(dlg);
        },
        [](HWND dlg) { Click(dlg, kStrokeCreate); },
        [](HWND dlg) {
            // Shows that the gesture had reached the table before Cancel; otherwise the check
            // after the dialog would pass with nothing to put back.
            ASSERT_TRUE(Accelerator_GetStroke(RowOf(CMD_SEGMENT_DELETE)));
            EXPECT_GE(Accelerator_GetStroke(RowOf(CMD_SEGMENT_DELETE))->count, 3);
            Click(dlg, IDCANCEL);
        },
    };
    EXPECT_EQ(script.Run([] { return static_cast<int>(Accelerator_OpenEditor()); }), IDCANCEL);
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_NEW)].key, 'N');
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_NEW)].modifiers, ACCEL_CTRL);
    const Stroke* s = Accelerator_GetStroke(RowOf(CMD_SEGMENT_DELETE));
    // A row without a gesture may have no stroke or an empty one; both count as restored.
    EXPECT_TRUE(!s || s->count == 0);
}

TEST_F(KeysTest, EditorFindsTheCommandOfADrawnGestureAndPlaysAGestureBackOnAClick)
{
    Stroke right{};
    // Seven points, x = 0 to 60, which make six pieces. The playback time checked below depends on
    // this count.
    for (int x = 0; x <= 60; x += 10)
        Stroke_AddPoint(host, &right, x, 0);
    ASSERT_EQ(Accelerator_SetGesture(RowOf(CMD_SEGMENT_CHANGE_LENGTH), &right), 1);
    ULONGLONG playback = 0;
    DialogScript script;
    script.steps = {
        [](HWND dlg) {
            // CheckDlgButton sets the mark without sending a click, so the editor has to read the
            // state from the box itself.
            CheckDlgButton(dlg, kStrokeAuto, BST_CHECKED);
            DrawRightStroke(dlg);
        },
        [&playback](HWND dlg) {
            // No step chose a class or a command: both selections can only come from matching the
            // drawn stroke.
            EXPECT_EQ(SelectedText(dlg, kClasses, CB_GETCURSEL, CB_GETLBTEXT), "Outils segment");
            EXPECT_EQ(SelectedText(dlg, kCommands, LB_GETCURSEL, LB_GETTEXT), "Modifier la longueur d'un segment");
            // A click in the area plays the selected gesture: 100 ms a piece.
            CheckDlgButton(dlg, kStrokeAuto, BST_UNCHECKED);
            const POINT p = InArea(dlg, 0.5, 0.5);
            // The clock is read before the click, so the time measured cannot come out shorter
            // than the playback.
            playback = GetTickCount64();
            Headless_Click(p.x, p.y, 0);
        },
        [&playback](HWND dlg) {
            // Six pieces at 100 ms each make 600 ms.
            EXPECT_GE(GetTickCount64() - playback, 600u);
            Click(dlg, IDOK);
        },
    };
    EXPECT_EQ(script.Run([] { return static_cast<int>(Accelerator_OpenEditor()); }), IDOK);
}

}  // namespace
