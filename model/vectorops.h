// Operations on the segments whose two nodes are selected: cutting them at
// their mutual crossings, offsetting the selected node chain (doubling) and
// deleting them.
#pragma once

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Doubling settings.
extern float flDoublageOffset;          // coordinate of the new nodes on the work plane's normal axis
extern float flDoublageRightThickness;  // offset on the right-hand side
extern int bDoublageLeftThickness;      // also build the left-hand offset
extern float flDoublageThickness;       // offset on the left-hand side
extern int bDoublageCornerJoin;         // join each new node to the chain node it comes from
extern int bDoublageCloseContour;       // the chain is closed
extern int iDoublageFacetSides;         // -1 no facets, 3 two triangles per band piece, 4 one quadrilateral

// Cuts the selected segments at their crossings (clean 1 also removes the
// pieces joining two new nodes); the node selection becomes the new nodes.
// 1; 0 when a node or selection entry cannot be added (what was done stays).
int Vector_MultipleIntersections(int clean);
// Offsets the node chain of every layer with two or more selected nodes.
int Vector_DoubleSelection(void);
// One offset of the layer's selected node chain at distance t on the given
// side (1 right, 0 left), the new nodes at h on the work plane's normal axis;
// facets: -1 none, 3 triangles, 4 quadrilaterals. The node selection becomes
// the new nodes. 1, or 0 when a node or facet cannot be added.
int Vector_DoubleChain(Layer* layer, float h, float t, int join, int close, int facets, int side);
// Command 542: removes every segment with both ends selected.
int Vector_DeleteSelected(void);

#ifdef __cplusplus
}
#endif
