/*
 * Runs the view code on one layer of hand-placed nodes and checks the screen points, camera and
 * view history that result. The fixture fixes the scale, resolution and view globals before each
 * test, so expected pixels can be worked out by hand. A typical test adds nodes, sets up the
 * shared camera povPers, calls Model_Calcul and then reads sx, sy and the flags from the nodes.
 * Screen points are stale after a camera change until Model_Calcul runs again. Refusals are
 * detected by the beep counter, which is compared with a value read just before.
 */
#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/plan.h"
#include "views/pov.h"

#include "shell/prefs.h"

#include "tests/model/camera_fixture.h"

namespace {

class ModelViewTest : public coretest::CameraTest {
  protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        // With one centimetre per model unit and 25.6 pixels per centimetre, a unit is 25.6 pixels
        // wide at zoom 1.
        flCurrentModelUnitToCm = 1.0f;
        flScreenHPixPerCm = flScreenVPixPerCm = 25.6f;
        flScreenHRes = flScreenVRes = 65.0f;
        iLastShow = VIEW_TOP;
        iCurGrid = iPersGrid = 0;
        bChangePovOrImage = 1;
        bBeep = 1;
        bRabattement = 0;
        ASSERT_TRUE(Model_InitViewHistory(100));
        // The rectangle and the drawing window agree, so the centre used in the expected values is
        // (100, 50). A test that changes one changes the other too.
        rect = RECT{0, 0, 200, 100};
        rectDrawWin = rect;
    }
    void TearDown() override
    {
        // Planes and projections are kept outside the layer and are freed here, before the base
        // fixture goes down.
        Plan_FreeAll();
        Proj_FreeAll();
        CameraTest::TearDown();
    }
    // Returns the index of the new node, which can be passed as joinTo for a later one. The
    // extents are recalculated each time so that a following fit sees the node.
    int AddNode(float x, float y, float z, int joinTo = NODE_NONE)
    {
        Node_Add(layer, x, y, z, joinTo, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Model_CalculLayerWorldExtrema(layer);
        return layer->iNbNode - 1;
    }
    // Eye 10 above the origin looking straight down, camera x along world x.
    void CameraAbove()
    {
        iLastShow = VIEW_PERSPECTIVE;
        povPers.flTarget[0] = povPers.flTarget[1] = povPers.flTarget[2] = 0.0f;
        povPers.flEye[0] = povPers.flEye[1] = 0.0f;
        povPers.flEye[2] = 10.0f;
        // A vertical line of sight has no horizontal part from which an azimuth could be found, so
        // the angle is given here. It decides which way the camera's x axis points.
        povPers.flAzimuth = -90.0f;
        povPers.flRoll = 0.0f;
        povPers.flScreenDistance = 100.0f;
        povPers.flHalfAngleH = povPers.flHalfAngleV = 45.0f;
        // Derives the remaining camera values from the fields above, so it must come after all of
        // them.
        Pov_Calcul(&povPers, POVCALC_FROM_POSITIONS | POVCALC_ROLL | POVCALC_PYRAMID);
    }
    // A division by a zero horizontal distance would leave an infinity or NaN in one of these
    // fields.
    static bool Finite(const Pov& p)
    {
        const float v[] = {p.flTarget[0], p.flTarget[1], p.flTarget[2], p.flEye[0],    p.flEye[1],
                           p.flEye[2],    p.flDistance,  p.flAzimuth,   p.flElevation, p.flScreenDistance};
        for (float f : v)
            if (!std::isfinite(f))
                return false;
        return true;
    }

    RECT rect{};
};

TEST_F(ModelViewTest, HistoryRingOverwritesTheOldestEntry)
{
    // The zoom serves as a label for each entry. The ring holds 100, so after 101 pushes the
    // entries 2 to 101 remain.
    for (int i = 1; i <= 101; i++) {
        povPers.flZoom = (float)i;
        Model_PushViewHistory();
    }
    int beeps = Headless_BeepCount();
    // Argument 1 steps back and 2 steps forward. From entry 101, 99 steps back reach entry 2
    // without a signal; the next one has nowhere to go, beeps and leaves the view alone.
    for (int i = 0; i < 99; i++)
        Model_StepViewHistory(1);
    EXPECT_EQ(Headless_BeepCount(), beeps);
    EXPECT_FLOAT_EQ(povPers.flZoom, 2.0f);  // entry 1 was overwritten by the 101st
    Model_StepViewHistory(1);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_FLOAT_EQ(povPers.flZoom, 2.0f);

    // Forward again to the newest, then the end signals.
    for (int i = 0; i < 99; i++)
        Model_StepViewHistory(2);
    EXPECT_FLOAT_EQ(povPers.flZoom, 101.0f);
    Model_StepViewHistory(2);
    EXPECT_EQ(Headless_BeepCount(), beeps + 2);
}

TEST_F(ModelViewTest, PushAfterSteppingBackForgetsTheForwardEntries)
{
    int beeps = Headless_BeepCount();
    Model_StepViewHistory(1);  // empty
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    for (float z : {1.0f, 2.0f, 3.0f}) {
        povPers.flZoom = z;
        Model_PushViewHistory();
    }
    // Two steps back from 3 stand on entry 1. Pushing 9 there drops 2 and 3, so the history
    // becomes 1, 9: forward beeps and back gives 1.
    Model_StepViewHistory(1);
    Model_StepViewHistory(1);
    EXPECT_FLOAT_EQ(povPers.flZoom, 1.0f);
    povPers.flZoom = 9.0f;
    Model_PushViewHistory();
    beeps = Headless_BeepCount();
    Model_StepViewHistory(2);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    Model_StepViewHistory(1);
    EXPECT_FLOAT_EQ(povPers.flZoom, 1.0f);

    // The perspective view records nothing.
    iLastShow = VIEW_PERSPECTIVE;
    int cur = iZoomLevelCur;
    Model_PushViewHistory();
    EXPECT_EQ(iZoomLevelCur, cur);
}

TEST_F(ModelViewTest, OrthographicZoomInThenOutRestoresZoomAndPan)
{
    povPers.flZoom = 1.3f;
    povPers.flPanX = 17.3f;
    povPers.flPanY = -4.1f;
    Model_Zoom(2.0f, &rect);
    EXPECT_FLOAT_EQ(povPers.flZoom, 2.6f);
    Model_Zoom(0.5f, &rect);
    // The comparison is exact on purpose: a zoom in and out must not let the pan drift by even one
    // rounding step.
    EXPECT_EQ(povPers.flZoom, 1.3f);
    EXPECT_EQ(povPers.flPanX, 17.3f);
    EXPECT_EQ(povPers.flPanY, -4.1f);
}

TEST_F(ModelViewTest, FitOfAFlatModelTakesTheZoomFromItsWidth)
{
    int a = AddNode(2, 5, 0);
    AddNode(12, 5, 0, a);
    // Code 3 fits the view. The model is 10 units wide and has no height, so only the width can
    // set the zoom: 200 / (10 x 25.6) = 0.78125. The ends land on 0 and 200, at mid-height 50.
    Model_Calcul(3, &rect);
    EXPECT_FLOAT_EQ(povPers.flZoom, 200.0f / (10.0f * 25.6f));
    EXPECT_NEAR(layer->pNode[0].sx, 0.0f, 1e-3);
    EXPECT_NEAR(layer->pNode[1].sx, 200.0f, 1e-3);
    EXPECT_NEAR(layer->pNode[1].sy, 50.0f, 1e-3);

    // A single point has no size at all: signal, no change.
    Layer_HandleDispose(layer);
    AddNode(3, 3, 3);
    float zoom = povPers.flZoom;
    int beeps = Headless_BeepCount();
    Model_Calcul(3, &rect);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(povPers.flZoom, zoom);
}

TEST_F(ModelViewTest, FitWithNothingShownSignalsUnlessAutoScale)
{
    CameraAbove();
    for (int autoScale : {0, 1}) {
        // No node has been added, so there is nothing to fit; automatic scaling only silences the
        // signal.
        bAutoScale = autoScale;
        int beeps = Headless_BeepCount();
        Model_Calcul(3, &rect);
        EXPECT_EQ(Headless_BeepCount() - beeps, autoScale ? 0 : 1) << autoScale;
    }
}

// "Image plein cadre" in a perspective view: the model, or the selection,
// fills the rectangle inside the 50-pixel margin along its tighter side,
// centred, wherever the camera looked before and whatever it saw of the
// model; a second fit changes nothing.
TEST_F(ModelViewTest, PerspectiveFitFramesTheWholeModelAndASecondFitChangesNothing)
{
    struct Case {
        const char* name;
        float eye[3], target[3], roll;
        bool parallel, selection;
    };
    const Case cases[] = {
        {"looking past the model, rolled", {60, -70, 45}, {40, 35, 0}, 20.0f, false, false},
        {"eye inside the model", {5, 5, 2}, {6, 9, 2}, 0.0f, false, false},
        {"model partly behind the eye", {5, -2, 3}, {5, -20, 3}, 0.0f, false, false},
        {"parallel camera off to one side", {80, -60, 50}, {30, -10, 0}, 10.0f, true, false},
        {"selection only", {40, -50, 30}, {5, 5, 0}, 0.0f, false, true},
    };
    // The larger rectangle replaces the fixture's one, and the drawing window has to follow it.
    rect = RECT{0, 0, 800, 600};
    rectDrawWin = rect;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer is refilled for each case. Bits 0, 1 and 2 of k choose x, y and z of a box
        // corner, so k = 5 is (10, 0, 4); the far node gets index 8.
        Layer_HandleDispose(layer);
        Selection_Free(layer);
        // A box 10 x 10 x 4 and a far node that only the model fit frames.
        for (int k = 0; k < 8; k++)
            AddNode(k & 1 ? 10.0f : 0.0f, k & 2 ? 10.0f : 0.0f, k & 4 ? 4.0f : 0.0f);
        AddNode(30, 2, 1);
        // These corners are (0, 0, 0), (10, 0, 0) and (10, 10, 0), a flat triangle smaller than
        // the box.
        if (c.selection)
            for (int k : {0, 1, 3})
                Selection_AddNode(layer, k, 0, 0, 1);
        iLastShow = VIEW_PERSPECTIVE;
        memcpy(povPers.flEye, c.eye, sizeof c.eye);
        memcpy(povPers.flTarget, c.target, sizeof c.target);
        povPers.flRoll = c.roll;
        povPers.flScreenDistance = 500.0f;
        povPers.flHalfAngleH = povPers.flHalfAngleV = 60.0f;
        // The flag is set or cleared explicitly because povPers carries over between cases: the
        // selection case follows the parallel one and needs perspective again.
        povPers.uFlags = c.parallel ? (povPers.uFlags | POV_PARALLEL) : (povPers.uFlags & ~(uint32_t)POV_PARALLEL);
        Pov_Calcul(&povPers, POVCALC_FROM_POSITIONS | POVCALC_ROLL | POVCALC_PYRAMID);
        Model_Calcul(5, &rect);

        RECT z{50, 50, 750, 550};
        ASSERT_EQ(Model_ZoomExtents(&z, c.selection ? 1 : 0), 1);
        // Kept as the reference for the second fit, which must reproduce this camera.
        const Pov first = povPers;
        // The fit changed the camera, so the nodes are projected again before their screen points
        // are measured.
        Model_Calcul(5, &rect);
        // The limits start inside out, so the first node measured replaces all four.
        float l = 1e9f, r = -1e9f, t = 1e9f, b = -1e9f;
        for (int k = 0; k < layer->iNbNode; k++) {
            if (c.selection && k != 0 && k != 1 && k != 3)
                continue;
            const Node& n = layer->pNode[k];
            EXPECT_EQ(n.uFlags & 3u, 0u) << "node " << k << " is shown";
            l = std::fmin(l, n.sx);
            r = std::fmax(r, n.sx);
            t = std::fmin(t, n.sy);
            b = std::fmax(b, n.sy);
        }
        EXPECT_GE(l, 49.5f);
        EXPECT_LE(r, 750.5f);
        EXPECT_GE(t, 49.5f);
        EXPECT_LE(b, 550.5f);
        // The shape of the model decides whether width or height is the tighter side, so either
        // pair of opposite edges may touch the margin.
        EXPECT_TRUE((std::fabs(l - 50) < 0.5f && std::fabs(r - 750) < 0.5f) ||
                    (std::fabs(t - 50) < 0.5f && std::fabs(b - 550) < 0.5f))
            << l << " " << t << " " << r << " " << b;
        EXPECT_NEAR((l + r) * 0.5f, 400.0f, 0.5f);
        EXPECT_NEAR((t + b) * 0.5f, 300.0f, 0.5f);

        // Nothing moves by as much as a thousandth of a pixel.
        ASSERT_EQ(Model_ZoomExtents(&z, c.selection ? 1 : 0), 1);
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(povPers.flEye[k], first.flEye[k], 1e-4f);
            EXPECT_NEAR(povPers.flTarget[k], first.flTarget[k], 1e-4f);
        }
        // The tolerance is relative, as the size of the fitted screen distance differs from case
        // to case.
        EXPECT_NEAR(povPers.flScreenDistance, first.flScreenDistance, 1e-5f * first.flScreenDistance);
        EXPECT_FLOAT_EQ(povPers.flRoll, c.roll);
    }
}

