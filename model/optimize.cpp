// Merging close nodes layer by layer, then cleaning the segments, facets,
// objects and dimensions that referred to them; and moving the origin of the
// model space. Both register the layers they change for undo first.
#include "model/optimize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/gridarea.h"
#include "model/hooks.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/objectdb.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/utils.h"

float flOptimizeTolerance = 0.00001f;

namespace {

constexpr int kPollEvery = 100;
constexpr int kTextCaption = 25420;  // "Optimisation"
constexpr int kTextLayer = 25980;
constexpr int kTextReady = 25870;
constexpr int kWordNode = 26180, kWordSegment = 26190, kWordFacet = 26100, kWordObject = 26140, kWordCotation = 26060;

void StatusText(const char* text) { Model_Hooks().statusText(STATUS_PROMPT, text); }

// Status line and Escape polling every hundred items of one part of a layer.
// The break-off is remembered: the caller finishes the layer it is in, so no
// layer is ever left with references past its node count. The words of the
// readout are loaded once, and the line is sent only when what it says
// changes: a poll that finds nothing new costs a comparison and the look at
// the message queue.
struct Progress {
    const Layer* layer = nullptr;
    bool aborted = false;

    Progress()
    {
        std::snprintf(caption_, sizeof caption_, "%s", LS(kTextCaption));
        std::snprintf(layerWord_, sizeof layerWord_, "%s", LS(kTextLayer));
        for (int i = 0; i < kParts; ++i)
            std::snprintf(partWords_[i], sizeof partWords_[i], "%s", LS(kPartWords[i]));
    }
    void Poll(int word, int item, int count)
    {
        if (item % kPollEvery != 0 || count <= 0)
            return;
        Report(word, item, count);
    }

  private:
    static constexpr int kParts = 5;
    static constexpr int kPartWords[kParts] = {kWordNode, kWordSegment, kWordFacet, kWordObject, kWordCotation};

    __attribute__((noinline)) void Report(int word, int item, int count)
    {
        int part = 0;
        while (part < kParts - 1 && kPartWords[part] != word)
            ++part;
        int num = layer ? layer->iNum : 0;
        int percent = static_cast<int>(100LL * item / count);
        if (num != shownLayer_ || part != shownPart_ || percent != shownPercent_) {
            shownLayer_ = num;
            shownPart_ = part;
            shownPercent_ = percent;
            char text[320];
            std::snprintf(text, sizeof text, "%s : %s %i, %s (%i%%)", caption_, layerWord_, num, partWords_[part],
                          percent);
            StatusText(text);
        }
        if (!aborted && CheckUserAbort())
            aborted = true;
    }

