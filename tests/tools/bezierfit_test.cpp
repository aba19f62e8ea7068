/*
 * Checks Bezier evaluation, chain fitting and one Newton parameter step against values that can be
 * worked out by hand. Fit takes the end tangents from the run itself, while some tests call
 * Spline_FitBezier directly to choose the tangents or to pass bad input. A successful fit returns
 * its number of spans and fills a point list in which neighbouring spans share their joint, so n
 * spans give 1 + 3n points. A refused one returns -1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/bezierfit.h"

namespace {

using Pts = std::vector<std::array<float, 3>>;

// Gives a view, not a copy: it relies on the arrays lying end to end as plain floats, and the
// pointer goes stale once the vector is resized or destroyed.
const float (*Raw(const Pts& p))[3] { return reinterpret_cast<const float(*)[3]>(p.data()); }

std::array<float, 3> Unit(const std::array<float, 3>& from, const std::array<float, 3>& to)
{
    float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Coincident points give a zero vector instead of the NaN of 0 / 0, which is how the
    // all-coincident run reaches the fit with zero tangents.
    if (l == 0)
        return {0, 0, 0};
    return {d[0] / l, d[1] / l, d[2] / l};
}

// Fits the run as the Bezier command does: tangents from the end points towards
// their neighbours.
int Fit(const Pts& p, double tol, Pts* out)
{
    // t1 points back into the run, from the last point to the one before it. At least two points
    // are needed, since p[1] and p[size - 2] are read unchecked.
    auto t0 = Unit(p[0], p[1]), t1 = Unit(p.back(), p[p.size() - 2]);
    return Spline_FitBezier(Raw(p), int(p.size()), t0.data(), t1.data(), tol, out);
}

void ExpectPoint(const std::array<float, 3>& a, const std::array<float, 3>& b, float tol)
{
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

bool AllFinite(const Pts& p)
{
    for (auto& q : p)
        for (float v : q)
            if (!std::isfinite(v))
                return false;
    return true;
}

TEST(BezierEval, MatchesBernsteinFormAndInterpolatesEnds)
{
    const float V[4][3] = {{0, 0, 0}, {1, 3, 0}, {4, 3, 1}, {5, 0, 2}};
    for (double u : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        float q[3];
        Spline_BezierEval(q, 3, V, u);
        double b[4] = {Spline_Bernstein0(u), Spline_Bernstein1(u), Spline_Bernstein2(u), Spline_Bernstein3(u)};
        // The four weights share out the whole point: at u = 0.5 they are 0.125, 0.375, 0.375 and
        // 0.125.
        EXPECT_NEAR(b[0] + b[1] + b[2] + b[3], 1.0, 1e-12);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(q[k], b[0] * V[0][k] + b[1] * V[1][k] + b[2] * V[2][k] + b[3] * V[3][k], 1e-5);
    }
    float q[3];
    // Degree 1 uses just V[0] and V[1], so u = 0.25 gives a quarter of (1, 3, 0).
    Spline_BezierEval(q, 1, V, 0.25);
    ExpectPoint({q[0], q[1], q[2]}, {0.25f, 0.75f, 0}, 1e-6f);
}

TEST(BezierFit, CollinearRunFitsOneSpanExactly)
{
    Pts p = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, out;
    // The inner points fall on the ends, yet the middle node is still met: at u = 0.5, x = (0.375
    // + 0.125) * 2 = 1.
    ASSERT_EQ(Fit(p, 0, &out), 1);
    Pts want = {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(out, want);
}

TEST(BezierFit, TwoPointsGetInnerPointsAtAThirdOfTheChord)
{
    Pts p = {{0, 0, 0}, {3, 0, 0}}, out;
    float t0[3] = {0, 1, 0}, t1[3] = {0, 1, 0};
    // The chord is 3 long, so each inner point lies 1 along its tangent: (0, 1, 0) from the first
    // end and (3, 1, 0) from the last.
    ASSERT_EQ(Spline_FitBezier(Raw(p), 2, t0, t1, 0, &out), 1);
    ASSERT_EQ(out.size(), 4u);
    ExpectPoint(out[1], {0, 1, 0}, 1e-6f);
    ExpectPoint(out[2], {3, 1, 0}, 1e-6f);
}

TEST(BezierFit, ZeroToleranceSplitsUntilEveryNodeIsOnTheChain)
{
    Pts p = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}}, out;
    int spans = Fit(p, 0, &out);
    ASSERT_GE(spans, 1);
    // Four nodes leave three gaps, and a span covers at least one gap.
    ASSERT_LE(spans, 3);
    ASSERT_EQ(out.size(), size_t(1 + 3 * spans));
    // The chain starts once at the first node, ends at the last, and every span
    // ends on a node of the run, in order.
    EXPECT_EQ(out.front(), p.front());
    EXPECT_EQ(out.back(), p.back());
    size_t next = 1;
    for (int s = 0; s < spans; ++s) {
        auto end = out[3 * (s + 1)];
        // The search moves forward only, so a span ending on an earlier node runs next off the
        // end. The comparison is exact: joints must equal the nodes bit for bit in value, not just
        // lie near them.
        while (next < p.size() && p[next] != end)
            ++next;
        EXPECT_LT(next, p.size()) << "span " << s << " does not end on a later node";
    }
}

TEST(BezierFit, LooseToleranceKeepsOneSpanThroughASmoothArc)
{
    Pts p, out;
    for (int i = 0; i <= 8; ++i) {
        double a = M_PI / 2 * i / 8;
        p.push_back({float(std::cos(a)), float(std::sin(a)), 0});
    }
    // Exact tangents: up at (1,0), and from (0,1) back along +x.
    float t0[3] = {0, 1, 0}, t1[3] = {1, 0, 0};
    ASSERT_EQ(Spline_FitBezier(Raw(p), int(p.size()), t0, t1, 1e-4, &out), 1);
    // Inner points lie on the tangents, near the classic quarter-circle handle
    // length, and the span stays within the tolerance's distance of the arc.
    EXPECT_FLOAT_EQ(out[1][0], 1.0f);
    EXPECT_FLOAT_EQ(out[2][1], 1.0f);
    // The handle length for a unit quarter circle is 4/3 * (sqrt(2) - 1), about 0.5523.
    EXPECT_NEAR(out[1][1], 0.5523, 0.05);
    EXPECT_NEAR(out[2][0], 0.5523, 0.05);
    const float V[4][3] = {{out[0][0], out[0][1], out[0][2]},
                           {out[1][0], out[1][1], out[1][2]},
                           {out[2][0], out[2][1], out[2][2]},
                           {out[3][0], out[3][1], out[3][2]}};
    float q[3];
    // With that handle, x at u = 0.5 is 0.125 + 0.375 + 0.375 * 0.5523 = 0.7071, and y is the same
    // by symmetry, so the distance from the origin is 1.
    Spline_BezierEval(q, 3, V, 0.5);
    EXPECT_NEAR(std::hypot(q[0], q[1]), 1.0, 1e-2);
}

TEST(BezierFit, DegenerateRunsStayFinite)
{
    struct Case {
        const char* what;
        Pts p;
    } cases[] = {
        {"all coincident", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}},
        {"repeated inner", {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}}},
        {"back and forth", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pts out;
        int spans = Fit(c.p, 0, &out);
        ASSERT_GE(spans, 1);
        EXPECT_LE(spans, int(c.p.size()) - 1);
        EXPECT_EQ(out.size(), size_t(1 + 3 * spans));
        EXPECT_TRUE(AllFinite(out));
        EXPECT_EQ(out.front(), c.p.front());
        EXPECT_EQ(out.back(), c.p.back());
    }
}

TEST(BezierFit, RefusesUnusableInput)
{
    const float nan = NAN, inf = INFINITY;
    Pts good = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    float t[3] = {1, 0, 0}, badT[3] = {nan, 0, 0};
    struct Case {
        const char* what;
        Pts p;
        const float* t0;
        double tol;
    } cases[] = {
        {"one point", {{0, 0, 0}}, t, 0},
        {"NaN point", {{0, 0, 0}, {nan, 1, 0}, {2, 0, 0}}, t, 0},
        {"infinite point", {{0, 0, 0}, {1, 1, 0}, {inf, 0, 0}}, t, 0},
        {"NaN tangent", good, badT, 0},
        {"negative tolerance", good, t, -1},
        {"NaN tolerance", good, t, nan},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A point already in the list shows whether a refused call touched it: the size has to
        // stay 1.
        Pts out = {{9, 9, 9}};
        // Called directly because Fit would read p[1] of the one-point run.
        EXPECT_EQ(Spline_FitBezier(Raw(c.p), int(c.p.size()), c.t0, t, c.tol, &out), -1);
        EXPECT_EQ(out.size(), 1u);
    }
}

TEST(BezierNewtonStep, MovesTheParameterTowardsTheNearestPoint)
{
    // Evenly spaced control points make the span (3u, 0, 0), with constant derivative 3 and no
    // second derivative, so one step is exact: 0.2 - (0.6 - 1.5) * 3 / 9 = 0.5.
    SplineBezier line = {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}};
    float node[3] = {1.5f, 1, 0};
    EXPECT_NEAR(Spline_BezierNewtonStep(line, node, 0.2), 0.5, 1e-6);
    // A span with all control points equal has no derivative: u is kept.
    SplineBezier dot = {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
    EXPECT_EQ(Spline_BezierNewtonStep(dot, node, 0.3), 0.3);
}

}  // namespace
