// Building a selection beyond single clicks: select all of the current kind,
// the rubber band, lasso and polygon gestures, the contour of segments around
// a point, and putting selected nodes in chain order along their segments.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    GESTURE_TOGGLE = 0,    // region mode: every node inside flips, in one pass
    GESTURE_IMMEDIATE = 1  // region mode: adds (Shift: removes), marks inverted at once
};

// Command 371: everything of the selection kind in the selectable layers.
void Selection_SelectAll(void);
// End of a rubber band, lasso or polygon: what lies strictly inside the
// rectangle or, failing that, inside the region (either may be null).
// Shift held removes. 1 when anything matched.
int Selection_SelectInRegion(HRGN region, const RECT* rect, int mode);
// 1 when the object has nodes, all inside and accepted by the depth filter.
int Object_IsInRegion(Layer* layer, int object, HRGN region, const RECT* rect);
// Selects the largest descendants wholly inside. 1 when one was selected.
int Object_SelectChildrenInRegion(Layer* layer, int object, HRGN region, const RECT* rect, int toggle);
// Selects the contour of segments met right of (x, y): a closed outline
// turning the same way, or an open chain. 0 after a beep.
int Selection_SelectContour(int x, int y);
// Command 372: the selected nodes of the layer in order along their segments;
// with interactive the user chooses the direction of a ring.
void Selection_OrderAlongSegments(Layer* layer, int interactive);
// Replaces the node selection of the layer by count nodes, in that order.
// 0 for bad arguments, or when memory runs out (the selection is then empty).
int Selection_SetNodes(Layer* layer, const int32_t* nodes, int count);
// Reverses the successor chain starting at node so that node can take
// newSuccessor. 0 when the walk goes deeper than bound.
int Selection_ReverseChainFrom(int* successor, int node, int newSuccessor, int bound, int depth);
// Steps along a chain of segments: previous takes current, current takes
// next, next the first other neighbour (-1 and 0 when there is none).
int Selection_NextChainNode(Layer* layer, int* previous, int* current, int* next);

#ifdef __cplusplus
}
#endif
