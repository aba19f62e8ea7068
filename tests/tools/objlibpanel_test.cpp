// The library page of the object bar: the list of a library's entries and
// what deleting, renaming, searching, making and extracting entries do to
// it and to the file.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "skarnel/dialogbar.h"

#include "model/clock.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/selection.h"

#include "views/draw.h"
#include "views/numfield.h"
#include "views/paint.h"
#include "views/pal.h"
#include "views/pov.h"
#include "views/render/opengl.h"

#include "tools/objbar.h"
#include "tools/objlib.h"
#include "tools/objlibpanel.h"

#include "shell/main.h"

#include "tests/model/dialog_script.h"
#include "tests/support/picture.h"
#include "tests/tools/objbar_fixture.h"

namespace {

using coretest::DialogScript;

// A layer painter that makes every paint last `paintMs` on the program's clock.
uint64_t paintMs = 0;
void SlowPainter(HDC, Layer*, int, const RECT*, const RECT*) { Clock_Advance(paintMs); }

// Each test gets a folder of its own with an empty library in it, fills the file with Library(),
// makes the page with Open() and drives it by the messages a user's clicks would send. Library()
// writes to the file alone and tells no list, so it is called before Open().
class LibraryPanelTest : public vtest::ObjectBarTest {
  protected:
    void SetUp() override
    {
        ObjectBarTest::SetUp();
        // mkdtemp overwrites the six X in the string's own buffer, so dir holds the real folder
        // name from the next line on.
        dir = ::testing::TempDir() + "objlibpanel_XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        // The library is a global choice: ObjectBib_AppendEntry takes no file name, and the file
        // it writes to is the one szLibraryFile names at that moment.
        std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s/meubles.bib", dir.c_str());
        ASSERT_EQ(ObjectBib_CreateFile(szLibraryFile), 1);
        // These globals outlive a test. An offset of 0 means that no entry is remembered, so the
        // page opens on its first item and not on one left by the test before.
        iLibSelectedOffset = 0;
        bLibOnSelection = 0;
        iWorldUnitCode = 1;
    }
    void TearDown() override
    {
        // The painter and the clock are global too. They are put back after every test, as a slow
        // painter left in place would go on moving the clock of later ones.
        Draw_SetDimensionPainter(nullptr);
        Clock_Release();
        // The page loads the selected entry into this global, so its memory is given back here and
        // no entry passes from one test to the next.
        ObjectBib_FreeEntry(&sLibEntry);
        std::filesystem::remove_all(dir);
        ObjectBarTest::TearDown();
    }
    // Entries of one node each, at x = their index, in this order in the file.
    void Library(const std::vector<std::string>& names)
    {
        for (size_t i = 0; i < names.size(); i++) {
            Node_Add(layer0, float(i), 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
            // An entry is built from the whole selection, and added nodes pile up in it. Without
            // emptying it, the third name would get nodes 0, 1 and 2 instead of node 2 alone.
            Selection_Free(nullptr);
            Selection_AddNode(layer0, layer0->iNbNode - 1, 0, 0, 1);
            LibraryEntry e{};
            ASSERT_EQ(ObjectBib_BuildEntry(&e, names[i].c_str()), 1);
            ASSERT_GT(ObjectBib_AppendEntry(&e), 0);
            ObjectBib_FreeEntry(&e);
        }
        // The selection goes before the nodes it refers to. The layer has to be empty again at the
        // end: the extraction test counts one node after extracting one entry.
        Selection_Free(nullptr);
        Layer_HandleDispose(layer0);
    }
    // A second library of the same folder, left as the current one was.
    void OtherLibrary(const char* file, const std::vector<std::string>& names)
    {
        // Library() writes to whatever szLibraryFile names, so the global is pointed at the new
        // file for a while. Its text is copied into a string first, because the buffer is
        // overwritten on the next line.
        const std::string current = szLibraryFile;
        std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s/%s", dir.c_str(), file);
        ASSERT_EQ(ObjectBib_CreateFile(szLibraryFile), 1);
        Library(names);
        std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s", current.c_str());
    }
    std::string LibraryLabel() const
    {
        char text[64] = "";
        GetDlgItemText(panel, IDC_LIB_LIBRARY, text, sizeof text);
        return text;
    }
    // Every paint of the preview lasts `ms` on a frozen clock.
    void SlowPaints(uint64_t ms)
    {
        // The frozen clock moves only by what SlowPainter adds, so a paint of 600 ms lasts exactly
        // that on any machine and no test really waits.
        Clock_Set(1000, 0);
        Draw_SetDimensionPainter(SlowPainter);
        paintMs = ms;
    }
    void Open()
    {
        ASSERT_NE(MakeBar(1), nullptr);
        ObjectBar_SelectTab(OBJBAR_TAB_LIBRARY);
        // The handle is read after the tab is chosen, since the page's window is made with its
        // tab.
        panel = hwndObjectLibrary;
        ASSERT_NE(panel, nullptr);
    }
    std::vector<std::string> Names() const { return ObjectBib_ListedNames(panel); }
    std::string SelectedName() const
    {
        const int item = int(SendDlgItemMessage(panel, IDC_LIB_LIST, LB_GETCURSEL, 0, 0));
        // LB_GETCURSEL gives a negative value when no item is selected. That becomes an empty
        // name, as it can't serve as an index into the names.
        return item < 0 ? "" : Names()[size_t(item)];
    }
    // The offsets the list holds against those of the file, name by name.
    void ExpectOffsetsMatchTheFile() const
    {
        LibraryEntry e{};
        int cursor = 0, n = 0;
        // After each call the cursor is the offset of the entry just read, which is also what the
        // list keeps as item data and what ObjectBib_ReadEntry takes. A shifted entry with a stale
        // offset in the list therefore fails here.
        while (ObjectBib_NextEntry(&e, &cursor, 1)) {
            // A start of -1 makes the search cover the list from its first item.
            const int item = int(SendDlgItemMessage(panel, IDC_LIB_LIST, LB_FINDSTRINGEXACT, WPARAM(-1),
                                                    reinterpret_cast<LPARAM>(e.szName)));
            ASSERT_GE(item, 0) << e.szName;
            EXPECT_EQ(SendDlgItemMessage(panel, IDC_LIB_LIST, LB_GETITEMDATA, WPARAM(item), 0), cursor) << e.szName;
            n++;
        }
        // The loop finds entries of the file that the list lacks. The count finds the reverse, an
        // item still listed whose entry is gone.
        EXPECT_EQ(n, int(Names().size()));
    }
    void Select(const std::string& name)
    {
        const int item = int(SendDlgItemMessage(panel, IDC_LIB_LIST, LB_FINDSTRINGEXACT, WPARAM(-1),
                                                reinterpret_cast<LPARAM>(name.c_str())));
        SendDlgItemMessage(panel, IDC_LIB_LIST, LB_SETCURSEL, WPARAM(item), 0);
        // LB_SETCURSEL sends no notification to the parent, unlike a user's click. It is sent by
        // hand, so that the page learns of the change and loads the entry into sLibEntry.
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(IDC_LIB_LIST, LBN_SELCHANGE), 0);
    }
    // Plays a whole edit: the command, the text, then OK. The text goes in after the command,
    // because a command may fill the field with a proposal of its own. A null text leaves the
    // field alone, as for a deletion, which is confirmed by the same OK.
    void Edit(int command, const char* text)
    {
        SendMessage(panel, WM_COMMAND, WPARAM(command), 0);
        if (text)
            SetDlgItemText(panel, IDC_LIB_NAME_FIELD, text);
        SendMessage(panel, WM_COMMAND, IDC_LIB_OK, 0);
    }
    // IsWindowVisible is true only if the parents are visible as well, so this also needs the page
    // and the bar to be shown.
    bool FieldShown() const { return IsWindowVisible(GetDlgItem(panel, IDC_LIB_NAME_FIELD)); }

