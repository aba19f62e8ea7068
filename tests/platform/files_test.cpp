// Files through the classic calls: patching a length after writing, cutting
// a file short, exclusive access, searching with patterns, error texts,
// Windows-1252 names with either separator and from the file system's form,
// replacing a file that keeps its permissions, whole-file reads, and pipes,
// sockets and devices, which never hold an open.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/filebytes.h"
#include "platform/winsvc.h"

#include "tests/support/not_files.h"

namespace {

// Gives each test a folder of its own, named after the process and the test, so that fixed file
// names never meet those of another test or a parallel run. Files are mostly prepared with
// standard streams and POSIX calls, then handled through the Windows-style calls, and the outcome
// is often checked with stat or a stream again, so that an error in the layer cannot hide itself.
// Where a call is expected to fail, GetLastError is read before the next platform call, which
// could replace the value. Handles matter across steps as well: an open one can refuse later opens
// and deletions.
class FilesTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        dir_ = ::testing::TempDir() + "files_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(dir_.c_str(), 0700);
    }
    // The quotes pass a temporary folder with spaces to the shell as one argument; the recursive
    // removal also takes the subfolders some tests make.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The name is used as it stands on disk, in UTF-8 and exact case, without the translation the
    // platform calls apply.
    void touch(const std::string& sysName, const std::string& content = "x") const
    {
        // The unnamed stream is flushed and closed when the statement ends, so the next call sees
        // the full content.
        std::ofstream(path(sysName), std::ios::binary) << content;
    }
    std::string dir_;
};

TEST_F(FilesTest, WriteThenSeekBackToPatchLengthThenTruncate)
{
    const std::string file = path("doc.vmw");
    HANDLE h = CreateFile(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD written = 0, zero = 0;
    ASSERT_TRUE(WriteFile(h, "GEOM", 4, &written, nullptr));
    // Four zero bytes hold the place of the length, which is known only after the payload is
    // written.
    ASSERT_TRUE(WriteFile(h, &zero, 4, &written, nullptr));
    const char payload[] = "0123456789";
    // The array has eleven bytes with its terminating zero; ten are written.
    ASSERT_TRUE(WriteFile(h, payload, 10, &written, nullptr));
    EXPECT_EQ(10u, written);

    // Back to the length field, patch it, and on to the end again.
    EXPECT_EQ(4u, SetFilePointer(h, -14, nullptr, FILE_CURRENT));
    // The writes of 4, 4 and 10 bytes left the pointer at 18, and 14 back from there is 4, the
    // start of the length field. Patching it moves the pointer to 8 and leaves the payload as it
    // was.
    const DWORD length = 10;
    ASSERT_TRUE(WriteFile(h, &length, 4, &written, nullptr));
    EXPECT_EQ(18u, SetFilePointer(h, 0, nullptr, FILE_END));
    // Starts at 7 so that the zero below shows the high half was really written.
    DWORD high = 7;
    EXPECT_EQ(18u, GetFileSize(h, &high));
    EXPECT_EQ(0u, high);

    // From 18, a move by -100 would land at -82, before the start of the file, and is refused.
    EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h, -100, nullptr, FILE_CURRENT));
    EXPECT_EQ(ERROR_NEGATIVE_SEEK, GetLastError());

    // Cut the file after the length field.
    EXPECT_EQ(8u, SetFilePointer(h, 8, nullptr, FILE_BEGIN));
    // The file is cut at the current pointer, so the seek to 8 has to come first; the tag and the
    // length stay, the ten payload bytes go.
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(8u, GetFileSize(h, nullptr));
    ASSERT_TRUE(CloseHandle(h));
    // No other handle is opened between the two closes, so the second one meets a value that is no
    // longer in use.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());

    // The first handle shared nothing, so this open depends on its having been closed.
    h = CreateFile(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    char back[16] = {};
    DWORD read = 0;
    // Sixteen bytes are asked for and eight exist: a short read is a success, and only the count
    // tells.
    ASSERT_TRUE(ReadFile(h, back, sizeof back, &read, nullptr));
    EXPECT_EQ(8u, read);
    EXPECT_EQ(0, std::memcmp(back, "GEOM", 4));
    // Copied out bytewise, because the char buffer need not be aligned for a DWORD. The value is
    // still 10 although the payload was cut off: truncating does not touch what lies before the
    // cut.
    DWORD storedLength;
    std::memcpy(&storedLength, back + 4, 4);
    EXPECT_EQ(10u, storedLength);
    ASSERT_TRUE(ReadFile(h, back, sizeof back, &read, nullptr));
    EXPECT_EQ(0u, read) << "at the end, a read succeeds with nothing";
    // The handle was opened for reading only, so the refusal comes at the write.
    EXPECT_FALSE(WriteFile(h, "x", 1, &written, nullptr));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    CloseHandle(h);
}

