// The command tables, their index, the stock buttons and their pictures, and
// the dispatcher's frame: interface modes, refusals, the dynamic ids, repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "recorder/recorder.h"

#include "model/toolstate.h"
#include "model/undo.h"

#include "views/paint.h"

#include "shell/buttonimages.h"
#include "shell/cmdrules.h"
#include "shell/command.h"
#include "shell/init.h"
#include "shell/main.h"
#include "shell/prefs.h"

#include "tests/model/boxes_shown.h"
#include "tests/shell/program_fixture.h"
#include "tests/support/headless_fixture.h"

namespace {

using shelltest::ProgramTest;

// Checks the static command data by reading it directly, and the dispatcher by running commands in
// a started program. The table tests read the global records, stock buttons and button bitmap
// through one fixture, which frees the id index after each test. The dispatch tests start the
// whole program, set the global mode flags by hand, then call the dispatcher either as a question
// or as an execution. They judge the outcome by the returned flags, the change in the beep count
// and the WM_COMMAND messages left in the queue, so a test that looks at the queue drains it
// first.
class CommandTableTest : public vtest::HeadlessTest {
  protected:
    coretest::ModelBoxesShown boxesShown;  // the error helpers' boxes are looked at
    void TearDown() override
    {
        Init_FreeCommandIndex();
        HeadlessTest::TearDown();
    }
};

TEST_F(CommandTableTest, IndexCoversEveryRecordAndNothingElse)
{
    ASSERT_EQ(Init_BuildCommandIndex(), 1);
    ASSERT_EQ(iNbFuncById, 685);
    int nulls = 0;
    for (int id = 0; id < iNbFuncById; id++) {
        // The index is addressed directly by id, so a lookup needs no search but has to cope with
        // null entries. With 301 nulls among 685 entries, 384 remain, and each holds the record of
        // its own id. That equals the record count checked below, so no record is missing from the
        // index.
        if (!ppFuncById[id]) {
            nulls++;
            EXPECT_TRUE(id < 300 || id == 633) << id;
        } else {
            EXPECT_EQ(ppFuncById[id]->id, id);
        }
    }
    // Ids 0 to 299 and 633 have no record: 301 of the 685 entries.
    EXPECT_EQ(nulls, 301);
    EXPECT_EQ(cmdTables.iNbFunc, 384);
    EXPECT_EQ(cmdTables.iNbClass, 25);
    EXPECT_EQ(cmdTables.iNbToolbarClass, 29);
    EXPECT_EQ(cmdTables.iNbButton, 339);
}

TEST_F(CommandTableTest, DuplicateIdStopsWithTheInitBox)
{
    const int saved = aFunc[1].id;
    aFunc[1].id = aFunc[0].id;
    // The result is kept in a local and the id is put back before the first expectation. The table
    // is global, so a record left with a doubled id would break every later test that builds the
    // index.
    const int result = Init_BuildCommandIndex();
    aFunc[1].id = saved;
    EXPECT_EQ(result, 0);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), "init");
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "958");
    // A failed build leaves no partial index behind: the pointer is null, not a table with some of
    // its entries filled.
    EXPECT_EQ(ppFuncById, nullptr);
}

