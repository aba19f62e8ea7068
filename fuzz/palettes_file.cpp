// Palettes files ("VMPA") through the reader. A file that reads gives named
// palettes of 256 entries each, and what was read comes back from the writer
// and reader unchanged: written twice, the file is the same byte for byte.
//
// Run with a corpus folder: when it is empty it is seeded with files of the
// program's own writer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/headless.h"
#include "platform/wingdi.h"

#include "skarnel/skarnel.h"

#include "views/pal.h"

#include "fuzz/fuzz_support.h"

namespace {

void CheckList(const Pal* list, int count)
{
    fuzz::Check(count >= 0 && (count == 0 || list), "palettes counted without an array");
    for (int i = 0; i < count; i++) {
        fuzz::Check(std::memchr(list[i].szName, 0, sizeof list[i].szName) != nullptr, "name without its end");
        PALETTEENTRY entries[PAL_ENTRIES];
        fuzz::Check(list[i].hPal && GetPaletteEntries(list[i].hPal, 0, PAL_ENTRIES, entries) == PAL_ENTRIES,
                    "a palette without its 256 entries");
    }
}

void Free(Pal* list, int count)
{
    for (int i = 0; i < count; i++)
        DeleteObject(list[i].hPal);
    std::free(list);
}

std::string Written(const Pal* list, int count, const std::string& path)
{
    fuzz::Check(Pal_WriteFile(path.c_str(), list, count) == 1, "the writer failed");
    return fuzz::ReadFile(path);
}

void SeedCorpus(const std::string& folder)
{
    Pal palettes[2] = {{PAL_STORED_SIZE, Palette_DefaultPalette(), "Standard"},
                       {PAL_STORED_SIZE, Palette_EmptyPalette(),
                        "Nuit \xE9toil\xE9"
                        "e"}};
    PALETTEENTRY e{10, 20, 30, 0};
    SetPaletteEntries(palettes[1].hPal, 200, 1, &e);
    const std::string path = fuzz::Scratch("seed.pal");
    for (int n = 0; n <= 2; n++)
        fuzz::Seed(folder, ("palettes-" + std::to_string(n)).c_str(), Written(palettes, n, path));
    std::remove(path.c_str());
    for (Pal& p : palettes)
        DeleteObject(p.hPal);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return fuzz::Initialize(argc, argv, SeedCorpus); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = fuzz::Scratch("input.pal"), first = fuzz::Scratch("first.pal"),
                             second = fuzz::Scratch("second.pal");
    fuzz::WriteFile(input, data, size);
    Pal* list = nullptr;
    int count = 0;
    if (Pal_ReadFile(input.c_str(), &list, &count) == 1) {
        CheckList(list, count);
        const std::string once = Written(list, count, first);
        Pal* back = nullptr;
        int backCount = 0;
        fuzz::Check(Pal_ReadFile(first.c_str(), &back, &backCount) == 1, "the reader refused what the writer wrote");
        CheckList(back, backCount);
        fuzz::Check(backCount == count, "palettes lost through the written file");
        fuzz::Check(Written(back, backCount, second) == once, "a file read back is written otherwise");
        Free(back, backCount);
        Free(list, count);
    }
    Headless_Reset();
    return 0;
}
