// Life cycle of the dimensions of a layer: deep copies, freeing, deletion
// with the selection kept in step, renumbering after node deletion and the
// upkeep of hatch and fill outlines when nodes are inserted into their edges.
#include "dimensions/cotation.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/selection.h"
#include "model/utils.h"

#include "views/draw.h"

#include "dimensions/cotationdraw.h"

// Text that Cotation_InsertIndexText puts in place of a "\I" code. An empty string turns the
// substitution off. With 8 bytes it holds at most seven characters and the terminator.
char szCotationIndex[8] = "0";

namespace {

// Entries of a node list can carry flag bits such as COTATION_NO_EDGE beside the node index. Code
// that compares an entry or uses it as an index has to go through here first.
int NodeOf(int32_t entry) { return int(uint32_t(entry) & COTATION_NODE_MASK); }

// Adds the nodes of every selected dimension to the node selection, each
// once; nodes past the end of the layer are passed over.
int SelectNodesOfSelectedCotations(Layer* layer)
{
    // Nodes are gathered over all selected dimensions before one call adds them, so a node shared
    // by two dimensions can stand here twice.
    std::vector<int> nodes;
    for (int s = 0; s < layer->iNbCotationSelection; s++) {
        const Cotation& c = layer->pCotation[layer->pCotationSelection[s]];
        for (int k = 0; k < c.iNbNode; k++) {
            int node = NodeOf(c.piNode[k]);
            if (node < layer->iNbNode)
                nodes.push_back(node);
        }
    }
    return Selection_AddNodes(layer, nodes.data(), int(nodes.size()), 0, 1);
}

// Makes room for `more` entries past `count` but leaves the count itself alone; the caller raises
// it once the new entry is written. The list may move, so pointers into it must be taken again
// afterwards.
bool GrowInts(int32_t** list, int count, int more) { return ALLOCGROWRECORDS(list, count, more, 4) != 0; }

// Takes the address of a pointer of any type, hence the void* parameter. A null pointer is passed
// over, which lets the callers free records that are only partly filled.
void FreeBlock(void* pp)
{
    if (*static_cast<void**>(pp))
        ALLOCPTR(pp, 0, 0);
}

// Removes the entry `index` from the layer's dimension selection and moves
// every later dimension index down by one.
void DropFromSelection(Layer* layer, int index)
{
    // Compacts in place: `kept` never runs ahead of `i`, so no unread entry is overwritten. With
    // the selection 1, 3, 5 and index 3 the result is 1, 4. The buffer keeps its size.
    int kept = 0;
    for (int i = 0; i < layer->iNbCotationSelection; i++) {
        int32_t s = layer->pCotationSelection[i];
        if (s == index)
            continue;
        layer->pCotationSelection[kept++] = s > index ? s - 1 : s;
    }
    layer->iNbCotationSelection = kept;
}

}  // namespace

// Describes the extension block of each kind by byte offsets: its size first, then where its point
// count lies. An offset of -1 means the kind has no such field, and size 0 marks a kind without an
// extension, which includes the two REF kinds.
extern "C" CotationExtLayout Cotation_ExtLayout(int kind)
{
    switch (kind) {
    case COTATION_HORIZONTAL:
    case COTATION_VERTICAL:
    case COTATION_REAL: return {268, 76, -1, -1};
    case COTATION_PROJECTED: return {292, 76, -1, -1};
    case COTATION_HATCH: return {304, -1, -1, -1};
    case COTATION_FILL: return {256, 64, 140, 144};
    case COTATION_ANGLE: return {336, 76, 328, 332};
    case COTATION_TEXT: return {184, 64, 172, 176};
    default: return {0, -1, -1, -1};
    }
}

// Yields 0 both for a kind that has no count field and for a dimension without an extension, so
// callers need no test of their own.
extern "C" int Cotation_GetPointCount(const Cotation* c)
{
    CotationExtLayout lay = Cotation_ExtLayout(c->iKind);
    if (lay.iPointCount < 0 || !c->pExt)
        return 0;
    return LoadInt32(c->pExt + lay.iPointCount);
}

// Changes only the stored number; the caller keeps pPoint in line with it. Does nothing where the
// kind has no count field.
extern "C" void Cotation_SetPointCount(Cotation* c, int count)
{
    CotationExtLayout lay = Cotation_ExtLayout(c->iKind);
    if (lay.iPointCount >= 0 && c->pExt) {
        StoreInt32(c->pExt + lay.iPointCount, count);
    }
}

// Overwrites pExt without freeing it, so the dimension must not own an extension when this is
// called. On failure the function returns 0.
extern "C" int Cotation_NewExt(Cotation* c)
{
    CotationExtLayout lay = Cotation_ExtLayout(c->iKind);
    c->pExt = nullptr;
    if (lay.iSize == 0 || !ALLOCPTR(&c->pExt, 0, lay.iSize))
        return 0;
    std::memset(c->pExt, 0, size_t(lay.iSize));
    // The first four bytes of an extension hold its own size.
    StoreInt32(c->pExt, lay.iSize);
    return 1;
}