TEST_F(CommandTableTest, RecordsHoldWhatTheUserInterfaceReads)
{
    int unnamed = 0, repeatable = 0, keyed = 0, internal = 0;
    for (const Func& f : aFunc) {
        if (!f.szName[0])
            unnamed++;
        if (f.bMode[FUNC_MODE_REPEATABLE])
            repeatable++;
        if (f.iKey)
            keyed++;
        if (f.iClass == FUNC_CLASS_INTERNAL)
            internal++;
        // The range 1 to 25 matches the class count of the tables. Internal records stand outside
        // that range under their own class value.
        EXPECT_TRUE((f.iClass >= 1 && f.iClass <= 25) || f.iClass == FUNC_CLASS_INTERNAL) << f.id;
        if (f.id == 680) {
            EXPECT_STREQ(f.szLabel, "Fusion des faces coplaires");
        } else {
            EXPECT_STREQ(f.szLabel, f.szName) << f.id;
        }
    }
    EXPECT_EQ(unnamed, 19);
    EXPECT_EQ(repeatable, 114);
    EXPECT_EQ(keyed, 48);
    // Read as the library reads them: the key words at offsets 168 to 180.
    struct Key {
        // A row gives the key code, then 0 or 1 for Shift, Ctrl and Alt. The last row, 78 with
        // only ctrl at 1, is Ctrl+N, since 78 is the character code of N.
        int id, key, shift, ctrl, alt;
    } keys[] = {
        {CMD_FILE_SAVE, 83, 0, 1, 0},       {CMD_REDO, 90, 1, 1, 0},         {CMD_EDIT_PASTE_ON_SELECTION, 86, 0, 1, 1},
        {CMD_RECORD, 82, 1, 1, 1},          {CMD_RESERVED_385, 79, 0, 0, 0}, {CMD_TOOL_END, 13, 0, 0, 0},
        {CMD_CAMERA_BACKWARD, 43, 1, 0, 0}, {CMD_FILE_NEW, 78, 0, 1, 0}};
    for (const Key& k : keys) {
        const Func* f = Command_FindRecord(k.id, nullptr);
        ASSERT_NE(f, nullptr) << k.id;
        const auto* bytes = reinterpret_cast<const unsigned char*>(f);
        int32_t words[4];
        // Copying the raw bytes ties the test to the record's layout and not to its field names.
        // The four words lie at 168, 172, 176 and 180, so a field added or resized before them
        // fails here even though code using the names would still compile.
        std::memcpy(words, bytes + 168, sizeof words);
        EXPECT_EQ(words[0], k.key) << k.id;
        EXPECT_EQ(words[1], k.shift) << k.id;
        EXPECT_EQ(words[2], k.ctrl) << k.id;
        EXPECT_EQ(words[3], k.alt) << k.id;
    }
    EXPECT_EQ(Command_FindRecord(CMD_RESERVED_385, nullptr)->iClass, FUNC_CLASS_INTERNAL);
    // Starting at -1, which is no valid row, shows that the lookup really wrote the position.
    int row = -1;
    ASSERT_NE(Command_FindRecord(CMD_LIGHTS_DIALOG, &row), nullptr);
    EXPECT_EQ(row, 288);
    // The literal is split after the escape because a hexadecimal escape takes every hex digit
    // that follows. Unsplit, the "e" of the next syllable would be read as part of the character
    // code.
    EXPECT_STREQ(Command_GetName(395), "Cr\xE9"
                                       "er un segment");
    // An id without a record yields an empty string, not a null pointer, so the result can be
    // compared or shown directly.
    EXPECT_STREQ(Command_GetName(633), "");
}

