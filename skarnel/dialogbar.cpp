// Dialog bars: the list of bar windows in the control block, each bar's frame
// window and its private record copy, the panels made from the host's window
// classes, and moving, resizing and closing a bar with the mouse.
#include "skarnel/dialogbar.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "skarnel/internal.h"
#include "skarnel/toolbar.h"

using namespace skarnel;

namespace {

// Runs each dialog bar as a pair of windows: a pop-up frame owned by the host and, inside it, a
// child whose user data points to a heap copy of the caller's record. XDialog_Create makes both;
// the copy and the item panels are made during WM_CREATE, then the bar joins the list in pCtrl,
// and WM_DESTROY undoes this. A press fills the shared gDrag, moves change the drawn outline, and
// the release writes it to the record and the window. Many other messages go on to the procedure
// held in the record. The store and load functions turn records into little-endian bytes and back.
constexpr char kSource[] = "DorvikDIALOGBAR";
constexpr char kBarClass[] = "XDialogBar#@@@02#";
constexpr char kFrameClass[] = "XDocking#@@@03#";
// A record whose item count goes beyond this is taken as damaged.
constexpr int kMaxItems = 1000;
constexpr int kRecordBytes = static_cast<int>(sizeof(XDialogInfo));
// Edges never come closer than this while dragged.
constexpr int kMinEdgeGap = 12;

// The drag state all dialog bars share: only one is moved or sized at a time.
struct Drag {
    // Set from the press until the release or the loss of capture; null means no drag runs.
    HWND bar = nullptr;
    bool moving = false;
    // In client coordinates of the bar, while the outline is in screen coordinates with inclusive
    // edges.
    POINT press{};
    RECT outline{};
    int mode = 0;  // the hit zone of the press: edges (1 top, 2 bottom, 4 left, 8 right) or 16 close box
};
Drag gDrag;
// The zone last tested. It chooses the cursor, and a press copies it into gDrag.mode.
int gZone = 0;

// Frame rectangles here hold their last pixel, not one past it: left 10 and right 109 make a width
// of 100. Rectangles from GetWindowRect must go through frameRect before they are used with these
// two.
int width(const RECT& r) { return r.right - r.left + 1; }
int height(const RECT& r) { return r.bottom - r.top + 1; }

// Such an item gets no panel of its own and asks for the caption on top.
bool isCotation(const XDialogItemInfo& item) { return std::strcmp(item.className, "classcotation") == 0; }

// Caption side: the flags decide, else the shape (higher than wide: on top).
bool captionOnTop(uint32_t flags, int w, int h)
{
    // Tested first, so the left caption wins when both flags are set.
    if (flags & XDB_CAPTION_LEFT)
        return false;
    if (flags & XDB_CAPTION_TOP)
        return true;
    // The comparison is strict: a square bar gets its caption on the left.
    return w < h;
}

// The caption side takes 14 pixels and each other side 3. allowance is the sum of opposite sides:
// 3 + 3 = 6 across and 14 + 3 = 17 down with the caption on top. The two must change together.
POINT contentOrigin(bool top) { return top ? POINT{3, 14} : POINT{14, 3}; }
SIZE allowance(bool top) { return top ? SIZE{6, 17} : SIZE{17, 6}; }

// Measures from the content origin to the furthest right and bottom item edges, so gaps count:
// items at x 0 and x 60, each 40 wide, give 100. A record without items gets a fixed size, which
// keeps its frame visible.
SIZE contentSize(const XDialogInfo& r)
{
    if (r.itemCount <= 0 || !r.items)
        return {100, 40};
    SIZE s{0, 0};
    for (int i = 0; i < r.itemCount; ++i) {
        const XDialogItemInfo& it = r.items[i];
        s.cx = std::max<LONG>(s.cx, it.x + it.width);
        s.cy = std::max<LONG>(s.cy, it.y + it.height);
    }
    return s;
}

// Gives the caption flags as onCreate will leave them, for a record that has not been through it
// yet. The record itself is not changed.
uint32_t effectiveFlags(const XDialogInfo& r)
{
    uint32_t flags = r.flags;
    for (int i = 0; i < r.itemCount && r.items; ++i)
        if (isCotation(r.items[i]))
            flags |= XDB_CAPTION_TOP;
    return flags;
}

// Gives -1 when there is no control block. The two list edits below use pCtrl unchecked, so their
// callers test pCtrl or this index first.
int barIndex(HWND bar) { return pCtrl ? windowListIndex(pCtrl->dialogBars, pCtrl->dialogBarCount, bar) : -1; }

bool listAppend(HWND bar) { return windowListAppend(&pCtrl->dialogBars, &pCtrl->dialogBarCount, bar, kSource); }

void listRemove(int index) { windowListRemove(&pCtrl->dialogBars, &pCtrl->dialogBarCount, index, kSource); }

const BarList<XDialogInfo> kBars{&XControl::dialogBars, &XControl::dialogBarCount, XDialog_Record, kSource};
// Needed here for XDialog_SetVisible, which may hand the focus to a toolbar.
const BarList<XToolBarInfo> kToolbars{&XControl::toolbars, &XControl::toolbarCount, XToolBar_Record, kSource};

// The window's pointer is cleared before anything is freed, so a later message finds no record and
// a second call does nothing. The items go before the record because their pointer lives in it.
void freeCopy(HWND bar)
{
    XDialogInfo* r = XDialog_Record(bar);
    if (!r)
        return;
    SetWindowLongPtr(bar, GWLP_USERDATA, 0);
    if (r->items)
        AllocPtr2_(&r->items, 0, 0, kSource, __LINE__);
    AllocPtr2_(&r, 0, 0, kSource, __LINE__);
}

// The host's procedure sees the message, but its result is dropped: it cannot replace the bar's
// own answer.
void hostProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (XDialogInfo* r = XDialog_Record(bar); r && r->proc)
        CallWindowProc(r->proc, bar, msg, wParam, lParam);
}

