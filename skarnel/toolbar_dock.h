// Moving toolbars between the dock areas and floating frames with the mouse:
// hit zones and cursors of floating bars, the drag with its outline, docking
// and floating, edge resizing onto the candidate sizes, and the close box.
#pragma once

#include "skarnel/toolbar.h"

// Cursor and hit zone of a bar under the pointer; 1 when the cursor was set.
int XBar_OnSetCursor(HWND bar, HWND under, int hitTest, int mouseMsg);
// Starts a bar drag at client point (x, y), grabbing the bar by its centre or at the point.
void XToolBar_BeginDrag(HWND bar, int x, int y, int fromCentre);
// Where a drag at client point (x, y) would put the bar: 0 top, 1 bottom, 2 left,
// 3 right, 4 floating; the outline takes the matching shape.
int XToolBar_DockTarget(HWND bar, int x, int y, RECT* outline);
void XToolBar_EndDrag(HWND bar);
int XToolBar_Float(HWND bar, int show);
int XToolBar_Dock(HWND bar);
VAPI_TEST int XToolBar_Show(HWND bar, int visible);
// Hides the bar, or with none every floating bar; locked bars ask the host instead.
void XToolBar_CloseBox(HWND bar);

namespace skarnel {

// Background press on a bar (no item under the pointer) at client point p.
void ToolbarDock_OnBackgroundPress(HWND bar, XToolBarInfo* t, POINT p, bool doubleClick);
// Cursor, drag, edge-resize and close-box traffic; true when handled, answer in *result.
bool ToolbarDock_OnMessage(HWND bar, XToolBarInfo* t, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

}  // namespace skarnel
