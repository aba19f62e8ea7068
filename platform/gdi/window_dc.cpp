// Device contexts on windows and on the screen: a window draws into its
// top-level window's backing surface, clipped to what of it is visible (and
// to the update region inside BeginPaint); the screen DC draws into every
// visible top-level surface at its screen position. Also the window core's
// hooks (paint DC, background erase, region access) and ScrollWindowEx.
#include <map>

#include "platform/core/internal.h"
#include "platform/gdi/gdi_private.h"

using namespace vplat;
using namespace vplat::gdi;

namespace {

// The target borrows the surface's pixel memory, so it must not outlive a resize of that vector.
// The positive pitch means rows run top-down without padding: a surface 100 pixels wide has a
// pitch of 400 bytes.
PixelTarget surfaceTarget(Surface& s)
{
    PixelTarget t;
    t.top = reinterpret_cast<uint8_t*>(s.pixels.data());
    t.pitch = static_cast<ptrdiff_t>(s.width) * 4;
    t.width = s.width;
    t.height = s.height;
    t.bpp = 32;
    return t;
}

// An empty result means there is nothing to draw on: the window is gone, or its top-level window
// has no pixels yet. Each view's clip is in surface coordinates, and dx, dy lead there from the
// DC's own coordinates.
std::vector<View> windowViews(DcObj& dc)
{
    std::vector<View> out;
    if (dc.kind == DcKind::Window) {
        Window* w = windowFromHandle(dc.hwnd);
        if (!w || w->destroyed)
            return out;
        Window* top = topLevelOf(w);
        if (!top || !top->surface || top->surface->pixels.empty())
            return out;
        View v;
        v.t = surfaceTarget(*top->surface);
        POINT o = surfaceOffset(w, dc.whole);
        v.dx = o.x;
        v.dy = o.y;
        v.clip = visibleRegion(w, dc.whole, dc.clipChildren);
        if (dc.hasPaintClip) {
            // Both clips are kept in DC coordinates, so copies are shifted before they meet the
            // visible region. With an offset of (8, 30), a clip of 0,0-10,10 becomes 8,30-18,40.
            Region p = dc.paintClip;
            p.offset(o.x, o.y);
            v.clip.intersect(p);
        }
        if (dc.s.hasClip) {
            Region c = dc.s.clip;
            c.offset(o.x, o.y);
            v.clip.intersect(c);
        }
        v.top = top;
        v.finish();
        out.push_back(std::move(v));
        return out;
    }
    // The screen: each visible top-level window shows what no window above covers.
    Region covered;
    // This needs the list topmost first, because each window loses what the earlier ones cover. If
    // the first spans x 0-100 and the next 50-150 at the same height, the second keeps 100-150.
    // Windows skipped here cover nothing.
    for (Window* top : topLevelWindows()) {
        if (!reallyVisible(top) || !top->surface || top->surface->pixels.empty())
            continue;
        RECT r = windowScreenRect(top);
        View v;
        v.t = surfaceTarget(*top->surface);
        // Screen point (120, 80) in a window whose corner is at (100, 50) lands on surface pixel
        // (20, 30).
        v.dx = -r.left;
        v.dy = -r.top;
        Region vis(r);
        vis.subtract(covered);
        covered.unite(Region(r));
        // The DC's clip is in screen coordinates here, so it has to be applied before the region
        // moves to the surface's origin.
        if (dc.s.hasClip)
            vis.intersect(dc.s.clip);
        vis.offset(-r.left, -r.top);
        v.clip = std::move(vis);
        v.top = top;
        v.finish();
        if (!v.clip.empty())
            out.push_back(std::move(v));
    }
    return out;
}

// Returns false for an unknown window and leaves both outputs untouched.
bool windowTargetSize(DcObj& dc, int* w, int* h)
{
    if (dc.kind == DcKind::Screen) {
        screenSize(w, h);
        return true;
    }
    Window* win = windowFromHandle(dc.hwnd);
    if (!win)
        return false;
    if (dc.whole) {
        *w = win->rect.right - win->rect.left;
        *h = win->rect.bottom - win->rect.top;
    } else {
        *w = win->client.right - win->client.left;
        *h = win->client.bottom - win->client.top;
    }
    return true;
}

void present(Window* top, const RECT& dirty) { markSurfaceDirty(top, dirty); }

void screenSizeOfBackend(int* w, int* h)
{
    *w = GetSystemMetrics(SM_CXSCREEN);
    *h = GetSystemMetrics(SM_CYSCREEN);
}

HDC makeWindowDc(HWND hwnd, bool whole, bool clipChildren)
{
    HDC h = newDc(DcKind::Window);
    DcObj* dc = findDc(h);
    dc->hwnd = hwnd;
    dc->whole = whole;
    dc->clipChildren = clipChildren;
    return h;
}

// Windows of a CS_OWNDC class keep one DC for their life: what is selected
// into it stays selected from one paint to the next.
std::map<HWND, HDC>& ownDcs()
{
    // Allocated once and never destroyed, so the map stays usable while other static objects are
    // torn down at exit.
    static auto* m = new std::map<HWND, HDC>;
    return *m;
}

bool hasOwnDc(const Window* w) { return w->cls && (w->cls->style & CS_OWNDC); }

// clipChildren counts when the DC is created; a DC found in the map keeps the setting it has.
HDC ownDcOf(HWND hwnd, bool clipChildren)
{
    auto& m = ownDcs();
    auto it = m.find(hwnd);
    if (it != m.end()) {
        DcObj* dc = findDc(it->second);
        // A stored handle is trusted while it still names a DC of this very window; otherwise the
        // entry is dropped and a new DC made.
        if (dc && dc->hwnd == hwnd)
            return it->second;
        m.erase(it);
    }
    // Handles of destroyed windows leave their DCs behind: drop those first.
    for (auto i = m.begin(); i != m.end();) {
        if (!windowFromHandle(i->first)) {
            removeObject(i->second);
            i = m.erase(i);
        } else {
            ++i;
        }
    }
    HDC h = makeWindowDc(hwnd, false, clipChildren);
    m[hwnd] = h;
    return h;
}

bool isOwnDc(HDC hdc)
{
    for (auto& [w, h] : ownDcs())
        if (h == hdc)
            return true;
    return false;
}

// The clip is copied into the DC in client coordinates, and windowViews applies it to all drawing
// until releasePaintDc.
HDC paintDc(HWND hwnd, const Region& clip)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return nullptr;
    bool clipChildren = (w->style & WS_CLIPCHILDREN) != 0;
    HDC h = hasOwnDc(w) ? ownDcOf(hwnd, clipChildren) : makeWindowDc(hwnd, false, clipChildren);
    DcObj* dc = findDc(h);
    dc->hasPaintClip = true;
    dc->paintClip = clip;
    return h;
}

