// Every row of the command table chosen as a user chooses it (its menu item,
// else its key, else a stock button; the internal rows as the program sends
// them) on a small model: refused commands beep and change nothing, the
// others act, and no geometry changes without an undo entry unless the
// command is one that by its nature leaves the history out.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "model/extrema.h"
#include "model/facet.h"
#include "model/modelview.h"
#include "model/undo.h"
#include "platform/headless.h"
#include "sdk/commandids.h"
#include "shell/accelerator.h"
#include "shell/file.h"
#include "shell/prefs.h"
#include "skarnel/skarnel.h"
#include "tests/shell/rules_fixture.h"
#include "tools/interactive.h"
#include "views/draw.h"
#include "views/fourviews.h"
#include "views/pov.h"

namespace {

using shelltest::RulesTest;

enum Route { ROUTE_MENU, ROUTE_KEY, ROUTE_BUTTON, ROUTE_PROGRAM };

bool InMenu(HMENU menu, UINT id)
{
    for (int i = 0; menu && i < GetMenuItemCount(menu); i++) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            if (InMenu(sub, id))
                return true;
        } else if (GetMenuItemID(menu, i) == id) {
            return true;
        }
    }
    return false;
}

bool OnAStockButton(int id)
{
    for (const XButtonInfo& b : aToolButton)
        if (b.idPlain == id || b.idShift == id || b.idCtrl == id || b.idAlt == id || b.idRight == id)
            return true;
    return false;
}

// The geometry of every layer of the document, as bytes.
std::string Geometry()
{
    std::string out;
    auto add = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    for (int slot = LAYER_NB_INTERNAL; pLayer && slot < LAYER_NB_INTERNAL + iNbLayer; slot++) {
        const Layer* l = pLayer[slot];
        if (!l)
            continue;
        add(&l->iNum, sizeof l->iNum);
        add(&l->iNbNode, sizeof l->iNbNode);
        add(&l->iNbVector, sizeof l->iNbVector);
        add(&l->iNbFacet, sizeof l->iNbFacet);
        add(&l->iNbObject, sizeof l->iNbObject);
        add(&l->iNbCotation, sizeof l->iNbCotation);
        for (int i = 0; i < l->iNbNode; i++)
            add(&l->pNode[i], 3 * sizeof(float));
    }
    return out;
}

// Answers whatever a command opens: a pop-up menu is closed, a picker that
// holds the mouse gets its click, a dialog or a box other than the main
// window is cancelled.
void CancelWhatOpens(void*)
{
    EndMenu();
    HWND capture = GetCapture();
    if (capture && capture != hwndMain && capture != hwndDraw) {
        Headless_MouseDown(0);
        Headless_MouseUp(0);
        return;
    }
    HWND active = GetActiveWindow();
    if (active && active != hwndMain)
        PostMessage(active, WM_COMMAND, IDCANCEL, 0);
    if (active)
        PostMessage(active, WM_NULL, 0, 0);
}