TEST_F(ModelViewTest, PerspectiveProjectionAndDepthFlags)
{
    CameraAbove();
    int a = AddNode(1, 2, 0);
    AddNode(3, 4, 10);  // level with the eye: depth 0
    Model_Calcul(5, &rect);
    // Focal 100 at depth 10: ten pixels per unit around the exact centre.
    EXPECT_FLOAT_EQ(layer->pNode[a].sx, 110.0f);
    // The centre is (100, 50) and screen y grows downwards, so y = 2 at ten pixels per unit gives
    // 50 - 20 = 30.
    EXPECT_FLOAT_EQ(layer->pNode[a].sy, 30.0f);
    EXPECT_EQ(layer->pNode[a].uFlags & 3u, 0u);
    // Depth 0 must not be divided by: the point still gets finite coordinates, and both low flag
    // bits mark it as not visible.
    EXPECT_TRUE(std::isfinite(layer->pNode[1].sx) && std::isfinite(layer->pNode[1].sy));
    EXPECT_EQ(layer->pNode[1].uFlags & 3u, 3u);
    // A half angle of 45 degrees at screen distance 100 reaches 100 pixels from the centre (100,
    // 50): left is 0 and bottom is 150.
    EXPECT_NEAR(rectViewPyramid.left, 0, 1);
    EXPECT_NEAR(rectViewPyramid.bottom, 150, 1);
}

