// Segments: adding and reuse, renumbering, styles, hit testing and picking,
// and the four-neighbour table with its failure on crowded nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

#include "platform/headless.h"

#include "model/random.h"
#include "model/utils.h"
#include "model/vector.h"

#include "views/draw.h"

#include "tests/model/core_fixture.h"

namespace {

using VectorTest = coretest::ModelTest;

TEST_F(VectorTest, AddOrdersEndsRefusesBadOnesAndReuses)
{
    Layer* l = LayerWithNodes(0, 6);
    const struct {
        int a, b;
    } refused[] = {{5, 5}, {5, -1}, {0, 6}, {-7, 0}, {7, 8}};
    for (const auto& c : refused)
        EXPECT_EQ(Vector_Add(l, c.a, c.b, 0, nullptr, 0, 0), -1) << c.a << "-" << c.b;
    EXPECT_EQ(l->iNbVector, 0);

    int first = Vector_Add(l, 4, 2, 0, nullptr, 0, 0);
    ASSERT_EQ(first, 0);
    EXPECT_EQ(l->pVector[0].a, 2);
    EXPECT_EQ(l->pVector[0].b, 4);
    EXPECT_EQ(l->uFlags & LAYER_SEGMENTS_CHANGED, static_cast<uint32_t>(LAYER_SEGMENTS_CHANGED));
    EXPECT_EQ(Vector_Add(l, 2, 4, 0, nullptr, 1, 0), first);
    EXPECT_EQ(Vector_Add(l, -2, 2, 0, nullptr, 1, 0), first);  // -2 is node 4
    EXPECT_EQ(l->iNbVector, 1);
    EXPECT_EQ(Vector_Find(l, 4, 2), first);
    EXPECT_EQ(Vector_Find(l, 4, 4), -1);
    EXPECT_EQ(Vector_Add(l, 2, 4, 0, nullptr, 0, 0), 1);  // without reuse a duplicate is allowed
    EXPECT_EQ(Vector_Add(nullptr, 0, 1, 0, nullptr, 0, 0), -1);
    EXPECT_EQ(Vector_Add(l, 0, 1, 0, nullptr, 0, 1), -1);  // no room was grown
}

// The table of ends answers as the scan does: segments stored either way
// round, segments appended past it, and a layer that lost segments.
TEST_F(VectorTest, ReuseTableFindsWhatTheScanFinds)
{
    Layer* l = LayerWithNodes(0, 6);
    Vector_Add(l, 1, 2, 0, nullptr, 0, 0);
    Vector_Add(l, 3, 4, 0, nullptr, 0, 0);
    std::swap(l->pVector[1].a, l->pVector[1].b);  // as a reader may store it
    Vector_Add(l, 2, 1, 0, nullptr, 0, 0);        // a duplicate: the first is the one reused
    VectorReuse reuse(l);
    EXPECT_EQ(reuse.Add(2, 1), 0);
    EXPECT_EQ(reuse.Add(3, 4), 1);
    EXPECT_EQ(reuse.Add(0, -1), 3);  // -1: the last node
    EXPECT_EQ(reuse.Add(5, 0), 3);
    EXPECT_EQ(reuse.Add(2, 2), -1);
    EXPECT_EQ(reuse.Add(0, 6), -1);
    EXPECT_EQ(Vector_Add(l, 0, 2, 0, nullptr, 0, 0), 4);  // appended behind its back
    EXPECT_EQ(reuse.Add(2, 0), 4);
    ASSERT_EQ(Vector_DeleteAt(l, 0), 1);
    EXPECT_EQ(reuse.Add(1, 2), 1);  // the duplicate moved down
    EXPECT_EQ(reuse.Add(4, 3), 0);
    EXPECT_EQ(l->iNbVector, 4);
}

// A deletion made up for by an append between two adds leaves the count as
// the table knew it, with every later segment one place down.
TEST_F(VectorTest, ReuseTableSeesADeletionHiddenByAnAppend)
{
    Layer* l = LayerWithNodes(0, 8);
    VectorReuse reuse(l, true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reuse.Add(i, i + 1), i);
    ASSERT_EQ(Vector_DeleteAt(l, 0), 1);
    EXPECT_EQ(Vector_Add(l, 6, 7, 0, nullptr, 0, 0), 3);
    EXPECT_EQ(reuse.Add(7, 6), 3);
    EXPECT_EQ(reuse.Add(3, 4), 2);
    EXPECT_EQ(reuse.Add(0, 1), 4);
    EXPECT_EQ(l->iNbVector, 5);
}

// Through a long run the table answers as the scan does, while others
// append segments (duplicates among them), delete some, turn some round or
// move one so that the table's entry for it goes stale.
TEST_F(VectorTest, ReuseTableFollowsTheLayerThroughOtherChanges)
{
    Random_Seed(31);
    Layer* scanned = LayerWithNodes(0, 40);
    Layer* tabled = LayerWithNodes(1, 40);
    VectorReuse reuse(tabled, true);
    for (int step = 0; step < 3000; ++step) {
        const int a = Random_Int(11) - 1, b = Random_Int(11) - 1;  // -1: the last node
        switch (Random_Int(12)) {
        case 0:
            ASSERT_EQ(Vector_Add(tabled, a, b, 0, nullptr, 0, 0), Vector_Add(scanned, a, b, 0, nullptr, 0, 0));
            break;
        case 1:
            if (scanned->iNbVector > 0) {
                const int k = Random_Int(scanned->iNbVector);
                Vector_DeleteAt(scanned, k);
                Vector_DeleteAt(tabled, k);
            }
            break;
        case 2:
            if (scanned->iNbVector > 0) {
                const int k = Random_Int(scanned->iNbVector);
                std::swap(scanned->pVector[k].a, scanned->pVector[k].b);
                std::swap(tabled->pVector[k].a, tabled->pVector[k].b);
            }
            break;
        case 3:
            // A segment moved in place to a node no add asks for (the one
            // before the last): the table's entry for it is stale.
            if (scanned->iNbVector > 0) {
                for (Layer* l : {scanned, tabled})
                    for (int n = 0; n < 2; ++n)
                        Node_Add(l, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
                const int k = Random_Int(scanned->iNbVector);
                scanned->pVector[k].b = tabled->pVector[k].b = scanned->iNbNode - 2;
            }
            break;
        default: ASSERT_EQ(reuse.Add(a, b), Vector_Add(scanned, a, b, 0, nullptr, 1, 0)) << "step " << step;
        }
    }
    ASSERT_EQ(tabled->iNbVector, scanned->iNbVector);
    for (int i = 0; i < scanned->iNbVector; ++i) {
        EXPECT_EQ(tabled->pVector[i].a, scanned->pVector[i].a) << i;
        EXPECT_EQ(tabled->pVector[i].b, scanned->pVector[i].b) << i;
    }
}

TEST_F(VectorTest, NodeDeletionKeepsSurvivorsWithTheirOwnFlags)
{
    Layer* l = LayerWithNodes(0, 3);
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(l, 1, 2, 0, nullptr, 0, 0);
    l->pVector[0].uFlags = VECTOR_SELECTED;
    ASSERT_EQ(Node_Delete(l, 0), 1);
    ASSERT_EQ(l->iNbVector, 1);
    EXPECT_EQ(l->pVector[0].a, 0);
    EXPECT_EQ(l->pVector[0].b, 1);
    EXPECT_EQ(l->pVector[0].uFlags, 0u);
}

TEST_F(VectorTest, DeleteAndNeighbours)
{
    Layer* l = LayerWithNodes(0, 4);
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(l, 0, 2, 0, nullptr, 0, 0);
    Vector_Add(l, 3, 0, 0, nullptr, 0, 0);
    std::set<int> seen;
    int restart = 1;
    for (int n; (n = Vector_NextNeighbour(l, 0, &restart)) >= 0;)
        seen.insert(n);
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));

