// Solids for the Boolean plug-in's tests: boxes, UV spheres, cylinders and
// tori as polygon meshes, moved and turned at will, put into layers as
// objects; and independent checks of a result read back from a layer: the
// divergence-theorem volume and the closed-manifold test.
//
// The model's solids run their facets clockwise seen from outside (the
// Boolean library measures such a solid with a positive volume), so the
// generators build outward counter-clockwise polygons and reverse them.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/facet.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"
#include "model/vector.h"
#include "sdk/velmora.h"

namespace booltest {

using Point = std::array<double, 3>;

struct Mesh {
    std::vector<Point> points;
    std::vector<std::vector<int>> facets;  // clockwise seen from outside

    Mesh& Translate(double x, double y, double z)
    {
        for (Point& p : points) {
            p[0] += x;
            p[1] += y;
            p[2] += z;
        }
        return *this;
    }
    Mesh& Scale(double s)
    {
        for (Point& p : points)
            for (double& c : p)
                c *= s;
        return *this;
    }
    // Turns by `angle` radians about the axis (0 x, 1 y, 2 z) through the origin.
    Mesh& Rotate(int axis, double angle)
    {
        const int u = (axis + 1) % 3, v = (axis + 2) % 3;
        const double c = std::cos(angle), s = std::sin(angle);
        for (Point& p : points) {
            const double a = p[u], b = p[v];
            p[u] = c * a - s * b;
            p[v] = s * a + c * b;
        }
        return *this;
    }
    Mesh& Reverse()
    {
        for (auto& f : facets)
            std::reverse(f.begin(), f.end());
        return *this;
    }
    // Every polygon of more than three nodes as a fan of triangles.
    Mesh Triangulated() const
    {
        Mesh m;
        m.points = points;
        for (const auto& f : facets)
            for (size_t i = 1; i + 1 < f.size(); i++)
                m.facets.push_back({f[0], f[i], f[i + 1]});
        return m;
    }
    // One node per position: facets of points at the same place share it.
    Mesh Welded() const
    {
        Mesh m;
        std::map<Point, int> at;
        std::vector<int> index;
        for (const Point& p : points) {
            auto it = at.find(p);
            if (it == at.end()) {
                it = at.emplace(p, int(m.points.size())).first;
                m.points.push_back(p);
            }
            index.push_back(it->second);
        }
        for (auto f : facets) {
            for (int& i : f)
                i = index[size_t(i)];
            m.facets.push_back(f);
        }
        return m;
    }
    // The node positions as the model stores them (floats).
    Mesh Rounded() const
    {
        Mesh m = *this;
        for (Point& p : m.points)
            for (double& c : p)
                c = double(float(c));
        return m;
    }
};

// Outward counter-clockwise polygons reversed into the model's convention.
inline Mesh FromOutward(std::vector<Point> points, std::vector<std::vector<int>> facets)
{
    Mesh m{std::move(points), std::move(facets)};
    m.Reverse();
    return m;
}

inline Mesh Box(Point lo, Point hi)
{
    std::vector<Point> p;
    for (int i = 0; i < 8; i++)
        p.push_back({(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]});
    // Outward counter-clockwise: -x, +x, -y, +y, -z, +z.
    return FromOutward(p, {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}});
}

inline Mesh UnitCube() { return Box({0, 0, 0}, {1, 1, 1}); }

// A UV sphere of `slices` meridians and `stacks` bands, poles as fans of triangles.
inline Mesh UVSphere(Point c, double r, int slices, int stacks)
{
    std::vector<Point> p;
    std::vector<std::vector<int>> f;
    p.push_back({c[0], c[1], c[2] - r});
    for (int j = 1; j < stacks; j++) {
        const double phi = -M_PI / 2 + M_PI * j / stacks;
        for (int i = 0; i < slices; i++) {
            const double th = 2 * M_PI * i / slices;
            p.push_back({c[0] + r * std::cos(phi) * std::cos(th), c[1] + r * std::cos(phi) * std::sin(th),
                         c[2] + r * std::sin(phi)});
        }
    }
    p.push_back({c[0], c[1], c[2] + r});
    const int top = int(p.size()) - 1;
    auto ring = [&](int j, int i) { return 1 + (j - 1) * slices + (i % slices); };
    for (int i = 0; i < slices; i++)
        f.push_back({0, ring(1, i + 1), ring(1, i)});
    for (int j = 1; j < stacks - 1; j++)
        for (int i = 0; i < slices; i++)
            f.push_back({ring(j, i), ring(j, i + 1), ring(j + 1, i + 1), ring(j + 1, i)});
    for (int i = 0; i < slices; i++)
        f.push_back({top, ring(stacks - 1, i), ring(stacks - 1, i + 1)});
    return FromOutward(p, f);
}

