// The trackbar ("msctls_trackbar32"): a thumb on a channel within a range,
// line and page steps, tick marks, horizontal or vertical; the parent hears
// WM_HSCROLL/WM_VSCROLL with the TB_* codes.
#include <algorithm>
#include <vector>

#include "platform/controls/common.h"

namespace {

// The thumb's size is fixed and the geometry below is built on it. Both thicknesses are odd, so
// the thumb has a true middle pixel: 5 on each side along the channel and 10 on each side across
// it.
constexpr int kThumbThick = 11;  // along the channel
constexpr int kThumbLong = 21;   // across it
constexpr int kMargin = 8;

// State of one trackbar window, living from WM_NCCREATE to WM_NCDESTROY. pos is kept within min
// and max by moveTo, which also has to run after a change of range. tics holds only the marks
// added by TBM_SETTIC; those at the ends and the automatic ones are worked out when needed.
struct TrackState {
    int min = 0, max = 100, pos = 0;
    int page = 20, line = 1;
    int ticFreq = 1;
    std::vector<int> tics;
    int selStart = 0, selEnd = 0;
    bool dragging = false;
    // Distance from the thumb's centre to the point where it was pressed, valid while dragging.
    int grab = 0;
};

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool vertical(HWND hwnd) { return (styleOf(hwnd) & TBS_VERT) != 0; }

// Channel rectangle and the pixel span the thumb's centre travels.
RECT channelRect(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (vertical(hwnd)) {
        // The offset puts the middle of the channel on the middle of the thumb: x runs from 16 to
        // 20, and thumbRect centres 21 pixels on 18, which gives 8 to 29 and so starts at the
        // margin.
        int x = rc.left + kMargin + kThumbLong / 2 - 2;
        return {x, rc.top + kMargin, x + 4, rc.bottom - kMargin};
    }
    int y = rc.top + kMargin + kThumbLong / 2 - 2;
    return {rc.left + kMargin, y, rc.right - kMargin, y + 4};
}

// Maps a position to the pixel of the thumb's centre. The ends are drawn in by half a thumb so
// that it never leaves the channel. In a client width of 200 the channel is 8 to 192 and the
// centre travels from 13 to 186; position 50 of 0 to 100 lands on 13 + 87 = 100.
int posToPixel(HWND hwnd, TrackState* st, int pos)
{
    RECT ch = channelRect(hwnd);
    int a = (vertical(hwnd) ? ch.top : ch.left) + kThumbThick / 2;
    int b = (vertical(hwnd) ? ch.bottom : ch.right) - kThumbThick / 2 - 1;
    // An empty range would divide by zero; with a span of 1 the thumb rests at the start.
    int span = std::max(1, st->max - st->min);
    return a + MulDiv(b - a, pos - st->min, span);
}

// The inverse of posToPixel, with the same end points, so both must change together. Pixels beyond
// the ends count as the ends. In the example of a width of 200, pixel 100 gives 87 * 100 / 173,
// rounded to 50.
int pixelToPos(HWND hwnd, TrackState* st, int px)
{
    RECT ch = channelRect(hwnd);
    int a = (vertical(hwnd) ? ch.top : ch.left) + kThumbThick / 2;
    int b = (vertical(hwnd) ? ch.bottom : ch.right) - kThumbThick / 2 - 1;
    // The control is too short for the thumb to travel, and the division below needs a positive
    // length.
    if (b <= a)
        return st->min;
    int v = st->min + MulDiv(std::clamp(px, a, b) - a, st->max - st->min, b - a);
    return std::clamp(v, st->min, st->max);
}

// c is the centre, so at 13 the thumb covers 8 to 19, flush with the start of the channel, and at
// 186 it ends at 192, flush with its end.
RECT thumbRect(HWND hwnd, TrackState* st)
{
    RECT ch = channelRect(hwnd);
    int c = posToPixel(hwnd, st, st->pos);
    if (vertical(hwnd)) {
        int x = (ch.left + ch.right) / 2 - kThumbLong / 2;
        return {x, c - kThumbThick / 2, x + kThumbLong, c - kThumbThick / 2 + kThumbThick};
    }
    int y = (ch.top + ch.bottom) / 2 - kThumbLong / 2;
    return {c - kThumbThick / 2, y, c - kThumbThick / 2 + kThumbThick, y + kThumbLong};
}

void paintTrack(HWND hwnd, TrackState* st, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = vctl::controlColour(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &rc, bg);
    RECT ch = channelRect(hwnd);
    RECT e = ch;
    DrawEdge(hdc, &e, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(hdc, &e, GetSysColorBrush(COLOR_WINDOW));
    DWORD style = styleOf(hwnd);
    if ((style & TBS_ENABLESELRANGE) && st->selEnd > st->selStart) {
        int a = posToPixel(hwnd, st, st->selStart), b = posToPixel(hwnd, st, st->selEnd);
        RECT s = vertical(hwnd) ? RECT{e.left, a, e.right, b + 1} : RECT{a, e.top, b + 1, e.bottom};
        FillRect(hdc, &s, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    if (!(style & TBS_NOTICKS)) {
        COLORREF tc = GetSysColor(COLOR_BTNTEXT);
        // Ticks are placed relative to the thumb's rectangle, 2 pixels beyond its side, so the
        // thumb does not cover them. Only the side across the channel is used, which does not
        // depend on pos.
        RECT th = thumbRect(hwnd, st);
        auto tick = [&](int v, int len) {
            int p = posToPixel(hwnd, st, v);
            for (int k = 0; k < len; ++k) {
                if (vertical(hwnd))
                    SetPixelV(hdc, th.right + 2 + k, p, tc);
                else
                    SetPixelV(hdc, p, th.bottom + 2 + k, tc);
            }
        };
        tick(st->min, 4);
        tick(st->max, 4);
        // The ends are left out because they already have their longer marks. A frequency of 0
        // would loop forever, hence the check.
        if ((style & TBS_AUTOTICKS) && st->ticFreq > 0)
            for (int v = st->min + st->ticFreq; v < st->max; v += st->ticFreq)
                tick(v, 3);
        for (int v : st->tics)
            tick(v, 3);
    }
    if (!(style & TBS_NOTHUMB)) {
        RECT t = thumbRect(hwnd, st);
        FillRect(hdc, &t, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(hdc, &t, EDGE_RAISED, BF_RECT);
    }
    if (GetFocus() == hwnd) {
        RECT f = rc;
        DrawFocusRect(hdc, &f);
    }
}

// Tells the parent what happened, as a scroll message with this window in lParam. Only the two
// thumb codes carry the position, cut to 16 bits; for the others the parent asks with TBM_GETPOS.
// Callers therefore move first and notify afterwards.
void notify(HWND hwnd, TrackState* st, WORD code)
{
    UINT msg = vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
    WORD pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(st->pos) : 0;
    SendMessage(GetParent(hwnd), msg, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
}

// Clamps and stores the position and repaints only if it changed. It does not tell the parent, so
// TBM_SETPOS stays silent and user actions call notify themselves.
void moveTo(HWND hwnd, TrackState* st, int pos)
{
    pos = std::clamp(pos, st->min, st->max);
    if (pos != st->pos) {
        st->pos = pos;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

LRESULT CALLBACK trackProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<TrackState>(hwnd);
    // Until WM_NCCREATE has stored the state, and again after WM_NCDESTROY, there is nothing for
    // the cases below to work on.
    if (!st && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: vctl::setState(hwnd, new TrackState); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        delete st;
        vctl::setState(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // paintTrack fills the whole client area itself, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintTrack(hwnd, st, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT t = thumbRect(hwnd, st);
        int along = vertical(hwnd) ? p.y : p.x;
        if (PtInRect(&t, p)) {
            st->dragging = true;
            // Keeps the thumb from jumping to the pointer. Pressed at 103 with its centre at 100,
            // grab is 3, and a move to 110 puts the centre at 107.
            st->grab = along - posToPixel(hwnd, st, st->pos);
            SetCapture(hwnd);
            return 0;
        }
        // A press outside the thumb moves one page towards the pointer, judged along the channel
        // only. It is a complete action, so TB_ENDTRACK follows at once and not on button release.
        int thumbAt = posToPixel(hwnd, st, st->pos);
        if (along < thumbAt) {
            moveTo(hwnd, st, st->pos - st->page);
            notify(hwnd, st, TB_PAGEUP);
        } else {
            moveTo(hwnd, st, st->pos + st->page);
            notify(hwnd, st, TB_PAGEDOWN);
        }
        notify(hwnd, st, TB_ENDTRACK);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st->dragging) {
            int along = vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            int pos = pixelToPos(hwnd, st, along - st->grab);
            // Several pixels can map to one position; the parent hears only of real changes.
            if (pos != st->pos) {
                moveTo(hwnd, st, pos);
                notify(hwnd, st, TB_THUMBTRACK);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (st->dragging) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this window while it
            // runs.
            st->dragging = false;
            ReleaseCapture();
            notify(hwnd, st, TB_THUMBPOSITION);
            notify(hwnd, st, TB_ENDTRACK);
        }
        return 0;
    // If another window takes the capture, the drag ends where it stands, and a later button
    // release sends nothing.
    case WM_CAPTURECHANGED: st->dragging = false; return 0;
    case WM_KEYDOWN: {
        WORD code;
        int to;
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
            code = TB_LINEUP;
            to = st->pos - st->line;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            code = TB_LINEDOWN;
            to = st->pos + st->line;
            break;
        case VK_PRIOR:
            code = TB_PAGEUP;
            to = st->pos - st->page;
            break;
        case VK_NEXT:
            code = TB_PAGEDOWN;
            to = st->pos + st->page;
            break;
        case VK_HOME:
            code = TB_TOP;
            to = st->min;
            break;
        case VK_END:
            code = TB_BOTTOM;
            to = st->max;
            break;
        default: return DefWindowProc(hwnd, msg, wParam, lParam);
        }
        // The target may lie outside the range, as moveTo clamps it. The code is sent even if the
        // thumb is already at the end and did not move.
        moveTo(hwnd, st, to);
        notify(hwnd, st, code);
        return 0;
    }
    // A held key repeats WM_KEYDOWN but is released once, so the parent gets many step codes and a
    // single TB_ENDTRACK. The keys must be the same as those handled above.
    case WM_KEYUP:
        if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR ||
            wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
            notify(hwnd, st, TB_ENDTRACK);
        return 0;
    case TBM_GETPOS: return st->pos;
    case TBM_SETPOS: moveTo(hwnd, st, static_cast<int>(lParam)); return 0;
    case TBM_GETRANGEMIN: return st->min;
    case TBM_GETRANGEMAX: return st->max;
    case TBM_SETRANGE:
        // Each half is a signed 16-bit value, so a low word of 0xFFF6 means -10.
        st->min = static_cast<short>(LOWORD(lParam));
        st->max = static_cast<short>(HIWORD(lParam));
        // A fifth of the range, so 0 to 100 gives 20, the same as the default. A range of 0 to 3
        // would give 0 and leave the page keys without effect, hence at least 1.
        st->page = std::max(1, (st->max - st->min) / 5);
        moveTo(hwnd, st, st->pos);
        // Needed besides moveTo, which repaints only for a new position: the same position falls
        // on another pixel once the range changes.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    // Sets one end as a full 32-bit value and, unlike TBM_SETRANGE, leaves the page size alone.
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        (msg == TBM_SETRANGEMIN ? st->min : st->max) = static_cast<int>(lParam);
        moveTo(hwnd, st, st->pos);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_SETTICFREQ:
        st->ticFreq = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_SETTIC:
        // A mark outside the range is refused; one already present is added again and counted
        // again.
        if (lParam < st->min || lParam > st->max)
            return FALSE;
        st->tics.push_back(static_cast<int>(lParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case TBM_GETTIC: return static_cast<int>(wParam) < static_cast<int>(st->tics.size()) ? st->tics[wParam] : -1;
    case TBM_CLEARTICS:
        st->tics.clear();
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_GETNUMTICS: {
        if (styleOf(hwnd) & TBS_NOTICKS)
            return 0;
        // The 2 are the marks at the ends, which paintTrack draws without storing them.
        int n = 2 + static_cast<int>(st->tics.size());
        // Counts the marks strictly between the ends, as paintTrack draws them. For 0 to 100 with
        // a frequency of 10 this is 99 / 10 = 9, or 11 in all with the ends.
        if ((styleOf(hwnd) & TBS_AUTOTICKS) && st->ticFreq > 0)
            n += std::max(0, (st->max - st->min - 1) / st->ticFreq);
        return n;
    }
    case TBM_SETPAGESIZE: {
        int old = st->page;
        st->page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE: return st->page;
    case TBM_SETLINESIZE: {
        int old = st->line;
        st->line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE: return st->line;
    case TBM_SETSEL:
        // Both ends are signed 16-bit values here; the two messages for a single end take 32 bits.
        st->selStart = static_cast<short>(LOWORD(lParam));
        st->selEnd = static_cast<short>(HIWORD(lParam));
        if (wParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case TBM_SETSELSTART: st->selStart = static_cast<int>(lParam); return 0;
    case TBM_SETSELEND: st->selEnd = static_cast<int>(lParam); return 0;
    case TBM_GETSELSTART: return st->selStart;
    case TBM_GETSELEND: return st->selEnd;
    // Equal ends mean no selection, since paintTrack draws one only if the end is greater than the
    // start.
    case TBM_CLEARSEL: st->selStart = st->selEnd = 0; return 0;
    case TBM_GETTHUMBRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = thumbRect(hwnd, st);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = channelRect(hwnd);
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerTrackbar() { vctl::registerControlClass("msctls_trackbar32", trackProc, CS_DBLCLKS); }
// The unnamed namespace keeps this name private to the file, so other controls can use the same
// one.
vctl::ClassRegistrar gRegister(registerTrackbar);

}  // namespace
