// The node selection: adding and toggling, deleting the selected nodes with
// everything that hangs on them, renumbering, and the eligibility of layers.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "model/facet.h"
#include "model/object.h"
#include "model/random.h"
#include "model/selection.h"

#include "tests/model/core_fixture.h"

namespace {

using SelectionTest = coretest::ModelTest;

// Adds nodes to a layer's selection singly, in batches and through a run object, and requires the
// three ways to agree on order, duplicates and toggling. The single add is pinned down by a table
// of cases like this one, then serves as the reference for the other two on random input. Later
// tests delete the selected nodes or renumber them, and check what refers to nodes as well as the
// selection itself. Layers are built with node i at x = i, so a surviving node can be recognised
// by its position.
struct AddCase {
    const char* what;
    std::vector<int> before;
    int node, toggle, checkDup;
    std::vector<int> after;
};

// The test framework finds this function by argument lookup, so it must stay in the namespace of
// AddCase. Failures then show the description and not the raw bytes of the struct.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.what; }

class SelectionAddTest : public SelectionTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(SelectionAddTest, AddsTogglesOrKeeps)
{
    const AddCase& c = GetParam();
    Layer* l = LayerWithNodes(0, 5);
    // Nodes are selected one at a time, so the starting list has exactly the order written in the
    // case.
    for (int n : c.before)
        Select(l, {n});
    EXPECT_EQ(Selection_AddNode(l, c.node, 0, c.toggle, c.checkDup), 1);
    EXPECT_EQ(Selection(l), c.after);
}

// Toggling depends on the duplicate check. With the check off, the node is not looked for and is
// appended again even when toggle is 1, so {1, 3} plus 3 gives {1, 3, 3}.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionAddTest,
                         ::testing::Values(AddCase{"minus one is the last node", {}, -1, 0, 0, {4}},
                                           AddCase{"toggle removes", {1, 3, 2}, 3, 1, 1, {1, 2}},
                                           AddCase{"toggle of the only node empties", {3}, 3, 1, 1, {}},
                                           AddCase{"duplicate check keeps", {1, 3}, 3, 0, 1, {1, 3}},
                                           AddCase{"no check appends twice", {1, 3}, 3, 1, 0, {1, 3, 3}},
                                           AddCase{"toggle of a new node adds", {1}, 2, 1, 1, {1, 2}}),
                         [](const ::testing::TestParamInfo<AddCase>& info) {
                             // The framework accepts only letters, digits and underscores in a
                             // test name, so the spaces of the description are replaced. Two
                             // descriptions must not become equal this way, as names have to be
                             // unique.
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// The list after a batch is the list one call per node gives, duplicates
// left by adds without the check included.
TEST_F(SelectionTest, BatchAddMatchesOneByOne)
{
    Random_Seed(17);
    Layer* one = LayerWithNodes(0, 12);
    Layer* batch = LayerWithNodes(1, 12);
    for (int round = 0; round < 200; round++) {
        int before = Random_Int(8);
        for (int i = 0; i < before; i++) {
            int n = Random_Int(12);
            // The check is off here, so the starting lists can hold the same node more than once,
            // and both layers get the same ones.
            Selection_AddNode(one, n, 0, 0, 0);
            Selection_AddNode(batch, n, 0, 0, 0);
        }
        // The size may be 0, which also covers an empty batch.
        std::vector<int> nodes(size_t(Random_Int(16)));
        for (int& n : nodes)
            n = Random_Int(13) - 1;  // -1 stands for the last node
        int toggle = Random_Int(2), checkDup = Random_Int(2);
        for (int n : nodes)
            ASSERT_EQ(Selection_AddNode(one, n, 0, toggle, checkDup), 1);
        ASSERT_EQ(Selection_AddNodes(batch, nodes.data(), int(nodes.size()), toggle, checkDup), 1);
        ASSERT_EQ(Selection(batch), Selection(one)) << "round " << round;
        // An equal length is not enough: a list that was toggled empty must also be released in
        // both layers or in neither.
        EXPECT_EQ(batch->pSelection == nullptr, one->pSelection == nullptr) << "round " << round;
        // With a null layer this clears the selection of both layers, so the next round starts
        // from nothing.
        Selection_Free(nullptr);
    }
}

// A run gives the list one call per node gives, past the length where it
// marks nodes instead of searching the list, with entries toggled off on the
// way, duplicates, nodes appended to the layer meanwhile and -1 for the last.
TEST_F(SelectionTest, RunMatchesOneByOne)
{
    Random_Seed(23);
    Layer* one = LayerWithNodes(0, 20);
    Layer* run = LayerWithNodes(1, 20);
    for (int round = 0; round < 100; round++) {
        for (int i = Random_Int(50); i > 0; i--) {
            int n = Random_Int(20);
            Selection_AddNode(one, n, 0, 0, 0);
            Selection_AddNode(run, n, 0, 0, 0);
        }
        {
            // The run lives in its own block, so it has ended before the two lists are compared.
            SelectionRun r(run);
            for (int i = Random_Int(120); i > 0; i--) {
                // About one step in forty adds a node to both layers. Their node counts must stay
                // equal, because one count is used below to draw nodes for both.
                if (Random_Int(40) == 0) {
                    Node_Add(one, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
                    Node_Add(run, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
                }
                const int n = Random_Int(one->iNbNode + 1) - 1;
                // The check is on in about three of four steps, so lists gain duplicates while
                // most steps still have to search.
                const int toggle = Random_Int(2), checkDup = Random_Int(4) != 0 ? 1 : 0;
                ASSERT_EQ(r.Add(n, 0, toggle, checkDup), Selection_AddNode(one, n, 0, toggle, checkDup))
                    << "round " << round;
                const int probe = Random_Int(one->iNbNode);
                // Asking after each add catches a wrong mark at the step that caused it, even if
                // the final lists would happen to agree.
                ASSERT_EQ(r.Listed(probe), Node_FindInSelection(Layer_GetIndex(one), probe, nullptr) == 1)
                    << "round " << round << ", node " << probe;
            }
        }
        ASSERT_EQ(Selection(run), Selection(one)) << "round " << round;
        EXPECT_EQ(run->pSelection == nullptr, one->pSelection == nullptr) << "round " << round;
        Selection_Free(nullptr);
    }
}

TEST_F(SelectionTest, BatchAddStopsAtTheFirstNodeOutsideTheLayer)
{
    Layer* l = LayerWithNodes(0, 4);
    Select(l, {1});
    const int nodes[] = {2, 1, 9, 3};
    // Starting from {1}, 2 is added and 1 is toggled off. Then 9 is refused, as the layer has four
    // nodes, and 3 is never reached. The steps done before the failure are not taken back.
    EXPECT_EQ(Selection_AddNodes(l, nodes, 4, 1, 1), 0);
    EXPECT_EQ(Selection(l), (std::vector<int>{2}));
}

// A caller that reserved less room than it then fills gets the room rather
// than a write past the end of the list.
TEST_F(SelectionTest, AddWithoutGrowingGrowsWhenTheReservationIsShort)
{
    Layer* l = LayerWithNodes(0, 6);
    // Room is reserved for one node while six follow with the flag that asks for no growing, so
    // the second add already exceeds the reservation.
    ASSERT_EQ(Selection_AddNodeNb(l, 1), 1);
    for (int n = 0; n < 6; n++)
        ASSERT_EQ(Selection_AddNode(l, n, 1, 0, 0), 1);
    EXPECT_EQ(Selection(l), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(Selection_AddNode(LayerWithNodes(1, 2), 0, 1, 0, 0), 1);  // nothing reserved at all
}

TEST_F(SelectionTest, AddNodeRefusesNodesOutsideTheLayer)
{
    Layer* l = LayerWithNodes(0, 2);
    // In a layer of two nodes, 2 is the first number past the end. Below zero only -1 has a
    // meaning, the last node, so -2 is refused too.
    EXPECT_EQ(Selection_AddNode(l, 2, 0, 0, 0), 0);
    EXPECT_EQ(Selection_AddNode(l, -2, 0, 0, 0), 0);
    EXPECT_EQ(l->iNbSelection, 0);
}

TEST_F(SelectionTest, DeletingEveryNodeEmptiesTheWholeLayer)
{
    Layer* l = LayerWithNodes(0, 3);
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Facet_Add(l, 0, 0, 3, 0, 1, 2, 0, nullptr, 0, 0);
    Object_Add(l, "O", NodeList({0, 1}), 2, 0, 0);
    // All three nodes are listed, in mixed order, so nothing is left for the segment, the facet
    // and the object to refer to.
    Select(l, {2, 0, 1});
    Selection_Del();
    EXPECT_EQ(l->iNbNode, 0);
    EXPECT_EQ(l->iNbVector, 0);
    EXPECT_EQ(l->iNbFacet, 0);
    EXPECT_EQ(l->iNbObject, 0);
    EXPECT_EQ(l->iNbSelection, 0);
}

TEST_F(SelectionTest, DuplicateEntriesDoNotMakeASelectionOfEveryNode)
{
    Layer* l = LayerWithNodes(0, 3);
    // There are as many entries as nodes, but node 2 is not among them. Comparing the two counts
    // alone would wrongly empty the layer.
    Select(l, {0, 0, 1});
    Selection_Del();
    ASSERT_EQ(l->iNbNode, 1);
    EXPECT_FLOAT_EQ(l->pNode[0].x, 2);
}

TEST_F(SelectionTest, DeletingSomeNodesRenumbersEverythingThatRefersToNodes)
{
    // Nodes 0..5; segments 0-1, 1-2, 4-5; a quad 0,1,2,3 and a triangle 3,4,5;
    // object A {1, 2} and object B {2, 5}; joint on B using node 2 and 5.
    Layer* l = LayerWithNodes(0, 6);
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(l, 1, 2, 0, nullptr, 0, 0);
    Vector_Add(l, 4, 5, 0, nullptr, 0, 0);
    Facet_Add(l, 0, 0, 4, 0, 1, 2, 3, nullptr, 0, 0);
    Facet_Add(l, 0, 0, 3, 3, 4, 5, 0, nullptr, 0, 0);
    Object_Add(l, "A", NodeList({1, 2}), 2, 0, 0);
    Object_Add(l, "B", NodeList({2, 5}), 2, 0, 0);
    // Without nodes 1 and 2, the nodes 0, 3, 4 and 5 become 0, 1, 2 and 3. Segment 4-5 turns into
    // 2-3, and the other two segments go because each had an end at node 1.
    Select(l, {1, 2});
    Selection_Del();

    ASSERT_EQ(l->iNbNode, 4);
    const float xs[] = {0, 3, 4, 5};
    for (int i = 0; i < 4; i++)
        EXPECT_FLOAT_EQ(l->pNode[i].x, xs[i]);
    ASSERT_EQ(l->iNbVector, 1);
    EXPECT_EQ(l->pVector[0].a, 2);
    EXPECT_EQ(l->pVector[0].b, 3);
    ASSERT_EQ(l->iNbFacet, 1);  // the quad lost two nodes
    // The quad had only two nodes left and was removed, so this is the old triangle 3, 4, 5, now
    // starting at 1.
    EXPECT_EQ(l->pFacet[0].iNode[0] & int(FACET_NODE_MASK), 1);
    ASSERT_EQ(l->iNbObject, 1);  // A lost all its nodes
    EXPECT_STREQ(l->pObject[0].szName, "B");
    // B keeps its remaining node, old number 5, as 3: losing some of its nodes does not remove an
    // object.
    ASSERT_EQ(l->pObject[0].iNbNode, 1);
    EXPECT_EQ(l->pObject[0].pNode[0], 3);
    EXPECT_EQ(l->iNbSelection, 0);
    EXPECT_EQ(l->pSelection, nullptr);
}

TEST_F(SelectionTest, LockedLayersKeepTheirSelectedNodes)
{
    Layer* l = LayerWithNodes(1, 3);
    Select(l, {2, 0});
    l->uFlags |= LAYER_LOCKED_TEMP;
    Selection_Del();
    EXPECT_EQ(l->iNbNode, 3);
    // The selection of a locked layer is kept as well, not just its nodes.
    EXPECT_EQ(Selection(l), (std::vector<int>{2, 0}));
}

TEST_F(SelectionTest, RenumberingDropsDeletedEntriesAndKeepsTheOrder)
{
    Layer* l = LayerWithNodes(0, 4);
    Select(l, {3, 1, 0, 2});
    // INT_MAX marks a deleted node. The list 3, 1, 0, 2 maps to 2, deleted, 0, 1, which leaves {2,
    // 0, 1}.
    const int table[] = {0, INT_MAX, 1, 2};
    Selection_RenumberNodes(l, table);
    EXPECT_EQ(Selection(l), (std::vector<int>{2, 0, 1}));
    // Three entries are enough now, since the first renumbering left no number above 2 in the
    // list.
    const int none[] = {INT_MAX, INT_MAX, INT_MAX};
    Selection_RenumberNodes(l, none);
    EXPECT_EQ(l->iNbSelection, 0);
    EXPECT_EQ(l->pSelection, nullptr);
}

TEST_F(SelectionTest, RemapIsNeededOnlyWhenAMaskedEntryMoves)
{
    const int table[] = {0, 1, 5};
    // The second entry is node 1 with an edge bit set. The bit must be masked off before the table
    // is read, and node 1 maps to itself, so nothing needs to change.
    const int32_t same[] = {0, int32_t(1 | FACET_EDGE_VIRTUAL)};
    const int32_t moved[] = {int32_t(2 | FACET_EDGE_SHARED)};
    EXPECT_EQ(Selection_IsRemapNeeded(same, 2, table), 0);
    EXPECT_EQ(Selection_IsRemapNeeded(moved, 1, table), 1);
}

TEST_F(SelectionTest, WithoutInterLayerSelectionOnlyTheCurrentLayerKeepsItsSelection)
{
    Layer* a = LayerWithNodes(0, 2);
    Layer* b = LayerWithNodes(1, 2);
    Layer_ChangeCur(a, 0);
    Select(a, {0});
    Select(b, {1});
    bSelectInterLayer = 0;
    Selection_ClearIneligible(0);
    // The setting is global, so it is switched back on before the results are checked.
    bSelectInterLayer = 1;
    EXPECT_EQ(a->iNbSelection, 1);
    EXPECT_EQ(b->iNbSelection, 0);
    EXPECT_EQ(b->pSelection, nullptr);
}

TEST_F(SelectionTest, EmptyWhenNoLayerHasASelectionOrThereAreNoLayers)
{
    // No layer exists yet at this point; the same question is asked again below for a layer that
    // has nodes but no selection.
    EXPECT_EQ(Selection_IsEmpty(), 1);
    Layer* l = LayerWithNodes(0, 2);
    EXPECT_EQ(Selection_IsEmpty(), 1);
    Select(l, {1});
    EXPECT_EQ(Selection_IsEmpty(), 0);
    Selection_Free(nullptr);
    EXPECT_EQ(Selection_IsEmpty(), 1);
}

}  // namespace
