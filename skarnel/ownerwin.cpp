// Owner windows: a small frame with a 3D-look border, an optional thin caption
// strip with a close box and optional sizing edges, around one inner child
// whose messages go to the caller's procedure. The frame's parts are exported
// one by one as the Window3D_* functions.
#include "skarnel/internal.h"

using namespace skarnel;

namespace {

// Builds each owner window from two nested windows: a frame that draws and handles the border,
// caption and close box, and an inner child with control id 1. CreateOwnerwin returns the inner
// handle, and the other Ownerwin calls take that handle and reach the frame through GetParent. The
// frame's options, close box state, command id and caller's procedure live in its extra window
// bytes, written at WM_CREATE and read by the Window3D functions. A click on the close box runs
// through the button-down, mouse-move and button-up handlers and ends as a WM_COMMAND posted to
// the frame's parent.
constexpr char kFrameClass[] = "VelmoraOWNERWIN";
constexpr char kInnerClass[] = "VelmoraOWNERSUBWIN";

// Window slots of a frame (and of any window drawn like one).
constexpr int kSlotOptions = 0, kSlotCloseState = 8, kSlotChildId = 16, kSlotProc = 24;
// Four slots of eight bytes, enough for a LONG_PTR on 64-bit Windows. Another slot needs a larger
// total, since Windows refuses offsets beyond the reserved bytes.
constexpr int kFrameSlots = 32;

// Bits to combine: 2 | 8 | 16 = 26 gives a top caption with a close box and sizing edges. A close
// box without a caption is ignored.
constexpr int kTopCaption = 2, kLeftCaption = 4, kCloseBox = 8, kSizing = 16;

int options(HWND hwnd) { return static_cast<int>(GetWindowLongPtr(hwnd, kSlotOptions)); }
// 0 is idle, 1 is pressed with the pointer on the box, 2 is pressed with the pointer dragged off
// it.
int closeState(HWND hwnd) { return static_cast<int>(GetWindowLongPtr(hwnd, kSlotCloseState)); }
void setCloseState(HWND hwnd, int s) { SetWindowLongPtr(hwnd, kSlotCloseState, s); }

// Which caption the options give: 0 none, 2 top, 4 left (left wins).
int caption(int opts) { return (opts & kLeftCaption) ? kLeftCaption : (opts & kTopCaption) ? kTopCaption : 0; }

// Three pixels of border on each side, plus the caption's offset: a 200 by 100 client area with a
// top caption gives {3, 11, 197, 97}.
void innerRect(HWND frame, RECT* r)
{
    RECT c;
    GetClientRect(frame, &c);
    int dx = 0, dy = 0;
    Window3D_GetOffsets(frame, &dx, &dy);
    *r = {3 + dx, 3 + dy, c.right - 3, c.bottom - 3};
}

// Takes client coordinates. The inclusive limits match the picture drawn by Window3D_DrawCloseBox:
// 10 by 7 pixels in a top caption, 7 by 10 in a left one.
bool inCloseBox(HWND hwnd, int x, int y)
{
    const int opts = options(hwnd);
    const int cap = caption(opts);
    if (!(opts & kCloseBox) || !cap)
        return false;
    if (cap == kTopCaption)
        return x >= 3 && x <= 12 && y >= 3 && y <= 9;
    return x >= 3 && x <= 9 && y >= 3 && y <= 12;
}

void repaintCloseBox(HWND hwnd)
{
    if (HDC dc = GetDC(hwnd)) {
        Window3D_DrawCloseBox(hwnd, dc);
        ReleaseDC(hwnd, dc);
    }
}

LRESULT callerProc(HWND hwnd, WNDPROC proc, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (proc)
        return CallWindowProc(proc, hwnd, msg, wParam, lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Lives on CreateOwnerwin's stack; WM_CREATE copies the fields into the slots before
// CreateWindowEx returns.
struct CreateParams {
    int options;
    int childId;
    WNDPROC proc;
};

LRESULT Ownerwin_InnerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Here lpCreateParams is the caller's procedure itself, not a CreateParams. Storing it at
    // WM_NCCREATE lets that procedure receive the creation messages too; anything earlier finds a
    // zero slot and goes to DefWindowProc.
    if (msg == WM_NCCREATE || msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, 0));
    return callerProc(hwnd, proc, msg, wParam, lParam);
}

LRESULT Ownerwin_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto* p = static_cast<CreateParams*>(cs->lpCreateParams);
        // The options must be stored before innerRect, which reads them back for the caption's
        // offset.
        SetWindowLongPtr(hwnd, kSlotOptions, p->options);
        SetWindowLongPtr(hwnd, kSlotChildId, p->childId);
        SetWindowLongPtr(hwnd, kSlotProc, reinterpret_cast<LONG_PTR>(p->proc));
        RECT r;
        innerRect(hwnd, &r);
        HWND inner = CreateWindowEx(0, kInnerClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, hwnd, reinterpret_cast<HMENU>(1),
                                    Skarnel_Instance(), reinterpret_cast<LPVOID>(p->proc));
        // -1 makes Windows destroy the frame and CreateWindowEx return null, so CreateOwnerwin
        // fails as a whole.
        return inner ? 0 : -1;
    }
    case WM_SIZE:
        if (wParam != SIZE_MINIMIZED && wParam != SIZE_MAXSHOW && wParam != SIZE_MAXHIDE) {
            HWND inner = GetDlgItem(hwnd, 1);
            if (!inner)
                return errorBox("OWNERWIN", __LINE__);
            RECT r;
            innerRect(hwnd, &r);
            // Only the size changes: the top left corner depends on the caption option, not on the
            // frame's size.
            SetWindowPos(inner, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_SETFOCUS: return Window3D_OnSetFocus(hwnd, reinterpret_cast<HWND>(wParam));
    case WM_KILLFOCUS: return Window3D_OnKillFocus(hwnd, reinterpret_cast<HWND>(wParam));
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc) {
            // The close box comes last, because the caption's fill covers the place where it is
            // drawn.
            Window3D_DrawBorder(hwnd, dc);
            Window3D_DrawCaption(hwnd, dc);
            Window3D_DrawCloseBox(hwnd, dc);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // This message carries screen coordinates, the mouse messages below client ones. The macros
    // keep the sign, which matters on monitors left of or above the main one.
    case WM_NCHITTEST: return Window3D_OnNCHitTest(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_MOUSEMOVE: Window3D_OnMouseMove(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONDOWN: Window3D_OnLButtonDown(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP: Window3D_OnLButtonUp(hwnd, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    // The frame's remaining messages go to the same procedure as the inner window's, so that
    // procedure can be called with either handle.
    default: return callerProc(hwnd, reinterpret_cast<WNDPROC>(GetWindowLongPtr(hwnd, kSlotProc)), msg, wParam, lParam);
    }
}

}  // namespace

namespace skarnel {

bool Ownerwin_RegisterClasses()
{
    // Loaded again in the same process (after Skarnel_Exit), the library
    // finds its classes still registered: they are the same ones.
    WNDCLASSEX probe{};
    if (GetClassInfoEx(Skarnel_Instance(), kFrameClass, &probe) &&
        GetClassInfoEx(Skarnel_Instance(), kInnerClass, &probe))
        return true;
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // The border follows the right and bottom edges, so any change of size has to repaint the
    // whole frame.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Ownerwin_WndProc;
    wc.cbWndExtra = kFrameSlots;
    wc.hInstance = Skarnel_Instance();
    wc.hCursor = res.arrow;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kFrameClass;
    if (!RegisterClassEx(&wc))
        return false;
    // The inner window reports double clicks to the caller. The frame does not ask for them, so a
    // quick second press on the close box arrives as an ordinary button-down.
    wc.style |= CS_DBLCLKS;
    wc.lpfnWndProc = Ownerwin_InnerWndProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.lpszClassName = kInnerClass;
    return RegisterClassEx(&wc) != 0;
}

}  // namespace skarnel

HWND CreateOwnerwin(HWND owner, DWORD style, int opts, int childId, int x, int y, int width, int height, WNDPROC proc)
{
    CreateParams p{opts, childId, proc};
    // For a child window the menu argument is its control id; for other styles it would be a menu
    // handle, so null goes in. The id reaches the close box's command through CreateParams in both
    // cases.
    HWND frame = CreateWindowEx(0, kFrameClass, "", style | WS_CLIPCHILDREN | WS_BORDER, x, y, width, height, owner,
                                (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<intptr_t>(childId)) : nullptr,
                                Skarnel_Instance(), &p);
    if (!frame)
        return nullptr;
    return GetDlgItem(frame, 1);
}

BOOL DestroyOwnerwin(HWND inner) { return DestroyWindow(GetParent(inner)); }

BOOL ShowOwnerwin(HWND inner, int cmd) { return ShowWindow(GetParent(inner), cmd); }

// Position and size are those of the frame, so the inner window comes out smaller by the border
// and caption.
BOOL SetOwnerwinPos(HWND inner, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    HWND frame = GetParent(inner);
    if (!IsWindow(frame))
        return errorBox("OWNERWIN", __LINE__);
    return SetWindowPos(frame, insertAfter, x, y, width, height, flags);
}

BOOL GetOwnerwinWindowRect(HWND inner, RECT* rect) { return GetWindowRect(GetParent(inner), rect); }

// Either pointer may be null. The 8 is a strip of 7 pixels and its dividing line: the strip fills
// 3 to 9, the line is at 10, and the inner window starts at 3 + 8 = 11.
void Window3D_GetOffsets(HWND hwnd, int* dx, int* dy)
{
    const int cap = caption(options(hwnd));
    if (dx)
        *dx = cap == kLeftCaption ? 8 : 0;
    if (dy)
        *dy = cap == kTopCaption ? 8 : 0;
}

void Window3D_DrawBorder(HWND hwnd, HDC dc)
{
    RECT c;
    GetClientRect(hwnd, &c);
    const int W = c.right, H = c.bottom;
    HGDIOBJ old = SelectObject(dc, res.shadow);
    // Selecting a null brush fails, so nothing is drawn while the library's resources are not
    // loaded.
    if (!old)
        return;
    PatBlt(dc, 1, 1, W - 3, 1, PATCOPY);
    PatBlt(dc, W - 1, 0, 1, H, PATCOPY);
    PatBlt(dc, 0, H - 1, W, 1, PATCOPY);
    PatBlt(dc, 1, 1, 1, H - 3, PATCOPY);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    PatBlt(dc, 0, 0, W - 1, 1, PATCOPY);
    PatBlt(dc, W - 2, 0, 1, H - 1, PATCOPY);
    PatBlt(dc, 0, H - 2, W - 1, 1, PATCOPY);
    PatBlt(dc, 0, 0, 1, H - 1, PATCOPY);
    SelectObject(dc, old);
    // Third pixel of the border, in the DC's current pen. LineTo leaves out its end point, so the
    // path has to return to its start to close.
    MoveToEx(dc, 2, 2, nullptr);
    LineTo(dc, W - 3, 2);
    LineTo(dc, W - 3, H - 3);
    LineTo(dc, 2, H - 3);
    LineTo(dc, 2, 2);
    if (options(hwnd) & kSizing) {
        // The marks bound the corner grips of Window3D_OnNCHitTest, 13 pixels from each end: with
        // W = 100 they stand at x = 13 and x = 86.
        const int marks[8][4] = {{13, 0, 13, 3},
                                 {W - 14, 0, W - 14, 3},
                                 {W - 3, 13, W, 13},
                                 {W - 3, H - 14, W, H - 14},
                                 {W - 14, H - 3, W - 14, H},
                                 {13, H - 3, 13, H},
                                 {0, H - 14, 3, H - 14},
                                 {0, 13, 3, 13}};
        for (const auto& m : marks) {
            MoveToEx(dc, m[0], m[1], nullptr);
            LineTo(dc, m[2], m[3]);
        }
    }
}

void Window3D_DrawCaption(HWND hwnd, HDC dc)
{
    RECT c;
    GetClientRect(hwnd, &c);
    const int cap = caption(options(hwnd));
    if (!cap)
        return;
    // The active colour needs the focus on the frame itself; with the focus in the inner window
    // the caption shows as inactive.
    HBRUSH brush = GetFocus() == hwnd ? res.activeCaption : res.inactiveCaption;
    if (cap == kTopCaption) {
        RECT r{3, 3, c.right - 3, 10};
        FillRect(dc, &r, brush);
        MoveToEx(dc, 3, 10, nullptr);
        LineTo(dc, c.right - 3, 10);
    } else {
        RECT r{3, 3, 10, c.bottom - 3};
        FillRect(dc, &r, brush);
        MoveToEx(dc, 10, 3, nullptr);
        LineTo(dc, 10, c.bottom - 3);
    }
}

void Window3D_DrawCloseBox(HWND hwnd, HDC dc)
{
    const int opts = options(hwnd);
    const int cap = caption(opts);
    if (!(opts & kCloseBox) || !cap || !res.closeBox)
        return;
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, res.closeBox);
    const bool pressed = closeState(hwnd) == 1;
    if (cap == kTopCaption) {
        // The bitmap holds four pictures side by side: top caption released at 0 and pressed at
        // 10, left caption released at 20 and pressed at 27. State 2 shows the released one.
        BitBlt(dc, 3, 3, 10, 7, src, pressed ? 10 : 0, 0, SRCCOPY);
        MoveToEx(dc, 13, 3, nullptr);
        LineTo(dc, 13, 10);
    } else {
        BitBlt(dc, 3, 3, 7, 10, src, pressed ? 27 : 20, 0, SRCCOPY);
        MoveToEx(dc, 3, 13, nullptr);
        LineTo(dc, 10, 13);
    }
    // The shared bitmap must leave this DC, as a bitmap can be selected into only one at a time.
    SelectObject(src, old);
    DeleteDC(src);
}

LRESULT Window3D_OnNCHitTest(HWND hwnd, int x, int y)
{
    POINT p{x, y};
    ScreenToClient(hwnd, &p);
    RECT c;
    GetClientRect(hwnd, &c);
    const int W = c.right, H = c.bottom;
    const int opts = options(hwnd);
    const int cap = caption(opts);
    const bool box = (opts & kCloseBox) != 0;
    // Windows itself moves the window on HTCAPTION. The part below 15 is left out when there is a
    // close box, so that its clicks arrive as client messages. The caption is tested before the
    // sizing edges and wins where they cross.
    if (cap == kTopCaption && p.y >= 4 && p.y < 10 && (!box || p.x >= 15))
        return HTCAPTION;
    if (cap == kLeftCaption && p.x >= 4 && p.x < 10 && (!box || p.y >= 15))
        return HTCAPTION;
    if (opts & kSizing) {
        if (p.x < 1)
            return p.y < 13 ? HTTOPLEFT : p.y > H - 14 ? HTBOTTOMLEFT : HTLEFT;
        if (p.y < 1)
            return p.x < 13 ? HTTOPLEFT : p.x > W - 14 ? HTTOPRIGHT : HTTOP;
        // With W = 200 the right grip starts at x = 197, and the corners on the top and bottom
        // edges at x = 187.
        if (p.x > W - 4)
            return p.y < 13 ? HTTOPRIGHT : p.y > H - 14 ? HTBOTTOMRIGHT : HTRIGHT;
        if (p.y > H - 4)
            return p.x < 13 ? HTBOTTOMLEFT : p.x > W - 14 ? HTBOTTOMRIGHT : HTBOTTOM;
    }
    return DefWindowProc(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
}

// The caption's colour is chosen from GetFocus while painting, so a change of focus has to force a
// repaint.
LRESULT Window3D_OnSetFocus(HWND hwnd, HWND other)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    return DefWindowProc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(other), 0);
}

LRESULT Window3D_OnKillFocus(HWND hwnd, HWND other)
{
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
    return DefWindowProc(hwnd, WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0);
}

int Window3D_OnLButtonDown(HWND hwnd, int x, int y)
{
    if (GetFocus() != hwnd)
        SetFocus(hwnd);
    if (!inCloseBox(hwnd, x, y))
        return 0;
    setCloseState(hwnd, 1);
    repaintCloseBox(hwnd);
    // Capture keeps the move and release messages coming while the pointer is outside the frame.
    SetCapture(hwnd);
    return 1;
}

// Switches between states 1 and 2 as the pointer crosses the box's edge and repaints only then; in
// state 0 nothing happens.
int Window3D_OnMouseMove(HWND hwnd, int x, int y)
{
    const int state = closeState(hwnd);
    const bool inside = inCloseBox(hwnd, x, y);
    if (inside && state == 2) {
        setCloseState(hwnd, 1);
    } else if (!inside && state == 1) {
        setCloseState(hwnd, 2);
    } else {
        return 0;
    }
    repaintCloseBox(hwnd);
    return 1;
}

// Returns 1 when the click counts, that is, when press and release are both on the box; a release
// after dragging off cancels it.
int Window3D_OnLButtonUp(HWND hwnd, int x, int y)
{
    const int state = closeState(hwnd);
    if (state == 1 && inCloseBox(hwnd, x, y)) {
        setCloseState(hwnd, 0);
        repaintCloseBox(hwnd);
        ReleaseCapture();
        const bool ctrlAlone =
            (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000);
        const int id = static_cast<int>(GetWindowLongPtr(hwnd, kSlotChildId));
        // Posted rather than sent, so the parent acts after this handler has finished and may then
        // destroy the window. The notification code is 2 with Ctrl alone held and 1 otherwise;
        // lParam is the frame, not the inner window.
        PostMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(id, ctrlAlone ? 2 : 1), reinterpret_cast<LPARAM>(hwnd));
        return 1;
    }
    if (state == 2)
        ReleaseCapture();
    setCloseState(hwnd, 0);
    return 0;
}
