// Constructions on circles given by clicks, in the plane of the current
// view: the fillet arc between two segments, the meeting points of two
// circles or of a circle and a line, and tangents. Every node made lies on
// the grid of that plane; distances and angles are measured in the plane.
#include "tools/circletools.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/facet.h"
#include "model/geom.h"
#include "model/modelview.h"
#include "model/selection.h"
#include "model/utils.h"
#include "model/vector.h"
#include "sdk/velmora_model.h"

#include "views/grid.h"
#include "views/pick.h"

#include "tools/arcbuilder.h"
#include "tools/handlerframe.h"
#include "tools/shapestrings.h"

float flCongeRadius = 1.0f;
int iCongeNbVertex = 20;
int bCongeInward = 0;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

struct P2 {
    double u, v;
};

P2 operator+(P2 a, P2 b) { return {a.u + b.u, a.v + b.v}; }
P2 operator-(P2 a, P2 b) { return {a.u - b.u, a.v - b.v}; }
P2 operator*(P2 a, double k) { return {a.u * k, a.v * k}; }
double Cross(P2 a, P2 b) { return a.u * b.v - a.v * b.u; }
double Length(P2 a) { return std::hypot(a.u, a.v); }
bool Finite(P2 a) { return std::isfinite(a.u) && std::isfinite(a.v); }

// The plane of the view, its axes and the altitude of its grid.
struct Plane {
    int index = -1, u = 0, v = 1, w = 2;
    float altitude = 0.0f;

    // False, after the error signal, when the view has no plane.
    bool Take()
    {
        index = Draw_ViewPlane();
        if (index < 0 || index > 2) {
            ErrorBeep(0, __FILE__, __LINE__);
            return false;
        }
        Draw_PlaneAxes(index, &u, &v, &w);
        altitude = flGridAltitude[index];
        return true;
    }
    P2 Of(const ClickPoint& p) const
    {
        const float* c = &p.x;
        return {c[u], c[v]};
    }
    void To3(P2 p, float* out) const
    {
        out[u] = static_cast<float>(p.u);
        out[v] = static_cast<float>(p.v);
        out[w] = altitude;
    }
};

// A message of the tools, after the error signal.
void Warn(int id)
{
    ErrorBeep(0, __FILE__, __LINE__);
    MessageBox(Utils_GetBoxOwner(), LS(id), LS(25190), MB_ICONEXCLAMATION | MB_OK);
}

int NodeAt(HandlerFrame& f, const Plane& plane, P2 p)
{
    float q[3];
    plane.To3(p, q);
    return f.NewNode(q[0], q[1], q[2]);
}

// The two meeting points of the circle (a, ra) with the circle (b, rb), in
// the plane; false when they do not meet.
bool MeetingPoints(const Plane& plane, P2 a, double ra, P2 b, double rb, P2* p1, P2* p2)
{
    float a3[3], b3[3], o1[3], o2[3];
    plane.To3(a, a3);
    plane.To3(b, b3);
    if (!Math_IntersectCirclesInWorkPlane(a3[0], a3[1], a3[2], b3[0], b3[1], b3[2], static_cast<float>(rb),
                                          static_cast<float>(ra), o1, o2))
        return false;
    *p1 = {o1[plane.u], o1[plane.v]};
    *p2 = {o2[plane.u], o2[plane.v]};
    return Finite(*p1) && Finite(*p2);
}

bool IsCurrentNode(const ClickPoint& p)
{
    return pLayerCur && p.pLayerIfCurrent == pLayerCur && Model_IsValidNodeIndex(pLayerCur, p.iNode);
}

