// Facets of a layer, one by one. A facet keeps up to four node references
// inline and a longer cycle in a list of its own; deletions move the last
// facet into the freed slot, and node deletion compacts them in order.
#include "model/facet.h"

#include <cmath>
#include <cstring>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/utils.h"

// Facets of the render work layer are the render cache itself: changing them
// must not drop it (that would free the layer being changed).
static void DropRenderCacheFor(const Layer* layer)
{
    // Slot 1 of the layer table is the render work layer. The tests before pLayer[1] keep it from
    // being read while there is no table or only slot 0; in those cases the cache is dropped like
    // for any other layer.
    if (!pLayer || iLastLayer < 1 || layer != pLayer[1])
        Model_ResetRenderCache();
}

namespace {

constexpr int kFacetBytes = static_cast<int>(sizeof(Facet));

void Changed(Layer* layer) { layer->uFlags |= LAYER_FACETS_CHANGED; }

// Releases the list only when the flag and the pointer agree, then clears the pointer.
// FACET_OWN_LIST stays set, so until StoreCycle or a memset follows, the facet counts as having no
// nodes.
void FreeOwnList(Facet* facet)
{
    if ((facet->uFlags & FACET_OWN_LIST) && facet->pNodeList)
        ALLOCPTR(&facet->pNodeList, 0, 0);
    facet->pNodeList = nullptr;
}

// Fits the array to the facets in use. With none left the array is released and both counts go to
// 0; otherwise iMaxFacet is only ever lowered here, never raised.
void ShrinkFacets(Layer* layer)
{
    if (layer->iNbFacet <= 0) {
        if (layer->pFacet)
            ALLOCPTR(&layer->pFacet, 0, 0);
        layer->iNbFacet = 0;
        layer->iMaxFacet = 0;
    } else {
        ALLOCPTR(&layer->pFacet, -1, layer->iNbFacet * kFacetBytes);
        if (layer->iMaxFacet > layer->iNbFacet)
            layer->iMaxFacet = layer->iNbFacet;
    }
}

void FreeFacetSelection(Layer* layer)
{
    if (layer->pFacetSelection)
        ALLOCPTR(&layer->pFacetSelection, 0, 0);
    layer->iNbFacetSelection = 0;
}

void ShrinkFacetSelection(Layer* layer)
{
    if (layer->iNbFacetSelection <= 0)
        FreeFacetSelection(layer);
    else
        ALLOCPTR(&layer->pFacetSelection, -1, layer->iNbFacetSelection * 4);
}

bool ValidFacet(const Layer* layer, int index)
{
    return layer && index >= 0 && index < layer->iNbFacet && layer->pFacet;
}

// Each reference goes through Facet_RefNode before it is compared with the node count, since a
// stored reference is not taken as a bare node number.
bool RefsInLayer(const Layer* layer, const int32_t* refs, int n)
{
    for (int i = 0; i < n; ++i)
        if (Facet_RefNode(refs[i]) >= layer->iNbNode)
            return false;
    return true;
}

// The references of facet `index`, when it exists and every one names a
// node of the layer; null otherwise.
const int32_t* CheckedRefs(const Layer* layer, int index, int* n)
{
    // Note that *n is left untouched when the facet does not exist, but is already written when a
    // reference turns out to be beyond the layer, so callers go by the returned pointer and not by
    // *n.
    if (!ValidFacet(layer, index))
        return nullptr;
    const Facet* facet = &layer->pFacet[index];
    *n = Facet_GetNbNode(facet);
    const int32_t* refs = Facet_GetNodesConst(facet);
    return RefsInLayer(layer, refs, *n) ? refs : nullptr;
}

// Stores a cycle of n references in the facet, inline when it fits.
// `list` (n >= 5) becomes the facet's own list.
void StoreCycle(Facet* facet, const int32_t* refs, int n, int32_t* list)
{
    // Any list the facet had is forgotten here, not freed: callers release it first or hand the
    // same block back as `list`. Since iNode is zeroed before the copy, refs must not point at the
    // facet's own iNode.
    facet->uFlags &= ~static_cast<uint16_t>(FACET_OWN_LIST | FACET_TRIANGLE);
    std::memset(facet->iNode, 0, sizeof facet->iNode);
    facet->pNodeList = nullptr;
    if (n <= 4) {
        for (int i = 0; i < n; ++i)
            facet->iNode[i] = refs[i];
        if (n == 3)
            facet->uFlags |= FACET_TRIANGLE;
    } else {
        facet->uFlags |= FACET_OWN_LIST;
        // With an own list the first inline slot holds the length instead of a reference, which is
        // where Facet_GetNbNode reads it.
        facet->iNode[0] = n;
        facet->pNodeList = list;
    }
}

}  // namespace

