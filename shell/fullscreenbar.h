// The bar of the drawing window's full-screen mode: one floating button that
// brings the drawing window back into the main window.
#pragma once

#include "platform/windows.h"

// Makes the bar owned by the drawing window (owner), its frame at (10, 10) on
// the screen; null after a box saying why it could not. Given to the drawing
// window at start-up, which calls it on entering full screen.
HWND Shell_CreateFullScreenBar(HWND owner);
// The toolbar id of the bar while full screen shows it, else 0: an
// environment saved meanwhile leaves it out.
int Shell_FullScreenBarId(void);
