// Objects: named subsets of a layer's nodes with unique names and ids, a
// hierarchy that follows node-set inclusion, field databases and joints,
// and their section of the Bloc.
#pragma once

#include "sdk/velmora_model.h"

struct BlocReader;
struct BlocWriter;

#ifdef __cplusplus
extern "C" {
#endif

// The stored sizes and OBJECT_NAME_MAX are in sdk/velmora_model.h.

extern int bAutoObject;  // creation from the selection: 0 never, 1 always, 2 ask

// Appends an object to the layer. The node list (allocated with AllocPtr2_)
// belongs to the object from this call on, also when the call fails.
// Returns the new record (valid until the object array changes), or null.
VAPI Object* Object_Add(Layer* layer, const char* name, int32_t* nodes, int nbNode, int type, int noHierarchy);
// An object of the layer's node selection; null (after a beep or a No) when
// none is made.
VAPI Object* Object_CreateFromSelection(Layer* layer, const char* baseName, int noHierarchy, int ask);
// Every object of the layer (all layers when null) becomes a root without children.
void Object_DeleteHierarchy(Layer* layer);
// Relates every object of the scope to those before it; see Object_CalculHierarchy.
void Object_RebuildHierarchy(Layer* layer, int quiet);

// Command 373: an object "OBJ" of the selection when exactly one layer has
// selected nodes and it is not locked for good; registered for undo first.
Object* Object_CreateInstant(int command);

// Type code of a name given at creation ("SPN" 1 ... "SCF" 7, others 0).
int Object_TypeFromName(const char* name);
// Makes a 40-byte name unique among the objects of the layer range.
void Object_MakeUniqueName(char* name, int size);
// Opens (1) or closes (0) a scope, nestable, around many adds. Names, ids
// and the holders of each node are indexed per layer whether a scope is
// open or not, so that each new object is named, numbered and placed in the
// hierarchy without walking all the others; the scope changes nothing.
// Exported for the file filters.
VAPI void Object_NameCacheScope(int open);
// Code outside this file that renames objects, reorders or replaces them or
// changes their node lists in place reports it here (null: every layer), so
// that the index reads the layer's objects again at its next use. Objects
// appended to the array, and arrays freed by Object_FreeAll, need no report.
void Object_IndexDrop(const Layer* layer);
int Object_GetNewId(void);

VAPI int Object_FindByNodeSet(const int32_t* nodes, int nbNode, const Object* objects, int nbObject, int* index);
int Object_Delete(Layer* layer, int index);
int Object_FreeAll(Object** objects, int32_t* count);
// Frees the objects from `count` on (appended ones that refer only to each
// other) and lowers the count.
VAPI void Object_Truncate(Layer* layer, int count);
// Deep copy of the layer's objects into *copy (null when it has none); 0 when
// memory runs out, with nothing left allocated.
int Object_CopyAll(const Layer* layer, Object** copy);
// After node deletion: rewrites node lists and joints through the table (new
// index per old node, INT_MAX deleted); objects left without nodes and
// joints that lost a node go. index -1: every object.
int Object_RemapNodes(Layer* layer, const int* newIndex, int index);
void Object_RenumberNodes(Layer* layer, const int* newIndex);
// The same for a table of nbOldNode entries: a node outside it (a list or a
// joint a plug-in filled in by hand) counts as deleted instead of being
// looked up past the table.
int Object_RemapNodesWithin(Layer* layer, const int* newIndex, int nbOldNode, int index);
void Object_CalculHierarchy(Layer* layer, int index);
int Object_CountOfType(const Layer* layer, const char* name);
void Object_ListInsertAfter(int32_t* count, int32_t** list, int existing, int value);

// Objects section of the Bloc. Selection mode writes only objects carrying
// OBJECT_SELECTED, through the position table of the written nodes.
int Object_CalculBlocSize(Layer* layer, int selectionMode, int withoutCount);
int Object_LayerToBloc(Layer* layer, BlocWriter* out, const int* position, int selectionMode);

#ifdef __cplusplus
}

// Checks an objects section against the section's node count without
// changing anything; the reader is left after the section. 0 when it is bad.
int Object_CheckBloc(BlocReader* in, int nbNode);
// Appends a section that Object_CheckBloc accepted. uniqueNames renames the
// objects read (memory Blocs); a file keeps the stored names.
int Object_BlocToLayer(Layer* layer, BlocReader* in, int nodeOffset, int uniqueNames);
#endif
