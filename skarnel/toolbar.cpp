// Toolbars: the list of bar windows in the control block, the operations the
// host calls on them, and each bar window's own copy of its record, its items,
// its candidate sizes and the placement of its items and combo boxes.
#include "skarnel/toolbar.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <vector>

using namespace skarnel;

namespace skarnel {

int gCustomizeOpen = 0;
int gSetupOpen = 0;
int gDockingAllowed = 1;
int gMouseFlag = 1;

}  // namespace skarnel

namespace {

// A record whose item count goes beyond this is taken as damaged.
constexpr int kMaxItems = 10000;
// Masks are 32 bits wide, so the first 31 separators can break a row.
constexpr int kMaxBreakSeparators = 31;
// Up to this many the masks are all tried; beyond, the bounded search gives
// the same masks in time that grows with the cube of the count.
constexpr int kExhaustiveSeparators = 16;

// Returns -1 when there is no control block, which XToolBar_Delete treats like an unknown window.
int toolbarIndex(HWND bar) { return pCtrl ? windowListIndex(pCtrl->toolbars, pCtrl->toolbarCount, bar) : -1; }

// This and listRemove use pCtrl without a test. XToolBar_Create checks it first, and
// XToolBar_Delete gets a valid index only when it exists.
bool listAppend(HWND bar) { return windowListAppend(&pCtrl->toolbars, &pCtrl->toolbarCount, bar, kToolbarSource); }

void listRemove(int index) { windowListRemove(&pCtrl->toolbars, &pCtrl->toolbarCount, index, kToolbarSource); }

// Tells the shared list helpers which list and count of the control block to walk and how to get a
// window's record.
const BarList<XToolBarInfo> kBars{&XControl::toolbars, &XControl::toolbarCount, XToolBar_Record, kToolbarSource};

// Width of the floating frame the bar sits in (its floating rectangle).
int frameWidth(const XToolBarInfo* t) { return rectWidth(t->floating); }
int frameHeight(const XToolBarInfo* t) { return rectHeight(t->floating); }

// A locked bar keeps its stored item rectangles for users who are not administrators:
// XToolBar_LayoutItems returns early on this test.
bool pilotLocked(const XToolBarInfo* t) { return (t->flags & XTB_LOCKED) && !bAdministrator; }

// A new size of 0 makes AllocPtr2_ release the block. Pointer and count are reset together, so a
// null pointer never comes with a positive count.
void freeLayouts(XToolBarInfo* t)
{
    if (t->layouts)
        AllocPtr2_(&t->layouts, 0, 0, kToolbarSource, __LINE__);
    t->layouts = nullptr;
    t->layoutCount = 0;
}

void placeCombo(const XButtonInfo& item)
{
    // The rectangle is inclusive, hence the + 1. The height of 400 includes the drop-down list;
    // the closed box takes its height from the font.
    MoveWindow(item.combo, item.rect.left, item.rect.top, item.rect.right - item.rect.left + 1, 400, TRUE);
    ShowWindow(item.combo, SW_SHOWNA);
}

// The window's own copies go with it.
void destroyCopies(HWND bar)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t)
        return;
    // Done while the record still exists and the window can still be identified.
    Toolbar_ForgetPopup(bar);
    // WM_DESTROY reaches a parent before its children, so the combo boxes are still alive. Each
    // gets its former procedure back, and its later messages no longer pass through
    // XToolBar_ComboProc once the record is gone.
    for (int i = 0; i < t->itemCount && t->items; ++i)
        if (isCombo(t->items[i]) && IsWindow(t->items[i].combo))
            if (WNDPROC old = reinterpret_cast<WNDPROC>(RemoveProp(t->items[i].combo, "XToolBarComboProc")))
                SetWindowLongPtr(t->items[i].combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    t->itemCount = 0;
    if (t->items)
        AllocPtr2_(&t->items, 0, 0, kToolbarSource, __LINE__);
    freeLayouts(t);
    // The slot is cleared before the block is freed, so XToolBar_Record gives null to messages
    // that arrive afterwards.
    SetWindowLongPtr(bar, 0, 0);
    AllocPtr2_(&t, 0, 0, kToolbarSource, __LINE__);
}

