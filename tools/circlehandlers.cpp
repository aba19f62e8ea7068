// Handlers of the circle and arc tools: circles by centre and edge, edge and
// centre or diameter, circles and arcs through three points, and arcs by
// centre, start and end. The curve is a chain of nodes joined by segments in
// the current layer, with a node at its centre.
#include <cmath>
#include <vector>

#include "model/facetselect.h"
#include "model/geom.h"
#include "model/layer.h"
#include "model/utils.h"
#include "sdk/velmora_model.h"

#include "views/pick.h"
#include "views/selectiondlg.h"
#include "views/xor.h"

#include "tools/circletools.h"
#include "tools/handlerframe.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Point3 {
    float p[3];
};

bool Finite(const std::vector<Point3>& points)
{
    for (const Point3& q : points)
        for (float v : q.p)
            if (!std::isfinite(v))
                return false;
    return true;
}

int Sides() { return iNbCircleSegment < 3 ? 3 : iNbCircleSegment > 9999 ? 9999 : iNbCircleSegment; }

// Segments of an arc of `sweep` radians with n a circle: 1 + floor(sweep n /
// 2 pi). The sweep comes from angles of stored points, so a product that is a
// whole number (a quarter with 12 a circle is 3) lands a hair above or below
// it; within a millionth of a step it counts as that whole number.
int ArcSegments(double sweep, int n)
{
    const double steps = std::fabs(sweep) * n / kTwoPi;
    const double whole = std::round(steps);
    const double near = std::fabs(steps - whole) <= 1e-6 * std::fmax(1.0, whole) ? whole : std::floor(steps);
    return 1 + static_cast<int>(near);
}

// Nodes at the points, each joined to the one before, the last to the first
// when closed; then the facet the preference asks for, then the centre node.
// 0 when a node cannot be made.
int BuildChain(const std::vector<Point3>& points, bool closed, bool facet, const Point3& centre)
{
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    int first = -1, previous = -1;
    for (const Point3& q : points) {
        const int k = f.NewNode(q.p[0], q.p[1], q.p[2]);
        if (k < 0)
            return 0;
        if (previous >= 0)
            f.Segment(previous, k);
        else
            first = k;
        previous = k;
    }
    if (closed && first >= 0 && previous != first)
        f.Segment(previous, first);
    if (facet)
        Facet_AutoCreateFromSelection();
    return f.NewNode(centre.p[0], centre.p[1], centre.p[2]) >= 0 ? 1 : 0;
}

// In-plane coordinates of a picked point.
void InPlane(const ClickPoint& p, int u, int v, double* pu, double* pv)
{
    const float* c = &p.x;
    *pu = c[u];
    *pv = c[v];
}

Point3 PlanePoint(const float* centre, int u, int v, double pu, double pv)
{
    Point3 q{{centre[0], centre[1], centre[2]}};
    q.p[u] = static_cast<float>(pu);
    q.p[v] = static_cast<float>(pv);
    return q;
}

// The rubber line between the first two points goes with the tool's input.
void EraseFirstRubberLine()
{
    if (iNbPickPoint >= 3)
        Interactive_XorPolyline(&pPickPoint[iNbPickPoint - 3], 1, 2);
}

// The axes of the current view's plane; a view that is not one of the three
// planes has none to draw a circle in, and beeps.
bool ViewPlaneAxes(int* u, int* v, int* w)
{
    const int plane = Draw_ViewPlane();
    if (plane < 0 || plane > 2) {
        ErrorBeep(0, __FILE__, __LINE__);
        return false;
    }
    Draw_PlaneAxes(plane, u, v, w);
    return true;
}

}  // namespace

