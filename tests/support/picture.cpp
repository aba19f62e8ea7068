// PNG capture and reference comparison for the drawing tests.
#include "tests/support/picture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <png.h>

#include "platform/gdi/gdi_internal.h"
#include "platform/headless.h"

namespace vtest {

// Turns what a device context shows into a Picture, moves pictures to and from PNG files, and
// judges them against references. The captures all end in the rectangle form of captureDC, and an
// empty Picture is how they report failure. matchesReference ties the rest together: it loads the
// reference, counts differing pixels, and then passes, rewrites the reference or leaves pictures
// of the failure. Canvas stands apart, owning a bitmap to draw into and handing out copies of it.
Picture captureDC(HDC hdc)
{
    int w = 0, h = 0;
    if (!vplat::gdiTargetSize(hdc, &w, &h))
        return Picture{};
    return captureDC(hdc, 0, 0, w, h);
}

Picture captureDC(HDC hdc, int x, int y, int w, int h)
{
    Picture p;
    if (w <= 0 || h <= 0)
        return p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<size_t>(w) * h, 0);
    // A failed read drops the buffer already sized, so its zeros cannot pass for a black picture.
    if (!vplat::gdiReadPixels(hdc, x, y, w, h, p.pixels.data()))
        return Picture{};
    return p;
}

Picture captureWindow(HWND hwnd)
{
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return Picture{};
    Picture p = captureDC(dc);
    ReleaseDC(hwnd, dc);
    return p;
}

Picture captureScreen()
{
    HDC dc = GetDC(nullptr);
    Picture p = captureDC(dc);
    ReleaseDC(nullptr, dc);
    return p;
}

bool savePng(const Picture& p, const std::string& path)
{
    if (p.width <= 0 || p.height <= 0)
        return false;
    std::error_code ec;
    // A bare file name has an empty parent and needs no folder. An error in creating folders is
    // ignored here, as the save's own result decides.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    return Headless_SavePicture(path.c_str(), p.pixels.data(), p.width, p.height) != FALSE;
}

bool loadPng(const std::string& path, Picture* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The tests run in this order so that png_jmpbuf is not reached with a null png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // Palette, grey, 16-bit and alpha images all become 8-bit RGB. The requests must come before
    // png_read_update_info, which makes the row size below reflect them.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    int w = static_cast<int>(png_get_image_width(png, info)), h = static_cast<int>(png_get_image_height(png, info));
    // The row pointers below are spaced w * 3 bytes apart, so a row must be exactly that long: 300
    // bytes for a width of 100.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || png_get_rowbytes(png, info) != static_cast<size_t>(w) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    std::vector<png_byte> data(static_cast<size_t>(w) * h * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        rows[y] = data.data() + static_cast<size_t>(y) * w * 3;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    // The caller's picture is written only once decoding is over, so a false return leaves it as
    // it was.
    out->width = w;
    out->height = h;
    out->pixels.resize(static_cast<size_t>(w) * h);
    // Bytes 0x12, 0x34, 0x56 become 0x00123456.
    for (size_t i = 0; i < out->pixels.size(); ++i)
        out->pixels[i] = (static_cast<uint32_t>(data[3 * i]) << 16) | (data[3 * i + 1] << 8) | data[3 * i + 2];
    return true;
}

// Compares blue, green and red in turn, ignoring the top byte. With tol 2, channels 0x10 and 0x13
// differ by 3 and fail.
static bool closeEnough(uint32_t a, uint32_t b, int tol)
{
    for (int s = 0; s <= 16; s += 8) {
        int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
        if (std::abs(d) > tol)
            return false;
    }
    return true;
}

long countDifferences(const Picture& a, const Picture& b, int tol)
{
    // Sizes must match before one index can serve both pictures. Otherwise the larger pixel count
    // is returned: 120 for 10x10 against 10x12.
    if (a.width != b.width || a.height != b.height)
        return static_cast<long>(std::max(a.pixels.size(), b.pixels.size()));
    long n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        if (!closeEnough(a.pixels[i], b.pixels[i], tol))
            ++n;
    return n;
}

// Cuts a final ".png", in lower case only; other paths come back whole.
static std::string stem(const std::string& path)
{
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0 ? path.substr(0, path.size() - 4) : path;
}

::testing::AssertionResult matchesReference(const Picture& actual, const std::string& relPath, int tol)
{
    std::string ref =
        !relPath.empty() && relPath[0] == '/' ? relPath : std::string(VELMORA_FIXTURES_DIR) + "/" + relPath;
    const char* upd = std::getenv("VELMORA_UPDATE_REFERENCES");
    bool update = upd && std::string(upd) == "1";
    if (actual.width <= 0 || actual.height <= 0)
        return ::testing::AssertionFailure() << "nothing was captured";
    Picture expected;
    bool have = loadPng(ref, &expected);
    // -1 marks a reference that could not be loaded, keeping it apart from 0, a match. A match
    // returns before the update step, so references within tolerance are not rewritten.
    long diff = have ? countDifferences(actual, expected, tol) : -1;
    if (diff == 0)
        return ::testing::AssertionSuccess();
    if (update) {
        if (!savePng(actual, ref))
            return ::testing::AssertionFailure() << "cannot write reference " << ref;
        return ::testing::AssertionSuccess() << "reference written: " << ref;
    }
    if (!have)
        return ::testing::AssertionFailure()
               << "no reference picture " << ref << " (VELMORA_UPDATE_REFERENCES=1 writes it)";
    std::string base = stem(ref);
    savePng(actual, base + ".actual.png");
    // The difference picture uses one index for both images, so it needs equal sizes.
    if (actual.width == expected.width && actual.height == expected.height) {
        Picture d = actual;
        // Matching pixels are dimmed to a quarter, so the pure red of differing ones stands out.
        // The mask drops bits shifted in from the neighbouring channel: 0xFFFFFF becomes 0x3F3F3F.
        for (size_t i = 0; i < d.pixels.size(); ++i)
            d.pixels[i] = closeEnough(actual.pixels[i], expected.pixels[i], tol) ? ((actual.pixels[i] >> 2) & 0x3F3F3F)
                                                                                 : 0xFF0000;
        savePng(d, base + ".diff.png");
    }
    return ::testing::AssertionFailure() << diff << " pixels differ from " << ref << " (actual " << actual.width << "x"
                                         << actual.height << ", reference " << expected.width << "x" << expected.height
                                         << "); see " << base << ".actual.png and .diff.png";
}

Canvas::Canvas(int w, int h, COLORREF fill) : width(w), height(h)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height puts the top row first, which lets pixel (x, y) sit at y * width + x.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    // COLORREF keeps red in its low byte, while the bitmap keeps blue there, so the two swap:
    // RGB(0x12, 0x34, 0x56) is 0x563412 and becomes 0x123456.
    uint32_t v = ((fill & 0xFF) << 16) | (fill & 0xFF00) | ((fill >> 16) & 0xFF);
    if (bits)
        std::fill(bits, bits + static_cast<size_t>(w) * h, v);
}

Canvas::~Canvas()
{
    if (dc) {
        // A bitmap must not be deleted while selected into a DC, so the old one goes back first.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (bitmap)
        DeleteObject(bitmap);
}

Picture Canvas::picture() const
{
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(bits, bits + static_cast<size_t>(width) * height);
    // The top byte carries no colour and is cleared to keep the 0x00RRGGBB form.
    for (auto& v : p.pixels)
        v &= 0xFFFFFF;
    return p;
}

}  // namespace vtest
