// Triangulation of a layer's nodes: the facets it makes, the facets it
// replaces, and the inputs it refuses without touching the layer.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "model/random.h"
#include "model/vector.h"

#include "tools/delaunay.h"

#include "tests/model/core_fixture.h"

namespace {

using coretest::ModelTest;

// Fixture for the triangulation tests, which build a small layer, triangulate it and then judge
// the result by geometry. The exact choice of facets can depend on the random generator, so the
// static helpers measure signed area, test circumcircles for stray nodes and compare facet sides
// with the layer's segments. They read the layer's arrays directly and never change them.
class DelaunayTest : public ModelTest {
  protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // Seeded after the base set-up, so each test starts from the same random sequence whatever
        // ran before it.
        Random_Seed(7);
    }

    // Signed area of facet f in the (x, y) plane.
    static double Area(const Layer* layer, int f)
    {
        // Half the cross product of the two sides leaving the first corner: (0,0), (1,0), (0,1)
        // gives 0.5, and the reverse order gives -0.5. Only the first three corners are read, so
        // the facet needs at least three nodes.
        auto c = NodeCycle(layer, f);
        const Node& a = layer->pNode[c[0]];
        const Node& b = layer->pNode[c[1]];
        const Node& d = layer->pNode[c[2]];
        return 0.5 * ((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x));
    }

    // Every side of every facet once as a segment of the layer, nothing else.
    static void ExpectSidesOnceAsSegments(const Layer* layer)
    {
        // std::minmax puts the smaller node first, so the side 0-1 of one facet and 1-0 of its
        // neighbour become a single entry.
        std::set<std::pair<int, int>> sides, segments;
        for (int f = 0; f < layer->iNbFacet; ++f) {
            auto c = NodeCycle(layer, f);
            for (size_t k = 0; k < c.size(); ++k)
                sides.insert(std::minmax(c[k], c[(k + 1) % c.size()]));
        }
        for (int i = 0; i < layer->iNbVector; ++i)
            segments.insert(std::minmax(layer->pVector[i].a, layer->pVector[i].b));
        EXPECT_EQ(segments, sides);
        // The sets alone would hide a duplicate: segments 0-1 and 1-0 make one entry but count as
        // two in iNbVector.
        EXPECT_EQ(size_t(layer->iNbVector), sides.size());
    }

    // Every facet a counter-clockwise triangle of three distinct nodes, no
    // circumcircle holding another node, and together covering `area`.
    static void ExpectDelaunay(const Layer* layer, double area)
    {
        double total = 0;
        for (int f = 0; f < layer->iNbFacet; ++f) {
            SCOPED_TRACE(f);
            auto c = NodeCycle(layer, f);
            // Must hold before the third corner is read. A failed ASSERT leaves only this helper,
            // and the calling test carries on.
            ASSERT_EQ(c.size(), 3u);
            EXPECT_EQ(std::set<int>(c.begin(), c.end()).size(), 3u);
            double s = Area(layer, f);
            EXPECT_GT(s, 0);
            total += s;
            const Node& a = layer->pNode[c[0]];
            const Node& b = layer->pNode[c[1]];
            const Node& d = layer->pNode[c[2]];
            for (int i = 0; i < layer->iNbNode; ++i) {
                if (i == c[0] || i == c[1] || i == c[2])
                    continue;
                const Node& q = layer->pNode[i];
                // Corners are taken relative to the tested node, which reduces the in-circle test
                // to a 3 by 3 determinant.
                double ax = a.x - q.x, ay = a.y - q.y, bx = b.x - q.x, by = b.y - q.y, dx = d.x - q.x, dy = d.y - q.y;
                // Positive when q is inside the circle, provided the facet is counter-clockwise.
                // For (0,0), (1,0), (0,1), the point (0.5,0.5) gives 0.5, and (1,1), which is on
                // the circle, gives 0.
                double det = (ax * ax + ay * ay) * (bx * dy - by * dx) - (bx * bx + by * by) * (ax * dy - ay * dx) +
                             (dx * dx + dy * dy) * (ax * by - ay * bx);
                // The small positive bound lets nodes lying exactly on the circle pass, such as
                // the fourth corner of a grid cell.
                EXPECT_LT(det, 1e-3) << "node " << i << " inside the circle";
            }
        }
        // Also catches a layer without facets, for which the loop above checks nothing and the
        // total stays 0.
        EXPECT_NEAR(total, area, 1e-3 * area);
    }
};

