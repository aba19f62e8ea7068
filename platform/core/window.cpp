// Window classes and windows: creation and destruction, the window tree and
// z-order, positions and sizes, styles, texts, window longs and properties.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/backend/backend.h"
#include "platform/core/state.h"
#include "platform/winsvc.h"

namespace vplat {

// One shared state object lives behind this pointer. resetCore empties it in place instead of
// replacing it, so references obtained from core() still refer to the same object after a reset.
CoreState* gCoreState = nullptr;

// Creates the state on the first call and returns that same object on later ones. The check is a
// plain null test without a lock.
CoreState& makeCore()
{
    if (!gCoreState)
        gCoreState = new CoreState;
    return *gCoreState;
}

// The last successful lookup, kept as a pair. Both halves must be cleared before the window is
// deleted, which ncDestroyTree does; otherwise the pair would keep a dangling pointer.
HWND gLastHandle = nullptr;
Window* gLastWindow = nullptr;

// The map lookup behind a handle. A window marked destroyed counts as absent even if it is still
// in the map. Failed lookups leave the remembered pair alone, so it holds the last window that was
// found.
Window* lookUpWindow(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& map = core().windows;
    auto it = map.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == map.end() || it->second->destroyed)
        return nullptr;
    gLastHandle = hwnd;
    gLastWindow = it->second;
    return it->second;
}

HWND handleOf(const Window* w) { return w ? w->handle : nullptr; }

const std::vector<Window*>& topLevelWindows() { return core().topLevels; }

// Climbs parent links, not owner links: a button in a dialog yields the dialog, and the dialog's
// own owner is not considered. Null in gives null out, which callers use to pass on a failed
// handle lookup.
Window* topLevelOf(Window* w)
{
    while (w && w->isChild())
        w = w->parent;
    return w;
}

// Class names compare without regard to case, so "BUTTON" and "Button" are the same class in
// registration, lookup and FindWindowEx.
static bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The tests run from specific to general, so their order matters. A tooltip, menu or combo list is
// a Popup whatever its styles say, and a topmost tool pop-up is caught before the caption test
// could make it a Dialog. After that a full caption with an owner means Dialog, no caption with an
// owner means Utility, and anything without an owner is Main.
WindowRole windowRole(const Window* top)
{
    const auto classIs = [top](const char* name) { return top->cls && sameName(top->cls->name, name); };
    if (classIs("tooltips_class32") || classIs("#32768") || classIs("ComboLBox"))
        return WindowRole::Popup;
    if ((top->style & WS_POPUP) && (top->exStyle & WS_EX_TOPMOST) && (top->exStyle & WS_EX_TOOLWINDOW))
        return WindowRole::Popup;
    if (top->isChild())
        return WindowRole::Main;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together, so the whole mask must match. A
    // plain nonzero test would take a window with just a border for a captioned one.
    if ((top->style & WS_CAPTION) == WS_CAPTION)
        return top->owner ? WindowRole::Dialog : WindowRole::Main;
    return top->owner ? WindowRole::Utility : WindowRole::Main;
}

// Finds the window that should have the keyboard on behalf of `top`. Utility and Popup windows
// pass it on to their owner's top-level window, step by step: a tooltip owned by a tool palette
// owned by the main window ends at the main window. A chain that runs out of owners gives null.
Window* keyboardHost(Window* top)
{
    while (top && (windowRole(top) == WindowRole::Utility || windowRole(top) == WindowRole::Popup))
        top = top->owner ? topLevelOf(top->owner) : nullptr;
    return top;
}

// Looks up a class by atom or by name. For a name, a class local to the given instance wins at
// once, then the first global class of that name, then the first match from any instance. So a
// program's own "Edit" hides a global "Edit" for that program, and a call with the wrong instance
// can still find a class.
WindowClass* findClass(const char* name, HINSTANCE instance)
{
    auto& classes = core().classes;
    if (!name)
        return nullptr;
    // A small integer in place of the pointer is an atom and must not be read as a string, so this
    // test comes before any name comparison.
    if (IS_INTRESOURCE(name)) {
        ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        for (auto& c : classes)
            if (c->atom == atom)
                return c.get();
        return nullptr;
    }
    WindowClass* global = nullptr;
    WindowClass* any = nullptr;
    for (auto& c : classes) {
        if (!sameName(c->name, name))
            continue;
        if (!c->global && c->instance == instance)
            return c.get();
        if (c->global && !global)
            global = c.get();
        if (!any)
            any = c.get();
    }
    return global ? global : any;
}

// ---- rectangles and geometry ----------------------------------------------

RECT nonClientInsets(DWORD style, DWORD exStyle, bool hasMenu, bool native)
{
    // Thickness of the non-client area on each side. For example, a WS_THICKFRAME window with a
    // caption and a menu, not native, gets SM_CXFRAME on all four sides, and its top also gets
    // SM_CYCAPTION plus SM_CYMENU. AdjustWindowRectEx grows a client rectangle by these amounts.
    RECT in{0, 0, 0, 0};
    auto add = [&in](int n) {
        in.left += n;
        in.top += n;
        in.right += n;
        in.bottom += n;
    };
    const bool child = (style & WS_CHILD) != 0;
    // A native frame is drawn outside the window's own rectangle, so border and caption take no
    // room here. Menu, inner edges and scroll bars are still counted, because they lie inside it
    // either way.
    if (!native) {
        // One frame kind applies, the thickest first. WS_CAPTION contains WS_DLGFRAME, so a
        // captioned window without a sizing border lands in the dialog frame branch and not in the
        // WS_BORDER one.
        if (style & WS_THICKFRAME)
            add(GetSystemMetrics(SM_CXFRAME));
        else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
            add(GetSystemMetrics(SM_CXDLGFRAME));
        else if (style & WS_BORDER)
            add(GetSystemMetrics(SM_CXBORDER));
        if ((style & WS_CAPTION) == WS_CAPTION)
            in.top += (exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    }
    if (hasMenu && !child)
        in.top += GetSystemMetrics(SM_CYMENU);
    if (exStyle & WS_EX_CLIENTEDGE)
        add(2);
    if (exStyle & WS_EX_STATICEDGE)
        add(1);
    if (style & WS_VSCROLL)
        in.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL)
        in.bottom += GetSystemMetrics(SM_CYHSCROLL);
    return in;
}

// Asks the window procedure for its client area through WM_NCCALCSIZE and stores the answer
// relative to the window's own corner. With rect (100,50)-(500,350) and an answer of
// (104,73)-(496,346), client becomes (4,23)-(396,296). It must run again after a size or frame
// change, as SetWindowPos does.
void computeClientRect(Window* w)
{
    // With wParam FALSE a handler expects a plain RECT. The first member of NCCALCSIZE_PARAMS is
    // the rgrc array, so the same address also serves as a pointer to rgrc[0].
    NCCALCSIZE_PARAMS p{};
    p.rgrc[0] = w->rect;
    p.rgrc[1] = w->rect;
    p.rgrc[2] = w->rect;
    callWindowProc(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&p));
    RECT c = p.rgrc[0];
    // Client relative to the window origin, never inverted.
    c.left -= w->rect.left;
    c.right -= w->rect.left;
    c.top -= w->rect.top;
    c.bottom -= w->rect.top;
    LONG ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
    // Left and top are clamped first because right and bottom use them as lower limits. In a
    // window 10 wide, an answer of left 12 and right 5 becomes 10 and 10: an empty client area,
    // not an inverted one.
    c.left = std::clamp<LONG>(c.left, 0, std::max<LONG>(ww, 0));
    c.top = std::clamp<LONG>(c.top, 0, std::max<LONG>(wh, 0));
    c.right = std::clamp<LONG>(c.right, c.left, std::max<LONG>(ww, c.left));
    c.bottom = std::clamp<LONG>(c.bottom, c.top, std::max<LONG>(wh, c.top));
    w->client = c;
}

