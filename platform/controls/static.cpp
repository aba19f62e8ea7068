// The STATIC class: text (left, centred, right, with or without word wrap),
// bitmaps and icons, black/grey/white rectangles and frames, etched lines and
// frames, owner-drawn statics; SS_NOTIFY sends clicks to the parent.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/controls/common.h"
#include "platform/resources/resources.h"

namespace {

// Shows text, a picture, a rectangle, a frame or a line, chosen by the type bits of the window
// style. staticProc keeps a font and an image per window from WM_NCCREATE to WM_NCDESTROY, and the
// messages that change the look store the new value and invalidate the window. paintStatic reads
// the style, text and state afresh at each WM_PAINT, so nothing drawn is cached. Clicks and
// enabling are reported to the parent when SS_NOTIFY is set.
struct StaticState {
    HFONT font = nullptr;
    // A bitmap or an icon; the window style tells which, not the handle.
    HANDLE image = nullptr;
};

// The type is a number within the style, not a set of flags, so it must be compared with == after
// masking.
UINT kind(HWND hwnd) { return static_cast<UINT>(GetWindowLong(hwnd, GWL_STYLE)) & SS_TYPEMASK; }

void paintStatic(HWND hwnd, HDC hdc)
{
    auto* st = vctl::stateOf<StaticState>(hwnd);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    UINT k = kind(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Selected ahead of the switch so that an owner drawing the item finds the control's font in
    // the DC too; the old font goes back at the end.
    HGDIOBJ oldFont = SelectObject(hdc, st->font ? st->font : vctl::defaultFont());
    switch (k) {
    case SS_OWNERDRAW: {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        dis.rcItem = rc;
        // The parent does the drawing, during this call: dis lives on the stack and the DC belongs
        // to the current paint.
        SendMessage(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        break;
    }
    case SS_BLACKRECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITERECT: FillRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITEFRAME: FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_ETCHEDHORZ: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_TOP); break;
    case SS_ETCHEDVERT: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_LEFT); break;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &rc, EDGE_ETCHED, BF_RECT); break;
    case SS_BITMAP:
    case SS_ICON: {
        HBRUSH bg = vctl::controlColour(hwnd, hdc, WM_CTLCOLORSTATIC);
        FillRect(hdc, &rc, bg);
        if (k == SS_ICON && st->image) {
            // Icons of the modules' resources are pictures with an alpha channel.
            int w = 0, h = 0;
            POINT hot{};
            std::vector<uint32_t> argb;
            if (vplat::cursorPicture(static_cast<HCURSOR>(st->image), &w, &h, &hot, &argb)) {
                // A picture larger than the control gives a negative offset, which keeps its
                // middle in view and cuts both sides.
                int x0 = (style & SS_CENTERIMAGE) ? (rc.right - w) / 2 : 0;
                int y0 = (style & SS_CENTERIMAGE) ? (rc.bottom - h) / 2 : 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        uint32_t p = argb[static_cast<size_t>(y) * w + x];
                        // No blending: a pixel at least half opaque is drawn solid, the rest leave
                        // the background. 0x80FF0000 comes out as full red, 0x7FFF0000 not at all.
                        // The channels are taken apart because RGB() stores red in the lowest
                        // byte, while these pixels have blue there.
                        if ((p >> 24) >= 0x80)
                            SetPixelV(hdc, x0 + x, y0 + y, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
                    }
            }
        }
        if (k == SS_BITMAP && st->image) {
            BITMAP bm{};
            GetObject(st->image, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(mem, st->image);
            int x = 0, y = 0;
            if (style & SS_CENTERIMAGE) {
                x = (rc.right - bm.bmWidth) / 2;
                y = (rc.bottom - bm.bmHeight) / 2;
            }
            BitBlt(hdc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            // The bitmap has to leave the memory DC before that is deleted; it stays in use for
            // the next paint.
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        break;
    }
    default: {
        HBRUSH bg = vctl::controlColour(hwnd, hdc, WM_CTLCOLORSTATIC);
        FillRect(hdc, &rc, bg);
        std::string text = vctl::windowText(hwnd);
        UINT fmt = DT_EXPANDTABS;
        if (k == SS_CENTER)
            fmt |= DT_CENTER | DT_WORDBREAK;
        else if (k == SS_RIGHT)
            fmt |= DT_RIGHT | DT_WORDBREAK;
        else if (k == SS_LEFT)
            fmt |= DT_WORDBREAK;
        else
            fmt |= DT_SINGLELINE;
        if (style & SS_NOPREFIX)
            fmt |= DT_NOPREFIX;
        // DrawText centres vertically just for a single line, so word wrap has to go.
        if (style & SS_CENTERIMAGE)
            fmt = (fmt & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
        SetBkMode(hdc, TRANSPARENT);
        RECT inside = rc;  // a sunken frame's edge is not the text's
        if (style & SS_SUNKEN)
            InflateRect(&inside, -2, -1);
        if (IsWindowEnabled(hwnd))
            DrawText(hdc, text.c_str(), -1, &inside, fmt);
        else
            vctl::drawDisabledText(hdc, text.c_str(), inside, fmt);
        break;
    }
    }
    // Comes after the fills above, which would otherwise cover the edge.
    if (style & SS_SUNKEN)
        DrawEdge(hdc, &rc, BDR_SUNKENOUTER, BF_RECT);
    SelectObject(hdc, oldFont);
}

LRESULT CALLBACK staticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<StaticState>(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        // st was read before there was a state, so the new object needs a variable of its own.
        auto* s = new StaticState;
        vctl::setState(hwnd, s);
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The style comes from the creation data, whose title and module are needed here as well.
        UINT k = static_cast<UINT>(cs->style) & SS_TYPEMASK;
        if ((k == SS_BITMAP || k == SS_ICON) && cs->lpszName && cs->lpszName[0]) {
            // The text names the image in the creating module: "#n" or a name.
            LPCSTR name = cs->lpszName;
            // "#101" becomes the resource number 101; other text is passed on as a name.
            if (name[0] == '#')
                name = MAKEINTRESOURCE(std::atoi(name + 1));
            if (k == SS_BITMAP)
                s->image = LoadBitmap(cs->hInstance, name);
            else
                s->image = LoadIcon(cs->hInstance, name);
            // Creation goes on with TRUE and would fail with 0. The title was used as the image's
            // name, and DefWindowProc is left out.
            return TRUE;
        }
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
        delete st;
        vctl::setState(hwnd, nullptr);
        return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY the mouse passes through to the window beneath, so a label doesn't
        // block clicks meant for what it lies on.
        if (!(GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY))
            return HTTRANSPARENT;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY)
            vctl::notifyCommand(hwnd, msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
        return 0;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        // lParam says whether the sender wants a repaint now.
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintStatic(hwnd, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        if (GetWindowLong(hwnd, GWL_STYLE) & SS_NOTIFY)
            vctl::notifyCommand(hwnd, wParam ? STN_ENABLE : STN_DISABLE);
        return 0;
    case WM_SETTEXT: {
        // The text must be stored before the repaint, which reads it back from the window.
        LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    case STM_GETIMAGE:
    case STM_GETICON: return reinterpret_cast<LRESULT>(st->image);
    case STM_SETIMAGE:
    case STM_SETICON: {
        HANDLE old = st->image;
        // STM_SETICON carries the handle in wParam; STM_SETIMAGE has the image type there and the
        // handle in lParam. The previous handle goes back to the sender and isn't deleted here.
        st->image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wParam : lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerStatic() { vctl::registerControlClass("STATIC", staticProc, CS_DBLCLKS); }
vctl::ClassRegistrar gRegister(registerStatic);

}  // namespace
