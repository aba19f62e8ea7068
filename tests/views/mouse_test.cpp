// The drawing window's mouse with injected input: selection rectangles and
// clicks, lassos, zoom drags, the cursor chosen by keys and tool state, and
// the right-button menus.
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/vector.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/drawservices.h"
#include "views/mouse.h"
#include "views/pick.h"
#include "views/pov.h"

#include "tools/interactive.h"

#include "tests/support/tool_fixture.h"

namespace {

using vtest::ToolTest;

// Drives the drawing window with injected mouse and keyboard input, then checks the selection and
// the view's global state. Nodes are referred to by their index in layer0.
class MouseTest : public ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        sMatchSystem.bMatchNode = 0;  // presses land on the free point unless a test wants nodes
    }
    // Returns the index of the new node, which is the last one in the layer. The model is
    // recalculated and pending messages are handled first, so a test can aim at the node straight
    // away.
    int AddNode(float x, float y)
    {
        Node_Add(layer0, x, y, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Model_Calcul(5, &rectDrawWin);
        Headless_RunUntilIdle();
        return layer0->iNbNode - 1;
    }
    bool Selected(int node)
    {
        int position;
        // The position is only an output the call requires; the result alone tells whether the
        // node is selected.
        return Node_FindInSelection(Layer_GetIndex(layer0), node, &position) == 1;
    }
};

TEST_F(MouseTest, AFourByFortyDragSelectsByRectangleAndAFourByFourOneIsAClick)
{
    const int n = AddNode(0, 0);
    const POINT at = ScreenOf(0, 0);
    DragFrom(POINT{at.x - 2, at.y - 20}, POINT{at.x + 2, at.y + 20});
    EXPECT_TRUE(Selected(n));
    // Without this the node would still be selected from the first drag, and the next check could
    // not tell a click from a rectangle.
    Selection_Free(nullptr);
    // The node lies inside this small square, but the click counts at the press corner, two pixels
    // off, and node matching is off.
    DragFrom(POINT{at.x - 2, at.y - 2}, POINT{at.x + 2, at.y + 2});
    EXPECT_FALSE(Selected(n));  // a click at the press point, on nothing
    EXPECT_EQ(iDragKind, DRAG_NONE);
}

TEST_F(MouseTest, APressOnANodeFollowedByALongDragStillClicksTheNode)
{
    sMatchSystem.bMatchNode = 1;
    const int n = AddNode(0, 0);
    const int other = AddNode(3, 3);
    const POINT at = ScreenOf(0, 0);
    // The drag's rectangle would surround the node at (3, 3), so its staying unselected shows that
    // the press on a node decided the outcome.
    DragFrom(at, ScreenOf(5, 5));
    EXPECT_TRUE(Selected(n));
    EXPECT_FALSE(Selected(other));
    // The recorded pick is the press at x 0, not the release at x 5.
    EXPECT_FLOAT_EQ(pickHistory[0].x, 0.0f);
}

TEST_F(MouseTest, ALassoOfTwoPointsIsAClickAtItsFirstPoint)
{
    sMatchSystem.bMatchNode = 1;
    iSelectTool = SELECT_TOOL_LASSO;
    const int n = AddNode(0, 0);
    const int inside = AddNode(6, 1);
    const POINT at = ScreenOf(0, 0);
    MoveTo(at);
    Headless_MouseDown(0);
    Headless_RunUntilIdle();
    // A single move gives the lasso two points, which enclose no area, so it falls back to a click
    // on the node under the press.
    MoveTo(POINT{at.x + 40, at.y});
    Headless_MouseUp(0);
    Headless_RunUntilIdle();
    EXPECT_TRUE(Selected(n));
    EXPECT_FALSE(Selected(inside));
    // A real lasso selects what it surrounds.
    Selection_Free(nullptr);
    const POINT c = ScreenOf(6, 1);
    MoveTo(POINT{c.x - 20, c.y - 20});
    Headless_MouseDown(0);
    Headless_RunUntilIdle();
    // With the press, these moves give the four corners of a 40 pixel square centred on the node.
    for (POINT p : {POINT{c.x + 20, c.y - 20}, POINT{c.x + 20, c.y + 20}, POINT{c.x - 20, c.y + 20}})
        MoveTo(p);
    Headless_MouseUp(0);
    Headless_RunUntilIdle();
    EXPECT_TRUE(Selected(inside));
    EXPECT_FALSE(Selected(n));
}

