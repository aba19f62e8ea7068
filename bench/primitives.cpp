// Building a spheroid of precision 100 (400 nodes per ring, 199 rings:
// 79,603 nodes, 159,600 segments, 80,000 facets) against a plain loop that
// computes the same ring points and writes the same numbers of node, segment
// and facet records into arrays made ready beforehand.
#include "tools/primitives.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/headless.h"

#include "model/layer.h"
#include "model/selection.h"

namespace {

constexpr int kPrecision = 100;
constexpr int kRing = 4 * kPrecision;
constexpr int kRings = kRing / 2 - 1;

void BM_Spheroid(benchmark::State& state)
{
    Layer_InitTable();
    Layer* layer = Layer_Create(1, 0);
    iPrimitiveFacetSides = 4;
    for (auto _ : state) {
        state.PauseTiming();
        Layer_HandleDispose(layer);
        Selection_Free(nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(Biblio_Spheroid(layer, -1, -1, -1, 1, 1, 1, kRing));
    }
    if (layer->iNbNode != 3 + kRing * kRings)
        state.SkipWithError("the spheroid is not whole");
    state.SetItemsProcessed(state.iterations() * layer->iNbNode);
    Layer_FreeTable();
}
BENCHMARK(BM_Spheroid)->Unit(benchmark::kMillisecond);

// The least any builder does: every ring point computed once, one record
// written per node, segment and facet.
void BM_SpheroidBaselinePlainLoop(benchmark::State& state)
{
    const size_t nodes = 3 + size_t(kRing) * kRings;
    std::vector<Node> node(nodes);
    std::vector<Vector> segment(size_t(kRing) * (2 * kRings + 1));
    std::vector<Facet> facet(size_t(kRing) * (kRings + 1));
    for (auto _ : state) {
        size_t n = 3, s = 0, f = 0;
        for (int i = 0; i < kRings; ++i) {
            const double phi = -M_PI / 2 + (i + 1) * M_PI / (kRings + 1);
            const float k = float(std::cos(phi)), z = float(std::sin(phi));
            float angle = 0.0f;
            for (int j = 0; j < kRing; ++j, angle += float(2 * M_PI / kRing)) {
                node[n] = Node{k * std::cos(angle), k * std::sin(angle), z, 0.0f, 0.0f, 0u};
                segment[s++] = Vector{int32_t(n), int32_t(n - 1), 0u};
                segment[s++] = Vector{int32_t(n), int32_t(n >= size_t(kRing) ? n - kRing : 0), 0u};
                facet[f].iNode[0] = int32_t(n);
                f = (f + 1) % facet.size();
                ++n;
            }
        }
        benchmark::DoNotOptimize(node.data());
        benchmark::DoNotOptimize(segment.data());
        benchmark::DoNotOptimize(facet.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(nodes));
}
BENCHMARK(BM_SpheroidBaselinePlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    Platform_Init("headless");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
