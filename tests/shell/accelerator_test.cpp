/*
 * Checks the key bindings and gestures away from their editor: finding and posting commands, the
 * binary block, the key file, the text listing, and the replacement of a file through a temporary
 * one. Input tests inject keys or build wheel messages, pump them and compare the commands posted.
 * Storage tests read hand-built bytes into the tables and compare rows, or write the tables out
 * and compare bytes. Both kinds work on the global pKeyBindings, so the tests of refused input
 * copy it first to show that nothing moved.
 */
#include <cctype>
#include <cstdio>
#include <string>

#include "model/alloc.h"
#include "model/safefile.h"

#include "shell/accelerator.h"

#include "tests/shell/keys_fixture.h"

namespace {

using keystest::KeysTest;
using keystest::Put;
using keystest::ReadAll;
using keystest::WriteAll;
const auto TempPath = keystest::DataPath;

// Copies the rows by value, so later changes to the global table do not reach the snapshot.
std::vector<KeyBinding> Snapshot(int rows) { return std::vector<KeyBinding>(pKeyBindings, pKeyBindings + rows); }

// Compares whole structures byte by byte; the snapshot has to hold at least this many rows.
bool SameBindings(const std::vector<KeyBinding>& a, int rows)
{
    return std::memcmp(a.data(), pKeyBindings, sizeof(KeyBinding) * static_cast<size_t>(rows)) == 0;
}

TEST_F(KeysTest, CtrlNPostsItsCommandOncePerKeyDownAndCtrlAlonePostsModifierChanges)
{
    // All typed before any is handled: N still counts with the Ctrl held
    // when it went down. The second down of each key is its auto-repeat.
    Headless_KeyDown(VK_CONTROL);
    Headless_KeyDown(VK_CONTROL);
    Headless_KeyDown('N');
    Headless_KeyDown('N');
    Headless_KeyUp('N');
    Headless_KeyUp(VK_CONTROL);
    Pump();
    // Four key-downs and two key-ups give four commands: the repeat of Ctrl changes no modifier
    // and posts nothing, while the repeat of N runs its command again.
    EXPECT_EQ(Commands(), (std::vector<int>{CMD_MODIFIERS_CHANGED, CMD_FILE_NEW, CMD_FILE_NEW, CMD_MODIFIERS_CHANGED}));
}

TEST_F(KeysTest, ModifiersMustMatchExactlyAndInternalRowsNeverAnswer)
{
    int row = -1;
    EXPECT_EQ(Accelerator_FindCommand('Z', ACCEL_CTRL, &row), 1);
    // FindCommand gives back a row of aFunc, not a command id, hence the lookup.
    EXPECT_EQ(aFunc[row].id, 311);
    EXPECT_EQ(Accelerator_FindCommand('Z', ACCEL_CTRL | ACCEL_SHIFT, &row), 1);
    EXPECT_EQ(aFunc[row].id, 312);
    // Ctrl+Z is bound, but the extra Alt makes it another combination.
    EXPECT_EQ(Accelerator_FindCommand('Z', ACCEL_ALT | ACCEL_CTRL, &row), 0);
    // Row 385 carries O without modifiers, but internal rows answer no key.
    EXPECT_EQ(Accelerator_FindCommand('O', 0, &row), 0);
    // Unbound rows have key 0: a key code of 0 finds nothing.
    EXPECT_EQ(Accelerator_FindCommand(0, 0, &row), 0);
}

TEST_F(KeysTest, ABoundLetterTypedIntoAnEditOnlyTypes)
{
    HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, host, nullptr, nullptr, nullptr);
    HWND panel =
        CreateWindowEx(0, "VTestWindow", "", WS_CHILD | WS_VISIBLE, 10, 40, 100, 20, host, nullptr, nullptr, nullptr);
    // The focus decides here: the edit control takes the letter as text, and the panel below lets
    // it through as a command.
    SetFocus(edit);
    Headless_TypeText("v");
    Pump();
    char text[16] = "";
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "v");
    EXPECT_TRUE(Commands().empty());
    // The same key anywhere else runs the command bound to it.
    SetFocus(panel);
    // A virtual key code for a letter is its capital, whatever the case typed.
    Headless_KeyPress('V');
    Pump();
    EXPECT_EQ(Commands(), (std::vector<int>{395}));
}

// Wheel movements in the order they arrive, and the commands expected from them, also in order.
struct WheelCase {
    std::vector<int> deltas;
    std::vector<int> commands;
};

