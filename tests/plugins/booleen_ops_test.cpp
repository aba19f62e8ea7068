// Boolean operations end to end, checked against independent answers: the
// result read back from its layer is measured by the divergence theorem and
// checked to be a closed manifold (every edge run once each way), on cubes
// in general position and touching, a pierced box, turned cubes, nested
// solids, boxes on a coarse grid, tangent solids, and identities on
// randomised spheres, cylinders and boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>

#include "tests/plugins/booleen_fixture.h"

using namespace booltest;

namespace {

class BoolOpsTest : public BoolResultTest {
  protected:
    // The result must be closed and of the given volume.
    void Expect(int op, const Mesh& a, const Mesh& b, double volume, double tolerance = 1e-5)
    {
        const Result r = Run(op, a, b);
        ASSERT_EQ(r.code, BOOL_OK);
        EXPECT_EQ(ManifoldFault(r.mesh), "");
        EXPECT_NEAR(Volume(r.mesh), volume, tolerance);
    }
};

TEST_F(BoolOpsTest, CubesInGeneralPosition)
{
    const Mesh a = UnitCube(), b = UnitCube().Translate(0.5, 0.5, 0.5);
    Expect(OP_UNION, a, b, 1.875);
    Expect(OP_INTERSECTION, a, b, 0.125);
    Expect(OP_A_MINUS_B, a, b, 0.875);
    const Result sym = Run(OP_SYM_DIFFERENCE, a, b);
    ASSERT_EQ(sym.code, BOOL_OK);
    EXPECT_EQ(ManifoldFault(sym.mesh), "");
    EXPECT_NEAR(Volume(sym.mesh), 1.75, 1e-5);
    EXPECT_EQ(ShellCount(sym.mesh), 2) << "two shells that share no node";
}

TEST_F(BoolOpsTest, CubesWithCoplanarFaces)
{
    const Mesh a = UnitCube(), b = UnitCube().Translate(0.5, 0, 0);
    Expect(OP_UNION, a, b, 1.5);
    Expect(OP_INTERSECTION, a, b, 0.5);
    Expect(OP_A_MINUS_B, a, b, 0.5);
}

TEST_F(BoolOpsTest, CubesTouchingByAFace)
{
    const Mesh a = UnitCube(), b = UnitCube().Translate(1, 0, 0);
    Expect(OP_UNION, a, b, 2);
    const Result r = Run(OP_INTERSECTION, a, b);
    ASSERT_EQ(r.code, BOOL_OK);
    EXPECT_NEAR(Volume(r.mesh), 0, 1e-6);
}

TEST_F(BoolOpsTest, BoxPiercedByABarLeavesATunnel)
{
    const Mesh box = Box({-1, -1, -1}, {1, 1, 1}), bar = Box({-0.25, -0.25, -2}, {0.25, 0.25, 2});
    const Result r = Run(OP_A_MINUS_B, box, bar);
    ASSERT_EQ(r.code, BOOL_OK);
    EXPECT_EQ(ManifoldFault(r.mesh), "");
    EXPECT_NEAR(Volume(r.mesh), 7.5, 1e-5);
    EXPECT_EQ(Euler(r.mesh), 0) << "genus 1";
    Expect(OP_UNION, box, bar, 8 + 2 * 0.25);
    Expect(OP_INTERSECTION, box, bar, 0.5);
}

TEST_F(BoolOpsTest, CubeTurnedAboutZ)
{
    const Mesh a = UnitCube();
    const Mesh b = UnitCube().Translate(-0.5, -0.5, 0).Rotate(2, M_PI / 4).Translate(0.5, 0.5, 0.3);
    // Two unit squares about one centre, one turned by 45 degrees, overlap
    // in a regular octagon; the cubes share a height of 0.7.
    const double overlap = 2.0 * (std::sqrt(2.0) - 1.0);
    Expect(OP_INTERSECTION, a, b, overlap * 0.7, 1e-4);
    Expect(OP_UNION, a, b, 2 - overlap * 0.7, 1e-4);
    Expect(OP_A_MINUS_B, a, b, 1 - overlap * 0.7, 1e-4);
}

// A cube whose top back edge runs through its midpoint, closed by a facet
// of three nodes on one line: a facet without area, however far out.
Mesh CubeWithFlatFacet()
{
    std::vector<Point> p;
    for (int i = 0; i < 8; i++)
        p.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    p.push_back({0.5, 1, 1});
    return FromOutward(
        p, {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 8, 6}, {6, 8, 7}});
}

