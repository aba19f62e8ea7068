// Toolbar docking and floating: the library-wide drag state, the dock-target
// test that snaps the outline onto a dock area, making bars float or dock,
// resizing floating bars by their edges onto their candidate sizes, and the
// close box of floating bars.
#include "skarnel/toolbar_dock.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "skarnel/customize.h"
#include "skarnel/dialogbar.h"
#include "skarnel/pilot.h"

using namespace skarnel;

namespace {

// A mouse press stores its work in gState and captures the mouse, moves reshape an outline there,
// and the release turns that outline into the bar's record and windows.
// ToolbarDock_OnBackgroundPress chooses between dragging the whole bar and pressing an edge or the
// close box, and ToolbarDock_OnMessage feeds later messages to whichever is under way. Rectangles
// in outlines and records are inclusive, so a width is right minus left plus one. A drawn outline
// is drawn again with the same rectangle and side before it is replaced or dropped, so those calls
// must stay paired.
constexpr uint32_t kSideFlag[4] = {XTB_SIDE_TOP, XTB_SIDE_BOTTOM, XTB_SIDE_LEFT, XTB_SIDE_RIGHT};
constexpr int kFloatingSide = 4;

// Only one bar is dragged, sized or closed at a time.
struct DockDrag {
    // Null while nothing is pressed; ToolbarDock_OnMessage passes mouse traffic on only for this
    // window, so clearing it ends the operation.
    HWND bar = nullptr;
    // When false with a bar set, the press is on an edge or the close box, and zone says which.
    bool dragging = false;
    // Screen coordinates, right and bottom inclusive.
    RECT outline{};
    // Client point of the bar that stays under the pointer during a drag.
    POINT grab{};
    int side = kFloatingSide;
    int zone = 0;  // 1 top, 2 bottom, 4 left, 8 right edge, 16 close box
};
DockDrag gState;

// The flag binds only while bAdministrator is off; with it on, a locked bar behaves like an
// ordinary one.
bool locked(const XToolBarInfo* t) { return (t->flags & XTB_LOCKED) && !bAdministrator; }
bool resizable(const XToolBarInfo* t) { return (t->flags & XTB_RESIZABLE) && !(t->flags & (XTB_POPUP | XTB_PALETTE)); }

// The first matching flag wins, in the order top, bottom, left, right; -1 means that the bar
// carries no side flag.
int sideOf(const XToolBarInfo* t)
{
    for (int s = 0; s < 4; ++s)
        if (t->flags & kSideFlag[s])
            return s;
    return -1;
}

void drawOutline(const RECT& o, int side)
{
    XControl_DrawDragFrame(o.left, o.top, o.right, o.bottom, side == kFloatingSide ? 1 : 0);
}

// Tools are removed before they are added again so that none is registered twice. The window test
// matters because callers come here after steps that may have ended the bar.
void renewTools(HWND bar)
{
    if (!IsWindow(bar))
        return;
    XTooltip_RemoveTools(bar, 1);
    XTooltip_AddTools(bar, 1);
}

// GetWindowRect gives an exclusive right and bottom, so a window from 100 to 200 becomes 100 to
// 199, the inclusive form outlines use.
RECT windowRectLessOne(HWND w)
{
    RECT r{};
    GetWindowRect(w, &r);
    --r.right;
    --r.bottom;
    return r;
}

bool ctrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

// Candidate sizes for a drag (basic) or an edge resize (all); a pilot has its two shapes.
void computeLayouts(XToolBarInfo* t, int basicOnly)
{
    if (locked(t))
        XToolBar_PilotLayouts(t);
    else
        XToolBar_ComputeLayouts(t, basicOnly);
}

// Zone of a client point on a floating bar: 16 close box, else one edge of a resizable bar.
int hitZone(HWND bar, const XToolBarInfo* t, POINT p)
{
    // The close box sits at the left end by default and at the right end for a top caption or a
    // bar taller than wide. With right - left = 60 it then starts at 49 and covers x 49 to 60.
    // XBar_DrawFrame places the drawn box by the same rule, so change both together.
    const RECT& f = t->floating;
    int x0 = 0;
    if (!(t->flags & XTB_CAPTION_LEFT) && ((t->flags & XTB_CAPTION_TOP) || (f.right - f.left) < (f.bottom - f.top)))
        x0 = (f.right - f.left) - 11;
    // Tested before the edges, so the box wins where they overlap, and it also works on bars that
    // can't be resized.
    if (p.x >= x0 && p.x < x0 + 12 && p.y < 12)
        return 16;
    if (!resizable(t))
        return 0;
    RECT c{};
    GetClientRect(bar, &c);
    // Each edge is five pixels deep; in a client width of 100 the right one covers 95 to 99.
    // Corners go to the first test that matches, so the top edge beats left and right, and the
    // bottom comes last.
    if (p.y < 5)
        return 1;
    if (p.x < 5)
        return 4;
    if (p.x > c.right - 6)
        return 8;
    if (p.y > c.bottom - 6)
        return 2;
    return 0;
}

LPCSTR zoneCursor(int zone)
{
    switch (zone) {
    case 1:
    case 2: return IDC_SIZENS;
    case 4:
    case 8: return IDC_SIZEWE;
    default: return IDC_ARROW;
    }
}

// The free client area of the host in screen coordinates, inclusive.
RECT freeArea()
{
    RECT a{};
    GetClientRect(pCtrl->host, &a);
    XControl_GetTrueClientRect(&a);
    MapWindowPoints(pCtrl->host, nullptr, reinterpret_cast<POINT*>(&a), 2);
    --a.right;
    --a.bottom;
    return a;
}

// The place a bar docks onto on one side: the area when it holds bars, else
// a line along that edge of the free client area.
RECT targetArea(int side)
{
    // An empty area has no useful extent, so the fallback is a rectangle of zero thickness on the
    // matching edge of the free area.
    if (pCtrl->dock[side] && pCtrl->dockCount[side])
        return windowRectLessOne(pCtrl->dock[side]);
    RECT a = freeArea();
    switch (side) {
    case 0: a.bottom = a.top; break;
    case 1: a.top = a.bottom; break;
    case 2: a.right = a.left; break;
    default: a.left = a.right; break;
    }
    return a;
}

// The comparisons are strict: rectangles that only touch don't overlap. Against a line with top
// and bottom both 100, an outline must start above 100 and end below it.
bool overlaps(const RECT& c, const RECT& a)
{
    return c.top < a.bottom && c.bottom > a.top && c.right > a.left && c.left < a.right;
}

// The floating size of a bar, or its one-row size when it never floated.
SIZE floatingSize(const XToolBarInfo* t)
{
    // Sizes here are right minus left, one less than the pixel width, so callers add them straight
    // to left and top. A layout 200 wide therefore gives 199.
    const RECT& f = t->floating;
    if (f.right - f.left > 0 && f.bottom - f.top > 0)
        return {f.right - f.left, f.bottom - f.top};
    const XLayout* l = static_cast<const XLayout*>(t->layouts);
    if (l && t->layoutCount > 0)
        return {l[0].width - 1, l[0].height - 1};
    return {f.right - f.left, f.bottom - f.top};
}

// A pop-up bar that starts being dragged becomes an ordinary floating bar and
// replaces the bar it was copied from.
void tearOff(HWND bar, XToolBarInfo* t)
{
    // The pop-up flag and record go before XToolBar_ClosePopups runs, so that by then this bar no
    // longer counts as a pop-up.
    t->flags &= ~XTB_POPUP;
    Toolbar_ForgetPopup(bar);
    XToolBar_ClosePopups(1);
    HWND frame = GetParent(bar);
    RECT F{};
    GetWindowRect(frame, &F);
    const int fw = F.right - F.left, fh = F.bottom - F.top;
    // The frame grows by 3 pixels on every side plus 11 along its longer direction. A 100 by 30
    // pop-up becomes 117 by 36, and its corner moves 3 up and left so the content stays near its
    // place.
    const int w = fw + 6 + (fw >= fh ? 11 : 0), h = fh + 6 + (fw < fh ? 11 : 0);
    t->floating = {F.left - 3, F.top - 3, F.left - 3 + w - 1, F.top - 3 + h - 1};
    XToolBar_LayoutItems(bar);
    MoveWindow(frame, t->floating.left, t->floating.top, w, h, TRUE);
    MoveWindow(bar, 0, 0, w, h, TRUE);
    UpdateWindow(bar);
    // Runs from the end so that a deletion which shortens the list can't make the loop skip an
    // entry. Another bar with the same id is the one being replaced.
    for (int i = pCtrl->toolbarCount - 1; i >= 0; --i) {
        HWND other = pCtrl->toolbars[i];
        XToolBarInfo* o = XToolBar_Record(other);
        if (other == bar || !o || o->id != t->id)
            continue;
        // A docked original is hidden and the areas are laid out again before it is deleted.
        if (!(o->flags & XTB_FLOATING)) {
            o->visible = 0;
            ShowWindow(other, SW_HIDE);
            XResize_Resize();
        }
        XToolBar_Delete(other);
    }
    renewTools(bar);
}

// The bar's window stays put during a drag, so every outline is computed afresh from its real
// rectangle and no error builds up. With the window's left at 100, a grab at 10 and the pointer at
// 35, the outline starts at 125 before XToolBar_DockTarget reshapes it.
void onMoveWhileDragging(HWND bar, POINT p)
{
    drawOutline(gState.outline, gState.side);
    RECT o = windowRectLessOne(bar);
    OffsetRect(&o, p.x - gState.grab.x, p.y - gState.grab.y);
    gState.side = XToolBar_DockTarget(bar, p.x, p.y, &o);
    gState.outline = o;
    drawOutline(gState.outline, gState.side);
}

void onMoveWhileSizing(HWND bar, XToolBarInfo* t, POINT p)
{
    const int zone = gState.zone;
    // A close-box press has no outline to change.
    if (zone != 1 && zone != 2 && zone != 4 && zone != 8)
        return;
    const XLayout* l = static_cast<const XLayout*>(t->layouts);
    if (!l || t->layoutCount <= 0)
        return;
    // The outline is in screen coordinates, so the pointer must be too.
    ClientToScreen(bar, &p);
    const RECT& o = gState.outline;
    int best = 0, bestDistance = INT_MAX;
    // Picks the layout whose moving edge would land nearest the pointer while the opposite edge
    // stays fixed. For the right edge with left at 100 and the pointer at 290, widths 150 and 200
    // are off by 40 and 10, so 200 wins. On a tie the earlier layout stays.
    for (int i = 0; i < t->layoutCount; ++i) {
        const int w = l[i].width, h = l[i].height;
        int d;
        switch (zone) {
        case 1: d = std::abs(h - (o.bottom - p.y)); break;
        case 2: d = std::abs(p.y - h - o.top); break;
        case 4: d = std::abs(w - (o.right - p.x)); break;
        default: d = std::abs(p.x - w - o.left); break;
        }
        if (d < bestDistance)
            bestDistance = d, best = i;
    }
    const XLayout& c = l[best];
    t->lineBreaks = c.lineBreaks;
    if (zone == 2 ? c.height == rectHeight(o) : c.width == rectWidth(o))
        return;
    drawOutline(gState.outline, kFloatingSide);
    RECT& n = gState.outline;
    // The edge opposite the dragged one is the anchor. For the left edge with right at 299 and a
    // new width of 200, left becomes 100.
    switch (zone) {
    case 1: n.right = n.left + c.width - 1, n.top = n.bottom - c.height + 1; break;
    case 4: n.left = n.right - c.width + 1, n.bottom = n.top + c.height - 1; break;
    default: n.right = n.left + c.width - 1, n.bottom = n.top + c.height - 1; break;
    }
    drawOutline(gState.outline, kFloatingSide);
}

// The release of an edge or close-box press at client point p.
void releaseZone(HWND bar, XToolBarInfo* t, POINT p)
{
    // The state is copied and cleared first because ReleaseCapture and window changes send
    // WM_CAPTURECHANGED back here; with no bar set, that message can't run the release a second
    // time.
    const DockDrag s = gState;
    gState = DockDrag{};
    if (s.zone == 16) {
        // The press counts only if the button comes up inside the box again. With Ctrl held, the
        // null argument closes the floating bars together.
        if (hitZone(bar, t, p) == 16)
            XToolBar_CloseBox(ctrlHeld() ? nullptr : bar);
    } else {
        drawOutline(s.outline, kFloatingSide);
        if (locked(t)) {
            XToolBar_PilotResize(bar, &s.outline);
        } else {
            t->floating = s.outline;
            XToolBar_LayoutItems(bar);
            // The bar fills its frame from (0, 0), so only its size changes here; the screen
            // position belongs to the frame, moved below.
            SetWindowPos(bar, nullptr, 0, 0, rectWidth(t->floating), rectHeight(t->floating),
                         SWP_NOZORDER | SWP_NOACTIVATE);
        }
        HWND frame = GetParent(bar);
        if (!IsWindow(frame))
            errorBox(kToolbarSource, __LINE__);
        else
            MoveWindow(frame, t->floating.left, t->floating.top, rectWidth(t->floating), rectHeight(t->floating), TRUE);
        InvalidateRect(bar, nullptr, FALSE);
    }
    renewTools(bar);
    // When lost capture brought the call here, another window may own it by now and must keep it.
    if (IsWindow(bar) && GetCapture() == bar)
        ReleaseCapture();
}

// The casts keep the sign: under capture the pointer can be left of or above the bar, and 0xFFF6
// must read as -10, not 65526.
POINT clientPoint(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

POINT pointerIn(HWND bar)
{
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(bar, &p);
    return p;
}

}  // namespace

int XBar_OnSetCursor(HWND bar, HWND under, int, int)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || under != bar)
        return 0;
    int zone = 0;
    if (!gState.dragging && (t->flags & XTB_FLOATING))
        zone = hitZone(bar, t, pointerIn(bar));
    // While a press is under way its zone must survive, so hovering updates it only when no bar is
    // held.
    if (!gState.bar)
        gState.zone = zone;
    SetCursor(LoadCursor(nullptr, zoneCursor(zone)));
    return 1;
}

