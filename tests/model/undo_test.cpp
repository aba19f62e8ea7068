// Undo and redo: groups, the round trip through redo, the stack capacity,
// the memory budget and its question, thrown-away and vanished layers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"

#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"

#include "views/undodlg.h"

#include "tests/model/core_fixture.h"

namespace {

// Commands the entries are registered under: any numbers do, as long as the
// operations differ.
constexpr int kOpA = 500, kOpB = 501, kOpC = 502, kOpD = 503;

using coretest::DialogScript;

// Registers snapshots of layers before changing them, then undoes and redoes the changes and
// checks both the layers and the stack tops. Undo_AddToUndo stores one layer as an entry; position
// 1 opens a group and higher positions extend it, and Undo_UndoGroup or Undo_RedoGroup handles a
// whole group per call. iUndoTop and iRedoTop are indices, so -1 means empty and 0 means one
// entry. Stacks, capacity and budget are globals, which is why every test starts with fresh stacks
// and a budget too large to matter.
class UndoTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        iNbUndoMax = 100;
        ASSERT_EQ(Undo_Init(), 1);
        iUndoMemoryMax = int64_t(1) << 30;
    }
    void TearDown() override
    {
        Undo_Free();
        iNbUndoMax = 100;
        coretest::ModelTest::TearDown();
    }

    // The operation every test repeats: register, then add a node.
    static int AddNodeUndoably(Layer* l, int group = 1, int command = kOpA)
    {
        // Registration comes before the edit because the snapshot must hold the state to return
        // to. On UNDO_REFUSED the edit is skipped, while UNDO_WITHOUT_UNDO still lets it run.
        int answer = Undo_AddToUndo(l->iNum, group, command, 1, UNDO_ALL, 1);
        if (answer != UNDO_REFUSED)
            Node_Add(l, 9, 9, 9, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        return answer;
    }
};

TEST_F(UndoTest, AGroupOfThreeLayersIsUndoneInOneStep)
{
    Layer* a = LayerWithNodes(1, 1);
    Layer* b = LayerWithNodes(2, 2);
    Layer* c = LayerWithNodes(3, 3);
    Layer_ChangeCur(b, 0);
    AddNodeUndoably(a, 1);
    // The current layer changes inside the group, so the check after the undo can tell the layer
    // current at the start, b, from the one current at the end, c.
    Layer_ChangeCur(c, 0);
    AddNodeUndoably(b, 2);
    AddNodeUndoably(c, 3);
    EXPECT_EQ(a->iNbNode + b->iNbNode + c->iNbNode, 9);

    // One call takes back all three entries, and the 9 nodes return to 1, 2 and 3.
    Undo_UndoGroup(0);
    EXPECT_EQ(a->iNbNode, 1);
    EXPECT_EQ(b->iNbNode, 2);
    EXPECT_EQ(c->iNbNode, 3);
    EXPECT_EQ(pLayerCur, b);  // current when the group began
    EXPECT_EQ(iUndoTop, -1);
}

TEST_F(UndoTest, UndoThenRedoRestoresAndASecondUndoWorks)
{
    Layer* l = LayerWithNodes(0, 2);
    Select(l, {1});
    Object_Add(l, "O", nullptr, 0, 0, 1);
    // The snapshot is taken here, with two nodes, node 1 selected and one object. The selection
    // and object removed afterwards are not registered, yet they return because the entry covers
    // UNDO_ALL.
    AddNodeUndoably(l);
    Selection_Free(l);
    Object_Delete(l, 0);

    Undo_UndoGroup(1);
    EXPECT_EQ(l->iNbNode, 2);
    EXPECT_EQ(Selection(l), std::vector<int>{1});
    EXPECT_EQ(l->iNbObject, 1);
    // Redo has to bring back the state as it was when undo was called: three nodes, no selection
    // and no object.
    Undo_RedoGroup();
    EXPECT_EQ(l->iNbNode, 3);
    EXPECT_EQ(l->iNbSelection, 0);
    EXPECT_EQ(l->iNbObject, 0);
    EXPECT_EQ(iRedoTop, -1);
    // Works only if redo has put an entry back on the undo stack.
    Undo_UndoGroup(1);
    EXPECT_EQ(l->iNbNode, 2);
    EXPECT_EQ(l->iNbObject, 1);
}

