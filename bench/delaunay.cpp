// Delaunay triangulation of random points in a square (Delaunay_Build, facets
// appended to a layer) at three sizes, so that its growth with n shows, beside
// CGAL's 2D Delaunay triangulation of the same points when CGAL is installed.
#include "tools/delaunay.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/headless.h"

#include "model/facet.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/random.h"

#ifdef VELMORA_HAVE_CGAL
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

// n points in a 1000-unit square, drawn once per size.
const std::vector<double>& Points(int n)
{
    static int made = -1;
    static std::vector<double> xy;
    if (made != n) {
        Random_Seed(11);
        xy.resize(2 * size_t(n));
        for (double& v : xy)
            v = Random_Float() * 1000.0;
        made = n;
    }
    return xy;
}

// Triangulates the points of Points(n) into an emptied layer on every
// iteration, the triangles' sides made segments on request.
void TriangulateRepeatedly(benchmark::State& state, int makeSegments)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double>& xy = Points(n);
    std::vector<int> map(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        map[size_t(i)] = i;
    Layer_FreeTable();
    Layer_InitTable();
    Layer* layer = Layer_Create(0, 0);
    Node_AddNb(layer, n);
    layer->iNbNode = n;
    for (auto _ : state) {
        state.PauseTiming();
        Facet_FreeAll(layer);
        layer->iNbVector = 0;
        Random_Seed(5);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Delaunay_Build(layer, xy.data(), n, map.data(), makeSegments, 0));
    }
    state.counters["triangles"] = layer->iNbFacet;
    if (makeSegments)
        state.counters["segments"] = layer->iNbVector;
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DelaunayBuild(benchmark::State& state) { TriangulateRepeatedly(state, 0); }
BENCHMARK(BM_DelaunayBuild)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// The same with the triangles' sides made segments, each shared side once.
void BM_DelaunayBuildWithSegments(benchmark::State& state) { TriangulateRepeatedly(state, 1); }
BENCHMARK(BM_DelaunayBuildWithSegments)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_HAVE_CGAL
void BM_CgalDelaunay(benchmark::State& state)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Triangulation = CGAL::Delaunay_triangulation_2<Kernel>;
    const int n = static_cast<int>(state.range(0));
    const std::vector<double>& xy = Points(n);
    std::vector<Kernel::Point_2> points;
    points.reserve(size_t(n));
    for (int i = 0; i < n; i++)
        points.emplace_back(xy[2 * size_t(i)], xy[2 * size_t(i) + 1]);
    size_t faces = 0;
    for (auto _ : state) {
        Triangulation t(points.begin(), points.end());
        faces = t.number_of_faces();
        benchmark::DoNotOptimize(faces);
    }
    state.counters["triangles"] = double(faces);
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CgalDelaunay)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
#endif

}  // namespace

#include "bench/model_main.h"
