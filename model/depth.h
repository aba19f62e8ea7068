// The depth filter of the selection: a box, given per axis as an inclusive
// range, outside which nodes are neither picked nor selected.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern int bDepthFilter;  // the filter as a whole
extern float flDepthFilterMinX, flDepthFilterMaxX, flDepthFilterMinY, flDepthFilterMaxY, flDepthFilterMinZ,
    flDepthFilterMaxZ;
extern int bDepthFilterX, bDepthFilterY, bDepthFilterZ;

// 1 when the point passes the filter. The record begins with x, y, z (a
// Node, a ClickPoint).
int Depth_IsInFilter(const void* point);

#ifdef __cplusplus
}
#endif
