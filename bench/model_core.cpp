// The model core's hot paths beside baselines of the same size: bulk creation
// of nodes and segments in pre-grown arrays against a memcpy of the same
// bytes, Vector_Add with reuse (a scan of every segment) against a plain scan
// loop, and the deletion of half the nodes of a large layer with the
// renumbering of its segments and facets against a memcpy of those arrays,
// and nodes, facets and selection entries added one by one without reserved
// room (each call grows its array) at three sizes beside the same records
// pushed into a std::vector, so that their growth with n shows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/vector.h"

namespace {

constexpr int kNone = NODE_NONE;

Layer* FreshLayer()
{
    Layer_FreeTable();
    Layer_InitTable();
    return Layer_Create(0, 0);
}

// A chain of n nodes joined by n - 1 segments, written into pre-grown arrays.
void BulkChain(Layer* layer, int n)
{
    Node_AddNb(layer, n);
    Vector_AddNb(layer, n);
    Node_Add(layer, 0, 0, 0, kNone, kNone, kNone, kNone, 1);
    for (int i = 1; i < n; ++i)
        Node_Add(layer, static_cast<float>(i), 0, 0, -2, kNone, kNone, kNone, 1);
}

void BM_BulkAddNodesAndSegments(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Layer* layer = FreshLayer();
        state.ResumeTiming();
        BulkChain(layer, n);
        benchmark::DoNotOptimize(layer->pVector);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * n * static_cast<int64_t>(sizeof(Node) + sizeof(Vector)));
}
BENCHMARK(BM_BulkAddNodesAndSegments)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_BulkAddBaselineMemcpy(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<Node> nodeSrc(n), nodeDst(n);
    std::vector<Vector> vecSrc(n), vecDst(n);
    for (auto _ : state) {
        std::memcpy(nodeDst.data(), nodeSrc.data(), n * sizeof(Node));
        std::memcpy(vecDst.data(), vecSrc.data(), n * sizeof(Vector));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n * (sizeof(Node) + sizeof(Vector))));
}
BENCHMARK(BM_BulkAddBaselineMemcpy)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Adding with reuse scans the layer's segments: the cost grows with their count.
void BM_VectorAddWithReuse(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    Layer* layer = FreshLayer();
    BulkChain(layer, n + 1);
    int a = n - 1, b = n;  // the last segment: a full scan to find it
    for (auto _ : state)
        benchmark::DoNotOptimize(Vector_Add(layer, b, a, 0, nullptr, 1, 0));
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_VectorAddWithReuse)->Arg(10000)->Arg(30000)->Arg(100000)->Complexity(benchmark::oN);

void BM_VectorScanBaseline(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Vector> segments(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        segments[static_cast<size_t>(i)] = {i, i + 1, 0};
    int a = n - 1, b = n;
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < n; ++i)
            if (segments[static_cast<size_t>(i)].a == a && segments[static_cast<size_t>(i)].b == b) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_VectorScanBaseline)->Arg(10000)->Arg(30000)->Arg(100000)->Complexity(benchmark::oN);

// Half of a layer of nodes, segments and quads goes in one deletion.
void BuildMesh(Layer* layer, int n)
{
    BulkChain(layer, n);
    Facet_AddNb(layer, n / 4);
    for (int i = 0; i + 3 < n; i += 4)
        Facet_Add(layer, 0, 0, 4, i, i + 1, i + 2, i + 3, nullptr, 1, 0);
    ALLOCPTR(&layer->pSelection, 0, (n / 2) * 4);
    for (int i = 0; i < n / 2; ++i)
        layer->pSelection[i] = 2 * i + 1;
    layer->iNbSelection = n / 2;
}

void BM_DeleteHalfOfTheNodes(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Layer* layer = FreshLayer();
        BuildMesh(layer, n);
        state.ResumeTiming();
        Selection_Del();
        benchmark::DoNotOptimize(layer->iNbNode);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetBytesProcessed(state.iterations() * n *
                            static_cast<int64_t>(sizeof(Node) + sizeof(Vector) + sizeof(Facet) / 4));
}
BENCHMARK(BM_DeleteHalfOfTheNodes)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DeleteBaselineMemcpy(benchmark::State& state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const size_t bytes = n * (sizeof(Node) + sizeof(Vector) + sizeof(Facet) / 4);
    std::vector<char> src(bytes), dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_DeleteBaselineMemcpy)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One by one, each call growing its own array: nodes, a triangle per node
// and the node put in the selection without the duplicate check.
void BM_AddOneByOne(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Layer* layer = FreshLayer();
        state.ResumeTiming();
        for (int i = 0; i < n; ++i) {
            Node_Add(layer, static_cast<float>(i), 0, 0, kNone, kNone, kNone, kNone, 0);
            if (i >= 2)
                Facet_Add(layer, 0, 0, 3, i - 2, i - 1, i, 0, nullptr, 0, 0);
            Selection_AddNode(layer, i, 0, 0, 0);
        }
        benchmark::DoNotOptimize(layer->pFacet);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_AddOneByOne)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_AddOneByOneBaselineVector(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<Node> nodes;
        std::vector<Facet> facets;
        std::vector<int32_t> selection;
        for (int i = 0; i < n; ++i) {
            nodes.push_back(Node{static_cast<float>(i), 0, 0, 0, 0, 0});
            if (i >= 2) {
                Facet f;
                std::memset(&f, 0, sizeof f);
                facets.push_back(f);
            }
            selection.push_back(i);
        }
        benchmark::DoNotOptimize(facets.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_AddOneByOneBaselineVector)
    ->Arg(100000)
    ->Arg(300000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

#include "bench/model_main.h"
