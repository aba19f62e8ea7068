// Scroll bars: the SCROLLBAR class and the scroll bars of windows (WS_HSCROLL,
// WS_VSCROLL) with their ranges, pages and positions, drawn in the classic
// look and tracked with the mouse in a loop of their own.
#include "platform/controls/scrollbar.h"

#include <algorithm>
#include <map>
#include <strings.h>

#include "platform/controls/common.h"
#include "platform/core/internal.h"

namespace {

// Holds the range, page and position of scroll bars in a map keyed by window, and draws and tracks
// them. The Get and Set functions read and write that map, and the SBM_ messages of the control
// end in the same functions. layoutOf turns a BarInfo into pixels for both drawing and hit
// testing, so what is seen and what is pressed agree. A press enters track, which sends WM_HSCROLL
// or WM_VSCROLL and leaves the position alone: the receiver must set it. Entries go away at
// WM_NCDESTROY of a control or through forgetWindowScrollBars.
struct BarInfo {
    int min = 0, max = 100;
    // 0 means no page: the thumb then has a fixed length instead of a proportional one.
    UINT page = 0;
    int pos = 0;
    // Where the last drag stood, kept apart from pos, which changes when the owner sets it.
    int trackPos = 0;
    bool disabled = false;
};

// Indexed by SB_HORZ (0), SB_VERT (1) and SB_CTL (2).
struct WindowBars {
    BarInfo bars[3];
};

// A static inside the function is built on first use, so it doesn't depend on the order in which
// files initialise. std::map keeps its elements in place, so a BarInfo pointer survives the
// insertion of other windows and dies when its own window is erased.
std::map<HWND, WindowBars>& windowBars()
{
    static std::map<HWND, WindowBars> m;
    return m;
}

// Finds a bar's state; with create false an unknown window gives null and the map stays unchanged.
// A bar number outside the three slots, such as SB_BOTH, gives null either way.
BarInfo* barOf(HWND hwnd, int bar, bool create)
{
    if (bar < SB_HORZ || bar > SB_CTL)
        return nullptr;
    auto& m = windowBars();
    auto it = m.find(hwnd);
    if (it == m.end()) {
        if (!create)
            return nullptr;
        it = m.emplace(hwnd, WindowBars{}).first;
        // The bars of a window start with the range 0 to 0, the control with 0 to 100.
        if (bar != SB_CTL) {
            it->second.bars[SB_HORZ].max = 0;
            it->second.bars[SB_VERT].max = 0;
        }
    }
    return &it->second.bars[bar];
}

// The last position is the one where the page ends at max: with max 100 and page 10 it is 91. The
// test against min comes second so that it wins when a smaller range has left an old page too
// large: page 10 in 0 to 5 gives -4, which then becomes 0.
void clampPos(BarInfo* b)
{
    int maxPos = b->max - std::max(static_cast<int>(b->page) - 1, 0);
    if (b->pos > maxPos)
        b->pos = maxPos;
    if (b->pos < b->min)
        b->pos = b->min;
}

bool isControl(HWND hwnd)
{
    char cls[32];
    return GetClassName(hwnd, cls, sizeof cls) && strcasecmp(cls, "SCROLLBAR") == 0;
}

// The bar's rectangle in window coordinates (whole window) for a window bar,
// client coordinates for the control.
RECT barRect(HWND hwnd, int bar)
{
    if (bar == SB_CTL) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        return rc;
    }
    RECT wr, cr;
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    // The client origin relative to the window's corner gives the thickness of the frame and
    // caption. The bars lie just outside the client area, to its right and below it, so they start
    // where the client rectangle ends.
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    int cx = o.x - wr.left, cy = o.y - wr.top;
    if (bar == SB_VERT)
        return {cx + cr.right, cy, cx + cr.right + GetSystemMetrics(SM_CXVSCROLL), cy + cr.bottom};
    return {cx, cy + cr.bottom, cx + cr.right, cy + cr.bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

bool vertical(HWND hwnd, int bar)
{
    if (bar == SB_CTL)
        return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0;
    return bar == SB_VERT;
}

struct Layout {
    int start, end;  // along the bar
    int arrow;       // arrow button length
    int thumbStart, thumbLen;
    bool thumb;  // whether a thumb shows
};

// Splits the bar into arrows, track and thumb. For a bar 16 thick and 200 long, the arrows take 16
// each and the track 168. With range 0 to 99 and page 25 the thumb is 42 long and has 126 pixels
// to move in; the last position, 75, puts it at offset 126, right against the far arrow.
Layout layoutOf(const RECT& r, bool vert, const BarInfo& b)
{
    Layout l{};
    l.start = vert ? r.top : r.left;
    l.end = vert ? r.bottom : r.right;
    int thick = vert ? r.right - r.left : r.bottom - r.top;
    int len = l.end - l.start;
    // On a bar shorter than two arrows, they share the length and leave hardly any track.
    l.arrow = std::min(thick, len / 2);
    int track = len - 2 * l.arrow;
    int range = b.max - b.min + 1;
    // No thumb when the page covers the whole range or the track is under 8 pixels. thumbStart and
    // thumbLen then stay 0, so callers must test thumb before using them.
    l.thumb = !b.disabled && range > 0 && track >= 8 && (b.page == 0 || static_cast<int>(b.page) < range);
    if (!l.thumb)
        return l;
    l.thumbLen = b.page ? std::max(8, MulDiv(track, static_cast<int>(b.page), range)) : std::min(thick, track);
    if (l.thumbLen > track)
        l.thumbLen = track;
    // The number of steps between first and last position. A page of 0 counts as 1 here, so 0 to
    // 100 without a page has 100 steps. It is 0 for a range of one value, hence the test before
    // dividing.
    int span = range - std::max(static_cast<int>(b.page), 1);
    int off = span > 0 ? MulDiv(track - l.thumbLen, b.pos - b.min, span) : 0;
    l.thumbStart = l.start + l.arrow + std::clamp(off, 0, track - l.thumbLen);
    return l;
}

void drawArrow(HDC hdc, RECT r, int dir /*0 up 1 down 2 left 3 right*/, bool pushed, bool enabled)
{
    FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
    RECT e = r;
    if (pushed)
        FrameRect(hdc, &e, GetSysColorBrush(COLOR_3DSHADOW));
    else
        DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT);
    int w = r.right - r.left, h = r.bottom - r.top;
    // A button of 16 by 16 gets 4 rows, 1, 3, 5 and 7 pixels wide, growing from the tip. A pushed
    // arrow is shifted by one pixel right and down.
    int size = std::max(2, std::min(w, h) / 4);
    int cx = r.left + w / 2 + (pushed ? 1 : 0), cy = r.top + h / 2 + (pushed ? 1 : 0);
    COLORREF c = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    for (int i = 0; i < size; ++i) {
        // a solid triangle, one row per step
        for (int k = -i; k <= i; ++k) {
            int x, y;
            switch (dir) {
            case 0:
                x = cx + k;
                y = cy - size / 2 + i;
                break;
            case 1:
                x = cx + k;
                y = cy + size / 2 - i;
                break;
            case 2:
                x = cx - size / 2 + i;
                y = cy + k;
                break;
            default:
                x = cx + size / 2 - i;
                y = cy + k;
                break;
            }
            SetPixelV(hdc, x, y, c);
        }
    }
}

// PageLow and PageHigh are the track before and after the thumb. None stands both for a miss and
// for a bar drawn with nothing pressed.
enum Part { None, ArrowLow, PageLow, Thumb, PageHigh, ArrowHigh };

void drawBar(HDC hdc, const RECT& r, bool vert, const BarInfo& b, Part pressed)
{
    Layout l = layoutOf(r, vert, b);
    // Turns a stretch along the bar into a rectangle across its full thickness, so the drawing
    // below needs no separate code for the two directions.
    auto piece = [&](int a, int z) { return vert ? RECT{r.left, a, r.right, z} : RECT{a, r.top, z, r.bottom}; };
    HBRUSH track = GetSysColorBrush(COLOR_SCROLLBAR);
    RECT all = piece(l.start + l.arrow, l.end - l.arrow);
    FillRect(hdc, &all, track);
    drawArrow(hdc, piece(l.start, l.start + l.arrow), vert ? 0 : 2, pressed == ArrowLow, !b.disabled);
    drawArrow(hdc, piece(l.end - l.arrow, l.end), vert ? 1 : 3, pressed == ArrowHigh, !b.disabled);
    if (pressed == PageLow && l.thumb) {
        RECT pr = piece(l.start + l.arrow, l.thumbStart);
        FillRect(hdc, &pr, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    if (pressed == PageHigh && l.thumb) {
        RECT pr = piece(l.thumbStart + l.thumbLen, l.end - l.arrow);
        FillRect(hdc, &pr, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    if (l.thumb) {
        RECT t = piece(l.thumbStart, l.thumbStart + l.thumbLen);
        FillRect(hdc, &t, GetSysColorBrush(COLOR_3DFACE));
        DrawEdge(hdc, &t, EDGE_RAISED, BF_RECT);
    }
}

// Tests from the outside in, so each comparison can rely on the ones before it. Without a thumb
// there is no page to go to, and the track counts as None.
Part hitPart(const RECT& r, bool vert, const BarInfo& b, POINT p)
{
    if (!PtInRect(&r, p))
        return None;
    Layout l = layoutOf(r, vert, b);
    int v = vert ? p.y : p.x;
    if (v < l.start + l.arrow)
        return ArrowLow;
    if (v >= l.end - l.arrow)
        return ArrowHigh;
    if (!l.thumb)
        return None;
    if (v < l.thumbStart)
        return PageLow;
    if (v < l.thumbStart + l.thumbLen)
        return Thumb;
    return PageHigh;
}

void redrawBar(HWND hwnd, int bar, Part pressed)
{
    BarInfo* b = barOf(hwnd, bar, true);
    bool vert = vertical(hwnd, bar);
    // The DC has to match the coordinates of barRect: client ones for the control, whole-window
    // ones for a window's bar.
    HDC hdc = bar == SB_CTL ? GetDC(hwnd) : GetWindowDC(hwnd);
    drawBar(hdc, barRect(hwnd, bar), vert, *b, pressed);
    ReleaseDC(hwnd, hdc);
}

// A control reports to its parent with its own handle in lParam; a window's bar reports to the
// window itself with lParam 0. The message has 16 bits for the position, so 70000 arrives as 4464.
// A receiver with larger ranges can ask for SIF_TRACKPOS during a drag, since track stores the
// full value before it sends.
void sendScroll(HWND hwnd, int bar, WORD code, int pos)
{
    bool vert = vertical(hwnd, bar);
    HWND target = bar == SB_CTL ? GetParent(hwnd) : hwnd;
    LPARAM lp = bar == SB_CTL ? reinterpret_cast<LPARAM>(hwnd) : 0;
    SendMessage(target, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), lp);
}

// Runs the mouse loop of a press on a scroll bar; `p` in the bar's coordinates.
void track(HWND hwnd, int bar, POINT p)
{
    BarInfo* b = barOf(hwnd, bar, true);
    RECT r = barRect(hwnd, bar);
    bool vert = vertical(hwnd, bar);
    Part part = hitPart(r, vert, *b, p);
    if (part == None)
        return;
    // The horizontal codes (SB_LINELEFT and the rest) have the same values, so one set does for
    // both directions.
    WORD code = part == ArrowLow    ? SB_LINEUP
                : part == ArrowHigh ? SB_LINEDOWN
                : part == PageLow   ? SB_PAGEUP
                : part == PageHigh  ? SB_PAGEDOWN
                                    : SB_THUMBTRACK;
    Layout l0 = layoutOf(r, vert, *b);
    // How far into the thumb the press fell. Taking it off again while dragging keeps the same
    // spot of the thumb under the mouse.
    int grab = (vert ? p.y : p.x) - l0.thumbStart;
    redrawBar(hwnd, bar, part);
    if (part != Thumb)
        sendScroll(hwnd, bar, code, 0);
    // With the capture, moves and the release arrive even when the mouse has left the bar. Losing
    // it to another window ends the loop below.
    SetCapture(hwnd);
    int lastPos = b->pos;
    for (;;) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // WM_QUIT was taken out of the queue here; it is posted again so that the outer
            // message loop sees it too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (GetCapture() != hwnd)
            break;
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            // Looked up again because the handlers run by sendScroll and DispatchMessage may have
            // dropped this window's entry.
            b = barOf(hwnd, bar, true);
            // msg.pt is in screen coordinates and has to be brought into those of barRect.
            POINT s = msg.pt;
            POINT q = s;
            if (bar == SB_CTL) {
                ScreenToClient(hwnd, &q);
            } else {
                RECT wr;
                GetWindowRect(hwnd, &wr);
                q = {s.x - wr.left, s.y - wr.top};
            }
            if (part == Thumb) {
                Layout l = layoutOf(r, vert, *b);
                // The inverse of layoutOf. This local is the distance the thumb can move, not the
                // whole track: with 126 pixels for 75 steps, a thumb 42 pixels from its start
                // means position 25.
                int track = l.end - l.start - 2 * l.arrow - l.thumbLen;
                int v = (vert ? q.y : q.x) - grab - (l.start + l.arrow);
                int span = b->max - b->min + 1 - std::max(static_cast<int>(b->page), 1);
                int pos = b->min + (track > 0 ? MulDiv(std::clamp(v, 0, track), span, track) : 0);
                // Moves within the same position send nothing. The thumb itself follows when the
                // receiver sets the new position.
                if (msg.message == WM_MOUSEMOVE && pos != lastPos) {
                    lastPos = pos;
                    b->trackPos = pos;
                    sendScroll(hwnd, bar, SB_THUMBTRACK, pos);
                }
                if (msg.message == WM_LBUTTONUP) {
                    // Sends the last position reported while moving, so the final message agrees
                    // with the tracking ones. Without a move it is the position from before the
                    // press.
                    sendScroll(hwnd, bar, SB_THUMBPOSITION, lastPos);
                    break;
                }
            } else if (msg.message == WM_LBUTTONUP) {
                break;
            }
            // Mouse moves and the release are used up here; other messages are dispatched below,
            // so windows go on painting during a drag.
            continue;
        }
        // Escape leaves a drag without SB_THUMBPOSITION.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
            break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // Sent however the loop ended. A handler may destroy the window, hence the test before
    // redrawing.
    sendScroll(hwnd, bar, SB_ENDSCROLL, 0);
    if (IsWindow(hwnd))
        redrawBar(hwnd, bar, None);
}

LRESULT CALLBACK scrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: barOf(hwnd, SB_CTL, true); return 0;
    case WM_NCDESTROY: windowBars().erase(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        drawBar(hdc, barRect(hwnd, SB_CTL), vertical(hwnd, SB_CTL), *barOf(hwnd, SB_CTL, true), None);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick presses comes as a double click; it has to scroll
    // like the first.
    case WM_LBUTTONDBLCLK: track(hwnd, SB_CTL, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case SBM_SETPOS: return SetScrollPos(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<BOOL>(lParam));
    case SBM_GETPOS: return GetScrollPos(hwnd, SB_CTL);
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW:
        SetScrollRange(hwnd, SB_CTL, static_cast<int>(wParam), static_cast<int>(lParam), msg == SBM_SETRANGEREDRAW);
        return 0;
    case SBM_GETRANGE:
        GetScrollRange(hwnd, SB_CTL, reinterpret_cast<int*>(wParam), reinterpret_cast<int*>(lParam));
        return 0;
    case SBM_SETSCROLLINFO:
        return SetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPCSCROLLINFO>(lParam), static_cast<BOOL>(wParam));
    case SBM_GETSCROLLINFO: return GetScrollInfo(hwnd, SB_CTL, reinterpret_cast<LPSCROLLINFO>(lParam));
    case SBM_ENABLE_ARROWS: return EnableScrollBar(hwnd, SB_CTL, static_cast<UINT>(wParam));
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Presses on the scroll bars of ordinary windows.
bool nonClientScroll(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Returning false leaves the message to the default handling.
    if ((msg != WM_NCLBUTTONDOWN && msg != WM_NCLBUTTONDBLCLK) || (wParam != HTVSCROLL && wParam != HTHSCROLL))
        return false;
    int bar = wParam == HTVSCROLL ? SB_VERT : SB_HORZ;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // Non-client messages carry screen coordinates, while track expects a window's bar in window
    // coordinates.
    track(hwnd, bar, {GET_X_LPARAM(lParam) - wr.left, GET_Y_LPARAM(lParam) - wr.top});
    *result = 0;
    return true;
}

void registerScrollBar()
{
    vctl::registerControlClass("SCROLLBAR", scrollBarProc, CS_DBLCLKS, IDC_ARROW, 0);
    // The bars of ordinary windows have no window procedure of their own, so their presses come in
    // through this function.
    vplat::addDefProcExtension(nonClientScroll);
}
vctl::ClassRegistrar gRegister(registerScrollBar);

// A control repaints its client area. A window's bar lies in the frame, which needs RDW_FRAME;
// RDW_NOCHILDREN spares the child windows.
void refresh(HWND hwnd, int bar, BOOL redraw)
{
    if (!redraw)
        return;
    if (bar == SB_CTL)
        InvalidateRect(hwnd, nullptr, FALSE);
    else
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

}  // namespace

namespace vctl {

void drawWindowScrollBars(HWND hwnd, HDC windowDc)
{
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // Stands in for a bar that has the style but no state yet, so that painting adds nothing to
    // the map.
    BarInfo empty{0, 0, 0, 0, 0, false};
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (!(style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)))
            continue;
        BarInfo* b = barOf(hwnd, bar, false);
        drawBar(windowDc, barRect(hwnd, bar), bar == SB_VERT, b ? *b : empty, None);
    }
    // The square where two bars meet belongs to neither and would otherwise stay unpainted.
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
        RECT v = barRect(hwnd, SB_VERT), h = barRect(hwnd, SB_HORZ);
        RECT corner{v.left, h.top, v.right, h.bottom};
        FillRect(windowDc, &corner, GetSysColorBrush(COLOR_3DFACE));
    }
}

// Has to be called when the window goes; otherwise its state stays in the map and would pass to a
// later window with the same handle value.
void forgetWindowScrollBars(HWND hwnd) { windowBars().erase(hwnd); }

}  // namespace vctl

VEXTERN_C_BEGIN

VAPI int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    if (!info || !IsWindow(hwnd))
        return 0;
    if (bar == SB_CTL && !isControl(hwnd))
        return 0;
    BarInfo* b = barOf(hwnd, bar, true);
    if (!b)
        return 0;
    // The order matters: the page is limited by the new range, and the position is clamped by
    // both. Setting 0 to 9 with page 50 stores page 10, which leaves 0 as the one possible
    // position. Fields not named in fMask keep their values.
    if (info->fMask & SIF_RANGE) {
        b->min = info->nMin;
        // A maximum below the minimum becomes a range of one value.
        b->max = std::max(info->nMin, info->nMax);
    }
    if (info->fMask & SIF_PAGE)
        b->page = std::min<UINT>(info->nPage, static_cast<UINT>(b->max - b->min + 1));
    if (info->fMask & SIF_POS)
        b->pos = info->nPos;
    clampPos(b);
    refresh(hwnd, bar, redraw);
    // The position after clamping, which may differ from nPos; SetScrollPos returns the old one
    // instead.
    return b->pos;
}

