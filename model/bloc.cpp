// The Bloc writer and reader. The reader takes bytes from outside (clipboard,
// documents, libraries) and reads them in one pass, checking every count,
// size and node index against what it has read as it appends; should it
// fail half way (a fault of the Bloc, memory, Cancel), what it appended is
// taken back, so a Bloc goes in whole or not at all.
#include "model/bloc.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"

UINT uClipboardFormat = 0;

static_assert(int(BLOC_FACET_SIZE) == int(FACET_STORED_SIZE), "the Bloc holds stored facets");
static_assert(int(BLOC_VECTOR_SIZE) == int(VECTOR_STORED_SIZE), "the Bloc holds stored segments");

namespace {

constexpr UINT kBlocAllocFlags = GMEM_DDESHARE | GMEM_ZEROINIT | GMEM_MOVEABLE;

// The system's error of the last write of a Bloc's file form that failed.
DWORD blocWriteError = 0;
constexpr UINT kLockCount = 0xFF;  // low byte of GlobalFlags

// ---- the empty dimension section, until the dimension module registers --------------

int EmptyCotationSize(Layer*, int, const int*, int withoutCount) { return withoutCount ? 0 : 4; }
int EmptyCotationWrite(Layer*, BlocWriter* out, const int*, int) { return out->WriteInt32(0) ? 1 : 0; }
int EmptyCotationCheck(BlocReader* in, int)
{
    int32_t count;
    return in->ReadInt32(&count) && count == 0;
}
int EmptyCotationRead(Layer*, BlocReader* in, int)
{
    int32_t count;
    return in->ReadInt32(&count) ? 1 : 0;
}
const BlocCotationCodec kEmptyCotations = {EmptyCotationSize, EmptyCotationWrite, EmptyCotationCheck, EmptyCotationRead,
                                           nullptr};
const BlocCotationCodec* cotations = &kEmptyCotations;

// ---- progress window ------------------------------------------------------------------

struct Progress {
    bool shown = false;

    void Open(const char* text)
    {
        if (!text)
            text = "";
        Model_Hooks().progressOpen(Utils_GetBoxOwner(), int(std::strlen(text)));
        Model_Hooks().progressText(text);
        shown = true;
    }
    // Moves the gauge and lets the user's messages through; true on Cancel.
    bool Step(int64_t done, int64_t total)
    {
        if (!shown)
            return false;
        if (total > 0)
            Model_Hooks().progressPos(int(std::min<int64_t>(100, done * 100 / total)));
        KillTime();
        return Model_Hooks().progressCancelled() != 0;
    }
    void Close()
    {
        if (shown)
            Model_Hooks().progressClose();
        shown = false;
    }
    ~Progress() { Close(); }
};

// ---- records ------------------------------------------------------------------------

// On a little-endian machine a facet's first 60 bytes in memory are its
// stored bytes already, and a segment array is its stored form: the Bloc
// copies them as they lie instead of going field by field.
constexpr bool kStoredAsInMemory = std::endian::native == std::endian::little;
static_assert(offsetof(Facet, flD) == 40 && offsetof(Facet, iNode) == 44 && sizeof(Facet::iNode) == 16,
              "the head of a facet is laid out as its stored record");
constexpr size_t kFacetHead = 60;
static_assert(offsetof(Node, x) == 0 && offsetof(Node, y) == 4 && offsetof(Node, z) == 8,
              "a node's coordinates are laid out as its stored record");

// The stored record of a facet (Facet_ToStored's bytes).
inline void StoreFacet(const Facet& f, uint8_t* out)
{
    if constexpr (!kStoredAsInMemory) {
        Facet_ToStored(&f, out);
    } else {
        std::memcpy(out, &f, kFacetHead);
        if (f.uFlags & FACET_OWN_LIST)
            std::memset(out + 48, 0, kFacetHead - 48);  // the list pointer's slot
        StoreInt32(out + 60, 0);
        StoreInt32(out + 64, f.iSourceFacet);
    }
}

// The memory form of a facet on 64 bits: the head, a gap, the list and
// source pointers, the source index and a gap.
constexpr bool kFacet64 = sizeof(Facet) == 88 && offsetof(Facet, pNodeList) == 64 &&
                          offsetof(Facet, pSourceLayer) == 72 && offsetof(Facet, iSourceFacet) == 80;

// A facet from its stored record (Facet_FromStored's fields).
inline void LoadFacet(Facet& f, const uint8_t* in)
{
    if constexpr (!kStoredAsInMemory) {
        Facet_FromStored(&f, in);
    } else if constexpr (kFacet64) {
        // In 16-byte pieces, every byte of the record written once: a
        // memset then a memcpy of the record became string instructions
        // that cost more than the copy itself.
        uint8_t* out = reinterpret_cast<uint8_t*>(&f);
        std::memcpy(out, in, 16);
        std::memcpy(out + 16, in + 16, 16);
        std::memcpy(out + 32, in + 32, 16);
        std::memcpy(out + 48, in + 48, 12);
        const uint64_t none = 0;
        std::memcpy(out + 60, &none, 4);
        std::memcpy(out + 64, &none, 8);
        std::memcpy(out + 72, &none, 8);
        const uint64_t source = LoadUInt32(in + 64);  // and the gap after it
        std::memcpy(out + 80, &source, 8);
        if (f.uFlags & FACET_OWN_LIST)
            f.iNode[1] = f.iNode[2] = f.iNode[3] = 0;
    } else {
        std::memset(&f, 0, sizeof f);
        std::memcpy(&f, in, kFacetHead);
        if (f.uFlags & FACET_OWN_LIST)
            f.iNode[1] = f.iNode[2] = f.iNode[3] = 0;
        f.iSourceFacet = LoadInt32(in + 64);
    }
}

// ---- sizes ---------------------------------------------------------------------------

int FacetListCount(const Facet& f) { return (f.uFlags & FACET_OWN_LIST) ? f.iNode[0] : 0; }

// Positions of the selected nodes in the Bloc: INT_MAX for a node not written.
std::vector<int> PositionTable(const Layer* layer)
{
    std::vector<int> position(size_t(std::max(layer->iNbNode, 0)), INT_MAX);
    for (int i = 0; i < layer->iNbSelection; i++) {
        int n = layer->pSelection[i];
        if (n >= 0 && n < layer->iNbNode)
            position[size_t(n)] = i;
    }
    return position;
}

bool FacetAllWritten(const Facet& f, const std::vector<int>& position)
{
    int n = Facet_GetNbNode(&f);
    const int32_t* refs = Facet_GetNodesConst(&f);
    for (int k = 0; k < n; k++) {
        uint32_t node = uint32_t(refs[k]) & FACET_NODE_MASK;
        if (node >= position.size() || position[node] == INT_MAX)
            return false;
    }
    return true;
}

// The bytes of the own lists of facets from `first` on.
int64_t ListBytes(const Layer* layer, int first)
{
    int64_t size = 0;
    for (int i = first; i < layer->iNbFacet; i++)
        size += 4 * int64_t(FacetListCount(layer->pFacet[i]));
    return size;
}

// Marks what the selection writer takes and returns the layer's bytes. A
// whole layer's own lists are left out: most layers have none, and looking
// for them would read every facet once more; the writer adds them when it
// meets the first (ListBytes).
int64_t LayerBytes(Layer* layer, int mode, const std::vector<int>& position)
{
    int64_t size = 16;
    if (mode != BLOC_MODE_SELECTION) {
        size += int64_t(BLOC_NODE_SIZE) * layer->iNbNode + int64_t(BLOC_VECTOR_SIZE) * layer->iNbVector +
                int64_t(BLOC_FACET_SIZE) * layer->iNbFacet;
    } else {
        size += int64_t(BLOC_NODE_SIZE) * layer->iNbSelection;
        for (int i = 0; i < layer->iNbVector; i++) {
            Vector& v = layer->pVector[i];
            bool both = v.a >= 0 && v.b >= 0 && size_t(v.a) < position.size() && size_t(v.b) < position.size() &&
                        position[size_t(v.a)] != INT_MAX && position[size_t(v.b)] != INT_MAX;
            if (both) {
                v.uFlags |= VECTOR_BLOC_MARK;
                size += BLOC_VECTOR_SIZE;
            } else {
                v.uFlags &= ~VECTOR_BLOC_MARK;
            }
        }
        for (int i = 0; i < layer->iNbFacet; i++) {
            Facet& f = layer->pFacet[i];
            if (FacetAllWritten(f, position)) {
                f.uFlags |= FACET_WORK_MARK;
                size += BLOC_FACET_SIZE + 4 * int64_t(FacetListCount(f));
            } else {
                f.uFlags &= uint16_t(~FACET_WORK_MARK);
            }
        }
    }
    const int* table = mode == BLOC_MODE_SELECTION ? position.data() : nullptr;
    size += Object_CalculBlocSize(layer, mode == BLOC_MODE_SELECTION, 0);
    size += cotations->calculBlocSize(layer, mode == BLOC_MODE_SELECTION, table, 0);
    return size;
}

// The memory block being written and the size of the Bloc so far.
struct BlocSize {
    uint8_t* block = nullptr;
    int64_t total = 0;

