// The scene of the hidden-surface benchmarks: n scattered, tilted quads in a
// fixed box seen in perspective at 1280 x 720, and a bitmap of that size to
// paint into. The quads shrink as n grows (side ~ n^-1/3), so that each quad
// meets about as many neighbours at every size.
#pragma once

#include <cmath>

#include "platform/headless.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/random.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/pov.h"
#include "views/render/bsp.h"

#include "bench/camera_setup.h"
#include "bench/canvas.h"

constexpr int kQuadSceneWidth = 1280, kQuadSceneHeight = 720;
constexpr RECT kQuadSceneRect = {0, 0, kQuadSceneWidth, kQuadSceneHeight};

// The one layer of the scene, made on first use on the headless platform.
inline Layer* QuadScene_Layer()
{
    static Layer* layer = nullptr;
    if (!layer) {
        Platform_Init("headless");
        Headless_SetScreenSize(kQuadSceneWidth, kQuadSceneHeight);
        Layer_InitTable();
        iLayerMode = LAYER_MODE_ALL;
        layer = Layer_Create(0, 0);
    }
    return layer;
}

// Fills the layer with the n quads and projects them from the benchmarks'
// camera; the render cache starts empty.
inline void QuadScene_Build(Layer* layer, int n)
{
    Bsp_ResetRenderCache();
    layer->iNbNode = 0;
    layer->iNbFacet = 0;
    Random_Seed(7);
    const float s = std::cbrt(2000.0f / (float)n);
    for (int i = 0; i < n; i++) {
        const float x = Random_Float() * 100 - 50, y = Random_Float() * 100 - 50, z = Random_Float() * 100 - 50;
        const float dz = (Random_Float() * 6 - 3) * s;
        const float hx = 4 * s, hy = 3 * s;
        const int first = layer->iNbNode;
        Node_Add(layer, x - hx, y - hy, z - dz, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Node_Add(layer, x + hx, y - hy, z + dz, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Node_Add(layer, x + hx, y + hy, z + dz, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Node_Add(layer, x - hx, y + hy, z - dz, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Facet_Add(layer, 1, 2 + i % 200, 4, first, first + 1, first + 2, first + 3, nullptr, 0, 0);
    }
    layer->uFlags |= LAYER_FACETS_CHANGED;
    Model_CalculLayerExtrema(layer);
    iLastShow = VIEW_PERSPECTIVE;
    Bench_LookAtOrigin(400.0f, 1600.0f, 45.0f, kQuadSceneRect);
    bAutoScale = 0;
    bChangePovOrImage = 1;
    Model_Calcul(CALC_CHANGED | CALC_RESET_RENDER, &rectDrawWin);
}

// A memory DC holding a bitmap of the scene's size.
struct QuadSceneCanvas : BenchCanvas {
    QuadSceneCanvas() : BenchCanvas(kQuadSceneWidth, kQuadSceneHeight) {}
};
