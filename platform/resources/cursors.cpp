// Cursors and icons of the modules' resources: LoadCursor/LoadIcon with a
// module handle decode the compiled picture (a BMP, where pure magenta is
// transparent unless the file has an alpha channel, or a PNG) once per
// resource, and the real backend asks for the pixels to build its cursor.
#include <cstring>
#include <map>
#include <memory>
#include <png.h>
#include <utility>
#include <vector>

#include "platform/core/internal.h"
#include "platform/resources/resources.h"
#include "platform/wingdi.h"

namespace {

// Resource cursors and icons are decoded to ARGB pixels on first load and cached under their
// resource entry. The address of the cached picture serves as the handle, so cursorPicture and
// DrawIcon find the pixels again by comparing addresses. A static object hooks the loader in at
// start-up. When a module unregisters, forgetCursorsOf frees its pictures, after which their
// handles no longer match.
struct CursorPicture {
    int width = 0, height = 0;
    POINT hot{0, 0};
    std::vector<uint32_t> argb;  // top row first
};

// Keyed by entry address, so the names "#5" and ordinal 5, which find the same entry, share one
// handle.
struct Loaded {
    std::map<const VRESOURCE*, std::unique_ptr<CursorPicture>> byResource;
};
// Kept for the whole process: modules unregister from their static
// destructors, which may run after this library's own.
Loaded& loaded()
{
    static Loaded* l = new Loaded;
    return *l;
}

struct PngSource {
    const BYTE* data;
    size_t size;
    size_t pos;
};

// libpng's read callback: png_error does not return but jumps to decodePng's setjmp, so a short
// file never copies past its end.
void readFromMemory(png_structp png, png_bytep out, png_size_t n)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->pos + n > src->size)
        png_error(png, "truncated");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

bool decodePng(const BYTE* data, size_t size, CursorPicture& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngSource src{data, size, 0};
    std::vector<png_byte> pixels;
    std::vector<png_bytep> rows;
    // Failed creation and every later libpng error leave through this one exit.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, readFromMemory);
    png_read_info(png, info);
    // These transforms bring every PNG kind to 8-bit R, G, B, A: palettes and low-bit grays are
    // expanded, 16-bit samples cut to 8, and opaque alpha added only where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    int w = static_cast<int>(png_get_image_width(png, info)), h = static_cast<int>(png_get_image_height(png, info));
    // Sides of 1 to 256 pass, 257 does not. The row check ensures the transforms gave four bytes a
    // pixel, which the row pointers below rely on.
    if (w <= 0 || h <= 0 || w > 256 || h > 256 || png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    pixels.resize(static_cast<size_t>(w) * h * 4);
    rows.resize(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[static_cast<size_t>(y)] = pixels.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    out.width = w;
    out.height = h;
    out.argb.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out.argb.size(); ++i) {
        const png_byte* p = pixels.data() + i * 4;
        // Bytes 12 34 56 80 (hex, in R, G, B, A order) become 0x80123456.
        out.argb[i] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                      static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    return true;
}

bool decodeBmp(const BYTE* data, size_t size, CursorPicture& out)
{
    // 54 bytes are the 14-byte file header and a 40-byte info header; the bit count read next lies
    // at offset 28.
    if (size < 54)
        return false;
    bool alpha = (data[28] | data[29] << 8) == 32;
    HBITMAP bmp = Bmp_ReadMemory(data, size);
    if (!bmp)
        return false;
    BITMAP bm{};
    GetObject(bmp, sizeof bm, &bm);
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > 256 || bm.bmHeight > 256) {
        DeleteObject(bmp);
        return false;
    }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks for the top row first, the order argb keeps.
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    out.width = bm.bmWidth;
    out.height = bm.bmHeight;
    out.argb.assign(static_cast<size_t>(bm.bmWidth) * bm.bmHeight, 0);
    HDC hdc = GetDC(nullptr);
    GetDIBits(hdc, bmp, 0, static_cast<UINT>(bm.bmHeight), out.argb.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, hdc);
    DeleteObject(bmp);
    for (auto& p : out.argb) {
        if (alpha)
            continue;
        // Without alpha, 0x00FF00FF becomes 0 (transparent) and 0x00123456 becomes 0xFF123456.
        p = (p & 0xFFFFFF) == 0xFF00FF ? 0 : (p | 0xFF000000);
    }
    return true;
}

HCURSOR loadFromResources(HINSTANCE module, LPCSTR name, bool icon)
{
    // An entry needs 12 bytes: four of hot spot and at least eight of image, so the signature
    // tests below stay inside it. A failed decode is not cached, and the next load tries again.
    const VRESOURCE* r = vplat::findResourceEntry(module, name, icon ? RT_ICON : RT_CURSOR);
    if (!r || r->size < 12)
        return nullptr;
    auto& cache = loaded().byResource;
    auto it = cache.find(r);
    if (it != cache.end())
        return reinterpret_cast<HCURSOR>(it->second.get());
    auto pic = std::make_unique<CursorPicture>();
    // Little-endian pairs: 05 00 03 00 is the hot spot (5, 3).
    pic->hot = {static_cast<LONG>(r->data[0] | r->data[1] << 8), static_cast<LONG>(r->data[2] | r->data[3] << 8)};
    const BYTE* image = r->data + 4;
    size_t size = r->size - 4;
    bool ok = size > 8 && std::memcmp(image, "\x89PNG", 4) == 0 ? decodePng(image, size, *pic)
              : (image[0] == 'B' && image[1] == 'M')            ? decodeBmp(image, size, *pic)
                                                                : false;
    if (!ok)
        return nullptr;
    // Keeps the hot spot inside the picture: x = 40 in a 32-pixel-wide one becomes 31.
    pic->hot.x = std::min<LONG>(pic->hot.x, pic->width - 1);
    pic->hot.y = std::min<LONG>(pic->hot.y, pic->height - 1);
    // Taken before the move empties pic; the picture itself stays at the same address in the map.
    HCURSOR h = reinterpret_cast<HCURSOR>(pic.get());
    cache.emplace(r, std::move(pic));
    return h;
}

struct Registrar {
    Registrar() { vplat::setResourceCursorLoader(loadFromResources); }
} gRegistrar;

}  // namespace

