// Edge bits of facet references: virtual edges from the segments, shared
// edges from the other facets, and the four-slot edge table under pressure.
#include <gtest/gtest.h>

#include <vector>

#include "platform/headless.h"

#include "model/facet.h"
#include "model/facetedge.h"

#include "tests/model/core_fixture.h"

namespace {

using FacetEdgeTest = coretest::ModelTest;

// The given edge bit of every reference of a facet, in order.
std::vector<int> Bits(Layer* l, int f, uint32_t bit)
{
    std::vector<int> out;
    const int32_t* refs = Facet_GetNodesConst(&l->pFacet[f]);
    for (int i = 0; i < Facet_GetNbNode(&l->pFacet[f]); ++i)
        out.push_back((static_cast<uint32_t>(refs[i]) & bit) ? 1 : 0);
    return out;
}

void SetAllBits(Layer* l, uint32_t bits)
{
    for (int f = 0; f < l->iNbFacet; ++f) {
        int32_t* refs = Facet_GetNodes(&l->pFacet[f]);
        for (int i = 0; i < Facet_GetNbNode(&l->pFacet[f]); ++i)
            refs[i] = static_cast<int32_t>(static_cast<uint32_t>(refs[i]) | bits);
    }
}

struct VirtualCase {
    const char* name;
    std::vector<std::pair<int, int>> segments;
    std::vector<int> expected;  // virtual bit per reference of the quad 0-1-2-3
};

TEST_F(FacetEdgeTest, VirtualBitMarksEdgesWithoutSegment)
{
    const VirtualCase cases[] = {
        {"three sides", {{0, 1}, {2, 1}, {2, 3}}, {0, 0, 0, 1}},
        {"no segment", {}, {1, 1, 1, 1}},
        {"closing side only", {{3, 0}}, {1, 1, 1, 0}},
        {"a diagonal is no edge", {{0, 2}, {1, 3}}, {1, 1, 1, 1}},
    };
    int num = 0;
    for (const VirtualCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++num;
        Layer* l = LayerWithNodes(num, 4);
        for (auto [a, b] : c.segments)
            ASSERT_GE(Vector_Add(l, a, b, 0, nullptr, 0, 0), 0);
        ASSERT_EQ(Facet_Add(l, 0, 0, 4, 0, 1, 2, 3, nullptr, 0, 0), 1);
        SetAllBits(l, FACET_EDGE_VIRTUAL);  // stale bits must be cleared too

        ASSERT_EQ(Facet_SetLayerVirtualFlag(l), 1);
        EXPECT_EQ(Bits(l, 0, FACET_EDGE_VIRTUAL), c.expected);

        // The one-facet form, which looks segments up one by one, agrees.
        SetAllBits(l, FACET_EDGE_VIRTUAL);
        ASSERT_EQ(Facet_SetVirtualFlags(l, 0), 1);
        EXPECT_EQ(Bits(l, 0, FACET_EDGE_VIRTUAL), c.expected);
    }
}

TEST_F(FacetEdgeTest, AllLayersPassRecomputesOnlyChangedLayers)
{
    Layer* changed = LayerWithNodes(0, 3);
    Layer* untouched = LayerWithNodes(1, 3);
    for (Layer* l : {changed, untouched})
        ASSERT_EQ(Facet_Add(l, 0, 0, 3, 0, 1, 2, 0, nullptr, 0, 0), 1);
    untouched->uFlags &= ~static_cast<uint32_t>(LAYER_FACETS_CHANGED);
    ASSERT_EQ(Facet_SetAllLayerVirtualFlag(), 1);
    EXPECT_EQ(Bits(changed, 0, FACET_EDGE_VIRTUAL), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Bits(untouched, 0, FACET_EDGE_VIRTUAL), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(changed->uFlags & LAYER_FACETS_CHANGED);
}

TEST_F(FacetEdgeTest, SharedBitMarksEdgesOfTwoFacetsInEitherDirection)
{
    Layer* l = LayerWithNodes(0, 5);
    ASSERT_EQ(Facet_Add(l, 0, 0, 3, 0, 1, 2, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(Facet_Add(l, 0, 0, 3, 2, 1, 3, 0, nullptr, 0, 0), 1);  // runs 1-2 the other way
    ASSERT_EQ(Facet_Add(l, 0, 0, 3, 2, 3, 4, 0, nullptr, 0, 0), 1);  // meets facet 1 on 2-3 only
    SetAllBits(l, FACET_EDGE_SHARED);
    ASSERT_EQ(Facet_SetLayerSharedFlag(l), 1);
    EXPECT_EQ(Bits(l, 0, FACET_EDGE_SHARED), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(Bits(l, 1, FACET_EDGE_SHARED), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(Bits(l, 2, FACET_EDGE_SHARED), (std::vector<int>{1, 0, 0}));
    // Recomputing the shared bits leaves the virtual bits alone and vice versa.
    ASSERT_EQ(Facet_SetLayerVirtualFlag(l), 1);
    EXPECT_EQ(Bits(l, 1, FACET_EDGE_SHARED), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(Bits(l, 1, FACET_EDGE_VIRTUAL), (std::vector<int>{1, 1, 1}));
}

TEST_F(FacetEdgeTest, BusyNodesPushEdgesIntoNeighbourRows)
{
    // A closed fan of eight triangles: the centre has eight distinct edges,
    // twice what its row holds, and every spoke is shared.
    const int spokes = 8;
    Layer* l = LayerWithNodes(0, spokes + 1);
    for (int i = 0; i < spokes; ++i)
        ASSERT_EQ(Facet_Add(l, 0, 0, 3, 0, 1 + i, 1 + (i + 1) % spokes, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(Facet_SetLayerSharedFlag(l), 1);
    for (int i = 0; i < spokes; ++i)
        EXPECT_EQ(Bits(l, i, FACET_EDGE_SHARED), (std::vector<int>{1, 0, 1})) << "facet " << i;
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
}

TEST_F(FacetEdgeTest, TableOverflowWarnsAndKeepsTheBits)
{
    // Ten nodes all joined to each other: 45 edges for 40 slots.
    const int n = 10;
    Layer* l = LayerWithNodes(0, n);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            ASSERT_EQ(Facet_Add(l, 0, 0, 3, a, b, (b + 1) % n == a ? (b + 2) % n : (b + 1) % n, 0, nullptr, 0, 0), 1);
    SetAllBits(l, FACET_EDGE_SHARED);
    EXPECT_EQ(Facet_SetLayerSharedFlag(l), 0);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), LS(26490));
    for (int f = 0; f < l->iNbFacet; ++f)
        EXPECT_EQ(Bits(l, f, FACET_EDGE_SHARED), (std::vector<int>{1, 1, 1}));
}

TEST_F(FacetEdgeTest, BrokenReferencesAreSkipped)
{
    Layer* l = LayerWithNodes(0, 4);
    ASSERT_EQ(Facet_Add(l, 0, 0, 3, 0, 1, 2, 0, nullptr, 0, 0), 1);
    ASSERT_EQ(Facet_Add(l, 0, 0, 3, 2, 1, 3, 0, nullptr, 0, 0), 1);
    l->pFacet[1].iNode[2] = 1000;  // damaged: names no node
    EXPECT_EQ(Facet_SetLayerSharedFlag(l), 1);
    EXPECT_EQ(Facet_SetLayerVirtualFlag(l), 1);
    EXPECT_EQ(Facet_SetVirtualFlags(l, 1), 0);
    EXPECT_EQ(l->pFacet[1].iNode[2], 1000);
    EXPECT_EQ(Bits(l, 0, FACET_EDGE_SHARED), (std::vector<int>{0, 0, 0}));
}

}  // namespace
