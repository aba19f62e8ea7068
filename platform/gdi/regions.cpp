// Region objects over the banded region type (rectangles, ellipses and
// polygons, combine, compare, hit tests, painting) and the clip region of
// device contexts, plus ScrollDC.
#include <algorithm>

#include "platform/gdi/shapes.h"

using namespace vplat::gdi;
using vplat::Region;

namespace {

// Keeps regions as handle objects and does their set arithmetic on Region values: the calls look
// handles up, work on a copy where an operation may still be refused, and report the kind of
// result. Region objects hold coordinates as the caller gave them, while the DC's clip is held in
// device coordinates, so rectangle, fill and scroll calls add the DC's origin on the way. The clip
// counts only while hasClip is set, so the flag and the region change together. ScrollDC narrows
// that clip for one blit and then restores it.
constexpr int kHuge = 1 << 27;

// Relies on the banded form: a plain rectangle has to be one band with one span to count as
// simple. An L shape needs two bands and comes out as COMPLEXREGION.
int regionType(const Region& r)
{
    if (r.empty())
        return NULLREGION;
    return (r.bands().size() == 1 && r.bands()[0].spans.size() == 1) ? SIMPLEREGION : COMPLEXREGION;
}

HRGN newRegion(Region r)
{
    auto o = std::make_shared<RgnObj>();
    o->type = OBJ_REGION;
    o->rgn = std::move(r);
    return static_cast<HRGN>(addObject(o));
}

std::shared_ptr<RgnObj> rgnOf(HRGN h) { return find<RgnObj>(h, OBJ_REGION); }

// Accepts corners in either order, so (10, 10, 0, 0) gives the same region as (0, 0, 10, 10).
Region normRect(int l, int t, int r, int b)
{
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    return Region(l, t, r, b);
}

// The DC's clip, or everything when it has none.
Region currentClip(DcObj& dc) { return dc.s.hasClip ? dc.s.clip : Region(-kHuge, -kHuge, kHuge, kHuge); }

int clipTypeAfter(DcObj& dc)
{
    if (!dc.s.hasClip)
        return SIMPLEREGION;
    return regionType(dc.s.clip);
}

// Shifts a copy, so the region object behind a handle keeps its logical coordinates and can be
// used again with another DC.
Region toDevice(DcObj& dc, const Region& logical)
{
    Region r = logical;
    r.offset(dc.ox(), dc.oy());
    return r;
}

}  // namespace

VEXTERN_C_BEGIN

VAPI HRGN CreateRectRgn(int l, int t, int r, int b) { return newRegion(normRect(l, t, r, b)); }

VAPI HRGN CreateRectRgnIndirect(const RECT* rc)
{
    if (!rc)
        return nullptr;
    return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

VAPI HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int mode)
{
    if (!pts || !counts || polys <= 0 || (mode != ALTERNATE && mode != WINDING))
        return nullptr;
    // polygonRegion walks the point array by these counts, so a negative one must be refused
    // first. A count of 0 or 1 is accepted and adds no area.
    for (int i = 0; i < polys; ++i)
        if (counts[i] < 0)
            return nullptr;
    return newRegion(polygonRegion(pts, counts, polys, mode));
}

VAPI HRGN CreatePolygonRgn(const POINT* pts, int count, int mode)
{
    if (count < 0)
        return nullptr;
    INT c = count;
    return CreatePolyPolygonRgn(pts, &c, 1, mode);
}

// The destination must already be a region, since its contents are replaced and no handle is
// created. RGN_COPY returns before b is looked up, so b may be null in that mode.
VAPI int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode)
{
    auto d = rgnOf(dst), ra = rgnOf(a);
    if (!d || !ra)
        return ERROR;
    if (mode == RGN_COPY) {
        d->rgn = ra->rgn;
        return regionType(d->rgn);
    }
    auto rb = rgnOf(b);
    if (!rb)
        return ERROR;
    // Working on a copy lets dst be the same handle as a or b, and leaves dst untouched when the
    // mode is unknown.
    Region r = ra->rgn;
    switch (mode) {
    case RGN_AND: r.intersect(rb->rgn); break;
    case RGN_OR: r.unite(rb->rgn); break;
    case RGN_XOR: r.xorWith(rb->rgn); break;
    case RGN_DIFF: r.subtract(rb->rgn); break;
    default: return ERROR;
    }
    d->rgn = std::move(r);
    return regionType(d->rgn);
}

VAPI BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = rgnOf(a), rb = rgnOf(b);
    if (!ra || !rb)
        return ERROR;
    return ra->rgn == rb->rgn ? TRUE : FALSE;
}

VAPI BOOL PtInRegion(HRGN h, int x, int y)
{
    auto r = rgnOf(h);
    return r && r->rgn.contains(x, y) ? TRUE : FALSE;
}

