// Runs of node selection with the duplicate check and of segment adds with
// reuse, at three sizes, each printing its growth with n: one call per item
// as the operations make them (a run of the selection that marks its nodes,
// a table of segment ends kept for the operation), the same calls each
// searching the whole list as a lone call does, the batch forms, and a
// std::unordered_set doing the same membership work. The platform is started
// as the program starts it, so that freed blocks are kept as the program
// keeps them: with the C library's defaults the lists of the largest size
// are mappings of their own, faulted in afresh at every run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "model/layer.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/vector.h"

namespace {

constexpr int kNone = NODE_NONE;

Layer* LayerOf(int n)
{
    Layer_FreeTable();
    Layer_InitTable();
    Layer* layer = Layer_Create(0, 0);
    Node_AddNb(layer, n);
    for (int i = 0; i < n; ++i)
        Node_Add(layer, float(i), 0, 0, kNone, kNone, kNone, kNone, 1);
    return layer;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto);
}

void Count(benchmark::State& state, int n)
{
    state.SetItemsProcessed(state.iterations() * 2 * n);
    state.SetComplexityN(n);
}

// Every node selected, then every node toggled off: a region drawn over a
// selection and drawn again with Shift, one node at a time.
void BM_SelectToggleOneByOne(benchmark::State& state)
{
    const int n = int(state.range(0));
    Layer* layer = LayerOf(n);
    for (auto _ : state) {
        SelectionRun run(layer);
        for (int i = 0; i < n; ++i)
            run.Add(i, 0, 1, 1);
        for (int i = 0; i < n; ++i)
            run.Add(i, 0, 1, 1);
        run.Flush();
        benchmark::DoNotOptimize(layer->iNbSelection);
    }
    Count(state, n);
}
BENCHMARK(BM_SelectToggleOneByOne)->Apply(Sizes);

// The same through lone calls, each searching the list.
void BM_SelectToggleSearching(benchmark::State& state)
{
    const int n = int(state.range(0));
    Layer* layer = LayerOf(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            Selection_AddNode(layer, i, 0, 1, 1);
        for (int i = 0; i < n; ++i)
            Selection_AddNode(layer, i, 0, 1, 1);
        benchmark::DoNotOptimize(layer->iNbSelection);
    }
    Count(state, n);
}
BENCHMARK(BM_SelectToggleSearching)->Apply(Sizes);

void BM_SelectToggleBatch(benchmark::State& state)
{
    const int n = int(state.range(0));
    Layer* layer = LayerOf(n);
    std::vector<int> nodes(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        nodes[size_t(i)] = i;
    for (auto _ : state) {
        Selection_AddNodes(layer, nodes.data(), n, 1, 1);
        Selection_AddNodes(layer, nodes.data(), n, 1, 1);
        benchmark::DoNotOptimize(layer->iNbSelection);
    }
    Count(state, n);
}
BENCHMARK(BM_SelectToggleBatch)->Apply(Sizes);

void BM_SelectToggleBaselineSet(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::unordered_set<int> set;
        for (int i = 0; i < n; ++i)
            set.insert(i);
        for (int i = 0; i < n; ++i)
            set.erase(i);
        benchmark::DoNotOptimize(set.size());
    }
    Count(state, n);
}
BENCHMARK(BM_SelectToggleBaselineSet)->Apply(Sizes);

// A closed chain through n nodes added with reuse, then added again (every
// segment found): an arc drawn twice, or edges turned into segments, one
// segment at a time as the operations add them.
void BM_SegmentsReuseOneByOne(benchmark::State& state)
{
    const int n = int(state.range(0));
    Layer* layer = LayerOf(n);
    for (auto _ : state) {
        layer->iNbVector = 0;
        VectorReuse reuse(layer);
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < n; ++i)
                reuse.Add(i, (i + 1) % n);
        benchmark::DoNotOptimize(layer->iNbVector);
    }
    Count(state, n);
}
BENCHMARK(BM_SegmentsReuseOneByOne)->Apply(Sizes);

// The same through lone calls of Vector_Add, each scanning the segments.
void BM_SegmentsReuseScanning(benchmark::State& state)
{
    const int n = int(state.range(0));
    Layer* layer = LayerOf(n);
    for (auto _ : state) {
        layer->iNbVector = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < n; ++i)
                Vector_Add(layer, i, (i + 1) % n, 0, nullptr, 1, 0);
        benchmark::DoNotOptimize(layer->iNbVector);
    }
    Count(state, n);
}
BENCHMARK(BM_SegmentsReuseScanning)->Apply(Sizes);

// The batch form: room for every segment at once and the n new segments
// written without a search (the second pass knows they all exist).
void BM_SegmentsBatch(benchmark::State& state)
{
    const int n = int(state.range(0));
    Layer* layer = LayerOf(n);
    for (auto _ : state) {
        layer->iNbVector = 0;
        Vector_AddNb(layer, n);
        for (int i = 0; i < n; ++i)
            Vector_Add(layer, i, (i + 1) % n, 0, nullptr, 0, 1);
        benchmark::DoNotOptimize(layer->iNbVector);
    }
    Count(state, n);
}
BENCHMARK(BM_SegmentsBatch)->Apply(Sizes);

void BM_SegmentsReuseBaselineSet(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::unordered_set<uint64_t> set;
        std::vector<uint64_t> segments;
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < n; ++i) {
                uint64_t key = (uint64_t(uint32_t(i)) << 32) | uint32_t((i + 1) % n);
                if (set.insert(key).second)
                    segments.push_back(key);
            }
        benchmark::DoNotOptimize(segments.data());
    }
    Count(state, n);
}
BENCHMARK(BM_SegmentsReuseBaselineSet)->Apply(Sizes);

}  // namespace

#include "bench/model_main.h"
