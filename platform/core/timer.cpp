// Timers and time: WM_TIMER comes from the queue only when nothing else waits;
// every clock reading goes through the backend, so tests can set time.
#include <algorithm>

#include "platform/backend/backend.h"
#include "platform/core/state.h"

namespace vplat {

uint64_t nextTimerDue()
{
    uint64_t due = UINT64_MAX;
    for (const Timer& t : core().timers)
        due = std::min(due, t.due);
    return due;
}

void destroyTimersOf(HWND hwnd)
{
    auto& timers = core().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

VEXTERN_C UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    auto& s = core();
    if (hwnd && !windowFromHandle(hwnd))
        return 0;
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
    if (!hwnd)
        id = s.nextTimerId++;
    for (Timer& t : s.timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = elapse;
            t.due = now() + elapse;
            t.proc = proc;
            return hwnd ? (id ? id : 1) : id;
        }
    }
    Timer t;
    t.hwnd = hwnd;
    t.id = id;
    t.interval = elapse;
    t.due = now() + elapse;
    t.proc = proc;
    s.timers.push_back(t);
    return hwnd ? (id ? id : 1) : id;
}

VEXTERN_C BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& timers = core().timers;
    auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end())
        return FALSE;
    timers.erase(it);
    // A WM_TIMER already queued by PostMessage is the program's own; generated
    // ones do not exist until retrieval, so nothing else to remove.
    return TRUE;
}

VEXTERN_C DWORD GetTickCount(void) { return static_cast<DWORD>(now()); }
VEXTERN_C ULONGLONG GetTickCount64(void) { return now(); }

VEXTERN_C void GetLocalTime(LPSYSTEMTIME time)
{
    if (time)
        *time = backend().localTime();
}

VEXTERN_C void Sleep(DWORD ms) { backend().sleep(ms); }

VEXTERN_C UINT GetDoubleClickTime(void) { return 500; }

}  // namespace vplat
