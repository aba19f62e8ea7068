// The result stage: cut points become cut edges with one node per object,
// every cut facet is split into pieces along its cut edges, each piece is
// kept or dropped by the side of the other object it lies on, the decision
// spreads over the facets reachable without crossing a cut edge, and the
// kept facets are welded onto one set of nodes. A part of an operand that no
// cut touches is placed by a point-in-solid test against the other operand.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "booleen/cut.h"
#include "booleen/engine.h"
#include "booleen/numerics.h"
#include "booleen/split.h"

int bBoolReversedA = 0;
int bBoolReversedB = 0;

namespace {

bool Failed() { return iBoolResult != BOOL_OK; }

int iLastOriginal = 0;         // the last facet handle before the split
std::vector<int8_t> objectOf;  // per facet handle: 0 first object, 1 second

void GrowObjects()
{
    if (int(objectOf.size()) <= iNbBoolFacet)
        objectOf.resize(size_t(iNbBoolFacet) + 256, 0);
}

int ObjectOfFacet(int facet)
{
    if (facet <= iLastOriginal)
        return facet <= iLastFacetA ? 0 : 1;
    GrowObjects();
    return objectOf[size_t(facet)];
}

bool Live(int facet) { return BoolFacet_HasRecord(facet) && !BoolFacet_Get(facet)->done; }

// ---- 1. open cut lines -----------------------------------------------------------------------------

void CloseOpenLines(void)
{
    for (int h = 1; h <= iNbBoolFacet && !Failed(); h++) {
        if (!Live(h))
            continue;
        int pending = BoolFacet_Get(h)->pendingCommon;
        if (pending < 0)
            continue;
        BoolFacet_Get(h)->pendingCommon = -1;
        while (pending >= 0) {
            int X = ListPai_Pop(&pending);
            const int G = ListPai_Pop(&X);
            std::vector<int> ones, others;
            while (X >= 0) {
                const int node = ListPai_Pop(&X);
                const int cut = BoolCut_Existing(node);
                if (cut <= 0)
                    continue;
                (ListPai_Count(pBoolCut[cut].links) == 1 ? ones : others).push_back(node);
            }
            std::vector<int> order(ones.rbegin(), ones.rend());
            order.insert(order.end(), others.rbegin(), others.rend());
            for (size_t i = 0; i < order.size();) {
                const int c = BoolCut_Existing(order[i]);
                if (ListPai_Count(pBoolCut[c].links) != 1) {
                    i++;
                    continue;
                }
                if (i + 1 >= order.size())
                    break;
                const int d = BoolCut_Existing(order[i + 1]);
                if (c != d) {
                    BoolCut_AddToSecondList(c, d);
                    BoolCut_AddToSecondList(d, c);
                    for (int cut : {c, d}) {
                        BoolCut_AddToFirstList(cut, h);
                        BoolCut_AddToFirstList(cut, G);
                    }
                }
                i += 2;
            }
        }
    }
}

// ---- 2. dangling cut lines ---------------------------------------------------------------------------

void RemoveLink(int cut, int value)
{
    int list = pBoolCut[cut].links;
    ListPai_Remove(&list, value);
    pBoolCut[cut].links = static_cast<int16_t>(list);
}

void PruneDanglingLines(void)
{
    for (int c = 1; c <= iNbBoolCut; c++) {
        BoolCut& cut = pBoolCut[c];
        if (cut.parent >= 0 || cut.live == 0)
            continue;
        const int count = ListPai_Count(cut.links);
        if (count == 0) {
            cut.live = 0;
            continue;
        }
        if (count != 1 || bOuvertA || bOuvertB)
            continue;
        // Eaten from this end back to the last branching point.
        int current = c;
        for (int guard = 0; guard <= iNbBoolCut; guard++) {
            const int partner = BoolCut_Find(ListPai_Value(pBoolCut[current].links));
            pBoolCut[current].live = 0;
            int own = pBoolCut[current].links;
            ListPai_FreeList(&own);
            pBoolCut[current].links = -1;
            RemoveLink(partner, current);
            const int left = ListPai_Count(pBoolCut[partner].links);
            if (left == 0)
                pBoolCut[partner].live = 0;
            if (left != 1)
                break;
            current = partner;
        }
    }
}

// ---- 3. side nodes and cut edges ------------------------------------------------------------------------

void Genere_ClearBoxParents(int box)
{
    for (int b = box; b > 0;) {
        const int parent = pBoolBox[b].parent;
        pBoolBox[b].parent = 0;
        b = parent;
    }
}

bool Excluded(int facet)
{
    const unsigned mask = 1u << iBoolAction;
    return ObjectOfFacet(facet) == 1 ? (mask & 0x540u) != 0 : (mask & 0x680u) != 0;
}

int Genere_MakeCutEdge(int a, int b, const std::vector<int>& facets)
{
    if (a == b)
        return 0;
    const int e = BoolEdge_Get(a, b);
    if (!e)
        return 0;
    for (int f : facets) {
        int list = BoolFacet_Get(f)->cutEdges;
        if (!ListPai_AddUnique(&list, e))
            return 0;
        BoolFacet_Get(f)->cutEdges = static_cast<int16_t>(list);
    }
    return e;
}

void SideNodesAndCutEdges(std::vector<int>& queue)
{
    for (int c = 1; c <= iNbBoolCut && !Failed(); c++) {
        if (pBoolCut[c].parent >= 0 || pBoolCut[c].live == 0)
            continue;
        if (pBoolCut[c].nodeB < 0) {
            const BoolNode& n = pBoolNode[pBoolCut[c].nodeA];
            const int copy = BoolNode_New(n.x, n.y, n.z);
            if (!copy)
                return;
            pBoolCut[c].nodeB = static_cast<int16_t>(copy);
        }
        BoolCut& cut = pBoolCut[c];
        if (cut.fromA == 0)
            std::swap(cut.nodeA, cut.nodeB);
        cut.fromA = 0;
        pBoolNode[cut.nodeA].outIndex = static_cast<int16_t>(c);
        pBoolNode[cut.nodeB].outIndex = static_cast<int16_t>(c);
        for (int l = cut.onEdges; l >= 0; l = ListPai_Next(l)) {
            const BoolEdge& e = pBoolEdge[ListPai_Value(l)];
            if (!e.facetBack || !e.facetFore)
                continue;
            const bool hasBack = ListPai_Find(e.facetBack, pBoolCut[c].facets) >= 0;
            const bool hasFore = ListPai_Find(e.facetFore, pBoolCut[c].facets) >= 0;
            if (hasBack && !hasFore)
                BoolCut_AddToFirstList(c, e.facetFore);
            else if (hasFore && !hasBack)
                BoolCut_AddToFirstList(c, e.facetBack);
        }
        // The edges through the cut point are of no more use: their cells go
        // back to the pool for the split.
        int onEdges = pBoolCut[c].onEdges;
        ListPai_FreeList(&onEdges);
        pBoolCut[c].onEdges = -1;
        std::vector<int> facets;
        for (int l = pBoolCut[c].facets; l >= 0; l = ListPai_Next(l))
            if (BoolFacet_HasRecord(ListPai_Value(l)))
                facets.push_back(ListPai_Value(l));
        for (int f : facets) {
            BoolFacet* facet = BoolFacet_Get(f);
            facet->side = 1;
            if (facet->planeDone && !facet->done) {
                facet->planeDone = 0;
                if (!Excluded(f))
                    queue.push_back(f);
                Genere_ClearBoxParents(facet->box);
            }
        }
        int former = pBoolCut[c].links;
        pBoolCut[c].links = -1;
        while (former >= 0 && !Failed()) {
            const int d = BoolCut_Find(ListPai_Pop(&former));
            if (d >= c || pBoolCut[d].live == 0)
                continue;
            std::vector<int> onA, onB;
            for (int l = pBoolCut[d].facets; l >= 0; l = ListPai_Next(l)) {
                const int f = ListPai_Value(l);
                if (!BoolFacet_HasRecord(f) || BoolFacet_Get(f)->side != 1)
                    continue;
                (ObjectOfFacet(f) == 0 ? onA : onB).push_back(f);
            }
            const int eA = Genere_MakeCutEdge(pBoolCut[d].nodeA, pBoolCut[c].nodeA, onA);
            const int eB = Genere_MakeCutEdge(pBoolCut[d].nodeB, pBoolCut[c].nodeB, onB);
            if (Failed())
                return;
            int kind = 1;
            for (int e : {eA, eB})
                if (e > 0 && pBoolEdge[e].cutKind > kind)
                    kind = pBoolEdge[e].cutKind;
            for (int e : {eA, eB})
                if (e > 0) {
                    pBoolEdge[e].cutKind = kind;
                    for (int end : {c, d}) {
                        int list = pBoolCut[end].links;
                        ListPai_AddUnique(&list, e);
                        pBoolCut[end].links = static_cast<int16_t>(list);
                    }
                }
        }
        for (int f : facets)
            BoolFacet_Get(f)->side = 0;
    }
}

// ---- whole parts --------------------------------------------------------------------------------------

// The first facet under a box, by first children.
int FirstFacetUnder(int box)
{
    for (int b = box; b > 0; b = pBoolBox[b].child)
        if (pBoolBox[b].facet)
            return pBoolBox[b].facet;
    return 0;
}

void Genere_MarkBoxTree(int box)
{
    std::vector<int> stack{box};
    while (!stack.empty()) {
        const int b = stack.back();
        stack.pop_back();
        if (!b)
            continue;
        if (pBoolBox[b].facet && BoolFacet_HasRecord(pBoolBox[b].facet))
            BoolFacet_Get(pBoolBox[b].facet)->side = 1;
        for (int c = pBoolBox[b].child; c; c = pBoolBox[c].next)
            stack.push_back(c);
    }
}

// The nodes of a facet in running order.
std::vector<int> Vertices(int facet)
{
    const BoolFacet* f = BoolFacet_Get(facet);
    std::vector<int> v;
    int c = BoolFacet_FirstNode(f);
    for (int i = 0; i < f->nEdge; i++) {
        v.push_back(c);
        c = BoolFacet_OtherNode(f->edge[i], c);
    }
    return v;
}

// The facets of one operand as polygons with their own unit normals, for
// placing the parts that no cut reaches.
struct SurfacePolygon {
    std::vector<std::array<double, 3>> pts;
    double n[3];  // own normal, unit
    double d;     // n . x + d = 0
    int u, v;     // projection axes
};

// The facet as a polygon with its own normal; no points when it has no area.
SurfacePolygon PolygonOfFacet(int h)
{
    SurfacePolygon poly;
    for (int node : Vertices(h)) {
        const BoolNode& b = pBoolNode[node];
        poly.pts.push_back({b.x, b.y, b.z});
    }
    double n[3] = {0, 0, 0};
    const size_t m = poly.pts.size();
    for (size_t i = 0; i < m; i++) {
        const auto &a = poly.pts[i], &b = poly.pts[(i + 1) % m];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0))
        return SurfacePolygon{};
    for (int c = 0; c < 3; c++)
        poly.n[c] = n[c] / len;
    poly.d = -(poly.n[0] * poly.pts[0][0] + poly.n[1] * poly.pts[0][1] + poly.n[2] * poly.pts[0][2]);
    const int k = Bool_DominantAxis(poly.n);
    poly.u = (k + 1) % 3;
    poly.v = (k + 2) % 3;
    return poly;
}

