// The scroll bars of ordinary windows, drawn by the non-client painter.
#pragma once

#include "platform/wintypes.h"

namespace vctl {

// Draws the window's WS_HSCROLL/WS_VSCROLL bars on a DC of the whole window.
void drawWindowScrollBars(HWND hwnd, HDC windowDc);
void forgetWindowScrollBars(HWND hwnd);

}  // namespace vctl
