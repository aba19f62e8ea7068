// Pixels of every supported depth, the binary and ternary raster operations
// (applied to pixel values, so an inverting figure drawn twice restores the
// picture), the span painter every primitive ends in, and the blits.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_private.h"

namespace vplat::gdi {

// ---- pixel access --------------------------------------------------------------

// Fills the fields in place: built as a whole and copied, the target went
// through the stack in pieces too small to forward to the wide copy that
// read them back, a stall on every figure drawn.
static void setTarget(BitmapObj& bm, PixelTarget& t)
{
    t.width = bm.width;
    t.height = bm.height;
    t.bpp = bm.bpp;
    // A one-bit bitmap that is not a DIB is marked here, since Converter and sameFormat treat it
    // by the monochrome rules and not by its colours.
    t.monoDdb = bm.bpp == 1 && !bm.dib;
    if (bm.topDown) {
        t.top = bm.storage.data();
        t.pitch = bm.stride;
    } else {
        // Bottom-up storage is walked backwards: top is the last stored row and the pitch is
        // negative. With 3 rows of 8 bytes, picture row 0 starts at byte 16, row 1 at 8 and row 2
        // at 0, so the painters need not know the order.
        t.top = bm.storage.data() + static_cast<size_t>(bm.height - 1) * bm.stride;
        t.pitch = -static_cast<ptrdiff_t>(bm.stride);
    }
    // The table and the pixels are borrowed from the bitmap, so a target is good only while the
    // bitmap's vectors stay alive and are not resized.
    t.table = bm.table.empty() ? nullptr : bm.table.data();
    t.tableSize = static_cast<int>(bm.table.size());
}

PixelTarget targetOf(BitmapObj& bm)
{
    PixelTarget t;
    setTarget(bm, t);
    return t;
}

// Reads the raw pixel value with no bounds check, so x and y must already lie inside the picture.
// For a colour, the result goes through rgbFromPhys.
uint32_t getPhys(const PixelTarget& t, int x, int y)
{
    const uint8_t* r = t.row(y);
    switch (t.bpp) {
    // The leftmost pixel sits in the highest bit: x = 10 is byte 1, shifted right by 5.
    case 1: return (r[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (r[x >> 1] & 0xF) : (r[x >> 1] >> 4);
    case 8: return r[x];
    case 16: return static_cast<uint32_t>(r[2 * x] | (r[2 * x + 1] << 8));
    case 24: return static_cast<uint32_t>(r[3 * x] | (r[3 * x + 1] << 8) | (r[3 * x + 2] << 16));
    default: {
        uint32_t v;
        std::memcpy(&v, r + 4 * x, 4);
        // The fourth byte of a 32-bit pixel carries no colour and is dropped, so values compare
        // equal whatever it holds.
        return v & 0xFFFFFF;
    }
    }
}

// Stores a raw value of the target's own format, cutting it to the pixel's width. As in getPhys,
// the caller must have clipped the position. At 1 and 4 bits the byte is shared with neighbouring
// pixels, so it is read, changed in part and written back.
void setPhys(const PixelTarget& t, int x, int y, uint32_t v)
{
    uint8_t* r = t.row(y);
    switch (t.bpp) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        if (v & 1)
            r[x >> 3] |= bit;
        else
            r[x >> 3] &= static_cast<uint8_t>(~bit);
        break;
    }
    case 4:
        if (x & 1)
            r[x >> 1] = static_cast<uint8_t>((r[x >> 1] & 0xF0) | (v & 0xF));
        else
            r[x >> 1] = static_cast<uint8_t>((r[x >> 1] & 0x0F) | ((v & 0xF) << 4));
        break;
    case 8: r[x] = static_cast<uint8_t>(v); break;
    case 16:
        r[2 * x] = static_cast<uint8_t>(v);
        // Bit 15 belongs to none of the three 5-bit channels and is written as zero; writeSpan's
        // 16-bit fill does the same with its 0x7FFF mask.
        r[2 * x + 1] = static_cast<uint8_t>((v >> 8) & 0x7F);
        break;
    case 24:
        r[3 * x] = static_cast<uint8_t>(v);
        r[3 * x + 1] = static_cast<uint8_t>(v >> 8);
        r[3 * x + 2] = static_cast<uint8_t>(v >> 16);
        break;
    default: {
        uint32_t w = v & 0xFFFFFF;
        std::memcpy(r + 4 * x, &w, 4);
    }
    }
}

// Linear search by squared distance in RGB. The comparison is strict, so among equally near
// entries the lowest index wins, and an exact match ends the search. An empty table gives 0. The
// largest distance, 3 * 255 * 255 = 195075, is far below the starting value, so the first entry is
// always taken.
uint32_t nearestIndex(const RGBQUAD* table, int n, uint32_t xrgb)
{
    int r = (xrgb >> 16) & 0xFF, g = (xrgb >> 8) & 0xFF, b = xrgb & 0xFF;
    uint32_t best = 0;
    int bestD = 1 << 30;
    for (int i = 0; i < n; ++i) {
        int dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
        int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = static_cast<uint32_t>(i);
            if (d == 0)
                break;
        }
    }
    return best;
}