// Turns a short class name into the registered one, "classstamp" into "VelmoraStampClass". A name
// without an alias comes back as the same pointer, which onCreate relies on to tell whether to
// rewrite it.
const char* resolveAlias(const char* name)
{
    static const struct {
        const char* alias;
        const char* full;
    } kAliases[] = {{"classlayer", "VelmoraLayerClass"},
                    {"classaidenum", "VelmoraAideNumClass"},
                    {"classstamp", "VelmoraStampClass"},
                    {"classsources2", "VelmoraSources2Class"}};
    for (const auto& a : kAliases)
        if (std::strcmp(name, a.alias) == 0)
            return a.full;
    return name;
}

// Builds the bar's own copy of the record, then its panels. A result of -1 makes the window
// creation fail, which XDialog_Create sees as a null bar.
LRESULT onCreate(HWND bar, const XDialogInfo* given)
{
    if (!given || given->itemCount < 0 || given->itemCount > kMaxItems || (given->itemCount && !given->items))
        return errorBox(kSource, __LINE__), -1;
    XDialogInfo* r = nullptr;
    if (!AllocPtr2_(&r, 0, kRecordBytes, kSource, __LINE__))
        return errorBox(kSource, __LINE__), -1;
    *r = *given;
    // The copied pointer still belongs to the caller; it is cleared so that the allocation below
    // starts from nothing and the bar never frees the caller's array.
    r->items = nullptr;
    r->name[sizeof r->name - 1] = 0;
    const int itemBytes = r->itemCount * static_cast<int>(sizeof(XDialogItemInfo));
    if (r->itemCount) {
        if (!AllocPtr2_(&r->items, 0, itemBytes, kSource, __LINE__)) {
            AllocPtr2_(&r, 0, 0, kSource, __LINE__);
            return errorBox(kSource, __LINE__), -1;
        }
        std::memcpy(r->items, given->items, static_cast<size_t>(itemBytes));
    }
    // Stored before the panels are made, so that messages arriving during their creation, and
    // hostProc below, already find the record.
    SetWindowLongPtr(bar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(r));
    if (r->flags & XDB_FLOATING)
        r->flags |= XDB_HAS_FLOAT;
    // Copies the bits four places above the XTB_CAN_ flags down onto them. It can only add
    // permissions; those already set stay.
    r->flags |= (r->flags >> 4) & (XTB_CAN_TOP | XTB_CAN_BOTTOM | XTB_CAN_LEFT | XTB_CAN_RIGHT);
    SIZE fs;
    XDialog_GetFrameSize(r, &fs);
    for (int i = 0; i < r->itemCount; ++i) {
        XDialogItemInfo& it = r->items[i];
        it.className[sizeof it.className - 1] = 0;
        // An item without a class gets no panel, though contentSize still counts its rectangle.
        if (!it.className[0])
            continue;
        if (isCotation(it)) {
            // The host draws this content itself, under a caption on top.
            r->flags |= XDB_CAPTION_TOP;
            continue;
        }
        const char* full = resolveAlias(it.className);
        // Compares pointers, not text: without an alias, full is className itself and must not be
        // printed onto itself.
        if (full != it.className)
            std::snprintf(it.className, sizeof it.className, "%s", full);
    }
    // Worked out only after the first pass, because an item anywhere in the list may have set
    // XDB_CAPTION_TOP, which can move the origin for the panels before it too. With the caption on
    // top, an item at (0, 0) lands at (3, 14).
    const POINT org = contentOrigin(captionOnTop(r->flags, fs.cx, fs.cy));
    for (int i = 0; i < r->itemCount; ++i) {
        const XDialogItemInfo& it = r->items[i];
        if (!it.className[0] || isCotation(it))
            continue;
        HWND panel = CreateWindowEx(0, it.className, "", it.style | WS_CHILD | WS_VISIBLE, it.x + org.x, it.y + org.y,
                                    it.width, it.height, bar, reinterpret_cast<HMENU>(static_cast<INT_PTR>(it.id)),
                                    Skarnel_Instance(), nullptr);
        if (!panel) {
            errorBox(kSource, __LINE__);
            // Panels already made are children of the bar and go with it. With the record gone,
            // the host's procedure gets no WM_DESTROY for a bar whose WM_INITDIALOG it never
            // received.
            freeCopy(bar);
            return -1;
        }
        SendMessage(panel, WM_SETFONT, reinterpret_cast<WPARAM>(res.smallFont), TRUE);
    }
    // Sent once the panels exist, so the host can reach them by id. The bar is not in the list
    // yet: XDialog_Create appends it after this returns.
    hostProc(bar, WM_INITDIALOG, 0, 0);
    return 0;
}

