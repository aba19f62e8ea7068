// Cases of the command rules on small models: the state before, what the
// dispatcher answers in a query, and what the command does when run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "model/depth.h"
#include "model/extrema.h"
#include "model/facet.h"
#include "model/modelview.h"
#include "model/toolstate.h"
#include "model/undo.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/mouse.h"
#include "views/pick.h"
#include "views/pov.h"

#include "dimensions/cotation.h"
#include "dimensions/cotationpal.h"
#include "tools/interactive.h"
#include "tools/scripts.h"

#include "shell/cmdrules.h"
#include "shell/prefs.h"

#include "tests/model/dialog_script.h"
#include "tests/shell/rules_fixture.h"

namespace {

using coretest::DialogScript;
using shelltest::RulesTest;

// Drives single commands through the dispatcher on models of a few nodes and checks the globals
// they leave. Query asks for a command's state bits without running it, and Execute runs it.
// Dialogs are answered by a DialogScript whose steps act inside Run, message boxes by answers
// queued beforehand, and a refusal often shows only as one more beep. The selection, the view, the
// tool flags and the undo stack are shared globals, so the tests that loop over cases set their
// starting state again on each round.
class RuleCasesTest : public RulesTest {
  protected:
    // A left click on the model point (x, y, z) in the drawing window.
    static void Click(float x, float y, float z = 0.0f)
    {
        // The node is a throwaway carrier: it belongs to no layer and only takes the point in and
        // the screen position out.
        Node n{};
        n.x = x;
        n.y = y;
        n.z = z;
        Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
        // The projected position is fractional and is rounded, not cut, to the nearest pixel: 99.7
        // gives 100, where a plain cast would give 99.
        POINT p{int(std::lround(n.sx)), int(std::lround(n.sy))};
        // The projection gives client coordinates of the drawing window, while the mouse calls are
        // fed screen coordinates. The window therefore has to exist before the first click.
        ClientToScreen(hwndDraw, &p);
        Headless_MouseMove(p.x, p.y);
        Headless_MouseDown(0);
        // The press is handled before the release is sent, so a tool sees two separate events.
        Headless_RunUntilIdle();
        Headless_MouseUp(0);
        Headless_RunUntilIdle();
    }
};

TEST_F(RuleCasesTest, PreviousVersionOfAnUnsavedDocumentLeavesItEmptyAndOpensNothing)
{
    // A layer with three nodes and the modified flag give the command something to lose and a
    // reason to ask about saving.
    MakeLayer(2, 3, 0);
    bDocumentModified = 1;
    Headless_QueueMessageBoxAnswer(IDNO);  // do not save
    int dialogs = 0;
    DialogScript count;
    // Any dialog that opens is counted and cancelled, so a failure ends in a wrong count and not
    // in a dialog waiting for an answer.
    count.steps = {[&](HWND dlg) {
        dialogs++;
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    count.Run([&] { return Execute(CMD_FILE_PREVIOUS_VERSION); });
    Headless_RunUntilIdle();
    EXPECT_EQ(dialogs, 0) << "no file was to be read again";
    // The first LAYER_NB_INTERNAL slots are the program's own and are skipped. A slot without a
    // layer counts as holding no nodes.
    for (int slot = LAYER_NB_INTERNAL; slot < LAYER_NB_INTERNAL + iNbLayer; slot++)
        EXPECT_EQ(pLayer[slot] ? pLayer[slot]->iNbNode : 0, 0) << slot;
    EXPECT_EQ(bDocumentModified, 0);
}

TEST_F(RuleCasesTest, UndoWhileThePolygonToolHoldsPointsStepsTheToolBack)
{
    // Seen from the top, the clicks below differ in x and y, which that view keeps apart on the
    // screen.
    Execute(CMD_VIEW_TOP);
    ASSERT_NE(Tool_ScriptForCommand(CMD_POLYGON_CREATE), nullptr);
    Execute(CMD_POLYGON_CREATE);
    ASSERT_EQ(bToolRunning, 1);
    EXPECT_EQ(Query(CMD_UNDO), CMD_DISABLED) << "one point cannot be stepped back";
    Click(0, 0);
    Click(10, 0);
    Click(10, 10);
    // The count is read back and not taken to be three, since the test only needs to see it fall
    // by one. At least two are required because undo is refused below that.
    const int points = iNbPickPoint;
    ASSERT_GE(points, 2);
    // Taken after the clicks, so only what the undo itself does to the history can make a
    // difference.
    const int undoTop = iUndoTop;
    EXPECT_EQ(Query(CMD_UNDO), 0);
    Execute(CMD_UNDO);
    Headless_RunUntilIdle();
    EXPECT_EQ(iNbPickPoint, points - 1);
    EXPECT_EQ(bToolRunning, 1);
    EXPECT_EQ(iUndoTop, undoTop) << "the history is not touched";
    // The tool is still running after the step back, and is ended here so that it does not wait
    // for more points.
    Execute(CMD_TOOL_ABANDON);
    Headless_RunUntilIdle();
}

TEST_F(RuleCasesTest, ZoomAddsToTheViewHistoryInOrthographicViewsOnly)
{
    Execute(CMD_VIEW_PERSPECTIVE);
    // Emptied after the change to perspective, so that nothing recorded by that change could
    // answer the step back below.
    Model_ResetViewHistory();
    Execute(CMD_ZOOM_IN);
    int beeps = Headless_BeepCount();
    // With an empty history the step back can only beep, which makes the beep the sign that the
    // zoom recorded nothing.
    Execute(CMD_VIEW_HISTORY_BACK);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1) << "a perspective zoom left a history entry";
    Execute(CMD_VIEW_TOP);
    const float zoom = pCurPov->flZoom;
    Execute(CMD_ZOOM_IN);
    // Shows that the zoom really changed the view. Without this, the return to the old value
    // further down would prove nothing.
    EXPECT_NE(pCurPov->flZoom, zoom);
    beeps = Headless_BeepCount();
    Execute(CMD_VIEW_HISTORY_BACK);
    EXPECT_EQ(Headless_BeepCount(), beeps);
    EXPECT_FLOAT_EQ(pCurPov->flZoom, zoom);
}

TEST_F(RuleCasesTest, InteractiveCameraWithBoxesShowsOnlyTheBoxesUntilLeft)
{
    MakeLayer(1, 3, 0);
    MakeLayer(2, 4, 0);
    bInteractiveBoxes = 1;
    Execute(CMD_LAYER_MODE_GROUP);
    // Sets the render mode to 2 and keeps that value in one go. It has to differ from 0, the mode
    // expected while the camera is on, or the restoring could not be seen.
    const int first = iFirstLayer, last = iLastLayer, render = pCurPov->iRenderMode = 2;
    EXPECT_EQ(Query(CMD_CAMERA_INTERACTIVE_MODE), 0);
    Execute(CMD_CAMERA_INTERACTIVE_MODE);
    EXPECT_EQ(bFlag[XMODE_CAMERA], 1);
    EXPECT_EQ(Query(CMD_CAMERA_INTERACTIVE_MODE) & CMD_CHECKED, CMD_CHECKED);
    // The shown range shrinks to layer 0 alone, which holds the boxes. Layers 1 and 2 keep their
    // nodes but fall outside it.
    EXPECT_EQ(iFirstLayer, 0);
    EXPECT_EQ(iLastLayer, 0);
    EXPECT_EQ(iLayerMode, 506);
    EXPECT_EQ(pCurPov->iRenderMode, 0);
    EXPECT_EQ(pLayer[0]->iNbNode, 16) << "two boxes of eight corners";
    EXPECT_EQ(iLastShow, VIEW_PERSPECTIVE);
    Execute(CMD_CAMERA_INTERACTIVE_MODE);
    EXPECT_EQ(bFlag[XMODE_CAMERA], 0);
    EXPECT_EQ(iFirstLayer, first);
    EXPECT_EQ(iLastLayer, last);
    // The group mode set at the start is back, along with the layer range and the render mode.
    EXPECT_EQ(iLayerMode, 505);
    EXPECT_EQ(pCurPov->iRenderMode, render);
    // The boxes are removed on leaving; otherwise layer 0 would keep 16 stray nodes.
    EXPECT_EQ(pLayer[0]->iNbNode, 0);
    // 524 does the same and tells the mouse the camera follows it.
    bInteractiveBoxes = 0;
    // With the boxes off, the layer range stays as it was, and the render mode is the same again
    // after the second call.
    Execute(CMD_CAMERA_INTERACTIVE);
    EXPECT_EQ(bCameraInteractive, 1);
    EXPECT_EQ(iFirstLayer, first);
    Execute(CMD_CAMERA_INTERACTIVE);
    EXPECT_EQ(bCameraInteractive, 0);
    EXPECT_EQ(pCurPov->iRenderMode, render);
}

TEST_F(RuleCasesTest, ZoomWindowAndFramingGiveBackTheCursorTheyFound)
{
    // Each case gives the command, the index of the flag it raises and the cursor it sets: 317
    // raises flag 3 and sets cursor 9.
    struct Case {
        int id, flag, cursor;
    } cases[] = {{317, 3, 9}, {319, 4, 8}};
    for (const Case& c : cases) {
        // 5 is neither of the cursors the commands set, so finding it again at the end means it
        // was remembered and not replaced by a default.
        iToolCursor = 5;
        Execute(c.id);
        EXPECT_EQ(bFlag[c.flag], 1) << c.id;
        EXPECT_EQ(iToolCursor, c.cursor) << c.id;
        EXPECT_EQ(Query(c.id) & CMD_CHECKED, CMD_CHECKED) << c.id;
        Execute(c.id);
        EXPECT_EQ(bFlag[c.flag], 0) << c.id;
        EXPECT_EQ(iToolCursor, 5) << c.id;
    }
}

TEST_F(RuleCasesTest, SplittingTheModelProposesTheBiggestObjectPlusOneUpTo16384)
{
    // The proposal is the node count of the biggest object plus one, with a ceiling: 40 gives 41,
    // while 20000 would give 20001 and is held at 16384.
    struct Case {
        int objectNodes;
        const char* proposed;
    } cases[] = {{20000, "16384"}, {40, "41"}};
    for (const Case& c : cases) {
        Layer* layer = Layer_Create(1, 0);
        int32_t* nodes = nullptr;
        // The index list comes from the program's allocator because the layer takes it over with
        // the object; the test must not free it.
        ASSERT_TRUE(AllocPtr2_(&nodes, 0, c.objectNodes * int(sizeof(int32_t)), __FILE__, __LINE__));
        ASSERT_TRUE(Node_AddNb(layer, c.objectNodes));
        for (int i = 0; i < c.objectNodes; i++) {
            Node_Add(layer, float(i), 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 1);
            // Node i gets index i only because the layer is new and nodes are appended in order.
            nodes[i] = i;
        }
        Object_Add(layer, "OBJ", nodes, c.objectNodes, 0, 1);
        std::string seen;
        DialogScript script;
        script.steps = {[&](HWND dlg) {
            // The text is read before the dialog is told to close, while the control still exists.
            // The cancel is posted, so it is handled after this step has returned.
            seen = coretest::ItemText(dlg, 301);
            PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
        }};
        script.Run([&] { return Execute(CMD_VENTILATE_MODEL); });
        EXPECT_EQ(seen, c.proposed);
        EXPECT_EQ(Layer_GetPtr(1), layer) << "cancelled, nothing was split";
        // Both rounds use layer number 1, so the layer has to go before the next one is created.
        Layer_Delete(layer);
    }
}

TEST_F(RuleCasesTest, NumericRotationTurnsAboutTheChosenAxisByTheReducedAngle)
{
    // The node sits one unit above the axis parallel to X through y 2, z 3.
    struct Case {
        // Seen from the axis the node lies at (0, 1) in y and z. A quarter turn takes it to (-1,
        // 0), hence y 1 and z 3; three quarters take it to (1, 0), hence y 3 and z 3; a half turn
        // gives (0, -1), hence y 2 and z 2.
        const char* angle;
        float y, z;
    } cases[] = {
        {"270", 3.0f, 3.0f},                                                    // applied as -90
        {"-90", 3.0f, 3.0f},      {"90", 1.0f, 3.0f}, {"3600090", 1.0f, 3.0f},  // ten thousand turns and a quarter
        {"-3600180", 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        Layer* layer = Layer_Create(1, 0);
        Layer_ChangeCur(layer, 0);
        Node_Add(layer, 5, 2, 4, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Selection_AddNode(layer, 0, 0, 0, 1);
        // Read again for each case, because the comparison below expects exactly one new entry per
        // rotation.
        const int undoTop = iUndoTop;
        DialogScript script;
        script.steps = {[&](HWND dlg) {
            coretest::Click(dlg, 1453);  // an axis parallel to a main one
            coretest::Click(dlg, 1455);  // X
            SetDlgItemText(dlg, 1452, c.angle);
            SetDlgItemText(dlg, 1457, "2");
            SetDlgItemText(dlg, 1458, "3");
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        }};
        script.Run([&] { return Execute(CMD_NUMERIC_ROTATION); });
        // The axis is parallel to X, so x must stay at 5 whatever the angle. The tolerance leaves
        // room for the rounding of float sines and cosines.
        EXPECT_NEAR(layer->pNode[0].x, 5.0f, 1e-3f) << c.angle;
        EXPECT_NEAR(layer->pNode[0].y, c.y, 1e-3f) << c.angle;
        EXPECT_NEAR(layer->pNode[0].z, c.z, 1e-3f) << c.angle;
        EXPECT_EQ(iUndoTop, undoTop + 1) << c.angle;
        Layer_Delete(layer);
    }
}

TEST_F(RuleCasesTest, NumericTransformsLeaveLockedLayersAlone)
{
    Layer* open = MakeLayer(1, 2, 2);
    Layer* locked = MakeLayer(2, 2, 2);
    // The lock call takes no layer, so the one to be locked is made current first, and the open
    // one is made current again afterwards.
    Layer_ChangeCur(locked, 0);
    Layer_LockTemporarily();
    Layer_ChangeCur(open, 0);
    const int undoTop = iUndoTop;
    DialogScript script;
    script.steps = {[](HWND dlg) {
        // A move of 1 along x only: node 0 of both layers starts at x 0, so the open one must
        // reach 1 and the locked one stay at 0.
        SetDlgItemText(dlg, 1449, "1");
        SetDlgItemText(dlg, 1450, "0");
        SetDlgItemText(dlg, 1451, "0");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    script.Run([&] { return Execute(CMD_NUMERIC_TRANSLATION); });
    EXPECT_FLOAT_EQ(open->pNode[0].x, 1.0f);
    EXPECT_FLOAT_EQ(locked->pNode[0].x, 0.0f);
    ASSERT_EQ(iUndoTop, undoTop + 1) << "the open layer alone is registered";
    // iUndoTop is the index of the newest entry. The count is asserted first so that an older
    // entry is not read by mistake.
    EXPECT_EQ(pUndo[iUndoTop].iLayerNum, 1);
    // With only locked layers selected there is nothing to move.
    Selection_Free(open);
    EXPECT_EQ(Query(CMD_NUMERIC_TRANSLATION), CMD_DISABLED);
}

TEST_F(RuleCasesTest, DimensionCommandsFollowThePaletteKindAndTheView)
{
    // Five nodes, because the largest case selects five.
    Layer* layer = MakeLayer(1, 5, 0);
    Layer_ChangeCur(layer, 0);
    // In these cases 468 depends on the kind and the view, and 469 on the number of selected nodes
    // too. Kind 8 takes three or four nodes in a flat view, not five; kind 4 refuses two and takes
    // three; kind -1 is refused.
    struct Case {
        int id, kind, view, selected, disabled;
    } cases[] = {
        {468, 0, VIEW_PERSPECTIVE, 0, 1},                                    // "Horizontale" needs a flat view
        {468, 0, VIEW_TOP, 0, 0},         {468, 2, VIEW_PERSPECTIVE, 0, 0},  // "Réelle" does not
        {468, -1, VIEW_TOP, 0, 1},        {469, 8, VIEW_TOP, 4, 0},          // "Angle" on four nodes
        {469, 8, VIEW_TOP, 5, 1},         {469, 8, VIEW_TOP, 3, 0},         {469, 8, VIEW_PERSPECTIVE, 3, 1},
        {469, 9, VIEW_TOP, 1, 0},  // "Texte" on one node
        {469, 9, VIEW_TOP, 2, 1},         {469, 2, VIEW_PERSPECTIVE, 2, 0}, {469, 2, VIEW_TOP, 1, 1},
        {469, 4, VIEW_TOP, 2, 1},         {469, 4, VIEW_TOP, 3, 0},
    };
    for (const Case& c : cases) {
        Model_SetViewType(c.view);
        Cotation_SetPaletteKind(c.kind);
        // Selections would otherwise add up from case to case: after the case with four nodes, one
        // with three would still find four.
        Selection_Free(layer);
        for (int i = 0; i < c.selected; i++)
            Selection_AddNode(layer, i, 0, 0, 1);
        // Only the disabled bit is compared, so a check mark on the command does not matter here.
        EXPECT_EQ(Query(c.id) & CMD_DISABLED, c.disabled ? CMD_DISABLED : 0)
            << c.id << " kind " << c.kind << " view " << c.view << " nodes " << c.selected;
    }
}

TEST_F(RuleCasesTest, EntityKeysStepThroughTheCurrentLayerAndWrap)
{
    Layer* layer = MakeLayer(1, 4, 0);
    Layer_ChangeCur(layer, 0);
    iSelectMode = SELECT_NODES;
    // Of four nodes, 569 goes from 3 on to 0 and 570 from 0 back to 3. With nothing selected (-1),
    // both keys start at node 0.
    struct Case {
        int selected, id, expected;
    } cases[] = {{3, 569, 0}, {0, 570, 3}, {1, 569, 2}, {2, 570, 1}, {-1, 569, 0}, {-1, 570, 0}};
    for (const Case& c : cases) {
        Selection_Free(layer);
        if (c.selected >= 0)
            Selection_AddNode(layer, c.selected, 0, 0, 1);
        Execute(c.id);
        // Asserted, not merely expected, since the next line reads the first entry of the
        // selection.
        ASSERT_EQ(layer->iNbSelection, 1) << c.selected << " " << c.id;
        EXPECT_EQ(layer->pSelection[0], c.expected) << c.selected << " " << c.id;
    }
    // Objects step with the object cursor; curves skip what is no curve.
    AddObject(layer, {0, 1});
    AddObject(layer, {2, 3});
    iSelectMode = SELECT_OBJECTS;
    // The first steps start from the single node left by the last case. Afterwards exactly one
    // object, and so two nodes, is selected.
    Execute(CMD_TOOL_NEXT);
    Execute(CMD_TOOL_NEXT);
    EXPECT_EQ(layer->iNbSelection, 2);
    const int first = layer->pSelection[0];
    Execute(CMD_TOOL_NEXT);
    EXPECT_NE(layer->pSelection[0], first);
    // Type 2 turns the object on nodes 2 and 3 into a curve. It is then the only one, so stepping
    // back keeps returning to it and node 2 stays first in the selection.
    layer->pObject[1].iType = 2;
    iSelectMode = SELECT_CURVES;
    for (int i = 0; i < 3; i++) {
        Execute(CMD_TOOL_PREVIOUS);
        EXPECT_EQ(layer->pSelection[0], 2) << "only the second object is a curve";
    }
    // An empty layer has nothing to step to.
    Layer* empty = Layer_Create(2, 0);
    Layer_ChangeCur(empty, 0);
    iSelectMode = SELECT_NODES;
    const int beeps = Headless_BeepCount();
    Execute(CMD_TOOL_NEXT);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
}

TEST_F(RuleCasesTest, SelectionGesturesAndToolSettingsAreCheckedWhileOn)
{
    // These commands share one setting, so choosing one replaces the one before: 374 stores 1,
    // then 375 stores 4.
    struct Case {
        int id;
        int* setting;
        int on;
    } cases[] = {
        {374, &iSelectTool, 1}, {375, &iSelectTool, 4},  {376, &iSelectTool, 5},
        {377, &iSelectTool, 6}, {378, &iSelectTool, 14},
    };
    for (const Case& c : cases) {
        Execute(c.id);
        EXPECT_EQ(*c.setting, c.on) << c.id;
        EXPECT_EQ(Query(c.id), CMD_CHECKED) << c.id;
    }
    struct Toggle {
        int id;
        int* setting;
        // The value at which the command carries its mark. For 644 it is 0: that command is
        // checked while its setting is off.
        int checkedWhen;
    } toggles[] = {{370, &bDepthFilter, 1},
                   {637, &bPolishMode, 1},
                   {644, &bInteractiveShot, 0},
                   {356, &bSnapCursorToGrid, 1},
                   {357, &bConstraint, 1}};
    for (const Toggle& t : toggles) {
        // Two rounds take each setting both ways, whichever value it started from.
        for (int round = 0; round < 2; round++) {
            const int before = *t.setting;
            Execute(t.id);
            EXPECT_EQ(*t.setting, before ? 0 : 1) << t.id;
            EXPECT_EQ(Query(t.id) & CMD_CHECKED, *t.setting == t.checkedWhen ? CMD_CHECKED : 0) << t.id;
        }
    }
    // The contour selection works on nodes only.
    iSelectMode = SELECT_FACETS;
    EXPECT_EQ(Query(CMD_SELECT_BY_OUTLINE) & CMD_DISABLED, CMD_DISABLED);
}

TEST_F(RuleCasesTest, BooleanOperationsNeedTwoObjectsWithinReach)
{
    // One object per layer: with the inter-layer option off only the current layer's object
    // counts, which is one too few; with it on there are two.
    Layer* a = MakeLayer(1, 4, 0);
    Layer* b = MakeLayer(2, 4, 0);
    Layer_ChangeCur(a, 0);
    AddObject(a, {0, 1});
    AddObject(b, {0, 1});
    bSelectInterLayer = 0;
    EXPECT_EQ(Query(CMD_BOOLEAN_UNION) & CMD_DISABLED, CMD_DISABLED);
    bSelectInterLayer = 1;
    EXPECT_EQ(Query(CMD_BOOLEAN_UNION) & CMD_DISABLED, 0);
    bSelectInterLayer = 0;
    // A second object in the current layer is enough by itself, with the option off again.
    AddObject(a, {2, 3});
    EXPECT_EQ(Query(CMD_BOOLEAN_SYMMETRIC_DIFFERENCE) & CMD_DISABLED, 0);
}

TEST_F(RuleCasesTest, SurfaceMeasuresNeedASelection)
{
    // The layer is created with no node selected, which is the state both measures must refuse.
    Layer* layer = MakeLayer(1, 4, 0);
    Layer_ChangeCur(layer, 0);
    EXPECT_EQ(Query(CMD_MEASURE_PERIMETER), CMD_DISABLED);
    EXPECT_EQ(Query(CMD_MEASURE_SURFACE), CMD_DISABLED);
    for (int i = 0; i < 4; i++)
        Selection_AddNode(layer, i, 0, 0, 1);
    EXPECT_EQ(Query(CMD_MEASURE_PERIMETER), 0);
    EXPECT_EQ(Query(CMD_MEASURE_SURFACE), 0);
    EXPECT_EQ(Execute(CMD_MEASURE_PERIMETER), 0);
    // Outside the facet mode the facets are taken from the nodes for the
    // measure only.
    Facet_Add(layer, 0, 0, 4, 0, 1, 3, 2, nullptr, 0, 0);
    // In node mode the surface command has to derive the facet from the four selected nodes, and
    // must drop that facet selection again when done.
    iSelectMode = SELECT_NODES;
    EXPECT_EQ(Execute(CMD_MEASURE_SURFACE), 0);
    EXPECT_EQ(layer->iNbFacetSelection, 0) << "no facet selection is left behind";
}

}  // namespace
