// The EDIT class: single-line fields (with ES_AUTOHSCROLL) and multi-line
// fields with vertical scrolling, read-only fields, caret and selection by
// mouse and keys, clipboard keys, text limit and one level of undo.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/controls/common.h"
#include "platform/winsvc.h"

namespace {

// Implements the EDIT window class: editProc receives the messages and works on an EditState that
// WM_NCCREATE allocates and WM_NCDESTROY frees. Text is one byte string and positions are byte
// offsets into it. Typing, pasting, cutting and EM_REPLACESEL go through replaceSel, which ends in
// changed to scroll, repaint and notify the parent; WM_SETTEXT and undo set the text themselves.
// Line starts and widths are worked out afresh from the text when needed, so an edit has no cached
// layout to keep in step. Caret, hit-testing and painting share formatRect and shown, and must go
// on agreeing about geometry.
constexpr int kMargin = 1;

// Selection ends are offsets from 0 to text.size(). The anchor may lie after the caret, and equal
// values mean no selection, so use selMin and selMax where order matters.
struct EditState {
    std::string text;
    int anchor = 0;  // selection start as the user made it
    int caret = 0;   // the other end, where the caret is
    // Largest size in bytes that replaceSel lets the text grow to. WM_SETTEXT and the creation
    // text are not held to it, so the text can already be longer.
    int limit = 30000;
    int scrollX = 0;    // pixels, single-line
    int firstLine = 0;  // multi-line
    bool modified = false;
    // True from a button press until release or loss of capture; mouse moves extend the selection
    // during that time.
    bool tracking = false;
    HFONT font = nullptr;
    // The whole text as it was before the last undoable edit. Undo swaps it with text, so a second
    // undo brings the edit back.
    std::string undoText;
    bool canUndo = false;
    // Zero shows the text itself; another value is drawn in place of each byte.
    char password = 0;
};

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool multiline(HWND hwnd) { return (styleOf(hwnd) & ES_MULTILINE) != 0; }

int selMin(const EditState* st) { return std::min(st->anchor, st->caret); }
int selMax(const EditState* st) { return std::max(st->anchor, st->caret); }

// Lines of a multi-line field: start offsets, broken at "\r\n" or "\n".
std::vector<int> lineStarts(const std::string& t)
{
    // Offset 0 is there from the start, so even empty text has one line. "ab\r\ncd" gives {0, 4},
    // and a final '\n' adds an empty last line.
    std::vector<int> starts{0};
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n')
            starts.push_back(static_cast<int>(i) + 1);
    return starts;
}
int lineEnd(const std::string& t, const std::vector<int>& starts, size_t line)
{
    int end = line + 1 < starts.size() ? starts[line + 1] - 1 : static_cast<int>(t.size());
    if (end > starts[line] && t[static_cast<size_t>(end) - 1] == '\r')
        --end;
    return end;
}
int lineOf(const std::vector<int>& starts, int pos)
{
    int line = 0;
    for (size_t i = 0; i < starts.size(); ++i)
        if (starts[i] <= pos)
            line = static_cast<int>(i);
    return line;
}

// Keeps one device context with the field's font selected for as long as the object lives, so that
// loops can measure many widths without fetching it again.
struct Measure {
    vctl::FontDc dc;
    explicit Measure(HWND hwnd, EditState* st) : dc(hwnd, st->font) {}
    int width(const std::string& s, int from, int to) const
    {
        if (to <= from)
            return 0;
        SIZE sz{};
        GetTextExtentPoint32(dc.get(), s.c_str() + from, to - from, &sz);
        return sz.cx;
    }
    int lineHeight() const { return dc.height(); }
};

std::string shown(const EditState* st)
{
    if (!st->password)
        return st->text;
    // The mask has the same length as the text, so offsets into one hold for the other.
    return std::string(st->text.size(), st->password);
}

RECT formatRect(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The margin comes off left and right only; the full height stays available for text.
    InflateRect(&rc, -kMargin, 0);
    return rc;
}

// Caret position in client coordinates.
POINT caretPoint(HWND hwnd, EditState* st, int pos)
{
    Measure m(hwnd, st);
    RECT fr = formatRect(hwnd);
    std::string s = shown(st);
    if (!multiline(hwnd)) {
        int h = m.lineHeight();
        // Centres the line vertically just as paintEdit does; if one changes, the caret no longer
        // sits on the text. A font taller than the field starts at 0 instead of above the top.
        int y = (fr.bottom - fr.top - h) / 2;
        if (y < 0)
            y = 0;
        return {fr.left + m.width(s, 0, pos) - st->scrollX, y};
    }
    auto starts = lineStarts(s);
    int line = lineOf(starts, pos);
    return {fr.left + m.width(s, starts[static_cast<size_t>(line)], pos), (line - st->firstLine) * m.lineHeight()};
}

int charFromPoint(HWND hwnd, EditState* st, int x, int y)
{
    Measure m(hwnd, st);
    RECT fr = formatRect(hwnd);
    std::string s = shown(st);
    int from = 0, to = static_cast<int>(s.size());
    if (multiline(hwnd)) {
        auto starts = lineStarts(s);
        // A point above the field counts as the line before the first visible one, so dragging
        // upwards scrolls back line by line. Otherwise firstLine 4, y 30 and height 13 give 4 + 2
        // = 6. The max avoids dividing by a zero height, and the clamp below handles points under
        // the last line.
        int line = st->firstLine + (y < 0 ? -1 : y / std::max(1, m.lineHeight()));
        line = std::clamp(line, 0, static_cast<int>(starts.size()) - 1);
        from = starts[static_cast<size_t>(line)];
        // Stopping before the line break makes a click to the right of the text land in front of
        // "\r\n", not on the next line.
        to = lineEnd(s, starts, static_cast<size_t>(line));
    } else {
        x += st->scrollX;
    }
    x -= fr.left;
    for (int i = from; i < to; ++i) {
        // The middle of a character decides which side the caret goes. For one spanning 10 to 18,
        // x = 13 gives the position before it and x = 14 moves on. Widths are measured from the
        // line's start, not added up per character.
        int a = m.width(s, from, i), b = m.width(s, from, i + 1);
        if (x < (a + b) / 2)
            return i;
    }
    return to;
}

// Changes just the scroll position and, for multi-line fields, the scroll bar; the caller has to
// invalidate the window.
void scrollToCaret(HWND hwnd, EditState* st)
{
    RECT fr = formatRect(hwnd);
    if (!multiline(hwnd)) {
        // Without ES_AUTOHSCROLL a single-line field stays at its left edge, even if the caret
        // runs out of view.
        if (!(styleOf(hwnd) & ES_AUTOHSCROLL)) {
            st->scrollX = 0;
            return;
        }
        Measure m(hwnd, st);
        std::string s = shown(st);
        int cx = m.width(s, 0, st->caret);
        int w = fr.right - fr.left;
        // When the caret passes the right edge, the view jumps a quarter of the width further, so
        // that typing in mid-text does not scroll at each character. With w = 100, cx = 150 and
        // scrollX = 0 this gives 150 - 100 + 1 + 25 = 76.
        if (cx - st->scrollX > w - 1)
            st->scrollX = cx - w + 1 + w / 4;
        if (cx < st->scrollX)
            st->scrollX = std::max(0, cx - w / 4);
        int total = m.width(s, 0, static_cast<int>(s.size()));
        // Takes back blank space after the end of the text. If the text in the example above ends
        // at the caret, total is 150 and scrollX drops from 76 to 51, leaving the caret in the
        // last pixel column.
        if (st->scrollX > 0 && total - st->scrollX < w - 1)
            st->scrollX = std::max(0, total - w + 1);
        if (cx < st->scrollX)
            st->scrollX = cx;
        return;
    }
    Measure m(hwnd, st);
    int h = std::max(1, m.lineHeight());
    // Counts whole lines only, so a partly visible bottom line does not count as showing the
    // caret.
    int visible = std::max(1, static_cast<int>(fr.bottom - fr.top) / h);
    auto starts = lineStarts(st->text);
    int line = lineOf(starts, st->caret);
    if (line < st->firstLine)
        st->firstLine = line;
    if (line >= st->firstLine + visible)
        st->firstLine = line - visible + 1;
    if (styleOf(hwnd) & WS_VSCROLL) {
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      static_cast<int>(starts.size()) - 1,
                      static_cast<UINT>(visible),
                      st->firstLine,
                      0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
}

// Call this once text and selection are final: the parent gets EN_UPDATE and then EN_CHANGE, and
// its handler may read or alter the field before this returns.
void changed(HWND hwnd, EditState* st)
{
    st->modified = true;
    scrollToCaret(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
    vctl::notifyCommand(hwnd, EN_UPDATE);
    vctl::notifyCommand(hwnd, EN_CHANGE);
}

// Limits both ends to the text but keeps their direction, so callers may pass positions such as -1
// or n + 1. The parent is not notified.
void setSel(HWND hwnd, EditState* st, int anchor, int caret)
{
    int n = static_cast<int>(st->text.size());
    st->anchor = std::clamp(anchor, 0, n);
    st->caret = std::clamp(caret, 0, n);
    scrollToCaret(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Replaces the selection, within the text limit; returns false when nothing fitted.
bool replaceSel(HWND hwnd, EditState* st, std::string insert, bool canUndo)
{
    DWORD style = styleOf(hwnd);
    if (!(style & ES_MULTILINE)) {
        // A single-line field takes the text up to the first line break, so "ab\r\ncd" inserts
        // "ab".
        size_t cut = insert.find_first_of("\r\n");
        if (cut != std::string::npos)
            insert.resize(cut);
    }
    for (auto& c : insert) {
        if (style & ES_UPPERCASE)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (style & ES_LOWERCASE)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    int a = selMin(st), b = selMax(st);
    // The selected part is about to go, so its length counts as free. Limit 10, text 8 and
    // selection 3 leave 10 - (8 - 3) = 5.
    int room = st->limit - (static_cast<int>(st->text.size()) - (b - a));
    bool truncated = false;
    if (static_cast<int>(insert.size()) > room) {
        // Room is negative when the text already exceeds the limit, hence the lower bound of 0
        // before the conversion to size_t.
        insert.resize(static_cast<size_t>(std::max(0, room)));
        truncated = true;
    }
    // With nothing to insert and nothing selected, text and undo stay untouched. With a selection
    // the call goes on even for an empty insert, which is how callers delete.
    if (insert.empty() && a == b) {
        if (truncated)
            vctl::notifyCommand(hwnd, EN_MAXTEXT);
        return false;
    }
    if (canUndo) {
        // The copy has to be taken before the replace below, or undo would restore the new text.
        st->undoText = st->text;
        st->canUndo = true;
    }
    st->text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), insert);
    // The selection collapses behind the inserted text: a = 2 and three inserted characters put
    // the caret at 5.
    st->anchor = st->caret = a + static_cast<int>(insert.size());
    changed(hwnd, st);
    if (truncated)
        vctl::notifyCommand(hwnd, EN_MAXTEXT);
    return true;
}

bool readOnly(HWND hwnd) { return (styleOf(hwnd) & ES_READONLY) != 0; }

void copySelection(HWND hwnd, EditState* st)
{
    int a = selMin(st), b = selMax(st);
    // An empty selection leaves the clipboard's contents alone, and password text is not given
    // out.
    if (a == b || st->password)
        return;
    if (!OpenClipboard(hwnd))
        return;
    EmptyClipboard();
    // The extra byte holds the terminating zero that CF_TEXT requires.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(b - a + 1));
    if (mem) {
        char* p = static_cast<char*>(GlobalLock(mem));
        std::memcpy(p, st->text.data() + a, static_cast<size_t>(b - a));
        p[b - a] = 0;
        GlobalUnlock(mem);
        // Once this succeeds the system owns the block, so it is not freed here.
        SetClipboardData(CF_TEXT, mem);
    }
    CloseClipboard();
}

void paste(HWND hwnd, EditState* st)
{
    // Read-only is tested first, so a refused paste does not open the clipboard; once it is open,
    // the code below runs through to CloseClipboard.
    if (readOnly(hwnd) || !OpenClipboard(hwnd))
        return;
    HANDLE h = GetClipboardData(CF_TEXT);
    std::string text;
    if (h) {
        const char* p = static_cast<const char*>(GlobalLock(h));
        // The block's size bounds the search for the terminator, so data without a zero is not
        // read past its end.
        if (p)
            text.assign(p, strnlen(p, GlobalSize(h)));
        GlobalUnlock(h);
    }
    CloseClipboard();
    // Uses the copied string, because the clipboard's handle may not be used after closing. It
    // beeps when no part of the text went in.
    if (!text.empty() && !replaceSel(hwnd, st, text, true))
        MessageBeep(0);
}

// Skips white space, then the word before it: in "foo bar" position 6 goes to 4 and position 4
// goes to 0. Line breaks count as white space. The cast matters because std::isspace must not be
// given a negative char.
int wordLeft(const std::string& t, int pos)
{
    while (pos > 0 && std::isspace(static_cast<unsigned char>(t[static_cast<size_t>(pos) - 1])))
        --pos;
    while (pos > 0 && !std::isspace(static_cast<unsigned char>(t[static_cast<size_t>(pos) - 1])))
        --pos;
    return pos;
}
// Skips the rest of the word and the white space after it, so in "foo bar" position 1 goes to 4,
// the start of the next word.
int wordRight(const std::string& t, int pos)
{
    int n = static_cast<int>(t.size());
    while (pos < n && !std::isspace(static_cast<unsigned char>(t[static_cast<size_t>(pos)])))
        ++pos;
    while (pos < n && std::isspace(static_cast<unsigned char>(t[static_cast<size_t>(pos)])))
        ++pos;
    return pos;
}

void keyDown(HWND hwnd, EditState* st, WPARAM vk)
{
    // The high bit tells that the key is down; the low bit is the toggle state and must not count.
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    int n = static_cast<int>(st->text.size());
    int pos = st->caret;
    auto moveTo = [&](int p) {
        // Without Shift an arrow first collapses a selection.
        setSel(hwnd, st, shift ? st->anchor : p, p);
    };
    auto starts = lineStarts(st->text);
    int line = lineOf(starts, pos);
    switch (vk) {
    // A "\r\n" is stepped over as one character: in "a\r\nb" position 3 goes to 1. At the start
    // pos - 1 is -1, which setSel brings back to 0.
    case VK_LEFT:
        if (!shift && st->anchor != st->caret)
            moveTo(selMin(st));
        else
            moveTo(ctrl ? wordLeft(st->text, pos)
                        : (pos > 0 && st->text[static_cast<size_t>(pos) - 1] == '\n' && pos > 1 &&
                                   st->text[static_cast<size_t>(pos) - 2] == '\r'
                               ? pos - 2
                               : pos - 1));
        break;
    // The mirror of VK_LEFT: in "a\r\nb" position 1 goes to 3, and a step past the end is clamped
    // by setSel.
    case VK_RIGHT:
        if (!shift && st->anchor != st->caret)
            moveTo(selMax(st));
        else
            moveTo(ctrl ? wordRight(st->text, pos)
                        : (pos < n && st->text[static_cast<size_t>(pos)] == '\r' && pos + 1 < n &&
                                   st->text[static_cast<size_t>(pos) + 1] == '\n'
                               ? pos + 2
                               : pos + 1));
        break;
    case VK_HOME: moveTo(ctrl || !multiline(hwnd) ? 0 : starts[static_cast<size_t>(line)]); break;
    case VK_END: moveTo(ctrl || !multiline(hwnd) ? n : lineEnd(st->text, starts, static_cast<size_t>(line))); break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!multiline(hwnd)) {
            if (vk == VK_UP || vk == VK_PRIOR)
                moveTo(0);
            else
                moveTo(n);
            break;
        }
        // Moving between lines keeps the caret's pixel x, not its character column. It is taken
        // anew at each key press, so passing through a short line loses the earlier column.
        POINT p = caretPoint(hwnd, st, pos);
        Measure m(hwnd, st);
        int h = std::max(1, m.lineHeight());
        RECT fr = formatRect(hwnd);
        // The page keys move by the whole lines that fit: a height of 70 with lines of 13 gives 5.
        int page = std::max(1, static_cast<int>(fr.bottom - fr.top) / h);
        int dy = (vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : vk == VK_PRIOR ? -page : page);
        int target = std::clamp(line + dy, 0, static_cast<int>(starts.size()) - 1);
        moveTo(charFromPoint(hwnd, st, p.x, (target - st->firstLine) * h));
        break;
    }
    case VK_DELETE:
        if (readOnly(hwnd))
            break;
        if (shift) {  // Shift+Delete cuts
            copySelection(hwnd, st);
            replaceSel(hwnd, st, "", true);
            break;
        }
        if (st->anchor == st->caret) {
            if (pos >= n)
                break;
            // With no selection the next character is made one by moving the caret behind it, and
            // replaceSel then deletes it. A '\r' takes the following character along, so that a
            // "\r\n" does not get split.
            st->caret = pos + ((st->text[static_cast<size_t>(pos)] == '\r' && pos + 1 < n) ? 2 : 1);
        }
        replaceSel(hwnd, st, "", true);
        break;
    case VK_INSERT:
        if (ctrl)
            copySelection(hwnd, st);
        else if (shift)
            paste(hwnd, st);
        break;
    default: break;
    }
}

void charInput(HWND hwnd, EditState* st, unsigned char ch)
{
    // These control codes come before the read-only test below, so that copying and selecting
    // still work in a read-only field; pasting and cutting test for it themselves.
    switch (ch) {
    case 0x03: copySelection(hwnd, st); return;  // Ctrl+C
    case 0x16: paste(hwnd, st); return;          // Ctrl+V
    case 0x18:                                   // Ctrl+X
        if (readOnly(hwnd))
            return;
        copySelection(hwnd, st);
        replaceSel(hwnd, st, "", true);
        return;
    case 0x1A: SendMessage(hwnd, EM_UNDO, 0, 0); return;                        // Ctrl+Z
    case 0x01: setSel(hwnd, st, 0, static_cast<int>(st->text.size())); return;  // Ctrl+A
    default: break;
    }
    if (readOnly(hwnd)) {
        MessageBeep(0);
        return;
    }
    if (ch == '\b') {
        if (st->anchor == st->caret) {
            if (st->caret == 0)
                return;
            // Backspace selects the character before the caret and deletes that. In "a\r\n" with
            // the caret at 3, p goes from 2 to 1, so both halves of the line break go together.
            int p = st->caret - 1;
            if (p > 0 && st->text[static_cast<size_t>(p)] == '\n' && st->text[static_cast<size_t>(p) - 1] == '\r')
                --p;
            st->anchor = p;
        }
        replaceSel(hwnd, st, "", true);
        return;
    }
    if (ch == '\r') {
        // Enter inserts a full "\r\n"; a single-line field ignores it without a beep.
        if (multiline(hwnd) && !replaceSel(hwnd, st, "\r\n", true))
            MessageBeep(0);
        return;
    }
    // Drops the remaining control characters, Tab among them, without a beep.
    if (ch < 0x20 || ch == 0x7F)
        return;
    // The digit filter applies to typed characters; pasted text and EM_REPLACESEL do not pass
    // here.
    if ((styleOf(hwnd) & ES_NUMBER) && !std::isdigit(ch)) {
        MessageBeep(0);
        return;
    }
    if (!replaceSel(hwnd, st, std::string(1, static_cast<char>(ch)), true))
        MessageBeep(0);
}

void paintLine(HDC hdc, const std::string& s, int from, int to, int selA, int selB, int x, int y, bool focused,
               bool enabled, COLORREF text)
{
    // Draws one stretch and moves x on by its width. x is the function's own copy, captured by
    // reference, so successive calls continue along the line.
    auto seg = [&](int a, int b, bool sel) {
        if (b <= a)
            return;
        SIZE sz{};
        GetTextExtentPoint32(hdc, s.c_str() + a, b - a, &sz);
        if (sel) {
            // The opaque mode makes TextOut fill the highlight colour behind the characters.
            SetBkMode(hdc, OPAQUE);
            SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetBkMode(hdc, TRANSPARENT);
            SetTextColor(hdc, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
        }
        TextOut(hdc, x, y, s.c_str() + a, b - a);
        x += sz.cx;
    };
    // Cuts the selection, given in offsets of the whole text, down to this line. For a line from 4
    // to 9 and a selection from 6 to 20, 4 to 6 is plain and 6 to 9 highlighted. Unfocused, a and
    // b both equal to, so the whole line is drawn plain.
    int a = focused ? std::clamp(selA, from, to) : to;
    int b = focused ? std::clamp(selB, from, to) : to;
    seg(from, a, false);
    seg(a, b, true);
    seg(b, to, false);
}

void paintEdit(HWND hwnd, EditState* st, HDC hdc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool enabled = IsWindowEnabled(hwnd);
    // Read-only and disabled fields are drawn like statics, on the dialog's colour.
    UINT colourMsg = (readOnly(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
    // Must come before GetTextColor, because the parent may set the text colour while answering.
    HBRUSH bg = vctl::controlColour(hwnd, hdc, colourMsg);
    COLORREF textColour = GetTextColor(hdc);
    FillRect(hdc, &rc, bg);
    HGDIOBJ old = SelectObject(hdc, st->font ? st->font : vctl::defaultFont());
    bool focused = GetFocus() == hwnd || (styleOf(hwnd) & ES_NOHIDESEL);
    std::string s = shown(st);
    RECT fr = formatRect(hwnd);
    // Keeps horizontally scrolled text out of the margins.
    IntersectClipRect(hdc, fr.left, fr.top, fr.right, fr.bottom);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    if (!multiline(hwnd)) {
        int y = std::max(0, static_cast<int>(fr.bottom - fr.top - tm.tmHeight) / 2);
        paintLine(hdc, s, 0, static_cast<int>(s.size()), selMin(st), selMax(st), fr.left - st->scrollX, y, focused,
                  enabled, textColour);
    } else {
        auto starts = lineStarts(s);
        // Drawing begins at the first visible line and stops below the client area, so a partly
        // visible last line is still drawn.
        for (size_t l = static_cast<size_t>(st->firstLine); l < starts.size(); ++l) {
            int y = (static_cast<int>(l) - st->firstLine) * tm.tmHeight;
            if (y > fr.bottom)
                break;
            paintLine(hdc, s, starts[l], lineEnd(s, starts, l), selMin(st), selMax(st), fr.left, y, focused, enabled,
                      textColour);
        }
    }
    // The caret is an inverted column one pixel wide and part of the painted picture, not a system
    // caret, so moving it needs a repaint. It depends on the real focus, whereas ES_NOHIDESEL
    // affects just the selection.
    if (GetFocus() == hwnd) {
        POINT p = caretPoint(hwnd, st, st->caret);
        RECT caret{p.x, p.y, p.x + 1, p.y + tm.tmHeight};
        InvertRect(hdc, &caret);
    }
    SelectObject(hdc, old);
}

LRESULT CALLBACK editProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<EditState>(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* s = new EditState;
        vctl::setState(hwnd, s);
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The name can be a resource ordinal instead of a pointer, and must then not be read as a
        // string.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            s->text = cs->lpszName;
        if (cs->style & ES_PASSWORD)
            s->password = '*';
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    case WM_NCDESTROY:
        delete st;
        vctl::setState(hwnd, nullptr);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (multiline(hwnd)) {
            auto* m = reinterpret_cast<MSG*>(lParam);
            // Enter is claimed only with ES_WANTRETURN; otherwise the dialog manager uses it for
            // the default button. lParam is null when the query is not about a particular message.
            bool enterForUs =
                m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN && (styleOf(hwnd) & ES_WANTRETURN);
            if (enterForUs)
                code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_SETTEXT: {
        DefWindowProc(hwnd, msg, wParam, lParam);
        st->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        st->anchor = st->caret = 0;
        st->scrollX = 0;
        st->firstLine = 0;
        // Setting the text drops the undo copy. The parent is still notified below, so a handler
        // for EN_CHANGE that sets this field's text again must guard against recursion.
        st->canUndo = false;
        st->modified = false;
        scrollToCaret(hwnd, st);
        InvalidateRect(hwnd, nullptr, TRUE);
        vctl::notifyCommand(hwnd, EN_UPDATE);
        vctl::notifyCommand(hwnd, EN_CHANGE);
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lParam);
        if (!buf || wParam == 0)
            return 0;
        // The buffer size includes the terminator, so a size of 5 returns at most 4 characters.
        size_t n = std::min(st->text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buf, st->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(st->text.size());
    // paintEdit fills the background itself; claiming the erase avoids painting it twice and
    // flickering.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        paintEdit(hwnd, st, hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETFOCUS:
        // Selection highlight and caret depend on the focus, so both focus messages repaint.
        InvalidateRect(hwnd, nullptr, FALSE);
        vctl::notifyCommand(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        vctl::notifyCommand(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(hwnd);
        int p = charFromPoint(hwnd, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // Selects the word around the click with any white space after it: position 5 in "foo bar"
        // gives 4 to 7. It returns before tracking starts, so dragging on does not extend the
        // selection.
        if (msg == WM_LBUTTONDBLCLK) {
            setSel(hwnd, st, wordLeft(st->text, p), wordRight(st->text, p));
            return 0;
        }
        bool shift = (wParam & MK_SHIFT) != 0;
        setSel(hwnd, st, shift ? st->anchor : p, p);
        st->tracking = true;
        // With the capture, moves and the release still arrive when the mouse leaves the field.
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st->tracking)
            setSel(hwnd, st, st->anchor, charFromPoint(hwnd, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        return 0;
    case WM_LBUTTONUP:
        if (st->tracking) {
            st->tracking = false;
            ReleaseCapture();
        }
        return 0;
    // If another window takes the capture, no button release may follow, so the drag has to end
    // here.
    case WM_CAPTURECHANGED: st->tracking = false; return 0;
    case WM_KEYDOWN: keyDown(hwnd, st, wParam); return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CHAR: charInput(hwnd, st, static_cast<unsigned char>(wParam)); return 0;
    case WM_COPY: copySelection(hwnd, st); return 0;
    case WM_PASTE: paste(hwnd, st); return 0;
    case WM_CUT:
        if (!readOnly(hwnd)) {
            copySelection(hwnd, st);
            replaceSel(hwnd, st, "", true);
        }
        return 0;
    case WM_CLEAR:
        if (!readOnly(hwnd))
            replaceSel(hwnd, st, "", true);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (!st->canUndo)
            return FALSE;
        // The swap keeps the undone text for the next undo: "abcd" goes back to "abc", then to
        // "abcd" again.
        std::swap(st->text, st->undoText);
        st->anchor = st->caret = static_cast<int>(st->text.size());
        changed(hwnd, st);
        return TRUE;
    case EM_CANUNDO: return st->canUndo;
    case EM_EMPTYUNDOBUFFER: st->canUndo = false; return 0;
    case EM_GETSEL: {
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(selMin(st));
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(selMax(st));
        // The result has 16 bits for each end, so larger offsets are capped; the two pointers
        // receive the full values.
        return MAKELRESULT(std::min(selMin(st), 0xFFFF), std::min(selMax(st), 0xFFFF));
    }
    case EM_SETSEL: {
        int a = static_cast<int>(static_cast<intptr_t>(wParam)), b = static_cast<int>(lParam);
        int n = static_cast<int>(st->text.size());
        if (a == -1) {  // -1 removes the selection, keeping the caret
            setSel(hwnd, st, st->caret, st->caret);
            return 0;
        }
        // An end of -1 means the end of the text, so 0 and -1 select everything. A start greater
        // than the end is kept and leaves the caret at the lower position.
        if (b == -1 || b > n)
            b = n;
        if (a < 0 || a > n)
            a = n;
        setSel(hwnd, st, a, b);
        return 0;
    }
    case EM_REPLACESEL:
        replaceSel(hwnd, st, lParam ? reinterpret_cast<const char*>(lParam) : "", wParam != 0);
        return 0;
    case EM_SCROLLCARET:
        scrollToCaret(hwnd, st);
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case EM_LIMITTEXT:
        // Zero asks for the largest limit. The cap keeps the value within int for the arithmetic
        // in replaceSel; text already present is not shortened.
        st->limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT: return st->limit;
    case EM_GETMODIFY: return st->modified;
    case EM_SETMODIFY: st->modified = wParam != 0; return 0;
    case EM_SETREADONLY: {
        LONG s = GetWindowLong(hwnd, GWL_STYLE);
        // The window style is the sole record of read-only, and readOnly asks for it afresh. The
        // repaint is needed because the background colour changes with it.
        SetWindowLong(hwnd, GWL_STYLE, wParam ? (s | ES_READONLY) : (s & ~static_cast<LONG>(ES_READONLY)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR:
        st->password = static_cast<char>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case EM_GETLINECOUNT: return multiline(hwnd) ? static_cast<LRESULT>(lineStarts(st->text).size()) : 1;
    case EM_GETFIRSTVISIBLELINE: return multiline(hwnd) ? st->firstLine : 0;
    case EM_LINEINDEX: {
        auto starts = lineStarts(st->text);
        int line = static_cast<int>(static_cast<intptr_t>(wParam));
        // -1 asks for the line holding the caret; a line that does not exist answers -1.
        if (line == -1)
            line = lineOf(starts, st->caret);
        return line >= 0 && line < static_cast<int>(starts.size()) ? starts[static_cast<size_t>(line)] : -1;
    }
    case EM_LINEFROMCHAR: {
        auto starts = lineStarts(st->text);
        int p = static_cast<int>(static_cast<intptr_t>(wParam));
        return lineOf(starts, p < 0 ? st->caret : p);
    }
    case EM_LINELENGTH: {
        auto starts = lineStarts(st->text);
        // The parameter is a character position, not a line number; a negative one means the
        // caret.
        int p = static_cast<int>(static_cast<intptr_t>(wParam));
        size_t line = static_cast<size_t>(lineOf(starts, p < 0 ? st->caret : p));
        return lineEnd(st->text, starts, line) - starts[line];
    }
    case EM_GETLINE: {
        auto starts = lineStarts(st->text);
        size_t line = wParam;
        char* buf = reinterpret_cast<char*>(lParam);
        if (!buf || line >= starts.size())
            return 0;
        // The buffer's first WORD carries its capacity and must be read before the copy overwrites
        // it. No terminating zero is added, so the caller relies on the returned length.
        WORD room = *reinterpret_cast<WORD*>(buf);
        int len = lineEnd(st->text, starts, line) - starts[line];
        int n = std::min<int>(len, room);
        std::memcpy(buf, st->text.data() + starts[line], static_cast<size_t>(n));
        return n;
    }
    case EM_LINESCROLL:
        if (multiline(hwnd)) {
            int lines = static_cast<int>(lineStarts(st->text).size());
            // Moves the view and not the caret, so the next selection change scrolls back to where
            // the caret is.
            st->firstLine = std::clamp(st->firstLine + static_cast<int>(lParam), 0, std::max(0, lines - 1));
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return TRUE;
    case EM_POSFROMCHAR: {
        POINT p = caretPoint(hwnd, st, static_cast<int>(wParam));
        // Each coordinate is packed into 16 bits and may be negative for text scrolled out of
        // view.
        return MAKELRESULT(p.x, p.y);
    }
    case EM_CHARFROMPOS: return charFromPoint(hwnd, st, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_VSCROLL:
        if (multiline(hwnd)) {
            int lines = static_cast<int>(lineStarts(st->text).size());
            int to = st->firstLine;
            switch (LOWORD(wParam)) {
            case SB_LINEUP: --to; break;
            case SB_LINEDOWN: ++to; break;
            // A page here is a fixed five lines, whatever the field's height.
            case SB_PAGEUP: to -= 5; break;
            case SB_PAGEDOWN: to += 5; break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION: to = static_cast<short>(HIWORD(wParam)); break;
            case SB_TOP: to = 0; break;
            case SB_BOTTOM: to = lines - 1; break;
            default: break;
            }
            // Limits the steps above, which may run past either end; the last line can scroll up
            // to the top of the field.
            st->firstLine = std::clamp(to, 0, std::max(0, lines - 1));
            SetScrollPos(hwnd, SB_VERT, st->firstLine, TRUE);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK and could not select words.
void registerEdit() { vctl::registerControlClass("EDIT", editProc, CS_DBLCLKS, IDC_IBEAM); }
vctl::ClassRegistrar gRegister(registerEdit);

}  // namespace
