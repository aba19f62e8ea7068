// The Bloc writer and reader. The reader takes bytes from outside (clipboard,
// documents, libraries), so it reads in two passes: the first checks every
// count and size against what it has read without touching the model, the
// second appends and checks the node indices of the records as it reads
// them; should the second fail half way (a bad index, memory, Cancel), what
// it appended is taken back, so a Bloc goes in whole or not at all.
#include "model/bloc.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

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

// A facet from its stored record (Facet_FromStored's fields).
inline void LoadFacet(Facet& f, const uint8_t* in)
{
    if constexpr (!kStoredAsInMemory) {
        Facet_FromStored(&f, in);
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
    for (int i = 0; whole && i < nodes; i++) {
        const Node& n = layer->pNode[i];
        StoreFloat(whole + size_t(i) * BLOC_NODE_SIZE, n.x);
        StoreFloat(whole + size_t(i) * BLOC_NODE_SIZE + 4, n.y);
        StoreFloat(whole + size_t(i) * BLOC_NODE_SIZE + 8, n.z);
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
    for (int i = 0; i < layer->iNbFacet; i++) {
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

// Where one section of the Bloc goes and what it holds.
struct Section {
    int number;
    const uint8_t* start;  // the section's node count
    int nbNode, nbVector, nbFacet;
    int destNumber;
};

struct Destination {
    int number;
    Layer* layer;  // null until created in the second pass
    bool created = false;
    int64_t nodes = 0, vectors = 0, facets = 0, selection = 0;
    // What the layer held before the read, to take the read back.
    int32_t nbNode = 0, nbVector = 0, nbFacet = 0, nbObject = 0, nbSelection = 0, nbCotation = 0;
    uint32_t flags = 0;
    float box[4][3] = {};  // the world extents, which a read of one copy recomputes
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

// First pass: nothing is changed. Returns 0 and sets *beep for a bad layer
// count (the plain refusal), 0 for any other fault.
bool CheckBloc(BlocReader in, const BlocSource& src, const BlocLayerMap* map, bool memory,
               std::vector<Section>& sections, const uint8_t** blocEnd, bool* beep)
{
    int32_t nbLayer;
    if (!in.ReadInt32(&nbLayer) || nbLayer < 1 || nbLayer > BLOC_MAX_LAYERS) {
        *beep = true;
        return false;
    }
    if (!in.Skip(size_t(nbLayer) * 4))
        return false;
    for (int s = 0; s < nbLayer; s++) {
        Section sec{};
        int32_t v;
        if (!in.ReadInt32(&v))
            return false;
        sec.number = v;
        sec.destNumber = DestinationOf(v, map, nbLayer);
        if (!Usable(sec.destNumber))
            return false;
        // The internal layers are the program's own scratch: a Bloc from
        // outside reaches one only where the caller's map sends it.
        if (!map && v >= LAYER_FIRST_INTERNAL_NUM && v < LAYER_FIRST_INTERNAL_NUM + LAYER_NB_INTERNAL)
            return false;
        sec.start = in.p;
        if (!in.ReadCount(&v, BLOC_NODE_SIZE) || v < 1)
            return false;
        sec.nbNode = v;
        if (memory && src.bTransform && src.iRefNode >= v)
            return false;
        in.Skip(size_t(v) * BLOC_NODE_SIZE);

        if (!in.ReadCount(&v, BLOC_VECTOR_SIZE))
            return false;
        sec.nbVector = v;
        // ReadCount has checked that the records are all there; their ends
        // are checked as they are read (ApplySection).
        in.Skip(size_t(sec.nbVector) * BLOC_VECTOR_SIZE);

        if (!in.ReadCount(&v, BLOC_FACET_SIZE))
            return false;
        sec.nbFacet = v;
        // The records' extent only: their references are checked as they
        // are read (ApplySection).
        for (int i = 0; i < sec.nbFacet; i++) {
            // The count was checked against whole records; own lists may
            // have eaten the room of the later ones.
            if (in.Left() < FACET_STORED_SIZE)
                return false;
            const uint8_t* rec = in.p;
            in.p += FACET_STORED_SIZE;
            if (!(rec[0] & FACET_OWN_LIST))
                continue;
            int32_t n = LoadInt32(rec + 44);
            if (n < 3 || n > FACET_MAX_NODES || size_t(n) > in.Left() / 4)
                return false;
            in.p += size_t(n) * 4;
        }
        if (!Object_CheckBloc(&in, sec.nbNode))
            return false;
        if (!cotations->check(&in, sec.nbNode))
            return false;
        sections.push_back(sec);
    }
    *blocEnd = in.p;
    return true;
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
        if (!l)
            continue;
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

// Second pass over a Bloc that CheckBloc accepted: false on failure, and
// with *malformed set when a segment or facet names a node outside its
// section (looked at here, where the bytes are read anyway).
bool ApplySection(const Section& sec, Destination& d, BlocReader& in, const BlocSource& src, bool memory, int copies,
                  bool* malformed)
{
    Layer* l = d.layer;
    int base = l->iNbNode;
    int64_t k = std::max(copies, 1);
    in.p = sec.start;
    in.Skip(4);

    // Nodes.
    if (!EnsureRoom(&l->pNode, int64_t(base) + sec.nbNode, int64_t(base) + k * sec.nbNode))
        return false;
    if (l->pCameraCache)
        ALLOCPTR(&l->pCameraCache, 0, 0);
    Node* added = l->pNode + base;
    const bool transform = memory && src.bTransform;
    // Without the placement the translation is added as the nodes come in.
    const float dx = transform ? 0.0f : src.dX, dy = transform ? 0.0f : src.dY, dz = transform ? 0.0f : src.dZ;
    const uint8_t* rec = in.p;
    for (int i = 0; i < sec.nbNode; i++, rec += BLOC_NODE_SIZE) {
        Node& n = added[i];
        n.x = LoadFloat(rec) + dx;
        n.y = LoadFloat(rec + 4) + dy;
        n.z = LoadFloat(rec + 8) + dz;
        n.sx = n.sy = 0;
        n.uFlags = 0;
    }
    in.p = rec;
    if (transform) {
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
            for (int i = 1; i < sec.nbNode; i++) {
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
        for (int i = 0; i < sec.nbNode; i++) {
            float* p[3] = {&added[i].x, &added[i].y, &added[i].z};
            for (int a = 0; a < 3; a++)
                *p[a] = (*p[a] - ref[a]) * src.flScale[a] * u / extent[a] + delta[a];
        }
        RotateAbout(added, sec.nbNode, src.flAngle, src.iRefNode >= 0 ? delta : src.flCenter);
    }
    l->iNbNode = base + sec.nbNode;
    if (memory && src.bSelect) {
        if (!Selection_AddNodeNb(l, sec.nbNode))
            return false;
        for (int i = 0; i < sec.nbNode; i++)
            Selection_AddNode(l, base + i, 1, 0, 0);
    }

    // Segments.
    if (int32_t count = LoadInt32(in.p); in.Skip(4) && count > 0) {
        if (!EnsureRoom(&l->pVector, int64_t(l->iNbVector) + count, int64_t(l->iNbVector) + k * count))
            return false;
        // Vector_FromStored's fields, read in place into a local cursor: the
        // layer's count and array are written once, not reloaded per record.
        Vector* out = l->pVector + l->iNbVector;
        const uint8_t* rec = in.p;
        const uint32_t nbNode = uint32_t(sec.nbNode);
        uint32_t bad = 0;
        const uint32_t shift = uint32_t(base);
        for (int i = 0; i < count; i++, rec += BLOC_VECTOR_SIZE) {
            uint32_t ra = LoadUInt32(rec), rb = LoadUInt32(rec + 4);
            bad |= uint32_t(ra >= nbNode) | uint32_t(rb >= nbNode) | uint32_t(ra == rb);
            // Unsigned: the ends of a bad record are dropped with it, and
            // good ones are below 2^30 either way.
            uint32_t lo = std::min(ra, rb) + shift, hi = std::max(ra, rb) + shift;
            out[i].a = int32_t(lo);
            out[i].b = int32_t(hi);
            out[i].uFlags = LoadUInt32(rec + 8);
        }
        if (bad) {
            *malformed = true;
            return false;
        }
        in.p = rec;
        l->iNbVector += count;
        l->uFlags |= LAYER_SEGMENTS_CHANGED;
    }

    // Facets.
    if (int32_t count = LoadInt32(in.p); in.Skip(4) && count > 0) {
        if (!EnsureRoom(&l->pFacet, int64_t(l->iNbFacet) + count, int64_t(l->iNbFacet) + k * count))
            return false;
        Facet* out = l->pFacet + l->iNbFacet;
        const uint8_t* p = in.p;
        const uint32_t nbNode = uint32_t(sec.nbNode);
        uint32_t bad = 0;
        for (int i = 0; i < count; i++) {
            Facet& f = out[i];
            LoadFacet(f, p);
            p += FACET_STORED_SIZE;
            if (f.uFlags & FACET_OWN_LIST) {
                int n = f.iNode[0];
                if (!ALLOCPTR(&f.pNodeList, 0, n * 4)) {
                    l->iNbFacet += i;  // what came in so far, for the rollback to free
                    return false;
                }
                for (int j = 0; j < n; j++, p += 4) {
                    uint32_t r = LoadUInt32(p);
                    bad |= (r & FACET_NODE_MASK) >= nbNode;
                    f.pNodeList[j] = int32_t(r + uint32_t(base));
                }
                if (bad) {
                    l->iNbFacet += i + 1;
                    *malformed = true;
                    return false;
                }
            } else {
                // The fourth slot of a triangle is not a reference.
                uint32_t fourth = (f.uFlags & FACET_TRIANGLE) ? 0 : uint32_t(f.iNode[3]);
                bad |= ((uint32_t(f.iNode[0]) & FACET_NODE_MASK) >= nbNode) |
                       ((uint32_t(f.iNode[1]) & FACET_NODE_MASK) >= nbNode) |
                       ((uint32_t(f.iNode[2]) & FACET_NODE_MASK) >= nbNode) | ((fourth & FACET_NODE_MASK) >= nbNode);
                for (int k = 0; k < 4; k++)
                    if (k < 3 || !(f.uFlags & FACET_TRIANGLE))
                        f.iNode[k] = int32_t(uint32_t(f.iNode[k]) + uint32_t(base));
            }
        }
        if (bad) {
            // Every record came in whole: the rollback frees their lists.
            l->iNbFacet += count;
            *malformed = true;
            return false;
        }
        in.p = p;
        l->iNbFacet += count;
        l->uFlags |= LAYER_FACETS_CHANGED;
        Model_ResetRenderCache();
    }

    if (src.bSkipObjects) {
        Object_CheckBloc(&in, sec.nbNode);
    } else if (!Object_BlocToLayer(l, &in, base, memory ? 1 : 0)) {
        return false;
    }
    if (src.bSkipCotations) {
        cotations->check(&in, sec.nbNode);
    } else if (!cotations->blocToLayer(l, &in, base)) {
        return false;
    }
    if (copies == 1) {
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

bool BlocWriter::Flush()
{
    if (failed)
        return false;
    if (file == INVALID_HANDLE_VALUE || used == 0)
        return true;
    DWORD done = 0;
    if (!WriteFile(file, buffer, DWORD(used), &done, nullptr)) {
        failed = true;
        // The handle is the caller's: it closes it.
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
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
        FileErrorBox(INVALID_HANDLE_VALUE, __FILE__, __LINE__);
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

    std::vector<Section> sections;
    bool beep = false;
    const uint8_t* blocEnd = nullptr;
    if (!CheckBloc(in, src, map, memory, sections, &blocEnd, &beep)) {
        if (!memory)
            Utils_FileSeek(src.hFile, fileStart);
        if (beep) {
            ErrorBeep(0, __FILE__, __LINE__);
            return 0;
        }
        return LineErrorBox(__FILE__, __LINE__);
    }

    // Totals per destination: a layer's node indices must stay within the
    // 30 bits of a facet reference and its arrays within the allocator's sizes.
    std::vector<Destination> dests;
    std::vector<size_t> destOf(sections.size());
    int64_t k = std::max(copies, 1);
    for (size_t i = 0; i < sections.size(); i++) {
        const Section& s = sections[i];
        size_t d = 0;
        while (d < dests.size() && dests[d].number != s.destNumber)
            d++;
        if (d == dests.size()) {
            dests.push_back({});
            dests[d].number = s.destNumber;
            if (Layer* l = Layer_GetPtr(s.destNumber)) {
                dests[d].nodes = l->iNbNode;
                dests[d].vectors = l->iNbVector;
                dests[d].facets = l->iNbFacet;
                dests[d].selection = l->iNbSelection;
            }
        }
        destOf[i] = d;
        Destination& t = dests[d];
        t.nodes += k * s.nbNode;
        t.vectors += k * s.nbVector;
        t.facets += k * s.nbFacet;
        t.selection += s.nbNode;
        if (t.nodes > int64_t(FACET_NODE_MASK) || t.nodes * int64_t(sizeof(Node)) > INT_MAX ||
            t.vectors * int64_t(sizeof(Vector)) > INT_MAX || t.facets * int64_t(sizeof(Facet)) > INT_MAX ||
            t.selection * 4 > INT_MAX)
            return LineErrorBox(__FILE__, __LINE__);
    }

    Object_NameCacheScope(1);
    bool ok = true, malformed = false;
    int64_t readSize = in.end - in.p;
    for (size_t i = 0; ok && i < sections.size(); i++) {
        const Section& s = sections[i];
        Destination& d = dests[destOf[i]];
        if (!d.layer) {
            d.layer = Layer_GetPtr(s.destNumber);
            if (!d.layer) {
                d.layer = Layer_Create(s.destNumber, 0);
                d.created = d.layer != nullptr;
            }
            if (!d.layer) {
                ok = false;
                break;
            }
            d.nbNode = d.layer->iNbNode;
            d.nbVector = d.layer->iNbVector;
            d.nbFacet = d.layer->iNbFacet;
            d.nbObject = d.layer->iNbObject;
            d.nbSelection = d.layer->iNbSelection;
            d.nbCotation = d.layer->iNbCotation;
            d.flags = d.layer->uFlags;
            std::memcpy(d.box[0], d.layer->flMax, sizeof d.box[0]);
            std::memcpy(d.box[1], d.layer->flMin, sizeof d.box[1]);
            std::memcpy(d.box[2], d.layer->flSize, sizeof d.box[2]);
            std::memcpy(d.box[3], d.layer->flCenter, sizeof d.box[3]);
        }
        if (!memory && gauge.Step(readSize + (s.start - in.p), readSize * 2)) {
            ok = false;
            break;
        }
        BlocReader cursor = in;
        ok = ApplySection(s, d, cursor, src, memory, copies, &malformed);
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
        Utils_FileSeek(src.hFile, fileStart + (blocEnd - in.p));
    return 1;
}
