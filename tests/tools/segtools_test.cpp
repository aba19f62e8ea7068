// The node and segment tools driven through the drawing window: clicks,
// Enter and Escape reach the engine as they do in the program.
#include <cstring>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/vector.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/pick.h"

#include "tools/interactive.h"
#include "tools/segtools.h"

#include "tests/support/tool_fixture.h"

namespace {

using vtest::ToolTest;

// A layer's geometry as bytes, to compare before and after.
std::vector<unsigned char> Snapshot(const Layer* layer)
{
    // The bytes start with the four counts, so layers that differ in a count differ in the
    // snapshot whatever else they hold. Facets and objects enter by their count alone: a change
    // inside one of them would not show.
    std::vector<unsigned char> out;
    auto add = [&](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        out.insert(out.end(), b, b + n);
    };
    add(&layer->iNbNode, sizeof layer->iNbNode);
    add(&layer->iNbVector, sizeof layer->iNbVector);
    add(&layer->iNbFacet, sizeof layer->iNbFacet);
    add(&layer->iNbObject, sizeof layer->iNbObject);
    // Each node adds the twelve bytes of its leading floats, its coordinates. The rest of the node
    // record is left out, so a node whose position is unchanged compares equal.
    for (int i = 0; i < layer->iNbNode; ++i)
        add(&layer->pNode[i], 3 * sizeof(float));
    // Segments are copied as whole records, flags included. The test on the count keeps an empty
    // layer from reading through its segment array.
    if (layer->iNbVector)
        add(layer->pVector, sizeof(Vector) * static_cast<size_t>(layer->iNbVector));
    return out;
}

// A failed ASSERT in a void helper returns from the helper only, so the calling test carries on
// after the failure is recorded.
void AddNode(Layer* layer, float x, float y)
{
    ASSERT_TRUE(Node_Add(layer, x, y, 0.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0));
}

class SegmentToolTest : public ToolTest {
  protected:
    // Tests that add nodes directly call this before they click, because the clicks have to find
    // those nodes through the view's calculated positions.
    void Reproject() { Model_Calcul(5, &rectDrawWin); }
};

TEST_F(SegmentToolTest, TwoClicksAndEnterMakeOneSegmentOnLayerZero)
{
    Command(CMD_SEGMENT_CREATE);
    ASSERT_EQ(bToolRunning, 1);
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 1);
    Click(0, 0);
    Click(10, 0);
    Command(CMD_TOOL_END);
    EXPECT_EQ(bToolRunning, 0);
    ASSERT_EQ(layer0->iNbNode, 2);
    ASSERT_EQ(layer0->iNbVector, 1);
    EXPECT_FLOAT_EQ(layer0->pNode[0].x, 0.0f);
    EXPECT_FLOAT_EQ(layer0->pNode[1].x, 10.0f);
    EXPECT_FLOAT_EQ(layer0->pNode[1].y, 0.0f);
    // Segment ends are node indices, not coordinates, so 0 and 1 are the nodes made by the first
    // and the second click.
    EXPECT_EQ(layer0->pVector[0].a, 0);
    EXPECT_EQ(layer0->pVector[0].b, 1);
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 0);
}

TEST_F(SegmentToolTest, EscapeAfterThreeSegmentsRestoresTheLayerAndLeavesNoRedo)
{
    // One node exists before the tool starts. Abandoning must bring back this exact state, which
    // an emptied layer would not match.
    AddNode(layer0, -5, -5);
    Reproject();
    const std::vector<unsigned char> before = Snapshot(layer0);
    Command(CMD_SEGMENT_CREATE);
    // Six clicks make three separate segments: the tool takes the points in pairs and does not
    // chain them.
    Click(0, 0);
    Click(10, 0);
    Click(0, 5);
    Click(5, 5);
    Click(-3, 2);
    Click(-8, 2);
    ASSERT_EQ(layer0->iNbVector, 3);
    Command(CMD_TOOL_ABANDON);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(Snapshot(layer0), before);
    EXPECT_EQ(Undo_HistoryCount(0), 0);  // nothing to redo
    EXPECT_EQ(Undo_HistoryCount(1), 0);  // and the run's group is gone from the undo stack
}

TEST_F(SegmentToolTest, OneShotMakesOneSegmentAndEnds)
{
    // With one-shot on, the second click ends the tool by itself; no CMD_TOOL_END is sent here.
    bInteractiveShot = 1;
    Command(CMD_SEGMENT_CREATE);
    Click(0, 0);
    Click(10, 0);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(layer0->iNbVector, 1);
    // Without one-shot the tool asks for the next segment.
    bInteractiveShot = 0;
    Command(CMD_SEGMENT_CREATE);
    Click(0, 5);
    Click(10, 5);
    EXPECT_EQ(bToolRunning, 1);
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 1);
    // The segment of the one-shot run is still there, so the second run brings the count to two.
    EXPECT_EQ(layer0->iNbVector, 2);
}

