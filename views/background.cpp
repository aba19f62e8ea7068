// Background fills of the views. Colours come from the user-interface
// library's palette; on a palette display every computed colour is replaced
// by the nearest palette entry so that the fill does not dither.
#include "views/background.h"

#include "skarnel/skarnel.h"

#include "views/appwindow.h"
#include "views/pov.h"

namespace {

// The hatching patterns are drawn by a module above the views; start-up
// hands its brush maker in.
HBRUSH (*pMakePatternBrush)(int index) = nullptr;

bool TrueColour() { return bTrueColour; }

// A PALETTEINDEX value is looked up in the palette selected into the device context, so the result
// matches only if the caller has hPalette selected there.
COLORREF Shown(COLORREF colour)
{
    if (TrueColour() || !hPalette)
        return colour;
    return PALETTEINDEX(static_cast<WORD>(GetNearestPaletteIndex(hPalette, colour)));
}

// Writes the colour only on success. An index within 0 to 255 but past the palette's real size
// fails too, because GetPaletteEntries then does not return 1.
bool Entry(int index, COLORREF* colour)
{
    PALETTEENTRY e{};
    if (!hPalette || index < 0 || index > 255 || GetPaletteEntries(hPalette, static_cast<UINT>(index), 1, &e) != 1)
        return false;
    *colour = RGB(e.peRed, e.peGreen, e.peBlue);
    return true;
}

void Row(HDC dc, int left, int right, int y, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, Shown(colour));
    if (!pen)
        return;
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, left, y, nullptr);
    // LineTo leaves out its end point, so the row covers left to right - 1, just as FillRect
    // treats a rectangle.
    LineTo(dc, right, y);
    // The pen must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Uses the colour as given; callers map it for palette displays first.
void FillSolid(HDC dc, const RECT* rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush)
        return;
    FillRect(dc, rect, brush);
    DeleteObject(brush);
}

// Copies the clipboard picture: centred at its size, or stretched over the
// rectangle. `scale` (the rectangle against the window it stands for) shrinks
// the centred picture as the window's would look at that size.
void ClipboardPicture(HDC dc, const RECT* rect, bool stretch, const SIZE* scale)
{
    // Fails while another window holds the clipboard, and then nothing is painted.
    if (!OpenClipboard(nullptr))
        return;
    // Both handles belong to the clipboard: they are not deleted here and are used only until
    // CloseClipboard.
    HBITMAP bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    HPALETTE palette = static_cast<HPALETTE>(GetClipboardData(CF_PALETTE));
    BITMAP info{};
    if (bitmap && GetObject(bitmap, sizeof info, &info)) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, bitmap);
        HPALETTE oldPalette = nullptr;
        if (palette) {
            oldPalette = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
        }
        const int w = rect->right - rect->left, h = rect->bottom - rect->top;
        if (stretch) {
            StretchBlt(dc, rect->left, rect->top, w, h, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
        } else if (scale && scale->cx > 0 && scale->cy > 0) {
            // A bitmap 400 wide, drawn in a rectangle 200 wide that stands for a window of 800,
            // becomes 400 * 200 / 800 = 100 wide and starts 50 from the left.
            const int sw = MulDiv(info.bmWidth, w, scale->cx), sh = MulDiv(info.bmHeight, h, scale->cy);
            StretchBlt(dc, rect->left + (w - sw) / 2, rect->top + (h - sh) / 2, sw, sh, source, 0, 0, info.bmWidth,
                       info.bmHeight, SRCCOPY);
        } else {
            BitBlt(dc, rect->left + (w - info.bmWidth) / 2, rect->top + (h - info.bmHeight) / 2, info.bmWidth,
                   info.bmHeight, source, 0, 0, SRCCOPY);
        }
        if (oldPalette) {
            SelectPalette(dc, oldPalette, FALSE);
            RealizePalette(dc);
        }
        SelectObject(source, old);
        DeleteDC(source);
    }
    CloseClipboard();
}

}  // namespace

