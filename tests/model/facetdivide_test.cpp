// Division of facets into convex pieces, refusals that leave the layer
// alone, and the split of facets along plane-cut node marks.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/headless.h"

#include "model/facet.h"
#include "model/facetdivide.h"
#include "model/utils.h"

#include "tests/model/core_fixture.h"

namespace {

using FacetDivideTest = coretest::ModelTest;
using Point = std::array<float, 3>;

// One facet over all the nodes of the layer, in order.
void AddPolygon(Layer* l, int color)
{
    int n = l->iNbNode;
    int32_t* list = nullptr;
    if (n > 4) {
        ALLOCPTR(&list, 0, n * 4);
        for (int i = 0; i < n; ++i)
            list[i] = i;
    }
    ASSERT_EQ(Facet_Add(l, 1, color, n, 0, 1, 2, n > 3 ? 3 : 0, list, 0, 0), 1);
}

// Signed area in the XY plane (positive counter-clockwise).
double Area(const Layer* l, const std::vector<int>& nodes)
{
    double a = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& p = l->pNode[nodes[i]];
        const Node& q = l->pNode[nodes[(i + 1) % nodes.size()]];
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return a / 2;
}

// Each piece convex (no corner turning against the polygon) in the XY plane.
bool Convex(const Layer* l, const std::vector<int>& nodes, double sign)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Node& a = l->pNode[nodes[i]];
        const Node& b = l->pNode[nodes[(i + 1) % nodes.size()]];
        const Node& c = l->pNode[nodes[(i + 2) % nodes.size()]];
        double cross = (static_cast<double>(b.x) - a.x) * (c.y - b.y) - (static_cast<double>(b.y) - a.y) * (c.x - b.x);
        if (cross * sign < -1e-9)
            return false;
    }
    return true;
}

struct DivideCase {
    const char* name;
    std::vector<Point> outline;
    int n;
    int pieces;  // expected count, 0 for any
};

TEST_F(FacetDivideTest, PiecesTileThePolygonWithConvexFacetsOfAtMostN)
{
    const DivideCase cases[] = {
        {"convex hexagon by 4",
         {{2, 0, 0}, {1, 1.7f, 0}, {-1, 1.7f, 0}, {-2, 0, 0}, {-1, -1.7f, 0}, {1, -1.7f, 0}},
         4,
         0},
        {"L shape by 3", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 3, 4},
        {"L shape by 4", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 4, 0},
        {"clockwise L shape", {{0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {0, 0, 0}}, 3, 4},
        {"quad with n 2 as 3", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2, 2},
        {"comb",
         {{0, 0, 0},
          {5, 0, 0},
          {5, 3, 0},
          {4, 3, 0},
          {4, 1, 0},
          {3, 1, 0},
          {3, 3, 0},
          {2, 3, 0},
          {2, 1, 0},
          {1, 1, 0},
          {1, 3, 0},
          {0, 3, 0}},
         4,
         0},
        // The first two corners line up with the centre.
        {"arrow", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}, {2, -1, 0}}, 3, 3},
    };
    int num = 0;
    for (const DivideCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++num;
        Layer* l = LayerWithPoints(num, c.outline);
        AddPolygon(l, 12);
        std::vector<int> all(c.outline.size());
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = static_cast<int>(i);
        double area = Area(l, all);

        ASSERT_EQ(Facet_LayerDivide(l, c.n, 1), 1);
        if (c.pieces) {
            EXPECT_EQ(l->iNbFacet, c.pieces);
        }
        double sum = 0;
        int limit = c.n < 3 ? 3 : c.n;
        for (int f = 0; f < l->iNbFacet; ++f) {
            std::vector<int> nodes = NodeCycle(l, f);
            double a = Area(l, nodes);
            EXPECT_LE(static_cast<int>(nodes.size()), limit);
            EXPECT_GT(a * area, 0) << "piece " << f << " turned over or flat";
            EXPECT_TRUE(Convex(l, nodes, area)) << "piece " << f;
            EXPECT_EQ(l->pFacet[f].iColor, 12);
            EXPECT_FALSE(l->pFacet[f].uFlags & FACET_WORK_MARK);
            sum += a;
        }
        // Same orientation and the same total area: the pieces cover the
        // polygon without overlapping or reaching into a notch.
        EXPECT_NEAR(sum, area, 1e-4);
        EXPECT_EQ(WaitCursor(2), 0);
    }
}

