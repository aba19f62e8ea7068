// Drawing hot paths of the platform layer on a 1920 x 1080 memory surface:
// short lines through LineTo, filled triangles through Polygon and 8-point
// text, each beside a memset of the same surface in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/windows.h"

namespace {

// At 32 bits a pixel the rows need no padding, so the surface is exactly 1920 x 1080 x 4 =
// 8,294,400 bytes.
constexpr int kW = 1920, kH = 1080;

// A memory DC with a 32-bit bitmap selected into it. Each benchmark makes its own, outside the
// timed loop, so no drawing state carries over.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    void* bits = nullptr;
    Surface()
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = kW;
        // A positive height makes the rows run bottom-up in memory, which makes no difference to a
        // memset of the whole block.
        bi.bmiHeader.biHeight = kH;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        // The pixel memory belongs to the bitmap: bits is valid only until DeleteObject.
        bm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bm);
    }
    ~Surface()
    {
        // A bitmap cannot be deleted properly while selected into a DC, so the first one goes back
        // in before anything is freed.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bm);
    }
};

void BM_Memset_Surface(benchmark::State& state)
{
    Surface s;
    for (auto _ : state) {
        std::memset(s.bits, 0x5A, static_cast<size_t>(kW) * kH * 4);
        // Makes the compiler assume the pixels are read, so it cannot drop the memset as a dead
        // store.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kW) * kH * 4);
}
BENCHMARK(BM_Memset_Surface);

void BM_LineTo_100kShortLines(benchmark::State& state)
{
    Surface s;
    // The fixed seed gives the same lines on each run, which keeps timings comparable.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> px(0, kW - 1), py(0, kH - 1), d(-20, 20);
    // Two points a line: 200,000 points give the 100,000 items reported below.
    std::vector<POINT> ends(200000);
    for (size_t i = 0; i < ends.size(); i += 2) {
        ends[i] = {px(rng), py(rng)};
        // Ends lie within 20 pixels of the start on each axis, so x can run from -20 to 1939 and
        // some lines need clipping.
        ends[i + 1] = {ends[i].x + d(rng), ends[i].y + d(rng)};
    }
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 10, 10));
    SelectObject(s.dc, pen);
    for (auto _ : state) {
        for (size_t i = 0; i < ends.size(); i += 2) {
            MoveToEx(s.dc, ends[i].x, ends[i].y, nullptr);
            LineTo(s.dc, ends[i + 1].x, ends[i + 1].y);
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    // Swaps the pen out so that it can be deleted; the DC itself lives until the function returns.
    SelectObject(s.dc, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}
BENCHMARK(BM_LineTo_100kShortLines)->Unit(benchmark::kMillisecond);

void BM_Polygon_10kTriangles(benchmark::State& state)
{
    Surface s;
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> px(0, kW - 1), py(0, kH - 1), d(-30, 30);
    // Three corners each, so 10,000 triangles; the second and third lie within 30 pixels of the
    // first on each axis.
    std::vector<POINT> tri(30000);
    for (size_t i = 0; i < tri.size(); i += 3) {
        tri[i] = {px(rng), py(rng)};
        tri[i + 1] = {tri[i].x + d(rng), tri[i].y + d(rng)};
        tri[i + 2] = {tri[i].x + d(rng), tri[i].y + d(rng)};
    }
    HBRUSH br = CreateSolidBrush(RGB(20, 140, 90));
    SelectObject(s.dc, br);
    // Without a pen Polygon draws no outline, leaving only the fill to be timed.
    SelectObject(s.dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(s.dc, WINDING);
    for (auto _ : state)
        for (size_t i = 0; i < tri.size(); i += 3)
            Polygon(s.dc, &tri[i], 3);
    state.SetItemsProcessed(state.iterations() * 10000);
    SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(br);
}
BENCHMARK(BM_Polygon_10kTriangles)->Unit(benchmark::kMillisecond);

void BM_TextOut_10kGlyphs8pt(benchmark::State& state)
{
    Surface s;
    // 8 x 96 / 72 is 10.67, which MulDiv rounds to 11. The minus sign asks for a character height
    // of 11 pixels, not a cell height.
    HFONT f = CreateFont(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    SelectObject(s.dc, f);
    SetBkMode(s.dc, TRANSPARENT);
    const char* line = "Cotation 1234,56 mm - Calque 7 - Facettes visibles";  // 50 glyphs
    // 200 strings of 50 characters make the 10,000 glyphs counted. The steps of 37 and 13 spread
    // them out, with starts kept below x 1500 and y 1050.
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
            TextOut(s.dc, (i * 37) % 1500, (i * 13) % 1050, line, 50);
    state.SetItemsProcessed(state.iterations() * 10000);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}
BENCHMARK(BM_TextOut_10kGlyphs8pt)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
