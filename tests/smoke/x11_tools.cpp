// Xlib and XTest behind the plain interface of x11_tools.h.
#include "x11_tools.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cctype>
#include <cstring>
#include <functional>

namespace xt {

namespace {

// A window that went away between two requests is no fault of the test:
// every error on our connections is dropped, and the request's answer is
// then empty. Xlib keeps one handler for the process.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Scales a masked channel of an X pixel to 8 bits.
uint32_t channel(unsigned long pixel, unsigned long mask)
{
    // An empty mask would keep the search for its lowest bit from ending, so such a channel counts
    // as black.
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    // With mask 0xF800 the shift is 11 and max is 31: a channel value of 31 gives 255, and 16
    // gives 16 * 255 / 31 = 131, rounded down.
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

// Keeps the Xlib types and the raw requests out of the header. A null display means closed; the
// helpers below use it unchecked, so open() must have succeeded first.
struct Connection::Impl {
    Display* display = nullptr;
    ::Window root = 0;
    // Stays -1 until codeFor() first needs it; after that the same code is bound again for each
    // further missing keysym.
    int spareCode = -1;  // a key code we bound to a keysym the keyboard lacks

    // False creates an atom that nobody has interned yet, so asking for an unused property simply
    // finds nothing.
    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    // The whole value of a property, or an empty vector.
    std::vector<unsigned char> property(::Window w, Atom name, Atom* type, int* format, unsigned long* items)
    {
        std::vector<unsigned char> out;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        *items = 0;
        // The length counts 4-byte units, so one request reads up to 4 MiB. A property that is
        // absent leaves type at None and format at 0, which callers test before they read the
        // bytes.
        if (XGetWindowProperty(display, w, name, 0, 1 << 20, False, AnyPropertyType, type, format, items, &after,
                               &data) != Success ||
            !data)
            return out;
        // Xlib hands over format 32 items as longs, whatever the size of a long. Where it is 8
        // bytes, four items fill 32 bytes, and readers must step by sizeof(long), not by 4.
        const size_t unit = *format == 32 ? sizeof(long) : *format == 16 ? sizeof(short) : 1;
        out.assign(data, data + *items * unit);
        XFree(data);
        return out;
    }

    std::vector<::Window> children(::Window w)
    {
        std::vector<::Window> out;
        ::Window rootReturn = 0, parent = 0, *list = nullptr;
        unsigned count = 0;
        // Zero means the window is gone, and the caller sees it as childless. Otherwise the
        // children come in stacking order, the bottom one first.
        if (!XQueryTree(display, w, &rootReturn, &parent, &list, &count))
            return out;
        out.assign(list, list + count);
        // The list is null for a window without children.
        if (list)
            XFree(list);
        return out;
    }

    // Sends a request about window w to the root, where a window manager listens. It only flushes:
    // the manager acts in its own time, so callers must poll for the effect.
    void rootMessage(::Window w, const char* type, long a, long b, long c, long e, long f)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = atom(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = a;
        event.xclient.data.l[1] = b;
        event.xclient.data.l[2] = c;
        event.xclient.data.l[3] = e;
        event.xclient.data.l[4] = f;
        // A window manager selects these two masks on the root, and that is how an event addressed
        // to the root reaches it.
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
    }

    // Finds the key code that produces sym, binding a free one if the keyboard has none. Returns 0
    // when no code is free. It may change the keyboard mapping of the whole server.
    KeyCode codeFor(KeySym sym, bool* shifted)
    {
        *shifted = false;
        KeyCode code = XKeysymToKeycode(display, sym);
        if (code) {
            *shifted = XkbKeycodeToKeysym(display, code, 0, 0) != sym && XkbKeycodeToKeysym(display, code, 0, 1) == sym;
            return code;
        }
        // A key code with no keysym at all takes this one.
        if (spareCode < 0) {
            int low = 0, high = 0, perCode = 0;
            XDisplayKeycodes(display, &low, &high);
            // The map is one flat array with perCode keysyms for each code. With low 8 and perCode
            // 7, code 10 owns entries 14 to 20.
            KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
            // Searches from the top down and stops at the first code whose entries are all
            // NoSymbol.
            for (int c = high; c >= low && spareCode < 0; --c) {
                bool empty = true;
                for (int i = 0; i < perCode; ++i)
                    empty = empty && map[(c - low) * perCode + i] == NoSymbol;
                if (empty)
                    spareCode = c;
            }
            XFree(map);
            if (spareCode < 0)
                return 0;
        }
        // Both levels get the same keysym, so the result does not depend on Shift and shifted can
        // stay false.
        KeySym syms[2] = {sym, sym};
        XChangeKeyboardMapping(display, spareCode, 2, syms, 1);
        // The server must have the new mapping before a fake key event uses the code.
        XSync(display, False);
        return static_cast<KeyCode>(spareCode);
    }
};

Connection::Connection() : d(new Impl) {}

// Defined here because deleting the unique_ptr needs the complete Impl.
Connection::~Connection() { close(); }

void Connection::close()
{
    if (d->display)
        XCloseDisplay(d->display);
    // Null makes a second close(), such as the destructor's after an explicit one, do nothing.
    d->display = nullptr;
}

bool Connection::open(const std::string& name)
{
    // Xlib's default handler ends the process on a protocol error, so ours is in place before the
    // first request.
    XSetErrorHandler(ignoreError);
    d->display = XOpenDisplay(name.c_str());
    if (!d->display)
        return false;
    d->root = DefaultRootWindow(d->display);
    return true;
}

bool Connection::isOpen() const { return d->display != nullptr; }

XWindow Connection::root() const { return d->root; }

Rect Connection::screen() const
{
    // The size comes from what Xlib stored when it connected, without a request to the server.
    const int s = DefaultScreen(d->display);
    return Rect{0, 0, DisplayWidth(d->display, s), DisplayHeight(d->display, s)};
}

std::vector<XWindow> Connection::rootChildren()
{
    std::vector<::Window> list = d->children(d->root);
    return std::vector<XWindow>(list.begin(), list.end());
}

std::vector<XWindow> Connection::clientWindows()
{
    std::vector<XWindow> out;
    const Atom wmState = d->atom("WM_STATE");
    // Only the presence of a WM_STATE value counts; its type and content are not looked at.
    auto isClient = [&](::Window w) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        return !d->property(w, wmState, &type, &format, &items).empty();
    };
    // A frame of the window manager holds the client somewhere inside
    // (openbox: directly; icewm: in a container of the frame); a client of
    // its own is a top-level window.
    std::function<bool(::Window)> findInside = [&](::Window w) {
        for (::Window inner : d->children(w)) {
            if (isClient(inner)) {
                out.push_back(inner);
                return true;
            }
            if (findInside(inner))
                return true;
        }
        return false;
    };
    for (::Window top : d->children(d->root)) {
        // A client at the top adds itself. For a frame, findInside() has already added the inner
        // window, so the frame is left out. A window with no client inside is listed itself, which
        // on a bare server means every child of the root.
        if (isClient(top) || !findInside(top))
            out.push_back(top);
    }
    return out;
}

std::string Connection::name(XWindow w)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    std::vector<unsigned char> v = d->property(w, d->atom("_NET_WM_NAME"), &type, &format, &items);
    // The second lookup also overwrites type, so the test below judges the property that v really
    // came from.
    if (v.empty())
        v = d->property(w, XA_WM_NAME, &type, &format, &items);
    // Latin-1 WM_NAME is shown as UTF-8 like the rest.
    std::string out;
    if (type == XA_STRING) {
        for (unsigned char c : v) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                // A Latin-1 character from 0x80 up becomes two bytes: 0xE9 gives 0xC0 | 3 = 0xC3,
                // then 0x80 | 0x29 = 0xA9.
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }
    return std::string(v.begin(), v.end());
}

std::string Connection::className(XWindow w)
{
    XClassHint hint{};
    // Xlib allocates both strings of the hint. The name is copied before it is freed, and the
    // unused class is freed as well.
    if (!XGetClassHint(d->display, w, &hint))
        return "";
    std::string out = hint.res_name ? hint.res_name : "";
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return out;
}

bool Connection::viewable(XWindow w)
{
    XWindowAttributes a{};
    // IsViewable needs every ancestor mapped too, so a mapped client in an unmapped frame does not
    // count.
    return XGetWindowAttributes(d->display, w, &a) && a.map_state == IsViewable;
}

bool Connection::overrideRedirect(XWindow w)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(d->display, w, &a) && a.override_redirect;
}