TEST_F(DelaunayTest, GridCoversItsHullWithEmptyCircles)
{
    Layer* l = Layer_Create(1, 0);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j)
            Node_Add(l, float(i * 100), float(j * 100), float(i + j), NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // After the layer come the two axes to project on, the flag that asks for segments and the
    // colour given to the new facets.
    ASSERT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 0, 5), DELAUNAY_OK);
    // 30 points, 18 on the hull: 2 * 30 - 2 - 18 triangles.
    EXPECT_EQ(l->iNbFacet, 40);
    EXPECT_EQ(l->iNbVector, 0);
    ExpectDelaunay(l, 500.0 * 400.0);
    EXPECT_EQ(l->pFacet[0].iColor, 5);
}

TEST_F(DelaunayTest, RandomCloudIsDelaunayAndKeepsEveryNode)
{
    Layer* l = Layer_Create(1, 0);
    for (int i = 0; i < 200; ++i)
        Node_Add(l, Random_Float() * 1000.0f, Random_Float() * 1000.0f, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE,
                 0);
    ASSERT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 0, 0), DELAUNAY_OK);
    std::set<int> used;
    for (int f = 0; f < l->iNbFacet; ++f)
        for (int node : NodeCycle(l, f))
            used.insert(node);
    // Expects 200 distinct positions, because a node that coincides with another in the plane
    // would be left out.
    EXPECT_EQ(used.size(), 200u);
    double area = 0;
    for (int f = 0; f < l->iNbFacet; ++f)
        area += Area(l, f);
    ExpectDelaunay(l, area);
}

TEST_F(DelaunayTest, CocircularSquareGivesTwoFacetsWhicheverDiagonal)
{
    // The four corners share one circle, so either diagonal is valid and the seed may change which
    // one comes out. Only the facet count and the total area are therefore checked.
    for (int seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        Random_Seed(uint64_t(seed));
        Layer* l = LayerWithPoints(seed, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        ASSERT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 0, 0), DELAUNAY_OK);
        ASSERT_EQ(l->iNbFacet, 2);
        EXPECT_NEAR(Area(l, 0) + Area(l, 1), 1.0, 1e-6);
    }
}

TEST_F(DelaunayTest, ProjectsOnTheChosenPlane)
{
    // A triangle standing in the (y, z) plane is flat when seen along z.
    Layer* l = LayerWithPoints(1, {{0, 0, 0}, {0, 1, 0}, {0, 0.5f, 1}});
    // With x and y kept, the points become (0,0), (0,1) and (0,0.5), all on one line. With y and z
    // they become (0,0), (1,0) and (0.5,1), a proper triangle.
    EXPECT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 0, 0), DELAUNAY_COLLINEAR);
    ASSERT_EQ(Delaunay_TriangulateLayer(l, 1, 2, 0, 0), DELAUNAY_OK);
    ASSERT_EQ(l->iNbFacet, 1);
    // Counter-clockwise in (y, z), whichever node comes first.
    auto c = NodeCycle(l, 0);
    // Turning the cycle keeps its direction: 1, 2, 0 becomes 0, 1, 2, while a clockwise 0, 2, 1
    // stays different and fails.
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    EXPECT_EQ(c, (std::vector<int>{0, 1, 2}));
}

TEST_F(DelaunayTest, SegmentsOnRequestReuseExistingOnes)
{
    Layer* l = LayerWithPoints(1, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 0.8f, 0}});
    // One hull side exists beforehand. If the triangulation added it again, the layer would end
    // with nine segments instead of eight.
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    ASSERT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 1, 0), DELAUNAY_OK);
    EXPECT_EQ(l->iNbFacet, 4);
    // 4 hull sides and 4 spokes, the existing one among them.
    EXPECT_EQ(l->iNbVector, 8);
    for (int f = 0; f < l->iNbFacet; ++f) {
        auto c = NodeCycle(l, f);
        // Two neighbouring counter-clockwise facets walk their shared side in opposite directions,
        // so the lookup has to find a segment whichever end is given first.
        for (int k = 0; k < 3; ++k)
            EXPECT_GE(Vector_Find(l, c[size_t(k)], c[size_t((k + 1) % 3)]), 0);
    }
}