// Deep copy into a record whose old content is overwritten, not freed, so `dst` must own nothing
// beforehand. A block that can't be allocated is left null in the copy and the result is still 1;
// the counts are lowered to match.
extern "C" int Cotation_Copy(Cotation* dst, const Cotation* src)
{
    *dst = *src;
    // The plain assignment made both records share their blocks. The pointers are cleared before
    // any allocation, so that a failed one can't leave `dst` owning memory of `src`.
    dst->piNode = nullptr;
    dst->pExt = nullptr;
    dst->pText = nullptr;
    dst->pPoint = nullptr;
    if (src->piNode && src->iNbNode > 0 && ALLOCPTR(&dst->piNode, 0, src->iNbNode * 4))
        std::memcpy(dst->piNode, src->piNode, size_t(src->iNbNode) * 4);
    else
        dst->iNbNode = 0;
    // Copies the full size laid down for the kind, so the source extension must be at least that
    // long.
    CotationExtLayout lay = Cotation_ExtLayout(src->iKind);
    if (src->pExt && lay.iSize && ALLOCPTR(&dst->pExt, 0, lay.iSize))
        std::memcpy(dst->pExt, src->pExt, size_t(lay.iSize));
    if (src->pText) {
        int bytes = int(std::strlen(src->pText)) + 1;
        if (ALLOCPTR(&dst->pText, 0, bytes))
            std::memcpy(dst->pText, src->pText, size_t(bytes));
    }
    // The count is read from the source because the extension of the copy may have failed to
    // allocate.
    int points = Cotation_GetPointCount(src);
    if (src->pPoint && points > 0 && ALLOCPTR(&dst->pPoint, 0, points * COTATION_POINT_SIZE))
        std::memcpy(dst->pPoint, src->pPoint, size_t(points) * COTATION_POINT_SIZE);
    else if (dst->pExt)
        Cotation_SetPointCount(dst, 0);
    return 1;
}

// Zeroing the record afterwards clears its pointers and counts, so freeing it a second time does
// nothing.
extern "C" int Cotation_Free(Cotation* c)
{
    FreeBlock(&c->piNode);
    FreeBlock(&c->pText);
    FreeBlock(&c->pPoint);
    FreeBlock(&c->pExt);
    std::memset(c, 0, sizeof *c);
    return 1;
}

// Frees what each record owns before the array itself, since the array holds the only pointers to
// those blocks.
extern "C" void Cotation_FreeArray(Cotation** cotations, int count)
{
    if (!cotations || !*cotations)
        return;
    for (int i = 0; i < count; i++)
        Cotation_Free(&(*cotations)[i]);
    FreeBlock(cotations);
}

// Unless `withSelection` is 1 the selection list stays as it is, with indices that no longer match
// a dimension until the array is filled again.
extern "C" void Cotation_FreeAll(Layer* layer, int withSelection)
{
    if (!layer)
        return;
    Cotation_FreeArray(&layer->pCotation, layer->iNbCotation);
    layer->pCotation = nullptr;
    layer->iNbCotation = 0;
    if (withSelection == 1) {
        FreeBlock(&layer->pCotationSelection);
        layer->iNbCotationSelection = 0;
    }
}

// Keeps the first `count` dimensions. A count that is negative or not below the present one
// changes nothing, so this never lengthens the array, and the array block is not resized.
extern "C" void Cotation_Truncate(Layer* layer, int count)
{
    if (!layer || count < 0 || count >= layer->iNbCotation)
        return;
    for (int i = count; i < layer->iNbCotation; i++)
        Cotation_Free(&layer->pCotation[i]);
    layer->iNbCotation = count;
    // A selection entry must never point past the array.
    int kept = 0;
    for (int i = 0; i < layer->iNbCotationSelection; i++)
        if (layer->pCotationSelection[i] < count)
            layer->pCotationSelection[kept++] = layer->pCotationSelection[i];
    layer->iNbCotationSelection = kept;
}

// Adds a deep copy of `model` at the end and returns its index, or -1 when the array can't grow.
// Growth may move the array, so `model` must not lie inside it and earlier pointers to its records
// become stale.
extern "C" int Cotation_Append(Layer* layer, const Cotation* model)
{
    if (!ALLOCGROWRECORDS(&layer->pCotation, layer->iNbCotation, 1, int(sizeof(Cotation))))
        return -1;
    Cotation_Copy(&layer->pCotation[layer->iNbCotation], model);
    layer->uFlags |= LAYER_COTATIONS_STALE;
    // The count is raised only after the record is filled; the value before the increment is the
    // index of the new record.
    return layer->iNbCotation++;
}

