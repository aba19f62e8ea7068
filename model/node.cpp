// Nodes of a layer. Everything else refers to nodes by index, so deleting a
// node renumbers segments, facets, objects, dimensions and selections through
// one table, in that order.
#include "model/node.h"

#include <cstring>

#include "model/alloc.h"
#include "model/camera.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"

namespace {

// Kept as int so that products with iNbNode stay signed instead of turning into size_t arithmetic.
constexpr int kNodeBytes = static_cast<int>(sizeof(Node));

void FreeCameraCache(Layer* layer)
{
    if (layer->pCameraCache)
        ALLOCPTR(&layer->pCameraCache, 0, 0);
}

}  // namespace

extern "C" {

// Makes room for n more nodes but leaves iNbNode as it is. Node_Add with noGrow set can then fill
// that room one node at a time.
int Node_AddNb(Layer* layer, int n)
{
    if (!layer || n < 0 || layer->iNbNode < 0)
        return 0;
    if (!ALLOCGROWRECORDS(&layer->pNode, layer->iNbNode, n, kNodeBytes))
        return 0;
    FreeCameraCache(layer);
    return 1;
}

// A return of 0 has two meanings: nothing was appended, or the node was appended but a segment to
// a neighbour failed. Compare iNbNode before and after to tell them apart.
int Node_Add(Layer* layer, float x, float y, float z, int n1, int n2, int n3, int n4, int noGrow)
{
    if (!layer || layer->iNbNode < 0)
        return 0;
    // With 10 nodes of 24 bytes, the capacity must be at least 11 * 24 = 264 bytes.
    if (noGrow) {
        // The caller promised room for one more node: hold it to that.
        if (AllocPtr_Capacity(layer->pNode) < (layer->iNbNode + 1) * kNodeBytes)
            return 0;
        FreeCameraCache(layer);
    } else {
        if (!ALLOCROOMFORONE(&layer->pNode, layer->iNbNode, kNodeBytes))
            return 0;
        FreeCameraCache(layer);
    }
    // Taken only after any growth, since growing may move the array and leave an earlier pointer
    // dangling.
    Node* node = &layer->pNode[layer->iNbNode];
    node->x = x;
    node->y = y;
    node->z = z;
    node->sx = node->sy = 0.0f;
    node->uFlags = 0;
    // Counted before the segments are made, so that self is already a valid index when Vector_Add
    // receives it.
    ++layer->iNbNode;
    int self = layer->iNbNode - 1;
    int ok = 1;
    const int neighbours[4] = {n1, n2, n3, n4};
    // One failed segment does not stop the others: the remaining neighbours are still tried.
    for (int neighbour : neighbours)
        if (neighbour != NODE_NONE && Vector_Add(layer, self, neighbour, 0, nullptr, 0, noGrow) < 0)
            ok = 0;
    return ok;
}

int Node_AddInteractive(Layer* layer, float x, float y, float z, HDC dc)
{
    if (!Node_Add(layer, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0))
        return 0;
    Model_GetScreenCoord(&layer->pNode[layer->iNbNode - 1], nullptr, Model_DrawRect());
    Model_Hooks().drawNodeMark(layer, -1, dc);
    return Selection_AddNode(layer, -1, 0, 0, 0) ? 1 : 0;
}

// Entries outside the table are dropped too, and the order of the rest is kept. With the table {0,
// 1, NODE_NONE, 2, 3}, the list {4, 1, 2} becomes {3, 1} and 2 is returned.
int Node_RemapList(int32_t* list, int count, const int* newIndex, int nbOldNode)
{
    if (!list || count <= 0)
        return 0;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        int old = list[i];
        if (old < 0 || old >= nbOldNode || newIndex[old] == NODE_NONE)
            continue;
        // kept never runs ahead of i, so no entry is overwritten before it has been read.
        list[kept++] = newIndex[old];
    }
    return kept;
}

