// Geometric routines. Points are float triples; the arithmetic runs in
// double (or long double where cancellation bites) and only results are
// stored as floats. Routines that fail write nothing, so no NaN ever
// reaches a node.
#include "model/geom.h"

#include <cmath>

#include "model/extrema.h"
#include "model/hooks.h"
#include "model/utils.h"

namespace {

// Solves small problems on points, lines, planes and circles for callers that pass loose float
// coordinates. The exported functions widen them with Make into V3, compute through the small
// helpers, and most hand the point back through Write, which refuses results that are not finite.
// Most report success as 1 and failure as 0, so outputs are to be read only after a 1. The circle
// routines work in two dimensions: Math_GetWorkPlane chooses the plane from the current view or
// grid, ToPlane drops the third coordinate and FromPlane puts it back.
constexpr double kParallelTolerance = 1e-6;
// Used against lengths, squared lengths, a distance along a normal and a determinant alike, so
// changing it shifts several limits of different scale.
constexpr double kSmall = 1e-5;
constexpr double kPi = 3.14159265359;

struct V3 {
    double x, y, z;
};

V3 Make(float x, float y, float z) { return {x, y, z}; }
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Scale(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(V3 a) { return std::sqrt(Dot(a, a)); }
bool Finite(V3 a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

bool Parallel(V3 u, V3 v)
{
    // A zero-length vector counts as parallel to everything, which lets callers reject coincident
    // points with the same test.
    double l = Length(u) * Length(v);
    if (l == 0.0)
        return true;
    // The absolute value makes opposite directions parallel too. For small angles 1 - cos is about
    // half the angle squared, so the limit of 1e-6 lies near 0.0014 radians, or 0.08 degrees.
    return 1.0 - std::fabs(Dot(u, v)) / l <= kParallelTolerance;
}

int Write(V3 p, float* x, float* y, float* z)
{
    // The three coordinates are checked together before the first is stored, so a caller's point
    // is not left half updated.
    if (!Finite(p))
        return 0;
    *x = static_cast<float>(p.x);
    *y = static_cast<float>(p.y);
    *z = static_cast<float>(p.z);
    return 1;
}

// Unit normal of the plane through a, b, c; false when they are collinear.
bool PlaneNormal(V3 a, V3 b, V3 c, V3* n)
{
    // The order of the points sets the side of the normal: (0,0,0), (1,0,0), (0,1,0) give (0,0,1),
    // and swapping two points reverses it.
    V3 ab = Sub(a, b), bc = Sub(b, c);
    if (Parallel(bc, ab))
        return false;
    V3 cr = Cross(ab, bc);
    double l = Length(cr);
    if (!(l > 0.0))
        return false;
    *n = Scale(cr, 1.0 / l);
    return true;
}

bool IntersectLinePlane(V3 a, V3 b, V3 c, V3 d, V3 e, V3* out)
{
    V3 n;
    if (!PlaneNormal(a, b, c, &n))
        return false;
    V3 de = Sub(e, d);
    // As n has unit length, this is the change in height above the plane from d to e. Near 0 the
    // line runs along the plane and the division below would be meaningless.
    double den = Dot(n, de);
    if (std::fabs(den) <= kSmall)
        return false;
    // t is not limited to 0..1, so the line is endless: with the plane z = 0, d at height 2 and e
    // at height 1, t is -2 / -1 = 2, one step beyond e.
    double t = Dot(n, Sub(a, d)) / den;
    *out = Add(d, Scale(de, t));
    return Finite(*out);
}

// In-plane components (u, v) and normal component of a point for a plane.
void ToPlane(int plane, V3 p, double* u, double* v)
{
    // Plane 1 keeps y and z, plane 2 keeps x and z, other values keep x and y. FromPlane and
    // NormalOf must use the same assignment, and the callers turn plane 3 away beforehand.
    switch (plane) {
    case 1:
        *u = p.y;
        *v = p.z;
        break;
    case 2:
        *u = p.x;
        *v = p.z;
        break;
    default:
        *u = p.x;
        *v = p.y;
        break;
    }
}

V3 FromPlane(int plane, double u, double v, double normal)
{
    switch (plane) {
    case 1: return {normal, u, v};
    case 2: return {u, normal, v};
    default: return {u, v, normal};
    }
}

double NormalOf(int plane, V3 p) { return plane == 1 ? p.x : plane == 2 ? p.y : p.z; }

}  // namespace

extern "C" {

float* Math_VectorSub(float* dst, const float* a, const float* b)
{
    // The result is built in a temporary, so dst may be the same array as a or b.
    float r[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    dst[0] = r[0], dst[1] = r[1], dst[2] = r[2];
    return dst;
}

float* Math_VectorCross(float* dst, const float* a, const float* b)
{
    V3 r = Cross(Make(a[0], a[1], a[2]), Make(b[0], b[1], b[2]));
    dst[0] = static_cast<float>(r.x);
    dst[1] = static_cast<float>(r.y);
    dst[2] = static_cast<float>(r.z);
    return dst;
}

float* Math_VectorNormalize(float* v)
{
    double l = Length(Make(v[0], v[1], v[2]));
    // The negated comparison also catches a NaN length. The vector is then unchanged and the null
    // result is the only sign of failure.
    if (!(l > 0.0) || !std::isfinite(l))
        return nullptr;
    for (int i = 0; i < 3; ++i)
        v[i] = static_cast<float>(v[i] / l);
    return v;
}

float* Math_VectorSetLength(float* dst, const float* v, float length)
{
    double l = Length(Make(v[0], v[1], v[2]));
    // A vector without a usable length is returned itself and dst is not written, so callers
    // should go on with the returned pointer and not with dst.
    if (!(l > 0.0) || !std::isfinite(l))
        return const_cast<float*>(v);
    // A negative length turns the vector round.
    double s = length / l;
    float r[3] = {static_cast<float>(v[0] * s), static_cast<float>(v[1] * s), static_cast<float>(v[2] * s)};
    dst[0] = r[0], dst[1] = r[1], dst[2] = r[2];
    return dst;
}

float Math_Angle2D(float x1, float y1, float x2, float y2)
{
    // Coincident points have no direction and yield -pi/2 here, because y2 > y1 is false.
    if (x2 == x1)
        return static_cast<float>(y2 > y1 ? kPi / 2 : -kPi / 2);
    return static_cast<float>(std::atan2(static_cast<double>(y2) - y1, static_cast<double>(x2) - x1));
}

double Math_Angle2DDouble(double x1, double y1, double x2, double y2)
{
    if (x2 == x1)
        return y2 > y1 ? kPi / 2 : -kPi / 2;
    // atan covers only the right half plane, so directions to the left are moved by half a turn.
    // From (0,0) to (-1,1) atan gives -0.785, and adding pi gives 2.356.
    double a = std::atan((y2 - y1) / (x2 - x1));
    if (x2 < x1)
        a += y2 >= y1 ? kPi : -kPi;
    return a;
}

int Math_IsParallel(float ux, float uy, float uz, float vx, float vy, float vz)
{
    return Parallel(Make(ux, uy, uz), Make(vx, vy, vz)) ? 1 : 0;
}

int Math_AngleBetweenVectors(float ux, float uy, float uz, float vx, float vy, float vz, double* angle)
{
    V3 u = Make(ux, uy, uz), v = Make(vx, vy, vz);
    double lu = Length(u), lv = Length(v);
    if (!(lu > 0.0) || !(lv > 0.0) || !std::isfinite(lu) || !std::isfinite(lv))
        return 0;  // coincident points make no direction
    if (lu != 1.0)
        u = Scale(u, 1.0 / lu);
    if (lv != 1.0)
        v = Scale(v, 1.0 / lv);
    double c = Dot(u, v);
    // Rounding can push the cosine of nearly parallel vectors just past 1 or -1, where acos would
    // return NaN.
    if (c > 1.0)
        c = 1.0;
    if (!(c >= -1.0))
        c = -1.0;
    *angle = std::acos(c);
    return 1;
}

int Math_ProjectPointOnLine(float px, float py, float pz, float ax, float ay, float az, float bx, float by, float bz,
                            float* x, float* y, float* z)
{
    V3 p = Make(px, py, pz), a = Make(ax, ay, az), b = Make(bx, by, bz);
    V3 ab = Sub(b, a);
    // The limit applies to the squared length, so a and b must lie at least about 0.0032 apart.
    double l2 = Dot(ab, ab);
    if (!(l2 >= kSmall))
        return 0;
    V3 pa = Sub(p, a), pb = Sub(p, b);
    // A point within the same distance of a or b yields that end exactly, free of rounding from
    // the projection.
    if (Dot(pa, pa) < kSmall)
        return Write(a, x, y, z);
    if (Dot(pb, pb) < kSmall)
        return Write(b, x, y, z);
    V3 u = Scale(ab, 1.0 / std::sqrt(l2));
    // The foot is measured from b along the endless line, so it can lie outside the stretch
    // between a and b.
    return Write(Add(b, Scale(u, Dot(pb, u))), x, y, z);
}

int Math_ProjectPointOnPlane(float px, float py, float pz, float ax, float ay, float az, float bx, float by, float bz,
                             float cx, float cy, float cz, float* x, float* y, float* z)
{
    V3 n;
    V3 p = Make(px, py, pz), a = Make(ax, ay, az);
    if (!PlaneNormal(a, Make(bx, by, bz), Make(cx, cy, cz), &n))
        return 0;
    // Subtracting the signed height along the unit normal drops the point onto the plane: height 3
    // above z = 0 moves it by (0,0,-3).
    return Write(Sub(p, Scale(n, Dot(Sub(p, a), n))), x, y, z);
}

int Math_IntersectLinePlane(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz,
                            float dx, float dy, float dz, float ex, float ey, float ez, float* x, float* y, float* z)
{
    V3 r;
    if (!IntersectLinePlane(Make(ax, ay, az), Make(bx, by, bz), Make(cx, cy, cz), Make(dx, dy, dz), Make(ex, ey, ez),
                            &r))
        return 0;
    return Write(r, x, y, z);
}

int Math_IntersectLines(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                        float x4, float y4, float z4, int interactive, float squaredTolerance, float* x, float* y,
                        float* z)
{
    V3 p1 = Make(x1, y1, z1), p2 = Make(x2, y2, z2), p3 = Make(x3, y3, z3), p4 = Make(x4, y4, z4);
    V3 d1 = Sub(p2, p1), d2 = Sub(p4, p3);
    // This must come before the parallel test, which would take a line without length for a
    // parallel one and show the message.
    if (Length(d1) < kSmall || Length(d2) < kSmall)
        return 0;
    if (Parallel(d1, d2)) {
        if (interactive == 1)
            Model_Hooks().messageBox(GetFocus(), LS(25200), LS(25210), MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    // The plane below needs a third point off the first line. If the third point lies on it, the
    // ends of the second line are swapped; if both lie on it, the lines coincide and there is no
    // single answer.
    if (Parallel(Sub(p1, p3), d1)) {
        if (Parallel(Sub(p1, p4), d1))
            return 0;
        V3 t = p3;
        p3 = p4;
        p4 = t;
    }
    V3 n;
    if (!PlaneNormal(p1, p2, p3, &n))
        return 0;
    V3 p4p;
    // p4 is moved along the normal into the plane of the other three points, so that two skew
    // lines still get a meeting point in that plane.
    if (!IntersectLinePlane(p1, p2, p3, p4, Add(p4, n), &p4p))
        return 0;
    // A tolerance of 0 switches the check off. Otherwise the squared distance of p4 from the plane
    // is compared: 0.01 allows 0.1. Beyond it an interactive caller may still accept the result.
    if (squaredTolerance != 0.0f) {
        V3 off = Sub(p4, p4p);
        if (Dot(off, off) > squaredTolerance) {
            if (interactive != 1)
                return 0;
            if (Model_Hooks().messageBox(GetFocus(), LS(25220), LS(25210), MB_ICONQUESTION | MB_YESNO) == IDNO)
                return 0;
        }
    }
    V3 e = Sub(p4p, p3), r = Sub(p3, p1);
    const double di[3] = {d1.x, d1.y, d1.z}, ei[3] = {e.x, e.y, e.z}, ri[3] = {r.x, r.y, r.z};
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    // Two coordinates are enough to solve for s, but a pair can degenerate when the plane stands
    // upright on it, so the first pair with a usable determinant is taken. For (0,0,0)-(2,0,0) and
    // (1,-1,0)-(1,1,0) the pair x, y gives det = -4 and s = -2 / -4 = 0.5, the point (1,0,0).
    for (const auto& pr : pairs) {
        int i = pr[0], j = pr[1];
        double det = ei[i] * di[j] - di[i] * ei[j];
        if (std::fabs(det) > kSmall) {
            double s = (ei[i] * ri[j] - ri[i] * ei[j]) / det;
            return Write(Add(p1, Scale(d1, s)), x, y, z);
        }
    }
    return 0;
}

int Math_GetWorkPlane(void)
{
    switch (iLastShow) {
    case 1:
    case 6: return 0;
    case 2:
    case 7: return 1;
    case 3:
    case 8: return 2;
    // A value of 3 means there is no work plane, and the circle routines then return 0. A grid
    // number outside 0..3 is treated the same way.
    default: return iCurGrid >= 0 && iCurGrid <= 3 ? iCurGrid : 3;
    }
}

int Math_PointOnCircleInWorkPlane(float cx, float cy, float cz, float rx, float ry, float rz, float angleDeg,
                                  float radius, float normalCoord, float* x, float* y, float* z)
{
    int plane = Math_GetWorkPlane();
    if (plane == 3)
        return 0;
    V3 c = Make(cx, cy, cz);
    double du, dv, cu, cv;
    ToPlane(plane, Sub(Make(rx, ry, rz), c), &du, &dv);
    ToPlane(plane, c, &cu, &cv);
    double dir;
    // The axes are handled apart to avoid dividing by 0 and to give exact quarter turns. A
    // reference point at the centre counts as pointing along +v.
    if (du == 0.0)
        dir = dv >= 0.0 ? kPi / 2 : -kPi / 2;
    else if (dv == 0.0)
        dir = du >= 0.0 ? 0.0 : kPi;
    else
        dir = std::atan(dv / du) + (du < 0.0 ? kPi : 0.0);
    double turn = angleDeg;
    if (iLastShow == 6 || iLastShow == 7 || iLastShow == 8)
        turn = -turn;  // the same screen direction in a view and in its opposite
    // With centre (0,0), reference (1,0), 90 degrees and radius 2 on plane 0, view 1 gives (0,2);
    // view 6 negates the turn and gives (0,-2). The reference point supplies only the direction,
    // not the radius.
    double a = dir + turn * 0.017453292;
    return Write(FromPlane(plane, cu + radius * std::cos(a), cv + radius * std::sin(a), normalCoord), x, y, z);
}

int Math_IntersectCirclesInWorkPlane(float ax, float ay, float az, float bx, float by, float bz, float rB, float rA,
                                     float* out1, float* out2)
{
    int plane = Math_GetWorkPlane();
    // rB comes before rA in the parameters, although the centre a comes before b.
    if (plane == 3 || !(rA > 0.0f) || !(rB > 0.0f) || !std::isfinite(rA) || !std::isfinite(rB))
        return 0;
    V3 a = Make(ax, ay, az), b = Make(bx, by, bz);
    if (!Finite(a) || !Finite(b))
        return 0;
    double au, av, bu, bv;
    ToPlane(plane, a, &au, &av);
    ToPlane(plane, b, &bu, &bv);
    // Lengths are divided by rB, so the condition that a point on circle a lies on circle b
    // becomes p cos t + q sin t = m, with t the angle around a.
    double p = (au - bu) / rB, q = (av - bv) / rB, k = static_cast<double>(rA) / rB;
    if (p == 0.0 && q == 0.0)
        return 0;  // concentric: no or infinitely many meeting points
    double m = (1.0 - k * k - p * p - q * q) / (2.0 * k);
    // The value is 0 when the circles just touch, and both outputs then receive the same point.
    // For centres (0,0) and (1,0) with both radii 1, m is -0.5, w2 is 0.75 and the points are
    // (0.5, 0.866) and (0.5, -0.866).
    double w2 = p * p + q * q - m * m;
    if (w2 < 0.0)
        return 0;  // the circles do not meet
    double w = std::sqrt(w2);
    // atan2 gives the same doubled angles as the half-angle tangent, and
    // stays defined when p + m is 0.
    double t1 = 2.0 * std::atan2(q - w, p + m);
    double t2 = 2.0 * std::atan2(q + w, p + m);
    // Both points take the normal coordinate of a; that of b plays no part.
    double normal = NormalOf(plane, a);
    V3 r1 = FromPlane(plane, au + rA * std::cos(t1), av + rA * std::sin(t1), normal);
    V3 r2 = FromPlane(plane, au + rA * std::cos(t2), av + rA * std::sin(t2), normal);
    // Both results are checked before the first is stored, so a failure leaves both outputs
    // unchanged.
    if (!Finite(r1) || !Finite(r2))
        return 0;
    Write(r1, &out1[0], &out1[1], &out1[2]);
    Write(r2, &out2[0], &out2[1], &out2[2]);
    return 1;
}

int Math_RotatePointAroundAxis(float px, float py, float pz, float ax, float ay, float az, float bx, float by, float bz,
                               float angle, float* x, float* y, float* z)
{
    V3 a = Make(ax, ay, az);
    V3 axis = Sub(Make(bx, by, bz), a);
    double l = Length(axis);
    // Any nonzero axis length will do, as only the direction from a to b matters, and swapping
    // them reverses the turn.
    if (!(l > 0.0))
        return 0;
    V3 k = Scale(axis, 1.0 / l);
    V3 v = Sub(Make(px, py, pz), a);
    // The angle is in radians, unlike the degrees of Math_PointOnCircleInWorkPlane. Turning
    // (1,0,0) by pi/2 about the axis from the origin to (0,0,1) gives (0,1,0).
    double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
    // Right-handed turn about k (Rodrigues); exact for axes along x, y or z.
    V3 r = Add(Add(Scale(v, c), Scale(Cross(k, v), s)), Scale(k, Dot(k, v) * (1.0 - c)));
    return Write(Add(a, r), x, y, z);
}

void Math_PlaneFrom3Points(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2,
                           float* a, float* b, float* c, float* d)
{
    V3 p0 = Make(x0, y0, z0);
    // The normal is not scaled to unit length; it is twice the triangle's area long, so a x + b y
    // + c z + d is no distance until divided by that length. Points (0,0,5), (1,0,5), (0,1,5) give
    // 0, 0, 1, -5, and collinear points give a zero normal.
    V3 n = Cross(Sub(Make(x1, y1, z1), p0), Sub(Make(x2, y2, z2), p0));
    *a = static_cast<float>(n.x);
    *b = static_cast<float>(n.y);
    *c = static_cast<float>(n.z);
    *d = static_cast<float>(-Dot(n, p0));
}

}  // extern "C"
