// Mouse and keyboard: raw input from the backend becomes window messages when
// the program takes it from the queue (so capture and focus set by earlier
// messages decide its target), plus focus, activation, capture, key state and
// cursors.
#include <algorithm>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/core/state.h"

namespace vplat {

// Null until a loader is set; until then LoadCursor and LoadIcon answer null for anything but
// system ids. The loader's last argument is false for a cursor and true for an icon.
static ResourceCursorLoader gCursorLoader = nullptr;
void setResourceCursorLoader(ResourceCursorLoader loader) { gCursorLoader = loader; }

// System cursors are small handle values that carry their IDC_ id.
static constexpr uintptr_t kSystemCursorBase = 0x5C000000;

int systemCursorId(HCURSOR cursor)
{
    // Undoes the addition made in LoadCursor: IDC_ARROW is 32512 (0x7F00), its handle is
    // 0x5C007F00, and this gives 32512 back. Handles outside the 0x10000-wide block, null among
    // them, give 0.
    uintptr_t v = reinterpret_cast<uintptr_t>(cursor);
    if (v > kSystemCursorBase && v < kSystemCursorBase + 0x10000)
        return static_cast<int>(v - kSystemCursorBase);
    return 0;
}

// ---- raw input ----------------------------------------------------------------------------

void Input_MouseMove(int x, int y)
{
    auto& s = core();
    // The position changes at once, so GetCursorPos is current even while the move still waits in
    // the queue.
    s.cursor = {x, y};
    RawInput r;
    r.type = RawInput::Move;
    r.x = x;
    r.y = y;
    r.time = static_cast<DWORD>(now());
    pushRaw(r);
}

void Input_MouseButton(int button, bool down, int x, int y)
{
    auto& s = core();
    s.cursor = {x, y};
    // Buttons are numbered 0 left, 1 right, 2 middle, and convertMouse relies on the same order.
    // asyncKeyState changes here, at arrival; keyState changes when the event is taken from the
    // queue.
    static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    if (button >= 0 && button < 3)
        s.asyncKeyState[vks[button]] = down ? 0x80 : 0;
    RawInput r;
    r.type = RawInput::Button;
    r.button = button;
    r.down = down;
    r.x = x;
    r.y = y;
    r.time = static_cast<DWORD>(now());
    pushRaw(r);
}

void Input_MouseWheel(int delta, int x, int y)
{
    // The position travels in the event alone; a wheel turn leaves s.cursor as it is.
    RawInput r;
    r.type = RawInput::Wheel;
    r.delta = delta;
    r.x = x;
    r.y = y;
    r.time = static_cast<DWORD>(now());
    pushRaw(r);
}

static void setKeyBit(BYTE* state, int vk, bool down)
{
    // Keeps the index inside the 256-entry table; code 0 stands for no key.
    if (vk <= 0 || vk > 255)
        return;
    // Bit 0x80 means held and bit 1 is the toggle. The toggle flips on the change from up to down,
    // so auto-repeat leaves it alone: press 0x81, repeat 0x81, release 0x01, next press 0x80,
    // release 0x00.
    if (down && !(state[vk] & 0x80))
        state[vk] ^= 1;  // toggle on each press
    state[vk] = static_cast<BYTE>((state[vk] & 1) | (down ? 0x80 : 0));
    // A press of a left or right key also marks the generic one as held, because mouseKeyFlags and
    // convertKey test VK_SHIFT, VK_CONTROL and VK_MENU. The generic key's toggle bit is kept.
    auto mirror = [state](int generic, int l, int r) {
        BYTE d = ((state[l] | state[r]) & 0x80);
        if (d)
            state[generic] = static_cast<BYTE>((state[generic] & 1) | 0x80);
    };
    switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: mirror(VK_SHIFT, VK_LSHIFT, VK_RSHIFT); break;
    case VK_LCONTROL:
    case VK_RCONTROL: mirror(VK_CONTROL, VK_LCONTROL, VK_RCONTROL); break;
    case VK_LMENU:
    case VK_RMENU: mirror(VK_MENU, VK_LMENU, VK_RMENU); break;
    default: break;
    }
}

