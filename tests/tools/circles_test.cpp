// Circles and arcs: by centre, edge or diameter, through three points and by
// radius, from their commands or their handlers; impossible input only beeps.
#include <cmath>
#include <vector>

#include "platform/headless.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/facetselect.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"
#include "sdk/commandids.h"

#include "tools/circletools.h"

#include "tests/support/handler_fixture.h"

// The automatic-facet preference: 0 never, 1 always, 2 ask.
extern "C" int bAutoFacet;

namespace {

using vtest::HandlerTest;
using vtest::ToolTest;

constexpr double kPi = 3.14159265358979323846;

double Distance(const Node& a, double x, double y, double z)
{
    return std::sqrt((a.x - x) * (a.x - x) + (a.y - y) * (a.y - y) + (a.z - z) * (a.z - z));
}

// Sets 36 segments a circle, so a full circle makes 37 nodes with its centre, and has facets and
// objects made without asking. The segment count is global and is put back after each test.
class CircleToolTest : public ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        iNbCircleSegment = 36;
        bAutoFacet = 1;
        bAutoObject = 1;
    }
    void TearDown() override
    {
        iNbCircleSegment = 36;
        ToolTest::TearDown();
    }
};

TEST_F(CircleToolTest, CircleByCentreAndEdgeInATopView)
{
    Command(CMD_CIRCLE_CENTER_EDGE);
    Click(2, 1);
    Click(5, 1);
    ASSERT_EQ(layer0->iNbNode, 37);
    EXPECT_EQ(layer0->iNbVector, 36);
    // The first node towards +x, every node on the circle, the centre last.
    EXPECT_NEAR(layer0->pNode[0].x, 5.0, 1e-5);
    EXPECT_NEAR(layer0->pNode[0].y, 1.0, 1e-5);
    for (int k = 0; k < 36; ++k) {
        EXPECT_NEAR(Distance(layer0->pNode[k], 2, 1, 0), 3.0, 1e-5) << k;
        // The modulo joins node 35 to node 0, so this also checks that the ring is closed.
        EXPECT_GE(Vector_Find(layer0, k, (k + 1) % 36), 0) << k;
    }
    EXPECT_FLOAT_EQ(layer0->pNode[36].x, 2.0f);
    ASSERT_EQ(layer0->iNbFacet, 1);
    EXPECT_EQ(Facet_GetNbNode(&layer0->pFacet[0]), 36);
    ASSERT_EQ(layer0->iNbObject, 1);
    EXPECT_STREQ(layer0->pObject[0].szName, "CIR");
    EXPECT_EQ(layer0->pObject[0].iNbNode, 37);
    EXPECT_EQ(bToolRunning, 1);  // ready for the next circle
}

TEST_F(CircleToolTest, TheClicksOfEachKindOfCircle)
{
    struct Case {
        int command;
        double cx, radius;  // centre on y = 0
    } cases[] = {
        {CMD_CIRCLE_CENTER_EDGE, 0, 4},  // centre first
        {CMD_CIRCLE_EDGE_CENTER, 4, 4},  // edge first
        {CMD_CIRCLE_DIAMETER, 2, 2},     // diameter: the first node at angle 0, not at the first click
    };
    for (const Case& c : cases) {
        // Empties the layer so that node 0 and node 36 belong to the circle of this case.
        Layer_HandleDispose(layer0);
        // In this mode the tool ends after one circle, whereas in the test above it stays ready
        // for another.
        bInteractiveShot = 1;
        Command(c.command);
        Click(0, 0);
        Click(4, 0);
        ASSERT_EQ(layer0->iNbNode, 37) << c.command;
        // With the clicks (0, 0) and (4, 0), edge first puts the centre at 4 and the first node at
        // 8, opposite the clicked edge. The diameter puts the centre at 2 and the first node at 4.
        EXPECT_NEAR(layer0->pNode[0].x, c.cx + c.radius, 1e-5) << c.command;
        EXPECT_NEAR(layer0->pNode[36].x, c.cx, 1e-5) << c.command;
        EXPECT_EQ(bToolRunning, 0) << c.command;
    }
}

