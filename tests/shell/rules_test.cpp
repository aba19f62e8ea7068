// The rules of the commands that the program's modules carry out: conditions,
// undo registration, what a cancelled dialog leaves, and the commands that
// chain or post others.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "skarnel/toolbar.h"

#include "model/combinaison.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/facetselect.h"
#include "model/layer.h"
#include "model/modelprefs.h"
#include "model/modelview.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/fourviews.h"
#include "views/grid.h"
#include "views/pov.h"

#include "shell/cmdrules.h"
#include "shell/environment.h"

#include "tests/model/dialog_script.h"
#include "tests/shell/keys_fixture.h"
#include "tests/shell/rules_fixture.h"

namespace {

using coretest::DialogScript;
using shelltest::RulesTest;

// Checks command rules from outside: a model is built by hand, Query reads whether a command is
// enabled or checked, Execute runs it, and the globals, the undo stack, the message boxes and the
// beeps show the outcome. Scripted dialogs stand in for the user, and PostedCommands counts the
// commands that a rule posts instead of running at once. Many tests take a value just before the
// command, since the counters and settings are shared and only the change matters.
TEST_F(RulesTest, EveryGroupClaimsCommandsOfItsOwn)
{
    // The rules are registered afresh before the scan, so that the message box count at the end
    // covers this registration.
    CommandRules_Reset();
    int rules = 0;
    // The whole range of ids is walked; ids without a rule are skipped, but one with a rule must
    // also have a command record.
    for (int id = FUNC_FIRST_ID; id <= FUNC_LAST_ID; id++) {
        if (CommandRules_Find(id)) {
            rules++;
            EXPECT_NE(Command_FindRecord(id, nullptr), nullptr) << id;
        }
    }
    // A lower bound and not an exact count, so that adding a command does not break the test.
    EXPECT_GT(rules, 150);
    EXPECT_EQ(Headless_MessageBoxCount(), 0) << "a command given two rules";
}

TEST_F(RulesTest, DeletingObjectsCountsThemInABox)
{
    // Nodes 0 to 3 of the six are selected, which covers the first two objects below completely
    // and the third not at all.
    Layer* layer = MakeLayer(1, 6, 4);
    AddObject(layer, {0, 1});
    AddObject(layer, {2, 3});
    AddObject(layer, {4, 5});  // not wholly selected: kept
    iSelectMode = SELECT_OBJECTS;
    // The answer is queued first because the box opens while the command is running.
    Headless_QueueMessageBoxAnswer(IDOK);
    EXPECT_EQ(Execute(CMD_DELETE_SELECTION), 0);
    EXPECT_EQ(layer->iNbObject, 1);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), "2 objets ont \xE9t\xE9 supprim\xE9s.");
    // None wholly selected: nothing happens, nothing is said.
    Selection_Free(nullptr);
    // Node 4 is only half of the object on nodes 4 and 5, so that object does not count as
    // selected.
    Selection_AddNode(layer, 4, 0, 0, 1);
    EXPECT_EQ(Execute(CMD_DELETE_SELECTION), 0);
    EXPECT_EQ(layer->iNbObject, 1);
    // Still the one box from the first deletion.
    EXPECT_EQ(Headless_MessageBoxCount(), 1);
}

TEST_F(RulesTest, UndoCommandsFollowTheStacks)
{
    Layer* layer = MakeLayer(1, 4, 4);
    EXPECT_EQ(Query(CMD_UNDO), CMD_DISABLED);
    EXPECT_EQ(Query(CMD_UNDO_ALL), CMD_DISABLED);
    // In this mode the delete command removes nodes, which gives the undo stack its first entry.
    iSelectMode = SELECT_NODES;
    Execute(CMD_DELETE_SELECTION);  // deletes the four nodes, registered for undo
    EXPECT_EQ(layer->iNbNode, 0);
    EXPECT_EQ(Query(CMD_UNDO), 0);
    EXPECT_EQ(Query(CMD_REDO), CMD_DISABLED);
    Execute(CMD_UNDO_ALL);
    // The layer is looked up by number again, so the check does not rely on the undo having kept
    // the object behind the earlier pointer.
    EXPECT_EQ(Layer_GetPtr(1)->iNbNode, 4);
    EXPECT_EQ(Query(CMD_UNDO), CMD_DISABLED);
    EXPECT_EQ(Query(CMD_REDO_ALL), 0);
    Execute(CMD_REDO_ALL);
    EXPECT_EQ(Layer_GetPtr(1)->iNbNode, 0);
}