// Builds the window's private copy of the record, then its combo boxes, missing rectangles and
// item placement, in that order. False makes WM_CREATE return -1, and CreateWindowEx then returns
// null to XToolBar_Create.
bool onCreate(HWND bar, const XToolBarInfo* src)
{
    // A damaged record fails the creation, which shows the box.
    if (!src || src->itemCount < 0 || src->itemCount > kMaxItems || (src->itemCount > 0 && !src->items))
        return false;
    XToolBarInfo* t = nullptr;
    if (!AllocPtr2_(&t, 0, sizeof(XToolBarInfo), kToolbarSource, __LINE__))
        return false;
    *t = *src;
    t->name[sizeof t->name - 1] = 0;
    // The structure copy above brought the caller's pointers along. They are dropped at once, so
    // that no later cleanup frees or changes memory of the caller.
    t->items = nullptr;
    t->layouts = nullptr;
    t->layoutCount = 0;
    // An empty bar is valid: it keeps a null item array and a count of 0.
    if (src->itemCount > 0) {
        if (!AllocPtr2_(&t->items, 0, src->itemCount * static_cast<int>(sizeof(XButtonInfo)), kToolbarSource,
                        __LINE__)) {
            AllocPtr2_(&t, 0, 0, kToolbarSource, __LINE__);
            return false;
        }
        std::memcpy(t->items, src->items, sizeof(XButtonInfo) * static_cast<size_t>(src->itemCount));
        // Combo handles of a stored record mean nothing here.
        for (int i = 0; i < t->itemCount; ++i)
            t->items[i].combo = nullptr;
    }
    // From here on XToolBar_Record works for this window. XToolBar_CreateCombo and
    // XToolBar_LayoutItems below both depend on it.
    SetWindowLongPtr(bar, 0, reinterpret_cast<LONG_PTR>(t));

    // The place a bar starts in is also made a permitted place: XTB_SIDE_TOP (0x10), for example,
    // adds XTB_CAN_TOP (0x1).
    if (t->flags & XTB_FLOATING)
        t->flags |= XTB_HAS_FLOAT;
    if (t->flags & XTB_SIDE_TOP)
        t->flags |= XTB_CAN_TOP;
    if (t->flags & XTB_SIDE_BOTTOM)
        t->flags |= XTB_CAN_BOTTOM;
    if (t->flags & XTB_SIDE_LEFT)
        t->flags |= XTB_CAN_LEFT;
    if (t->flags & XTB_SIDE_RIGHT)
        t->flags |= XTB_CAN_RIGHT;

    // The combo boxes come first: placing the items moves them.
    for (int i = 0; i < t->itemCount; ++i)
        if (isCombo(t->items[i]))
            XToolBar_CreateCombo(bar, i);
    // The real state is remembered because the two blocks below switch the floating bit while they
    // measure.
    const uint32_t floating = t->flags & XTB_FLOATING;
    // A left or top of -1 means no docked place is known yet. The bar is laid out as docked and
    // measured: on a top side, three buttons of 24 by 22 end at x 85 and y 24, so the extent is 89
    // by 28 and the rectangle {0, 0, 88, 27}.
    if (t->docked.left == -1 || t->docked.top == -1) {
        t->flags &= ~XTB_FLOATING;
        XToolBar_LayoutItems(bar);
        const SIZE e = XToolBar_GetExtent(t);
        t->docked = {0, 0, e.cx - 1, e.cy - 1};
        t->flags |= floating;
    }
    if (t->floating.left == -1 || t->floating.top == -1) {
        t->flags |= XTB_FLOATING;
        XToolBar_ComputeLayouts(t, 0);
        RECT hc{};
        if (pCtrl)
            GetClientRect(pCtrl->host, &hc);
        const XLayout* l = static_cast<const XLayout*>(t->layouts);
        // The first candidate is the single row. If the candidates could not be allocated, a 1 by
        // 1 size stands in.
        const int w0 = l ? l[0].width : 1, h0 = l ? l[0].height : 1;
        // Centred across the host and around four fifths of its height. For a host area of 1000 by
        // 600 and a bar of 200 by 28, left is 400, right 599, top 466 and bottom 493.
        t->floating.left = hc.right / 2 - w0 / 2;
        t->floating.top = 4 * (hc.bottom / 5) - h0 / 2;
        t->floating.right = t->floating.left + w0 - 1;
        t->floating.bottom = t->floating.top + h0 - 1;
        t->flags = (t->flags & ~XTB_FLOATING) | floating;
    }
    if (!IsWindow(bar))
        return errorBox(kToolbarSource, __LINE__), false;
    // The final placement has to wait until both rectangles are known, since the floating size
    // decides between row, column and several rows.
    XToolBar_LayoutItems(bar);
    // A floating bar fills its frame from the corner; a docked one lies at its own place in the
    // dock area. Neither parent is set yet: XToolBar_Create does that after this returns.
    if (floating)
        MoveWindow(bar, 0, 0, frameWidth(t), frameHeight(t), FALSE);
    else
        MoveWindow(bar, t->docked.left, t->docked.top, rectWidth(t->docked), rectHeight(t->docked), FALSE);
    if ((t->flags & XTB_LOCKED) && !bAdministrator)
        t->flags |= XTB_PILOT;
    return true;
}

LRESULT buttonStateMessage(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t)
        return 0;
    // Looks for the first item, separators aside, whose plain command matches. A state query
    // answers 0 both for an unknown command and for an item with no bits set.
    for (int i = 0; i < t->itemCount; ++i) {
        XButtonInfo& item = t->items[i];
        if (isSeparator(item) || item.idPlain != static_cast<int>(wParam))
            continue;
        if (msg == XTB_GETSTATE)
            return item.state;
        // The whole state is replaced here, unlike XToolBar_ItemSetState, which keeps some bits.
        item.state = static_cast<uint32_t>(lParam);
        // While the bar carries the painting property the new state is stored without
        // invalidating; a state set in answer to a paint would otherwise ask for another paint.
        if (GetProp(bar, "XToolBarPainting") == nullptr)
            InvalidateRect(bar, nullptr, FALSE);
        return 0;
    }
    return 0;
}

LRESULT XToolBar_WndProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Relayed before anything else, so the tooltip also sees messages that the button code handles
    // and does not pass on.
    if (pCtrl && pCtrl->tooltipsOn == 1)
        XTooltip_Relay(bar, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        return onCreate(bar, static_cast<const XToolBarInfo*>(cs->lpCreateParams)) ? 0 : -1;
    }
    case WM_DESTROY: destroyCopies(bar); return 0;
    case WM_PAINT: Toolbar_Paint(bar); return 0;
    case WM_MEASUREITEM: reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 15; return TRUE;
    case XTB_SETSTATE:
    case XTB_GETSTATE: return buttonStateMessage(bar, msg, wParam, lParam);
    default: break;
    }
    LRESULT result = 0;
    // Messages the button code does not claim go on to the default procedure.
    if (Toolbar_OnButtonMessage(bar, msg, wParam, lParam, &result))
        return result;
    return DefWindowProc(bar, msg, wParam, lParam);
}

