// The toolbars dialog and the new-toolbar dialog: the list of bars, making,
// deleting, showing, hiding and renaming them, attaching a bar to the pop-up
// opener button the user clicks on another bar, and the tooltips switch.
#include <cstdio>
#include <cstring>

#include "skarnel/customize.h"
#include "skarnel/toolbar_dock.h"

using namespace skarnel;

namespace {

constexpr char kSource[] = "DorvikSETUP";
constexpr int kBarList = 1007, kTooltips = 1008, kNewButton = 1010, kCustomizeButton = 1011, kDeleteButton = 1012,
              kAttachButton = 1013, kDetachButton = 1014, kNameField = 1015, kShowButton = 1016, kRenameButton = 1017,
              kNewNameField = 1018;
constexpr int kNameLimit = 99;
constexpr int kGoToCustomize = 1011, kClosed = 2;

// Set while the dialog is open. SetupToolBar uses it to refuse a second one, and the selection
// functions do nothing without it.
HWND gDialog = nullptr;
int gResult = 0;

// The pop-up opener picked on a bar, outlined on the screen until cleared.
struct Selection {
    HWND bar = nullptr;
    int index = -1;
    RECT outline{};
};
Selection gSelected;

// Looks the button up afresh on each call, so a bar that has no record or too few items yields
// null. The pointer leads into the bar's own item array, and writing through it changes the bar.
XButtonInfo* selectedItem()
{
    XToolBarInfo* t = XToolBar_Record(gSelected.bar);
    if (!t || gSelected.index < 0 || gSelected.index >= t->itemCount)
        return nullptr;
    return &t->items[gSelected.index];
}

// Drawing the same frame again takes it off the screen. The stored rectangle is used because it is
// the one that was drawn, wherever the button is now.
void clearSelection()
{
    if (gSelected.index >= 0) {
        const RECT& o = gSelected.outline;
        XControl_DrawDragFrame(o.left, o.top, o.right, o.bottom, 1);
    }
    gSelected = Selection{};
}

HWND list(HWND dialog) { return GetDlgItem(dialog, kBarList); }

// The bar of the selected entry, or null when none is selected.
HWND selectedBar(HWND dialog, int* position = nullptr)
{
    const LRESULT sel = SendMessage(list(dialog), LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL answers -1 when nothing is selected. The position is then left untouched, so
    // callers set it to -1 beforehand.
    if (sel < 0)
        return nullptr;
    if (position)
        *position = static_cast<int>(sel);
    return reinterpret_cast<HWND>(SendMessage(list(dialog), LB_GETITEMDATA, static_cast<WPARAM>(sel), 0));
}

// A negative position empties the name field.
void showEntryText(HWND dialog, int position)
{
    char text[256] = {};
    if (position >= 0)
        SendMessage(list(dialog), LB_GETTEXT, static_cast<WPARAM>(position), reinterpret_cast<LPARAM>(text));
    SetDlgItemText(dialog, kNameField, text);
}

// The window handle travels as item data, which ties an entry to its bar whatever its text or
// place. The position is taken from the list box, since a sorted list need not add at the end; it
// is negative on failure.
int addEntry(HWND dialog, HWND bar, const char* name)
{
    const LRESULT at = SendMessage(list(dialog), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (at >= 0)
        SendMessage(list(dialog), LB_SETITEMDATA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(bar));
    return static_cast<int>(at);
}

void onInitDialog(HWND dialog)
{
    gDialog = dialog;
    // The default answer, which stands unless closeWith sets another.
    gResult = kClosed;
    placeSetupDialog(dialog);
    for (int i = 0; pCtrl && i < pCtrl->toolbarCount; ++i) {
        const XToolBarInfo* t = XToolBar_Record(pCtrl->toolbars[i]);
        // Locked bars are left out, so they cannot be renamed or deleted from here.
        if (t && !lockedBar(t))
            addEntry(dialog, pCtrl->toolbars[i], t->name);
    }
    if (SendMessage(list(dialog), LB_GETCOUNT, 0, 0) > 0) {
        SendMessage(list(dialog), LB_SETCURSEL, 0, 0);
        // LB_SETCURSEL sends no selection notice, so the name field is filled by hand.
        showEntryText(dialog, 0);
    }
    CheckDlgButton(dialog, kTooltips, pCtrl && pCtrl->tooltipsOn == 1 ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessage(dialog, kNameField, EM_LIMITTEXT, kNameLimit, 0);
    XSetup_UpdateButtons(dialog);
    XToolBar_AllRedraw();
}

// The result is set before DestroyWindow, because WM_DESTROY already posts the message that ends
// the loop.
void closeWith(HWND dialog, int result)
{
    clearSelection();
    gResult = result;
    DestroyWindow(dialog);
}

void onNewBar(HWND dialog)
{
    char name[256] = {};
    if (!XNewBar_Run(dialog, name) || !pCtrl)
        return;
    const bool pilot = isPilotName(name);
    // The pilot names are reserved: outside administrator mode they are refused with a beep and
    // the dialog stays open.
    if (pilot && !bAdministrator) {
        MessageBeep(0);
        return;
    }
    XButtonInfo separator{};
    separator.kind = 1;
    // Starts zeroed. The name copy below stops one byte short of the field, so that last zero ends
    // the string.
    XToolBarInfo r{};
    r.visible = 1;
    r.id = XToolBar_GetNewId();
    r.flags = XTB_FLOATING | XTB_HAS_FLOAT | XTB_RESIZABLE | XTB_SIDE_TOP | XTB_CAN_TOP | XTB_CAN_BOTTOM |
              XTB_CAN_LEFT | XTB_CAN_RIGHT;
    // The dialog's field holds at most 99 characters, as a bar's name does.
    std::memcpy(r.name, name, sizeof r.name - 1);
    r.itemCount = 1;
    r.items = &separator;
    r.bitmap = pCtrl->buttonBitmap;
    r.masked = pCtrl->masked;
    r.placed = -1;
    r.docked = r.floating = {-1, -1, -1, -1};
    r.buttonWidth = r.buttonHeight = 24;
    // A pilot gets smaller buttons and the locked flag that XToolBar_FindPilot looks for.
    if (pilot) {
        r.buttonWidth = r.buttonHeight = 19;
        r.flags |= XTB_LOCKED;
    }
    XToolBar_Create(pCtrl->host, &r);
    // The customize dialog follows, to fill the new bar.
    closeWith(dialog, kGoToCustomize);
}

void onDelete(HWND dialog)
{
    int position = -1;
    HWND bar = selectedBar(dialog, &position);
    XToolBarInfo* t = XToolBar_Record(bar);
    // At least two bars must remain; XSetup_UpdateButtons disables the delete button by the same
    // rule.
    if (!t || !pCtrl || pCtrl->toolbarCount <= 2)
        return;
    const int id = t->id;
    // Openers on every bar that point to this one are detached first, so none keeps the id of a
    // deleted bar.
    for (int i = 0; i < pCtrl->toolbarCount; ++i) {
        XToolBarInfo* o = XToolBar_Record(pCtrl->toolbars[i]);
        for (int k = 0; o && k < o->itemCount; ++k)
            if ((o->items[k].kind & 16) && o->items[k].attachedToolbar == id)
                o->items[k].attachedToolbar = 0;
    }
    // Done while the bar still exists, as the picked button goes with it.
    if (gSelected.bar == bar)
        clearSelection();
    // A docked bar is first hidden and the layout worked out without it.
    if (!(t->flags & XTB_FLOATING)) {
        t->visible = 0;
        ShowWindow(bar, SW_HIDE);
        XResize_Resize();
    }
    XToolBar_Delete(bar);
    SendMessage(list(dialog), LB_DELETESTRING, static_cast<WPARAM>(position), 0);
    const int count = static_cast<int>(SendMessage(list(dialog), LB_GETCOUNT, 0, 0));
    if (count == 0) {
        SetDlgItemText(dialog, kNameField, "");
    } else {
        // Selects the entry that moved up into the gap, or the new last one. Of five entries,
        // deleting position 1 selects 1 again and deleting position 4 selects 3.
        const int next = position < count ? position : count - 1;
        SendMessage(list(dialog), LB_SETCURSEL, static_cast<WPARAM>(next), 0);
        showEntryText(dialog, next);
    }
    XSetup_UpdateButtons(dialog);
}

void onRename(HWND dialog)
{
    int position = -1;
    HWND bar = selectedBar(dialog, &position);
    XToolBarInfo* t = XToolBar_Record(bar);
    char text[kNameLimit + 1] = {};
    GetDlgItemText(dialog, kNameField, text, sizeof text);
    // Without a selected bar or a new name nothing changes.
    if (!t || !text[0])
        return;
    HWND names = list(dialog);
    // A list box cannot change an entry's text in place, so the entry is removed and added again,
    // possibly at another position. Drawing is off meanwhile to avoid flicker.
    SendMessage(names, WM_SETREDRAW, FALSE, 0);
    SendMessage(names, LB_DELETESTRING, static_cast<WPARAM>(position), 0);
    const int at = addEntry(dialog, bar, text);
    SendMessage(names, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    SendMessage(names, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(names, nullptr, TRUE);
    // The bar's tooltips are taken out before the name changes and put back after it.
    XTooltip_RemoveTools(bar, 1);
    std::snprintf(t->name, sizeof t->name, "%s", text);
    XTooltip_AddTools(bar, 1);
    // A floating bar's frame shows the name as its title.
    if (t->flags & XTB_FLOATING)
        SetWindowText(GetParent(bar), t->name);
}

INT_PTR CALLBACK Setup_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: onInitDialog(dialog); return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kBarList) {
            if (code == LBN_SELCHANGE) {
                // Stays -1 when nothing is selected, which makes showEntryText clear the field.
                int position = -1;
                selectedBar(dialog, &position);
                showEntryText(dialog, position);
                XSetup_UpdateButtons(dialog);
            }
            return TRUE;
        }
        // Also drops the name field's edit notices, which arrive as WM_COMMAND too.
        if (code != BN_CLICKED)
            return TRUE;
        switch (id) {
        case kTooltips:
            if (pCtrl)
                pCtrl->tooltipsOn = IsDlgButtonChecked(dialog, kTooltips) == BST_CHECKED ? 1 : 0;
            break;
        case kNewButton: onNewBar(dialog); break;
        case kCustomizeButton: closeWith(dialog, kGoToCustomize); break;
        case IDCANCEL: closeWith(dialog, kClosed); break;
        case kDeleteButton: onDelete(dialog); break;
        case kAttachButton:
            // Attaching needs both halves: an opener picked on a bar and a bar selected in the
            // list. The opener stores the bar's id, not its window.
            if (XButtonInfo* item = selectedItem()) {
                if (const XToolBarInfo* t = XToolBar_Record(selectedBar(dialog)))
                    item->attachedToolbar = t->id;
            }
            XSetup_UpdateButtons(dialog);
            break;
        case kDetachButton:
            if (XButtonInfo* item = selectedItem())
                item->attachedToolbar = 0;
            XSetup_UpdateButtons(dialog);
            break;
        case kShowButton:
            if (HWND bar = selectedBar(dialog)) {
                if (const XToolBarInfo* t = XToolBar_Record(bar))
                    XToolBar_Show(bar, t->visible ? 0 : 1);
            }
            break;
        case kRenameButton: onRename(dialog); break;
        default: break;
        }
        return TRUE;
    }
    case WM_HELP:
        if (pCtrl)
            PostMessage(pCtrl->host, WM_COMMAND, XCMD_HELP, XCMD_TOOLBARS_DIALOG);
        return TRUE;
    case WM_DESTROY:
        // Covers a dialog destroyed without closeWith, which would leave the outline on the
        // screen. After closeWith there is nothing left to clear.
        clearSelection();
        PostMessage(GetWindow(dialog, GW_OWNER), XMSG_ENDLOOP, 0, 0);
        return TRUE;
    default: return FALSE;
    }
}

// Dialog 313 keeps the caller's buffer between its messages.
char* gNameBuffer = nullptr;

INT_PTR CALLBACK NewBar_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        gNameBuffer = reinterpret_cast<char*>(lParam);
        placeSetupDialog(dialog);
        SendDlgItemMessage(dialog, kNewNameField, EM_LIMITTEXT, kNameLimit, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char text[kNameLimit + 1] = {};
            GetDlgItemText(dialog, kNewNameField, text, sizeof text);
            // Trims spaces at both ends, so "  My bar " becomes "My bar". Text of spaces alone is
            // already empty after the first loop, and the second stops at its terminator.
            size_t end = std::strlen(text);
            while (end > 0 && text[end - 1] == ' ')
                text[--end] = 0;
            size_t start = 0;
            while (text[start] == ' ')
                ++start;
            // The 256 is the size the caller's buffer must have.
            if (gNameBuffer)
                std::snprintf(gNameBuffer, 256, "%s", text + start);
            EndDialog(dialog, 1);
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
        }
        return TRUE;
    case WM_HELP:
        if (pCtrl)
            PostMessage(pCtrl->host, WM_COMMAND, XCMD_HELP, XCMD_TOOLBARS_DIALOG);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

HWND XSetup_Dialog(void) { return gDialog; }

int SetupToolBar(void)
{
    // Only one of the toolbars and customize dialogs may be open at a time.
    if (!pCtrl || gDialog || XCustomize_Dialog())
        return 0;
    bFlag[XMODE_MODAL] = 1;
    // The dialog is modeless with its own loop, so the user can still click bars and pick an
    // opener while it is open.
    HWND dialog = CreateDialogParam(Skarnel_Instance(), MAKEINTRESOURCE(312), pCtrl->host, Setup_DlgProc, 0);
    if (!dialog) {
        bFlag[XMODE_MODAL] = 0;
        return errorBox(kSource, __LINE__);
    }
    gSetupOpen = 1;
    ShowWindow(dialog, SW_SHOW);
    const bool quitting = runSetupLoop(dialog);
    // The dialog state is reset before CustomizeToolBar is called, so the next dialog does not
    // start while this one still counts as open.
    gDialog = nullptr;
    gSetupOpen = 0;
    bFlag[XMODE_MODAL] = 0;
    XToolBar_AllRedraw();
    // When the program is quitting, no further dialog is opened.
    if (gResult == kGoToCustomize && !quitting) {
        CustomizeToolBar();
        return kGoToCustomize;
    }
    return gResult;
}

// Depends on the number of bars and the picked opener, so it is called again after each change to
// either that leaves the dialog open.
void XSetup_UpdateButtons(HWND dialog)
{
    const int bars = pCtrl ? pCtrl->toolbarCount : 0;
    const XButtonInfo* item = selectedItem();
    EnableWindow(GetDlgItem(dialog, kDeleteButton), bars > 2);
    EnableWindow(GetDlgItem(dialog, kAttachButton), item && bars >= 1);
    EnableWindow(GetDlgItem(dialog, kDetachButton), item && item->attachedToolbar != 0);
}

void XSetup_SelectBar(HWND bar)
{
    if (!gDialog)
        return;
    HWND names = list(gDialog);
    const int count = static_cast<int>(SendMessage(names, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (reinterpret_cast<HWND>(SendMessage(names, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)) != bar)
            continue;
        SendMessage(names, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        // Setting the selection from code sends no notice, so one is posted as if the user had
        // clicked. The dialog then updates the name field and buttons.
        PostMessage(gDialog, WM_COMMAND, MAKEWPARAM(kBarList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(names));
        return;
    }
}

void XSetup_SelectButton(HWND bar, int index)
{
    const XToolBarInfo* t = XToolBar_Record(bar);
    if (!gDialog || !t || index < 0 || index >= t->itemCount)
        return;
    const XButtonInfo& item = t->items[index];
    // Only pop-up openers can be picked; other buttons and separators beep and leave the earlier
    // selection in place.
    if (!(item.kind & 16) || isSeparator(item)) {
        MessageBeep(0);
        return;
    }
    // The old outline goes before the new one is drawn, since gSelected remembers a single
    // rectangle.
    clearSelection();
    RECT r = item.rect;
    // A null target window converts to screen coordinates, in which the outline is drawn.
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&r), 2);
    XControl_DrawDragFrame(r.left, r.top, r.right, r.bottom, 1);
    gSelected = {bar, index, r};
    XSetup_UpdateButtons(gDialog);
    // An opener with no bar attached stays picked despite the beep, ready for the attach button.
    if (item.attachedToolbar == 0) {
        MessageBeep(0);
        return;
    }
    // Moves the list to the attached bar, so both halves of the link are shown.
    for (int i = 0; pCtrl && i < pCtrl->toolbarCount; ++i) {
        const XToolBarInfo* o = XToolBar_Record(pCtrl->toolbars[i]);
        if (o && o->id == item.attachedToolbar) {
            XSetup_SelectBar(pCtrl->toolbars[i]);
            return;
        }
    }
}

// The buffer must hold 256 characters. It is emptied first, so cancelling leaves an empty name and
// returns 0.
int XNewBar_Run(HWND owner, char* name)
{
    if (!name)
        return 0;
    name[0] = 0;
    const INT_PTR r =
        DialogBoxParam(Skarnel_Instance(), MAKEINTRESOURCE(313), owner, NewBar_DlgProc, reinterpret_cast<LPARAM>(name));
    gNameBuffer = nullptr;
    if (r < 0)
        return errorBox(kSource, __LINE__);
    return r == 1 ? 1 : 0;
}
