// How bars look: the frame with its caption strip, grips and close box (shared
// with the dialog bars), each button in the raised or the flat look, and the
// painting of a toolbar window, done off screen and copied once.
#include "skarnel/toolbar.h"

using namespace skarnel;

namespace {

// Toolbar_Paint composes a bar in a memory bitmap, background first, then frame, then items in
// order, and copies the result to the window in one step. The frame and button routines need only
// a device context, a rectangle and flags, so they can draw outside a paint as well. Button images
// and patterns come from cells of one bitmap, addressed by numbers starting at 1. Rectangles
// passed to these routines include their right and bottom pixels, and bOffice97Look switches from
// raised edges to the flat style with grips.
constexpr COLORREF kFace = RGB(192, 192, 192), kDark = RGB(127, 127, 127), kWhite = RGB(255, 255, 255),
                   kBlack = RGB(0, 0, 0), kWork = RGB(128, 128, 128);
// Cells are 23 pixels square, 30 to a row. The mask and disabled versions of an image lie 12 and
// 24 rows below it, at the same x. Cell 357 is column 26 of row 11, at (598, 253), in the last row
// above the mask band.
constexpr int kCell = 23, kCellsPerRow = 30, kMaskBand = 276, kDisabledBand = 552, kBackgroundCell = 357;

// A polyline in one colour; like every line here it stops short of its last point.
void polyline(HDC dc, COLORREF colour, std::initializer_list<POINT> points)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    auto it = points.begin();
    MoveToEx(dc, it->x, it->y, nullptr);
    for (++it; it != points.end(); ++it)
        LineTo(dc, it->x, it->y);
    // A pen can't be deleted properly while selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Image 1 is at (0, 0) and image 31 at (0, 23). Zero would give a negative x, so callers test for
// a positive number first.
POINT cellOrigin(int image) { return {((image - 1) % kCellsPerRow) * kCell, ((image - 1) / kCellsPerRow) * kCell}; }

bool dialogOpen() { return gCustomizeOpen || gSetupOpen; }

// Whether the items of a bar run in rows (docked at the top or bottom, or
// floating in anything but a one-button column).
bool runsInRows(const XToolBarInfo* bar)
{
    if (!bar)
        return true;
    // A one-button column is exactly a button plus 3 pixels of border on both sides: with buttons
    // 24 wide, a floating width of 30 means a column.
    if (bar->flags & XTB_FLOATING)
        return rectWidth(bar->floating) != bar->buttonWidth + 6;
    return (bar->flags & (XTB_SIDE_TOP | XTB_SIDE_BOTTOM)) != 0;
}

// The embossed grey shape of a disabled image with its white highlight.
void drawDisabled(HDC dc, int x, int y, HDC bitmapDC, POINT cell)
{
    // MERGEPAINT turns the target white where the source is black and leaves it alone where the
    // source is white. One pixel down and right, this makes the highlight that the grey shape then
    // partly covers.
    BitBlt(dc, x + 1, y + 1, kCell, kCell, bitmapDC, cell.x, cell.y + kDisabledBand, MERGEPAINT);
    HDC work = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 2 * kCell, kCell);
    HBRUSH brush = CreateSolidBrush(kWork);
    if (work && bitmap && brush) {
        HGDIOBJ oldBitmap = SelectObject(work, bitmap);
        HGDIOBJ oldBrush = SelectObject(work, brush);
        // The right half holds the inverted shape. PATPAINT inverts it back and ORs in the brush,
        // so the left half gets grey where the shape was black and white elsewhere. SRCAND then
        // darkens only the shape: 192 AND 128 gives 128, while white changes nothing.
        PatBlt(work, 0, 0, kCell, kCell, BLACKNESS);
        BitBlt(work, kCell, 0, kCell, kCell, bitmapDC, cell.x, cell.y + kDisabledBand, SRCCOPY);
        PatBlt(work, kCell, 0, kCell, kCell, DSTINVERT);
        BitBlt(work, 0, 0, kCell, kCell, work, kCell, 0, PATPAINT);
        BitBlt(dc, x, y, kCell, kCell, work, 0, 0, SRCAND);
        SelectObject(work, oldBrush);
        SelectObject(work, oldBitmap);
    }
    if (brush)
        DeleteObject(brush);
    if (bitmap)
        DeleteObject(bitmap);
    if (work)
        DeleteDC(work);
}

