// Menus: menu bars and pop-up menus as data (create, load from resources,
// append, insert, modify, delete, states), the pop-up window class "#32768",
// and the modal menu loop shared by TrackPopupMenu and the menu bar, with
// mouse and keyboard navigation, mnemonics, WM_INITMENUPOPUP, WM_MENUSELECT
// and WM_COMMAND on choice.
#include "platform/dialogs/menu.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/controls/common.h"
#include "platform/core/internal.h"
#include "platform/resources/formats.h"
#include "platform/resources/resources.h"

namespace {

// One entry of a menu. With MF_POPUP set, sub is the menu it opens, and that menu belongs to this
// entry: destroying or deleting the entry destroys it too.
struct MenuItem {
    UINT flags = 0;  // MF_* state and type bits, without MF_BYPOSITION
    UINT_PTR id = 0;
    std::string text;
    HMENU sub = nullptr;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// The registry of live menus. A handle is the address of its Menu, so membership here is what
// tells a live handle from a stale one.
std::set<Menu*>& allMenus()
{
    static std::set<Menu*> s;
    return s;
}

// Compares the address with the registry without reading through it, so a handle to a destroyed
// menu gives null. Callers look the menu up again after sending messages, because a handler may
// have destroyed it.
Menu* menuOf(HMENU h)
{
    auto* m = reinterpret_cast<Menu*>(h);
    return m && allMenus().count(m) ? m : nullptr;
}
HMENU handleOf(Menu* m) { return reinterpret_cast<HMENU>(m); }

HMENU newMenu(bool popup)
{
    auto* m = new Menu;
    m->popup = popup;
    allMenus().insert(m);
    return handleOf(m);
}

// The item named by position or command; a command is searched in sub-menus too.
MenuItem* findItem(HMENU h, UINT item, UINT flags, Menu** owner = nullptr, size_t* index = nullptr)
{
    Menu* m = menuOf(h);
    if (!m)
        return nullptr;
    // A position counts in this menu alone and does not descend. Owner and index are filled in
    // only when an item is found.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size())
            return nullptr;
        if (owner)
            *owner = m;
        if (index)
            *index = item;
        return &m->items[item];
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuItem& it = m->items[i];
        // Pop-up entries and separators are not matched by command even if their id is equal; they
        // can be reached by position only. The search is depth first, so with duplicate ids the
        // first in menu order is returned.
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner)
                *owner = m;
            if (index)
                *index = i;
            return &it;
        }
        if ((it.flags & MF_POPUP)) {
            if (MenuItem* found = findItem(it.sub, item, flags, owner, index))
                return found;
        }
    }
    return nullptr;
}

// Fills an entry for AppendMenu and ModifyMenu. A pop-up entry needs a live menu handle; otherwise
// the result is false and the caller leaves its menu unchanged.
bool makeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text, MenuItem& out)
{
    out.flags = flags & ~(MF_BYPOSITION | MF_CHANGE | MF_APPEND | MF_DELETE | MF_REMOVE);
    if (flags & MF_POPUP) {
        out.sub = reinterpret_cast<HMENU>(idOrPopup);
        if (!menuOf(out.sub))
            return false;
        menuOf(out.sub)->popup = true;
        out.id = idOrPopup;
    } else {
        out.id = idOrPopup;
    }
    // The text pointer is read as a string only for text items, because with MF_BITMAP or
    // MF_OWNERDRAW it carries something else.
    if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text)
        out.text = text;
    return true;
}

void destroyMenu(Menu* m)
{
    if (!m)
        return;
    // The menu leaves the registry before its sub-menus are visited. A sub-menu that leads back to
    // it then finds no live menu, so the recursion ends and nothing is deleted twice.
    allMenus().erase(m);
    for (auto& it : m->items)
        if (it.flags & MF_POPUP)
            destroyMenu(menuOf(it.sub));
    delete m;
}

// Reads a count and then the entries; a pop-up entry is followed directly by its own list, read by
// recursion. The menu passed in may be partly filled on false, and the caller destroys it.
bool readItems(vres::Reader& r, HMENU menu, int depth)
{
    // Limits the nesting that damaged data can cause. LoadMenu starts at depth 0, so depths 0 to
    // 16 are accepted.
    if (depth > 16)
        return false;
    unsigned n = r.u16();
    for (unsigned i = 0; i < n && !r.bad; ++i) {
        UINT flags = r.u16();
        UINT id = r.u32();
        std::string text = r.str();
        if (flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            if (!readItems(r, sub, depth + 1)) {
                // The sub-menu is not attached yet, so destroying the parent would not reach it.
                // Sub-menus attached earlier go with the parent.
                DestroyMenu(sub);
                return false;
            }
            AppendMenu(menu, flags, reinterpret_cast<UINT_PTR>(sub), text.c_str());
        } else {
            AppendMenu(menu, flags, id, text.c_str());
        }
    }
    return !r.bad;
}

// ---- drawing ----------------------------------------------------------------

HFONT menuFont() { return vctl::defaultFont(); }

int textHeight()
{
    static int h = vctl::fontHeight(nullptr, menuFont());
    return h;
}
// Example: a text height of 13 and an SM_CYMENU of 20 give max(17, 18) = 18 pixels.
int itemHeight() { return std::max(textHeight() + 4, GetSystemMetrics(SM_CYMENU) - 2); }
constexpr int kSeparatorHeight = 8;
constexpr int kCheckColumn = 18;
constexpr int kFrame = 3;