// GoogleTest finds this by argument-dependent lookup and prints the deltas in place of the raw
// bytes of the case.
void PrintTo(const WheelCase& c, std::ostream* os)
{
    for (int d : c.deltas)
        *os << d << " ";
}

class WheelTest : public KeysTest, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTest, DeltasAreSummedAndEach120StepsByItsSign)
{
    for (int delta : GetParam().deltas) {
        // The wheel delta travels in the high word of wParam. Casting through short keeps its sign
        // bits: -120 becomes 0xFF88, which reads back as -120.
        MSG msg{host, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0, 0, {}};
        Accelerator_TranslateMessage(host, &msg);
    }
    Pump();
    EXPECT_EQ(Commands(), GetParam().commands);
}

// Three steps of -40 reach -120 and zoom in once; two reach only -80 and post nothing. In the last
// case -60 and 60 cancel out, so the 120 that follows gives exactly one zoom out.
INSTANTIATE_TEST_SUITE_P(Wheel, WheelTest,
                         ::testing::Values(WheelCase{{-120}, {CMD_ZOOM_IN}}, WheelCase{{120}, {CMD_ZOOM_OUT}},
                                           WheelCase{{-240}, {CMD_ZOOM_IN, CMD_ZOOM_IN}},
                                           WheelCase{{-40, -40, -40}, {CMD_ZOOM_IN}}, WheelCase{{-40, -40}, {}},
                                           WheelCase{{-60, 60, 120}, {CMD_ZOOM_OUT}}));

// A block with three records: 300 with Ctrl+N and a three-point gesture, an
// id that no row has (its gesture skipped), and 395 with V.
std::vector<uint8_t> HandBuiltBlock()
{
    // The block is a record count, then for each record the id, key, modifiers, number of points
    // and two further words, followed by the points as x, y pairs and one direction code fewer
    // than there are points.
    std::vector<uint8_t> b;
    Put(&b, {3});
    // The two words after the point count are nonzero on purpose: the block written back has 0 in
    // both, which shows that they are not kept.
    Put(&b, {CMD_FILE_NEW, 'N', 2, 3, 0x1234, 0x5678, 0, 0, 10, 0, 10, 10, 2, 4});
    // The reader has to step over this record's two points and one code, or it would look for the
    // next id in the wrong place.
    Put(&b, {999, 'Q', 0, 2, 0, 0, 1, 1, 2, 2, 3});
    Put(&b, {CMD_SEGMENT_CREATE, 'V', 0, 0, 0, 0});
    return b;
}

TEST_F(KeysTest, BlockFromHandBuiltBytesReadsAndWritesBackInRowOrder)
{
    const std::vector<uint8_t> block = HandBuiltBlock();
    const unsigned char* p = block.data();
    ASSERT_EQ(Accelerator_ReadBlock(&p, block.data() + block.size(), nullptr, 1), 1);
    // On success the pointer is moved just past the block, so a caller can go on reading there.
    EXPECT_EQ(p, block.data() + block.size());

    const int newDoc = RowOf(CMD_FILE_NEW), open = RowOf(CMD_FILE_OPEN), segment = RowOf(CMD_SEGMENT_CREATE);
    EXPECT_EQ(pKeyBindings[newDoc].key, 'N');
    EXPECT_EQ(pKeyBindings[newDoc].modifiers, ACCEL_CTRL);
    const Stroke* s = Accelerator_GetStroke(newDoc);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->count, 3);
    EXPECT_EQ(s->points[2].x, 10);
    EXPECT_EQ(s->points[2].y, 10);
    // The piece from (0,0) to (10,0) has code 2 and the one from (10,0) to (10,10) has code 4.
    EXPECT_EQ(s->codes[0], 2);
    EXPECT_EQ(s->codes[1], 4);
    EXPECT_EQ(pKeyBindings[segment].key, 'V');
    // Commands the block does not list are left without key or gesture.
    EXPECT_EQ(pKeyBindings[open].key, 0);
    // After a successful read, a row without a gesture has an empty stroke, not a null one.
    EXPECT_EQ(Accelerator_GetStroke(open)->count, 0);

    std::vector<uint8_t> expected;
    // Writing lists every row, bound or not, so the count is NB_FUNC although the block read had
    // three records.
    Put(&expected, {NB_FUNC});
    for (const Func& r : aFunc) {
        if (r.id == 300)
            Put(&expected, {CMD_FILE_NEW, 'N', 2, 3, 0, 0, 0, 0, 10, 0, 10, 10, 2, 4});
        else if (r.id == 395)
            Put(&expected, {CMD_SEGMENT_CREATE, 'V', 0, 0, 0, 0});
        else
            Put(&expected, {r.id, 0, 0, 0, 0, 0});
    }
    unsigned char* stored = nullptr;
    int size = 0;
    ASSERT_EQ(Accelerator_StoreBlock(&stored, &size), 1);
    EXPECT_EQ(std::vector<uint8_t>(stored, stored + size), expected);
    ALLOCPTR(&stored, 0, 0);
}