TEST_F(CircleToolTest, ReverseNotationTakesTheCentreAndTheEdgeFromTheLastClicks)
{
    bPolishMode = 1;
    Command(CMD_NODE_CREATE);  // two nodes clicked before the circle is chosen
    Click(1, 1);
    Click(1, 3);
    Command(CMD_TOOL_END);
    // No click follows: the command takes its two points from the nodes already made, (1, 1) as
    // centre and (1, 3) as edge, and finishes at once with radius 2.
    Command(CMD_CIRCLE_CENTER_EDGE);
    EXPECT_EQ(bToolRunning, 0);
    ASSERT_EQ(layer0->iNbNode, 2 + 37);
    // The two clicked nodes keep indices 0 and 1, so the circle starts at 2.
    EXPECT_NEAR(Distance(layer0->pNode[2], 1, 1, 0), 2.0, 1e-5);
}

TEST_F(CircleToolTest, EscapeTakesBackEveryCircleOfTheRun)
{
    Command(CMD_CIRCLE_DIAMETER);
    Click(0, 0);
    Click(2, 0);
    Click(5, 5);
    Click(8, 5);
    // Two circles of 37 nodes, both made in one run of the tool.
    ASSERT_EQ(layer0->iNbNode, 74);
    Command(CMD_TOOL_ABANDON);
    EXPECT_EQ(layer0->iNbNode, 0);
    EXPECT_EQ(layer0->iNbObject, 0);
    EXPECT_EQ(Undo_HistoryCount(1), 0);
}

// Calls the handlers on picked points. Automatic facets are off, so the counts concern nodes and
// segments alone.
class CircleHandlerTest : public HandlerTest {
  protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        iNbCircleSegment = 36;
        bAutoFacet = 0;
    }
    void TearDown() override
    {
        iNbCircleSegment = 36;
        HandlerTest::TearDown();
    }
    // The arc's nodes: the chain made before the centre node.
    std::vector<Node> Chain() const { return std::vector<Node>(layer0->pNode, layer0->pNode + layer0->iNbNode - 1); }
};

TEST_F(CircleHandlerTest, CircleThroughThreePointsOfAVerticalPlaneStaysInIt)
{
    // This flag asks for the whole circle; 0x100 in the next test asks for the arc between the end
    // points.
    iToolPickFlags = 0x80;
    PickFree(0, 5, 0);
    PickFree(2, 5, 3);
    PickFree(4, 5, 1);
    ASSERT_EQ(Interactive_CreateCircleThreePoints(nullptr), 1);
    ASSERT_EQ(layer0->iNbNode, 37);
    const Node centre = layer0->pNode[36];
    // In x and z the circle through (0, 0), (2, 3) and (4, 1) has its centre at (1.9, 0.9) and
    // radius sqrt(4.42), about 2.10. The test takes the radius from the first point and holds the
    // others to it.
    const double r = Distance(centre, 0, 5, 0);
    EXPECT_NEAR(Distance(centre, 2, 5, 3), r, 1e-4);
    EXPECT_NEAR(Distance(centre, 4, 5, 1), r, 1e-4);
    for (const Node& n : Chain()) {
        EXPECT_NEAR(n.y, 5.0, 1e-5);
        EXPECT_NEAR(Distance(n, centre.x, centre.y, centre.z), r, 1e-4);
    }
}

