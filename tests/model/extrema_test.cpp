#include <climits>
#include <cmath>

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/pov.h"

#include "tests/model/camera_fixture.h"

namespace {

class ExtremaTest : public coretest::CameraTest {
  protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        flCurrentModelUnitToCm = 1.0f;
        flScreenHPixPerCm = flScreenVPixPerCm = 25.6f;
        iLastShow = VIEW_TOP;
        iCurGrid = iPersGrid = 0;
        for (int i = 0; i < 3; i++) {
            flGridOrigin[i] = -10.0f;
            flGridSize[i] = 20.0f;
            flGridAltitude[i] = 0.0f;
        }
        rect = RECT{0, 0, 200, 100};
        rectDrawWin = rect;
    }
    // A camera at `eye` looking at `target`.
    void LookAt(float ex, float ey, float ez, float tx, float ty, float tz, float roll = 0.0f)
    {
        povPers.flEye[0] = ex;
        povPers.flEye[1] = ey;
        povPers.flEye[2] = ez;
        povPers.flTarget[0] = tx;
        povPers.flTarget[1] = ty;
        povPers.flTarget[2] = tz;
        povPers.flRoll = roll;
        povPers.flScreenDistance = 500.0f;
        povPers.flHalfAngleH = povPers.flHalfAngleV = 45.0f;
        Pov_Calcul(&povPers, POVCALC_FROM_POSITIONS | POVCALC_ROLL | POVCALC_PYRAMID);
    }
    Node Project(float x, float y, float z, float* cam = nullptr)
    {
        Node n{};
        n.x = x;
        n.y = y;
        n.z = z;
        Model_GetScreenCoord(&n, cam, &rect);
        return n;
    }

    RECT rect{};
};

TEST_F(ExtremaTest, OrthographicKindsPlaceAPointByTheirAxes)
{
    // 1 cm per unit, 25.6 pixels per cm, zoom 1: one unit is 25.6 pixels.
    struct Case {
        int kind;
        float dx, dy;
    } cases[] = {
        {VIEW_TOP, 25.6f, -51.2f},   {VIEW_BOTTOM, -25.6f, -51.2f}, {VIEW_RIGHT, 51.2f, -76.8f},
        {VIEW_LEFT, -51.2f, -76.8f}, {VIEW_FRONT, 25.6f, -76.8f},   {VIEW_REAR, -25.6f, -76.8f},
    };
    for (const Case& c : cases) {
        iLastShow = c.kind;
        Node n = Project(1, 2, 3);
        SCOPED_TRACE(c.kind);
        EXPECT_FLOAT_EQ(n.sx, 100.0f + c.dx);
        EXPECT_FLOAT_EQ(n.sy, 50.0f + c.dy);
    }
}

TEST_F(ExtremaTest, ScreenToWorldAndBackInEveryOrthographicView)
{
    povPers.flZoom = 1.7f;
    povPers.flPanX = -13.0f;
    povPers.flPanY = 21.5f;
    flGridAltitude[0] = 4.0f;
    flGridAltitude[1] = -2.0f;
    flGridAltitude[2] = 7.0f;
    const struct {
        int kind, hidden;
        float altitude;
    } views[] = {{VIEW_TOP, 2, 4.0f},   {VIEW_BOTTOM, 2, 4.0f}, {VIEW_RIGHT, 0, -2.0f},
                 {VIEW_LEFT, 0, -2.0f}, {VIEW_FRONT, 1, 7.0f},  {VIEW_REAR, 1, 7.0f}};
    for (const auto& v : views) {
        iLastShow = v.kind;
        float w[3];
        ASSERT_EQ(Model_GetWorldCoord(37.0f, 81.0f, w, &rect), 1);
        EXPECT_FLOAT_EQ(w[v.hidden], v.altitude);
        Node n = Project(w[0], w[1], w[2]);
        SCOPED_TRACE(v.kind);
        EXPECT_NEAR(n.sx, 37.0f, 1e-3);
        EXPECT_NEAR(n.sy, 81.0f, 1e-3);
    }
}