uint32_t physFromRgb(const PixelTarget& t, uint32_t xrgb)
{
    switch (t.bpp) {
    // Each channel keeps its top five bits: 0xFF8040 gives 31, 16 and 8, packed as 0x7E08.
    case 16: return (((xrgb >> 19) & 0x1F) << 10) | (((xrgb >> 11) & 0x1F) << 5) | ((xrgb >> 3) & 0x1F);
    case 24:
    case 32: return xrgb & 0xFFFFFF;
    default:
        if (!t.table || t.tableSize == 0) {
            // No table: a monochrome picture by brightness.
            int sum = ((xrgb >> 16) & 0xFF) + ((xrgb >> 8) & 0xFF) + (xrgb & 0xFF);
            // The threshold is 3 * 128: grey 0x808080 sums to exactly 384 and becomes all ones,
            // while 0x7F7F7F sums to 381 and becomes 0.
            return sum >= 384 ? t.mask() : 0;
        }
        return nearestIndex(t.table, t.tableSize, xrgb);
    }
}

// Copies the top three bits into the low ones so that the full range is reached: 31 becomes 255,
// 16 becomes 132 and 0 stays 0. Shifting the result right by 3 gives back v, so a 16-bit colour
// survives the trip to RGB and back.
static inline uint32_t expand5(uint32_t v) { return (v << 3) | (v >> 2); }

uint32_t rgbFromPhys(const PixelTarget& t, uint32_t phys)
{
    switch (t.bpp) {
    case 16: return (expand5((phys >> 10) & 0x1F) << 16) | (expand5((phys >> 5) & 0x1F) << 8) | expand5(phys & 0x1F);
    case 24:
    case 32: return phys & 0xFFFFFF;
    default: {
        // A value past the end of the table, or any value when there is none, reads as black for 0
        // and white otherwise.
        if (!t.table || static_cast<int>(phys) >= t.tableSize)
            return phys ? 0xFFFFFF : 0;
        const RGBQUAD& q = t.table[phys];
        return (static_cast<uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
    }
    }
}

// ---- raster operations -----------------------------------------------------------

uint32_t applyRop2(int rop2, uint32_t p, uint32_t d)
{
    // The complements also set bits above the pixel's depth, so callers cut the result with the
    // target's mask before storing it. An unknown code acts as R2_COPYPEN.
    switch (rop2) {
    case R2_BLACK: return 0;
    case R2_NOTMERGEPEN: return ~(p | d);
    case R2_MASKNOTPEN: return ~p & d;
    case R2_NOTCOPYPEN: return ~p;
    case R2_MASKPENNOT: return p & ~d;
    case R2_NOT: return ~d;
    case R2_XORPEN: return p ^ d;
    case R2_NOTMASKPEN: return ~(p & d);
    case R2_MASKPEN: return p & d;
    case R2_NOTXORPEN: return ~(p ^ d);
    case R2_NOP: return d;
    case R2_MERGENOTPEN: return ~p | d;
    case R2_COPYPEN: return p;
    case R2_MERGEPENNOT: return p | ~d;
    case R2_MERGEPEN: return p | d;
    case R2_WHITE: return ~0u;
    default: return p;
    }
}

uint32_t applyRop3(DWORD rop, uint32_t p, uint32_t s, uint32_t d)
{
    // Bits 16 to 23 of the code are the operation's truth table; the other bits are ignored here.
    // The listed cases are shortcuts that give what the general loop would. As with applyRop2, the
    // caller must mask the result.
    uint32_t code = (rop >> 16) & 0xFF;
    switch (code) {
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0xCC: return s;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x66: return s ^ d;
    case 0x44: return s & ~d;
    case 0x33: return ~s;
    case 0x11: return ~(s | d);
    case 0xC0: return p & s;
    case 0xBB: return ~s | d;
    case 0xF0: return p;
    case 0xFB: return p | ~s | d;
    case 0x5A: return p ^ d;
    case 0x55: return ~d;
    case 0xAA: return d;
    default: {
        // Any other operation from its truth table: bit (P S D) of the code.
        uint32_t r = 0;
        // Bit i holds the result for P = bit 2, S = bit 1 and D = bit 0 of i, and each set bit
        // adds the pixels with just that combination. Code 0xB8 has bits 3, 4, 5 and 7 set, which
        // comes to the destination where the source is 1 and the pattern where it is 0.
        for (int i = 0; i < 8; ++i) {
            if (!((code >> i) & 1))
                continue;
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        }
        return r;
    }
    }
}

// Compares the truth table's halves for S = 1 and S = 0, which lie two bits apart. If they agree,
// the source cannot change the result: 0x5A (pattern XOR destination) gives zero here, 0xCC
// (source copy) does not.
static bool ropUsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x330000) != 0; }
// The same test for P, whose two halves are the high and low nibbles: 0xCC has equal nibbles and
// needs no brush, 0xF0 does.
static bool ropUsesPattern(DWORD rop) { return (((rop >> 4) ^ rop) & 0x0F0000) != 0; }

// ---- views -------------------------------------------------------------------------

