// Construction grid drawing: the grid and sub-grid lines and their colours,
// the 2-D reference marks, the work box and the screen-segment helpers. The
// grid area itself and snapping to it are model/gridarea.h.
#pragma once

#include "platform/windows.h"

#include "model/gridarea.h"
#include "model/toolstate.h"
#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int iGridColour;
extern int iSubGridColour;
extern int iAxisColour[3];
extern POINT ptForcedPointerMark;  // x -1: none

void Draw_Grid(HDC dc, const RECT* update, const RECT* view);
void Draw_GridPlane(HDC dc, const RECT* update, int current, const RECT* view);
void Draw_Line3D(HDC dc, Node* a, Node* b, const RECT* view);
void Draw_OriginMark(HDC dc, const RECT* view);
void Draw_InvertForcedPointerMark(HDC dc);
int Draw_ExtendLineToWindow(int x1, int y1, int x2, int y2, int* ox1, int* oy1, int* ox2, int* oy2);
void Draw_CentreWorkBox(float x, float y, float z);

// Work box: the grid area of the current plane, dragged by its edges.
enum {
    WORKBOX_LEFT = 0x01,    // horizontal axis at the origin
    WORKBOX_BOTTOM = 0x02,  // vertical axis at the origin
    WORKBOX_RIGHT = 0x04,
    WORKBOX_TOP = 0x08,
    WORKBOX_EDGES = 0x0F,
    WORKBOX_MOVE = 0x10,  // moved in its plane
    WORKBOX_LIFT = 0x20,  // moved along the plane's normal
    WORKBOX_SHOWN = 0x40  // the drag feedback is on screen
};
extern int bOverWorkBox;
extern int iWorkBoxDrag;
extern float ptWorkBoxPress[3];

// The work box a drag would give at screen point (x, y): the box's range on
// the plane's horizontal and vertical axes and its position on the normal.
typedef struct WorkBoxRect {
    float flH0, flH1, flV0, flV1, flDepth;
} WorkBoxRect;
int Draw_WorkBoxAt(int drag, int x, int y, WorkBoxRect* out);

int Draw_HitTestWorkBox(int x, int y);
void Draw_XorWorkBoxResize(int x, int y);
void Draw_XorWorkBoxMove(int x, int y);
void Draw_XorWorkBoxLift(int x, int y);
// Double click on hovered edges: those edges move by whole steps until the
// box holds the displayed model. 1 when the box changed, 0 otherwise.
int Draw_FitWorkBoxToModel(int edges);

// The last point tracked by the mouse, for the cross-hair guide lines (x
// FLT_MAX: none).
typedef ClickPoint CrossLinesPick;
extern CrossLinesPick pickCrossLines;
void Draw_XorCrossLines(HDC dc, int erase);

// Lightness (0..252) of a palette entry of hPalette; text over it is white
// up to 120 and black above.
int Grid_PaletteLightness(int index);
COLORREF Grid_TextColourOver(int index);

#ifdef __cplusplus
}
#endif