// Width of an item in a row; separators are counted by the callers.
int rowWidthOf(const XToolBarInfo* t, const XButtonInfo& item)
{
    if (isCombo(item))
        return item.comboWidth;
    if (isButton(item))
        return t->buttonWidth;
    // Items that are neither combo nor button take no width.
    return 0;
}

// Widest row of the items broken at the separators named by the mask.
int widestRow(const XToolBarInfo* t, uint32_t mask)
{
    // Bit n of the mask belongs to the nth separator in item order. With three buttons of 24 and a
    // separator between each pair, mask 1 gives rows of 24 and 24 + 4 + 24, so the result is 52.
    int widest = 0, x = 0;
    uint32_t bit = 1;
    for (int i = 0; i < t->itemCount; ++i) {
        const XButtonInfo& item = t->items[i];
        if (isSeparator(item)) {
            // A separator that breaks the row adds no width; one that does not is a gap of 4.
            if (mask & bit) {
                widest = std::max(widest, x);
                x = 0;
            } else {
                x += 4;
            }
            // After 32 shifts the bit is 0, so further separators can no longer break and count as
            // gaps.
            bit <<= 1;
        } else {
            x += rowWidthOf(t, item);
        }
    }
    // The last row has no separator to close it, so it is compared here.
    return std::max(widest, x);
}

}  // namespace

// Every mask is tried in increasing order; the first strictly narrower one
// keeps its place, so equally narrow masks give way to the smaller.
void XToolBar_BreaksExhaustive(const XToolBarInfo* t, int separators, XLayout* entries)
{
    // A shift by 32 is undefined for a 32-bit value, hence the separate case. With last at its
    // maximum the loop ends when mask wraps to 0.
    const uint32_t last = (separators >= 32 ? 0xFFFFFFFFu : (1u << separators) - 1);
    for (uint32_t mask = 1; mask != 0 && mask <= last; ++mask) {
        // The number of set bits is the number of breaks, and entries[k - 1] holds the best mask
        // for k breaks. The caller must preset the widths to INT_MAX so that the first mask of
        // each count is taken.
        const int k = std::popcount(mask);
        const int w = widestRow(t, mask);
        if (w < entries[k - 1].width) {
            entries[k - 1].width = w;
            entries[k - 1].lineBreaks = mask;
        }
    }
}

// The same answer without trying every subset: the narrowest widest row for k
// breaks comes from a table over (breaks, last chunk), then the mask is read
// back from its highest bit down, each bit as low as the width allows, which
// is the numerically smallest mask of that width.
void XToolBar_BreaksBounded(const XToolBarInfo* t, int separators, XLayout* entries)
{
    const int s = std::min(separators, kMaxBreakSeparators);
    if (s <= 0)
        return;
    // Chunk c holds the items between separator c - 1 and separator c; the
    // separators past the last usable one stay in the last chunk.
    std::vector<long long> chunk(static_cast<size_t>(s) + 1, 0);
    int seen = 0;
    for (int i = 0; i < t->itemCount; ++i) {
        const XButtonInfo& item = t->items[i];
        if (isSeparator(item)) {
            // The first s separators each start a new chunk; the rest add their gap of 4 to the
            // last chunk, just as widestRow counts a separator that is not broken.
            if (seen < s) {
                ++seen;
                continue;
            }
            chunk[static_cast<size_t>(s)] += 4;
        } else {
            chunk[static_cast<size_t>(seen)] += rowWidthOf(t, item);
        }
    }
    const int n = s + 1;
    // Running sums give the width of a row by one subtraction instead of a loop over its chunks.
    std::vector<long long> prefix(static_cast<size_t>(n) + 1, 0);
    for (int c = 0; c < n; ++c)
        prefix[static_cast<size_t>(c) + 1] = prefix[static_cast<size_t>(c)] + chunk[static_cast<size_t>(c)];
    // One row from chunk a to chunk b: the separators inside it add 4 each.
    auto row = [&](int a, int b) {
        // For chunks of 24, 48 and 24, row(0, 1) is 72 + 4 = 76 and row(0, 2) is 96 + 8 = 104.
        return prefix[static_cast<size_t>(b) + 1] - prefix[static_cast<size_t>(a)] + 4LL * (b - a);
    };
    constexpr long long kNone = LLONG_MAX;
    // best[r][e]: narrowest widest row of chunks 0..e with r breaks, the last row ending at e.
    std::vector<std::vector<long long>> best(static_cast<size_t>(s) + 1,
                                             std::vector<long long>(static_cast<size_t>(n), kNone));
    for (int e = 0; e < n; ++e)
        best[0][static_cast<size_t>(e)] = row(0, e);
    // With r breaks there are r + 1 rows of at least one chunk, so e starts at r. Here b is the
    // last chunk of the row before, and the last row runs from b + 1 to e. Entries with too few
    // chunks stay at kNone.
    for (int r = 1; r <= s; ++r)
        for (int e = r; e < n; ++e)
            for (int b = r - 1; b < e; ++b) {
                const long long before = best[static_cast<size_t>(r) - 1][static_cast<size_t>(b)];
                if (before == kNone)
                    continue;
                // For chunks 24, 48, 24 and one break, a break after chunk 0 gives max(24, 76) and
                // one after chunk 1 gives max(76, 24), so the best width is 76.
                const long long w = std::max(before, row(b + 1, e));
                best[static_cast<size_t>(r)][static_cast<size_t>(e)] =
                    std::min(best[static_cast<size_t>(r)][static_cast<size_t>(e)], w);
            }
    for (int k = 1; k <= s; ++k) {
        const long long width = best[static_cast<size_t>(k)][static_cast<size_t>(s)];
        uint32_t mask = 0;
        int e = s;
        // Walks from the last row to the first. The lowest b is taken for which the rows before it
        // and the row after it both fit the width; in the example b = 0 fits already, so the mask
        // is 1 and not 2.
        for (int r = k; r >= 1; --r) {
            for (int b = r - 1; b < e; ++b) {
                const long long before = best[static_cast<size_t>(r) - 1][static_cast<size_t>(b)];
                if (before != kNone && before <= width && row(b + 1, e) <= width) {
                    // Separator b follows chunk b, so the chunk index is also the bit number. The
                    // remaining rows must then end at chunk b.
                    mask |= 1u << b;
                    e = b;
                    break;
                }
            }
        }
        entries[k - 1].width = static_cast<int>(std::min<long long>(width, INT_MAX));
        entries[k - 1].lineBreaks = mask;
    }
}