Rect Connection::rootRect(XWindow w)
{
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d->display, w, &a))
        return Rect{};
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a place relative to the parent, which may be a frame. Translating the
    // window's own 0,0 gives the root place: a client at 5,25 in a borderless frame at 100,100 is
    // at 105,125.
    if (!XTranslateCoordinates(d->display, w, d->root, 0, 0, &x, &y, &child))
        return Rect{};
    return Rect{x, y, a.width, a.height};
}

XWindow Connection::focus()
{
    ::Window w = 0;
    int revert = 0;
    // The answer may also be None (0) or PointerRoot (1), which are not windows.
    XGetInputFocus(d->display, &w, &revert);
    return w;
}

std::vector<std::string> Connection::atomList(XWindow w, const char* property)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    std::vector<unsigned char> v = d->property(w, d->atom(property), &type, &format, &items);
    std::vector<std::string> out;
    // This check also guards the loop: items counts longs only when the format is 32.
    if (type != XA_ATOM || format != 32)
        return out;
    for (unsigned long i = 0; i < items; ++i) {
        Atom a = 0;
        std::memcpy(&a, v.data() + i * sizeof(long), sizeof a);
        // Xlib allocates the name, so it is freed once copied; an atom the server does not know is
        // skipped.
        if (char* n = XGetAtomName(d->display, a)) {
            out.emplace_back(n);
            XFree(n);
        }
    }
    return out;
}