// The facets that went round the corner now follow the fillet: the chain
// goes in after the run's first node, the corner nodes leave the facet.
void FacetsFollowFillet(Layer* layer, int a1, int a2, int b1, int b2, const std::vector<int>& chain)
{
    const bool shared = a2 == b2;
    for (int f = 0; f < layer->iNbFacet; ++f) {
        int direction = -1;
        const int at = shared ? Facet_FindNodeRun(layer, f, 3, a1, a2, b1, 0, &direction)
                              : Facet_FindNodeRun(layer, f, 4, a1, a2, b2, b1, &direction);
        if (at < 0)
            continue;
        // Forward the facet meets A1 first, backwards B1.
        const int from = direction == 1 ? a1 : b1;
        int previous = from;
        for (size_t i = 0; i < chain.size(); ++i) {
            const int node = direction == 1 ? chain[i] : chain[chain.size() - 1 - i];
            if (!Facet_InsertNodeAfter(&layer->pFacet[f], previous, node))
                break;
            previous = node;
        }
        std::vector<int> map(static_cast<size_t>(layer->iNbNode));
        for (int k = 0; k < layer->iNbNode; ++k)
            map[size_t(k)] = k;
        map[size_t(a2)] = NODE_NONE;
        map[size_t(b2)] = NODE_NONE;
        Facet_RemapNodes(layer, map.data(), f);
    }
    layer->uFlags |= LAYER_FACETS_CHANGED;
}

}  // namespace