TEST_F(ExtremaTest, PerspectiveScreenToWorldFindsTheGridPlane)
{
    iLastShow = VIEW_PERSPECTIVE;
    // Eye 5 above the XY grid, looking level along +x, rolled a little.
    LookAt(0, 0, 5, 10, 0, 5, 20.0f);
    float w[3];
    // Below the horizon the ray meets the grid in front of the eye.
    ASSERT_EQ(Model_GetWorldCoord(130.0f, 90.0f, w, &rect), 1);
    EXPECT_FLOAT_EQ(w[2], 0.0f);
    float cam[3];
    Node n = Project(w[0], w[1], w[2], cam);
    EXPECT_NEAR(n.sx, 130.0f, 0.01f);
    EXPECT_NEAR(n.sy, 90.0f, 0.01f);
    EXPECT_GT(cam[2], 0.0f);
    // Above the horizon the grid is met behind the eye.
    EXPECT_EQ(Model_GetWorldCoord(100.0f, 5.0f, w, &rect), 0);
}

TEST_F(ExtremaTest, CentreIsTheTruncatedHalfOfTheRectangle)
{
    rect = RECT{0, 0, 101, 51};
    Node n = Project(0, 0, 0);
    EXPECT_FLOAT_EQ(n.sx, 50.0f);
    EXPECT_FLOAT_EQ(n.sy, 25.0f);
}