void releasePaintDc(HWND, HDC hdc)
{
    DcObj* dc = findDc(hdc);
    if (!dc || dc->kind != DcKind::Window)
        return;
    // A window's own DC survives with its selected objects and loses just the paint clip, which
    // would otherwise limit drawing after the paint.
    if (isOwnDc(hdc)) {
        dc->hasPaintClip = false;
        dc->paintClip.clear();
        return;
    }
    removeObject(hdc);
}

BOOL eraseBackground(HWND hwnd, HDC hdc, HBRUSH brush)
{
    Window* w = windowFromHandle(hwnd);
    if (!w || !findDc(hdc))
        return FALSE;
    RECT rc{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return FillRect(hdc, &rc, brush) ? TRUE : FALSE;
}

// The pointer leads into the region object itself, so copy the value before that object is changed
// or deleted.
const Region* readRegion(HRGN h)
{
    auto r = find<RgnObj>(h, OBJ_REGION);
    return r ? &r->rgn : nullptr;
}

bool writeRegion(HRGN h, const Region& value)
{
    auto r = find<RgnObj>(h, OBJ_REGION);
    if (!r)
        return false;
    r->rgn = value;
    return true;
}

// Constructing gHooks during static initialisation connects these functions to the window core and
// the drawing code.
struct Hooks {
    Hooks()
    {
        setWindowViews(windowViews);
        setWindowTargetSize(windowTargetSize);
        setPresent(present);
        setScreenSize(screenSizeOfBackend);
        setPaintDcFactory(paintDc, releasePaintDc);
        setBackgroundEraser(eraseBackground);
        setRegionAccess(readRegion, writeRegion);
    }
} gHooks;

}  // namespace

VEXTERN_C_BEGIN