void XToolBar_BeginDrag(HWND bar, int x, int y, int fromCentre)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || !pCtrl)
        return;
    if (t->flags & XTB_POPUP)
        tearOff(bar, t);
    gState = DockDrag{};
    gState.bar = bar;
    gState.dragging = true;
    SetCapture(bar);
    RECT o;
    // A floating rectangle is already in screen coordinates, while a docked one is relative to the
    // dock area and has to be mapped.
    if (t->flags & XTB_FLOATING) {
        o = t->floating;
    } else {
        o = t->docked;
        MapWindowPoints(GetParent(bar), nullptr, reinterpret_cast<POINT*>(&o), 2);
    }
    // With fromCentre, half the outline's size becomes the grab point, so the shift below brings
    // the bar's middle under the pointer; otherwise that shift is zero.
    gState.grab = fromCentre ? POINT{(o.right - o.left) / 2, (o.bottom - o.top) / 2} : POINT{x, y};
    gState.side = (t->flags & XTB_FLOATING) ? kFloatingSide : std::max(sideOf(t), 0);
    // XToolBar_DockTarget reads the layouts, so they must be computed before the first call.
    computeLayouts(t, 1);
    OffsetRect(&o, x - gState.grab.x, y - gState.grab.y);
    gState.side = XToolBar_DockTarget(bar, x, y, &o);
    gState.outline = o;
    drawOutline(gState.outline, gState.side);
}