VAPI BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (!info || !IsWindow(hwnd))
        return FALSE;
    BarInfo* b = barOf(hwnd, bar, false);
    if (!b) {
        if (bar == SB_CTL)
            return FALSE;
        // A window whose bars were never set reports zeros and success. The cast does no harm,
        // since b is just read from here on.
        static const BarInfo none{0, 0, 0, 0, 0, false};
        b = const_cast<BarInfo*>(&none);
    }
    if (info->fMask & SIF_RANGE) {
        info->nMin = b->min;
        info->nMax = b->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = b->page;
    if (info->fMask & SIF_POS)
        info->nPos = b->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = b->trackPos;
    return TRUE;
}

VAPI int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    BarInfo* b = IsWindow(hwnd) ? barOf(hwnd, bar, true) : nullptr;
    if (!b)
        return 0;
    int old = b->pos;
    b->pos = pos;
    clampPos(b);
    refresh(hwnd, bar, redraw);
    return old;
}

VAPI int GetScrollPos(HWND hwnd, int bar)
{
    BarInfo* b = IsWindow(hwnd) ? barOf(hwnd, bar, false) : nullptr;
    return b ? b->pos : 0;
}

VAPI BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    // With SIF_RANGE alone the page stays as it is, but the position is still clamped to the new
    // range.
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return IsWindow(hwnd);
}

