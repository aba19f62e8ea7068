// The visible-facet list of the last hidden-surface pass: the facets that may
// show in the current view, put in drawing order by the renderers, shaded,
// and painted farthest first by Facet_RenderList.
#pragma once

#include <stdint.h>

#include "model/types.h"
#include "platform/windows.h"

#ifdef __cplusplus
extern "C" {
#endif

// One entry of the list. sLevel is the shade level once shaded (a work mark
// for the orderings before); flDepth a work value of the orderings, then the
// unrounded shade level.
typedef struct VisibleFacet {
    int16_t sLevel;
    int16_t sSpare;
    float flDepth;
    Layer* pLayer;   // a model layer, or the render work layer (slot 1) for fragments
    int32_t iFacet;  // index in that layer's facet array
} VisibleFacet;

extern struct VisibleFacet* pRenderFacet;
extern int iNbRenderFacet;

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
