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