// Splits at the first tab: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the second part
// is empty, which callers take as no shortcut text.
std::pair<std::string, std::string> splitAccel(const std::string& t)
{
    size_t tab = t.find('\t');
    if (tab == std::string::npos)
        return {t, ""};
    return {t.substr(0, tab), t.substr(tab + 1)};
}

// DT_CALCRECT measures without drawing, which is why the screen's device context is enough in the
// layout functions.
int textWidth(HDC hdc, const std::string& s)
{
    RECT r{0, 0, 0, 0};
    DrawText(hdc, s.c_str(), -1, &r, DT_SINGLELINE | DT_CALCRECT);
    return r.right - r.left;
}

// Item rectangles of a pop-up, in its client coordinates; columns begin at MF_MENUBARBREAK/MF_MENUBREAK.
std::vector<RECT> popupLayout(Menu* m, SIZE* total)
{
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, menuFont());
    std::vector<RECT> rects(m->items.size());
    int x = kFrame, y = kFrame, colWidth = 0, maxY = kFrame;
    size_t colStart = 0;
    auto closeColumn = [&](size_t end) {
        for (size_t k = colStart; k < end; ++k) {
            rects[k].left = x;
            rects[k].right = x + colWidth;
        }
    };
    int labelW = 0, accelW = 0;
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (i > 0 && (it.flags & (MF_MENUBARBREAK | MF_MENUBREAK))) {
            // Check column, widest label, shortcut with a gap of 12, and 18 at the right. A label
            // of 60 and a shortcut of 30 give 18 + 60 + 42 + 18 = 138; with no shortcut in the
            // column it is 96.
            colWidth = kCheckColumn + labelW + (accelW ? accelW + 12 : 0) + 18;
            closeColumn(i);
            // MF_MENUBARBREAK leaves 4 extra pixels between the columns, in which drawPopup puts
            // its vertical line.
            x += colWidth + ((it.flags & MF_MENUBARBREAK) ? 4 : 0);
            maxY = std::max(maxY, y);
            y = kFrame;
            colStart = i;
            labelW = accelW = 0;
        }
        int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : itemHeight();
        rects[i].top = y;
        rects[i].bottom = y + h;
        y += h;
        if (!(it.flags & MF_SEPARATOR)) {
            auto [label, accel] = splitAccel(it.text);
            labelW = std::max(labelW, textWidth(hdc, label));
            if (!accel.empty())
                accelW = std::max(accelW, textWidth(hdc, accel));
        }
    }
    // The last column has no break after it to close it, so it is finished here; a menu without
    // breaks gets its only column this way.
    colWidth = kCheckColumn + labelW + (accelW ? accelW + 12 : 0) + 18;
    closeColumn(m->items.size());
    maxY = std::max(maxY, y);
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    total->cx = x + colWidth + kFrame;
    total->cy = maxY + kFrame;
    return rects;
}

// Seven pixel columns, each three pixels high and shifted by ys, form a tick 7 by 7 pixels in
// size. drawPopup starts it three pixels above the middle of the row to centre it.
void drawCheck(HDC hdc, int x, int y, COLORREF c)
{
    static const int ys[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 3; ++k)
            SetPixelV(hdc, x + i, y + ys[i] + k, c);
}

