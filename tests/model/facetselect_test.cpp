// Facet selection: adding and toggling, the selection from nodes and back,
// picking stacked facets, deletion and the facet operations that create,
// colour and orient facets.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/facetselect.h"
#include "model/modelprefs.h"
#include "model/selection.h"

#include "views/render/visiblefacet.h"

#include "tests/model/core_fixture.h"

namespace {

// Sets up one current layer with two separate squares and drives the facet selection, picking,
// deletion, colouring, creation and orientation code on it. Picking works on the nodes' screen
// positions, so the fixture writes those directly instead of projecting the model. Much of the
// state lies in globals: the selection mode, the front colour, the remembered pick and the list of
// rendered facets. The fixture resets the pick memory before each test and restores the mode and
// colour afterwards; a test that changes other globals has to put them back itself.
class FacetSelectTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        // A pick continues from the last hit, so a hit remembered from an earlier test would
        // change which facet comes first.
        Facet_ResetPick();
        savedMode = iSelectMode;
        savedColor = iFrontColor;
        iSelectMode = SELECT_NODES;
        // Nodes 0..3 a square on screen (10..50), nodes 4..7 another (60..100).
        l = LayerWithPoints(0,
                            {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}});
        Layer_ChangeCur(l, 0);
        const float sx[] = {10, 50, 50, 10, 60, 100, 100, 60};
        const float sy[] = {10, 10, 50, 50, 10, 10, 50, 50};
        for (int i = 0; i < 8; ++i) {
            l->pNode[i].sx = sx[i];
            l->pNode[i].sy = sy[i];
        }
    }
    void TearDown() override
    {
        iSelectMode = savedMode;
        iFrontColor = savedColor;
        coretest::ModelTest::TearDown();
    }

    // Without a fourth node the facet is a triangle. The result is the index of the layer's last
    // facet, which is the one just appended.
    int AddFacet(Layer* layer, int color, int a, int b, int c, int d = NODE_NONE)
    {
        Facet_Add(layer, 1, color, d == NODE_NONE ? 3 : 4, a, b, c, d, nullptr, 0, 0);
        return layer->iNbFacet - 1;
    }
    static std::vector<int> FacetSel(const Layer* layer)
    {
        // With no selection the pointer may be null; together with a count of 0 this yields an
        // empty vector.
        return std::vector<int>(layer->pFacetSelection, layer->pFacetSelection + layer->iNbFacetSelection);
    }
    std::vector<int> Colors() const
    {
        std::vector<int> out;
        for (int f = 0; f < l->iNbFacet; ++f)
            out.push_back(l->pFacet[f].iColor);
        return out;
    }

    Layer* l = nullptr;
    int savedMode = 0, savedColor = 0;
};

