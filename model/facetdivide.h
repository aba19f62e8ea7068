// Cutting facets into smaller ones: the division of a polygon into convex
// pieces of at most n nodes along its diagonals, and the split of facets in
// two along the per-node side marks left by a plane cut.
#pragma once

#include <stdint.h>

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Appends the pieces of the facet (its colour, other attributes default);
// 1 when they cover it (the caller then deletes it), 0 with the layer as it
// was when the facet is small enough already, degenerate, or cannot be cut.
int Facet_Divide(Layer* layer, int facet, int n);
// Divides every facet of the layer; returns the number of facets replaced.
int Facet_LayerDivide(Layer* layer, int n, int waitCursor);
// Divides the selected facets of every layer of the range; returns the
// number of facets replaced.
int Facet_DivideSelected(int n);

void Facet_SplitFacetsInSelection(Layer* layer, const int* facets, int count);
// Removes repeated neighbours and back-and-forth excursions from a cyclic
// node list; *count is updated.
void Facet_CleanNodeCycle(int32_t* list, int* count);
void Facet_AddCutSegments(Layer* layer, const int32_t* list, int count);

#ifdef __cplusplus
}
#endif