std::vector<SurfacePolygon> PolygonsOf(int object)
{
    const int first = object == 0 ? 2 : iLastFacetA + 1;
    const int last = object == 0 ? iLastFacetA : iLastOriginal;
    std::vector<SurfacePolygon> out;
    for (int h = first; h <= last; h++) {
        // Facets the clean-up killed are no part of the surface.
        if (!Live(h) || BoolFacet_Get(h)->nEdge < 3)
            continue;
        SurfacePolygon poly = PolygonOfFacet(h);
        if (!poly.pts.empty())
            out.push_back(poly);
    }
    return out;
}

// Whether q (in the polygon's plane) lies inside it: 1 inside, 0 outside,
// -1 on its border within the tolerance.
int InPolygon(const SurfacePolygon& poly, const double q[3], double eps)
{
    bool inside = false;
    const size_t m = poly.pts.size();
    const int u = poly.u, v = poly.v;
    for (size_t i = 0, j = m - 1; i < m; j = i++) {
        const auto &a = poly.pts[i], &b = poly.pts[j];
        const double eu = b[u] - a[u], ev = b[v] - a[v];
        const double el = std::sqrt(eu * eu + ev * ev);
        if (el > 0) {
            const double cross = (eu * (q[v] - a[v]) - ev * (q[u] - a[u])) / el;
            const double along = (eu * (q[u] - a[u]) + ev * (q[v] - a[v])) / el;
            if (std::fabs(cross) < eps && along > -eps && along < el + eps)
                return -1;
        }
        if ((a[v] > q[v]) != (b[v] > q[v]) && q[u] < (b[u] - a[u]) * (q[v] - a[v]) / (b[v] - a[v]) + a[u])
            inside = !inside;
    }
    return inside ? 1 : 0;
}