TEST_F(BoolOpsTest, FacetWithoutAreaIsStillRefusedFarFromTheOrigin)
{
    for (double at : {0.0, 1e3, 1e6}) {
        SCOPED_TRACE(at);
        Mesh a = CubeWithFlatFacet(), b = UnitCube().Translate(0.5, 0.5, 0.5);
        a.Translate(at, at, at);
        b.Translate(at, at, at);
        ASSERT_EQ(ManifoldFault(a), "");
        EXPECT_EQ(Run(OP_UNION, a, b).code, BOOL_ERR_NULL_FACET);
    }
}

TEST_F(BoolOpsTest, NestedSolidsArePlacedByAPointInSolidTest)
{
    const Mesh outer = Box({0, 0, 0}, {4, 4, 4}), inner = Box({1, 1, 1}, {2, 2, 2});
    Expect(OP_UNION, outer, inner, 64);
    Expect(OP_INTERSECTION, outer, inner, 1);
    const Result cavity = Run(OP_A_MINUS_B, outer, inner);
    ASSERT_EQ(cavity.code, BOOL_OK);
    EXPECT_EQ(ManifoldFault(cavity.mesh), "");
    EXPECT_NEAR(Volume(cavity.mesh), 63, 1e-4);
    EXPECT_EQ(ShellCount(cavity.mesh), 2) << "the outer box and the cavity's walls";
    // The smaller one first: the engine takes the one with more facets first.
    Expect(OP_A_MINUS_B, inner, outer, 0);
    // Apart: intersection empty, union both.
    const Mesh far = Box({10, 0, 0}, {11, 1, 1});
    Expect(OP_UNION, inner, far, 2);
    Expect(OP_INTERSECTION, inner, far, 0);
}