    std::string dir;
    HWND panel = nullptr;
};

// The library's file dialogs take the standard titles: making a library is
// no autosave.
TEST_F(LibraryPanelTest, LibraryFileDialogsAreTitledSaveAsAndOpen)
{
    Open();
    struct Case {
        int button;
        const char* title;
    };
    for (const Case c : {Case{IDC_LIB_CREATE_LIBRARY, "Enregistrer sous"}, Case{IDC_LIB_OPEN_LIBRARY, "Ouvrir"}}) {
        std::string seen;
        DialogScript script;
        // The step reads the title while the dialog is open and gives no answer. The dialog then
        // ends as cancelled, which is why the library's path must be unchanged after both turns.
        script.steps = {[&](HWND dlg) {
            char text[64] = "";
            GetWindowText(dlg, text, sizeof text);
            seen = text;
        }};
        script.Run([&] { return int(SendMessage(panel, WM_COMMAND, WPARAM(c.button), 0)); });
        EXPECT_EQ(seen, c.title);
    }
    EXPECT_EQ(std::string(szLibraryFile), dir + "/meubles.bib") << "both cancelled";
}

TEST_F(LibraryPanelTest, DeletingSelectsTheItemThatTookItsPlaceOrTheFirst)
{
    Library({"A", "B", "C"});
    Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(SelectedName(), "A") << "the first item when none was remembered";
    // B is item 1. With B gone, C moves up to item 1 and is selected. Deleting C leaves one item,
    // so place 1 is past the end and the selection falls back to item 0, A.
    Select("B");
    Edit(IDC_LIB_DELETE, nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(SelectedName(), "C");
    EXPECT_STREQ(sLibEntry.szName, "C");
    // C lay behind B in the file and has moved forward, so the offset in its list item must have
    // been renewed.
    ExpectOffsetsMatchTheFile();
    Edit(IDC_LIB_DELETE, nullptr);
    EXPECT_EQ(SelectedName(), "A") << "past the end: the first";
    Edit(IDC_LIB_DELETE, nullptr);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(bLibEntryLoaded, 0);
    // A library without entries is 4 bytes long, so the three deletions have left nothing of their
    // entries in the file.
    EXPECT_EQ(std::filesystem::file_size(szLibraryFile), 4u);
}

TEST_F(LibraryPanelTest, RenamingMovesTheEntryToTheEndAndTheSameNameChangesNothing)
{
    Library({"A", "B", "C"});
    Open();
    Select("A");
    // The size is taken before the rename to the same name. An equal size afterwards, with the
    // field closed and no beep asked for, means that the name was accepted without adding to the
    // file.
    const auto size = std::filesystem::file_size(szLibraryFile);
    Edit(IDC_LIB_RENAME, "A");
    EXPECT_FALSE(FieldShown());
    EXPECT_EQ(std::filesystem::file_size(szLibraryFile), size);

    const int beeps = Headless_BeepCount();
    Edit(IDC_LIB_RENAME, "C");
    EXPECT_GT(Headless_BeepCount(), beeps) << "a name in use";
    EXPECT_TRUE(FieldShown());
    // The refused name leaves the field open for another try, so it has to be closed before the
    // next command starts afresh.
    SendMessage(panel, WM_COMMAND, IDC_LIB_CANCEL, 0);

    Edit(IDC_LIB_RENAME, "Z");
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "Z"}));
    EXPECT_EQ(SelectedName(), "Z");
    ExpectOffsetsMatchTheFile();
    // The list is sorted and would show Z last wherever its entry lay. The order is therefore read
    // from the file itself.
    LibraryEntry e{};
    int cursor = 0;
    std::vector<std::string> order;
    while (ObjectBib_NextEntry(&e, &cursor, 0)) {
        order.push_back(e.szName);
        // This walk passes 0 and frees every entry it gets, while the walks that pass 1 free none.
        ObjectBib_FreeEntry(&e);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "Z"})) << "the renamed entry is last in the file";
}

