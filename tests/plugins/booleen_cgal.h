// The test solids as CGAL surface meshes (exact kernel), for CGAL's
// corefinement as a second opinion on the Boolean plug-in's results.
#pragma once

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>

#include "tests/plugins/booleen_meshes.h"

namespace booltest {

using CgalKernel = CGAL::Exact_predicates_exact_constructions_kernel;
using CgalMesh = CGAL::Surface_mesh<CgalKernel::Point_3>;

// CGAL's convention is counter-clockwise seen from outside: the model's
// polygons are reversed, and fanned into triangles.
inline CgalMesh ToCgal(const Mesh& m)
{
    CgalMesh out;
    std::vector<CgalMesh::Vertex_index> v;
    for (const Point& p : m.points)
        v.push_back(out.add_vertex(CgalKernel::Point_3(p[0], p[1], p[2])));
    for (const auto& f : m.Triangulated().facets)
        out.add_face(v[size_t(f[2])], v[size_t(f[1])], v[size_t(f[0])]);
    return out;
}

}  // namespace booltest
