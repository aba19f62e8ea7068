// Translation of SDL keys into the platform's virtual-key codes.
#pragma once

#include <SDL.h>

namespace vplat {

// The virtual-key code of a key, 0 for keys the program has no code for.
int sdlVirtualKey(const SDL_Keysym& key);

}  // namespace vplat
