// The message queue and the default window procedure: posted and sent
// messages, retrieval with filters (input, then paint, then timers, only when
// nothing else waits), translation of keys into characters, dispatch, hooks.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend/backend.h"
#include "platform/core/state.h"

namespace vplat {

// The list is built on first use, so a module that registers from a static initialiser finds it
// ready whatever the order of start-up.
static std::vector<DefProcExtension>& defProcExtensions()
{
    static std::vector<DefProcExtension> list;
    return list;
}
void addDefProcExtension(DefProcExtension ext)
{
    // A null extension is dropped here, which lets DefWindowProc call each entry without a check.
    if (ext)
        defProcExtensions().push_back(ext);
}

// Both hooks into other modules start null: until they are set, WM_NCPAINT draws nothing and
// WM_ERASEBKGND answers 0, not erased.
static NcPainter gNcPainter = nullptr;
static BackgroundEraser gEraser = nullptr;
void setNcPainter(NcPainter painter) { gNcPainter = painter; }
void setBackgroundEraser(BackgroundEraser eraser) { gEraser = eraser; }

// Calls only the newest hook of the given type; older ones run if that hook passes on through
// CallNextHookEx. With no hook of the type the result is 0, which callers read as "not handled".
int callHooks(int type, int code, WPARAM wParam, LPARAM lParam)
{
    auto& s = core();
    if (s.hooks.empty())
        return 0;
    int result = 0;
    std::vector<Hook> hooks = s.hooks;  // a hook may unhook itself
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        if (it->type != type)
            continue;
        result = static_cast<int>(it->proc(code, wParam, lParam));
        break;  // a hook passes on with CallNextHookEx
    }
    return result;
}

// The path shared by sent and dispatched messages: WH_CALLWNDPROC hooks look first, then the
// window's procedure runs. A null or destroyed window, or one without a procedure, answers 0.
LRESULT callWindowProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!w || w->destroyed || !w->proc)
        return 0;
    auto& s = core();
    bool hasCallHook = false;
    for (const Hook& h : s.hooks)
        if (h.type == WH_CALLWNDPROC)
            hasCallHook = true;
    if (hasCallHook) {
        // The structure lists its fields in the reverse order of the call's arguments. The hook
        // only observes: changes it makes to the message or parameters do not reach the procedure
        // below.
        CWPSTRUCT cwp{lParam, wParam, msg, w->handle};
        callHooks(WH_CALLWNDPROC, HC_ACTION, 0, reinterpret_cast<LPARAM>(&cwp));
        // The hook may have destroyed the window, so it is looked up again by handle before `w` is
        // used.
        if (!windowFromHandle(cwp.hwnd))
            return 0;
    }
    // Counts nested calls, as procedures send further messages. After the procedure returns `w` is
    // not touched, since the window may have been destroyed by it.
    ++s.sendDepth;
    LRESULT r = w->proc(w->handle, msg, wParam, lParam);
    --s.sendDepth;
    return r;
}

// The window filter of the retrieval functions: null takes everything, -1 only messages posted
// without a window, and a handle takes that window and those IsChild places beneath it.
bool hwndMatches(HWND filter, HWND target)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return target == nullptr;
    return target == filter || IsChild(filter, target);
}

// Counts stored entries only. A pending quit, paints and due timers are made on demand in
// peekInternal and do not show here; raw input that may yet convert to nothing does.
size_t queuedCount() { return core().posted.size() + core().input.size(); }

void pushRaw(const RawInput& raw)
{
    auto& s = core();
    if (raw.type == RawInput::Move && !s.input.empty() && s.input.back().kind == InputEntry::Raw &&
        s.input.back().raw.type == RawInput::Move) {
        // Only the newest entry is replaced, and it keeps its sequence number. Moves to (10,10)
        // and (20,20) leave one entry at (20,20), but move, button, move stay three, so the click
        // keeps its place between them. An entry already being converted is not overwritten, as
        // its kind is no longer Raw.
        s.input.back().raw = raw;  // mouse moves coalesce
        return;
    }
    InputEntry e;
    e.kind = InputEntry::Raw;
    // The number identifies the entry when its index has shifted; takeInput relies on it to find
    // the entry again after a conversion.
    e.seq = s.nextSeq++;
    e.raw = raw;
    s.input.push_back(e);
}