    EXPECT_EQ(Vector_Delete(l, 2, 0, 1), 1);
    EXPECT_EQ(l->iNbVector, 2);
    EXPECT_EQ(Vector_Delete(l, 1, 2, 1), 0);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), "Pas de segments entre ces points...");
    EXPECT_EQ(Vector_DeleteAt(l, 5), 0);
    EXPECT_EQ(Vector_DeleteAt(l, -1), 0);
    EXPECT_EQ(Vector_DeleteAt(l, 0), 1);
    EXPECT_EQ(l->pVector[0].a, 0);
    EXPECT_EQ(l->pVector[0].b, 3);
}

TEST_F(VectorTest, StylesOfSelectedSegments)
{
    Layer* l = LayerWithNodes(0, 5);
    for (int i = 0; i < 4; ++i)
        Vector_Add(l, i, i + 1, 0, nullptr, 0, 0);
    Select(l, {0, 1, 2, 3});  // segments 0-1, 1-2, 2-3
    EXPECT_EQ(Vector_SelectFromNodeSelection(), 3);
    EXPECT_FALSE(l->pVector[3].uFlags & VECTOR_SELECTED);
    EXPECT_EQ(Vector_GetSelectedStyle(), VECTOR_STYLE_STANDARD);

    // Half-lines alternate their ray from one segment to the next; the side
    // of the first one continues the alternation of the session.
    Vector_SetSelectedStyle(VECTOR_STYLE_HALF_LINE);
    const uint32_t first = l->pVector[0].uFlags & (VECTOR_RAY_A | VECTOR_RAY_B);
    ASSERT_TRUE(first == VECTOR_RAY_A || first == VECTOR_RAY_B) << first;
    const uint32_t other = first ^ (VECTOR_RAY_A | VECTOR_RAY_B);
    EXPECT_EQ(l->pVector[1].uFlags & (VECTOR_RAY_A | VECTOR_RAY_B), other);
    EXPECT_EQ(l->pVector[2].uFlags & (VECTOR_RAY_A | VECTOR_RAY_B), first);
    EXPECT_EQ(Vector_GetSelectedStyle(), VECTOR_STYLE_HALF_LINE);

    l->pVector[1].uFlags |= VECTOR_RAY_A | VECTOR_RAY_B;  // a whole line among half-lines
    EXPECT_EQ(Vector_GetSelectedStyle(), VECTOR_STYLE_MIXED);
    Vector_SetSelectedStyle(VECTOR_STYLE_LINE);
    EXPECT_EQ(Vector_GetSelectedStyle(), VECTOR_STYLE_LINE);

    l->uFlags |= LAYER_LOCKED_TEMP;  // locked layers keep their styles
    Vector_SetSelectedStyle(VECTOR_STYLE_STANDARD);
    l->uFlags &= ~static_cast<uint32_t>(LAYER_LOCKED_TEMP);
    EXPECT_EQ(Vector_GetSelectedStyle(), VECTOR_STYLE_LINE);
}