void Input_Key(int vk, bool down, int scanCode)
{
    auto& s = core();
    setKeyBit(s.asyncKeyState, vk, down);
    RawInput r;
    r.type = RawInput::Key;
    r.vk = vk;
    r.down = down;
    // A backend that has no scan code passes 0, and the code is then looked up from the virtual
    // key.
    r.scan = scanCode ? scanCode : static_cast<int>(MapVirtualKey(static_cast<UINT>(vk), 0));
    r.time = static_cast<DWORD>(now());
    pushRaw(r);
}

void Input_Char(BYTE ch)
{
    // Text arrives as its own event and becomes WM_CHAR in convertRaw; convertKey produces no
    // characters.
    RawInput r;
    r.type = RawInput::Char;
    r.ch = ch;
    r.time = static_cast<DWORD>(now());
    pushRaw(r);
}

void Input_NativeClose(Window* top)
{
    // Posting lets the request wait its turn in the queue, and the window procedure decides
    // whether to close.
    if (top && windowFromHandle(top->handle))
        PostMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Returns the window that is active afterwards, so the caller can bring the native side into line.
// It can differ from top when activationTarget picks another window, and is null when none is
// active.
Window* Input_NativeActivate(Window* top, bool active)
{
    if (top && windowFromHandle(top->handle)) {
        if (active) {
            Window* target = activationTarget(top);
            if (target && core().active != target->handle)
                activateWindow(target, WA_ACTIVE);
        } else if (core().active == top->handle) {
            // Reached just when top is still the active window. A late deactivation for a window
            // that has already lost its place must not clear its successor.
            activateWindow(nullptr, WA_ACTIVE);
        }
    }
    return windowFromHandle(core().active);
}

void Input_NativeAppActivate(bool active)
{
    auto& s = core();
    if (s.appActive == active)
        return;
    s.appActive = active;
    // The handles are copied first because a WM_ACTIVATEAPP handler may create or destroy windows,
    // which would upset a loop running over s.topLevels itself.
    std::vector<HWND> tops;
    for (Window* t : s.topLevels)
        tops.push_back(t->handle);
    for (HWND h : tops)
        SendMessage(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

void Input_NativeMoved(Window* top, int x, int y)
{
    if (!top || !windowFromHandle(top->handle))
        return;
    // A report that matches the recorded position is dropped, so it causes no SetWindowPos and
    // none of its messages.
    if (top->rect.left == x && top->rect.top == y)
        return;
    SetWindowPos(top->handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Input_NativeResized(Window* top, int width, int height)
{
    if (!top || !windowFromHandle(top->handle))
        return;
    // Same rule as for moves, with the size worked out from the rectangle's edges.
    if (top->rect.right - top->rect.left == width && top->rect.bottom - top->rect.top == height)
        return;
    SetWindowPos(top->handle, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Input_NativeExposed(Window* top, const RECT& r)
{
    if (!top || !windowFromHandle(top->handle))
        return;
    // The exposed area goes straight to the backend; no window message is sent from here.
    backend().present(top, r);
}

// ---- conversion -------------------------------------------------------------------------

int hitTest(Window* w, POINT screen)
{
    // Hit codes can be negative: HTTRANSPARENT is -1 and HTERROR is -2. The cast to short restores
    // the sign when a window procedure returns one as an unsigned low word, such as 0xFFFF.
    return static_cast<int>(
        static_cast<short>(SendMessage(w->handle, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y))));
}

// The deepest window inside `w` under a screen point that takes it: its
// children first (topmost first, skipping hidden and disabled ones), then
// `w` itself. A window answering HTTRANSPARENT (a group box, a static) lets
// the point through to what lies below it: its siblings further down, then
// its parent. Null when nothing in `w` takes it, or a window went meanwhile.
static Window* takerAt(Window* w, POINT pt, int* hit, bool* gone)
{
    // Children are looked at just when the point lies in the client area; on the frame or caption
    // w alone is asked.
    RECT pc = clientScreenRect(w);
    if (PtInRect(&pc, pt)) {
        // The loop runs over a copy, because each hit test calls a window procedure that may
        // change the list of children.
        for (Window* c : std::vector<Window*>(w->children)) {
            if (!windowFromHandle(c->handle) || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED))
                continue;
            RECT cr = windowScreenRect(c);
            if (!PtInRect(&cr, pt))
                continue;
            if (Window* taker = takerAt(c, pt, hit, gone))
                return taker;
            // Null has two meanings here. Without gone the point passed through this child and the
            // next sibling is tried; with gone a window vanished during its hit test and the whole
            // search stops.
            if (*gone)
                return nullptr;
        }
    }
    // Saved beforehand, since w must not be touched if its own hit test destroyed it.
    const HWND h = w->handle;
    const int code = hitTest(w, pt);
    if (!windowFromHandle(h)) {
        *gone = true;
        return nullptr;
    }
    if (code == HTTRANSPARENT)
        return nullptr;
    *hit = code;
    return w;
}

// The window under a screen point and its hit code.
static Window* windowAt(POINT pt, int* hit)
{
    auto& s = core();
    // The list runs from the topmost window down, so the first taker wins. It is copied for the
    // same reason as the children in takerAt.
    std::vector<Window*> tops = s.topLevels;
    for (Window* t : tops) {
        if (!windowFromHandle(t->handle) || !reallyVisible(t))
            continue;
        RECT r = windowScreenRect(t);
        if (!PtInRect(&r, pt))
            continue;
        // A disabled top-level window still blocks what lies under it. HTERROR makes convertMouse
        // beep on a press and drop it.
        if (t->style & WS_DISABLED) {
            *hit = HTERROR;
            return t;
        }
        bool gone = false;
        if (Window* taker = takerAt(t, pt, hit, &gone))
            return taker;
        if (gone)
            return nullptr;
        // A top-level window that lets the point through (a tooltip)
        // leaves it to the windows below.
    }
    *hit = HTNOWHERE;
    return nullptr;
}

static WPARAM mouseKeyFlags()
{
    // Reads keyState rather than asyncKeyState, so the flags describe the moment of the message
    // and not later input still queued.
    const BYTE* ks = core().keyState;
    WPARAM f = 0;
    if (ks[VK_LBUTTON] & 0x80)
        f |= MK_LBUTTON;
    if (ks[VK_RBUTTON] & 0x80)
        f |= MK_RBUTTON;
    if (ks[VK_MBUTTON] & 0x80)
        f |= MK_MBUTTON;
    if (ks[VK_SHIFT] & 0x80)
        f |= MK_SHIFT;
    if (ks[VK_CONTROL] & 0x80)
        f |= MK_CONTROL;
    return f;
}

static bool convertMouse(const RawInput& raw, MSG* out)
{
    auto& s = core();
    POINT pt{raw.x, raw.y};
    static const int vks[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    // Done ahead of the early returns, so the button state stays right even for events that yield
    // no message. It also means a left press carries MK_LBUTTON and its release does not.
    if (raw.type == RawInput::Button && raw.button >= 0 && raw.button < 3)
        s.keyState[vks[raw.button]] = raw.down ? 0x80 : 0;

    Window* target = nullptr;
    int hit = HTCLIENT;
    if (raw.type == RawInput::Wheel) {
        // The wheel follows the focus, then the active window, and not the pointer. Its lParam
        // stays in screen coordinates, and the delta is a signed high word.
        target = windowFromHandle(s.focus);
        if (!target)
            target = windowFromHandle(s.active);
        if (!target)
            return false;
        out->hwnd = target->handle;
        out->message = WM_MOUSEWHEEL;
        out->wParam = MAKEWPARAM(mouseKeyFlags(), static_cast<WORD>(static_cast<short>(raw.delta)));
        out->lParam = MAKELPARAM(pt.x, pt.y);
        out->time = raw.time;
        out->pt = pt;
        return true;
    }
    // With a capture no hit test is made and hit stays HTCLIENT. The owner gets client messages
    // even for points outside it, where coordinates may be negative.
    if (Window* cap = windowFromHandle(s.capture)) {
        target = cap;
    } else {
        target = windowAt(pt, &hit);
        if (!target)
            return false;
    }
    HWND th = target->handle;

    // Leave tracking.
    if (s.trackLeave && s.trackLeave != th) {
        // Tracking is one-shot: the field is cleared after posting, so a window must ask again to
        // hear of the next leave.
        PostMessage(s.trackLeave, WM_MOUSELEAVE, 0, 0);
        s.trackLeave = nullptr;
    }

    UINT base = 0;  // message for the left button; right +3, middle +6
    if (raw.type == RawInput::Move) {
        // A captured pointer keeps its cursor, so WM_SETCURSOR is skipped during a drag.
        if (!s.capture) {
            SendMessage(th, WM_SETCURSOR, reinterpret_cast<WPARAM>(th), MAKELPARAM(hit, WM_MOUSEMOVE));
            // The handler may have destroyed the window. The same check follows the other messages
            // sent below.
            if (!windowFromHandle(th))
                return false;
        }
        base = WM_MOUSEMOVE;
    } else {
        // Each button has three consecutive messages: down, up and double-click. For the right
        // button this gives 0x201 + 3 = 0x204, its release is 0x205 and its double-click 0x206.
        const UINT downMsg = WM_LBUTTONDOWN + 3 * raw.button;
        if (raw.down) {
            Window* top = topLevelOf(target);
            if (hit == HTERROR) {
                MessageBeep(0);
                return false;
            }
            // A press in an inactive top-level window asks first, so activation and its messages
            // come before the click. The two "eat" answers drop the click, MA_ACTIVATEANDEAT after
            // activating.
            if (!s.capture && top && s.active != top->handle) {
                LRESULT ma =
                    SendMessage(th, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle), MAKELPARAM(hit, downMsg));
                if (!windowFromHandle(th))
                    return false;
                if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT)
                    activateWindow(top, WA_CLICKACTIVE);
                if (!windowFromHandle(th))
                    return false;
                if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                    return false;
            }
            if (!s.capture) {
                SendMessage(th, WM_SETCURSOR, reinterpret_cast<WPARAM>(th), MAKELPARAM(hit, downMsg));
                if (!windowFromHandle(th))
                    return false;
            }
            // The frame and caption accept double-clicks for any class; in the client area the
            // class needs CS_DBLCLKS.
            const bool dblClass = hit != HTCLIENT || (target->cls->style & CS_DBLCLKS);
            const int cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
            // A double needs the same window and button, within the time limit and half the metric
            // in each direction: a width of 4 allows 2 pixels either way. lastClickWasDouble makes
            // the third quick click a plain press, while a fourth can be double again.
            const bool dbl = dblClass && !s.lastClickWasDouble && s.lastClickWindow == th &&
                             s.lastClickButton == raw.button && raw.time - s.lastClickTime <= GetDoubleClickTime() &&
                             std::abs(pt.x - s.lastClickPos.x) <= cx && std::abs(pt.y - s.lastClickPos.y) <= cy;
            // Recorded for the next press. Clicks eaten during activation returned earlier, so
            // they do not count as the first half of a double-click.
            s.lastClickWindow = th;
            s.lastClickButton = raw.button;
            s.lastClickTime = raw.time;
            s.lastClickPos = pt;
            s.lastClickWasDouble = dbl;
            base = dbl ? downMsg + 2 : downMsg;
        } else {
            base = downMsg + 1;
        }
    }
    out->hwnd = th;
    out->time = raw.time;
    out->pt = pt;
    if (hit == HTCLIENT) {
        POINT c = pt;
        ScreenToClient(th, &c);
        out->message = base;
        out->wParam = mouseKeyFlags();
        out->lParam = MAKELPARAM(c.x, c.y);
    } else {
        // The non-client messages keep the order of the client ones, so a shift converts them:
        // 0x201 - 0x200 + 0xA0 = 0xA1, WM_NCLBUTTONDOWN. They carry the hit code in wParam and
        // screen coordinates in lParam.
        out->message = base - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        out->wParam = static_cast<WPARAM>(hit);
        out->lParam = MAKELPARAM(pt.x, pt.y);
    }
    return true;
}

static bool convertKey(const RawInput& raw, MSG* out)
{
    auto& s = core();
    // Has to be read before setKeyBit overwrites it, since bit 30 of lParam reports the earlier
    // state.
    const bool wasDown = (s.keyState[raw.vk & 0xFF] & 0x80) != 0;
    setKeyBit(s.keyState, raw.vk, raw.down);
    const bool alt = (s.keyState[VK_MENU] & 0x80) != 0;
    const bool ctrl = (s.keyState[VK_CONTROL] & 0x80) != 0;
    Window* target = windowFromHandle(s.focus);
    // Ctrl together with Alt is how AltGr shows up, so that pair stays an ordinary key. VK_MENU is
    // tested by itself because on its release alt is already false, yet the message must still be
    // WM_SYSKEYUP.
    bool sys = (alt && !ctrl) || raw.vk == VK_F10 || (raw.vk == VK_MENU && !ctrl);
    if (!target) {
        target = windowFromHandle(s.active);
        sys = true;  // keys without a focus go to the active window as system keys
    }
    if (!target)
        return false;
    out->hwnd = target->handle;
    out->message = raw.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    out->wParam = static_cast<WPARAM>(raw.vk);
    // Repeat count 1 goes in the low word and the scan code in bits 16 to 23. Bit 29 is Alt, bit
    // 30 the earlier state (set on a release) and bit 31 the release. Letting go of A, scan 0x1E,
    // gives 0xC01E0001.
    DWORD lp = 1 | ((raw.scan & 0xFF) << 16);
    if (alt)
        lp |= 1u << 29;
    if (raw.down ? wasDown : true)
        lp |= 1u << 30;
    if (!raw.down)
        lp |= 1u << 31;
    out->lParam = static_cast<LPARAM>(static_cast<LONG>(lp));
    out->time = raw.time;
    out->pt = s.cursor;
    return true;
}

// False means the event gives no message, and out is then not to be used. Mouse events send
// messages from inside this call, so window procedures may run and change focus, capture or
// windows before it returns.
bool convertRaw(const RawInput& raw, MSG* out)
{
    switch (raw.type) {
    case RawInput::Key: return convertKey(raw, out);
    case RawInput::Char: {
        auto& s = core();
        Window* target = windowFromHandle(s.focus);
        if (!target)
            target = windowFromHandle(s.active);
        if (!target)
            return false;
        out->hwnd = target->handle;
        out->message = WM_CHAR;
        out->wParam = raw.ch;
        // Just the repeat count; no scan code accompanies a character.
        out->lParam = 1;
        out->time = raw.time;
        out->pt = s.cursor;
        return true;
    }
    default: return convertMouse(raw, out);
    }
}

void windowDestroyedInput(Window* w)
{
    auto& s = core();
    HWND h = w->handle;
    // The references are dropped silently: the dying window gets no WM_CAPTURECHANGED or
    // WM_KILLFOCUS from here.
    if (s.capture == h) {
        s.capture = nullptr;
        backend().grabPointer(false);
    }
    if (s.focus == h)
        s.focus = nullptr;
    if (s.trackLeave == h)
        s.trackLeave = nullptr;
    if (s.lastClickWindow == h)
        s.lastClickWindow = nullptr;
    if (s.active == h) {
        // Cleared before a successor is chosen, so activateWindow sees no old window and sends no
        // deactivation messages to the one being destroyed.
        s.active = nullptr;
        // The owner, or else the topmost visible window, takes the activation.
        Window* next = w->owner && reallyVisible(w->owner) ? w->owner : nullptr;
        // Without a visible owner the first top-level window that is visible, enabled and not
        // itself being destroyed is taken. If there is none, no window is active.
        if (!next) {
            for (Window* t : s.topLevels)
                if (t != w && reallyVisible(t) && !(t->style & WS_DISABLED) && !t->destroying) {
                    next = t;
                    break;
                }
        }
        if (next)
            activateWindow(next, WA_ACTIVE);
    }
}

// ---- focus and activation ------------------------------------------------------------

void activateWindow(Window* top, int how)
{
    auto& s = core();
    HWND newActive = top ? top->handle : nullptr;
    HWND old = s.active;
    // Also ends recursion: a handler that calls SetFocus during activation comes back here with
    // the same window and stops.
    if (old == newActive)
        return;
    // Activating a window from within the program implies the application itself is active, so the
    // top-level windows are told that first.
    if (!s.appActive && newActive) {
        s.appActive = true;
        std::vector<HWND> tops;
        for (Window* t : s.topLevels)
            tops.push_back(t->handle);
        for (HWND h : tops)
            SendMessage(h, WM_ACTIVATEAPP, TRUE, 0);
    }
    // The old window hears of its loss while s.active still names it, so GetActiveWindow in its
    // handler returns the old window.
    if (Window* ow = windowFromHandle(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(newActive));
        (void)ow;
    }
    // Those handlers may have destroyed the new window. In that case nothing becomes active and
    // the focus is dropped too.
    s.active = windowFromHandle(newActive) ? newActive : nullptr;
    if (!s.active) {
        if (s.focus)
            SetFocus(nullptr);
        return;
    }
    // Raised to the front of the list with SWP_NOACTIVATE, as the activation is already under way
    // here.
    if (!s.topLevels.empty() && s.topLevels.front() != top)
        SetWindowPos(newActive, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (windowFromHandle(newActive))
        backend().topLevelActivated(top);
    SendMessage(newActive, WM_NCACTIVATE, TRUE, 0);
    SendMessage(newActive, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(newActive)), reinterpret_cast<LPARAM>(old));
    // Focus stays inside the active window.
    if (s.active == newActive && s.focus && s.focus != newActive && !IsChild(newActive, s.focus) &&
        windowFromHandle(s.focus))
        SetFocus(newActive);
}

VEXTERN_C HWND SetFocus(HWND hwnd)
{
    auto& s = core();
    Window* w = windowFromHandle(hwnd);
    if (hwnd && !w)
        return nullptr;
    HWND old = s.focus;
    // Setting the focus where it already is sends no messages.
    if (old == hwnd)
        return old;
    if (w) {
        // A disabled or minimized window anywhere from w up to its top-level window refuses the
        // focus, and the old focus stays.
        for (Window* a = w; a; a = a->isChild() ? a->parent : nullptr)
            if (a->style & (WS_DISABLED | WS_MINIMIZE))
                return nullptr;
        Window* top = topLevelOf(w);
        if (s.active != top->handle)
            activateWindow(top, WA_ACTIVE);
        // Activation runs handlers that may destroy this window or set the focus themselves. Both
        // cases are checked, and old is read again so that WM_KILLFOCUS goes to the window that
        // holds the focus now.
        if (!windowFromHandle(hwnd))
            return nullptr;
        if (s.focus == hwnd)
            return old;
        old = s.focus;
    }
    // Changed before the messages, so GetFocus inside a WM_KILLFOCUS handler already returns the
    // new window.
    s.focus = hwnd;
    if (windowFromHandle(old))
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus on; the window that lost out then gets no
    // WM_SETFOCUS.
    if (s.focus == hwnd && windowFromHandle(hwnd))
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return windowFromHandle(old) ? old : nullptr;
}

// A handle whose window is gone is reported as null. GetActiveWindow and GetCapture do the same.
VEXTERN_C HWND GetFocus(void) { return windowFromHandle(core().focus) ? core().focus : nullptr; }

VEXTERN_C HWND SetActiveWindow(HWND hwnd)
{
    Window* w = windowFromHandle(hwnd);
    HWND old = core().active;
    if (!w)
        return nullptr;
    // A child stands for its top-level window, which is the one activated.
    activateWindow(topLevelOf(w), WA_ACTIVE);
    return old;
}

VEXTERN_C HWND GetActiveWindow(void) { return windowFromHandle(core().active) ? core().active : nullptr; }

// ---- capture -------------------------------------------------------------------------------

VEXTERN_C HWND SetCapture(HWND hwnd)
{
    auto& s = core();
    if (!windowFromHandle(hwnd))
        return nullptr;
    HWND old = s.capture;
    if (old == hwnd)
        return old;
    // Stored before the old owner is told, so GetCapture in its handler returns the new one. That
    // owner gets the new window in lParam.
    s.capture = hwnd;
    backend().grabPointer(true);
    if (windowFromHandle(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

VEXTERN_C BOOL ReleaseCapture(void)
{
    auto& s = core();
    HWND old = s.capture;
    if (!old)
        return TRUE;
    // Cleared before the message, so a handler that calls ReleaseCapture again returns early
    // instead of looping.
    s.capture = nullptr;
    backend().grabPointer(false);
    if (windowFromHandle(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

VEXTERN_C HWND GetCapture(void) { return windowFromHandle(core().capture) ? core().capture : nullptr; }

// ---- cursor --------------------------------------------------------------------------------

VEXTERN_C BOOL GetCursorPos(LPPOINT pt)
{
    if (!pt)
        return FALSE;
    *pt = core().cursor;
    return TRUE;
}

VEXTERN_C BOOL SetCursorPos(int x, int y)
{
    backend().warpPointer(x, y);
    // The move is queued here as well, so the stored position and the resulting mouse message do
    // not depend on the backend reporting the warp.
    Input_MouseMove(x, y);
    return TRUE;
}

VEXTERN_C HCURSOR SetCursor(HCURSOR cursor)
{
    auto& s = core();
    HCURSOR old = s.currentCursor;
    // The backend is called on a change alone, which keeps repeated WM_SETCURSOR handling cheap.
    if (old != cursor) {
        s.currentCursor = cursor;
        backend().setCursor(cursor);
    }
    return old;
}

VEXTERN_C HCURSOR GetCursor(void) { return core().currentCursor; }

VEXTERN_C HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name)
{
    if (!instance && IS_INTRESOURCE(name))
        return reinterpret_cast<HCURSOR>(kSystemCursorBase + reinterpret_cast<uintptr_t>(name));
    if (gCursorLoader)
        return gCursorLoader(instance, name, false);
    return nullptr;
}

VEXTERN_C HICON LoadIcon(HINSTANCE instance, LPCSTR name)
{
    // System icons use the upper half of the block, away from cursor ids below 0x8000.
    // IDI_APPLICATION, 32512 or 0x7F00, becomes 0x5C00FF00.
    if (!instance && IS_INTRESOURCE(name))
        return reinterpret_cast<HICON>(kSystemCursorBase + 0x8000 + reinterpret_cast<uintptr_t>(name) % 0x8000);
    if (gCursorLoader)
        return gCursorLoader(instance, name, true);
    return nullptr;
}

// Reports success and frees nothing; a system cursor is just a number.
VEXTERN_C BOOL DestroyCursor(HCURSOR) { return TRUE; }

// ---- keyboard state ------------------------------------------------------------------------

VEXTERN_C SHORT GetKeyState(int vk)
{
    if (vk <= 0 || vk > 255)
        return 0;
    // Describes the keyboard as of the last input taken from the queue, while GetAsyncKeyState
    // follows input as it arrives. The 0x8000 bit makes the result negative, so callers can test
    // for less than 0.
    BYTE b = core().keyState[vk];
    return static_cast<SHORT>(((b & 0x80) ? 0x8000 : 0) | (b & 1));
}

VEXTERN_C SHORT GetAsyncKeyState(int vk)
{
    if (vk <= 0 || vk > 255)
        return 0;
    return (core().asyncKeyState[vk] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

VEXTERN_C UINT MapVirtualKey(UINT code, UINT mapType)
{
    // Scan codes of a classic PC keyboard for the keys the program names.
    static const struct {
        UINT vk, scan;
    } table[] = {
        {VK_ESCAPE, 0x01},  {'1', 0x02},      {'2', 0x03},       {'3', 0x04},       {'4', 0x05},      {'5', 0x06},
        {'6', 0x07},        {'7', 0x08},      {'8', 0x09},       {'9', 0x0A},       {'0', 0x0B},      {VK_BACK, 0x0E},
        {VK_TAB, 0x0F},     {'Q', 0x10},      {'W', 0x11},       {'E', 0x12},       {'R', 0x13},      {'T', 0x14},
        {'Y', 0x15},        {'U', 0x16},      {'I', 0x17},       {'O', 0x18},       {'P', 0x19},      {VK_RETURN, 0x1C},
        {VK_CONTROL, 0x1D}, {'A', 0x1E},      {'S', 0x1F},       {'D', 0x20},       {'F', 0x21},      {'G', 0x22},
        {'H', 0x23},        {'J', 0x24},      {'K', 0x25},       {'L', 0x26},       {VK_SHIFT, 0x2A}, {'Z', 0x2C},
        {'X', 0x2D},        {'C', 0x2E},      {'V', 0x2F},       {'B', 0x30},       {'N', 0x31},      {'M', 0x32},
        {VK_MENU, 0x38},    {VK_SPACE, 0x39}, {VK_F1, 0x3B},     {VK_F2, 0x3C},     {VK_F3, 0x3D},    {VK_F4, 0x3E},
        {VK_F5, 0x3F},      {VK_F6, 0x40},    {VK_F7, 0x41},     {VK_F8, 0x42},     {VK_F9, 0x43},    {VK_F10, 0x44},
        {VK_HOME, 0x47},    {VK_UP, 0x48},    {VK_PRIOR, 0x49},  {VK_LEFT, 0x4B},   {VK_RIGHT, 0x4D}, {VK_END, 0x4F},
        {VK_DOWN, 0x50},    {VK_NEXT, 0x51},  {VK_INSERT, 0x52}, {VK_DELETE, 0x53}, {VK_F11, 0x57},   {VK_F12, 0x58}};
    // Type 0 turns a virtual key into a scan code and type 1 does the reverse: 'A' gives 0x1E and
    // 0x1E gives 'A'. Other types and keys missing from the table, such as VK_LSHIFT, give 0.
    for (const auto& e : table) {
        if (mapType == 0 && e.vk == code)
            return e.scan;
        if (mapType == 1 && e.scan == code)
            return e.vk;
    }
    return 0;
}

VEXTERN_C SHORT VkKeyScan(char ch)
{
    unsigned char c = static_cast<unsigned char>(ch);
    // The low byte is the virtual key and 0x100 means Shift is needed. Letter keys use their
    // capital's code, so 'a' gives 0x41 and 'A' gives 0x141.
    if (c >= 'a' && c <= 'z')
        return static_cast<SHORT>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z')
        return static_cast<SHORT>(0x100 | c);
    if (c >= '0' && c <= '9')
        return static_cast<SHORT>(c);
    // The index is the digit on the same key of a US keyboard: '%' is at 5 and gives 0x135. The
    // loop stops at 10, so the string's terminator cannot match a zero character.
    static const char shiftedDigits[] = ")!@#$%^&*(";
    for (int i = 0; i < 10; ++i)
        if (shiftedDigits[i] == ch)
            return static_cast<SHORT>(0x100 | ('0' + i));
    static const struct {
        char plain, shifted;
        int vk;
    } oem[] = {{';', ':', VK_OEM_1},      {'=', '+', VK_OEM_PLUS}, {',', '<', VK_OEM_COMMA}, {'-', '_', VK_OEM_MINUS},
               {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},    {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},
               {'\\', '|', VK_OEM_5},     {']', '}', VK_OEM_6},    {'\'', '"', VK_OEM_7}};
    // A key's second character adds the Shift bit: '/' gives VK_OEM_2 and '?' gives 0x100 |
    // VK_OEM_2.
    for (const auto& o : oem) {
        if (o.plain == ch)
            return static_cast<SHORT>(o.vk);
        if (o.shifted == ch)
            return static_cast<SHORT>(0x100 | o.vk);
    }
    switch (c) {
    case ' ': return VK_SPACE;
    case '\r':
    case '\n': return VK_RETURN;
    case '\t': return VK_TAB;
    case '\b': return VK_BACK;
    case 0x1B: return VK_ESCAPE;
    // -1 sets both bytes to 0xFF, the sign that no key produces the character.
    default: return -1;
    }
}

}  // namespace vplat
