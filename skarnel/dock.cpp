// Dock areas along the host's four edges, the free client area they leave,
// and the layout that runs on every size change: rows of docked toolbars are
// ordered, de-overlapped and packed, empty rows close, and the host gets its
// own WM_SIZE last.
#include <algorithm>
#include <climits>
#include <map>
#include <vector>

#include "skarnel/dialogbar.h"
#include "skarnel/internal.h"
#include "skarnel/toolbar.h"

using namespace skarnel;

namespace {

// Shared by Dock_RegisterClass and XControl_CreateDockWindow, so the class has to be registered
// before an area is created.
constexpr char kDockClass[] = "XDocking#@@@03#";
// Indexed by side: 0 top, 1 bottom, 2 left, 3 right. The same order runs through pCtrl->dock,
// dockCount and the bits of dockSides, and side >= 2 means a vertical area.
constexpr uint32_t kSideBit[4] = {XTB_SIDE_TOP, XTB_SIDE_BOTTOM, XTB_SIDE_LEFT, XTB_SIDE_RIGHT};
// Pixels by which the rows behind an empty row move when that row closes, whatever the thickness
// of the bars.
constexpr int kRowStep = 28;

// Finds the side by comparing handles. The null test on each slot keeps a null area from matching
// a side that has no window.
int sideOf(HWND area)
{
    if (!pCtrl)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (pCtrl->dock[i] && pCtrl->dock[i] == area)
            return i;
    return -1;
}

// Axis views of a rectangle: "along" runs with the dock area (x for top and
// bottom, y for left and right), "across" runs over its thickness.
struct Axis {
    // The accessors return references into the rectangle, so the layout writes through them as
    // well as reads. Far edges in docked rectangles are inclusive, hence the + 1 wherever a size
    // is computed.
    bool vertical;
    LONG& a1(RECT& r) const { return vertical ? r.top : r.left; }
    LONG& a2(RECT& r) const { return vertical ? r.bottom : r.right; }
    LONG& c1(RECT& r) const { return vertical ? r.left : r.top; }
    LONG& c2(RECT& r) const { return vertical ? r.right : r.bottom; }
};

// Accepts a null record. A hidden bar does not count as docked, so an area whose bars are all
// hidden closes like an empty one.
bool isDockedOn(const XToolBarInfo* t, uint32_t sideBit)
{
    return t && t->visible && !(t->flags & (XTB_FLOATING | XTB_POPUP)) && (t->flags & sideBit);
}

// The pairs point at the live toolbar records, so changes to row and docked made through them
// last. The order is that of pCtrl->toolbars.
std::vector<std::pair<HWND, XToolBarInfo*>> dockedBars(int side)
{
    std::vector<std::pair<HWND, XToolBarInfo*>> out;
    if (!pCtrl)
        return out;
    for (int i = 0; i < pCtrl->toolbarCount; ++i) {
        HWND h = pCtrl->toolbars[i];
        XToolBarInfo* t = XToolBar_Record(h);
        if (isDockedOn(t, kSideBit[side]))
            out.emplace_back(h, t);
    }
    return out;
}

// Leaves the bar hidden. sizeDock shows it again, so an arrange has to be followed by the sizing
// of the same side. The + 1 turns inclusive edges into a window size.
void placeBar(HWND bar, const RECT& r)
{
    if (!IsWindow(bar)) {
        errorBox("DorvikRESIZE", __LINE__);
        return;
    }
    ShowWindow(bar, SW_HIDE);
    SetWindowPos(bar, nullptr, r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void clientSize(HWND hwnd, int* w, int* h)
{
    RECT rc{};
    GetClientRect(hwnd, &rc);
    *w = rc.right;
    *h = rc.bottom;
}

// Lays out one row along its area in three steps: sort by midpoint, push overlapping bars forward,
// then deal with a last bar that sticks out. Only the along edges change here; the across edges
// and the row numbers belong to arrange.
void layoutRow(int row, int side)
{
    const Axis ax{side >= 2};
    std::vector<std::pair<HWND, XToolBarInfo*>> bars;
    for (auto& b : dockedBars(side))
        if (b.second->row == row) {
            b.second->placed = -1;
            bars.push_back(b);
        }
    // Comparing midpoints lets a bar dropped mostly past its neighbour change places with it. The
    // sort is stable, so bars with equal midpoints keep the order of pCtrl->toolbars.
    std::stable_sort(bars.begin(), bars.end(), [&ax](const auto& x, const auto& y) {
        return (ax.a1(x.second->docked) + ax.a2(x.second->docked)) / 2 <
               (ax.a1(y.second->docked) + ax.a2(y.second->docked)) / 2;
    });
    // The positions before packing, compared at the end so that only bars that moved or are hidden
    // get placed here.
    std::vector<RECT> before;
    for (auto& b : bars) {
        b.second->placed = 1;
        before.push_back(b.second->docked);
    }
    int w = 0, h = 0;
    clientSize(pCtrl->dock[side], &w, &h);
    // The last usable pixel, inclusive like the docked edges: an area 300 wide gives 299.
    const LONG limit = (ax.vertical ? h : w) - 1;
    auto moveTo = [&ax](RECT& r, LONG start) {
        LONG width = ax.a2(r) - ax.a1(r);
        ax.a1(r) = start;
        ax.a2(r) = start + width;
    };
    // Neighbours share two pixels: after a bar at 0..99, an overlapping one is moved to start at
    // 98. A bar that starts at 100 or later keeps its gap.
    for (size_t i = 1; i < bars.size(); ++i) {
        RECT& prev = bars[i - 1].second->docked;
        RECT& cur = bars[i].second->docked;
        if (ax.a1(cur) <= ax.a2(prev))
            moveTo(cur, ax.a2(prev) - 1);
    }
    if (!bars.empty() && ax.a2(bars.back().second->docked) > limit) {
        LONG sum = 0;
        for (auto& b : bars)
            sum += ax.a2(b.second->docked) - ax.a1(b.second->docked) + 1;
        // With enough room, bars are pushed back from the far end and only as far as needed. With
        // limit 299 and bars at 0..99 and 250..349, the second moves to 200..299 and the first,
        // ending before 201, stays.
        if (sum <= limit) {
            LONG cur = limit;
            for (size_t i = bars.size(); i-- > 0;) {
                RECT& r = bars[i].second->docked;
                if (ax.a2(r) > cur)
                    moveTo(r, cur - (ax.a2(r) - ax.a1(r)));
                cur = ax.a1(r) + 1;
            }
        } else {
            // Too long for the area: gaps are dropped and the bars packed from 0 with the
            // two-pixel overlap. The last ones may still run past the edge.
            LONG x = 0;
            for (auto& b : bars) {
                RECT& r = b.second->docked;
                moveTo(r, x);
                x = ax.a2(r) - 1;
            }
        }
    }
    for (size_t i = 0; i < bars.size(); ++i) {
        const RECT& r = bars[i].second->docked;
        if (!EqualRect(&r, &before[i]) || !IsWindowVisible(bars[i].first))
            placeBar(bars[i].first, r);
    }
}

// Top and bottom areas hold rows of bars, left and right areas columns: the
// same walk along the other axis.
void XResize_LayoutRowH(int row, int side) { layoutRow(row, side); }
void XResize_LayoutRowV(int column, int side) { layoutRow(column, side); }

// Brings the rows of one side in order. Row 0 stands for a row newly inserted before the others;
// if it is occupied, all rows move up by one, so that afterwards numbering starts at 1 and 0 is
// free for the next insertion.
void arrange(int side)
{
    if (!pCtrl || !pCtrl->dock[side])
        return;
    const Axis ax{side >= 2};
    auto bars = dockedBars(side);
    const int maxRows = pCtrl->toolbarCount + 2;
    std::vector<bool> occupied(maxRows, false);
    LONG shift = 0;
    int largest = -1;
    for (auto& b : bars) {
        XToolBarInfo* t = b.second;
        // Read before the rows are laid out, because layoutRow sets placed to 1. The shift is the
        // new bar's thickness less the two shared pixels: a bar at 0..27 gives 26.
        if (t->placed == -1)
            shift = ax.c2(t->docked) - ax.c1(t->docked) + 1 - 2;
        // A stored row beyond the table is taken as the last row.
        t->row = std::clamp(t->row, 0, maxRows - 1);
        occupied[t->row] = true;
        largest = std::max(largest, t->row);
    }
    // Each occupied row is packed under its old number; the renumbering below must come after
    // this, since occupied is indexed by the old numbers.
    for (int r = 0; r <= largest; ++r)
        if (occupied[r])
            ax.vertical ? XResize_LayoutRowV(r, side) : XResize_LayoutRowH(r, side);
    if (largest >= 0 && occupied[0]) {
        for (auto& b : bars) {
            XToolBarInfo* t = b.second;
            // The bars of the inserted row stay at the edge; the others make room for it.
            if (t->row != 0) {
                ax.c1(t->docked) += shift;
                ax.c2(t->docked) += shift;
            }
            t->row += 1;
        }
    }
    // Closes a gap by moving the rows behind it one number and kRowStep pixels towards the edge:
    // with rows 1 and 3 in use, row 3 becomes row 2 and moves by 28.
    for (int r = 1; r <= largest; ++r) {
        if (occupied[r])
            continue;
        for (auto& b : bars) {
            XToolBarInfo* t = b.second;
            if (t->row > r) {
                t->row -= 1;
                ax.c1(t->docked) -= kRowStep;
                ax.c2(t->docked) -= kRowStep;
            }
        }
    }
    // Every bar is placed again, as the steps above may have changed its across position after
    // layoutRow placed it. This also hides them all until sizeDock runs.
    for (auto& b : bars)
        placeBar(b.first, b.second->docked);
}

void XResize_ArrangeH(int side) { arrange(side); }
void XResize_ArrangeV(int side) { arrange(side); }

// Fits one area to the bars arrange has placed, and shows both. It also refreshes dockCount, which
// XControl_GetTrueClientRect relies on to tell whether the area takes up room.
void sizeDock(int side)
{
    HWND area = pCtrl->dock[side];
    if (!area)
        return;
    if (!IsWindow(area)) {
        errorBox("DorvikRESIZE", __LINE__);
        return;
    }
    const Axis ax{side >= 2};
    auto bars = dockedBars(side);
    pCtrl->dockCount[side] = static_cast<int32_t>(bars.size());
    int cw = 0, ch = 0;
    clientSize(pCtrl->host, &cw, &ch);
    if (bars.empty()) {
        // Hidden before it shrinks: hiding repaints the host where the area
        // was (the bars it held included), a move without repainting would not.
        ShowWindow(area, SW_HIDE);
        switch (side) {
        case 0: MoveWindow(area, 0, 0, cw, 10, FALSE); break;
        case 1: MoveWindow(area, 0, ch - 10, cw, 10, FALSE); break;
        case 2: MoveWindow(area, 0, 0, 10, ch, FALSE); break;
        default: MoveWindow(area, cw - 10, 0, 10, ch, FALSE); break;
        }
        return;
    }
    // The thickness spans from the lowest near edge to the highest far edge of all bars, so rows
    // at 0..27 and 26..53 give 54.
    LONG lo = INT32_MAX, hi = INT32_MIN;
    for (auto& b : bars) {
        ShowWindow(b.first, SW_SHOWNA);
        lo = std::min(lo, ax.c1(b.second->docked));
        hi = std::max(hi, ax.c2(b.second->docked));
    }
    const int thick = hi - lo + 1;
    RECT ar{};
    GetClientRect(area, &ar);
    // Visibility is part of the test: an area that was closed has to be moved and sized again even
    // if its thickness happens to match.
    const bool same = IsWindowVisible(area) && (ax.vertical ? ar.right : ar.bottom) == thick;
    // Left and right areas take only top and bottom from this rectangle, so they fit between the
    // top and bottom areas. Their own thickness in it plays no part.
    RECT freeRect{0, 0, cw, ch};
    XControl_GetTrueClientRect(&freeRect);
    switch (side) {
    case 0:
        if (!same)
            MoveWindow(area, 0, 0, cw, thick, TRUE);
        break;
    case 1: MoveWindow(area, 0, ch - thick, cw, thick, TRUE); break;
    case 2:
        if (!same)
            MoveWindow(area, 0, freeRect.top, thick, freeRect.bottom - freeRect.top + 1, TRUE);
        break;
    default:
        if (!same)
            MoveWindow(area, cw - thick, freeRect.top, thick, freeRect.bottom - freeRect.top + 1, TRUE);
        break;
    }
    InvalidateRect(area, nullptr, TRUE);
    ShowWindow(area, SW_SHOWNA);
}

// One sizing serves the four sides; only the bottom area moves every time.
void XResize_SizeTopDock(void) { sizeDock(0); }
void XResize_SizeBottomDock(void) { sizeDock(1); }
void XResize_SizeLeftDock(void) { sizeDock(2); }
void XResize_SizeRightDock(void) { sizeDock(3); }

LRESULT XDock_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        const int side = sideOf(hwnd);
        // An area without bars draws no edge lines. BeginPaint and EndPaint still run, as
        // otherwise the region would stay invalid and WM_PAINT would keep coming.
        if (dc && side >= 0 && pCtrl->dockCount[side] > 0) {
            int w = 0, h = 0;
            clientSize(hwnd, &w, &h);
            auto line = [dc](int x, int y, int cx, int cy, COLORREF c) {
                HBRUSH b = CreateSolidBrush(c);
                RECT r{x, y, x + cx, y + cy};
                FillRect(dc, &r, b);
                DeleteObject(b);
            };
            const COLORREF grey = RGB(127, 127, 127), white = RGB(255, 255, 255), black = RGB(0, 0, 0);
            if (side <= 1) {
                line(0, 0, w, 1, grey);
                line(0, h - 2, w, 1, grey);
                line(0, 1, w, 1, white);
                line(0, h - 1, w, 1, black);
            } else if (side == 2) {
                line(w - 2, 0, 1, h, grey);
                line(w - 1, 0, 1, h, black);
            } else {
                line(1, 0, 1, h, white);
            }
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam itself, so they are masked off. A close goes to
        // the parent; handled here, it would destroy the dock area alone.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            return SendMessage(GetParent(hwnd), msg, wParam, lParam);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_RBUTTONDOWN:
        // While a toolbar dialog is open, the bars are being edited.
        if (!gCustomizeOpen && !gSetupOpen)
            XToolBar_ContextMenu();
        return 0;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

namespace skarnel {

// The toolbar drag keeps its outline here (screen coordinates) for the
// placement of a dropped bar.
RECT dragOutline{0, 0, 0, 0};

namespace {
// The free area of the last layout (screen coordinates); left > right: no
// layout yet. A bar put somewhere since was put in it.
RECT lastFreeArea{1, 0, 0, 0};

// A bar's place in the free area, and where the layout last put its frame:
// a frame found elsewhere has been put there by someone else, its place
// taken again from there.
struct Place {
    // Each axis is anchored to the nearer edge, so a bar near the right or bottom follows that
    // edge when the host is resized.
    bool fromRight = false, fromBottom = false;
    LONG dx = 0, dy = 0;  // from the anchoring edges to the frame's own
    RECT put{};
};
// Keyed by bar window. Entries stay until forget clears them all.
std::map<HWND, Place> places;

// Measures a frame against an area. In an area from 2 to 797, a frame at 650..749 is 48 from the
// right and 648 from the left, so it is anchored right with dx 48. A tie goes to left or top.
Place placeIn(const RECT& area, const RECT& f)
{
    Place p;
    p.fromRight = area.right - f.right < f.left - area.left;
    p.fromBottom = area.bottom - f.bottom < f.top - area.top;
    p.dx = p.fromRight ? area.right - f.right : f.left - area.left;
    p.dy = p.fromBottom ? area.bottom - f.bottom : f.top - area.top;
    return p;
}
}  // namespace

// Measures the free area once, in screen coordinates, two pixels inside the docks and with
// inclusive far edges. A free client area of 0,28 to 800,580 becomes 2,30 to 797,577 before the
// move to the screen. Without a host window, valid_ is not set here and the methods below do
// nothing.
FreeArea::FreeArea()
{
    if (!pCtrl || !IsWindow(pCtrl->host))
        return;
    RECT area{};
    GetClientRect(pCtrl->host, &area);
    XControl_GetTrueClientRect(&area);
    POINT origin{0, 0};
    ClientToScreen(pCtrl->host, &origin);
    now_ = RECT{area.left + 2, area.top + 2, area.right - 1 - 2, area.bottom - 1 - 2};
    OffsetRect(&now_, origin.x, origin.y);
    valid_ = true;
}

// Moves the frame without resizing it and returns whether it moved. It changes only the rectangle;
// moving the window is left to the caller.
bool FreeArea::keepInside(HWND bar, RECT* frame) const
{
    if (!valid_)
        return false;
    RECT& f = *frame;
    const RECT before = f;
    auto known = places.find(bar);
    // A frame equal to the one put last keeps its stored distances. Any other is measured anew,
    // against the area of the last layout rather than the current one, because that is the area it
    // was put in.
    if (known == places.end() || !EqualRect(&known->second.put, &f)) {
        const bool laidOut = lastFreeArea.left <= lastFreeArea.right;
        known = places.insert_or_assign(bar, placeIn(laidOut ? lastFreeArea : now_, f)).first;
    }
    Place& p = known->second;
    // Restores the distances in the new area: with dx 48 from the right and a right edge now at
    // 997, the frame 650..749 goes to 850..949.
    OffsetRect(&f, (p.fromRight ? now_.right - p.dx - f.right : now_.left + p.dx - f.left),
               (p.fromBottom ? now_.bottom - p.dy - f.bottom : now_.top + p.dy - f.top));
    // Bottom is checked before top and right before left, so a frame larger than the area ends up
    // with its top left corner inside.
    if (f.bottom > now_.bottom)
        OffsetRect(&f, 0, now_.bottom - f.bottom);
    if (f.top < now_.top)
        OffsetRect(&f, 0, now_.top - f.top);
    if (f.right > now_.right)
        OffsetRect(&f, now_.right - f.right, 0);
    if (f.left < now_.left)
        OffsetRect(&f, now_.left - f.left, 0);
    // Only the result is stored, not new distances. A bar pushed in by a shrinking host therefore
    // returns to its old distance when the host grows again.
    p.put = f;
    return !EqualRect(&f, &before);
}

void FreeArea::remember() const
{
    if (valid_)
        lastFreeArea = now_;
}

// Sets left greater than right, the mark for no layout yet, and drops all places, so the next
// frames are measured against the current area.
void FreeArea::forget()
{
    lastFreeArea = RECT{1, 0, 0, 0};
    places.clear();
}

bool Dock_RegisterClass()
{
    WNDCLASSEX probe{};
    if (GetClassInfoEx(Skarnel_Instance(), kDockClass, &probe))
        return true;
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = XDock_WndProc;
    wc.hInstance = Skarnel_Instance();
    wc.hbrBackground = res.lightGray;
    wc.lpszClassName = kDockClass;
    return RegisterClassEx(&wc) != 0;
}

}  // namespace skarnel

// The record pointer sits in the window's extra bytes at offset 0. Only the handle is checked, so
// callers must pass a toolbar window and be ready for null.
XToolBarInfo* XToolBar_Record(HWND toolbar)
{
    if (!IsWindow(toolbar))
        return nullptr;
    return reinterpret_cast<XToolBarInfo*>(GetWindowLongPtr(toolbar, 0));
}

// Creates the areas chosen in dockSides, hidden and with no thickness; sizeDock sizes and shows
// them. After a failure, the areas already made stay in pCtrl->dock, where
// XControl_DeleteDockWindow finds them.
int XControl_CreateDockWindow(HWND host)
{
    if (!pCtrl)
        return 0;
    int cw = 0, ch = 0;
    clientSize(host, &cw, &ch);
    for (int side = 0; side < 4; ++side) {
        if (!(pCtrl->dockSides & (1 << side)))
            continue;
        const bool across = side <= 1;
        HWND area = CreateWindowEx(0, kDockClass, "", WS_CHILD, 0, 0, across ? cw : 0, across ? 0 : ch, host, nullptr,
                                   Skarnel_Instance(), nullptr);
        if (!area)
            return errorBox("DorvikCONTROLBAR", __LINE__);
        pCtrl->dock[side] = area;
        pCtrl->dockCount[side] = 0;
    }
    return 1;
}

int XControl_DeleteDockWindow(void)
{
    if (!pCtrl)
        return 1;
    for (int side = 0; side < 4; ++side) {
        if (pCtrl->dock[side])
            DestroyWindow(pCtrl->dock[side]);
        // Handle and count are cleared together, so the side takes no room in
        // XControl_GetTrueClientRect and can be created again.
        pCtrl->dock[side] = nullptr;
        pCtrl->dockCount[side] = 0;
    }
    return 1;
}

// Shrinks the caller's rectangle in place, so it must come in holding the host's client rectangle.
// Areas with a zero dockCount take nothing off, even if their window still has a size.
void XControl_GetTrueClientRect(RECT* rect)
{
    if (!pCtrl || !rect)
        return;
    auto extent = [](int side, bool width) {
        RECT r{};
        if (pCtrl->dock[side] && pCtrl->dockCount[side])
            GetClientRect(pCtrl->dock[side], &r);
        return width ? r.right : r.bottom;
    };
    rect->top += extent(0, false);
    rect->bottom -= extent(1, false);
    rect->left += extent(2, true);
    rect->right -= extent(3, true);
    // The status bar counts here as a fixed 20 pixels, while XResize_Resize measures its window.
    if (pCtrl->statusBar)
        rect->bottom -= 20;
}

// Fills four entries, in side order, with inclusive screen edges, so out must have room for four.
// All four areas must exist: a missing one ends the call with an error after the earlier entries
// are written.
int XDock_GetInfo(XDockInfo* out)
{
    if (!out)
        return 4;
    if (!pCtrl)
        return 0;
    for (int side = 0; side < 4; ++side) {
        if (!IsWindow(pCtrl->dock[side]))
            return errorBox("DorvikCONTROLBAR", __LINE__);
        RECT r;
        GetWindowRect(pCtrl->dock[side], &r);
        out[side] = {pCtrl->dockCount[side] ? 1 : 0, r.left, r.top, r.right - 1, r.bottom - 1};
    }
    return 1;
}

// Chooses the row for a dropped bar from dragOutline. It sets the row and the near edges of docked
// only; the far edges are left as they were.
static void placeInRow(XToolBarInfo* record, HWND area, int count, uint32_t side, bool vertical)
{
    if (!record || !pCtrl)
        return;
    const Axis ax{vertical};
    // The outline, in the area's client coordinates.
    POINT tl{dragOutline.left, dragOutline.top}, br{dragOutline.right, dragOutline.bottom};
    ScreenToClient(area, &tl);
    ScreenToClient(area, &br);
    // The outline is converted in place, so it must be filled with screen coordinates again before
    // another call.
    dragOutline = {tl.x, tl.y, br.x, br.y};
    RECT& o = dragOutline;
    ax.a1(record->docked) = std::max<LONG>(ax.a1(o), 0);
    if (count == 0) {
        ax.c1(record->docked) = 0;
        record->row = 0;
        return;
    }
    // Half the outline's thickness: edges 27 apart give 14. An outline reaching no more than that
    // into the area asks for a new row at the edge, row 0, which arrange then numbers.
    const LONG half = (ax.c2(o) - ax.c1(o)) / 2 + 1;
    if (ax.c2(o) <= half) {
        ax.c1(record->docked) = 0;
        record->row = 0;
        return;
    }
    int largest = 0;
    for (int i = 0; i < pCtrl->toolbarCount; ++i) {
        XToolBarInfo* t = XToolBar_Record(pCtrl->toolbars[i]);
        if (!t || !(t->flags & side) || t->row == -1)
            continue;
        // Other floating bars are no part of the area. The one with the record's own id still
        // counts, by the row and position it holds.
        const bool floatingSame = (t->flags & XTB_FLOATING) && t->id == record->id;
        if ((t->flags & XTB_FLOATING) && !floatingSame)
            continue;
        largest = std::max(largest, t->row);
        // Joins the first bar whose row the outline covers by half or more. With half 14 and a bar
        // at 0..27, an outline at 10..37 joins, as 27 - 10 is 17; one at 16..43 does not, as 27 -
        // 16 is 11.
        if (ax.c2(t->docked) - ax.c1(o) >= half && ax.c2(o) - ax.c1(t->docked) >= half) {
            ax.c1(record->docked) = ax.c1(t->docked);
            record->row = t->row;
            return;
        }
    }
    RECT cr{};
    GetClientRect(area, &cr);
    // No row matched, so a new one opens behind the last, sharing two pixels with it as
    // neighbouring rows do.
    ax.c1(record->docked) = (vertical ? cr.right : cr.bottom) - 2;
    record->row = largest + 1;
}

void XResize_PlaceInRowH(XToolBarInfo* record, HWND dock, int count, uint32_t side)
{
    placeInRow(record, dock, count, side, false);
}

void XResize_PlaceInRowV(XToolBarInfo* record, HWND dock, int count, uint32_t side)
{
    placeInRow(record, dock, count, side, true);
}

// Runs the whole layout. Each side is arranged before it is sized, because arranging hides its
// bars and sizing shows them. Top and bottom come before left and right, whose length depends on
// the first two.
void XResize_Resize(void)
{
    if (!pCtrl)
        return;
    XResize_ArrangeH(0);
    XResize_SizeTopDock();
    XResize_ArrangeH(1);
    XResize_SizeBottomDock();
    XResize_ArrangeV(2);
    XResize_SizeLeftDock();
    XResize_ArrangeV(3);
    XResize_SizeRightDock();
    int W = 0, H = 0;
    clientSize(pCtrl->host, &W, &H);
    int s = 0, t = 0, b = 0;
    if (pCtrl->statusBar) {
        if (!IsWindow(pCtrl->statusBar)) {
            errorBox("DorvikRESIZE", __LINE__);
            // This early return skips the floating bars and the host's WM_SIZE too.
            return;
        }
        RECT r;
        GetWindowRect(pCtrl->statusBar, &r);
        s = r.bottom - r.top;
        // One pixel wider than the client area on each side, which puts the bar's side edges out
        // of view.
        SetWindowPos(pCtrl->statusBar, nullptr, -1, H - s, W + 2, s, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    auto thickness = [](int side, bool width) {
        RECT r;
        GetWindowRect(pCtrl->dock[side], &r);
        return width ? r.right - r.left : r.bottom - r.top;
    };
    if (pCtrl->dock[0] && pCtrl->dockCount[0]) {
        t = thickness(0, false);
        SetWindowPos(pCtrl->dock[0], nullptr, 0, 0, W, t, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    if (pCtrl->dock[1] && pCtrl->dockCount[1]) {
        b = thickness(1, false);
        SetWindowPos(pCtrl->dock[1], nullptr, 0, H - b - s, W, b, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (pCtrl->dock[2] && pCtrl->dockCount[2]) {
        int l = thickness(2, true);
        // The side areas fill what is left between the others: a host 600 high with a status bar
        // of 20 and a top area of 28 leaves 552.
        SetWindowPos(pCtrl->dock[2], nullptr, 0, t, l, H - s - t - b, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (pCtrl->dock[3] && pCtrl->dockCount[3]) {
        int r = thickness(3, true);
        SetWindowPos(pCtrl->dock[3], nullptr, W - r, t, r, H - s - t - b, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    XToolBar_KeepInside();
    XDialog_KeepInside();
    // Stored only after the bars have been shifted, because keepInside measures unfamiliar frames
    // against the previous layout's area.
    FreeArea().remember();
    // Calls the stored procedure directly, not through the window's current one, so the host lays
    // out its content with all docks and bars in place.
    CallWindowProc(pCtrl->hostProc, pCtrl->host, WM_SIZE, SIZE_RESTORED, MAKELPARAM(W, H));
}
