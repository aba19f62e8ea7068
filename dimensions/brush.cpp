// Brush patterns of fills and their picker. The picker is an owner window
// of the user-interface library with a loop of its own, like the colour
// picker: a grid of all 256 patterns, the hovered cell marked with a focus
// rectangle, and the choice made by releasing the button over a cell.
#include "dimensions/brush.h"

#include <algorithm>

#include "skarnel/skarnel.h"

#include "model/utils.h"

#include "views/appwindow.h"

namespace {

constexpr int kTile = 8;
// Cells start every 22 pixels: 21 of cell and one of gap.
constexpr int kStep = BRUSH_CELL + 1;
constexpr int kSize = BRUSH_GRID * BRUSH_CELL + 25;

HBITMAP hbmpStrip = nullptr;

// Column and row are the marked cell, -1 when there is none. The result stays -1 until the button
// is released over a cell, so each other way out reports no choice.
struct Picker {
    HWND window = nullptr;
    int column = -1;
    int row = -1;
    int result = -1;
};
// The window procedure reaches its state through this one object, so only one picker can run at a
// time.
Picker picker;

HINSTANCE Module() { return Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Brush_MakePatternBrush)); }

RECT CellRect(int column, int row)
{
    // Right and bottom are exclusive: column 2 spans x = 45 to 65, with right = 66, and column 3
    // starts at 67.
    return RECT{column * kStep + 1, row * kStep + 1, column * kStep + 1 + BRUSH_CELL, row * kStep + 1 + BRUSH_CELL};
}

// DrawFocusRect inverts pixels, so the same call draws a mark and takes it away. Calls must
// therefore come in pairs for a cell, with the state in picker telling which mark is on screen.
void Focus(HWND hwnd, int column, int row)
{
    if (column < 0 || row < 0)
        return;
    HDC dc = GetDC(hwnd);
    RECT r = CellRect(column, row);
    DrawFocusRect(dc, &r);
    ReleaseDC(hwnd, dc);
}

void OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT all;
    GetClientRect(hwnd, &all);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    for (int c = 0; c < BRUSH_GRID; c++)
        for (int r = 0; r < BRUSH_GRID; r++) {
            HBRUSH brush = Brush_MakePatternBrush(Brush_PatternOfCell(c, r));
            if (!brush)
                continue;
            RECT cell = CellRect(c, r);
            FillRect(dc, &cell, brush);
            DeleteObject(brush);
        }
    // The fill above wiped the old mark; it is drawn again so that the next Focus call on this
    // cell erases it rather than drawing it.
    if (picker.column >= 0 && picker.row >= 0) {
        RECT r = CellRect(picker.column, picker.row);
        DrawFocusRect(dc, &r);
    }
    EndPaint(hwnd, &ps);
}

void OnMouseMove(HWND hwnd, int x, int y)
{
    int column, row;
    // The gaps between cells count as outside, so the mark goes off while the pointer crosses one.
    if (!Brush_CellAt(x, y, &column, &row)) {
        Focus(hwnd, picker.column, picker.row);
        picker.column = picker.row = -1;
        return;
    }
    if (column == picker.column && row == picker.row)
        return;
    // The old mark must go before its column and row are overwritten.
    Focus(hwnd, picker.column, picker.row);
    picker.column = column;
    picker.row = row;
    Focus(hwnd, column, row);
}

void OnLButtonUp(HWND hwnd)
{
    // A release outside the cells leaves the result at -1 but still closes the picker.
    if (picker.column >= 0 && picker.row >= 0) {
        ReleaseCapture();
        picker.result = Brush_PatternOfCell(picker.column, picker.row);
    }
    DestroyOwnerwin(hwnd);
    picker.window = nullptr;
    // The picker's window is gone: the end goes to the thread.
    PostMessage(nullptr, BRUSH_PICKER_DONE, 0, 0);
}

