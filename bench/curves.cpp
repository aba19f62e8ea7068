// A fitted spline through 1,000 nodes drawn whole, as the rubber band of a
// tool draws it at every mouse move, beside the same number of plain chords
// from points already computed; and 1,000,000 points evaluated along the
// spline, beside a plain cubic-polynomial loop giving as many points.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/extrema.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/random.h"
#include "sdk/velmora_model.h"

#include "tools/curve.h"
#include "tools/splinesettings.h"

#include "bench/camera_setup.h"

namespace {

// The layer, the index list and the copied coordinates are all sized by this count, so the drawing
// and evaluation benchmarks work on the same 1,000 nodes.
constexpr int kNodes = 1000;
constexpr int kPoints = 1000000;
const RECT kWindow = {0, 0, 1280, 1000};

struct Scene {
    Scene()
    {
        Platform_Init("headless");
        Headless_SetScreenSize(1280, 1000);
        Layer_InitTable();
        layer = Layer_Create(0, 0);
        // A fixed seed gives the same jitter on every run, which keeps timings comparable between
        // runs.
        Random_Seed(7);
        for (int i = 0; i < kNodes; ++i) {
            // Spreads x evenly in steps of 0.1: node 0 lies at -50 and node 999 at 49.9.
            const float x = -50.0f + 100.0f * float(i) / kNodes;
            Node_Add(layer, x, 20.0f * std::sin(x * 0.3f) + Random_Float(), Random_Float() * 5.0f, NODE_NONE, NODE_NONE,
                     NODE_NONE, NODE_NONE, 0);
        }
        Bench_LookAtOrigin(400.0f, 2400.0f, 45.0f, kWindow);
        iLastShow = VIEW_TOP;
        list.resize(kNodes);
        for (int i = 0; i < kNodes; ++i)
            list[size_t(i)] = i;
        for (int i = 0; i < kNodes; ++i)
            points.push_back({layer->pNode[i].x, layer->pNode[i].y, layer->pNode[i].z});
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, kWindow.right, kWindow.bottom);
        // A new memory DC holds only a 1 x 1 bitmap, so without this selection almost nothing
        // would be painted.
        SelectObject(dc, bitmap);
        ReleaseDC(nullptr, screen);
        // A step of 0.05 cuts each stretch into 1 / 0.05 = 20 chords. BM_PlainChords counts on
        // that figure, so the two must change together.
        flSplineDrawStep = 0.05f;
    }
    Layer* layer = nullptr;
    std::vector<int32_t> list;
    std::vector<std::array<float, 3>> points;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
};

// Built on the first call, which each caller makes before its timed loop, so the setup is not
// measured.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_DrawFittedSpline(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state)
        Curve_DrawFitted(s.dc, s.layer, s.list.data(), kNodes, OBJECT_TYPE_SPF, 0, -1, 0, &kWindow);
}
BENCHMARK(BM_DrawFittedSpline)->Unit(benchmark::kMillisecond);

// The baseline: as many chords (20 per stretch) through points already on the screen.
void BM_PlainChords(benchmark::State& state)
{
    Scene& s = TheScene();
    const int chords = 20 * kNodes;
    std::vector<POINT> pts(size_t(chords) + 1);
    // The remainders keep each point inside the window. Point 1279 is (1279, 953) and point 1280
    // wraps to (0, 960), so an occasional chord crosses the picture.
    for (int i = 0; i <= chords; ++i)
        pts[size_t(i)] = POINT{i % kWindow.right, (i * 7) % kWindow.bottom};
    for (auto _ : state) {
        MoveToEx(s.dc, pts[0].x, pts[0].y, nullptr);
        for (int i = 1; i <= chords; ++i)
            LineTo(s.dc, pts[size_t(i)].x, pts[size_t(i)].y);
    }
}
BENCHMARK(BM_PlainChords)->Unit(benchmark::kMillisecond);

void BM_EvaluateSplinePoints(benchmark::State& state)
{
    Scene& s = TheScene();
    // Views the points as rows of three floats, which relies on std::array holding its elements
    // contiguously and without padding.
    const auto* raw = reinterpret_cast<const float(*)[3]>(s.points.data());
    for (auto _ : state) {
        auto samples = Curve_SampleFitted(raw, kNodes, OBJECT_TYPE_SPF, 1.0f / kPoints);
        benchmark::DoNotOptimize(samples.data());
    }
}
BENCHMARK(BM_EvaluateSplinePoints)->Unit(benchmark::kMillisecond);

// The baseline: a cubic polynomial per coordinate at as many parameters.
void BM_CubicPolynomial(benchmark::State& state)
{
    std::vector<std::array<float, 3>> out(kPoints);
    const float a[3] = {1.5f, -2.0f, 0.25f}, b[3] = {0.5f, 3.0f, -1.0f}, c[3] = {2.0f, 1.0f, 4.0f},
                d[3] = {-1.0f, 0.0f, 2.0f};
    for (auto _ : state) {
        float t = 0.0f;
        // Horner's form takes three multiplications and three additions per coordinate. At t = 0
        // it gives d, and x at t = 1 would be 1.5 + 0.5 + 2 - 1 = 3.
        for (int i = 0; i < kPoints; ++i, t += 1.0f / kPoints)
            for (int k = 0; k < 3; ++k)
                out[size_t(i)][k] = ((a[k] * t + b[k]) * t + c[k]) * t + d[k];
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CubicPolynomial)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