class CommandSweepTest : public RulesTest {
  protected:
    // A square with its facet and object, all selected, in the current
    // layer; three nodes, one selected, in another.
    void BuildModel()
    {
        bDocumentModified = 0;
        File_New();
        Layer* square = Layer_Create(1, 0);
        const float corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        for (const auto& c : corners)
            Node_Add(square, c[0], c[1], 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        for (int i = 0; i < 4; i++)
            Vector_Add(square, i, (i + 1) % 4, 0, nullptr, 0, 0);
        Facet_Add(square, 0, 0, 4, 0, 1, 2, 3, nullptr, 0, 0);
        AddObject(square, {0, 1, 2, 3});
        for (int i = 0; i < 4; i++)
            Selection_AddNode(square, i, 0, 0, 1);
        Layer_ChangeCur(square, 0);
        Layer* other = MakeLayer(2, 3, 1);
        (void)other;
        iSelectMode = SELECT_NODES;
        Model_SetViewType(VIEW_TOP);
        Model_Calcul(5, &rectDrawWin);
        Undo_ClearAll();
        Headless_RunUntilIdle();
    }
    static void Pump()
    {
        for (int i = 0; i < 4; i++) {
            KillTime();
            Headless_RunUntilIdle();
        }
    }
    // Leaves the modes a command may have entered: the tool is abandoned,
    // the special modes left one by one, the single view and window back.
    void LeaveModes()
    {
        for (int i = 0;
             i < 6 && (bToolRunning || bFlag[XMODE_CAMERA] || bFlag[XMODE_ZOOM_WINDOW] || bFlag[XMODE_FRAMING]); i++) {
            Command_Dispatch(hwndMain, CMD_TOOL_ABANDON, 0, 0, 1, 0);
            Pump();
        }
        if (bFlag[XMODE_FOUR_VIEWS])
            FourViews_Close();
        if (pCurPov && pCurPov->iWindowMode != DRAW_MODE_SIZABLE)
            Draw_SetWindowMode(DRAW_MODE_SIZABLE);
        for (int& f : bFlag)
            f = 0;
    }
    Route RouteOf(int row, int id)
    {
        if (InMenu(GetMenu(hwndMain), UINT(id)))
            return ROUTE_MENU;
        if (pKeyBindings && pKeyBindings[row].key)
            return ROUTE_KEY;
        if (OnAStockButton(id))
            return ROUTE_BUTTON;
        return ROUTE_PROGRAM;
    }
    void Choose(Route route, int row, int id)
    {
        if (route != ROUTE_KEY) {
            // What a menu item, a button and the program's own senders post.
            PostMessage(hwndMain, WM_COMMAND, WPARAM(id), 0);
            return;
        }
        const KeyBinding& k = pKeyBindings[row];
        SetFocus(hwndDraw ? hwndDraw : hwndMain);
        const int modifiers[3] = {VK_SHIFT, VK_CONTROL, VK_MENU};
        for (int m = 0; m < 3; m++)
            if (k.modifiers & (1 << m))
                Headless_KeyDown(modifiers[m]);
        Headless_KeyPress(k.key);
        for (int m = 2; m >= 0; m--)
            if (k.modifiers & (1 << m))
                Headless_KeyUp(modifiers[m]);
    }
};

// Commands that change the document without an undo entry by what they are:
// a new or reread document, the optimisation that empties the history on
// purpose, and the layer operations that are not geometry edits.
const std::set<int> kOutsideTheHistory = {CMD_FILE_NEW,          CMD_FILE_OPEN,   CMD_FILE_PREVIOUS_VERSION,
                                          CMD_OPTIMIZE_DOCUMENT, CMD_FILE_RECENT, CMD_LAYER_NEW,
                                          CMD_LAYER_TRASH,       CMD_LAYER_COPY};

TEST_F(CommandSweepTest, EveryRowActsOrIsRefusedAsItsFlagsSay)
{
    bBeep = 1;
    bSelectInterLayer = 0;
    int chosen[4] = {0, 0, 0, 0};
    Headless_SetIdleHook(CancelWhatOpens, nullptr);
    for (int row = 0; row < NB_FUNC; row++) {
        const int id = aFunc[row].id;
        if (id == 504)
            continue;  // quitting ends the program: last, below
        BuildModel();
        const Route route = RouteOf(row, id);
        chosen[route]++;
        const int flags = Command_Dispatch(nullptr, id, 0, 0, 0, 0);
        const bool refused = (flags & CMD_DISABLED) != 0;
        const std::string before = Geometry();
        const int beeps = Headless_BeepCount();
        Choose(route, row, id);
        if (id == 372)  // the order of the selection runs on screen until a click in the drawing window
            PostMessage(hwndDraw, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
        Pump();
        const bool recorded = iUndoTop >= 0;
        LeaveModes();
        const std::string after = Geometry();
        SCOPED_TRACE("command " + std::to_string(id) + " by route " + std::to_string(route));
        ASSERT_NE(hwndMain, nullptr);
        if (refused) {
            EXPECT_GE(Headless_BeepCount(), beeps + 1) << "a refusal beeps";
            EXPECT_EQ(after, before) << "a refused command changed the model";
        } else if (after != before && !kOutsideTheHistory.count(id)) {
            EXPECT_TRUE(recorded) << "the model changed without an undo entry";
        }
    }
    // Quitting from its menu, the document unchanged: the program ends.
    BuildModel();
    bDocumentModified = 0;
    PostMessage(hwndMain, WM_COMMAND, CMD_FILE_QUIT, 0);
    Pump();
    Headless_SetIdleHook(nullptr, nullptr);
    EXPECT_EQ(IsWindow(hwndMain) ? hwndMain : nullptr, nullptr);
    EXPECT_GT(chosen[ROUTE_MENU], 0);
    EXPECT_GT(chosen[ROUTE_KEY], 0);
}

}  // namespace
