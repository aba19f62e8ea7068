// Turning a mouse position over the drawing window into a 3-D point: the
// node, segment, construction-line and grid snaps, the angle and step
// constraints, the current point marker, and the typed points the numeric
// palette hands to a waiting tool.
#pragma once

#include "platform/windows.h"

#include "model/toolstate.h"

#ifdef __cplusplus
extern "C" {
#endif

// Click modes (iClickMode).
enum { CLICK_ON_PLANE = 0, CLICK_SHIFT = 1, CLICK_ORDINARY = 2 };

extern ClickPoint pickCur;      // the pick of the last mouse move
extern POINT ptCurPointMarker;  // x -1: no marker
extern int iClickMode;
extern int bConstraint;          // pointer constraint by angle steps
extern float flConstraintAngle;  // degrees
extern int bSnapCursorToGrid;
extern int bAutoSwitchGrid;  // perspective picks choose among the three grid planes

// Plane of the view: 0 XY, 1 YZ, 2 XZ, 3 none.
int Draw_ViewPlane(void);
// In-plane axes (u, v) and normal axis of a plane 0..2.
void Draw_PlaneAxes(int plane, int* u, int* v, int* normal);

int Draw_PickPoint(int x, int y, const float* reference, ClickPoint* out);
int Draw_PickOnGrids(int x, int y, const float* reference, ClickPoint* out);
void Draw_SetCurrentPointMarker(int x, int y);
// A typed point for the waiting tool (y FLT_MAX: a value, not a position).
void Draw_FeedNumericPoint(float x, float y, float z);
// The first end of a segment is in: the step now waits for the second end
// as a point, with the rubber segment.
void Draw_WaitForSecondSegmentEnd(void);
// Screen position of a point from its coordinates.
void Draw_ProjectClickPoint(ClickPoint* point);
// Status bar part 1 to 4.
void Draw_StatusText(int part, const char* text);

#ifdef __cplusplus
}
#endif
