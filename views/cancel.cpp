// The progress window: one at a time, an owner window of the user-interface
// library with one text line and a Cancel button. The worker polls GetCancel
// while it pumps messages; the gauge lives in the status bar.
#include "views/cancel.h"

#include <algorithm>

#include "skarnel/skarnel.h"

#include "sdk/velmora_model.h"

#include "views/appwindow.h"

HWND hwndCancel = nullptr;
int bCancel = 0;

namespace {

// The three lines of text; the first shows the progress message.
constexpr int kTextId = 300, kTextLine2 = 302, kTextLine3 = 303;
constexpr int kHeight = 120;

HBRUSH LightGray()
{
    if (hbrLtGray)
        return hbrLtGray;
    return static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
}

LRESULT StatusMessage(UINT msg, WPARAM part, LPARAM value)
{
    if (!hwndStatus)
        return 0;
    return SendMessage(hwndStatus, msg, part, value);
}

bool AddControl(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id)
{
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                          reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), GetModuleHandle(nullptr),
                          nullptr) != nullptr;
}

LRESULT CALLBACK CancelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        bCancel = 0;
        RECT client;
        GetClientRect(hwnd, &client);
        const int w = client.right - client.left;
        const int textX = int(0.1 * w) / 2, textW = int(0.9 * w);
        const int lines[3] = {kTextId, kTextLine2, kTextLine3};
        for (int i = 0; i < 3; ++i)
            if (!AddControl(hwnd, "Static", "", SS_LEFT, textX, 10 + 20 * i, textW, 18, lines[i]))
                return -1;
        if (!AddControl(hwnd, "Button", LS(25400), BS_PUSHBUTTON | WS_TABSTOP, int(0.4 * w) / 2, 70, int(0.6 * w), 25,
                        IDCANCEL))
            return -1;
        return 0;
    }
    case WM_DESTROY:
        if (hwnd == hwndCancel)
            hwndCancel = nullptr;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, LightGray());
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        // The window stays until the worker sees the flag and closes it.
        if (LOWORD(wParam) == IDCANCEL)
            bCancel = 1;
        return 0;
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, RGB(192, 192, 192));
        SetTextColor(dc, RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(LightGray());
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

int Cancel_WindowWidth(int textLength)
{
    if (textLength <= 0)
        return 200;
    const int wanted = int(textLength * 8 * 1.2);
    return std::max(200, std::min(wanted, GetSystemMetrics(SM_CXSCREEN)));
}

void CreateCancel(HWND owner, int textLength)
{
    // One progress window at a time: a second request replaces the first
    // rather than leaving an orphan nobody can close.
    if (hwndCancel)
        DestroyCancel();
    const int width = Cancel_WindowWidth(textLength);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - 80) / 2;
    bCancel = 0;
    hwndCancel = CreateOwnerwin(owner, WS_POPUP | WS_VISIBLE, 2, -1, x, y, width, kHeight, CancelProc);
    // Without a window nothing would switch the pane back to its text.
    if (hwndCancel)
        StatusMessage(XSB_SETGAUGE, STATUS_PROMPT, 1);
}

void SetCancelText(const char* text)
{
    if (hwndCancel)
        SetDlgItemText(hwndCancel, kTextId, text ? text : "");
}

int SetCancelPos(int percent)
{
    const int position = std::clamp(percent, 0, 100);
    return int(StatusMessage(XSB_SETGAUGEPOS, STATUS_PROMPT, MAKELONG(position, 1)));
}

int GetCancel(void) { return bCancel; }

int DestroyCancel(void)
{
    if (!hwndCancel)
        return 0;
    DestroyOwnerwin(hwndCancel);
    hwndCancel = nullptr;
    return int(StatusMessage(XSB_SETGAUGE, STATUS_PROMPT, 0));
}
