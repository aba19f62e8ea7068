// Bitmaps: device-compatible bitmaps (32 bpp colour, 1 bpp masks) and DIB
// sections of 1, 4, 8, 16 (5-5-5), 24 and 32 bits per pixel, bottom-up or
// top-down, whose bits the program reads and writes directly; conversions
// between them and DIB bits in memory.
#include "platform/gdi/bitmaps.h"

#include <cstring>

namespace vplat::gdi {

// Creates, describes and converts bitmaps whose pixels lie in BitmapObj storage, in rows padded to
// 32 bits. parseDibInfo turns a caller's BITMAPINFO into a checked DibFormat, makeBitmap allocates
// from such values, and dibTarget wraps raw DIB bits so that copyPixels can treat both row orders
// alike. The exported calls combine these: CreateDIBSection hands out a pointer into the storage,
// GetDIBits copies into the caller's memory, and SetDIBitsToDevice goes through a temporary bitmap
// and BitBlt. An object gets its handle from publish only once it is filled in.
static const RGBQUAD kVga16[16] = {
    {0, 0, 0, 0},     {0, 0, 128, 0},     {0, 128, 0, 0},     {0, 128, 128, 0},   {128, 0, 0, 0}, {128, 0, 128, 0},
    {128, 128, 0, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}, {0, 0, 255, 0},     {0, 255, 0, 0}, {0, 255, 255, 0},
    {255, 0, 0, 0},   {255, 0, 255, 0},   {255, 255, 0, 0},   {255, 255, 255, 0},
};

// Gives 2, 16 or 256 entries for 1, 4 or 8 bits per pixel, and an empty table for deeper formats,
// which have no palette.
std::vector<RGBQUAD> defaultTable(int bpp)
{
    std::vector<RGBQUAD> t;
    if (bpp == 1) {
        t = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    } else if (bpp == 4) {
        t.assign(std::begin(kVga16), std::end(kVga16));
    } else if (bpp == 8) {
        // The 16 basic colours, a 6 x 6 x 6 cube and a grey ramp.
        t.assign(std::begin(kVga16), std::end(kVga16));
        // Six steps of 51 run from 0 to 255 in each channel, with blue changing fastest. The cube
        // fills entries 16 to 231.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    t.push_back({static_cast<BYTE>(b * 51), static_cast<BYTE>(g * 51), static_cast<BYTE>(r * 51), 0});
        while (t.size() < 256) {
            // Entry 232 is grey 8 and entry 255 is 8 + 23 * 10 = 238, so the byte can't overflow.
            BYTE v = static_cast<BYTE>(8 + (t.size() - 232) * 10);
            t.push_back({v, v, v, 0});
        }
    }
    return t;
}

// Returns an object without a handle, its pixels all zero, or null for an empty size, an unknown
// depth or too many bytes. Callers with a colour table of their own replace the default one
// afterwards.
std::shared_ptr<BitmapObj> makeBitmap(int w, int h, int bpp, bool dib, bool topDown)
{
    if (w <= 0 || h <= 0)
        return nullptr;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return nullptr;
    // Rows are rounded up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, so 8 words or
    // 32 bytes. The 64-bit arithmetic keeps a large width from overflowing.
    int64_t stride = ((static_cast<int64_t>(w) * bpp + 31) / 32) * 4;
    if (stride > kMaxBitmapBytes || h > kMaxBitmapBytes / stride)
        return nullptr;  // a product that can't overflow
    auto bm = std::make_shared<BitmapObj>();
    bm->type = OBJ_BITMAP;
    bm->width = w;
    bm->height = h;
    bm->bpp = bpp;
    bm->dib = dib;
    bm->topDown = topDown;
    bm->stride = static_cast<int>(stride);
    bm->storage.assign(static_cast<size_t>(stride * h), 0);
    if (bpp <= 8)
        bm->table = defaultTable(bpp);
    return bm;
}

// Returns false before touching *out for a bad header, but a picture that is too large fails after
// some fields are set, so *out counts only on true. dc is needed only for DIB_PAL_COLORS and may
// be null.
bool parseDibInfo(const BITMAPINFO* info, UINT usage, DcObj* dc, DibFormat* out)
{
    if (!info)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096)
        return false;
    int bpp = h.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    // INT32_MIN is refused because its sign can't be flipped below, where a negative height means
    // top-down.
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
        return false;
    if (h.biPlanes != 1 && h.biPlanes != 0)
        return false;
    if (h.biCompression == BI_BITFIELDS) {
        // Right after a 40-byte header, and inside the longer ones at the same place.
        if (h.biSize != sizeof(BITMAPINFOHEADER) && h.biSize < sizeof(BITMAPINFOHEADER) + 12)
            return false;
        const DWORD* masks =
            reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(info) + sizeof(BITMAPINFOHEADER));
        // Only these two mask layouts pass, and they need 16 or 32 bits per pixel. Masks and a
        // colour table therefore never occur together.
        bool ok555 = bpp == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
        bool ok888 = bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
        if (!ok555 && !ok888)
            return false;
    } else if (h.biCompression != BI_RGB) {
        return false;
    }
    out->width = h.biWidth;
    out->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    out->topDown = h.biHeight < 0;
    out->bpp = bpp;
    int64_t stride = ((static_cast<int64_t>(out->width) * bpp + 31) / 32) * 4;
    if (stride > kMaxBitmapBytes || out->height > kMaxBitmapBytes / stride)
        return false;
    out->stride = static_cast<int>(stride);
    out->table.clear();
    if (bpp <= 8) {
        // Zero means a full table, and a larger count is cut to what the depth can index: 300 at 8
        // bits becomes 256. The caller must have that many entries behind the header.
        DWORD n = h.biClrUsed ? h.biClrUsed : (1u << bpp);
        if (n > (1u << bpp))
            n = 1u << bpp;
        const BYTE* colors = reinterpret_cast<const BYTE*>(info) + h.biSize;
        if (usage == DIB_PAL_COLORS) {
            // Here the table holds 16-bit palette indexes instead of colours; each is resolved
            // through dc, or becomes black without one.
            const WORD* idx = reinterpret_cast<const WORD*>(colors);
            for (DWORD i = 0; i < n; ++i) {
                uint32_t rgb = dc ? resolveColor(*dc, PALETTEINDEX(idx[i])) : 0;
                out->table.push_back(
                    {static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16), 0});
            }
        } else {
            const RGBQUAD* q = reinterpret_cast<const RGBQUAD*>(colors);
            out->table.assign(q, q + n);
        }
    }
    return true;
}

