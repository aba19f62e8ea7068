// The node selection: an ordered list of node indices per layer, whose first
// entry is the reference node of some operations. Its marks are drawn by
// inversion, so every change is bracketed by two drawings of the selection.
#include "model/selection.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <unordered_map>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/facetselect.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/utils.h"
#include "model/vector.h"

// Each layer's list is an allocator block plus a count, edited by single adds, by a batch, or
// through SelectionRun, which indexes a long list by node instead of searching it each time. All
// three append new nodes at the end and keep the survivors' order when toggling removes one.
// SelectionRun only marks removals once it is indexing, so its Flush must run before other code
// reads the list. Deletion builds one old-to-new index table, with INT_MAX for a removed node, and
// hands it to the lists that refer to nodes.
int iSelectMode = SELECT_NODES;
// At 1, layers other than the current one can be selected in if Layer_Ok returns 1; at 0 only
// pLayerCur can.
int bSelectInterLayer = 1;
int iAutoSelectFlags = 62;

namespace {

// Shrinks or frees an int list to `count` entries; the list stays valid when
// shrinking fails (the allocator has already told the user).
void ShrinkList(int32_t** list, int oldCount, int count)
{
    if (!*list)
        return;
    // An empty list gives up its block altogether; oldCount serves only as the old size here.
    if (count <= 0) {
        ALLOCPTR(list, oldCount * 4, 0);
        return;
    }
    if (count < oldCount)
        ALLOCPTR(list, -1, count * 4);
}

// Pointer and count are reset together, even without a block, so the count never promises entries
// that are gone.
void FreeList(int32_t** list, int32_t* count)
{
    if (*list)
        ALLOCPTR(list, *count * 4, 0);
    *list = nullptr;
    *count = 0;
}

}  // namespace

extern "C" int Selection_AddNodeNb(Layer* layer, int n)
{
    if (!layer || n < 0)
        return 0;
    if (n == 0)
        return 1;
    // Sizes are computed in 64 bits because the allocator takes int byte counts: 536,870,911
    // entries still fit, one more is refused.
    int64_t oldBytes = int64_t(layer->iNbSelection) * 4;
    int64_t newBytes = oldBytes + int64_t(n) * 4;
    if (newBytes > INT_MAX)
        return 0;
    // Room is counted from the count: a reservation not yet used is reused.
    if (!layer->pSelection)
        return ALLOCPTR(&layer->pSelection, 0, int(newBytes));
    return ALLOCPTR(&layer->pSelection, int(oldBytes), int(newBytes));
}

extern "C" int Selection_AddNode(Layer* layer, int node, int noAlloc, int toggle, int checkDup)
{
    if (!layer)
        return 0;
    // -1 stands for the layer's last node. In a layer without nodes it stays -1 and the range test
    // refuses it.
    if (node == -1)
        node = layer->iNbNode - 1;
    if (node < 0 || node >= layer->iNbNode)
        return 0;

    // Toggling works only with the duplicate check on; without it the node is appended even if
    // already listed. Only the first occurrence is removed: toggling 9 in 4, 9, 6 leaves 4, 6.
    if (checkDup == 1) {
        for (int i = 0; i < layer->iNbSelection; i++) {
            if (layer->pSelection[i] != node)
                continue;
            if (toggle == 1) {
                int count = layer->iNbSelection;
                std::memmove(layer->pSelection + i, layer->pSelection + i + 1, size_t(count - i - 1) * 4);
                layer->iNbSelection = count - 1;
                ShrinkList(&layer->pSelection, count, count - 1);
            }
            return 1;
        }
    }
    if (layer->iNbSelection < 0)
        return 0;
    // A caller that reserved too little (or nothing) gets the room here rather
    // than a write past the end of the list.
    bool reserved =
        noAlloc && layer->pSelection && AllocPtr_Capacity(layer->pSelection) >= (int64_t(layer->iNbSelection) + 1) * 4;
    if (!reserved && !ALLOCROOMFORONE(&layer->pSelection, layer->iNbSelection, 4))
        return 0;
    layer->pSelection[layer->iNbSelection++] = node;
    return 1;
}