// Draws into a memory bitmap and copies it over in one go, so the fill is never seen without the
// frame on top of it.
void paint(HWND bar)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    XDialogInfo* r = XDialog_Record(bar);
    if (!dc || !r) {
        // Needed even when nothing is drawn: without it the area stays invalid and WM_PAINT keeps
        // coming.
        EndPaint(bar, &ps);
        return;
    }
    RECT client{};
    GetClientRect(bar, &client);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP canvas =
        mem ? CreateCompatibleBitmap(dc, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1)) : nullptr;
    // Doubles as the success test: it is null when the memory context, the bitmap or the selection
    // failed.
    HGDIOBJ old = canvas ? SelectObject(mem, canvas) : nullptr;
    if (!old) {
        errorBox(kSource, __LINE__);
    } else {
        FillRect(mem, &client, res.lightGray);
        const RECT frame{0, 0, client.right - 1, client.bottom - 1};
        XBar_DrawFrame(&frame, mem, r->flags);
        BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
        // The bitmap has to leave the context before DeleteObject, which cannot delete a selected
        // one.
        SelectObject(mem, old);
    }
    if (canvas)
        DeleteObject(canvas);
    if (mem)
        DeleteDC(mem);
    EndPaint(bar, &ps);
}

// The hit zone of a client point: 16 close box, else edge bits of a resizable bar.
int hitZone(HWND bar, const XDialogInfo& r, POINT p)
{
    const RECT& f = r.frame;
    // The close box is 12 pixels square, at the left end under a left caption and at the right end
    // under one on top. For a frame from 0 to 99, x0 is 99 - 11 = 88 and the box covers 88 to 99.
    int x0 = 0;
    if (!(r.flags & XDB_CAPTION_LEFT) && ((r.flags & XDB_CAPTION_TOP) || (f.right - f.left) < (f.bottom - f.top)))
        x0 = (f.right - f.left) - 11;
    // Tested before the edges, so that the box wins over a corner it overlaps and also works on
    // bars that cannot be resized.
    if (p.x >= x0 && p.x < x0 + 12 && p.y < 12)
        return 16;
    if (!(r.flags & XDB_RESIZABLE) || (r.flags & (XTB_POPUP | XTB_PALETTE)))
        return 0;
    // The client rectangle's right and bottom are one past the last pixel, so the tests below give
    // five-pixel strips on each side. In a client area of 100 by 60, the point (97, 57) lies
    // beyond 94 and 54 and gives 8 | 2 = 10, the bottom right corner.
    RECT c{};
    GetClientRect(bar, &c);
    int zone = 0;
    if (p.y < 5)
        zone |= 1;
    if (p.x < 5)
        zone |= 4;
    if (p.x > c.right - 6)
        zone |= 8;
    if (p.y > c.bottom - 6)
        zone |= 2;
    return zone;
}