TEST_F(ModelViewTest, LayerBehindTheCameraKeepsItsScreenPoints)
{
    CameraAbove();
    AddNode(0, 0, 20);
    AddNode(1, 0, 25);
    // A marker value: it survives only if the projection skips the whole layer. Both nodes are
    // above the eye at z = 10, which looks down.
    layer->pNode[0].sx = 123.0f;
    Model_Calcul(5, &rect);
    EXPECT_EQ(layer->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_OUTSIDE);
    EXPECT_FLOAT_EQ(layer->pNode[0].sx, 123.0f);
}

TEST_F(ModelViewTest, RenderedOrthographicViewMatchesTheWireframeOne)
{
    int a = AddNode(1, 2, 0);
    AddNode(-3, 0.5f, 4, a);
    povPers.flZoom = 0.8f;
    povPers.flPanX = 7.0f;
    povPers.flPanY = -3.0f;
    for (int kind : {VIEW_TOP, VIEW_BOTTOM, VIEW_RIGHT, VIEW_LEFT, VIEW_FRONT, VIEW_REAR}) {
        iLastShow = kind;
        povPers.iRenderMode = 0;
        Model_Calcul(5, &rect);
        const float x0 = layer->pNode[1].sx, y0 = layer->pNode[1].sy;
        // The first pass, in render mode 0, gave the reference point; the same camera is now
        // projected in render mode 3.
        povPers.iRenderMode = 3;
        Model_Calcul(5, &rect);
        SCOPED_TRACE(kind);
        // After the rendered pass the current camera must again be povPers itself.
        EXPECT_EQ(pCurPov, &povPers);
        EXPECT_NEAR(layer->pNode[1].sx, x0, 0.05f);
        EXPECT_NEAR(layer->pNode[1].sy, y0, 0.05f);
    }
}

