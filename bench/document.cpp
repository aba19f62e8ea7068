// Saving and opening a document of 1,000,000 nodes and 2,000,000 segments,
// beside a plain write (with the same flush and rename) and a plain read of
// as many bytes in the same folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/layer.h"
#include "model/variable.h"

#include "views/draw.h"
#include "views/linestyle.h"
#include "views/pal.h"
#include "views/pov.h"

#include "shell/file.h"
#include "shell/natif.h"

#include "bench/grid.h"

namespace {

// The grid helper lays nodes out 1000 to a row, so this makes 1000 rows. It takes each segment's
// start node modulo the node count less 1001, so the count must stay above 1001.
constexpr int kNodes = 1000000;
// Segments come in pairs from one start node a, to a + 1 and a + 1000. Starts stop at 998,998, so
// the furthest end is node 999,998, and the last 1001 pairs repeat starts 0 to 1000.
constexpr int kSegments = 2000000;

struct Document {
    Document()
    {
        Platform_Init("headless");
        Layer_FreeTable();
        Layer_InitTable();
        Variable_Init();
        Pov_SetDefaults(&povPers);
        pCurPov = &povPers;
        rectDrawWin = RECT{0, 0, 800, 600};
        File_New();
        // Layer 0 must exist by now, since the grid is written straight into its arrays and
        // counts.
        Bench_FillGrid(Layer_GetPtr(0), kNodes, kSegments);
        // mkdtemp replaces the X's in place, so this has to be a writable array and not a literal.
        char dir[] = "/tmp/velmora-bench-XXXXXX";
        folder = mkdtemp(dir);
        path = folder + "/grille.vmw";
        // Saved once here, so the open and plain read benchmarks have their file even when the
        // save benchmark is filtered out.
        Natif_Write(path.c_str(), 0);
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fseek(f, 0, SEEK_END);
            bytes.resize(size_t(std::ftell(f)));
            std::fseek(f, 0, SEEK_SET);
            // A short read leaves the vector empty rather than partly filled; its size is the byte
            // count behind all four throughput figures.
            if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
                bytes.clear();
            std::fclose(f);
        }
    }
    ~Document() { std::system(("rm -rf '" + folder + "'").c_str()); }
    std::string folder, path;
    std::vector<uint8_t> bytes;
};

Document& TheDocument()
{
    // Built on the first call, which each benchmark makes before its timed loop, and destroyed at
    // exit along with its folder.
    static Document document;
    return document;
}

void BM_DocumentSave(benchmark::State& state)
{
    Document& d = TheDocument();
    for (auto _ : state)
        benchmark::DoNotOptimize(Natif_Write(d.path.c_str(), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes.size()));
}

void BM_DocumentOpen(benchmark::State& state)
{
    Document& d = TheDocument();
    // Reading expects an emptied document; every round starts from one.
    Layer_DeleteAll();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Natif_Read(d.path.c_str()));
        state.PauseTiming();
        Layer_DeleteAll();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes.size()));
}

// The bounds: the same bytes written beside the target, flushed and renamed
// over it; and read back whole.
void BM_PlainWrite(benchmark::State& state)
{
    Document& d = TheDocument();
    const std::string plain = d.folder + "/plain.bin", temp = d.folder + "/.plain.tmp";
    for (auto _ : state) {
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        benchmark::DoNotOptimize(write(fd, d.bytes.data(), d.bytes.size()));
        // The flush stays inside the timed loop, as its cost is part of the bound.
        fsync(fd);
        close(fd);
        rename(temp.c_str(), plain.c_str());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes.size()));
}

void BM_PlainRead(benchmark::State& state)
{
    Document& d = TheDocument();
    // The vector zeroes its buffer here, so its pages are already in memory when timing starts.
    std::vector<uint8_t> to(d.bytes.size());
    for (auto _ : state) {
        int fd = open(d.path.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(read(fd, to.data(), to.size()));
        close(fd);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.bytes.size()));
}

// Benchmarks run in registration order by default. The save must come before the open, which
// leaves the shared model emptied.
BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
