// What the SDL backend asks of the X display beyond SDL's own calls: the
// error handler that keeps the program alive, the connection to wait on,
// whether a window manager runs, and the type and hints each kind of window
// shows the window manager.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/internal.h"

namespace vplat::x11 {

// Pop-ups (menus, drop-down lists, tooltips) are override-redirect windows
// SDL makes itself; the other roles get their type and hints here.

// Installs the program's X error handler for every connection of the
// process (Xlib keeps one handler): an error is written to the log with its
// request and resource and the program goes on. Idempotent.
void installErrorHandler();

// Errors seen since start, for tests and the log.
struct ErrorRecord {
    int code = 0;
    int request = 0;
    int minor = 0;
    unsigned long resource = 0;
    std::string text;
};
ErrorRecord lastError();

// The file descriptor of the X connection the window lives on, -1 if none.
int connectionOf(SDL_Window* win);
// Sends pending requests and tells whether events wait in Xlib's queue.
bool flushAndCheckQueued(SDL_Window* win);

// Whether a window manager following the desktop conventions runs on the
// window's display (it names its check window on the root).
bool managed(SDL_Window* win);

// Gives the keyboard to a window that is on screen (one the window manager
// has not shown yet cannot take it: nothing is asked then).
void focus(SDL_Window* win);

// Stacks the windows in this order, the first on top (without a window
// manager, where nobody else keeps owned windows above their owner).
void restack(const std::vector<SDL_Window*>& topmostFirst);

// Gives an unmapped window the type, input hint and transient owner of its role.
void applyRole(SDL_Window* win, WindowRole role, SDL_Window* owner);

// Owned windows (floating bars, palettes, dialogs) stay out of task bars and
// pagers: the states that say so are written before the window is mapped
// (again, as a window manager may drop them when it lets a window go), and
// asked for again whenever the window manager, or SDL, rewrites them. A
// floating bar or palette never asks for the user's attention either: icewm
// marks a window it maps without the keyboard as asking for it, and shows it
// in its task bar for that, beside the main window.
void keepOffTaskBar(SDL_Window* win);
// The window whose states a raw event SDL passes on changes, 0 when it
// changes none (the window may be gone already).
unsigned long statesChanged(const SDL_SysWMmsg* msg);
// The X window of an SDL window, 0 when it has none.
unsigned long windowId(SDL_Window* win);

// Whether a raw event SDL passes on is an X key press or release.
bool isRawKeyEvent(const SDL_SysWMmsg* msg);

// Where the window's inside is on the screen, asked of the X server: SDL's
// move events count a window manager's synthetic (already absolute) place
// from the window once more. False when it cannot tell.
bool rootPosition(SDL_Window* win, int* x, int* y);

// Rings the display's bell.
void bell(SDL_Window* win);

// ---- the X server's identity ---------------------------------------------------

// Where the process's X connections go: the display (DISPLAY without its
// screen number, ":12") and a token naming the X server behind it for that
// server's life. The number alone names no server: a new one may take the
// number an earlier one had.
struct ServerIdentity {
    std::string display;
    std::string token;
};

// Asked of the server of DISPLAY over a connection of its own, so that it
// needs no window. The first to ask on a server leaves a random token on its
// first root window, where every later asker finds it. Both empty when no X
// server answers.
ServerIdentity serverIdentity();

}  // namespace vplat::x11
