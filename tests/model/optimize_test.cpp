// Merging close nodes and cleaning what refers to them; moving the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/facet.h"
#include "model/object.h"
#include "model/optimize.h"
#include "model/undo.h"
#include "model/utils.h"
#include "sdk/commandids.h"
#include "sdk/statusbar.h"

#include "views/grid.h"

#include "shell/main.h"

#include "tests/model/core_fixture.h"

namespace {

// Checks the merge in two stages: first the bare table that maps each node to a kept node,
// compared with hand-written answers and a brute-force reference, then whole layers built node by
// node and passed to Model_Optimize or Model_OptimizeRun. After a merge, the tests look at how
// segments, facets, objects and selections were renumbered, shortened or dropped. The fixture sets
// the global tolerance and starts the undo store before each test, so expected results depend on
// those globals. Further tests cover undo, progress texts, breaking off through a posted command,
// and moving the origin.
constexpr float kDefaultTolerance = 0.00001f;

Node At(float x, float y, float z)
{
    // The empty braces leave no field indeterminate, so a test that builds a node this way has the
    // same input on each run.
    Node n{};
    n.x = x;
    n.y = y;
    n.z = z;
    return n;
}

// The plain definition: each node against every kept node, first match wins.
std::vector<int32_t> ReferenceTable(const std::vector<Node>& nodes, float tol)
{
    // Entries are positions in the list of kept nodes, not in the input. With x values 0, 3 and
    // 0.2 and a tolerance of 0.5, the kept list is {0, 3} and the table is {0, 1, 0}.
    std::vector<int32_t> table(nodes.size());
    std::vector<Node> kept;
    for (size_t k = 0; k < nodes.size(); ++k) {
        int found = -1;
        // The loop stops at the first match, which gives the lowest kept index even when a later
        // kept node is nearer. The comparisons are strict, so a distance equal to the tolerance
        // does not match.
        for (size_t l = 0; l < kept.size() && found < 0; ++l)
            if (std::fabs(kept[l].x - nodes[k].x) < tol && std::fabs(kept[l].y - nodes[k].y) < tol &&
                std::fabs(kept[l].z - nodes[k].z) < tol)
                found = static_cast<int>(l);
        // A node that matched nothing gets the next free index, taken before the push so that it
        // equals the node's position in the kept list.
        if (found < 0) {
            found = static_cast<int>(kept.size());
            kept.push_back(nodes[k]);
        }
        table[k] = found;
    }
    return table;
}

std::vector<int32_t> Table(const std::vector<Node>& nodes, float tol, int* kept = nullptr)
{
    // Kept indices start at 0, so -7 can never be a right answer: an entry the merge fails to
    // write shows up as a mismatch.
    std::vector<int32_t> table(nodes.size(), -7);
    int n = Optimize_MergeTable(nodes.data(), static_cast<int>(nodes.size()), tol, table.data());
    if (kept)
        *kept = n;
    return table;
}

// One input with its expected table; the table has one entry per node and must therefore be as
// long as the node list.
struct MergeCase {
    const char* name;
    std::vector<Node> nodes;
    float tolerance;
    std::vector<int32_t> table;
};

TEST(OptimizeMergeTable, Cases)
{
    // A comparison with NaN is false, even against another NaN. No difference then counts as below
    // the tolerance, and both such nodes must be kept separately.
    const float nan = std::nanf("");
    // In the chaining case, 0.3 merges into 0. The node at 0.6 is within 0.5 of that merged node
    // but not of the kept one, so it becomes kept node 1. The huge case has coordinates that no
    // 64-bit integer can hold when counted in steps of the tolerance, so a search that sorts nodes
    // into cells must cope with them.
    const MergeCase cases[] = {
        {"close on every axis", {At(1, 1, 1), At(1.000005f, 1.000005f, 1.000005f)}, kDefaultTolerance, {0, 0}},
        {"apart on one axis", {At(0, 0, 0), At(0, 0.00002f, 0)}, kDefaultTolerance, {0, 1}},
        {"exactly the tolerance apart", {At(0, 0, 0), At(0.5f, 0, 0)}, 0.5f, {0, 1}},
        {"first kept node wins", {At(0, 0, 0), At(3, 0, 0), At(0.2f, 0, 0), At(2.9f, 0, 0)}, 0.5f, {0, 1, 0, 1}},
        // Merged nodes are not candidates: only kept ones are.
        {"no chaining through a merged node", {At(0, 0, 0), At(0.3f, 0, 0), At(0.6f, 0, 0)}, 0.5f, {0, 0, 1}},
        {"zero tolerance merges nothing", {At(1, 2, 3), At(1, 2, 3)}, 0.0f, {0, 1}},
        {"a node without a position stays alone", {At(nan, 0, 0), At(nan, 0, 0), At(0, 0, 0)}, 1.0f, {0, 1, 2}},
        {"huge coordinates", {At(3e30f, 0, 0), At(3e30f, 0, 0), At(-3e30f, 0, 0)}, 1.0f, {0, 0, 1}},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Table(c.nodes, c.tolerance), c.table);
    }
}

