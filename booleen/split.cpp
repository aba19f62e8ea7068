// Splitting a cut facet into pieces: the facet's boundary is cut at the cut
// points on its edges, the edges around every cut point are ordered by
// angle, and region labels merged by union-find then name the regions
// between the cut edges. Each region's closed contour becomes a piece facet
// with the facet's plane, flags and colour; regions with holes are bridged
// and cut into convex pieces first.
#include "booleen/split.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "booleen/cut.h"
#include "booleen/engine.h"
#include "booleen/numerics.h"

namespace {

bool Failed() { return iBoolResult != BOOL_OK; }

double Coord(int node, int axis)
{
    const BoolNode& n = pBoolNode[node];
    return axis == 0 ? n.x : axis == 1 ? n.y : n.z;
}

// The pseudo-angle of a direction as one ascending key (half-plane first).
double AngleKey(double x, double y)
{
    const double len = std::sqrt(x * x + y * y);
    if (len != 0) {
        x /= len;
        y /= len;
    }
    const double q = x > 0 ? x + (1 - std::fabs(y)) : x + (std::fabs(y) - 1);
    const int half = (y < 0) == (bAngleSense != 0) ? 1 : 0;
    return half * 8.0 + (half ? q : -q);
}

struct SplitState {
    int facet = 0;
    bool first = true;  // the facet belongs to the first object
    std::vector<int> labels;
    std::vector<int> collected;
    std::vector<int> newEdges;
    std::vector<std::pair<int, int>> boundaryAt;  // (cut point, boundary stretch ending there)
    Projection pr;
};

int NewLabel(SplitState& st)
{
    const int h = BoolHandle_NewSpare();
    if (h)
        st.labels.push_back(h);
    return h;
}

int SideNode(const SplitState& st, int cut) { return st.first ? pBoolCut[cut].nodeA : pBoolCut[cut].nodeB; }

// Marks a cut point of the facet (through its fromA word) and gathers it.
void Genere_CollectCut(SplitState& st, int cut)
{
    if (cut <= 0 || pBoolCut[cut].live == 0 || pBoolCut[cut].fromA)
        return;
    pBoolCut[cut].fromA = 1;
    st.collected.push_back(cut);
}

// The cut points of an edge from start to end, in order along it, each once.
std::vector<int> Genere_SortCutsAlongEdge(const std::vector<int>& cuts, int start, int end)
{
    double d[3];
    for (int a = 0; a < 3; a++)
        d[a] = Coord(end, a) - Coord(start, a);
    const int axis = Bool_DominantAxis(d);
    const bool ascending = d[axis] > 0;
    std::vector<int> out;
    for (int raw : cuts) {
        const int c = BoolCut_Find(raw);
        if (pBoolCut[c].live == 0 || std::find(out.begin(), out.end(), c) != out.end())
            continue;
        const double x = Coord(pBoolCut[c].nodeA, axis);
        auto at = out.begin();
        while (at != out.end()) {
            const double y = Coord(pBoolCut[*at].nodeA, axis);
            if (ascending ? !(y < x) : !(y > x))
                break;
            ++at;
        }
        out.insert(at, c);
    }
    return out;
}

// One stretch of a boundary edge: found or made, the region's label on the
// facet's side, the neighbour across on the other when that is still free.
int Genere_MakeBoundaryPiece(SplitState& st, int split, int from, int to, int label, int neighbour)
{
    const int sub = BoolEdge_Get(from, to);
    if (!sub)
        return 0;
    BoolEdge& e = pBoolEdge[sub];
    const bool forward = from == e.nodeLow;
    (forward ? e.facetFore : e.facetBack) = static_cast<int16_t>(label);
    int16_t& outer = forward ? e.facetBack : e.facetFore;
    if (!outer)
        outer = static_cast<int16_t>(neighbour);
    if (e.workMark == 0) {
        e.workMark = 1;
        st.newEdges.push_back(sub);
        if (sub != split)
            e.flags = pBoolEdge[split].flags;
        for (int end : {from, to}) {
            const int c = BoolCut_Existing(end);
            if (c > 0 && pBoolCut[c].fromA)
                st.boundaryAt.push_back({c, sub});
        }
    }
    return sub;
}

void BoundaryWalk(SplitState& st)
{
    const int F = st.facet;
    const int n = BoolFacet_Get(F)->nEdge;
    int cur = BoolFacet_FirstNode(BoolFacet_Get(F));
    int label = NewLabel(st);
    const int first = label;
    bool haveLabel = true, firstAlive = true;
    for (int i = 0; i < n && !Failed(); i++) {
        const int E = BoolFacet_Get(F)->edge[i];
        const int next = BoolFacet_OtherNode(E, cur);
        BoolEdge& edge = pBoolEdge[E];
        const bool forward = cur == edge.nodeLow;
        int16_t& own = forward ? edge.facetFore : edge.facetBack;
        const int other = forward ? edge.facetBack : edge.facetFore;
        const int neighbour = other == F ? 0 : other;
        if (own == F)
            own = 0;
        std::vector<int> cuts;
        for (int l = edge.mergeLink; l >= 0; l = ListPai_Next(l))
            cuts.push_back(ListPai_Value(l));
        for (int end : {int(edge.nodeLow), int(edge.nodeHigh)})
            if (BoolCut_Existing(end) > 0)
                cuts.push_back(BoolCut_Existing(end));
        const std::vector<int> sorted = Genere_SortCutsAlongEdge(cuts, cur, next);
        int list = pBoolEdge[E].mergeLink;
        ListPai_FreeList(&list);
        for (size_t k = sorted.size(); k-- > 0;)
            ListPai_Push(&list, sorted[k]);
        pBoolEdge[E].mergeLink = static_cast<int16_t>(list);
        for (int c : sorted) {
            Genere_CollectCut(st, c);
            const int N = SideNode(st, c);
            if (N == cur) {
                if (haveLabel && label == first && i == 0)
                    firstAlive = false;  // no stretch before the first cut point
            } else {
                if (!haveLabel && !(label = NewLabel(st)))
                    return;
                if (!Genere_MakeBoundaryPiece(st, E, cur, N, label, neighbour))
                    return;
                cur = N;
            }
            haveLabel = false;
        }
        if (cur != next) {
            if (!haveLabel) {
                if (!(label = NewLabel(st)))
                    return;
                haveLabel = true;
            }
            if (!Genere_MakeBoundaryPiece(st, E, cur, next, label, neighbour))
                return;
            cur = next;
        }
    }
    // The run after the last cut point goes on into the run before the first.
    if (haveLabel && firstAlive && label != first)
        BoolHandle_Union(label, first);
}

void AngularLabelling(SplitState& st)
{
    for (int c : st.collected) {
        pBoolCut[c].fromA = 0;
        const int N = SideNode(st, c);
        struct Around {
            double key;
            int order;
            int edge;
        };
        std::vector<Around> around;
        std::vector<int> edges;
        for (int l = pBoolCut[c].links; l >= 0; l = ListPai_Next(l))
            edges.push_back(ListPai_Value(l));
        for (const auto& [cut, e] : st.boundaryAt)
            if (cut == c && std::find(edges.begin(), edges.end(), e) == edges.end())
                edges.push_back(e);
        for (int e : edges) {
            const BoolEdge& edge = pBoolEdge[e];
            if (edge.workMark != 1 || (edge.nodeLow != N && edge.nodeHigh != N) || edge.nodeLow == edge.nodeHigh)
                continue;
            const int other = edge.nodeLow == N ? edge.nodeHigh : edge.nodeLow;
            const double du = Coord(other, st.pr.u) - Coord(N, st.pr.u);
            const double dv = Coord(other, st.pr.v) - Coord(N, st.pr.v);
            around.push_back({AngleKey(du, dv), -int(around.size()), e});
        }
        // Ascending by angle; of two edges in one direction the later comes first.
        std::sort(around.begin(), around.end(),
                  [](const Around& a, const Around& b) { return a.key != b.key ? a.key < b.key : a.order < b.order; });
        const int start = NewLabel(st);
        if (!start)
            return;
        int current = start;
        for (const Around& a : around) {
            BoolEdge& edge = pBoolEdge[a.edge];
            int16_t& before = N == edge.nodeLow ? edge.facetBack : edge.facetFore;
            int16_t& after = N == edge.nodeLow ? edge.facetFore : edge.facetBack;
            if (!before)
                before = static_cast<int16_t>(current);
            else
                BoolHandle_Union(current, before);
            if (!after) {
                const int fresh = NewLabel(st);
                if (!fresh)
                    return;
                after = static_cast<int16_t>(fresh);  // labels live in the handle table, not the edge pool
            }
            current = after;
        }
        BoolHandle_Union(start, current);
    }
    st.collected.clear();
}

double Area2(const Contour& c, const Projection& pr)
{
    double a = 0;
    const size_t n = c.verts.size();
    for (size_t i = 0; i < n; i++) {
        const int p = c.verts[i], q = c.verts[(i + 1) % n];
        a += Coord(p, pr.u) * Coord(q, pr.v) - Coord(q, pr.u) * Coord(p, pr.v);
    }
    return a * pr.orientation;
}

int RunFrom(int edge, int label)
{
    const BoolEdge& e = pBoolEdge[edge];
    return e.facetFore == label ? e.nodeLow : e.nodeHigh;
}

// Toggles an edge on the edge list of a region's label: an edge with the
// same region on both sides is dangling and leaves the list again. Labels
// are listed in the order their first edge came.
void Genere_TogglePieceEdge(std::map<int, std::vector<int>>& edgesOf, std::vector<int>& order, int label, int edge)
{
    std::vector<int>& list = edgesOf[label];
    auto at = std::find(list.begin(), list.end(), edge);
    if (at != list.end()) {
        list.erase(at);
    } else {
        if (list.empty() && std::find(order.begin(), order.end(), label) == order.end())
            order.push_back(label);
        list.push_back(edge);
    }
}

}  // namespace

