// The off-screen drawing surface and its 16-bit line rasteriser. The surface
// is made once at the screen size and re-made after a display change; every
// pixel the rasteriser writes is kept inside it, whatever rectangle the
// caller passes, so a window larger than the screen the surface was made for
// (or a stale clip state) cannot write outside the bitmap.
#include "views/mydraw.h"

#include <cstddef>
#include <cstring>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/node.h"

#include "views/grid.h"
#include "views/nodemarks.h"

MyDrawSurface sMyDrawSurface = {0, 0, 16, 2, nullptr, 0};
HDC hdcMyDraw = nullptr;
MyDrawLineProc pfnMyDrawLine = nullptr;
uint32_t dwMyDrawPixel = 0;
int iMyDrawPenX = 0, iMyDrawPenY = 0;

static HBITMAP hbmMyDraw = nullptr;
static HGDIOBJ hbmMyDrawOld = nullptr;

// Walks from (x1, y1) towards (x2, y2), writing the start pixel and the
// following ones up to, not including, the end. The caller has made sure
// every pixel of the walk lies inside the surface. The walk moves one pointer
// by a pixel and by a row (rows are stored bottom up, so a step down the
// picture is a step back in memory) rather than finding each address again.
static void Walk(int x1, int y1, int x2, int y2)
{
    const uint16_t pixel = static_cast<uint16_t>(dwMyDrawPixel);
    const MyDrawSurface& s = sMyDrawSurface;
    uint8_t* p = s.pBits + static_cast<ptrdiff_t>(s.iStride) * (s.iHeight - y1 - 1) + 2 * static_cast<ptrdiff_t>(x1);
    std::memcpy(p, &pixel, 2);
    int dx = x2 - x1, dy = y2 - y1;
    const ptrdiff_t stepX = dx < 0 ? -2 : 2;
    const ptrdiff_t stepY = dy < 0 ? static_cast<ptrdiff_t>(s.iStride) : -static_cast<ptrdiff_t>(s.iStride);
    int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    // The major axis steps every pixel, the minor one when the error says.
    const ptrdiff_t major = ax >= ay ? stepX : stepY, minor = ax >= ay ? stepY : stepX;
    const int along = ax >= ay ? ax : ay, across = ax >= ay ? ay : ax;
    int d = 2 * across - along;
    for (int i = 1; i < along; ++i) {
        if (d > 0) {
            p += minor;
            d -= 2 * along;
        }
        d += 2 * across;
        p += major;
        std::memcpy(p, &pixel, 2);
    }
}

static inline bool Inside(int x, int y)
{
    return x >= 0 && y >= 0 && x < sMyDrawSurface.iWidth && y < sMyDrawSurface.iHeight;
}

static int MyDraw_Line16(int x2, int y2, const RECT* rect, int clip)
{
    int x1 = iMyDrawPenX, y1 = iMyDrawPenY;
    iMyDrawPenX = x2;
    iMyDrawPenY = y2;
    if (!sMyDrawSurface.pBits)
        return 1;
    // The surface's own pixels bound every clip rectangle.
    RECT bounds = {0, 0, sMyDrawSurface.iWidth - 1, sMyDrawSurface.iHeight - 1};
    if (clip == 1 && rect) {
        RECT k = *rect;
        if (k.left < bounds.left)
            k.left = bounds.left;
        if (k.top < bounds.top)
            k.top = bounds.top;
        if (k.right > bounds.right)
            k.right = bounds.right;
        if (k.bottom > bounds.bottom)
            k.bottom = bounds.bottom;
        if (k.left > k.right || k.top > k.bottom)
            return 1;
        if (!Draw_ClipSegmentToRect(&k, &x1, &y1, &x2, &y2))
            return 1;
    } else if (!Inside(x1, y1) || !Inside(x2, y2)) {
        if (!Draw_ClipSegmentToRect(&bounds, &x1, &y1, &x2, &y2))
            return 1;
    }
    // A cut end lies between the ends it came from and inside the bounds;
    // the walk stays in the box of its two ends.
    if (!Inside(x1, y1) || !Inside(x2, y2))
        return 1;
    Walk(x1, y1, x2, y2);
    return 1;
}

int MyDraw_CreateSurface(void)
{
    HDC screen = GetDC(nullptr);
    int width = GetDeviceCaps(screen, HORZRES);
    int height = GetDeviceCaps(screen, VERTRES);
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = static_cast<DWORD>(height * width * 2);
    void* bits = nullptr;
    hdcMyDraw = CreateCompatibleDC(screen);
    hbmMyDraw = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!hdcMyDraw || !hbmMyDraw || !bits) {
        MyDraw_FreeSurface();
        return 0;
    }
    hbmMyDrawOld = SelectObject(hdcMyDraw, hbmMyDraw);
    sMyDrawSurface.iHeight = height;
    sMyDrawSurface.iWidth = width;
    sMyDrawSurface.iBitsPerPixel = 16;
    sMyDrawSurface.iBytesPerPixel = 2;
    // Rows of a 16-bit DIB are padded to 4 bytes.
    sMyDrawSurface.iStride = (width * 2 + 3) & ~3;
    sMyDrawSurface.pBits = static_cast<uint8_t*>(bits);
    pfnMyDrawLine = MyDraw_Line16;
    return 1;
}

