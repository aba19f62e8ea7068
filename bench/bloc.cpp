// Writing and reading a Bloc of 1,000,000 nodes, 2,000,000 segments and
// 500,000 facets, apart and one after the other, beside a memcpy of as many
// bytes; the pair's first run in a fresh process beside the runs after it;
// and registering a 1,000,000-node layer for undo, beside a memcpy of its
// arrays.
#include "model/bloc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/undo.h"

#include "bench/fresh_process.h"
#include "bench/grid.h"

namespace {

constexpr int kNodes = 1000000;
constexpr int kSegments = 2000000;
constexpr int kFacets = 500000;

// A grid of nodes with two segments per node and a quad per two nodes,
// filled straight into the arrays (building is not what is measured).
Layer* BuildLayer(int num)
{
    Layer* l = Layer_Create(num, 0);
    Bench_FillGrid(l, kNodes, kSegments);
    ALLOCPTR(&l->pFacet, 0, kFacets * int(sizeof(Facet)));
    for (int i = 0; i < kFacets; i++) {
        Facet& f = l->pFacet[i];
        int a = (2 * i) % (kNodes - 1001);
        f.iNode[0] = a;
        f.iNode[1] = a + 1;
        f.iNode[2] = a + 1001;
        f.iNode[3] = a + 1000;
    }
    l->iNbFacet = kFacets;
    return l;
}

const BlocLayerMap kIntoLayerOne[] = {(1u << 16) | BLOC_MAP_ALL};

struct Model {
    Model()
    {
        Platform_Init("headless");
        Layer_FreeTable();
        Layer_InitTable();
        source = BuildLayer(0);
        source->uFlags |= LAYER_BLOC_MARK;
        size = Model_LayerToBloc(&bloc, 0, INVALID_HANDLE_VALUE, nullptr, 0);
        // One more write, and a read into layer 1, both freed again: the
        // heap keeps what the program frees, so the measured runs reuse
        // memory, as a session's later copies and pastes do, instead of
        // faulting fresh pages in on their first round.
        source->uFlags |= LAYER_BLOC_MARK;
        void* spare = nullptr;
        Model_LayerToBloc(&spare, 0, INVALID_HANDLE_VALUE, nullptr, 0);
        Layer* dest = Layer_Create(1, 0);
        BlocSource src;
        BlocSource_Init(&src);
        src.pMemory = bloc;
        Model_BlocToLayer(&src, kIntoLayerOne, 1);
        Model_FreeBloc(spare);
        Layer_HandleDispose(dest);
    }
    Layer* source = nullptr;
    void* bloc = nullptr;
    int size = 0;
};

Model& TheModel()
{
    static Model model;
    return model;
}

void BM_BlocWrite(benchmark::State& state)
{
    Model& m = TheModel();
    for (auto _ : state) {
        m.source->uFlags |= LAYER_BLOC_MARK;
        void* bloc = nullptr;
        benchmark::DoNotOptimize(Model_LayerToBloc(&bloc, 0, INVALID_HANDLE_VALUE, nullptr, 0));
        state.PauseTiming();
        Model_FreeBloc(bloc);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * m.size);
}

// Each run of a read benchmark reads into the same emptied layer 1: a layer
// left from an earlier run would make every read an append to a larger
// layer than the one measured.
Layer* EmptyDestination()
{
    Layer* dest = Layer_GetPtr(1);
    if (!dest)
        dest = Layer_Create(1, 0);
    Layer_HandleDispose(dest);
    return dest;
}

// False, with the benchmark stopped, when a read did not fill the empty
// destination with the whole model.
bool FilledWhole(benchmark::State& state, const Layer* dest)
{
    if (dest->iNbNode == kNodes && dest->iNbVector == kSegments && dest->iNbFacet == kFacets)
        return true;
    state.SkipWithError("the read did not fill an empty layer");
    return false;
}

void BM_BlocRead(benchmark::State& state)
{
    Model& m = TheModel();
    Layer* dest = EmptyDestination();
    BlocSource src;
    BlocSource_Init(&src);
    src.pMemory = m.bloc;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Model_BlocToLayer(&src, kIntoLayerOne, 1));
        state.PauseTiming();
        if (!FilledWhole(state, dest))
            break;
        Layer_HandleDispose(dest);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * m.size);
}

