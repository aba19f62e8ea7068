/*
 * Loads, saves and replaces the arrangement of toolbars, panels and key bindings, and checks each
 * result through the bars that then exist. Most tests start from one byte stream built by hand,
 * whose known layout lets the damaged variants change a single field at a fixed offset. A load
 * goes from bytes to bars and bindings, and a save goes back from these to a file. The bars and
 * bindings are global, so the fixture registers the window classes the panels need before any load
 * and deletes the bars before their dock window.
 */
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>

#include "model/layerwin.h"

#include "views/sources.h"
#include "views/stamp.h"

#include "tools/aidenum.h"

#include "shell/accelerator.h"
#include "shell/environment.h"
#include "shell/layerbar.h"

#include "tests/shell/keys_fixture.h"

namespace {

using keystest::DataPath;
using keystest::KeysTest;
using keystest::Put;
using keystest::WriteAll;

void PutName(std::vector<uint8_t>* out, const char* name, size_t size)
{
    std::string field(name);
    // Resizing pads a short name with zeros and cuts a long one, so the field has the same size
    // for any name. A name that fills the field has no terminator.
    field.resize(size, '\0');
    out->insert(out->end(), field.begin(), field.end());
}

// An environment stream built from the byte layout: four dock records; the
// layer bar (shown) and a bar of a type this program has no panel for; the
// "Outils généraux" toolbar docked on top with the segment button (its
// Shift command stored as 999), a separator, a button whose command has no
// stock row and the layer combo stored 90 wide; Ctrl+N for command 300.
std::vector<uint8_t> HandBuilt()
{
    // The words appended after this tag take four bytes each. The offsets used for the damaged
    // streams are counted from this layout, so a word added or removed here has to be followed
    // there.
    std::vector<uint8_t> b{'V', 'M', 'E', 'N'};
    Put(&b, {4});
    for (int i = 0; i < 4; ++i)
        Put(&b, {0, 0, 0, 0, 0});
    Put(&b, {2});
    for (int type : {1001, 1701}) {
        // Only type 1001 is marked as shown. With its two padding words a bar record takes 12 +
        // 100 + 44 + 8 = 164 bytes, and its single item another 124.
        Put(&b, {type == 1001 ? 1 : 0, type, 0x100});
        PutName(&b, "stored name", 100);
        // The leading 1 is the number of items that follow the record. The frame begins at the
        // seventh word, 136 bytes into the record, which is where one of the damaged streams
        // writes its oversized rectangle.
        Put(&b, {1, 0, 0, 0, 0, 0, INT_MAX, 0, 0, 0, 0});
        b.resize(b.size() + 8);
        Put(&b, {1000, 0, 0, 0, 200, 60});
        PutName(&b, "classlayer", 100);
    }
    Put(&b, {1});
    Put(&b, {1, 1008, 0x10 | 0x1});
    PutName(&b, "Outils g\xE9n\xE9raux", 100);
    // The 4 announces the buttons that follow, and the two values of 24 at the end are the button
    // width and height. The whole record takes 12 + 100 + 80 = 192 bytes.
    Put(&b, {4, 0, 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 24, 24});
    // A button takes 17 words, or 68 bytes, beginning with category, kind and picture. Then come
    // the plain, Shift, Ctrl, Alt and right-click commands, so 999 is in the Shift place.
    Put(&b, {12, 2, 5, 395, 999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Put(&b, {12, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Put(&b, {12, 2, 6, 604, 11, 12, 13, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Put(&b, {11, 8, 16, 387, 0, 0, 0, 0, 0, 90, 0, 0, 0, 0, 0, 0, 0});
    // The first word is the number of bindings. One binding follows as command, key, modifiers and
    // three zeros, so this last block is 28 bytes long.
    Put(&b, {1, 300, 'N', 2, 0, 0, 0});
    return b;
}

class EnvironmentTest : public KeysTest {
  protected:
    void SetUp() override
    {
        KeysTest::SetUp();
        // The dock window comes first, and the window classes have to be registered before a load
        // can create the panels that use them.
        ASSERT_EQ(XControl_CreateDockWindow(host), 1);
        ASSERT_EQ(Layer_RegisterWindowClass(), 1);
        ASSERT_EQ(AideNum_RegisterClass(), 1);
        ASSERT_EQ(Stamp_RegisterClass(), 1);
        ASSERT_EQ(Sources2_RegisterClass(), 1);
        Headless_RunUntilIdle();
    }
    void TearDown() override
    {
        // The bars are deleted while their dock window still exists, and the shared key tables of
        // the base fixture go last.
        XToolBar_DeleteAll();
        XDialog_DeleteAll();
        XControl_DeleteDockWindow();
        KeysTest::TearDown();
    }
    // With a null pointer the call only returns how many bars there are, which gives the size of
    // the array for the second call.
    static int Toolbars() { return XToolBar_GetInfo(nullptr); }
    static int DialogBars() { return XDialog_GetInfo(nullptr); }
    static std::vector<XButtonInfo> Buttons(int toolbar)
    {
        std::vector<XToolBarInfo> bars(static_cast<size_t>(Toolbars()));
        EXPECT_EQ(XToolBar_GetInfo(bars.data()), 1);
        // The buttons are copied before the loop frees the arrays they came from. The index has to
        // be below the number of toolbars, since it is not checked here.
        std::vector<XButtonInfo> items(bars[toolbar].items, bars[toolbar].items + bars[toolbar].itemCount);
        for (XToolBarInfo& t : bars)
            Skarnel_FreePtr(t.items);
        return items;
    }
    // Shown toolbars by title, and shown dialog bars by type.
    static std::vector<std::string> ShownToolbars()
    {
        std::vector<XToolBarInfo> bars(static_cast<size_t>(Toolbars()));
        XToolBar_GetInfo(bars.data());
        std::vector<std::string> shown;
        for (XToolBarInfo& t : bars) {
            if (t.visible)
                shown.push_back(t.name);
            // Each record comes with its own array of items, which the caller has to free. This
            // includes the hidden bars, whose names are not collected.
            Skarnel_FreePtr(t.items);
        }
        return shown;
    }
    static std::vector<int> ShownDialogBars()
    {
        std::vector<XDialogInfo> bars(static_cast<size_t>(DialogBars()));
        XDialog_GetInfo(bars.data());
        std::vector<int> shown;
        for (XDialogInfo& d : bars) {
            if (d.visible)
                shown.push_back(d.type);
            Skarnel_FreePtr(d.items);
        }
        return shown;
    }
    static std::string UserFile()
    {
        char path[MAX_PATH] = "";
        EnvironmentManager_UserPath(path, sizeof path);
        return path;
    }
    static int Load(const std::vector<uint8_t>& bytes)
    {
        // Passing the size lets the loader compare every count in the stream with the bytes that
        // are really there.
        return EnvironmentManager_LoadBytes(bytes.data(), static_cast<int>(bytes.size()), 1);
    }
};

TEST_F(EnvironmentTest, HandBuiltStreamMakesItsBarsRefreshedFromTheStockRows)
{
    ASSERT_EQ(Load(HandBuilt()), 1);
    // The bar of type 1701 is read and skipped.
    EXPECT_EQ(DialogBars(), 1);
    ASSERT_TRUE(hwndBarLayer);
    EXPECT_TRUE(XDialog_IsVisible(hwndBarLayer));
    // The stream says "stored name", but the bar shows the program's own title, so a stored title
    // does not outlive a load.
    EXPECT_STREQ(XDialog_Record(hwndBarLayer)->name, "Fen\xEAtre des Calques");
    EXPECT_TRUE(hwndLayer);

    ASSERT_EQ(Toolbars(), 1);
    const std::vector<XButtonInfo> items = Buttons(0);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].idShift, 0);  // from the stock row, not the stored 999
    // The expected values tell the two sources apart. The first button was stored with Shift 999
    // and Ctrl 0 and comes back with 0 and 621, while the third, which has no stock row, keeps 11
    // to 14.
    EXPECT_EQ(items[0].idCtrl, 621);
    EXPECT_EQ(items[0].idRight, 621);
    EXPECT_EQ(items[2].idShift, 11);  // no stock row: kept as stored
    EXPECT_EQ(items[2].idRight, 14);
    EXPECT_EQ(items[3].comboWidth, 150);  // stored 90, the stock row says 150
    EXPECT_EQ(items[3].idRight, 508);

    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_NEW)].key, 'N');
    EXPECT_EQ(pKeyBindings[RowOf(CMD_UNDO)].key, 0);  // not listed: no key
}

// What a user sees of the bars: which, where, shown or not, with which buttons.
std::string DescribeBars()
{
    // The state is turned into text so that two arrangements can be compared in one step and a
    // failure shows the line that differs. Window handles are left out because they change each
    // time the bars are made.
    std::string out;
    char line[256];
    std::vector<XToolBarInfo> bars(static_cast<size_t>(XToolBar_GetInfo(nullptr)));
    XToolBar_GetInfo(bars.data());
    for (XToolBarInfo& t : bars) {
        std::snprintf(line, sizeof line, "toolbar %d %s v%d f%x d%d,%d,%d,%d fl%d,%d,%d,%d row%d\n", t.id, t.name,
                      t.visible, t.flags, t.docked.left, t.docked.top, t.docked.right, t.docked.bottom, t.floating.left,
                      t.floating.top, t.floating.right, t.floating.bottom, t.row);
        out += line;
        for (int i = 0; i < t.itemCount; ++i) {
            const XButtonInfo& b = t.items[i];
            std::snprintf(line, sizeof line, "  %d %u %d %d %d %d %d %d w%d\n", b.category, b.kind, b.image, b.idPlain,
                          b.idShift, b.idCtrl, b.idAlt, b.idRight, b.comboWidth);
            out += line;
        }
        // The array can be freed only after its buttons have been written out, and the loop does
        // so for every bar, shown or not.
        Skarnel_FreePtr(t.items);
    }
    std::vector<XDialogInfo> dialogs(static_cast<size_t>(XDialog_GetInfo(nullptr)));
    XDialog_GetInfo(dialogs.data());
    for (XDialogInfo& d : dialogs) {
        std::snprintf(line, sizeof line, "dialog %d %s v%d f%x %d,%d,%d,%d\n", d.type, d.name, d.visible, d.flags,
                      d.frame.left, d.frame.top, d.frame.right, d.frame.bottom);
        out += line;
        for (int i = 0; i < d.itemCount; ++i) {
            std::snprintf(line, sizeof line, "  %d %s %d,%d %dx%d\n", d.items[i].id, d.items[i].className, d.items[i].x,
                          d.items[i].y, d.items[i].width, d.items[i].height);
            out += line;
        }
        Skarnel_FreePtr(d.items);
    }
    return out;
}

TEST_F(EnvironmentTest, SavedThenLoadedGivesTheSameBarsPlacesButtonsAndBindings)
{
    ASSERT_EQ(Load(HandBuilt()), 1);
    Stroke s{};
    // x runs through 0, 10, 20, 30 and 40, giving the five points that are counted after loading.
    for (int x = 0; x <= 40; x += 10)
        Stroke_AddPoint(host, &s, x, x / 2);
    ASSERT_EQ(Accelerator_SetGesture(RowOf(CMD_SEGMENT_CHANGE_LENGTH), &s), 1);
    const std::string bars = DescribeBars();
    const std::vector<KeyBinding> bindings(pKeyBindings, pKeyBindings + NB_FUNC);
    const std::string path = DataPath("saved.ENV");
    ASSERT_EQ(EnvironmentManager_Save(path.c_str()), 1);

    // Bars, bindings and strokes are all cleared before the load, so anything that matches
    // afterwards was carried by the file.
    XToolBar_DeleteAll();
    XDialog_DeleteAll();
    Accelerator_FreeAll();
    Stock();
    EXPECT_EQ(EnvironmentManager_Load(0, path.c_str(), 1), 1);
    EXPECT_EQ(DescribeBars(), bars);
    // The bindings are compared as raw bytes over the whole table, not only for the command that
    // was changed. The stroke is checked separately by its number of points.
    EXPECT_EQ(std::memcmp(bindings.data(), pKeyBindings, sizeof(KeyBinding) * NB_FUNC), 0);
    ASSERT_TRUE(Accelerator_GetStroke(RowOf(CMD_SEGMENT_CHANGE_LENGTH)));
    EXPECT_EQ(Accelerator_GetStroke(RowOf(CMD_SEGMENT_CHANGE_LENGTH))->count, 5);
}

// A toolbar whose buttons could not be copied went out announcing them with
// none behind, and a bar without its record went out zeroed; the file was
// written from them and read back as damaged. Now the save is refused.
TEST_F(EnvironmentTest, AToolbarThatCannotBeCopiedSavesNoEnvironment)
{
    ASSERT_EQ(Load(HandBuilt()), 1);
    ASSERT_EQ(Toolbars(), 1);
    const std::string path = DataPath("uncopied.ENV");
    // These are static because the lambdas below are stored as plain function pointers, which
    // allows no captures. Static variables remain reachable without one.
    static HWND bar;
    static int32_t count;
    const struct Case {
        const char* what;
        void (*spoil)();
        void (*mend)();
    } cases[] = {
        {"more buttons than a copy can hold",
         [] {
             count = XToolBar_Record(bar)->itemCount;
             XToolBar_Record(bar)->itemCount = INT_MAX;
         },
         [] { XToolBar_Record(bar)->itemCount = count; }},
        {"a bar whose window is gone", [] { pCtrl->toolbars[0] = nullptr; }, [] { pCtrl->toolbars[0] = bar; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar = pCtrl->toolbars[0];
        // A file left by the previous case would make the check for its absence fail, so it is
        // removed first.
        std::remove(path.c_str());
        const int boxes = Headless_MessageBoxCount();
        c.spoil();
        const int saved = EnvironmentManager_Save(path.c_str());
        // The damage is undone before anything is checked, because the next case and the tear-down
        // both need an intact bar.
        c.mend();
        EXPECT_EQ(saved, 0);
        EXPECT_GT(Headless_MessageBoxCount(), boxes);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // The same path can be written once the bar is whole again, so the refusals above came from
    // the bar and not from the file.
    EXPECT_EQ(EnvironmentManager_Save(path.c_str()), 1);
}

struct Damaged {
    const char* what;
    std::vector<uint8_t> bytes;
};

// GoogleTest finds this function through the type's namespace and prints the case's description
// instead of a dump of its bytes.
void PrintTo(const Damaged& d, std::ostream* os) { *os << d.what; }

class DamagedEnvironmentTest : public EnvironmentTest, public ::testing::WithParamInterface<Damaged> {};

TEST_P(DamagedEnvironmentTest, IsRefusedBeforeAnyBarIsMadeAndTheBindingsStay)
{
    // The bindings are copied before the load because they have to stay byte for byte the same: a
    // refusal halfway through must not leave some of them changed.
    const std::vector<KeyBinding> before(pKeyBindings, pKeyBindings + NB_FUNC);
    EXPECT_EQ(Load(GetParam().bytes), 0);
    EXPECT_EQ(Toolbars(), 0);
    EXPECT_EQ(DialogBars(), 0);
    EXPECT_EQ(std::memcmp(before.data(), pKeyBindings, sizeof(KeyBinding) * NB_FUNC), 0);
    ASSERT_GE(Headless_MessageBoxCount(), 1);
}

std::vector<uint8_t> With(size_t offset, std::initializer_list<int32_t> words)
{
    std::vector<uint8_t> b = HandBuilt(), w;
    Put(&w, words);
    // The words overwrite bytes in place and the stream keeps its length, so only the chosen field
    // is wrong. The offset and the words together have to fit within the stream.
    std::copy(w.begin(), w.end(), b.begin() + static_cast<long>(offset));
    return b;
}

std::vector<uint8_t> Cut(size_t keep)
{
    std::vector<uint8_t> b = HandBuilt();
    // Unlike an altered field, a cut leaves every earlier value valid, so the loader can notice it
    // only by checking the length that remains.
    b.resize(keep);
    return b;
}

// Offsets in the hand-built stream.
constexpr size_t kDocks = 4, kDialogs = kDocks + 4 + 80, kFirstItems = kDialogs + 4 + 112;
// A list starts with a count of 4 bytes, and the fields of its first record follow. The dialog
// list is at 88 and its two bars take 2 x 288 bytes, which puts the toolbar list at 88 + 4 + 576 =
// 668 and its button count at 784.
constexpr size_t kToolbars = kDialogs + 4 + 2 * (164 + 124), kButtonCount = kToolbars + 4 + 112;
constexpr size_t kFirstItemClass = kDialogs + 4 + 164 + 24, kFirstFrame = kDialogs + 4 + 136;
// The bindings start after the toolbar record of 192 bytes and four buttons of 68, at 668 + 4 +
// 192 + 272 = 1136. Cutting 30 bytes before that point ends inside the last button, and cutting 10
// bytes after it ends inside the only binding.
constexpr size_t kToolbarFlags = kToolbars + 4 + 8, kButtonWidth = kToolbars + 4 + 184,
                 kBindings = kToolbars + 4 + 192 + 4 * 68;

// Each case spoils one thing, so a failure points to the check that missed it. The first word is
// written lowest byte first and replaces the tag with "VMAC", the same one used in the test of a
// damaged file below.
INSTANTIATE_TEST_SUITE_P(
    Streams, DamagedEnvironmentTest,
    ::testing::Values(Damaged{"key-bindings magic", With(0, {0x43414D56})}, Damaged{"empty", {}},
                      Damaged{"dock count beyond the stream", With(kDocks, {1000})},
                      Damaged{"negative dialog count", With(kDialogs, {-1})},
                      Damaged{"dialog item count beyond the stream", With(kFirstItems, {100000})},
                      Damaged{"button count beyond the stream", With(kButtonCount, {5000})},
                      Damaged{"docked toolbar without a side", With(kToolbarFlags, {0})},
                      Damaged{"panel of another window class", With(kFirstItemClass, {0x74696445, 0})},
                      Damaged{"bar larger than any screen", With(kFirstFrame, {0, 0, 2000000, 2000000})},
                      Damaged{"huge buttons", With(kButtonWidth, {100000})},
                      Damaged{"cut in a button", Cut(kBindings - 30)}, Damaged{"bindings cut", Cut(kBindings + 10)}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so every other
        // character becomes an underscore. The cast is needed because isalnum is undefined for
        // negative character values.
        std::string name = info.param.what;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(EnvironmentTest, OpeningADamagedFileKeepsTheCurrentBars)
{
    ASSERT_EQ(Load(HandBuilt()), 1);
    const std::string path = DataPath("bad.ENV");
    std::vector<uint8_t> bad = HandBuilt();
    std::memcpy(bad.data(), "VMAC", 4);
    WriteAll(path, bad);
    // The current bars may be removed only after the new file has been found valid. Otherwise a
    // bad file would leave the user with no bars at all.
    EXPECT_EQ(EnvironmentManager_Open(path.c_str()), 0);
    EXPECT_EQ(Toolbars(), 1);
    EXPECT_EQ(DialogBars(), 1);
    // A good file replaces them.
    WriteAll(path, HandBuilt());
    EXPECT_EQ(EnvironmentManager_Open(path.c_str()), 1);
    // The counts are still one and not two, so the new bars take the place of the old ones instead
    // of being added to them.
    EXPECT_EQ(Toolbars(), 1);
    EXPECT_EQ(DialogBars(), 1);
}

TEST_F(EnvironmentTest, ComboListsTheEnvironmentFilesOfTheFolderAndOpensTheChosenOne)
{
    char folder[MAX_PATH] = "";
    Platform_DataFolder(folder, sizeof folder);
    const std::string dir = std::string(folder) + "/combo";
    CreateDirectory(dir.c_str(), nullptr);
    // All three files have the same valid contents, so only the extension can keep the text file
    // out of the list. The mixed spelling shows that case does not matter.
    for (const char* name : {"a.ENV", "b.env", "notes.txt"})
        WriteAll(dir + "/" + name, HandBuilt());
    // The list holds bare file names, which are later opened as they are, so the current folder
    // has to be the one with the files.
    ASSERT_TRUE(SetCurrentDirectory(dir.c_str()));

    XButtonInfo item = keystest::Button(7, 8, 366);
    // The sorting style fixes the order of the entries, which is why index 1 below can be expected
    // to be "b.env".
    item.combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT | CBS_HASSTRINGS, 0, 0, 100,
                                200, host, nullptr, nullptr, nullptr);
    XNotify open{110, 0, &item, 0};
    EnvironmentManager_OnComboNotify(&open);
    ASSERT_EQ(SendMessage(item.combo, CB_GETCOUNT, 0, 0), 2);
    char text[64] = "";
    SendMessage(item.combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "b.env");

    SendMessage(item.combo, CB_SETCURSEL, 1, 0);
    XNotify chosen{109, 0, &item, 0};
    // Choosing an entry does not load anything yet: it posts a command whose lParam points to the
    // chosen name. The bars, this combo's own among them, are therefore not replaced while its
    // notification is being handled.
    EnvironmentManager_OnComboNotify(&chosen);
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, host, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), CMD_OPEN_ENVIRONMENT);
    const char* path = reinterpret_cast<const char*>(msg.lParam);
    EXPECT_STREQ(path, "b.env");
    EXPECT_EQ(EnvironmentManager_Open(path), 1);

    // Painting the closed box shows the user's own file again.
    XNotify paint{104, 0, &item, 0};
    EnvironmentManager_OnComboNotify(&paint);
    ASSERT_EQ(SendMessage(item.combo, CB_GETCOUNT, 0, 0), 1);
    char own[MAX_PATH] = "";
    EnvironmentManager_UserPath(own, sizeof own);
    SendMessage(item.combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    // Only the part after the last slash is compared, because the box shows the file name without
    // its folder.
    EXPECT_EQ(std::string(own).substr(std::string(own).rfind('/') + 1), text);
}

TEST_F(EnvironmentTest, UserWithoutAFileGetsTheStandardEnvironmentAndHasOneAfterQuitting)
{
    // A file from an earlier test would be loaded in place of the standard environment, so it is
    // deleted first.
    DeleteFile(UserFile().c_str());
    ASSERT_EQ(EnvironmentManager_LoadUser(), 1);
    EXPECT_EQ(Toolbars(), 25);
    EXPECT_EQ(ShownToolbars(),
              (std::vector<std::string>{"pilot_h", "Fichier", "Edition", "Imagerie", "Environnement",
                                        "Filtres de s\xE9lection", "Outils g\xE9n\xE9raux", "Outils de mod\xE9lisation",
                                        "Type de rendu", "S\xE9lection"}));
    // Of the panels this program has, the layer, numeric and snap bars are the ones shown.
    EXPECT_EQ(ShownDialogBars(), (std::vector<int>{BAR_LAYER, BAR_AIDENUM, BAR_SNAP}));
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_NEW)].key, 'N');
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_NEW)].modifiers, ACCEL_CTRL);
    // Any message box counts as a failure, since a first start without a user file is normal. Its
    // text is printed because the count alone would not explain the cause.
    for (int i = 0; i < Headless_MessageBoxCount(); ++i)
        ADD_FAILURE() << Headless_MessageBoxText(i) << " / " << Headless_MessageBoxCaption(i);

    EXPECT_EQ(EnvironmentManager_SaveUser(), 1);
    EXPECT_NE(GetFileAttributes(UserFile().c_str()), INVALID_FILE_ATTRIBUTES);
}

