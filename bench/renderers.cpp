// Hidden-surface orderings of 2,000 scattered, tilted quads seen in
// perspective (list build included in every pass), and the painting of the
// ordered list into a 1280 x 720 picture; beside a std::sort of as many
// float keys, the least any depth ordering costs.
#include <benchmark/benchmark.h>

#include "bench/camera_setup.h"

#include <algorithm>
#include <vector>

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/random.h"
#include "views/visiblefacet.h"
#include "platform/headless.h"
#include "sdk/velmora_model.h"
#include "views/bsp.h"
#include "views/draw.h"
#include "views/peintre.h"
#include "views/pov.h"

namespace {

const RECT kRect = {0, 0, 1280, 720};
constexpr int kFacets = 2000;

Layer* Scene()
{
    static Layer* layer = nullptr;
    if (layer)
        return layer;
    Platform_Init("headless");
    Headless_SetScreenSize(1280, 720);
    Layer_InitTable();
    iLayerMode = LAYER_MODE_ALL;
    layer = Layer_Create(0, 0);
    Random_Seed(7);
    for (int i = 0; i < kFacets; i++) {
        const float x = Random_Float() * 100 - 50, y = Random_Float() * 100 - 50, z = Random_Float() * 100 - 50;
        const float dz = Random_Float() * 6 - 3;
        const int first = layer->iNbNode;
        Node_Add(layer, x - 4, y - 3, z - dz, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Node_Add(layer, x + 4, y - 3, z + dz, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Node_Add(layer, x + 4, y + 3, z + dz, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Node_Add(layer, x - 4, y + 3, z - dz, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Facet_Add(layer, 1, 2 + i % 200, 4, first, first + 1, first + 2, first + 3, nullptr, 0, 0);
    }
    Model_CalculLayerExtrema(layer);
    iLastShow = VIEW_PERSPECTIVE;
    Bench_LookAtOrigin(400.0f, 1600.0f, 45.0f, kRect);
    bAutoScale = 0;
    bChangePovOrImage = 1;
    Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, &rectDrawWin);
    return layer;
}

void BM_SortKeys(benchmark::State& state)
{
    Scene();
    std::vector<float> keys(kFacets);
    for (auto _ : state) {
        Random_Seed(3);
        for (float& k : keys)
            k = Random_Float();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kFacets);
}

void Order(benchmark::State& state, int mode)
{
    Scene();
    povPers.iRenderMode = mode;
    int entries = 0;
    for (auto _ : state) {
        Random_Seed(11);
        Bsp_ResetRenderCache();
        Facet_BuildVisibleList(&kRect);
        if (mode == 1)
            FastHide_Render();
        else if (mode == 2)
            Peintre_Render(nullptr, &kRect);
        else
            Bsp_Render(nullptr, &kRect);
        entries = iNbRenderFacet;
    }
    state.counters["entries"] = entries;
    state.SetItemsProcessed(state.iterations() * kFacets);
}

void BM_FastSolid(benchmark::State& state) { Order(state, 1); }
void BM_Painter(benchmark::State& state) { Order(state, 2); }
void BM_Bsp(benchmark::State& state) { Order(state, 3); }

void BM_PaintList(benchmark::State& state)
{
    Scene();
    povPers.iRenderMode = 1;
    Bsp_ResetRenderCache();
    Facet_BuildVisibleList(&kRect);
    FastHide_Render();
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kRect.right, kRect.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (auto _ : state) {
        Facet_RenderList(dc, &kRect, &kRect);
        GdiFlush();
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    state.SetItemsProcessed(state.iterations() * iNbRenderFacet);
}

}  // namespace

BENCHMARK(BM_SortKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastSolid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Painter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bsp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintList)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
