// Key bindings. No key is bound yet: every message goes on to the normal
// translation and dispatch.
#include "shell/accelerator.h"

KeyBinding* pKeyBindings = nullptr;

extern "C" int Accelerator_TranslateMessage(HWND, const MSG*)
{
    return 0;
}
