// GDI objects behind opaque handles: the handle table, stock objects, pens,
// brushes, selection into device contexts, deletion and GetObject, plus the
// classic system colours and their brushes.
#include <cstring>
#include <unordered_map>

#include "platform/gdi/gdi_private.h"

namespace vplat::gdi {

namespace {

// Handles are never reused, so a deleted handle stays invalid for good.
struct HandleTable {
    // This reference keeps an object alive after its creator lets go; a DC that has the object
    // selected holds another, so erasing the entry need not destroy the object.
    std::unordered_map<uintptr_t, std::shared_ptr<Obj>> objects;
    // Raised by 8 before each use, so the first handle is 0x100008. The low three bits of a handle
    // are therefore zero, which recentSlot counts on.
    uintptr_t next = 0x100000;
};

// The same few handles (the DC, its pens and brushes) are asked for over and
// over while drawing: the last ones found, by the handle's low bits, with
// their object and its type (set before the object is added, never changed),
// so that a look-up reads neither the map nor the object. Map entries stay
// where they are until erased, and an erased handle leaves its slot. Plain
// static data, ready before any code runs: a hit costs no guard either.
struct Recent {
    // Zero marks an empty slot: no handle has that value, and lookup turns null away before it
    // gets here.
    uintptr_t key = 0;
    Found found;
};
// Must stay a power of two, because recentSlot masks with kRecent - 1 instead of dividing.
constexpr size_t kRecent = 64;
Recent gRecent[kRecent];
// The shift drops the three bits that are zero in every handle. 0x100008 lands in slot 1, and so
// does 0x100208, 64 handles later; two such handles simply push each other out.
Recent& recentSlot(uintptr_t key) { return gRecent[(key >> 3) & (kRecent - 1)]; }

HandleTable& table()
{
    static HandleTable* t = new HandleTable;  // outlives every static destructor that may delete objects
    return *t;
}

}  // namespace

HGDIOBJ addObject(std::shared_ptr<Obj> obj)
{
    HandleTable& t = table();
    t.next += 8;
    HGDIOBJ h = reinterpret_cast<HGDIOBJ>(t.next);
    // Written before the move below, which leaves `obj` empty. The type has to be set by now as
    // well, since lookup copies it into the recent slots and never reads it again.
    obj->handle = h;
    t.objects[t.next] = std::move(obj);
    return h;
}

Found lookup(HGDIOBJ h)
{
    if (!h)
        return {};
    const uintptr_t key = reinterpret_cast<uintptr_t>(h);
    Recent& r = recentSlot(key);
    if (r.key == key)
        return r.found;
    HandleTable& t = table();
    auto it = t.objects.find(key);
    if (it == t.objects.end())
        return {};
    // Only hits are remembered. A miss leaves the slot as it was, so it costs a map search each
    // time but can't hide anything.
    r = {key, {&it->second, it->second.get(), it->second->type}};
    return r.found;
}

// The copy returned holds its own reference, so the caller may go on using the object even if the
// handle is removed meanwhile. lookup and findDc give no such hold.
std::shared_ptr<Obj> findObject(HGDIOBJ h)
{
    const Found f = lookup(h);
    return f.entry ? *f.entry : nullptr;
}

DcObj* findDc(HDC hdc)
{
    const Found f = lookup(hdc);
    // An unknown handle comes back with type 0 and fails here too. The cast below rests on this
    // tag alone, so nothing but a DcObj may carry either type.
    if (f.type != OBJ_DC && f.type != OBJ_MEMDC)
        return nullptr;
    return static_cast<DcObj*>(f.obj);
}

void removeObject(HGDIOBJ h)
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(h);
    Recent& r = recentSlot(key);
    // The slot points into the map entry about to be erased. Left in place, it would let a later
    // lookup of this handle succeed with dangling pointers.
    if (r.key == key)
        r = {};
    table().objects.erase(key);
}

