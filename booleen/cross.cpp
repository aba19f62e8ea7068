// Intersection of two solids: the facet pairs whose boxes meet are found by a
// paired descent of the two box hierarchies and cut in order, the most
// nearly perpendicular first. Each facet of a pair is cut by the other's
// plane; the two lists of crossings, swept together along the cut line, give
// the cut segments, whose ends are shared BoolCut records so that every pair
// around a point agrees on it. Coplanar facets cut each other along their
// boundary edges instead.
#include <cmath>
#include <vector>

#include "booleen/cut.h"
#include "booleen/engine.h"
#include "booleen/numerics.h"

namespace {

// Set by Plan_MatchPlane to the length of the cross product of the two normals. Cross_DescendPair
// clears it before each facet pair and files the pair under its negative.
float flCrossSine = 0;
// Set by Plan_MatchPlane together with its return value. Plan_ComputeFacetPlane reads it straight
// after a failed match to tell a parallel plane at another distance from a plane that really
// crosses.
int bPlaneParallel = 0;
// Cross_ProcessPair compares this count before and after its work. A single touching point counts
// too, so it says "the pair met" rather than how many segments were linked.
int iNbCutSegment = 0;
// List of boundary edges found lying in the cutting plane, -1 when empty. Cross_CutFacet fills it
// and Cross_AttachToPlaneEdges searches it, so it must be emptied before the cut line changes.
int iInPlaneEdges = -1;
// Raised by Cross_CloseSegment and lowered by Cross_AttachToPlaneEdges as soon as one end lies on
// no listed edge. It thus stays 1 when both ends are on in-plane edges.
int bEndsOnPlaneEdges = 0;

bool Failed() { return iBoolResult != BOOL_OK; }

// Reads through BoolCut_NodeOf, so a node whose cut has been merged gives the position of the
// surviving cut and not its own old one.
double Coord(int node, int k)
{
    const BoolNode& n = pBoolNode[BoolCut_NodeOf(node)];
    return k == 0 ? n.x : k == 1 ? n.y : n.z;
}

double CutCoord(int cut, int k) { return Coord(pBoolCut[BoolCut_Find(cut)].nodeA, k); }

// The side of the plane a point lies on, seen along the facet's own normal:
// 1 in front; a point on the plane counts as behind, so that a boundary
// that only touches the plane from behind is not cut and one touching it
// from the front is cut twice at the same point.
bool InFront(int node, int plane, int ownSign)
{
    const BoolNode& n = pBoolNode[BoolCut_NodeOf(node)];
    const BoolPlane& p = pBoolPlane[plane];
    const double s = (p.a * n.x + p.b * n.y + p.c * n.z + p.d) * ownSign;
    return s > flBoolEps;
}

// True within flBoolEps on either side, the same band in which InFront answers false. The two
// together sort a point as in front, on the plane or behind.
bool OnPlane(int node, int plane)
{
    const BoolNode& n = pBoolNode[BoolCut_NodeOf(node)];
    const BoolPlane& p = pBoolPlane[plane];
    return std::fabs(p.a * n.x + p.b * n.y + p.c * n.z + p.d) <= flBoolEps;
}

// Signed along the stored plane normal, without the facet's own side: the interpolation in
// Cross_CutFacet takes a ratio of two such distances, in which a common sign cancels.
double PlaneDistance(int node, int plane)
{
    const BoolNode& n = pBoolNode[BoolCut_NodeOf(node)];
    const BoolPlane& p = pBoolPlane[plane];
    return p.a * n.x + p.b * n.y + p.c * n.z + p.d;
}

// Facets that face opposite ways can share one plane record. planeSide tells whether the facet
// looks along the stored normal, and the sign turns plane distances into the facet's own view.
int OwnSign(int facet) { return BoolFacet_Get(facet)->planeSide ? 1 : -1; }

// ---- planes of facets ------------------------------------------------------------------------

int Plan_MatchPlane(int plane, const double n[3], double d)
{
    // Tells whether the unit normal n with offset d describes the stored plane, in either
    // orientation. The side is read from the sign of n alone, which relies on the stored normal
    // being positive on its dominant axis. bPlaneSameSide is written only when the normals are
    // parallel.
    const BoolPlane& p = pBoolPlane[plane];
    const double m[3] = {p.a, p.b, p.c};
    const double c[3] = {m[1] * n[2] - m[2] * n[1], m[2] * n[0] - m[0] * n[2], m[0] * n[1] - m[1] * n[0]};
    const double s = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    flCrossSine = static_cast<float>(s);
    bPlaneParallel = 0;
    if (s > 1e-6)
        return 0;
    bPlaneParallel = 1;
    const int k = Bool_DominantAxis(m);
    double other;
    if (n[k] > 0) {
        bPlaneSameSide = 1;
        other = p.d;
    } else {
        bPlaneSameSide = 0;
        // An opposite normal describes the same plane with the offset negated. With a stored
        // (0,0,1), d = -5 and a facet giving (0,0,-1), d = 5, other becomes 5 and the planes
        // match.
        other = -p.d;
    }
    return std::fabs(d - other) <= flBoolEps;
}

// The sums run on positions taken from the first node: far from the origin
// the products of absolute coordinates would swamp a small facet's area.
// *longest is the facet's longest edge.
void Plan_NewellNormal(const BoolFacet* f, double N[3], double* d, double* longest)
{
    N[0] = N[1] = N[2] = 0;
    *longest = 0;
    const int first = BoolFacet_FirstNode(f);
    const BoolNode& o = pBoolNode[first];
    int c = first;
    // Walks the boundary by taking the far end of each edge from the current node, so the edges
    // must be stored in boundary order and the direction of the walk fixes the direction of the
    // normal.
    for (int i = 0; i < f->nEdge; i++) {
        const int next = BoolFacet_OtherNode(f->edge[i], c);
        const BoolNode &p = pBoolNode[c], &q = pBoolNode[next];
        const double px = double(p.x) - o.x, py = double(p.y) - o.y, pz = double(p.z) - o.z;
        const double qx = double(q.x) - o.x, qy = double(q.y) - o.y, qz = double(q.z) - o.z;
        // The sums give a vector normal to the facet whose length is twice its area. For the unit
        // square (0,0), (1,0), (1,1), (0,1) only the third edge contributes to N[2], (1 - 0) * (1
        // + 1) = 2.
        N[0] += (py - qy) * (pz + qz);
        N[1] += (pz - qz) * (px + qx);
        N[2] += (px - qx) * (py + qy);
        *longest =
            std::fmax(*longest, std::sqrt((px - qx) * (px - qx) + (py - qy) * (py - qy) + (pz - qz) * (pz - qz)));
        c = next;
    }
    // After a closed boundary c is back at the first node. The offset uses absolute coordinates
    // again and is scaled like N, so the caller must divide both by the same length.
    const BoolNode& last = pBoolNode[c];
    *d = -(N[0] * last.x + N[1] * last.y + N[2] * last.z);
}

// Coplanar planes are joined in a union, so two facets lie in one plane exactly when their roots
// are equal. The root is written back to the facet, and later direct reads of f->plane then give
// it.
int Plan_FacetPlane(int facet)
{
    BoolFacet* f = BoolFacet_Get(facet);
    const int root = BoolPlane_FindCoplanar(f->plane);
    f->plane = static_cast<int16_t>(root);
    return root;
}

// Threads the facet into a chain through its self field, with 0 ending the chain. While the chain
// exists self does not hold the facet's own index; Cross_IntersectSolids puts it back after the
// drawing.
void PushOnChain(int facet)
{
    BoolFacet_Get(facet)->self = static_cast<int16_t>(iBoolRemoved);
    iBoolRemoved = facet;
}

// Gives f a plane, sharing g's when they coincide, or, when f already has one, only records how
// the two planes are related. Callers run it both ways round: if neither facet has a plane, the
// first call makes one for f without any comparison and the second compares g with it.
void Plan_ComputeFacetPlane(int f, int g)
{
    BoolFacet* F = BoolFacet_Get(f);
    const BoolFacet* G = BoolFacet_Get(g);
    if (F->planeDone) {
        if (!G->planeDone || G->plane < 0)
            return;
        // Both planes exist already, perhaps from different earlier pairs. Matching them now joins
        // planes that were created separately; planes that cross are left as they are.
        const int rf = BoolPlane_FindCoplanar(F->plane), rg = BoolPlane_FindCoplanar(G->plane);
        if (rf == rg)
            return;
        const BoolPlane& p = pBoolPlane[rf];
        const double n[3] = {p.a, p.b, p.c};
        if (Plan_MatchPlane(rg, n, p.d))
            BoolPlane_UnionCoplanar(rf, rg);
        else if (bPlaneParallel)
            BoolPlane_UnionParallel(rf, rg);
        return;
    }
    double N[3], d, longest;
    Plan_NewellNormal(F, N, &d, &longest);
    const double len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
    // |N| is the facet's longest edge times its width across it: a facet no
    // wider than two positions that coincide is a line, however far out it lies.
    if (!(len > flBoolEps * longest)) {
        // A facet without area: it alone is shown and reported.
        iBoolRemoved = 0;
        // The chain is restarted with this facet as its sole member, dropping the facets gathered
        // so far, so that nothing else is reported with it.
        F->self = 0;
        iBoolRemoved = f;
        BoolDebug_ShowFacet(f, 12);
        Bool_OutRemoved();
        // An error raised while showing or reporting the facet is kept in preference to this one.
        if (!Failed())
            iBoolResult = BOOL_ERR_NULL_FACET;
        return;
    }
    for (double& c : N)
        c /= len;
    d /= len;
    // Offsets within tolerance of zero become exactly zero, so rounding cannot leave planes
    // through the origin with tiny offsets of either sign.
    if (std::fabs(d) < flBoolEps)
        d = 0;
    int plane;
    if (!G->planeDone || G->plane < 0) {
        plane = BoolPlane_New(&N[0], &N[1], &N[2], &d);
    } else {
        const int rg = BoolPlane_FindCoplanar(G->plane);
        if (Plan_MatchPlane(rg, N, d)) {
            plane = rg;
        } else {
            const bool parallel = bPlaneParallel;
            plane = BoolPlane_New(&N[0], &N[1], &N[2], &d);
            if (plane && parallel)
                BoolPlane_UnionParallel(plane, rg);
        }
    }
    // planeDone is set further down only once a plane exists, so a facet marked done has a usable
    // plane index.
    if (!plane)
        return;
    F = BoolFacet_Get(f);
    F->planeDone = 1;
    F->planeSide = bPlaneSameSide;
    F->plane = static_cast<int16_t>(plane);
    // Reached once per facet, since the planeDone branch above returns first. Pushing a facet
    // twice would overwrite its link and break the chain.
    PushOnChain(f);
}

// ---- pair bookkeeping ----------------------------------------------------------------------------

int Cross_IsPairDone(int f, int g)
{
    // The pair is filed under the lower facet index, so (f, g) and (g, f) find the same entry.
    const int lo = f < g ? f : g, hi = f < g ? g : f;
    return ListPai_Find(hi, BoolFacet_Get(lo)->donePairs) >= 0;
}

void Cross_MarkPairDone(int f, int g)
{
    const int lo = f < g ? f : g, hi = f < g ? g : f;
    int list = BoolFacet_Get(lo)->donePairs;
    if (ListPai_Push(&list, hi))
        BoolFacet_Get(lo)->donePairs = static_cast<int16_t>(list);
}

// Takes the pair's common-node list out of the lower facet's pending lists.
int Cross_TakeCommonList(int f, int g)
{
    // pendingCommon is a list of lists. Each inner list starts with the higher facet's index and
    // continues with node indices: for facets 3 and 7, facet 3 holds an inner list 7, n1, n2.
    const int lo = f < g ? f : g, hi = f < g ? g : f;
    int pending = BoolFacet_Get(lo)->pendingCommon;
    int previous = -1;
    for (int c = pending; c >= 0; previous = c, c = ListPai_Next(c)) {
        const int list = ListPai_Value(c);
        if (ListPai_Value(list) != hi)
            continue;
        // Only the outer cell is released. The inner list, with the facet index still at its head,
        // now belongs to the caller, who must put it back or free it.
        const int next = ListPai_FreeCell(c);
        if (previous < 0)
            BoolFacet_Get(lo)->pendingCommon = static_cast<int16_t>(next);
        else
            ListPai_SetNext(previous, next);
        return list;
    }
    return -1;
}

void PutCommonListBack(int f, int g, int list)
{
    const int lo = f < g ? f : g;
    int pending = BoolFacet_Get(lo)->pendingCommon;
    if (ListPai_Push(&pending, list))
        BoolFacet_Get(lo)->pendingCommon = static_cast<int16_t>(pending);
}

// ---- crossings of a facet with a plane -------------------------------------------------------------

int Cross_FindEdgeCut(int edge, int plane)
{
    // Searches the cuts already recorded on the edge for one lying on the plane. A cut strictly
    // inside the edge is returned at once; one at an end node is kept as second choice, in case an
    // inner one follows.
    int found = -1;
    const BoolEdge& e = pBoolEdge[edge];
    for (int c = e.mergeLink; c >= 0; c = ListPai_Next(c)) {
        const int cut = BoolCut_Find(ListPai_Value(c));
        if (!BoolCut_OnPlane(cut, plane))
            continue;
        const int node = pBoolCut[cut].nodeA;
        if (node != e.nodeLow && node != e.nodeHigh)
            return cut;
        found = cut;
    }
    return found;
}

// Keeps the list ascending along axis k, as the sweep in Cross_MergeCuts requires. A cut with an
// equal coordinate goes before those already there.
void InsertSorted(int* list, int cut, int k)
{
    const double x = CutCoord(cut, k);
    int previous = -1;
    int c = *list;
    while (c >= 0 && CutCoord(ListPai_Value(c), k) < x) {
        previous = c;
        c = ListPai_Next(c);
    }
    // The new cell already points at its successor, so the list is whole whether or not the
    // allocation succeeds.
    const int cell = ListPai_New(cut, c);
    if (cell < 0) {
        if (!Failed())
            iBoolResult = BOOL_ERR_TOO_COMPLEX;
        return;
    }
    if (previous < 0)
        *list = cell;
    else
        ListPai_SetNext(previous, cell);
}

// The crossings of F's boundary with G's plane, ascending along k.
int Cross_CutFacet(int k, int F, int G, int planeG)
{
    int list = -1;
    const int own = OwnSign(G);
    const BoolFacet* f = BoolFacet_Get(F);
    const int n = f->nEdge;
    std::vector<int> v(static_cast<size_t>(n) + 1), e(static_cast<size_t>(n));
    std::vector<bool> front(static_cast<size_t>(n) + 1), on(static_cast<size_t>(n) + 1);
    // v has one entry more than there are edges: the last repeats the first node, so edge i always
    // runs from v[i] to v[i + 1] without wrapping the index.
    v[0] = BoolFacet_FirstNode(f);
    for (int i = 0; i < n; i++) {
        e[size_t(i)] = f->edge[i];
        v[size_t(i) + 1] = BoolFacet_OtherNode(f->edge[i], v[size_t(i)]);
    }
    for (int i = 0; i <= n; i++) {
        front[size_t(i)] = InFront(v[size_t(i)], planeG, own);
        on[size_t(i)] = !front[size_t(i)] && OnPlane(v[size_t(i)], planeG);
    }
    int count = 0;
    for (int i = 0; i < n && !Failed(); i++) {
        if (on[size_t(i)] && on[size_t(i) + 1]) {
            // An edge in the plane is never cut; its ends close the run.
            int inPlane = iInPlaneEdges;
            if (ListPai_Push(&inPlane, e[size_t(i)]))
                iInPlaneEdges = inPlane;
        }
        // Only a change between in front and not in front is a crossing. Going front, on, on,
        // behind gives one crossing, at the first node on the plane; behind, on, behind gives
        // none.
        if (front[size_t(i)] == front[size_t(i) + 1])
            continue;
        int cut;
        // One end is in front and the other on the plane, so the crossing is that existing vertex.
        // BoolCut_Keep marks its cut live = 3, which prevents the clean-up of unused cuts from
        // freeing a node of the solid.
        if (on[size_t(i)] || on[size_t(i) + 1]) {
            const int vertex = on[size_t(i)] ? v[size_t(i)] : v[size_t(i) + 1];
            cut = BoolCut_Keep(vertex, F);
            if (!cut)
                return -1;
            BoolCut_AddEdge(cut, e[size_t(i)]);
        } else {
            // A neighbouring pair may have cut this edge with the same plane already. Taking its
            // cut rather than computing a new point makes both pairs end at one node.
            cut = Cross_FindEdgeCut(e[size_t(i)], planeG);
            if (cut < 0) {
                const int a = v[size_t(i)], b = v[size_t(i) + 1];
                const double da = PlaneDistance(a, planeG), db = PlaneDistance(b, planeG);
                // The ends lie beyond the tolerance on opposite sides, so da - db cannot be zero
                // and t falls between 0 and 1. With da = 3 and db = -1, t = 3 / 4, three quarters
                // of the way from a to b.
                const double t = da / (da - db);
                const BoolNode &pa = pBoolNode[BoolCut_NodeOf(a)], &pb = pBoolNode[BoolCut_NodeOf(b)];
                const int node = BoolNode_New(static_cast<float>(pa.x + t * (double(pb.x) - pa.x)),
                                              static_cast<float>(pa.y + t * (double(pb.y) - pa.y)),
                                              static_cast<float>(pa.z + t * (double(pb.z) - pa.z)));
                if (!node)
                    return -1;
                // The new cut keeps live = 0, meaning provisional: it and its node are freed again
                // unless a segment or a merge makes use of it.
                cut = BoolCut_OfNode(node, F);
                if (!cut)
                    return -1;
                BoolCut_AddEdge(cut, e[size_t(i)]);
            }
        }
        if (Failed())
            return -1;
        InsertSorted(&list, cut, k);
        count++;
    }
    // A closed walk ends on the side where it began, which makes the number of side changes even.
    // Cross_MergeCuts depends on this, as it toggles inside and outside at each crossing.
    if (count % 2 == 1 && !Failed()) {
        // Cannot happen with the side rule above; kept as the old repair.
        if (count == 1) {
            const int cut = ListPai_Pop(&list);
            if (pBoolCut[cut].live == 0)
                BoolCut_FreeWithNode(cut);
        } else if (count == 3) {
            // Of three crossings the middle one is dropped, leaving the outer two as one span. The
            // cut itself is freed only if it is still provisional.
            const int middle = ListPai_Next(list);
            const int cut = ListPai_Value(middle);
            ListPai_SetNext(list, ListPai_FreeCell(middle));
            if (pBoolCut[cut].live == 0)
                BoolCut_FreeWithNode(cut);
        } else {
            iBoolResult = -18;
        }
    }
    return list;
}

// ---- segments ---------------------------------------------------------------------------------

// The cut of an edge end, made for the facet when missing, kept.
int Cross_EndCut(int node, int facet, int edge)
{
    const int cut = BoolCut_Keep(node, facet);
    if (cut)
        BoolCut_AddEdge(cut, edge);
    return cut;
}

// Records the cut on each in-plane edge whose span contains it. Comparing the single coordinate k
// is enough because these edges and the cut all lie on the line where the two planes meet.
void Cross_AttachToPlaneEdges(int cut, int edges, int k)
{
    const double x = CutCoord(cut, k);
    bool any = false;
    for (int c = edges; c >= 0; c = ListPai_Next(c)) {
        const int e = ListPai_Value(c);
        const double a = Coord(pBoolEdge[e].nodeLow, k), b = Coord(pBoolEdge[e].nodeHigh, k);
        if (x >= std::fmin(a, b) - flBoolEps && x <= std::fmax(a, b) + flBoolEps) {
            BoolCut_AddEdge(cut, e);
            any = true;
        }
    }
    if (!any)
        bEndsOnPlaneEdges = 0;
}

// Looks for an edge carrying both cuts that also bounds f or g. The shorter list is walked and the
// other searched; the answer does not depend on which is which.
int Cross_CutsShareEdge(int list1, int list2, int f, int g)
{
    const bool firstShorter = ListPai_Count(list1) <= ListPai_Count(list2);
    const int shorter = firstShorter ? list1 : list2, other = firstShorter ? list2 : list1;
    for (int c = shorter; c >= 0; c = ListPai_Next(c)) {
        const int e = ListPai_Value(c);
        const BoolEdge& edge = pBoolEdge[e];
        const bool bounds = edge.facetBack == f || edge.facetFore == f || edge.facetBack == g || edge.facetFore == g;
        if (bounds && ListPai_Find(e, other) >= 0)
            return 1;
    }
    return 0;
}

// Measures between the nodes exactly as given, without going through their cuts as Coord does.
double NodeDistance(int a, int b)
{
    const BoolNode &p = pBoolNode[a], &q = pBoolNode[b];
    const double dx = double(p.x) - q.x, dy = double(p.y) - q.y, dz = double(p.z) - q.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Records the node as common to the facet pair (f, g), merging it with a
// listed node on a shared edge close by; the node may become the survivor's.
void Cross_AddCommonNode(int f, int g, int* node)
{
    const int lo = f < g ? f : g, hi = f < g ? g : f;
    int X = Cross_TakeCommonList(lo, hi);
    // Cuts are numbered from 1, so a positive outIndex means the node has one. A node without a
    // cut can be listed, but it cannot be merged with another.
    const int cutOf = pBoolNode[*node].outIndex > 0 ? BoolCut_Find(pBoolNode[*node].outIndex) : -1;
    // The first common node of this pair: the list is built back to front, the node's cell and
    // then the facet index that identifies the list.
    if (X < 0) {
        const int tail = ListPai_New(*node, -1);
        X = tail < 0 ? -1 : ListPai_New(hi, tail);
        if (X < 0) {
            if (!Failed())
                iBoolResult = BOOL_ERR_TOO_COMPLEX;
            return;
        }
    } else if (ListPai_Find(*node, ListPai_Next(X)) < 0) {
        if (cutOf > 0) {
            for (int c = ListPai_Next(X); c >= 0; c = ListPai_Next(c)) {
                const int listed = ListPai_Value(c);
                const int listedCut = pBoolNode[listed].outIndex > 0 ? BoolCut_Find(pBoolNode[listed].outIndex) : -1;
                if (listedCut <= 0 || listedCut == cutOf)
                    continue;
                // Closeness alone is not enough: two distinct corners may be near each other, so
                // the cuts must also share an edge bounding one of the facets. The distance limit
                // is the one BoolCut_Merge applies, beyond which it reports an error.
                if (!Cross_CutsShareEdge(pBoolCut[listedCut].onEdges, pBoolCut[cutOf].onEdges, lo, hi) ||
                    NodeDistance(listed, *node) > flBoolSlack)
                    continue;
                int a = listedCut, b = cutOf;
                BoolCut_Merge(&a, &b);
                if (Failed())
                    return;
                *node = pBoolCut[a].nodeA;
                // The merge may keep either cut's node, so the listed cell is rewritten to name
                // the survivor. The search below then finds it and adds no duplicate.
                if (listed != *node)
                    ListPai_SetValue(c, *node);
                break;
            }
        }
        if (ListPai_Find(*node, ListPai_Next(X)) < 0) {
            // Inserted behind the head cell, because the head must go on holding the facet index
            // by which Cross_TakeCommonList recognises the list.
            const int cell = ListPai_New(*node, ListPai_Next(X));
            if (cell < 0) {
                if (!Failed())
                    iBoolResult = BOOL_ERR_TOO_COMPLEX;
                return;
            }
            ListPai_SetNext(X, cell);
        }
    }
    PutCommonListBack(lo, hi, X);
}

// The neighbours of F across edges through the cut, F itself first.
std::vector<int> FacetsAround(int cut, int facet, bool withSelf)
{
    // The neighbours are copied out before use because the callers' merges empty and rebuild the
    // very edge lists walked here. A facet touching the cut along two edges appears twice, which
    // is harmless as a node is listed once per pair.
    std::vector<int> out;
    if (withSelf)
        out.push_back(facet);
    for (int c = pBoolCut[cut].onEdges; c >= 0; c = ListPai_Next(c)) {
        const BoolEdge& e = pBoolEdge[ListPai_Value(c)];
        int other = 0;
        if (e.facetBack == facet)
            other = e.facetFore;
        else if (e.facetFore == facet)
            other = e.facetBack;
        if (other && other != facet)
            out.push_back(other);
    }
    return out;
}

// A point on both F and G is also common to the facets that meet F or G at an edge through it. It
// is noted for every such combination not yet done, except (F, G) itself, so that
// Cross_ProcessPair can lay a later pair's line through the same node.
void Cross_SpreadCommonNode(int F, int G, int cut)
{
    int node = pBoolCut[BoolCut_Find(cut)].nodeA;
    for (int h : FacetsAround(BoolCut_Find(cut), F, true)) {
        if (h != F && !Cross_IsPairDone(h, G)) {
            Cross_AddCommonNode(h, G, &node);
            if (Failed())
                return;
        }
        // Recording the node may have merged its cut and changed the node, so the cut is looked up
        // afresh before G's neighbours are gathered.
        const int current = pBoolNode[node].outIndex > 0 ? BoolCut_Find(pBoolNode[node].outIndex) : -1;
        if (current <= 0)
            continue;
        for (int s : FacetsAround(current, G, false))
            if (!Cross_IsPairDone(h, s)) {
                Cross_AddCommonNode(h, s, &node);
                if (Failed())
                    return;
            }
    }
}

// Turns the stretch between two cuts into a segment: first the ends are spread to the neighbouring
// pairs, then they are linked to each other and to both facets, and where required an edge is
// made.
void Cross_CloseSegment(int F, int G, int S, int E, int makeEdges, int k)
{
    BoolDebug_Line(pBoolCut[BoolCut_Find(S)].nodeA, pBoolCut[BoolCut_Find(E)].nodeA);
    iNbCutSegment++;
    bEndsOnPlaneEdges = 1;
    int ends[2] = {S, E};
    for (int& c : ends) {
        Cross_AttachToPlaneEdges(BoolCut_Find(c), iInPlaneEdges, k);
        if (Failed())
            return;
        Cross_SpreadCommonNode(F, G, BoolCut_Find(c));
        if (Failed())
            return;
        c = BoolCut_Find(c);
    }
    // Spreading the second end can merge the first one away, so both roots are taken again before
    // anything is stored in them.
    S = BoolCut_Find(ends[0]);
    E = BoolCut_Find(ends[1]);
    // The merges have drawn both ends into one point. The pair still counts as met, but a cut must
    // not be linked to itself.
    if (S == E)
        return;
    BoolCut_AddToSecondList(S, E);
    BoolCut_AddToSecondList(E, S);
    for (int c : {S, E}) {
        BoolCut_AddToFirstList(c, F);
        BoolCut_AddToFirstList(c, G);
    }
    if (makeEdges || bEndsOnPlaneEdges) {
        int endNode = pBoolCut[E].nodeA;
        // fromA tells which solid a cut's node came from. When the ends differ, E gets a second
        // node at the same position, kept in nodeB and reused by later segments, so that the new
        // edge does not join nodes of both solids.
        if (pBoolCut[S].fromA != pBoolCut[E].fromA) {
            if (pBoolCut[E].nodeB < 0) {
                const BoolNode& n = pBoolNode[endNode];
                const int copy = BoolNode_New(n.x, n.y, n.z);
                if (!copy)
                    return;
                pBoolCut[E].nodeB = static_cast<int16_t>(copy);
            }
            endNode = pBoolCut[E].nodeB;
        }
        const int edge = BoolEdge_Get(pBoolCut[S].nodeA, endNode);
        if (!edge)
            return;
        pBoolEdge[edge].cutKind = 2;
    }
    // A cut that ends a segment is no longer provisional, so FreeIfProvisional will leave it alone
    // from here on. Higher values are not lowered.
    for (int c : {S, E})
        if (pBoolCut[c].live == 0)
            pBoolCut[c].live = 1;
}

// The root is looked up first, since a merge may have replaced the cut. Cuts that were merged,
// kept or used in a segment have a non-zero live and stay.
void FreeIfProvisional(int cut)
{
    cut = BoolCut_Find(cut);
    if (pBoolCut[cut].live == 0)
        BoolCut_FreeWithNode(cut);
}

// Sweeps both ascending lists, toggling inF and inG at their crossings; a segment lies where both
// are true. With F crossed at 1 and 5 and G at 3 and 8, the cut at 1 is dropped, 3 opens, 5 closes
// the segment 3 to 5, and 8 is dropped. Both lists are used up in the process.
void Cross_MergeCuts(int k, int F, int G, int listF, int listG, int makeEdges)
{
    bool inF = false, inG = false;
    int open = -1;
    const double eps = flBoolEps;
    while (listF >= 0 && !Failed()) {
        // With one list exhausted that facet has been left for good, so no further overlap can
        // begin.
        if (listG < 0)
            break;
        int a = ListPai_Value(listF), b = ListPai_Value(listG);
        const double xa = CutCoord(a, k), xb = CutCoord(b, k);
        const double xp = xa;
        int passed = -1;
        if (!(xb + eps <= xa)) {
            // Neither crossing is clearly ahead of the other: they are one point and become one
            // cut. The second test below then also holds, and both lists advance in the same step.
            if (!(xa + eps <= xb)) {
                BoolCut_Merge(&a, &b);
                if (Failed())
                    return;
                // One facet ends where the other begins, as with F from 1 to 3 and G from 3 to 5.
                // They touch at a point without a segment, but the point is still counted and
                // passed on to the neighbours.
                if (inF != inG) {
                    iNbCutSegment++;
                    Cross_AttachToPlaneEdges(a, iInPlaneEdges, k);
                    Cross_SpreadCommonNode(F, G, a);
                    if (Failed())
                        return;
                }
            }
            inF = !inF;
            passed = a;
            listF = ListPai_FreeCell(listF);
        }
        if (!(xp + eps <= xb)) {
            inG = !inG;
            passed = b;
            listG = ListPai_FreeCell(listG);
        }
        passed = BoolCut_Find(passed);
        // While a segment is open both facets are inside, so the next crossing of either one ends
        // it.
        if (open >= 0) {
            Cross_CloseSegment(F, G, open, passed, makeEdges, k);
            open = -1;
        } else if (inF && inG) {
            open = passed;
        } else {
            FreeIfProvisional(passed);
        }
    }
    // Crossings beyond the last overlap are released here. After an error only the list cells are
    // freed and the cuts are left untouched.
    for (int* list : {&listF, &listG})
        while (*list >= 0) {
            const int cut = ListPai_Pop(list);
            if (!Failed())
                FreeIfProvisional(cut);
        }
}

// ---- coplanar facets --------------------------------------------------------------------------

void Cross_CutCoplanar(int F, int G)
{
    // Two facets in one plane have no line of intersection, so each edge of F is used as the line
    // instead: G is cut by the plane of g, F's neighbour across that edge, and the part of the
    // edge inside G becomes the segment.
    const int planeF = BoolPlane_FindCoplanar(BoolFacet_Get(F)->plane);
    const int nEdge = BoolFacet_Get(F)->nEdge;
    for (int i = 0; i < nEdge && !Failed(); i++) {
        const int e = BoolFacet_Get(F)->edge[i];
        const BoolEdge edge = pBoolEdge[e];
        int g = 0;
        if (edge.facetBack == F)
            g = edge.facetFore;
        else if (edge.facetFore == F)
            g = edge.facetBack;
        if (!g || !BoolFacet_Get(g)->planeDone)
            continue;
        const int planeG = BoolPlane_FindCoplanar(BoolFacet_Get(g)->plane);
        // The neighbour lies in the same plane, so it offers no second plane to cut G with along
        // this edge.
        if (planeG == planeF)
            continue;
        const BoolNode &na = pBoolNode[edge.nodeLow], &nb = pBoolNode[edge.nodeHigh];
        double a[3] = {na.x, na.y, na.z}, b[3] = {nb.x, nb.y, nb.z};
        const double D[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const int k = Bool_DominantAxis(D);
        int startNode = edge.nodeLow, endNode = edge.nodeHigh;
        // The ends are put in ascending order along k, since they form a crossing list for the
        // sweep just as G's crossings do.
        if (a[k] > b[k]) {
            std::swap(a, b);
            std::swap(startNode, endNode);
        }
        double lo[3], hi[3];
        if (!Numerics_ClipLineToBox(BoolFacet_Get(G)->box, a, D, k, lo, hi) ||
            !(a[k] - flBoolSlack <= hi[k] && lo[k] - flBoolSlack <= b[k]))
            continue;
        const int crossings = Cross_CutFacet(k, G, g, planeG);
        if (Failed())
            return;
        if (crossings >= 0) {
            // The edge's ends stand in for the crossings of g, limiting the sweep to the edge
            // itself. They are vertices of the solid and are therefore kept.
            const int s = Cross_EndCut(startNode, g, e);
            const int t = s ? Cross_EndCut(endNode, g, e) : 0;
            if (!s || !t)
                return;
            int list = -1;
            const int tail = ListPai_New(t, -1);
            list = tail < 0 ? -1 : ListPai_New(s, tail);
            if (list < 0) {
                iBoolResult = BOOL_ERR_TOO_COMPLEX;
                return;
            }
            // The segment is recorded for the pair (g, G), whose planes do cross, and makeEdges =
            // 1 asks for a real edge along it.
            Cross_MergeCuts(k, g, G, list, crossings, 1);
        }
        // Each edge of F has its own cut line, so in-plane edges found for one must not be matched
        // against the next.
        ListPai_FreeList(&iInPlaneEdges);
    }
}

// ---- pairs --------------------------------------------------------------------------------------

void Cross_ProcessPair(int fa, int fb)
{
    const int before = iNbCutSegment;
    const int pa = Plan_FacetPlane(fa), pb = Plan_FacetPlane(fb);
    iInPlaneEdges = -1;
    int X = -1;
    // Both directions are needed, since each call uses the edges of its first facet alone. Planes
    // that are parallel but not coplanar match neither branch and are left uncut.
    if (pa == pb) {
        Cross_CutCoplanar(fa, fb);
        if (!Failed())
            Cross_CutCoplanar(fb, fa);
    } else if (BoolPlane_FindParallel(pa) != BoolPlane_FindParallel(pb)) {
        X = Cross_TakeCommonList(fa, fb);
        double P[3] = {0, 0, 0}, D[3];
        Numerics_PlanesLine(pa, pb, P, D);
        const int k = Bool_DominantAxis(D);
        // The line passes through the pair's known common nodes.
        int lowest = -1, highest = -1, count = 0;
        // Finds the two extreme common nodes along the line. The widest pair gives the steadiest
        // direction, as rounding in the positions matters least over the longest distance.
        for (int c = ListPai_Next(X); c >= 0; c = ListPai_Next(c)) {
            const int n = BoolCut_NodeOf(ListPai_Value(c));
            count++;
            if (lowest < 0 || Coord(n, k) < Coord(lowest, k))
                lowest = n;
            if (highest < 0 || Coord(n, k) > Coord(highest, k))
                highest = n;
        }
        if (count >= 2 && NodeDistance(lowest, highest) > flBoolEps) {
            const BoolNode &l = pBoolNode[lowest], &h = pBoolNode[highest];
            const double d[3] = {double(h.x) - l.x, double(h.y) - l.y, double(h.z) - l.z};
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int i = 0; i < 3; i++)
                D[i] = d[i] / len;
        }
        // Moves the line through a known node, then slides the base point along D towards the
        // origin. For a node (3,4,0) and D = (1,0,0), t = 3 and P = (0,4,0), still on the same
        // line.
        if (count >= 1) {
            const BoolNode& m = pBoolNode[lowest];
            const double p[3] = {m.x, m.y, m.z};
            const double t = p[0] * D[0] + p[1] * D[1] + p[2] * D[2];
            for (int i = 0; i < 3; i++)
                P[i] = p[i] - D[i] * t;
        }
        double loA[3], hiA[3], loB[3], hiB[3];
        // D may have been replaced by the direction between the nodes, so its dominant axis is
        // chosen again.
        const int kk = Bool_DominantAxis(D);
        const bool hit = Numerics_ClipLineToBox(BoolFacet_Get(fa)->box, P, D, kk, loA, hiA) &&
                         Numerics_ClipLineToBox(BoolFacet_Get(fb)->box, P, D, kk, loB, hiB) &&
                         !(loA[kk] - flBoolSlack > hiB[kk] || loB[kk] - flBoolSlack > hiA[kk]);
        if (hit) {
            // The facet with fewer edges is cut first: if it misses the other's plane, the longer
            // boundary need not be walked at all.
            const bool bFirst = BoolFacet_Get(fb)->nEdge < BoolFacet_Get(fa)->nEdge;
            const int f = bFirst ? fb : fa, g = bFirst ? fa : fb;
            const int listF = Cross_CutFacet(kk, f, g, BoolFacet_Get(g)->plane);
            if (Failed())
                return;
            if (listF >= 0) {
                const int listG = Cross_CutFacet(kk, g, f, BoolFacet_Get(f)->plane);
                if (Failed())
                    return;
                // Runs even when the second list is empty, because the sweep also releases the
                // provisional cuts of the first. The lists are handed over in the order fa, fb
                // whichever was cut first.
                Cross_MergeCuts(kk, fa, fb, bFirst ? listG : listF, bFirst ? listF : listG, 0);
                if (Failed())
                    return;
            }
        }
    }
    // A pair that met is marked done, which stops further nodes being noted for it, and its common
    // nodes are no longer needed. Otherwise the list goes back to the lower facet.
    if (iNbCutSegment != before) {
        Cross_MarkPairDone(fa, fb);
        ListPai_FreeList(&X);
    } else if (X >= 0) {
        PutCommonListBack(fa, fb, X);
    }
    ListPai_FreeList(&iInPlaneEdges);
}

// Boxes are apart when a gap wider than the slack shows on at least one axis. With slack 0.1, a
// maximum of 1.0 against a minimum of 1.05 still counts as meeting.
int Plan_BoxesApart(int a, int b)
{
    const BoolBox &p = pBoolBox[a], &q = pBoolBox[b];
    const float slack = static_cast<float>(flBoolSlack);
    for (int k = 0; k < 3; k++)
        if (!(p.min[k] - slack <= q.max[k] && q.min[k] - slack <= p.max[k]))
            return 1;
    return 0;
}

double BoxVolume(int x)
{
    const BoolBox& b = pBoolBox[x];
    return (double(b.max[0]) - b.min[0]) * (double(b.max[1]) - b.min[1]) * (double(b.max[2]) - b.min[2]);
}

// The paired descent of the two hierarchies, with an explicit stack so that
// deep hierarchies cannot exhaust the call stack. A box may be taken for its
// own facet alone ("own"), its children set aside.
void Cross_DescendPair(int rootA, int rootB)
{
    struct Item {
        int a, b;
        bool ownA, ownB;
    };
    std::vector<Item> stack{{rootA, rootB, false, false}};
    while (!stack.empty() && !Failed()) {
        const Item it = stack.back();
        stack.pop_back();
        if (Plan_BoxesApart(it.a, it.b))
            continue;
        const BoolBox &A = pBoolBox[it.a], &B = pBoolBox[it.b];
        // A box marked as own stands for its facet alone, so its children are hidden here; they
        // are visited through other entries.
        const bool childA = !it.ownA && A.child, childB = !it.ownB && B.child;
        bool splitA;
        if (!childB)
            splitA = childA;
        else if (!childA)
            splitA = false;
        else
            splitA = BoxVolume(it.a) > BoxVolume(it.b);
        if (A.facet && B.facet) {
            // Cleared because Plan_ComputeFacetPlane returns without comparing when both facets
            // already share a plane. Such a pair then gets sine 0 and sorts after the pairs that
            // cross.
            flCrossSine = 0;
            Plan_ComputeFacetPlane(A.facet, B.facet);
            if (Failed())
                return;
            Plan_ComputeFacetPlane(B.facet, A.facet);
            if (Failed())
                return;
            // Packs the pair into one value, A's facet in the upper 16 bits and B's in the lower:
            // facets 2 and 5 give 0x00020005. The key is negated so that the largest sine comes
            // out first.
            const int32_t value = int32_t(uint32_t(A.facet) << 16 | B.facet);
            if (!RamBTree_Insert(-flCrossSine, value, pBoolTreeB)) {
                iBoolResult = -16;
                return;
            }
        }
        // Pushed in reverse so that they are taken in the order of a recursion.
        std::vector<Item> next;
        if (splitA) {
            // A's own facet has so far met only B's own facet. Opening A alone would lose its
            // pairs with the facets below B, so it is matched with B's children separately, marked
            // as own to keep A's children from being visited twice.
            if (A.facet)
                for (int c = childB ? B.child : 0; c; c = pBoolBox[c].next)
                    next.push_back({it.a, c, true, false});
            for (int c = A.child; c; c = pBoolBox[c].next)
                next.push_back({c, it.b, false, it.ownB});
        } else if (childB) {
            // The mirror case: B's own facet is matched with A's children before B is opened.
            if (B.facet)
                for (int c = childA ? A.child : 0; c; c = pBoolBox[c].next)
                    next.push_back({c, it.b, false, true});
            for (int c = B.child; c; c = pBoolBox[c].next)
                next.push_back({it.a, c, it.ownA, false});
        }
        for (size_t i = next.size(); i-- > 0;)
            stack.push_back(next[i]);
    }
}

}  // namespace

void Cross_IntersectSolids(int rootA, int rootB)
{
    pBoolTreeB = RamBTree_New();
    if (!pBoolTreeB) {
        iBoolResult = 0;
        return;
    }
    iBoolRemoved = 0;
    // The whole descent runs before the first cut, so the coplanar and parallel unions are
    // complete when the pairs are processed.
    Cross_DescendPair(rootA, rootB);
    if (Failed())
        return;
    if (iBoolRemoved) {
        BoolDebug_SelectPen(BOOL_PEN_WHITE);
        BoolDebug_DrawFacetChain(iBoolRemoved);
    }
    BoolDebug_SelectPen(BOOL_PEN_BLACK);
    // The chain only served the drawing: every facet is its own again.
    for (int f = iBoolRemoved; f > 0;) {
        // The link must be read before self is overwritten, as the two share one field.
        const int next = BoolFacet_Get(f)->self;
        BoolFacet_Get(f)->self = static_cast<int16_t>(f);
        f = next;
    }
    iBoolRemoved = 0;
    iNbCutSegment = 0;
    float key;
    int32_t value;
    while (RamBTree_First(&key, &value, pBoolTreeB)) {
        // The shift is done unsigned so that a facet index with its top bit set does not come back
        // negative.
        const int fa = int(uint32_t(value) >> 16), fb = int(uint32_t(value) & 0xFFFF);
        RamBTree_Delete(&key, &value, pBoolTreeB);
        Cross_ProcessPair(fa, fb);
        if (Failed())
            return;
    }
    RamBTree_Free(&pBoolTreeB);
    // The done lists are consulted for neighbouring pairs until the last pair is cut, so they can
    // be released only now.
    for (int h = 1; h <= iNbBoolFacet; h++)
        if (BoolFacet_HasRecord(h)) {
            int list = BoolFacet_Get(h)->donePairs;
            ListPai_FreeList(&list);
            BoolFacet_Get(h)->donePairs = -1;
        }
}