// Paints the whole client area, background included, which is why popupProc can answer
// WM_ERASEBKGND without erasing. The layout is computed again from the current items rather than
// taken from the Level.
void drawPopup(HWND hwnd, HDC hdc, Menu* m, int sel)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, GetSysColorBrush(COLOR_MENU));
    RECT edge = rc;
    DrawEdge(hdc, &edge, EDGE_RAISED, BF_RECT);
    SIZE total;
    auto rects = popupLayout(m, &total);
    HGDIOBJ old = SelectObject(hdc, menuFont());
    SetBkMode(hdc, TRANSPARENT);
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        RECT r = rects[i];
        if (i > 0 && (it.flags & MF_MENUBARBREAK)) {
            RECT line{r.left - 3, kFrame, r.left - 1, rc.bottom - kFrame};
            DrawEdge(hdc, &line, EDGE_ETCHED, BF_LEFT);
        }
        if (it.flags & MF_SEPARATOR) {
            RECT line{r.left + 1, r.top + kSeparatorHeight / 2 - 1, r.right - 1, r.top + kSeparatorHeight / 2 + 1};
            DrawEdge(hdc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        bool selected = static_cast<int>(i) == sel;
        bool grey = (it.flags & (MF_GRAYED | MF_DISABLED)) != 0;
        if (selected)
            FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        COLORREF colour = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
        // On the highlight a greyed item is drawn in flat grey; without it, drawDisabledText below
        // is used.
        if (grey && selected)
            colour = GetSysColor(COLOR_GRAYTEXT);
        if (it.flags & MF_CHECKED)
            drawCheck(hdc, r.left + 5, r.top + (r.bottom - r.top) / 2 - 3, grey ? GetSysColor(COLOR_GRAYTEXT) : colour);
        auto [label, accel] = splitAccel(it.text);
        RECT tr{r.left + kCheckColumn, r.top, r.right - 14, r.bottom};
        if (grey && !selected) {
            vctl::drawDisabledText(hdc, label.c_str(), tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            if (!accel.empty())
                vctl::drawDisabledText(hdc, accel.c_str(), tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        } else {
            SetTextColor(hdc, colour);
            DrawText(hdc, label.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            if (!accel.empty())
                DrawText(hdc, accel.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
        }
        if (it.flags & MF_POPUP) {
            int cx = r.right - 8, cy = r.top + (r.bottom - r.top) / 2;
            // Draws the sub-menu arrow in four columns of 7, 5, 3 and 1 pixels, so it points to
            // the right.
            for (int k = 0; k < 4; ++k)
                for (int j = -(3 - k); j <= 3 - k; ++j)
                    SetPixelV(hdc, cx - 2 + k, cy + j, colour);
        }
    }
    SelectObject(hdc, old);
}

// ---- the menu bar of a top-level window ----------------------------------------

// Bar item rectangles in window coordinates.
std::vector<RECT> barLayout(HWND hwnd, Menu* m, RECT* barOut)
{
    RECT wr, cr;
    GetWindowRect(hwnd, &wr);
    GetClientRect(hwnd, &cr);
    POINT o{0, 0};
    ClientToScreen(hwnd, &o);
    int left = o.x - wr.left, top = o.y - wr.top - GetSystemMetrics(SM_CYMENU);
    RECT bar{left, top, left + cr.right, top + GetSystemMetrics(SM_CYMENU)};
    if (barOut)
        *barOut = bar;
    std::vector<RECT> rects;
    HDC hdc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(hdc, menuFont());
    int x = bar.left;
    for (const MenuItem& it : m->items) {
        // A title is its text width plus 16 pixels, so a text of 30 takes 46. Titles are placed in
        // one row and do not wrap.
        int w = (it.flags & MF_SEPARATOR) ? 6 : textWidth(hdc, splitAccel(it.text).first) + 16;
        rects.push_back({x, bar.top, x + w, bar.bottom - 1});
        x += w;
    }
    SelectObject(hdc, old);
    ReleaseDC(nullptr, hdc);
    return rects;
}

// The title now shown as pressed. It is kept apart from the Tracker because drawMenuBar reads it
// whenever the frame is painted, with or without a running loop.
struct BarHighlight {
    HWND hwnd = nullptr;
    int index = -1;
};
BarHighlight gBarHighlight;

// ---- the modal menu loop ----------------------------------------------------------

struct Level {
    HMENU menu = nullptr;
    HWND wnd = nullptr;
    int sel = -1;
    std::vector<RECT> rects;  // client coordinates
};

// The state of one run of the menu, which lives on the stack of TrackPopupMenu or
// menuBarExtension. Handlers end the run by setting done; haveChoice tells a choice from a cancel,
// so an item with id 0 can still be chosen.
struct Tracker {
    HWND owner = nullptr;
    UINT flags = 0;
    HWND barWindow = nullptr;  // set when the loop runs from a menu bar
    int barIndex = -1;
    std::vector<Level> levels;
    bool done = false;
    UINT_PTR chosen = 0;
    bool haveChoice = false;
};

// The tracker of the running loop, or null. It blocks a second menu from starting and gives
// popupProc, EndMenu and the openMenu functions access to the levels.
Tracker* gTracker = nullptr;

LRESULT CALLBACK popupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // Refusing activation keeps the owner the active window while the pop-up is clicked.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        // The stored pointer is only tested for null. The level itself is found by its window,
        // because elements of the vector move when it grows.
        auto* lvl = reinterpret_cast<Level*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
        if (gTracker && lvl) {
            for (Level& l : gTracker->levels)
                if (l.wnd == hwnd)
                    drawPopup(hwnd, hdc, menuOf(l.menu), l.sel);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerPopupClass()
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_GLOBALCLASS | CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = popupProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "#32768";
    RegisterClassEx(&wc);
}

// Tells the owner what is selected. A command is named by its id, a pop-up entry by its position,
// and no selection by zeros. TPM_NONOTIFY silences this, and so does a menu that has since been
// destroyed.
void sendMenuSelect(Tracker& t, Level& l)
{
    if (t.flags & TPM_NONOTIFY)
        return;
    Menu* m = menuOf(l.menu);
    if (!m)
        return;
    if (l.sel < 0) {
        SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(l.menu));
        return;
    }
    const MenuItem& it = m->items[static_cast<size_t>(l.sel)];
    UINT fl = (it.flags & (MF_POPUP | MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR)) | MF_HILITE;
    WPARAM idPart = (it.flags & MF_POPUP) ? static_cast<WPARAM>(l.sel) : it.id;
    SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(idPart, fl), reinterpret_cast<LPARAM>(l.menu));
}

// Closes pop-ups from the deepest up until depth of them remain; 0 closes them all. The level is
// taken off the stack before its window is destroyed, so messages from the destruction no longer
// find it.
void closeFrom(Tracker& t, size_t depth)
{
    while (t.levels.size() > depth) {
        HWND w = t.levels.back().wnd;
        t.levels.pop_back();
        if (w)
            DestroyWindow(w);
    }
}

void invalidateLevel(Level& l)
{
    if (l.wnd)
        InvalidateRect(l.wnd, nullptr, FALSE);
}

// Opens a pop-up at a screen point with the alignment flags.
bool openLevel(Tracker& t, HMENU menu, int x, int y, UINT align, int posInParent, bool selectFirst)
{
    Menu* m = menuOf(menu);
    if (!m)
        return false;
    // The owner may change the menu in this message, so the layout is computed after it.
    if (!(t.flags & TPM_NONOTIFY))
        SendMessage(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(posInParent, FALSE));
    // The handler may also have destroyed the menu or called EndMenu; then no window is opened.
    if (!menuOf(menu) || t.done)
        return false;
    Level l;
    l.menu = menu;
    SIZE total;
    l.rects = popupLayout(m, &total);
    if (align & TPM_CENTERALIGN)
        x -= total.cx / 2;
    else if (align & TPM_RIGHTALIGN)
        x -= total.cx;
    if (align & TPM_VCENTERALIGN)
        y -= total.cy / 2;
    else if (align & TPM_BOTTOMALIGN)
        y -= total.cy;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // The right and bottom edges are corrected first and the left and top last, so a menu larger
    // than the screen still shows its beginning. On a screen 1024 wide, a menu of 200 at x = 900
    // moves to 824.
    if (x + total.cx > sw)
        x = sw - total.cx;
    if (y + total.cy > sh)
        y = sh - total.cy;
    if (x < 0)
        x = 0;
    if (y < 0)
        y = 0;
    if (selectFirst) {
        for (size_t i = 0; i < m->items.size(); ++i)
            if (!(m->items[i].flags & MF_SEPARATOR)) {
                l.sel = static_cast<int>(i);
                break;
            }
    }
    // The level goes on the stack before its window exists, since painting looks it up there.
    // Pushing can move the other levels, so references to them taken earlier are no longer valid
    // after this call.
    t.levels.push_back(l);
    Level& placed = t.levels.back();
    placed.wnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP, x, y, total.cx, total.cy,
                                t.owner, nullptr, nullptr, nullptr);
    SetWindowLongPtr(placed.wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&placed));
    // The first pop-up paints before its menu loop has made its tracker the
    // current one: the painting looks the level up in this tracker meanwhile.
    Tracker* running = gTracker;
    gTracker = &t;
    ShowWindow(placed.wnd, SW_SHOWNA);
    UpdateWindow(placed.wnd);
    // Restores the earlier value: null when TrackPopupMenu or the bar opens the first pop-up, and
    // this same tracker when the loop is already running.
    gTracker = running;
    if (placed.sel >= 0)
        sendMenuSelect(t, t.levels.back());
    return true;
}