TEST(OptimizeMergeTable, AgreesWithThePlainDefinitionOnDenseClouds)
{
    // The fixed seed makes a failure repeatable. The standard leaves the distribution's exact
    // values to the library, which does no harm here because the reference is computed from the
    // same cloud.
    std::mt19937 random(12345);
    for (float tol : {0.01f, 0.1f, 0.37f}) {
        std::uniform_real_distribution<float> coord(-1.0f, 1.0f);
        std::vector<Node> nodes;
        // Scaling z by 0.05 flattens the cloud to a slab between -0.05 and 0.05. Nodes then have
        // many neighbours, and several kept nodes can compete for one node, which puts the
        // first-match rule to the test.
        for (int i = 0; i < 3000; ++i)
            nodes.push_back(At(coord(random), coord(random), coord(random) * 0.05f));
        // Exact repeats and near-repeats of earlier nodes.
        for (int i = 0; i < 500; ++i) {
            // The node is copied before the push, since growing the vector would invalidate a
            // reference. The vector grows as the loop runs, so a repeat can itself be repeated.
            Node n = nodes[static_cast<size_t>(random() % nodes.size())];
            // The factor i % 3 - 1 runs through -1, 0 and 1. With a tolerance of 0.1 the shifts
            // are -0.099, 0 and 0.099: just inside the tolerance, or an exact repeat.
            n.x += tol * (i % 3 - 1) * 0.99f;
            nodes.push_back(n);
        }
        int kept = 0;
        std::vector<int32_t> reference = ReferenceTable(nodes, tol);
        EXPECT_EQ(Table(nodes, tol, &kept), reference) << "tolerance " << tol;
        // Kept indices are handed out without gaps from 0, so the largest one plus one is the
        // number of kept nodes.
        EXPECT_EQ(kept, *std::max_element(reference.begin(), reference.end()) + 1);
    }
}

