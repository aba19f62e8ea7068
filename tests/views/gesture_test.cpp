// Selection gestures: select all by kind, the rubber band in its toggle and
// immediate modes, objects taken whole, the contour walk and chain ordering.
#include <gtest/gtest.h>

#include <vector>

#include "model/facetselect.h"
#include "model/object.h"
#include "model/selection.h"

#include "views/gesture.h"

#include "tests/model/core_fixture.h"

namespace {

// Gives each test one current layer of nine nodes whose screen positions are written directly, so
// picks and rectangles can be worked out by hand without any projection.
class GestureTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        savedMode = iSelectMode;
        iSelectMode = SELECT_NODES;
        rectDrawWin = RECT{0, 0, 400, 300};
        // Nodes on a 3 x 3 grid, 20 pixels apart from (10, 10).
        l = LayerWithNodes(0, 9);
        Layer_ChangeCur(l, 0);
        for (int i = 0; i < 9; ++i) {
            // Node i sits at column i % 3 and row i / 3: node 5, for example, is at (50, 30) and
            // node 7 at (30, 50).
            l->pNode[i].sx = 10.0f + 20.0f * float(i % 3);
            l->pNode[i].sy = 10.0f + 20.0f * float(i / 3);
        }
    }
    void TearDown() override
    {
        // Key state outlives a test, so Shift is released here even if the test returned while
        // holding it.
        Headless_KeyUp(VK_SHIFT);
        iSelectMode = savedMode;
        coretest::ModelTest::TearDown();
    }
    void Segments(std::initializer_list<std::pair<int, int>> pairs)
    {
        for (auto [a, b] : pairs)
            Vector_Add(l, a, b, 0, nullptr, 0, 0);
    }
    int AddObject(const char* name, std::initializer_list<int> nodes, int type = 0)
    {
        Object_Add(l, name, NodeList(nodes), int(nodes.size()), type, 1);
        // The object was appended, so its index is the last one.
        return l->iNbObject - 1;
    }

    Layer* l = nullptr;
    int savedMode = 0;
};

TEST_F(GestureTest, SelectAllByKind)
{
    Layer* other = LayerWithNodes(1, 2);
    Select(other, {1});
    // The two facets share node 4, which must appear once in the mirrored node selection {0, 1, 4,
    // 5, 8}.
    Facet_Add(l, 1, 0, 3, 0, 1, 4, NODE_NONE, nullptr, 0, 0);
    Facet_Add(l, 1, 0, 3, 4, 5, 8, NODE_NONE, nullptr, 0, 0);
    AddObject("A", {2, 3});
    AddObject("SPN", {6, 7}, OBJECT_TYPE_SPN);
    l->pNode[4].uFlags |= NODE_HIDDEN;  // hidden nodes are selected too

    struct Case {
        int mode;
        std::vector<int> nodes;
    };
    // The curve kind takes only the object of type SPN, while the object kind takes both objects.
    const Case cases[] = {
        {SELECT_NODES, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {SELECT_FACETS, {0, 1, 4, 5, 8}},
        {SELECT_OBJECTS, {2, 3, 6, 7}},
        {SELECT_CURVES, {6, 7}},
    };
    bSelectInterLayer = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        iSelectMode = c.mode;
        // Nothing is freed between cases, so each select-all has to replace what the previous kind
        // selected.
        Selection_SelectAll();
        EXPECT_EQ(Selection(l), c.nodes);
        EXPECT_EQ(other->iNbSelection, 0);  // cleared, and not selectable
    }
    EXPECT_EQ(l->iNbFacetSelection, 0);  // the facet kind's facets went with the next select-all
    // With selection across layers allowed, the second layer joins in and both of its nodes are
    // taken.
    bSelectInterLayer = 1;
    iSelectMode = SELECT_NODES;
    Selection_SelectAll();
    EXPECT_EQ(Selection(other), (std::vector<int>{0, 1}));
}

TEST_F(GestureTest, RubberBandTogglesInOnePass)
{
    Select(l, {8, 1});
    RECT band{5, 5, 55, 15};  // nodes 0, 1, 2
    EXPECT_EQ(Selection_SelectInRegion(nullptr, &band, GESTURE_TOGGLE), 1);
    // Node 1 was selected and drops out, nodes 0 and 2 are appended in index order, and node 8
    // outside the band keeps its place.
    EXPECT_EQ(Selection(l), (std::vector<int>{8, 0, 2}));
    // Edges are outside; the region answers where the rectangle does not.
    RECT edge{10, 10, 50, 30};
    // Nodes 0 to 5 all lie exactly on this rectangle's border, so none of them counts as inside
    // and the call reports no change.
    EXPECT_EQ(Selection_SelectInRegion(nullptr, &edge, GESTURE_TOGGLE), 0);
    HRGN region = CreateRectRgn(25, 45, 35, 55);  // node 7
    // A region takes precedence over the rectangle passed with it: node 7 is far below the
    // rectangle and is still found.
    EXPECT_EQ(Selection_SelectInRegion(region, &edge, GESTURE_TOGGLE), 1);
    // The region stays the caller's to delete after the call.
    DeleteObject(region);
    EXPECT_EQ(Selection(l), (std::vector<int>{8, 0, 2, 7}));
    EXPECT_EQ(Selection_SelectInRegion(nullptr, nullptr, GESTURE_TOGGLE), 0);
}

