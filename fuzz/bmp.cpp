// BMP files (the pictures the program loads from files and resources)
// through the reader. A picture that reads has a size and depth the drawing
// layer takes, and comes back from the writer and reader with the same
// pixels; written twice, its file is the same byte for byte.
//
// Run with a corpus folder: when it is empty it is seeded with pictures of
// every depth written by the program's own writer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/wingdi.h"

#include "fuzz/fuzz_support.h"

namespace {

// The pixels as 32-bit colours, top row first; empty for pictures too large
// to compare whole.
std::vector<uint32_t> Pixels(HBITMAP bitmap, int width, int height)
{
    std::vector<uint32_t> pixels;
    if (int64_t(width) * height > (1 << 22))
        return pixels;
    pixels.resize(size_t(width) * size_t(height));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, UINT(height), pixels.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    fuzz::Check(rows == height, "the pixels of a picture read cannot be had");
    return pixels;
}

void SeedCorpus(const std::string& folder)
{
    const std::string path = fuzz::Scratch("seed.bmp");
    for (int bpp : {1, 4, 8, 16, 24, 32}) {
        std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
        auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
        info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info->bmiHeader.biWidth = 7;
        info->bmiHeader.biHeight = bpp == 8 ? -5 : 5;  // one top-down picture
        info->bmiHeader.biPlanes = 1;
        info->bmiHeader.biBitCount = WORD(bpp);
        info->bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap)
            continue;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++)
                SetPixel(dc, x, y, RGB(x * 36, y * 60, (x + y) * 20));
        SelectObject(dc, old);
        DeleteDC(dc);
        if (Bmp_WriteFile(bitmap, path.c_str()))
            fuzz::Seed(folder, ("depth-" + std::to_string(bpp)).c_str(), fuzz::ReadFile(path));
        DeleteObject(bitmap);
    }
    std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return fuzz::Initialize(argc, argv, SeedCorpus); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string first = fuzz::Scratch("first.bmp"), second = fuzz::Scratch("second.bmp");
    HBITMAP bitmap = Bmp_ReadMemory(data, size);
    if (!bitmap)
        return 0;
    BITMAP bm{};
    fuzz::Check(GetObject(bitmap, sizeof bm, &bm) == int(sizeof bm), "a picture read is no bitmap");
    fuzz::Check(bm.bmWidth > 0 && bm.bmHeight > 0, "a picture read has no size");
    const int depth = bm.bmBitsPixel;
    fuzz::Check(depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32,
                "a picture read has a depth the drawing layer lacks");
    const std::vector<uint32_t> pixels = Pixels(bitmap, bm.bmWidth, bm.bmHeight);
    fuzz::Check(Bmp_WriteFile(bitmap, first.c_str()) == TRUE, "the writer failed");
    HBITMAP back = Bmp_ReadFile(first.c_str());
    fuzz::Check(back != nullptr, "the reader refused what the writer wrote");
    fuzz::Check(Pixels(back, bm.bmWidth, bm.bmHeight) == pixels, "pixels changed through the written file");
    fuzz::Check(Bmp_WriteFile(back, second.c_str()) == TRUE && fuzz::ReadFile(second) == fuzz::ReadFile(first),
                "a picture read back is written otherwise");
    DeleteObject(back);
    DeleteObject(bitmap);
    return 0;
}
