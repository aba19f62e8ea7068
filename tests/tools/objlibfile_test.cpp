// The object library file: entries appended, listed, read, given a picture,
// stripped of it and deleted, checked against the byte layout, and what a
// damaged or truncated file does to each routine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/utils.h"

#include "tools/objlibfile.h"

#include "tests/model/boxes_shown.h"
#include "tests/support/headless_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Tests the library file by comparing what the ObjectBib routines return with the bytes on disk.
// Each test gets its own temporary folder with a new library, whose path goes into the global
// szLibraryFile that the routines read. Entry makes entries in memory, the routines store or
// change them, and File and List look at the result afresh. After a 4-byte head, each entry is a
// header of 472 bytes, its Bloc and its optional picture, with no gap between entries, so a size
// change moves everything behind it.
class LibraryFileTest : public vtest::HeadlessTest {
  protected:
    coretest::ModelBoxesShown boxesShown;  // the error helpers' boxes are looked at
    void SetUp() override
    {
        HeadlessTest::SetUp();
        dir = ::testing::TempDir() + "objlib_XXXXXX";
        // mkdtemp rewrites dir in place, so path can be built only after this call.
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        path = dir + "/test.bib";
        std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s", path.c_str());
        ASSERT_EQ(ObjectBib_CreateFile(szLibraryFile), 1);
    }
    void TearDown() override
    {
        // The entries are freed here and not in the tests, so a failed ASSERT does not leak them.
        for (LibraryEntry& e : made)
            ObjectBib_FreeEntry(&e);
        std::filesystem::remove_all(dir);
        HeadlessTest::TearDown();
    }
    // An entry whose Bloc is `blocSize` bytes of `fill`, with a picture of
    // width x height when width is not 0.
    LibraryEntry& Entry(const char* name, int blocSize, uint8_t fill, int width = 0, int height = 0)
    {
        LibraryEntry e{};
        e.iHeaderSize = LIBENTRY_HEADER_SIZE;
        std::snprintf(e.szName, sizeof e.szName, "%s", name);
        e.iUnitCode = 1;
        // The size in the header has to match the Bloc's real length, because the picture and the
        // next entry are found by adding it up.
        e.iBlocSize = blocSize;
        Bytes bloc(size_t(blocSize), fill);
        e.pBloc = Model_BlocFromBytes(bloc.data(), bloc.size());
        if (width) {
            e.bPreview = 1;
            e.bmiHeader.biSize = 40;
            e.bmiHeader.biWidth = width;
            e.bmiHeader.biHeight = height;
            e.bmiHeader.biPlanes = 1;
            e.bmiHeader.biBitCount = 16;
            // A row takes two bytes per pixel, padded to a multiple of four. A picture of 3 x 2
            // has rows of 6 bytes padded to 8, so 16 bytes in all.
            e.bmiHeader.biSizeImage = DWORD(LibraryEntry_PictureBytes(width, height));
            ALLOCPTR(&e.pPicture, 0, int(e.bmiHeader.biSizeImage));
            std::memset(e.pPicture, 0x5A, e.bmiHeader.biSizeImage);
        }
        // The copy shares the Bloc and picture pointers with the local entry, which goes out of
        // scope without freeing them, so the element in made is the one to free.
        made.push_back(e);
        return made.back();
    }
    Bytes File() const
    {
        // The file is opened anew on each call, so the bytes are those on disk at that moment.
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Write(const Bytes& bytes) const
    {
        // Truncating first matters when the new content is shorter, or the old tail would remain.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The names and offsets of the listed entries.
    std::vector<std::pair<std::string, int>> List() const
    {
        std::vector<std::pair<std::string, int>> out;
        LibraryEntry e{};
        // The cursor starts at 0, and after each successful call it holds the offset of the entry
        // just read, the same offset that the read and delete routines take.
        int cursor = 0;
        while (ObjectBib_NextEntry(&e, &cursor, 1))
            out.push_back({e.szName, cursor});
        return out;
    }
    std::vector<std::string> FilesInFolder() const
    {
        std::vector<std::string> out;
        // The order of a directory listing is not defined. The tests expect a single file, so it
        // does not matter here.
        for (const auto& f : std::filesystem::directory_iterator(dir))
            out.push_back(f.path().filename().string());
        return out;
    }

    std::string dir, path;
    // Adding at the end of a deque leaves references to its elements valid, so a test can hold one
    // entry while making more. A vector could move them.
    std::deque<LibraryEntry> made;
};

using Listing = std::vector<std::pair<std::string, int>>;

TEST_F(LibraryFileTest, ANewLibraryIsItsHeadAloneAndAppendsGoAtTheFormerEnd)
{
    // The head is the number 4 in little-endian order, which is also the offset of the first
    // entry.
    EXPECT_EQ(File(), (Bytes{4, 0, 0, 0}));
    EXPECT_TRUE(List().empty());
    EXPECT_EQ(ObjectBib_AppendEntry(&Entry("A", 100, 1)), 4);
    EXPECT_EQ(ObjectBib_AppendEntry(&Entry("B", 10, 2, 3, 2)), 4 + 472 + 100);
    // The append returns where the entry starts. B starts at 4 + 472 + 100 = 576, and C at 576 +
    // 472 + 10 + 16 = 1074, the last 16 being B's picture.
    EXPECT_EQ(ObjectBib_AppendEntry(&Entry("C", 7, 3)), 4 + 472 + 100 + 472 + 10 + 16);
    EXPECT_EQ(List(), (Listing{{"A", 4}, {"B", 576}, {"C", 1074}}));
    EXPECT_EQ(File().size(), size_t(1074 + 472 + 7));
    EXPECT_EQ(ObjectBib_NameExists("B"), 1);
    EXPECT_EQ(ObjectBib_NameExists("b"), 0) << "names compare exactly";
}

// The header of an entry written by hand from the byte layout.
TEST_F(LibraryFileTest, AHandBuiltEntryReadsBackFieldByField)
{
    Bytes file = {4, 0, 0, 0};
    Bytes header(472, 0);
    StoreInt32(&header[0], 472);
    std::memcpy(&header[4], "TABLE", 5);
    StoreInt32(&header[44], 3);       // metres
    StoreInt32(&header[48], 6);       // Bloc bytes
    StoreInt32(&header[52], 0x7777);  // a stale reference: means nothing
    // The point of view starts at byte 56 of the header, so this byte comes back as pov[320].
    header[56 + 320] = 4;             // the view kind inside the point of view
    StoreInt32(&header[420], 1);
    StoreInt32(&header[424], 40);
    StoreInt32(&header[428], 3);  // width: rows of 6 bytes padded to 8
    StoreInt32(&header[432], 2);
    StoreInt16(&header[436], 1);
    StoreInt16(&header[438], 16);
    // The image size sits 20 bytes into the picture header that starts at 424, and has to agree
    // with two rows of 8 bytes.
    StoreInt32(&header[444], 16);
    file.insert(file.end(), header.begin(), header.end());
    for (uint8_t b : {1, 2, 3, 4, 5, 6})
        file.push_back(b);
    file.insert(file.end(), 16, 0xEE);
    Write(file);

    // The entry joins made before it is read, so TearDown frees it whatever the read does.
    LibraryEntry& e = made.emplace_back();
    ASSERT_EQ(ObjectBib_ReadEntry(&e, 4, 0), 1);
    EXPECT_STREQ(e.szName, "TABLE");
    EXPECT_EQ(e.iUnitCode, 3);
    EXPECT_EQ(e.pov[320], 4);
    EXPECT_EQ(ObjectBib_EntrySize(&e), 472 + 6 + 16);
    ASSERT_NE(e.pBloc, nullptr);
    EXPECT_EQ(std::memcmp(e.pBloc, "\1\2\3\4\5\6", 6), 0);
    ASSERT_NE(e.pPicture, nullptr);
    // The last of the 16 bytes shows that the picture was read to its end.
    EXPECT_EQ(static_cast<uint8_t*>(e.pPicture)[15], 0xEE);

    // Written back, the header is the same bytes but for the references.
    uint8_t stored[472];
    LibraryEntry_Store(&e, stored);
    StoreInt32(&header[52], 0);
    EXPECT_EQ(Bytes(stored, stored + 472), header);
}

TEST_F(LibraryFileTest, AnEntryWithoutPictureIsHeaderAndBlocWithAZeroPictureHeader)
{
    ASSERT_EQ(ObjectBib_AppendEntry(&Entry("A", 33, 1)), 4);
    const Bytes f = File();
    ASSERT_EQ(f.size(), size_t(4 + 472 + 33));
    EXPECT_EQ(LoadInt32(&f[4 + 420]), 0);
    // The 44 bytes after the flag stay zero when there is no picture.
    EXPECT_EQ(Bytes(f.begin() + 4 + 424, f.begin() + 4 + 468), Bytes(44, 0));
}

TEST_F(LibraryFileTest, DeletingAnEntryMovesTheLaterOnesDownAndTheLastTruncates)
{
    ObjectBib_AppendEntry(&Entry("A", 100, 1));
    ObjectBib_AppendEntry(&Entry("B", 10, 2, 3, 2));
    ObjectBib_AppendEntry(&Entry("C", 7, 3));
    // B takes 472 + 10 + 16 = 498 bytes, so C moves from 1074 to 576, where B began.
    ASSERT_EQ(ObjectBib_DeleteEntry(576), 1);
    EXPECT_EQ(List(), (Listing{{"A", 4}, {"C", 576}}));
    LibraryEntry& c = made.emplace_back();
    ASSERT_EQ(ObjectBib_ReadEntry(&c, 576, 0), 1);
    // Byte 6 is the last of C's seven, so a move that stopped short would show here.
    EXPECT_EQ(static_cast<uint8_t*>(c.pBloc)[6], 3) << "the moved Bloc is whole";

    // C is now the last entry, so nothing has to move and the file ends where C began.
    ASSERT_EQ(ObjectBib_DeleteEntry(576), 1);
    EXPECT_EQ(File().size(), size_t(576));
    ASSERT_EQ(ObjectBib_DeleteEntry(4), 1);
    EXPECT_EQ(File(), (Bytes{4, 0, 0, 0}));
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"test.bib"}) << "no temporary file stays";
}

