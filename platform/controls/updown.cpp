// The up-down control ("msctls_updown32"): two arrow buttons stepping a
// position within a range, optionally wrapping, with a buddy window that can
// show the position as a number (UDS_SETBUDDYINT) and take the arrow keys.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/controls/common.h"

namespace {

// Each control owns one of these on the heap: WM_NCCREATE makes it, WM_NCDESTROY deletes it, and
// the code between reaches it through vctl::stateOf. min may be larger than max, so code that
// needs numeric bounds takes std::min and std::max of the two first.
struct UpDownState {
    int min = 100;  // the classic default range runs backwards
    int max = 0;
    int pos = 0;
    int base = 10;
    HWND buddy = nullptr;
    int pressed = 0;  // +1 upper/right button, -1 lower/left, 0 none
};

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

// The sibling created just before the up-down: the one with the greatest
// handle below its own (handles are handed out in creation order).
HWND previousSibling(HWND hwnd)
{
    // best starts as null, which compares as 0, so the first sibling with a lower handle is
    // accepted and later ones must beat it. With siblings 0x10 and 0x18 and the control at 0x1C
    // the result is 0x18. Null comes back when no sibling has a lower handle.
    HWND parent = GetParent(hwnd);
    HWND best = nullptr;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (c != hwnd && reinterpret_cast<uintptr_t>(c) < reinterpret_cast<uintptr_t>(hwnd) &&
            reinterpret_cast<uintptr_t>(c) > reinterpret_cast<uintptr_t>(best))
            best = c;
    return best;
}

void showInBuddy(HWND hwnd, UpDownState* st)
{
    if (!(styleOf(hwnd) & UDS_SETBUDDYINT) || !st->buddy)
        return;
    char buf[32];
    // Base 16 pads to four digits, so 26 shows as 0x001A. readBuddy parses with the same base, and
    // strtol accepts the 0x prefix there.
    if (st->base == 16)
        std::snprintf(buf, sizeof buf, "0x%04X", static_cast<unsigned>(st->pos));
    else
        std::snprintf(buf, sizeof buf, "%d", st->pos);
    SetWindowText(st->buddy, buf);
}

// Reads the buddy's number back; false when the text is not one.
bool readBuddy(HWND hwnd, UpDownState* st)
{
    // Without a number-carrying buddy there is nothing to parse, so the stored position counts as
    // good.
    if (!(styleOf(hwnd) & UDS_SETBUDDYINT) || !st->buddy)
        return true;
    char buf[64];
    GetWindowText(st->buddy, buf, sizeof buf);
    char* end = nullptr;
    long v = std::strtol(buf, &end, st->base == 16 ? 16 : 10);
    // end == buf catches text without digits, including an empty one; *end catches leftovers such
    // as the "a" in "12a".
    if (end == buf || *end)
        return false;
    // The comparison is done on the long, before the cast to int. A number outside the range
    // leaves st->pos as it was.
    int lo = std::min(st->min, st->max), hi = std::max(st->min, st->max);
    if (v < lo || v > hi)
        return false;
    st->pos = static_cast<int>(v);
    return true;
}

void step(HWND hwnd, UpDownState* st, int direction)
{
    // A number typed into the buddy becomes the starting point. The result is ignored on purpose:
    // with unusable text the step starts from the last stored position.
    readBuddy(hwnd, st);
    // On a backwards range the upper button lowers the number. With the default 100..0, direction
    // +1 gives delta -1, moving toward max.
    int delta = st->max >= st->min ? direction : -direction;
    NMUPDOWN nm{};
    nm.iPos = st->pos;
    nm.iDelta = delta;
    // The parent hears of the step before anything changes. A nonzero answer cancels it, and the
    // parent may also rewrite iDelta, which is why delta is read back afterwards.
    if (vctl::notifyParent(hwnd, &nm.hdr, UDN_DELTAPOS))
        return;
    delta = nm.iDelta;
    int lo = std::min(st->min, st->max), hi = std::max(st->min, st->max);
    int target = st->pos + delta;
    // Wrapping jumps to the opposite end and drops the excess. In 0..10 at 9 with a delta of 3,
    // target is 12, which becomes 0 with UDS_WRAP and 10 without.
    if (target > hi)
        target = (styleOf(hwnd) & UDS_WRAP) ? lo : hi;
    else if (target < lo)
        target = (styleOf(hwnd) & UDS_WRAP) ? hi : lo;
    st->pos = target;
    showInBuddy(hwnd, st);
    // The position and the buddy text are already updated when the parent gets this message. The
    // message carries just the low 16 bits of the position; a wider value has to be fetched with
    // UDM_GETPOS32.
    UINT msg = (styleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    SendMessage(GetParent(hwnd), msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(st->pos)),
                reinterpret_cast<LPARAM>(hwnd));
}

void paintUpDown(HWND hwnd, UpDownState* st, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool horz = (styleOf(hwnd) & UDS_HORZ) != 0;
    bool enabled = IsWindowEnabled(hwnd);
    for (int half = 0; half < 2; ++half) {
        RECT r = rc;
        if (horz) {
            int mid = (rc.left + rc.right) / 2;
            if (half == 0)
                r.right = mid;
            else
                r.left = mid;
        } else {
            int mid = (rc.top + rc.bottom) / 2;
            if (half == 0)
                r.bottom = mid;
            else
                r.top = mid;
        }
        // Half 0 is the left or top button, half 1 the right or bottom one. pressed counts +1 as
        // upper or right, so half 0 matches +1 when vertical but -1 when horizontal.
        bool pressed = (half == 0 && st->pressed == (horz ? -1 : 1)) || (half == 1 && st->pressed == (horz ? 1 : -1));
        FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
        RECT e = r;
        DrawEdge(hdc, &e, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
        int cx = (r.left + r.right) / 2 + (pressed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pressed ? 1 : 0);
        COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
        // The arrow is drawn as rows of 1, 3 and 5 pixels, i being the distance from the tip. Half
        // 0 starts at -1 and grows forward, so it points left or up; half 1 mirrors it.
        for (int i = 0; i < 3; ++i)
            for (int k = -i; k <= i; ++k) {
                if (horz)
                    SetPixelV(hdc, half == 0 ? cx - 1 + i : cx + 1 - i, cy + k, c);
                else
                    SetPixelV(hdc, cx + k, half == 0 ? cy - 1 + i : cy + 1 - i, c);
            }
    }
}

// Arrow keys in the buddy step the up-down.
LRESULT CALLBACK buddyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Both properties are read before WM_NCDESTROY removes them, so that last message still
    // reaches the old procedure.
    WNDPROC old = reinterpret_cast<WNDPROC>(GetProp(hwnd, "VUpDownOldProc"));
    HWND updown = static_cast<HWND>(GetProp(hwnd, "VUpDownOwner"));
    // The up-down can be destroyed before its buddy. The key then falls through to the old
    // procedure.
    if (msg == WM_KEYDOWN && (wParam == VK_UP || wParam == VK_DOWN) && IsWindow(updown)) {
        auto* st = vctl::stateOf<UpDownState>(updown);
        if (st) {
            step(updown, st, wParam == VK_UP ? 1 : -1);
            return 0;
        }
    }
    if (msg == WM_NCDESTROY) {
        RemoveProp(hwnd, "VUpDownOldProc");
        RemoveProp(hwnd, "VUpDownOwner");
    }
    return old ? CallWindowProc(old, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

void setBuddy(HWND hwnd, UpDownState* st, HWND buddy)
{
    st->buddy = buddy;
    if (!buddy)
        return;
    DWORD style = styleOf(hwnd);
    // The property doubles as a mark that the buddy is already hooked. Hooking it again would save
    // buddyProc as its own predecessor, and the call at its end would recurse without end.
    if ((style & UDS_ARROWKEYS) && !GetProp(buddy, "VUpDownOldProc")) {
        SetProp(buddy, "VUpDownOldProc", reinterpret_cast<HANDLE>(GetWindowLongPtr(buddy, GWLP_WNDPROC)));
        SetProp(buddy, "VUpDownOwner", hwnd);
        SetWindowLongPtr(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buddyProc));
    }
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        // Sit against the buddy's side, inside its old width.
        RECT br, mr;
        GetWindowRect(buddy, &br);
        GetWindowRect(hwnd, &mr);
        // MoveWindow wants parent client coordinates for a child, so the buddy's rectangle is
        // mapped as two points. The up-down's own rectangle gives just a width and can stay in
        // screen coordinates.
        MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&br), 2);
        int w = mr.right - mr.left;
        // For a buddy spanning 10..110 and an up-down 16 wide, right alignment gives the buddy
        // 10..94 and the up-down 94..110. Left alignment gives the up-down 10..26 and the buddy
        // 26..110.
        if (style & UDS_ALIGNRIGHT) {
            MoveWindow(buddy, br.left, br.top, br.right - br.left - w, br.bottom - br.top, TRUE);
            MoveWindow(hwnd, br.right - w, br.top, w, br.bottom - br.top, TRUE);
        } else {
            MoveWindow(buddy, br.left + w, br.top, br.right - br.left - w, br.bottom - br.top, TRUE);
            MoveWindow(hwnd, br.left, br.top, w, br.bottom - br.top, TRUE);
        }
    }
}

