// Reading a Macintosh document of 96 layers of 30,000 linked nodes each
// (analysis and build, through the filter's reader entry), beside a plain
// read of the same file's bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"

#include "model/layer.h"

#include "views/pov.h"

#include "flt/vmx/vmx_filter.h"

#include "tests/plugins/vmx_fixture.h"

namespace {

constexpr int kLayers = 96;
// Links and facets store node indices as uint16_t, so this must stay within 16 bits and no index
// may equal kNone.
constexpr int kNodes = 30000;

// Nodes along a line, each linked to the next; one quadrilateral per 100 nodes.
std::string BuildDocument()
{
    using namespace vmxfixture;
    Document doc;
    for (int layer = 0; layer < kLayers; ++layer) {
        Block b;
        b.layer = layer;
        b.nodes.resize(kNodes);
        b.links.resize(kNodes);
        for (int i = 0; i < kNodes; ++i) {
            // x = i in fast floating point: the mantissa normalised below bit 31.
            uint32_t mantissa = static_cast<uint32_t>(i), exponent = 64;
            // Shifts left until bit 23 is set, lowering the exponent once per shift. For i = 3
            // that takes 22 shifts, giving 0xC00000 and exponent 42, so x becomes 0xC0000042. Zero
            // has no bit to bring up and takes kFfpZero instead.
            while (mantissa && !(mantissa & 0x800000u)) {
                mantissa <<= 1;
                --exponent;
            }
            const uint32_t x = mantissa ? (mantissa << 8) | (exponent + 24) : kFfpZero;
            b.nodes[static_cast<size_t>(i)] = {x, kFfpOne, static_cast<uint32_t>(kFfpHalf)};
            b.links[static_cast<size_t>(i)] = {static_cast<uint16_t>(i + 1 < kNodes ? i + 1 : kNone), kNone, kNone,
                                               kNone};
        }
        // Starts at 0, 100, ... 29900, so 300 facets per layer; the bound keeps the fourth corner
        // inside the node array.
        for (int i = 0; i + 3 < kNodes; i += 100)
            b.facets.push_back({0,
                                1,
                                {static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 2),
                                 static_cast<uint16_t>(i + 3)}});
        doc.blocks.push_back(b);
    }
    return doc.Bytes_();
}

struct File {
    std::string path;
    size_t size = 0;
    File()
    {
        path = "/tmp/vmx-bench-" + std::to_string(::getpid()) + ".vmx";
        const std::string bytes = BuildDocument();
        size = bytes.size();
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~File() { std::remove(path.c_str()); }
};

const File& Document()
{
    // Built on the first call and shared by both benchmarks, so generating the document stays
    // outside their timed loops. Its destructor deletes the file at program exit.
    static File file;
    return file;
}

void EmptyModel()
{
    Layer_FreeTable();
    Layer_InitTable();
    Layer_DeleteAll();
}

void BM_ReadDocument(benchmark::State& state)
{
    const File& file = Document();
    // Only the platform layer is initialised in main, so the current view is set here before the
    // reader runs.
    Pov_SetDefaults(&povPers);
    pCurPov = &povPers;
    for (auto _ : state) {
        // Emptying the model is kept off the clock, and must happen on each pass because the check
        // below compares the total layer count.
        state.PauseTiming();
        EmptyModel();
        state.ResumeTiming();
        // The layer count is tested before pLayer is indexed. Links and facets are not checked.
        if (KVX_Read(file.path.c_str()) != 1 || iNbLayer != kLayers || pLayer[iLastLayer]->iNbNode != kNodes)
            state.SkipWithError("the document was not read whole");
    }
    EmptyModel();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
}

void BM_ReadBytes(benchmark::State& state)
{
    const File& file = Document();
    // Allocated once, so the loop times only opening, reading and closing.
    std::vector<char> buffer(file.size);
    for (auto _ : state) {
        HANDLE h =
            CreateFile(file.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD done = 0;
        ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &done, nullptr);
        CloseHandle(h);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size));
}

BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Written out instead of BENCHMARK_MAIN so that the platform layer is up before a benchmark
    // makes calls such as CreateFile.
    Platform_Init("headless");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