// Works in mutual recursion with windowScreenRect: this adds the client offset to the window's
// screen position, and that one asks for the client origin of the parent. The recursion ends at a
// top-level window, whose rect is already in screen coordinates.
POINT clientOriginOnScreen(const Window* w)
{
    RECT r = windowScreenRect(w);
    return {r.left + w->client.left, r.top + w->client.top};
}

// A child's rect is stored relative to its parent's client area, so moving a parent needs no
// update of its children. The screen position is worked out here on each call.
RECT windowScreenRect(const Window* w)
{
    RECT r = w->rect;
    if (w->isChild()) {
        POINT o = clientOriginOnScreen(w->parent);
        OffsetRect(&r, o.x, o.y);
    }
    return r;
}

RECT clientScreenRect(const Window* w)
{
    POINT o = clientOriginOnScreen(w);
    return {o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
}

// Offset of a window inside the surface of its top-level window, which children draw into. With
// `whole` it is the window's outer corner, otherwise its client corner. A child at (10,20) in a
// parent whose client starts at (4,23) gives (14,43) for the whole window.
POINT surfaceOffset(const Window* w, bool whole)
{
    const Window* top = topLevelOf(const_cast<Window*>(w));
    RECT tr = windowScreenRect(top);
    RECT wr = windowScreenRect(w);
    POINT p{wr.left - tr.left, wr.top - tr.top};
    if (!whole) {
        p.x += w->client.left;
        p.y += w->client.top;
    }
    return p;
}

// Stricter than IsWindowVisible: it also rejects a destroyed window anywhere on the parent chain
// and a minimized top-level window, which keeps WS_VISIBLE in its style. Owners are not looked at.
bool reallyVisible(const Window* w)
{
    for (; w; w = w->isChild() ? w->parent : nullptr) {
        if (!(w->style & WS_VISIBLE) || w->destroyed)
            return false;
        if (!w->isChild() && (w->style & WS_MINIMIZE))
            return false;
    }
    return true;
}

// Rectangle of a window in its top-level surface's coordinates.
static RECT rectInTop(const Window* w, bool whole)
{
    POINT o = surfaceOffset(w, whole);
    LONG cw = whole ? w->rect.right - w->rect.left : w->client.right - w->client.left;
    LONG ch = whole ? w->rect.bottom - w->rect.top : w->client.bottom - w->client.top;
    return {o.x, o.y, o.x + cw, o.y + ch};
}

// The part of a window that may be drawn, in top-level surface coordinates. It starts from the
// full rectangle, is cut to the client area of every ancestor, then loses what covering siblings
// and, on request, the window's own children take up. A window that is not really visible gives an
// empty region.
Region visibleRegion(const Window* w, bool whole, bool clipChildren)
{
    if (!reallyVisible(w))
        return Region();
    Region rgn(rectInTop(w, whole));
    // Ancestors' client areas, and siblings above any window of the chain
    // that clips its siblings.
    const Window* cur = w;
    while (cur->isChild()) {
        const Window* parent = cur->parent;
        rgn.intersect(rectInTop(parent, false));
        if (cur->style & WS_CLIPSIBLINGS) {
            // Children are stored topmost first, so the siblings before `cur` lie above it and
            // those after it lie below. With children A, B, C and cur = B, A is cut out and C is
            // not, since the loop stops at B.
            for (const Window* sib : parent->children) {
                if (sib == cur)
                    break;
                if (sib->style & WS_VISIBLE)
                    rgn.subtract(rectInTop(sib, true));
            }
        }
        cur = parent;
    }
    if (clipChildren) {
        for (const Window* c : w->children)
            if (c->style & WS_VISIBLE)
                rgn.subtract(rectInTop(c, true));
    }
    return rgn;
}

// ---- classes -----------------------------------------------------------------

VEXTERN_C ATOM RegisterClassEx(const WNDCLASSEX* wc)
{
    // Registers a class under the next free atom and returns that atom, or 0 on bad input or a
    // duplicate. The name and menu name are copied into strings, so the caller's structure may go
    // away afterwards.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc)
        return 0;
    auto& s = core();
    bool global = (wc->style & CS_GLOBALCLASS) != 0;
    for (auto& c : s.classes) {
        // Two classes may share a name if both are local and belong to different instances. As
        // soon as either one is global, the name clashes.
        if (!IS_INTRESOURCE(wc->lpszClassName) && sameName(c->name, wc->lpszClassName) &&
            (c->global || global || c->instance == wc->hInstance))
            return 0;  // already registered
    }
    auto c = std::make_unique<WindowClass>();
    c->atom = s.nextAtom++;
    c->name = IS_INTRESOURCE(wc->lpszClassName) ? std::string() : std::string(wc->lpszClassName);
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    // Negative extra sizes become 0, because they are used as byte counts for the class's and each
    // window's extra storage.
    c->clsExtra = std::max(0, wc->cbClsExtra);
    c->wndExtra = std::max(0, wc->cbWndExtra);
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->iconSmall = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName))
        c->menuName = wc->lpszMenuName;
    c->extra.assign(c->clsExtra, 0);
    c->global = global;
    ATOM atom = c->atom;
    s.classes.push_back(std::move(c));
    return atom;
}

// Widens the older structure and lets RegisterClassEx do the work. The small icon stays null
// through the zero initialization.
VEXTERN_C ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc)
        return 0;
    WNDCLASSEX ex{};
    ex.cbSize = sizeof ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassEx(&ex);
}

// Drops the class that findClass picks for this name and instance. Windows hold a raw pointer to
// their class, so it is refused while a living window still uses it.
VEXTERN_C BOOL UnregisterClass(LPCSTR className, HINSTANCE instance)
{
    auto& s = core();
    WindowClass* c = findClass(className, instance);
    if (!c)
        return FALSE;
    for (auto& [h, w] : s.windows)
        if (w->cls == c && !w->destroyed)
            return FALSE;  // still in use
    s.classes.erase(std::remove_if(s.classes.begin(), s.classes.end(),
                                   [c](const std::unique_ptr<WindowClass>& p) { return p.get() == c; }),
                    s.classes.end());
    return TRUE;
}

// Fills the structure from the stored class. The class name handed back is the caller's own
// pointer, so it lives as long as the caller's string, and the menu name is reported as null even
// if the class has one.
VEXTERN_C BOOL GetClassInfoEx(HINSTANCE instance, LPCSTR className, WNDCLASSEX* out)
{
    WindowClass* c = findClass(className, instance);
    if (!c || !out)
        return FALSE;
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = nullptr;
    out->lpszClassName = className;
    out->hIconSm = c->iconSmall;
    return TRUE;
}

VEXTERN_C BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* out)
{
    WNDCLASSEX ex{};
    if (!out || !GetClassInfoEx(instance, className, &ex))
        return FALSE;
    out->style = ex.style;
    out->lpfnWndProc = ex.lpfnWndProc;
    out->cbClsExtra = ex.cbClsExtra;
    out->cbWndExtra = ex.cbWndExtra;
    out->hInstance = ex.hInstance;
    out->hIcon = ex.hIcon;
    out->hCursor = ex.hCursor;
    out->hbrBackground = ex.hbrBackground;
    out->lpszMenuName = nullptr;
    out->lpszClassName = className;
    return TRUE;
}

