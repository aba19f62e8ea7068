// Filled figures: polygon scan conversion (alternate and winding), rectangles,
// rounded rectangles, ellipses, arcs, pies and chords, and the rectangle
// helpers of the windowing side (FillRect, FrameRect, InvertRect, focus
// rectangles and classic 3D edges).
#include "platform/gdi/shapes.h"

#include <algorithm>
#include <cmath>

namespace vplat::gdi {

namespace {

// Turns figures into regions of device pixels and paints them through the DC's views. Curves and
// polygons are sampled at pixel centres, one row at a time, and become bands of spans. Rectangle
// and Ellipse map their corners to device space and then split the figure into a brush interior
// and a pen outline, while polygons, arcs and thin rectangles leave the outline to
// strokePolylines. The windowing helpers ignore the DC's own pen, brush and raster mode. Code here
// that paints views directly calls flushViews once it has gone through them.
struct Edge {
    double x0, y0, x1, y1;  // y0 < y1
    // Is 1 for an edge that ran towards larger y and -1 for one that was turned round to keep y0 <
    // y1. The winding fill adds these up.
    int dir;
};

}  // namespace

// Finds the rows that can be seen in some view, so scan conversion can skip the rest. Each clip
// box is brought back to DC device rows by taking off the view's shift: a top of 40 with dy 30 is
// row 10. With no views the minimum stays above the maximum, which makes the range empty.
void deviceRows(DcObj& dc, int* rowMin, int* rowMax)
{
    *rowMin = kScanLimit;
    *rowMax = -kScanLimit;
    for (const View& v : viewsOf(dc)) {
        *rowMin = std::min<int>(*rowMin, v.clipBox.top - v.dy);
        *rowMax = std::max<int>(*rowMax, v.clipBox.bottom - v.dy);
    }
}

// Scan converts polygons with an active edge list: edges sorted by top enter as the rows reach
// them and leave once passed, and the crossings of each row's centre line are paired into spans.
// Each polygon is closed by its last edge, and all of them share one crossing list, so overlaps
// and holes follow the fill mode.
Region polygonRegionF(const std::vector<std::vector<PointF>>& polys, int fillMode, int rowMin, int rowMax)
{
    std::vector<Edge> edges;
    double ymin = 1e300, ymax = -1e300;
    for (const auto& p : polys) {
        size_t n = p.size();
        if (n < 2)
            continue;
        for (size_t i = 0; i < n; ++i) {
            PointF a = p[i], b = p[(i + 1) % n];
            if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
                continue;
            // A horizontal edge never crosses a row's centre line, and it would divide by zero in
            // the crossing formula below.
            if (a.y == b.y)
                continue;
            if (a.y < b.y)
                edges.push_back({a.x, a.y, b.x, b.y, 1});
            else
                edges.push_back({b.x, b.y, a.x, a.y, -1});
            ymin = std::min({ymin, a.y, b.y});
            ymax = std::max({ymax, a.y, b.y});
        }
    }
    if (edges.empty())
        return Region();
    // Keep scan conversion within coordinates the regions can hold.
    const double lim = 1 << 28;
    ymin = std::max(ymin, -lim);
    ymax = std::min(ymax, lim);
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    // A row belongs to the figure when its centre does, with the top included and the bottom not.
    // For ymin 2.5 and ymax 5.5 the rows are 2, 3 and 4.
    int yStart = std::max(static_cast<int>(std::ceil(ymin - 0.5)), rowMin);
    int yEnd = std::min(static_cast<int>(std::ceil(ymax - 0.5)), rowMax);
    std::vector<Band> bands;
    std::vector<const Edge*> active;
    std::vector<std::pair<double, int>> xs;
    size_t next = 0;
    for (int y = yStart; y < yEnd; ++y) {
        double sy = y + 0.5;
        // The sort by y0 lets this stop at the first edge that starts lower. Edges that began
        // above rowMin are all picked up on the first row, and those already finished are dropped
        // just below.
        while (next < edges.size() && edges[next].y0 <= sy)
            active.push_back(&edges[next++]);
        // Together with the test above, an edge covers centres from y0 up to but not including y1.
        // Two edges meeting at a vertex on a centre line therefore count once when the outline
        // continues downwards.
        active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->y1 <= sy; }),
                     active.end());
        xs.clear();
        for (const Edge* e : active) {
            if (e->y0 > sy)
                continue;
            double x = e->x0 + (sy - e->y0) * (e->x1 - e->x0) / (e->y1 - e->y0);
            xs.push_back({x, e->dir});
        }
        if (xs.size() < 2)
            continue;
        std::sort(xs.begin(), xs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Span> spans;
        auto addSpan = [&](double xa, double xb) {
            // Rounds to the pixels whose centres lie from xa up to but not including xb: 2.5 to
            // 5.5 gives columns 2, 3 and 4. Shapes sharing an edge so do not share pixels.
            // Clamping comes before the cast because a double beyond the int range cannot be
            // converted.
            double fa = std::ceil(std::clamp(xa, -lim, lim) - 0.5), fb = std::ceil(std::clamp(xb, -lim, lim) - 0.5);
            int a = static_cast<int>(fa), b = static_cast<int>(fb);
            if (a >= b)
                return;
            // Crossings arrive in order, so comparing with the last span is enough to join
            // touching or overlapping pieces and keep the spans sorted and apart.
            if (!spans.empty() && spans.back().x2 >= a)
                spans.back().x2 = std::max(spans.back().x2, b);
            else
                spans.push_back({a, b});
        };
        if (fillMode == WINDING) {
            int wind = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                // The running sum is the winding number just right of this crossing. Two nested
                // outlines in the same direction give 1, 2, 1, 0, so the middle is filled;
                // opposite directions give 1, 0, -1, 0 or its mirror and leave a hole.
                wind += xs[i].second;
                if (wind != 0)
                    addSpan(xs[i].first, xs[i + 1].first);
            }
        } else {
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                addSpan(xs[i].first, xs[i + 1].first);
        }
        if (!spans.empty())
            bands.push_back({y, y + 1, std::move(spans)});
    }
    return Region::fromBands(std::move(bands));
}

