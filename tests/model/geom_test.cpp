// Geometric routines, with the impossible inputs that must fail and write nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/headless.h"

#include "model/extrema.h"
#include "model/geom.h"

#include "tests/model/boxes_shown.h"
#include "tests/support/headless_fixture.h"

namespace {

constexpr float kPi = 3.14159265f;
// A value that no successful case here produces, so an output still holding it proves that a
// refused call wrote nothing.
constexpr float kUntouched = 1234.5f;

// Each test gets a fresh object, so x, y and z start at kUntouched without being set. After a
// successful call they hold its result, and a test must put kUntouched back before it checks a
// refusal.
class GeomTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        vtest::HeadlessTest::SetUp();
        // View and grid are globals that the circle test changes. Setting them before each test
        // keeps the results independent of the order in which the tests run.
        iLastShow = VIEW_TOP;
        iCurGrid = 0;
    }
    coretest::ModelBoxesShown boxesShown;
    float x = kUntouched, y = kUntouched, z = kUntouched;
    void ExpectUntouched() const
    {
        EXPECT_EQ(x, kUntouched);
        EXPECT_EQ(y, kUntouched);
        EXPECT_EQ(z, kUntouched);
    }
};

TEST_F(GeomTest, Angle2D)
{
    // The first case fixes the answer for two equal points, which have no direction: -pi/2, not 0.
    // The third fixes the sign on the negative x axis as +pi, and the last shows that the quadrant
    // is kept, since (-1,-1) gives -3pi/4 and not pi/4.
    const struct {
        float x1, y1, x2, y2, angle;
    } cases[] = {{0, 0, 0, 0, -kPi / 2},
                 {0, 0, 0, 1, kPi / 2},
                 {0, 0, -1, 0, kPi},
                 {1, 1, 2, 2, kPi / 4},
                 {0, 0, -1, -1, -3 * kPi / 4}};
    for (const auto& c : cases) {
        EXPECT_NEAR(Math_Angle2D(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-6) << c.x2 << "," << c.y2;
        EXPECT_NEAR(Math_Angle2DDouble(c.x1, c.y1, c.x2, c.y2), c.angle, 1e-6) << c.x2 << "," << c.y2;
    }
}

TEST_F(GeomTest, VectorHelpersAndParallelism)
{
    // A zero vector counts as parallel to anything, and opposite directions count as parallel too.
    // A slope of 0.01, a little over half a degree, is already too much.
    EXPECT_EQ(Math_IsParallel(0, 0, 0, 1, 2, 3), 1);
    EXPECT_EQ(Math_IsParallel(1, 0, 0, -1, 0, 0), 1);
    EXPECT_EQ(Math_IsParallel(1, 0, 0, 1, 0.01f, 0), 0);

    float zero[3] = {0, 0, 0};
    EXPECT_EQ(Math_VectorNormalize(zero), nullptr);
    float v[3] = {3, 0, 4};
    float dst[3] = {kUntouched, kUntouched, kUntouched};
    // The returned pointer tells the outcome: the source when it has no length to scale, with dst
    // left alone, or dst on success. For (3,0,4) the length is 5, so asking for 10 doubles each
    // component and 4 becomes 8.
    EXPECT_EQ(Math_VectorSetLength(dst, zero, 2), zero);
    EXPECT_EQ(dst[0], kUntouched);
    EXPECT_EQ(Math_VectorSetLength(dst, v, 10), dst);
    EXPECT_FLOAT_EQ(dst[2], 8);
    float c[3];
    float ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
    Math_VectorCross(c, ex, ey);
    EXPECT_FLOAT_EQ(c[2], 1);
    Math_VectorCross(ex, ex, ey);  // the destination may be a source
    EXPECT_FLOAT_EQ(ex[0], 0);
    // Writing each component straight into ex would fail here: with ex[0] already replaced by 0,
    // the last one would come out as 0*1 - 0*0 = 0 instead of 1.
    EXPECT_FLOAT_EQ(ex[2], 1);
}

TEST_F(GeomTest, AngleBetweenVectorsFailsOnZeroVectors)
{
    double angle = -1;
    EXPECT_EQ(Math_AngleBetweenVectors(0, 0, 0, 1, 0, 0, &angle), 0);
    EXPECT_EQ(Math_AngleBetweenVectors(1, 0, 0, 0, 0, 0, &angle), 0);
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Math_AngleBetweenVectors(inf, 0, 0, 1, 0, 0, &angle), 0);
    // No angle between two vectors is negative, so -1 still being there shows that none of the
    // three refusals wrote a result.
    EXPECT_EQ(angle, -1);
    ASSERT_EQ(Math_AngleBetweenVectors(2, 0, 0, 0, 5, 0, &angle), 1);
    EXPECT_NEAR(angle, M_PI / 2, 1e-9);
    // The dot product is -6 and the lengths are sqrt(3) and sqrt(12), whose product is 6. The
    // exact cosine is -1, right at the limit of what acos accepts.
    ASSERT_EQ(Math_AngleBetweenVectors(1, 1, 1, -2, -2, -2, &angle), 1);
    EXPECT_NEAR(angle, M_PI, 1e-6);  // a cosine rounding below -1 still gives pi
}