// Edits go to a private copy that is written back at the end, so a whole batch costs at most one
// resize and no shifting per removal. An invalid node stops the batch and makes the result 0, but
// the nodes handled before it are still applied.
extern "C" int Selection_AddNodes(Layer* layer, const int* nodes, int count, int toggle, int checkDup)
{
    if (!layer || count < 0 || (count > 0 && !nodes) || layer->iNbSelection < 0)
        return 0;
    const int oldCount = layer->iNbSelection;
    // Removed entries leave a hole until the end, so the survivors keep the
    // order one-by-one removal would give them.
    constexpr int32_t kHole = -1;
    std::vector<int32_t> list(layer->pSelection, layer->pSelection + oldCount);
    // node -> its first live slot (the one a search finds); a node listed
    // twice by adds without the check chains on to its next slot.
    constexpr size_t kNone = SIZE_MAX;
    std::unordered_map<int32_t, size_t> where;
    std::vector<size_t> nextSame;
    if (checkDup == 1) {
        where.reserve(size_t(oldCount) + size_t(count));
        nextSame.assign(list.size(), kNone);
        // Going backwards leaves each node pointing at its lowest slot, with later ones chained
        // behind. For 5, 8, 5 node 5 maps to slot 0 and nextSame[0] is 2.
        for (size_t i = list.size(); i-- > 0;) {
            auto [it, fresh] = where.try_emplace(list[i], i);
            if (!fresh) {
                nextSame[i] = it->second;
                it->second = i;
            }
        }
    }
    bool removed = false;
    int result = 1;
    for (int k = 0; k < count; k++) {
        int node = nodes[k] == -1 ? layer->iNbNode - 1 : nodes[k];
        if (node < 0 || node >= layer->iNbNode) {
            result = 0;
            break;
        }
        if (checkDup == 1) {
            auto it = where.find(node);
            if (it != where.end()) {
                if (toggle == 1) {
                    size_t slot = it->second;
                    list[slot] = kHole;
                    removed = true;
                    // Slots appended by this batch lie past nextSame; they have no twin, since a
                    // node is appended under the check only when it was not found.
                    size_t next = slot < nextSame.size() ? nextSame[slot] : kNone;
                    if (next == kNone)
                        where.erase(it);
                    else
                        it->second = next;
                }
                continue;
            }
            where.emplace(node, list.size());
        }
        list.push_back(node);
    }
    if (removed)
        list.erase(std::remove(list.begin(), list.end(), kHole), list.end());

    const int newCount = int(list.size());
    // With nothing removed, an empty result means the list was empty before, so any block already
    // reserved is kept for later adds.
    if (newCount == 0) {
        if (removed)
            FreeList(&layer->pSelection, &layer->iNbSelection);
        return result;
    }
    if (int64_t(newCount) * 4 > INT_MAX)
        return 0;
    if (newCount > oldCount || !layer->pSelection) {
        // An earlier Selection_AddNodeNb may have reserved enough already, in which case the block
        // is used as it is.
        if (AllocPtr_Capacity(layer->pSelection) < newCount * 4 &&
            !ALLOCPTR(&layer->pSelection, layer->pSelection ? oldCount * 4 : 0, newCount * 4))
            return 0;
    } else if (newCount < oldCount) {
        // Shrinking before the copy is fine: the block holds newCount entries whether or not the
        // shrink succeeds.
        ShrinkList(&layer->pSelection, oldCount, newCount);
    }
    std::memcpy(layer->pSelection, list.data(), size_t(newCount) * 4);
    layer->iNbSelection = newCount;
    return result;
}

// Chains the slot behind the others of the same node: first_ holds the lowest slot and next_ leads
// to the following one. Slots must arrive in rising order, as Catch passes them, or the head would
// no longer be the first occurrence.
void SelectionRun::Link(int slot)
{
    if (next_.size() <= size_t(slot)) {
        next_.resize(size_t(slot) + 1, -1);
        gone_.resize(size_t(slot) + 1, 0);
    }
    next_[size_t(slot)] = -1;
    gone_[size_t(slot)] = 0;
    const int32_t node = layer_->pSelection[slot];
    if (node < 0)
        return;  // no search for a node finds it
    if (node >= layer_->iNbNode) {
        stray_.push_back(slot);  // not a node yet: kept aside rather than marked
        return;
    }
    if (size_t(node) >= first_.size())
        first_.resize(size_t(layer_->iNbNode), -1);
    // Pointing at the link rather than the slot lets one assignment fill either an empty first_
    // entry or the tail's next_.
    int32_t* at = &first_[size_t(node)];
    while (*at >= 0)  // a node listed twice by adds without the check
        at = &next_[size_t(*at)];
    *at = slot;
}

