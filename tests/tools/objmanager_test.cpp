// The object bar and its object manager page: the merged refresh requests,
// the tree of the hierarchy and its text, objects shown under several
// parents, selection by click and by name, renaming, deletion, and the bar's
// command and tabs.
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/headless.h"

#include "skarnel/dialogbar.h"

#include "model/alloc.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/objselect.h"
#include "model/selection.h"
#include "model/undo.h"

#include "tools/objbar.h"
#include "tools/objmanager.h"

#include "shell/command.h"
#include "shell/main.h"

#include "tests/tools/objbar_fixture.h"

namespace {

// Tests add objects to a layer of eight nodes, open the page through its command and read the tree
// back. The page refreshes by posted requests, so a test must let the queue run with
// Headless_RunUntilIdle() before it looks at the tree or the counts.
class ObjectManagerTest : public vtest::ObjectBarTest {
  protected:
    void SetUp() override
    {
        ObjectBarTest::SetUp();
        // Node i lies at x = i and belongs to no object yet. The objects of the tests name these
        // nodes by index.
        for (int i = 0; i < 8; i++)
            Node_Add(layer0, float(i), 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        // The bar is made hidden, and Open() shows it by the command as a user would.
        bar = MakeBar(0);
        ASSERT_NE(bar, nullptr);
    }
    // No parent is given: the tree works it out from the nodes, so {0, 1} goes below {0, 1, 2}.
    // Objects are appended, which makes the returned index the last one.
    static int Add(Layer* layer, const char* name, std::initializer_list<int> nodes)
    {
        int32_t* list = nullptr;
        // A node index takes 4 bytes, so a list of three needs 12.
        ALLOCPTR(&list, 0, int(nodes.size() * 4));
        int k = 0;
        for (int n : nodes)
            list[k++] = n;
        Object_Add(layer, name, list, int(nodes.size()), 0, 0);
        return layer->iNbObject - 1;
    }
    void Open()
    {
        Command(CMD_OBJECT_MANAGER);
        Headless_RunUntilIdle();
        ASSERT_NE(hwndObjectManager, nullptr);
    }
    // The names of the tree's items in pre-order, each after its depth in tabs.
    static std::string Tree() { return ObjectManager_TreeText(); }
    // Walks the tree in the order it is shown and gives the item number nth, from 0, among those
    // with this name, or null if there are fewer.
    static HTREEITEM ItemNamed(const char* name, int nth = 0)
    {
        ObjectTreeWalk walk{nullptr, 0};
        while (ObjectManager_NextTreeItem(&walk)) {
            char text[64] = "";
            TVITEM tv{};
            tv.mask = TVIF_TEXT | TVIF_HANDLE;
            tv.hItem = walk.item;
            tv.pszText = text;
            tv.cchTextMax = sizeof text;
            SendMessage(hwndObjectTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
            // nth goes down only on a matching name, because && stops at a mismatch. With nth = 1
            // the first C lowers it to 0 and the second C is returned.
            if (std::strcmp(text, name) == 0 && nth-- == 0)
                return walk.item;
        }
        return nullptr;
    }
    static bool Expanded(HTREEITEM item)
    {
        TVITEM tv{};
        tv.mask = TVIF_STATE | TVIF_HANDLE;
        tv.hItem = item;
        // The tree reports just the state bits named in this mask.
        tv.stateMask = TVIS_EXPANDED;
        SendMessage(hwndObjectTree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&tv));
        return tv.state & TVIS_EXPANDED;
    }
    static void Select(HTREEITEM item)
    {
        // Making an item the caret notifies the parent as a click does. What the page posts in
        // answer is then run before the caller looks at the selection.
        SendMessage(hwndObjectTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        Headless_RunUntilIdle();
    }
    void EditName(int command, const char* text)
    {
        SendMessage(hwndObjectManager, WM_COMMAND, WPARAM(command), 0);
        // The text goes in after the command, which opens the field and may have put a proposal
        // there.
        SetDlgItemText(hwndObjectManager, IDC_OBJ_NAME, text);
        SendMessage(hwndObjectManager, WM_COMMAND, IDC_OBJ_NAME_OK, 0);
        Headless_RunUntilIdle();
    }
    static bool FieldShown() { return IsWindowVisible(GetDlgItem(hwndObjectManager, IDC_OBJ_NAME)); }

    HWND bar = nullptr;
};

TEST_F(ObjectManagerTest, TheTreeFollowsTheHierarchyAndListsAsIndentedText)
{
    // Each object's nodes lie within those of the one before, so they nest three deep and each
    // level adds one tab.
    Add(layer0, "A", {0, 1, 2});
    Add(layer0, "B", {0, 1});
    Add(layer0, "C", {0});
    Open();
    EXPECT_EQ(Tree(), "A\r\n\tB\r\n\t\tC\r\n");

    SendMessage(hwndObjectManager, WM_COMMAND, IDC_OBJ_LIST_TREE, 0);
    ASSERT_TRUE(OpenClipboard(hwndMain));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    // The handle belongs to the clipboard. It is locked for reading and unlocked again, but not
    // freed.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "A\r\n\tB\r\n\t\tC\r\n");
    GlobalUnlock(data);
    CloseClipboard();
    // Message boxes are counted from 0, so the last one shown is at the count less one.
    EXPECT_STREQ(Headless_MessageBoxText(Headless_MessageBoxCount() - 1),
                 "L'arborescence est disponible dans le presse-papier.");
}

TEST_F(ObjectManagerTest, RequestsWaitingTogetherMakeOneRefresh)
{
    Add(layer0, "A", {0, 1});
    Open();
    Add(layer0, "N", {5, 6});  // asks for its own insertion (2) ...
    ObjectManager_ResetNeeded(OBJMANAGER_NEWEST);
    ObjectManager_ResetNeeded(OBJMANAGER_COUNTS);
    Selection_AddNode(layer0, 5, 0, 0, 1);  // ... and the selection asks for 4
    Selection_AddNode(layer0, 6, 0, 0, 1);
    // The requests above have only been waiting until now. N was asked for twice, by its own
    // creation and by the explicit request, and still gets a single item.
    Headless_RunUntilIdle();
    EXPECT_EQ(Tree(), "A\r\nN\r\n") << "the newest object is inserted once";
    EXPECT_EQ(GetDlgItemInt(hwndObjectManager, IDC_OBJ_NODES, nullptr, FALSE), 2u) << "counts shown";

    // A rebuild among the requests replaces the insertions.
    Add(layer0, "M", {7});
    ObjectManager_ResetNeeded(OBJMANAGER_NEWEST);
    ObjectManager_ResetNeeded(OBJMANAGER_REBUILD);
    Headless_RunUntilIdle();
    // M was added after N but stands before it, since the tree is in name order. It appears once,
    // although both an insertion and a rebuild were waiting.
    EXPECT_EQ(Tree(), "A\r\nM\r\nN\r\n");

    // With the model context saved for the working layer nothing is posted.
    const int first = iFirstLayer, last = iLastLayer;
    // The layer range is narrowed to layer 2 alone, the state in which a request is refused with
    // 0. The old range is put back before the same request is tried again and accepted.
    iFirstLayer = iLastLayer = 2;
    EXPECT_EQ(ObjectManager_Post(OBJMANAGER_REBUILD), 0);
    iFirstLayer = first, iLastLayer = last;
    EXPECT_EQ(ObjectManager_Post(OBJMANAGER_REBUILD), 1);
}

TEST_F(ObjectManagerTest, AnObjectInTwoParentsShowsTwiceAndExpandsTogether)
{
    // C's nodes 2 and 3 lie in both P1 and P2, so it is listed below each. D lies in all three,
    // but hangs only from C, the closest object around it.
    Add(layer0, "P1", {0, 1, 2, 3});
    Add(layer0, "P2", {2, 3, 4, 5});
    Add(layer0, "C", {2, 3});
    Add(layer0, "D", {2});
    Open();
    EXPECT_EQ(Tree(), "P1\r\n\tC\r\n\t\tD\r\nP2\r\n\tC\r\n\t\tD\r\n");
    HTREEITEM first = ItemNamed("C", 0), second = ItemNamed("C", 1);
    ASSERT_TRUE(first && second);
    // What the tree tells its parent when the user opens the first one.
    SendMessage(hwndObjectTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(first));
    // TVM_EXPAND doesn't notify the parent as a user's click does, so the message is built by
    // hand.
    NMTREEVIEW nm{};
    nm.hdr.hwndFrom = hwndObjectTree;
    nm.hdr.idFrom = IDC_OBJ_TREE;
    nm.hdr.code = TVN_ITEMEXPANDED;
    nm.action = TVE_EXPAND;
    nm.itemNew.hItem = first;
    nm.itemNew.state = TVIS_EXPANDED;
    // The item carries the index of its object: C was added third, so it is 2.
    nm.itemNew.lParam = 2;
    SendMessage(hwndObjectManager, WM_NOTIFY, IDC_OBJ_TREE, reinterpret_cast<LPARAM>(&nm));
    EXPECT_TRUE(Expanded(second));
    // The state is kept in the object and not just in the tree. That is how both items of C follow
    // one another, and how the shape can be restored once a rebuild has made new items.
    EXPECT_TRUE(layer0->pObject[2].uFlags & OBJECT_EXPANDED);

    // The shape survives a rebuild.
    ObjectManager_ResetNeeded(OBJMANAGER_REBUILD);
    Headless_RunUntilIdle();
    // The items are looked up again, because the handles found earlier belong to the tree before
    // the rebuild.
    EXPECT_TRUE(Expanded(ItemNamed("C", 0)));
    EXPECT_TRUE(Expanded(ItemNamed("C", 1)));
}

TEST_F(ObjectManagerTest, ClickingSelectsExactlyTheObjectAndShiftAddsOrRemoves)
{
    Add(layer0, "A", {0, 1});
    Add(layer0, "B", {4, 5});
    Open();
    Select(ItemNamed("A"));
    EXPECT_EQ(layer0->iNbSelection, 2);
    // The key stays down for both selections below: B brings the count from 2 to 4, then A,
    // already selected, takes it back to 2.
    Headless_KeyDown(VK_SHIFT);
    Headless_RunUntilIdle();
    Select(ItemNamed("B"));
    EXPECT_EQ(layer0->iNbSelection, 4) << "Shift adds";
    Select(ItemNamed("A"));
    Headless_KeyUp(VK_SHIFT);
    Headless_RunUntilIdle();
    ASSERT_EQ(layer0->iNbSelection, 2) << "Shift on a selected object removes it";
    // What is left starts at node 4, so the two remaining nodes are those of B.
    EXPECT_EQ(layer0->pSelection[0], 4);
}

TEST_F(ObjectManagerTest, SelectionByNameTakesTheObjectsWhoseNamesBeginWithTheText)
{
    Add(layer0, "Table#001", {0});
    Add(layer0, "Tabouret", {2});
    Add(layer0, "table", {4});
    Open();
    bObjectTreeSelecting = 1;
    SendMessage(hwndObjectTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(ItemNamed("Tabouret")));
    bObjectTreeSelecting = 0;
    SendMessage(hwndObjectManager, WM_COMMAND, IDC_OBJ_SELECT_BY_NAME, 0);
    char proposal[64] = "";
    GetDlgItemText(hwndObjectManager, IDC_OBJ_NAME, proposal, sizeof proposal);
    EXPECT_STREQ(proposal, "Tab") << "the first three letters of the current object";
    SendMessage(hwndObjectManager, WM_COMMAND, IDC_OBJ_NAME_OK, 0);
    Headless_RunUntilIdle();
    // Table#001 and Tabouret match, but "table" does not: case counts here, unlike in the
    // library's search.
    ASSERT_EQ(layer0->iNbSelection, 2);
    // The order of the selection is left open, so the sum is compared. Of the three objects' nodes
    // 0, 2 and 4, only 0 and 2 add up to 2.
    EXPECT_EQ(layer0->pSelection[0] + layer0->pSelection[1], 0 + 2);
    EXPECT_FALSE(FieldShown());
}

TEST_F(ObjectManagerTest, RenamingToANameInUseBeepsAndKeepsTheField)
{
    Add(layer0, "A", {0});
    // The name in use belongs to an object of another layer, so a name has to be unique in the
    // whole model and not just in its own layer.
    Layer* other = Layer_Create(3, 0);
    Node_Add(other, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Add(other, "PRIS", {0});
    Open();
    Select(ItemNamed("A"));
    const int beeps = Headless_BeepCount();
    EditName(IDC_OBJ_RENAME, "PRIS");
    EXPECT_GT(Headless_BeepCount(), beeps);
    EXPECT_TRUE(FieldShown());
    EXPECT_STREQ(layer0->pObject[0].szName, "A");
    // A refused name must not register an undo step either.
    EXPECT_EQ(Undo_HistoryCount(1), 0);

    EditName(IDC_OBJ_RENAME, "NOUVEAU");
    EXPECT_STREQ(layer0->pObject[0].szName, "NOUVEAU");
    EXPECT_EQ(Tree(), "NOUVEAU\r\n");
    EXPECT_FALSE(FieldShown());
    EXPECT_EQ(SendDlgItemMessage(hwndObjectManager, IDC_OBJ_NAME, EM_GETLIMITTEXT, 0, 0), OBJECT_NAME_MAX);
    // The accepted rename did register one, and undoing it brings the old name back.
    Undo_UndoGroup(0);
    EXPECT_STREQ(layer0->pObject[0].szName, "A");
}

TEST_F(ObjectManagerTest, DeletionNeedsItsObjectsAndRegistersOnce)
{
    Add(layer0, "A", {0, 1});
    Add(layer0, "B", {4});
    Add(layer0, "C", {6});
    Open();
    const int beeps = Headless_BeepCount();
    SendMessage(hwndObjectManager, WM_COMMAND, IDC_OBJ_DELETE_SELECTED, 0);
    EXPECT_GT(Headless_BeepCount(), beeps) << "nothing selected";
    // Nodes 4 and 6 are all the nodes of B and of C, so both objects count as selected, while A
    // has none of its nodes in the selection.
    Selection_AddNode(layer0, 4, 0, 0, 1);
    Selection_AddNode(layer0, 6, 0, 0, 1);
    SendMessage(hwndObjectManager, WM_COMMAND, IDC_OBJ_DELETE_SELECTED, 0);
    Headless_RunUntilIdle();
    ASSERT_EQ(layer0->iNbObject, 1);
    EXPECT_STREQ(layer0->pObject[0].szName, "A");
    EXPECT_EQ(Tree(), "A\r\n");
    // Two objects go in one deletion, and a single undo step covers both.
    EXPECT_EQ(Undo_HistoryCount(1), 1);
}

TEST_F(ObjectManagerTest, TheBarOpensOnTheObjectsTabAndItsTabsFollowTheTools)
{
    Add(layer0, "A", {0});
    EXPECT_EQ(ObjectManager_Post(OBJMANAGER_REBUILD), 0) << "a hidden bar takes no request";
    Open();
    EXPECT_TRUE(XDialog_IsVisible(bar));
    EXPECT_EQ(Tree(), "A\r\n");
    HWND tabs = GetDlgItem(bar, OBJBAR_TAB_CONTROL);
    ObjectBar_SelectTab(OBJBAR_TAB_LIBRARY);
    EXPECT_EQ(hwndObjectManager, nullptr) << "the page goes with its tab";
    EXPECT_EQ(bLinkOnLibrary, 1);
    Command(CMD_OBJECT_MANAGER);  // closes
    EXPECT_FALSE(XDialog_IsVisible(bar));
    // The bar was closed on the library tab, yet it opens again on the objects tab with
    // bLinkOnLibrary back at 0.
    Command(CMD_OBJECT_MANAGER);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), OBJBAR_TAB_OBJECTS);
    EXPECT_NE(hwndObjectManager, nullptr);
    EXPECT_EQ(bLinkOnLibrary, 0);
    // Changing tab would replace the page while the tool is running, so the tab control is
    // disabled until the tool ends.
    Command(CMD_NODE_CREATE);  // a tool runs: the tabs are locked
    ASSERT_EQ(bToolRunning, 1);
    EXPECT_FALSE(IsWindowEnabled(tabs));
    Command(CMD_TOOL_ABANDON);
    EXPECT_TRUE(IsWindowEnabled(tabs));
}

}  // namespace
