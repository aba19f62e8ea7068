// The tool-script engine on small scripts of its own: groups, blocks, jumps,
// the view-state stack, abandon and end of group, and the typed references
// of the steps.
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/modelview.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/pick.h"
#include "views/pov.h"

#include "tools/interactive.h"
#include "tools/scriptdsl.h"

#include "tests/support/tool_fixture.h"

namespace {

using namespace sc;
using vtest::ToolTest;

// Record of the handlers that ran, in order. The tests start a script, feed it clicks and
// commands, and compare this list to see which steps were run, skipped or repeated.
std::vector<int> trace;

// The comma expression records the call and then returns 1, which lets the script go on.
int Mark1(const Script*) { return trace.push_back(1), 1; }
int Mark2(const Script*) { return trace.push_back(2), 1; }
int Mark3(const Script*) { return trace.push_back(3), 1; }
// Records 9 to prove it was reached, then returns 0, which abandons the tool.
int Refuse(const Script*) { return trace.push_back(9), 0; }
int Seven(const Script*) { return 7; }

int counter = 0;
int scratch = 0;

class EngineTest : public ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        trace.clear();
        // The scripts hold the addresses of these two variables, so a value left by one test would
        // reach the next.
        counter = scratch = 0;
    }
    void Start(const Script* s, int oneShot = 0) { Interactive_Start(s, oneShot, 0, 0); }
};

// The P step runs once at the start, the G1 steps repeat with every click, and the E step runs
// when the tool ends.
const Script kTwoGroups[] = {
    Call(P, Mark1), Point(G1), Call(G1, Mark2), Call(E, Mark3), End(),
};

TEST_F(EngineTest, AWaitingStepThatClosesItsGroupResumesAtTheGroupStart)
{
    Start(kTwoGroups);
    EXPECT_EQ(trace, (std::vector<int>{1}));
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 1);
    Click(1, 1);
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 1);  // back at the point step for the next round
    Click(2, 2);
    EXPECT_EQ(trace, (std::vector<int>{1, 2, 2}));
    Command(CMD_TOOL_END);
    EXPECT_EQ(trace, (std::vector<int>{1, 2, 2, 3}));
    EXPECT_EQ(bToolRunning, 0);
}

TEST_F(EngineTest, ASecondStartOnlyBeepsAndTheFirstToolKeepsWaiting)
{
    Start(kTwoGroups);
    const int beeps = Headless_BeepCount();
    // Every argument differs from those of the first start, so any setting overwritten by the
    // refused call would show in the checks below.
    Interactive_Start(kTwoGroups, 1, 395, 1);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(bToolRunning, 1);
    EXPECT_EQ(bToolOneShot, 0);
    EXPECT_EQ(bToolPolish, 0);
    EXPECT_EQ(iToolCommand, 0);
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 1);
}

const Script kPrologueWait[] = {
    UndoMask(P, UNDO_NODES | UNDO_SELECTIONS), Point(P), Call(P, Mark1), Call(G1, Mark2), Call(E, Mark3), End(),
};

TEST_F(EngineTest, EnterWhileWaitingInThePrologueGoesToTheEpilogueWithoutRollback)
{
    Start(kPrologueWait);
    Command(CMD_TOOL_END);
    // Neither the remaining prologue step nor the G1 group runs, only the epilogue, and the tool
    // does not count as aborted.
    EXPECT_EQ(trace, (std::vector<int>{3}));
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(bToolAborted, 0);
}

const Script kRefused[] = {
    Point(G1), Call(G1, Refuse), Call(G1, Mark1), Call(E, Mark3), End(),
};

TEST_F(EngineTest, AHandlerThatRefusesAbandonsTheTool)
{
    Start(kRefused);
    Click(1, 1);
    // Mark1 after the refusal is skipped, yet the epilogue still runs.
    EXPECT_EQ(trace, (std::vector<int>{9, 3}));
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(bToolAborted, 1);
}

// With scratch at 2 the first block is false, and skipping it must count the nested IfLong.
// Stopping at the first EndIf would run the third Mark1 and put a 1 in the trace. The later tests,
// 2 > 1 and 2 < 5, both hold.
const Script kBlocks[] = {
    Set(P, &scratch, 2),
    IfEqual(P, &scratch, 1),
    Call(P, Mark1),
    IfLong(P),
    Call(P, Mark1),
    EndIf(P),
    Call(P, Mark1),
    EndIf(P),
    IfGreater(P, &scratch, 1),
    Call(P, Mark2),
    IfLess(P, &scratch, 5),
    Call(P, Mark3),
    EndIf(P),
    EndIf(P),
    End(),
};

TEST_F(EngineTest, NestedBlocksSkipToTheirOwnEnd)
{
    Start(kBlocks);
    EXPECT_EQ(trace, (std::vector<int>{2, 3}));
    EXPECT_EQ(bToolRunning, 0);
}

