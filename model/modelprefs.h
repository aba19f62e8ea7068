// The preferences that the model's operations and everything above them
// read. The shell's preference store reads them at start-up over these
// defaults, edits them in its dialog and writes them back at quit.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern int bBeep;                // "Avertissement sonore": refusals beep
extern int bShowFacetSplit;      // the facet painters show their splitting
extern int iFrontColor;          // palette index of new facets
extern int bAutoFacet;           // facets from the selection: 0 never, 1 always, 2 ask
extern int bTriangulatedFacets;  // facets are made as triangles

#ifdef __cplusplus
}
#endif