VEXTERN_C int GetClassName(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = windowFromHandle(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    // Cuts the name to leave room for the terminator and returns the copied length without it:
    // "Button" with a size of 4 gives "But" and returns 3.
    int n = static_cast<int>(std::min<size_t>(w->cls->name.size(), size - 1));
    memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return n;
}

// ---- creation ------------------------------------------------------------------

static int defaultCascade = 0;

// Places a top-level window in the z-order list, where the front is the top. It is removed first,
// so one call serves both new and already listed windows. A null or dead anchor counts as "to the
// top", unlike insertChild, which sends a dead anchor to the bottom.
static void insertTopLevel(Window* w, HWND after)
{
    auto& tl = core().topLevels;
    tl.erase(std::remove(tl.begin(), tl.end(), w), tl.end());
    const bool topmost = (w->exStyle & WS_EX_TOPMOST) != 0;
    auto firstNonTopmost = std::find_if(tl.begin(), tl.end(), [](Window* o) { return !(o->exStyle & WS_EX_TOPMOST); });
    if (after == HWND_BOTTOM) {
        tl.push_back(w);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST || !windowFromHandle(after)) {
        // "Top" means the very front for a topmost window, but just behind the topmost group for a
        // normal one. With topmost T and normal A and B in the order T, A, B, raising B gives T,
        // B, A.
        tl.insert(topmost ? tl.begin() : firstNonTopmost, w);
    } else {
        auto it = std::find(tl.begin(), tl.end(), windowFromHandle(after));
        tl.insert(it == tl.end() ? tl.end() : it + 1, w);
    }
    // Owned windows stay above their owner.
    for (size_t i = 0; i < tl.size(); ++i) {
        Window* o = tl[i]->owner;
        if (!o)
            continue;
        // An owned window found below its owner is moved to the owner's place, which pushes the
        // owner one down. With B owned by A and C owned by B, the order A, B, C turns into B, A, C
        // and then C, B, A. Topmost windows are left where they are.
        auto ownerIt = std::find(tl.begin(), tl.end(), o);
        size_t oi = ownerIt - tl.begin();
        if (oi < i && !(tl[i]->exStyle & WS_EX_TOPMOST)) {
            Window* moved = tl[i];
            tl.erase(tl.begin() + i);
            tl.insert(tl.begin() + oi, moved);
        }
    }
    backend().topLevelRestacked();
}

// Places a child in its parent's list, topmost first. HWND_TOP is the null handle, so null puts it
// in front, while a handle that names no window puts it last. The order also decides clipping and
// which control GetDlgItem finds first.
static void insertChild(Window* parent, Window* w, HWND after)
{
    auto& ch = parent->children;
    ch.erase(std::remove(ch.begin(), ch.end(), w), ch.end());
    if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        ch.insert(ch.begin(), w);
    } else if (after == HWND_BOTTOM || !windowFromHandle(after)) {
        ch.push_back(w);
    } else {
        auto it = std::find(ch.begin(), ch.end(), windowFromHandle(after));
        ch.insert(it == ch.end() ? ch.end() : it + 1, w);
    }
}

// Gives a top-level window a pixel surface the size of its outer rectangle. An unchanged size
// returns early and keeps the pixels. Otherwise the overlapping part is copied: going from 200x100
// to 300x80 keeps 200 pixels in each of 80 rows, and the rest has the fill color. Children have no
// surface of their own.
static void resizeSurface(Window* w)
{
    if (w->isChild())
        return;
    int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
    if (!w->surface)
        w->surface = std::make_unique<Surface>();
    Surface& s = *w->surface;
    if (s.width == width && s.height == height)
        return;
    Surface n(width, height, 0x00C0C0C0);
    for (int y = 0; y < std::min(height, s.height); ++y)
        memcpy(n.row(y), s.row(y), sizeof(uint32_t) * std::min(width, s.width));
    s = std::move(n);
}

static void destroyNow(Window* w);

// Creates the window, links it into the tree, then runs the creation messages: WM_NCCREATE,
// WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE. Showing comes last. Program code runs in each of
// these messages and may destroy the new window, which is why the handle is looked up again at
// several points and null is returned if it is gone.
VEXTERN_C HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                              int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    auto& s = core();
    WindowClass* cls = findClass(className, instance);
    if (!cls)
        return nullptr;
    Window* parentWin = nullptr;
    Window* owner = nullptr;
    // The `parent` argument has two meanings: for WS_CHILD it is the real parent and is required,
    // otherwise it names an owner. An owner is raised to its top-level window, so passing a button
    // as the parent of a dialog makes the button's dialog the owner.
    if (style & WS_CHILD) {
        parentWin = windowFromHandle(parent);
        if (!parentWin)
            return nullptr;
    } else if (parent) {
        owner = topLevelOf(windowFromHandle(parent));
        if (!owner)
            return nullptr;
    }
    if (!(style & (WS_CHILD | WS_POPUP))) {
        style |= WS_CLIPSIBLINGS | WS_CAPTION;  // overlapped windows always have a caption
        if (x == CW_USEDEFAULT) {
            // Default positions step diagonally: 10, 30, 50 and so on up to 150, then the ninth
            // window starts at 10 again.
            x = y = 10 + 20 * (defaultCascade++ % 8);
        }
        if (width == CW_USEDEFAULT) {
            width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
            height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
        }
    }
    // The default marker has a meaning for overlapped windows, handled above. For children and
    // pop-ups it becomes 0, since it must not reach the rectangle arithmetic as a real number.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    if (width == CW_USEDEFAULT)
        width = height = 0;
    if (exStyle & WS_EX_DLGMODALFRAME)
        exStyle |= WS_EX_WINDOWEDGE;

    // From here the window belongs to the handle map and is freed at the end of ncDestroyTree.
    // Handles count upwards and are not given out twice, so an old handle does not come to name a
    // newer window.
    auto* w = new Window;
    w->handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 4;
    s.windows[reinterpret_cast<uintptr_t>(w->handle)] = w;
    w->cls = cls;
    w->proc = cls->proc;
    // The window starts hidden and in normal state even if the caller asked for more. These bits
    // are applied at the end through ShowWindow, so its messages, saved restore rectangle and
    // activation happen as for any later call.
    w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    w->exStyle = exStyle;
    w->parent = parentWin;
    w->owner = owner;
    w->instance = instance;
    w->extra.assign(cls->wndExtra, 0);
    // The same argument is the control id of a child and the menu handle of any other window.
    if (style & WS_CHILD)
        w->id = reinterpret_cast<UINT_PTR>(menuOrId);
    else
        w->menu = menuOrId;
    w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    w->client = {0, 0, 0, 0};

    // A new window goes to the top of its siblings (the dialog manager moves
    // each control to the bottom instead, so tab order follows the template).
    if (parentWin)
        insertChild(parentWin, w, HWND_TOP);
    else
        insertTopLevel(w, HWND_TOP);

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menuOrId;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;

    if (!parentWin) {
        MINMAXINFO mmi{};
        mmi.ptMaxSize = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        mmi.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
        mmi.ptMaxTrackSize = {GetSystemMetrics(SM_CXSCREEN) + 12, GetSystemMetrics(SM_CYSCREEN) + 12};
        if (!(style & WS_POPUP))
            callWindowProc(w, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
        // The surface is made first, so the window already has one when the backend is told about
        // it.
        resizeSurface(w);
        backend().topLevelCreated(w);
    }
    // The handle is kept apart from `w`, because after a message handler has destroyed the window
    // the pointer can no longer be read, while a lookup by handle still gives a clear answer.
    HWND handle = w->handle;
    if (!callWindowProc(w, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (windowFromHandle(handle))
            destroyNow(w);
        return nullptr;
    }
    if (!windowFromHandle(handle))
        return nullptr;
    if (!parentWin)
        backend().topLevelTitle(w);  // the title WM_NCCREATE just set
    // Must come before WM_CREATE, so that a handler which lays out its controls there reads a real
    // client size from GetClientRect instead of the initial empty one.
    computeClientRect(w);
    if (callWindowProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (windowFromHandle(handle))
            destroyNow(w);
        return nullptr;
    }
    if (!windowFromHandle(handle))
        return nullptr;
    callWindowProc(w, WM_SIZE, SIZE_RESTORED,
                   MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    POINT origin = {w->rect.left + w->client.left, w->rect.top + w->client.top};
    callWindowProc(w, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    if (parentWin && !(exStyle & WS_EX_NOPARENTNOTIFY)) {
        // Tells each ancestor in turn about the new child. The climb stops after the first
        // top-level window or the first one with WS_EX_NOPARENTNOTIFY; that one is still told.
        for (Window* p = parentWin; p; p = p->isChild() ? p->parent : nullptr) {
            callWindowProc(p, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, w->id), reinterpret_cast<LPARAM>(handle));
            if (!p->isChild() || (p->exStyle & WS_EX_NOPARENTNOTIFY))
                break;
        }
    }
    if (!windowFromHandle(handle))
        return nullptr;
    if (style & WS_VISIBLE) {
        int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
        ShowWindow(handle, cmd);
    }
    return handle;
}

VEXTERN_C HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                            HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param)
{
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menuOrId, instance, param);
}

