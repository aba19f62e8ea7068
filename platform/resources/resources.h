// Lookups over the registered modules' resources, for the layer's own modules
// (dialogs, menus, bitmaps, cursors).
#pragma once

#include "platform/winctrl.h"

namespace vplat {

// The compiled resource (type, name) of a module (null: the executable), or null.
const VRESOURCE* findResourceEntry(HMODULE module, LPCSTR name, LPCSTR type);
bool resourceBytes(HMODULE module, LPCSTR name, LPCSTR type, const BYTE** data, DWORD* size);

}  // namespace vplat