// Opposite corners share a cursor: top left (5) and bottom right (10) get the same diagonal. The
// close box (16) and the bar's inside (0) get the arrow.
LPCSTR zoneCursor(int zone)
{
    if (zone & 1)
        return (zone & 4) ? IDC_SIZENWSE : (zone & 8) ? IDC_SIZENESW : IDC_SIZENS;
    if (zone & 2)
        return (zone & 4) ? IDC_SIZENESW : (zone & 8) ? IDC_SIZENWSE : IDC_SIZENS;
    if (zone & (4 | 8))
        return IDC_SIZEWE;
    return IDC_ARROW;
}

LRESULT onSetCursor(HWND bar, HWND under, UINT hitTest, UINT mouseMsg)
{
    XDialogInfo* r = XDialog_Record(bar);
    // When the pointer is over a panel, the default handling applies instead of the bar's zones.
    if (!r || under != bar)
        return DefWindowProc(bar, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hitTest, mouseMsg));
    gZone = 0;
    if (!gDrag.bar) {
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(bar, &p);
        gZone = hitZone(bar, *r, p);
    }
    SetCursor(LoadCursor(nullptr, zoneCursor(gZone)));
    // A nonzero answer tells the system that the cursor is set, so it does not put another one in
    // its place.
    return 1;
}

// Calls come in pairs: a rectangle that was drawn is passed again unchanged to take it off, before
// gDrag.outline changes or the drag ends. An unpaired call would leave a trace on the screen.
void outline(const RECT& o) { XControl_DrawDragFrame(o.left, o.top, o.right, o.bottom, 1); }

// Converts the window rectangle to the inclusive edges used by the record: a frame at 10 that is
// 100 wide reads as right 110 and becomes 109.
RECT frameRect(HWND bar)
{
    RECT w{};
    GetWindowRect(GetParent(bar), &w);
    --w.right;
    --w.bottom;
    return w;
}

// Sizes the bar to fill its frame. The panels are not moved here; the host's procedure hears of
// the new size through the bar's WM_SIZE.
void placeFrame(HWND bar, const RECT& f)
{
    HWND frame = GetParent(bar);
    if (!IsWindow(bar) || !IsWindow(frame)) {
        errorBox(kSource, __LINE__);
        return;
    }
    SetWindowPos(bar, nullptr, 0, 0, width(f), height(f), SWP_NOZORDER | SWP_NOACTIVATE);
    MoveWindow(frame, f.left, f.top, width(f), height(f), TRUE);
}

void onPress(HWND bar, XDialogInfo* r, POINT p)
{
    gZone = hitZone(bar, *r, p);
    gDrag.bar = bar;
    SetCapture(bar);
    if (gZone == 0) {
        gDrag.moving = true;
        gDrag.press = p;
        // Taken afresh from the window, because onMove offsets this rectangle for the whole drag.
        r->frame = frameRect(bar);
        gDrag.outline = r->frame;
        // Pending painting is done before the outline is drawn; painted later, it would wipe out
        // part of the outline and upset the next paired call.
        UpdateWindow(bar);
        outline(gDrag.outline);
        return;
    }
    gDrag.mode = gZone;
    // The close box draws no outline; it acts on release.
    if (gZone != 16) {
        gDrag.outline = frameRect(bar);
        outline(gDrag.outline);
    }
}

void onMove(HWND bar, XDialogInfo* r, POINT p, WPARAM keys, LPARAM lParam)
{
    if (gDrag.bar != bar) {
        hostProc(bar, WM_MOUSEMOVE, keys, lParam);
        return;
    }
    if (gDrag.moving) {
        outline(gDrag.outline);
        // Starts again from the frame at the press instead of the last outline, so steps do not
        // add up. The window stays put until the release, which keeps client points comparable:
        // pressed at (20, 8) and now at (50, 28), the outline is the frame shifted by (30, 20).
        gDrag.outline = r->frame;
        OffsetRect(&gDrag.outline, p.x - gDrag.press.x, p.y - gDrag.press.y);
        outline(gDrag.outline);
        return;
    }
    if (gDrag.mode == 0 || gDrag.mode == 16)
        return;
    // Edges are set in screen coordinates, like the outline itself.
    POINT s = p;
    ClientToScreen(bar, &s);
    outline(gDrag.outline);
    RECT& o = gDrag.outline;
    // Each edge is judged alone, so a corner can follow on one axis while the other is held. An
    // edge that would come too close keeps its last place: with bottom at 200, top can reach 187
    // but not 188.
    if ((gDrag.mode & 1) && o.bottom - s.y > kMinEdgeGap)
        o.top = s.y;
    if ((gDrag.mode & 2) && s.y - o.top > kMinEdgeGap)
        o.bottom = s.y;
    if ((gDrag.mode & 4) && o.right - s.x > kMinEdgeGap)
        o.left = s.x;
    if ((gDrag.mode & 8) && s.x - o.left > kMinEdgeGap)
        o.right = s.x;
    outline(gDrag.outline);
}

