// Depth orderings of the visible-facet list: the fast solid mode (one sort by
// mean depth) and the painter's algorithm (sort by far depth, then pairwise
// correction with splits where facets hide each other in a cycle).
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "views/render/visiblefacet.h"

#ifdef __cplusplus
extern "C" {
#endif

extern float* pDepthKeys;
extern float flOverlapTolerance;
extern float flBoundaryTolerance;

int FastHide_Render(void);
int Peintre_Render(HDC dc, const RECT* rect);
// 0 done, 1 abandoned, -1 a split failed.
int Peintre_OrderFacets(HDC dc, int first, int last, const RECT* rect);
// Entries first..last with their keys in pDepthKeys, greatest key first.
void Peintre_SortByKey(int first, int last);
// Side codes into pNodeSide; 0 all on the plane, 1 only behind, 2 only in
// front, 3 both.
int Peintre_ClassifyAgainstPlane(const float* normal, float d, int count, const float* view, const int32_t* refs);
// 0 on the boundary, 1 inside, 2 outside (screen coordinates).
int Peintre_PointInPolygon(float x, float y, int count, const Layer* layer, const int32_t* refs);
int Peintre_ProjectionsOverlap(const Facet* a, const Facet* b, const Layer* layerA, const Layer* layerB);

#ifdef __cplusplus
}
#endif
