// Points-of-view files ("VMPV") through the reader. A file that reads gives
// records whose layer lists hold as many numbers as their counts say, and
// what was read comes back from the writer and reader unchanged: written
// twice, the file is the same byte for byte.
//
// Run with a corpus folder: when it is empty it is seeded with files of the
// program's own writer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/headless.h"

#include "model/layer.h"

#include "views/pov.h"

#include "fuzz/fuzz_support.h"

namespace {

void CheckList(const Pov* list, int count)
{
    fuzz::Check(count >= 0 && (count == 0 || list), "points of view counted without an array");
    for (int i = 0; i < count; i++) {
        const Pov& p = list[i];
        fuzz::Check(p.iSize == POV_STORED_SIZE, "record size");
        fuzz::Check(p.iNbLayer >= 0 && (p.iNbLayer == 0 || p.pLayerList), "layers counted without a list");
        fuzz::Check(std::memchr(p.szName, 0, sizeof p.szName) != nullptr, "name without its end");
    }
}

// The file the writer makes of a list.
std::string Written(const Pov* list, int count, const std::string& path)
{
    fuzz::Check(Pov_WriteFile(path.c_str(), list, count) == 1, "the writer failed");
    return fuzz::ReadFile(path);
}

void SeedCorpus(const std::string& folder)
{
    Layer_InitTable();  // the default camera frames the model
    Pov views[3];
    for (Pov& v : views) {
        v = Pov{};
        Pov_SetDefaults(&v);
        const RECT rect = {0, 0, 640, 480};
        Pov_DefaultCamera(&v, &rect);
    }
    std::strcpy(views[0].szName, "Perspective");
    std::strcpy(views[1].szName, "Fa\xE7"
                                 "ade nord");
    views[1].flAzimuth = 135.0f;
    views[1].flZoom = 2.5f;
    int32_t layers[3] = {5, 0, 12};
    views[1].iNbLayer = 3;
    views[1].pLayerList = layers;
    views[2].iRenderMode = 11;
    views[2].uFlags |= 0x1000;
    const std::string path = fuzz::Scratch("seed.pov");
    for (int n = 0; n <= 3; n++)
        fuzz::Seed(folder, ("views-" + std::to_string(n)).c_str(), Written(views, n, path));
    std::remove(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return fuzz::Initialize(argc, argv, SeedCorpus); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = fuzz::Scratch("input.pov"), first = fuzz::Scratch("first.pov"),
                             second = fuzz::Scratch("second.pov");
    fuzz::WriteFile(input, data, size);
    Pov* list = nullptr;
    int count = 0;
    if (Pov_ReadFile(input.c_str(), &list, &count) == 1) {
        CheckList(list, count);
        const std::string once = Written(list, count, first);
        Pov* back = nullptr;
        int backCount = 0;
        fuzz::Check(Pov_ReadFile(first.c_str(), &back, &backCount) == 1, "the reader refused what the writer wrote");
        CheckList(back, backCount);
        fuzz::Check(backCount == count, "points of view lost through the written file");
        fuzz::Check(Written(back, backCount, second) == once, "a file read back is written otherwise");
        Pov_FreeList(&backCount, &back);
        Pov_FreeList(&count, &list);
    }
    Headless_Reset();
    return 0;
}