// Reads the points as one array, with each polygon's points directly after the previous one's. The
// caller must have checked that polys and the counts are not negative.
Region polygonRegion(const POINT* pts, const INT* counts, int polys, int fillMode, int rowMin, int rowMax)
{
    std::vector<std::vector<PointF>> p(static_cast<size_t>(polys));
    size_t k = 0;
    // Adding 0.5 puts each vertex on its pixel's centre, the place where polygonRegionF samples. A
    // square from 2 to 5 then fills pixels 2 to 4.
    for (int i = 0; i < polys; ++i)
        for (int j = 0; j < counts[i]; ++j, ++k)
            p[static_cast<size_t>(i)].push_back({pts[k].x + 0.5, pts[k].y + 0.5});
    return polygonRegionF(p, fillMode, rowMin, rowMax);
}

// Solves the ellipse equation at each row's centre and takes the pixels whose centres lie within.
// For the box (0, 0, 10, 10), row 0 has half about 2.18 around 5, which gives columns 3 to 6. Rows
// outside rowMin and rowMax are never computed.
Region ellipseRegion(int l, int t, int r, int b, int rowMin, int rowMax)
{
    l = devCoord(l), t = devCoord(t), r = devCoord(r), b = devCoord(b);
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    if (r - l <= 0 || b - t <= 0)
        return Region();
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0, a = (r - l) / 2.0, bb = (b - t) / 2.0;
    std::vector<Band> bands;
    for (int y = std::max(t, rowMin); y < std::min(b, rowMax); ++y) {
        double dy = (y + 0.5 - cy) / bb;
        double k = 1 - dy * dy;
        if (k < 0)
            continue;
        double half = a * std::sqrt(k);
        // Unlike the polygon spans, a centre exactly on the outline counts on both sides, which
        // keeps the figure symmetric from left to right.
        int x1 = static_cast<int>(std::ceil(cx - half - 0.5)), x2 = static_cast<int>(std::floor(cx + half - 0.5)) + 1;
        x1 = std::max(x1, l);
        x2 = std::min(x2, r);
        if (x1 < x2)
            bands.push_back({y, y + 1, {{x1, x2}}});
    }
    return Region::fromBands(std::move(bands));
}

