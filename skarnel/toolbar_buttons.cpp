// What a bar does with clicks on its items: pressing and releasing buttons and
// posting their commands to the host, auto-repeat, pop-up toolbars opened by
// hovering, the combo boxes of combo items, tooltip texts and the right-click menu.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "skarnel/customize.h"
#include "skarnel/toolbar.h"
#include "skarnel/toolbar_dock.h"

using namespace skarnel;

namespace {

constexpr UINT_PTR kRepeatTimer = 1, kFirstRepeatTimer = 2;
// The first timer fires once, 300 ms after the press, and hands over to the second, which then
// posts the command about every 10 ms while the left button stays down.
constexpr UINT kFirstRepeatDelay = 300, kRepeatPeriod = 10;
// A pressed button turns into a bar drag beyond this distance from its corner.
constexpr int kDragDistance = 100;

// Open pop-up bars in the order they were opened; the back is the newest and is closed first.
std::vector<HWND> popups;
// Guards XToolBar_ClosePopups against re-entry: deleting a bar or moving the capture inside its
// loop can send WM_CAPTURECHANGED to a bar, whose handler calls it again.
bool closingPopups = false;

// Goes by the window class name. A null handle gives false, which matters because
// WM_CAPTURECHANGED may carry no new window.
bool isToolbarWindow(HWND hwnd)
{
    char name[32] = {};
    return hwnd && GetClassName(hwnd, name, sizeof name) && std::strcmp(name, kToolbarClass) == 0;
}

// Item rectangles include their right and bottom edges, so this differs from PtInRect: an item
// from 10 to 33 still holds x = 33.
bool holds(const RECT& r, POINT p) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// The casts through short keep the sign. With the mouse captured, points left of or above the bar
// are negative: 0xFFFB must become -5, not 65531.
POINT clientPoint(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

// Posts the command a button sends now; false when it sends none.
bool postCommand(const XButtonInfo& item, int useModifiers)
{
    uint32_t flag = 0;
    const int id = XControl_ChooseCommand(&item, useModifiers, &flag);
    if (!id || !pCtrl)
        return false;
    // The flag travels in the high word and the id in the low word: flag 1 with id 0x1234 gives
    // 0x00011234. Posting lets the mouse handler finish before the host acts.
    PostMessage(pCtrl->host, WM_COMMAND, (static_cast<WPARAM>(flag) << 16) | (static_cast<WPARAM>(id) & 0xFFFF), 0);
    return true;
}

void press(HWND bar, XToolBarInfo* t, XButtonInfo& item)
{
    // Bit 1 of the state marks the item as held down; release and the timer handler find the item
    // again by this bit, not by the pointer position.
    item.state |= 1;
    InvalidateRect(bar, nullptr, FALSE);
    if ((item.kind & 2) && (item.kind & 64))
        SetTimer(bar, kFirstRepeatTimer, kFirstRepeatDelay, nullptr);
    // A pop-up already took the capture when XToolBar_OpenPopup showed it.
    if (!(t->flags & XTB_POPUP))
        SetCapture(bar);
}

XButtonInfo* pressedItem(XToolBarInfo* t)
{
    for (int i = 0; i < t->itemCount; ++i)
        if (t->items[i].state & 1)
            return &t->items[i];
    return nullptr;
}

// The release of a pressed button; false when no button was pressed.
bool release(HWND bar, XToolBarInfo* t, int useModifiers)
{
    XButtonInfo* item = pressedItem(t);
    if (!item)
        return false;
    // With bit 4 set as well, the release just clears both bits and posts no command.
    if (item->state & 4) {
        item->state &= ~(1u | 4u);
    } else {
        item->state &= ~1u;
        // The command goes wherever the pointer is by now.
        if (!postCommand(*item, useModifiers))
            MessageBeep(0);
    }
    if (t->flags & XTB_POPUP) {
        // Painted at once, because the next call closes the bar and an ordinary invalidation would
        // come too late to be seen.
        RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        XToolBar_ClosePopups(1);
    } else {
        InvalidateRect(bar, nullptr, FALSE);
    }
    // Closing the pop-ups may have destroyed this bar, so neither t nor item may be used from here
    // on. The capture is given up only if this bar still holds it.
    if (IsWindow(bar) && GetCapture() == bar)
        ReleaseCapture();
    return true;
}

// Asks for a state of exactly 1, unlike pressedItem: an item that also carries bit 4 (state 5)
// counts as pressed but does not repeat.
XButtonInfo* repeatingItem(XToolBarInfo* t)
{
    for (int i = 0; i < t->itemCount; ++i)
        if (t->items[i].state == 1)
            return &t->items[i];
    return nullptr;
}

// Reads the button's present state rather than the one at the last message, since release leaves
// the timers running and they have to notice the end of the press themselves.
bool leftButtonDown() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

void onTimer(HWND bar, XToolBarInfo* t, UINT_PTR id)
{
    if (id == kFirstRepeatTimer) {
        KillTimer(bar, kFirstRepeatTimer);
        // A quick click ends here: the timer is already killed and no repeat starts. A right press
        // on a repeating button ends here too, as the left button is up.
        if (!leftButtonDown())
            return;
        if (XButtonInfo* item = repeatingItem(t))
            postCommand(*item, gMouseFlag);
        SetTimer(bar, kRepeatTimer, kRepeatPeriod, nullptr);
    } else if (id == kRepeatTimer) {
        if (!leftButtonDown()) {
            KillTimer(bar, kRepeatTimer);
            return;
        }
        // With no item in the plain pressed state nothing is posted, but the timer runs on until
        // the left button is up.
        if (XButtonInfo* item = repeatingItem(t))
            postCommand(*item, gMouseFlag);
    }
}

void onMouseMove(HWND bar, XToolBarInfo* t, POINT p)
{
    if (gCustomizeOpen || gSetupOpen)
        return;
    gMouseFlag = 1;
    // While an item is pressed, moves can only turn the press into a drag; hovering opens and
    // closes nothing.
    if (XButtonInfo* item = pressedItem(t)) {
        // Each axis is measured alone from the item's top left corner: with left at 200, x = 300
        // is still a press and x = 301 starts the drag.
        if (std::abs(p.x - item->rect.left) > kDragDistance || std::abs(p.y - item->rect.top) > kDragDistance) {
            // The press becomes a drag of the whole bar: the release sends nothing.
            item->state &= ~(1u | 4u);
            InvalidateRect(bar, nullptr, FALSE);
            // The mouse button is still down during the drag, so the timers would not stop by
            // themselves yet.
            KillTimer(bar, kFirstRepeatTimer);
            KillTimer(bar, kRepeatTimer);
            XToolBar_BeginDrag(bar, p.x, p.y, 1);
        }
        return;
    }
    if (t->flags & XTB_POPUP) {
        // GetWindowRect answers in screen coordinates, so the point is converted before the
        // comparison. The frame is used because it is the visible outline of a pop-up.
        POINT s = p;
        ClientToScreen(bar, &s);
        RECT fr{};
        GetWindowRect(GetParent(bar), &fr);
        if (s.x < fr.left || s.x >= fr.right || s.y < fr.top || s.y >= fr.bottom) {
            XToolBar_ClosePopups(0);
            // The call above may have deleted this very bar, and then its items must not be read.
            if (!IsWindow(bar))
                return;
        }
    }
    for (int i = 0; i < t->itemCount; ++i) {
        const XButtonInfo& item = t->items[i];
        if (!holds(item.rect, p))
            continue;
        // Items of kind 16 open their bar on hovering, without a click. The new pop-up takes the
        // capture, so the following moves go to it.
        if ((item.kind & 16) && item.attachedToolbar && !isSeparator(item))
            XToolBar_OpenPopup(bar, i);
        return;
    }
}

// A press on an item while a toolbar dialog is open edits the bars instead
// of sending commands: the customize dialog describes the item and drags it,
// the toolbars dialog picks a pop-up opener.
bool onDialogPress(HWND bar, XToolBarInfo* t, POINT p, bool left)
{
    // Separators are passed over, so a press on one returns false and the left-button caller
    // treats it as a press on the background.
    for (int i = 0; i < t->itemCount; ++i) {
        XButtonInfo& item = t->items[i];
        if (isSeparator(item) || !holds(item.rect, p))
            continue;
        XControl_NotifyHost(left ? XNOTIFY_LEFT_PRESS : XNOTIFY_RIGHT_PRESS, 0, &item, 0);
        if (gCustomizeOpen) {
            XCustomize_SetLibelle(XCustomize_GetLibelle(&item, left ? 1 : 0));
            if (left)
                XCustomize_BeginButtonDrag(bar, i, p.x, p.y);
        } else if (left) {
            // Callers come here only with a dialog open, so without the customize dialog it is the
            // toolbars dialog that takes the item.
            XSetup_SelectButton(bar, i);
        }
        return true;
    }
    return false;
}

void onLButtonDown(HWND bar, XToolBarInfo* t, POINT p, bool doubleClick)
{
    gMouseFlag = 1;
    if (gCustomizeOpen || gSetupOpen) {
        if (!onDialogPress(bar, t, p, true))
            ToolbarDock_OnBackgroundPress(bar, t, p, doubleClick);
        return;
    }
    for (int i = 0; i < t->itemCount; ++i) {
        XButtonInfo& item = t->items[i];
        if (isSeparator(item) || !holds(item.rect, p))
            continue;
        XControl_NotifyHost(XNOTIFY_LEFT_PRESS, 0, &item, 0);
        // An opener has done its work on hovering; the press must neither post a command nor start
        // a drag of the bar.
        if (item.kind & 16)
            return;
        if (item.kind & (2 | 4)) {
            press(bar, t, item);
            return;
        }
        // An item that is neither button nor opener, such as a combo item, is treated like the
        // background.
        break;
    }
    ToolbarDock_OnBackgroundPress(bar, t, p, doubleClick);
}

void onRButtonDown(HWND bar, XToolBarInfo* t, POINT p)
{
    gMouseFlag = 0;
    if (gCustomizeOpen || gSetupOpen) {
        // With just the toolbars dialog open, a right press does nothing, not even show the
        // context menu.
        if (gCustomizeOpen)
            onDialogPress(bar, t, p, false);
        return;
    }
    for (int i = 0; i < t->itemCount; ++i) {
        XButtonInfo& item = t->items[i];
        if (!holds(item.rect, p))
            continue;
        if (item.kind & 16)
            return;
        if (isSeparator(item))
            continue;
        XControl_NotifyHost(XNOTIFY_RIGHT_PRESS, 0, &item, 0);
        if (item.kind & (2 | 4)) {
            press(bar, t, item);
            return;
        }
    }
    // Reached from the background, separators and items that are neither buttons nor openers.
    XToolBar_ContextMenu();
}

// A null bar record or combo handle gives null up front, so a null handle cannot match an item
// that has no combo window.
XButtonInfo* comboItem(XToolBarInfo* t, HWND combo)
{
    for (int i = 0; t && combo && i < t->itemCount; ++i)
        if (isCombo(t->items[i]) && t->items[i].combo == combo)
            return &t->items[i];
    return nullptr;
}

// The tooltip text of item i: its command's name and, when bound, the key.
void tooltipText(XToolBarInfo* t, int i, char* out, size_t size)
{
    // Emptied first, so an item without a command record ends up with an empty text.
    out[0] = 0;
    int position = -1;
    const int id = XControl_ChooseCommand(&t->items[i], gMouseFlag, nullptr);
    const unsigned char* rec = Toolbar_FindCommand(id, &position);
    if (!rec)
        return;
    char name[60];
    // The name is taken from offset 8 of the record, 59 bytes at most; the terminator is set by
    // hand because the copy does not stop at one.
    std::memcpy(name, rec + 8, sizeof name - 1);
    name[sizeof name - 1] = 0;
    char key[32] = {};
    // Key bindings run parallel to the command array, so the record's position there is also the
    // index of its key.
    if (pCtrl->keyBindings && *pCtrl->keyBindings && position >= 0)
        XControl_AcceleratorKeyToString(&(*pCtrl->keyBindings)[position], key);
    // Name "Open" with key "F3" gives "Open (F3)". A full name and key could need 93 characters,
    // and snprintf cuts the text to fit the buffer.
    if (key[0])
        snprintf(out, size, "%s (%s)", name, key);
    else
        snprintf(out, size, "%s", name);
}

LRESULT onNotify(HWND bar, XToolBarInfo* t, const NMHDR* hdr)
{
    if (!hdr || !t)
        return 0;
    // For the tools of items the id is the item's index; ids from 1000 up stand for something
    // other than an item.
    const UINT_PTR id = hdr->idFrom;
    if (hdr->code == TTN_GETDISPINFO) {
        auto* info = reinterpret_cast<NMTTDISPINFO*>(const_cast<NMHDR*>(hdr));
        // Our texts hold at most 79 characters.
        if (id < static_cast<UINT_PTR>(t->itemCount))
            tooltipText(t, static_cast<int>(id), info->szText, 80);
        else
            info->szText[0] = 0;
        // The text lives inside the notification structure itself, so no buffer of ours has to
        // outlast the call.
        info->lpszText = info->szText;
        return 0;
    }
    if (hdr->code == TTN_SHOW) {
        if (id >= 1000) {
            if ((t->flags & XTB_LOCKED) && !bAdministrator)
                XControl_NotifyHost(XNOTIFY_STATUS_TEXT, reinterpret_cast<LONG_PTR>(res.pilotTitle), nullptr, 0);
            else
                XControl_NotifyHost(XNOTIFY_TOOLTIP, 0, nullptr, 0);
        } else if (id < static_cast<UINT_PTR>(t->itemCount)) {
            XControl_NotifyHost(XNOTIFY_TOOLTIP, 0, &t->items[id], 0);
        }
    }
    (void)bar;
    return 0;
}

}  // namespace

namespace skarnel {

// XToolBar_ClosePopups takes a bar off the stack before deleting it, so this matters for a pop-up
// destroyed in another way, which would leave a dead handle behind.
void Toolbar_ForgetPopup(HWND bar) { popups.erase(std::remove(popups.begin(), popups.end(), bar), popups.end()); }

bool Toolbar_OnButtonMessage(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t)
        return false;
    *result = 0;
    // A bar whose button is being dragged gives mouse messages to the drag first; otherwise the
    // docking code and the normal handlers would act on them as well.
    if (XCustomize_DragSource() == bar) {
        switch (msg) {
        case WM_MOUSEMOVE: XCustomize_MoveButtonDrag(clientPoint(lParam).x, clientPoint(lParam).y); return true;
        case WM_LBUTTONUP: XCustomize_DropButton(clientPoint(lParam).x, clientPoint(lParam).y); return true;
        case WM_CAPTURECHANGED: {
            // lParam is the window gaining the capture; if it is this bar, nothing was lost and
            // the drag goes on.
            if (reinterpret_cast<HWND>(lParam) == bar)
                return true;
            POINT p{};
            // This message carries no coordinates, so the drop uses the current pointer position.
            GetCursorPos(&p);
            ScreenToClient(bar, &p);
            XCustomize_DropButton(p.x, p.y);
            return true;
        }
        default: break;
        }
    }
    // Docking comes before the button handlers and can take any message away from them.
    if (ToolbarDock_OnMessage(bar, t, msg, wParam, lParam, result))
        return true;
    switch (msg) {
    case WM_LBUTTONDOWN: onLButtonDown(bar, t, clientPoint(lParam), false); return true;
    case WM_LBUTTONDBLCLK: onLButtonDown(bar, t, clientPoint(lParam), true); return true;
    case WM_LBUTTONUP: release(bar, t, 1); return true;
    case WM_RBUTTONDOWN: onRButtonDown(bar, t, clientPoint(lParam)); return true;
    case WM_RBUTTONUP: release(bar, t, 0); return true;
    case WM_MOUSEMOVE: onMouseMove(bar, t, clientPoint(lParam)); return true;
    case WM_TIMER: onTimer(bar, t, wParam); return true;
    case WM_CAPTURECHANGED:
        // Opening a nested pop-up moves the capture from one toolbar window to another and must
        // not close the stack; a capture going elsewhere, or to no window, does.
        if (!popups.empty() && !isToolbarWindow(reinterpret_cast<HWND>(lParam)))
            XToolBar_ClosePopups(0);
        return true;
    case WM_COMMAND: {
        XButtonInfo* item = comboItem(t, reinterpret_cast<HWND>(lParam));
        if (!item)
            return true;
        switch (HIWORD(wParam)) {
        case CBN_SELCHANGE: XControl_NotifyHost(XNOTIFY_COMBO_CHANGED, 0, item, 0); break;
        case CBN_DROPDOWN: XControl_NotifyHost(XNOTIFY_COMBO_DROPDOWN, 0, item, 0); break;
        case CBN_CLOSEUP:
            XToolBar_AllRedraw();
            // Hands the keyboard back to the host once the list has closed.
            if (pCtrl)
                SetFocus(pCtrl->host);
            break;
        default: break;
        }
        return true;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (XButtonInfo* item = dis ? comboItem(t, dis->hwndItem) : nullptr)
            XControl_NotifyHost(XNOTIFY_COMBO_DRAWITEM, 0, item, reinterpret_cast<LONG_PTR>(dis));
        *result = TRUE;
        return true;
    }
    case WM_NOTIFY: *result = onNotify(bar, t, reinterpret_cast<const NMHDR*>(lParam)); return true;
    default: return false;
    }
}

}  // namespace skarnel