// Quitting with the bars as the file has them writes nothing (no new file, no
// wait for the disk); a changed binding is written.
TEST_F(EnvironmentTest, UnchangedBarsLeaveTheUserFileAsItIs)
{
    ASSERT_EQ(EnvironmentManager_Load(ENV_STANDARD, nullptr, 1), 1);
    ASSERT_EQ(EnvironmentManager_SaveUser(), 1);
    // The inode tells whether the file is still the same one, which contents and size could not
    // show. A missing file gives 0, which the assertion below rules out.
    const auto inode = [] {
        struct stat st {};
        return stat(UserFile().c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    ASSERT_EQ(EnvironmentManager_SaveUser(), 1);
    EXPECT_EQ(inode(), first) << "nothing changed: the file is the same one";

    pKeyBindings[RowOf(CMD_FILE_NEW)].key = 'M';
    ASSERT_EQ(EnvironmentManager_SaveUser(), 1);
    // The key in memory is set back before loading, so the M found afterwards can only have come
    // from the file.
    pKeyBindings[RowOf(CMD_FILE_NEW)].key = 'N';
    ASSERT_EQ(EnvironmentManager_LoadUser(), 1);
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_NEW)].key, 'M');
}

TEST_F(EnvironmentTest, DamagedUserFileFallsBackToTheStandardEnvironmentWithAWarning)
{
    std::vector<uint8_t> damaged = HandBuilt();
    // Half of the 1164 bytes is 582, which ends inside the item of the second panel. The tag and
    // the first counts are still valid, so the damage shows only while the records are being read.
    damaged.resize(damaged.size() / 2);
    WriteAll(UserFile(), damaged);
    ASSERT_EQ(EnvironmentManager_LoadUser(), 1);
    EXPECT_EQ(Toolbars(), 25);
    bool warned = false;
    // Searching for the unaccented stem avoids depending on how the rest of the word is encoded,
    // and all boxes are searched because the warning need not be the first.
    for (int i = 0; i < Headless_MessageBoxCount(); ++i)
        warned = warned || std::string(Headless_MessageBoxText(i)).find("endommag") != std::string::npos;
    EXPECT_TRUE(warned);
    // The damaged file is removed so that a later test does not find it as the user's own.
    DeleteFile(UserFile().c_str());
}

