// Cutting selected segments at their crossings, doubling a node chain and
// deleting the selected segments.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "model/extrema.h"
#include "model/facet.h"
#include "model/vectorops.h"

#include "tests/model/core_fixture.h"

namespace {

struct P {
    float x, y, z;
};

class VectorOpsTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        // The operations work in the plane of the last view shown. The top view makes that x and
        // y, with z as the depth; tests that need another plane change it after this.
        iLastShow = VIEW_TOP;
    }

    static Layer* Build(int num, std::initializer_list<P> nodes, std::initializer_list<std::pair<int, int>> segs)
    {
        // Nodes are numbered from 0 in the order of the list, and the pairs in segs use these
        // numbers. The nodes must come first, because Vector_Add refuses an end that does not
        // exist.
        Layer* l = Layer_Create(num, 0);
        for (const P& p : nodes)
            Node_Add(l, p.x, p.y, p.z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        for (auto [a, b] : segs)
            Vector_Add(l, a, b, 0, nullptr, 0, 0);
        return l;
    }
    static void SelectAll(Layer* l)
    {
        // Each call adds one node to the selection, so the nodes end up selected in the order of
        // their numbers.
        for (int k = 0; k < l->iNbNode; ++k)
            Select(l, {k});
    }
    static std::set<std::pair<int, int>> Segments(const Layer* l)
    {
        // A set hides the order of segments and also any duplicates, so a test that cares about
        // duplicates has to check iNbVector too.
        std::set<std::pair<int, int>> out;
        for (int i = 0; i < l->iNbVector; ++i)
            out.insert({l->pVector[i].a, l->pVector[i].b});
        return out;
    }
    static void ExpectNode(const Layer* l, int k, P p)
    {
        SCOPED_TRACE(k);
        EXPECT_NEAR(l->pNode[k].x, p.x, 1e-5);
        EXPECT_NEAR(l->pNode[k].y, p.y, 1e-5);
        EXPECT_NEAR(l->pNode[k].z, p.z, 1e-5);
    }
};

TEST_F(VectorOpsTest, TwoSegmentsCrossingInAnX)
{
    for (int clean : {0, 1}) {
        SCOPED_TRACE(clean);
        // Each round needs a fresh table, or layer 1 would still hold the pieces cut in the round
        // before.
        Layer_FreeTable();
        ASSERT_EQ(Layer_InitTable(), 1);
        Layer* l = Build(1, {{0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}}, {{0, 1}, {2, 3}});
        SelectAll(l);
        ASSERT_EQ(Vector_MultipleIntersections(clean), 1);
        ASSERT_EQ(l->iNbNode, 5);
        // The diagonals y = x and y = 2 - x meet at (1, 1). One node is shared by all four pieces,
        // and the clean variant changes nothing because each piece keeps one of the original ends.
        ExpectNode(l, 4, {1, 1, 0});
        EXPECT_EQ(Segments(l), (std::set<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));
        for (int i = 0; i < l->iNbVector; ++i)
            EXPECT_TRUE(l->pVector[i].uFlags & VECTOR_SELECTED);
        // The original nodes leave the selection, which then holds the new crossing alone, while
        // the pieces carry the selected flag.
        EXPECT_EQ(Selection(l), std::vector<int>{4});
    }
}

TEST_F(VectorOpsTest, AGridOfLinesAndItsCleanVariant)
{
    struct Case {
        int clean;
        int segments;
    };
    // Three horizontal lines cut in three, two vertical ones in four; the
    // clean variant drops the seven pieces joining two crossings.
    for (Case c : {Case{0, 17}, Case{1, 10}}) {
        SCOPED_TRACE(c.clean);
        Layer_FreeTable();
        ASSERT_EQ(Layer_InitTable(), 1);
        Layer* l = Build(1,
                         {{0, 0, 0},
                          {10, 0, 0},
                          {0, 1, 0},
                          {10, 1, 0},
                          {0, 2, 0},
                          {10, 2, 0},
                          {3, -1, 0},
                          {3, 3, 0},
                          {6, -1, 0},
                          {6, 3, 0}},
                         {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 9}});
        SelectAll(l);
        ASSERT_EQ(Vector_MultipleIntersections(c.clean), 1);
        // Ten ends plus 3 x 2 = 6 crossings make 16 nodes. The pieces number 3 x 3 + 2 x 4 = 17.
        // Each horizontal line has one piece between crossings and each vertical one two, so clean
        // drops 3 + 4 = 7 and leaves 10.
        EXPECT_EQ(l->iNbNode, 16);
        EXPECT_EQ(Selection(l), (std::vector<int>{10, 11, 12, 13, 14, 15}));
        EXPECT_EQ(l->iNbVector, c.segments);
        if (c.clean) {
            // The original ends are nodes 0 to 9, so a piece with both numbers at 10 or above
            // would join two crossings.
            for (auto [a, b] : Segments(l))
                EXPECT_TRUE(a < 10 || b < 10) << a << "-" << b;
        }
    }
}

