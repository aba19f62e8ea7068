// Constructions on clicked circles: the fillet, meeting points of circles
// and lines, and tangents, all on the grid of the view's plane.
#include <cmath>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/facet.h"
#include "model/layer.h"
#include "model/selection.h"
#include "model/undo.h"

#include "views/grid.h"

#include "tools/circletools.h"

#include "tests/support/handler_fixture.h"

namespace {

using vtest::HandlerTest;

// Runs the construction handlers on simulated picks and checks the nodes, segments and facets they
// leave in layer0. A test picks points in the order its handler reads them, calls the handler with
// a null script, then finds the results by position with NodeAt or the refusal with LastMessage.
// The fillet settings are globals the handlers read, so they get fixed values before each test,
// and a test that wants others sets them after SetUp.
class CircleConstructionTest : public HandlerTest {
  protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        flCongeRadius = 1.0f;
        iCongeNbVertex = 20;
        bCongeInward = 0;
    }
    double DistanceTo(int node, double x, double y) const
    {
        const Node& n = layer0->pNode[node];
        // Measured in the plane: a node's height plays no part.
        return std::hypot(n.x - x, n.y - y);
    }
    // The message box shown last, or "" when none.
    std::string LastMessage() const
    {
        const int n = Headless_MessageBoxCount();
        // Texts are numbered from 0, so the last of n boxes is n - 1; testing n first avoids
        // asking for index -1.
        return n ? Headless_MessageBoxText(n - 1) : "";
    }
};

// Two segments meeting square at the corner (0, 0), the edges of a square
// facet; the side point inside the angle.
class FilletTest : public CircleConstructionTest {
  protected:
    void SetUp() override
    {
        CircleConstructionTest::SetUp();
        corner = NewNode(0, 0);
        b1 = NewNode(4, 0);
        far = NewNode(4, 4);
        a1 = NewNode(0, 4);
        Vector_Add(layer0, a1, corner, 0, nullptr, 1, 0);
        Vector_Add(layer0, b1, corner, 0, nullptr, 1, 0);
        Facet_Add(layer0, 1, 0, 4, corner, b1, far, a1, nullptr, 0, 0);
        // Two picks name each segment, its outer end and then the shared corner; the fifth gives
        // the side. With radius 1 the centre then falls on (1, 1), one unit from both axes.
        PickNode(a1);
        PickNode(corner);
        PickNode(b1);
        PickNode(corner);
        PickFree(1, 1);
    }
    int corner = -1, b1 = -1, far = -1, a1 = -1;
};

TEST_F(FilletTest, AQuarterArcReplacesTheCornerInSegmentsAndFacets)
{
    ASSERT_EQ(Interactive_Fillet(nullptr), 1);
    // The 20 arc vertices include both tangent points, leaving 18 inner ones. The four nodes of
    // the square all stay in the layer, the corner included: 25 in total.
    ASSERT_EQ(layer0->iNbNode, 4 + 18 + 1 + 2);  // inner vertices, the centre, the tangent points
    const int centre = NodeAt(1, 1), ta = NodeAt(0, 1), tb = NodeAt(1, 0);
    ASSERT_GE(centre, 0);
    ASSERT_GE(ta, 0);
    ASSERT_GE(tb, 0);
    EXPECT_FALSE(Joined(a1, corner));
    EXPECT_FALSE(Joined(b1, corner));
    EXPECT_TRUE(Joined(a1, ta));
    EXPECT_TRUE(Joined(b1, tb));
    // The facet runs a1, ta, the arc, tb, b1: the corner has left it.
    ASSERT_EQ(layer0->iNbFacet, 1);
    const Facet& f = layer0->pFacet[0];
    const int n = Facet_GetNbNode(&f);
    // The square keeps b1, far and a1 and gains the 20 arc vertices: 23 references.
    ASSERT_EQ(n, 3 + 20);
    const int32_t* refs = Facet_GetNodesConst(&f);
    int at = -1;
    for (int i = 0; i < n; ++i) {
        EXPECT_NE(Facet_RefNode(refs[i]), corner);
        // The facet's list is a cycle with no fixed starting node, so a1 is searched for and the
        // checks below count on from it modulo n.
        if (Facet_RefNode(refs[i]) == a1)
            at = i;
    }
    ASSERT_GE(at, 0);
    EXPECT_EQ(Facet_RefNode(refs[(at + 1) % n]), ta);
    EXPECT_EQ(Facet_RefNode(refs[(at + 20) % n]), tb);
    EXPECT_EQ(Facet_RefNode(refs[(at + 21) % n]), b1);
    // From ta at 180 degrees about the centre to tb at 270, one segment after the other.
    double previousAngle = 0.0;
    for (int k = 1; k <= 20; ++k) {
        const int node = Facet_RefNode(refs[(at + k) % n]);
        EXPECT_NEAR(DistanceTo(node, 1, 1), 1.0, 1e-5) << k;
        const Node& p = layer0->pNode[node];
        double angle = std::atan2(p.y - 1, p.x - 1);
        // atan2 turns negative past 180 degrees. Adding a full turn keeps the angle growing along
        // the arc: tb, at -90 degrees, becomes 270.
        if (angle < 0)
            angle += 2 * M_PI;
        // The first arc vertex has no predecessor on the arc; its segment to a1 is checked above.
        if (k > 1) {
            EXPECT_GT(angle, previousAngle) << k;
            EXPECT_TRUE(Joined(node, Facet_RefNode(refs[(at + k - 1) % n]))) << k;
        }
        previousAngle = angle;
    }
    EXPECT_NEAR(previousAngle, 1.5 * M_PI, 1e-5);
}