TEST_F(FilesTest, ExclusiveAccessRefusesOtherOpensAndKeepsTheFile)
{
    const std::string file = path("library.bib");
    touch("library.bib", "ABCD");
    HANDLE owner = CreateFile(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, owner);

    struct Attempt {
        DWORD access, share, creation;
    };
    // The attempts vary access, sharing and creation mode, and none gets through, because the
    // owner opened with a share mode of 0. The last one is the dangerous case: it would empty the
    // file if the sharing check came after the truncation.
    const Attempt attempts[] = {
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING},
        {GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS},
        {GENERIC_WRITE, 0, CREATE_ALWAYS},
    };
    for (const Attempt& a : attempts) {
        EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFile(file.c_str(), a.access, a.share, nullptr, a.creation, 0, nullptr));
        EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
    }
    // Deleting counts as a use the owner has to share, so it is refused with the same error as an
    // open.
    EXPECT_FALSE(DeleteFile(file.c_str()));
    EXPECT_EQ(ERROR_SHARING_VIOLATION, GetLastError());
    EXPECT_EQ(4u, GetFileSize(owner, nullptr)) << "a refused create-always must not empty the file";
    CloseHandle(owner);

    // Shared reading is fine; a writer is refused while a reader does not share writing.
    HANDLE r1 = CreateFile(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE r2 = CreateFile(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, r1);
    EXPECT_NE(INVALID_HANDLE_VALUE, r2);
    // The writer itself allows reading, so the refusal comes from the two readers, whose share
    // mode does not include writing.
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              CreateFile(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    CloseHandle(r1);
    CloseHandle(r2);
    // Succeeds only now that the owner and both readers are closed.
    EXPECT_TRUE(DeleteFile(file.c_str()));
}

TEST_F(FilesTest, FindFirstFileMatchesPatternsWithoutRegardToCase)
{
    touch("tst.flt");
    touch("VMX.FLT");
    touch("Txt.Flt");
    touch("booleen.dll");
    // Holds the extension's letters in its stem, so a match that ignored the position of the dot
    // would wrongly list it under "*.FLT".
    touch("flt.txt");
    touch("caccueil.htm");
    touch("HTMLFINDER.HTM");
    // A folder whose name fits the pattern is listed like a file.
    mkdir(path("sub.flt").c_str(), 0700);

    // The names are compared in order. Matching ignores case, but the result is sorted by byte
    // value, capitals before small letters: "VMX.FLT" comes before "sub.flt". The entries "." and
    // ".." do not appear, not even for "*.*".
    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"*.FLT", {"Txt.Flt", "VMX.FLT", "sub.flt", "tst.flt"}},
        {"*.dll", {"booleen.dll"}},
        {"c*.htm", {"caccueil.htm"}},
        {"?mx.flt", {"VMX.FLT"}},
        {"*.*",
         {"HTMLFINDER.HTM", "Txt.Flt", "VMX.FLT", "booleen.dll", "caccueil.htm", "flt.txt", "sub.flt", "tst.flt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // The program joins folder and pattern with a backslash.
        const std::string pattern = dir_ + "\\" + c.pattern;
        WIN32_FIND_DATA data;
        HANDLE find = FindFirstFile(pattern.c_str(), &data);
        ASSERT_NE(INVALID_HANDLE_VALUE, find);
        std::vector<std::string> found;
        // The first entry arrives with FindFirstFile, so the body has to run before FindNextFile
        // is asked.
        do {
            found.emplace_back(data.cFileName);
        } while (FindNextFile(find, &data));
        // The end of the list is reported as an error and has to be read before FindClose, which
        // could change it.
        EXPECT_EQ(ERROR_NO_MORE_FILES, GetLastError());
        EXPECT_TRUE(FindClose(find));
        EXPECT_EQ(c.names, found);
    }

    WIN32_FIND_DATA data;
    // A path without wildcards yields the entry itself, here a folder, which its attribute tells.
    ASSERT_NE(INVALID_HANDLE_VALUE, FindFirstFile((dir_ + "/sub.flt").c_str(), &data));
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    // An existing folder without a match and a missing folder give different errors, so a caller
    // can tell them apart.
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFile((dir_ + "/*.pal").c_str(), &data));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFile((dir_ + "/missing/*.pal").c_str(), &data));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
}

