// Repainting a hatched square of 100 mm (the default hatch: lines 3 mm apart
// at 45 degrees) seen from the top in a 400 x 300 window, at zoom 1, 2^10,
// 2^20 and 2^30 with dimension view scales of 1e-9, 1 and 1e9. At zoom 1
// the square (ten pixels a millimetre) already covers the window; zoomed
// in, the window shows ever less of it, and the rest lies up to 5e10 pixels
// away. Each repaint takes turns with zoom 1's at the same view scale, and
// the counters give both and their ratio (`to_zoom1`), which stays within
// twice: a repaint costs what shows, not what lies off the window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/node.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/pov.h"

#include "dimensions/cds.h"
#include "dimensions/cotationdraw.h"
#include "dimensions/cotationops.h"
#include "dimensions/cotationpal.h"

#include "bench/canvas.h"

namespace {

const RECT kWindow = {0, 0, 400, 300};

// The layer of the square and its hatch, made once.
Layer* Square()
{
    static Layer* layer = nullptr;
    if (layer)
        return layer;
    Platform_Init("headless");
    Headless_SetScreenSize(1280, 1024);
    Layer_InitTable();
    iLayerMode = LAYER_MODE_ALL;
    hPalette = Palette_DefaultPalette();
    Metrics_Reset();
    iWorldUnitCode = UNIT_MM;
    Metrics_CalculGlobales();
    flScreenHPixPerCm = flScreenVPixPerCm = 100.0f;
    flCurMediaHRes = flCurMediaVRes = 96.0f;
    povPers = Pov{};
    Pov_SetDefaults(&povPers);
    povPers.flPanX = povPers.flPanY = 0.0f;
    pCurPov = &povPers;
    iLastShow = VIEW_TOP;
    iCurGrid = 0;
    rectDrawWin = kWindow;
    bAutoScale = 0;
    bCotationShowFrames = 0;

    layer = Layer_Create(1, 0);
    const float corner[4][2] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    ClickPoint picked[4];
    for (int i = 0; i < 4; i++) {
        Node_Add(layer, corner[i][0], corner[i][1], 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        picked[i] = ClickPoint{corner[i][0], corner[i][1], 0, 0, 0, layer, i, layer, 1};
    }
    CDS style;
    Cotation_CDSInit(&style);
    style.iKind = COTATION_HATCH;
    Cotation_Add(layer, 0, 0, 4, picked, &style);
    Cotation_CDSFree(&style);
    return layer;
}

// The view at a zoom, projected and the layer classed as a repaint does.
void View(double zoom, float viewScale)
{
    povPers.flZoom = float(zoom);
    flCotationViewScale = viewScale;
    bChangePovOrImage = 1;
    Model_Calcul(CALC_CHANGED, &rectDrawWin);
    Layer_ClassifyScreenBoxes(&kWindow);
}

double Repaint(HDC dc)
{
    const auto start = std::chrono::steady_clock::now();
    Cotation_DrawLayer(dc, Square(), 0, &kWindow, &kWindow);
    GdiFlush();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Arguments: log2 of the zoom, log10 of the view scale.
void BM_HatchRepaint(benchmark::State& state)
{
    const double zoom = std::ldexp(1.0, int(state.range(0)));
    const float viewScale = float(std::pow(10.0, double(state.range(1))));
    Square();
    BenchCanvas picture(kWindow.right, kWindow.bottom, hPalette);
    double zoomed = 0.0, zoom1 = 0.0;
    for (auto _ : state) {
        View(1.0, viewScale);
        zoom1 += Repaint(picture.dc);
        View(zoom, viewScale);
        const double t = Repaint(picture.dc);
        zoomed += t;
        state.SetIterationTime(t);
    }
    const double n = double(state.iterations());
    state.counters["zoom1_us"] = zoom1 * 1e6 / n;
    state.counters["to_zoom1"] = zoom1 > 0.0 ? zoomed / zoom1 : 0.0;
}

}  // namespace

BENCHMARK(BM_HatchRepaint)
    ->ArgNames({"zoom_log2", "scale_log10"})
    ->ArgsProduct({{0, 10, 20, 30}, {-9, 0, 9}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