double Area(const Mesh& m, const std::vector<int>& f)
{
    double n[3] = {0, 0, 0};
    for (size_t i = 1; i + 1 < f.size(); i++) {
        const Point &a = m.points[size_t(f[0])], &b = m.points[size_t(f[i])], &c = m.points[size_t(f[i + 1])];
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        n[0] += u[1] * v[2] - u[2] * v[1];
        n[1] += u[2] * v[0] - u[0] * v[2];
        n[2] += u[0] * v[1] - u[1] * v[0];
    }
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

TEST_F(BoolOpsTest, EnvelopesKeepOnlyTheFirstObjectsSurface)
{
    const Mesh a = UnitCube(), b = UnitCube().Translate(0.5, 0.5, 0.5);
    struct Case {
        int op;
        double area;  // of the first cube's surface kept
        bool inside;  // the pieces kept lie inside the second cube
    };
    const Case cases[] = {{OP_ENVELOPE, 6 - 3 * 0.25, false}, {OP_INV_ENVELOPE, 3 * 0.25, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        const Result r = Run(c.op, a, b);
        ASSERT_EQ(r.code, BOOL_OK);
        double area = 0;
        for (const auto& f : r.mesh.facets) {
            area += Area(r.mesh, f);
            Point centre = {0, 0, 0};
            for (int i : f)
                for (int k = 0; k < 3; k++)
                    centre[size_t(k)] += r.mesh.points[size_t(i)][size_t(k)] / double(f.size());
            const bool inB = centre[0] > 0.5 && centre[1] > 0.5 && centre[2] > 0.5;
            EXPECT_EQ(inB, c.inside);
            bool onA = false;
            for (int k = 0; k < 3; k++)
                onA = onA || std::fabs(centre[size_t(k)]) < 1e-6 || std::fabs(centre[size_t(k)] - 1) < 1e-6;
            EXPECT_TRUE(onA) << "no facet of the second object";
        }
        EXPECT_NEAR(area, c.area, 1e-5);
        EXPECT_NE(ManifoldFault(r.mesh), "") << "the first object is cut open";
    }
}

TEST_F(BoolOpsTest, ProfileIsTheIntersectionCurve)
{
    const Result r = Run(OP_PROFILE, UnitCube(), UnitCube().Translate(0.5, 0.5, 0.5));
    ASSERT_EQ(r.code, BOOL_OK);
    EXPECT_TRUE(r.mesh.facets.empty());
    const Layer* out = Layer_GetPtr(50);
    ASSERT_NE(out, nullptr);
    // Six stretches of length 0.5 around the cube's corner, each once
    // whatever the side it was made on.
    std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> stretches;
    for (int i = 0; i < out->iNbVector; i++) {
        const Node &p = out->pNode[out->pVector[i].a], &q = out->pNode[out->pVector[i].b];
        std::array<float, 3> a = {p.x, p.y, p.z}, b = {q.x, q.y, q.z};
        if (b < a)
            std::swap(a, b);
        stretches.insert({a, b});
    }
    double length = 0;
    for (const auto& [a, b] : stretches)
        length += std::sqrt(std::pow(a[0] - b[0], 2) + std::pow(a[1] - b[1], 2) + std::pow(a[2] - b[2], 2));
    EXPECT_NEAR(length, 3.0, 1e-5);
    for (const auto& [a, b] : stretches)
        for (const auto& p : {a, b}) {
            // Every point lies on both cubes.
            EXPECT_TRUE(p[0] >= 0.5 - 1e-6 && p[1] >= 0.5 - 1e-6 && p[2] >= 0.5 - 1e-6);
            EXPECT_TRUE(p[0] <= 1 + 1e-6 && p[1] <= 1 + 1e-6 && p[2] <= 1 + 1e-6);
        }
}

// Random solids of several kinds and sizes, turned and moved at random.
Mesh RandomSolid(std::mt19937& random, double scale)
{
    std::uniform_real_distribution<double> unit(0, 1);
    Mesh m;
    switch (int(unit(random) * 3)) {
    case 0:
        m = UVSphere({0, 0, 0}, 0.5 + 0.5 * unit(random), 8 + int(unit(random) * 12), 6 + int(unit(random) * 8));
        break;
    case 1:
        m = Cylinder({0, 0, 0}, 0.3 + 0.5 * unit(random), -0.6 - unit(random), 0.6 + unit(random),
                     6 + int(unit(random) * 14));
        break;
    default:
        m = Box({-0.5 - unit(random), -0.5 - unit(random), -0.5 - unit(random)},
                {0.5 + unit(random), 0.5 + unit(random), 0.5 + unit(random)});
        break;
    }
    for (int axis = 0; axis < 3; axis++)
        m.Rotate(axis, unit(random) * 2 * M_PI);
    m.Translate(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
    return m.Scale(scale);
}

TEST_F(BoolOpsTest, VolumeIdentitiesOnRandomSolids)
{
    std::mt19937 random(20240611);
    for (double scale : {0.01, 1.0, 100.0}) {
        for (int trial = 0; trial < 6; trial++) {
            SCOPED_TRACE("scale " + std::to_string(scale) + " trial " + std::to_string(trial));
            const Mesh a = RandomSolid(random, scale).Rounded(), b = RandomSolid(random, scale).Rounded();
            const double va = Volume(a), vb = Volume(b);
            const double tolerance = 2e-4 * (va + vb);
            const Result u = Run(OP_UNION, a, b), i = Run(OP_INTERSECTION, a, b);
            const Result d = Run(OP_A_MINUS_B, a, b), swapped = Run(OP_INTERSECTION, b, a);
            ASSERT_EQ(u.code, BOOL_OK);
            ASSERT_EQ(i.code, BOOL_OK);
            ASSERT_EQ(d.code, BOOL_OK);
            ASSERT_EQ(swapped.code, BOOL_OK);
            for (const Result* r : {&u, &i, &d, &swapped})
                EXPECT_EQ(ManifoldFault(r->mesh), "");
            EXPECT_NEAR(Volume(u.mesh) + Volume(i.mesh), va + vb, tolerance);
            EXPECT_NEAR(Volume(d.mesh), va - Volume(i.mesh), tolerance);
            EXPECT_NEAR(Volume(swapped.mesh), Volume(i.mesh), tolerance);
        }
    }
}

TEST_F(BoolOpsTest, ContactsAndCoincidences)
{
    struct Case {
        const char* name;
        Mesh a, b;
        double unite, intersect, subtract;
    };
    const double sphere = Volume(UVSphere({0, 0, 0}, 1, 16, 8));
    const Case cases[] = {
        {"one cube twice", UnitCube(), UnitCube(), 1, 1, 0},
        {"touching at a corner", UnitCube(), UnitCube().Translate(1, 1, 1), 2, 0, 1},
        {"inside, sharing three faces", UnitCube(), Box({0, 0, 0}, {0.5, 0.5, 0.5}), 1, 0.125, 0.875},
        {"smaller box standing on the top", UnitCube(), Box({0.25, 0.25, 1}, {0.75, 0.75, 2}), 1.25, 0, 1},
        {"sphere inside a box", Box({-2, -2, -2}, {2, 2, 2}), UVSphere({0, 0, 0}, 1, 16, 8), 64, sphere, 64 - sphere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expect(OP_UNION, c.a, c.b, c.unite);
        const Result i = Run(OP_INTERSECTION, c.a, c.b);
        ASSERT_EQ(i.code, BOOL_OK);
        EXPECT_NEAR(Volume(i.mesh), c.intersect, 1e-5);
        if (c.intersect > 0) {
            EXPECT_EQ(ManifoldFault(i.mesh), "");
        }
        const Result d = Run(OP_A_MINUS_B, c.a, c.b);
        ASSERT_EQ(d.code, BOOL_OK);
        EXPECT_NEAR(Volume(d.mesh), c.subtract, 1e-5);
        if (c.subtract > 0) {
            EXPECT_EQ(ManifoldFault(d.mesh), "");
        }
    }
}

TEST_F(BoolOpsTest, PlatePiercedByManyBarsKeepsEveryTunnel)
{
    // Each bar leaves a hole in the top and bottom facets: loops that touch
    // nothing else, bridged into the plate's contour and cut convex.
    const int holes = 20;
    Mesh bars;
    for (int i = 0; i < holes; i++)
        bars = Merge(bars, Cylinder({1.0 + 2.0 * (i % 5), 1.0 + 2.0 * (i / 5), 0}, 0.4, -1, 2, 8));
    const Mesh plate = Box({0, 0, 0}, {10, 8, 1});
    const double bar = Volume(Cylinder({0, 0, 0}, 0.4, 0, 1, 8));
    const Result r = Run(OP_A_MINUS_B, plate, bars);
    ASSERT_EQ(r.code, BOOL_OK);
    EXPECT_EQ(ManifoldFault(r.mesh), "");
    EXPECT_NEAR(Volume(r.mesh), 80 - holes * bar, 1e-4);
    EXPECT_EQ(Euler(r.mesh), 2 - 2 * holes) << "genus " << holes;
}

// Boxes with corners on a coarse grid meet face to face, edge to edge and
// corner to corner in every way; the volumes are known from the overlaps.
TEST_F(BoolOpsTest, BoxesOnACoarseGrid)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(0, 8);
    auto box = [&](double lo[3], double hi[3]) {
        for (int k = 0; k < 3; k++) {
            int a = step(random), b = step(random);
            if (a == b)
                b++;
            lo[k] = 0.25 * std::min(a, b);
            hi[k] = 0.25 * std::max(a, b);
        }
        return Box({lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]});
    };
    for (int trial = 0; trial < 150; trial++) {
        double la[3], ha[3], lb[3], hb[3];
        const Mesh a = box(la, ha), b = box(lb, hb);
        double va = 1, vb = 1, overlap = 1;
        for (int k = 0; k < 3; k++) {
            va *= ha[k] - la[k];
            vb *= hb[k] - lb[k];
            overlap *= std::max(0.0, std::min(ha[k], hb[k]) - std::max(la[k], lb[k]));
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        const double expected[3] = {va + vb - overlap, overlap, va - overlap};
        for (int op : {OP_UNION, OP_INTERSECTION, OP_A_MINUS_B}) {
            const Result r = Run(op, a, b);
            ASSERT_EQ(r.code, BOOL_OK) << "op " << op;
            EXPECT_EQ(ManifoldFault(r.mesh, true), "") << "op " << op;
            EXPECT_NEAR(Volume(r.mesh), expected[op], 1e-5) << "op " << op;
        }
    }
}

// Faceted solids tangent to each other: the contact lies along edges of one
// and inside or along the border of facets of the other, and the side of a
// piece is read from the facets that meet along its cut edge.
TEST_F(BoolOpsTest, TangentSolids)
{
    struct Case {
        const char* name;
        Mesh a, b;
        double intersect;  // negative: checked by the identities only
    };
    const double disc = 8 * std::sin(M_PI / 8) * 0.25;  // 16 sides, radius 0.5
    const Case cases[] = {
        {"cylinder in a box's corner, touching two faces", Box({-1.75, -0.75, -1}, {0, 0.25, 0.5}),
         Cylinder({-1, 0.25, 0}, 1, -0.25, 2.25, 16), -1},
        {"sphere resting on a box", Box({-1, -1, -1}, {1, 1, 0}), UVSphere({0, 0, 1}, 1, 16, 8), 0},
        {"cylinder lying across a box", Box({-1, -1.5, -0.5}, {1, -0.5, 0.5}), Cylinder({0, 0, 0}, 0.5, -1, 1, 16), 0},
        {"cylinder through a box, touching a face inside", Box({-1, -0.5, -0.5}, {1, 1, 0.5}),
         Cylinder({0, 0, 0}, 0.5, -1, 1, 16), disc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh a = c.a.Rounded(), b = c.b.Rounded();
        const double va = Volume(a), vb = Volume(b);
        const Result u = Run(OP_UNION, a, b), i = Run(OP_INTERSECTION, a, b), d = Run(OP_A_MINUS_B, a, b);
        for (const Result* r : {&u, &i, &d}) {
            ASSERT_EQ(r->code, BOOL_OK);
            EXPECT_EQ(ManifoldFault(r->mesh, true), "");
        }
        EXPECT_GT(Volume(i.mesh), -1e-6);
        EXPECT_NEAR(Volume(u.mesh) + Volume(i.mesh), va + vb, 1e-5);
        EXPECT_NEAR(Volume(d.mesh) + Volume(i.mesh), va, 1e-5);
        if (c.intersect >= 0) {
            EXPECT_NEAR(Volume(i.mesh), c.intersect, 1e-5);
        }
    }
}

}  // namespace