TEST_F(FilletTest, InwardTakesTheOtherThreeQuarters)
{
    // Spread evenly over 270 degrees, 20 vertices are 270 / 19 = 14.2 degrees apart, so none falls
    // exactly on (2, 1) or (1, 2). The nearest is about 4.7 degrees off, or 0.083 at radius 1,
    // hence the tolerance of 0.1.
    bCongeInward = 1;
    ASSERT_EQ(Interactive_Fillet(nullptr), 1);
    // The arc now passes beyond the centre, away from the corner.
    EXPECT_GE(NodeAt(2, 1, 0, 0.1f), 0);
    EXPECT_GE(NodeAt(1, 2, 0, 0.1f), 0);
    // The middle of the short arc, at 225 degrees, is 1 - 0.707 = 0.293 on both axes. A node there
    // would mean the quarter facing the corner was made.
    EXPECT_LT(NodeAt(1 - std::sqrt(0.5f), 1 - std::sqrt(0.5f), 0, 0.05f), 0);
}

TEST_F(FilletTest, TwoVerticesMakeAChamferWithoutCentre)
{
    // With two vertices the arc is nothing but its tangent points, so 4 + 2 = 6 nodes remain and
    // one segment joins the two.
    iCongeNbVertex = 2;
    ASSERT_EQ(Interactive_Fillet(nullptr), 1);
    EXPECT_EQ(layer0->iNbNode, 6);
    EXPECT_LT(NodeAt(1, 1), 0);
    EXPECT_TRUE(Joined(NodeAt(0, 1), NodeAt(1, 0)));
}

TEST_F(CircleConstructionTest, FilletOfParallelSegmentsOnlySaysSo)
{
    // The segments lie along y = 0 and y = 2 and have no corner to round. Free picks add no nodes,
    // so the layer must still be empty afterwards.
    PickFree(0, 0);
    PickFree(4, 0);
    PickFree(0, 2);
    PickFree(4, 2);
    PickFree(1, 1);
    ASSERT_EQ(Interactive_Fillet(nullptr), 1);
    EXPECT_EQ(LastMessage(), LS(25730));
    EXPECT_EQ(layer0->iNbNode, 0);
    EXPECT_EQ(Undo_HistoryCount(1), 1);  // the fillet registers first
}