// Opens the sub-menu of the level's selected entry and replaces deeper levels. Does nothing
// without a selection, on a plain command, or on a greyed entry.
void openSubmenu(Tracker& t, size_t depth, bool selectFirst)
{
    Level& l = t.levels[depth];
    Menu* m = menuOf(l.menu);
    if (!m || l.sel < 0)
        return;
    const MenuItem& it = m->items[static_cast<size_t>(l.sel)];
    if (!(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED)))
        return;
    RECT wr;
    GetWindowRect(l.wnd, &wr);
    // The rectangle, position and handle are copied out first, because closing and opening levels
    // changes the vector that l refers to.
    RECT r = l.rects[static_cast<size_t>(l.sel)];
    int pos = l.sel;
    HMENU sub = it.sub;
    closeFrom(t, depth + 1);
    // Moving up by kFrame lines the sub-menu's first item up with the entry that opened it, as
    // items start kFrame below the top. The 3 pixels to the left make the frames overlap.
    openLevel(t, sub, wr.left + r.right - 3, wr.top + r.top - kFrame, 0, pos, selectFirst);
}

// Only records the choice. The loop sees done at its next test, closes the pop-ups and leaves it
// to the caller to report the command.
void choose(Tracker& t, const MenuItem& it)
{
    t.chosen = it.id;
    t.haveChoice = true;
    t.done = true;
}

// Returns the item under a screen point, or -1. The pop-up is a bare WS_POPUP window, so its
// window origin serves as the origin of the client rectangles.
int itemAt(Level& l, POINT screen)
{
    RECT wr;
    GetWindowRect(l.wnd, &wr);
    POINT p{screen.x - wr.left, screen.y - wr.top};
    for (size_t i = 0; i < l.rects.size(); ++i)
        if (PtInRect(&l.rects[i], p))
            return static_cast<int>(i);
    return -1;
}

// Stores the pressed title and repaints the frame at once. A null window only clears the state, so
// the caller then has to redraw the bar itself.
void setBarHighlight(HWND hwnd, int index)
{
    gBarHighlight = {hwnd, index};
    if (hwnd)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
}

// Switches to another title: pop-ups are closed, the title is shown pressed, the owner is told,
// and its menu opens. For a greyed title or one without a pop-up it stops after the notice, so the
// loop runs on with no level open.
void openBarItem(Tracker& t, int index, bool selectFirst)
{
    Menu* bar = menuOf(GetMenu(t.barWindow));
    if (!bar || index < 0 || index >= static_cast<int>(bar->items.size()))
        return;
    closeFrom(t, 0);
    t.barIndex = index;
    setBarHighlight(t.barWindow, index);
    const MenuItem& it = bar->items[static_cast<size_t>(index)];
    if (!(t.flags & TPM_NONOTIFY))
        SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(index, (it.flags & (MF_POPUP | MF_GRAYED)) | MF_HILITE),
                    reinterpret_cast<LPARAM>(GetMenu(t.barWindow)));
    if (!(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED)))
        return;
    RECT wr;
    GetWindowRect(t.barWindow, &wr);
    auto rects = barLayout(t.barWindow, bar, nullptr);
    RECT r = rects[static_cast<size_t>(index)];
    // Item rectangles end one pixel above the bar's lower edge, so bottom + 1 puts the pop-up
    // flush with the top of the client area.
    openLevel(t, it.sub, wr.left + r.left, wr.top + r.bottom + 1, 0, index, selectFirst);
}