// ---- sending and posting ------------------------------------------------------------

VEXTERN_C LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (hwnd == HWND_BROADCAST) {
        // Handles are collected first because each procedure may create or destroy top-level
        // windows. Each is looked up again when its turn comes, so a window destroyed by an
        // earlier one is passed over.
        std::vector<HWND> tops;
        for (Window* t : core().topLevels)
            tops.push_back(t->handle);
        for (HWND h : tops)
            callWindowProc(windowFromHandle(h), msg, wParam, lParam);
        return 0;
    }
    return callWindowProc(windowFromHandle(hwnd), msg, wParam, lParam);
}

VEXTERN_C LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Calls the procedure directly, past the window lookup, the hooks and the send depth. This
    // suits a subclass procedure handing a message on to the one it replaced, as the message has
    // already come through callWindowProc.
    if (!proc)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

VEXTERN_C BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& s = core();
    // Posting runs no window procedure, so the list can be walked in place, unlike in SendMessage.
    if (hwnd == HWND_BROADCAST) {
        for (Window* t : s.topLevels)
            PostMessage(t->handle, msg, wParam, lParam);
        return TRUE;
    }
    // A null window is allowed and makes a message for the loop itself, which DispatchMessage then
    // ignores; an unknown or destroyed one fails.
    if (hwnd && !windowFromHandle(hwnd))
        return FALSE;
    // Time and cursor position are those of the posting, not of the retrieval.
    const auto time = static_cast<DWORD>(now());
    MSG& m = s.posted.emplace_back();  // filled in place: no copy of a half-written record
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = time;
    m.pt = s.cursor;
    return TRUE;
}

VEXTERN_C void PostQuitMessage(int exitCode)
{
    // Quitting is a flag, not a queued message, so messages already waiting are still delivered
    // first. A second call before the quit is taken replaces the exit code.
    core().quitPosted = true;
    core().quitCode = exitCode;
}

// ---- retrieval -----------------------------------------------------------------------

static bool inRange(UINT msg, UINT lo, UINT hi)
{
    // Zero for both bounds means no filter; otherwise both ends are included.
    if (lo == 0 && hi == 0)
        return true;
    return msg >= lo && msg <= hi;
}

// A coarse test made before conversion, because converting runs window procedures and should not
// happen for input that cannot match. It may say yes too often; takeInput checks the exact message
// afterwards.
static bool rawMayMatch(const RawInput& raw, UINT lo, UINT hi)
{
    if (lo == 0 && hi == 0)
        return true;
    switch (raw.type) {
    // Tests whether the ranges overlap, since the exact key message is not known yet. A filter for
    // WM_CHAR alone (0x102) lies between WM_KEYDOWN (0x100) and WM_SYSKEYUP (0x105), so the key is
    // converted, then stays queued as not matching.
    case RawInput::Key: return hi >= WM_KEYDOWN && lo <= WM_SYSKEYUP;
    case RawInput::Char: return inRange(WM_CHAR, lo, hi);
    // Whether a mouse event becomes a client or a non-client message is settled only by
    // conversion, so either range will do.
    default: return (hi >= WM_NCMOUSEMOVE && lo <= WM_NCMBUTTONDBLCLK) || (hi >= WM_MOUSEFIRST && lo <= WM_MOUSELAST);
    }
}

// SIZE_MAX tells that the entry has left the queue.
static size_t inputIndex(uint64_t seq)
{
    auto& q = core().input;
    for (size_t i = 0; i < q.size(); ++i)
        if (q[i].seq == seq)
            return i;
    return SIZE_MAX;
}