// Peels off n layers, each time keeping only pixels whose four direct neighbours are also in the
// region. Pixels beyond the region count as outside, so a region cut off at some row loses its
// layer there too. Stops early once nothing is left.
Region erode(const Region& r, int n)
{
    Region out = r;
    for (int i = 0; i < n && !out.empty(); ++i) {
        Region e = out;
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            Region s = out;
            s.offset(dx, dy);
            e.intersect(s);
        }
        out = std::move(e);
    }
    return out;
}

// Paints the interior with the brush and the rim with the pen. shapeNoPen is used only without a
// visible pen, where the caller may want a slightly smaller figure.
void drawShape(DcObj& dc, const Region& shape, const Region& shapeNoPen)
{
    const PenObj* pen = dc.s.pen.get();
    const BrushObj* brush = dc.s.brush.get();
    bool noPen = !pen || pen->kind() == PS_NULL;
    // A pen width of 0 still draws one pixel, hence the minimum of 1.
    Region inner = noPen ? shapeNoPen : erode(shape, std::max(1, pen->width));
    auto views = viewsOf(dc);
    for (View& v : views) {
        Source src;
        if (brush && brushSource(dc, *brush, v, &src))
            paintRegion(v, inner, src, dc.s.rop2);
        if (!noPen) {
            // The ring leaves out the interior, so each pixel is painted once. With a raster mode
            // such as R2_NOT a second pass would undo the first.
            Region ring = shape;
            ring.subtract(inner);
            paintRegion(v, ring, solidSource(v.t, penColor(dc, *pen)), dc.s.rop2);
        }
    }
    flushViews(views);
}

// Points along the ellipse inside (l, t, r, b) from the direction of
// (xs, ys) to that of (xe, ye), in the DC's arc direction.
static std::vector<POINT> arcPoints(DcObj& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // The radii are a pixel short so that the points stay inside the box: with l = 0 and r = 11
    // the centre column is 5 and a is 5, giving columns 0 to 10.
    double cx = (l + r) / 2.0, cy = (t + b) / 2.0, a = (r - l - 1) / 2.0, bb = (b - t - 1) / 2.0;
    // Screen y grows downwards, so it is negated here, and again when points are computed, to make
    // angles grow counterclockwise.
    double th0 = std::atan2(-(ys - cy), xs - cx), th1 = std::atan2(-(ye - cy), xe - cx);
    bool ccw = dc.s.arcDir == AD_COUNTERCLOCKWISE;
    double sweep = ccw ? th1 - th0 : th0 - th1;
    // Brings the sweep into one positive turn. Equal start and end directions become a full
    // ellipse, not an empty arc.
    while (sweep <= 1e-9)
        sweep += 2 * M_PI;
    // Takes about one step for each pixel of arc length. A full turn with both radii 5 has a
    // length of about 31.4, so it gets 35 steps.
    int steps = std::clamp(static_cast<int>(sweep * (a + bb) / 2) + 4, 4, 4096);
    std::vector<POINT> out;
    for (int i = 0; i <= steps; ++i) {
        double th = th0 + (ccw ? 1 : -1) * sweep * i / steps;
        POINT p{static_cast<LONG>(std::lround(cx - 0.5 + a * std::cos(th))),
                static_cast<LONG>(std::lround(cy - 0.5 - bb * std::sin(th)))};
        // Neighbouring steps often round to the same pixel; dropping repeats keeps zero-length
        // segments out of the polyline.
        if (out.empty() || out.back().x != p.x || out.back().y != p.y)
            out.push_back(p);
    }
    return out;
}

// Converts the corners in place and orders them afterwards, so callers can rely on l <= r and t <=
// b.
static void toDevice(DcObj& dc, int& l, int& t, int& r, int& b)
{
    l = dc.devX(l);
    r = dc.devX(r);
    t = dc.devY(t);
    b = dc.devY(b);
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
}

