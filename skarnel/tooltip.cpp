// One tooltip window for the whole process: the caption strips of bars and the
// buttons of toolbars are its tools, and the bars relay their mouse messages
// to it while tooltips are on.
#include <algorithm>

#include "skarnel/dialogbar.h"
#include "skarnel/internal.h"

using namespace skarnel;

// Registers, removes and feeds the tools of a single shared tooltip control. Adding and removing
// take the same walk over a bar's record and differ in the message sent, so a removal finds its
// tools by the window and id pairs the record yields at that moment. The record must therefore
// still exist, with its ids and item order unchanged, when tools are removed. Until
// XTooltip_Create has made the window, the add, remove and relay calls do nothing.
static HWND gTooltip = nullptr;

HWND XTooltip_Create(void)
{
    // IsWindow instead of a null test: the popup is destroyed along with its owner, and a stale
    // handle must lead to a new window.
    if (IsWindow(gTooltip))
        return gTooltip;
    gTooltip = CreateWindowEx(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, pCtrl ? pCtrl->host : nullptr,
                              nullptr, Skarnel_Instance(), nullptr);
    return gTooltip;
}

HWND XTooltip_Window(void) { return IsWindow(gTooltip) ? gTooltip : nullptr; }

// A frame rectangle (screen) cut to its first 14 pixels along its longer side,
// in the bar's client coordinates.
static RECT captionStrip(HWND bar, RECT frame)
{
    // A square counts as wide. {100, 50, 300, 80} gives {100, 50, 114, 80}.
    if (frame.right - frame.left >= frame.bottom - frame.top)
        frame.right = frame.left + 14;
    else
        frame.bottom = frame.top + 14;
    POINT a{frame.left, frame.top}, b{frame.right, frame.bottom};
    ScreenToClient(bar, &a);
    ScreenToClient(bar, &b);
    return {a.x, a.y, b.x, b.y};
}

static bool tool(UINT msg, HWND window, UINT_PTR id, const RECT& r, const char* text)
{
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    // No flags: uId is a plain number, rect bounds the tool, and the control does not subclass the
    // window, hence XTooltip_Relay.
    ti.uFlags = 0;
    ti.hwnd = window;
    ti.uId = id;
    ti.rect = r;
    ti.hinst = Skarnel_Instance();
    ti.lpszText = const_cast<char*>(text);
    // TTM_DELTOOL returns no result, so it counts as done.
    return SendMessage(gTooltip, msg, 0, reinterpret_cast<LPARAM>(&ti)) != 0 || msg == TTM_DELTOOL;
}

static void XTooltip_Tools(HWND bar, int isToolbar, UINT msg)
{
    if (!XTooltip_Window() || !IsWindow(bar))
        return;
    const bool adding = msg == TTM_ADDTOOL;
    if (!isToolbar) {
        // The record's frame rectangle is where the frame was last placed,
        // also while the frame itself is being moved.
        const XDialogInfo* d = XDialog_Record(bar);
        if (d)
            tool(msg, bar, static_cast<UINT_PTR>(d->type), captionStrip(bar, d->frame), d->name);
        return;
    }
    XToolBarInfo* t = XToolBar_Record(bar);
    if (!t)
        return;
    RECT r;
    // The docked rectangle is in the parent's client coordinates, the floating one in screen
    // coordinates.
    if (!(t->flags & XTB_FLOATING)) {
        RECT d = t->docked;
        if (t->flags & (XTB_SIDE_TOP | XTB_SIDE_BOTTOM))
            r = {d.left, d.top, d.left + 14, d.bottom};
        else
            r = {d.left, d.top, d.right, d.top + 14};
        HWND area = GetParent(bar);
        MapWindowPoints(area, bar, reinterpret_cast<POINT*>(&r), 2);
    } else {
        r = captionStrip(bar, t->floating);
    }
    const char* text = ((t->flags & XTB_LOCKED) && !bAdministrator) ? res.pilotTitle : t->name;
    if (!tool(msg, bar, static_cast<UINT_PTR>(t->id), r, text) && adding)
        return;
    for (int i = 0; i < t->itemCount && t->items; ++i) {
        const XButtonInfo& item = t->items[i];
        // Skips a kind of exactly 1; 9 still gets a tool. Skipped items use up their index, so ids
        // stay positions in items.
        if ((item.kind & 1) && !(item.kind & ~1u))
            continue;  // separator
        bool ok;
        // A combo is a window of its own, so its tool carries its handle and client rectangle.
        if ((item.kind & 8) && IsWindow(item.combo)) {
            RECT cr;
            GetClientRect(item.combo, &cr);
            ok = tool(msg, item.combo, static_cast<UINT_PTR>(i), cr, LPSTR_TEXTCALLBACK);
        } else {
            RECT ir = item.rect;
            ok = tool(msg, bar, static_cast<UINT_PTR>(i), ir, LPSTR_TEXTCALLBACK);
        }
        // A refused add ends the walk and leaves the earlier tools registered.
        if (!ok && adding)
            return;
    }
}

void XTooltip_AddTools(HWND bar, int isToolbar) { XTooltip_Tools(bar, isToolbar, TTM_ADDTOOL); }
void XTooltip_RemoveTools(HWND bar, int isToolbar) { XTooltip_Tools(bar, isToolbar, TTM_DELTOOL); }

void XTooltip_Relay(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!XTooltip_Window())
        return;
    if (msg != WM_MOUSEMOVE && msg != WM_LBUTTONDOWN && msg != WM_LBUTTONUP && msg != WM_RBUTTONDOWN &&
        msg != WM_RBUTTONUP)
        return;
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    // Time of the message last retrieved, so relay while handling it.
    m.time = GetMessageTime();
    GetCursorPos(&m.pt);
    SendMessage(gTooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}
