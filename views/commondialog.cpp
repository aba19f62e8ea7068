// Modal dialogs lock the interface (bars disabled, modal mode flag set) for
// their life. Subclassed controls swallow keys so that the bindings, which the
// main loop translates first, keep working while a dialog or panel has the
// focus; edits add the variables popup or the dimension text codes.
#include "views/commondialog.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"

#include "model/utils.h"
#include "model/variable.h"

#include "views/variabledlg.h"
#include "views/viewprefs.h"

namespace {

// Each control keeps the procedure it had before: subclassing it a second
// time (a dialog that enumerates its children twice) changes nothing, and
// controls of one class created with different procedures each get theirs.
constexpr char kPrevProp[] = "VelmoraPrevProc";
// Property of the panel, not of the edit: the Enter command in the low word and the Escape command
// in the high word.
constexpr char kPanelKeysProp[] = "VelmoraPanelKeys";
constexpr int kPanelNameField = 1039;
constexpr UINT kMenuVariables = 309;
constexpr UINT kMenuTextCodes = 172;

struct TextCode {
    int id;
    const char* code;
};
constexpr TextCode kTextCodes[] = {
    {1459, "\\M"}, {1466, "\\m"}, {1460, "\\U"},  {1467, "\\u"}, {1464, "\\D"}, {1468, "\\d"},
    {1465, "\\T"}, {1469, "\\t"}, {1461, "\\X"},  {1470, "\\x"}, {1462, "\\Y"}, {1471, "\\y"},
    {1463, "\\Z"}, {1472, "\\z"}, {1473, "\\()"}, {1323, "\\I"},
};

WNDPROC PreviousProc(HWND hwnd) { return reinterpret_cast<WNDPROC>(GetProp(hwnd, kPrevProp)); }

LRESULT CallPrevious(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC prev = PreviousProc(hwnd);
    if (!prev)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    return CallWindowProc(prev, hwnd, msg, wParam, lParam);
}

// Takes the subclassing off when the window goes. The previous procedure is read before its
// property is removed, because WM_NCDESTROY must still be passed on to it.
LRESULT ForgetOnDestroy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC prev = PreviousProc(hwnd);
    if (msg == WM_NCDESTROY) {
        RemoveProp(hwnd, kPrevProp);
        if (prev)
            SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
    }
    return prev ? CallWindowProc(prev, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

// The range runs from 0x100 to 0x108, so it covers key presses, releases and characters, the
// system (Alt) variants included.
bool IsKeyMessage(UINT msg) { return msg >= WM_KEYDOWN && msg <= 0x108; }

LRESULT CALLBACK KeylessProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (IsKeyMessage(msg))
        return 0;
    if (msg == WM_NCDESTROY)
        return ForgetOnDestroy(hwnd, msg, wParam, lParam);
    return CallPrevious(hwnd, msg, wParam, lParam);
}

bool IsDimensionText(HWND edit) { return GetWindowLongPtr(edit, GWLP_USERDATA) == DIMENSION_TEXT_TAG; }

// EM_SETSEL does not scroll by itself, so the caret is brought into view separately.
void SelectAll(HWND edit)
{
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, EM_SCROLLCARET, 0, 0);
}

// Enter and Escape in the name field of a panel that asked for them go to
// the panel as its commands.
bool PanelKey(HWND edit, WPARAM key)
{
    if (key != VK_RETURN && key != VK_ESCAPE)
        return false;
    if (GetDlgCtrlID(edit) != kPanelNameField)
        return false;
    HWND parent = GetParent(edit);
    // A missing property and a pair of zero commands both read as 0, and the key then stays with
    // the edit.
    const auto keys = reinterpret_cast<uintptr_t>(parent ? GetProp(parent, kPanelKeysProp) : nullptr);
    if (!keys)
        return false;
    // Posted rather than sent: the panel acts after this key message is finished, so it may even
    // destroy the edit.
    PostMessage(parent, WM_COMMAND, key == VK_RETURN ? LOWORD(keys) : HIWORD(keys), 0);
    return true;
}

// The edit owns the popup, so the chosen item comes back to EditProc as WM_COMMAND. Destroying the
// loaded menu also frees the popup, which is its submenu.
void ShowEditMenu(HWND edit, LPARAM lParam)
{
    const bool codes = IsDimensionText(edit);
    HMENU menu = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(codes ? kMenuTextCodes : kMenuVariables));
    if (!menu)
        return;
    HMENU popup = GetSubMenu(menu, 0);
    if (popup) {
        if (!codes)
            Variable_FillMenu(popup);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(edit, &pt);
        TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, edit, nullptr);
    }
    DestroyMenu(menu);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_KEYDOWN:
        if (PanelKey(hwnd, wParam))
            return 0;
        break;
    case WM_KEYUP:
        // The releases of Enter and Escape are swallowed in every subclassed edit, whether or not
        // PanelKey took the press.
        if (wParam == VK_RETURN || wParam == VK_ESCAPE)
            return 0;
        break;
    case WM_RBUTTONDOWN: ShowEditMenu(hwnd, lParam); return 0;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // In the dimension text field no command goes further; an id without a text code inserts
        // nothing.
        if (IsDimensionText(hwnd)) {
            if (const char* code = CommonDialog_TextCode(id))
                SendMessage(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(code));
            return 0;
        }
        char text[64] = "";
        // An id that is no variable goes on to the edit's previous procedure. The TRUE of
        // EM_REPLACESEL lets the user undo the insertion.
        if (Variable_GetMenuItemText(UINT(id), text)) {
            SendMessage(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
            return 0;
        }
        break;
    }
    case WM_MOUSEMOVE:
        // With the preference on, hovering gives the edit the focus and selects its text. The
        // focus test limits this to the first move, otherwise each further move would select
        // everything again.
        if (bEditAutoSelect == 1 && GetFocus() != hwnd) {
            SetFocus(hwnd);
            SelectAll(hwnd);
            return 0;
        }
        break;
    case WM_NCDESTROY: return ForgetOnDestroy(hwnd, msg, wParam, lParam);
    default: break;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