// Turns a brush argument into an object, where the small values stand for system colours: 6 means
// colour index 5. The caller's keep holds the reference, so the returned pointer must not be used
// after keep is gone.
static BrushObj* brushArg(HBRUSH h, std::shared_ptr<BrushObj>& keep)
{
    uintptr_t v = reinterpret_cast<uintptr_t>(h);
    // Class brushes 1..31 stand for system colour index + 1.
    if (v >= 1 && v <= 31)
        h = GetSysColorBrush(static_cast<int>(v) - 1);
    keep = find<BrushObj>(h, OBJ_BRUSH);
    return keep.get();
}

}  // namespace vplat::gdi

using namespace vplat::gdi;
using vplat::Region;

VEXTERN_C_BEGIN

VAPI BOOL Polygon(HDC hdc, const POINT* pts, int count)
{
    INT c = count;
    return PolyPolygon(hdc, pts, &c, 1);
}

VAPI BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !pts || !counts || polys <= 0)
        return FALSE;
    size_t total = 0;
    for (int i = 0; i < polys; ++i) {
        // Checks the counts before any point is read, because their sum is how many points
        // devicePoints converts. One bad polygon refuses the whole call with nothing drawn.
        if (counts[i] < 2)
            return FALSE;
        total += static_cast<size_t>(counts[i]);
    }
    // Polygons come by the thousand from the hidden-surface views: nothing
    // is allocated for them.
    const POINT* device = devicePoints(*dc, pts, total);
    // The fill goes first so that the outline lies on top of it.
    fillPolygons(*dc, device, counts, polys);
    // The counts were checked positive: read as unsigned they are the same.
    strokePolylines(*dc, Polylines{device, reinterpret_cast<const uint32_t*>(counts), static_cast<size_t>(polys)},
                    true);
    return TRUE;
}

VAPI BOOL Rectangle(HDC hdc, int l, int t, int r, int b)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    toDevice(*dc, l, t, r, b);
    const PenObj* pen = dc->s.pen.get();
    bool noPen = !pen || pen->kind() == PS_NULL;
    if (noPen) {
        // Without a pen the fill stops one pixel short on the right and bottom.
        if (dc->s.brush)
            fillRegionWithBrush(*dc, Region(l, t, r - 1, b - 1), *dc->s.brush, dc->s.rop2);
        return TRUE;
    }
    if (r - l <= 0 || b - t <= 0)
        return TRUE;
    if (pen->width > 1 || pen->kind() == PS_INSIDEFRAME) {
        int w = std::max(1, pen->width);
        Region shape(l, t, r, b);
        // Centres a wide pen on the border pixels. With w = 3 the shape grows by one pixel on each
        // side, and drawShape's three layers then cover the border pixel and one either side.
        // PS_INSIDEFRAME skips this, so its outline stays within the rectangle.
        if (pen->kind() != PS_INSIDEFRAME)
            shape = Region(l - w / 2, t - w / 2, r + (w - 1) / 2, b + (w - 1) / 2);
        drawShape(*dc, shape, shape);
        return TRUE;
    }
    // The fill stays off the one-pixel border, which the pen paints separately, so the raster mode
    // is not applied twice there.
    if (dc->s.brush && dc->s.brush->style != BS_NULL && r - l > 2 && b - t > 2)
        fillRegionWithBrush(*dc, Region(l + 1, t + 1, r - 1, b - 1), *dc->s.brush, dc->s.rop2);
    if (r - l <= 2 || b - t <= 2) {
        // Too thin for an inside: all pen.
        auto views = viewsOf(*dc);
        for (View& v : views)
            paintRegion(v, Region(l, t, r, b), solidSource(v.t, penColor(*dc, *pen)), dc->s.rop2);
        flushViews(views);
        return TRUE;
    }
    // The right and bottom edges are exclusive, so the outline runs through r - 1 and b - 1.
    std::vector<std::vector<POINT>> ring{{{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}}};
    strokePolylines(*dc, ring, true);
    return TRUE;
}

