// Merging coplanar neighbouring facets into single polygons, the segments
// along facet edges, and the colour and transparency of selected facets.
#pragma once

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Merge settings, kept in the preferences by the shell.
extern int bFacetMergeVirtualOnly;      // merge only across edges without a segment
extern int bFacetMergeCommonToVirtual;  // delete the segments on merged edges
extern double dFacetMergeTolerance;     // |1 - |nA . nB|| at most this

void FacetMerge_CalculDNormale(Layer* layer, int facet, double* x, double* y, double* z);
void FacetMerge_MergeFacetsOfLayer(Layer* layer, int virtualOnly, int commonToVirtual, double tolerance, int report);
VAPI void FacetMerge_MergeFacetsOfSelection(int virtualOnly, int commonToVirtual, double tolerance, int report);
// Adds a segment along every edge of the selected facets that has none.
void FacetMerge_VectorizeEdges(void);

enum { FACETATTR_KEEP = -1 };
// The colour the selected facets of the unlocked layers share (-1: they have
// several, or there are none) and their transparency: 1 all transparent, 0
// none, FACETATTR_KEEP mixed or no facet.
void FacetAttr_GetOfSelection(int* colour, int* transparent);
// Gives those facets a colour (-1 keeps each its own) and a transparency (1,
// 0, or FACETATTR_KEEP to keep each its own).
void FacetAttr_SetOfSelection(int colour, int transparent);

#ifdef __cplusplus
}
#endif