static void eraseInput(size_t i)
{
    auto& q = core().input;
    if (i == 0)
        q.pop_front();
    else
        q.erase(q.begin() + static_cast<std::ptrdiff_t>(i));
}

// Copies the next queued message matching the filters into `out`, taking it
// off the queue when `remove`. Posted messages come before input, as
// classically: a message posted while a click waits is handled before the
// click. Input is converted into messages on the way, in its own order.
static bool takeInput(CoreState& s, MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove);

static inline bool takeQueued(CoreState& s, MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove)
{
    // The oldest match wins, and messages passed over keep their place for a later call with
    // another filter.
    for (size_t i = 0; i < s.posted.size(); ++i) {
        const MSG& m = s.posted[i];
        if (!inRange(m.message, lo, hi) || !hwndMatches(hwnd, m.hwnd))
            continue;
        *out = m;
        // `m` refers into the queue, so the copy to `out` has to come before the removal.
        if (remove) {
            if (i == 0)
                s.posted.pop_front();
            else
                s.posted.erase(i);
        }
        return true;
    }
    return !s.input.empty() && takeInput(s, out, hwnd, lo, hi, remove);
}

static bool takeInput(CoreState& s, MSG* out, HWND hwnd, UINT lo, UINT hi, bool remove)
{
    // An entry goes from Raw through Converting to Converted. Its message is then stored in the
    // queue, so an entry that was only peeked at, or that failed the filter, is not converted a
    // second time.
    for (size_t i = 0; i < s.input.size(); ++i) {
        InputEntry& e = s.input[i];
        // Such an entry belongs to a call further up the stack: a procedure run by the conversion
        // may fetch messages itself and must not start on the same input again.
        if (e.kind == InputEntry::Converting)
            continue;
        if (e.kind == InputEntry::Raw) {
            if (!rawMayMatch(e.raw, lo, hi))
                continue;
            // Conversion runs window procedures (hit test, activation), which
            // may change the queue: work on a copy and find the entry again.
            const uint64_t seq = e.seq;
            e.kind = InputEntry::Converting;
            const RawInput raw = e.raw;
            MSG converted{};
            const bool produced = convertRaw(raw, &converted);
            i = inputIndex(seq);
            // The entry was taken off the queue while it was being converted, so there is nothing
            // left to deliver and the converted message is dropped.
            if (i == SIZE_MAX)
                return false;
            if (!produced) {
                eraseInput(i);
                // The largest size_t wraps to 0 at the loop's ++i. The scan starts over because
                // the conversion may have added or removed entries before this one.
                i = static_cast<size_t>(-1);  // rescan from the head
                continue;
            }
            s.input[i].kind = InputEntry::Converted;
            s.input[i].msg = converted;
        }
        const MSG& m = s.input[i].msg;
        if (!inRange(m.message, lo, hi) || !hwndMatches(hwnd, m.hwnd))
            continue;
        *out = m;
        if (remove)
            eraseInput(i);
        return true;
    }
    return false;
}

// Keeps the time that GetMessageTime reports, and the position, of the message handed out last.
static void rememberTime(CoreState& s, const MSG& m)
{
    s.lastMessageTime = m.time;
    s.lastMessagePos = m.pt;
}

