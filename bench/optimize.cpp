// Merging close nodes against a plain pass over the same nodes: the merge
// table of a scanned-looking cloud (a grid of points, one in ten repeated
// within the tolerance), and the whole Model_Optimize of a layer of that
// cloud with a segment per node pair, beside a loop that reads every node
// and writes an identity table; and the merge of exact repeats at the
// dialog's least tolerance beside meshoptimizer's vertex remap of the same
// positions, and Model_Optimize of a layer of them beside meshoptimizer's
// remap of the positions and segment ends, when meshoptimizer is installed.
#include "model/optimize.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/headless.h"

#include "model/layer.h"
#include "model/node.h"
#include "model/vector.h"

#ifdef VELMORA_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

namespace {

constexpr float kTolerance = 0.001f;

std::vector<Node> Cloud(int n)
{
    std::vector<Node> nodes(static_cast<size_t>(n));
    int side = 1;
    while (side * side * side < n)
        ++side;
    for (int i = 0; i < n; ++i) {
        Node& p = nodes[static_cast<size_t>(i)];
        int k = i % 10 == 9 ? i - 1 : i;  // a near-repeat of the node before
        p.x = static_cast<float>(k % side) * 0.1f;
        p.y = static_cast<float>(k / side % side) * 0.1f;
        p.z = static_cast<float>(k / side / side) * 0.1f;
        if (k != i)
            p.x += kTolerance * 0.5f;
    }
    return nodes;
}

void BM_MergeTable(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Node> nodes = Cloud(n);
    std::vector<int32_t> table(static_cast<size_t>(n));
    for (auto _ : state) {
        int kept = Optimize_MergeTable(nodes.data(), n, kTolerance, table.data());
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MergeTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The least any merge must do: read each node once and write its table entry.
void BM_MergeBaselinePlainPass(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Node> nodes = Cloud(n);
    std::vector<int32_t> table(static_cast<size_t>(n));
    for (auto _ : state) {
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) {
            const Node& p = nodes[static_cast<size_t>(i)];
            sum += p.x + p.y + p.z;
            table[static_cast<size_t>(i)] = i;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MergeBaselinePlainPass)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One node in ten an exact repeat of the one before.
std::vector<Node> ExactRepeats(int n)
{
    std::vector<Node> nodes = Cloud(n);
    for (int i = 9; i < n; i += 10)
        nodes[static_cast<size_t>(i)] = nodes[static_cast<size_t>(i) - 1];
    return nodes;
}

void BM_MergeTableExactRepeats(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Node> nodes = ExactRepeats(n);
    std::vector<int32_t> table(static_cast<size_t>(n));
    int kept = 0;
    for (auto _ : state) {
        kept = Optimize_MergeTable(nodes.data(), n, 0.00001f, table.data());
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    state.SetItemsProcessed(state.iterations() * n);
}
// meshoptimizer reads a vertex array as triangles, so both take a multiple of three nodes.
BENCHMARK(BM_MergeTableExactRepeats)->Arg(999999)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_HAVE_MESHOPTIMIZER
void BM_MeshoptimizerVertexRemap(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Node> nodes = ExactRepeats(n);
    std::vector<unsigned int> remap(static_cast<size_t>(n));
    size_t kept = 0;
    for (auto _ : state) {
        // The positions are the first 12 bytes of each node record.
        meshopt_Stream position = {nodes.data(), 3 * sizeof(float), sizeof(Node)};
        kept = meshopt_generateVertexRemapMulti(remap.data(), nullptr, size_t(n), size_t(n), &position, 1);
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = double(kept);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MeshoptimizerVertexRemap)->Arg(999999)->Unit(benchmark::kMillisecond);
#endif

// A layer of the nodes with a segment per pair of nodes, optimised whole.
void RunModelOptimize(benchmark::State& state, const std::vector<Node>& nodes, float tolerance)
{
    const int n = static_cast<int>(nodes.size());
    flOptimizeTolerance = tolerance;
    for (auto _ : state) {
        state.PauseTiming();
        Layer_FreeTable();
        Layer_InitTable();
        Layer* layer = Layer_Create(1, 0);
        Node_AddNb(layer, n);
        std::memcpy(layer->pNode, nodes.data(), nodes.size() * sizeof(Node));
        layer->iNbNode = n;
        Vector_AddNb(layer, n / 2);
        for (int i = 0; i + 1 < n; i += 2)
            layer->pVector[layer->iNbVector++] = Vector{i, i + 1, 0};
        state.ResumeTiming();
        benchmark::DoNotOptimize(Model_Optimize(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_ModelOptimizeLayer(benchmark::State& state)
{
    RunModelOptimize(state, Cloud(static_cast<int>(state.range(0))), kTolerance);
}
BENCHMARK(BM_ModelOptimizeLayer)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The exact repeats at the least tolerance, beside meshoptimizer below.
void BM_ModelOptimizeExactRepeats(benchmark::State& state)
{
    RunModelOptimize(state, ExactRepeats(static_cast<int>(state.range(0))), 0.00001f);
}
BENCHMARK(BM_ModelOptimizeExactRepeats)->Arg(999999)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_HAVE_MESHOPTIMIZER
// What meshoptimizer does of the same layer: the remap of the positions,
// the positions moved down, the segment ends rewritten.
void BM_MeshoptimizerRemapSegments(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    std::vector<Node> nodes = ExactRepeats(n);
    std::vector<unsigned int> ends;
    for (int i = 0; i + 1 < n; i += 2) {
        ends.push_back(static_cast<unsigned int>(i));
        ends.push_back(static_cast<unsigned int>(i + 1));
    }
    std::vector<unsigned int> remap(static_cast<size_t>(n)), newEnds(ends.size());
    std::vector<Node> newNodes(static_cast<size_t>(n));
    for (auto _ : state) {
        meshopt_Stream position = {nodes.data(), 3 * sizeof(float), sizeof(Node)};
        size_t kept = meshopt_generateVertexRemapMulti(remap.data(), nullptr, size_t(n), size_t(n), &position, 1);
        meshopt_remapVertexBuffer(newNodes.data(), nodes.data(), size_t(n), sizeof(Node), remap.data());
        // meshopt_remapIndexBuffer takes triangles only; this is its loop.
        for (size_t i = 0; i < ends.size(); ++i)
            newEnds[i] = remap[ends[i]];
        benchmark::DoNotOptimize(kept);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_MeshoptimizerRemapSegments)->Arg(999999)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

#include "bench/model_main.h"
