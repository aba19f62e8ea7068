// Edge bits of facet references. Both bits describe the edge that starts at
// the reference; they go stale with every segment or facet change, which the
// layer's facets-changed flag tells the painters.
#include "model/facetedge.h"

#include <cstring>

#include "model/alloc.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/utils.h"
#include "model/vector.h"

namespace {

constexpr int kMaxInsertDepth = 10;

inline int32_t WithBit(int32_t ref, uint32_t bit, bool on)
{
    uint32_t u = static_cast<uint32_t>(ref);
    return static_cast<int32_t>(on ? (u | bit) : (u & ~bit));
}

// Calls visit(ref, a, b) for every edge a -> b of the facet, `ref` being the
// reference the edge starts at; false as soon as a visit returns false.
template <typename Visit> bool ForEachEdgeOf(int32_t* refs, int n, Visit&& visit)
{
    for (int i = 0; i < n; ++i)
        if (!visit(refs[i], Facet_RefNode(refs[i]), Facet_RefNode(refs[(i + 1) % n])))
            return false;
    return true;
}

// The same over every facet of the layer whose references are usable.
template <typename Visit> bool ForEachEdge(Layer* layer, Visit&& visit)
{
    for (int f = 0; f < layer->iNbFacet; ++f) {
        int n;
        int32_t* refs = Facet_UsableRefs(layer, f, &n);
        if (refs && !ForEachEdgeOf(refs, n, visit))
            return false;
    }
    return true;
}

bool SegmentTableHas(const int* table, int a, int b)
{
    for (int j = 0; j < 4; ++j)
        if (table[4 * static_cast<long>(a) + j] == b || table[4 * static_cast<long>(b) + j] == a)
            return true;
    return false;
}

// Slot of b in row a, or -1.
int FindInRow(const FacetEdgeRow* table, int a, int b)
{
    for (int j = 0; j < 4; ++j)
        if (table[a].iNeighbour[j] == b)
            return j;
    return -1;
}

bool PutInFreeSlot(FacetEdgeRow* row, int b, int shared)
{
    for (int j = 0; j < 4; ++j) {
        if (row->iNeighbour[j] == -1) {
            row->iNeighbour[j] = b;
            row->bShared[j] = static_cast<uint8_t>(shared);
            return true;
        }
    }
    return false;
}

// Frees a slot of `row` by moving one of its edges into the other end's row.
bool DisplaceFrom(FacetEdgeRow* table, int row, int newcomer, int shared, int depth, int stamp)
{
    if (table[row].iStamp == stamp)
        return false;
    table[row].iStamp = stamp;
    for (int j = 0; j < 4; ++j) {
        int c = table[row].iNeighbour[j];
        if (FacetEdge_InsertLink(table, c, row, table[row].bShared[j], depth + 1, stamp)) {
            table[row].iNeighbour[j] = newcomer;
            table[row].bShared[j] = static_cast<uint8_t>(shared);
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" {

int Facet_SetLayerVirtualFlag(Layer* layer)
{
    if (!layer || layer->iNbFacet <= 0 || !layer->pFacet)
        return 1;
    int slot = Layer_GetIndex(layer);
    int* table = slot >= 0 ? Vector_OldFashionVectorMakeTable(slot) : nullptr;
    if (!table)
        return 0;
    ForEachEdge(layer, [table](int32_t& ref, int a, int b) {
        ref = WithBit(ref, FACET_EDGE_VIRTUAL, !SegmentTableHas(table, a, b));
        return true;
    });
    ALLOCPTR(&table, 0, 0);
    return 1;
}

int Facet_SetAllLayerVirtualFlag(void)
{
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        if (layer && (layer->uFlags & LAYER_FACETS_CHANGED) && !Facet_SetLayerVirtualFlag(layer))
            return 0;
    }
    return 1;
}

int Facet_SetVirtualFlags(Layer* layer, int facet)
{
    if (!layer || facet < 0 || facet >= layer->iNbFacet || !layer->pFacet)
        return 0;
    int n;
    int32_t* refs = Facet_UsableRefs(layer, facet, &n);
    if (!refs)
        return 0;
    ForEachEdgeOf(refs, n, [layer](int32_t& ref, int a, int b) {
        ref = WithBit(ref, FACET_EDGE_VIRTUAL, Vector_Find(layer, a, b) < 0);
        return true;
    });
    return 1;
}

int FacetEdge_InsertLink(FacetEdgeRow* table, int a, int b, int shared, int depth, int stamp)
{
    if (!table || a < 0 || b < 0)
        return 0;
    if (PutInFreeSlot(&table[a], b, shared) || PutInFreeSlot(&table[b], a, shared))
        return 1;
    if (depth >= kMaxInsertDepth)
        return 0;
    return DisplaceFrom(table, a, b, shared, depth, stamp) || DisplaceFrom(table, b, a, shared, depth, stamp);
}

FacetEdgeRow* FacetEdge_MakeTable(Layer* layer)
{
    if (!layer || layer->iNbNode <= 0)
        return nullptr;
    FacetEdgeRow* table = nullptr;
    if (!AllocPtr_GrowRecords(&table, 0, layer->iNbNode, static_cast<int>(sizeof(FacetEdgeRow)), __FILE__, __LINE__))
        return nullptr;
    for (int i = 0; i < layer->iNbNode; ++i) {
        std::memset(table[i].iNeighbour, 0xFF, sizeof table[i].iNeighbour);
        std::memset(table[i].bShared, 0, sizeof table[i].bShared);
        table[i].iStamp = 0;
    }
    // Stamps start at 1 so that no row looks visited by the first insertion.
    int inserted = 1;
    bool placed = ForEachEdge(layer, [table, &inserted](int32_t&, int a, int b) {
        int j = FindInRow(table, a, b);
        if (j >= 0) {
            table[a].bShared[j] = 1;
            return true;
        }
        j = FindInRow(table, b, a);
        if (j >= 0) {
            table[b].bShared[j] = 1;
            return true;
        }
        return FacetEdge_InsertLink(table, a, b, 0, 1, inserted++) != 0;
    });
    if (!placed) {
        Utils_MessageBox(LS(26490), LS(25190), MB_ICONEXCLAMATION | MB_OK);
        ALLOCPTR(&table, 0, 0);
        return nullptr;
    }
    return table;
}

int Facet_SetLayerSharedFlag(Layer* layer)
{
    if (!layer || layer->iNbFacet <= 0 || !layer->pFacet)
        return 1;
    FacetEdgeRow* table = FacetEdge_MakeTable(layer);
    if (!table)
        return 0;
    bool found = ForEachEdge(layer, [table](int32_t& ref, int a, int b) {
        int row = a, j = FindInRow(table, a, b);
        if (j < 0) {
            row = b;
            j = FindInRow(table, b, a);
        }
        if (j < 0)
            return false;
        ref = WithBit(ref, FACET_EDGE_SHARED, table[row].bShared[j] != 0);
        return true;
    });
    ALLOCPTR(&table, 0, 0);
    // Every edge went into the table it was just built from.
    return found ? 1 : InvariantBox(__FILE__, __LINE__);
}

}  // extern "C"
