// State shared by the window core's own modules (windows, queue, input,
// timers, painting). Other platform modules use core/internal.h instead.
#pragma once

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/core/internal.h"
#include "platform/core/msgring.h"

namespace vplat {

struct RawInput {
    enum Type { Move, Button, Wheel, Key, Char } type = Move;
    int x = 0, y = 0;
    int button = 0;
    bool down = false;
    int delta = 0;
    int vk = 0;
    int scan = 0;
    BYTE ch = 0;
    DWORD time = 0;
};

// Input waits in arrival order as raw events until it is retrieved, when it
// becomes a message (Converted); conversion runs window procedures, which may
// retrieve input themselves, so the entry is marked while it converts.
struct InputEntry {
    enum Kind { Raw, Converting, Converted } kind = Raw;
    uint64_t seq = 0;
    MSG msg{};
    RawInput raw;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    uint64_t due = 0;
    TIMERPROC proc = nullptr;
};

struct Hook {
    HHOOK handle = nullptr;
    int type = 0;
    HOOKPROC proc = nullptr;
};

struct CoreState {
    std::unordered_map<uintptr_t, Window*> windows;
    uintptr_t nextHandle = 0x10010;
    std::vector<Window*> topLevels;  // z-order, topmost first
    std::vector<std::unique_ptr<WindowClass>> classes;
    ATOM nextAtom = 0xC000;

    MsgRing<MSG> posted;  // handled before any input, as classically
    std::deque<InputEntry> input;
    uint64_t nextSeq = 1;
    bool quitPosted = false;
    int quitCode = 0;
    DWORD lastMessageTime = 0;
    POINT lastMessagePos{0, 0};

    std::vector<Timer> timers;
    UINT_PTR nextTimerId = 0x7FFF0000;

    std::vector<Hook> hooks;
    uintptr_t nextHook = 1;

    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    bool appActive = false;

    POINT cursor{0, 0};
    HCURSOR currentCursor = nullptr;
    int cursorShowCount = 0;
    BYTE keyState[256] = {};         // as of the last message retrieved
    BYTE asyncKeyState[256] = {};    // as the backend last reported
    HWND lastMouseWindow = nullptr;  // for WM_MOUSELEAVE tracking
    HWND trackLeave = nullptr;

    // Double-click detection.
    HWND lastClickWindow = nullptr;
    int lastClickButton = -1;
    DWORD lastClickTime = 0;
    POINT lastClickPos{0, 0};
    bool lastClickWasDouble = false;

    int sendDepth = 0;
};

// The state lives for the whole process, made on first use. The test of the
// pointer is inline: every message goes through here several times.
extern CoreState* gCoreState;
CoreState& makeCore();
inline CoreState& core() { return gCoreState ? *gCoreState : makeCore(); }
size_t queuedCount();  // posted messages and input waiting

// Message procedure call with hooks; returns 0 for dead windows.
LRESULT callWindowProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam);
void pushRaw(const RawInput& raw);
inline uint64_t now() { return backend().tickCount(); }  // backend clock, milliseconds
uint64_t nextTimerDue();                                 // UINT64_MAX when none
bool anyPaintPending();
Window* findPaintWindow(HWND filter);
bool convertRaw(const RawInput& raw, MSG* out);  // false when the input produced no message
void destroyTimersOf(HWND hwnd);
void windowDestroyedInput(Window* w);
int hitTest(Window* w, POINT screen);
LRESULT defNcHitTest(Window* w, POINT screen);
void computeClientRect(Window* w);
RECT nonClientInsets(DWORD style, DWORD exStyle, bool hasMenu, bool native);
void activateWindow(Window* top, int how);
int callHooks(int type, int code, WPARAM wParam, LPARAM lParam);
bool hwndMatches(HWND filter, HWND target);

}  // namespace vplat