namespace skarnel {

bool Toolbar_RegisterClass()
{
    WNDCLASSEX probe{};
    // XToolBar_Create comes here for each bar, so a class that already exists must count as
    // success.
    if (GetClassInfoEx(Skarnel_Instance(), kToolbarClass, &probe))
        return true;
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS makes the window receive double-click messages; without it a quick second press
    // would arrive as a plain button press.
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = XToolBar_WndProc;
    // The record copy hangs on slot 0, where the dock layout reads it.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = Skarnel_Instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kToolbarClass;
    return RegisterClassEx(&wc) != 0;
}

// Returns a pointer into the host's own table, not a copy, or null for id 0, a missing table or an
// unknown id. The position is written just on success.
const unsigned char* Toolbar_FindCommand(int id, int* position)
{
    if (!pCtrl || !pCtrl->commands || id == 0)
        return nullptr;
    // Walking the records keeps within the table whatever id a button carries.
    const auto* rec = static_cast<const unsigned char*>(pCtrl->commands);
    for (int i = 0; i < pCtrl->commandCount; ++i, rec += kFuncRecordSize) {
        int32_t recId;
        // The id is the first field of a record. It is copied out because the table is plain bytes
        // with no promise of alignment.
        std::memcpy(&recId, rec, 4);
        if (recId == id) {
            if (position)
                *position = i;
            return rec;
        }
    }
    return nullptr;
}

}  // namespace skarnel

// ---- candidate sizes and item placement -----------------------------------------

void XToolBar_ComputeLayouts(XToolBarInfo* t, int basicOnly)
{
    if (!t)
        return;
    // Old candidates are released first, so a failed allocation below leaves the bar with none;
    // onCreate allows for that.
    freeLayouts(t);
    const int bw = t->buttonWidth, bh = t->buttonHeight;
    int separators = 0;
    for (int i = 0; i < t->itemCount; ++i)
        if (isSeparator(t->items[i]))
            ++separators;
    // A bar of one item has nothing to break, and basicOnly asks for the single row and the single
    // column alone.
    const int breaks = basicOnly || t->itemCount == 1 ? 0 : std::min(separators, kMaxBreakSeparators);
    // Entry 0 is one row, entry 1 one column, and entry k + 1 the best arrangement with k breaks.
    const int count = 2 + breaks;
    XLayout* l = nullptr;
    if (!AllocPtr2_(&l, 0, count * static_cast<int>(sizeof(XLayout)), kToolbarSource, __LINE__))
        return;
    int rowWidth = 0, columnHeight = 0;
    for (int i = 0; i < t->itemCount; ++i) {
        const XButtonInfo& item = t->items[i];
        // A bar holding just a separator gets the size of a full button, as a gap of 4 would leave
        // hardly anything to see or grab.
        if (isSeparator(item) && t->itemCount == 1) {
            rowWidth += bw;
            columnHeight += bh;
        } else if (isSeparator(item)) {
            rowWidth += 4;
            columnHeight += 4;
        } else if (isCombo(item)) {
            // No column height is added, since XToolBar_LayoutItems hides combo boxes in a column.
            rowWidth += item.comboWidth;
        } else if (isButton(item)) {
            rowWidth += bw;
            columnHeight += bh;
        }
    }
    l[0] = {rowWidth, bh, 0};
    l[1] = {bw, columnHeight, 0};
    for (int k = 1; k <= breaks; ++k)
        l[k + 1] = {INT_MAX, bh * (k + 1) + 4 * k, 0};
    // The search functions index by k - 1, so they are handed the array from entry 2 on.
    if (breaks > kExhaustiveSeparators)
        XToolBar_BreaksBounded(t, breaks, l + 2);
    else if (breaks > 0)
        XToolBar_BreaksExhaustive(t, breaks, l + 2);
    // The header strip is 14 pixels, or 3 on pop-up and palette bars. It lies at the left of a
    // wide bar and at the top of a tall one, with 3 pixels on the other edges. A row of 200 by 22
    // becomes 217 by 28. XToolBar_LayoutItems starts its items at the same offsets, so both must
    // change together.
    const int c = (t->flags & (XTB_POPUP | XTB_PALETTE)) ? 3 : 14;
    for (int i = 0; i < count; ++i) {
        if (l[i].width < l[i].height) {
            l[i].width += 6;
            l[i].height += c + 3;
        } else {
            l[i].width += c + 3;
            l[i].height += 6;
        }
    }
    t->layouts = l;
    t->layoutCount = count;
}