void View::finish()
{
    // Must run after any change to clip, since the painters go by clipBox and clipIsRect without
    // looking at the region again. Cutting the clip to the picture is also what keeps unchecked
    // pixel writes inside its memory.
    clip.intersect(Region(0, 0, t.width, t.height));
    clipBox = clip.box();
    clipIsRect = clip.bands().size() == 1 && clip.bands()[0].spans.size() == 1;
}

void View::touch(int l, int tp, int r, int b)
{
    // Empty rectangles are ignored, so fillPolygons can pass its inverted starting rectangle for a
    // view in which nothing was drawn.
    if (l >= r || tp >= b)
        return;
    // An empty dirty rectangle is replaced and not joined; otherwise its unused corner would
    // stretch the area to be presented.
    if (dirty.left >= dirty.right) {
        dirty = {l, tp, r, b};
        return;
    }
    dirty.left = std::min<LONG>(dirty.left, l);
    dirty.top = std::min<LONG>(dirty.top, tp);
    dirty.right = std::max<LONG>(dirty.right, r);
    dirty.bottom = std::max<LONG>(dirty.bottom, b);
}

// Until these hooks are set, window and screen DCs have no views, so drawing into them paints
// nothing, and their size cannot be asked.
static WindowViewsFn gWindowViews = nullptr;
static WindowSizeFn gWindowSize = nullptr;
void setWindowViews(WindowViewsFn fn) { gWindowViews = fn; }
void setWindowTargetSize(WindowSizeFn fn) { gWindowSize = fn; }

std::vector<View> viewsOf(DcObj& dc)
{
    // The list may be empty, which callers take as nothing to draw. A memory DC gives at most one
    // view, with no offset between device and picture coordinates; the other kinds get theirs from
    // the hook, each with its own dx, dy and clip.
    std::vector<View> out;
    if (dc.kind == DcKind::Memory) {
        if (!dc.s.bitmap)
            return out;
        View v;
        v.t = targetOf(*dc.s.bitmap);
        v.clip = Region(0, 0, v.t.width, v.t.height);
        if (dc.s.hasClip) {
            v.clip.intersect(dc.s.clip);
            v.finish();
        } else {
            // With no clip the box is known to be the whole picture, so finish() and its region
            // work are skipped.
            v.clipBox = {0, 0, v.t.width, v.t.height};
            v.clipIsRect = true;
        }
        out.push_back(std::move(v));
        return out;
    }
    if ((dc.kind == DcKind::Window || dc.kind == DcKind::Screen) && gWindowViews)
        return gWindowViews(dc);
    return out;
}

bool plainMemoryTarget(DcObj& dc, PixelTarget* out)
{
    // On false, *out is left untouched and the caller has to go through viewsOf. On true, the clip
    // is the picture's own bounds, which the caller must apply itself.
    if (dc.kind != DcKind::Memory || dc.s.hasClip || !dc.s.bitmap)
        return false;
    setTarget(*dc.s.bitmap, *out);
    return true;
}

bool plainMemoryView(DcObj& dc, View* out)
{
    if (dc.kind != DcKind::Memory || dc.s.hasClip || !dc.s.bitmap)
        return false;
    setTarget(*dc.s.bitmap, out->t);
    // The clip region is not filled in, as building it is the cost being avoided. Code given this
    // view must go by clipBox and clipIsRect.
    out->dx = out->dy = 0;
    out->clipBox = {0, 0, out->t.width, out->t.height};
    out->clipIsRect = true;
    return true;
}

bool dcTargetSize(DcObj& dc, int* w, int* h)
{
    // A memory DC always succeeds, with 0 by 0 when no bitmap is selected. For other kinds false
    // means the size is not known, and without a hook w and h are then not written.
    if (dc.kind == DcKind::Memory) {
        *w = dc.s.bitmap ? dc.s.bitmap->width : 0;
        *h = dc.s.bitmap ? dc.s.bitmap->height : 0;
        return true;
    }
    if (gWindowSize)
        return gWindowSize(dc, w, h);
    return false;
}

static PresentFn gPresent = nullptr;
void setPresent(PresentFn fn) { gPresent = fn; }

void flushViews(std::vector<View>& views)
{
    // Comes after all drawing into the views, as the last step of an operation: what touch()
    // gathered is handed over as one rectangle per view. Views with no top or with nothing dirty
    // are passed over.
    for (View& v : views)
        if (v.top && gPresent && v.dirty.left < v.dirty.right)
            gPresent(v.top, v.dirty);
}

// ---- sources ------------------------------------------------------------------------

Source solidSource(const PixelTarget& t, uint32_t xrgb)
{
    Source s;
    s.solid = true;
    s.phys = physFromRgb(t, xrgb);
    return s;
}