TEST_F(ModelViewTest, EyeStraightAboveGivesFiniteFitAndZoom)
{
    CameraAbove();
    AddNode(-2, -1, 2);
    AddNode(2, 1, 2);
    Model_Calcul(5, &rect);
    // Pixels to the right and below the centre lie along the camera's own
    // axes, on the plane of the model's centre (depth 8, not the grid's 10).
    float w[3];
    // Ten pixels at depth 8 with focal length 100 are 10 x 8 / 100 = 0.8 units. The grid plane at
    // depth 10 would give 1.0.
    ASSERT_EQ(Model_GetWorldCoordAtModelCentre(110.0f, 50.0f, w, 0, &rect), 1);
    EXPECT_NEAR(w[0], 0.8f, 1e-4);
    EXPECT_NEAR(w[1], 0.0f, 1e-4);
    EXPECT_NEAR(w[2], 2.0f, 1e-4);
    ASSERT_EQ(Model_GetWorldCoordAtModelCentre(100.0f, 60.0f, w, 0, &rect), 1);
    EXPECT_NEAR(w[1], -0.8f, 1e-4);
    EXPECT_NEAR(w[2], 2.0f, 1e-4);

    // The rectangle is off centre, so the zoom also has to shift the view while the line of sight
    // is vertical.
    RECT s{90, 40, 130, 60};
    Model_ZoomToRect(&s, &rect);
    EXPECT_TRUE(Finite(povPers));
    Model_Calcul(3, &rect);
    EXPECT_TRUE(Finite(povPers));
    EXPECT_TRUE(std::isfinite(layer->pNode[0].sx));
}

