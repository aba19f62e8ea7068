// Handlers of the node and segment tools on picked points given directly.
#include <cmath>

#include "model/facet.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/vector.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"

#include "tools/interactive.h"
#include "tools/segtools.h"

#include "tests/support/handler_fixture.h"

namespace {

using vtest::HandlerTest;

// Picks are queued with PickFree or PickNode, a handler is called directly, and the resulting
// geometry in layer0 is checked. The order of the picks is the handler's input, so swapping two of
// them changes the operation. Results are mostly looked up by position with NodeAt, which gives a
// node index or a negative number when nothing is there, and Joined tells whether two nodes share
// a segment. Tests that run several operations empty the picks with Interactive_TruncatePoints(0)
// in between.
TEST_F(HandlerTest, RectangleByDiagonalWithBothCornersOnOneXStandsInThatPlane)
{
    PickFree(2, 1, 0);
    PickFree(2, 5, 3);
    ASSERT_EQ(Interactive_CreateRectangleByDiagonal(nullptr), 1);
    ASSERT_EQ(layer0->iNbNode, 4);
    ASSERT_EQ(layer0->iNbVector, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(layer0->pNode[i].x, 2.0f);
    // The picked corners differ only in y and z, so the two remaining ones mix them: (2, 5, 0) and
    // (2, 1, 3).
    EXPECT_GE(NodeAt(2, 5, 0), 0);
    EXPECT_GE(NodeAt(2, 1, 3), 0);
}

TEST_F(HandlerTest, IntersectingSplitsOnlyTheSegmentThatHoldsTheCrossing)
{
    const int a = NewNode(0, 0), b = NewNode(10, 0);  // holds x = 4
    const int c = NewNode(4, 2), d = NewNode(4, 6);   // its line meets y = 0 outside it
    Vector_Add(layer0, a, b, 0, nullptr, 1, 0);
    Vector_Add(layer0, c, d, 0, nullptr, 1, 0);
    PickNode(a);
    PickNode(b);
    PickNode(c);
    PickNode(d);
    ASSERT_EQ(Interactive_IntersectSegments(nullptr), 1);
    // The lines cross at (4, 0), inside the first segment but below the second, which runs from y
    // = 2 to 6. Only the first is replaced by two parts.
    const int x = NodeAt(4, 0);
    ASSERT_GE(x, 0);
    EXPECT_FALSE(Joined(a, b));
    EXPECT_TRUE(Joined(a, x));
    EXPECT_TRUE(Joined(x, b));
    EXPECT_TRUE(Joined(c, d));
}

TEST_F(HandlerTest, TrimmingDeletesTheEndThatKeptNoSegment)
{
    const int a = NewNode(0, 0), b = NewNode(10, 0);
    const int c = NewNode(4, -3), d = NewNode(4, 5);
    Vector_Add(layer0, a, b, 0, nullptr, 1, 0);
    Vector_Add(layer0, c, d, 0, nullptr, 1, 0);
    PickNode(a);
    PickNode(b);
    PickNode(c);
    PickNode(d);
    ASSERT_EQ(Interactive_IntersectSegmentsClean(nullptr), 1);
    // The part from (4, 0) to (4, 5) is removed, and its end node has no other segment to keep it.
    EXPECT_LT(NodeAt(4, 5), 0);  // the far end of the second segment went with its part
    // The lower end is found again by position, so the check does not rely on an index from before
    // the deletion.
    const int x = NodeAt(4, 0), c2 = NodeAt(4, -3);
    ASSERT_GE(x, 0);
    EXPECT_TRUE(Joined(c2, x));
}

TEST_F(HandlerTest, ParallelAndPerpendicularSegmentsFromAClickedNode)
{
    PickFree(0, 0);
    PickFree(4, 2);
    PickFree(1, 5);
    ASSERT_EQ(Interactive_CreateParallelSegment(nullptr), 1);
    // The first two picks give the direction (4, 2); added to the start (1, 5) it puts the end at
    // (5, 7).
    const int from = NodeAt(1, 5), to = NodeAt(5, 7);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    EXPECT_TRUE(Joined(from, to));
    // The newest pick is now the end of the created segment.
    EXPECT_FLOAT_EQ(pickHistory[0].x, 5.0f);

    // Drops the earlier picks so that the perpendicular works from its own three points.
    Interactive_TruncatePoints(0);
    PickFree(0, 0);
    PickFree(10, 0);
    PickFree(3, 4);
    ASSERT_EQ(Interactive_CreatePerpendicularSegment(nullptr), 1);
    // The foot of the perpendicular from (3, 4) on the line y = 0 is (3, 0).
    EXPECT_TRUE(Joined(NodeAt(3, 4), NodeAt(3, 0)));
}

TEST_F(HandlerTest, RectangleOnThreePointsClosesOnTheFourthCorner)
{
    PickFree(0, 0);
    PickFree(4, 0);
    // The shared corner is picked twice: it ends the first side and starts the second. The fourth
    // corner is then (0, 0) + (4, 3) - (4, 0) = (0, 3).
    PickFree(4, 0);
    PickFree(4, 3);
    ASSERT_EQ(Interactive_CreateRectangleThreePoints(nullptr), 1);
    const int d = NodeAt(0, 3);
    ASSERT_GE(d, 0);
    EXPECT_TRUE(Joined(NodeAt(0, 0), NodeAt(4, 0)));
    EXPECT_TRUE(Joined(NodeAt(4, 3), d));
    EXPECT_TRUE(Joined(d, NodeAt(0, 0)));
}

TEST_F(HandlerTest, OpeningASegmentLeavesItsMiddleOpenAndTheFacetFollows)
{
    const int a = NewNode(0, 0), b = NewNode(8, 0), c = NewNode(4, 6);
    ASSERT_TRUE(Facet_Add(layer0, 0, 0, 3, a, b, c, 0, nullptr, 0, 0));
    PickNode(a);
    PickNode(b);
    PickNode(b);
    // The point lies 2 from b, so the same distance is taken from a, giving (2, 0) and leaving the
    // stretch from x = 2 to 6 open.
    PickFree(6, 0);
    ASSERT_EQ(Interactive_OpenSegmentNodes(nullptr), 1);
    const int n1 = NodeAt(6, 0), n2 = NodeAt(2, 0);
    ASSERT_GE(n1, 0);
    ASSERT_GE(n2, 0);
    EXPECT_TRUE(Joined(n1, b));
    EXPECT_TRUE(Joined(n2, a));
    EXPECT_FALSE(Joined(n1, n2));
    // The face takes both new nodes, in their order along its edge.
    const Facet& f = layer0->pFacet[0];
    ASSERT_EQ(Facet_GetNbNode(&f), 5);
    const int32_t* refs = Facet_GetNodesConst(&f);
    // Going from a to b the edge meets x = 2 before x = 6, hence n2 before n1.
    const int expected[5] = {a, n2, n1, b, c};
    // The mask keeps only the node number, as a reference can carry other bits.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<int>(refs[i] & FACET_NODE_MASK), expected[i]) << i;
}

TEST_F(HandlerTest, DivisionByStepsAndStairs)
{
    // The nodes field counts added nodes only: mode 0 with 3 parts adds 5, making 7 with the two
    // ends.
    struct Case {
        int mode, parts, nodes;
    } cases[] = {{0, 3, 5}, {2, 2, 3}, {3, 2, 6}};
    for (const Case& c : cases) {
        // Deleting node 0 until none is left empties the layer, so one case's nodes are not
        // counted in the next.
        while (layer0->iNbNode)
            Node_Delete(layer0, 0);
        Interactive_TruncatePoints(0);
        // Clears the tool mark on the layers in use, leaving their other flags alone, so that no
        // mark carries over between cases.
        for (int i = iFirstLayer; i <= iLastLayer; ++i)
            pLayer[i]->uFlags &= ~static_cast<uint32_t>(LAYER_TOOL_MARK);
        const int a = NewNode(0, 0), b = NewNode(6, 6);
        Vector_Add(layer0, a, b, 0, nullptr, 1, 0);
        iTronconMode = c.mode;
        iTronconNbPart = c.parts;
        bTronconInsertNodes = 0;
        PickNode(a);
        PickNode(b);
        ASSERT_EQ(Interactive_DivideSegment(nullptr), 1) << c.mode;
        EXPECT_EQ(layer0->iNbNode - 2, c.nodes) << c.mode;
    }
}

}  // namespace
