// Wireframe painting of 100,000 segments of a perspective view into a
// 1920 x 1080 picture: through the off-screen surface's rasteriser and
// through GDI pens (batched polylines), beside a memset of the surface's
// bytes, the least any paint of the whole picture costs, and beside a plain
// Bresenham loop that writes the same pixels into the same surface.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/headless.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/random.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/linestyle.h"
#include "views/mydraw.h"
#include "views/paint.h"
#include "views/pov.h"

#include "bench/camera_setup.h"

namespace {

const RECT kRect = {0, 0, 1920, 1080};
constexpr int kSegments = 100000;

// Short segments scattered in a 100-unit cube seen in perspective from
// outside, so that the whole layer lies inside the window.
Layer* Scene()
{
    static Layer* layer = nullptr;
    if (layer)
        return layer;
    Platform_Init("headless");
    Headless_SetScreenSize(1920, 1080);
    MyDraw_CreateSurface();
    Layer_InitTable();
    iLayerMode = LAYER_MODE_ALL;
    layer = Layer_Create(0, 0);
    layer->iColor = 2;
    Node_AddNb(layer, 2 * kSegments);
    Random_Seed(7);
    for (int i = 0; i < kSegments; i++) {
        Node& a = layer->pNode[2 * i];
        Node& b = layer->pNode[2 * i + 1];
        a.x = Random_Float() * 100.0f - 50.0f;
        a.y = Random_Float() * 100.0f - 50.0f;
        a.z = Random_Float() * 100.0f - 50.0f;
        b.x = a.x + Random_Float() * 8.0f - 4.0f;
        b.y = a.y + Random_Float() * 8.0f - 4.0f;
        b.z = a.z + Random_Float() * 8.0f - 4.0f;
    }
    layer->iNbNode = 2 * kSegments;
    Vector_AddNb(layer, kSegments);
    for (int i = 0; i < kSegments; i++)
        layer->pVector[i] = Vector{2 * i, 2 * i + 1, 0};
    layer->iNbVector = kSegments;
    Model_CalculLayerExtrema(layer);
    iLastShow = VIEW_PERSPECTIVE;
    Bench_LookAtOrigin(400.0f, 2400.0f, 45.0f, kRect);
    bAutoScale = 0;
    bChangePovOrImage = 1;
    Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER | CALC_CLIP_SEGMENTS, &rectDrawWin);
    Layer_ClassifyScreenBoxes(&kRect);
    return layer;
}

void BM_MemsetSurface(benchmark::State& state)
{
    Scene();
    const size_t bytes = size_t(sMyDrawSurface.iStride) * size_t(sMyDrawSurface.iHeight);
    for (auto _ : state) {
        std::memset(sMyDrawSurface.pBits, 0x1F, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The baseline: each segment's truncated ends, walked with the textbook
// Bresenham loop into the surface's bottom-up rows, with no clipping, pen or
// colour lookup (the scene lies wholly inside the picture).
void BM_PlainBresenham(benchmark::State& state)
{
    Layer* layer = Scene();
    MyDrawSurface& surface = sMyDrawSurface;
    uint8_t* const bits = surface.pBits;
    const int stride = surface.iStride, height = surface.iHeight;
    const uint16_t pixel = static_cast<uint16_t>(MyDraw_SetColor(Layer_GetDrawColorIndex(layer)));
    for (auto _ : state) {
        for (int s = 0; s < layer->iNbVector; s++) {
            const Node& a = layer->pNode[layer->pVector[s].a];
            const Node& b = layer->pNode[layer->pVector[s].b];
            int x = static_cast<int>(a.sx), y = static_cast<int>(a.sy);
            const int x2 = static_cast<int>(b.sx), y2 = static_cast<int>(b.sy);
            const int dx = x2 > x ? x2 - x : x - x2, dy = y2 > y ? y2 - y : y - y2;
            const int sx = x2 > x ? 1 : -1, sy = y2 > y ? 1 : -1;
            int err = dx - dy;
            while (x != x2 || y != y2) {
                std::memcpy(bits + static_cast<size_t>(stride) * static_cast<size_t>(height - 1 - y) +
                                2 * static_cast<size_t>(x),
                            &pixel, 2);
                const int e2 = 2 * err;
                if (e2 > -dy) {
                    err -= dy;
                    x += sx;
                }
                if (e2 < dx) {
                    err += dx;
                    y += sy;
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}

void BM_WireframeOffScreen(benchmark::State& state)
{
    Layer* layer = Scene();
    bPaintWithBitBlt = 1;
    for (auto _ : state) {
        Vector_DrawLayer(hdcMyDraw, layer, 0, &kRect);
        benchmark::ClobberMemory();
    }
    state.counters["pieces"] = layer->iNbExtraPoint > 0 ? layer->iNbExtraPoint / 2 : layer->iNbVector;

    state.SetItemsProcessed(state.iterations() * kSegments);
}

void BM_WireframeGdiPen(benchmark::State& state)
{
    Layer* layer = Scene();
    bPaintWithBitBlt = 0;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1920, 1080);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (auto _ : state) {
        Vector_DrawLayer(dc, layer, 0, &kRect);
        GdiFlush();
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    state.SetItemsProcessed(state.iterations() * kSegments);
}

}  // namespace

BENCHMARK(BM_MemsetSurface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBresenham)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireframeOffScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireframeGdiPen)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
