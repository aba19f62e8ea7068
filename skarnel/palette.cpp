// The program's colours: RGB and HLS on the library's 0..252 scale, the
// default and empty 256-entry palettes, and the colour picker, a pop-up grid
// of the entries with its own loop that ends on XMSG_ENDLOOP.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "skarnel/internal.h"

using namespace skarnel;

namespace {

// Hue, lightness and saturation all run from 0 to this value. It divides by six, so each sixth of
// the hue circle is exactly 42 units, with red at 0, green at 84 and blue at 168.
constexpr int kHlsMax = 252;

// Turns a palette-relative COLORREF into plain RGB, so the arithmetic below sees real channel
// values. An index reference (0x01000000) gives black when there is no palette or no such entry. A
// palette-RGB one (0x02000000) gives the nearest entry, or its own RGB bits when there is no
// palette.
COLORREF resolve(COLORREF colour)
{
    PALETTEENTRY e{};
    if (colour & 0x01000000) {
        if (hPalette && GetPaletteEntries(hPalette, colour & 0xFFFF, 1, &e))
            return RGB(e.peRed, e.peGreen, e.peBlue);
        return 0;
    }
    if (colour & 0x02000000) {
        if (!hPalette)
            return colour & 0xFFFFFF;
        UINT i = GetNearestPaletteIndex(hPalette, colour & 0xFFFFFF);
        if (GetPaletteEntries(hPalette, i, 1, &e))
            return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return colour & 0xFFFFFF;
}

// Expects plain RGB, so callers with palette references go through resolve first. Divisions add
// half the divisor to round. Pure red has mx 255 and mn 0, which gives l = 64515 / 510 = 126, s =
// 252 and h = 42 - 42 = 0.
void rgbToHls(COLORREF c, int* H, int* L, int* S)
{
    const int R = GetRValue(c), G = GetGValue(c), B = GetBValue(c);
    const int mx = std::max({R, G, B}), mn = std::min({R, G, B});
    const int l = ((mx + mn) * kHlsMax + 255) / 510;
    int h, s;
    if (mx == mn) {
        s = 0;
        // A grey has no hue. This value is a placeholder that Palette_HLStoRGB ignores because the
        // saturation is 0.
        h = 168;
    } else {
        const int d = mx - mn;
        if (l <= kHlsMax / 2)
            s = (d * kHlsMax + (mx + mn) / 2) / (mx + mn);
        else
            s = (d * kHlsMax + (510 - mx - mn) / 2) / (510 - mx - mn);
        // Distance of each channel from the largest one, scaled so that the full spread d is 42,
        // one sixth of the circle.
        const int rd = ((mx - R) * 42 + d / 2) / d;
        const int gd = ((mx - G) * 42 + d / 2) / d;
        const int bd = ((mx - B) * 42 + d / 2) / d;
        if (R == mx)
            h = bd - gd;
        else if (G == mx)
            h = 84 + rd - bd;
        else
            h = 168 + gd - rd;
        // Reds that lean to blue come out negative: magenta gives 0 - 42 and wraps to 210.
        if (h < 0)
            h += kHlsMax;
        if (h > kHlsMax)
            h -= kHlsMax;
    }
    *H = h;
    *L = l;
    *S = s;
}

// Value of one channel at hue h: it climbs from m1 to m2 over the first sixth, stays at m2 for two
// sixths, falls back over the next and rests at m1. Callers shift the hue by 84 either way, so for
// hues of 0..252 a single wrap is enough.
int Palette_HueToRGB(int m1, int m2, int h)
{
    if (h < 0)
        h += kHlsMax;
    if (h > kHlsMax)
        h -= kHlsMax;
    if (h < 42)
        return m1 + ((m2 - m1) * h + 21) / 42;
    if (h < 126)
        return m2;
    if (h < 168)
        return m1 + ((m2 - m1) * (168 - h) + 21) / 42;
    return m1;
}

// Sixteen shades of a colour: eight from near black up to it, eight from it
// up to near white.
void Palette_AddRamp(std::vector<COLORREF>& colours, COLORREF colour)
{
    // Only hue and saturation are taken from the colour; its own lightness is not used. The shades
    // have lightness 13 to 107, then 133 to 227.
    int h, l, s;
    rgbToHls(colour, &h, &l, &s);
    for (int k = 1; k <= 8; ++k)
        colours.push_back(Palette_HLStoRGB(h, MulDiv(120, k, 9), s));
    for (int k = 1; k <= 8; ++k)
        colours.push_back(Palette_HLStoRGB(h, 120 + MulDiv(120, k, 9), s));
}

// Builds a full palette from the list: missing entries become black and those past 256 are
// ignored. The caller owns the returned handle.
HPALETTE makePalette(const std::vector<COLORREF>& colours)
{
    // LOGPALETTE ends in a variable-length array, so it is laid over a byte block large enough for
    // all 256 entries.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        COLORREF c = i < static_cast<int>(colours.size()) ? colours[i] : 0;
        lp->palPalEntry[i] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    return CreatePalette(lp);
}

// ---- the picker --------------------------------------------------------------------

struct Picker {
    // Size of the coloured part of a cell. Cells repeat every cw + 1 and ch + 1 pixels, which
    // leaves a one-pixel line between them.
    int cw = 21, ch = 21;
    // The cell that carries the focus frame; both are -1 when the mouse is off the grid.
    int col = -1, row = -1;
    // The entry picked, or -1 as long as no cell has been clicked.
    int result = -1;
    HWND window = nullptr;
} picker;

// Frames tile the grid without gaps or overlap, so a point lies in one cell at most. With 21-pixel
// cells, column 2 spans x from 44 up to, but not including, 66.
RECT cellFrame(int c, int r)
{
    return {(picker.cw + 1) * c, (picker.ch + 1) * r, (picker.cw + 1) * (c + 1), (picker.ch + 1) * (r + 1)};
}

// DrawFocusRect inverts pixels, so a second call for the same cell removes the frame. Each draw
// must therefore be paired with one erase at the same position.
void drawFocus(HWND hwnd, int c, int r)
{
    if (c < 0 || r < 0)
        return;
    HDC dc = GetDC(hwnd);
    RECT f = cellFrame(c, r);
    DrawFocusRect(dc, &f);
    ReleaseDC(hwnd, dc);
}

void Palette_OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && hPalette) {
        HPALETTE oldPal = SelectPalette(dc, hPalette, FALSE);
        // The palette has to be selected and realized before the PALETTEINDEX brushes below are
        // used, since they refer to its entries.
        RealizePalette(dc);
        HGDIOBJ oldFont = SelectObject(dc, res.statusFont);
        SetBkMode(dc, TRANSPARENT);
        for (int c = 0; c < 16; ++c)
            for (int r = 0; r < 16; ++r) {
                const int index = c * 16 + r;
                RECT cell{(picker.cw + 1) * c + 1, (picker.ch + 1) * r + 1, (picker.cw + 1) * c + picker.cw + 1,
                          (picker.ch + 1) * r + picker.ch + 1};
                HBRUSH b = CreateSolidBrush(PALETTEINDEX(index));
                FillRect(dc, &cell, b);
                DeleteObject(b);
                // Entry numbers are drawn only in the large grid; the small cells have no room for
                // them.
                if (picker.cw == 21) {
                    const bool dark = Palette_ColorUnderLevel(PALETTEINDEX(index), 128) == 1;
                    SetTextColor(dc, GetNearestColor(dc, dark ? RGB(255, 255, 255) : RGB(0, 0, 0)));
                    char text[8];
                    snprintf(text, sizeof text, "%i", index);
                    DrawText(dc, text, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                }
            }
        SelectObject(dc, oldFont);
        SelectPalette(dc, oldPal, FALSE);
        // The fills above have painted over the focus frame. It is put back because the next mouse
        // move inverts it to erase it, and would otherwise draw a stray one.
        if (picker.col >= 0) {
            RECT f = cellFrame(picker.col, picker.row);
            DrawFocusRect(dc, &f);
        }
    }
    EndPaint(hwnd, &ps);
}

void Palette_OnMouseMove(HWND hwnd, int x, int y)
{
    int fc = -1, fr = -1;
    for (int c = 0; c < 16 && fc < 0; ++c)
        for (int r = 0; r < 16; ++r) {
            RECT f = cellFrame(c, r);
            if (x >= f.left && x < f.right && y >= f.top && y < f.bottom) {
                fc = c;
                fr = r;
                break;
            }
        }
    if (fc == picker.col && fr == picker.row)
        return;
    // Must run while picker still holds the old cell, as the frame is erased by drawing it there
    // again.
    drawFocus(hwnd, picker.col, picker.row);  // erase
    picker.col = fc;
    picker.row = fr;
    drawFocus(hwnd, fc, fr);
}

void Palette_OnLButtonUp(HWND hwnd)
{
    // A release outside the grid leaves the result at -1, so the picker closes without a choice.
    // Column 3, row 5 gives entry 53.
    if (picker.col >= 0 && picker.row >= 0) {
        ReleaseCapture();
        picker.result = picker.col * 16 + picker.row;
    }
    // Fetched before the window is destroyed, because its parents cannot be asked for afterwards.
    HWND parent = GetParent(GetParent(hwnd));
    DestroyOwnerwin(hwnd);
    picker.window = nullptr;
    // With a null window the message goes to this thread's own queue, where the loop in Palette
    // still receives it.
    PostMessage(IsWindow(parent) ? parent : nullptr, XMSG_ENDLOOP, 0, 0);
}

LRESULT Palette_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd != picker.window)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT: Palette_OnPaint(hwnd); return 0;
    case WM_MOUSEMOVE:
        // The coordinates are signed: with the mouse captured, positions left of or above the
        // window are negative, and unsigned words would turn -5 into 65531.
        Palette_OnMouseMove(hwnd, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP: Palette_OnLButtonUp(hwnd); return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The inner child is created inside CreateOwnerwin, before the picker knows
// its handle: the first message it gets names it.
LRESULT Palette_InnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!picker.window && GetDlgCtrlID(hwnd) == 1 && msg == WM_CREATE)
        picker.window = hwnd;
    return Palette_WndProc(hwnd, msg, wParam, lParam);
}

}  // namespace