// The result borrows both the bits and f.table, so neither may go away while it is in use. Const
// is dropped because the same type serves for reading and writing; a target made from source bits
// must only be read.
PixelTarget dibTarget(const DibFormat& f, const void* bits)
{
    PixelTarget t;
    t.width = f.width;
    t.height = f.height;
    t.bpp = f.bpp;
    uint8_t* b = static_cast<uint8_t*>(const_cast<void*>(bits));
    if (f.topDown) {
        t.top = b;
        t.pitch = f.stride;
    } else {
        // The top row of a bottom-up DIB is stored last, so the target starts there and steps
        // backwards. With 3 rows of 8 bytes, top is b + 16 and pitch is -8.
        t.top = b + static_cast<size_t>(f.height - 1) * f.stride;
        t.pitch = -static_cast<ptrdiff_t>(f.stride);
    }
    t.table = f.table.empty() ? nullptr : f.table.data();
    t.tableSize = static_cast<int>(f.table.size());
    return t;
}

void copyPixels(const PixelTarget& src, int sy, const PixelTarget& dst, int dy, int rows, int width)
{
    // Raw values can be copied only if they mean the same colour on both sides: equal depth and,
    // up to 8 bits, equal tables.
    bool same = src.bpp == dst.bpp &&
                (src.bpp > 8 ||
                 (src.tableSize == dst.tableSize &&
                  (src.tableSize == 0 || std::memcmp(src.table, dst.table, sizeof(RGBQUAD) * src.tableSize) == 0)));
    for (int r = 0; r < rows; ++r) {
        // At 1 and 4 bits a pixel is less than a byte, so those depths take the pixel loop even
        // when no conversion is needed.
        if (same && src.bpp >= 8) {
            std::memcpy(dst.row(dy + r), src.row(sy + r), static_cast<size_t>(width) * (src.bpp / 8));
            continue;
        }
        uint32_t lastIn = 0xFFFFFFFF, lastOut = 0;
        for (int x = 0; x < width; ++x) {
            uint32_t p = getPhys(src, x, sy + r);
            if (!same) {
                // Neighbouring pixels are often equal, so the last conversion is reused instead of
                // searching for the colour again.
                if (p != lastIn) {
                    lastIn = p;
                    lastOut = physFromRgb(dst, rgbFromPhys(src, p));
                }
                p = lastOut;
            }
            setPhys(dst, x, dy + r, p);
        }
    }
}

}  // namespace vplat::gdi

