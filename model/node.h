// Nodes: appending them (with segments to neighbours), deleting one with the
// renumbering of everything that refers to nodes, and their stored form.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { NODE_STORED_SIZE = 24 };

// Node_Add without neighbours, then projects the node, draws its mark (on dc,
// or on the drawing window when null) and selects it. 1 when all succeeded.
int Node_AddInteractive(Layer* layer, float x, float y, float z, HDC dc);
// Deletes node k; segments, facets, objects, dimensions and the selections
// follow through one renumbering table. 0 for a bad index or when memory runs out.
int Node_Delete(Layer* layer, int k);
// Applies a renumbering table (new index per old node, NODE_NONE for a
// deleted one) to an int list in place, dropping deleted entries; returns the
// new count.
int Node_RemapList(int32_t* list, int count, const int* newIndex, int nbOldNode);
void Node_ClearSelection(Layer* layer);
int Node_FindInSelection(int slot, int node, int* position);

void Node_ToStored(const Node* node, uint8_t out[NODE_STORED_SIZE]);
void Node_FromStored(Node* node, const uint8_t in[NODE_STORED_SIZE]);

#ifdef __cplusplus
}
#endif
