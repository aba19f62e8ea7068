// The Boolean plug-in's costs: entering and cleaning an operand against its
// facet count up to the engine's node limit (with and without the box
// hierarchy), beside a plain pass that copies the operand's facet records;
// and the orientation of a layer of 100,000 facets, beside a pass that reads
// every facet's nodes once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "booleen/booleen.h"
#include "booleen/engine.h"
#include "platform/headless.h"
#include "tests/plugins/booleen_meshes.h"

using namespace booltest;

// The status bar belongs to the shell; the benchmark plays the host's part.
extern "C" {
__attribute__((weak)) HWND hwndStatus = nullptr;
}

namespace {

// A UV sphere of about n nodes (two poles and square-ish bands).
Mesh SphereOfNodes(int n)
{
    int slices = 4;
    while ((slices + 1) * (slices / 2) < n)
        slices++;
    return UVSphere({0, 0, 0}, 1, slices, slices / 2);
}

// A fresh layer table holding the mesh as one object in layer 1.
Layer* LayerOf(const Mesh& m)
{
    Layer_FreeTable();
    Layer_InitTable();
    Layer* layer = Layer_Create(1, 0);
    AddSolid(layer, m);
    return layer;
}

std::vector<uint8_t> OperandBytes(int nodes)
{
    Layer* layer = LayerOf(SphereOfNodes(nodes));
    BoolObject* o = nullptr;
    Boolean_ObjectToBoolObject(SlotOf(layer), 0, &o);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(o);
    const uint8_t* f = BoolObject_Facets(o);
    for (int i = 0; i < o->nbFacet; i++)
        f += BoolObject_FacetRecordSize(f);
    std::vector<uint8_t> bytes(p, f);
    AllocPtr2_(&o, 0, 0, __FILE__, __LINE__);
    return bytes;
}

void EnterOnce(const std::vector<uint8_t>& bytes, int action)
{
    BoolObject* o = nullptr;
    AllocPtr2_(&o, 0, int(bytes.size()), __FILE__, __LINE__);
    std::memcpy(o, bytes.data(), bytes.size());
    iBoolAction = action;
    iBoolResult = BOOL_OK;
    bBoolSwapped = 0;
    pBoolResult = nullptr;
    Bool_ResetEngine(o->nbNode);
    Bool_AllocPools(action != BOOL_CLOSED_TEST);
    BoolFacet_Get(BoolFacet_New(0, 0, 0, 0))->done = 1;
    int16_t* list = nullptr;
    int count = 0;
    EnterOb_Enter(&o, &list, &count, 0, 0);
    pBoolFacetListA = list;
    iNbBoolFacetA = count;
    Bool_End(0);
    AllocPtr2_(&o, 0, 0, __FILE__, __LINE__);
}

void BM_EnterAndClean(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = OperandBytes(int(state.range(0)));
    const int facets = reinterpret_cast<const BoolObject*>(bytes.data())->nbFacet;
    for (auto _ : state)
        EnterOnce(bytes, BOOL_CLOSED_TEST);
    state.counters["facets"] = facets;
    state.SetItemsProcessed(state.iterations() * facets);
}
BENCHMARK(BM_EnterAndClean)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_EnterCleanAndHierarchy(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = OperandBytes(int(state.range(0)));
    const int facets = reinterpret_cast<const BoolObject*>(bytes.data())->nbFacet;
    for (auto _ : state)
        EnterOnce(bytes, BOOL_UNION);
    state.counters["facets"] = facets;
    state.SetItemsProcessed(state.iterations() * facets);
}
BENCHMARK(BM_EnterCleanAndHierarchy)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// The least an entry must do: copy the operand and walk its facet records.
void BM_EnterBaselineCopyAndWalk(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = OperandBytes(int(state.range(0)));
    const int facets = reinterpret_cast<const BoolObject*>(bytes.data())->nbFacet;
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        BoolObject* o = reinterpret_cast<BoolObject*>(copy.data());
        const uint8_t* f = BoolObject_Facets(o);
        unsigned sum = 0;
        for (int i = 0; i < o->nbFacet; i++) {
            sum += f[6];
            f += BoolObject_FacetRecordSize(f);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * facets);
}
BENCHMARK(BM_EnterBaselineCopyAndWalk)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// A closed sphere of 100,000 quads (and its two pole fans), every node selected.
Layer* OrientationLayer()
{
    Layer* layer = LayerOf(UVSphere({0, 0, 0}, 10, 448, 224));
    Selection_AddNodeNb(layer, layer->iNbNode);
    for (int i = 0; i < layer->iNbNode; i++)
        Selection_AddNode(layer, i, 1, 0, 0);
    return layer;
}

void BM_OrientLayer(benchmark::State& state)
{
    Platform_Init("headless");
    HMODULE module = LoadLibrary(VELMORA_PROGRAM_DIR "/booleen.dll");
    if (!module) {
        state.SkipWithError("booleen.dll did not load");
        return;
    }
    auto orient = reinterpret_cast<void (*)(int, int, int, int)>(
        reinterpret_cast<void*>(GetProcAddress(module, "Booleen_OrientMat")));
    Layer* layer = OrientationLayer();
    for (auto _ : state)
        orient(SlotOf(layer), 0, 0, 489);
    state.counters["facets"] = layer->iNbFacet;
    state.SetItemsProcessed(state.iterations() * layer->iNbFacet);
    Layer_FreeTable();
    FreeLibrary(module);
}
BENCHMARK(BM_OrientLayer)->Unit(benchmark::kMillisecond);

// Reading each facet's nodes once: the least an adjacency build must do.
void BM_OrientBaselineReadFacets(benchmark::State& state)
{
    Layer* layer = OrientationLayer();
    for (auto _ : state) {
        long sum = 0;
        for (int f = 0; f < layer->iNbFacet; f++) {
            const Facet& facet = layer->pFacet[f];
            const int32_t* refs = Facet_GetNodesConst(&facet);
            for (int k = 0; k < Facet_GetNbNode(&facet); k++)
                sum += refs[k];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * layer->iNbFacet);
    Layer_FreeTable();
}
BENCHMARK(BM_OrientBaselineReadFacets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
