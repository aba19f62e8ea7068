// Removal of hidden facets from the visible-facet list: once a hidden-surface
// pass has put the list farthest first, facets wholly covered on screen by
// the ones in front of them are dropped, so later repaints skip them.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { CULL_POINT_BUFFER = 16384 };

// Command 628: culls the visible-facet list and reports in the status bar.
void OptimizeView_RemoveHiddenFacets(void);
// 1 and *region (the caller deletes it): the facet's screen polygon, winding
// fill, built in `points` (CULL_POINT_BUFFER entries). 0 for a transparent
// facet when skipTransparent is 1, a facet that cannot be read or holds more
// nodes than the buffer, or a region that cannot be created.
int OptimizeView_FacetRegion(Layer* layer, int facet, HRGN* region, POINT* points, int skipTransparent);

#ifdef __cplusplus
}
#endif
