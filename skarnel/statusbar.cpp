// The status bar: a 20-pixel strip of panes along the host's bottom edge
// showing texts, a clock or a progress gauge, painted off screen in one blit.
#include <cstdio>
#include <cstring>
#include <vector>

#include "skarnel/internal.h"

using namespace skarnel;

namespace {

// Used both for the registration probe and by XStatusBar_Create, so the two must share this one
// string.
constexpr char kStatusClass[] = "XStatusBar#@@@08#";

// One per bar window, hung on GWLP_USERDATA: WM_CREATE allocates it and WM_DESTROY deletes it. The
// panes live in the vector; info.panes is kept null so nothing reaches the creator's array later.
struct StatusData {
    XStatusBarInfo info;
    std::vector<XStatusPane> panes;
};

// The start value -1 matches no minute (0 to 59), so the first timer tick repaints if no clock has
// been painted yet.
int gLastMinute = -1;  // one clock for the process

// Null before WM_CREATE has stored the data and after WM_DESTROY has cleared it, so callers test
// the result.
StatusData* dataOf(HWND hwnd) { return reinterpret_cast<StatusData*>(GetWindowLongPtr(hwnd, GWLP_USERDATA)); }

// Measures with the font paint() draws with, otherwise panes that follow their text would be cut
// or too wide. Without a screen DC the width is 0.
int textWidth(const char* text)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return 0;
    HGDIOBJ old = SelectObject(dc, res.statusFont);
    SIZE sz{0, 0};
    GetTextExtentPoint32(dc, text, static_cast<int>(strlen(text)), &sz);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return sz.cx;
}

// Returns the first pane with this id. The pointer stays valid because the vector is not resized
// after WM_CREATE.
XStatusPane* findPane(StatusData* d, int id)
{
    for (auto& p : d->panes)
        if (p.id == id)
            return &p;
    return nullptr;
}

void strip(HDC dc, int x, int y, int w, int h, HBRUSH brush)
{
    // Narrow panes lead to zero or negative sizes here; PatBlt would draw a negative width to the
    // left of x.
    if (w <= 0 || h <= 0)
        return;
    if (brush) {
        HGDIOBJ old = SelectObject(dc, brush);
        PatBlt(dc, x, y, w, h, PATCOPY);
        SelectObject(dc, old);
    } else {
        // A null brush means white, the light side of every relief below.
        PatBlt(dc, x, y, w, h, WHITENESS);
    }
}

// Integer division rounded to nearest, halves away from zero for a positive c; c of 0 gives 0.
// With a gauge 100 wide, tick 3 is (94 * 3 + 5) / 10 = 28.
int roundedMulDiv(int a, int b, int c) { return c ? (a * b + (a * b >= 0 ? c / 2 : -c / 2)) / c : 0; }