TEST_F(UndoTest, ANewOperationAfterAnUndoEmptiesRedo)
{
    Layer* l = LayerWithNodes(0, 1);
    AddNodeUndoably(l);
    Undo_UndoGroup(1);
    EXPECT_EQ(iRedoTop, 0);
    // A redo entry describes a state that followed the undone one. Once a new operation starts
    // from there it no longer applies, so the redo stack must be emptied.
    AddNodeUndoably(l);
    EXPECT_EQ(iRedoTop, -1);
    int beeps = Headless_BeepCount();
    // Redo on an empty stack only beeps.
    Undo_RedoGroup();
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
}

TEST_F(UndoTest, AFullStackDropsItsOldestEntry)
{
    ASSERT_EQ(Undo_SetCapacity(2), 1);
    // The budget is set again after the capacity change, so that only the number of entries limits
    // the stack.
    iUndoMemoryMax = int64_t(1) << 30;
    Layer* l = LayerWithNodes(0, 1);
    AddNodeUndoably(l, 1, kOpB);
    AddNodeUndoably(l, 1, kOpC);
    AddNodeUndoably(l, 1, kOpD);
    // A top index of 1 means two entries: the third push dropped kOpB, the oldest.
    EXPECT_EQ(iUndoTop, 1);
    EXPECT_EQ(Undo_HasCommand(kOpB), 0);
    EXPECT_EQ(Undo_HasCommand(kOpC), 1);
    Undo_UndoGroup(0);
    Undo_UndoGroup(0);
    // The node count went from 1 to 4. The two entries left were taken at 2 and 3 nodes, so
    // undoing both stops at 2 and the first addition stays.
    EXPECT_EQ(l->iNbNode, 2);
}

TEST_F(UndoTest, ACapacityRaisedWithoutReallocatingStaysWithinTheStacks)
{
    ASSERT_EQ(Undo_SetCapacity(2), 1);
    iUndoMemoryMax = int64_t(1) << 30;
    iNbUndoMax = 50;  // the preference changed, the stacks not yet
    Layer* l = LayerWithNodes(0, 1);
    // Five pushes go into stacks allocated for two entries. The limit must come from the allocated
    // size, since trusting iNbUndoMax would write past the end.
    for (int i = 0; i < 5; i++)
        AddNodeUndoably(l);
    EXPECT_EQ(iUndoTop, 1);
}

TEST_F(UndoTest, ABudgetSmallerThanOneSnapshotAsks)
{
    Layer* l = LayerWithNodes(0, 100);
    AddNodeUndoably(l, 1, kOpB);
    iUndoMemoryMax = 200;  // less than one layer record

    // The answer is queued before the call, because the message box is opened and answered inside
    // Undo_AddToUndo.
    Headless_QueueMessageBoxAnswer(IDNO);
    int boxes = Headless_MessageBoxCount();
    // Answering No cancels the operation. Nothing is added, the count stays at 101, and the
    // earlier kOpB entry can still be undone.
    EXPECT_EQ(AddNodeUndoably(l, 1, kOpC), UNDO_REFUSED);
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_EQ(l->iNbNode, 101);
    EXPECT_EQ(iUndoTop, 0);
    EXPECT_EQ(Undo_HasCommand(kOpB), 1);

    Headless_QueueMessageBoxAnswer(IDYES);
    // Answering Yes runs the operation without an entry. The older entries go too, since they
    // would no longer lead back step by step from the present state.
    EXPECT_EQ(AddNodeUndoably(l, 1, kOpD), UNDO_WITHOUT_UNDO);
    EXPECT_EQ(l->iNbNode, 102);
    EXPECT_EQ(iUndoTop, -1);
}

