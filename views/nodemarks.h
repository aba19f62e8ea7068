// The node marks of the drawing window: their style and colour, a layer's
// marks at paint time, one mark drawn on the spot, and the status bar's
// readout of a node.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { NODE_STYLE_CROSS = 1, NODE_STYLE_SQUARE = 2 };

extern int iNodeStyle;   // NODE_STYLE_*
extern int iNodeColour;  // palette index of the marks

// The pixel a node's mark is drawn around: its screen point, held within
// 2^30 pixels of the origin so that every stroke of the mark stays within
// the int range (a damaged document's node can stand at 1e22). That far
// off, a mark shows on no device either way.
POINT Node_MarkCentre(const Node* node);
// Every visible node's mark; drawFlags bit 0x2 strokes one line at a time
// (plotters).
void Node_DrawLayer(HDC dc, Layer* layer, int drawFlags, const RECT* clip);
// The mark of node index (-1: the last) on dc, or on the drawing window when
// dc is null. Marks hidden by the point of view leave one dot that stands out
// from the background.
void Node_DrawMark(Layer* layer, int index, HDC dc);
// "Calque=n Noeud=k  X=.. Y=.. Z=.." in the status bar; the node's layer
// becomes current when the layer mode follows the pick.
void Node_ShowStatus(Layer* layer, int index);

#ifdef __cplusplus
}
#endif
