// Joint matching while an object is dragged: the pair of joints the drag
// snaps to, and the cycling through other pairs.
#include <cstring>

#include "model/alloc.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/object.h"
#include "model/selection.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/pick.h"
#include "views/xor.h"

#include "tests/support/tool_fixture.h"

namespace {

using vtest::ToolTest;

class JointTest : public ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // Two squares of four nodes each; every node of a square can carry a joint.
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < 4; ++i)
                Node_Add(layer0, 10.0f * s + (i & 1), static_cast<float>(i >> 1), 0, NODE_NONE, NODE_NONE, NODE_NONE,
                         NODE_NONE, 0);
        for (int s = 0; s < 2; ++s) {
            int32_t* nodes = nullptr;
            ASSERT_TRUE(ALLOCPTR(&nodes, 0, 4 * static_cast<int>(sizeof(int32_t))));
            for (int i = 0; i < 4; ++i)
                nodes[i] = 4 * s + i;
            ASSERT_NE(Object_Add(layer0, s ? "B#001" : "A#001", nodes, 4, 0, 1), nullptr);
        }
        Model_Calcul(5, &rectDrawWin);
        sMatchSystem.bMatchJoint = 1;
        bToolRunning = 1;
    }
    void TearDown() override
    {
        bToolRunning = 0;
        ToolTest::TearDown();
    }
    // A joint named `name` with its origin at node `a` of object `o`.
    void AddJoint(int o, const char* name, int a)
    {
        Object& obj = layer0->pObject[o];
        const int base = 4 * o;
        ASSERT_TRUE(ALLOCPTR(&obj.pLiaison, obj.iNbLiaison * static_cast<int>(sizeof(Liaison)),
                             (obj.iNbLiaison + 1) * static_cast<int>(sizeof(Liaison))));
        Liaison& j = obj.pLiaison[obj.iNbLiaison++];
        j.iSize = 60;
        std::snprintf(j.szName, sizeof j.szName, "%s", name);
        j.iNode[0] = a;
        j.iNode[1] = base + ((a - base + 1) % 4);
        j.iNode[2] = base + ((a - base + 2) % 4);
    }
    // Drags object A by its node `grabbed` over node `hovered` of B.
    void Drag(int grabbed, int hovered)
    {
        Selection_Free(nullptr);
        for (int i = 0; i < 4; ++i)
            Selection_AddNode(layer0, i, 0, 0, 1);
        Interactive_TruncatePoints(0);
        ClickPoint p;
        ClickPoint_FromNode(&p, layer0, grabbed);
        Interactive_AddPoint(&p);
        ClickPoint_FromNode(&pickCur, layer0, hovered);
    }
    int Find(int command)
    {
        float f[6][3];
        const int r = Draw_FindMatchingJoint(&pickCur, command, f[0], f[1], f[2], f[3], f[4], f[5]);
        std::memcpy(source, f[0], sizeof source);
        std::memcpy(target, f[3], sizeof target);
        return r;
    }
    float source[3] = {}, target[3] = {};
};

TEST_F(JointTest, TheDragSnapsTheGrabbedJointOntoTheNearestJointUnderTheCursor)
{
    AddJoint(0, "male", 1);
    AddJoint(1, "female", 6);
    AddJoint(1, "other", 4);
    Drag(1, 7);
    ASSERT_EQ(Find(0), 1);
    EXPECT_EQ(iAnchorMatch, 1);
    EXPECT_FLOAT_EQ(source[0], layer0->pNode[1].x);
    EXPECT_FLOAT_EQ(target[0], layer0->pNode[6].x);  // node 6 lies nearer node 7 than node 4
    EXPECT_FLOAT_EQ(target[1], layer0->pNode[6].y);
}

TEST_F(JointTest, NothingSnapsWithMatchingOffOrWithoutAJointAtTheGrabbedNode)
{
    AddJoint(0, "male", 1);
    AddJoint(1, "female", 6);
    Drag(2, 7);
    EXPECT_EQ(Find(0), 0);  // A has no joint at node 2
    EXPECT_EQ(Find(1), 0);  // nothing to confirm
    Drag(1, 7);
    sMatchSystem.bMatchJoint = 0;
    EXPECT_EQ(Find(0), 0);
    EXPECT_EQ(iAnchorMatch, 0);
}

TEST_F(JointTest, CyclingOnlyPairsJointsOfDifferentNames)
{
    AddJoint(0, "same", 0);
    AddJoint(0, "male", 1);
    AddJoint(1, "same", 5);
    Drag(2, 5);
    // From the start: target "same" of B with source "same" is skipped.
    ASSERT_EQ(Find(569), 1);
    EXPECT_FLOAT_EQ(source[0], layer0->pNode[1].x);  // "male"
    EXPECT_FLOAT_EQ(target[0], layer0->pNode[5].x);
    ASSERT_EQ(Find(569), 1);
    EXPECT_FLOAT_EQ(source[0], layer0->pNode[1].x);  // the only other pair is the same one
}

}  // namespace