TEST_F(LibraryPanelTest, SearchingSkipsTheSelectionAndIgnoresCase)
{
    Library({"Chaise", "Table", "chevalet"});
    Open();
    Select("Chaise");
    // Chaise begins with "ch" as well, but the search starts after the selection and so finds
    // chevalet. The next OK goes past the end of the list and comes round to Chaise.
    Edit(IDC_LIB_SEARCH, "ch");
    EXPECT_EQ(SelectedName(), "chevalet");
    EXPECT_TRUE(FieldShown()) << "OK searches again";
    SendMessage(panel, WM_COMMAND, IDC_LIB_OK, 0);
    EXPECT_EQ(SelectedName(), "Chaise");
    const int beeps = Headless_BeepCount();
    SetDlgItemText(panel, IDC_LIB_NAME_FIELD, "Tab");
    SendMessage(panel, WM_COMMAND, IDC_LIB_OK, 0);
    EXPECT_EQ(SelectedName(), "Table");
    SendMessage(panel, WM_COMMAND, IDC_LIB_OK, 0);
    EXPECT_GT(Headless_BeepCount(), beeps) << "only the selection itself begins so";
    EXPECT_EQ(SelectedName(), "Table");
}

TEST_F(LibraryPanelTest, AnEntryOfTheSelectionIsProposedAUniqueNameAndListed)
{
    Open();
    Node_Add(layer0, 3, 4, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Selection_AddNode(layer0, 0, 0, 0, 1);
    SendMessage(panel, WM_COMMAND, IDC_LIB_ENTRY_FROM_SELECTION, 0);
    char proposal[64] = "";
    GetDlgItemText(panel, IDC_LIB_NAME_FIELD, proposal, sizeof proposal);
    EXPECT_STREQ(proposal, "OBJ") << "an empty library keeps the proposal";
    SendMessage(panel, WM_COMMAND, IDC_LIB_OK, 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"OBJ"});
    ExpectOffsetsMatchTheFile();

    // The node is still selected, so the same command can run again. OBJ is now taken, and the
    // proposal gets a number to stay unique.
    SendMessage(panel, WM_COMMAND, IDC_LIB_ENTRY_FROM_SELECTION, 0);
    GetDlgItemText(panel, IDC_LIB_NAME_FIELD, proposal, sizeof proposal);
    EXPECT_STREQ(proposal, "OBJ#1");
    // The proposal is only a suggestion: a name typed over it is checked on OK. The one in use is
    // refused, the field stays open and the library keeps its single entry.
    SetDlgItemText(panel, IDC_LIB_NAME_FIELD, "OBJ");
    const int beeps = Headless_BeepCount();
    SendMessage(panel, WM_COMMAND, IDC_LIB_OK, 0);
    EXPECT_GT(Headless_BeepCount(), beeps);
    EXPECT_TRUE(FieldShown());
    EXPECT_EQ(Names().size(), 1u);
}

