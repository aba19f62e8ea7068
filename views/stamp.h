// The overview window: the whole model shrunk into a small docked bar.
// Clicking or dragging in it recentres the main view; a Shift+Ctrl rectangle
// zooms the main view to that part of the model.
#pragma once

#include "platform/windows.h"

#include "model/hooks.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { STAMP_BAR_ID = 1201, STAMP_CONTROL_ID = 1200, STAMP_MODE_ZOOM = 9, STAMP_BAND = 2 };

extern HWND hwndStamp;     // the overview window, control 1200 of the bar
extern HWND hwndBarStamp;  // the bar holding it
extern RECT rectStampModel;
extern int bStampDragging;
extern int iStampBandState;
extern POINT ptStampAnchor, ptStampCurrent;
extern int iStampMode;

int Stamp_RegisterClass(void);
void Stamp_ShowPanel(void);
void Stamp_HidePanel(void);
// Where the overview sits in a bar of the given client size: beside a grip
// of 11 pixels on the left of a wide bar, or on the top of a tall one.
void Stamp_PlaceInBar(int cx, int cy, RECT* out);
INT_PTR CALLBACK Stamp_BarHook(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Stamp_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void Stamp_OnPaint(HWND hwnd);
void Stamp_Recentre(HWND hwnd, int x, int y);

#ifdef __cplusplus
}
#endif