static bool hatchBit(int hatch, int x, int y)
{
    // Coordinates are within the 8 by 8 cell with y downwards, so x == y is the line falling to
    // the right and x + y == 7 the one rising.
    switch (hatch) {
    case HS_HORIZONTAL: return y == 7;
    case HS_VERTICAL: return x == 7;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 7 || y == 7;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

bool brushSource(DcObj& dc, const BrushObj& b, const View& v, Source* out)
{
    // Called once for each view, because both the pixel value and the origin depend on it. False
    // means the brush has nothing to paint with, and callers then skip the view.
    if (b.style == BS_SOLID) {
        // Filled polygons come by the thousand: the pattern a solid source
        // never reads is left as it is.
        out->solid = true;
        out->phys = physFromRgb(v.t, resolveColor(dc, b.dcBrush ? dc.s.dcBrush : b.color));
        out->patMask = ~0ull;
        out->orgX = dc.s.brushOrg.x + v.dx;
        out->orgY = dc.s.brushOrg.y + v.dy;
        return true;
    }
    Source s;
    // The brush origin is moved by the view's offset, so a given device pixel gets the same cell
    // of the pattern in every view that shows it.
    s.orgX = dc.s.brushOrg.x + v.dx;
    s.orgY = dc.s.brushOrg.y + v.dy;
    switch (b.style) {
    case BS_HATCHED: {
        s.solid = false;
        uint32_t fg = physFromRgb(v.t, resolveColor(dc, b.color));
        uint32_t bg = physFromRgb(v.t, resolveColor(dc, dc.s.bk));
        s.patMask = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool on = hatchBit(b.hatch, x, y);
                s.pat[y * 8 + x] = on ? fg : bg;
                // Bit y * 8 + x of the mask says whether that cell is painted. In transparent mode
                // the gaps between hatch lines stay clear and writeSpan leaves the picture there
                // as it was; in opaque mode they take the background colour.
                if (on || dc.s.bkMode == OPAQUE)
                    s.patMask |= 1ull << (y * 8 + x);
            }
        break;
    }
    case BS_PATTERN: {
        s.solid = false;
        // A monochrome pattern has no colours of its own: 0 takes the DC's text colour and
        // anything else its background colour, read at the time of drawing.
        if (b.patMono) {
            uint32_t fg = physFromRgb(v.t, resolveColor(dc, dc.s.text));
            uint32_t bg = physFromRgb(v.t, resolveColor(dc, dc.s.bk));
            for (int i = 0; i < 64; ++i)
                s.pat[i] = b.pattern[i] ? bg : fg;
        } else {
            for (int i = 0; i < 64; ++i)
                s.pat[i] = physFromRgb(v.t, b.pattern[i]);
        }
        break;
    }
    default: return false;
    }
    *out = s;
    return true;
}

// ---- span painting ---------------------------------------------------------------

void writeSpan(const PixelTarget& t, int y, int a, int b, const Source& src, int rop2)
{
    // Paints pixels a to b - 1 of row y in picture coordinates. Nothing is clipped here beyond
    // dropping an empty span, so the caller must have cut the span to the picture.
    if (a >= b)
        return;
    uint32_t m = t.mask();
    if (src.solid && rop2 == R2_COPYPEN) {
        // One colour copied: whole runs of pixels at once.
        uint8_t* row = t.row(y);
        switch (t.bpp) {
        case 8: std::memset(row + a, static_cast<int>(src.phys & 0xFF), static_cast<size_t>(b - a)); return;
        case 16: {
            uint16_t* p = reinterpret_cast<uint16_t*>(row);
            std::fill(p + a, p + b, static_cast<uint16_t>(src.phys & 0x7FFF));
            return;
        }
        case 24: {
            const uint8_t c0 = static_cast<uint8_t>(src.phys), c1 = static_cast<uint8_t>(src.phys >> 8),
                          c2 = static_cast<uint8_t>(src.phys >> 16);
            for (uint8_t *p = row + 3 * static_cast<size_t>(a), *e = row + 3 * static_cast<size_t>(b); p < e; p += 3) {
                p[0] = c0;
                p[1] = c1;
                p[2] = c2;
            }
            return;
        }
        case 32: {
            uint32_t* p = reinterpret_cast<uint32_t*>(row);
            std::fill(p + a, p + b, src.phys);
            return;
        }
        // At 1 and 4 bits pixels share bytes, so even a plain copy goes to the pixel loop at the
        // end.
        default: break;
        }
    }
    // Other operations on 32-bit pixels combine in place. The mask is applied to the old value and
    // to the result, so the unused byte is written as zero.
    if (src.solid && t.bpp == 32) {
        uint32_t* row = reinterpret_cast<uint32_t*>(t.row(y));
        for (int x = a; x < b; ++x)
            row[x] = applyRop2(rop2, src.phys, row[x] & m) & m;
        return;
    }
    // What is left comes here: patterns, depths below 8, and operations other than a copy at
    // depths other than 32.
    for (int x = a; x < b; ++x) {
        uint32_t p;
        if (src.solid) {
            p = src.phys;
        } else {
            if (!src.drawn(x, y))
                continue;
            p = src.at(x, y);
        }
        // A plain copy does not read the old pixel; the other operations need it and are masked
        // because they may set bits above the depth.
        setPhys(t, x, y, rop2 == R2_COPYPEN ? p : applyRop2(rop2, p, getPhys(t, x, y)) & m);
    }
}

void paintRegion(View& v, const Region& deviceRgn, const Source& src, int rop2)
{
    // The region comes in device coordinates and is moved by dx and dy into the view's. Both
    // branches record what they painted with touch(), but presenting it is left to the caller.
    if (v.clipIsRect) {
        // The common case needs no region arithmetic: clamp each span to the box.
        RECT bx = v.clipBox;
        for (const Band& b : deviceRgn.bands()) {
            int y1 = std::max<int>(b.y1 + v.dy, bx.top), y2 = std::min<int>(b.y2 + v.dy, bx.bottom);
            if (y1 >= y2)
                continue;
            for (const Span& s : b.spans) {
                int x1 = std::max<int>(s.x1 + v.dx, bx.left), x2 = std::min<int>(s.x2 + v.dx, bx.right);
                if (x1 >= x2)
                    continue;
                for (int y = y1; y < y2; ++y)
                    writeSpan(v.t, y, x1, x2, src, rop2);
                v.touch(x1, y1, x2, y2);
            }
        }
        return;
    }
    // Works on a copy, since offset and intersect change the region in place and the caller may
    // use the same one for its next view.
    Region r = deviceRgn;
    r.offset(v.dx, v.dy);
    r.intersect(v.clip);
    for (const Band& b : r.bands())
        for (const Span& s : b.spans)
            for (int y = b.y1; y < b.y2; ++y)
                writeSpan(v.t, y, s.x1, s.x2, src, rop2);
    if (!r.empty()) {
        RECT bx = r.box();
        v.touch(bx.left, bx.top, bx.right, bx.bottom);
    }
}

void plot(View& v, int x, int y, uint32_t phys, int rop2)
{
    // Takes view coordinates: unlike paintRegion it adds no dx or dy. A point outside the clip is
    // dropped, which also guards the unchecked pixel access below.
    if (!v.visible(x, y))
        return;
    if (rop2 == R2_COPYPEN)
        setPhys(v.t, x, y, phys);
    else
        setPhys(v.t, x, y, applyRop2(rop2, phys, getPhys(v.t, x, y)) & v.t.mask());
    v.touch(x, y, x + 1, y + 1);
}

void fillRegionWithBrush(DcObj& dc, const Region& deviceRgn, const BrushObj& brush, int rop2)
{
    auto views = viewsOf(dc);
    for (View& v : views) {
        // The source is made anew for each view, as views may differ in format and offset.
        Source src;
        if (!brushSource(dc, brush, v, &src))
            continue;
        paintRegion(v, deviceRgn, src, rop2);
    }
    flushViews(views);
}

}  // namespace vplat::gdi

