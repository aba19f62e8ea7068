// Projection of the selection onto the plane of the current projection
// system, and the cut of the selected part of the model by the current
// working plane: split segments and facets, the two halves and the section
// recorded as objects, or the section profile alone.
#include "model/planecut.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/selcopy.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"
#include "model/workplane.h"

// Two commands run over the layers from iFirstLayer to iLastLayer. Selection_Project slides the
// selected nodes along one shared direction until they meet a plane, copying and joining them
// first if asked. Selection_CutByPlane turns three points into a unit normal and an offset, and
// CutLayer then marks the selected nodes by side and passes the marks through a Cut to ProfileOnly
// or FullCut. The marks replace the selection, which is cleared early, so the later steps depend
// on the mark array growing in step with the layer's nodes.
int bProjectionMove = 0;
int bProjectionLinked = 0;
// -1 adds no side facets. Other values add them when copying, and 3 also sets the flag that
// SelCopy_AddSideFacets receives.
int iProjectionFacet = 3;
int bCutProfileOnly = 0;

namespace {

// Node marks of the cut.
enum { MARK_NONE = 0, MARK_MINUS = 2, MARK_PLUS = 3, MARK_PROFILE = 5, MARK_MINUS_COPY = 6, MARK_ON = 8 };

// Compared with a distance along a unit normal, so it is in model units: a node 0.000001 off the
// plane counts as on it, one 0.001 off does not.
const double kOnPlane = 0.00001;

// ---- projection ---------------------------------------------------------------------------

// 0 when a copy could not be read back: the command ends there.
int ProjectLayer(Layer* l, const Proj& proj, const float* dir)
{
    // Copying happens before the projection. Links and side facets join the copies to their
    // originals, so they are considered only when copying.
    const bool copy = bProjectionMove == 1;
    const bool join = copy && (bProjectionLinked || iProjectionFacet != -1);
    SelCopyState state;
    // Counted before the copy is read back, because SelCopy_AddSideFacets needs the number of
    // segments from before the copy.
    const int nbVector = l->iNbVector;
    // A zero here skips this layer and lets the caller go on to the next, while a failed write or
    // read of the copy returns 0 and ends the whole loop.
    if (join && !SelCopy_Begin(l, &state))
        return 1;
    if (copy) {
        void* bloc = SelCopy_Write(l);
        if (!bloc)
            return 0;
        BlocSource src;
        BlocSource_Init(&src);
        src.bSelect = 1;
        int ok = SelCopy_Read(l, bloc, src);
        // Freed before the result is tested, so the block is released on both outcomes.
        Model_FreeBloc(bloc);
        if (!ok)
            return 0;
        Layer_ShowNodeCount();
    }
    const float(*q)[3] = proj.flPoint;
    for (int i = 0; i < l->iNbSelection; i++) {
        int k = l->pSelection[i];
        if (k < 0 || k >= l->iNbNode)
            continue;
        Node& n = l->pNode[k];
        // The result goes to a temporary so that a node is changed only once all three coordinates
        // are known to be finite.
        float out[3];
        // No meeting point (flat plane, direction along it): the node stays.
        if (Math_IntersectLinePlane(q[0][0], q[0][1], q[0][2], q[1][0], q[1][1], q[1][2], q[2][0], q[2][1], q[2][2],
                                    n.x, n.y, n.z, n.x + dir[0], n.y + dir[1], n.z + dir[2], &out[0], &out[1],
                                    &out[2]) &&
            std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2])) {
            n.x = out[0];
            n.y = out[1];
            n.z = out[2];
        }
    }
    // Runs after the nodes have moved, since the extents depend on their new coordinates.
    Model_CalculLayerWorldExtrema(l);
    if (join) {
        if (bProjectionLinked)
            SelCopy_AddLinks(l, state, 1, 1);
        if (iProjectionFacet != -1)
            SelCopy_AddSideFacets(l, state, nbVector, 1, iProjectionFacet == 3, SelCopy_FrontColor());
    }
    return 1;
}

// ---- cut ----------------------------------------------------------------------------------

struct Cut {
    Layer* l;
    // The plane is n·p + d = 0 with n of unit length, which makes Side a signed distance. For the
    // plane z = 2, n is (0, 0, 1) and d is -2, so a node at z = 5 gives 3.
    double n[3];
    double d;
    std::vector<int> mark;    // per node
    std::vector<int> facets;  // the cut facets

