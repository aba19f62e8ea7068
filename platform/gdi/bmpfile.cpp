// BMP files: reading a whole file (or a resource image) into a DIB section,
// with every size checked against the bytes present, and writing a bitmap
// as an uncompressed file of its own depth. Headers are read and written
// field by field, little-endian.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/filebytes.h"
#include "platform/gdi/bitmaps.h"

using namespace vplat::gdi;

namespace {

// Converts between BMP bytes and bitmap objects. Bmp_ReadFile loads a file and passes it to
// Bmp_ReadMemory, which finds the information header and calls readDib. That function reduces the
// known header kinds to one 40-byte form, has parseDibInfo check it, and copies the pixels into a
// new DIB section. Bmp_WriteFile goes the other way, building the whole file in memory with wr16
// and wr32 before it opens the path.
uint32_t rd32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Appends the lowest byte first, whatever the machine's byte order: 3780, or 0xEC4, becomes C4 0E
// 00 00.
void wr32(std::vector<uint8_t>& o, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void wr16(std::vector<uint8_t>& o, uint16_t v)
{
    o.push_back(static_cast<uint8_t>(v));
    o.push_back(static_cast<uint8_t>(v >> 8));
}

constexpr size_t kFileHeader = 14;

// Parses a DIB (information header, colour table, bits) that starts at
// `dib` inside `data`; `bitsAt` is where the pixels start when known (0: right
// after the colour table).
HBITMAP readDib(const uint8_t* data, size_t size, size_t dib, size_t bitsAt)
{
    // The header's own size field has to be present before it can decide how much more to read.
    if (dib + 4 > size)
        return nullptr;
    uint32_t hsize = rd32(data + dib);
    int32_t w, h;
    uint16_t bpp;
    uint32_t compression = BI_RGB, used = 0;
    size_t tableEntry = 4;
    // The short header has 16-bit sizes and 3-byte colours, and no compression or colour count, so
    // the defaults above stay in force.
    if (hsize == 12) {
        if (dib + 12 > size)
            return nullptr;
        w = rd16(data + dib + 4);
        h = static_cast<int16_t>(rd16(data + dib + 6));
        bpp = rd16(data + dib + 10);
        tableEntry = 3;
    } else if (hsize >= 40 && hsize <= 124) {
        if (dib + hsize > size)
            return nullptr;
        w = static_cast<int32_t>(rd32(data + dib + 4));
        h = static_cast<int32_t>(rd32(data + dib + 8));
        bpp = rd16(data + dib + 14);
        compression = rd32(data + dib + 16);
        used = rd32(data + dib + 32);
    } else {
        return nullptr;
    }
    // The masks follow a 40-byte header, and are part of the longer ones
    // (version 2 and later) at the same place.
    const size_t masksAt = dib + 40;
    size_t after = dib + hsize;
    if (compression == BI_BITFIELDS) {
        // Only the 40-byte header has its 12 bytes of masks outside; in longer ones they are
        // already part of hsize.
        if (hsize == 40)
            after += 12;
        else if (hsize < 52)
            return nullptr;
    }
    if (after > size)
        return nullptr;
    // A missing or excessive count becomes the full table, 16 entries at 4 bits. This also keeps
    // the loop below within the 256 entries info has room for.
    if (bpp <= 8) {
        if (used == 0 || used > (1u << bpp))
            used = 1u << bpp;
    } else {
        used = 0;
    }
    size_t tableAt = after;
    if (tableAt + used * tableEntry > size)
        return nullptr;
    // Build a BITMAPINFO in memory for the common checks.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 12 + 256 * 4, 0);
    BITMAPINFOHEADER bh{};
    // The rebuilt header is always 40 bytes, whatever the file had, so parseDibInfo looks for
    // masks or colours right behind it, where they are placed below.
    bh.biSize = sizeof(BITMAPINFOHEADER);
    bh.biWidth = w;
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = bpp;
    bh.biCompression = compression;
    bh.biClrUsed = used;
    std::memcpy(info.data(), &bh, sizeof bh);
    if (compression == BI_BITFIELDS) {
        if (masksAt + 12 > size)
            return nullptr;
        std::memcpy(info.data() + sizeof bh, data + masksAt, 12);
    }
    RGBQUAD* colors = reinterpret_cast<RGBQUAD*>(info.data() + sizeof bh);
    for (uint32_t i = 0; i < used; ++i) {
        const uint8_t* e = data + tableAt + i * tableEntry;
        // Only three bytes are read, which suits both entry sizes and never runs past the end of a
        // 3-byte table.
        colors[i] = {e[0], e[1], e[2], 0};
    }
    DibFormat f;
    if (!parseDibInfo(reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, nullptr, &f))
        return nullptr;
    size_t pix = bitsAt ? bitsAt : tableAt + used * tableEntry;
    // parseDibInfo has limited this product to kMaxBitmapBytes, so it can't overflow.
    size_t need = static_cast<size_t>(f.stride) * f.height;
    // Comparing the remainder avoids adding need to an offset taken from the file.
    if (pix > size || size - pix < need)
        return nullptr;
    void* bits = nullptr;
    HBITMAP bm =
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bm)
        return nullptr;
    // The section was made from the same header, so its stride and row order match the file's and
    // one copy is enough.
    std::memcpy(bits, data + pix, need);
    return bm;
}

}  // namespace