// Whether p lies inside the solid bounded by the polygons, by the parity of
// the crossings of a ray; rays that graze an edge or a plane are given up
// for the next direction.
bool InsideObject(const double p[3], const std::vector<SurfacePolygon>& polys)
{
    static const double kRays[4][3] = {
        {0.5773, 0.5774503, 0.5774}, {-0.31, 0.8509, 0.4241}, {0.7103, -0.2207, 0.6683}, {-0.4417, -0.6101, -0.6578}};
    const double eps = flBoolEps;
    for (const auto& r : kRays) {
        int crossings = 0;
        bool graze = false;
        for (const SurfacePolygon& poly : polys) {
            const double dn = poly.n[0] * r[0] + poly.n[1] * r[1] + poly.n[2] * r[2];
            const double dist = poly.n[0] * p[0] + poly.n[1] * p[1] + poly.n[2] * p[2] + poly.d;
            if (std::fabs(dn) < 1e-9) {
                if (std::fabs(dist) < eps) {
                    graze = true;
                    break;
                }
                continue;
            }
            const double t = -dist / dn;
            if (t <= 0)
                continue;
            const double q[3] = {p[0] + t * r[0], p[1] + t * r[1], p[2] + t * r[2]};
            const int in = InPolygon(poly, q, eps);
            if (in < 0) {
                graze = true;
                break;
            }
            crossings += in;
        }
        if (!graze)
            return crossings % 2 == 1;
    }
    return false;
}

