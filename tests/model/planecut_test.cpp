// Projection of the selection along a projection system, and the cut of the
// selected model by the working plane (full cut and section profile).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/headless.h"

#include "model/facet.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/planecut.h"
#include "model/selection.h"

#include "views/draw.h"
#include "views/plan.h"
#include "views/pov.h"

#include "tests/model/core_fixture.h"

namespace {

// Projects selected nodes onto a plane along a direction, and cuts a selected model with the
// working plane, then inspects the nodes, segments, facets and named objects that result.
// Projection and cut read their modes from globals, which SetUp resets, and take the current
// projection or plane that SetProjection and SetPlane add and make current. A test therefore sets
// the plane or projection and the selection first, and calls the operation last. Most cut tests
// share one unit cube whose numbering makes the expected counts easy to derive.
class PlaneCutTest : public coretest::ViewedLayerTest {
  protected:
    void SetUp() override
    {
        coretest::ViewedLayerTest::SetUp();
        bProjectionMove = 0;
        bProjectionLinked = 0;
        iProjectionFacet = -1;
        bCutProfileOnly = 0;
    }
    void TearDown() override
    {
        Plan_FreeAll();
        Proj_FreeAll();
        // These settings are globals that outlive the fixture, so they are put back to fixed
        // values for whatever test runs next.
        iProjectionFacet = 3;
        bProjectionMove = bProjectionLinked = bCutProfileOnly = 0;
        coretest::ViewedLayerTest::TearDown();
    }