TEST_F(EngineTest, GotoMinusOneAfterAWaitingStepLoopsBackToTheStepBeforeIt)
{
    // The offset of -1 lands on Mark1, not on the point step. The start records one 1, each click
    // adds another, and Mark3 is never reached.
    const Script s[] = {
        Call(P, Mark1), Point(P), Goto(P, -1), Call(P, Mark3), End(),
    };
    Start(s);
    Click(1, 1);
    Click(1, 2);
    EXPECT_EQ(trace, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 1);
}

TEST_F(EngineTest, DroppingAllPointsLeavesAnEmptyListAndSteppingGoesOn)
{
    // Asks to drop five points when only two were picked; the count must stop at zero.
    const Script s[] = {
        Point(P), Point(P), DropFirstPoints(P, 5), Call(P, Mark1), Point(P), End(),
    };
    Start(s);
    Click(1, 1);
    Click(2, 2);
    EXPECT_EQ(iNbPickPoint, 0);
    EXPECT_EQ(trace, (std::vector<int>{1}));
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 1);
}

TEST_F(EngineTest, ResumeWithoutAToolDoesNothing)
{
    Command(CMD_TOOL_RESUME);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(Interactive_Resume(TOOL_RESUME), 0);
}

TEST_F(EngineTest, TheViewStateStackIsPoppedAtTheEndAndRefusesAPushBeyondItsSize)
{
    // Known values set before the push, so the checks after the end can tell that they were
    // restored.
    bConstraint = 0;
    flConstraintAngle = 90.0f;
    flGridAltitude[0] = 1.5f;
    const Script s[] = {
        PushView(P), ConstraintOn(P, 45), GridThroughPoint(P, 0), Point(P), End(),
    };
    Start(s);
    EXPECT_EQ(Interactive_ViewStateDepth(), 1);
    EXPECT_EQ(bConstraint, 1);
    EXPECT_FLOAT_EQ(flConstraintAngle, 45.0f);
    // The script never pops its pushed state and is still waiting here, so the end of the tool has
    // to do it.
    Command(CMD_TOOL_END);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(Interactive_ViewStateDepth(), 0);
    EXPECT_EQ(bConstraint, 0);
    EXPECT_FLOAT_EQ(flConstraintAngle, 90.0f);
    EXPECT_FLOAT_EQ(flGridAltitude[0], 1.5f);

    // One push more than the stack can hold. The extra one only beeps, and the script still
    // reaches its point step. The vector is complete before its data is handed over, since growing
    // it later could move the steps.
    std::vector<Script> deep(kViewStateCapacity + 1, PushView(P));
    deep.push_back(Point(P));
    deep.push_back(End());
    const int beeps = Headless_BeepCount();
    Start(deep.data());
    EXPECT_EQ(Interactive_ViewStateDepth(), kViewStateCapacity);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    Command(CMD_TOOL_ABANDON);
    EXPECT_EQ(Interactive_ViewStateDepth(), 0);
}

TEST_F(EngineTest, StepsReachVariablesAndFunctionsThroughTheirOwnReferences)
{
    // References keep their full width: nothing is packed into 32 bits.
    static_assert(sizeof(Script{}.variable) == sizeof(void*));
    static_assert(sizeof(Script{}.handler) == sizeof(void*));
    // The steps run in order and each uses the one before: scratch is set, copied to counter, then
    // 2 is added, giving 0x1234567A.
    const Script s[] = {
        Set(P, &scratch, 0x12345678),
        Copy(P, &counter, &scratch),
        AddTo(P, &counter, 2),
        Result(P, &iToolRegister, Seven),
        End(),
    };
    Start(s);
    EXPECT_EQ(scratch, 0x12345678);
    EXPECT_EQ(counter, 0x1234567A);
    EXPECT_EQ(iToolRegister, 7);
}

const Script kJumpTarget[] = {
    Call(P, Mark2),
    Point(P),
    Call(P, Mark3),
    End(),
};

TEST_F(EngineTest, AJumpReplacesTheScriptAndTheInterruptedOneNeverContinues)
{
    const Script s[] = {
        Call(P, Mark1),
        JumpIfNoSelection(P, kJumpTarget),
        Call(P, Mark1),
        End(),
    };
    Start(s);
    EXPECT_EQ(trace, (std::vector<int>{1, 2}));
    // The engine now points at the target script itself, so a click continues there. The second
    // Mark1 of the first script never runs.
    EXPECT_EQ(pToolScript, kJumpTarget);
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 1);
    Click(1, 1);
    EXPECT_EQ(trace, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(bToolRunning, 0);
}

TEST_F(EngineTest, PickedPointsFollowAViewChange)
{
    Start(kTwoGroups);
    ClickPoint p{};
    p.x = 5.0f;
    ASSERT_TRUE(Interactive_AddPoint(&p));
    // Changes the projection after the point was picked, so a screen position kept from the time
    // of the click would be out of date.
    pCurPov->flZoom *= 2.0f;
    Model_Calcul(0, &rectDrawWin);
    // A node at the same model position, projected through the new view, supplies the expected
    // screen x.
    Node n{};
    n.x = 5.0f;
    Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
    EXPECT_FLOAT_EQ(pPickPoint[iNbPickPoint - 1].sx, n.sx);
}

}  // namespace
