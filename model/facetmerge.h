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

VELMORA_EXPORT void FacetMerge_CalculDNormale(Layer* layer, int facet, double* x, double* y, double* z);
VELMORA_EXPORT void FacetMerge_MergeFacetsOfLayer(Layer* layer, int virtualOnly, int commonToVirtual, double tolerance,
                                                  int report);
VELMORA_EXPORT void FacetMerge_MergeFacetsOfSelection(int virtualOnly, int commonToVirtual, double tolerance,
                                                      int report);
// Adds a segment along every edge of the selected facets that has none.
void FacetMerge_VectorizeEdges(void);
// The three merge settings; written back only on OK. Returns IDOK or IDCANCEL.
int FacetMerge_OptionsDialog(int* virtualOnly, int* commonToVirtual, double* tolerance);
// Colour and transparency of the selected facets of the unlocked layers.
int FacetAttr_Dialog(void);

#ifdef __cplusplus
}
#endif