    // Adds bytes the first sizing left out, growing the block for them.
    bool Add(int64_t bytes, BlocWriter& w)
    {
        total += bytes;
        if (total > INT_MAX)
            return LineErrorBox(__FILE__, __LINE__) != 0;
        if (!block || bytes == 0)
            return true;
        size_t offset = size_t(w.p - block);
        HGLOBAL h = GlobalHandle(block);
        if (!h || !GlobalReAlloc(h, SIZE_T(total), GMEM_MOVEABLE)) {
            w.failed = true;
            return LineErrorBox(__FILE__, __LINE__) != 0;
        }
        // Locked and unlocked at once: the block keeps the one lock it was
        // made with, which its holder undoes when it frees it.
        block = static_cast<uint8_t*>(GlobalLock(h));
        GlobalUnlock(h);
        w.p = block + offset;
        w.end = block + total;
        return true;
    }
};

bool WriteLayer(Layer* layer, int mode, const std::vector<int>& position, BlocWriter& w, BlocSize& size,
                Progress& progress, int& step, int totalSteps, bool& cancelled)
{
    auto stepDone = [&]() {
        step++;
        if (progress.Step(step, totalSteps))
            cancelled = true;
        return !cancelled;
    };
    bool selection = mode == BLOC_MODE_SELECTION;
    uint8_t buf[FACET_STORED_SIZE];
    if (!w.WriteInt32(layer->iNum))
        return false;

    int nodes = selection ? layer->iNbSelection : layer->iNbNode;
    if (!w.WriteInt32(nodes))
        return false;
    static const Node kNoNode = {};
    // A whole layer's nodes and segments go to memory in one piece each.
    uint8_t* whole = selection ? nullptr : w.Claim(size_t(nodes) * BLOC_NODE_SIZE);
    const Node* nodeArray = layer->pNode;
    for (int i = 0; whole && i < nodes; i++) {
        const Node& n = nodeArray[i];
        uint8_t* at = whole + size_t(i) * BLOC_NODE_SIZE;
        if constexpr (kStoredAsInMemory) {
            // x, y and z lie in order at the head of a node.
            std::memcpy(at, &n.x, BLOC_NODE_SIZE);
        } else {
            StoreFloat(at, n.x);
            StoreFloat(at + 4, n.y);
            StoreFloat(at + 8, n.z);
        }
    }
    for (int i = 0; !whole && i < nodes; i++) {
        int index = selection ? layer->pSelection[i] : i;
        // A selection entry outside the layer keeps its place, as the
        // positions count on, but copies nothing.
        const Node& n = index >= 0 && index < layer->iNbNode ? layer->pNode[index] : kNoNode;
        StoreFloat(buf, n.x);
        StoreFloat(buf + 4, n.y);
        StoreFloat(buf + 8, n.z);
        if (!w.Write(buf, BLOC_NODE_SIZE))
            return false;
    }
    if (!stepDone())
        return false;

    uint8_t* countMemory = w.MemoryMark();
    int64_t countFile = w.FileMark();
    if (!w.WriteInt32(selection ? 0 : layer->iNbVector))
        return false;
    int written = 0;
    whole = selection ? nullptr : w.Claim(size_t(layer->iNbVector) * BLOC_VECTOR_SIZE);
    if (whole && kStoredAsInMemory && layer->iNbVector > 0)
        std::memcpy(whole, layer->pVector, size_t(layer->iNbVector) * BLOC_VECTOR_SIZE);
    for (int i = 0; whole && !kStoredAsInMemory && i < layer->iNbVector; i++)
        Vector_ToStored(&layer->pVector[i], whole + size_t(i) * BLOC_VECTOR_SIZE);
    for (int i = 0; !whole && i < layer->iNbVector; i++) {
        Vector v = layer->pVector[i];
        if (selection) {
            if (!(v.uFlags & VECTOR_BLOC_MARK))
                continue;
            int a = position[size_t(v.a)], b = position[size_t(v.b)];
            v.a = std::min(a, b);
            v.b = std::max(a, b);
        }
        Vector_ToStored(&v, buf);
        if (!w.Write(buf, BLOC_VECTOR_SIZE))
            return false;
        written++;
    }
    if (selection && !w.PatchInt32(countMemory, countFile, written))
        return false;
    if (!stepDone())
        return false;

    countMemory = w.MemoryMark();
    countFile = w.FileMark();
    if (!w.WriteInt32(selection ? 0 : layer->iNbFacet))
        return false;
    written = 0;
    std::vector<int32_t> refs;
    bool listsCounted = selection;
    // A whole layer's facets up to the first with an own list go to memory
    // in one run: each is its stored record as it is, and the sizing left
    // room for every facet's record.
    int first = 0;
    if (uint8_t* at = selection ? nullptr : w.Claim(0)) {
        const Facet* facets = layer->pFacet;
        const int run = int(std::min<size_t>(size_t(layer->iNbFacet), size_t(w.end - at) / FACET_STORED_SIZE));
        while (first < run && !(facets[first].uFlags & FACET_OWN_LIST)) {
            StoreFacet(facets[first], at);
            at += FACET_STORED_SIZE;
            first++;
        }
        w.Claim(size_t(first) * FACET_STORED_SIZE);
        written = first;
    }
    for (int i = first; i < layer->iNbFacet; i++) {
        const Facet& f = layer->pFacet[i];
        if (selection && !(f.uFlags & FACET_WORK_MARK))
            continue;
        if (!selection && !(f.uFlags & FACET_OWN_LIST)) {
            // An inline facet of a whole layer is its stored record as it is.
            if (uint8_t* at = w.Claim(FACET_STORED_SIZE)) {
                StoreFacet(f, at);
            } else {
                StoreFacet(f, buf);
                if (!w.Write(buf, FACET_STORED_SIZE))
                    return false;
            }
            written++;
            continue;
        }
        if (!listsCounted) {
            listsCounted = true;
            if (!size.Add(ListBytes(layer, i), w))
                return false;
        }
        StoreFacet(f, buf);
        int n = Facet_GetNbNode(&f);
        const int32_t* nodesOf = Facet_GetNodesConst(&f);
        refs.assign(nodesOf, nodesOf + n);
        if (selection) {
            // The virtual-edge bit travels; the shared-edge bit is the
            // neighbour's business and is recomputed after pasting.
            for (int32_t& r : refs)
                r = int32_t((uint32_t(r) & FACET_EDGE_VIRTUAL) | uint32_t(position[uint32_t(r) & FACET_NODE_MASK]));
            if (!(f.uFlags & FACET_OWN_LIST))
                for (int k = 0; k < n && k < 4; k++)
                    StoreInt32(buf + 44 + 4 * k, refs[size_t(k)]);
        }
        if (!w.Write(buf, FACET_STORED_SIZE))
            return false;
        if (f.uFlags & FACET_OWN_LIST)
            for (int32_t r : refs)
                if (!w.WriteInt32(r))
                    return false;
        written++;
    }
    if (selection && !w.PatchInt32(countMemory, countFile, written))
        return false;
    if (!stepDone())
        return false;

    const int* table = selection ? position.data() : nullptr;
    if (!Object_LayerToBloc(layer, &w, table, selection))
        return false;
    if (!stepDone())
        return false;
    if (!cotations->layerToBloc(layer, &w, table, selection))
        return false;
    return stepDone();
}

// ---- reading ------------------------------------------------------------------------------

// A layer the Bloc writes into, with what it held before the read.
struct Destination {
    int number;
    Layer* layer;
    bool created = false;
    // What the layer will hold once every section read so far is in, for
    // every copy the caller asked room for.
    int64_t nodes = 0, vectors = 0, facets = 0, selection = 0;
    // What the layer held before the read, to take the read back.
    int32_t nbNode = 0, nbVector = 0, nbFacet = 0, nbObject = 0, nbSelection = 0, nbCotation = 0;
    uint32_t flags = 0;
    float box[4][3] = {};  // the world extents, which a read of one copy recomputes

