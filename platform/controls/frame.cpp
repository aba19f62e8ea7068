// The classic non-client area: thick, dialog and thin frames, the caption with
// its title and close and help boxes, the menu bar, the client edges of
// controls and the scroll bars of windows.
#include "platform/backend/backend.h"
#include "platform/controls/common.h"
#include "platform/controls/scrollbar.h"
#include "platform/core/internal.h"
#include "platform/dialogs/menu.h"

namespace {

// Draws window frames, captions, edges, menu bars and scroll bars, and turns a press on a
// caption's help box into WM_HELP. At start-up registerFrame hands paintNonClient and
// captionButtons to the platform layer. paintNonClient works in window coordinates, going inwards
// from the outer frame to the caption, then placing the edges around the client area. helpBoxRect
// repeats the caption's arithmetic for hit-testing, so the two must change together. Where the
// backend supplies a native frame, frame and caption are left to it and the help box is empty.
HFONT captionFont()
{
    static HFONT font = CreateFont(-MulDiv(8, 96, 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0,
                                   "MS Sans Serif");
    return font;
}

// Walks up the owners of the active window: if a dialog owns a menu that owns a tooltip, an active
// tooltip makes both of the others count as active.
bool isActive(HWND hwnd)
{
    HWND active = GetActiveWindow();
    if (active == hwnd)
        return true;
    // An owned pop-up that is active (a menu, a tooltip) keeps its owner's caption active.
    for (HWND o = active ? GetWindow(active, GW_OWNER) : nullptr; o; o = GetWindow(o, GW_OWNER))
        if (o == hwnd)
            return true;
    return false;
}

void drawCaptionButton(HDC hdc, RECT r, char glyph)
{
    FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
    RECT e = r;
    DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT);
    COLORREF c = GetSysColor(COLOR_BTNTEXT);
    int cx = (r.left + r.right) / 2 - 1, cy = (r.top + r.bottom) / 2 - 1;
    if (glyph == 'x') {
        // Two crossing diagonals of seven rows, each two pixels wide, which makes the cross eight
        // pixels wide.
        for (int i = -3; i <= 3; ++i) {
            SetPixelV(hdc, cx + i, cy + i, c);
            SetPixelV(hdc, cx + i + 1, cy + i, c);
            SetPixelV(hdc, cx + i, cy - i, c);
            SetPixelV(hdc, cx + i + 1, cy - i, c);
        }
    } else {
        RECT t = r;
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, c);
        HGDIOBJ old = SelectObject(hdc, captionFont());
        DrawText(hdc, "?", 1, &t, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
        SelectObject(hdc, old);
    }
}

void paintNonClient(HWND hwnd)
{
    vplat::Window* w = vplat::windowFromHandle(hwnd);
    if (!w)
        return;
    DWORD style = w->style, ex = w->exStyle;
    bool child = (style & WS_CHILD) != 0;
    // A child window has no native frame, so its border is drawn here whatever the backend says.
    bool native = !child && vplat::backend().nativeFrame(style, ex);
    HDC hdc = GetWindowDC(hwnd);
    if (!hdc)
        return;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    if (!native) {
        if (style & WS_THICKFRAME) {
            DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
            // DrawEdge has already taken two pixels off each side through BF_ADJUST, so the rings
            // fill what is left: a frame width of 4 needs two.
            for (int i = 0; i < GetSystemMetrics(SM_CXFRAME) - 2; ++i) {
                FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
                InflateRect(&r, -1, -1);
            }
        } else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
            DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
            for (int i = 0; i < GetSystemMetrics(SM_CXDLGFRAME) - 2; ++i) {
                FrameRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
                InflateRect(&r, -1, -1);
            }
        } else if (style & WS_BORDER) {
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
        // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be compared; a
        // nonzero test would give a bordered window a caption.
        if (!child && (style & WS_CAPTION) == WS_CAPTION) {
            int capH = (ex & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
            RECT cap{r.left, r.top, r.right, r.top + capH - 1};
            bool active = isActive(hwnd);
            FillRect(hdc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
            RECT line{r.left, cap.bottom, r.right, cap.bottom + 1};
            FillRect(hdc, &line, GetSysColorBrush(COLOR_3DFACE));
            int right = cap.right - 2;
            // A caption height of 19 gives a box 14 high and 16 wide, with two pixels free above
            // and below it in the 18 coloured rows.
            int bh = capH - 5, bw = bh + 2;
            if (style & WS_SYSMENU) {
                drawCaptionButton(hdc, {right - bw, cap.top + 2, right, cap.top + 2 + bh}, 'x');
                // Moves the limit left past the box and a gap, so that the next box and the title
                // end before it.
                right -= bw + 2;
                if (ex & WS_EX_CONTEXTHELP) {
                    drawCaptionButton(hdc, {right - bw, cap.top + 2, right, cap.top + 2 + bh}, '?');
                    right -= bw + 2;
                }
            }
            RECT tr{cap.left + 4, cap.top, right - 2, cap.bottom};
            HGDIOBJ old = SelectObject(hdc, captionFont());
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            // DT_NOPREFIX shows an '&' in a title as it is, and a title that is too long ends in
            // an ellipsis.
            DrawText(hdc, w->text.c_str(), -1, &tr,
                     DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
            SelectObject(hdc, old);
            r.top += capH;
        }
    }
    if (!child && w->menu)
        vctl::drawMenuBar(hwnd, hdc);
    // Edges drawn just outside the client area (and its scroll bars).
    RECT cr;
    GetClientRect(hwnd, &cr);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    // Client coordinates become window coordinates: a window at (100, 50) whose client area starts
    // at (104, 73) gives left 4 and top 23.
    RECT inner{o.x - wr.left, o.y - wr.top, o.x - wr.left + cr.right, o.y - wr.top + cr.bottom};
    if (style & WS_VSCROLL)
        inner.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        inner.bottom += GetSystemMetrics(SM_CYHSCROLL);
    if (ex & WS_EX_STATICEDGE) {
        RECT e{inner.left - 1, inner.top - 1, inner.right + 1, inner.bottom + 1};
        DrawEdge(hdc, &e, BDR_SUNKENOUTER, BF_RECT);
        // Grows the rectangle so that a client edge, if there is one too, goes around the static
        // edge and not over it.
        InflateRect(&inner, 1, 1);
    }
    if (ex & WS_EX_CLIENTEDGE) {
        RECT e{inner.left - 2, inner.top - 2, inner.right + 2, inner.bottom + 2};
        DrawEdge(hdc, &e, EDGE_SUNKEN, BF_RECT);
    }
    if (child && (style & WS_BORDER) && !(style & WS_DLGFRAME)) {
        RECT b{0, 0, wr.right - wr.left, wr.bottom - wr.top};
        FrameRect(hdc, &b, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    vctl::drawWindowScrollBars(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
}

// The help box of a caption, in window coordinates (empty without one).
RECT helpBoxRect(HWND hwnd)
{
    vplat::Window* w = vplat::windowFromHandle(hwnd);
    RECT none{0, 0, 0, 0};
    // These are the conditions under which paintNonClient draws the '?' box; a difference would
    // leave a box that ignores presses or an invisible one that reacts.
    if (!w || (w->style & WS_CHILD) || (w->style & WS_CAPTION) != WS_CAPTION || !(w->style & WS_SYSMENU) ||
        !(w->exStyle & WS_EX_CONTEXTHELP) || vplat::backend().nativeFrame(w->style, w->exStyle))
        return none;
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int frame = (w->style & WS_THICKFRAME)                                         ? GetSystemMetrics(SM_CXFRAME)
                : ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME)) ? GetSystemMetrics(SM_CXDLGFRAME)
                                                                                   : GetSystemMetrics(SM_CXBORDER);
    int capH = (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    int bh = capH - 5, bw = bh + 2;
    // Steps in past the frame, the gap, the close box and another gap. Width 300, frame 3 and box
    // width 16 give 300 - 3 - 2 - 16 - 2 = 277, so the box runs from 261 to 277.
    int right = (wr.right - wr.left) - frame - 2 - bw - 2;
    return {right - bw, frame + 2, right, frame + 2 + bh};
}

// A press on the help box of a caption asks for help on the window itself:
// WM_HELP, as Velmora's dialogs expect from their context-help button.
bool captionButtons(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Drops the scroll bar record of the dying window, then falls through to return false, so the
    // message is still handled as usual.
    if (msg == WM_NCDESTROY)
        vctl::forgetWindowScrollBars(hwnd);
    if (msg != WM_NCLBUTTONDOWN || wParam == HTCLOSE)
        return false;
    RECT box = helpBoxRect(hwnd);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    // Non-client mouse messages carry screen coordinates, while the box is in window coordinates.
    // An empty box contains no point, so windows without one return false.
    POINT p{GET_X_LPARAM(lParam) - wr.left, GET_Y_LPARAM(lParam) - wr.top};
    if (!PtInRect(&box, p))
        return false;
    HELPINFO hi{};
    hi.cbSize = sizeof hi;
    hi.iContextType = HELPINFO_WINDOW;
    hi.iCtrlId = 0;
    hi.hItemHandle = hwnd;
    hi.MousePos = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // SendMessage returns after the handler has finished, so the structure can live on the stack.
    SendMessage(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
    *result = 0;
    return true;
}

void registerFrame()
{
    vplat::setNcPainter(paintNonClient);
    vplat::addDefProcExtension(captionButtons);
}
vctl::ClassRegistrar gRegister(registerFrame);

}  // namespace
