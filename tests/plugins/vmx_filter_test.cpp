// The Macintosh-document filter "vmx.flt" loaded as the host loads it: its
// records and start-up, the conversions, documents and resource forks written
// byte by byte from their layouts read into the model, the analysis report,
// and the refusal of damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/combinaison.h"
#include "model/metrics.h"
#include "model/object.h"

#include "views/cancel.h"
#include "views/pal.h"

#include "shell/plugin.h"

#include "tests/model/core_fixture.h"
#include "tests/plugins/vmx_fixture.h"

namespace {

using namespace vmxfixture;

using Entry = int (*)(const char*);
using MainEntry = int (*)(unsigned char*, int);

// Each test starts from an emptied global model, builds file bytes with the fixture helpers,
// writes them to a scratch directory and calls a plug-in export looked up by name. Results come
// back through shared state: the layer, palette, view and combination tables, pCurPov, the unit
// code and the text of the report console. Because that state outlives a single call, a test that
// reads again has to clear whatever an earlier read may have left there. Expected values are
// exact, so they change together with the sample document and sample resources that supply them.
std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Holds the loaded plug-in and the scratch directory for one test. The helpers split into writers
// that make input files, a caller for exports, and checkers that compare the global model with the
// sample's known content.
class VmxFilterTest : public coretest::ModelTest {
  protected:
    // The model must be set up before any read, because the reader writes straight into these
    // globals. If the library fails to load, the assertion skips the test body, but TearDown still
    // runs, which is why it checks the handles it releases.
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        EmptyDocument();
        hPalette = Palette_EmptyPalette();
        // Zeroed first so that fields the defaults leave alone are known too. pCurPov has to point
        // at a live view, since a read stores the document's background colour in it.
        povPers = Pov{};
        Pov_SetDefaults(&povPers);
        pCurPov = &povPers;
        // The 400 here is checked later: a stored view without a window rectangle takes the
        // drawing window's, so its right edge must be 400.
        rectDrawWin = RECT{0, 0, 400, 300};
        iWorldUnitCode = 0;
        module_ = LoadLibrary(VELMORA_PROGRAM_DIR "/vmx.flt");
        ASSERT_NE(module_, nullptr);
        // The process id and the test name together keep tests that run in parallel from
        // overwriting each other's Maison.vmx and Maison.RFK.
        dir_ =
            std::filesystem::temp_directory_path() / ("vmxflt-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        // With an error code the removal reports failure instead of throwing, so a leftover
        // directory cannot stop the rest of the clean-up.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        if (module_)
            FreeLibrary(module_);
        Pov_FreeAll();
        Pal_FreeAll();
        Combinaison_FreeAll();
        if (hPalette)
            DeleteObject(hPalette);
        // Cleared so that no later test finds a handle to a deleted palette in the global.
        hPalette = nullptr;
        coretest::ModelTest::TearDown();
    }

    // Looks up an export and casts it to the signature the test names; nothing checks that
    // signature against the plug-in, so the two must be kept in step by hand. EXPECT is used
    // because ASSERT cannot return from a function that yields a value.
    template <typename F> F Get(const char* name)
    {
        auto entry = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        EXPECT_NE(entry, nullptr) << name;
        return entry;
    }
    // For exports that take just a path. The tests read 1 as accepted or loaded and 0 as refused.
    int Call(const char* name, const std::string& path) { return Get<Entry>(name)(path.c_str()); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir_ / name).string();
        // Binary mode keeps bytes such as 0x0A as they are. The stream is a temporary, so it is
        // flushed and closed at the end of this statement, before the path reaches a reader.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A bare document and, unless `fork` is empty, its companion file.
    std::string WriteBare(const std::string& doc, const std::string& fork)
    {
        // The companion shares the base name Maison and the directory. An empty fork writes
        // nothing but also deletes nothing, so a test that needs no companion must not have
        // written one earlier.
        if (!fork.empty())
            Write("Maison.RFK", fork);
        return Write("Maison.vmx", doc);
    }

    // Rebuilds the layer table and leaves layer 0 in it. It calls layer functions only: palettes,
    // views, combinations and iWorldUnitCode are left for the caller to reset.
    static void EmptyDocument()
    {
        Layer_FreeTable();
        ASSERT_EQ(Layer_InitTable(), 1);
        Layer_DeleteAll();
        ASSERT_NE(Layer_GetPtr(0), nullptr);
    }

