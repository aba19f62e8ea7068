// Coplanar facet merge: across virtual or real edges, tolerance, chains of
// common edges, refusals (rings, bad topology, locked layers), the selection
// afterwards and the segments along facet edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "model/facet.h"
#include "model/facetmerge.h"
#include "model/utils.h"

#include "tests/model/core_fixture.h"

namespace {

using Point = std::array<float, 3>;

// Builds small layers with a known node order, merges their facets and checks what is left: facet
// counts, node cycles, colours, segments and selections. The order in which nodes are given
// matters, because two facets merge across a common edge when they run it in opposite directions.
// The selection form of the merge works from each layer's facet selection, so that list has to be
// filled before the call. It also visits every layer with a selection, which is why cases inside
// one test each use a layer of their own.
class FacetMergeTest : public coretest::ModelTest {
  protected:
    // Needs at least three nodes, since the first three are read without a check. A fourth is
    // passed as its own argument, with 0 as filler for a triangle, and from five nodes on the
    // whole list goes in as well. A failed assertion returns from this helper alone, so the
    // calling test runs on.
    static void AddFacet(Layer* l, int color, std::initializer_list<int> nodes)
    {
        std::vector<int> v(nodes);
        int n = static_cast<int>(v.size());
        ASSERT_EQ(
            Facet_Add(l, 1, color, n, v[0], v[1], v[2], n > 3 ? v[3] : 0, n > 4 ? NodeList(nodes) : nullptr, 0, 0), 1);
    }
    static void SelectAllFacets(Layer* l)
    {
        // The size is in bytes, four per index. Facets added after this call are not in the list.
        ALLOCPTR(&l->pFacetSelection, 0, l->iNbFacet * 4);
        for (int f = 0; f < l->iNbFacet; ++f)
            l->pFacetSelection[f] = f;
        l->iNbFacetSelection = l->iNbFacet;
    }
    // The node cycle of a facet, rotated to start at its least node.
    static std::vector<int> Cycle(const Layer* l, int f)
    {
        std::vector<int> out = NodeCycle(l, f);
        // Rotating keeps the running direction: 2,3,0,1 becomes 0,1,2,3, but the reversed 3,2,1,0
        // becomes 0,3,2,1 and still differs.
        std::rotate(out.begin(), std::min_element(out.begin(), out.end()), out.end());
        return out;
    }
    // A unit square cut along 0-2 into two triangles running the same way.
    static Layer* TwoTriangles(int num)
    {
        Layer* l = LayerWithPoints(num, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        // This triangle closes with 2 -> 0 while the next one starts with 0 -> 2, the opposite
        // runs a merge needs. The colours 5 and 7 tell later which record survived.
        AddFacet(l, 5, {0, 1, 2});
        AddFacet(l, 7, {0, 2, 3});
        SelectAllFacets(l);
        return l;
    }
};

TEST_F(FacetMergeTest, TwoTrianglesAcrossAVirtualEdgeBecomeOneQuad)
{
    Layer* l = TwoTriangles(0);
    FacetMerge_MergeFacetsOfSelection(1, 0, 1e-9, 1);
    ASSERT_EQ(l->iNbFacet, 1);
    EXPECT_EQ(Cycle(l, 0), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(l->pFacet[0].iColor, 7);  // the triangle running 0 -> 2 keeps its record
    EXPECT_EQ(l->pFacet[0].uFlags & (FACET_TRIANGLE | FACET_OWN_LIST), 0);
    EXPECT_TRUE(l->uFlags & LAYER_FACETS_CHANGED);
    EXPECT_EQ(l->iNbNode, 4);
    EXPECT_EQ(WaitCursor(2), 0);
}

TEST_F(FacetMergeTest, SegmentOnTheCommonEdgeFollowsTheSettings)
{
    struct Case {
        int virtualOnly, commonToVirtual;
        int facets, segments;
    };
    const Case cases[] = {
        {1, 0, 2, 1},  // a real edge stops the merge
        {0, 0, 1, 1},  // merged, the segment stays
        {1, 1, 1, 0},  // the edge is made virtual: segment gone, merged
        {0, 1, 1, 0},
    };
    int num = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "V " << c.virtualOnly << " C " << c.commonToVirtual);
        Layer* l = TwoTriangles(num++);
        ASSERT_GE(Vector_Add(l, 2, 0, 0, nullptr, 0, 0), 0);
        ASSERT_GE(Vector_Add(l, 0, 1, 0, nullptr, 0, 0), 0);  // an outer edge: never touched
        FacetMerge_MergeFacetsOfSelection(c.virtualOnly, c.commonToVirtual, 1e-9, 0);
        EXPECT_EQ(l->iNbFacet, c.facets);
        // The extra 1 is the outer segment 0-1; the table counts the diagonal alone.
        EXPECT_EQ(l->iNbVector, c.segments + 1);
        EXPECT_GE(Vector_Find(l, 0, 1), 0);
    }
}

TEST_F(FacetMergeTest, ToleranceDecidesForSlightlyBentNeighbours)
{
    const float lift = std::tan(1.0f * 3.14159265f / 180.0f);  // node 3 one degree out of the plane
    struct Case {
        double tolerance;
        int facets;
    };
    const Case cases[] = {{0.1, 1}, {1e-9, 2}};
    int num = 0;
    for (const Case& c : cases) {
        // Before scaling, the normals are (0, 0, 1) and about (0.017, -0.017, 1). As unit vectors
        // they lie roughly 0.025 apart, between the two tolerances, so the first case merges and
        // the second does not.
        Layer* l = LayerWithPoints(num++, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, lift}});
        AddFacet(l, 1, {0, 1, 2});
        AddFacet(l, 1, {0, 2, 3});
        SelectAllFacets(l);
        FacetMerge_MergeFacetsOfSelection(1, 0, c.tolerance, 0);
        EXPECT_EQ(l->iNbFacet, c.facets) << c.tolerance;
    }
}

