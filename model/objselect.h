// Object selection: objects count as selected when all their nodes are in
// the node selection. The selection marks, queries for the object manager,
// facet attributes of selected objects, deletion and the object pickers.
#pragma once

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Which marks Object_ObjectFlagBySelection sets.
enum {
    OBJMARK_GENERAL = 1,  // OBJECT_SELECTED
    OBJMARK_MANAGER = 2,  // OBJECT_SELECTED_MANAGER
    OBJMARK_LIBRARY = 4   // OBJECT_SELECTED_LIBRARY
};

// Marks the objects whose nodes are all selected (exact: and that cover the
// whole selection of their layer). Returns how many were marked; the last one
// is reported through layerSlot/index when both are given.
int Object_ObjectFlagBySelection(int exact, int* layerSlot, int* index, int which);
// Puts an object's nodes into the node selection (toggle: each node toggles).
int Object_AddToSelection(Layer* layer, int index, int toggle);
int Object_GetSingleSelected(int* layerSlot, int* index);
int Object_GetSelectedType(int noRecompute);
int Object_MarkFacetsOfSelection(void);
int Object_GetMarkedFacetsColor(int* color);
// 0 invert, 1 colour, 2 transparent bit, 3 material bits.
void Object_SetMarkedFacets(int operation, int value);
void Object_DeleteSelected(void);
// Command 310 in the objects and curves kinds: registers the layers, deletes
// the wholly selected objects and reports the count. Returns that count.
int Object_DeleteSelectionCommand(int command);

int Object_PickAtPoint(int x, int y, int* layerSlot, int* index);
int Object_PickByNodeCycle(int x, int y, int* layerSlot, int* node, int* index);
int Object_FindAtPointFrom(int x, int y, int lastSlot, int* layerSlot, int* node, int* index);
void Object_ResetPickCursors(void);
void Object_ShowStatus(Layer* layer, int index);

// Refresh requests of the object manager, merged by OR: 1 counts, colour and
// type; 2 the newest object of the current layer; 4 selection states; 0xFFFF
// a rebuild. The manager sets the poster at start-up; until then, and while
// it has no panel, requests go nowhere. Exported for the plug-ins.
void ObjectManager_ResetNeeded(int flags);
void ObjectManager_SetPoster(void (*poster)(int flags));

#ifdef __cplusplus
}
#endif
