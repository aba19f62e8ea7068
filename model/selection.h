// The node selection of every layer (with its facet and dimension twins when
// they are cleared or drawn together), the global selection settings, the
// deletion of selected nodes and the renumbering of selections after nodes go.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_model.h"

#ifdef __cplusplus
extern "C" {
#endif

// What a click, a region or select-all selects.
enum { SELECT_NODES = 0, SELECT_FACETS = 1, SELECT_COTATIONS = 2, SELECT_OBJECTS = 3, SELECT_CURVES = 4 };

// iAutoSelectFlags bits.
enum {
    AUTOSELECT_ON = 0x1,
    AUTOSELECT_NODES = 0x2,
    AUTOSELECT_FACETS = 0x4,
    AUTOSELECT_CURVES = 0x8,
    AUTOSELECT_OBJECTS = 0x10,
    AUTOSELECT_COTATIONS = 0x20
};

extern int iSelectMode;        // SELECT_*
extern int bSelectInterLayer;  // 1: every layer that passes Layer_Ok is selectable
extern int iAutoSelectFlags;   // AUTOSELECT_* bits, 62 by default (all kinds, off)

// Grows the node selection array by n zeroed entries; the count is unchanged.
VAPI int Selection_AddNodeNb(Layer* layer, int n);
// Adds one node (-1: the last node). With checkDup an already selected node is
// removed when toggle is 1 and left alone otherwise. With noAlloc the caller
// reserved the room with Selection_AddNodeNb. 0 when the array cannot grow.
VAPI int Selection_AddNode(Layer* layer, int node, int noAlloc, int toggle, int checkDup);
// Selection_AddNode for each of count nodes in turn, with the same result
// list, in time linear in the list and the nodes rather than their product.
// Stops at the first node out of range (the earlier ones stay applied) and
// returns 0; a failed growth returns 0 and leaves the list as it was.
int Selection_AddNodes(Layer* layer, const int* nodes, int count, int toggle, int checkDup);
// Clears the node, facet and dimension selections of a layer, or of every
// layer of the range when layer is null. Draws nothing.
VAPI void Selection_Free(Layer* layer);
// Deletes the selected nodes of every editable layer with what hangs on them.
VAPI void Selection_Del(void);

// Rewrites the node selection through a renumbering table (new index per old
// node, INT_MAX for a deleted node): deleted entries go, the others keep
// their order. Node deletion calls it last, after the other remaps.
void Selection_RenumberNodes(Layer* layer, const int* newIndex);
int Selection_RemapNodes(Layer* layer, const int* newIndex);
// 1 when some entry of the list (top two bits masked off) maps to another value.
int Selection_IsRemapNeeded(const int32_t* list, int count, const int* newIndex);

// 1 when the layer may take part in a selection: the current layer, or any
// layer passing Layer_Ok while inter-layer selection is on.
int Selection_IsLayerSelectable(const Layer* layer);
// Clears the three selections of every layer that is no longer selectable.
void Selection_ClearIneligible(int redraw);
// 1 when no layer of the range has a selected node.
int Selection_IsEmpty(void);
// Commands 379 to 383: erases the marks, clears the facet and dimension
// selections (the node selection stays), sets the kind and shows the marks;
// the facets kind first selects the facets whose nodes are all selected.
void Selection_SetMode(int mode);
// Commands 369 and 384.
void Selection_ToggleInterLayer(void);
void Selection_ToggleAutoSelect(void);

#ifdef __cplusplus
}

#include <cstdint>
#include <vector>

// Selection_AddNode for many nodes of one layer in a row. Once the list is
// longer than a few entries, every listed node carries a mark (its first
// place in the list), so each add knows at once whether its node is listed
// instead of searching the list: n adds cost n, not n times the list.
// Entries toggled off stay in the layer's list, still valid node indices,
// until Flush (or the end of the run) closes their gaps in one pass; the
// list is then exactly what the same calls to Selection_AddNode leave. Nodes
// appended to the layer are welcome meanwhile; nothing else may change the
// node selection or renumber the nodes during the run.
class SelectionRun {
  public:
    explicit SelectionRun(Layer* layer) : layer_(layer) {}
    ~SelectionRun() { Flush(); }
    SelectionRun(const SelectionRun&) = delete;
    SelectionRun& operator=(const SelectionRun&) = delete;

    // As Selection_AddNode(layer, node, noAlloc, toggle, checkDup).
    int Add(int node, int noAlloc, int toggle, int checkDup);
    // Whether the node is listed (and not toggled off), as Node_FindInSelection finds it.
    bool Listed(int node);
    void Flush();

  private:
    static constexpr int kSearchedLength = 32;  // a shorter list is searched, as Selection_AddNode does
    int FirstSlot(int node);
    void Catch();
    void Link(int slot);

    Layer* layer_;
    bool marked_ = false;
    std::vector<int32_t> first_;  // node -> its first live place in the list, -1 none
    std::vector<int32_t> next_;   // place -> the next live place of the same node, -1 none
    std::vector<uint8_t> gone_;   // place -> toggled off, waiting for Flush
    std::vector<int32_t> stray_;  // places holding an index past the layer's nodes
    int seen_ = 0;                // places of the list the marks cover
    int gaps_ = 0;
};
#endif
