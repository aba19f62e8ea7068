// Dialog 301, the key-bindings editor: commands by class, the key of the
// selected command (captured from the keyboard, or searched by key or by a
// toolbar button), its gesture drawn in the gesture area, and the
// key-bindings files. Cancel puts back the bindings of the dialog's opening.
#include <cstdio>
#include <cstring>

#include "model/utils.h"

#include "views/commondialog.h"
#include "views/dialogbox.h"

#include "shell/accelerator.h"
#include "shell/commandrows.h"

namespace {

// Edits the live tables pKeyBindings and pKeyStrokes in place, so each change counts at once.
// EditorProc hands each message to a handler; the handlers find the command to change through
// SelectedRow, since the list items carry table rows as item data, and SelectCommand goes the
// other way, from a row to the selection. CaptureKey runs a message loop of its own while it waits
// for a key. A stroke gathers in strokeEdit from button down to button up, and bHideStoredStroke
// tells Paint whether to leave out the stored one. OnInit must take the backup before any edit,
// and OnEnd either drops or restores it.
enum {
    IDC_CLASSES = 300,
    IDC_COMMANDS = 301,
    IDC_KEYTEXT = 302,
    IDC_KEY_CLEAR = 303,
    IDC_KEY_SEARCH = 304,
    IDC_KEY_CREATE = 305,
    IDC_LOAD = 306,
    IDC_SAVE = 307,
    IDC_LIST = 308,
    IDC_STROKE_LABEL = 309,
    IDC_STROKE_CREATE = 310,
    IDC_STROKE_CLEAR = 311,
    IDC_STROKE_AUTO = 312,
    // A dialog resource number, not a control id, so it may share the value 301 with IDC_COMMANDS.
    kEditorTemplate = 301,
    // Given to Stroke_Draw for the slow playback after a click; the other calls pass 0.
    kPlaybackDelay = 1,
};

// The stroke being drawn in the gesture area, kept for "Créer".
Stroke strokeEdit{};
// The mouse is captured for a stroke.
bool bDrawingStroke = false;
// The area shows the drawn stroke rather than the selected command's.
bool bHideStoredStroke = false;

// Gives the index into the command rows and the key tables, not the position in the list. The two
// differ because the list shows a single class and leaves out rows without a label. -1 means that
// nothing is selected, and callers must test it before they index a table.
int SelectedRow(HWND dlg)
{
    HWND list = GetDlgItem(dlg, IDC_COMMANDS);
    const LRESULT sel = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (sel == LB_ERR)
        return -1;
    return static_cast<int>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

// The rectangle under the label 309, as tall as the command list.
RECT GestureArea(HWND dlg)
{
    RECT label{}, list{};
    GetWindowRect(GetDlgItem(dlg, IDC_STROKE_LABEL), &label);
    GetWindowRect(GetDlgItem(dlg, IDC_COMMANDS), &list);
    // Converts from screen to dialog client coordinates, the ones that the mouse messages and the
    // painting use. The count of 2 treats the RECT as its two corner points.
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&label), 2);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&list), 2);
    return RECT{label.left, list.top, label.right, list.bottom};
}

// Without a selection or a table the buffer stays empty, which clears the field instead of leaving
// the key of the command shown before.
void ShowKeyText(HWND dlg)
{
    char text[32] = "";
    const int row = SelectedRow(dlg);
    if (row >= 0 && pKeyBindings)
        XControl_AcceleratorKeyToString(&pKeyBindings[row], text);
    SetDlgItemText(dlg, IDC_KEYTEXT, text);
}

// With `now` the WM_PAINT is handled before the return, so what the caller draws next lands on a
// fresh background. Without it the area is repainted when the queue gets to it.
void RepaintArea(HWND dlg, bool now)
{
    const RECT area = GestureArea(dlg);
    InvalidateRect(dlg, &area, TRUE);
    if (now)
        UpdateWindow(dlg);
}

