/*
 * Checks the splines under tension, open and closed, through points in space: preparation,
 * evaluation at a fraction t of the polygon length, curve length and refused input. Most tests go
 * through a small helper that prepares the curve when it is built and then evaluates it on
 * request. The evaluator carries its place along the curve from call to call, so the order of the
 * calls matters: t = 0 starts again, and a negative t continues the walk to |t|. The float
 * functions are compared with the double ones at the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "tools/spline.h"

namespace {

using P3 = double[3];

// A prepared double-precision curve over 1-based arrays.
struct Curve {
    // Three doubles per point in one flat array. Point i starts at index 3 * i, and row 0 is
    // unused because the spline functions count from 1.
    std::vector<double> pts, coef, work;
    int n = 0;
    // Preparation sets s to the length of the polygon through the points. The size of sigma is the
    // tension and its sign chooses the ends: negative has the end slopes estimated, positive uses
    // the given ones.
    double s = -1, sigma = -1;
    // The evaluator's place on the curve, kept between calls. Each curve needs its own pair, or
    // two walks would disturb each other.
    int pos = 0;
    double acc = 0;
    bool closed = false;
    int ok = 0;

    Curve(std::initializer_list<std::array<double, 3>> p, double sig, bool isClosed = false, double startSlope = 0,
          double endSlope = 0)
        : n(int(p.size())), sigma(sig), closed(isClosed)
    {
        pts.assign((n + 1) * 3, 0.0);
        int i = 1;
        for (auto& q : p) {
            for (int k = 0; k < 3; ++k)
                pts[i * 3 + k] = q[k];
            ++i;
        }
        // The coefficients start at a value other than zero, so an entry that preparation fails to
        // write does not pass as a lucky zero.
        coef.assign((n + 1) * 3, 7.0);
        work.assign(2 * n + 2, 0.0);
        ok = closed ? Spline_ClosedPrepareDataDbl(n, P(), nullptr, nullptr, D(), work.data(), &s, &sigma)
                    : Spline_PrepareDataDbl(n, P(), &startSlope, &endSlope, D(), work.data(), &s, &sigma);
    }
    // Shows the flat array as rows of three, so that P()[1] is the first point.
    P3* P() { return reinterpret_cast<P3*>(pts.data()); }
    P3* D() { return reinterpret_cast<P3*>(coef.data()); }
    // Not const, because each evaluation may move pos and acc. The result can depend on the calls
    // before it when t is negative.
    std::array<double, 3> At(double t)
    {
        double o[3];
        if (closed)
            Spline_ClosedEval3DNodeDbl(t, o, n, P(), D(), s, sigma, &pos, &acc);
        else
            Spline_Eval3DNodeDbl(t, o, n, P(), D(), s, sigma, &pos, &acc);
        return {o[0], o[1], o[2]};
    }
};

void ExpectNear(const std::array<double, 3>& a, const std::array<double, 3>& b, double tol)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

bool Finite(const std::array<double, 3>& a)
{
    return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]);
}

TEST(SplineRemoveDoublePoints, DropsRepeatsAndClosingPoint)
{
    // The first case has a repeat and a last point equal to the first, and both go, leaving two.
    // Three equal points leave none, because the one that remains after the repeats is also its
    // own closing point, yet a single point given alone stays.
    struct Case {
        std::vector<float> in;
        int nOut;
        std::vector<float> out;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, 2, {0, 0, 0, 1, 0, 0}},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 0, {}},
        {{0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0}, 3, {0, 0, 0, 1, 0, 0, 2, 0, 0}},
        {{5, 5, 5}, 1, {5, 5, 5}},
    };
    for (auto& c : cases) {
        int n = int(c.in.size() / 3);
        // Three floats are put in front for the unused row 0. The points are then compacted in
        // place and n is lowered to match.
        std::vector<float> buf(3 + c.in.size());
        std::copy(c.in.begin(), c.in.end(), buf.begin() + 3);
        Spline_RemoveDoublePoints(reinterpret_cast<float(*)[3]>(buf.data()), &n);
        ASSERT_EQ(n, c.nOut);
        for (size_t k = 0; k < c.out.size(); ++k)
            EXPECT_EQ(buf[3 + k], c.out[k]);
    }
}

TEST(SplineOpen, CollinearPointsStayOnTheLineAtHalfLength)
{
    Curve c({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, -1);
    ASSERT_EQ(c.ok, 1);
    // The spans are 1 and 2 long, so s is 3 and t = 0.5 means 1.5 along the line.
    EXPECT_DOUBLE_EQ(c.s, 3.0);
    ExpectNear(c.At(0.5), {1.5, 0, 0}, 1e-9);
    // Restart, then continue the walk with growing |t|.
    c.At(0);
    // Ten steps of 0.1 add up to slightly less than 1 in doubles, so the last step, at the end of
    // the curve, is still taken.
    for (double t = 0.1; t <= 1.0; t += 0.1)
        ExpectNear(c.At(-t), {3 * t, 0, 0}, 1e-9);
}

TEST(SplineOpen, InterpolatesEveryPointAndClampsPastTheEnd)
{
    Curve c({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 2}}, -1);
    ASSERT_EQ(c.ok, 1);
    double acc = 0;
    ExpectNear(c.At(0), {0, 0, 0}, 1e-12);
    // acc adds up the chords as far as point i, and acc / s is then the t at which the curve
    // passes through it. The first chord, for example, is sqrt(1 + 4) long.
    for (int i = 2; i <= c.n; ++i) {
        acc += std::sqrt(std::pow(c.pts[i * 3] - c.pts[(i - 1) * 3], 2) +
                         std::pow(c.pts[i * 3 + 1] - c.pts[(i - 1) * 3 + 1], 2) +
                         std::pow(c.pts[i * 3 + 2] - c.pts[(i - 1) * 3 + 2], 2));
        ExpectNear(c.At(-acc / c.s), {c.pts[i * 3], c.pts[i * 3 + 1], c.pts[i * 3 + 2]}, 1e-6);
    }
    // A t past 1 gives the last point instead of running on beyond the curve.
    ExpectNear(c.At(1.7), {4, 4, 2}, 1e-12);
}

TEST(SplineOpen, TwoPointsWithEstimatedEndsFollowTheChord)
{
    Curve c({{0, 0, 0}, {2, 2, 0}}, -1);
    ASSERT_EQ(c.ok, 1);
    EXPECT_NEAR(c.s, std::sqrt(8.0), 1e-12);
    ExpectNear(c.At(0), {0, 0, 0}, 0);
    ExpectNear(c.At(-0.25), {0.5, 0.5, 0}, 1e-12);
    ExpectNear(c.At(-1), {2, 2, 0}, 1e-12);
}

TEST(SplineOpen, GivenSlopesSetTheEndTangents)
{
    // Both ends leave at 90 degrees: the curve bulges up between the points.
    Curve c({{0, 0, 0}, {1, 0, 0}}, 1, false, 90, -90);
    ASSERT_EQ(c.ok, 1);
    auto near0 = c.At(1e-4);
    // Near the start a curve that leaves at 90 degrees rises much faster than it moves sideways,
    // so y has to exceed x several times over.
    EXPECT_GT(near0[1], 5 * std::fabs(near0[0]));
    EXPECT_GT(c.At(-0.5)[1], 0.05);
}

TEST(SplineOpen, TensionMovesTheCurveFromSmoothTowardsThePolygon)
{
    // Deviation of the middle of the first span from its chord, by tension.
    auto bulge = [](double sigma) {
        Curve c({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, sigma);
        EXPECT_EQ(c.ok, 1);
        // The three chords are equally long, so the middle of the first lies at t = 1/6.
        auto p = c.At(1.0 / 6.0);
        EXPECT_TRUE(Finite(p));
        // The first chord lies on y = x, and |y - x| / sqrt(2) is the distance of a point from
        // that line.
        return std::fabs(p[1] - p[0]) / std::sqrt(2.0);
    };
    // The signs are negative to have the ends estimated, and only the sizes differ. The deviation
    // shrinks as the tension grows, down to almost nothing at 1e30, where a plain exponential
    // would overflow.
    double tiny = bulge(-1e-9), loose = bulge(-0.5), tight = bulge(-20), huge = bulge(-1e30);
    EXPECT_GT(loose, tight);
    EXPECT_GE(tiny, loose - 1e-9);
    EXPECT_LT(huge, 1e-3);  // polygon-like, without overflow
    EXPECT_GT(tiny, 0.0);
}

TEST(SplineOpen, LengthOfAStraightTwoSpanCurveIsThePolygonLength)
{
    // Two chords of 5 on one line, so the curve is straight and its length has to come out as 10.
    Curve c({{0, 0, 0}, {3, 4, 0}, {6, 8, 0}}, -1);
    ASSERT_EQ(c.ok, 1);
    double out[3];
    double len = Spline_GetCurveLengthAtT(1, out, c.n, c.P(), c.D(), c.s, c.sigma, &c.pos, &c.acc, 0, 0, 0.0001);
    EXPECT_NEAR(len, 10.0, 1e-3);
    // A reversed interval or a zero step gives the start point and the length so far.
    double back = Spline_GetCurveLengthAtT(0.2, out, c.n, c.P(), c.D(), c.s, c.sigma, &c.pos, &c.acc, 0.5, 1.25, 0.01);
    // The target 0.2 lies before the start 0.5, so the length passed in, 1.25, comes back
    // unchanged and out holds the point at 0.5, where x = 3.
    EXPECT_EQ(back, 1.25);
    EXPECT_NEAR(out[0], 3.0, 1e-9);
}

TEST(SplineClosed, SquareIsSymmetricAndCloses)
{
    Curve c({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, -1, true);
    ASSERT_EQ(c.ok, 1);
    // The closing chord from the last point to the first counts too, which makes four sides.
    EXPECT_DOUBLE_EQ(c.s, 4.0);
    ExpectNear(c.At(0), {0, 0, 0}, 1e-12);
    // Each side is a quarter of the length, so the middles lie at the odd eighths.
    auto mid1 = c.At(-0.125), mid2 = c.At(-0.375), mid3 = c.At(-0.625), mid4 = c.At(-0.875);
    // Span midpoints bulge outwards by the same amount on each side.
    double b = -mid1[1];
    EXPECT_GT(b, 0.0);
    EXPECT_NEAR(mid1[0], 0.5, 1e-9);
    // The second side runs along x = 1, so its bulge is measured from there. The third is measured
    // from y = 1 and the fourth from x = 0.
    EXPECT_NEAR(mid2[0] - 1, b, 1e-9);
    EXPECT_NEAR(mid3[1] - 1, b, 1e-9);
    EXPECT_NEAR(-mid4[0], b, 1e-9);
    ExpectNear(c.At(-1), {0, 0, 0}, 1e-9);
    ExpectNear(c.At(1), {0, 0, 0}, 1e-9);
    double out[3];
    double len = Spline_ClosedGetCurveLengthAtT(1, out, c.n, c.P(), c.D(), c.s, c.sigma, &c.pos, &c.acc, 0, 0, 0.0001);
    EXPECT_GT(len, 4.0);
    // The circle through the four corners is 4 * pi / (2 * sqrt(2)), about 4.44 long. The curve
    // has to stay within 5 percent of that, and above the square's 4.
    EXPECT_LT(len, 4.0 * M_PI / (2 * std::sqrt(2.0)) * 1.05);
}

TEST(SplineClosed, TwoPointsGiveAFiniteLoop)
{
    Curve c({{0, 0, 0}, {2, 0, 0}}, -1, true);
    ASSERT_EQ(c.ok, 1);
    // The loop goes out and back, 2 each way, so the far point lies at t = 0.5.
    ExpectNear(c.At(0.5), {2, 0, 0}, 1e-9);
    ExpectNear(c.At(1), {0, 0, 0}, 1e-9);
}

TEST(SplineRefused, BadInputLeavesNoNaN)
{
    const double inf = INFINITY, nan = NAN;
    struct Case {
        const char* what;
        Curve c;
    } cases[] = {
        {"single point", Curve({{1, 2, 3}}, -1)},
        {"repeated point", Curve({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, -1)},
        {"infinite coordinate", Curve({{0, 0, 0}, {inf, 0, 0}, {1, 0, 0}}, -1)},
        {"NaN coordinate", Curve({{0, 0, 0}, {1, nan, 0}, {1, 0, 0}}, -1)},
        {"NaN tension", Curve({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, nan)},
        {"NaN slope", Curve({{0, 0, 0}, {1, 1, 0}}, 1, false, nan, 0)},
        {"closed repeat", Curve({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, -1, true)},
        {"closed NaN", Curve({{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}}, -1, true)},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.c.ok, 0);
        // s was -1 before the call, so a refused preparation has to write the zero itself. The
        // evaluator is then still safe to call.
        EXPECT_EQ(k.c.s, 0.0);
        for (double t : {0.0, 0.5, -0.7, 1.0}) {
            auto p = k.c.At(t);
            // pts[3] is the x of the first point. A refused curve answers with that point whatever
            // t is.
            EXPECT_EQ(p[0], k.c.pts[3]);
            if (std::isfinite(k.c.pts[3]) && std::isfinite(k.c.pts[4])) {
                EXPECT_TRUE(Finite(p));
            }
        }
    }
    // A good curve asked at a non-finite t answers with its first point.
    Curve good({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, -1);
    ExpectNear(good.At(nan), {0, 0, 0}, 0);
    ExpectNear(good.At(-inf), {0, 0, 0}, 0);
}

TEST(SplineFloat, MatchesTheDoubleFamily)
{
    // Row 0 is filler here as well, for four points. The work arrays have 2 * 4 + 2 = 10 entries.
    float pf[5][3] = {{0, 0, 0}, {0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 2}};
    float df[5][3], wf[10], sf = 0, sigf = -1, accf = 0;
    int posf = 0;
    ASSERT_EQ(Spline_PrepareData(4, pf, nullptr, nullptr, df, wf, &sf, &sigf), 1);
    Curve c({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 2}}, -1);
    float cpf[5][3], cdf[5][3], cw[10], cs = 0;
    // The closed curve gets its own copy of the points: five rows of three floats, the unused row
    // included.
    std::copy(&pf[0][0], &pf[0][0] + 15, &cpf[0][0]);
    ASSERT_EQ(Spline_ClosedPrepareData(4, cpf, cdf, cw, &cs, &sigf), 1);
    Curve cc({{0, 0, 0}, {1, 2, 0}, {3, 1, 1}, {4, 4, 2}}, -1, true);
    int cpos = 0;
    float cacc = 0;
    // Both families walk in the same steps, each with its own position. Zero is passed as plain 0
    // and not as a negated zero, and it starts each walk afresh.
    for (double t = 0; t <= 1.0; t += 0.05) {
        float o[3], co[3];
        Spline_Get3DNode(float(t == 0 ? 0 : -t), o, 4, pf, df, sf, sigf, &posf, &accf);
        Spline_ClosedGet3DNode(float(t == 0 ? 0 : -t), co, 4, cpf, cdf, cs, sigf, &cpos, &cacc);
        auto d = c.At(t == 0 ? 0 : -t), cd = cc.At(t == 0 ? 0 : -t);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(o[k], d[k], 1e-4);
            EXPECT_NEAR(co[k], cd[k], 1e-4);
        }
    }
}

}  // namespace