LRESULT CALLBACK upDownProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<UpDownState>(hwnd);
    // Messages outside the life of the state, before WM_NCCREATE or after WM_NCDESTROY, get
    // default handling. The cases below may therefore use st freely, apart from WM_NCCREATE
    // itself.
    if (!st && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: vctl::setState(hwnd, new UpDownState); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        // The buddy has to exist already when the up-down is created, as the search looks at
        // present siblings.
        if (styleOf(hwnd) & UDS_AUTOBUDDY)
            setBuddy(hwnd, st, previousSibling(hwnd));
        return 0;
    case WM_NCDESTROY:
        delete st;
        vctl::setState(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // paintUpDown fills both halves, which together cover the client area, so erasing first would
    // just flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintUpDown(hwnd, st, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double-click.
    // Treating it as a press keeps fast clicking from losing steps.
    case WM_LBUTTONDBLCLK: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        bool horz = (styleOf(hwnd) & UDS_HORZ) != 0;
        int dir = horz ? (GET_X_LPARAM(lParam) >= (rc.left + rc.right) / 2 ? 1 : -1)
                       : (GET_Y_LPARAM(lParam) < (rc.top + rc.bottom) / 2 ? 1 : -1);
        st->pressed = dir;
        InvalidateRect(hwnd, nullptr, FALSE);
        SetCapture(hwnd);
        // Focus goes to the buddy so that the arrow keys reach buddyProc.
        if (st->buddy && IsWindow(st->buddy))
            SetFocus(st->buddy);
        step(hwnd, st, dir);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (st->pressed) {
            // pressed is cleared before the capture is released, because ReleaseCapture sends
            // WM_CAPTURECHANGED straight back here. That nested call finds 0 and does nothing, so
            // SB_ENDSCROLL goes out once per press.
            st->pressed = 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            if (GetCapture() == hwnd)
                ReleaseCapture();
            UINT m = (styleOf(hwnd) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
            SendMessage(GetParent(hwnd), m, MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(st->pos)),
                        reinterpret_cast<LPARAM>(hwnd));
        }
        return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case UDM_SETRANGE:
        // The low word is max and the high word min, both signed 16-bit. The position is not
        // adjusted here; a later step or UDM_SETPOS brings it into the range.
        st->max = static_cast<short>(LOWORD(lParam));
        st->min = static_cast<short>(HIWORD(lParam));
        return 0;
    case UDM_GETRANGE: return MAKELONG(static_cast<short>(st->max), static_cast<short>(st->min));
    case UDM_SETRANGE32:
        st->min = static_cast<int>(wParam);
        st->max = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = st->min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = st->max;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = st->pos;
        // The 16-bit form sign-extends the low word, so 0xFFFF means -1. Both forms clamp and
        // return the previous position.
        int v = msg == UDM_SETPOS ? static_cast<short>(LOWORD(lParam)) : static_cast<int>(lParam);
        int lo = std::min(st->min, st->max), hi = std::max(st->min, st->max);
        st->pos = std::clamp(v, lo, hi);
        showInBuddy(hwnd, st);
        return old;
    }
    case UDM_GETPOS: {
        bool ok = readBuddy(hwnd, st);
        // A high word of 1 tells the caller that the buddy's text was unusable; the low word then
        // holds the last stored position.
        return MAKELONG(static_cast<short>(st->pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        bool ok = readBuddy(hwnd, st);
        // The flag reports an error, so it is the inverse of ok.
        if (lParam)
            *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
        return st->pos;
    }
    case UDM_SETBUDDY: {
        HWND old = st->buddy;
        setBuddy(hwnd, st, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(st->buddy);
    case UDM_SETBASE: {
        // A refused base returns 0, which cannot be mistaken for a previous base, since that is 10
        // or 16.
        if (wParam != 10 && wParam != 16)
            return 0;
        int old = st->base;
        st->base = static_cast<int>(wParam);
        showInBuddy(hwnd, st);
        return old;
    }
    case UDM_GETBASE: return st->base;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerUpDown() { vctl::registerControlClass("msctls_updown32", upDownProc, CS_DBLCLKS); }
vctl::ClassRegistrar gRegister(registerUpDown);

}  // namespace