TEST_F(LibraryPanelTest, ExtractInsertsAtTheLastClickAndABadFieldStopsIt)
{
    Library({"A"});
    Open();
    // Element 0 is the latest click. The entry's one node was saved alone, so it lands on the
    // click itself, at 10, 20, whatever its place was when it was saved.
    pickHistory[0].x = 10, pickHistory[0].y = 20, pickHistory[0].z = 0;
    SendMessage(panel, WM_COMMAND, IDC_LIB_EXTRACT, 0);
    ASSERT_EQ(layer0->iNbNode, 1);
    EXPECT_FLOAT_EQ(layer0->pNode[0].x, 10.0f);
    EXPECT_FLOAT_EQ(layer0->pNode[0].y, 20.0f);

    SetDlgItemText(panel, IDC_LIB_SCALE_X, "deux");
    const int beeps = Headless_BeepCount();
    SendMessage(panel, WM_COMMAND, IDC_LIB_EXTRACT, 0);
    EXPECT_EQ(layer0->iNbNode, 1) << "nothing inserted";
    EXPECT_GT(Headless_BeepCount(), beeps);

    // The settings outlive the page.
    SetDlgItemText(panel, IDC_LIB_SCALE_X, "3");
    // Leaving the tab ends the page, and the scale typed in the field is kept in flLibScale, from
    // which the page fills the field when it is made again.
    ObjectBar_SelectTab(OBJBAR_TAB_OBJECTS);
    EXPECT_FLOAT_EQ(flLibScale[0], 3.0f);
    ObjectBar_SelectTab(OBJBAR_TAB_LIBRARY);
    float shown = 0;
    // The page has been made anew, so its handle comes from hwndObjectLibrary. The fixture's panel
    // still holds the one of the first page.
    ASSERT_EQ(Edit_GetFloat(hwndObjectLibrary, IDC_LIB_SCALE_X, &shown, 0, 0), 1);
    EXPECT_FLOAT_EQ(shown, 3.0f);
}

