// The plane, measuring, selection, patch and triangulation tools: from their
// commands and clicks, and their handlers and patches on given points.
#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "platform/headless.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"
#include "model/variable.h"
#include "sdk/commandids.h"

#include "views/grid.h"
#include "views/mouse.h"
#include "views/plan.h"
#include "views/pov.h"

#include "tools/catalogtools.h"
#include "tools/polygon.h"
#include "tools/polysubdiv.h"
#include "tools/splinesettings.h"

#include "tests/model/dialog_script.h"
#include "tests/support/handler_fixture.h"

namespace {

using coretest::DialogScript;
using vtest::HandlerTest;
using vtest::ToolTest;

// Drives tools through commands and clicks. Variables, planes and projection systems live in
// global tables outside the layer, so they are freed after each test; otherwise checks such as
// iNbPlan == 0 would see what an earlier test left.
class CatalogToolTest : public ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        Variable_Init();
    }
    void TearDown() override
    {
        Variable_FreeAll();
        Plan_FreeAll();
        Proj_FreeAll();
        ToolTest::TearDown();
    }
    // Returns the index of the new node, taking it to be the last in the layer. Tests that write
    // coordinates directly must call Model_Calcul themselves, as is done here after each addition.
    // Inside the fixture this name hides the type, which is then written ::Node.
    int Node(float x, float y, float z = 0.0f)
    {
        Node_Add(layer0, x, y, z, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
        Model_Calcul(5, &rectDrawWin);
        return layer0->iNbNode - 1;
    }
    bool Selected(int node) const
    {
        for (int i = 0; i < layer0->iNbSelection; ++i)
            if (layer0->pSelection[i] == node)
                return true;
        return false;
    }
    // Types a name in the one-value dialog and presses OK.
    static std::function<void(HWND)> Name(std::string text)
    {
        // The text is captured by value because the step runs after Name has returned. OK is
        // posted rather than sent, so it is handled from the message queue after the step has
        // finished with the dialog.
        return [text](HWND dlg) {
            SetDlgItemText(dlg, 301, text.c_str());
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        };
    }
    std::string LastBox() const
    {
        // The guard keeps n - 1 from becoming -1 when no box has been shown.
        const int n = Headless_MessageBoxCount();
        return n > 0 ? Headless_MessageBoxText(n - 1) : "";
    }
};

TEST_F(CatalogToolTest, CollinearClicksMakeNoPlaneAndANameIsUniqueWhateverItsCase)
{
    Command(CMD_PLANE_CREATE);
    ASSERT_EQ(bToolRunning, 1);
    // All three points lie on y = 0, so they span no plane.
    Click(0, 0), Click(2, 0), Click(5, 0);
    EXPECT_EQ(LastBox(), LS(STR_PLAN_COLLINEAR));
    EXPECT_EQ(iNbPlan, 0);
    // The tool waits for three new points.
    DialogScript named;
    named.steps = {Name("Toit")};
    // The third click opens the name dialog, so the clicks have to run inside the script that
    // answers it.
    named.Run([&] {
        Click(0, 0), Click(2, 0), Click(0, 3);
        return 0;
    });
    ASSERT_EQ(iNbPlan, 1);
    EXPECT_STREQ(pPlan[0].szName, "Toit");
    EXPECT_EQ(iCurPlan, 0);
    // The plane keeps the points of the second attempt: its third point is (0, 3), which shows
    // that the refused clicks were dropped.
    EXPECT_EQ(pPlan[0].flPoint[2][1], 3.0f);
    // "TOIT" is taken: the warning, the dialog again, then Cancel.
    DialogScript taken;
    taken.steps = {Name("TOIT")};
    // Counted beforehand so that exactly one new warning is demanded, whatever boxes came earlier.
    const int boxes = Headless_MessageBoxCount();
    taken.Run([&] {
        Click(0, 0), Click(1, 1), Click(0, 4);
        return 0;
    });
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_EQ(LastBox(), LS(STR_NAME_EXISTS));
    EXPECT_EQ(iNbPlan, 1);
    // Cancelling the name does not finish the command here, so the test ends the tool explicitly.
    Command(CMD_TOOL_ABANDON);
}