void onRelease(HWND bar, XDialogInfo* r, WPARAM keys, LPARAM lParam)
{
    if (gDrag.bar != bar) {
        hostProc(bar, WM_LBUTTONUP, keys, lParam);
        return;
    }
    const Drag d = gDrag;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this bar; with the drag
    // still set, that handler would draw the outline once more. The work below uses the copy.
    gDrag = Drag{};
    ReleaseCapture();
    if (d.moving) {
        outline(d.outline);
        r->frame = d.outline;
        HWND frame = GetParent(bar);
        if (!IsWindow(frame))
            errorBox(kSource, __LINE__);
        else
            SetWindowPos(frame, nullptr, r->frame.left, r->frame.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (d.mode == 16) {
        // The host is told and decides; nothing is closed here. Its answer may delete the bar and
        // free the record, so r must not be used after this call.
        XControl_NotifyHost(XNOTIFY_BAR_CLOSED, r->type, nullptr, 0);
    } else if (d.mode) {
        outline(d.outline);
        r->frame = d.outline;
        if (r->itemCount == 1 && r->items) {
            // A bar with a single item gives it the whole inside of the new frame. With the
            // caption on top, a frame from 100 to 299 and the item at x 0, its width becomes 299 -
            // 0 - 100 - 6 + 1 = 194, the 200 of the frame less the allowance of 6.
            const SIZE a = allowance(captionOnTop(r->flags, width(r->frame), height(r->frame)));
            XDialogItemInfo& it = r->items[0];
            // An outline narrower than the caption allowance leaves an empty panel, not a negative one.
            it.width = std::max<int32_t>(0, r->frame.right - it.x - r->frame.left - a.cx + 1);
            it.height = std::max<int32_t>(0, r->frame.bottom - it.y - r->frame.top - a.cy + 1);
        }
        // The record already holds the new sizes when this sends WM_SIZE on to the host's
        // procedure.
        placeFrame(bar, r->frame);
    } else {
        return;
    }
    gZone = 0;
    // The bar may have been closed by the host's answer.
    if (IsWindow(bar) && XDialog_Record(bar)) {
        // Taken out and added again because the bar's place or size may have changed.
        XTooltip_RemoveTools(bar, 0);
        XTooltip_AddTools(bar, 0);
    }
}

// The casts keep the sign: while the mouse is captured, points left of or above the bar are
// negative. A low word of 0xFFFB is -5, not 65531.
POINT clientPoint(LPARAM lParam) { return {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))}; }

LRESULT CALLBACK XDialog_WndProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (pCtrl && pCtrl->tooltipsOn && msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)
        XTooltip_Relay(bar, msg, wParam, lParam);
    // Null until onCreate has stored the copy and again after freeCopy, hence the tests in the
    // cases below.
    XDialogInfo* r = XDialog_Record(bar);
    switch (msg) {
    case WM_CREATE:
        return onCreate(bar, static_cast<const XDialogInfo*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams));
    case WM_DESTROY: {
        // The host's procedure is called while the record still exists, and the copy is freed
        // last.
        hostProc(bar, WM_DESTROY, 0, 0);
        if (gDrag.bar == bar)
            gDrag = Drag{};
        // A bar destroyed along with its owner leaves no stale entry behind.
        if (int i = barIndex(bar); i >= 0)
            listRemove(i);
        freeCopy(bar);
        return 0;
    }
    case WM_PAINT: paint(bar); return 0;
    case WM_SETCURSOR: return onSetCursor(bar, reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_CTLCOLORSTATIC:
        // The text background has to match the light gray brush returned below, or static text
        // would stand in boxes of another colour.
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(192, 192, 192));
        return reinterpret_cast<LRESULT>(res.lightGray);
    case WM_LBUTTONDOWN:
    // The class asks for double clicks, so the second of two quick presses arrives under this
    // message; it starts a drag like the first.
    case WM_LBUTTONDBLCLK:
        if (r)
            onPress(bar, r, clientPoint(lParam));
        return 0;
    case WM_MOUSEMOVE:
        if (r)
            onMove(bar, r, clientPoint(lParam), wParam, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (r)
            onRelease(bar, r, wParam, lParam);
        return 0;
    case WM_CAPTURECHANGED:
        // A drag whose capture was taken away ends where it stands.
        if (gDrag.bar == bar && reinterpret_cast<HWND>(lParam) != bar) {
            if (gDrag.mode != 16 && (gDrag.moving || gDrag.mode))
                outline(gDrag.outline);
            gDrag = Drag{};
            gZone = 0;
        }
        break;
    // The bar's name becomes the host's status text when a tooltip shows. The message then goes on
    // to the host's procedure as well.
    case WM_NOTIFY:
        if (r && lParam && reinterpret_cast<NMHDR*>(lParam)->code == TTN_SHOW)
            XControl_NotifyHost(XNOTIFY_STATUS_TEXT, reinterpret_cast<LONG_PTR>(r->name), nullptr, 0);
        break;
    default: break;
    }
    // Both the host's procedure and the default handling run for messages that get here; the
    // default's result is the one returned.
    if (r)
        hostProc(bar, msg, wParam, lParam);
    return DefWindowProc(bar, msg, wParam, lParam);
}