int XToolBar_OpenPopup(HWND source, int index)
{
    XToolBarInfo* s = XToolBar_Record(source);
    if (!pCtrl || !s || index < 0 || index >= s->itemCount)
        return 0;
    const XButtonInfo& opener = s->items[index];
    XToolBarInfo* model = nullptr;
    for (int i = 0; i < pCtrl->toolbarCount && !model; ++i) {
        XToolBarInfo* t = XToolBar_Record(pCtrl->toolbars[i]);
        // The opener names its bar by id; the first bar with that id serves as the model.
        if (t && t->id == opener.attachedToolbar)
            model = t;
    }
    if (!model)
        return 0;
    // The pop-up is built from a changed copy of the record, so the model bar keeps its own flags
    // and visibility.
    XToolBarInfo copy = *model;
    copy.flags =
        (copy.flags | XTB_FLOATING | XTB_POPUP | XTB_SIDE_TOP) & ~(XTB_SIDE_BOTTOM | XTB_SIDE_LEFT | XTB_SIDE_RIGHT);
    copy.visible = 0;
    POINT corner{opener.rect.left, opener.rect.top};
    ClientToScreen(source, &corner);
    RECT sourceWindow{};
    GetWindowRect(source, &sourceWindow);
    HWND bar = XToolBar_Create(pCtrl->host, &copy);
    if (!bar)
        return 0;
    XToolBarInfo* t = XToolBar_Record(bar);
    XControl_NotifyHost(XNOTIFY_POPUP_OPEN, 0, nullptr, 0);
    XToolBar_ComputeLayouts(t, 1);
    const XLayout* l = static_cast<const XLayout*>(t->layouts);
    if (!l) {
        XToolBar_Delete(bar);
        return 0;
    }
    int entry = 1;
    // Entry 0 goes with an upright source, entry 1 with a flat one: a floating window of 40 by 200
    // takes 0, one of 200 by 40 or a square takes 1.
    if (s->flags & XTB_FLOATING)
        entry = (sourceWindow.right - sourceWindow.left) < (sourceWindow.bottom - sourceWindow.top) ? 0 : 1;
    else if (s->flags & (XTB_SIDE_LEFT | XTB_SIDE_RIGHT))
        entry = 0;
    const int w = l[entry].width, h = l[entry].height;
    int left = corner.x, top = corner.y;
    // From a bar docked at the right the pop-up grows leftwards: with the corner at 1000 and a
    // width of 200 it starts at 830 and ends at 1029, overlapping the opener by 30 pixels.
    if (!(s->flags & XTB_FLOATING) && (s->flags & XTB_SIDE_RIGHT))
        left = corner.x - w + 30;
    if (!(s->flags & XTB_FLOATING) && (s->flags & XTB_SIDE_BOTTOM) && !(s->flags & (XTB_SIDE_LEFT | XTB_SIDE_RIGHT)))
        top = corner.y - h + 30;
    // The rectangle is inclusive, hence the -1. It must be set before the items are laid out,
    // which goes by the bar's current state.
    t->floating = {left, top, left + w - 1, top + h - 1};
    XToolBar_LayoutItems(bar);
    HWND frame = GetParent(bar);
    // The frame hides the bar's 3-pixel border.
    MoveWindow(frame, left, top, w - 6, h - 6, FALSE);
    MoveWindow(bar, -3, -3, w, h, FALSE);
    t->visible = 1;
    // Shown without activation, so the window the user works in stays active.
    ShowWindow(frame, SW_SHOWNA);
    ShowWindow(bar, SW_SHOWNA);
    // With the capture the pop-up also gets moves outside itself, which is how onMouseMove learns
    // that the pointer has left.
    SetCapture(bar);
    popups.push_back(bar);
    XTooltip_RemoveTools(bar, 1);
    XTooltip_AddTools(bar, 1);
    return 1;
}

