// Extrusion, revolution, covering and tubing of the node selection: where
// the copies land, how links and side facets join them, what gets selected.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/headless.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/sweep.h"

#include "views/draw.h"
#include "views/pov.h"

#include "tests/model/core_fixture.h"

namespace {

// Sweeps a selected profile into extrusions, revolutions, covers and tubes, then checks positions,
// segments, facets and the new selection. SelectedLoop or single Add calls build the profile, and
// the operation appends its copies after the existing nodes. In a layer that holds only an n-node
// profile, copy k therefore starts at index k x n, which is how the tests find a given node. The
// view is fixed to the top view because revolution takes its default axis from it. Options are
// globals, so a test that changes them has to consider the tests that follow.
class SweepTest : public coretest::ViewedLayerTest {
  protected:
    void SetUp() override
    {
        coretest::ViewedLayerTest::SetUp();
        // Read after the base SetUp and written back before the base TearDown, so the base class
        // finds the view it left.
        keptView = iLastShow;
        iLastShow = VIEW_TOP;
    }
    void TearDown() override
    {
        iLastShow = keptView;
        coretest::ViewedLayerTest::TearDown();
    }

    // A closed polygon of nodes joined by segments, all selected.
    void SelectedLoop(Layer* layer, std::initializer_list<std::array<float, 3>> points)
    {
        // The layer may already hold nodes, so indices are counted from here.
        int first = layer->iNbNode;
        for (auto& p : points)
            Add(layer, p[0], p[1], p[2]);
        int n = layer->iNbNode - first;
        for (int i = 0; i < n; i++) {
            // The modulo closes the polygon: with four points the last segment runs from first + 3
            // back to first.
            Vector_Add(layer, first + i, first + (i + 1) % n, 0, nullptr, 0, 0);
            Select(layer, {first + i});
        }
    }

