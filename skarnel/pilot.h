// The view pilot: a locked toolbar kept in two shapes, "pilot_h" and "pilot_v",
// of which one is active at a time. Reshaping it swaps the two. While the
// administrator mode is on, locked bars are ordinary toolbars.
#pragma once

#include "skarnel/toolbar.h"

VEXTERN_C_BEGIN
VAPI void XToolBar_SetPiloteVisible(int visible);
VAPI int XToolBar_IsPiloteVisible(void);
VEXTERN_C_END

// The first locked bar of a shape (0 "pilot_h", 1 "pilot_v"), or null.
VAPI_TEST HWND XToolBar_FindPilot(int shape);
// The active pilot: the first locked bar carrying the pilot mark, or null.
VAPI_TEST HWND XToolBar_ActivePilot(void);
// The two candidate sizes of a locked bar, one per shape; 0 when a shape is missing.
VAPI_TEST int XToolBar_PilotLayouts(XToolBarInfo* bar);
// End of an edge resize of a locked bar: a shape change shows the other pilot in the outline.
int XToolBar_PilotResize(HWND bar, const RECT* outline);
// End of a drag of a locked bar: the pilot of the outline's shape becomes active;
// *bar becomes the bar the drag ends with.
void XToolBar_PilotSwap(const RECT* outline, HWND* bar);
