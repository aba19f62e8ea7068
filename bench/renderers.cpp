// The hidden-surface passes over n scattered, tilted quads seen in
// perspective at 1280 x 720: list build, ordering and painting into a bitmap,
// beside Mesa's llvmpipe drawing the same quads with a depth buffer into a
// picture of the same size and reading it back. The quads shrink as n grows
// (side ~ n^-1/3 in a fixed box), so that each quad meets about as many
// neighbours at every size; growth with n is printed for every pass. The
// painter's and the BSP's first pass in a fresh process is timed beside the
// warm passes that follow it there.
// Framebuffer objects are core since OpenGL 3.0; the headers declare them on request.
#define GL_GLEXT_PROTOTYPES 1
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

#include "bench/fresh_process.h"
#include "bench/quad_scene.h"

// After the platform headers.
#include "bench/egl_target.h"

namespace {

const RECT kRect = kQuadSceneRect;
constexpr int kWidth = kQuadSceneWidth, kHeight = kQuadSceneHeight;

// The scene of n quads, made again when another size is asked for.
Layer* Scene(int n)
{
    static int built = -1;
    Layer* layer = QuadScene_Layer();
    if (built != n) {
        QuadScene_Build(layer, n);
        built = n;
    }
    return layer;
}

int Order(int mode)
{
    if (mode == 1)
        return FastHide_Render();
    if (mode == 2)
        return Peintre_Render(nullptr, &kRect);
    return Bsp_Render(nullptr, &kRect);
}

// One pass as the drawing window runs it: list, ordering (and shading),
// painting; `paint` off orders alone. The entries it ordered.
int OnePass(int mode, const QuadSceneCanvas& canvas, bool paint)
{
    Random_Seed(11);
    Facet_BuildVisibleList(&kRect);
    Order(mode);
    if (paint) {
        Facet_RenderList(canvas.dc, &kRect, &kRect);
        GdiFlush();
    }
    return iNbRenderFacet;
}

void Pass(benchmark::State& state, int mode, bool paint)
{
    const int n = (int)state.range(0);
    Scene(n);
    povPers.iRenderMode = mode;
    QuadSceneCanvas canvas;
    int entries = 0;
    for (auto _ : state)
        entries = OnePass(mode, canvas, paint);
    state.counters["entries"] = entries;
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FastSolidPass(benchmark::State& state) { Pass(state, 1, true); }
void BM_PainterPass(benchmark::State& state) { Pass(state, 2, true); }
void BM_BspPass(benchmark::State& state) { Pass(state, 3, true); }
void BM_PainterOrder(benchmark::State& state) { Pass(state, 2, false); }
void BM_BspOrder(benchmark::State& state) { Pass(state, 3, false); }

// The scene's quads as llvmpipe draws them: the painter's screen positions
// with the view depth, one colour a quad.
void SceneQuads(const Layer* layer, std::vector<float>& xyz, std::vector<unsigned char>& rgb, float* zRange)
{
    xyz.clear();
    rgb.clear();
    zRange[0] = FLT_MAX;
    zRange[1] = -FLT_MAX;
    for (int f = 0; f < layer->iNbFacet; f++) {
        const Facet& facet = layer->pFacet[f];
        for (int k = 0; k < 4; k++) {
            const int node = facet.iNode[k] & (int32_t)FACET_NODE_MASK;
            const float z = layer->pCameraCache[3 * (size_t)node + 2];
            xyz.insert(xyz.end(), {layer->pNode[node].sx, layer->pNode[node].sy, z});
            zRange[0] = std::min(zRange[0], z);
            zRange[1] = std::max(zRange[1], z);
            rgb.insert(rgb.end(), {(unsigned char)(facet.iColor * 37), (unsigned char)(facet.iColor * 91),
                                   (unsigned char)(facet.iColor * 13)});
        }
    }
}

void BM_Llvmpipe(benchmark::State& state)
{
    const int n = (int)state.range(0);
    const Layer* layer = Scene(n);
    // Mesa's software rasteriser, with a 24-bit depth buffer.
    static const bool software = setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1) == 0;
    static Bench_EglTarget gl(kWidth, kHeight, GL_DEPTH_COMPONENT24);
    if (!software || !gl.ready || !gl.MakeCurrent()) {
        state.SkipWithError("no llvmpipe context");
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_FLAT);
    std::vector<float> xyz;
    std::vector<unsigned char> rgb;
    float zRange[2];
    SceneQuads(layer, xyz, rgb, zRange);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Screen rows run downwards; depth grows away from the eye.
    glOrtho(0, kWidth, kHeight, 0, zRange[0] - 1, zRange[1] + 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(1, 1, -1);
    std::vector<uint32_t> picture((size_t)kWidth * kHeight);
    for (auto _ : state) {
        glClearColor(0.2f, 0.2f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, xyz.data());
        glColorPointer(3, GL_UNSIGNED_BYTE, 0, rgb.data());
        glDrawArrays(GL_QUADS, 0, 4 * layer->iNbFacet);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glFinish();
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, picture.data());
        benchmark::DoNotOptimize(picture.data());
    }
    gl.Release();
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
}

// In a fresh process: the first pass over a scene, then three more
// (Bench_RunFirstAndWarm).
int FirstAndWarmPasses(int mode, int n)
{
    Scene(n);
    povPers.iRenderMode = mode;
    QuadSceneCanvas canvas;
    return Bench_RunFirstAndWarm([&] {
        const auto t0 = std::chrono::steady_clock::now();
        OnePass(mode, canvas, true);
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    });
}

// What a user meets on showing a model: the first pass of a fresh process,
// beside the warm passes that follow it there (counters in milliseconds).
void FirstPass(benchmark::State& state, int mode)
{
    const std::vector<std::string> args = {Bench_SelfPath(), "--first-pass", std::to_string(mode),
                                           std::to_string(state.range(0))};
    Bench_FirstAndWarm(state, args);
}

void BM_PainterFirstPass(benchmark::State& state) { FirstPass(state, 2); }
void BM_BspFirstPass(benchmark::State& state) { FirstPass(state, 3); }

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();
}

}  // namespace

BENCHMARK(BM_Llvmpipe)->Apply(Sizes);
BENCHMARK(BM_FastSolidPass)->Apply(Sizes);
BENCHMARK(BM_PainterPass)->Apply(Sizes);
BENCHMARK(BM_PainterOrder)->Apply(Sizes);
BENCHMARK(BM_BspPass)->Apply(Sizes);
BENCHMARK(BM_BspOrder)->Apply(Sizes);
BENCHMARK(BM_PainterFirstPass)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BspFirstPass)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--first-pass") == 0)
        return FirstAndWarmPasses(std::atoi(argv[2]), std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