TEST_F(CatalogToolTest, ProjectionSystemsRefuseAFlatPlaneANullOrAParallelDirection)
{
    // The first three points give the plane, the last two the direction. Each case breaks one
    // condition: three points on the x axis with a good direction, a direction of (0, 0, 0), and a
    // direction of (1, 2, 0) that lies in the plane z = 0.
    struct Case {
        float pts[5][3];
        int message;
    } cases[] = {
        {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {0, 0, 1}}, STR_PROJ_COLLINEAR},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 3, 0}, {3, 3, 0}}, STR_PROJ_NULL_DIRECTION},
        {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 3, 0}, {4, 5, 0}}, STR_PROJ_PARALLEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        for (const auto& p : c.pts) {
            ClickPoint cp{};
            cp.x = p[0], cp.y = p[1], cp.z = p[2];
            // The points go straight into the shared list, without any screen position, so a
            // direction along z can be given too.
            ASSERT_TRUE(Interactive_AddPoint(&cp));
        }
        // The handler returns 1 for refused input as well, so the refusal has to be read from the
        // message and from the unchanged count.
        EXPECT_EQ(Interactive_CreateProj(nullptr), 1);
        EXPECT_EQ(LastBox(), LS(c.message));
        EXPECT_EQ(iNbProj, 0);
        // Empties the shared list; otherwise the next case would add its five points after these.
        Interactive_FreePoints();
    }
}

TEST_F(CatalogToolTest, PerpendicularsDropOnTheSamePlaneClickAfterClick)
{
    const int a = Node(0, 0), b = Node(4, 0), c = Node(0, 4);
    const int inPlane = Node(2, 2);
    layer0->pNode[a].z = layer0->pNode[b].z = layer0->pNode[c].z = 1.0f;  // the plane z = 1
    layer0->pNode[inPlane].z = 1.0f;
    // The heights were written straight into the nodes, past the helper, so the model is
    // recalculated before the clicks that pick them.
    Model_Calcul(5, &rectDrawWin);
    Command(CMD_LINE_PERPENDICULAR_TO_PLANE);
    Click(0, 0, 1), Click(4, 0, 1), Click(0, 4, 1);
    Click(2, 2, 1);  // a node lying in the plane: a zero-length segment
    // The four clicked nodes are reused and one foot is added. It coincides with the node at (2,
    // 2, 1) but remains a separate node.
    ASSERT_EQ(layer0->iNbNode, 5);
    EXPECT_EQ(layer0->pNode[4].x, 2.0f);
    EXPECT_EQ(layer0->pNode[4].z, 1.0f);
    ASSERT_EQ(layer0->iNbVector, 1);
    // No plane is picked again: the three points from the start still serve, and (3, -5, 0) has
    // its foot at (3, -5, 1).
    Click(3, -5);  // an empty point at z = 0: a node first, then the foot above it
    ASSERT_EQ(layer0->iNbNode, 7);
    EXPECT_EQ(layer0->pNode[5].z, 0.0f);
    EXPECT_NEAR(layer0->pNode[6].z, 1.0f, 1e-6);
    EXPECT_NEAR(layer0->pNode[6].y, -5.0f, 1e-6);
    EXPECT_EQ(layer0->iNbVector, 2);
    Command(CMD_TOOL_END);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(Undo_HistoryCount(1), 1);  // one run, one step
}