LRESULT CALLBACK PickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Messages arrive while CreateOwnerwin is still running, before Brush_ChoosePattern knows the
    // handle; WM_CREATE supplies it early.
    if (!picker.window && msg == WM_CREATE)
        picker.window = hwnd;
    if (hwnd != picker.window)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_MOUSEMOVE:
        // With the mouse captured, positions left of or above the window are negative; the cast to
        // short keeps the sign.
        OnMouseMove(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP: OnLButtonUp(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

extern "C" HBITMAP Brush_GetPatternStrip(void)
{
    // The strip loaded at start-up, or the same bitmap when there was none.
    if (hbmpFillPatterns)
        return hbmpFillPatterns;
    if (!hbmpStrip)
        hbmpStrip = LoadBitmap(Module(), MAKEINTRESOURCE(BRUSH_STRIP_BITMAP));
    return hbmpStrip;
}

extern "C" HBRUSH Brush_MakePatternBrush(int n)
{
    HBITMAP strip = Brush_GetPatternStrip();
    if (!strip || n < 0 || n >= BRUSH_NB_PATTERN)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP tile = CreateCompatibleBitmap(screen, kTile, kTile);
    HGDIOBJ oldFrom = SelectObject(from, strip);
    HGDIOBJ oldTo = SelectObject(to, tile);
    // The strip has 32 tiles a row: pattern 37 is at column 5, row 1, so the copy starts at pixel
    // (40, 8).
    BitBlt(to, 0, 0, kTile, kTile, from, (n % 32) * kTile, (n / 32) * kTile, SRCCOPY);
    SelectObject(to, oldTo);
    SelectObject(from, oldFrom);
    // The tile had to leave its context first. The brush keeps its own copy of the pixels, so the
    // tile can be deleted next.
    HBRUSH brush = CreatePatternBrush(tile);
    DeleteObject(tile);
    DeleteDC(to);
    DeleteDC(from);
    ReleaseDC(nullptr, screen);
    return brush;
}

// Patterns run down the columns: column 2, row 5 is pattern 37. Brush_ChoosePattern inverts this
// with 37 / 16 = 2 and 37 % 16 = 5.
extern "C" int Brush_PatternOfCell(int column, int row) { return row + BRUSH_GRID * column; }

extern "C" int Brush_CellAt(int x, int y, int* column, int* row)
{
    *column = *row = -1;
    // Without this test x = 0 would pass as column 0, since -1 / 22 truncates to 0.
    if (x < 1 || y < 1)
        return 0;
    // x = 44 gives column 1 with remainder 21, which is the gap; x = 45 gives column 2 with
    // remainder 0.
    int c = (x - 1) / kStep, r = (y - 1) / kStep;
    if (c >= BRUSH_GRID || r >= BRUSH_GRID || (x - 1) % kStep >= BRUSH_CELL || (y - 1) % kStep >= BRUSH_CELL)
        return 0;
    *column = c;
    *row = r;
    return 1;
}

extern "C" POINT Brush_PickerPosition(POINT pointer, const RECT* work)
{
    return POINT{std::min<LONG>(pointer.x, work->right - kSize), std::min<LONG>(pointer.y, work->bottom - kSize)};
}

extern "C" int Brush_ChoosePattern(HWND owner, int current)
{
    picker = Picker{};
    POINT cursor;
    GetCursorPos(&cursor);
    RECT work;
    GetWorkAreaRect(&work);
    const POINT at = Brush_PickerPosition(cursor, &work);
    HWND inner = CreateOwnerwin(owner, WS_POPUP | WS_VISIBLE, 0, -1, at.x, at.y, kSize, kSize, PickerProc);
    if (!inner)
        return -1;
    picker.window = inner;
    if (current >= 0 && current < BRUSH_NB_PATTERN) {
        picker.column = current / BRUSH_GRID;
        picker.row = current % BRUSH_GRID;
    }
    // Painted at once, with the current pattern's mark, before the pointer is moved onto that
    // cell; the mouse move that follows then finds nothing to change.
    UpdateWindow(inner);
    if (picker.column >= 0) {
        RECT cell = CellRect(picker.column, picker.row);
        POINT centre{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
        ClientToScreen(inner, &centre);
        SetCursorPos(centre.x, centre.y);
    }
    // Capture brings in the button's release even when it happens outside the window.
    SetCapture(inner);
    MSG msg{};
    while (GetMessage(&msg, nullptr, 0, 0)) {
        // A thread message has no window, so DispatchMessage could not deliver it; it is caught
        // here.
        if (msg.message == BRUSH_PICKER_DONE && !msg.hwnd)
            break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // This loop consumed the quit message; posting it again lets the caller's loop end too.
    if (msg.message == WM_QUIT)
        PostQuitMessage(static_cast<int>(msg.wParam));
    // Still open when the loop ended by WM_QUIT instead of by the button.
    if (picker.window && IsWindow(picker.window))
        DestroyOwnerwin(picker.window);
    picker.window = nullptr;
    return picker.result;
}