    double Side(int k) const
    {
        const Node& p = l->pNode[k];
        return n[0] * p.x + n[1] * p.y + n[2] * p.z + d;
    }
    // Out-of-range indices read as MARK_NONE, so callers can pass a facet reference or a segment
    // end without checking it first.
    int Mark(int k) const { return k >= 0 && k < int(mark.size()) ? mark[k] : MARK_NONE; }
    // Both ends must be strictly off the plane. An edge that ends on the plane is no crossing, as
    // its on-plane node already serves as the cut point.
    static bool Crossing(int ma, int mb)
    {
        return (ma == MARK_MINUS && mb == MARK_PLUS) || (ma == MARK_PLUS && mb == MARK_MINUS);
    }
    // A new node (no segments) with its mark; -1 when it cannot be added.
    int AddNode(float x, float y, float z, int m)
    {
        if (!Node_Add(l, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0))
            return -1;
        // Keeps mark[k] describing node k: the mark is appended only after the node was added, so
        // a failure leaves both arrays the same length.
        mark.push_back(m);
        return l->iNbNode - 1;
    }
    int AddIntersection(int a, int b, int m)
    {
        const Node pa = l->pNode[a], pb = l->pNode[b];
        const double e[3] = {double(pb.x) - pa.x, double(pb.y) - pa.y, double(pb.z) - pa.z};
        // Equals Side(b) - Side(a), as the offset cancels. With Side(a) = -1 and Side(b) = 3 it is
        // 4, so k is 0.25 and the new node lies a quarter of the way from a to b.
        const double den = n[0] * e[0] + n[1] * e[1] + n[2] * e[2];
        // Ends on opposite sides never give a zero denominator; stay safe anyway.
        const double k = den != 0 ? std::clamp(-Side(a) / den, 0.0, 1.0) : 0.5;
        return AddNode(float(pa.x + k * e[0]), float(pa.y + k * e[1]), float(pa.z + k * e[2]), m);
    }
    int AddAt(int a, int m)
    {
        const Node p = l->pNode[a];
        return AddNode(p.x, p.y, p.z, m);
    }
};

// Returns a copy, so callers can walk the old cycle while the facet itself is changed. The
// references keep their edge flags; Facet_RefNode gives the bare node index.
std::vector<int> FacetNodes(const Facet& f)
{
    int n = Facet_GetNbNode(&f);
    const int32_t* refs = Facet_GetNodesConst(&f);
    return refs ? std::vector<int>(refs, refs + n) : std::vector<int>();
}

// Replaces the facet's cycle by refs (at least 3).
bool SetFacetNodes(Layer* l, int index, const std::vector<int>& refs)
{
    int n = int(refs.size());
    int32_t* list = Facet_NewNodeList(refs.data(), n);
    // A null list means failure only above four nodes, since up to four are handled without one.
    // On failure the facet keeps its old cycle.
    if (n > 4 && !list)
        return false;
    Facet_ReplaceNodes(&l->pFacet[index], refs.data(), n, list);
    l->uFlags |= LAYER_FACETS_CHANGED;
    return true;
}

// Needs at least three references. A triangle passes NODE_NONE as its fourth; more than four go
// through an allocated list.
bool AddFacet(Layer* l, int color, const std::vector<int>& refs)
{
    int n = int(refs.size());
    if (n <= 4)
        return Facet_Add(l, 1, color, n, refs[0], refs[1], refs[2], n == 4 ? refs[3] : NODE_NONE, nullptr, 0, 0);
    int32_t* list = Facet_NewNodeList(refs.data(), n);
    if (!list)
        return false;
    if (Facet_Add(l, 1, color, n, 0, 0, 0, 0, list, 0, 0))
        return true;
    ALLOCPTR(&list, 0, 0);  // a refused facet leaves its list to us
    return false;
}