TEST_F(VectorTest, HitTestUsesAStrictAperture)
{
    const struct {
        int px, py, x1, y1, x2, y2, hit;
    } cases[] = {
        {50, 14, 0, 10, 100, 10, 1},   // horizontal, 4 px off
        {50, 15, 0, 10, 100, 10, 0},   // 5 px off: not below the aperture
        {106, 10, 0, 10, 100, 10, 0},  // past the end
        {12, 50, 10, 0, 10, 100, 1},   // vertical
        {13, 13, 10, 10, 10, 10, 1},   // a point: squared distance 18 < 25
        {14, 13, 10, 10, 10, 10, 0},   // 25 is not below 25
        {50, 53, 0, 0, 100, 100, 1},   // diagonal, about 2 px off
        {50, 58, 0, 0, 100, 100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vector_HitTest(c.px, c.py, c.x1, c.y1, c.x2, c.y2), c.hit) << c.px << "," << c.py;
}

TEST_F(VectorTest, PickCyclesThroughStackedSegments)
{
    rectDrawWin = {0, 0, 200, 200};
    Layer* l = LayerWithNodes(0, 4);
    const float screen[4][2] = {{10, 50}, {100, 50}, {20, 50}, {90, 50}};
    for (int i = 0; i < 4; ++i) {
        l->pNode[i].sx = screen[i][0];
        l->pNode[i].sy = screen[i][1];
    }
    l->iClipState = 1;
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(l, 2, 3, 0, nullptr, 0, 0);

    Layer* hit = nullptr;
    int farNode = -1, nearNode = -1;
    ASSERT_EQ(Vector_PickAtPoint(40, 50, &hit, &farNode, &nearNode, 0), 1);
    EXPECT_EQ(hit, l);
    EXPECT_EQ(nearNode, 0);
    EXPECT_EQ(farNode, 1);
    ASSERT_EQ(Vector_PickAtPoint(40, 50, &hit, &farNode, &nearNode, 1), 1);
    EXPECT_EQ(nearNode, 2);
    EXPECT_EQ(farNode, 3);
    EXPECT_EQ(Vector_PickAtPoint(40, 50, &hit, &farNode, &nearNode, 1), 0);

    l->pNode[0].uFlags = NODE_HIDDEN;  // hidden ends are not picked
    ASSERT_EQ(Vector_PickAtPoint(40, 50, &hit, &farNode, &nearNode, 0), 1);
    EXPECT_EQ(nearNode, 2);
}

// Every segment of the layer appears exactly once in the table.
void ExpectEachSegmentOnce(const Layer* l, const int* table)
{
    std::multiset<std::pair<int, int>> stored;
    for (int n = 0; n < l->iNbNode; ++n)
        for (int j = 0; j < 4; ++j)
            if (table[4 * n + j] != -1)
                stored.insert({std::min(n, table[4 * n + j]), std::max(n, table[4 * n + j])});
    std::multiset<std::pair<int, int>> expected;
    for (int s = 0; s < l->iNbVector; ++s)
        expected.insert({l->pVector[s].a, l->pVector[s].b});
    EXPECT_EQ(stored, expected);
}

TEST_F(VectorTest, NeighbourTablePlacesAFiveStar)
{
    Layer* l = LayerWithNodes(0, 6);
    for (int i = 1; i <= 5; ++i)
        Vector_Add(l, 0, i, 0, nullptr, 0, 0);
    int* table = Vector_OldFashionVectorMakeTable(iFirstLayer);
    ASSERT_NE(table, nullptr);
    // The centre row is full; the link it gave up moved to the outer node's row.
    EXPECT_EQ(std::count(table, table + 4, -1), 0);
    EXPECT_EQ(table[0], 5);
    EXPECT_EQ(table[4 * 1], 0);
    ExpectEachSegmentOnce(l, table);
    EXPECT_EQ(Headless_MessageBoxCount(), 0);

    // A plug-in's own placements are checked against the table's node count.
    EXPECT_EQ(Vector_OldFashionVectorFindPlace(table, 6, 1, 1), 0);
    EXPECT_EQ(Vector_OldFashionVectorFindPlace(table, 1, -3, 1), 0);
    EXPECT_EQ(Vector_OldFashionVectorFindPlace(table, 2, 3, 1), 1);
    ALLOCPTR(&table, 0, 0);
}

TEST_F(VectorTest, NeighbourTableReportsCrowdedNodesWithoutDamage)
{
    // Ten nodes all joined: 45 segments cannot fit in 40 slots.
    Layer* l = LayerWithNodes(0, 10);
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b)
            Vector_Add(l, a, b, 0, nullptr, 0, 0);
    EXPECT_EQ(Vector_OldFashionVectorMakeTable(iFirstLayer), nullptr);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "Attention");
    EXPECT_EQ(l->iNbVector, 45);

    // Nine nodes all joined fill every slot: the displacements find room.
    Layer* full = LayerWithNodes(1, 9);
    for (int a = 0; a < 9; ++a)
        for (int b = a + 1; b < 9; ++b)
            Vector_Add(full, a, b, 0, nullptr, 0, 0);
    int* table = Vector_OldFashionVectorMakeTable(iFirstLayer + 1);
    if (table) {
        ExpectEachSegmentOnce(full, table);
        ALLOCPTR(&table, 0, 0);
    }

    EXPECT_EQ(Vector_OldFashionVectorMakeTable(-1), nullptr);
    EXPECT_EQ(Vector_OldFashionVectorMakeTable(99), nullptr);
    Layer_Create(2, 0);  // an empty layer has an empty table, not a failure
    int* empty = Vector_OldFashionVectorMakeTable(iLastLayer);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Vector_OldFashionVectorFindPlace(empty, 0, 0, 1), 0);  // no node 0 to place
    ALLOCPTR(&empty, 0, 0);
}

TEST_F(VectorTest, StoredForm)
{
    Vector v = {3, 9, VECTOR_SELECTED | VECTOR_RAY_B};
    uint8_t stored[VECTOR_STORED_SIZE];
    Vector_ToStored(&v, stored);
    EXPECT_EQ(LoadInt32(stored + 4), 9);
    EXPECT_EQ(LoadUInt32(stored + 8), 9u);
    Vector back{};
    Vector_FromStored(&back, stored);
    EXPECT_EQ(back.a, 3);
    EXPECT_EQ(back.b, 9);
    EXPECT_EQ(back.uFlags, v.uFlags);
}

}  // namespace