VEXTERN_C_BEGIN

VAPI HBITMAP Bmp_ReadMemory(const void* data, size_t size)
{
    const uint8_t* d = static_cast<const uint8_t*>(data);
    if (!d || size < 4)
        return nullptr;
    // A bare DIB can't be mistaken for this: readDib accepts header sizes up to 124, whose second
    // byte is 0 and not 'M'.
    if (size >= kFileHeader && d[0] == 'B' && d[1] == 'M') {
        uint32_t off = rd32(d + 10);
        // Zero leaves the position to readDib, which then takes the end of the colour table.
        if (off != 0 && (off < kFileHeader || off >= size))
            return nullptr;
        return readDib(d, size, kFileHeader, off);
    }
    // A bare DIB, as resource bitmaps are stored.
    return readDib(d, size, 0, 0);
}

VAPI HBITMAP Bmp_ReadFile(const char* path)
{
    if (!path)
        return nullptr;
    std::vector<uint8_t> data;
    // Files above the picture limit are refused here.
    if (FileBytes_Read(path, &data, static_cast<size_t>(kMaxBitmapBytes)) != FILEBYTES_READ)
        return nullptr;
    return Bmp_ReadMemory(data.data(), data.size());
}

VAPI BOOL Bmp_WriteFile(HBITMAP hbm, const char* path)
{
    auto bm = find<BitmapObj>(hbm, OBJ_BITMAP);
    if (!bm || !path)
        return FALSE;
    int bpp = bm->bpp;
    int stride = ((bm->width * bpp + 31) / 32) * 4;
    uint32_t colors = bpp <= 8 ? static_cast<uint32_t>(bm->table.size()) : 0;
    // With 256 colours the pixels start at 14 + 40 + 1024 = 1078.
    uint32_t off = static_cast<uint32_t>(kFileHeader + 40 + colors * 4);
    uint32_t image = static_cast<uint32_t>(stride) * bm->height;
    std::vector<uint8_t> o;
    o.reserve(off + image);
    o.push_back('B');
    o.push_back('M');
    wr32(o, off + image);
    wr16(o, 0);
    wr16(o, 0);
    wr32(o, off);
    wr32(o, 40);
    wr32(o, static_cast<uint32_t>(bm->width));
    wr32(o, static_cast<uint32_t>(bm->height));  // bottom-up
    wr16(o, 1);
    wr16(o, static_cast<uint16_t>(bpp));
    // No masks are needed: 16-bit pixels are 5-5-5, which is what BI_RGB means at that depth.
    wr32(o, BI_RGB);
    wr32(o, image);
    wr32(o, 3780);  // 96 dpi
    wr32(o, 3780);
    wr32(o, colors);
    wr32(o, 0);
    for (uint32_t i = 0; i < colors; ++i) {
        const RGBQUAD& q = bm->table[i];
        o.push_back(q.rgbBlue);
        o.push_back(q.rgbGreen);
        o.push_back(q.rgbRed);
        o.push_back(0);
    }
    // The positive height promises the bottom row first, so the rows are written from the last to
    // the first, whatever their order in memory.
    for (int y = bm->height - 1; y >= 0; --y) {
        const uint8_t* r = bm->rowPtr(y);
        o.insert(o.end(), r, r + stride);
    }
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return FALSE;
    bool ok = std::fwrite(o.data(), 1, o.size(), f) == o.size();
    // fclose comes first in the test so the file is closed even after a failed write; it can
    // itself fail when it flushes the last bytes.
    ok = std::fclose(f) == 0 && ok;
    return ok ? TRUE : FALSE;
}

VEXTERN_C_END
