// Reading TXT files of many named objects through the text filter, loaded as
// the host loads it, beside a plain pass over the same bytes that finds the
// lines and fields. The reader's time per object must stay flat as the
// object count grows (the complexity fit reports it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "platform/headless.h"
#include "platform/winuser.h"

#include "model/layer.h"

namespace {

using Entry = int (*)(const char*);

// One layer of n nodes and one plain object of two nodes per node pair,
// each with its own name.
std::string TxtFile(int objects)
{
    const int nodes = objects + 1;
    std::string t = "TEXTVMX1_PC\r\nL0\t" + std::to_string(nodes) + "\r\n";
    for (int i = 1; i <= nodes; i++)
        t += std::to_string(i) + "\t" + std::to_string(i) + "\t0\t0\t*\t*\t*\t*\r\n";
    t += "O0\t" + std::to_string(objects) + "\r\n";
    for (int i = 1; i <= objects; i++)
        t += std::to_string(i) + "\t2\t" + std::to_string(i) + "\t" + std::to_string(i + 1) + "\r\nPiece " +
             std::to_string(i) + "\r\n";
    return t;
}

std::string WriteFile(const std::string& bytes)
{
    static int serial = 0;
    const std::string path = "/tmp/velmora-bench-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".txt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

// The object loading question is answered "without hierarchy" (its default).
void AnswerDialog(void*)
{
    if (HWND dialog = GetActiveWindow())
        PostMessage(dialog, WM_COMMAND, IDOK, 0);
}

Entry TxtRead()
{
    static Entry entry = [] {
        Platform_Init("headless");
        HMODULE filter = LoadLibrary(VELMORA_PROGRAM_DIR "/txt.flt");
        return filter ? reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(filter, "Txt_Read"))) : nullptr;
    }();
    return entry;
}

void BM_TxtReadObjects(benchmark::State& state)
{
    Entry read = TxtRead();
    if (!read) {
        state.SkipWithError("txt.flt is not built");
        return;
    }
    const std::string path = WriteFile(TxtFile(int(state.range(0))));
    Headless_SetIdleHook(AnswerDialog, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        Layer_FreeTable();
        Layer_InitTable();
        Layer_DeleteAll();
        state.ResumeTiming();
        benchmark::DoNotOptimize(read(path.c_str()));
    }
    Headless_SetIdleHook(nullptr, nullptr);
    Layer_FreeTable();
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
}

// The bound: reading the same bytes and splitting them at TABs and line ends.
void BM_TxtSplitFields(benchmark::State& state)
{
    const std::string path = WriteFile(TxtFile(int(state.range(0))));
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        int fields = 0;
        char block[256];
        size_t got;
        while ((got = std::fread(block, 1, sizeof block, f)) > 0)
            for (size_t i = 0; i < got; i++)
                fields += block[i] == '\t' || block[i] == '\n';
        std::fclose(f);
        benchmark::DoNotOptimize(fields);
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_TxtReadObjects)->RangeMultiplier(2)->Range(2000, 16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_TxtSplitFields)->RangeMultiplier(2)->Range(2000, 16000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
