// Filled polygons as the drawing calls paint them: integer outlines turned
// into spans row by row and written straight into each view, with no region
// built in between. Edges are sorted once and stepped from row to row; the
// buffers stay from one polygon to the next.
#include <algorithm>
#include <cmath>

#include "platform/gdi/shapes.h"

namespace vplat::gdi {

namespace {

// Row spans of edges taller than this would outgrow the exactness of the
// double form that defines the pixels (see activate): they are evaluated in
// that form instead.
constexpr int kExactRows = 1 << 19;

struct Edge {
    int top, bottom;  // rows [top, bottom)
    int dir;          // +1 where the outline runs downwards
    int xTop;
    int64_t dxTotal;
    bool exact;
    // Integer walk: the crossing x, advanced by step and, when err drops
    // below zero, by one more.
    int x, step, frac, den, err;
};

struct Crossing {
    int x, dir;
};

// Drawing runs on the one thread the handle table serves: one set of buffers.
struct Scratch {
    std::vector<POINT> device;
    std::vector<Edge> edges;
    std::vector<Edge*> active;
    std::vector<Crossing> xs;
};

Scratch& scratch()
{
    static Scratch* s = new Scratch;  // outlives static destructors that may still draw
    return *s;
}

// x / d rounded towards minus infinity, d > 0.
int64_t floorDiv(int64_t x, int64_t d) { return x >= 0 ? x / d : -((-x + d - 1) / d); }

void addEdge(std::vector<Edge>& edges, POINT a, POINT b)
{
    if (a.y == b.y)
        return;
    Edge e;
    e.dir = a.y < b.y ? 1 : -1;
    if (a.y > b.y)
        std::swap(a, b);
    e.top = a.y;
    e.bottom = b.y;
    e.xTop = a.x;
    e.dxTotal = int64_t(b.x) - a.x;
    edges.push_back(e);
}

// Pixel centres are at +0.5, so the crossing of row y is the pixel
//   ceil(xTop + t * dx / dy)        t = y - top, dy = bottom - top
// that polygonRegionF computes in doubles. For dy < 2^19 the doubles carry
// less error than the distance from any non-integer t * dx / dy to the next
// integer (at least 1 / dy), and integer quotients are exact, so the integer
// walk below gives the very same pixel. Taller edges keep the double form.
void activate(Edge& e, int y)
{
    const int64_t dy = int64_t(e.bottom) - e.top, t = int64_t(y) - e.top;
    e.exact = dy < kExactRows;
    if (!e.exact)
        return;
    // Device coordinates keep dxTotal within 32 bits (and dy is below 2^19),
    // where the step is a cheaper 32-bit division; an edge met at its top
    // row (all but those cut by the first row scanned) needs no second one.
    int64_t whole, part;  // 0 <= part < dy
    if (e.dxTotal >= 0 && e.dxTotal < dy) {
        // Steep edges, most of those of small figures: no division at all.
        whole = 0;
        part = e.dxTotal;
    } else if (e.dxTotal < 0 && e.dxTotal >= -dy) {
        whole = -1;
        part = e.dxTotal + dy;
    } else if (e.dxTotal == static_cast<int32_t>(e.dxTotal)) {
        const int32_t dx32 = static_cast<int32_t>(e.dxTotal), dy32 = static_cast<int32_t>(dy);
        int32_t w = dx32 / dy32, r = dx32 % dy32;
        if (r < 0) {
            --w;
            r += dy32;
        }
        whole = w;
        part = r;
    } else {
        whole = floorDiv(e.dxTotal, dy);
        part = e.dxTotal - whole * dy;
    }
    const int64_t n = t * part, c = t == 0 ? 0 : (n + dy - 1) / dy;
    e.x = static_cast<int>(e.xTop + t * whole + c);
    e.step = static_cast<int>(whole);
    e.frac = static_cast<int>(part);
    e.den = static_cast<int>(dy);
    e.err = static_cast<int>(c * dy - n);  // 0 <= err < dy
}

// The edge's crossing of row y, then one row down.
inline int crossing(Edge& e, int y)
{
    if (!e.exact) {
        const double lim = 1 << 28;
        // Made afresh on each row: the rare tall edge keeps every edge small.
        const double fx0 = e.xTop + 0.5, fy0 = e.top + 0.5;
        const double fdx = (static_cast<double>(e.xTop + e.dxTotal) + 0.5) - fx0, fdy = (e.bottom + 0.5) - fy0;
        const double x = fx0 + (y + 0.5 - fy0) * fdx / fdy;
        return static_cast<int>(std::ceil(std::clamp(x, -lim, lim) - 0.5));
    }
    const int x = e.x;
    e.x += e.step;
    e.err -= e.frac;
    if (e.err < 0) {
        ++e.x;
        e.err += e.den;
    }
    return x;
}

// Calls span(y, x1, x2) for the pixels inside the outlines on rows
// [rowMin, rowMax), top to bottom and left to right, the spans of a row
// neither overlapping nor touching.
template <class Fn>
void scanPolygons(Scratch& s, const POINT* pts, const INT* counts, int polys, bool winding, int rowMin, int rowMax,
                  Fn&& span)
{
    std::vector<Edge>& edges = s.edges;
    edges.clear();
    size_t k = 0;
    for (int i = 0; i < polys; ++i) {
        const size_t n = static_cast<size_t>(counts[i]);
        if (n >= 2) {
            for (size_t j = 0; j + 1 < n; ++j)
                addEdge(edges, pts[k + j], pts[k + j + 1]);
            addEdge(edges, pts[k + n - 1], pts[k]);
        }
        k += n;
    }
    if (edges.empty())
        return;
    // Most outlines are a few edges: sorted in place, without the general
    // sort's set-up. Both sorts only need the tops in order.
    if (edges.size() <= 8) {
        for (size_t i = 1; i < edges.size(); ++i)
            for (size_t j = i; j > 0 && edges[j].top < edges[j - 1].top; --j)
                std::swap(edges[j], edges[j - 1]);
    } else {
        std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
    }
    int bottom = rowMin;
    for (const Edge& e : edges)
        bottom = std::max(bottom, e.bottom);
    const int end = std::min(bottom, rowMax);
    std::vector<Edge*>& active = s.active;
    std::vector<Crossing>& xs = s.xs;
    active.clear();
    size_t next = 0;
    for (int y = std::max(edges.front().top, rowMin); y < end; ++y) {
        if (active.empty()) {
            // Nothing between here and the next edge's first row.
            if (next == edges.size())
                return;
            y = std::max(y, edges[next].top);
            if (y >= end)
                return;
        }
        for (; next < edges.size() && edges[next].top <= y; ++next) {
            Edge& e = edges[next];
            if (e.bottom <= y)
                continue;  // ends above the first row scanned
            activate(e, y);
            active.push_back(&e);
        }
        if (active.size() == 2) {
            // One outline crossing the row twice, once each way: one span
            // whatever the fill mode.
            Edge *a = active[0], *b = active[1];
            int xa = crossing(*a, y), xb = crossing(*b, y);
            if (b->bottom <= y + 1)
                active.pop_back();
            if (a->bottom <= y + 1)
                active.erase(active.begin());
            if (xa > xb)
                std::swap(xa, xb);
            if (xa < xb)
                span(y, xa, xb);
            continue;
        }
        xs.clear();
        size_t kept = 0;
        for (Edge* e : active) {
            xs.push_back({crossing(*e, y), e->dir});
            if (e->bottom > y + 1)
                active[kept++] = e;
        }
        active.resize(kept);
        // Only the crossings' order counts: a pixel is inside when the
        // crossings at or left of it (their parity or their winding) say so.
        if (xs.size() <= 16) {
            for (size_t i = 1; i < xs.size(); ++i)
                for (size_t j = i; j > 0 && xs[j].x < xs[j - 1].x; --j)
                    std::swap(xs[j], xs[j - 1]);
        } else {
            std::sort(xs.begin(), xs.end(), [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
        }
        // Spans that touch are given as one.
        int pa = 0, pb = 0;
        bool pending = false;
        auto add = [&](int a, int b) {
            if (a >= b)
                return;
            if (pending && pb >= a) {
                pb = std::max(pb, b);
                return;
            }
            if (pending)
                span(y, pa, pb);
            pa = a;
            pb = b;
            pending = true;
        };
        if (winding) {
            int wind = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                wind += xs[i].dir;
                if (wind != 0)
                    add(xs[i].x, xs[i + 1].x);
            }
        } else {
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                add(xs[i].x, xs[i + 1].x);
        }
        if (pending)
            span(y, pa, pb);
    }
}

}  // namespace

void fillPolygons(DcObj& dc, const POINT* pts, const INT* counts, int polys)
{
    const BrushObj* brush = dc.s.brush.get();
    if (!brush || brush->style == BS_NULL)
        return;
    Scratch& s = scratch();
    const bool winding = dc.s.fillMode == WINDING;
    const int rop = dc.s.rop2;
    // A memory DC without a clip draws into one rectangle, the case to be quick in.
    if (PixelTarget t; brush->style == BS_SOLID && rop == R2_COPYPEN && plainMemoryTarget(dc, &t) && t.bpp == 32) {
        // One colour copied into a plain picture: the colour alone, as a
        // view and a whole source (with its pattern) for every small
        // polygon cost more than filling it.
        const uint32_t phys = physFromRgb(t, resolveColor(dc, brush->dcBrush ? dc.s.dcBrush : brush->color));
        scanPolygons(s, pts, counts, polys, winding, 0, t.height, [&](int y, int a, int b) {
            a = std::max(a, 0);
            b = std::min(b, t.width);
            if (a < b) {
                uint32_t* row = reinterpret_cast<uint32_t*>(t.row(y));
                std::fill(row + a, row + b, phys);
            }
        });
        return;
    }
    if (View v; plainMemoryView(dc, &v)) {
        const PixelTarget& t = v.t;
        Source src;
        if (!brushSource(dc, *brush, v, &src))
            return;
        scanPolygons(s, pts, counts, polys, winding, 0, t.height,
                     [&](int y, int a, int b) { writeSpan(t, y, std::max(a, 0), std::min(b, t.width), src, rop); });
        return;
    }
    std::vector<View> views = viewsOf(dc);
    struct Target {
        View* v;
        Source src;
        RECT drawn;
    };
    std::vector<Target> targets;
    int rowMin = kScanLimit, rowMax = -kScanLimit;
    for (View& v : views) {
        Target t{&v, {}, {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN}};
        if (v.clipBox.left >= v.clipBox.right || v.clipBox.top >= v.clipBox.bottom ||
            !brushSource(dc, *brush, v, &t.src))
            continue;
        rowMin = std::min<int>(rowMin, v.clipBox.top - v.dy);
        rowMax = std::max<int>(rowMax, v.clipBox.bottom - v.dy);
        targets.push_back(t);
    }
    scanPolygons(s, pts, counts, polys, winding, rowMin, rowMax, [&](int y, int a, int b) {
        for (Target& t : targets) {
            View& v = *t.v;
            const int ty = y + v.dy;
            clipRow(v, ty, a + v.dx, b + v.dx, [&](int ca, int cb) {
                writeSpan(v.t, ty, ca, cb, t.src, rop);
                t.drawn.left = std::min<LONG>(t.drawn.left, ca);
                t.drawn.right = std::max<LONG>(t.drawn.right, cb);
                t.drawn.top = std::min<LONG>(t.drawn.top, ty);
                t.drawn.bottom = std::max<LONG>(t.drawn.bottom, ty + 1);
            });
        }
    });
    for (Target& t : targets)
        t.v->touch(t.drawn.left, t.drawn.top, t.drawn.right, t.drawn.bottom);
    flushViews(views);
}

const POINT* devicePoints(DcObj& dc, const POINT* pts, size_t count)
{
    std::vector<POINT>& device = scratch().device;
    // Grown only: the points are all written below.
    if (device.size() < count)
        device.resize(count);
    for (size_t k = 0; k < count; ++k)
        device[k] = {dc.devX(pts[k].x), dc.devY(pts[k].y)};
    return device.data();
}

}  // namespace vplat::gdi