// Drops repeated neighbours (around the end too), then back-and-forth
// excursions x, y, x, until nothing changes.
void CleanNodeCycle(std::vector<int>& c)
{
    auto same = [](int a, int b) { return Facet_RefNode(a) == Facet_RefNode(b); };
    std::vector<int> out;
    // Each entry is compared with the one before it, the first with the last, so 6, 1, 2, 6
    // becomes 1, 2, 6. A lone entry is its own neighbour and needs the exception to survive.
    for (size_t i = 0; i < c.size(); i++)
        if (!same(c[i], c[(i + c.size() - 1) % c.size()]) || c.size() == 1)
            out.push_back(c[i]);
    c.swap(out);
    for (bool changed = true; changed && c.size() >= 3;) {
        changed = false;
        size_t n = c.size();
        for (size_t i = 0; i < n; i++) {
            if (same(c[i], c[(i + 2) % n])) {
                // x at i, y at i+1: both go.
                size_t j = (i + 1) % n;
                // In 1, 2, 1, 3, 4 the first two go and 1, 3, 4 remains. The surviving x gets the
                // neighbour its twin had, so no repeated neighbours arise. The scan restarts
                // because the positions have shifted, and the result may end up below three nodes.
                std::vector<int> keep;
                for (size_t k = 0; k < n; k++)
                    if (k != i && k != j)
                        keep.push_back(c[k]);
                c.swap(keep);
                changed = true;
                break;
            }
        }
    }
}

void AddCutSegments(Cut& cut, const std::vector<int>& c)
{
    if (c.size() < 2)
        return;
    // On-plane nodes occur in the plus half and their twins in the minus half, so one test finds
    // the section edge of either half.
    auto onCut = [&](int ref) {
        int m = cut.Mark(Facet_RefNode(ref));
        return m == 1 || m == MARK_MINUS_COPY || m == 7 || m == MARK_ON;
    };
    for (size_t i = 0; i < c.size(); i++) {
        int a = c[i], b = c[(i + 1) % c.size()];
        if (onCut(a) && onCut(b))
            Vector_Add(cut.l, Facet_RefNode(a), Facet_RefNode(b), 0, nullptr, 0, 0);
    }
}

// Each cut facet in two along the marks: plus (3, 7, 8) stays, minus (1, 2, 6)
// becomes a new facet of the same colour.
void SplitFacets(Cut& cut)
{
    Layer* l = cut.l;
    for (int index : cut.facets) {
        std::vector<int> plus, minus;
        for (int r : FacetNodes(l->pFacet[index])) {
            int m = cut.Mark(Facet_RefNode(r));
            if (m == MARK_PLUS || m == 7 || m == MARK_ON)
                plus.push_back(r);
            else if (m == 1 || m == MARK_MINUS || m == MARK_MINUS_COPY)
                minus.push_back(r);
        }
        // A facet with nodes on one side only has nothing to split and keeps its cycle.
        if (plus.empty() || minus.empty())
            continue;
        CleanNodeCycle(plus);
        CleanNodeCycle(minus);
        AddCutSegments(cut, plus);
        AddCutSegments(cut, minus);
        const int color = l->pFacet[index].iColor;
        // The plus half reuses the facet's slot. If it collapses below three nodes, as when a
        // triangle touches the plane with one corner and lies otherwise on the minus side, the
        // minus half takes the slot instead of adding a second facet.
        if (plus.size() >= 3)
            SetFacetNodes(l, index, plus);
        if (minus.size() >= 3) {
            if (plus.size() < 3)
                SetFacetNodes(l, index, minus);
            else
                AddFacet(l, color, minus);
        }
    }
}

// Picks the selected facets that have a node on the plane or an edge across it. Nodes that were
// not selected have MARK_NONE and never make an edge cross.
void FindCutFacets(Cut& cut)
{
    Layer* l = cut.l;
    for (int i = 0; i < l->iNbFacetSelection; i++) {
        int f = l->pFacetSelection[i];
        if (f < 0 || f >= l->iNbFacet)
            continue;
        std::vector<int> refs = FacetNodes(l->pFacet[f]);
        bool cutting = false;
        for (size_t j = 0; j < refs.size() && !cutting; j++) {
            int a = cut.Mark(Facet_RefNode(refs[j])), b = cut.Mark(Facet_RefNode(refs[(j + 1) % refs.size()]));
            cutting = a == MARK_ON || Cut::Crossing(a, b);
        }
        if (cutting)
            cut.facets.push_back(f);
    }
}