TEST_F(CircleConstructionTest, MeetingPointsOfCirclesAndLinesLieOnTheGrid)
{
    flGridAltitude[0] = 2.0f;
    // A circle takes two picks, its centre and a point on it. In the first case both radii are 5
    // and the centres 8 apart, so x = 4 and y = +-sqrt(25 - 16) = +-3. From (2, 0) to the unit
    // circle the cosine at the centre is 1/2, which gives (0.5, +-0.866).
    struct Case {
        const char* what;
        int (*handler)(const Script*);
        float points[4][2];
        float expected[2][2];
    } cases[] = {
        {"two circles", Interactive_CircleCircleIntersections, {{0, 0}, {5, 0}, {8, 0}, {8, 5}}, {{4, 3}, {4, -3}}},
        {"a tangent line: twice the same point",
         Interactive_CircleLineIntersections,
         {{0, 0}, {2, 0}, {-5, 2}, {5, 2}},
         {{0, 2}, {0, 2}}},
        {"a line through the centre along x",
         Interactive_CircleLineIntersections,
         {{0, 0}, {0, 2}, {-5, 0}, {5, 0}},
         {{2, 0}, {-2, 0}}},
        {"tangents from a free point",
         Interactive_TangentsToCircle,
         {{0, 0}, {1, 0}, {2, 0}},
         {{0.5f, 0.8660254f}, {0.5f, -0.8660254f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Layer and picks are both emptied, so that the counts below belong to this case alone.
        Layer_HandleDispose(layer0);
        Interactive_FreePoints();
        const int count = c.handler == Interactive_TangentsToCircle ? 3 : 4;
        for (int i = 0; i < count; ++i)
            PickFree(c.points[i][0], c.points[i][1], 0);
        ASSERT_EQ(c.handler(nullptr), 1);
        // For the tangent line both expected points coincide and NodeAt cannot tell one node from
        // two; this count does.
        ASSERT_EQ(layer0->iNbNode, 2);
        EXPECT_EQ(layer0->iNbVector, 0);
        for (const auto& e : c.expected)
            EXPECT_GE(NodeAt(e[0], e[1], 2.0f, 1e-4f), 0) << e[0] << ", " << e[1];
    }
}

TEST_F(CircleConstructionTest, TangentsFromANodeEndThere)
{
    // The node is number 0, so the tangent points become 1 and 2; a total of 3 shows that q itself
    // is used as the end and not copied.
    const int q = NewNode(0, 5);
    PickFree(0, 0);
    PickFree(3, 0);
    PickNode(q);
    ASSERT_EQ(Interactive_TangentsToCircle(nullptr), 1);
    ASSERT_EQ(layer0->iNbNode, 3);
    for (int t : {1, 2}) {
        EXPECT_TRUE(Joined(t, q));
        const Node& p = layer0->pNode[t];
        // With radius 3 and q at distance 5 the tangent points are (+-2.4, 1.8): 5.76 + 3.24 = 9,
        // and the product below is -5.76 + 1.8 * 3.2 = 0.
        EXPECT_NEAR(p.x * p.x + p.y * p.y, 9.0, 1e-4);
        EXPECT_NEAR(p.x * (0 - p.x) + p.y * (5 - p.y), 0.0, 1e-4);  // square to the radius
    }
}

// Every segment made is tangent to both circles at its ends.
TEST_F(CircleConstructionTest, TangentsToTwoCircles)
{
    struct Case {
        float c2x;
        int segments;
    } cases[] = {{5, 4}, {2, 2}};  // apart: crossing and outer tangents; touching: outer ones only
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c2x);
        Layer_HandleDispose(layer0);
        Interactive_FreePoints();
        PickFree(0, 0);
        PickFree(1, 0);
        PickFree(c.c2x, 0);
        PickFree(c.c2x, 1);
        ASSERT_EQ(Interactive_TangentsToTwoCircles(nullptr), 1);
        ASSERT_EQ(layer0->iNbVector, c.segments);
        // Tangents share no end nodes: each brings its own two.
        EXPECT_EQ(layer0->iNbNode, 2 * c.segments);
        for (int s = 0; s < layer0->iNbVector; ++s) {
            const Node& a = layer0->pNode[layer0->pVector[s].a];
            const Node& b = layer0->pNode[layer0->pVector[s].b];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            for (float cx : {0.0f, c.c2x}) {
                // Distance from the centre (cx, 0) to the line through a and b: the cross product
                // of the direction and the vector from the centre, over the length. For a = (0,
                // 1), b = (5, 1) and cx = 0 it is 5 * 1 / 5 = 1, the radius.
                const double distance = std::fabs((b.x - a.x) * (a.y - 0) - (a.x - cx) * (b.y - a.y)) / len;
                EXPECT_NEAR(distance, 1.0, 1e-4) << s;
            }
        }
    }
}

TEST_F(CircleConstructionTest, ImpossibleConstructionsSayWhyAndRegisterNothing)
{
    // The third line passes at distance 3 from a circle of radius 2. The fifth point lies inside
    // its circle, and in the last case the circle of radius 1 about (1, 0) lies wholly inside the
    // one of radius 3.
    struct Case {
        int (*handler)(const Script*);
        float points[4][2];
        int count;
        int message;
    } cases[] = {
        {Interactive_CircleCircleIntersections, {{0, 0}, {5, 0}, {10, 0}, {15, 0}}, 4, 25740},  // touching
        {Interactive_CircleCircleIntersections, {{0, 0}, {0, 0}, {1, 0}, {3, 0}}, 4, 25740},    // no radius
        {Interactive_CircleLineIntersections, {{0, 0}, {2, 0}, {-5, 3}, {5, 3}}, 4, 25750},
        {Interactive_CircleLineIntersections, {{0, 0}, {2, 0}, {1, 1}, {1, 1}}, 4, 25750},  // no line
        {Interactive_TangentsToCircle, {{0, 0}, {2, 0}, {1, 0}}, 3, 25760},
        {Interactive_TangentsToTwoCircles, {{0, 0}, {3, 0}, {1, 0}, {2, 0}}, 4, 25770},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Interactive_FreePoints();
        for (int i = 0; i < c.count; ++i)
            PickFree(c.points[i][0], c.points[i][1]);
        // The beep counter runs on across cases, so each one compares with its own starting value.
        const int beeps = Headless_BeepCount();
        ASSERT_EQ(c.handler(nullptr), 1);
        EXPECT_EQ(LastMessage(), LS(c.message));
        EXPECT_GT(Headless_BeepCount(), beeps);
        EXPECT_EQ(layer0->iNbNode, 0);
        // Unlike the fillet, these handlers find out that the construction fails before they
        // register an undo step.
        EXPECT_EQ(Undo_HistoryCount(1), 0);
    }
}

}  // namespace
