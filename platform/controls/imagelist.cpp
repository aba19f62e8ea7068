// Image lists: rows of same-sized images with their transparency, filled from
// bitmaps (with a mask bitmap or a mask colour) and drawn, plain or blended
// with the selection colour.
#include <algorithm>
#include <set>
#include <vector>

#include "platform/controls/common.h"
#include "platform/resources/resources.h"

// Stores each image as its own pixel array, so no bitmap, mask or icon handle is needed once an
// image has been added. Creation enters the list in a process-wide set, and the other calls look
// the handle up there before touching it, so a null or destroyed handle gives a failure value.
// Bitmaps are read and cut into cells by addImages, while icons are scaled to the cell size.
// Drawing goes pixel by pixel and uses the opacity bit to choose between image colour, background
// fill and leaving the target alone.
struct _IMAGELIST {
    int cx = 16, cy = 16;
    UINT flags = 0;
    int grow = 4;
    // CLR_NONE makes drawing leave transparent pixels of the target as they are.
    COLORREF background = CLR_NONE;
    // 0x00RRGGBB per pixel; bit 24 set where the image is opaque
    std::vector<std::vector<uint32_t>> images;
};

namespace {

// Sits just above the 24 colour bits, so opaque black is 0x01000000 and stays distinct from a
// transparent pixel, which is 0.
constexpr uint32_t kOpaque = 0x01000000;

std::set<HIMAGELIST>& lists() {
    static std::set<HIMAGELIST> s;
    return s;
}
// Only compares the pointer value with the set, so it may be asked about a list that has already
// been deleted.
bool valid(HIMAGELIST l) { return l && lists().count(l); }

// The bitmap's pixels, top row first, as 0x00RRGGBB.
bool readPixels(HBITMAP bmp, int* w, int* h, std::vector<uint32_t>& out) {
    BITMAP bm{};
    if (!bmp || !GetObject(bmp, sizeof bm, &bm)) return false;
    *w = bm.bmWidth;
    *h = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for rows from the top down; with a positive one, row y in the buffer
    // would be the wrong row.
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a row is exactly bmWidth values with no padding, so the vector can be the buffer.
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    out.assign(static_cast<size_t>(bm.bmWidth) * bm.bmHeight, 0);
    HDC hdc = GetDC(nullptr);
    int lines = GetDIBits(hdc, bmp, 0, static_cast<UINT>(bm.bmHeight), out.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, hdc);
    // The fourth byte carries no colour. Clearing it keeps bit 24 free for kOpaque and lets pixels
    // compare equal to the mask colour.
    for (auto& p : out) p &= 0xFFFFFF;
    return lines > 0;
}

// Returns the index of the first image added, or -1 when the bitmap can't be read or is narrower
// than one cell.
int addImages(HIMAGELIST list, HBITMAP image, HBITMAP mask, bool useColour, COLORREF maskColour) {
    int w, h;
    std::vector<uint32_t> px, mpx;
    if (!readPixels(image, &w, &h, px)) return -1;
    int mw = 0, mh = 0;
    // A mask smaller than the image is ignored as a whole, which also keeps the mask lookups below
    // in range.
    bool haveMask = mask && readPixels(mask, &mw, &mh, mpx) && mw >= w && mh >= h;
    // COLORREF holds red in the low byte, the pixels hold it in the high one: 0x008000FF becomes
    // 0x00FF0080.
    uint32_t key = (GetRValue(maskColour) << 16) | (GetGValue(maskColour) << 8) | GetBValue(maskColour);
    int first = static_cast<int>(list->images.size());
    // Only whole cells count: a 50 pixel wide bitmap with cx 16 gives cells at 0, 16 and 32, and
    // its last 2 columns are dropped.
    for (int x0 = 0; x0 + list->cx <= w; x0 += list->cx) {
        std::vector<uint32_t> img(static_cast<size_t>(list->cx) * list->cy, 0);
        // Rows missing from a shorter bitmap keep their 0 and so are transparent.
        for (int y = 0; y < list->cy && y < h; ++y)
            for (int x = 0; x < list->cx; ++x) {
                uint32_t p = px[static_cast<size_t>(y) * w + x0 + x];
                bool transparent = false;
                if (useColour) transparent = p == key;
                else if (haveMask && (list->flags & ILC_MASK)) transparent = (mpx[static_cast<size_t>(y) * mw + x0 + x] & 0xFFFFFF) != 0;
                img[static_cast<size_t>(y) * list->cx + x] = transparent ? 0 : (p | kOpaque);
            }
        list->images.push_back(std::move(img));
    }
    return static_cast<int>(list->images.size()) > first ? first : -1;
}

}  // namespace