TEST_F(VectorOpsTest, NoNodeWhereSegmentsOnlyTouchOrCrossBeyondThemselves)
{
    struct Case {
        const char* name;
        std::vector<P> nodes;
    };
    // A cut needs a point strictly inside both segments. An end lying on the other segment does
    // not count, nor do ends 0.00005 apart. The skew pair crosses at (1, 0) as seen from above,
    // but at depths 0 and 1, so depth is compared as well.
    const Case cases[] = {
        {"touching at an end", {{0, 0, 0}, {2, 0, 0}, {2, 0, 0.00005f}, {2, 2, 0}}},
        {"end on the other's inside", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 2, 0}}},
        {"crossing beyond one of them", {{0, 0, 0}, {2, 0, 0}, {3, -1, 0}, {3, 1, 0}}},
        {"parallel", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}}},
        {"skew in space", {{0, 0, 0}, {2, 0, 0}, {1, -1, 1}, {1, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer_FreeTable();
        ASSERT_EQ(Layer_InitTable(), 1);
        Layer* l = Layer_Create(1, 0);
        for (const P& p : c.nodes)
            Node_Add(l, p.x, p.y, p.z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
        Vector_Add(l, 2, 3, 0, nullptr, 0, 0);
        SelectAll(l);
        // Finding nothing to cut is a success, not a failure, and the layer stays as it was.
        ASSERT_EQ(Vector_MultipleIntersections(0), 1);
        EXPECT_EQ(l->iNbNode, 4);
        EXPECT_EQ(l->iNbVector, 2);
    }
}

TEST_F(VectorOpsTest, CrossingSegmentsAlongTheDepthAxis)
{
    // In the side view the two segments differ in y and z only; one has no
    // extent in x or y at all.
    iLastShow = VIEW_RIGHT;
    Layer* l = Build(1, {{5, 0, -1}, {5, 0, 1}, {5, -1, 0}, {5, 1, 0}}, {{0, 1}, {2, 3}});
    SelectAll(l);
    ASSERT_EQ(Vector_MultipleIntersections(0), 1);
    ASSERT_EQ(l->iNbNode, 5);
    ExpectNode(l, 4, {5, 0, 0});
}

TEST_F(VectorOpsTest, DoublingAnOpenChainOnTheRight)
{
    Layer* l = Build(1, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {{0, 1}, {1, 2}});
    Select(l, {0, 1, 2});
    // The first two numbers are the shift in depth and the distance. The 1 after them asks for
    // segments joining old and new nodes, the 0 for an open chain, the 4 for four-sided facets,
    // and the last 1 for the right side.
    ASSERT_EQ(Vector_DoubleChain(l, 0.5f, 1.0f, 1, 0, 4, 1), 1);
    ASSERT_EQ(l->iNbNode, 6);
    ExpectNode(l, 3, {0, -1, 0.5f});
    // The first side moves to y = -1 and the second to x = 3, and the new corner is where these
    // lines cross.
    ExpectNode(l, 4, {3, -1, 0.5f});  // the mitre point
    ExpectNode(l, 5, {3, 2, 0.5f});
    EXPECT_EQ(Segments(l), (std::set<std::pair<int, int>>{{0, 1}, {1, 2}, {3, 4}, {4, 5}, {0, 3}, {1, 4}, {2, 5}}));
    // One facet for each of the two sides of the chain.
    ASSERT_EQ(l->iNbFacet, 2);
    EXPECT_EQ(Facet_GetNbNode(&l->pFacet[0]), 4);
    EXPECT_EQ(Selection(l), (std::vector<int>{3, 4, 5}));
    // The new nodes reach below the old ones, so the extent of the layer must have been worked out
    // again.
    EXPECT_EQ(l->flMin[1], -1.0f);
}

TEST_F(VectorOpsTest, DoublingAStraightChainKeepsTheOffsetEnd)
{
    // Collinear: the two offset segments are parallel and never cross.
    Layer* l = Build(1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {});
    // The layer has no segments: the chain is the selected nodes in their order of selection.
    Select(l, {0, 1, 2});
    ASSERT_EQ(Vector_DoubleChain(l, 0, 1.0f, 0, 0, -1, 0), 1);
    ExpectNode(l, 3, {0, 1, 0});
    // With no crossing to use, the middle node is simply its own node moved by the distance.
    ExpectNode(l, 4, {1, 1, 0});
    ExpectNode(l, 5, {2, 1, 0});
    EXPECT_EQ(l->iNbFacet, 0);
    EXPECT_EQ(Segments(l), (std::set<std::pair<int, int>>{{3, 4}, {4, 5}}));
}

TEST_F(VectorOpsTest, DoublingAClosedSquareWithTriangles)
{
    Layer* l = Build(1, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {});
    Select(l, {0, 1, 2, 3});
    ASSERT_EQ(Vector_DoubleChain(l, 0, 1.0f, 0, 1, 3, 1), 1);
    ASSERT_EQ(l->iNbNode, 8);
    // As the start of an open chain this node would be at (0, -1). The closing side runs along x =
    // -1, so its crossing with the first side is known just at the end, and the node is then
    // moved.
    ExpectNode(l, 4, {-1, -1, 0});  // moved to the closing corner
    ExpectNode(l, 5, {3, -1, 0});
    ExpectNode(l, 6, {3, 3, 0});
    ExpectNode(l, 7, {-1, 3, 0});
    EXPECT_EQ(Segments(l), (std::set<std::pair<int, int>>{{4, 5}, {5, 6}, {6, 7}, {4, 7}}));
    // Four sides, the closing one included, with two triangles each.
    EXPECT_EQ(l->iNbFacet, 8);
}

TEST_F(VectorOpsTest, DoublingWithoutAWorkPlaneMakesNothing)
{
    iLastShow = VIEW_PERSPECTIVE;
    iCurGrid = 3;
    Layer* l = Build(1, {{0, 0, 0}, {1, 0, 0}}, {});
    Select(l, {0, 1});
    // The perspective view with this grid setting gives no plane to measure the distance in. The
    // call still returns 1, so the node count is what shows that nothing was made.
    EXPECT_EQ(Vector_DoubleChain(l, 0, 1.0f, 0, 0, 4, 1), 1);
    EXPECT_EQ(l->iNbNode, 2);
    // iCurGrid is a global, so it is put back for the tests that follow.
    iCurGrid = 0;
}

TEST_F(VectorOpsTest, DoubleSelectionBothSidesSelectsBothNewChains)
{
    Layer* l = Build(1, {{0, 0, 0}, {4, 0, 0}}, {});
    Layer* one = Build(2, {{0, 0, 0}}, {});
    Select(l, {0, 1});
    Select(one, {0});
    // With this flag set both sides are doubled: first the right one at distance 1, giving nodes 2
    // and 3 at y = -1, then the left one at distance 2, giving 4 and 5 at y = 2.
    bDoublageLeftThickness = 1;
    flDoublageThickness = 2.0f;
    flDoublageRightThickness = 1.0f;
    iDoublageFacetSides = -1;
    ASSERT_EQ(Vector_DoubleSelection(), 1);
    // The options are globals. They are put back before the node count is asserted, since a
    // failure there leaves the test at once.
    bDoublageLeftThickness = 0;
    iDoublageFacetSides = 4;
    ASSERT_EQ(l->iNbNode, 6);
    ExpectNode(l, 2, {0, -1, 0});
    ExpectNode(l, 4, {0, 2, 0});
    EXPECT_EQ(Selection(l), (std::vector<int>{4, 5, 2, 3}));
    EXPECT_EQ(one->iNbSelection, 0);  // too short a chain: cleared
}

TEST_F(VectorOpsTest, DeletingSelectedSegments)
{
    Layer* full = Build(1, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1}, {1, 2}, {0, 2}});
    ASSERT_EQ(Facet_Add(full, 1, 3, 3, 0, 1, 2, 0, nullptr, 0, 0), 1);
    SelectAll(full);
    Layer* part = Build(2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1}, {1, 2}, {2, 3}, {0, 3}});
    part->pVector[3].uFlags = VECTOR_RAY_A;
    // Node 1 is left out, so just the segments 2-3 and 0-3 have both ends selected. The ray flag
    // on 0-3 does not spare it, and 0-1 and 1-2 remain.
    Select(part, {0, 3, 2});
    Layer* locked = Build(3, {{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    SelectAll(locked);
    locked->uFlags |= LAYER_LOCKED_FOREVER;

    ASSERT_EQ(Vector_DeleteSelected(), 1);
    EXPECT_EQ(full->iNbVector, 0);
    // When no segment is left the array itself is released, so the pointer must not be used
    // without looking at the count. Nodes and facets on the same ends are kept.
    EXPECT_EQ(full->pVector, nullptr);
    EXPECT_EQ(full->iNbNode, 3);
    EXPECT_EQ(full->iNbFacet, 1);
    ASSERT_EQ(part->iNbVector, 2);
    EXPECT_EQ(part->pVector[0].b, 1);
    EXPECT_EQ(part->pVector[1].a, 1);
    EXPECT_EQ(part->pVector[1].b, 2);
    EXPECT_EQ(part->uFlags & LAYER_SEGMENTS_CHANGED, uint32_t(LAYER_SEGMENTS_CHANGED));
    // Both ends are selected here too; the lock alone keeps the segment.
    EXPECT_EQ(locked->iNbVector, 1);
}

}  // namespace