int XToolBar_DockTarget(HWND bar, int x, int y, RECT* outline)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || !outline || !pCtrl)
        return kFloatingSide;
    RECT& o = *outline;
    const XLayout* l = static_cast<const XLayout*>(t->layouts);
    // Holding Ctrl keeps a bar floating. Docking needs two layouts: entry 0 is the shape for top
    // and bottom, entry 1 the one for left and right.
    if (!ctrlHeld() && gDockingAllowed && l && t->layoutCount >= 2) {
        if (locked(t))
            return kFloatingSide;
        POINT P{x, y};
        ClientToScreen(bar, &P);
        // Keeps the outline's corner if the reshaped bar still contains the pointer, else centres
        // the shape on it. A layout 24 wide starting at 0 with the pointer at 150 misses it, so it
        // moves to 139 through 161.
        auto candidate = [&](const XLayout& e) {
            RECT c{o.left, o.top, o.left + e.width - 2, o.top + e.height - 2};
            if (!(P.x >= c.left && P.x <= c.right && P.y >= c.top && P.y <= c.bottom)) {
                c.left = P.x - (e.width - 1) / 2;
                c.top = P.y - (e.height - 1) / 2;
                c.right = c.left + e.width - 2;
                c.bottom = c.top + e.height - 2;
            }
            return c;
        };
        const RECT across = candidate(l[0]), along = candidate(l[1]);
        // Both the control and the bar must have the side's bit set. Where an outline reaches two
        // areas, the lower side number wins, so top goes before left.
        for (int side = 0; side < 4; ++side) {
            if (!(pCtrl->dockSides & (1 << side)) || !(t->flags & (1u << side)))
                continue;
            const RECT& c = side < 2 ? across : along;
            if (overlaps(c, targetArea(side))) {
                o = c;
                return side;
            }
        }
    }
    const SIZE s = floatingSize(t);
    o.right = o.left + s.cx;
    o.bottom = o.top + s.cy;
    return kFloatingSide;
}

