// The construction grid as data: its area, steps and the positions of the
// three grid planes (read by the projection, the picking, the painting and
// the model operations), snapping a point to it, and cutting a screen
// segment to a rectangle.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

extern int bGridVisible;
extern int bGridWasVisible;  // what the grid was before the picture became a fixed frame
extern float flGridStep[3];
extern float flGridOrigin[3];    // lower corner of the grid area
extern float flGridSize[3];      // extent of the grid area from the origin
extern float flGridAltitude[3];  // XY plane at z, YZ plane at x, XZ plane at y
extern int iGridSubRatio[3];     // sub-steps per main step
extern int bSubGridVisible;
extern int bThreeGrids;

// Setters that refuse values the drawing could not use: a step must be a
// finite number above 0 and a sub-ratio at least 1. 1 when stored, 0 refused.
int Grid_SetStep(int axis, float step);
int Grid_SetSubRatio(int axis, int ratio);

void Draw_SnapToGrid(Node* point);
// Cuts (x1, y1)-(x2, y2) in place to the rectangle, its right and bottom
// included; 0 when nothing of it is inside.
int Draw_ClipSegmentToRect(const RECT* rect, int* x1, int* y1, int* x2, int* y2);
#ifdef __cplusplus
}
#endif