TEST_F(RulesTest, DocumentOptimisationAsksBeforeItEmptiesTheHistory)
{
    // One layer with nodes and, below, one without: the optimisation should drop the second and
    // move the first from number 3 to 0.
    MakeLayer(3, 2, 0);
    Layer_Create(8, 0);  // empty
    // Refused first: the empty layer must survive a No.
    Headless_QueueMessageBoxAnswer(IDNO);
    Execute(CMD_OPTIMIZE_DOCUMENT);
    EXPECT_NE(Layer_GetPtr(8), nullptr);
    Headless_QueueMessageBoxAnswer(IDYES);
    Execute(CMD_OPTIMIZE_DOCUMENT);
    EXPECT_EQ(Layer_GetPtr(8), nullptr);
    EXPECT_NE(Layer_GetPtr(0), nullptr) << "the layer left is renumbered from 0";
    // Index 1 is the second box, the one answered Yes, as boxes are counted from 0.
    EXPECT_EQ(Headless_MessageBoxType(1) & MB_ICONQUESTION, MB_ICONQUESTION);
}

TEST_F(RulesTest, ViewCommandsSwitchAndCheckTheViewKind)
{
    Execute(CMD_VIEW_TOP);
    EXPECT_EQ(iLastShow, VIEW_TOP);
    // The whole value is compared: checked and nothing else, so the command also stays enabled in
    // its own view.
    EXPECT_EQ(Query(CMD_VIEW_TOP), CMD_CHECKED);
    EXPECT_EQ(Query(CMD_VIEW_PERSPECTIVE), 0);
    // A camera key in an orthographic view only goes to the perspective.
    const Pov before = *pCurPov;
    // The first press only changes the view, so the azimuth must be exactly what it was; the
    // second press turns the camera.
    Execute(CMD_CAMERA_LEFT);
    EXPECT_EQ(iLastShow, VIEW_PERSPECTIVE);
    EXPECT_EQ(pCurPov->flAzimuth, before.flAzimuth);
    Execute(CMD_CAMERA_LEFT);
    EXPECT_NE(pCurPov->flAzimuth, before.flAzimuth);
    // Four views, then a single view closes them.
    Execute(CMD_FOUR_VIEWS);
    EXPECT_EQ(bFlag[XMODE_FOUR_VIEWS], 1);
    EXPECT_EQ(Query(CMD_FOUR_VIEWS), CMD_CHECKED | CMD_DISABLED);  // its record refuses the four-view mode itself
    // With four views open no single view is the current one, so the top view is offered without a
    // mark.
    EXPECT_EQ(Query(CMD_VIEW_TOP), 0);
    Execute(CMD_VIEW_FRONT);
    EXPECT_EQ(bFlag[XMODE_FOUR_VIEWS], 0);
    EXPECT_EQ(iLastShow, VIEW_FRONT);
    // Leaving the mode must clear the window handles too, or later code could use a destroyed
    // window.
    EXPECT_EQ(hwndFourView[0], nullptr);
}

