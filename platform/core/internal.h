// The window core's own records, shared by the modules of the platform layer
// (drawing, controls, dialogs, backends). Nothing outside platform/ includes it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/region.h"
#include "platform/core/surface.h"
#include "platform/winuser.h"

namespace vplat {

struct WindowClass {
    ATOM atom = 0;
    std::string name;  // as registered
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<BYTE> extra;
    bool global = false;
};

struct Window {
    HWND handle = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    Window* parent = nullptr;       // null for top-level windows
    Window* owner = nullptr;        // owner of a top-level window
    std::vector<Window*> children;  // z-order, topmost first
    RECT rect{};                    // window rectangle: parent client coordinates (screen for top-level)
    RECT client{};                  // client rectangle relative to the window rectangle's origin
    std::string text;
    UINT_PTR id = 0;       // control id of a child window
    HMENU menu = nullptr;  // menu bar of a top-level window
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    std::map<std::string, HANDLE> props;

    Region update;  // client coordinates
    bool eraseNeeded = false;
    bool ncDirty = false;
    bool internalPaint = false;
    int redrawOff = 0;  // WM_SETREDRAW FALSE

    std::unique_ptr<Surface> surface;  // backing store of a top-level window
    void* native = nullptr;            // backend data of a top-level window

    bool destroying = false;
    bool destroyed = false;
    bool visibleFlag() const { return (style & WS_VISIBLE) != 0; }
    bool isChild() const { return (style & WS_CHILD) != 0 && parent != nullptr; }
};

// Handle lookups: null for unknown or destroyed handles. The window last
// found is remembered (messages mostly go to one window in a row), so the
// usual lookup is a compare, inline.
extern HWND gLastHandle;
extern Window* gLastWindow;
Window* lookUpWindow(HWND hwnd);
inline Window* windowFromHandle(HWND hwnd)
{
    if (hwnd && hwnd == gLastHandle)
        return gLastWindow->destroyed ? nullptr : gLastWindow;
    return lookUpWindow(hwnd);
}
HWND handleOf(const Window* w);
const std::vector<Window*>& topLevelWindows();  // z-order, topmost first
Window* topLevelOf(Window* w);
WindowClass* findClass(const char* name, HINSTANCE instance);

// What a top-level window is to the system's window manager, from its
// styles and class: the main window (captioned, unowned), a dialog
// (captioned, owned), a floating bar, palette or panel (owned, without a
// caption: it never takes the keyboard on its own), or a pop-up placed
// exactly and closed by a click elsewhere (menus, drop-down lists, tooltips).
enum class WindowRole { Main, Dialog, Utility, Popup };
WindowRole windowRole(const Window* top);
// The window that holds the system's keyboard while `top` is active: `top`
// itself, or for a bar or pop-up the nearest owner that takes the keyboard
// (the core hands keys on to its own focus wherever that is). Null when none.
Window* keyboardHost(Window* top);

// Geometry helpers (screen coordinates).
RECT windowScreenRect(const Window* w);
RECT clientScreenRect(const Window* w);
POINT clientOriginOnScreen(const Window* w);
// Whether the window and all its ancestors are visible.
bool reallyVisible(const Window* w);
// The part of the window's client (or whole window with `whole`) that is not
// covered by clipped children/siblings nor outside its ancestors, in
// coordinates of its top-level window's surface.
Region visibleRegion(const Window* w, bool whole, bool clipChildren);
// Offset of a window's client origin (or window origin) inside its top-level surface.
POINT surfaceOffset(const Window* w, bool whole);

// Painting bookkeeping.
void invalidateWindow(Window* w, const Region* rgnClient, bool erase, bool children);
void markSurfaceDirty(Window* top, const RECT& rectInTop);

// Non-client painting: set by the controls module, which draws the classic frame.
using NcPainter = void (*)(HWND hwnd);
void setNcPainter(NcPainter painter);
// Background erase used by DefWindowProc(WM_ERASEBKGND): set by the drawing module.
using BackgroundEraser = BOOL (*)(HWND hwnd, HDC hdc, HBRUSH brush);
void setBackgroundEraser(BackgroundEraser eraser);
// Device context for BeginPaint: set by the drawing module. `clip` is the
// update region in client coordinates.
using PaintDcFactory = HDC (*)(HWND hwnd, const Region& clip);
using PaintDcRelease = void (*)(HWND hwnd, HDC hdc);
void setPaintDcFactory(PaintDcFactory make, PaintDcRelease release);

// HRGN objects belong to the drawing module: how the core reads and writes them
// (InvalidateRgn, ValidateRgn, GetUpdateRgn).
using RegionReader = const Region* (*)(HRGN rgn);
using RegionWriter = bool (*)(HRGN rgn, const Region& value);
void setRegionAccess(RegionReader reader, RegionWriter writer);

// Message box implementation: set by the dialogs module; before that the
// headless record-and-answer form is used.
using MessageBoxImpl = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void setMessageBoxImpl(MessageBoxImpl impl);
int messageBoxHeadless(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Every message box is recorded (tests read the records through headless.h).
// Returns the answer a test queued and sets *queued, else the box's default
// button with *queued false: a drawn box then runs its own modal loop.
int recordMessageBox(LPCSTR text, LPCSTR caption, UINT type, bool* queued);

// Extensions of DefWindowProc registered by other platform modules (menus,
// controls' colours, the classic frame's buttons ...): asked first, in order of
// registration; one that handles the message stores its result and returns true.
using DefProcExtension = bool (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
void addDefProcExtension(DefProcExtension ext);

// Cursors and icons of a module's resources (LoadCursor/LoadIcon with a module
// handle): set by the resources module. System cursors are the core's own.
using ResourceCursorLoader = HCURSOR (*)(HINSTANCE module, LPCSTR name, bool icon);
void setResourceCursorLoader(ResourceCursorLoader loader);
// Whether a cursor handle is one of the system cursors, and which (IDC_* id).
int systemCursorId(HCURSOR cursor);

// Input from backends (screen coordinates; time from the backend clock).
void Input_MouseMove(int x, int y);
void Input_MouseButton(int button /*0 left,1 right,2 middle*/, bool down, int x, int y);
void Input_MouseWheel(int delta, int x, int y);
void Input_Key(int vk, bool down, int scanCode = 0);
void Input_Char(BYTE ch);
void Input_NativeClose(Window* top);
// The system activated (or deactivated) a top-level window. The program's
// rules decide which window becomes active: a window disabled by a modal
// dialog passes the activation on to that dialog. Returns the active window.
Window* Input_NativeActivate(Window* top, bool active);
// The window that takes an activation meant for `top`: itself, or when it is
// disabled the enabled, visible window it owns (its modal dialog); null if none.
Window* activationTarget(Window* top);
void Input_NativeAppActivate(bool active);
void Input_NativeMoved(Window* top, int x, int y);
// The window manager maximised or restored the window: its style follows
// (the place and size come as moves and resizes).
void Input_NativeMaximized(Window* top, bool maximized);
void Input_NativeResized(Window* top, int width, int height);
void Input_NativeExposed(Window* top, const RECT& r);

// Destroys every window, timer and queued message: the state of a fresh start.
void resetCore();

}  // namespace vplat