void FillCommands(HWND dlg, int classId)
{
    HWND list = GetDlgItem(dlg, IDC_COMMANDS);
    // Redrawing is off while the list is rebuilt and comes on again below; the final
    // InvalidateRect then shows the result in one go.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0, n = cmdrows::count(); i < n; ++i) {
        const Func* r = cmdrows::row(i);
        if (r->iClass != classId || !r->szLabel[0])
            continue;
        // The extra zeroed byte ends the string even when the name fills its whole field.
        char name[sizeof r->szName + 1] = "";
        std::memcpy(name, r->szName, sizeof r->szName);
        const LRESULT item = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        // The row number goes to the index that LB_ADDSTRING returned, because a sorted list may
        // insert the item anywhere. SelectedRow depends on this value.
        if (item >= 0)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(item), i);
    }
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so callers refresh the key text and the gesture area
    // themselves. In an empty list nothing gets selected and SelectedRow gives -1.
    SendMessage(list, LB_SETCURSEL, 0, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// Gives the class id kept as item data, not the combo position; -1 when no class is selected,
// which OnInit and EditorProc pass straight on to FillCommands.
int ShownClass(HWND dlg)
{
    HWND combo = GetDlgItem(dlg, IDC_CLASSES);
    const LRESULT sel = SendMessage(combo, CB_GETCURSEL, 0, 0);
    return sel == CB_ERR ? -1 : static_cast<int>(SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

// strokeEdit is left alone here: a stroke drawn before the change can still be given to the
// command now selected, although the area goes back to showing the stored one.
void OnCommandChanged(HWND dlg)
{
    bHideStoredStroke = false;
    ShowKeyText(dlg);
    RepaintArea(dlg, false);
}

// Shows a command row: its class in the combo, the row selected in the list.
void SelectCommand(HWND dlg, int row)
{
    if (row < 0 || row >= cmdrows::count())
        return;
    const int classId = cmdrows::row(row)->iClass;
    HWND combo = GetDlgItem(dlg, IDC_CLASSES);
    int classItem = -1;
    for (int i = 0, n = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0)); i < n; ++i)
        if (SendMessage(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == classId)
            classItem = i;
    // A class that the combo does not offer leaves the dialog as it was.
    if (classItem < 0)
        return;
    // The list is refilled only when the class changes. CB_SETCURSEL sends no CBN_SELCHANGE, hence
    // the direct call of FillCommands, which must come before the search for the row below.
    if (ShownClass(dlg) != classId) {
        SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(classItem), 0);
        FillCommands(dlg, classId);
    }
    HWND list = GetDlgItem(dlg, IDC_COMMANDS);
    for (int i = 0, n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); i < n; ++i)
        if (SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == row)
            SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    bHideStoredStroke = false;
    ShowKeyText(dlg);
    RepaintArea(dlg, true);
}

void Warn(HWND dlg, const char* text, const char* caption)
{
    ErrorBeep(0, __FILE__, __LINE__);
    MessageBox(dlg, text, caption, MB_ICONWARNING | MB_OK);
}

