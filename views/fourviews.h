// The four views: four child panes covering the drawing window, each painting
// the model in its own view kind, the point of view set aside while they are
// open, and the zoom-in and zoom-out factors with their dialog.
#pragma once

#include "platform/windows.h"

#include "views/pov.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { FOURVIEWS_PANES = 4 };

extern HWND hwndFourView[FOURVIEWS_PANES];  // null while closed
extern Pov povFourViewsSaved;               // the point of view in force when the panes opened

int FourViews_RegisterClass(void);
void FourViews_Open(void);
void FourViews_Close(void);
void FourViews_Relayout(void);
void FourViews_Redraw(void);
// Position and size of pane i (0..3) for a drawing window of the given client size.
void FourViews_PaneRect(int i, int width, int height, RECT* out);
LRESULT CALLBACK FourViews_PaneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// factors[0] zoom-in, factors[1] zoom-out; changed only on OK. IDOK or IDCANCEL.
INT_PTR Zoom_EditFactors(float* factors);
// The zoom-factors command: edits the two globals.
void Zoom_OnCommand(void);

#ifdef __cplusplus
}
#endif