VAPI BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos)
{
    // Starts with zeros, so the caller gets 0 and 0 when GetScrollInfo fails.
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    BOOL ok = GetScrollInfo(hwnd, bar, &si);
    if (minPos)
        *minPos = si.nMin;
    if (maxPos)
        *maxPos = si.nMax;
    return ok;
}

VAPI BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (!IsWindow(hwnd))
        return FALSE;
    // The control is a window and is shown or hidden as such; for a window's bars the style bits
    // decide.
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    LONG want = show ? (style | static_cast<LONG>(bits)) : (style & ~static_cast<LONG>(bits));
    if (want != style) {
        SetWindowLong(hwnd, GWL_STYLE, want);
        // SWP_FRAMECHANGED makes the window work out its frame again, so that the client area
        // gives up or regains the room of the bar.
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    return TRUE;
}

VAPI BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    BarInfo* b = IsWindow(hwnd) ? barOf(hwnd, static_cast<int>(bar), true) : nullptr;
    if (!b)
        return FALSE;
    // A disabled bar loses its thumb in layoutOf and gets grey arrows in drawBar.
    b->disabled = arrows == ESB_DISABLE_BOTH;
    refresh(hwnd, static_cast<int>(bar), TRUE);
    return TRUE;
}

VEXTERN_C_END