TEST_F(FacetSelectTest, AddToSelectionChecksTogglesAndAddsNodes)
{
    for (int i = 0; i < 3; ++i)
        AddFacet(l, 1, 0, 1, 2);
    AddFacet(l, 1, 4, 5, 6);
    // The last three arguments choose, in order, whether nodes are selected too, whether a facet
    // already listed is taken out, and whether the list is checked for it first.
    ASSERT_EQ(Facet_AddToSelection(l, 0, 0, 0, 1), 1);
    ASSERT_EQ(Facet_AddToSelection(l, 1, 0, 0, 1), 1);
    ASSERT_EQ(Facet_AddToSelection(l, 2, 0, 0, 1), 1);
    EXPECT_EQ(Facet_AddToSelection(l, 1, 0, 0, 1), 1);  // checked, no toggle: left
    EXPECT_EQ(FacetSel(l), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Facet_AddToSelection(l, 0, 0, 1, 1), 1);  // toggled off, order kept
    EXPECT_EQ(FacetSel(l), (std::vector<int>{1, 2}));
    int pos = -1;
    // Facet 2 moved from position 2 to 1 when facet 0 left the list. The position is optional, as
    // the null in the second query shows.
    EXPECT_EQ(Facet_IsSelected(Layer_GetIndex(l), 2, &pos), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(Facet_IsSelected(Layer_GetIndex(l), 0, nullptr), 0);
    // -1 names the last facet; its nodes join the node selection once each.
    Select(l, {4});
    EXPECT_EQ(Facet_AddToSelection(l, -1, 1, 0, 1), 1);
    // The call adds the nodes of all selected facets, not just of the new one: 4 was there, facets
    // 1 and 2 bring 0, 1, 2, and facet 3 brings 5 and 6.
    EXPECT_EQ(Selection(l), (std::vector<int>{4, 0, 1, 2, 5, 6}));
    EXPECT_EQ(Facet_AddToSelection(l, 9, 0, 0, 1), 0);
}

TEST_F(FacetSelectTest, SelectionFollowsNodesAndBack)
{
    AddFacet(l, 1, 0, 1, 2);
    AddFacet(l, 1, 2, 3, 0);
    AddFacet(l, 1, 4, 5, 6, 7);
    Layer* locked = LayerWithNodes(1, 3);
    AddFacet(locked, 1, 0, 1, 2);
    // All nodes of the locked facet are selected, so the lock is the one thing that keeps it out
    // of the facet selection.
    Select(locked, {0, 1, 2});
    locked->uFlags |= LAYER_LOCKED_FOREVER;

    Select(l, {7, 6, 1, 0, 5, 2, 4});
    ASSERT_EQ(Facet_CreateSelectionWithNodeSelection(), 1);
    EXPECT_EQ(FacetSel(l), (std::vector<int>{0, 2}));  // facet 1 lacks node 3
    EXPECT_EQ(locked->iNbFacetSelection, 0);

    Facet_SelectNodesOfSelectedFacets();
    // The node selection is replaced rather than extended: the shuffled order from above is gone
    // and the nodes now follow the facets.
    EXPECT_EQ(Selection(l), (std::vector<int>{0, 1, 2, 4, 5, 6, 7}));
    Facet_ClearSelection(nullptr);
    EXPECT_EQ(l->pFacetSelection, nullptr);
}

TEST_F(FacetSelectTest, PickCyclesThroughStackedFacetsAndRestarts)
{
    Layer* other = LayerWithPoints(1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    other->pNode[0].sx = 0, other->pNode[0].sy = 0;
    other->pNode[1].sx = 80, other->pNode[1].sy = 0;
    other->pNode[2].sx = 0, other->pNode[2].sy = 80;
    AddFacet(l, 1, 4, 5, 6);  // elsewhere on screen
    AddFacet(l, 1, 0, 1, 2, 3);
    AddFacet(l, 1, 0, 1, 2);
    AddFacet(other, 1, 0, 1, 2);
    const int a = Layer_GetIndex(l), b = Layer_GetIndex(other);

    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 4; ++i) {
        int slot = -1, f = -1;
        // The point lies in facets 1 and 2 of the first layer and in the big triangle of the
        // other, since 40 + 20 is below 80. Three picks walk through them in layer order, and the
        // fourth starts again.
        ASSERT_EQ(Facet_PickAtPoint(40, 20, &slot, &f), 1);
        seen.push_back({slot, f});
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{a, 1}, {a, 2}, {b, 0}, {a, 1}}));

    int slot = -1, f = -1;
    EXPECT_EQ(Facet_PickAtPoint(200, 200, &slot, &f), 0);
    EXPECT_EQ(slot, -1);

    // The remembered facet disappears: the next pick starts from the first layer.
    ASSERT_EQ(Facet_PickAtPoint(40, 20, &slot, &f), 1);  // a miss keeps the last hit
    ASSERT_EQ(slot, a);
    ASSERT_EQ(f, 2);
    // Had facet 2 stayed, the next pick would move on to the other layer. With the remembered
    // index gone, the search begins anew and finds facet 1.
    Facet_Del(l, 2, 1);
    ASSERT_EQ(Facet_PickAtPoint(40, 20, &slot, &f), 1);
    EXPECT_EQ(std::make_pair(slot, f), std::make_pair(a, 1));

    // Without inter-layer selection only the current layer is searched.
    bSelectInterLayer = 0;
    // One facet of the current layer is left under the point, so each pick comes back to it
    // instead of moving to the other layer.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Facet_PickAtPoint(40, 20, &slot, &f), 1);
        EXPECT_EQ(slot, a);
    }
    bSelectInterLayer = 1;
}

