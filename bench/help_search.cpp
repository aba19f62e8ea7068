// The help search over 500 pages of about 6 KB each (tags, entities, accented
// words, one hit in ten pages), beside the same pages read from disk and
// scanned for the plain text with memmem: the cost of reading stays, the
// stripping and the folded, blank-tolerant comparison are what the search adds.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/headless.h"
#include "platform/windows.h"

#include "shell/help.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPages = 500;

// A page as the help writes them: a title, headings, paragraphs with
// entities and Windows-1252 accents.
std::string MakePage(int n)
{
    std::string page = "<HTML><HEAD><TITLE>Outil num\xE9ro " + std::to_string(n) +
                       "</TITLE></HEAD>\r\n<BODY><H1>Page " + std::to_string(n) + "</H1>\r\n";
    for (int paragraph = 0; page.size() < 6000; ++paragraph) {
        page += "<P>Le <B>noeud</B> s&eacute;lectionn&eacute; est d\xE9plac\xE9 sur la grille ; "
                "la facette   garde sa couleur et le segment\r\nreste attach\xE9 au calque courant.";
        if (n % 10 == 0 && paragraph == 3)
            page += " Les c\x9Cur de la cam\xE9ra orbitale sont r\xE9gl\xE9s ici.";
        page += "</P>\r\n";
    }
    return page + "</BODY></HTML>\r\n";
}

// Made once, removed at exit; the folder's name outlives every static.
char gFolder[256] = "";

const char* PageFolder()
{
    static const bool made = [] {
        Platform_Init("headless");
        const fs::path dir = fs::temp_directory_path() / ("velmora-bench-help-" + std::to_string(getpid()));
        fs::create_directories(dir);
        for (int n = 0; n < kPages; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "c%04d.htm", n);
            std::ofstream(dir / name, std::ios::binary) << MakePage(n);
        }
        std::snprintf(gFolder, sizeof gFolder, "%s", dir.c_str());
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(gFolder, ignored);
        });
        return true;
    }();
    return made ? gFolder : "";
}

void BM_HelpSearch(benchmark::State& state)
{
    const char* folder = PageFolder();
    int hits = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hits = Help_SearchFiles(nullptr, "coeur de la camera", folder, HELP_PAGE_PATTERN));
    if (hits != kPages / 10)
        state.SkipWithError("the search did not find one hit in ten pages");
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_HelpSearch)->Unit(benchmark::kMillisecond);

// Baseline: the same files listed, read whole and scanned for the raw text.
void BM_ReadAndScanPages(benchmark::State& state)
{
    const char* folder = PageFolder();
    const char needle[] = "c\x9Cur de la cam\xE9ra";
    for (auto _ : state) {
        int hits = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (memmem(page.data(), page.size(), needle, sizeof needle - 1))
                ++hits;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}
BENCHMARK(BM_ReadAndScanPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
