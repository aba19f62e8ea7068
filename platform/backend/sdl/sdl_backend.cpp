// The backend on a real display: one SDL window per top-level window, showing
// the window's backing surface through SDL's software window surface, and
// SDL's mouse, keyboard and window events fed into the window core.
#include "platform/backend/sdl/sdl_backend.h"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include "platform/backend/sdl/sdl_input.h"
#include "platform/backend/sdl/x11_desktop.h"
#include "platform/core/internal.h"
#include "platform/resources/resources.h"
#include "platform/services/services.h"

namespace vplat {

namespace {

std::string& failureText()
{
    static std::string text;
    return text;
}

std::string programPath()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return "velmora";
    path[n] = '\0';
    return path;
}

bool sameClassName(const Window* w, const char* name)
{
    if (!w->cls)
        return false;
    const std::string& a = w->cls->name;
    const size_t n = std::strlen(name);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(name[i])))
            return false;
    }
    return true;
}

class SdlBackend final : public Backend {
  public:
    ~SdlBackend() override
    {
        for (auto& [handle, cursor] : cursors_) {
            if (cursor)
                SDL_FreeCursor(cursor);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const char* name() const override { return "sdl"; }

    int screenWidth() const override { return screenBounds().w; }
    int screenHeight() const override { return screenBounds().h; }
    RECT workArea() const override
    {
        SDL_Rect r{0, 0, screenWidth(), screenHeight()};
        if (SDL_GetDisplayUsableBounds(0, &r) != 0)
            r = screenBounds();
        return RECT{r.x, r.y, r.x + r.w, r.y + r.h};
    }
    int bitsPerPixel() const override { return 32; }

    bool nativeFrame(DWORD style, DWORD /*exStyle*/) const override
    {
        return (style & WS_CHILD) == 0 && (style & WS_CAPTION) == WS_CAPTION;
    }

    void topLevelCreated(Window* w) override
    {
        Uint32 flags = SDL_WINDOW_HIDDEN;
        const WindowRole role = windowRole(w);
        if (nativeFrame(w->style, w->exStyle)) {
            if (w->style & WS_THICKFRAME)
                flags |= SDL_WINDOW_RESIZABLE;
        } else {
            flags |= SDL_WINDOW_BORDERLESS;
            // Menus, tooltips and drop-down lists sit above everything at an
            // exact place and never take the keyboard from their owner.
            if (role == WindowRole::Popup)
                flags |= isTooltip(w) ? SDL_WINDOW_TOOLTIP : SDL_WINDOW_POPUP_MENU;
        }
        if (role == WindowRole::Utility)
            flags |= SDL_WINDOW_UTILITY;
        // As on Windows, only windows without an owner show in a task bar.
        if (w->owner)
            flags |= SDL_WINDOW_SKIP_TASKBAR;
        if (w->exStyle & WS_EX_TOPMOST)
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        if (w->style & WS_MAXIMIZE)
            flags |= SDL_WINDOW_MAXIMIZED;
        const int width = std::max(1, static_cast<int>(w->rect.right - w->rect.left));
        const int height = std::max(1, static_cast<int>(w->rect.bottom - w->rect.top));
        const std::string title = cp1252ToUtf8(w->text);
        SDL_Window* win = SDL_CreateWindow(title.c_str(), w->rect.left, w->rect.top, width, height, flags);
        if (!win) {
            SDL_Log("velmora: cannot create a window: %s", SDL_GetError());
            return;
        }
        w->native = win;
        windows_[SDL_GetWindowID(win)] = w;
        if (display_ < 0) {
            display_ = x11::connectionOf(win);
            managed_ = x11::managed(win);
        }
        x11::applyRole(win, role, w->owner ? static_cast<SDL_Window*>(topLevelOf(w->owner)->native) : nullptr);
    }

    void topLevelDestroyed(Window* w) override
    {
        auto* win = static_cast<SDL_Window*>(w->native);
        if (!win)
            return;
        windows_.erase(SDL_GetWindowID(win));
        pending_.erase(w);
        if (lastRaised_ == w)
            lastRaised_ = nullptr;
        SDL_DestroyWindow(win);
        w->native = nullptr;
    }

    void topLevelShown(Window* w, bool visible) override
    {
        auto* win = static_cast<SDL_Window*>(w->native);
        if (!win)
            return;
        if (visible) {
            managed_ = x11::managed(win);
            syncGeometry(w);
            // The title is set after the native window exists (WM_NCCREATE).
            topLevelTitle(w);
            if (w->owner)
                x11::keepOffTaskBar(win);
            SDL_ShowWindow(win);
            // Without a window manager SDL gives the keyboard to every window
            // it maps (floating bars, palettes): it goes back to the window
            // the core holds active.
            Window* active = windowFromHandle(GetActiveWindow());
            if (active && active != w && !managed_)
                focusNative(keyboardHost(active));
            pending_[w] = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
            flush();
        } else {
            SDL_HideWindow(win);
        }
    }

    void topLevelMoved(Window* w) override
    {
        // The window the system itself is moving or sizing already is where
        // the core puts it; any other window the core moves meanwhile (bars
        // kept inside the main window) follows on screen.
        if (w != nativeChange_)
            syncGeometry(w);
    }

    void topLevelRestacked() override
    {
        // Without a window manager the screen takes the core's order as it is.
        if (!managed_) {
            std::vector<SDL_Window*> order;
            for (Window* w : topLevelWindows()) {
                if (w->native && w->visibleFlag())
                    order.push_back(static_cast<SDL_Window*>(w->native));
            }
            x11::restack(order);
            return;
        }
        // Raising under a window manager also asks it for the focus, so only
        // the topmost ordinary window is raised, once: menus, tooltips,
        // floating bars and topmost windows stay above it on their own.
        constexpr Uint32 kAbove =
            SDL_WINDOW_POPUP_MENU | SDL_WINDOW_TOOLTIP | SDL_WINDOW_UTILITY | SDL_WINDOW_ALWAYS_ON_TOP;
        for (Window* w : topLevelWindows()) {
            auto* win = static_cast<SDL_Window*>(w->native);
            if (!win || !w->visibleFlag() || (SDL_GetWindowFlags(win) & kAbove))
                continue;
            if (w != lastRaised_) {
                SDL_RaiseWindow(win);
                lastRaised_ = w;
            }
            break;
        }
    }

    // The keyboard follows the program's activation: to the window made
    // active, or for a floating bar to the window that owns it. Under a
    // window manager only while the program has the keyboard at all: it does
    // not take it from another program.
    void topLevelActivated(Window* w) override
    {
        if (!managed_ || SDL_GetKeyboardFocus())
            focusNative(keyboardHost(w));
    }

    void topLevelTitle(Window* w) override
    {
        if (w->native)
            SDL_SetWindowTitle(static_cast<SDL_Window*>(w->native), cp1252ToUtf8(w->text).c_str());
    }

    void topLevelMaximize(Window* w, bool maximize) override
    {
        auto* win = static_cast<SDL_Window*>(w->native);
        if (!win)
            return;
        // On a bare X server nobody would answer the request, and the window
        // is sized to the maximised place like any other move.
        if (!managed_)
            return;
        if (maximize)
            SDL_MaximizeWindow(win);
        else
            SDL_RestoreWindow(win);
    }

    // Drawing marks surfaces dirty one primitive at a time; the screen is
    // updated at most every few milliseconds while the program draws, and
    // always before it waits for input.
    void present(Window* w, const RECT& dirty) override
    {
        if (!w->native || dirty.right <= dirty.left || dirty.bottom <= dirty.top)
            return;
        auto [it, fresh] = pending_.try_emplace(w, dirty);
        if (!fresh) {
            RECT& r = it->second;
            r.left = std::min(r.left, dirty.left);
            r.top = std::min(r.top, dirty.top);
            r.right = std::max(r.right, dirty.right);
            r.bottom = std::max(r.bottom, dirty.bottom);
        }
        if (SDL_GetTicks64() - lastFlush_ >= 15)
            flush();
    }

    // The wait is our own, on the X connection. SDL's own wait would wake
    // itself by sending an event to one of our windows over a second
    // connection, which the server may handle before the first connection's
    // request that creates the window (or after the one that destroys it):
    // the program then died on BadWindow.
    bool waitEvents(DWORD timeoutMs) override
    {
        if (pump())
            return true;
        SDL_Window* any = anyNativeWindow();
        if (display_ < 0 || !any) {
            SDL_Delay(std::min<DWORD>(timeoutMs, 10));
        } else if (!x11::flushAndCheckQueued(any)) {
            pollfd fd{display_, POLLIN, 0};
            const int ms = timeoutMs == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(timeoutMs, INT_MAX));
            (void)poll(&fd, 1, ms);  // EINTR or a timeout: the caller looks again
        }
        pump();
        return true;
    }

    void pollEvents() override { pump(); }

    // Moves every pending event into the core; returns whether any came.
    bool pump()
    {
        flush();
        SDL_Event e;
        bool any = false;
        while (SDL_PollEvent(&e)) {
            handle(e);
            any = true;
        }
        // The program lost the keyboard to another one only when no window
        // of ours holds it once the events are all in: a move of the focus
        // between two of our windows comes as a loss and a gain.
        const bool active = SDL_GetKeyboardFocus() != nullptr;
        if (active != appActive_) {
            appActive_ = active;
            if (!active && managed_)
                Input_NativeActivate(windowFromHandle(GetActiveWindow()), false);
            Input_NativeAppActivate(active);
        }
        return any;
    }

    uint64_t tickCount() override { return SDL_GetTicks64(); }

    SYSTEMTIME localTime() override
    {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm t{};
        localtime_r(&ts.tv_sec, &t);
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(t.tm_year + 1900);
        st.wMonth = static_cast<WORD>(t.tm_mon + 1);
        st.wDayOfWeek = static_cast<WORD>(t.tm_wday);
        st.wDay = static_cast<WORD>(t.tm_mday);
        st.wHour = static_cast<WORD>(t.tm_hour);
        st.wMinute = static_cast<WORD>(t.tm_min);
        st.wSecond = static_cast<WORD>(t.tm_sec);
        st.wMilliseconds = static_cast<WORD>(ts.tv_nsec / 1000000);
        return st;
    }

    void sleep(DWORD ms) override { SDL_Delay(ms); }

    void setCursor(HCURSOR cursor) override
    {
        if (!cursor) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_ShowCursor(SDL_ENABLE);
        auto it = cursors_.find(cursor);
        if (it == cursors_.end())
            it = cursors_.emplace(cursor, makeCursor(cursor)).first;
        if (it->second)
            SDL_SetCursor(it->second);
    }

    void warpPointer(int x, int y) override { SDL_WarpMouseGlobal(x, y); }

    // Menus and drag loops follow the pointer outside the program's windows.
    void grabPointer(bool grab) override { SDL_CaptureMouse(grab ? SDL_TRUE : SDL_FALSE); }

    void beep(UINT) override
    {
        if (SDL_Window* win = anyNativeWindow())
            x11::bell(win);
    }

  private:
    void flush()
    {
        lastFlush_ = SDL_GetTicks64();
        for (auto& [w, r] : pending_)
            blit(w, r);
        pending_.clear();
    }

    static void blit(Window* w, const RECT& dirty)
    {
        auto* win = static_cast<SDL_Window*>(w->native);
        if (!win || !w->surface || !(SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN))
            return;
        SDL_Surface* target = SDL_GetWindowSurface(win);
        if (!target)
            return;
        const Surface& src = *w->surface;
        const int left = std::max<LONG>(dirty.left, 0);
        const int top = std::max<LONG>(dirty.top, 0);
        const int right = std::min({static_cast<int>(dirty.right), src.width, target->w});
        const int bottom = std::min({static_cast<int>(dirty.bottom), src.height, target->h});
        if (right <= left || bottom <= top)
            return;
        if (SDL_MUSTLOCK(target))
            SDL_LockSurface(target);
        auto* dst = static_cast<Uint8*>(target->pixels) + static_cast<size_t>(top) * target->pitch +
                    static_cast<size_t>(left) * target->format->BytesPerPixel;
        SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, src.row(top) + left, src.width * 4,
                          target->format->format, dst, target->pitch);
        if (SDL_MUSTLOCK(target))
            SDL_UnlockSurface(target);
        SDL_Rect r{left, top, right - left, bottom - top};
        SDL_UpdateWindowSurfaceRects(win, &r, 1);
    }

