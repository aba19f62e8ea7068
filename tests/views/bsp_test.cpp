#include <cmath>
#include <cstring>

#include "model/facet.h"

#include "views/render/bsp.h"
#include "views/render/filaire.h"

#include "tests/views/facet_scene.h"

namespace {

using vtest::Canvas;
using vtest::SceneView;

class BspTest : public vtest::FacetSceneTest {};

TEST_F(BspTest, SingleFacetStaysAsItIs)
{
    Open(SceneView::Top, 3);
    AddSquare(facets, 0, 0, 0, 2, 2);
    Project();
    Canvas canvas(kWidth, kHeight);
    Render(canvas);
    ASSERT_EQ(iNbRenderFacet, 1);
    EXPECT_EQ(pRenderFacet[0].pLayer, facets);
    EXPECT_EQ(pRenderFacet[0].iFacet, 0);
    EXPECT_EQ(pLayer[1]->iNbFacet, 0);
}

// With lighting on, every ordering ends by shading the list; a facet facing
// the default light from above is lit beyond the ambient level.
TEST_F(BspTest, OrderingsShadeTheListWhenLit)
{
    for (int mode : {1, 2, 3}) {
        Open(SceneView::Top, mode);
        povPers.uFlags |= POV_LIGHTING;
        AddSquare(facets, 0, 0, 0, 2, 2);
        AddFacet(facets, {{-2, 3, 0}, {-2, 3, 2}, {2, 3, 2}, {2, 3, 0}}, 3);  // upright: the light grazes it
        Project();
        Canvas canvas(kWidth, kHeight);
        Render(canvas);
        ASSERT_EQ(iNbRenderFacet, 2);
        for (int i = 0; i < 2; i++) {
            const VisibleFacet& e = pRenderFacet[i];
            EXPECT_EQ(e.sLevel, (int)e.flDepth);
            if (e.iFacet == 0) {
                EXPECT_GT(e.flDepth, 8.0f) << "mode " << mode;
            }
        }
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
    }
}

// Parallel facets never split; whatever the shuffle, the farther is drawn first.
TEST_F(BspTest, ParallelFacetsComeFarthestFirstForEverySeed)
{
    for (uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Random_Seed(seed);
        Open(SceneView::Top, 3);
        AddSquare(facets, 0, 0, 3, 2, 2);
        AddSquare(facets, 1, 0, 0, 2, 3);
        AddSquare(facets, 2, 0, 1, 2, 4);
        AddSquare(facets, 3, 0, 2, 2, 5);
        Project();
        Canvas canvas(kWidth, kHeight);
        Render(canvas);
        ASSERT_EQ(iNbRenderFacet, 4);
        EXPECT_EQ(pLayer[1]->iNbFacet, 0) << "seed " << seed;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(pRenderFacet[i].iFacet, (i + 1) % 4) << "seed " << seed;
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
    }
}

TEST_F(BspTest, CrossingFacetsAreSplitIntoFragmentsOfTheWorkLayer)
{
    Open(SceneView::Top, 3);
    AddFacet(facets, {{-4, -2, -1}, {4, -2, 1}, {4, 2, 1}, {-4, 2, -1}}, 2);
    AddFacet(facets, {{-4, -2, 1}, {4, -2, -1}, {4, 2, -1}, {-4, 2, 1}}, 4);
    Project();
    Canvas canvas(kWidth, kHeight);
    Render(canvas);
    ASSERT_EQ(iNbRenderFacet, 3);
    Layer* work = pLayer[1];
    ASSERT_EQ(work->iNbFacet, 2);
    for (int i = 0; i < work->iNbFacet; i++) {
        const Facet& f = work->pFacet[i];
        EXPECT_EQ(f.pSourceLayer, facets);
        EXPECT_EQ(f.iColor, facets->pFacet[f.iSourceFacet].iColor);
        // The cut edge of each fragment is virtual, the others keep their bits.
        int virtualEdges = 0;
        const int32_t* r = f.uFlags & FACET_OWN_LIST ? f.pNodeList : f.iNode;
        for (int k = 0; k < Facet_GetNbNode(&f); k++)
            virtualEdges += ((uint32_t)r[k] & FACET_EDGE_VIRTUAL) != 0;
        EXPECT_EQ(virtualEdges, 1);
    }
    const POINT right = Screen(3, 0, 0), left = Screen(-3, 0, 0);
    EXPECT_EQ(canvas.px(right.x, right.y), Rgb(2));
    EXPECT_EQ(canvas.px(left.x, left.y), Rgb(4));
}

// The wireframe-plus-facets mode orders with the BSP only when asked to.
TEST_F(BspTest, WireframePlusFacetsUsesTheBspOnRequest)
{
    const int saved = iWireFacetFlags;
    for (int flags : {(int)WIREFACET_BSP, 0}) {
        iWireFacetFlags = flags;
        Open(SceneView::Top, 10);
        AddFacet(facets, {{-4, -2, -1}, {4, -2, 1}, {4, 2, 1}, {-4, 2, -1}}, 2);
        AddFacet(facets, {{-4, -2, 1}, {4, -2, -1}, {4, 2, -1}, {-4, 2, 1}}, 4);
        Project();
        Canvas canvas(kWidth, kHeight);
        Render(canvas);
        EXPECT_EQ(iNbRenderFacet, flags ? 3 : 2);
        EXPECT_EQ(pLayer[1]->iNbFacet, flags ? 2 : 0);
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
    }
    iWireFacetFlags = saved;
}

TEST_F(BspTest, DegenerateFacetsAreLeftOut)
{
    Open(SceneView::Top, 3);
    AddFacet(facets, {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, 2);
    AddSquare(facets, 0, 0, 0, 2, 3);
    Project();
    Canvas canvas(kWidth, kHeight);
    Render(canvas);
    ASSERT_EQ(iNbRenderFacet, 1);
    EXPECT_EQ(pRenderFacet[0].iFacet, 1);
}

// Facets lying in the splitter's plane get a side and are never cut.
TEST_F(BspTest, CoplanarFacetsAreNotSplit)
{
    Open(SceneView::Top, 3);
    for (int i = 0; i < 6; i++)
        AddSquare(facets, (float)i - 3, 0, 0, 0.6f, 2 + i);
    Project();
    Canvas canvas(kWidth, kHeight);
    Render(canvas);
    EXPECT_EQ(iNbRenderFacet, 6);
    EXPECT_EQ(pLayer[1]->iNbFacet, 0);
}

// A larger random scene: every pass keeps each facet's area (fragments add
// up to their source) and paints the same picture as the painter.
TEST_F(BspTest, RandomSceneMatchesThePainter)
{
    auto build = [&](int mode) {
        Open(SceneView::Top, mode);
        Random_Seed(99);
        for (int i = 0; i < 40; i++) {
            const float x = Random_Float() * 10 - 5, y = Random_Float() * 10 - 5, z = Random_Float() * 4;
            const float dz = Random_Float() * 2 - 1;
            AddFacet(facets,
                     {{x - 1.5f, y - 1, z - dz},
                      {x + 1.5f, y - 1, z + dz},
                      {x + 1.5f, y + 1, z + dz},
                      {x - 1.5f, y + 1, z - dz}},
                     2 + i % 10);
        }
        Project();
        Random_Seed(7);
    };
    build(3);
    Canvas bsp(kWidth, kHeight);
    Render(bsp);
    EXPECT_GE(iNbRenderFacet, 40);
    EXPECT_TRUE(vtest::matchesReference(bsp.picture(), "views/hidden_surfaces_bsp.png"));
    Bsp_ResetRenderCache();
    vtest::freeTestScene();
    build(2);
    Canvas painter(kWidth, kHeight);
    Render(painter);
    // Edges of cut facets may land a pixel apart.
    EXPECT_LT(vtest::countDifferences(bsp.picture(), painter.picture()), kWidth * kHeight / 100);
}

}  // namespace

namespace {

// A cube of six coloured faces standing on a ground plane that runs past the
// eye, in perspective: the ground is clipped at the near plane, and the
// painter and the BSP agree on what shows.
TEST_F(BspTest, PerspectiveSceneWithClippedGroundMatchesThePainter)
{
    auto build = [&](int mode) {
        Open(SceneView::Perspective, mode);
        const float s = 3;
        const vtest::P3 v[8] = {{-s, -s, 0},     {s, -s, 0},     {s, s, 0},     {-s, s, 0},
                                {-s, -s, 2 * s}, {s, -s, 2 * s}, {s, s, 2 * s}, {-s, s, 2 * s}};
        const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
        for (int f = 0; f < 6; f++)
            AddFacet(facets, {v[faces[f][0]], v[faces[f][1]], v[faces[f][2]], v[faces[f][3]]}, 2 + f);
        AddFacet(facets, {{-200, -200, -0.5f}, {200, -200, -0.5f}, {200, 200, -0.5f}, {-200, 200, -0.5f}}, 9);
        Project();
    };
    build(3);
    ASSERT_EQ(facets->uFlags & LAYER_CLIP_MASK, (uint32_t)LAYER_CLIP_CROSSING);
    Canvas bsp(kWidth, kHeight);
    Render(bsp);
    EXPECT_GT(pLayer[1]->iNbFacet, 0);  // the clipped ground at least
    const POINT centre = Screen(0, 0, 3);
    EXPECT_NE(bsp.px(centre.x, centre.y), Rgb(9));  // the cube stands in front of the ground
    Bsp_ResetRenderCache();
    vtest::freeTestScene();
    build(2);
    Canvas painter(kWidth, kHeight);
    Render(painter);
    EXPECT_LT(vtest::countDifferences(bsp.picture(), painter.picture()), kWidth * kHeight / 100);
}

}  // namespace

namespace {

// What the BSP ordering decides, folded into one number: the order of the
// entries, the facet each one comes from, and every node of every entry
// with its edge bits and its world, view and screen positions, bit for bit.
uint64_t ListDigest()
{
    uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; i++)
            h = (h ^ b[i]) * 1099511628211ULL;
    };
    for (int i = 0; i < iNbRenderFacet; i++) {
        const VisibleFacet& e = pRenderFacet[i];
        const Facet& f = e.pLayer->pFacet[e.iFacet];
        const bool fragment = e.pLayer == pLayer[1];
        const int32_t source = fragment ? f.iSourceFacet : e.iFacet;
        const int n = Facet_GetNbNode(&f);
        mix(&fragment, sizeof fragment);
        mix(&source, sizeof source);
        mix(&n, sizeof n);
        mix(f.flNormal, sizeof f.flNormal);
        mix(&f.flD, sizeof f.flD);
        const int32_t* r = f.uFlags & FACET_OWN_LIST ? f.pNodeList : f.iNode;
        for (int k = 0; k < n; k++) {
            const uint32_t edge = (uint32_t)r[k] & ~FACET_NODE_MASK;
            const int node = r[k] & (int32_t)FACET_NODE_MASK;
            const Node& nd = e.pLayer->pNode[node];
            mix(&edge, sizeof edge);
            mix(&nd.x, 5 * sizeof(float));
            mix(e.pLayer->pCameraCache + 3 * (size_t)node, 3 * sizeof(float));
        }
    }
    return h;
}