TEST_F(ModelViewTest, ImageModeMovesOnlyTheProjectedPoints)
{
    CameraAbove();
    AddNode(1, 2, 0);
    Model_Calcul(5, &rect);
    const Pov before = povPers;
    const float sx = layer->pNode[0].sx;
    // With 0 here a pan shifts the projected points and leaves the camera as it is.
    bChangePovOrImage = 0;
    Model_Pan(5, 0);
    EXPECT_FLOAT_EQ(layer->pNode[0].sx, sx + 5.0f);
    EXPECT_EQ(memcmp(before.flTarget, povPers.flTarget, sizeof before.flTarget), 0);
    // Projecting again from the untouched camera discards the shift and sets the mode back to 1.
    Model_Calcul(5, &rect);
    EXPECT_FLOAT_EQ(layer->pNode[0].sx, sx);
    EXPECT_EQ(bChangePovOrImage, 1);
}

TEST_F(ModelViewTest, ZoomExtentsRefusesATinyRectangle)
{
    AddNode(1, 1, 1);
    const Pov before = povPers;
    RECT tiny{0, 0, 9, 200};
    EXPECT_EQ(Model_ZoomExtents(&tiny, 0), 0);
    EXPECT_EQ(before.flZoom, povPers.flZoom);
    EXPECT_EQ(before.flPanX, povPers.flPanX);
    // The history is still empty, so the refused fit recorded no entry either.
    EXPECT_EQ(iZoomLevelCur, -1);
}