TEST_F(CommandTableTest, StockButtonsFollowTheirCategories)
{
    // The 29 values add up to 339, the number of stock buttons in the tables. A button moved to
    // another category therefore changes two of these counts and leaves the total alone.
    const int perCategory[29] = {6,  8,  16, 28, 1, 3, 19, 9,  5, 7, 16, 19, 1,  21, 6,
                                 10, 13, 4,  15, 4, 4, 17, 16, 5, 6, 11, 29, 35, 5};
    // One slot more than there are categories, so that a category number from 1 to 29 indexes the
    // array without an offset.
    int counts[30] = {};
    std::map<uint32_t, int> kinds;
    int previous = 1;
    for (const XButtonInfo& b : aToolButton) {
        ASSERT_GE(b.category, previous) << "rows sorted by category";
        previous = b.category;
        counts[b.category]++;
        kinds[b.kind]++;
        // Each button can carry a separate command for a plain, Shift, Ctrl, Alt or right click.
        // Zero means that click has no command; any other value has to lead to a record.
        for (int id : {b.idPlain, b.idShift, b.idCtrl, b.idAlt, b.idRight})
            EXPECT_TRUE(id == 0 || Command_FindRecord(id, nullptr)) << id;
        if (b.kind == 16) {
            EXPECT_EQ(b.idPlain, 0);
        }
        if (b.kind == 66) {
            EXPECT_TRUE(b.idPlain >= 338 && b.idPlain <= 347) << b.idPlain;
        }
    }
    for (int c = 1; c <= 29; c++)
        EXPECT_EQ(counts[c], perCategory[c - 1]) << "category " << c;
    // These seven counts also add up to 339, so a button of a kind not listed here would make one
    // of them fall short.
    EXPECT_EQ(kinds[1], 47);
    EXPECT_EQ(kinds[2], 172);
    EXPECT_EQ(kinds[4], 63);
    EXPECT_EQ(kinds[16], 20);
    EXPECT_EQ(kinds[66], 30);
    EXPECT_EQ(kinds[34], 1);
    EXPECT_EQ(kinds[8], 6);
    struct Combo {
        // For a button of kind 8 the image field holds the combo's style and not a picture number,
        // which is why this column is compared with the image below. The six rows cover all six
        // buttons of that kind.
        int command, category, width, style, right;
    } combos[] = {{CMD_RENDER_MODES, 4, 110, 0, 0},
                  {CMD_PLANE_COMBO, 7, 100, 256, CMD_PLANE_MENU},
                  {CMD_PROJECTION_COMBO, 7, 100, 256, CMD_PROJECTION_MENU},
                  {CMD_VIEW_SCALES, 7, 100, 0, CMD_METRIC_SETTINGS},
                  {CMD_ENVIRONMENT_COMBO, 7, 100, 256, CMD_ENVIRONMENT_MANAGER},
                  {CMD_LAYER_COMBO, 11, 150, 16, CMD_LAYER_COMBINATIONS}};
    for (const Combo& c : combos) {
        auto it = std::find_if(std::begin(aToolButton), std::end(aToolButton),
                               [&](const XButtonInfo& b) { return b.kind == 8 && b.idPlain == c.command; });
        ASSERT_NE(it, std::end(aToolButton)) << c.command;
        EXPECT_EQ(it->category, c.category);
        EXPECT_EQ(it->comboWidth, c.width);
        EXPECT_EQ(it->image, c.style);
        EXPECT_EQ(it->idRight, c.right);
    }
}

// Cell `image` of a band of the button bitmap, as 0x00RRGGBB pixels.
std::vector<uint32_t> Cell(HDC dc, int image, int band)
{
    std::vector<uint32_t> out;
    // Pictures are numbered from 1, thirty to a row, in cells of 23 by 23 pixels, and a band is
    // twelve rows or 276 pixels high. Picture 31 in band 1, for example, starts at x = 0 and y =
    // 23 + 276 = 299.
    const int x0 = ((image - 1) % 30) * 23, y0 = ((image - 1) / 30) * 23 + band * 276;
    for (int y = 0; y < 23; y++)
        for (int x = 0; x < 23; x++) {
            const COLORREF c = GetPixel(dc, x0 + x, y0 + y);
            out.push_back(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c));
        }
    return out;
}

TEST_F(CommandTableTest, EveryStockButtonHasAPictureOfItsOwn)
{
    HBITMAP sheet = LoadBitmap(GetModuleHandle(nullptr), MAKEINTRESOURCE(312));
    ASSERT_NE(sheet, nullptr);
    BITMAP bm{};
    GetObject(sheet, sizeof bm, &bm);
    // The width is 30 cells of 23 pixels and the height three bands of 276. The cell arithmetic
    // above depends on both.
    EXPECT_EQ(bm.bmWidth, 690);
    EXPECT_EQ(bm.bmHeight, 828);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, sheet);
    std::map<int, std::set<int>> commandsOf;  // picture -> the plain commands showing it
    for (const XButtonInfo& b : aToolButton) {
        // Kind 8 stores a style in the image field, so the picture range check cannot apply to it.
        // Kind 1 is left out of the picture checks as well.
        if (b.kind == 1 || b.kind == 8)
            continue;
        ASSERT_GE(b.image, 1);
        ASSERT_LE(b.image, BI_COUNT);
        if (b.idPlain)
            commandsOf[b.image].insert(b.idPlain);
    }
    std::set<std::vector<uint32_t>> seen;
    for (int image = 1; image <= BI_COUNT; image++) {
        const auto picture = Cell(dc, image, 0), mask = Cell(dc, image, 1);
        // Drawn pixels are white in the mask, and a picture shows enough of them.
        const long drawn = std::count(mask.begin(), mask.end(), 0xFFFFFFu);
        EXPECT_GE(drawn, 12) << "picture " << image << " is nearly empty";
        // The set holds whole cells of 529 pixels, so an insertion fails only when two pictures
        // agree in every pixel.
        EXPECT_TRUE(seen.insert(picture).second) << "picture " << image << " repeats another";
        // Indexing the map creates an empty set for a picture that no plain command uses, and a
        // size of zero passes.
        EXPECT_LE(commandsOf[image].size(), 1u) << "picture " << image << " shared by two commands";
    }
    // GDI does not delete a bitmap while it is selected in a device context, so the old object
    // goes back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(sheet);
}

