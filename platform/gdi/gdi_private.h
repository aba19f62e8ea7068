// The drawing module's own records: the objects behind GDI handles, device
// contexts and their state, pixel targets of every depth and the span painter
// every primitive goes through. Only platform/gdi includes it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/region.h"
#include "platform/gdi/gdi_internal.h"

namespace vplat {
struct Window;
}

namespace vplat::gdi {

// ---- objects -----------------------------------------------------------------

struct Obj {
    DWORD type = 0;
    HGDIOBJ handle = nullptr;
    bool stock = false;
    virtual ~Obj() = default;
};

struct PenObj : Obj {
    UINT style = PS_SOLID;  // PS_* style plus cap/join flags
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false;  // DC_PEN: colour comes from the DC
    int kind() const { return static_cast<int>(style & PS_STYLE_MASK); }
};

struct BrushObj : Obj {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    bool dcBrush = false;  // DC_BRUSH: colour comes from the DC
    // 8 x 8 pattern of a pattern brush: colours (0x00RRGGBB), or bits of a
    // monochrome bitmap that take the DC's text (0) and background (1) colours.
    bool patMono = false;
    std::array<uint32_t, 64> pattern{};
};

struct PaletteObj : Obj {
    std::vector<PALETTEENTRY> entries;
};

struct RgnObj : Obj {
    Region rgn;
};

struct FontFace;  // text.cpp
struct FontObj : Obj {
    LOGFONT lf{};
    std::shared_ptr<FontFace> face;  // resolved on first use
};

struct DcObj;
struct BitmapObj : Obj {
    int width = 0;
    int height = 0;
    int bpp = 32;
    bool dib = false;     // a DIB section (fixed layout, direct access)
    bool topDown = true;  // DDBs are top-down
    int stride = 0;       // bytes per row in memory
    std::vector<uint8_t> storage;
    std::vector<RGBQUAD> table;  // colour table of 1/4/8 bpp bitmaps
    DcObj* selectedIn = nullptr;
    uint8_t* rowPtr(int y) { return storage.data() + static_cast<size_t>(topDown ? y : height - 1 - y) * stride; }
};

// ---- device contexts -----------------------------------------------------------

struct DcState {
    std::shared_ptr<PenObj> pen;
    std::shared_ptr<BrushObj> brush;
    std::shared_ptr<FontObj> font;
    std::shared_ptr<PaletteObj> palette;
    std::shared_ptr<BitmapObj> bitmap;  // memory DCs
    COLORREF text = 0x000000;
    COLORREF bk = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int fillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    UINT align = 0;
    int arcDir = AD_COUNTERCLOCKWISE;
    int charExtra = 0;
    POINT brushOrg{0, 0};
    POINT cur{0, 0};
    POINT vpOrg{0, 0};
    POINT winOrg{0, 0};
    COLORREF dcBrush = 0xFFFFFF;
    COLORREF dcPen = 0x000000;
    bool hasClip = false;
    Region clip;  // device coordinates
};

// Device coordinates are kept within +-2^29, so that sums and differences of
// two of them never overflow; nothing drawable lies that far out.
inline int devCoord(int64_t v)
{
    constexpr int64_t lim = int64_t(1) << 29;
    return static_cast<int>(v < -lim ? -lim : v > lim ? lim : v);
}

enum class DcKind { Memory, Window, Screen, Info };

struct DcObj : Obj {
    DcKind kind = DcKind::Memory;
    HWND hwnd = nullptr;
    bool whole = false;  // GetWindowDC: window rather than client origin
    bool clipChildren = false;
    bool hasPaintClip = false;
    Region paintClip;  // client (or window) coordinates: BeginPaint's update region
    DcState s;
    std::vector<DcState> saved;
    ~DcObj() override;
    // Logical to device translation (MM_TEXT only).
    int ox() const { return s.vpOrg.x - s.winOrg.x; }
    int oy() const { return s.vpOrg.y - s.winOrg.y; }
    int devX(int64_t x) const { return devCoord(x + ox()); }
    int devY(int64_t y) const { return devCoord(y + oy()); }
};

// Handle table: lookups fail (null) for unknown, deleted or wrong-type handles.
HGDIOBJ addObject(std::shared_ptr<Obj> obj);
std::shared_ptr<Obj> findObject(HGDIOBJ h);
// The table's own entry (no reference taken), its object and the object's
// type; all null (type 0) when unknown. Valid until the handle is removed.
struct Found {
    std::shared_ptr<Obj>* entry = nullptr;
    Obj* obj = nullptr;
    DWORD type = 0;
};
Found lookup(HGDIOBJ h);
template <class T> std::shared_ptr<T> find(HGDIOBJ h, DWORD type)
{
    auto o = findObject(h);
    if (!o || o->type != type)
        return nullptr;
    return std::static_pointer_cast<T>(o);
}
DcObj* findDc(HDC hdc);
void removeObject(HGDIOBJ h);
std::shared_ptr<Obj> stockObject(int index);
std::shared_ptr<BitmapObj> defaultBitmap();  // the 1 x 1 monochrome bitmap of a fresh memory DC
void initDcState(DcState& s);
HDC newDc(DcKind kind);

// ---- pixel targets -------------------------------------------------------------

// A picture in memory of any supported depth; row y of the picture (top
// first) starts at top + y * pitch, pitch negative for bottom-up layouts.
struct PixelTarget {
    uint8_t* top = nullptr;
    ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
    int bpp = 32;
    bool monoDdb = false;  // monochrome device bitmap: colour rules of masks
    const RGBQUAD* table = nullptr;
    int tableSize = 0;
    uint32_t mask() const
    {
        switch (bpp) {
        case 1: return 0x1;
        case 4: return 0xF;
        case 8: return 0xFF;
        case 16: return 0x7FFF;
        default: return 0xFFFFFF;
        }
    }
    uint8_t* row(int y) const { return top + y * pitch; }
};

PixelTarget targetOf(BitmapObj& bm);
uint32_t getPhys(const PixelTarget& t, int x, int y);
void setPhys(const PixelTarget& t, int x, int y, uint32_t v);
uint32_t physFromRgb(const PixelTarget& t, uint32_t xrgb);
uint32_t rgbFromPhys(const PixelTarget& t, uint32_t phys);
uint32_t nearestIndex(const RGBQUAD* table, int n, uint32_t xrgb);
inline uint32_t xrgbFromColorref(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF colorrefFromXrgb(uint32_t x) { return ((x >> 16) & 0xFF) | (x & 0xFF00) | ((x & 0xFF) << 16); }

uint32_t applyRop2(int rop2, uint32_t pen, uint32_t dst);
uint32_t applyRop3(DWORD rop, uint32_t pat, uint32_t src, uint32_t dst);

// One place a DC's drawing lands: a target, where its device coordinates sit
// in it, and the clip (target coordinates). The screen DC has one per window.
struct View {
    PixelTarget t;
    int dx = 0, dy = 0;  // device -> target
    Region clip;
    RECT clipBox{};
    bool clipIsRect = false;
    Window* top = nullptr;  // window surface to present afterwards
    RECT dirty{0, 0, 0, 0};
    void finish();  // final clip bookkeeping after clip is set
    bool visible(int x, int y) const
    {
        if (x < clipBox.left || x >= clipBox.right || y < clipBox.top || y >= clipBox.bottom)
            return false;
        return clipIsRect || clip.contains(x, y);
    }
    void touch(int l, int t, int r, int b);
};

// The views of a DC (empty when it draws nowhere); `flush` marks window
// surfaces dirty once drawing is done.
std::vector<View> viewsOf(DcObj& dc);
void flushViews(std::vector<View>& views);
// The one view of a memory DC without a clip, made without the clip region
// and the list viewsOf builds (its `clip` stays empty: the box says it all).
// False for any other DC.
bool plainMemoryView(DcObj& dc, View* out);
// The same DC's picture alone, all of it drawable: for the figures drawn by
// the thousand, which would spend more on making a view than on their pixels.
bool plainMemoryTarget(DcObj& dc, PixelTarget* out);
// Set by the window-DC module: views of window and screen DCs.
using WindowViewsFn = std::vector<View> (*)(DcObj& dc);
void setWindowViews(WindowViewsFn fn);
using WindowSizeFn = bool (*)(DcObj& dc, int* w, int* h);
void setWindowTargetSize(WindowSizeFn fn);
bool dcTargetSize(DcObj& dc, int* w, int* h);
using ScreenSizeFn = void (*)(int* w, int* h);
void setScreenSize(ScreenSizeFn fn);
void screenSize(int* w, int* h);
using PresentFn = void (*)(Window* top, const RECT& dirty);
void setPresent(PresentFn fn);

// What fills a span: one colour or an 8 x 8 pattern (with the pixels a
// transparent hatch leaves alone), already in the target's pixel values.
struct Source {
    bool solid = true;
    uint32_t phys = 0;
    std::array<uint32_t, 64> pat{};
    uint64_t patMask = ~0ull;
    int orgX = 0, orgY = 0;  // target coordinates of pattern cell (0, 0)
    uint32_t at(int x, int y) const { return pat[((y - orgY) & 7) * 8 + ((x - orgX) & 7)]; }
    bool drawn(int x, int y) const { return (patMask >> (((y - orgY) & 7) * 8 + ((x - orgX) & 7))) & 1; }
};

// Colour resolution at draw time (palette indexes read the DC's palette now).
uint32_t resolveColor(DcObj& dc, COLORREF c);  // 0x00RRGGBB
Source solidSource(const PixelTarget& t, uint32_t xrgb);
// Null when the brush paints nothing (null brush, unknown).
bool brushSource(DcObj& dc, const BrushObj& b, const View& v, Source* out);
uint32_t penColor(DcObj& dc, const PenObj& p);

// Span painting in target coordinates, clipped to the view.
// writeSpan writes [a, b) of row y as it stands: the caller has clipped it.
void writeSpan(const PixelTarget& t, int y, int a, int b, const Source& src, int rop2);
// Calls fn(a, b) for the parts of [x1, x2) on row y (target coordinates) inside the clip.
template <class Fn> void clipRow(const View& v, int y, int x1, int x2, Fn fn)
{
    if (y < v.clipBox.top || y >= v.clipBox.bottom)
        return;
    if (v.clipIsRect) {
        int a = std::max<int>(x1, v.clipBox.left), b = std::min<int>(x2, v.clipBox.right);
        if (a < b)
            fn(a, b);
        return;
    }
    const auto& bands = v.clip.bands();
    auto it = std::upper_bound(bands.begin(), bands.end(), y, [](int yy, const Band& bd) { return yy < bd.y2; });
    if (it == bands.end() || it->y1 > y)
        return;
    for (const Span& s : it->spans) {
        int a = std::max(x1, s.x1), b = std::min(x2, s.x2);
        if (a < b)
            fn(a, b);
    }
}
void paintRegion(View& v, const Region& deviceRgn, const Source& src, int rop2);
void plot(View& v, int x, int y, uint32_t phys, int rop2);
// Fills a region (device coordinates) on every view of the DC with a brush.
void fillRegionWithBrush(DcObj& dc, const Region& deviceRgn, const BrushObj& brush, int rop2);

// Scan conversion shared by polygons and polygon regions (device coordinates).
Region polygonRegion(const POINT* pts, const INT* counts, int polys, int fillMode, int rowMin = -(1 << 16),
                     int rowMax = 1 << 16);
Region ellipseRegion(int l, int t, int r, int b, int rowMin = -(1 << 16), int rowMax = 1 << 16);

// Objects selected in a DC draw their first use; these keep the DC coherent.
void selectBitmap(DcObj& dc, std::shared_ptr<BitmapObj> bm);

}  // namespace vplat::gdi
