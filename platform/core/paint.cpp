// Update regions and the paint cycle: invalidation accumulates per window,
// WM_PAINT is produced for the first window (parents before children) that
// needs it, and BeginPaint hands the accumulated region to the drawing layer.
#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/core/state.h"

namespace vplat {

// Collects what must be redrawn in each window and turns it into paint messages. Invalidation
// grows a window's update region and passes the matching part down to its children in their own
// coordinates. findPaintWindow looks up the next window with work, while UpdateWindow and
// RedrawWindow can paint at once through paintNow. Either way the region stays pending until
// BeginPaint takes it or a validation removes it, so a window whose procedure ignores WM_PAINT is
// found again.
static PaintDcFactory gMakeDc = nullptr;
static PaintDcRelease gReleaseDc = nullptr;

void setPaintDcFactory(PaintDcFactory make, PaintDcRelease release)
{
    gMakeDc = make;
    gReleaseDc = release;
}

static Region clientBounds(const Window* w)
{
    return Region(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
}

// rgnClient is in w's client coordinates; null stands for the whole client area. The region is
// clipped to that area before it joins w->update.
void invalidateWindow(Window* w, const Region* rgnClient, bool erase, bool children)
{
    if (!w || w->destroyed || !reallyVisible(w))
        return;
    Region add = rgnClient ? *rgnClient : clientBounds(w);
    add.intersect(clientBounds(w));
    if (!add.empty() && !w->redrawOff) {
        w->update.unite(add);
        if (erase)
            w->eraseNeeded = true;
    }
    if (!children)
        return;
    // The region reaches children in their own coordinates: window area first,
    // then client area.
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        // With an area of (0,0,60,60) and a child at (50,40,150,90) whose client is (2,2,98,48),
        // part is (50,40,60,60) after the intersection, (0,0,10,20) in window coordinates and
        // (-2,-2,8,18) in client ones. The recursive call clips the last to (0,0,8,18).
        Region part = rgnClient ? *rgnClient : clientBounds(w);
        part.intersect(c->rect);
        if (part.empty())
            continue;
        part.offset(-c->rect.left, -c->rect.top);
        RECT clientInWin = c->client;
        // The frame is the window rectangle minus the client area; a part wholly inside the client
        // leaves ncDirty alone.
        Region nc(0, 0, c->rect.right - c->rect.left, c->rect.bottom - c->rect.top);
        nc.subtract(clientInWin);
        nc.intersect(part);
        if (!nc.empty())
            c->ncDirty = true;
        part.offset(-c->client.left, -c->client.top);
        invalidateWindow(c, &part, erase, true);
    }
}

void markSurfaceDirty(Window* top, const RECT& rectInTop)
{
    if (!top || top->isChild())
        return;
    backend().present(top, rectInTop);
}

bool anyPaintPending() { return findPaintWindow(nullptr) != nullptr; }

// Searches depth first. Once a window equals the filter, matched stays true for its whole subtree,
// so a filter accepts descendants too. An invisible window hides its subtree from the search.
static Window* findPaintIn(Window* w, HWND filter, bool filterMatched)
{
    if (!(w->style & WS_VISIBLE))
        return nullptr;
    const bool matched = filterMatched || !filter || w->handle == filter;
    if (matched && (!w->update.empty() || w->internalPaint || w->ncDirty))
        return w;
    // Children are painted after their parent, lower siblings first.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Window* found = findPaintIn(*it, filter, matched))
            return found;
    return nullptr;
}

Window* findPaintWindow(HWND filter)
{
    auto& tops = core().topLevels;
    // topLevels is topmost first, so the backward walk serves the bottom window first.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* t = *it;
        if (!reallyVisible(t))
            continue;
        if (Window* w = findPaintIn(t, filter, false))
            return w;
    }
    return nullptr;
}

static Region regionOf(HRGN rgn);

VEXTERN_C BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    UINT flags = RDW_INVALIDATE | (erase ? RDW_ERASE : 0);
    return RedrawWindow(hwnd, rect, nullptr, flags);
}

VEXTERN_C BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase)
{
    return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

VEXTERN_C BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN);
}

// Only reads the update region, so the window stays due for painting. An empty region gives a zero
// rectangle and FALSE.
VEXTERN_C BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return FALSE;
    // The erase, when one is due, happens in BeginPaint.
    (void)erase;
    if (rect)
        *rect = w->update.box();
    return w->update.empty() ? FALSE : TRUE;
}

// A frame-only change gets just WM_NCPAINT; when client painting is due too, ncDirty stays set for
// BeginPaint. Flags are cleared before the call because the procedure may set them again or
// destroy w, which is not touched afterwards.
static void paintNow(Window* w)
{
    if (!w || w->destroyed)
        return;
    if (w->ncDirty && w->update.empty() && !w->internalPaint) {
        w->ncDirty = false;
        callWindowProc(w, WM_NCPAINT, 1, 0);
        return;
    }
    if (w->update.empty() && !w->internalPaint)
        return;
    w->internalPaint = false;
    callWindowProc(w, WM_PAINT, 0, 0);
}

