// Next and previous keys of the waiting point step.
#include <cstring>

#include "skarnel/skarnel.h"

#include "model/node.h"
#include "model/selection.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "tools/interactive.h"
#include "tools/scriptdsl.h"
#include "tools/segtools.h"
#include "tools/splinesettings.h"

#include "tests/support/tool_fixture.h"

namespace {

using namespace sc;
using vtest::ToolTest;

class StepKeyTest : public ToolTest {};

TEST_F(StepKeyTest, CircleSidesStayBetweenThreeAndNineThousandNineHundredNinetyNine)
{
    // At 3 and at 9999 the key that would leave the range changes nothing, while 36 moves by one
    // in either direction.
    struct Case {
        int start, command, expected;
    } cases[] = {
        {3, CMD_TOOL_PREVIOUS, 3}, {9999, CMD_TOOL_NEXT, 9999}, {36, CMD_TOOL_NEXT, 37}, {36, CMD_TOOL_PREVIOUS, 35}};
    for (const Case& c : cases) {
        iNbCircleSegment = c.start;
        // The handler returns 1 even when the count is already at its limit, so the result does
        // not tell whether anything changed.
        EXPECT_EQ(Interactive_KeyCircleSegments(nullptr, c.command), 1);
        EXPECT_EQ(iNbCircleSegment, c.expected) << c.start;
    }
    // The count is global, so it is set back for whatever runs next.
    iNbCircleSegment = 36;
}

TEST_F(StepKeyTest, TheCurveStepStaysWithinWhatTheSettingsDialogAllows)
{
    // From 0.95 one press would go past 1, and the step stops there.
    flSplineDrawStep = 0.95f;
    Interactive_KeySplineFactor(nullptr, CMD_TOOL_NEXT);
    EXPECT_FLOAT_EQ(flSplineDrawStep, 1.0f);
    Interactive_KeySplineFactor(nullptr, CMD_TOOL_PREVIOUS);
    // 1 / 1.1 is about 0.909: the step changes by a ratio and not by a fixed amount.
    EXPECT_NEAR(flSplineDrawStep, 0.909f, 1e-3);
    // However often it is pressed, a span never takes more points than the
    // dialog would give it.
    for (int i = 0; i < 200; ++i)
        Interactive_KeySplineFactor(nullptr, CMD_TOOL_PREVIOUS);
    // The step is the inverse of the points per span, so the largest number of points gives the
    // smallest step. Two hundred presses are more than enough to reach it.
    EXPECT_FLOAT_EQ(flSplineDrawStep, 1.0f / kSplineMaxPointsPerSpan);
}

TEST_F(StepKeyTest, TheSplitCountStopsAtTwo)
{
    iPolySplitNbSegment = 2;
    Interactive_KeySplitCount(nullptr, CMD_TOOL_PREVIOUS);
    EXPECT_EQ(iPolySplitNbSegment, 2);
    Interactive_KeySplitCount(nullptr, CMD_TOOL_NEXT);
    EXPECT_EQ(iPolySplitNbSegment, 3);
}

TEST_F(StepKeyTest, CyclingWalksTheSelectedNodesOfAllLayersInOrderAndWraps)
{
    Layer* other = Layer_Create(1, 0);
    ASSERT_NE(other, nullptr);
    // The second layer is marked as shown before its node is selected and cycled.
    other->uFlags |= LAYER_SHOWN;
    for (int i = 0; i < 3; ++i)
        Node_Add(layer0, static_cast<float>(i), 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(other, 5, 5, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // Node 2 is selected before node 0, so the walk can show that it follows the order of
    // selection and not the node indices.
    Selection_AddNode(layer0, 2, 0, 0, 1);
    Selection_AddNode(layer0, 0, 0, 0, 1);
    Selection_AddNode(other, 0, 0, 0, 1);
    bToolRunning = 1;
    // The walk starts from a point already taken from the first selected node. The handler has to
    // find that node among the selected ones to know what comes next.
    ClickPoint first;
    ClickPoint_FromNode(&first, layer0, 2);
    ASSERT_TRUE(Interactive_AddPoint(&first));
    struct Step {
        int command;
        Layer* layer;
        int node;
    } walk[] = {{CMD_TOOL_NEXT, layer0, 0},
                {CMD_TOOL_NEXT, other, 0},
                {CMD_TOOL_NEXT, layer0, 2},
                {CMD_TOOL_PREVIOUS, other, 0},
                {CMD_TOOL_PREVIOUS, layer0, 0}};
    for (const Step& s : walk) {
        // The handler replaces the last point taken, here the only one, so entry 0 is read after
        // each key.
        Interactive_KeyCycleNode(nullptr, s.command);
        EXPECT_EQ(pPickPoint[0].pLayer, s.layer);
        EXPECT_EQ(pPickPoint[0].iNode, s.node);
    }
    // The tool was marked as running by hand, without a command, so the flag is cleared by hand
    // too.
    bToolRunning = 0;
}

TEST_F(StepKeyTest, SpaceOnTheParallelStepSwapsTheSegmentEnds)
{
    Command(CMD_SEGMENT_PARALLEL);
    Click(0, 0);
    Click(10, 0);
    ASSERT_EQ(bFlag[XMODE_WAIT_POINT], 1);
    // The two clicks have given the segment, and the step now waiting is the one that places the
    // parallel.
    ASSERT_EQ(iNbPickPoint, 2);
    const float before = pPickPoint[0].x;
    Command(CMD_TOOL_NEXT);
    // After the swap the first click's x is found in the second point, and the tool goes on
    // waiting.
    EXPECT_FLOAT_EQ(pPickPoint[1].x, before);
    EXPECT_EQ(bToolRunning, 1);
}

}  // namespace