std::vector<XWindow> Connection::managedClients()
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    const std::vector<unsigned char> v = d->property(d->root, d->atom("_NET_CLIENT_LIST"), &type, &format, &items);
    std::vector<XWindow> out;
    if (type != XA_WINDOW || format != 32)
        return out;
    for (unsigned long i = 0; i < items; ++i) {
        long id = 0;
        std::memcpy(&id, v.data() + i * sizeof(long), sizeof id);
        out.push_back(static_cast<XWindow>(id));
    }
    return out;
}

Rect Connection::workArea()
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    const std::vector<unsigned char> v = d->property(d->root, d->atom("_NET_WORKAREA"), &type, &format, &items);
    // The property holds x, y, width and height for each desktop in turn. Two desktops give 8
    // items, and the first four are the ones read.
    if (type != XA_CARDINAL || format != 32 || items < 4)
        return Rect{};
    long n[4];
    std::memcpy(n, v.data(), sizeof n);
    return Rect{int(n[0]), int(n[1]), int(n[2]), int(n[3])};
}

XWindow Connection::windowManager()
{
    const Atom check = d->atom("_NET_SUPPORTING_WM_CHECK");
    auto windowIn = [&](::Window w) -> ::Window {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        std::vector<unsigned char> v = d->property(w, check, &type, &format, &items);
        if (type != XA_WINDOW || format != 32 || items != 1)
            return 0;
        long id = 0;
        std::memcpy(&id, v.data(), sizeof id);
        return static_cast<::Window>(id);
    };
    // A manager that died may leave its property on the root. Its check window is then gone, the
    // second lookup gives 0, and the answer is 0.
    const ::Window w = windowIn(d->root);
    // The manager names its check window on the root and on that window itself.
    return w && windowIn(w) == w ? w : 0;
}

XWindow Connection::askFrameExtents(XWindow again)
{
    // Pass back the window from an earlier call to repeat the question without making another; 0
    // creates one. The caller keeps it, polls hasFrameExtents() and ends with destroy().
    const ::Window w = again ? again : XCreateSimpleWindow(d->display, d->root, 0, 0, 10, 10, 0, 0, 0);
    d->rootMessage(w, "_NET_REQUEST_FRAME_EXTENTS", 0, 0, 0, 0, 0);
    return w;
}

