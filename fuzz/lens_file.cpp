// Camera-lens libraries through the reader. A file that reads replaces the
// table with named lenses and leaves the current lens inside it, and what was
// read comes back from the writer and reader unchanged: written twice, the
// file is the same byte for byte. A refused file leaves the table as it was.
//
// Run with a corpus folder: when it is empty it is seeded with files of the
// program's own writer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/headless.h"

#include "model/alloc.h"

#include "views/lens.h"

#include "fuzz/fuzz_support.h"

namespace {

std::string Table()
{
    size_t size = 0;
    uint8_t* bytes = ClicView_StoreTable(&size);
    std::string table(reinterpret_cast<const char*>(bytes), bytes ? size : 0);
    if (bytes)
        ALLOCPTR(&bytes, 0, 0);
    return table;
}

void CheckTable()
{
    fuzz::Check(iNbClicView >= 0 && (iNbClicView == 0 || pClicView), "lenses counted without an array");
    fuzz::Check(iNbClicView == 0 || fuzz::InRange(iCurClicView, iNbClicView), "the current lens is outside the table");
    for (int i = 0; i < iNbClicView; i++)
        fuzz::Check(std::memchr(pClicView[i].szName, 0, sizeof pClicView[i].szName) != nullptr, "name without its end");
}

std::string Written(const std::string& path)
{
    fuzz::Check(ClicView_WriteFile(path.c_str()) == 1, "the writer failed");
    return fuzz::ReadFile(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    Platform_Init("headless");
    ClicView_SetDefaults();
    const std::string folder = fuzz::EmptyCorpusFolder(*argc, *argv);
    if (!folder.empty()) {
        const std::string path = fuzz::Scratch("seed.cvw");
        fuzz::Seed(folder, "defaults", Written(path));
        iCurClicView = 0;
        iNbClicView = 1;  // the first lens alone, from the same writer
        fuzz::Seed(folder, "one", Written(path));
        ClicView_SetDefaults();
        std::remove(path.c_str());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = fuzz::Scratch("input.cvw"), first = fuzz::Scratch("first.cvw"),
                             second = fuzz::Scratch("second.cvw");
    ClicView_SetDefaults();
    iCurClicView = 3;
    const std::string before = Table();
    fuzz::WriteFile(input, data, size);
    if (ClicView_ReadFile(nullptr, input.c_str()) == 1) {
        CheckTable();
        const std::string once = Written(first);
        const int count = iNbClicView;
        fuzz::Check(ClicView_ReadFile(nullptr, first.c_str()) == 1, "the reader refused what the writer wrote");
        CheckTable();
        fuzz::Check(iNbClicView == count, "lenses lost through the written file");
        fuzz::Check(Written(second) == once, "a file read back is written otherwise");
    } else {
        fuzz::Check(Table() == before && iCurClicView == 3, "a refused file changed the table");
    }
    Headless_Reset();
    return 0;
}
