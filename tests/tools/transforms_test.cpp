// Transforms of the selection and the camera tool: from their commands and
// the drawing window's drags, and their handlers on given points.
#include <cfloat>
#include <cmath>
#include <string>

#include "platform/headless.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"
#include "sdk/commandids.h"

#include "views/grid.h"
#include "views/lens.h"
#include "views/mouse.h"
#include "views/pov.h"

#include "tools/scripts.h"
#include "tools/transformtools.h"

#include "tests/support/handler_fixture.h"

namespace {

using vtest::HandlerTest;
using vtest::ToolTest;

// Compares one node with a tolerance of 1e-5 per coordinate and prints its index on failure. At
// 3e38, used further down, neighbouring floats are about 2e31 apart, so there the check amounts to
// exact equality.
void ExpectAt(const Layer* layer, int k, float x, float y, float z)
{
    EXPECT_NEAR(layer->pNode[k].x, x, 1e-5) << k;
    EXPECT_NEAR(layer->pNode[k].y, y, 1e-5) << k;
    EXPECT_NEAR(layer->pNode[k].z, z, 1e-5) << k;
}

// Drives the tools from outside, by commands and clicks, so the script, the picks and the handler
// are all exercised together.
class TransformToolTest : public ToolTest {
  protected:
    // Adds one selected node and returns its index, which holds as long as later nodes are only
    // appended. Calling it again extends the selection.
    int Selected(float x, float y, float z = 0.0f)
    {
        Node_Add(layer0, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Selection_AddNode(layer0, -1, 0, 0, 1);
        Model_Calcul(5, &rectDrawWin);
        return layer0->iNbNode - 1;
    }
};

TEST_F(TransformToolTest, RotationByClicksAtZeroAndNinetyDegreesTurnsAQuarterCounterClockwise)
{
    const int n = Selected(3, 0);
    Command(CMD_ROTATION);
    Click(0, 0);  // the centre
    Click(2, 0);  // the first direction
    Click(0, 2);  // the angle
    // The directions run from 0 to 90 degrees about the origin, which takes (3, 0) to (0, 3).
    ExpectAt(layer0, n, 0, 3, 0);
    // Three clicks make a single undo step.
    EXPECT_EQ(Undo_HistoryCount(1), 1);
}

TEST_F(TransformToolTest, DirectedTranslationMovesByTheTwoClicks)
{
    const int n = Selected(1, 1);
    Command(CMD_TRANSLATION);
    Click(1, 1);
    Click(4, -2);
    // The clicks differ by (3, -3), and (1, 1) plus that is (4, -2).
    ExpectAt(layer0, n, 4, -2, 0);
    EXPECT_EQ(bToolRunning, 0);  // one shot
}

TEST_F(TransformToolTest, DuplicationLeavesTheSelectionAndMovesItsCopy)
{
    const int n = Selected(1, 1);
    Command(CMD_DUPLICATE_TRANSLATE);
    Click(3, 1);
    // One click has already placed the copy; the tool is then ended by command, not by a further
    // click.
    Command(CMD_TOOL_END);
    ASSERT_EQ(layer0->iNbNode, 2);
    ExpectAt(layer0, n, 1, 1, 0);
    // The copy is appended after the original, hence index 1, and lands on the clicked point.
    ExpectAt(layer0, 1, 3, 1, 0);
}

TEST_F(TransformToolTest, WithoutSelectionTheTransformsSaySoAndDoNothing)
{
    // The layer holds a node that is not selected, so the refusal comes from the missing selection
    // and not from an empty layer.
    Node_Add(layer0, 1, 1, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    for (int command : {CMD_TRANSLATION, CMD_ROTATION, CMD_SCALING, CMD_DUPLICATE_TRANSLATE, CMD_ROTATION_ANY_AXIS,
                        CMD_SCALING_AROUND_NODE}) {
        SCOPED_TRACE(command);
        // The command itself is refused when no layer has a selection...
        const int beeps = Headless_BeepCount();
        Command(command);
        EXPECT_EQ(bToolRunning, 0);
        EXPECT_GT(Headless_BeepCount(), beeps);
    }
    // ...and a script started all the same jumps to the warning.
    Interactive_Start(Tool_ScriptForCommand(CMD_ROTATION), 0, 455, 0);
    // The script advances while messages are pumped, so its state means nothing until the queue is
    // idle.
    Headless_RunUntilIdle();
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(Undo_HistoryCount(1), 0);
}

TEST_F(TransformToolTest, DraggingASelectedNodeMovesTheSelectionAndCtrlMovesACopy)
{
    const int n = Selected(2, 2);
    iSelectTool = SELECT_TOOL_POINT;
    bTranslateDirect = 1;
    // The click falls on the selected node itself and starts tool 454 with no command given.
    ClickAt(ScreenOf(2, 2));
    ASSERT_EQ(bToolRunning, 1);
    EXPECT_EQ(iToolCommand, 454);
    Click(5, 3);
    EXPECT_EQ(bToolRunning, 0);
    ExpectAt(layer0, n, 5, 3, 0);
    // With Ctrl held the selection is copied first.
    Headless_KeyDown(VK_CONTROL);
    // The key press has to be processed before the click, because the click decides between moving
    // and copying. Ctrl is up again before the second click and the copy is still made.
    Headless_RunUntilIdle();
    ClickAt(ScreenOf(5, 3));
    Headless_KeyUp(VK_CONTROL);
    Headless_RunUntilIdle();
    ASSERT_EQ(bToolRunning, 1);
    EXPECT_EQ(iToolCommand, 461);
    Click(6, 6);
    ASSERT_EQ(layer0->iNbNode, 2);
    // The original stays where the first drag left it; only the appended copy takes the offset (1,
    // 3).
    ExpectAt(layer0, n, 5, 3, 0);
    ExpectAt(layer0, 1, 6, 6, 0);
}

TEST_F(TransformToolTest, ALibraryDropStartsFromTheObjectsFirstNode)
{
    Selected(1, 1);
    Selected(2, 1);
    ASSERT_NE(Object_CreateFromSelection(layer0, "OBJ", 1, 0), nullptr);
    Tool_StartLibraryDrop();
    ASSERT_EQ(bToolRunning, 1);
    // One point is already picked before any click: the base of the move, taken from the object's
    // first node at (1, 1).
    ASSERT_EQ(iNbPickPoint, 1);
    Click(4, 4);
    EXPECT_EQ(bToolRunning, 0);
    // Moving from (1, 1) to (4, 4) adds (3, 3) to both nodes, so the second goes from (2, 1) to
    // (5, 4).
    ExpectAt(layer0, 0, 4, 4, 0);
    ExpectAt(layer0, 1, 5, 4, 0);
}

// Calls the handlers directly on points stored beforehand with PickFree, with no tool running. A
// test therefore sets for itself the globals its handler depends on, such as the view, the pick
// flags or the command.
class TransformHandlerTest : public HandlerTest {
  protected:
    // A null layer means layer0; another layer lets a test spread the selection over two.
    int Selected(float x, float y, float z, Layer* layer = nullptr)
    {
        Layer* l = layer ? layer : layer0;
        Node_Add(l, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Selection_AddNode(l, -1, 0, 0, 1);
        return l->iNbNode - 1;
    }
};

TEST_F(TransformHandlerTest, TranslationInAFrontViewIgnoresTheDepth)
{
    iLastShow = VIEW_FRONT;
    iCurGrid = 2;
    const int n = Selected(1, 1, 1);
    PickFree(0, 0, 0);
    PickFree(2, 5, 3);
    ASSERT_EQ(Interactive_TranslateSelection(nullptr), 1);
    // Depth in a front view is y, so the 5 is dropped from the displacement (2, 5, 3): (1, 1, 1)
    // becomes (3, 1, 4).
    ExpectAt(layer0, n, 3, 1, 4);
}

TEST_F(TransformHandlerTest, ATypedAngleNeedsNoDirectionClick)
{
    const int n = Selected(2, 0, 0);
    PickFree(0, 0, -1);
    PickFree(9, 9, 0);  // the direction, unused
    PickFree(0, 0, 0);
    // The typed angle travels as a point: pi/2 radians in x, and FLT_MAX in y where a click would
    // leave a coordinate.
    PickFree(static_cast<float>(M_PI / 2), FLT_MAX, 0);
    ASSERT_EQ(Interactive_RotateSelection(nullptr), 1);
    ExpectAt(layer0, n, 0, 2, 0);
}

TEST_F(TransformHandlerTest, ScalingAboutANodeOrTheBarycentre)
{
    const int a = Selected(1, 1, 1), b = Selected(3, 1, 1);
    iToolPickFlags = 0x800;
    PickFree(1, 1, 0);  // the node
    PickFree(2, 3, 1);  // the ratios
    ASSERT_EQ(Interactive_ScaleSelection(nullptr), 1);
    ExpectAt(layer0, a, 1, 1, 1);
    // About the node at x = 1 with ratio 2: 1 + (3 - 1) x 2 = 5. The y ratio of 3 shows no effect
    // because both nodes share the same y.
    ExpectAt(layer0, b, 5, 1, 1);
    // Picks accumulate, so the old ones must go before the next call, which expects the ratios as
    // its first point.
    Interactive_FreePoints();
    iToolPickFlags = 0x400;
    PickFree(0.5f, 1, 1);
    ASSERT_EQ(Interactive_ScaleSelection(nullptr), 1);
    // The barycentre of x = 1 and x = 5 is 3; with ratio 0.5 the distances of 2 shrink to 1,
    // giving 2 and 4.
    ExpectAt(layer0, a, 2, 1, 1);
    ExpectAt(layer0, b, 4, 1, 1);
}

TEST_F(TransformHandlerTest, InPlaceSymmetries)
{
    // The two arrays a and p are the picks in order. The point symmetries take p as centre, so x
    // goes from 3 to 2 x 1 - 3 = -1; the axis and the plane pass through both picks.
    struct Case {
        int command;
        float a[3], p[3];
        float node[3], expected[3];
    } cases[] = {
        {CMD_FLIP_POINT_3D, {0, 0, 0}, {1, 1, 1}, {3, 2, 7}, {-1, 0, -5}},  // point 3D
        {CMD_FLIP_POINT_2D, {0, 0, 0}, {1, 1, 0}, {3, 2, 7}, {-1, 0, 7}},   // point 2D, a top view
        {CMD_FLIP_AXIS_3D, {0, 0, 0}, {0, 0, 5}, {1, 2, 3}, {-1, -2, 3}},   // axis 3D
        {CMD_FLIP_PLANE_2D, {0, 0, 9}, {0, 4, 2}, {3, 2, 5}, {-3, 2, 5}},   // plane 2D: x mirrored, z kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Each case starts from an empty layer, selection and pick list; otherwise the count of
        // one node below would fail from the second case on.
        Layer_HandleDispose(layer0);
        Selection_Free(nullptr);
        Interactive_FreePoints();
        iToolCommand = c.command;
        const int n = Selected(c.node[0], c.node[1], c.node[2]);
        PickFree(c.a[0], c.a[1], c.a[2]);
        PickFree(c.p[0], c.p[1], c.p[2]);
        ASSERT_EQ(Interactive_Symmetry(nullptr), 1);
        EXPECT_EQ(layer0->iNbNode, 1);
        ExpectAt(layer0, n, c.expected[0], c.expected[1], c.expected[2]);
    }
}

TEST_F(TransformHandlerTest, ACopySymmetryMakesItsCopiesInTheCurrentLayer)
{
    Layer* other = Layer_Create(1, 0);
    ASSERT_NE(other, nullptr);
    const int mine = Selected(1, 0, 0);
    const int theirs = Selected(2, 3, 0, other);
    iToolCommand = 457;
    PickFree(0, 0, 0);
    ASSERT_EQ(Interactive_Symmetry(nullptr), 1);
    ExpectAt(layer0, mine, 1, 0, 0);
    ExpectAt(other, theirs, 2, 3, 0);
    EXPECT_EQ(other->iNbNode, 1);
    ASSERT_EQ(layer0->iNbNode, 3);
    // The copies are looked up by position, since nothing here fixes which layer is copied first.
    EXPECT_NE(NodeAt(-1, 0), -1);
    EXPECT_NE(NodeAt(-2, -3), -1);
    // Exactly the copies are selected.
    EXPECT_EQ(other->iNbSelection, 0);
    ASSERT_EQ(layer0->iNbSelection, 2);
    // Among indices 0 to 2, two different ones add up to 3 only if they are 1 and 2, so the
    // original at 0 is not selected, whatever the order.
    EXPECT_EQ(layer0->pSelection[0] + layer0->pSelection[1], 1 + 2);
}

TEST_F(TransformHandlerTest, TransformsThatCannotBeDoneOnlyBeep)
{
    // Close to the largest float, about 3.4e38: doubling it, or adding such a displacement,
    // overflows.
    const float huge = 3e38f;
    struct Case {
        const char* what;
        int command;  // the symmetry's, or 0 for a translation
        float points[2][3];
    } cases[] = {
        {"translation past the range", 0, {{-huge, 0, 0}, {huge, 0, 0}}},
        {"symmetry about an axis of one point", 549, {{1, 1, 1}, {1, 1, 1}}},
        {"symmetry about a plane seen edge on", 550, {{1, 1, 0}, {1, 1, 5}}},
        {"point symmetry past the range", 547, {{0, 0, 0}, {-huge, 0, 0}}},
    };
    // One node serves all the cases, because each of them must leave it untouched.
    const int n = Selected(huge, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Interactive_FreePoints();
        iToolCommand = c.command;
        PickFree(c.points[0][0], c.points[0][1], c.points[0][2]);
        PickFree(c.points[1][0], c.points[1][1], c.points[1][2]);
        const int beeps = Headless_BeepCount();
        // The handler answers 1 for a refused transform too; the beep, the unmoved node and the
        // empty undo history are what show the refusal.
        ASSERT_EQ(c.command ? Interactive_Symmetry(nullptr) : Interactive_TranslateSelection(nullptr), 1);
        EXPECT_EQ(Headless_BeepCount(), beeps + 1);
        ExpectAt(layer0, n, huge, 1, 1);
        EXPECT_EQ(Undo_HistoryCount(1), 0);
    }
}

TEST_F(TransformHandlerTest, ClicViewSetsTheCameraAndOffersToFitItsAltitude)
{
    NewNode(0, 0, 0);
    NewNode(4, 4, 6);
    Model_CalculLayerExtrema(layer0);
    iCurClicView = 0;
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        Interactive_FreePoints();
        // Reset for each answer, so that the value from one pass cannot satisfy the next. 100 lies
        // outside the nodes' heights of 0 to 6.
        flClicViewAltitude = 100.0f;
        PickFree(0, 0);
        PickFree(10, 0);
        PickFree(10, 10);  // 45 degrees from the line of sight
        // The answer is queued first because the box opens and closes inside the handler call.
        Headless_QueueMessageBoxAnswer(answer);
        const int boxes = Headless_MessageBoxCount();
        ASSERT_EQ(Interactive_SetClicView(nullptr), 1);
        EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
        // Yes takes the middle of the heights, (0 + 6) / 2 = 3; No keeps the 100 already set.
        const float altitude = answer == IDYES ? 3.0f : 100.0f;
        EXPECT_FLOAT_EQ(flClicViewAltitude, altitude);
        EXPECT_NEAR(pCurPov->flHalfAngleH, 45.0, 1e-4);
        // Half the window width divided by tan(45 degrees), which is 1.
        EXPECT_NEAR(pCurPov->flScreenDistance, (rectDrawWin.right - rectDrawWin.left) / 2.0, 1e-2);
        EXPECT_FLOAT_EQ(pCurPov->flEye[2], altitude);
        EXPECT_FLOAT_EQ(pCurPov->flTarget[0], 10.0f);
        // 180 and -180 degrees are the same direction, hence the absolute value.
        EXPECT_NEAR(std::fabs(pCurPov->flAzimuth), 180.0, 1e-3);  // the eye behind the target along -x
    }
    // An angle of nothing makes no camera.
    Interactive_FreePoints();
    PickFree(0, 0);
    PickFree(10, 0);
    // This point lies on the line of sight from (0, 0) through (10, 0), so the opening angle is
    // zero.
    PickFree(20, 0);
    const int beeps = Headless_BeepCount();
    ASSERT_EQ(Interactive_SetClicView(nullptr), 1);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
}

}  // namespace