TEST_F(SegmentToolTest, ReverseNotationJoinsTheOlderClickToTheNewerAndEnds)
{
    AddNode(layer0, 0, 0);
    AddNode(layer0, 10, 0);
    AddNode(layer0, 0, 10);
    Reproject();
    // In this mode the points are clicked first and the command comes last, so the command finds
    // its two points already given and ends at once.
    bPolishMode = 1;
    Click(0, 10);  // node 2, the older click
    Click(10, 0);  // node 1, the newer click
    // The selection is emptied before the command, so the two ends have to come from the
    // remembered clicks and not from selected nodes.
    Selection_Free(nullptr);
    Command(CMD_SEGMENT_CREATE);
    EXPECT_EQ(bToolRunning, 0);
    ASSERT_EQ(layer0->iNbVector, 1);
    // The clicks went to node 2 and then node 1, yet the segment is stored with a = 1 and b = 2.
    // Code that reads a and b cannot take them for the click order.
    EXPECT_EQ(layer0->pVector[0].a, 1);
    EXPECT_EQ(layer0->pVector[0].b, 2);
    // Both clicks landed on existing nodes, so none is added.
    EXPECT_EQ(layer0->iNbNode, 3);
}

TEST_F(SegmentToolTest, HalfConstructionLineTakesItsRayFromTheClickOrder)
{
    // Node i lies at (2i, i % 2), a zigzag without coinciding points: node 3 is at (6, 1) and node
    // 7 at (14, 1).
    for (int i = 0; i < 8; ++i)
        AddNode(layer0, static_cast<float>(i * 2), static_cast<float>(i % 2));
    Reproject();
    // The same two nodes are clicked in both orders. Going from 7 to 3 must set VECTOR_RAY_A
    // alone, and going from 3 to 7 VECTOR_RAY_B alone.
    struct Case {
        int from, to;
        uint32_t flags;
    } cases[] = {{7, 3, VECTOR_RAY_A}, {3, 7, VECTOR_RAY_B}};
    for (const Case& c : cases) {
        // The line of the previous case has to go first. A segment between the same nodes would
        // otherwise still be there, and the count of one below would prove nothing about this
        // case.
        while (layer0->iNbVector)
            Vector_DeleteAt(layer0, 0);
        bInteractiveShot = 1;
        Command(CMD_CONSTRUCTION_HALF_LINE);
        Click(layer0->pNode[c.from].x, layer0->pNode[c.from].y);
        Click(layer0->pNode[c.to].x, layer0->pNode[c.to].y);
        ASSERT_EQ(layer0->iNbVector, 1) << c.from << "->" << c.to;
        EXPECT_EQ(layer0->pVector[0].uFlags & (VECTOR_RAY_A | VECTOR_RAY_B), c.flags) << c.from << "->" << c.to;
    }
    while (layer0->iNbVector)
        Vector_DeleteAt(layer0, 0);
    Command(CMD_CONSTRUCTION_LINE);
    Click(layer0->pNode[1].x, layer0->pNode[1].y);
    Click(layer0->pNode[5].x, layer0->pNode[5].y);
    ASSERT_EQ(layer0->iNbVector, 1);
    // A full construction line runs on past both ends, so both ray flags are set whatever the
    // click order.
    EXPECT_EQ(layer0->pVector[0].uFlags & (VECTOR_RAY_A | VECTOR_RAY_B), uint32_t(VECTOR_RAY_A | VECTOR_RAY_B));
}

TEST_F(SegmentToolTest, ClickingTwoNodesReusesTheirSegmentAndSelectsBoth)
{
    AddNode(layer0, 0, 0);
    AddNode(layer0, 10, 0);
    // The segment between the two nodes exists before the tool runs. Clicking its ends must find
    // it again and leave the count at one.
    ASSERT_GE(Vector_Add(layer0, 0, 1, 0, nullptr, 1, 0), 0);
    Reproject();
    Command(CMD_SEGMENT_CREATE);
    Click(0, 0);
    Click(10, 0);
    EXPECT_EQ(layer0->iNbNode, 2);
    EXPECT_EQ(layer0->iNbVector, 1);
    EXPECT_EQ(layer0->iNbSelection, 2);
}

