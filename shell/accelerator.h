// Key bindings: turning a bound key into the command it stands for.
#pragma once

#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

// 1 when the message was a bound key and its command was posted to the main window.
int Accelerator_TranslateMessage(HWND hwndMain, const MSG* msg);

#ifdef __cplusplus
}
#endif
