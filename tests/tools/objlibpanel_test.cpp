// The library page of the object bar: the list of a library's entries and
// what deleting, renaming, searching, making and extracting entries do to
// it and to the file.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/clock.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/numfield.h"
#include "model/selection.h"
#include "platform/headless.h"
#include "shell/main.h"
#include "skarnel/dialogbar.h"
#include "tests/tools/objbar_fixture.h"
#include "tools/objbar.h"
#include "tools/objlib.h"
#include "tools/objlibpanel.h"
#include "views/paint.h"

namespace {

class LibraryPanelTest : public vtest::ObjectBarTest {
  protected:
    void SetUp() override
    {
        ObjectBarTest::SetUp();
        dir = ::testing::TempDir() + "objlibpanel_XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s/meubles.bib", dir.c_str());
        ASSERT_EQ(ObjectBib_CreateFile(szLibraryFile), 1);
        iLibSelectedOffset = 0;
        bLibOnSelection = 0;
        iWorldUnitCode = 1;
    }
    void TearDown() override
    {
        ObjectBib_FreeEntry(&sLibEntry);
        std::filesystem::remove_all(dir);
        ObjectBarTest::TearDown();
    }
    // Entries of one node each, at x = their index, in this order in the file.
    void Library(const std::vector<std::string>& names)
    {
        for (size_t i = 0; i < names.size(); i++) {
            Node_Add(layer0, float(i), 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
            Selection_Free(nullptr);
            Selection_AddNode(layer0, layer0->iNbNode - 1, 0, 0, 1);
            LibraryEntry e{};
            ASSERT_EQ(ObjectBib_BuildEntry(&e, names[i].c_str()), 1);
            ASSERT_GT(ObjectBib_AppendEntry(&e), 0);
            ObjectBib_FreeEntry(&e);
        }
        Selection_Free(nullptr);
        Layer_HandleDispose(layer0);
    }
    void Open()
    {
        ASSERT_NE(MakeBar(1), nullptr);
        ObjectBar_SelectTab(OBJBAR_TAB_LIBRARY);
        panel = hwndObjectLibrary;
        ASSERT_NE(panel, nullptr);
    }
    std::vector<std::string> Names() const { return ObjectBib_ListedNames(panel); }
    std::string SelectedName() const
    {
        const int item = int(SendDlgItemMessage(panel, IDC_LIB_LIST, LB_GETCURSEL, 0, 0));
        return item < 0 ? "" : Names()[size_t(item)];
    }
    // The offsets the list holds against those of the file, name by name.
    void ExpectOffsetsMatchTheFile() const
    {
        LibraryEntry e{};
        int cursor = 0, n = 0;
        while (ObjectBib_NextEntry(&e, &cursor, 1)) {
            const int item = int(SendDlgItemMessage(panel, IDC_LIB_LIST, LB_FINDSTRINGEXACT, WPARAM(-1),
                                                    reinterpret_cast<LPARAM>(e.szName)));
            ASSERT_GE(item, 0) << e.szName;
            EXPECT_EQ(SendDlgItemMessage(panel, IDC_LIB_LIST, LB_GETITEMDATA, WPARAM(item), 0), cursor) << e.szName;
            n++;
        }
        EXPECT_EQ(n, int(Names().size()));
    }
    void Select(const std::string& name)
    {
        const int item = int(SendDlgItemMessage(panel, IDC_LIB_LIST, LB_FINDSTRINGEXACT, WPARAM(-1),
                                                reinterpret_cast<LPARAM>(name.c_str())));
        SendDlgItemMessage(panel, IDC_LIB_LIST, LB_SETCURSEL, WPARAM(item), 0);
        SendMessage(panel, WM_COMMAND, MAKEWPARAM(IDC_LIB_LIST, LBN_SELCHANGE), 0);
    }
    void Edit(int command, const char* text)
    {
        SendMessage(panel, WM_COMMAND, WPARAM(command), 0);
        if (text)
            SetDlgItemText(panel, IDC_LIB_NAME_FIELD, text);
        SendMessage(panel, WM_COMMAND, IDC_LIB_OK, 0);
    }
    bool FieldShown() const { return IsWindowVisible(GetDlgItem(panel, IDC_LIB_NAME_FIELD)); }

    std::string dir;
    HWND panel = nullptr;
};

TEST_F(LibraryPanelTest, DeletingSelectsTheItemThatTookItsPlaceOrTheFirst)
{
    Library({"A", "B", "C"});
    Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(SelectedName(), "A") << "the first item when none was remembered";
    Select("B");
    Edit(IDC_LIB_DELETE, nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(SelectedName(), "C");
    EXPECT_STREQ(sLibEntry.szName, "C");
    ExpectOffsetsMatchTheFile();
    Edit(IDC_LIB_DELETE, nullptr);
    EXPECT_EQ(SelectedName(), "A") << "past the end: the first";
    Edit(IDC_LIB_DELETE, nullptr);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(bLibEntryLoaded, 0);
    EXPECT_EQ(std::filesystem::file_size(szLibraryFile), 4u);
}

TEST_F(LibraryPanelTest, RenamingMovesTheEntryToTheEndAndTheSameNameChangesNothing)
{
    Library({"A", "B", "C"});
    Open();
    Select("A");
    const auto size = std::filesystem::file_size(szLibraryFile);
    Edit(IDC_LIB_RENAME, "A");
    EXPECT_FALSE(FieldShown());
    EXPECT_EQ(std::filesystem::file_size(szLibraryFile), size);

    const int beeps = Headless_BeepCount();
    Edit(IDC_LIB_RENAME, "C");
    EXPECT_GT(Headless_BeepCount(), beeps) << "a name in use";
    EXPECT_TRUE(FieldShown());
    SendMessage(panel, WM_COMMAND, IDC_LIB_CANCEL, 0);

    Edit(IDC_LIB_RENAME, "Z");
    EXPECT_EQ(Names(), (std::vector<std::string>{"B", "C", "Z"}));
    EXPECT_EQ(SelectedName(), "Z");
    ExpectOffsetsMatchTheFile();
    LibraryEntry e{};
    int cursor = 0;
    std::vector<std::string> order;
    while (ObjectBib_NextEntry(&e, &cursor, 0)) {
        order.push_back(e.szName);
        ObjectBib_FreeEntry(&e);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"B", "C", "Z"})) << "the renamed entry is last in the file";
}