// Fixture for tests on real layers. It adds an undo store and a known tolerance to the base
// fixture, and offers helpers to build a layer and read back its references.
class OptimizeTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        flOptimizeTolerance = kDefaultTolerance;
        iNbUndoMax = 50;
        // A failed assertion here makes the framework skip the test body, so no test runs without
        // its undo store.
        ASSERT_EQ(Undo_Init(), 1);
        iUndoMemoryMax = int64_t(1) << 30;
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the undo store goes while the base fixture
        // is still in place.
        Undo_Free();
        coretest::ModelTest::TearDown();
    }

    // Nodes are appended in list order, so a node's position in the braces is the number the tests
    // use for it in segments, facets and objects.
    static Layer* LayerAt(int num, std::initializer_list<Node> nodes)
    {
        Layer* l = Layer_Create(num, 0);
        for (const Node& n : nodes)
            Node_Add(l, n.x, n.y, n.z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        return l;
    }
    static std::vector<int> FacetNodes(Layer* l, int i)
    {
        // The accessor serves facets that hold their nodes inline as well as those with a list of
        // their own. The mask strips the edge bits stored in the same integer as the node number.
        const int32_t* refs = Facet_GetNodesConst(&l->pFacet[i]);
        std::vector<int> out;
        for (int k = 0; k < Facet_GetNbNode(&l->pFacet[i]); ++k)
            out.push_back(static_cast<int>(refs[k] & FACET_NODE_MASK));
        return out;
    }
    // Every reference of the layer points at one of its nodes.
    static void ExpectConsistent(const Layer* l)
    {
        for (int i = 0; i < l->iNbVector; ++i) {
            // Segments are stored with the smaller node first. Since a is below b, testing b
            // against the node count covers both ends.
            EXPECT_LT(l->pVector[i].a, l->pVector[i].b);
            EXPECT_LT(l->pVector[i].b, l->iNbNode);
        }
        for (int i = 0; i < l->iNbFacet; ++i) {
            const int32_t* refs = Facet_GetNodesConst(&l->pFacet[i]);
            for (int k = 0; k < Facet_GetNbNode(&l->pFacet[i]); ++k)
                EXPECT_LT(int(refs[k] & FACET_NODE_MASK), l->iNbNode);
        }
        for (int i = 0; i < l->iNbObject; ++i) {
            for (int k = 0; k < l->pObject[i].iNbNode; ++k)
                EXPECT_LT(l->pObject[i].pNode[k], l->iNbNode);
            // Children are numbers of other objects, so their limit is the object count and not
            // the node count.
            for (int k = 0; k < l->pObject[i].iNbChild; ++k)
                EXPECT_LT(l->pObject[i].pChild[k], l->iNbObject);
        }
        for (int i = 0; i < l->iNbSelection; ++i)
            EXPECT_LT(l->pSelection[i], l->iNbNode);
        for (int i = 0; i < l->iNbFacetSelection; ++i)
            EXPECT_LT(l->pFacetSelection[i], l->iNbFacet);
    }
};

