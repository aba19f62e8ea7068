// The inverting figures of the drawing window: every figure of the tool's
// feedback drawn and drawn again leaves the window as it was, and the small
// routines behind them.
#include <cmath>

#include "model/extrema.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/vector.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/pick.h"
#include "views/xor.h"

#include "tests/support/picture.h"
#include "tests/support/tool_fixture.h"

namespace {

using vtest::ToolTest;

// Fixture that gives each test a small model, a selection and a running tool with five points
// already entered, so the feedback figures have something to draw from. The tests then compare
// pictures of the drawing window pixel by pixel, taken before, during and after drawing.
class XorTest : public ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // A selected square with a tail, for the live moves of the selection.
        const float pts[5][2] = {{-2, -2}, {2, -2}, {2, 2}, {-2, 2}, {6, 6}};
        for (const auto& p : pts)
            Node_Add(layer0, p[0], p[1], 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        // The modulo closes the square with the edge from node 3 back to node 0. The tail from
        // node 2 to node 4 ends outside the selection, since only nodes 0 to 3 are selected below,
        // so one edge has a selected and an unselected end.
        for (int i = 0; i < 4; ++i)
            Vector_Add(layer0, i, (i + 1) % 4, 0, nullptr, 1, 0);
        Vector_Add(layer0, 2, 4, 0, nullptr, 1, 0);
        for (int i = 0; i < 4; ++i)
            Selection_AddNode(layer0, i, 0, 0, 1);
        Model_Calcul(5, &rectDrawWin);
        bToolRunning = 1;
        const float tool[5][3] = {{-8, -6, 0}, {-4, 5, 0}, {3, -7, 0}, {9, 1, 0}, {1, 8, 0}};
        for (const auto& t : tool) {
            ClickPoint p{};
            // These points do not come from the mouse, so their screen position has to be worked
            // out from the model position, with a temporary node as carrier.
            p.x = t[0], p.y = t[1], p.z = t[2];
            Node n{};
            n.x = p.x, n.y = p.y, n.z = p.z;
            Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
            p.sx = n.sx, p.sy = n.sy;
            ASSERT_TRUE(Interactive_AddPoint(&p));
        }
        // The window is painted at once and the pending messages are run, so that no late repaint
        // falls between two pictures of a test.
        RedrawWindow(hwndDraw, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Headless_RunUntilIdle();
        // After the queue is empty: a mouse move would pick again.
        pickCur = ClickPoint{};
        pickCur.x = 5, pickCur.y = -3;
        Node n{};
        n.x = 5, n.y = -3;
        Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
        pickCur.sx = n.sx, pickCur.sy = n.sy;
    }
    void TearDown() override
    {
        bToolRunning = 0;
        ToolTest::TearDown();
    }
    vtest::Picture Shot() { return vtest::captureWindow(hwndDraw); }
};

TEST_F(XorTest, EveryFeedbackFigureDrawnAndErasedLeavesTheWindowAsItWas)
{
    // One row is one figure, chosen by the pick flags, or by the parameter alone where the flags
    // are 0. The row 0x1 | 0x4 asks for two flags in one call.
    struct Figure {
        int flags, param;
    } figures[] = {
        {0x1, 0},       {0x0, 0x1},     {0x0, 0x2},     {0x20000000, 0}, {0x2, 0},        {0x10000000, 0},
        {0x4, 0},       {0x8000, 0},    {0x8, 0},       {0x200, 0},      {0x400, 0},      {0x800, 0},
        {0x10, 0},      {0x20, 0},      {0x40, 0},      {0x80, 0},       {0x100, 0},      {0x1000, 0},
        {0x2000, 0},    {0x4000, 0},    {0x10000, 0},   {0x20000, 0},    {0x40000000, 0}, {0x40000, 0},
        {0x80000, 0},   {0x100000, 0},  {0x200000, 0},  {0x400000, 0},   {0x1000000, 0},  {0x2000000, 0},
        {0x4000000, 0}, {0x1 | 0x4, 0}, {0x8000000, 0},
    };
    // Taken once for the whole loop, so anything one figure leaves behind also shows in the
    // comparisons after it.
    const vtest::Picture before = Shot();
    for (const Figure& f : figures) {
        bToolPickMode = 1;
        // With the flag at 0 the call would only arm the feedback and draw nothing, as the next
        // test shows.
        bToolFeedbackDrawn = 1;
        iToolPickFlags = f.flags;
        iToolPickParam = f.param;
        Draw_XorToolFeedback(nullptr, 0, -1, -1);
        const vtest::Picture drawn = Shot();
        Interactive_EraseFeedback();
        EXPECT_EQ(vtest::countDifferences(Shot(), before), 0) << std::hex << f.flags << "/" << f.param;
        // The flat box of a top view draws each edge twice; the plane of the
        // tool's points is the grid plane; the Bezier preview draws through
        // the curve module alone.
        if (f.flags != 0x4000 && f.flags != 0x40000000 && f.flags != 0x8000000) {
            // Without this check a figure that draws nothing at all would pass, since erasing
            // nothing also leaves the window unchanged.
            EXPECT_GT(vtest::countDifferences(drawn, before), 0) << std::hex << f.flags << "/" << f.param;
        }
        Model_Calcul(5 | 0x10, &rectDrawWin);
    }
}

TEST_F(XorTest, ADrawingCallRightAfterARepaintOnlyArmsTheFeedback)
{
    bToolPickMode = 1;
    iToolPickFlags = 0x1;
    bToolFeedbackDrawn = 0;
    const vtest::Picture before = Shot();
    Draw_XorToolFeedback(nullptr, 0, -1, -1);
    EXPECT_EQ(vtest::countDifferences(Shot(), before), 0);
    EXPECT_EQ(bToolFeedbackDrawn, 1);
}

TEST_F(XorTest, ErasingTheSnapMarkerTwiceDrawsItOnce)
{
    const vtest::Picture before = Shot();
    Draw_XorSnapMarker(nullptr, 100, 100, 0, 0);
    EXPECT_GT(vtest::countDifferences(Shot(), before), 0);
    // The erasing calls pass no useful position, so the marker has to be found where it was last
    // drawn. The second erase must do nothing: inverting the same pixels again would bring the
    // marker back.
    Draw_XorSnapMarker(nullptr, 0, 0, 1, 1);
    Draw_XorSnapMarker(nullptr, 0, 0, 1, 1);
    EXPECT_EQ(vtest::countDifferences(Shot(), before), 0);
    Draw_XorPickedSegment(nullptr, 10, 10, 200, 80, 1, 0, 0);
    Draw_XorPickedSegment(nullptr, 0, 0, 0, 0, 0, 1, 1);
    Draw_XorPickedSegment(nullptr, 0, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(vtest::countDifferences(Shot(), before), 0);
}

TEST_F(XorTest, ScaleFactorFromTheCursorAcrossTheWindow)
{
    const int w = rectDrawWin.right - rectDrawWin.left;
    // The factor is linear up to the middle of the window and exponential beyond it. The expected
    // values fit exp(6x/w - 3) there: 1 at the middle, exp(1.5) = 4.4817 at three quarters and
    // exp(3) at the right edge.
    EXPECT_FLOAT_EQ(Draw_ScaleFactorFromDistance(0), 0.0f);
    EXPECT_FLOAT_EQ(Draw_ScaleFactorFromDistance(w / 4), 0.5f);
    EXPECT_FLOAT_EQ(Draw_ScaleFactorFromDistance(w / 2), 1.0f);
    EXPECT_NEAR(Draw_ScaleFactorFromDistance(3 * w / 4), 4.4817f, 1e-3);
    EXPECT_NEAR(Draw_ScaleFactorFromDistance(w), std::exp(3.0f), 1e-3);
}

TEST_F(XorTest, ACircleThroughThreeCollinearPointsIsNotDrawn)
{
    // The fixture's five points are dropped, so that (0,0) and (4,4) are the tool's points and
    // (8,8) comes in as the loose third one.
    Interactive_TruncatePoints(0);
    ClickPoint a{}, b{};
    b.x = 4, b.y = 4;
    Interactive_AddPoint(&a);
    Interactive_AddPoint(&b);
    const float c[3] = {8, 8, 0};
    const vtest::Picture before = Shot();
    HDC dc = GetDC(hwndDraw);
    // R2_NOT inverts what the pen touches, so any stroke would show up as a difference.
    SetROP2(dc, R2_NOT);
    Draw_XorCircleThroughPoints(dc, 0x80, 0, c);
    ReleaseDC(hwndDraw, dc);
    EXPECT_EQ(vtest::countDifferences(Shot(), before), 0);
}

TEST_F(XorTest, TheArcThroughThreePointsPassesTheMiddleOneEitherWay)
{
    // Short way from A to C through B, then B moved past C: the long way.
    struct Case {
        // Direction of B on the unit circle, scaled by 5 below. The first case is 45 degrees,
        // between A at 0 and C at 90; the second is 180 degrees, which only the 270 degree arc
        // from A to C reaches.
        float bx, by;
        bool longWay;
    } cases[] = {{0.7071f, 0.7071f, false}, {-1, 0, true}};
    for (const Case& k : cases) {
        Interactive_TruncatePoints(0);
        ClickPoint a{}, b{};
        a.x = 5;  // angle 0 on the circle of radius 5
        b.x = 5 * k.bx, b.y = 5 * k.by;
        Interactive_AddPoint(&a);
        Interactive_AddPoint(&b);
        const float c[3] = {0, 5, 0};  // angle 90
        // A white canvas and a black pen make ink easy to tell from ground. It takes its size from
        // the drawing window, whose screen coordinates are used for the probe below.
        vtest::Canvas canvas(rectDrawWin.right, rectDrawWin.bottom, RGB(255, 255, 255));
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(canvas.dc, pen);
        Draw_XorCircleThroughPoints(canvas.dc, 0x100, 0, c);
        // The old pen goes back first, because a pen still selected into a device context must not
        // be deleted.
        SelectObject(canvas.dc, old);
        DeleteObject(pen);
        const vtest::Picture p = vtest::captureDC(canvas.dc);
        // The point at angle 225 degrees lies on the long way only.
        const POINT far = ScreenOf(5 * -0.7071f, 5 * -0.7071f);
        bool inked = false;
        // The probe looks at a block of 3 by 3 pixels, as rounding can put the arc one pixel
        // beside the computed point.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                inked = inked || p.at(far.x + dx, far.y + dy) == 0x000000;
        EXPECT_EQ(inked, k.longWay) << k.bx;
    }
}

}  // namespace