TEST_F(DelaunayTest, WithoutSelectionEveryFacetIsReplaced)
{
    Layer* l = LayerWithPoints(1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 0}});
    // These two facets also cover the hull, but node 2 lies inside the circle through 0, 1 and 3.
    // Keeping them would give the right count and still fail the circle check; adding to them
    // would give four facets.
    Facet_Add(l, 1, 0, 3, 0, 1, 3, NODE_NONE, nullptr, 0, 0);
    Facet_Add(l, 1, 0, 3, 1, 2, 3, NODE_NONE, nullptr, 0, 0);
    ASSERT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 0, 0), DELAUNAY_OK);
    EXPECT_EQ(l->iNbFacet, 2);
    // The area is summed as if split along 0-3. The Delaunay split runs along 1-2 instead, with
    // areas 0.5 and 4.5, which make the same total of 5.
    ExpectDelaunay(l, 0.5 * 5 + 0.5 * 5);
}

TEST_F(DelaunayTest, SelectionReplacesOnlyTheFacetsOfSelectedNodes)
{
    Layer* l = LayerWithPoints(1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 10, 0}, {11, 10, 0}, {10, 11, 0}, {1, 1, 0}});
    Facet_Add(l, 1, 0, 3, 3, 4, 5, NODE_NONE, nullptr, 0, 0);  // untouched: no selected node
    Facet_Add(l, 1, 0, 3, 0, 1, 2, NODE_NONE, nullptr, 0, 0);  // loses its selected nodes
    Select(l, {0, 1, 6});
    ASSERT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 0, 0), DELAUNAY_OK);
    // The old facet 0, 1, 2 must go although node 2 is not selected. The untouched facet stays
    // first and the new one follows it.
    ASSERT_EQ(l->iNbFacet, 2);
    EXPECT_EQ(NodeCycle(l, 0), (std::vector<int>{3, 4, 5}));
    auto c = NodeCycle(l, 1);
    // Compared as a set because the starting corner is free; the area check below covers the
    // direction.
    EXPECT_EQ(std::set<int>(c.begin(), c.end()), (std::set<int>{0, 1, 6}));
    EXPECT_GT(Area(l, 1), 0);
}

TEST_F(DelaunayTest, CoincidentPositionsKeepOneNodeAndCountTheOthers)
{
    // Nodes 3 and 4 stand over node 1 in the plane, node 6 over node 0 at
    // minus zero; node 2 is selected twice.
    Layer* l = LayerWithPoints(1, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 3}, {1, 0, 5}, {1, 1, 0}, {-0.0f, 0, 2}});
    // Starts at a value no count can have, so the check also shows that the call wrote it.
    int leftOut = -1;
    ASSERT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 0, 0, &leftOut), DELAUNAY_OK);
    // Nodes 3, 4 and 6 are left out and the lower-numbered nodes 1 and 0 stand for them. Minus
    // zero equals zero as a number but has different bits, so positions must not be told apart by
    // their raw bytes.
    EXPECT_EQ(leftOut, 3);
    ASSERT_EQ(l->iNbFacet, 2);
    std::set<int> used;
    for (int f = 0; f < l->iNbFacet; ++f) {
        EXPECT_GT(Area(l, f), 0);
        for (int node : NodeCycle(l, f))
            used.insert(node);
    }
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 5}));
    // Five selection entries name four nodes, so the repeated node 2 counts as one left out. The
    // facets of the first run are replaced, which keeps the count at two.
    Select(l, {0, 1, 2, 2, 5});
    ASSERT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 0, 0, &leftOut), DELAUNAY_OK);
    EXPECT_EQ(leftOut, 1);
    EXPECT_EQ(l->iNbFacet, 2);
}