void XToolBar_EndDrag(HWND bar)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise end the same drag
    // again.
    const DockDrag s = gState;
    gState = DockDrag{};
    if (GetCapture() == bar)
        ReleaseCapture();
    drawOutline(s.outline, s.side);
    if (!t || !pCtrl)
        return;
    if (locked(t)) {
        HWND dragged = bar;
        // The swap may put another window into bar, so the record is fetched again before use.
        XToolBar_PilotSwap(&s.outline, &bar);
        t = XToolBar_Record(bar);
        if (bar != dragged) {
            // The pilot of the other shape appears where the outline was dropped.
            t->floating = s.outline;
            if (t->flags & XTB_FLOATING) {
                MoveWindow(GetParent(bar), s.outline.left, s.outline.top, rectWidth(s.outline), rectHeight(s.outline),
                           TRUE);
                XToolBar_Show(bar, 1);
            } else {
                XToolBar_Float(bar, 1);
            }
            renewTools(bar);
            return;
        }
    }
    const RECT& o = s.outline;
    if (s.side < kFloatingSide) {
        // The docked corner is converted to screen coordinates to compare it with the outline; the
        // same corner on the same side means that nothing moved.
        if (!(t->flags & XTB_FLOATING)) {
            POINT at{t->docked.left, t->docked.top};
            ClientToScreen(GetParent(bar), &at);
            if (at.x == o.left && at.y == o.top && sideOf(t) == s.side) {
                // Not moved: a click that picks the bar in the toolbars dialog.
                if (gSetupOpen)
                    XSetup_SelectBar(bar);
                return;
            }
        }
        if (t->flags & XTB_POPUP)
            XToolBar_ClosePopups(1);
        // A docked bar is first floated unseen, which takes it out of its old area and gives
        // XToolBar_Dock a frame to leave and destroy.
        if (!(t->flags & XTB_FLOATING) && !XToolBar_Float(bar, 0))
            return;
        HWND area = pCtrl->dock[s.side];
        if (!area)
            return;
        dragOutline = o;
        if (s.side < 2)
            XResize_PlaceInRowH(t, area, pCtrl->dockCount[s.side], kSideFlag[s.side]);
        else
            XResize_PlaceInRowV(t, area, pCtrl->dockCount[s.side], kSideFlag[s.side]);
        // XToolBar_Dock finds its target through these side flags, so the new side must be in
        // place before the call.
        t->flags = (t->flags & ~XTB_SIDES) | kSideFlag[s.side];
        XToolBar_Dock(bar);
        renewTools(bar);
        return;
    }
    if ((t->flags & XTB_FLOATING) && t->floating.left == o.left && t->floating.top == o.top) {
        if (gSetupOpen)
            XSetup_SelectBar(bar);
        return;
    }
    // Stored before XToolBar_Float, which takes the frame's position from it.
    t->floating = o;
    if (t->flags & XTB_POPUP)
        XToolBar_ClosePopups(1);
    if (!(t->flags & XTB_FLOATING)) {
        XToolBar_Float(bar, 1);
    } else if (HWND frame = GetParent(bar); IsWindow(frame)) {
        MoveWindow(frame, o.left, o.top, rectWidth(o), rectHeight(o), TRUE);
    } else {
        errorBox(kToolbarSource, __LINE__);
    }
    renewTools(bar);
}

