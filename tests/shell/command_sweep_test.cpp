// Every row of the command table chosen as a user chooses it (its menu item,
// else its key, else a stock button; the internal rows as the program sends
// them) on a small model. The rows this model gives no work to are listed
// below with their reasons: they are refused, beep and change nothing. Every
// other row acts without a beep and leaves a trace a user can see, so a
// command wired to nothing (which the dispatcher refuses) fails here; and no
// geometry changes without an undo entry unless the command by its nature
// leaves the history out. The rows run in shards, each in a program of its
// own, so that CTest can run them side by side.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "model/bloc.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/modelview.h"
#include "model/undo.h"

#include "views/draw.h"
#include "views/fourviews.h"
#include "views/mouse.h"
#include "views/pov.h"

#include "tools/interactive.h"

#include "shell/accelerator.h"
#include "shell/file.h"
#include "shell/main.h"
#include "shell/prefs.h"

#include "tests/shell/rules_fixture.h"
#include "tests/support/picture.h"

namespace {

using shelltest::RulesTest;

enum Route { ROUTE_MENU, ROUTE_KEY, ROUTE_BUTTON, ROUTE_PROGRAM };

// Rows the dispatcher refuses on the sweep's model (grey in menus, a beep
// when chosen): what they work on is not there.
const std::set<int> kRefusedHere = {
    311, 312, 584, 585, 597, 598,       // undo and redo: the history is empty
    625, 627,                           // the camera object and the automatic view need a camera object
    362,                                // folding needs a working plane
    415, 416, 417, 655,                 // curves need a curve object or more nodes in one layer
    432, 433,                           // cut and projection need a working plane or a projection system
    434,                                // manual facets need the facet mode
    435, 436, 438, 439, 440, 441, 442,  // facet operations need selected facets
    444, 670, 680, 682,                 //
    470, 471, 472, 473, 474, 475, 649,  // dimension operations need dimensions
    664, 666, 667,                      //
    669,                                // pattern transfer needs selected patterns
    492, 493, 494, 495, 496, 497, 498,  // Boolean operations need two objects within reach
};

// Rows the dispatcher lets run that find nothing to do on this model: they
// beep and change nothing.
const std::set<int> kRefusedWhenRun = {
    318,            // the full image frame: no image frame is set
    325, 326,       // the view history holds one view
    373,            // an instant object needs a selection in one layer only
    392,            // nothing to repeat yet
    573, 574, 575,  // the numeric palette's modes need a running tool
    586,            // no recent document
    609, 611,       // no working plane or projection system to delete
    645,            // context help: no topic under the pointer
};

// Opening four views fits each pane; the panes where the flat model has no
// extent beep while the views open.
const std::set<int> kActsWithABeep = {333};

// Rows that act without a trace the sweep can see on this model.
const std::set<int> kNoTraceHere = {
    // Kept in the table for the key bindings and the environments; no work.
    303,
    313,
    314,
    323,
    385,
    450,
    476,
    477,
    501,
    503,
    519,
    533,
    578,
    579,
    580,
    581,
    582,
    587,
    589,
    595,
    607,
    615,
    617,
    647,
    648,
    // Internal rows without their context: the layer window's drags, a
    // tool's resumption and the modifier keys, with no tool running.
    565,
    566,
    567,
    568,
    576,
    577,
    571,
    572,
    // Combo boxes on the bars: the command only names the box.
    335,
    363,
    364,
    365,
    366,
    387,
    // Already as asked: the top view, panning, pointing, node mode,
    // wireframe; the layers already aligned; the grid and the view already
    // fitted; the origin already centred.
    327,
    351,
    374,
    379,
    520,
    512,
    642,
    624,
    628,
    358,
    // Drawn again identically.
    321,
    // The look of the interface: the bars' picture, not the drawing.
    602,
};

// Commands that change the document without an undo entry by what they are:
// a new or reread document, the optimisation that empties the history on
// purpose, and the layer operations that are not geometry edits.
const std::set<int> kOutsideTheHistory = {300, 301, 500, 534, 586, 563, 567, 568};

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

// What else a command may change that a user sees: the point of view, the
// view kind and selection mode, the current layer, the selections, the
// layers' flags and colours, the facets and segments' attributes, the
// document's modified flag.
std::string State()
{
    std::string out;
    auto add = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    if (pCurPov) {
        Pov pov = *pCurPov;
        pov.pLayerList = nullptr;
        add(&pov, sizeof pov);
    }
    add(&iLastShow, sizeof iLastShow);
    add(&iSelectMode, sizeof iSelectMode);
    const int current = pLayerCur ? pLayerCur->iNum : -1;
    add(&current, sizeof current);
    add(&bDocumentModified, sizeof bDocumentModified);
    for (int slot = LAYER_NB_INTERNAL; pLayer && slot < LAYER_NB_INTERNAL + iNbLayer; slot++) {
        const Layer* l = pLayer[slot];
        if (!l)
            continue;
        add(&l->iNbSelection, sizeof l->iNbSelection);
        add(&l->iNbFacetSelection, sizeof l->iNbFacetSelection);
        add(&l->iNbCotationSelection, sizeof l->iNbCotationSelection);
        add(&l->uFlags, sizeof l->uFlags);
        add(&l->iColor, sizeof l->iColor);
        for (int i = 0; i < l->iNbFacet; i++)
            add(&l->pFacet[i], 16);  // flags, colour and normal
        for (int i = 0; i < l->iNbVector; i++)
            add(&l->pVector[i], sizeof(Vector));
    }
    return out;
}

int VisibleTopWindows()
{
    int n = 0;
    EnumWindows(
        [](HWND h, LPARAM p) -> BOOL {
            if (IsWindowVisible(h))
                ++*reinterpret_cast<int*>(p);
            return TRUE;
        },
        LPARAM(&n));
    return n;
}

// Answers whatever a command opens: a pop-up menu is closed, a picker that
// holds the mouse gets its click, a dialog or a box other than the main
// window is cancelled. Counts what it had to answer.
int iOpened = 0;
void CancelWhatOpens(void*)
{
    EndMenu();
    HWND capture = GetCapture();
    if (capture && capture != hwndMain && capture != hwndDraw) {
        iOpened++;
        Headless_MouseDown(0);
        Headless_MouseUp(0);
        return;
    }
    HWND active = GetActiveWindow();
    if (active && active != hwndMain) {
        iOpened++;
        PostMessage(active, WM_COMMAND, IDCANCEL, 0);
    }
    if (active)
        PostMessage(active, WM_NULL, 0, 0);
}

// What a user can see of the program, taken before and after a command.
struct Seen {
    std::string geometry, state;
    int windows = 0, boxes = 0, beeps = 0, checked = 0;
    bool clipboard = false;
    vtest::Picture drawing, status;