    SDL_Rect screenBounds() const
    {
        SDL_Rect r{0, 0, 1024, 768};
        SDL_GetDisplayBounds(0, &r);
        return r;
    }

    static bool isTooltip(const Window* w) { return sameClassName(w, "tooltips_class32"); }

    void focusNative(Window* w)
    {
        if (w && w->native && w->visibleFlag())
            x11::focus(static_cast<SDL_Window*>(w->native));
    }

    // The window manager gave the keyboard to `w` (a click on its frame, an
    // activation request from a task bar, the focus passed on when a window
    // went): the program's own rules decide which window is active, and the
    // keyboard goes to that window's host if it is not already there.
    void keyboardArrived(Window* w)
    {
        lastRaised_ = w;  // the window manager brought it to the front
        Window* active = windowFromHandle(GetActiveWindow());
        if (active && keyboardHost(active) == w)
            return;
        Window* now = Input_NativeActivate(w, true);
        if (!now || keyboardHost(now) == w)
            return;
        focusNative(keyboardHost(now));
        if (now->native && windowRole(now) == WindowRole::Dialog)
            SDL_RaiseWindow(static_cast<SDL_Window*>(now->native));
    }

    // The window manager or SDL rewrote the states of one of our windows
    // (one still ours: the event may come after the window went).
    void statesChanged(unsigned long id)
    {
        for (const auto& [sdlId, w] : windows_) {
            auto* win = static_cast<SDL_Window*>(w->native);
            if (win && w->owner && x11::windowId(win) == id)
                x11::keepOffTaskBar(win);
        }
    }