TEST_F(OptimizeTest, SquareWithTwoFacetsOfTheSameCycleKeepsOne)
{
    // Node 4 repeats node 0 so that the layer has something to merge.
    Layer* l = LayerAt(1, {At(0, 0, 0), At(1, 0, 0), At(1, 1, 0), At(0, 1, 0), At(0, 0, 0)});
    ASSERT_EQ(Facet_Add(l, 1, 5, 4, 4, 1, 2, 3, nullptr, 0, 0), 1);
    // With node 4 merged into node 0, the first facet reads 0, 1, 2, 3, and this one is the same
    // ring walked backwards. Facets that differ only in start or direction thus count as
    // duplicates.
    ASSERT_EQ(Facet_Add(l, 1, 5, 4, 3, 2, 1, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(Model_Optimize(0), 1);
    EXPECT_EQ(l->iNbNode, 4);
    ASSERT_EQ(l->iNbFacet, 1);
    // The order shows which of the two survived: the one added first.
    EXPECT_EQ(FacetNodes(l, 0), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(l->uFlags & LAYER_FACETS_CHANGED);
}

TEST_F(OptimizeTest, FacetsShrinkAndDegenerateOnesGo)
{
    // 0..3 a quad, 4 on top of 1; 5, 6 and 7 a triangle with 7 on top of 6;
    // 8..13 a hexagon whose nodes 12 and 13 sit on 8 and 9 (four left).
    Layer* l =
        LayerAt(1, {At(0, 0, 0), At(1, 0, 0), At(1, 1, 0), At(0, 1, 0), At(1, 0, 0), At(5, 0, 0), At(6, 0, 0),
                    At(6, 0, 0), At(10, 0, 0), At(11, 0, 0), At(11, 1, 0), At(10, 1, 0), At(10, 0, 0), At(11, 0, 0)});
    // Node 4 becomes 1, so the references read 0, 1, 2, 1. The second 1 is dropped, and with it
    // the edge bit it carried.
    ASSERT_EQ(Facet_Add(l, 1, 5, 4, 0, 4, 2, 1 | int(FACET_EDGE_VIRTUAL), nullptr, 0, 0), 1);
    Vector_Add(l, 6, 7, 0, nullptr, 0, 0);
    ASSERT_EQ(Facet_Add(l, 1, 5, 3, 5, 6, 7, 0, nullptr, 0, 0), 1);
    // More than four nodes do not fit in the facet itself, so they are passed as a list. They
    // become 6, 7, 8, 9, 6, 7 after the merge, of which four are distinct.
    ASSERT_EQ(Facet_Add(l, 1, 5, 6, 0, 0, 0, 0, NodeList({8, 9, 10, 11, 12, 13}), 0, 0), 1);
    ASSERT_EQ(Facet_Add(l, 1, 5, 3, 0, 2, 3 | int(FACET_EDGE_VIRTUAL), 0, nullptr, 0, 0), 1);
    // Two pairs of entries here fall together: 13 and 9 both become 7, while 4 and 1 both become
    // 1.
    Select(l, {13, 4, 1, 9});
    // This list holds facet numbers. Facet 1 is going to vanish, so 3 and 2 must come out as 2 and
    // 1.
    l->pFacetSelection = NodeList({3, 2});
    l->iNbFacetSelection = 2;

    ASSERT_EQ(Model_Optimize(0), 1);
    EXPECT_EQ(l->iNbNode, 10);
    ASSERT_EQ(l->iNbFacet, 3);
    // The quad lost node 4 (now 1): a triangle whose edge bits went with the old edges.
    EXPECT_TRUE(l->pFacet[0].uFlags & FACET_TRIANGLE);
    EXPECT_EQ(FacetNodes(l, 0), (std::vector<int>{0, 1, 2}));
    // What is left after removing the node number is the edge bits, and they must all be clear.
    EXPECT_EQ(l->pFacet[0].iNode[2] & ~int(FACET_NODE_MASK), 0);
    // The hexagon back inline with four nodes.
    EXPECT_FALSE(l->pFacet[1].uFlags & (FACET_OWN_LIST | FACET_TRIANGLE));
    // Once the nodes fit inline, the facet must no longer refer to a separate list.
    EXPECT_EQ(l->pFacet[1].pNodeList, nullptr);
    EXPECT_EQ(FacetNodes(l, 1), (std::vector<int>{6, 7, 8, 9}));
    // An untouched facet keeps its edge bits.
    EXPECT_EQ(static_cast<uint32_t>(l->pFacet[2].iNode[2]), 3u | FACET_EDGE_VIRTUAL);
    // The triangle 5 6 7 and its segment are gone.
    EXPECT_EQ(l->iNbVector, 0);
    // The order of first appearance is kept: 13, 4, 1, 9 turn into 7, 1, 1, 7, and the repeats are
    // dropped.
    EXPECT_EQ(Selection(l), (std::vector<int>{7, 1}));
    EXPECT_EQ(std::vector<int>(l->pFacetSelection, l->pFacetSelection + l->iNbFacetSelection),
              (std::vector<int>{2, 1}));
    ExpectConsistent(l);
}

TEST_F(OptimizeTest, ALongFacetKeepsItsOwnShorterList)
{
    // Seven nodes around, the last on top of the first: six are left.
    Layer* l = LayerAt(1, {At(0, 0, 0), At(1, 0, 0), At(2, 1, 0), At(2, 2, 0), At(1, 3, 0), At(0, 2, 0), At(0, 0, 0)});
    ASSERT_EQ(Facet_Add(l, 1, 5, 7, 0, 0, 0, 0, NodeList({0, 1, 2, 3, 4, 5, 6}), 0, 0), 1);
    ASSERT_EQ(Model_Optimize(0), 1);
    ASSERT_EQ(l->iNbFacet, 1);
    // Six nodes are still more than the four inline places, so the facet stays with a list of its
    // own, unlike the hexagon that shrank to four.
    EXPECT_TRUE(l->pFacet[0].uFlags & FACET_OWN_LIST);
    EXPECT_EQ(FacetNodes(l, 0), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // The shortened list must still have room for six references of four bytes each, that is 24
    // bytes.
    EXPECT_GE(AllocPtr_Capacity(l->pFacet[0].pNodeList), 6 * 4);
}

TEST_F(OptimizeTest, SegmentsKeepTheirFlagsAndRaySides)
{
    Layer* l = LayerAt(1, {At(0, 0, 0), At(0, 0, 0), At(1, 0, 0), At(2, 0, 0), At(0, 0, 0)});
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);  // collapses
    Vector_Add(l, 1, 2, 0, nullptr, 0, 0);  // becomes 0-1
    Vector_Add(l, 0, 2, 0, nullptr, 0, 0);  // a duplicate of it
    Vector_Add(l, 2, 3, 0, nullptr, 0, 0);
    Vector_Add(l, 3, 4, 0, nullptr, 0, 0);  // ends swap: 4 becomes 0
    // The lines below set flags by index, so all five segments must have been stored, the
    // soon-to-collapse one included.
    ASSERT_EQ(l->iNbVector, 5);
    l->pVector[3].uFlags = VECTOR_RAY_A | VECTOR_SELECTED;
    // Old segment 3-4 becomes 2-0 and is stored as 0-2. The flag belongs to the end at old node 3,
    // so it has to move from side a to side b along with it.
    l->pVector[4].uFlags = VECTOR_RAY_A;

    ASSERT_EQ(Model_Optimize(0), 1);
    ASSERT_EQ(l->iNbNode, 3);
    ASSERT_EQ(l->iNbVector, 3);
    EXPECT_EQ(l->pVector[0].a, 0);
    EXPECT_EQ(l->pVector[0].b, 1);
    // Old segment 2-3 becomes 1-2 with its ends in the same order, so its ray flag stays on side a
    // and the selected flag survives too.
    EXPECT_EQ(l->pVector[1].uFlags, uint32_t(VECTOR_RAY_A | VECTOR_SELECTED));
    // The ray went beyond old node 3, which is now end b.
    EXPECT_EQ(l->pVector[2].a, 0);
    EXPECT_EQ(l->pVector[2].b, 2);
    EXPECT_EQ(l->pVector[2].uFlags, uint32_t(VECTOR_RAY_B));
    EXPECT_EQ(l->uFlags & LAYER_SEGMENTS_CHANGED, uint32_t(LAYER_SEGMENTS_CHANGED));
}

TEST_F(OptimizeTest, EverythingOnOnePointLeavesOneBareNode)
{
    // The third z differs from 4 by about 0.000001, a tenth of the tolerance, so all three nodes
    // are one point.
    Layer* l = LayerAt(1, {At(2, 3, 4), At(2, 3, 4), At(2, 3, 4.000001f)});
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    ASSERT_EQ(Facet_Add(l, 1, 5, 3, 0, 1, 2, 0, nullptr, 0, 0), 1);
    ASSERT_NE(Object_Add(l, "OBJ", NodeList({0, 1, 2}), 3, 0, 0), nullptr);
    ASSERT_EQ(Model_Optimize(0), 1);
    ASSERT_EQ(l->iNbNode, 1);
    // The kept node retains its own coordinates exactly; the merged positions are not averaged.
    EXPECT_EQ(l->pNode[0].z, 4.0f);
    // The segment runs from 0 to 0, and the facet and the object each have one distinct node left.
    // As counts are not negative, a sum of zero means that each of them is zero.
    EXPECT_EQ(l->iNbVector + l->iNbFacet + l->iNbObject, 0);
}

TEST_F(OptimizeTest, ObjectsLoseRepeatsDuplicatesAndBrokenJoints)
{
    Layer* l = LayerAt(1, {At(0, 0, 0), At(1, 0, 0), At(2, 0, 0), At(1, 0, 0), At(5, 0, 0)});
    // Node 3 merges into 1 and node 4 is renumbered 3, so this list turns from 0, 1, 2, 3, 4 into
    // 0, 1, 2, 1, 3 and loses its repeat.
    ASSERT_NE(Object_Add(l, "BIG", NodeList({0, 1, 2, 3, 4}), 5, 0, 0), nullptr);
    ASSERT_NE(Object_Add(l, "A", NodeList({0, 1, 2}), 3, 0, 0), nullptr);
    ASSERT_NE(Object_Add(l, "B", NodeList({3, 2, 0}), 3, 0, 0), nullptr);  // same set as A after the merge
    // The reference is taken after the last Object_Add, since adding an object may move the array,
    // and it is not used once the merge has run.
    Object& big = l->pObject[0];
    ASSERT_EQ(ALLOCPTR(&big.pLiaison, 0, 2 * int(sizeof(Liaison))), 1);
    big.iNbLiaison = 2;
    big.pLiaison[0] = Liaison{60, "keep", {0, 2, 4}};
    // Nodes 1 and 3 fall together, so this joint becomes 1, 1, 3 and is dropped. The other goes
    // from 0, 2, 4 to 0, 2, 3 and still has three distinct nodes.
    big.pLiaison[1] = Liaison{60, "gone", {1, 3, 4}};

    ASSERT_EQ(Model_Optimize(0), 1);
    ASSERT_EQ(l->iNbNode, 4);
    ASSERT_EQ(l->iNbObject, 2);
    EXPECT_EQ(std::vector<int>(l->pObject[0].pNode, l->pObject[0].pNode + l->pObject[0].iNbNode),
              (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(l->pObject[0].iNbLiaison, 1);
    EXPECT_STREQ(l->pObject[0].pLiaison[0].szName, "keep");
    EXPECT_EQ(l->pObject[0].pLiaison[0].iNode[2], 3);
    // A and B hold the same nodes in a different order; the earlier object is the one that stays.
    EXPECT_STREQ(l->pObject[1].szName, "A");
    ExpectConsistent(l);
}

TEST_F(OptimizeTest, OnlyLayersTakingPartChangeInNumberOrder)
{
    iLayerMode = LAYER_MODE_GROUP;
    // Both layers hold the same pair of coinciding nodes, so a difference in outcome can only come
    // from their state and not from their geometry.
    Layer* shown = LayerAt(7, {At(0, 0, 0), At(0, 0, 0)});
    Layer* hidden = LayerAt(3, {At(0, 0, 0), At(0, 0, 0)});
    Layer_ChangeCur(shown, 0);
    hidden->uFlags &= ~uint32_t(LAYER_SHOWN);
    ASSERT_EQ(Model_Optimize(0), 1);
    EXPECT_EQ(shown->iNbNode, 1);
    EXPECT_EQ(hidden->iNbNode, 2);
}

TEST_F(OptimizeTest, UndoGroupBringsEveryLayerBack)
{
    Layer* a = LayerAt(1, {At(0, 0, 0), At(0, 0, 0), At(1, 0, 0)});
    Layer* b = LayerAt(2, {At(4, 0, 0), At(4, 0, 0)});
    Vector_Add(a, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(a, 1, 2, 0, nullptr, 0, 0);
    // Passing 1 here, where other tests pass 0, is what leaves a command to undo. Layer 1 goes
    // from three nodes to two and layer 2 from two to one, three in all.
    ASSERT_EQ(Model_Optimize(1), 1);
    EXPECT_EQ(a->iNbNode + b->iNbNode, 3);
    EXPECT_EQ(Undo_HasCommand(OPTIMIZE_COMMAND), 1);
    Undo_UndoGroup(0);
    // The layers are looked up again by number, so the test does not depend on undo keeping the
    // old pointers valid.
    a = Layer_GetPtr(1);
    b = Layer_GetPtr(2);
    EXPECT_EQ(a->iNbNode, 3);
    // Both segments must return, including 0-1, which had collapsed to a single node.
    EXPECT_EQ(a->iNbVector, 2);
    EXPECT_EQ(b->iNbNode, 2);
}

// The texts a status bar is given for its first part, in order.
std::vector<std::string> statusLines;

LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The text is copied into a string at once, because the sender's buffer need not outlive the
    // message.
    if (msg == STATUS_SETTEXT && wParam == STATUS_PROMPT)
        statusLines.emplace_back(reinterpret_cast<const char*>(lParam));
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(OptimizeTest, StatusBarFollowsThePartsAndEndsReady)
{
    WNDCLASS wc = {};
    wc.lpfnWndProc = StatusBarProc;
    wc.lpszClassName = "OptimizeStatusBar";
    RegisterClass(&wc);
    statusLines.clear();
    // The optimiser writes its progress to this global window handle, so pointing it at the
    // recording window is enough to capture the texts.
    hwndStatus = CreateWindow("OptimizeStatusBar", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // 300 nodes in pairs at one place, a segment per pair: 150 nodes and
    // no segment are left.
    Layer* l = Layer_Create(4, 0);
    // Integer division puts nodes 0 and 1 at x = 0, and so on up to 298 and 299 at x = 149.
    for (int i = 0; i < 300; ++i)
        Node_Add(l, float(i / 2), 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    for (int i = 0; i + 1 < 300; i += 2)
        Vector_Add(l, i, i + 1, 0, nullptr, 0, 0);
    ASSERT_EQ(Model_Optimize(0), 1);
    DestroyWindow(hwndStatus);
    // The handle is global and its window is now gone; later tests must not send texts to it.
    hwndStatus = nullptr;
    EXPECT_EQ(l->iNbNode, 150);
    EXPECT_EQ(l->iNbVector, 0);
    // One line per change of what it says: a poll every hundred items.
    const std::vector<std::string> expected = {
        "Optimisation : Calque 4, Noeud (0%)",
        "Optimisation : Calque 4, Noeud (33%)",
        "Optimisation : Calque 4, Noeud (66%)",
        "Optimisation : Calque 4, Segment (0%)",
        "Optimisation : Calque 4, Segment (66%)",
        "Optimisation : Calque 4, Cotation (0%)",
        "Pr\xeat",
    };
    // Polls at nodes 0, 100 and 200 of 300 give 0, 33 and 66 percent. The 150 segments are polled
    // at 0 and 100, giving 0 and 66, with fractions cut off. The whole list is compared, so an
    // extra or repeated line fails too.
    EXPECT_EQ(statusLines, expected);
}

TEST_F(OptimizeTest, BreakingOffLeavesTheLayerWhole)
{
    vtest::MessageLog log;
    vtest::registerLoggingClasses(&log);
    HWND hwnd = CreateWindow("VTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Layer* l = LayerAt(1, {At(0, 0, 0), At(0, 0, 0), At(1, 0, 0)});
    Vector_Add(l, 1, 2, 0, nullptr, 0, 0);
    // Posting leaves the command in the queue until the merge polls for messages, so the break-off
    // happens inside Model_Optimize and not before it.
    PostMessage(hwnd, WM_COMMAND, CMD_TOOL_ABANDON, 0);
    EXPECT_EQ(Model_Optimize(0), 0);
    EXPECT_EQ(l->iNbNode, 3);
    // A finished merge would have renumbered this end to 1. Finding 2 shows that the segments were
    // left alone along with the nodes.
    EXPECT_EQ(l->pVector[0].b, 2);
    EXPECT_EQ(WaitCursor(2), 0);
    DestroyWindow(hwnd);
}

TEST_F(OptimizeTest, TheCommandTakesBackOnlyItsOwnGroupOnBreakOff)
{
    vtest::MessageLog log;
    vtest::registerLoggingClasses(&log);
    HWND hwnd = CreateWindow("VTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Layer* a = LayerAt(1, {At(0, 0, 0), At(0, 0, 0), At(1, 0, 0)});
    Layer* b = LayerAt(2, {At(0, 0, 0), At(0, 0, 0)});
    Select(a, {2});
    ASSERT_EQ(Model_OptimizeRun(), 1);
    EXPECT_EQ(a->iNbNode, 2);
    // Node 2 itself survives as node 1, yet the selection is empty: this entry point clears it,
    // whereas Model_Optimize only renumbers it.
    EXPECT_EQ(a->iNbSelection, 0);
    EXPECT_EQ(b->iNbNode, 1);

    // The new node lies on the one left at x = 1, so the second run again has something to merge
    // in layer 1.
    Node_Add(a, 1, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    PostMessage(hwnd, WM_COMMAND, CMD_TOOL_ABANDON, 0);
    EXPECT_EQ(Model_OptimizeRun(), 0);
    // Three nodes means that the added one is still there: the broken-off run changed nothing
    // lasting, and nothing from before it was taken back.
    EXPECT_EQ(Layer_GetPtr(1)->iNbNode, 3);
    EXPECT_EQ(Layer_GetPtr(2)->iNbNode, 1);  // the first run stays done
    DestroyWindow(hwnd);
}

TEST_F(OptimizeTest, NewOriginMovesShownUnlockedLayersOnly)
{
    iLayerMode = LAYER_MODE_GROUP;
    Layer* shown = LayerAt(1, {At(10, 1, 2), At(12, 0, 0)});
    Layer* locked = LayerAt(2, {At(10, 1, 2)});
    Layer* hidden = LayerAt(3, {At(10, 1, 2)});
    Layer_ChangeCur(shown, 0);
    // The layer is shown as well as locked, so it is the lock alone that keeps it in place.
    locked->uFlags |= LAYER_SHOWN | LAYER_LOCKED_TEMP;
    hidden->uFlags &= ~uint32_t(LAYER_SHOWN);
    flGridAltitude[0] = 3.0f;

    ASSERT_EQ(Model_ChangeOriginTo(10, 0, 0, 0), 1);
    EXPECT_EQ(shown->pNode[0].x, 0.0f);
    EXPECT_EQ(shown->pNode[0].y, 1.0f);
    EXPECT_EQ(shown->pNode[1].x, 2.0f);
    // The stored extent has to follow the nodes: the old maximum of 12 becomes 2.
    EXPECT_EQ(shown->flMax[0], 2.0f);
    EXPECT_EQ(locked->pNode[0].x, 10.0f);
    EXPECT_EQ(hidden->pNode[0].x, 10.0f);
    // The altitude is reset, not shifted: it was 3, and moving it by 10 would have given -7.
    EXPECT_EQ(flGridAltitude[0], 0.0f);

    // The centre of the shown geometry becomes the origin.
    locked->uFlags &= ~uint32_t(LAYER_SHOWN);
    // With the last argument at 1 the centre is used, not the point passed. The nodes span 0 to 2
    // in x and 0 to 1 in y, so the centre is 1 and 0.5. The locked layer was hidden first because
    // its node at x = 10 could otherwise widen that span.
    ASSERT_EQ(Model_ChangeOriginTo(0, 0, 0, 1), 1);
    EXPECT_EQ(shown->pNode[0].x, -1.0f);
    EXPECT_EQ(shown->pNode[1].x, 1.0f);
    EXPECT_EQ(shown->pNode[0].y, 0.5f);
}

}  // namespace
