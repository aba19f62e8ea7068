// The model interface the executable exports to its plug-ins: the layer table
// and its records, and the functions that create and grow them. Plug-ins
// resolve these names in the executable at load time; all use C linkage.
#pragma once

#include "model/types.h"
#include "platform/wintypes.h"

#define VELMORA_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// ---- memory and small utilities ----------------------------------------------
// Allocates (old size 0), resizes (new bytes zeroed unless old size is -1) or
// frees (new size 0) the block held in *ppBlock. 1 on success; 0 after a
// warning box, with *ppBlock unchanged.
VELMORA_EXPORT int AllocPtr2_(void* ppBlock, int oldSize, int newSize, const char* file, int line);
// A string-table text in one of five rotating buffers.
VELMORA_EXPORT char* LS(int id);
// Dispatches every queued message without waiting; returns 0.
VELMORA_EXPORT int KillTime(void);
// 1 and *value when text is a plain decimal number, else 0 with *value untouched.
VELMORA_EXPORT int MyAtof(const char* text, float* value);

// ---- layer table ---------------------------------------------------------------
VELMORA_EXPORT extern Layer** pLayer;  // slots 0..4 internal layers, then the user layers
VELMORA_EXPORT extern Layer* pLayerCur;
VELMORA_EXPORT extern int iFirstLayer;
VELMORA_EXPORT extern int iLastLayer;
VELMORA_EXPORT extern int iNbLayer;

VELMORA_EXPORT Layer* Layer_Create(int num, int beep);
VELMORA_EXPORT void Layer_Delete(Layer* layer);
VELMORA_EXPORT int Layer_FindNewNum(int num);
VELMORA_EXPORT Layer* Layer_GetPtr(int num);
VELMORA_EXPORT int Layer_ChangeCur(Layer* layer, int redraw);
VELMORA_EXPORT void Layer_HandleDispose(Layer* layer);
VELMORA_EXPORT int Layer_IsLocked(const Layer* layer);
VELMORA_EXPORT int Layer_Ok(const Layer* layer);
VELMORA_EXPORT int Layer_GetLayersMaxNode(void);

// ---- nodes ---------------------------------------------------------------------
VELMORA_EXPORT int Node_AddNb(Layer* layer, int n);
VELMORA_EXPORT int Node_Add(Layer* layer, float x, float y, float z, int n1, int n2, int n3, int n4, int noGrow);

// ---- segments ------------------------------------------------------------------
VELMORA_EXPORT int Vector_AddNb(Layer* layer, int n);
VELMORA_EXPORT int Vector_Add(Layer* layer, int a, int b, int draw, HDC dc, int reuse, int noGrow);
// Four neighbours per node (-1 free), every segment once; the caller frees the
// table with AllocPtr2_. Null when some node cannot take its segments.
VELMORA_EXPORT int* Vector_OldFashionVectorMakeTable(int slot);
VELMORA_EXPORT int Vector_OldFashionVectorFindPlace(int* table, int node, int neighbour, int depth);

// ---- facets --------------------------------------------------------------------
VELMORA_EXPORT int Facet_AddNb(Layer* layer, int n);
VELMORA_EXPORT int Facet_AddNbByNum(int slot, int n);
// Appends a facet of n nodes: n0..n3 inline for 3 or 4 nodes, else the list
// (allocated with AllocPtr2_), which the facet takes over.
VELMORA_EXPORT int Facet_Add(Layer* layer, int setColor, int color, int n, int n0, int n1, int n2, int n3,
                             int32_t* list, int alreadyGrown, int reverse);
VELMORA_EXPORT int Facet_Del(Layer* layer, int index, int shrink);
VELMORA_EXPORT int Facet_Invert(Layer* layer, int index);

#ifdef __cplusplus
}
#endif
