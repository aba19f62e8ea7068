// The headless backend: a virtual screen in memory, input injected by tests,
// and a test clock. When a message loop would wait, the test's idle hook runs;
// without one the clock jumps to the next timer, so timers are deterministic.
#include "platform/headless.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/backend/backend.h"
#include "platform/core/state.h"

namespace vplat {

namespace {

// Runs the window core with no display: time is a millisecond counter that moves only when a wait,
// a sleep or a test moves it, and input enters through the Headless_* functions below, which pass
// it to the core's Input_* functions. The input functions find the backend through headless() and
// clear its idle count, so a test that keeps sending input is not taken for a stuck loop.
// Headless_RunUntilIdle drains the message queue, and Headless_RunFor builds on it to step the
// clock from timer to timer.
class HeadlessBackend : public Backend {
  public:
    HeadlessBackend()
    {
        if (const char* env = getenv("VELMORA_SCREEN")) {
            int w = 0, h = 0;
            // Both numbers must parse and lie in 1 to 16384, as in 800x600; otherwise the size
            // stays at 1280 by 1024.
            if (sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384) {
                width_ = w;
                height_ = h;
            }
        }
        // A fixed, recognisable start: 16 December 2026, 09:00:00.
        struct tm t = {};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 11;
        t.tm_mday = 16;
        t.tm_hour = 9;
        // timegm reads the fields as UTC and localTime() uses gmtime_r to match, so the host's
        // time zone does not shift the virtual clock.
        baseTime_ = timegm(&t);
    }

    const char* name() const override { return "headless"; }
    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    RECT workArea() const override { return {0, 0, width_, height_}; }

    bool waitEvents(DWORD timeoutMs) override
    {
        // The hook runs first because it may supply the very event awaited. A changed queue
        // length, quit flag or clock, or a pending paint, sends the caller back to look again; a
        // hook that leaves none of these falls through to the timeout.
        if (hook_) {
            auto& s = core();
            const size_t before = queuedCount();
            const bool quitBefore = s.quitPosted;
            const uint64_t clockBefore = clock_;
            hook_(hookContext_);
            if (queuedCount() != before || s.quitPosted != quitBefore || clock_ != clockBefore || anyPaintPending())
                return true;
        }
        if (timeoutMs == INFINITE)
            return false;
        // Nothing will happen before the next timer: jump to it.
        idleAdvanced_ += timeoutMs;
        // Only time skipped by waits counts towards the limit of 86,400,000 ms; input, a new hook
        // or a clock set by the test restarts the count. The check comes before the clock moves,
        // so giving up leaves the time unchanged.
        if (idleAdvanced_ > 24ull * 3600 * 1000) {
            fprintf(stderr, "velmora: headless loop idle for a whole virtual day; giving up\n");
            return false;
        }
        clock_ += timeoutMs;
        return true;
    }

    uint64_t tickCount() override { return clock_; }

    SYSTEMTIME localTime() override
    {
        time_t secs = baseTime_ + static_cast<time_t>(clock_ / 1000);
        struct tm t;
        gmtime_r(&secs, &t);
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(t.tm_year + 1900);
        st.wMonth = static_cast<WORD>(t.tm_mon + 1);
        st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
        st.wDay = static_cast<WORD>(t.tm_mday);
        st.wHour = static_cast<WORD>(t.tm_hour);
        st.wMinute = static_cast<WORD>(t.tm_min);
        st.wSecond = static_cast<WORD>(t.tm_sec);
        st.wMilliseconds = static_cast<WORD>(clock_ % 1000);
        return st;
    }

    void sleep(DWORD ms) override { clock_ += ms; }

    void setClock(uint64_t ms)
    {
        clock_ = ms;
        idleAdvanced_ = 0;
    }
    void advance(uint64_t ms)
    {
        clock_ += ms;
        idleAdvanced_ = 0;
    }
    void setLocalTime(const SYSTEMTIME& st)
    {
        struct tm t = {};
        t.tm_year = st.wYear - 1900;
        t.tm_mon = st.wMonth - 1;
        t.tm_mday = st.wDay;
        t.tm_hour = st.wHour;
        t.tm_min = st.wMinute;
        t.tm_sec = st.wSecond;
        // Subtracts the seconds already elapsed because localTime() adds them back: with the clock
        // at 90,000, the base is set 90 seconds before the requested time. The milliseconds keep
        // coming from the clock, not from `st`.
        baseTime_ = timegm(&t) - static_cast<time_t>(clock_ / 1000);
    }
    void setScreen(int w, int h)
    {
        width_ = w;
        height_ = h;
    }
    void setHook(HeadlessIdleHook hook, void* ctx)
    {
        hook_ = hook;
        hookContext_ = ctx;
        idleAdvanced_ = 0;
    }
    void inputArrived() { idleAdvanced_ = 0; }

    // Where a display without a window manager would send the keys: the
    // window last activated or, for a bar, its owner; none once it is gone.
    void topLevelActivated(Window* w) override
    {
        if (Window* host = keyboardHost(w))
            keyboard_ = host->handle;
    }
    void topLevelDestroyed(Window* w) override
    {
        // Compares handles, so the end of a bar leaves the keyboard with its owner.
        if (keyboard_ == w->handle)
            keyboard_ = nullptr;
    }
    HWND keyboard() const { return keyboard_; }