TEST_F(MouseTest, ANarrowZoomDragZoomsInAroundThePress)
{
    iToolCursor = TOOL_CURSOR_ZOOM;  // the zoom-rectangle mode of command 317
    const float zoom = pCurPov->flZoom;
    const POINT press = ScreenOf(4, 3);
    // Two pixels wide but 100 high: one narrow side is enough for the drag to zoom by the fixed
    // factor instead of fitting the rectangle.
    DragFrom(press, POINT{press.x + 2, press.y + 100});
    EXPECT_NEAR(pCurPov->flZoom, zoom * flZoomInFactor, 1e-4);
    // What was under the press is now in the middle of the window.
    const POINT now = ScreenOf(4, 3);
    // One pixel of tolerance absorbs rounding to whole screen positions.
    EXPECT_NEAR(now.x, (rectDrawWin.left + rectDrawWin.right) / 2, 1);
    EXPECT_NEAR(now.y, (rectDrawWin.top + rectDrawWin.bottom) / 2, 1);
}

TEST_F(MouseTest, TheCursorFollowsKeysAndTheToolState)
{
    const POINT at = ScreenOf(2, 2);
    MoveTo(at);
    struct Case {
        std::vector<int> keys;
        int cursor;
    } cases[] = {{{}, 4180}, {{VK_MENU}, 4320}, {{VK_SHIFT, VK_MENU}, 4310}, {{VK_SHIFT, VK_CONTROL}, 4380}};
    for (const Case& c : cases) {
        for (int k : c.keys)
            Headless_KeyDown(k);
        Headless_RunUntilIdle();
        // Sent directly, so the cursor is chosen while the keys are still down and the shown id
        // can be read at once.
        SendMessage(hwndDraw, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwndDraw), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(iShownCursorId, c.cursor) << c.keys.size();
        // Released before the next case, or its cursor would depend on keys left over from this
        // one.
        for (int k : c.keys)
            Headless_KeyUp(k);
        Headless_RunUntilIdle();
    }
    // A tool waiting for a point whose pick found nothing shows 4120 whatever the keys.
    bToolRunning = 1;
    // The failed pick is written by hand, and Alt is then held because on its own it would give
    // 4320.
    pickCur.iHitKind = HIT_NONE;
    Headless_KeyDown(VK_MENU);
    Headless_RunUntilIdle();
    SendMessage(hwndDraw, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwndDraw), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(iShownCursorId, 4120);
    Headless_KeyUp(VK_MENU);
    bToolRunning = 0;
}

TEST_F(MouseTest, AltPressStartsAGestureOnlyWhereTheStrokeServiceExists)
{
    const POINT at = ScreenOf(2, 2);
    MoveTo(at);
    std::vector<POINT> stroke;
    // The service callbacks capture nothing, so the point recorder reaches the test's vector
    // through a static pointer.
    static std::vector<POINT>* sink = nullptr;
    sink = &stroke;
    drawServices.strokeAddPoint = [](HWND, int x, int y) { sink->push_back(POINT{x, y}); };
    // The answer is fixed, whatever the stroke looks like, so the test depends only on the points
    // being collected and the result being posted.
    drawServices.strokeRecognize = [] { return 395; };
    Headless_KeyDown(VK_MENU);
    SendMessage(hwndDraw, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwndDraw), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    Headless_MouseDown(0);
    Headless_RunUntilIdle();
    MoveTo(POINT{at.x + 30, at.y});
    Headless_MouseUp(0);
    Headless_KeyUp(VK_MENU);
    Headless_RunUntilIdle();
    EXPECT_GE(stroke.size(), 2u);
    EXPECT_EQ(bGestureDrag, 0);
    // Stops the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), 395);  // the recognised command was posted
    // Removes the callbacks before the vector they write to goes out of scope.
    drawServices = DrawServices{};
    Command(CMD_TOOL_ABANDON);
}

