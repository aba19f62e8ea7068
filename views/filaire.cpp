// Settings of the wireframe-plus-facets render mode, read by the render-mode
// step of the paint and by the facet painter.
#include "views/filaire.h"

int iWireFacetFlags = WIREFACET_REAL_EDGES | WIREFACET_VIRTUAL_EDGES | WIREFACET_OPEN_CONTOURS | WIREFACET_BSP |
                      WIREFACET_REVERSED;
