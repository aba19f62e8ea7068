// The progress bar ("msctls_progress32"): a range, a position and a step,
// drawn as classic blocks (or a smooth bar), horizontal or vertical.
#include <algorithm>

#include "platform/controls/common.h"

namespace {

// Keeps a range, a position and a step for one window and paints the share of the range that the
// position has reached. progressProc allocates the state at WM_NCCREATE, hangs it on the window
// and frees it at WM_NCDESTROY. The position messages go through setPos, which keeps the position
// inside the range and asks for a repaint. paintProgress then works the filled length out afresh
// from the state.
struct ProgressState {
    int low = 0, high = 100, pos = 0, step = 10;
    COLORREF bar = CLR_DEFAULT, background = CLR_DEFAULT;
};

void paintProgress(HWND hwnd, ProgressState* st, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = st->background == CLR_DEFAULT ? GetSysColorBrush(COLOR_3DFACE) : CreateSolidBrush(st->background);
    FillRect(hdc, &rc, bg);
    if (st->background != CLR_DEFAULT)
        DeleteObject(bg);
    RECT in = rc;
    DrawEdge(hdc, &in, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    InflateRect(&in, -1, -1);
    bool vertical = (GetWindowLong(hwnd, GWL_STYLE) & PBS_VERTICAL) != 0;
    // At least 1, so an empty or reversed range can't make MulDiv divide by zero.
    int span = std::max(1, st->high - st->low);
    int len = vertical ? in.bottom - in.top : in.right - in.left;
    // With a length of 200, a range of 0 to 100 and position 25, 50 pixels are filled.
    int filled = MulDiv(len, std::clamp(st->pos - st->low, 0, span), span);
    HBRUSH bar = st->bar == CLR_DEFAULT ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(st->bar);
    bool smooth = (GetWindowLong(hwnd, GWL_STYLE) & PBS_SMOOTH) != 0;
    int thick = vertical ? in.right - in.left : in.bottom - in.top;
    // A bar 15 thick gets blocks of 10 with gaps of 2, so they start at 0, 12, 24 and so on. A
    // smooth bar is one block as long as the trough.
    int block = smooth ? len : std::max(2, thick * 2 / 3);
    for (int at = 0; at < filled; at += block + (smooth ? 0 : 2)) {
        int end = std::min(filled, at + block);
        // The last block that fits in part is drawn right up to the trough's end, so a full bar
        // leaves no ragged gap.
        if (!smooth && at + block > len)
            end = len;
        RECT b = vertical ? RECT{in.left, in.bottom - end, in.right, in.bottom - at}
                          : RECT{in.left + at, in.top, in.left + end, in.bottom};
        FillRect(hdc, &b, bar);
    }
    // System colour brushes belong to the system; the one made here for a custom colour has to be
    // deleted.
    if (st->bar != CLR_DEFAULT)
        DeleteObject(bar);
}

int setPos(HWND hwnd, ProgressState* st, int pos)
{
    int old = st->pos;
    // std::clamp needs its limits in order, and the range may have been set with low above high.
    st->pos = std::clamp(pos, std::min(st->low, st->high), std::max(st->low, st->high));
    if (old != st->pos)
        InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

LRESULT CALLBACK progressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<ProgressState>(hwnd);
    // Messages can arrive before WM_NCCREATE has set the state.
    if (!st && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: vctl::setState(hwnd, new ProgressState); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        delete st;
        vctl::setState(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintProgress(hwnd, st, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case PBM_SETRANGE: {
        LRESULT old = MAKELRESULT(st->low, st->high);
        st->low = LOWORD(lParam);
        st->high = HIWORD(lParam);
        setPos(hwnd, st, st->pos);
        // setPos repaints on a changed position, but a new range moves the filled length even when
        // the position stays.
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case PBM_SETRANGE32: {
        LRESULT old = MAKELRESULT(st->low, st->high);
        st->low = static_cast<int>(wParam);
        st->high = static_cast<int>(lParam);
        setPos(hwnd, st, st->pos);
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case PBM_GETRANGE: {
        if (lParam) {
            auto* r = reinterpret_cast<PBRANGE*>(lParam);
            r->iLow = st->low;
            r->iHigh = st->high;
        }
        return wParam ? st->low : st->high;
    }
    case PBM_SETPOS: return setPos(hwnd, st, static_cast<int>(wParam));
    case PBM_DELTAPOS: return setPos(hwnd, st, st->pos + static_cast<int>(wParam));
    case PBM_SETSTEP: {
        int old = st->step;
        st->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_STEPIT: {
        int old = st->pos;
        int next = st->pos + st->step;
        // Going past the top carries the excess over: at 95 with step 10 in 0 to 100, 105 becomes
        // 5. Landing exactly on 100 stays there and shows a full bar.
        if (next > st->high)
            next = st->low + (next - st->high);  // the bar starts again
        setPos(hwnd, st, next);
        return old;
    }
    case PBM_GETPOS: return st->pos;
    case PBM_SETBARCOLOR: {
        COLORREF old = st->bar;
        st->bar = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = st->background;
        st->background = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return old;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerProgress() { vctl::registerControlClass("msctls_progress32", progressProc, 0); }
vctl::ClassRegistrar gRegister(registerProgress);

}  // namespace