int barItemAt(Tracker& t, POINT screen)
{
    if (!t.barWindow)
        return -1;
    Menu* bar = menuOf(GetMenu(t.barWindow));
    if (!bar)
        return -1;
    RECT wr;
    GetWindowRect(t.barWindow, &wr);
    POINT p{screen.x - wr.left, screen.y - wr.top};
    auto rects = barLayout(t.barWindow, bar, nullptr);
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], p))
            return static_cast<int>(i);
    return -1;
}

// Moves to the next entry that is not a separator, wrapping at the ends. Greyed entries can be
// selected, though not chosen. With nothing selected, down starts at the first entry and up at the
// last; in a menu of 4, down from 3 gives (3 + 1 + 4) % 4 = 0.
void moveSelection(Tracker& t, int dir)
{
    Level& l = t.levels.back();
    Menu* m = menuOf(l.menu);
    if (!m || m->items.empty())
        return;
    int n = static_cast<int>(m->items.size());
    int i = l.sel;
    for (int k = 0; k < n; ++k) {
        i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
        if (!(m->items[static_cast<size_t>(i)].flags & MF_SEPARATOR))
            break;
    }
    l.sel = i;
    invalidateLevel(l);
    sendMenuSelect(t, l);
}

// Keys act on the deepest open pop-up. With none open, only Escape, and Down or Enter on a menu
// bar, do something.
void keyDown(Tracker& t, WPARAM vk)
{
    if (t.levels.empty()) {
        if (vk == VK_ESCAPE)
            t.done = true;
        if (t.barWindow && (vk == VK_DOWN || vk == VK_RETURN))
            openBarItem(t, t.barIndex, true);
        return;
    }
    Level& l = t.levels.back();
    Menu* m = menuOf(l.menu);
    switch (vk) {
    case VK_ESCAPE:
        // Escape goes back one level and ends the menu only at the first one.
        if (t.levels.size() > 1)
            closeFrom(t, t.levels.size() - 1);
        else
            t.done = true;
        break;
    case VK_UP: moveSelection(t, -1); break;
    case VK_DOWN: moveSelection(t, 1); break;
    case VK_RIGHT:
        if (m && l.sel >= 0 && (m->items[static_cast<size_t>(l.sel)].flags & MF_POPUP)) {
            openSubmenu(t, t.levels.size() - 1, true);
        } else if (t.barWindow) {
            int n = GetMenuItemCount(GetMenu(t.barWindow));
            // Where there is no sub-menu to enter, Right moves on to the next title and wraps:
            // with 3 titles, index 2 gives (2 + 1) % 3 = 0. Left does the reverse by adding n - 1.
            if (n > 0)
                openBarItem(t, (t.barIndex + 1) % n, true);
        }
        break;
    case VK_LEFT:
        if (t.levels.size() > 1) {
            closeFrom(t, t.levels.size() - 1);
        } else if (t.barWindow) {
            int n = GetMenuItemCount(GetMenu(t.barWindow));
            if (n > 0)
                openBarItem(t, (t.barIndex + n - 1) % n, true);
        }
        break;
    case VK_RETURN:
        if (m && l.sel >= 0) {
            const MenuItem& it = m->items[static_cast<size_t>(l.sel)];
            if (it.flags & MF_POPUP)
                openSubmenu(t, t.levels.size() - 1, true);
            else if (!(it.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR)))
                choose(t, it);
        }
        break;
    default: break;
    }
}

// Looks for the letter in the deepest pop-up and takes the first match. It enters a sub-menu or
// chooses the item; a greyed match is just selected. The shortcut text after the tab is cut off
// before the search, and a letter without a match beeps.
void mnemonic(Tracker& t, char ch)
{
    if (t.levels.empty())
        return;
    Level& l = t.levels.back();
    Menu* m = menuOf(l.menu);
    if (!m)
        return;
    char want = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        char mn = vctl::mnemonicOf(splitAccel(it.text).first);
        if (!mn || std::tolower(static_cast<unsigned char>(mn)) != want)
            continue;
        l.sel = static_cast<int>(i);
        invalidateLevel(l);
        sendMenuSelect(t, l);
        if (it.flags & MF_POPUP)
            openSubmenu(t, t.levels.size() - 1, true);
        else if (!(it.flags & (MF_GRAYED | MF_DISABLED)))
            choose(t, it);
        return;
    }
    MessageBeep(0);
}