// A point well inside a facet: the centroid of its largest fan triangle.
void InnerPoint(int facet, double out[3])
{
    const std::vector<int> v = Vertices(facet);
    double best = -1;
    for (size_t i = 1; i + 1 < v.size(); i++) {
        const BoolNode &a = pBoolNode[v[0]], &b = pBoolNode[v[i]], &c = pBoolNode[v[i + 1]];
        const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        const double x = e1[1] * e2[2] - e1[2] * e2[1], y = e1[2] * e2[0] - e1[0] * e2[2],
                     z = e1[0] * e2[1] - e1[1] * e2[0];
        const double area = x * x + y * y + z * z;
        if (area > best) {
            best = area;
            out[0] = (double(a.x) + b.x + c.x) / 3;
            out[1] = (double(a.y) + b.y + c.y) / 3;
            out[2] = (double(a.z) + b.z + c.z) / 3;
        }
    }
}

void FacetsUnder(int box, std::vector<int>& out)
{
    std::vector<int> stack{box};
    while (!stack.empty()) {
        const int b = stack.back();
        stack.pop_back();
        if (pBoolBox[b].facet)
            out.push_back(pBoolBox[b].facet);
        for (int c = pBoolBox[b].child; c; c = pBoolBox[c].next)
            stack.push_back(c);
    }
}

// For a part no cut touched: 1 when it lies behind the other object's
// surface (outside it when the other was entered as it is, inside it when it
// was entered reversed). A part lying on the other's surface is a contact:
// facing the same way the first object's copy is kept and the second's
// dropped, facing away both go.
bool PartBehindOther(int root, int object, const std::vector<SurfacePolygon>& other)
{
    std::vector<int> facets;
    FacetsUnder(root, facets);
    int contact = 0;  // 1 same orientation, -1 opposite
    for (int facet : facets) {
        if (!Live(facet) || BoolFacet_Get(facet)->nEdge < 3)
            continue;
        double p[3];
        InnerPoint(facet, p);
        const SurfacePolygon* on = nullptr;
        for (const SurfacePolygon& poly : other) {
            const double dist = poly.n[0] * p[0] + poly.n[1] * p[1] + poly.n[2] * p[2] + poly.d;
            if (std::fabs(dist) < flBoolEps && InPolygon(poly, p, flBoolEps) != 0) {
                on = &poly;
                break;
            }
        }
        if (!on) {
            const bool inside = InsideObject(p, other);
            const bool otherReversed = object == 0 ? bBoolReversedB : bBoolReversedA;
            return inside == otherReversed;
        }
        if (!contact) {
            const std::vector<int> v = Vertices(facet);
            double n[3] = {0, 0, 0};
            for (size_t i = 0; i < v.size(); i++) {
                const BoolNode &a = pBoolNode[v[i]], &b = pBoolNode[v[(i + 1) % v.size()]];
                n[0] += (double(a.y) - b.y) * (double(a.z) + b.z);
                n[1] += (double(a.z) - b.z) * (double(a.x) + b.x);
                n[2] += (double(a.x) - b.x) * (double(a.y) + b.y);
            }
            contact = n[0] * on->n[0] + n[1] * on->n[1] + n[2] * on->n[2] > 0 ? 1 : -1;
        }
    }
    return contact > 0 ? object == 1 : true;
}