bool Connection::hasFrameExtents(XWindow w)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    return !d->property(w, d->atom("_NET_FRAME_EXTENTS"), &type, &format, &items).empty();
}

XWindow Connection::openWindow(const Rect& r)
{
    const ::Window w = XCreateSimpleWindow(d->display, d->root, r.x, r.y, static_cast<unsigned>(r.width),
                                           static_cast<unsigned>(r.height), 0, 0, 0xFFFFFF);
    // Under a window manager the map request goes to the manager first, so the window may not be
    // viewable yet when this returns.
    XMapWindow(d->display, w);
    XSync(d->display, False);
    return w;
}

void Connection::destroy(XWindow w)
{
    XDestroyWindow(d->display, w);
    XSync(d->display, False);
}

bool Connection::grab(const Rect& r, std::vector<uint32_t>* pixels)
{
    if (r.width <= 0 || r.height <= 0)
        return false;
    // Reading the root includes the windows shown on it. An area that reaches beyond the screen is
    // an error, which gives a null image and leaves pixels untouched.
    XImage* image = XGetImage(d->display, d->root, r.x, r.y, static_cast<unsigned>(r.width),
                              static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    pixels->resize(static_cast<size_t>(r.width) * r.height);
    // True when a row in the image already has the layout of our 0x00RRGGBB values on a
    // little-endian machine, so it can be copied whole.
    const bool plain = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                       image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = 0; y < r.height; ++y) {
        uint32_t* row = pixels->data() + static_cast<size_t>(y) * r.width;
        if (plain) {
            // Rows are found by bytes_per_line, as the image may pad them, while our rows are
            // packed.
            std::memcpy(row, image->data + static_cast<size_t>(y) * image->bytes_per_line, size_t(r.width) * 4);
            // The fourth byte carries no colour and may hold anything; clearing it lets pixels be
            // compared as numbers.
            for (int x = 0; x < r.width; ++x)
                row[x] &= 0xFFFFFF;
        } else {
            for (int x = 0; x < r.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                // For a 5-6-5 pixel of 0xFFE0 the channels are 255, 255 and 0, which pack to
                // 0xFFFF00.
                row[x] = channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 |
                         channel(p, image->blue_mask);
            }
        }
    }
    XDestroyImage(image);
    return true;
}

bool Connection::hasXTest()
{
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(d->display, &event, &error, &major, &minor);
}

void Connection::movePointer(int x, int y)
{
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(d->display, -1, x, y, CurrentTime);
    XSync(d->display, False);
}

void Connection::button(int number, bool down)
{
    XTestFakeButtonEvent(d->display, static_cast<unsigned>(number), down, CurrentTime);
    XSync(d->display, False);
}

// Sends one half of a keystroke; the caller must send the matching release, or the key stays down
// on the server.
bool Connection::key(const std::string& keysym, bool down)
{
    const KeySym sym = XStringToKeysym(keysym.c_str());
    if (sym == NoSymbol)
        return false;
    bool shifted = false;
    const KeyCode code = d->codeFor(sym, &shifted);
    if (!code)
        return false;
    XTestFakeKeyEvent(d->display, code, down, CurrentTime);
    XSync(d->display, False);
    return true;
}

