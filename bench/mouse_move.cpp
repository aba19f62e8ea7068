// One mouse move over the drawing window while the segment tool waits for
// its second point: the pick of the point under the cursor among 100,000
// nodes and 200,000 segments, and the rubber segment erased and drawn again.
// Beside it, a plain loop over the same nodes' screen points testing the
// same aperture, the least any node pick costs.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/random.h"
#include "model/toolstate.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/mouse.h"
#include "views/pick.h"
#include "views/pov.h"

#include "tools/scripts.h"

#include "shell/main.h"

#include "bench/camera_setup.h"

namespace {

constexpr int kNodes = 100000;
constexpr int kSegments = 200000;
const RECT kWindow = {0, 0, 1280, 1000};

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Nodes scattered over the XY grid plane in a top view, each joined to two
// random others; the segment tool holds its first point.
Layer* Scene()
{
    static Layer* layer = nullptr;
    if (layer)
        return layer;
    Platform_Init("headless");
    Headless_SetScreenSize(1280, 1000);
    Layer_InitTable();
    iLayerMode = LAYER_MODE_ALL;
    layer = Layer_Create(0, 0);
    layer->uFlags |= LAYER_SHOWN;
    Layer_ChangeCur(layer, 0);
    Node_AddNb(layer, kNodes);
    Random_Seed(11);
    for (int i = 0; i < kNodes; i++) {
        Node& n = layer->pNode[i];
        n.x = Random_Float() * 100.0f - 50.0f;
        n.y = Random_Float() * 80.0f - 40.0f;
        n.z = 0.0f;
    }
    layer->iNbNode = kNodes;
    Vector_AddNb(layer, kSegments);
    for (int i = 0; i < kSegments; i++) {
        int a = static_cast<int>(Random_Float() * (kNodes - 1)), b = static_cast<int>(Random_Float() * (kNodes - 1));
        if (a == b)
            b = (b + 1) % kNodes;
        layer->pVector[i] = Vector{a < b ? a : b, a < b ? b : a, 0};
    }
    layer->iNbVector = kSegments;
    Model_CalculLayerExtrema(layer);
    Bench_LookAtOrigin(400.0f, 2400.0f, 45.0f, kWindow);
    povPers.flZoom = 1.0f;
    iLastShow = VIEW_TOP;
    iCurGrid = 0;
    hPalette = Palette_DefaultPalette();
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = "BenchMain";
    RegisterClass(&wc);
    Draw_RegisterClass();
    hwndMain = CreateWindowEx(0, "BenchMain", "", WS_POPUP | WS_VISIBLE, 0, 0, kWindow.right, kWindow.bottom, nullptr,
                              nullptr, nullptr, nullptr);
    Draw_CreateWindow(hwndMain);
    Headless_RunUntilIdle();
    bAutoScale = 0;
    bChangePovOrImage = 1;
    Model_SetWorkPlaneAxes();
    Model_Calcul(5, &rectDrawWin);
    // The segment tool waiting for its second point, its rubber line shown.
    bToolRunning = 1;
    ClickPoint first{};
    first.sx = 100.0f, first.sy = 100.0f;
    Interactive_AddPoint(&first);
    bFlag[XMODE_WAIT_POINT] = 1;
    bToolPickMode = 1;
    bToolFeedbackDrawn = 1;
    iToolPickFlags = 0x1;
    Headless_RunUntilIdle();
    return layer;
}

void BM_MouseMovePickAndFeedback(benchmark::State& state)
{
    Scene();
    int i = 0;
    for (auto _ : state) {
        const int x = 200 + (i * 37) % 800, y = 150 + (i * 53) % 600;
        Draw_OnMouseMove(hwndDraw, x, y, 0);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        benchmark::DoNotOptimize(pickCur);
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}

void BM_PlainLoopOverScreenPoints(benchmark::State& state)
{
    Layer* layer = Scene();
    const float a = static_cast<float>(Match_Aperture());
    int i = 0;
    for (auto _ : state) {
        const float x = static_cast<float>(200 + (i * 37) % 800), y = static_cast<float>(150 + (i * 53) % 600);
        int hit = -1;
        for (int k = 0; k < layer->iNbNode; ++k) {
            const Node& n = layer->pNode[k];
            if (n.sx - a < x && x < n.sx + a && n.sy - a < y && y < n.sy + a) {
                hit = k;
                break;
            }
        }
        benchmark::DoNotOptimize(hit);
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodes);
}

BENCHMARK(BM_PlainLoopOverScreenPoints)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMovePickAndFeedback)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