DcObj::~DcObj()
{
    // Frees the bitmap for deletion or for another DC. The test leaves alone a bitmap that some
    // other DC has claimed, and the default bitmap, which records no owner.
    if (s.bitmap && s.bitmap->selectedIn == this)
        s.bitmap->selectedIn = nullptr;
}

// ---- stock objects -------------------------------------------------------------

static std::shared_ptr<PenObj> makePen(UINT style, int width, COLORREF color)
{
    auto p = std::make_shared<PenObj>();
    p->type = OBJ_PEN;
    p->style = style;
    p->width = width;
    p->color = color;
    return p;
}

static std::shared_ptr<BrushObj> makeBrush(UINT style, COLORREF color, int hatch)
{
    auto b = std::make_shared<BrushObj>();
    b->type = OBJ_BRUSH;
    b->style = style;
    b->color = color;
    b->hatch = hatch;
    return b;
}

static std::shared_ptr<FontObj> makeStockFont(const char* face, int height, int weight)
{
    auto f = std::make_shared<FontObj>();
    f->type = OBJ_FONT;
    f->lf.lfHeight = height;
    f->lf.lfWeight = weight;
    f->lf.lfCharSet = ANSI_CHARSET;
    // lf starts out zeroed and the last character is never written, so the name is always
    // terminated, even if cut short.
    std::strncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

static const PALETTEENTRY kDefaultPalette[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

std::shared_ptr<Obj> stockObject(int index)
{
    static std::shared_ptr<Obj> stock[20];
    // Number 9 is a gap in the stock numbering, between NULL_PEN (8) and OEM_FIXED_FONT (10).
    if (index < 0 || index >= 20 || index == 9)
        return nullptr;
    // Each index is built once and then handed out again, so a stock handle compares equal from
    // call to call.
    if (stock[index])
        return stock[index];
    std::shared_ptr<Obj> o;
    switch (index) {
    case WHITE_BRUSH: o = makeBrush(BS_SOLID, 0xFFFFFF, 0); break;
    case LTGRAY_BRUSH: o = makeBrush(BS_SOLID, 0xC0C0C0, 0); break;
    case GRAY_BRUSH: o = makeBrush(BS_SOLID, 0x808080, 0); break;
    case DKGRAY_BRUSH: o = makeBrush(BS_SOLID, 0x404040, 0); break;
    case BLACK_BRUSH: o = makeBrush(BS_SOLID, 0x000000, 0); break;
    case NULL_BRUSH: o = makeBrush(BS_NULL, 0, 0); break;
    case WHITE_PEN: o = makePen(PS_SOLID, 1, 0xFFFFFF); break;
    case BLACK_PEN: o = makePen(PS_SOLID, 1, 0x000000); break;
    case NULL_PEN: o = makePen(PS_NULL, 1, 0); break;
    // These share a face and a size, yet each index still gets its own object and handle.
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: o = makeStockFont("Courier New", -13, FW_NORMAL); break;
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT: o = makeStockFont("MS Sans Serif", -11, FW_NORMAL); break;
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: o = makeStockFont("MS Sans Serif", -13, FW_BOLD); break;
    case DEFAULT_PALETTE: {
        auto p = std::make_shared<PaletteObj>();
        p->type = OBJ_PAL;
        p->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
        o = p;
        break;
    }
    case DC_BRUSH: {
        auto b = makeBrush(BS_SOLID, 0xFFFFFF, 0);
        b->dcBrush = true;
        o = b;
        break;
    }
    // The colour given here is not drawn with: dcPen makes penColor take the DC's current pen
    // colour instead.
    case DC_PEN: {
        auto p = makePen(PS_SOLID, 1, 0);
        p->dcPen = true;
        o = p;
        break;
    }
    default: return nullptr;
    }
    // DeleteObject looks at this flag: it reports success for a stock object and leaves it where
    // it is.
    o->stock = true;
    addObject(o);
    stock[index] = o;
    return o;
}

std::shared_ptr<BitmapObj> defaultBitmap()
{
    static std::shared_ptr<BitmapObj> bm;
    if (!bm) {
        bm = std::make_shared<BitmapObj>();
        bm->type = OBJ_BITMAP;
        // Being stock keeps selectBitmap from recording an owner, so this one bitmap can sit in
        // many memory DCs at once.
        bm->stock = true;
        bm->width = bm->height = 1;
        bm->bpp = 1;
        bm->stride = 4;
        bm->storage.assign(4, 0);
        bm->table = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        addObject(bm);
    }
    return bm;
}

void initDcState(DcState& s)
{
    // Resets everything, the bitmap included: it stays null until newDc selects one, and the clip
    // starts switched off.
    s = DcState{};
    s.pen = std::static_pointer_cast<PenObj>(stockObject(BLACK_PEN));
    s.brush = std::static_pointer_cast<BrushObj>(stockObject(WHITE_BRUSH));
    s.font = std::static_pointer_cast<FontObj>(stockObject(SYSTEM_FONT));
    s.palette = std::static_pointer_cast<PaletteObj>(stockObject(DEFAULT_PALETTE));
}

HDC newDc(DcKind kind)
{
    auto dc = std::make_shared<DcObj>();
    dc->type = kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    dc->kind = kind;
    initDcState(dc->s);
    DcObj* raw = dc.get();
    HDC h = static_cast<HDC>(addObject(dc));
    // Other kinds of DC keep a null bitmap, and SelectObject refuses to give them one.
    if (kind == DcKind::Memory)
        selectBitmap(*raw, defaultBitmap());
    return h;
}

void selectBitmap(DcObj& dc, std::shared_ptr<BitmapObj> bm)
{
    // The old bitmap is let go before the new one is claimed. When both are the same, the owner is
    // cleared and set again; the other order would leave a selected bitmap without an owner, and
    // DeleteObject would then remove it.
    if (dc.s.bitmap && dc.s.bitmap->selectedIn == &dc)
        dc.s.bitmap->selectedIn = nullptr;
    dc.s.bitmap = std::move(bm);
    if (dc.s.bitmap && !dc.s.bitmap->stock)
        dc.s.bitmap->selectedIn = &dc;
}

// ---- colours ------------------------------------------------------------------

uint32_t resolveColor(DcObj& dc, COLORREF c)
{
    // A high byte of 1 marks a palette index in the low 16 bits. With the default palette,
    // 0x0100000D reads entry 13, {255, 0, 0}, and gives 0xFF0000. An index past the end reads
    // entry 0; a missing or empty palette gives black.
    if ((c >> 24) == 0x01) {
        const std::vector<PALETTEENTRY>* e = dc.s.palette ? &dc.s.palette->entries : nullptr;
        UINT i = c & 0xFFFF;
        if (!e || e->empty())
            return 0;
        if (i >= e->size())
            i = 0;
        const PALETTEENTRY& p = (*e)[i];
        return (static_cast<uint32_t>(p.peRed) << 16) | (p.peGreen << 8) | p.peBlue;
    }
    // Any other high byte is dropped. Red and blue then change places: COLORREF 0xD08410 becomes
    // 0x1084D0.
    return xrgbFromColorref(c & 0xFFFFFF);
}

uint32_t penColor(DcObj& dc, const PenObj& p) { return resolveColor(dc, p.dcPen ? dc.s.dcPen : p.color); }

}  // namespace vplat::gdi

using namespace vplat::gdi;

namespace {

// Indexed by the COLOR_* constants, so the order matters. The values are COLORREFs with red in the
// low byte: 0x800000 is dark blue and 0xE1FFFF a pale yellow.
const COLORREF kClassicColors[31] = {
    0xC0C0C0,  // scroll bar
    0x808000,  // desktop
    0x800000,  // active caption
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application workspace
    0x800000,  // highlight
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
    0x000000,  // 3D dark shadow
    0xC0C0C0,  // 3D light
    0x000000,  // tooltip text
    0xE1FFFF,  // tooltip background
    0xB5B5B5,  // (unused)
    0xFF0000,  // hot light
    0xD08410,  // gradient active caption
    0xB5B5B5,  // gradient inactive caption
    0x800000,  // menu highlight
    0xC0C0C0,  // menu bar
};

// Selecting what is selected already changes nothing: drawing loops that
// swap pens and brushes for every figure find it so half the time.
template <class T> HGDIOBJ selectInto(std::shared_ptr<T>& slot, const Found& o)
{
    // The old object may have been deleted while selected. Its handle is still returned, but
    // lookup no longer finds it, so selecting it back fails.
    HGDIOBJ old = slot ? slot->handle : nullptr;
    if (slot.get() != o.obj)
        slot = std::static_pointer_cast<T>(*o.entry);
    return old;
}

COLORREF gSysColors[31];
bool gSysInit = false;
// Filled one by one as GetSysColorBrush is asked, each with the colour gSysColors holds at that
// moment.
std::shared_ptr<BrushObj> gSysBrushes[31];

void initSysColors()
{
    if (gSysInit)
        return;
    gSysInit = true;
    std::memcpy(gSysColors, kClassicColors, sizeof gSysColors);
}

}  // namespace

VEXTERN_C_BEGIN

VAPI DWORD GetSysColor(int index)
{
    initSysColors();
    // The 0 returned for a bad index is also a valid colour, black; GetSysColorBrush tells the two
    // apart by returning null.
    if (index < 0 || index >= 31)
        return 0;
    return gSysColors[index];
}

VAPI HBRUSH GetSysColorBrush(int index)
{
    initSysColors();
    if (index < 0 || index >= 31)
        return nullptr;
    if (!gSysBrushes[index]) {
        gSysBrushes[index] = makeBrush(BS_SOLID, gSysColors[index], 0);
        gSysBrushes[index]->stock = true;
        addObject(gSysBrushes[index]);
    }
    return static_cast<HBRUSH>(gSysBrushes[index]->handle);
}

VAPI int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product of two 32-bit values is at most 2^62 in size, so it can't overflow here.
    int64_t p = static_cast<int64_t>(number) * numerator;
    // Rounds half away from zero, as the classic call does.
    int64_t d = denominator;
    int64_t a = p < 0 ? -p : p, b = d < 0 ? -d : d;
    // Worked on magnitudes, with the sign put back after. For -7 * 1 / 2, a = 7 and b = 2 give (7
    // + 1) / 2 = 4, returned as -4.
    int64_t q = (a + b / 2) / b;
    if ((p < 0) != (d < 0))
        q = -q;
    // A quotient that doesn't fit gives -1, just like a zero denominator. -1 can also be a true
    // result, so callers can't read it as failure alone.
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<int>(q);
}