TEST_F(LibraryPanelTest, SearchingEverywhereGoesOnThroughTheOtherLibrariesAndWrapsRound)
{
    Library({"Banc", "Table", "Chaise"});
    // File order Tabouret first; the sorted list shows Tabla first.
    OtherLibrary("cuisine.bib", {"Tabouret", "Evier", "Tabla"});
    // Sorted, meubles shows Banc, Chaise, Table and cuisine shows Evier, Tabla, Tabouret. From
    // Table nothing is left in meubles, so "ch" goes through cuisine, finds no such name there and
    // comes back to Chaise, which stands before the start.
    struct Case {
        const char* from;
        const char* text;
        const char* library;
        const char* selected;
        bool beep;
    } cases[] = {
        {"Banc", "t", "meubles", "Table", false},     // after the selection, in this library
        {"Table", "ev", "cuisine", "Evier", false},   // in the next library
        {"Table", "tab", "cuisine", "Tabla", false},  // the first match in sorted order there
        {"Table", "ch", "meubles", "Chaise", false},  // back round: before the selection
        {"Table", "zz", "meubles", "Table", true},    // nowhere
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " / " + c.text);
        // A search that succeeds in cuisine leaves that library open. Each case goes back to
        // meubles, forgets the remembered entry and fills the page again, so that no case depends
        // on the one before.
        std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s/meubles.bib", dir.c_str());
        iLibSelectedOffset = 0;
        ObjectBib_FillList(panel);
        ObjectBib_ShowLibraryName(panel);
        Select(c.from);
        const int beeps = Headless_BeepCount();
        Edit(IDC_LIB_SEARCH_ALL, c.text);
        EXPECT_EQ(LibraryLabel(), c.library);
        EXPECT_EQ(std::filesystem::path(szLibraryFile).stem().string(), c.library);
        EXPECT_EQ(SelectedName(), c.selected);
        EXPECT_STREQ(sLibEntry.szName, c.selected) << "the found entry is loaded";
        // The two are compared for equality, so a beep on a name that was found fails as well as
        // silence on one that was not.
        EXPECT_EQ(Headless_BeepCount() > beeps, c.beep);
        EXPECT_TRUE(FieldShown()) << "OK searches on";
        ExpectOffsetsMatchTheFile();
        SendMessage(panel, WM_COMMAND, IDC_LIB_CANCEL, 0);
    }
    Edit(IDC_LIB_SEARCH_ALL, "");
    EXPECT_FALSE(FieldShown()) << "an empty text closes the field";
}

TEST_F(LibraryPanelTest, TheContextMenuOffersTheWholeLibraryCommands)
{
    HMENU menu = LoadMenu(GetModuleHandle(nullptr), MAKEINTRESOURCE(OBJLIB_MENU));
    ASSERT_NE(menu, nullptr);
    // GetMenuState gives -1 for an id the menu doesn't hold. The commands are looked for in
    // submenu 0, the popup inside the loaded menu.
    for (int id : {IDC_LIB_SEARCH_ALL, IDC_LIB_CHANGE_VIEW, IDC_LIB_CREATE_IMAGES})
        EXPECT_NE(GetMenuState(GetSubMenu(menu, 0), UINT(id), MF_BYCOMMAND), UINT(-1)) << id;
    // The menu belongs to no window that would destroy it, so the test has to.
    DestroyMenu(menu);
}

// The entries of the file in file order, with whether each holds a picture.
std::vector<std::pair<std::string, int>> FileEntries()
{
    std::vector<std::pair<std::string, int>> out;
    LibraryEntry e{};
    int cursor = 0;
    while (ObjectBib_NextEntry(&e, &cursor, 1))
        out.emplace_back(e.szName, e.bPreview);
    return out;
}