void XToolBar_LayoutItems(HWND bar)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || pilotLocked(t))
        return;
    const int bw = t->buttonWidth, bh = t->buttonHeight;
    const bool floating = t->flags & XTB_FLOATING;
    const int fw = frameWidth(t), fh = frameHeight(t);
    // The origin leaves room for the header strip: at the left when docked at top or bottom or
    // when the frame is at least as wide as high, otherwise at the top.
    int x0, y0;
    if (floating && (t->flags & (XTB_POPUP | XTB_PALETTE)))
        x0 = y0 = 3;
    else if (floating)
        x0 = fw >= fh ? 14 : 3, y0 = fw >= fh ? 3 : 14;
    else if (t->flags & (XTB_SIDE_TOP | XTB_SIDE_BOTTOM))
        x0 = 14, y0 = 3;
    else
        x0 = 3, y0 = 14;

    enum { Row, Column, Rows } shape;
    // A floating frame is recognised by its size: a height of exactly the button height + 6 is the
    // single row from XToolBar_ComputeLayouts, a width of button width + 6 the single column.
    // Other sizes are read as several rows. A docked bar goes by its side, and with no side set
    // nothing is moved.
    if (floating ? fh == bh + 6 : (t->flags & (XTB_SIDE_TOP | XTB_SIDE_BOTTOM)) != 0)
        shape = Row;
    else if (floating ? fw == bw + 6 : (t->flags & (XTB_SIDE_LEFT | XTB_SIDE_RIGHT)) != 0)
        shape = Column;
    else if (floating)
        shape = Rows;
    else
        return;

    int x = x0, y = y0;
    uint32_t bit = 1;
    for (int i = 0; i < t->itemCount; ++i) {
        XButtonInfo& item = t->items[i];
        const bool only = t->itemCount == 1;
        // Placement stops at a combo item without a window; the items after it keep their former
        // rectangles.
        if (isCombo(item) && !IsWindow(item.combo)) {
            errorBox(kToolbarSource, __LINE__);
            return;
        }
        if (shape == Column) {
            if (isSeparator(item)) {
                item.rect = {x0, y, x0 + bw - 1, only ? y + bh - 1 : y + 4};
                y += 4;
            } else if (isCombo(item)) {
                // A combo box does not fit a column. It is hidden and keeps its old rectangle,
                // which XToolBar_GetExtent therefore leaves out.
                ShowWindow(item.combo, SW_HIDE);
            } else {
                item.rect = {x0, y, x0 + bw - 1, y + bh - 1};
                y += bh;
            }
            continue;
        }
        if (isSeparator(item)) {
            // Bits are consumed in the same separator order as in widestRow, otherwise the rows
            // would not match the width computed for the mask.
            if (shape == Rows && (t->lineBreaks & bit)) {
                // Moves down by the button height plus the gap of 4, or without the gap on a
                // locked bar. The separator becomes a one-pixel rectangle at the start of the new
                // row and uses no width there.
                y += (t->flags & XTB_LOCKED) ? bh : bh + 4;
                x = x0;
                item.rect = {x, y, x, y + bh - 1};
            } else {
                // A bar of one separator gets a full button's width, matching the size computed
                // for it.
                item.rect = {x, y, (only && shape == Row) ? x + bw - 1 : x + 3, y + bh - 1};
                x += 4;
            }
            bit <<= 1;
        } else if (isCombo(item)) {
            item.rect = {x, shape == Row ? y + 1 : y, x + item.comboWidth - 1, y + bh - 1};
            // The combo window is moved with its item and shown again, in case an earlier column
            // placement had hidden it.
            placeCombo(item);
            x += item.comboWidth;
        } else {
            item.rect = {x, y, x + bw - 1, y + bh - 1};
            x += bw;
        }
    }
}

SIZE XToolBar_GetExtent(const XToolBarInfo* t)
{
    if (!t)
        return {3, 3};
    // In a column the combo boxes are hidden and their rectangles out of date, so they must not
    // enlarge the result.
    const bool noCombos = (t->flags & (XTB_SIDE_LEFT | XTB_SIDE_RIGHT)) || frameWidth(t) == t->buttonWidth + 6;
    LONG right = -1, bottom = -1;
    for (int i = 0; i < t->itemCount; ++i) {
        const XButtonInfo& item = t->items[i];
        if (noCombos && isCombo(item))
            continue;
        right = std::max(right, item.rect.right);
        bottom = std::max(bottom, item.rect.bottom);
    }
    // The + 1 turns an inclusive edge into a size and the 3 is the far margin. A right edge of 85
    // gives 89; an empty bar, starting from -1, gives 3 by 3.
    return {right + 1 + 3, bottom + 1 + 3};
}

