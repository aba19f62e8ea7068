// Segments of a layer: two node indices, the smaller first. Adding (with an
// optional reuse of an existing pair), deleting, renumbering after node
// deletion, the segment selection and styles, picking under the pointer and
// the old four-neighbour table the exporters and plug-ins still ask for.
#include "model/vector.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/gridarea.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/utils.h"

int iTronconNbPart = 2;
int bTronconInsertNodes = 1;
int iTronconMode = 1;

namespace {

constexpr int kVectorBytes = static_cast<int>(sizeof(Vector));
constexpr int kTableDepthLimit = 10;

int iNeighbourPos = 0;        // Vector_NextNeighbour's walk position
bool bHalfLineToggle = true;  // the next half-line gets its ray beyond b

int iPickSlot = 0;  // where Vector_PickAtPoint continues; INT_MAX: round over
int iPickIndex = 0;

int MatchAperture() { return Match_Aperture(); }

void MarkSegmentsChanged(Layer* layer) { layer->uFlags |= LAYER_SEGMENTS_CHANGED; }

void RemoveAt(Layer* layer, int index)
{
    std::memmove(&layer->pVector[index], &layer->pVector[index + 1],
                 static_cast<size_t>(layer->iNbVector - index - 1) * sizeof(Vector));
    --layer->iNbVector;
    MarkSegmentsChanged(layer);
    if (layer->iNbVector == 0)
        ALLOCPTR(&layer->pVector, 0, 0);
    else
        ALLOCPTR(&layer->pVector, -1, layer->iNbVector * kVectorBytes);
}

// Tables made by Vector_OldFashionVectorMakeTable with their node counts, so
// that a node index handed in by a caller can be checked against its table.
struct KnownTable {
    const int* table;
    int nbNode;
};
KnownTable knownTables[16];
int iNextKnownTable = 0;

// The node count of a table made here and still held, -1 for any other
// table. A freed table's entry stays until the ring comes round to it, and
// its address may be handed to another block since: an entry counts only
// while the block there has the size the table was made with.
int KnownTableSize(const int* table)
{
    for (const KnownTable& known : knownTables)
        if (known.table == table)
            return AllocPtr_Capacity(table) == 16 * std::max(known.nbNode, 1) ? known.nbNode : -1;
    return -1;
}

int FindPlace(int* table, int nbNode, int n, int v, int depth)
{
    if (n < 0 || v < 0 || (nbNode >= 0 && (n >= nbNode || v >= nbNode)))
        return 0;
    int* row = table + 4 * static_cast<long>(n);
    for (int j = 0; j < 4; ++j) {
        if (row[j] == -1) {
            row[j] = v;
            return 1;
        }
    }
    if (depth >= kTableDepthLimit)
        return 0;
    for (int j = 0; j < 4; ++j) {
        // Move the link n-row[j] over to the other node's row, freeing slot j.
        if (FindPlace(table, nbNode, row[j], n, depth + 1)) {
            row[j] = v;
            return 1;
        }
    }
    return 0;
}

bool LayerHasSelectedPair(const Layer* layer) { return !Layer_IsLocked(layer) && layer->iNbSelection >= 2; }

}  // namespace

