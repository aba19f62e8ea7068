// Delaunay triangulation of a random cloud into a layer's facets, beside the
// same points through CGAL's 2D Delaunay triangulation (a benchmark-only
// baseline). Both run from 1,000 to 100,000 points, and the reported
// complexity gives the growth of time with n.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/layer.h"
#include "model/random.h"
#include "platform/headless.h"
#include "sdk/velmora_model.h"
#include "tools/delaunay.h"

#ifdef VELMORA_HAVE_CGAL
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

namespace {

std::vector<double> Cloud(int n)
{
    Random_Seed(12345);
    std::vector<double> xy(static_cast<size_t>(n) * 2);
    for (double& v : xy)
        v = Random_Float() * 10000.0;
    return xy;
}

void BM_DelaunayLayer(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> xy = Cloud(n);
    std::vector<int> map(static_cast<size_t>(n));
    for (auto _ : state) {
        state.PauseTiming();
        Layer_FreeTable();
        Layer_InitTable();
        Layer* layer = Layer_Create(1, 0);
        Node_AddNb(layer, n);
        for (int i = 0; i < n; ++i) {
            layer->pNode[i] = Node{};
            layer->pNode[i].x = float(xy[size_t(2 * i)]);
            layer->pNode[i].y = float(xy[size_t(2 * i + 1)]);
            map[size_t(i)] = i;
        }
        layer->iNbNode = n;
        state.ResumeTiming();
        benchmark::DoNotOptimize(Delaunay_Build(layer, xy.data(), n, map.data(), 0, 0));
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DelaunayLayer)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();

#ifdef VELMORA_HAVE_CGAL
// The baseline: the same points inserted into CGAL's triangulation with
// exact predicates, and its finite faces counted as the layer's facets are.
void BM_DelaunayBaselineCgal(benchmark::State& state)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Triangulation = CGAL::Delaunay_triangulation_2<Kernel>;
    const int n = static_cast<int>(state.range(0));
    const std::vector<double> xy = Cloud(n);
    std::vector<Kernel::Point_2> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(xy[size_t(2 * i)], xy[size_t(2 * i + 1)]);
    for (auto _ : state) {
        Triangulation t(points.begin(), points.end());
        benchmark::DoNotOptimize(t.number_of_faces());
    }
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DelaunayBaselineCgal)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity();
#endif

}  // namespace

int main(int argc, char** argv)
{
    Platform_Init("headless");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Layer_FreeTable();
    return 0;
}