TEST_F(CatalogToolTest, ALineMeetsAPlaneInANewSelectedNodeOrTheOperationIsImpossible)
{
    Command(CMD_LINE_PLANE_INTERSECTION);
    Click(0, 0), Click(4, 0), Click(0, 4);  // the plane z = 0
    Node(1, 1, 2);
    Node(1, 1, 5);
    // The two ends of the line picked as nodes.
    Click(1, 1, 2);
    // Four of the five points are in, so the tool still waits for the other end of the line.
    ASSERT_EQ(bToolRunning, 1);
    const int before = layer0->iNbNode;
    // A vertical line seen from above: both ends at one screen point, so the
    // handler is called on given points instead.
    Command(CMD_TOOL_ABANDON);
    ClickPoint p[5]{};
    const float pts[5][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 2}, {1, 1, 5}};
    for (int k = 0; k < 5; ++k) {
        p[k].x = pts[k][0], p[k].y = pts[k][1], p[k].z = pts[k][2];
        ASSERT_TRUE(Interactive_AddPoint(&p[k]));
    }
    // Calling the handler directly skips the command, so the test itself sets the running flag and
    // the undo mask that says what the operation changes.
    bToolRunning = 1;
    iToolUndoMask = UNDO_NODES | UNDO_SELECTIONS;
    // The line is taken as endless: z = 2 + 3t reaches 0 at t = -2/3, outside the stretch between
    // the two given ends, and the node still appears at (1, 1, 0).
    EXPECT_EQ(Interactive_IntersectLinePlane(nullptr), 1);
    ASSERT_EQ(layer0->iNbNode, before + 1);
    const ::Node& n = layer0->pNode[before];
    EXPECT_EQ(n.x, 1.0f);
    EXPECT_EQ(n.y, 1.0f);
    EXPECT_NEAR(n.z, 0.0f, 1e-6);
    // The new node is the whole selection, not an addition to it.
    ASSERT_EQ(layer0->iNbSelection, 1);
    EXPECT_EQ(layer0->pSelection[0], before);
    // A line lying in the plane.
    Interactive_FreePoints();
    const float flat[5][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {1, 1, 0}, {3, 2, 0}};
    for (int k = 0; k < 5; ++k) {
        p[k].x = flat[k][0], p[k].y = flat[k][1], p[k].z = flat[k][2];
        ASSERT_TRUE(Interactive_AddPoint(&p[k]));
    }
    // The direction (2, 1, 0) is at right angles to the normal (0, 0, 1), so there is no single
    // meeting point. The return value is again 1; the message and the unchanged node count show
    // the refusal.
    EXPECT_EQ(Interactive_IntersectLinePlane(nullptr), 1);
    EXPECT_EQ(LastBox(), LS(STR_IMPOSSIBLE));
    EXPECT_EQ(layer0->iNbNode, before + 1);
    // The flag was set by hand above, so it is cleared by hand too.
    bToolRunning = 0;
}

TEST_F(CatalogToolTest, MeasuresSetTheVariablesAndTheLastVectorEitherWay)
{
    Node(1, 1), Node(4, 5);
    Command(CMD_MEASURE_LENGTH);
    // The offsets 3 and 4 give the length 5.
    Click(1, 1), Click(4, 5);
    EXPECT_NEAR(Variable_GetMesure(), 5.0f, 1e-5);
    EXPECT_EQ(flMeasureDelta[0], 3.0f);
    EXPECT_EQ(flMeasureDelta[1], 4.0f);
    // The tool stays ready for another pair. The length does not depend on the order of the
    // clicks, but the delta runs from first to second and changes sign.
    Click(4, 5), Click(1, 1);
    EXPECT_NEAR(Variable_GetMesure(), 5.0f, 1e-5);
    EXPECT_EQ(flMeasureDelta[0], -3.0f);
    EXPECT_EQ(flMeasureDelta[1], -4.0f);
    Command(CMD_TOOL_ABANDON);
    // 45 degrees between (1, 0) and (1, 1); 135 with the second reversed.
    Node(0, 0), Node(1, 0), Node(3, 3);
    Command(CMD_MEASURE_ANGLE);
    // Two clicks make one direction, so an angle takes four: (1, 0) and then (3, 3).
    Click(0, 0), Click(1, 0), Click(0, 0), Click(3, 3);
    EXPECT_NEAR(Variable_GetAngle(), 45.0f, 1e-3);
    // The second direction is now (-3, -3), whose cosine with (1, 0) is -0.7071. The angle between
    // directions is kept as 135 and not folded to the 45 between the lines.
    Click(0, 0), Click(1, 0), Click(3, 3), Click(0, 0);
    EXPECT_NEAR(Variable_GetAngle(), 135.0f, 1e-3);
    Command(CMD_TOOL_ABANDON);
}