    // The z = 0 plane, projected along dir.
    static void SetProjection(float dx, float dy, float dz)
    {
        Proj p{};
        std::strcpy(p.szName, "P");
        const float pts[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        std::memcpy(p.flPoint, pts, sizeof pts);
        p.flDirEnd[0] = dx;
        p.flDirEnd[1] = dy;
        p.flDirEnd[2] = dz;
        ASSERT_EQ(Proj_Add(&p), 1);
        // A new system is appended, so the last index is the one just added. If the assertion
        // above fails, only this helper returns, and the current index stays as it was.
        iCurProj = iNbProj - 1;
    }

    static void SetPlane(float z, bool degenerate = false)
    {
        Plan p{};
        std::strcpy(p.szName, "C");
        // In the degenerate case the third point is (2, 0, z), in line with the first two, so the
        // three points define no plane.
        const float pts[3][3] = {{0, 0, z}, {1, 0, z}, {degenerate ? 2.0f : 0.0f, degenerate ? 0.0f : 1.0f, z}};
        std::memcpy(p.flPoint, pts, sizeof pts);
        ASSERT_EQ(Plan_Add(&p), 1);
        iCurPlan = iNbPlan - 1;
    }

    // A unit cube, all of it selected: 8 nodes, 12 segments, 6 facets.
    void SelectedCube()
    {
        // The bits of the index are the coordinates: bit 0 is x, bit 1 is y and bit 2 is z. Node 5
        // is thus (1, 0, 1), and nodes 0 to 3 form the bottom and 4 to 7 the top.
        for (int i = 0; i < 8; i++)
            Add(l, float(i & 1), float((i >> 1) & 1), float(i >> 2));
        // The last four edges join node i to node i + 4. They are the vertical ones, and so the
        // only edges a horizontal plane can cross.
        const int edges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (auto& e : edges)
            Vector_Add(l, e[0], e[1], 0, nullptr, 0, 0);
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (auto& f : faces)
            Facet_Add(l, 1, 9, 4, f[0], f[1], f[2], f[3], nullptr, 0, 0);
        Select(l, {0, 1, 2, 3, 4, 5, 6, 7});
    }

    const Object* Find(const char* base) const
    {
        for (int i = 0; i < l->iNbObject; i++) {
            const std::string name = l->pObject[i].szName;
            // A name matches if it equals the base or continues it with #. A plain prefix test
            // would let CBP_P find CBP_PP as well.
            if (name == base || name.rfind(base + std::string("#"), 0) == 0)
                return &l->pObject[i];
        }
        return nullptr;
    }
};

TEST_F(PlaneCutTest, MoveModeProjectsSelectedNodesAlongTheDirection)
{
    SetProjection(1, 0, 1);
    Add(l, 0, 0, 5);
    Add(l, 2, 3, -1);
    Add(l, 7, 7, 7);
    Select(l, {0, 1});
    Selection_Project();
    // From (0, 0, 5), going back five times (1, 0, 1) reaches z = 0 at x = -5. The second node
    // lies below the plane and goes forward once, from (2, 3, -1) to (3, 3, 0), so both signs of
    // travel are covered.
    EXPECT_FLOAT_EQ(l->pNode[0].x, -5);
    EXPECT_FLOAT_EQ(l->pNode[0].z, 0);
    EXPECT_FLOAT_EQ(l->pNode[1].x, 3);
    EXPECT_FLOAT_EQ(l->pNode[1].y, 3);
    EXPECT_FLOAT_EQ(l->pNode[1].z, 0);
    EXPECT_FLOAT_EQ(l->pNode[2].z, 7);
    EXPECT_EQ(l->iNbNode, 3);
}

TEST_F(PlaneCutTest, ADirectionAlongThePlaneLeavesNodesInPlace)
{
    // A line along (1, 1, 0) runs parallel to the plane and never meets it, so there is no
    // projected point to move to.
    SetProjection(1, 1, 0);
    Add(l, 1, 2, 3);
    Select(l, {0});
    Selection_Project();
    EXPECT_FLOAT_EQ(l->pNode[0].x, 1);
    EXPECT_FLOAT_EQ(l->pNode[0].y, 2);
    EXPECT_FLOAT_EQ(l->pNode[0].z, 3);
}

TEST_F(PlaneCutTest, CopyModeJoinsTheSelectionToItsProjectedCopy)
{
    // Copying gives the original segment and its copy, two in all; linking adds one segment per
    // node, which makes four. A facet setting of 4 fills the gap with one quad, 3 with two
    // triangles, and -1 with nothing.
    struct Case {
        int linked, facet;
        int segments, facets;
    } cases[] = {{1, 4, 4, 1}, {1, 3, 4, 2}, {0, -1, 2, 0}, {0, 4, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facet);
        // Each case starts from a fresh layer, because the copy adds nodes, segments and facets
        // that would upset the next counts.
        Layer_Delete(l);
        l = Layer_Create(1, 0);
        Add(l, 0, 0, 2);
        Add(l, 1, 0, 2);
        Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
        // The nodes are selected in reverse on purpose. The link between 0 and 2 checked below
        // shows that copies are numbered in node order, not in selection order.
        Select(l, {1, 0});
        SetProjection(0, 0, -1);
        bProjectionMove = 1;
        bProjectionLinked = c.linked;
        iProjectionFacet = c.facet;
        Selection_Project();
        ASSERT_EQ(l->iNbNode, 4);
        EXPECT_FLOAT_EQ(l->pNode[0].z, 2);
        EXPECT_FLOAT_EQ(l->pNode[2].z, 0);
        EXPECT_FLOAT_EQ(l->pNode[3].z, 0);
        EXPECT_EQ(l->iNbVector, c.segments);
        EXPECT_EQ(l->iNbFacet, c.facets);
        if (c.linked) {
            EXPECT_GE(Vector_Find(l, 0, 2), 0);
        }
        EXPECT_EQ(l->iNbSelection, 2);
        // The selection has moved from the originals, 0 and 1, to their copies.
        EXPECT_GE(l->pSelection[0], 2);
    }
}

TEST_F(PlaneCutTest, NoProjectionSystemOrDegeneratePlaneOnlyBeeps)
{
    Add(l, 0, 0, 1);
    Add(l, 0, 0, -1);
    Select(l, {0, 1});
    // The beep counter keeps running across tests, so only the difference is meaningful: one beep
    // for each of the two refused calls.
    int beeps = Headless_BeepCount();
    Selection_Project();
    SetPlane(0, true);
    Selection_CutByPlane();
    EXPECT_EQ(Headless_BeepCount(), beeps + 2);
    EXPECT_EQ(l->iNbNode, 2);
    EXPECT_EQ(l->iNbSelection, 2);
}

TEST_F(PlaneCutTest, ASelectionOnOneSideIsOnlyDeselected)
{
    // The cube reaches up to z = 1, so a plane at 5 leaves all of it on one side.
    SetPlane(5);
    SelectedCube();
    Selection_CutByPlane();
    EXPECT_EQ(l->iNbNode, 8);
    EXPECT_EQ(l->iNbVector, 12);
    EXPECT_EQ(l->iNbFacet, 6);
    EXPECT_EQ(l->iNbObject, 0);
    EXPECT_EQ(l->iNbSelection, 0);
}

TEST_F(PlaneCutTest, CuttingACubeSplitsItIntoTwoHalvesWithMatchingSections)
{
    SetPlane(0.5f);
    SelectedCube();
    Selection_CutByPlane();
    // Four crossing edges give four section nodes, each with a twin.
    ASSERT_EQ(l->iNbNode, 16);
    // The top and the bottom stay whole and each of the four sides is split in two: 2 + 8 = 10.
    EXPECT_EQ(l->iNbFacet, 10);
    const Object* pp = Find("CBP_PP");
    const Object* mp = Find("CBP_MP");
    ASSERT_TRUE(pp && mp && Find("CBP_P") && Find("CBP_M"));
    ASSERT_EQ(pp->iNbNode, 4);
    ASSERT_EQ(mp->iNbNode, pp->iNbNode);
    for (int i = 0; i < 4; i++) {
        const Node& a = l->pNode[pp->pNode[i]];
        const Node& b = l->pNode[mp->pNode[i]];
        EXPECT_FLOAT_EQ(a.z, 0.5f);
        // Exact equality is intended: a section node and its twin must have identical coordinates
        // and stand at the same position in both lists.
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
    }
    // Each half has four cube corners and four section nodes of its own.
    EXPECT_EQ(Find("CBP_P")->iNbNode, 8);
    EXPECT_EQ(Find("CBP_M")->iNbNode, 8);
    // The halves share no node: nothing of the minus half reaches the plus
    // section, and every facet lies on one side.
    auto inPlus = [&](int k) {
        const Object* p = Find("CBP_P");
        for (int i = 0; i < p->iNbNode; i++)
            if (p->pNode[i] == k)
                return true;
        return false;
    };
    // A segment with one end in each half would mean that the halves are still joined.
    for (int i = 0; i < l->iNbVector; i++)
        EXPECT_EQ(inPlus(l->pVector[i].a), inPlus(l->pVector[i].b)) << i;
    for (int f = 0; f < l->iNbFacet; f++) {
        const int n = Facet_GetNbNode(&l->pFacet[f]);
        const int32_t* refs = Facet_GetNodesConst(&l->pFacet[f]);
        ASSERT_GE(n, 3);
        bool side = inPlus(int(refs[0] & FACET_NODE_MASK));
        for (int j = 1; j < n; j++)
            EXPECT_EQ(inPlus(int(refs[j] & FACET_NODE_MASK)), side) << f;
        // The cube's facets were added with colour 9, and the pieces cut from them must inherit
        // it.
        EXPECT_EQ(l->pFacet[f].iColor, 9);
    }
    EXPECT_EQ(l->iNbSelection, 0);
}

TEST_F(PlaneCutTest, ANodeWithinTheToleranceLiesOnThePlane)
{
    // A chain below, near and above the plane z = 0.5.
    struct Case {
        // At the smaller offset the middle node counts as on the plane and only gets a twin: 3 + 1
        // = 4. At the larger one it lies above, so the lower segment is crossed and gains two
        // section nodes: 3 + 2 = 5.
        float offset;
        int nodes;
    } cases[] = {{0.000005f, 4}, {0.00005f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        Layer_Delete(l);
        l = Layer_Create(1, 0);
        Plan_FreeAll();
        SetPlane(0.5f);
        Add(l, 0, 0, 0);
        Add(l, 0, 0, 0.5f + c.offset);
        Add(l, 0, 0, 1);
        Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
        Vector_Add(l, 1, 2, 0, nullptr, 0, 0);
        Select(l, {0, 1, 2});
        Selection_CutByPlane();
        EXPECT_EQ(l->iNbNode, c.nodes);
        // The lower segment ends on the minus twin, not on the plus section.
        EXPECT_LT(Vector_Find(l, 0, 1), 0);
    }
}

TEST_F(PlaneCutTest, ProfileOnlyAddsTheSectionWithoutSplittingTheModel)
{
    SetPlane(0.5f);
    SelectedCube();
    bCutProfileOnly = 1;
    Vector before[12];
    std::memcpy(before, l->pVector, sizeof before);
    Selection_CutByPlane();
    EXPECT_EQ(l->iNbFacet, 6);
    // This must hold before the comparison below, which reads twelve segments from the array.
    ASSERT_GE(l->iNbVector, 12);
    EXPECT_EQ(std::memcmp(before, l->pVector, sizeof before), 0);
    ASSERT_EQ(l->iNbObject, 1);
    const Object* pp = Find("CBP_PP");
    ASSERT_NE(pp, nullptr);
    // Two section nodes per side facet.
    EXPECT_EQ(pp->iNbNode, 8);
    for (int i = 0; i < pp->iNbNode; i++) {
        // Numbers 0 to 7 are the cube's corners, so 8 and up means that the section uses new nodes
        // only.
        EXPECT_GE(pp->pNode[i], 8);
        EXPECT_FLOAT_EQ(l->pNode[pp->pNode[i]].z, 0.5f);
    }
    EXPECT_EQ(l->iNbNode, 16);
}

}  // namespace