// Ties a window class to the mask bit that asks for it and the procedure that replaces its own.
struct ClassEntry {
    const char* name;
    int bit;
    WNDPROC proc;
};
constexpr ClassEntry kClasses[] = {
    {"Button", SUBCLASS_BUTTON, KeylessProc},          {"Edit", SUBCLASS_EDIT, EditProc},
    {"ListBox", SUBCLASS_LISTBOX, KeylessProc},        {"ComboBox", SUBCLASS_COMBOBOX, KeylessProc},
    {"SysTreeView32", SUBCLASS_TREEVIEW, KeylessProc}, {"msctls_trackbar32", SUBCLASS_TRACKBAR, KeylessProc},
    {"msctls_updown32", SUBCLASS_UPDOWN, KeylessProc},
};

// The modal flag changes before the toolbars are redrawn, in both directions, so the redraw finds
// the new state. Locking disables the bars before it sets the flag; unlocking clears the flag
// before it enables them.
void LockInterface(bool locked)
{
    if (!locked) {
        bFlag[XMODE_MODAL] = 0;
        XToolBar_AllRedraw();
    }
    XDialog_AllEnable(locked ? 0 : 1);
    XToolBar_AllEnable(locked ? 0 : 1);
    if (locked) {
        bFlag[XMODE_MODAL] = 1;
        XToolBar_AllRedraw();
    }
}

}  // namespace

const char* CommonDialog_TextCode(int id)
{
    for (const TextCode& c : kTextCodes)
        if (c.id == id)
            return c.code;
    return nullptr;
}

int CommonDialog_DialogBox(HINSTANCE instance, HINSTANCE templates, int id, HWND owner, DLGPROC proc)
{
    (void)instance;
    // A dialog opened from a dialog gives back the outer one's lock when it
    // closes: the bars stay disabled and the modal mode set until the outer
    // dialog ends too.
    const bool outerLocked = bFlag[XMODE_MODAL] != 0;
    LockInterface(true);
    // Returns only when the dialog has ended. A dialog that could not be created gives -1 and
    // still passes through the unlocking below.
    const int result = int(DialogBoxParam(templates, MAKEINTRESOURCE(id), owner, proc, 0));
    LockInterface(outerLocked);
    return result;
}

// EnumChildWindows stops at the first FALSE, so controls of other classes, and those whose class
// name cannot be read, return TRUE as well.
BOOL CommonDialog_SubClassControl(HWND control, LPARAM classes)
{
    char name[64] = "";
    if (!GetClassName(control, name, sizeof name))
        return TRUE;
    for (const ClassEntry& c : kClasses) {
        if (strcasecmp(name, c.name) != 0 || !(classes & c.bit))
            continue;
        WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtr(control, GWLP_WNDPROC));
        // Without this test a second pass would store our own procedure as the previous one, and
        // CallPrevious would call itself without end.
        if (current == c.proc)
            break;  // already ours
        // The property comes first: a message arriving right after the switch already needs the
        // previous procedure.
        SetProp(control, kPrevProp, reinterpret_cast<HANDLE>(current));
        SetWindowLongPtr(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c.proc));
        break;
    }
    return TRUE;
}

void CommonDialog_SetPanelKeys(HWND panel, int enterCommand, int escapeCommand)
{
    if (!panel)
        return;
    if (!enterCommand && !escapeCommand) {
        RemoveProp(panel, kPanelKeysProp);
        return;
    }
    // Each command keeps only its low 16 bits. With 10 and 20, Enter posts 10 and Escape posts 20.
    SetProp(panel, kPanelKeysProp, reinterpret_cast<HANDLE>(uintptr_t(MAKELONG(enterCommand, escapeCommand))));
}

void CommonDialog_RejectField(HWND edit)
{
    ErrorBeep(0, __FILE__, __LINE__);
    SetFocus(edit);
    SelectAll(edit);
}

// Moves the dialog so that the centre of the given control lies under the mouse, as far as the
// work area allows. Without that control the dialog stays where it is.
void CommonDialog_PlaceUnderCursor(HWND dialog, int control)
{
    if (!IsWindow(dialog)) {
        InvariantBox("commondialog", 314);
        return;
    }
    RECT dlg, item, work;
    GetWindowRect(dialog, &dlg);
    HWND child = GetDlgItem(dialog, control);
    if (!child || !GetWindowRect(child, &item))
        return;
    GetWorkAreaRect(&work);
    POINT cursor;
    GetCursorPos(&cursor);
    const int width = dlg.right - dlg.left, height = dlg.bottom - dlg.top;
    // The cursor less the control's offset in the dialog. With the dialog at 100, the control from
    // 140 to 180 and the cursor at 500, x is 500 + 100 - 160 = 440.
    int x = cursor.x + dlg.left - (item.left + item.right) / 2;
    int y = cursor.y + dlg.top - (item.top + item.bottom) / 2;
    // The left and top limits are applied last, so a dialog larger than the work area keeps its
    // top left corner visible.
    x = std::max(int(work.left), std::min(x, int(work.right) - width));
    y = std::max(int(work.top), std::min(y, int(work.bottom) - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