TEST_F(FacetSelectTest, PickTestsFragmentsOfFacetsCrossingTheView)
{
    int f = AddFacet(l, 1, 0, 1, 2);
    l->pNode[2].uFlags |= NODE_HIDDEN;  // outside the view pyramid
    int slot = -1, index = -1;
    // The hidden node leaves the facet without a usable outline on screen, and no rendered
    // fragment stands in for it yet, so the pick misses.
    EXPECT_EQ(Facet_PickAtPoint(40, 20, &slot, &index), 0);

    Layer* work = pLayer[1];
    for (float p : {0.0f, 1.0f})
        Node_Add(work, p, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(work, 1, 1, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    work->pNode[0].sx = 10, work->pNode[0].sy = 10;
    work->pNode[1].sx = 50, work->pNode[1].sy = 10;
    work->pNode[2].sx = 50, work->pNode[2].sy = 30;
    AddFacet(work, 1, 0, 1, 2);
    // Links the fragment to the facet it was cut from. The pick tests the fragment's outline but
    // reports the source facet's index.
    work->pFacet[0].pSourceLayer = l;
    work->pFacet[0].iSourceFacet = f;
    VisibleFacet entry{};
    entry.pLayer = work;
    entry.iFacet = 0;
    pRenderFacet = &entry;
    iNbRenderFacet = 1;
    EXPECT_EQ(Facet_PickAtPoint(45, 15, &slot, &index), 1);
    EXPECT_EQ(index, f);
    EXPECT_EQ(Facet_PickAtPoint(15, 25, &slot, &index), 0);  // in the facet, not in its visible part
    // The global points to a local variable, so it must be cleared before the test returns.
    pRenderFacet = nullptr;
    iNbRenderFacet = 0;
}

TEST_F(FacetSelectTest, DeleteSelected)
{
    for (int c = 0; c < 4; ++c)
        AddFacet(l, c, 0, 1, 2);
    Facet_AddToSelection(l, 1, 0, 0, 1);
    Facet_AddToSelection(l, 3, 0, 0, 1);
    Facet_DeleteSelected();
    EXPECT_EQ(Colors(), (std::vector<int>{0, 2}));
    EXPECT_EQ(l->iNbFacetSelection, 0);

    // A selection naming a facet twice is not the whole array.
    for (int f : {0, 0})
        Facet_AddToSelection(l, f, 0, 0, 0);
    // The unchecked adds put facet 0 in the list twice. The count of 2 equals the number of facets
    // left, so comparing counts alone would wrongly delete everything; only colour 0 may go.
    Facet_DeleteSelected();
    EXPECT_EQ(Colors(), (std::vector<int>{2}));

    Facet_AddToSelection(l, 0, 0, 0, 1);
    Facet_DeleteSelected();
    EXPECT_EQ(l->iNbFacet, 0);
    // Deleting the last facet also releases the array and leaves a null pointer.
    EXPECT_EQ(l->pFacet, nullptr);
}

TEST_F(FacetSelectTest, DeleteByColourAndColourCommands)
{
    struct Case {
        void (*run)(void);
        std::vector<int> left;
    };
    const Case cases[] = {
        {Facet_DeleteSelectedOfColor, {7, 9}},
        {Facet_DeleteSelectedNotOfColor, {5, 7, 5, 5}},
    };
    for (const Case& c : cases) {
        Facet_FreeAll(l);
        for (int color : {5, 7, 5, 9, 5})
            AddFacet(l, color, 0, 1, 2);
        // Leaves out facet 1, colour 7, which must survive both commands. Of the selected colours
        // 5, 5, 9, 5, the first command removes the three fives and the second removes the 9.
        for (int f : {0, 2, 3, 4})
            Facet_AddToSelection(l, f, 0, 0, 1);
        iFrontColor = 5;
        c.run();
        std::vector<int> left = Colors();
        // Both sides are sorted, so the check does not depend on the order deletion leaves behind.
        std::sort(left.begin(), left.end());
        std::vector<int> want = c.left;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(left, want);
        for (int f : FacetSel(l))
            EXPECT_LT(f, l->iNbFacet);
    }

    Facet_FreeAll(l);
    AddFacet(l, 3, 0, 1, 2);
    AddFacet(l, 4, 0, 1, 2);
    // Facet 1 is selected first, so its colour 4 is the one picked up, not the 3 of facet 0, which
    // has the lower index.
    Facet_AddToSelection(l, 1, 0, 0, 1);
    Facet_AddToSelection(l, 0, 0, 0, 1);
    ASSERT_EQ(Facet_PickColorOfSelected(), 1);
    EXPECT_EQ(iFrontColor, 4);
    iFrontColor = 11;
    Facet_ColorSelected();
    EXPECT_EQ(Colors(), (std::vector<int>{11, 11}));
}

TEST_F(FacetSelectTest, SelectByColourSelectsFacetsAndTheirNodes)
{
    AddFacet(l, 5, 0, 1, 2);
    AddFacet(l, 6, 0, 2, 3);
    AddFacet(l, 5, 4, 5, 6);
    Select(l, {3});
    iFrontColor = 5;
    Facet_SelectByColor();
    EXPECT_EQ(FacetSel(l), (std::vector<int>{0, 2}));
    // Node 3 was selected before and belongs to no facet of colour 5, so it is dropped: the
    // command replaces the node selection.
    EXPECT_EQ(Selection(l), (std::vector<int>{0, 1, 2, 4, 5, 6}));
}

TEST_F(FacetSelectTest, CreateFromSelection)
{
    Select(l, {0, 1, 2, 3});
    bTriangulatedFacets = 1;
    // Creating facets leaves the node selection in place, so the second call below can use the
    // same four nodes.
    EXPECT_EQ(Facet_CreateFromSelection(), 2);  // a quad split in two
    Facet_FreeAll(l);
    bTriangulatedFacets = 0;
    EXPECT_EQ(Facet_CreateFromSelection(), 1);
    EXPECT_EQ(NodeCycle(l, 0), (std::vector<int>{0, 1, 2, 3}));
    // In node mode a new facet is not selected; in facet mode, tested below, it is.
    EXPECT_EQ(l->iNbFacetSelection, 0);

    // Five nodes in selection order, appended to the facet selection in facet mode.
    Selection_Free(l);
    Select(l, {4, 5, 6, 7, 0});
    iSelectMode = SELECT_FACETS;
    iFrontColor = 8;
    EXPECT_EQ(Facet_CreateFromSelection(), 1);
    EXPECT_EQ(NodeCycle(l, 1), (std::vector<int>{4, 5, 6, 7, 0}));
    EXPECT_EQ(l->pFacet[1].iColor, 8);
    EXPECT_EQ(FacetSel(l), (std::vector<int>{1}));
}

TEST_F(FacetSelectTest, OrientToViewInTheTopView)
{
    Layer* locked = LayerWithPoints(1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const float lx[] = {150, 190, 150};
    for (int i = 0; i < 3; ++i)
        locked->pNode[i].sx = lx[i], locked->pNode[i].sy = 20.0f * float(i);
    int up = AddFacet(l, 1, 0, 1, 2);        // normal +z
    int down = AddFacet(l, 1, 4, 6, 5);      // normal -z
    int unlisted = AddFacet(l, 1, 0, 2, 3);  // +z, not in the list
    AddFacet(locked, 1, 0, 1, 2);
    locked->uFlags |= LAYER_LOCKED_FOREVER;
    // Each entry holds a layer choice, 1 for the locked layer, and a facet index. The facet 0-2-3
    // is left out on purpose.
    const int entries[][2] = {{0, up}, {0, down}, {1, 0}};
    ASSERT_EQ(ALLOCPTR(&pRenderFacet, 0, 3 * int(sizeof(VisibleFacet))), 1);
    for (int i = 0; i < 3; ++i) {
        pRenderFacet[i].pLayer = entries[i][0] ? locked : l;
        pRenderFacet[i].iFacet = entries[i][1];
    }
    iNbRenderFacet = 3;
    // The fixture does not save the view, so the test does.
    const int savedShow = iLastShow;
    iLastShow = VIEW_TOP;
    EXPECT_EQ(Facet_OrientToView(), 1);
    iLastShow = savedShow;
    // In this view facets with a +z normal are turned and those with -z stay. The other two +z
    // facets keep their order for different reasons: one is not in the rendered list, the other is
    // on a locked layer.
    EXPECT_EQ(NodeCycle(l, up), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(NodeCycle(l, down), (std::vector<int>{4, 6, 5}));
    EXPECT_EQ(NodeCycle(l, unlisted), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(NodeCycle(locked, 0), (std::vector<int>{0, 1, 2}));
}

}  // namespace