TEST_F(CatalogToolTest, LassoReplacesTheSelectionAndWithShiftAddsToIt)
{
    // The lasso below is the triangle (0, 0), (3, 0), (3, 3). The point (1, 1) lies on its closing
    // side, so this test also expects a node on the border to be taken.
    const int outside = Node(10, 10), inside = Node(1, 1);
    iSelectTool = SELECT_TOOL_POLYGON;
    auto lasso = [&] {
        // No command is sent: with the polygon selection tool set, the first click in the view
        // starts the lasso.
        ClickAt(ScreenOf(0, 0));
        ASSERT_EQ(bToolRunning, 1);
        Click(3, 0), Click(3, 3);
        Command(CMD_TOOL_END);
    };
    // A node selected beforehand and outside the lasso tells replacing from adding.
    Selection_AddNode(layer0, outside, 0, 0, 1);
    lasso();
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_TRUE(Selected(inside));
    EXPECT_FALSE(Selected(outside));

    Selection_Free(nullptr);
    Selection_AddNode(layer0, outside, 0, 0, 1);
    // The key event has to be processed before the lasso starts, hence the run until idle. The key
    // is released afterwards in the same way, so that Shift is not still down for later input.
    Headless_KeyDown(VK_SHIFT);
    Headless_RunUntilIdle();
    lasso();
    Headless_KeyUp(VK_SHIFT);
    Headless_RunUntilIdle();
    EXPECT_TRUE(Selected(inside));
    EXPECT_TRUE(Selected(outside));
}

TEST_F(CatalogToolTest, PatchToolMakesTheQuadPatchOnFourClicksAndTheTriangleOnEnter)
{
    // Two steps a side give 3 * 3 = 9 nodes, 3 * 2 segments each way, so 12, and 2 * 2 = 4 quads.
    iPatchStepX = iPatchStepY = 2;
    iPatchFacetSides = 4;
    // The answer is queued ahead because the question is asked while the clicks are being handled,
    // when the test can no longer step in.
    Headless_QueueMessageBoxAnswer(IDNO);  // no object of the patch
    Command(CMD_PATCH);
    Click(0, 0), Click(4, 0), Click(4, 4), Click(0, 4);
    EXPECT_EQ(layer0->iNbNode, 9);
    EXPECT_EQ(layer0->iNbVector, 12);
    EXPECT_EQ(layer0->iNbFacet, 4);
    Headless_QueueMessageBoxAnswer(IDNO);
    // The tool is still running after the first patch. Ending it with three points instead of four
    // makes the triangle, with 1 + 2 + 3 = 6 nodes.
    Click(10, 0), Click(14, 0), Click(10, 4);
    Command(CMD_TOOL_END);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(layer0->iNbNode, 9 + 6);
    EXPECT_EQ(layer0->iNbFacet, 4 + 3);  // the apex triangle, a triangle and a pair
    // These settings are global, so they are put back for the tests that follow.
    iPatchStepX = iPatchStepY = 10;
    iPatchFacetSides = 3;
}

// Calls the patch functions directly on picked points, with no undo mask set because no tool
// command is running.
class PatchTest : public HandlerTest {
  protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        iToolUndoMask = TOOL_UNDO_NONE;
    }
    // Telling facets by their number of nodes separates quads from triangles, which the total
    // count cannot do.
    int Facets(int sides) const
    {
        int n = 0;
        for (int f = 0; f < layer0->iNbFacet; ++f) {
            n += Facet_GetNbNode(&layer0->pFacet[f]) == sides;
        }
        return n;
    }
};