void MyDraw_FreeSurface(void)
{
    if (hdcMyDraw && hbmMyDrawOld)
        SelectObject(hdcMyDraw, hbmMyDrawOld);
    if (hbmMyDraw)
        DeleteObject(hbmMyDraw);
    if (hdcMyDraw)
        DeleteDC(hdcMyDraw);
    hbmMyDraw = nullptr;
    hbmMyDrawOld = nullptr;
    hdcMyDraw = nullptr;
    sMyDrawSurface.pBits = nullptr;
    sMyDrawSurface.iWidth = sMyDrawSurface.iHeight = sMyDrawSurface.iStride = 0;
    // The rasteriser stays installed: with no bits it only moves the pen.
}

void MyDraw_RecreateSurface(void)
{
    MyDraw_FreeSurface();
    MyDraw_CreateSurface();
}

uint32_t MyDraw_PackRGB(COLORREF colour)
{
    return ((GetRValue(colour) >> 3) << 10) | ((GetGValue(colour) >> 3) << 5) | (GetBValue(colour) >> 3);
}

uint32_t MyDraw_SetColor(int index)
{
    PALETTEENTRY entry = {0, 0, 0, 0};
    if (hPalette && index >= 0)
        GetPaletteEntries(hPalette, static_cast<UINT>(index), 1, &entry);
    dwMyDrawPixel = MyDraw_PackRGB(RGB(entry.peRed, entry.peGreen, entry.peBlue));
    return dwMyDrawPixel;
}

uint16_t MyDraw_GetPixel(int x, int y)
{
    if (!sMyDrawSurface.pBits || !Inside(x, y))
        return 0;
    const MyDrawSurface& s = sMyDrawSurface;
    uint16_t v;
    std::memcpy(&v,
                s.pBits + static_cast<size_t>(s.iStride) * static_cast<size_t>(s.iHeight - y - 1) +
                    2 * static_cast<size_t>(x),
                2);
    return v;
}

void MyDraw_Fill(uint32_t pixel)
{
    const MyDrawSurface& s = sMyDrawSurface;
    if (!s.pBits)
        return;
    for (int y = 0; y < s.iHeight; ++y) {
        uint8_t* row = s.pBits + static_cast<size_t>(s.iStride) * static_cast<size_t>(y);
        for (int x = 0; x < s.iWidth; ++x) {
            uint16_t v = static_cast<uint16_t>(pixel);
            std::memcpy(row + 2 * x, &v, 2);
        }
    }
}

void MyDraw_NodeLayer(Layer* layer, const RECT* clip)
{
    if (!layer || !layer->pNode || !pfnMyDrawLine || (layer->uFlags & LAYER_CLIP_MASK) == LAYER_CLIP_OUTSIDE)
        return;
    if (iNodeStyle != NODE_STYLE_CROSS && iNodeStyle != NODE_STYLE_SQUARE)
        return;
    const int c = layer->iClipState == 1 ? 1 : 0;
    const uint32_t colour = MyDraw_SetColor(iNodeColour);
    const uint32_t white = MyDraw_PackRGB(RGB(255, 255, 255));
    auto stroke = [&](int x1, int y1, int x2, int y2) {
        iMyDrawPenX = x1;
        iMyDrawPenY = y1;
        pfnMyDrawLine(x2, y2, clip, c);
    };
    for (int i = 0; i < layer->iNbNode; ++i) {
        const Node& n = layer->pNode[i];
        if (n.uFlags & NODE_HIDDEN)
            continue;
        const POINT centre = Node_MarkCentre(&n);
        const int x = centre.x, y = centre.y;
        if (iNodeStyle == NODE_STYLE_CROSS) {
            stroke(x + 2, y + 2, x - 3, y - 3);
            stroke(x - 2, y + 2, x + 3, y - 3);
            continue;
        }
        stroke(x - 1, y - 1, x + 1, y - 1);
        pfnMyDrawLine(x + 1, y + 1, clip, c);
        pfnMyDrawLine(x - 1, y + 1, clip, c);
        pfnMyDrawLine(x - 1, y - 1, clip, c);
        dwMyDrawPixel = white;
        stroke(x, y, x, y);
        dwMyDrawPixel = colour;
    }
}