// A `fixSelection` other than 1 leaves the selection untouched, which suits AppendOver: the record
// it takes back is the last one and was never selected.
extern "C" int Cotation_Delete(Layer* layer, int index, int fixSelection)
{
    if (!layer || index < 0 || index >= layer->iNbCotation)
        return 0;
    Cotation_Free(&layer->pCotation[index]);
    // Moves the records bytewise, and with them the ownership of their blocks. Deleting index 1 of
    // 4 shifts two records down; the leftover duplicate in the last slot lies past the count and
    // must not be freed.
    std::memmove(&layer->pCotation[index], &layer->pCotation[index + 1],
                 sizeof(Cotation) * size_t(layer->iNbCotation - index - 1));
    layer->iNbCotation--;
    layer->uFlags |= LAYER_COTATIONS_STALE;
    if (fixSelection == 1)
        DropFromSelection(layer, index);
    // An empty array is freed outright rather than resized to zero bytes.
    if (layer->iNbCotation == 0) {
        FreeBlock(&layer->pCotation);
        return 1;
    }
    return ALLOCPTR(&layer->pCotation, -1, layer->iNbCotation * int(sizeof(Cotation)));
}

// Rewrites the node lists through `newIndex`, where INT_MAX marks a deleted node, and removes each
// dimension left with too few nodes for its kind. Records and selection are compacted in the same
// pass. A missing layer or table counts as nothing to do and gives 1.
extern "C" int Cotation_RemapNodes(Layer* layer, const int* newIndex, int /*which: always all*/)
{
    if (!layer || !newIndex || layer->iNbCotation == 0)
        return 1;
    // Number of dimensions kept so far, and also the slot the next survivor moves to.
    int kept = 0;
    for (int i = 0; i < layer->iNbCotation; i++) {
        Cotation& c = layer->pCotation[i];
        bool remove = false;
        if (c.piNode && Selection_IsRemapNeeded(c.piNode, c.iNbNode, newIndex)) {
            int m = 0;
            for (int k = 0; k < c.iNbNode; k++) {
                // The new index is stored alone, so flag bits of a rewritten entry are dropped.
                // For fills Cotation_CheckFillEdges can work out COTATION_NO_EDGE again.
                int to = newIndex[NodeOf(c.piNode[k])];
                if (to != INT_MAX)
                    c.piNode[m++] = to;
            }
            // An outline needs three distinct corners. If the closed list 5, 8, 9, 5 loses node 9
            // it becomes 5, 8, 5: three entries but only two corners, so it goes too. The minimum
            // of four for an angle matches what Cotation_AddWithStyle demands.
            switch (c.iKind) {
            case COTATION_HATCH:
            case COTATION_FILL: remove = m < 3 || (m == 3 && NodeOf(c.piNode[2]) == NodeOf(c.piNode[0])); break;
            case COTATION_ANGLE: remove = m < 4; break;
            case COTATION_TEXT: remove = m < 1; break;
            default: remove = m < 2; break;
            }
            if (!remove && m < c.iNbNode) {
                ALLOCPTR(&c.piNode, -1, m * 4);
                c.iNbNode = m;
            }
        }
        if (remove) {
            Cotation_Free(&c);
            // Earlier removals have already moved the selection entries down, so this dimension is
            // known there as `kept`, not `i`. With 0 removed, dimension 2 is by now listed as 1.
            DropFromSelection(layer, kept);
            continue;
        }
        // A shallow move: the blocks now belong to the lower slot. The old slot is either
        // overwritten later or cut off by the shrink below, and is never freed through its stale
        // pointers.
        if (kept != i)
            layer->pCotation[kept] = c;
        kept++;
    }
    if (kept < layer->iNbCotation) {
        layer->iNbCotation = kept;
        if (kept == 0)
            FreeBlock(&layer->pCotation);
        else
            ALLOCPTR(&layer->pCotation, -1, kept * int(sizeof(Cotation)));
        // Removals may have shortened the selection without resizing it, so its block is fitted
        // here once instead of at each removal.
        if (layer->iNbCotationSelection == 0)
            FreeBlock(&layer->pCotationSelection);
        else
            ALLOCPTR(&layer->pCotationSelection, -1, layer->iNbCotationSelection * 4);
    }
    layer->uFlags |= LAYER_COTATIONS_STALE;
    return 1;
}