  private:
    int width_ = 1280;
    int height_ = 1024;
    uint64_t clock_ = 0;
    uint64_t idleAdvanced_ = 0;
    time_t baseTime_ = 0;
    HeadlessIdleHook hook_ = nullptr;
    void* hookContext_ = nullptr;
    HWND keyboard_ = nullptr;
};

HeadlessBackend* headless()
{
    // Injection helpers work only while the headless backend is the one in use.
    Backend& b = backend();
    return dynamic_cast<HeadlessBackend*>(&b);
}

}  // namespace

Backend* createHeadlessBackend() { return new HeadlessBackend; }

}  // namespace vplat

using namespace vplat;

VEXTERN_C void Headless_SetScreenSize(int width, int height)
{
    if (auto* h = headless(); h && width > 0 && height > 0)
        h->setScreen(width, height);
}

VEXTERN_C HWND Headless_KeyboardWindow(void)
{
    auto* h = headless();
    return h ? h->keyboard() : nullptr;
}

VEXTERN_C void Headless_SystemActivate(HWND hwnd)
{
    if (auto* h = headless()) {
        h->inputArrived();
        // The core may answer with another window than the one asked for, so the keyboard follows
        // the answer; null leaves it where it was.
        if (Window* now = Input_NativeActivate(windowFromHandle(hwnd), true))
            h->topLevelActivated(now);
    }
}

VEXTERN_C void Headless_MouseMove(int x, int y)
{
    if (auto* h = headless())
        h->inputArrived();
    Input_MouseMove(x, y);
}

VEXTERN_C void Headless_MouseDown(int button)
{
    // 0 is left, 1 right and 2 middle. The press lands where the pointer already is, which is why
    // Headless_Click moves it first.
    if (button < 0 || button > 2)
        return;
    if (auto* h = headless())
        h->inputArrived();
    POINT p;
    GetCursorPos(&p);
    Input_MouseButton(button, true, p.x, p.y);
}

VEXTERN_C void Headless_MouseUp(int button)
{
    if (button < 0 || button > 2)
        return;
    if (auto* h = headless())
        h->inputArrived();
    POINT p;
    GetCursorPos(&p);
    Input_MouseButton(button, false, p.x, p.y);
}

VEXTERN_C void Headless_Click(int x, int y, int button)
{
    Headless_MouseMove(x, y);
    Headless_MouseDown(button);
    Headless_MouseUp(button);
}

VEXTERN_C void Headless_KeyDown(int vk)
{
    if (auto* h = headless())
        h->inputArrived();
    Input_Key(vk, true);
}

VEXTERN_C void Headless_KeyUp(int vk)
{
    if (auto* h = headless())
        h->inputArrived();
    Input_Key(vk, false);
}

VEXTERN_C void Headless_KeyPress(int vk)
{
    Headless_KeyDown(vk);
    Headless_KeyUp(vk);
}

VEXTERN_C void Headless_TypeText(const char* text)
{
    if (!text)
        return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // Bytes from 0x80 up and characters with no key go in as characters. Otherwise the low
        // byte is the key and bit 0x100 asks for Shift: 0x141 presses Shift, then key 0x41, then
        // releases Shift.
        SHORT scan = *p < 0x80 ? VkKeyScan(static_cast<char>(*p)) : -1;
        if (scan == -1) {
            if (auto* h = headless())
                h->inputArrived();
            Input_Char(*p);
            continue;
        }
        const bool shift = (scan & 0x100) != 0;
        if (shift)
            Headless_KeyDown(VK_SHIFT);
        Headless_KeyPress(scan & 0xFF);
        if (shift)
            Headless_KeyUp(VK_SHIFT);
    }
}

VEXTERN_C void Headless_SetClock(ULONGLONG ms)
{
    if (auto* h = headless())
        h->setClock(ms);
}

VEXTERN_C void Headless_AdvanceClock(DWORD ms)
{
    if (auto* h = headless())
        h->advance(ms);
}

VEXTERN_C void Headless_SetLocalTime(const SYSTEMTIME* time)
{
    if (auto* h = headless(); h && time)
        h->setLocalTime(*time);
}

VEXTERN_C void Headless_SetIdleHook(HeadlessIdleHook hook, void* context)
{
    if (auto* h = headless())
        h->setHook(hook, context);
}

VEXTERN_C int Headless_RunUntilIdle(void)
{
    int n = 0;
    MSG msg;
    // The cap ends the loop when handlers keep posting new messages; the count leaves out WM_QUIT.
    while (n < 1000000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the program's loop
            break;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        ++n;
    }
    return n;
}

VEXTERN_C int Headless_RunFor(DWORD ms)
{
    auto* h = headless();
    if (!h)
        return 0;
    uint64_t target = h->tickCount() + ms;
    int n = Headless_RunUntilIdle();
    for (;;) {
        // Timers run at their own due time, not all at the end: from 1000 with `ms` 500, one due
        // at 1200 runs with the clock at 1200, and a next one due at 1700 ends the loop. The clock
        // then moves on to 1500.
        uint64_t due = nextTimerDue();
        if (due > target)
            break;
        if (due > h->tickCount())
            h->setClock(due);
        int k = Headless_RunUntilIdle();
        n += k;
        if (k == 0 && nextTimerDue() <= h->tickCount())
            break;  // a timer that is never taken
    }
    if (h->tickCount() < target)
        h->setClock(target);
    n += Headless_RunUntilIdle();
    return n;
}
