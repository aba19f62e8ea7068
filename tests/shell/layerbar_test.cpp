/*
 * Drives the layer window with simulated mouse input and toolbar notices, then checks the model,
 * the undo list and the painted pixels. SetUp opens the window at a fixed place on the screen,
 * fills it with layers 0, 1, 2 and 5, and makes RouterProc the procedure of the main window. A
 * gesture turns tile rectangles into screen points and moves the mouse there; a command that comes
 * out of it reaches hwndMain, where RouterProc records it in gCommands and calls the layer
 * function for it. Tests can therefore check which command was sent as well as what it did. Input
 * is queued, so nothing may be checked before Headless_RunUntilIdle has run.
 */
#include <climits>
#include <string>
#include <vector>

#include "model/layer.h"
#include "model/layerwin.h"
#include "model/node.h"
#include "model/undo.h"

#include "shell/init.h"
#include "shell/layerbar.h"
#include "shell/main.h"

#include "tests/model/core_fixture.h"
#include "tests/support/picture.h"

namespace {

using coretest::DialogScript;
using coretest::ItemText;

// Where the layer window sits on the screen, and its size.
constexpr int kLeft = 100, kTop = 100, kWidth = 400, kHeight = 120;

// At file scope because a window procedure is a plain callback that gets no fixture pointer. SetUp
// empties it, so commands do not carry over from one test to the next.
std::vector<int> gCommands;

// The main window: runs the layer window's commands as the dispatcher does.
LRESULT CALLBACK RouterProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Creation messages must reach DefWindowProc too: answering WM_NCCREATE with 0 would make
    // CreateWindowEx fail.
    if (msg != WM_COMMAND)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    const int id = LOWORD(wParam);
    // Recorded before the switch, so a command without a case here still shows up in a test's
    // comparison.
    gCommands.push_back(id);
    switch (id) {
    case LAYERCMD_SHOW_HIDE_BAND: Layer_ShowHideInRect(); break;
    case LAYERCMD_PREVIEW: Layer_PreviewAlone(); break;
    // The layer travels as a pointer in lParam, so it has to be still alive when the message is
    // handled.
    case LAYER_CMD_MAKE_CURRENT: Layer_ChangeCur(reinterpret_cast<Layer*>(lParam), 1); break;
    case LAYERCMD_TRASH: Layer_DropOnTrash(); break;
    case LAYERCMD_COPY: Layer_CopyInto(); break;
    }
    return 0;
}