// Sets or clears COTATION_NO_EDGE on the entries of every fill outline, depending on whether the
// layer has a vector between an entry and the next. Returns 0 when the layer has no index or the
// table can't be made.
extern "C" int Cotation_CheckFillEdges(Layer* layer)
{
    int slot = layer ? Layer_GetIndex(layer) : -1;
    if (slot < 0)
        return 0;
    // Looks for a fill first, so a layer without one is spared the building of the vector table.
    bool any = false;
    for (int i = 0; i < layer->iNbCotation && !any; i++)
        any = layer->pCotation[i].iKind == COTATION_FILL;
    if (!any)
        return 1;
    int* table = Vector_OldFashionVectorMakeTable(slot);
    if (!table)
        return 0;
    // The table gives four neighbour slots to each node. Both directions are searched, because a
    // vector may be noted at only one of its ends. The range test comes first, as either index
    // would otherwise read outside the table.
    auto joined = [&](int a, int b) {
        if (a < 0 || a >= layer->iNbNode || b < 0 || b >= layer->iNbNode)
            return false;
        for (int s = 0; s < 4; s++)
            if (table[4 * a + s] == b || table[4 * b + s] == a)
                return true;
        return false;
    };
    for (int i = 0; i < layer->iNbCotation; i++) {
        Cotation& c = layer->pCotation[i];
        if (c.iKind != COTATION_FILL || !c.piNode)
            continue;
        // The flag of entry k speaks for the edge from k to k + 1. The last entry has no successor
        // in the list, so its flag stays as it was.
        for (int k = 0; k + 1 < c.iNbNode; k++) {
            uint32_t e = uint32_t(c.piNode[k]);
            if (joined(NodeOf(c.piNode[k]), NodeOf(c.piNode[k + 1])))
                e &= ~uint32_t(COTATION_NO_EDGE);
            else
                e |= COTATION_NO_EDGE;
            c.piNode[k] = int32_t(e);
        }
    }
    // The table belongs to this function once made and has to be freed here.
    ALLOCPTR(&table, 0, 0);
    return 1;
}

// Tells which of the two nodes comes first along the outline, the order Cotation_InsertNodeAfter
// needs, or -1 when they are not neighbours. In 4, 7, 9 the pair a = 7, b = 4 gives 4, and a = 9,
// b = 4 gives 9, because the last entry is followed by the first.
extern "C" int Cotation_FindEdgeStart(const Cotation* c, int a, int b)
{
    for (int i = 0; i < c->iNbNode; i++) {
        int j = i + 1 < c->iNbNode ? i + 1 : 0;
        int p = NodeOf(c->piNode[i]), q = NodeOf(c->piNode[j]);
        if (p == a && q == b)
            return a;
        if (p == b && q == a)
            return b;
    }
    return -1;
}

// Unlike Cotation_FindEdgeStart this returns positions in the node list, not nodes, and accepts
// only hatches and fills. `direction` becomes 1 when the outline runs from a to b, 2 when it runs
// from b to a and -1 when no edge is found; it is written in every case and must not be null.
extern "C" CotationEdge Cotation_FindPolygonEdge(Layer* layer, int index, int a, int b, int* direction)
{
    CotationEdge edge = {-1, -1};
    *direction = -1;
    if (!layer || index < 0 || index >= layer->iNbCotation)
        return edge;
    const Cotation& c = layer->pCotation[index];
    if (c.iKind != COTATION_HATCH && c.iKind != COTATION_FILL)
        return edge;
    for (int i = 0; i < c.iNbNode; i++) {
        int j = i + 1 < c.iNbNode ? i + 1 : 0;
        int p = NodeOf(c.piNode[i]), q = NodeOf(c.piNode[j]);
        if ((p == a && q == b) || (p == b && q == a)) {
            *direction = p == a ? 1 : 2;
            edge = {i, j};
            return edge;
        }
    }
    return edge;
}

// Only the first entry holding `node` takes the insertion. `value` is stored as given. Returns 0,
// with the list unchanged, when the node is absent or the list can't grow.
extern "C" int Cotation_InsertNodeAfter(Cotation* c, int node, int value)
{
    for (int i = 0; i < c->iNbNode; i++) {
        if (NodeOf(c->piNode[i]) != node)
            continue;
        if (!GrowInts(&c->piNode, c->iNbNode, 1))
            return 0;
        // The gap opens behind entry i. For the last entry nothing is moved and the value lands at
        // the end, which is right for the edge that closes the outline.
        std::memmove(&c->piNode[i + 2], &c->piNode[i + 1], size_t(c->iNbNode - i - 1) * 4);
        c->piNode[i + 1] = value;
        c->iNbNode++;
        return 1;
    }
    return 0;
}

