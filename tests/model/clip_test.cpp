#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/clip.h"
#include "model/extrema.h"
#include "model/float4.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/random.h"

#include "views/draw.h"
#include "views/pov.h"

#include "tests/model/camera_fixture.h"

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
    // Nodes around the pyramid and partly behind the eye (z > 10), random
    // segments between them; onAxes puts some nodes on the axes (coordinates
    // of 0 and -0).
    void RandomScene(uint64_t seed, int nbNode, int nbVector, bool onAxes)
    {
        Random_Seed(seed);
        ASSERT_TRUE(Node_AddNb(layer, nbNode));
        for (int i = 0; i < nbNode; i++) {
            Node& n = layer->pNode[i];
            n = Node{};
            n.x = onAxes && i % 7 == 0 ? (i % 2 ? -0.0f : 0.0f) : Random_Float() * 40.0f - 20.0f;
            n.y = onAxes && i % 11 == 0 ? 0.0f : Random_Float() * 40.0f - 20.0f;
            n.z = Random_Float() * 20.0f - 5.0f;
        }
        layer->iNbNode = nbNode;
        ASSERT_TRUE(Vector_AddNb(layer, nbVector));
        for (int i = 0; i < nbVector; i++) {
            int a = Random_Int(nbNode), b = Random_Int(nbNode);
            if (a == b)
                b = (a + 1) % nbNode;
            layer->pVector[i] = Vector{a < b ? a : b, a < b ? b : a, 0};
        }
        layer->iNbVector = nbVector;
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
    AddSegment(0, 0, 0, 1, 1, 0);      // inside
    AddSegment(0, 0, 0, 30, 0, 0);     // crosses the right plane
    AddSegment(-30, 0, 0, -40, 5, 0);  // wholly left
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

// Segments with an end outside the view are cut in batches, side by side,
// and those found wholly outside are taken out of the list afterwards: the
// list of a layer must still be, point for point, the lists of its segments
// cut one at a time, in order.
TEST_F(ClipTest, SegmentsCutTogetherGiveWhatEachGivesAlone)
{
    const int nbVector = 3000;
    RandomScene(7, 1200, nbVector, false);
    Model_Calcul(5, &rectDrawWin);
    ASSERT_EQ(layer->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_CROSSING);
    const std::vector<float> together(layer->pExtraPoint, layer->pExtraPoint + 2 * layer->iNbExtraPoint);

    const std::vector<Vector> all(layer->pVector, layer->pVector + nbVector);
    std::vector<float> alone;
    int oneOut = 0, bothOutDropped = 0;
    for (const Vector& v : all) {
        const bool outA = layer->pNode[v.a].uFlags & NODE_HIDDEN, outB = layer->pNode[v.b].uFlags & NODE_HIDDEN;
        layer->pVector[0] = v;
        layer->iNbVector = 1;
        ASSERT_EQ(Model_ClipLayerSegments(layer, &rectDrawWin), 1);
        oneOut += outA != outB ? 1 : 0;
        const bool behind = layer->pNode[v.a].uFlags & layer->pNode[v.b].uFlags & NODE_OUT_OF_DEPTH;
        bothOutDropped += outA && outB && !behind && layer->iNbExtraPoint == 0 ? 1 : 0;
        if (layer->iNbExtraPoint > 0)
            alone.insert(alone.end(), layer->pExtraPoint, layer->pExtraPoint + 2 * layer->iNbExtraPoint);
    }
    // The fixture fills several batches and drops segments in most of them.
    EXPECT_GT(oneOut, 600);
    EXPECT_GT(bothOutDropped, 100);
    ASSERT_EQ(together.size(), alone.size());
    for (size_t i = 0; i < alone.size(); i++)
        ASSERT_EQ(together[i], alone[i]) << "point " << i / 2;
}

}  // namespace