TEST_F(GeomTest, ProjectionsAndLinePlane)
{
    // The point is the start of the line itself, so the projection must return it unchanged.
    ASSERT_EQ(Math_ProjectPointOnLine(1, 1, 1, 1, 1, 1, 5, 1, 1, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(x, 1);
    ASSERT_EQ(Math_ProjectPointOnLine(3, 7, 0, 0, 0, 0, 10, 0, 0, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(x, 3);
    EXPECT_FLOAT_EQ(y, 0);
    // The two successes above wrote to the outputs, so they are reset before the refusals. One
    // ExpectUntouched then covers all three calls.
    x = y = z = kUntouched;
    // A line given by two points only 0.001 apart is treated as having no direction.
    EXPECT_EQ(Math_ProjectPointOnLine(3, 7, 0, 0, 0, 0, 0.001f, 0, 0, &x, &y, &z), 0);
    EXPECT_EQ(Math_ProjectPointOnPlane(3, 7, 9, 0, 0, 0, 1, 0, 0, 2, 0, 0, &x, &y, &z), 0);          // collinear
    EXPECT_EQ(Math_IntersectLinePlane(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 5, 1, 0, 5, &x, &y, &z), 0);  // parallel
    ExpectUntouched();

    ASSERT_EQ(Math_ProjectPointOnPlane(3, 7, 9, 0, 0, 0, 1, 0, 0, 0, 1, 0, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(z, 0);
    EXPECT_FLOAT_EQ(y, 7);
    // D is (2,3,5) and E is (2,3,4), so the line drops 1 in z per step and reaches the plane z = 0
    // after five steps. The routine must therefore extend the line and not stop at E.
    ASSERT_EQ(Math_IntersectLinePlane(0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 3, 5, 2, 3, 4, &x, &y, &z), 1);
    EXPECT_FLOAT_EQ(x, 2);
    EXPECT_FLOAT_EQ(z, 0);  // beyond the segment D-E
}

TEST_F(GeomTest, IntersectLines)
{
    ASSERT_EQ(Math_IntersectLines(0, 0, 0, 10, 0, 0, 4, -3, 0, 4, 3, 0, 0, 0.01f, &x, &y, &z), 1);
    EXPECT_NEAR(x, 4, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);

    x = y = z = kUntouched;
    // Skew by a squared distance of 0.02: refused silently when not interactive.
    const float dz = std::sqrt(0.02f);
    EXPECT_EQ(Math_IntersectLines(0, 0, 0, 10, 0, 0, 4, -3, dz, 4, 3, dz, 0, 0.01f, &x, &y, &z), 0);
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
    // Interactive: the question; No gives up, Yes takes the point on the first line.
    Headless_QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(Math_IntersectLines(0, 0, 0, 10, 0, 0, 4, -3, dz, 4, 3, dz, 1, 0.01f, &x, &y, &z), 0);
    ExpectUntouched();
    Headless_QueueMessageBoxAnswer(IDYES);
    ASSERT_EQ(Math_IntersectLines(0, 0, 0, 10, 0, 0, 4, -3, dz, 4, 3, dz, 1, 0.01f, &x, &y, &z), 1);
    EXPECT_NEAR(x, 4, 1e-4);
    // The second line lies at z = 0.141, so z = 0 shows that the point is taken from the first
    // line and not from the second or from halfway between.
    EXPECT_NEAR(z, 0, 1e-6);
    // One box for No and one for Yes. The silent call before them added none.
    ASSERT_EQ(Headless_MessageBoxCount(), 2);
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "Intersection de deux segments");

    x = y = z = kUntouched;
    EXPECT_EQ(Math_IntersectLines(0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0.01f, &x, &y, &z), 0);  // parallel
    // Parallel lines also bring up a box in interactive mode, which takes the count from 2 to 3,
    // but no answer can produce a point.
    EXPECT_EQ(Headless_MessageBoxCount(), 3);
    EXPECT_EQ(Math_IntersectLines(0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, 0, 0.01f, &x, &y, &z), 0);  // same line
    ExpectUntouched();
}

TEST_F(GeomTest, PointOnCircleTurnsTheSameWayOnScreen)
{
    // The second point only gives the direction of angle 0. Its distance of 1 from the centre does
    // not matter, because the result lies at the radius of 2. The angle is in degrees, and 7 is
    // the coordinate along the normal of the work plane.
    ASSERT_EQ(Math_PointOnCircleInWorkPlane(0, 0, 0, 1, 0, 0, 90, 2, 7, &x, &y, &z), 1);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 2, 1e-6);
    EXPECT_FLOAT_EQ(z, 7);
    // Seen from below, the y axis is mirrored, so the same turn on screen gives y = -2.
    iLastShow = VIEW_BOTTOM;
    ASSERT_EQ(Math_PointOnCircleInWorkPlane(0, 0, 0, 1, 0, 0, 90, 2, 7, &x, &y, &z), 1);
    EXPECT_NEAR(y, -2, 1e-6);
    iLastShow = VIEW_FRONT;  // XZ plane: the normal coordinate is y
    ASSERT_EQ(Math_PointOnCircleInWorkPlane(0, 0, 0, 1, 0, 0, 90, 2, 7, &x, &y, &z), 1);
    EXPECT_NEAR(z, 2, 1e-6);
    EXPECT_FLOAT_EQ(y, 7);
    // With this view and grid there is no work plane to turn in, so the call must refuse.
    iLastShow = VIEW_PERSPECTIVE;
    iCurGrid = 3;
    x = y = z = kUntouched;
    EXPECT_EQ(Math_PointOnCircleInWorkPlane(0, 0, 0, 1, 0, 0, 90, 2, 7, &x, &y, &z), 0);
    ExpectUntouched();
}

TEST_F(GeomTest, IntersectCirclesFailsWhenTheyDoNotMeet)
{
    // These are set once and not reset in the loop, so a write by one case is also seen by the
    // cases after it.
    float p1[3] = {kUntouched, kUntouched, kUntouched}, p2[3] = {kUntouched, kUntouched, kUntouched};
    // The radius of B comes before that of A, in the order of the call. In the first case the
    // centres are 10 apart and the radii add up to only 5; in the second, the radii differ by 4
    // and the centres by only 1.
    const struct {
        float ax, ay, bx, by, rB, rA;
    } impossible[] = {
        {0, 0, 10, 0, 2, 3},  // too far apart
        {0, 0, 1, 0, 5, 1},   // one inside the other
        {2, 2, 2, 2, 1, 1},   // concentric
        {0, 0, 1, 0, 0, 1},   // no radius
        {0, 0, 1, 0, 1, -1}, {0, 0, 1, 0, 1, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const auto& c : impossible) {
        EXPECT_EQ(Math_IntersectCirclesInWorkPlane(c.ax, c.ay, 5, c.bx, c.by, 5, c.rB, c.rA, p1, p2), 0) << c.bx;
        EXPECT_EQ(p1[0], kUntouched);
        EXPECT_EQ(p2[2], kUntouched);
    }

    // Circles of radius 5 about (0,0) and (8,0) meet at (4, +-3).
    ASSERT_EQ(Math_IntersectCirclesInWorkPlane(0, 0, 9, 8, 0, 1, 5, 5, p1, p2), 1);
    for (const float* p : {p1, p2}) {
        EXPECT_NEAR(p[0], 4, 1e-5);
        // Which of the two points comes first is left open, so the sign is dropped here. The check
        // after the loop then requires the two to lie on opposite sides.
        EXPECT_NEAR(std::fabs(p[1]), 3, 1e-5);
        EXPECT_FLOAT_EQ(p[2], 9);  // A's normal coordinate
    }
    EXPECT_NEAR(p1[1], -p2[1], 1e-5);

    // Tangent circles meet once: both points coincide.
    ASSERT_EQ(Math_IntersectCirclesInWorkPlane(0, 0, 0, 4, 0, 0, 2, 2, p1, p2), 1);
    EXPECT_NEAR(p1[0], 2, 1e-5);
    EXPECT_NEAR(p2[0], 2, 1e-5);
}

TEST_F(GeomTest, RotateAroundAxis)
{
    // Each row holds the point, two points of the axis, the angle in radians and the expected
    // result. The first two rows differ only in the direction of the axis, which reverses the
    // turn: (0,1,0) goes to z = 1 or to z = -1.
    const struct {
        float px, py, pz, ax, ay, az, bx, by, bz, angle, rx, ry, rz;
    } cases[] = {
        {0, 1, 0, 0, 0, 0, 1, 0, 0, kPi / 2, 0, 0, 1},
        {0, 1, 0, 1, 0, 0, 0, 0, 0, kPi / 2, 0, 0, -1},
        {1, 0, 0, 0, 0, 0, 1, 1, 1, 2 * kPi / 3, 0, 1, 0},  // a third of a turn about the diagonal
        {3, 1, 0, 2, 1, 0, 2, 1, 5, kPi, 1, 1, 0},          // about a vertical axis off the origin
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Math_RotatePointAroundAxis(c.px, c.py, c.pz, c.ax, c.ay, c.az, c.bx, c.by, c.bz, c.angle, &x, &y, &z),
                  1);
        EXPECT_NEAR(x, c.rx, 1e-5);
        EXPECT_NEAR(y, c.ry, 1e-5);
        EXPECT_NEAR(z, c.rz, 1e-5);
    }
    x = y = z = kUntouched;
    // Both axis points are the same, so there is no axis to turn about.
    EXPECT_EQ(Math_RotatePointAroundAxis(1, 2, 3, 4, 4, 4, 4, 4, 4, 1, &x, &y, &z), 0);
    ExpectUntouched();
}

TEST_F(GeomTest, PlaneFromThreePoints)
{
    float a, b, c, d;
    // The plane is a*x + b*y + c*z + d = 0. The edges (1,0,0) and (0,1,0) give the normal (0,0,1),
    // and passing through z = 2 makes d = -2.
    Math_PlaneFrom3Points(0, 0, 2, 1, 0, 2, 0, 1, 2, &a, &b, &c, &d);
    EXPECT_FLOAT_EQ(a, 0);
    EXPECT_FLOAT_EQ(c, 1);
    EXPECT_FLOAT_EQ(d, -2);
}

}  // namespace