TEST_F(MouseTest, ARightPressOnASegmentSelectsItsEndsUnlessShiftAdds)
{
    // The first two nodes must get indices 0 and 1, which the segment below names as its ends.
    AddNode(0, 0);
    AddNode(10, 0);
    const int lone = AddNode(0, 8);
    ASSERT_GE(Vector_Add(layer0, 0, 1, 0, nullptr, 1, 0), 0);
    sMatchSystem.bMatchSegment = 1;
    // Selected beforehand so that the plain right press has something to replace.
    Selection_AddNode(layer0, lone, 0, 0, 1);
    // The menu opens; Escape closes it without a choice.
    Headless_SetIdleHook([](void*) { Headless_KeyPress(VK_ESCAPE); }, nullptr);
    // The middle of the segment, well away from both end nodes, so the pick can only be the
    // segment.
    const POINT mid = ScreenOf(5, 0);
    MoveTo(mid);
    ASSERT_EQ(pickCur.iHitKind, HIT_SEGMENT);
    Headless_MouseDown(1);
    Headless_MouseUp(1);
    Headless_RunUntilIdle();
    EXPECT_TRUE(Selected(0));
    EXPECT_TRUE(Selected(1));
    EXPECT_FALSE(Selected(lone));
    // The plain press dropped this node, so it is selected again to show that Shift keeps it.
    Selection_AddNode(layer0, lone, 0, 0, 1);
    Headless_KeyDown(VK_SHIFT);
    // One pixel further is still on the segment, but gives a new move with Shift held.
    MoveTo(POINT{mid.x + 1, mid.y});
    Headless_MouseDown(1);
    Headless_MouseUp(1);
    Headless_RunUntilIdle();
    Headless_KeyUp(VK_SHIFT);
    EXPECT_TRUE(Selected(lone));
    EXPECT_TRUE(Selected(0));
    // Otherwise Escape would go on being pressed at every idle moment.
    Headless_SetIdleHook(nullptr, nullptr);
}

TEST_F(MouseTest, SavedPointsOfViewBreakTheViewMenuIntoColumns)
{
    struct Case {
        int items, lines;
        std::vector<int> breaks;
    } cases[] = {{60, 40, {23, 54}}, {40, 40, {23}}, {30, 10, {}}, {20, 30, {13}}};
    for (const Case& c : cases) {
        std::vector<int> got;
        for (int i = 0; i < c.items; ++i)
            if (Draw_ViewMenuColumnBreak(i, c.lines))
                got.push_back(i);
        EXPECT_EQ(got, c.breaks) << c.items << " items, " << c.lines << " lines";
    }
}

TEST_F(MouseTest, ALongPressOfAStepThatMeasuresItIsLong)
{
    // Puts the window by hand in the state of a running step that waits for a point and measures
    // the press, without starting a real tool.
    iToolStepFlags = STEP_MEASURE_PRESS;
    iMouseTimerDelay = 350;
    bToolRunning = 1;
    bFlag[XMODE_WAIT_POINT] = 1;
    const POINT at = ScreenOf(1, 1);
    MoveTo(at);
    Headless_MouseDown(0);
    Headless_RunUntilIdle();
    // Counted after the press has been handled, so only the timer's beep falls between the two
    // readings.
    const int beeps = Headless_BeepCount();
    // 400 ms outlasts the 350 ms delay while the button is still down.
    Headless_RunFor(400);  // the long-press timer signals
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    Headless_MouseUp(0);
    Headless_RunUntilIdle();
    EXPECT_GE(dwMouseDownTick, static_cast<DWORD>(iMouseTimerDelay));
    // These are globals, so they are put back for the tests that follow.
    bToolRunning = 0;
    bFlag[XMODE_WAIT_POINT] = 0;
}

// Two clicks made faster than the program handles them: the moves queued
// before a release are dropped, and the second click still lands where the
// pointer was, not on the first.
TEST_F(MouseTest, ClicksFasterThanTheirMovesLandWhereThePointerWas)
{
    Command(CMD_SEGMENT_CREATE);
    ASSERT_EQ(bToolRunning, 1);
    // Parks the pointer far from both targets, so a click that used an old position would give a
    // visibly wrong node.
    MoveTo(ScreenOf(-20, -20));
    // Nothing is pumped inside this loop; that is what leaves both clicks waiting together in the
    // queue.
    for (POINT at : {ScreenOf(0, 0), ScreenOf(10, 0)}) {
        // Injected moves take screen coordinates, so the loop's own copy of the point is converted
        // in place.
        ClientToScreen(hwndDraw, &at);
        Headless_MouseMove(at.x, at.y);
        Headless_MouseDown(0);
        Headless_MouseUp(0);
    }
    Headless_RunUntilIdle();
    Command(CMD_TOOL_END);
    // Guards the reads of pNode[1] below.
    ASSERT_EQ(layer0->iNbNode, 2);
    EXPECT_FLOAT_EQ(layer0->pNode[0].x, 0.0f);
    EXPECT_FLOAT_EQ(layer0->pNode[0].y, 0.0f);
    EXPECT_FLOAT_EQ(layer0->pNode[1].x, 10.0f);
    EXPECT_FLOAT_EQ(layer0->pNode[1].y, 0.0f);
}

}  // namespace