// Puts the nodes of a split edge a-b into each listed dimension that has this edge, given in order
// from a to b. Indices out of range and dimensions without the edge are passed over.
extern "C" void Cotation_InsertNodesInPolygons(Layer* layer, const int* dims, int nDims, const int* nodes, int nNodes,
                                               int a, int b)
{
    if (!layer)
        return;
    for (int d = 0; d < nDims; d++) {
        if (dims[d] < 0 || dims[d] >= layer->iNbCotation)
            continue;
        Cotation* c = &layer->pCotation[dims[d]];
        int start = Cotation_FindEdgeStart(c, a, b);
        if (start == -1)
            continue;
        // Each insertion lands right after the edge's start, so the order
        // of the calls decides the order met walking from a to b.
        if (start == a) {
            // For the outline 1, 2 with a = 1, b = 2 and the nodes 8, 9, inserting 9 gives 1, 9, 2
            // and then 8 gives 1, 8, 9, 2.
            for (int k = nNodes - 1; k >= 0; k--)
                Cotation_InsertNodeAfter(c, a, nodes[k]);
        } else {
            // For the outline 2, 1 and the same arguments, inserting 8 gives 2, 8, 1 and then 9
            // gives 2, 9, 8, 1, which read from a is again 8, 9.
            for (int k = 0; k < nNodes; k++)
                Cotation_InsertNodeAfter(c, b, nodes[k]);
        }
        layer->uFlags |= LAYER_COTATIONS_STALE;
    }
}

// Replaces the first "\I" only and swaps the buffer behind `text` for a new one, so pointers to
// the old text become invalid. A result of 0 means the text is unchanged: no code, no index or no
// memory.
extern "C" int Cotation_InsertIndexText(char** text)
{
    if (!text || !*text || !szCotationIndex[0])
        return 0;
    char* code = std::strstr(*text, "\\I");
    if (!code)
        return 0;
    size_t head = size_t(code - *text);
    size_t index = std::strlen(szCotationIndex);
    size_t tail = std::strlen(code + 2);
    char* out = nullptr;
    // The two characters of the code fall away and one byte is added for the terminator. "No \I."
    // with the index "12" needs 3 + 2 + 1 + 1 = 7 bytes and becomes "No 12.".
    if (!ALLOCPTR(&out, 0, int(head + index + tail + 1)))
        return 0;
    std::memcpy(out, *text, head);
    std::memcpy(out + head, szCotationIndex, index);
    // Copying one byte more than the tail brings the terminator along.
    std::memcpy(out + head + index, code + 2, tail + 1);
    ALLOCPTR(text, 0, 0);
    *text = out;
    return 1;
}

// Counts a number up, or raises the last character of other text, so "A" becomes "B". The number
// can gain a digit, as from "9" to "10", so the buffer needs the full field size and not just the
// length of the present text.
extern "C" void Cotation_IncrementIndex(char* text)
{
    size_t n = std::strlen(text);
    if (n == 0)
        return;
    if (text[0] >= '0' && text[0] <= '9') {
        long value = 0;
        // Reading stops at the first character that is no digit, and what follows is lost: "12a"
        // becomes "13". The limit lets at most seven significant digits in, so `value` can't
        // overflow.
        for (size_t i = 0; i < n && text[i] >= '0' && text[i] <= '9' && value < 1000000; i++)
            value = value * 10 + (text[i] - '0');
        // The field holds 8 bytes: the count wraps rather than overflow it.
        char digits[24];
        // 9999999 + 1 leaves 0 after the modulo, so the result never exceeds seven digits plus the
        // terminator.
        std::snprintf(digits, sizeof digits, "%ld", (value + 1) % 10000000);
        std::memcpy(text, digits, std::strlen(digits) + 1);
        return;
    }
    text[n - 1] = char(text[n - 1] + 1);
}

// ---- selection ---------------------------------------------------------------------------

extern "C" int Cotation_GetScreenFrame(Layer* layer, int index, POINT* frame)
{
    if (!layer || index < 0 || index >= layer->iNbCotation)
        return 0;
    // The size comes from the field, so `frame` must have room for as many points as ptFrame
    // holds.
    std::memcpy(frame, layer->pCotation[index].ptFrame, sizeof layer->pCotation[index].ptFrame);
    return 1;
}

// Hands out the list of the dimension itself, not a copy: it stays valid only until that list is
// resized or freed. Entries still carry their flag bits.
extern "C" const int32_t* Cotation_GetNodes(Layer* layer, int index, int* count)
{
    if (!layer || index < 0 || index >= layer->iNbCotation) {
        *count = 0;
        return nullptr;
    }
    *count = layer->pCotation[index].iNbNode;
    return layer->pCotation[index].piNode;
}

// Compares entry by entry, so order counts: 1, 2 and 2, 1 differ. Flag bits and the kinds of the
// two dimensions play no part.
extern "C" int Cotation_IsSameNodes(Layer* layer, int i, int j)
{
    if (!layer || i < 0 || j < 0 || i >= layer->iNbCotation || j >= layer->iNbCotation)
        return 0;
    const Cotation& a = layer->pCotation[i];
    const Cotation& b = layer->pCotation[j];
    if (a.iNbNode != b.iNbNode)
        return 0;
    for (int k = 0; k < a.iNbNode; k++)
        if (NodeOf(a.piNode[k]) != NodeOf(b.piNode[k]))
            return 0;
    return 1;
}