namespace {

// Everything the projection of a layer leaves for the drawing and the file:
// nodes (world points untouched, screen points and flags), camera points,
// camera and screen boxes, the list of visible segment parts.
std::vector<uint8_t> ProjectionBytes(const Layer* layer)
{
    std::vector<uint8_t> bytes;
    auto add = [&](const void* p, size_t n) { bytes.insert(bytes.end(), (const uint8_t*)p, (const uint8_t*)p + n); };
    add(layer->pNode, sizeof(Node) * (size_t)layer->iNbNode);
    if (layer->pCameraCache)
        add(layer->pCameraCache, 3 * sizeof(float) * (size_t)layer->iNbNode);
    add(layer->flCamMax, sizeof layer->flCamMax);
    add(layer->flCamMin, sizeof layer->flCamMin);
    add(layer->iScreenBox, sizeof layer->iScreenBox);
    add(&layer->uFlags, sizeof layer->uFlags);
    if (layer->pExtraPoint)
        add(layer->pExtraPoint, 2 * sizeof(float) * (size_t)layer->iNbExtraPoint);
    return bytes;
}

class ProjectionTest : public ClipTest {
  protected:
    void TearDown() override
    {
        Float4_SetLanes(Float4_BestLanes());
        ClipTest::TearDown();
    }
};

// The loops over nodes and segments run four, eight or sixteen lanes a step
// depending on the processor; what they leave must not depend on which ran,
// in a view that cuts and in one that does not. Segments naming a node the
// layer lacks are passed over; the wide walks leave the steps holding them
// to the walk one at a time.
TEST_F(ProjectionTest, BothLaneWidthsLeaveTheSameBytes)
{
    RandomScene(11, 1203, 3001, true);
    layer->pVector[37].b = layer->iNbNode;
    layer->pVector[1500].a = -1;
    for (uint32_t povFlags : {0u, (uint32_t)POV_PARALLEL}) {
        SCOPED_TRACE(povFlags ? "parallel" : "perspective");
        povPers.uFlags = (povPers.uFlags & ~(uint32_t)POV_PARALLEL) | povFlags;
        Float4_SetLanes(FLOAT4_LANES_4);
        Model_Calcul(5, &rectDrawWin);
        ASSERT_EQ(layer->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_CROSSING);
        const std::vector<uint8_t> narrow = ProjectionBytes(layer);
        for (int form = FLOAT4_LANES_8; form <= Float4_BestLanes(); form++) {
            Float4_SetLanes(form);
            Model_Calcul(5, &rectDrawWin);
            EXPECT_TRUE(ProjectionBytes(layer) == narrow) << "lanes form " << form;
        }
    }
}

// The projection keeps the screen box of a layer as it makes the points; it
// must be the box Model_CalculLayerScreenExtrema finds from the points.
TEST_F(ProjectionTest, ScreenBoxIsThatOfThePointsShown)
{
    RandomScene(11, 1203, 3001, true);
    struct Case {
        const char* name;
        int view;
        uint32_t povFlags;
    };
    const Case cases[] = {
        {"perspective, clipped", VIEW_PERSPECTIVE, 0},
        {"parallel perspective", VIEW_PERSPECTIVE, POV_PARALLEL},
        {"top", VIEW_TOP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iLastShow = c.view;
        povPers.uFlags = (povPers.uFlags & ~(uint32_t)POV_PARALLEL) | c.povFlags;
        Model_Calcul(5, &rectDrawWin);
        int kept[4];
        memcpy(kept, layer->iScreenBox, sizeof kept);
        layer->iScreenBox[0] = layer->iScreenBox[1] = 12345;
        Model_CalculLayerScreenExtrema(layer);
        EXPECT_EQ(memcmp(kept, layer->iScreenBox, sizeof kept), 0)
            << kept[0] << " " << kept[1] << " " << kept[2] << " " << kept[3];
    }
}

// A large layer has its segments walked behind the projection of its nodes,
// a slice at a time, from the first node found outside the pyramid on. What
// it leaves must be what the clipping run after the whole projection gives,
// whichever lanes ran: segments joining consecutive nodes (the walk keeps
// pace), random ones (the walk waits for nodes not projected yet) with ends
// the layer lacks, and nodes all inside the pyramid up to a late slice (the
// walk starts late and catches up). A layer wholly beside the pyramid drops
// the walk it started and keeps no points.
TEST_F(ProjectionTest, SegmentsWalkedBehindTheProjectionGiveTheClippingAfterIt)
{
    const int nbNode = 40000;
    struct Case {
        const char* name;
        bool chained;
        int insideUpTo;  // nodes placed inside the pyramid before the rest
        float shiftX;    // moves every node sideways
    };
    const Case cases[] = {
        {"chained", true, 0, 0.0f},
        {"random ends", false, 0, 0.0f},
        {"starting late", true, 20000, 0.0f},
        {"beside the pyramid", true, 0, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RandomScene(23, nbNode, c.chained ? nbNode - 1 : 2 * nbNode, false);
        for (int i = 0; i < nbNode; i++) {
            Node& n = layer->pNode[i];
            if (i < c.insideUpTo) {
                n.x = n.x / 10.0f;
                n.y = n.y / 10.0f;
                n.z = std::fabs(n.z) / 5.0f;
            }
            n.x += c.shiftX;
            if (c.shiftX != 0.0f)
                n.z = n.z / 2.0f;
        }
        if (c.chained)
            for (int i = 0; i + 1 < nbNode; i++)
                layer->pVector[i] = Vector{i, i + 1, 0};
        else {
            layer->pVector[5].b = nbNode;
            layer->pVector[nbNode].a = -1;
        }
        Float4_SetLanes(FLOAT4_LANES_4);
        Model_Calcul(5, &rectDrawWin);
        const std::vector<uint8_t> narrow = ProjectionBytes(layer);
        for (int form = FLOAT4_LANES_8; form <= Float4_BestLanes(); form++) {
            Float4_SetLanes(form);
            Model_Calcul(5, &rectDrawWin);
            EXPECT_TRUE(ProjectionBytes(layer) == narrow) << "lanes form " << form;
        }
        if (c.shiftX != 0.0f) {
            EXPECT_EQ(layer->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_OUTSIDE);
            EXPECT_EQ(layer->iNbExtraPoint, 0);
            continue;
        }
        ASSERT_EQ(layer->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_CROSSING);
        ASSERT_GT(layer->iNbExtraPoint, nbNode / 2);
        const std::vector<float> walked(layer->pExtraPoint, layer->pExtraPoint + 2 * layer->iNbExtraPoint);
        int box[4];
        memcpy(box, layer->iScreenBox, sizeof box);
        ASSERT_EQ(Model_ClipLayerSegments(layer, &rectDrawWin), 1);
        const std::vector<float> after(layer->pExtraPoint, layer->pExtraPoint + 2 * layer->iNbExtraPoint);
        EXPECT_TRUE(walked == after);
        Model_CalculLayerScreenExtrema(layer);
        EXPECT_EQ(memcmp(box, layer->iScreenBox, sizeof box), 0);
    }
}

// The camera box is stored with the layer: a maximum of 0 reached by -0 and
// by 0 keeps the one of the first node, as a box grown node by node does,
// also when the later one falls in an earlier lane.
TEST_F(ProjectionTest, CameraBoxOfZeroKeepsTheFirstSign)
{
    ASSERT_TRUE(Node_AddNb(layer, 24));
    for (int i = 0; i < 24; i++) {
        Node& n = layer->pNode[i];
        n = Node{};
        n.x = i == 3 ? -0.0f : (i == 9 || i == 17 ? 0.0f : -1.0f - (float)i);
    }
    layer->iNbNode = 24;
    for (int form = FLOAT4_LANES_4; form <= Float4_BestLanes(); form++) {
        Float4_SetLanes(form);
        Model_Calcul(5, &rectDrawWin);
        ASSERT_NE(layer->pCameraCache, nullptr);
        float mx[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX}, mn[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        int zeros = 0;
        for (int i = 0; i < 24; i++)
            for (int k = 0; k < 3; k++) {
                const float c = layer->pCameraCache[3 * i + k];
                mx[k] = c > mx[k] ? c : mx[k];
                mn[k] = c < mn[k] ? c : mn[k];
                zeros += k == 0 && c == 0.0f ? 1 : 0;
            }
        ASSERT_EQ(zeros, 3);
        ASSERT_EQ(mx[0], 0.0f);
        ASSERT_TRUE(std::signbit(layer->pCameraCache[3 * 3]) && !std::signbit(layer->pCameraCache[3 * 9]));
        EXPECT_EQ(memcmp(mx, layer->flCamMax, sizeof mx), 0) << form;
        EXPECT_EQ(memcmp(mn, layer->flCamMin, sizeof mn), 0) << form;
    }
}

}  // namespace
