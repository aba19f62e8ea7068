// The bounding-box hierarchy of an entered object's facets: clusters grow
// bottom-up across shared edges, the merge whose joint box is the smallest
// first, until every connected part is one root box. The intersection of two
// solids then descends both hierarchies in pairs.
//
// While the build runs, the closed edges around each cluster form a ring
// threaded through the edges' own words (mergeLink for the backward side,
// useCount for the forward side), and the edges' two sides hold cluster box
// indices instead of facet handles. A cluster's queued cost may be out of
// date once a neighbour has merged ("stale"); it is never above the true
// cost, so it is recomputed when it comes up and queued again.
#include <cstdio>
#include <cstring>
#include <vector>

#include "booleen/engine.h"

namespace {

bool Failed() { return iBoolResult != BOOL_OK; }

struct Build {
    std::vector<int16_t> ring;  // per box: an edge of its ring, 0 none
    std::vector<uint8_t> dead;  // per box: absorbed by another cluster
    std::vector<uint8_t> queued;
    int16_t** roots = nullptr;
    int* rootCount = nullptr;
    HANDLE trace = nullptr;
};

void Grow(Build& b)
{
    if (int(b.ring.size()) <= iNbBoolBox) {
        b.ring.resize(size_t(iNbBoolBox) + 64, 0);
        b.dead.resize(size_t(iNbBoolBox) + 64, 0);
        b.queued.resize(size_t(iNbBoolBox) + 64, 0);
    }
}

// The ring link of the side of edge e that holds box x.
int16_t& Link(int e, int x)
{
    BoolEdge& edge = pBoolEdge[e];
    return edge.facetBack == x ? edge.mergeLink : edge.useCount;
}

int OtherSide(int e, int x)
{
    const BoolEdge& edge = pBoolEdge[e];
    return edge.facetBack == x ? edge.facetFore : edge.facetBack;
}

float MergeCost(int x, int y)
{
    float mn[3], mx[3];
    for (int k = 0; k < 3; k++) {
        mn[k] = pBoolBox[x].min[k] < pBoolBox[y].min[k] ? pBoolBox[x].min[k] : pBoolBox[y].min[k];
        mx[k] = pBoolBox[x].max[k] > pBoolBox[y].max[k] ? pBoolBox[x].max[k] : pBoolBox[y].max[k];
    }
    return static_cast<float>(Bool_BoxVolume(mn, mx));
}

// The best merge over the cluster's ring.
void SetupBo_OfferRing(Build& b, int x)
{
    BoxMergeEntry& entry = pBoolBoxLink[x];
    entry.edge = -1;
    entry.cost = 0;
    const int start = b.ring[size_t(x)];
    if (!start)
        return;
    int e = start;
    for (int guard = 0; guard <= iNbBoolEdge; guard++) {
        const int y = OtherSide(e, x);
        if (y && y != x) {
            const float cost = MergeCost(x, y);
            if (entry.edge < 0 || cost < entry.cost) {
                entry.cost = cost;
                entry.edge = static_cast<int16_t>(e);
            }
        }
        e = Link(e, x);
        if (e == start)
            break;
    }
    entry.stale = 0;
}

void TraceLine(Build& b, const char* text)
{
    if (!b.trace)
        return;
    DWORD written = 0;
    WriteFile(b.trace, text, DWORD(std::strlen(text)), &written, nullptr);
}

bool SetupBo_QueueBox(Build& b, int facet, HANDLE trace, int x)
{
    BoxMergeEntry& entry = pBoolBoxLink[x];
    char line[128];
    if (!RamBTree_Insert(entry.cost, x, pBoolTreeA)) {
        iBoolResult = -10;
        if (trace) {
            std::snprintf(line, sizeof line, "CodeErreur=%d\r\n", -10);
            TraceLine(b, line);
        }
        return false;
    }
    b.queued[size_t(x)] = 1;
    if (trace) {
        int32_t bits;
        std::memcpy(&bits, &entry.cost, 4);
        std::snprintf(line, sizeof line, "F=%d\t\t B=%d\t\t W=%d\t W=0x%X\t\r\n", facet, x, bits, unsigned(bits));
        TraceLine(b, line);
    }
    return true;
}

// Takes a cluster's entry out of the tree (it is found by its key).
void Unqueue(Build& b, int x)
{
    if (!b.queued[size_t(x)])
        return;
    float key = pBoolBoxLink[x].cost;
    int32_t value;
    if (RamBTree_Find(key, &value, pBoolTreeA)) {
        while (value != x) {
            if (!RamBTree_Next(&key, &value, pBoolTreeA) || key != pBoolBoxLink[x].cost) {
                iBoolResult = -12;
                return;
            }
        }
        float k = key;
        RamBTree_Delete(&k, &value, pBoolTreeA);
    } else {
        iBoolResult = -12;
        return;
    }
    b.queued[size_t(x)] = 0;
}

bool AppendRoot(Build& b, int x)
{
    const int n = *b.rootCount;
    if (!AllocPtr2_(b.roots, n ? 2 * n : 0, 2 * (n + 1), __FILE__, __LINE__)) {
        iBoolResult = BOOL_ERR_MEMORY;
        return false;
    }
    (*b.roots)[n] = static_cast<int16_t>(x);
    *b.rootCount = n + 1;
    return true;
}

// The rings of x and y become one ring of the survivor s; edges between x
// and y leave it. The neighbours met are marked stale. Returns the ring's
// size.
int SetupBo_JoinRings(Build& b, int x, int y, int s)
{
    std::vector<int> kept;
    for (int from : {x, y}) {
        const int partner = from == x ? y : x;
        const int start = b.ring[size_t(from)];
        if (!start)
            continue;
        int e = start;
        for (int guard = 0; guard <= iNbBoolEdge; guard++) {
            const int next = Link(e, from);
            if (OtherSide(e, from) != partner)
                kept.push_back(e);
            e = next;
            if (e == start)
                break;
        }
    }
    // Relabel the kept sides to the survivor, then link them in order.
    for (int e : kept) {
        BoolEdge& edge = pBoolEdge[e];
        if (edge.facetBack == x || edge.facetBack == y)
            edge.facetBack = static_cast<int16_t>(s);
        else
            edge.facetFore = static_cast<int16_t>(s);
    }
    for (size_t i = 0; i < kept.size(); i++)
        Link(kept[i], s) = static_cast<int16_t>(kept[(i + 1) % kept.size()]);
    b.ring[size_t(x)] = b.ring[size_t(y)] = 0;
    b.ring[size_t(s)] = kept.empty() ? 0 : static_cast<int16_t>(kept.front());
    for (int e : kept) {
        const int neighbour = OtherSide(e, s);
        if (neighbour && neighbour != s)
            pBoolBoxLink[neighbour].stale = 1;
    }
    return int(kept.size());
}

void AdoptChild(int parent, int child)
{
    pBoolBox[child].parent = static_cast<uint16_t>(parent);
    pBoolBox[child].next = pBoolBox[parent].child;
    pBoolBox[parent].child = static_cast<uint16_t>(child);
}

// Merges clusters x and y across their shared edge; the survivor.
int SetupBo_Merge(Build& b, int x, int y, int edge)
{
    int s;
    if (SetupBo_BoxInside(x, y)) {
        AdoptChild(y, x);
        s = y;
    } else if (SetupBo_BoxInside(y, x)) {
        AdoptChild(x, y);
        s = x;
    } else {
        float mn[3], mx[3];
        for (int k = 0; k < 3; k++) {
            mn[k] = pBoolBox[x].min[k] < pBoolBox[y].min[k] ? pBoolBox[x].min[k] : pBoolBox[y].min[k];
            mx[k] = pBoolBox[x].max[k] > pBoolBox[y].max[k] ? pBoolBox[x].max[k] : pBoolBox[y].max[k];
        }
        s = SetupBo_NewBox(mn, mx);
        if (!s)
            return 0;
        Grow(b);
        AdoptChild(s, y);
        AdoptChild(s, x);
    }
    BoolDebug_DrawEdgeDotted(edge);
    Unqueue(b, x);
    Unqueue(b, y);
    if (Failed())
        return 0;
    if (s != x)
        b.dead[size_t(x)] = 1;
    if (s != y)
        b.dead[size_t(y)] = 1;
    SetupBo_JoinRings(b, x, y, s);
    return s;
}

}  // namespace