static void updateTree(Window* w, bool children)
{
    // Painting runs window procedures that may destroy windows, so the handle is looked up again
    // afterwards, and the children are copied as handles before the first is painted.
    HWND h = w->handle;
    paintNow(w);
    if (!children || !(w = windowFromHandle(h)))
        return;
    std::vector<HWND> kids;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        kids.push_back((*it)->handle);
    for (HWND k : kids)
        if (Window* c = windowFromHandle(k))
            updateTree(c, true);
}

VEXTERN_C BOOL UpdateWindow(HWND hwnd)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return FALSE;
    paintNow(w);
    return TRUE;
}

VEXTERN_C BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags)
{
    Window* w = windowFromHandle(hwnd);
    if (!w) {
        if (hwnd)
            return FALSE;
        // The desktop: every top-level window.
        std::vector<HWND> tops;
        // Handles are copied first because RDW_UPDATENOW runs window procedures, which may change
        // topLevels during the walk.
        for (Window* t : core().topLevels)
            tops.push_back(t->handle);
        for (HWND t : tops)
            RedrawWindow(t, nullptr, nullptr, flags | RDW_FRAME | RDW_ALLCHILDREN);
        return TRUE;
    }
    Region area;
    if (rgn)
        area = regionOf(rgn);
    else if (rect)
        area = Region(*rect);
    else
        area = clientBounds(w);
    // RDW_ALLCHILDREN wins over RDW_NOCHILDREN; with neither, WS_CLIPCHILDREN on the window leaves
    // the children out.
    const bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (flags & RDW_INVALIDATE) {
        invalidateWindow(w, &area, (flags & RDW_ERASE) != 0, children);
        if (flags & RDW_FRAME)
            w->ncDirty = true;
        if (flags & RDW_INTERNALPAINT)
            w->internalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
        w->update.subtract(area);
        // A partial validation keeps the pending erase for the area that remains.
        if (w->update.empty())
            w->eraseNeeded = false;
        if (flags & RDW_NOFRAME)
            w->ncDirty = false;
        if (flags & RDW_NOINTERNALPAINT)
            w->internalPaint = false;
        if (children) {
            for (Window* c : w->children) {
                Region part = area;
                part.intersect(c->rect);
                // Goes from the parent's client coordinates to the child's in one step: with
                // rect.left 50 and client.left 2, x 60 becomes 8.
                part.offset(-c->rect.left - c->client.left, -c->rect.top - c->client.top);
                c->update.subtract(part);
            }
        }
    }
    if (flags & RDW_NOERASE)
        w->eraseNeeded = false;
    if (flags & RDW_UPDATENOW) {
        updateTree(w, children || (flags & RDW_ALLCHILDREN));
    } else if (flags & RDW_ERASENOW) {
        paintNow(w);
    }
    return TRUE;
}

VEXTERN_C HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    Window* w = windowFromHandle(hwnd);
    if (!w || !ps)
        return nullptr;
    // The WM_NCPAINT handler may destroy the window, hence the second lookup before w is used
    // again.
    if (w->ncDirty) {
        w->ncDirty = false;
        callWindowProc(w, WM_NCPAINT, 1, 0);
        if (!windowFromHandle(hwnd))
            return nullptr;
    }
    // The region is taken and cleared before WM_ERASEBKGND goes out, so an area invalidated during
    // the erase or the drawing is kept for a later paint instead of being lost.
    Region area = w->update;
    w->update.clear();
    w->internalPaint = false;
    const bool erase = w->eraseNeeded;
    w->eraseNeeded = false;
    *ps = PAINTSTRUCT{};
    ps->rcPaint = area.box();
    HDC hdc = gMakeDc ? gMakeDc(hwnd, area) : nullptr;
    ps->hdc = hdc;
    ps->fErase = TRUE;
    if (erase) {
        LRESULT erased = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
        ps->fErase = erased ? FALSE : TRUE;
    } else {
        ps->fErase = FALSE;
    }
    return hdc;
}

// BeginPaint already emptied the update region, so only the device context is left to give back.
VEXTERN_C BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    if (ps->hdc && gReleaseDc)
        gReleaseDc(hwnd, ps->hdc);
    return TRUE;
}

// Regions of HRGN handles belong to the drawing layer; it registers how to reach them.
static RegionReader gRegionReader = nullptr;
static RegionWriter gRegionWriter = nullptr;
void setRegionAccess(RegionReader reader, RegionWriter writer)
{
    gRegionReader = reader;
    gRegionWriter = writer;
}
// With no reader registered, or a null answer from it, the result is an empty region, and
// RedrawWindow then adds nothing to the update region.
static Region regionOf(HRGN rgn)
{
    if (gRegionReader) {
        if (const Region* r = gRegionReader(rgn))
            return *r;
    }
    return Region();
}

}  // namespace vplat
