// What the library's modules share: the drawing resources made at load time,
// the error box, and each family's start-up registration.
#pragma once

#include <string>

#include "skarnel/skarnel.h"

namespace skarnel {

struct Resources {
    HBITMAP closeBox = nullptr;
    HBRUSH lightGray = nullptr;
    HBRUSH gray = nullptr;
    HBRUSH activeCaption = nullptr;
    HBRUSH inactiveCaption = nullptr;
    HBRUSH shadow = nullptr;
    HBRUSH gauge = nullptr;
    HBRUSH pattern = nullptr;
    HCURSOR arrow = nullptr;
    HFONT statusFont = nullptr;
    HFONT smallFont = nullptr;
    HFONT comboFont = nullptr;
    char pilotTitle[256] = {};
};
extern Resources res;

// The library's broken-invariant box: the source name as text, the line as
// caption, a warning icon, owned by the focus window. Returns 0.
int errorBox(const char* source, int line);

// The control block's lists of bar windows (toolbars, dialog bars), grown
// and shrunk through the shared allocator.
int windowListIndex(HWND const* list, int count, HWND window);
bool windowListAppend(HWND** list, int32_t* count, HWND window, const char* source);
void windowListRemove(HWND** list, int32_t* count, int index, const char* source);

// Where floating bars are kept: the host's free client area (less the docked
// bars and the status bar), two pixels in, with inclusive edges. A bar that
// sat on the right or bottom edge at the last layout moves with that edge,
// so that bars parked along the main window's sides stay there as it grows
// and shrinks; any bar is then shifted, keeping its size, until it is inside.
class FreeArea {
  public:
    FreeArea();
    bool valid() const { return valid_; }
    // Shifts a frame rectangle (screen coordinates, right and bottom
    // exclusive); returns whether it moved.
    bool keepInside(RECT* frame) const;
    // Remembers this area as the one bars are anchored to at the next layout.
    void remember() const;
    // A new host has had no layout yet.
    static void forget();

  private:
    bool valid_ = false;
    RECT now_{};  // screen coordinates, inclusive
};

bool Ownerwin_RegisterClasses();
bool Dock_RegisterClass();
// The outline of a toolbar being dragged (screen coordinates).
extern VAPI_TEST RECT dragOutline;
bool StatusBar_RegisterClass();

}  // namespace skarnel

inline HINSTANCE Skarnel_ModuleHandle()
{
    return Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Skarnel_Init));
}
