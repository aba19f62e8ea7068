// Painting the model in the drawing window and for the other views that
// share the pipeline: the paint answer with its header texts, the choice
// between the off-screen surface and direct drawing, and the ordered steps
// of one view (background, grid, marks, wireframe, selection).
#pragma once

#include "platform/windows.h"

#include "model/camera.h"
#include "sdk/commandids.h"

#ifdef __cplusplus
extern "C" {
#endif

// Paint flags.
enum {
    PAINT_FULL = 0x01,      // background, grid, marks, selection and interactive marks
    PAINT_PLOTTER = 0x02,   // every line its own MoveTo/LineTo
    PAINT_OVERVIEW = 0x04,  // solid background and wireframe only
    PAINT_PRINTING = 0x08
};

enum { DRAW_CMD_ABANDON = CMD_TOOL_ABANDON };

extern int bEraseDrawWin;     // the next paint shows the background alone
extern int bShowDrawWinSize;  // the window size is written in its bottom-right corner

LRESULT Draw_OnPaint(HWND hwnd);
void Draw_Paint(HWND hwnd, const PAINTSTRUCT* paint, int flags, const RECT* view);
void Draw_PaintModel(HWND hwnd, HDC dc, const RECT* update, int flags, const RECT* view);
// The render-mode step of the paint: builds the visible-facet list, orders it
// by the renderer of the point of view and shades it. 1 done or nothing to
// do, 0 abandoned.
int Draw_RenderHiddenSurfaces(HWND hwnd, HDC dc, int flags, const RECT* view);

// Placement markers: every node of an object of type 9 shows a copy of the
// first object of its layer, for display only.
void Draw_InstancedObjects(HDC dc, const RECT* update, int flags, const RECT* view);

// The painter of a layer's dimensions (device context, layer, paint flags,
// update and view rectangles), set by the dimensions module at start-up.
typedef void (*Draw_LayerPainter)(HDC dc, struct Layer* layer, int flags, const RECT* update, const RECT* view);
void Draw_SetDimensionPainter(Draw_LayerPainter painter);

// Layer painters poll for the abandon command while a paint runs; 1 once the
// user asked for it during the current paint.
int Draw_PollAbort(void);
int Draw_PaintWasAborted(void);

#ifdef __cplusplus
}
#endif