int XToolBar_Float(HWND bar, int show)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || !pCtrl)
        return 0;
    t->placed = -1;
    // Set ahead of XToolBar_LayoutItems so the items are laid out for floating; a failed frame
    // creation takes it back and the bar stays in its old parent.
    t->flags |= XTB_FLOATING;
    const SIZE s = floatingSize(t);
    t->floating.right = t->floating.left + s.cx;
    t->floating.bottom = t->floating.top + s.cy;
    XToolBar_LayoutItems(bar);
    const RECT& f = t->floating;
    HWND frame = CreateWindowEx(0, "XDocking#@@@03#", t->name, WS_POPUP | (show == 1 ? WS_VISIBLE : 0), f.left, f.top,
                                rectWidth(f), rectHeight(f), pCtrl->host, nullptr, Skarnel_Instance(), nullptr);
    if (!frame) {
        t->flags &= ~XTB_FLOATING;
        return errorBox(kToolbarSource, __LINE__);
    }
    SetParent(bar, frame);
    SetWindowPos(bar, nullptr, 0, 0, rectWidth(f), rectHeight(f), SWP_NOZORDER | SWP_NOACTIVATE);
    if (t->visible)
        ShowWindow(bar, SW_SHOWNA);
    // With show 0 the areas are left alone, because the docking that follows lays them out anyway.
    if (show == 1)
        XResize_Resize();
    return 1;
}

