// Joints: the joint list of an object, the names "Changer partout" makes,
// and the joints panel on a model object (new joints from three selected
// nodes written back with undo) and on a library entry (its hot spot).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/headless.h"

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"

#include "tools/joints.h"
#include "tools/objlib.h"
#include "tools/objlibfile.h"

#include "tests/tools/objbar_fixture.h"

namespace {

// Checks joint editing at two levels: the list functions on a bare Object, then the joints panel
// driven by window messages. The panel tests share a fixture that puts a four-node object on
// layer0 and makes the object bar. Selecting the joints tab copies the object into the working
// layer, commands change that copy, and selecting another tab writes it back. A test must
// therefore leave the joints tab before it looks at the model, the undo history or the library
// file.
TEST(Joints, DeletingMovesTheLastIntoPlaceAndReplacingTouchesTheFirstOccurrence)
{
    Object o{};
    const int32_t nodes[3] = {0, 1, 2};
    for (const char* name : {"A", "B", "C"})
        ASSERT_EQ(Liaison_Add(&o, name, nodes), 1);
    // Removing slot 0 of A, B, C puts C there and leaves B alone, so an index held across a
    // deletion may name another joint.
    Liaison_Delete(&o, 0);
    ASSERT_EQ(o.iNbLiaison, 2);
    EXPECT_STREQ(o.pLiaison[0].szName, "C");
    EXPECT_STREQ(o.pLiaison[1].szName, "B");
    // The moved record has to bring its size field along with its name.
    EXPECT_EQ(o.pLiaison[0].iSize, 60);
    // The object sits on the stack and belongs to no layer, so its joint array is given back here.
    ALLOCPTR(&o.pLiaison, 0, 0);

    // GAG gives DAG because the later G stays, and HAUT comes back unchanged because it holds no
    // G.
    struct Case {
        const char *name, *text, *replacement, *expected;
    } cases[] = {
        {"GAUCHE", "G", "D", "DAUCHE"},
        {"AXE_G", "G", "D", "AXE_D"},
        {"GAG", "G", "D", "DAG"},
        {"HAUT", "G", "D", "HAUT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Liaison_ReplaceInName(c.name, c.text, c.replacement), c.expected) << c.name;
    // Swapping one G for LONG would make 39 - 1 + 4 = 42 characters, so the tail is cut back to
    // 39.
    const std::string grown = Liaison_ReplaceInName(std::string(39, 'G'), "G", "LONG");
    EXPECT_EQ(grown.size(), 39u) << "a name never grows past its field";
    EXPECT_EQ(grown.substr(0, 4), "LONG");
}

class JointsPanelTest : public vtest::ObjectBarTest {
  protected:
    void SetUp() override
    {
        ObjectBarTest::SetUp();
        // The nodes stand at (0,0), (1,1), (2,4) and (3,9), so a position alone tells which node
        // it is.
        for (int i = 0; i < 4; i++)
            Node_Add(layer0, float(i), float(i * i), 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        // Sixteen bytes hold the four int32_t node indices.
        int32_t* list = nullptr;
        ALLOCPTR(&list, 0, 16);
        for (int i = 0; i < 4; i++)
            list[i] = i;
        Object_Add(layer0, "PIECE", list, 4, 0, 0);
        ASSERT_NE(MakeBar(1), nullptr);
    }
    // Selecting in the order 3, 2, 1, 0 makes working node k stand for model node 3 - k, so a
    // write-back that forgets to map indices shows up. A failed ASSERT here leaves this helper,
    // not the test that called it.
    void OpenOnModel()
    {
        Selection_Free(nullptr);
        for (int i : {3, 2, 1, 0})  // the working layer takes the nodes in this order
            Selection_AddNode(layer0, i, 0, 0, 1);
        ObjectBar_SelectTab(OBJBAR_TAB_OBJECTS);
        ObjectBar_SelectTab(OBJBAR_TAB_JOINTS);
        panel = hwndObjectLink;
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(ObjectLink_EditedObject(), nullptr);
    }
    Layer* Working() const { return pLayer[2]; }
    // The command goes first, then the fields are filled, then OK is pressed. SendMessage returns
    // after the panel has handled the message, so the texts are in place when OK reads them. A
    // null text leaves its field as the command set it.
    void Command(int id, const char* text = nullptr, const char* replacement = nullptr)
    {
        SendMessage(panel, WM_COMMAND, WPARAM(id), 0);
        if (text)
            SetDlgItemText(panel, IDC_LINK_NAME, text);
        if (replacement)
            SetDlgItemText(panel, IDC_LINK_REPLACEMENT, replacement);
        SendMessage(panel, WM_COMMAND, IDC_LINK_OK, 0);
    }
    HWND panel = nullptr;
};

TEST_F(JointsPanelTest, ANewJointTakesThreeSelectedNodesInOrderAndGoesBackWithUndo)
{
    OpenOnModel();
    Layer* w = Working();
    EXPECT_EQ(w->iNbNode, 4);
    EXPECT_EQ(iFirstLayer, 2) << "the working layer alone";
    // Two and four nodes are the counts just below and just above the three a joint needs. The
    // message is sent directly, without Command, so no OK follows the refusal.
    for (int count : {2, 4}) {
        Selection_Free(w);
        for (int k = 0; k < count; k++)
            Selection_AddNode(w, k, 0, 0, 1);
        const int beeps = Headless_BeepCount();
        SendMessage(panel, WM_COMMAND, IDC_LINK_NEW, 0);
        EXPECT_GT(Headless_BeepCount(), beeps) << count << " nodes";
    }
    Selection_Free(w);
    // The order 2, 0, 1 differs from the index order, which shows that the joint follows the order
    // of selection.
    for (int k : {2, 0, 1})
        Selection_AddNode(w, k, 0, 0, 1);
    Command(IDC_LINK_NEW, "AXE");
    ASSERT_EQ(ObjectLink_EditedObject()->iNbLiaison, 1);
    // This reference points into the edited object, so it is read before the tab change empties
    // the working layer.
    const Liaison& made = ObjectLink_EditedObject()->pLiaison[0];
    EXPECT_EQ(made.iNode[0], 2);
    EXPECT_EQ(made.iNode[1], 0);
    EXPECT_EQ(made.iNode[2], 1);

    ObjectBar_SelectTab(OBJBAR_TAB_OBJECTS);  // closing writes back
    EXPECT_EQ(pLayer[2]->iNbNode, 0) << "the working layer is emptied";
    ASSERT_EQ(layer0->pObject[0].iNbLiaison, 1);
    const Liaison& back = layer0->pObject[0].pLiaison[0];
    // Working nodes 2, 0, 1 were the model's selected nodes 1, 3, 2.
    EXPECT_EQ(back.iNode[0], 1);
    EXPECT_EQ(back.iNode[1], 3);
    EXPECT_EQ(back.iNode[2], 2);
    // The whole write-back counts as one step, and undoing that one group takes the joint away
    // again.
    EXPECT_EQ(Undo_HistoryCount(1), 1);
    Undo_UndoGroup(0);
    EXPECT_EQ(layer0->pObject[0].iNbLiaison, 0);
}

TEST_F(JointsPanelTest, ClosingWithoutChangesRecordsNoUndoAndKeepsTheJoints)
{
    const int32_t nodes[3] = {0, 1, 2};
    // The joint is put straight into the model before the panel opens, so a recorded undo could
    // come only from the closing.
    Liaison_Add(&layer0->pObject[0], "GAUCHE", nodes);
    OpenOnModel();
    ObjectBar_SelectTab(OBJBAR_TAB_OBJECTS);
    EXPECT_EQ(Undo_HistoryCount(1), 0);
    ASSERT_EQ(layer0->pObject[0].iNbLiaison, 1);
    EXPECT_STREQ(layer0->pObject[0].pLiaison[0].szName, "GAUCHE");
}

TEST_F(JointsPanelTest, ReplacingEverywhereRenamesEachJointOnce)
{
    const int32_t nodes[3] = {0, 1, 2};
    Liaison_Add(&layer0->pObject[0], "GAUCHE", nodes);
    Liaison_Add(&layer0->pObject[0], "AXE_G", nodes);
    OpenOnModel();
    // For this command the name field holds the text to look for and the other field its
    // replacement.
    Command(IDC_LINK_REPLACE_ALL, "G", "D");
    // Read while the panel is still open, so this is the edited copy and not the model.
    const Object* o = ObjectLink_EditedObject();
    ASSERT_EQ(o->iNbLiaison, 2);
    EXPECT_STREQ(o->pLiaison[0].szName, "DAUCHE");
    EXPECT_STREQ(o->pLiaison[1].szName, "AXE_D");
}

TEST_F(JointsPanelTest, TheHotSpotOfALibraryEntryBecomesItsInsertionPoint)
{
    const std::string dir = ::testing::TempDir() + "joints_XXXXXX";
    std::string folder = dir;
    // mkdtemp fills in the X characters in place, so folder holds the real name afterwards.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // The append and read calls below take no path and work on the file named here.
    std::snprintf(szLibraryFile, sizeof szLibraryFile, "%s/j.bib", folder.c_str());
    ASSERT_EQ(ObjectBib_CreateFile(szLibraryFile), 1);
    Selection_Free(nullptr);
    for (int i = 0; i < 4; i++)
        Selection_AddNode(layer0, i, 0, 0, 1);
    LibraryEntry e{};
    ASSERT_EQ(ObjectBib_BuildEntry(&e, "PIECE"), 1);
    // The offset returned by the append picks the entry that the joints tab will open.
    iLibSelectedOffset = ObjectBib_AppendEntry(&e);
    ObjectBib_FreeEntry(&e);
    Selection_Free(nullptr);

    ObjectBar_SelectTab(OBJBAR_TAB_LIBRARY);
    ObjectBar_SelectTab(OBJBAR_TAB_JOINTS);
    panel = hwndObjectLink;
    ASSERT_NE(ObjectLink_EditedObject(), nullptr);
    Layer* w = Working();
    Selection_Free(w);
    // Node 0 stood at (0, 0) until now. After the command it stands at (3, 9), so the hot spot is
    // kept as the first node of the entry.
    Selection_AddNode(w, 3, 0, 0, 1);  // the node at (3, 9)
    SendMessage(panel, WM_COMMAND, IDC_LINK_HOT_SPOT, 0);
    EXPECT_FLOAT_EQ(w->pNode[0].x, 3.0f);
    EXPECT_FLOAT_EQ(w->pNode[0].y, 9.0f);
    ObjectBar_SelectTab(OBJBAR_TAB_OBJECTS);

    // Reading the entry again from its offset checks what the tab change saved to the file, not
    // what is in memory.
    ASSERT_EQ(ObjectBib_ReadEntry(&sLibEntry, iLibSelectedOffset, 0), 1);
    // Emptying the layer makes the inserted nodes start at index 0.
    Layer_HandleDispose(layer0);
    pickHistory[0].x = 100, pickHistory[0].y = 0, pickHistory[0].z = 0;
    // With the world in the entry's own unit, conversion does not alter the distances.
    iWorldUnitCode = sLibEntry.iUnitCode;
    ASSERT_EQ(ObjectBib_InsertEntry(), 1);
    ASSERT_EQ(layer0->iNbNode, 4);
    EXPECT_FLOAT_EQ(layer0->pNode[0].x, 100.0f) << "the hot spot lands on the insertion point";
    EXPECT_FLOAT_EQ(layer0->pNode[0].y, 0.0f);
    ObjectBib_FreeEntry(&sLibEntry);
    std::filesystem::remove_all(folder);
}

}  // namespace