// Brings the index up to date with entries appended since the last call, including those added
// directly to the layer. It relies on the slots below seen_ keeping their contents and places.
void SelectionRun::Catch()
{
    if (layer_->iNbSelection < seen_) {  // cleared behind the run's back: start again
        first_.clear();
        next_.clear();
        gone_.clear();
        stray_.clear();
        seen_ = 0;
        gaps_ = 0;
    }
    for (; seen_ < layer_->iNbSelection; ++seen_)
        Link(seen_);
}

// Short lists are searched directly; from kSearchedLength entries on, the index is used, and this
// function never goes back to searching. Entries marked as gone are not found through the index.
int SelectionRun::FirstSlot(int node)
{
    if (!marked_ && layer_->iNbSelection >= kSearchedLength)
        marked_ = true;
    if (!marked_) {
        for (int i = 0; i < layer_->iNbSelection; i++)
            if (layer_->pSelection[i] == node)
                return i;
        return -1;
    }
    Catch();
    int slot = size_t(node) < first_.size() ? first_[size_t(node)] : -1;
    // A stray entry may have become a valid node since it was set aside, and may stand before the
    // chained one, so the lower slot wins.
    for (int s : stray_)
        if (!gone_[size_t(s)] && layer_->pSelection[s] == node && (slot < 0 || s < slot))
            slot = s;
    return slot;
}

int SelectionRun::Add(int node, int noAlloc, int toggle, int checkDup)
{
    if (!layer_)
        return 0;
    if (node == -1)
        node = layer_->iNbNode - 1;
    if (node < 0 || node >= layer_->iNbNode)
        return 0;
    if (checkDup == 1) {
        const int slot = FirstSlot(node);
        if (slot >= 0) {
            if (toggle != 1)
                return 1;
            if (!marked_)  // a short list: removed as Selection_AddNode removes it
                return Selection_AddNode(layer_, node, noAlloc, 1, 1);
            // The slot found is the chain's head unless it is a stray, so removal just moves the
            // head to the next occurrence. A stray is in no chain and needs only the mark below.
            if (size_t(node) < first_.size() && first_[size_t(node)] == slot)
                first_[size_t(node)] = next_[size_t(slot)];
            // The entry stays in the list and in its count until Flush; moving the others now
            // would make the slots in the index wrong.
            gone_[size_t(slot)] = 1;
            gaps_++;
            return 1;
        }
    }
    // The duplicate question is settled, so the plain append skips a second search. The next Catch
    // indexes the new slot.
    return Selection_AddNode(layer_, node, noAlloc, 0, 0);
}

// Unlike Add, -1 does not mean the last node here: it is simply not listed.
bool SelectionRun::Listed(int node) { return layer_ && node >= 0 && FirstSlot(node) >= 0; }

void SelectionRun::Flush()
{
    if (!layer_ || gaps_ == 0)
        return;
    // gone_ must cover every slot before the loop reads it. If the list was cleared meanwhile,
    // this also drops the old marks, so that new entries are not removed by mistake.
    Catch();
    int kept = 0;
    // Survivors slide down in order: 4, 9, 6 with slot 1 gone becomes 4, 6.
    for (int i = 0; i < layer_->iNbSelection; i++)
        if (!gone_[size_t(i)])
            layer_->pSelection[kept++] = layer_->pSelection[i];
    // Removal one by one shrinks the list to its count, and frees it when
    // the last entry goes.
    ShrinkList(&layer_->pSelection, layer_->iNbSelection, kept);
    layer_->iNbSelection = kept;
    // The entries have moved, so the index is thrown away and the next Catch builds it again from
    // slot 0.
    first_.clear();
    next_.clear();
    gone_.clear();
    stray_.clear();
    seen_ = 0;
    gaps_ = 0;
}

