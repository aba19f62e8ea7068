// Painting the ordered visible-facet list alone: the scene of the renderer
// benchmarks (n scattered, tilted quads in perspective at 1280 x 720) listed
// and ordered once by the painter and BSP renderers, then painted into a
// bitmap again and again, outlines on as the default point of view has them.
// Beside it, the bound from above: the same polygons filled by a bare
// scan-line loop straight into a pixel array, with no drawing calls between.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "model/facet.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/random.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/pov.h"
#include "views/render/bsp.h"
#include "views/render/peintre.h"
#include "views/render/visiblefacet.h"

#include "bench/quad_scene.h"

namespace {

const RECT kRect = kQuadSceneRect;
constexpr int kWidth = kQuadSceneWidth, kHeight = kQuadSceneHeight;

// The scene of n quads, listed and ordered by renderer `mode` (2 painter,
// 3 BSP); made again when another size or renderer is asked for.
void Scene(int n, int mode)
{
    static int built = -1, ordered = -1;
    Layer* layer = QuadScene_Layer();
    if (built == n && ordered == mode)
        return;
    if (built != n) {
        QuadScene_Build(layer, n);
        built = n;
    }
    povPers.iRenderMode = mode;
    Random_Seed(11);
    Facet_BuildVisibleList(&kRect);
    if (mode == 2)
        Peintre_Render(nullptr, &kRect);
    else
        Bsp_Render(nullptr, &kRect);
    ordered = mode;
}

void Paint(benchmark::State& state, int mode)
{
    Scene((int)state.range(0), mode);
    QuadSceneCanvas canvas;
    for (auto _ : state) {
        Facet_RenderList(canvas.dc, &kRect, &kRect);
        GdiFlush();
    }
    state.counters["entries"] = iNbRenderFacet;
    state.SetItemsProcessed(state.iterations() * iNbRenderFacet);
}

void BM_PaintPainterList(benchmark::State& state) { Paint(state, 2); }
void BM_PaintBspList(benchmark::State& state) { Paint(state, 3); }

// The list's polygons at their screen positions, one colour each: what a
// bare filler gets handed.
struct Polygons {
    std::vector<int> xy;  // x, y pairs
    std::vector<int> first;
    std::vector<uint32_t> colour;
};

Polygons ListPolygons()
{
    Polygons p;
    for (int e = 0; e < iNbRenderFacet; e++) {
        const VisibleFacet& v = pRenderFacet[e];
        const Facet& f = v.pLayer->pFacet[v.iFacet];
        const int n = Facet_GetNbNode(&f);
        const int32_t* r = f.uFlags & FACET_OWN_LIST ? f.pNodeList : f.iNode;
        p.first.push_back((int)p.xy.size());
        for (int i = 0; i < n; i++) {
            const Node& nd = v.pLayer->pNode[r[i] & (int32_t)FACET_NODE_MASK];
            p.xy.push_back((int)std::clamp(nd.sx, -1e6f, 1e6f));
            p.xy.push_back((int)std::clamp(nd.sy, -1e6f, 1e6f));
        }
        p.colour.push_back((uint32_t)f.iColor * 0x10101u);
    }
    p.first.push_back((int)p.xy.size());
    return p;
}

// Fills each polygon's rows between its leftmost and rightmost edge
// crossings (exact for the convex outlines of this scene), pixel centres in.
void BareFill(const Polygons& p, std::vector<uint32_t>& pixels)
{
    const size_t count = p.colour.size();
    for (size_t k = 0; k < count; k++) {
        const int* xy = &p.xy[(size_t)p.first[k]];
        const int n = (p.first[k + 1] - p.first[k]) / 2;
        int top = INT_MAX, bottom = INT_MIN;
        for (int i = 0; i < n; i++) {
            top = std::min(top, xy[2 * i + 1]);
            bottom = std::max(bottom, xy[2 * i + 1]);
        }
        top = std::max(top, 0);
        bottom = std::min(bottom, kHeight);
        for (int y = top; y < bottom; y++) {
            const double cy = y + 0.5;
            double xa = 1e9, xb = -1e9;
            for (int i = 0; i < n; i++) {
                const int j = (i + 1) % n;
                const double y0 = xy[2 * i + 1] + 0.5, y1 = xy[2 * j + 1] + 0.5;
                if ((y0 <= cy) == (y1 <= cy))
                    continue;
                const double x0 = xy[2 * i] + 0.5, x1 = xy[2 * j] + 0.5;
                const double x = x0 + (cy - y0) * (x1 - x0) / (y1 - y0);
                xa = std::min(xa, x);
                xb = std::max(xb, x);
            }
            const int a = std::max(0, (int)std::ceil(xa - 0.5)), b = std::min(kWidth, (int)std::ceil(xb - 0.5));
            uint32_t* row = &pixels[(size_t)y * kWidth];
            for (int x = a; x < b; x++)
                row[x] = p.colour[k];
        }
    }
}

void Bare(benchmark::State& state, int mode)
{
    Scene((int)state.range(0), mode);
    const Polygons p = ListPolygons();
    std::vector<uint32_t> pixels((size_t)kWidth * kHeight);
    for (auto _ : state) {
        BareFill(p, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["entries"] = iNbRenderFacet;
    state.SetItemsProcessed(state.iterations() * iNbRenderFacet);
}

void BM_BareFillPainterList(benchmark::State& state) { Bare(state, 2); }
void BM_BareFillBspList(benchmark::State& state) { Bare(state, 3); }

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK(BM_BareFillPainterList)->Apply(Sizes);
BENCHMARK(BM_PaintPainterList)->Apply(Sizes);
BENCHMARK(BM_BareFillBspList)->Apply(Sizes);
BENCHMARK(BM_PaintBspList)->Apply(Sizes);

BENCHMARK_MAIN();
