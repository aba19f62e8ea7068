// The tree view ("SysTreeView32"): items with text (or text asked of the
// parent), item data, images, bold and expanded states; sorted insertion;
// lines, buttons and lines at the root; expansion and selection with their
// notifications, hit testing, keyboard navigation and vertical scrolling.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/controls/common.h"

namespace {

// The address of a Node is also its HTREEITEM handle, so a node must stay at one address for its
// whole life. The parent's children vector holds the owning pointer: insert allocates the node and
// deleteNode frees it.
struct Node {
    std::string text;
    bool callbackText = false;
    LPARAM param = 0;
    UINT state = 0;
    int image = 0, selectedImage = 0;
    int childrenFlag = 0;  // cChildren: 1 shows a button without children yet
    Node* parent = nullptr;
    std::vector<Node*> children;
};

// State of one window. root is a sentinel, not an item: its children are the top-level items, its
// parent is null (upward walks stop on that), and nodeOf never returns it. count covers every item
// in the tree except root, also those in closed branches.
struct TreeState {
    Node root;
    Node* selected = nullptr;
    Node* dropHilite = nullptr;
    // Index into the list built by visibleRows, not into the whole tree. Code may push it out of
    // range for a moment as long as updateScroll runs afterwards and clamps it.
    int top = 0;  // first visible row
    int indent = 19;
    // 0 means that the height follows the font; see itemHeight.
    int itemHeight = 0;
    // Belongs to whoever sent WM_SETFONT and is not deleted here, whereas boldFont is created and
    // deleted by this control.
    HFONT font = nullptr;
    HFONT boldFont = nullptr;
    // Taken from WS_VSCROLL at creation. The live style can't answer this later, because
    // updateScroll itself shows and hides the bar.
    bool scrollable = false;
    int count = 0;
};

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
HTREEITEM handleOf(Node* n) { return reinterpret_cast<HTREEITEM>(n); }

// Items are only handed out as pointers into this tree: a handle is checked by
// walking it, so a stale or foreign handle is refused instead of followed.
bool contains(const Node* where, const Node* n)
{
    // Compares addresses only and never reads through n, so n may point to freed memory. The cost
    // grows with the size of the tree.
    for (const Node* c : where->children)
        if (c == n || contains(c, n))
            return true;
    return false;
}
Node* nodeOf(TreeState* st, HTREEITEM h)
{
    if (!h)
        return nullptr;
    // The cast value must not be dereferenced before contains has found it. The special values
    // such as TVI_ROOT are not nodes and come back as null, so callers that accept them test for
    // them first.
    Node* n = reinterpret_cast<Node*>(h);
    return contains(&st->root, n) ? n : nullptr;
}

int itemHeight(HWND hwnd, TreeState* st)
{
    if (st->itemHeight > 0)
        return st->itemHeight;
    return vctl::fontHeight(hwnd, st->font) + 3;
}

// An item with children has a button whatever its flag says. With no children, only a positive
// flag gives one, which lets the parent window fill a branch when it is first opened.
bool hasButton(const Node* n) { return !n->children.empty() || n->childrenFlag > 0; }

// Appends the descendants in display order, each parent before its children, and skips closed
// branches. The position in out is the row number that top, geometry and hitTest share. The vector
// is not cleared, so callers pass an empty one.
void visibleRows(Node* parent, std::vector<Node*>& out)
{
    for (Node* c : parent->children) {
        out.push_back(c);
        if (c->state & TVIS_EXPANDED)
            visibleRows(c, out);
    }
}

// Top-level items have depth 0. For root > A > B the walk from B counts A, then stops at root
// because root has no parent, giving 1.
int depthOf(const Node* n)
{
    int d = 0;
    for (const Node* p = n->parent; p && p->parent; p = p->parent)
        ++d;
    return d;
}

// Counts whole rows only: a client height of 100 with rows of 16 gives 6. The minimum of 1 keeps
// paging and the clamp in updateScroll meaningful in a tiny or empty window.
int visibleCount(HWND hwnd, TreeState* st)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(1, static_cast<int>(rc.bottom) / itemHeight(hwnd, st));
}