    // A layer's node indices must stay within the 30 bits of a facet
    // reference and its arrays within the allocator's sizes.
    bool TooLarge() const
    {
        return nodes > int64_t(FACET_NODE_MASK) || nodes * int64_t(sizeof(Node)) > INT_MAX ||
               vectors * int64_t(sizeof(Vector)) > INT_MAX || facets * int64_t(sizeof(Facet)) > INT_MAX ||
               selection * 4 > INT_MAX;
    }
};

int DestinationOf(int number, const BlocLayerMap* map, int nbLayer)
{
    if (!map)
        return number;
    if ((map[0] & 0xFFFF) == BLOC_MAP_ALL)
        return int(map[0] >> 16);
    for (int i = 0; i < nbLayer; i++)
        if (int(map[i] & 0xFFFF) == number)
            return int(map[i] >> 16);
    return -1;
}

bool Usable(int number)
{
    if (number >= 0 && number <= LAYER_MAX_USER_NUM)
        return true;
    return number >= 0 && Layer_GetPtr(number) != nullptr;
}

// The destination numbered `number`, its layer made and its state kept the
// first time a section goes there; null when the layer cannot be made.
Destination* DestinationFor(std::vector<Destination>& dests, int number)
{
    for (Destination& d : dests)
        if (d.number == number)
            return &d;
    Destination d{number, Layer_GetPtr(number)};
    if (!d.layer) {
        d.layer = Layer_Create(number, 0);
        d.created = d.layer != nullptr;
    }
    if (!d.layer)
        return nullptr;
    const Layer& l = *d.layer;
    d.nodes = d.nbNode = l.iNbNode;
    d.vectors = d.nbVector = l.iNbVector;
    d.facets = d.nbFacet = l.iNbFacet;
    d.selection = d.nbSelection = l.iNbSelection;
    d.nbObject = l.iNbObject;
    d.nbCotation = l.iNbCotation;
    d.flags = l.uFlags;
    std::memcpy(d.box[0], l.flMax, sizeof d.box[0]);
    std::memcpy(d.box[1], l.flMin, sizeof d.box[1]);
    std::memcpy(d.box[2], l.flSize, sizeof d.box[2]);
    std::memcpy(d.box[3], l.flCenter, sizeof d.box[3]);
    dests.push_back(d);
    return &dests.back();
}

// Room for `need` elements; grows to `growTo` when the block is too small.
// The size the block was given is what counts: a caller that reserved room
// for several copies reads the next ones without a reallocation, and a
// caller that did not is still safe.
template <typename T> bool EnsureRoom(T** array, int64_t need, int64_t growTo)
{
    int64_t bytes = need * int64_t(sizeof(T));
    if (*array && int64_t(AllocPtr_Capacity(*array)) >= bytes)
        return true;
    growTo = std::max(growTo, need) * int64_t(sizeof(T));
    if (growTo > INT_MAX)
        return false;
    // Every record up to the count is written before it counts.
    return ALLOCRESERVE(array, int(growTo)) != 0;
}

void Rollback(std::vector<Destination>& dests)
{
    for (auto it = dests.rbegin(); it != dests.rend(); ++it) {
        Destination& d = *it;
        Layer* l = d.layer;
        if (d.created) {
            Layer_Delete(l);
            continue;
        }
        for (int i = d.nbFacet; i < l->iNbFacet; i++) {
            Facet& f = l->pFacet[i];
            if ((f.uFlags & FACET_OWN_LIST) && f.pNodeList)
                ALLOCPTR(&f.pNodeList, 0, 0);
        }
        l->iNbFacet = d.nbFacet;
        l->iNbVector = d.nbVector;
        l->iNbNode = d.nbNode;
        l->iNbSelection = d.nbSelection;
        Object_Truncate(l, d.nbObject);
        if (cotations->truncate)
            cotations->truncate(l, d.nbCotation);
        l->uFlags = d.flags | LAYER_SEGMENTS_CHANGED;
        std::memcpy(l->flMax, d.box[0], sizeof d.box[0]);
        std::memcpy(l->flMin, d.box[1], sizeof d.box[1]);
        std::memcpy(l->flSize, d.box[2], sizeof d.box[2]);
        std::memcpy(l->flCenter, d.box[3], sizeof d.box[3]);
    }
}

// Turns the nodes by angle about the centre in the plane of coordinates a
// and b, from a toward b.
void RotateInPlane(Node* nodes, int count, float angle, float Node::*a, float Node::*b, float ca, float cb)
{
    if (angle == 0)
        return;
    float s = std::sin(angle), c = std::cos(angle);
    for (int i = 0; i < count; i++) {
        Node& n = nodes[i];
        float da = n.*a - ca, db = n.*b - cb;
        n.*a = da * c - db * s + ca;
        n.*b = db * c + da * s + cb;
    }
}

void RotateAbout(Node* nodes, int count, const float* angle, const float* centre)
{
    RotateInPlane(nodes, count, angle[0], &Node::y, &Node::z, centre[1], centre[2]);
    RotateInPlane(nodes, count, angle[1], &Node::z, &Node::x, centre[2], centre[0]);
    RotateInPlane(nodes, count, angle[2], &Node::x, &Node::y, centre[0], centre[1]);
}

// A 32-bit word of a record: one load where the stored order is the
// machine's, which lets the compiler read several records at once.
inline uint32_t Word(const uint8_t* p)
{
    if constexpr (kStoredAsInMemory) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else {
        return LoadUInt32(p);
    }
}

// The greatest and least coordinates of nodes as they come in, each
// compared in the order of the nodes exactly as the layer's extents are
// (the first of equal values stays), so that a layer read whole gets them
// without a second pass over its nodes.
struct NodeBox {
    float mx[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX}, mn[3] = {FLT_MAX, FLT_MAX, FLT_MAX};