HWND XToolBar_CreateCombo(HWND bar, int index)
{
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t || index < 0 || index >= t->itemCount)
        return nullptr;
    XButtonInfo& item = t->items[index];
    // For a combo item the image field carries window style bits. A stored 1 means sorted and is
    // replaced by CBS_SORT in the window's own copy.
    if (item.image == 1)
        item.image = CBS_SORT;
    const RECT& r = item.rect;
    // The place is provisional, as XToolBar_LayoutItems moves the box later. Only the low 16 bits
    // of the image field go into the style, where the combo styles lie, and the width is at least
    // 1.
    HWND combo = CreateWindowEx(
        0, "COMBOBOX", "",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | (static_cast<DWORD>(item.image) & 0xFFFF), r.left,
        r.top + 1, std::max<LONG>(r.right - r.left, 1), 400, bar, nullptr, Skarnel_Instance(), nullptr);
    if (!combo)
        return errorBox(kToolbarSource, __LINE__), nullptr;
    SendMessage(combo, WM_SETFONT, reinterpret_cast<WPARAM>(res.comboFont), 0);
    // The item and the former procedure are known before the first subclassed message.
    item.combo = combo;
    SetProp(combo, "XToolBarComboProc", reinterpret_cast<HANDLE>(GetWindowLongPtr(combo, GWLP_WNDPROC)));
    SetWindowLongPtr(combo, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(XToolBar_ComboProc));
    return combo;
}

// ---- operations of the host ----------------------------------------------------------

HWND XToolBar_Create(HWND host, const XToolBarInfo* record)
{
    if (!pCtrl || !record)
        return nullptr;
    if (!Toolbar_RegisterClass())
        return errorBox(kToolbarSource, __LINE__), nullptr;
    // The bar starts as a hidden child of the host and is given its real parent below, once its
    // record says whether it docks or floats. onCreate copies the record during this call.
    HWND bar = CreateWindowEx(0, kToolbarClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 1, 1, host,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(record->id)), Skarnel_Instance(),
                              const_cast<XToolBarInfo*>(record));
    if (!bar)
        return errorBox(kToolbarSource, __LINE__), nullptr;
    // Not null here: creation succeeds only after onCreate has stored the record.
    XToolBarInfo* t = XToolBar_Record(bar);
    HWND parent = nullptr;
    if (!(t->flags & XTB_FLOATING)) {
        // The index follows the order of dock[] and of the XDOCK bits: 1 << side gives 1, 2, 4, 8
        // for top, bottom, left, right. A side the host did not register ends the creation.
        int side = -1;
        if (t->flags & XTB_SIDE_TOP)
            side = 0;
        else if (t->flags & XTB_SIDE_BOTTOM)
            side = 1;
        else if (t->flags & XTB_SIDE_LEFT)
            side = 2;
        else if (t->flags & XTB_SIDE_RIGHT)
            side = 3;
        if (side < 0 || !(pCtrl->dockSides & (1 << side)) || !pCtrl->dock[side]) {
            DestroyWindow(bar);
            return errorBox(kToolbarSource, __LINE__), nullptr;
        }
        parent = pCtrl->dock[side];
        if (t->visible)
            ++pCtrl->dockCount[side];
    } else {
        const RECT& f = t->floating;
        // The frame is a pop-up owned by the host, so it stays above the host's window. Its size
        // is the full floating rectangle, which the bar already fills.
        parent = CreateWindowEx(0, "XDocking#@@@03#", t->name, WS_POPUP, f.left, f.top, rectWidth(f), rectHeight(f),
                                pCtrl->host, nullptr, Skarnel_Instance(), nullptr);
        if (!parent) {
            DestroyWindow(bar);
            return errorBox(kToolbarSource, __LINE__), nullptr;
        }
    }
    SetParent(bar, parent);
    if (t->visible == 1) {
        // Shown without activation, so the host keeps the keyboard focus.
        ShowWindow(parent, SW_SHOWNA);
        ShowWindow(bar, SW_SHOWNA);
    }
    if (!listAppend(bar)) {
        // Destroying the frame takes the bar inside it along; a docked bar has to go alone because
        // its parent is the shared dock window.
        DestroyWindow((t->flags & XTB_FLOATING) ? parent : bar);
        return nullptr;
    }
    XTooltip_AddTools(bar, 1);
    return bar;
}

int XToolBar_Delete(HWND bar)
{
    const int index = toolbarIndex(bar);
    if (index < 0)
        return errorBox(kToolbarSource, __LINE__);
    // Taken off the list before it is destroyed, so code that walks the list meanwhile does not
    // meet a dying window.
    listRemove(index);
    // The tools are removed while the window and its record still exist.
    XTooltip_RemoveTools(bar, 1);
    XToolBarInfo* t = XToolBar_Record(bar);
    HWND parent = GetParent(bar);
    if (t && (t->flags & XTB_FLOATING) && parent)
        DestroyWindow(parent);
    else
        DestroyWindow(bar);
    return 1;
}

int XToolBar_DeleteAll(void) { return deleteAllBars(kBars, XToolBar_Delete); }

// The array must have room for one record per listed toolbar.
int XToolBar_GetInfo(XToolBarInfo* out)
{
    const int result = copyBarRecords(kBars, out, __LINE__);
    // The caller owns what it gets; the window's layouts stay its own.
    for (int i = 0; out && pCtrl && i < pCtrl->toolbarCount; ++i)
        out[i].layouts = nullptr;
    return result;
}

