// The two edge bits of facet node references: virtual (no segment joins the
// edge's ends) and shared (another facet of the layer runs the same edge),
// recomputed from the segments and the facets of a layer.
#pragma once

#include <stdint.h>

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// One row per node of the edge adjacency table: every facet edge is held
// once, in the row of one of its two ends.
typedef struct FacetEdgeRow {
    int32_t iNeighbour[4];  // other end of an edge stored here; -1 free
    uint8_t bShared[4];     // 1 once the edge has been met a second time
    int32_t iStamp;         // insertion that last visited the row
} FacetEdgeRow;

int Facet_SetLayerVirtualFlag(Layer* layer);
int Facet_SetAllLayerVirtualFlag(void);
int Facet_SetVirtualFlags(Layer* layer, int facet);

// Null after a warning box when some node has more distinct edges than the
// table can hold. The caller frees the table with AllocPtr2_.
FacetEdgeRow* FacetEdge_MakeTable(Layer* layer);
int FacetEdge_InsertLink(FacetEdgeRow* table, int a, int b, int shared, int depth, int stamp);
int Facet_SetLayerSharedFlag(Layer* layer);

#ifdef __cplusplus
}
#endif
