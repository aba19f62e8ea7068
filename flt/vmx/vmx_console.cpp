// The report console of the Macintosh filter. The window keeps every line
// written, each character with its colour, wraps them at the console's width
// when painting and keeps the newest lines when the buffer is full. Its
// window text is the report as written, lines joined by "\n".
#include "flt/vmx/vmx_console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/windows.h"

#include "sdk/plugin_entry.h"

namespace {

// text and attr grow together in Append and must keep the same length, since Paint reads attr at
// each index of text.
struct Line {
    std::string text;
    std::vector<unsigned char> attr;  // one per character of text
    int expanded = 0;                 // characters on screen once tabs are expanded
};

// The state of the one console. When open it works in one of three ways: on a terminal, text goes
// straight to stdout and lines stays empty; with a window, lines is kept and painted; windowless,
// lines is kept and nothing is shown.
struct Console {
    bool open = false;
    bool terminal = false;
    HWND window = nullptr;
    int columns = 80;
    int maxLines = 1000;
    int attribute = CONSOLE_GREY;
    std::deque<Line> lines;  // the last one is being written
    // Kept up to date by NewLine and Append rather than recounted, so whatever changes a line must
    // take its old rows off and add the new ones.
    int rows = 0;            // of all lines, each wrapped at `columns`
    int top = 0;             // first shown row
    HFONT font = nullptr;
    int charWidth = 8, charHeight = 16;
};

Console console;
bool windowless = false;
HINSTANCE classInstance = nullptr;  // the module the window class was registered for

// Classic console colours.
COLORREF ColourOf(int index)
{
    // Bit 0 of the index is blue, bit 1 green, bit 2 red and bit 3 the bright half. An attribute
    // holds the text colour in its low four bits and the background above: 0x4F is white on dark
    // red.
    static const COLORREF table[16] = {
        RGB(0, 0, 0),     RGB(0, 0, 128),     RGB(0, 128, 0),     RGB(0, 128, 128),   RGB(128, 0, 0), RGB(128, 0, 128),
        RGB(128, 128, 0), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 255),     RGB(0, 255, 0), RGB(0, 255, 255),
        RGB(255, 0, 0),   RGB(255, 0, 255),   RGB(255, 255, 0),   RGB(255, 255, 255),
    };
    return table[index & 15];
}

// Rounds up: at 80 columns, 80 characters take one row and 81 take two. An empty line still takes
// one. Console_Open keeps columns at 1 or more, so the division holds.
int RowsOf(const Line& line)
{
    return line.expanded == 0 ? 1 : (line.expanded + console.columns - 1) / console.columns;
}

int TotalRows() { return console.rows; }

// Counts whole rows only, and at least one, so that paging moves even in a very flat window.
int VisibleRows()
{
    RECT r{};
    GetClientRect(console.window, &r);
    return std::max(1, static_cast<int>(r.bottom - r.top) / console.charHeight);
}

// Keeps top within the last full page: 100 rows with 30 visible give a last top of 70. With toEnd
// the view jumps there; without it, top is only pulled back when it lies beyond.
void UpdateScroll(bool toEnd)
{
    // Also covers messages that reach the window procedure during creation, before the handle is
    // stored.
    if (!console.window)
        return;
    const int total = TotalRows();
    const int page = VisibleRows();
    const int last = std::max(0, total - page);
    if (toEnd || console.top > last)
        console.top = last;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The bar stops at nMax - nPage + 1, so 99 and a page of 30 give 70, the same limit as above.
    si.nMax = std::max(0, total - 1);
    si.nPage = static_cast<UINT>(page);
    si.nPos = console.top;
    SetScrollInfo(console.window, SB_VERT, &si, TRUE);
}

void Paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client{};
    GetClientRect(hwnd, &client);
    HBRUSH black = CreateSolidBrush(ColourOf(0));
    FillRect(dc, &client, black);
    DeleteObject(black);
    HGDIOBJ oldFont = SelectObject(dc, console.font);
    SetBkMode(dc, OPAQUE);
    // One row more than fits whole, for the row cut by the bottom edge.
    const int page = VisibleRows() + 1;
    int row = 0;
    for (const Line& line : console.lines) {
        const int rows = RowsOf(line);
        // row counts from the start of the buffer. A line wholly above the view is passed over
        // without expanding it.
        if (row + rows <= console.top) {
            row += rows;
            continue;
        }
        if (row >= console.top + page)
            break;
        // Cells of the expanded line, drawn in runs of one attribute.
        std::string cells;
        std::vector<unsigned char> attrs;
        for (size_t i = 0; i < line.text.size(); ++i) {
            // A tab fills up to the next multiple of 8: after 5 cells it adds 3, after 8 it adds
            // 8. Append must count the same way, because the number of rows comes from its
            // expanded width.
            const int width = line.text[i] == '\t' ? 8 - static_cast<int>(cells.size() % 8) : 1;
            cells.append(static_cast<size_t>(width), line.text[i] == '\t' ? ' ' : line.text[i]);
            attrs.insert(attrs.end(), static_cast<size_t>(width), line.attr[i]);
        }
        for (int r = 0; r < rows; ++r, ++row) {
            if (row < console.top)
                continue;
            const int y = (row - console.top) * console.charHeight;
            const size_t from = static_cast<size_t>(r) * static_cast<size_t>(console.columns);
            const size_t to = std::min(cells.size(), from + static_cast<size_t>(console.columns));
            for (size_t i = from; i < to;) {
                size_t j = i;
                while (j < to && attrs[j] == attrs[i])
                    ++j;
                SetTextColor(dc, ColourOf(attrs[i] & 15));
                SetBkColor(dc, ColourOf(attrs[i] >> 4));
                TextOut(dc, static_cast<int>(i - from) * console.charWidth, y, cells.data() + i,
                        static_cast<int>(j - i));
                i = j;
            }
        }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Text ending in a newline leaves an empty last line, so the joined text ends in "\n" as well.
std::string WholeText()
{
    std::string all;
    for (size_t i = 0; i < console.lines.size(); ++i) {
        if (i)
            all += '\n';
        all += console.lines[i].text;
    }
    return all;
}

// Takes any value: negative ones are raised to 0 here and UpdateScroll lowers those past the end.
void ScrollTo(int top)
{
    console.top = std::max(0, top);
    UpdateScroll(false);
    InvalidateRect(console.window, nullptr, TRUE);
}

LRESULT CALLBACK ConsoleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: Paint(hwnd); return 0;
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: UpdateScroll(false); return 0;
    case WM_VSCROLL: {
        const int page = VisibleRows();
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollTo(console.top - 1); break;
        case SB_LINEDOWN: ScrollTo(console.top + 1); break;
        case SB_PAGEUP: ScrollTo(console.top - page); break;
        case SB_PAGEDOWN: ScrollTo(console.top + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(static_cast<short>(HIWORD(wParam))); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(TotalRows()); break;
        default: break;
        }
        return 0;
    }
    // One notch of 120 moves three rows, upwards when positive. Multiplying before dividing keeps
    // smaller steps: a delta of 40 still moves one row.
    case WM_MOUSEWHEEL: ScrollTo(console.top - 3 * static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA); return 0;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(WholeText().size());
    case WM_GETTEXT: {
        char* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0)
            return 0;
        const std::string all = WholeText();
        // wParam counts the closing zero: a buffer of 10 gets at most 9 characters, and the zero
        // is left out of the returned length.
        const size_t n = std::min(all.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(out, all.data(), n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_DESTROY:
        // Closed by the user: what comes next goes nowhere.
        if (console.window == hwnd) {
            console.window = nullptr;
            console.open = false;
            console.lines.clear();
            console.rows = 0;
        }
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The window goes with the module (unloaded, or the program ending): no
// window may outlive its procedure. Registered once the first window stands,
// so that at the program's end it runs before the window machinery it uses
// is torn down.
void CloseAtUnload()
{
    // The window has to go first, since a class can't be unregistered while one of its windows
    // exists.
    Console_Close();
    if (classInstance)
        UnregisterClass(kConsoleClassName, classInstance);
    classInstance = nullptr;
}

bool OpenWindow()
{
    HINSTANCE instance =
        hModuleLib ? hModuleLib : Resources_ModuleOfAddress(reinterpret_cast<const void*>(&ConsoleProc));
    // The class stays registered when a window closes, so later openings skip this step.
    if (!classInstance) {
        WNDCLASS wc{};
        wc.lpfnWndProc = ConsoleProc;
        wc.hInstance = instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kConsoleClassName;
        if (!RegisterClass(&wc))
            return false;
        classInstance = instance;
    }
    console.font = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    // Measured on the screen's context because the window, whose size depends on the result,
    // doesn't exist yet. If measuring fails, the previous cell size stays.
    if (HDC dc = GetDC(nullptr)) {
        HGDIOBJ old = SelectObject(dc, console.font);
        TEXTMETRIC tm{};
        if (GetTextMetrics(dc, &tm) && tm.tmAveCharWidth > 0 && tm.tmHeight > 0) {
            console.charWidth = tm.tmAveCharWidth;
            console.charHeight = tm.tmHeight;
        }
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    }
    const int width =
        console.columns * console.charWidth + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME);
    const int height = 30 * console.charHeight + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYFRAME);
    console.window = CreateWindowEx(0, kConsoleClassName, "Analyse du document Macintosh",
                                    WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, width,
                                    height, nullptr, nullptr, classInstance, nullptr);
    if (!console.window)
        return false;
    UpdateScroll(true);
    // A static initialiser runs once, so reopening the console doesn't register the exit handler
    // again.
    static const bool closeRegistered = std::atexit(CloseAtUnload) == 0;
    (void)closeRegistered;
    return true;
}

// ANSI colours for a console attribute on a terminal.
void TerminalAttribute(int attribute)
{
    // Zero resets the terminal to its own colours instead of selecting black on black.
    // Console_Close relies on this.
    if (attribute == 0) {
        std::fputs("\x1b[0m", stdout);
        return;
    }
    // ANSI has red in bit 0 and blue in bit 2, the reverse of the console, so the two are swapped.
    // 0x4F becomes 97 for the text and 41 for the background.
    auto ansi = [](int c) { return ((c & 4) ? 1 : 0) | ((c & 2) ? 2 : 0) | ((c & 1) ? 4 : 0); };
    const int fg = attribute & 15, bg = (attribute >> 4) & 15;
    std::printf("\x1b[%d;%dm", (fg & 8 ? 90 : 30) + ansi(fg), (bg & 8 ? 100 : 40) + ansi(bg));
}

void NewLine()
{
    console.lines.emplace_back();
    console.rows += 1;
    if (static_cast<int>(console.lines.size()) > console.maxLines) {
        // The rows must come off before the line is dropped, as they are computed from it. The
        // limit counts lines as written, not wrapped rows.
        console.rows -= RowsOf(console.lines.front());
        console.lines.pop_front();
    }
}

void Append(const char* text)
{
    // A fresh console has no line yet, and back() below needs one.
    if (console.lines.empty())
        NewLine();
    for (const char* p = text; *p; ++p) {
        if (*p == '\r')
            continue;
        if (*p == '\n') {
            NewLine();
            continue;
        }
        Line& line = console.lines.back();
        // Taken off with the old width and added again with the new one: at 80 columns the 81st
        // character turns one row into two.
        console.rows -= RowsOf(line);
        line.text += *p;
        line.attr.push_back(static_cast<unsigned char>(console.attribute));
        line.expanded = *p == '\t' ? (line.expanded / 8 + 1) * 8 : line.expanded + 1;
        console.rows += RowsOf(line);
    }
}

}  // namespace

