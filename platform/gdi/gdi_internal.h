// What the drawing module offers the rest of the platform layer (OpenGL
// contexts, controls, backends): raw picture access to whatever a device
// context draws into, and the object records behind the opaque handles.
#pragma once

#include <cstdint>

#include "platform/wingdi.h"

namespace vplat {

// Size of what the DC draws into: the selected bitmap of a memory DC, the
// window (client area, or whole window for GetWindowDC) of a window DC, the
// screen for the screen DC. False for an unknown or deleted DC.
VAPI_TEST bool gdiTargetSize(HDC hdc, int* w, int* h);

// Writes a w x h picture (0x00RRGGBB, top row first) at (x, y) of the DC's
// target, in device units, converting to the target's depth and clipped to the
// target and to the DC's clip region. Marks window surfaces dirty.
bool gdiWritePixels(HDC hdc, int x, int y, int w, int h, const uint32_t* xrgbTopDown);

// Reads a w x h picture (0x00RRGGBB, top row first) from (x, y) of the DC's
// target; pixels outside the target read as 0.
VAPI_TEST bool gdiReadPixels(HDC hdc, int x, int y, int w, int h, uint32_t* out);

}  // namespace vplat
