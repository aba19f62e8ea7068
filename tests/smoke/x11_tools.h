// What the display tests ask of the X server directly: the window tree and
// its properties, pictures of the screen, input through the XTest extension
// and the client messages a window manager or a task bar sends. Kept apart
// from the platform headers: Xlib's macros (None, Bool, Status) would collide
// with them, so nothing of Xlib shows here.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace xt {

using XWindow = unsigned long;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const Rect& r)
{
    return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

// One connection to a display. Requests that name a window that has just
// gone fail quietly (the window tree changes under our feet while the
// program runs): the answers are then empty.
class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the display (":12"); false when it cannot.
    bool open(const std::string& name);
    bool isOpen() const;
    // Closes the connection; done before the server goes.
    void close();
    XWindow root() const;
    Rect screen() const;

    // The windows a client made at the top: the root's children, and, under
    // a window manager, the clients inside its frames (windows with WM_STATE).
    std::vector<XWindow> clientWindows();
    // The root's direct children (override-redirect pop-ups live there).
    std::vector<XWindow> rootChildren();
    std::string name(XWindow w);       // _NET_WM_NAME, or WM_NAME
    std::string className(XWindow w);  // WM_CLASS's instance name
    bool viewable(XWindow w);
    bool overrideRedirect(XWindow w);
    Rect rootRect(XWindow w);  // the window's inside, in root coordinates; empty when it is gone
    XWindow focus();
    std::vector<std::string> atomList(XWindow w, const char* property);
    // The window manager's list of the windows it manages (_NET_CLIENT_LIST).
    std::vector<XWindow> managedClients();
    // The work area of the first desktop (_NET_WORKAREA), empty without one.
    Rect workArea();
    // The window manager's check window, 0 without a manager that follows
    // the desktop conventions.
    XWindow windowManager();
    // An unmapped window of ours that asks the window manager for the size
    // of its frame (_NET_REQUEST_FRAME_EXTENTS): the answer shows that the
    // manager handles requests, not only that it has started.
    XWindow askFrameExtents(XWindow again = 0);
    bool hasFrameExtents(XWindow w);
    void destroy(XWindow w);
    // A plain top-level window of ours, mapped, as another program's.
    XWindow openWindow(const Rect& r);

    // The pixels of a part of the screen, 0x00RRGGBB, top row first.
    bool grab(const Rect& r, std::vector<uint32_t>* pixels);

    // Input as the keyboard and mouse would give it (XTest).
    bool hasXTest();
    void movePointer(int x, int y);
    void button(int number, bool down);
    // A key by its keysym name ("F9", "Return", "a", "eacute"); a keysym no
    // key has gets a spare key code. False when the name is unknown.
    bool key(const std::string& keysym, bool down);
    // Presses and releases a key with modifiers: "alt+f", "ctrl+s", "Escape".
    bool press(const std::string& chord);
    // Types text of Latin-1 characters, holding Shift where the key needs it.
    bool type(const std::string& text);

    // Client messages: WM_DELETE_WINDOW to the window, and to the root as a
    // task bar sends them: activation, maximised state, move and resize.
    void closeRequest(XWindow w);
    void activate(XWindow w);
    void setMaximised(XWindow w, bool maximised);
    void moveResize(XWindow w, const Rect& r);
    bool maximised(XWindow w);
    // Direct requests, as any client may make them on a bare server.
    void moveResizeDirect(XWindow w, const Rect& r);
    void setFocus(XWindow w);

    // Waits until the server has handled every request sent.
    void sync();

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace xt
