/*
 * Exercises the palette list and what surrounds it: palette files, the current palette, names,
 * colour ramps, the clipboard, the manager dialog and the stored record. Most tests call the
 * functions directly and then look at the shared globals pPalette, iNbPalette, hPalette and
 * pCurPov; the manager tests drive a running dialog with commands from a script. TwoPalettes
 * supplies a known list, and Header and WriteBytes build files byte by byte, both good and
 * damaged. A list returned by Pal_ReadFile belongs to the test, which deletes its palette handles
 * and frees the array, while TearDown empties the global list and removes the files registered
 * through File.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/utils.h"

#include "views/appwindow.h"
#include "views/pal.h"
#include "views/pov.h"

#include "tests/model/boxes_shown.h"
#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/record_bytes.h"

extern "C" int bBeep;

namespace {

std::string TempPath(const char* name)
{
    // The process id keeps test processes running side by side from using each other's files.
    return std::string(::testing::TempDir()) + "pal_" + std::to_string(getpid()) + "_" + name;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // An empty vector may have a null data pointer, so nothing is written; the file is still
    // created with length zero.
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// Builds the 16-byte file header: the magic, two reserved words left at zero, then the palette
// count with its low byte first.
std::vector<uint8_t> Header(int32_t n)
{
    std::vector<uint8_t> b = {'V', 'M', 'P', 'A', 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 4; i++)
        b.push_back(uint8_t(uint32_t(n) >> (8 * i)));
    return b;
}

PALETTEENTRY Entry(HPALETTE pal, int i)
{
    PALETTEENTRY e{};
    GetPaletteEntries(pal, i, 1, &e);
    return e;
}

// Leaves out the flags byte, so comparisons made with it are about red, green and blue alone.
COLORREF Colour(HPALETTE pal, int i)
{
    PALETTEENTRY e = Entry(pal, i);
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

class PalTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Choosing a palette also records its index in pCurPov->iPalette, so the pointer needs a
        // view behind it before a test starts.
        pCurPov = &povPers;
        // Two tests count beeps.
        bBeep = 1;
    }
    void TearDown() override
    {
        Pal_FreeAll();
        // Files go before the folder, because rmdir removes only an empty one.
        for (const std::string& p : files)
            remove(p.c_str());
        if (!folder.empty()) {
            szAppDir[0] = 0;
            rmdir(folder.c_str());
        }
        HeadlessTest::TearDown();
    }
    std::string folder;  // a program folder of the test's own
    // Registers the path for removal before the file exists, so it is cleaned up even if the test
    // stops halfway.
    std::string File(const char* name)
    {
        files.push_back(TempPath(name));
        return files.back();
    }
    // Two palettes with recognisable entries.
    void TwoPalettes()
    {
        Pal_Append(Palette_DefaultPalette(), "Alpha", PAL_STORED_SIZE);
        HPALETTE b = Palette_EmptyPalette();
        PALETTEENTRY e{10, 20, 30, 0};
        // The colour (10, 20, 30) at entry 200 is Beta's mark; several tests look there to see
        // which palette they hold.
        SetPaletteEntries(b, 200, 1, &e);
        Pal_Append(b, "Beta", PAL_STORED_SIZE);
    }
    std::vector<std::string> files;
};

TEST_F(PalTest, FileRoundTripKeepsNamesAndEveryEntry)
{
    coretest::ModelBoxesShown boxesShown;
    TwoPalettes();
    std::string path = File("round.pal");
    ASSERT_EQ(Pal_WriteFile(path.c_str(), pPalette, iNbPalette), 1);

    // Against the layout: "VMPA", the count at 12, then per palette its
    // 40-byte name and 256 entries of red, green, blue, flags.
    FILE* f = fopen(path.c_str(), "rb");
    // The buffer is larger than the 2144 bytes expected, so surplus output shows up in the size
    // check.
    std::vector<uint8_t> bytes(4096);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
    fclose(f);
    // A record takes 40 bytes of name and 256 * 4 bytes of entries, 1064 in all.
    ASSERT_EQ(bytes.size(), 16u + 2 * 1064u);
    EXPECT_EQ(memcmp(bytes.data(), "VMPA", 4), 0);
    EXPECT_EQ(bytes[12], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[16]), "Alpha");
    EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[16 + 1064]), "Beta");
    // Entry 200 of the second palette starts at byte 16 + 1064 + 40 + 800 = 1920.
    const uint8_t* entry200 = &bytes[16 + 1064 + 40 + 4 * 200];
    EXPECT_EQ(entry200[0], 10);
    EXPECT_EQ(entry200[1], 20);
    EXPECT_EQ(entry200[2], 30);

    Pal* list = nullptr;
    int n = 0;
    ASSERT_EQ(Pal_ReadFile(path.c_str(), &list, &n), 1);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(list[0].szName, "Alpha");
    EXPECT_STREQ(list[1].szName, "Beta");
    EXPECT_EQ(list[1].iSize, 0);  // palettes read from a file carry no size
    for (int i = 0; i < 2; i++)
        for (int e = 0; e < PAL_ENTRIES; e++)
            ASSERT_EQ(Colour(list[i].hPal, e), Colour(pPalette[i].hPal, e)) << i << " " << e;
    EXPECT_EQ(Colour(list[1].hPal, 200), RGB(10, 20, 30));
    // The handles are separate from the array, so each is deleted before the array is freed.
    for (int i = 0; i < n; i++)
        DeleteObject(list[i].hPal);
    free(list);

    int boxes = Headless_MessageBoxCount();
    // The folder in this path does not exist, so the file cannot be created: the writer returns 0
    // and shows one message box.
    EXPECT_EQ(Pal_WriteFile((path + ".missing/x.pal").c_str(), pPalette, iNbPalette), 0);
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
}

// A whole palettes file built by hand from its layout: the reader takes it,
// reserved words and all, and the writer gives the same bytes back with the
// reserved words cleared.
TEST_F(PalTest, PalettesFileMatchesTheLayoutBuiltByHand)
{
    constexpr size_t kHeader = 16, kRecord = 40 + 256 * 4;
    // The accented letters are single bytes above 127, which have to survive reading and writing
    // unchanged. The t ends the first escape because it is not a hexadecimal digit.
    const char* names[2] = {"Nuit", "Jour d'\xE9t\xE9"};
    // Each channel follows its own rule, so swapped channels, entries or palettes show. Entry 200
    // of palette 1 is (200, 55, 150); the largest blue is 163, which still fits a byte.
    auto entryOf = [](int palette, int i) {
        return PALETTEENTRY{uint8_t(i), uint8_t(255 - i), uint8_t(palette * 100 + i / 4), 0};
    };
    auto build = [&](int32_t reserved1, int32_t reserved2) {
        vtest::RecordBytes file(kHeader + 2 * kRecord);
        file.text(0, "VMPA").i32(4, reserved1).i32(8, reserved2).i32(12, 2);
        for (int p = 0; p < 2; p++) {
            const size_t at = kHeader + size_t(p) * kRecord;
            file.text(at, names[p]);
            for (int i = 0; i < 256; i++) {
                const PALETTEENTRY e = entryOf(p, i);
                file.bytes[at + 40 + 4 * size_t(i)] = e.peRed;
                file.bytes[at + 40 + 4 * size_t(i) + 1] = e.peGreen;
                file.bytes[at + 40 + 4 * size_t(i) + 2] = e.peBlue;
            }
        }
        return file.bytes;
    };
    std::string in = File("byhand.pal");
    // Reserved words that are not zero must neither stop the reader nor reach the rewritten file.
    WriteBytes(in, build(0x11223344, -5));

    Pal* list = nullptr;
    int n = 0;
    ASSERT_EQ(Pal_ReadFile(in.c_str(), &list, &n), 1);
    ASSERT_EQ(n, 2);
    for (int p = 0; p < 2; p++) {
        EXPECT_STREQ(list[p].szName, names[p]);
        for (int i = 0; i < 256; i++) {
            const PALETTEENTRY got = Entry(list[p].hPal, i), want = entryOf(p, i);
            ASSERT_EQ(RGB(got.peRed, got.peGreen, got.peBlue), RGB(want.peRed, want.peGreen, want.peBlue))
                << "palette " << p << " entry " << i;
        }
    }

    std::string out = File("rewritten.pal");
    ASSERT_EQ(Pal_WriteFile(out.c_str(), list, n), 1);
    for (int p = 0; p < n; p++)
        DeleteObject(list[p].hPal);
    free(list);
    FILE* f = fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Room for a third record, so that writing too much would be noticed.
    std::vector<uint8_t> written(kHeader + 3 * kRecord);
    written.resize(fread(written.data(), 1, written.size(), f));
    fclose(f);
    const std::vector<uint8_t> want = build(0, 0);
    EXPECT_EQ(written, want) << ::testing::PrintToString(vtest::DifferingBytes(written, want));
}

TEST_F(PalTest, EmptyFileReadsAsSuccessWithNothing)
{
    std::string path = File("empty.pal");
    WriteBytes(path, Header(0));
    Pal* list = nullptr;
    // Starts at -1 to prove that the reader really stores the zero.
    int n = -1;
    EXPECT_EQ(Pal_ReadFile(path.c_str(), &list, &n), 1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(PalTest, DamagedFilesAreRefusedAndChangeNothing)
{
    // A well-formed file with one all-zero palette; the variants below each spoil one thing in it.
    std::vector<uint8_t> one = Header(1);
    one.resize(one.size() + PAL_FILE_RECORD);
    std::vector<uint8_t> shortRecord = one;
    shortRecord.pop_back();
    std::vector<uint8_t> countTooHigh = Header(2);
    countTooHigh.resize(countTooHigh.size() + PAL_FILE_RECORD);
    std::vector<uint8_t> wrongMagic = one;
    wrongMagic[3] = 'V';
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Whether a message box is expected. A file that starts with the right magic but is
        // damaged gets one, even when cut off inside the header; a file without the magic, or with
        // no bytes, is refused silently.
        bool message;
    } cases[] = {
        {"truncated header", {'V', 'M', 'P', 'A', 0, 0, 0}, true},
        {"short last palette", shortRecord, true},
        {"count above the palettes held", countTooHigh, true},
        {"negative count", Header(-1), true},
        {"huge count", Header(0x7fffffff), true},
        {"wrong magic", wrongMagic, false},
        {"no bytes", {}, false},
    };
    for (const Case& c : cases) {
        std::string path = File("bad.pal");
        WriteBytes(path, c.bytes);
        // The address of a local and the count 77 are values the reader would not produce, so any
        // write to the outputs on failure is seen.
        Pal sentinel{};
        Pal* list = &sentinel;
        int n = 77;
        int boxes = Headless_MessageBoxCount();
        EXPECT_EQ(Pal_ReadFile(path.c_str(), &list, &n), 0) << c.what;
        EXPECT_EQ(n, 77) << c.what;
        EXPECT_EQ(list, &sentinel) << c.what;
        EXPECT_EQ(Headless_MessageBoxCount() - boxes, c.message ? 1 : 0) << c.what;
    }
    std::string missing = TempPath("missing.pal");
    Pal* list = nullptr;
    int n = 0;
    EXPECT_EQ(Pal_ReadFile(missing.c_str(), &list, &n), 0);
}

// A file that opens but fails part-way (here a folder) was taken for an empty
// one and refused without a word.
TEST_F(PalTest, AReadErrorIsToldNotTakenForAShortFile)
{
    const std::string folder = TempPath("folder.pal");
    // A folder can be opened for reading on Linux, but the read itself fails, which gives an error
    // rather than an early end of file.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Pal* list = nullptr;
    int n = 77;
    const int boxes = Headless_MessageBoxCount();
    EXPECT_EQ(Pal_ReadFile(folder.c_str(), &list, &n), 0);
    EXPECT_EQ(Headless_MessageBoxCount() - boxes, 1);
    EXPECT_EQ(n, 77);
    rmdir(folder.c_str());
}

TEST_F(PalTest, ANameWithoutTerminatorIsCutToThirtyNineCharacters)
{
    std::vector<uint8_t> b = Header(1);
    // Every byte of the record is 'x', so the 40-byte name has no terminator and the reader has to
    // make room for one.
    b.resize(b.size() + PAL_FILE_RECORD, 'x');
    std::string path = File("longname.pal");
    WriteBytes(path, b);
    Pal* list = nullptr;
    int n = 0;
    ASSERT_EQ(Pal_ReadFile(path.c_str(), &list, &n), 1);
    EXPECT_EQ(strlen(list[0].szName), size_t(PAL_NAME_LEN - 1));
    DeleteObject(list[0].hPal);
    free(list);
}

TEST_F(PalTest, ChangeCurFallsBackToTheFirstPaletteOutsideTheList)
{
    TwoPalettes();
    // With two palettes, 2 is the first index past the end. The function returns the index it
    // really chose, which need not be the one asked for.
    struct Case {
        int asked, chosen;
    } cases[] = {{1, 1}, {2, 0}, {-1, 0}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Pal_ChangeCur(c.asked, 0), c.chosen) << c.asked;
        // The index in the view, the current handle and the entry table peCurPalette have to
        // change together.
        EXPECT_EQ(pCurPov->iPalette, c.chosen);
        EXPECT_EQ(hPalette, pPalette[c.chosen].hPal);
        PALETTEENTRY e = Entry(pPalette[c.chosen].hPal, 200);
        EXPECT_EQ(memcmp(&peCurPalette[200], &e, sizeof e), 0);
    }
}

TEST_F(PalTest, LoadStandardReadsTheProgramFolderFileOrFallsBackToTheDefault)
{
    // A program folder of this test's own, empty at first.
    folder = TempPath("program");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    snprintf(szAppDir, sizeof szAppDir, "%s", folder.c_str());
    const std::string standard = folder + "/Standard.PAL";

    // There is no Standard.PAL in the folder yet, so the list gets a single default palette.
    Pal_LoadStandard();
    ASSERT_EQ(iNbPalette, 1);
    EXPECT_EQ(pPalette[0].iSize, PAL_STORED_SIZE);
    EXPECT_EQ(hPalette, pPalette[0].hPal);
    HPALETTE def = Palette_DefaultPalette();
    EXPECT_EQ(Colour(pPalette[0].hPal, 40), Colour(def, 40));
    DeleteObject(def);
    Pal_FreeAll();
    EXPECT_EQ(iNbPalette, 0);
    EXPECT_EQ(hPalette, nullptr);

    TwoPalettes();
    // Registered by hand, since the file lies in the program folder; it must be gone before
    // TearDown removes that folder.
    files.push_back(standard);
    ASSERT_EQ(Pal_WriteFile(standard.c_str(), pPalette, iNbPalette), 1);
    Pal_FreeAll();
    Pal_LoadStandard();
    ASSERT_EQ(iNbPalette, 2);
    EXPECT_STREQ(pPalette[1].szName, "Beta");
    EXPECT_EQ(pCurPov->iPalette, 0);
    EXPECT_EQ(Colour(pPalette[1].hPal, 200), RGB(10, 20, 30));
}

TEST_F(PalTest, NamesDeleteAndRename)
{
    TwoPalettes();
    EXPECT_EQ(Pal_Rename(0, "Alpha"), 1);  // its own name
    // A name held by another palette is refused, and so is an empty one.
    EXPECT_EQ(Pal_Rename(0, "Beta"), 0);
    EXPECT_EQ(Pal_Rename(0, ""), 0);
    EXPECT_EQ(Pal_FindName("Beta", -1), 1);

    Pal_ChangeCur(1, 0);
    // Deletes the entry before the current one: Beta moves from index 1 to 0 and there must still
    // be a current palette.
    ASSERT_EQ(Pal_Delete(0), 1);
    ASSERT_EQ(iNbPalette, 1);
    EXPECT_STREQ(pPalette[0].szName, "Beta");
    EXPECT_NE(hPalette, nullptr);

    // The last palette gone, the default one takes its place.
    ASSERT_EQ(Pal_Delete(0), 1);
    ASSERT_EQ(iNbPalette, 1);
    EXPECT_EQ(pPalette[0].iSize, PAL_STORED_SIZE);
    EXPECT_NE(pPalette[0].hPal, nullptr);
}

TEST_F(PalTest, RampColumnWritesOnlyTheColumnOfAFirstColumnIndex)
{
    HPALETTE pal = Palette_EmptyPalette();
    PALETTEENTRY blue{0, 0, 255, 0};
    SetPaletteEntries(pal, 3, 1, &blue);
    std::vector<COLORREF> before(256);
    for (int i = 0; i < 256; i++)
        before[i] = Colour(pal, i);

    // Entry 0 and entries beyond the first sixteen cannot start a ramp; both calls are refused.
    EXPECT_EQ(Pal_RampColumn(pal, 0, PAL_RAMP_FULL), 0);
    EXPECT_EQ(Pal_RampColumn(pal, 16, PAL_RAMP_FULL), 0);
    ASSERT_EQ(Pal_RampColumn(pal, 3, PAL_RAMP_FULL), 1);
    for (int i = 0; i < 256; i++) {
        // The palette is laid out in columns of sixteen, so index 3 governs entries 3 * 16 = 48 to
        // 63. Everything else, the base colour at 3 included, has to stay as it was.
        if (i >= 48 && i < 64) {
            int h, l, s;
            Palette_RGBtoHLS(Colour(pal, i), &h, &l, &s);
            // Step i - 47 runs from 1 to 16, with lightness 240 * step / 17: 14 at entry 48 and
            // 226 at entry 63. The margin of 2 absorbs rounding to whole colour bytes.
            EXPECT_NEAR(l, MulDiv(240, i - 47, 17), 2) << i;
        } else {
            EXPECT_EQ(Colour(pal, i), before[i]) << i;
        }
    }
    DeleteObject(pal);
}

TEST_F(PalTest, RampKindsSetTheLightnessOfEachStep)
{
    const COLORREF base = RGB(200, 40, 40);
    int bh, bl, bs;
    Palette_RGBtoHLS(base, &bh, &bl, &bs);
    // Steps count from 1 to 16. The expected values fit 240 * k / 17 for the full ramp, 120 * k /
    // 17 for the dark one, 120 more than that for the light one, and one unit per step around the
    // base lightness for the narrow one, bl - 8 + k.
    struct Case {
        int kind, k, lightness;
    } cases[] = {
        {PAL_RAMP_FULL, 1, 14},       {PAL_RAMP_FULL, 16, 226},      {PAL_RAMP_DARK, 1, 7},
        {PAL_RAMP_DARK, 16, 113},     {PAL_RAMP_LIGHT, 1, 127},      {PAL_RAMP_LIGHT, 16, 233},
        {PAL_RAMP_NARROW, 1, bl - 7}, {PAL_RAMP_NARROW, 16, bl + 8},
    };
    for (const Case& c : cases) {
        COLORREF ramp[16];
        Pal_Ramp(base, c.kind, ramp);
        int h, l, s;
        Palette_RGBtoHLS(ramp[c.k - 1], &h, &l, &s);
        EXPECT_NEAR(l, c.lightness, 2) << c.kind << " step " << c.k;
    }
}

TEST_F(PalTest, ClipboardCarriesAWholePaletteOrOneColour)
{
    TwoPalettes();
    HPALETTE a = pPalette[0].hPal, b = pPalette[1].hPal;
    ASSERT_EQ(Pal_CopyToClipboard(nullptr, b, 0, PAL_ENTRIES), 1);
    // The result is the number of entries pasted, not just a success flag.
    EXPECT_EQ(Pal_PasteFromClipboard(nullptr, a, 0, PAL_ENTRIES), PAL_ENTRIES);
    for (int i = 0; i < PAL_ENTRIES; i++)
        ASSERT_EQ(Colour(a, i), Colour(b, i)) << i;

    PALETTEENTRY red{250, 1, 2, 0};
    SetPaletteEntries(a, 77, 1, &red);
    ASSERT_EQ(Pal_CopyToClipboard(nullptr, a, 77, 1), 1);
    // The entry copied from index 77 lands at index 5: the position comes from the paste, not from
    // the copy.
    EXPECT_EQ(Pal_PasteFromClipboard(nullptr, b, 5, 1), 1);
    EXPECT_EQ(Colour(b, 5), RGB(250, 1, 2));
    // The first paste made both palettes equal and only entry 77 of a changed since, so a still
    // tells what b's neighbouring entry should be.
    EXPECT_EQ(Colour(b, 6), Colour(a, 6));  // only the one entry

    // With the clipboard emptied, the paste must return 0 and beep once.
    OpenClipboard(nullptr);
    EmptyClipboard();
    CloseClipboard();
    int beeps = Headless_BeepCount();
    EXPECT_EQ(Pal_PasteFromClipboard(nullptr, b, 0, PAL_ENTRIES), 0);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
}

TEST_F(PalTest, ManagerNameAreaAddsRefusesDuplicatesAndDeletes)
{
    TwoPalettes();
    Pal_ChangeCur(0, 0);
    int beeps = Headless_BeepCount();
    bool openAfterDuplicate = false, hiddenAtStart = false;
    coretest::DialogScript script;
    // Runs while the dialog is open. As used here, 401 starts adding and 403 deleting, 1237 is the
    // name field, 1238 confirms and 1241 is the list.
    script.steps = {[&](HWND dlg) {
        hiddenAtStart = !IsWindowVisible(GetDlgItem(dlg, 1237));
        SendMessage(dlg, WM_COMMAND, 401, 0);
        SetDlgItemText(dlg, 1237, "Beta");
        // Beta is already taken: the dialog beeps and leaves the name area open for another try.
        SendMessage(dlg, WM_COMMAND, 1238, 0);
        openAfterDuplicate = IsWindowVisible(GetDlgItem(dlg, 1237)) != 0;
        SetDlgItemText(dlg, 1237, "Gamma");
        SendMessage(dlg, WM_COMMAND, 1238, 0);
        EXPECT_EQ(SendDlgItemMessage(dlg, 1241, LB_GETCOUNT, 0, 0), 3);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, 1237)));

        // Delete the first entry: the entry in its place becomes current.
        SendDlgItemMessage(dlg, 1241, LB_SETCURSEL, 0, 0);
        SendMessage(dlg, WM_COMMAND, 403, 0);
        // Command 403 alone deletes nothing here; the deletion is confirmed through the same
        // button as an added name.
        SendMessage(dlg, WM_COMMAND, 1238, 0);
        // Posted rather than sent, so the dialog closes after this step has returned.
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(script.Run(Pal_EditPalettes), 0);
    EXPECT_TRUE(hiddenAtStart);
    EXPECT_TRUE(openAfterDuplicate);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    ASSERT_EQ(iNbPalette, 2);
    EXPECT_STREQ(pPalette[0].szName, "Beta");
    EXPECT_STREQ(pPalette[1].szName, "Gamma");
    EXPECT_EQ(pPalette[1].iSize, PAL_STORED_SIZE);
    EXPECT_EQ(hPalette, pPalette[0].hPal);
}

TEST_F(PalTest, ManagerDeletingTheOnlyPaletteLeavesTheDefaultCurrent)
{
    // Size 0 differs from PAL_STORED_SIZE, so the size check at the end tells the default palette
    // from this one.
    Pal_Append(Palette_EmptyPalette(), "Seule", 0);
    Pal_ChangeCur(0, 0);
    coretest::DialogScript script;
    script.steps = {[&](HWND dlg) {
        SendMessage(dlg, WM_COMMAND, 403, 0);
        SendMessage(dlg, WM_COMMAND, 1238, 0);
        EXPECT_EQ(SendDlgItemMessage(dlg, 1241, LB_GETCOUNT, 0, 0), 1);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    script.Run(Pal_EditPalettes);
    ASSERT_EQ(iNbPalette, 1);
    EXPECT_EQ(pPalette[0].iSize, PAL_STORED_SIZE);
    EXPECT_STRNE(pPalette[0].szName, "Seule");
    EXPECT_EQ(hPalette, pPalette[0].hPal);
}

TEST_F(PalTest, ManagerGridDragCopiesAColourAndTheListChoosesThePalette)
{
    TwoPalettes();
    Pal_ChangeCur(0, 0);
    // Taken before the dialog runs, as the colour the drag has to deliver.
    const COLORREF five = Colour(pPalette[0].hPal, 5);
    coretest::DialogScript script;
    script.steps = {[&](HWND dlg) {
        HWND grid = GetDlgItem(dlg, 414);
        // Cell of index 5 (row 5, column 0) dragged onto index 37 (row 5, column 2).
        SendMessage(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 66));
        SendMessage(grid, WM_LBUTTONUP, 0, MAKELPARAM(30, 66));
        SendDlgItemMessage(dlg, 1241, LB_SETCURSEL, 1, 0);
        // LB_SETCURSEL does not notify the parent, so the selection change is reported by hand.
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(1241, LBN_SELCHANGE), LPARAM(GetDlgItem(dlg, 1241)));
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    script.Run(Pal_EditPalettes);
    // Leaving through IDCANCEL undoes neither the copied colour nor the choice of palette.
    EXPECT_EQ(Colour(pPalette[0].hPal, 37), five);
    EXPECT_EQ(pCurPov->iPalette, 1);
    EXPECT_EQ(hPalette, pPalette[1].hPal);
}

TEST(PalRecord, StoredFormIsFortyEightBytesWithTheHandleSlotZeroed)
{
    // The handle is an arbitrary number that is never used as a palette; it is there to show that
    // it does not reach the stored bytes.
    Pal p{PAL_STORED_SIZE, reinterpret_cast<HPALETTE>(0x1234), "Nuit"};
    uint8_t out[PAL_STORED_SIZE];
    // Filled with 0xEE so that a byte the function fails to write stands out.
    memset(out, 0xEE, sizeof out);
    Pal_ToStored(&p, out);
    // The size 48 with its low byte first, then four zero bytes where the handle would be; the
    // 40-byte name follows at offset 8.
    const uint8_t head[8] = {48, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(memcmp(out, head, 8), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(out + 8), "Nuit");
    // Left uninitialised, so Pal_FromStored has to set every field checked below, the null handle
    // included.
    Pal back;
    Pal_FromStored(&back, out);
    EXPECT_EQ(back.iSize, 48);
    EXPECT_EQ(back.hPal, nullptr);
    EXPECT_STREQ(back.szName, "Nuit");

    // The whole 48 bytes against their layout, nothing past them.
    vtest::RecordBytes want(48);
    want.i32(0, 48).text(8, "Nuit");
    std::vector<uint8_t> got = vtest::Serialised(48, [&](uint8_t* o) { Pal_ToStored(&p, o); });
    EXPECT_EQ(got, want.bytes) << ::testing::PrintToString(vtest::DifferingBytes(got, want.bytes));
}

}  // namespace
