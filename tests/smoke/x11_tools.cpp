// Kept apart from the platform headers: Xlib's macros (None, Bool, Status)
// would collide with them.
#include "x11_tools.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Scales a masked channel of an X pixel to 8 bits.
uint32_t channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / max);
}

}  // namespace

bool grabScreen(ScreenPicture* out)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(display);
        return false;
    }
    out->width = attributes.width;
    out->height = attributes.height;
    out->pixels.resize(static_cast<size_t>(out->width) * out->height);
    for (int y = 0; y < out->height; ++y) {
        for (int x = 0; x < out->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            out->pixels[static_cast<size_t>(y) * out->width + x] =
                channel(p, image->red_mask) << 16 | channel(p, image->green_mask) << 8 | channel(p, image->blue_mask);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return true;
}

bool mapSpareKey(const char* name)
{
    const KeySym sym = XStringToKeysym(name);
    Display* display = sym == NoSymbol ? nullptr : XOpenDisplay(nullptr);
    if (!display)
        return false;
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
    int spare = -1;
    for (int code = high; code >= low && spare < 0; --code) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(code - low) * perCode + i] == NoSymbol;
        if (empty)
            spare = code;
    }
    XFree(map);
    if (spare >= 0) {
        KeySym syms[1] = {sym};
        XChangeKeyboardMapping(display, spare, 1, syms, 1);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return spare >= 0;
}

bool sendCloseRequest(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display || !window) {
        if (display)
            XCloseDisplay(display);
        return false;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}