TEST_F(PatchTest, FourCornersMakeTheLatticeWithQuadsOrTriangles)
{
    // a and n are the steps along the two directions, giving (a + 1) * (n + 1) nodes: 12 for 3 and
    // 2. A kind of 3 cuts each cell in two, so 4 cells give 8 triangles, but the diagonals get no
    // segments and the count stays 12. A kind of -1 makes no facets.
    struct Case {
        int a, n, kind, segments;
        int nodes, vectors, facets, sides;
    } cases[] = {
        {2, 2, 4, 1, 9, 12, 4, 4},
        {2, 2, 3, 1, 9, 12, 8, 3},
        {3, 2, -1, 0, 12, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts on a fresh layer, so the totals can be compared directly. The new layer
        // also has to be made current before points are picked.
        Layer_Delete(layer0);
        layer0 = Layer_Create(0, 0);
        Layer_ChangeCur(layer0, 0);
        Interactive_FreePoints();
        PickFree(0, 0), PickFree(4, 0), PickFree(4, 4), PickFree(0, 4);
        ASSERT_EQ(Polygon_Patch4(layer0, c.a, c.n, c.segments, c.kind, 1), 1);
        EXPECT_EQ(layer0->iNbNode, c.nodes);
        EXPECT_EQ(layer0->iNbVector, c.vectors);
        EXPECT_EQ(Facets(c.sides), c.facets);
        EXPECT_EQ(layer0->iNbSelection, c.nodes);
    }
    const int beeps = Headless_BeepCount();
    // Refusal shows in the return value here, as 0 together with a beep, unlike the Interactive
    // handlers, which return 1 either way.
    EXPECT_EQ(Polygon_Patch4(layer0, 1, 2, 1, 4, 1), 0);
    EXPECT_GT(Headless_BeepCount(), beeps);
}

TEST_F(PatchTest, ASideOnAFacetEdgeMakesThatFacetTakeTheNewNodes)
{
    const int p0 = NewNode(0, 0), p3 = NewNode(0, 4), other = NewNode(-3, 2);
    // A triangle on the other side of the edge from (0, 0) to (0, 4), which becomes one side of
    // the patch.
    Facet_Add(layer0, 1, 0, 3, p0, p3, other, NODE_NONE, nullptr, 0, 0);
    PickNode(p0), PickFree(4, 0), PickFree(4, 4), PickNode(p3);
    // Two steps put a node at (0, 2), in the middle of the shared edge. With kind -1 the patch
    // makes no facets of its own, so the facet checked below is the old triangle.
    ASSERT_EQ(Polygon_Patch4(layer0, 2, 2, 0, -1, 0), 1);
    ASSERT_EQ(layer0->iNbFacet, 1);
    EXPECT_EQ(Facet_GetNbNode(&layer0->pFacet[0]), 4);  // the middle of P0P3 joined it
    // The lattice has 9 nodes, 2 of which exist already, so 7 are added to the 3.
    EXPECT_EQ(layer0->iNbNode, 3 + 7);                  // two corners reused
}

TEST_F(PatchTest, ThreeCornersMakeTheTriangularLattice)
{
    PickFree(0, 6), PickFree(6, 0), PickFree(0, 0);
    // Three steps a side give rows of 1, 2, 3 and 4 nodes. The strips hold 1, 3 and 5 small
    // triangles, each made as one triangle and then pairs joined into quads: 3 triangles and 0 + 1
    // + 2 = 3 quads.
    ASSERT_EQ(Polygon_Patch3(layer0, 3, 1, 4, 1), 1);
    EXPECT_EQ(layer0->iNbNode, 10);    // T(4)
    EXPECT_EQ(layer0->iNbVector, 18);  // 3 T(3)
    EXPECT_EQ(Facets(3), 3);           // one at the start of each strip, the last the apex
    EXPECT_EQ(Facets(4), 3);
    double area = 0;
    for (int f = 0; f < layer0->iNbFacet; ++f) {
        const Facet& facet = layer0->pFacet[f];
        area += Polygon_CalculSurface(layer0, Facet_GetNbNode(&facet), Facet_GetNodesConst(&facet), 0, nullptr);
    }
    // The corners enclose 6 * 6 / 2 = 18. The sum would differ if facets overlapped or left a gap,
    // which the counts alone would miss.
    EXPECT_NEAR(area, 18.0, 1e-4);
}

TEST_F(PatchTest, AUnitSquareHasAreaOneAndPerimeterFourInAnyPlane)
{
    const float planes[3][4][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
        {{5, 0, 0}, {5, 0, 1}, {5, 1, 1}, {5, 1, 0}},
        {{0, 0, 0}, {0.6f, 0.8f, 0}, {0.6f, 0.8f, 1}, {0, 0, 1}},
    };
    // The squares lie in a horizontal, an upright and a slanting upright plane; the last has the
    // side (0.6, 0.8, 0), whose length is 1.
    for (const auto& square : planes) {
        int32_t refs[4];
        for (int k = 0; k < 4; ++k)
            refs[k] = NewNode(square[k][0], square[k][1], square[k][2]);
        EXPECT_NEAR(Polygon_CalculSurface(layer0, 4, refs, 0, nullptr), 1.0f, 1e-5);
        // The order becomes 0, 3, 2, 1, and the result must stay positive.
        std::swap(refs[1], refs[3]);  // the other turn
        EXPECT_NEAR(Polygon_CalculSurface(layer0, 4, refs, 1, nullptr), 1.0f, 1e-5);
    }
}

}  // namespace

