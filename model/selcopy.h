// Repeating one layer's node selection through a memory Bloc, and the
// bookkeeping that lets links and side facets find every copy of a node:
// the selection sorted by node index and each node's position in it. Also
// what the selection commands share: the layers they work on, the redraw.
#pragma once

#include <vector>

#include "sdk/velmora_model.h"

struct SelCopyState {
    int oldCount = 0;           // the layer's node count before the first copy
    std::vector<int> saved;     // the selection, sorted, before the copies
    std::vector<int> position;  // per node: its place in `saved`, or NODE_NONE
    int Count() const { return int(saved.size()); }
    bool Selected(int node) const { return node >= 0 && node < int(position.size()) && position[node] != NODE_NONE; }
    // Copy k (from 1) of the node at sorted position p.
    int CopyOf(int p, int k) const { return oldCount + (k - 1) * Count() + p; }
};

// A layer the selection commands work on: unlocked, with at least
// `minSelection` selected nodes.
bool SelCopy_Concerned(const Layer* layer, int minSelection = 1);
// Recomputes the changed model; with redraw, the drawing window is repainted.
void SelCopy_Recalc(bool redraw = true);
// Drops selection entries that name no node and duplicates, sorts the rest,
// and fills the state. False when the selection is left empty.
bool SelCopy_Begin(Layer* layer, SelCopyState* state);
// The layer's selection alone in a memory Bloc (null on failure); every other
// layer's Bloc mark is taken away first.
void* SelCopy_Write(Layer* layer);
// Reads the Bloc back into the same layer. With select, the copy replaces the
// layer's node selection. 1 on success.
int SelCopy_Read(Layer* layer, void* bloc, const struct BlocSource& source);
// Makes a selection of nodes first .. first + count - 1.
bool SelCopy_SelectRange(Layer* layer, int first, int count);
// A segment from each saved node through its copies 1 .. copies.
void SelCopy_AddLinks(Layer* layer, const SelCopyState& state, int copies, int reuse);
// One side facet a, b, c, d, or its two triangles (a, b, c), (a, c, d).
bool SelCopy_AddSideFacet(Layer* layer, int a, int b, int c, int d, int triangles, int color);
// Side facets joining the saved edges (a, b) to their copies: for each of
// the first nbVector segments with both ends saved, one per step.
void SelCopy_AddSideFacets(Layer* layer, const SelCopyState& state, int nbVector, int copies, int triangles, int color);
// The facet selection of every layer rebuilt from its node selection.
void SelCopy_RebuildFacetSelection(void);
// Point `slot` of the pick history (0 the newest) in xyz; false when the
// picker is not linked in.
bool SelCopy_PickedPoint(int slot, float* xyz);
// The current facet colour (0 when the shell does not provide one).
int SelCopy_FrontColor(void);