TEST_F(SegmentToolTest, DivisionInFourEqualPartsInsertsThreeNodesInOrderIntoTheFacet)
{
    AddNode(layer0, 0, 0);
    AddNode(layer0, 8, 0);
    AddNode(layer0, 8, 8);
    AddNode(layer0, 0, 8);
    // The remainder closes the ring: the segments are 0-1, 1-2, 2-3 and 3-0.
    for (int i = 0; i < 4; ++i)
        ASSERT_GE(Vector_Add(layer0, i, (i + 1) % 4, 0, nullptr, 1, 0), 0);
    ASSERT_TRUE(Facet_Add(layer0, 0, 0, 4, 0, 1, 2, 3, nullptr, 0, 0));
    Reproject();
    // Four parts need three inner nodes. On the side from (0, 0) to (8, 0) each part is 2 long, so
    // the new nodes fall at x = 2, 4 and 6 and take the indices 4, 5 and 6 after the four corners.
    iTronconNbPart = 4;
    iTronconMode = 1;
    bTronconInsertNodes = 1;
    bInteractiveShot = 1;
    Command(CMD_SEGMENT_SECTIONS);
    ASSERT_EQ(bFlag[XMODE_WAIT_SEGMENT], 1);
    Click(0, 0);  // the first end of the segment
    Click(8, 0);  // its second end
    EXPECT_EQ(bToolRunning, 0);
    ASSERT_EQ(layer0->iNbNode, 7);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(layer0->pNode[4 + k].x, 2.0f * static_cast<float>(k + 1));
    const Facet& f = layer0->pFacet[0];
    ASSERT_EQ(Facet_GetNbNode(&f), 7);
    // A facet's node reference carries other bits beside the index, so it is masked before it is
    // compared.
    const int32_t* refs = Facet_GetNodesConst(&f);
    // The new nodes belong between 0 and 1, in the direction the facet runs along that side. In
    // any other order its outline would cross itself or double back.
    const int expected[7] = {0, 4, 5, 6, 1, 2, 3};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(static_cast<int>(refs[i] & FACET_NODE_MASK), expected[i]) << i;
    // The old segment is gone, the chain joins the ends through the new nodes.
    EXPECT_LT(Vector_Find(layer0, 0, 1), 0);
    // Node 4 is next to end 0 and node 6 next to end 1, so the new indices rise along the divided
    // segment.
    EXPECT_GE(Vector_Find(layer0, 0, 4), 0);
    EXPECT_GE(Vector_Find(layer0, 6, 1), 0);
}

TEST_F(SegmentToolTest, RectangleByDiagonalInTopViewWithoutPlaneBeeps)
{
    // A perspective view without a grid plane has nowhere to put the corners.
    iLastShow = VIEW_PERSPECTIVE;
    iCurGrid = 3;
    pPickPoint = nullptr;
    // The points are handed to the tool directly, without a command or clicks, so the running flag
    // and the undo mask are set by hand before they are added.
    ClickPoint a{}, b{};
    a.x = 1, b.x = 4, b.y = 3;
    bToolRunning = 1;
    iToolUndoMask = UNDO_ALL_BUT_COTATIONS;
    ASSERT_TRUE(Interactive_AddPoint(&a));
    ASSERT_TRUE(Interactive_AddPoint(&b));
    // The beep counter is compared with its value just before the call, so earlier beeps do not
    // matter.
    const int beeps = Headless_BeepCount();
    // The function returns 1 even though it makes nothing. The refusal shows only in the beep and
    // in the node count that stays at zero.
    EXPECT_EQ(Interactive_CreateRectangleByDiagonal(nullptr), 1);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(layer0->iNbNode, 0);
    // No tool was started by a command, so nothing else would clear the flag here.
    bToolRunning = 0;
}

TEST_F(SegmentToolTest, ClickInEmptySpaceForAStepThatNeedsANodeBeepsAndKeepsWaiting)
{
    AddNode(layer0, 0, 0);
    AddNode(layer0, 10, 0);
    Reproject();
    Command(CMD_SEGMENT_DELETE);  // the first end of a segment must be a node of the current layer
    ASSERT_EQ(bFlag[XMODE_WAIT_SEGMENT], 1);
    const int beeps = Headless_BeepCount();
    // The point (3, 3) is well away from both nodes, at (0, 0) and (10, 0), so the click has no
    // node to offer.
    Click(3, 3);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(bFlag[XMODE_WAIT_SEGMENT], 1);
    // The refused click is not kept as a point. The step can be answered again as if nothing had
    // been clicked.
    EXPECT_EQ(iNbPickPoint, 0);
    EXPECT_EQ(bToolRunning, 1);
}

}  // namespace
