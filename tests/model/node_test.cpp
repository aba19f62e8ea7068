// Nodes: appending with neighbours, the grown-array promise, and deletion
// renumbering segments, facets, objects and selections through one table.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/facet.h"
#include "model/node.h"
#include "model/object.h"
#include "model/utils.h"

#include "tests/model/core_fixture.h"

namespace {

using NodeTest = coretest::ModelTest;
// Stands for "no neighbour" in the four neighbour arguments of Node_Add, so the calls below show
// at a glance which slots are in use.
constexpr int N = NODE_NONE;

// Reads a facet's node references as plain indices. A reference carries more than the index, so
// the mask strips the other bits, and the cast to unsigned keeps the sign bit out of that masking.
std::vector<int> FacetNodes(const Layer* l, int f)
{
    const int32_t* refs = Facet_GetNodesConst(&l->pFacet[f]);
    std::vector<int> out;
    for (int i = 0; i < Facet_GetNbNode(&l->pFacet[f]); ++i)
        out.push_back(static_cast<int>(static_cast<uint32_t>(refs[i]) & FACET_NODE_MASK));
    return out;
}

TEST_F(NodeTest, AddJoinsNeighbours)
{
    Layer* l = LayerWithNodes(0, 1);
    // Node 0 exists, so the new node 1 is stored and a segment from 0 to 1 is appended with it.
    EXPECT_EQ(Node_Add(l, 1, 2, 3, 0, N, N, N, 0), 1);
    ASSERT_EQ(l->iNbNode, 2);
    EXPECT_FLOAT_EQ(l->pNode[1].y, 2.0f);
    ASSERT_EQ(l->iNbVector, 1);
    EXPECT_EQ(l->pVector[0].a, 0);
    EXPECT_EQ(l->pVector[0].b, 1);

    // -1 is the new node itself: the segment is refused, the node stays.
    EXPECT_EQ(Node_Add(l, 5, 5, 5, -1, N, N, N, 0), 0);
    EXPECT_EQ(l->iNbNode, 3);
    EXPECT_EQ(l->iNbVector, 1);
    // A neighbour that does not exist is refused the same way.
    EXPECT_EQ(Node_Add(l, 6, 6, 6, 40, N, N, N, 0), 0);
    EXPECT_EQ(l->iNbVector, 1);
}

TEST_F(NodeTest, NoGrowNeedsRoomReally)
{
    Layer* l = LayerWithNodes(0, 2);
    // The last argument promises that the array was grown beforehand. With two nodes and no spare
    // room the promise is false, so the add is refused and the count stays at 2.
    EXPECT_EQ(Node_Add(l, 1, 1, 1, N, N, N, N, 1), 0);  // nobody grew the array
    EXPECT_EQ(l->iNbNode, 2);
    EXPECT_EQ(Node_AddNb(l, -1), 0);

    // Room is reserved in both arrays because every add in the loop below appends a node and a
    // segment.
    ASSERT_EQ(Node_AddNb(l, 3), 1);
    ASSERT_EQ(Vector_AddNb(l, 3), 1);
    EXPECT_EQ(l->iNbNode, 2);  // growing does not count
    // Counting back from the new node as -1, -2 names the node before it. The three adds therefore
    // continue a chain: 2 joins 1, 3 joins 2 and 4 joins 3, which gives the three segments counted
    // below.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Node_Add(l, 1, 1, static_cast<float>(i), -2, N, N, N, 1), 1) << i;
    EXPECT_EQ(l->iNbNode, 5);
    EXPECT_EQ(l->iNbVector, 3);
}

TEST_F(NodeTest, DeletingTheMiddleOfAChainDropsBothSegments)
{
    Layer* l = LayerWithNodes(0, 3);
    // The chain is 0-1-2 and both segments end at node 1, so neither can outlive it. They are not
    // merged into a segment from 0 to 2.
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(l, 1, 2, 0, nullptr, 0, 0);
    ASSERT_EQ(Node_Delete(l, 1), 1);
    ASSERT_EQ(l->iNbNode, 2);
    EXPECT_FLOAT_EQ(l->pNode[1].x, 2.0f);  // the old node 2
    EXPECT_EQ(l->iNbVector, 0);
}

TEST_F(NodeTest, DeletionRemapsEverythingThroughOneTable)
{
    // Deleting node 1 must give the table 0->0, 2->1, 3->2, 4->3, 5->4. Segments, facets, the node
    // selection and the object below are chosen so that each of them holds indices on the moving
    // side.
    Layer* l = LayerWithNodes(0, 6);
    Vector_Add(l, 0, 2, 0, nullptr, 0, 0);
    Vector_Add(l, 4, 5, 0, nullptr, 0, 0);
    Facet_Add(l, 0, 0, 4, 0, 1, 2, 3, nullptr, 0, 0);  // quad through node 1
    Facet_Add(l, 0, 0, 3, 1, 4, 5, 0, nullptr, 0, 0);  // triangle through node 1
    Facet_Add(l, 0, 0, 3, 2, 3, 4, 0, nullptr, 0, 0);
    l->pFacetSelection = nullptr;
    // Eight bytes hold two 32-bit facet indices. Facet 2 is listed before facet 1, so the
    // surviving entry has to be both renumbered and moved to the front.
    ASSERT_EQ(ALLOCPTR(&l->pFacetSelection, 0, 8), 1);
    l->pFacetSelection[0] = 2;
    l->pFacetSelection[1] = 1;
    l->iNbFacetSelection = 2;
    Select(l, {3, 1, 5});
    int32_t* objectNodes = nullptr;
    ASSERT_EQ(ALLOCPTR(&objectNodes, 0, 12), 1);
    objectNodes[0] = 1;
    objectNodes[1] = 4;
    objectNodes[2] = 5;
    ASSERT_NE(Object_Add(l, "OBJ", objectNodes, 3, 0, 1), nullptr);

    ASSERT_EQ(Node_Delete(l, 1), 1);

    // Neither segment touched node 1, so both stay: 0-2 becomes 0-1 and 4-5 becomes 3-4.
    ASSERT_EQ(l->iNbVector, 2);
    EXPECT_EQ(l->pVector[0].a, 0);
    EXPECT_EQ(l->pVector[0].b, 1);
    EXPECT_EQ(l->pVector[1].a, 3);
    EXPECT_EQ(l->pVector[1].b, 4);
    ASSERT_EQ(l->iNbFacet, 2);  // the quad became a triangle, the triangle went
    // The quad 0,1,2,3 loses its second corner and keeps 0,2,3, renumbered to 0,1,2. The triangle
    // 1,4,5 would be left with two corners, too few for a facet.
    EXPECT_EQ(FacetNodes(l, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(l->pFacet[0].uFlags & FACET_TRIANGLE);
    EXPECT_EQ(FacetNodes(l, 1), (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(l->iNbFacetSelection, 1);
    EXPECT_EQ(l->pFacetSelection[0], 1);  // the later facet moved down
    // Selection 3,1,5 loses the 1, and the rest keep their order as 2,4.
    EXPECT_EQ(Selection(l), (std::vector<int>{2, 4}));
    ASSERT_EQ(l->iNbObject, 1);
    // The object held 1,4,5. Node 1 drops out and 4,5 become 3,4, while the object itself stays
    // because it still has nodes.
    ASSERT_EQ(l->pObject[0].iNbNode, 2);
    EXPECT_EQ(l->pObject[0].pNode[0], 3);
    EXPECT_EQ(l->pObject[0].pNode[1], 4);
}

TEST_F(NodeTest, DeletingTheOnlyNodeEmptiesTheLayer)
{
    Layer* l = LayerWithNodes(0, 1);
    Select(l, {0});
    ASSERT_EQ(Node_Delete(l, 0), 1);
    EXPECT_EQ(l->iNbNode, 0);
    // An emptied layer has a null node array, not a block of length zero, and the selection of
    // node 0 goes with it.
    EXPECT_EQ(l->pNode, nullptr);
    EXPECT_EQ(l->iNbSelection, 0);
}

TEST_F(NodeTest, BadIndicesAreRefused)
{
    Layer* l = LayerWithNodes(0, 2);
    // One index below the range, one just past the end, and one so large that multiplying it by
    // the size of a node would overflow 32 bits.
    for (int bad : {-1, 2, 1 << 30})
        EXPECT_EQ(Node_Delete(l, bad), 0) << bad;
    EXPECT_EQ(Node_Delete(nullptr, 0), 0);
    EXPECT_EQ(l->iNbNode, 2);
}

TEST_F(NodeTest, StoredForm)
{
    Node node = {1.5f, -2.0f, 3.25f, 10.0f, 20.0f, NODE_HIDDEN};
    uint8_t stored[NODE_STORED_SIZE];
    Node_ToStored(&node, stored);
    // The stored fields follow each other in steps of four bytes, so the third float sits at 8 and
    // the flags, after five floats, at 20.
    EXPECT_FLOAT_EQ(LoadFloat(stored + 8), 3.25f);
    EXPECT_EQ(LoadUInt32(stored + 20), 1u);
    Node back{};
    Node_FromStored(&back, stored);
    // Comparing the raw bytes covers the whole struct, so the fourth and fifth floats, 10 and 20,
    // must survive the round trip too.
    EXPECT_EQ(std::memcmp(&back, &node, sizeof node), 0);
}

}  // namespace