VAPI HGDIOBJ GetStockObject(int index)
{
    // Stock objects live as long as the program: their handles are kept.
    static HGDIOBJ handles[20];
    if (index >= 0 && index < 20 && handles[index])
        return handles[index];
    auto o = stockObject(index);
    if (!o)
        return nullptr;
    handles[index] = o->handle;
    return o->handle;
}

VAPI BOOL GdiFlush(void) { return TRUE; }

VAPI HPEN CreatePen(int style, int width, COLORREF color)
{
    int kind = style & PS_STYLE_MASK;
    // Refuses the styles above PS_INSIDEFRAME, such as PS_USERSTYLE, for which this call has no
    // dash lengths.
    if (kind > PS_INSIDEFRAME)
        return nullptr;
    // Width 0 is kept and reported by GetObject as 0, but strokePolylines draws it like width 1.
    if (width < 0)
        width = 0;
    // Wide pens of the classic call draw solid: dashes exist for width 1 only.
    if (width > 1 && kind != PS_NULL && kind != PS_INSIDEFRAME)
        style = (style & ~PS_STYLE_MASK) | PS_SOLID;
    return static_cast<HPEN>(addObject(makePen(static_cast<UINT>(style), width, color)));
}

VAPI HBRUSH CreateSolidBrush(COLORREF color) { return static_cast<HBRUSH>(addObject(makeBrush(BS_SOLID, color, 0))); }