bool Connection::press(const std::string& chord)
{
    // "ctrl+alt+F9": modifiers first, the key last.
    std::vector<std::string> parts;
    size_t start = 0;
    // "ctrl+alt+F9" gives "ctrl" and "alt" here and "F9" after the loop. As "+" always splits, the
    // plus key must be written by its keysym name, "plus".
    for (size_t plus; (plus = chord.find('+', start)) != std::string::npos; start = plus + 1)
        parts.push_back(chord.substr(start, plus - start));
    parts.push_back(chord.substr(start));
    std::vector<std::string> held;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string m;
        for (char c : parts[i])
            m += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The three short names work in any case; any other modifier must be an exact keysym name,
        // such as "Super_L".
        held.push_back(m == "ctrl" ? "Control_L" : m == "alt" ? "Alt_L" : m == "shift" ? "Shift_L" : parts[i]);
    }
    bool ok = true;
    for (const std::string& m : held)
        ok = key(m, true) && ok;
    ok = key(parts.back(), true) && ok;
    ok = key(parts.back(), false) && ok;
    // Modifiers are released in the reverse order of their pressing.
    for (auto m = held.rbegin(); m != held.rend(); ++m)
        ok = key(*m, false) && ok;
    return ok;
}

bool Connection::type(const std::string& text)
{
    for (unsigned char c : text) {
        const KeySym sym = c;  // Latin-1 characters are their own keysyms
        bool shifted = false;
        const KeyCode code = d->codeFor(sym, &shifted);
        // The characters before this one have already been sent when it gives up.
        if (!code)
            return false;
        const KeyCode shift = XKeysymToKeycode(d->display, XK_Shift_L);
        // Shift is pressed and released around each character that needs it, so none is left held
        // for the next.
        if (shifted)
            XTestFakeKeyEvent(d->display, shift, True, CurrentTime);
        XTestFakeKeyEvent(d->display, code, True, CurrentTime);
        XTestFakeKeyEvent(d->display, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(d->display, shift, False, CurrentTime);
    }
    XSync(d->display, False);
    return true;
}

void Connection::closeRequest(XWindow w)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = d->atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(d->atom("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, not to the window manager. The client decides whether to close.
    XSendEvent(d->display, w, False, NoEventMask, &event);
    XFlush(d->display);
}

void Connection::activate(XWindow w)
{
    // Source 2: a pager or task bar, as `xdotool windowactivate` says.
    d->rootMessage(w, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0, 0, 0);
}

void Connection::setMaximised(XWindow w, bool maximised)
{
    // 1 adds the state and 0 removes it. Both directions travel in one message, so they change
    // together; the 2 names a pager as the source.
    d->rootMessage(w, "_NET_WM_STATE", maximised ? 1 : 0, static_cast<long>(d->atom("_NET_WM_STATE_MAXIMIZED_VERT")),
                   static_cast<long>(d->atom("_NET_WM_STATE_MAXIMIZED_HORZ")), 2, 0);
}

void Connection::moveResize(XWindow w, const Rect& r)
{
    // Static gravity: the numbers are the client's own place, frame aside;
    // x, y, width and height given, from a pager.
    const long flags = 10 | (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11) | (2 << 12);
    // The flags come to 10 + 3840 + 8192 = 12042, and with the four numbers they fill all five
    // longs of the message.
    d->rootMessage(w, "_NET_MOVERESIZE_WINDOW", flags, r.x, r.y, r.width, r.height);
}

bool Connection::maximised(XWindow w)
{
    int found = 0;
    for (const std::string& s : atomList(w, "_NET_WM_STATE"))
        found += s == "_NET_WM_STATE_MAXIMIZED_VERT" || s == "_NET_WM_STATE_MAXIMIZED_HORZ";
    // Both directions must be set: a window maximised only in height counts 1 and gives false.
    return found == 2;
}

void Connection::moveResizeDirect(XWindow w, const Rect& r)
{
    // Under a window manager this request is redirected to the manager, which may change it; on a
    // bare server it takes effect as given.
    XMoveResizeWindow(d->display, w, r.x, r.y, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height));
    XSync(d->display, False);
}

void Connection::setFocus(XWindow w)
{
    // Focus falls back to PointerRoot if the window stops being viewable. On a window not viewable
    // yet the request is an error and the focus stays where it was.
    XSetInputFocus(d->display, w, RevertToPointerRoot, CurrentTime);
    XSync(d->display, False);
}

// False keeps events that have already arrived in the queue. Other programs may still be working
// on what they were sent.
void Connection::sync() { XSync(d->display, False); }

}  // namespace xt