// The graded kinds keep the palette colour's hue and saturation and replace its lightness row by
// row. An index without a palette entry paints nothing.
void Shade_FillBackground(HDC dc, const RECT* rect, int index, int kind)
{
    if (!dc || !rect)
        return;
    COLORREF colour;
    if (!Entry(index, &colour))
        return;
    int h, l, s;
    Palette_RGBtoHLS(colour, &h, &l, &s);
    if (kind == 0) {
        FillSolid(dc, rect, TrueColour() ? PALETTEINDEX(static_cast<WORD>(index)) : Shown(colour));
        return;
    }
    if (kind != 1 && kind != 2)
        return;
    const int height = rect->bottom - rect->top;
    if (height <= 0)
        return;
    for (int y = rect->top; y < rect->bottom; ++y) {
        // For a height of 100, kind 1 runs from 0 on the first row to 237 on the last, and kind 2
        // from 240 down to 3, so both stay within 0 to 240.
        int lightness = kind == 1 ? 240 * (y - rect->top) / height : 240 + 240 * (rect->top - y) / height;
        Row(dc, rect->left, rect->right, y, Palette_HLStoRGB(h, lightness, s));
    }
}

void Shade_FillRamp(HDC dc, const RECT* rect, int hue1, int lightness1, int saturation1, int hue2, int lightness2,
                    int saturation2)
{
    if (!dc || !rect)
        return;
    const int h = rect->bottom - rect->top;
    for (int k = 0; k < 15; ++k) {
        // Each band ends where the next begins, as both edges use the same rounding: a height of
        // 100 gives 0 to 7, then 7 to 13. The last band is 14/15 of the way, so the second colour
        // itself is not reached.
        RECT band = {rect->left, rect->top + MulDiv(h, k, 15), rect->right, rect->top + MulDiv(h, k + 1, 15)};
        COLORREF colour =
            Palette_HLStoRGB(hue1 + MulDiv(hue2 - hue1, k, 15), lightness1 + MulDiv(lightness2 - lightness1, k, 15),
                             saturation1 + MulDiv(saturation2 - saturation1, k, 15));
        FillSolid(dc, &band, Shown(colour));
    }
}

// Until a maker is set, background kind 3 paints nothing.
void Background_SetPatternBrushMaker(HBRUSH (*make)(int index)) { pMakePatternBrush = make; }

void Draw_Background(const RECT* rect, HDC dc)
{
    // Passes no window size, so a centred clipboard picture keeps its own size.
    if (pCurPov)
        Draw_BackgroundIn(dc, rect, pCurPov, nullptr);
}

void Draw_BackgroundIn(HDC dc, const RECT* rect, const Pov* pov, const SIZE* window)
{
    if (!rect || !dc || !pov)
        return;
    const int split = pov->iHorizonShare;
    // iHorizonShare is the percentage given to the lower part: 25 of a height of 200 leaves 150
    // rows above and 50 below.
    RECT top = {rect->left, rect->top, rect->right, rect->top + MulDiv(rect->bottom - rect->top, 100 - split, 100)};
    RECT bottom = {rect->left, top.bottom, rect->right, rect->bottom};
    switch (pov->iBackgroundKind) {
    case 0: Shade_FillBackground(dc, rect, pov->iBackColor1, 0); break;
    case 1: {
        COLORREF a, b;
        if (!Entry(pov->iBackColor1, &a) || !Entry(pov->iBackColor2, &b))
            break;
        int ha, la, sa, hb, lb, sb;
        Palette_RGBtoHLS(a, &ha, &la, &sa);
        Palette_RGBtoHLS(b, &hb, &lb, &sb);
        // Both ramps use this midpoint, the upper heading towards it and the lower starting from
        // it, so the colours meet at the split.
        int hm = (ha + hb) / 2, lm = (la + lb) / 2, sm = (sa + sb) / 2;
        Shade_FillRamp(dc, &top, ha, la, sa, hm, lm, sm);
        Shade_FillRamp(dc, &bottom, hm, lm, sm, hb, lb, sb);
        break;
    }
    case 2:
        Shade_FillBackground(dc, &top, pov->iBackColor1, pov->iUpperRamp);
        Shade_FillBackground(dc, &bottom, pov->iBackColor2, pov->iLowerRamp);
        break;
    case 3:
        if (pMakePatternBrush) {
            if (HBRUSH brush = pMakePatternBrush(pov->iBackPattern)) {
                FillRect(dc, rect, brush);
                // The brush is deleted after each fill, so the maker must return a new one on
                // every call.
                DeleteObject(brush);
            }
        }
        break;
    case 4:
        // The solid fill comes first because a centred picture may not cover the rectangle, or the
        // clipboard may hold none. Kind 5 has no such fill and leaves the rectangle untouched
        // without a picture.
        Shade_FillBackground(dc, rect, pov->iBackColor1, 0);
        ClipboardPicture(dc, rect, false, window);
        break;
    case 5: ClipboardPicture(dc, rect, true, nullptr); break;
    default: break;
    }
}