TEST_F(UndoTest, RefusalInsideAGroupDropsWhatTheGroupRegistered)
{
    Layer* small = LayerWithNodes(0, 1);
    Layer* big = LayerWithNodes(1, 1000);
    // The budget holds three snapshots of the one-node layer, enough for the two small entries but
    // not for the layer with 1000 nodes.
    iUndoMemoryMax = Undo_CalculSize(0, UNDO_ALL) * 3;
    AddNodeUndoably(small, 1, kOpB);
    EXPECT_EQ(Undo_AddToUndo(small->iNum, 1, kOpC, 1, UNDO_ALL, 1), UNDO_PUSHED);
    Headless_QueueMessageBoxAnswer(IDNO);
    // This is the second entry of a group that is already on the stack. The refusal must also
    // withdraw the first kOpC entry, or an undo would act on half an operation; kOpB, from an
    // earlier group, stays.
    EXPECT_EQ(Undo_AddToUndo(big->iNum, 2, kOpC, 1, UNDO_ALL, 1), UNDO_REFUSED);
    EXPECT_EQ(iUndoTop, 0);
    EXPECT_EQ(Undo_HasCommand(kOpC), 0);
}

TEST_F(UndoTest, ANewOperationDropsWholeOldGroupsToFitTheBudget)
{
    Layer* a = LayerWithNodes(0, 10);
    Layer* b = LayerWithNodes(1, 10);
    int64_t one = Undo_CalculSize(0, UNDO_ALL);
    // Three equal snapshots fit with 100 bytes to spare, so the fourth registration has to make
    // room.
    iUndoMemoryMax = one * 3 + 100;
    Undo_AddToUndo(a->iNum, 1, kOpB, 1, UNDO_ALL, 1);
    Undo_AddToUndo(b->iNum, 2, kOpB, 1, UNDO_ALL, 1);
    Undo_AddToUndo(a->iNum, 1, kOpC, 1, UNDO_ALL, 1);
    Undo_AddToUndo(a->iNum, 1, kOpD, 1, UNDO_ALL, 1);
    // Dropping one entry would free enough memory, but a group is removed whole so that no partial
    // undo remains. The entries left are kOpC and kOpD, top index 1.
    EXPECT_EQ(Undo_HasCommand(kOpB), 0);  // both entries of the first group went
    EXPECT_EQ(iUndoTop, 1);
}

TEST_F(UndoTest, TheBudgetIsCountedIn64Bits)
{
    Undo_SetMemoryPercent(100);
    EXPECT_GT(iUndoMemoryMax, 0);
    // 6 x 2^30 cut to 32 bits is 2^31, which is negative as a signed int. A narrower count would
    // therefore see no budget and register nothing.
    iUndoMemoryMax = int64_t(6) << 30;  // beyond what 32 bits hold
    Layer* l = LayerWithNodes(0, 1);
    EXPECT_EQ(AddNodeUndoably(l), UNDO_PUSHED);
    EXPECT_EQ(iUndoTop, 0);
}

TEST_F(UndoTest, UndoIsOffWithoutCapacityOrBudget)
{
    Layer* l = LayerWithNodes(0, 1);
    iUndoMemoryMax = 0;
    // With undo turned off the call still answers UNDO_PUSHED, so callers carry on without a
    // question, but the stack stays empty. A capacity of zero behaves the same.
    EXPECT_EQ(AddNodeUndoably(l), UNDO_PUSHED);
    EXPECT_EQ(iUndoTop, -1);
    ASSERT_EQ(Undo_SetCapacity(0), 1);
    EXPECT_EQ(AddNodeUndoably(l), UNDO_PUSHED);
    EXPECT_EQ(Undo_HasCommand(kOpA), 0);
}

