// Moving and repeating the selected nodes: grid and coordinate alignment,
// lines, crumpling, rhythmic copies, translation, rotation and scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "model/extrema.h"
#include "model/facet.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/random.h"
#include "model/selection.h"
#include "model/seltransform.h"
#include "model/undo.h"
#include "model/vector.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/pov.h"

#include "tests/model/core_fixture.h"

namespace {

// Moves or copies selected nodes and compares the resulting coordinates, selections and counts
// with values worked out by hand. Each test adds nodes to the fixture's layer l, picks them with
// Select, runs one Selection_ operation and reads the layer back, often with a second layer to
// check which layers are reached. Grid, crumpling and undo settings are globals shared with later
// tests. DuplicationTest adds live undo stacks, since a rhythmic copy must be undone as one step.
class SelTransformTest : public coretest::ViewedLayerTest {
  protected:
    // Hides the base version to fix a tolerance of 1e-5, because rotations and projections in
    // float rarely land on exact values. Where a value must be untouched to the last bit, the
    // tests use EXPECT_EQ instead.
    static void ExpectAt(const Layer* layer, int i, float x, float y, float z)
    {
        ViewedLayerTest::ExpectAt(layer, i, x, y, z, 1e-5f);
    }
};

TEST_F(SelTransformTest, GridAlignmentSnapsEachNodeOrKeepsTheShape)
{
    // Copies the grid globals when built and writes them back when destroyed, so they are restored
    // on every way out of the test.
    struct Keep {
        int h = iGridAxisH, v = iGridAxisV, sub = bSubGridVisible;
        float step[3], origin[3];
        Keep()
        {
            std::copy(flGridStep, flGridStep + 3, step);
            std::copy(flGridOrigin, flGridOrigin + 3, origin);
        }
        ~Keep()
        {
            iGridAxisH = h;
            iGridAxisV = v;
            bSubGridVisible = sub;
            std::copy(step, step + 3, flGridStep);
            std::copy(origin, origin + 3, flGridOrigin);
        }
    } keep;
    // The grid plane is spanned by axes 0 and 1, so x and y may snap while each z, such as 5.3,
    // must stay as it is.
    iGridAxisH = 0;
    iGridAxisV = 1;
    flGridStep[0] = flGridStep[1] = flGridStep[2] = 1;
    flGridOrigin[0] = flGridOrigin[1] = flGridOrigin[2] = 0;
    bSubGridVisible = 0;
    // Mode 1 rounds each node by itself: 2.7 goes to 3 and 4.45 to 4. Mode 0 moves the whole
    // selection by the offset that brings node 0 onto the grid, (-0.3, -0.2), so (2.7, 1.1)
    // becomes (2.4, 0.9) and the distances between nodes survive.
    struct Case {
        int mode;
        float expected[3][3];
    } cases[] = {
        {1, {{0, 0, 5.3f}, {3, 1, 6.6f}, {4, 3, 7.7f}}},
        {0, {{0, 0, 5.3f}, {2.4f, 0.9f, 6.6f}, {4.15f, 3.1f, 7.7f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The selection holds node indices, so it is emptied before the node count returns to zero
        // for the next case.
        Selection_Free(nullptr);
        l->iNbNode = 0;
        Add(l, 0.3f, 0.2f, 5.3f);
        Add(l, 2.7f, 1.1f, 6.6f);
        Add(l, 4.45f, 3.3f, 7.7f);
        Select(l, {0, 1, 2});
        Selection_AlignOnGrid(c.mode);
        for (int i = 0; i < 3; i++)
            ExpectAt(l, i, c.expected[i][0], c.expected[i][1], c.expected[i][2]);
    }
}

TEST_F(SelTransformTest, SetCoordinatesTouchesOnlyTickedAxesOfEditableSelections)
{
    Add(l, 1, 2, 3);
    Add(l, 4, 5, 6);
    Add(l, 7, 8, 9);
    Select(l, {0, 2, 99});  // an entry past the nodes is skipped
    Layer* locked = Layer_Create(2, 0);
    Add(locked, 1, 1, 1);
    Select(locked, {0});
    locked->uFlags |= LAYER_LOCKED_TEMP;

    // The last three arguments tick x, y and z. Only z is ticked, so 10 and 20 must be ignored.
    Selection_SetCoordinates(10, 20, 30, 0, 0, 1);
    ExpectAt(l, 0, 1, 2, 30);
    ExpectAt(l, 1, 4, 5, 6);
    ExpectAt(l, 2, 7, 8, 30);
    ExpectAt(locked, 0, 1, 1, 1);
    // The layer's extrema must follow the edit: node 1 is still at z 6, so the new maximum is 30.
    EXPECT_FLOAT_EQ(l->flMax[2], 30);
}

TEST_F(SelTransformTest, LineAlignmentMovesOrProjectsCopiesJoinedToTheNodes)
{
    // The line lies on the X axis, so projecting a node keeps its x and zeroes y and z: (2, 3, 4)
    // lands on (2, 0, 0).
    const float a[3] = {0, 0, 0}, b[3] = {10, 0, 0};
    Add(l, 2, 3, 4);
    Add(l, 5, -1, 0);
    Select(l, {0, 1});
    // With a first argument of 1 the originals stay and projected copies are appended as nodes 2
    // and 3, which take over the selection.
    ASSERT_EQ(Selection_AlignOnLine(1, a, b), 1);
    ASSERT_EQ(l->iNbNode, 4);
    EXPECT_EQ(Selection(l), (std::vector<int>{2, 3}));
    ExpectAt(l, 2, 2, 0, 0);
    ExpectAt(l, 3, 5, 0, 0);
    EXPECT_GE(Vector_Find(l, 0, 2), 0);
    EXPECT_GE(Vector_Find(l, 1, 3), 0);
    ExpectAt(l, 0, 2, 3, 4);

    // The copies are selected at this point, so the selection is reset to have the in-place
    // variant move node 0 alone.
    Selection_Free(nullptr);
    Select(l, {0});
    ASSERT_EQ(Selection_AlignOnLine(0, a, b), 1);
    ExpectAt(l, 0, 2, 0, 0);
    EXPECT_EQ(l->iNbNode, 4);
}

TEST_F(SelTransformTest, LineAlignmentStopsOnADegenerateLine)
{
    // Both ends are the same point, which gives no direction to project on. The call must answer 0
    // and leave the node where it is.
    const float a[3] = {1, 1, 1};
    Add(l, 2, 3, 4);
    Select(l, {0});
    EXPECT_EQ(Selection_AlignOnLine(0, a, a), 0);
    ExpectAt(l, 0, 2, 3, 4);
}

TEST_F(SelTransformTest, CrumplingStaysWithinTheRadiusOnTheChosenAxes)
{
    // A fixed seed gives the same displacements on every run.
    Random_Seed(7);
    for (int i = 0; i < 50; i++)
        Add(l, 0, 1, 2);
    for (int i = 0; i < 50; i++)
        Select(l, {i});
    flFroissageRadius = 0.5f;
    bFroissageX = 1;
    bFroissageY = bFroissageZ = 0;
    Selection_Froisser();
    bool moved = false;
    for (int i = 0; i < 50; i++) {
        // The nodes start at x 0, so x is itself the displacement. The small margin absorbs float
        // rounding; y and z are compared exactly because their axes are off.
        EXPECT_LE(std::fabs(l->pNode[i].x), 0.5f + 1e-6f);
        EXPECT_EQ(l->pNode[i].y, 1.0f);
        EXPECT_EQ(l->pNode[i].z, 2.0f);
        moved |= l->pNode[i].x != 0;
    }
    // Without this check a crumpling that did nothing would pass as well.
    EXPECT_TRUE(moved);
    bFroissageX = 0;
}

class DuplicationTest : public SelTransformTest {
  protected:
    void SetUp() override
    {
        SelTransformTest::SetUp();
        iNbUndoMax = 10;
        ASSERT_EQ(Undo_Init(), 1);
        // Set after Undo_Init, so that this budget of 2^30 bytes is the one in force during the
        // test.
        iUndoMemoryMax = int64_t(1) << 30;
    }
    void TearDown() override
    {
        Undo_Free();
        SelTransformTest::TearDown();
    }
};

TEST_F(DuplicationTest, RhythmAlternatesTheTwoStepsAndSelectsEveryCopy)
{
    Add(l, 0, 0, 0);
    Add(l, 1, 0, 0);
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Object_Add(l, "PIECE", NodeList({0, 1}), 2, 0, 0);
    Select(l, {0, 1});
    l->pObject[0].uFlags |= OBJECT_SELECTED;
    const float s1[3] = {10, 0, 0}, s2[3] = {0, 100, 0};
    // Four copies take the steps in turn and add them up: +10 in x, +100 in y, +10 in x, +100 in
    // y. That gives the offsets (10, 0), (10, 100), (20, 100) and (20, 200).
    ASSERT_EQ(Selection_DuplicateRhythm(4, s1, s2, 1), 1);
    ASSERT_EQ(l->iNbNode, 10);
    const float at[4][2] = {{10, 0}, {10, 100}, {20, 100}, {20, 200}};
    for (int k = 0; k < 4; k++) {
        // Copy k owns nodes 2 + 2k and 3 + 2k, so the last one, k = 3, is nodes 8 and 9.
        ExpectAt(l, 2 + 2 * k, at[k][0], at[k][1], 0);
        ExpectAt(l, 3 + 2 * k, at[k][0] + 1, at[k][1], 0);
    }
    // One original segment and one per copy make 5, so no segment joins a copy to its neighbour.
    // The selection is the 4 x 2 copied nodes without the originals.
    EXPECT_EQ(l->iNbVector, 5);
    EXPECT_EQ(l->iNbSelection, 8);
    ASSERT_EQ(l->iNbObject, 5);
    // A copied object may not keep the name of its source.
    for (int i = 1; i < 5; i++)
        EXPECT_STRNE(l->pObject[i].szName, l->pObject[0].szName);
    // A single undo takes all four copies away, which shows that the duplication registers itself
    // as one group.
    Undo_UndoGroup(0);
    EXPECT_EQ(l->iNbNode, 2);
}

TEST_F(DuplicationTest, ALayerLockedForGoodStopsItBeforeAnyChange)
{
    Add(l, 0, 0, 0);
    Select(l, {0});
    l->uFlags |= LAYER_LOCKED_FOREVER;
    const float s[3] = {1, 0, 0};
    EXPECT_EQ(Selection_DuplicateRhythm(3, s, s, 0), 0);
    EXPECT_EQ(l->iNbNode, 1);
    EXPECT_EQ(l->iNbSelection, 1);
}

TEST_F(SelTransformTest, TranslateRotateAndScaleTheSelectionOfEveryEditableLayer)
{
    Add(l, 1, 0, 0);
    Add(l, 3, 0, 0);
    Layer* other = Layer_Create(2, 0);
    Add(other, 5, 6, 0);
    Select(l, {0, 1});
    Select(other, {0});

    // Node 0 goes from (1, 0, 0) to (2, 2, 3), and the quarter turn that follows sends (x, y) to
    // (-y, x), hence (-2, 2, 3).
    Selection_Translate(1, 2, 3);
    ExpectAt(l, 0, 2, 2, 3);
    ExpectAt(other, 0, 6, 8, 3);

    // A quarter turn about the Z axis through the origin.
    Selection_Rotate(float(M_PI / 2), 0, 0, 0, 0, 0, 1);
    ExpectAt(l, 0, -2, 2, 3);
    ExpectAt(other, 0, -8, 6, 3);

    // The centroid of the three nodes of both layers is (-4, 10/3, 3).
    const Node keep[3] = {l->pNode[0], l->pNode[1], other->pNode[0]};
    // Factors of one must return the very same floats, with no rounding from going to the centroid
    // and back.
    Selection_Scale(1, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(l->pNode[0].x, keep[0].x);
    EXPECT_EQ(l->pNode[1].y, keep[1].y);
    EXPECT_EQ(other->pNode[0].z, keep[2].z);
    // A first argument of 1 scales about the common centroid of both layers, x -4. Doubling x
    // sends -2 to 0 and -8 to -12. The z factor of 0 shows no effect because every node already
    // lies at the centroid's z, 3.
    Selection_Scale(1, 2, 1, 0, 0, 0, 0);
    ExpectAt(l, 0, 0, 2, 3);
    ExpectAt(other, 0, -12, 6, 3);
    // With 0 the last three arguments give the centre. Around z 1, a factor of 2 takes z 3 to 1 +
    // 2 x 2 = 5.
    Selection_Scale(0, 1, 1, 2, 0, 0, 1);
    ExpectAt(l, 0, 0, 2, 5);
}

TEST_F(SelTransformTest, OrientationWithoutThePluginChangesNothing)
{
    Add(l, 0, 0, 0);
    Add(l, 1, 0, 0);
    Add(l, 0, 1, 0);
    Facet_Add(l, 1, 3, 3, 0, 1, 2, NODE_NONE, nullptr, 0, 0);
    Select(l, {0, 1, 2});
    // The same facet goes through all the commands and is checked after each one, so a failure is
    // tied to the command in the trace.
    for (int command : {CMD_ORIENT_NORMALS, CMD_OBJECT_CHECK, CMD_OBJECT_CLEAN}) {
        SCOPED_TRACE(command);
        Selection_OrientMat(command);
        ASSERT_EQ(l->iNbFacet, 1);
        // A reversed triangle keeps its count and its middle vertex.
        EXPECT_EQ(NodeCycle(l, 0), (std::vector<int>{0, 1, 2})) << "the winding is kept";
    }
}

}  // namespace