// One pass without waiting: queued messages and input, then a pending quit, then paints, then
// timers. Each stage is reached only when the one before has nothing that matches.
static bool peekInternal(LPMSG out, HWND hwnd, UINT lo, UINT hi, UINT flags)
{
    auto& s = core();
    backend().pollEvents();
    const bool remove = (flags & PM_REMOVE) != 0;
    if (takeQueued(s, out, hwnd, lo, hi, remove)) {
        rememberTime(s, *out);
        // The hook receives the caller's record by address and can alter the message before the
        // program sees it; its return value is not used.
        if (!s.hooks.empty())
            callHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(out));
        return true;
    }
    if (s.quitPosted && (inRange(WM_QUIT, lo, hi) || (lo == 0 && hi == 0))) {
        MSG m{};
        m.message = WM_QUIT;
        m.wParam = static_cast<WPARAM>(s.quitCode);
        m.time = static_cast<DWORD>(now());
        m.pt = s.cursor;
        // Looking without PM_REMOVE leaves the quit pending, so the next call reports it again.
        if (remove)
            s.quitPosted = false;
        *out = m;
        return true;
    }
    if (inRange(WM_PAINT, lo, hi)) {
        while (Window* w = findPaintWindow(hwnd)) {
            // A window with only its frame to redraw yields no WM_PAINT: the frame is painted on
            // the spot and the search goes on. The flag is cleared before the call, so the loop
            // moves on and a frame marked dirty during the painting is not lost.
            if (w->ncDirty && w->update.empty() && !w->internalPaint) {
                w->ncDirty = false;
                callWindowProc(w, WM_NCPAINT, 1, 0);
                continue;
            }
            // WM_PAINT is made from the window's state and stored nowhere, and even PM_REMOVE does
            // not clear the update region here. That is left to the program's BeginPaint or a
            // validation.
            MSG m{};
            m.hwnd = w->handle;
            m.message = WM_PAINT;
            m.time = static_cast<DWORD>(now());
            m.pt = s.cursor;
            rememberTime(s, m);
            *out = m;
            callHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(out));
            return true;
        }
    }
    if (inRange(WM_TIMER, lo, hi)) {
        uint64_t t = now();
        for (Timer& tm : s.timers) {
            if (tm.due > t || !hwndMatches(hwnd, tm.hwnd))
                continue;
            MSG m{};
            m.hwnd = tm.hwnd;
            m.message = WM_TIMER;
            m.wParam = tm.id;
            // The callback travels in lParam; DispatchMessage calls it in place of the window
            // procedure.
            m.lParam = reinterpret_cast<LPARAM>(tm.proc);
            m.time = static_cast<DWORD>(t);
            m.pt = s.cursor;
            if (remove) {
                // Stepping from the old due time keeps the rhythm: with interval 100 and due 1000,
                // a fetch at 1030 gives 1100. After a long delay the missed ticks are dropped: at
                // 1350 the step gives 1100, already past, so the next is 1450. A look without
                // removal changes nothing.
                tm.due += tm.interval;
                if (tm.due <= t)
                    tm.due = t + tm.interval;
            }
            rememberTime(s, m);
            *out = m;
            // The timer is not touched after this call, as the hook may set or kill timers and so
            // change the list being walked.
            callHooks(WH_GETMESSAGE, HC_ACTION, remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(out));
            return true;
        }
    }
    return false;
}

VEXTERN_C BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    // A local record keeps the caller's one unchanged when nothing matches, and lets `msg` be
    // null.
    MSG m{};
    if (!peekInternal(&m, hwnd, filterMin, filterMax, removeFlags))
        return FALSE;
    if (msg)
        *msg = m;
    return TRUE;
}

static uint64_t waitLimit()
{
    uint64_t due = nextTimerDue();
    if (due == UINT64_MAX)
        return INFINITE;
    uint64_t t = now();
    // A timer already due gives 0; the plain unsigned subtraction would wrap to a huge wait. Due
    // 1500 at time 1200 gives 300.
    return due > t ? due - t : 0;
}

// Waits until a message matching the filters comes; what GetMessage does
// beyond its common turn.
static __attribute__((noinline)) BOOL waitForMessage(MSG& m, HWND hwnd, UINT filterMin, UINT filterMax)
{
    for (;;) {
        if (peekInternal(&m, hwnd, filterMin, filterMax, PM_REMOVE))
            break;
        uint64_t limit = waitLimit();
        // The limit has 64 bits and the backend takes 32, so large values become INFINITE instead
        // of being cut: 0x100000005 would otherwise turn into a wait of 5. A false answer means no
        // event can arrive, and the program stops with a message instead of hanging.
        if (!backend().waitEvents(limit >= INFINITE ? INFINITE : static_cast<DWORD>(limit))) {
            fprintf(stderr, "velmora: the message loop waits for input that can never come (backend %s)\n",
                    backend().name());
            abort();
        }
    }
    // WM_QUIT alone gives FALSE, which ends the usual message loop.
    return m.message != WM_QUIT;
}