TEST_F(GestureTest, ImmediateModeAddsOrWithShiftRemoves)
{
    Select(l, {0});
    RECT band{5, 5, 55, 15};
    Headless_KeyDown(VK_SHIFT);
    EXPECT_EQ(Selection_SelectInRegion(nullptr, &band, GESTURE_IMMEDIATE), 1);
    EXPECT_TRUE(Selection(l).empty());  // 1 and 2 left alone
    Headless_KeyUp(VK_SHIFT);
    Select(l, {1});
    EXPECT_EQ(Selection_SelectInRegion(nullptr, &band, GESTURE_IMMEDIATE), 1);
    // Node 1 is in the band and already selected, yet it stays; toggling would have removed it.
    // Only 0 and 2 are added behind it.
    EXPECT_EQ(Selection(l), (std::vector<int>{1, 0, 2}));
}

TEST_F(GestureTest, RegionTakesTheLargestObjectsWhollyInside)
{
    int body = AddObject("Body", {0, 1, 3, 4});
    AddObject("Face", {0, 1});
    AddObject("Face", {3, 4});
    // The hierarchy is built from the objects' node sets; the body contains both faces, so it must
    // come out as a root before the picks below mean anything.
    Object_RebuildHierarchy(l, 1);
    ASSERT_TRUE(l->pObject[body].uFlags & OBJECT_ROOT);
    iSelectMode = SELECT_OBJECTS;

    // Nodes 0, 1, 3 and 4 are all inside, so the body and both faces qualify, and the largest is
    // taken.
    RECT all{0, 0, 40, 40};
    EXPECT_EQ(Selection_SelectInRegion(nullptr, &all, GESTURE_TOGGLE), 1);
    EXPECT_EQ(Selection(l), (std::vector<int>{0, 1, 3, 4}));
    Headless_KeyDown(VK_SHIFT);
    EXPECT_EQ(Selection_SelectInRegion(nullptr, &all, GESTURE_TOGGLE), 1);
    EXPECT_TRUE(Selection(l).empty());
    Headless_KeyUp(VK_SHIFT);

    RECT top{0, 0, 40, 20};  // only the first face
    EXPECT_EQ(Selection_SelectInRegion(nullptr, &top, GESTURE_TOGGLE), 1);
    // Nodes 3 and 4 at y = 30 fall outside, so the body is no longer wholly inside and the smaller
    // object is taken instead.
    EXPECT_EQ(Selection(l), (std::vector<int>{0, 1}));
}

TEST_F(GestureTest, RegionTogglesFacetsAndMirrorsTheirNodes)
{
    Facet_Add(l, 1, 0, 3, 0, 1, 3, NODE_NONE, nullptr, 0, 0);
    Facet_Add(l, 1, 0, 3, 1, 2, 5, NODE_NONE, nullptr, 0, 0);
    iSelectMode = SELECT_FACETS;
    RECT left{0, 0, 40, 40};
    EXPECT_EQ(Selection_SelectInRegion(nullptr, &left, GESTURE_TOGGLE), 1);
    // The second facet has only node 1 inside (2 and 5 are at x = 50), so it is left out and its
    // other nodes are not mirrored.
    EXPECT_EQ(Selection(l), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(Selection_SelectInRegion(nullptr, &left, GESTURE_TOGGLE), 1);
    EXPECT_EQ(l->iNbFacetSelection, 0);
    EXPECT_TRUE(Selection(l).empty());
}

TEST_F(GestureTest, ContourWalk)
{
    // A square 0-2-8-6 with a tail 2-5 inside the grid, and node 4 hanging off 8.
    Segments({{0, 2}, {2, 8}, {8, 6}, {6, 0}, {8, 4}});
    EXPECT_EQ(Selection_SelectContour(5, 30), 1);  // first meets segment 0-6
    std::vector<int> sel = Selection(l);
    // From node 8 the walk could go to 2 or to 4; it takes 2, which leads back to the start at 0,
    // and node 4 stays out.
    EXPECT_EQ(sel, (std::vector<int>{0, 6, 8, 2}));  // closed before taking the tail

    // An open chain reads from one end to the other.
    Layer* open = LayerWithNodes(1, 4);
    const float xy[][2] = {{100, 100}, {120, 140}, {140, 100}, {160, 140}};
    for (int i = 0; i < 4; ++i)
        open->pNode[i].sx = xy[i][0], open->pNode[i].sy = xy[i][1];
    for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 3}})
        Vector_Add(open, a, b, 0, nullptr, 0, 0);
    Layer_ChangeCur(open, 0);
    // At y = 120 the three segments cross x = 110, 130 and 150, so the middle one is nearest to
    // the point, two pixels away.
    EXPECT_EQ(Selection_SelectContour(128, 120), 1);  // segment 1-2
    sel = Selection(open);
    EXPECT_TRUE(sel == (std::vector<int>{0, 1, 2, 3}) || sel == (std::vector<int>{3, 2, 1, 0}))
        << ::testing::PrintToString(sel);

    // A horizontal segment gives no direction; nothing at all is a miss.
    Layer_ChangeCur(l, 0);
    const int beeps = Headless_BeepCount();
    EXPECT_EQ(Selection_SelectContour(30, 9), 0);
    EXPECT_TRUE(Selection(l).empty());
    EXPECT_EQ(Selection_SelectContour(390, 290), 0);
    // Each of the two failed picks beeps once.
    EXPECT_EQ(Headless_BeepCount(), beeps + 2);
}