TEST_F(DelaunayTest, GridOfUnitSpacingGivesNoFlatFacetNearOrFarFromTheOrigin)
{
    // 400 points, 76 on the hull's straight sides: 2 * 400 - 76 - 2.
    for (float origin : {0.0f, 100000.0f}) {
        SCOPED_TRACE(origin);
        Layer* l = Layer_Create(origin == 0.0f ? 1 : 2, 0);
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j)
                Node_Add(l, origin + float(i), origin + float(j), 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        ASSERT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 1, 0), DELAUNAY_OK);
        // Two facets for each of the 19 by 19 cells: 2 * 361 = 722. Whole numbers near 100000 are
        // exact in a float, so the far grid has the same shape as the near one.
        EXPECT_EQ(l->iNbFacet, 722);
        // The slivers along the straight sides are dropped, not their neighbours' sides.
        ExpectSidesOnceAsSegments(l);
        double total = 0;
        for (int f = 0; f < l->iNbFacet; ++f) {
            const double s = Area(l, f);
            // Half a unit cell measures 0.5, so this bound rejects any sliver with room to spare.
            EXPECT_GT(s, 0.25) << f;
            total += s;
        }
        EXPECT_NEAR(total, 19.0 * 19.0, 1e-6);
    }
}

TEST_F(DelaunayTest, LargeRandomCloudIsLocallyDelaunayWithTheEulerCount)
{
    const int n = 10000;
    std::vector<std::array<double, 2>> p;
    Layer* l = Layer_Create(1, 0);
    for (int i = 0; i < n; ++i) {
        // Rounded to float before use, so the reference points in p are exactly the coordinates
        // handed to the nodes.
        const float x = Random_Float() * 1000.0f, y = Random_Float() * 1000.0f;
        Node_Add(l, x, y, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        p.push_back({x, y});
    }
    ASSERT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 0, 0), DELAUNAY_OK);
    // Hull size by the monotone chain.
    std::vector<std::array<double, 2>> s = p;
    // The chain below needs the points ordered by x, then by y.
    std::sort(s.begin(), s.end());
    auto cross = [](const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    // Each pass pushes a point at most once, so twice the point count is always enough room.
    std::vector<std::array<double, 2>> hull(2 * s.size());
    size_t k = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Drops the last point unless it makes a strict left turn. For (0,0), (1,0), (2,0) the
        // cross product is 0 and the middle point goes, so only true corners are counted.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], s[i]) <= 0)
            --k;
        hull[k++] = s[i];
    }
    // Walks back from the second-last point to build the upper chain. The limit t keeps this pass
    // from popping points of the finished lower chain.
    for (size_t i = s.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], s[i - 1]) <= 0)
            --k;
        hull[k++] = s[i - 1];
    }
    // The upper pass ends by pushing the first point again, hence one less.
    const int h = int(k) - 1;
    // Euler's formula for n distinct points with h of them on the hull. A plain square has n = 4
    // and h = 4, which gives 2 facets.
    ASSERT_EQ(l->iNbFacet, 2 * n - h - 2);
    // Every facet counter-clockwise; across every inner edge the far corner
    // lies outside the circle, which makes every circle empty.
    std::map<std::pair<int, int>, int> opposite;  // directed edge -> corner facing it
    // A facet 4, 7, 9 stores 4-7 facing 9, 7-9 facing 4 and 9-4 facing 7. Its counter-clockwise
    // neighbour stores the shared edge reversed, so looking up the reversed edge finds the
    // neighbour's far corner.
    for (int f = 0; f < l->iNbFacet; ++f) {
        auto c = NodeCycle(l, f);
        ASSERT_GT(Area(l, f), 0) << f;
        for (int e = 0; e < 3; ++e)
            opposite[{c[size_t(e)], c[size_t((e + 1) % 3)]}] = c[size_t((e + 2) % 3)];
    }
    int inner = 0;
    for (const auto& [edge, corner] : opposite) {
        auto other = opposite.find({edge.second, edge.first});
        // An edge without its reverse belongs to one facet only, so it is on the hull and has no
        // far corner to test.
        if (other == opposite.end())
            continue;
        ++inner;
        const auto &a = p[size_t(edge.first)], &b = p[size_t(edge.second)], &c = p[size_t(corner)],
                   &d = p[size_t(other->second)];
        const double ax = a[0] - d[0], ay = a[1] - d[1], bx = b[0] - d[0], by = b[1] - d[1], cx = c[0] - d[0],
                     cy = c[1] - d[1];
        const double det = (ax * ax + ay * ay) * (bx * cy - by * cx) - (bx * bx + by * by) * (ax * cy - ay * cx) +
                           (cx * cx + cy * cy) * (ax * by - ay * bx);
        // The same sum as the determinant with every product made positive. It gives the scale of
        // the rounding error, so the tolerance below follows the size of the triangles.
        const double perm = (ax * ax + ay * ay) * (std::fabs(bx * cy) + std::fabs(by * cx)) +
                            (bx * bx + by * by) * (std::fabs(ax * cy) + std::fabs(ay * cx)) +
                            (cx * cx + cy * cy) * (std::fabs(ax * by) + std::fabs(ay * bx));
        EXPECT_LE(det, 1e-12 * perm) << edge.first << "-" << edge.second;
    }
    // There are 3n - h - 3 edges, of which h are on the hull. For the square that leaves 12 - 8 -
    // 3 = 1, its diagonal.
    EXPECT_EQ(inner, 2 * (3 * n - 2 * h - 3));  // each inner edge seen from both sides
}