TEST_F(UndoTest, AThrownAwayLayerComesBackOnUndoAndGoesAgainOnRedo)
{
    // Another layer is made current first, so that deleting layer 4 does not touch the current
    // one.
    Layer_ChangeCur(LayerWithNodes(0, 1), 0);
    Layer* l = LayerWithNodes(4, 3);
    Object_Add(l, "O", nullptr, 0, 0, 1);
    // Must come before Layer_Delete, as the entry is then the only holder of the layer's contents.
    Undo_AddToUndo(4, 1, UNDO_CMD_LAYER_TRASH, 1, UNDO_ALL, 1);
    Layer_Delete(l);
    EXPECT_EQ(Undo_HasCommand(UNDO_CMD_LAYER_TRASH), 1);

    Undo_UndoGroup(1);
    // The old pointer died with the deleted layer, so the restored one is looked up by its number.
    l = Layer_GetPtr(4);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->iNbNode, 3);
    EXPECT_EQ(l->iNbObject, 1);
    Undo_RedoGroup();  // what the redo entry held is freed (the leak checker watches)
    EXPECT_EQ(Layer_GetPtr(4), nullptr);
    Undo_UndoGroup(0);
    // The entry put back by redo must still hold the contents, as the layer has been deleted a
    // second time.
    ASSERT_NE(Layer_GetPtr(4), nullptr);
    EXPECT_EQ(Layer_GetPtr(4)->iNbNode, 3);
}

TEST_F(UndoTest, ACreatedLayerGoesOnUndo)
{
    Layer_ChangeCur(LayerWithNodes(0, 1), 0);
    // Layer 6 does not exist yet, so there is no content to save; undoing this entry means
    // deleting the layer.
    Undo_AddToUndo(6, 1, UNDO_CMD_LAYER_CREATE, 1, UNDO_ALL, 1);
    Layer* created = LayerWithNodes(6, 3);
    // Segment, facet and colour are set after the registration, so redo can get them only from
    // what the undo captured.
    Vector_Add(created, 0, 2, 0, nullptr, 0, 0);
    Facet_Add(created, 1, 5, 3, 0, 1, 2, 0, nullptr, 0, 0);
    created->iColor = 12;
    Layer_ChangeCur(created, 0);
    Undo_UndoGroup(1);
    EXPECT_EQ(Layer_GetPtr(6), nullptr);
    // The undone layer was the current one, and the current pointer must move to a layer that
    // still exists.
    EXPECT_EQ(pLayerCur, Layer_GetPtr(0));
    Undo_RedoGroup();
    // The layer comes back as it was when it was undone.
    Layer* back = Layer_GetPtr(6);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->iNbNode, 3);
    EXPECT_FLOAT_EQ(back->pNode[2].x, 2.0f);
    ASSERT_EQ(back->iNbVector, 1);
    EXPECT_EQ(back->pVector[0].a, 0);
    EXPECT_EQ(back->pVector[0].b, 2);
    ASSERT_EQ(back->iNbFacet, 1);
    EXPECT_EQ(back->pFacet[0].iColor, 5);
    EXPECT_EQ(back->iColor, 12);
}

TEST_F(UndoTest, AnEntryWhoseLayerIsGoneIsFreedAndSkipped)
{
    Layer* keep = LayerWithNodes(0, 1);
    Layer* gone = LayerWithNodes(3, 5);
    Layer_ChangeCur(keep, 0);
    AddNodeUndoably(keep, 1);
    AddNodeUndoably(gone, 2);
    // Deleted without registration while the stack still holds an entry for it.
    Layer_Delete(gone);
    // The group has one usable entry and one whose layer has gone. The first is still applied, the
    // second does not recreate layer 3, and both leave the stack.
    Undo_UndoGroup(0);
    EXPECT_EQ(keep->iNbNode, 1);
    EXPECT_EQ(Layer_GetPtr(3), nullptr);
    EXPECT_EQ(iUndoTop, -1);
}