TEST_F(LibraryPanelTest, SearchingSkipsTheSelectionAndIgnoresCase)
{
    Library({"Chaise", "Table", "chevalet"});
    Open();
    Select("Chaise");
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

    SendMessage(panel, WM_COMMAND, IDC_LIB_ENTRY_FROM_SELECTION, 0);
    GetDlgItemText(panel, IDC_LIB_NAME_FIELD, proposal, sizeof proposal);
    EXPECT_STREQ(proposal, "OBJ#1");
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
    ObjectBar_SelectTab(OBJBAR_TAB_OBJECTS);
    EXPECT_FLOAT_EQ(flLibScale[0], 3.0f);
    ObjectBar_SelectTab(OBJBAR_TAB_LIBRARY);
    float shown = 0;
    ASSERT_EQ(Edit_GetFloat(hwndObjectLibrary, IDC_LIB_SCALE_X, &shown, 0, 0), 1);
    EXPECT_FLOAT_EQ(shown, 3.0f);
}

// A layer painter that makes every paint last `paintMs` on the program's clock.
uint64_t paintMs = 0;
void SlowPainter(HDC, Layer*, int, const RECT*, const RECT*) { Clock_Advance(paintMs); }

TEST_F(LibraryPanelTest, APreviewSlowerThanTheDelayIsStoredOnceAndShownFromThePicture)
{
    Library({"A", "B"});
    Clock_Set(1000, 0);
    Draw_SetDimensionPainter(SlowPainter);
    paintMs = 400;
    Open();
    HWND preview = GetDlgItem(panel, IDC_LIB_PREVIEW);
    RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(sLibEntry.bPreview, 0) << "400 ms: drawn live every time";

    paintMs = 600;
    RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_EQ(sLibEntry.bPreview, 1);
    RECT r;
    GetClientRect(preview, &r);
    EXPECT_EQ(sLibEntry.bmiHeader.biWidth, r.right);
    EXPECT_EQ(sLibEntry.bmiHeader.biHeight, r.bottom);
    LibraryEntry stored{};
    ASSERT_EQ(ObjectBib_ReadEntry(&stored, 4, 1), 1);
    EXPECT_EQ(stored.bPreview, 1) << "written into the library";
    ExpectOffsetsMatchTheFile();

    const uint64_t before = Clock_GetMs();
    RedrawWindow(preview, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Clock_GetMs(), before) << "the picture is shown without drawing the model";
    Draw_SetDimensionPainter(nullptr);
    Clock_Release();
}

}  // namespace
