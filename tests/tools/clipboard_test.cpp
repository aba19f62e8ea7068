// Copy, cut and paste through the clipboard, paste on the selection, and the
// multi-layer paste dialog's choices.
#include <array>
#include <vector>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/layer.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "model/vector.h"

#include "views/draw.h"
#include "views/pov.h"

#include "tools/clipboard.h"
#include "tools/pastemulti.h"

#include "shell/prefs.h"

#include "tests/model/boxes_shown.h"
#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"

namespace {

// Drives the Edition commands on small layers and checks both the model and the Bloc left on the
// clipboard. Each test starts from an empty layer table, a default view and a fresh undo history.
// Make builds layers with a selection, the command under test runs, and Selected and
// ClipboardLayers read the outcome back. The tables, the view and the undo history are globals
// shared with the commands, so SetUp builds them in order and TearDown frees them before the base
// fixture goes.
class ClipboardTest : public vtest::HeadlessTest {
  protected:
    coretest::ModelBoxesShown boxesShown;  // the undo budget's question is answered here
    void SetUp() override
    {
        HeadlessTest::SetUp();
        Layer_FreeTable();
        ASSERT_EQ(1, Layer_InitTable());
        iLayerMode = LAYER_MODE_ALL;
        povPers = Pov{};
        Pov_SetDefaults(&povPers);
        pCurPov = &povPers;
        rectDrawWin = RECT{0, 0, 400, 300};
        Model_RegisterClipboardFormat();
        ASSERT_EQ(1, Undo_Init());
        // Beeping is switched on because a test below counts beeps to see that an empty paste is
        // refused.
        bBeep = 1;
    }
    void TearDown() override
    {
        Undo_Free();
        Layer_FreeTable();
        HeadlessTest::TearDown();
    }
    // A layer with nodes at the points, the listed ones selected.
    static Layer* Make(int num, std::vector<std::array<float, 3>> points, std::vector<int> selected)
    {
        // An existing layer is added to, not replaced. The selected indices are node numbers of
        // the layer, so they match the list of points only when the layer starts empty.
        Layer* l = Layer_GetPtr(num);
        if (!l)
            l = Layer_Create(num, 0);
        for (const auto& p : points)
            Node_Add(l, p[0], p[1], p[2], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        // Nodes are selected in the order listed; the paste on a selection depends on it.
        for (int n : selected)
            Selection_AddNode(l, n, 0, 0, 0);
        return l;
    }
    static std::vector<int> Selected(const Layer* l)
    {
        // Keeps the order of selection, so comparisons check the order as well as the members.
        return std::vector<int>(l->pSelection, l->pSelection + l->iNbSelection);
    }
    // Layers held by the clipboard's Bloc, 0 when it holds none.
    static int ClipboardLayers()
    {
        BlocSource s;
        BlocSource_Init(&s);
        if (!Model_ClipboardToBloc(&s))
            return 0;
        // The Bloc begins with its layer count as a 32-bit integer. It must be read before the
        // memory is released.
        const int n = *static_cast<const int32_t*>(s.pMemory);
        Model_FreeBloc(s.pMemory);
        return n;
    }
};

TEST_F(ClipboardTest, CopyThenPasteTwiceGivesTwoCopiesWithTheLastSelected)
{
    // Node 2 stays unselected and must not reach the clipboard: each paste may add two nodes, not
    // three.
    Layer* l = Make(0, {{0, 0, 0}, {1, 0, 0}, {5, 5, 5}}, {0, 1});
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Layer_ChangeCur(l, 0);
    EXPECT_EQ(0, Edition_CanPaste());
    const int beeps = Headless_BeepCount();
    Edition_Paste();
    EXPECT_EQ(beeps + 1, Headless_BeepCount()) << "nothing to paste";

    Edition_Copy();
    EXPECT_EQ(3, l->iNbNode) << "copy leaves the model";
    ASSERT_EQ(1, Edition_CanPaste());
    Edition_Paste();
    Edition_Paste();
    // 3 nodes and two pastes of 2 make 7; the segment between the copied nodes comes along each
    // time, hence 3 segments.
    ASSERT_EQ(7, l->iNbNode);
    EXPECT_EQ(3, l->iNbVector);
    // Nodes 3 and 5 are the first nodes of the two copies: the second paste lands on the same
    // place as the first.
    EXPECT_EQ(l->pNode[3].x, l->pNode[5].x);
    EXPECT_EQ(1.0f, l->pNode[6].x);
    EXPECT_EQ((std::vector<int>{5, 6}), Selected(l));

    // Copying with nothing selected leaves the clipboard as it was.
    Selection_Free(nullptr);
    Edition_Copy();
    Edition_Paste();
    // The two new nodes show that the earlier Bloc is still there to paste.
    EXPECT_EQ(9, l->iNbNode);
}

TEST_F(ClipboardTest, CopyTakesLockedLayersAndCutLeavesThem)
{
    Layer* open = Make(1, {{0, 0, 0}, {1, 0, 0}}, {1});
    Layer* locked = Make(2, {{0, 0, 0}, {2, 0, 0}}, {0, 1});
    locked->uFlags |= LAYER_LOCKED_FOREVER;
    Edition_Copy();
    EXPECT_EQ(2, ClipboardLayers());

    ASSERT_EQ(1, Edition_CanCut());
    Edition_Cut();
    // The cut replaces the two-layer Bloc with one holding just the unlocked layer, the only one
    // it may delete from.
    EXPECT_EQ(1, ClipboardLayers());
    EXPECT_EQ(1, open->iNbNode);
    EXPECT_EQ(2, locked->iNbNode);
    EXPECT_EQ(2, locked->iNbSelection);
    // The open layer lost its selected node, and what is still selected is locked: enough for a
    // copy, not for a cut.
    EXPECT_EQ(0, Edition_CanCut());
    EXPECT_EQ(1, Edition_CanCopy());
}

TEST_F(ClipboardTest, CutDeletesOnlyWhatTheClipboardTook)
{
    Layer* l = Make(0, {{0, 0, 0}, {1, 0, 0}}, {0});
    // Another window holds the clipboard open.
    HWND other = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // While another window has the clipboard open, the cut cannot open it. Nodes deleted all the
    // same would be lost, being neither in the model nor on the clipboard.
    ASSERT_TRUE(OpenClipboard(other));
    Edition_Cut();
    CloseClipboard();
    EXPECT_EQ(2, l->iNbNode);
    EXPECT_EQ(0, ClipboardLayers());

    // No new selection is made: the failed cut left the old one in place, and with the clipboard
    // free it now goes through.
    Edition_Cut();
    EXPECT_EQ(1, l->iNbNode);
    EXPECT_EQ(1, ClipboardLayers());
    Undo_UndoGroup(1);
    EXPECT_EQ(2, l->iNbNode) << "one undo brings the cut nodes back";
    DestroyWindow(other);
}

// Over the undo budget the user is asked: going on without undo still cuts
// every layer; refusing changes nothing.
TEST_F(ClipboardTest, CutOverTheUndoBudgetAsksFirst)
{
    struct Case {
        int answer;
        int nodesLeft, clipboardLayers;
    };
    for (const Case& c : {Case{IDYES, 1, 2}, Case{IDNO, 2, 0}}) {
        SCOPED_TRACE(c.answer);
        Layer_FreeTable();
        ASSERT_EQ(1, Layer_InitTable());
        // The clipboard outlives the layer table, so it is emptied by hand; otherwise the two
        // layers cut in the first case would be counted in the second.
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
        Layer* a = Make(1, {{0, 0, 0}, {1, 0, 0}}, {0});
        Layer* b = Make(2, {{0, 0, 0}, {2, 0, 0}}, {1});
        // A budget this small is exceeded by any cut, which brings up the question.
        iUndoMemoryMax = 1;
        // The answer has to be queued beforehand, since the box opens and closes within
        // Edition_Cut.
        Headless_QueueMessageBoxAnswer(c.answer);
        Edition_Cut();
        EXPECT_EQ(c.nodesLeft, a->iNbNode);
        EXPECT_EQ(c.nodesLeft, b->iNbNode);
        EXPECT_EQ(c.clipboardLayers, ClipboardLayers());
    }
}

TEST_F(ClipboardTest, PasteOnASelectionOfTwoLayersPlacesACopyOnEachNode)
{
    // The Bloc: a segment whose first node is at (1, 1, 0).
    Layer* source = Make(9, {{1, 1, 0}, {2, 1, 0}}, {0, 1});
    Vector_Add(source, 0, 1, 0, nullptr, 0, 0);
    Edition_Copy();
    // Layer 9 must not remain selected, or its own nodes would become places to paste on.
    Selection_Free(nullptr);

    // The selection order 2, 0, 3 differs from the node order on purpose: the copies must follow
    // the selection.
    Layer* a = Make(1, {{10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}}, {2, 0, 3});
    Layer* b = Make(2, {{0, 10, 0}, {0, 20, 0}}, {1, 0});
    Layer* locked = Make(3, {{7, 7, 7}}, {0});
    locked->uFlags |= LAYER_LOCKED_TEMP;
    Layer* current = Make(4, {}, {});
    Layer_ChangeCur(current, 0);
    ASSERT_EQ(1, Edition_CanPasteOnSelection());
    Edition_PasteOnSelection();

    ASSERT_EQ(10, current->iNbNode) << "five copies of two nodes, all in the current layer";
    // The Bloc's first node goes onto the selected node and the rest keep their offset. For the
    // node at (30, 0) the copy moves by (29, -1), so its second node goes from (2, 1) to (31, 0).
    const float expected[5][2] = {{30, 0}, {10, 0}, {40, 0}, {0, 20}, {0, 10}};
    for (int k = 0; k < 5; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(expected[k][0], current->pNode[2 * k].x);
        EXPECT_EQ(expected[k][1], current->pNode[2 * k].y);
        EXPECT_EQ(expected[k][0] + 1, current->pNode[2 * k + 1].x);
    }
    EXPECT_EQ(5, current->iNbVector);
    // The selection moves to the pasted nodes: the unlocked layers lose theirs, saved selection
    // included.
    EXPECT_EQ(10, current->iNbSelection);
    EXPECT_EQ(0, a->iNbSelection);
    EXPECT_EQ(0, b->iNbSavedSelection);
    EXPECT_EQ(nullptr, b->pSavedSelection);
    EXPECT_EQ(1, locked->iNbSelection) << "a locked layer keeps its selection";

    // No unlocked node to paste on: one copy goes to the last clicked point.
    Selection_Free(nullptr);
    Selection_AddNode(locked, 0, 0, 0, 0);
    pickHistory[0].x = 5;
    pickHistory[0].y = 6;
    pickHistory[0].z = 7;
    Edition_PasteOnSelection();
    ASSERT_EQ(12, current->iNbNode);
    EXPECT_EQ(5.0f, current->pNode[10].x);
    EXPECT_EQ(7.0f, current->pNode[10].z);
}

// ---- several layers: the destinations are chosen --------------------------------------------

class PasteMultiTest : public ClipboardTest {
  protected:
    // The clipboard's Bloc of layers 3, 7 and 12.
    void CopyThreeLayers()
    {
        for (int n : {3, 7, 12})
            Make(n, {{float(n), 0, 0}}, {0});
        Edition_Copy();
        // The sources are deleted so that numbers 3, 7 and 12 are free and the tests decide which
        // of them exist when pasting.
        for (int n : {3, 7, 12})
            Layer_Delete(Layer_GetPtr(n));
    }
    static std::vector<std::string> Lines(HWND dlg)
    {
        std::vector<std::string> lines;
        const int n = int(SendDlgItemMessage(dlg, 300, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; i++) {
            // An item packs the source layer in its low 16 bits and the destination in the high
            // ones: 0x00040007 reads "7>4".
            const BlocLayerMap e = BlocLayerMap(SendDlgItemMessage(dlg, 300, LB_GETITEMDATA, i, 0));
            lines.push_back(std::to_string(e & 0xFFFF) + ">" + std::to_string(e >> 16));
        }
        return lines;
    }
};

TEST_F(PasteMultiTest, LockedLayersSendTheirLinesToLayerZeroAndCancelChangesNothing)
{
    CopyThreeLayers();
    Layer* seven = Make(7, {}, {});
    seven->uFlags |= LAYER_LOCKED_FOREVER;
    // Counted after layer 7 is made again, so that a layer created by the cancelled paste would
    // show.
    const int layers = iNbLayer;
    std::vector<std::string> shown;
    coretest::DialogScript script;
    script.steps = {[&](HWND dlg) {
        shown = Lines(dlg);
        coretest::Click(dlg, IDCANCEL);
    }};
    // The paste runs a modal dialog, so the steps are set up first and play while Edition_Paste is
    // waiting.
    script.Run([] {
        Edition_Paste();
        return 0;
    });
    EXPECT_EQ((std::vector<std::string>{"3>3", "7>0", "12>12"}), shown);
    EXPECT_EQ(layers, iNbLayer);
    EXPECT_EQ(-1, iUndoTop);
}

TEST_F(PasteMultiTest, NewLayersEachAreNumberedUpwardAndRegisteredOnce)
{
    CopyThreeLayers();
    // With 0, 1 and 3 taken, the free numbers from below are 2, 4 and 5, handed out in the order
    // of the lines.
    for (int n : {0, 1, 3})
        Make(n, {}, {});
    std::vector<std::string> shown;
    coretest::DialogScript script;
    script.steps = {
        [](HWND dlg) {
            SendDlgItemMessage(dlg, 301, CB_SETCURSEL, 3, 0);  // "Nouveaux"
            coretest::Click(dlg, 303);
        },
        [&](HWND dlg) {
            shown = Lines(dlg);
            coretest::Click(dlg, IDOK);
        },
    };
    script.Run([] {
        Edition_Paste();
        return 0;
    });
    EXPECT_EQ((std::vector<std::string>{"3>2", "7>4", "12>5"}), shown);
    for (int n : {2, 4, 5}) {
        SCOPED_TRACE(n);
        ASSERT_NE(nullptr, Layer_GetPtr(n));
        EXPECT_EQ(1, Layer_GetPtr(n)->iNbNode);
    }
    // Three creations and three registrations: one undo takes it all back.
    EXPECT_EQ(5, iUndoTop);
    Undo_UndoGroup(0);
    EXPECT_EQ(nullptr, Layer_GetPtr(4));
    EXPECT_EQ(-1, iUndoTop);
}

TEST_F(PasteMultiTest, OneNewLayerForAllIsCreatedOnce)
{
    CopyThreeLayers();
    coretest::DialogScript script;
    script.steps = {
        [](HWND dlg) {
            SendDlgItemMessage(dlg, 301, CB_SETCURSEL, 2, 0);  // "Nouveau"
            coretest::Click(dlg, 303);
            coretest::Click(dlg, IDOK);
        },
    };
    script.Run([] {
        Edition_Paste();
        return 0;
    });
    // No layer is left after the copy, so the new one takes number 0 and receives the single node
    // of each source.
    const Layer* fresh = Layer_GetPtr(0);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(3, fresh->iNbNode);
    EXPECT_EQ(1, iUndoTop) << "created once, registered once";
}

}  // namespace
