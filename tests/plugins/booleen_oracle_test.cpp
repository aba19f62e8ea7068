// The Boolean plug-in against a second library: CGAL's corefinement, with an
// exact kernel, on triangulated copies of the same solids (their points
// rounded to floats as the model stores them). The volumes of union,
// intersection and difference agree within 1e-4 relative on UV spheres,
// cylinders and tori in general position. CGAL is used by the tests and the
// benchmark only.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "booleen/booleen.h"
#include "booleen/engine.h"
#include "tests/model/core_fixture.h"
#include "tests/plugins/booleen_meshes.h"

#ifdef VELMORA_HAVE_CGAL
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>
#endif

using namespace booltest;

namespace {

#ifdef VELMORA_HAVE_CGAL

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// CGAL's convention is counter-clockwise seen from outside: the model's
// polygons are reversed, and fanned into triangles.
SurfaceMesh ToCgal(const Mesh& m)
{
    SurfaceMesh out;
    std::vector<SurfaceMesh::Vertex_index> v;
    for (const Point& p : m.points)
        v.push_back(out.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
    for (const auto& f : m.Triangulated().facets)
        out.add_face(v[size_t(f[2])], v[size_t(f[1])], v[size_t(f[0])]);
    return out;
}

double OracleVolume(int op, const Mesh& a, const Mesh& b)
{
    SurfaceMesh A = ToCgal(a), B = ToCgal(b), out;
    bool ok = false;
    switch (op) {
    case 0: ok = PMP::corefine_and_compute_union(A, B, out); break;
    case 1: ok = PMP::corefine_and_compute_intersection(A, B, out); break;
    default: ok = PMP::corefine_and_compute_difference(A, B, out); break;
    }
    EXPECT_TRUE(ok);
    return CGAL::to_double(PMP::volume(out));
}

class BoolOracleTest : public coretest::ModelTest {
protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        BoolDebug_SetSink(&kQuiet);
    }
    void TearDown() override
    {
        BoolDebug_SetSink(nullptr);
        coretest::ModelTest::TearDown();
    }
    static void Quiet(int, const float*, const float*) {}
    static constexpr BoolDrawSink kQuiet = {Quiet};

    // The plug-in's result of op (0 union, 1 intersection, 2 A minus B).
    double EngineVolume(int op, const Mesh& a, const Mesh& b)
    {
        Layer_DeleteAll();
        Layer* layer = Layer_Create(1, 0);
        const int oa = AddSolid(layer, a, "A"), ob = AddSolid(layer, b, "B");
        BoolObject *A = nullptr, *B = nullptr;
        EXPECT_EQ(Boolean_ObjectToBoolObject(SlotOf(layer), oa, &A), 1);
        EXPECT_EQ(Boolean_ObjectToBoolObject(SlotOf(layer), ob, &B), 1);
        bOuvertA = bOuvertB = 0;
        iBoolAction = op == 0 ? BOOL_UNION : op == 1 ? BOOL_INTERSECTION : BOOL_A_MINUS_B;
        Boolean_Compute(A, B);
        EXPECT_EQ(iBoolResult, BOOL_OK);
        double volume = 0;
        if (iBoolResult == BOOL_OK && pBoolResult->nbNode) {
            Boolean_BoolObjectToObject(50, pBoolResult, 492 + op);
            const Mesh result = FromLayer(Layer_GetPtr(50));
            EXPECT_EQ(ManifoldFault(result), "");
            volume = Volume(result);
        }
        for (BoolObject** o : {&A, &B, &pBoolResult})
            if (*o)
                AllocPtr2_(o, 0, 0, __FILE__, __LINE__);
        return volume;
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

TEST(BoolOracleTest, VolumesAgreeWithCorefinement) { GTEST_SKIP() << "CGAL is not installed"; }

#endif

}  // namespace