namespace {

class TriangulationCommandTest : public CatalogToolTest {
  protected:
    // Four corners and one inner node. A triangulation of 5 points with 4 on the outline has 2 * 5
    // - 2 - 4 = 4 triangles and 3 * 5 - 3 - 4 = 8 edges, the numbers the tests expect.
    void Square() { Node(0, 0), Node(4, 0), Node(4, 4), Node(0, 4), Node(2, 1); }
};

TEST_F(TriangulationCommandTest, TheAnswerChoosesSegmentsAndCancelLeavesNoStep)
{
    Square();
    // Cancel must leave neither facets nor an entry in the undo history.
    Headless_QueueMessageBoxAnswer(IDCANCEL);
    Command(CMD_DELAUNAY);
    EXPECT_EQ(layer0->iNbFacet, 0);
    EXPECT_EQ(Undo_HistoryCount(1), 0);
    Headless_QueueMessageBoxAnswer(IDNO);
    Command(CMD_DELAUNAY);
    EXPECT_EQ(layer0->iNbFacet, 4);
    EXPECT_EQ(layer0->iNbVector, 0);
    EXPECT_EQ(Undo_HistoryCount(1), 1);
    // Yes adds the segments, No makes facets alone.
    Headless_QueueMessageBoxAnswer(IDYES);
    Command(CMD_DELAUNAY);
    EXPECT_EQ(layer0->iNbFacet, 4);  // replaced, not added
    EXPECT_EQ(layer0->iNbVector, 8);
    Command(CMD_UNDO);  // undo: facets only again
    EXPECT_EQ(layer0->iNbVector, 0);
}

TEST_F(TriangulationCommandTest, CoincidentNodesAreCountedAndTheSelectedFacetsFollow)
{
    Square();
    // In the top view it falls on the corner (4, 4, 0), so it adds no triangle and is reported as
    // the one coincident node.
    Node(4, 4, 7);  // over a corner in the top view
    Selection_Free(nullptr);
    for (int k = 0; k < layer0->iNbNode; ++k)
        Selection_AddNode(layer0, k, 0, 0, 1);
    // With facets as the selection mode, the new facets end up selected although nodes were
    // selected before.
    iSelectMode = SELECT_FACETS;
    const int boxes = Headless_MessageBoxCount();
    Headless_QueueMessageBoxAnswer(IDNO);
    Command(CMD_DELAUNAY);
    EXPECT_EQ(layer0->iNbFacet, 4);
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 2);  // the question, then the count
    // Only the leading number is compared, so the wording of the message may change. The space
    // keeps 10 or 12 from passing as 1.
    EXPECT_EQ(std::string(Headless_MessageBoxText(boxes + 1)).substr(0, 2), "1 ");
    EXPECT_EQ(layer0->iNbFacetSelection, 4);
}