VEXTERN_C_BEGIN

VAPI HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int grow) {
    // The upper limit also bounds the pixel count of an image to 4096 * 4096.
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096) return nullptr;
    auto* l = new _IMAGELIST;
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    l->grow = grow;
    lists().insert(l);
    return l;
}

VAPI BOOL ImageList_Destroy(HIMAGELIST list) {
    if (!valid(list)) return FALSE;
    lists().erase(list);
    delete list;
    return TRUE;
}

VAPI int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask) {
    return valid(list) ? addImages(list, image, mask, false, 0) : -1;
}

// The mask colour applies whether or not the list was created with ILC_MASK.
VAPI int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColour) {
    return valid(list) ? addImages(list, image, nullptr, true, maskColour) : -1;
}

VAPI int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon) {
    // Icons of the modules' resources carry their pictures; others (system icons) do not.
    int w = 0, h = 0;
    POINT hot{};
    std::vector<uint32_t> argb;
    if (!valid(list) || !vplat::cursorPicture(icon, &w, &h, &hot, &argb) || w <= 0 || h <= 0) return -1;
    if (index < -1 || index >= static_cast<int>(list->images.size())) return -1;
    std::vector<uint32_t> img(static_cast<size_t>(list->cx) * list->cy, 0);
    for (int y = 0; y < list->cy; ++y)
        for (int x = 0; x < list->cx; ++x) {
            // Takes the nearest source pixel: with a 32 wide icon and a 16 wide cell, x 5 reads
            // column 10.
            uint32_t p = argb[static_cast<size_t>(y * h / list->cy) * w + x * w / list->cx];
            // Partial alpha is reduced to on or off, with 0x80 as the first opaque value.
            img[static_cast<size_t>(y) * list->cx + x] = (p >> 24) >= 0x80 ? ((p & 0xFFFFFF) | kOpaque) : 0;
        }
    if (index == -1) {
        list->images.push_back(std::move(img));
        return static_cast<int>(list->images.size()) - 1;
    }
    list->images[static_cast<size_t>(index)] = std::move(img);
    return index;
}

// Index -1 empties the list. Removing one image moves the later ones down by one, so indices held
// by callers shift.
VAPI BOOL ImageList_Remove(HIMAGELIST list, int index) {
    if (!valid(list)) return FALSE;
    if (index == -1) {
        list->images.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
    list->images.erase(list->images.begin() + index);
    return TRUE;
}

VAPI int ImageList_GetImageCount(HIMAGELIST list) { return valid(list) ? static_cast<int>(list->images.size()) : 0; }

VAPI BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy) {
    if (!valid(list)) return FALSE;
    if (cx) *cx = list->cx;
    if (cy) *cy = list->cy;
    return TRUE;
}

VAPI COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour) {
    if (!valid(list)) return CLR_NONE;
    COLORREF old = list->background;
    list->background = colour;
    return old;
}

VAPI BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style) {
    if (!valid(list) || index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
    const auto& img = list->images[static_cast<size_t>(index)];
    COLORREF hi = GetSysColor(COLOR_HIGHLIGHT);
    bool blend = (style & (ILD_BLEND50 | ILD_BLEND25)) != 0;
    // Background fill needs both a set background colour and a style without ILD_TRANSPARENT.
    bool fillBack = list->background != CLR_NONE && !(style & ILD_TRANSPARENT);
    for (int j = 0; j < list->cy; ++j)
        for (int i = 0; i < list->cx; ++i) {
            uint32_t p = img[static_cast<size_t>(j) * list->cx + i];
            if (!(p & kOpaque)) {
                if (fillBack) SetPixelV(hdc, x + i, y + j, list->background);
                continue;
            }
            // Draws the silhouette in black; transparent pixels were already dealt with above.
            if (style & ILD_MASK) {
                SetPixelV(hdc, x + i, y + j, RGB(0, 0, 0));
                continue;
            }
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Either blend style gives an even mix: red 200 over a highlight red of 0 becomes 100.
            if (blend) {
                r = (r + GetRValue(hi)) / 2;
                g = (g + GetGValue(hi)) / 2;
                b = (b + GetBValue(hi)) / 2;
            }
            SetPixelV(hdc, x + i, y + j, RGB(r, g, b));
        }
    return TRUE;
}

VEXTERN_C_END