int Interactive_CreateCircle(const Script*)
{
    if (iNbPickPoint < 2 || !pLayerCur)
        return 1;
    int u, v, w;
    if (!ViewPlaneAxes(&u, &v, &w))
        return 1;
    const ClickPoint A = PickedFromEnd(2), B = PickedFromEnd(1);
    float centre[3], edge[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float a = (&A.x)[axis], b = (&B.x)[axis];
        if (iToolPickFlags & 0x20) {
            centre[axis] = b;
            edge[axis] = a;
        } else if (iToolPickFlags & 0x40) {
            centre[axis] = a + (b - a) / 2.0f;
            edge[axis] = a;
        } else {
            centre[axis] = a;
            edge[axis] = b;
        }
    }
    const double r = std::hypot(double(edge[u]) - centre[u], double(edge[v]) - centre[v]);
    if (!(r > 0.0) || !std::isfinite(r)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    const int n = Sides();
    std::vector<Point3> points;
    const float step = static_cast<float>(kTwoPi / n);
    float theta = 0.0f;
    for (int i = 0; i < n; ++i, theta += step)
        points.push_back(PlanePoint(centre, u, v, centre[u] + r * std::cos(theta), centre[v] + r * std::sin(theta)));
    if (!Finite(points)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    return BuildChain(points, true, true, Point3{{centre[0], centre[1], centre[2]}});
}

int Interactive_CreateCircleThreePoints(const Script*)
{
    if (iNbPickPoint < 3 || !pLayerCur)
        return 1;
    const ClickPoint P1 = PickedFromEnd(3), P2 = PickedFromEnd(2), P3 = PickedFromEnd(1);
    auto sub = [](const ClickPoint& a, const ClickPoint& b, double* d) {
        d[0] = double(a.x) - b.x;
        d[1] = double(a.y) - b.y;
        d[2] = double(a.z) - b.z;
    };
    auto dist2 = [&](const ClickPoint& a, const ClickPoint& b) {
        double d[3];
        sub(a, b, d);
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    };
    double d12[3], d13[3], d21[3], d32[3];
    sub(P1, P2, d12);
    sub(P1, P3, d13);
    sub(P2, P1, d21);
    sub(P3, P2, d32);
    const bool coincident = dist2(P1, P2) == 0.0 || dist2(P1, P3) == 0.0 || dist2(P2, P3) == 0.0;
    if (coincident ||
        Math_IsParallel(float(d12[0]), float(d12[1]), float(d12[2]), float(d13[0]), float(d13[1]), float(d13[2]))) {
        ErrorBeep(0, __FILE__, __LINE__);
        EraseFirstRubberLine();
        return 1;
    }
    // The plane of the points and a frame in it, with P1 as origin.
    double N[3] = {d21[1] * d32[2] - d21[2] * d32[1], d21[2] * d32[0] - d21[0] * d32[2],
                   d21[0] * d32[1] - d21[1] * d32[0]};
    const double len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
    double nx = N[0] / len, ny = N[1] / len, nz = N[2] / len;
    const double s = std::sqrt(ny * ny + nz * nz);
    double a, b;
    if (s != 0.0) {
        b = nz / s;
        a = -ny / s;
    } else {
        nx = nx > 0 ? -1.0 : 1.0;
        a = 0.0;
        b = 1.0;
    }
    const double e1[3] = {s, nx * a, -nx * b};
    const double e2[3] = {0.0, b, a};
    auto frame = [&](const ClickPoint& q, double* X, double* Y) {
        double d[3];
        sub(q, P1, d);
        *X = d[0] * e1[0] + d[1] * e1[1] + d[2] * e1[2];
        *Y = d[0] * e2[0] + d[1] * e2[1] + d[2] * e2[2];
    };
    double X2, Y2, X3, Y3;
    frame(P2, &X2, &Y2);
    frame(P3, &X3, &Y3);
    const double K2 = -(X2 * X2 + Y2 * Y2), K3 = -(X3 * X3 + Y3 * Y3);
    const double d = Y2 * X3 - X2 * Y3;
    const double Xc = (K2 * Y3 - K3 * Y2) / (2 * d), Yc = (X2 * K3 - K2 * X3) / (2 * d);
    const double R = std::sqrt(Xc * Xc + Yc * Yc);
    auto at = [&](double X, double Y) {
        Point3 q;
        const float* o = &P1.x;
        for (int k = 0; k < 3; ++k)
            q.p[k] = static_cast<float>(o[k] + X * e1[k] + Y * e2[k]);
        return q;
    };
    const int n = Sides();
    std::vector<Point3> points;
    bool closed = true;
    if (iToolPickFlags & 0x100) {
        auto angle = [&](double X, double Y) {
            double t = Math_Angle2DDouble(Xc, Yc, X, Y);
            while (t < 0)
                t += kTwoPi;
            return t >= kTwoPi ? t - kTwoPi : t;
        };
        const double a1 = angle(0.0, 0.0), a2 = angle(X2, Y2), a3 = angle(X3, Y3);
        // Counter-clockwise from a1 to a3 when that way passes a2, else the other way.
        auto ccw = [](double from, double to) {
            const double d = to - from;
            return d < 0 ? d + kTwoPi : d;
        };
        const double sweep = ccw(a1, a2) <= ccw(a1, a3) ? ccw(a1, a3) : ccw(a1, a3) - kTwoPi;
        const int k = ArcSegments(sweep, n);
        for (int j = 0; j <= k; ++j) {
            const double t = a1 + j * sweep / k;
            points.push_back(at(Xc + R * std::cos(t), Yc + R * std::sin(t)));
        }
        closed = false;
    } else {
        const double step = kTwoPi / n;
        for (int i = 0; i < n; ++i)
            points.push_back(at(Xc + R * std::cos(i * step), Yc + R * std::sin(i * step)));
    }
    const Point3 centre = at(Xc, Yc);
    if (!(R > 0.0) || !std::isfinite(R) || !Finite(points) || !Finite({centre})) {
        ErrorBeep(0, __FILE__, __LINE__);
        EraseFirstRubberLine();
        return 1;
    }
    const int result = BuildChain(points, closed, true, centre);
    EraseFirstRubberLine();
    return result;
}

int Interactive_CreateArcByRadius(const Script*)
{
    if (iNbPickPoint < 3 || !pLayerCur)
        return 1;
    int u, v, w;
    if (!ViewPlaneAxes(&u, &v, &w))
        return 1;
    const ClickPoint C = PickedFromEnd(3), S = PickedFromEnd(2), E = PickedFromEnd(1);
    double cu, cv, su, sv, eu, ev;
    InPlane(C, u, v, &cu, &cv);
    InPlane(S, u, v, &su, &sv);
    InPlane(E, u, v, &eu, &ev);
    const double r = std::hypot(su - cu, sv - cv);
    auto angle01 = [](double t) { return t < 0 ? t + kTwoPi : t; };
    double m = angle01(Math_Angle2DDouble(cu, cv, su, sv));
    double t = angle01(Math_Angle2DDouble(cu, cv, eu, ev));
    if ((GetKeyState(VK_SHIFT) & 0x8000) != 0)
        std::swap(m, t);
    const double sweep = t < m ? t - m + kTwoPi : t - m;
    // No radius, no end direction or no angle between start and end: no arc.
    if (!(r > 0.0) || !std::isfinite(r) || (eu == cu && ev == cv) || !(sweep > 0.0)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    const int k = ArcSegments(sweep, Sides());
    const float centre[3] = {C.x, C.y, C.z};
    std::vector<Point3> points;
    for (int j = 0; j <= k; ++j) {
        const double a = m + j * sweep / k;
        points.push_back(PlanePoint(centre, u, v, cu + r * std::cos(a), cv + r * std::sin(a)));
    }
    if (!Finite(points)) {
        ErrorBeep(0, __FILE__, __LINE__);
        return 1;
    }
    // The centre comes first here, so that the facet the script makes of
    // the selection is the sector.
    HandlerFrame f(pLayerCur);
    if (!f.open())
        return 0;
    if (f.NewNode(C.x, C.y, C.z) < 0)
        return 0;
    int previous = -1;
    for (const Point3& q : points) {
        const int node = f.NewNode(q.p[0], q.p[1], q.p[2]);
        if (node < 0)
            return 0;
        if (previous >= 0)
            f.Segment(previous, node);
        previous = node;
    }
    return 1;
}
