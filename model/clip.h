// Cutting segments by the four side planes of the perspective view pyramid,
// for single segments and for the visible parts of a partly visible layer.
#pragma once

#include "platform/windows.h"

#include "model/extrema.h"
#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Camera-space ends; -1 nothing visible, else bit 1 first end moved, bit 2 second end moved.
int Model_ClipSegmentToView(float* x1, float* y1, float* z1, float* x2, float* y2, float* z2);
// The same for world-space ends, through the current point of view.
int Model_ClipWorldSegmentToView(float* x1, float* y1, float* z1, float* x2, float* y2, float* z2);
// Rebuilds the layer's list of visible segment parts (pExtraPoint); 0 when it has no segments.
int Model_ClipLayerSegments(Layer* layer, const RECT* rect);
// The same, adding to *shown the points it makes that are not those of a
// shown node: with the box of the shown nodes it gives the layer's screen box.
int Model_ClipLayerSegmentsBox(Layer* layer, const RECT* rect, ScreenFloatBox* shown);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
// Model_ClipLayerSegmentsBox taken in steps, so that the walk over a large
// layer's segments can follow the projection of its nodes while they are
// still in the processor's caches. Advance(reached) walks the segments in
// order as far as the first one with an end among the nodes [reached,
// iNbNode), whose flags and camera points are not made yet; Finish walks the
// rest and does what Model_ClipLayerSegmentsBox does, with the same points
// and box. A walk dropped before Finish leaves the layer no clipped points.
class SegmentClipWalk {
  public:
    SegmentClipWalk(Layer* layer, const RECT* rect);
    ~SegmentClipWalk();
    SegmentClipWalk(const SegmentClipWalk&) = delete;
    SegmentClipWalk& operator=(const SegmentClipWalk&) = delete;

    void Advance(int reached);
    int Finish(ScreenFloatBox* shown);

  private:
    struct State;
    Layer* layer_;
    State* state_ = nullptr;  // none when there is nothing to walk
    int result_ = 1;          // what Finish returns then
};
#endif
