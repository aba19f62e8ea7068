// Objects added one by one with their hierarchy, as a file reader adds them
// (inside a name scope) and as the operations add them (outside one), at
// three sizes beside the batch form and the same records and node lists
// pushed into std::vectors, so that their growth with n shows. The
// objects come in groups of eight: seven parts of four nodes of their own,
// then a whole made of the parts' nodes, which takes them as children.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/object.h"

namespace {

constexpr int kPartsPerWhole = 7;
constexpr int kNodesPerPart = 4;

Layer* LayerWithNodes(int objects)
{
    Layer_FreeTable();
    Layer_InitTable();
    Layer* layer = Layer_Create(0, 0);
    const int nodes = (objects / (kPartsPerWhole + 1) + 1) * kPartsPerWhole * kNodesPerPart;
    Node_AddNb(layer, nodes);
    for (int i = 0; i < nodes; ++i)
        Node_Add(layer, static_cast<float>(i), 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 1);
    return layer;
}

// The node list of the k-th object of the sequence.
std::vector<int32_t> NodesOf(int k)
{
    const int group = k / (kPartsPerWhole + 1);
    const int slot = k % (kPartsPerWhole + 1);
    const int first = group * kPartsPerWhole * kNodesPerPart;
    std::vector<int32_t> list;
    if (slot < kPartsPerWhole) {
        for (int i = 0; i < kNodesPerPart; ++i)
            list.push_back(first + slot * kNodesPerPart + i);
    } else {
        for (int i = 0; i < kPartsPerWhole * kNodesPerPart; ++i)
            list.push_back(first + i);
    }
    return list;
}

void AddOneByOne(Layer* layer, int n, int noHierarchy)
{
    for (int k = 0; k < n; ++k) {
        const std::vector<int32_t> nodes = NodesOf(k);
        int32_t* list = nullptr;
        ALLOCPTR(&list, 0, static_cast<int>(nodes.size()) * 4);
        std::memcpy(list, nodes.data(), nodes.size() * 4);
        Object_Add(layer, "Piece", list, static_cast<int>(nodes.size()), 0, noHierarchy);
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(2000)->Arg(8000)->Arg(32000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto);
}

void BM_ObjectAddOneByOne(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Layer* layer = LayerWithNodes(n);
        state.ResumeTiming();
        Object_NameCacheScope(1);
        AddOneByOne(layer, n, 0);
        Object_NameCacheScope(0);
        benchmark::DoNotOptimize(layer->pObject);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ObjectAddOneByOne)->Apply(Sizes);

// The same adds outside a name scope, as the plane cut, the Boolean
// conversion, the object library and the polyline subdivision make them.
void BM_ObjectAddOneByOneNoScope(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Layer* layer = LayerWithNodes(n);
        state.ResumeTiming();
        AddOneByOne(layer, n, 0);
        benchmark::DoNotOptimize(layer->pObject);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ObjectAddOneByOneNoScope)->Apply(Sizes);

// The batch form: the objects added without their hierarchy, then related
// all at once.
void BM_ObjectAddBatch(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Layer* layer = LayerWithNodes(n);
        state.ResumeTiming();
        AddOneByOne(layer, n, 1);
        Object_RebuildHierarchy(layer, 1);
        benchmark::DoNotOptimize(layer->pObject);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ObjectAddBatch)->Apply(Sizes);

void BM_ObjectAddBaselineVector(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<Object> objects;
        std::vector<std::vector<int32_t>> lists;
        for (int k = 0; k < n; ++k) {
            lists.push_back(NodesOf(k));
            Object o;
            std::memset(&o, 0, sizeof o);
            std::snprintf(o.szName, sizeof o.szName, "Piece#%03d", k);
            o.iNbNode = static_cast<int32_t>(lists.back().size());
            objects.push_back(o);
        }
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(BM_ObjectAddBaselineVector)->Apply(Sizes);

}  // namespace

#include "bench/model_main.h"