// Leaves the existing segments and facets as they are and adds new nodes, section segments and one
// object. Facets sharing a crossed edge each make their own node there.
void ProfileOnly(Cut& cut)
{
    Layer* l = cut.l;
    std::set<std::pair<int, int>> facetEdges;
    for (int f : cut.facets) {
        std::vector<int> refs = FacetNodes(l->pFacet[f]);
        int previous = -1;
        for (size_t j = 0; j < refs.size(); j++) {
            int a = Facet_RefNode(refs[j]), b = Facet_RefNode(refs[(j + 1) % refs.size()]);
            // Stored with the smaller index first, so an edge is found whichever way the facet
            // runs along it. The segment loop below uses the set to skip edges already handled
            // here.
            facetEdges.insert({std::min(a, b), std::max(a, b)});
            int made = -1;
            if (Cut::Crossing(cut.Mark(a), cut.Mark(b)))
                made = cut.AddIntersection(a, b, MARK_PROFILE);
            else if (cut.Mark(a) == MARK_ON)
                made = cut.AddAt(a, MARK_PROFILE);
            if (made < 0)
                continue;
            // Joins successive section points of one facet. A quad with nodes 0 and 3 below the
            // plane and 1 and 2 above is crossed on 0-1 and 2-3, which gives one segment.
            if (previous >= 0)
                Vector_Add(l, previous, made, 0, nullptr, 0, 0);
            previous = made;
        }
    }
    const int nbVector = l->iNbVector;
    for (int i = 0; i < nbVector; i++) {
        const Vector v = l->pVector[i];
        const int ma = cut.Mark(v.a), mb = cut.Mark(v.b);
        // Skips segments with an unselected end, those just made between profile nodes, and facet
        // edges. The loose segments that remain give isolated points.
        if (ma == MARK_NONE || mb == MARK_NONE || ma == MARK_PROFILE || mb == MARK_PROFILE ||
            facetEdges.count({v.a, v.b}))
            continue;
        if (Cut::Crossing(ma, mb))
            cut.AddIntersection(v.a, v.b, MARK_PROFILE);
        if (ma == MARK_ON)
            cut.AddAt(v.a, MARK_PROFILE);
        if (mb == MARK_ON)
            cut.AddAt(v.b, MARK_PROFILE);
    }
    std::vector<int> profile;
    for (int k = 0; k < int(cut.mark.size()); k++)
        if (cut.mark[k] == MARK_PROFILE)
            profile.push_back(k);
    // Room in the selection must be secured before the loop below writes into it directly. On
    // failure the profile nodes and segments stay, but no object is recorded.
    if (profile.empty() || !SelCopy_SelectRange(l, 0, 0) || !Selection_AddNodeNb(l, int(profile.size())))
        return;
    for (int k : profile)
        l->pSelection[l->iNbSelection++] = k;
    Object_CreateFromSelection(l, "CBP_PP", 1, 0);
}