// Runs the loop until a choice or a cancel; returns whether an item was chosen.
bool runMenuLoop(Tracker& t, bool ignoreFirstRelease)
{
    Tracker* outer = gTracker;
    gTracker = &t;
    // All mouse input has to reach the loop, also outside the menu, so a window of the menu holds
    // the capture: the first pop-up, or the bar's window when none is open.
    HWND captureWnd = t.levels.empty() ? t.barWindow : t.levels.front().wnd;
    if (captureWnd)
        SetCapture(captureWnd);
    SendMessage(t.owner, WM_ENTERMENULOOP, t.barWindow ? FALSE : TRUE, 0);
    bool pressSeen = !ignoreFirstRelease;
    const bool rightChooses = (t.flags & TPM_RIGHTBUTTON) != 0;
    while (!t.done) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // WM_QUIT is posted again, so the program's own loop still receives it after the menu
            // has closed.
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsWindow(t.owner))
            break;
        // Keep the capture on a window of the menu while it runs.
        HWND want = t.levels.empty() ? t.barWindow : t.levels.front().wnd;
        if (want && GetCapture() != want)
            SetCapture(want);
        switch (msg.message) {
        case WM_MOUSEMOVE: {
            POINT p = msg.pt;
            bool handled = false;
            // The deepest pop-up is tried first because sub-menus overlap their parents.
            for (size_t d = t.levels.size(); d-- > 0;) {
                Level& l = t.levels[d];
                RECT wr;
                GetWindowRect(l.wnd, &wr);
                if (!PtInRect(&wr, p))
                    continue;
                handled = true;
                int i = itemAt(l, p);
                // Moving onto the frame keeps the selection. Coming back to the entry whose
                // sub-menu is open changes nothing either, so that sub-menu stays.
                if (i != l.sel && i >= 0) {
                    closeFrom(t, d + 1);
                    Level& again = t.levels[d];
                    again.sel = i;
                    invalidateLevel(again);
                    sendMenuSelect(t, again);
                    Menu* m = menuOf(again.menu);
                    if (m && (m->items[static_cast<size_t>(i)].flags & MF_POPUP))
                        openSubmenu(t, d, false);
                }
                break;
            }
            // Once a bar menu is running, moving over another title switches to it without a
            // click.
            if (!handled && t.barWindow) {
                int b = barItemAt(t, p);
                if (b >= 0 && b != t.barIndex)
                    openBarItem(t, b, false);
            }
            break;
        }
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN: {
            pressSeen = true;
            POINT p = msg.pt;
            bool inside = false;
            for (Level& l : t.levels) {
                RECT wr;
                GetWindowRect(l.wnd, &wr);
                if (PtInRect(&wr, p))
                    inside = true;
            }
            // A press inside a pop-up waits for its release. Outside, another title is opened,
            // while a press elsewhere cancels the menu; the message is not dispatched, so it does
            // not reach the window below.
            if (!inside) {
                int b = barItemAt(t, p);
                if (b >= 0 && b == t.barIndex && !t.levels.empty())
                    t.done = true;  // a second press on the open title closes the menu
                else if (b >= 0)
                    openBarItem(t, b, false);
                else
                    t.done = true;
            }
            break;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONUP: {
            bool right = msg.message == WM_RBUTTONUP || msg.message == WM_NCRBUTTONUP;
            if (!pressSeen) {
                pressSeen = true;
                if (!t.levels.empty()) {
                    // The release of the press that opened the menu chooses only on an item.
                    Level& l0 = t.levels.back();
                    RECT wr;
                    GetWindowRect(l0.wnd, &wr);
                    if (!PtInRect(&wr, msg.pt))
                        break;
                }
            }
            // A right release chooses only if the menu was opened with TPM_RIGHTBUTTON. Menus
            // started from the bar have no flags, so there it is ignored.
            if (right && !rightChooses)
                break;
            for (size_t d = t.levels.size(); d-- > 0;) {
                Level& l = t.levels[d];
                int i = itemAt(l, msg.pt);
                if (i < 0)
                    continue;
                Menu* m = menuOf(l.menu);
                const MenuItem& it = m->items[static_cast<size_t>(i)];
                // A release on a pop-up entry, separator or greyed item leaves the menu open.
                if (!(it.flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_DISABLED)))
                    choose(t, it);
                break;
            }
            break;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            TranslateMessage(&msg);  // letters come back as WM_CHAR for the mnemonics
            // Alt or F10 ends the menu without a choice.
            if (msg.wParam == VK_MENU || msg.wParam == VK_F10) {
                t.done = true;
                break;
            }
            keyDown(t, msg.wParam);
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            // Control characters, such as those of Enter and Escape, and the space are kept out
            // here; without this, keys already handled by keyDown would also beep as unknown
            // letters.
            if (msg.wParam > 0x20)
                mnemonic(t, static_cast<char>(msg.wParam));
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_MOUSEWHEEL: break;
        // Messages that are not menu input, such as painting and timers, are dispatched as usual,
        // so other windows keep working while the menu is open.
        default:
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            break;
        }
    }
    closeFrom(t, 0);
    if (GetCapture())
        ReleaseCapture();
    // The highlight is cleared with a null window, which does not repaint, so the bar is redrawn
    // separately.
    if (t.barWindow)
        setBarHighlight(nullptr, -1),
            RedrawWindow(t.barWindow, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    // The owner may have been destroyed by a handler during the loop. The flag word 0xFFFF with a
    // null menu tells it that the menu has closed.
    if (IsWindow(t.owner)) {
        if (!(t.flags & TPM_NONOTIFY))
            SendMessage(t.owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessage(t.owner, WM_EXITMENULOOP, t.barWindow ? FALSE : TRUE, 0);
    }
    gTracker = outer;
    return t.haveChoice;
}

// Menu bar: a press on the bar or Alt with a letter runs the menu loop from it.
bool menuBarExtension(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (msg == WM_NCDESTROY) {
        // A window's menu bar is destroyed with the window.
        vplat::Window* w = vplat::windowFromHandle(hwnd);
        if (w && !(w->style & WS_CHILD) && menuOf(w->menu)) {
            destroyMenu(menuOf(w->menu));
            w->menu = nullptr;
        }
        return false;
    }
    // Checked after WM_NCDESTROY, so a window destroyed while a menu is open still frees its menu
    // bar.
    if (gTracker)
        return false;
    HMENU barMenu = GetMenu(hwnd);
    if (!barMenu || (GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD))
        return false;
    int start = -1;
    bool keyboard = false;
    if (msg == WM_NCLBUTTONDOWN && wParam == HTMENU) {
        // A tracker made just for barItemAt, which reads nothing from it but barWindow.
        Tracker probe;
        probe.barWindow = hwnd;
        start = barItemAt(probe, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (start < 0)
            return false;
    } else if (msg == WM_SYSCHAR) {
        Menu* bar = menuOf(barMenu);
        char want = static_cast<char>(std::tolower(static_cast<int>(wParam)));
        for (size_t i = 0; bar && i < bar->items.size(); ++i) {
            char mn = vctl::mnemonicOf(bar->items[i].text);
            // The search goes on after a match, so if two titles share a letter the last one is
            // opened.
            if (mn && std::tolower(static_cast<unsigned char>(mn)) == want)
                start = static_cast<int>(i);
        }
        if (start < 0)
            return false;
        keyboard = true;
    } else {
        return false;
    }
    Tracker t;
    t.owner = hwnd;
    t.barWindow = hwnd;
    SendMessage(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(barMenu), 0);
    // A menu opened by keyboard starts with its first item selected; one opened by mouse waits for
    // the pointer.
    openBarItem(t, start, keyboard);
    if (runMenuLoop(t, false) && IsWindow(hwnd))
        PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
    *result = 0;
    return true;
}

void registerMenus()
{
    registerPopupClass();
    vplat::addDefProcExtension(menuBarExtension);
}
vctl::ClassRegistrar gRegister(registerMenus);

}  // namespace

namespace vctl {

void drawMenuBar(HWND hwnd, HDC windowDc)
{
    Menu* m = menuOf(GetMenu(hwnd));
    if (!m)
        return;
    RECT bar;
    auto rects = barLayout(hwnd, m, &bar);
    FillRect(windowDc, &bar, GetSysColorBrush(COLOR_MENU));
    HGDIOBJ old = SelectObject(windowDc, menuFont());
    SetBkMode(windowDc, TRANSPARENT);
    for (size_t i = 0; i < rects.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.flags & MF_SEPARATOR)
            continue;
        RECT r = rects[i];
        bool hot = gBarHighlight.hwnd == hwnd && gBarHighlight.index == static_cast<int>(i);
        if (hot) {
            RECT e = r;
            DrawEdge(windowDc, &e, BDR_SUNKENOUTER, BF_RECT);
            // Shifting the text by one pixel inside the sunken edge makes the open title look
            // pressed.
            OffsetRect(&r, 1, 1);
        }
        if (it.flags & (MF_GRAYED | MF_DISABLED)) {
            drawDisabledText(windowDc, it.text.c_str(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        } else {
            SetTextColor(windowDc, GetSysColor(COLOR_MENUTEXT));
            DrawText(windowDc, it.text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        }
    }
    SelectObject(windowDc, old);
}

HWND openMenuWindow(int level)
{
    if (!gTracker || level < 0 || level >= static_cast<int>(gTracker->levels.size()))
        return nullptr;
    return gTracker->levels[static_cast<size_t>(level)].wnd;
}

// Gives an item's rectangle in screen coordinates while a menu is open. The call to openMenuWindow
// also checks the level and that a tracker exists, so the lookup after it needs no test of its
// own.
bool openMenuItemRect(int level, int item, RECT* screen)
{
    HWND w = openMenuWindow(level);
    if (!w || item < 0)
        return false;
    const Level& l = gTracker->levels[static_cast<size_t>(level)];
    if (item >= static_cast<int>(l.rects.size()))
        return false;
    RECT wr;
    GetWindowRect(w, &wr);
    *screen = l.rects[static_cast<size_t>(item)];
    OffsetRect(screen, wr.left, wr.top);
    return true;
}

bool menuBarItemRect(HWND hwnd, int item, RECT* screen)
{
    Menu* m = menuOf(GetMenu(hwnd));
    if (!m || item < 0 || item >= static_cast<int>(m->items.size()))
        return false;
    auto rects = barLayout(hwnd, m, nullptr);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    *screen = rects[static_cast<size_t>(item)];
    OffsetRect(screen, wr.left, wr.top);
    return true;
}

}  // namespace vctl

VEXTERN_C_BEGIN

VAPI HMENU CreateMenu(void) { return newMenu(false); }
VAPI HMENU CreatePopupMenu(void) { return newMenu(true); }

// Destroys the menu together with the sub-menus attached to it, so their handles become invalid
// too.
VAPI BOOL DestroyMenu(HMENU menu)
{
    Menu* m = menuOf(menu);
    if (!m)
        return FALSE;
    destroyMenu(m);
    return TRUE;
}

// Once appended, a sub-menu belongs to this menu and must not be destroyed separately by the
// caller. On FALSE nothing is taken over.
VAPI BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    Menu* m = menuOf(menu);
    MenuItem it;
    if (!m || !makeItem(flags, idOrPopup, text, it))
        return FALSE;
    m->items.push_back(std::move(it));
    return TRUE;
}

VAPI BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItem* it = findItem(menu, position, flags);
    MenuItem fresh;
    if (!it || !makeItem(flags, idOrPopup, text, fresh))
        return FALSE;
    // Replacing a pop-up entry destroys its old sub-menu, unless the new entry names the same one.
    // That comparison has to come before the entry is overwritten.
    if ((it->flags & MF_POPUP) && it->sub != fresh.sub)
        destroyMenu(menuOf(it->sub));
    *it = std::move(fresh);
    return TRUE;
}

VAPI BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    Menu* owner = nullptr;
    size_t index = 0;
    MenuItem* it = findItem(menu, position, flags, &owner, &index);
    if (!it)
        return FALSE;
    // The handle is saved because erasing the item invalidates it. The owner can be a nested menu
    // when the item was found by command.
    HMENU sub = (it->flags & MF_POPUP) ? it->sub : nullptr;
    owner->items.erase(owner->items.begin() + static_cast<long>(index));
    if (sub)
        destroyMenu(menuOf(sub));
    return TRUE;
}