TEST_F(CircleHandlerTest, ClockwiseArcThroughThreePointsTurnsClockwiseThroughTheMiddlePoint)
{
    iToolPickFlags = 0x100;
    PickFree(-5, 0);
    PickFree(0, 5);
    PickFree(4, -3);  // clockwise seen from above, over 216.87 degrees
    ASSERT_EQ(Interactive_CreateCircleThreePoints(nullptr), 1);
    const std::vector<Node> arc = Chain();
    ASSERT_EQ(arc.size(), 23u);  // 1 + floor(216.87 / 10) segments
    EXPECT_NEAR(Distance(arc.front(), -5, 0, 0), 0.0, 1e-4);
    EXPECT_NEAR(Distance(arc.back(), 4, -3, 0), 0.0, 1e-4);
    double sweep = 0.0, nearest = 1e9;
    for (size_t i = 1; i < arc.size(); ++i) {
        // atan2 jumps between -180 and 180 degrees. The arc starts right at that jump, where a
        // step of -10 could read as +350, so the difference is brought back into half a turn
        // either way.
        double turn = std::atan2(arc[i].y, arc[i].x) - std::atan2(arc[i - 1].y, arc[i - 1].x);
        if (turn > kPi)
            turn -= 2 * kPi;
        if (turn < -kPi)
            turn += 2 * kPi;
        // Checking each step, not just the sum, shows that the arc nowhere turns back.
        EXPECT_LT(turn, 0.0) << i;
        sweep += turn;
        nearest = std::min(nearest, Distance(arc[i], 0, 5, 0));
    }
    // From 180 degrees down to -36.87 degrees: minus 3.785 radians.
    const double expected = -(kPi + std::atan2(3.0, 4.0));
    EXPECT_NEAR(sweep, expected, 1e-4);
    // The nodes are evenly spaced and need not hit the middle point: 90 degrees is about 9.13
    // steps of 9.86 degrees. One step is about 0.86 long on radius 5.
    EXPECT_LT(nearest, 5 * std::fabs(expected) / 22);  // within one step of the middle point
    EXPECT_EQ(layer0->iNbVector, 22);
}

TEST_F(CircleHandlerTest, ArcByRadiusCountsItsSegmentsFromTheSweep)
{
    // Steps of 120 degrees make a quarter circle 0.75 of a step.
    iNbCircleSegment = 3;
    PickFree(0, 0);
    PickFree(2, 0);
    PickFree(0, 5);
    ASSERT_EQ(Interactive_CreateArcByRadius(nullptr), 1);
    // The centre first, then a quarter in 1 + floor(0.75) = 1 segment.
    ASSERT_EQ(layer0->iNbNode, 3);
    EXPECT_EQ(layer0->iNbVector, 1);
    EXPECT_EQ(NodeAt(0, 0), 0);
    EXPECT_EQ(NodeAt(2, 0), 1);
    // The third point gives the direction alone: the arc ends at distance 2, the radius set by the
    // second point, not at (0, 5).
    EXPECT_EQ(NodeAt(0, 2), 2);
    // With Shift the other three quarters: 1 + floor(2.25) = 3 segments.
    Layer_HandleDispose(layer0);
    // The picked points outlive the emptied layer, so the same three serve again without new
    // picks.
    Headless_KeyDown(VK_SHIFT);
    Headless_RunUntilIdle();
    ASSERT_EQ(Interactive_CreateArcByRadius(nullptr), 1);
    Headless_KeyUp(VK_SHIFT);
    Headless_RunUntilIdle();
    ASSERT_EQ(layer0->iNbNode, 5);
    EXPECT_EQ(layer0->iNbVector, 3);
    // The longer arc starts at (0, 2) and ends at (2, 0), the reverse of the order above.
    EXPECT_EQ(NodeAt(0, 2), 1);
    EXPECT_EQ(NodeAt(2, 0), 4);
}