VAPI HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    return static_cast<HBRUSH>(addObject(makeBrush(BS_HATCHED, color, hatch)));
}

VAPI HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    auto bm = find<BitmapObj>(hbm, OBJ_BITMAP);
    if (!bm)
        return nullptr;
    auto b = makeBrush(BS_PATTERN, 0, 0);
    // A brush keeps a copy: the bitmap may be deleted or changed afterwards.
    PixelTarget t = targetOf(*bm);
    // A one-bit DIB section has a colour table of its own, so its pixels are stored as colours.
    // Only a monochrome device bitmap keeps raw bits to be coloured by the DC at draw time.
    b->patMono = bm->bpp == 1 && !bm->dib;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t v = 0;
            if (bm->width > 0 && bm->height > 0) {
                // A bitmap smaller than the cell repeats: width 3 gives columns 0 1 2 0 1 2 0 1.
                // Of a larger one only the top left 8 x 8 pixels are used.
                uint32_t phys = getPhys(t, x % bm->width, y % bm->height);
                v = b->patMono ? phys : rgbFromPhys(t, phys);
            }
            b->pattern[y * 8 + x] = v;
        }
    return static_cast<HBRUSH>(addObject(b));
}

VAPI BOOL DeleteObject(HGDIOBJ h)
{
    auto o = findObject(h);
    if (!o)
        return FALSE;
    if (o->stock)
        return TRUE;
    if (o->type == OBJ_DC || o->type == OBJ_MEMDC)
        return FALSE;
    // A selected bitmap is what its DC draws into, so it can't go until another one is selected in
    // its place.
    if (o->type == OBJ_BITMAP && static_cast<BitmapObj*>(o.get())->selectedIn)
        return FALSE;
    // A pen, brush, font or palette still selected somewhere stays alive in
    // that DC until it is replaced; its handle is gone now.
    removeObject(h);
    return TRUE;
}