using namespace vplat::gdi;

namespace {

// Passes null through, so a refused makeBitmap becomes a null handle without a test at the call.
HBITMAP publish(std::shared_ptr<BitmapObj> bm) { return bm ? static_cast<HBITMAP>(addObject(bm)) : nullptr; }

std::shared_ptr<BitmapObj> bmOf(HBITMAP h) { return find<BitmapObj>(h, OBJ_BITMAP); }

// A temporary memory DC holding a copy of DIB bits, for the device calls.
struct TempDib {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    // The DC goes first, because the bitmap is still selected in it.
    ~TempDib()
    {
        if (dc)
            DeleteDC(dc);
        if (bm)
            DeleteObject(bm);
    }
};

// On true, *out owns the DC and the bitmap. On false it holds nothing, and the unpublished bitmap
// is freed on return.
bool makeTempDib(const DibFormat& f, const void* bits, UINT startScan, UINT lines, TempDib* out)
{
    auto bm = makeBitmap(f.width, f.height, f.bpp, true, f.topDown);
    if (!bm)
        return false;
    bm->table = f.table;
    // Only scans [startScan, startScan + lines) are given, counted in memory order.
    UINT maxLines = static_cast<UINT>(f.height);
    if (startScan >= maxLines)
        return false;
    if (lines > maxLines - startScan)
        lines = maxLines - startScan;
    // makeBitmap computes the same stride as parseDibInfo, so the scans can be copied as one
    // block.
    std::memcpy(bm->storage.data() + static_cast<size_t>(startScan) * f.stride, bits,
                static_cast<size_t>(lines) * f.stride);
    out->bm = publish(bm);
    out->dc = CreateCompatibleDC(nullptr);
    SelectObject(out->dc, out->bm);
    return true;
}

}  // namespace

VEXTERN_C_BEGIN

VAPI HBITMAP CreateCompatibleBitmap(HDC hdc, int w, int h)
{
    DcObj* dc = findDc(hdc);
    if (!dc || w < 0 || h < 0)
        return nullptr;
    // A zero size gives a 1 x 1 monochrome bitmap, not a failure.
    if (w == 0 || h == 0)
        return publish(makeBitmap(1, 1, 1, false, true));
    // A memory DC passes on the format of its selected bitmap: monochrome stays monochrome, and a
    // DIB section gives its depth, row order and colour table. Everything else gets 32 bits.
    if (dc->kind == DcKind::Memory && dc->s.bitmap) {
        const BitmapObj& cur = *dc->s.bitmap;
        if (cur.bpp == 1 && !cur.dib)
            return publish(makeBitmap(w, h, 1, false, true));
        if (cur.dib) {
            auto bm = makeBitmap(w, h, cur.bpp, true, cur.topDown);
            if (bm && cur.bpp <= 8)
                bm->table = cur.table;
            return publish(bm);
        }
    }
    return publish(makeBitmap(w, h, 32, false, true));
}

VAPI HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared first, so the caller finds null after any failure.
    if (bits)
        *bits = nullptr;
    if (section)
        return nullptr;  // file mappings are not supported
    DcObj* dc = hdc ? findDc(hdc) : nullptr;
    if (hdc && !dc)
        return nullptr;
    DibFormat f;
    if (!parseDibInfo(info, usage, dc, &f))
        return nullptr;
    auto bm = makeBitmap(f.width, f.height, f.bpp, true, f.topDown);
    if (!bm)
        return nullptr;
    if (f.bpp <= 8) {
        bm->table = f.table;
        if (bm->table.empty())
            bm->table = defaultTable(f.bpp);
    }
    if (bits)
        *bits = bm->storage.data();
    return publish(bm);
}