// ---- destruction ----------------------------------------------------------------

static void unlinkWindow(Window* w)
{
    // Takes the window out of the list that holds it, chosen by its parent pointer, so it has to
    // run before that pointer changes. The window itself stays alive and keeps its links to
    // others.
    auto& s = core();
    if (w->parent) {
        auto& ch = w->parent->children;
        ch.erase(std::remove(ch.begin(), ch.end(), w), ch.end());
    } else {
        auto& tl = s.topLevels;
        tl.erase(std::remove(tl.begin(), tl.end(), w), tl.end());
    }
}

// First pass of destruction: WM_DESTROY goes to the parent before its children, so a dialog can
// still read its controls in its handler. The flag is set before the message, so a DestroyWindow
// call made from inside it returns at once.
static void sendDestroyTree(Window* w)
{
    w->destroying = true;
    callWindowProc(w, WM_DESTROY, 0, 0);
    std::vector<Window*> kids = w->children;
    for (Window* c : kids)
        if (!c->destroyed)
            sendDestroyTree(c);
}

// Second pass, from the leaves up: children are finished before their parent. WM_NCDESTROY is the
// last message and comes while the handle still resolves; then timers, input state, backend, tree
// and map let go of the window before it is deleted. No pointer to it may be used after this call.
static void ncDestroyTree(Window* w)
{
    std::vector<Window*> kids = w->children;
    for (Window* c : kids)
        if (!c->destroyed)
            ncDestroyTree(c);
    callWindowProc(w, WM_NCDESTROY, 0, 0);
    auto& s = core();
    // Timers are found by handle, so they are dropped here together with the window; left in the
    // list they would keep coming due for a handle that names nothing.
    destroyTimersOf(w->handle);
    windowDestroyedInput(w);
    if (!w->parent)
        backend().topLevelDestroyed(w);
    unlinkWindow(w);
    w->destroyed = true;
    w->children.clear();
    s.windows.erase(reinterpret_cast<uintptr_t>(w->handle));
    if (gLastWindow == w) {
        gLastHandle = nullptr;
        gLastWindow = nullptr;
    }
    delete w;
}

// Focus inside a window that hides or dies goes to its parent (nowhere for a
// top-level window); an active top-level window hands the activation to its
// owner, or else to the topmost other window that can take it.
// The window that takes the activation meant for `top`: a window disabled
// while one of its owned windows runs modally hands it to that window (the
// topmost enabled, visible one it owns), as a click on a blocked window does.
Window* activationTarget(Window* top)
{
    if (!(top->style & WS_DISABLED))
        return top;
    for (Window* t : core().topLevels) {
        if (t == top || t->destroying || !reallyVisible(t) || (t->style & WS_DISABLED))
            continue;
        // Follows the whole owner chain, not just the direct owner. If the main window is disabled
        // by dialog D, and D by a message box M that D owns, then a request for the main window
        // skips D as disabled and finds M, whose chain leads over D to the main window.
        for (Window* o = t->owner; o; o = o->owner) {
            if (o == top)
                return t;
        }
    }
    return nullptr;
}

// Called when a window is hidden or about to be destroyed. It handles the focus first, then the
// activation, and looks the handle up again in between, because both SetFocus calls can run
// program code.
static void leaveFocusAndActivation(Window* w)
{
    auto& s = core();
    const HWND hwnd = w->handle;
    const bool child = w->isChild();
    if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus))) {
        Window* parent = child ? w->parent : nullptr;
        if (parent && !parent->destroying)
            SetFocus(parent->handle);
        // If the focus is still inside the window, because there was no usable parent or it went
        // back in, it is cleared altogether.
        if (windowFromHandle(hwnd) && s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus)))
            SetFocus(nullptr);
    }
    if (!windowFromHandle(hwnd) || child || s.active != hwnd)
        return;
    // The owner takes the activation back, or the dialog that blocks it: a
    // message box over a modal dialog gives the keyboard back to the dialog.
    Window* next = w->owner && reallyVisible(w->owner) && !w->owner->destroying ? activationTarget(w->owner) : nullptr;
    if (!next) {
        next = nullptr;
        for (Window* t : s.topLevels)
            if (t != w && reallyVisible(t) && !(t->style & WS_DISABLED) && !t->destroying) {
                next = t;
                break;
            }
    }
    // A null `next` is passed on when no other window can take over, which leaves nothing active.
    activateWindow(next, WA_ACTIVE);
}

// The common end of DestroyWindow and of a failed creation. The order is: owned windows, focus and
// activation, hiding, the notice to the parent, WM_DESTROY down the tree, then WM_NCDESTROY and
// freeing.
static void destroyNow(Window* w)
{
    auto& s = core();
    const HWND self = w->handle;
    // Owned pop-ups go first, wholly.
    std::vector<Window*> owned;
    // The list is copied because each DestroyWindow below changes topLevels. A window destroyed by
    // an earlier step is passed over by the handle check.
    for (Window* t : s.topLevels)
        if (t->owner == w)
            owned.push_back(t);
    for (Window* o : owned)
        if (windowFromHandle(o->handle))
            DestroyWindow(o->handle);
    // The window still answers while it loses the focus and the activation:
    // a focused edit tells its dialog, a dialog saves its focus.
    leaveFocusAndActivation(w);
    if (!windowFromHandle(self))
        return;
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        if (w->isChild()) {
            // A child's rect is already in the parent's client coordinates, so it can serve
            // directly as the area of the parent to repaint. The visible bit is cleared first, so
            // the window no longer counts as covering that area.
            Region r(w->rect);
            invalidateWindow(w->parent, &r, true, true);
        } else {
            backend().topLevelShown(w, false);
        }
    }
    Window* parent = w->parent;
    HWND handle = w->handle;
    UINT_PTR id = w->id;
    const bool notify = parent && !(w->exStyle & WS_EX_NOPARENTNOTIFY);
    // Sent while the child still exists. Just the window named in the destroy call is reported,
    // not the children that go down with it.
    if (notify)
        callWindowProc(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, id), reinterpret_cast<LPARAM>(handle));
    sendDestroyTree(w);
    ncDestroyTree(w);
}

VEXTERN_C BOOL DestroyWindow(HWND hwnd)
{
    Window* w = windowFromHandle(hwnd);
    // A second call during destruction reports success and does nothing. This is what stops
    // endless recursion when a WM_DESTROY handler destroys its own window again.
    if (!w || w->destroying)
        return w ? TRUE : FALSE;
    w->destroying = true;
    destroyNow(w);
    return TRUE;
}

VEXTERN_C BOOL IsWindow(HWND hwnd) { return windowFromHandle(hwnd) ? TRUE : FALSE; }

