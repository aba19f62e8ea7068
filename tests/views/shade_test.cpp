#include <gtest/gtest.h>

#include <cmath>

#include "model/extrema.h"
#include "sdk/velmora_model.h"

#include "views/pov.h"
#include "views/render/shade.h"

namespace {

constexpr float kEps = 1e-5f;

TEST(ShadeTest, FacetPlaneOfTrianglesPolygonsAndDegenerateOutlines)
{
    // Nodes: a unit square in the plane z = 2 (counter-clockwise seen from +z),
    // and three points on one line.
    const float pts[] = {0, 0, 2, 1, 0, 2, 1, 1, 2, 0, 1, 2, 0, 0, 0, 1, 1, 1, 2, 2, 2};
    const struct {
        std::vector<int32_t> refs;
        int ok;
        float n[3];
        float d;
    } cases[] = {
        {{0, 1, 2}, 1, {0, 0, 1}, -2},
        {{0, 1, 2, 3}, 1, {0, 0, 1}, -2},
        {{3, 2, 1, 0}, 1, {0, 0, -1}, 2},
        // Edge bits are masked off.
        {{0 | (int32_t)FACET_EDGE_VIRTUAL, 1, (int32_t)(2 | FACET_EDGE_SHARED)}, 1, {0, 0, 1}, -2},
        {{4, 5, 6}, 0, {0, 0, 0}, 0},
        {{4, 5, 6, 4}, 0, {0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        float n[3], d;
        EXPECT_EQ(Shade_FacetPlane(pts, c.refs.data(), (int)c.refs.size(), n, &d), c.ok);
        if (!c.ok)
            continue;
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(n[k], c.n[k], kEps);
        EXPECT_NEAR(d, c.d, kEps);
    }
}

class ShadeLevelTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved = povPers;
        savedShow = iLastShow;
        povPers = Pov{};
        Pov_SetDefaults(&povPers);
        pCurPov = &povPers;
        iLastShow = VIEW_PERSPECTIVE;
        layer = Layer{};
        layer.iNbNode = 3;
        layer.pCameraCache = cache;
        layer.iNbFacet = 1;
        layer.pFacet = &facet;
        facet = Facet{};
        facet.uFlags = FACET_TRIANGLE;
        facet.iNode[0] = 0;
        facet.iNode[1] = 1;
        facet.iNode[2] = 2;
        entry = VisibleFacet{0, 0, 0.0f, &layer, 0};
    }
    void TearDown() override
    {
        povPers = saved;
        iLastShow = savedShow;
    }
    // The facet lies in the plane z = depth of the view frame, facing the eye.
    void PlaceFacet(float depth)
    {
        const float c[] = {0, 0, depth, 1, 0, depth, 0, 1, depth};
        std::copy(c, c + 9, cache);
        Shade_FacetPlane(cache, facet.iNode, 3, facet.flNormal, &facet.flD);
    }
    // Light 1 alone, pointing along `dir`.
    void OneLight(float x, float y, float z, int intensity = 15)
    {
        for (int i = 0; i < 4; i++)
            povPers.iLightIntensity[i] = 0;
        povPers.iLightIntensity[0] = intensity;
        povPers.flLightDir[0][0] = x;
        povPers.flLightDir[0][1] = y;
        povPers.flLightDir[0][2] = z;
    }

    Pov saved;
    int savedShow = 0;
    Layer layer{};
    Facet facet{};
    float cache[9]{};
    VisibleFacet entry{};
};

TEST_F(ShadeLevelTest, LevelsFromAmbientLightsAndMaterial)
{
    povPers.iAmbient = 3;
    povPers.uFlags &= ~(uint32_t)POV_SPECULAR;
    const struct {
        float dir[3];
        int material;
        float depth;
        float level;
    } cases[] = {
        {{0, 0, -1}, 0, 5, 15.0f},  // head-on on the eye's side: clamped
        {{1, 0, 0}, 0, 5, 2.0f},    // light in the facet's plane: ambient only
        {{0, 0, 1}, 0, 5, 2.0f},    // light from behind the facet
        {{0, 0, -1}, 0, 0, 2.0f},   // plane through the eye
        {{0, 0.6f, -0.8f}, 1, 5, 2.0f + 15 * 0.8f * 0.75f},
        {{0, 0.6f, -0.8f}, 2, 5, 2.0f + 15 * 0.8f * 0.5f},
        {{0, 0.6f, -0.8f}, 3, 5, 2.0f + 15 * 0.8f * 0.25f},
    };
    for (const auto& c : cases) {
        facet.uFlags = (uint16_t)(FACET_TRIANGLE | (c.material << FACET_MATERIAL_SHIFT));
        PlaceFacet(c.depth);
        OneLight(c.dir[0], c.dir[1], c.dir[2]);
        EXPECT_EQ(Shade_FacetLevel(&entry), (int)c.level);
        EXPECT_NEAR(entry.flDepth, c.level, 1e-4f);
        EXPECT_EQ(entry.sLevel, (int16_t)c.level);
    }
}

TEST_F(ShadeLevelTest, DarkSettingsGiveLevelZeroAndHighlightsAddLight)
{
    PlaceFacet(5);
    OneLight(0, 0, -1, 0);
    povPers.iAmbient = 0;
    EXPECT_EQ(Shade_FacetLevel(&entry), 0);
    EXPECT_FLOAT_EQ(entry.flDepth, 0.5f);

    // A weak light at a slant, with and without the highlight.
    OneLight(0, 0.6f, -0.8f, 2);
    povPers.uFlags &= ~(uint32_t)POV_SPECULAR;
    Shade_FacetLevel(&entry);
    const float plain = entry.flDepth;
    povPers.uFlags |= POV_SPECULAR;
    Shade_FacetLevel(&entry);
    // The highlight reflects the light about the normal and compares it with
    // the direction from the eye to the first node (here straight ahead).
    const float s = 0.8f * 0.8f;
    EXPECT_NEAR(entry.flDepth - plain, 2 * 0.5f * s * s, 1e-4f);
}

TEST_F(ShadeLevelTest, LightDirectionsFollowTheViewKind)
{
    // Base vector of azimuth 0, elevation 0: straight down the model's z axis.
    const struct {
        int kind;
        float dir[3];
    } cases[] = {
        {1, {0, 0, -1}}, {2, {0, 1, 0}}, {3, {0, 1, 0}}, {5, {0, 0, 1}},
        {6, {0, 0, 1}},  {7, {0, 1, 0}}, {8, {0, 1, 0}}, {42, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        iLastShow = c.kind;
        float d[3];
        Shade_LightDirection(0, 270, d);  // elevation 270 + 90 wraps to 0
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(d[k], c.dir[k], kEps) << "kind " << c.kind << " axis " << k;
    }
    // Lights that are off get their direction too.
    iLastShow = 5;
    povPers.iLightIntensity[2] = 0;
    povPers.iLightAngle[2][0] = 90;
    povPers.iLightAngle[2][1] = 0;
    povPers.flLightDir[2][0] = povPers.flLightDir[2][1] = povPers.flLightDir[2][2] = 7;
    Shade_UpdateLightDirections();
    // Azimuth 90 -> a = 270, elevation 0 -> b = 90: (cos 270, sin 270, 0).
    EXPECT_NEAR(povPers.flLightDir[2][0], 0, kEps);
    EXPECT_NEAR(povPers.flLightDir[2][1], -1, kEps);
    EXPECT_NEAR(povPers.flLightDir[2][2], 0, kEps);
}

}  // namespace