TEST_F(RulesTest, NextGridInAnOrthographicViewPostsItsViewCommand)
{
    // The view to start from and the command expected in the queue: top leads to front, front to
    // top, and left posts itself again.
    struct Case {
        int view, posted;
    } cases[] = {{CMD_VIEW_TOP, CMD_VIEW_FRONT}, {CMD_VIEW_LEFT, CMD_VIEW_LEFT}, {CMD_VIEW_FRONT, CMD_VIEW_TOP}};
    for (const Case& c : cases) {
        Execute(c.view);
        // Emptying the queue first keeps messages from the view change out of the count.
        Headless_RunUntilIdle();
        Execute(CMD_GRID_TOGGLE_CURRENT);
        EXPECT_EQ(PostedCommands(c.posted), 1) << c.view;
        // The count puts the messages back, so the posted command runs here. Left waiting, it
        // would disturb the next case.
        Headless_RunUntilIdle();
    }
    Execute(CMD_VIEW_PERSPECTIVE);
    // In perspective the command changes the grid index directly. From 2 it wraps to 0, while 3
    // lies outside that cycle and stays.
    iCurGrid = 2;
    Execute(CMD_GRID_TOGGLE_CURRENT);
    EXPECT_EQ(iCurGrid, 0);
    iCurGrid = 3;
    Execute(CMD_GRID_TOGGLE_CURRENT);
    EXPECT_EQ(iCurGrid, 3);
}

TEST_F(RulesTest, FullScreenReturnsToTheModeItLeft)
{
    // Starting docked gives full screen a mode to return to that differs from the sizable one.
    Draw_SetWindowMode(DRAW_MODE_DOCKED);
    EXPECT_EQ(Query(CMD_SIZABLE_WINDOW), 0);
    Execute(CMD_FULL_SCREEN);
    EXPECT_EQ(pCurPov->iWindowMode, DRAW_MODE_FULL_SCREEN);
    EXPECT_EQ(Query(CMD_FULL_SCREEN), CMD_DISABLED);
    // The same command acts twice with different results: out of full screen it restores the
    // docked mode, and only from there does it make the window sizable.
    Execute(CMD_SIZABLE_WINDOW);
    EXPECT_EQ(pCurPov->iWindowMode, DRAW_MODE_DOCKED);
    Execute(CMD_SIZABLE_WINDOW);
    EXPECT_EQ(pCurPov->iWindowMode, DRAW_MODE_SIZABLE);
    EXPECT_EQ(Query(CMD_SIZABLE_WINDOW), CMD_CHECKED);
}

// Full screen brings one floating button above the drawing window, owned by
// it; a click on the button brings the window back and takes the bar away.
TEST_F(RulesTest, FullScreenBarIsTheWayBackByTheMouse)
{
    Draw_SetWindowMode(DRAW_MODE_DOCKED);
    EXPECT_EQ(hwndFullScreenBar, nullptr);
    Execute(CMD_FULL_SCREEN);
    ASSERT_EQ(pCurPov->iWindowMode, DRAW_MODE_FULL_SCREEN);
    ASSERT_NE(hwndFullScreenBar, nullptr);
    const XToolBarInfo* bar = XToolBar_Record(hwndFullScreenBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->name, "Plein ecran");
    ASSERT_EQ(bar->itemCount, 1);
    EXPECT_EQ(bar->items[0].idPlain, 324);
    EXPECT_EQ(bar->items[0].idRight, 322);
    EXPECT_EQ(bar->buttonWidth, 24);
    // The bar sits inside a frame window, and it is the frame that the drawing window owns.
    // Windows keeps an owned window above its owner.
    HWND frame = GetParent(hwndFullScreenBar);
    EXPECT_EQ(GetWindow(frame, GW_OWNER), hwndDraw);
    RECT placed;
    GetWindowRect(frame, &placed);
    // GetWindowRect gives screen coordinates, so the frame stands 10 pixels from the left and top
    // edges of the screen.
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 10);
    // Asking again changes nothing, the bar included.
    HWND first = hwndFullScreenBar;
    EXPECT_EQ(Draw_SetWindowMode(DRAW_MODE_FULL_SCREEN), 0);
    EXPECT_EQ(hwndFullScreenBar, first);

    // The button's rectangle is relative to the bar and refers into the bar's own record, so the
    // centre is worked out before the click that destroys the bar.
    const RECT& button = bar->items[0].rect;
    POINT centre = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ClientToScreen(hwndFullScreenBar, &centre);
    Headless_Click(centre.x, centre.y, 0);
    Headless_RunUntilIdle();
    EXPECT_EQ(pCurPov->iWindowMode, DRAW_MODE_DOCKED);
    EXPECT_EQ(GetParent(hwndDraw), hwndMain);
    // The handle must be cleared as well as the window destroyed, because code elsewhere tells
    // from it whether the bar exists. The frame's handle was kept to test the window itself.
    EXPECT_EQ(hwndFullScreenBar, nullptr);
    EXPECT_FALSE(IsWindow(frame));
}

