// Tension splines: coefficient solve and incremental evaluation for open and
// closed runs, in a float family (drawing, picking) and a double family (arc
// lengths). Both families compute in double and store in their own precision.
#include "tools/spline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Computes curves under tension through 1-based arrays of 3D points. A prepare step measures the
// chords and solves a tridiagonal system, one axis at a time, for a coefficient vector D at each
// point; an evaluator then finds the span holding a fraction t of the polygon's length and blends
// its two ends with hyperbolic weights. The evaluators rebuild the scaled tension from n, s and
// sigma, so they need the values used in the prepare step. The caller's pos and acc carry the walk
// from one call to the next, and the length routines use them to sample a curve in a single pass.
constexpr double kDegToRad = 0.017453292519943295;
// A zero tension divides by zero in the hyperbolic terms, and a very small one
// makes the coefficients so large that float storage loses the curve; above the
// upper bound the curve is indistinguishable from the polygon.
constexpr double kMinTension = 0.01;
constexpr double kMaxTension = 1.0e4;

// Drops the sign, because a negative tension only tells the open solve to estimate its end slopes.
double ClampTension(double sigma) { return std::clamp(std::fabs(sigma), kMinTension, kMaxTension); }

template <typename T> double Dist(const T* a, const T* b)
{
    double dx = double(a[0]) - double(b[0]), dy = double(a[1]) - double(b[1]), dz = double(a[2]) - double(b[2]);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Diagonal and off-diagonal terms of one chord, written so that neither large
// tensions (overflowing sinh) nor small ones (cancellation) break them.
void ChordTerms(double delta, double c, double* diag, double* off)
{
    // Below this limit the closed forms subtract nearly equal numbers, so the first two terms of
    // their series are used: delta * coth(delta) - 1 is about d2 / 3, and 1 - delta / sinh(delta)
    // about d2 / 6.
    if (delta < 1e-3) {
        double d2 = delta * delta;
        *diag = (d2 / 3.0 - d2 * d2 / 45.0) / c;
        *off = (d2 / 6.0 - 7.0 * d2 * d2 / 360.0) / c;
        return;
    }
    *diag = (delta / std::tanh(delta) - 1.0) / c;
    *off = (1.0 - delta / std::sinh(delta)) / c;  // sinh may be inf: the ratio is then 0
}

// sinh(a) / sinh(h) for 0 <= a <= h without overflow.
double SinhRatio(double a, double h)
{
    if (h <= 0.0)
        return 0.0;
    // For tiny arguments sinh(x) is practically x, so the ratio is a / h.
    if (h < 1e-12)
        return a / h;
    // Both sinh values are divided by their growing exponential, leaving exp(a - h), which is at
    // most 1. With a = 800 and h = 1000 each sinh would overflow, yet this gives about exp(-200).
    // expm1 keeps precision when a is small.
    return std::exp(a - h) * (std::expm1(-2.0 * a) / std::expm1(-2.0 * h));
}

template <typename T> bool AllFinite(int n, T (*P)[3])
{
    for (int i = 1; i <= n; ++i)
        for (int k = 0; k < 3; ++k)
            if (!std::isfinite(double(P[i][k])))
                return false;
    return true;
}

// Common exit for refused input. A length of 0 makes the evaluators return the first point, and
// the zeroed coefficients leave no old values behind. D and s are tested because either may be the
// null that caused the refusal.
template <typename T> int Refuse(int n, T (*D)[3], T* s)
{
    if (D)
        for (int i = 1; i <= n; ++i)
            D[i][0] = D[i][1] = D[i][2] = T(0);
    if (s)
        *s = T(0);
    return 0;
}

// Compacts the points in place, comparing each with the last one kept, so whole runs of repeats
// go. A, A, B, A first becomes A, B, A, then loses its closing point and ends as A, B with n = 2.
// The comparison is exact: points that differ in the last bit both stay, as do equal points that
// are not neighbours.
template <typename T> void RemoveDouble(T (*P)[3], int* n)
{
    if (*n <= 1)
        return;
    int kept = 1;
    for (int i = 2; i <= *n; ++i) {
        if (P[i][0] == P[kept][0] && P[i][1] == P[kept][1] && P[i][2] == P[kept][2])
            continue;
        ++kept;
        if (kept != i)
            for (int k = 0; k < 3; ++k)
                P[kept][k] = P[i][k];
    }
    if (P[1][0] == P[kept][0] && P[1][1] == P[kept][1] && P[1][2] == P[kept][2])
        --kept;
    *n = kept;
}

// Finds D so that the tangent is continuous at inner points and has the given direction at the
// ends. The end slopes are angles in degrees in the XY plane, read only when sigma is not
// negative; a negative sigma estimates them from the points. W is optional and receives the chord
// lengths.
template <typename T>
int PrepareOpen(int n, T (*P)[3], const T* startSlope, const T* endSlope, T (*D)[3], T* W, T* s, const T* sigmaIn)
{
    if (n < 2 || !P || !D || !s || !sigmaIn)
        return Refuse(n, D, s);
    double sigma = double(*sigmaIn);
    if (!std::isfinite(sigma) || !AllFinite(n, P))
        return Refuse(n, D, s);
    std::vector<double> c(n + 1);
    double sum = 0;
    for (int i = 1; i < n; ++i) {
        c[i] = Dist(P[i + 1], P[i]);
        // Written as a negation so that NaN is refused as well as zero; the chord length is a
        // divisor further on.
        if (!(c[i] > 0.0))
            return Refuse(n, D, s);
        sum += c[i];
    }
    if (!std::isfinite(sum))
        return Refuse(n, D, s);

    double a1 = 0, an = 0;
    if (sigma >= 0) {
        if (!startSlope || !endSlope)
            return Refuse(n, D, s);
        a1 = double(*startSlope) * kDegToRad;
        an = double(*endSlope) * kDegToRad;
        if (!std::isfinite(a1) || !std::isfinite(an))
            return Refuse(n, D, s);
    } else if (n >= 3) {
        // Estimates the first tangent from the parabola through the first three points, with chord
        // lengths as the parameter. With both chords 1 the weights are -1.5, 2 and -0.5. Only the
        // direction is kept, through atan2, so its length does not matter.
        double d1 = c[1], d2 = c[2], d12 = d1 + d2;
        double k1 = -(d12 + d1) / (d12 * d1), k2 = d12 / (d1 * d2), k3 = -d1 / (d12 * d2);
        a1 = std::atan2(k1 * P[1][1] + k2 * P[2][1] + k3 * P[3][1], k1 * P[1][0] + k2 * P[2][0] + k3 * P[3][0]);
        // The same estimate mirrored at the far end: with equal chords of 1 the weights are 1.5,
        // -2 and 0.5.
        double e1 = c[n - 1], e2 = c[n - 2], e12 = e1 + e2;
        double m1 = (e12 + e1) / (e12 * e1), m2 = -e12 / (e1 * e2), m3 = e1 / (e12 * e2);
        an = std::atan2(m3 * P[n - 2][1] + m2 * P[n - 1][1] + m1 * P[n][1],
                        m3 * P[n - 2][0] + m2 * P[n - 1][0] + m1 * P[n][0]);
    }
    *s = T(sum);
    if (W)
        for (int i = 1; i < n; ++i)
            W[i] = T(c[i]);
    if (sigma < 0 && n == 2) {
        // Two points and estimated ends: the curve is the chord.
        for (int i = 1; i <= 2; ++i)
            D[i][0] = D[i][1] = D[i][2] = T(0);
        return 1;
    }

    // Points and axes are flattened as i * 3 + k with i from 1, so the first three slots stay
    // unused.
    std::vector<double> u((n + 1) * 3), rhs((n + 1) * 3), diag(n + 1), off(n + 1), w(n + 1);
    for (int i = 1; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            u[i * 3 + k] = (double(P[i + 1][k]) - double(P[i][k])) / c[i];
    // The end rows compare the chord's direction with the wanted unit tangent. A zero in Z makes
    // the end tangent take the chord's own Z slope.
    rhs[3 + 0] = u[3 + 0] - std::cos(a1);
    rhs[3 + 1] = u[3 + 1] - std::sin(a1);
    rhs[3 + 2] = 0;
    for (int i = 2; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            rhs[i * 3 + k] = u[i * 3 + k] - u[(i - 1) * 3 + k];
    rhs[n * 3 + 0] = std::cos(an) - u[(n - 1) * 3 + 0];
    rhs[n * 3 + 1] = std::sin(an) - u[(n - 1) * 3 + 1];
    rhs[n * 3 + 2] = 0;

    // Scales the tension by the mean chord, so that sigma acts alike at any drawing size. Four
    // chords of 10 with sigma 2 give sp = 2 * 4 / 40 = 0.2, hence a delta of 2 on each chord.
    double sp = ClampTension(sigma) * (n - 1) / sum;
    for (int i = 1; i < n; ++i)
        ChordTerms(sp * c[i], c[i], &diag[i], &off[i]);

    // Forward elimination for the three axes together, since they share one matrix. Each diagonal
    // term outweighs its off-diagonal one, so no row exchange is needed. w keeps the reduced upper
    // terms for the way back.
    for (int k = 0; k < 3; ++k)
        rhs[3 + k] /= diag[1];
    w[1] = off[1] / diag[1];
    for (int i = 2; i < n; ++i) {
        double g = 1.0 / (diag[i - 1] + diag[i] - off[i - 1] * w[i - 1]);
        for (int k = 0; k < 3; ++k)
            rhs[i * 3 + k] = g * (rhs[i * 3 + k] - off[i - 1] * rhs[(i - 1) * 3 + k]);
        w[i] = g * off[i];
    }
    // The last point touches only chord n - 1, so its row has a single diagonal term. With n = 2
    // the loop above does not run and this row follows the first directly.
    double last = diag[n - 1] - off[n - 1] * w[n - 1];
    for (int k = 0; k < 3; ++k)
        rhs[n * 3 + k] = (rhs[n * 3 + k] - off[n - 1] * rhs[(n - 1) * 3 + k]) / last;
    // Back substitution from the last point to the first; D is filled only when this is complete.
    for (int i = n - 1; i >= 1; --i)
        for (int k = 0; k < 3; ++k)
            rhs[i * 3 + k] -= w[i] * rhs[(i + 1) * 3 + k];
    for (int i = 1; i <= n; ++i)
        for (int k = 0; k < 3; ++k)
            D[i][k] = T(rhs[i * 3 + k]);
    return 1;
}

// Solves the cyclic tridiagonal system of a closed run: row i couples D_i-1
// (through chord i-1, chord n for row 1), D_i and D_i+1 (chord i, wrapping).
template <typename T> int PrepareClosed(int n, T (*P)[3], T (*D)[3], T* W, T* s, const T* sigmaIn)
{
    if (n < 2 || !P || !D || !s || !sigmaIn)
        return Refuse(n, D, s);
    double sigma = double(*sigmaIn);
    if (!std::isfinite(sigma) || !AllFinite(n, P))
        return Refuse(n, D, s);
    std::vector<double> c(n + 1);
    double sum = 0;
    // A closed run has n chords, the last one leading from point n back to point 1. A closing
    // point that repeats the first would give it zero length and be refused, so such repeats have
    // to be dropped beforehand.
    for (int i = 1; i <= n; ++i) {
        c[i] = Dist(P[i == n ? 1 : i + 1], P[i]);
        if (!(c[i] > 0.0))
            return Refuse(n, D, s);
        sum += c[i];
    }
    if (!std::isfinite(sum))
        return Refuse(n, D, s);
    *s = T(sum);
    if (W)
        for (int i = 1; i <= n; ++i)
            W[i] = T(c[i]);

    std::vector<double> u((n + 1) * 3), diag(n + 1), off(n + 1);
    for (int i = 1; i <= n; ++i)
        for (int k = 0; k < 3; ++k)
            u[i * 3 + k] = (double(P[i == n ? 1 : i + 1][k]) - double(P[i][k])) / c[i];
    // Uses n chords where the open solve uses n - 1; EvalClosed has to scale in the same way. The
    // sign of sigma has no effect here, as there are no ends to estimate.
    double sp = ClampTension(sigma) * n / sum;
    for (int i = 1; i <= n; ++i)
        ChordTerms(sp * c[i], c[i], &diag[i], &off[i]);

    // The matrix is the same for the three axes; only the right-hand side changes.
    for (int k = 0; k < 3; ++k) {
        std::vector<double> r(n + 1), x(n + 1);
        for (int i = 1; i <= n; ++i)
            r[i] = u[i * 3 + k] - u[(i == 1 ? n : i - 1) * 3 + k];
        if (n == 2) {
            // Both neighbours of each point are the other point.
            double a = diag[1] + diag[2], b = off[1] + off[2], det = a * a - b * b;
            x[1] = (a * r[1] - b * r[2]) / det;
            x[2] = (a * r[2] - b * r[1]) / det;
        } else {
            // Sherman-Morrison: a plain tridiagonal solve corrected for the corners.
            std::vector<double> b(n + 1), z(n + 1), cp(n + 1);
            for (int i = 1; i <= n; ++i)
                b[i] = diag[i == 1 ? n : i - 1] + diag[i];
            // The closing chord couples points 1 and n, which puts the same term in two corners of
            // the matrix. Choosing gamma as -b[1] doubles the first pivot rather than cancelling
            // it.
            double corner = off[n], gamma = -b[1];
            b[1] -= gamma;
            b[n] -= corner * corner / gamma;
            auto solve = [&](std::vector<double>& rr, std::vector<double>& out) {
                double den = b[1];
                cp[1] = off[1] / den;
                out[1] = rr[1] / den;
                for (int i = 2; i <= n; ++i) {
                    den = b[i] - off[i - 1] * cp[i - 1];
                    cp[i] = (i < n ? off[i] : 0.0) / den;
                    out[i] = (rr[i] - off[i - 1] * out[i - 1]) / den;
                }
                for (int i = n - 1; i >= 1; --i)
                    out[i] -= cp[i] * out[i + 1];
            };
            solve(r, x);
            std::vector<double> uu(n + 1, 0.0);
            // This vector stands for the corners taken out of the matrix; its solution z is what
            // the plain solution x is corrected with.
            uu[1] = gamma;
            uu[n] = corner;
            solve(uu, z);
            double fact = (x[1] + corner * x[n] / gamma) / (1.0 + z[1] + corner * z[n] / gamma);
            for (int i = 1; i <= n; ++i)
                x[i] -= fact * z[i];
        }
        for (int i = 1; i <= n; ++i)
            D[i][k] = T(x[i]);
    }
    return 1;
}

// Gives the point at dist along the chord from p0 to p1. A straight blend of p - d is added to d
// weighted by the sinh ratios: at dist 0 the weights are 1 and 0 and the result is p0, at dist h
// it is p1. With both d zero the span is a straight line.
template <typename T>
void SpanPoint(T* out, const T* p0, const T* d0, const T* p1, const T* d1v, double h, double dist, double sp)
{
    // Rounding can put dist slightly outside the chord, while SinhRatio needs its first argument
    // between 0 and its second.
    dist = std::clamp(dist, 0.0, h);
    double e1 = dist, e2 = h - dist;
    double r2 = SinhRatio(sp * e2, sp * h), r1 = SinhRatio(sp * e1, sp * h);
    for (int k = 0; k < 3; ++k) {
        double v = (e2 * (double(p0[k]) - double(d0[k])) + e1 * (double(p1[k]) - double(d1v[k]))) / h +
                   double(d0[k]) * r2 + double(d1v[k]) * r1;
        out[k] = T(v);
    }
}

template <typename T> void CopyPoint(T* out, const T* p)
{
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
}

// Shared entry checks: anything unusable gives the first point (or the origin).
template <typename T> bool Unusable(double t, T* out, int n, T (*P)[3], T (*D)[3], double s, int* pos, T* acc)
{
    if (!out)
        return true;
    if (n < 1 || !P) {
        out[0] = out[1] = out[2] = T(0);
        return true;
    }
    // A refused prepare step leaves s at 0, so such a curve ends here and yields its first point.
    if (n < 2 || !D || !pos || !acc || !std::isfinite(t) || !std::isfinite(s) || !(s > 0)) {
        CopyPoint(out, P[1]);
        return true;
    }
    return false;
}

// Measures t along the polygon, not along the curve. pos is the index of the point that ends the
// current span, and acc the polygon length before that span. With chords 3, 4 and 5, t = 0.5 looks
// for 6: it passes the first chord, stops 3 along the second and stores pos 3, acc 3. A following
// t = -0.75 looks for 9 and goes on from there.
template <typename T>
T* EvalOpen(double t, T* out, int n, T (*P)[3], T (*D)[3], double s, double sigma, int* pos, T* acc)
{
    if (Unusable(t, out, n, P, D, s, pos, acc))
        return out;
    double sp = ClampTension(sigma) * (n - 1) / s;
    double g = std::fabs(t * s);
    // Zero counts as a restart, negative zero included, and gives the first point exactly.
    if (t >= 0) {
        *pos = 2;
        *acc = T(0);
        CopyPoint(out, P[1]);
        if (t == 0)
            return out;
    }
    // A continued walk may start with unset state; an index outside the open spans would read
    // beyond the arrays.
    if (*pos < 2 || *pos > n || !std::isfinite(double(*acc))) {
        *pos = 2;
        *acc = T(0);
    }
    double a = double(*acc);
    for (int i = *pos; i <= n; ++i) {
        double h = Dist(P[i], P[i - 1]);
        // If |t| falls below the stored span, dist comes out negative and is clamped, giving the
        // start of that span and not the earlier point.
        if (a + h >= g) {
            SpanPoint(out, P[i - 1], D[i - 1], P[i], D[i], h, g - a, sp);
            *pos = i;
            *acc = T(a);
            return out;
        }
        a += h;
    }
    *pos = n;
    *acc = T(a - Dist(P[n], P[n - 1]));
    // Reached when rounding, or |t| above 1, takes the target past the summed chords. The state is
    // left on the last span so that a further call stays valid.
    CopyPoint(out, P[n]);
    return out;
}

// Walks like EvalOpen, with pos 1 standing for the closing span from point n back to point 1. On a
// square of side 10, t = 0.9 looks for 36: the three inner spans end at 30, so the point lies 6
// along the closing one.
template <typename T>
T* EvalClosed(double t, T* out, int n, T (*P)[3], T (*D)[3], double s, double sigma, int* pos, T* acc)
{
    if (Unusable(t, out, n, P, D, s, pos, acc))
        return out;
    double sp = ClampTension(sigma) * n / s;
    double g = std::fabs(t * s);
    if (t >= 0) {
        *pos = 2;
        *acc = T(0);
    }
    if (*pos < 1 || *pos > n || !std::isfinite(double(*acc))) {
        *pos = 2;
        *acc = T(0);
    }
    double a = double(*acc);
    // With pos 1 the walk is already on the closing span, and acc holds the length up to point n.
    if (*pos != 1) {
        for (int i = *pos; i <= n; ++i) {
            double h = Dist(P[i], P[i - 1]);
            if (a + h >= g) {
                SpanPoint(out, P[i - 1], D[i - 1], P[i], D[i], h, g - a, sp);
                *pos = i;
                *acc = T(a);
                return out;
            }
            a += h;
        }
    }
    // The closing chord is taken as what remains of s, not measured again, so that |t| = 1 lands
    // on the first point despite rounding in the sum.
    SpanPoint(out, P[n], D[n], P[1], D[1], s - a, g - a, sp);
    *pos = 1;
    *acc = T(a);
    return out;
}

// Adds up straight chords between samples, so a smaller fraction comes closer to the true length.
// The samples are passed as negative t to continue one walk instead of starting again from the
// first point each time.
template <typename Eval>
double CurveLength(Eval eval, double tEnd, double* out, double tStart, double length, double fraction)
{
    double a[3], b[3];
    // Resets the caller's pos and acc, which may hold a later position, before the walk moves on
    // to tStart.
    eval(0.0, a);
    eval(-tStart, a);
    double step = (tEnd - tStart) * fraction;
    // A non-positive or non-finite step would never reach tEnd.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(tStart)) {
        if (out)
            CopyPoint(out, a);
        return length;
    }
    CopyPoint(b, a);
    // Whole steps counted, not accumulated: a sum of steps that rounds past
    // tEnd would leave out the last chord, and the length and the point
    // would fall short of tEnd.
    const double span = tEnd - tStart;
    const double q = span / step;
    // A quotient within 1e-6 of a whole number is rounded, so that a fraction of 0.1 gives 10
    // steps and not 11. Otherwise it goes up: 0.3 gives 3.33, hence 4 equal steps.
    const double steps = std::fabs(q - std::round(q)) < 1e-6 ? std::round(q) : std::ceil(q);
    for (double i = 1; i <= steps; i += 1) {
        // The last step passes tEnd itself, free of the rounding in span * (i / steps).
        eval(-(i < steps ? tStart + span * (i / steps) : tEnd), b);
        length += Dist(b, a);
        CopyPoint(a, b);
    }
    if (out)
        CopyPoint(out, b);
    return length;
}

}  // namespace

extern "C" {

void Spline_RemoveDoublePoints(float (*P)[3], int* n) { RemoveDouble(P, n); }
void Spline_RemoveDoublePointsDbl(double (*P)[3], int* n) { RemoveDouble(P, n); }

int Spline_PrepareData(int n, float (*P)[3], float* pStartSlope, float* pEndSlope, float (*D)[3], float* W, float* s,
                       float* sigma)
{
    return PrepareOpen(n, P, pStartSlope, pEndSlope, D, W, s, sigma);
}
int Spline_PrepareDataDbl(int n, double (*P)[3], double* pStartSlope, double* pEndSlope, double (*D)[3], double* W,
                          double* s, double* sigma)
{
    return PrepareOpen(n, P, pStartSlope, pEndSlope, D, W, s, sigma);
}
int Spline_ClosedPrepareData(int n, float (*P)[3], float (*D)[3], float* W, float* s, float* sigma)
{
    return PrepareClosed(n, P, D, W, s, sigma);
}
// The two unnamed pointers are ignored, since a closed run has no end slopes.
int Spline_ClosedPrepareDataDbl(int n, double (*P)[3], double*, double*, double (*D)[3], double* W, double* s,
                                double* sigma)
{
    return PrepareClosed(n, P, D, W, s, sigma);
}

float* Spline_Get3DNode(float t, float* out, int n, float (*P)[3], float (*D)[3], float s, float sigma, int* pos,
                        float* acc)
{
    return EvalOpen<float>(t, out, n, P, D, s, sigma, pos, acc);
}
double* Spline_Eval3DNodeDbl(double t, double* out, int n, double (*P)[3], double (*D)[3], double s, double sigma,
                             int* pos, double* acc)
{
    return EvalOpen<double>(t, out, n, P, D, s, sigma, pos, acc);
}
float* Spline_ClosedGet3DNode(float t, float* out, int n, float (*P)[3], float (*D)[3], float s, float sigma, int* pos,
                              float* acc)
{
    return EvalClosed<float>(t, out, n, P, D, s, sigma, pos, acc);
}
double* Spline_ClosedEval3DNodeDbl(double t, double* out, int n, double (*P)[3], double (*D)[3], double s, double sigma,
                                   int* pos, double* acc)
{
    return EvalClosed<double>(t, out, n, P, D, s, sigma, pos, acc);
}

// The walk uses the caller's pos and acc, so afterwards they describe the span at tEnd and a
// negative t can go on from there. Passing the returned length back as lengthSoFar, with the old
// tEnd as tStart, extends a measurement piece by piece.
double Spline_GetCurveLengthAtT(double tEnd, double* out, int n, double (*P)[3], double (*D)[3], double s, double sigma,
                                int* pos, double* acc, double tStart, double lengthSoFar, double stepFraction)
{
    auto eval = [&](double t, double* o) { EvalOpen<double>(t, o, n, P, D, s, sigma, pos, acc); };
    return CurveLength(eval, tEnd, out, tStart, lengthSoFar, stepFraction);
}
double Spline_ClosedGetCurveLengthAtT(double tEnd, double* out, int n, double (*P)[3], double (*D)[3], double s,
                                      double sigma, int* pos, double* acc, double tStart, double lengthSoFar,
                                      double stepFraction)
{
    auto eval = [&](double t, double* o) { EvalClosed<double>(t, o, n, P, D, s, sigma, pos, acc); };
    return CurveLength(eval, tEnd, out, tStart, lengthSoFar, stepFraction);
}
}