    // The report console's text, or "" when no console is open.
    static std::string ConsoleText()
    {
        HWND console = FindWindow("VelmoraVmxConsole", nullptr);
        if (!console)
            return "";
        // The reported length leaves out the terminator, so one byte is added for it; the resize
        // that follows cuts the string to the count really copied, which drops it again.
        std::string text(static_cast<size_t>(SendMessage(console, WM_GETTEXTLENGTH, 0, 0)) + 1, '\0');
        text.resize(
            static_cast<size_t>(SendMessage(console, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
        return text;
    }

    // The model holds what the host hands a reader and nothing of the file.
    static void ExpectUntouched(int palettes, int povs)
    {
        // One layer, not zero: layer 0, as EmptyDocument left it.
        EXPECT_EQ(iNbLayer, 1);
        ASSERT_NE(Layer_GetPtr(0), nullptr);
        EXPECT_EQ(Layer_GetPtr(0)->iNbNode, 0);
        EXPECT_EQ(Layer_GetPtr(0)->iNbVector, 0);
        EXPECT_EQ(Layer_GetPtr(0)->iNbFacet, 0);
        EXPECT_EQ(Layer_GetPtr(0)->iNbObject, 0);
        EXPECT_EQ(iNbPalette, palettes);
        EXPECT_EQ(iNbPov, povs);
        EXPECT_EQ(iNbCombinaison, 0);
        // Holds only if the caller set the unit to 0 before reading, because the sample document
        // is in feet and a completed read changes it.
        EXPECT_EQ(iWorldUnitCode, 0);
    }

    static std::vector<int> Nodes(const Object& o) { return std::vector<int>(o.pNode, o.pNode + o.iNbNode); }

    // Compares floats exactly, which works because the sample's coordinates, such as 0.5 and -1,
    // have exact binary forms. The trace adds the node index to a failure.
    static void ExpectNode(const Layer* l, int i, float x, float y, float z)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(l->pNode[i].x, x);
        EXPECT_EQ(l->pNode[i].y, y);
        EXPECT_EQ(l->pNode[i].z, z);
    }

    // The geometry of the sample document, as every form of it must read.
    void ExpectSampleGeometry()
    {
        // The table counts two layers although the second is number 3: layers are looked up by
        // number, not by position.
        ASSERT_EQ(iNbLayer, 2);
        const Layer* l0 = Layer_GetPtr(0);
        const Layer* l3 = Layer_GetPtr(3);
        ASSERT_NE(l0, nullptr);
        ASSERT_NE(l3, nullptr);
        ASSERT_EQ(l0->iNbNode, 4);
        ExpectNode(l0, 1, 1.0f, 0.0f, 0.0f);
        ExpectNode(l0, 3, 0.0f, 1.0f, 0.5f);
        ASSERT_EQ(l0->iNbVector, 4);
        // Links are expected with the lower node first and in ascending order.
        const int pairs[4][2] = {{0, 1}, {0, 3}, {1, 2}, {2, 3}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(l0->pVector[i].a, pairs[i][0]) << i;
            EXPECT_EQ(l0->pVector[i].b, pairs[i][1]) << i;
        }
        ASSERT_EQ(l0->iNbFacet, 2);
        EXPECT_EQ(l0->pFacet[0].iColor, 5);
        EXPECT_EQ(NodeCycle(l0, 0), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_FALSE(l0->pFacet[0].uFlags & FACET_TRANSPARENT);
        EXPECT_EQ(l0->pFacet[1].iColor, 7);
        EXPECT_EQ(NodeCycle(l0, 1), (std::vector<int>{0, 1, 2}));
        EXPECT_TRUE(l0->pFacet[1].uFlags & FACET_TRANSPARENT);
        // The curve becomes an open spline; the empty object is left out.
        ASSERT_EQ(l0->iNbObject, 2);
        // The spline made from the curve comes first, so the document's own objects start at index
        // 1.
        EXPECT_STREQ(l0->pObject[0].szName, "Spline");
        EXPECT_EQ(l0->pObject[0].iType, OBJECT_TYPE_SPN);
        EXPECT_EQ(Nodes(l0->pObject[0]), (std::vector<int>{0, 2}));
        EXPECT_STREQ(l0->pObject[1].szName, "Bo\xEEte");
        EXPECT_EQ(l0->pObject[1].iType, OBJECT_TYPE_NONE);
        EXPECT_EQ(Nodes(l0->pObject[1]), (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(l0->iColor, 2);  // red of the palette
        EXPECT_EQ(l0->iScreenWidth, 3);

        ASSERT_EQ(l3->iNbNode, 5);
        ExpectNode(l3, 0, -1.0f, 0.0f, 0.0f);
        ExpectNode(l3, 2, 3.0f, 2.0f, 0.0f);
        ExpectNode(l3, 3, 0.5f, 3.0f, 0.0f);
        EXPECT_EQ(l3->iNbVector, 0);
        ASSERT_EQ(l3->iNbFacet, 1);
        EXPECT_EQ(NodeCycle(l3, 0), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(l3->pFacet[0].iColor, 9);
        EXPECT_EQ(l3->iColor, 4);  // blue: the first block's background was converted last
        EXPECT_EQ(l3->iScreenWidth, 1);
        EXPECT_EQ(pCurPov->iBackColor1, 0);  // the last block's background, black
        EXPECT_EQ(iWorldUnitCode, UNIT_FOOT);
    }

    // Checks what comes from the resource fork: layer names and tiles, the palette, the views and
    // the combinations. The layers must already exist, so ExpectSampleGeometry runs first and its
    // result decides whether these pointers can be followed.
    void ExpectSampleResources()
    {
        EXPECT_STREQ(Layer_GetPtr(0)->szName, "Sol");
        EXPECT_STREQ(Layer_GetPtr(3)->szName, "\xE9tage 1");
        EXPECT_EQ(Layer_GetPtr(0)->iTileX, 52);
        EXPECT_EQ(Layer_GetPtr(0)->iTileY, -20);
        EXPECT_EQ(Layer_GetPtr(3)->iTileX, 82);
        EXPECT_EQ(Layer_GetPtr(3)->iTileY, -40);

        ASSERT_EQ(iNbPalette, 1);
        EXPECT_STREQ(pPalette[0].szName, "Chaud");
        EXPECT_EQ(pPalette[0].iSize, 48);
        PALETTEENTRY e[2];
        // Asserted before the colours are compared, since the array is uninitialised until both
        // entries have been copied.
        ASSERT_EQ(GetPaletteEntries(pPalette[0].hPal, 0, 2, e), 2u);
        EXPECT_EQ((std::vector<int>{e[0].peRed, e[0].peGreen, e[0].peBlue}), (std::vector<int>{255, 128, 0}));
        EXPECT_EQ((std::vector<int>{e[1].peRed, e[1].peGreen, e[1].peBlue}), (std::vector<int>{0, 0, 255}));

        ASSERT_EQ(iNbPov, 2);
        const Pov& v = pPov[0];
        EXPECT_EQ(v.iSize, 364);
        EXPECT_STREQ(v.szName, "Vue \xE9");
        EXPECT_EQ((std::vector<float>{v.flTarget[0], v.flTarget[1], v.flTarget[2]}),
                  (std::vector<float>{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(v.flScreenDistance, 0.5f);
        EXPECT_EQ(v.flDistance, 3.0f);
        EXPECT_EQ(v.flEye[0], -1.0f);
        EXPECT_EQ(v.flCosRoll, 1.0f);
        EXPECT_EQ(v.flHalfAngleH, 60.0f);  // no field of view stored
        EXPECT_EQ(v.iViewKind, 7);
        EXPECT_EQ(v.iRenderMode, 3);
        EXPECT_EQ(v.iBackgroundKind, 2);
        EXPECT_EQ(v.iBackColor1, 12);
        EXPECT_EQ(v.iPalette, 0);
        EXPECT_EQ(v.uFlags, 0x1603u);
        EXPECT_EQ(v.iLayerMode, 505);
        EXPECT_EQ(v.iWindowMode, 324);
        EXPECT_EQ((std::vector<LONG>{v.rectWindow.left, v.rectWindow.top, v.rectWindow.right, v.rectWindow.bottom}),
                  (std::vector<LONG>{0, 0, 640, 480}));
        ASSERT_EQ(v.iNbLayer, 3);
        // Layer 33 is not in the document, yet the view keeps its number in the list.
        EXPECT_EQ((std::vector<int>(v.pLayerList, v.pLayerList + 3)), (std::vector<int>{0, 3, 33}));
        const Pov& w = pPov[1];
        EXPECT_EQ(w.flHalfAngleH, 2.0f);
        EXPECT_EQ(w.flHalfAngleV, 1.0f);
        EXPECT_EQ(w.iViewKind, 4);
        EXPECT_EQ(w.iRenderMode, 0);
        EXPECT_EQ(w.uFlags, 0x2u);
        EXPECT_EQ(w.rectWindow.right, 400);  // none stored: the drawing window's
        EXPECT_EQ(w.iNbLayer, 0);

        ASSERT_EQ(iNbCombinaison, 2);
        // The literal is split because a hex escape takes in every hex digit that follows;
        // unsplit, the letters a, d and e would become part of the escape.
        EXPECT_STREQ(pCombinaison[0].szName, "Fa\xE7"
                                             "ades");
        EXPECT_EQ(pCombinaison[0].iLayerMode, 505);
        EXPECT_EQ((std::vector<int>(pCombinaison[0].pLayerNum, pCombinaison[0].pLayerNum + pCombinaison[0].iNbLayer)),
                  (std::vector<int>{0, 3}));
        EXPECT_STREQ(pCombinaison[1].szName, "Toit");
        // Neither 33 nor 95 is a layer of the document; combinations keep the numbers as stored.
        // The highest number that three 32-bit layer masks can express is 95.
        EXPECT_EQ((std::vector<int>(pCombinaison[1].pLayerNum, pCombinaison[1].pLayerNum + pCombinaison[1].iNbLayer)),
                  (std::vector<int>{33, 95}));
    }

    // Stays null when loading fails, and TearDown tests it before freeing.
    HMODULE module_ = nullptr;
    std::filesystem::path dir_;
};

TEST_F(VmxFilterTest, ConvertsMacintoshNumbersAndNames)
{
    auto ffp = Get<float (*)(uint32_t)>("KVX_FfpToFloat");
    // The upper 24 bits are a fraction, bit 7 is the sign and the low seven bits are the exponent
    // plus 64. For 0xC0000042 that gives 0.75 times 2 to the power 2, or 3; for 0xA0000044 it
    // gives 0.625 times 16, or 10. In 0x800000C1 the sign bit turns 0.5 times 2 into -1. All zero
    // bits mean 0.
    const struct {
        uint32_t bits;
        float value;
    } numbers[] = {{0x80000041, 1.0f}, {0x800000C1, -1.0f}, {0xC0000042, 3.0f},
                   {0x80000040, 0.5f}, {0, 0.0f},           {0xA0000044, 10.0f}};
    for (const auto& n : numbers)
        EXPECT_EQ(ffp(n.bits), n.value) << std::hex << n.bits;

    auto macToWin = Get<void (*)(char*)>("KVX_MacToWin");
    // Converted in place, one byte for one byte: 0x8E is e acute on the Macintosh and 0xE9 on
    // Windows, 0x80 is A diaeresis and becomes 0xC4.
    char name[] = "\x8E\x80\xA7 Sol";
    macToWin(name);
    EXPECT_STREQ(name, "\xE9\xC4\xA7 Sol");  // only the accented letters change

    auto toC = Get<int (*)(const unsigned char*, char*)>("KVX_LenStrToCStr");
    auto toLen = Get<void (*)(const char*, unsigned char*)>("KVX_CStrToLenStr");
    char out[256];
    // The length byte claims 200 characters where two follow. No buffer size is passed, so the
    // claim itself must be turned down, with 0 returned and an empty string written.
    const unsigned char tooLong[] = {200, 'a', 'b'};
    EXPECT_EQ(toC(tooLong, out), 0);
    EXPECT_STREQ(out, "");
    unsigned char inPlace[16] = "Mur";
    // Source and target are the same buffer, so the text has to move up one byte before the length
    // goes in front; storing the length first would destroy the M.
    toLen(reinterpret_cast<const char*>(inPlace), inPlace);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(inPlace), 4), "\x03Mur");
    EXPECT_EQ(toC(inPlace, out), 3);
    EXPECT_STREQ(out, "Mur");

    auto round = Get<int (*)(float)>("KVX_Round");
    // Halves go away from zero on both sides, where a plain floor of x + 0.5 would turn -2.5 into
    // -2.
    EXPECT_EQ(round(2.5f), 3);
    EXPECT_EQ(round(-2.5f), -3);
    EXPECT_EQ(round(127.49f), 127);
}

TEST_F(VmxFilterTest, HostFindsTheReaderWithItsRecogniser)
{
    auto main = Get<MainEntry>("MainEntryPoint");
    // Without a buffer the entry point answers how many records it has, so a host can size its
    // array before the second call.
    EXPECT_EQ(main(nullptr, 0), 2);
    // Room for two records of 252 bytes, filled with a marker, while the call admits one. The
    // marker still standing at byte 252 shows that the second record was not begun.
    std::vector<unsigned char> one(2 * 252, 0xAB);
    EXPECT_EQ(main(one.data(), 1), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(one.data() + 4), "KVX_Read");
    EXPECT_STREQ(reinterpret_cast<const char*>(one.data() + 88), "NatifMac");
    EXPECT_STREQ(reinterpret_cast<const char*>(one.data() + 168), "VMX");
    EXPECT_EQ(one[252], 0xAB);

    // Now the same through the host's own scan of the directory, which fills the filter tables.
    Init_LoadPlugInsFrom(VELMORA_PROGRAM_DIR);
    int found = -1;
    for (int i = 0; i < iNbFilterRead; ++i)
        if (std::strcmp(pFilterRead[i].szEntryName, "KVX_Read") == 0)
            found = i;
    ASSERT_GE(found, 0);
    // Reader and recogniser are paired by position, so the same index must name both.
    EXPECT_STREQ(pFilterAccept[found].szEntryName, "KVX_Accept");
    EXPECT_NE(GetProcAddress(module_, "KVX_Write"), nullptr);
    Init_FreePlugIns();
}

TEST_F(VmxFilterTest, FilterWithoutVersionBlockIsSkipped)
{
    // This library loads and exports the entry point but reports zero records, so it tells a
    // filter that is skipped from one that fails to load.
    HMODULE bare = LoadLibrary(VELMORA_UNVERSIONED_FILTER_DIR "/unversioned.flt");
    ASSERT_NE(bare, nullptr);
    auto main = reinterpret_cast<MainEntry>(reinterpret_cast<void*>(GetProcAddress(bare, "MainEntryPoint")));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main(nullptr, 0), 0);
    FreeLibrary(bare);

    Init_LoadPlugInsFrom(VELMORA_UNVERSIONED_FILTER_DIR);
    // Counts cannot be negative, so a sum of zero means that all three tables are empty.
    EXPECT_EQ(iNbFilterRead + iNbFilterAccept + iNbFilterWrite, 0);
    Init_FreePlugIns();
}

TEST_F(VmxFilterTest, BareDocumentWithCompanionReadsToTheModel)
{
    const std::string path = WriteBare(SampleDocument().Bytes_(), Fork(SampleResources()));
    EXPECT_EQ(Call("KVX_Accept", path), 1);
    // Asserted because the checks below follow pointers to layers that exist only after a
    // successful read.
    ASSERT_EQ(Call("KVX_Read", path), 1);
    ExpectSampleGeometry();
    ExpectSampleResources();
    // A sound document opens no report.
    EXPECT_EQ(FindWindow("VelmoraVmxConsole", nullptr), nullptr);
}

TEST_F(VmxFilterTest, MacBinaryFileReadsLikeTheBareDocument)
{
    const std::string doc = SampleDocument().Bytes_();
    // One file carries both forks and no companion is written, so the names, palette and views can
    // only come from inside it.
    const std::string path = Write("Maison.bin", MacBinary(doc, Fork(SampleResources())));
    EXPECT_EQ(Call("KVX_Accept", path), 1);
    ASSERT_EQ(Call("KVX_Read", path), 1);
    ExpectSampleGeometry();
    ExpectSampleResources();

    EXPECT_EQ(Call("KVX_Accept", Write("plain.txt", "TEXTVMX1_PC\r\n\x1a")), 0);
    Document young = SampleDocument();
    // One below the sample's level of 20, which is accepted, so this pins the lower limit from
    // both sides.
    young.level = 19;
    EXPECT_EQ(Call("KVX_Accept", Write("young.vmx", young.Bytes_())), 0);
}

TEST_F(VmxFilterTest, DocumentWithoutCompanionKeepsItsDefaults)
{
    const std::string path = WriteBare(SampleDocument().Bytes_(), "");
    ASSERT_EQ(Call("KVX_Read", path), 1);
    ExpectSampleGeometry();
    // Without a layer name in a resource, the name is built from the layer number padded to three
    // digits.
    EXPECT_STREQ(Layer_GetPtr(3)->szName, "Calque 003");
    EXPECT_EQ(iNbPalette, 0);
    EXPECT_EQ(iNbPov, 0);
    EXPECT_EQ(iNbCombinaison, 0);

    // Two layer menus: the combinations are not taken.
    std::vector<Resource> resources = SampleResources();
    // Repeats the data of entry 5 under a second id, so the fork holds two resources of type LyMn.
    resources.push_back({"LyMn", 129, resources[5].data, ""});
    // A read adds to what is there, so the first result is cleared. Combinations need no clearing,
    // as none were loaded.
    EmptyDocument();
    Pov_FreeAll();
    Pal_FreeAll();
    ASSERT_EQ(Call("KVX_Read", WriteBare(SampleDocument().Bytes_(), Fork(resources))), 1);
    EXPECT_EQ(iNbCombinaison, 0);
    // Both views still arrive: the second menu costs the combinations and not the rest of the
    // fork.
    EXPECT_EQ(iNbPov, 2);
}

// The whole report of a document with one bad curve node, as the console shows it.
TEST_F(VmxFilterTest, RefusedDocumentLeavesItsReportInTheConsole)
{
    Document doc = SampleDocument();
    // The layer has four nodes, 0 to 3, so 9 is out of range while 0 is good.
    doc.blocks[0].curves = {{0, 9}};
    const std::string bytes = doc.Bytes_();
    const std::string path = WriteBare(bytes, "");
    ASSERT_EQ(Call("KVX_Read", path), 0);
    ExpectUntouched(0, 0);

    // Block sizes and file length are measured from the built bytes, so the expected report
    // follows changes to the sample's size.
    const size_t block0 = doc.blocks[0].Bytes_().size(), block3 = doc.blocks[1].Bytes_().size();
    // Sixteen columns a row: 00, two gaps, 03 and twelve more gaps. With the five empty rows that
    // makes 96 places, one for each bit of the three layer masks. The mask 0x9 has bits 0 and 3
    // set.
    const std::string layerRow = " 00 .. .. 03" + Repeat(" ..", 12) + "\n";
    const std::string emptyRow = Repeat(" ..", 16) + "\n";
    char end[64];
    std::snprintf(end, sizeof end, "0x%lx (%lu)", static_cast<unsigned long>(bytes.size()),
                  static_cast<unsigned long>(bytes.size()));
    const std::string stars(80, '*');
    // Fills a line to the 80 columns of the star rows. The text must not be longer than 80,
    // because the subtraction is unsigned and would wrap to a huge count.
    auto padded = [](const std::string& s) { return s + std::string(80 - s.size(), ' ') + "\n"; };
    // Compared as a whole, so spacing and line ends count. One bad node does not stop the
    // analysis: the remaining sections and block 3 are still reported, and the corruption notice
    // comes at the end.
    const std::string expected =
        "\n          Analysing Mac File " + path +
        "          \n"
        "Document size\t" +
        std::to_string(bytes.size()) +
        " \n"
        "Document level\t20 \n"
        "Unit\t\tFeet\n"
        "Declared Layers\t2 + 0 = 2  \n"
        "Layer bits\t0x00000009 0x00000000 0x00000000 \n"
        "Count bits\t2 OK !\n"
        "Layer nbr\n" +
        layerRow + Repeat(emptyRow, 5) + "Block of layer\t#00 () - " + std::to_string(block0) +
        " bytes\n"
        "\t\t    4 Nodes     4 Vectors     2 Facets...\n"
        "  YES Texts\t  YES Curves\t  YES Facets\t  YES Objects\t  YES Dimensions\n"
        "    1 Texts\t    1 Curves"
        "\n** !! ** Error : Bad Point  9) in Curve n\xA1 1."
        "\n********* Erase immediately the Curves with bad nodes *********\n"
        "\t    2 Faces\t    2 Objects"
        "\n** !! ** Warning : NULL object.Not disturbing but Mac file should be repaired"
        "\t    1 Cotations\n\n\n"
        "Block of layer\t#03 () - " +
        std::to_string(block3) +
        " bytes\n"
        "\t\t    5 Nodes     0 Vectors     1 Facets...\n"
        "   NO Texts\t   NO Curves\t  YES Facets\t   NO Objects\t   NO Dimensions\n"
        "    0 Texts\t    0 Curves\t    1 Faces\t    0 Objects\t    0 Cotations\n\n\n"
        "Geometry ends at\t" +
        end +
        "\n"
        "Normal EOF. No DataBase in this Document. DocLevel= 20\n"
        "Resource fork\tnone\n" +
        stars + "\n" + padded("** !! **  This original Velmora Mac File looks corrupted") +
        padded("** !! **  The above analysis tells you what is wrong. Please correct the file") +
        padded("** !! **  on the Macintosh and try again.") +
        padded("** !! **  Use 'Fenwarde' to verify your documents on the Mac") + stars + "\n";
    EXPECT_EQ(ConsoleText(), expected);

    // The next report replaces the console; the one after a sound read stays.
    ASSERT_EQ(Call("KVX_Read", WriteBare(SampleDocument().Bytes_(), "")), 1);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the console still begins with the earlier report.
    EXPECT_EQ(ConsoleText().rfind(expected, 0), 0u);
}

TEST_F(VmxFilterTest, HundredBadNodesInOneCurveEndTheReport)
{
    Document doc = SampleDocument();
    // Node 50 is outside the four-node layer, so all 101 entries are errors, one more than the 100
    // the report lists before giving up.
    doc.blocks[0].curves = {std::vector<uint16_t>(101, 50)};
    ASSERT_EQ(Call("KVX_Read", WriteBare(doc.Bytes_(), "")), 0);
    const std::string text = ConsoleText();
    size_t listed = 0;
    for (size_t at = text.find("Bad Point  50)"); at != std::string::npos; at = text.find("Bad Point  50)", at + 1))
        ++listed;
    EXPECT_EQ(listed, 100u);
    // The abort message follows the last error with no line break between them, and the star row
    // follows the message in the same way.
    const std::string tail = "Curve n\xA1 1.** !! ** Too many errors - The file is uncorrect. Aborting read.";
    EXPECT_NE(text.find(tail + std::string(80, '*') + "\n"), std::string::npos) << text.substr(text.size() - 600);
    // Unlike a single bad node, this ends the analysis at once, so the second block is never
    // reached.
    EXPECT_EQ(text.find("Block of layer\t#03"), std::string::npos);
}

// Each damaged file is refused, says why in the report, and leaves the model as it was.
TEST_F(VmxFilterTest, DamagedFilesAreRefusedWithTheirMessage)
{
    // The sound bytes are built once; each case damages a copy, so cases cannot affect each
    // other's input.
    const std::string doc = SampleDocument().Bytes_();
    const std::string fork = Fork(SampleResources());
    // Document and resources are functions, so the bytes are made inside the loop under that
    // case's trace. The message may be any fragment of the report.
    struct Case {
        const char* name;
        std::function<std::string()> document;
        std::function<std::string()> resources;
        const char* message;
    };
    // Wraps a change to the sample as a function that builds the damaged bytes later. The change
    // is captured by value, because the reference parameter refers to a temporary that is gone by
    // the time the loop runs.
    auto withDoc = [](const std::function<void(Document&)>& change) {
        return [change] {
            Document d = SampleDocument();
            change(d);
            return d.Bytes_();
        };
    };
    auto same = [&] { return fork; };
    // The sample with a change, its header then declaring layers 0 and 3 whatever the blocks say.
    auto declaring03 = [](const std::function<void(Document&)>& change) {
        return [change] {
            Document d = SampleDocument();
            change(d);
            Bytes b{d.Bytes_()};
            // Offset 90 holds the layer count and offset 92 the first mask, where 0x9 declares
            // layers 0 and 3. Writing them after the build keeps the header from following the
            // altered block numbers.
            b.Put16(90, 2);
            b.Put32(92, 0x9);
            return b.b;
        };
    };
    // Out-of-range cases sit just past the limit: node 4 in a layer of nodes 0 to 3, vertex 5 in
    // one of nodes 0 to 4. In nearly all cases just one fork is damaged and the other is sound, so
    // the message can be traced to a single cause.
    const Case cases[] = {
        {"cut header", [&] { return doc.substr(0, 300); }, same, "Unexpected end of file at 0x0 (0)\n"},
        {"cut block", [&] { return doc.substr(0, doc.size() - 40); }, same,
         "The block length goes past the end of the file"},
        {"masks against counts",
         [&] {
             Bytes b{doc};
             // The count says three while the masks still have two bits set.
             b.Put16(90, 3);
             return b.b;
         },
         same, "Count bits\t2 ** !! ** UNCORRECT !\n"},
        {"undeclared layer", declaring03([](Document& d) { d.blocks[1].layer = 4; }), same,
         "This Layer has not been declared in the Header.\n"},
        {"layer twice", declaring03([](Document& d) { d.blocks[1].layer = 0; }), same,
         "This Layer has already been read in this Document.\n"},
        {"link count", withDoc([](Document& d) { d.blocks[0].declaredLinks = 5; }), same,
         "Vector count (4) does not match the declared value (5)\n"},
        {"link out of the layer", withDoc([](Document& d) { d.blocks[0].links[1][2] = 4; }), same,
         "Vector (    1 ->     4) invalid. Node     4 does not exists\n"},
        {"text past the block", withDoc([](Document& d) { d.blocks[0].textLengthExtra = 400; }), same,
         "The Texts section goes past the end of the block (at byte 302)\n"},
        {"object past the block", withDoc([](Document& d) { d.blocks[0].objectLengthExtra = 400; }), same,
         "The Objects section goes past the end of the block"},
        {"dimension past the block", withDoc([](Document& d) { d.blocks[0].dimensionLengthExtra = 400; }), same,
         "The Dimensions section goes past the end of the block (at byte 395)\n"},
        {"facets past the block", withDoc([](Document& d) { d.blocks[1].facetDataExtra = 0x10000; }), same,
         "The Facets section goes past the end of the block"},
        {"facet vertex", withDoc([](Document& d) { d.blocks[1].facets[0].vertices[4] = 5; }), same,
         "Bad vertex (5) in facet 0."},
        {"block not terminated", withDoc([](Document& d) { d.blocks[1].terminated = false; }), same,
         "\n** !! ** Error : Block not terminated par 0x0000,0x0000,0x0000"},
        {"level 21 without database", withDoc([](Document& d) { d.level = 21; }), same,
         "********** Abnormal EOF. Should contain a DataBase. DocLevel = 21 **********\n"},
        {"resource map past the fork", [&] { return doc; },
         [&] {
             Bytes b{fork};
             // Offset 4 holds the map's position. Eight bytes before the end of the fork leaves no
             // room even for the 16-byte header copy that opens a map.
             b.Put32(4, static_cast<uint32_t>(fork.size()) - 8);
             return b.b;
         },
         "Resource map past the end of the fork\n"},
        {"resource data past its area", [&] { return doc; },
         [&] {
             Bytes b{fork};
             b.Put32(256, 0x7FFF);  // the first resource's length
             return b.b;
         },
         "Resource data out of the data area\n"},
        {"palette shorter than its record", [&] { return doc; },
         [&] {
             std::vector<Resource> r = SampleResources();
             // The report names both sizes: 2000 bytes present, 2056 needed.
             r[2].data.resize(2000);
             return Fork(r);
         },
         "Resource 'clut' 1 is shorter than its record (2000 bytes, 2056 needed)\n"},
        {"combinations shorter than the menu", [&] { return doc; },
         [&] {
             std::vector<Resource> r = SampleResources();
             r[6].data.resize(20);
             return Fork(r);
         },
         "Resource 'LyCb' 1 is shorter than its record (20 bytes, 32 needed)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Layers and unit are reset for every case, so that one case which wrongly loads something
        // does not make the following ones fail as well.
        EmptyDocument();
        iWorldUnitCode = 0;
        const std::string path = WriteBare(c.document(), c.resources());
        EXPECT_EQ(Call("KVX_Read", path), 0);
        // Applies to resources too: a sound companion's palette and views must not stay in the
        // model when its document is refused.
        ExpectUntouched(0, 0);
        const std::string text = ConsoleText();
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_NE(text.find("looks corrupted"), std::string::npos);
    }
}

TEST_F(VmxFilterTest, DataBasesAreDumpedInTheReport)
{
    // The database opens with its field count. Each field then has a 32-bit size, a 16-bit type, a
    // zero-terminated name and a value.
    Bytes db;
    db.U16(4);
    // The size counts itself: 4 for the size, 2 for the type, 2 for the name with its zero and 4
    // for the value make 12. The explicit length of 2 keeps the zero, which a plain literal would
    // lose.
    db.U32(4 + 2 + 2 + 4), db.U16(3), db.b += std::string("n\0", 2), db.U32(7);
    // A field of type 0 holds a group laid out like the database itself. This one is 2 + 12 = 14
    // bytes, so the field around it is 8 + 14 = 22. Its float is in IEEE form, unlike the numbers
    // KVX_FfpToFloat takes.
    Bytes nested;
    nested.U16(1);
    nested.U32(4 + 2 + 2 + 4), nested.U16(4), nested.b += std::string("f\0", 2), nested.U32(0x3FC00000);  // 1.5
    db.U32(static_cast<uint32_t>(4 + 2 + 2 + nested.size())), db.U16(0), db.b += std::string("g\0", 2);
    db.b += nested.b;
    // The last 6 bytes are the name with its zero and the text abc with its own, so the size is
    // again 12.
    db.U32(4 + 2 + 6), db.U16(100), db.b += std::string("s\0abc\0", 6);
    db.U32(0);  // a field of no size: the dump stops there
    db.Zeros(8);
    // What follows the geometry: a layer number, the object's name in Macintosh letters, the
    // database size and the database. A 0xFF byte then stands where the next layer number would
    // be.
    Bytes tail;
    tail.U8(0);
    tail.Pascal("Bo\x94te");
    tail.U32(static_cast<uint32_t>(db.size()));
    tail.b += db.b;
    tail.U8(0xFF);
    Document doc = SampleDocument();
    // Level 21 goes with the tail: at that level a document without a database is refused.
    doc.level = 21;
    doc.tail = tail.b;
    const std::string path = WriteBare(doc.Bytes_(), "");
    // The field of no size ends the dump but does not make the document refused.
    ASSERT_EQ(Call("KVX_Read", path), 1);

    // A successful read opens no report, so the analysis is called directly on an open file to get
    // one.
    HANDLE file = CreateFile(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    auto analyse = Get<int (*)(HANDLE, DWORD, const char*, int, int)>("KVX_AnalyseFile");
    EXPECT_EQ(analyse(file, 0, path.c_str(), 0, 1), 1);
    CloseHandle(file);
    // Nested fields are indented three more spaces than their parent, and sizes are printed as
    // stored, the size field included.
    const std::string expected = "DataBase detected (DocLevel = 21)\n"
                                 "\nDataBase Analysis :\n"
                                 "Layer 0\t  Object Bo\xEEte\t  DataBase Size " +
                                 std::to_string(db.size()) +
                                 "\n"
                                 "---------debut-----------\nRACINE 4 champs\n"
                                 "   n(type 3,taille=12):7\n"
                                 "   g(type 0,taille=" +
                                 std::to_string(8 + nested.size()) +
                                 "): 1 champs\n"
                                 "      f(type 4,taille=12):1.500000\n"
                                 "   s(type 100,taille=12):abc\n"
                                 "**** Taille de champ incorrecte. Interdit\n"
                                 "------------fin-----------\n\n"
                                 "Resource fork\tnone\n";
    const std::string text = ConsoleText();
    EXPECT_NE(text.find(expected), std::string::npos) << text;
}

TEST_F(VmxFilterTest, ResourceForkReaderAnswersByTypeAndIndex)
{
    // Three resources of two types; the clut has no data, to show that an empty resource still
    // counts as a type.
    const std::string path =
        Write("f.RFK", Fork({{"POVP", 1, "abc", "Vue"}, {"POVP", 2, "de", ""}, {"clut", 7, "", ""}}));
    auto open = Get<HANDLE (*)(const char*)>("MacResFile_OpenFile");
    auto close = Get<void (*)(HANDLE)>("MacResFile_Close");
    // None of the lookups takes the file handle, so they answer from state the reader keeps for
    // the fork that was opened.
    auto count = Get<int (*)(uint32_t)>("MacResFile_Count");
    auto types = Get<int (*)()>("MacResFile_CountTypes");
    auto getInd = Get<void* (*)(uint32_t, int)>("MacResFile_GetInd");
    auto getName = Get<void (*)(uint32_t, int, char*)>("MacResFile_GetIndName");
    // Type codes are four letters packed with the first in the highest byte: 0x50, 0x4F, 0x56,
    // 0x50 spell POVP.
    const uint32_t povp = 0x504F5650, clut = 0x636C7574, lynm = 0x4C794E6D;
    HANDLE file = open(path.c_str());
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(types(), 2);
    EXPECT_EQ(count(povp), 2);
    EXPECT_EQ(count(lynm), 0);
    void* copy = getInd(povp, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy, "de", 2), 0);
    // The data is handed over as a copy that the caller must release, here through AllocPtr2_ with
    // zero sizes.
    AllocPtr2_(&copy, 0, 0, __FILE__, __LINE__);
    // Indexes start at 1, so with two resources both 0 and 3 are out of range and must give null.
    EXPECT_EQ(getInd(povp, 0), nullptr);
    EXPECT_EQ(getInd(povp, 3), nullptr);
    EXPECT_EQ(getInd(clut, 1), nullptr);  // empty
    char name[256];
    getName(povp, 1, name);
    EXPECT_STREQ(name, "Vue");
    getName(povp, 2, name);
    EXPECT_STREQ(name, "");
    close(file);

    Bytes other{Fork({{"POVP", 1, "abc", ""}})};
    // Offset 0 holds the start of the data area, which Fork puts at 256; moved to 512, the fork is
    // turned down on opening.
    other.Put32(0, 0x200);
    EXPECT_EQ(open(Write("g.RFK", other.b).c_str()), INVALID_HANDLE_VALUE);
}

// The map's first 16 bytes are overwritten once loaded (with the header in
// host order): a type list placed there must be checked as it will be read.
TEST_F(VmxFilterTest, TypeListOverTheMapHeaderIsRefused)
{
    Bytes b{Fork({{"POVP", 1, "abc", "Vue"}})};
    // The map follows the data: 256 for the start of the data area, 4 for the resource's length
    // and 3 for abc.
    const size_t map = 256 + 4 + 3;
    // Bytes 24 and 25 of the map give the type list's distance from the start of the map, so 0
    // lays the list over the map's own header.
    b.Put16(map + 24, 0);  // read raw, the zeros there make one sound type
    auto open = Get<HANDLE (*)(const char*)>("MacResFile_OpenFile");
    auto getInd = Get<void* (*)(uint32_t, int)>("MacResFile_GetInd");
    HANDLE file = open(Write("h.RFK", b.b).c_str());
    // Entered only if the fork was accepted after all. The lookup then uses the overwritten list,
    // so the consequence shows, and the file is closed before the final check fails.
    if (file != INVALID_HANDLE_VALUE) {
        // What the overwritten bytes say: type 0x701, its references far past the map.
        if (void* copy = getInd(0x00000701, 1))
            AllocPtr2_(&copy, 0, 0, __FILE__, __LINE__);
        Get<void (*)(HANDLE)>("MacResFile_Close")(file);
    }
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
}

// A block of more than 100 objects asks once per read how to load them.
TEST_F(VmxFilterTest, ManyObjectsAskHowToLoadThemOncePerRead)
{
    Document doc = SampleDocument();
    // Both blocks go over the limit of 100, so a reader that asked for each block would ask twice.
    for (Block& b : doc.blocks)
        for (int i = 0; i < 101; ++i)
            b.objects.push_back({{0, 1, 2}, std::string("O").append(std::to_string(i))});
    const std::string path = WriteBare(doc.Bytes_(), "");
    // Reads the file while a script answers the dialogs, with the choice to click and an optional
    // action to run just before OK. It checks that the question came up exactly once and returns
    // the result of the read.
    auto readAnswering = [&](int choice, std::function<void()> also) {
        int asked = 0;
        coretest::DialogScript script;
        script.steps.push_back([](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); });
        script.steps.push_back([&, choice](HWND dlg) {
            ++asked;
            // Choice 1001 must be the one preset when the question appears.
            EXPECT_EQ(IsDlgButtonChecked(dlg, 1001), BST_CHECKED);
            coretest::Click(dlg, choice);
            if (also)
                also();
            // Posted, not sent, so the step returns before the dialog handles OK and closes.
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        });
        const int result = script.Run([&] { return Call("KVX_Read", path); });
        EXPECT_EQ(asked, 1);
        return result;
    };
    // Choice 1000 leaves out the objects; curves are not objects of the document, so the spline
    // remains.
    ASSERT_EQ(readAnswering(1000, nullptr), 1);
    EXPECT_EQ(Layer_GetPtr(0)->iNbObject, 1);  // the curve only
    EXPECT_EQ(Layer_GetPtr(3)->iNbObject, 0);

    // Cancel while objects are added takes back the whole read.
    EmptyDocument();
    iWorldUnitCode = 0;
    // The flag is raised while the question is still open, so the read meets it once it goes on to
    // add objects.
    ASSERT_EQ(readAnswering(1002, [] { bCancel = 1; }), 0);
    // The flag is global and would cancel the next read as well.
    bCancel = 0;
    ExpectUntouched(0, 0);

    // At most 100 objects a layer: loaded with their hierarchy without asking.
    EmptyDocument();
    // No script runs here, so a question would find nobody to answer it.
    ASSERT_EQ(Call("KVX_Read", WriteBare(SampleDocument().Bytes_(), "")), 1);
    EXPECT_EQ(Layer_GetPtr(0)->iNbObject, 2);
}

}  // namespace