int XToolBar_Dock(HWND bar)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || !pCtrl)
        return 0;
    const int side = sideOf(t);
    if (side < 0 || !pCtrl->dock[side])
        return errorBox(kToolbarSource, __LINE__);
    // Must be read before SetParent, after which the parent is the dock area.
    HWND oldFrame = (t->flags & XTB_FLOATING) ? GetParent(bar) : nullptr;
    t->flags &= ~XTB_FLOATING;
    XToolBar_LayoutItems(bar);
    const SIZE e = XToolBar_GetExtent(t);
    t->docked.right = t->docked.left + e.cx - 1;
    t->docked.bottom = t->docked.top + e.cy - 1;
    SetParent(bar, pCtrl->dock[side]);
    SetWindowPos(bar, nullptr, t->docked.left, t->docked.top, e.cx, e.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (t->visible)
        ShowWindow(bar, SW_SHOWNA);
    XResize_Resize();
    // The frame goes last: destroying it while the bar was still its child would destroy the bar
    // too.
    if (oldFrame && oldFrame != pCtrl->dock[side] && IsWindow(oldFrame))
        DestroyWindow(oldFrame);
    return 1;
}

int XToolBar_Show(HWND bar, int visible)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t)
        return 0;
    t->visible = visible;
    const int cmd = visible ? SW_SHOWNA : SW_HIDE;
    // A floating bar lives in its own frame, so both windows change; a docked one changes the room
    // its area needs, hence the new layout.
    if (t->flags & XTB_FLOATING) {
        ShowWindow(GetParent(bar), cmd);
        ShowWindow(bar, cmd);
    } else {
        ShowWindow(bar, cmd);
        XResize_Resize();
    }
    return 1;
}