// Needs the visible bit on the window and on every parent. A minimized top-level window still
// counts as visible here, in contrast to reallyVisible.
VEXTERN_C BOOL IsWindowVisible(HWND hwnd)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return FALSE;
    for (; w; w = w->isChild() ? w->parent : nullptr)
        if (!(w->style & WS_VISIBLE))
            return FALSE;
    return TRUE;
}

VEXTERN_C BOOL IsWindowEnabled(HWND hwnd)
{
    Window* w = windowFromHandle(hwnd);
    return w && !(w->style & WS_DISABLED);
}

VEXTERN_C BOOL IsZoomed(HWND hwnd)
{
    Window* w = windowFromHandle(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

VEXTERN_C BOOL IsIconic(HWND hwnd)
{
    Window* w = windowFromHandle(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

// True for descendants at any depth, but not for the window itself. Owners do not count: a dialog
// is not a child of the window that owns it.
VEXTERN_C BOOL IsChild(HWND parent, HWND hwnd)
{
    Window* p = windowFromHandle(parent);
    Window* w = windowFromHandle(hwnd);
    if (!p || !w)
        return FALSE;
    for (w = w->isChild() ? w->parent : nullptr; w; w = w->isChild() ? w->parent : nullptr)
        if (w == p)
            return TRUE;
    return FALSE;
}

// ---- position, size, visibility -----------------------------------------------------

static RECT maximizedRect(Window* w)
{
    RECT wa{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &wa, 0);
    (void)w;
    return wa;
}

// The central path for moving, sizing, restacking, showing and hiding; MoveWindow and ShowWindow
// come through here. It lets the program adjust the request, applies it, informs the backend,
// invalidates what changed, and finally reports the result with WM_WINDOWPOSCHANGED. Coordinates
// are the parent's client coordinates for a child, screen coordinates otherwise.
VEXTERN_C BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return FALSE;
    WINDOWPOS wp{hwnd, insertAfter, x, y, cx, cy, flags};
    // Ignored arguments are replaced by the current values, so a handler of WM_WINDOWPOSCHANGING
    // sees real numbers and the code below can compare rectangles without asking about the flags
    // again.
    if (flags & SWP_NOMOVE) {
        wp.x = w->rect.left;
        wp.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->rect.right - w->rect.left;
        wp.cy = w->rect.bottom - w->rect.top;
    }
    wp.cx = std::max(0, wp.cx);
    wp.cy = std::max(0, wp.cy);
    if (!(flags & SWP_NOSENDCHANGING))
        callWindowProc(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!windowFromHandle(hwnd))
        return FALSE;
    // The handler may have changed the flags as well as the numbers, so its version counts from
    // here on.
    flags = wp.flags;

    // The old state must be saved before anything is written: the tests for moved and sized, the
    // uncovered area and the flags of the final message all compare against it.
    const RECT oldRect = w->rect;
    const RECT oldClient = w->client;
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    RECT newRect{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    const bool moved = newRect.left != oldRect.left || newRect.top != oldRect.top;
    const bool sized = (newRect.right - newRect.left) != (oldRect.right - oldRect.left) ||
                       (newRect.bottom - newRect.top) != (oldRect.bottom - oldRect.top);
    w->rect = newRect;
    if (sized || (flags & SWP_FRAMECHANGED))
        computeClientRect(w);
    if (flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    const bool nowVisible = (w->style & WS_VISIBLE) != 0;
    const bool restacked = !(flags & SWP_NOZORDER);
    if (restacked) {
        if (w->isChild()) {
            insertChild(w->parent, w, wp.hwndInsertAfter);
        } else {
            // HWND_TOPMOST and HWND_NOTOPMOST change the style bit, and must do so before
            // insertTopLevel, which reads that bit to choose the group the window goes into.
            if (wp.hwndInsertAfter == HWND_TOPMOST)
                w->exStyle |= WS_EX_TOPMOST;
            if (wp.hwndInsertAfter == HWND_NOTOPMOST)
                w->exStyle &= ~WS_EX_TOPMOST;
            insertTopLevel(w, wp.hwndInsertAfter);
        }
    }
    if (!w->isChild()) {
        resizeSurface(w);
        if (moved || sized)
            backend().topLevelMoved(w);
        if (wasVisible != nowVisible)
            backend().topLevelShown(w, nowVisible);
    }
    // Top-level windows keep their own surfaces: restacking them repaints nothing.
    const bool childRestacked = restacked && w->isChild();
    const bool geometryChanged = moved || sized || (flags & SWP_FRAMECHANGED) || childRestacked;
    if (!(flags & SWP_NOREDRAW) && (geometryChanged || wasVisible != nowVisible)) {
        if (w->isChild()) {
            // What a child uncovers belongs to the parent and is repainted there. A child going
            // from (0,0)-(100,50) to (20,0)-(120,50) exposes the strip from 0 to 20. If it was
            // hidden or restacked, the whole old rectangle is used.
            if (wasVisible) {
                Region exposed(oldRect);
                if (nowVisible && !childRestacked)
                    exposed.subtract(newRect);
                if (!exposed.empty())
                    invalidateWindow(w->parent, &exposed, true, true);
            }
        }
        if (nowVisible) {
            w->ncDirty = true;
            const bool hredraw = (w->cls->style & (CS_HREDRAW | CS_VREDRAW)) != 0;
            // Full repaint for windows newly shown, restacked or reframed, for children, and for
            // sized windows whose class has CS_HREDRAW or CS_VREDRAW. A top-level window that
            // merely moved invalidates nothing, as its surface moves with it.
            if (!wasVisible || childRestacked || (flags & SWP_FRAMECHANGED) || w->isChild() || (sized && hredraw)) {
                invalidateWindow(w, nullptr, true, true);
            } else if (sized) {
                // A top-level window that grew repaints just the new part, since resizeSurface
                // kept the old pixels. From a 200x100 client to 260x100, that is the strip from x
                // = 200 to 260.
                Region fresh(0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top);
                fresh.subtract(RECT{0, 0, oldClient.right - oldClient.left, oldClient.bottom - oldClient.top});
                invalidateWindow(w, &fresh, true, true);
            }
        }
    }
    WINDOWPOS done = wp;
    done.flags = flags;
    // The final message tells what really happened, not what was asked for: a size or position
    // that came out the same is marked as unchanged.
    if (!sized && !(flags & SWP_FRAMECHANGED))
        done.flags |= SWP_NOSIZE;
    if (!moved)
        done.flags |= SWP_NOMOVE;
    // A new frame can change the client area while the outer size stays the same. SWP_NOSIZE is
    // then taken off, even if the caller passed it, so the handler learns of the new client size.
    if (sized || (oldClient.right - oldClient.left) != (w->client.right - w->client.left) ||
        (oldClient.bottom - oldClient.top) != (w->client.bottom - w->client.top))
        done.flags &= ~SWP_NOSIZE;
    callWindowProc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    if (!windowFromHandle(hwnd))
        return TRUE;
    // Activation happens just on the step from hidden to visible. A window that was already
    // visible has to be activated by the caller, as the SW_SHOW case of ShowWindow does.
    if (!w->isChild() && nowVisible && !wasVisible && !(flags & SWP_NOACTIVATE))
        activateWindow(w, WA_ACTIVE);
    return TRUE;
}

VEXTERN_C BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

static RECT restoreRectOf(Window* w)
{
    // The normal rectangle is kept in four window properties. A missing first one means nothing
    // was saved, and the current rectangle is used.
    HANDLE l = GetProp(w->handle, "#restore.l");
    if (!l)
        return w->rect;
    auto get = [w](const char* n) {
        return static_cast<LONG>(reinterpret_cast<intptr_t>(GetProp(w->handle, n)) - 0x40000000);
    };
    return {get("#restore.l"), get("#restore.t"), get("#restore.r"), get("#restore.b")};
}

static void saveRestoreRect(Window* w)
{
    auto put = [w](const char* n, LONG v) {
        // GetProp returns null for a missing property, so a plain 0 could not be told from "not
        // saved". The added offset keeps usual coordinates away from null: 0 is stored as
        // 0x40000000 and -8 as 0x3FFFFFF8. restoreRectOf subtracts the same number, so the two
        // must change together.
        SetProp(w->handle, n, reinterpret_cast<HANDLE>(static_cast<intptr_t>(v) + 0x40000000));
    };
    put("#restore.l", w->rect.left);
    put("#restore.t", w->rect.top);
    put("#restore.r", w->rect.right);
    put("#restore.b", w->rect.bottom);
}

// Records a maximize or restore that already took place on the native side. It updates the style
// bits and saves the normal rectangle, but does not move the window or call the backend. The
// rectangle must be saved before the new size is applied.
void Input_NativeMaximized(Window* top, bool maximized)
{
    if (!top || !windowFromHandle(top->handle) || top->isChild())
        return;
    if (maximized && !(top->style & WS_MAXIMIZE)) {
        if (!(top->style & WS_MINIMIZE))
            saveRestoreRect(top);
        top->style = (top->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
    } else if (!maximized) {
        top->style &= ~WS_MAXIMIZE;
    }
}

// Translates show commands into style changes, backend calls and SetWindowPos. The result is
// whether the window was visible before, not whether the call worked. WM_SHOWWINDOW goes out just
// when visibility is about to change, and since its handler may destroy the window, the handle is
// looked up again after it.
VEXTERN_C BOOL ShowWindow(HWND hwnd, int cmd)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return FALSE;
    const BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (cmd == SW_SHOWDEFAULT)
        cmd = SW_SHOWNORMAL;
    const bool child = w->isChild();
    // Showing a child never changes its place in the z-order (which is also
    // the tab order of a dialog); showing a top-level window raises it.
    UINT noActivate = child ? SWP_NOACTIVATE | SWP_NOZORDER : 0;
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible)
            return FALSE;
        callWindowProc(w, WM_SHOWWINDOW, FALSE, 0);
        if (!windowFromHandle(hwnd))
            return wasVisible;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The window is already hidden at this point, so the search for a new active window cannot
        // choose it again.
        if (windowFromHandle(hwnd))
            leaveFocusAndActivation(w);
        return wasVisible;
    case SW_MAXIMIZE: {
        if (!wasVisible)
            callWindowProc(w, WM_SHOWWINDOW, TRUE, 0);
        if (!windowFromHandle(hwnd))
            return wasVisible;
        if (!(w->style & WS_MAXIMIZE)) {
            // A minimized window has its normal rectangle saved already. Saving again could
            // replace it with the rectangle of an earlier maximized state.
            if (!(w->style & WS_MINIMIZE))
                saveRestoreRect(w);
            w->style |= WS_MAXIMIZE;
            w->style &= ~WS_MINIMIZE;
        }
        RECT r = maximizedRect(w);
        if (!child)
            backend().topLevelMaximize(w, true);
        SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_SHOWWINDOW | SWP_FRAMECHANGED | noActivate);
        return wasVisible;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
        if (!wasVisible)
            callWindowProc(w, WM_SHOWWINDOW, TRUE, 0);
        if (!windowFromHandle(hwnd))
            return wasVisible;
        if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)))
            saveRestoreRect(w);
        // A minimized window keeps WS_VISIBLE; the minimize bit is what makes reallyVisible reject
        // it. The backend hides the native window, and the stored rect is not touched.
        w->style |= WS_MINIMIZE | WS_VISIBLE;
        if (!child)
            backend().topLevelShown(w, false);
        callWindowProc(w, WM_SIZE, SIZE_MINIMIZED, 0);
        if (!child && core().active == hwnd)
            activateWindow(nullptr, WA_ACTIVE);
        return wasVisible;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL: {
        if (!wasVisible)
            callWindowProc(w, WM_SHOWWINDOW, TRUE, 0);
        if (!windowFromHandle(hwnd))
            return wasVisible;
        if (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) {
            const bool wasMax = (w->style & WS_MAXIMIZE) != 0;
            const bool wasMin = (w->style & WS_MINIMIZE) != 0;
            w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
            RECT r = restoreRectOf(w);
            if (wasMax && !child)
                backend().topLevelMaximize(w, false);
            // The visible bit stayed set while the window was minimized, so SetWindowPos will see
            // no change in visibility and will not tell the backend. It has to be told here.
            if (wasMin && !child)
                backend().topLevelShown(w, true);
            SetWindowPos(hwnd, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_SHOWWINDOW | SWP_FRAMECHANGED | noActivate);
            // Pairs with the SIZE_MINIMIZED message sent on minimizing. The rect did not change in
            // between, so the restored size may equal the stored one, and the program still needs
            // to hear that the window is back.
            if (wasMin && windowFromHandle(hwnd))
                callWindowProc(w, WM_SIZE, SIZE_RESTORED,
                               MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
            return wasVisible;
        }
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | noActivate);
        return wasVisible;
    }
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        if (!wasVisible)
            callWindowProc(w, WM_SHOWWINDOW, TRUE, 0);
        if (!windowFromHandle(hwnd))
            return wasVisible;
        // Both commands show without activating. SW_SHOWNOACTIVATE also raises a top-level window,
        // while SW_SHOWNA leaves the z-order alone.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE | noActivate |
                         (cmd == SW_SHOWNA ? SWP_NOZORDER : 0));
        return wasVisible;
    case SW_SHOW:
    default:
        if (!wasVisible)
            callWindowProc(w, WM_SHOWWINDOW, TRUE, 0);
        if (!windowFromHandle(hwnd))
            return wasVisible;
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | (wasVisible ? SWP_NOZORDER : 0) | noActivate);
        // SetWindowPos activates a window it has just made visible, so this covers the other case,
        // SW_SHOW on a window that was visible already.
        if (!child && wasVisible && windowFromHandle(hwnd))
            activateWindow(w, WA_ACTIVE);
        return wasVisible;
    }
}