using namespace vplat::gdi;

namespace {

// A source DC's pixels read once (so blits within one picture see the
// original pixels), with what converting them needs.
struct SourcePicture {
    PixelTarget t;                     // format of the source (pixels already copied out)
    int x0 = 0, y0 = 0, w = 0, h = 0;  // source device rectangle read
    std::vector<uint32_t> phys;
    // One flag for each entry of phys, 1 where a view supplied the pixel. blit leaves the
    // destination alone where it is 0.
    std::vector<uint8_t> valid;
    uint32_t bkRgb = 0xFFFFFF;
    // Own copy of the source's colour table, to which t.table is pointed. A copy of this struct
    // would still point at the first one's table, so it is passed by reference.
    std::vector<RGBQUAD> table;
};

bool readSource(DcObj& dc, int x, int y, int w, int h, SourcePicture* out)
{
    auto views = viewsOf(dc);
    if (views.empty())
        return false;
    // The first view's format is used to interpret the pixels of all of them, so the views of one
    // DC must share a format.
    out->t = views.front().t;
    if (out->t.table) {
        out->table.assign(out->t.table, out->t.table + out->t.tableSize);
        out->t.table = out->table.data();
    }
    out->x0 = x;
    out->y0 = y;
    out->w = w;
    out->h = h;
    out->bkRgb = resolveColor(dc, dc.s.bk);
    // Pixels that no view covers keep value 0 and valid 0.
    out->phys.assign(static_cast<size_t>(w) * h, 0);
    out->valid.assign(static_cast<size_t>(w) * h, 0);
    // The screen reads what each window shows; a window or a bitmap reads its
    // whole picture (a window's backing store holds its covered parts too).
    bool onlyVisible = dc.kind == DcKind::Screen;
    for (const View& v : views) {
        // The columns of the source rectangle that lie inside this picture.
        const int64_t i0 = std::max<int64_t>(0, -(int64_t(x) + v.dx));
        // Half-open range of columns in 64 bits, so that far-off positions cannot overflow. For x
        // = -3, w = 10, dx = 0 and a picture 5 wide, i0 is 3 and i1 is 8: columns 3 to 7 read
        // picture columns 0 to 4.
        const int64_t i1 = std::min<int64_t>(w, int64_t(v.t.width) - (int64_t(x) + v.dx));
        for (int j = 0; j < h; ++j) {
            int64_t ty = int64_t(y) + j + v.dy;
            if (ty < 0 || ty >= v.t.height)
                continue;
            // With 32-bit pixels and no visibility test, the whole row can be read and marked
            // valid without checking each pixel.
            if (!onlyVisible && v.t.bpp == 32 && i0 < i1) {
                const uint8_t* row = v.t.row(static_cast<int>(ty));
                const size_t k0 = static_cast<size_t>(j) * w;
                for (int64_t i = i0; i < i1; ++i) {
                    uint32_t p;
                    std::memcpy(&p, row + 4 * (int64_t(x) + i + v.dx), 4);
                    out->phys[k0 + size_t(i)] = p & 0xFFFFFF;
                }
                std::fill(out->valid.begin() + static_cast<ptrdiff_t>(k0 + size_t(i0)),
                          out->valid.begin() + static_cast<ptrdiff_t>(k0 + size_t(i1)), uint8_t(1));
                continue;
            }
            for (int i = 0; i < w; ++i) {
                int64_t tx = int64_t(x) + i + v.dx;
                if (tx < 0 || tx >= v.t.width)
                    continue;
                if (onlyVisible && !v.visible(static_cast<int>(tx), static_cast<int>(ty)))
                    continue;
                size_t k = static_cast<size_t>(j) * w + i;
                out->phys[k] = getPhys(v.t, static_cast<int>(tx), static_cast<int>(ty));
                out->valid[k] = 1;
            }
        }
    }
    return true;
}

bool sameFormat(const PixelTarget& a, const PixelTarget& b)
{
    if (a.bpp != b.bpp)
        return false;
    // Above 8 bits the value is the colour itself, so equal depth is enough. At lower depths
    // values are indexes and mean the same only if the tables match byte for byte.
    if (a.bpp > 8)
        return true;
    // Between two monochrome bitmaps the bits are copied as they are, whatever the DCs' colours.
    if (a.monoDdb && b.monoDdb)
        return true;
    if (a.tableSize != b.tableSize)
        return false;
    return a.tableSize == 0 || std::memcmp(a.table, b.table, sizeof(RGBQUAD) * a.tableSize) == 0;
}

// Converts a source pixel to the destination's pixel value, with the
// monochrome rules masks rely on: a colour source becomes 1 where it matches
// the source DC's background colour, a monochrome source takes the
// destination DC's text (0) and background (1) colours.
struct Converter {
    // Both are references, so the picture and the view's target must outlive the converter. blit
    // makes one for each view, as the cached values below are in that view's format.
    const SourcePicture& src;
    const PixelTarget& dst;
    bool same;
    uint32_t fg = 0, bg = 0;
    // One-entry cache for runs of equal pixels. The starting key has bits above the 24 a pixel can
    // use, so the first call cannot match it.
    uint32_t lastIn = 0xFFFFFFFF, lastOut = 0;
    // Every value of a source of at most 8 bits a pixel, converted once for
    // a destination of true colours.
    std::vector<uint32_t> table;
    Converter(const SourcePicture& s, const PixelTarget& d, DcObj& dstDc) : src(s), dst(d)
    {
        same = sameFormat(s.t, d);
        if (s.t.monoDdb && !same) {
            fg = physFromRgb(d, resolveColor(dstDc, dstDc.s.text));
            bg = physFromRgb(d, resolveColor(dstDc, dstDc.s.bk));
        }
    }
    uint32_t operator()(uint32_t p)
    {
        if (same)
            return p;
        if (src.t.monoDdb)
            return p ? bg : fg;
        if (src.t.bpp <= 8 && dst.bpp > 8 && !dst.monoDdb) {
            if (table.empty()) {
                // Built at the first pixel that needs it: 16 entries for a 4-bit source, 256 for
                // an 8-bit one. The size is a power of two, so the mask in the lookup keeps the
                // index in range.
                table.resize(size_t(1) << src.t.bpp);
                for (size_t i = 0; i < table.size(); ++i)
                    table[i] = physFromRgb(dst, rgbFromPhys(src.t, uint32_t(i)));
            }
            return table[p & (table.size() - 1)];
        }
        if (p == lastIn)
            return lastOut;
        uint32_t rgb = rgbFromPhys(src.t, p);
        // For a monochrome destination only an exact match with the source's background colour
        // gives 1, which is how a mask is made from a picture.
        uint32_t out = dst.monoDdb ? (rgb == src.bkRgb ? 1u : 0u) : physFromRgb(dst, rgb);
        lastIn = p;
        lastOut = out;
        return out;
    }
};

// A negative extent mirrors: the span then ends at pos inclusive. Leaves a
// positive extent and flips `mirrored`.
static void unmirror(int& pos, int& extent, bool& mirrored)
{
    if (extent >= 0)
        return;
    // For pos 10 and extent -4 the pixels are 7 to 10, so pos becomes 7 and extent 4. The flag is
    // toggled, not set: when source and destination are both negative the two flips cancel.
    pos = devCoord(int64_t(pos) + extent + 1);
    extent = -extent;
    mirrored = !mirrored;
}

// The blit engine: destination rectangle (device) filled from a sampled
// source (or none) and the DC's brush under a ternary operation.
BOOL blit(DcObj& dst, int x, int y, int w, int h, DcObj* srcDc, int xs, int ys, int ws, int hs, DWORD rop)
{
    bool useSrc = ropUsesSource(rop), usePat = ropUsesPattern(rop);
    bool mirrorX = false, mirrorY = false;
    // These values have no positive counterpart in an int, so unmirror could not negate them.
    if (w == INT32_MIN || h == INT32_MIN || ws == INT32_MIN || hs == INT32_MIN)
        return FALSE;
    unmirror(x, w, mirrorX);
    unmirror(y, h, mirrorY);
    unmirror(xs, ws, mirrorX);
    unmirror(ys, hs, mirrorY);
    // An empty destination succeeds before the source is looked at, even if that is missing.
    if (w == 0 || h == 0)
        return TRUE;
    SourcePicture sp;
    if (useSrc) {
        if (!srcDc || ws == 0 || hs == 0)
            return FALSE;
        // Bounds the buffers readSource allocates: 1 << 25 is 33554432 pixels, for instance 8192
        // by 4096. The product is taken in 64 bits so that it cannot wrap past the test.
        if (static_cast<int64_t>(ws) * hs > (1 << 25))
            return FALSE;  // a source larger than any screen
        if (!readSource(*srcDc, srcDc->devX(xs), srcDc->devY(ys), ws, hs, &sp))
            return FALSE;
    }
    const BrushObj* brush = dst.s.brush.get();
    if (usePat && (!brush || brush->style == BS_NULL))
        return TRUE;  // nothing to paint with
    int dx0 = dst.devX(x), dy0 = dst.devY(y);
    w = std::min(w, 1 << 30);
    h = std::min(h, 1 << 30);
    // A source copied at its own size without a brush (the toolbars' and
    // the off-screen surfaces' copies) needs no sampling.
    const bool unscaled = useSrc && !usePat && ws == w && hs == h && !mirrorX;
    auto views = viewsOf(dst);
    for (View& v : views) {
        Source pat;
        if (usePat)
            brushSource(dst, *brush, v, &pat);
        uint32_t m = v.t.mask();
        Converter conv(sp, v.t, dst);
        // Only the rows and columns the view can show are visited.
        int64_t ox = int64_t(dx0) + v.dx, oy = int64_t(dy0) + v.dy;
        // Rows are counted from the destination's top: with oy = -5, h = 20 and a clip starting at
        // 0, j0 is 5 and the first five rows are skipped without losing their place in the source.
        int64_t j0 = std::max<int64_t>(0, v.clipBox.top - oy), j1 = std::min<int64_t>(h, v.clipBox.bottom - oy);
        int64_t c0 = std::max<int64_t>(ox, v.clipBox.left), c1 = std::min<int64_t>(ox + w, v.clipBox.right);
        if (c0 >= c1)
            continue;
        for (int64_t j = j0; j < j1; ++j) {
            int ty = static_cast<int>(oy + j);
            int srow = 0;
            if (useSrc) {
                int64_t k = mirrorY ? h - 1 - j : j;
                // Picks the nearest source row by truncation. Stretching 2 rows to 4 gives 0, 0,
                // 1, 1, and mirrored 1, 1, 0, 0. As k is below h, the result stays below hs.
                srow = static_cast<int>(k * hs / h);
            }
            clipRow(v, ty, static_cast<int>(c0), static_cast<int>(c1), [&](int a, int b) {
                // An upside-down copy may take this path too, since srow already allows for it;
                // only a left-right flip needs the column sampling below.
                if (unscaled && v.t.bpp == 32) {
                    // Into a 32-bit picture: pixel by pixel along the row.
                    uint8_t* out = v.t.row(ty);
                    // Offset that turns a picture column straight into an index of sp.phys. It may
                    // be negative by itself, but tx is never below ox here, so the sum is not.
                    const int64_t base = int64_t(srow) * ws - ox;
                    for (int tx = a; tx < b; ++tx) {
                        const size_t si = static_cast<size_t>(base + tx);
                        if (!sp.valid[si])
                            continue;
                        uint32_t value = conv(sp.phys[si]);
                        if (rop != SRCCOPY) {
                            uint32_t d;
                            std::memcpy(&d, out + 4 * size_t(tx), 4);
                            // The pattern argument is 0 because this path is taken only for
                            // operations that do not depend on it.
                            value = applyRop3(rop, 0, value, d & 0xFFFFFF);
                        }
                        value &= m;
                        std::memcpy(out + 4 * size_t(tx), &value, 4);
                    }
                    v.touch(a, ty, b, ty + 1);
                    return;
                }
                for (int tx = a; tx < b; ++tx) {
                    int64_t i = tx - ox;
                    uint32_t s = 0;
                    if (useSrc) {
                        int64_t k = mirrorX ? w - 1 - i : i;
                        // Columns are sampled as rows are: with w = 4 and ws = 2, columns 0 to 3
                        // read 0, 0, 1, 1.
                        size_t si = static_cast<size_t>(srow) * ws + static_cast<size_t>(k * ws / w);
                        if (!sp.valid[si])
                            continue;
                        s = conv(sp.phys[si]);
                    }
                    uint32_t p = 0;
                    if (usePat) {
                        // A gap in a transparent hatch leaves the destination pixel as it is,
                        // whatever the operation.
                        if (!pat.solid && !pat.drawn(tx, ty))
                            continue;
                        p = pat.solid ? pat.phys : pat.at(tx, ty);
                    }
                    // The two plain copies ignore the destination, so reading it is spared.
                    uint32_t d = (rop == SRCCOPY || rop == PATCOPY) ? 0 : getPhys(v.t, tx, ty);
                    setPhys(v.t, tx, ty, applyRop3(rop, p, s, d) & m);
                }
                v.touch(a, ty, b, ty + 1);
            });
        }
    }
    // Presented once after all rows and views are done, not row by row.
    flushViews(views);
    return TRUE;
}

}  // namespace

