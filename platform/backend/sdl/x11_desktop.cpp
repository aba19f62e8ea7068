// The X side of the SDL backend: the error handler, the connection, the
// window manager's presence and the types and hints of our windows.
#include "platform/backend/sdl/x11_desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace vplat::x11 {

namespace {

// Calls that take an SDL_Window first ask SDL for the X display and window behind it, and do
// nothing or give a fixed answer when there is none. Roles, task-bar states, focus and stacking
// then go out as plain Xlib requests, flushed at once so that they do not wait for the next event
// read. The error handler records the latest failure for lastError. The server identity stands
// apart: it opens and closes a connection of its own and keeps its token in a root window
// property.
struct Connection {
    Display* display = nullptr;
    ::Window window = 0;
};

Connection connection(SDL_Window* win)
{
    SDL_SysWMinfo info;
    // SDL compares this version with its own to know the layout of the structure, and the query
    // fails if it is not filled in first.
    SDL_VERSION(&info.version);
    // A null window or one on another video driver gives an empty Connection, so callers need only
    // test display.
    if (!win || SDL_GetWindowWMInfo(win, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return {};
    return {info.info.x11.display, info.info.x11.window};
}

unsigned gErrors = 0;
ErrorRecord gLast;

// An X error is the answer to one request that could not be done, most
// often about a window the server has already let go; ending the program for
// it would lose the user's model. It is logged and the program goes on.
int onXError(Display* display, XErrorEvent* e)
{
    // Xlib forbids an error handler to send requests on the display; the calls below only look up
    // texts on the client's side.
    ++gErrors;
    char text[256] = "";
    XGetErrorText(display, e->error_code, text, sizeof text);
    char number[16];
    std::snprintf(number, sizeof number, "%d", e->request_code);
    char request[128] = "";
    // Core requests are listed by number, so 42 is found as X_SetInputFocus. A number without an
    // entry leaves the text empty, and the message then drops the brackets.
    XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof request);
    gLast = ErrorRecord{e->error_code, e->request_code, e->minor_code, e->resourceid, text};
    std::fprintf(stderr, "velmora: X error ignored: %s; request %d%s%s%s, minor %d, resource 0x%lx\n", text,
                 e->request_code, *request ? " (" : "", request, *request ? ")" : "", e->minor_code, e->resourceid);
    return 0;
}

// Creates the atom when the server does not know it yet, so the result can be written as well as
// compared.
Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

}  // namespace

void installErrorHandler()
{
    // SDL puts a handler of its own in place when it opens the display, one
    // that ends the program after restoring the screen mode; ours replaces it.
    XSetErrorHandler(onXError);
}

ErrorRecord lastError() { return gLast; }

int connectionOf(SDL_Window* win)
{
    const Connection c = connection(win);
    return c.display ? ConnectionNumber(c.display) : -1;
}

bool flushAndCheckQueued(SDL_Window* win)
{
    const Connection c = connection(win);
    // With events already queued Xlib answers at once; with none it flushes the output, reads what
    // has arrived without blocking and counts again. Events in this queue no longer show on the
    // descriptor from connectionOf, so a wait there should come only after a false answer.
    return c.display && XEventsQueued(c.display, QueuedAfterFlush) > 0;
}

bool managed(SDL_Window* win)
{
    const Connection c = connection(win);
    // A window without an X display counts as managed.
    if (!c.display)
        return true;
    // Asks for the atom without creating it: if no client ever named it, no window manager can
    // have set the property.
    const Atom check = XInternAtom(c.display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(c.display, DefaultRootWindow(c.display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data);
    // A property of another type comes back with a count of 0, so only one 32-bit window id
    // passes.
    const bool found = status == Success && count == 1 && format == 32 && data;
    if (data)
        XFree(data);
    return found;
}

void applyRole(SDL_Window* win, WindowRole role, SDL_Window* owner)
{
    const Connection c = connection(win);
    if (!c.display)
        return;
    Display* d = c.display;
    const Connection o = connection(owner);
    // The hint holds a bare window id, which means something only on the same server. A null owner
    // gives an empty Connection and is passed over here.
    if (o.display == d && o.window)
        XSetTransientForHint(d, c.window, o.window);
    if (role == WindowRole::Dialog) {
        const Atom dialog = atom(d, "_NET_WM_WINDOW_TYPE_DIALOG");
        // Xlib takes format 32 data as an array of long, even where long has 64 bits. An Atom has
        // that size; a 32-bit integer in its place would be read past its end.
        XChangeProperty(d, c.window, atom(d, "_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dialog), 1);
    }
    if (role == WindowRole::Utility) {
        // Floating bars and palettes never take the keyboard on their own:
        // the window manager neither focuses them when they appear nor on a
        // click (it asks the program, which keeps the keyboard with the owner).
        if (XWMHints* hints = XGetWMHints(d, c.window)) {
            hints->flags |= InputHint;
            hints->input = False;
            XSetWMHints(d, c.window, hints);
            XFree(hints);
        }
        // A user time of 0 is the desktop convention for a window that must not get the focus when
        // it is mapped.
        const long never = 0;
        XChangeProperty(d, c.window, atom(d, "_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&never), 1);
    }
    XFlush(d);
}

namespace {

// Reads at most 64 atoms; a missing property or one of another type gives an empty list.
std::vector<Atom> atomsOf(Display* d, ::Window w, Atom property)
{
    std::vector<Atom> out;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        out.assign(atoms, atoms + count);
    }
    if (data)
        XFree(data);
    return out;
}

bool has(const std::vector<Atom>& atoms, Atom a) { return std::find(atoms.begin(), atoms.end(), a) != atoms.end(); }

// Puts an owned window's states right: written while it is not mapped (it
// is its own then), asked of the window manager while it is.
void keepOwnedOffTaskBar(Display* d, ::Window w)
{
    ::Window owner = None;
    // Ownership is read from the hint applyRole writes, so that call must come first. A window
    // without an owner keeps its place in the task bar.
    if (!XGetTransientForHint(d, w, &owner) || owner == None)
        return;
    const Atom state = atom(d, "_NET_WM_STATE");
    const Atom skipTaskbar = atom(d, "_NET_WM_STATE_SKIP_TASKBAR"), skipPager = atom(d, "_NET_WM_STATE_SKIP_PAGER");
    const Atom attention = atom(d, "_NET_WM_STATE_DEMANDS_ATTENTION");
    std::vector<Atom> now = atomsOf(d, w, state);
    const bool bar = has(atomsOf(d, w, atom(d, "_NET_WM_WINDOW_TYPE")), atom(d, "_NET_WM_WINDOW_TYPE_UTILITY"));
    // With only SKIP_TASKBAR present, add is true and both states are requested. The attention
    // state alone starts a change only on a utility window, not on a dialog.
    const bool add = !has(now, skipTaskbar) || !has(now, skipPager), drop = bar && has(now, attention);
    // Stopping here when the states are right also ends the cycle: each change made below raises
    // another property event, which may lead back to this function.
    if (!add && !drop)
        return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(d, w, &attributes))
        return;
    if (attributes.map_state == IsUnmapped) {
        // The whole list is replaced, so the other states already in it are carried over. On this
        // path the attention state goes from dialogs too.
        now.erase(std::remove(now.begin(), now.end(), attention), now.end());
        for (Atom a : {skipTaskbar, skipPager})
            if (!has(now, a))
                now.push_back(a);
        XChangeProperty(d, w, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(now.data()),
                        static_cast<int>(now.size()));
    } else {
        // Once a window is mapped the window manager owns its state property, so the change is
        // requested by a message to the root window, where the manager listens. Action 1 adds and
        // 0 removes, with up to two states in one message.
        auto ask = [&](long action, Atom first, Atom second) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = state;
            e.xclient.format = 32;
            e.xclient.data.l[0] = action;
            e.xclient.data.l[1] = static_cast<long>(first);
            e.xclient.data.l[2] = static_cast<long>(second);
            e.xclient.data.l[3] = 1;  // from an application
            XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        };
        if (add)
            ask(1, skipTaskbar, skipPager);
        if (drop)
            ask(0, attention, None);
    }
    XFlush(d);
}

}  // namespace

void keepOffTaskBar(SDL_Window* win)
{
    const Connection c = connection(win);
    if (c.display)
        keepOwnedOffTaskBar(c.display, c.window);
}

unsigned long statesChanged(const SDL_SysWMmsg* msg)
{
    if (!msg || msg->subsystem != SDL_SYSWM_X11)
        return 0;
    const XEvent& e = msg->msg.x11.event;
    // Gives an X id to compare with windowId, not an SDL window, since the event may outlive the
    // window.
    return e.type == PropertyNotify && e.xproperty.atom == atom(e.xproperty.display, "_NET_WM_STATE")
               ? e.xproperty.window
               : 0;
}

unsigned long windowId(SDL_Window* win) { return connection(win).window; }

bool rootPosition(SDL_Window* win, int* x, int* y)
{
    const Connection c = connection(win);
    ::Window child = 0;
    // Translates the window's own origin into root coordinates, which takes a round trip to the
    // server. x and y are meaningful only when the result is true.
    return c.display && XTranslateCoordinates(c.display, c.window, DefaultRootWindow(c.display), 0, 0, x, y, &child);
}

void focus(SDL_Window* win)
{
    const Connection c = connection(win);
    if (!c.display)
        return;
    XWindowAttributes attributes;
    // Focusing a window that is not viewable is a BadMatch error in X. Should it be unmapped
    // between this test and the request, the error handler logs it.
    if (!XGetWindowAttributes(c.display, c.window, &attributes) || attributes.map_state != IsViewable)
        return;
    XSetInputFocus(c.display, c.window, RevertToParent, CurrentTime);
    XFlush(c.display);
}

bool isRawKeyEvent(const SDL_SysWMmsg* msg)
{
    if (!msg || msg->subsystem != SDL_SYSWM_X11)
        return false;
    const int type = msg->msg.x11.event.type;
    return type == KeyPress || type == KeyRelease;
}

void restack(const std::vector<SDL_Window*>& topmostFirst)
{
    std::vector<::Window> ids;
    Display* display = nullptr;
    for (SDL_Window* win : topmostFirst) {
        const Connection c = connection(win);
        // Windows without an X window are left out and the rest keep their order.
        if (!c.display)
            continue;
        display = c.display;
        ids.push_back(c.window);
    }
    if (ids.empty())
        return;
    // XRestackWindows leaves its first window where it is and puts the others beneath it, so the
    // first must be raised beforehand. For A, B, C: A goes to the top, B directly under it, C
    // under B.
    XRaiseWindow(display, ids.front());
    XRestackWindows(display, ids.data(), static_cast<int>(ids.size()));
    XFlush(display);
}

void bell(SDL_Window* win)
{
    const Connection c = connection(win);
    if (!c.display)
        return;
    XBell(c.display, 0);
    XFlush(c.display);
}

// ---- the X server's identity ---------------------------------------------------

namespace {

constexpr char kTokenProperty[] = "_VELMORA_SERVER_TOKEN";
// Must stay a multiple of 8: randomToken adds 8 digits a round, and tokenOf asks for the length in
// units of 4 bytes, 32 / 4 = 8.
constexpr size_t kTokenLength = 32;

// The token's first kTokenLength characters, all there may be of it.
std::string tokenOf(Display* d, ::Window root, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string token;
    if (XGetWindowProperty(d, root, property, 0, kTokenLength / 4, False, XA_STRING, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_STRING && format == 8 && data)
        token.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    return token;
}

std::string randomToken()
{
    static const char hex[] = "0123456789abcdef";
    std::random_device random;
    std::string token;
    while (token.size() < kTokenLength) {
        // Each draw gives eight hex digits, lowest first, so four draws fill the token; 0x1234abcd
        // adds "dcba4321".
        const unsigned bits = random();
        for (int i = 0; i < 8; ++i)
            token += hex[(bits >> (4 * i)) & 15];
    }
    return token;
}

}  // namespace

ServerIdentity serverIdentity()
{
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return {};
    ServerIdentity id;
    id.display = DisplayString(d);
    const size_t colon = id.display.rfind(':');
    // The dot is looked for after the last colon, so dots in a host name stay: "my.host:12.0"
    // becomes "my.host:12". Without a screen number the whole name is kept.
    if (colon != std::string::npos)
        id.display = id.display.substr(0, id.display.find('.', colon));
    // Screen 0 whatever DISPLAY says, so that ":12.0" and ":12.1" lead to the same token.
    const ::Window root = RootWindow(d, 0);
    const Atom property = XInternAtom(d, kTokenProperty, False);
    id.token = tokenOf(d, root, property);
    if (id.token.size() < kTokenLength) {
        // Appended, not replaced: when two programs come first at the same
        // moment, the property holds both tokens and both read the first.
        const std::string mine = randomToken();
        XChangeProperty(d, root, property, XA_STRING, 8, PropModeAppend,
                        reinterpret_cast<const unsigned char*>(mine.data()), static_cast<int>(mine.size()));
        // Read back instead of taking mine, because another program's token may stand first.
        id.token = tokenOf(d, root, property);
    }
    XCloseDisplay(d);
    // The display name is dropped as well, so callers get both parts or neither.
    if (id.token.empty())
        return {};
    return id;
}

}  // namespace vplat::x11