TEST_F(KeysTest, OutOfRangeDirectionCodesAreCodedAgainFromThePoints)
{
    std::vector<uint8_t> b;
    // 9 and -3 are not usable codes; the three points go right and then down, which gives 2 and 4
    // again.
    Put(&b, {1, 395, 'V', 0, 3, 0, 0, 0, 0, 10, 0, 10, 10, 9, -3});
    const unsigned char* p = b.data();
    ASSERT_EQ(Accelerator_ReadBlock(&p, b.data() + b.size(), nullptr, 1), 1);
    const Stroke* s = Accelerator_GetStroke(RowOf(CMD_SEGMENT_CREATE));
    ASSERT_EQ(s->count, 3);
    EXPECT_EQ(s->codes[0], 2);
    EXPECT_EQ(s->codes[1], 4);
}

// A block that must be refused: a name for the case, its bytes, and the caption expected on the
// message box.
struct DamagedBlock {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* caption;
};

void PrintTo(const DamagedBlock& c, std::ostream* os) { *os << c.what; }

class DamagedBlockTest : public KeysTest, public ::testing::WithParamInterface<DamagedBlock> {};

// Several cases begin with a complete record for row 300, so this also proves that nothing is
// applied before the whole block has been read.
TEST_P(DamagedBlockTest, IsRefusedWithABoxAndChangesNothing)
{
    const std::vector<KeyBinding> before = Snapshot(NB_FUNC);
    const std::vector<uint8_t>& bytes = GetParam().bytes;
    const unsigned char* p = bytes.data();
    EXPECT_EQ(Accelerator_ReadBlock(&p, bytes.data() + bytes.size(), nullptr, 1), 0);
    // Unlike a successful read, a refused one leaves the pointer at the start.
    EXPECT_EQ(p, bytes.data());
    EXPECT_TRUE(SameBindings(before, NB_FUNC));
    EXPECT_EQ(Accelerator_GetStroke(RowOf(CMD_FILE_NEW)), nullptr);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), "accelerator");
    EXPECT_STREQ(Headless_MessageBoxCaption(0), GetParam().caption);
}

std::vector<uint8_t> Words(std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> b;
    Put(&b, words);
    return b;
}

// Appends zero bytes; adding 2 leaves half a 32-bit word, which cuts a record in the middle of a
// field.
std::vector<uint8_t> Grow(std::vector<uint8_t> b, size_t more)
{
    b.resize(b.size() + more);
    return b;
}