TEST_F(UndoTest, PartsOutsideTheMaskKeepTheirArrayAndCount)
{
    Layer* l = LayerWithNodes(0, 2);
    Object_Add(l, "O", nullptr, 0, 0, 1);
    // The mask limits the entry to objects and selections, so undo may write back nothing else.
    Undo_AddToUndo(0, 1, CMD_INSTANT_OBJECT, 1, UNDO_OBJECTS | UNDO_SELECTIONS, 1);
    Object_Delete(l, 0);
    // A change the registration did not name: the copy's node count must
    // not be put back over the grown array.
    Node_Add(l, 5, 5, 5, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Undo_UndoGroup(0);
    EXPECT_EQ(l->iNbObject, 1);
    EXPECT_EQ(l->iNbNode, 3);
    EXPECT_FLOAT_EQ(l->pNode[2].x, 5);
}

TEST_F(UndoTest, HistoryListsOneLinePerGroupNewestFirst)
{
    Layer* a = LayerWithNodes(1, 1);
    Layer* b = LayerWithNodes(2, 1);
    AddNodeUndoably(a, 1, kOpB);
    AddNodeUndoably(b, 1, kOpC);
    AddNodeUndoably(a, 2, kOpC);
    // Three entries form two groups: the second call opens a group and the third, at position 2,
    // joins it.
    EXPECT_EQ(Undo_HistoryCount(1), 2);
    char text[64];
    Undo_HistoryLabel(1, 0, text, sizeof text);
    EXPECT_EQ(std::string(text).substr(0, 6), "(002) ");
    Undo_HistoryLabel(1, 1, text, sizeof text);
    EXPECT_EQ(std::string(text).substr(0, 6), "(001) ");
    // An argument of 0 asks for the other stack, redo, which is empty here.
    EXPECT_EQ(Undo_HistoryCount(0), 0);
}

TEST_F(UndoTest, HistoryDialogAnswersTheChosenLine)
{
    Layer* a = LayerWithNodes(1, 1);
    AddNodeUndoably(a, 1, kOpB);
    AddNodeUndoably(a, 1, kOpC);
    AddNodeUndoably(a, 1, kOpD);
    Undo_HistoryMenu(1);  // chooses the stack; the popup itself is left at once
    DialogScript script;
    int lines = 0;
    script.steps = {[&](HWND dlg) {
        HWND list = GetDlgItem(dlg, 300);
        lines = int(SendMessage(list, LB_GETCOUNT, 0, 0));
        SendMessage(list, LB_SETCURSEL, 2, 0);
        // Posted, not sent, so the step returns before the dialog handles OK and closes.
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    // The answer is the base constant plus the chosen line, here 2, so a caller can recover the
    // line by subtracting the base.
    EXPECT_EQ(script.Run(Undo_HistoryDialog), UNDO_HISTORY_UNDO_BASE + 2);
    EXPECT_EQ(lines, 3);
    DialogScript cancel;
    // A script without steps makes no choice, and the dialog answers -1.
    EXPECT_EQ(cancel.Run(Undo_HistoryDialog), -1);
}

TEST(UndoHistoryColumns, BreaksEveryScreenfulAndNeverDividesByNothing)
{
    // The cases fit lines - 10 items per column: 40 lines break at items 0, 30 and 60, and 11
    // lines break at every item. At 10 lines or fewer that count is zero or negative, so it cannot
    // serve as a divisor, and of the items listed only item 0 breaks.
    struct Case {
        int item, lines, brk;
    } cases[] = {{0, 40, 1}, {29, 40, 0}, {30, 40, 1}, {60, 40, 1}, {0, 5, 1},
                 {1, 10, 0}, {7, 0, 0},   {3, -20, 0}, {1, 11, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(Undo_HistoryColumnBreak(c.item, c.lines), c.brk) << c.item << " " << c.lines;
}

}  // namespace