// ---- 5. split and classification ----------------------------------------------------------------------

int iBoundaryIndex = 0;

bool IsPiece(int facet) { return facet > iBoundaryIndex && BoolFacet_HasRecord(facet); }

int OtherSide(int edge, int facet)
{
    const BoolEdge& e = pBoolEdge[edge];
    if (e.facetBack == facet)
        return e.facetFore;
    if (e.facetFore == facet)
        return e.facetBack;
    return 0;
}

// The facets of the other object (as entered) through the edge from node a
// to node b: those the two cuts were made on, with their neighbours, for a
// cut list holds only the facets whose crossing made the cut, and kept when
// the edge's middle and ends lie on them.
bool TestFacets(int a, int b, int object, std::vector<int>& out)
{
    const int ca = BoolCut_Existing(a), cb = BoolCut_Existing(b);
    if (ca <= 0 || cb <= 0)
        return false;
    std::vector<int> candidates;
    auto consider = [&](int g) {
        if (g > 0 && g <= iLastOriginal && BoolFacet_HasRecord(g) && ObjectOfFacet(g) != object &&
            BoolFacet_Get(g)->plane > 0 && std::find(candidates.begin(), candidates.end(), g) == candidates.end())
            candidates.push_back(g);
    };
    for (int cut : {ca, cb})
        for (int l = pBoolCut[cut].facets; l >= 0; l = ListPai_Next(l))
            consider(ListPai_Value(l));
    for (size_t i = 0, listed = candidates.size(); i < listed; i++) {
        const BoolFacet* g = BoolFacet_Get(candidates[i]);
        for (int k = 0; k < g->nEdge; k++)
            consider(OtherSide(g->edge[k], candidates[i]));
    }
    const BoolNode &na = pBoolNode[a], &nb = pBoolNode[b];
    const double points[3][3] = {{na.x, na.y, na.z},
                                 {nb.x, nb.y, nb.z},
                                 {(double(na.x) + nb.x) / 2, (double(na.y) + nb.y) / 2, (double(na.z) + nb.z) / 2}};
    for (int g : candidates) {
        const SurfacePolygon poly = PolygonOfFacet(g);
        if (poly.pts.empty())
            continue;
        bool on = true;
        for (const double* q : points)
            on = on && std::fabs(poly.n[0] * q[0] + poly.n[1] * q[1] + poly.n[2] * q[2] + poly.d) <= 4 * flBoolEps &&
                 InPolygon(poly, q, 4 * flBoolEps) != 0;
        if (on)
            out.push_back(g);
    }
    return !out.empty();
}