// Can be called for each new bar: a class that is already known counts as success. The redraw
// styles repaint the whole bar on a size change, as its frame is drawn along the edges.
bool registerClass()
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoEx(Skarnel_Instance(), kBarClass, &wc))
        return true;
    wc = WNDCLASSEX{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = XDialog_WndProc;
    wc.hInstance = Skarnel_Instance();
    wc.lpszClassName = kBarClass;
    return RegisterClassEx(&wc) != 0;
}

// Little-endian field writer and reader of the stored records.
struct Writer {
    // Moves on with each field, so the order of calls is the stored layout. The caller provides
    // room for a whole record.
    unsigned char* p;
    // Shifts make the byte order independent of the machine: 0x01020304 is stored as 04 03 02 01.
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            *p++ = static_cast<unsigned char>(v >> (8 * i));
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void bytes(const void* src, size_t n)
    {
        std::memcpy(p, src, n);
        p += n;
    }
    void rect(const RECT& r) { i32(r.left), i32(r.top), i32(r.right), i32(r.bottom); }
};
struct Reader {
    const unsigned char* p;
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(*p++) << (8 * i);
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    void bytes(void* dst, size_t n)
    {
        std::memcpy(dst, p, n);
        p += n;
    }
    RECT rect()
    {
        RECT r;
        // The comma operator fixes the order of the reads from left to right, matching
        // Writer::rect.
        r.left = i32(), r.top = i32(), r.right = i32(), r.bottom = i32();
        return r;
    }
};

}  // namespace

// The class is checked first because the user data of another kind of window is not a record. The
// result belongs to the bar and is valid until the bar is destroyed.
XDialogInfo* XDialog_Record(HWND bar)
{
    if (!bar || !IsWindow(bar))
        return nullptr;
    char cls[32] = {};
    GetClassName(bar, cls, sizeof cls);
    if (std::strcmp(cls, kBarClass) != 0)
        return nullptr;
    return reinterpret_cast<XDialogInfo*>(GetWindowLongPtr(bar, GWLP_USERDATA));
}

void XDialog_GetFrameSize(const XDialogInfo* record, SIZE* size)
{
    if (!record || !size)
        return;
    const SIZE c = contentSize(*record);
    const RECT& f = record->frame;
    const uint32_t flags = effectiveFlags(*record);
    // Without a caption flag the placed frame's shape decides, else the content's.
    const bool top = f.left == XDB_UNPLACED ? captionOnTop(flags, c.cx, c.cy)
                                            : captionOnTop(flags, f.right - f.left, f.bottom - f.top);
    // An unplaced record without caption flags and with one item of 200 by 50 at (0, 0) is wider
    // than high, so its caption goes left and the frame is 217 by 56.
    const SIZE a = allowance(top);
    *size = {c.cx + a.cx, c.cy + a.cy};
}