TEST_F(LibraryFileTest, APictureGivenToAnEntryShiftsTheLaterOnesAndCanBeRemovedAgain)
{
    ObjectBib_AppendEntry(&Entry("A", 100, 1));
    ObjectBib_AppendEntry(&Entry("B", 10, 2));
    // The name and Bloc repeat those of the stored entry, so the picture is the one thing that
    // differs.
    LibraryEntry& a = Entry("A", 100, 1, 5, 4);  // rows of 10 bytes padded to 12: 48 bytes
    ASSERT_EQ(ObjectBib_WriteEntryHeader(&a, 4), 1);
    // B starts 48 bytes later, at 624, to make room for A's picture.
    EXPECT_EQ(List(), (Listing{{"A", 4}, {"B", 576 + 48}}));
    LibraryEntry& back = made.emplace_back();
    ASSERT_EQ(ObjectBib_ReadEntry(&back, 4, 0), 1);
    EXPECT_EQ(back.bmiHeader.biSizeImage, 48u);
    EXPECT_EQ(static_cast<uint8_t*>(back.pPicture)[47], 0x5A);
    EXPECT_EQ(static_cast<uint8_t*>(back.pBloc)[99], 1);

    // Removing the picture brings B back to 576 and clears both the flag and the picture header of
    // A.
    ASSERT_EQ(ObjectBib_DeleteImage(4), 1);
    EXPECT_EQ(List(), (Listing{{"A", 4}, {"B", 576}}));
    const Bytes f = File();
    EXPECT_EQ(LoadInt32(&f[4 + 420]), 0);
    EXPECT_EQ(Bytes(f.begin() + 4 + 424, f.begin() + 4 + 468), Bytes(44, 0));

    // The last entry's picture goes at the end of the file.
    LibraryEntry& b = Entry("B", 10, 2, 2, 2);
    ASSERT_EQ(ObjectBib_WriteEntryHeader(&b, 576), 1);
    EXPECT_EQ(File().size(), size_t(576 + 472 + 10 + 8));
    EXPECT_EQ(File().back(), 0x5A);
}