// Writing a Bloc and reading it back, the pair whose rate is read against
// memcpy's: bytes_per_second counts the Bloc's bytes once.
void BM_BlocWriteThenRead(benchmark::State& state)
{
    Model& m = TheModel();
    Layer* dest = EmptyDestination();
    BlocSource src;
    BlocSource_Init(&src);
    for (auto _ : state) {
        m.source->uFlags |= LAYER_BLOC_MARK;
        void* bloc = nullptr;
        Model_LayerToBloc(&bloc, 0, INVALID_HANDLE_VALUE, nullptr, 0);
        src.pMemory = bloc;
        benchmark::DoNotOptimize(Model_BlocToLayer(&src, kIntoLayerOne, 1));
        state.PauseTiming();
        Model_FreeBloc(bloc);
        if (!FilledWhole(state, dest))
            break;
        Layer_HandleDispose(dest);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * m.size);
}

// The bound the rates are read against: copying the Bloc's bytes.
void BM_BlocMemcpy(benchmark::State& state)
{
    Model& m = TheModel();
    std::vector<char> to(size_t(m.size));
    for (auto _ : state) {
        std::memcpy(to.data(), m.bloc, size_t(m.size));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * m.size);
}

void BM_UndoRegisterLayer(benchmark::State& state)
{
    Model& m = TheModel();
    iNbUndoMax = 4;
    Undo_Init();
    iUndoMemoryMax = int64_t(1) << 40;
    int64_t bytes = Undo_CalculSize(0, UNDO_ALL);
    for (auto _ : state) {
        benchmark::DoNotOptimize(Undo_AddToUndo(m.source->iNum, 1, 500, 1, UNDO_ALL, 1));
        state.PauseTiming();
        Undo_ClearAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    Undo_Free();
}

// Its bound: copying the node, segment and facet arrays once.
void BM_UndoMemcpy(benchmark::State& state)
{
    Model& m = TheModel();
    size_t nodes = size_t(kNodes) * sizeof(Node), segments = size_t(kSegments) * sizeof(Vector),
           facets = size_t(kFacets) * sizeof(Facet);
    std::vector<char> to(nodes + segments + facets);
    for (auto _ : state) {
        std::memcpy(to.data(), m.source->pNode, nodes);
        std::memcpy(to.data() + nodes, m.source->pVector, segments);
        std::memcpy(to.data() + nodes + segments, m.source->pFacet, facets);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(to.size()));
}

// In a fresh process: the model built, then a write and read back, first
// and three more (Bench_RunFirstAndWarm).
int FirstAndWarmWriteRead()
{
    Platform_Init("headless");
    Layer_FreeTable();
    Layer_InitTable();
    Layer* source = BuildLayer(0);
    Layer* dest = Layer_Create(1, 0);
    BlocSource src;
    BlocSource_Init(&src);
    return Bench_RunFirstAndWarm([&] {
        const auto t0 = std::chrono::steady_clock::now();
        source->uFlags |= LAYER_BLOC_MARK;
        void* bloc = nullptr;
        Model_LayerToBloc(&bloc, 0, INVALID_HANDLE_VALUE, nullptr, 0);
        src.pMemory = bloc;
        Model_BlocToLayer(&src, kIntoLayerOne, 1);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        Model_FreeBloc(bloc);
        const bool whole = dest->iNbNode == kNodes && dest->iNbVector == kSegments && dest->iNbFacet == kFacets;
        Layer_HandleDispose(dest);
        return whole ? ms : -1.0;
    });
}

// What a user meets the first time a session copies or saves: the write and
// read of a fresh process, beside the ones that follow there (counters in
// milliseconds).
void BM_BlocWriteThenReadFirst(benchmark::State& state)
{
    const std::vector<std::string> args = {Bench_SelfPath(), "--first-write-read"};
    Bench_FirstAndWarm(state, args);
}

BENCHMARK(BM_BlocWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocWriteThenRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRegisterLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocWriteThenReadFirst)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--first-write-read") == 0)
        return FirstAndWarmWriteRead();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
