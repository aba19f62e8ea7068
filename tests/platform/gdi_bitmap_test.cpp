// Bitmaps and DIBs: the direct-access layout of DIB sections of every depth,
// GetDIBits with colour tables, BMP files, and refused sizes and formats.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"

namespace {

// Builds bitmap descriptions with room for a full colour table, from which the tests create DIB
// sections, draw on them through memory DCs and compare the result with the raw memory, with
// GetDIBits or with a reloaded file. The layout rules recur throughout: rows are padded to four
// bytes, and a positive height stores the bottom row first, a negative one the top row. A bitmap
// has to be taken out of its DC before it can be deleted or selected elsewhere, which is why the
// old object is put back first. The last suite assembles its BMP file byte by byte instead.
struct Dib {
    // BITMAPINFO itself declares a single colour; the extra bytes make writing up to
    // bmiColors[255] valid. Zero filling covers the header fields the constructor does not set.
    std::vector<uint8_t> info = std::vector<uint8_t>(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
    BITMAPINFO* bi() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
    // Sizes and depths are stored unchecked, because the refusal test needs descriptions with a
    // zero or negative width and a depth of 7.
    Dib(int w, int h, int bpp)
    {
        BITMAPINFOHEADER& hd = bi()->bmiHeader;
        hd.biSize = sizeof(BITMAPINFOHEADER);
        hd.biWidth = w;
        hd.biHeight = h;
        hd.biPlanes = 1;
        hd.biBitCount = static_cast<WORD>(bpp);
        hd.biCompression = BI_RGB;
        if (bpp <= 8) {
            // Grey ramp with pure red at index 1.
            int n = 1 << bpp;
            for (int i = 0; i < n; ++i) {
                // Spreads the indices evenly from 0 to 255: steps of 17 at 4 bits, the index
                // itself at 8 bits, plain black and white at 1 bit.
                BYTE v = static_cast<BYTE>(i * 255 / (n - 1));
                bi()->bmiColors[i] = {v, v, v, 0};
            }
            // Entries are stored as blue, green, red, so this is red. With one bit, index 1 has to
            // stay white, or the table would have no white at all.
            if (bpp > 1)
                bi()->bmiColors[1] = {0, 0, 255, 0};
        }
    }
};

TEST(GdiBitmap, SixteenBitBottomUpSectionIsWrittenByteForByte)
{
    // Forty bytes per row is already a multiple of four, so no padding comes in.
    const int W = 20, H = 10, stride = W * 2;
    Dib d(W, H, 16);
    d.bi()->bmiHeader.biSizeImage = H * stride;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, d.bi(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    ASSERT_NE(bits, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    // Reads a pixel from memory without GDI. Row 2 from the top is row 7 in memory, so (3, 2) lies
    // at 40 * 7 + 6 = 286.
    auto at = [&](int x, int y) {
        uint16_t v;
        std::memcpy(&v, static_cast<uint8_t*>(bits) + stride * (H - y - 1) + 2 * x, 2);
        return v;
    };
    SetPixel(dc, 3, 2, RGB(255, 255, 255));
    SetPixel(dc, 4, 2, RGB(255, 0, 0));
    // Sixteen bits without masks means five bits per colour with the top bit unused: white is
    // 0x7FFF, and red is 31 shifted left by 10, 0x7C00.
    EXPECT_EQ(at(3, 2), 0x7FFF);
    EXPECT_EQ(at(4, 2), 0x7C00);
    // Bytes written directly read back through the DC.
    uint16_t green = 0x03E0;
    std::memcpy(static_cast<uint8_t*>(bits) + stride * (H - 7 - 1) + 2 * 5, &green, 2);
    EXPECT_EQ(GetPixel(dc, 5, 7), RGB(0, 255, 0));
    // An inverting figure restores the 16-bit values exactly.
    std::vector<uint8_t> before(static_cast<uint8_t*>(bits), static_cast<uint8_t*>(bits) + H * stride);
    // R2_NOT inverts what is there, whatever the pen, so drawing the same figure again undoes it.
    // The whole buffer is compared, including the unused top bit of each pixel.
    SetROP2(dc, R2_NOT);
    POINT pts[] = {{0, 0}, {19, 9}, {0, 9}};
    Polyline(dc, pts, 3);
    Polyline(dc, pts, 3);
    EXPECT_EQ(0, std::memcmp(before.data(), bits, before.size()));
    DIBSECTION ds{};
    ASSERT_EQ(GetObject(bm, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBm.bmWidthBytes, stride);
    EXPECT_EQ(ds.dsBmih.biBitCount, 16);
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(bm));
    DeleteDC(dc);
}

struct DepthCase {
    int bpp;
    bool topDown;
};

class DibDepths : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DibDepths, DrawnPixelsLandInTheDocumentedPlace)
{
    const DepthCase& dcase = GetParam();
    const int W = 9, H = 5;
    // A negative height asks for the top row first in memory.
    Dib d(W, dcase.topDown ? -H : H, dcase.bpp);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, d.bi(), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    // The one-bit table holds only black and white, so red could not be read back there.
    COLORREF ink = dcase.bpp == 1 ? RGB(255, 255, 255) : RGB(255, 0, 0);
    SetPixel(dc, 6, 1, ink);
    EXPECT_EQ(GetPixel(dc, 6, 1), ink);
    // The left neighbour must stay black; with one bit per pixel it shares its byte with the pixel
    // drawn.
    EXPECT_EQ(GetPixel(dc, 5, 1), RGB(0, 0, 0));
    // Where the pixel sits in memory.
    int stride = ((W * dcase.bpp + 31) / 32) * 4;
    // Row 1 from the top is memory row 1 in a top-down section and 5 - 1 - 1 = 3 in a bottom-up
    // one.
    int row = dcase.topDown ? 1 : H - 1 - 1;
    const uint8_t* r = static_cast<uint8_t*>(bits) + row * stride;
    int bitOffset = 6 * dcase.bpp;
    bool nonzero = false;
    // Pixels fill a byte from its highest bit down. With 4 bits, pixel 6 covers bits 24 to 27, the
    // upper half of byte 3, and red as index 1 sets only the last of them; hence one set bit is
    // enough.
    for (int b = 0; b < dcase.bpp; ++b)
        nonzero |= (r[(bitOffset + b) / 8] >> (7 - (bitOffset + b) % 8)) & 1;
    EXPECT_TRUE(nonzero);
    // GetDIBits to 32 bpp agrees.
    BITMAPINFO out{};
    out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    out.bmiHeader.biWidth = W;
    // Top-down output makes the index simply y * W + x, as 32-bit rows need no padding.
    out.bmiHeader.biHeight = -H;
    out.bmiHeader.biPlanes = 1;
    out.bmiHeader.biBitCount = 32;
    std::vector<uint32_t> px(W * H);
    // GetDIBits requires that the bitmap is not selected into a DC, so it is taken out first.
    SelectObject(dc, old);
    EXPECT_EQ(GetDIBits(dc, bm, 0, H, px.data(), &out, DIB_RGB_COLORS), H);
    // The mask drops the fourth byte. As a 32-bit DIB value red is 0xFF0000, while the COLORREF
    // from RGB(255, 0, 0) is 0x0000FF.
    EXPECT_EQ(px[1 * W + 6] & 0xFFFFFF, dcase.bpp == 1 ? 0xFFFFFFu : 0xFF0000u);
    DeleteObject(bm);
    DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(Gdi, DibDepths,
                         ::testing::Values(DepthCase{1, false}, DepthCase{4, false}, DepthCase{8, true},
                                           DepthCase{8, false}, DepthCase{16, true}, DepthCase{24, false},
                                           DepthCase{24, true}, DepthCase{32, false}),
                         [](const auto& info) {
                             // Depths 8 and 24 occur in both directions, so the direction has to
                             // be in the name: test names must be unique.
                             return std::to_string(info.param.bpp) +
                                    (info.param.topDown ? "BppTopDown" : "BppBottomUp");
                         });

TEST(GdiBitmap, GetDIBitsFillsTheColourTableOfTheBitmap)
{
    Dib d(4, 2, 8);
    HBITMAP bm = CreateDIBSection(nullptr, d.bi(), DIB_RGB_COLORS, nullptr, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    Dib out(4, 2, 8);
    // Wiped so that the colours checked below can come only from the bitmap.
    std::memset(out.bi()->bmiColors, 0, 256 * 4);
    std::vector<uint8_t> px(8 * 2);
    HDC screen = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, bm, 0, 2, px.data(), out.bi(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(out.bi()->bmiColors[1].rgbRed, 255);
    EXPECT_EQ(out.bi()->bmiColors[255].rgbGreen, 255);
    // A null bits pointer with no depth asks for the bitmap's description.
    BITMAPINFO q{};
    q.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    // The header has a depth of 0, so no colour table is written, and the single colour slot of
    // this BITMAPINFO is enough.
    EXPECT_NE(GetDIBits(screen, bm, 0, 0, nullptr, &q, DIB_RGB_COLORS), 0);
    EXPECT_EQ(q.bmiHeader.biBitCount, 8);
    EXPECT_EQ(q.bmiHeader.biWidth, 4);
    DeleteDC(screen);
    DeleteObject(bm);
}

TEST(GdiBitmap, DibBitsReachTheDeviceUpright)
{
    // A bottom-up 24-bit picture 2 x 2: memory row 0 is the bottom row.
    Dib d(2, 2, 24);
    // Two pixels of three bytes are padded from 6 to 8 bytes, which makes 16 for two rows. The top
    // right pixel is thus at 8 + 3.
    uint8_t bits[16] = {};
    const uint8_t bottomLeft[3] = {0, 0, 255}, topRight[3] = {255, 0, 0};  // blue, green, red order
    std::memcpy(bits + 0, bottomLeft, 3);
    std::memcpy(bits + 8 + 3, topRight, 3);
    vtest::Canvas c(6, 6);
    EXPECT_EQ(SetDIBitsToDevice(c.dc, 1, 1, 2, 2, 0, 0, 0, 2, bits, d.bi(), DIB_RGB_COLORS), 2);
    // The picture covers rows 1 and 2 of the canvas, so its first memory row has to appear in the
    // lower one.
    EXPECT_EQ(c.px(1, 2), 0xFF0000u);  // bottom-left is red
    EXPECT_EQ(c.px(2, 1), 0x0000FFu);  // top-right is blue
    EXPECT_EQ(c.px(1, 1), 0x000000u);
}

TEST(GdiBitmap, BmpFileRoundTripAndDamagedFiles)
{
    Dib d(5, 3, 24);
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(nullptr, d.bi(), DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    SetPixel(dc, 4, 0, RGB(1, 2, 3));
    SelectObject(dc, old);
    vtest::TempFolder folder("gdi_bitmap");
    const std::string path = folder.file("roundtrip.bmp");
    ASSERT_TRUE(Bmp_WriteFile(bm, path.c_str()));
    HBITMAP back = Bmp_ReadFile(path.c_str());
    ASSERT_NE(back, nullptr);
    SelectObject(dc, back);
    EXPECT_EQ(GetPixel(dc, 4, 0), RGB(1, 2, 3));
    SelectObject(dc, old);
    // Truncated: every shorter prefix is refused.
    FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> data(4096);
    // The pixels take only 3 rows of 16 bytes, so the buffer holds the whole file, and shrinking
    // it to the count read gives the exact size that the prefixes run up to.
    data.resize(std::fread(data.data(), 1, data.size(), f));
    std::fclose(f);
    for (size_t n = 0; n < data.size(); ++n)
        EXPECT_EQ(Bmp_ReadMemory(data.data(), n), nullptr) << n;
    // Huge declared size.
    std::vector<uint8_t> huge = data;
    // Width and height stand at offsets 18 and 22, low byte first. Setting three bytes of each
    // declares 0x7F7F7F, or 8355711, pixels a side, far more than the data holds.
    huge[18] = huge[19] = huge[20] = 0x7F;
    huge[22] = huge[23] = huge[24] = 0x7F;
    EXPECT_EQ(Bmp_ReadMemory(huge.data(), huge.size()), nullptr);

    DeleteObject(back);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST(GdiBitmap, BadSizesAndFormatsAreRefused)
{
    // The largest sides: their product of bytes is beyond 64 bits.
    Dib zero(0, 4, 32), neg(-3, 4, 32), bad(4, 4, 7), huge(100000, 100000, 32),
        overflowing(INT32_MAX, INT32_MAX - 1, 32);
    // In turn: no width, a negative width, a depth that does not exist, 40,000,000,000 bytes of
    // pixels, and the product that overflows.
    for (Dib* d : {&zero, &neg, &bad, &huge, &overflowing}) {
        // Starts non-null so that the check shows a refused call clearing the pointer.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, d->bi(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
        EXPECT_EQ(bits, nullptr);
    }
    // A null DC is refused here, although CreateCompatibleDC accepts one.
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 10, 10), nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 10), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 1 << 20, 1 << 20), nullptr);
    HBITMAP one = CreateCompatibleBitmap(dc, 0, 0);  // a 1 x 1 monochrome bitmap
    BITMAP b{};
    ASSERT_EQ(GetObject(one, sizeof b, &b), static_cast<int>(sizeof b));
    EXPECT_EQ(b.bmWidth, 1);
    EXPECT_EQ(b.bmBitsPixel, 1);
    // A bitmap selected into a DC cannot be deleted nor selected elsewhere.
    HBITMAP bm = CreateCompatibleBitmap(dc, 8, 8);
    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    EXPECT_FALSE(DeleteObject(bm));
    EXPECT_EQ(SelectObject(other, bm), nullptr);
    // Once it is out of the DC the same deletion succeeds, and the stale handle then describes
    // nothing: GetObject returns 0.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_EQ(GetObject(bm, sizeof b, &b), 0);
    DeleteObject(one);
    DeleteDC(other);
    DeleteDC(dc);
}

}  // namespace

// Version 4 and 5 headers keep the colour masks of a bit-field file inside
// themselves; the pixels follow the header directly.
class BitfieldHeaders : public ::testing::TestWithParam<uint32_t> {};

TEST_P(BitfieldHeaders, MasksAreTakenFromInsideTheLongHeader)
{
    const uint32_t header = GetParam();
    std::vector<uint8_t> f;
    // BMP numbers are stored low byte first; pushing the bytes one by one gives that order on any
    // machine.
    auto u16 = [&](uint32_t v) {
        f.push_back(static_cast<uint8_t>(v));
        f.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // The file header takes 14 bytes, so the pixels start at 122 or 138, with no separate masks in
    // between.
    const uint32_t pixels = 14 + header;
    f.push_back('B');
    f.push_back('M');
    u32(pixels + 8);  // two rows of two 16-bit pixels
    u32(0);
    u32(pixels);
    u32(header);
    u32(2);  // width
    u32(2);  // height, bottom-up
    u16(1);
    u16(16);
    u32(BI_BITFIELDS);
    u32(8);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    u32(0x7C00);  // red, green, blue masks at header offset 40
    u32(0x03E0);
    u32(0x001F);
    u32(0);  // alpha mask
    // Header fields are written up to offset 56; zeros fill the remaining 52 or 68 bytes. A reader
    // that looked for masks after the header would take the pixels for them.
    while (f.size() < pixels)
        f.push_back(0);
    u16(0x7C00);  // bottom row: red, green
    u16(0x03E0);
    u16(0x001F);  // top row: blue, white
    u16(0x7FFF);
    HBITMAP bm = Bmp_ReadMemory(f.data(), f.size());
    ASSERT_NE(bm, nullptr) << header;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    // The first row in the file is the bottom one, so its red and green appear at y = 1.
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bm);
}

// The header lengths of version 4 and version 5.
INSTANTIATE_TEST_SUITE_P(Versions, BitfieldHeaders, ::testing::Values(108u, 124u));