int Console_Open(int columns, int lines)
{
    // An earlier console is closed before the state is reset, so a terminal gets its colours back
    // and an old window goes.
    Console_Close();
    console.columns = std::max(1, columns);
    console.maxLines = std::max(1, lines);
    console.attribute = CONSOLE_GREY;
    console.lines.clear();
    console.rows = 0;
    console.top = 0;
    console.terminal = !windowless && isatty(STDOUT_FILENO) == 1;
    // Columns and rows are set by now, as the window's size and scroll bar depend on them. On
    // failure open stays false and later writes are dropped.
    if (!console.terminal && !windowless && !OpenWindow())
        return 0;
    console.open = true;
    return 1;
}

// May be called at any time, also when nothing is open. The kept lines are lost with the console.
void Console_Close()
{
    if (console.terminal && console.open) {
        TerminalAttribute(0);
        std::fflush(stdout);
    }
    console.open = false;
    console.terminal = false;
    if (console.window) {
        HWND window = console.window;
        // Cleared before the window is destroyed so that WM_DESTROY doesn't take this for a
        // closing by the user.
        console.window = nullptr;
        DestroyWindow(window);
    }
    console.lines.clear();
    console.rows = 0;
}

// Takes effect at the next Console_Open; a console already open stays as it is.
void Console_SetWindowless(bool on) { windowless = on; }

int Console_IsOpen() { return console.open ? 1 : 0; }

// Colours what is written afterwards, not the text already there. Console_Open goes back to grey,
// so a colour has to be set after opening.
void Console_SetAttribute(int attribute)
{
    console.attribute = attribute & 0xFF;
    if (console.open && console.terminal)
        TerminalAttribute(console.attribute);
}

void Console_Write(const char* text)
{
    if (!console.open || !text)
        return;
    if (console.terminal) {
        std::fputs(text, stdout);
        std::fflush(stdout);
        return;
    }
    Append(text);
    if (console.window) {
        // Each write brings the view back to the newest rows, even if the user had scrolled up.
        UpdateScroll(true);
        InvalidateRect(console.window, nullptr, FALSE);
    }
}

namespace {

void WriteV(const char* format, va_list args)
{
    char buffer[1024];
    va_list copy;
    // The first vsnprintf uses up args, so the second pass for long text needs its own copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // The result is the full length without the zero: 1023 characters still fit the buffer, 1024
    // need a string of 1025. A negative result writes nothing.
    if (n >= 0 && static_cast<size_t>(n) >= sizeof buffer) {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, copy);
        Console_Write(big.c_str());
    } else if (n >= 0) {
        Console_Write(buffer);
    }
    va_end(copy);
}

}  // namespace

void Console_Printf(const char* format, ...)
{
    if (!console.open)
        return;
    va_list args;
    va_start(args, format);
    WriteV(format, args);
    va_end(args);
}

void Console_PrintfIn(int attribute, const char* format, ...)
{
    // The attribute stays in force after the call, until another is set.
    Console_SetAttribute(attribute);
    if (!console.open)
        return;
    va_list args;
    va_start(args, format);
    WriteV(format, args);
    va_end(args);
}
