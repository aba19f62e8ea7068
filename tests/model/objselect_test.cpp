// Object selection: the marks from the node selection, putting an object's
// nodes into the selection, facets of selected objects, deletion and the
// pickers that cycle through overlapping objects.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "model/facet.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/undo.h"

#include "tests/model/core_fixture.h"

namespace {

// Sets up a six-node layer in slot 0 as the current one, with helpers to add objects, read their
// marks and give the nodes screen positions.
class ObjSelectTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        l = LayerWithNodes(0, 6);
        Layer_ChangeCur(l, 0);
        // The pickers remember where they were in a cycle from one call to the next, so that
        // memory is cleared before each test.
        Object_ResetPickCursors();
    }

    int Add(const char* name, std::initializer_list<int> nodes)
    {
        Object_Add(l, name, NodeList(nodes), int(nodes.size()), 0, 0);
        return l->iNbObject - 1;
    }
    bool Marked(int i) const { return l->pObject[i].uFlags & OBJECT_SELECTED; }

    // Puts every node at the screen point (x, 10 * node).
    void Place(int x)
    {
        // All nodes share one x and lie 10 apart in y, so node 3 is found at y 30 and no two nodes
        // coincide.
        for (int i = 0; i < l->iNbNode; i++) {
            l->pNode[i].sx = float(x);
            l->pNode[i].sy = float(10 * i);
        }
    }

    Layer* l = nullptr;
};

TEST_F(ObjSelectTest, MarksFollowTheNodeSelection)
{
    int a = Add("A", {0, 1});
    int b = Add("B", {0, 1, 2});
    int empty = Add("E", {});
    Select(l, {0, 1, 2, 3});
    // The result is the number of objects marked. A and B lie fully within the selection, and E,
    // having no nodes, counts as well.
    EXPECT_EQ(Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_GENERAL), 3);
    EXPECT_TRUE(Marked(a) && Marked(b) && Marked(empty));  // no nodes: wholly selected
    // Exact: the object must cover the whole selection of its layer.
    EXPECT_EQ(Object_ObjectFlagBySelection(1, nullptr, nullptr, OBJMARK_GENERAL), 0);
    Selection_Free(l);
    Select(l, {2, 1, 0});
    int slot = -1, index = -1;
    // The selection is now exactly B's node set, in another order, which does not matter. A lies
    // within it but does not cover it. Both marks asked for are set in one pass, and the library
    // mark stays clear.
    EXPECT_EQ(Object_ObjectFlagBySelection(1, &slot, &index, OBJMARK_GENERAL | OBJMARK_MANAGER), 1);
    EXPECT_EQ(index, b);
    EXPECT_TRUE(l->pObject[b].uFlags & OBJECT_SELECTED_MANAGER);
    EXPECT_FALSE(l->pObject[b].uFlags & OBJECT_SELECTED_LIBRARY);
    Selection_Free(l);
    // The marks do not follow the selection by themselves. They are worked out again by this call,
    // which clears B's.
    Object_ObjectFlagBySelection(0, nullptr, nullptr, OBJMARK_GENERAL);
    EXPECT_FALSE(Marked(b));
}

TEST_F(ObjSelectTest, AddingAnObjectSelectsItsNodesOnce)
{
    int a = Add("A", {1, 2, 3});
    Select(l, {2});
    ASSERT_EQ(Object_AddToSelection(l, a, 0), 1);
    // Node 2 was selected already, so it keeps its place at the front and is not entered twice; 1
    // and 3 are appended.
    EXPECT_EQ(Selection(l), (std::vector<int>{2, 1, 3}));
    // With 1 as the last argument the object is switched and not just added: its nodes are all
    // selected, so they are taken out.
    ASSERT_EQ(Object_AddToSelection(l, a, 1), 1);
    EXPECT_TRUE(Selection(l).empty());
    ASSERT_EQ(Object_AddToSelection(l, a, 1), 1);  // an empty selection simply takes the nodes
    EXPECT_EQ(Selection(l), (std::vector<int>{1, 2, 3}));
}

TEST_F(ObjSelectTest, SingleSelectedAndSharedType)
{
    int a = Add("A", {0, 1});
    Add("B", {2, 3});
    l->pObject[a].iType = 1;
    Select(l, {0, 1});
    int slot = -1, index = -1;
    ASSERT_EQ(Object_GetSingleSelected(&slot, &index), 1);
    EXPECT_EQ(index, a);
    EXPECT_EQ(Object_GetSelectedType(0), 1);
    // Node 2 is only half of B, so no object is wholly selected. There is then neither a single
    // object nor a shared type, which is reported as -1.
    Select(l, {2});
    EXPECT_EQ(Object_GetSingleSelected(&slot, &index), 0);
    EXPECT_EQ(Object_GetSelectedType(0), -1);
}

