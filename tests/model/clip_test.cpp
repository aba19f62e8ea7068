#include "model/clip.h"

#include <cmath>

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "tests/model/camera_fixture.h"
#include "views/draw.h"
#include "views/pov.h"

namespace {

class ClipTest : public coretest::CameraTest {
  protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Metrics_Reset();
        Metrics_CalculGlobales();
        iLastShow = VIEW_PERSPECTIVE;
        bChangePovOrImage = 1;
        rectDrawWin = RECT{0, 0, 200, 200};
        // Eye at z = 10 looking down at the origin; a 90-degree pyramid, so
        // the side planes are x = +-z and y = +-z in camera space.
        povPers.flEye[2] = 10.0f;
        povPers.flScreenDistance = 100.0f;
        povPers.flHalfAngleH = povPers.flHalfAngleV = 45.0f;
        povPers.flAzimuth = -90.0f;  // camera x along world x, camera y along world y
        Pov_Calcul(&povPers, POVCALC_FROM_POSITIONS | POVCALC_ROLL | POVCALC_PYRAMID);
    }
    void AddSegment(float x1, float y1, float z1, float x2, float y2, float z2)
    {
        int a = layer->iNbNode;
        Node_Add(layer, x1, y1, z1, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Node_Add(layer, x2, y2, z2, a, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    }
};

TEST_F(ClipTest, SegmentsAgainstThePyramid)
{
    struct Case {
        const char* what;
        float p[6];
        int result;
        float q[6];  // ends after clipping
    } cases[] = {
        {"wholly inside", {0, 0, 5, 1, 1, 6}, 0, {0, 0, 5, 1, 1, 6}},
        {"crossing the right plane from inside", {0, 0, 5, 10, 0, 5}, 2, {0, 0, 5, 5, 0, 5}},
        {"entering through the left plane", {-10, 0, 5, 0, 0, 5}, 1, {-5, 0, 5, 0, 0, 5}},
        {"long, both ends left of the left plane", {-10, 0, 1, -100, 0, 50}, -1, {}},
        {"both ends behind the eye", {0, 0, -1, 1, 0, -2}, -1, {}},
        {"from behind the eye to the front", {0, 0, -5, 0, 1, 5}, 1, {0, 5.0f / 9, 5.0f / 9, 0, 1, 5}},
        {"a point inside", {1, 1, 5, 1, 1, 5}, 0, {1, 1, 5, 1, 1, 5}},
        {"a point outside", {9, 1, 5, 9, 1, 5}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float v[6];
        std::copy(c.p, c.p + 6, v);
        int r = Model_ClipSegmentToView(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
        EXPECT_EQ(r, c.result);
        if (r >= 0) {
            for (int i = 0; i < 6; i++)
                EXPECT_NEAR(v[i], c.q[i], 1e-4) << i;
        }
    }
}

TEST_F(ClipTest, WorldSegmentEndsComeBackOnThePlane)
{
    // World x runs along camera x here; depth is 10 - z.
    float v[6] = {0, 0, 5, 20, 0, 5};
    ASSERT_EQ(Model_ClipWorldSegmentToView(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]), 2);
    EXPECT_NEAR(v[3], 5.0f, 1e-4);  // on x = depth
    EXPECT_NEAR(v[5], 5.0f, 1e-4);
    EXPECT_FLOAT_EQ(v[0], 0.0f);
}

TEST_F(ClipTest, LayerListKeepsTheVisibleParts)
{
    AddSegment(0, 0, 0, 1, 1, 0);     // inside
    AddSegment(0, 0, 0, 30, 0, 0);    // crosses the right plane
    AddSegment(-30, 0, 0, -40, 5, 0); // wholly left
    Model_Calcul(5, &rectDrawWin);
    EXPECT_EQ(layer->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_CROSSING);
    ASSERT_EQ(layer->iNbExtraPoint, 4);
    const float* p = layer->pExtraPoint;
    EXPECT_FLOAT_EQ(p[0], 100.0f);
    EXPECT_FLOAT_EQ(p[2], 110.0f);
    // The crossing segment: its inside end first, then the cut end on the
    // pyramid's right edge (x = depth projects to centre + focal).
    EXPECT_FLOAT_EQ(p[4], 100.0f);
    EXPECT_NEAR(p[6], 200.0f, 1e-3);
    EXPECT_NEAR(p[7], 100.0f, 1e-3);
}

TEST_F(ClipTest, SegmentsAllOutsideOnOneSideLeaveNoList)
{
    AddSegment(0, 0, 0, 1, 0, 0);  // keeps the layer partly in view
    AddSegment(-30, 0, 0, -40, 5, 0);
    AddSegment(-30, 2, 0, -35, -5, 0);
    Model_Calcul(5, &rectDrawWin);
    ASSERT_EQ(layer->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_CROSSING);
    ASSERT_EQ(layer->iNbExtraPoint, 2);

    // Without the visible segment nothing is left to draw.
    Layer* side = Layer_Create(1, 0);
    Node_Add(side, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);  // inside, no segment
    Node_Add(side, -30, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(side, -40, 5, 0, 1, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Model_Calcul(5, &rectDrawWin);
    EXPECT_EQ(Model_ClipLayerSegments(side, &rectDrawWin), 1);
    EXPECT_EQ(side->iNbExtraPoint, 0);
    EXPECT_EQ(side->pExtraPoint, nullptr);
}

}  // namespace
