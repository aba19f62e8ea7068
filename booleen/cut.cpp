// Cut records: every node on a cut between the two objects has one BoolCut,
// which says on which edges and facet cuts it lies and to which cuts
// it is joined by cut segments. Later facet pairs look up the cuts already on
// an edge instead of making a new node, and cuts found to be one point are
// merged, so that all the pairs around a point agree on it.
#include "booleen/cut.h"

#include <cmath>

#include "booleen/engine.h"

namespace {

bool Failed() { return iBoolResult != BOOL_OK; }

double Distance(int a, int b)
{
    const BoolNode &p = pBoolNode[a], &q = pBoolNode[b];
    const double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

int BoolCut_New(int node, int fromFirst)
{
    int c;
    if (iFreeBoolCut > 0) {
        c = iFreeBoolCut;
        iFreeBoolCut = pBoolCut[c].parent;
    } else {
        if (iNbBoolCut >= iMaxBoolCut &&
            !Bool_GrowPool(reinterpret_cast<void**>(&pBoolCut), &iMaxBoolCut, sizeof(BoolCut)))
            return 0;
        c = ++iNbBoolCut;
    }
    BoolCut& r = pBoolCut[c];
    r.nodeA = static_cast<int16_t>(node);
    r.nodeB = -1;
    r.onEdges = r.facets = r.links = -1;
    r.parent = -1;
    r.fromA = fromFirst;
    r.live = 0;
    return c;
}

int BoolCut_Find(int c)
{
    int root = c;
    while (pBoolCut[root].parent >= 0)
        root = pBoolCut[root].parent;
    while (c != root) {
        const int next = pBoolCut[c].parent;
        pBoolCut[c].parent = static_cast<int16_t>(root);
        c = next;
    }
    return root;
}

int BoolCut_OfNode(int node, int facet)
{
    BoolNode& n = pBoolNode[node];
    if (n.outIndex > 0) {
        const int root = BoolCut_Find(n.outIndex);
        n.outIndex = static_cast<int16_t>(root);
        return root;
    }
    const int c = BoolCut_New(node, facet <= iLastFacetA ? 1 : 0);
    if (!c)
        return 0;
    pBoolNode[node].outIndex = static_cast<int16_t>(c);
    return c;
}

int BoolCut_Keep(int node, int facet)
{
    const int c = BoolCut_OfNode(node, facet);
    if (c)
        pBoolCut[c].live = 3;
    return c;
}

int BoolCut_Existing(int node)
{
    const int c = pBoolNode[node].outIndex;
    return c > 0 ? BoolCut_Find(c) : -1;
}

int BoolCut_NodeOf(int node)
{
    const int c = pBoolNode[node].outIndex;
    if (c <= 0)
        return node;
    return pBoolCut[BoolCut_Find(c)].nodeA;
}

// Whether the cut's point lies on the plane. A geometric test rather than a
// list of the planes each cut was met on: the lists would take list cells
// the engine's 16-bit pool cannot spare on large operands.
int BoolCut_OnPlane(int cut, int plane)
{
    if (plane <= 0)
        return 0;
    const BoolNode& n = pBoolNode[pBoolCut[cut].nodeA];
    const BoolPlane& p = pBoolPlane[plane];
    return std::fabs(p.a * n.x + p.b * n.y + p.c * n.z + p.d) <= flBoolEps;
}

void BoolCut_AddEdge(int cut, int edge)
{
    int points = pBoolEdge[edge].mergeLink;
    if (ListPai_Find(cut, points) < 0) {
        if (!ListPai_Push(&points, cut))
            return;
        pBoolEdge[edge].mergeLink = static_cast<int16_t>(points);
    }
    int edges = pBoolCut[cut].onEdges;
    if (ListPai_Find(edge, edges) < 0) {
        if (!ListPai_Push(&edges, edge))
            return;
        pBoolCut[cut].onEdges = static_cast<int16_t>(edges);
    }
}

void BoolCut_AddToFirstList(int c, int value)
{
    int list = pBoolCut[c].facets;
    ListPai_AddUnique(&list, value);
    pBoolCut[c].facets = static_cast<int16_t>(list);
}

void BoolCut_AddToSecondList(int c, int value)
{
    if (value == c)
        return;
    int list = pBoolCut[c].links;
    ListPai_AddUnique(&list, value);
    pBoolCut[c].links = static_cast<int16_t>(list);
}

void BoolCut_Merge(int* r1, int* r2)
{
    int a = BoolCut_Find(*r1), b = BoolCut_Find(*r2);
    if (a == b) {
        *r1 = *r2 = a;
        return;
    }
    int survivor = a, absorbed = b;
    if (pBoolCut[b].live == 3 || ListPai_Count(pBoolCut[b].onEdges) > ListPai_Count(pBoolCut[a].onEdges)) {
        survivor = b;
        absorbed = a;
    }
    BoolCut& s = pBoolCut[survivor];
    BoolCut& x = pBoolCut[absorbed];
    int edges = x.onEdges, facets = x.facets, links = x.links;
    x.onEdges = x.facets = x.links = -1;
    x.parent = static_cast<int16_t>(survivor);
    const int absorbedLive = x.live;
    if (x.live != 3)
        x.live = 2;
    *r1 = *r2 = survivor;
    if (Distance(s.nodeA, x.nodeA) > flBoolSlack) {
        iBoolResult = -15;
        return;
    }
    while (edges >= 0 && !Failed()) {
        const int e = ListPai_Pop(&edges);
        // The edge's list names the absorbed cut: it names the survivor now.
        int points = pBoolEdge[e].mergeLink;
        ListPai_Remove(&points, absorbed);
        pBoolEdge[e].mergeLink = static_cast<int16_t>(points);
        BoolCut_AddEdge(survivor, e);
    }
    while (facets >= 0 && !Failed())
        BoolCut_AddToFirstList(survivor, ListPai_Pop(&facets));
    while (links >= 0 && !Failed()) {
        const int p = ListPai_Pop(&links);
        if (p == survivor) {
            int own = pBoolCut[survivor].links;
            ListPai_Remove(&own, absorbed);
            pBoolCut[survivor].links = static_cast<int16_t>(own);
            continue;
        }
        int theirs = pBoolCut[p].links;
        ListPai_Remove(&theirs, absorbed);
        pBoolCut[p].links = static_cast<int16_t>(theirs);
        BoolCut_AddToSecondList(p, survivor);
        BoolCut_AddToSecondList(survivor, p);
    }
    if (Failed())
        return;
    BoolCut& sv = pBoolCut[survivor];
    if (sv.live == 3)
        pBoolNode[pBoolCut[absorbed].nodeA].outIndex = static_cast<int16_t>(survivor);
    else
        sv.live = 2;
    if (sv.nodeB < 0 && absorbedLive == 3 && sv.fromA != pBoolCut[absorbed].fromA)
        sv.nodeB = pBoolCut[absorbed].nodeA;
}

void BoolCut_Free(int cut)
{
    BoolCut& c = pBoolCut[cut];
    c.live = 0;
    int facets = c.facets, edges = c.onEdges;
    ListPai_FreeList(&facets);
    while (edges >= 0) {
        const int e = ListPai_Pop(&edges);
        int points = pBoolEdge[e].mergeLink;
        ListPai_Remove(&points, cut);
        pBoolEdge[e].mergeLink = static_cast<int16_t>(points);
    }
    c.facets = c.onEdges = -1;
    c.parent = static_cast<int16_t>(iFreeBoolCut);
    iFreeBoolCut = cut;
}

void BoolCut_FreeWithNode(int cut)
{
    const int node = pBoolCut[cut].nodeA;
    BoolCut_Free(cut);
    if (node > 0 && pBoolNode[node].outIndex == cut) {
        pBoolNode[node].outIndex = -1;
        BoolNode_Free(node);
    }
}
