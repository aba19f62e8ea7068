// Settings of the wireframe-plus-facets render mode.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum {
    WIREFACET_REAL_EDGES = 1,     // edges that carry a segment
    WIREFACET_VIRTUAL_EDGES = 2,  // edges without a segment, dotted
    WIREFACET_OPEN_CONTOURS = 4,  // edges no other facet shares, thick
    WIREFACET_BSP = 8,            // ordered by the BSP instead of the mean-depth sort
    WIREFACET_REVERSED = 16       // facets whose normal faces the viewer drawn red
};

// Bit set of the switches above; all on by default.
extern int iWireFacetFlags;

// The settings dialog (command 662): IDOK once the switches are stored, or IDCANCEL.
int Filaire_EditSettings(void);

#ifdef __cplusplus
}
#endif
