// Logical palettes. The display is true colour: a palette selected into a DC
// gives meaning to PALETTEINDEX colours, looked up when something is drawn,
// so changing an entry changes what later drawing with that index paints.
#include <cstring>

#include "platform/gdi/gdi_private.h"

using namespace vplat::gdi;

namespace {

std::shared_ptr<PaletteObj> palOf(HPALETTE h) { return find<PaletteObj>(h, OBJ_PAL); }

}  // namespace

VEXTERN_C_BEGIN

VAPI HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0)
        return nullptr;
    auto p = std::make_shared<PaletteObj>();
    p->type = OBJ_PAL;
    p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
    return static_cast<HPALETTE>(addObject(p));
}

VAPI UINT GetPaletteEntries(HPALETTE h, UINT start, UINT count, LPPALETTEENTRY out)
{
    auto p = palOf(h);
    if (!p)
        return 0;
    UINT n = static_cast<UINT>(p->entries.size());
    if (!out)
        return n;
    if (start >= n)
        return 0;
    if (count > n - start)
        count = n - start;
    std::memcpy(out, p->entries.data() + start, count * sizeof(PALETTEENTRY));
    return count;
}

VAPI UINT SetPaletteEntries(HPALETTE h, UINT start, UINT count, const PALETTEENTRY* in)
{
    auto p = palOf(h);
    if (!p || !in || p->stock)
        return 0;
    UINT n = static_cast<UINT>(p->entries.size());
    if (start >= n)
        return 0;
    if (count > n - start)
        count = n - start;
    std::memcpy(p->entries.data() + start, in, count * sizeof(PALETTEENTRY));
    return count;
}

VAPI UINT GetNearestPaletteIndex(HPALETTE h, COLORREF c)
{
    auto p = palOf(h);
    if (!p || p->entries.empty())
        return CLR_INVALID;
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    UINT best = 0;
    int bestD = 1 << 30;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        int d = (e.peRed - r) * (e.peRed - r) + (e.peGreen - g) * (e.peGreen - g) + (e.peBlue - b) * (e.peBlue - b);
        if (d < bestD) {
            bestD = d;
            best = static_cast<UINT>(i);
            if (d == 0)
                break;
        }
    }
    return best;
}

VAPI COLORREF GetNearestColor(HDC hdc, COLORREF c)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return CLR_INVALID;
    uint32_t rgb = resolveColor(*dc, c);
    auto views = viewsOf(*dc);
    if (views.empty())
        return colorrefFromXrgb(rgb);
    const PixelTarget& t = views.front().t;
    return colorrefFromXrgb(rgbFromPhys(t, physFromRgb(t, rgb)));
}

VAPI HPALETTE SelectPalette(HDC hdc, HPALETTE h, BOOL)
{
    DcObj* dc = findDc(hdc);
    auto p = palOf(h);
    if (!dc || !p)
        return nullptr;
    HPALETTE old = dc->s.palette ? static_cast<HPALETTE>(dc->s.palette->handle) : nullptr;
    dc->s.palette = p;
    return old;
}

VAPI UINT RealizePalette(HDC hdc)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return GDI_ERROR;
    // True colour: nothing to map into a hardware palette; indexes are read
    // from the selected palette whenever something is drawn.
    return dc->s.palette ? static_cast<UINT>(dc->s.palette->entries.size()) : 0;
}

VEXTERN_C_END