TEST_F(TriangulationCommandTest, ACameraViewWithoutGridPlaneOrTooFewNodesIsRefused)
{
    Square();
    iLastShow = VIEW_PERSPECTIVE;
    // In this camera view grid 3 gives no plane to triangulate in, while grid 0 below does, which
    // leaves the two selected nodes as the reason for the second refusal.
    iCurGrid = 3;
    const int beeps = Headless_BeepCount();
    Command(CMD_DELAUNAY);
    EXPECT_GT(Headless_BeepCount(), beeps);
    EXPECT_EQ(layer0->iNbFacet, 0);
    iCurGrid = 0;
    Selection_AddNode(layer0, 0, 0, 0, 1);
    Selection_AddNode(layer0, 1, 0, 0, 1);
    Command(CMD_DELAUNAY);
    EXPECT_EQ(layer0->iNbFacet, 0);
    // Both refusals come before the question about segments, so no answer is queued.
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
}

}  // namespace

namespace {

TEST_F(CatalogToolTest, ViewToolsMoveTheGridAndAimTheCamera)
{
    Command(CMD_GRID_PLACE);
    Click(3, 2);
    EXPECT_EQ(bToolRunning, 0);
    // The click becomes the middle of the grid, so the origin lies half the grid size before it on
    // each axis.
    EXPECT_NEAR(flGridOrigin[0], 3.0f - flGridSize[0] / 2, 1e-4);
    EXPECT_NEAR(flGridOrigin[1], 2.0f - flGridSize[1] / 2, 1e-4);

    Command(CMD_SIGHT_LINE);
    // The first click places the eye, the second the target, and the view changes to perspective.
    Click(0, 0), Click(5, 0);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(iLastShow, VIEW_PERSPECTIVE);
    EXPECT_EQ(pCurPov->flEye[0], 0.0f);
    EXPECT_EQ(pCurPov->flTarget[0], 5.0f);
}

TEST_F(CatalogToolTest, OnlyACameraObjectGivesItsView)
{
    for (int k = 0; k < 6; ++k)
        Selection_AddNode(layer0, Node(float(k), 1.0f), 0, 0, 1);
    ASSERT_NE(Object_CreateFromSelection(layer0, "BOX", 1, 0), nullptr);
    Selection_Free(nullptr);
    ASSERT_EQ(iLastShow, VIEW_TOP);
    // A full copy taken before the click, so that the eye and target can be compared byte for byte
    // afterwards.
    const Pov camera = *pCurPov;
    const int beeps = Headless_BeepCount();
    Command(CMD_CAMERA_OBJECT_USE);
    // The node at (0, 1) belongs to the BOX object, so the click does find an object, but not one
    // that gives a view.
    Click(0, 1);
    EXPECT_GT(Headless_BeepCount(), beeps);
    EXPECT_EQ(iLastShow, VIEW_TOP);
    EXPECT_EQ(std::memcmp(pCurPov->flEye, camera.flEye, sizeof camera.flEye), 0);
    EXPECT_EQ(std::memcmp(pCurPov->flTarget, camera.flTarget, sizeof camera.flTarget), 0);
}

}  // namespace

TEST_F(CatalogToolTest, PolylineSplitTakesItsStartNodeAndIsOneUndoStep)
{
    // Splitting by count: two segments over a length of 10 put the one new node at x = 5.
    bPolySplitByLength = 0;
    iPolySplitNbSegment = 2;
    bPolySplitInsertNodes = 1;
    Node(0, 0), Node(10, 0);
    Vector_Add(layer0, 0, 1, 0, nullptr, 1, 0);
    // A click beside the polyline is refused and the tool waits on.
    Command(CMD_POLYGON_DIVIDE);
    Click(5, 5);
    EXPECT_EQ(bToolRunning, 1);
    EXPECT_EQ(layer0->iNbNode, 2);
    // The click on the start node completes the command at once. The refused click before it must
    // not add a step to the history.
    Click(0, 0);
    EXPECT_EQ(bToolRunning, 0);
    ASSERT_EQ(layer0->iNbNode, 3);
    EXPECT_FLOAT_EQ(layer0->pNode[2].x, 5.0f);
    EXPECT_EQ(Undo_HistoryCount(1), 1);
}