HWND XDialog_Create(HWND host, XDialogInfo* record)
{
    // The same checks as in onCreate, made here before a frame window exists.
    if (!pCtrl || !record || record->itemCount < 0 || record->itemCount > kMaxItems ||
        (record->itemCount && !record->items))
        return errorBox(kSource, __LINE__), nullptr;
    if (!registerClass())
        return errorBox(kSource, __LINE__), nullptr;
    SIZE fs;
    XDialog_GetFrameSize(record, &fs);
    // An unplaced bar goes five pixels inside the host's client corner. The place is written into
    // the caller's record before the bar copies it, so both hold the same frame.
    if (record->frame.left == XDB_UNPLACED) {
        POINT o{0, 0};
        ClientToScreen(host, &o);
        record->frame = {o.x + 5, o.y + 5, o.x + 5 + fs.cx - 1, o.y + 5 + fs.cy - 1};
    }
    char name[sizeof record->name];
    // The precision stops the read at the end of the field, even if the caller's name has no
    // terminator.
    std::snprintf(name, sizeof name, "%.*s", static_cast<int>(sizeof name - 1), record->name);
    const RECT& f = record->frame;
    HWND frame = CreateWindowEx(0, kFrameClass, name, WS_POPUP, f.left, f.top, width(f), height(f), host, nullptr,
                                Skarnel_Instance(), nullptr);
    if (!frame)
        return errorBox(kSource, __LINE__), nullptr;
    // The caption's tooltip reads its text from the bar window, so the bar carries the name too.
    HWND bar = CreateWindowEx(0, kBarClass, name, WS_CHILD, 0, 0, fs.cx, fs.cy, frame,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(record->type)), Skarnel_Instance(), record);
    if (!bar) {
        DestroyWindow(frame);
        return errorBox(kSource, __LINE__), nullptr;
    }
    if (!listAppend(bar)) {
        // The bar is a child of the frame and goes with it; its WM_DESTROY frees the record copy.
        DestroyWindow(frame);
        return errorBox(kSource, __LINE__), nullptr;
    }
    if (record->visible == 1) {
        ShowWindow(frame, SW_SHOWNOACTIVATE);
        ShowWindow(bar, SW_SHOW);
    }
    XTooltip_AddTools(bar, 0);
    return bar;
}

int XDialog_Delete(HWND bar)
{
    const int i = barIndex(bar);
    XDialogInfo* r = XDialog_Record(bar);
    if (i < 0 || !r)
        return 0;
    // Removed before the windows go, so the host's procedure no longer finds the bar in the list
    // during WM_DESTROY, and that handler has no entry left to remove.
    listRemove(i);
    XTooltip_RemoveTools(bar, 0);
    if (r->flags & XDB_FLOATING)
        DestroyWindow(GetParent(bar));
    else
        DestroyWindow(bar);
    return 1;
}

int XDialog_DeleteAll(void) { return deleteAllBars(kBars, XDialog_Delete); }

int XDialog_GetInfo(XDialogInfo* out) { return copyBarRecords(kBars, out, __LINE__); }

// The value 1 shows the bar and any other hides it; the value is kept in the record as given.
// Returns 0 when the window is not a dialog bar.
int XDialog_SetVisible(HWND bar, int visible)
{
    XDialogInfo* r = XDialog_Record(bar);
    if (!r || !pCtrl)
        return 0;
    r->visible = visible;
    HWND frame = GetParent(bar);
    if (visible == 1) {
        ShowWindow(frame, SW_SHOWNOACTIVATE);
        ShowWindow(bar, SW_SHOW);
        return 1;
    }
    // The focus goes to another floating bar rather than to nowhere.
    HWND next = nullptr;
    // The first match is kept, so a floating dialog bar is preferred to a toolbar. If neither loop
    // finds one, the focus is left alone.
    forEachBar(kBars, [&](HWND other, XDialogInfo* o) {
        if (!next && other != bar && o->visible && (o->flags & XDB_FLOATING))
            next = other;
    });
    forEachBar(kToolbars, [&](HWND other, XToolBarInfo* t) {
        if (!next && t->visible && (t->flags & XTB_FLOATING))
            next = other;
    });
    if (next)
        SetFocus(next);
    ShowWindow(bar, SW_HIDE);
    ShowWindow(frame, SW_HIDE);
    return 1;
}

// Answers from the record, not from the window's actual state.
BOOL XDialog_IsVisible(HWND bar)
{
    const XDialogInfo* r = XDialog_Record(bar);
    return r ? r->visible : 0;
}

void XDialog_AllEnable(int enable)
{
    // Disabling the frame is enough to keep the mouse and keyboard from the bar and panels inside
    // it.
    forEachBar(kBars, [&](HWND bar, XDialogInfo*) { EnableWindow(GetParent(bar), enable); });
}

void XDialog_AllRedraw(void)
{
    forEachBar(kBars, [](HWND bar, XDialogInfo* r) {
        // No erase is asked for, because paint covers the whole client area itself.
        if (r->visible)
            InvalidateRect(bar, nullptr, FALSE);
    });
}

// Moves each bar into a new frame that belongs to the given owner; the bar window, its record and
// its panels live on.
void XDialog_ChangeAllParentWindowOwner(HWND owner)
{
    if (!pCtrl)
        return;
    for (int i = 0; i < pCtrl->dialogBarCount; ++i) {
        HWND bar = pCtrl->dialogBars[i];
        XDialogInfo* r = XDialog_Record(bar);
        if (!r)
            continue;
        const RECT& f = r->frame;
        HWND frame = CreateWindowEx(0, kFrameClass, r->name, WS_POPUP | (r->visible ? WS_VISIBLE : 0), f.left, f.top,
                                    width(f), height(f), owner, nullptr, Skarnel_Instance(), nullptr);
        if (!frame) {
            errorBox(kSource, __LINE__);
            return;
        }
        // Read before SetParent, after which GetParent gives the new frame. The old frame is
        // destroyed only once the bar is out of it, or the bar would go too.
        HWND old = GetParent(bar);
        SetParent(bar, frame);
        if (old)
            DestroyWindow(old);
    }
}

