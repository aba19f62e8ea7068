// Projection of every node (Model_ProjectAll) in an orthographic view and in
// the perspective view with clipping, beside a plain loop that applies one
// 4 x 4 transform with the perspective divide to the same nodes.
// The perspective side computes, for every node, its camera point (kept in
// the layer's cache), its screen point, its depth and pyramid flags, the
// layer's camera and screen boxes, and the list of visible segment parts
// (every segment drawn, those crossing the pyramid cut); it runs eight lanes
// a step where the processor has AVX2 (where it has AVX-512, with its
// registers, and the segments sixteen a step), the _Avx2 run gives the
// eight-lane form without AVX-512 and the _Narrow run the four-lane form
// every x86-64 has. The orthographic side computes the screen points, flags
// and screen box.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "model/extrema.h"
#include "model/float4.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/random.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/pov.h"

#include "bench/camera_setup.h"

namespace {

const RECT kRect = {0, 0, 1200, 900};

// One layer of n random nodes in a 100-unit cube, consecutive nodes joined,
// with a camera whose field cuts through the cloud so that clipping runs.
Layer* BuildScene(int n)
{
    static int built = -1;
    static Layer* layer = nullptr;
    if (built == n)
        return layer;
    if (pLayer)
        Layer_FreeTable();
    Layer_InitTable();
    iLayerMode = LAYER_MODE_ALL;
    layer = Layer_Create(0, 0);
    Node_AddNb(layer, n);
    Random_Seed(42);
    for (int i = 0; i < n; i++) {
        Node& node = layer->pNode[i];
        node.x = Random_Float() * 100.0f - 50.0f;
        node.y = Random_Float() * 100.0f - 50.0f;
        node.z = Random_Float() * 100.0f - 50.0f;
    }
    layer->iNbNode = n;
    Vector_AddNb(layer, n - 1);
    for (int i = 0; i + 1 < n; i++)
        layer->pVector[i] = Vector{i, i + 1, 0};
    layer->iNbVector = n - 1;
    Model_CalculLayerExtrema(layer);

    Bench_LookAtOrigin(80.0f, 900.0f, 30.0f, kRect);
    built = n;
    return layer;
}

void BM_ProjectAllOrthographic(benchmark::State& state)
{
    Layer* layer = BuildScene((int)state.range(0));
    iLastShow = VIEW_TOP;
    for (auto _ : state) {
        Model_ProjectAll(0, 600.0f, 450.0f, 0, &kRect);
        benchmark::DoNotOptimize(layer->pNode[0].sx);
    }
    state.SetItemsProcessed(state.iterations() * layer->iNbNode);
}

void BM_ProjectAllPerspective(benchmark::State& state)
{
    Layer* layer = BuildScene((int)state.range(0));
    iLastShow = VIEW_PERSPECTIVE;
    for (auto _ : state) {
        Model_ProjectAll(CALC_CHANGED | CALC_CLIP_SEGMENTS, 600.0f, 450.0f, 1, &kRect);
        benchmark::DoNotOptimize(layer->iNbExtraPoint);
    }
    state.counters["clipped_points"] = (double)layer->iNbExtraPoint;
    int hidden = 0;
    for (int i = 0; i < layer->iNbNode; i++)
        hidden += (layer->pNode[i].uFlags & NODE_HIDDEN) ? 1 : 0;
    state.counters["hidden_nodes"] = hidden;
    state.counters["lanes"] = Float4_WideLanes() ? 8 : 4;
    state.counters["avx512"] = Float4_Lanes() == FLOAT4_LANES_8_AVX512 ? 1 : 0;
    state.SetItemsProcessed(state.iterations() * layer->iNbNode);
}

void BM_ProjectAllPerspectiveAvx2(benchmark::State& state)
{
    const int was = Float4_SetLanes(FLOAT4_LANES_8);
    BM_ProjectAllPerspective(state);
    Float4_SetLanes(was);
}

void BM_ProjectAllPerspectiveNarrow(benchmark::State& state)
{
    const int was = Float4_SetLanes(FLOAT4_LANES_4);
    BM_ProjectAllPerspective(state);
    Float4_SetLanes(was);
}

// The baseline: world to screen through one 4 x 4 matrix and the divide,
// nothing else (no boxes, flags, cache or clipping).
void BM_PlainTransformLoop(benchmark::State& state)
{
    Layer* layer = BuildScene((int)state.range(0));
    const Pov& p = povPers;
    const float F = p.flScreenDistance;
    // Rows: u, v, w of the camera (roll 0) and the divide by w.
    const float m[4][4] = {
        {-p.flSinAz * F, p.flCosAz * F, 0.0f, 0.0f},
        {-p.flCosAzCosEl * F, -p.flSinAzCosEl * F, p.flSinEl * F, 0.0f},
        {-p.flCosAzSinEl, -p.flSinAzSinEl, -p.flCosEl, p.flDistance},
        {0.0f, 0.0f, 0.0f, 1.0f},
    };
    Node* node = layer->pNode;
    const int n = layer->iNbNode;
    for (auto _ : state) {
        for (int i = 0; i < n; i++) {
            const float x = node[i].x, y = node[i].y, z = node[i].z;
            float u = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
            float v = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
            float w = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
            float h = m[3][0] * x + m[3][1] * y + m[3][2] * z + m[3][3];
            float inv = h / w;
            node[i].sx = 600.0f + u * inv;
            node[i].sy = 450.0f - v * inv;
        }
        benchmark::DoNotOptimize(node[0].sx);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The memory the perspective side moves, without its arithmetic: every node
// read and its screen point and flags written back, three floats a node
// written to a block the size of the camera cache, and for every segment its
// ends read and two points written to a block the size of the list of
// points. What this takes beside the plain loop is the part of the
// perspective side's time that no arithmetic can save.
void BM_ProjectionTraffic(benchmark::State& state)
{
    Layer* layer = BuildScene((int)state.range(0));
    Node* node = layer->pNode;
    const Vector* vector = layer->pVector;
    const int n = layer->iNbNode, segments = layer->iNbVector;
    std::vector<float> cache(3 * (size_t)n), points(4 * (size_t)segments);
    for (auto _ : state) {
        float* c = cache.data();
        for (int i = 0; i < n; i++, c += 3) {
            const float x = node[i].x, y = node[i].y, z = node[i].z;
            c[0] = x;
            c[1] = y;
            c[2] = z;
            node[i].sx = x;
            node[i].sy = y;
            node[i].uFlags ^= NODE_HIDDEN;
        }
        float* p = points.data();
        for (int k = 0; k < segments; k++, p += 4) {
            const Node& a = node[vector[k].a];
            const Node& b = node[vector[k].b];
            p[0] = a.sx;
            p[1] = a.sy;
            p[2] = b.sx;
            p[3] = b.sy;
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_PlainTransformLoop)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectionTraffic)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectAllOrthographic)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectAllPerspective)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectAllPerspectiveAvx2)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectAllPerspectiveNarrow)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