void pixels(HDC dc, COLORREF colour, std::initializer_list<POINT> points)
{
    for (const POINT& p : points)
        SetPixel(dc, p.x, p.y, colour);
}

// Runs of black pixels, one run per row starting at row y.
void crossRows(HDC dc, int x0, int y, COLORREF colour, std::initializer_list<std::initializer_list<int>> rows)
{
    for (const auto& row : rows) {
        for (int dx : row)
            SetPixel(dc, x0 + dx, y, colour);
        ++y;
    }
}

void gripLines(HDC dc, bool vertical, int a, int from, int to)
{
    // Two ridges, each a white line with a dark one just after it. With a = 5, white falls on 5
    // and 8, dark on 6 and 9.
    const int at[4] = {a + 0, a + 3, a + 1, a + 4};
    for (int i = 0; i < 4; ++i) {
        const COLORREF c = i < 2 ? kWhite : kDark;
        if (vertical)
            polyline(dc, c, {{at[i], from}, {at[i], to}});
        else
            polyline(dc, c, {{from, at[i]}, {to, at[i]}});
    }
}

}  // namespace

HBRUSH XToolBar_PatternBrush(HDC dc, HDC bitmapDC, int cell)
{
    HDC tile = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HBRUSH brush = nullptr;
    if (tile && bitmap) {
        HGDIOBJ old = SelectObject(tile, bitmap);
        const POINT o = cellOrigin(cell);
        // Only the cell's top left 8 by 8 pixels make the pattern. The brush doesn't depend on the
        // bitmap afterwards, so that is freed here; the caller must delete the brush and be ready
        // for null.
        BitBlt(tile, 0, 0, 8, 8, bitmapDC, o.x, o.y, SRCCOPY);
        SelectObject(tile, old);
        brush = CreatePatternBrush(bitmap);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (tile)
        DeleteDC(tile);
    return brush;
}

void XToolBar_DrawButton(HDC dc, const RECT* rect, HDC bitmapDC, int image, uint32_t state, uint32_t kind, int pattern,
                         int idCtrl, const XToolBarInfo* bar)
{
    if (!dc || !rect)
        return;
    const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const int w = r - l + 1, h = b - t + 1;
    // FillRect leaves out the right and bottom edges, so the inclusive rectangle grows by one.
    RECT face{l, t, r + 1, b + 1};
    HBRUSH brush = pattern > 0 ? XToolBar_PatternBrush(dc, bitmapDC, pattern) : CreateSolidBrush(kFace);
    if (brush) {
        FillRect(dc, &face, brush);
        DeleteObject(brush);
    }
    // A separator ends here: just its background in the raised look, plus a dark and white line
    // pair across the direction of the items in the flat look.
    if (kind & 1) {
        if (!bOffice97Look)
            return;
        if (runsInRows(bar)) {
            polyline(dc, kDark, {{l, t - 1}, {l, b + 2}});
            polyline(dc, kWhite, {{l + 1, t - 1}, {l + 1, b + 2}});
        } else {
            polyline(dc, kDark, {{l - 1, t + 2}, {r + 2, t + 2}});
            polyline(dc, kWhite, {{l - 1, t + 3}, {r + 2, t + 3}});
        }
        return;
    }
    // Bit 2 and bit 1 each press the button in, and together they cancel out; bit 4 switches off
    // the effect of bit 1. So states 1, 2 and 7 are sunken, while 0, 3 and 5 are not.
    const bool sunken = ((state & 2) != 0) != ((state & 1) && !(state & 4));
    const bool disabled = state & 8;
    // The image is centred and moves one pixel down and right when sunken: in a button 31 wide it
    // starts 4 pixels in, or 5 when pressed.
    const int x = l + (w - kCell) / 2 + (sunken ? 1 : 0), y = t + (h - kCell) / 2 + (sunken ? 1 : 0);
    if (image > 0 && bitmapDC) {
        const POINT cell = cellOrigin(image);
        if (!bar || bar->masked != 1) {
            BitBlt(dc, x, y, kCell, kCell, bitmapDC, cell.x, cell.y, SRCCOPY);
        } else if (!disabled || dialogOpen()) {
            // The order matters: the OR whitens the target where the mask is white, and the AND
            // then puts the image's colours there. Outside, a black mask and a white image leave
            // the background as it was.
            BitBlt(dc, x, y, kCell, kCell, bitmapDC, cell.x, cell.y + kMaskBand, SRCPAINT);
            BitBlt(dc, x, y, kCell, kCell, bitmapDC, cell.x, cell.y, SRCAND);
        } else if (!bAdministrator) {
            drawDisabled(dc, x, y, bitmapDC, cell);
        } else {
            BitBlt(dc, x, y, kCell, kCell, bitmapDC, cell.x, cell.y, NOTSRCCOPY);
        }
    }
    if (sunken) {
        polyline(dc, kBlack, {{l, b - 1}, {l, t}, {r, t}});
        polyline(dc, kDark, {{l + 1, b - 2}, {l + 1, t + 1}, {r - 1, t + 1}});
        polyline(dc, kWhite, {{l, b}, {r, b}, {r, t - 1}});
    } else if (!bOffice97Look) {
        // The flat look gives a button edges only while it is sunken.
        polyline(dc, kWhite, {{l, b - 1}, {l, t}, {r, t}});
        polyline(dc, kDark, {{l + 1, b - 1}, {r - 1, b - 1}, {r - 1, t}});
        polyline(dc, kBlack, {{l, b}, {r, b}, {r, t - 1}});
    }
    // Five rows growing from one to five pixels form a small triangle in the lower right corner,
    // from row b - 6 to b - 2.
    if (kind & 16)
        for (int run = 1; run <= 5; ++run)
            polyline(dc, kDark, {{r - run, b - 7 + run}, {r, b - 7 + run}});
    if (idCtrl) {
        if (disabled && !dialogOpen()) {
            pixels(dc, kDark, {{r - 5, b - 3}, {r - 4, b - 3}, {r - 5, b - 2}, {r - 4, b - 2}});
            pixels(dc, kWhite, {{r - 4, b - 1}, {r - 3, b - 1}, {r - 3, b - 2}});
        } else {
            pixels(dc, kBlack, {{r - 3, b - 3}, {r - 2, b - 3}, {r - 3, b - 2}, {r - 2, b - 2}});
        }
    }
}

void XBar_DrawFrame(const RECT* rect, HDC dc, uint32_t flags)
{
    if (!rect || !dc)
        return;
    const int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
    const int W = r - l + 1, H = b - t + 1;
    const bool floating = flags & (XTB_FLOATING | XTB_POPUP);
    if (floating) {
        polyline(dc, kBlack, {{l, b}, {r, b}, {r, t}});
        polyline(dc, kDark, {{l + 1, b - 1}, {r - 1, b - 1}, {r - 1, t}});
        polyline(dc, kWhite, {{l + 1, b - 2}, {l + 1, t + 1}, {r - 1, t + 1}});
    } else {
        polyline(dc, kDark, {{r - 1, t + 2}, {r - 1, b - 1}, {l, b - 1}, {l, t}, {r + 1, t}});
        polyline(dc, kWhite, {{l + 1, b - 2}, {l + 1, t + 1}, {r, t + 1}, {r, b}, {l - 1, b}});
    }
    const bool left = flags & XTB_CAPTION_LEFT, top = flags & XTB_CAPTION_TOP;
    if ((flags & XTB_FLOATING) && !(flags & (XTB_POPUP | XTB_PALETTE))) {
        if (!bOffice97Look) {
            // For a box at the right end, a width of 61 gives x0 = 49, the same start that hitZone
            // uses for the press; the two must agree.
            const int x0 = l + ((!left && (top || W < H)) ? W - 12 : 0);
            polyline(dc, kWhite, {{x0 + 1, t + 10}, {x0 + 1, t + 1}, {x0 + 11, t + 1}});
            polyline(dc, kDark, {{x0 + 2, t + 10}, {x0 + 10, t + 10}});
            polyline(dc, kBlack, {{x0 + 1, t + 11}, {x0 + 11, t + 11}, {x0 + 11, t}});
            crossRows(dc, x0, t + 4, kBlack, {{3, 4, 7, 8}, {4, 5, 6, 7}, {5, 6}, {4, 5, 6, 7}, {3, 4, 7, 8}});
        } else {
            const int x0 = l + (left ? 0 : (top || W < H) ? W - 15 : 0);
            // The white copy goes first, one pixel down and right, so the black cross lies on top
            // of it.
            for (int pass = 0; pass < 2; ++pass) {
                const int d = pass == 0 ? 1 : 0;
                crossRows(dc, x0 + d, t + 5 + d, pass == 0 ? kWhite : kBlack,
                          {{4, 5, 8, 9}, {5, 6, 7, 8}, {6, 7}, {5, 6, 7, 8}, {4, 5, 8, 9}});
            }
        }
    }
    if (bOffice97Look) {
        // Grips cross the short side of the bar. On a floating bar they stop 15 pixels from the
        // end that holds the close box; a docked bar has none, so they run nearly the full depth.
        if ((flags & XTB_FLOATING) && !(flags & XTB_PALETTE)) {
            if (left || (!top && W >= H))
                gripLines(dc, true, l + 5, t + 15, t + H - 6);
            else
                gripLines(dc, false, t + 5, l + 6, l + W - 15);
        } else if (!(flags & XTB_FLOATING)) {
            if (left || (!top && W >= H))
                gripLines(dc, true, l + 5, t + 6, t + H - 6);
            else
                gripLines(dc, false, t + 5, l + 6, l + W - 6);
        }
    }
}

namespace skarnel {

void Toolbar_Paint(HWND bar)
{
    PAINTSTRUCT ps;
    HDC windowDC = BeginPaint(bar, &ps);
    XToolBarInfo* t = XToolBar_Record(bar);
    // EndPaint is needed even when nothing can be drawn, or the window would stay invalid and be
    // asked to paint again and again.
    if (!windowDC || !t) {
        EndPaint(bar, &ps);
        return;
    }
    RECT client{};
    GetClientRect(bar, &client);
    const int W = client.right, H = client.bottom;
    HDC mem = CreateCompatibleDC(windowDC);
    // The bitmap is at least one pixel each way, so an empty client area doesn't fail here. Each
    // handle depends on the one before, and a null travels down to the single test below.
    HBITMAP canvas = mem ? CreateCompatibleBitmap(windowDC, std::max(W, 1), std::max(H, 1)) : nullptr;
    HDC bitmapDC = canvas ? CreateCompatibleDC(windowDC) : nullptr;
    HGDIOBJ oldCanvas = canvas ? SelectObject(mem, canvas) : nullptr;
    HGDIOBJ oldBitmap = bitmapDC && t->bitmap ? SelectObject(bitmapDC, t->bitmap) : nullptr;
    if (!mem || !canvas || !bitmapDC || !oldCanvas || !oldBitmap) {
        errorBox(kToolbarSource, __LINE__);
    } else {
        if (HBRUSH back = XToolBar_PatternBrush(mem, bitmapDC, kBackgroundCell)) {
            FillRect(mem, &client, back);
            DeleteObject(back);
        }
        const RECT frame{0, 0, W - 1, H - 1};
        XBar_DrawFrame(&frame, mem, t->flags);
        // The host sets states while we paint; that must not ask for another paint.
        SetProp(bar, "XToolBarPainting", reinterpret_cast<HANDLE>(1));
        const bool rows = runsInRows(t);
        // The host is called inside this loop and may remove the bar, so the record is looked up
        // again before each item.
        for (int i = 0; i < t->itemCount && XToolBar_Record(bar) == t; ++i) {
            XButtonInfo& item = t->items[i];
            if (isSeparator(item)) {
                if (t->itemCount < 2)
                    continue;
                // In a bar running in rows, a separator no further right than the item before it
                // has wrapped onto a new row, where it divides nothing.
                if (rows && i > 0 && item.rect.left <= t->items[i - 1].rect.left)
                    continue;
                XToolBar_DrawButton(mem, &item.rect, bitmapDC, item.image, item.state, item.kind, item.pattern,
                                    item.idCtrl, t);
                continue;
            }
            // The host can update the item before it is drawn. It may also change its kind, which
            // is why isButton is tested only after the call.
            XControl_NotifyHost(XNOTIFY_ITEM_REFRESH, 0, &item, 0);
            if (!isButton(item))
                continue;
            XToolBar_DrawButton(mem, &item.rect, bitmapDC, item.image, item.state, item.kind, item.pattern, item.idCtrl,
                                t);
            // The host draws into the memory context, so its part reaches the window with the
            // final copy.
            if ((item.kind & 2) && (item.kind & 32))
                XControl_NotifyHost(XNOTIFY_SWATCH, 0, &item, reinterpret_cast<LONG_PTR>(mem));
        }
        RemoveProp(bar, "XToolBarPainting");
        if (bOffice97Look && (t->flags & XTB_POPUP)) {
            HBRUSH dark = CreateSolidBrush(kDark);
            RECT outline{3, 3, t->floating.right - t->floating.left - 3, t->floating.bottom - t->floating.top - 3};
            FrameRect(mem, &outline, dark);
            DeleteObject(dark);
        }
        RECT copy = client;
        // A floating bar copies only the invalid part. A docked one copies its whole client area,
        // except two pixels along the edge where it meets the inner border of its dock area: the
        // bottom for top and bottom docks, the right for a left dock, the left for a right dock.
        if (t->flags & XTB_FLOATING) {
            copy = ps.rcPaint;
        } else if (HWND area = GetParent(bar)) {
            RECT br{}, ar{};
            GetWindowRect(bar, &br);
            GetWindowRect(area, &ar);
            if ((t->flags & (XTB_SIDE_TOP | XTB_SIDE_BOTTOM)) && br.bottom == ar.bottom)
                copy.bottom -= 2;
            else if ((t->flags & XTB_SIDE_LEFT) && br.right == ar.right)
                copy.right -= 2;
            else if ((t->flags & XTB_SIDE_RIGHT) && br.left == ar.left)
                copy.left += 2;
        }
        BitBlt(windowDC, copy.left, copy.top, copy.right - copy.left, copy.bottom - copy.top, mem, copy.left, copy.top,
               SRCCOPY);
    }
    // Both contexts get their old bitmaps back before anything is deleted. The image bitmap
    // belongs to the bar's record and is only deselected, whereas the canvas was made here and is
    // deleted.
    if (oldBitmap)
        SelectObject(bitmapDC, oldBitmap);
    if (oldCanvas)
        SelectObject(mem, oldCanvas);
    if (bitmapDC)
        DeleteDC(bitmapDC);
    if (canvas)
        DeleteObject(canvas);
    if (mem)
        DeleteDC(mem);
    EndPaint(bar, &ps);
}

}  // namespace skarnel