TEST_F(ObjSelectTest, FacetsOfSelectedObjectsTakeAttributes)
{
    Add("A", {0, 1, 2, 3});
    Facet_Add(l, 1, 5, 4, 0, 1, 2, 3, nullptr, 0, 0);
    Facet_Add(l, 1, 6, 3, 2, 3, 4, 0, nullptr, 0, 0);
    Select(l, {0, 1, 2, 3});
    // The first facet has its four nodes in A and is marked. The second also needs node 4, which A
    // does not have, so it keeps its colour 6 to the end.
    EXPECT_EQ(Object_MarkFacetsOfSelection(), 1);
    int color = 0;
    EXPECT_EQ(Object_GetMarkedFacetsColor(&color), 1);
    EXPECT_EQ(color, 5);
    // The first argument picks the attribute: 1 sets the colour, 3 the material.
    Object_SetMarkedFacets(1, 9);
    Object_SetMarkedFacets(3, 2);
    EXPECT_EQ(l->pFacet[0].iColor, 9);
    // The material shares a word with the flags, so it has to be masked and shifted down before it
    // can be compared.
    EXPECT_EQ((l->pFacet[0].uFlags & FACET_MATERIAL_MASK) >> FACET_MATERIAL_SHIFT, 2);
    EXPECT_EQ(l->pFacet[1].iColor, 6);
}

TEST_F(ObjSelectTest, DeletingSelectedObjectsReportsTheirCount)
{
    Add("A", {0, 1});
    Add("B", {2});
    Add("C", {4, 5});
    Select(l, {0, 1, 2});
    // A and B are wholly selected and go. C has no selected node, stays, and moves to index 0.
    EXPECT_EQ(Object_DeleteSelectionCommand(310), 2);
    ASSERT_EQ(l->iNbObject, 1);
    EXPECT_STREQ(l->pObject[0].szName, "C");
    EXPECT_EQ(l->iNbNode, 6);  // nodes stay
}

TEST_F(ObjSelectTest, DeletingSelectedObjectsIsUndoneInOneStep)
{
    iNbUndoMax = 10;
    ASSERT_EQ(Undo_Init(), 1);
    iUndoMemoryMax = int64_t(1) << 30;
    Layer* other = LayerWithNodes(1, 2);
    Add("A", {0, 1});
    int32_t* list = nullptr;
    // Eight bytes for two node indices, built by hand because this object goes into the second
    // layer and not through the helper.
    ALLOCPTR(&list, 0, 8);
    list[0] = 0;
    list[1] = 1;
    Object_Add(other, "B", list, 2, 0, 1);
    Select(l, {0, 1});
    Select(other, {0, 1});
    EXPECT_EQ(Object_DeleteSelectionCommand(310), 2);
    EXPECT_EQ(l->iNbObject + other->iNbObject, 0);
    // A single undo brings back the objects of both layers, so the command must have recorded them
    // as one group.
    Undo_UndoGroup(0);
    EXPECT_EQ(l->iNbObject, 1);
    EXPECT_EQ(other->iNbObject, 1);
    Undo_Free();
}

TEST_F(ObjSelectTest, PickAtPointCyclesThroughOverlappingObjects)
{
    Add("A", {0});
    Add("B", {0, 1});
    Add("C", {0, 2});
    Add("far", {5});
    Place(100);
    std::vector<int> hits;
    int slot, index;
    for (int i = 0; i < 4; i++) {
        // Node 0 lies at (100, 0), one pixel from the point. A, B and C contain it, while the
        // object called far has just node 5, at y 50.
        ASSERT_EQ(Object_PickAtPoint(100, 1, &slot, &index), 1);
        hits.push_back(index);
    }
    // The order within a cycle is left open, so the first three hits are compared as a set. The
    // fourth must be the first one again.
    EXPECT_EQ(std::set<int>(hits.begin(), hits.begin() + 3), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(hits[3], hits[0]);
    EXPECT_EQ(Object_PickAtPoint(300, 300, &slot, &index), 0);
}

TEST_F(ObjSelectTest, PickByNodeCycleAlternatesBetweenObjectsSharingANode)
{
    Add("A", {3, 4});
    Add("B", {3});
    Place(50);
    int slot, node, index;
    std::vector<int> hits;
    for (int i = 0; i < 3; i++) {
        // The point lies right on node 3, which both objects share. The node reported stays the
        // same while the object changes with each call.
        ASSERT_EQ(Object_PickByNodeCycle(50, 30, &slot, &node, &index), 1);
        EXPECT_EQ(node, 3);
        hits.push_back(index);
    }
    EXPECT_NE(hits[0], hits[1]);
    EXPECT_EQ(hits[2], hits[0]);
    // No node is anywhere near x 500, so nothing is picked, even though the y matches node 3.
    EXPECT_EQ(Object_PickByNodeCycle(500, 30, &slot, &node, &index), 0);
}

}  // namespace
