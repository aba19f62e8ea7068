// Tooltips ("tooltips_class32"): tools by rectangle or by window, texts given
// or asked for through TTN_NEEDTEXT, mouse messages relayed by the owner
// (TTM_RELAYEVENT) or caught by subclassing (TTF_SUBCLASS), the initial,
// automatic-pop and reshow delays, TTN_SHOW and TTN_POP.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/common.h"

namespace {

// The two timers drive a tip's life. relay starts the show timer when the pointer enters a tool,
// its expiry calls show, and show starts the pop timer, whose expiry calls hide. Both belong to
// the tooltip window, so the ids need to differ only from each other.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;

// One registered tool, identified by hwnd and id together. With TTF_IDISHWND the id is itself a
// window handle and the whole window is the tool, so rect plays no part in finding it. When
// callback is set, text stays empty and the owner is asked each time.
struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::string text;
    bool callback = false;
    LPARAM param = 0;
};

// State of one tooltip window, living from WM_NCCREATE to WM_NCDESTROY. current is an index into
// tools, so deleting a tool has to adjust it. It can be set while shown is false, during the wait
// for the show timer or after the tip has timed out.
struct TipState {
    std::vector<Tool> tools;
    bool active = true;
    int initial = 500, autopop = 5000, reshow = 100;
    int current = -1;  // tool under the pointer
    bool shown = false;
    std::string shownText;
    COLORREF back = CLR_DEFAULT, fore = CLR_DEFAULT;
    int maxWidth = -1;
    HFONT font = nullptr;
    DWORD lastPop = 0;
    bool popped = false;  // lastPop means something
};

int findTool(TipState* st, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < st->tools.size(); ++i)
        if (st->tools[i].hwnd == hwnd && st->tools[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Overwrites every field of the tool. The text is copied, so the caller's buffer need not outlive
// the call; a callback or a null pointer leaves it empty.
void readInfo(Tool& t, const TOOLINFO* ti)
{
    t.flags = ti->uFlags;
    t.hwnd = ti->hwnd;
    t.id = ti->uId;
    t.rect = ti->rect;
    t.hinst = ti->hinst;
    t.param = ti->lParam;
    t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
    t.text.clear();
    if (!t.callback && ti->lpszText) {
        // A small value in the pointer is a string resource id, not an address, and must not be
        // read as text. LoadString returns 0 if it fails, which gives an empty text.
        if (IS_INTRESOURCE(ti->lpszText)) {
            char buf[256];
            int n =
                LoadString(ti->hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(ti->lpszText)), buf, sizeof buf);
            t.text.assign(buf, static_cast<size_t>(n));
        } else {
            t.text = ti->lpszText;
        }
    }
}

void writeInfo(const Tool& t, TOOLINFO* ti)
{
    ti->uFlags = t.flags;
    ti->hwnd = t.hwnd;
    ti->uId = t.id;
    ti->rect = t.rect;
    ti->hinst = t.hinst;
    ti->lParam = t.param;
    // A callback tool hands back the marker itself, not a text, so that passing the structure to
    // readInfo again keeps it a callback tool.
    if (t.callback)
        ti->lpszText = LPSTR_TEXTCALLBACK;
    else if (ti->lpszText && !IS_INTRESOURCE(ti->lpszText))
        std::memcpy(ti->lpszText, t.text.c_str(), t.text.size() + 1);
}

// The tool under a point given in the client coordinates of `window`.
int toolAt(TipState* st, HWND window, POINT p)
{
    // The first match in the order of adding wins where tools overlap. A TTF_IDISHWND tool is
    // matched by window alone; others need both the window and the point inside rect.
    for (size_t i = 0; i < st->tools.size(); ++i) {
        const Tool& t = st->tools[i];
        if (t.flags & TTF_IDISHWND) {
            if (reinterpret_cast<HWND>(t.id) == window)
                return static_cast<int>(i);
            continue;
        }
        if (t.hwnd == window && PtInRect(&t.rect, p))
            return static_cast<int>(i);
    }
    return -1;
}

// Returns the stored text, or asks the owner with TTN_NEEDTEXT. The owner may answer with a
// resource id, with a pointer to its own text or by filling szText, and the three are tried in
// that order.
std::string toolText(HWND tip, const Tool& t)
{
    if (!t.callback)
        return t.text;
    NMTTDISPINFO di{};
    di.hdr.hwndFrom = tip;
    di.hdr.idFrom = t.id;
    di.hdr.code = TTN_NEEDTEXT;
    di.hinst = nullptr;
    di.uFlags = t.flags;
    di.lParam = t.param;
    HWND target = t.hwnd ? t.hwnd : GetParent(tip);
    SendMessage(target, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&di));
    // The null test has to come first, since a null pointer also passes IS_INTRESOURCE.
    if (di.lpszText && IS_INTRESOURCE(di.lpszText)) {
        char buf[256];
        int n = LoadString(di.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(di.lpszText)), buf, sizeof buf);
        return std::string(buf, static_cast<size_t>(n));
    }
    if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACK)
        return di.lpszText;
    // An owner may fill szText to its last character without a terminator, so the length is
    // bounded by the array.
    return std::string(di.szText, strnlen(di.szText, sizeof di.szText));
}