// Returns whether the window was disabled before, so a caller can put the old state back. Asking
// for the state it already has sends no messages.
VEXTERN_C BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        callWindowProc(w, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        // Sent while the window is still enabled, so that it can end a drag or menu of its own.
        // Afterwards focus and mouse capture are taken away, since a disabled window must not keep
        // receiving input.
        callWindowProc(w, WM_CANCELMODE, 0, 0);
        w->style |= WS_DISABLED;
        auto& s = core();
        if (s.focus && (s.focus == hwnd || IsChild(hwnd, s.focus)))
            SetFocus(nullptr);
        if (s.capture == hwnd)
            ReleaseCapture();
        callWindowProc(w, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

VEXTERN_C BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    Window* w = windowFromHandle(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = windowScreenRect(w);
    return TRUE;
}

VEXTERN_C BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    Window* w = windowFromHandle(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

VEXTERN_C BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect)
        return FALSE;
    // Uses the same rule as CreateWindowEx, where a window that is neither child nor pop-up gets a
    // caption. Without it the computed size would be short by the caption height.
    if (!(style & (WS_CHILD | WS_POPUP)))
        style |= WS_CAPTION;
    RECT in =
        nonClientInsets(style, exStyle, menu != FALSE, !(style & WS_CHILD) && backend().nativeFrame(style, exStyle));
    // With insets of 4 left, 23 top, 4 right and 4 bottom, a client of (0,0)-(400,300) becomes
    // (-4,-23)-(404,304). The corner can turn negative; callers use the width and height.
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

VEXTERN_C BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

VEXTERN_C BOOL ClientToScreen(HWND hwnd, LPPOINT pt)
{
    Window* w = windowFromHandle(hwnd);
    if (!w || !pt)
        return FALSE;
    POINT o = clientOriginOnScreen(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

VEXTERN_C BOOL ScreenToClient(HWND hwnd, LPPOINT pt)
{
    Window* w = windowFromHandle(hwnd);
    if (!w || !pt)
        return FALSE;
    POINT o = clientOriginOnScreen(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// Shifts points from one window's client coordinates to another's, with null standing for the
// screen. With client origins (100,50) and (30,20) every point moves by (70,30). The shift is also
// returned, packed into two 16-bit halves, so 0 can mean either a bad handle or no shift.
VEXTERN_C int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = windowFromHandle(from);
        if (!w)
            return 0;
        a = clientOriginOnScreen(w);
    }
    if (to) {
        Window* w = windowFromHandle(to);
        if (!w)
            return 0;
        b = clientOriginOnScreen(w);
    }
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// ---- tree --------------------------------------------------------------------------

// The parent of a child, the owner of a pop-up; an overlapped window has none,
// owned or not (GW_OWNER tells its owner).
VEXTERN_C HWND GetParent(HWND hwnd)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return nullptr;
    if (w->isChild())
        return w->parent->handle;
    return (w->style & WS_POPUP) && w->owner ? w->owner->handle : nullptr;
}

VEXTERN_C HWND SetParent(HWND hwnd, HWND newParent)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return nullptr;
    Window* np = windowFromHandle(newParent);
    if (newParent && !np)
        return nullptr;
    // Walks up from the new parent. If the window itself turns up there, it would become its own
    // ancestor, and every climb over parent links would then run forever.
    for (Window* a = np; a; a = a->isChild() ? a->parent : nullptr)
        if (a == w)
            return nullptr;  // would make a cycle
    HWND old = w->isChild() ? w->parent->handle : nullptr;
    const bool visible = (w->style & WS_VISIBLE) != 0;
    if (visible)
        ShowWindow(hwnd, SW_HIDE);
    RECT screen = windowScreenRect(w);
    // Must happen while w->parent still names the old parent, because that pointer decides which
    // list the window is removed from.
    unlinkWindow(w);
    if (np) {
        // A window that was top-level gives up its native window and its surface, since as a child
        // it draws into the surface of its new top-level window. Its owner is dropped too.
        if (!w->parent) {
            backend().topLevelDestroyed(w);
            w->surface.reset();
        }
        w->parent = np;
        w->owner = nullptr;
        insertChild(np, w, HWND_TOP);
    } else {
        w->parent = nullptr;
        insertTopLevel(w, HWND_TOP);
        resizeSurface(w);
        backend().topLevelCreated(w);
    }
    (void)screen;
    if (visible)
        ShowWindow(hwnd, SW_SHOWNA);
    return old;
}

VEXTERN_C HWND GetAncestor(HWND hwnd, UINT flags)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return nullptr;
    switch (flags) {
    case GA_PARENT: return w->isChild() ? w->parent->handle : nullptr;
    case GA_ROOT: return topLevelOf(w)->handle;
    case GA_ROOTOWNER: {
        Window* t = topLevelOf(w);
        // Owners are stored as top-level windows, so from the root it is enough to follow owner
        // links.
        while (t->owner)
            t = t->owner;
        return t->handle;
    }
    default: return nullptr;
    }
}

// Returns the live list, not a copy. It changes with the z-order, so it must not be held across
// calls that run program code.
static const std::vector<Window*>& siblingsOf(Window* w)
{
    return w->isChild() ? w->parent->children : core().topLevels;
}

VEXTERN_C HWND GetWindow(HWND hwnd, UINT cmd)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return nullptr;
    switch (cmd) {
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front()->handle;
    case GW_OWNER: return (!w->isChild() && w->owner) ? w->owner->handle : nullptr;
    case GW_HWNDFIRST: return siblingsOf(w).front()->handle;
    case GW_HWNDLAST: return siblingsOf(w).back()->handle;
    case GW_HWNDNEXT:
    case GW_HWNDPREV: {
        const auto& sib = siblingsOf(w);
        auto it = std::find(sib.begin(), sib.end(), w);
        if (it == sib.end())
            return nullptr;
        if (cmd == GW_HWNDNEXT)
            return (it + 1 == sib.end()) ? nullptr : (*(it + 1))->handle;
        return it == sib.begin() ? nullptr : (*(it - 1))->handle;
    }
    // Looks from the top down for the first visible, enabled window owned directly by this one.
    // Windows owned through another window are not found, unlike in activationTarget.
    case GW_ENABLEDPOPUP:
        for (Window* t : core().topLevels)
            if (t->owner == w && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED))
                return t->handle;
        return nullptr;
    default: return nullptr;
    }
}

