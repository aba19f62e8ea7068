// Plug-in loading: the test plug-in "tst.flt" of the program folder is found
// by pattern, loaded, binds to this program's exports, reads its own
// resources and version block; entries are found by name and only in the
// module asked.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/winctrl.h"
#include "platform/winsvc.h"

// Loads the real test plug-in through the Windows-style module calls and checks what its handle,
// its entries and its version block answer. The function exported here belongs to the other
// direction of the binding; C linkage keeps its name unmangled, so that a lookup by plain name can
// find it. The load count of the plug-in is shared by the whole process: a test that left one load
// behind would break the checks that expect a null module handle, so loads and frees have to
// balance.
extern "C" VAPI int TestHost_Square(int value) { return value * value; }

namespace {

const std::string kProgramDir = VELMORA_PROGRAM_DIR;
const std::string kPlugin = kProgramDir + "/tst.flt";

using EntryPoint = int (*)(unsigned char*, int);
using RunEntry = int (*)(char*, int);

// Entries are declared the same way on both sides; the cast goes through void*.
template <class F> F entryAs(FARPROC p) { return reinterpret_cast<F>(reinterpret_cast<void*>(p)); }

TEST(Dll, PluginIsFoundLoadedAndBindsBothWays)
{
    // The host's discovery: "<program folder>\*.FLT", then load by full path.
    WIN32_FIND_DATA data;
    // The pattern is in upper case and uses a backslash, while the file is "tst.flt", so discovery
    // depends on case folding and on both separators being accepted.
    HANDLE find = FindFirstFile((kProgramDir + "\\*.FLT").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, find);
    bool found = false;
    do {
        // An earlier hit is kept while the search runs on, so neither the order of the entries nor
        // other plug-ins in the folder matter.
        found = found || std::strcmp(data.cFileName, "tst.flt") == 0;
    } while (FindNextFile(find, &data));
    FindClose(find);
    ASSERT_TRUE(found);

    HMODULE module = LoadLibrary((kProgramDir + "\\tst.flt").c_str());
    ASSERT_NE(nullptr, module) << GetLastError();
    auto entry = entryAs<EntryPoint>(GetProcAddress(module, "MainEntryPoint"));
    ASSERT_NE(nullptr, entry);
    ASSERT_EQ(1, entry(nullptr, 0));
    // The filler is non-zero on purpose: the name read at offset 4 ends properly only if the
    // plug-in writes the terminating zero itself.
    std::vector<unsigned char> record(252, 0xCC);
    entry(record.data(), 1);
    const char* entryName = reinterpret_cast<const char*>(record.data() + 4);
    EXPECT_STREQ("TstPlugin_Run", entryName);

    // The name still points into the record, so the record has to outlive this lookup.
    auto run = entryAs<RunEntry>(GetProcAddress(module, entryName));
    ASSERT_NE(nullptr, run);
    char out[64] = {};
    ASSERT_EQ(1, run(out, sizeof out));
    EXPECT_STREQ("49:Greffon d'essai", out);  // the host's export, then the plug-in's own string

    // The host's module handle for the plug-in is the one resources use.
    EXPECT_EQ(module, Resources_ModuleOfAddress(reinterpret_cast<const void*>(run)));
    // A loaded module is found by its bare file name, in any case, and also without the extension.
    EXPECT_EQ(module, GetModuleHandle("TST.FLT"));
    EXPECT_EQ(module, GetModuleHandle("tst"));
    char path[1024];
    // Loaded with a backslash, the module reports its path with the forward slash of kPlugin.
    ASSERT_GT(GetModuleFileName(module, path, sizeof path), 0u);
    EXPECT_EQ(kPlugin, path);

    // One load, one free: the module is then gone by name, and the entry pointers taken from it
    // must not be called any more.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(nullptr, GetModuleHandle("tst.flt"));
}

TEST(Dll, EntriesAreFoundByNameInTheModuleAskedOnly)
{
    HMODULE module = LoadLibrary(kPlugin.c_str());
    ASSERT_NE(nullptr, module);
    struct Case {
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"MainEntryPoint", true},   {"mainentrypoint", false},  // names are exact
        {"TestHost_Square", false},                             // the host's, not the plug-in's
        {"malloc", false},                                      // a dependency's
        {"Absent", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, GetProcAddress(module, c.name) != nullptr);
        if (!c.found) {
            // Read straight after the failed lookup, before another call can replace the error.
            EXPECT_EQ(ERROR_PROC_NOT_FOUND, GetLastError());
        }
    }
    // MAKEINTRESOURCE packs the number 1 into the pointer itself, so the lookup has to recognise
    // it instead of reading a string at that address.
    EXPECT_EQ(nullptr, GetProcAddress(module, MAKEINTRESOURCE(1))) << "no ordinals";
    // A null name stands for the running program, where the export refused above is found at its
    // own address.
    EXPECT_EQ(reinterpret_cast<void*>(&TestHost_Square),
              reinterpret_cast<void*>(GetProcAddress(GetModuleHandle(nullptr), "TestHost_Square")));