    void Add(float x, float y, float z)
    {
        mx[0] = x > mx[0] ? x : mx[0];
        mx[1] = y > mx[1] ? y : mx[1];
        mx[2] = z > mx[2] ? z : mx[2];
        mn[0] = x < mn[0] ? x : mn[0];
        mn[1] = y < mn[1] ? y : mn[1];
        mn[2] = z < mn[2] ? z : mn[2];
    }
    void Store(Layer* l) const
    {
        for (int k = 0; k < 3; k++) {
            l->flMax[k] = mx[k];
            l->flMin[k] = mn[k];
            l->flSize[k] = mx[k] - mn[k];
            l->flCenter[k] = (mx[k] + mn[k]) * 0.5f;
        }
    }
};

// Nodes from their stored records, moved by d and measured into box.
void LoadNodes(Node* added, const uint8_t* rec, int nbNode, const float* d, NodeBox& box)
{
#if defined(__SSE2__)
    if constexpr (kStoredAsInMemory) {
        // A node's three coordinates in one register: the greatest and least
        // go lane by lane, each lane in the order of the nodes, as the
        // scalar comparisons would (maxps keeps its second operand for a
        // number that is no number and for equal values).
        const __m128 shift = _mm_setr_ps(d[0], d[1], d[2], 0);
        const __m128 keep = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        __m128 hi = _mm_set1_ps(-FLT_MAX), lo = _mm_set1_ps(FLT_MAX);
        auto add = [&](Node& n, __m128 v) {
            v = _mm_and_ps(_mm_add_ps(v, shift), keep);  // sx of 0 in the fourth lane
            _mm_storeu_ps(&n.x, v);
            n.sy = 0;
            n.uFlags = 0;
            hi = _mm_max_ps(v, hi);
            lo = _mm_min_ps(v, lo);
        };
        // Four bytes past each record are read with it, but for the last.
        for (int i = 0; i + 1 < nbNode; i++, rec += BLOC_NODE_SIZE)
            add(added[i], _mm_loadu_ps(reinterpret_cast<const float*>(rec)));
        float last[4] = {0, 0, 0, 0};
        std::memcpy(last, rec, BLOC_NODE_SIZE);
        add(added[nbNode - 1], _mm_loadu_ps(last));
        float h[4], l[4];
        _mm_storeu_ps(h, hi);
        _mm_storeu_ps(l, lo);
        std::memcpy(box.mx, h, sizeof box.mx);
        std::memcpy(box.mn, l, sizeof box.mn);
        return;
    }
#endif
    for (int i = 0; i < nbNode; i++, rec += BLOC_NODE_SIZE) {
        const float x = LoadFloat(rec) + d[0], y = LoadFloat(rec + 4) + d[1], z = LoadFloat(rec + 8) + d[2];
        added[i] = Node{x, y, z, 0, 0, 0};
        box.Add(x, y, z);
    }
}

// Scales, fits and turns the nodes of a memory read as its options ask.
void PlaceNodes(Node* added, int nbNode, const BlocSource& src)
{
    float ref[3] = {0, 0, 0};
    if (src.iRefNode >= 0) {
        ref[0] = added[src.iRefNode].x;
        ref[1] = added[src.iRefNode].y;
        ref[2] = added[src.iRefNode].z;
    }
    float u = 1;
    if (src.iUnit != iWorldUnitCode) {
        float model = Metrics_CalculCurrentModelUnitToCm(iWorldUnitCode);
        if (model > 0)
            u = Metrics_CalculCurrentModelUnitToCm(src.iUnit) / model;
    }
    float extent[3] = {1, 1, 1};
    if (src.bFit) {
        float lo[3] = {added[0].x, added[0].y, added[0].z}, hi[3] = {lo[0], lo[1], lo[2]};
        for (int i = 1; i < nbNode; i++) {
            const float p[3] = {added[i].x, added[i].y, added[i].z};
            for (int a = 0; a < 3; a++) {
                lo[a] = std::min(lo[a], p[a]);
                hi[a] = std::max(hi[a], p[a]);
            }
        }
        for (int a = 0; a < 3; a++) {
            extent[a] = std::fabs(hi[a] - lo[a]);
            if (extent[a] == 0)
                extent[a] = 1;
            extent[a] *= u;
        }
    }
    const float delta[3] = {src.dX, src.dY, src.dZ};
    for (int i = 0; i < nbNode; i++) {
        float* p[3] = {&added[i].x, &added[i].y, &added[i].z};
        for (int a = 0; a < 3; a++)
            *p[a] = (*p[a] - ref[a]) * src.flScale[a] * u / extent[a] + delta[a];
    }
    RotateAbout(added, nbNode, src.flAngle, src.iRefNode >= 0 ? delta : src.flCenter);
}

// Loops over whole arrays that the compiler turns into wide instructions
// get a version for processors with 256-bit integer instructions, chosen
// once at load time.
#if defined(__x86_64__) && defined(__linux__) && (!defined(__clang__) || __clang_major__ >= 14)
#define BLOC_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define BLOC_WIDE_LOOP
#endif

// Appends the segments of a section, `count` records whose room is checked;
// false when one names a node outside the section or both its ends alike.
BLOC_WIDE_LOOP bool ReadSegments(Layer* l, const uint8_t* rec, int count, int nbNode, int base)
{
    Vector* out = l->pVector + l->iNbVector;
    const uint32_t shift = uint32_t(base);
    // Reduced over the whole array rather than tested per record: the loop
    // keeps no branch and reads several records at once.
    uint32_t top = 0, same = 0;
    for (int i = 0; i < count; i++) {
        const uint8_t* r = rec + size_t(i) * BLOC_VECTOR_SIZE;
        const uint32_t ra = Word(r), rb = Word(r + 4);
        const uint32_t lo = std::min(ra, rb), hi = std::max(ra, rb);
        top = std::max(top, hi);
        same |= uint32_t(ra == rb);
        // Unsigned: the ends of a bad record are dropped with it, and good
        // ones are below 2^30 either way.
        out[i].a = int32_t(lo + shift);
        out[i].b = int32_t(hi + shift);
        out[i].uFlags = Word(r + 8);
    }
    return top < uint32_t(nbNode) && !same;
}

// One section read and appended; the reader is left after it. False on
// failure, with *malformed set when the fault is the Bloc's (a count, a
// size or an index that does not fit): what the section appended stays for
// the caller to take back.
bool ReadSection(BlocReader& in, const BlocSource& src, const BlocLayerMap* map, int nbLayer, bool memory, int copies,
                 std::vector<Destination>& dests, bool* malformed)
{
    auto refuse = [malformed]() {
        *malformed = true;
        return false;
    };
    int32_t number, nbNode;
    if (!in.ReadInt32(&number))
        return refuse();
    const int destNumber = DestinationOf(number, map, nbLayer);
    if (!Usable(destNumber))
        return refuse();
    // The internal layers are the program's own scratch: a Bloc from
    // outside reaches one only where the caller's map sends it.
    if (!map && number >= LAYER_FIRST_INTERNAL_NUM && number < LAYER_FIRST_INTERNAL_NUM + LAYER_NB_INTERNAL)
        return refuse();
    if (!in.ReadCount(&nbNode, BLOC_NODE_SIZE) || nbNode < 1)
        return refuse();
    const bool transform = memory && src.bTransform;
    if (transform && src.iRefNode >= nbNode)
        return refuse();
    Destination* d = DestinationFor(dests, destNumber);
    if (!d)
        return false;
    const int64_t k = std::max(copies, 1);
    d->nodes += k * nbNode;
    d->selection += nbNode;
    if (d->TooLarge())
        return refuse();
    Layer* l = d->layer;
    const int base = l->iNbNode;

    // Nodes.
    if (!EnsureRoom(&l->pNode, int64_t(base) + nbNode, int64_t(base) + k * nbNode))
        return false;
    if (l->pCameraCache)
        ALLOCPTR(&l->pCameraCache, 0, 0);
    Node* added = l->pNode + base;
    // Without the placement the translation is added as the nodes come in.
    const float shift[3] = {transform ? 0.0f : src.dX, transform ? 0.0f : src.dY, transform ? 0.0f : src.dZ};
    NodeBox box;
    LoadNodes(added, in.p, nbNode, shift, box);
    in.p += size_t(nbNode) * BLOC_NODE_SIZE;
    if (transform)
        PlaceNodes(added, nbNode, src);
    l->iNbNode = base + nbNode;
    if (memory && src.bSelect) {
        if (!Selection_AddNodeNb(l, nbNode))
            return false;
        for (int i = 0; i < nbNode; i++)
            Selection_AddNode(l, base + i, 1, 0, 0);
    }

    // A count of records that are all there, added to the layer's total for
    // every copy.
    auto readCount = [&in, d, k](int32_t* count, size_t size, int64_t& total) {
        if (!in.ReadCount(count, size))
            return false;
        total += k * *count;
        return !d->TooLarge();
    };

    // Segments.
    int32_t count;
    if (!readCount(&count, BLOC_VECTOR_SIZE, d->vectors))
        return refuse();
    if (count > 0) {
        if (!EnsureRoom(&l->pVector, int64_t(l->iNbVector) + count, int64_t(l->iNbVector) + k * count))
            return false;
        if (!ReadSegments(l, in.p, count, nbNode, base))
            return refuse();
        in.p += size_t(count) * BLOC_VECTOR_SIZE;
        l->iNbVector += count;
        l->uFlags |= LAYER_SEGMENTS_CHANGED;
    }

    // Facets. The count was checked against whole records; own lists may
    // eat the room of the later ones, which is checked where a list is met.
    if (!readCount(&count, BLOC_FACET_SIZE, d->facets))
        return refuse();
    if (count > 0) {
        if (!EnsureRoom(&l->pFacet, int64_t(l->iNbFacet) + count, int64_t(l->iNbFacet) + k * count))
            return false;
        Facet* out = l->pFacet + l->iNbFacet;
        const uint8_t* p = in.p;
        const uint32_t limit = uint32_t(nbNode), shift = uint32_t(base);
        uint32_t bad = 0;
        for (int i = 0; i < count; i++) {
            Facet& f = out[i];
            LoadFacet(f, p);
            p += FACET_STORED_SIZE;
            if (f.uFlags & FACET_OWN_LIST) {
                const int n = f.iNode[0];
                const size_t rest = size_t(count - i - 1) * FACET_STORED_SIZE;
                if (n < 3 || n > FACET_MAX_NODES || size_t(in.end - p) < size_t(n) * 4 + rest) {
                    l->iNbFacet += i;  // what came in whole, for the rollback to free
                    return refuse();
                }
                if (!ALLOCPTR(&f.pNodeList, 0, n * 4)) {
                    l->iNbFacet += i;
                    return false;
                }
                for (int j = 0; j < n; j++, p += 4) {
                    const uint32_t r = Word(p);
                    bad |= (r & FACET_NODE_MASK) >= limit;
                    f.pNodeList[j] = int32_t(r + shift);
                }
                continue;
            }
            // The fourth slot of a triangle is not a reference.
            const bool quad = !(f.uFlags & FACET_TRIANGLE);
            const uint32_t fourth = quad ? uint32_t(f.iNode[3]) : 0;
            bad |= ((uint32_t(f.iNode[0]) & FACET_NODE_MASK) >= limit) |
                   ((uint32_t(f.iNode[1]) & FACET_NODE_MASK) >= limit) |
                   ((uint32_t(f.iNode[2]) & FACET_NODE_MASK) >= limit) | ((fourth & FACET_NODE_MASK) >= limit);
            f.iNode[0] = int32_t(uint32_t(f.iNode[0]) + shift);
            f.iNode[1] = int32_t(uint32_t(f.iNode[1]) + shift);
            f.iNode[2] = int32_t(uint32_t(f.iNode[2]) + shift);
            f.iNode[3] = int32_t(uint32_t(f.iNode[3]) + (quad ? shift : 0));
        }
        // Every record came in whole: the rollback frees their lists.
        l->iNbFacet += count;
        if (bad)
            return refuse();
        in.p = p;
        l->uFlags |= LAYER_FACETS_CHANGED;
        Model_ResetRenderCache();
    }

    // Objects and dimensions are checked before they go in: their readers
    // count on sound sections.
    BlocReader checked = in;
    if (!Object_CheckBloc(&checked, nbNode))
        return refuse();
    if (src.bSkipObjects)
        in = checked;
    else if (!Object_BlocToLayer(l, &in, base, memory ? 1 : 0))
        return false;
    checked = in;
    if (!cotations->check(&checked, nbNode))
        return refuse();
    if (src.bSkipCotations)
        in = checked;
    else if (!cotations->blocToLayer(l, &in, base))
        return false;

    if (copies == 1) {
        // Nodes placed after they came in, or joined to others, are
        // measured again.
        if (base == 0 && !transform)
            box.Store(l);
        else
            Model_CalculLayerWorldExtrema(l);
        Layer_ShowNodeCount();
    }
    return true;
}

}  // namespace

