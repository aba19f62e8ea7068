// Conversion between the model and the engine's object form: an object of a
// layer becomes a packed BoolObject (16-bit nodes, a four-slot segment table
// and the facets), read through a selection Bloc of the executable; a result
// BoolObject becomes nodes, segments, facets and a "BOOL" object of a layer,
// registered for undo and selected.
#include <cstdio>
#include <cstring>

#include "booleen/engine.h"

namespace {

// The bytes are assembled low byte first, so p may sit at any alignment inside the Bloc and the
// result does not depend on the host's byte order.
uint32_t Load32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t LoadI32(const uint8_t* p) { return static_cast<int32_t>(Load32(p)); }
void Store16(uint8_t* p, unsigned v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
unsigned Load16(const uint8_t* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }

// The model facet's flag bits in the engine's places.
unsigned FacetFlags(unsigned model)
{
    // Bits are moved one at a time, and a model bit with no line here is dropped. The material
    // number is shifted down to zero and then placed from bit 8 up, so material 3 adds 0x300.
    unsigned f = 0;
    if (model & FACET_TRANSPARENT)
        f |= BOOLOBJ_TRANSPARENT;
    if (model & FACET_FLAG_2)
        f |= BOOLOBJ_FLAG_2;
    if (model & FACET_OWN_LIST)
        f |= BOOLOBJ_OWN_LIST;
    if (model & FACET_TRIANGLE)
        f |= BOOLOBJ_TRIANGLE;
    if (model & FACET_FLAG_20)
        f |= BOOLOBJ_FLAG_20;
    f |= ((model & FACET_MATERIAL_MASK) >> FACET_MATERIAL_SHIFT) << 8;
    return f;
}

// Squeezes a 32-bit model reference into 16 bits: the index keeps its low bits and the
// virtual-edge flag moves to the engine's position. The `ref` lambda in Boolean_BoolObjectToObject
// does the reverse.
unsigned EngineIndex(uint32_t ref)
{
    return (ref & BOOL_INDEX_MASK) | ((ref & FACET_EDGE_VIRTUAL) ? BOOL_EDGE_VIRTUAL : 0);
}

// The number shown identifies the step that failed, except 297, which both the node and the
// segment loop use.
void WriteBackError(int step)
{
    char text[32];
    std::snprintf(text, sizeof text, "Erreur (%i)", step);
    MessageBox(GetFocus(), text, "Boolean_BoolObjectToObject", MB_OK);
}

// The facets of a selection Bloc: the byte range and its count, checked
// against the Bloc's end.
struct BlocFacets {
    const uint8_t* start = nullptr;
    int count = 0;
    // Total size of the packed facet records, summed while the Bloc is checked and then used to
    // size the BoolObject.
    int engineBytes = 0;
};

}  // namespace

// Returns 1 with a newly allocated *result, or 0 with *result null. Even when it fails later on,
// the layer keeps the new selection and the Bloc mark set here.
int Boolean_ObjectToBoolObject(int layerSlot, int object, BoolObject** result)
{
    *result = nullptr;
    if (!pLayer || layerSlot < iFirstLayer || layerSlot > iLastLayer || !pLayer[layerSlot])
        return 0;
    Layer* layer = pLayer[layerSlot];
    if (object < 0 || object >= layer->iNbObject)
        return 0;
    const Object& o = layer->pObject[object];
    // The object's nodes become the layer's node selection.
    int32_t* selection = nullptr;
    // An object without nodes leaves the pointer null and gives the layer an empty selection.
    if (o.iNbNode > 0) {
        if (!AllocPtr2_(&selection, 0, o.iNbNode * 4, __FILE__, __LINE__))
            return 0;
        std::memcpy(selection, o.pNode, size_t(o.iNbNode) * 4);
    }
    // The old selection is released only once the copy exists, so a failed allocation leaves the
    // layer as it was.
    if (layer->pSelection)
        AllocPtr2_(&layer->pSelection, 0, 0, __FILE__, __LINE__);
    layer->pSelection = selection;
    layer->iNbSelection = o.iNbNode;
    // The mark is cleared on every layer first, so that this layer alone carries it when the Bloc
    // is built.
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (pLayer[s])
            pLayer[s]->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
    layer->uFlags |= LAYER_BLOC_MARK;

    void* bloc = nullptr;
    const int size = Model_LayerToBloc(&bloc, BLOC_MODE_SELECTION, INVALID_HANDLE_VALUE, nullptr, 0);
    if (!size || !bloc)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(bloc);
    const uint8_t* end = p + size;
    // Common exit once the Bloc exists: it frees the Bloc and any partial result. Code 0 fails
    // silently, while another code is stored in iBoolResult before the error box opens. The
    // neighbour table is not covered and must be freed before calling it.
    auto fail = [&](int code) {
        Model_FreeBloc(bloc);
        if (*result)
            AllocPtr2_(result, 0, 0, __FILE__, __LINE__);
        *result = nullptr;
        if (code) {
            // An operand the engine's 16-bit records cannot hold is refused
            // here, with the engine's own message, rather than wrapped.
            iBoolResult = code;
            Bool_ErrorBox();
        }
        return 0;
    };
    if (end - p < 16)
        return fail(0);
    const int n = LoadI32(p + 12);
    if (n < 0 || n > BOOL_NODE_INDEX_MAX)
        return fail(BOOL_ERR_TOO_MANY_NODES);
    const uint8_t* nodes = p + 16;
    // Twelve bytes per node, plus the four of the segment count read next. The product is taken in
    // 64 bits so that a large count cannot wrap past the check.
    if (end - nodes < int64_t(n) * 12 + 4)
        return fail(0);
    const uint8_t* q = nodes + int64_t(n) * 12;
    const int nbSegment = LoadI32(q);
    q += 4;
    if (nbSegment < 0 || end - q < int64_t(nbSegment) * 12 + 4)
        return fail(0);
    const uint8_t* segments = q;
    q += int64_t(nbSegment) * 12;
    BlocFacets facets;
    facets.count = LoadI32(q);
    q += 4;
    facets.start = q;
    if (facets.count < 0 || facets.count > 0xFFFF)
        return fail(BOOL_ERR_TOO_COMPLEX);
    // Facet records vary in length, so this pass walks them all, checking bounds and adding up the
    // packed size. The second pass over the same records has no bounds checks and relies on this
    // one.
    for (int i = 0; i < facets.count; i++) {
        if (end - q < BLOC_FACET_SIZE)
            return fail(0);
        const unsigned flags = Load16(q);
        int listCount = 0;
        if (flags & FACET_OWN_LIST) {
            listCount = LoadI32(q + 44);
            if (listCount < 3 || listCount > 0xFFFF)
                return fail(BOOL_ERR_TOO_COMPLEX);
            // A listed facet packs to 8 bytes plus 2 per reference, so five references take 18.
            // The fixed form is 6 bytes plus four 2-byte slots, 14 in all.
            facets.engineBytes += 8 + 2 * listCount;
        } else {
            facets.engineBytes += 14;
        }
        q += BLOC_FACET_SIZE;
        if (end - q < int64_t(listCount) * 4)
            return fail(0);
        q += int64_t(listCount) * 4;
    }

    // Each node costs 20 bytes: three 4-byte coordinates and four 2-byte neighbour slots. Eight
    // nodes with six plain facets need 8 + 160 + 84 = 252 bytes.
    const int bytes = 8 + 20 * n + facets.engineBytes;
    if (!AllocPtr2_(result, 0, bytes, __FILE__, __LINE__))
        return fail(0);
    BoolObject* r = *result;
    r->nbNode = static_cast<uint16_t>(n);
    r->nbSegment = static_cast<uint16_t>(nbSegment);
    r->zero = 0;
    for (int i = 0; i < n; i++) {
        const uint8_t* at = nodes + 12 * i;
        // The coordinates are moved as raw bits, without numeric conversion, from interleaved
        // triples into three separate arrays.
        uint32_t bits[3] = {Load32(at), Load32(at + 4), Load32(at + 8)};
        std::memcpy(&BoolObject_X(r)[i], &bits[0], 4);
        std::memcpy(&BoolObject_Y(r)[i], &bits[1], 4);
        std::memcpy(&BoolObject_Z(r)[i], &bits[2], 4);
    }

    // Four neighbour slots per node; a full row hands a link to a neighbour.
    int* table = nullptr;
    if (n > 0) {
        if (!AllocPtr2_(&table, 0, 16 * n, __FILE__, __LINE__))
            return fail(0);
        // Filling with 0xFF makes each int slot -1, which means empty.
        std::memset(table, 0xFF, size_t(16) * size_t(n));
    }
    for (int i = 0; i < nbSegment; i++) {
        const int a = LoadI32(segments + 12 * i), b = LoadI32(segments + 12 * i + 4);
        // Segments with an end out of range or with two equal ends are skipped without failing.
        // When n is zero this rejects every segment, so the null table is never used.
        if (a < 0 || a >= n || b < 0 || b >= n || a == b)
            continue;
        // The row of a is tried first, then the row of b; the conversion is abandoned only if both
        // refuse.
        if (!Vector_OldFashionVectorFindPlace(table, a, b, 1) && !Vector_OldFashionVectorFindPlace(table, b, a, 1)) {
            AllocPtr2_(&table, 0, 0, __FILE__, __LINE__);
            MessageBox(GetFocus(), "Not enought place", "Warning (3)", MB_OK | MB_ICONEXCLAMATION);
            return fail(0);
        }
    }
    uint16_t* rows = BoolObject_Segments(r);
    // An empty -1 narrows to 0xFFFF, the mark the write-back tests for.
    for (int i = 0; i < 4 * n; i++)
        rows[i] = static_cast<uint16_t>(table[i]);
    if (table)
        AllocPtr2_(&table, 0, 0, __FILE__, __LINE__);

    r->nbFacet = static_cast<uint16_t>(facets.count);
    uint8_t* out = BoolObject_Facets(r);
    q = facets.start;
    for (int i = 0; i < facets.count; i++) {
        const unsigned flags = Load16(q);
        Store16(out, FacetFlags(flags));
        // The word at offset 2 is the one the write-back reads as the facet's colour.
        Store16(out + 2, Load32(q + 4) & 0xFFFF);
        Store16(out + 4, Load32(q + 8) & 0xFFFF);
        if (flags & FACET_OWN_LIST) {
            const int count = LoadI32(q + 44);
            Store16(out + 6, unsigned(count));
            const uint8_t* refs = q + BLOC_FACET_SIZE;
            for (int k = 0; k < count; k++)
                Store16(out + 8 + 2 * k, EngineIndex(Load32(refs + 4 * k)));
            out += 8 + 2 * count;
            q += BLOC_FACET_SIZE + 4 * count;
        } else {
            const int count = (flags & FACET_TRIANGLE) ? 3 : 4;
            // A triangle fills its fourth slot with 0xFFFF, so the record stays 14 bytes long and
            // the step below is constant.
            for (int k = 0; k < 4; k++)
                Store16(out + 6 + 2 * k, k < count ? EngineIndex(Load32(q + 44 + 4 * k)) : 0xFFFF);
            out += 14;
            q += BLOC_FACET_SIZE;
        }
    }
    Model_FreeBloc(bloc);
    return 1;
}

// Undo is recorded before any geometry is added. A failure later on returns at once and leaves
// what was already added in the layer. The result is not freed here.
void Boolean_BoolObjectToObject(int layerNumber, BoolObject* result, int command)
{
    if (!result)
        return WriteBackError(232);
    const int n = result->nbNode;
    if (n == 0)
        return WriteBackError(239);
    Layer* layer = Layer_GetPtr(layerNumber);
    if (!layer) {
        layer = Layer_Create(layerNumber, 0);
        if (!layer)
            return WriteBackError(245);
        // For a new layer the creation is recorded first and the command second; the second record
        // is skipped when the answer is to go on without undo.
        const int answer = Undo_AddToUndo(layerNumber, 1, UNDO_CMD_LAYER_CREATE, 1, UNDO_LAYER_ONLY, 1);
        if (answer == UNDO_REFUSED)
            return;
        if (answer != UNDO_WITHOUT_UNDO && Undo_AddToUndo(layerNumber, 2, command, 1, UNDO_ALL, 1) == UNDO_REFUSED)
            return;
    } else if (Undo_AddToUndo(layerNumber, 1, command, 1, UNDO_ALL, 1) == UNDO_REFUSED) {
        return;
    }
    // The result numbers its nodes from zero, so each index is shifted by the nodes already
    // present: with 100 of them, result node 3 becomes 103.
    const int base = layer->iNbNode;
    const uint16_t* rows = BoolObject_Segments(result);
    int used = 0;
    for (int i = 0; i < 4 * n; i++)
        used += rows[i] != 0xFFFF;
    if (!Node_AddNb(layer, n))
        return WriteBackError(264);
    if (used && !Vector_AddNb(layer, used))
        return WriteBackError(276);
    int32_t* list = nullptr;
    if (!AllocPtr2_(&list, 0, 4 * n, __FILE__, __LINE__))
        return;
    const float *xs = BoolObject_X(result), *ys = BoolObject_Y(result), *zs = BoolObject_Z(result);
    // The nodes first, then their segments: a segment may name a node of
    // the result that comes later.
    for (int i = 0; i < n; i++) {
        if (!Node_Add(layer, xs[i], ys[i], zs[i], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 1)) {
            AllocPtr2_(&list, 0, 0, __FILE__, __LINE__);
            return WriteBackError(297);
        }
        list[i] = base + i;
    }
    // Each filled slot becomes one segment; empty slots and indices outside the result are passed
    // over.
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 4; k++)
            if (rows[4 * i + k] != 0xFFFF && rows[4 * i + k] < n &&
                Vector_Add(layer, base + i, base + rows[4 * i + k], 0, nullptr, 0, 1) < 0) {
                AllocPtr2_(&list, 0, 0, __FILE__, __LINE__);
                return WriteBackError(297);
            }
    Object_Add(layer, "BOOL", list, n, 0, 0);