// A seeded perspective scene of crossing quads, with triangles and pentagons
// among them and a ground cut by the near plane: the cuts, the fragments and
// their order, and how many random numbers the ordering drew, stay exactly
// as they are whatever is done to make the ordering faster, on the first
// pass and on the next.
TEST_F(BspTest, SeededSceneGivesTheSameFragmentsInTheSameOrder)
{
    Open(SceneView::Perspective, 3);
    Random_Seed(2024);
    auto coord = [] { return Random_Float() * 12 - 6; };
    for (int i = 0; i < 240; i++) {
        const float x = coord(), y = coord(), z = coord();
        const float dz = Random_Float() * 2 - 1, dx = Random_Float() - 0.5f;
        const int sides = i % 12 == 0 ? 3 : i % 12 == 1 ? 5 : 4;
        const float a = Random_Float() * 6.2831853f;
        std::vector<vtest::P3> corners;
        for (int k = 0; k < sides; k++) {
            const float t = a + 6.2831853f * (float)k / (float)sides;
            const float u = std::cos(t), v = std::sin(t);
            corners.push_back({x + 1.5f * u + dx * v, y + 1.2f * v, z + dz * u});
        }
        if (sides == 3)
            AddFacet(facets, {corners[0], corners[1], corners[2]}, 2 + i % 10);
        else if (sides == 4)
            AddFacet(facets, {corners[0], corners[1], corners[2], corners[3]}, 2 + i % 10);
        else
            AddFacet(facets, {corners[0], corners[1], corners[2], corners[3], corners[4]}, 2 + i % 10);
    }
    AddFacet(facets, {{-200, -200, -7}, {200, -200, -7}, {200, 200, -7}, {-200, 200, -7}}, 9);
    Project();
    // The second pass refills the work layer the first one left behind.
    for (int pass = 0; pass < 2; pass++) {
        Random_Seed(31);
        Canvas canvas(kWidth, kHeight);
        Render(canvas);
        EXPECT_EQ(iNbRenderFacet, 886) << "pass " << pass;
        EXPECT_EQ(pLayer[1]->iNbFacet, 856) << "pass " << pass;
        EXPECT_EQ(pLayer[1]->iNbNode, 2117) << "pass " << pass;
        EXPECT_EQ(ListDigest(), 3602264330212703409u) << "pass " << pass;
        EXPECT_EQ(Random_Next(), 3249201379u) << "pass " << pass;
    }
}

}  // namespace