// ---- reader and writer helpers ------------------------------------------------------------

bool BlocReader::ReadInt32(int32_t* v)
{
    if (Left() < 4)
        return false;
    *v = LoadInt32(p);
    p += 4;
    return true;
}

bool BlocReader::ReadCount(int32_t* count, size_t size)
{
    int32_t v;
    if (!ReadInt32(&v) || v < 0 || (size && size_t(v) > Left() / size))
        return false;
    *count = v;
    return true;
}

bool BlocWriter::WriteSlow(const void* src, size_t n)
{
    if (failed)
        return false;
    if (p) {
        if (n > size_t(end - p)) {
            failed = true;
            return InvariantBox(__FILE__, __LINE__) != 0;
        }
        std::memcpy(p, src, n);
        p += n;
    }
    if (file != INVALID_HANDLE_VALUE) {
        const uint8_t* s = static_cast<const uint8_t*>(src);
        while (n > 0) {
            size_t take = std::min(n, sizeof buffer - used);
            std::memcpy(buffer + used, s, take);
            used += take;
            s += take;
            n -= take;
            if (used == sizeof buffer && !Flush())
                return false;
        }
    }
    return true;
}

bool BlocWriter::WriteInt32(int32_t v)
{
    uint8_t b[4];
    StoreInt32(b, v);
    return Write(b, 4);
}