TEST_F(FacetDivideTest, PolygonOutOfAnyAxisPlaneIsDividedInItsOwnPlane)
{
    // An L shape standing in the YZ plane.
    Layer* l = LayerWithPoints(0, {{3, 0, 0}, {3, 2, 0}, {3, 2, 1}, {3, 1, 1}, {3, 1, 2}, {3, 0, 2}});
    AddPolygon(l, 1);
    ASSERT_EQ(Facet_Divide(l, 0, 3), 1);
    EXPECT_EQ(l->iNbFacet, 5);  // the facet itself is the caller's to delete
}

struct RefusalCase {
    const char* name;
    std::vector<Point> outline;
    int n;
};

TEST_F(FacetDivideTest, RefusedFacetsLeaveTheLayerAsItWas)
{
    const RefusalCase cases[] = {
        {"n at the node count", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 4},
        {"n above the node count", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 40},
        {"two nodes at one spot", {{0, 0, 0}, {1, 0, 0}, {1, 0.00005f, 0}, {1, 1, 0}, {0, 1, 0}}, 3},
        {"spike", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {3, 1, 0}, {1, 1, 0}, {0, 1, 0}}, 3},
        // Out along (1, 2) and half way back: the turn falls a hair short of 4.
        {"spike at an angle", {{0, 0, 0}, {6, 0, 0}, {6, 4, 0}, {7, 6, 0}, {6.5f, 5, 0}, {4, 6, 0}, {0, 6, 0}}, 3},
        {"all on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, 3},
        {"crossed outline", {{0, 0, 0}, {2, 2, 0}, {4, 0, 0}, {4, 2, 0}, {2, 0, 0}, {0, 2, 0}}, 3},
        {"not a number", {{0, 0, 0}, {1, 0, 0}, {NAN, 1, 0}, {0.5f, 2, 0}, {0, 1, 0}}, 3},
    };
    int num = 0;
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++num;
        Layer* l = LayerWithPoints(num, c.outline);
        AddPolygon(l, 3);
        std::vector<int> before = NodeCycle(l, 0);
        EXPECT_EQ(Facet_Divide(l, 0, c.n), 0);
        EXPECT_EQ(Facet_LayerDivide(l, c.n, 0), 0);
        ASSERT_EQ(l->iNbFacet, 1);
        EXPECT_EQ(NodeCycle(l, 0), before);
    }
    EXPECT_EQ(Facet_Divide(nullptr, 0, 3), 0);
    EXPECT_EQ(Facet_Divide(Layer_GetPtr(1), 5, 3), 0);
}

TEST_F(FacetDivideTest, CommandDividesOnlySelectedFacetsOfUnlockedLayers)
{
    Layer* l = LayerWithPoints(0, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}});
    AddPolygon(l, 1);
    AddPolygon(l, 2);
    ALLOCPTR(&l->pFacetSelection, 0, 4);
    l->pFacetSelection[0] = 1;
    l->iNbFacetSelection = 1;
    EXPECT_EQ(Facet_DivideSelected(4), 1);
    EXPECT_EQ(l->iNbFacetSelection, 0);
    ASSERT_GE(l->iNbFacet, 3);
    EXPECT_EQ(Facet_GetNbNode(&l->pFacet[0]), 6);  // the unselected facet stays whole
    for (int f = 1; f < l->iNbFacet; ++f)
        EXPECT_EQ(l->pFacet[f].iColor, 2);
}

