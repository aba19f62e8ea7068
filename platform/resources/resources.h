// Lookups over the registered modules' resources, for the layer's own modules
// (dialogs, menus, bitmaps, cursors).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/winctrl.h"

namespace vplat {

// The compiled resource (type, name) of a module (null: the executable), or null.
const VRESOURCE* findResourceEntry(HMODULE module, LPCSTR name, LPCSTR type);
bool resourceBytes(HMODULE module, LPCSTR name, LPCSTR type, const BYTE** data, DWORD* size);
// The picture of a cursor or icon loaded from a module's resources: ARGB
// pixels, top row first, and the hot spot; false for any other handle.
VAPI_TEST bool cursorPicture(HCURSOR cursor, int* width, int* height, POINT* hotSpot, std::vector<uint32_t>* argb);
// Drops the cursors loaded from a module's table when the module goes away.
void forgetCursorsOf(const VRESOURCE* table, int count);

}  // namespace vplat