// Each case breaks one length. A count of 1000000 is followed by only 24 bytes; 0x7FFFFFFF points
// would overflow a 32-bit size calculation; three points come with one code where two are needed;
// and a second record stops inside its id or after its key.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DamagedBlockTest,
    ::testing::Values(DamagedBlock{"empty", {}, "875"}, DamagedBlock{"count cut", {1, 0}, "875"},
                      DamagedBlock{"negative count", Words({-1}), "876"},
                      DamagedBlock{"count beyond the bytes", Words({1000000, 300, 'N', 2, 0, 0, 0}), "876"},
                      DamagedBlock{"huge gesture", Words({1, 300, 'N', 2, 0x7FFFFFFF, 0, 0}), "930"},
                      DamagedBlock{"codes cut", Words({1, 300, 'N', 2, 3, 0, 0, 0, 0, 10, 0, 10, 10, 2}), "930"},
                      DamagedBlock{"id cut", Grow(Words({2, 300, 'N', 2, 3, 0, 0, 0, 0, 10, 0, 10, 10, 2, 4}), 2),
                                   "893"},
                      DamagedBlock{"binding cut", Words({2, 300, 'N', 2, 2, 0, 0, 0, 0, 10, 0, 2, 301, 'O'}), "916"}),
    [](const auto& info) {
        // Test names allow no spaces, so "count cut" becomes "count_cut". The names must still
        // differ from each other after this.
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(KeysTest, SavedFileLoadsBackAndAFileOfAnotherKindIsRefused)
{
    const std::string path = TempPath("keys.ACC");
    Stroke s{};
    Stroke_AddPoint(host, &s, 0, 0);
    // Up and then right, which should come back as codes 0 and 2.
    Stroke_AddPoint(host, &s, 0, -20);
    Stroke_AddPoint(host, &s, 20, -20);
    ASSERT_EQ(Accelerator_SetGesture(RowOf(CMD_SEGMENT_DELETE), &s), 1);
    pKeyBindings[RowOf(CMD_SEGMENT_DELETE)].key = VK_F2;
    ASSERT_EQ(Accelerator_SaveFileTo(path.c_str()), 1);
    const std::vector<uint8_t> saved = ReadAll(path);
    // Stops here on a short file, since the slices below would run past its end.
    ASSERT_GE(saved.size(), 12u);
    EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "VMAC");
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 4, saved.begin() + 12), std::vector<uint8_t>(8, 0));

    const std::vector<KeyBinding> before = Snapshot(NB_FUNC);
    // The tables are dropped and set up anew, so the key and gesture found afterwards must come
    // from the file.
    Accelerator_FreeAll();
    Stock();
    ASSERT_EQ(Accelerator_LoadFileFrom(path.c_str()), 1);
    EXPECT_TRUE(SameBindings(before, NB_FUNC));
    const Stroke* back = Accelerator_GetStroke(RowOf(CMD_SEGMENT_DELETE));
    ASSERT_EQ(back->count, 3);
    EXPECT_EQ(back->codes[0], 0);
    EXPECT_EQ(back->codes[1], 2);

    // The same bytes with an environment file's magic.
    std::vector<uint8_t> other = saved;
    // Only the first four bytes differ from a file that has just loaded, so the refusal rests on
    // them alone.
    std::memcpy(other.data(), "VMEN", 4);
    // A key that the file does not hold: if the refused load applied its rows anyway, the
    // comparison would show it.
    pKeyBindings[RowOf(CMD_FILE_NEW)].key = 'M';
    const std::vector<KeyBinding> kept = Snapshot(NB_FUNC);
    WriteAll(path, other);
    EXPECT_EQ(Accelerator_LoadFileFrom(path.c_str()), 0);
    EXPECT_TRUE(SameBindings(kept, NB_FUNC));
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "839");
}

TEST_F(KeysTest, ListingHasOneLinePerRowWithClassNameAndKeyText)
{
    const std::string path = TempPath("keys.TXT");
    ASSERT_EQ(Accelerator_ListFileTo(path.c_str()), 1);
    const std::vector<uint8_t> bytes = ReadAll(path);
    const std::string text(bytes.begin(), bytes.end());
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // listing begins with row 300.
    EXPECT_EQ(text.rfind("300\tFichier\tNouveau document\tCtrl+N\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("312\tEdition\tRefaire une op\xE9ration\tCtrl+Maj+Z\r\n"), std::string::npos);
    // A row without a key keeps its last tab and ends with an empty field.
    EXPECT_NE(text.find("396\tOutils segment\tEffacer un segment\t\r\n"), std::string::npos);
}

TEST_F(KeysTest, SafeFileAbandonedLeavesThePreviousFileAndNoTemporaryFile)
{
    const std::string path = TempPath("safe.bin");
    WriteAll(path, {1, 2, 3});
    SafeFile f;
    ASSERT_EQ(SafeFile_Open(&f, path.c_str()), 1);
    // The temporary name is copied before Abandon, so the check below does not depend on what is
    // left in the structure.
    const std::string temp = f.temp;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(f.handle, "xx", 2, &written, nullptr));
    SafeFile_Abandon(&f);
    // What was written went to the temporary file, so the three old bytes are still there.
    EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(GetFileAttributes(temp.c_str()), INVALID_FILE_ATTRIBUTES);

    ASSERT_EQ(SafeFile_WriteAll(path.c_str(), "abcd", 4), 1);
    EXPECT_EQ(ReadAll(path), (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
    // A folder that does not exist: nothing is written and the error says why.
    EXPECT_EQ(SafeFile_WriteAll((path + ".missing/x").c_str(), "abcd", 4), 0);
}

}  // namespace
