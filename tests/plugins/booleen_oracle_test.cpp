// The Boolean plug-in against a second library: CGAL's corefinement, with an
// exact kernel, on triangulated copies of the same solids (their points
// rounded to floats as the model stores them). The volumes of union,
// intersection and difference agree within 1e-4 relative on UV spheres,
// cylinders and tori in general position. CGAL is used by the tests and the
// benchmark only.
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

class BoolOracleTest : public BoolResultTest {
  protected:
    // The plug-in's result of op (0 union, 1 intersection, 2 A minus B).
    double EngineVolume(int op, const Mesh& a, const Mesh& b)
    {
        const Result r = Run(op, a, b);
        EXPECT_EQ(r.code, BOOL_OK);
        EXPECT_EQ(ManifoldFault(r.mesh), "");
        return Volume(r.mesh);
    }
};

TEST_F(BoolOracleTest, VolumesAgreeWithCorefinement)
{
    struct Case {
        const char* name;
        Mesh a, b;
    };
    const Case cases[] = {
        {"UV spheres", UVSphere({0, 0, 0}, 1, 24, 12), UVSphere({0.45, 0.3, 0.2}, 0.8, 20, 10).Rotate(0, 0.3)},
        {"cylinders", Cylinder({0, 0, 0}, 0.7, -1, 1, 24).Rotate(1, 0.2),
         Cylinder({0, 0, 0}, 0.5, -1.5, 1.5, 20).Rotate(0, M_PI / 2 + 0.1).Translate(0.2, 0.1, 0.05)},
        {"tori", Torus({0, 0, 0}, 1.5, 0.5, 24, 12),
         Torus({0, 0, 0}, 1.2, 0.4, 20, 10).Rotate(0, 1.1).Rotate(2, 0.4).Translate(0.7, 0.2, 0.1)},
        {"sphere and torus", UVSphere({1.5, 0.1, 0.2}, 0.9, 24, 12), Torus({0, 0, 0}, 1.5, 0.5, 24, 12)},
    };
    const char* names[] = {"union", "intersection", "difference"};
    for (const Case& c : cases) {
        const Mesh a = c.a.Rounded(), b = c.b.Rounded();
        for (int op = 0; op < 3; op++) {
            SCOPED_TRACE(std::string(c.name) + " " + names[op]);
            const double expected = OracleVolume(op, a, b);
            const double got = EngineVolume(op, a, b);
            EXPECT_NEAR(got, expected, 1e-4 * std::fabs(expected));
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