void XToolBar_ItemSetState(int id, uint32_t state)
{
    forEachBar(kBars, [&](HWND, XToolBarInfo* t) {
        for (int i = 0; i < t->itemCount; ++i) {
            XButtonInfo& item = t->items[i];
            if (isSeparator(item) || item.idPlain != id)
                continue;
            // Replaces the checked and disabled bits and keeps the others: an item in state 3
            // (pressed, checked) given 8 becomes 9. Nothing is invalidated here;
            // XToolBar_AllRedraw does that.
            item.state = (item.state & ~(2u | 8u)) | state;
            // A combo box is a window of its own, so its enabled state must follow the item's.
            if (isCombo(item) && IsWindow(item.combo))
                EnableWindow(item.combo, !(state & 8));
        }
    });
}

void XToolBar_ButtonSetCheck(int id, int checked)
{
    forEachBar(kBars, [&](HWND bar, XToolBarInfo* t) {
        bool changed = false;
        for (int i = 0; i < t->itemCount; ++i) {
            XButtonInfo& item = t->items[i];
            if (isSeparator(item) || item.idPlain != id)
                continue;
            const uint32_t before = item.state;
            // A value of 1 sets the check and others clear it. The bar is invalidated once, and
            // just if an item really changed.
            item.state = checked == 1 ? (item.state | 2) : (item.state & ~2u);
            changed |= before != item.state;
        }
        if (changed && t->visible)
            InvalidateRect(bar, nullptr, FALSE);
    });
}

void XToolBar_AllRedraw(void)
{
    forEachBar(kBars, [](HWND bar, XToolBarInfo* t) {
        if (t->visible)
            InvalidateRect(bar, nullptr, FALSE);
    });
}

void XToolBar_AllEnable(int enable)
{
    forEachBar(kBars, [&](HWND bar, XToolBarInfo*) {
        // Bars docked on one side share a parent, which is then set to the same value several
        // times.
        if (HWND parent = GetParent(bar))
            EnableWindow(parent, enable);
    });
}

int XToolBar_DockingAllowed(int allowed)
{
    gDockingAllowed = allowed;
    return allowed;
}

int XToolBar_GetNewId(void)
{
    // New ids start at 1000: with bars 3 and 1004 the answer is 1005. The number is not reserved,
    // so two calls with no bar created between them return the same one.
    int highest = 999;
    forEachBar(kBars, [&](HWND, XToolBarInfo* t) { highest = std::max(highest, t->id); });
    return highest + 1;
}

int XToolBar_GetIdmByPosition(int x, int y, int useModifiers)
{
    // The position is in screen coordinates; a value below 1 in either direction finds nothing.
    if (x < 1 || y < 1 || !pCtrl)
        return 0;
    for (int b = 0; b < pCtrl->toolbarCount; ++b) {
        HWND bar = pCtrl->toolbars[b];
        XToolBarInfo* t = XToolBar_Record(bar);
        if (!t || !t->visible)
            continue;
        POINT p{x, y};
        ScreenToClient(bar, &p);
        for (int i = 0; i < t->itemCount; ++i) {
            const RECT& r = t->items[i].rect;
            // Item rectangles are inclusive on all four edges. The first hit wins, in list order
            // and not by which bar lies in front.
            if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom)
                return XControl_ChooseCommand(&t->items[i], useModifiers, nullptr);
        }
    }
    return 0;
}

void XToolBar_ChangeAllParentWindowOwner(HWND owner)
{
    forEachBar(kBars, [&](HWND bar, XToolBarInfo* t) {
        if (!t->visible || !(t->flags & XTB_FLOATING))
            return;
        HWND old = GetParent(bar);
        RECT r{};
        GetWindowRect(old, &r);
        // The owner is given when a pop-up is created, so each visible floating bar gets a new
        // frame at the same place. GetWindowRect's right and bottom are exclusive, so no 1 is
        // added to the size.
        HWND frame = CreateWindowEx(0, "XDocking#@@@03#", t->name, WS_POPUP | WS_VISIBLE, r.left, r.top,
                                    r.right - r.left, r.bottom - r.top, owner, nullptr, Skarnel_Instance(), nullptr);
        if (!frame) {
            errorBox(kToolbarSource, __LINE__);
            return;
        }
        // The bar must move before the old frame goes, or it would be destroyed with it. If no new
        // frame could be made, the bar stays in the old one.
        SetParent(bar, frame);
        DestroyWindow(old);
    });
}

// A command's name or label, cut to its 60-byte field whatever the record holds.
static const char* commandText(const XButtonInfo* item, int useModifiers, int offset)
{
    // One buffer serves both callers below, so a result lasts until the next call of either; keep
    // a copy if it is needed longer. An unknown command gives an empty string.
    static char text[60];
    text[0] = 0;
    if (const unsigned char* rec = Toolbar_FindCommand(XControl_ChooseCommand(item, useModifiers, nullptr), nullptr)) {
        std::memcpy(text, rec + offset, sizeof text - 1);
        text[sizeof text - 1] = 0;
    }
    return text;
}

const char* XCustomize_GetLibelle(const XButtonInfo* item, int useModifiers)
{
    // The two fields adjoin in the command record: the one read by XCustomize_GetToolTip starts at
    // byte 8 and fills 60 bytes, this one follows at 68.
    return commandText(item, useModifiers, 68);
}

const char* XCustomize_GetToolTip(const XButtonInfo* item, int useModifiers)
{
    return commandText(item, useModifiers, 8);
}

// ---- stored records ----------------------------------------------------------------