int Palette_RGBtoHLS(COLORREF colour, int* hue, int* lightness, int* saturation)
{
    int h, l, s;
    rgbToHls(resolve(colour), &h, &l, &s);
    // A pointer of -1 asks for that component as the return value; nothing is then written through
    // the other pointers. If several are -1, the first in argument order wins. In the ordinary
    // case null pointers are skipped and the result is 1.
    if (hue == reinterpret_cast<int*>(-1))
        return h;
    if (lightness == reinterpret_cast<int*>(-1))
        return l;
    if (saturation == reinterpret_cast<int*>(-1))
        return s;
    if (hue)
        *hue = h;
    if (lightness)
        *lightness = l;
    if (saturation)
        *saturation = s;
    return 1;
}

// Expects all three values in 0..252. m2 and m1 are the largest and smallest channel, and each
// channel reads its value a third of the circle apart. For (0, 126, 252), m2 is 252 and m1 is 0,
// which gives RGB(255, 0, 0).
COLORREF Palette_HLStoRGB(int hue, int lightness, int saturation)
{
    if (saturation == 0) {
        int v = lightness * 255 / kHlsMax;
        return RGB(v, v, v);
    }
    int m2 = lightness <= kHlsMax / 2 ? (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
                                      : lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
    int m1 = 2 * lightness - m2;
    int r = (Palette_HueToRGB(m1, m2, hue + 84) * 255 + kHlsMax / 2) / kHlsMax;
    int g = (Palette_HueToRGB(m1, m2, hue) * 255 + kHlsMax / 2) / kHlsMax;
    int b = (Palette_HueToRGB(m1, m2, hue - 84) * 255 + kHlsMax / 2) / kHlsMax;
    return RGB(r, g, b);
}

// The level is on the 0..252 lightness scale and the comparison is strict. Mid-grey 128 has
// lightness 126 and so counts as under 128.
int Palette_ColorUnderLevel(COLORREF colour, int level)
{
    int h, l, s;
    rgbToHls(resolve(colour), &h, &l, &s);
    return l < level ? 1 : 0;
}

HPALETTE Palette_DefaultPalette(void)
{
    // The order matters: the colour at index n, from 2 on, gets its ramp in entries 16n to 16n +
    // 15, which is column n of the picker.
    static const COLORREF fixed[16] = {RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 0, 0),   RGB(0, 255, 0),
                                       RGB(0, 0, 255),     RGB(0, 255, 255),   RGB(255, 0, 255), RGB(255, 255, 0),
                                       RGB(255, 62, 6),    RGB(62, 124, 0),    RGB(18, 56, 95),  RGB(255, 184, 118),
                                       RGB(153, 248, 255), RGB(173, 142, 174), RGB(128, 1, 1),   RGB(128, 32, 15)};
    std::vector<COLORREF> colours(fixed, fixed + 16);
    int h, l, s;
    rgbToHls(RGB(0, 0, 0), &h, &l, &s);
    // Black has saturation 0, so these are sixteen greys. With the fixed colours and fourteen
    // ramps of sixteen they fill the 256 entries exactly.
    for (int k = 1; k <= 16; ++k)
        colours.push_back(Palette_HLStoRGB(h, MulDiv(240, k, 17), s));
    for (int base = 2; base <= 15; ++base)
        Palette_AddRamp(colours, fixed[base]);
    return makePalette(colours);
}