    if (result->nbFacet) {
        if (!Facet_AddNb(layer, result->nbFacet))
            return WriteBackError(309);
        const uint8_t* p = BoolObject_Facets(result);
        for (int i = 0; i < result->nbFacet; i++) {
            const unsigned flags = Load16(p);
            const int colour = int(Load16(p + 2));
            // The flag is masked off before the base is added and then set again at the model's
            // position, so the sum cannot disturb it. With base 100, a virtual reference to 5
            // becomes 105 plus the flag.
            auto ref = [&](unsigned v) {
                return int32_t((v & BOOL_INDEX_MASK) + unsigned(base)) |
                       ((v & BOOL_EDGE_VIRTUAL) ? int32_t(FACET_EDGE_VIRTUAL) : 0);
            };
            // The flags decide the record's layout: a listed facet has its count at offset 6 and
            // references from 8, a fixed one has references directly from 6.
            if (flags & BOOLOBJ_OWN_LIST) {
                const int count = int(Load16(p + 6));
                int32_t* refs = nullptr;
                if (!AllocPtr2_(&refs, 0, 4 * count, __FILE__, __LINE__))
                    return;
                for (int k = 0; k < count; k++)
                    refs[k] = ref(Load16(p + 8 + 2 * k));
                if (!Facet_Add(layer, 1, colour, count, 0, 0, 0, 0, refs, 1, 0))
                    return WriteBackError(353);
                p += 8 + 2 * count;
            } else {
                const int count = (flags & BOOLOBJ_TRIANGLE) ? 3 : 4;
                // For a triangle the fourth value stays 0, as the 0xFFFF filler in its record is
                // not read.
                int32_t v[4] = {0, 0, 0, 0};
                for (int k = 0; k < count; k++)
                    v[k] = ref(Load16(p + 6 + 2 * k));
                if (!Facet_Add(layer, 1, colour, count, v[0], v[1], v[2], v[3], nullptr, 1, 0))
                    return WriteBackError(339);
                p += 14;
            }
        }
    }

    Layer_ChangeCur(layer, 1);
    Selection_Draw(nullptr);
    Selection_Free(nullptr);
    // The count comes from the layer's growth since base, so the new selection covers exactly the
    // nodes added here.
    const int count = layer->iNbNode - base;
    Selection_AddNodeNb(layer, count);
    for (int i = base; i < layer->iNbNode; i++)
        Selection_AddNode(layer, i, 1, 0, 0);
    Selection_Draw(nullptr);
    // The extrema are computed last, when all the new nodes are in the layer.
    Model_CalculLayerExtrema(layer);
}