// Works in three ways: a zero biBitCount only asks for a description, null bits asks for the
// header and colour table, and anything else copies scans in the depth requested. The first two
// return the bitmap's height, the last the number of rows copied.
VAPI int GetDIBits(HDC hdc, HBITMAP h, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage)
{
    auto bm = bmOf(h);
    DcObj* dc = findDc(hdc);
    if (!bm || !dc || !info)
        return 0;
    BITMAPINFOHEADER& hd = info->bmiHeader;
    if (hd.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    if (hd.biBitCount == 0) {
        // Describe the bitmap.
        hd.biWidth = bm->width;
        // Device bitmaps are stored top-down too, but only a DIB section reports it with a
        // negative height.
        hd.biHeight = bm->topDown && bm->dib ? -bm->height : bm->height;
        hd.biPlanes = 1;
        hd.biBitCount = static_cast<WORD>(bm->bpp);
        hd.biCompression = BI_RGB;
        hd.biSizeImage = static_cast<DWORD>(((bm->width * bm->bpp + 31) / 32) * 4 * bm->height);
        hd.biClrUsed = 0;
        return bm->height;
    }
    int bpp = hd.biBitCount;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return 0;
    if (hd.biWidth <= 0 || hd.biHeight == 0 || hd.biHeight == INT32_MIN)
        return 0;
    // The colour table: the bitmap's own at its depth, else the standard one.
    std::vector<RGBQUAD> table;
    if (bpp <= 8)
        table = (bm->bpp == bpp && !bm->table.empty()) ? bm->table : defaultTable(bpp);
    RGBQUAD* colors = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + hd.biSize);
    // Writes the whole table, up to 256 entries or 1024 bytes, so the caller's BITMAPINFO must
    // have room for it.
    if (bpp <= 8 && usage == DIB_RGB_COLORS)
        std::memcpy(colors, table.data(), table.size() * sizeof(RGBQUAD));
    int stride = ((hd.biWidth * bpp + 31) / 32) * 4;
    int H = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
    hd.biSizeImage = static_cast<DWORD>(stride) * H;
    if (hd.biClrUsed == 0 && bpp > 8)
        hd.biClrUsed = 0;
    if (!bits)
        return bm->height;
    DibFormat f;
    f.width = hd.biWidth;
    f.height = H;
    f.topDown = hd.biHeight < 0;
    f.bpp = bpp;
    f.stride = stride;
    f.table = table;
    if (start >= static_cast<UINT>(H))
        return 0;
    if (lines > static_cast<UINT>(H) - start)
        lines = static_cast<UINT>(H) - start;
    // bits holds scan `start` first, so the base is moved back by that many rows. With start 2,
    // scan 2 lands exactly on bits.
    PixelTarget dst = dibTarget(f, static_cast<uint8_t*>(bits) - static_cast<size_t>(start) * stride);
    PixelTarget src = targetOf(*bm);
    int w = std::min(f.width, bm->width);
    int done = 0;
    for (UINT s = start; s < start + lines; ++s) {
        int row = f.topDown ? static_cast<int>(s) : H - 1 - static_cast<int>(s);
        int srow = row;
        // Rows the bitmap doesn't have are left untouched and not counted: asking for 10 rows of a
        // 6-row bitmap returns 6.
        if (srow < 0 || srow >= bm->height)
            continue;
        copyPixels(src, srow, dst, row, 1, w);
        ++done;
    }
    return done;
}

VAPI int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT startScan, UINT lines,
                           const void* bits, const BITMAPINFO* info, UINT usage)
{
    DcObj* dc = findDc(hdc);
    DibFormat f;
    if (!dc || !bits || !parseDibInfo(info, usage, dc, &f))
        return 0;
    // Both are cast to int for BitBlt and would turn negative above this.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return 0;
    // The scans given start at startScan; for a bottom-up DIB they are counted from the bottom.
    TempDib tmp;
    if (!makeTempDib(f, bits, startScan, lines, &tmp))
        return 0;
    // ys counts from the bottom in a bottom-up DIB, while BitBlt counts from the top: height 100,
    // ys 0 and h 30 give row 70.
    int top = f.topDown ? ys : f.height - ys - static_cast<int>(h);
    if (!BitBlt(hdc, x, y, static_cast<int>(w), static_cast<int>(h), tmp.dc, xs, top, SRCCOPY))
        return 0;
    // Repeats the limit of makeTempDib, which changed only its own copy of lines; startScan is
    // known to be below the height here.
    UINT maxLines = static_cast<UINT>(f.height) - startScan;
    return static_cast<int>(lines < maxLines ? lines : maxLines);
}

VEXTERN_C_END