// The bar is the mode's, not the user's: an environment saved in full screen
// does not bring it back as a bar of its own.
TEST_F(RulesTest, EnvironmentSavedInFullScreenLeavesTheModesBarOut)
{
    // The docked environment is the reference; the other saves must match it byte for byte.
    Draw_SetWindowMode(DRAW_MODE_DOCKED);
    const std::string docked = keystest::DataPath("docked.ENV"), full = keystest::DataPath("full.ENV");
    ASSERT_EQ(EnvironmentManager_Save(docked.c_str()), 1);
    Execute(CMD_FULL_SCREEN);
    ASSERT_NE(hwndFullScreenBar, nullptr);
    ASSERT_EQ(EnvironmentManager_Save(full.c_str()), 1);
    EXPECT_EQ(keystest::ReadAll(full), keystest::ReadAll(docked));
    Execute(CMD_SIZABLE_WINDOW);
    // Saved once more after leaving, to show that passing through full screen leaves no trace in
    // the file either.
    ASSERT_EQ(EnvironmentManager_Save(full.c_str()), 1);
    EXPECT_EQ(keystest::ReadAll(full), keystest::ReadAll(docked));
}

TEST_F(RulesTest, AFixedImageFrameHidesTheGridAndGreysItsCommand)
{
    // The grid has to be visible and its command enabled to begin with, or the hiding below would
    // prove nothing.
    ASSERT_EQ(Query(CMD_GRID_SHOW_HIDE), CMD_CHECKED);
    DialogScript script;
    script.steps = {[](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); }};
    script.Run([&] { return Execute(CMD_RESIZE_IMAGE); });
    EXPECT_EQ(bChangePovOrImage, 0);
    EXPECT_EQ(bGridVisible, 0);
    // The earlier state is kept apart from the current one: the grid is off now but known to have
    // been on.
    EXPECT_EQ(bGridWasVisible, 1);
    EXPECT_EQ(Query(CMD_GRID_SHOW_HIDE), CMD_DISABLED);
}

