// Messages dispatched per second through the platform queue (post, get,
// dispatch to a trivial procedure), beside a plain deque push and pop of the
// same records in the same run; and both taken turn about, a thousand
// messages at a time, so that their ratio holds while the machine's load
// changes.
#include <benchmark/benchmark.h>

#include <chrono>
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

// Posts `batch` messages and gets and dispatches them, until `count` went through.
void PlatformRounds(HWND hwnd, int batch, int count)
{
    for (int done = 0; done < count; done += batch) {
        for (int i = 0; i < batch; ++i)
            PostMessage(hwnd, WM_USER, i, 0);
        MSG msg;
        for (int i = 0; i < batch; ++i) {
            GetMessage(&msg, nullptr, 0, 0);
            benchmark::DoNotOptimize(DispatchMessage(&msg));
        }
    }
}

void DequeRounds(std::deque<MSG>& queue, HWND hwnd, int batch, int count)
{
    for (int done = 0; done < count; done += batch) {
        for (int i = 0; i < batch; ++i)
            queue.push_back(MSG{hwnd, WM_USER, static_cast<WPARAM>(i), 0, 0, {0, 0}});
        for (int i = 0; i < batch; ++i) {
            MSG m = queue.front();
            queue.pop_front();
            benchmark::DoNotOptimize(trivialProc(m.hwnd, m.message, m.wParam, m.lParam));
        }
    }
}

// The two turn about; the time reported is the platform's, the counters
// give both per message and their ratio.
void BM_PostedAgainstDeque(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    HWND hwnd = benchWindow();
    const int batch = static_cast<int>(state.range(0));
    constexpr int kTurn = 1024;
    std::deque<MSG> queue;
    double platform = 0, plain = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PlatformRounds(hwnd, batch, kTurn);
        const auto t1 = Clock::now();
        DequeRounds(queue, hwnd, batch, kTurn);
        const auto t2 = Clock::now();
        const double p = std::chrono::duration<double>(t1 - t0).count();
        platform += p;
        plain += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(p);
    }
    const double messages = double(state.iterations()) * kTurn;
    state.SetItemsProcessed(int64_t(messages));
    state.counters["platform_ns"] = platform * 1e9 / messages;
    state.counters["deque_ns"] = plain * 1e9 / messages;
    state.counters["ratio"] = plain > 0 ? platform / plain : 0;
}
BENCHMARK(BM_PostedAgainstDeque)->Arg(1)->Arg(64)->Arg(1024)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