VEXTERN_C BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    MSG local;
    MSG& m = msg ? *msg : local;
    // The common turn of a loop: no filter, no hook, a posted message
    // waiting, which comes before any input the backend may add.
    auto& s = core();
    // Without filters the head of the posted queue is the match takeQueued would pick, and without
    // hooks there is no WH_GETMESSAGE to call, so this shortcut gives the same result as the full
    // path.
    if (!hwnd && !filterMin && !filterMax && !s.posted.empty() && s.hooks.empty()) {
        backend().pollEvents();
        // Checked again because polling the backend may have changed the queue.
        if (!s.posted.empty()) {
            m = s.posted.front();
            s.posted.pop_front();
            rememberTime(s, m);
            return m.message != WM_QUIT;
        }
    }
    return waitForMessage(m, hwnd, filterMin, filterMax);
}

VEXTERN_C DWORD GetMessageTime(void) { return core().lastMessageTime; }

// ---- translation and dispatch -------------------------------------------------------

static int charForKey(int vk, bool shift, bool ctrl, bool caps)
{
    // Letter key codes equal the capital letters' character codes. Ctrl+C gives 67 - 65 + 1 = 3,
    // the control character.
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other: either one alone gives a capital, both together a
        // small letter.
        return (shift != caps) ? vk : vk - 'A' + 'a';
    }
    if (ctrl) {
        if (vk == VK_RETURN)
            return '\n';
        if (vk == VK_BACK)
            return 0x7F;
        if (vk == VK_ESCAPE)
            return 0x1B;
        // Zero means the key has no character, and TranslateMessage then posts nothing.
        return 0;
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit, in the US layout that the punctuation below also follows: Shift+2
        // reads shifted[2], '@'.
        static const char shifted[] = ")!@#$%^&*(";
        return shift ? shifted[vk - '0'] : vk;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return '\b';
    case VK_TAB: return '\t';
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
    }
}

VEXTERN_C BOOL TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const BYTE* ks = core().keyState;
    // Bit 0x80 means the key is down, bit 1 that a lock key is switched on. Ctrl counts only while
    // Alt is up, so Ctrl+Alt with a letter gives the letter and not a control character.
    int ch = charForKey(static_cast<int>(msg->wParam), (ks[VK_SHIFT] & 0x80) != 0,
                        (ks[VK_CONTROL] & 0x80) != 0 && !(ks[VK_MENU] & 0x80), (ks[VK_CAPITAL] & 1) != 0);
    if (!ch)
        return FALSE;
    // The copy carries over the window, lParam, time and position of the key press.
    MSG c = *msg;
    c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = static_cast<WPARAM>(ch);
    core().posted.push_front(c);  // the character comes before anything queued after its key
    return TRUE;
}

VEXTERN_C LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg)
        return 0;
    // A timer with a callback bypasses the window procedure, and so needs no window.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(now()));
        return 0;
    }
    Window* w = windowFromHandle(msg->hwnd);
    // The window may have been destroyed between retrieval and dispatch; its message is then
    // dropped.
    if (!w)
        return 0;
    return callWindowProc(w, msg->message, msg->wParam, msg->lParam);
}

// ---- hooks ------------------------------------------------------------------------------

VEXTERN_C HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, DWORD)
{
    if (!proc)
        return nullptr;
    // The module and thread arguments are ignored, so a hook applies to all windows of the core.
    // New hooks go to the end of the list, an order that callHooks and CallNextHookEx depend on.
    auto& s = core();
    Hook h;
    h.handle = reinterpret_cast<HHOOK>(s.nextHook++);
    h.type = idHook;
    h.proc = proc;
    s.hooks.push_back(h);
    return h.handle;
}

VEXTERN_C BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto& hooks = core().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [hook](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end())
        return FALSE;
    hooks.erase(it);
    return TRUE;
}

