// Plug-in discovery against a folder of small test plug-ins: which records
// reach which table, how broken libraries and records are left out, which
// library wins an operation, and that every library is unloaded once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "shell/plugin.h"

#include "tests/support/headless_fixture.h"

namespace {

int Call(const PluginRecord& r) { return reinterpret_cast<PluginFileProc>(reinterpret_cast<void*>(r.pEntry))("x"); }

class PlugInTest : public vtest::HeadlessTest {
  protected:
    void TearDown() override
    {
        Init_FreePlugIns();
        HeadlessTest::TearDown();
    }
};

TEST(PlugInRecord, StoredLayoutIsFixedAndTextsAlwaysEnd)
{
    unsigned char bytes[PLUGIN_RECORD_SIZE];
    const std::string longName(120, 'N');
    PluginRecord_Store(bytes, longName.c_str(), "Texte", "TXT", 0x01020304);
    EXPECT_EQ(0, std::memcmp(bytes + 88, "Texte", 6));
    EXPECT_EQ(0, std::memcmp(bytes + 168, "TXT", 4));
    const unsigned char kind[4] = {4, 3, 2, 1};
    EXPECT_EQ(0, std::memcmp(bytes + 248, kind, 4));
    EXPECT_EQ(0, bytes[4 + 79]) << "a long name is cut inside its field";

    std::memset(bytes + PLUGIN_OFF_EXTENSION, 'E', PLUGIN_NAME_LEN);  // no terminating zero
    PluginRecord r;
    PluginRecord_Load(bytes, &r);
    EXPECT_EQ(std::string(79, 'N'), r.szEntryName);
    EXPECT_EQ(std::string(79, 'E'), r.szExtension);
    EXPECT_EQ(0x01020304, r.iKind);
}

TEST_F(PlugInTest, FiltersFillTheTablesWithUsableRecordsOnly)
{
    ASSERT_EQ(1, Init_LoadPlugInsFrom(VELMORA_SHELL_PLUGIN_DIR));

    // Readers and recognisers stay paired across filters; a pair whose
    // recogniser names no export is dropped whole; kind 7 is ignored.
    struct Expect {
        const char* description;
        const char* extension;
        int read, accept;
    };
    const Expect readers[] = {{"Texte", "TXT", 11, 12}, {"Triplets XYZ", "GEO", 21, 22}, {"NatifMac", "MAC", 32, 33}};
    ASSERT_EQ(3, iNbFilterRead);
    ASSERT_EQ(3, iNbFilterAccept);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(readers[i].description, pFilterRead[i].szDescription);
        EXPECT_STREQ(readers[i].extension, pFilterRead[i].szExtension);
        EXPECT_EQ(readers[i].read, Call(pFilterRead[i]));
        EXPECT_EQ(readers[i].accept, Call(pFilterAccept[i]));
        EXPECT_EQ(pFilterRead[i].hModule, pFilterAccept[i].hModule);
    }
    EXPECT_EQ(GetModuleHandle("alpha.flt"), pFilterRead[0].hModule);
    EXPECT_EQ(GetModuleHandle("beta.flt"), pFilterRead[2].hModule);

    // The writer naming a missing export is left out; an unterminated
    // description is cut at its field.
    ASSERT_EQ(2, iNbFilterWrite);
    EXPECT_EQ(13, Call(pFilterWrite[0]));
    EXPECT_EQ(14, Call(pFilterWrite[1]));
    EXPECT_EQ(std::string(79, 'D'), pFilterWrite[1].szDescription);

    // No entry, no records, or an absurd count: unloaded again.
    for (const char* gone : {"empty.flt", "noentry.flt", "huge.flt", "plain.dll"})
        EXPECT_EQ(nullptr, GetModuleHandle(gone)) << gone;
}

TEST_F(PlugInTest, FirstLibraryOfferingAnOperationWins)
{
    Init_LoadPlugInsFrom(VELMORA_SHELL_PLUGIN_DIR);
    ASSERT_EQ(4, iNbExtension) << "the unknown operation 999 is dropped";
    std::vector<int> kinds;
    for (int i = 0; i < iNbExtension; i++)
        kinds.push_back(pExtension[i].iKind);
    EXPECT_EQ((std::vector<int>{451, 453, 453, 452}), kinds);

    const PluginRecord* boolean = PlugIn_FindOperation(PLUGIN_OP_BOOLEAN);
    ASSERT_NE(nullptr, boolean);
    EXPECT_EQ(GetModuleHandle("ext1.dll"), boolean->hModule);
    EXPECT_EQ(102, reinterpret_cast<PluginBooleanProc>(reinterpret_cast<void*>(boolean->pEntry))(2, 0, 0, 0, 0, 494));

    const PluginRecord* measure = PlugIn_FindOperation(PLUGIN_OP_MEASURE);
    ASSERT_NE(nullptr, measure);
    float volume = 0, second = 0, centre[3] = {};
    EXPECT_EQ(1, reinterpret_cast<PluginMeasureProc>(reinterpret_cast<void*>(measure->pEntry))(0, 0, &volume, &second,
                                                                                               centre));
    EXPECT_EQ(8.0f, volume);
    EXPECT_EQ(nullptr, PlugIn_FindOperation(454));
}

TEST_F(PlugInTest, FreeUnloadsEachLibraryOnceAndLeavesOtherUsersTheirs)
{
    // Someone else holds this library: the scan must not take it from them.
    HMODULE mine = LoadLibrary(VELMORA_SHELL_PLUGIN_DIR "/plain.dll");
    ASSERT_NE(nullptr, mine);

    Init_LoadPlugInsFrom(VELMORA_SHELL_PLUGIN_DIR);
    Init_LoadPlugInsFrom(VELMORA_SHELL_PLUGIN_DIR);  // a second scan replaces the first
    EXPECT_EQ(3, iNbFilterRead);
    EXPECT_EQ(4, iNbExtension);

    Init_FreePlugIns();
    EXPECT_EQ(nullptr, pFilterRead);
    EXPECT_EQ(nullptr, pExtension);
    EXPECT_EQ(0, iNbFilterRead + iNbFilterWrite + iNbFilterAccept + iNbExtension);
    for (const char* gone : {"alpha.flt", "beta.flt", "ext1.dll", "ext2.dll"})
        EXPECT_EQ(nullptr, GetModuleHandle(gone)) << gone;
    EXPECT_NE(nullptr, GetProcAddress(mine, "NotAPlugIn"));
    FreeLibrary(mine);
}

TEST_F(PlugInTest, AFolderWithoutPlugInsLeavesTheTablesEmpty)
{
    std::string empty = ::testing::TempDir() + "noplugins_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(empty.data()));
    EXPECT_EQ(1, Init_LoadPlugInsFrom(empty.c_str()));
    rmdir(empty.c_str());
    EXPECT_EQ(0, iNbFilterRead + iNbFilterWrite + iNbFilterAccept + iNbExtension);
    EXPECT_EQ(nullptr, PlugIn_FindOperation(PLUGIN_OP_BOOLEAN));
}

}  // namespace