// The gap between layers 2 and 5 makes a layer's number differ from its rank: layer 5 is the
// fourth tile. Tests on packing and on the first free number depend on this.
class LayerWindowTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        gCommands.clear();
        iNbUndoMax = 100;
        ASSERT_EQ(Undo_Init(), 1);
        iUndoMemoryMax = int64_t(1) << 30;
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RouterProc;
        wc.lpszClassName = "VTestRouter";
        // Runs again for each test with its result unchecked: if the name is still registered from
        // an earlier test, that class has the same procedure and serves as well.
        RegisterClassEx(&wc);
        hwndMain = CreateWindowEx(0, "VTestRouter", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        // The pictures and fonts start-up makes.
        hInstanceMain = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Layer_RegisterWindowClass));
        ASSERT_EQ(Init_LoadBitmaps(), 1);
        ASSERT_EQ(Init_CreateFonts(), 1);
        ASSERT_EQ(Layer_RegisterWindowClass(), 1);
        // A pop-up without caption or border has its client area at the window's own corner. That
        // is why Centre can turn a tile position into a screen position by adding kLeft and kTop.
        hwndLayer = CreateWindowEx(0, "VelmoraLayerClass", "", WS_POPUP | WS_VISIBLE, kLeft, kTop, kWidth, kHeight,
                                   nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(hwndLayer);
        for (int n : {0, 1, 2, 5})
            ASSERT_TRUE(Layer_Create(n, 0));
        // Handles what creating the window and the layers has queued, so that it does not mix with
        // a test's own input.
        Headless_RunUntilIdle();
        Layer_ShowTrash();  // where it was, should a test before this one have hidden it
        // These globals outlive a test. The copy test, for one, sets bAutoCopy and relies on this
        // line to clear it for the next.
        bTrashHidden = bProtectLayers = bAutoCopy = 0;
    }
    void TearDown() override
    {
        // The windows go before the pictures and fonts, so that no paint can come after those are
        // freed.
        DestroyWindow(hwndLayer);
        DestroyWindow(hwndMain);
        hwndMain = nullptr;
        Init_FreeBitmaps();
        Init_FreeFonts();
        Undo_Free();
        coretest::ModelTest::TearDown();
    }
    // Screen point at the middle of a layer's tile, or of the trash.
    static POINT Centre(const Layer* layer)
    {
        RECT r{};
        Layer_GetTileRect(layer, &r);
        // The rectangle is in window coordinates: a tile from x 20 to x 40 has its middle at 30,
        // which is 130 on the screen.
        return POINT{kLeft + (r.left + r.right) / 2, kTop + (r.top + r.bottom) / 2};
    }
    // Shift goes down before the button and stays down on return. Pass the same flag to Release,
    // or the key stays pressed for the gestures that follow.
    static void Press(POINT p, bool shift = false)
    {
        if (shift)
            Headless_KeyDown(VK_SHIFT);
        Headless_MouseMove(p.x, p.y);
        Headless_MouseDown(0);
        Headless_RunUntilIdle();
    }
    static void Release(POINT p, bool shift = false)
    {
        // The last move is handled while the button is still down, so the window has seen the end
        // point before the drop.
        Headless_MouseMove(p.x, p.y);
        Headless_RunUntilIdle();
        Headless_MouseUp(0);
        if (shift)
            Headless_KeyUp(VK_SHIFT);
        Headless_RunUntilIdle();
    }
    // Drags from a tile so that the dragged tile's corner lands at `corner`
    // (window coordinates), in a few moves.
    static void DragTileTo(const Layer* layer, POINT corner)
    {
        RECT r{};
        Layer_GetTileRect(layer, &r);
        const POINT from = Centre(layer);
        // The tile is held by its middle, so the pointer must travel the same distance as the
        // corner. With the corner at 46 and a target of 146, the pointer moves by 100; being a
        // difference, this needs no kLeft.
        const POINT to{from.x + corner.x - r.left, from.y + corner.y - r.top};
        Press(from);
        for (int step = 1; step <= 4; ++step) {
            // Multiplying before dividing makes the fourth step land exactly on the end point: a
            // drag by (100, -40) passes through (25, -10), (50, -20) and (75, -30).
            Headless_MouseMove(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
            Headless_RunUntilIdle();
        }
        Release(to);
    }
};

// One shift-click on the current layer: the layer made current first, the one expected to be
// current afterwards, and the layers expected to be hidden.
struct ShiftCase {
    int current;
    int currentAfter;
    std::vector<int> hidden;
};

// GoogleTest finds this by argument-dependent lookup and prints it in failure messages instead of
// the bytes of the struct.
void PrintTo(const ShiftCase& c, std::ostream* os) { *os << "current " << c.current; }

class ShiftClickTest : public LayerWindowTest, public ::testing::WithParamInterface<ShiftCase> {};

TEST_P(ShiftClickTest, OnTheCurrentLayerHidesItUnlessItIsLayerZero)
{
    Layer_ChangeCur(Layer_GetPtr(GetParam().current), 0);
    const POINT p = Centre(Layer_GetPtr(GetParam().current));
    Press(p, true);
    Release(p, true);
    EXPECT_EQ(pLayerCur->iNum, GetParam().currentAfter);
    for (int n : {0, 1, 2, 5}) {
        const bool hidden = std::find(GetParam().hidden.begin(), GetParam().hidden.end(), n) != GetParam().hidden.end();
        EXPECT_EQ((Layer_GetPtr(n)->uFlags & LAYER_SHOWN) == 0, hidden) << "layer " << n;
    }
    // Hiding by shift-click is done without a command to the main window.
    EXPECT_TRUE(gCommands.empty());
}