TEST_F(LibraryPanelTest, ChangingThePointOfViewTakesTheCheckedPartsAndDropsThePicture)
{
    Library({"A", "B"});
    SlowPaints(600);
    Open();
    // RDW_UPDATENOW paints before the call returns. At 600 ms the paint is slow enough to be
    // stored, so A gets a picture, while B was never shown and has none.
    RedrawWindow(GetDlgItem(panel, IDC_LIB_PREVIEW), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Paints are immediate from here on, so none of them stores a new picture over the results.
    paintMs = 0;
    ASSERT_EQ(FileEntries(), (std::vector<std::pair<std::string, int>>{{"A", 1}, {"B", 0}}));
    Pov before{};
    Pov_FromStored(&before, sLibEntry.pov);
    // Both the rendering and the zoom are moved away from the stored ones, though only the
    // rendering will be asked for. A zoom of 1 becomes 3, so a camera taken by mistake would show.
    pCurPov->iRenderMode = before.iRenderMode + 3;
    pCurPov->flZoom = before.flZoom * 2 + 1;

    DialogScript cancel;
    cancel.Run([&] { return SendMessage(panel, WM_COMMAND, IDC_LIB_CHANGE_VIEW, 0); });
    EXPECT_EQ(FileEntries(), (std::vector<std::pair<std::string, int>>{{"A", 1}, {"B", 0}})) << "Cancel";

    DialogScript render;
    // The box is checked directly but OK is posted, so the dialog closes from its own message loop
    // after this step has returned.
    render.steps = {[](HWND parts) {
        CheckDlgButton(parts, 300, BST_CHECKED);  // the rendering only
        PostMessage(parts, WM_COMMAND, IDOK, 0);
    }};
    render.Run([&] { return SendMessage(panel, WM_COMMAND, IDC_LIB_CHANGE_VIEW, 0); });
    // The changed entry is written again at the end of the file, as in a rename. Its picture is
    // dropped because it showed the old view.
    EXPECT_EQ(FileEntries(), (std::vector<std::pair<std::string, int>>{{"B", 0}, {"A", 0}}));
    EXPECT_EQ(SelectedName(), "A");
    ExpectOffsetsMatchTheFile();
    LibraryEntry stored{};
    // The list is sorted, so item 0 is still A although its entry is now second in the file.
    // Reading by the item's offset proves what was saved, not just what sLibEntry holds.
    ASSERT_EQ(ObjectBib_ReadEntry(&stored, int(SendDlgItemMessage(panel, IDC_LIB_LIST, LB_GETITEMDATA, 0, 0)), 1), 1);
    Pov after{};
    Pov_FromStored(&after, stored.pov);
    EXPECT_EQ(after.iRenderMode, pCurPov->iRenderMode);
    EXPECT_FLOAT_EQ(after.flZoom, before.flZoom) << "the camera was not asked for";
    EXPECT_EQ(after.iNbLayer, 0);
    EXPECT_EQ(sLibEntry.bPreview, 0);
    EXPECT_EQ(sLibEntry.bmiHeader.biSizeImage, 0u);

    // An index of -1 clears the selection. The entry stays loaded in sLibEntry, so the refusal
    // comes from the list having no selected item.
    SendDlgItemMessage(panel, IDC_LIB_LIST, LB_SETCURSEL, WPARAM(-1), 0);
    const int beeps = Headless_BeepCount();
    SendMessage(panel, WM_COMMAND, IDC_LIB_CHANGE_VIEW, 0);
    EXPECT_GT(Headless_BeepCount(), beeps) << "no selected item";
}

TEST_F(LibraryPanelTest, CreatingAllPicturesStoresTheSlowOnesAndKeepsTheSelection)
{
    Library({"A", "B", "C"});
    SlowPaints(600);
    Open();
    // B is neither first nor last, so a selection left wherever the run through the entries began
    // or ended would be noticed.
    Select("B");
    SendMessage(panel, WM_COMMAND, IDC_LIB_CREATE_IMAGES, 0);
    EXPECT_EQ(FileEntries(), (std::vector<std::pair<std::string, int>>{{"A", 1}, {"B", 1}, {"C", 1}}));
    EXPECT_EQ(SelectedName(), "B");
    EXPECT_STREQ(sLibEntry.szName, "B");
    ExpectOffsetsMatchTheFile();

    // A preview area of another size: the pictures are all made again at the new size.
    HWND preview = GetDlgItem(panel, IDC_LIB_PREVIEW);
    RECT r;
    GetClientRect(preview, &r);
    SetWindowPos(preview, nullptr, 0, 0, r.right + 8, r.bottom + 4, SWP_NOMOVE | SWP_NOZORDER);
    RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Work that the resize and the redraw have posted is carried out here, before the file is
    // read.
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(FileEntries(), (std::vector<std::pair<std::string, int>>{{"A", 1}, {"B", 1}, {"C", 1}}));
    // The flags were already 1 before the resize, so they can't tell an old picture from a new
    // one. The width can.
    EXPECT_EQ(sLibEntry.bmiHeader.biWidth, r.right + 8);
    ExpectOffsetsMatchTheFile();

    // The list still has its selected item here. What this command needs is the loaded entry, and
    // that is now gone.
    ObjectBib_FreeEntry(&sLibEntry);
    const int beeps = Headless_BeepCount();
    SendMessage(panel, WM_COMMAND, IDC_LIB_CREATE_IMAGES, 0);
    EXPECT_GT(Headless_BeepCount(), beeps) << "no loaded entry";
}

TEST_F(LibraryPanelTest, APreviewSlowerThanTheDelayIsStoredOnceAndShownFromThePicture)
{
    Library({"A", "B"});
    SlowPaints(400);
    Open();
    HWND preview = GetDlgItem(panel, IDC_LIB_PREVIEW);
    RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(sLibEntry.bPreview, 0) << "400 ms: drawn live every time";

    // The delay lies between 400 and 600 ms. The same preview was drawn live a moment ago and is
    // now slow enough to be stored.
    paintMs = 600;
    RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_EQ(sLibEntry.bPreview, 1);
    RECT r;
    GetClientRect(preview, &r);
    EXPECT_EQ(sLibEntry.bmiHeader.biWidth, r.right);
    EXPECT_EQ(sLibEntry.bmiHeader.biHeight, r.bottom);
    LibraryEntry stored{};
    // A is the first entry of the file and starts at offset 4, right after the 4 bytes that a
    // library without entries has.
    ASSERT_EQ(ObjectBib_ReadEntry(&stored, 4, 1), 1);
    EXPECT_EQ(stored.bPreview, 1) << "written into the library";
    ExpectOffsetsMatchTheFile();

    // Only SlowPainter moves the clock, and it would add 600 ms. An unchanged time therefore means
    // that the model wasn't drawn.
    const uint64_t before = Clock_GetMs();
    RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Clock_GetMs(), before) << "the picture is shown without drawing the model";
}

