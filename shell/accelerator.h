// Key bindings: turning a bound key into the command it stands for.
#pragma once

#include "platform/windows.h"
#include "skarnel/skarnel.h"

#ifdef __cplusplus
extern "C" {
#endif

// The key bindings, one per row of the command table; the user-interface
// library builds it from the commands' default keys when it is null.
extern KeyBinding* pKeyBindings;

// 1 when the message was a bound key and its command was posted to the main window.
int Accelerator_TranslateMessage(HWND hwndMain, const MSG* msg);

#ifdef __cplusplus
}
#endif