// Takes the next key pressed, with the modifiers held, straight from the
// queue: nothing but paints is dispatched meanwhile. In search mode a click ends it
// instead, looking up the toolbar button under the pointer. 1 and the key,
// or 0 (a click, or the loop ended).
int CaptureKey(HWND dlg, int search, int* key, int* modifiers)
{
    static const int kLocked[] = {IDC_KEY_CREATE, IDC_CLASSES,       IDC_COMMANDS,     IDC_KEY_CLEAR, IDC_LIST,
                                  IDC_KEY_SEARCH, IDC_STROKE_CREATE, IDC_STROKE_CLEAR, IDC_LOAD,      IDC_SAVE,
                                  IDOK,           IDCANCEL};
    // The focus moves before the controls are disabled, since the button just clicked is among
    // them and a disabled window should not keep the focus.
    SetFocus(GetDlgItem(dlg, IDC_KEYTEXT));
    for (int id : kLocked)
        EnableWindow(GetDlgItem(dlg, id), FALSE);
    // With the capture, clicks over other windows of the program, such as a toolbar, come to this
    // loop as messages of the dialog.
    SetCapture(dlg);
    int result = 0;
    MSG msg;
    for (;;) {
        if (GetMessage(&msg, nullptr, 0, 0) <= 0) {
            // This loop has taken WM_QUIT out of the queue, so it is posted again for the loop
            // outside.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Paints are let through: a window left invalid would ask again forever.
        if (msg.message == WM_PAINT) {
            DispatchMessage(&msg);
            continue;
        }
        // GetKeyState follows the messages taken from the queue, so it gives the modifiers as they
        // were at this key press.
        int held = 0;
        if (GetKeyState(VK_SHIFT) < 0)
            held |= ACCEL_SHIFT;
        if (GetKeyState(VK_CONTROL) < 0)
            held |= ACCEL_CTRL;
        if (GetKeyState(VK_MENU) < 0)
            held |= ACCEL_ALT;
        // A modifier alone does not end the capture; it is only read as held with the next key.
        // WM_SYSKEYDOWN brings the keys pressed with Alt. Escape is captured like any other key,
        // since no dialog handling sees it here.
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.wParam != VK_SHIFT &&
            msg.wParam != VK_CONTROL && msg.wParam != VK_MENU) {
            *key = static_cast<int>(msg.wParam);
            *modifiers = held;
            result = 1;
            break;
        }
        if (search && (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP)) {
            // Coordinates past 33000 are negative 16-bit values.
            int x = LOWORD(msg.lParam), y = HIWORD(msg.lParam);
            // Example: y = 65530 becomes -6, a point six pixels above the client area, as happens
            // when the pointer is over another window.
            if (x > 33000)
                x -= 65536;
            if (y > 33000)
                y -= 65536;
            POINT p{x, y};
            ClientToScreen(msg.hwnd, &p);
            // An id of 0 counts as no button. The id is then turned into a table row, and -1 from
            // either step ends in a beep.
            const int id = XToolBar_GetIdmByPosition(p.x, p.y, msg.message == WM_LBUTTONUP ? 1 : 0);
            const int row = id ? cmdrows::find(id) : -1;
            if (row < 0)
                ErrorBeep(0, __FILE__, __LINE__);
            else
                SelectCommand(dlg, row);
            // `result` stays 0 although the click was handled: SelectCommand has already shown the
            // command, so the caller has nothing left to do.
            break;
        }
    }
    // The ways out of the loop are breaks, so the capture is released and the controls are enabled
    // again after a key, a click or WM_QUIT alike.
    ReleaseCapture();
    for (int id : kLocked)
        EnableWindow(GetDlgItem(dlg, id), TRUE);
    return result;
}

void OnCreateKey(HWND dlg)
{
    // The row is read before the capture and stays right during it, because the command list is
    // locked.
    const int row = SelectedRow(dlg);
    int key = 0, held = 0;
    if (row < 0 || !pKeyBindings || !CaptureKey(dlg, 0, &key, &held))
        return;
    int owner = -1;
    // A key with its modifiers may belong to one command only. When it is taken, its owner is
    // named and the table is left unchanged.
    if (Accelerator_FindCommand(key, held, &owner)) {
        char name[64] = "";
        std::snprintf(name, sizeof name, "%.60s", cmdrows::row(owner)->szName);
        Warn(dlg, name, LS(25310));
        return;
    }
    KeyBinding& b = pKeyBindings[row];
    b.key = key;
    // Only the three modifier bits are replaced; other bits of the field keep their values.
    b.modifiers = (b.modifiers & ~(ACCEL_SHIFT | ACCEL_CTRL | ACCEL_ALT)) | held;
    ShowKeyText(dlg);
}

