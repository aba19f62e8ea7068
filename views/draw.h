// The drawing window: its handle and client rectangle, the rectangle every
// projection of the model uses unless it draws for another surface.
#pragma once

#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

extern HWND hwndDraw;
extern RECT rectDrawWin;

#ifdef __cplusplus
}
#endif