// Brings top back into range after rows, height or font have changed, then matches the scroll bar
// to it. The clamp also applies to trees without a scroll bar, since keys and the wheel still move
// top.
void updateScroll(HWND hwnd, TreeState* st)
{
    std::vector<Node*> rows;
    visibleRows(&st->root, rows);
    int n = static_cast<int>(rows.size());
    int page = visibleCount(hwnd, st);
    // The last page stays full: 20 rows with a page of 6 allow top to reach 14.
    st->top = std::clamp(st->top, 0, std::max(0, n - page));
    if (!st->scrollable)
        return;
    bool needed = n > page;
    // Touches the bar only when its presence has to change, as showing or hiding it alters the
    // client area.
    if (needed != ((styleOf(hwnd) & WS_VSCROLL) != 0))
        ShowScrollBar(hwnd, SB_VERT, needed);
    // The range ends at n - 1 because Windows limits the position to max - page + 1. With 20 rows
    // and a page of 6 that is 19 - 6 + 1 = 14, the same limit as the clamp above.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, n - 1), static_cast<UINT>(page), st->top,
                  0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// To be called after a change to the tree, the fonts or the row height; top must be valid again
// before the next paint uses it as an index.
void refresh(HWND hwnd, TreeState* st)
{
    updateScroll(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// For callback items the parent is asked on each call and nothing is cached, so measuring and
// drawing one row sends two TVN_GETDISPINFO notifications.
std::string textOf(HWND hwnd, Node* n)
{
    if (!n->callbackText)
        return n->text;
    NMTVDISPINFO di{};
    char buf[260] = {0};
    di.item.mask = TVIF_TEXT;
    di.item.hItem = handleOf(n);
    di.item.pszText = buf;
    di.item.cchTextMax = sizeof buf;
    di.item.lParam = n->param;
    di.item.state = n->state;
    vctl::notifyParent(hwnd, &di.hdr, TVN_GETDISPINFO);
    // The parent may either write into buf or point pszText at its own string. If it leaves null
    // or the callback marker there, buf is used, which starts out as an empty string.
    const char* t = di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACK ? di.item.pszText : buf;
    // The length is bounded so that a buffer filled without a terminator is not read past its end;
    // longer text is cut at 260 bytes.
    return std::string(t, strnlen(t, sizeof buf));
}

// Fills the fields whatever the mask says; the mask only tells the receiver which ones to read.
// Text is never supplied, so a parent that wants it has to ask with TVM_GETITEM.
void fillItem(Node* n, TVITEM& it, UINT mask)
{
    it.hItem = handleOf(n);
    it.mask = mask;
    it.state = n->state;
    it.stateMask = 0xFFFF;
    it.lParam = n->param;
    it.iImage = n->image;
    it.iSelectedImage = n->selectedImage;
    it.cChildren = hasButton(n) ? 1 : 0;
    it.pszText = nullptr;
}

// Expands, collapses or toggles; notifications unless quiet. Returns whether it changed.
bool expand(HWND hwnd, TreeState* st, Node* n, UINT how, bool notify)
{
    if (!n)
        return false;
    bool open = (n->state & TVIS_EXPANDED) != 0;
    // The low two bits hold the action; flags such as TVE_COLLAPSERESET lie above them and are
    // handled by TVM_EXPAND.
    UINT action = how & 3;
    if (action == TVE_TOGGLE)
        action = open ? TVE_COLLAPSE : TVE_EXPAND;
    // Nothing to do when an open item is to be expanded or a closed one collapsed. Returning here
    // also keeps such requests from sending notifications.
    if ((action == TVE_EXPAND) == open)
        return false;
    // An item with only childrenFlag set passes this test, so the parent can insert the children
    // while it handles TVN_ITEMEXPANDING.
    if (action == TVE_EXPAND && !hasButton(n))
        return false;
    if (notify) {
        NMTREEVIEW nm{};
        nm.action = action;
        fillItem(n, nm.itemNew, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
        // A non-zero answer vetoes the change, which is why it is asked before any state is
        // touched.
        if (vctl::notifyParent(hwnd, &nm.hdr, TVN_ITEMEXPANDING))
            return false;
    }
    if (action == TVE_EXPAND) {
        // TVIS_EXPANDEDONCE survives a later collapse; TVM_EXPAND reads it to decide whether to
        // announce the expansion.
        n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        n->state &= ~TVIS_EXPANDED;
        // A selection inside the collapsed branch moves up to it.
        for (Node* p = st->selected ? st->selected->parent : nullptr; p; p = p->parent)
            if (p == n) {
                // Flag and pointer move together, since painting reads the state bit while the
                // keyboard code reads st->selected. The move sends no selection notifications.
                st->selected->state &= ~TVIS_SELECTED;
                st->selected = n;
                n->state |= TVIS_SELECTED;
                break;
            }
    }
    refresh(hwnd, st);
    if (notify) {
        NMTREEVIEW nm{};
        nm.action = action;
        // Filled again so that the parent sees the state after the change, not the one sent with
        // TVN_ITEMEXPANDING.
        fillItem(n, nm.itemNew, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
        vctl::notifyParent(hwnd, &nm.hdr, TVN_ITEMEXPANDED);
    }
    return true;
}

// Opens closed ancestors from the nearest upward, then scrolls by the smallest amount that shows
// the row. Opening sends the usual expansion notifications, so the parent can refuse it.
void ensureVisible(HWND hwnd, TreeState* st, Node* n)
{
    for (Node* p = n->parent; p && p->parent; p = p->parent)
        if (!(p->state & TVIS_EXPANDED))
            expand(hwnd, st, p, TVE_EXPAND, true);
    // Row numbers are only valid from here on, because the expansions above insert rows.
    std::vector<Node*> rows;
    visibleRows(&st->root, rows);
    int row = static_cast<int>(std::find(rows.begin(), rows.end(), n) - rows.begin());
    int page = visibleCount(hwnd, st);
    if (row < st->top)
        st->top = row;
    // Puts the row at the bottom of the page: row 9 with a page of 6 gives top 4, which shows rows
    // 4 to 9.
    if (row >= st->top + page)
        st->top = row - page + 1;
    refresh(hwnd, st);
}

// Moves the selection to n, or clears it when n is null. Returns false only when the parent vetoes
// in TVN_SELCHANGING; choosing the current item again succeeds without notifications.
bool select(HWND hwnd, TreeState* st, Node* n, UINT cause)
{
    if (n == st->selected)
        return true;
    NMTREEVIEW nm{};
    nm.action = cause;
    // Captured before the flags change, so both notifications report the old item with its state
    // from before the switch.
    if (st->selected)
        fillItem(st->selected, nm.itemOld, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
    if (n)
        fillItem(n, nm.itemNew, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
    if (vctl::notifyParent(hwnd, &nm.hdr, TVN_SELCHANGING))
        return false;
    if (st->selected)
        st->selected->state &= ~TVIS_SELECTED;
    st->selected = n;
    if (n) {
        n->state |= TVIS_SELECTED;
        // Selecting an item inside a closed branch therefore opens that branch.
        ensureVisible(hwnd, st, n);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    // The structure is used for both notifications. The header is reset and itemNew refilled, now
    // with TVIS_SELECTED set, while itemOld is kept.
    nm.hdr = {};
    if (n)
        fillItem(n, nm.itemNew, TVIF_HANDLE | TVIF_STATE | TVIF_PARAM);
    vctl::notifyParent(hwnd, &nm.hdr, TVN_SELCHANGED);
    return true;
}

// Removes a whole branch, children before their parent, and leaves the repaint to the caller. n
// must be a real item: root has no parent to be unlinked from.
void deleteNode(HWND hwnd, TreeState* st, Node* n)
{
    while (!n->children.empty())
        deleteNode(hwnd, st, n->children.back());
    NMTREEVIEW nm{};
    fillItem(n, nm.itemOld, TVIF_HANDLE | TVIF_PARAM);
    // Sent while the node is still alive and linked, so the parent can release whatever it keeps
    // behind lParam.
    vctl::notifyParent(hwnd, &nm.hdr, TVN_DELETEITEM);
    // Clears the pointers that would otherwise dangle. No selection change is reported for this.
    if (st->selected == n)
        st->selected = nullptr;
    if (st->dropHilite == n)
        st->dropHilite = nullptr;
    auto& sib = n->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), n), sib.end());
    --st->count;
    delete n;
}

// The parts of a row: indentation (with the button), image, label.
struct RowGeometry {
    RECT row, button, image, label;
    bool hasButtonBox;
};

// Computes the client coordinates of one row; painting, hit testing and TVM_GETITEMRECT share it
// so that they agree. Rows scrolled out of the window get coordinates outside the client area.
// measure needs no font set up, and its own font is put back.
RowGeometry geometry(HWND hwnd, TreeState* st, Node* n, int rowIndex, HDC measure)
{
    RowGeometry g{};
    RECT rc;
    GetClientRect(hwnd, &rc);
    int h = itemHeight(hwnd, st);
    int y = (rowIndex - st->top) * h;
    g.row = {0, y, rc.right, y + h};
    DWORD style = styleOf(hwnd);
    bool rootColumn = (style & TVS_LINESATROOT) != 0;
    // Root lines add one column on the left. With an indent of 19, a depth 1 item starts at 19 +
    // 19 = 38; its button centre is 38 - 9 = 29 and the button spans 25 to 34, right edge
    // excluded.
    int x = depthOf(n) * st->indent + (rootColumn ? st->indent : 0);
    int buttonCentre = x - st->indent / 2;
    // Without root lines a top-level item starts at x 0, so its button would fall outside the
    // window and is left out.
    g.hasButtonBox = (style & TVS_HASBUTTONS) && hasButton(n) && (rootColumn || depthOf(n) > 0);
    g.button = {buttonCentre - 4, y + h / 2 - 4, buttonCentre + 5, y + h / 2 + 5};
    g.image = {x, y, x, y};  // no image list: an empty place
    // The label width depends on the font, so this choice has to stay the same as the one in
    // paintTree.
    HGDIOBJ old = SelectObject(
        measure, (n->state & TVIS_BOLD) && st->boldFont ? st->boldFont : (st->font ? st->font : vctl::defaultFont()));
    SIZE sz{};
    std::string t = textOf(hwnd, n);
    GetTextExtentPoint32(measure, t.c_str(), static_cast<int>(t.size()), &sz);
    SelectObject(measure, old);
    // The 4 extra pixels leave 2 on each side, as painting starts the text 2 pixels in.
    g.label = {x, y, x + sz.cx + 4, y + h};
    return g;
}

// Draws horizontal or vertical lines, both ends included. A pixel is set where x + y is even, so
// pieces drawn for different rows and directions share one pattern: at x = 10 the dots fall on y =
// 4, 6, 8.
void dottedLine(HDC hdc, int x1, int y1, int x2, int y2, COLORREF c)
{
    if (x1 == x2) {
        for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            if (((x1 + y) & 1) == 0)
                SetPixelV(hdc, x1, y, c);
    } else {
        for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
            if (((x + y1) & 1) == 0)
                SetPixelV(hdc, x, y1, c);
    }
}

void paintTree(HWND hwnd, TreeState* st, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = GetSysColorBrush(COLOR_WINDOW);
    // The whole background is filled here because WM_ERASEBKGND does nothing.
    FillRect(hdc, &rc, bg);
    std::vector<Node*> rows;
    visibleRows(&st->root, rows);
    DWORD style = styleOf(hwnd);
    bool focused = GetFocus() == hwnd;
    COLORREF lineColour = GetSysColor(COLOR_3DSHADOW);
    int h = itemHeight(hwnd, st);
    SetBkMode(hdc, TRANSPARENT);
    for (int i = st->top; i < static_cast<int>(rows.size()); ++i) {
        Node* n = rows[static_cast<size_t>(i)];
        RowGeometry g = geometry(hwnd, st, n, i, hdc);
        // Stops at the first row that begins below the window, so a partly visible last row is
        // still drawn.
        if (g.row.top >= rc.bottom)
            break;
        int depth = depthOf(n);
        bool rootColumn = (style & TVS_LINESATROOT) != 0;
        if ((style & TVS_HASLINES) && (rootColumn || depth > 0)) {
            int cx = (g.button.left + g.button.right) / 2, cy = (g.row.top + g.row.bottom) / 2;
            const auto& sib = n->parent->children;
            bool last = sib.back() == n;
            // Only the first top-level item has nothing above it to connect to. A first child
            // deeper down starts its line at the top of the row, where it meets its parent.
            bool first = sib.front() == n && !n->parent->parent;
            dottedLine(hdc, cx, first ? cy : g.row.top, cx, last ? cy : g.row.bottom, lineColour);
            dottedLine(hdc, cx, cy,
                       g.label.left - (g.image.right > g.image.left ? g.image.right - g.image.left + 3 : 0) - 2, cy,
                       lineColour);
            // continuing lines of the ancestors that have siblings below
            int ax = cx;
            // Each ancestor's column lies one indent further left. Its line passes through this
            // row only if the ancestor has a later sibling to lead to.
            for (Node* a = n->parent; a && a->parent; a = a->parent) {
                ax -= st->indent;
                if (depthOf(a) == 0 && !rootColumn)
                    break;
                if (a->parent->children.back() != a)
                    dottedLine(hdc, ax, g.row.top, ax, g.row.bottom, lineColour);
            }
        }
        if (g.hasButtonBox) {
            // Painted after the lines, so the fill hides the part that runs behind the box.
            FillRect(hdc, &g.button, bg);
            FrameRect(hdc, &g.button, GetSysColorBrush(COLOR_3DSHADOW));
            int mx = (g.button.left + g.button.right) / 2, my = (g.button.top + g.button.bottom) / 2;
            for (int k = -2; k <= 2; ++k)
                SetPixelV(hdc, mx + k, my, GetSysColor(COLOR_WINDOWTEXT));
            // The vertical stroke turns the minus into a plus for a closed item.
            if (!(n->state & TVIS_EXPANDED))
                for (int k = -2; k <= 2; ++k)
                    SetPixelV(hdc, mx, my + k, GetSysColor(COLOR_WINDOWTEXT));
        }
        bool sel = (n->state & TVIS_SELECTED) != 0 || n == st->dropHilite;
        // Three looks result: highlight colours with focus or as a drop target, a grey bar with
        // normal text when unfocused under TVS_SHOWSELALWAYS, and otherwise no bar at all.
        bool hilite = sel && (focused || n == st->dropHilite || (style & TVS_SHOWSELALWAYS));
        if (hilite)
            FillRect(hdc, &g.label, GetSysColorBrush(focused || n == st->dropHilite ? COLOR_HIGHLIGHT : COLOR_3DFACE));
        SetTextColor(hdc,
                     GetSysColor(hilite && (focused || n == st->dropHilite) ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        HGDIOBJ old = SelectObject(
            hdc, (n->state & TVIS_BOLD) && st->boldFont ? st->boldFont : (st->font ? st->font : vctl::defaultFont()));
        RECT tr = g.label;
        tr.left += 2;
        std::string t = textOf(hwnd, n);
        // DT_NOPREFIX shows an ampersand in the text as it is instead of underlining the next
        // letter.
        DrawText(hdc, t.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(hdc, old);
        if (focused && n == st->selected)
            DrawFocusRect(hdc, &g.label);
        (void)h;
    }
}

// Finds the item at a client point and says in flags which part was hit. Outside the client area
// the result is null and the flags give the direction, two of them at a corner.
Node* hitTest(HWND hwnd, TreeState* st, POINT p, UINT* flags)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    *flags = 0;
    if (p.y < 0)
        *flags |= TVHT_ABOVE;
    if (p.y >= rc.bottom)
        *flags |= TVHT_BELOW;
    if (p.x < 0)
        *flags |= TVHT_TOLEFT;
    if (p.x >= rc.right)
        *flags |= TVHT_TORIGHT;
    if (*flags)
        return nullptr;
    std::vector<Node*> rows;
    visibleRows(&st->root, rows);
    // p.y can't be negative here, so the division rounds down: top 4, y 35 and height 16 give row
    // 4 + 2 = 6.
    int row = st->top + p.y / itemHeight(hwnd, st);
    if (row >= static_cast<int>(rows.size())) {
        *flags = TVHT_NOWHERE;
        return nullptr;
    }
    Node* n = rows[static_cast<size_t>(row)];
    HDC hdc = GetDC(hwnd);
    RowGeometry g = geometry(hwnd, st, n, row, hdc);
    ReleaseDC(hwnd, hdc);
    // The button is tested first because it lies within the indentation. Its target is 2 pixels
    // wider on each side and covers the full row height. An empty image rectangle never matches
    // below.
    if (g.hasButtonBox && p.x >= g.button.left - 2 && p.x < g.button.right + 2)
        *flags = TVHT_ONITEMBUTTON;
    else if (PtInRect(&g.image, p))
        *flags = TVHT_ONITEMICON;
    else if (PtInRect(&g.label, p))
        *flags = TVHT_ONITEMLABEL;
    else if (p.x < g.image.left)
        *flags = TVHT_ONITEMINDENT;
    else
        *flags = TVHT_ONITEMRIGHT;
    return n;
}

// Creates an item from the caller's description and links it in. An unknown parent handle yields
// null; an unknown hInsertAfter appends at the end.
Node* insert(HWND hwnd, TreeState* st, const TVINSERTSTRUCT* ins)
{
    Node* parent = (!ins->hParent || ins->hParent == TVI_ROOT) ? &st->root : nodeOf(st, ins->hParent);
    if (!parent)
        return nullptr;
    auto n = std::make_unique<Node>();
    const TVITEM& it = ins->item;
    if (it.mask & TVIF_TEXT) {
        // The callback marker is not a readable string, so it must be recognised before the
        // pointer is used as text.
        if (it.pszText == LPSTR_TEXTCALLBACK)
            n->callbackText = true;
        else if (it.pszText)
            n->text = it.pszText;
    }
    if (it.mask & TVIF_PARAM)
        n->param = it.lParam;
    if (it.mask & TVIF_IMAGE)
        n->image = it.iImage;
    if (it.mask & TVIF_SELECTEDIMAGE)
        n->selectedImage = it.iSelectedImage;
    if (it.mask & TVIF_CHILDREN)
        n->childrenFlag = it.cChildren;
    // TVIS_SELECTED is dropped because only select and expand may set it, together with
    // st->selected.
    if (it.mask & TVIF_STATE)
        n->state = it.state & it.stateMask & ~TVIS_SELECTED;
    n->parent = parent;
    auto& sib = parent->children;
    size_t at = sib.size();
    if (ins->hInsertAfter == TVI_FIRST) {
        at = 0;
    } else if (ins->hInsertAfter == TVI_SORT) {
        at = 0;
        // Goes past equal texts, so duplicates keep their insertion order. It expects siblings
        // that are already sorted: "banana" between "apple" and "Cherry" passes the first, stops
        // at the second and gets index 1. Stored text is compared, which is empty for callback
        // items.
        while (at < sib.size() && strcasecmp(sib[at]->text.c_str(), n->text.c_str()) <= 0)
            ++at;
    } else if (ins->hInsertAfter && ins->hInsertAfter != TVI_LAST) {
        // The handle is only compared with the siblings, never followed.
        auto pos = std::find(sib.begin(), sib.end(), reinterpret_cast<Node*>(ins->hInsertAfter));
        if (pos != sib.end())
            at = static_cast<size_t>(pos - sib.begin()) + 1;
    }
    Node* raw = n.release();
    sib.insert(sib.begin() + static_cast<long>(at), raw);
    ++st->count;
    refresh(hwnd, st);
    return raw;
}

// Derives the bold variant from the current font, so it must run again whenever st->font changes.
void makeBoldFont(TreeState* st)
{
    if (st->boldFont)
        DeleteObject(st->boldFont);
    LOGFONT lf{};
    GetObject(st->font ? st->font : vctl::defaultFont(), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    st->boldFont = CreateFontIndirect(&lf);
}

void keyDown(HWND hwnd, TreeState* st, WPARAM vk)
{
    NMHDR hdr{};
    // The header comes first because the parent receives a pointer to it and reads the key from
    // the fields behind it.
    struct {
        NMHDR hdr;
        WORD wVKey;
        UINT flags;
    } kd{hdr, static_cast<WORD>(vk), 0};
    // Sent before the rows are collected, so changes the parent makes in its handler are already
    // included.
    vctl::notifyParent(hwnd, &kd.hdr, TVN_KEYDOWN);
    std::vector<Node*> rows;
    visibleRows(&st->root, rows);
    // With no rows nothing further happens, and NM_RETURN is not sent either.
    if (rows.empty())
        return;
    // If nothing is selected, at equals n and cur is null. Up and Down then choose the first row.
    int at = static_cast<int>(std::find(rows.begin(), rows.end(), st->selected) - rows.begin());
    int n = static_cast<int>(rows.size());
    Node* cur = at < n ? rows[static_cast<size_t>(at)] : nullptr;
    switch (vk) {
    case VK_UP: select(hwnd, st, rows[static_cast<size_t>(std::max(0, at < n ? at - 1 : 0))], TVC_BYKEYBOARD); break;
    case VK_DOWN:
        select(hwnd, st, rows[static_cast<size_t>(at < n ? std::min(n - 1, at + 1) : 0)], TVC_BYKEYBOARD);
        break;
    case VK_HOME: select(hwnd, st, rows.front(), TVC_BYKEYBOARD); break;
    case VK_END: select(hwnd, st, rows.back(), TVC_BYKEYBOARD); break;
    case VK_PRIOR:
        // Moves by one row less than a page: from row 10 with a page of 6 to row 5, and with Page
        // Down to row 15.
        select(hwnd, st, rows[static_cast<size_t>(std::max(0, at - visibleCount(hwnd, st) + 1))], TVC_BYKEYBOARD);
        break;
    case VK_NEXT:
        select(hwnd, st, rows[static_cast<size_t>(std::min(n - 1, at + visibleCount(hwnd, st) - 1))], TVC_BYKEYBOARD);
        break;
    case VK_LEFT:
        if (!cur)
            break;
        // The first press closes an open item, the next goes to its parent. The parent->parent
        // test keeps the root sentinel from being selected.
        if (cur->state & TVIS_EXPANDED)
            expand(hwnd, st, cur, TVE_COLLAPSE, true);
        else if (cur->parent && cur->parent->parent)
            select(hwnd, st, cur->parent, TVC_BYKEYBOARD);
        break;
    case VK_RIGHT:
        if (!cur)
            break;
        // The first press opens the branch, the next enters its first child.
        if (!(cur->state & TVIS_EXPANDED))
            expand(hwnd, st, cur, TVE_EXPAND, true);
        else if (!cur->children.empty())
            select(hwnd, st, cur->children.front(), TVC_BYKEYBOARD);
        break;
    case VK_ADD:
        if (cur)
            expand(hwnd, st, cur, TVE_EXPAND, true);
        break;
    case VK_SUBTRACT:
        if (cur)
            expand(hwnd, st, cur, TVE_COLLAPSE, true);
        break;
    case VK_RETURN: {
        NMHDR nh{};
        vctl::notifyParent(hwnd, &nh, NM_RETURN);
        break;
    }
    default: break;
    }
}

// Answers TVM_GETNEXTITEM. The first switch holds the queries that need no item, so n may be null
// for them; the second holds those relative to n.
Node* relative(TreeState* st, Node* n, UINT flag, HWND hwnd)
{
    switch (flag) {
    case TVGN_ROOT: return st->root.children.empty() ? nullptr : st->root.children.front();
    case TVGN_CARET: return st->selected;
    case TVGN_DROPHILITE: return st->dropHilite;
    case TVGN_FIRSTVISIBLE: {
        std::vector<Node*> rows;
        visibleRows(&st->root, rows);
        return st->top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(st->top)] : nullptr;
    }
    case TVGN_LASTVISIBLE: {
        std::vector<Node*> rows;
        visibleRows(&st->root, rows);
        // The last row of the expanded list, which may lie below the window.
        return rows.empty() ? nullptr : rows.back();
    }
    default: break;
    }
    if (!n)
        return nullptr;
    switch (flag) {
    case TVGN_CHILD: return n->children.empty() ? nullptr : n->children.front();
    // The sentinel must not leak out as a handle, so top-level items report no parent.
    case TVGN_PARENT: return n->parent == &st->root ? nullptr : n->parent;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        auto& sib = n->parent->children;
        auto it = std::find(sib.begin(), sib.end(), n);
        if (flag == TVGN_NEXT)
            return it + 1 < sib.end() ? *(it + 1) : nullptr;
        return it > sib.begin() ? *(it - 1) : nullptr;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        std::vector<Node*> rows;
        visibleRows(&st->root, rows);
        auto it = std::find(rows.begin(), rows.end(), n);
        // An item inside a closed branch has no row and therefore no visible neighbours.
        if (it == rows.end())
            return nullptr;
        if (flag == TVGN_NEXTVISIBLE)
            return it + 1 < rows.end() ? *(it + 1) : nullptr;
        return it > rows.begin() ? *(it - 1) : nullptr;
    }
    default: (void)hwnd; return nullptr;
    }
}

// The state exists from WM_NCCREATE to WM_NCDESTROY; messages outside that span go to the default
// procedure.
LRESULT CALLBACK treeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<TreeState>(hwnd);
    if (!st && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: {
        auto* s = new TreeState;
        vctl::setState(hwnd, s);
        s->scrollable = (reinterpret_cast<CREATESTRUCT*>(lParam)->style & WS_VSCROLL) != 0;
        makeBoldFont(s);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_CREATE: updateScroll(hwnd, st); return 0;
    case WM_NCDESTROY:
        // Items are removed one by one so that the parent gets TVN_DELETEITEM for each. This needs
        // st, so it comes before the delete.
        while (!st->root.children.empty())
            deleteNode(hwnd, st, st->root.children.back());
        if (st->boldFont)
            DeleteObject(st->boldFont);
        delete st;
        // Later messages then find no state and take the default path instead of using freed
        // memory.
        vctl::setState(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Asks a dialog to pass the arrow keys on instead of moving the focus with them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        makeBoldFont(st);
        if (lParam)
            refresh(hwnd, st);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_SIZE: updateScroll(hwnd, st); return 0;
    // Reports the background as erased; paintTree fills it, which avoids an extra fill and
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintTree(hwnd, st, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // The colour of the selection and the focus rectangle depend on the focus.
        InvalidateRect(hwnd, nullptr, FALSE);
        NMHDR nh{};
        vctl::notifyParent(hwnd, &nh, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: {
        SetFocus(hwnd);
        UINT flags = 0;
        Node* n = hitTest(hwnd, st, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
        NMHDR nh{};
        // A right click is only reported; the selection stays where it is.
        if (msg == WM_RBUTTONDOWN) {
            vctl::notifyParent(hwnd, &nh, NM_RCLICK);
            return 0;
        }
        if (n && (flags & TVHT_ONITEMBUTTON)) {
            expand(hwnd, st, n, TVE_TOGGLE, true);
            return 0;
        }
        // The whole row selects, including the indentation and the space to the right of the
        // label.
        if (n && (flags & (TVHT_ONITEM | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)))
            select(hwnd, st, n, TVC_BYMOUSE);
        if (msg == WM_LBUTTONDBLCLK) {
            // The toggle needs a hit on the item itself and a zero answer from the parent, which
            // can thus claim the double click.
            if (!vctl::notifyParent(hwnd, &nh, NM_DBLCLK) && n && (flags & TVHT_ONITEM))
                expand(hwnd, st, n, TVE_TOGGLE, true);
        } else {
            vctl::notifyParent(hwnd, &nh, NM_CLICK);
        }
        return 0;
    }
    case WM_KEYDOWN: keyDown(hwnd, st, wParam); return 0;
    case WM_MOUSEWHEEL:
        // The cast keeps the sign of the wheel delta. One notch up is 120: 3 * 120 / 120 = 3 rows.
        // Multiplying first lets a half notch still move one row. refresh clamps the result.
        st->top -= 3 * static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA;
        refresh(hwnd, st);
        return 0;
    case WM_VSCROLL: {
        switch (LOWORD(wParam)) {
        case SB_LINEUP: --st->top; break;
        case SB_LINEDOWN: ++st->top; break;
        case SB_PAGEUP: st->top -= visibleCount(hwnd, st); break;
        case SB_PAGEDOWN: st->top += visibleCount(hwnd, st); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: st->top = HIWORD(wParam); break;
        case SB_TOP: st->top = 0; break;
        // Deliberately too large: count is at least the number of rows, and refresh clamps it to
        // the last full page.
        case SB_BOTTOM: st->top = st->count; break;
        default: return 0;
        }
        refresh(hwnd, st);
        return 0;
    }
    case TVM_INSERTITEM:
        return reinterpret_cast<LRESULT>(lParam ? insert(hwnd, st, reinterpret_cast<TVINSERTSTRUCT*>(lParam))
                                                : nullptr);
    case TVM_DELETEITEM: {
        HTREEITEM h = reinterpret_cast<HTREEITEM>(lParam);
        // A null handle counts as the root, so it empties the whole tree.
        if (h == TVI_ROOT || !h) {
            while (!st->root.children.empty())
                deleteNode(hwnd, st, st->root.children.back());
        } else {
            Node* n = nodeOf(st, h);
            if (!n)
                return FALSE;
            deleteNode(hwnd, st, n);
        }
        refresh(hwnd, st);
        return TRUE;
    }
    case TVM_EXPAND: {
        Node* n = nodeOf(st, reinterpret_cast<HTREEITEM>(lParam));
        if (!n)
            return FALSE;
        // Only the first expansion of an item is announced, as with the classic control.
        bool announce = !(n->state & TVIS_EXPANDEDONCE) || (wParam & 3) == TVE_COLLAPSE;
        // The second test overrides announce for a collapse, so collapsing by message is silent.
        // Mouse and keyboard call expand directly and always notify.
        bool changed = expand(hwnd, st, n, static_cast<UINT>(wParam), announce && (wParam & 3) != TVE_COLLAPSE);
        if ((wParam & TVE_COLLAPSERESET) && (wParam & 3) == TVE_COLLAPSE) {
            // Runs even if the item was already closed. Clearing TVIS_EXPANDEDONCE makes the next
            // expansion announce itself again, so the parent can refill the branch; without
            // children that expansion also needs a positive childrenFlag.
            while (!n->children.empty())
                deleteNode(hwnd, st, n->children.back());
            n->state &= ~TVIS_EXPANDEDONCE;
            refresh(hwnd, st);
        }
        return changed;
    }
    case TVM_GETCOUNT: return st->count;
    case TVM_GETINDENT: return st->indent;
    case TVM_SETINDENT:
        // At the minimum of 12 the button spans from 10 to 1 pixels left of the label and still
        // fits its column.
        st->indent = std::max(static_cast<int>(wParam), 12);
        refresh(hwnd, st);
        return 0;
    case TVM_GETNEXTITEM: {
        Node* n = nodeOf(st, reinterpret_cast<HTREEITEM>(lParam));
        return reinterpret_cast<LRESULT>(relative(st, n, static_cast<UINT>(wParam), hwnd));
    }
    case TVM_SELECTITEM: {
        Node* n = lParam ? nodeOf(st, reinterpret_cast<HTREEITEM>(lParam)) : nullptr;
        // A zero handle is a valid way to clear the caret or drop target, whereas an unknown one
        // is refused.
        if (lParam && !n)
            return FALSE;
        switch (wParam) {
        case TVGN_CARET: return select(hwnd, st, n, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            st->dropHilite = n;
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        case TVGN_FIRSTVISIBLE: {
            if (!n)
                return FALSE;
            // Ancestors have to be open first, or the item has no row to search for.
            ensureVisible(hwnd, st, n);
            std::vector<Node*> rows;
            visibleRows(&st->root, rows);
            st->top = static_cast<int>(std::find(rows.begin(), rows.end(), n) - rows.begin());
            // Near the end the item can't become the top row: row 17 of 20 with a page of 6 is
            // clamped to top 14.
            refresh(hwnd, st);
            return TRUE;
        }
        default: return FALSE;
        }
    }
    case TVM_GETITEM: {
        auto* it = reinterpret_cast<TVITEM*>(lParam);
        Node* n = it ? nodeOf(st, it->hItem) : nullptr;
        if (!n)
            return FALSE;
        if (it->mask & TVIF_TEXT && it->pszText && it->cchTextMax > 0) {
            std::string t = textOf(hwnd, n);
            // Leaves room for the terminator: a cchTextMax of 10 copies at most 9 characters.
            size_t len = std::min(t.size(), static_cast<size_t>(it->cchTextMax) - 1);
            std::memcpy(it->pszText, t.data(), len);
            it->pszText[len] = 0;
        }
        if (it->mask & TVIF_PARAM)
            it->lParam = n->param;
        if (it->mask & TVIF_IMAGE)
            it->iImage = n->image;
        if (it->mask & TVIF_SELECTEDIMAGE)
            it->iSelectedImage = n->selectedImage;
        if (it->mask & TVIF_CHILDREN)
            it->cChildren = hasButton(n) ? 1 : 0;
        // An empty stateMask is taken as a request for all state bits.
        if (it->mask & TVIF_STATE)
            it->state = n->state & (it->stateMask ? it->stateMask : 0xFFFF);
        return TRUE;
    }
    case TVM_SETITEM: {
        auto* it = reinterpret_cast<const TVITEM*>(lParam);
        Node* n = it ? nodeOf(st, it->hItem) : nullptr;
        if (!n)
            return FALSE;
        if (it->mask & TVIF_TEXT) {
            n->callbackText = it->pszText == LPSTR_TEXTCALLBACK;
            // A null pointer clears the text, and callback items store none.
            n->text = n->callbackText || !it->pszText ? "" : it->pszText;
        }
        if (it->mask & TVIF_PARAM)
            n->param = it->lParam;
        if (it->mask & TVIF_IMAGE)
            n->image = it->iImage;
        if (it->mask & TVIF_SELECTEDIMAGE)
            n->selectedImage = it->iSelectedImage;
        if (it->mask & TVIF_CHILDREN)
            n->childrenFlag = it->cChildren;
        if (it->mask & TVIF_STATE) {
            UINT m = it->stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED);  // these change through their messages
            // Takes the bits in m from the caller and keeps the others: with m 0x10 and a state of
            // 0 only bit 0x10 is cleared.
            n->state = (n->state & ~m) | (it->state & m);
        }
        refresh(hwnd, st);
        return TRUE;
    }
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r)
            return FALSE;
        // The caller passes the item handle in the first bytes of the rectangle, so it must be
        // read before the result overwrites it.
        Node* n = nodeOf(st, *reinterpret_cast<HTREEITEM*>(r));
        if (!n)
            return FALSE;
        std::vector<Node*> rows;
        visibleRows(&st->root, rows);
        auto pos = std::find(rows.begin(), rows.end(), n);
        // Items in closed branches have no rectangle. Those merely scrolled away do, with
        // coordinates outside the window.
        if (pos == rows.end())
            return FALSE;
        HDC hdc = GetDC(hwnd);
        RowGeometry g = geometry(hwnd, st, n, static_cast<int>(pos - rows.begin()), hdc);
        ReleaseDC(hwnd, hdc);
        *r = wParam ? g.label : g.row;
        return TRUE;
    }
    case TVM_GETVISIBLECOUNT: return visibleCount(hwnd, st);
    case TVM_HITTEST: {
        auto* ht = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!ht)
            return 0;
        ht->hItem = handleOf(hitTest(hwnd, st, ht->pt, &ht->flags));
        return reinterpret_cast<LRESULT>(ht->hItem);
    }
    case TVM_SORTCHILDREN: {
        Node* n = (!lParam || reinterpret_cast<HTREEITEM>(lParam) == TVI_ROOT)
                      ? &st->root
                      : nodeOf(st, reinterpret_cast<HTREEITEM>(lParam));
        if (!n)
            return FALSE;
        // Sorts the direct children only; their subtrees move along with the pointers. Equal texts
        // keep their order, and callback items compare as empty text.
        std::stable_sort(n->children.begin(), n->children.end(),
                         [](const Node* a, const Node* b) { return strcasecmp(a->text.c_str(), b->text.c_str()) < 0; });
        refresh(hwnd, st);
        return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
        auto* sc = reinterpret_cast<TVSORTCB*>(lParam);
        if (!sc || !sc->lpfnCompare)
            return FALSE;
        Node* n = (!sc->hParent || sc->hParent == TVI_ROOT) ? &st->root : nodeOf(st, sc->hParent);
        if (!n)
            return FALSE;
        std::stable_sort(n->children.begin(), n->children.end(), [&](const Node* a, const Node* b) {
            // The callback sees the lParam values, not handles or text, and a negative result puts
            // the first one ahead. It has to be consistent, as std::stable_sort requires a strict
            // weak ordering.
            return sc->lpfnCompare(a->param, b->param, sc->lParam) < 0;
        });
        refresh(hwnd, st);
        return TRUE;
    }
    case TVM_ENSUREVISIBLE: {
        Node* n = nodeOf(st, reinterpret_cast<HTREEITEM>(lParam));
        if (!n)
            return FALSE;
        ensureVisible(hwnd, st, n);
        return TRUE;
    }
    case TVM_SETITEMHEIGHT: {
        // The effective height, so the caller gets the font-based value if none was set. A low
        // word of zero or below returns to that automatic height.
        int old = itemHeight(hwnd, st);
        st->itemHeight = static_cast<int>(static_cast<short>(wParam)) > 0 ? static_cast<int>(wParam) : 0;
        refresh(hwnd, st);
        return old;
    }
    case TVM_GETITEMHEIGHT: return itemHeight(hwnd, st);
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// CS_DBLCLKS is required for Windows to send WM_LBUTTONDBLCLK at all.
void registerTree() { vctl::registerControlClass("SysTreeView32", treeProc, CS_DBLCLKS); }
vctl::ClassRegistrar gRegister(registerTree);

}  // namespace
