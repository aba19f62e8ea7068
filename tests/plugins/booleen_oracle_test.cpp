// The Boolean plug-in against a second library: CGAL's corefinement, with an
// exact kernel, on triangulated copies of the same solids (their points
// rounded to floats as the model stores them). The volumes of union,
// intersection and difference agree within 1e-4 relative on UV spheres,
// cylinders and tori in general position, and on cubes and a thin pin up to
// a million units from the origin; solids only a few float steps across may
// be refused there, never answered wrongly. CGAL is used by the tests and
// the benchmark only.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/plugins/booleen_fixture.h"
#include "tests/support/needs.h"

#ifdef VELMORA_HAVE_CGAL
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>

#include "tests/plugins/booleen_cgal.h"
#endif

using namespace booltest;

namespace {

#ifdef VELMORA_HAVE_CGAL

namespace PMP = CGAL::Polygon_mesh_processing;

double OracleVolume(int op, const Mesh& a, const Mesh& b)
{
    CgalMesh A = ToCgal(a), B = ToCgal(b), out;
    bool ok = false;
    switch (op) {
    case 0: ok = PMP::corefine_and_compute_union(A, B, out); break;
    case 1: ok = PMP::corefine_and_compute_intersection(A, B, out); break;
    default: ok = PMP::corefine_and_compute_difference(A, B, out); break;
    }
    EXPECT_TRUE(ok);
    return CGAL::to_double(PMP::volume(out));
}

struct Case {
    const char* name;
    Mesh a, b;
    double known[3] = {-1, -1, -1};  // union, intersection, difference, where known exactly
    // Solids a few float steps across may be refused with a message, never
    // answered wrongly.
    bool mayRefuse = false;
};

class BoolOracleTest : public BoolResultTest {
  protected:
    // The plug-in's result of op (0 union, 1 intersection, 2 A minus B); NAN
    // when it refused and may.
    double EngineVolume(int op, const Mesh& a, const Mesh& b, bool mayRefuse)
    {
        const Result r = Run(op, a, b);
        if (mayRefuse && r.code != BOOL_OK)
            return NAN;
        EXPECT_EQ(r.code, BOOL_OK);
        EXPECT_EQ(ManifoldFault(r.mesh), "");
        return Volume(r.mesh);
    }
};

// Two unit cubes offset by half a unit on each axis, the pair moved by `at`
// on each axis: a building drawn in millimetres lives a million units out.
Case HalfOffsetCubes(const char* name, double at)
{
    return {name,
            UnitCube().Translate(at, at, at),
            UnitCube().Translate(at + 0.5, at + 0.5, at + 0.5),
            {1.875, 0.125, 0.875}};
}

TEST_F(BoolOracleTest, VolumesAgreeWithCorefinement)
{
    const Case cases[] = {
        {"UV spheres", UVSphere({0, 0, 0}, 1, 24, 12), UVSphere({0.45, 0.3, 0.2}, 0.8, 20, 10).Rotate(0, 0.3)},
        {"cylinders", Cylinder({0, 0, 0}, 0.7, -1, 1, 24).Rotate(1, 0.2),
         Cylinder({0, 0, 0}, 0.5, -1.5, 1.5, 20).Rotate(0, M_PI / 2 + 0.1).Translate(0.2, 0.1, 0.05)},
        {"tori", Torus({0, 0, 0}, 1.5, 0.5, 24, 12),
         Torus({0, 0, 0}, 1.2, 0.4, 20, 10).Rotate(0, 1.1).Rotate(2, 0.4).Translate(0.7, 0.2, 0.1)},
        {"sphere and torus", UVSphere({1.5, 0.1, 0.2}, 0.9, 24, 12), Torus({0, 0, 0}, 1.5, 0.5, 24, 12)},
        HalfOffsetCubes("half-offset cubes at the origin", 0),
        HalfOffsetCubes("half-offset cubes at 1e3", 1e3),
        HalfOffsetCubes("half-offset cubes at 1e5", 1e5),
        HalfOffsetCubes("half-offset cubes at 1e6", 1e6),
        // A pin a hundredth wide, through a cube a thousand units out.
        {"pin through a cube at 1e3", UnitCube().Translate(1000, 1000, 1000),
         Box({1000.495, 1000.495, 999.5}, {1000.505, 1000.505, 1001.5})},
        // Crossings merged across a whole small solid made these open or of
        // the wrong volume.
        {"UV spheres at 1e5",
         UVSphere({1e5, 1e5, 1e5}, 1, 24, 12),
         UVSphere({0.45, 0.3, 0.2}, 0.8, 20, 10).Rotate(0, 0.3).Translate(1e5, 1e5, 1e5),
         {-1, -1, -1},
         true},
        {"cylinders at 1e6",
         Cylinder({0, 0, 0}, 0.7, -1, 1, 24).Rotate(1, 0.2).Translate(1e6, 1e6, 1e6),
         Cylinder({0, 0, 0}, 0.5, -1.5, 1.5, 20).Rotate(0, M_PI / 2 + 0.1).Translate(1e6 + 0.2, 1e6 + 0.1, 1e6 + 0.05),
         {-1, -1, -1},
         true},
    };
    const char* names[] = {"union", "intersection", "difference"};
    for (const Case& c : cases) {
        const Mesh a = c.a.Rounded(), b = c.b.Rounded();
        for (int op = 0; op < 3; op++) {
            SCOPED_TRACE(std::string(c.name) + " " + names[op]);
            const double got = EngineVolume(op, a, b, c.mayRefuse);
            if (std::isnan(got))
                continue;
            const double expected = OracleVolume(op, a, b);
            EXPECT_NEAR(got, expected, 1e-4 * std::fabs(expected));
            if (c.known[op] >= 0) {
                EXPECT_NEAR(got, c.known[op], 1e-6);
            }
        }
    }
}

#else

TEST(BoolOracleTest, VolumesAgreeWithCorefinement)
{
    VTEST_NEED(false, "CGAL was not found when the tests were configured (libcgal-dev)");
}

#endif

}  // namespace