TEST_F(LibraryPanelTest, AnOpenGLPreviewIsRenderedOffScreenAndTheDrawingWindowKeepsItsContext)
{
    // A square facet saved in the OpenGL mode on a background of palette index 4.
    for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        Node_Add(layer0, float(x), float(y), 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Facet_Add(layer0, 1, 2, 4, 0, 1, 2, 3, nullptr, 0, 0);
    for (int n = 0; n < 4; n++)
        Selection_AddNode(layer0, n, 0, 0, 1);
    // An entry is saved with the current point of view. It is changed for the build alone and
    // restored afterwards, so the OpenGL mode in the preview can come only from the entry.
    const Pov user = *pCurPov;
    pCurPov->iRenderMode = 11;
    pCurPov->iBackColor1 = 4;
    LibraryEntry e{};
    ASSERT_EQ(ObjectBib_BuildEntry(&e, "Dalle"), 1);
    ASSERT_GT(ObjectBib_AppendEntry(&e), 0);
    ObjectBib_FreeEntry(&e);
    *pCurPov = user;
    Selection_Free(nullptr);
    Layer_HandleDispose(layer0);

    HDC window = GetDC(hwndDraw);
    // The drawing window gets a context before the page opens, so that the preview has one to
    // displace and to give back.
    ASSERT_EQ(OpenGL_CreateContext(window, OPENGL_KIND_WINDOW), 1);
    ReleaseDC(hwndDraw, window);
    Open();
    HWND preview = GetDlgItem(panel, IDC_LIB_PREVIEW);
    RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT r;
    GetClientRect(preview, &r);
    HDC dc = GetDC(preview);
    const vtest::Picture shown = vtest::captureDC(dc, 0, 0, r.right, r.bottom);
    ReleaseDC(preview, dc);
    PALETTEENTRY b{};
    GetPaletteEntries(hPalette, 4, 1, &b);
    // The palette colour is packed as 0xRRGGBB to match the captured pixels: red 1, green 2 and
    // blue 3 would give 0x010203. The pixels' top byte is masked off before the comparison.
    const uint32_t back = uint32_t(b.peRed) << 16 | uint32_t(b.peGreen) << 8 | b.peBlue;
    long background = 0;
    for (uint32_t v : shown.pixels)
        background += (v & 0xFFFFFF) == back;
    EXPECT_EQ(shown.at(1, 1) & 0xFFFFFF, back) << "the corner is the renderer's cleared background";
    EXPECT_GT(background, 0);
    EXPECT_LT(background, long(shown.pixels.size())) << "the facet is drawn over it";

    ASSERT_NE(wglGetCurrentContext(), nullptr) << "the drawing window's context is made again";
    // The test made this context itself, so it releases it before the fixture is torn down.
    OpenGL_ReleaseContext();
}

}  // namespace