// A sweep that is a whole number of steps gets that number plus one
// segments, however its angles round: three quarters from (0, 1) to (1, 0)
// with 12 a circle is 9 steps, so 10 segments.
TEST_F(CircleHandlerTest, ArcsWhoseSweepIsAWholeNumberOfStepsCountItExactly)
{
    struct P {
        float x, y, z;
    };
    struct Case {
        const char* name;
        int flags, n;  // 0: arc by radius (centre, start, end); 0x100: through three points
        P a, b, c;
        int segments;
    };
    const Case cases[] = {
        {"three quarters by radius, 12 a circle", 0, 12, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 10},
        {"a quarter by radius, 12 a circle", 0, 12, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4},
        {"a half by radius, 24 a circle", 0, 24, {0, 0, 0}, {3, 0, 0}, {-3, 0, 0}, 13},
        {"a third by radius, 36 a circle", 0, 36, {0, 0, 0}, {2, 0, 0}, {-1, 1.7320508f, 0}, 13},
        {"a half through three points, 24 a circle", 0x100, 24, {-5, 0, 0}, {0, 5, 0}, {5, 0, 0}, 13},
    };
    // The end points are floats, so a sweep can come out just off its exact value. For the third
    // of a circle, 120 / 10 could be computed as 11.9999, whose floor would give 12 segments
    // instead of 13.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer_HandleDispose(layer0);
        Interactive_FreePoints();
        iNbCircleSegment = c.n;
        iToolPickFlags = c.flags;
        for (const P& p : {c.a, c.b, c.c})
            PickFree(p.x, p.y, p.z);
        // A non-zero flag selects the three-point handler, zero the arc by radius.
        ASSERT_EQ((c.flags ? Interactive_CreateCircleThreePoints : Interactive_CreateArcByRadius)(nullptr), 1);
        EXPECT_EQ(layer0->iNbVector, c.segments);
        EXPECT_EQ(layer0->iNbNode, c.segments + 2) << "the arc's nodes and the centre";
    }
}

TEST_F(CircleHandlerTest, ImpossibleInputOnlyBeeps)
{
    using Handler = int (*)(const Script*);
    // Each row rules out one thing. The circle of no radius has points differing in height alone,
    // which coincide in the top view, and the arc of no angle has its start and end in the same
    // direction from the centre. count leaves out the unused third point of the circles.
    struct Case {
        const char* what;
        Handler handler;
        int flags;
        float points[3][3];
        int count;
        int view;
    } cases[] = {
        {"circle of no radius", Interactive_CreateCircle, 0x10, {{1, 1, 0}, {1, 1, 4}}, 2, VIEW_TOP},
        {"circle without a plane", Interactive_CreateCircle, 0x10, {{0, 0, 0}, {1, 0, 0}}, 2, VIEW_PERSPECTIVE},
        {"three points in a line",
         Interactive_CreateCircleThreePoints,
         0x80,
         {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}},
         3,
         VIEW_TOP},
        {"two points in one",
         Interactive_CreateCircleThreePoints,
         0x100,
         {{0, 0, 0}, {2, 1, 0}, {2, 1, 0}},
         3,
         VIEW_TOP},
        {"arc of no radius", Interactive_CreateArcByRadius, 0, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}}, 3, VIEW_TOP},
        {"arc ending at its centre", Interactive_CreateArcByRadius, 0, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, 3, VIEW_TOP},
        {"arc of no angle", Interactive_CreateArcByRadius, 0, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, 3, VIEW_TOP},
    };
    for (const Case& c : cases) {
        Interactive_FreePoints();
        iLastShow = c.view;
        // Grid 3 in the perspective view leaves the circle without a plane to lie in.
        iCurGrid = c.view == VIEW_PERSPECTIVE ? 3 : 0;
        iToolPickFlags = c.flags;
        for (int i = 0; i < c.count; ++i)
            PickFree(c.points[i][0], c.points[i][1], c.points[i][2]);
        const int beeps = Headless_BeepCount();
        // The return value is 1 as for a success, so refusal is told by the single beep, the empty
        // layer and the empty undo history. Zero nodes also means that no centre is left behind.
        EXPECT_EQ(c.handler(nullptr), 1) << c.what;
        EXPECT_EQ(Headless_BeepCount(), beeps + 1) << c.what;
        EXPECT_EQ(layer0->iNbNode, 0) << c.what;
        EXPECT_EQ(Undo_HistoryCount(1), 0) << c.what;
    }
}

}  // namespace
