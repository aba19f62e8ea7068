// The menu module's services to the non-client painter and to tests.
#pragma once

#include "platform/wintypes.h"

namespace vctl {

// Draws the menu bar of a top-level window on a DC of the whole window.
void drawMenuBar(HWND hwnd, HDC windowDc);
// The pop-up window of the running menu loop at a depth (0 the first), or null.
VAPI_TEST HWND openMenuWindow(int level);
// Screen rectangle of item `item` of the open pop-up at depth `level`.
VAPI_TEST bool openMenuItemRect(int level, int item, RECT* screen);
// Screen rectangle of item `item` of a window's menu bar.
VAPI_TEST bool menuBarItemRect(HWND hwnd, int item, RECT* screen);

}  // namespace vctl
