// Facet shading: facet planes in the view frame, the light directions of the
// current point of view, and the shade level of every visible facet.
#pragma once

#include <stdint.h>

#include "views/render/visiblefacet.h"

#ifdef __cplusplus
extern "C" {
#endif

// Unit normal and d = -(normal . P0) of the polygon whose node references
// index `points` (3 floats per node); 1 when the polygon has an area.
int Shade_FacetPlane(const float* points, const int32_t* refs, int count, float* normal, float* d);
// Direction of a light given by its two angles (degrees), in the frame of
// the current view kind.
void Shade_LightDirection(int azimuth, int elevation, float* direction);
void Shade_UpdateLightDirections(void);
// Stores the level (0..15) of one entry and returns it truncated.
int Shade_FacetLevel(VisibleFacet* entry);
void Shade_AllFacets(void);

#ifdef __cplusplus
}
#endif