VAPI BOOL Ellipse(HDC hdc, int l, int t, int r, int b)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    toDevice(*dc, l, t, r, b);
    int r0, r1;
    deviceRows(*dc, &r0, &r1);
    // One row of margin each way keeps the outline's erosion right at the edges.
    drawShape(*dc, ellipseRegion(l, t, r, b, r0 - 1, r1 + 1), ellipseRegion(l, t, r - 1, b - 1, r0 - 1, r1 + 1));
    return TRUE;
}

// Computes the points in logical coordinates and converts them only afterwards, unlike Rectangle
// and Ellipse, which convert the corners first. It uses the pen alone and fills nothing.
VAPI BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    auto pts = arcPoints(*dc, l, t, r, b, xs, ys, xe, ye);
    for (POINT& p : pts)
        p = {dc->devX(p.x), dc->devY(p.y)};
    if (!pts.empty())
        pts.push_back({pts.back().x + 1, pts.back().y});  // the last point is part of an arc
    strokePolylines(*dc, {pts}, false);
    return TRUE;
}

// Takes rc as logical coordinates with right and bottom excluded, and overwrites with R2_COPYPEN
// whatever mode the DC has.
VAPI int FillRect(HDC hdc, const RECT* rc, HBRUSH hbr)
{
    DcObj* dc = findDc(hdc);
    std::shared_ptr<BrushObj> keep;
    BrushObj* br = brushArg(hbr, keep);
    if (!dc || !rc || !br)
        return 0;
    Region r(dc->devX(rc->left), dc->devY(rc->top), dc->devX(rc->right), dc->devY(rc->bottom));
    fillRegionWithBrush(*dc, r, *br, R2_COPYPEN);
    return 1;
}

VAPI int FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr)
{
    DcObj* dc = findDc(hdc);
    std::shared_ptr<BrushObj> keep;
    BrushObj* br = brushArg(hbr, keep);
    if (!dc || !rc || !br)
        return 0;
    int l = dc->devX(rc->left), t = dc->devY(rc->top), r = dc->devX(rc->right), b = dc->devY(rc->bottom);
    if (l >= r || t >= b)
        return 1;
    Region ring(l, t, r, b);
    // Taking out the rectangle shrunk by one on each side leaves a border one pixel wide, made
    // with the brush and not the pen.
    ring.subtract(Region(l + 1, t + 1, r - 1, b - 1));
    fillRegionWithBrush(*dc, ring, *br, R2_COPYPEN);
    return 1;
}

VAPI BOOL InvertRect(HDC hdc, const RECT* rc)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !rc)
        return FALSE;
    BrushObj black;
    black.style = BS_SOLID;
    // R2_NOT flips what is on the surface and takes no account of the brush colour, so black is
    // only a placeholder. A second call with the same rectangle restores the pixels.
    fillRegionWithBrush(*dc, Region(dc->devX(rc->left), dc->devY(rc->top), dc->devX(rc->right), dc->devY(rc->bottom)),
                        black, R2_NOT);
    return TRUE;
}

VAPI BOOL DrawFocusRect(HDC hdc, const RECT* rc)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !rc)
        return FALSE;
    int l = dc->devX(rc->left), t = dc->devY(rc->top), r = dc->devX(rc->right), b = dc->devY(rc->bottom);
    if (l >= r || t >= b)
        return TRUE;
    Region ring(l, t, r, b);
    ring.subtract(Region(l + 1, t + 1, r - 1, b - 1));
    // Every other pixel inverted: drawing it again removes it.
    auto views = viewsOf(*dc);
    for (View& v : views) {
        Source s;
        s.solid = false;
        s.patMask = 0;
        // Ties the pattern to the rectangle's corner, shifted into the view, so a second call with
        // the same rectangle hits the same pixels.
        s.orgX = l + v.dx;
        s.orgY = t + v.dy;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (((x + y) & 1) == 0)
                    s.patMask |= 1ull << (y * 8 + x);
        paintRegion(v, ring, s, R2_NOT);
    }
    flushViews(views);
    return TRUE;
}