VAPI HMENU GetSubMenu(HMENU menu, int position)
{
    Menu* m = menuOf(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return nullptr;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? it.sub : nullptr;
}

VAPI int GetMenuItemCount(HMENU menu)
{
    Menu* m = menuOf(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

VAPI UINT GetMenuItemID(HMENU menu, int position)
{
    Menu* m = menuOf(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size()))
        return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    if (it.flags & MF_POPUP)
        return static_cast<UINT>(-1);
    return static_cast<UINT>(it.id);
}

VAPI int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags)
{
    MenuItem* it = findItem(menu, item, flags);
    if (!it)
        return 0;
    int n = static_cast<int>(it->text.size());
    // Without a usable buffer the full length is returned, so a caller can ask how much room the
    // text needs, plus one byte for the terminator.
    if (!buffer || size <= 0)
        return n;
    // Keeps room for the terminator: "Open" with a size of 4 is stored as "Ope" and returns 3.
    n = std::min(n, size - 1);
    std::memcpy(buffer, it->text.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

VAPI UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuItem* it = findItem(menu, item, flags);
    if (!it)
        return static_cast<UINT>(-1);
    UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK |
                              MF_MENUBREAK | MF_HILITE | MF_DEFAULT);
    if (it->flags & MF_POPUP)
        state = (static_cast<UINT>(GetMenuItemCount(it->sub)) << 8) | (state & 0xFF);
    return state;
}

// The argument holds both the way the item is addressed and the new state. Both grey bits are
// replaced together, so MF_ENABLED, which is 0, clears them. Returns the previous bits, or -1 when
// there is no such item.
VAPI BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    MenuItem* it = findItem(menu, item, enable);
    if (!it)
        return -1;
    UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
    it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(old);
}

