// The real-window backend: SDL2 windows on an X11 display.
#pragma once

#include <string>

#include "platform/backend/backend.h"

namespace vplat {

// A backend on the user's display, or null when no display can be opened; the
// reason is then in sdlBackendFailure().
Backend* createSdlBackend();
// One line saying why there is no display and how to run under a virtual one.
const std::string& sdlBackendFailure();

}  // namespace vplat
