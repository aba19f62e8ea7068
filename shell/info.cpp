// The small windows of the shell: the splash screen shown while the program
// starts, the About window (command 537), the model statistics dialog
// (command 514) and the debug text window (command 656, closed by 2000).
#include "shell/info.h"

#include <cstdio>

#include "skarnel/skarnel.h"

#include "model/layer.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/commondialog.h"
#include "views/draw.h"

#include "shell/init.h"
#include "shell/main.h"

// Draws and runs the start-up splash, the About window, the model statistics dialog and the debug
// text window. The classes of the first two must be registered before either is shown, because
// registration also fills in their names. Each show function loads its bitmap into shared
// variables, the window procedure paints from them, and the common message handler closes the
// window and frees the bitmap. The statistics dialog fills its lists once, from the layer table,
// when it opens. The debug window is tracked by a global handle that its procedure compares with
// its own before acting.
HWND hwndDebug = nullptr;

namespace {

char szAboutClass[32] = "";
char szSplashClass[32] = "";

// The bitmap of the splash or of the About window, whichever opened last.
HBITMAP hbmpApropos = nullptr;
int iAproposWidth = 0, iAproposHeight = 0;

char szDebugText[DEBUG_LINES][DEBUG_LINE_SIZE];
int iDebugLineCount = 0;

// Replaces the shared bitmap and measures it. A failed load leaves the size at 0 by 0, so the
// centring sums of the callers still work on defined values.
void LoadAproposBitmap(int id)
{
    if (hbmpApropos)
        DeleteObject(hbmpApropos);
    hbmpApropos = LoadBitmap(hInstanceMain, MAKEINTRESOURCE(id));
    BITMAP bm{};
    if (hbmpApropos && GetObject(hbmpApropos, sizeof bm, &bm)) {
        iAproposWidth = bm.bmWidth;
        iAproposHeight = bm.bmHeight;
    } else {
        iAproposWidth = iAproposHeight = 0;
    }
}

// Copies through a memory DC, because BitBlt needs a DC as its source.
void DrawAproposBitmap(HDC dc, int x, int y)
{
    if (!hbmpApropos)
        return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, hbmpApropos);
    BitBlt(dc, x, y, iAproposWidth, iAproposHeight, mem, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before it can be deleted or selected elsewhere.
    SelectObject(mem, old);
    DeleteDC(mem);
}

// The window takes the mouse and the keyboard until it goes.
LRESULT CommonMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = true;
    switch (msg) {
    case WM_CREATE:
        // With the capture, a click outside the window also arrives here and closes it.
        SetCapture(hwnd);
        SetFocus(hwnd);
        return 0;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // Timer 1 exists for the splash alone; for the About window this call finds nothing to
        // stop. DestroyWindow then sends WM_DESTROY at once, where the bitmap and the capture are
        // released.
        KillTimer(hwnd, 1);
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        if (hbmpApropos) {
            DeleteObject(hbmpApropos);
            hbmpApropos = nullptr;
        }
        ReleaseCapture();
        return 0;
    default: *handled = false; return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Draws one piece of text and, if width is not null, hands back its extent in pixels so that the
// caller can place the next piece after it.
void TextAt(HDC dc, int x, int y, HFONT font, COLORREF colour, const char* text, int* width)
{
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, colour);
    TextOut(dc, x, y, text, int(strlen(text)));
    SIZE size{};
    // Measured while the font is still selected, since the extent depends on it.
    GetTextExtentPoint32(dc, text, int(strlen(text)), &size);
    if (width)
        *width = size.cx;
    SelectObject(dc, old);
}

void PaintAbout(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    DrawAproposBitmap(dc, 0, 0);
    SetBkMode(dc, TRANSPARENT);
    HFONT normal = CreateFont(16, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HFONT bold = CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    char label[64];
    std::snprintf(label, sizeof label, "%s : ", LS(25330));
    int w = 0;
    TextAt(dc, 265, 50, normal, RGB(0, 0, 0), label, &w);
    // The value starts where its label ended: a label 60 pixels wide puts it at 265 + 60 = 325.
    TextAt(dc, 265 + w, 50, bold, RGB(255, 0, 0), szProductVersion, nullptr);
    TextAt(dc, 265, 70, normal, RGB(0, 0, 0), "Build     : ", &w);
    TextAt(dc, 265 + w, 70, bold, RGB(255, 0, 0), szPrivateBuild, nullptr);
    SetTextColor(dc, RGB(0, 0, 0));
    // TextAt has put the DC's former font back, so neither font is still selected when it is
    // deleted.
    DeleteObject(normal);
    DeleteObject(bold);
    EndPaint(hwnd, &ps);
}

bool IsCurve(const Object& o)
{
    return o.iType == OBJECT_TYPE_SPN || o.iType == OBJECT_TYPE_SPC || o.iType == OBJECT_TYPE_BEZ ||
           o.iType == OBJECT_TYPE_SPF || o.iType == OBJECT_TYPE_SCF;
}

// Counts the objects of the five curve types; a layer without an object array gives 0. These
// objects are also part of iNbObject, so the two columns overlap.
int CurveCount(const Layer* layer)
{
    int n = 0;
    for (int i = 0; layer->pObject && i < layer->iNbObject; i++)
        if (IsCurve(layer->pObject[i]))
            n++;
    return n;
}

INT_PTR CALLBACK StatisticsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG: {
        // Six stops for seven columns, in dialog units; both lists share them so that the totals
        // line up under the layers.
        static const int kStops[] = {30, 63, 96, 129, 162, 196};
        HWND list = GetDlgItem(dlg, INFO_STATISTICS_LIST), totals = GetDlgItem(dlg, INFO_STATISTICS_TOTALS);
        SendMessage(list, LB_SETTABSTOPS, 6, reinterpret_cast<LPARAM>(kStops));
        SendMessage(totals, LB_SETTABSTOPS, 6, reinterpret_cast<LPARAM>(kStops));
        int sum[6] = {};
        char text[128];
        // Both bounds are inclusive, and empty slots add neither a line nor a count.
        for (int slot = iFirstLayer; pLayer && slot <= iLastLayer; slot++) {
            const Layer* layer = pLayer[slot];
            if (!layer)
                continue;
            Info_LayerLine(layer, text, sizeof text);
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            // Same order as the columns Info_LayerLine writes after the layer number; a change to
            // one must be made in the other and in the totals line.
            const int values[6] = {layer->iNbNode,   layer->iNbVector,  layer->iNbFacet,
                                   layer->iNbObject, CurveCount(layer), layer->iNbCotation};
            for (int i = 0; i < 6; i++)
                sum[i] += values[i];
        }
        // A caption takes the place of the layer number. Layers with 10 and 5 nodes give 15 in the
        // first count.
        std::snprintf(text, sizeof text, "%s\t%i\t%i\t%i\t%i\t%i\t%i", LS(26110), sum[0], sum[1], sum[2], sum[3],
                      sum[4], sum[5]);
        SendMessage(totals, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        return TRUE;
    }
    case WM_HELP: PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

LRESULT CALLBACK DebugProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The handle is still null while the window is being created, so messages of that time go to
    // the default procedure.
    if (msg == WM_PAINT && hwnd == hwndDebug) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Lines are 17 pixels apart: the first is at y = 5, the twentieth would be at 5 + 17 * 19
        // = 328.
        for (int i = 0; i < iDebugLineCount; i++)
            TextOut(dc, 5, 5 + 17 * i, szDebugText[i], int(strlen(szDebugText[i])));
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (msg == WM_DESTROY && hwnd == hwndDebug)
        hwndDebug = nullptr;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

}  // namespace

// Registers both classes from one structure, which works because Windows copies it at each call.
// The About class is registered without a background brush: its window has the size of the bitmap,
// which covers it. The splash fills the screen and gets black around its picture.
int Apropos_RegisterClasses(void)
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS;
    wc.hInstance = hInstanceMain;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpfnWndProc = Apropos_AboutWndProc;
    MakeUniqueClassName(szAboutClass);
    wc.lpszClassName = szAboutClass;
    if (!RegisterClassEx(&wc))
        return 0;
    wc.lpfnWndProc = Apropos_SplashWndProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    MakeUniqueClassName(szSplashClass);
    wc.lpszClassName = szSplashClass;
    return RegisterClassEx(&wc) != 0;
}

HWND Apropos_ShowSplash(void)
{
    LoadAproposBitmap(APROPOS_SPLASH_BITMAP);
    HWND hwnd =
        CreateWindowEx(WS_EX_TOPMOST, szSplashClass, "", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                       GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, hInstanceMain, nullptr);
    if (hwnd) {
        // WM_TIMER is delivered through the message queue, so the splash stays up longer than the
        // delay if start-up is not yet pumping messages.
        SetTimer(hwnd, 1, APROPOS_SPLASH_MS, nullptr);
        UpdateWindow(hwnd);
        // The rest of the start-up keeps the loop from running for a while:
        // the picture is put on the screen now (nothing is taken from the queue).
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    return hwnd;
}

LRESULT CALLBACK Apropos_SplashWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TIMER) {
        KillTimer(hwnd, 1);
        DestroyWindow(hwnd);
        return 0;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Centred on the screen: a bitmap 640 wide on a screen 1920 wide starts at (1920 - 640) /
        // 2 = 640.
        DrawAproposBitmap(dc, (GetSystemMetrics(SM_CXSCREEN) - iAproposWidth) / 2,
                          (GetSystemMetrics(SM_CYSCREEN) - iAproposHeight) / 2);
        EndPaint(hwnd, &ps);
        return 0;
    }
    bool handled;
    return CommonMessage(hwnd, msg, wParam, lParam, &handled);
}