extern "C" {

int Facet_GetNbNode(const Facet* facet)
{
    // Inline facets have no stored length: the triangle flag means 3 and its absence means 4, so a
    // zeroed facet reads as a quad. A facet flagged for an own list that has no list yet gives 0,
    // which keeps loops over its references from running.
    if (facet->uFlags & FACET_OWN_LIST)
        return facet->pNodeList ? facet->iNode[0] : 0;
    return facet->uFlags & FACET_TRIANGLE ? 3 : 4;
}

int32_t* Facet_GetNodes(Facet* facet) { return facet->uFlags & FACET_OWN_LIST ? facet->pNodeList : facet->iNode; }

const int32_t* Facet_GetNodesConst(const Facet* facet)
{
    return facet->uFlags & FACET_OWN_LIST ? facet->pNodeList : facet->iNode;
}

// Reserves room for n more facets without adding them. Facet_Add with alreadyGrown set then fills
// the reserved slots one at a time.
int Facet_AddNb(Layer* layer, int n)
{
    if (!layer || n < 0 || layer->iNbFacet < 0)
        return 0;
    return ALLOCGROWRECORDS(&layer->pFacet, layer->iNbFacet, n, kFacetBytes);
}

int Facet_AddNbByNum(int slot, int n)
{
    // iLastLayer is itself a valid slot, hence the strict comparison.
    if (!pLayer || slot < 0 || slot > iLastLayer)
        return 0;
    return Facet_AddNb(pLayer[slot], n);
}

// Appends one facet of 3 to FACET_MAX_NODES nodes. Up to four come from n0 to n3 and `list` is
// ignored; from five on `list` is used and belongs to the facet once the call returns 1. On 0 the
// layer is unchanged and the list is still the caller's.
int Facet_Add(Layer* layer, int setColor, int color, int n, int n0, int n1, int n2, int n3, int32_t* list,
              int alreadyGrown, int reverse)
{
    if (!layer)
        return 0;
    if (n > FACET_MAX_NODES) {
        Utils_MessageBox(LS(26500), LS(25190), MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    if (n < 3)
        return 0;
    int32_t inline4[4] = {n0, n1, n2, n3};
    int32_t* refs = n <= 4 ? inline4 : list;
    // The list must be a block of the allocator with at least n entries, for example 24 bytes for
    // 6 nodes, because the facet keeps the block itself and later resizes or frees it through
    // ALLOCPTR.
    if (!refs || (n > 4 && AllocPtr_Capacity(list) < n * 4))
        return 0;
    if (!RefsInLayer(layer, refs, n))
        return 0;
    // A caller that reserved room beforehand gets no growth here, so the array does not move
    // during its run of additions; running out of the reserved room is a failure instead.
    if (alreadyGrown) {
        if (AllocPtr_Capacity(layer->pFacet) < (layer->iNbFacet + 1) * kFacetBytes)
            return 0;
    } else if (layer->iNbFacet < 0 || !ALLOCROOMFORONE(&layer->pFacet, layer->iNbFacet, kFacetBytes)) {
        return 0;
    }
    Facet* facet = &layer->pFacet[layer->iNbFacet++];
    // The slot may hold leftovers of earlier use, so all fields start from zero; the colour stays
    // 0 unless setColor is 1.
    std::memset(facet, 0, sizeof *facet);
    Changed(layer);
    DropRenderCacheFor(layer);
    if (setColor == 1)
        facet->iColor = color;
    // Reversing works in place: for five or more nodes it turns the caller's list, which is the
    // very block the facet is about to take over. Up to four nodes only the local copy is turned.
    if (reverse == 1) {
        for (int i = 0, j = n - 1; i < j; ++i, --j) {
            int32_t t = refs[i];
            refs[i] = refs[j];
            refs[j] = t;
        }
    }
    StoreCycle(facet, refs, n, list);
    return 1;
}

int Facet_AddQuad(Layer* layer, int setColor, int color, int n0, int n1, int n2, int n3, int32_t* list,
                  int alreadyGrown, int reverse, int split)
{
    if (!split)
        return Facet_Add(layer, setColor, color, 4, n0, n1, n2, n3, list, alreadyGrown, reverse);
    // The quad is cut along the diagonal n0-n2. Both triangles run in the same sense as the quad:
    // 1, 2, 3, 4 gives 1, 2, 3 and 1, 3, 4. The list is not used on this path.
    if (!Facet_Add(layer, setColor, color, 3, n0, n1, n2, 0, nullptr, alreadyGrown, reverse))
        return 0;
    return Facet_Add(layer, setColor, color, 3, n0, n2, n3, 0, nullptr, alreadyGrown, reverse);
}

// Removes a facet in constant time by moving the last one into its slot, so facet order is not
// kept and the index of the last facet changes. Callers that hold indices across this call must
// allow for that.
int Facet_Del(Layer* layer, int index, int shrink)
{
    if (!ValidFacet(layer, index))
        return 0;
    FreeOwnList(&layer->pFacet[index]);
    int last = layer->iNbFacet - 1;
    if (index != last)
        layer->pFacet[index] = layer->pFacet[last];
    // The moved facet now exists twice, with the same pNodeList in both slots. Clearing the old
    // slot leaves a single owner, so the list cannot be freed twice.
    std::memset(&layer->pFacet[last], 0, sizeof(Facet));
    layer->iNbFacet = last;
    Changed(layer);
    if (shrink == 1)
        ShrinkFacets(layer);

    // The selection holds facet indices, so it has to follow the move. With 5 facets and the
    // selection {1, 4}, deleting facet 1 first takes out entry 1, leaving {4}, then renames 4 to
    // 1, as the old facet 4 now sits in slot 1.
    if (layer->iNbFacet == 0) {
        FreeFacetSelection(layer);
    } else if (layer->iNbFacetSelection > 0) {
        int32_t* sel = layer->pFacetSelection;
        for (int i = 0; i < layer->iNbFacetSelection; ++i) {
            if (sel[i] == index) {
                sel[i] = sel[layer->iNbFacetSelection - 1];
                --layer->iNbFacetSelection;
                ShrinkFacetSelection(layer);
                break;
            }
        }
        // The array is read from the layer again rather than through sel, because the shrink above
        // may have moved or released it.
        if (index != last)
            for (int i = 0; i < layer->iNbFacetSelection; ++i)
                if (layer->pFacetSelection[i] == last)
                    layer->pFacetSelection[i] = index;
    }
    DropRenderCacheFor(layer);
    return 1;
}

void Facet_FreeAll(Layer* layer)
{
    if (!layer)
        return;
    // The own lists go first, since the only pointers to them are in the facet array released
    // next.
    for (int i = 0; i < layer->iNbFacet && layer->pFacet; ++i)
        FreeOwnList(&layer->pFacet[i]);
    if (layer->pFacet)
        ALLOCPTR(&layer->pFacet, 0, 0);
    // The layer is empty before the render cache is dropped: dropping it frees
    // the render work layer, which comes back here.
    const bool hadFacets = layer->iNbFacet > 0;
    layer->iNbFacet = 0;
    layer->iMaxFacet = 0;
    FreeFacetSelection(layer);
    if (hadFacets)
        DropRenderCacheFor(layer);
}

int Facet_DeleteList(Layer* layer, const int* indices, int count)
{
    if (!layer || count < 0 || (count > 0 && !indices))
        return 0;
    // Marks are used because each deletion renumbers a facet, which would make the remaining
    // entries of indices point at the wrong ones. A mark travels with its facet when it moves. Old
    // marks are cleared first, and an index given twice or out of range does no harm to the count.
    for (int i = 0; i < layer->iNbFacet; ++i)
        layer->pFacet[i].uFlags &= ~static_cast<uint16_t>(FACET_WORK_MARK);
    for (int i = 0; i < count; ++i)
        if (ValidFacet(layer, indices[i]))
            layer->pFacet[indices[i]].uFlags |= FACET_WORK_MARK;
    for (int i = 0; i < layer->iNbFacet;) {
        if (layer->pFacet[i].uFlags & FACET_WORK_MARK)
            Facet_Del(layer, i, 0);  // the last facet moved here: look at this slot again
        else
            ++i;
    }
    // The deletions above pass 0 for shrink so that the array is trimmed once here and not after
    // every facet.
    ShrinkFacets(layer);
    return 1;
}

int Facet_Invert(Layer* layer, int index)
{
    if (!ValidFacet(layer, index))
        return 0;
    // Turns the cycle round in place, inline or in its own list, which flips the direction
    // Facet_GetNormal finds. The starting node changes too: 1, 2, 3, 4 becomes 4, 3, 2, 1.
    Facet* facet = &layer->pFacet[index];
    int n = Facet_GetNbNode(facet);
    int32_t* refs = Facet_GetNodes(facet);
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        int32_t t = refs[i];
        refs[i] = refs[j];
        refs[j] = t;
    }
    Changed(layer);
    return 1;
}

// Rewrites node references through newIndex, where NODE_NONE means the node goes away, for one
// facet or, with a negative index, for all. Facets left with fewer than three nodes are removed,
// the others keep their order. Example: when node 2 goes and later nodes move down by one, the
// quad 0, 2, 3, 4 becomes the triangle 0, 2, 3.
int Facet_RemapNodes(Layer* layer, int* newIndex, int index)
{
    if (!layer || !newIndex || layer->iNbFacet <= 0)
        return 1;
    if (index >= layer->iNbFacet)
        return 1;
    // A named facet spends the map: each entry is used once, so a node that
    // appears twice in that facet survives once.
    int* map = newIndex;
    // kept is the write position and never passes f, so facets can be compacted within the same
    // array while it is being read.
    int first = index < 0 ? 0 : index;
    int end = index < 0 ? layer->iNbFacet : index + 1;
    int kept = first;
    int removedBefore = 0;  // facets removed so far, for the selection entries
    int32_t* scratch = nullptr;
    int scratchSize = 0;
    bool ok = true;

    for (int f = first; f < end; ++f) {
        // Work is done on a copy, because the slot written at the end may be a different one.
        // Ownership of the node list moves along with the copy.
        Facet facet = layer->pFacet[f];
        int n = Facet_GetNbNode(&facet);
        const int32_t* refs = Facet_GetNodesConst(&facet);
        bool changes = false;
        for (int i = 0; i < n && !changes; ++i) {
            int m = Facet_RefNode(refs[i]);
            changes = map[m] != m;
        }
        // A facet whose nodes all map to themselves is just moved down, without touching its list
        // or using up entries of the map.
        if (!changes) {
            layer->pFacet[kept++] = facet;
            continue;
        }
        if (n > scratchSize) {
            // Without scratch space the facet is kept with its references as they were, the pass
            // goes on, and the call returns 0 at the end.
            if (!ALLOCPTR(&scratch, scratchSize * 4, n * 4)) {
                ok = false;
                layer->pFacet[kept++] = facet;
                continue;
            }
            scratchSize = n;
        }
        int left = 0;
        for (int i = 0; i < n; ++i) {
            int m = Facet_RefNode(refs[i]);
            int to = map[m];
            if (to == NODE_NONE) {
                DropRenderCacheFor(layer);
                continue;
            }
            scratch[left++] = to;
            if (index >= 0)
                map[m] = NODE_NONE;
        }
        // The new cycle is built in scratch first, so the facet's old list can be freed before
        // StoreCycle copies up to four references back inline.
        if (left >= 3) {
            if (left <= 4) {
                FreeOwnList(&facet);
                StoreCycle(&facet, scratch, left, nullptr);
            } else {
                // An own list that kept five or more nodes: rewrite it and trim it.
                std::memcpy(facet.pNodeList, scratch, static_cast<size_t>(left) * 4);
                if (left < n)
                    ALLOCPTR(&facet.pNodeList, -1, left * 4);
                facet.iNode[0] = left;
            }
            layer->pFacet[kept++] = facet;
        } else {
            FreeOwnList(&facet);
            // Drop its selection entry, keep the others in order, renumber the later ones.
            int nowIndex = f - removedBefore;
            int w = 0;
            for (int s = 0; s < layer->iNbFacetSelection; ++s) {
                int e = layer->pFacetSelection[s];
                if (e == nowIndex)
                    continue;
                layer->pFacetSelection[w++] = e > nowIndex ? e - 1 : e;
            }
            layer->iNbFacetSelection = w;
            ++removedBefore;
        }
    }
    // For a named facet the ones after it are still to be moved down over a possible gap; for the
    // whole layer end is the facet count and this loop does nothing.
    for (int f = end; f < layer->iNbFacet; ++f)
        layer->pFacet[kept++] = layer->pFacet[f];
    if (scratch)
        ALLOCPTR(&scratch, 0, 0);
    if (kept != layer->iNbFacet) {
        layer->iNbFacet = kept;
        ShrinkFacets(layer);
        ShrinkFacetSelection(layer);
    }
    Changed(layer);
    return ok ? 1 : 0;
}

// Puts reference b into the cycle right behind node a, or at the end when a is not in it. The
// facet changes form as it grows: a triangle becomes an inline quad, and a quad gets a list of its
// own. On 0 the cycle has not gained the node.
int Facet_InsertNodeAfter(Facet* facet, int a, int b)
{
    if (!facet)
        return 0;
    int n = Facet_GetNbNode(facet);
    const int32_t* refs = Facet_GetNodesConst(facet);
    int at = n;  // after the last one when a is not found
    for (int i = 0; i < n; ++i) {
        if (Facet_RefNode(refs[i]) == a) {
            at = i + 1;
            break;
        }
    }
    if (n >= FACET_MAX_NODES)
        return 0;
    if (n >= 4) {
        int32_t* list = nullptr;
        if (facet->uFlags & FACET_OWN_LIST) {
            // An existing list grows in place of being copied; pNodeList is passed by address
            // because the block may move, so the pointer is taken again afterwards.
            if (!ALLOCPTR(&facet->pNodeList, n * 4, (n + 1) * 4))
                return 0;
            list = facet->pNodeList;
        } else {
            if (!ALLOCPTR(&list, 0, (n + 1) * 4))
                return 0;
            std::memcpy(list, facet->iNode, static_cast<size_t>(n) * 4);
        }
        std::memmove(&list[at + 1], &list[at], static_cast<size_t>(n - at) * 4);
        list[at] = b;
        StoreCycle(facet, list, n + 1, list);
        return 1;
    }
    // The triangle is copied out because StoreCycle clears iNode before reading. With 4, 7, 9 and
    // node 12 to go after 7, at is 2, the 9 moves up one place and the result is 4, 7, 12, 9.
    int32_t refs4[4];
    std::memcpy(refs4, refs, 12);
    std::memmove(&refs4[at + 1], &refs4[at], static_cast<size_t>(3 - at) * 4);
    refs4[at] = b;
    StoreCycle(facet, refs4, 4, nullptr);
    return 1;
}

// Tells which end of the edge a-b comes first in the cycle, or -1 when the two are not neighbours.
// The modulo closes the cycle: in 3, 8, 5 the edge 5-3 is found at the last position and gives 5,
// while asking for 8-3 gives 3.
int Facet_EdgeStart(const Facet* facet, int a, int b)
{
    if (!facet)
        return -1;
    int n = Facet_GetNbNode(facet);
    const int32_t* refs = Facet_GetNodesConst(facet);
    for (int i = 0; i < n; ++i) {
        int p = Facet_RefNode(refs[i]);
        int q = Facet_RefNode(refs[(i + 1) % n]);
        if (p == a && q == b)
            return a;
        if (p == b && q == a)
            return b;
    }
    return -1;
}

void Facet_InsertNodeInEdge(Layer* layer, const int* facets, int count, int a, int b, int c)
{
    if (!layer || !facets)
        return;
    // Inserting after the end that comes first places c between the two nodes in every listed
    // facet, whichever way each one runs along the edge. Invalid facets and those without the edge
    // are passed over.
    for (int i = 0; i < count; ++i) {
        if (!ValidFacet(layer, facets[i]))
            continue;
        Facet* facet = &layer->pFacet[facets[i]];
        int start = Facet_EdgeStart(facet, a, b);
        if (start >= 0 && Facet_InsertNodeAfter(facet, start, c))
            Changed(layer);
    }
}

void Facet_InsertNodesInEdge(Layer* layer, const int* facets, int count, const int* nodes, int nbNode, int a, int b)
{
    if (!layer || !facets || !nodes || nbNode <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        if (!ValidFacet(layer, facets[i]))
            continue;
        Facet* facet = &layer->pFacet[facets[i]];
        int start = Facet_EdgeStart(facet, a, b);
        if (start < 0)
            continue;
        // Insert one after another, each after the node placed before it, so
        // that the new nodes run from a to b whichever way the facet turns.
        int after = start;
        for (int k = 0; k < nbNode; ++k) {
            // With nodes {20, 21} on the edge 1-2, the facet 1, 2, 6 becomes 1, 20, 21, 2, 6. Its
            // neighbour 2, 1, 5 runs the other way, takes them from the back and becomes 2, 21,
            // 20, 1, 5, so both share the same edges.
            int node = start == a ? nodes[k] : nodes[nbNode - 1 - k];
            if (!Facet_InsertNodeAfter(facet, after, node))
                break;
            after = node;
        }
        Changed(layer);
    }
}

// Looks for k nodes in a row, 2 to 4, anywhere in the cycle including across its end. direction
// gets 1 for the given order, 2 for the reverse and -1 for no match; wants beyond k are ignored.
int Facet_FindNodeRun(const Layer* layer, int index, int k, int n1, int n2, int n3, int n4, int* direction)
{
    if (direction)
        *direction = -1;
    if (!ValidFacet(layer, index) || k < 2 || k > 4)
        return -1;
    const Facet* facet = &layer->pFacet[index];
    int n = Facet_GetNbNode(facet);
    if (n < k)
        return -1;
    const int32_t* refs = Facet_GetNodesConst(facet);
    const int want[4] = {n1, n2, n3, n4};
    auto at = [&](int i) { return Facet_RefNode(refs[((i % n) + n) % n]); };
    for (int p = 0; p < n; ++p) {
        bool forward = true;
        for (int j = 0; j < k && forward; ++j)
            forward = at(p + j) == want[j];
        if (forward) {
            if (direction)
                *direction = 1;
            return p;
        }
    }
    // The reverse order is tried only after no forward run was found at any position. The position
    // returned is then where the last wanted node sits: in 4, 7, 9, 2 the run 9, 7 gives position
    // 1, the place of 7, with direction 2.
    for (int p = 0; p < n; ++p) {
        bool backward = true;
        for (int j = 0; j < k && backward; ++j)
            backward = at(p + j) == want[k - 1 - j];
        if (backward) {
            if (direction)
                *direction = 2;
            return p;
        }
    }
    return -1;
}

// Two facets match when they have the same nodes in the same cyclic order, whatever the starting
// node or the direction. So 1, 2, 3, 4 equals 3, 2, 1, 4 but not 1, 3, 2, 4.
int Facet_IsSameNodeCycle(const Layer* layer, int i, int j)
{
    if (!ValidFacet(layer, i) || !ValidFacet(layer, j))
        return 0;
    const Facet* a = &layer->pFacet[i];
    const Facet* b = &layer->pFacet[j];
    int n = Facet_GetNbNode(a);
    if (n != Facet_GetNbNode(b) || n == 0)
        return 0;
    const int32_t* ra = Facet_GetNodesConst(a);
    const int32_t* rb = Facet_GetNodesConst(b);
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: position -1 in a cycle of 4 becomes 3. The backward comparison needs this.
    auto node = [n](const int32_t* r, int k) { return Facet_RefNode(r[((k % n) + n) % n]); };
    // The search does not stop at the first place where the starting node is found, since a node
    // that occurs twice may match only from its other place.
    for (int shift = 0; shift < n; ++shift) {
        if (node(rb, shift) != node(ra, 0))
            continue;
        bool fwd = true, bwd = true;
        for (int k = 0; k < n && (fwd || bwd); ++k) {
            fwd = fwd && node(ra, k) == node(rb, shift + k);
            bwd = bwd && node(ra, k) == node(rb, shift - k);
        }
        if (fwd || bwd)
            return 1;
    }
    return 0;
}

int Facet_GetNormal(const Layer* layer, int index, float* x, float* y, float* z)
{
    int n = 0;
    const int32_t* refs = CheckedRefs(layer, index, &n);
    if (!refs)
        return 0;
    auto pt = [&](int k) -> const Node& { return layer->pNode[Facet_RefNode(refs[((k % n) + n) % n])]; };
    double nx = 0, ny = 0, nz = 0;
    // For a triangle the cross product of its first two edges gives the direction.
    if (n == 3) {
        double ux = pt(1).x - pt(0).x, uy = pt(1).y - pt(0).y, uz = pt(1).z - pt(0).z;
        double vx = pt(2).x - pt(1).x, vy = pt(2).y - pt(1).y, vz = pt(2).z - pt(1).z;
        nx = uy * vz - uz * vy;
        ny = uz * vx - ux * vz;
        nz = ux * vy - uy * vx;
    } else {
        // For longer cycles every corner contributes, so the result does not hang on one corner
        // that may be flat or bent inwards. For the square (0,0), (1,0), (1,1), (0,1) the z sum is
        // 1 + 1 = 2, twice the area, and the normal is (0, 0, 1).
        for (int i = 0; i < n; ++i) {
            const Node& p = pt(i);
            const Node& next = pt(i + 1);
            const Node& prev = pt(i - 1);
            nx += static_cast<double>(p.y) * (static_cast<double>(next.z) - prev.z);
            ny += static_cast<double>(p.z) * (static_cast<double>(next.x) - prev.x);
            nz += static_cast<double>(p.x) * (static_cast<double>(next.y) - prev.y);
        }
    }
    // Written as a negated comparison so that a length that is not a number is refused as well. In
    // that case x, y and z are left as they were.
    double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(len > 0.0))
        return 0;  // a facet without area has no direction
    *x = static_cast<float>(nx / len);
    *y = static_cast<float>(ny / len);
    *z = static_cast<float>(nz / len);
    return 1;
}

int Facet_GetCentroid(const Layer* layer, int index, float* x, float* y, float* z)
{
    int n = 0;
    const int32_t* refs = CheckedRefs(layer, index, &n);
    if (!refs)
        return 0;
    // The plain average of the corners, summed in double; it is not weighted by area, so closely
    // spaced nodes pull it towards them.
    double sx = 0, sy = 0, sz = 0;
    for (int i = 0; i < n; ++i) {
        int m = Facet_RefNode(refs[i]);
        sx += layer->pNode[m].x;
        sy += layer->pNode[m].y;
        sz += layer->pNode[m].z;
    }
    if (n <= 0)
        return 0;
    *x = static_cast<float>(sx / n);
    *y = static_cast<float>(sy / n);
    *z = static_cast<float>(sz / n);
    return 1;
}

// Copies a cycle into a new block fit to become a facet's own list. Up to four nodes the result is
// null, as such a cycle is stored inline and needs no list.
int32_t* Facet_NewNodeList(const int32_t* refs, int n)
{
    int32_t* list = nullptr;
    if (n > 4 && ALLOCPTR(&list, 0, n * 4))
        std::memcpy(list, refs, static_cast<size_t>(n) * 4);
    return list;
}

void Facet_ReplaceNodes(Facet* facet, const int32_t* refs, int n, int32_t* list)
{
    // The old list is freed first, so neither refs nor list may point into it. With n of 5 or more
    // the facet takes over list; otherwise refs is copied and list is not touched.
    FreeOwnList(facet);
    StoreCycle(facet, refs, n, list);
}

void Facet_ShrinkArray(Layer* layer) { ShrinkFacets(layer); }

// Writes fixed byte offsets instead of copying the struct, so the stored form does not depend on
// its padding or pointer size. The two 16-bit words go low byte first: 0x0102 is written as 02 01.
void Facet_ToStored(const Facet* f, uint8_t out[FACET_STORED_SIZE])
{
    std::memset(out, 0, FACET_STORED_SIZE);
    out[0] = static_cast<uint8_t>(f->uFlags);
    out[1] = static_cast<uint8_t>(f->uFlags >> 8);
    out[2] = static_cast<uint8_t>(f->uSpare);
    out[3] = static_cast<uint8_t>(f->uSpare >> 8);
    StoreInt32(out + 4, f->iColor);
    StoreInt32(out + 8, f->iSpare);
    StoreFloat(out + 12, f->flNear);
    StoreFloat(out + 16, f->flFar);
    for (int k = 0; k < 4; ++k)
        StoreInt16(out + 20 + 2 * k, f->sScreenBox[k]);
    for (int k = 0; k < 3; ++k)
        StoreFloat(out + 28 + 4 * k, f->flNormal[k]);
    StoreFloat(out + 40, f->flD);
    // With an own list only its length is written here; the references themselves are not part of
    // this record.
    if (f->uFlags & FACET_OWN_LIST) {
        StoreInt32(out + 44, f->iNode[0]);  // the list pointer at 48 stays 0
    } else {
        for (int k = 0; k < 4; ++k)
            StoreInt32(out + 44 + 4 * k, f->iNode[k]);
    }
    // Source layer pointer (60) stays 0.
    StoreInt32(out + 64, f->iSourceFacet);
}

void Facet_FromStored(Facet* f, const uint8_t in[FACET_STORED_SIZE])
{
    std::memset(f, 0, sizeof *f);
    f->uFlags = static_cast<uint16_t>(in[0] | in[1] << 8);
    f->uSpare = static_cast<uint16_t>(in[2] | in[3] << 8);
    f->iColor = LoadInt32(in + 4);
    f->iSpare = LoadInt32(in + 8);
    f->flNear = LoadFloat(in + 12);
    f->flFar = LoadFloat(in + 16);
    for (int k = 0; k < 4; ++k)
        f->sScreenBox[k] = LoadInt16(in + 20 + 2 * k);
    for (int k = 0; k < 3; ++k)
        f->flNormal[k] = LoadFloat(in + 28 + 4 * k);
    f->flD = LoadFloat(in + 40);
    // Until a list is attached pNodeList is null, and Facet_GetNbNode gives 0 for such a facet
    // despite the length already in iNode[0].
    if (f->uFlags & FACET_OWN_LIST) {
        f->iNode[0] = LoadInt32(in + 44);  // the reader attaches the list that follows
    } else {
        for (int k = 0; k < 4; ++k)
            f->iNode[k] = LoadInt32(in + 44 + 4 * k);
    }
    f->iSourceFacet = LoadInt32(in + 64);
}

}  // extern "C"

// Adds to CheckedRefs the demand for at least three nodes, so a caller that gets a pointer can
// take the facet as a polygon whose nodes can be looked up in the layer.
const int32_t* Facet_UsableRefs(const Layer* layer, int index, int* n)
{
    const int32_t* refs = CheckedRefs(layer, index, n);
    return refs && *n >= 3 ? refs : nullptr;
}
