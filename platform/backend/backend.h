// What the window core asks of a backend: the screen, native top-level
// windows, presenting backing surfaces, waiting for events, the clock, cursors.
// A backend feeds its events back through the Input_* functions of core.
#pragma once

#include <cstdint>

#include "platform/winuser.h"

namespace vplat {

struct Window;

class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;

    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual RECT workArea() const = 0;
    virtual int bitsPerPixel() const { return 32; }

    // True when the system (window manager) draws this top-level window's frame
    // and caption; the window's rectangle is then its client area plus menu bar.
    virtual bool nativeFrame(DWORD /*style*/, DWORD /*exStyle*/) const { return false; }

    // Lifecycle of top-level windows (windows without WS_CHILD).
    virtual void topLevelCreated(Window*) {}
    virtual void topLevelDestroyed(Window*) {}
    virtual void topLevelShown(Window*, bool /*visible*/) {}
    virtual void topLevelMoved(Window*) {}
    virtual void topLevelRestacked() {}
    virtual void topLevelTitle(Window*) {}
    virtual void topLevelMaximize(Window*, bool /*maximize*/) {}
    // The core made this top-level window the active one: where nobody else
    // hands the keyboard out (no window manager), the backend gives it there.
    virtual void topLevelActivated(Window*) {}

    // The backing surface of a top-level window changed inside `dirty` (window coordinates).
    virtual void present(Window*, const RECT& /*dirty*/) {}

    // Moves pending native events into the core; waits at most timeoutMs
    // (INFINITE for no limit) when none is pending. Returns false when the wait
    // can never end (nothing could ever arrive).
    virtual bool waitEvents(DWORD timeoutMs) = 0;
    // Moves pending native events into the core without waiting.
    virtual void pollEvents() {}

    virtual uint64_t tickCount() = 0;
    virtual SYSTEMTIME localTime() = 0;
    virtual void sleep(DWORD ms) = 0;

    virtual void setCursor(HCURSOR) {}
    virtual void warpPointer(int /*x*/, int /*y*/) {}
    virtual void grabPointer(bool /*grab*/) {}
    virtual void beep(UINT /*type*/) {}
};

// The backend in use; set once by Platform_Init (the headless backend when no
// other was chosen).
// The test is inline: the message loop asks for the backend on every message.
extern Backend* gBackend;
Backend& startDefaultBackend();
inline Backend& backend() { return gBackend ? *gBackend : startDefaultBackend(); }
void setBackend(Backend* b);

}  // namespace vplat