TEST_F(DelaunayTest, DegenerateInputIsRefusedAndChangesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // An empty selection means the whole layer is triangulated.
    struct Case {
        const char* name;
        std::vector<std::array<float, 3>> points;
        std::vector<int> selection;
        int expected;
    };
    // Points are judged after projection and merging. Four nodes over two positions are therefore
    // too few, four over three aligned positions are collinear, and a differing z does not help.
    const Case cases[] = {
        {"two nodes", {{0, 0, 0}, {1, 0, 0}}, {}, DELAUNAY_TOO_FEW},
        {"two selected", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1}, DELAUNAY_TOO_FEW},
        {"collinear", {{0, 0, 0}, {1, 1, 0}, {2, 2, 5}, {3, 3, 0}}, {}, DELAUNAY_COLLINEAR},
        {"three positions on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 0, 3}}, {}, DELAUNAY_COLLINEAR},
        {"two positions", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 4}}, {}, DELAUNAY_TOO_FEW},
        {"not a number", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {nan, 2, 0}}, {}, DELAUNAY_BAD_POINT},
        {"selection past the nodes", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 9}, DELAUNAY_BAD_POINT},
    };
    int num = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer* l = LayerWithPoints(num++, c.points);
        // This facet and the segment below are there to be counted afterwards. The facet names
        // only nodes 0 and 1, so it also fits the layer that has just two nodes.
        Facet_Add(l, 1, 0, 3, 0, 1, 0, NODE_NONE, nullptr, 0, 0);
        Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
        for (int node : c.selection)
            Select(l, {node});
        // Segments are requested, so a refusal that came after some had been added could show in
        // the segment count.
        EXPECT_EQ(Delaunay_TriangulateLayer(l, 0, 1, 1, 0), c.expected);
        EXPECT_EQ(l->iNbFacet, 1);
        EXPECT_EQ(l->iNbVector, 1);
    }
    EXPECT_EQ(Delaunay_TriangulateLayer(nullptr, 0, 1, 0, 0), DELAUNAY_BAD_ARGUMENT);
    Layer* l = LayerWithNodes(num, 3);
    EXPECT_EQ(Delaunay_TriangulateLayer(l, 1, 1, 0, 0), DELAUNAY_BAD_ARGUMENT);
}

// Inputs whose triangles are pinned by tests/fixtures/tools/delaunay_triangles.txt:
// a cloud in general position, the ties of a grid and a ring, where the
// displacements decide, and a thin strip whose flat hull triangles go with
// the super-triangle and come back through the hull repair.
struct PinnedCase {
    const char* name;
    // Coordinates interleaved as x, y, so a case holds half as many points as values.
    std::vector<double> xy;
};