// The standard environment on a maximised window of a 1280 x 1024 screen:
// its docked bars keep the rows it gives them, each row abutting as the
// library lays rows out and none running past the window, and no shown
// floating bar covers another (the layer bar and the view pilot share the
// bottom edge).
TEST_F(EnvironmentTest, StandardEnvironmentOnAFullScreenWindowLeavesEveryBarUncovered)
{
    SetWindowPos(host, nullptr, 0, 0, 1280, 1024, SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(EnvironmentManager_Load(ENV_STANDARD, nullptr, 1), 1);
    Headless_RunUntilIdle();

    std::vector<XToolBarInfo> bars(static_cast<size_t>(Toolbars()));
    ASSERT_EQ(XToolBar_GetInfo(bars.data()), 1);
    std::vector<std::pair<std::string, RECT>> floating;
    // Bars are neighbours only when they share both the side and the row, so the two together form
    // the key.
    std::map<std::pair<uint32_t, int>, std::vector<RECT>> rows;  // by side and row
    for (XToolBarInfo& t : bars) {
        if (t.visible && (t.flags & XTB_FLOATING))
            floating.emplace_back(t.name, t.floating);
        else if (t.visible)
            rows[{t.flags & XTB_SIDES, t.row}].push_back(t.docked);
        Skarnel_FreePtr(t.items);
    }
    EXPECT_EQ(rows.size(), 4u);
    for (auto& [where, row] : rows) {
        const bool across = where.first & (XTB_SIDE_TOP | XTB_SIDE_BOTTOM);
        // The library's order of bars is not their order on screen. They are sorted by left edge
        // in horizontal rows and by top edge in vertical ones, so that each can be compared with
        // the one before it.
        std::sort(row.begin(), row.end(),
                  [across](const RECT& a, const RECT& b) { return across ? a.left < b.left : a.top < b.top; });
        // Neighbouring bars share one pixel: if one ends at 200, the next starts at 199. A gap or
        // a larger overlap both fail.
        for (size_t i = 1; i < row.size(); ++i)
            EXPECT_EQ(across ? row[i].left : row[i].top, (across ? row[i - 1].right : row[i - 1].bottom) - 1)
                << "side " << where.first << " row " << where.second << " bar " << i;
        // Horizontal rows have to end before 1280. Vertical ones have to end before 1024 - 84 =
        // 940, which leaves room for three heights of 28.
        EXPECT_LT(across ? row.back().right : row.back().bottom, across ? 1280 : 1024 - 3 * 28);
    }

    std::vector<XDialogInfo> panels(static_cast<size_t>(DialogBars()));
    ASSERT_EQ(XDialog_GetInfo(panels.data()), 1);
    for (XDialogInfo& d : panels) {
        if (d.visible)
            floating.emplace_back(std::to_string(d.type), d.frame);
        Skarnel_FreePtr(d.items);
    }
    ASSERT_EQ(floating.size(), 4u);
    for (size_t i = 0; i < floating.size(); ++i)
        for (size_t j = i + 1; j < floating.size(); ++j) {
            const RECT& a = floating[i].second;
            const RECT& b = floating[j].second;
            // Two rectangles are apart when one ends before the other begins in at least one
            // direction. The comparison is strict, so edges at the same coordinate count as
            // covering.
            const bool apart = a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top;
            EXPECT_TRUE(apart) << floating[i].first << " covers " << floating[j].first;
        }
}

TEST_F(EnvironmentTest, NewEnvironmentShowsOnlyTheLayerBarAndTheVisiblePilot)
{
    // The standard environment is loaded first so that there are 25 toolbars and their bindings to
    // clear away.
    ASSERT_EQ(EnvironmentManager_Load(ENV_STANDARD, nullptr, 1), 1);
    ASSERT_EQ(EnvironmentManager_New(), 1);
    // Two toolbars exist but only one is shown, so the count alone would not tell what the user
    // sees.
    EXPECT_EQ(Toolbars(), 2);
    EXPECT_EQ(ShownToolbars(), std::vector<std::string>{"pilot_h"});
    EXPECT_EQ(ShownDialogBars(), std::vector<int>{BAR_LAYER});
    // The commands it leaves out have no key.
    EXPECT_EQ(pKeyBindings[RowOf(CMD_DEBUG)].key, 0);
    EXPECT_EQ(pKeyBindings[RowOf(CMD_FILE_NEW)].key, 'N');
}

}  // namespace