DWORD Bloc_LastWriteError(void) { return blocWriteError; }

bool BlocWriter::Flush()
{
    if (failed)
        return false;
    if (file == INVALID_HANDLE_VALUE || used == 0)
        return true;
    DWORD done = 0;
    if (!WriteFile(file, buffer, DWORD(used), &done, nullptr)) {
        failed = true;
        // The file and its document are the caller's: it tells the user.
        blocWriteError = GetLastError();
        return false;
    }
    if (done != used) {
        failed = true;
        InvariantBox(__FILE__, __LINE__);
        return false;
    }
    filePos += int64_t(used);
    used = 0;
    return true;
}

bool BlocWriter::PatchInt32(uint8_t* memory, int64_t fileOffset, int32_t v)
{
    if (failed)
        return false;
    if (memory)
        StoreInt32(memory, v);
    if (file == INVALID_HANDLE_VALUE)
        return true;
    if (fileOffset >= filePos) {
        StoreInt32(buffer + (fileOffset - filePos), v);
        return true;
    }
    // The count left the buffer already: write it in place and come back.
    if (!Flush())
        return false;
    int64_t here = Utils_FilePosition(file);
    uint8_t b[4];
    StoreInt32(b, v);
    DWORD done = 0;
    int64_t start = here - filePos;
    if (here < 0 || !Utils_FileSeek(file, start + fileOffset) || !WriteFile(file, b, 4, &done, nullptr) || done != 4 ||
        !Utils_FileSeek(file, here)) {
        failed = true;
        blocWriteError = GetLastError() ? GetLastError() : DWORD(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

void Bloc_SetCotationCodec(const BlocCotationCodec* codec) { cotations = codec ? codec : &kEmptyCotations; }

// ---- memory blocks and the clipboard -------------------------------------------------------

extern "C" void BlocSource_Init(BlocSource* source)
{
    std::memset(source, 0, sizeof *source);
    source->hFile = INVALID_HANDLE_VALUE;
    source->flScale[0] = source->flScale[1] = source->flScale[2] = 1;
    source->iRefNode = -1;
    source->iUnit = iWorldUnitCode;
}

extern "C" void Model_FreeBloc(void* bloc)
{
    if (!bloc)
        return;
    HGLOBAL h = GlobalHandle(bloc);
    if (!h)
        return;
    GlobalUnlock(h);
    GlobalFree(h);
}

extern "C" size_t Model_GetBlocSize(const void* bloc)
{
    if (!bloc)
        return 0;
    HGLOBAL h = GlobalHandle(bloc);
    return h ? GlobalSize(h) : 0;
}

static void* AllocBloc(size_t size, UINT flags = kBlocAllocFlags)
{
    HGLOBAL h = GlobalAlloc(flags, size);
    if (!h)
        return nullptr;
    void* p = GlobalLock(h);
    if (!p)
        GlobalFree(h);
    return p;
}

extern "C" void* Model_BlocFromBytes(const void* bytes, size_t size)
{
    void* p = AllocBloc(size ? size : 1);
    if (p && size)
        std::memcpy(p, bytes, size);
    return p;
}

// The program's internal name, from its version resource.
static void InternalName(char* name, size_t size)
{
    std::snprintf(name, size, "Velmora NT");
    char path[MAX_PATH];
    HMODULE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Model_RegisterClipboardFormat));
    if (!GetModuleFileName(module, path, sizeof path))
        return;
    DWORD handle = 0;
    DWORD bytes = GetFileVersionInfoSize(path, &handle);
    if (!bytes)
        return;
    std::vector<char> info(bytes);
    void* value = nullptr;
    UINT length = 0;
    if (GetFileVersionInfo(path, handle, bytes, info.data()) &&
        VerQueryValue(info.data(), "\\StringFileInfo\\040c04b0\\InternalName", &value, &length) && value && length > 0)
        std::snprintf(name, size, "%.*s", int(length), static_cast<const char*>(value));
}

extern "C" void Model_RegisterClipboardFormat(void)
{
    if (uClipboardFormat)
        return;
    char name[128];
    InternalName(name, sizeof name);
    uClipboardFormat = RegisterClipboardFormat(name);
}

extern "C" int Model_BlocToClipboard(void* bloc)
{
    HGLOBAL h = bloc ? GlobalHandle(bloc) : nullptr;
    if (!h)
        return 0;
    if (!OpenClipboard(Model_MainWindow())) {
        Model_FreeBloc(bloc);
        return 0;
    }
    if (!EmptyClipboard()) {
        CloseClipboard();
        Model_FreeBloc(bloc);
        return 0;
    }
    GlobalUnlock(h);
    if (GlobalFlags(h) & kLockCount) {
        CloseClipboard();
        GlobalFree(h);
        return LineErrorBox(__FILE__, __LINE__);
    }
    SetClipboardData(uClipboardFormat, h);
    CloseClipboard();
    return 1;
}

extern "C" int Model_ClipboardToBloc(BlocSource* source)
{
    if (!OpenClipboard(Model_MainWindow()))
        return 0;
    HGLOBAL data = GetClipboardData(uClipboardFormat);
    size_t size = data ? GlobalSize(data) : 0;
    const void* bytes = size ? GlobalLock(data) : nullptr;
    void* copy = bytes ? Model_BlocFromBytes(bytes, size) : nullptr;
    if (bytes)
        GlobalUnlock(data);
    CloseClipboard();
    if (!copy)
        return 0;
    source->pMemory = copy;
    return 1;
}

extern "C" int Model_GetBlocFirstNode(const void* bloc, float* x, float* y, float* z)
{
    size_t size = Model_GetBlocSize(bloc);
    const uint8_t* p = static_cast<const uint8_t*>(bloc);
    if (size < 4)
        return 0;
    int32_t nbLayer = LoadInt32(p);
    if (nbLayer < 1 || nbLayer > BLOC_MAX_LAYERS || size < size_t(nbLayer + 6) * 4)
        return 0;
    const uint8_t* node = p + size_t(nbLayer + 3) * 4;
    *x = LoadFloat(node);
    *y = LoadFloat(node + 4);
    *z = LoadFloat(node + 8);
    return 1;
}

// ---- writer -----------------------------------------------------------------------------

extern "C" int Model_LayerToBloc(void** out, int mode, HANDLE file, const char* progressText, int progress)
{
    if (out)
        *out = nullptr;
    blocWriteError = 0;
    std::vector<Layer*> layers;
    std::vector<int> slots;
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (!l || !(l->uFlags & LAYER_BLOC_MARK))
            continue;
        if (l->iNbNode <= 0 || (mode == BLOC_MODE_SELECTION && l->iNbSelection <= 0)) {
            l->uFlags &= ~uint32_t(LAYER_BLOC_MARK);
            continue;
        }
        layers.push_back(l);
        slots.push_back(s);
    }
    if (layers.empty() || (!out && file == INVALID_HANDLE_VALUE))
        return 0;

    Progress gauge;
    if (progress)
        gauge.Open(progressText);

    std::vector<std::vector<int>> positions(layers.size());
    int64_t total = 4 + 4 * int64_t(layers.size());
    for (size_t i = 0; i < layers.size(); i++) {
        if (mode == BLOC_MODE_SELECTION)
            positions[i] = PositionTable(layers[i]);
        total += LayerBytes(layers[i], mode, positions[i]);
    }
    if (total > INT_MAX)
        return LineErrorBox(__FILE__, __LINE__);

    BlocWriter* w = new BlocWriter;
    uint8_t* block = nullptr;
    if (out) {
        // Not zeroed first: the writer fills every byte of the exact size,
        // and the check after the last layer stops a Bloc that fell short.
        block = static_cast<uint8_t*>(AllocBloc(size_t(total), kBlocAllocFlags & ~UINT(GMEM_ZEROINIT)));
        if (!block) {
            delete w;
            return LineErrorBox(__FILE__, __LINE__);
        }
    }
    // The header lists layer numbers in memory and table slots in a file.
    w->file = file;
    bool ok = w->WriteInt32(int32_t(layers.size()));
    for (size_t i = 0; ok && i < layers.size(); i++)
        ok = w->WriteInt32(slots[i]);
    if (block) {
        StoreInt32(block, int32_t(layers.size()));
        for (size_t i = 0; i < layers.size(); i++)
            StoreInt32(block + 4 + 4 * i, layers[i]->iNum);
        w->p = block + 4 + 4 * layers.size();
        w->end = block + total;
    }
    int step = 0;
    int totalSteps = 5 * int(layers.size());
    bool cancelled = false;
    BlocSize size{block, total};
    for (size_t i = 0; ok && i < layers.size(); i++)
        ok = WriteLayer(layers[i], mode, positions[i], *w, size, gauge, step, totalSteps, cancelled);
    block = size.block;
    total = size.total;
    if (ok)
        ok = w->Flush();
    if (ok && block && w->p != block + total) {
        InvariantBox(__FILE__, __LINE__);
        ok = false;
    }
    delete w;
    gauge.Close();
    if (!ok) {
        // A Cancel ends quietly; failures have shown their box already.
        Model_FreeBloc(block);
        return 0;
    }
    if (out)
        *out = block;
    return int(total);
}