// Drops the node, facet and cotation selections together, for one layer or, given null, for every
// layer present.
extern "C" void Selection_Free(Layer* layer)
{
    auto clear = [](Layer* l) {
        FreeList(&l->pSelection, &l->iNbSelection);
        FreeList(&l->pFacetSelection, &l->iNbFacetSelection);
        FreeList(&l->pCotationSelection, &l->iNbCotationSelection);
    };
    if (layer) {
        clear(layer);
    } else {
        for (int i = iFirstLayer; i <= iLastLayer; i++)
            if (pLayer[i])
                clear(pLayer[i]);
    }
    ObjectManager_ResetNeeded(4);
}

// The mask strips the flag bits that a facet list may carry beside the node index. A removed node,
// given as INT_MAX, counts as a change too. newIndex must cover every masked index, as no range is
// checked.
int Selection_IsRemapNeeded(const int32_t* list, int count, const int* newIndex)
{
    for (int i = 0; i < count; i++) {
        int32_t node = int32_t(uint32_t(list[i]) & FACET_NODE_MASK);
        if (newIndex[node] != node)
            return 1;
    }
    return 0;
}

// Compacts in place, which works because kept never passes i. With 5 going to 4, 2 removed and 7
// going to 6, the list 5, 2, 7 becomes 4, 6. Order is preserved, so the reference node stays first
// unless it was removed. Entries must be valid indices into newIndex.
int Selection_RemapNodes(Layer* layer, const int* newIndex)
{
    if (!layer || layer->iNbSelection == 0 || !layer->pSelection)
        return 1;
    int kept = 0;
    int count = layer->iNbSelection;
    for (int i = 0; i < count; i++) {
        int to = newIndex[layer->pSelection[i]];
        if (to != INT_MAX)
            layer->pSelection[kept++] = to;
    }
    layer->iNbSelection = kept;
    if (kept != count)
        ShrinkList(&layer->pSelection, count, kept);
    return 1;
}

void Selection_RenumberNodes(Layer* layer, const int* newIndex) { Selection_RemapNodes(layer, newIndex); }

int Selection_IsLayerSelectable(const Layer* layer)
{
    if (!layer)
        return 0;
    // The current layer passes without Layer_Ok being asked.
    if (layer == pLayerCur)
        return 1;
    return bSelectInterLayer == 1 && Layer_Ok(layer) == 1;
}

void Selection_ClearIneligible(int redraw)
{
    bool erased = false;
    bool cleared = false;
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        if (!layer)
            continue;
        int ok = Layer_Ok(layer);
        // A layer loses its selections when Layer_Ok gives 0, even the current one, or when it
        // gives 1 while selection is confined to the current layer and this is another. Any other
        // value keeps them.
        if (ok != 0 && !(ok == 1 && bSelectInterLayer == 0 && layer != pLayerCur))
            continue;
        if (!layer->iNbSelection && !layer->iNbFacetSelection && !layer->iNbCotationSelection)
            continue;
        // The old marks can be erased only while every list still exists, so this comes before the
        // first release. Drawing again at each later layer would invert the remaining marks back
        // on.
        if (redraw == 1 && !erased) {
            Model_Hooks().drawSelection();
            erased = true;
        }
        FreeList(&layer->pSelection, &layer->iNbSelection);
        FreeList(&layer->pFacetSelection, &layer->iNbFacetSelection);
        FreeList(&layer->pCotationSelection, &layer->iNbCotationSelection);
        cleared = true;
    }
    if (redraw == 1 && cleared)
        Model_Hooks().drawSelection();
}

int Selection_IsEmpty(void)
{
    for (int i = iFirstLayer; i <= iLastLayer; i++)
        if (pLayer[i] && pLayer[i]->iNbSelection > 0)
            return 0;
    return 1;
}

// ---- selection kind and settings ---------------------------------------------------------

void Selection_SetMode(int mode)
{
    // An unknown mode changes nothing and draws nothing.
    if (mode < SELECT_NODES || mode > SELECT_CURVES)
        return;
    Model_Hooks().drawSelection();
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        if (!layer)
            continue;
        FreeList(&layer->pFacetSelection, &layer->iNbFacetSelection);
        FreeList(&layer->pCotationSelection, &layer->iNbCotationSelection);
    }
    // The node selection survives the change of mode, so the facet selection can be derived from
    // it after the old one is freed.
    if (mode == SELECT_FACETS)
        Facet_CreateSelectionWithNodeSelection();
    // Set between the two drawings: the first runs under the old mode, the second under the new
    // one.
    iSelectMode = mode;
    Model_Hooks().drawSelection();
}