    int keptView = 0;
};

TEST_F(SweepTest, ExtrudingASquareByStoreysJoinsThemWithLinksAndSideFacets)
{
    struct Case {
        // Four edges over three storeys make 12 side panels: 12 facets with four sides, or 24 when
        // each panel is split into two triangles.
        int sides, facets;
    } cases[] = {{4, 12}, {3, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sides);
        Layer_Delete(l);
        // The fixture's pointer must be replaced at once, as the helpers and the teardown go on
        // using l.
        l = Layer_Create(1, 0);
        SelectedLoop(l, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        iElevation_Facette = c.sides;
        ASSERT_EQ(Selection_Elevation(3, 0, 0, 2, 1, 1), 1);
        ASSERT_EQ(l->iNbNode, 16);
        // Corner 2 at (1, 1, 0) is copied to nodes 6, 10 and 14, at z 2, 4 and 6.
        for (int k = 1; k <= 3; k++)
            ExpectAt(l, 4 * k + 2, 1, 1, 2.0f * k);
        // The square's 4 segments, 4 copied ones in each of 3 storeys, and 4 uprights in each of 3
        // storeys. The uprights go from one storey to the next, as 2-6 and 10-14 show, and not
        // from the base each time.
        EXPECT_EQ(l->iNbVector, 4 + 12 + 12);
        EXPECT_GE(Vector_Find(l, 2, 6), 0);
        EXPECT_GE(Vector_Find(l, 10, 14), 0);
        EXPECT_EQ(l->iNbFacet, c.facets);
        std::vector<int> expected;
        // Nodes 4 to 15 are the copies; the original square has to drop out of the selection.
        for (int i = 4; i < 16; i++)
            expected.push_back(i);
        EXPECT_EQ(Selection(l), expected);
        // The first side facet runs along the first segment and up to its copy.
        const int32_t* refs = Facet_GetNodesConst(&l->pFacet[0]);
        // A facet's node reference can carry flag bits beside the index, so the mask is applied
        // before comparing.
        EXPECT_EQ(int(refs[0] & FACET_NODE_MASK), 0);
        EXPECT_EQ(int(refs[1] & FACET_NODE_MASK), 1);
        EXPECT_EQ(int(refs[2] & FACET_NODE_MASK), 5);
    }
    iElevation_Facette = 3;
}

TEST_F(SweepTest, InFacetModeTheFacetSelectionFollowsTheNewNodes)
{
    SelectedLoop(l, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    iElevation_Facette = 4;
    // Facet mode is on only for the call, so the remaining checks and later tests run in node
    // mode.
    iSelectMode = SELECT_FACETS;
    ASSERT_EQ(Selection_Elevation(2, 0, 0, 1, 1, 1), 1);
    iSelectMode = SELECT_NODES;
    iElevation_Facette = 3;
    // The side facets of the second storey are the only ones wholly selected.
    ASSERT_EQ(l->iNbFacet, 8);
    ASSERT_EQ(l->iNbFacetSelection, 4);
    for (int i = 0; i < 4; i++) {
        const int32_t* refs = Facet_GetNodesConst(&l->pFacet[l->pFacetSelection[i]]);
        // Nodes 0 to 3 are the base square. A first-storey facet always touches two of them, so
        // only second-storey facets have all four references at 4 or above.
        for (int j = 0; j < 4; j++)
            EXPECT_GE(int(refs[j] & FACET_NODE_MASK), 4);
    }
}

TEST_F(SweepTest, LinksLeaveObjectsBehindWithoutLinksTheyAreCopiedUnderNewNames)
{
    for (int links : {1, 0}) {
        SCOPED_TRACE(links);
        Layer_Delete(l);
        l = Layer_Create(1, 0);
        Add(l, 0, 0, 0);
        Add(l, 1, 0, 0);
        Object_Add(l, "BEAM", NodeList({0, 1}), 2, 0, 0);
        l->pObject[0].uFlags |= OBJECT_SELECTED;
        // Selected in reverse on purpose. If the copies followed the order of selection, node 2
        // would be the copy of node 1, at (1, 1, 0), instead of (0, 1, 0).
        Select(l, {1, 0});
        ASSERT_EQ(Selection_Elevation(2, 0, 1, 0, links, 0), 1);
        // With links the one object stays alone; without them each of the two storeys adds a copy,
        // making three.
        EXPECT_EQ(l->iNbObject, links ? 1 : 3);
        for (int i = 1; i < l->iNbObject; i++)
            EXPECT_STRNE(l->pObject[i].szName, l->pObject[0].szName);
        // Sorted copies: node 0's copy comes first in every storey.
        ExpectAt(l, 2, 0, 1, 0);
        ExpectAt(l, 5, 1, 2, 0);
    }
}

TEST_F(SweepTest, ExtrusionLeavesLockedLayersAndRefusesNoStorey)
{
    Add(l, 0, 0, 0);
    Select(l, {0});
    // Zero storeys is refused with 0, even though a node is selected.
    EXPECT_EQ(Selection_Elevation(0, 0, 0, 1, 1, 1), 0);
    // Only the node count is checked for the locked layer; the return value is left open.
    l->uFlags |= LAYER_LOCKED_TEMP;
    Selection_Elevation(2, 0, 0, 1, 1, 1);
    EXPECT_EQ(l->iNbNode, 1);
}

TEST_F(SweepTest, AFullTurnInFourStepsBringsTheLastCopyBackOntoTheSelection)
{
    Add(l, 1, 0, 0);
    Add(l, 2, 0, 0);
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Select(l, {0, 1});
    RevolutionSettings r;
    Revolution_GetDefaults(&r);
    EXPECT_EQ(r.iAxis, 0);  // the top view turns about Z
    r.flArc = 360;
    r.iNbStep = 4;
    r.bLinks = 1;
    r.iFacet = 4;
    // Four steps of 90 degrees add four copies of two nodes. Copy 2 starts at node 4 and stands at
    // 180 degrees, so x 1 becomes -1. Copy 4, nodes 8 and 9, coincides with the originals but
    // stays separate from them.
    ASSERT_EQ(Selection_Revolve(&r), 1);
    ASSERT_EQ(l->iNbNode, 10);
    ExpectAt(l, 4, -1, 0, 0);
    ExpectAt(l, 8, 1, 0, 0);
    ExpectAt(l, 9, 2, 0, 0);
    // One segment swept through four steps gives four quadrilaterals. The segments are the
    // original, its 4 copies and 2 links for each of the 4 steps.
    EXPECT_EQ(l->iNbFacet, 4);
    EXPECT_EQ(l->iNbSelection, 8);
    EXPECT_EQ(l->iNbVector, 1 + 4 + 8);
}

TEST_F(SweepTest, AFreeAxisTurnsAboutTheLineThroughTheTwoPoints)
{
    Add(l, 6, 5, 2);
    Add(l, 3, 3, 3);  // not selected: turned away and back
    Select(l, {0});
    // Zeroing the structure leaves links and facets off; with bOrthogonal at 0 the axis is given
    // by the two points.
    RevolutionSettings r{};
    r.bOrthogonal = 0;
    const float p1[3] = {5, 5, 0}, p2[3] = {5, 5, 1};
    std::memcpy(r.flPoint1, p1, sizeof p1);
    std::memcpy(r.flPoint2, p2, sizeof p2);
    r.flArc = 180;
    r.iNbStep = 1;
    // Half a turn about the vertical line x 5, y 5 takes (6, 5, 2) to (4, 5, 2).
    ASSERT_EQ(Selection_Revolve(&r), 1);
    ExpectAt(l, 2, 4, 5, 2);
    ExpectAt(l, 0, 6, 5, 2);
    ExpectAt(l, 1, 3, 3, 3);

    const int beeps = Headless_BeepCount();
    // The two points now coincide and define no axis, so the call must beep once, answer 0 and add
    // no node.
    std::memcpy(r.flPoint2, p1, sizeof p1);
    EXPECT_EQ(Selection_Revolve(&r), 0);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(l->iNbNode, 3);
}

TEST_F(SweepTest, CoveringPutsEachApexAboveItsOwnLayersCentroid)
{
    Layer* other = Layer_Create(2, 0);
    SelectedLoop(l, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}});
    SelectedLoop(other, {{10, 10, 1}, {12, 10, 1}, {12, 12, 1}, {10, 12, 1}});
    flCouvrageAltitude = 5;
    // Each layer is covered on its own. The centroids are (1, 1, 0) and (11, 11, 1), and the
    // altitude of 5 is added to the centroid's z, giving 5 and 6.
    Selection_Couvrage();
    ASSERT_EQ(l->iNbNode, 4);
    ExpectAt(l, 3, 1, 1, 5);
    ExpectAt(other, 4, 11, 11, 6);
    // The triangle's 3 segments plus 3 from the corners to the apex; each edge forms one facet
    // with the apex.
    EXPECT_EQ(l->iNbVector, 6);
    EXPECT_EQ(l->iNbFacet, 3);
    EXPECT_EQ(other->iNbFacet, 4);
    EXPECT_EQ(Selection(other), std::vector<int>{4});
    flCouvrageAltitude = 0;
}

// Adds a second layer for the path and starts each test from a plain tube: no scaling, twist or
// profile alignment, with links and four-sided facets on.
class TubeTest : public SweepTest {
  protected:
    void SetUp() override
    {
        SweepTest::SetUp();
        path = Layer_Create(2, 0);
        bTubeScaleProfile = bTubeRotateProfile = bTubeOnNode = bTubeAlignProfile = 0;
        bTubeLinks = bTubeFacets = 1;
        bTubeFacet3Sides = 0;
    }
    void TearDown() override
    {
        bTubeFacet3Sides = 1;
        SweepTest::TearDown();
    }
    // Builds an open chain, n nodes and n - 1 segments, and leaves it unselected so that the
    // profile is the only selection.
    void Path(std::initializer_list<std::array<float, 3>> points)
    {
        int first = path->iNbNode;
        for (auto& p : points)
            Add(path, p[0], p[1], p[2]);
        for (int i = first + 1; i < path->iNbNode; i++)
            Vector_Add(path, i - 1, i, 0, nullptr, 0, 0);
    }
    Layer* path = nullptr;
};

TEST_F(TubeTest, ABendCutsTheProfileOnTheBisectingPlane)
{
    SelectedLoop(l, {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}});
    Path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // The path turns from X to Y at (10, 0, 0), and the plane halving that corner is x + y = 10.
    // Slid along X onto it, the profile nodes at y 1 and y -1 stop at x 9 and x 11. Node 3 then
    // follows Y to the path's end, (9, 10, 0).
    ASSERT_EQ(Selection_Tubage(l, path, 0, nullptr, NODE_NONE), 1);
    ASSERT_EQ(l->iNbNode, 9);
    // Sorted copies: node 0 of the profile is first in each.
    ExpectAt(l, 3, 9, 1, 0);
    ExpectAt(l, 4, 11, -1, 0);
    ExpectAt(l, 6, 9, 10, 0);
    // Three profile edges along two path segments make six facets. The profile itself serves as
    // the first section, so only two copies are added and selected.
    EXPECT_EQ(l->iNbFacet, 6);
    EXPECT_GE(Vector_Find(l, 3, 6), 0);
    EXPECT_EQ(l->iNbSelection, 6);
}