    SDL_Window* anyNativeWindow() const
    {
        return windows_.empty() ? nullptr : static_cast<SDL_Window*>(windows_.begin()->second->native);
    }

    void syncGeometry(Window* w)
    {
        auto* win = static_cast<SDL_Window*>(w->native);
        if (!win || (SDL_GetWindowFlags(win) & SDL_WINDOW_MAXIMIZED))
            return;
        const int width = std::max(1, static_cast<int>(w->rect.right - w->rect.left));
        const int height = std::max(1, static_cast<int>(w->rect.bottom - w->rect.top));
        int x = 0, y = 0, cw = 0, ch = 0;
        SDL_GetWindowPosition(win, &x, &y);
        SDL_GetWindowSize(win, &cw, &ch);
        if (cw != width || ch != height)
            SDL_SetWindowSize(win, width, height);
        if (x != w->rect.left || y != w->rect.top)
            SDL_SetWindowPosition(win, w->rect.left, w->rect.top);
    }

    static SDL_Cursor* makeCursor(HCURSOR cursor)
    {
        int width = 0, height = 0;
        POINT hot{0, 0};
        std::vector<uint32_t> argb;
        if (!systemCursorId(cursor) && cursorPicture(cursor, &width, &height, &hot, &argb) && width > 0 && height > 0 &&
            argb.size() == static_cast<size_t>(width) * height) {
            SDL_Surface* picture =
                SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
            SDL_Cursor* made = picture ? SDL_CreateColorCursor(picture, hot.x, hot.y) : nullptr;
            if (picture)
                SDL_FreeSurface(picture);
            if (made)
                return made;
        }
        return SDL_CreateSystemCursor(systemCursorFor(cursor));
    }