int SetupBo_NewBox(const float min[3], const float max[3])
{
    if (iNbBoolBox >= iMaxBoolBox) {
        int entries = iMaxBoolBox;
        if (!Bool_GrowPool(reinterpret_cast<void**>(&pBoolBox), &iMaxBoolBox, sizeof(BoolBox)) ||
            !Bool_GrowPool(reinterpret_cast<void**>(&pBoolBoxLink), &entries, sizeof(BoxMergeEntry)))
            return 0;
    }
    const int x = ++iNbBoolBox;
    BoolBox& box = pBoolBox[x];
    for (int k = 0; k < 3; k++) {
        box.min[k] = min[k];
        box.max[k] = max[k];
    }
    box.parent = box.next = box.child = box.facet = 0;
    pBoolBoxLink[x].cost = 0;
    pBoolBoxLink[x].edge = -1;
    pBoolBoxLink[x].stale = static_cast<int16_t>(x);
    return x;
}

int SetupBo_BoxInside(int inner, int outer)
{
    const BoolBox &i = pBoolBox[inner], &o = pBoolBox[outer];
    for (int k = 0; k < 3; k++)
        if (!(o.min[k] <= i.min[k] && i.max[k] <= o.max[k]))
            return 0;
    return 1;
}

void SetupBo_BuildHierarchy(HANDLE trace, int16_t** rootList, int* rootCount)
{
    Build b;
    b.roots = rootList;
    b.rootCount = rootCount;
    b.trace = trace;
    pBoolTreeA = RamBTree_New();
    if (!pBoolTreeA) {
        iBoolResult = 0;
        return;
    }
    const int firstFacet = iFirstFacetOfObject + 1;
    // Leaves, and the ring of closed edges around each.
    for (int h = firstFacet; h <= iNbBoolFacet && !Failed(); h++) {
        if (!BoolFacet_HasRecord(h) || BoolFacet_Get(h)->done)
            continue;
        float mn[3] = {1e30f, 1e30f, 1e30f}, mx[3] = {-1e30f, -1e30f, -1e30f};
        {
            const BoolFacet* f = BoolFacet_Get(h);
            for (int i = 0; i < f->nEdge; i++) {
                BoolEdge& e = pBoolEdge[f->edge[i]];
                for (int node : {int(e.nodeLow), int(e.nodeHigh)}) {
                    BoolNode& n = pBoolNode[node];
                    n.outIndex = -1;
                    const float p[3] = {n.x, n.y, n.z};
                    for (int k = 0; k < 3; k++) {
                        if (p[k] < mn[k])
                            mn[k] = p[k];
                        if (p[k] > mx[k])
                            mx[k] = p[k];
                    }
                }
            }
        }
        const int x = SetupBo_NewBox(mn, mx);
        if (!x)
            return;
        Grow(b);
        BoolFacet* f = BoolFacet_Get(h);
        f->box = static_cast<int16_t>(x);
        pBoolBox[x].facet = static_cast<uint16_t>(h);
    }
    if (Failed())
        return;
    // Every closed edge takes the boxes of its two facets on its sides before
    // any ring is threaded: a side still holding a facet handle could not be
    // told from a box of the same number.
    std::vector<int> closedEdges;
    for (int h = firstFacet; h <= iNbBoolFacet; h++) {
        if (!BoolFacet_HasRecord(h) || BoolFacet_Get(h)->done)
            continue;
        const BoolFacet* f = BoolFacet_Get(h);
        for (int i = 0; i < f->nEdge; i++) {
            const BoolEdge& edge = pBoolEdge[f->edge[i]];
            if (edge.facetBack && edge.facetFore && edge.facetBack != edge.facetFore)
                closedEdges.push_back(f->edge[i]);
        }
    }
    for (int e : closedEdges) {
        BoolEdge& edge = pBoolEdge[e];
        if (edge.workMark == -7)
            continue;  // labelled already (from its other facet)
        const int back = edge.facetBack, fore = edge.facetFore;
        edge.facetBack = BoolFacet_Get(back)->box;
        edge.facetFore = BoolFacet_Get(fore)->box;
        edge.workMark = -7;
    }
    for (int h = firstFacet; h <= iNbBoolFacet; h++) {
        if (!BoolFacet_HasRecord(h) || BoolFacet_Get(h)->done)
            continue;
        const BoolFacet* f = BoolFacet_Get(h);
        const int x = f->box;
        std::vector<int> closed;
        for (int i = 0; i < f->nEdge; i++)
            if (pBoolEdge[f->edge[i]].workMark == -7)
                closed.push_back(f->edge[i]);
        for (size_t i = 0; i < closed.size(); i++)
            Link(closed[i], x) = static_cast<int16_t>(closed[(i + closed.size() - 1) % closed.size()]);
        b.ring[size_t(x)] = closed.empty() ? 0 : static_cast<int16_t>(closed.front());
    }
    if (Failed())
        return;
    // Offers and queue: every leaf of this object.
    for (int h = firstFacet; h <= iNbBoolFacet && !Failed(); h++) {
        if (!BoolFacet_HasRecord(h) || BoolFacet_Get(h)->done)
            continue;
        const int x = BoolFacet_Get(h)->box;
        SetupBo_OfferRing(b, x);
        if (!SetupBo_QueueBox(b, h, trace, x))
            return;
    }
    // Merge the cheapest first.
    float key;
    int32_t value;
    while (!Failed() && RamBTree_First(&key, &value, pBoolTreeA)) {
        const int x = value;
        float k = key;
        RamBTree_Delete(&k, &value, pBoolTreeA);
        b.queued[size_t(x)] = 0;
        if (b.dead[size_t(x)])
            continue;
        BoxMergeEntry& entry = pBoolBoxLink[x];
        if (entry.stale) {
            SetupBo_OfferRing(b, x);
            if (!SetupBo_QueueBox(b, 0, nullptr, x))
                return;
            continue;
        }
        if (entry.edge < 0) {
            if (!AppendRoot(b, x))
                return;
            continue;
        }
        const int y = OtherSide(entry.edge, x);
        const int s = SetupBo_Merge(b, x, y, entry.edge);
        if (!s)
            return;
        if (!b.ring[size_t(s)]) {
            // The last shared edge is consumed: the part is whole.
            pBoolBoxLink[s].edge = -1;
            if (!AppendRoot(b, s))
                return;
            continue;
        }
        SetupBo_OfferRing(b, s);
        if (!SetupBo_QueueBox(b, 0, nullptr, s))
            return;
    }
    if (Failed())
        return;
    // Sides hold facet handles again; the words the build borrowed are cleared.
    for (int h = firstFacet; h <= iNbBoolFacet; h++) {
        if (!BoolFacet_HasRecord(h) || BoolFacet_Get(h)->done)
            continue;
        const BoolFacet* f = BoolFacet_Get(h);
        int c = BoolFacet_FirstNode(f);
        for (int i = 0; i < f->nEdge; i++) {
            BoolEdge& edge = pBoolEdge[f->edge[i]];
            const bool forward = edge.nodeLow == c;
            c = forward ? edge.nodeHigh : edge.nodeLow;
            (forward ? edge.facetFore : edge.facetBack) = static_cast<int16_t>(h);
            edge.mergeLink = -1;
            edge.cutKind = 0;
            edge.workMark = 0;
        }
    }
    RamBTree_Free(&pBoolTreeA);
}

int SetupBo_TopBox(const int16_t* roots, int count)
{
    float mn[3] = {1e30f, 1e30f, 1e30f}, mx[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < count; i++) {
        const BoolBox& r = pBoolBox[roots[i]];
        for (int k = 0; k < 3; k++) {
            if (r.min[k] < mn[k])
                mn[k] = r.min[k];
            if (r.max[k] > mx[k])
                mx[k] = r.max[k];
        }
    }
    const int top = SetupBo_NewBox(mn, mx);
    if (!top)
        return 0;
    for (int i = 0; i < count; i++) {
        pBoolBox[roots[i]].next = static_cast<uint16_t>(i ? roots[i - 1] : 0);
        pBoolBox[roots[i]].parent = static_cast<uint16_t>(top);
    }
    pBoolBox[top].child = static_cast<uint16_t>(count ? roots[count - 1] : 0);
    return top;
}