namespace {

// A moving write position with no bounds check: the caller provides the full record size. Shifts
// fix the byte order whatever the machine, so 0x12345678 is stored as 78 56 34 12.
struct Writer {
    unsigned char* p;
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            *p++ = static_cast<unsigned char>(v >> (8 * i));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void rect(const RECT& r) { i32(r.left), i32(r.top), i32(r.right), i32(r.bottom); }
};

struct Reader {
    const unsigned char* p;
    uint32_t u32()
    {
        uint32_t v = 0;
        // The cast comes before the shift; a byte would otherwise be promoted to a signed int, and
        // a high byte shifted by 24 could run into the sign.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(*p++) << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    RECT rect()
    {
        RECT r;
        // The comma operator evaluates from left to right, so the fields are read in stored order.
        r.left = i32(), r.top = i32(), r.right = i32(), r.bottom = i32();
        return r;
    }
};

// The name length is part of the file format; changing the field stops the build here instead of
// shifting every later field.
constexpr int kNameSize = sizeof(XToolBarInfo::name);
static_assert(kNameSize == 100);
// visible, id, flags, name, item count, items, bitmap, masked, two rectangles,
// line breaks, layouts, layout count, reserved, row, mark, button size.
static_assert(3 * 4 + kNameSize + 4 * 4 + 2 * 16 + 8 * 4 == kToolBarRecordSize);
// category, kind, image, five commands, pattern, combo width, rectangle, state, attached, combo.
static_assert(10 * 4 + 16 + 3 * 4 == kButtonRecordSize);

}  // namespace

void XToolBar_StoreRecord(const XToolBarInfo& t, unsigned char* out)
{
    // Written field by field because pointers and handles may be 8 bytes in memory but take 4 in
    // the stored form.
    Writer w{out};
    w.i32(t.visible), w.i32(t.id), w.u32(t.flags);
    std::memcpy(w.p, t.name, kNameSize);
    w.p[kNameSize - 1] = 0;
    w.p += kNameSize;
    // The two zeros hold the places of the item array and the bitmap; the items are stored
    // separately with XButton_StoreRecord.
    w.i32(t.itemCount), w.u32(0), w.u32(0), w.i32(t.masked);
    w.rect(t.docked), w.rect(t.floating);
    w.u32(t.lineBreaks), w.u32(0), w.i32(t.layoutCount), w.i32(t.reserved), w.i32(t.row), w.i32(t.placed);
    w.i32(t.buttonWidth), w.i32(t.buttonHeight);
}

void XToolBar_LoadRecord(const unsigned char* in, XToolBarInfo* t)
{
    Reader r{in};
    *t = XToolBarInfo{};
    t->visible = r.i32(), t->id = r.i32(), t->flags = r.u32();
    std::memcpy(t->name, r.p, kNameSize);
    t->name[kNameSize - 1] = 0;
    r.p += kNameSize;
    // The count is taken as stored while the item pointer stays null. The caller must attach the
    // items before creating a bar, because onCreate refuses a positive count without them.
    t->itemCount = r.i32();
    // These values are thrown away, but reading them moves the position past the pointer slots.
    r.u32(), r.u32();
    t->masked = r.i32();
    t->docked = r.rect();
    t->floating = r.rect();
    t->lineBreaks = r.u32();
    r.u32();
    // The layout count may be positive here with a null layout pointer; onCreate resets it for the
    // window's copy.
    t->layoutCount = r.i32(), t->reserved = r.i32(), t->row = r.i32(), t->placed = r.i32();
    t->buttonWidth = r.i32(), t->buttonHeight = r.i32();
}

void XButton_StoreRecord(const XButtonInfo& b, unsigned char* out)
{
    Writer w{out};
    w.i32(b.category), w.u32(b.kind), w.i32(b.image);
    w.i32(b.idPlain), w.i32(b.idShift), w.i32(b.idCtrl), w.i32(b.idAlt), w.i32(b.idRight);
    w.i32(b.pattern), w.i32(b.comboWidth);
    w.rect(b.rect);
    // The final 0 fills the place of the combo window handle.
    w.u32(b.state), w.i32(b.attachedToolbar), w.u32(0);
}

void XButton_LoadRecord(const unsigned char* in, XButtonInfo* b)
{
    Reader r{in};
    *b = XButtonInfo{};
    b->category = r.i32(), b->kind = r.u32(), b->image = r.i32();
    b->idPlain = r.i32(), b->idShift = r.i32(), b->idCtrl = r.i32(), b->idAlt = r.i32(), b->idRight = r.i32();
    b->pattern = r.i32(), b->comboWidth = r.i32();
    b->rect = r.rect();
    // The last four bytes, the combo handle, are left unread, and the cleared structure keeps it
    // null.
    b->state = r.u32(), b->attachedToolbar = r.i32();
}

// ---- floating bars kept inside the host --------------------------------------------

void XToolBar_KeepInside(void)
{
    // Worked out once and used for all bars in the walk.
    const FreeArea area;
    if (!area.valid())
        return;
    forEachBar(kBars, [&](HWND bar, XToolBarInfo* t) {
        // A pop-up bar keeps the place it was opened at until it closes.
        if (!(t->flags & XTB_FLOATING) || (t->flags & XTB_POPUP))
            return;
        RECT& f = t->floating;
        if (!area.keepInside(bar, &f))
            return;
        // The frame is moved to the corrected rectangle, and the bar follows as its child.
        if (HWND frame = GetParent(bar))
            MoveWindow(frame, f.left, f.top, rectWidth(f), rectHeight(f), TRUE);
    });
}