    static SDL_SystemCursor systemCursorFor(HCURSOR cursor)
    {
        switch (systemCursorId(cursor)) {
        case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
        case 32514: return SDL_SYSTEM_CURSOR_WAIT;
        case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case 32642: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case 32643: return SDL_SYSTEM_CURSOR_SIZENESW;
        case 32644: return SDL_SYSTEM_CURSOR_SIZEWE;
        case 32645: return SDL_SYSTEM_CURSOR_SIZENS;
        case 32646: return SDL_SYSTEM_CURSOR_SIZEALL;
        case 32648: return SDL_SYSTEM_CURSOR_NO;
        case 32649: return SDL_SYSTEM_CURSOR_HAND;
        case 32650: return SDL_SYSTEM_CURSOR_WAITARROW;
        default: return SDL_SYSTEM_CURSOR_ARROW;
        }
    }

    Window* windowOf(Uint32 id)
    {
        auto it = windows_.find(id);
        return it == windows_.end() ? nullptr : it->second;
    }

    POINT toScreen(Window* w, int x, int y) const { return POINT{w->rect.left + x, w->rect.top + y}; }

    void handle(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_MOUSEMOTION:
            if (Window* w = windowOf(e.motion.windowID)) {
                pointer_ = toScreen(w, e.motion.x, e.motion.y);
                Input_MouseMove(pointer_.x, pointer_.y);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (Window* w = windowOf(e.button.windowID)) {
                const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                                   : e.button.button == SDL_BUTTON_RIGHT  ? 1
                                   : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                          : -1;
                if (button < 0)
                    break;
                pointer_ = toScreen(w, e.button.x, e.button.y);
                Input_MouseMove(pointer_.x, pointer_.y);
                Input_MouseButton(button, e.type == SDL_MOUSEBUTTONDOWN, pointer_.x, pointer_.y);
            }
            break;
        case SDL_MOUSEWHEEL: {
            int steps = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                steps = -steps;
            if (steps)
                Input_MouseWheel(steps * WHEEL_DELTA, pointer_.x, pointer_.y);
            break;
        }
        // Every X event comes first as a raw event: a key event of SDL's that
        // does not follow the raw press or release it was made from is SDL's
        // guess at the keys held elsewhere, made when one of our windows gains
        // the keyboard. A guessed press is dropped (a pressed Alt would close
        // the menu just opened); a guessed release is kept, so that no key
        // stays down when the keyboard went to another program.
        case SDL_SYSWMEVENT:
            rawKey_ = x11::isRawKeyEvent(e.syswm.msg);
            if (const unsigned long changed = x11::statesChanged(e.syswm.msg))
                statesChanged(changed);
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.type == SDL_KEYDOWN && !rawKey_)
                break;
            if (const int vk = sdlVirtualKey(e.key.keysym))
                Input_Key(vk, e.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT:
            // Plain ASCII characters come from the keys themselves (the
            // core translates key presses); only the others arrive here.
            for (char c : utf8ToCp1252(e.text.text)) {
                if (static_cast<unsigned char>(c) >= 0x80)
                    Input_Char(static_cast<BYTE>(c));
            }
            break;
        case SDL_WINDOWEVENT: windowEvent(e.window); break;
        default: break;
        }
    }