TEST_F(ModelViewTest, FoldingTwiceRestoresNodesPlanesAndProjections)
{
    AddNode(1, 2, 3);
    AddNode(-4, 0.5f, 7);
    Plan plan{};
    snprintf(plan.szName, sizeof plan.szName, "biais");
    const float pts[3][3] = {{1, 1, 1}, {3, 2, 1.5f}, {0, 4, 2}};
    memcpy(plan.flPoint, pts, sizeof pts);
    ASSERT_TRUE(Plan_Add(&plan));
    Proj proj{};
    const float ppts[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    memcpy(proj.flPoint, ppts, sizeof ppts);
    proj.flDirEnd[2] = 5.0f;
    ASSERT_TRUE(Proj_Add(&proj));
    // The folding works on the current plane, so the new one must be selected first.
    iCurPlan = 0;
    const Node n0 = layer->pNode[0], n1 = layer->pNode[1];

    // The same call folds and unfolds, with bRabattement holding the state between the two.
    Model_Rabattement();
    ASSERT_EQ(bRabattement, 1);
    EXPECT_STREQ(szRabattementPlan, "biais");
    // The plane now lies in XY with its first point at the origin.
    for (auto& p : pPlan[0].flPoint)
        EXPECT_NEAR(p[2], 0.0f, 1e-5);
    // The first edge runs from the origin along positive x. The two points are sqrt(5.25) apart,
    // so a rigid fold puts the second near (2.29, 0, 0).
    EXPECT_NEAR(pPlan[0].flPoint[0][0], 0.0f, 1e-5);
    EXPECT_NEAR(pPlan[0].flPoint[1][1], 0.0f, 1e-5);
    EXPECT_GT(pPlan[0].flPoint[1][0], 0.0f);

    Model_Rabattement();
    EXPECT_EQ(bRabattement, 0);
    EXPECT_NEAR(layer->pNode[0].x, n0.x, 1e-4);
    EXPECT_NEAR(layer->pNode[0].z, n0.z, 1e-4);
    EXPECT_NEAR(layer->pNode[1].y, n1.y, 1e-4);
    for (int i = 0; i < 3; i++)
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(pPlan[0].flPoint[i][k], pts[i][k], 1e-4);
            EXPECT_NEAR(pProj[0].flPoint[i][k], ppts[i][k], 1e-4);
        }
    // The end of the direction is folded and restored along with the three points.
    EXPECT_NEAR(pProj[0].flDirEnd[2], 5.0f, 1e-4);

    // A plane of collinear points is refused.
    const float line[3][3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    // Points on one line have a zero cross product and so define no normal to fold about.
    memcpy(pPlan[0].flPoint, line, sizeof line);
    int beeps = Headless_BeepCount();
    Model_Rabattement();
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(bRabattement, 0);
    EXPECT_NEAR(layer->pNode[0].x, n0.x, 1e-4);
}

TEST_F(ModelViewTest, SelectionMovesFromOneFrameToAnother)
{
    AddNode(1, 0, 0);
    AddNode(0, 1, 0);
    Selection_AddNode(layer, 0, 0, 0, 0);
    Selection_AddNode(layer, 1, 0, 0, 0);
    const float o[3] = {0, 0, 0}, s1[3] = {1, 0, 0}, s2[3] = {0, 1, 0};
    // Only the directions of the axis vectors count: t1 has length 2, yet the node at (1, 0, 0)
    // moves one unit along it, to (5, 6, 5). The node at (0, 1, 0) goes to (4, 5, 5).
    const float o2[3] = {5, 5, 5}, t1[3] = {0, 2, 0}, t2[3] = {-1, 0, 0};  // turned a quarter about z

    Model_MoveSelectionToFrame(o, s1, s2, o2, t1, t2, 1);
    EXPECT_FLOAT_EQ(layer->pNode[0].x, 1.0f);  // preview: only the screen point

    Model_MoveSelectionToFrame(o, s1, s2, o2, t1, t2, 0);
    EXPECT_NEAR(layer->pNode[0].x, 5.0f, 1e-5);
    EXPECT_NEAR(layer->pNode[0].y, 6.0f, 1e-5);
    EXPECT_NEAR(layer->pNode[0].z, 5.0f, 1e-5);
    EXPECT_NEAR(layer->pNode[1].x, 4.0f, 1e-5);
    EXPECT_NEAR(layer->pNode[1].y, 5.0f, 1e-5);
    // The real move also refreshes the layer's extents; the largest y is now that of the first
    // node.
    EXPECT_NEAR(layer->flMax[1], 6.0f, 1e-5);
}

TEST_F(ModelViewTest, NearestNodeOnScreen)
{
    AddNode(0, 0, 0);
    AddNode(1, 0, 0);
    AddNode(1, 0, 5);  // same screen point in the top view: the first found wins
    Model_Calcul(5, &rect);
    int slot = -1, index = -1;
    // The search point need not hit a node exactly. Nodes 1 and 2 differ only in z, which the top
    // view does not show, so they tie.
    ASSERT_EQ(Model_FindNearestNode(124, 49, &slot, &index), 1);
    EXPECT_EQ(slot, Layer_GetIndex(layer));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(Model_IsValidNodeIndex(layer, 2), 1);
    // With three nodes the valid indices are 0 to 2; the count itself is already outside.
    EXPECT_EQ(Model_IsValidNodeIndex(layer, 3), 0);
    EXPECT_EQ(Model_IsValidNodeIndex(layer, -1), 0);
}

}  // namespace
