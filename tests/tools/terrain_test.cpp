// Draping over a terrain (thermoforming and altimetric mapping) and the
// division of polylines into equal parts.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/layer.h"
#include "model/object.h"
#include "model/undo.h"

#include "tools/polysubdiv.h"
#include "tools/thermoform.h"

#include "shell/prefs.h"

#include "tests/model/dialog_script.h"
#include "tests/support/handler_fixture.h"

namespace {

using coretest::DialogScript;
using vtest::HandlerTest;

class TerrainTest : public HandlerTest {
  protected:
    // These settings are global and the dialogs write to them, so each test sets the ones it
    // depends on. Triangles are switched off to get quads by default.
    void SetUp() override
    {
        HandlerTest::SetUp();
        bToolRunning = 0;
        flThermoformElasticity = 1.0f;
        iThermoformStepX = iThermoformStepY = 50;
        bTriangulatedFacets = 0;
        bPolySplitInsertNodes = 1;
    }
    void TearDown() override
    {
        // The triangle setting goes back to 1, so tests outside this class do not inherit the
        // quads.
        bTriangulatedFacets = 1;
        HandlerTest::TearDown();
    }
    // OK in the thermoforming dialog after typing the steps and the tension.
    int Thermoform(const char* stepsX, const char* stepsY, const char* tension, const char* layer = nullptr)
    {
        DialogScript script;
        script.steps = {[&](HWND dlg) {
            SetDlgItemText(dlg, 304, stepsX);
            SetDlgItemText(dlg, 305, stepsY);
            SetDlgItemText(dlg, 306, tension);
            // Without a layer argument the field keeps what the dialog proposes. The text is in
            // place before OK is posted, because OK reads the fields.
            if (layer)
                SetDlgItemText(dlg, 307, layer);
            // OK is posted and not sent, so this step returns before the dialog closes.
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        }};
        // The argument 1 asks for thermoforming, which makes a new grid; the mapping test passes
        // 0.
        return script.Run([] { return Polygon_Thermoform(1); });
    }
    std::string ObjectName(const Layer* layer, int k) { return std::string(layer->pObject[k].szName).substr(0, 4); }
};

TEST_F(TerrainTest, InterpolatedHeights)
{
    NewNode(-1, 0, 0);
    NewNode(1, 0, 10);
    // One work entry for each of the two terrain nodes.
    std::vector<double> work(2);
    // Equal distances give the mean, whatever the tension.
    for (float tension : {0.5f, 1.0f, 3.0f, 200.0f})
        EXPECT_NEAR(Polygon_InterpolateHeight(0, 5, 99, tension, layer0, work.data()), 5.0, 1e-9) << tension;
    // Over a terrain node: its height exactly.
    EXPECT_EQ(Polygon_InterpolateHeight(1, 0, 99, 1, layer0, work.data()), 10.0);
    // Very near one node with a high tension the weights stay finite.
    const double h = Polygon_InterpolateHeight(1 + 1e-6f, 0, 0, 300, layer0, work.data());
    // A plain inverse power with a distance near 1e-6 and an exponent of 300 would be around
    // 1e1800, far beyond a double.
    EXPECT_TRUE(std::isfinite(h));
    EXPECT_NEAR(h, 10.0, 1e-6);
}

TEST_F(TerrainTest, ThermoformingTwoByThreeMakesTwelveNodesAndSixQuads)
{
    // Four corners of a 4 by 6 area, each with its own height, so a mix-up between corners would
    // show.
    NewNode(0, 0, 0);
    NewNode(4, 0, 2);
    NewNode(4, 6, 4);
    NewNode(0, 6, 6);
    ASSERT_EQ(Thermoform("2", "3", "1"), 1);
    Layer* made = Layer_GetPtr(1);
    ASSERT_NE(made, nullptr);
    // Two steps by three give 3 * 4 = 12 grid nodes and 2 * 3 = 6 cells.
    EXPECT_EQ(made->iNbNode, 12);
    EXPECT_EQ(made->iNbFacet, 6);
    // Three lines along y with three segments each, and four lines along x with two each, make 17.
    // Segments shared by neighbouring cells count once.
    EXPECT_EQ(made->iNbVector, 3 * 3 + 2 * 4);
    // Grid nodes over the terrain's corners take their heights.
    for (int i = 0; i < made->iNbNode; ++i) {
        const Node& n = made->pNode[i];
        if (n.x == 4.0f && n.y == 6.0f) {
            EXPECT_FLOAT_EQ(n.z, 4.0f);
        }
        EXPECT_TRUE(std::isfinite(n.z));
    }
    // Triangles when asked: twice the facets.
    bTriangulatedFacets = 1;
    // The second run goes to a layer of its own, so its 12 triangles are not added to the six
    // quads of the first.
    ASSERT_EQ(Thermoform("2", "3", "1", "2"), 1);
    EXPECT_EQ(Layer_GetPtr(2)->iNbFacet, 12);
}

TEST_F(TerrainTest, ThermoformingIntoALayerWithNodesKeepsThem)
{
    NewNode(0, 0, 0);
    NewNode(4, 4, 8);
    Layer* existing = Layer_Create(5, 0);
    Node_Add(existing, 1, 1, -3, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // The terrain is read from the current layer, so that has to be layer0 again before the dialog
    // runs, and not the layer that receives the grid.
    Layer_ChangeCur(layer0, 0);
    ASSERT_EQ(Thermoform("1", "1", "1", "5"), 1);
    // One step each way makes four nodes. They come after the old node, which keeps index 0 and
    // its height.
    EXPECT_EQ(existing->iNbNode, 1 + 4);
    EXPECT_FLOAT_EQ(existing->pNode[0].z, -3.0f);
}

TEST_F(TerrainTest, ATensionOfZeroOrBelowIsRefusedByTheDialog)
{
    NewNode(0, 0, 0);
    NewNode(4, 4, 8);
    DialogScript script;
    // The two refused OKs are sent and not posted, so each is dealt with before the next text is
    // typed. The dialog has to stay open through both, and then Cancel closes it.
    script.steps = {[](HWND dlg) {
        SetDlgItemText(dlg, 306, "0");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
        SetDlgItemText(dlg, 306, "-1");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(script.Run([] { return Polygon_Thermoform(1); }), 0);
    // A refusal followed by Cancel leaves no trace: no layer is made and the stored tension is
    // still 1.
    EXPECT_EQ(Layer_GetPtr(1), nullptr);
    EXPECT_FLOAT_EQ(flThermoformElasticity, 1.0f);
}

TEST_F(TerrainTest, MappingInATopViewChangesOnlyHeights)
{
    NewNode(-1, 0, 0);
    NewNode(1, 0, 10);
    Layer* mapped = Layer_Create(3, 0);
    // This node is equally far from both terrain nodes, so its height becomes the mean of 0 and
    // 10. The next one lies exactly over the second terrain node and takes its 10.
    Node_Add(mapped, 0, 7, 50, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(mapped, 1, 0, 50, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Layer_ChangeCur(layer0, 0);
    DialogScript script;
    script.steps = {[](HWND dlg) {
        SetDlgItemText(dlg, 1039, "3");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    ASSERT_EQ(script.Run([] { return Polygon_Thermoform(0); }), 1);
    // x and y stay as they were, since in a top view only z is replaced.
    EXPECT_FLOAT_EQ(mapped->pNode[0].x, 0.0f);
    EXPECT_FLOAT_EQ(mapped->pNode[0].y, 7.0f);
    EXPECT_NEAR(mapped->pNode[0].z, 5.0f, 1e-5);
    EXPECT_FLOAT_EQ(mapped->pNode[1].z, 10.0f);
    Undo_UndoGroup(0);
    // The layer is looked up again after the undo instead of going through the earlier pointer.
    EXPECT_FLOAT_EQ(Layer_GetPtr(3)->pNode[0].z, 50.0f);
}

class PolySplitTest : public HandlerTest {
  protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        bPolySplitInsertNodes = 1;
    }
    // An open polyline through the points (x on the x axis).
    void Polyline(const std::vector<float>& xs)
    {
        for (float x : xs)
            NewNode(x, 0.0f);
        // The segments use indices counted from 0, so the layer has to be empty when the polyline
        // is made.
        for (size_t i = 1; i < xs.size(); ++i)
            Vector_Add(layer0, int(i) - 1, int(i), 0, nullptr, 1, 0);
    }
    // Returns the first object whose name starts with the prefix, or null. The pointer leads into
    // the layer's object table, so it is good only until that table changes.
    const Object* Find(const char* prefix)
    {
        for (int k = 0; k < layer0->iNbObject; ++k)
            if (std::string(layer0->pObject[k].szName).rfind(prefix, 0) == 0)
                return &layer0->pObject[k];
        return nullptr;
    }
    std::vector<float> DivisionXs()
    {
        std::vector<float> out;
        const Object* equi = Find("EQUI");
        // Without a division object the loop does not start and the list stays empty, which then
        // fails the comparison in the test.
        for (int k = 0; equi && k < equi->iNbNode; ++k)
            out.push_back(layer0->pNode[equi->pNode[k]].x);
        return out;
    }
};

TEST_F(PolySplitTest, ByCountAndByLengthOnAnOpenPolyline)
{
    // On a length of 10, four parts are 2.5 each, and 5 is already a node, so only 2.5 and 7.5 are
    // new. Steps of 3 stop at 9 with 1 left over; 6 is already there, so 3 and 9 are new.
    struct Case {
        bool byLength;
        float value;
        std::vector<float> division;
        int nodes;  // the polyline's four and the new ones
    } cases[] = {
        {false, 4, {0, 2.5f, 5, 7.5f, 10}, 4 + 2},  // 5 lies on a node of the polyline
        {true, 3, {0, 3, 6, 9}, 4 + 2},             // and so does 6
    };
    for (const Case& c : cases) {
        // Every case starts on a fresh layer table. The old layer0 pointer dies with the freed
        // table, so it has to be assigned again.
        Layer_FreeTable();
        Layer_InitTable();
        layer0 = Layer_Create(0, 0);
        layer0->uFlags |= LAYER_SHOWN;
        Layer_ChangeCur(layer0, 0);
        Polyline({0, 5, 6, 10});
        const int done =
            c.byLength ? PolySplit_ByLength(layer0, 0, c.value) : PolySplit_ByCount(layer0, 0, int(c.value));
        ASSERT_EQ(done, 1);
        EXPECT_EQ(DivisionXs(), c.division);
        EXPECT_EQ(layer0->iNbNode, c.nodes);
        // With insertion the chain runs through every node, in order, to the end.
        const Object* pgn = Find("PGN");
        ASSERT_NE(pgn, nullptr);
        EXPECT_EQ(pgn->iNbNode, c.nodes);
        // An open chain has one segment fewer than nodes, here five for six.
        EXPECT_EQ(layer0->iNbVector, c.nodes - 1);
        for (int i = 0; i < layer0->iNbVector; ++i) {
            const Vector& v = layer0->pVector[i];
            // The widest gap allowed is 3, from the division by length. A chain that skipped a
            // node or joined them out of order would in general have a longer segment.
            EXPECT_LE(std::fabs(layer0->pNode[v.a].x - layer0->pNode[v.b].x), 3.0f + 1e-5f);
        }
    }
}

TEST_F(PolySplitTest, AClosedSquareByFourGivesItsCorners)
{
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& c : corners)
        NewNode(c[0], c[1]);
    for (int i = 0; i < 4; ++i)
        Vector_Add(layer0, i, (i + 1) % 4, 0, nullptr, 1, 0);
    // The outline is 4 long, so four equal parts end exactly on the corners. No node is added and
    // the segments stay as they were.
    ASSERT_EQ(PolySplit_ByCount(layer0, 0, 4), 1);
    EXPECT_EQ(layer0->iNbNode, 4);
    const Object* equi = Find("EQUI");
    ASSERT_NE(equi, nullptr);
    // On a closed line the end falls on the start and is not listed twice: four parts give four
    // nodes, where the open line gave five.
    EXPECT_EQ(equi->iNbNode, 4);
    EXPECT_EQ(layer0->iNbVector, 4);
}

TEST_F(PolySplitTest, RefusedLengthsChangeNothing)
{
    Polyline({0, 5, 10});
    // The line is 10 long, and a length equal to the whole is refused as well, since it would
    // divide nothing. A length of 1e-9 would ask for about ten billion parts.
    for (float length : {10.0f, 12.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e-9f})
        EXPECT_EQ(PolySplit_ByLength(layer0, 0, length), 0) << length;
    EXPECT_EQ(PolySplit_ByCount(layer0, 0, 0), 0);
    EXPECT_EQ(layer0->iNbNode, 3);
    EXPECT_EQ(layer0->iNbVector, 2);
    EXPECT_EQ(layer0->iNbObject, 0);
    // A node without segment: nothing to trace.
    NewNode(20, 20);
    // Index 3 is the lone node just added, after the polyline's three.
    EXPECT_EQ(PolySplit_ByCount(layer0, 3, 2), 0);
}

TEST_F(PolySplitTest, SettingsDialogStoresItsFields)
{
    // The starting values all differ from what the script enters, so every one of the four fields
    // has to be stored for the test to pass.
    int insert = 1, byLength = 0, count = 2;
    float length = 1.0f;
    DialogScript script;
    script.steps = {[](HWND dlg) {
        SetDlgItemText(dlg, 302, "7");
        SetDlgItemText(dlg, 303, "2.5");
        CheckDlgButton(dlg, 304, BST_UNCHECKED);
        // The two radio buttons are 300 and 301. Choosing 301 is what comes back as byLength = 1.
        CheckRadioButton(dlg, 300, 301, 301);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    ASSERT_EQ(script.Run([&] { return PolySplit_EditSettings(&insert, &byLength, &count, &length); }), IDOK);
    EXPECT_EQ(count, 7);
    EXPECT_FLOAT_EQ(length, 2.5f);
    EXPECT_EQ(insert, 0);
    EXPECT_EQ(byLength, 1);
}

}  // namespace