    char caption_[64], layerWord_[64], partWords_[kParts][64];
    int shownLayer_ = -1, shownPart_ = -1, shownPercent_ = -1;
};

// Cell of a coordinate, and where in the cell it lies (0 to 1), which tells
// the neighbours worth looking at. Far cells collapse onto the bounds (more
// candidates, same answer); there every neighbour is looked at.
int64_t CellOf(float v, double cell, double* fraction)
{
    double q = static_cast<double>(v) / cell;
    double f = std::floor(q);
    constexpr double kBound = 1099511627776.0;  // 2^40
    if (!(f > -kBound) || f > kBound) {
        *fraction = 0.5;
        return f > kBound ? static_cast<int64_t>(kBound) : -static_cast<int64_t>(kBound);
    }
    *fraction = q - f;
    return static_cast<int64_t>(f);
}

uint32_t CellKey(int64_t x, int64_t y, int64_t z)
{
    // Distinct cells may share a key; every candidate is tested exactly.
    uint64_t h = static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
                 static_cast<uint64_t>(z) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32_t>(h >> 32);
}

bool Close(float x, float y, float z, const Node& b, float tolerance)
{
    return std::fabs(x - b.x) < tolerance && std::fabs(y - b.y) < tolerance && std::fabs(z - b.z) < tolerance;
}

// A kept node: its position, and the kept node before it in its cell.
struct KeptNode {
    float x, y, z;
    int32_t next;
};

// The index mask of an open-addressing table for up to `count` keys: a power
// of two at least twice as large, so that probes stay short and one is free.
size_t TableMask(size_t count)
{
    size_t capacity = 16;
    while (capacity < 2 * count)
        capacity *= 2;
    return capacity - 1;
}

// Open addressing from a cell key to the newest kept node of that cell; a
// slot is one 8-byte word, so that a look-up costs one cache line. Beside
// it, one bit per key hash says whether the cell may hold a node at all:
// the bits stay in the cache where the slots do not, and most cells a node
// looks in are empty.
class CellTable {
  public:
    explicit CellTable(size_t count) : mask_(TableMask(count))
    {
        slots_.assign(mask_ + 1, Slot{0, -1});
        int bits = 12;
        while (bits < 27 && (size_t(1) << bits) < 16 * count)
            ++bits;
        shift_ = 32 - bits;
        used_.assign((size_t(1) << bits) / 64, 0);
    }
    bool MayHold(uint32_t key) const
    {
        uint32_t bit = key >> shift_;
        return (used_[bit / 64] >> (bit % 64)) & 1;
    }
    const void* Home(uint32_t key) const { return &slots_[key & mask_]; }
    int32_t Find(uint32_t key) const
    {
        if (!MayHold(key))
            return -1;
        for (size_t i = key & mask_;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.head < 0)
                return -1;
            if (s.key == key)
                return s.head;
        }
    }
    // The head of the key's chain, made when missing (the table never fills:
    // it holds at most one key per kept node and has room for twice as many).
    int32_t& Head(uint32_t key)
    {
        uint32_t bit = key >> shift_;
        used_[bit / 64] |= uint64_t(1) << (bit % 64);
        size_t i = key & mask_;
        while (slots_[i].head >= 0 && slots_[i].key != key)
            i = (i + 1) & mask_;
        slots_[i].key = key;
        return slots_[i].head;
    }

  private:
    struct Slot {
        uint32_t key;
        int32_t head;  // -1: empty
    };
    size_t mask_;
    std::vector<Slot> slots_;
    int shift_;
    std::vector<uint64_t> used_;
};

// The cells one node looks in: its own first, then the neighbours on the
// near side of each axis.
struct Probe {
    uint32_t keys[8];
    int count;  // 0 for a node without a finite position
};

// Cells are four times the tolerance wide, so two nodes closer than the
// tolerance on an axis are in the same or adjacent cells even after
// rounding; only a neighbour on the near side of an axis can hold one, and
// none does for a node in the middle half of its cell (a margin of a fifth of
// the tolerance either way covers the rounding). Most nodes so look in two
// to four cells rather than eight.
void ProbeOf(const Node& p, double cell, Probe* out)
{
    // A node without a finite position is never within any distance.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        out->count = 0;
        return;
    }
    double f[3];
    int64_t c[3] = {CellOf(p.x, cell, &f[0]), CellOf(p.y, cell, &f[1]), CellOf(p.z, cell, &f[2])};
    int d[3];  // the near neighbour on each axis, 0 for none
    for (int a = 0; a < 3; ++a)
        d[a] = f[a] < 0.3 ? -1 : f[a] > 0.7 ? 1 : 0;
    int n = 0;
    for (int mx = 0; mx <= (d[0] != 0); ++mx)
        for (int my = 0; my <= (d[1] != 0); ++my)
            for (int mz = 0; mz <= (d[2] != 0); ++mz)
                out->keys[n++] = CellKey(c[0] + mx * d[0], c[1] + my * d[1], c[2] + mz * d[2]);
    out->count = n;
}

// Nodes are looked up this far ahead of the one being merged: the cells of
// a node are scattered over the table, and fetching them early lets several
// misses of the cache run at once.
constexpr int kLookAhead = 16;