void FullCut(Cut& cut)
{
    Layer* l = cut.l;
    // 1. Edges without a segment that cross the plane get their node in the facet alone.
    for (int f : cut.facets) {
        std::vector<int> refs = FacetNodes(l->pFacet[f]);
        for (size_t j = 0; j < refs.size(); j++) {
            int a = Facet_RefNode(refs[j]), b = Facet_RefNode(refs[(j + 1) % refs.size()]);
            // These edges have no segment for step 2 to find, so the node is inserted here. The
            // walk uses the copied cycle, which the insertion does not disturb.
            if (!(uint32_t(refs[j]) & FACET_EDGE_VIRTUAL) || !Cut::Crossing(cut.Mark(a), cut.Mark(b)))
                continue;
            int c = cut.AddIntersection(a, b, MARK_ON);
            if (c >= 0)
                Facet_InsertNodeAfter(&l->pFacet[f], a, c);
        }
    }
    // 2. Segments across the plane are cut in two at a new on-plane node.
    for (int i = 0; i < l->iNbVector;) {
        const Vector v = l->pVector[i];
        if (!Cut::Crossing(cut.Mark(v.a), cut.Mark(v.b))) {
            i++;
            continue;
        }
        int c = cut.AddIntersection(v.a, v.b, MARK_ON);
        if (c < 0)
            break;
        Vector_DeleteAt(l, i);
        Vector_Add(l, v.a, c, 0, nullptr, 0, 0);
        Vector_Add(l, v.b, c, 0, nullptr, 0, 0);
        Facet_InsertNodeInEdge(l, cut.facets.data(), int(cut.facets.size()), v.a, v.b, c);
    }
    // 3. Every on-plane node gets a twin for the minus side.
    const int nbNode = l->iNbNode;
    std::vector<int> twin(size_t(nbNode), -1);
    for (int k = 0; k < nbNode; k++)
        if (cut.Mark(k) == MARK_ON)
            twin[k] = cut.AddAt(k, MARK_MINUS_COPY);
    auto Twin = [&](int k) { return k >= 0 && k < nbNode ? twin[k] : -1; };
    // 4. The minus side's segments move onto the twins.
    const int nbVector = l->iNbVector;
    // The count is fixed so that twin segments added here are not visited again. A segment lying
    // in the plane stays with the plus side and is duplicated for the minus side; one from the
    // plane to the plus side is left alone.
    for (int i = 0; i < nbVector; i++) {
        const Vector v = l->pVector[i];  // Vector_Add may move the array
        const int ma = cut.Mark(v.a), mb = cut.Mark(v.b);
        if (ma == MARK_ON && mb == MARK_ON) {
            if (Twin(v.a) >= 0 && Twin(v.b) >= 0)
                Vector_Add(l, Twin(v.a), Twin(v.b), 0, nullptr, 0, 0);
            continue;
        }
        int on = ma == MARK_ON && mb == MARK_MINUS ? v.a : mb == MARK_ON && ma == MARK_MINUS ? v.b : -1;
        if (on < 0 || Twin(on) < 0)
            continue;
        int other = on == v.a ? v.b : v.a, t = Twin(on);
        // With minus node 0, on-plane node 4 and twin 6, segment 0-4 becomes 0-6. The smaller
        // index stays first, the order ProfileOnly relies on when it looks up facet edges.
        l->pVector[i].a = std::min(other, t);
        l->pVector[i].b = std::max(other, t);
        l->uFlags |= LAYER_SEGMENTS_CHANGED;
    }
    // 5. The twins go into the cut facets beside their on-plane nodes.
    for (int f : cut.facets) {
        // Takes the quad 0, 4, 1, 2, 5, 3, with 0 and 3 minus, 4 and 5 on the plane and twins 6
        // and 7. It becomes 0, 6, 4, 6, 1, 2, 7, 5, 7, 3. SplitFacets then sorts out 4, 1, 2, 5
        // for plus and, once repeats are dropped, 0, 6, 7, 3 for minus.
        std::vector<int> refs = FacetNodes(l->pFacet[f]), out;
        for (size_t j = 0; j < refs.size(); j++) {
            int a = Facet_RefNode(refs[j]), b = Facet_RefNode(refs[(j + 1) % refs.size()]);
            int ma = cut.Mark(a), mb = cut.Mark(b);
            bool sideA = ma == MARK_MINUS || ma == MARK_PLUS, sideB = mb == MARK_MINUS || mb == MARK_PLUS;
            out.push_back(refs[j]);
            if (sideA && mb == MARK_ON && Twin(b) >= 0)
                out.push_back(Twin(b));
            else if (ma == MARK_ON && mb == MARK_ON && Twin(a) >= 0 && Twin(b) >= 0) {
                out.push_back(Twin(a));
                out.push_back(Twin(b));
            } else if (ma == MARK_ON && sideB && Twin(a) >= 0)
                out.push_back(Twin(a));
        }
        if (out.size() != refs.size() && out.size() <= FACET_MAX_NODES)
            SetFacetNodes(l, f, out);
    }
    // 6. Split, then 7. the halves and the two faces of the section as objects.
    SplitFacets(cut);
    // An object takes the nodes carrying either mark. The on-plane nodes thus belong to both
    // CBP_PP and CBP_P, and their twins to both CBP_MP and CBP_M.
    struct Part {
        const char* name;
        int m1, m2;
    } parts[] = {{"CBP_PP", MARK_ON, MARK_ON},
                 {"CBP_MP", MARK_MINUS_COPY, MARK_MINUS_COPY},
                 {"CBP_P", MARK_PLUS, MARK_ON},
                 {"CBP_M", MARK_MINUS, MARK_MINUS_COPY}};
    for (const Part& p : parts) {
        std::vector<int> nodes;
        for (int k = 0; k < int(cut.mark.size()); k++)
            if (cut.mark[k] == p.m1 || cut.mark[k] == p.m2)
                nodes.push_back(k);
        if (nodes.empty())
            continue;
        int32_t* list = nullptr;
        // The size is in bytes, four per index. When memory runs out the remaining objects are not
        // made, but the cut itself stands.
        if (!ALLOCPTR(&list, 0, int(nodes.size()) * 4))
            return;
        std::copy(nodes.begin(), nodes.end(), list);
        Object_Add(l, p.name, list, int(nodes.size()), 0, 0);
    }
}