namespace vplat {

bool gdiTargetSize(HDC hdc, int* w, int* h)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !w || !h)
        return false;
    return dcTargetSize(*dc, w, h);
}

bool gdiWritePixels(HDC hdc, int x, int y, int w, int h, const uint32_t* px)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !px || w < 0 || h < 0)
        return false;
    // Position and size are in device coordinates, and px holds h rows of w colours without
    // padding, top row first. With no views nothing is written, yet the call still succeeds.
    auto views = viewsOf(*dc);
    for (View& v : views) {
        // Remembers the last conversion, which can be a search of the colour table. It restarts
        // for each view because formats may differ, and its starting key cannot equal a 24-bit
        // colour.
        uint32_t last = 0xFFFFFFFF, lastPhys = 0;
        for (int j = 0; j < h; ++j) {
            int ty = y + j + v.dy;
            clipRow(v, ty, x + v.dx, x + v.dx + w, [&](int a, int b) {
                // Shifted so that it can be indexed by picture column: tx = x + v.dx reads the
                // first colour of row j.
                const uint32_t* src = px + static_cast<size_t>(j) * w - (x + v.dx);
                if (v.t.bpp == 32) {
                    uint32_t* row = reinterpret_cast<uint32_t*>(v.t.row(ty));
                    for (int tx = a; tx < b; ++tx)
                        row[tx] = src[tx] & 0xFFFFFF;
                } else {
                    for (int tx = a; tx < b; ++tx) {
                        uint32_t c = src[tx] & 0xFFFFFF;
                        if (c != last) {
                            last = c;
                            lastPhys = physFromRgb(v.t, c);
                        }
                        setPhys(v.t, tx, ty, lastPhys);
                    }
                }
                v.touch(a, ty, b, ty + 1);
            });
        }
    }
    flushViews(views);
    return true;
}