// Layer 0 stays shown and current; layer 5 is hidden and hands the current place to layer 0.
INSTANTIATE_TEST_SUITE_P(Layers, ShiftClickTest, ::testing::Values(ShiftCase{0, 0, {}}, ShiftCase{5, 0, {5}}));

TEST_F(LayerWindowTest, ShiftClickOnAnotherLayerTogglesItsShownBit)
{
    const POINT p = Centre(Layer_GetPtr(2));
    Press(p, true);
    Release(p, true);
    EXPECT_FALSE(Layer_GetPtr(2)->uFlags & LAYER_SHOWN);
    Headless_AdvanceClock(1000);  // not a double click
    Press(p, true);
    Release(p, true);
    EXPECT_TRUE(Layer_GetPtr(2)->uFlags & LAYER_SHOWN);
}

TEST_F(LayerWindowTest, ClickMakesALayerCurrentAndALayerLockedForEverOnlyBeeps)
{
    Layer_GetPtr(5)->uFlags |= LAYER_LOCKED_FOREVER;
    const int beeps = Headless_BeepCount();
    POINT p = Centre(Layer_GetPtr(5));
    Press(p);
    Release(POINT{p.x + 3, p.y + 2});  // within the click tolerance
    // Compared with the count taken before the click, since earlier beeps may already be in it.
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_TRUE(gCommands.empty());
    p = Centre(Layer_GetPtr(2));
    Press(p);
    Release(p);
    EXPECT_EQ(gCommands, std::vector<int>{LAYER_CMD_MAKE_CURRENT});
    EXPECT_EQ(pLayerCur->iNum, 2);
}

TEST_F(LayerWindowTest, DraggedTileMovesByTheDragVector)
{
    Layer* two = Layer_GetPtr(2);
    const int x = two->iTileX, y = two->iTileY;
    RECT r{};
    Layer_GetTileRect(two, &r);
    // The target is the painted corner plus (100, -40). The checks below use the stored position
    // instead, so the test needs only that both move by the same amount.
    DragTileTo(two, POINT{r.left + 100, r.top - 40});
    EXPECT_EQ(two->iTileX, x + 100);
    EXPECT_EQ(two->iTileY, y - 40);
    EXPECT_TRUE(gCommands.empty());
}

TEST_F(LayerWindowTest, DropOnTheTrashDeletesTheLayerAndTheTrashTellsItCanBeUndone)
{
    RECT trash{};
    Layer_GetTileRect(LAYER_TRASH, &trash);
    // Taken while layer 5 still exists, as the picture to compare the trash with after the drop.
    const vtest::Picture before = vtest::captureWindow(hwndLayer);
    Layer_ChangeCur(Layer_GetPtr(5), 0);
    DragTileTo(Layer_GetPtr(5), POINT{trash.left + 8, trash.top + 9});
    EXPECT_EQ(gCommands, std::vector<int>{LAYERCMD_TRASH});
    EXPECT_EQ(Layer_GetPtr(5), nullptr);
    EXPECT_EQ(pLayerCur, Layer_GetPtr(0));
    EXPECT_EQ(Undo_HasCommand(UNDO_CMD_LAYER_TRASH), 1);
    // Paints what the drop has invalidated, so that the capture shows the new state.
    UpdateWindow(hwndLayer);
    const vtest::Picture after = vtest::captureWindow(hwndLayer);
    // The trash picture changed (the full one is drawn).
    long changed = 0;
    for (int y = trash.top; y < trash.bottom; ++y)
        for (int x = trash.left; x < trash.right; ++x)
            changed += before.at(x, y) != after.at(x, y);
    EXPECT_GT(changed, 0);
}