int MergeTable(const Node* nodes, int count, float tolerance, int32_t* table, Progress* progress)
{
    if (count <= 0)
        return 0;
    if (!(tolerance > 0.0f) || count == 1) {
        for (int k = 0; k < count; ++k)
            table[k] = k;
        return count;
    }
    double cell = 4.0 * static_cast<double>(tolerance);
    if (!std::isfinite(cell))
        cell = 1e300;
    try {
        CellTable cells(static_cast<size_t>(count));
        std::vector<KeptNode> kept;
        kept.reserve(static_cast<size_t>(count));
        Probe ahead[kLookAhead];
        auto lookAhead = [&](int k) {
            Probe& probe = ahead[k % kLookAhead];
            ProbeOf(nodes[k], cell, &probe);
            // A node's own cell is read or written whatever it holds.
            if (probe.count > 0)
                __builtin_prefetch(cells.Home(probe.keys[0]));
            for (int i = 1; i < probe.count; ++i)
                if (cells.MayHold(probe.keys[i]))
                    __builtin_prefetch(cells.Home(probe.keys[i]));
        };
        for (int k = 0; k < count && k < kLookAhead; ++k)
            lookAhead(k);
        for (int k = 0; k < count; ++k) {
            if (progress) {
                progress->Poll(kWordNode, k, count);
                if (progress->aborted)
                    return -2;
            }
            const Probe probe = ahead[k % kLookAhead];
            if (k + kLookAhead < count)
                lookAhead(k + kLookAhead);
            const Node& p = nodes[k];
            int32_t newIndex = static_cast<int32_t>(kept.size());
            if (probe.count == 0) {
                table[k] = newIndex;
                kept.push_back({p.x, p.y, p.z, -1});
                continue;
            }
            int32_t best = INT32_MAX;
            for (int i = 0; i < probe.count; ++i)
                for (int32_t j = cells.Find(probe.keys[i]); j >= 0; j = kept[static_cast<size_t>(j)].next) {
                    const KeptNode& q = kept[static_cast<size_t>(j)];
                    if (j < best && Close(q.x, q.y, q.z, p, tolerance))
                        best = j;
                }
            if (best != INT32_MAX) {
                table[k] = best;
                continue;
            }
            table[k] = newIndex;
            int32_t& head = cells.Head(probe.keys[0]);
            kept.push_back({p.x, p.y, p.z, head});
            head = newIndex;
        }
        return static_cast<int>(kept.size());
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Remaps an index list through the node table, dropping indices out of
// range and repeats (first occurrence kept). Returns the new count.
int RemapUnique(int32_t* list, int count, const int32_t* table, int nbOld, std::vector<int32_t>& stamp, int32_t mark)
{
    int m = 0;
    for (int i = 0; i < count; ++i) {
        int32_t old = list[i];
        if (old < 0 || old >= nbOld)
            continue;
        int32_t n = table[old];
        if (stamp[static_cast<size_t>(n)] == mark)
            continue;
        stamp[static_cast<size_t>(n)] = mark;
        list[m++] = n;
    }
    return m;
}

void ShrinkInts(int32_t** list, int32_t* count, int newCount)
{
    if (newCount == *count)
        return;
    if (newCount == 0) {
        if (*list)
            ALLOCPTR(list, 0, 0);
        *list = nullptr;
    } else {
        ALLOCPTR(list, -1, newCount * 4);
    }
    *count = newCount;
}

uint64_t Mix(uint64_t v)
{
    v += 0x9E3779B97F4A7C15ull;
    v = (v ^ (v >> 30)) * 0xBF58476D1CE4E5B9ull;
    v = (v ^ (v >> 27)) * 0x94D049BB133111EBull;
    return v ^ (v >> 31);
}

// Order-free hash of a node set: equal sets and equal cycles hash alike.
uint64_t SetHash(const int32_t* refs, int n, uint32_t mask)
{
    uint64_t h = Mix(static_cast<uint64_t>(n));
    for (int i = 0; i < n; ++i)
        h += Mix(static_cast<uint32_t>(refs[i]) & mask);
    return h;
}

// Open addressing of 64-bit keys (packed segment ends, node-set hashes) to
// record indices; one key may lead to several indices.
class KeyIndex {
  public:
    explicit KeyIndex(size_t count) : mask_(TableMask(count)) { slots_.assign(mask_ + 1, Slot{0, -1}); }
    // Adds the key with its index unless the key is there already; false
    // when it was.
    bool InsertUnique(uint64_t key, int32_t index)
    {
        size_t i = Mix(key) & mask_;
        for (; slots_[i].index >= 0; i = (i + 1) & mask_)
            if (slots_[i].key == key)
                return false;
        slots_[i] = Slot{key, index};
        return true;
    }
    void Insert(uint64_t key, int32_t index)
    {
        size_t i = Mix(key) & mask_;
        while (slots_[i].index >= 0)
            i = (i + 1) & mask_;
        slots_[i] = Slot{key, index};
    }
    // True when `same` holds for one of the indices filed under the key.
    template <typename Same> bool Any(uint64_t key, Same&& same) const
    {
        for (size_t i = Mix(key) & mask_; slots_[i].index >= 0; i = (i + 1) & mask_)
            if (slots_[i].key == key && same(slots_[i].index))
                return true;
        return false;
    }

  private:
    struct Slot {
        uint64_t key;
        int32_t index;  // -1: empty
    };
    size_t mask_;
    std::vector<Slot> slots_;
};

void SegmentsAfterMerge(Layer* l, const int32_t* table, int nbOld, Progress& progress)
{
    int count = l->iNbVector;
    if (count <= 0)
        return;
    KeyIndex seen(static_cast<size_t>(count));
    int j = 0;
    for (int i = 0; i < count; ++i) {
        progress.Poll(kWordSegment, i, count);
        Vector v = l->pVector[i];
        if (v.a < 0 || v.a >= nbOld || v.b < 0 || v.b >= nbOld)
            continue;
        int32_t a = table[v.a], b = table[v.b];
        if (a == b)
            continue;
        if (a > b) {
            // The ends swap, and so does the side each construction ray is on.
            std::swap(a, b);
            uint32_t rays = v.uFlags & (VECTOR_RAY_A | VECTOR_RAY_B);
            v.uFlags &= ~static_cast<uint32_t>(VECTOR_RAY_A | VECTOR_RAY_B);
            if (rays & VECTOR_RAY_A)
                v.uFlags |= VECTOR_RAY_B;
            if (rays & VECTOR_RAY_B)
                v.uFlags |= VECTOR_RAY_A;
        }
        if (!seen.InsertUnique(static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b), j))
            continue;
        v.a = a;
        v.b = b;
        l->pVector[j++] = v;
    }
    if (j == count)
        return;
    l->iNbVector = j;
    if (j == 0) {
        ALLOCPTR(&l->pVector, 0, 0);
        l->pVector = nullptr;
    } else {
        ALLOCPTR(&l->pVector, -1, j * static_cast<int>(sizeof(Vector)));
    }
    l->uFlags |= LAYER_SEGMENTS_CHANGED;
}

void FreeFacetList(Facet* f)
{
    if ((f->uFlags & FACET_OWN_LIST) && f->pNodeList)
        ALLOCPTR(&f->pNodeList, 0, 0);
    f->pNodeList = nullptr;
}

bool SameCycle(const Facet* a, const Facet* b)
{
    int n = Facet_GetNbNode(a);
    if (n != Facet_GetNbNode(b) || n == 0)
        return false;
    const int32_t* ra = Facet_GetNodesConst(a);
    const int32_t* rb = Facet_GetNodesConst(b);
    auto node = [n](const int32_t* r, int k) { return static_cast<uint32_t>(r[((k % n) + n) % n]) & FACET_NODE_MASK; };
    for (int shift = 0; shift < n; ++shift) {
        if (node(rb, shift) != node(ra, 0))
            continue;
        bool fwd = true, bwd = true;
        for (int k = 0; k < n && (fwd || bwd); ++k) {
            fwd = fwd && node(ra, k) == node(rb, shift + k);
            bwd = bwd && node(ra, k) == node(rb, shift - k);
        }
        if (fwd || bwd)
            return true;
    }
    return false;
}

// Rewrites one facet's cycle; false when it has fewer than three nodes left
// (its own list is then freed).
bool RemapFacet(Facet* f, const int32_t* table, int nbOld, std::vector<int32_t>& stamp, int32_t mark,
                std::vector<int32_t>& work)
{
    int n = Facet_GetNbNode(f);
    const int32_t* refs = Facet_GetNodesConst(f);
    work.clear();
    for (int k = 0; k < n; ++k) {
        uint32_t node = static_cast<uint32_t>(refs[k]) & FACET_NODE_MASK;
        if (node >= static_cast<uint32_t>(nbOld))
            continue;
        int32_t m = table[node];
        if (stamp[static_cast<size_t>(m)] == mark)
            continue;
        stamp[static_cast<size_t>(m)] = mark;
        work.push_back(m | static_cast<int32_t>(static_cast<uint32_t>(refs[k]) & ~FACET_NODE_MASK));
    }
    int m = static_cast<int>(work.size());
    // Edge bits stay true while every edge is the same; a facet that lost a
    // node has new edges, and its bits are dropped.
    if (m != n)
        for (int32_t& r : work)
            r = static_cast<int32_t>(static_cast<uint32_t>(r) & FACET_NODE_MASK);
    if (m < 3) {
        FreeFacetList(f);
        return false;
    }
    if (f->uFlags & FACET_OWN_LIST) {
        if (m <= 4) {
            FreeFacetList(f);
            f->uFlags &= static_cast<uint16_t>(~FACET_OWN_LIST);
        } else {
            std::memcpy(f->pNodeList, work.data(), static_cast<size_t>(m) * 4);
            if (m != n)
                ALLOCPTR(&f->pNodeList, -1, m * 4);
            f->iNode[0] = m;
            return true;
        }
    }
    std::memset(f->iNode, 0, sizeof f->iNode);
    std::memcpy(f->iNode, work.data(), static_cast<size_t>(m) * 4);
    if (m == 3)
        f->uFlags |= FACET_TRIANGLE;
    else
        f->uFlags &= static_cast<uint16_t>(~FACET_TRIANGLE);
    return true;
}

void FacetsAfterMerge(Layer* l, const int32_t* table, int nbOld, int nbNew, Progress& progress)
{
    int count = l->iNbFacet;
    if (count <= 0)
        return;
    std::vector<int32_t> stamp(static_cast<size_t>(nbNew), -1);
    std::vector<int32_t> work;
    std::vector<int32_t> newIndex(static_cast<size_t>(count), -1);
    KeyIndex kept(static_cast<size_t>(count));
    int j = 0;
    for (int i = 0; i < count; ++i) {
        progress.Poll(kWordFacet, i, count);
        Facet f = l->pFacet[i];
        if (!RemapFacet(&f, table, nbOld, stamp, i, work))
            continue;
        int n = Facet_GetNbNode(&f);
        uint64_t h = SetHash(Facet_GetNodesConst(&f), n, FACET_NODE_MASK);
        if (kept.Any(h, [&](int32_t other) { return SameCycle(&l->pFacet[other], &f); })) {
            FreeFacetList(&f);
            continue;
        }
        kept.Insert(h, j);
        newIndex[static_cast<size_t>(i)] = j;
        l->pFacet[j++] = f;
    }
    if (l->iNbFacetSelection > 0) {
        int m = 0;
        for (int s = 0; s < l->iNbFacetSelection; ++s) {
            int32_t old = l->pFacetSelection[s];
            if (old >= 0 && old < count && newIndex[static_cast<size_t>(old)] >= 0)
                l->pFacetSelection[m++] = newIndex[static_cast<size_t>(old)];
        }
        ShrinkInts(&l->pFacetSelection, &l->iNbFacetSelection, m);
    }
    if (j == count)
        return;
    std::memset(&l->pFacet[j], 0, static_cast<size_t>(count - j) * sizeof(Facet));
    l->iNbFacet = j;
    if (j == 0) {
        ALLOCPTR(&l->pFacet, 0, 0);
        l->pFacet = nullptr;
        l->iMaxFacet = 0;
    } else {
        ALLOCPTR(&l->pFacet, -1, j * static_cast<int>(sizeof(Facet)));
        if (l->iMaxFacet > j)
            l->iMaxFacet = j;
    }
    l->uFlags |= LAYER_FACETS_CHANGED;
}

void FreeObject(Object* o)
{
    if (o->pNode)
        ALLOCPTR(&o->pNode, 0, 0);
    if (o->pChild)
        ALLOCPTR(&o->pChild, 0, 0);
    if (o->pLiaison)
        ALLOCPTR(&o->pLiaison, 0, 0);
    ObjectDataBase_Free(&o->pDataBase);
    o->pNode = o->pChild = nullptr;
    o->pLiaison = nullptr;
    o->iNbNode = o->iNbChild = o->iNbLiaison = 0;
}

void JointsAfterMerge(Object* o, const int32_t* table, int nbOld)
{
    int m = 0;
    for (int k = 0; k < o->iNbLiaison; ++k) {
        Liaison lz = o->pLiaison[k];
        bool ok = true;
        for (int32_t& n : lz.iNode) {
            ok = ok && n >= 0 && n < nbOld;
            if (ok)
                n = table[n];
        }
        if (!ok || lz.iNode[0] == lz.iNode[1] || lz.iNode[1] == lz.iNode[2] || lz.iNode[0] == lz.iNode[2])
            continue;
        o->pLiaison[m++] = lz;
    }
    if (m == o->iNbLiaison)
        return;
    if (m == 0) {
        ALLOCPTR(&o->pLiaison, 0, 0);
        o->pLiaison = nullptr;
    } else {
        ALLOCPTR(&o->pLiaison, -1, m * static_cast<int>(sizeof(Liaison)));
    }
    o->iNbLiaison = m;
}

void ObjectsAfterMerge(Layer* l, const int32_t* table, int nbOld, int nbNew, Progress& progress)
{
    int count = l->iNbObject;
    if (count <= 0)
        return;
    std::vector<int32_t> stamp(static_cast<size_t>(nbNew), -1);
    KeyIndex kept(static_cast<size_t>(count));
    int j = 0;
    for (int i = 0; i < count; ++i) {
        progress.Poll(kWordObject, i, count);
        Object o = l->pObject[i];
        int m = RemapUnique(o.pNode, o.iNbNode, table, nbOld, stamp, i);
        ShrinkInts(&o.pNode, &o.iNbNode, m);
        uint64_t h = SetHash(o.pNode, m, 0xFFFFFFFFu);
        bool drop = m == 0 || kept.Any(h, [&](int32_t other) {
            return Object_FindByNodeSet(o.pNode, o.iNbNode, &l->pObject[other], 1, nullptr) != 0;
        });
        if (drop) {
            FreeObject(&o);
            continue;
        }
        JointsAfterMerge(&o, table, nbOld);
        kept.Insert(h, j);
        l->pObject[j++] = o;
    }
    Object_IndexDrop(l);  // node lists renumbered, objects moved down
    if (j == count)
        return;
    std::memset(&l->pObject[j], 0, static_cast<size_t>(count - j) * sizeof(Object));
    l->iNbObject = j;
    if (j == 0) {
        ALLOCPTR(&l->pObject, 0, 0);
        l->pObject = nullptr;
    } else {
        ALLOCPTR(&l->pObject, -1, j * static_cast<int>(sizeof(Object)));
    }
    // Child lists hold object indices, which moved: the hierarchy is rebuilt
    // whatever kind of object went.
    Object_DeleteHierarchy(l);
    Object_RebuildHierarchy(l, 1);
    ObjectManager_ResetNeeded(0xFFFF);
}

void SelectionsAfterMerge(Layer* l, const int32_t* table, int nbOld, int nbNew)
{
    std::vector<int32_t> stamp(static_cast<size_t>(nbNew), -1);
    if (l->pSelection)
        ShrinkInts(&l->pSelection, &l->iNbSelection,
                   RemapUnique(l->pSelection, l->iNbSelection, table, nbOld, stamp, 0));
    if (l->pSavedSelection)
        ShrinkInts(&l->pSavedSelection, &l->iNbSavedSelection,
                   RemapUnique(l->pSavedSelection, l->iNbSavedSelection, table, nbOld, stamp, 1));
}

// One layer; false when the merge could not be computed (memory).
bool OptimizeLayer(Layer* l, float tolerance, int32_t* table, Progress& progress)
{
    progress.layer = l;
    int nbOld = l->iNbNode;
    int kept = MergeTable(l->pNode, nbOld, tolerance, table, &progress);
    if (kept == -2)  // broke off before anything changed
        return true;
    if (kept < 0)
        return false;
    if (kept == nbOld)
        return true;
    l->uFlags |= LAYER_SEGMENTS_CHANGED;
    if (kept == 1) {
        Node only = l->pNode[0];
        Layer_HandleDispose(l);
        Node_Add(l, only.x, only.y, only.z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        return true;
    }
    int32_t j = 0;
    for (int k = 0; k < nbOld; ++k)
        if (table[k] == j)
            l->pNode[j++] = l->pNode[k];
    ALLOCPTR(&l->pNode, -1, kept * static_cast<int>(sizeof(Node)));
    l->iNbNode = kept;
    if (l->iMaxNode > kept)
        l->iMaxNode = kept;
    // Per-node caches are indexed by the old numbers.
    if (l->pCameraCache)
        ALLOCPTR(&l->pCameraCache, 0, 0);
    l->pCameraCache = nullptr;
    if (l->pNodeMark)
        ALLOCPTR(&l->pNodeMark, 0, 0);
    l->pNodeMark = nullptr;
    SelectionsAfterMerge(l, table, nbOld, kept);
    SegmentsAfterMerge(l, table, nbOld, progress);
    FacetsAfterMerge(l, table, nbOld, kept, progress);
    ObjectsAfterMerge(l, table, nbOld, kept, progress);
    progress.Poll(kWordCotation, 0, 1);
    Model_Hooks().cotationRemapNodes(l, table, -1);
    return true;
}

void Finish(int32_t* table)
{
    Layer_ShowNodeCount();
    if (table)
        ALLOCPTR(&table, 0, 0);
    WaitCursor(0);
    StatusText(LS(kTextReady));
}

}  // namespace

extern "C" int Optimize_MergeTable(const Node* nodes, int count, float tolerance, int32_t* table)
{
    if (!nodes || !table)
        return count > 0 ? -1 : 0;
    return MergeTable(nodes, count, tolerance, table, nullptr);
}

extern "C" int Model_Optimize(int withUndo)
{
    if (!pLayer)
        return 1;
    int most = Layer_GetLayersMaxNode();
    if (most <= 0)
        return 1;
    WaitCursor(1);
    int32_t* table = nullptr;
    if (!ALLOCPTR(&table, 0, most * 4)) {
        Finish(nullptr);
        return 1;
    }
    std::vector<Layer*> order;
    for (int s = iFirstLayer; s <= iLastLayer; ++s) {
        Layer* l = pLayer[s];
        if (l && Layer_Ok(l) && l->iNbNode > 1)
            order.push_back(l);
    }
    if (withUndo == 1) {
        int group = 1;
        for (Layer* l : order) {
            int answer = Undo_AddToUndo(l->iNum, group++, OPTIMIZE_COMMAND, 1, UNDO_ALL, 1);
            if (answer == UNDO_WITHOUT_UNDO)
                break;
            if (answer == UNDO_REFUSED) {
                Finish(table);
                return 1;
            }
        }
    }
    std::stable_sort(order.begin(), order.end(), [](const Layer* a, const Layer* b) { return a->iNum < b->iNum; });
    Progress progress;
    bool changed = false;
    for (Layer* l : order) {
        int before = l->iNbNode;
        if (!OptimizeLayer(l, flOptimizeTolerance, table, progress))
            break;
        changed = changed || l->iNbNode != before;
        if (progress.aborted)
            break;
    }
    if (changed)
        Model_ResetRenderCache();
    Finish(table);
    return progress.aborted ? 0 : 1;
}

extern "C" int Model_OptimizeRun(void)
{
    Model_Hooks().drawSelection();
    Selection_Free(nullptr);
    if (!Model_Optimize(1)) {
        Undo_UndoGroup(0);
        return 0;
    }
    Model_Calcul(5, Model_DrawRect());
    if (Model_DrawWindow())
        InvalidateRect(Model_DrawWindow(), nullptr, TRUE);
    ObjectManager_ResetNeeded(0xFFFF);
    return 1;
}

// ---- origin ---------------------------------------------------------------------

namespace {

bool MovesWithOrigin(const Layer* l) { return l && l->iNbNode > 0 && !Layer_IsLocked(l); }

}  // namespace

extern "C" int Model_ChangeOriginTo(float x, float y, float z, int barycentre)
{
    if (!pLayer)
        return 0;
    int group = 1;
    for (int s = iFirstLayer; s <= iLastLayer; ++s) {
        Layer* l = pLayer[s];
        if (!MovesWithOrigin(l))
            continue;
        int answer = Undo_AddToUndo(l->iNum, group++, CHANGE_ORIGIN_COMMAND, 1, UNDO_NODES | UNDO_SELECTIONS, 1);
        if (answer == UNDO_WITHOUT_UNDO)
            break;
        if (answer == UNDO_REFUSED)
            return 0;
    }
    float origin[3] = {x, y, z};
    if (barycentre) {
        float box[BOX_FLOATS] = {};
        if (!Model_CalculGroupExtrema(box))
            return 1;
        std::memcpy(origin, &box[BOX_CENTER], sizeof origin);
    }
    // A position that is not a number would reach every node.
    if (!std::isfinite(origin[0]) || !std::isfinite(origin[1]) || !std::isfinite(origin[2]))
        return 1;
    for (int s = iFirstLayer; s <= iLastLayer; ++s) {
        Layer* l = pLayer[s];
        if (!MovesWithOrigin(l) || !Layer_Ok(l))
            continue;
        for (int k = 0; k < l->iNbNode; ++k) {
            l->pNode[k].x -= origin[0];
            l->pNode[k].y -= origin[1];
            l->pNode[k].z -= origin[2];
        }
        if (l->pCameraCache)
            ALLOCPTR(&l->pCameraCache, 0, 0);
        l->pCameraCache = nullptr;
        Model_CalculLayerExtrema(l);
    }
    for (float& altitude : flGridAltitude)
        altitude = 0.0f;
    Model_ResetRenderCache();
    return 1;
}

extern "C" int Model_ChangeOriginRun(float x, float y, float z, int barycentre)
{
    if (!Model_ChangeOriginTo(x, y, z, barycentre))
        return 0;
    if (barycentre) {
        if (Model_MainWindow())
            PostMessage(Model_MainWindow(), WM_COMMAND, CENTER_ORIGIN_COMMAND, 0);
        return 1;
    }
    Model_Calcul(5, Model_DrawRect());
    if (Model_DrawWindow())
        InvalidateRect(Model_DrawWindow(), nullptr, TRUE);
    return 1;
}