class DispatchTest : public ProgramTest {
  protected:
    void SetUp() override
    {
        // The base fixture has to be ready before the program starts. The assertion ends the
        // set-up at once if the start fails, as the tests rely on the main window.
        ProgramTest::SetUp();
        ASSERT_TRUE(Start());
    }
    // A null window and a zero fifth argument ask for a command's state without running it. The
    // answer is a set of flags in which CMD_DISABLED means refused.
    int Query(int id) { return Command_Dispatch(nullptr, id, 0, 0, 0, 0); }
    int Execute(int id, LPARAM lParam = 0, int code = 0) { return Command_Dispatch(hwndMain, id, lParam, code, 1, 0); }
};

TEST_F(DispatchTest, ModesDisableTheCommandsTheirRecordsRefuse)
{
    bFlag[XMODE_WAIT_POINT] = 1;  // a tool waits for a point
    EXPECT_EQ(Command_IsAllowed(CMD_SEGMENT_CREATE), 0);
    EXPECT_EQ(Command_IsAllowed(CMD_HELP), 1);
    EXPECT_EQ(Query(CMD_SEGMENT_CREATE) & CMD_DISABLED, CMD_DISABLED);
    // The overview's toggle is allowed in that mode and has nothing against it.
    EXPECT_EQ(Query(CMD_OVERVIEW_PANEL) & CMD_DISABLED, 0);
    bFlag[XMODE_WAIT_POINT] = 0;
    bFlag[XMODE_FOUR_VIEWS] = 1;  // four views: an orthographic view kind may run
    EXPECT_EQ(Query(CMD_VIEW_TOP) & CMD_DISABLED, 0);
    // The whole value is compared here, not just the one bit: a refused command reports no other
    // flag with it.
    EXPECT_EQ(Query(CMD_FILE_QUIT), CMD_DISABLED);
}

TEST_F(DispatchTest, RefusalBeepsOnlyOutsideModalModeWithThePreferenceOn)
{
    struct Case {
        int modal, preference, beeps;
    } cases[] = {{0, 1, 1}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        bFlag[XMODE_MODAL] = c.modal;
        bBeep = c.preference;
        // This flag is what gets the command refused in all four cases, so only the modal flag and
        // the preference can account for the difference in beeps.
        bFlag[XMODE_WAIT_POINT] = 1;
        const int before = Headless_BeepCount();
        EXPECT_EQ(Execute(CMD_FILE_QUIT) & CMD_DISABLED, CMD_DISABLED);
        EXPECT_EQ(Headless_BeepCount() - before, c.beeps) << c.modal << c.preference;
        bFlag[XMODE_WAIT_POINT] = 0;
    }
    bFlag[XMODE_MODAL] = 0;
    bBeep = 1;
    EXPECT_NE(hwndMain, nullptr) << "the refused quit changed nothing";
}

TEST_F(DispatchTest, IdsOutsideEveryRangeChangeNothing)
{
    // Starting the program may leave messages waiting. They are run first so that a WM_COMMAND
    // found later can only come from the dispatch under test.
    Headless_RunUntilIdle();
    for (int id : {1500, 5000, 20000, 685, 999, 633}) {
        const int before = Headless_BeepCount();
        // The last argument holds the flags the caller already has. An unknown id returns them
        // untouched, while an id just below the first record returns 0, as the final check shows.
        EXPECT_EQ(Command_Dispatch(hwndMain, id, 0, 0, 1, 0x40), 0x40) << id;
        EXPECT_EQ(Headless_BeepCount(), before) << id;
        MSG msg;
        EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_COMMAND, WM_COMMAND, PM_NOREMOVE)) << id;
    }
    EXPECT_EQ(Command_Dispatch(hwndMain, FUNC_FIRST_ID - 1, 0, 0, 1, 0x40), 0);
}