TEST_F(LayerWindowTest, LayerZeroThrownAwayComesBackEmpty)
{
    Layer* zero = Layer_GetPtr(0);
    // Gives layer 0 some content, so that a node count of 0 at the end shows it was emptied.
    Node_Add(zero, 1, 2, 3, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    RECT trash{};
    Layer_GetTileRect(LAYER_TRASH, &trash);
    DragTileTo(zero, POINT{trash.left + 8, trash.top + 9});
    // Looked up again, because the pointer held in zero may no longer be valid after the drop.
    ASSERT_TRUE(Layer_GetPtr(0));
    EXPECT_EQ(Layer_GetPtr(0)->iNbNode, 0);
    EXPECT_EQ(pLayerCur, Layer_GetPtr(0));
}

TEST_F(LayerWindowTest, ShiftBandOverCurrentLayerZeroAndTwoOthersHidesOnlyTheOthers)
{
    RECT first{}, last{};
    Layer_GetTileRect(Layer_GetPtr(0), &first);
    Layer_GetTileRect(Layer_GetPtr(2), &last);
    // From the background above the tiles, down across layers 0, 1 and 2.
    const POINT from{kLeft + first.left + 4, kTop + first.top - 6};
    // Stops inside layer 2's tile, so the band does not reach layer 5, which has to stay shown.
    const POINT to{kLeft + last.right - 4, kTop + last.bottom - 4};
    Press(from, true);
    Headless_MouseMove(to.x, to.y);
    Headless_RunUntilIdle();
    Release(to, true);
    EXPECT_EQ(gCommands, std::vector<int>{LAYERCMD_SHOW_HIDE_BAND});
    EXPECT_TRUE(Layer_GetPtr(0)->uFlags & LAYER_SHOWN);
    EXPECT_FALSE(Layer_GetPtr(1)->uFlags & LAYER_SHOWN);
    EXPECT_FALSE(Layer_GetPtr(2)->uFlags & LAYER_SHOWN);
    EXPECT_TRUE(Layer_GetPtr(5)->uFlags & LAYER_SHOWN);
    EXPECT_EQ(pLayerCur->iNum, 0);
}

TEST_F(LayerWindowTest, TileDroppedOnAnotherCopiesItsContentIntoIt)
{
    bAutoCopy = 1;
    Layer* two = Layer_GetPtr(2);
    Node_Add(two, 1, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // This node refers to node 0 where the first has NODE_NONE, which gives the layer its one
    // vector.
    Node_Add(two, 2, 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    RECT target{};
    Layer_GetTileRect(Layer_GetPtr(5), &target);
    DragTileTo(two, POINT{target.left + 2, target.top + 1});
    EXPECT_EQ(gCommands, std::vector<int>{LAYERCMD_COPY});
    EXPECT_EQ(Layer_GetPtr(5)->iNbNode, 2);
    EXPECT_EQ(Layer_GetPtr(5)->iNbVector, 1);
    // The source keeps its nodes: the drop copies and does not move.
    EXPECT_EQ(two->iNbNode, 2);
}

TEST_F(LayerWindowTest, RealignPacksTilesInNumberOrder)
{
    Layer_GetPtr(5)->iTileX = 300;
    Layer_Realign(1);
    // With 1 the tiles close up by rank, and layer 5, the fourth, goes to 3 * 23 = 69. With 0
    // below, the place follows the number: 5 * 23 = 115.
    EXPECT_EQ(Layer_GetPtr(5)->iTileX, 3 * 23);
    EXPECT_EQ(Layer_GetPtr(5)->iTileY, 0);
    Layer_Realign(0);
    EXPECT_EQ(Layer_GetPtr(5)->iTileX, 5 * 23);
}

TEST_F(LayerWindowTest, ComboListsUnlockedLayersAndPostsTheChoice)
{
    Layer_GetPtr(1)->uFlags |= LAYER_LOCKED_TEMP;
    Layer_ChangeCur(Layer_GetPtr(2), 0);
    XButtonInfo item{};
    item.idPlain = LAYERCMD_COMBO;
    item.kind = 8;
    item.combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, 0, 0, 150, 200,
                                hwndMain, nullptr, nullptr, nullptr);
    XNotify open{110, 0, &item, 0};
    Layer_ToolbarComboProc(&open);
    std::vector<LRESULT> listed;
    for (LRESULT i = 0, n = SendMessage(item.combo, CB_GETCOUNT, 0, 0); i < n; ++i)
        listed.push_back(SendMessage(item.combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    // Layer 1 is locked and left out, so layer 2, the current one, is at index 1 and layer 5 at
    // index 2.
    EXPECT_EQ(listed, (std::vector<LRESULT>{0, 2, 5}));
    EXPECT_EQ(SendMessage(item.combo, CB_GETCURSEL, 0, 0), 1);

    XNotify chosen{109, 0, &item, 0};
    Layer_ToolbarComboProc(&chosen);  // the current layer: nothing
    SendMessage(item.combo, CB_SETCURSEL, 2, 0);
    Layer_ToolbarComboProc(&chosen);
    Headless_RunUntilIdle();
    EXPECT_EQ(gCommands, std::vector<int>{LAYER_CMD_MAKE_CURRENT});
    EXPECT_EQ(pLayerCur->iNum, 5);

    XNotify closed{104, 0, &item, 0};
    Layer_ToolbarComboProc(&closed);
    // Once closed, the box holds a single entry, the current layer, which is now 5.
    EXPECT_EQ(SendMessage(item.combo, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(item.combo, CB_GETITEMDATA, 0, 0), 5);
}

TEST_F(LayerWindowTest, NewLayerDialogKeepsATakenNumberAndCreatesAFreeOne)
{
    DialogScript script;
    script.steps = {
        [](HWND dlg) {
            // The first free number, since 0, 1, 2 and 5 are taken.
            EXPECT_EQ(ItemText(dlg, 1005), "3");
            EXPECT_EQ(ItemText(dlg, 1006), "Calque 003");
            SetDlgItemText(dlg, 1005, "5");
            coretest::Click(dlg, IDOK);
        },
        [](HWND dlg) {
            // The second step runs because number 5 was refused and the dialog stayed open, with
            // the focus back in the number field.
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 1005));
            SetDlgItemText(dlg, 1005, "7");
            // Split in two because a, d and e are hexadecimal digits and would otherwise be read
            // as part of the \xE7 escape.
            SetDlgItemText(dlg, 1006,
                           "Fa\xE7"
                           "ades");
            coretest::Click(dlg, IDOK);
        },
    };
    EXPECT_EQ(script.Run([] { return NewLayer_Dialog(); }), IDOK);
    ASSERT_TRUE(Layer_GetPtr(7));
    EXPECT_STREQ(Layer_GetPtr(7)->szName, "Fa\xE7"
                                          "ades");
    EXPECT_EQ(Undo_HasCommand(LAYERCMD_NEW), 1);
}

TEST_F(LayerWindowTest, TilesTrashAndLocksAsPainted)
{
    hPalette = Palette_DefaultPalette();
    Layer_GetPtr(1)->uFlags &= ~static_cast<uint32_t>(LAYER_SHOWN);
    Layer_GetPtr(2)->uFlags |= LAYER_LOCKED_TEMP;
    Layer_GetPtr(5)->uFlags |= LAYER_LOCKED_FOREVER;
    // The flags were written straight into the layers, so the window has to be told to repaint.
    InvalidateRect(hwndLayer, nullptr, TRUE);
    UpdateWindow(hwndLayer);
    EXPECT_TRUE(vtest::matchesReference(vtest::captureWindow(hwndLayer), "shell/layer_window.png"));
    // Reached even when the pictures differ, since EXPECT_TRUE does not end the test; the global
    // palette must not stay behind.
    DeleteObject(hPalette);
    hPalette = nullptr;
}

}  // namespace
