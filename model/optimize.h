// Whole-model clean-up: merging the nodes of each layer that lie within a
// tolerance (with everything that refers to them), and moving the origin of
// the model space.
#pragma once

#include <stdint.h>

#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    OPTIMIZE_COMMAND = CMD_OPTIMIZE_MODEL,
    CHANGE_ORIGIN_COMMAND = CMD_CHANGE_ORIGIN,
    CENTER_ORIGIN_COMMAND = CMD_CENTER_ORIGIN
};

// Merge distance in model units, per axis; set by the command's dialog.
extern float flOptimizeTolerance;

// Merges close nodes in every layer that takes part and drops what became
// degenerate or duplicate. withUndo 1 registers the layers first (a refusal
// changes nothing and returns 1). 0 when the user broke off: the layers done
// so far, and the one in progress, are consistent but stay changed.
int Model_Optimize(int withUndo);

// Command 393 once the tolerance is set: clears the selections, optimises
// with undo, then brings the view up to date; a break-off undoes what was
// done. 0 when the user broke off.
int Model_OptimizeRun(void);

// Computes the merge of a node array without touching it: table[k] receives
// the new index of node k (kept nodes are numbered in order, a merged node
// takes the first kept node within `tolerance` on all three axes). Linear in
// the node count (a grid of cells four times the tolerance). Returns the number of
// kept nodes, or -1 when memory runs out.
int Optimize_MergeTable(const Node* nodes, int count, float tolerance, int32_t* table);

// Moves the origin to (x, y, z), or to the centre of the shown geometry with
// barycentre 1, in every shown unlocked layer with nodes; registered for undo.
// 0 when the user refused the registration.
int Model_ChangeOriginTo(float x, float y, float z, int barycentre);
// Command 528 once the user chose the new origin: moves it, then brings the
// view up to date, or with barycentre 1 has the main window centre the view
// on it (command 358). 0 when the user refused the registration.
int Model_ChangeOriginRun(float x, float y, float z, int barycentre);

#ifdef __cplusplus
}
#endif
