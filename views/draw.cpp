// The drawing window: class, creation, message table, size changes and the
// window modes. Mouse and cursor handling live in views/mouse.cpp.
#include "views/draw.h"

#include <algorithm>

#include "skarnel/dialogbar.h"
#include "skarnel/skarnel.h"
#include "skarnel/toolbar.h"

#include "model/layerwin.h"
#include "model/modelview.h"
#include "model/utils.h"

#include "views/appwindow.h"
#include "views/fourviews.h"
#include "views/mouse.h"
#include "views/paint.h"
#include "views/pov.h"
#include "views/render/opengl.h"
#include "views/xor.h"

HWND hwndDraw = nullptr;
RECT rectDrawWin = {0, 0, 0, 0};
HWND hwndFullScreenBar = nullptr;
int bDrawContextLeftToStartUp = 0;

#ifndef WM_SIZING
#define WM_SIZING 0x0214  // a sizing border is being dragged
#endif

namespace {

const char kClassName[] = "VelmoraDrawClass";

// Set by the shell at start-up; without it (a program without the shell's
// button table) full screen comes without its bar and is left by the keys or
// the menu.
DrawFullScreenBarMaker makeFullScreenBar = nullptr;

// While the window changes mode it passes through places that are not to be
// remembered: the mode's own placement is.
bool bPlacingDrawWindow = false;
struct PlacingDrawWindow {
    PlacingDrawWindow() { bPlacingDrawWindow = true; }
    ~PlacingDrawWindow() { bPlacingDrawWindow = false; }
};

// The main window's client area less the docked bars, in client coordinates.
RECT TrueClientRect()
{
    RECT r = {0, 0, 0, 0};
    if (hwndMain)
        GetClientRect(hwndMain, &r);
    r.right -= 1;
    r.bottom -= 1;
    XControl_GetTrueClientRect(&r);
    return r;
}

void SetThickFrame(bool on)
{
    LONG_PTR style = GetWindowLongPtr(hwndDraw, GWL_STYLE);
    style = on ? (style | WS_THICKFRAME) : (style & ~static_cast<LONG_PTR>(WS_THICKFRAME));
    SetWindowLongPtr(hwndDraw, GWL_STYLE, style);
}

void SetChild(bool child)
{
    LONG_PTR style = GetWindowLongPtr(hwndDraw, GWL_STYLE);
    if (child)
        style = (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD;
    else
        style = (style & ~static_cast<LONG_PTR>(WS_CHILD)) | WS_POPUP;
    SetWindowLongPtr(hwndDraw, GWL_STYLE, style);
}

void BarsOwnedBy(HWND owner, int docking)
{
    XDialog_ChangeAllParentWindowOwner(owner);
    XToolBar_ChangeAllParentWindowOwner(owner);
    XToolBar_DockingAllowed(docking);
}

bool IsDockedChild() { return GetParent(hwndDraw) == hwndMain && (GetWindowLongPtr(hwndDraw, GWL_STYLE) & WS_CHILD); }

// The sizable window's first place, in screen coordinates: the free area
// moved in by 5 pixels at the left and top, ending 5 pixels above the layer
// window and 5 pixels left of the snaps bar.
RECT DefaultSizableRect()
{
    RECT area = TrueClientRect();
    POINT a = {area.left, area.top}, b = {area.right, area.bottom};
    ClientToScreen(hwndMain, &a);
    ClientToScreen(hwndMain, &b);
    RECT r{a.x + 5, a.y + 5, b.x, b.y};
    RECT other;
    if (hwndLayer && GetWindowRect(hwndLayer, &other))
        r.bottom = other.top - 5;
    if (hwndBarSnap && GetWindowRect(hwndBarSnap, &other))
        r.right = other.left - 5;
    return r;
}

// Where the sizable window was last put on its first place, in the main
// window's client coordinates (left -1: the user has placed it since). While
// it stays there it follows the main window's size; a rectangle the user
// gave it is kept, only clamped into the room there is.
RECT rectDefaultPlace = {-1, 0, 0, 0};

// The rectangle the user gave the sizable window (or the point of view it
// came with), in the main window's client coordinates (left -1: none), and
// where the program last put the window. The window is clamped into the room
// there is, but the rectangle wanted is what the next layout clamps again and
// what the point of view keeps: once the main window has the room again the
// window has its whole rectangle back, rather than the smaller one a smaller
// main window left it.
RECT rectWanted = {-1, 0, 0, 0};
RECT rectPut = {-1, 0, 0, 0};

RECT DrawRectInMain()
{
    RECT r{};
    GetWindowRect(hwndDraw, &r);
    MapWindowPoints(nullptr, hwndMain, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Puts the sizable window on a rectangle of the main window's client area,
// as the program's own placement (not the user's).
void PutSizableWindow(const RECT& r, UINT flags)
{
    PlacingDrawWindow placing;
    SetWindowPos(hwndDraw, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags | SWP_NOZORDER);
    rectPut = DrawRectInMain();
}

}  // namespace

int Draw_RegisterClass(void)
{
    WNDCLASS existing;
    if (GetClassInfo(GetModuleHandle(nullptr), kClassName, &existing))
        return 1;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Draw_WndProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.lpszClassName = kClassName;
    return RegisterClass(&wc) ? 1 : 0;
}

HWND Draw_CreateWindow(HWND parent)
{
    RECT r = {0, 0, 0, 0};
    GetClientRect(parent, &r);
    r.right -= 1;
    r.bottom -= 1;
    XControl_GetTrueClientRect(&r);
    // The figures the last drawing window still showed were on its pixels:
    // this one would draw them again at its first repaint, and the next erase
    // would invert pixels it never drew.
    Draw_ForgetFigures();
    hwndDraw =
        CreateWindowEx(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left, r.top, r.right - r.left + 1,
                       r.bottom - r.top + 1, parent, nullptr, GetModuleHandle(nullptr), nullptr);
    return hwndDraw;
}

LRESULT CALLBACK Draw_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_SIZE: Draw_OnSize(hwnd, static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_MOVE: Draw_KeepWindowRect(); return 0;
    case WM_PAINT: Draw_OnPaint(hwnd); return 0;
    case WM_SETCURSOR: return Draw_OnSetCursor(hwnd, wParam, LOWORD(lParam), HIWORD(lParam));
    case WM_TIMER: Draw_OnTimer(hwnd, static_cast<UINT>(wParam)); return 0;
    case WM_MOUSEMOVE: Draw_OnMouseMove(hwnd, x, y, static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Draw_OnLButtonDown(hwnd, msg == WM_LBUTTONDBLCLK, x, y, static_cast<UINT>(wParam)); return 0;
    case WM_LBUTTONUP: Draw_OnLButtonUp(hwnd, x, y, static_cast<UINT>(wParam)); return 0;
    case WM_RBUTTONDOWN: Draw_OnRButtonDown(hwnd, x, y, static_cast<UINT>(wParam)); return 0;
    case WM_SIZING: Draw_OnSizing(wParam, reinterpret_cast<RECT*>(lParam)); return 1;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void Draw_OnSize(HWND hwnd, UINT, int width, int height)
{
    rectDrawWin = RECT{0, 0, width, height};
    if (pCurPov)
        Model_Calcul(8, &rectDrawWin);
    if (bFlag[XMODE_FOUR_VIEWS] == 1)
        FourViews_Relayout();
    Draw_KeepWindowRect();
    if (bDrawContextLeftToStartUp)
        return;
    OpenGL_ReleaseContext();
    {
        HDC dc = GetDC(hwnd);
        OpenGL_CreateContext(dc, 0);
        ReleaseDC(hwnd, dc);
    }
}

void Draw_FitSizableWindow(void)
{
    if (!hwndDraw || !hwndMain)
        return;
    const RECT free = TrueClientRect();
    RECT now = DrawRectInMain();
    const bool onFirstPlace = EqualRect(&now, &rectDefaultPlace) != 0;
    RECT r = rectWanted.left != -1 ? rectWanted : now;
    if (onFirstPlace) {
        r = DefaultSizableRect();
        MapWindowPoints(nullptr, hwndMain, reinterpret_cast<POINT*>(&r), 2);
    }
    r.right -= 1;
    r.bottom -= 1;
    r.left = std::clamp(r.left, free.left, free.right);
    r.right = std::clamp(r.right, free.left, free.right) + 1;
    r.top = std::clamp(r.top, free.top, free.bottom);
    r.bottom = std::clamp(r.bottom, free.top, free.bottom) + 1;
    PutSizableWindow(r, SWP_NOACTIVATE);
    if (onFirstPlace)
        rectDefaultPlace = DrawRectInMain();
}

void Draw_OnSizing(WPARAM, RECT* rect)
{
    if (!rect || !hwndMain)
        return;
    RECT area = TrueClientRect();
    POINT a = {area.left, area.top}, b = {area.right, area.bottom};
    ClientToScreen(hwndMain, &a);
    ClientToScreen(hwndMain, &b);
    if (rect->left < a.x)
        rect->left = a.x;
    if (rect->top < a.y)
        rect->top = a.y;
    if (rect->right > b.x)
        rect->right = b.x;
    if (rect->bottom > b.y)
        rect->bottom = b.y;
}

void Draw_KeepWindowRect(void)
{
    if (bPlacingDrawWindow || !hwndDraw || !pCurPov || pCurPov->iWindowMode != DRAW_MODE_SIZABLE)
        return;
    // Elsewhere than the program put it: the user moved or sized it.
    const RECT now = DrawRectInMain();
    if (!EqualRect(&now, &rectPut))
        rectWanted = rectPut = now;
    RECT r = rectWanted.left != -1 ? rectWanted : now;
    MapWindowPoints(hwndMain, nullptr, reinterpret_cast<POINT*>(&r), 2);
    pCurPov->rectWindow = r;
}

void Draw_SetFullScreenBarMaker(DrawFullScreenBarMaker make) { makeFullScreenBar = make; }

int Draw_SetWindowMode(int mode)
{
    if (!hwndDraw || !IsWindow(hwndDraw)) {
        InvariantBox(__FILE__, __LINE__);
        return 0;
    }
    // Asking again for full screen changes nothing, the bar included.
    if (mode == DRAW_MODE_FULL_SCREEN && !GetParent(hwndDraw) && !(GetWindowLongPtr(hwndDraw, GWL_STYLE) & WS_CHILD))
        return 0;
    PlacingDrawWindow placing;
    if (hwndFullScreenBar) {
        XToolBar_Delete(hwndFullScreenBar);
        hwndFullScreenBar = nullptr;
    }
    if (pCurPov)
        pCurPov->iWindowMode = mode;
    switch (mode) {
    case DRAW_MODE_FULL_SCREEN: {
        SetThickFrame(false);
        SetParent(hwndDraw, nullptr);
        SetChild(false);
        RECT work;
        GetWorkAreaRect(&work);
        SetWindowPos(hwndDraw, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                     SWP_FRAMECHANGED | SWP_NOZORDER);
        BarsOwnedBy(hwndDraw, 0);
        if (makeFullScreenBar) {
            // The maker has shown why it failed; the mode stays stored.
            hwndFullScreenBar = makeFullScreenBar(hwndDraw);
            if (!hwndFullScreenBar)
                return 0;
        }
        return 1;
    }
    case DRAW_MODE_DOCKED: {
        if (IsDockedChild() && !(GetWindowLongPtr(hwndDraw, GWL_STYLE) & WS_THICKFRAME))
            break;
        SetThickFrame(false);
        SetChild(true);
        SetParent(hwndDraw, hwndMain);
        RECT r = TrueClientRect();
        SetWindowPos(hwndDraw, nullptr, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1,
                     SWP_FRAMECHANGED | SWP_NOZORDER);
        break;
    }
    case DRAW_MODE_SIZABLE: {
        RECT now;
        GetWindowRect(hwndDraw, &now);
        const bool same = pCurPov && EqualRect(&now, &pCurPov->rectWindow);
        if (IsDockedChild() && (GetWindowLongPtr(hwndDraw, GWL_STYLE) & WS_THICKFRAME) && same)
            break;
        SetThickFrame(true);
        SetChild(true);
        SetParent(hwndDraw, hwndMain);
        RECT area = TrueClientRect();
        POINT a = {area.left, area.top}, b = {area.right, area.bottom};
        ClientToScreen(hwndMain, &a);
        ClientToScreen(hwndMain, &b);
        RECT stored = pCurPov ? pCurPov->rectWindow : RECT{-1, 0, 0, 0};
        const bool first = stored.left == -1;
        if (first)
            stored = DefaultSizableRect();
        // The point of view's rectangle is the one wanted, whatever room
        // the main window has for it now.
        rectWanted = stored;
        MapWindowPoints(nullptr, hwndMain, reinterpret_cast<POINT*>(&rectWanted), 2);
        if (first)
            rectWanted = RECT{-1, 0, 0, 0};
        if (stored.left < a.x)
            stored.left = a.x;
        if (stored.top < a.y)
            stored.top = a.y;
        if (stored.right > b.x)
            stored.right = b.x;
        if (stored.bottom > b.y)
            stored.bottom = b.y;
        if (pCurPov && first)
            pCurPov->rectWindow = stored;
        MapWindowPoints(nullptr, hwndMain, reinterpret_cast<POINT*>(&stored), 2);
        PutSizableWindow(stored, SWP_FRAMECHANGED);
        rectDefaultPlace = first ? DrawRectInMain() : RECT{-1, 0, 0, 0};
        break;
    }
    default: return 1;
    }
    BarsOwnedBy(hwndMain, 1);
    return 1;
}

void Draw_RepostCursor(void)
{
    POINT p;
    if (GetCursorPos(&p))
        SetCursorPos(p.x, p.y);
}