VEXTERN_C HWND GetDesktopWindow(void) { return nullptr; }

// Visits each child and then that child's descendants before going on to the next sibling. It
// collects handles rather than pointers, because the callback may destroy windows; each handle is
// resolved again before and after the callback. False means the callback asked to stop, and it
// ends all levels.
static bool enumChildren(Window* w, WNDENUMPROC proc, LPARAM lParam)
{
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle);
    for (HWND h : kids) {
        Window* c = windowFromHandle(h);
        if (!c)
            continue;
        if (!proc(h, lParam))
            return false;
        if ((c = windowFromHandle(h)) && !enumChildren(c, proc, lParam))
            return false;
    }
    return true;
}

VEXTERN_C BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam)
{
    Window* w = windowFromHandle(parent);
    if (!proc)
        return FALSE;
    // Without a usable parent, the top-level windows are listed instead.
    if (!w)
        return EnumWindows(proc, lParam);
    return enumChildren(w, proc, lParam) ? TRUE : FALSE;
}

VEXTERN_C BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam)
{
    if (!proc)
        return FALSE;
    std::vector<HWND> tops;
    for (Window* t : core().topLevels)
        tops.push_back(t->handle);
    for (HWND h : tops)
        if (windowFromHandle(h) && !proc(h, lParam))
            return FALSE;
    return TRUE;
}

// Searches one level, direct children or top-level windows, from the top of the z-order down.
// Class names ignore case, whereas the title must match exactly and is compared with the stored
// text, without sending WM_GETTEXT. A null class or title matches anything.
VEXTERN_C HWND FindWindowEx(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName)
{
    const std::vector<Window*>* list = &core().topLevels;
    if (parent) {
        Window* p = windowFromHandle(parent);
        if (!p)
            return nullptr;
        list = &p->children;
    }
    bool started = childAfter == nullptr;
    for (Window* w : *list) {
        // Skips everything up to and including childAfter, so passing the last result finds the
        // next match. If childAfter is not in the list, nothing is found.
        if (!started) {
            started = w->handle == childAfter;
            continue;
        }
        if (className) {
            if (IS_INTRESOURCE(className)) {
                if (w->cls->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(className)))
                    continue;
            } else if (!sameName(w->cls->name, className)) {
                continue;
            }
        }
        if (windowName && w->text != windowName)
            continue;
        return w->handle;
    }
    return nullptr;
}

VEXTERN_C HWND FindWindow(LPCSTR className, LPCSTR windowName)
{
    return FindWindowEx(nullptr, nullptr, className, windowName);
}

VEXTERN_C HWND GetDlgItem(HWND dialog, int id)
{
    Window* w = windowFromHandle(dialog);
    if (!w)
        return nullptr;
    // Looks at direct children, topmost first; with duplicate ids the one higher in the z-order
    // wins.
    for (Window* c : w->children)
        if (static_cast<int>(c->id) == id)
            return c->handle;
    return nullptr;
}