void paintGauge(HDC dc, int x, int w, int H, int position)
{
    // With the usual client height of 18 these give 6, 3 and 7: the frame covers rows 6 to 10, the
    // ticks rows 3-4 and 12-13, and the three-pixel bar rows 7 to 9 inside the frame.
    const int y0 = (H - 5) / 2, y1 = (H - 11) / 2, y2 = (H - 3) / 2;
    strip(dc, x + 2, y0 + 4, w - 4, 1, nullptr);
    strip(dc, x + w - 3, y0, 1, 5, nullptr);
    strip(dc, x + 2, y0, 1, 4, res.gray);
    strip(dc, x + 2, y0, w - 5, 1, res.gray);
    for (int k = 0; k <= 10; ++k) {
        int tx = x + 2 + roundedMulDiv(w - 6, k, 10);
        strip(dc, tx, y1, 1, 2, res.gray);
        strip(dc, tx, y1 + 9, 1, 2, res.gray);
        strip(dc, tx + 1, y1, 1, 2, nullptr);
        strip(dc, tx + 1, y1 + 9, 1, 2, nullptr);
    }
    strip(dc, x + 3, y2, w - 6, 3, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The position is a percentage: with w = 105, position 50 fills 50 pixels over the black
    // ground, and 0 draws nothing.
    strip(dc, x + 3, y2, roundedMulDiv(position, w - 5, 100), 3, res.gauge);
}

void paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC wdc = BeginPaint(hwnd, &ps);
    StatusData* d = dataOf(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    const int W = rc.right, H = rc.bottom;
    // EndPaint is still due on this way out, since BeginPaint has been called.
    if (!wdc || !d || W <= 0 || H <= 0) {
        EndPaint(hwnd, &ps);
        return;
    }
    HDC dc = CreateCompatibleDC(wdc);
    HBITMAP bmp = CreateCompatibleBitmap(wdc, W, H);
    HGDIOBJ oldBmp = SelectObject(dc, bmp);
    FillRect(dc, &rc, res.lightGray);
    int used = 0, stretch = 0;
    for (auto& p : d->panes) {
        used += p.width;
        if (p.flags & 4)
            ++stretch;
    }
    // Space left by the fixed widths is shared equally among the stretch panes. With W = 801, 500
    // used and two such panes, each gains 150 and the odd pixel stays background at the right end.
    int extra = stretch ? (W - used) / stretch : 0;
    // When the panes need more than the bar offers they keep their widths, and the bitmap's edge
    // cuts the last ones.
    if (extra < 0)
        extra = 0;
    HGDIOBJ oldFont = SelectObject(dc, res.statusFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    int x = 0;
    for (auto& p : d->panes) {
        const int w = p.width + ((p.flags & 4) ? extra : 0);
        // Gauge mode wins over border, clock and text; the pane's text is kept and shows again
        // when the mode ends.
        if (p.flags & 16) {
            paintGauge(dc, x, w, H, p.gauge);
        } else {
            // Sunken is gray at top and left with white at bottom and right; raised swaps the two.
            // Sunken wins when both bits are set.
            if (p.flags & 1) {
                strip(dc, x + 1, H - 2, w - 2, 1, nullptr);
                strip(dc, x + w - 2, 1, 1, H - 2, nullptr);
                strip(dc, x + 1, 1, w - 2, 1, res.gray);
                strip(dc, x + 1, 1, 1, H - 2, res.gray);
            } else if (p.flags & 2) {
                strip(dc, x + 1, 1, w - 2, 1, nullptr);
                strip(dc, x + 1, 1, 1, H - 2, nullptr);
                strip(dc, x + 1, H - 2, w - 2, 1, res.gray);
                strip(dc, x + w - 2, 1, 1, H - 2, res.gray);
            }
            RECT tr{x + 3, 0, x + w - 3, H - 2};
            if (p.kind == 9) {
                SYSTEMTIME st;
                GetLocalTime(&st);
                char clock[16];
                snprintf(clock, sizeof clock, "%02i:%02i", st.wHour, st.wMinute);
                gLastMinute = st.wMinute;  // what the timer compares with is what shows
                DrawText(dc, clock, -1, &tr, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            } else {
                SetTextColor(dc, RGB(127, 0, 0));
                DrawText(dc, p.text, -1, &tr, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
        }
        x += w;
    }
    SelectObject(dc, oldFont);
    // The whole bar was drawn off screen, but just the invalid rectangle is copied to the window.
    BitBlt(wdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top,
           dc, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    // The bitmap must leave the DC before it is deleted, as GDI does not delete a selected bitmap.
    SelectObject(dc, oldBmp);
    DeleteObject(bmp);
    DeleteDC(dc);
    EndPaint(hwnd, &ps);
}

// UpdateWindow paints before returning, so progress shows even while the host is busy and not
// fetching messages. No erase is asked for because paint() covers the full client area.
void repaintNow(HWND hwnd)
{
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

LRESULT XStatusBar_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto* info = static_cast<const XStatusBarInfo*>(cs->lpCreateParams);
        auto* d = new StatusData;
        d->info = info ? *info : XStatusBarInfo{};
        if (info && info->panes && info->paneCount > 0)
            d->panes.assign(info->panes, info->panes + info->paneCount);
        d->info.panes = nullptr;
        for (auto& p : d->panes) {
            // The text came from the caller's array and may fill all 256 bytes, so it is ended
            // before strlen sees it.
            p.text[sizeof p.text - 1] = 0;
            // The 6 extra pixels are the margins of 3 on each side that paint() leaves around the
            // text.
            if (p.flags & 8)
                p.width = textWidth(p.text) + 6;
        }
        SetWindowLongPtr(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(d));
        SetTimer(hwnd, 1, 1000, nullptr);
        return 0;
    }
    case WM_DESTROY:
        delete dataOf(hwnd);
        // Cleared so that messages arriving later in the destruction find null instead of freed
        // data.
        SetWindowLongPtr(hwnd, GWLP_USERDATA, 0);
        KillTimer(hwnd, 1);
        if (pCtrl && pCtrl->statusBar == hwnd)
            pCtrl->statusBar = nullptr;
        return 0;
    case WM_TIMER: {
        SYSTEMTIME st;
        GetLocalTime(&st);
        // Ticks come every second, but the bar is repainted just when the minute differs from the
        // one last shown.
        if (st.wMinute != gLastMinute) {
            gLastMinute = st.wMinute;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_PAINT: paint(hwnd); return 0;
    case XSB_SETTEXT: {
        StatusData* d = dataOf(hwnd);
        const char* text = reinterpret_cast<const char*>(lParam);
        if (!d || !text)
            return 0;
        for (auto& p : d->panes) {
            if (p.id != static_cast<int>(wParam))
                continue;
            // An unchanged text costs no repaint. The comparison covers 255 characters, the length
            // stored, so a longer text equals its own cut copy. The search then goes on to a later
            // pane with the same id.
            if (strncmp(p.text, text, sizeof p.text - 1) == 0)
                continue;
            strncpy(p.text, text, sizeof p.text - 1);
            p.text[sizeof p.text - 1] = 0;
            if (p.flags & 8)
                p.width = textWidth(p.text) + 6;
            repaintNow(hwnd);
            break;
        }
        return 0;
    }
    case XSB_SETGAUGE: {
        StatusData* d = dataOf(hwnd);
        XStatusPane* p = d ? findPane(d, static_cast<int>(wParam)) : nullptr;
        if (!p)
            return 0;
        // An lParam of 1 turns the gauge on and other values turn it off; the stored position is
        // left alone.
        if (lParam == 1)
            p->flags |= 16;
        else
            p->flags &= ~16u;
        repaintNow(hwnd);
        return 0;
    }
    case XSB_SETGAUGEPOS: {
        StatusData* d = dataOf(hwnd);
        if (!d)
            return 0;
        // The low word is the position and a high word of 1 asks for an immediate repaint;
        // otherwise the value waits for the next paint. MAKELPARAM(40, 1) shows 40 percent at
        // once. Panes not in gauge mode are passed over.
        for (auto& p : d->panes) {
            if (p.id != static_cast<int>(wParam) || !(p.flags & 16))
                continue;
            p.gauge = LOWORD(lParam);
            if (HIWORD(lParam) == 1)
                repaintNow(hwnd);
            break;
        }
        return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

namespace skarnel {

bool StatusBar_RegisterClass()
{
    WNDCLASSEX probe{};
    // Registering the same class twice would fail, so an existing one counts as success.
    if (GetClassInfoEx(Skarnel_Instance(), kStatusClass, &probe))
        return true;
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // The redraw styles matter because the stretch shares depend on the full width: a resize moves
    // panes, not just the newly exposed strip.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = XStatusBar_WndProc;
    wc.hInstance = Skarnel_Instance();
    wc.hCursor = res.arrow;
    wc.lpszClassName = kStatusClass;
    return RegisterClassEx(&wc) != 0;
}

}  // namespace skarnel

// The record is read during creation and the panes are copied, so the caller may release both
// afterwards.
HWND XStatusBar_Create(const XStatusBarInfo* info)
{
    if (!pCtrl || !info)
        return nullptr;
    RECT rc;
    GetClientRect(pCtrl->host, &rc);
    DWORD style = WS_CHILD | WS_BORDER | (info->visible == 1 ? WS_VISIBLE : 0);
    // One pixel wider than the host on each side, which puts the left and right borders out of
    // sight. The top and bottom borders leave 18 of the 20 pixels as client height.
    HWND bar = CreateWindowEx(0, kStatusClass, "", style, rc.left - 1, rc.bottom - 20, rc.right - rc.left + 2, 20,
                              pCtrl->host, reinterpret_cast<HMENU>(static_cast<intptr_t>(info->id)), Skarnel_Instance(),
                              const_cast<XStatusBarInfo*>(info));
    if (!bar) {
        errorBox("DorvikSTATUSBAR", __LINE__);
        return nullptr;
    }
    // Stored before the resize call, so the layout run that follows can find the new bar in the
    // control block.
    pCtrl->statusBar = bar;
    XResize_Resize();
    return bar;
}
