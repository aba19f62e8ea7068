// Repainting a layer of 10,000 dimensions in a top view into a 1920 x 1080
// picture: horizontal dimensions with their texts, the same without text,
// and hatches, beside the wireframe paint of 10,000 segments through GDI
// pens into the same picture.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/random.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/linestyle.h"
#include "views/pov.h"

#include "dimensions/cds.h"
#include "dimensions/cotationdraw.h"
#include "dimensions/cotationops.h"
#include "dimensions/cotationpal.h"

#include "bench/canvas.h"

namespace {

const RECT kRect = {0, 0, 1920, 1080};
constexpr int kCount = 10000;

// Each Scene call passes through here, but the guard lets the body run once. The layer table is
// therefore set up a single time, while the benchmarks keep static pointers to the layers made in
// it.
void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    Platform_Init("headless");
    Headless_SetScreenSize(1920, 1080);
    Layer_InitTable();
    iLayerMode = LAYER_MODE_ALL;
    // Must be set before a canvas is made, because the benchmarks hand this palette to BenchCanvas
    // to be realised in its DC.
    hPalette = Palette_DefaultPalette();
    Metrics_Reset();
    Metrics_CalculGlobales();
    povPers = Pov{};
    Pov_SetDefaults(&povPers);
    povPers.flZoom = 0.07f;
    pCurPov = &povPers;
    iLastShow = VIEW_TOP;
    iCurGrid = 0;
    rectDrawWin = kRect;
    bAutoScale = 0;
    bChangePovOrImage = 1;
    bCotationShowFrames = 0;
}

// Layer `num` with kCount short segments scattered over the view, and,
// when asked, one dimension of the kind on each segment.
Layer* Scene(int num, int kind, const char* text)
{
    // Has to precede Layer_Create, since the first call is what initialises the layer table.
    Setup();
    Layer* layer = Layer_Create(num, 0);
    // Three nodes an item: a segment from the first to the second, and the
    // third closing a small triangle for the hatches.
    Node_AddNb(layer, 3 * kCount);
    // Reseeding for each scene gives all the layers identical nodes, so differences in time come
    // from what is drawn and not from where it lies.
    Random_Seed(11);
    for (int i = 0; i < kCount; i++) {
        Node* n = &layer->pNode[3 * i];
        n[0] = n[1] = n[2] = Node{};
        // A draw of 0.25 puts x at -250. The second node is then offset by its own draws, where
        // 0.25 moves it by -10 along an axis.
        n[0].x = Random_Float() * 1000.0f - 500.0f;
        n[0].y = Random_Float() * 560.0f - 280.0f;
        n[1].x = n[0].x + Random_Float() * 40.0f - 20.0f;
        n[1].y = n[0].y + Random_Float() * 40.0f - 20.0f;
        n[2].x = n[0].x + 10.0f;
        n[2].y = n[0].y + 25.0f;
    }
    layer->iNbNode = 3 * kCount;
    Vector_AddNb(layer, kCount);
    // Item i owns nodes 3i to 3i + 2, so item 2 has the segment from node 6 to node 7, and node 8
    // is left out of it.
    for (int i = 0; i < kCount; i++)
        layer->pVector[i] = Vector{3 * i, 3 * i + 1, 0};
    layer->iNbVector = kCount;
    // A negative kind asks for the segments alone, which is what the wireframe baseline passes.
    if (kind >= 0) {
        CDS style;
        Cotation_CDSInit(&style);
        style.iKind = kind;
        // A null text keeps whatever Cotation_CDSInit set. Otherwise the old contents are released
        // before the pointer is replaced, and the copy has one byte more than strlen for the
        // terminating zero.
        if (text) {
            Cotation_CDSFree(&style);
            const size_t n = std::strlen(text) + 1;
            AllocPtr2_(&style.text.pText, 0, int(n), __FILE__, __LINE__);
            std::memcpy(style.text.pText, text, n);
        }
        for (int i = 0; i < kCount; i++) {
            const Node* n = &layer->pNode[3 * i];
            // Each point carries both the coordinates and the index of its node. All three are
            // passed whatever the kind.
            ClickPoint p[3] = {ClickPoint{n[0].x, n[0].y, 0, 0, 0, layer, 3 * i, layer, 1},
                               ClickPoint{n[1].x, n[1].y, 0, 0, 0, layer, 3 * i + 1, layer, 1},
                               ClickPoint{n[2].x, n[2].y, 0, 0, 0, layer, 3 * i + 2, layer, 1}};
            Cotation_Add(layer, 2, 0, 3, p, &style);
        }
        // One style serves all the additions, so it can be freed only after the loop.
        Cotation_CDSFree(&style);
    }
    // Runs once the nodes, segments and dimensions are in place, and outside the timed loops,
    // which then measure drawing alone.
    Model_CalculLayerExtrema(layer);
    Model_Calcul(CALC_CHANGED, &rectDrawWin);
    Layer_ClassifyScreenBoxes(&kRect);
    return layer;
}

void Repaint(benchmark::State& state, Layer* layer)
{
    BenchCanvas picture(kRect.right, kRect.bottom, hPalette);
    for (auto _ : state) {
        Cotation_DrawLayer(picture.dc, layer, COTDRAW_NOT_SURFACE, &kRect, &kRect);
        // GDI may batch drawing calls. Flushing makes each iteration pay for its own drawing
        // instead of leaving it to a later one.
        GdiFlush();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_WireframeSegments(benchmark::State& state)
{
    // The library may call this function several times while it settles the iteration count. The
    // static pointer keeps the scene from being built again, and each benchmark uses its own layer
    // number.
    static Layer* layer = Scene(1, -1, nullptr);
    BenchCanvas picture(kRect.right, kRect.bottom, hPalette);
    for (auto _ : state) {
        Vector_DrawLayer(picture.dc, layer, 0x2, &kRect);
        GdiFlush();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void BM_HorizontalDimensionsWithText(benchmark::State& state)
{
    static Layer* layer = Scene(2, COTATION_HORIZONTAL, nullptr);
    Repaint(state, layer);
}

void BM_HorizontalDimensionsWithoutText(benchmark::State& state)
{
    static Layer* layer = Scene(3, COTATION_HORIZONTAL, "");
    Repaint(state, layer);
}

void BM_Hatches(benchmark::State& state)
{
    static Layer* layer = Scene(4, COTATION_HATCH, nullptr);
    Repaint(state, layer);
}

}  // namespace

BENCHMARK(BM_WireframeSegments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HorizontalDimensionsWithText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HorizontalDimensionsWithoutText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hatches)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