// A cylinder along z from z0 to z1 with `sides` side quads and two polygon caps.
inline Mesh Cylinder(Point c, double r, double z0, double z1, int sides)
{
    std::vector<Point> p;
    std::vector<std::vector<int>> f;
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < sides; i++) {
            const double th = 2 * M_PI * i / sides;
            p.push_back({c[0] + r * std::cos(th), c[1] + r * std::sin(th), k ? z1 : z0});
        }
    for (int i = 0; i < sides; i++) {
        const int j = (i + 1) % sides;
        f.push_back({i, j, sides + j, sides + i});
    }
    std::vector<int> bottom, topCap;
    for (int i = sides - 1; i >= 0; i--)
        bottom.push_back(i);
    for (int i = 0; i < sides; i++)
        topCap.push_back(sides + i);
    f.push_back(bottom);
    f.push_back(topCap);
    return FromOutward(p, f);
}

inline Mesh Torus(Point c, double major, double minor, int around, int tube)
{
    std::vector<Point> p;
    std::vector<std::vector<int>> f;
    for (int i = 0; i < around; i++) {
        const double u = 2 * M_PI * i / around;
        for (int j = 0; j < tube; j++) {
            const double v = 2 * M_PI * j / tube;
            const double rr = major + minor * std::cos(v);
            p.push_back({c[0] + rr * std::cos(u), c[1] + rr * std::sin(u), c[2] + minor * std::sin(v)});
        }
    }
    auto at = [&](int i, int j) { return (i % around) * tube + (j % tube); };
    for (int i = 0; i < around; i++)
        for (int j = 0; j < tube; j++)
            f.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
    return FromOutward(p, f);
}

inline Mesh Merge(const Mesh& a, const Mesh& b)
{
    Mesh m = a;
    const int base = int(a.points.size());
    m.points.insert(m.points.end(), b.points.begin(), b.points.end());
    for (auto f : b.facets) {
        for (int& i : f)
            i += base;
        m.facets.push_back(f);
    }
    return m;
}

// ---- independent measures of a mesh ---------------------------------------------------------

// Divergence theorem over fan triangles, for the model's clockwise-from-outside
// convention. Positions are taken from the first node, so that a solid far from
// the origin is measured as precisely as one at it.
inline double Volume(const Mesh& m)
{
    if (m.points.empty())
        return 0;
    const Point o = m.points[0];
    auto from = [&](int i) {
        const Point& p = m.points[size_t(i)];
        return Point{p[0] - o[0], p[1] - o[1], p[2] - o[2]};
    };
    double v = 0;
    for (const auto& f : m.facets)
        for (size_t i = 1; i + 1 < f.size(); i++) {
            const Point a = from(f[0]), b = from(f[i]), c = from(f[i + 1]);
            v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                 a[2] * (b[0] * c[1] - b[1] * c[0]);
        }
    return -v / 6.0;
}

// Where a mesh fails to be a closed manifold: every edge run once each way.
// A result may touch itself along a line where the operands were tangent;
// `touching` then accepts an edge run as many times each way.
inline std::string ManifoldFault(const Mesh& m, bool touching = false)
{
    std::map<std::pair<int, int>, int> use;
    for (const auto& f : m.facets) {
        if (f.size() < 3)
            return "a facet of fewer than three nodes";
        for (size_t i = 0; i < f.size(); i++) {
            const int a = f[i], b = f[(i + 1) % f.size()];
            if (a == b)
                return "a facet repeats a node";
            use[{a, b}]++;
        }
    }
    for (const auto& [edge, n] : use) {
        if (n != 1 && !touching)
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " run " +
                   std::to_string(n) + " times the same way";
        auto back = use.find({edge.second, edge.first});
        if (back == use.end())
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " is open";
        if (back->second != n)
            return "edge " + std::to_string(edge.first) + "-" + std::to_string(edge.second) + " run " +
                   std::to_string(n) + " times one way and " + std::to_string(back->second) + " the other";
    }
    return "";
}

