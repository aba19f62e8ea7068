// The COMBOBOX class: drop-down lists and drop-down fields with an edit, sorted
// and owner-drawn fixed combos; the list drops as a pop-up window below the
// combo. Notifications: CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK,
// CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_EDITCHANGE, CBN_EDITUPDATE, focus.
#include <algorithm>
#include <cstring>

#include "platform/controls/common.h"
#include "platform/controls/listbox.h"

namespace {

// Wraps two helper windows in one control: a list that holds the items and the selection, and an
// edit that holds the text unless the style is CBS_DROPDOWNLIST. comboProc creates both, keeps
// them in a ComboState tied to the window, and passes many CB_ messages on as their LB_
// counterparts. Mouse, keyboard and the list's own LBCB_ messages lead to dropDown and closeUp.
// While the list is down, moving in it changes just the highlight; closeUp turns that highlight
// into the selection or drops it. After a selection change, syncEdit copies the item text into the
// edit.
constexpr int kEditId = 1001;

// One per combo window: allocated in WM_NCCREATE and deleted in WM_NCDESTROY.
struct ComboState {
    HWND list = nullptr;
    // Stays null for CBS_DROPDOWNLIST, so a null test here also tells the two variants apart.
    // syncEdit also nulls it for a moment.
    HWND edit = nullptr;
    // Height of the closed field plus the open list, taken from the height the window was created
    // with.
    int droppedHeight = 100;
    int fieldHeight = 0;
    bool dropped = false;
    bool pressedButton = false;
    // Belongs to whoever sent WM_SETFONT and is not deleted here; null means painting uses
    // vctl::defaultFont().
    HFONT font = nullptr;
    // A minimum for the list's width; dropDown uses the combo's own width when that is larger, so
    // 0 means no wish.
    int droppedWidth = 0;
    bool extendedUi = false;
};

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
// The low two bits hold one of the values CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST. They are
// not separate flags, so compare the whole result.
UINT kind(HWND hwnd) { return styleOf(hwnd) & 3; }
bool isDropList(HWND hwnd) { return kind(hwnd) == CBS_DROPDOWNLIST; }

// The list is the single keeper of the selection; a negative result means nothing is selected.
int current(ComboState* st) { return static_cast<int>(SendMessage(st->list, LB_GETCURSEL, 0, 0)); }

std::string itemText(ComboState* st, int i)
{
    // A bad index gives a negative length, which must be caught before the cast to size_t below.
    LRESULT len = SendMessage(st->list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (len < 0)
        return {};
    // One extra byte leaves room for the terminator that LB_GETTEXT writes; the resize afterwards
    // cuts it off again.
    std::string s(static_cast<size_t>(len) + 1, '\0');
    SendMessage(st->list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(len));
    return s;
}

// Shows the selected item's text in the edit, or clears the edit when nothing is selected. Call it
// after the list's selection has changed, since it reads the new one from there.
void syncEdit(ComboState* st)
{
    if (!st->edit)
        return;
    int i = current(st);
    std::string t = i >= 0 ? itemText(st, i) : "";
    // The edit's own change notifications would read as typing: keep them out.
    HWND edit = st->edit;
    // SetWindowText sends its notifications synchronously, and the WM_COMMAND case ignores them
    // while this field is null. The handle must be put back before returning, or the combo would
    // behave as if it had no edit.
    st->edit = nullptr;
    SetWindowText(edit, t.c_str());
    SendMessage(edit, EM_SETSEL, 0, -1);
    st->edit = edit;
}

// Painting, hit testing and the edit's layout share this rectangle, so a change here moves all
// three. With a 120 by 21 client area and 16-pixel scroll bars it is left 102, top 2, right 118,
// bottom 19.
RECT buttonRect(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = GetSystemMetrics(SM_CXVSCROLL);
    return {rc.right - w - 2, rc.top + 2, rc.right - 2, rc.bottom - 2};
}

// Draws background, border and arrow button for both variants, then the selected item for a
// drop-down list only.
void paintCombo(HWND hwnd, ComboState* st, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool enabled = IsWindowEnabled(hwnd);
    HBRUSH bg = vctl::controlColour(hwnd, hdc, isDropList(hwnd) ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
    // Read after controlColour, because that call sets the text colour on the DC and lets the
    // parent replace it.
    COLORREF text = GetTextColor(hdc);
    FillRect(hdc, &rc, enabled ? bg : GetSysColorBrush(COLOR_3DFACE));
    RECT e = rc;
    DrawEdge(hdc, &e, EDGE_SUNKEN, BF_RECT);
    RECT b = buttonRect(hwnd);
    FillRect(hdc, &b, GetSysColorBrush(COLOR_3DFACE));
    RECT be = b;
    if (st->pressedButton)
        FrameRect(hdc, &be, GetSysColorBrush(COLOR_3DSHADOW));
    else
        DrawEdge(hdc, &be, EDGE_RAISED, BF_RECT);
    int cx = (b.left + b.right) / 2 + (st->pressedButton ? 1 : 0),
        cy = (b.top + b.bottom) / 2 + (st->pressedButton ? 1 : 0);
    COLORREF arrow = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    // Builds the arrow from four centred rows of 7, 5, 3 and 1 pixels: row i runs from -(3 - i) to
    // 3 - i.
    for (int i = 0; i < 4; ++i)
        for (int k = -(3 - i); k <= 3 - i; ++k)
            SetPixelV(hdc, cx + k, cy - 1 + i, arrow);
    // With an edit, the child window paints the text itself.
    if (!isDropList(hwnd))
        return;
    RECT face{rc.left + 3, rc.top + 3, b.left - 1, rc.bottom - 3};
    bool focused = GetFocus() == hwnd;
    int sel = current(st);
    HGDIOBJ old = SelectObject(hdc, st->font ? st->font : vctl::defaultFont());
    // An owner-drawn field is painted by the parent through WM_DRAWITEM; ODS_COMBOBOXEDIT tells it
    // that this is the closed field and not a row in the list.
    if (styleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        // With no selection, -1 becomes the largest UINT, so the parent's handler has to expect an
        // itemID that is no valid index.
        dis.itemID = static_cast<UINT>(sel);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState =
            ODS_COMBOBOXEDIT | (focused && !st->dropped ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = face;
        dis.itemData =
            sel >= 0 ? static_cast<ULONG_PTR>(SendMessage(st->list, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
        SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    } else {
        // The field loses its highlight while the list is down, because the list then shows the
        // highlighted row.
        bool hilite = focused && !st->dropped;
        if (hilite)
            FillRect(hdc, &face, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : hilite ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT tr = face;
        tr.left += 2;
        if (sel >= 0)
            DrawText(hdc, itemText(st, sel).c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (hilite)
            DrawFocusRect(hdc, &face);
    }
    // The earlier font goes back into the DC before the caller ends painting, so the combo's font
    // isn't left selected.
    SelectObject(hdc, old);
}

// Ends a drop. With accept set and a row highlighted, that row becomes the selection; otherwise
// the selection stays and CBN_SELENDCANCEL is sent. CBN_CLOSEUP comes last either way.
void closeUp(HWND hwnd, ComboState* st, bool accept)
{
    if (!st->dropped)
        return;
    // Cleared before anything that sends messages: releasing the capture or notifying the parent
    // can lead back here, and the nested call then returns at the check above.
    st->dropped = false;
    int chosen = static_cast<int>(SendMessage(st->list, vctl::LBCB_GETHIGHLIGHT, 0, 0));
    if (GetCapture() == st->list)
        ReleaseCapture();
    ShowWindow(st->list, SW_HIDE);
    SetWindowLongPtr(st->list, GWLP_HWNDPARENT, 0);
    if (accept && chosen >= 0) {
        // The old selection is read before the list is changed. Accepting the row that was already
        // selected sends CBN_SELENDOK but no CBN_SELCHANGE.
        int before = current(st);
        vctl::notifyCommand(hwnd, CBN_SELENDOK);
        if (chosen != before) {
            // Selection and edit are updated before CBN_SELCHANGE, so a parent that queries the
            // combo in its handler sees the new item.
            SendMessage(st->list, LB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
            syncEdit(st);
            InvalidateRect(hwnd, nullptr, FALSE);
            vctl::notifyCommand(hwnd, CBN_SELCHANGE);
        }
    } else {
        vctl::notifyCommand(hwnd, CBN_SELENDCANCEL);
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    vctl::notifyCommand(hwnd, CBN_CLOSEUP);
}

void dropDown(HWND hwnd, ComboState* st)
{
    if (st->dropped || kind(hwnd) == CBS_SIMPLE)
        return;
    // Sent before the items are counted, so a parent may fill the list in its handler and still
    // get the right size.
    vctl::notifyCommand(hwnd, CBN_DROPDOWN);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int count = static_cast<int>(SendMessage(st->list, LB_GETCOUNT, 0, 0));
    int ih = static_cast<int>(SendMessage(st->list, LB_GETITEMHEIGHT, 0, 0));
    // The list gets what the dropped height leaves below the field, but at least one row plus 2
    // pixels of border. With a dropped height of 100, a field of 21 and rows of 13 that is 79; 3
    // items shrink it to 41, while 10 items would need 132 and so get a scroll bar.
    int h = std::max(st->droppedHeight - (wr.bottom - wr.top), ih + 2);
    if (count > 0)
        h = std::min(h, count * ih + 2);
    bool needBar = count * ih + 2 > h;
    ShowScrollBar(st->list, SB_VERT, needBar);
    int w = std::max<int>(wr.right - wr.left, st->droppedWidth);
    int y = wr.bottom;
    // If the list would run past the bottom of the screen, it opens upwards from the field's top
    // edge.
    if (y + h > GetSystemMetrics(SM_CYSCREEN))
        y = wr.top - h;
    // Tied to the combo's root window only while dropped; closeUp undoes this.
    SetWindowLongPtr(st->list, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(GetAncestor(hwnd, GA_ROOT)));
    // SWP_NOACTIVATE here and SW_SHOWNA below keep activation where it is, so keys still reach the
    // combo or its edit.
    SetWindowPos(st->list, HWND_TOPMOST, wr.left, y, w, h, SWP_NOACTIVATE);
    // Start from the current selection, so that accepting without moving changes nothing.
    SendMessage(st->list, vctl::LBCB_HIGHLIGHT, static_cast<WPARAM>(current(st)), 0);
    st->dropped = true;
    ShowWindow(st->list, SW_SHOWNA);
    UpdateWindow(st->list);
    SendMessage(st->list, vctl::LBCB_TRACK, 0, 0);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Selects an item for a key press on the closed combo and sends CBN_SELCHANGE, which CB_SETCURSEL
// doesn't do. Out-of-range indexes are clamped: Up on item 0 asks for -1, lands on 0 again and
// sends nothing.
void selectByUser(HWND hwnd, ComboState* st, int i)
{
    int n = static_cast<int>(SendMessage(st->list, LB_GETCOUNT, 0, 0));
    if (n == 0)
        return;
    i = std::clamp(i, 0, n - 1);
    if (i == current(st))
        return;
    SendMessage(st->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    syncEdit(st);
    InvalidateRect(hwnd, nullptr, FALSE);
    vctl::notifyCommand(hwnd, CBN_SELCHANGE);
}

// Returns true when the key was used up, so callers skip default handling. The combo's own
// WM_KEYDOWN and editSubclass both come through here.
bool comboKey(HWND hwnd, ComboState* st, WPARAM vk)
{
    bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        // F4 on an open list accepts the highlighted row; Escape is the key that cancels.
        if (st->dropped)
            closeUp(hwnd, st, true);
        else
            dropDown(hwnd, st);
        return true;
    }
    if (st->dropped) {
        int h = static_cast<int>(SendMessage(st->list, vctl::LBCB_GETHIGHLIGHT, 0, 0));
        int n = static_cast<int>(SendMessage(st->list, LB_GETCOUNT, 0, 0));
        switch (vk) {
        case VK_UP: h = std::max(0, h - 1); break;
        case VK_DOWN: h = std::min(n - 1, h + 1); break;
        case VK_HOME: h = 0; break;
        case VK_END: h = n - 1; break;
        case VK_RETURN: closeUp(hwnd, st, true); return true;
        case VK_ESCAPE: closeUp(hwnd, st, false); return true;
        default: return false;
        }
        // Moves just the highlight; the parent hears of a change when closeUp accepts it.
        SendMessage(st->list, vctl::LBCB_HIGHLIGHT, static_cast<WPARAM>(h), 0);
        return true;
    }
    // With nothing selected this is -1, so Down picks item 0, and Up asks for -2, which is clamped
    // to 0 as well.
    int c = current(st);
    switch (vk) {
    case VK_UP: selectByUser(hwnd, st, c - 1); return true;
    case VK_DOWN: selectByUser(hwnd, st, c + 1); return true;
    case VK_HOME:
        // With an edit, Home and End are left to move the caret in the text.
        if (!isDropList(hwnd))
            return false;
        selectByUser(hwnd, st, 0);
        return true;
    case VK_END:
        if (!isDropList(hwnd))
            return false;
        // Any index beyond the end will do, as selectByUser clamps it to the last item.
        selectByUser(hwnd, st, 1 << 30);
        return true;
    default: return false;
    }
}

// The combo's edit keeps arrows and F4 for the combo.
LRESULT CALLBACK editSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND combo = GetParent(hwnd);
    // Fetched before WM_NCDESTROY removes the property, because the final call below still needs
    // the old procedure.
    WNDPROC old = reinterpret_cast<WNDPROC>(GetProp(hwnd, "VComboEditProc"));
    auto* st = vctl::stateOf<ComboState>(combo);
    if (msg == WM_KEYDOWN && st &&
        (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_F4 ||
         (st->dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)))) {
        if (comboKey(combo, st, wParam))
            return 0;
    }
    // Claims all keys while the list is down, so a dialog doesn't use Enter or Escape for its own
    // buttons first.
    if (msg == WM_GETDLGCODE && st && st->dropped)
        return DLGC_WANTALLKEYS | CallWindowProc(old, hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY)
        RemoveProp(hwnd, "VComboEditProc");
    return CallWindowProc(old, hwnd, msg, wParam, lParam);
}

void layoutChildren(HWND hwnd, ComboState* st)
{
    if (!st->edit)
        return;
    RECT rc;
    GetClientRect(hwnd, &rc);
    RECT b = buttonRect(hwnd);
    // Leaves 3 pixels for the border and ends one pixel short of the button: with the button at
    // 102 the edit starts at 3, is 98 wide and ends at 101.
    MoveWindow(st->edit, 3, 3, b.left - 4, rc.bottom - 6, TRUE);
}

LRESULT CALLBACK comboProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<ComboState>(hwnd);
    // Messages can arrive before WM_NCCREATE has attached the state; the cases below rely on st
    // being non-null.
    if (!st && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: vctl::setState(hwnd, new ComboState); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        st->droppedHeight = cs->cy;
        DWORD ls = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        if (cs->style & CBS_SORT)
            ls |= LBS_SORT;
        if (cs->style & CBS_OWNERDRAWFIXED)
            ls |= LBS_OWNERDRAWFIXED;
        if (cs->style & CBS_OWNERDRAWVARIABLE)
            ls |= LBS_OWNERDRAWVARIABLE;
        if (cs->style & CBS_HASSTRINGS)
            ls |= LBS_HASSTRINGS;
        st->list = vctl::createComboList(hwnd, ls);
        // Returning -1 makes window creation fail; the state is still freed in WM_NCDESTROY.
        if (!st->list)
            return -1;
        if ((cs->style & 3) != CBS_DROPDOWNLIST) {
            DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT | ((cs->style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0);
            if (cs->style & CBS_UPPERCASE)
                es |= ES_UPPERCASE;
            if (cs->style & CBS_LOWERCASE)
                es |= ES_LOWERCASE;
            st->edit = CreateWindowEx(0, "EDIT", "", es, 0, 0, 10, 10, hwnd,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), cs->hInstance, nullptr);
            // The old procedure must be stored before the new one is installed, since editSubclass
            // looks it up for each message it passes on.
            SetProp(st->edit, "VComboEditProc", reinterpret_cast<HANDLE>(GetWindowLongPtr(st->edit, GWLP_WNDPROC)));
            SetWindowLongPtr(st->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editSubclass));
        }
        // The window keeps the height of the closed combo; the template's height is the dropped one.
        int ih = static_cast<int>(SendMessage(st->list, LB_GETITEMHEIGHT, 0, 0));
        // With rows of 16 pixels the closed field becomes 24 high; rows below 13 count as 13.
        st->fieldHeight = std::max(ih, 13) + 8;
        SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, st->fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        layoutChildren(hwnd, st);
        return 0;
    }
    case WM_NCDESTROY:
        // Child windows such as the edit are already gone by now, but the list is destroyed
        // explicitly, while st still holds its handle.
        if (st->list)
            DestroyWindow(st->list);
        delete st;
        vctl::setState(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SIZE: layoutChildren(hwnd, st); return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
        auto* m = reinterpret_cast<MSG*>(lParam);
        // While the list is down, asks the dialog manager to hand over Enter and Escape instead of
        // pressing the default or Cancel button.
        if (st->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        SendMessage(st->list, WM_SETFONT, wParam, 0);
        if (st->edit)
            SendMessage(st->edit, WM_SETFONT, wParam, lParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    // paintCombo fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintCombo(hwnd, st, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        if (st->edit) {
            // This sends the combo a nested WM_KILLFOCUS naming the edit as the new owner; that
            // case returns early, so the parent gets no CBN_KILLFOCUS for focus that stays inside
            // the combo.
            SetFocus(st->edit);
            SendMessage(st->edit, EM_SETSEL, 0, -1);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        vctl::notifyCommand(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS: {
        HWND to = reinterpret_cast<HWND>(wParam);
        if (to == st->edit)
            return 0;
        closeUp(hwnd, st, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        vctl::notifyCommand(hwnd, CBN_KILLFOCUS);
        return 0;
    }
    case WM_ENABLE:
        if (st->edit)
            EnableWindow(st->edit, static_cast<BOOL>(wParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click and
    // must toggle the list too.
    case WM_LBUTTONDBLCLK: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT b = buttonRect(hwnd);
        // A drop-down list opens from a press anywhere on it, a combo with an edit only from its
        // button.
        if (!isDropList(hwnd) && !PtInRect(&b, p))
            return 0;
        if (GetFocus() != hwnd && GetFocus() != st->edit)
            SetFocus(hwnd);
        if (st->dropped)
            closeUp(hwnd, st, false);
        else
            dropDown(hwnd, st);
        return 0;
    }
    case WM_KEYDOWN:
        if (comboKey(hwnd, st, wParam))
            return 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR:
        if (isDropList(hwnd) && wParam >= 0x20) {
            char s[2] = {static_cast<char>(wParam), 0};
            // The search starts after the current item and wraps round, so repeating a letter on
            // the closed combo steps through the items that begin with it.
            int i = static_cast<int>(
                SendMessage(st->list, LB_FINDSTRING, static_cast<WPARAM>(current(st)), reinterpret_cast<LPARAM>(s)));
            if (i >= 0) {
                if (st->dropped)
                    SendMessage(st->list, vctl::LBCB_HIGHLIGHT, static_cast<WPARAM>(i), 0);
                else
                    selectByUser(hwnd, st, i);
            }
        }
        return 0;
    case WM_COMMAND:
        if (st->edit && reinterpret_cast<HWND>(lParam) == st->edit) {
            if (HIWORD(wParam) == EN_CHANGE)
                vctl::notifyCommand(hwnd, CBN_EDITCHANGE);
            if (HIWORD(wParam) == EN_UPDATE)
                vctl::notifyCommand(hwnd, CBN_EDITUPDATE);
        }
        return 0;
    case vctl::LBCB_CHOSEN:
        // closeUp accepts whatever row is highlighted, so the chosen one has to be highlighted
        // first.
        SendMessage(st->list, vctl::LBCB_HIGHLIGHT, wParam, 0);
        closeUp(hwnd, st, true);
        return 0;
    case vctl::LBCB_CANCEL:
        // a press on the combo itself toggles it closed; anywhere else cancels
        closeUp(hwnd, st, false);
        return 0;
    case WM_SETTEXT:
        if (st->edit)
            return SendMessage(st->edit, WM_SETTEXT, wParam, lParam);
        {
            // Without an edit, setting the text means selecting the item that matches it in full;
            // -1 searches from the top. No match leaves the selection alone.
            int i = static_cast<int>(SendMessage(st->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam));
            if (i < 0)
                return CB_ERR;
            SendMessage(st->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (st->edit)
            return SendMessage(st->edit, msg, wParam, lParam);
        int i = current(st);
        std::string t = i >= 0 ? itemText(st, i) : "";
        if (msg == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(t.size());
        char* buf = reinterpret_cast<char*>(lParam);
        // A size of 0 must be refused here, or the subtraction below would wrap to a huge count.
        if (!buf || wParam == 0)
            return 0;
        // Keeps one byte for the terminator: "Arial" into a buffer of 4 is copied as "Ari" and
        // returns 3.
        size_t n = std::min(t.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buf, t.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    // ---- combo messages, most of them the list's
    case CB_ADDSTRING: return SendMessage(st->list, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return SendMessage(st->list, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        LRESULT r = SendMessage(st->list, LB_DELETESTRING, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case CB_RESETCONTENT:
        SendMessage(st->list, LB_RESETCONTENT, 0, 0);
        if (st->edit)
            SetWindowText(st->edit, "");
        InvalidateRect(hwnd, nullptr, FALSE);
        return CB_OKAY;
    case CB_GETCOUNT: return SendMessage(st->list, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return current(st);
    case CB_SETCURSEL: {
        // An index of -1 clears the selection, and syncEdit then empties the edit. No
        // CBN_SELCHANGE is sent for changes made by message.
        LRESULT r = SendMessage(st->list, LB_SETCURSEL, wParam, 0);
        syncEdit(st);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case CB_GETLBTEXT: return SendMessage(st->list, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return SendMessage(st->list, LB_GETTEXTLEN, wParam, lParam);
    case CB_FINDSTRING: return SendMessage(st->list, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return SendMessage(st->list, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
        LRESULT r = SendMessage(st->list, LB_SELECTSTRING, wParam, lParam);
        syncEdit(st);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    case CB_GETITEMDATA: return SendMessage(st->list, LB_GETITEMDATA, wParam, lParam);
    case CB_SETITEMDATA: return SendMessage(st->list, LB_SETITEMDATA, wParam, lParam);
    case CB_GETTOPINDEX: return SendMessage(st->list, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return SendMessage(st->list, LB_SETTOPINDEX, wParam, 0);
    case CB_SHOWDROPDOWN:
        if (wParam)
            dropDown(hwnd, st);
        else
            closeUp(hwnd, st, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return st->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return CB_ERR;
        GetWindowRect(hwnd, r);
        // Covers field and list together, and is never shorter than the closed combo.
        r->bottom = r->top + std::max<int>(st->droppedHeight, r->bottom - r->top);
        return CB_OKAY;
    }
    case CB_SETDROPPEDWIDTH: st->droppedWidth = static_cast<int>(wParam); return st->droppedWidth;
    case CB_GETDROPPEDWIDTH: return st->droppedWidth;
    case CB_SETITEMHEIGHT:
        // An index of -1 means the closed field. Its height is stored with 6 pixels of frame
        // added, which CB_GETITEMHEIGHT takes off again: setting 18 stores 24 and reads back 18.
        if (static_cast<intptr_t>(wParam) == -1) {
            st->fieldHeight = static_cast<int>(lParam) + 6;
            RECT wr;
            GetWindowRect(hwnd, &wr);
            SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, st->fieldHeight,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            return CB_OKAY;
        }
        // The given index is dropped: one height is set through item 0.
        return SendMessage(st->list, LB_SETITEMHEIGHT, 0, lParam);
    case CB_GETITEMHEIGHT:
        if (static_cast<intptr_t>(wParam) == -1)
            return st->fieldHeight - 6;
        return SendMessage(st->list, LB_GETITEMHEIGHT, 0, 0);
    case CB_SETEXTENDEDUI: st->extendedUi = wParam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return st->extendedUi;
    // The comma operator sends the message and then yields TRUE, whatever the edit returned.
    case CB_LIMITTEXT: return st->edit ? SendMessage(st->edit, EM_LIMITTEXT, wParam, 0), TRUE : CB_ERR;
    case CB_GETEDITSEL: return st->edit ? SendMessage(st->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
        if (!st->edit)
            return CB_ERR;
        // Both ends are packed as signed 16-bit halves. The casts keep the sign, so 0xFFFF reaches
        // EM_SETSEL as -1; start 0 with end -1 selects all the text.
        SendMessage(st->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                    static_cast<short>(HIWORD(lParam)));
        return TRUE;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerCombo() { vctl::registerControlClass("COMBOBOX", comboProc, CS_DBLCLKS); }
// Constructed during static initialisation, which hands registerCombo over without a call from
// elsewhere in this file.
vctl::ClassRegistrar gRegister(registerCombo);

}  // namespace
