// The visible-facet list of the last hidden-surface pass: the facets that may
// show in the current view, in the drawing order the renderers gave them.
// Building and painting it is views/render/visiblefacet.h; picking and the saved
// model context read it here.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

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

#ifdef __cplusplus
}
#endif
