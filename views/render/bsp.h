// The BSP renderer: orders the visible-facet list by a binary space
// partition of the facets in the view frame. Also owns the render work layer
// (slot 1 of the layer table), where facets cut by a plane live as fragments,
// and the services the other orderings share: facet planes, depths and
// boxes, the splitting routine and the clipping against the view pyramid.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "views/render/visiblefacet.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    BSP_SIDE_ON = 0,
    BSP_SIDE_FRONT = 1,
    BSP_SIDE_BACK = 2,
    BSP_SPLIT_KEEP_INSIDE = 0,  // clipping: only the front fragment is kept
    BSP_SPLIT_TWO = 1           // both fragments, the back one appended to the list
};

// Per-node side codes of the facet being split, and the node lists of the
// two fragments being built; sized for the largest facet.
extern uint8_t* pNodeSide;
extern int32_t* pFrontNodes;
extern int32_t* pBackNodes;
extern float flSideTolerance;

int Bsp_Render(HDC dc, const RECT* rect);
int Bsp_InitWorkLayer(void);
// Frees the fragments of the work layer. Emptying the layer's facets first
// keeps the facet store's own reset from coming back here while they exist.
// When the view's ordering cuts facets (painter, BSP), the emptied facet
// array stays for its next pass to fill.
void Bsp_ReleaseFragments(void);
// Drops the list and the fragments together.
void Bsp_ResetRenderCache(void);
// Clips entries first .. first + *count - 1 of the list against the view
// pyramid; the entries rejected are dropped and the list shrunk. 1 done, -1 failure.
int Bsp_ClipFacetsToFrustum(int first, int* count, const RECT* rect);
// 1 inside, 2 outside, 0 clipped (the entry names the inside fragment), -1 failure.
int Bsp_ClipFacetToPlane(int entry, const float* normal, float d, int plane, const RECT* rect);
// Facet planes of every entry; entries without a valid plane are removed.
int Bsp_ComputePlanes(void);
void Bsp_FacetRadius(VisibleFacet* entry);
void Bsp_FacetRadii(int first, int count);
// Near and far view depth and screen box of the entry's facet; returns the far depth.
float Bsp_FacetDepthAndBox(VisibleFacet* entry);
void Bsp_AllDepthsAndBoxes(void);
int Bsp_ReserveWorkLayer(int nodes);
int Bsp_MakeFragmentFacet(Facet* target, const Facet* source, const int32_t* refs, int count,
                          const VisibleFacet* sourceEntry);
// Side codes of the facet's nodes against a plane into pNodeSide; returns a
// mask: 1 some node in front, 2 some node behind.
int Bsp_ClassifyFacet(const Layer* layer, const Facet* facet, const float* normal, float d);
// Cuts the entry's facet by a plane (pNodeSide filled beforehand). In
// two-fragment mode the back fragment is appended after *rangeEnd, which
// grows by one. 0 done, -1 failure.
int Bsp_SplitFacet(int entry, int count, int* rangeEnd, const float* normal, float d, int mode, const RECT* rect);
// The cut itself, on an entry held anywhere: *entry is re-pointed at the front
// fragment and, in two-fragment mode (back not null), *back receives the back
// fragment's entry (side 1); their radii are computed. 0 done, -1 failure.
int Bsp_CutEntry(VisibleFacet* entry, VisibleFacet* back, int count, const float* normal, float d, const RECT* rect);
int Bsp_RandomInt(int n);
void Bsp_ShuffleList(void);
// Makes room for at least n entries in the list (capacity grows by 1024).
int Bsp_ReserveList(int n);
void Bsp_TrimWorkLayer(void);
// Scratch buffers of one pass; nested acquisitions share them.
int Bsp_AcquireScratch(void);
void Bsp_ReleaseScratch(void);

#ifdef __cplusplus
}

#include "model/clock.h"

// When the orderings look for the abandon command: at their first step, then
// once every few thousand steps, or sooner when the steps run long (20 ms).
struct Bsp_AbortPacer {
    int steps = 0;
    uint64_t last = Clock_GetMs();
    bool Due()
    {
        if (steps++ == 0)
            return true;
        if (steps >= 4096 || ((steps & 63) == 0 && Clock_GetMs() - last >= 20)) {
            steps = 1;
            last = Clock_GetMs();
            return true;
        }
        return false;
    }
};
#endif
