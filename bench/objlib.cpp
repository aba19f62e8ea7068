// An object library of 1,000 entries: listing it by their headers, beside a
// plain read of the whole file; and deleting the second entry, beside a plain
// copy of the file (what a deletion near the front has to move).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"

#include "model/bloc.h"

#include "tools/objlibfile.h"

namespace {

// The constructor writes this many entries, named PIECE0000 to PIECE0999, and the listing must
// count the same number back.
constexpr int kEntries = 1000;

// Builds the master library once and keeps it unchanged; deletions run on the work copy. The
// ObjectBib calls that append, list and delete take no path, so the global szLibraryFile has to
// name the right file before them.
struct Fixture {
    Fixture()
    {
        Platform_Init("headless");
        // On Linux /dev/shm is held in memory, which keeps disk speed out of the timings; /tmp is
        // the fallback. The process id in the name keeps concurrent runs apart.
        const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        base = std::string(folder) + "/velmora-bench-" + std::to_string(getpid());
        master = base + "-master.bib";
        work = base + "-work.bib";
        ObjectBib_CreateFile(master.c_str());
        std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s", master.c_str());
        std::vector<uint8_t> bloc(3000, 7), picture(size_t(LibraryEntry_PictureBytes(120, 90)), 9);
        for (int i = 0; i < kEntries; i++) {
            LibraryEntry e{};
            e.iHeaderSize = LIBENTRY_HEADER_SIZE;
            std::snprintf(e.szName, sizeof e.szName, "PIECE%04i", i);
            // Sizes cycle from 3000 to 3049 bytes, so entries differ in length: entry 73 gets
            // 3023.
            e.iBlocSize = int(bloc.size()) + i % 50;
            std::vector<uint8_t> b(size_t(e.iBlocSize), 7);
            e.pBloc = Model_BlocFromBytes(b.data(), b.size());
            // One entry in ten, 100 in all, carries a picture. They share one buffer, owned by the
            // vector, so only the bloc is freed after each append.
            if (i % 10 == 0) {
                e.bPreview = 1;
                e.bmiHeader.biSize = 40;
                e.bmiHeader.biWidth = 120;
                e.bmiHeader.biHeight = 90;
                e.bmiHeader.biPlanes = 1;
                e.bmiHeader.biBitCount = 16;
                e.bmiHeader.biSizeImage = DWORD(picture.size());
                e.pPicture = picture.data();
            }
            ObjectBib_AppendEntry(&e);
            Model_FreeBloc(e.pBloc);
        }
        size = int64_t(std::filesystem::file_size(master));
    }
    ~Fixture()
    {
        std::remove(master.c_str());
        std::remove(work.c_str());
    }
    // Overwrites what the last deletion left and points szLibraryFile at the copy, sparing the
    // master.
    void Fresh() const
    {
        std::filesystem::copy_file(master, work, std::filesystem::copy_options::overwrite_existing);
        std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s", work.c_str());
    }
    std::string base, master, work;
    int64_t size = 0;
};

Fixture& TheLibrary()
{
    // Built on the first call, before any timed loop, and destroyed at exit, which removes both
    // files.
    static Fixture f;
    return f;
}

void BM_ListHeaders(benchmark::State& state)
{
    Fixture& f = TheLibrary();
    // Fresh may have left the global on the work copy, so the master is named again.
    std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s", f.master.c_str());
    for (auto _ : state) {
        LibraryEntry e{};
        int cursor = 0, n = 0;
        while (ObjectBib_NextEntry(&e, &cursor, 1))
            n++;
        // A listing that stopped early would otherwise pass for a fast one.
        if (n != kEntries)
            state.SkipWithError("the listing lost entries");
        benchmark::DoNotOptimize(n);
    }
}

void BM_BaselineReadWholeFile(benchmark::State& state)
{
    Fixture& f = TheLibrary();
    std::vector<char> buffer(size_t(f.size));
    for (auto _ : state) {
        FILE* in = std::fopen(f.master.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), in));
        std::fclose(in);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.size);
}

void BM_DeleteSecondEntry(benchmark::State& state)
{
    Fixture& f = TheLibrary();
    for (auto _ : state) {
        state.PauseTiming();
        f.Fresh();
        LibraryEntry e{};
        int cursor = 0;
        // Two steps from cursor 0 reach the second entry, and the cursor they leave is what the
        // deletion takes. This stays untimed.
        ObjectBib_NextEntry(&e, &cursor, 1);
        ObjectBib_NextEntry(&e, &cursor, 1);
        state.ResumeTiming();
        if (!ObjectBib_DeleteEntry(cursor))
            state.SkipWithError("the deletion failed");
    }
    // Counts the whole file, not the entry removed, so the rate compares directly with the plain
    // copy's.
    state.SetBytesProcessed(int64_t(state.iterations()) * f.size);
}

void BM_BaselineCopyFile(benchmark::State& state)
{
    Fixture& f = TheLibrary();
    for (auto _ : state) {
        std::filesystem::copy_file(f.master, f.work, std::filesystem::copy_options::overwrite_existing);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.size);
}

}  // namespace

BENCHMARK(BM_ListHeaders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineReadWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteSecondEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineCopyFile)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