// Closes the newest pop-up in any case, then goes down the stack: with all set to the bottom,
// otherwise until a pop-up lies under the pointer, which then gets the capture.
void XToolBar_ClosePopups(int all)
{
    if (closingPopups)
        return;
    closingPopups = true;
    while (!popups.empty()) {
        HWND top = popups.back();
        // Taken off before the deletion, so that code run by it no longer finds the dying bar on
        // the stack.
        popups.pop_back();
        if (IsWindow(top))
            XToolBar_Delete(top);
        if (popups.empty())
            break;
        POINT p{};
        GetCursorPos(&p);
        RECT r{};
        GetWindowRect(popups.back(), &r);
        if (!all && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) {
            SetCapture(popups.back());
            break;
        }
    }
    closingPopups = false;
    // Sent once per call, however many pop-ups were closed.
    XControl_NotifyHost(XNOTIFY_POPUP_CLOSED, 0, nullptr, 0);
}

void XToolBar_ContextMenu(void)
{
    if (!pCtrl)
        return;
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    AppendMenu(menu, MF_STRING, XCMD_TOOLBARS_DIALOG, Skarnel_LoadString(310));
    AppendMenu(menu, MF_STRING, XCMD_CUSTOMIZE_DIALOG, Skarnel_LoadString(320));
    POINT p{};
    GetCursorPos(&p);
    // The choice reaches the host as WM_COMMAND with the item's id. The call returns when the menu
    // has closed, so it can be destroyed right after.
    TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_CENTERALIGN, p.x, p.y, 0, pCtrl->host, nullptr);
    DestroyMenu(menu);
}