HPALETTE Palette_EmptyPalette(void)
{
    return makePalette({RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                        RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 0)});
}

// Returns the chosen entry, or -1 when nothing was picked or the window could not be made. The
// palette passed in replaces the global hPalette and stays there after the call.
int Palette(HWND owner, int large, HPALETTE palette, int current)
{
    picker = Picker{};
    hPalette = palette;
    POINT cursor;
    GetCursorPos(&cursor);
    picker.cw = picker.ch = large == 1 ? 21 : 10;
    const int size = 16 * picker.cw + 25;
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    // Moves the window left or up when it would run past the right or bottom edge of the work
    // area.
    const int x = std::min<int>(cursor.x, work.right - size);
    const int y = std::min<int>(cursor.y, work.bottom - size);
    HWND inner = CreateOwnerwin(owner, WS_POPUP | WS_VISIBLE, 0, -1, x, y, size, size, Palette_InnerProc);
    if (!inner)
        return -1;
    picker.window = inner;
    // Column by sixteens, row by the remainder: the grid runs down the columns.
    picker.col = current / 16;
    // Entry 35 is column 2, row 3.
    picker.row = current % 16;
    // Paints at once, with the current cell already framed. The cursor is then moved into that
    // same cell, so the mouse move that follows changes nothing.
    UpdateWindow(inner);
    RECT f = cellFrame(picker.col, picker.row);
    POINT p{f.left + picker.cw / 2, f.top + picker.ch / 2};
    ClientToScreen(inner, &p);
    SetCursorPos(p.x, p.y);
    // Capture brings moves and releases outside the window here too, so a click elsewhere closes
    // the picker.
    SetCapture(inner);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
        if (msg.message == XMSG_ENDLOOP)
            break;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // This loop has swallowed the quit message, so it is posted again for the loop outside.
    if (msg.message == WM_QUIT)
        PostQuitMessage(static_cast<int>(msg.wParam));
    if (IsWindow(inner))
        DestroyOwnerwin(inner);
    picker.window = nullptr;
    return picker.result;
}