void OnClearKey(HWND dlg)
{
    const int row = SelectedRow(dlg);
    if (row < 0 || !pKeyBindings)
        return;
    // Key 0 marks a command without a key, and Accelerator_FindCommand never matches it. The
    // gesture of the row is not touched.
    pKeyBindings[row].key = 0;
    pKeyBindings[row].modifiers &= ~(ACCEL_SHIFT | ACCEL_CTRL | ACCEL_ALT);
    ShowKeyText(dlg);
}

void OnSearchKey(HWND dlg)
{
    int key = 0, held = 0, row = -1;
    // 0 means that a toolbar click has already been dealt with inside CaptureKey, or that the loop
    // ended.
    if (!CaptureKey(dlg, 1, &key, &held))
        return;
    if (Accelerator_FindCommand(key, held, &row))
        SelectCommand(dlg, row);
    else
        Warn(dlg, LS(25320), LS(25190));
}

void OnButtonDown(HWND dlg, POINT p)
{
    const RECT area = GestureArea(dlg);
    if (!PtInRect(&area, p))
        return;
    // Set before the repaint, so that Paint leaves the area blank and the new stroke does not
    // start on top of the stored one.
    bHideStoredStroke = true;
    RepaintArea(dlg, true);
    Stroke_Free(&strokeEdit);
    // The capture keeps moves and the release coming even when the pointer leaves the dialog, so
    // the stroke gets its end.
    SetCapture(dlg);
    bDrawingStroke = true;
    Stroke_AddPoint(dlg, &strokeEdit, p.x, p.y);
}

void OnButtonUp(HWND dlg)
{
    bDrawingStroke = false;
    ReleaseCapture();
    // Up to 2 points, such as the press and one small move, count as a click; from 3 on it is a
    // stroke.
    if (strokeEdit.count < 3) {
        // A click: the selected command's gesture is played back slowly.
        Stroke_Free(&strokeEdit);
        // bHideStoredStroke is still true here, so this paints a blank area. The playback then
        // draws the gesture bit by bit instead of over a finished one.
        RepaintArea(dlg, true);
        if (const Stroke* stored = Accelerator_GetStroke(SelectedRow(dlg)))
            Stroke_Draw(dlg, stored, kPlaybackDelay);
        bHideStoredStroke = false;
        return;
    }
    Stroke_CalculDirections(&strokeEdit);
    if (IsDlgButtonChecked(dlg, IDC_STROKE_AUTO) != BST_CHECKED)
        return;  // kept for "Créer"
    // With the automatic search on, the stroke serves only to find a command and is dropped
    // whatever the result.
    const int row = Stroke_Recognize(&strokeEdit);
    Stroke_Draw(dlg, &strokeEdit, 0);  // erased: a search leaves no stroke behind
    Stroke_Free(&strokeEdit);
    bHideStoredStroke = false;
    if (row < 0) {
        ErrorBeep(0, __FILE__, __LINE__);
        // Brings back the gesture of the command that stays selected; in the other branch
        // SelectCommand repaints.
        RepaintArea(dlg, true);
    } else {
        SelectCommand(dlg, row);
    }
}

void OnCreateStroke(HWND dlg)
{
    const int row = SelectedRow(dlg);
    if (strokeEdit.count == 0 || row < 0) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    Accelerator_SetGesture(row, &strokeEdit);
    // Accelerator_SetGesture takes over the points and empties strokeEdit when it succeeds, so
    // this releases them only where it did not.
    Stroke_Free(&strokeEdit);
    bHideStoredStroke = false;
    RepaintArea(dlg, true);
}

void OnClearStroke(HWND dlg)
{
    const int row = SelectedRow(dlg);
    const Stroke* stored = Accelerator_GetStroke(row);
    // Covers a missing selection as well, since Accelerator_GetStroke gives null for row -1.
    if (!stored || stored->count == 0) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    Accelerator_SetGesture(row, nullptr);
    bHideStoredStroke = false;
    RepaintArea(dlg, true);
}

