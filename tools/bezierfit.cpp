// Bezier fitting through a run of points: chord-length parameters, a
// least-squares span with fixed end tangents, Newton reparametrisation, and a
// split at the worst point when the span stays out of tolerance.
#include "tools/bezierfit.h"

#include <cmath>

namespace {

// Upper limit on refits of one run before it is split instead.
constexpr int kMaxReparam = 24;

// Points and control points are floats; the arithmetic between them is done in double and narrowed
// again by Store.
struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec Of(const float* p) { return {p[0], p[1], p[2]}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Len(Vec a) { return std::sqrt(Dot(a, a)); }
void Store(float* out, Vec v)
{
    out[0] = float(v.x);
    out[1] = float(v.y);
    out[2] = float(v.z);
}
// A zero vector keeps zero length instead of turning into NaN.
Vec ScaledTo(Vec v, double length)
{
    double l = Len(v);
    return l > 0 ? v * (length / l) : Vec{};
}

bool FiniteVec(const float* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

void FitRun(const float (*pts)[3], int first, int last, const float* t0, const float* t1, double e, bool isStart,
            std::vector<SplinePoint>* out, int* spans);

// Neighbouring spans share an end point, so only the first span writes its start. The output holds
// 3 * spans + 1 points: two spans give 7.
void Accept(const float (*pts)[3], int first, int last, const SplineBezier& bez, bool isStart,
            std::vector<SplinePoint>* out, int* spans)
{
    if (isStart)
        out->push_back({pts[first][0], pts[first][1], pts[first][2]});
    out->push_back({bez.V[1][0], bez.V[1][1], bez.V[1][2]});
    out->push_back({bez.V[2][0], bez.V[2][1], bez.V[2][2]});
    out->push_back({pts[last][0], pts[last][1], pts[last][2]});
    ++*spans;
}

// Fits one span to the run and, if that fails, splits it at the worst point and treats both halves
// the same way. The left half goes first, so spans are appended in curve order, and only the
// leftmost one inherits isStart.
void FitRun(const float (*pts)[3], int first, int last, const float* t0, const float* t1, double e, bool isStart,
            std::vector<SplinePoint>* out, int* spans)
{
    std::vector<double> u = Spline_ParamByChord(pts, first, last);
    SplineBezier bez = Spline_BezierLeastSquares(pts, first, last, u.data(), t0, t1);
    int split = first;
    double err = Spline_BezierMaxError(pts, first, last, bez, u.data(), &split);
    // A run without inner points always fits; this also ends every split.
    if (last - first < 2 || err <= e)
        return Accept(pts, first, last, bez, isStart, out, spans);
    if (!(err > e * e)) {
        for (int i = 0; i < kMaxReparam; ++i) {
            // Each round moves the parameters towards the current curve and fits again; split is
            // refreshed too, so a later split uses the latest fit.
            u = Spline_BezierReparam(pts, first, last, u.data(), bez);
            bez = Spline_BezierLeastSquares(pts, first, last, u.data(), t0, t1);
            err = Spline_BezierMaxError(pts, first, last, bez, u.data(), &split);
            if (err <= e)
                return Accept(pts, first, last, bez, isStart, out, spans);
        }
    }
    float tc[3];
    // split lies strictly between first and last, so both neighbours exist and each half is
    // shorter than the run.
    Spline_CenterTangent(pts, split, tc);
    FitRun(pts, first, split, t0, tc, e, isStart, out, spans);
    // The tangent points back into the left half, as an end tangent must. The right half needs it
    // pointing forward; using the same line on both sides keeps the joint smooth.
    for (float& c : tc)
        c = -c;
    FitRun(pts, split, last, tc, t1, e, false, out, spans);
}

}  // namespace

// The four cubic weights add up to 1; at u = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
double Spline_Bernstein0(double u) { return (1 - u) * (1 - u) * (1 - u); }
double Spline_Bernstein1(double u) { return 3 * u * (1 - u) * (1 - u); }
double Spline_Bernstein2(double u) { return 3 * u * u * (1 - u); }
double Spline_Bernstein3(double u) { return u * u * u; }

// Repeatedly interpolates between neighbouring control points until one is left. Degree 1 with
// values 0 and 10 at u = 0.25 gives 2.5. The degree is clamped to 1 to 3 because w has four
// entries; the Newton step uses the lower degrees for derivatives.
float* Spline_BezierEval(float* out, int degree, const float (*V)[3], double u)
{
    Vec w[4];
    if (degree < 1)
        degree = 1;
    if (degree > 3)
        degree = 3;
    for (int i = 0; i <= degree; ++i)
        w[i] = Of(V[i]);
    for (int i = 1; i <= degree; ++i)
        for (int j = 0; j <= degree - i; ++j)
            w[j] = w[j] * (1 - u) + w[j + 1] * u;
    Store(out, w[0]);
    return out;
}

std::vector<double> Spline_ParamByChord(const float (*pts)[3], int first, int last)
{
    std::vector<double> u(last - first + 1, 0.0);
    for (int j = first + 1; j <= last; ++j)
        u[j - first] = u[j - first - 1] + Len(Of(pts[j]) - Of(pts[j - 1]));
    double total = u.back();
    for (size_t j = 1; j < u.size(); ++j)
        // All points coincident: spread the parameters evenly instead of dividing by 0.
        u[j] = total > 0 ? u[j] / total : double(j) / double(u.size() - 1);
    return u;
}

// The end points are fixed and the inner control points may only slide along the tangents, which
// leaves two unknown lengths, al and ar. They come from a 2 by 2 system solved by determinants.
SplineBezier Spline_BezierLeastSquares(const float (*pts)[3], int first, int last, const double* u,
                                       const float* startTangent, const float* endTangent)
{
    Vec ts = Of(startTangent), te = Of(endTangent), n0 = Of(pts[first]), n3 = Of(pts[last]);
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (int j = first; j <= last; ++j) {
        double uj = u[j - first];
        double b0 = Spline_Bernstein0(uj), b1 = Spline_Bernstein1(uj), b2 = Spline_Bernstein2(uj),
               b3 = Spline_Bernstein3(uj);
        Vec a0 = ts * b1, a1 = te * b2;
        c00 += Dot(a0, a0);
        c01 += Dot(a0, a1);
        c11 += Dot(a1, a1);
        // What remains of the point once both ends are accounted for. b1 goes with n0 and b2 with
        // n3 because the inner control points are measured from those ends.
        Vec t = Of(pts[j]) - (n0 * (b0 + b1) + n3 * (b2 + b3));
        x0 += Dot(a0, t);
        x1 += Dot(a1, t);
    }
    double det = c00 * c11 - c01 * c01;
    if (det == 0)
        det = c00 * c11 * 1e-11;
    double al = (x0 * c11 - x1 * c01) / det, ar = (c00 * x1 - c01 * x0) / det;
    Vec v1, v2;
    // NaN fails both comparisons and also lands in the fallback. A two-point run does so: b1 and
    // b2 vanish at 0 and 1, giving 0 / 0. With a chord of 6 and non-zero tangents, its inner
    // points lie 2 units from the ends.
    if (al >= 0 && ar >= 0) {
        v1 = n0 + ts * al;
        v2 = n3 + te * ar;
    } else {
        // Negative, or no solution at all: inner points a third of the chord out.
        double d = Len(n3 - n0) * 0.3333333333333333;
        v1 = n0 + ScaledTo(ts, d);
        v2 = n3 + ScaledTo(te, d);
    }
    SplineBezier bez;
    Store(bez.V[0], n0);
    Store(bez.V[1], v1);
    Store(bez.V[2], v2);
    Store(bez.V[3], n3);
    return bez;
}

// Returns the largest squared distance, not the distance itself: a point 3 units off counts as 9.
// The end points are left out because the curve passes through them.
double Spline_BezierMaxError(const float (*pts)[3], int first, int last, const SplineBezier& bez, const double* u,
                             int* pSplit)
{
    // The fallback must lie inside the run, or a split would not shrink it.
    *pSplit = first + (last - first + 1) / 2;
    double maxDist = 0;
    for (int j = first + 1; j < last; ++j) {
        float q[3];
        Spline_BezierEval(q, 3, bez.V, u[j - first]);
        Vec d = Of(q) - Of(pts[j]);
        double dist = Dot(d, d);
        // Among equal distances the later point wins.
        if (dist >= maxDist) {
            maxDist = dist;
            *pSplit = j;
        }
    }
    return maxDist;
}

// One Newton step towards the parameter where the line from the curve to the point is
// perpendicular to the curve, which is where (q - node) . q1 becomes zero. The derivative curves
// use differences of control points, times 3 and then times 2.
double Spline_BezierNewtonStep(const SplineBezier& bez, const float* node, double u)
{
    float q[3], q1[3], q2[3], d1[3][3], d2[2][3];
    Spline_BezierEval(q, 3, bez.V, u);
    for (int i = 0; i < 3; ++i)
        Store(d1[i], (Of(bez.V[i + 1]) - Of(bez.V[i])) * 3.0);
    for (int i = 0; i < 2; ++i)
        Store(d2[i], (Of(d1[i + 1]) - Of(d1[i])) * 2.0);
    Spline_BezierEval(q1, 2, d1, u);
    Spline_BezierEval(q2, 1, d2, u);
    Vec diff = Of(q) - Of(node);
    double den = Dot(Of(q1), Of(q1)) + Dot(diff, Of(q2));
    // May divide by zero; the result is then discarded by the test below.
    double next = u - Dot(diff, Of(q1)) / den;
    // A flat derivative gives no direction to move in: keep the parameter.
    return den != 0 && std::isfinite(next) ? next : u;
}

std::vector<double> Spline_BezierReparam(const float (*pts)[3], int first, int last, const double* u,
                                         const SplineBezier& bez)
{
    std::vector<double> next(last - first + 1);
    for (int j = first; j <= last; ++j)
        next[j - first] = Spline_BezierNewtonStep(bez, pts[j], u[j - first]);
    return next;
}

// The middle point cancels out, leaving half the vector from the next point to the previous one,
// scaled to length 1. Neighbours at x = 0 and 4 give -1. If they coincide the tangent is zero.
void Spline_CenterTangent(const float (*pts)[3], int k, float* out)
{
    Vec v = ((Of(pts[k - 1]) - Of(pts[k])) + (Of(pts[k]) - Of(pts[k + 1]))) * 0.5;
    Store(out, ScaledTo(v, 1.0));
}

// The start tangent points forward and the end tangent backward, both into the run. Input is
// checked in full before anything is written, so -1 leaves out unchanged. Points are appended to
// whatever out already holds, and the result is the number of spans.
int Spline_FitBezier(const float (*pts)[3], int count, const float* startTangent, const float* endTangent,
                     double tolerance, std::vector<SplinePoint>* out)
{
    if (!pts || !out || !startTangent || !endTangent || count < 2)
        return -1;
    if (!std::isfinite(tolerance) || tolerance < 0)
        return -1;
    if (!FiniteVec(startTangent) || !FiniteVec(endTangent))
        return -1;
    for (int i = 0; i < count; ++i)
        if (!FiniteVec(pts[i]))
            return -1;
    int spans = 0;
    FitRun(pts, 0, count - 1, startTangent, endTangent, tolerance, true, out, &spans);
    return spans;
}
