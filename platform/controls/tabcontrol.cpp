// The tab control ("SysTabControl32"): a row of tabs over a display area,
// selected by click or arrow keys with TCN_SELCHANGING/TCN_SELCHANGE; a tab
// with the layer's TCIS_DISABLED state is greyed and cannot be selected.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/common.h"

namespace {

// One tab's data, filled by readItem and read back through TCM_GETITEM. The defaults matter: a
// field left out of the mask in TCM_INSERTITEM keeps them, giving a tab with no image, a zero
// param and no disabled state.
struct Tab {
    std::string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

// State of one control window, allocated on WM_NCCREATE and deleted on WM_NCDESTROY. current
// indexes tabs and is -1 when nothing is selected, so inserting or deleting a tab has to shift it.
// The font and image list handles are stored here but not destroyed here.
struct TabState {
    std::vector<Tab> tabs;
    int current = -1;
    int focus = -1;
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    // Zero means not fixed: the width then follows each tab's text and the height follows the
    // font.
    int fixedWidth = 0, fixedHeight = 0;
};

int tabHeight(HWND hwnd, TabState* st)
{
    if (st->fixedHeight > 0)
        return st->fixedHeight;
    return vctl::fontHeight(hwnd, st->font) + 6;
}

// Lays the tabs out from left to right and returns one rectangle per tab, in the order of
// st->tabs, so callers use one index for both. Nothing is cached: painting, clicks, TCM_HITTEST
// and TCM_GETITEMRECT all measure here and so agree after a change of text, font or size.
std::vector<RECT> tabRects(HWND hwnd, TabState* st)
{
    std::vector<RECT> out;
    vctl::FontDc dc(hwnd, st->font);
    int x = 2, h = tabHeight(hwnd, st);
    for (const Tab& t : st->tabs) {
        SIZE sz{};
        GetTextExtentPoint32(dc.get(), t.text.c_str(), static_cast<int>(t.text.size()), &sz);
        // A text 40 pixels wide gives a tab of 52, so the first tab spans x 2 to 54 and the second
        // starts at 54.
        int w = st->fixedWidth > 0 ? st->fixedWidth : sz.cx + 12;
        out.push_back({x, 2, x + w, 2 + h});
        x += w;
    }
    return out;
}

RECT displayRect(HWND hwnd, TabState* st)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The 2 is the same top offset that tabRects uses, so the display area starts exactly where an
    // unselected tab ends.
    rc.top = 2 + tabHeight(hwnd, st);
    return rc;
}

// Draws the background, then the edge of the display area, then the tabs. The tabs must come last
// because the selected one paints over part of that edge.
void paintTabs(HWND hwnd, TabState* st, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = vctl::controlColour(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &rc, bg);
    RECT body = displayRect(hwnd, st);
    RECT e = body;
    DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT);
    auto rects = tabRects(hwnd, st);
    HGDIOBJ old = SelectObject(hdc, st->font ? st->font : vctl::defaultFont());
    SetBkMode(hdc, TRANSPARENT);
    for (size_t i = 0; i < rects.size(); ++i) {
        RECT r = rects[i];
        bool sel = static_cast<int>(i) == st->current;
        if (sel)
            InflateRect(&r, 2, 2);
        // The selected tab reaches one row into the display area, and its fill hides the top row
        // of the edge there, so tab and area look joined. The other tabs stop at the edge.
        r.bottom = body.top + (sel ? 1 : 0);
        RECT fill = r;
        fill.top += 1;
        FillRect(hdc, &fill, GetSysColorBrush(COLOR_3DFACE));
        RECT edge = r;
        DrawEdge(hdc, &edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        RECT tr = rects[i];
        if (sel)
            OffsetRect(&tr, 0, -1);
        const Tab& t = st->tabs[i];
        if (t.state & TCIS_DISABLED) {
            vctl::drawDisabledText(hdc, t.text.c_str(), tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        } else {
            SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
            DrawText(hdc, t.text.c_str(), -1, &tr, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
        if (sel && GetFocus() == hwnd) {
            RECT f = tr;
            InflateRect(&f, -2, -2);
            DrawFocusRect(hdc, &f);
        }
    }
    // The font must be out of the DC before EndPaint, and the font itself stays alive for the next
    // paint.
    SelectObject(hdc, old);
}

// Selection on behalf of the user, shared by mouse, arrow keys and TCM_SETCURFOCUS. Returns false
// and changes nothing if the index is out of range, already selected or disabled, or if the parent
// objects.
bool choose(HWND hwnd, TabState* st, int index)
{
    if (index < 0 || index >= static_cast<int>(st->tabs.size()) || index == st->current)
        return false;
    if (st->tabs[static_cast<size_t>(index)].state & TCIS_DISABLED)
        return false;
    NMHDR nh{};
    // Sent before current changes, so a parent that asks for TCM_GETCURSEL here still gets the old
    // tab. A nonzero answer vetoes the change. TCN_SELCHANGE below goes out once the new index is
    // in place.
    if (vctl::notifyParent(hwnd, &nh, TCN_SELCHANGING))
        return false;
    st->current = st->focus = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    NMHDR done{};
    vctl::notifyParent(hwnd, &done, TCN_SELCHANGE);
    return true;
}

// Copies just the fields named in the mask, so TCM_SETITEM can change one property and leave the
// rest alone. A null text pointer with TCIF_TEXT sets an empty text.
bool readItem(Tab& t, const TCITEM* it)
{
    if (!it)
        return false;
    if (it->mask & TCIF_TEXT)
        t.text = it->pszText ? it->pszText : "";
    if (it->mask & TCIF_IMAGE)
        t.image = it->iImage;
    if (it->mask & TCIF_PARAM)
        t.param = it->lParam;
    // Bits outside dwStateMask survive. With TCIS_DISABLED in the mask and a dwState of 0 the tab
    // is enabled again and its other state bits stay as they were.
    if (it->mask & TCIF_STATE)
        t.state = (t.state & ~it->dwStateMask) | (it->dwState & it->dwStateMask);
    return true;
}

LRESULT CALLBACK tabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<TabState>(hwnd);
    // Messages can arrive before WM_NCCREATE has stored the state and after WM_NCDESTROY has
    // cleared it; they must not reach the cases below, which use st unchecked.
    if (!st && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    int n = st ? static_cast<int>(st->tabs.size()) : 0;
    switch (msg) {
    case WM_NCCREATE: vctl::setState(hwnd, new TabState); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        delete st;
        vctl::setState(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Without this a dialog would take the arrow keys to move between controls, and WM_KEYDOWN
    // would not see them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    // paintTabs fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintTabs(hwnd, st, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        auto rects = tabRects(hwnd, st);
        for (int i = 0; i < n; ++i)
            if (PtInRect(&rects[static_cast<size_t>(i)], p)) {
                if (!(GetWindowLong(hwnd, GWL_STYLE) & TCS_FOCUSNEVER))
                    SetFocus(hwnd);
                // The result is ignored on purpose of NM_CLICK: it is sent for a hit on any tab,
                // also one that is disabled or already selected.
                choose(hwnd, st, i);
                NMHDR nh{};
                vctl::notifyParent(hwnd, &nh, NM_CLICK);
                break;
            }
        return 0;
    }
    case WM_KEYDOWN: {
        if (wParam != VK_LEFT && wParam != VK_RIGHT)
            return DefWindowProc(hwnd, msg, wParam, lParam);
        int step = wParam == VK_LEFT ? -1 : 1;
        // Steps over disabled tabs and stops at either end without wrapping. With tab 1 of 0 to 3
        // selected and tab 2 disabled, the right arrow picks tab 3.
        for (int i = st->current + step; i >= 0 && i < n; i += step)
            if (!(st->tabs[static_cast<size_t>(i)].state & TCIS_DISABLED)) {
                choose(hwnd, st, i);
                break;
            }
        return 0;
    }
    case TCM_GETITEMCOUNT: return n;
    case TCM_INSERTITEM: {
        Tab t;
        if (!readItem(t, reinterpret_cast<const TCITEM*>(lParam)))
            return -1;
        // An index beyond the end appends; the position actually used is returned.
        int at = std::clamp(static_cast<int>(wParam), 0, n);
        st->tabs.insert(st->tabs.begin() + at, t);
        // Keeps the same tab selected when one is inserted at or before it: with current 1,
        // inserting at 0 makes it 2.
        if (st->current >= at)
            ++st->current;
        if (st->current < 0)
            st->current = 0;  // the first tab is selected
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case TCM_DELETEITEM: {
        int i = static_cast<int>(wParam);
        if (i < 0 || i >= n)
            return FALSE;
        st->tabs.erase(st->tabs.begin() + i);
        // Deleting the selected tab leaves no selection and sends no notification. Deleting an
        // earlier one moves the index down with its tab, so current 2 becomes 1.
        if (st->current == i)
            st->current = -1;
        else if (st->current > i)
            --st->current;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        st->tabs.clear();
        st->current = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEM: {
        auto* it = reinterpret_cast<TCITEM*>(lParam);
        int i = static_cast<int>(wParam);
        if (!it || i < 0 || i >= n)
            return FALSE;
        const Tab& t = st->tabs[static_cast<size_t>(i)];
        if ((it->mask & TCIF_TEXT) && it->pszText && it->cchTextMax > 0) {
            // cchTextMax counts the terminator, so a buffer of 5 receives "Gene" from "General".
            // The check for a positive size keeps the subtraction from wrapping.
            size_t len = std::min(t.text.size(), static_cast<size_t>(it->cchTextMax) - 1);
            t.text.copy(it->pszText, len);
            it->pszText[len] = 0;
        }
        if (it->mask & TCIF_IMAGE)
            it->iImage = t.image;
        if (it->mask & TCIF_PARAM)
            it->lParam = t.param;
        if (it->mask & TCIF_STATE)
            it->dwState = t.state & it->dwStateMask;
        return TRUE;
    }
    case TCM_SETITEM: {
        int i = static_cast<int>(wParam);
        if (i < 0 || i >= n)
            return FALSE;
        readItem(st->tabs[static_cast<size_t>(i)], reinterpret_cast<const TCITEM*>(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_GETCURSEL: return st->current;
    case TCM_SETCURSEL: {
        int old = st->current;
        int i = static_cast<int>(wParam);
        if (i < 0 || i >= n)
            return -1;
        // Unlike choose, this sends no notifications to the parent.
        st->current = st->focus = i;
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS: return st->focus;
    case TCM_SETCURFOCUS: choose(hwnd, st, static_cast<int>(wParam)); return 0;
    case TCM_GETITEMRECT: {
        int i = static_cast<int>(wParam);
        if (i < 0 || i >= n || !lParam)
            return FALSE;
        *reinterpret_cast<RECT*>(lParam) = tabRects(hwnd, st)[static_cast<size_t>(i)];
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* ht = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!ht)
            return -1;
        auto rects = tabRects(hwnd, st);
        for (int i = 0; i < n; ++i)
            if (PtInRect(&rects[static_cast<size_t>(i)], ht->pt)) {
                ht->flags = TCHT_ONITEMLABEL;
                return i;
            }
        ht->flags = TCHT_NOWHERE;
        return -1;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return 0;
        int top = 2 + tabHeight(hwnd, st);
        // The two directions undo each other. With a tab height of 19, top is 21: the window
        // rectangle 0,0,200,100 becomes 2,23,198,98, and converting that back gives 0,0,200,100.
        if (wParam) {  // display rectangle to window rectangle
            r->top -= top;
            InflateRect(r, 2, 2);
        } else {
            r->top += top;
            InflateRect(r, -2, -2);
        }
        return 0;
    }
    case TCM_SETITEMSIZE: {
        LRESULT old = MAKELRESULT(st->fixedWidth, st->fixedHeight);
        st->fixedWidth = LOWORD(lParam);
        st->fixedHeight = HIWORD(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETROWCOUNT: return 1;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(st->images);
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = st->images;
        st->images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerTabs() { vctl::registerControlClass("SysTabControl32", tabProc, CS_DBLCLKS); }
vctl::ClassRegistrar gRegister(registerTabs);

}  // namespace