TEST_F(FacetMergeTest, FanAroundACentreBecomesItsRim)
{
    const int rim = 6;
    std::vector<Point> points = {{0, 0, 0}};
    for (int i = 0; i < rim; ++i)
        points.push_back({std::cos(i * 6.2831853f / rim), std::sin(i * 6.2831853f / rim), 0});
    Layer* l = LayerWithPoints(0, points);
    // The modulo closes the fan: the last triangle is 0, 6, 1.
    for (int i = 0; i < rim; ++i)
        AddFacet(l, 3, {0, 1 + i, 1 + (i + 1) % rim});
    SelectAllFacets(l);
    // Once two pieces are left, they share two spokes that meet at node 0. The centre is then an
    // inner node of their common chain and drops out of the outline.
    FacetMerge_MergeFacetsOfSelection(1, 0, 1e-9, 1);
    ASSERT_EQ(l->iNbFacet, 1);
    EXPECT_EQ(Cycle(l, 0), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(l->pFacet[0].uFlags & FACET_OWN_LIST);
    EXPECT_EQ(l->iNbNode, rim + 1);  // the centre stays, without facets
}

TEST_F(FacetMergeTest, ChainOfCommonEdgesDropsItsInnerNodes)
{
    // Two quads meeting along 1-4-5: node 4 sits on their common boundary.
    Layer* l = LayerWithPoints(0, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {1, 1, 0}, {2, 0, 0}, {2, 2, 0}});
    // Remap to readable names: 0 (0,0), 1 (1,0), 2 (1,2), 3 (0,2), 4 (1,1), 5 (2,0), 6 (2,2).
    AddFacet(l, 1, {0, 1, 4, 2, 3});
    // Facet 0 runs 1 -> 4 -> 2, and this one runs 2 -> 4 -> 1, the last step being its closing
    // edge. Both edges must be taken as one chain.
    AddFacet(l, 2, {1, 5, 6, 2, 4});
    SelectAllFacets(l);
    FacetMerge_MergeFacetsOfSelection(1, 0, 1e-9, 0);
    ASSERT_EQ(l->iNbFacet, 1);
    // Node 4 goes because it is inside the chain. Node 1 stays, although it lies on the straight
    // line from 0 to 5.
    EXPECT_EQ(Cycle(l, 0), (std::vector<int>{0, 1, 5, 6, 2, 3}));
}

TEST_F(FacetMergeTest, RefusedPairsAreLeftAlone)
{
    {
        SCOPED_TRACE("a ring: two separate common edges");
        Layer* l = LayerWithPoints(0, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, -2, 0}, {-1, 3, 0}});
        AddFacet(l, 1, {0, 1, 2, 3});
        // Shares 1-2 and 3-0 with the square but not the edges between them. Joining the two would
        // leave separate boundaries, one through 0, 1, 4 and one through 2, 3, 5, which a single
        // node cycle cannot describe.
        AddFacet(l, 2, {2, 1, 4, 0, 3, 5});
        SelectAllFacets(l);
        FacetMerge_MergeFacetsOfSelection(0, 0, 1e-9, 0);
        ASSERT_EQ(l->iNbFacet, 2);
        EXPECT_EQ(Cycle(l, 0), (std::vector<int>{0, 1, 2, 3}));
    }
    {
        SCOPED_TRACE("two facets running their common edge the same way");
        Layer* l = TwoTriangles(1);
        // Turns 0, 2, 3 around, so that both triangles now run the diagonal from 2 to 0.
        Facet_Invert(l, 1);
        FacetMerge_MergeFacetsOfSelection(1, 0, 1e-9, 1);
        ASSERT_EQ(l->iNbFacet, 2);
        EXPECT_EQ(Cycle(l, 0), (std::vector<int>{0, 1, 2}));
    }
    {
        SCOPED_TRACE("facets sharing their whole outline");
        Layer* l = LayerWithPoints(2, {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}});
        AddFacet(l, 1, {0, 1, 2});
        // Runs all three edges of the first triangle backwards, so removing the common edges would
        // leave no outline at all.
        AddFacet(l, 1, {1, 0, 2});
        SelectAllFacets(l);
        FacetMerge_MergeFacetsOfSelection(0, 0, 1e-9, 0);
        EXPECT_EQ(l->iNbFacet, 2);
    }
    {
        SCOPED_TRACE("a locked layer");
        Layer* l = TwoTriangles(3);
        l->uFlags |= LAYER_LOCKED_TEMP;
        FacetMerge_MergeFacetsOfSelection(1, 0, 1e-9, 1);
        FacetMerge_MergeFacetsOfLayer(l, 1, 0, 1e-9, 1);
        EXPECT_EQ(l->iNbFacet, 2);
    }
}

