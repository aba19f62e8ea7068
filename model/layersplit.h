// Reworking the layers of a whole document: dropping the empty layers and
// renumbering the rest, and spreading a big layer over new layers of a
// bounded number of nodes.
#pragma once

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// Command 534: deletes every layer but 0 that has no nodes, renumbers the
// others 0, 1, 2 ... in number order and rewrites the layer numbers of the
// saved points of view and of the combinations; the undo history is cleared.
void Layer_OptimizeDocument(void);

// Copies the layer's objects, facets, segments and lone nodes into new
// hidden layers of at most maxNodes nodes each (a single item bigger than
// that gets a layer of its own), deleting from the source what went. 1 done
// (the caller deletes the source); 0 when maxNodes covers the layer, memory
// runs out, or a new layer cannot be made (then the source keeps whatever
// has not gone yet, so nothing is lost).
int Layer_Ventiler(Layer* layer, int maxNodes);

// The node count the command proposes: one more than the biggest object of
// the shown layers, at most 16384.
int Layer_VentilerProposal(void);

// Command 684 after its dialog: spreads every shown layer of more than one
// node, then deletes the spread sources; layer 0 and a current layer exist
// afterwards.
void Layer_VentilerShown(int maxNodes);

#ifdef __cplusplus
}
#endif
