// Region objects over the banded region type (rectangles, ellipses and
// polygons, combine, compare, hit tests, painting) and the clip region of
// device contexts, plus ScrollDC.
#include <algorithm>

#include "platform/gdi/shapes.h"

using namespace vplat::gdi;
using vplat::Region;

namespace {

constexpr int kHuge = 1 << 27;

int regionType(const Region& r) {
    if (r.empty()) return NULLREGION;
    return (r.bands().size() == 1 && r.bands()[0].spans.size() == 1) ? SIMPLEREGION : COMPLEXREGION;
}

HRGN newRegion(Region r) {
    auto o = std::make_shared<RgnObj>();
    o->type = OBJ_REGION;
    o->rgn = std::move(r);
    return static_cast<HRGN>(addObject(o));
}

std::shared_ptr<RgnObj> rgnOf(HRGN h) { return find<RgnObj>(h, OBJ_REGION); }

Region normRect(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return Region(l, t, r, b);
}

// The DC's clip, or everything when it has none.
Region currentClip(DcObj& dc) { return dc.s.hasClip ? dc.s.clip : Region(-kHuge, -kHuge, kHuge, kHuge); }

int clipTypeAfter(DcObj& dc) {
    if (!dc.s.hasClip) return SIMPLEREGION;
    return regionType(dc.s.clip);
}

Region toDevice(DcObj& dc, const Region& logical) {
    Region r = logical;
    r.offset(dc.ox(), dc.oy());
    return r;
}

}  // namespace

VEXTERN_C_BEGIN

VAPI HRGN CreateRectRgn(int l, int t, int r, int b) { return newRegion(normRect(l, t, r, b)); }

VAPI HRGN CreateRectRgnIndirect(const RECT* rc) {
    if (!rc) return nullptr;
    return CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

VAPI HRGN CreateEllipticRgn(int l, int t, int r, int b) { return newRegion(ellipseRegion(l, t, r, b)); }

VAPI HRGN CreateEllipticRgnIndirect(const RECT* rc) {
    if (!rc) return nullptr;
    return CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom);
}

VAPI HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
    l = devCoord(l), t = devCoord(t), r = devCoord(r), b = devCoord(b);
    w = devCoord(w), h = devCoord(h);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    w = std::min(std::abs(w), r - l);
    h = std::min(std::abs(h), b - t);
    Region rg(l + w / 2, t, r - w / 2, b);
    rg.unite(Region(l, t + h / 2, r, b - h / 2));
    if (w >= 2 && h >= 2) {
        rg.unite(ellipseRegion(l, t, l + w, t + h));
        rg.unite(ellipseRegion(r - w, t, r, t + h));
        rg.unite(ellipseRegion(l, b - h, l + w, b));
        rg.unite(ellipseRegion(r - w, b - h, r, b));
    }
    return newRegion(rg);
}

VAPI HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int mode) {
    if (!pts || !counts || polys <= 0 || (mode != ALTERNATE && mode != WINDING)) return nullptr;
    for (int i = 0; i < polys; ++i)
        if (counts[i] < 0) return nullptr;
    return newRegion(polygonRegion(pts, counts, polys, mode));
}

VAPI HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) {
    if (count < 0) return nullptr;
    INT c = count;
    return CreatePolyPolygonRgn(pts, &c, 1, mode);
}

VAPI int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
    auto d = rgnOf(dst), ra = rgnOf(a);
    if (!d || !ra) return ERROR;
    if (mode == RGN_COPY) {
        d->rgn = ra->rgn;
        return regionType(d->rgn);
    }
    auto rb = rgnOf(b);
    if (!rb) return ERROR;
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

VAPI BOOL EqualRgn(HRGN a, HRGN b) {
    auto ra = rgnOf(a), rb = rgnOf(b);
    if (!ra || !rb) return ERROR;
    return ra->rgn == rb->rgn ? TRUE : FALSE;
}

VAPI BOOL PtInRegion(HRGN h, int x, int y) {
    auto r = rgnOf(h);
    return r && r->rgn.contains(x, y) ? TRUE : FALSE;
}

VAPI BOOL RectInRegion(HRGN h, const RECT* rc) {
    auto r = rgnOf(h);
    if (!r || !rc) return FALSE;
    RECT n = normRect(rc->left, rc->top, rc->right, rc->bottom).box();
    return r->rgn.intersects(n) ? TRUE : FALSE;
}

VAPI int OffsetRgn(HRGN h, int dx, int dy) {
    auto r = rgnOf(h);
    if (!r) return ERROR;
    if (!r->rgn.empty()) {
        // Refuse moves that would carry the region beyond representable coordinates.
        RECT b = r->rgn.box();
        const int64_t lim = int64_t(1) << 30;
        if (int64_t(b.left) + dx < -lim || int64_t(b.right) + dx > lim || int64_t(b.top) + dy < -lim ||
            int64_t(b.bottom) + dy > lim)
            return ERROR;
    }
    r->rgn.offset(dx, dy);
    return regionType(r->rgn);
}

VAPI int GetRgnBox(HRGN h, LPRECT box) {
    auto r = rgnOf(h);
    if (!r || !box) return ERROR;
    *box = r->rgn.box();
    return regionType(r->rgn);
}

VAPI BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
    auto o = rgnOf(h);
    if (!o) return FALSE;
    o->rgn = normRect(l, t, r, b);
    return TRUE;
}

VAPI BOOL FillRgn(HDC hdc, HRGN h, HBRUSH hbr) {
    DcObj* dc = findDc(hdc);
    auto r = rgnOf(h);
    auto b = find<BrushObj>(hbr, OBJ_BRUSH);
    if (!dc || !r || !b) return FALSE;
    fillRegionWithBrush(*dc, toDevice(*dc, r->rgn), *b, R2_COPYPEN);
    return TRUE;
}