TEST_F(ExtremaTest, PointLevelWithTheEyeProjectsToFinitePixels)
{
    iLastShow = VIEW_PERSPECTIVE;
    LookAt(0, 0, 10, 0, 0, 0);
    // Beside the eye: depth exactly 0, taken a millionth of the distance
    // ahead. Straight down at azimuth 0 the camera's right is +y and its up
    // -x: the point is 4 to the right and 3 down, and the screen distance
    // of 500 puts it 500 / (1e-6 x 10) pixels per unit from the centre.
    ASSERT_EQ(povPers.flAzimuth, 0.0f);
    float cam[3];
    Node n = Project(3, 4, 10, cam);
    EXPECT_EQ(cam[2], 0.0f);
    EXPECT_NEAR(cam[0], 4.0f, 1e-5f);
    EXPECT_NEAR(cam[1], -3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(n.sx, 100.0f + 4.0f * 5e7f);
    EXPECT_FLOAT_EQ(n.sy, 50.0f + 3.0f * 5e7f);
    // The parallel camera with no distance: a millionth of a unit.
    povPers.uFlags |= POV_PARALLEL;
    povPers.flDistance = 0.0f;
    n = Project(3, 4, 0);
    EXPECT_FLOAT_EQ(n.sx, 100.0f + 4.0f * 5e8f);
    EXPECT_FLOAT_EQ(n.sy, 50.0f + 3.0f * 5e8f);
}

TEST_F(ExtremaTest, HiddenNodesLeaveNoScreenBox)
{
    for (float x : {1.0f, 2.0f})
        Node_Add(layer, x, 1, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    for (int i = 0; i < layer->iNbNode; i++)
        layer->pNode[i].uFlags |= NODE_HIDDEN;
    layer->iScreenBox[1] = 33;
    Model_CalculLayerScreenExtrema(layer);
    EXPECT_EQ(layer->iScreenBox[0], INT_MAX);
    EXPECT_EQ(layer->iScreenBox[1], 33);

    // Nothing contributes: the projected grid area and result 0.
    RECT box{};
    EXPECT_EQ(Model_CalculScreenExtrema(&box, &rect), 0);
    EXPECT_EQ(box.left, 100 - 256);
    EXPECT_EQ(box.right, 100 + 256);
    EXPECT_EQ(box.top, 50 - 256);
    EXPECT_EQ(box.bottom, 50 + 256);

    // A visible node gives a box, truncated toward zero.
    layer->pNode[0].uFlags = 0;
    layer->pNode[0].sx = 10.9f;
    layer->pNode[0].sy = -3.7f;
    Model_CalculLayerScreenExtrema(layer);
    EXPECT_EQ(layer->iScreenBox[0], 10);
    EXPECT_EQ(layer->iScreenBox[2], -3);
    EXPECT_EQ(Model_CalculScreenExtrema(&box, &rect), 1);
    EXPECT_EQ(box.left, 10);
}

TEST_F(ExtremaTest, GroupAndSelectionBoxes)
{
    float box[BOX_FLOATS];
    EXPECT_EQ(Model_CalculGroupExtrema(box), 0);
    EXPECT_FLOAT_EQ(box[BOX_MAX], 10.0f);
    EXPECT_FLOAT_EQ(box[BOX_MIN + 2], -10.0f);
    EXPECT_FLOAT_EQ(box[BOX_SIZE + 1], 20.0f);
    EXPECT_FLOAT_EQ(box[BOX_CENTER], 0.0f);

    Node_Add(layer, 1, 2, 3, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(layer, -3, 6, 5, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Model_CalculLayerExtrema(layer);
    ASSERT_EQ(Model_CalculGroupExtrema(box), 1);
    EXPECT_FLOAT_EQ(box[BOX_MAX + 1], 6.0f);
    EXPECT_FLOAT_EQ(box[BOX_MIN], -3.0f);
    EXPECT_FLOAT_EQ(box[BOX_SIZE + 2], 2.0f);
    EXPECT_FLOAT_EQ(box[BOX_CENTER + 1], 4.0f);

    EXPECT_EQ(Model_CalculSelectionWorldExtrema(box), 0);
    RECT r{1, 2, 3, 4};
    EXPECT_EQ(Model_CalculSelectionScreenExtrema(&r), 0);
    EXPECT_EQ(r.left, 1);
}

TEST_F(ExtremaTest, ViewKindSwitchKeepsThePerspectiveGridPlane)
{
    iLastShow = VIEW_PERSPECTIVE;
    iCurGrid = 2;
    Model_SetViewType(VIEW_TOP);
    EXPECT_EQ(iCurGrid, 0);
    EXPECT_EQ(iGridAxisDepth, 2);
    Model_SetViewType(VIEW_RIGHT);
    EXPECT_EQ(iCurGrid, 1);
    EXPECT_EQ(iGridAxisH, 1);
    Model_SetViewType(VIEW_PERSPECTIVE);
    EXPECT_EQ(iCurGrid, 2);
    EXPECT_EQ(iGridAxisV, 2);
}

TEST_F(ExtremaTest, CameraBoxNearerThanTheNearLimit)
{
    iLastShow = VIEW_PERSPECTIVE;
    LookAt(0, 0, 10, 0, 0, 0);
    povPers.flNear = 10.0f;
    RECT pyramid{-400, -450, 600, 550};
    struct Case {
        float uMin, uMax;
        int expected;
    } cases[] = {{100.0f, 101.0f, 1}, {-0.1f, 0.1f, 2}};
    for (const Case& c : cases) {
        layer->flCamMin[0] = c.uMin;
        layer->flCamMax[0] = c.uMax;
        layer->flCamMin[1] = -0.1f;
        layer->flCamMax[1] = 0.1f;
        layer->flCamMin[2] = 1.0f;
        layer->flCamMax[2] = 2.0f;
        EXPECT_EQ(Model_ClassifyLayerInViewPyramid(layer, &pyramid, 100, 50), c.expected);
    }
    // All corners inside: 0.
    povPers.flNear = 0.0f;
    layer->flCamMin[0] = -0.1f;
    layer->flCamMax[0] = 0.1f;
    EXPECT_EQ(Model_ClassifyLayerInViewPyramid(layer, &pyramid, 100, 50), 0);
}

}  // namespace
