// Messages dispatched per second through the platform queue (post, get,
// dispatch to a trivial procedure), beside a plain deque push and pop of the
// same records in the same run.
#include <benchmark/benchmark.h>

#include <deque>

#include "platform/headless.h"
#include "platform/windows.h"

namespace {

LRESULT trivialProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_USER)
        return static_cast<LRESULT>(w);
    return DefWindowProc(h, m, w, l);
}

HWND benchWindow()
{
    static HWND hwnd = [] {
        Platform_Init("headless");
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = trivialProc;
        wc.lpszClassName = "BenchWindow";
        RegisterClassEx(&wc);
        return CreateWindowEx(0, "BenchWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }();
    return hwnd;
}

void BM_PostGetDispatch(benchmark::State& state)
{
    HWND hwnd = benchWindow();
    const int batch = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            PostMessage(hwnd, WM_USER, i, 0);
        MSG msg;
        for (int i = 0; i < batch; ++i) {
            GetMessage(&msg, nullptr, 0, 0);
            benchmark::DoNotOptimize(DispatchMessage(&msg));
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostGetDispatch)->Arg(1)->Arg(64)->Arg(1024);

// Baseline: the same records through a plain queue.
void BM_PlainQueue(benchmark::State& state)
{
    const int batch = static_cast<int>(state.range(0));
    std::deque<MSG> queue;
    HWND hwnd = benchWindow();
    for (auto _ : state) {
        for (int i = 0; i < batch; ++i)
            queue.push_back(MSG{hwnd, WM_USER, static_cast<WPARAM>(i), 0, 0, {0, 0}});
        for (int i = 0; i < batch; ++i) {
            MSG m = queue.front();
            queue.pop_front();
            benchmark::DoNotOptimize(trivialProc(m.hwnd, m.message, m.wParam, m.lParam));
        }
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PlainQueue)->Arg(1)->Arg(64)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