// A null layer stands for every layer from iFirstLayer to iLastLayer.
extern "C" void Cotation_ClearSelection(Layer* layer)
{
    auto clear = [](Layer* l) {
        if (!l)
            return;
        FreeBlock(&l->pCotationSelection);
        l->iNbCotationSelection = 0;
    };
    if (layer) {
        clear(layer);
        return;
    }
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (pLayer && pLayer[s])
            clear(pLayer[s]);
}

// An index below zero counts from the end: -1 in a layer of five dimensions means 4. A dimension
// already selected is taken out when `toggle` is 1 and otherwise left, so no index is ever listed
// twice.
extern "C" int Cotation_AddToSelection(Layer* layer, int index, int selectNodes, int toggle)
{
    if (!layer)
        return 0;
    if (index < 0)
        index += layer->iNbCotation;
    if (index < 0 || index >= layer->iNbCotation)
        return 0;
    int at = -1;
    for (int i = 0; i < layer->iNbCotationSelection && at < 0; i++)
        if (layer->pCotationSelection[i] == index)
            at = i;
    if (at >= 0 && toggle == 1) {
        std::memmove(&layer->pCotationSelection[at], &layer->pCotationSelection[at + 1],
                     size_t(layer->iNbCotationSelection - at - 1) * 4);
        layer->iNbCotationSelection--;
    } else if (at < 0) {
        if (!GrowInts(&layer->pCotationSelection, layer->iNbCotationSelection, 1))
            return 0;
        layer->pCotationSelection[layer->iNbCotationSelection++] = index;
    }
    // Adds the nodes of the whole dimension selection, not just of this one. After a toggle has
    // taken a dimension out, its nodes are not deselected here.
    if (selectNodes == 1)
        return SelectNodesOfSelectedCotations(layer);
    return 1;
}

// `position` may be null, and is written only when the dimension is found.
extern "C" int Cotation_IsSelected(int slot, int index, int* position)
{
    if (!pLayer || slot < 0 || slot > iLastLayer || !pLayer[slot])
        return 0;
    const Layer* l = pLayer[slot];
    for (int i = 0; i < l->iNbCotationSelection; i++) {
        if (l->pCotationSelection[i] == index) {
            if (position)
                *position = i;
            return 1;
        }
    }
    return 0;
}

namespace {

bool LayerIsOpen(const Layer* l) { return l && Layer_Ok(l) && !Layer_IsLocked(l); }

}  // namespace

// Selects each dimension whose nodes are all selected, on layers that are open. It adds to the
// present dimension selection and does not clear it.
extern "C" int Cotation_CreateSelectionWithNodeSelection(void)
{
    if (!pLayer)
        return 0;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!LayerIsOpen(l) || l->iNbSelection == 0 || l->iNbCotation == 0)
            continue;
        // One mark per node, so that the test of each dimension entry needs no search through the
        // node selection.
        std::vector<char> selected(size_t(l->iNbNode), 0);
        for (int i = 0; i < l->iNbSelection; i++)
            if (l->pSelection[i] >= 0 && l->pSelection[i] < l->iNbNode)
                selected[size_t(l->pSelection[i])] = 1;
        for (int d = 0; d < l->iNbCotation; d++) {
            const Cotation& c = l->pCotation[d];
            // A dimension without nodes would pass the loop unchecked, so it is ruled out from the
            // start.
            bool all = c.iNbNode > 0;
            for (int k = 0; k < c.iNbNode && all; k++) {
                int n = NodeOf(c.piNode[k]);
                all = n < l->iNbNode && selected[size_t(n)];
            }
            if (all && !Cotation_AddToSelection(l, d, 0, 0))
                return 0;
        }
    }
    return 1;
}

// Replaces the node selection of each open layer by the nodes of its selected dimensions; locked
// layers keep theirs. A zero result from one layer ends the walk, and the layers after it are not
// touched.
extern "C" void Cotation_SelectNodesOfSelection(void)
{
    if (!pLayer)
        return;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!LayerIsOpen(l))
            continue;
        FreeBlock(&l->pSelection);
        l->iNbSelection = 0;
        if (!SelectNodesOfSelectedCotations(l))
            return;
    }
}

// ---- selection outline ---------------------------------------------------------------------

// XOR frames: drawing the selection twice takes it off again.
extern "C" int Cotation_DrawSelection(HDC dc)
{
    if (!pLayer)
        return 1;
    HDC own = nullptr;
    // Without a device context from the caller one is borrowed from the drawing window. `own`
    // remembers this, so that only a borrowed context is released at the end.
    if (!dc) {
        if (!hwndDraw)
            return 1;
        dc = own = GetDC(hwndDraw);
        if (!dc)
            return 0;
    }
    // R2_NOT inverts the pixels under the pen, which is what makes a second drawing cancel the
    // first. The null brush keeps the inside of the frame out of it.
    int oldRop = SetROP2(dc, R2_NOT);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l || !Layer_Ok(l))
            continue;
        for (int i = 0; i < l->iNbCotationSelection; i++) {
            int d = l->pCotationSelection[i];
            if (Cotation_IsVisible(l, d))
                Polygon(dc, l->pCotation[d].ptFrame, 4);
        }
    }
    // The old brush and drawing mode go back before the release, since the context may belong to
    // the caller.
    SelectObject(dc, oldBrush);
    SetROP2(dc, oldRop);
    if (own)
        ReleaseDC(hwndDraw, own);
    return 1;
}