void XToolBar_CloseBox(HWND bar)
{
    if (!pCtrl)
        return;
    // Focus moves to another visible floating bar before anything is hidden, dialog bars first. If
    // there is none, it stays where it is.
    HWND focus = nullptr;
    for (int i = 0; i < pCtrl->dialogBarCount && !focus; ++i) {
        const XDialogInfo* d = XDialog_Record(pCtrl->dialogBars[i]);
        if (d && d->visible && (d->flags & XDB_FLOATING))
            focus = pCtrl->dialogBars[i];
    }
    for (int i = 0; i < pCtrl->toolbarCount && !focus; ++i) {
        const XToolBarInfo* o = XToolBar_Record(pCtrl->toolbars[i]);
        if (pCtrl->toolbars[i] != bar && o && o->visible && (o->flags & XTB_FLOATING))
            focus = pCtrl->toolbars[i];
    }
    if (focus)
        SetFocus(focus);
    if (bar) {
        XToolBarInfo* t = XToolBar_Record(bar);
        if (!t)
            return;
        if (locked(t)) {
            XControl_NotifyHost(XNOTIFY_BAR_CLOSED, t->id, nullptr, 0);
            return;
        }
        XToolBar_Show(bar, 0);
        return;
    }
    // With no bar given, locked ones are passed over without telling the host.
    for (int i = 0; i < pCtrl->toolbarCount; ++i) {
        const XToolBarInfo* o = XToolBar_Record(pCtrl->toolbars[i]);
        if (o && (o->flags & XTB_FLOATING) && !locked(o))
            XToolBar_Show(pCtrl->toolbars[i], 0);
    }
}

namespace skarnel {

void ToolbarDock_OnBackgroundPress(HWND bar, XToolBarInfo* t, POINT p, bool doubleClick)
{
    if (doubleClick) {
        if (!gDockingAllowed || locked(t)) {
            MessageBeep(0);
            return;
        }
        if (!(t->flags & XTB_FLOATING)) {
            if (t->flags & XTB_HAS_FLOAT)
                XToolBar_Float(bar, 1);
        } else {
            // Floating leaves the side flags alone, so they still name the area the bar last
            // docked in.
            const int side = sideOf(t);
            if (side < 0 || !(t->flags & (1u << side)) || !(pCtrl->dockSides & (1 << side)))
                return;
            t->placed = -1;
            XToolBar_Dock(bar);
        }
        renewTools(bar);
        return;
    }
    if (gCustomizeOpen && (t->flags & XTB_PALETTE))
        return;
    const int zone = (t->flags & XTB_FLOATING) ? hitZone(bar, t, p) : 0;
    if (zone == 0) {
        // Pending painting is finished first so that it can't run over the outline drawn next.
        UpdateWindow(bar);
        XToolBar_BeginDrag(bar, p.x, p.y, 0);
        return;
    }
    gState = DockDrag{};
    gState.bar = bar;
    gState.zone = zone;
    // A close-box press draws no outline, and releaseZone likewise skips erasing one for zone 16.
    if (zone != 16) {
        gState.outline = windowRectLessOne(GetParent(bar));
        drawOutline(gState.outline, kFloatingSide);
        computeLayouts(t, 0);
    }
    SetCapture(bar);
}

bool ToolbarDock_OnMessage(HWND bar, XToolBarInfo* t, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    if (msg == WM_SETCURSOR) {
        if (XBar_OnSetCursor(bar, reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam))) {
            *result = 1;
            return true;
        }
        return false;
    }
    if (gState.bar != bar)
        return false;
    switch (msg) {
    case WM_MOUSEMOVE:
        if (gState.dragging)
            onMoveWhileDragging(bar, clientPoint(lParam));
        else
            onMoveWhileSizing(bar, t, clientPoint(lParam));
        return true;
    // Either button ends a drag, but only the left one completes an edge or close-box press.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (gState.dragging)
            XToolBar_EndDrag(bar);
        else if (msg == WM_LBUTTONUP)
            releaseZone(bar, t, clientPoint(lParam));
        return true;
    case WM_CAPTURECHANGED:
        // The parameter names the window gaining capture; if that is the bar itself, nothing was
        // lost.
        if (reinterpret_cast<HWND>(lParam) == bar)
            return true;
        // Losing capture finishes the operation at the current pointer position instead of
        // cancelling it.
        if (gState.dragging) {
            onMoveWhileDragging(bar, pointerIn(bar));
            XToolBar_EndDrag(bar);
        } else if (gState.zone) {
            releaseZone(bar, t, pointerIn(bar));
        }
        return true;
    default: return false;
    }
}

}  // namespace skarnel