TEST_F(LibraryFileTest, ATruncatedHeaderEndsTheListQuietlyAndADamagedOneWithAMessage)
{
    ObjectBib_AppendEntry(&Entry("A", 20, 1));
    ObjectBib_AppendEntry(&Entry("B", 20, 2));
    Bytes whole = File();
    // The cut keeps A whole and 100 of the 472 header bytes of B.
    Bytes cut(whole.begin(), whole.begin() + 4 + 472 + 20 + 100);
    Write(cut);
    EXPECT_EQ(List(), (Listing{{"A", 4}}));
    EXPECT_EQ(Headless_MessageBoxCount(), 0);

    // Each case spoils one field of B's header, given by its offset there. B has no picture, so a
    // picture size of 16 contradicts its flag of 0.
    struct Case {
        const char* what;
        int field;
        int32_t value;
    } cases[] = {
        {"header size", 0, 400},           {"Bloc past the end", 48, 1000},  {"negative Bloc", 48, -5},
        {"picture without flag", 444, 16}, {"flag neither 0 nor 1", 420, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = whole;
        // B starts at 4 + 472 + 20 = 496.
        StoreInt32(&bad[496 + c.field], c.value);
        Write(bad);
        // The count is taken again in each round because the calls after the check may show boxes
        // of their own.
        const int boxes = Headless_MessageBoxCount();
        EXPECT_EQ(List(), (Listing{{"A", 4}}));
        EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
        // Nothing is written on the strength of a damaged header.
        EXPECT_EQ(ObjectBib_DeleteEntry(496), 0);
        EXPECT_EQ(ObjectBib_DeleteImage(496), 0);
        // The comparison covers the whole file, so a refused call that had already changed a byte
        // would be caught.
        EXPECT_EQ(File(), bad);
    }
}

TEST_F(LibraryFileTest, APictureHeaderOfNoBytesIsRemovedWithoutTouchingTheLaterEntries)
{
    ObjectBib_AppendEntry(&Entry("A", 20, 1));
    ObjectBib_AppendEntry(&Entry("B", 20, 2));
    Bytes f = File();
    // The flag claims a picture, but the size in its header is still 0.
    StoreInt32(&f[4 + 420], 1);  // a flag with a picture of 0 bytes
    Write(f);
    ASSERT_EQ(ObjectBib_DeleteImage(4), 1);
    // There are no bytes to take out, so B has to stay at 496 and the file keeps its length.
    EXPECT_EQ(List(), (Listing{{"A", 4}, {"B", 496}}));
    EXPECT_EQ(File().size(), f.size());
}

TEST_F(LibraryFileTest, AMissingLibrarySaysSoAndChangesNothing)
{
    // The folder exists but the file does not, so a routine that created it on demand would be
    // noticed in the folder listing.
    std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s/none.bib", dir.c_str());
    EXPECT_EQ(ObjectBib_FileExists(szLibraryFile), 0);
    EXPECT_EQ(ObjectBib_AppendEntry(&Entry("A", 20, 1)), 0);
    EXPECT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_EQ(FilesInFolder(), std::vector<std::string>{"test.bib"});
}

TEST_F(LibraryFileTest, LoadingTheCurrentEntryMarksItLoadedUntilFreed)
{
    ObjectBib_AppendEntry(&Entry("A", 20, 1));
    // Reading into sLibEntry, the current entry, is what sets the loaded mark.
    ASSERT_EQ(ObjectBib_ReadEntry(&sLibEntry, 4, 0), 1);
    EXPECT_EQ(bLibEntryLoaded, 1);
    ObjectBib_FreeEntry(&sLibEntry);
    EXPECT_EQ(bLibEntryLoaded, 0);
    EXPECT_EQ(sLibEntry.pBloc, nullptr);
    // Offset 496 is the length of the file, so no header is there to read. The call fails and the
    // mark stays off.
    EXPECT_EQ(ObjectBib_ReadEntry(&sLibEntry, 4 + 472 + 20, 0), 0) << "the end of the file";
    EXPECT_EQ(bLibEntryLoaded, 0);
}

}  // namespace