VAPI BOOL PaintRgn(HDC hdc, HRGN h) {
    DcObj* dc = findDc(hdc);
    auto r = rgnOf(h);
    if (!dc || !r) return FALSE;
    if (dc->s.brush) fillRegionWithBrush(*dc, toDevice(*dc, r->rgn), *dc->s.brush, dc->s.rop2);
    return TRUE;
}

VAPI BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH hbr, int w, int hh) {
    DcObj* dc = findDc(hdc);
    auto r = rgnOf(h);
    auto b = find<BrushObj>(hbr, OBJ_BRUSH);
    if (!dc || !r || !b || w < 0 || hh < 0) return FALSE;
    RECT box = r->rgn.box();
    w = static_cast<int>(std::min<int64_t>(w, int64_t(box.right) - box.left));
    hh = static_cast<int>(std::min<int64_t>(hh, int64_t(box.bottom) - box.top));
    Region inner = r->rgn;
    for (int i = 1; i <= w; ++i)
        for (int s : {i, -i}) {
            Region t = r->rgn;
            t.offset(s, 0);
            inner.intersect(t);
        }
    for (int i = 1; i <= hh; ++i)
        for (int s : {i, -i}) {
            Region t = r->rgn;
            t.offset(0, s);
            inner.intersect(t);
        }
    Region frame = r->rgn;
    frame.subtract(inner);
    fillRegionWithBrush(*dc, toDevice(*dc, frame), *b, R2_COPYPEN);
    return TRUE;
}

VAPI BOOL InvertRgn(HDC hdc, HRGN h) {
    DcObj* dc = findDc(hdc);
    auto r = rgnOf(h);
    if (!dc || !r) return FALSE;
    BrushObj black;
    black.style = BS_SOLID;
    fillRegionWithBrush(*dc, toDevice(*dc, r->rgn), black, R2_NOT);
    return TRUE;
}

VAPI int ExtSelectClipRgn(HDC hdc, HRGN h, int mode) {
    DcObj* dc = findDc(hdc);
    if (!dc) return ERROR;
    if (!h) {
        if (mode != RGN_COPY) return ERROR;
        dc->s.hasClip = false;
        dc->s.clip.clear();
        return SIMPLEREGION;
    }
    auto r = rgnOf(h);
    if (!r) return ERROR;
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

VAPI int GetClipRgn(HDC hdc, HRGN h) {
    DcObj* dc = findDc(hdc);
    auto r = rgnOf(h);
    if (!dc || !r) return -1;
    if (!dc->s.hasClip) return 0;
    r->rgn = dc->s.clip;
    return 1;
}

VAPI int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    DcObj* dc = findDc(hdc);
    if (!dc) return ERROR;
    Region c = currentClip(*dc);
    c.intersect(normRect(dc->devX(l), dc->devY(t), dc->devX(r), dc->devY(b)));
    dc->s.hasClip = true;
    dc->s.clip = std::move(c);
    return clipTypeAfter(*dc);
}

VAPI int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
    DcObj* dc = findDc(hdc);
    if (!dc) return ERROR;
    Region c = currentClip(*dc);
    c.subtract(normRect(dc->devX(l), dc->devY(t), dc->devX(r), dc->devY(b)));
    dc->s.hasClip = true;
    dc->s.clip = std::move(c);
    return clipTypeAfter(*dc);
}

VAPI int OffsetClipRgn(HDC hdc, int dx, int dy) {
    DcObj* dc = findDc(hdc);
    if (!dc) return ERROR;
    if (dc->s.hasClip) dc->s.clip.offset(dx, dy);
    return clipTypeAfter(*dc);
}

VAPI int GetClipBox(HDC hdc, LPRECT rc) {
    DcObj* dc = findDc(hdc);
    if (!dc || !rc) return ERROR;
    auto views = viewsOf(*dc);
    Region all;
    for (View& v : views) {
        Region c = v.clip;
        c.offset(-v.dx - dc->ox(), -v.dy - dc->oy());
        all.unite(c);
    }
    *rc = all.box();
    return regionType(all);
}

VAPI BOOL PtVisible(HDC hdc, int x, int y) {
    DcObj* dc = findDc(hdc);
    if (!dc) return FALSE;
    for (View& v : viewsOf(*dc))
        if (v.visible(dc->devX(x) + v.dx, dc->devY(y) + v.dy)) return TRUE;
    return FALSE;
}

VAPI BOOL RectVisible(HDC hdc, const RECT* rc) {
    DcObj* dc = findDc(hdc);
    if (!dc || !rc) return FALSE;
    for (View& v : viewsOf(*dc)) {
        RECT t = normRect(rc->left, rc->top, rc->right, rc->bottom).box();
        t.left += dc->ox() + v.dx, t.right += dc->ox() + v.dx;
        t.top += dc->oy() + v.dy, t.bottom += dc->oy() + v.dy;
        if (v.clip.intersects(t)) return TRUE;
    }
    return FALSE;
}

VAPI BOOL ScrollDC(HDC hdc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect) {
    DcObj* dc = findDc(hdc);
    if (!dc) return FALSE;
    int w = 0, h = 0;
    if (!dcTargetSize(*dc, &w, &h)) return FALSE;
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
    inval.subtract(dest);
    if (update) {
        auto u = rgnOf(update);
        if (u) u->rgn = inval;
    }
    if (updateRect) *updateRect = inval.box();
    return TRUE;
}

VEXTERN_C_END