// Decides on which side of the other object a piece lies from one of its
// cut edges: the direction from the edge into the piece, within its plane,
// against the own normal of a facet of the other object through the edge (in
// front: kept). A piece lying over a facet of the other object in one plane
// is a contact instead: facing the same way the first object's copy stays
// and the second's goes; facing away both go. 1 when decided.
bool ClassifyAtCutEdge(int piece, int object, const std::vector<int>& v, int slot, int* expected)
{
    const int n = int(v.size());
    const int a = v[size_t(slot)], b = v[size_t((slot + 1) % n)];
    std::vector<int> tests;
    if (!TestFacets(a, b, object, tests))
        return false;
    const BoolFacet* P = BoolFacet_Get(piece);
    const int planeP = BoolPlane_FindCoplanar(P->plane);
    double np[3];
    Numerics_FacetNormal(piece, np);
    const BoolNode &na = pBoolNode[a], &nb = pBoolNode[b];
    const double e[3] = {double(nb.x) - na.x, double(nb.y) - na.y, double(nb.z) - na.z};
    // Into the piece: to the left of the edge, seen along the piece's normal.
    const double d[3] = {np[1] * e[2] - np[2] * e[1], np[2] * e[0] - np[0] * e[2], np[0] * e[1] - np[1] * e[0]};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (!(len > 0))
        return false;
    for (int g : tests) {
        if (BoolPlane_FindCoplanar(BoolFacet_Get(g)->plane) != planeP)
            continue;
        // A point just inside the piece beside the middle of the edge.
        const double step = std::fmin(0.25 * len, std::fmax(1e-3 * len, 100 * flBoolEps)) / len;
        const double inner[3] = {(double(na.x) + nb.x) / 2 + d[0] * step, (double(na.y) + nb.y) / 2 + d[1] * step,
                                 (double(na.z) + nb.z) / 2 + d[2] * step};
        if (InPolygon(PolygonOfFacet(g), inner, flBoolEps) == 1) {
            *expected = BoolFacet_Get(g)->planeSide != P->planeSide ? 0 : (object == 0 ? 1 : 0);
            return true;
        }
    }
    // The facets of the other object through the edge: one with the edge
    // inside it decides alone (in front of it: kept); two meeting along the
    // edge bound a wedge of the other object's front side, and the piece is
    // kept when its direction runs inside the wedge.
    const double el = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    const double eu[3] = {e[0] / el, e[1] / el, e[2] / el};
    const double du[3] = {d[0] / len, d[1] / len, d[2] / len};
    struct Side {
        double n[3];
        double t[3];  // into the facet, across the edge; zero when the edge is inside it
        bool onBorder;
    };
    std::vector<Side> sides;
    for (int g : tests) {
        if (BoolPlane_FindCoplanar(BoolFacet_Get(g)->plane) == planeP)
            continue;
        Side sd{};
        Numerics_FacetNormal(g, sd.n);
        // Along one of its own border edges, the facet lies to the left of
        // that edge's running direction.
        const std::vector<int> gv = Vertices(g);
        for (size_t i = 0; i < gv.size() && !sd.onBorder; i++) {
            const BoolNode &p = pBoolNode[gv[i]], &q = pBoolNode[gv[(i + 1) % gv.size()]];
            const double r[3] = {double(q.x) - p.x, double(q.y) - p.y, double(q.z) - p.z};
            const double rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            if (!(rl > 0))
                continue;
            const double cr[3] = {r[1] * eu[2] - r[2] * eu[1], r[2] * eu[0] - r[0] * eu[2],
                                  r[0] * eu[1] - r[1] * eu[0]};
            if (std::sqrt(cr[0] * cr[0] + cr[1] * cr[1] + cr[2] * cr[2]) / rl > 1e-6)
                continue;  // not along the cut edge
            const double m[3] = {(double(na.x) + nb.x) / 2 - p.x, (double(na.y) + nb.y) / 2 - p.y,
                                 (double(na.z) + nb.z) / 2 - p.z};
            const double along = (m[0] * r[0] + m[1] * r[1] + m[2] * r[2]) / rl;
            const double off[3] = {m[0] - along * r[0] / rl, m[1] - along * r[1] / rl, m[2] - along * r[2] / rl};
            if (along < -flBoolEps || along > rl + flBoolEps ||
                std::sqrt(off[0] * off[0] + off[1] * off[1] + off[2] * off[2]) > flBoolEps)
                continue;
            sd.t[0] = (sd.n[1] * r[2] - sd.n[2] * r[1]) / rl;
            sd.t[1] = (sd.n[2] * r[0] - sd.n[0] * r[2]) / rl;
            sd.t[2] = (sd.n[0] * r[1] - sd.n[1] * r[0]) / rl;
            sd.onBorder = true;
        }
        sides.push_back(sd);
    }
    auto dot = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    for (const Side& sd : sides)
        if (!sd.onBorder) {
            const double c = dot(du, sd.n);
            if (std::fabs(c) < 2e-5)
                return false;
            *expected = c > 0 ? 1 : 0;
            return true;
        }
    if (sides.size() == 1) {
        const double c = dot(du, sides[0].n);
        if (std::fabs(c) < 2e-5)
            return false;
        *expected = c > 0 ? 1 : 0;
        return true;
    }
    if (sides.size() < 2)
        return false;
    // Angles about the edge, from the first facet's direction.
    const Side &s1 = sides[0], &s2 = sides[1];
    const double y[3] = {eu[1] * s1.t[2] - eu[2] * s1.t[1], eu[2] * s1.t[0] - eu[0] * s1.t[2],
                         eu[0] * s1.t[1] - eu[1] * s1.t[0]};
    auto angle = [&](const double* w) {
        const double a = std::atan2(dot(w, y), dot(w, s1.t));
        return a < 0 ? a + 2 * 3.14159265358979323846 : a;
    };
    const double a2 = angle(s2.t), ad = angle(du);
    const double margin = 2e-5;
    if (ad < margin || std::fabs(ad - a2) < margin || ad > 2 * 3.14159265358979323846 - margin)
        return false;
    const bool firstSide = dot(s1.n, y) > 0;  // the front side turns from the first facet towards +y
    const bool between = ad < a2;
    *expected = between == firstSide ? 1 : 0;
    return true;
}

}  // namespace