VAPI HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags)
{
    if (!hwnd || hwnd == GetDesktopWindow())
        return newDc(DcKind::Screen);
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return nullptr;
    bool clipChildren = (flags & DCX_CLIPCHILDREN) || (w->style & WS_CLIPCHILDREN);
    // The lasting DC serves plain client requests; a whole-window origin or a caller's region gets
    // a DC of its own.
    if (hasOwnDc(w) && !(flags & (DCX_WINDOW | DCX_CACHE | DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        HDC own = ownDcOf(hwnd, clipChildren);
        DcObj* dc = findDc(own);
        dc->hasPaintClip = false;
        dc->paintClip.clear();
        return own;
    }
    HDC h = makeWindowDc(hwnd, (flags & DCX_WINDOW) != 0, clipChildren);
    if (clip && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        if (const Region* r = readRegion(clip)) {
            DcObj* dc = findDc(h);
            // Exclusion is stored as everything else: a huge rectangle minus the region. Its
            // bounds of 2^27 leave room for later offsets without overflowing an int.
            Region full(-(1 << 27), -(1 << 27), 1 << 27, 1 << 27);
            if (flags & DCX_EXCLUDERGN) {
                full.subtract(*r);
                dc->paintClip = full;
            } else {
                dc->paintClip = *r;
            }
            dc->hasPaintClip = true;
        }
    }
    return h;
}

VAPI HDC GetDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, 0); }

VAPI HDC GetWindowDC(HWND hwnd) { return GetDCEx(hwnd, nullptr, DCX_WINDOW); }

VAPI int ReleaseDC(HWND, HDC hdc)
{
    DcObj* dc = findDc(hdc);
    if (!dc || (dc->kind != DcKind::Window && dc->kind != DcKind::Screen))
        return 0;
    if (!isOwnDc(hdc))
        removeObject(hdc);
    return 1;
}

// The screen DC gives null. The pixel format table relies on this: it files formats under the
// window if there is one, else under the DC handle.
VAPI HWND WindowFromDC(HDC hdc)
{
    DcObj* dc = findDc(hdc);
    return dc && dc->kind == DcKind::Window ? dc->hwnd : nullptr;
}

VAPI int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect,
                        UINT flags)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return ERROR;
    RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT S = scroll ? *scroll : client;
    // Without a clip rectangle, the scrolled rectangle bounds the result, and failing that the
    // client area.
    RECT C = clip ? *clip : (scroll ? *scroll : client);
    HDC hdc = GetDC(hwnd);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ScrollDC(hdc, dx, dy, &S, &C, rgn, nullptr);
    ReleaseDC(hwnd, hdc);
    Region inval = *readRegion(rgn);
    // Bits that came from a covered part of the window were never there: repaint them.
    if (reallyVisible(w)) {
        POINT o = surfaceOffset(w, false);
        Region vis = visibleRegion(w, false, false);
        vis.offset(-o.x, -o.y);
        // What remains is the hidden part of the source, moved to where it was copied. With dx
        // -10, a source covered at x 60-80 makes 50-70 invalid.
        Region src = Region(S);
        src.subtract(vis);
        src.offset(dx, dy);
        src.intersect(Region(C));
        inval.unite(src);
    }
    // A pending update inside the scrolled area moves with the bits.
    Region moving = w->update;
    moving.intersect(Region(S));
    if (!moving.empty()) {
        // The old place must be removed before the shift. With dy -5, a pending strip at y 20-30
        // becomes 15-25, and whatever leaves C is dropped.
        w->update.subtract(moving);
        moving.offset(dx, dy);
        moving.intersect(Region(C));
        w->update.unite(moving);
    }
    writeRegion(rgn, inval);
    if (flags & SW_SCROLLCHILDREN) {
        // The loop runs over a copy, so a change to the child list during a move cannot upset it.
        // Given a scroll rectangle, children that do not touch it stay put.
        for (Window* c : std::vector<Window*>(w->children)) {
            if (scroll) {
                RECT inter;
                if (!IntersectRect(&inter, &c->rect, scroll))
                    continue;
            }
            SetWindowPos(c->handle, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    // Without SW_INVALIDATE the caller learns of the exposed area through the outputs and the
    // result alone.
    if (flags & SW_INVALIDATE)
        InvalidateRgn(hwnd, rgn, (flags & SW_ERASE) ? TRUE : FALSE);
    int type = inval.empty() ? NULLREGION : (inval.rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION);
    if (update)
        writeRegion(update, inval);
    if (updateRect)
        *updateRect = inval.box();
    DeleteObject(rgn);
    return type;
}

VEXTERN_C_END
