// Contours of split facets: a hole is joined to the contour around it by a
// bridge to the nearest visible vertex, so that every region is one closed
// contour; contours are then cut into convex regions by diagonals from
// their reflex corners. Bridges and diagonals are virtual edges: facet
// borders without a segment in the result. Both searches are bounded and
// report failure with a code instead of going on.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "booleen/engine.h"
#include "booleen/split.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct P2 {
    double u, v;
};

P2 At(int node, const Projection& pr)
{
    const BoolNode& n = pBoolNode[node];
    const double c[3] = {n.x, n.y, n.z};
    // Mirrored when needed, so that the region is always on the left.
    return {c[pr.u], c[pr.v] * pr.orientation};
}

double Angle(P2 from, P2 to) { return std::atan2(to.v - from.v, to.u - from.u); }

double Turn(double a) { return a < 0 ? a + 2 * kPi : a; }

double Orient(P2 a, P2 b, P2 c) { return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u); }

// The angle of the region at vertex i, and whether the direction to w lies
// strictly inside it.
double CornerSpan(const Contour& c, size_t i, const Projection& pr)
{
    const size_t n = c.verts.size();
    const P2 cur = At(c.verts[i], pr);
    const double toNext = Angle(cur, At(c.verts[(i + 1) % n], pr));
    const double toPrev = Angle(cur, At(c.verts[(i + n - 1) % n], pr));
    const double span = Turn(std::fmod(toPrev - toNext + 4 * kPi, 2 * kPi));
    return span == 0 ? 2 * kPi : span;
}

bool InsideCorner(const Contour& c, size_t i, int w, const Projection& pr)
{
    const size_t n = c.verts.size();
    const P2 cur = At(c.verts[i], pr);
    const double toNext = Angle(cur, At(c.verts[(i + 1) % n], pr));
    const double d = std::fmod(Angle(cur, At(w, pr)) - toNext + 4 * kPi, 2 * kPi);
    const double span = CornerSpan(c, i, pr);
    return d > 1e-9 && d < span - 1e-9;
}

struct Segment {
    int a, b;
};

// Whether p-q crosses (or touches) the segment; segments sharing a node do not.
bool Crosses(int p, int q, const Segment& s, const Projection& pr)
{
    if (s.a == p || s.a == q || s.b == p || s.b == q)
        return false;
    const P2 A = At(p, pr), B = At(q, pr), C = At(s.a, pr), D = At(s.b, pr);
    const double scale = std::fabs(B.u - A.u) + std::fabs(B.v - A.v) + std::fabs(D.u - C.u) + std::fabs(D.v - C.v);
    const double eps = 1e-12 * scale * scale;
    const double d1 = Orient(A, B, C), d2 = Orient(A, B, D), d3 = Orient(C, D, A), d4 = Orient(C, D, B);
    if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) && ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps)))
        return true;
    // Touching within the tolerance counts as a crossing: the bridge or
    // diagonal would run along or through another edge.
    auto onSegment = [&](P2 x, P2 s0, P2 s1, double d) {
        return std::fabs(d) <= eps && std::fmin(s0.u, s1.u) - 1e-12 <= x.u && x.u <= std::fmax(s0.u, s1.u) + 1e-12 &&
               std::fmin(s0.v, s1.v) - 1e-12 <= x.v && x.v <= std::fmax(s0.v, s1.v) + 1e-12;
    };
    return onSegment(C, A, B, d1) || onSegment(D, A, B, d2) || onSegment(A, C, D, d3) || onSegment(B, C, D, d4);
}

void AddSegments(std::vector<Segment>& out, const Contour& c)
{
    for (size_t i = 0; i < c.verts.size(); i++)
        out.push_back({c.verts[i], c.verts[(i + 1) % c.verts.size()]});
}

bool Clear(int p, int q, const std::vector<Segment>& obstacles, const Projection& pr)
{
    for (const Segment& s : obstacles)
        if (Crosses(p, q, s, pr))
            return false;
    return true;
}