HWND Apropos_ShowAbout(HWND owner)
{
    // Loaded before the window is created, whose size and position come from the bitmap.
    LoadAproposBitmap(APROPOS_ABOUT_BITMAP);
    HWND hwnd = CreateWindowEx(WS_EX_TOPMOST, szAboutClass, "", WS_POPUP | WS_VISIBLE,
                               (GetSystemMetrics(SM_CXSCREEN) - iAproposWidth) / 2,
                               (GetSystemMetrics(SM_CYSCREEN) - iAproposHeight) / 2, iAproposWidth, iAproposHeight,
                               owner, nullptr, hInstanceMain, nullptr);
    if (hwnd)
        UpdateWindow(hwnd);
    return hwnd;
}

LRESULT CALLBACK Apropos_AboutWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PaintAbout(hwnd);
        return 0;
    }
    bool handled;
    return CommonMessage(hwnd, msg, wParam, lParam, &handled);
}

// Writes one tab-separated line, cut to size if too long; layer must not be null. The number is
// padded to three digits, so layer 7 starts with "007".
void Info_LayerLine(const Layer* layer, char* text, int size)
{
    std::snprintf(text, size_t(size), "%03i\t%i\t%i\t%i\t%i\t%i\t%i", layer->iNum, layer->iNbNode, layer->iNbVector,
                  layer->iNbFacet, layer->iNbObject, CurveCount(layer), layer->iNbCotation);
}

int Info_OpenStatistics(void)
{
    return CommonDialog_DialogBox(hInstanceMain, hInstanceMain, INFO_STATISTICS_DIALOG, Utils_GetBoxOwner(),
                                  StatisticsProc);
}

int Debug_Open(void)
{
    // An open window is kept as it is, with its lines.
    if (hwndDebug)
        return 1;
    iDebugLineCount = 0;
    // Opens at the top left of the drawing area, or of the screen when there is no drawing window.
    POINT origin{0, 0};
    if (hwndDraw)
        ClientToScreen(hwndDraw, &origin);
    hwndDebug =
        CreateOwnerwin(hwndMain, WS_POPUP | WS_VISIBLE, 26, DEBUG_WINDOW_ID, origin.x, origin.y, 200, 400, DebugProc);
    return 1;
}

void Debug_Close(void)
{
    if (!hwndDebug)
        return;
    HWND inner = hwndDebug;
    // Cleared before the window goes, so DebugProc no longer matches the handle during
    // destruction.
    hwndDebug = nullptr;
    DestroyOwnerwin(inner);
}