TEST_F(TubeTest, LinearScalingReachesTheFinalFactorsAtTheEnd)
{
    SelectedLoop(l, {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}});
    Path({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    bTubeScaleProfile = 1;
    bTubeScaleLinear = 1;
    const float keep[3] = {flTubeScaleCoef[0], flTubeScaleCoef[1], flTubeScaleCoef[2]};
    flTubeScaleCoef[0] = flTubeScaleCoef[1] = flTubeScaleCoef[2] = 3;
    // Linear scaling runs from 1 to 3, so it is 2 halfway. Node 0 lies 1/3 below the centroid: at
    // factor 2 its z is 1/3 - 2/3 = -1/3, and at factor 3 it is 1/3 - 1 = -2/3.
    ASSERT_EQ(Selection_Tubage(l, path, 0, nullptr, NODE_NONE), 1);
    // The centroid is the reference: (0, 0, 1/3).
    ExpectAt(l, 3, 5, 2, -1.0f / 3);
    ExpectAt(l, 6, 10, 3, -2.0f / 3);
    std::memcpy(flTubeScaleCoef, keep, sizeof keep);
}

TEST_F(TubeTest, TheTwistTurnsTheProfileAboutThePathUpToTheFullAngle)
{
    SelectedLoop(l, {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}});
    Path({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
    bTubeRotateProfile = 1;
    bTubeRotateLinear = 1;
    flTubeRotateAngle = 180;
    ASSERT_EQ(Selection_Tubage(l, path, 0, nullptr, NODE_NONE), 1);
    // Half a turn about the centroid's line (y 0, z 1/3) by the end.
    ExpectAt(l, 6, 10, -1, 2.0f / 3);
    ExpectAt(l, 8, 10, 0, -1.0f / 3);
    // Halfway, a quarter turn: the node is off the profile's plane of symmetry.
    EXPECT_NEAR(l->pNode[3].y * l->pNode[3].y + (l->pNode[3].z - 1.0f / 3) * (l->pNode[3].z - 1.0f / 3), 1 + 1.0f / 9,
                1e-4);
    // After the quarter turn the offset (1, -1/3) from the centroid has swapped its components, so
    // y measures 1/3. The absolute value accepts either direction of turn.
    EXPECT_NEAR(std::fabs(l->pNode[3].y), 1.0f / 3, 1e-4);
    bTubeRotateProfile = 0;
    flTubeRotateAngle = 0;
}

TEST_F(TubeTest, ShortLoopingOrUnpickedPathsAreRefusedBeforeAnyCopy)
{
    SelectedLoop(l, {{0, 1, 0}, {0, -1, 0}, {0, 0, 1}});
    Path({{0, 0, 0}, {5, 0, 0}});
    Layer* ring = Layer_Create(3, 0);
    SelectedLoop(ring, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    // SelectedLoop also selects what it builds, but the ring is meant only as a path.
    Selection_Free(ring);
    Layer* line = Layer_Create(4, 0);
    for (int i = 0; i < 3; i++)
        Add(line, float(i), 0, 0);
    Vector_Add(line, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(line, 1, 2, 0, nullptr, 0, 0);
    // Two path nodes, a ring, and a profile node that was not picked.
    struct Case {
        Layer* path;
        int onNode;
    } cases[] = {{path, 0}, {ring, 0}, {line, 1}};
    // The third path has enough nodes and does not loop, so its refusal comes from NODE_NONE while
    // a profile node is required. Each refusal beeps exactly once and leaves the profile's three
    // nodes alone.
    for (const Case& c : cases) {
        bTubeOnNode = c.onNode;
        const int beeps = Headless_BeepCount();
        EXPECT_EQ(Selection_Tubage(l, c.path, 0, nullptr, NODE_NONE), 0);
        EXPECT_EQ(Headless_BeepCount(), beeps + 1);
        EXPECT_EQ(l->iNbNode, 3);
    }
    bTubeOnNode = 0;
}

}  // namespace