TEST_F(FacetMergeTest, LayerMergeTakesEveryFacetAndSelectionFollowsTheNodes)
{
    Layer* l = TwoTriangles(0);
    // Emptying the selection shows that the layer form takes its facets from the layer itself.
    ALLOCPTR(&l->pFacetSelection, 0, 0);
    l->iNbFacetSelection = 0;
    FacetMerge_MergeFacetsOfLayer(l, 1, 0, 1e-9, 0);
    EXPECT_EQ(l->iNbFacet, 1);

    // Every layer with a selection takes part, not only the first one.
    Layer* first = TwoTriangles(2);
    Layer* second = TwoTriangles(3);
    FacetMerge_MergeFacetsOfSelection(1, 0, 1e-9, 0);
    EXPECT_EQ(first->iNbFacet, 1);
    EXPECT_EQ(second->iNbFacet, 1);

    Layer* s = TwoTriangles(1);
    AddFacet(s, 1, {1, 2, 3});  // unselected: takes no part
    // Selects nodes only; the facet list still holds 0 and 1, so the merge input is unchanged. The
    // nodes matter afterwards, when the facet selection is rebuilt from them.
    Select(s, {0, 1, 2, 3});
    FacetMerge_MergeFacetsOfSelection(1, 0, 1e-9, 0);
    ASSERT_EQ(s->iNbFacet, 2);
    // The selection is rebuilt from the selected nodes: both facets now.
    std::vector<int> sel(s->pFacetSelection, s->pFacetSelection + s->iNbFacetSelection);
    std::sort(sel.begin(), sel.end());
    EXPECT_EQ(sel, (std::vector<int>{0, 1}));
}

TEST_F(FacetMergeTest, NormalInDoublePrecision)
{
    Layer* l = LayerWithPoints(0, {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {1, 0, 4}, {0, 0, 3}, {5, 5, 5}});
    AddFacet(l, 1, {0, 1, 2, 3, 4});
    AddFacet(l, 1, {0, 2, 1});
    AddFacet(l, 1, {0, 1, 0});  // flat: no direction at all
    double x, y, z;
    // The outline lies in the plane y = 0. Its first two edges from node 0 are (2, 0, 0) and (2,
    // 0, 3), whose cross product (0, -6, 0) points to -y; the result is scaled to length 1. Facet
    // 1 runs the other way and gives +y.
    FacetMerge_CalculDNormale(l, 0, &x, &y, &z);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, -1, 1e-12);
    EXPECT_NEAR(z, 0, 1e-12);
    FacetMerge_CalculDNormale(l, 1, &x, &y, &z);
    EXPECT_NEAR(y, 1, 1e-12);
    FacetMerge_CalculDNormale(l, 2, &x, &y, &z);
    EXPECT_EQ(x * x + y * y + z * z, 0.0);
    // The layer has three facets, so index 9 names none; the expected result is the zero vector,
    // as for the flat facet.
    FacetMerge_CalculDNormale(l, 9, &x, &y, &z);
    EXPECT_EQ(x * x + y * y + z * z, 0.0);
}

TEST_F(FacetMergeTest, VectorizeAddsTheMissingEdgeSegmentsOnce)
{
    Layer* l = TwoTriangles(0);
    ASSERT_GE(Vector_Add(l, 0, 1, 0, nullptr, 0, 0), 0);
    FacetMerge_VectorizeEdges();
    // Two triangles have six edges, but the diagonal counts once, which leaves five. Segment 0-1
    // already exists, so four are added.
    EXPECT_EQ(l->iNbVector, 5);
    for (auto [a, b] : {std::pair{0, 1}, {1, 2}, {2, 3}, {0, 3}, {0, 2}})
        EXPECT_GE(Vector_Find(l, a, b), 0) << a << "-" << b;
    FacetMerge_VectorizeEdges();
    EXPECT_EQ(l->iNbVector, 5);
}

}  // namespace