void Split_Facet(int F)
{
    SplitState st;
    st.facet = F;
    st.first = Genere_ObjectOf(F) == 0;
    BoolFacet* f = BoolFacet_Get(F);
    const int flags = f->flags, colour = f->colour, word3 = f->word3;
    const int plane = f->plane, planeSide = f->planeSide, box = f->box;
    {
        const BoolPlane& p = pBoolPlane[plane];
        const double n[3] = {p.a, p.b, p.c};
        const int k = Bool_DominantAxis(n);
        st.pr.u = (k + 1) % 3;
        st.pr.v = (k + 2) % 3;
        st.pr.orientation = planeSide ? 1 : -1;
    }
    bAngleSense = planeSide;
    // 1. The cut edges on the facet and their ends.
    for (int l = f->cutEdges; l >= 0; l = ListPai_Next(l)) {
        const int e = ListPai_Value(l);
        if (pBoolEdge[e].nodeLow == pBoolEdge[e].nodeHigh)
            continue;
        if (pBoolEdge[e].workMark == 0) {
            pBoolEdge[e].workMark = 1;
            st.newEdges.push_back(e);
        }
        Genere_CollectCut(st, BoolCut_Existing(pBoolEdge[e].nodeLow));
        Genere_CollectCut(st, BoolCut_Existing(pBoolEdge[e].nodeHigh));
    }
    // 2, 3. The boundary, cut at its cut points.
    BoundaryWalk(st);
    if (Failed())
        return;
    // 4. Labels around every cut point.
    AngularLabelling(st);
    if (Failed())
        return;
    // 5. The edges of each region.
    std::vector<int> order;
    std::map<int, std::vector<int>> edgesOf;
    for (int e : st.newEdges) {
        pBoolEdge[e].workMark = 0;
        for (int16_t BoolEdge::*slot : {&BoolEdge::facetBack, &BoolEdge::facetFore}) {
            const int value = pBoolEdge[e].*slot;
            if (!value)
                continue;
            const int root = BoolHandle_Find(value);
            pBoolEdge[e].*slot = static_cast<int16_t>(root);
            if (BoolFacet_HasRecord(root))
                continue;
            Genere_TogglePieceEdge(edgesOf, order, root, e);
        }
    }
    // 6. Closed contours.
    std::vector<Contour> outer, same, holes;
    std::vector<int> sameLabels, holeLabels;
    for (int L : order) {
        std::vector<int> remaining = edgesOf[L];
        if (remaining.empty())
            continue;
        // The region's edges as closed cycles; cycles that meet at a point
        // (a region touching itself) are joined there into one contour.
        std::vector<Contour> cycles;
        bool stuck = false;
        while (!remaining.empty() && !stuck) {
            Contour cycle;
            const int start = RunFrom(remaining.front(), L);
            int cur = start;
            do {
                auto at = std::find_if(remaining.begin(), remaining.end(), [&](int e) { return RunFrom(e, L) == cur; });
                if (at == remaining.end()) {
                    stuck = true;
                    break;
                }
                cycle.verts.push_back(cur);
                cycle.edges.push_back(*at);
                cur = BoolFacet_OtherNode(*at, cur);
                remaining.erase(at);
            } while (cur != start);
            cycles.push_back(cycle);
        }
        Contour c;
        c.label = L;
        if (!stuck) {
            c = cycles.front();
            c.label = L;
            cycles.erase(cycles.begin());
            for (bool joined = true; joined && !cycles.empty();) {
                joined = false;
                for (size_t k = 0; k < cycles.size() && !joined; k++)
                    for (size_t i = 0; i < c.verts.size() && !joined; i++) {
                        const auto at = std::find(cycles[k].verts.begin(), cycles[k].verts.end(), c.verts[i]);
                        if (at == cycles[k].verts.end())
                            continue;
                        const size_t j = size_t(at - cycles[k].verts.begin()), m = cycles[k].verts.size();
                        std::vector<int> verts, edges;
                        for (size_t t = 0; t < m; t++) {
                            verts.push_back(cycles[k].verts[(j + t) % m]);
                            edges.push_back(cycles[k].edges[(j + t) % m]);
                        }
                        c.verts.insert(c.verts.begin() + long(i), verts.begin(), verts.end());
                        c.edges.insert(c.edges.begin() + long(i), edges.begin(), edges.end());
                        cycles.erase(cycles.begin() + long(k));
                        joined = true;
                    }
            }
            stuck = !cycles.empty();
        }
        if (stuck || c.edges.size() < 3) {
            // An open contour is no region: it leaves the result.
            for (int e : edgesOf[L]) {
                if (pBoolEdge[e].facetBack == L)
                    pBoolEdge[e].facetBack = 0;
                if (pBoolEdge[e].facetFore == L)
                    pBoolEdge[e].facetFore = 0;
            }
            continue;
        }
        int common = -1;
        bool single = true;
        for (int e : c.edges) {
            const int other = pBoolEdge[e].facetBack == L ? pBoolEdge[e].facetFore : pBoolEdge[e].facetBack;
            if (common == -1)
                common = other;
            else if (other != common)
                single = false;
        }
        if (!single || common == 0 || common == F || BoolFacet_HasRecord(common)) {
            outer.push_back(c);
        } else if (std::find(sameLabels.begin(), sameLabels.end(), common) != sameLabels.end()) {
            holes.push_back(c);
            holeLabels.push_back(L);
        } else if (std::find(holeLabels.begin(), holeLabels.end(), common) != holeLabels.end()) {
            same.push_back(c);
            sameLabels.push_back(L);
        } else if (Area2(c, st.pr) > 0) {
            same.push_back(c);
            sameLabels.push_back(L);
        } else {
            holes.push_back(c);
            holeLabels.push_back(L);
        }
    }
    // 7. Holes.
    if (!same.empty()) {
        if (outer.empty()) {
            iBoolResult = -40;
            return;
        }
        outer.insert(outer.end(), same.begin(), same.end());
        if (!holes.empty() && !Triangu_BridgeHoles(outer, holes, st.pr))
            return;
        if (!Triangu_SplitContour(32767, outer, st.pr, F))
            return;
    }
    // 8. The pieces.
    const int object = Genere_ObjectOf(F);
    for (const Contour& c : outer) {
        const int n = int(c.edges.size());
        const int P = BoolFacet_New(n, flags, colour, word3);
        if (!P)
            return;
        Genere_SetObject(P, object);
        BoolFacet* piece = BoolFacet_Get(P);
        piece->plane = static_cast<int16_t>(plane);
        piece->planeSide = planeSide;
        piece->box = static_cast<int16_t>(box);
        for (int i = 0; i < n; i++) {
            const int e = c.edges[size_t(i)];
            BoolFacet_Get(P)->edge[i] = static_cast<int16_t>(e);
            BoolEdge& edge = pBoolEdge[e];
            (c.verts[size_t(i)] == edge.nodeLow ? edge.facetFore : edge.facetBack) = static_cast<int16_t>(P);
        }
        Genere_ClassifyPiece(P);
        if (Failed())
            return;
    }
    // 9. Finish: labels go back to the spare handles.
    for (int c : st.collected)
        pBoolCut[c].fromA = 0;
    for (int h : st.labels)
        BoolHandle_FreeSpare(h);
    iUnitedHead = iUnitedTail = 0;
}