VAPI HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    DcObj* dc = findDc(hdc);
    // Points into the handle table without holding a reference, which is enough because no case
    // below removes a handle.
    const Found o = lookup(h);
    if (!dc || !o.entry)
        return nullptr;
    switch (o.type) {
    case OBJ_PEN: return selectInto(dc->s.pen, o);
    case OBJ_BRUSH: return selectInto(dc->s.brush, o);
    case OBJ_FONT: return selectInto(dc->s.font, o);
    case OBJ_BITMAP: {
        if (dc->kind != DcKind::Memory)
            return nullptr;
        auto bm = std::static_pointer_cast<BitmapObj>(*o.entry);
        // A bitmap records one owner, so it can't be in two DCs at once. Selecting it again into
        // the same DC is allowed and returns its own handle.
        if (bm->selectedIn && bm->selectedIn != dc)
            return nullptr;
        HGDIOBJ old = dc->s.bitmap ? dc->s.bitmap->handle : nullptr;
        selectBitmap(*dc, bm);
        return old;
    }
    // A region becomes the clip instead of being held by the DC, so what comes back is
    // SelectClipRgn's result code in the guise of a handle, not an earlier object.
    case OBJ_REGION: {
        int r = SelectClipRgn(hdc, static_cast<HRGN>(h));
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r));
    }
    default: return nullptr;
    }
}

VAPI HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return dc->s.pen ? dc->s.pen->handle : nullptr;
    case OBJ_BRUSH: return dc->s.brush ? dc->s.brush->handle : nullptr;
    case OBJ_FONT: return dc->s.font ? dc->s.font->handle : nullptr;
    case OBJ_PAL: return dc->s.palette ? dc->s.palette->handle : nullptr;
    case OBJ_BITMAP: return dc->s.bitmap ? dc->s.bitmap->handle : nullptr;
    default: return nullptr;
    }
}