LRESULT XToolBar_ComboProc(HWND combo, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The combo box's former window procedure is kept as a window property; messages not handled
    // here go on to it.
    WNDPROC old = reinterpret_cast<WNDPROC>(GetProp(combo, "XToolBarComboProc"));
    HWND bar = GetParent(combo);
    XToolBarInfo* t = XToolBar_Record(bar);
    XButtonInfo* item = comboItem(t, combo);
    if (!item || !old)
        return errorBox(kToolbarSource, __LINE__);
    // Relayed before the switch, so the tooltips also see the mouse messages that are swallowed
    // below.
    if (pCtrl && pCtrl->tooltipsOn == 1)
        XTooltip_Relay(combo, msg, wParam, lParam);
    const bool dialog = gCustomizeOpen || gSetupOpen;
    // The open dialog takes the focus back from the combo box.
    auto focusDialog = [] { SetFocus(gCustomizeOpen ? XCustomize_Dialog() : XSetup_Dialog()); };
    switch (msg) {
    case WM_LBUTTONDOWN:
        XControl_NotifyHost(XNOTIFY_LEFT_PRESS, 0, item, 0);
        // Without a dialog the press goes on to the combo box, which opens its list as usual.
        if (!dialog)
            break;
        if (gCustomizeOpen) {
            POINT p = clientPoint(lParam);
            // The drag works in the bar's client coordinates, while the message counts from the
            // corner of the combo box.
            MapWindowPoints(combo, bar, &p, 1);
            XCustomize_BeginButtonDrag(bar, static_cast<int>(item - t->items), p.x, p.y);
            focusDialog();
            XCustomize_SetLibelle(XCustomize_GetLibelle(item, 1));
        } else {
            focusDialog();
        }
        return 0;
    case WM_RBUTTONDOWN:
        XControl_NotifyHost(XNOTIFY_RIGHT_PRESS, 0, item, 0);
        if (dialog) {
            focusDialog();
            if (gCustomizeOpen)
                XCustomize_SetLibelle(XCustomize_GetLibelle(item, 0));
        } else if (!postCommand(*item, 0)) {
            MessageBeep(0);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP:
        // Swallowed while a dialog is open, so that the combo box does not react during editing.
        if (!dialog)
            break;
        focusDialog();
        return 0;
    case WM_NOTIFY: return onNotify(bar, t, reinterpret_cast<const NMHDR*>(lParam));
    default: break;
    }
    return CallWindowProc(old, combo, msg, wParam, lParam);
}