double Dist2(int a, int b, const Projection& pr)
{
    const P2 p = At(a, pr), q = At(b, pr);
    return (p.u - q.u) * (p.u - q.u) + (p.v - q.v) * (p.v - q.v);
}

int VirtualEdge(int a, int b)
{
    const int e = BoolEdge_Get(a, b);
    if (e)
        pBoolEdge[e].flags = 0xC000;
    return e;
}

// Cuts contour c along the diagonal between its vertices i and j (i < j).
void CutAlong(const Contour& c, size_t i, size_t j, int diagonal, Contour* first, Contour* second)
{
    const size_t n = c.verts.size();
    first->label = c.label;
    second->label = 0;
    first->verts.clear();
    first->edges.clear();
    second->verts.clear();
    second->edges.clear();
    for (size_t k = i; k != j; k = (k + 1) % n) {
        first->verts.push_back(c.verts[k]);
        first->edges.push_back(c.edges[k]);
    }
    first->verts.push_back(c.verts[j]);
    first->edges.push_back(diagonal);
    for (size_t k = j; k != i; k = (k + 1) % n) {
        second->verts.push_back(c.verts[k]);
        second->edges.push_back(c.edges[k]);
    }
    second->verts.push_back(c.verts[i]);
    second->edges.push_back(diagonal);
}

void GiveUp(int facet)
{
    // The facet being split is shown and written alone as the report.
    if (facet > 0) {
        BoolDebug_ShowFacet(facet, 12);
        iBoolRemoved = facet;
        BoolFacet_Get(facet)->self = 0;
        BoolFacet_Get(facet)->done = 0;
        Bool_OutRemoved();
        BoolFacet_Get(facet)->done = 1;
    }
    if (iBoolResult == BOOL_OK)
        iBoolResult = BOOL_ERR_SELF_CROSSING;
}

}  // namespace

int Triangu_BridgeHoles(std::vector<Contour>& outer, std::vector<Contour>& holes, const Projection& pr)
{
    std::vector<Segment> obstacles;
    for (const Contour& c : outer)
        AddSegments(obstacles, c);
    for (const Contour& c : holes)
        AddSegments(obstacles, c);
    // The holes furthest along u first: the ones beyond them are already
    // part of the contour they are bridged to. A hole that sees no vertex
    // yet waits for the others; a whole round without a bridge gives up.
    auto maxU = [&](const Contour& c) {
        double m = -1e300;
        for (int v : c.verts)
            m = std::fmax(m, At(v, pr).u);
        return m;
    };
    std::stable_sort(holes.begin(), holes.end(), [&](const Contour& a, const Contour& b) { return maxU(a) > maxU(b); });
    size_t waiting = 0;
    while (!holes.empty()) {
        const Contour H = holes.front();
        holes.erase(holes.begin());
        // Every pair of an outer vertex and a hole vertex, nearest first: the
        // search ends with them.
        struct Candidate {
            double d2;
            size_t target, i, j;
        };
        std::vector<Candidate> candidates;
        for (size_t t = 0; t < outer.size(); t++)
            for (size_t i = 0; i < outer[t].verts.size(); i++)
                for (size_t j = 0; j < H.verts.size(); j++)
                    if (outer[t].verts[i] != H.verts[j])
                        candidates.push_back({Dist2(outer[t].verts[i], H.verts[j], pr), t, i, j});
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.d2 < b.d2; });
        bool bridged = false;
        for (const Candidate& k : candidates) {
            const Contour& T = outer[k.target];
            const int p = T.verts[k.i], q = H.verts[k.j];
            if (!InsideCorner(T, k.i, q, pr) || !InsideCorner(H, k.j, p, pr) || !Clear(p, q, obstacles, pr))
                continue;
            const int bridge = VirtualEdge(p, q);
            if (!bridge)
                return 0;
            Contour joined;
            joined.label = T.label;
            for (size_t m = 0; m < k.i; m++) {
                joined.verts.push_back(T.verts[m]);
                joined.edges.push_back(T.edges[m]);
            }
            joined.verts.push_back(p);
            joined.edges.push_back(bridge);
            const size_t h = H.verts.size();
            for (size_t m = 0; m < h; m++) {
                joined.verts.push_back(H.verts[(k.j + m) % h]);
                joined.edges.push_back(H.edges[(k.j + m) % h]);
            }
            joined.verts.push_back(q);
            joined.edges.push_back(bridge);
            for (size_t m = k.i; m < T.verts.size(); m++) {
                joined.verts.push_back(T.verts[m]);
                joined.edges.push_back(T.edges[m]);
            }
            outer[k.target] = joined;
            obstacles.push_back({p, q});
            bridged = true;
            break;
        }
        if (!bridged) {
            if (++waiting > holes.size()) {
                iBoolResult = -19;
                return 0;
            }
            holes.push_back(H);
            continue;
        }
        waiting = 0;
    }
    return 1;
}