// With a null `out` this returns the size needed, otherwise the bytes written. 0 means an unknown
// handle, an unsupported type or a buffer too small.
VAPI int GetObject(HGDIOBJ h, int size, LPVOID out)
{
    auto o = findObject(h);
    if (!o)
        return 0;
    switch (o->type) {
    case OBJ_PEN: {
        auto* p = static_cast<PenObj*>(o.get());
        if (!out)
            return sizeof(LOGPEN);
        if (size < static_cast<int>(sizeof(LOGPEN)))
            return 0;
        LOGPEN lp{p->style, {p->width, 0}, p->color};
        std::memcpy(out, &lp, sizeof lp);
        return sizeof lp;
    }
    case OBJ_BRUSH: {
        auto* b = static_cast<BrushObj*>(o.get());
        if (!out)
            return sizeof(LOGBRUSH);
        if (size < static_cast<int>(sizeof(LOGBRUSH)))
            return 0;
        LOGBRUSH lb{b->style, b->color, static_cast<ULONG_PTR>(b->hatch)};
        std::memcpy(out, &lb, sizeof lb);
        return sizeof lb;
    }
    case OBJ_FONT: {
        auto* f = static_cast<FontObj*>(o.get());
        if (!out)
            return sizeof(LOGFONT);
        // Unlike the other types, a font may be copied in part: a shorter buffer gets the leading
        // bytes of the LOGFONT.
        int n = size < static_cast<int>(sizeof(LOGFONT)) ? size : static_cast<int>(sizeof(LOGFONT));
        if (n <= 0)
            return 0;
        std::memcpy(out, &f->lf, static_cast<size_t>(n));
        return n;
    }
    case OBJ_PAL: {
        auto* p = static_cast<PaletteObj*>(o.get());
        if (!out)
            return sizeof(WORD);
        if (size < static_cast<int>(sizeof(WORD)))
            return 0;
        // For a palette the answer is the number of entries, not the entries themselves.
        WORD n = static_cast<WORD>(p->entries.size());
        std::memcpy(out, &n, sizeof n);
        return sizeof n;
    }
    case OBJ_BITMAP: {
        auto* bm = static_cast<BitmapObj*>(o.get());
        BITMAP b{};
        b.bmType = 0;
        b.bmWidth = bm->width;
        b.bmHeight = bm->height;
        // Device bitmaps report rows padded to 16 bits whatever their stride in memory: the 1 x 1
        // default bitmap says 2 although it uses 4. A DIB section reports its real stride, which
        // callers need to walk bmBits.
        b.bmWidthBytes = bm->dib ? bm->stride : ((bm->width * bm->bpp + 15) / 16) * 2;
        b.bmPlanes = 1;
        b.bmBitsPixel = static_cast<WORD>(bm->bpp);
        // This points straight into the bitmap's storage, so it is good only while the bitmap
        // lives and that storage isn't reallocated.
        b.bmBits = bm->dib ? bm->storage.data() : nullptr;
        if (!out)
            return bm->dib ? sizeof(DIBSECTION) : sizeof(BITMAP);
        // A buffer too small for a DIBSECTION isn't an error: it falls through and gets the plain
        // BITMAP if that fits.
        if (bm->dib && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = b;
            ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
            ds.dsBmih.biWidth = bm->width;
            // The sign carries the row order, negative for top-down, as in any BITMAPINFOHEADER.
            ds.dsBmih.biHeight = bm->topDown ? -bm->height : bm->height;
            ds.dsBmih.biPlanes = 1;
            ds.dsBmih.biBitCount = static_cast<WORD>(bm->bpp);
            ds.dsBmih.biCompression = BI_RGB;
            ds.dsBmih.biSizeImage = static_cast<DWORD>(bm->stride) * bm->height;
            ds.dsBmih.biClrUsed = static_cast<DWORD>(bm->table.size());
            std::memcpy(out, &ds, sizeof ds);
            return sizeof ds;
        }
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        std::memcpy(out, &b, sizeof b);
        return sizeof b;
    }
    default: return 0;
    }
}

VEXTERN_C_END