void CutLayer(Layer* l, const double* n, double d)
{
    Cut cut;
    cut.l = l;
    std::copy(n, n + 3, cut.n);
    cut.d = d;
    cut.mark.assign(size_t(l->iNbNode), MARK_NONE);
    bool minus = false, plus = false;
    for (int i = 0; i < l->iNbSelection; i++) {
        int k = l->pSelection[i];
        if (k < 0 || k >= l->iNbNode)
            continue;
        double s = cut.Side(k);
        cut.mark[k] = std::fabs(s) < kOnPlane ? MARK_ON : s > 0 ? MARK_PLUS : MARK_MINUS;
        minus |= cut.mark[k] == MARK_MINUS;
        plus |= cut.mark[k] == MARK_PLUS;
    }
    // The marks now carry the selection. It is cleared before the test below, so a layer that
    // turns out not to be cut loses it as well.
    Node_ClearSelection(l);
    // Nodes are needed strictly on both sides; a layer that merely touches the plane is left
    // uncut.
    if (!minus || !plus)
        return;
    FindCutFacets(cut);
    if (bCutProfileOnly)
        ProfileOnly(cut);
    else
        FullCut(cut);
    Model_CalculLayerWorldExtrema(l);
    Layer_ShowNodeCount();
}

}  // namespace

void Selection_Project(void)
{
    if (!pProj || iCurProj < 0 || iCurProj >= iNbProj) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    const Proj proj = pProj[iCurProj];
    float dir[3];
    Math_VectorSub(dir, proj.flDirEnd, proj.flDirStart);
    WaitCursor(1);
    // A failed copy stops the loop, but the layers already projected stay so and the refresh below
    // still runs.
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (SelCopy_Concerned(l, 1) && !ProjectLayer(l, proj, dir))
            break;
    }
    if (iSelectMode == SELECT_FACETS)
        SelCopy_RebuildFacetSelection();
    WaitCursor(0);
    SelCopy_Recalc();
}

void Selection_CutByPlane(void)
{
    if (!pPlan || iCurPlan < 0 || iCurPlan >= iNbPlan) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    const float(*p)[3] = pPlan[iCurPlan].flPoint;
    float u[3], v[3], c[3];
    Math_VectorSub(u, p[1], p[0]);
    Math_VectorSub(v, p[2], p[0]);
    // The order of the three points decides which side is plus: swapping the second and third
    // reverses the normal and exchanges the two halves.
    Math_VectorCross(c, u, v);
    // Rejects points that coincide or lie on one line, which define no plane. The sum is tested
    // after normalising, and one infinite or NaN component is enough to make it non-finite.
    if (Math_IsParallel(u[0], u[1], u[2], v[0], v[1], v[2]) || !Math_VectorNormalize(c) ||
        !std::isfinite(c[0] + c[1] + c[2])) {
        ErrorBeep(0, __FILE__, __LINE__);
        return;
    }
    const double n[3] = {c[0], c[1], c[2]};
    const double d = -(n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2]);
    WaitCursor(1);
    // Must come before the layer loop, since FindCutFacets takes its candidates from the facet
    // selection.
    SelCopy_RebuildFacetSelection();
    for (int s = iFirstLayer; s <= iLastLayer; s++) {
        Layer* l = pLayer[s];
        if (SelCopy_Concerned(l, 2))
            CutLayer(l, n, d);
    }
    Selection_Free(nullptr);
    WaitCursor(0);
    SelCopy_Recalc();
}