TEST_F(RulesTest, CancelledDialogsChangeNothingAndAreNotRemembered)
{
    Layer* layer = MakeLayer(1, 4, 4);
    // The nodes zigzag between y 0 and y 1, so the corners are given as 0, 1, 3, 2 to go round the
    // outline. In the order 0, 1, 2, 3 two sides would cross.
    Facet_Add(layer, 0, 0, 4, 0, 1, 3, 2, nullptr, 0, 0);
    iSelectMode = SELECT_FACETS;
    Facet_AddToSelection(layer, 0, 0, 0, 0);
    // -1 is the id of no command, so any command that got itself remembered would show.
    sCommandRepeat = {-1, 0, 0};
    DialogScript cancel;  // no steps: every dialog is cancelled
    const int undoTop = iUndoTop;
    cancel.Run([&] { return Execute(CMD_FACET_SUBDIVIDE); });
    cancel.Run([&] { return Execute(CMD_FACET_ATTRIBUTES); });
    EXPECT_EQ(sCommandRepeat.id, -1);
    EXPECT_EQ(iUndoTop, undoTop) << "the attributes dialog takes its registration back";
    EXPECT_EQ(layer->iNbFacet, 1);
    // Accepted, the subdivision splits the quadrilateral and is remembered.
    DialogScript three;
    three.steps = {[](HWND dlg) {
        // With 3 entered, the one quadrilateral becomes two facets.
        SetDlgItemText(dlg, 301, "3");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    three.Run([&] { return Execute(CMD_FACET_SUBDIVIDE); });
    EXPECT_EQ(layer->iNbFacet, 2);
    EXPECT_EQ(sCommandRepeat.id, 440);
}

TEST_F(RulesTest, ManualFacetNeedsOneEditableLayerWithEnoughNodes)
{
    // Both layers have selected nodes, so the command cannot tell which one should get the facet
    // and is refused until one selection is freed.
    MakeLayer(1, 5, 5);
    Layer* other = MakeLayer(2, 2, 2);
    EXPECT_EQ(Query(CMD_FACET_CREATE), CMD_DISABLED);
    Selection_Free(other);
    EXPECT_EQ(Query(CMD_FACET_CREATE), 0);
    Execute(CMD_FACET_CREATE);
    EXPECT_EQ(Layer_GetPtr(1)->iNbFacet, 1);
    EXPECT_EQ(Undo_HistoryCount(1), 1);
}

TEST_F(RulesTest, HandMadeQuadsStayWholeAndColouringSparesLockedLayers)
{
    Layer* layer = MakeLayer(1, 4, 4);
    // With this setting on, a quadrilateral could come out as two triangles. The command must keep
    // it whole and still leave the setting as it found it.
    bTriangulatedFacets = 1;
    Execute(CMD_FACET_CREATE);
    ASSERT_EQ(layer->iNbFacet, 1) << "the quadrilateral is not split";
    EXPECT_EQ(Facet_GetNbNode(&layer->pFacet[0]), 4);
    EXPECT_EQ(bTriangulatedFacets, 1);
    EXPECT_EQ(layer->iNbFacetSelection, 0) << "outside the facets kind no facet stays selected";

    Layer* locked = MakeLayer(2, 3, 0);
    Facet_Add(locked, 1, 1, 3, 0, 1, 2, NODE_NONE, nullptr, 0, 0);
    Facet_AddToSelection(locked, 0, 0, 0, 1);
    // The flag is set directly, which locks this layer without making it the current one.
    locked->uFlags |= LAYER_LOCKED_TEMP;
    EXPECT_EQ(Query(CMD_FACET_COLOUR), CMD_DISABLED) << "only a locked layer has selected facets";
    Facet_AddToSelection(layer, 0, 0, 0, 1);
    // 3 differs from the 1 that the locked layer's facet carries, so a colour spilling over would
    // be seen.
    iFrontColor = 3;
    Execute(CMD_FACET_COLOUR);
    EXPECT_EQ(layer->pFacet[0].iColor, 3);
    EXPECT_EQ(locked->pFacet[0].iColor, 1);
}

TEST_F(RulesTest, DoublingSettingsChainTheDoublingAsACommandOfItsOwn)
{
    DialogScript ok;
    ok.steps = {[](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); }};
    ok.Run([&] { return Execute(CMD_DOUBLE_SETTINGS); });
    // Accepting the settings leaves one doubling command in the queue; it has not run yet at this
    // point.
    EXPECT_EQ(PostedCommands(CMD_DOUBLE_SELECTION), 1);
    // Runs the posted command, so that the query below is not made with it still pending.
    Headless_RunUntilIdle();
    // Run on its own, 409 follows its own rule: nothing selected, refused.
    EXPECT_EQ(Query(CMD_DOUBLE_SELECTION), CMD_DISABLED);
}

TEST_F(RulesTest, InterLayerOffKeepsOnlyTheCurrentLayersSelection)
{
    Layer* a = MakeLayer(1, 3, 2);
    Layer* b = MakeLayer(2, 3, 2);
    Layer* c = MakeLayer(3, 3, 1);
    // The second of three layers is made current, so keeping the first or the last selection by
    // mistake would be noticed.
    Layer_ChangeCur(b, 0);
    // The command is a switch, so the option has to be on for this call to turn it off.
    bSelectInterLayer = 1;
    Execute(CMD_SELECT_INTER_LAYER);
    EXPECT_EQ(bSelectInterLayer, 0);
    EXPECT_EQ(a->iNbSelection, 0);
    EXPECT_EQ(b->iNbSelection, 2);
    EXPECT_EQ(c->iNbSelection, 0);
}

TEST_F(RulesTest, InstantObjectWithSelectionsInTwoLayersOnlyBeeps)
{
    // The first layer made becomes the current one. Its three selected nodes would do for an
    // object, so only the selection in layer 2 stands in the way.
    Layer* a = MakeLayer(1, 3, 3);
    MakeLayer(2, 3, 2);
    const int beeps = Headless_BeepCount();
    Execute(CMD_INSTANT_OBJECT);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(a->iNbObject, 0);
    // With that selection gone, the same command succeeds.
    Selection_Free(Layer_GetPtr(2));
    Execute(CMD_INSTANT_OBJECT);
    EXPECT_EQ(a->iNbObject, 1);
}

TEST_F(RulesTest, RenameAndDisplayModesActOnTheLayers)
{
    Layer* layer = MakeLayer(4, 2, 0);
    Layer_ChangeCur(layer, 0);
    DialogScript script;
    script.steps = {[](HWND dlg) {
        SetDlgItemText(dlg, 301, "Charpente");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    script.Run([&] { return Execute(CMD_LAYER_RENAME); });
    EXPECT_STREQ(layer->szName, "Charpente");
    // iLayerMode holds the id of the command that set it, so one value serves as the command, the
    // expected setting and the command to query.
    for (int mode : {CMD_LAYER_MODE_GROUP, CMD_LAYER_MODE_CURRENT, CMD_LAYER_MODE_ALL}) {
        Execute(mode);
        EXPECT_EQ(iLayerMode, mode);
        EXPECT_EQ(Query(mode), CMD_CHECKED);
    }
}

TEST_F(RulesTest, SavedPointsOfViewAndCombinationsComeBackByTheirIds)
{
    Layer* a = MakeLayer(1, 2, 0);
    Layer* b = MakeLayer(2, 2, 0);
    Execute(CMD_VIEW_PERSPECTIVE);
    // The view saved first is the one that CMD_SAVED_POV itself recalls; the ids after it stand
    // for the later ones.
    ASSERT_EQ(Pov_AddCurrent(&iNbPov, &pPov), 1);
    const float azimuth = pCurPov->flAzimuth;
    // Turned away from the saved direction, so that coming back to it can be seen.
    pCurPov->flAzimuth += 40.0f;
    Execute(CMD_SAVED_POV);
    EXPECT_FLOAT_EQ(pCurPov->flAzimuth, azimuth);
    // A number past the saved ones changes nothing.
    pCurPov->flAzimuth += 40.0f;
    // Only one view is saved, so the offset of 3 points past the end of the list.
    Execute(CMD_SAVED_POV + 3);
    EXPECT_FLOAT_EQ(pCurPov->flAzimuth, azimuth + 40.0f);
    const int32_t only[1] = {2};
    // The combination lists layer 2 alone. Calling it must hide layer 1 and make layer 2 current.
    ASSERT_EQ(Combinaison_Add("Seul", only, 1, 506), 1);
    Execute(CMD_COMBINAISON);
    EXPECT_EQ(a->uFlags & LAYER_SHOWN, 0u);
    EXPECT_EQ(pLayerCur, b);
    // Refused silently while a modal dialog is open.
    pCurPov->flAzimuth += 40.0f;
    // Layer 1 is shown again, so that a combination wrongly carried out would hide it and be
    // caught.
    a->uFlags |= LAYER_SHOWN;
    // Set by hand, with no dialog open, and cleared again before the checks so that the program
    // does not stay in the modal state.
    bFlag[XMODE_MODAL] = 1;
    const int beeps = Headless_BeepCount();
    Execute(CMD_SAVED_POV);
    Execute(CMD_COMBINAISON);
    bFlag[XMODE_MODAL] = 0;
    EXPECT_EQ(Headless_BeepCount(), beeps);
    // The two turns of 40 since the view was last recalled are both still there, hence 80.
    EXPECT_FLOAT_EQ(pCurPov->flAzimuth, azimuth + 80.0f);
    EXPECT_NE(a->uFlags & LAYER_SHOWN, 0u);
}

}  // namespace