// Width and height are those of the content. In flags, bit 2 leaves the left and top edges as they
// are and bit 1 the right and bottom ones.
void XDialog_ChangeSize(HWND bar, int x, int y, int width, int height, int flags)
{
    XDialogInfo* r = XDialog_Record(bar);
    if (!r || !IsWindow(GetParent(bar))) {
        errorBox(kSource, __LINE__);
        return;
    }
    RECT& f = r->frame;
    if (!(flags & 2)) {
        f.left = x;
        f.top = y;
    }
    if (!(flags & 1)) {
        const SIZE a = allowance(captionOnTop(r->flags, width, height));
        f.right = f.left + width + a.cx;
        f.bottom = f.top + height + a.cy;
    }
    placeFrame(bar, f);
}

// Gives the point in the bar where item coordinates start, by the shape of the frame when no flag
// decides. On a null argument or another kind of window, the origin is left untouched.
void XDialog_GetClientOrg(HWND bar, POINT* origin)
{
    const XDialogInfo* r = XDialog_Record(bar);
    if (!r || !origin)
        return;
    *origin = contentOrigin(captionOnTop(r->flags, r->frame.right - r->frame.left, r->frame.bottom - r->frame.top));
}

void XDialog_KeepInside(void)
{
    const FreeArea area;
    if (!area.valid())
        return;
    // A return inside the lambda goes on to the next bar. The record's own rectangle is handed
    // over, and the frame is moved to it only when keepInside answers true.
    forEachBar(kBars, [&](HWND bar, XDialogInfo* r) {
        if (!(r->flags & XDB_FLOATING))
            return;
        RECT& f = r->frame;
        if (!area.keepInside(bar, &f))
            return;
        if (HWND frame = GetParent(bar))
            MoveWindow(frame, f.left, f.top, width(f), height(f), TRUE);
    });
}

// Writes fields one by one, so the stored form does not depend on padding or pointer size. Neither
// the items pointer nor proc is written, only the item count; items are stored separately by
// XDialogItem_StoreRecord.
void XDialog_StoreRecord(const XDialogInfo& r, unsigned char* out)
{
    Writer w{out};
    w.i32(r.visible), w.i32(r.type), w.u32(r.flags);
    w.bytes(r.name, sizeof r.name);
    w.i32(r.itemCount), w.u32(0);
    w.rect(r.reserved), w.rect(r.frame);
    w.u32(0);
    w.bytes(r.reserved2, sizeof r.reserved2);
}

// Must read in the order XDialog_StoreRecord writes. The result has an item count but no items and
// no procedure: the caller has to attach the items first, since XDialog_Create refuses a count
// without an array.
void XDialog_LoadRecord(const unsigned char* in, XDialogInfo* r)
{
    Reader rd{in};
    *r = XDialogInfo{};
    r->visible = rd.i32(), r->type = rd.i32(), r->flags = rd.u32();
    rd.bytes(r->name, sizeof r->name);
    r->name[sizeof r->name - 1] = 0;
    r->itemCount = rd.i32();
    // Skips the zero written after the count; the one after the frame is skipped the same way.
    rd.u32();
    r->reserved = rd.rect();
    r->frame = rd.rect();
    rd.u32();
    rd.bytes(r->reserved2, sizeof r->reserved2);
}

void XDialogItem_StoreRecord(const XDialogItemInfo& it, unsigned char* out)
{
    Writer w{out};
    w.i32(it.id), w.u32(it.style), w.i32(it.x), w.i32(it.y), w.i32(it.width), w.i32(it.height);
    w.bytes(it.className, sizeof it.className);
}

void XDialogItem_LoadRecord(const unsigned char* in, XDialogItemInfo* it)
{
    Reader rd{in};
    it->id = rd.i32(), it->style = rd.u32(), it->x = rd.i32(), it->y = rd.i32();
    it->width = rd.i32(), it->height = rd.i32();
    rd.bytes(it->className, sizeof it->className);
    // Stored bytes may fill the whole field, and the class name is later compared as a C string.
    it->className[sizeof it->className - 1] = 0;
}