    void windowEvent(const SDL_WindowEvent& e)
    {
        Window* w = windowOf(e.windowID);
        if (!w)
            return;
        nativeChange_ = w;
        switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE: Input_NativeClose(w); break;
        // Without a window manager the focus moves only when SDL maps a
        // window or the core activates one: the core's activation holds.
        // A loss is settled once all events are in (see pump).
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (managed_)
                keyboardArrived(w);
            break;
        // The window manager offers the keyboard to a window that does not
        // take it on its own (a floating bar the user clicked): it goes where
        // the bar's keys go, to its owner.
        case SDL_WINDOWEVENT_TAKE_FOCUS:
            if (managed_ && windowRole(w) == WindowRole::Utility)
                focusNative(keyboardHost(w));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED: Input_NativeMaximized(w, true); break;
        case SDL_WINDOWEVENT_RESTORED: Input_NativeMaximized(w, false); break;
        case SDL_WINDOWEVENT_MOVED: {
            int x = e.data1, y = e.data2;
            x11::rootPosition(static_cast<SDL_Window*>(w->native), &x, &y);
            if (x != w->rect.left || y != w->rect.top)
                Input_NativeMoved(w, x, y);
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (e.data1 != w->rect.right - w->rect.left || e.data2 != w->rect.bottom - w->rect.top)
                Input_NativeResized(w, e.data1, e.data2);
            break;
        case SDL_WINDOWEVENT_LEAVE: {
            // The core learns that the pointer left (WM_MOUSELEAVE) from a
            // move to wherever it went.
            int x = 0, y = 0;
            SDL_GetGlobalMouseState(&x, &y);
            if (x != pointer_.x || y != pointer_.y) {
                pointer_ = POINT{x, y};
                Input_MouseMove(x, y);
            }
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
            Input_NativeExposed(w, RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
            break;
        default: break;
        }
        nativeChange_ = nullptr;
    }

    std::map<Uint32, Window*> windows_;
    std::map<HCURSOR, SDL_Cursor*> cursors_;
    std::map<Window*, RECT> pending_;
    uint64_t lastFlush_ = 0;
    Window* lastRaised_ = nullptr;
    POINT pointer_{0, 0};
    bool appActive_ = false;
    Window* nativeChange_ = nullptr;  // the window whose native event is being handled
    bool rawKey_ = false;             // the last raw X event was a key's
    int display_ = -1;                // the X connection's descriptor, once a window exists
    bool managed_ = false;            // a window manager runs on the display
};

}  // namespace

Backend* createSdlBackend()
{
    const char* display = std::getenv("DISPLAY");
    const std::string hint = " To run without one: xvfb-run -a " + programPath();
    if (!display || !*display) {
        failureText() = "velmora: no display to open windows on (DISPLAY is not set)." + hint;
        std::fprintf(stderr, "%s\n", failureText().c_str());
        return nullptr;
    }
    // SDL's own OpenGL renderer would share the X connection with the EGL
    // contexts and fail with an X error; window surfaces stay in software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        failureText() =
            std::string("velmora: cannot open the display \"") + display + "\" (" + SDL_GetError() + ")." + hint;
        std::fprintf(stderr, "%s\n", failureText().c_str());
        return nullptr;
    }
    x11::installErrorHandler();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // see SdlBackend::handle
    failureText().clear();
    return new SdlBackend;
}

}  // namespace vplat