// ---- creation ---------------------------------------------------------------------------------

namespace {

// Axis along which the current view looks, -1 when none.
int DepthAxis()
{
    switch (iLastShow) {
    case 1:
    case 6: return 2;
    case 2:
    case 7: return 0;
    case 3:
    case 8: return 1;
    default: break;
    }
    switch (iCurGrid) {
    case 0: return 2;
    case 1: return 0;
    case 2: return 1;
    default: return -1;
    }
}

// Writes twelve bytes, one float after the other. The bits are taken over by memcpy, as the target
// is a plain byte block with no float type or alignment promised.
void StoreVector(uint8_t* at, const float v[3])
{
    for (int k = 0; k < 3; k++) {
        uint32_t u;
        std::memcpy(&u, &v[k], 4);
        StoreUInt32(at + 4 * k, u);
    }
}

void Difference(const ClickPoint& p, const ClickPoint& origin, float out[3])
{
    out[0] = p.x - origin.x;
    out[1] = p.y - origin.y;
    out[2] = p.z - origin.z;
}

// Appends one dimension made from the template over the nodes of P[first..first+count-1].
Cotation* AppendOver(Layer* layer, const Cotation& model, const ClickPoint* p, const int* which, int count)
{
    int index = Cotation_Append(layer, &model);
    if (index < 0)
        return nullptr;
    Cotation* c = &layer->pCotation[index];
    // Append has copied the extension, text and points of the model; only the node list is
    // replaced by the picked nodes.
    FreeBlock(&c->piNode);
    c->iNbNode = 0;
    if (!ALLOCPTR(&c->piNode, 0, count * 4)) {
        // Without its nodes the half-made record is of no use, so it is taken off the end again.
        Cotation_Delete(layer, index, 0);
        return nullptr;
    }
    for (int k = 0; k < count; k++)
        c->piNode[k] = p[which ? which[k] : k].iNode;
    c->iNbNode = count;
    return c;
}

// Replaces the points by p[from] to p[to - 1], stored as offsets from p[0]. An empty range, as the
// angle case passes, just clears them.
bool SetDesignator(Cotation* c, const ClickPoint* p, int from, int to)
{
    FreeBlock(&c->pPoint);
    // The count goes to zero before the allocation, so a failure can't leave a count without
    // points behind it.
    Cotation_SetPointCount(c, 0);
    int count = to - from;
    if (count <= 0)
        return true;
    if (!ALLOCPTR(&c->pPoint, 0, count * COTATION_POINT_SIZE))
        return false;
    for (int i = 0; i < count; i++)
        Difference(p[from + i], p[0], &c->pPoint[3 * i]);
    Cotation_SetPointCount(c, count);
    return true;
}

}  // namespace

