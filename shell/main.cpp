// The main window: the frame that hosts the drawing window and every bar.
// Start-up here is the smallest that shows the frame: the full start-up
// sequence (preferences, plug-ins, the user-interface library, the drawing
// window) joins as those pieces are built.
#include "shell/main.h"

#include "skarnel/skarnel.h"

HWND hwndMain = nullptr;
HWND hwndStatus = nullptr;
int iNbScreenTextLines = 0;
HFONT hfontSmall = nullptr;
HFONT hfontSansSerif = nullptr;
HINSTANCE hInstanceMain = nullptr;

static const char kMainClass[] = "Velmora NT";

LRESULT Main_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY:
            if (hwnd == hwndMain) hwndMain = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

static bool Main_RegisterClass(HINSTANCE instance) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = Main_WndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(16 /* COLOR_BTNSHADOW */ + 1));
    wc.lpszClassName = kMainClass;
    return RegisterClassEx(&wc) != 0;
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    hInstanceMain = instance;
    // The user-interface library's load-time work: without it the program can't start.
    if (!Skarnel_Init()) return 0;
    if (!Main_RegisterClass(instance)) return 0;
    hwndMain = CreateWindowEx(0, kMainClass, "Velmora NT", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (!hwndMain) return 0;
    const int width = 640, height = 480;
    SetWindowPos(hwndMain, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(hwndMain, showCommand);
    UpdateWindow(hwndMain);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return 0;
}
