// The selection as the drawing window shows it: the inverted marks of the
// selected nodes (the first one framed), the inverted fill of the selected
// facets, the dimensions' frames, the walk along a ring whose direction the
// user chooses, and what the facet commands show on demand (normals, edges,
// the readout of a picked facet).
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Inverts the marks of every node selection, then draws the facet and
// dimension selections; a second call erases them, so callers bracket every
// change of the selection with two calls. Null: the drawing window's own
// device context. 0 when the user abandoned a long drawing.
VAPI int Selection_Draw(HDC dc);
// The node marks of one layer; first frames its first entry, the reference
// node of the whole selection.
int Selection_DrawLayer(HDC dc, const Layer* layer, int first);
// Inverts the 5 x 5 selection marks of count nodes of the layer on the
// drawing window, as they join or leave the selection.
void Selection_InvertNodeMarks(const Layer* layer, const int* nodes, int count);

// Shows one node of a ring at a time, stepping along it, until a click in
// the drawing window; each key press turns the other way. 1 when the ring
// ends reversed. The layer's node selection is left holding one node.
int Selection_ChooseRingDirection(Layer* layer, const int32_t* ring, int count);

// Inverts the marks of the selected facets (a second call erases them),
// those whose box meets rect (null: the drawing window). Null dc: the
// drawing window's. 0 when the user abandoned.
int Facet_DrawSelection(HDC dc);
int Facet_DrawSelectionInRect(HDC dc, const RECT* rect);
// A red arrow of 50 pixels along the normal from the centroid of a facet,
// drawn on the drawing window.
void Facet_ShowNormal(Layer* layer, int index);
void Facet_ShowSelectedNormals(void);
// The edges of the selected facets: their segments where they have one, the
// dotted edge mark elsewhere.
void Facet_ShowSelectedEdges(void);
// "Calque=n Facette=k Nombre de noeuds=m" in the status bar; the facet's layer becomes
// current when the layer mode follows the pick.
void Facet_ShowStatus(Layer* layer, int index);

#ifdef __cplusplus
}
#endif