TEST_F(FacetDivideTest, CleanNodeCycleDropsRepeatsAndExcursions)
{
    struct Case {
        std::vector<int32_t> in, out;
    };
    const Case cases[] = {
        {{1, 1, 2, 3}, {1, 2, 3}},
        {{1, 2, 3, 1}, {1, 2, 3}},
        {{1, 2, 5, 2, 3}, {1, 2, 3}},
        {{9, 1, 2, 3, 1}, {1, 2, 3}},        // excursion over the end of the list
        {{1, 2, 5, 6, 5, 2, 3}, {1, 2, 3}},  // nested excursions, two passes
        {{4, 4, 4}, {4}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> list = c.in;
        int count = static_cast<int>(list.size());
        Facet_CleanNodeCycle(list.data(), &count);
        list.resize(count);
        EXPECT_EQ(list, c.out);
    }
}

class FacetSplitTest : public FacetDivideTest {
  protected:
    Layer* Marked(int nbNode, std::initializer_list<int32_t> marks)
    {
        Layer* l = LayerWithNodes(0, nbNode);
        ALLOCPTR(&l->pNodeMark, 0, nbNode * 4);
        int i = 0;
        for (int32_t m : marks)
            l->pNodeMark[i++] = m;
        return l;
    }
};

TEST_F(FacetSplitTest, MarkedFacetIsSplitInTwoWithCutSegments)
{
    // A square cut through its middle: 4 and 5 on the cut, kept on the plus
    // side, with their twins 6 and 7 on the minus side.
    Layer* l = Marked(8, {3, 3, 2, 2, 7, 7, 6, 6});
    ASSERT_EQ(Facet_Add(l, 1, 9, 8, 0, 0, 0, 0, NodeList({0, 1, 4, 6, 2, 3, 7, 5}), 0, 0), 1);
    const int facets[] = {0};
    Facet_SplitFacetsInSelection(l, facets, 1);
    ASSERT_EQ(l->iNbFacet, 2);
    EXPECT_EQ(NodeCycle(l, 0), (std::vector<int>{0, 1, 4, 5}));
    EXPECT_EQ(l->pFacet[0].uFlags & (FACET_OWN_LIST | FACET_TRIANGLE), 0);
    EXPECT_EQ(NodeCycle(l, 1), (std::vector<int>{6, 2, 3, 7}));
    EXPECT_EQ(l->pFacet[1].iColor, 9);
    ASSERT_EQ(l->iNbVector, 2);
    EXPECT_GE(Vector_Find(l, 4, 5), 0);
    EXPECT_GE(Vector_Find(l, 6, 7), 0);

    // Splitting again along the same marks adds no second segment.
    const int again[] = {0, 1};
    Facet_SplitFacetsInSelection(l, again, 2);
    EXPECT_EQ(l->iNbVector, 2);
    EXPECT_EQ(l->iNbFacet, 2);
}

TEST_F(FacetSplitTest, HalvesOfFewerThanThreeNodesLeaveTheFacet)
{
    Layer* l = Marked(4, {3, 3, 2, 2});
    ASSERT_EQ(Facet_Add(l, 0, 0, 4, 0, 1, 2, 3, nullptr, 0, 0), 1);
    const int facets[] = {0};
    Facet_SplitFacetsInSelection(l, facets, 1);
    EXPECT_EQ(l->iNbFacet, 1);
    EXPECT_EQ(NodeCycle(l, 0), (std::vector<int>{0, 1, 2, 3}));

    // Only the minus half has three nodes: it becomes the facet.
    l->pNodeMark[1] = 1;
    Facet_SplitFacetsInSelection(l, facets, 1);
    EXPECT_EQ(l->iNbFacet, 1);
    EXPECT_EQ(NodeCycle(l, 0), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(l->pFacet[0].uFlags & FACET_TRIANGLE);
}

TEST_F(FacetSplitTest, UnknownMarkIsReportedAndTheNodeLeftOut)
{
    Layer* l = Marked(5, {3, 3, 3, 2, 5});
    ASSERT_EQ(Facet_Add(l, 0, 0, 5, 0, 0, 0, 0, NodeList({0, 1, 2, 3, 4}), 0, 0), 1);
    const int facets[] = {0};
    Facet_SplitFacetsInSelection(l, facets, 1);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), "Bad Node Mark - Facet_SplitFacetsList");
    EXPECT_EQ(NodeCycle(l, 0), (std::vector<int>{0, 1, 2}));

    // Without marks nothing happens.
    ALLOCPTR(&l->pNodeMark, 0, 0);
    ASSERT_EQ(Facet_Add(l, 0, 0, 4, 0, 1, 2, 3, nullptr, 0, 0), 1);
    const int second[] = {1};
    Facet_SplitFacetsInSelection(l, second, 1);
    EXPECT_EQ(NodeCycle(l, 1), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
