// The model interface the executable exports to its plug-ins: the layer table
// and its records, and the functions that create and grow them. Plug-ins
// resolve these names in the executable at load time; all use C linkage.
#pragma once

#include "model/types.h"
#include "platform/wintypes.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- memory and small utilities ----------------------------------------------
// Allocates (old size 0), resizes (new bytes zeroed unless old size is -1) or
// frees (new size 0) the block held in *ppBlock. 1 on success; 0 after a
// warning box, with *ppBlock unchanged.
VAPI int AllocPtr2_(void* ppBlock, int oldSize, int newSize, const char* file, int line);
// A string-table text in one of five rotating buffers.
VAPI char* LS(int id);
// Dispatches every queued message without waiting; returns 0.
VAPI int KillTime(void);
// 1 and *value when text is a plain decimal number, else 0 with *value untouched.
VAPI int MyAtof(const char* text, float* value);

// ---- layer table ---------------------------------------------------------------
VAPI extern Layer** pLayer;  // slots 0..4 internal layers, then the user layers
VAPI extern Layer* pLayerCur;
VAPI extern int iFirstLayer;
VAPI extern int iLastLayer;
extern int iNbLayer;

VAPI Layer* Layer_Create(int num, int beep);
VAPI void Layer_Delete(Layer* layer);
VAPI int Layer_FindNewNum(int num);
VAPI Layer* Layer_GetPtr(int num);
VAPI int Layer_ChangeCur(Layer* layer, int redraw);
void Layer_HandleDispose(Layer* layer);
VAPI int Layer_IsLocked(const Layer* layer);
int Layer_Ok(const Layer* layer);
int Layer_GetLayersMaxNode(void);

// ---- nodes ---------------------------------------------------------------------
VAPI int Node_AddNb(Layer* layer, int n);
VAPI int Node_Add(Layer* layer, float x, float y, float z, int n1, int n2, int n3, int n4, int noGrow);

// ---- segments ------------------------------------------------------------------
VAPI int Vector_AddNb(Layer* layer, int n);
VAPI int Vector_Add(Layer* layer, int a, int b, int draw, HDC dc, int reuse, int noGrow);
// Four neighbours per node (-1 free), every segment once; the caller frees the
// table with AllocPtr2_. Null when some node cannot take its segments.
VAPI int* Vector_OldFashionVectorMakeTable(int slot);
VAPI int Vector_OldFashionVectorFindPlace(int* table, int node, int neighbour, int depth);

// ---- facets --------------------------------------------------------------------
VAPI int Facet_AddNb(Layer* layer, int n);
int Facet_AddNbByNum(int slot, int n);
// Appends a facet of n nodes: n0..n3 inline for 3 or 4 nodes, else the list
// (allocated with AllocPtr2_), which the facet takes over.
VAPI int Facet_Add(Layer* layer, int setColor, int color, int n, int n0, int n1, int n2, int n3, int32_t* list,
                   int alreadyGrown, int reverse);
VAPI int Facet_Del(Layer* layer, int index, int shrink);
VAPI int Facet_Invert(Layer* layer, int index);

#ifdef __cplusplus
}
#endif
