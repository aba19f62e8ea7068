// Pictures as PNG files: pixels 0x00RRGGBB, and the headless screen, what
// every visible top-level window shows, in z-order, as the screen's device
// context composes it.
#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/headless.h"
#include "platform/services/services.h"

// Writes 32-bit pixels row by row as an 8-bit RGB PNG. Headless_SaveScreenshot reads the whole
// screen into a buffer through a device context, then hands it to Headless_SavePicture; both
// return FALSE for a null or empty path.
VEXTERN_C BOOL Headless_SavePicture(const char* path, const uint32_t* pixels, int width, int height)
{
    if (!path || !*path || !pixels || width <= 0 || height <= 0)
        return FALSE;
    FILE* f = std::fopen(vplat::systemPath(path).c_str(), "wb");
    if (!f)
        return FALSE;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports an error by jumping back to this setjmp, so a failure in a later png_ call
    // also ends here, where the structures and the file are released.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return FALSE;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixels[static_cast<size_t>(y) * width + x];
            // 0x00112233 becomes the bytes 0x11, 0x22, 0x33; the top byte is dropped.
            row[3 * x] = static_cast<png_byte>(v >> 16);
            row[3 * x + 1] = static_cast<png_byte>(v >> 8);
            row[3 * x + 2] = static_cast<png_byte>(v);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data, so a write that fails only now still gives FALSE.
    return std::fclose(f) == 0;
}

VEXTERN_C BOOL Headless_SaveScreenshot(const char* path)
{
    if (!path || !*path)
        return FALSE;
    HDC dc = GetDC(nullptr);
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    bool ok = dc && vplat::gdiTargetSize(dc, &w, &h) && w > 0 && h > 0;
    if (ok) {
        pixels.assign(static_cast<size_t>(w) * h, 0);
        ok = vplat::gdiReadPixels(dc, 0, 0, w, h, pixels.data());
    }
    // The pixels are already copied, so the context goes back before the file is written, and on a
    // failed read too.
    if (dc)
        ReleaseDC(nullptr, dc);
    return ok ? Headless_SavePicture(path, pixels.data(), w, h) : FALSE;
}