extern "C" {

int Vector_AddNb(Layer* layer, int n)
{
    if (!layer || n < 0 || layer->iNbVector < 0)
        return 0;
    return ALLOCGROWRECORDS(&layer->pVector, layer->iNbVector, n, kVectorBytes);
}

namespace {
// Ends counted from the end of the node array made absolute; false for a
// segment the layer cannot hold.
bool ResolveEnds(const Layer* layer, int* a, int* b)
{
    if (*a < 0)
        *a += layer->iNbNode;
    if (*b < 0)
        *b += layer->iNbNode;
    return *a != *b && *a >= 0 && *b >= 0 && *a < layer->iNbNode && *b < layer->iNbNode;
}
}  // namespace

int Vector_Add(Layer* layer, int a, int b, int draw, HDC dc, int reuse, int noGrow)
{
    if (!layer || !ResolveEnds(layer, &a, &b))
        return -1;
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
    if (reuse == 1) {
        int found = Vector_Find(layer, a, b);
        if (found >= 0)
            return found;
    }
    if (noGrow) {
        if (AllocPtr_Capacity(layer->pVector) < (layer->iNbVector + 1) * kVectorBytes)
            return -1;
    } else if (layer->iNbVector < 0 || !ALLOCROOMFORONE(&layer->pVector, layer->iNbVector, kVectorBytes)) {
        return -1;
    }
    int index = layer->iNbVector++;
    MarkSegmentsChanged(layer);
    layer->pVector[index].a = a;
    layer->pVector[index].b = b;
    layer->pVector[index].uFlags = 0;
    if (draw == 1)
        Model_Hooks().drawSegment(layer, index, dc);
    return index;
}

namespace {
uint64_t EndsKey(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    return (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
}
}  // namespace

void VectorReuse::Catch()
{
    // Fewer segments than indexed, or another segment where the last indexed
    // one was (deleted ones moved the rest down, then others came): the
    // table no longer matches the array and is made again.
    const Vector* v = layer_->pVector;
    if (layer_->iNbVector < seen_ || (seen_ > 0 && EndsKey(v[seen_ - 1].a, v[seen_ - 1].b) != lastKey_)) {
        index_.clear();
        seen_ = 0;
    }
    for (; seen_ < layer_->iNbVector; ++seen_)
        index_.emplace(EndsKey(v[seen_].a, v[seen_].b), seen_);
    if (seen_ > 0)
        lastKey_ = EndsKey(v[seen_ - 1].a, v[seen_ - 1].b);
}

int VectorReuse::Add(int a, int b, int draw, HDC dc, int noGrow)
{
    if (!layer_ || !ResolveEnds(layer_, &a, &b))
        return -1;
    // The first adds scan, as Vector_Add does: a table costs some twenty
    // scans of the layer to make, and a tool that adds a segment or two to a
    // large layer should not pay for it.
    if (scans_ < kScansBeforeTable) {
        ++scans_;
        const int found = Vector_Find(layer_, a, b);
        return found >= 0 ? found : Vector_Add(layer_, a, b, draw, dc, 0, noGrow);
    }
    Catch();
    const uint64_t key = EndsKey(a, b);
    auto found = index_.find(key);
    if (found != index_.end()) {
        const Vector& v = layer_->pVector[found->second];
        if (EndsKey(v.a, v.b) == key)
            return found->second;
        // That segment was changed in place: what the table says is stale.
        index_.clear();
        seen_ = 0;
        Catch();
        found = index_.find(key);
        if (found != index_.end())
            return found->second;
    }
    return Vector_Add(layer_, a, b, draw, dc, 0, noGrow);
}

int Vector_Find(const Layer* layer, int a, int b)
{
    if (!layer || a == b || layer->iNbVector <= 0)
        return -1;
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
    // Segments that did not come through Vector_Add may hold their ends either way round.
    const Vector* v = layer->pVector;
    for (int i = 0; i < layer->iNbVector; ++i)
        if ((v[i].a == a && v[i].b == b) || (v[i].a == b && v[i].b == a))
            return i;
    return -1;
}

int Vector_NextNeighbour(const Layer* layer, int node, int* restart)
{
    if (!layer)
        return -1;
    if (!restart || *restart == 1) {
        iNeighbourPos = 0;
        if (restart)
            *restart = 0;
    }
    if (iNeighbourPos < 0)
        iNeighbourPos = 0;
    for (int i = iNeighbourPos; i < layer->iNbVector; ++i) {
        const Vector& v = layer->pVector[i];
        if (v.a == node || v.b == node) {
            iNeighbourPos = i + 1;
            return v.a == node ? v.b : v.a;
        }
    }
    iNeighbourPos = layer->iNbVector;
    return -1;
}

int Vector_Delete(Layer* layer, int a, int b, int message)
{
    int index = Vector_Find(layer, a, b);
    if (index < 0) {
        if (message == 1)
            Utils_MessageBox(LS(25960), LS(25190), MB_ICONWARNING | MB_OK);
        return 0;
    }
    RemoveAt(layer, index);
    return 1;
}

int Vector_DeleteAt(Layer* layer, int index)
{
    if (!layer || index < 0 || index >= layer->iNbVector)
        return 0;
    RemoveAt(layer, index);
    return 1;
}

int Vector_RemapNodes(Layer* layer, const int* newIndex, int)
{
    if (!layer || !newIndex || layer->iNbVector <= 0)
        return 1;
    int kept = 0;
    for (int i = 0; i < layer->iNbVector; ++i) {
        Vector v = layer->pVector[i];
        if (v.a < 0 || v.b < 0)
            continue;
        int a = newIndex[v.a], b = newIndex[v.b];
        if (a == NODE_NONE || b == NODE_NONE)
            continue;
        v.a = a < b ? a : b;
        v.b = a < b ? b : a;
        layer->pVector[kept++] = v;
    }
    if (kept != layer->iNbVector) {
        layer->iNbVector = kept;
        MarkSegmentsChanged(layer);
        if (kept == 0)
            ALLOCPTR(&layer->pVector, 0, 0);
        else
            ALLOCPTR(&layer->pVector, -1, kept * kVectorBytes);
    }
    return 1;
}

int Vector_SelectFromNodeSelection(void)
{
    if (!pLayer)
        return 0;
    int selected = 0;
    for (int i = iFirstLayer; i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        if (layer->iNbVector <= 0)
            continue;
        if (layer->iNbSelection <= 0 || !layer->pSelection) {
            for (int s = 0; s < layer->iNbVector; ++s)
                layer->pVector[s].uFlags &= ~static_cast<uint32_t>(VECTOR_SELECTED);
            continue;
        }
        // One mark per node makes this linear in the layer's size.
        uint8_t* marked = nullptr;
        if (layer->iNbNode <= 0 || !ALLOCPTR(&marked, 0, layer->iNbNode))
            continue;
        for (int s = 0; s < layer->iNbSelection; ++s) {
            int node = layer->pSelection[s];
            if (node >= 0 && node < layer->iNbNode)
                marked[node] = 1;
        }
        for (int s = 0; s < layer->iNbVector; ++s) {
            Vector& v = layer->pVector[s];
            bool both =
                v.a >= 0 && v.b >= 0 && v.a < layer->iNbNode && v.b < layer->iNbNode && marked[v.a] && marked[v.b];
            if (both) {
                v.uFlags |= VECTOR_SELECTED;
                ++selected;
            } else {
                v.uFlags &= ~static_cast<uint32_t>(VECTOR_SELECTED);
            }
        }
        ALLOCPTR(&marked, 0, 0);
    }
    return selected;
}

int Vector_GetSelectedStyle(void)
{
    Vector_SelectFromNodeSelection();
    int style = 0;
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i) {
        const Layer* layer = pLayer[i];
        if (!LayerHasSelectedPair(layer))
            continue;
        for (int s = 0; s < layer->iNbVector; ++s) {
            const Vector& v = layer->pVector[s];
            if (!(v.uFlags & VECTOR_SELECTED))
                continue;
            int rays = (v.uFlags & VECTOR_RAY_A ? 1 : 0) + (v.uFlags & VECTOR_RAY_B ? 1 : 0);
            int mine = rays == 0 ? VECTOR_STYLE_STANDARD : rays == 1 ? VECTOR_STYLE_HALF_LINE : VECTOR_STYLE_LINE;
            if (style == 0)
                style = mine;
            else if (style != mine)
                return VECTOR_STYLE_MIXED;
        }
    }
    return style;
}

void Vector_SetSelectedStyle(int style)
{
    if (style < VECTOR_STYLE_STANDARD || style > VECTOR_STYLE_LINE)
        return;
    for (int i = iFirstLayer; pLayer && i <= iLastLayer; ++i) {
        Layer* layer = pLayer[i];
        if (!LayerHasSelectedPair(layer))
            continue;
        bool changed = false;
        for (int s = 0; s < layer->iNbVector; ++s) {
            Vector& v = layer->pVector[s];
            if (!(v.uFlags & VECTOR_SELECTED))
                continue;
            v.uFlags &= ~static_cast<uint32_t>(VECTOR_RAY_A | VECTOR_RAY_B);
            if (style == VECTOR_STYLE_LINE) {
                v.uFlags |= VECTOR_RAY_A | VECTOR_RAY_B;
            } else if (style == VECTOR_STYLE_HALF_LINE) {
                v.uFlags |= bHalfLineToggle ? VECTOR_RAY_B : VECTOR_RAY_A;
                bHalfLineToggle = !bHalfLineToggle;
            }
            changed = true;
        }
        if (changed)
            MarkSegmentsChanged(layer);
    }
}

int Vector_HitTest(int px, int py, int x1, int y1, int x2, int y2)
{
    long long g = MatchAperture();
    long long minX = x1 < x2 ? x1 : x2, maxX = x1 < x2 ? x2 : x1;
    long long minY = y1 < y2 ? y1 : y2, maxY = y1 < y2 ? y2 : y1;
    if (px < minX - g || px > maxX + g || py < minY - g || py > maxY + g)
        return 0;
    if (x1 == x2) {
        if (y1 == y2) {
            long long dx = px - x1, dy = py - y1;
            return dx * dx + dy * dy < g * g ? 1 : 0;
        }
        return std::llabs(static_cast<long long>(px) - x1) < g ? 1 : 0;
    }
    if (y1 == y2)
        return std::llabs(static_cast<long long>(py) - y1) < g ? 1 : 0;
    double num = static_cast<double>(px) * (y1 - y2) + static_cast<double>(x2 - x1) * py +
                 static_cast<double>(x1) * y2 - static_cast<double>(y1) * x2;
    double len = std::sqrt(static_cast<double>(y1 - y2) * (y1 - y2) + static_cast<double>(x1 - x2) * (x1 - x2));
    double d = std::trunc(num / len);
    return std::fabs(d) < static_cast<double>(g) ? 1 : 0;
}

int Vector_PickAtPoint(int px, int py, Layer** outLayer, int* farNode, int* nearNode, int next)
{
    if (!pLayer || !pLayerCur || iNbLayer <= 0)
        return 0;
    int curSlot = Layer_GetIndex(pLayerCur);
    if (curSlot < iFirstLayer)
        return 0;
    int slot, start;
    if (next != 1) {
        slot = curSlot;
        start = 0;
    } else {
        if (iPickSlot == INT_MAX)
            return 0;
        slot = iPickSlot < iFirstLayer || iPickSlot > iLastLayer ? curSlot : iPickSlot;
        start = iPickIndex;
    }
    bool liveMove = bToolPickMode && Draw_ToolMovesSelection(iToolPickFlags, iToolPickParam);
    bool first = true;
    for (;;) {
        if (!first && slot == curSlot)
            break;
        Layer* layer = pLayer[slot];
        bool searched = layer->iNbVector > 0 && Layer_Ok(layer) &&
                        (layer->uFlags & LAYER_CLIP_MASK) != LAYER_CLIP_OUTSIDE && layer->iClipState != 0 &&
                        (bSelectInterLayer || layer == pLayerCur);
        for (int s = first ? start : 0; searched && s < layer->iNbVector; ++s) {
            const Vector& v = layer->pVector[s];
            if (v.a < 0 || v.b < 0 || v.a >= layer->iNbNode || v.b >= layer->iNbNode)
                continue;
            Node* na = &layer->pNode[v.a];
            Node* nb = &layer->pNode[v.b];
            if ((na->uFlags & NODE_HIDDEN) || (nb->uFlags & NODE_HIDDEN))
                continue;
            if (liveMove) {
                Model_GetScreenCoord(na, nullptr, Model_DrawRect());
                Model_GetScreenCoord(nb, nullptr, Model_DrawRect());
            }
            int x1 = Model_TruncToInt(na->sx), y1 = Model_TruncToInt(na->sy);
            int x2 = Model_TruncToInt(nb->sx), y2 = Model_TruncToInt(nb->sy);
            if (!Draw_ClipSegmentToRect(Model_DrawRect(), &x1, &y1, &x2, &y2))
                continue;
            if (!Vector_HitTest(px, py, x1, y1, x2, y2))
                continue;
            double da = (na->sx - px) * (na->sx - px) + (na->sy - py) * (na->sy - py);
            double db = (nb->sx - px) * (nb->sx - px) + (nb->sy - py) * (nb->sy - py);
            if (outLayer)
                *outLayer = layer;
            if (nearNode)
                *nearNode = da <= db ? v.a : v.b;
            if (farNode)
                *farNode = da <= db ? v.b : v.a;
            if (s + 1 < layer->iNbVector) {
                iPickSlot = slot;
                iPickIndex = s + 1;
            } else {
                int following = slot + 1 > iLastLayer ? iFirstLayer : slot + 1;
                iPickSlot = following == curSlot ? INT_MAX : following;
                iPickIndex = 0;
            }
            return 1;
        }
        first = false;
        slot = slot + 1 > iLastLayer ? iFirstLayer : slot + 1;
    }
    iPickSlot = INT_MAX;
    return 0;
}

int* Vector_OldFashionVectorMakeTable(int slot)
{
    if (!pLayer || slot < 0 || slot > iLastLayer)
        return nullptr;
    const Layer* layer = pLayer[slot];
    int nbNode = layer->iNbNode < 0 ? 0 : layer->iNbNode;
    if (nbNode > INT_MAX / 16)
        return nullptr;
    // A layer without nodes still gets a (one-row, empty) table: its callers
    // take null for a layer they cannot export.
    int rows = nbNode > 0 ? nbNode : 1;
    int* table = nullptr;
    if (!ALLOCPTR(&table, 0, rows * 16))
        return nullptr;
    std::memset(table, 0xFF, static_cast<size_t>(rows) * 16);
    for (int i = 0; i < layer->iNbVector; ++i) {
        const Vector& v = layer->pVector[i];
        if (FindPlace(table, nbNode, v.a, v.b, 1) || FindPlace(table, nbNode, v.b, v.a, 1))
            continue;
        Utils_MessageBox(LS(26490), LS(25190), MB_ICONWARNING | MB_OK);
        ALLOCPTR(&table, 0, 0);
        return nullptr;
    }
    // A table freed since may have left its address to this one: its entry
    // (and its node count) goes.
    for (KnownTable& known : knownTables)
        if (known.table == table)
            known = KnownTable{nullptr, 0};
    knownTables[iNextKnownTable] = {table, nbNode};
    iNextKnownTable = (iNextKnownTable + 1) % 16;
    return table;
}

int Vector_OldFashionVectorFindPlace(int* table, int node, int neighbour, int depth)
{
    if (!table)
        return 0;
    return FindPlace(table, KnownTableSize(table), node, neighbour, depth);
}

void Vector_ToStored(const Vector* vector, uint8_t out[VECTOR_STORED_SIZE])
{
    StoreInt32(out + 0, vector->a);
    StoreInt32(out + 4, vector->b);
    StoreUInt32(out + 8, vector->uFlags);
}

void Vector_FromStored(Vector* vector, const uint8_t in[VECTOR_STORED_SIZE])
{
    vector->a = LoadInt32(in + 0);
    vector->b = LoadInt32(in + 4);
    vector->uFlags = LoadUInt32(in + 8);
}

}  // extern "C"

static_assert(sizeof(Vector) == VECTOR_STORED_SIZE, "a segment is stored as it lies in memory");