void Genere_ClassifyPiece(int piece)
{
    const int object = ObjectOfFacet(piece);
    const int n = BoolFacet_Get(piece)->nEdge;
    const std::vector<int> v = Vertices(piece);
    int expected = 1;
    bool classified = false;
    // Its cut edges, the first one after a plain edge first. Each piece is
    // placed from its own geometry: across a cut where the other object only
    // touches, both neighbours lie on the same side.
    int first = 0;
    for (int i = 0; i < n; i++)
        if (pBoolEdge[BoolFacet_Get(piece)->edge[i]].cutKind != 0 &&
            pBoolEdge[BoolFacet_Get(piece)->edge[(i + n - 1) % n]].cutKind == 0) {
            first = i;
            break;
        }
    for (int k = 0; k < n && !classified; k++) {
        const int slot = (first + k) % n;
        if (pBoolEdge[BoolFacet_Get(piece)->edge[slot]].cutKind != 0)
            classified = ClassifyAtCutEdge(piece, object, v, slot, &expected);
    }
    BoolFacet* P = BoolFacet_Get(piece);
    P->side = expected == 0 ? 1 : 0;
    P->planeDone = classified ? 1 : 0;
}

namespace {

// Pieces left unclassified take the opposite of a classified neighbour
// across a cut edge, until nothing changes.
void SettleUnclassified(void)
{
    for (bool changed = true; changed && !Failed();) {
        changed = false;
        for (int h = iBoundaryIndex + 1; h <= iNbBoolFacet && !Failed(); h++) {
            if (!IsPiece(h) || !BoolFacet_Get(h)->planeDone)
                continue;
            const BoolFacet* p = BoolFacet_Get(h);
            for (int i = 0; i < p->nEdge; i++) {
                const int e = BoolFacet_Get(h)->edge[i];
                if (pBoolEdge[e].cutKind != 1)
                    continue;
                const int q = OtherSide(e, h);
                if (IsPiece(q) && !BoolFacet_Get(q)->planeDone) {
                    BoolFacet_Get(q)->side = 1 - BoolFacet_Get(h)->side;
                    BoolFacet_Get(q)->planeDone = 1;
                    changed = true;
                }
            }
        }
    }
}

// ---- 7, 8. flood and weld ----------------------------------------------------------------------------------

void Flood(void)
{
    std::vector<uint8_t> seen(size_t(iNbBoolFacet) + 1, 0);
    for (int h = 1; h <= iNbBoolFacet; h++) {
        if (!Live(h) || BoolFacet_Get(h)->side != 1 || seen[size_t(h)])
            continue;
        std::vector<int> stack{h};
        seen[size_t(h)] = 1;
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            BoolFacet* F = BoolFacet_Get(f);
            if (iBoolAction != BOOL_SYM_DIFFERENCE)
                F->done = 1;
            for (int i = 0; i < BoolFacet_Get(f)->nEdge; i++) {
                const int e = BoolFacet_Get(f)->edge[i];
                if (pBoolEdge[e].cutKind != 0)
                    continue;
                const int g = OtherSide(e, f);
                if (!g || g == f || !Live(g) || seen[size_t(g)])
                    continue;
                BoolFacet* G = BoolFacet_Get(g);
                if (G->side != 0)
                    continue;
                G->side = 1;
                seen[size_t(g)] = 1;
                stack.push_back(g);
            }
        }
    }
}