void Paint(HWND dlg)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dlg, &ps);
    if (dc) {
        const RECT area = GestureArea(dlg);
        FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    EndPaint(dlg, &ps);
    // Drawn after the background, which would cover it, and through the window rather than through
    // the DC of BeginPaint.
    if (!bHideStoredStroke)
        if (const Stroke* stored = Accelerator_GetStroke(SelectedRow(dlg)))
            Stroke_Draw(dlg, stored, 0);
}

void OnInit(HWND dlg)
{
    EnumChildWindows(dlg, CommonDialog_SubClassControl, SUBCLASS_EDIT);
    // Must come before anything can change the tables, as Cancel goes back to this copy. The
    // stroke and its flags are reset next because they outlive a dialog.
    Accelerator_TakeBackup();
    Stroke_Free(&strokeEdit);
    bDrawingStroke = bHideStoredStroke = false;
    HWND combo = GetDlgItem(dlg, IDC_CLASSES);
    for (int i = 0, n = cmdrows::classCount(); i < n; ++i) {
        const FuncClass* c = cmdrows::commandClass(i);
        char name[sizeof c->szName + 1] = "";
        std::memcpy(name, c->szName, sizeof c->szName);
        const LRESULT item = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (item >= 0)
            SendMessage(combo, CB_SETITEMDATA, static_cast<WPARAM>(item), c->id);
    }
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    FillCommands(dlg, ShownClass(dlg));
    ShowKeyText(dlg);
}

void OnEnd(HWND dlg, int result)
{
    if (bDrawingStroke)
        ReleaseCapture();
    bDrawingStroke = false;
    Stroke_Free(&strokeEdit);
    // The edits are already live, so OK only has to discard the copy. Neither branch leaves a
    // backup behind.
    if (result == IDOK)
        Accelerator_DropBackup();
    else
        Accelerator_RestoreBackup();
    EndDialog(dlg, result);
}

INT_PTR CALLBACK EditorProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: OnInit(dlg); return TRUE;
    case WM_PAINT: Paint(dlg); return TRUE;
    case WM_LBUTTONDOWN: OnButtonDown(dlg, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return TRUE;
    case WM_MOUSEMOVE:
        if (bDrawingStroke)
            Stroke_AddPoint(dlg, &strokeEdit, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return TRUE;
    case WM_LBUTTONUP:
        if (bDrawingStroke)
            OnButtonUp(dlg);
        return TRUE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_CLASSES:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                FillCommands(dlg, ShownClass(dlg));
                OnCommandChanged(dlg);
            }
            return TRUE;
        case IDC_COMMANDS:
            if (HIWORD(wParam) == LBN_SELCHANGE)
                OnCommandChanged(dlg);
            return TRUE;
        case IDC_KEY_CREATE: OnCreateKey(dlg); return TRUE;
        case IDC_KEY_CLEAR: OnClearKey(dlg); return TRUE;
        case IDC_KEY_SEARCH: OnSearchKey(dlg); return TRUE;
        case IDC_STROKE_CREATE: OnCreateStroke(dlg); return TRUE;
        case IDC_STROKE_CLEAR: OnClearStroke(dlg); return TRUE;
        case IDC_SAVE: Accelerator_SaveFile(dlg); return TRUE;
        case IDC_LOAD:
            // The loaded tables replace the live ones but not the backup, so Cancel undoes a load
            // too. The display is refreshed only when the load succeeded.
            if (Accelerator_LoadFile(dlg))
                OnCommandChanged(dlg);
            return TRUE;
        case IDC_LIST: Accelerator_ListFile(dlg); return TRUE;
        case IDOK:
        case IDCANCEL: OnEnd(dlg, LOWORD(wParam)); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

extern "C" INT_PTR Accelerator_OpenEditor(void)
{
    // The module is looked up by the address of this very function and passed on along with the
    // template number.
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Accelerator_OpenEditor));
    return CommonDialog_DialogBox(module, module, kEditorTemplate, Utils_GetBoxOwner(), EditorProc);
}