int Interactive_Fillet(const Script*)
{
    if (iNbPickPoint < 5 || !pLayerCur)
        return 1;
    Plane plane;
    if (!plane.Take())
        return 1;
    const ClickPoint A1 = PickedFromEnd(5);
    const ClickPoint A2 = PickedFromEnd(4);
    const ClickPoint B1 = PickedFromEnd(3);
    const ClickPoint B2 = PickedFromEnd(2);
    const ClickPoint S = PickedFromEnd(1);
    const double R = flCongeRadius;
    const int W = iCongeNbVertex;
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    Selection_Free(nullptr);
    const P2 a1 = plane.Of(A1), a2 = plane.Of(A2), b1 = plane.Of(B1), b2 = plane.Of(B2), s = plane.Of(S);
    const P2 da = a2 - a1, db = b2 - b1;
    const double la = Length(da), lb = Length(db);
    if (!(la > 0.0) || !(lb > 0.0) || Cross(da, db) == 0.0) {
        Warn(STR_FILLET_PARALLEL);
        return 1;
    }
    if (!(R > 0.0) || W < 2 || !std::isfinite(R)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    // Unit normals of the two lines towards the side point; a side point on
    // a line takes the left of that line.
    auto towards = [&](P2 a, P2 d, double l) {
        P2 n{-d.v / l, d.u / l};
        if (Cross(d, s - a) < 0)
            n = n * -1.0;
        return n;
    };
    const P2 na = towards(a1, da, la), nb = towards(b1, db, lb);
    // Where the two lines moved by R towards the side point cross.
    const P2 pa = a1 + na * R, pb = b1 + nb * R;
    const double t = Cross(pb - pa, db) / Cross(da, db);
    const P2 O = pa + da * t;
    const P2 ta = O - na * R, tb = O - nb * R;
    if (!Finite(O) || !Finite(ta) || !Finite(tb)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    auto angle01 = [](double x) { return x < 0 ? x + kTwoPi : x; };
    const double angleA = angle01(std::atan2(ta.v - O.v, ta.u - O.u));
    const double angleB = angle01(std::atan2(tb.v - O.v, tb.u - O.u));
    const double diff = std::fabs(angleA - angleB);
    double start, sweep;
    if (diff < kTwoPi / 2) {
        start = std::min(angleA, angleB);
        sweep = diff;
    } else {
        start = std::max(angleA, angleB);
        sweep = kTwoPi - diff;
    }
    if (bCongeInward == 1) {
        start += sweep;
        sweep = kTwoPi - sweep;
    }
    Layer* layer = pLayerCur;
    std::vector<int> inner;
    if (W >= 3) {
        const double step = sweep / (W - 1);
        inner.resize(static_cast<size_t>(W - 2));
        float centre[3];
        plane.To3(O, centre);
        const int made =
            Cercle_BuildArc(layer, static_cast<float>((start + step) * kRadToDeg),
                            static_cast<float>((sweep - 2 * step) * kRadToDeg), W - 2, static_cast<float>(R), 0.0f,
                            0.0f, centre[0], centre[1], centre[2], 0.0f, 0.0f, 0.0f, 0, inner.data());
        if (made != W - 2)
            return 0;
    }
    const int nta = NodeAt(f, plane, ta);
    const int ntb = nta < 0 ? -1 : NodeAt(f, plane, tb);
    if (ntb < 0)
        return 0;
    // The two segments are trimmed or stretched to their tangent points from
    // their first picked end.
    const bool aNodes = IsCurrentNode(A1) && IsCurrentNode(A2);
    const bool bNodes = IsCurrentNode(B1) && IsCurrentNode(B2);
    if (aNodes)
        Vector_Delete(layer, A1.iNode, A2.iNode, 0);
    if (bNodes)
        Vector_Delete(layer, B1.iNode, B2.iNode, 0);
    // Ends that are no nodes of the layer get one, which joins the new figure.
    auto end = [&](const ClickPoint& p) { return IsCurrentNode(p) ? p.iNode : f.NewNode(p.x, p.y, p.z); };
    const int na1 = end(A1);
    const int nb1 = na1 < 0 ? -1 : end(B1);
    if (nb1 < 0)
        return 0;
    f.Segment(na1, nta);
    f.Segment(nb1, ntb);
    std::vector<int> chain{nta};
    if (W == 2) {
        f.Segment(nta, ntb);
    } else {
        const Node& first = layer->pNode[inner.front()];
        const Node& last = layer->pNode[inner.back()];
        auto d2 = [&](const Node& n) {
            const float* c = &n.x;
            return std::hypot(c[plane.u] - ta.u, c[plane.v] - ta.v);
        };
        if (d2(last) < d2(first))
            std::reverse(inner.begin(), inner.end());
        f.Segment(nta, inner.front());
        f.Segment(inner.back(), ntb);
        chain.insert(chain.end(), inner.begin(), inner.end());
    }
    chain.push_back(ntb);
    if (aNodes && bNodes)
        FacetsFollowFillet(layer, A1.iNode, A2.iNode, B1.iNode, B2.iNode, chain);
    return 1;
}

int Interactive_CircleCircleIntersections(const Script*)
{
    if (iNbPickPoint < 4 || !pLayerCur)
        return 1;
    Plane plane;
    if (!plane.Take())
        return 1;
    const P2 c1 = plane.Of(PickedFromEnd(4)), p1 = plane.Of(PickedFromEnd(3));
    const P2 c2 = plane.Of(PickedFromEnd(2)), p2 = plane.Of(PickedFromEnd(1));
    const double r1 = Length(p1 - c1), r2 = Length(p2 - c2), d = Length(c2 - c1);
    P2 x1, x2;
    if (!(r1 > 0 && r2 > 0 && d > 0 && d < r1 + r2 && r1 < r2 + d && r2 < r1 + d) ||
        !MeetingPoints(plane, c2, r2, c1, r1, &x1, &x2)) {
        Warn(STR_NO_CIRCLES_CROSSING);
        return 1;
    }
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    return NodeAt(f, plane, x1) >= 0 && NodeAt(f, plane, x2) >= 0 ? 1 : 0;
}

int Interactive_CircleLineIntersections(const Script*)
{
    if (iNbPickPoint < 4 || !pLayerCur)
        return 1;
    Plane plane;
    if (!plane.Take())
        return 1;
    const P2 c = plane.Of(PickedFromEnd(4)), p = plane.Of(PickedFromEnd(3));
    const P2 l1 = plane.Of(PickedFromEnd(2)), l2 = plane.Of(PickedFromEnd(1));
    const double r = Length(p - c);
    const double du = l1.u - l2.u, dv = l2.v - l1.v;
    const double rho = std::hypot(du, dv);
    // The circle meets the line where dv cos a + du sin a = -t; a line that
    // is a point or a circle without radius meets nothing.
    const double t = r > 0 ? (l1.v * l2.u - l1.u * l2.v + du * c.v + dv * c.u) / r : 0.0;
    const double q = du * du + dv * dv - t * t;
    if (!(r > 0) || !(rho > 0) || !(q >= 0) || !std::isfinite(q)) {
        Warn(STR_NO_LINE_CROSSING);
        return 1;
    }
    const double phi = std::atan2(du, dv);
    const double half = std::acos(std::clamp(-t / rho, -1.0, 1.0));
    const P2 x1 = c + P2{std::cos(phi + half), std::sin(phi + half)} * r;
    const P2 x2 = c + P2{std::cos(phi - half), std::sin(phi - half)} * r;
    if (!Finite(x1) || !Finite(x2)) {
        Warn(STR_NO_LINE_CROSSING);
        return 1;
    }
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    return NodeAt(f, plane, x1) >= 0 && NodeAt(f, plane, x2) >= 0 ? 1 : 0;
}

int Interactive_TangentsToCircle(const Script*)
{
    if (iNbPickPoint < 3 || !pLayerCur)
        return 1;
    Plane plane;
    if (!plane.Take())
        return 1;
    const P2 c = plane.Of(PickedFromEnd(3)), p = plane.Of(PickedFromEnd(2));
    const ClickPoint Q = PickedFromEnd(1);
    const P2 q = plane.Of(Q);
    const double r = Length(p - c), d = Length(q - c);
    P2 x1, x2;
    if (!(r > 0) || !(d > r) || !MeetingPoints(plane, c, r, q, std::sqrt(d * d - r * r), &x1, &x2)) {
        Warn(STR_NO_TANGENT);
        return 1;
    }
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    const int n1 = NodeAt(f, plane, x1);
    const int n2 = n1 < 0 ? -1 : NodeAt(f, plane, x2);
    if (n2 < 0)
        return 0;
    if (IsCurrentNode(Q)) {
        f.Segment(n1, Q.iNode);
        f.Segment(n2, Q.iNode);
    }
    return 1;
}

int Interactive_TangentsToTwoCircles(const Script*)
{
    if (iNbPickPoint < 4 || !pLayerCur)
        return 1;
    Plane plane;
    if (!plane.Take())
        return 1;
    P2 cb = plane.Of(PickedFromEnd(4)), cs = plane.Of(PickedFromEnd(2));
    double R = Length(plane.Of(PickedFromEnd(3)) - cb), r = Length(plane.Of(PickedFromEnd(1)) - cs);
    if (r > R) {
        std::swap(cb, cs);
        std::swap(R, r);
    }
    const double d = Length(cs - cb);
    if (!(r > 0) || !(d + r > R) || !std::isfinite(d + R)) {
        Warn(STR_CIRCLES_IMPOSSIBLE);
        return 1;
    }
    const P2 axis = cb - cs;
    // Two tangents, each the pair (point on the small circle, point on the big one).
    struct Pair {
        P2 s, b;
    };
    std::vector<Pair> pairs;
    bool ok = true;
    if (d > R + r) {
        // Crossing tangents go through the inner centre of similitude.
        const P2 m = cs + axis * (r / (R + r));
        const double dmb = R * d / (R + r), dms = r * d / (R + r);
        P2 b1, b2, s1, s2;
        ok = MeetingPoints(plane, cb, R, m, std::sqrt(dmb * dmb - R * R), &b1, &b2) &&
             MeetingPoints(plane, cs, r, m, std::sqrt(dms * dms - r * r), &s1, &s2);
        if (ok) {
            // A crossing tangent runs from one side of the axis to the other.
            const bool sameSide = (Cross(axis, s1 - cs) > 0) == (Cross(axis, b1 - cs) > 0);
            pairs.push_back({s1, sameSide ? b2 : b1});
            pairs.push_back({s2, sameSide ? b1 : b2});
        }
    }
    const double l2 = d * d - (R - r) * (R - r);
    P2 s1, s2, b1, b2;
    ok = ok && MeetingPoints(plane, cs, r, cb, std::sqrt(R * R + l2), &s1, &s2) &&
         MeetingPoints(plane, cb, R, cs, std::sqrt(r * r + l2), &b1, &b2);
    if (!ok) {
        Warn(STR_CIRCLES_IMPOSSIBLE);
        return 1;
    }
    // An outer tangent stays on one side of the axis.
    const bool sameSide = (Cross(axis, s1 - cs) > 0) == (Cross(axis, b1 - cs) > 0);
    pairs.push_back({s1, sameSide ? b1 : b2});
    pairs.push_back({s2, sameSide ? b2 : b1});
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    for (const Pair& pair : pairs) {
        const int ns = NodeAt(f, plane, pair.s);
        const int nb = ns < 0 ? -1 : NodeAt(f, plane, pair.b);
        if (nb < 0)
            return 0;
        f.Segment(ns, nb);
    }
    return 1;
}