TEST_F(GestureTest, OrderAlongSegments)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> segments;
        std::vector<int> selection;
        std::vector<int> ordered;  // empty: refused, selection unchanged
    };
    const Case cases[] = {
        {"open chain", {{3, 4}, {1, 4}}, {4, 1, 3}, {1, 4, 3}},
        {"square", {{0, 1}, {4, 3}, {1, 4}, {3, 0}}, {4, 0, 3, 1}, {0, 1, 4, 3}},
        {"disjoint", {{0, 1}, {3, 4}}, {0, 1, 3, 4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the count drops the previous case's segments while the nine nodes stay in use.
        l->iNbVector = 0;
        for (auto [a, b] : c.segments)
            Vector_Add(l, a, b, 0, nullptr, 0, 0);
        Selection_Free(l);
        // Nodes are added one by one so that the selection starts in exactly the scrambled order
        // of the case.
        for (int n : c.selection)
            Selection_AddNode(l, n, 0, 0, 0);
        const int beeps = Headless_BeepCount();
        Selection_OrderAlongSegments(l, 0);
        std::vector<int> got = Selection(l);
        if (c.ordered.empty()) {
            EXPECT_EQ(got, c.selection);
            // Two separate segments cannot form one chain, so the order stays as it was and a
            // single beep reports it.
            EXPECT_EQ(Headless_BeepCount(), beeps + 1);
        } else if (c.ordered.front() == got.front()) {
            EXPECT_EQ(got, c.ordered);
        } else {
            // An open chain may start at either end.
            std::vector<int> back(c.ordered.rbegin(), c.ordered.rend());
            EXPECT_EQ(got, back);
        }
    }
}

TEST_F(GestureTest, InteractiveOrderReversesOnAKey)
{
    Segments({{0, 1}, {1, 4}, {4, 3}, {3, 0}});
    Select(l, {0, 1, 4, 3});
    hwndDraw = CreateWindow("STATIC", "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    // Both messages are queued before the call, because the interactive ordering reads its input
    // itself and would otherwise wait for it. The key must come before the click.
    PostMessage(hwndDraw, WM_KEYDOWN, 'A', 0);
    PostMessage(hwndDraw, WM_LBUTTONDOWN, 0, 0);
    Selection_OrderAlongSegments(l, 1);
    // The ring keeps its first node and runs the other way: 0, 1, 4, 3 becomes 0, 3, 4, 1.
    EXPECT_EQ(Selection(l), (std::vector<int>{0, 3, 4, 1}));
    DestroyWindow(hwndDraw);
    hwndDraw = nullptr;
}

TEST_F(GestureTest, ChainStepsAndReversal)
{
    Segments({{0, 1}, {1, 2}});
    int prev = -1, cur = 0, next = 1;
    EXPECT_EQ(Selection_NextChainNode(l, &prev, &cur, &next), 1);
    // One step shifts the triple along: the old current node becomes the previous one, and node 2
    // is found through the segment 1-2.
    EXPECT_EQ(std::vector<int>({prev, cur, next}), std::vector<int>({0, 1, 2}));
    EXPECT_EQ(Selection_NextChainNode(l, &prev, &cur, &next), 0);
    // Node 2 has no further segment, so the walk fails and marks the missing successor with -1.
    EXPECT_EQ(next, -1);

    // 0 -> 1 -> 2 (free): reversed so that 0 can lead to 5.
    std::vector<int> succ = {1, 2, 0x7FFFFFFE, 0, 0, 0x7FFFFFFE};
    // Entry i holds the node that follows i. Turning 0 -> 1 -> 2 round gives 2 -> 1 -> 0, which
    // frees node 0 to point to 5.
    EXPECT_EQ(Selection_ReverseChainFrom(succ.data(), 0, 5, 6, 0), 1);
    EXPECT_EQ(succ[0], 5);
    EXPECT_EQ(succ[1], 0);
    EXPECT_EQ(succ[2], 1);
    // A ring has no free end: the bound stops the walk.
    std::vector<int> ring = {1, 2, 0};
    EXPECT_EQ(Selection_ReverseChainFrom(ring.data(), 0, 2, 3, 0), 0);
}

}  // namespace
