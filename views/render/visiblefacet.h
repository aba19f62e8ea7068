// Building and painting the visible-facet list (model/visiblefacet.h): the
// facets that may show in the current view, put in drawing order by the
// renderers, shaded, and painted farthest first by Facet_RenderList.
#pragma once

#include "platform/windows.h"

#include "model/visiblefacet.h"

#ifdef __cplusplus
extern "C" {
#endif

// Builds the list for the drawing rectangle; nonzero when it holds entries.
int Facet_BuildVisibleList(const RECT* rect);
// Paints the list in its order; 1 done (also without a list), 0 abandoned.
int Facet_RenderList(HDC dc, const RECT* clip, const RECT* rect);
// Box is least x, least y, greatest x, greatest y; edges count as meeting.
int Facet_BoxMeetsRect(const RECT* clip, const int* box);
// Outline of one facet with the selected pen, when facet splits are shown.
void Facet_DrawOutline(HDC dc, const Facet* facet, const Layer* layer);

#ifdef __cplusplus
}
#endif
