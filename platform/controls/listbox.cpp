// The LISTBOX class: single, multiple and extended selection, sorted lists,
// item data, tab stops, owner-drawn fixed items, notifications (LBN_*),
// keyboard and mouse selection, vertical scrolling, WM_SETREDRAW; and the
// drop-down list of combo boxes ("ComboLBox").
#include "platform/controls/listbox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/controls/common.h"

namespace {

// Runs ordinary lists and combo drop-downs through one window procedure, listProc, which keeps a
// ListState on the window from WM_NCCREATE to WM_NCDESTROY. Mouse and keyboard input reaches
// userSelect, which applies the selection style, scrolls the item into view and sends
// LBN_SELCHANGE; list messages from the program change the same state without that notification.
// Scrolling passes through setTop, which keeps the position in range and the scroll bar current,
// and paintList draws from the state. Once its combo field is set, a list paints its highlight
// instead of its selection and reports clicks to the combo.
struct Item {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

// Item positions in here use -1 for none. They are plain indices, so code that inserts or removes
// items has to adjust them.
struct ListState {
    std::vector<Item> items;
    int top = 0;
    int caret = -1;    // focus item
    int anchor = -1;   // extended selection anchor
    // selectSingle keeps this in step with the items' selected flags; the multiple and extended
    // paths change only the flags.
    int current = -1;  // single selection
    // 0 means not measured yet; itemHeightOf fills it in on first use.
    int itemHeight = 0;
    // Offsets from the start of the item's text, converted from dialog units by LB_SETTABSTOPS.
    std::vector<int> tabs;  // pixels
    // While false, refresh and updateScroll do nothing, so a long run of insertions costs no
    // repainting.
    bool redraw = true;
    // True while a left button drag that began on an item is in progress.
    bool tracking = false;
    int horizontalExtent = 0;
    HFONT font = nullptr;
    HWND combo = nullptr;  // set for a combo box's list
    int highlight = -1;    // combo list: the item under the pointer
    bool sawPressInside = false;
    bool scrollable = false;  // created with WS_VSCROLL: the bar shows when the items overflow
};

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

bool ownerDraw(HWND hwnd) { return (styleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list without LBS_HASSTRINGS keeps the caller's value in data and leaves text
// empty.
bool hasStrings(HWND hwnd) { return !ownerDraw(hwnd) || (styleOf(hwnd) & LBS_HASSTRINGS); }
// LBS_NOSEL wins over both multiple styles.
bool multiSel(HWND hwnd)
{
    return (styleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0 && !(styleOf(hwnd) & LBS_NOSEL);
}

// For a combo's list the receiver is the combo's parent, and the id and item window sent along are
// the combo's own, so the parent deals with the combo and not with the popup.
HWND notifyWindow(HWND hwnd, ListState* st) { return st->combo ? GetParent(st->combo) : GetParent(hwnd); }
HWND itemWindow(HWND hwnd, ListState* st) { return st->combo ? st->combo : hwnd; }
UINT ctlId(HWND hwnd, ListState* st) { return static_cast<UINT>(GetDlgCtrlID(itemWindow(hwnd, st))); }

// A combo's list sends no LBN_ codes; it talks to the combo through the LBCB_ messages instead.
void notify(HWND hwnd, ListState* st, WORD code)
{
    if (st->combo)
        return;
    if (!(styleOf(hwnd) & LBS_NOTIFY))
        return;
    vctl::notifyCommand(hwnd, code);
}

// Measures once and caches. The result is at least 1, which visibleCount and itemAt rely on
// because they divide by it.
int itemHeightOf(HWND hwnd, ListState* st)
{
    if (st->itemHeight > 0)
        return st->itemHeight;
    // Stored before the parent is asked, so a call back into the list during WM_MEASUREITEM finds
    // a height and doesn't ask again. It also stands if the parent leaves the structure alone.
    st->itemHeight = std::max<int>(1, vctl::fontHeight(hwnd, st->font));
    if (ownerDraw(hwnd)) {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = st->combo ? ODT_COMBOBOX : ODT_LISTBOX;
        mis.CtlID = ctlId(hwnd, st);
        mis.itemHeight = static_cast<UINT>(st->itemHeight);
        SendMessage(notifyWindow(hwnd, st), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        if (mis.itemHeight > 0)
            st->itemHeight = static_cast<int>(mis.itemHeight);
    }
    return st->itemHeight;
}

// Counts whole items only: a client height of 100 with 16 pixel items gives 6. A window shorter
// than one item still counts as 1.
int visibleCount(HWND hwnd, ListState* st)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(1, static_cast<int>(rc.bottom) / itemHeightOf(hwnd, st));
}

void updateScroll(HWND hwnd, ListState* st)
{
    if (!st->scrollable || !st->redraw)
        return;  // WM_SETREDRAW TRUE brings it up to date
    bool needed = static_cast<int>(st->items.size()) > visibleCount(hwnd, st);
    // WS_VSCROLL in the style tells whether the bar is shown now, so the call is made only when
    // that has to change. With LBS_DISABLENOSCROLL the bar is never shown or hidden here.
    if (needed != ((styleOf(hwnd) & WS_VSCROLL) != 0) && !(styleOf(hwnd) & LBS_DISABLENOSCROLL)) {
        ShowScrollBar(hwnd, SB_VERT, needed);
    }
    // The range ends at the last index and the page is the visible count, so the bar's furthest
    // position matches setTop's limit: 20 items with 6 visible give 19 - 6 + 1 = 14, the same as
    // 20 - 6.
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, static_cast<int>(st->items.size()) - 1),
                  static_cast<UINT>(visibleCount(hwnd, st)),
                  st->top,
                  0};
    SetScrollInfo(hwnd, SB_VERT, &si, st->redraw);
}

void refresh(HWND hwnd, ListState* st)
{
    if (st->redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

// Limits the position so that the last page stays full; a list that fits has 0 as its only
// position.
void setTop(HWND hwnd, ListState* st, int top)
{
    int maxTop = std::max(0, static_cast<int>(st->items.size()) - visibleCount(hwnd, st));
    top = std::clamp(top, 0, maxTop);
    if (top != st->top) {
        st->top = top;
        refresh(hwnd, st);
    }
    // Runs even when the position is unchanged, since callers also come here after the item count
    // or the window size has changed.
    updateScroll(hwnd, st);
}

// Scrolls by the least amount: with top 0 and 6 visible, index 8 makes the top 3, which puts the
// item on the last whole row. A negative index is ignored.
void ensureVisible(HWND hwnd, ListState* st, int index)
{
    if (index < 0)
        return;
    int vis = visibleCount(hwnd, st);
    if (index < st->top)
        setTop(hwnd, st, index);
    else if (index >= st->top + vis)
        setTop(hwnd, st, index - vis + 1);
}

// Negative when a belongs before b. Strings are compared here without regard to case; lists
// without strings leave the decision to the parent through WM_COMPAREITEM. insertItem passes -1 as
// the position of an item that isn't in the list yet.
int compareItems(HWND hwnd, ListState* st, const Item& a, const Item& b, int ia, int ib)
{
    if (hasStrings(hwnd))
        return strcasecmp(a.text.c_str(), b.text.c_str());
    COMPAREITEMSTRUCT cis{};
    cis.CtlType = st->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    cis.CtlID = ctlId(hwnd, st);
    cis.hwndItem = itemWindow(hwnd, st);
    cis.itemID1 = static_cast<UINT>(ia);
    cis.itemData1 = a.data;
    cis.itemID2 = static_cast<UINT>(ib);
    cis.itemData2 = b.data;
    return static_cast<int>(
        SendMessage(notifyWindow(hwnd, st), WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis)));
}

// Returns the position the item got. Unsorted, a negative index appends and one beyond the count
// gives LB_ERR.
int insertItem(HWND hwnd, ListState* st, int index, LPARAM lParam, bool sorted)
{
    Item it;
    if (hasStrings(hwnd))
        it.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    else
        it.data = static_cast<ULONG_PTR>(lParam);
    int n = static_cast<int>(st->items.size());
    if (sorted) {
        index = n;
        // Stops at the first item that sorts after the new one, so equal items keep their order of
        // arrival: "b" added to a, B, c lands at 2. This depends on the list being in order
        // already.
        for (int i = 0; i < n; ++i)
            if (compareItems(hwnd, st, it, st->items[static_cast<size_t>(i)], -1, i) < 0) {
                index = i;
                break;
            }
    } else if (index < 0 || index > n) {
        if (index != -1 && index > n)
            return LB_ERR;
        index = n;
    }
    st->items.insert(st->items.begin() + index, std::move(it));
    // The marks follow their items: those at or after the insertion point move up by one, and -1
    // stays -1 because index is never negative here.
    auto shift = [&](int& v) {
        if (v >= index)
            ++v;
    };
    shift(st->caret);
    shift(st->anchor);
    shift(st->current);
    updateScroll(hwnd, st);
    refresh(hwnd, st);
    return index;
}

// Has to run while the item is still in the vector, as it reads its data. Lists that aren't
// owner-drawn send the message only for items with nonzero data.
void deleteNotify(HWND hwnd, ListState* st, int index)
{
    if (!ownerDraw(hwnd) && !st->items[static_cast<size_t>(index)].data)
        return;
    DELETEITEMSTRUCT dis{};
    dis.CtlType = st->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    dis.CtlID = ctlId(hwnd, st);
    dis.itemID = static_cast<UINT>(index);
    dis.hwndItem = itemWindow(hwnd, st);
    dis.itemData = st->items[static_cast<size_t>(index)].data;
    SendMessage(notifyWindow(hwnd, st), WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Takes a valid index or -1, which clears the selection and the caret together. It sends no
// notification; userSelect does that for user actions.
void selectSingle(HWND hwnd, ListState* st, int index)
{
    for (auto& it : st->items)
        it.selected = false;
    st->current = index;
    if (index >= 0)
        st->items[static_cast<size_t>(index)].selected = true;
    st->caret = index;
    refresh(hwnd, st);
}

// Both ends are included, may come in either order and may lie outside the list; the part outside
// is skipped.
void selectRange(ListState* st, int a, int b, bool on)
{
    if (a > b)
        std::swap(a, b);
    for (int i = std::max(a, 0); i <= b && i < static_cast<int>(st->items.size()); ++i)
        st->items[static_cast<size_t>(i)].selected = on;
}

// The negative test is needed because division rounds towards zero: y -5 with 16 pixel items would
// otherwise hit the top item. A y below the window can still name an item further down, which
// dragging uses to scroll.
int itemAt(HWND hwnd, ListState* st, int y)
{
    int i = st->top + y / itemHeightOf(hwnd, st);
    if (y < 0 || i >= static_cast<int>(st->items.size()))
        return -1;
    return i;
}

// Moves the caret by user action: selection follows the style.
void userSelect(HWND hwnd, ListState* st, int index, bool shift, bool ctrl, bool toggle)
{
    int n = static_cast<int>(st->items.size());
    if (n == 0 || (styleOf(hwnd) & LBS_NOSEL))
        return;
    // An index from the parent's reply to a key message can be too large; it then lands on the
    // last item.
    index = std::clamp(index, 0, n - 1);
    DWORD style = styleOf(hwnd);
    bool changed = false;
    if (style & LBS_EXTENDEDSEL) {
        // The flags are saved so that the parent hears of a change only if one of them really
        // differs afterwards.
        std::vector<bool> before;
        for (auto& it : st->items)
            before.push_back(it.selected);
        // The anchor stays put while Shift is held, so the range can grow and shrink: from anchor
        // 3, going to 6 and then to 4 leaves 3 to 4 selected. With Ctrl as well, items outside the
        // range keep their state.
        if (shift) {
            if (st->anchor < 0)
                st->anchor = index;
            if (!ctrl)
                for (auto& it : st->items)
                    it.selected = false;
            selectRange(st, st->anchor, index, true);
        } else if (ctrl) {
            // Without toggle, Ctrl leaves the selection alone and moves only the anchor and the
            // caret.
            if (toggle)
                st->items[static_cast<size_t>(index)].selected = !st->items[static_cast<size_t>(index)].selected;
            st->anchor = index;
        } else {
            for (auto& it : st->items)
                it.selected = false;
            st->items[static_cast<size_t>(index)].selected = true;
            st->anchor = index;
        }
        st->caret = index;
        for (size_t i = 0; i < before.size(); ++i)
            changed = changed || before[i] != st->items[i].selected;
    } else if (style & LBS_MULTIPLESEL) {
        if (toggle) {
            st->items[static_cast<size_t>(index)].selected = !st->items[static_cast<size_t>(index)].selected;
            changed = true;
        }
        st->caret = index;
    } else {
        // Compared first, because selectSingle overwrites current.
        changed = st->current != index;
        selectSingle(hwnd, st, index);
    }
    ensureVisible(hwnd, st, index);
    refresh(hwnd, st);
    // Sent last, when selection, caret and scroll position are settled, since the parent may query
    // the list from its handler.
    if (changed)
        notify(hwnd, st, LBN_SELCHANGE);
}

// Draws the text piece by piece, starting each piece after a tab at the next stop beyond the end
// of the one before.
void drawTabbed(HDC hdc, const std::string& text, RECT r, const std::vector<int>& tabs, int avgWidth)
{
    int x0 = r.left;
    size_t start = 0;
    int tabIndex = 0;
    int x = x0;
    for (;;) {
        size_t tab = text.find('\t', start);
        std::string part = text.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
        RECT pr{x, r.top, r.right, r.bottom};
        DrawText(hdc, part.c_str(), -1, &pr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        if (tab == std::string::npos)
            break;
        // Measured in a rectangle starting at 0, so calc.right is the width of the piece.
        RECT calc{0, 0, 0, 0};
        DrawText(hdc, part.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        int end = x + calc.right;
        // next stop past the text: the given stops, then their last interval (or 8 characters)
        int next = -1;
        // A stop at or before the end of the text is passed over, so pieces never overlap. With
        // the single stop 32 and text ending at 50, 32 is too small and the step of 32 then gives
        // 64.
        while (next <= end - x0) {
            if (tabIndex < static_cast<int>(tabs.size())) {
                // The index carries over from piece to piece, so a given stop is used at most once
                // in a line.
                next = tabs[static_cast<size_t>(tabIndex++)];
            } else {
                int step = tabs.size() >= 2   ? tabs.back() - tabs[tabs.size() - 2]
                           : tabs.size() == 1 ? tabs[0]
                                              : avgWidth * 8;
                // Stops that don't increase would give a step of zero or less, and the loop would
                // never get past the text.
                if (step <= 0)
                    step = avgWidth * 8;
                next = (next < 0 ? 0 : next) + step;
            }
        }
        x = x0 + next;
        start = tab + 1;
    }
}

void paintList(HWND hwnd, ListState* st, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = st->combo ? vctl::controlColour(st->combo, hdc, WM_CTLCOLORLISTBOX)
                          : vctl::controlColour(hwnd, hdc, WM_CTLCOLORLISTBOX);
    // Read after the colour request, because a WM_CTLCOLORLISTBOX handler may set the text colour
    // in the device context.
    COLORREF text = GetTextColor(hdc);
    FillRect(hdc, &rc, bg);
    HGDIOBJ old = SelectObject(hdc, st->font ? st->font : vctl::defaultFont());
    int h = itemHeightOf(hwnd, st);
    bool focused = GetFocus() == hwnd;
    bool enabled = IsWindowEnabled(hwnd);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    for (int i = st->top; i < static_cast<int>(st->items.size()); ++i) {
        RECT r{0, (i - st->top) * h, rc.right, (i - st->top + 1) * h};
        // Stops at the first item that starts below the client area, so a partly visible last item
        // is still drawn.
        if (r.top >= rc.bottom)
            break;
        const Item& it = st->items[static_cast<size_t>(i)];
        // In a drop-down the marked row follows the pointer or the combo's request, not the stored
        // selection.
        bool sel = st->combo ? i == st->highlight : it.selected;
        if (ownerDraw(hwnd)) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = st->combo ? ODT_COMBOBOX : ODT_LISTBOX;
            dis.CtlID = ctlId(hwnd, st);
            dis.itemID = static_cast<UINT>(i);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.itemState =
                (sel ? ODS_SELECTED : 0) | (focused && i == st->caret ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            dis.hwndItem = hwnd;
            dis.hDC = hdc;
            dis.rcItem = r;
            dis.itemData = it.data;
            SendMessage(notifyWindow(hwnd, st), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            // The parent draws the whole item, including highlight and focus mark, from the state
            // flags it was sent.
            continue;
        }
        if (sel)
            FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetBkMode(hdc, TRANSPARENT);
        // Grey takes precedence, so a selected item in a disabled list has grey text on the
        // highlight colour.
        SetTextColor(hdc, !enabled ? GetSysColor(COLOR_GRAYTEXT) : sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT tr = r;
        tr.left += 2;
        if (styleOf(hwnd) & LBS_USETABSTOPS)
            drawTabbed(hdc, it.text, tr, st->tabs, tm.tmAveCharWidth);
        else
            DrawText(hdc, it.text.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
        if (focused && i == st->caret)
            DrawFocusRect(hdc, &r);
    }
    // An empty list has no item to carry the focus mark, so it is drawn where the first one would
    // be.
    if (focused && st->items.empty() && !st->combo) {
        RECT r{0, 0, rc.right, h};
        DrawFocusRect(hdc, &r);
    }
    SelectObject(hdc, old);
}

// Turns a key into a target item and then either moves the caret alone or selects through
// userSelect, depending on style and modifiers.
LRESULT keyDown(HWND hwnd, ListState* st, WPARAM vk)
{
    // The parent gets the key first. -2 means it dealt with the key, 0 or more names the item to
    // select, and other replies such as -1 let the normal handling below go on.
    if ((styleOf(hwnd) & LBS_WANTKEYBOARDINPUT) && !st->combo) {
        LRESULT r =
            SendMessage(GetParent(hwnd), WM_VKEYTOITEM, MAKEWPARAM(vk, st->caret), reinterpret_cast<LPARAM>(hwnd));
        if (r == -2)
            return 0;
        if (r >= 0) {
            userSelect(hwnd, st, static_cast<int>(r), false, false, false);
            return 0;
        }
    }
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    int n = static_cast<int>(st->items.size());
    int c = st->caret < 0 ? 0 : st->caret;
    int page = visibleCount(hwnd, st);
    int target = -1;
    switch (vk) {
    // With no caret yet, Up and Down both go to the first item.
    case VK_UP: target = st->caret < 0 ? 0 : c - 1; break;
    case VK_DOWN: target = st->caret < 0 ? 0 : c + 1; break;
    // Paging moves one item less than a page, so one row of context remains: with 6 visible and
    // the caret at 10, the targets are 5 and 15.
    case VK_PRIOR: target = c - page + 1; break;
    case VK_NEXT: target = c + page - 1; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE:
        // Passing Ctrl and toggle makes Space flip the caret item without clearing the others.
        if (multiSel(hwnd) && st->caret >= 0)
            userSelect(hwnd, st, st->caret, shift, true, true);
        return 0;
    default: return DefWindowProc(hwnd, WM_KEYDOWN, vk, 0);
    }
    // Needed before the clamp, whose upper limit would be -1 for an empty list.
    if (n == 0)
        return 0;
    target = std::clamp(target, 0, n - 1);
    // In a multiple selection list movement keys leave the selection alone; Space or a click
    // changes it.
    if (styleOf(hwnd) & LBS_MULTIPLESEL) {
        st->caret = target;
        ensureVisible(hwnd, st, target);
        refresh(hwnd, st);
    } else if ((styleOf(hwnd) & LBS_EXTENDEDSEL) && ctrl && !shift) {
        st->caret = target;
        ensureVisible(hwnd, st, target);
        refresh(hwnd, st);
    } else {
        userSelect(hwnd, st, target, shift, false, false);
    }
    return 0;
}

// Searches from the item after start and wraps round, so start itself comes last: with 5 items and
// start 2 the order is 3, 4, 0, 1, 2. A start outside the list begins at item 0. Case is ignored,
// and without exact a matching beginning is enough.
int findString(ListState* st, int start, const char* s, bool exact)
{
    int n = static_cast<int>(st->items.size());
    if (!s || n == 0)
        return LB_ERR;
    size_t len = std::strlen(s);
    int from = (start < 0 || start >= n) ? 0 : start + 1;
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        const std::string& t = st->items[static_cast<size_t>(i)].text;
        if (exact ? strcasecmp(t.c_str(), s) == 0 : strncasecmp(t.c_str(), s, len) == 0)
            return i;
    }
    return LB_ERR;
}

LRESULT CALLBACK listProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<ListState>(hwnd);
    // Messages can arrive before the state is made or after it is freed; they get the default
    // handling.
    if (!st && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Counted on entry. Cases that add or remove items must read the vector's size again
    // afterwards.
    int n = st ? static_cast<int>(st->items.size()) : 0;
    auto valid = [&](WPARAM i) { return static_cast<intptr_t>(i) >= 0 && static_cast<int>(i) < n; };
    switch (msg) {
    case WM_NCCREATE: {
        auto* s = new ListState;
        vctl::setState(hwnd, s);
        // Remembered from creation, because updateScroll later switches WS_VSCROLL on and off and
        // the style no longer tells what was asked for.
        s->scrollable = (reinterpret_cast<CREATESTRUCT*>(lParam)->style & WS_VSCROLL) != 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: updateScroll(hwnd, st); return 0;
    case WM_NCDESTROY:
        // The delete notices read the state, so they go out before it is freed; clearing the
        // pointer then sends later messages to the default handling.
        for (int i = 0; i < n; ++i)
            deleteNotify(hwnd, st, i);
        delete st;
        vctl::setState(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        // Forces a new measurement with the new font. Owner-drawn lists keep the height their
        // parent gave.
        if (!ownerDraw(hwnd))
            st->itemHeight = 0;
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_SETREDRAW:
        st->redraw = wParam != 0;
        DefWindowProc(hwnd, msg, wParam, lParam);
        // Catches up on the scroll bar and painting that were held back while redraw was off.
        if (st->redraw) {
            updateScroll(hwnd, st);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    // A taller window lowers the furthest top position, so setting the same top again can pull the
    // items down to fill the space.
    case WM_SIZE: setTop(hwnd, st, st->top); return 0;
    // paintList fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintList(hwnd, st, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        refresh(hwnd, st);
        notify(hwnd, st, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN: {
        // LBCB_TRACK gives a drop-down the mouse capture, so presses outside its window arrive
        // here as well.
        if (st->combo) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (!PtInRect(&rc, p)) {
                // Outside the list: a press on the combo's own face is the combo's to handle.
                POINT s = p;
                // The combo's window rectangle is in screen coordinates, so the point has to be
                // too.
                ClientToScreen(hwnd, &s);
                RECT cr;
                GetWindowRect(st->combo, &cr);
                SendMessage(st->combo, vctl::LBCB_CANCEL, PtInRect(&cr, s), 0);
            } else {
                st->sawPressInside = true;
            }
            return 0;
        }
        // Taken first, so the parent hears LBN_SETFOCUS before LBN_SELCHANGE.
        SetFocus(hwnd);
        int i = itemAt(hwnd, st, GET_Y_LPARAM(lParam));
        if (i >= 0) {
            bool shift = (wParam & MK_SHIFT) != 0, ctrl = (wParam & MK_CONTROL) != 0;
            // In a multiple selection list a plain click toggles the item, and Shift and Ctrl have
            // no effect.
            if (styleOf(hwnd) & LBS_MULTIPLESEL)
                userSelect(hwnd, st, i, false, false, true);
            else
                userSelect(hwnd, st, i, shift, ctrl, true);
            st->tracking = true;
            // Keeps the moves and the release coming when the pointer leaves the window.
            SetCapture(hwnd);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        int y = GET_Y_LPARAM(lParam);
        if (st->combo) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            POINT p{GET_X_LPARAM(lParam), y};
            if (PtInRect(&rc, p)) {
                int i = itemAt(hwnd, st, y);
                // Repaints only when the pointer reaches another item; over empty space the last
                // highlight stays.
                if (i >= 0 && i != st->highlight) {
                    st->highlight = i;
                    st->caret = i;
                    InvalidateRect(hwnd, nullptr, FALSE);
                }
            }
            return 0;
        }
        if (st->tracking && !(styleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))) {
            int i = itemAt(hwnd, st, y);
            // Above the window the item just before the top is chosen, so each move scrolls up by
            // one; at the very top this gives -1 and nothing happens.
            if (y < 0)
                i = st->top - 1;
            if (i >= 0)
                userSelect(hwnd, st, i, false, false, false);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (st->combo) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (PtInRect(&rc, p)) {
                int i = itemAt(hwnd, st, p.y);
                // A release on an item makes the choice, wherever the button went down; empty
                // space below the items chooses nothing.
                if (i >= 0)
                    SendMessage(st->combo, vctl::LBCB_CHOSEN, static_cast<WPARAM>(i), 0);
            }
            return 0;
        }
        if (st->tracking) {
            st->tracking = false;
            ReleaseCapture();
        }
        return 0;
    // Losing the capture to another window ends the drag, as no button release may follow.
    case WM_CAPTURECHANGED: st->tracking = false; return 0;
    case WM_LBUTTONDBLCLK:
        if (st->combo)
            return 0;
        // With CS_DBLCLKS the second press comes as this message instead of WM_LBUTTONDOWN, so the
        // press is handled first and LBN_DBLCLK follows the selection.
        listProc(hwnd, WM_LBUTTONDOWN, wParam, lParam);
        if (itemAt(hwnd, st, GET_Y_LPARAM(lParam)) >= 0)
            notify(hwnd, st, LBN_DBLCLK);
        return 0;
    // One wheel notch moves three items. Multiplying before dividing keeps small movements: a
    // delta of 40 still gives 3 * 40 / 120 = 1.
    case WM_MOUSEWHEEL: setTop(hwnd, st, st->top - 3 * static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA); return 0;
    case WM_VSCROLL: {
        // The cases may run past either end; setTop brings the result into range, so SB_BOTTOM can
        // simply use the count.
        int to = st->top;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: --to; break;
        case SB_LINEDOWN: ++to; break;
        case SB_PAGEUP: to -= visibleCount(hwnd, st); break;
        case SB_PAGEDOWN: to += visibleCount(hwnd, st); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: to = HIWORD(wParam); break;
        case SB_TOP: to = 0; break;
        case SB_BOTTOM: to = n; break;
        default: return 0;
        }
        setTop(hwnd, st, to);
        return 0;
    }
    case WM_KEYDOWN: return keyDown(hwnd, st, wParam);
    case WM_CHAR: {
        if (st->combo)
            return 0;
        // Without strings the list can't search by letter, so the parent picks the item; a
        // negative reply selects nothing.
        if ((styleOf(hwnd) & LBS_WANTKEYBOARDINPUT) && !hasStrings(hwnd)) {
            LRESULT r = SendMessage(GetParent(hwnd), WM_CHARTOITEM, MAKEWPARAM(wParam, st->caret),
                                    reinterpret_cast<LPARAM>(hwnd));
            if (r >= 0)
                userSelect(hwnd, st, static_cast<int>(r), false, false, false);
            return 0;
        }
        if (!hasStrings(hwnd) || wParam < 0x20)
            return 0;
        char s[2] = {static_cast<char>(wParam), 0};
        // Starting after the caret makes repeated presses of a letter step through the items that
        // begin with it.
        int i = findString(st, st->caret, s, false);
        if (i >= 0)
            userSelect(hwnd, st, i, false, false, false);
        return 0;
    }
    // ---- list messages
    case LB_ADDSTRING: return insertItem(hwnd, st, -1, lParam, (styleOf(hwnd) & LBS_SORT) != 0);
    // Inserts at the given place even in a list with LBS_SORT.
    case LB_INSERTSTRING: return insertItem(hwnd, st, static_cast<int>(static_cast<intptr_t>(wParam)), lParam, false);
    case LB_DELETESTRING: {
        if (!valid(wParam))
            return LB_ERR;
        int i = static_cast<int>(wParam);
        deleteNotify(hwnd, st, i);
        st->items.erase(st->items.begin() + i);
        // The marks follow their items: after deleting item 3 a mark at 5 becomes 4, and a mark on
        // the deleted item becomes -1.
        auto fix = [&](int& v) {
            if (v == i)
                v = -1;
            else if (v > i)
                --v;
        };
        fix(st->current);
        fix(st->anchor);
        // The caret keeps its position rather than its item, and moves back only when it would
        // fall off the end; an emptied list gives -1.
        if (st->caret >= static_cast<int>(st->items.size()))
            st->caret = static_cast<int>(st->items.size()) - 1;
        if (st->highlight >= static_cast<int>(st->items.size()))
            st->highlight = -1;
        // With fewer items the furthest top position may be lower.
        setTop(hwnd, st, st->top);
        refresh(hwnd, st);
        return static_cast<LRESULT>(st->items.size());
    }
    case LB_RESETCONTENT:
        // Notices go out while the items still exist, with their original positions.
        for (int i = 0; i < n; ++i)
            deleteNotify(hwnd, st, i);
        st->items.clear();
        st->top = 0;
        st->caret = st->anchor = st->current = st->highlight = -1;
        updateScroll(hwnd, st);
        refresh(hwnd, st);
        return 0;
    case LB_GETCOUNT: return n;
    // Returns the length without the terminator, while the copy includes it, so the caller's
    // buffer needs one byte more. Lists without strings copy the item's data value instead, and a
    // null buffer just asks for the size.
    case LB_GETTEXT: {
        if (!valid(wParam))
            return LB_ERR;
        const Item& it = st->items[wParam];
        if (!hasStrings(hwnd)) {
            if (lParam)
                *reinterpret_cast<ULONG_PTR*>(lParam) = it.data;
            return sizeof(ULONG_PTR);
        }
        if (lParam)
            std::memcpy(reinterpret_cast<char*>(lParam), it.text.c_str(), it.text.size() + 1);
        return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN:
        if (!valid(wParam))
            return LB_ERR;
        return hasStrings(hwnd) ? static_cast<LRESULT>(st->items[wParam].text.size()) : sizeof(ULONG_PTR);
    case LB_GETITEMDATA:
        if (!valid(wParam))
            return LB_ERR;
        return static_cast<LRESULT>(st->items[wParam].data);
    case LB_SETITEMDATA:
        if (!valid(wParam))
            return LB_ERR;
        st->items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return LB_OKAY;
    case LB_SETCURSEL: {
        if (multiSel(hwnd))
            return LB_ERR;
        int i = static_cast<int>(static_cast<intptr_t>(wParam));
        // An index out of range clears the selection just as -1 does, and LB_ERR is then the
        // result although the selection did change.
        if (i < -1 || i >= n)
            i = -1;
        selectSingle(hwnd, st, i);
        st->highlight = i;
        if (i >= 0)
            ensureVisible(hwnd, st, i);
        return i < 0 ? LB_ERR : i;
    }
    case LB_GETCURSEL:
        // With several items selectable there is no single current one, so the caret stands in for
        // it.
        if (multiSel(hwnd))
            return st->caret;
        return st->current;
    case LB_SETSEL: {
        if (!multiSel(hwnd))
            return LB_ERR;
        int i = static_cast<int>(lParam);
        // -1 sets or clears all items and leaves caret and anchor where they were; a single index
        // moves both.
        if (i == -1) {
            for (auto& it : st->items)
                it.selected = wParam != 0;
        } else if (i >= 0 && i < n) {
            st->items[static_cast<size_t>(i)].selected = wParam != 0;
            st->caret = i;
            st->anchor = i;
        } else {
            return LB_ERR;
        }
        refresh(hwnd, st);
        return LB_OKAY;
    }
    case LB_GETSEL:
        if (!valid(wParam))
            return LB_ERR;
        return st->items[wParam].selected ? 1 : 0;
    case LB_GETSELCOUNT: {
        if (!multiSel(hwnd))
            return LB_ERR;
        int c = 0;
        for (auto& it : st->items)
            c += it.selected;
        return c;
    }
    case LB_GETSELITEMS: {
        if (!multiSel(hwnd))
            return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int c = 0;
        // wParam is the room in the caller's array; positions are written in ascending order until
        // it is full.
        for (int i = 0; i < n && c < static_cast<int>(wParam); ++i)
            if (st->items[static_cast<size_t>(i)].selected)
                out[c++] = i;
        return c;
    }
    case LB_SELITEMRANGE:
        if (!multiSel(hwnd))
            return LB_ERR;
        selectRange(st, LOWORD(lParam), HIWORD(lParam), wParam != 0);
        refresh(hwnd, st);
        return LB_OKAY;
    case LB_SELITEMRANGEEX: {
        if (!multiSel(hwnd))
            return LB_ERR;
        int a = static_cast<int>(wParam), b = static_cast<int>(lParam);
        // The order of the ends carries the meaning: 2 and 5 select items 2 to 5, while 5 and 2
        // deselect them.
        if (a <= b)
            selectRange(st, a, b, true);
        else
            selectRange(st, b, a, false);
        refresh(hwnd, st);
        return LB_OKAY;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return findString(st, static_cast<int>(static_cast<intptr_t>(wParam)), reinterpret_cast<const char*>(lParam),
                          msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        int i = findString(st, static_cast<int>(static_cast<intptr_t>(wParam)), reinterpret_cast<const char*>(lParam),
                           false);
        // In multiple and extended lists the match is only reported, not selected.
        if (i >= 0 && !multiSel(hwnd)) {
            selectSingle(hwnd, st, i);
            ensureVisible(hwnd, st, i);
        }
        return i;
    }
    case LB_GETTOPINDEX: return st->top;
    case LB_SETTOPINDEX: setTop(hwnd, st, static_cast<int>(wParam)); return LB_OKAY;
    case LB_GETITEMRECT: {
        // An empty list still answers for item 0, with the place the first item would take. Items
        // scrolled off get coordinates outside the window: with top 4 and height 16, item 2 spans
        // -32 to -16.
        if (!valid(wParam) && !(wParam == 0 && n == 0))
            return LB_ERR;
        RECT rc;
        GetClientRect(hwnd, &rc);
        int h = itemHeightOf(hwnd, st);
        auto* r = reinterpret_cast<RECT*>(lParam);
        *r = {0, (static_cast<int>(wParam) - st->top) * h, rc.right, (static_cast<int>(wParam) - st->top + 1) * h};
        return 1;
    }
    case LB_SETITEMHEIGHT:
        // 0 is refused because itemHeight uses it to mean not measured.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255)
            return LB_ERR;
        st->itemHeight = LOWORD(lParam);
        updateScroll(hwnd, st);
        refresh(hwnd, st);
        return LB_OKAY;
    case LB_GETITEMHEIGHT: return itemHeightOf(hwnd, st);
    case LB_SETTABSTOPS: {
        st->tabs.clear();
        LONG units = GetDialogBaseUnits();
        int cx = LOWORD(units);
        const int* stops = reinterpret_cast<const int*>(lParam);
        // Stops come in quarters of the base character width: with a width of 8, the default of 32
        // units is 64 pixels. A single stop repeats, because drawTabbed takes it as the interval.
        if (wParam == 0) {
            st->tabs.push_back(32 * cx / 4);
        } else if (wParam == 1 && stops) {
            st->tabs.push_back(stops[0] * cx / 4);
        } else if (stops) {
            for (WPARAM i = 0; i < wParam; ++i)
                st->tabs.push_back(stops[i] * cx / 4);
        }
        refresh(hwnd, st);
        return TRUE;
    }
    case LB_GETCARETINDEX: return st->caret;
    case LB_SETCARETINDEX:
        if (!valid(wParam))
            return LB_ERR;
        st->caret = static_cast<int>(wParam);
        ensureVisible(hwnd, st, st->caret);
        refresh(hwnd, st);
        return LB_OKAY;
    case LB_GETANCHORINDEX: return st->anchor;
    case LB_SETANCHORINDEX:
        if (!valid(wParam))
            return LB_ERR;
        st->anchor = static_cast<int>(wParam);
        return LB_OKAY;
    case LB_ITEMFROMPOINT: {
        int y = GET_Y_LPARAM(lParam);
        int i = itemAt(hwnd, st, y);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Below the client area counts as outside even if an item continues there; past the last
        // item the last index is returned, or 0 for an empty list.
        bool outside = i < 0 || y >= rc.bottom;
        if (i < 0)
            i = std::max(0, n - 1);
        return MAKELRESULT(i, outside ? 1 : 0);
    }
    case LB_INITSTORAGE: st->items.reserve(st->items.size() + wParam); return n + static_cast<int>(wParam);
    case LB_GETHORIZONTALEXTENT: return st->horizontalExtent;
    case LB_SETHORIZONTALEXTENT: st->horizontalExtent = static_cast<int>(wParam); return 0;
    // ---- combo box list
    case vctl::LBCB_HIGHLIGHT:
        st->highlight = static_cast<int>(static_cast<intptr_t>(wParam));
        // Takes the caret along and scrolls to the item; -1 removes the highlight and leaves the
        // caret. The stored selection isn't touched.
        if (st->highlight >= 0) {
            st->caret = st->highlight;
            ensureVisible(hwnd, st, st->highlight);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case vctl::LBCB_GETHIGHLIGHT: return st->highlight;
    case vctl::LBCB_TRACK:
        st->sawPressInside = false;
        // With the capture the list also sees presses outside its window, which it turns into
        // LBCB_CANCEL.
        SetCapture(hwnd);
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerListBox()
{
    // Both classes share one procedure; CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive.
    vctl::registerControlClass("LISTBOX", listProc, CS_DBLCLKS);
    vctl::registerControlClass("ComboLBox", listProc, CS_DBLCLKS | CS_SAVEBITS);
}
vctl::ClassRegistrar gRegister(registerListBox);

}  // namespace

namespace vctl {

// Returns null if the window can't be created.
HWND createComboList(HWND combo, DWORD listStyles)
{
    // Owned by no window while closed: a combo moved to another top-level
    // window (a dialog bar docked or floated) must not lose its list when the
    // window it was made in goes. The combo owns the list while it is dropped.
    HWND list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "",
                               WS_POPUP | WS_BORDER | WS_VSCROLL | listStyles, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    if (!list)
        return nullptr;
    auto* st = stateOf<ListState>(list);
    // The state was made during window creation, so it can be linked to the combo only now. From
    // here on the list routes its messages by the combo.
    st->combo = combo;
    return list;
}

}  // namespace vctl