// Cancels a pending tip as well as a visible one: the timers are stopped in either case, but the
// time stamp and TTN_POP follow only if the tip was on screen. Callers must change current or
// erase the tool afterwards, because TTN_POP is addressed through current.
void hide(HWND hwnd, TipState* st)
{
    KillTimer(hwnd, kShowTimer);
    KillTimer(hwnd, kPopTimer);
    if (!st->shown)
        return;
    st->shown = false;
    ShowWindow(hwnd, SW_HIDE);
    st->lastPop = GetTickCount();
    st->popped = true;
    if (st->current >= 0 && st->current < static_cast<int>(st->tools.size())) {
        const Tool& t = st->tools[static_cast<size_t>(st->current)];
        NMHDR nh{hwnd, t.id, TTN_POP};
        SendMessage(t.hwnd ? t.hwnd : GetParent(hwnd), WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&nh));
    }
}

// Shows the tip for the current tool, or refreshes it if it is already up, as TTM_UPDATE and
// TTM_UPDATETIPTEXT do. Does nothing without a current tool, while inactive or when the text is
// empty.
void show(HWND hwnd, TipState* st)
{
    if (st->current < 0 || st->current >= static_cast<int>(st->tools.size()) || !st->active)
        return;
    // A copy, because the messages sent below run the owner's code, which may add or delete tools
    // and so invalidate a reference into the vector.
    const Tool t = st->tools[static_cast<size_t>(st->current)];
    std::string text = toolText(hwnd, t);
    if (text.empty())
        return;
    st->shownText = text;
    SetWindowText(hwnd, text.c_str());
    RECT calc{0, 0, st->maxWidth > 0 ? st->maxWidth : 0, 0};
    DrawText(vctl::FontDc(hwnd, st->font).get(), text.c_str(), -1, &calc,
             DT_CALCRECT | DT_NOPREFIX | (st->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    // The extra 8 and 4 match the inset of 4 and 2 on each side in WM_PAINT. A text of 100 by 13
    // gives a tip of 108 by 17.
    int w = calc.right + 8, h = calc.bottom + 4;
    POINT cursor;
    GetCursorPos(&cursor);
    int x = cursor.x, y = cursor.y + 20;
    // The inner max keeps the upper bound from going below 0 when the tip is wider than the
    // screen; std::clamp needs its bounds in order.
    x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
    // Too low to fit, the tip goes above the pointer. On a screen 768 high with the pointer at 750
    // and a height of 17, 770 + 17 is too much, so y becomes 731.
    if (y + h > GetSystemMetrics(SM_CYSCREEN))
        y = cursor.y - h - 2;
    SetWindowPos(hwnd, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
    // Sent after the placing and before the showing, so a handler that moves the window has the
    // last word on its position and the tip does not jump.
    NMHDR nh{hwnd, t.id, TTN_SHOW};
    // A tool owner that placed the tip itself answers TRUE; the place above stays otherwise.
    SendMessage(t.hwnd ? t.hwnd : GetParent(hwnd), WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&nh));
    st->shown = true;
    ShowWindow(hwnd, SW_SHOWNA);
    InvalidateRect(hwnd, nullptr, TRUE);
    // Setting a timer with the same id replaces it, so refreshing a visible tip restarts its full
    // display time.
    SetTimer(hwnd, kPopTimer, static_cast<UINT>(st->autopop), nullptr);
}

// Turns the owner's mouse messages into tip changes. A move that stays on the same tool is
// ignored, so the show timer runs from entering the tool, not from the last movement.
void relay(HWND hwnd, TipState* st, const MSG* m)
{
    if (!m)
        return;
    switch (m->message) {
    case WM_MOUSEMOVE: {
        int tool = toolAt(st, m->hwnd, {GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)});
        if (tool == st->current)
            return;
        // Must be read before hide, which clears it. hide in turn must run before current changes,
        // so that TTN_POP names the tool being left.
        bool wasShown = st->shown;
        hide(hwnd, st);
        st->current = tool;
        if (tool < 0 || !st->active)
            return;
        // Moving straight from one tip to another shows the next one sooner.
        bool quick = wasShown || (st->popped && GetTickCount() - st->lastPop < static_cast<DWORD>(st->reshow));
        SetTimer(hwnd, kShowTimer, static_cast<UINT>(quick ? st->reshow : st->initial), nullptr);
        return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        // A click also drops a tip still waiting for its timer. With current at -1, the next move
        // over the tool counts as entering it again.
        hide(hwnd, st);
        st->current = -1;
        return;
    default: return;
    }
}

std::vector<HWND>& tooltipWindows()
{
    static std::vector<HWND> list;
    return list;
}

// Tools added with TTF_SUBCLASS: their window's mouse messages are relayed.
LRESULT CALLBACK subclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Read before the property is removed below, since WM_NCDESTROY itself still has to be passed
    // to the old procedure.
    WNDPROC old = reinterpret_cast<WNDPROC>(GetProp(hwnd, "VTipOldProc"));
    if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        MSG m{hwnd, msg, wParam, lParam, GetMessageTime(), {}};
        // A copy, because a handler run by these messages may create or destroy a tooltip and so
        // change the list. IsWindow then skips those that went away meanwhile.
        std::vector<HWND> tips = tooltipWindows();
        for (HWND tip : tips)
            if (IsWindow(tip))
                SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }
    if (msg == WM_NCDESTROY)
        RemoveProp(hwnd, "VTipOldProc");
    return old ? CallWindowProc(old, hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

void subclassTool(const Tool& t)
{
    HWND w = (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd;
    // The property marks a window as already subclassed. Doing it twice would store subclassProc
    // as its own old procedure, and each message would then recurse without end.
    if (!w || !IsWindow(w) || GetProp(w, "VTipOldProc"))
        return;
    // Stored before the procedure is swapped, so subclassProc finds the old one from its first
    // message on.
    SetProp(w, "VTipOldProc", reinterpret_cast<HANDLE>(GetWindowLongPtr(w, GWLP_WNDPROC)));
    SetWindowLongPtr(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc));
}

LRESULT CALLBACK tipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = vctl::stateOf<TipState>(hwnd);
    if (!st && msg != WM_NCCREATE)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        vctl::setState(hwnd, new TipState);
        tooltipWindows().push_back(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY: {
        auto& list = tooltipWindows();
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        delete st;
        vctl::setState(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // Lets the mouse reach the window below, so a tip under the pointer does not cut the tool off
    // from its messages.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETFONT: st->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH bg = st->back == CLR_DEFAULT ? GetSysColorBrush(COLOR_INFOBK) : CreateSolidBrush(st->back);
        FillRect(hdc, &rc, bg);
        // Only a brush created here is deleted; the system colour brush is not ours to free.
        if (st->back != CLR_DEFAULT)
            DeleteObject(bg);
        FrameRect(hdc, &rc, GetSysColorBrush(COLOR_WINDOWFRAME));
        HGDIOBJ old = SelectObject(hdc, st->font ? st->font : vctl::defaultFont());
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, st->fore == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : st->fore);
        RECT tr = rc;
        InflateRect(&tr, -4, -2);
        DrawText(hdc, st->shownText.c_str(), -1, &tr, DT_NOPREFIX | (st->maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
        SelectObject(hdc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kShowTimer) {
            // Timers repeat until killed, and this one is meant to fire once.
            KillTimer(hwnd, kShowTimer);
            show(hwnd, st);
        } else if (wParam == kPopTimer) {
            hide(hwnd, st);
        }
        return 0;
    case TTM_ACTIVATE:
        st->active = wParam != 0;
        if (!st->active)
            hide(hwnd, st);
        return 0;
    case TTM_SETDELAYTIME: {
        int v = static_cast<short>(LOWORD(lParam));
        switch (wParam) {
        // Sets all three delays from one value: 1000 gives 1000, 10000 and 200. A negative value
        // restores the defaults, as 500 gives 500, 5000 and 100.
        case TTDT_AUTOMATIC:
            if (v < 0)
                v = 500;
            st->initial = v;
            st->autopop = v * 10;
            st->reshow = v / 5;
            break;
        case TTDT_INITIAL: st->initial = v < 0 ? 500 : v; break;
        case TTDT_AUTOPOP: st->autopop = v < 0 ? 5000 : v; break;
        case TTDT_RESHOW: st->reshow = v < 0 ? 100 : v; break;
        default: break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        return wParam == TTDT_AUTOPOP ? st->autopop : wParam == TTDT_RESHOW ? st->reshow : st->initial;
    case TTM_ADDTOOL: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!ti)
            return FALSE;
        Tool t;
        readInfo(t, ti);
        // Adding a tool with a known hwnd and id replaces it in place, so the other indexes,
        // current among them, stay valid.
        int at = findTool(st, t.hwnd, t.id);
        if (at >= 0)
            st->tools[static_cast<size_t>(at)] = t;
        else
            st->tools.push_back(t);
        if (t.flags & TTF_SUBCLASS)
            subclassTool(t);
        return TRUE;
    }
    case TTM_DELTOOL: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        if (!ti)
            return 0;
        int at = findTool(st, ti->hwnd, ti->uId);
        if (at < 0)
            return 0;
        // Hidden while the tool still exists, so that TTN_POP can name it. If an earlier tool
        // goes, current moves down by one to stay on the same tool.
        if (at == st->current) {
            hide(hwnd, st);
            st->current = -1;
        } else if (at < st->current) {
            --st->current;
        }
        st->tools.erase(st->tools.begin() + at);
        return 0;
    }
    case TTM_NEWTOOLRECT: {
        auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
        int at = ti ? findTool(st, ti->hwnd, ti->uId) : -1;
        if (at >= 0)
            st->tools[static_cast<size_t>(at)].rect = ti->rect;
        return 0;
    }
    case TTM_GETTOOLINFO:
    case TTM_SETTOOLINFO:
    case TTM_UPDATETIPTEXT:
    case TTM_GETTEXT: {
        auto* ti = reinterpret_cast<TOOLINFO*>(lParam);
        int at = ti ? findTool(st, ti->hwnd, ti->uId) : -1;
        if (at < 0)
            return FALSE;
        Tool& t = st->tools[static_cast<size_t>(at)];
        if (msg == TTM_GETTOOLINFO)
            writeInfo(t, ti);
        if (msg == TTM_SETTOOLINFO)
            readInfo(t, ti);
        if (msg == TTM_UPDATETIPTEXT) {
            t.callback = ti->lpszText == LPSTR_TEXTCALLBACK;
            t.text = t.callback || !ti->lpszText || IS_INTRESOURCE(ti->lpszText) ? "" : ti->lpszText;
            if (st->shown && at == st->current)
                show(hwnd, st);
        }
        if (msg == TTM_GETTEXT && ti->lpszText)
            std::memcpy(ti->lpszText, t.text.c_str(), t.text.size() + 1);
        return TRUE;
    }
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(st->tools.size());
    case TTM_GETCURRENTTOOL: {
        // A tool counts as current for callers only while its tip is visible, not while the show
        // timer is still running.
        if (st->current < 0 || !st->shown)
            return FALSE;
        if (lParam)
            writeInfo(st->tools[static_cast<size_t>(st->current)], reinterpret_cast<TOOLINFO*>(lParam));
        return TRUE;
    }
    case TTM_RELAYEVENT: relay(hwnd, st, reinterpret_cast<const MSG*>(lParam)); return 0;
    case TTM_POP: hide(hwnd, st); return 0;
    case TTM_UPDATE:
        if (st->shown)
            show(hwnd, st);
        return 0;
    case TTM_SETMAXTIPWIDTH: {
        // Any value of 0 or less, such as the initial -1, means a single line; a positive one
        // makes show and WM_PAINT wrap the text at words.
        int old = st->maxWidth;
        st->maxWidth = static_cast<int>(lParam);
        return old;
    }
    case TTM_SETTIPBKCOLOR: st->back = static_cast<COLORREF>(wParam); return 0;
    case TTM_SETTIPTEXTCOLOR: st->fore = static_cast<COLORREF>(wParam); return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerTips() { vctl::registerControlClass("tooltips_class32", tipProc, CS_SAVEBITS); }
vctl::ClassRegistrar gRegister(registerTips);

}  // namespace