// ---- reader -------------------------------------------------------------------------------

extern "C" int Model_BlocToLayer(const BlocSource* source, const BlocLayerMap* map, int copies)
{
    if (!source || (!source->pMemory && source->hFile == INVALID_HANDLE_VALUE)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    const BlocSource& src = *source;
    bool memory = src.pMemory != nullptr;
    Progress gauge;
    std::vector<uint8_t> fileBytes;
    BlocReader in{};
    int64_t fileStart = 0;

    if (memory) {
        size_t size = Model_GetBlocSize(src.pMemory);
        if (size == 0)
            return LineErrorBox(__FILE__, __LINE__);
        in.p = static_cast<const uint8_t*>(src.pMemory);
        in.end = in.p + size;
    } else {
        fileStart = Utils_FilePosition(src.hFile);
        DWORD high = 0;
        DWORD low = GetFileSize(src.hFile, &high);
        int64_t fileSize = int64_t(uint64_t(high) << 32 | low);
        if (fileStart < 0 || fileSize < fileStart) {
            FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
            return 0;
        }
        gauge.Open(src.szName);
        if (gauge.Step(0, 1))
            return 0;
        int64_t left = fileSize - fileStart;
        if (left > INT_MAX)
            left = INT_MAX;  // a Bloc never exceeds what the writer can size
        fileBytes.resize(size_t(left));
        int64_t done = 0;
        while (done < left) {
            DWORD chunk = DWORD(std::min<int64_t>(left - done, 1 << 20));
            DWORD got = 0;
            if (!ReadFile(src.hFile, fileBytes.data() + done, chunk, &got, nullptr)) {
                FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
                return 0;
            }
            if (got == 0)
                break;
            done += got;
            if (gauge.Step(done, left * 2))
                return 0;
        }
        fileBytes.resize(size_t(done));
        in.p = fileBytes.data();
        in.end = in.p + fileBytes.size();
    }

    // A bad layer count is refused plainly, before anything is read.
    const uint8_t* start = in.p;
    int32_t nbLayer;
    if (!in.ReadInt32(&nbLayer) || nbLayer < 1 || nbLayer > BLOC_MAX_LAYERS) {
        if (!memory)
            Utils_FileSeek(src.hFile, fileStart);
        ErrorBeep(0, __FILE__, __LINE__);
        return 0;
    }
    bool ok = in.Skip(size_t(nbLayer) * 4), malformed = !ok;
    std::vector<Destination> dests;
    Object_NameCacheScope(1);
    const int64_t readSize = in.end - start;
    for (int s = 0; ok && s < nbLayer; s++) {
        if (!memory && gauge.Step(readSize + (in.p - start), readSize * 2)) {
            ok = false;
            break;
        }
        ok = ReadSection(in, src, map, nbLayer, memory, copies, dests, &malformed);
    }
    Object_NameCacheScope(0);
    gauge.Close();
    if (!ok) {
        Rollback(dests);
        if (!memory)
            Utils_FileSeek(src.hFile, fileStart);
        return malformed ? LineErrorBox(__FILE__, __LINE__) : 0;
    }
    // Leave the file just after the Bloc for the chunks that follow.
    if (!memory)
        Utils_FileSeek(src.hFile, fileStart + (in.p - start));
    return 1;
}