int Node_Delete(Layer* layer, int k)
{
    if (!layer || k < 0 || k >= layer->iNbNode)
        return 0;
    // Done first, while slot k still holds the screen position of the node being deleted.
    if (Layer_Ok(layer) && Model_DrawWindow()) {
        int x = Model_TruncToInt(layer->pNode[k].sx), y = Model_TruncToInt(layer->pNode[k].sy);
        RECT around = {x - 3, y - 3, x + 3, y + 3};
        InvalidateRect(Model_DrawWindow(), &around, FALSE);
    }
    if (layer->iNbNode == 1) {
        Layer_HandleDispose(layer);
    } else {
        int nbOld = layer->iNbNode;
        int* table = nullptr;
        // Allocated before any node moves, so running out of memory here leaves the nodes and
        // their references unchanged.
        if (!ALLOCPTR(&table, 0, nbOld * 4))
            return 0;
        // For five nodes and k = 2 the loop gives {0, 1, 1, 2, 3}; the line after it turns entry 2
        // into NODE_NONE.
        for (int i = 0; i < nbOld; ++i)
            table[i] = i < k ? i : i - 1;
        table[k] = NODE_NONE;

        std::memmove(&layer->pNode[k], &layer->pNode[k + 1], static_cast<size_t>(nbOld - k - 1) * sizeof(Node));
        --layer->iNbNode;
        // Shrinks only after the move, or the last record would be cut off. At least one node
        // remains in this branch, so the size is never zero.
        ALLOCPTR(&layer->pNode, -1, layer->iNbNode * kNodeBytes);
        FreeCameraCache(layer);
        // The marks run parallel to the nodes, one int32_t each, and must shift by the same step.
        if (layer->pNodeMark)
            std::memmove(&layer->pNodeMark[k], &layer->pNodeMark[k + 1],
                         static_cast<size_t>(nbOld - k - 1) * sizeof(int32_t));

        Vector_RemapNodes(layer, table, -1);
        Facet_RemapNodes(layer, table, -1);
        // The table is indexed by old numbers and iNbNode is already one lower, so the old count
        // is passed along. An object left without nodes by this is deleted.
        Object_RemapNodesWithin(layer, table, nbOld, -1);
        Model_Hooks().cotationRemapNodes(layer, table, -1);
        Selection_RenumberNodes(layer, table);
        if (layer->pSavedSelection) {
            layer->iNbSavedSelection = Node_RemapList(layer->pSavedSelection, layer->iNbSavedSelection, table, nbOld);
            if (layer->iNbSavedSelection == 0)
                ALLOCPTR(&layer->pSavedSelection, 0, 0);
        }
        ALLOCPTR(&table, 0, 0);
    }
    Model_CalculLayerExtrema(layer);
    Layer_ShowNodeCount();
    return 1;
}

// A null layer clears the selection of the whole range from iFirstLayer to iLastLayer.
void Node_ClearSelection(Layer* layer)
{
    auto clear = [](Layer* l) {
        if (l->pSelection)
            ALLOCPTR(&l->pSelection, 0, 0);
        l->iNbSelection = 0;
    };
    if (layer) {
        clear(layer);
    } else if (pLayer) {
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            clear(pLayer[i]);
    }
    ObjectManager_ResetNeeded(4);
}

// Gives the first match; *position is left untouched when the node is not found.
int Node_FindInSelection(int slot, int node, int* position)
{
    if (!pLayer || slot < 0 || slot > iLastLayer)
        return 0;
    const Layer* layer = pLayer[slot];
    for (int i = 0; i < layer->iNbSelection; ++i) {
        if (layer->pSelection[i] == node) {
            if (position)
                *position = i;
            return 1;
        }
    }
    return 0;
}

// Five 4-byte floats fill bytes 0 to 19 and the flags bytes 20 to 23. Node_FromStored reads the
// same offsets, so the two must change together.
void Node_ToStored(const Node* node, uint8_t out[NODE_STORED_SIZE])
{
    StoreFloat(out + 0, node->x);
    StoreFloat(out + 4, node->y);
    StoreFloat(out + 8, node->z);
    StoreFloat(out + 12, node->sx);
    StoreFloat(out + 16, node->sy);
    StoreUInt32(out + 20, node->uFlags);
}

void Node_FromStored(Node* node, const uint8_t in[NODE_STORED_SIZE])
{
    node->x = LoadFloat(in + 0);
    node->y = LoadFloat(in + 4);
    node->z = LoadFloat(in + 8);
    node->sx = LoadFloat(in + 12);
    node->sy = LoadFloat(in + 16);
    node->uFlags = LoadUInt32(in + 20);
}

}  // extern "C"

// Compares only the total size, 5 * 4 + 4 = 24; reordering fields of equal size would still
// compile.
static_assert(sizeof(Node) == NODE_STORED_SIZE, "a node is stored as it lies in memory");
