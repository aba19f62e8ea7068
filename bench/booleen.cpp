// The Boolean plug-in's costs: entering and cleaning an operand against its
// facet count up to the engine's node limit (with and without the box
// hierarchy), beside a plain pass that copies the operand's facet records;
// the orientation of a layer of 100,000 facets, beside a pass that reads
// every facet's nodes once; union and intersection of two UV spheres from
// 8 x 8 up to the largest the engine accepts, beside CGAL's corefinement of
// the same meshes; and a plate pierced by 10 to 200 bars.
#include "booleen/booleen.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/headless.h"

#include "sdk/commandids.h"

#include "booleen/engine.h"

#include "tests/plugins/booleen_meshes.h"

#ifdef VELMORA_HAVE_CGAL
#include <CGAL/Polygon_mesh_processing/corefinement.h>

#include "tests/plugins/booleen_cgal.h"
#endif

using namespace booltest;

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
        orient(SlotOf(layer), 0, 0, CMD_ORIENT_NORMALS);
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

// ---- Boolean operations ---------------------------------------------------------------------

// Two operands in the engine's form, made once; each run works on copies.
struct Operands {
    std::vector<uint8_t> a, b;
};

std::vector<uint8_t> BytesOf(Layer* layer, int object)
{
    BoolObject* o = nullptr;
    Boolean_ObjectToBoolObject(SlotOf(layer), object, &o);
    if (!o)
        return {};
    const uint8_t* f = BoolObject_Facets(o);
    for (int i = 0; i < o->nbFacet; i++)
        f += BoolObject_FacetRecordSize(f);
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(o), f);
    AllocPtr2_(&o, 0, 0, __FILE__, __LINE__);
    return bytes;
}

Operands OperandsOf(const Mesh& a, const Mesh& b)
{
    Layer_FreeTable();
    Layer_InitTable();
    Layer* layer = Layer_Create(1, 0);
    const int oa = AddSolid(layer, a), ob = AddSolid(layer, b);
    return {BytesOf(layer, oa), BytesOf(layer, ob)};
}

BoolObject* Copy(const std::vector<uint8_t>& bytes)
{
    BoolObject* o = nullptr;
    AllocPtr2_(&o, 0, int(bytes.size()), __FILE__, __LINE__);
    std::memcpy(o, bytes.data(), bytes.size());
    return o;
}

// One operation; the engine's result code.
int RunOnce(const Operands& ops, int action)
{
    BoolObject *a = Copy(ops.a), *b = Copy(ops.b);
    bOuvertA = bOuvertB = 0;
    iBoolAction = action;
    Boolean_Compute(a, b);
    const int code = iBoolResult;
    for (BoolObject** o : {&a, &b, &pBoolResult})
        if (*o)
            AllocPtr2_(o, 0, 0, __FILE__, __LINE__);
    return code;
}

void Quiet(int, const float*, const float*) {}
const BoolDrawSink kQuiet = {Quiet};

// Sphere n x n/2 against a smaller one turned and moved off centre.
std::pair<Mesh, Mesh> Spheres(int n)
{
    return {UVSphere({0, 0, 0}, 1, n, n / 2).Rounded(),
            UVSphere({0.35, 0.25, 0.15}, 0.8, n, n / 2).Rotate(0, 0.37).Rotate(2, 0.21).Rounded()};
}

void BM_EngineSpheres(benchmark::State& state, int action)
{
    BoolDebug_SetSink(&kQuiet);
    const auto [a, b] = Spheres(int(state.range(0)));
    const Operands ops = OperandsOf(a, b);
    for (auto _ : state) {
        if (RunOnce(ops, action) != BOOL_OK) {
            state.SkipWithError("the engine refused the operands");
            break;
        }
    }
    state.counters["facets"] = double(a.facets.size() + b.facets.size());
    BoolDebug_SetSink(nullptr);
}
void BM_UnionSpheres(benchmark::State& state) { BM_EngineSpheres(state, BOOL_UNION); }
void BM_IntersectionSpheres(benchmark::State& state) { BM_EngineSpheres(state, BOOL_INTERSECTION); }
// 124 x 62 is the largest pair of these spheres whose edges fit the engine's 16-bit pools.
BENCHMARK(BM_UnionSpheres)->RangeMultiplier(2)->Range(8, 64)->Arg(124)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntersectionSpheres)->RangeMultiplier(2)->Range(8, 64)->Arg(124)->Unit(benchmark::kMillisecond);

#ifdef VELMORA_HAVE_CGAL
// The same spheres through CGAL's corefinement (exact kernel): the baseline.
void BM_CgalSpheres(benchmark::State& state, bool unite)
{
    const auto [a, b] = Spheres(int(state.range(0)));
    const CgalMesh A = ToCgal(a), B = ToCgal(b);
    for (auto _ : state) {
        CgalMesh ca = A, cb = B, out;
        const bool ok = unite ? CGAL::Polygon_mesh_processing::corefine_and_compute_union(ca, cb, out)
                              : CGAL::Polygon_mesh_processing::corefine_and_compute_intersection(ca, cb, out);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["facets"] = double(a.facets.size() + b.facets.size());
}
void BM_CgalUnionSpheres(benchmark::State& state) { BM_CgalSpheres(state, true); }
void BM_CgalIntersectionSpheres(benchmark::State& state) { BM_CgalSpheres(state, false); }
BENCHMARK(BM_CgalUnionSpheres)->RangeMultiplier(2)->Range(8, 64)->Arg(124)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalIntersectionSpheres)->RangeMultiplier(2)->Range(8, 64)->Arg(124)->Unit(benchmark::kMillisecond);
#endif

// A plate minus one object of n bars through it.
void BM_PlateWithHoles(benchmark::State& state)
{
    BoolDebug_SetSink(&kQuiet);
    const int holes = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(holes))));
    Mesh bars;
    for (int i = 0; i < holes; i++)
        bars = Merge(bars, Cylinder({1.0 + 2.0 * (i % side), 1.0 + 2.0 * (i / side), 0}, 0.4, -1, 2, 8));
    const Operands ops = OperandsOf(Box({0, 0, 0}, {2.0 * side, 2.0 * side, 1}), bars);
    for (auto _ : state) {
        if (RunOnce(ops, BOOL_A_MINUS_B) != BOOL_OK) {
            state.SkipWithError("the engine refused the operands");
            break;
        }
    }
    state.counters["holes"] = holes;
    BoolDebug_SetSink(nullptr);
}
BENCHMARK(BM_PlateWithHoles)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