    static Seen Now(int id)
    {
        Seen s;
        s.geometry = Geometry();
        s.state = State();
        s.windows = VisibleTopWindows();
        s.boxes = Headless_MessageBoxCount();
        s.beeps = Headless_BeepCount();
        s.checked = Command_Dispatch(nullptr, id, 0, 0, 0, 0) & CMD_CHECKED;
        s.clipboard = IsClipboardFormatAvailable(uClipboardFormat) != 0;
        if (hwndDraw)
            s.drawing = vtest::captureWindow(hwndDraw);
        if (hwndStatus)
            s.status = vtest::captureWindow(hwndStatus);
        return s;
    }
    // What changed from `before`, in words; empty when nothing did.
    std::string ChangedFrom(const Seen& before) const
    {
        std::string what;
        auto note = [&](bool changed, const char* name) {
            if (changed)
                what += std::string(what.empty() ? "" : ", ") + name;
        };
        note(geometry != before.geometry, "geometry");
        note(state != before.state, "view, selection or attributes");
        note(windows != before.windows, "windows shown");
        note(boxes != before.boxes, "message box");
        note(checked != before.checked, "check mark");
        note(clipboard != before.clipboard, "clipboard");
        note(drawing.pixels != before.drawing.pixels, "drawing");
        note(status.pixels != before.status.pixels, "status bar");
        return what;
    }
};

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
        // What a session that has just started holds, whatever a test before
        // this one did: nothing to repeat, no help context, the pointing gesture.
        sCommandRepeat = {-1, 0, 0};
        szHelpContext[0] = 0;
        Model_SetViewType(VIEW_TOP);
        Model_Calcul(5, &rectDrawWin);
        if (iSelectTool != SELECT_TOOL_POINT)  // its guide lines go with it
            Execute(CMD_SELECT_BY_POINT_OR_WINDOW);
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
    static Route RouteOf(int row, int id)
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
    // Chooses the row's command on a fresh model and checks what it did.
    void Sweep(int row)
    {
        const int id = aFunc[row].id;
        BuildModel();
        const Route route = RouteOf(row, id);
        const bool disabled = (Command_Dispatch(nullptr, id, 0, 0, 0, 0) & CMD_DISABLED) != 0;
        const Seen before = Seen::Now(id);
        iOpened = 0;
        Choose(route, row, id);
        if (id == CMD_SELECTION_ORDER)  // the order of the selection runs on screen until a click in the drawing window
            PostMessage(hwndDraw, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
        Pump();
        const bool recorded = iUndoTop >= 0;
        const bool modes = bToolRunning || [] {
            for (int f : bFlag)
                if (f)
                    return true;
            return false;
        }();
        const Seen after = Seen::Now(id);
        LeaveModes();
        const std::string geometry = Geometry();
        const int beeps = after.beeps - before.beeps;
        SCOPED_TRACE("command " + std::to_string(id) + " \"" + aFunc[row].szName + "\" by route " +
                     std::to_string(route));
        ASSERT_NE(hwndMain, nullptr);
        if (kRefusedHere.count(id) || kRefusedWhenRun.count(id)) {
            EXPECT_EQ(disabled, kRefusedHere.count(id) == 1) << "refused by its rule on this model, or when run";
            EXPECT_GE(beeps, 1) << "a refusal beeps";
            EXPECT_EQ(geometry, before.geometry) << "a refused command changed the model";
            return;
        }
        EXPECT_FALSE(disabled) << "refused where it has work to do (a command wired to nothing is refused)";
        if (!kActsWithABeep.count(id)) {
            EXPECT_EQ(beeps, 0) << "a command that acts does not beep";
        }
        const bool traced = !after.ChangedFrom(before).empty() || recorded || modes || iOpened > 0;
        // The help's contents go to the desktop's browser, or a box says
        // that none could show them: a trace or not, as the machine has one.
        if (id == CMD_HELP_CONTENTS)
            return;
        EXPECT_EQ(traced, !kNoTraceHere.count(id))
            << (traced ? "listed as leaving no trace, yet it changed " + after.ChangedFrom(before)
                       : "the command left no trace");
        if (geometry != before.geometry && !kOutsideTheHistory.count(id)) {
            EXPECT_TRUE(recorded) << "the model changed without an undo entry";
        }
    }
};

// The rows in shards of this many, each shard a program of its own.
constexpr int kRowsPerShard = 48;

class CommandSweepShard : public CommandSweepTest, public ::testing::WithParamInterface<int> {};

TEST_P(CommandSweepShard, EveryRowActsOrIsRefusedAsThisModelSays)
{
    bBeep = 1;
    bSelectInterLayer = 0;
    Headless_SetIdleHook(CancelWhatOpens, nullptr);
    const int first = GetParam() * kRowsPerShard;
    for (int row = first; row < NB_FUNC && row < first + kRowsPerShard; row++)
        if (aFunc[row].id != CMD_FILE_QUIT)  // quitting ends the program: below
            Sweep(row);
    Headless_SetIdleHook(nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandSweepShard, ::testing::Range(0, (NB_FUNC + kRowsPerShard - 1) / kRowsPerShard));

TEST_F(CommandSweepTest, TheListedRowsAreRowsOfTheTableAndTheRoutesAreAllTaken)
{
    std::set<int> ids;
    int routes[4] = {0, 0, 0, 0};
    for (int row = 0; row < NB_FUNC; row++) {
        ids.insert(aFunc[row].id);
        routes[RouteOf(row, aFunc[row].id)]++;
    }
    for (const std::set<int>* list : {&kRefusedHere, &kRefusedWhenRun, &kActsWithABeep, &kNoTraceHere})
        for (int id : *list)
            EXPECT_TRUE(ids.count(id)) << id << " is no row of the table";
    EXPECT_GT(routes[ROUTE_MENU], 0);
    EXPECT_GT(routes[ROUTE_KEY], 0);
    EXPECT_GT(routes[ROUTE_BUTTON], 0);
}

// Quitting from its menu, the document unchanged: the program ends.
TEST_F(CommandSweepTest, QuittingFromItsMenuEndsTheProgram)
{
    BuildModel();
    bDocumentModified = 0;
    PostMessage(hwndMain, WM_COMMAND, CMD_FILE_QUIT, 0);
    Pump();
    EXPECT_EQ(IsWindow(hwndMain) ? hwndMain : nullptr, nullptr);
}

}  // namespace
