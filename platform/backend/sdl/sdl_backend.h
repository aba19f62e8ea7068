// The real-window backend: SDL2 windows on an X11 display.
#pragma once

#include "platform/backend/backend.h"

namespace vplat {

// A backend on the user's display, or null when no display can be opened; the
// reason is then written on standard error.
Backend* createSdlBackend();

}  // namespace vplat