VEXTERN_C LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    // Works on a copy, as the hook called may change the list. A handle that is no longer
    // installed ends the chain with 0.
    auto hooks = core().hooks;
    // Hooks run newest first: the next one is the one installed before `hook`.
    auto it = std::find_if(hooks.begin(), hooks.end(), [hook](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end())
        return 0;
    int type = it->type;
    // Hooks of other types are stepped over: with keyboard hook A, mouse hook B and keyboard hook
    // C installed in that order, C passes on to A, and A gets 0.
    while (it != hooks.begin()) {
        --it;
        if (it->type == type)
            return it->proc(code, wParam, lParam);
    }
    return 0;
}

VEXTERN_C BOOL CallMsgFilter(LPMSG msg, int code)
{
    // Lets a modal loop offer a message to the WH_MSGFILTER hook; TRUE means the hook has dealt
    // with it.
    return callHooks(WH_MSGFILTER, code, 0, reinterpret_cast<LPARAM>(msg)) ? TRUE : FALSE;
}

// ---- default window procedure -------------------------------------------------------------

LRESULT defNcHitTest(Window* w, POINT pt)
{
    // `pt` is in screen coordinates. The order of the tests decides overlaps: the client area wins
    // over everything, and the sizing edges win over the caption they cross.
    RECT wr = windowScreenRect(w);
    if (!PtInRect(&wr, pt))
        return HTNOWHERE;
    RECT cr = clientScreenRect(w);
    if (PtInRect(&cr, pt))
        return HTCLIENT;
    const bool native = !w->isChild() && backend().nativeFrame(w->style, w->exStyle);
    // Scroll bars, sunken edges and the menu are left out, so `in.left` is the bare frame's width
    // and `in.top` the height above the menu bar.
    RECT in = nonClientInsets(w->style & ~(WS_VSCROLL | WS_HSCROLL),
                              w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false, native);
    if (w->style & WS_THICKFRAME) {
        int f = GetSystemMetrics(SM_CXFRAME);
        // Corners reach further along an edge than the edge is thick, to be easier to grab. With a
        // frame of 4 and a caption of 18 the reach is 22: on the top edge, 10 from the left gives
        // HTTOPLEFT, 30 gives HTTOP.
        int corner = GetSystemMetrics(SM_CYCAPTION) + f;
        bool left = pt.x < wr.left + f, right = pt.x >= wr.right - f;
        bool top = pt.y < wr.top + f, bottom = pt.y >= wr.bottom - f;
        bool nearLeft = pt.x < wr.left + corner, nearRight = pt.x >= wr.right - corner;
        bool nearTop = pt.y < wr.top + corner, nearBottom = pt.y >= wr.bottom - corner;
        if (top)
            return nearLeft ? HTTOPLEFT : nearRight ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return nearLeft ? HTBOTTOMLEFT : nearRight ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return nearTop ? HTTOPLEFT : nearBottom ? HTBOTTOMLEFT : HTLEFT;
        if (right)
            return nearTop ? HTTOPRIGHT : nearBottom ? HTBOTTOMRIGHT : HTRIGHT;
    }
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so both must be compared; a plain
    // border would pass a non-zero test. A native frame has its caption outside this code's care.
    if ((w->style & WS_CAPTION) == WS_CAPTION && !native) {
        int frame = in.left;
        int capH = (w->exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
        if (pt.y >= wr.top + frame && pt.y < wr.top + frame + capH && pt.x >= wr.left + frame &&
            pt.x < wr.right - frame) {
            if ((w->style & WS_SYSMENU)) {
                // The close button takes the right end of the caption. With right edge 200, frame
                // 4 and caption height 18, `btn` is 16 and x from 178 to 195 gives HTCLOSE. Other
                // caption buttons are not told apart here and give HTCAPTION.
                int btn = capH - 2;
                if (pt.x >= wr.right - frame - btn - 2)
                    return HTCLOSE;
            }
            return HTCAPTION;
        }
    }
    if (w->menu && !w->isChild()) {
        int top = wr.top + (native ? 0 : in.top);
        if (pt.y >= top && pt.y < top + GetSystemMetrics(SM_CYMENU))
            return HTMENU;
    }
    // Scroll bars lie just outside the client rectangle. The square where the two meet belongs to
    // neither and falls through to HTBORDER.
    if (w->style & WS_VSCROLL) {
        if (pt.x >= cr.right && pt.x < cr.right + GetSystemMetrics(SM_CXVSCROLL) && pt.y >= cr.top && pt.y < cr.bottom)
            return HTVSCROLL;
    }
    if (w->style & WS_HSCROLL) {
        if (pt.y >= cr.bottom && pt.y < cr.bottom + GetSystemMetrics(SM_CYHSCROLL) && pt.x >= cr.left &&
            pt.x < cr.right)
            return HTHSCROLL;
    }
    return HTBORDER;
}

static HCURSOR sizeCursor(int hit)
{
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return LoadCursor(nullptr, IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM: return LoadCursor(nullptr, IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return LoadCursor(nullptr, IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return LoadCursor(nullptr, IDC_SIZENESW);
    default: return nullptr;
    }
}

VEXTERN_C LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = windowFromHandle(hwnd);
    if (!w)
        return 0;
    // Extensions must not register further ones while being asked: push_back could move the list
    // under this loop.
    for (DefProcExtension ext : defProcExtensions()) {
        LRESULT r = 0;
        if (ext(hwnd, msg, wParam, lParam, &r))
            return r;
    }
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // The name may be a resource number in place of a pointer, which must not be read as text.
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            w->text = cs->lpszName;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        if (!p)
            return 0;
        const bool native = !w->isChild() && backend().nativeFrame(w->style, w->exStyle);
        RECT in = nonClientInsets(w->style, w->exStyle, w->menu != nullptr, native);
        // Turns the window rectangle into the client rectangle in place: (0,0,200,100) with insets
        // 4, 22, 4, 4 becomes (4,22,196,96). `rgrc` is the structure's first member, so a sender
        // passing a plain RECT is served as well.
        p->rgrc[0].left += in.left;
        p->rgrc[0].top += in.top;
        p->rgrc[0].right -= in.right;
        p->rgrc[0].bottom -= in.bottom;
        return 0;
    }
    // These macros keep the sign; screen coordinates can be negative on a monitor left of or above
    // the main one.
    case WM_NCHITTEST: return defNcHitTest(w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
        if (gNcPainter)
            gNcPainter(hwnd);
        return 0;
    // The frame is only marked here; peekInternal sends the WM_NCPAINT later. TRUE lets the change
    // of activation go ahead.
    case WM_NCACTIVATE: w->ncDirty = true; return TRUE;
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls->background;
        if (!brush || !gEraser)
            return 0;
        return gEraser(hwnd, reinterpret_cast<HDC>(wParam), brush);
    }
    case WM_PAINT: {
        // The empty pair validates the update region; without it the same WM_PAINT would keep
        // coming back.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (!w->isChild()) {
            backend().topLevelTitle(w);
            if ((w->style & WS_CAPTION) == WS_CAPTION) {
                w->ncDirty = true;
            }
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        char* buf = reinterpret_cast<char*>(lParam);
        if (!buf || wParam == 0)
            return 0;
        // wParam counts the terminating zero: a buffer of 5 gets "Sett" from "Settings" and the
        // answer is 4. The zero size refused above would wrap in the subtraction.
        size_t n = std::min<size_t>(w->text.size(), wParam - 1);
        memcpy(buf, w->text.data(), n);
        buf[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        // The low four bits are reserved for the system's use and have to be masked off before
        // comparing.
        switch (wParam & 0xFFF0) {
        // Goes through WM_CLOSE, not straight to DestroyWindow, so that the program can ask the
        // user or refuse.
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        default: return 0;
        }
    // WM_MOVE and WM_SIZE arise here, so a procedure that handles this message without passing it
    // on receives neither.
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        if (!(wp->flags & SWP_NOMOVE)) {
            POINT o{w->rect.left + w->client.left, w->rect.top + w->client.top};
            callWindowProc(w, WM_MOVE, 0, MAKELPARAM(o.x, o.y));
        }
        // The WM_MOVE handler may have destroyed the window, so the handle is checked before `w`
        // is read again.
        if (!(wp->flags & SWP_NOSIZE) && windowFromHandle(hwnd)) {
            WPARAM kind = (w->style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                          : (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                     : SIZE_RESTORED;
            callWindowProc(w, WM_SIZE, kind,
                           MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
        }
        return 0;
    }
    case WM_SETCURSOR: {
        // Ancestors are asked before the window itself, and a TRUE from one settles the cursor.
        // wParam keeps naming the window under the mouse on the way up, so `target == hwnd` holds
        // only for that window.
        HWND target = reinterpret_cast<HWND>(wParam);
        if (w->isChild() && target == hwnd) {
            if (SendMessage(w->parent->handle, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        } else if (w->isChild()) {
            if (SendMessage(w->parent->handle, WM_SETCURSOR, wParam, lParam))
                return TRUE;
        }
        // HTERROR is negative; without the cast to short, LOWORD would give 65534 and the
        // comparison below would fail.
        int hit = static_cast<short>(LOWORD(lParam));
        if (hit == HTCLIENT) {
            if (target == hwnd && w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            // An ancestor asked about a child declines here, which leaves the child free to set
            // its own class cursor.
            return FALSE;
        }
        if (HCURSOR c = sizeCursor(hit)) {
            SetCursor(c);
            return TRUE;
        }
        if (hit == HTERROR) {
            if (HIWORD(lParam) == WM_LBUTTONDOWN)
                MessageBeep(0);
            return FALSE;
        }
        if (target == hwnd && !w->isChild())
            SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return target == hwnd && !w->isChild();
    }
    case WM_MOUSEACTIVATE:
        if (w->isChild()) {
            // The parent's non-zero answer wins, so a dialog or frame can decide for its controls.
            LRESULT r = SendMessage(w->parent->handle, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return MA_ACTIVATE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_MINIMIZE) && !w->isChild())
            SetFocus(hwnd);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCLOSE)
            SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX) && !w->isChild())
            SendMessage(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lParam);
        return 0;
    case WM_RBUTTONUP: {
        // The click comes in client coordinates, while WM_CONTEXTMENU carries screen coordinates.
        // From there the message climbs from parent to parent, with wParam still naming the window
        // clicked.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &p);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(p.x, p.y));
        return 0;
    }
    case WM_CONTEXTMENU:
        if (w->isChild())
            SendMessage(w->parent->handle, WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        // F1 becomes WM_HELP for the window with the key; unhandled, it climbs through the parents
        // by the WM_HELP case, while `hi` still names the original control.
        if (wParam == VK_F1) {
            HELPINFO hi{};
            hi.cbSize = sizeof hi;
            hi.iContextType = HELPINFO_WINDOW;
            hi.iCtrlId = static_cast<int>(w->id);
            hi.hItemHandle = hwnd;
            hi.MousePos = core().cursor;
            SendMessage(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
        }
        return 0;
    case WM_SYSKEYDOWN:
        // 0x2000 in the high word is bit 29 of lParam, set while Alt is held. The close goes to
        // the top-level window, even from a child, and is posted so that the window is not
        // destroyed while this key is still being handled.
        if (wParam == VK_F4 && (HIWORD(lParam) & 0x2000)) {
            HWND top = topLevelOf(w)->handle;
            PostMessage(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_HELP:
        if (w->isChild())
            return SendMessage(w->parent->handle, WM_HELP, wParam, lParam);
        return 0;
    case WM_SHOWWINDOW:
    case WM_CANCELMODE:
    default: return 0;
    }
}

}  // namespace vplat