// Draws one layer of an edge, one pixel thick, and then shrinks rc on the flagged sides so that
// the next call lands just inside. An empty rectangle returns early and is not shrunk.
static void edgeLines(DcObj& dc, RECT& rc, COLORREF tl, COLORREF br, bool drawTl, bool drawBr, UINT flags)
{
    int l = dc.devX(rc.left), t = dc.devY(rc.top), r = dc.devX(rc.right), b = dc.devY(rc.bottom);
    if (l >= r || t >= b)
        return;
    BrushObj bt, bb;
    bt.style = bb.style = BS_SOLID;
    bt.color = tl;
    bb.color = br;
    Region a, c;
    // The top and left lines stop one pixel short, because the bottom and right lines own the two
    // shared corners. For (0, 0, 10, 10) the top covers columns 0 to 8, and pixel (9, 0) takes the
    // right side's colour.
    if (drawTl && (flags & BF_TOP))
        a.unite(Region(l, t, r - 1, t + 1));
    if (drawTl && (flags & BF_LEFT))
        a.unite(Region(l, t, l + 1, b - 1));
    if (drawBr && (flags & BF_BOTTOM))
        c.unite(Region(l, b - 1, r, b));
    if (drawBr && (flags & BF_RIGHT))
        c.unite(Region(r - 1, t, r, b));
    fillRegionWithBrush(dc, a, bt, R2_COPYPEN);
    fillRegionWithBrush(dc, c, bb, R2_COPYPEN);
    if (flags & BF_LEFT)
        ++rc.left;
    if (flags & BF_TOP)
        ++rc.top;
    if (flags & BF_RIGHT)
        --rc.right;
    if (flags & BF_BOTTOM)
        --rc.bottom;
}

VAPI BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags)
{
    DcObj* dc = findDc(hdc);
    if (!dc || !rect)
        return FALSE;
    // Works on a copy that shrinks with each layer, so the caller's rectangle changes only with
    // BF_ADJUST.
    RECT rc = *rect;
    COLORREF light = GetSysColor(COLOR_3DLIGHT), hilight = GetSysColor(COLOR_3DHILIGHT);
    COLORREF shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    UINT outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
    if (flags & (BF_FLAT | BF_MONO)) {
        COLORREF c = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOWFRAME) : shadow;
        if (outer)
            edgeLines(*dc, rc, c, c, true, true, flags);
        if (inner) {
            COLORREF f = (flags & BF_MONO) ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_3DFACE);
            edgeLines(*dc, rc, f, f, true, true, flags);
        }
    } else {
        // The outer layer must come before the inner one, since it moves rc inwards. Both layers
        // with all four sides flagged turn (0, 0, 10, 10) into (2, 2, 8, 8). If both raised and
        // sunken bits are set for a layer, raised wins.
        if (outer & BDR_RAISEDOUTER)
            edgeLines(*dc, rc, (flags & BF_SOFT) ? hilight : light, dark, true, true, flags);
        else if (outer & BDR_SUNKENOUTER)
            edgeLines(*dc, rc, shadow, hilight, true, true, flags);
        if (inner & BDR_RAISEDINNER)
            edgeLines(*dc, rc, (flags & BF_SOFT) ? light : hilight, shadow, true, true, flags);
        else if (inner & BDR_SUNKENINNER)
            edgeLines(*dc, rc, dark, light, true, true, flags);
    }
    // Fills only what the layers left over, so the middle never covers the lines just drawn.
    if ((flags & BF_MIDDLE) && rc.left < rc.right && rc.top < rc.bottom) {
        BrushObj face;
        face.style = BS_SOLID;
        face.color = GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE);
        fillRegionWithBrush(*dc, Region(dc->devX(rc.left), dc->devY(rc.top), dc->devX(rc.right), dc->devY(rc.bottom)),
                            face, R2_COPYPEN);
    }
    if (flags & BF_ADJUST)
        *rect = rc;
    return TRUE;
}

VEXTERN_C_END