// Connected shells (through shared edges) of a mesh.
inline int ShellCount(const Mesh& m)
{
    std::vector<int> parent(m.facets.size());
    for (size_t i = 0; i < parent.size(); i++)
        parent[i] = int(i);
    auto find = [&](int x) {
        while (parent[size_t(x)] != x)
            x = parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
        return x;
    };
    std::map<std::pair<int, int>, int> first;
    for (size_t i = 0; i < m.facets.size(); i++) {
        const auto& f = m.facets[i];
        for (size_t k = 0; k < f.size(); k++) {
            const auto key = std::minmax(f[k], f[(k + 1) % f.size()]);
            auto it = first.find(key);
            if (it == first.end())
                first[key] = int(i);
            else
                parent[size_t(find(int(i)))] = find(it->second);
        }
    }
    std::set<int> roots;
    for (size_t i = 0; i < m.facets.size(); i++)
        roots.insert(find(int(i)));
    return int(roots.size());
}

// Euler characteristic V - E + F over the nodes and edges the facets use.
inline int Euler(const Mesh& m)
{
    std::set<int> nodes;
    std::set<std::pair<int, int>> edges;
    for (const auto& f : m.facets)
        for (size_t k = 0; k < f.size(); k++) {
            nodes.insert(f[k]);
            edges.insert(std::minmax(f[k], f[(k + 1) % f.size()]));
        }
    return int(nodes.size()) - int(edges.size()) + int(m.facets.size());
}

// ---- layers ------------------------------------------------------------------------------

// Puts the mesh into the layer as nodes, a segment along every facet edge,
// the facets and one object of all its nodes; the object's index.
inline int AddSolid(Layer* layer, const Mesh& m, const char* name = "SOLIDE")
{
    const int base = layer->iNbNode;
    Node_AddNb(layer, int(m.points.size()));
    for (const Point& p : m.points)
        Node_Add(layer, float(p[0]), float(p[1]), float(p[2]), NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 1);
    std::set<std::pair<int, int>> edges;
    for (const auto& f : m.facets)
        for (size_t k = 0; k < f.size(); k++)
            edges.insert(std::minmax(f[k], f[(k + 1) % f.size()]));
    Vector_AddNb(layer, int(edges.size()));
    for (const auto& [a, b] : edges)
        if (a != b)
            Vector_Add(layer, base + a, base + b, 0, nullptr, 0, 1);
    Facet_AddNb(layer, int(m.facets.size()));
    for (const auto& f : m.facets) {
        const int n = int(f.size());
        if (n <= 4) {
            int v[4] = {0, 0, 0, 0};
            for (int k = 0; k < n; k++)
                v[k] = base + f[size_t(k)];
            Facet_Add(layer, 1, 3, n, v[0], v[1], v[2], v[3], nullptr, 1, 0);
        } else {
            int32_t* list = nullptr;
            AllocPtr2_(&list, 0, 4 * n, __FILE__, __LINE__);
            for (int k = 0; k < n; k++)
                list[k] = base + f[size_t(k)];
            Facet_Add(layer, 1, 3, n, 0, 0, 0, 0, list, 1, 0);
        }
    }
    int32_t* nodes = nullptr;
    AllocPtr2_(&nodes, 0, 4 * int(m.points.size()), __FILE__, __LINE__);
    for (size_t i = 0; i < m.points.size(); i++)
        nodes[i] = base + int(i);
    Object_Add(layer, name, nodes, int(m.points.size()), 0, 1);
    return layer->iNbObject - 1;
}

// The facets of a layer as a mesh over the layer's nodes.
inline Mesh FromLayer(const Layer* layer)
{
    Mesh m;
    for (int i = 0; i < layer->iNbNode; i++)
        m.points.push_back({layer->pNode[i].x, layer->pNode[i].y, layer->pNode[i].z});
    for (int f = 0; f < layer->iNbFacet; f++) {
        const Facet& facet = layer->pFacet[f];
        const int32_t* refs = Facet_GetNodesConst(&facet);
        std::vector<int> cycle;
        for (int k = 0; k < Facet_GetNbNode(&facet); k++)
            cycle.push_back(Facet_RefNode(refs[k]));
        m.facets.push_back(cycle);
    }
    return m;
}

inline int SlotOf(const Layer* layer)
{
    for (int s = iFirstLayer; s <= iLastLayer; s++)
        if (pLayer[s] == layer)
            return s;
    return -1;
}

}  // namespace booltest
