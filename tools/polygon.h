// Measures of polygons of nodes: the area and perimeter of an outline (the
// fill dimensions show its area) and the summed area of the selected
// facets, written to the status bar when asked.
#pragma once

#include <stdint.h>

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Area of the outline of `count` node entries (bits 30 and 31 ignored);
// nodes outside the layer count as absent. With show, the perimeter and
// area go to the status bar and the outline is inverted on the drawing
// window. With points, *points receives the outline's screen points (x, y
// pairs of int32, AllocPtr2_, the caller frees them; null when count < 1).
float Polygon_CalculSurface(Layer* layer, int count, const int32_t* nodes, int show, int32_t** points);
// Short name of the model unit after a measure: "mm" to "km" in the metric
// display, empty in the imperial one (the values carry their own marks).
const char* Polygon_UnitName(void);
// Summed area of the selected facets of every layer of the range.
float Polygon_CalculSelectionSurface(int show);

// Patches on the newest four (three) picked points of the running tool, a
// pick on a node of the layer being that node: a lattice of a x n cells
// (a triangle divided by n). Segments on request; facet kind -1 none, 3
// triangles, otherwise quadrilaterals (the three-point patch's cells are
// triangles where a pair does not fit). With select 1 the selection of every
// layer is replaced by the corners and the new nodes. 0 after a beep (fewer
// than two divisions) or when an add failed, which stops the patch there.
int Polygon_Patch4(Layer* layer, int a, int n, int segments, int facetKind, int select);
int Polygon_Patch3(Layer* layer, int n, int segments, int facetKind, int select);

// Dialog 325 "Création d'une Polyligne" on the automatic placement of points
// (the mode and bounds of model/toolstate.h).
int Polygon_EditSettings(void);
extern int bPolyAutoPlace;

#ifdef __cplusplus
}
#endif