TEST_F(FilesTest, ProgramNamesAreWindows1252AndUtf8OnDisk)
{
    // "Calque é" with é as the single Windows-1252 byte 0xE9.
    const std::string programName = dir_ + "\\Calque \xE9.txt";
    HANDLE h = CreateFile(programName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    struct stat st;
    // stat takes the raw name, so this shows the byte 0xE9 stored as the pair C3 A9.
    EXPECT_EQ(0, stat((dir_ + "/Calque \xC3\xA9.txt").c_str(), &st)) << "UTF-8 on disk";

    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile((dir_ + "/calque \xC9*").c_str(), &data);  // É folds to é
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    // The name comes back in the program's encoding and in its stored case, not in the case of the
    // pattern.
    EXPECT_STREQ("Calque \xE9.txt", data.cFileName);
    FindClose(find);

    // CREATE_NEW only ever makes a file, so the second attempt through the same name has to fail.
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFile(programName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    EXPECT_EQ(ERROR_FILE_EXISTS, GetLastError());

    const std::string renamed = dir_ + "/Renomm\xE9.txt";
    touch("other.txt");
    // Without a replace flag an existing target is refused, and the source stays in place for the
    // move that follows.
    EXPECT_FALSE(MoveFileEx(programName.c_str(), path("other.txt").c_str(), 0));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, GetLastError());
    EXPECT_TRUE(MoveFileEx(programName.c_str(), renamed.c_str(), 0));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributes(renamed.c_str()));
    // The old name has to be gone as well, or the move would have been a copy.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributes(programName.c_str()));
    EXPECT_TRUE(DeleteFile(renamed.c_str()));
}