std::vector<PinnedCase> PinnedCases()
{
    std::vector<PinnedCase> cases;
    PinnedCase cloud{"cloud", {}};
    // The seed, the number of draws and their order all shape the recorded triangles; changing any
    // of them calls for a new fixture.
    Random_Seed(3);
    for (int i = 0; i < 2 * 80; ++i)
        cloud.xy.push_back(Random_Float() * 100.0);
    cases.push_back(cloud);
    PinnedCase grid{"grid", {}};
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 6; ++j) {
            // Points are numbered column by column: i = 2, j = 3 is point 2 * 6 + 3 = 15.
            grid.xy.push_back(i);
            grid.xy.push_back(j);
        }
    cases.push_back(grid);
    // Point 0 is the centre; the sixteen that follow lie on a circle of radius 50, 22.5 degrees
    // apart.
    PinnedCase ring{"ring", {0.0, 0.0}};
    for (int i = 0; i < 16; ++i) {
        ring.xy.push_back(50.0 * std::cos(i * M_PI / 8));
        ring.xy.push_back(50.0 * std::sin(i * M_PI / 8));
    }
    cases.push_back(ring);
    PinnedCase strip{"strip", {}};
    Random_Seed(4);
    for (int i = 0; i < 120; ++i) {
        strip.xy.push_back(Random_Float() * 1000.0);
        strip.xy.push_back(Random_Float() * 5.0);
    }
    cases.push_back(strip);
    return cases;
}

using Triangle = std::array<int, 3>;

// The facets of a layer as triangles turned to start at their smallest node, sorted.
std::vector<Triangle> TriangleSet(const Layer* layer)
{
    std::vector<Triangle> out;
    for (int f = 0; f < layer->iNbFacet; ++f) {
        const int32_t* refs = Facet_GetNodesConst(&layer->pFacet[f]);
        Triangle t{Facet_RefNode(refs[0]), Facet_RefNode(refs[1]), Facet_RefNode(refs[2])};
        // Turned rather than sorted, so the direction survives: 5, 2, 9 becomes 2, 9, 5. Three
        // references are read without a check, so the layer must hold only triangles.
        std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
        out.push_back(t);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// What a fixed input gives must not drift with the insertion order or the
// repair of the hull: the same seed gives the same triangles, and their sides
// as segments.
TEST_F(DelaunayTest, PinnedInputsGiveTheirRecordedTriangles)
{
    std::ifstream in(std::string(VELMORA_FIXTURES_DIR) + "/tools/delaunay_triangles.txt");
    ASSERT_TRUE(in);
    std::map<std::string, std::vector<Triangle>> recorded;
    std::string line, name;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        // A line starting with a letter opens a section, and the number lines after it belong to
        // that name. The cast is needed because std::isalpha is undefined for negative char
        // values.
        if (std::isalpha(static_cast<unsigned char>(line[0]))) {
            fields >> name;
            continue;
        }
        Triangle t{};
        fields >> t[0] >> t[1] >> t[2];
        // Kept in file order, so the fixture must list its triangles turned and sorted as
        // TriangleSet returns them.
        recorded[name].push_back(t);
    }
    int num = 1;
    for (const PinnedCase& c : PinnedCases()) {
        SCOPED_TRACE(c.name);
        const int n = int(c.xy.size() / 2);
        Layer* l = LayerWithNodes(num++, n);
        // Point i stands for node i. The build takes its coordinates from the case's own array and
        // uses this table to name the nodes.
        std::vector<int> map(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            map[size_t(i)] = i;
        // Reseeded for each case, so a result does not depend on the draws of the generators or of
        // the cases before it.
        Random_Seed(1);
        ASSERT_EQ(Delaunay_Build(l, c.xy.data(), n, map.data(), 1, 0), DELAUNAY_OK);
        const std::vector<Triangle> triangles = TriangleSet(l);
        // A name absent from the fixture yields an empty list here, so the comparison fails
        // instead of passing unnoticed.
        EXPECT_EQ(triangles, recorded[c.name]);
        ExpectSidesOnceAsSegments(l);
    }
}

}  // namespace
