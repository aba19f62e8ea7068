// Clean-up of an entered object: collapses edges so short that they are one
// point (only on facets in orientation conflict), re-expresses edges over
// merged nodes, zips seams where one node was entered twice, erodes facets
// hanging on open edges, and gives the conflicting facets one orientation.
// Works in place on the records of the object just entered.
#include <cmath>
#include <vector>

#include "booleen/engine.h"

namespace {

bool Failed() { return iBoolResult != BOOL_OK; }

int FirstEdge() { return iFirstEdgeOfObject + 1; }

// The edge's mark that it is accounted for as vanished (merged or collapsed).
constexpr int kAccounted = 1;

int Clean_FindNode(int n)
{
    int root = n;
    while (pBoolNode[root].outIndex >= 0)
        root = pBoolNode[root].outIndex;
    while (n != root) {
        const int next = pBoolNode[n].outIndex;
        pBoolNode[n].outIndex = static_cast<int16_t>(root);
        n = next;
    }
    return root;
}

void Clean_UnionNodes(int a, int b)
{
    const int ra = Clean_FindNode(a), rb = Clean_FindNode(b);
    if (ra == rb)
        return;
    const int sizeA = -pBoolNode[ra].outIndex, sizeB = -pBoolNode[rb].outIndex;
    int parent = ra, child = rb;
    if (sizeA < sizeB) {
        parent = rb;
        child = ra;
    }
    pBoolNode[parent].outIndex = static_cast<int16_t>(-(sizeA + sizeB));
    pBoolNode[child].outIndex = static_cast<int16_t>(parent);
    bBoolNodesMerged = 1;
}

int Clean_FindEdge(int e)
{
    int root = e;
    while (pBoolEdge[root].mergeLink >= 0)
        root = pBoolEdge[root].mergeLink;
    while (e != root) {
        const int next = pBoolEdge[e].mergeLink;
        pBoolEdge[e].mergeLink = static_cast<int16_t>(root);
        e = next;
    }
    return root;
}

double Length(int a, int b)
{
    const BoolNode &p = pBoolNode[Clean_FindNode(a)], &q = pBoolNode[Clean_FindNode(b)];
    const double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

double EdgeLength(int e) { return Length(pBoolEdge[e].nodeLow, pBoolEdge[e].nodeHigh); }

bool Closed(const BoolEdge& e) { return e.facetBack && e.facetFore; }

// Takes the facet off whichever side of the edge holds it; true when one did.
bool ClearSide(BoolEdge& e, int facet)
{
    bool held = false;
    if (e.facetBack == facet) {
        e.facetBack = 0;
        held = true;
    }
    if (e.facetFore == facet) {
        e.facetFore = 0;
        held = true;
    }
    return held;
}

// An edge that stops being an edge (its ends merged, or merged into another)
// is accounted once, unless it already was as a closed edge.
void AccountVanished(BoolEdge& e)
{
    if (e.workMark & kAccounted)
        return;
    e.workMark |= kAccounted;
    if (!Closed(e))
        iNbClosedEdge++;
}

void RemoveSlot(BoolFacet* f, int slot)
{
    for (int i = slot; i < f->nEdge - 1; i++)
        f->edge[i] = f->edge[i + 1];
    f->nEdge--;
}

void UnlinkFromChain(int e, int node)
{
    int16_t* link = &pBoolNode[node].firstEdge;
    while (*link > 0) {
        if (*link == e) {
            *link = pBoolEdge[e].nextEdge;
            return;
        }
        link = &pBoolEdge[*link].nextEdge;
    }
}

void Clean_CollapseFacetEdge(int slot, int facet)
{
    BoolFacet* f = BoolFacet_Get(facet);
    const int e = f->edge[slot];
    BoolEdge& edge = pBoolEdge[e];
    const int ra = Clean_FindNode(edge.nodeLow), rb = Clean_FindNode(edge.nodeHigh);
    if (ra != rb) {
        AccountVanished(edge);
        Clean_UnionNodes(ra, rb);
    }
    edge.useCount--;
    ClearSide(edge, facet);
    RemoveSlot(f, slot);
}

void Clean_RemoveEdgeFromFacet(int facet, int e)
{
    BoolFacet* f = BoolFacet_Get(facet);
    const int slot = BoolFacet_EdgeSlot(e, f);
    if (Failed())
        return;
    pBoolEdge[e].useCount--;
    ClearSide(pBoolEdge[e], facet);
    RemoveSlot(f, slot);
}

// The facet's start node by node roots: the end of its first edge that its
// second edge does not share.
int StartRoot(const BoolFacet* f)
{
    const BoolEdge& e0 = pBoolEdge[f->edge[0]];
    if (f->nEdge < 2)
        return Clean_FindNode(e0.nodeLow);
    const BoolEdge& e1 = pBoolEdge[f->edge[1]];
    const int h = Clean_FindNode(e0.nodeHigh);
    const bool highShared = h == Clean_FindNode(e1.nodeLow) || h == Clean_FindNode(e1.nodeHigh);
    return highShared ? Clean_FindNode(e0.nodeLow) : h;
}

bool Clean_IsForwardInFacet(const BoolFacet* f, int slot)
{
    const int prev = f->edge[slot == 0 ? f->nEdge - 1 : slot - 1];
    const int low = Clean_FindNode(pBoolEdge[f->edge[slot]].nodeLow);
    return low == Clean_FindNode(pBoolEdge[prev].nodeLow) || low == Clean_FindNode(pBoolEdge[prev].nodeHigh);
}

void Clean_RebindFacetEdge(int facet, int e)
{
    BoolFacet* f = BoolFacet_Get(facet);
    const int slot = BoolFacet_EdgeSlot(e, f);
    if (Failed())
        return;
    BoolEdge& edge = pBoolEdge[e];
    if (Clean_FindNode(edge.nodeLow) == Clean_FindNode(edge.nodeHigh)) {
        Clean_CollapseFacetEdge(slot, facet);
        return;
    }
    const int g = Clean_FindEdge(e);
    if (g == e)
        return;
    const bool forward = Clean_IsForwardInFacet(f, slot);
    AccountVanished(edge);
    edge.useCount--;
    ClearSide(edge, facet);
    const BoolEdge& target = pBoolEdge[g];
    const int low = target.nodeLow, high = target.nodeHigh;
    if (forward)
        BoolFacet_SetEdge(low, high, edge.flags, slot, facet);
    else
        BoolFacet_SetEdge(high, low, edge.flags, slot, facet);
}

// Whether the node is an end of an edge of the chain.
bool Clean_ChainHasNode(const std::vector<int>& chain, int node)
{
    for (int e : chain)
        if (pBoolEdge[e].nodeLow == node || pBoolEdge[e].nodeHigh == node)
            return true;
    return false;
}

void Clean_PushOpenEdge(int e)
{
    BoolEdge& edge = pBoolEdge[e];
    UnlinkFromChain(e, edge.nodeLow);
    edge.useCount = -1;
    edge.nextEdge = static_cast<int16_t>(iOpenEdgeList);
    iOpenEdgeList = e;
    iNbOpenEdge++;
}

void PushFreed(int e)
{
    pBoolEdge[e].nextEdge = static_cast<int16_t>(iFreeBoolEdgeLater);
    iFreeBoolEdgeLater = e;
}

void Clean_KillFacet(int facet)
{
    BoolFacet* f = BoolFacet_Get(facet);
    if (f->done)
        return;
    f->done = 1;
    f->planeDone = 1;
    for (int i = 0; i < f->nEdge; i++) {
        const int e = f->edge[i];
        if (e <= 0)
            continue;
        BoolEdge& edge = pBoolEdge[e];
        const bool wasClosed = Closed(edge);
        if (ClearSide(edge, facet) && wasClosed)
            iNbClosedEdge--;
        if (edge.useCount < 0) {
            // On the open list already: its one user is gone; the count
            // stays negative, the mark of an edge that was open.
            edge.useCount--;
            continue;
        }
        edge.useCount--;
        if (edge.useCount == 1)
            Clean_PushOpenEdge(e);
    }
}

// Puts edges back at the front of the engine's open-edge list, in order.
void ReturnToOpenList(const std::vector<int>& edges)
{
    for (size_t i = edges.size(); i-- > 0;) {
        pBoolEdge[edges[i]].nextEdge = static_cast<int16_t>(iOpenEdgeList);
        iOpenEdgeList = edges[i];
    }
}

int SharedNode(int e, int f)
{
    const BoolEdge &a = pBoolEdge[e], &b = pBoolEdge[f];
    if (a.nodeLow == b.nodeLow || a.nodeLow == b.nodeHigh)
        return a.nodeLow;
    return a.nodeHigh;
}

double NodeDistance(int a, int b)
{
    const BoolNode &p = pBoolNode[a], &q = pBoolNode[b];
    const double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The only facet of an open edge, taken off its side.
int TakeOnlyFacet(BoolEdge& edge, bool* forwardSide)
{
    const int facet = edge.facetFore ? edge.facetFore : edge.facetBack;
    *forwardSide = edge.facetFore != 0;
    edge.facetFore = edge.facetBack = 0;
    return facet;
}

// Gives the only facet of the open edge `from` the edge between `keep` and
// `replacement` in its slot, running the way it ran `from` with replacement
// in place of from's other end; the edge it now holds is returned.
int Clean_ZipOpenEdge(int from, int keep, int replacement)
{
    BoolEdge& edge = pBoolEdge[from];
    bool forwardSide;
    const int facet = TakeOnlyFacet(edge, &forwardSide);
    if (!facet) {
        iBoolResult = -4;
        return 0;
    }
    const int slot = BoolFacet_EdgeSlot(from, BoolFacet_Get(facet));
    if (Failed())
        return 0;
    const int runFrom = forwardSide ? edge.nodeLow : edge.nodeHigh;
    const int flags = edge.flags;
    edge.useCount = 0;
    if (runFrom == keep)
        BoolFacet_SetEdge(keep, replacement, flags, slot, facet);
    else
        BoolFacet_SetEdge(replacement, keep, flags, slot, facet);
    if (Failed())
        return 0;
    return BoolFacet_Get(facet)->edge[slot];
}

void Clean_ZipRings(void)
{
    std::vector<int> remaining;
    for (int e = iOpenEdgeList; e > 0; e = pBoolEdge[e].nextEdge)
        remaining.push_back(e);
    iOpenEdgeList = -1;
    while (!remaining.empty() && !Failed()) {
        std::vector<int> chain{remaining.front()};
        remaining.erase(remaining.begin());
        const int start = pBoolEdge[chain[0]].nodeLow;
        int end = pBoolEdge[chain[0]].nodeHigh;
        bool closed = false;
        for (;;) {
            bool found = false;
            for (size_t i = 0; i < remaining.size(); i++) {
                const BoolEdge& x = pBoolEdge[remaining[i]];
                if (x.nodeLow != end && x.nodeHigh != end)
                    continue;
                const int other = x.nodeLow == end ? x.nodeHigh : x.nodeLow;
                if (other != start && Clean_ChainHasNode(chain, other))
                    continue;
                chain.push_back(remaining[i]);
                remaining.erase(remaining.begin() + long(i));
                end = other;
                found = true;
                break;
            }
            if (!found)
                break;
            if (end == start) {
                closed = true;
                break;
            }
        }
        if (!closed || chain.size() < 4) {
            ReturnToOpenList(chain);
            continue;
        }
        // Walk the ring once; a fold at Q (P and R one point) zips N onto M
        // and then K onto C.
        size_t c = 0;
        while (c < chain.size() && chain.size() >= 4 && !Failed()) {
            const size_t m = chain.size();
            const int C = chain[c], N = chain[(c + 1) % m], M = chain[(c + 2) % m], K = chain[(c + 3) % m];
            const int P = SharedNode(C, N), Q = SharedNode(N, M);
            const int R = BoolFacet_OtherNode(M, Q);
            const int S = BoolFacet_OtherNode(K, R);
            const double lenN = EdgeLength(N), lenM = EdgeLength(M), pr = NodeDistance(P, R);
            // R goes for P in the one facet that runs M and K, where they are
            // its only edges at R; a fold across two facets would tear them.
            const int facetM = pBoolEdge[M].facetFore ? pBoolEdge[M].facetFore : pBoolEdge[M].facetBack;
            const int facetK = pBoolEdge[K].facetFore ? pBoolEdge[K].facetFore : pBoolEdge[K].facetBack;
            if (!(std::fmin(lenN, lenM) > 1000.0 * pr) || P == R || facetM != facetK) {
                c++;
                continue;
            }
            // The zipped edges are accounted as closed by the attach; those
            // that lose their facet are no edges any more.
            BoolEdge& n = pBoolEdge[N];
            n.useCount = 1;
            n.nextEdge = pBoolNode[n.nodeLow].firstEdge;
            pBoolNode[n.nodeLow].firstEdge = static_cast<int16_t>(N);
            if (Clean_ZipOpenEdge(M, Q, P) != N) {
                if (!Failed())
                    iBoolResult = -3;
                return;
            }
            iNbOpenEdge -= 2;
            BoolEdge& cc = pBoolEdge[C];
            cc.useCount = 1;
            cc.nextEdge = pBoolNode[cc.nodeLow].firstEdge;
            pBoolNode[cc.nodeLow].firstEdge = static_cast<int16_t>(C);
            if (Clean_ZipOpenEdge(K, S, P) != C) {
                if (!Failed())
                    iBoolResult = -3;
                return;
            }
            iNbOpenEdge -= 2;
            for (int dead : {M, K}) {
                pBoolEdge[dead].useCount = 0;
                PushFreed(dead);
                iNbLiveEdge--;
            }
            // N, M and K leave the ring; C is closed now too.
            std::vector<int> rest;
            for (size_t i = 0; i < m; i++) {
                const int e = chain[i];
                if (e != N && e != M && e != K && e != C)
                    rest.push_back(e);
            }
            // What is left of the ring goes back to the open list: it is no
            // ring any more once C is closed.
            ReturnToOpenList(rest);
            chain.clear();
        }
        if (!chain.empty())
            ReturnToOpenList(chain);
    }
}

void Clean_Erode(void)
{
    while (iOpenEdgeList > 0) {
        const int e = iOpenEdgeList;
        iOpenEdgeList = pBoolEdge[e].nextEdge;
        const int back = pBoolEdge[e].facetBack, fore = pBoolEdge[e].facetFore;
        if (back)
            Clean_KillFacet(back);
        if (fore)
            Clean_KillFacet(fore);
        BoolEdge& edge = pBoolEdge[e];
        if (edge.useCount > 0) {
            edge.nextEdge = -1;
        } else {
            edge.facetBack = edge.facetFore = 0;
            PushFreed(e);
        }
    }
}

// Takes a facet off the conflict list; its link gets its own handle back.
void Unlist(int facet)
{
    if (iBoolRemoved == facet) {
        iBoolRemoved = BoolFacet_Get(facet)->self;
    } else {
        for (int g = iBoolRemoved; g > 0;) {
            BoolFacet* gf = BoolFacet_Get(g);
            if (gf->self == facet) {
                gf->self = BoolFacet_Get(facet)->self;
                break;
            }
            g = gf->self;
        }
    }
    BoolFacet_Get(facet)->self = static_cast<int16_t>(facet);
}

bool Clean_PurgeConflicts(int open)
{
    bool killedAny = false;
    for (bool again = true; again;) {
        again = false;
        for (int f = iBoolRemoved; f > 0;) {
            BoolFacet* facet = BoolFacet_Get(f);
            const int next = facet->self;
            bool kill = false;
            if (!facet->done && !open)
                for (int i = 0; i < facet->nEdge && !kill; i++)
                    kill = pBoolEdge[facet->edge[i]].useCount < 2;
            if (kill)
                Clean_KillFacet(f);
            if (kill || facet->done) {
                Unlist(f);
                if (kill)
                    again = killedAny = true;
            }
            f = next;
        }
    }
    return killedAny;
}

void Clean_RepairOrientation(void)
{
    while (iBoolRemoved > 0) {
        int best = 0, bestScore = 32767;
        bool bestDisagrees = false;
        for (int f = iBoolRemoved; f > 0; f = BoolFacet_Get(f)->self) {
            const BoolFacet* facet = BoolFacet_Get(f);
            if (facet->done) {
                iBoolResult = -6;
                return;
            }
            int agree = 0, disagree = 0;
            int c = StartRoot(facet);
            for (int k = 0; k < facet->nEdge; k++) {
                const BoolEdge& e = pBoolEdge[facet->edge[k]];
                const int low = Clean_FindNode(e.nodeLow);
                const bool forward = low == c;
                const bool backFilled = e.facetBack != 0, foreFilled = e.facetFore != 0;
                if (forward) {
                    agree += backFilled;
                    disagree += foreFilled;
                } else {
                    agree += foreFilled;
                    disagree += backFilled;
                }
                c = forward ? Clean_FindNode(e.nodeHigh) : low;
            }
            if (agree && disagree) {
                for (int g = iBoolRemoved; g > 0; g = BoolFacet_Get(g)->self)
                    BoolFacet_Get(g)->done = 1;
                iBoolResult = BOOL_ERR_ORIENTATION;
                return;
            }
            const int score = agree ? facet->nEdge - agree : (disagree ? facet->nEdge - disagree : 32767);
            if (score < bestScore) {
                best = f;
                bestScore = score;
                bestDisagrees = agree == 0;
                if (bestScore < 2)
                    break;
            }
        }
        if (!best)
            return;
        Unlist(best);
        BoolFacet* facet = BoolFacet_Get(best);
        if (bestDisagrees)
            for (int k = 0; k < facet->nEdge / 2; k++) {
                const int16_t t = facet->edge[k];
                facet->edge[k] = facet->edge[facet->nEdge - 1 - k];
                facet->edge[facet->nEdge - 1 - k] = t;
            }
        int c = StartRoot(facet);
        for (int k = 0; k < facet->nEdge; k++) {
            BoolEdge& e = pBoolEdge[facet->edge[k]];
            const int low = Clean_FindNode(e.nodeLow);
            const bool forward = low == c;
            int16_t& side = forward ? e.facetFore : e.facetBack;
            if (side) {
                iBoolResult = forward ? -7 : -8;
                return;
            }
            side = static_cast<int16_t>(best);
            if (Closed(e))
                iNbClosedEdge++;
            c = forward ? Clean_FindNode(e.nodeHigh) : low;
        }
    }
}

}  // namespace

bool Clean_IsShortEdge(double before, double middle, double after)
{
    return std::fmin(before, after) > 1000.0 * middle;
}

void Clean_CleanObject(int open)
{
    bBoolNodesMerged = 0;
    // 1. Edges too short to be edges, on the conflicting facets.
    for (int f = iBoolRemoved; f > 0 && !Failed(); f = BoolFacet_Get(f)->self) {
        BoolFacet* facet = BoolFacet_Get(f);
        if (facet->nEdge < 4)
            continue;
        double before = EdgeLength(facet->edge[facet->nEdge - 2]);
        double middle = EdgeLength(facet->edge[facet->nEdge - 1]);
        int i = 0;
        while (i < facet->nEdge && facet->nEdge > 3) {
            const double after = EdgeLength(facet->edge[i]);
            if (Clean_IsShortEdge(before, middle, after)) {
                Clean_CollapseFacetEdge(i == 0 ? facet->nEdge - 1 : i - 1, f);
                facet = BoolFacet_Get(f);
                middle = after;
                if (i > 0)
                    continue;  // the current edge moved down into slot i - 1
            } else {
                before = middle;
                middle = after;
            }
            i++;
        }
    }
    if (Failed())
        return;

    // 2. Edges over the merged nodes.
    if (bBoolNodesMerged) {
        for (int e = FirstEdge(); e <= iNbBoolEdge && !Failed(); e++) {
            BoolEdge& edge = pBoolEdge[e];
            const int a0 = edge.nodeLow, b0 = edge.nodeHigh;
            int a = Clean_FindNode(a0), b = Clean_FindNode(b0);
            const bool changed = a != a0 || b != b0;
            if (changed)
                UnlinkFromChain(e, a0);
            if (a == b) {
                AccountVanished(edge);
                for (int facet : {int(edge.facetBack), int(edge.facetFore)})
                    if (facet)
                        Clean_RemoveEdgeFromFacet(facet, e);
                continue;
            }
            if (!changed)
                continue;
            if (a > b) {
                std::swap(a, b);
                std::swap(edge.facetBack, edge.facetFore);
            }
            edge.nodeLow = static_cast<int16_t>(a);
            edge.nodeHigh = static_cast<int16_t>(b);
            const int g = BoolEdge_Find(a, b);
            if (g < 0) {
                edge.nextEdge = pBoolNode[a].firstEdge;
                pBoolNode[a].firstEdge = static_cast<int16_t>(e);
            } else {
                edge.mergeLink = static_cast<int16_t>(g);
            }
            if (edge.mergeLink >= 0)
                for (int facet : {int(edge.facetBack), int(edge.facetFore)})
                    if (facet && !Failed())
                        Clean_RebindFacetEdge(facet, e);
        }
        for (int f = iBoolRemoved; f > 0 && !Failed(); f = BoolFacet_Get(f)->self)
            for (int k = 0; k < BoolFacet_Get(f)->nEdge && !Failed();) {
                const int before = BoolFacet_Get(f)->nEdge;
                Clean_RebindFacetEdge(f, BoolFacet_Get(f)->edge[k]);
                if (BoolFacet_Get(f)->nEdge == before)
                    k++;
            }
        if (Failed())
            return;
    }

    if (!open) {
        // 3. The open edges.
        for (int e = FirstEdge(); e <= iNbBoolEdge; e++)
            if (pBoolEdge[e].useCount == 1 && !(pBoolEdge[e].workMark & kAccounted))
                Clean_PushOpenEdge(e);
        // 4. Seams where one point was entered twice.
        Clean_ZipRings();
        if (Failed())
            return;
    }
    for (;;) {
        // 5. What hangs on open edges goes, facet by facet.
        if (!open)
            Clean_Erode();
        // 6. Conflicting facets that lost a neighbour go too.
        Clean_PurgeConflicts(open);
        if (open || iOpenEdgeList <= 0)
            break;
    }
    // 7. One orientation for the conflicting facets.
    Clean_RepairOrientation();
    // The accounting marks are clean-up state only.
    for (int e = FirstEdge(); e <= iNbBoolEdge; e++)
        pBoolEdge[e].workMark = 0;
}
