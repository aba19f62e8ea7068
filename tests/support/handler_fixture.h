// Tool handlers called on picked points given directly, over the tool
// tests' drawing window in a top view of layer 0.
#pragma once

#include <cmath>

#include "model/modelview.h"
#include "model/vector.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"

#include "tools/interactive.h"

#include "tests/support/tool_fixture.h"

namespace vtest {

// Feeds a tool handler its input without mouse events, inside a tool run that SetUp opens with a
// fresh undo state and TearDown closes before the base cleans up. Tests create nodes, queue picks
// through Interactive_AddPoint, then check the result by links or positions. Node numbers are
// indexes into layer 0.
class HandlerTest : public ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        bToolRunning = 1;
        iToolUndoMask = -1;
        iToolUndoCount = 0;
    }
    void TearDown() override
    {
        bToolRunning = 0;
        ToolTest::TearDown();
    }
    int NewNode(float x, float y, float z = 0.0f)
    {
        Node_Add(layer0, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Model_Calcul(5, &rectDrawWin);
        // The new node is taken to be the last one: with 3 nodes before, the count becomes 4 and
        // this gives 3.
        return layer0->iNbNode - 1;
    }
    void PickNode(int n, Layer* layer = nullptr)
    {
        ClickPoint p;
        ClickPoint_FromNode(&p, layer ? layer : layer0, n);
        // A refused pick ends only this helper, not the calling test.
        ASSERT_TRUE(Interactive_AddPoint(&p));
    }
    void PickFree(float x, float y, float z = 0.0f)
    {
        ClickPoint p{};
        p.x = x, p.y = y, p.z = z;
        p.iHitKind = HIT_FREE;
        ASSERT_TRUE(Interactive_AddPoint(&p));
    }
    bool Joined(int a, int b) { return Vector_Find(layer0, a, b) >= 0; }
    int NodeAt(float x, float y, float z = 0.0f, float tolerance = 1e-4f)
    {
        for (int i = 0; i < layer0->iNbNode; ++i) {
            const Node& n = layer0->pNode[i];
            // The bounds are strict, and the lowest matching index wins.
            if (std::fabs(n.x - x) < tolerance && std::fabs(n.y - y) < tolerance && std::fabs(n.z - z) < tolerance)
                return i;
        }
        return -1;
    }
};

}  // namespace vtest
