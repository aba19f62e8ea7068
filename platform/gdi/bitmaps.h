// Bitmap helpers shared by the bitmap, blit and BMP file modules.
#pragma once

#include <memory>
#include <vector>

#include "platform/gdi/gdi_private.h"

namespace vplat::gdi {

// Larger pictures are refused: no allocation beyond this many bytes.
constexpr int64_t kMaxBitmapBytes = int64_t(1) << 30;

struct DibFormat {
    int width = 0, height = 0, bpp = 0, stride = 0;
    bool topDown = false;
    std::vector<RGBQUAD> table;
};

std::vector<RGBQUAD> defaultTable(int bpp);
std::shared_ptr<BitmapObj> makeBitmap(int w, int h, int bpp, bool dib, bool topDown);
// Validates a BITMAPINFO (uncompressed, or 5-5-5 / 8-8-8 bit fields).
bool parseDibInfo(const BITMAPINFO* info, UINT usage, DcObj* dc, DibFormat* out);
PixelTarget dibTarget(const DibFormat& f, const void* bits);
// Copies `rows` rows of `width` pixels between pictures, converting colours.
void copyPixels(const PixelTarget& src, int sy, const PixelTarget& dst, int dy, int rows, int width);

}  // namespace vplat::gdi
