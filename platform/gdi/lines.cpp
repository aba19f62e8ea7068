// Lines: the current position, one-pixel lines that leave out their end
// point (integer Bresenham walk), dash styles with opaque gaps, and wide pens
// drawn as one filled outline so that inverting operations touch each pixel once.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

#include "platform/gdi/gdi_private.h"
#include "platform/gdi/shapes.h"

namespace vplat::gdi {

namespace {

struct DashState {
    const int* pattern = nullptr;
    int count = 0;
    int index = 0;
    int left = 0;
    bool on() const { return (index & 1) == 0; }
    void reset()
    {
        index = 0;
        left = pattern ? pattern[0] : 0;
    }
    void advance(int64_t n)
    {
        if (!pattern || n <= 0)
            return;
        int period = 0;
        for (int i = 0; i < count; ++i)
            period += pattern[i];
        for (int64_t m = n % period; m > 0; --m)
            step();
    }
    void step()
    {
        if (!pattern)
            return;
        if (--left <= 0) {
            index = (index + 1) % count;
            left = pattern[index];
        }
    }
};

const int kDash[] = {18, 6};
const int kDot[] = {3, 3};
const int kDashDot[] = {9, 6, 3, 6};
const int kDashDotDot[] = {9, 3, 3, 3, 3, 3};

void dashFor(int kind, DashState* d)
{
    switch (kind) {
    case PS_DASH: d->pattern = kDash, d->count = 2; break;
    case PS_DOT: d->pattern = kDot, d->count = 2; break;
    case PS_DASHDOT: d->pattern = kDashDot, d->count = 4; break;
    case PS_DASHDOTDOT: d->pattern = kDashDotDot, d->count = 6; break;
    default: d->pattern = nullptr, d->count = 0; break;
    }
    d->reset();
}

}  // namespace

// Walks the pixels of the segment from (x1, y1) towards (x2, y2), the end
// pixel left out; a zero-length segment yields nothing. Only the steps whose
// major coordinate falls inside [lo, hi) are visited (long lines far off the
// picture cost nothing), yet every pixel is where the full walk puts it:
// after i steps the minor offset is ceil((2 minor i - major) / (2 major)).
// `skip(n)` is told how many steps were jumped over.
template <class Fn, class Skip>
void walkLine(int x1, int y1, int x2, int y2, int loMajorX, int hiMajorX, int loMajorY, int hiMajorY, Fn fn, Skip skip)
{
    int64_t dx = std::llabs(int64_t(x2) - x1), dy = std::llabs(int64_t(y2) - y1);
    int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    bool xMajor = dx >= dy;
    int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int64_t start = xMajor ? x1 : y1;
    int s = xMajor ? sx : sy;
    int64_t lo = xMajor ? loMajorX : loMajorY, hi = xMajor ? hiMajorX : hiMajorY;
    // Steps i with start + s * i in [lo, hi).
    int64_t i0, i1;
    if (s > 0) {
        i0 = lo - start;
        i1 = hi - 1 - start;
    } else {
        i0 = start - (hi - 1);
        i1 = start - lo;
    }
    i0 = std::max<int64_t>(i0, 0);
    i1 = std::min<int64_t>(i1, major - 1);
    if (i0 > i1) {
        skip(major);
        return;
    }
    skip(i0);
    int64_t k = i0 == 0 ? 0 : (2 * minor * i0 - major + 2 * major - 1) / (2 * major);
    if (k < 0)
        k = 0;
    int64_t d = 2 * minor * (i0 + 1) - major - 2 * major * k;
    for (int64_t i = i0; i <= i1; ++i) {
        int64_t a = start + s * i;
        int64_t b = (xMajor ? y1 : x1) + (xMajor ? sy : sx) * k;
        if (xMajor)
            fn(static_cast<int>(a), static_cast<int>(b));
        else
            fn(static_cast<int>(b), static_cast<int>(a));
        if (d > 0) {
            ++k;
            d -= 2 * major;
        }
        d += 2 * minor;
    }
    skip(major - 1 - i1);
}

Region wideOutline(const std::vector<std::vector<POINT>>& lines, bool closed, int width, int rowMin, int rowMax)
{
    double r = width / 2.0;
    int sides = std::clamp(width * 2, 8, 64);
    std::vector<std::vector<PointF>> polys;
    // One winding fill of every piece: overlaps are painted once. All pieces
    // turn the same way, so that the winding rule unites them.
    for (const auto& pts : lines) {
        size_t n = pts.size();
        if (n == 0)
            continue;
        size_t segs = closed ? n : n - 1;
        for (size_t i = 0; i < segs; ++i) {
            POINT a = pts[i], b = pts[(i + 1) % n];
            double vx = b.x - a.x, vy = b.y - a.y, len = std::sqrt(vx * vx + vy * vy);
            if (len == 0)
                continue;
            double nx = -vy / len * r, ny = vx / len * r;
            // Pixel centres sit at integer coordinates + 0.5: the outline is centred on them.
            double ax = a.x + 0.5, ay = a.y + 0.5, bx = b.x + 0.5, by = b.y + 0.5;
            polys.push_back({{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}});
        }
        // Round joins and caps.
        for (const POINT& p : pts) {
            std::vector<PointF> disc;
            for (int k = 0; k < sides; ++k) {
                double th = 2 * M_PI * k / sides;
                disc.push_back({p.x + 0.5 + r * std::cos(th), p.y + 0.5 - r * std::sin(th)});
            }
            polys.push_back(std::move(disc));
        }
    }
    return polygonRegionF(polys, WINDING, rowMin, rowMax);
}

// Solid one-pixel lines written in place into a 32-bit picture, the walk
// already confined to the box's columns or rows; `drawn` grows over the
// pixels written when they are tracked.
template <bool Track>
static void thinSolidLines(const PixelTarget& t, int dx, int dy, const RECT& box, const Polylines& lines, bool closed,
                           uint32_t fg, RECT* drawn)
{
    auto put = [&](int x, int y) {
        reinterpret_cast<uint32_t*>(t.row(y))[x] = fg;
        if constexpr (Track) {
            drawn->left = std::min<LONG>(drawn->left, x);
            drawn->right = std::max<LONG>(drawn->right, x + 1);
            drawn->top = std::min<LONG>(drawn->top, y);
            drawn->bottom = std::max<LONG>(drawn->bottom, y + 1);
        }
    };
    auto inside = [&](int x, int y) { return x >= box.left && x < box.right && y >= box.top && y < box.bottom; };
    lines.each([&](const POINT* pts, size_t n) {
        const size_t segs = n < 2 ? 0 : closed ? n : n - 1;
        for (size_t i = 0; i < segs; ++i) {
            // The wrap as a test: a division per segment costs more than
            // the few pixels of a small figure's edge.
            const POINT a = pts[i], b = pts[i + 1 < n ? i + 1 : 0];
            const int x1 = a.x + dx, y1 = a.y + dy, x2 = b.x + dx, y2 = b.y + dy;
            if (inside(x1, y1) && inside(x2, y2)) {
                // Both ends in the box, and so every pixel between: the walk
                // of walkLine from its first step, in plain integers.
                const int ax = std::abs(x2 - x1), ay = std::abs(y2 - y1);
                const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
                int x = x1, y = y1;
                if (ax >= ay) {
                    for (int k = 0, d = 2 * ay - ax; k < ax; ++k, x += sx) {
                        put(x, y);
                        if (d > 0) {
                            y += sy;
                            d -= 2 * ax;
                        }
                        d += 2 * ay;
                    }
                } else {
                    for (int k = 0, d = 2 * ax - ay; k < ay; ++k, y += sy) {
                        put(x, y);
                        if (d > 0) {
                            x += sx;
                            d -= 2 * ay;
                        }
                        d += 2 * ax;
                    }
                }
                continue;
            }
            walkLine(
                x1, y1, x2, y2, box.left, box.right, box.top, box.bottom,
                [&](int x, int y) {
                    if (inside(x, y))
                        put(x, y);
                },
                [](int64_t) {});
        }
    });
}

void strokePolylines(DcObj& dc, const Polylines& lines, bool closed)
{
    const PenObj* pen = dc.s.pen.get();
    if (!pen || pen->kind() == PS_NULL)
        return;
    int rop = dc.s.rop2;
    DashState dash;
    dashFor(pen->kind(), &dash);
    if (PixelTarget t;
        pen->width <= 1 && !dash.pattern && rop == R2_COPYPEN && plainMemoryTarget(dc, &t) && t.bpp == 32) {
        // Outlines come by the thousand from the hidden-surface views: a
        // plain picture takes them without a view made for each.
        thinSolidLines<false>(t, 0, 0, RECT{0, 0, t.width, t.height}, lines, closed, physFromRgb(t, penColor(dc, *pen)),
                              nullptr);
        return;
    }
    View single;
    std::vector<View> list;
    const bool plain = plainMemoryView(dc, &single);
    if (!plain)
        list = viewsOf(dc);
    const std::span<View> views = plain ? std::span<View>(&single, 1) : std::span<View>(list);
    if (views.empty())
        return;
    uint32_t color = penColor(dc, *pen);
    if (pen->width > 1) {
        int r0, r1;
        deviceRows(dc, &r0, &r1);
        std::vector<std::vector<POINT>> outlines;
        lines.each([&](const POINT* p, size_t n) { outlines.emplace_back(p, p + n); });
        Region rgn = wideOutline(outlines, closed, pen->width, r0, r1);
        for (View& v : views)
            paintRegion(v, rgn, solidSource(v.t, color), rop);
        flushViews(list);
        return;
    }
    uint32_t bk = resolveColor(dc, dc.s.bk);
    bool opaque = dc.s.bkMode == OPAQUE;
    for (View& v : views) {
        uint32_t fg = physFromRgb(v.t, color), bg = physFromRgb(v.t, bk);
        if (!dash.pattern && rop == R2_COPYPEN && v.clipIsRect && v.t.bpp == 32) {
            RECT drawn{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
            thinSolidLines<true>(v.t, v.dx, v.dy, v.clipBox, lines, closed, fg, &drawn);
            v.touch(drawn.left, drawn.top, drawn.right, drawn.bottom);
            continue;
        }
        lines.each([&](const POINT* pts, size_t n) {
            if (n < 2)
                return;
            dash.reset();
            size_t segs = closed ? n : n - 1;
            for (size_t i = 0; i < segs; ++i) {
                POINT a = pts[i], b = pts[i + 1 < n ? i + 1 : 0];
                walkLine(
                    a.x + v.dx, a.y + v.dy, b.x + v.dx, b.y + v.dy, v.clipBox.left, v.clipBox.right, v.clipBox.top,
                    v.clipBox.bottom,
                    [&](int x, int y) {
                        if (!dash.pattern || dash.on())
                            plot(v, x, y, fg, rop);
                        else if (opaque)
                            plot(v, x, y, bg, rop);
                        dash.step();
                    },
                    [&](int64_t n) { dash.advance(n); });
            }
        });
    }
    flushViews(list);
}

void strokePolylines(DcObj& dc, const std::vector<std::vector<POINT>>& lines, bool closed)
{
    std::vector<POINT> pts;
    std::vector<uint32_t> counts;
    for (const auto& l : lines) {
        pts.insert(pts.end(), l.begin(), l.end());
        counts.push_back(static_cast<uint32_t>(l.size()));
    }
    strokePolylines(dc, Polylines{pts.data(), counts.data(), counts.size()}, closed);
}

}  // namespace vplat::gdi

using namespace vplat::gdi;

VEXTERN_C_BEGIN

VAPI BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->s.cur;
    dc->s.cur = {x, y};
    return TRUE;
}

