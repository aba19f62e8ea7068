// The drawing window's mouse: the cursor that tells what a press will do,
// the presses that start gestures, pans, zoom and selection rectangles,
// lassos and work-box drags, the moves that carry them on or pick and draw
// the running tool's feedback, the release that ends them or hands the
// clicked point to the tool, and the context menus of the right button.
#pragma once

#include "platform/windows.h"

#include "model/toolstate.h"

#include "views/appwindow.h"

#ifdef __cplusplus
extern "C" {
#endif

// What a left press will do (iCursorMode).
enum {
    CURSOR_MODE_TOOL = 0,
    CURSOR_MODE_GESTURE = 7,
    CURSOR_MODE_PAN = 8,
    CURSOR_MODE_ZOOM = 9,
    CURSOR_MODE_NEAREST = 21,
    CURSOR_MODE_BOX_RESIZE = 24,
    CURSOR_MODE_BOX_MOVE = 25,
    CURSOR_MODE_BOX_LIFT = 26
};

// Selection gestures (iSelectTool), as commands 374 to 378 choose them.
enum {
    SELECT_TOOL_POINT = 1,
    SELECT_TOOL_LASSO = 4,
    SELECT_TOOL_POLYGON = 5,
    SELECT_TOOL_RAKE = 6,
    SELECT_TOOL_CROSS = 14
};

// Drags (iDragKind).
enum { DRAG_NONE = 0, DRAG_RECTANGLE = 1, DRAG_ZOOM = 2, DRAG_LASSO = 3 };

enum { MOUSE_TIMER_LONG_PRESS = 1 };

// Shows the cursor of resource id (its light or dark form).
void Cursor_Show(int id);
// 1 when the background of the point of view is dark, so that a cursor is
// drawn with the second of its pair.
int Cursor_BackgroundIsDark(void);
// Shows the first cursor of the pair, or the second on a dark background.
void SetCursorForBackground(HCURSOR* pair);
// The resource id the cursor handler chose last (0 for a system cursor).
extern int iShownCursorId;

extern int iCursorMode;
extern int iSelectTool;
extern int bTranslateDirect;  // a press on a selected node drags the selection
extern int bCameraInteractive;
extern POINT ptCameraMouse;
extern int iDragKind;
extern int bScrollDrag;
extern int bCameraDrag;
extern int bGestureDrag;
extern ClickPoint pickPress;

LRESULT Draw_OnSetCursor(HWND hwnd, WPARAM wParam, int hitTest, int mouseMsg);
void Draw_OnLButtonDown(HWND hwnd, int doubleClick, int x, int y, UINT keys);
void Draw_OnRButtonDown(HWND hwnd, int x, int y, UINT keys);
void Draw_OnMouseMove(HWND hwnd, int x, int y, UINT keys);
void Draw_OnLButtonUp(HWND hwnd, int x, int y, UINT keys);
void Draw_OnTimer(HWND hwnd, UINT id);

// Column breaks of the view menu's list of saved points of view: 1 when item
// i starts a new column on a screen of L text lines.
int Draw_ViewMenuColumnBreak(int item, int screenTextLines);

#ifdef __cplusplus
}
#endif