void Selection_ToggleInterLayer(void) { bSelectInterLayer = bSelectInterLayer ? 0 : 1; }

void Selection_ToggleAutoSelect(void) { iAutoSelectFlags ^= AUTOSELECT_ON; }

// ---- deletion -----------------------------------------------------------------------------

namespace {

// Removes the selected nodes by sliding the others down, then renumbers what refers to them. With
// 5 nodes and 1 and 3 selected, the table becomes 0, INT_MAX, 1, INT_MAX, 2. A node listed twice
// is just marked twice.
void DeleteSelectedNodes(Layer* layer)
{
    int nbOld = layer->iNbNode;
    std::vector<int> table(size_t(nbOld), 0);
    for (int i = 0; i < layer->iNbSelection; i++) {
        int n = layer->pSelection[i];
        if (n >= 0 && n < nbOld)
            table[size_t(n)] = INT_MAX;
    }
    int kept = 0;
    for (int i = 0; i < nbOld; i++) {
        if (table[size_t(i)] == INT_MAX)
            continue;
        table[size_t(i)] = kept;
        // kept never exceeds i, so no node is overwritten before it has been moved. The camera
        // cache (three 4-byte values per node) and the marks move in step, or they would describe
        // other nodes.
        layer->pNode[kept] = layer->pNode[i];
        if (layer->pCameraCache)
            std::memmove(layer->pCameraCache + 3 * kept, layer->pCameraCache + 3 * i, 12);
        if (layer->pNodeMark)
            layer->pNodeMark[kept] = layer->pNodeMark[i];
        kept++;
    }
    layer->iNbNode = kept;
    ALLOCPTR(&layer->pNode, -1, kept * int(sizeof(Node)));
    if (layer->pExtraPoint) {
        // Rebuilt by the next projection.
        ALLOCPTR(&layer->pExtraPoint, 0, 0);
        layer->iNbExtraPoint = 0;
    }
    // These lists still hold the old indices; all must get this same table, once each, to agree
    // with the compacted node array.
    Vector_RemapNodes(layer, table.data(), -1);
    Facet_RemapNodes(layer, table.data(), -1);
    Object_RemapNodesWithin(layer, table.data(), nbOld, -1);
    Model_Hooks().cotationRemapNodes(layer, table.data(), -1);
    if (layer->pSavedSelection) {
        layer->iNbSavedSelection =
            Node_RemapList(layer->pSavedSelection, layer->iNbSavedSelection, table.data(), nbOld);
        if (layer->iNbSavedSelection == 0)
            ALLOCPTR(&layer->pSavedSelection, 0, 0);
    }
    // Every valid entry named a node that is now gone, so the selection is freed, not renumbered.
    FreeList(&layer->pSelection, &layer->iNbSelection);
}

}  // namespace

extern "C" void Selection_Del(void)
{
    for (int i = iFirstLayer; i <= iLastLayer; i++) {
        Layer* layer = pLayer[i];
        if (!layer || layer->iNbSelection == 0 || Layer_IsLocked(layer))
            continue;
        // Every node selected: nothing survives, so nothing is renumbered.
        std::vector<uint8_t> selected(size_t(std::max(layer->iNbNode, 0)), 0);
        // Distinct nodes are counted because the list can hold repeats: 0, 0, 1 in a layer of 3
        // nodes has three entries but must not count as everything selected.
        int distinct = 0;
        for (int k = 0; k < layer->iNbSelection; k++) {
            int n = layer->pSelection[k];
            if (n >= 0 && n < layer->iNbNode && !selected[size_t(n)]) {
                selected[size_t(n)] = 1;
                distinct++;
            }
        }
        if (distinct == layer->iNbNode)
            Layer_HandleDispose(layer);
        else
            DeleteSelectedNodes(layer);
        // Runs after either kind of deletion, since the removed nodes may have set the layer's
        // bounds.
        Model_CalculLayerExtrema(layer);
        Layer_ShowNodeCount();
    }
}