// Makes one or more dimensions in the look of `style` from n picked points. For the kinds that use
// it, `a` says how many leading points are nodes; the points after them place or shape the
// dimension. All checks come before the first append, so a refused call leaves the layer
// unchanged.
extern "C" int Cotation_AddWithStyle(Layer* layer, int a, int select, int n, const ClickPoint* p, const Cotation* style)
{
    if (!layer || !p || !style || n < 1)
        return 0;
    // A shallow copy that borrows the blocks of the style: it must not be freed, and
    // Cotation_Append makes the real copies. Clearing piNode keeps the nodes of the style out of
    // the new dimension.
    Cotation model = *style;
    model.iSize = COTATION_RECORD_SIZE;
    model.iView = iLastShow;
    model.iNbNode = 0;
    model.piNode = nullptr;
    model.iFlags = 0;
    // `kind` keeps what was asked for, while a REF kind is stored as plain horizontal or vertical.
    // The switches below must use `kind`, or the chained case would never be reached.
    int kind = model.iKind;
    if (kind == COTATION_REF_HORIZONTAL || kind == COTATION_REF_VERTICAL)
        model.iKind = kind == COTATION_REF_HORIZONTAL ? COTATION_HORIZONTAL : COTATION_VERTICAL;
    CotationExtLayout lay = Cotation_ExtLayout(model.iKind);
    // The style must carry a whole extension of the kind made.
    if (lay.iSize == 0 || !model.pExt || AllocPtr_Capacity(model.pExt) < lay.iSize)
        return 0;
    // How many points each kind needs, and of them how many are nodes.
    int nodes = 0;
    bool enough = false;
    switch (kind) {
    case COTATION_HORIZONTAL:
    case COTATION_VERTICAL:
    case COTATION_REAL:
        nodes = a;
        enough = a >= 2 && n > a;
        break;
    case COTATION_PROJECTED:
        nodes = a;
        enough = a >= 2 && n >= a + 1 && n >= 3;
        break;
    case COTATION_REF_HORIZONTAL:
    case COTATION_REF_VERTICAL:
        // The last two points place the lines; they need not be nodes.
        nodes = n > 2 ? n - 2 : 0;
        enough = true;
        break;
    case COTATION_HATCH:
        nodes = n;
        enough = n >= 3;
        break;
    case COTATION_FILL:
        nodes = a;
        enough = a >= 3 && a <= n;
        break;
    case COTATION_ANGLE:
        nodes = n - 1;
        enough = n >= 5;
        break;
    case COTATION_TEXT:
        nodes = 1;
        enough = true;
        break;
    default: return 0;
    }
    if (!enough) {
        ErrorBeep(1, __FILE__, __LINE__);
        return 0;
    }
    // A picked point that is no node of this layer makes no dimension.
    for (int i = 0; i < nodes; i++) {
        if (p[i].iNode < 0 || p[i].iNode >= layer->iNbNode) {
            ErrorBeep(1, __FILE__, __LINE__);
            return 0;
        }
    }

    float v[3];
    // Index -1 names the last dimension, which is the one just appended. Its nodes are selected
    // along with it.
    auto made = [&](Cotation* c) {
        if (c && select == 1)
            Cotation_AddToSelection(layer, -1, 1, 0);
        return c != nullptr;
    };
    switch (kind) {
    case COTATION_HORIZONTAL:
    case COTATION_VERTICAL:
    case COTATION_REAL:
    case COTATION_PROJECTED: {
        Cotation* c = AppendOver(layer, model, p, nullptr, a);
        if (c) {
            // The place of the dimension line, stored as an offset from the first node in the
            // bytes right behind the size. A projected dimension has two more points before it, so
            // its place is the last one.
            Difference(kind == COTATION_PROJECTED ? p[n - 1] : p[a], p[0], v);
            StoreVector(c->pExt + 4, v);
            if (kind == COTATION_PROJECTED) {
                const float dirA[3] = {p[n - 3].x, p[n - 3].y, p[n - 3].z};
                const float dirB[3] = {p[n - 2].x, p[n - 2].y, p[n - 2].z};
                // Unlike the place, these two are stored as picked, not as offsets. With a = 2 and
                // n = 5 they are p[2] and p[3], and p[4] is the place. Twelve bytes each from 268
                // and 280 end exactly at the extension size of 292.
                StoreVector(c->pExt + 268, dirA);
                StoreVector(c->pExt + 280, dirB);
            }
        }
        made(c);
        break;
    }
    case COTATION_REF_HORIZONTAL:
    case COTATION_REF_VERTICAL: {
        int axis = DepthAxis();
        float step[3];
        Difference(p[n - 1], p[n - 2], step);
        // Each dimension runs from the first point to one of the next. With n = 5 there are two,
        // over the points 0, 1 and 0, 2, while p[3] and p[4] only set the lines.
        for (int i = 0; i + 3 < n; i++) {
            const int pair[2] = {0, i + 1};
            Cotation* c = AppendOver(layer, model, p, pair, 2);
            if (!made(c))
                break;
            // The first line goes through p[n - 2] and each further one lies another `step` away,
            // so the lines don't cover each other.
            Difference(p[n - 2], p[0], v);
            for (int k = 0; k < 3; k++)
                v[k] += float(i) * step[k];
            // The offset along the viewing direction is dropped, which keeps the line at the depth
            // of the first node.
            if (axis >= 0)
                v[axis] = 0;
            StoreVector(c->pExt + 4, v);
        }
        break;
    }
    case COTATION_HATCH: made(AppendOver(layer, model, p, nullptr, n)); break;
    case COTATION_FILL: {
        Cotation* c = AppendOver(layer, model, p, nullptr, a);
        if (c)
            SetDesignator(c, p, a, n);
        made(c);
        break;
    }
    case COTATION_ANGLE: {
        Cotation* c = AppendOver(layer, model, p, nullptr, n - 1);
        if (c) {
            Difference(p[n - 1], p[0], v);
            StoreVector(c->pExt + 4, v);
            // Clears the points that came over from the style, because an angle takes none from
            // the picked points.
            SetDesignator(c, p, 0, 0);
        }
        made(c);
        break;
    }
    case COTATION_TEXT: {
        Cotation* c = AppendOver(layer, model, p, nullptr, 1);
        if (c)
            SetDesignator(c, p, 1, n);
        made(c);
        break;
    }
    default: break;
    }
    layer->uFlags |= LAYER_COTATIONS_STALE;
    return 1;
}