VAPI BOOL LineTo(HDC hdc, int x, int y)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    const POINT ends[2] = {{dc->devX(dc->s.cur.x), dc->devY(dc->s.cur.y)}, {dc->devX(x), dc->devY(y)}};
    const uint32_t two = 2;
    dc->s.cur = {x, y};
    strokePolylines(*dc, Polylines{ends, &two, 1}, false);
    return TRUE;
}

VAPI BOOL Polyline(HDC hdc, const POINT* pts, int count)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !pts || count < 2)
        return FALSE;
    const uint32_t n = static_cast<uint32_t>(count);
    strokePolylines(*dc, Polylines{devicePoints(*dc, pts, n), &n, 1}, false);
    return TRUE;
}

VAPI BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD n)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !pts || !counts)
        return FALSE;
    size_t total = 0;
    for (DWORD i = 0; i < n; ++i) {
        if (counts[i] < 2)
            return FALSE;
        total += counts[i];
    }
    strokePolylines(*dc, Polylines{devicePoints(*dc, pts, total), counts, n}, false);
    return TRUE;
}

VAPI COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return CLR_INVALID;
    auto views = viewsOf(*dc);
    COLORREF result = CLR_INVALID;
    uint32_t rgb = resolveColor(*dc, color);
    for (View& v : views) {
        int tx = dc->devX(x) + v.dx, ty = dc->devY(y) + v.dy;
        if (!v.visible(tx, ty))
            continue;
        uint32_t phys = physFromRgb(v.t, rgb);
        plot(v, tx, ty, phys, R2_COPYPEN);
        result = colorrefFromXrgb(rgbFromPhys(v.t, phys));
    }
    flushViews(views);
    return result;
}

VAPI BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

VAPI COLORREF GetPixel(HDC hdc, int x, int y)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return CLR_INVALID;
    auto views = viewsOf(*dc);
    for (View& v : views) {
        int tx = dc->devX(x) + v.dx, ty = dc->devY(y) + v.dy;
        if (v.visible(tx, ty))
            return colorrefFromXrgb(rgbFromPhys(v.t, getPhys(v.t, tx, ty)));
    }
    return CLR_INVALID;
}

VEXTERN_C_END
