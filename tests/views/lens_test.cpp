/*
 * Checks the lens table, its 52-byte file records, the camera angles it yields and its editor
 * dialog. Each test starts from the six default lenses with entry 0 current, all held in globals
 * that the fixture refills and frees. File tests build records with Stored, write them to a
 * per-test temporary file and read them back into the table. Dialog tests hand a script of steps
 * to the modal editor; a step fills controls and sends the notifications a user would cause, then
 * posts OK or Cancel to end the run.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "model/metrics.h"

#include "views/lens.h"

#include "tests/model/boxes_shown.h"
#include "tests/model/camera_fixture.h"
#include "tests/model/dialog_script.h"
#include "tests/support/record_bytes.h"

namespace {

using coretest::Click;
using coretest::DialogScript;
using coretest::ItemText;

class LensTest : public coretest::CameraTest {
  protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Metrics_Reset();
        Metrics_CalculGlobales();
        ASSERT_TRUE(ClicView_SetDefaults());
        iCurClicView = 0;
        flClicViewAltitude = 0;
        // The test name and process id keep the file apart from those of other tests and of a
        // second run going on at the same time.
        path = std::string(testing::TempDir()) + "velmora_lens_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string((long)getpid()) +
               ".cvw";
        savedChooser = pfnClicViewChooseFile;
    }
    void TearDown() override
    {
        // One test replaces this global chooser with its own, so it is put back here for the tests
        // that follow.
        pfnClicViewChooseFile = savedChooser;
        ClicView_FreeAll();
        // Tests that write no file reach this too; remove then merely returns an error, which is
        // ignored.
        std::remove(path.c_str());
        CameraTest::TearDown();
    }
    // Replaces whatever the file held before, so one test can write several versions in turn.
    void WriteBytes(const std::vector<uint8_t>& bytes)
    {
        FILE* f = fopen(path.c_str(), "wb");
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_NE(f, nullptr);
        // An empty vector may give a null data pointer, so the write is skipped; opening with "wb"
        // has already made the zero-length file that the size 0 case needs.
        if (!bytes.empty())
            fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    // Gives the bytes of one record; tests join several of these to make a file.
    static std::vector<uint8_t> Stored(const Lens& lens)
    {
        std::vector<uint8_t> b(LENS_STORED_SIZE);
        Lens_ToStored(&lens, b.data());
        return b;
    }
    // Acts as a user's click on a line of the list. LB_SETCURSEL moves the selection without
    // telling the dialog, so LBN_SELCHANGE has to be sent by hand for the fields and buttons to
    // follow.
    static void Select(HWND dlg, int line)
    {
        SendDlgItemMessage(dlg, 300, LB_SETCURSEL, line, 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(300, LBN_SELCHANGE), (LPARAM)GetDlgItem(dlg, 300));
    }
    // Only fills the four fields. The caller then clicks 310 to create an entry or 308 to modify
    // the selected one.
    static void TypeLens(HWND dlg, const char* focal, const char* h, const char* l, const char* name)
    {
        SetDlgItemText(dlg, 301, focal);
        SetDlgItemText(dlg, 302, h);
        SetDlgItemText(dlg, 303, l);
        SetDlgItemText(dlg, 307, name);
    }
    // LB_GETCURSEL gives -1 when no line is selected, so that case differs from entry 0.
    static int Sel(HWND dlg) { return (int)SendDlgItemMessage(dlg, 300, LB_GETCURSEL, 0, 0); }

    std::string path;
    ClicViewFileChooser savedChooser = nullptr;
};

TEST_F(LensTest, StoredRecordIsNameThenThreeLittleEndianFloats)
{
    Lens lens{"Grand angle", 28.0f, 24.0f, 36.0f};
    std::vector<uint8_t> b = Stored(lens);
    EXPECT_EQ(std::string((const char*)b.data()), "Grand angle");
    // The focal follows the 40-byte name, lowest byte first: bytes 40 to 43 are 00 00 E0 41.
    EXPECT_EQ(b[40], 0x00);  // 28.0f = 0x41E00000
    EXPECT_EQ(b[43], 0x41);
    EXPECT_EQ(b[42], 0xE0);
    Lens back{};
    // A name without its terminator comes back cut, not read past its field.
    std::fill(b.begin(), b.begin() + 40, 'x');
    Lens_FromStored(&back, b.data());
    // The field holds 40 bytes, so 39 characters remain once the terminator has its place.
    EXPECT_EQ(strlen(back.szName), 39u);
    EXPECT_EQ(back.flFocal, 28.0f);
    EXPECT_EQ(back.flWidth, 36.0f);

    // The whole 52 bytes against their layout, nothing past them.
    vtest::RecordBytes want(52);
    want.text(0, "Grand angle").f32(40, 28.0f).f32(44, 24.0f).f32(48, 36.0f);
    std::vector<uint8_t> got = vtest::Serialised(52, [&](uint8_t* out) { Lens_ToStored(&lens, out); });
    EXPECT_EQ(got, want.bytes) << ::testing::PrintToString(vtest::DifferingBytes(got, want.bytes));
}

// A size is accepted only if it is a multiple of 52 above zero. A refusal shows one message box
// and leaves the six default lenses as they were.
TEST_F(LensTest, FileSizeMustBeAWholeNumberOfLenses)
{
    struct Case {
        size_t size;
        int ok;
        int count;
    } cases[] = {{104, 1, 2}, {52, 1, 1}, {100, 0, 6}, {0, 0, 6}, {53, 0, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        ASSERT_TRUE(ClicView_SetDefaults());
        std::vector<uint8_t> bytes;
        // Writes as many whole records as fit, and the resize below pads the rest. Size 100 gives
        // one record and 48 filler bytes; size 53 gives one record and a single filler byte.
        for (size_t at = 0; at + LENS_STORED_SIZE <= c.size; at += LENS_STORED_SIZE) {
            Lens l{"L", 10.0f + at, 24, 36};
            std::vector<uint8_t> rec = Stored(l);
            bytes.insert(bytes.end(), rec.begin(), rec.end());
        }
        bytes.resize(c.size, 0xAB);
        WriteBytes(bytes);
        int boxes = Headless_MessageBoxCount();
        EXPECT_EQ(ClicView_ReadFile(nullptr, path.c_str()), c.ok);
        EXPECT_EQ(iNbClicView, c.count);
        EXPECT_EQ(Headless_MessageBoxCount() - boxes, c.ok ? 0 : 1);
        // The focal encodes the record's offset, so the last lens of the 104-byte file must read
        // 10 + 52 = 62. This shows that the second record was read from its own place.
        if (c.ok)
            EXPECT_EQ(pClicView[c.count - 1].flFocal, 10.0f + 52 * (c.count - 1));
        else
            EXPECT_STREQ(pClicView[5].szName, "24x36 - 150 mm");
    }
    EXPECT_EQ(ClicView_ReadFile(nullptr, "/nonexistent/velmora.cvw"), 0);
    EXPECT_EQ(iNbClicView, 6);
}

TEST_F(LensTest, WrittenFileReadsBackAndAFailedCreateIsReported)
{
    coretest::ModelBoxesShown boxesShown;
    ASSERT_EQ(ClicView_WriteFile(path.c_str()), 1);
    // Empties the table first, so that the lenses checked below can only come from the file.
    ClicView_FreeAll();
    ASSERT_EQ(ClicView_ReadFile(nullptr, path.c_str()), 1);
    ASSERT_EQ(iNbClicView, 6);
    EXPECT_STREQ(pClicView[3].szName, "24x36 - 50 mm");
    EXPECT_EQ(pClicView[5].flFocal, 150.0f);

    int boxes = Headless_MessageBoxCount();
    EXPECT_EQ(ClicView_WriteFile("/nonexistent/dir/velmora.cvw"), 0);
    EXPECT_EQ(Headless_MessageBoxCount() - boxes, 1);
}

TEST_F(LensTest, CurrentLensGivesTheCameraItsFieldOfView)
{
    povPers.flHalfAngleH = 30.0f;
    povPers.flHalfAngleV = 20.0f;
    // Entry 0 is the interactive one: it has no lens to apply, so the call returns 0 and the
    // angles set above stay.
    iCurClicView = 0;
    EXPECT_EQ(ClicView_ApplyLens(&povPers), 0);
    EXPECT_EQ(povPers.flHalfAngleH, 30.0f);

    iCurClicView = 3;  // 50 mm on 24 x 36
    ASSERT_EQ(ClicView_ApplyLens(&povPers), 1);
    // Half the frame over the focal gives the tangent: atan(12 / 50) is 13.5 degrees vertically
    // and atan(18 / 50) is 19.8 horizontally.
    EXPECT_NEAR(povPers.flHalfAngleV, 13.5, 0.05);
    EXPECT_NEAR(povPers.flHalfAngleH, 19.8, 0.05);
    EXPECT_NEAR(povPers.flTanHalfH, 18.0 / 50.0, 1e-5);

    // A lens with no focal (from a damaged file) leaves the camera alone.
    pClicView[3].flFocal = 0.0f;
    povPers.flHalfAngleH = 30.0f;
    EXPECT_EQ(ClicView_ApplyLens(&povPers), 0);
    EXPECT_EQ(povPers.flHalfAngleH, 30.0f);
}

TEST_F(LensTest, EditorShowsTheSelectedLensAndProtectsEntryZero)
{
    iCurClicView = 0;
    DialogScript script;
    script.steps = {
        [](HWND dlg) {
            EXPECT_EQ(Sel(dlg), 0);
            EXPECT_EQ(ItemText(dlg, 301), "");
            EXPECT_EQ(ItemText(dlg, 307), "Interactif");
            // Buttons 308 (modify) and 309 (delete) are off while entry 0 is selected.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 308)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 309)));
            Select(dlg, 3);
            // The dialog shows full angles, twice the half angles of the camera: 2 x 13.5 and 2 x
            // 19.8. The ratio is 36 / 24. Byte 0xB0 is the degree sign in the ANSI code page.
            EXPECT_EQ(ItemText(dlg, 304), "27.0\xb0");
            EXPECT_EQ(ItemText(dlg, 305), "39.6\xb0");
            EXPECT_EQ(ItemText(dlg, 306), "Ratio 150%");
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 308)));
            SetDlgItemText(dlg, 313, "2");
            // Posted rather than sent, so the step returns before the dialog handles OK and
            // closes.
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    EXPECT_EQ(script.Run([] { return ClicView_EditLenses(); }), IDOK);
    EXPECT_EQ(iCurClicView, 3);
    EXPECT_GT(flClicViewAltitude, 0.0f);
}

TEST_F(LensTest, CreateModifyAndDeleteCheckTheTypedLens)
{
    DialogScript script;
    script.steps = {
        [](HWND dlg) {
            struct Case {
                const char *focal, *h, *l, *name;
                bool added;
            } cases[] = {
                {"0", "24", "36", "Zero", false},          // focal not above 0
                {"50", "24", "-1", "Negatif", false},      // frame not above 0
                {"abc", "24", "36", "Texte", false},       // does not parse
                {"50", "24", "36", "", false},             // no name
                {"50", "24", "36", "Oeil humain", false},  // duplicate
                {"50", "24", "36", "OEIL HUMAIN", true},   // case differs
            };
            // The cases share one table, so each compares with the count just before its click.
            // Only the last one adds an entry, taking the table from 6 to 7.
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                int before = iNbClicView;
                int beeps = Headless_BeepCount();
                TypeLens(dlg, c.focal, c.h, c.l, c.name);
                Click(dlg, 310);
                EXPECT_EQ(iNbClicView - before, c.added ? 1 : 0);
                if (c.added) {
                    // A new entry goes to the end and becomes the selection, so its line equals
                    // the old count.
                    EXPECT_EQ(Sel(dlg), before);
                } else if (std::string(c.focal) != "abc") {
                    EXPECT_GT(Headless_BeepCount(), beeps);
                }
            }
            // Modify may keep the entry's own name.
            Select(dlg, 2);
            TypeLens(dlg, "28", "24", "36", "24x36 - 35 mm");
            Click(dlg, 308);
            EXPECT_EQ(pClicView[2].flFocal, 28.0f);
            // Entry 0 already has this name, so the change is refused and entry 2 keeps its own.
            TypeLens(dlg, "28", "24", "36", "Interactif");
            Click(dlg, 308);
            EXPECT_STREQ(pClicView[2].szName, "24x36 - 35 mm");
            // Deleting the last entry falls back on entry 0; others keep the place.
            Select(dlg, iNbClicView - 1);
            Click(dlg, 309);
            EXPECT_EQ(Sel(dlg), 0);
            Select(dlg, 1);
            Click(dlg, 309);
            EXPECT_EQ(Sel(dlg), 1);
            EXPECT_STREQ(pClicView[1].szName, "24x36 - 35 mm");
            Select(dlg, 0);
            Click(dlg, 309);  // disabled for entry 0; and refused if sent anyway
            SendMessage(dlg, WM_COMMAND, 309, 0);
            EXPECT_STREQ(pClicView[0].szName, "Interactif");
            PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        },
    };
    iCurClicView = 5;
    EXPECT_EQ(script.Run([] { return ClicView_EditLenses(); }), IDCANCEL);
    // The table edits stay after Cancel; the current lens stays inside it.
    EXPECT_EQ(iNbClicView, 5);
    EXPECT_STREQ(pClicView[4].szName, "24x36 - 150 mm");
    // The run began with lens 5, an index that no longer exists in a table of five.
    EXPECT_EQ(iCurClicView, 0);
}

TEST_F(LensTest, OpenInTheEditorRefillsTheListOrChangesNothing)
{
    static std::string chosen;
    // The chooser below captures nothing, so it reaches the path through a static.
    chosen = path;
    pfnClicViewChooseFile = [](HWND, char* out, int size, int) {
        snprintf(out, (size_t)size, "%s", chosen.c_str());
        return 1;
    };
    std::vector<uint8_t> bad(100, 0);
    WriteBytes(bad);
    DialogScript script;
    script.steps = {
        [this](HWND dlg) {
            Select(dlg, 4);
            Click(dlg, 312);
            EXPECT_EQ(iNbClicView, 6);
            EXPECT_EQ(Sel(dlg), 4);
            // The first lens has a zero focal and frame, yet the file loads: reading does not
            // apply the checks made on typed lenses.
            Lens a{"Seul", 0, 0, 0}, b{"Tele", 200, 24, 36};
            std::vector<uint8_t> good = Stored(a), rb = Stored(b);
            good.insert(good.end(), rb.begin(), rb.end());
            WriteBytes(good);
            Click(dlg, 312);
            EXPECT_EQ(iNbClicView, 2);
            EXPECT_EQ(SendDlgItemMessage(dlg, 300, LB_GETCOUNT, 0, 0), 2);
            EXPECT_EQ(Sel(dlg), 0);
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    script.Run([] { return ClicView_EditLenses(); });
    EXPECT_EQ(iCurClicView, 0);
    EXPECT_STREQ(pClicView[1].szName, "Tele");
}

}  // namespace
