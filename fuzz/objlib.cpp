// Object library files through the reader. Whatever the bytes, every entry
// listed lies inside the file with its Bloc and picture, its name is ended
// and a full read gives blocks of the sizes its header states; deleting the
// first entry shortens the file by that entry's size exactly and moves every
// later entry down by as much.
//
// Run with a corpus folder: when it is empty it is seeded with libraries of
// the program's own writer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/bloc.h"

#include "tools/objlibfile.h"

#include "fuzz/fuzz_support.h"

namespace {

using Listing = std::vector<std::pair<int, int>>;  // offset, size

Listing List(size_t fileSize)
{
    Listing out;
    LibraryEntry e{};
    int cursor = 0;
    while (ObjectBib_NextEntry(&e, &cursor, 1)) {
        fuzz::Check(std::memchr(e.szName, 0, sizeof e.szName) != nullptr, "name without its end");
        const int size = ObjectBib_EntrySize(&e);
        fuzz::Check(cursor >= LIBFILE_HEAD_SIZE && size >= LIBENTRY_HEADER_SIZE &&
                        size_t(cursor) + size_t(size) <= fileSize,
                    "an entry past the end of the file");
        fuzz::Check(out.empty() || cursor == out.back().first + out.back().second, "entries not back to back");
        out.push_back({cursor, size});
        LibraryEntry full{};
        fuzz::Check(ObjectBib_ReadEntry(&full, cursor, 0) == 1, "a listed entry does not read");
        fuzz::Check(Model_GetBlocSize(full.pBloc) >= size_t(full.iBlocSize), "a Bloc shorter than stated");
        fuzz::Check(!full.bPreview || full.bmiHeader.biSizeImage == 0 ||
                        AllocPtr_Capacity(full.pPicture) == int(full.bmiHeader.biSizeImage),
                    "a picture of another size than stated");
        ObjectBib_FreeEntry(&full);
    }
    return out;
}

std::string Library(int pictureWidth)
{
    const std::string path = fuzz::Scratch("seed.bib");
    ObjectBib_CreateFile(path.c_str());
    std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s", path.c_str());
    for (int k = 0; k < 2; k++) {
        LibraryEntry e{};
        e.iHeaderSize = LIBENTRY_HEADER_SIZE;
        std::snprintf(e.szName, sizeof e.szName, "PIECE%i", k);
        std::vector<uint8_t> bloc(size_t(40 + k * 10), uint8_t(k));
        e.iBlocSize = int(bloc.size());
        e.pBloc = Model_BlocFromBytes(bloc.data(), bloc.size());
        std::vector<uint8_t> picture;
        if (k == 0 && pictureWidth) {
            e.bPreview = 1;
            e.bmiHeader.biSize = 40;
            e.bmiHeader.biWidth = pictureWidth;
            e.bmiHeader.biHeight = 3;
            e.bmiHeader.biPlanes = 1;
            e.bmiHeader.biBitCount = 16;
            e.bmiHeader.biSizeImage = DWORD(LibraryEntry_PictureBytes(pictureWidth, 3));
            picture.assign(e.bmiHeader.biSizeImage, 0x33);
            e.pPicture = picture.data();
        }
        ObjectBib_AppendEntry(&e);
        Model_FreeBloc(e.pBloc);
    }
    std::string bytes = fuzz::ReadFile(path);
    std::remove(path.c_str());
    return bytes;
}

void SeedCorpus(const std::string& folder)
{
    fuzz::Seed(folder, "plain", Library(0));
    fuzz::Seed(folder, "picture", Library(5));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { return fuzz::Initialize(argc, argv, SeedCorpus); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = fuzz::Scratch("input.bib");
    fuzz::WriteFile(input, data, size);
    std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s", input.c_str());
    const Listing before = List(size);
    if (!before.empty() && ObjectBib_DeleteEntry(before[0].first) == 1) {
        const size_t shorter = size - size_t(before[0].second);
        fuzz::Check(fuzz::ReadFile(input).size() == shorter, "the file did not shrink by the entry");
        const Listing after = List(shorter);
        fuzz::Check(after.size() + 1 == before.size(), "the deletion changed the other entries");
        for (size_t i = 0; i < after.size(); i++)
            fuzz::Check(after[i].first == before[i + 1].first - before[0].second &&
                            after[i].second == before[i + 1].second,
                        "a later entry moved by another amount");
    }
    std::remove(input.c_str());
    Headless_Reset();
    return 0;
}
