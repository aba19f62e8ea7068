// Figures the drawing window draws over the model in an inverting mix mode,
// so that drawing them twice removes them: the snap marker, the picked
// segment, the rubber-band feedback of the running tool with its circles,
// arcs, offsets and live moves of the selection, and the spline through the
// selection. Every routine takes a DC or null for the window's own.
#pragma once

#include "platform/windows.h"

#include "model/toolstate.h"

#ifdef __cplusplus
extern "C" {
#endif

// Scale factor of the interactive scaling tools at a screen x: 0 at the left
// edge, 1 at the centre, e^3 at the right edge.
float Draw_ScaleFactorFromDistance(int sx);
// Widens the layer's screen box to hold the node's screen position.
void Draw_ExtendScreenBox(Layer* layer, const Node* node);

// Erase 0: store, mark shown, draw. Erase 1: nothing unless shown; draws the
// stored figure again (forget 1 also marks it gone, forget 0 puts it back
// after a repaint).
void Draw_XorSnapMarker(HDC dc, int x, int y, int erase, int forget);
void Draw_XorPickedSegment(HDC dc, int x1, int y1, int x2, int y2, int width, int erase, int forget);
// Forgets every figure drawn over the drawing window (the snap marker, the
// picked segment, the forced pointer's mark, the current point's marker and
// the cross-hair lines) without drawing: for a new window, which has none.
void Draw_ForgetFigures(void);

void Draw_XorCircleInPlane(HDC dc, int flags, int param, const float* cursor);
void Draw_XorCircleThroughPoints(HDC dc, int flags, int param, const float* cursor);
void Draw_XorArcAroundCentre(HDC dc, const float* cursor, int retrace);
// Offset point of a polyline vertex in the plane of the view (side 1: to the
// right); 0 without a plane.
int Draw_OffsetVertex(int side, float distance, const float* previous, const float* vertex, const float* next, float* u,
                      float* v);
void Draw_XorOffsetPolyline(HDC dc, const float* cursor, float distance, int side);
void Draw_XorSelectionSpline(HDC dc);

// The running tool's feedback; flags and param -1 use the tool's own.
void Draw_XorToolFeedback(HDC dc, int erase, int flags, int param);
// Takes the feedback off the screen and frees the live-move marks.
void Interactive_EraseFeedback(void);
// Lines from point i to point i - 1 for i in [s, e), in the feedback's pen.
void Interactive_XorPolyline(const ClickPoint* points, int s, int e);

// Joint matching while an object is dragged.
extern int iAnchorMatch;
int Draw_FindMatchingJoint(const ClickPoint* pick, int command, float* srcOrigin, float* srcDir1, float* srcDir2,
                           float* dstOrigin, float* dstDir1, float* dstDir2);
void Draw_CycleJoint(int command);

#ifdef __cplusplus
}
#endif