// Re-points a live facet's edges onto the nodes that the result uses at the
// cut points: choose(cut) gives the node for that facet.
template <typename Choose> void Renode(int facet, Choose&& choose)
{
    const std::vector<int> v = Vertices(facet);
    const int n = int(v.size());
    for (int i = 0; i < n && !Failed(); i++) {
        const int a = v[size_t(i)], b = v[size_t((i + 1) % n)];
        const int ca = BoolCut_Existing(a), cb = BoolCut_Existing(b);
        const int na = ca > 0 ? choose(ca) : a, nb = cb > 0 ? choose(cb) : b;
        const int old = BoolFacet_Get(facet)->edge[i];
        if ((na == a && nb == b) || na == nb)
            continue;
        const int e = BoolEdge_Get(na, nb);
        if (!e)
            return;
        pBoolEdge[e].cutKind = pBoolEdge[old].cutKind;
        pBoolEdge[e].flags = pBoolEdge[old].flags;
        BoolFacet_Get(facet)->edge[i] = static_cast<int16_t>(e);
    }
}

}  // namespace

int Genere_ObjectOf(int facet) { return ObjectOfFacet(facet); }

void Genere_SetObject(int facet, int object)
{
    GrowObjects();
    objectOf[size_t(facet)] = static_cast<int8_t>(object);
}

void Genere_BuildResult(void)
{
    iLastOriginal = iNbBoolFacet;
    objectOf.assign(size_t(iNbBoolFacet) + 256, 0);
    for (int h = iLastFacetA + 1; h <= iNbBoolFacet; h++)
        objectOf[size_t(h)] = 1;
    CloseOpenLines();
    if (Failed())
        return;
    PruneDanglingLines();
    std::vector<int> queue;
    SideNodesAndCutEdges(queue);
    if (Failed() || iBoolAction == BOOL_PROFILE)
        return;

    // Parts of either operand that no split reaches are placed now, against
    // the other operand as it was entered.
    struct Untouched {
        int root, object;
        bool behind;
    };
    std::vector<Untouched> untouched;
    if (iBoolAction != BOOL_NO_OPERATION) {
        for (int object = 0; object < 2; object++) {
            const int16_t* roots = object == 0 ? pBoolFacetListA : pBoolFacetListB;
            const int count = object == 0 ? iNbBoolFacetA : iNbBoolFacetB;
            std::vector<SurfacePolygon> other;
            for (int i = 0; i < count; i++) {
                if (!pBoolBox[roots[i]].parent)
                    continue;
                if (other.empty())
                    other = PolygonsOf(1 - object);
                untouched.push_back({roots[i], object, PartBehindOther(roots[i], object, other)});
            }
        }
    }

    iBoundaryIndex = iNbBoolFacet;
    for (size_t i = queue.size(); i-- > 0 && !Failed();) {
        Split_Facet(queue[i]);
        if (!Failed())
            BoolFacet_Get(queue[i])->done = 1;
    }
    if (Failed())
        return;
    SettleUnclassified();

    // Whole parts.
    const int action = iBoolAction;
    if (action == BOOL_ENVELOPE_SWAPPED || action == BOOL_INV_ENVELOPE_SWAPPED)
        for (int i = 0; i < iNbBoolFacetA; i++)
            Genere_MarkBoxTree(pBoolFacetListA[i]);
    if (action == BOOL_ENVELOPE || action == BOOL_INV_ENVELOPE)
        for (int i = 0; i < iNbBoolFacetB; i++)
            Genere_MarkBoxTree(pBoolFacetListB[i]);
    for (const Untouched& u : untouched)
        if (u.behind) {
            const int f = FirstFacetUnder(u.root);
            if (f)
                BoolFacet_Get(f)->side = 1;
        }

    Flood();

    if (action == BOOL_SYM_DIFFERENCE) {
        // Two shells that share no node: the first object's outside with the
        // second's inside on one set of nodes, the rest on the other.
        for (int h = 1; h <= iNbBoolFacet && !Failed(); h++)
            if (Live(h)) {
                const bool first = (ObjectOfFacet(h) == 0) == (BoolFacet_Get(h)->side == 1);
                Renode(h, [&](int cut) { return first ? pBoolCut[cut].nodeA : pBoolCut[cut].nodeB; });
            }
    } else {
        for (int h = 1; h <= iNbBoolFacet && !Failed(); h++)
            if (Live(h))
                Renode(h, [](int cut) { return int(pBoolCut[cut].nodeA); });
    }
}
