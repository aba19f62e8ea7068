// The point picker: snaps, their order and aperture, the constraints, the
// history, and the inverse projection under a rolled camera.
#include <cmath>

#include "model/extrema.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/vector.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/pick.h"
#include "views/pov.h"

#include "tests/support/tool_fixture.h"

namespace {

using vtest::ToolTest;

class PickTest : public ToolTest {
  protected:
    // The recalculation follows each add, since tests read the node's screen position straight
    // afterwards. The index returned comes from the node count, so it is the last node of layer0.
    int AddNode(float x, float y, float z = 0.0f)
    {
        Node_Add(layer0, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Model_Calcul(5, &rectDrawWin);
        return layer0->iNbNode - 1;
    }
    // Each pick starts from a zeroed ClickPoint, so nothing carries over from an earlier one. The
    // return value of Draw_PickPoint goes into `last`, which the next Pick overwrites: check it
    // before picking again.
    ClickPoint Pick(int x, int y, const float* reference = nullptr)
    {
        ClickPoint out{};
        last = Draw_PickPoint(x, y, reference, &out);
        return out;
    }
    int last = 0;
};

TEST_F(PickTest, ApertureFiveMissesANodeFivePixelsAwayAndHitsItAtFour)
{
    sMatchSystem.iMatchAperture = 5;
    const int n = AddNode(2, 3);
    const POINT at = ScreenOf(2, 3);
    // The aperture is an exclusive limit on each axis by itself. An offset of 5 on one axis
    // misses, while (-4, 4) hits although it is about 5.7 pixels away in a straight line.
    struct Case {
        int dx, dy, kind;
    } cases[] = {{5, 0, HIT_FREE}, {4, 0, HIT_NODE}, {0, -5, HIT_FREE}, {-4, 4, HIT_NODE}};
    for (const Case& c : cases) {
        const ClickPoint p = Pick(at.x + c.dx, at.y + c.dy);
        EXPECT_EQ(p.iHitKind, c.kind) << c.dx << "," << c.dy;
        if (c.kind == HIT_NODE) {
            EXPECT_EQ(p.iNode, n);
            EXPECT_EQ(p.pLayerIfCurrent, layer0);
        }
    }
}

TEST_F(PickTest, ASelectedNodeWinsOverAnUnselectedOneUnderTheCursor)
{
    const int under = AddNode(0, 0);
    const int selected = AddNode(0.25f, 0);  // three pixels to the right
    ASSERT_TRUE(Selection_AddNode(layer0, selected, 0, 0, 1));
    const POINT at = ScreenOf(0, 0);
    // The cursor is exactly on `under`, yet the selected node three pixels away is expected. Once
    // the selection is freed, the same click gives the nearer node.
    EXPECT_EQ(Pick(at.x, at.y).iNode, selected);
    Selection_Free(nullptr);
    EXPECT_EQ(Pick(at.x, at.y).iNode, under);
}

TEST_F(PickTest, DivisionSnapsOfTwoPartsGiveTheMidpoint)
{
    AddNode(0, 0);
    AddNode(10, 2);
    // Nodes 0 and 1 are the two just added, which holds only while layer0 starts empty. A negative
    // result means that the segment was not created.
    ASSERT_GE(Vector_Add(layer0, 0, 1, 0, nullptr, 1, 0), 0);
    sMatchSystem.bMatchForce = 1;
    sMatchSystem.iMatchForceMode = MATCH_DIVISION;
    sMatchSystem.iMatchDivisions = 2;
    // Two parts leave one inner point, at t = 0.5, which is (5, 1). Each click is nearer to it
    // than to an end: t = 0.3 is 0.2 from the middle and 0.3 from the start.
    for (float t : {0.3f, 0.45f, 0.7f}) {
        const POINT at = ScreenOf(10 * t, 2 * t);
        const ClickPoint p = Pick(at.x, at.y);
        ASSERT_EQ(last, 1);
        EXPECT_EQ(p.iHitKind, HIT_COMPUTED);
        EXPECT_FLOAT_EQ(p.x, 5.0f) << t;
        EXPECT_FLOAT_EQ(p.y, 1.0f) << t;
    }
    // Twelve parts: the eleven inner points.
    sMatchSystem.iMatchDivisions = 12;
    // The seventh of the twelve parts ends at x = 5.8333, clear of the midpoint at 5, so a snap
    // still working with two parts would fail here.
    const POINT at = ScreenOf(10 * 7.0f / 12, 2 * 7.0f / 12);
    EXPECT_NEAR(Pick(at.x, at.y).x, 10 * 7.0f / 12, 1e-4);
}

// The segment runs from its first node on the right to its second on the
// left, so that neither "the first node" nor "the left end" passes for the
// nearer end. Exactly half way both are as near: the first node.
TEST_F(PickTest, EndSnapPicksTheEndNearerTheClick)
{
    const int right = AddNode(10, 0);
    const int left = AddNode(0, 0);
    ASSERT_GE(Vector_Add(layer0, right, left, 0, nullptr, 1, 0), 0);
    // With node matching off, the node hits below must come from the end snap, even for clicks one
    // pixel from an end.
    sMatchSystem.bMatchNode = 0;
    sMatchSystem.bMatchForce = 1;
    sMatchSystem.iMatchForceMode = MATCH_END;
    const POINT r = ScreenOf(10, 0), l = ScreenOf(0, 0);
    // Both ends must project onto whole pixels. A fractional position would break the exact tie
    // that the middle case relies on.
    ASSERT_EQ(layer0->pNode[left].sx, static_cast<float>(l.x));
    ASSERT_EQ(layer0->pNode[right].sx, static_cast<float>(r.x));
    ASSERT_EQ((r.x - l.x) % 2, 0) << "the middle must fall on a pixel";
    // At twelve pixels to the unit the segment is 120 pixels long. A click 59 pixels from the left
    // end gives the left node and 61 gives the right one; at 60 the distances are equal and the
    // right node wins, being the segment's first.
    const struct {
        int x;  // pixels from the left end
        int node;
    } cases[] = {{1, left},
                 {(r.x - l.x) / 4, left},
                 {(r.x - l.x) / 2 - 1, left},
                 {(r.x - l.x) / 2, right},
                 {(r.x - l.x) / 2 + 1, right},
                 {3 * (r.x - l.x) / 4, right},
                 {r.x - l.x - 1, right}};
    for (const auto& c : cases) {
        const ClickPoint p = Pick(l.x + c.x, l.y);
        ASSERT_EQ(last, 1) << c.x;
        EXPECT_EQ(p.iHitKind, HIT_NODE) << c.x;
        EXPECT_EQ(p.iNode, c.node) << "clicked " << c.x << " pixels from the left end of a " << r.x - l.x
                                   << "-pixel segment";
        EXPECT_EQ(p.pLayer, layer0) << c.x;
        EXPECT_FLOAT_EQ(p.x, layer0->pNode[c.node].x) << c.x;
    }
}

TEST_F(PickTest, AFortyFiveDegreeConstraintRoundsToTheNearestStepAboveHalf)
{
    bToolRunning = 1;
    bConstraint = 1;
    flConstraintAngle = 45.0f;
    // ScreenOf yields whole pixels, so the cursor's world position is computed back from the pixel
    // instead of being taken as (5, 0). The angles below are then exact for the point really
    // clicked.
    const POINT at = ScreenOf(5, 0);
    float cursor[3];
    ASSERT_TRUE(Model_GetWorldCoord(static_cast<float>(at.x), static_cast<float>(at.y), cursor, &rectDrawWin));
    // References placed so that the cursor lies at the given angle from them.
    struct Case {
        // In steps of 45 degrees, 22.5 is exactly half a step and goes down to 0, while 22.6 goes
        // up to 45. 100 is 2.2 steps and gives 90; -30 equals 330, or 7.3 steps, and gives 315.
        double degrees, expected;
    } cases[] = {{30.0, 45.0}, {22.5, 0.0}, {22.6, 45.0}, {100.0, 90.0}, {-30.0, 315.0}};
    for (const Case& c : cases) {
        const double a = c.degrees * 3.14159265358979323846 / 180.0;
        // Stepping back 10 units from the cursor along the angle puts the cursor at that angle and
        // at distance 10 from the reference.
        const float reference[3] = {static_cast<float>(cursor[0] - 10.0 * std::cos(a)),
                                    static_cast<float>(cursor[1] - 10.0 * std::sin(a)), 0.0f};
        const ClickPoint p = Pick(at.x, at.y, reference);
        ASSERT_EQ(p.iHitKind, HIT_COMPUTED) << c.degrees;
        double got = std::atan2(p.y - reference[1], p.x - reference[0]) * 180.0 / 3.14159265358979323846;
        // atan2 returns negative angles below the x axis, so -45 becomes 315. The small margin
        // keeps a result of about -0.00001 near 0 instead of turning it into 360.
        if (got < -1e-3)
            got += 360.0;
        EXPECT_NEAR(got, c.expected, 1e-3) << c.degrees;
        // The constraint turns the point about the reference and keeps its distance. Projecting
        // onto the 45-degree line instead would shorten the 30-degree case from 10 to about 9.66.
        EXPECT_NEAR(std::hypot(p.x - reference[0], p.y - reference[1]), 10.0, 1e-4) << c.degrees;
    }
    bToolRunning = 0;
}

TEST_F(PickTest, TheHistoryKeepsFivePointsNewestFirst)
{
    // Six pushes into five slots: slot 0 holds 6, slot 4 holds 2, and the first point has dropped
    // out.
    for (int i = 1; i <= 6; ++i) {
        ClickPoint p{};
        p.x = static_cast<float>(i);
        Draw_PushPoint(&p);
    }
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_FLOAT_EQ(pickHistory[slot].x, static_cast<float>(6 - slot));
}

TEST_F(PickTest, ConstructionRaySnapsOnlyOnItsSideAndAFullLineOnBoth)
{
    AddNode(0, 0);
    AddNode(10, 0);
    const int s = Vector_Add(layer0, 0, 1, 0, nullptr, 1, 0);
    ASSERT_GE(s, 0);
    // Only the construction line may catch the click, so node matching is off.
    sMatchSystem.bMatchNode = 0;
    sMatchSystem.bMatchEpure = 1;
    // Both clicks lie outside the segment, which runs from x = 0 to 10, and are aimed slightly off
    // its line so that a snap has something to correct.
    const POINT beyond = ScreenOf(15, 0.05f), behind = ScreenOf(-5, 0.05f);
    layer0->pVector[s].uFlags = VECTOR_RAY_B;  // a ray from node 0 through node 1
    EXPECT_EQ(Pick(beyond.x, beyond.y).iHitKind, HIT_COMPUTED);
    EXPECT_EQ(Pick(behind.x, behind.y).iHitKind, HIT_FREE);
    layer0->pVector[s].uFlags = VECTOR_RAY_A | VECTOR_RAY_B;
    const ClickPoint p = Pick(behind.x, behind.y);
    EXPECT_EQ(p.iHitKind, HIT_COMPUTED);
    // The result lies on the line itself, not at the height of the cursor.
    EXPECT_NEAR(p.y, 0.0f, 1e-5);
}

TEST_F(PickTest, ControlPutsThePointOnTheGridPlaneAndDropsItsNode)
{
    // The node is 4 above the grid plane and the click is aimed straight at it, so a pick that
    // ignored the click mode would return the node and its z of 4.
    AddNode(1, 1, 4.0f);
    flGridAltitude[0] = 0.0f;
    iClickMode = CLICK_ON_PLANE;
    const POINT at = ScreenOf(1, 1, 4.0f);
    const ClickPoint p = Pick(at.x, at.y);
    EXPECT_NE(p.iHitKind, HIT_NODE);
    EXPECT_EQ(p.pLayerIfCurrent, nullptr);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
}

TEST_F(PickTest, APickedPointLiesUnderTheCursorWithARolledPerspectiveCamera)
{
    iLastShow = VIEW_PERSPECTIVE;
    iCurGrid = iPersGrid = 0;
    Pov_DefaultCamera(&povPers, &rectDrawWin);
    // The camera fields are filled in before Pov_Calcul, and the model is recalculated last, once
    // the view and the work plane are set.
    povPers.flTarget[0] = povPers.flTarget[1] = povPers.flTarget[2] = 0.0f;
    povPers.flDistance = 40.0f;
    povPers.flElevation = 50.0f;
    povPers.flRoll = 30.0f;
    Pov_Calcul(&povPers, 0x2F);
    Model_SetWorkPlaneAxes();
    Model_Calcul(5, &rectDrawWin);
    for (POINT at : {POINT{250, 200}, POINT{120, 260}, POINT{400, 150}}) {
        const ClickPoint p = Pick(at.x, at.y);
        ASSERT_EQ(last, 1);
        ASSERT_EQ(p.iHitKind, HIT_FREE);
        EXPECT_NEAR(p.z, 0.0f, 1e-5);
        // Round trip: the picked point is projected forward again and must land within 0.01 pixel
        // of the click. A roll handled differently in the two directions would move it, as none of
        // the clicks is at the view's centre.
        Node n{};
        n.x = p.x, n.y = p.y, n.z = p.z;
        Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
        EXPECT_NEAR(n.sx, at.x, 0.01) << at.x;
        EXPECT_NEAR(n.sy, at.y, 0.01) << at.y;
    }
}

TEST_F(PickTest, APerspectiveViewWithoutAGridPlaneHasNoPoint)
{
    iLastShow = VIEW_PERSPECTIVE;
    // With this grid index there is no plane for the line of sight to meet. The pick then returns
    // 0 and HIT_NONE, unlike HIT_FREE, which still carries a usable point.
    iCurGrid = 3;
    Pov_DefaultCamera(&povPers, &rectDrawWin);
    Pov_Calcul(&povPers, 0x2F);
    const ClickPoint p = Pick(100, 100);
    EXPECT_EQ(last, 0);
    EXPECT_EQ(p.iHitKind, HIT_NONE);
}

TEST_F(PickTest, TheNearestNodeIsFoundAtItsPlaceWhileATranslationShowsItMoved)
{
    const int moved = AddNode(0, 0);
    AddNode(4, 0);
    ASSERT_TRUE(Selection_AddNode(layer0, moved, 0, 0, 1));
    // The live move put the selected node's screen position elsewhere.
    layer0->pNode[moved].sx += 200.0f;
    bToolPickMode = 1;
    iToolPickFlags = 0x8;
    // The cursor is 0.5 units from the true place of `moved` and 3.5 from the other node. Judged
    // by the shifted sx, `moved` would be some 194 pixels away and the other node would win.
    const POINT at = ScreenOf(0.5f, 0);
    int slot = -1, index = -1;
    ASSERT_TRUE(Model_FindNearestNode(at.x, at.y, &slot, &index));
    EXPECT_EQ(index, moved);
    bToolPickMode = 0;
}

}  // namespace
