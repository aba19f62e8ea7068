// Bitmaps of the modules' resources and image loading (LoadBitmap, LoadImage).
#include <cstring>
#include <vector>

#include "platform/resources/resources.h"
#include "platform/wingdi.h"

namespace {

// Compiled bitmaps are packed DIBs: put the file header back and read them as
// a BMP file, so one reader checks every bitmap that enters the program.
HBITMAP bitmapFromPackedDib(const BYTE* dib, DWORD size)
{
    if (size < 40)
        return nullptr;
    uint32_t headerSize = dib[0] | dib[1] << 8 | dib[2] << 16 | static_cast<uint32_t>(dib[3]) << 24;
    uint16_t bitCount = static_cast<uint16_t>(dib[14] | dib[15] << 8);
    uint32_t used = dib[32] | dib[33] << 8 | dib[34] << 16 | static_cast<uint32_t>(dib[35]) << 24;
    uint32_t compression = dib[16] | dib[17] << 8 | dib[18] << 16 | static_cast<uint32_t>(dib[19]) << 24;
    if (headerSize < 40 || headerSize > size)
        return nullptr;
    uint32_t colours = used ? used : (bitCount <= 8 ? 1u << bitCount : 0);
    if (compression == 3 && headerSize == 40)
        colours = 3;  // BI_BITFIELDS masks
    uint64_t offset = 14ull + headerSize + 4ull * colours;
    std::vector<BYTE> file(14 + size);
    file[0] = 'B';
    file[1] = 'M';
    uint32_t total = static_cast<uint32_t>(file.size());
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<BYTE>(total >> (8 * i));
        file[10 + i] = static_cast<BYTE>(offset >> (8 * i));
    }
    std::memcpy(file.data() + 14, dib, size);
    return Bmp_ReadMemory(file.data(), file.size());
}

}  // namespace

VEXTERN_C_BEGIN

VAPI HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name)
{
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!vplat::resourceBytes(instance, name, RT_BITMAP, &data, &size))
        return nullptr;
    return bitmapFromPackedDib(data, size);
}

VEXTERN_C_END