bool gdiReadPixels(HDC hdc, int x, int y, int w, int h, uint32_t* out)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !out || w < 0 || h < 0)
        return false;
    // Cleared first, so pixels outside every view or hidden by a clip come back as 0 and not as
    // whatever the buffer held.
    std::fill(out, out + static_cast<size_t>(w) * h, 0u);
    auto views = viewsOf(*dc);
    for (View& v : views) {
        // A window DC reads its whole surface, covered parts included: the
        // backing store holds them. The screen reads what is visible.
        bool all = dc->kind == DcKind::Window;
        for (int j = 0; j < h; ++j) {
            int ty = y + j + v.dy;
            if (ty < 0 || ty >= v.t.height)
                continue;
            for (int i = 0; i < w; ++i) {
                int tx = x + i + v.dx;
                if (tx < 0 || tx >= v.t.width)
                    continue;
                // Memory DCs take this test as well as the screen, so a clip selected into one
                // also limits what is read from it.
                if (!all && !v.visible(tx, ty))
                    continue;
                out[static_cast<size_t>(j) * w + i] = rgbFromPhys(v.t, getPhys(v.t, tx, ty));
            }
        }
    }
    return true;
}

}  // namespace vplat

VEXTERN_C_BEGIN

VAPI BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    DcObj* dc = findDc(hdc);
    // With no source DC to offer, operations that depend on one are refused; those using only the
    // brush and the destination, or neither, go on.
    if (!dc || ropUsesSource(rop))
        return FALSE;
    return blit(*dc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

VAPI BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop)
{
    DcObj* d = findDc(dst);
    if (!d)
        return FALSE;
    DcObj* s = src ? findDc(src) : nullptr;
    // A null source is let through, and blit fails it only if the operation needs one. A handle
    // that is given but cannot be found fails at once.
    if (src && !s)
        return FALSE;
    // Both rectangles get the same extents, so nothing is scaled, and a negative extent mirrors
    // both sides and cancels out.
    return blit(*d, x, y, w, h, s, xs, ys, w, h, rop);
}

VAPI BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop)
{
    DcObj* d = findDc(dst);
    if (!d)
        return FALSE;
    DcObj* s = src ? findDc(src) : nullptr;
    if (src && !s)
        return FALSE;
    // The extents are independent here: differing sizes scale, and an axis is mirrored when its
    // two extents have opposite signs.
    return blit(*d, x, y, w, h, s, xs, ys, ws, hs, rop);
}

VEXTERN_C_END
