// Facets one by one: the facet array of a layer, adding, deleting, reversing
// and renumbering facets, inserting nodes into their edges, comparing node
// cycles, and the facet normal and centroid.
#pragma once

#include <stdint.h>

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { FACET_STORED_SIZE = 68 };

// Facet_AddNb for the layer of a pLayer slot.
int Facet_AddNbByNum(int slot, int n);

// Node count of a facet and its references (inline or own list).
int Facet_GetNbNode(const Facet* facet);
int32_t* Facet_GetNodes(Facet* facet);
const int32_t* Facet_GetNodesConst(const Facet* facet);

int Facet_AddQuad(Layer* layer, int setColor, int color, int n0, int n1, int n2, int n3, int32_t* list,
                  int alreadyGrown, int reverse, int split);
void Facet_FreeAll(Layer* layer);
int Facet_DeleteList(Layer* layer, const int* indices, int count);
// After node deletion: references go through the table (new index per old
// node, NODE_NONE for a deleted one); facets left with fewer than 3 nodes
// go. With a named facet (index >= 0) each table entry is spent once used.
int Facet_RemapNodes(Layer* layer, int* newIndex, int index);
int Facet_InsertNodeAfter(Facet* facet, int a, int b);
int Facet_EdgeStart(const Facet* facet, int a, int b);
void Facet_InsertNodeInEdge(Layer* layer, const int* facets, int count, int a, int b, int c);
void Facet_InsertNodesInEdge(Layer* layer, const int* facets, int count, const int* nodes, int nbNode, int a, int b);
int Facet_FindNodeRun(const Layer* layer, int index, int k, int n1, int n2, int n3, int n4, int* direction);
int Facet_IsSameNodeCycle(const Layer* layer, int i, int j);
int Facet_GetNormal(const Layer* layer, int index, float* x, float* y, float* z);
int Facet_GetCentroid(const Layer* layer, int index, float* x, float* y, float* z);

// A node list in the model's allocator holding the n references, for a facet
// of more than four nodes to take over; null for n <= 4 or when out of memory.
int32_t* Facet_NewNodeList(const int32_t* refs, int n);
// Gives the facet the cycle of n references, freeing its own list; `list`
// (n >= 5, from Facet_NewNodeList) becomes its own list. The caller flags
// the layer's facets as changed.
void Facet_ReplaceNodes(Facet* facet, const int32_t* refs, int n, int32_t* list);
// Trims the facet array to its count after deletions made without shrinking.
void Facet_ShrinkArray(Layer* layer);

// The stored form: fields little-endian; an own list's pointer slot is 0 and
// its references travel after the record.
void Facet_ToStored(const Facet* facet, uint8_t out[FACET_STORED_SIZE]);
void Facet_FromStored(Facet* facet, const uint8_t in[FACET_STORED_SIZE]);

#ifdef __cplusplus
}

// The node a reference names, without the edge bits kept in its high bits.
inline int Facet_RefNode(int32_t ref) { return static_cast<int>(static_cast<uint32_t>(ref) & FACET_NODE_MASK); }

// The references of facet `index` when it exists, has at least three nodes
// and every reference names a node of the layer; null otherwise, so that a
// facet with a broken reference is left alone rather than read past the nodes.
const int32_t* Facet_UsableRefs(const Layer* layer, int index, int* n);
inline int32_t* Facet_UsableRefs(Layer* layer, int index, int* n)
{
    return const_cast<int32_t*>(Facet_UsableRefs(static_cast<const Layer*>(layer), index, n));
}
#endif