VEXTERN_C int GetDlgCtrlID(HWND hwnd)
{
    Window* w = windowFromHandle(hwnd);
    return (w && w->isChild()) ? static_cast<int>(w->id) : 0;
}

// ---- text ---------------------------------------------------------------------

VEXTERN_C int GetWindowText(HWND hwnd, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // The buffer is made an empty string before anything else can fail, so a caller that ignores
    // the return value still reads a terminated string.
    buffer[0] = 0;
    if (!windowFromHandle(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer)));
}

VEXTERN_C int GetWindowTextLength(HWND hwnd)
{
    if (!windowFromHandle(hwnd))
        return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

VEXTERN_C BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!windowFromHandle(hwnd))
        return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// ---- longs and properties ----------------------------------------------------------

static void setStyle(Window* w, int index, DWORD value)
{
    // WM_STYLECHANGING can rewrite styleNew, so the value stored is the one in the structure and
    // not the argument. Changing the bits recomputes no frame; the client area follows on the next
    // SetWindowPos with SWP_FRAMECHANGED.
    STYLESTRUCT ss{index == GWL_STYLE ? w->style : w->exStyle, value};
    callWindowProc(w, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
    if (index == GWL_STYLE)
        w->style = ss.styleNew;
    else
        w->exStyle = ss.styleNew;
    callWindowProc(w, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&ss));
}

// A dead handle or an index past the window's extra bytes reads 0 and says
// why, so a caller that stored 0 there can tell the difference.
static Window* windowForLong(HWND hwnd)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

VEXTERN_C LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    Window* w = windowForLong(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        if (w->isChild())
            return reinterpret_cast<LONG_PTR>(w->parent->handle);
        return reinterpret_cast<LONG_PTR>(w->owner ? w->owner->handle : nullptr);
    case GWLP_ID: return static_cast<LONG_PTR>(w->id);
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default:
        // With 8-byte LONG_PTR, 4-byte LONG and 12 extra bytes, index 4 still reads a full
        // LONG_PTR, index 8 falls back to a LONG widened to the result type, and index 9 is an
        // error. memcpy is used because the index need not be aligned.
        if (index >= 0 && index + static_cast<int>(sizeof(LONG_PTR)) <= static_cast<int>(w->extra.size())) {
            LONG_PTR v;
            memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        if (index >= 0 && index + static_cast<int>(sizeof(LONG)) <= static_cast<int>(w->extra.size())) {
            LONG v;
            memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

VEXTERN_C LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    Window* w = windowForLong(hwnd);
    if (!w)
        return 0;
    // Read before the write, since the old value is the return value. For extra bytes this also
    // means the index is checked twice by the same rule.
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_HWNDPARENT:
        // The new owner is raised to its top-level window, as on creation. A null or dead handle
        // clears the owner, and for a child the call changes nothing.
        if (!w->isChild())
            w->owner = topLevelOf(windowFromHandle(reinterpret_cast<HWND>(value)));
        break;
    case GWLP_ID: w->id = static_cast<UINT_PTR>(value); break;
    case GWL_STYLE: setStyle(w, GWL_STYLE, static_cast<DWORD>(value)); break;
    case GWL_EXSTYLE: setStyle(w, GWL_EXSTYLE, static_cast<DWORD>(value)); break;
    case GWLP_USERDATA: w->userData = value; break;
    default:
        if (index >= 0 && index + static_cast<int>(sizeof(LONG_PTR)) <= static_cast<int>(w->extra.size()))
            memcpy(w->extra.data() + index, &value, sizeof value);
        else if (index >= 0 && index + static_cast<int>(sizeof(LONG)) <= static_cast<int>(w->extra.size())) {
            LONG v = static_cast<LONG>(value);
            memcpy(w->extra.data() + index, &v, sizeof v);
        } else {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
    }
    return old;
}

VEXTERN_C LONG GetWindowLong(HWND hwnd, int index)
{
    Window* w = windowForLong(hwnd);
    if (!w)
        return 0;
    // Extra bytes are read here as exactly one LONG and not through GetWindowLongPtr, which would
    // take in the following bytes too. Negative indexes name the standard fields and go through
    // the wider function.
    if (index >= 0) {
        if (index + static_cast<int>(sizeof(LONG)) > static_cast<int>(w->extra.size())) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}

VEXTERN_C LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    Window* w = windowForLong(hwnd);
    if (!w)
        return 0;
    if (index >= 0) {
        if (index + static_cast<int>(sizeof(LONG)) > static_cast<int>(w->extra.size())) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        memcpy(&old, w->extra.data() + index, sizeof old);
        // Writes just the size of a LONG. With two such values at offsets 0 and 4, a wider write
        // at 0 would overwrite the second one.
        memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    // The style is passed as unsigned, so a value with the top bit set, such as WS_POPUP, is not
    // widened into a negative number.
    if (index == GWL_STYLE || index == GWL_EXSTYLE)
        return static_cast<LONG>(SetWindowLongPtr(hwnd, index, static_cast<LONG_PTR>(static_cast<DWORD>(value))));
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

// Integer names become text keys, for example 5 becomes "#atom5", so both kinds of name fit in one
// map and an integer is never read as a string pointer.
static std::string propKey(LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return "#atom" + std::to_string(reinterpret_cast<uintptr_t>(name));
    return name;
}

VEXTERN_C BOOL SetProp(HWND hwnd, LPCSTR name, HANDLE data)
{
    Window* w = windowFromHandle(hwnd);
    if (!w || !name)
        return FALSE;
    w->props[propKey(name)] = data;
    return TRUE;
}

VEXTERN_C HANDLE GetProp(HWND hwnd, LPCSTR name)
{
    Window* w = windowFromHandle(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(propKey(name));
    return it == w->props.end() ? nullptr : it->second;
}

// Removes the entry and returns its value. Whatever the handle refers to is not freed here; that
// stays with the caller.
VEXTERN_C HANDLE RemoveProp(HWND hwnd, LPCSTR name)
{
    Window* w = windowFromHandle(hwnd);
    if (!w || !name)
        return nullptr;
    auto it = w->props.find(propKey(name));
    if (it == w->props.end())
        return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

VEXTERN_C DWORD GetCurrentThreadId(void) { return 1; }

// Brings the shared state back to its starting values without replacing the object. Registered
// classes stay, and the counters for handles and atoms run on.
void resetCore()
{
    auto& s = core();
    std::vector<HWND> tops;
    // Windows without an owner go first, because destroying them takes their owned windows along.
    // The second round collects afresh and catches what is still listed, such as windows created
    // by handlers during the first. Handles are kept instead of pointers, so an entry that is
    // already gone is simply refused.
    for (Window* t : s.topLevels)
        if (!t->owner)
            tops.push_back(t->handle);
    for (HWND h : tops)
        DestroyWindow(h);
    tops.clear();
    for (Window* t : s.topLevels)
        tops.push_back(t->handle);
    for (HWND h : tops)
        DestroyWindow(h);
    // Cleared after the windows are gone, because their destroy handlers can still post messages
    // or set timers.
    s.posted.clear();
    s.input.clear();
    s.timers.clear();
    s.hooks.clear();
    s.quitPosted = false;
    s.focus = s.active = s.capture = nullptr;
    s.appActive = false;
    memset(s.keyState, 0, sizeof s.keyState);
    memset(s.asyncKeyState, 0, sizeof s.asyncKeyState);
    s.lastClickWindow = nullptr;
    s.lastClickButton = -1;
    s.lastClickTime = 0;
    s.lastClickPos = POINT{0, 0};
    s.lastClickWasDouble = false;
    s.trackLeave = nullptr;
    s.lastMouseWindow = nullptr;
    // The pointer where a fresh process finds it.
    s.cursor = POINT{0, 0};
    s.lastMessagePos = POINT{0, 0};
}

}  // namespace vplat