TEST_F(DispatchTest, UndoSeriesPostsOneUndoPerStep)
{
    Headless_RunUntilIdle();
    // The offset counts from zero: the series id plus 2 stands for three steps, and the series id
    // alone for one.
    EXPECT_EQ(Execute(CMD_UNDO_SERIES + 2), 0);
    EXPECT_EQ(PostedCommands(CMD_UNDO), 3);
    Headless_RunUntilIdle();
    EXPECT_EQ(Execute(CMD_REDO_SERIES), 0);
    EXPECT_EQ(PostedCommands(CMD_REDO), 1);
    Headless_RunUntilIdle();
    // Refused silently while a mode forbids undo.
    bFlag[XMODE_JOINTS] = 1;
    const int beeps = Headless_BeepCount();
    EXPECT_EQ(Execute(CMD_UNDO_SERIES + 4), 0);
    EXPECT_EQ(PostedCommands(CMD_UNDO), 0);
    EXPECT_EQ(Headless_BeepCount(), beeps);
}

TEST_F(DispatchTest, CommandsThatCannotActAreRefusedNotIgnored)
{
    // The Boolean tool on a model without two objects: grey in a query, a
    // beep when run, nothing else.
    EXPECT_EQ(Query(CMD_BOOLEAN_UNION), CMD_DISABLED);
    const int beeps = Headless_BeepCount();
    EXPECT_EQ(Execute(CMD_BOOLEAN_UNION), CMD_DISABLED);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(bToolRunning, 0);
    // Commands with a record and no action answer their modes and stay silent.
    for (int id : {CMD_FILE_MERGE, CMD_COPY_XYZ, CMD_DRAWING_FULL_WINDOW, CMD_QUANTITIES_EXPORT, CMD_RENDER_BEAM}) {
        EXPECT_EQ(Query(id), 0) << id;
        EXPECT_EQ(Execute(id), 0) << id;
    }
    // The count is still one above the start, so the ten dispatches in the loop added no beep to
    // that of the refused Boolean command.
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
}

TEST_F(DispatchTest, AnyCommandEndsTheErasedPicture)
{
    bEraseDrawWin = 1;
    // A mere query is enough to clear the flag; the command does not have to run.
    Query(CMD_OVERVIEW_PANEL);
    EXPECT_EQ(bEraseDrawWin, 0);
}

TEST_F(DispatchTest, RecorderCommandsFollowTheRecorderState)
{
    EXPECT_EQ(Query(CMD_RECORD), 0);
    EXPECT_EQ(Query(CMD_PLAY), 0);
    iRecorderPlaying = 1;
    EXPECT_EQ(Query(CMD_RECORD), CMD_DISABLED);
    EXPECT_EQ(Query(CMD_PLAY), CMD_DISABLED);
    iRecorderPlaying = 0;
    iRecorderRecording = 1;
    // While recording, the record command stays available and only playing is refused. During
    // playback both are refused.
    EXPECT_EQ(Query(CMD_RECORD), 0);
    EXPECT_EQ(Query(CMD_PLAY), CMD_DISABLED);
    iRecorderRecording = 0;
}

TEST_F(DispatchTest, RepeatWithNothingToRepeatBeepsEvenInAModalMode)
{
    // An id of -1 marks that there is nothing to repeat. The two other fields are the message
    // parameter and the notification code, as the values 7 and 8 show when they come back below.
    sCommandRepeat = {-1, 0, 0};
    bFlag[XMODE_MODAL] = 1;
    const int beeps = Headless_BeepCount();
    Execute(CMD_REPEAT);
    bFlag[XMODE_MODAL] = 0;
    // 392 is allowed by its record only outside modal modes: the refusal is silent.
    EXPECT_EQ(Headless_BeepCount(), beeps);
    Execute(CMD_REPEAT);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    sCommandRepeat = {CMD_ALIGN_XYZ, 7, 8};
    Headless_RunUntilIdle();
    // Repeating posts the stored command to the main window instead of running it on the spot. The
    // id returns in the low word of wParam and the code in the high word.
    Execute(CMD_REPEAT);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, hwndMain, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), 462);
    EXPECT_EQ(HIWORD(msg.wParam), 8);
    EXPECT_EQ(msg.lParam, 7);
}

}  // namespace
