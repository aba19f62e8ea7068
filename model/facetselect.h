// The facet selection of each layer and what works on it: picking the facet
// under the pointer (cycling through stacked facets), the inverted marks of
// the selected facets, normals and edges shown on screen, and the facet
// commands of the menus.
#pragma once

#include "platform/windows.h"
#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Facet commands of the menus (ids of WM_COMMAND).
enum {
    FACETCMD_CREATE = 434,
    FACETCMD_DELETE_OF_COLOR = 435,
    FACETCMD_DELETE_NOT_OF_COLOR = 436,
    FACETCMD_INVERT = 437,
    FACETCMD_PICK_COLOR = 438,
    FACETCMD_COLOR = 439,
    FACETCMD_SUBDIVIDE = 440,
    FACETCMD_SELECT_BY_COLOR = 441,
    FACETCMD_SHOW_EDGES = 442,
    FACETCMD_SHOW_NORMALS = 443,
    FACETCMD_ATTRIBUTES = 444,
    FACETCMD_DELETE = 310,
    FACETCMD_ORIENT_TO_VIEW = 670
};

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
VELMORA_EXPORT int Facet_CreateSelectionWithNodeSelection(void);
// Replaces each node selection by the nodes of the selected facets, in
// increasing node index.
void Facet_SelectNodesOfSelectedFacets(void);

// The facet under screen point (x, y); repeated calls at one point return the
// stacked facets in turn. 1 with the slot and index, 0 for none or an abort.
int Facet_PickAtPoint(int x, int y, int* slot, int* index);
// Forgets the last pick.
void Facet_ResetPick(void);
// Inverts the marks of the selected facets (a second call erases them).
// Null: the drawing window's device context. 0 when the user abandoned.
int Facet_DrawSelection(HDC dc);
int Facet_DrawSelectionInRect(HDC dc, const RECT* rect);
void Facet_ShowStatus(Layer* layer, int index);

// Command functions; the dispatcher registers undo before and redraws after.
// Facet_RunCommand returns 0 when nothing was done (disabled, a dialog
// cancelled), for the dispatcher to drop what it registered.
int Facet_IsCommandEnabled(int command);
int Facet_RunCommand(int command);
int Facet_CreateFromSelection(int ask);
void Facet_DeleteSelected(void);
void Facet_DeleteSelectedOfColor(void);
void Facet_DeleteSelectedNotOfColor(void);
void Facet_InvertSelected(void);
void Facet_ColorSelected(void);
int Facet_PickColorOfSelected(void);
void Facet_SelectByColor(void);
// Command 440 once the side count is known: divides the selected facets and
// selects again the facets of the node selection.
int Facet_SubdivideSelected(int sides);
void Facet_ShowNormal(Layer* layer, int index);
void Facet_ShowSelectedNormals(void);
void Facet_ShowSelectedEdges(void);
// Reverses the facets of the visible list whose normal faces the viewer;
// returns how many were reversed.
int Facet_OrientToView(void);

#ifdef __cplusplus
}
#endif