TEST_F(FilesTest, AMissingNameIsFoundInItsFolderRegardlessOfCase)
{
    mkdir(path("Sub").c_str(), 0700);
    std::ofstream(path("Sub/probe.flt"), std::ios::binary) << "probe";
    // Folder and file are both spelled in another case than on disk, so each part of the path
    // needs its own search.
    HANDLE h = CreateFile((dir_ + "\\SUB\\PROBE.FLT").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    // Zeroed and longer than the five bytes of content, so that the text read ends in a zero for
    // the string comparison.
    char back[8] = {};
    DWORD read = 0;
    ReadFile(h, back, sizeof back, &read, nullptr);
    CloseHandle(h);
    EXPECT_STREQ(back, "probe");
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributes((dir_ + "/sub/Probe.Flt").c_str()));

    // Rewriting through another case rewrites the one file there is.
    h = CreateFile((dir_ + "/sub/PROBE.flt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    CloseHandle(h);
    struct stat st;
    ASSERT_EQ(0, stat(path("Sub/probe.flt").c_str(), &st));
    // An empty file under the old spelling shows that CREATE_ALWAYS went to the existing file; the
    // next check shows that it made no second one beside it.
    EXPECT_EQ(0, st.st_size);
    EXPECT_NE(0, stat(path("Sub/PROBE.flt").c_str(), &st));

    // Two names that differ only by case: neither is chosen for a third spelling.
    std::ofstream(path("Sub/Probe.flt"), std::ios::binary) << "other";
    // With "probe.flt" and "Probe.flt" both present, picking one could open the wrong file, so the
    // name is reported as not found.
    EXPECT_EQ(INVALID_HANDLE_VALUE, CreateFile((dir_ + "/Sub/PROBE.FLT").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
}

TEST_F(FilesTest, FailuresSetLastErrorWithReadableTexts)
{
    struct Case {
        std::string path;
        DWORD error;
    };
    // A missing file, a missing folder on the way and a folder opened as a file each have their
    // own error.
    const Case cases[] = {
        {path("absent.vmw"), ERROR_FILE_NOT_FOUND},
        {path("no folder\\absent.vmw"), ERROR_PATH_NOT_FOUND},
        {dir_, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(INVALID_HANDLE_VALUE,
                  CreateFile(c.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        // Kept at once, since the calls below may set another value.
        const DWORD error = GetLastError();
        EXPECT_EQ(c.error, error);
        char text[256];
        const DWORD n = FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                                      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), text, sizeof text, nullptr);
        // More than two characters means that there is text before the line end, and it keeps the
        // pointer two before the end inside the buffer.
        ASSERT_GT(n, 2u);
        EXPECT_EQ(std::strlen(text), n);
        EXPECT_STREQ("\r\n", text + n - 2);
    }
    // Four bytes cannot hold the message: the call returns 0 and reports the small buffer, instead
    // of delivering a cut text.
    char tiny[4];
    EXPECT_EQ(0u,
              FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, tiny, sizeof tiny, nullptr));
    EXPECT_EQ(ERROR_INSUFFICIENT_BUFFER, GetLastError());
}

// A named pipe opened for reading held the program in open() until some
// other program wrote to it, for good if none did. Every open now answers at
// once, and the open file tells a regular file from the rest.
TEST_F(FilesTest, APipeOpensWithoutWaitingAndNoRegularFileIsTold)
{
    // The table below relies on the order of this list: first the pipe, then the entry that cannot
    // be opened, then the character device.
    const std::vector<vtest::NotAFile> others = vtest::MakeNotFiles(dir_, "plan", ".vmw");
    touch("plan.vmw");
    struct Case {
        std::string path;
        DWORD access;
        DWORD type;   // FILE_TYPE_UNKNOWN: not opened
        DWORD error;  // when not opened
    };
    const Case cases[] = {
        {path("plan.vmw"), GENERIC_READ, FILE_TYPE_DISK, 0},
        {others[0].path, GENERIC_READ, FILE_TYPE_PIPE, 0},                        // nobody writes: it reads as empty
        {others[0].path, GENERIC_WRITE, FILE_TYPE_UNKNOWN, ERROR_BAD_FILE_TYPE},  // nobody reads it
        {others[1].path, GENERIC_READ, FILE_TYPE_UNKNOWN, ERROR_BAD_FILE_TYPE},
        {others[2].path, GENERIC_READ, FILE_TYPE_CHAR, 0},
    };
    // Set up with the pipe's path and ten seconds before the first open is tried, and in scope
    // until the test ends; an open that waited would otherwise hold the test itself.
    vtest::PipeWatchdog watchdog({others[0].path}, std::chrono::seconds(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.access == GENERIC_READ ? " read" : " write"));
        HANDLE h = CreateFile(c.path.c_str(), c.access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (c.type == FILE_TYPE_UNKNOWN) {
            EXPECT_EQ(INVALID_HANDLE_VALUE, h);
            EXPECT_EQ(c.error, GetLastError());
            continue;
        }
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        EXPECT_EQ(c.type, GetFileType(h));
        char byte;
        // Starts at 1 so that the count of 0 is known to come from the call. The pipe without a
        // writer and the device both answer a read at once, with success and no bytes.
        DWORD read = 1;
        if (c.type != FILE_TYPE_DISK) {
            EXPECT_TRUE(ReadFile(h, &byte, 1, &read, nullptr));
            EXPECT_EQ(0u, read);
        }
        // Closing matters for the next case: writing to the pipe is expected to fail for want of a
        // reader, and a reading handle left open would be one.
        CloseHandle(h);
    }
    // The unknown type is also the answer for a bad handle; the last error tells the reason.
    EXPECT_EQ(FILE_TYPE_UNKNOWN, GetFileType(INVALID_HANDLE_VALUE));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    char text[256];
    EXPECT_GT(FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_BAD_FILE_TYPE, 0, text, sizeof text, nullptr),
              2u);
    EXPECT_NE(nullptr, std::strstr(text, "not a regular file")) << text;
}

TEST_F(FilesTest, ReplacingKeepsThePermissionsAndRefusesAReadOnlyFile)
{
    touch("plan.txt", "old");
    chmod(path("plan.txt").c_str(), 0640);
    touch("new.tmp", "new");
    // The two files get different modes, so the 0640 found afterwards can only come from the file
    // that was replaced.
    chmod(path("new.tmp").c_str(), 0600);
    ASSERT_TRUE(ReplaceFile(path("plan.txt").c_str(), path("new.tmp").c_str(), nullptr, REPLACEFILE_WRITE_THROUGH,
                            nullptr, nullptr));
    struct stat st;
    ASSERT_EQ(0, stat(path("plan.txt").c_str(), &st));
    // The mask removes the file type bits that st_mode also carries.
    EXPECT_EQ(0640u, st.st_mode & 07777);
    EXPECT_NE(0, access(path("new.tmp").c_str(), F_OK)) << "the replacement took the old name";
    std::ifstream in(path("plan.txt"));
    std::string text;
    in >> text;
    EXPECT_EQ("new", text);

    // Read-only is the file's mark, refused as on Windows, even for the administrator.
    chmod(path("plan.txt").c_str(), 0444);
    EXPECT_NE(0u, GetFileAttributes(path("plan.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    touch("newer.tmp", "newer");
    // A POSIX rename over a file asks for write permission on the folder, not on the file, so the
    // read-only mark needs a check of its own.
    EXPECT_FALSE(ReplaceFile(path("plan.txt").c_str(), path("newer.tmp").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    // A refused replacement leaves the new file in place, so its content is not lost.
    EXPECT_EQ(0, access(path("newer.tmp").c_str(), F_OK));
    // ReplaceFile needs a file to replace. For a first save the move below is the way, and it
    // succeeds because the target name is free.
    EXPECT_FALSE(ReplaceFile(path("absent.txt").c_str(), path("newer.tmp").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_TRUE(MoveFileEx(path("newer.tmp").c_str(), path("absent.txt").c_str(), MOVEFILE_WRITE_THROUGH));
}

TEST_F(FilesTest, FileSystemPathsTakeTheirProgramFormOrAreMarkedLossy)
{
    struct Case {
        const char* system;
        const char* program;
        BOOL lossy;
    };
    // Lossy means that the program form does not lead back to the same file. Two Japanese
    // characters of three bytes each become one question mark each. A lone 0xE9 looks unchanged
    // but would go back to disk as C3 A9, and a backslash inside a name would be taken for a
    // separator.
    const Case cases[] = {
        {"/home/a/dossier \xC3\xA9t\xC3\xA9/mon mod\xC3\xA8le \xC3\xBC.vmw",
         "/home/a/dossier \xE9t\xE9/mon mod\xE8le \xFC.vmw", FALSE},
        {"/home/a/plan \xE2\x82\xAC.vmw", "/home/a/plan \x80.vmw", FALSE},  // the euro sign has a byte of its own
        {"/home/a/\xE6\x97\xA5\xE6\x9C\xAC.vmw", "/home/a/??.vmw", TRUE},
        {"/home/a/latin \xE9.vmw", "/home/a/latin \xE9.vmw", TRUE},  // not UTF-8 on disk
        {"/home/a/a\\b.vmw", "/home/a/a\\b.vmw", TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        char buffer[MAX_PATH];
        // Neither TRUE nor FALSE, so a flag the call left alone fails the comparison.
        BOOL lossy = 2;
        EXPECT_EQ(std::strlen(c.program), Platform_ProgramPath(c.system, buffer, sizeof buffer, &lossy));
        EXPECT_STREQ(c.program, buffer);
        EXPECT_EQ(c.lossy, lossy);
    }
    char tiny[4];
    // Nine characters and the zero make 10, whereas a call that fits returns the length without
    // the zero. The null shows that the flag is optional.
    EXPECT_EQ(10u, Platform_ProgramPath("/tmp/abcd", tiny, sizeof tiny, nullptr)) << "the size needed, with the zero";
}

// The whole-file reader the palette, point-of-view, bitmap and settings
// readers share: chunks joined in order, a file too large or one that fails
// part-way (a folder opens but cannot be read) told apart from a short one.
TEST_F(FilesTest, WholeFileReadsJoinChunksAndTellFailuresFromShortFiles)
{
    // Three blocks of 65536 bytes and a tail of 17, so the content spans several full blocks and
    // ends in a partial one.
    std::string big(3 * 65536 + 17, '\0');
    // The term i * 7 repeats every 256 bytes and would make all blocks alike. Adding the block
    // number shifts each by one: byte 0 is 0, byte 65536 is 1, so swapped or repeated blocks show.
    for (size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<char>(i * 7 + i / 65536);
    touch("empty", "");
    touch("small", "VMPL");
    touch("big", big);
    mkdir(path("folder").c_str(), 0700);
    struct Case {
        const char* name;
        size_t limit;
        int result;
        std::string content;
    };
    // The limit is inclusive: four bytes pass a limit of 4 and fail one of 3. A file over the
    // limit gives no partial content.
    const Case cases[] = {
        {"missing", SIZE_MAX, FILEBYTES_CANNOT_OPEN, ""},
        {"empty", SIZE_MAX, FILEBYTES_READ, ""},
        {"small", SIZE_MAX, FILEBYTES_READ, "VMPL"},
        {"small", 4, FILEBYTES_READ, "VMPL"},
        {"small", 3, FILEBYTES_TOO_LARGE, ""},
        {"big", SIZE_MAX, FILEBYTES_READ, big},
        {"big", big.size(), FILEBYTES_READ, big},
        {"big", 65536 + 1, FILEBYTES_TOO_LARGE, ""},
        {"folder", SIZE_MAX, FILEBYTES_READ_ERROR, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
        // Starts with stale bytes, so the reader has to replace the content on success and leave
        // the vector empty on each failure.
        std::vector<uint8_t> bytes = {1, 2, 3};
        EXPECT_EQ(c.result, FileBytes_Read(path(c.name).c_str(), &bytes, c.limit));
        EXPECT_EQ(c.content, std::string(bytes.begin(), bytes.end()));
    }
}

}  // namespace
