// Measures of polygons of nodes: the area and perimeter of an outline (the
// fill dimensions show its area) and the summed area of the selected
// facets, written to the status bar when asked.
#pragma once

#include <stdint.h>

#include "model/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Area of the outline of `count` node entries (bits 30 and 31 ignored);
// nodes outside the layer count as absent. With show, the perimeter and
// area go to the status bar and the outline is inverted on the drawing
// window. With points, *points receives the outline's screen points (x, y
// pairs of int32, AllocPtr2_, the caller frees them; null when count < 1).
float Polygon_CalculSurface(Layer* layer, int count, const int32_t* nodes, int show, int32_t** points);
// Summed area of the selected facets of every layer of the range.
float Polygon_CalculSelectionSurface(int show);

#ifdef __cplusplus
}
#endif
