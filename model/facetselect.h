// The facet selection of each layer and what works on it: picking the facet
// under the pointer (cycling through stacked facets), the facets' screen
// polygons, and the operations of the facet commands.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Appends facet `index` (-1: the last facet). With check, an already selected
// facet is removed when toggle is 1 (the others keep their order) and left
// otherwise. With addNodes the nodes of every selected facet of the layer
// join the node selection. 0 when an array cannot grow or the index is bad.
int Facet_AddToSelection(Layer* layer, int index, int addNodes, int toggle, int check);
// 1 and the position in the selection when the facet is selected.
int Facet_IsSelected(int slot, int index, int* position);
// Frees the facet selection of a layer, or of every layer of the range.
void Facet_ClearSelection(Layer* layer);
// Selects, in every unlocked layer, the facets whose nodes are all selected.
VAPI int Facet_CreateSelectionWithNodeSelection(void);
// Replaces each node selection by the nodes of the selected facets, in
// increasing node index.
void Facet_SelectNodesOfSelectedFacets(void);

// The facet under screen point (x, y); repeated calls at one point return the
// stacked facets in turn. 1 with the slot and index, 0 for none or an abort.
int Facet_PickAtPoint(int x, int y, int* slot, int* index);
// Forgets the last pick.
void Facet_ResetPick(void);

// Operations of the facet commands; the command rules register undo before
// and redraw after.
// One facet from the selected nodes of every unlocked layer with three or
// more (four: a quad, split when facets are triangulated), in the current
// colour; in the facets kind the new facets join the facet selection.
// Returns how many facets were made.
int Facet_CreateFromSelection(void);
void Facet_DeleteSelected(void);
void Facet_DeleteSelectedOfColor(void);
void Facet_DeleteSelectedNotOfColor(void);
void Facet_InvertSelected(void);
void Facet_ColorSelected(void);
int Facet_PickColorOfSelected(void);
void Facet_SelectByColor(void);
// Reverses the facets of the visible list whose normal faces the viewer;
// returns how many were reversed.
int Facet_OrientToView(void);

#ifdef __cplusplus
}

#include <vector>

// The screen polygon of a facet whose nodes are all shown and near enough to
// the screen to fit a POINT; false otherwise (a facet crossing the view
// pyramid is hit through its fragments in the render work layer).
bool Facet_ScreenPolygon(const Layer* layer, int index, std::vector<POINT>& points);
// The bounding box of a non-empty polygon, edges included.
RECT Facet_PolygonBounds(const std::vector<POINT>& points);
#endif