namespace vplat {

// The handle is only compared, never dereferenced, so a foreign or forgotten one gives false and
// leaves the outputs untouched. The pixels are copied out and outlive the cache entry.
bool cursorPicture(HCURSOR cursor, int* width, int* height, POINT* hotSpot, std::vector<uint32_t>* argb)
{
    for (const auto& [res, pic] : loaded().byResource) {
        if (reinterpret_cast<HCURSOR>(pic.get()) != cursor)
            continue;
        *width = pic->width;
        *height = pic->height;
        *hotSpot = pic->hot;
        *argb = pic->argb;
        return true;
    }
    return false;
}

void forgetCursorsOf(const VRESOURCE* table, int count)
{
    auto& cache = loaded().byResource;
    for (auto it = cache.begin(); it != cache.end();) {
        // Entries belong to the module when their address lies within its table; the table's
        // contents are not read.
        if (it->first >= table && it->first < table + count)
            it = cache.erase(it);
        else
            ++it;
    }
}

}  // namespace vplat

VEXTERN_C_BEGIN

VAPI BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    // The hot spot is fetched but unused: (x, y) is the picture's top left corner.
    int w = 0, h = 0;
    POINT hot{};
    std::vector<uint32_t> argb;
    if (!hdc || !vplat::cursorPicture(static_cast<HCURSOR>(icon), &w, &h, &hot, &argb))
        return FALSE;
    // Pictures have an alpha channel (pure magenta of a BMP is transparent):
    // a pixel shows when it is at least half opaque, as the icon controls draw them.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            uint32_t p = argb[static_cast<size_t>(row) * w + col];
            if ((p >> 24) >= 0x80)
                SetPixelV(hdc, x + col, y + row, RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
        }
    return TRUE;
}

VEXTERN_C_END