VAPI BOOL FillRgn(HDC hdc, HRGN h, HBRUSH hbr)
{
    DcObj* dc = findDc(hdc);
    auto r = rgnOf(h);
    auto b = find<BrushObj>(hbr, OBJ_BRUSH);
    if (!dc || !r || !b)
        return FALSE;
    // Uses R2_COPYPEN whatever raster mode the DC has set.
    fillRegionWithBrush(*dc, toDevice(*dc, r->rgn), *b, R2_COPYPEN);
    return TRUE;
}

VAPI int ExtSelectClipRgn(HDC hdc, HRGN h, int mode)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return ERROR;
    // A null region with RGN_COPY removes the clip altogether; the other modes need a region to
    // work with.
    if (!h) {
        if (mode != RGN_COPY)
            return ERROR;
        dc->s.hasClip = false;
        dc->s.clip.clear();
        return SIMPLEREGION;
    }
    auto r = rgnOf(h);
    if (!r)
        return ERROR;
    // Without a clip the operation starts from a square reaching kHuge each way, so RGN_DIFF on an
    // unclipped DC leaves everything but the region. The region is used without an offset, as
    // device coordinates.
    Region c = currentClip(*dc);
    switch (mode) {
    case RGN_COPY: c = r->rgn; break;
    case RGN_AND: c.intersect(r->rgn); break;
    case RGN_OR: c.unite(r->rgn); break;
    case RGN_XOR: c.xorWith(r->rgn); break;
    case RGN_DIFF: c.subtract(r->rgn); break;
    default: return ERROR;
    }
    dc->s.hasClip = true;
    dc->s.clip = std::move(c);
    return clipTypeAfter(*dc);
}

VAPI int SelectClipRgn(HDC hdc, HRGN h) { return ExtSelectClipRgn(hdc, h, RGN_COPY); }

VAPI int IntersectClipRect(HDC hdc, int l, int t, int r, int b)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return ERROR;
    Region c = currentClip(*dc);
    // The corners are logical and go through devX and devY first, unlike the region in
    // ExtSelectClipRgn. On an unclipped DC the result is the rectangle itself.
    c.intersect(normRect(dc->devX(l), dc->devY(t), dc->devX(r), dc->devY(b)));
    dc->s.hasClip = true;
    dc->s.clip = std::move(c);
    return clipTypeAfter(*dc);
}

VAPI int ExcludeClipRect(HDC hdc, int l, int t, int r, int b)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return ERROR;
    Region c = currentClip(*dc);
    c.subtract(normRect(dc->devX(l), dc->devY(t), dc->devX(r), dc->devY(b)));
    dc->s.hasClip = true;
    dc->s.clip = std::move(c);
    return clipTypeAfter(*dc);
}

// Moves the pixels of S by (dx, dy) inside C and reports what was left uncovered. With S = C = (0,
// 0, 100, 50) and dy = -10, dest is (0, 0, 100, 40) and the area to repaint is (0, 40, 100, 50).
VAPI BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect)
{
    DcObj* dc = findDc(hdc);
    if (!dc)
        return FALSE;
    int w = 0, h = 0;
    if (!dcTargetSize(*dc, &w, &h))
        return FALSE;
    // Logical coordinates: S is what moves, C what may change (S without a clip).
    Region S = scroll ? normRect(scroll->left, scroll->top, scroll->right, scroll->bottom)
                      : Region(-dc->ox(), -dc->oy(), w - dc->ox(), h - dc->oy());
    Region C = clip ? normRect(clip->left, clip->top, clip->right, clip->bottom) : S;
    Region dest = S;
    dest.offset(dx, dy);
    dest.intersect(C);
    if (!dest.empty()) {
        // The blit reads a snapshot of its source, so overlapping moves are right.
        int saved = SaveDC(hdc);
        Region dev = dest;
        dev.offset(dc->ox(), dc->oy());
        // The clip is in device coordinates, hence dev and not dest. The saved state brings the
        // caller's clip back after the blit.
        if (dc->s.hasClip)
            dc->s.clip.intersect(dev);
        else
            dc->s.clip = dev;
        dc->s.hasClip = true;
        RECT db = dest.box();
        BitBlt(hdc, db.left, db.top, db.right - db.left, db.bottom - db.top, hdc, db.left - dx, db.top - dy, SRCCOPY);
        RestoreDC(hdc, saved);
    }
    Region inval = S;
    inval.intersect(C);
    // Subtracts the clipped destination, so pixels that received moved content are not reported.
    // When nothing lands inside C, all of S within C is reported.
    inval.subtract(dest);
    // The caller's region is replaced, not added to, and stays in logical coordinates like
    // updateRect.
    if (update) {
        auto u = rgnOf(update);
        if (u)
            u->rgn = inval;
    }
    if (updateRect)
        *updateRect = inval.box();
    return TRUE;
}

VEXTERN_C_END