VAPI DWORD CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    MenuItem* it = findItem(menu, item, check);
    if (!it)
        return static_cast<DWORD>(-1);
    DWORD old = it->flags & MF_CHECKED;
    it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return old;
}

// Builds the menu from its resource. If the data is damaged, the part already built is destroyed
// and null is returned, so no half menu reaches the caller.
VAPI HMENU LoadMenu(HINSTANCE instance, LPCSTR name)
{
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (!vplat::resourceBytes(instance, name, RT_MENU, &data, &size))
        return nullptr;
    HMENU menu = CreateMenu();
    vres::Reader r(data, size);
    if (!readItems(r, menu, 0)) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

// Attaches a menu, or removes it with null. The previous menu is not destroyed, so the caller
// still has to free it; the one attached at the end goes with the window. SWP_FRAMECHANGED makes
// the frame adapt to the bar.
VAPI BOOL SetMenu(HWND hwnd, HMENU menu)
{
    vplat::Window* w = vplat::windowFromHandle(hwnd);
    if (!w || (w->style & WS_CHILD) || (menu && !menuOf(menu)))
        return FALSE;
    w->menu = menu;
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

VAPI HMENU GetMenu(HWND hwnd)
{
    vplat::Window* w = vplat::windowFromHandle(hwnd);
    // In a child window the menu slot holds the control id, so it must not be taken as a menu
    // handle.
    if (!w || (w->style & WS_CHILD))
        return nullptr;
    return menuOf(w->menu) ? w->menu : nullptr;
}

// Runs a pop-up to its end before returning; refused while another menu is running. With
// TPM_RETURNCMD the result is the chosen id, or 0 on cancel, and no command is posted. Otherwise
// WM_COMMAND is posted, unless TPM_NONOTIFY is set, and the result says whether something was
// chosen.
VAPI BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!menuOf(menu) || !IsWindow(owner) || gTracker)
        return FALSE;
    Tracker t;
    t.owner = owner;
    t.flags = flags;
    if (!(flags & TPM_NONOTIFY))
        SendMessage(owner, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    if (!openLevel(t, menu, x, y, flags, 0, false))
        return FALSE;
    // A menu opened while a button is down lets that button's release pass.
    bool buttonDown = (GetKeyState(VK_LBUTTON) & 0x8000) || (GetKeyState(VK_RBUTTON) & 0x8000);
    bool chosen = runMenuLoop(t, buttonDown);
    if (flags & TPM_RETURNCMD)
        return chosen ? static_cast<BOOL>(t.chosen) : 0;
    if (chosen && !(flags & TPM_NONOTIFY))
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(t.chosen, 0), 0);
    return chosen ? TRUE : FALSE;
}

// Ends the running menu from a handler or another part of the program. The empty message wakes
// GetMessage, without which the loop would not notice done until the next input.
VAPI BOOL EndMenu(void)
{
    if (!gTracker)
        return FALSE;
    gTracker->done = true;
    PostMessage(gTracker->owner, WM_NULL, 0, 0);
    return TRUE;
}

VEXTERN_C_END