    // Loading twice counts: the plug-in stays until the last FreeLibrary.
    EXPECT_EQ(module, LoadLibrary(kPlugin.c_str()));
    // Two loads are open here. The first free leaves one, so the name is still found; the second
    // leaves none, and the third has nothing to release and fails.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(module, GetModuleHandle("tst.flt"));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(FreeLibrary(module));
}

TEST(Dll, LibraryNamesAreFoundRegardlessOfCase)
{
    // Both spellings differ from the name on disk in stem and extension, the second in the
    // separator too. Each round frees its module, so the second load starts afresh.
    for (const std::string& name : {kProgramDir + "/Tst.FLT", kProgramDir + "\\TST.flt"}) {
        HMODULE module = LoadLibrary(name.c_str());
        ASSERT_NE(nullptr, module) << name;
        EXPECT_EQ(module, GetModuleHandle("tst.flt")) << name;
        EXPECT_TRUE(FreeLibrary(module));
    }
}

TEST(Dll, FilesThatAreNoLibrariesFailCleanly)
{
    const std::string fake = ::testing::TempDir() + "notalib_" + std::to_string(getpid()) + ".dll";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // load is tried.
    std::ofstream(fake) << "this is text";
    EXPECT_EQ(nullptr, LoadLibrary(fake.c_str()));
    EXPECT_EQ(ERROR_BAD_FORMAT, GetLastError());
    std::remove(fake.c_str());
    EXPECT_EQ(nullptr, LoadLibrary((kProgramDir + "/absent.dll").c_str()));
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
}

TEST(Dll, VersionInformationOfAPluginFile)
{
    // Starts at 1 so that the zero expected below proves that the call wrote it.
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSize(kPlugin.c_str(), &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(0u, handle);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfo(kPlugin.c_str(), 0, size, block.data()));

    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"\\StringFileInfo\\040c04b0\\ProductName", "Greffon Essai"},
        {"\\StringFileInfo\\040c04b0\\InternalName", "tst"},
        {"\\StringFileInfo\\040c04b0\\ProductVersion", "5.2"},
        {"\\StringFileInfo\\040c04b0\\PrivateBuild", "000903"},
        {"\\StringFileInfo\\040c04b0\\Comments", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        LPVOID text = nullptr;
        UINT length = 0;
        const BOOL ok = VerQueryValue(block.data(), c.key, &text, &length);
        // A null value marks a key that must be absent; the text pointer is then not read.
        if (!c.value) {
            EXPECT_FALSE(ok);
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_STREQ(c.value, static_cast<const char*>(text));
        // The length counts the terminating zero: "tst" gives 4.
        EXPECT_EQ(std::strlen(c.value) + 1, length);
    }
    LPVOID fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValue(block.data(), "\\", &fixed, &length));
    ASSERT_EQ(sizeof(VS_FIXEDFILEINFO), length);
    EXPECT_EQ(0x00010002u, static_cast<VS_FIXEDFILEINFO*>(fixed)->dwFileVersionMS);
    EXPECT_EQ(0x00030004u, static_cast<VS_FIXEDFILEINFO*>(fixed)->dwFileVersionLS);

    // A buffer one byte short is refused, not filled with a truncated block.
    std::vector<BYTE> small(size - 1);
    EXPECT_FALSE(GetFileVersionInfo(kPlugin.c_str(), 0, size - 1, small.data()));
    EXPECT_EQ(nullptr, GetModuleHandle("tst.flt")) << "a file read for its version is not kept loaded";
}

}  // namespace
