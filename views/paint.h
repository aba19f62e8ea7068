// Settings read by the painting of the model in the drawing window.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

extern int bShowNodesAllLayers;  // node marks on every displayed layer, not only the current one
extern int bShowAxe2D;           // the origin mark is drawn
extern int bPaintWithBitBlt;     // the model is painted through the off-screen surface

#ifdef __cplusplus
}
#endif