int Triangu_SplitContour(int maximum, std::vector<Contour>& contours, const Projection& pr, int facet)
{
    if (maximum < 3)
        maximum = 3;
    std::vector<Contour> work = contours, done;
    int passes = 0;
    while (!work.empty()) {
        if (++passes > 1000 * int(contours.size() + 1) + 4 * int(work.size() + done.size())) {
            char text[32];
            std::snprintf(text, sizeof text, "%s %d", "triangu", 1324);
            MessageBox(GetFocus(), text, "boucle infinie", MB_OK);
            GiveUp(facet);
            return 0;
        }
        Contour c = work.back();
        work.pop_back();
        const size_t n = c.verts.size();
        std::vector<size_t> reflex;
        for (size_t i = 0; i < n; i++)
            if (CornerSpan(c, i, pr) > kPi + 1e-9)
                reflex.push_back(i);
        if (reflex.empty()) {
            if (int(n) <= maximum) {
                done.push_back(c);
                continue;
            }
            // A convex region with too many corners: cut off the first ones.
            const size_t j = size_t(maximum) - 1;
            const int diagonal = VirtualEdge(c.verts[0], c.verts[j]);
            if (!diagonal)
                return 0;
            Contour a, b;
            CutAlong(c, 0, j, diagonal, &a, &b);
            work.push_back(b);
            work.push_back(a);
            continue;
        }
        // A diagonal from a reflex corner, preferably one that leaves both
        // new corners there convex, the nearest first.
        bool cut = false;
        for (size_t r : reflex) {
            const int from = c.verts[r];
            size_t best = n;
            bool bestResolves = false;
            double bestD2 = 0;
            std::vector<Segment> edges;
            AddSegments(edges, c);
            for (size_t w = 0; w < n; w++) {
                const int to = c.verts[w];
                if (w == r || w == (r + 1) % n || w == (r + n - 1) % n || to == from)
                    continue;
                if (!InsideCorner(c, r, to, pr) || !InsideCorner(c, w, from, pr) || !Clear(from, to, edges, pr))
                    continue;
                const P2 o = At(from, pr);
                const double toNext = Angle(o, At(c.verts[(r + 1) % n], pr));
                const double d = std::fmod(Angle(o, At(to, pr)) - toNext + 4 * kPi, 2 * kPi);
                const bool resolves = d <= kPi + 1e-12 && CornerSpan(c, r, pr) - d <= kPi + 1e-12;
                const double d2 = Dist2(from, to, pr);
                if (best == n || (resolves && !bestResolves) || (resolves == bestResolves && d2 < bestD2)) {
                    best = w;
                    bestResolves = resolves;
                    bestD2 = d2;
                }
            }
            if (best == n)
                continue;
            const int diagonal = VirtualEdge(from, c.verts[best]);
            if (!diagonal)
                return 0;
            Contour a, b;
            CutAlong(c, std::min(r, best), std::max(r, best), diagonal, &a, &b);
            work.push_back(b);
            work.push_back(a);
            cut = true;
            break;
        }
        if (!cut) {
            // No corner can be cut: the contour crosses or touches itself.
            GiveUp(facet);
            return 0;
        }
    }
    contours = done;
    return 1;
}
