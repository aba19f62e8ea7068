// Curves of a layer: their samples, drawing and picking, the curves made of
// the selection, the transfers into nodes with both densities, the
// refinement tool and the curve settings dialog.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/alloc.h"
#include "model/bloc.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"
#include "sdk/commandids.h"

#include "views/drawservices.h"
#include "views/mouse.h"
#include "views/pov.h"

#include "tools/curve.h"
#include "tools/splinesettings.h"

#include "shell/main.h"

#include "tests/model/dialog_script.h"
#include "tests/support/handler_fixture.h"

namespace {

using vtest::HandlerTest;
using P = std::array<float, 3>;

// Samples a curve straight from a list of points, so that its shape can be checked without a
// layer; the CurveTest cases build the same curves as objects and come back here through
// Positions. The cast relies on std::array<float, 3> being laid out as float[3] and on the vector
// being contiguous. The default step of 0.05 gives 20 chords, 21 samples a piece. Distance and
// Nearest then compare the samples with known points or with another sampling.
std::vector<CurveSample> Samples(const std::vector<P>& pts, int kind, float step = 0.05f, int keepEnd = 0)
{
    return Curve_Sample(reinterpret_cast<const float(*)[3]>(pts.data()), int(pts.size()), kind, step, keepEnd);
}

double Distance(const float* a, const float* b)
{
    // The sum is done in double so that tolerances near 1e-6 are not lost in rounding.
    return std::sqrt(double(a[0] - b[0]) * (a[0] - b[0]) + double(a[1] - b[1]) * (a[1] - b[1]) +
                     double(a[2] - b[2]) * (a[2] - b[2]));
}

// The smallest distance from p to any sample.
double Nearest(const float* p, const std::vector<CurveSample>& samples)
{
    // Distance to the sample points, not to the chords between them, so two samplings agree only
    // where they hit the same places. Without samples the result stays huge and a "less than"
    // check fails.
    double best = std::numeric_limits<double>::max();
    for (const CurveSample& s : samples)
        best = std::min(best, Distance(p, s.p));
    return best;
}

TEST(CurveSamples, EachSegmentOrSpanGetsTwentyChordsEndingAtOne)
{
    // The number of pieces follows from the node count n: n - 2 for the open B-spline, n for the
    // closed one, (n - 1) / 3 rounded down for the Bezier. Five or six Bezier nodes therefore
    // still make one span, and the seventh completes the second.
    struct Case {
        int kind;
        std::vector<P> pts;
        int pieces;
    } cases[] = {
        {OBJECT_TYPE_SPN, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}, 2},
        {OBJECT_TYPE_SPC, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}}, 3},
        {OBJECT_TYPE_BEZ, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}}, 1},
        {OBJECT_TYPE_BEZ, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}, {6, 1, 0}}, 1},
        {OBJECT_TYPE_BEZ, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}, {6, 1, 0}, {7, 0, 0}}, 2},
    };
    for (const Case& c : cases) {
        const auto s = Samples(c.pts, c.kind);
        ASSERT_EQ(s.size(), size_t(21 * c.pieces)) << c.kind << " " << c.pts.size();
        // Each piece restarts at t = 0, so a joint is sampled twice, as the end of one piece and
        // the start of the next. Piece k occupies samples 21k to 21k + 20.
        for (int k = 0; k < c.pieces; ++k) {
            EXPECT_EQ(s[size_t(21 * k)].t, 0.0f);
            EXPECT_EQ(s[size_t(21 * k + 20)].index, k);
            EXPECT_NEAR(s[size_t(21 * k + 20)].t, 1.0f, 1e-5);
        }
    }
}

TEST(CurveSamples, EndsOfTheCurveKinds)
{
    const std::vector<P> four = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    // An open B-spline runs from its first to its last node; kept short it
    // stops at the middle of its last two nodes.
    auto s = Samples(four, OBJECT_TYPE_SPN);
    EXPECT_LT(Distance(s.front().p, four[0].data()), 1e-6);
    EXPECT_LT(Distance(s.back().p, four[3].data()), 1e-5);
    s = Samples(four, OBJECT_TYPE_SPN, 0.05f, 1);
    // The last two nodes are (3, 2) and (4, 0), so their middle is (3.5, 1).
    const P half = {3.5f, 1.0f, 0.0f};
    EXPECT_LT(Distance(s.back().p, half.data()), 1e-5);
    // Three nodes: the quadratic Bezier P0, P1, P2.
    s = Samples({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}, OBJECT_TYPE_SPN, 0.5f);
    // Step 0.5 samples t = 0, 0.5 and 1. At the middle the weights are 1/4, 1/2, 1/4: x = 0.5 * 1
    // + 0.25 * 2 = 1 and y = 0.5 * 2 = 1.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NEAR(s[1].p[0], 1.0f, 1e-6);
    EXPECT_NEAR(s[1].p[1], 1.0f, 1e-6);
    // A closed one starts and ends at the middle of its first two nodes.
    s = Samples({{0, 0, 0}, {2, 0, 0}, {1, 2, 0}}, OBJECT_TYPE_SPC);
    // The middle of (0, 0) and (2, 0). The closed curve returns to it after its third segment.
    const P start = {1, 0, 0};
    EXPECT_LT(Distance(s.front().p, start.data()), 1e-6);
    EXPECT_LT(Distance(s.back().p, start.data()), 1e-5);
}

TEST(CurveSamples, RefusedStepsAndTooFewNodesGiveNothing)
{
    const std::vector<P> four = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
    // NaN passes no ordinary comparison, so a simple check for step <= 0 would let it through;
    // 1e-9 would ask for a billion chords, and 2 is longer than the whole parameter range.
    for (float step : {0.0f, -0.05f, std::numeric_limits<float>::quiet_NaN(), 1e-9f, 2.0f})
        for (int kind : {1, 2, 3, 6, 7})
            EXPECT_TRUE(Samples(four, kind, step).empty()) << step << " " << kind;
    EXPECT_TRUE(Samples({{0, 0, 0}, {1, 1, 0}}, OBJECT_TYPE_SPN).empty());
    EXPECT_TRUE(Samples({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, OBJECT_TYPE_BEZ).empty());
    // Two nodes in the same place count as one, which leaves no interval to fit.
    EXPECT_TRUE(Samples({{1, 1, 0}, {1, 1, 0}}, OBJECT_TYPE_SPF).empty());
}

TEST(CurveSamples, AFittedSplineIgnoresARepeatedNode)
{
    const auto once = Samples({{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {6, 2, 0}}, OBJECT_TYPE_SPF);
    const auto twice = Samples({{0, 0, 0}, {2, 1, 0}, {2, 1, 0}, {4, 0, 0}, {6, 2, 0}}, OBJECT_TYPE_SPF);
    ASSERT_FALSE(once.empty());
    ASSERT_EQ(once.size(), twice.size());
    for (size_t i = 0; i < once.size(); ++i)
        EXPECT_LT(Distance(once[i].p, twice[i].p), 1e-6) << i;
    // Intervals name the list entries they start from: the repeat is skipped.
    EXPECT_EQ(twice.back().index, 3);
}

class CurveTest : public HandlerTest {
  protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        bToolRunning = 0;
        // The drawing and transfer settings are globals that the dialog and density tests change,
        // so each test starts from these values. Step 0.05 is what the expected counts of 20
        // chords rest on.
        flSplineDrawStep = flSplineTo3DStep = 0.05f;
        iPolySplitNbSegment = 2;
        flPolySplitLength = 1.0f;
        flSplinePrecision = 0.001f;
        bSplineRegularDensity = bPolySplitByLength = 0;
        bSelectInterLayer = 0;
    }
    // An object of the given type over new nodes at the points.
    int MakeCurve(const char* name, const std::vector<P>& pts, Layer* layer = nullptr)
    {
        layer = layer ? layer : layer0;
        std::vector<int32_t> list;
        for (const P& p : pts) {
            Node_Add(layer, p[0], p[1], p[2], NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
            list.push_back(layer->iNbNode - 1);
        }
        // The list is copied into memory from the model's allocator, 4 bytes an entry, and handed
        // to Object_Add; it is not freed here.
        int32_t* nodes = nullptr;
        EXPECT_TRUE(ALLOCPTR(&nodes, 0, int64_t(list.size()) * 4));
        std::copy(list.begin(), list.end(), nodes);
        // The name decides the kind: "SPN" makes a B-spline object, while "OBJ" is used below for
        // a plain one.
        EXPECT_NE(Object_Add(layer, name, nodes, int(list.size()), Object_TypeFromName(name), 0), nullptr);
        Model_Calcul(5, &rectDrawWin);
        return layer->iNbObject - 1;
    }
    std::vector<P> Positions(const Object& o, Layer* layer = nullptr)
    {
        layer = layer ? layer : layer0;
        std::vector<P> out;
        for (int i = 0; i < o.iNbNode; ++i) {
            // The object holds node indices, which are looked up in its layer; the points come out
            // in the object's order, ready for Samples.
            const Node& n = layer->pNode[o.pNode[i]];
            out.push_back({n.x, n.y, n.z});
        }
        return out;
    }
    void SelectAll()
    {
        Selection_Free(nullptr);
        for (int i = 0; i < layer0->iNbNode; ++i)
            Selection_AddNode(layer0, i, 0, 0, 0);
    }
};

TEST_F(CurveTest, TheLayerPainterDrawsItsCurves)
{
    MakeCurve("SPN", {{-4, 0, 0}, {0, 6, 0}, {4, 0, 0}});
    pCurPov->uFlags |= POV_SHOW_CURVES;
    // The layer painter is reached through this table of function pointers, so an unset entry is
    // reported here and not met as a crash in the call.
    ASSERT_NE(drawServices.curveDrawLayer, nullptr);
    HDC screen = GetDC(hwndDraw);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, rectDrawWin.right, rectDrawWin.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, rectDrawWin.right, rectDrawWin.bottom};
    // A new bitmap has no defined contents; the white ground is what the pixel checks compare
    // against.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    drawServices.curveDrawLayer(dc, layer0, 0, &rectDrawWin);
    // The top of the curve, halfway up to its middle control node, is drawn;
    // the control node itself is not on the curve.
    const POINT top = ScreenOf(0, 3), control = ScreenOf(0, 6);
    // One pixel of play up and down allows for rounding in the projection and in the line drawing.
    bool inked = false;
    for (int dy = -1; dy <= 1; ++dy)
        inked = inked || GetPixel(dc, top.x, top.y + dy) != RGB(255, 255, 255);
    EXPECT_TRUE(inked);
    EXPECT_EQ(GetPixel(dc, control.x, control.y), RGB(255, 255, 255));
    // GDI does not delete a bitmap while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(hwndDraw, screen);
}

TEST_F(CurveTest, AClickFourPixelsAwayPicksTheCurveFiveDoesNot)
{
    for (const char* name : {"SPN", "BEZ", "SPF"}) {
        // A fresh table for each kind makes the new curve object 0 again. The layer also has to be
        // shown and current before the pick.
        Layer_FreeTable();
        Layer_InitTable();
        layer0 = Layer_Create(0, 0);
        layer0->uFlags |= LAYER_SHOWN;
        Layer_ChangeCur(layer0, 0);
        // A straight curve along the screen's x axis.
        MakeCurve(name, {{-6, 0, 0}, {-2, 0, 0}, {2, 0, 0}, {6, 0, 0}});
        const POINT on = ScreenOf(0, 0);
        int slot = -1, object = -1;
        EXPECT_EQ(Curve_PickAtPoint(on.x, on.y + 4, &slot, &object), 1) << name;
        // The pick returns the layer's place in the table, not its number, hence Layer_GetIndex.
        EXPECT_EQ(slot, Layer_GetIndex(layer0));
        EXPECT_EQ(object, 0);
        EXPECT_EQ(Curve_PickAtPoint(on.x, on.y + 5, &slot, &object), 0) << name;
    }
}

TEST_F(CurveTest, ACurveOfAnotherLayerIsPickedOnlyAcrossLayers)
{
    Layer* other = Layer_Create(1, 0);
    other->uFlags |= LAYER_SHOWN;
    MakeCurve("SPN", {{-6, 0, 0}, {0, 0, 0}, {6, 0, 0}}, other);
    const POINT on = ScreenOf(0, 0);
    // With inter-layer selection off the search keeps to the current layer, which is still layer0
    // and has no curve.
    int slot, object;
    EXPECT_EQ(Curve_PickAtPoint(on.x, on.y, &slot, &object), 0);
    bSelectInterLayer = 1;
    EXPECT_EQ(Curve_PickAtPoint(on.x, on.y, &slot, &object), 1);
    EXPECT_EQ(pLayer[slot], other);
}

TEST_F(CurveTest, ClickingACurveInCurveModeSelectsIt)
{
    bToolRunning = 0;
    MakeCurve("SPN", {{-6, 0, 0}, {0, 0, 0}, {6, 0, 0}});
    iSelectMode = SELECT_CURVES;
    ClickAt(ScreenOf(3, 0));
    // A curve is selected as its nodes are.
    EXPECT_EQ(layer0->iNbSelection, 3);
}

TEST_F(CurveTest, SplineOnTheSelectionReusesAnObjectOfExactlyThoseNodes)
{
    // Node 3, added next, belongs to no object. It makes the second selection a set that no object
    // matches.
    MakeCurve("OBJ", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    Node_Add(layer0, 5, 5, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Selection_Free(nullptr);
    // Selected in reverse to show that the set of nodes is compared, not their order.
    for (int k : {2, 1, 0})
        Selection_AddNode(layer0, k, 0, 0, 0);
    Command(CMD_SPLINE_ON_SELECTION);
    ASSERT_EQ(layer0->iNbObject, 1);
    EXPECT_EQ(layer0->pObject[0].iType, OBJECT_TYPE_SPN);
    EXPECT_EQ(layer0->pObject[0].pNode[0], 0);  // its own order stays
    // Another set makes a new "SPF" object in selection order.
    Selection_Free(nullptr);
    // Nodes 3, 0 and 1 overlap the first object without being the same set, so that object keeps
    // its kind and a new one is added.
    for (int k : {3, 0, 1})
        Selection_AddNode(layer0, k, 0, 0, 0);
    Command(CMD_TENSED_SPLINE_ON_SELECTION);
    ASSERT_EQ(layer0->iNbObject, 2);
    EXPECT_EQ(layer0->pObject[1].iType, OBJECT_TYPE_SPF);
    EXPECT_EQ(layer0->pObject[1].pNode[0], 3);
}

// The kind is stored with the object: a plain object made a curve stays
// one in a document or on the clipboard, whatever its name says.
TEST_F(CurveTest, ACurveKeepsItsKindThroughTheBloc)
{
    MakeCurve("OBJ", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    SelectAll();
    Command(CMD_TENSED_SPLINE_ON_SELECTION);
    ASSERT_EQ(layer0->pObject[0].iType, OBJECT_TYPE_SPF);
    // The mark chooses the layers that go into the Bloc.
    layer0->uFlags |= LAYER_BLOC_MARK;
    void* bloc = nullptr;
    ASSERT_GT(Model_LayerToBloc(&bloc, 0, INVALID_HANDLE_VALUE, nullptr, 0), 0);
    // The table is emptied, so whatever is found afterwards can only have come from the Bloc.
    Layer_FreeTable();
    Layer_InitTable();
    BlocSource source;
    BlocSource_Init(&source);
    source.pMemory = bloc;
    ASSERT_EQ(Model_BlocToLayer(&source, nullptr, 1), 1);
    Model_FreeBloc(bloc);
    Layer* back = Layer_GetPtr(0);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->iNbObject, 1);
    EXPECT_EQ(back->pObject[0].iType, OBJECT_TYPE_SPF);
    EXPECT_EQ(back->pObject[0].iNbNode, 3);
}

TEST_F(CurveTest, BezierOnFourNodesAddsSixControlNodes)
{
    // Out of one plane, so that no three of them fit one span exactly.
    for (P p : std::vector<P>{{0, 0, 0}, {2, 3, 1}, {5, 2, -1}, {6, -1, 2}})
        NewNode(p[0], p[1], p[2]);
    // A repeat of the second node is dropped before fitting.
    Node_Add(layer0, 2, 3, 1, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // Node 4, the repeat, is selected right after node 1, whose place it shares; the two then
    // follow each other in the list to be fitted.
    Selection_Free(nullptr);
    for (int k : {0, 1, 4, 2, 3})
        Selection_AddNode(layer0, k, 0, 0, 0);
    Command(CMD_BEZIER_ON_SELECTION);
    // 4 nodes, the repeat and 2 control nodes for each of the 3 spans: 4 + 1 + 6 = 11. The repeat
    // stays in the layer but not in the curve.
    EXPECT_EQ(layer0->iNbNode, 11);
    ASSERT_EQ(layer0->iNbObject, 1);
    const Object& bez = layer0->pObject[0];
    EXPECT_STREQ(std::string(bez.szName).substr(0, 3).c_str(), "BEZ");
    // Three spans that share their ends need 3 * 3 + 1 = 10 nodes.
    ASSERT_EQ(bez.iNbNode, 10);
    // The through nodes at every third place; the curve passes through them.
    EXPECT_EQ(bez.pNode[0], 0);
    EXPECT_EQ(bez.pNode[3], 1);
    EXPECT_EQ(bez.pNode[6], 2);
    EXPECT_EQ(bez.pNode[9], 3);
    const auto s = Samples(Positions(bez), OBJECT_TYPE_BEZ);
    // This is node 2, the joint of the second and third spans. A joint is always a sample, so the
    // tolerance can be tight.
    const float through[3] = {5, 2, -1};
    EXPECT_LT(Nearest(through, s), 1e-5);
}

TEST_F(CurveTest, TransferOfAFourNodeSplineMakesFortyOneNodes)
{
    MakeCurve("SPN", {{0, 0, 0}, {2, 4, 1}, {6, 4, 2}, {8, 0, 0}});
    Selection_Free(nullptr);
    // Selecting one control node is enough to name the curve to transfer.
    Selection_AddNode(layer0, 1, 0, 0, 0);
    Command(CMD_POLYGON_ON_CURVE);
    // Two segments of 20 chords give 42 samples; the joint becomes a single node, which leaves 41
    // nodes and 40 segments.
    ASSERT_EQ(layer0->iNbNode, 4 + 41);
    EXPECT_EQ(layer0->iNbVector, 40);
    ASSERT_EQ(layer0->iNbObject, 2);
    EXPECT_EQ(layer0->pObject[1].iNbNode, 41);
    EXPECT_EQ(std::string(layer0->pObject[1].szName).substr(0, 3), "PGN");
    EXPECT_EQ(layer0->iNbSelection, 41);
    // The ends of the curve, in 3D.
    EXPECT_FLOAT_EQ(layer0->pNode[4].x, 0.0f);
    // The new nodes follow the 4 control nodes, so they run from 4 to 4 + 40 = 44.
    EXPECT_NEAR(layer0->pNode[44].x, 8.0f, 1e-5);
    EXPECT_NEAR(layer0->pNode[44].z, 0.0f, 1e-5);
    // Undone as one step.
    Undo_UndoGroup(0);
    EXPECT_EQ(layer0->iNbNode, 4);
}

TEST_F(CurveTest, FittedTransferWithAFixedStepGivesTwentyOneNodes)
{
    MakeCurve("SPF", {{0, 0, 0}, {2, 1, 0}, {4, 0, 0}, {6, 2, 0}, {8, 0, 0}});
    Selection_Free(nullptr);
    Selection_AddNode(layer0, 0, 0, 0, 0);
    Command(CMD_POLYGON_ON_CURVE);
    // Here the step divides the whole fitted curve. Twenty chords for each of its 4 intervals
    // would have made 81 nodes.
    EXPECT_EQ(layer0->iNbNode, 5 + 21);
    EXPECT_EQ(layer0->iNbVector, 20);
}

TEST_F(CurveTest, RegularDensityByCountAndByLength)
{
    // The curve is a straight line of length 10. Four portions are 2.5 long each; a portion length
    // of 3 stops at 9, and the remaining 1 gets no node.
    struct Case {
        int byLength;
        float length;
        int count;
        std::vector<float> at;  // arc lengths of the new nodes
    } cases[] = {
        {0, 1.0f, 4, {0, 2.5f, 5, 7.5f, 10}},
        {1, 3.0f, 2, {0, 3, 6, 9}},
        {1, 10.0f, 2, {}},  // not shorter than the curve: refused
        {1, 0.0f, 2, {}},   // nothing to step by
        {1, -2.0f, 2, {}},
    };
    for (const Case& c : cases) {
        Layer_FreeTable();
        Layer_InitTable();
        layer0 = Layer_Create(0, 0);
        layer0->uFlags |= LAYER_SHOWN;
        Layer_ChangeCur(layer0, 0);
        // The nodes are unevenly spaced, 4 and then 6 apart, so even results show that arc length
        // is measured and not intervals counted.
        MakeCurve("SPF", {{0, 0, 0}, {4, 0, 0}, {10, 0, 0}});
        bSplineRegularDensity = 1;
        bPolySplitByLength = c.byLength;
        flPolySplitLength = c.length;
        iPolySplitNbSegment = c.count;
        // A refused length returns 0 and must leave the layer with its 3 original nodes and no
        // segment.
        ASSERT_EQ(Curve_FittedTransfertTo3DRegular(layer0, 0, flSplinePrecision), c.at.empty() ? 0 : 1);
        ASSERT_EQ(layer0->iNbNode, 3 + int(c.at.size())) << c.length;
        for (size_t k = 0; k < c.at.size(); ++k)
            EXPECT_NEAR(layer0->pNode[3 + k].x, c.at[k], 1e-4) << c.length << " " << k;
        EXPECT_EQ(layer0->iNbVector, c.at.empty() ? 0 : int(c.at.size()) - 1);
    }
}

TEST_F(CurveTest, RegularDensityOfAClosedSplineClosesItsPolygon)
{
    MakeCurve("SCF", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    bPolySplitByLength = 0;
    iPolySplitNbSegment = 4;
    ASSERT_EQ(Curve_FittedTransfertTo3DRegular(layer0, 0, flSplinePrecision), 1);
    // Four portions of a closed curve need only 4 nodes, 4 to 7, since the end is the start; the
    // fourth segment joins 7 back to 4.
    EXPECT_EQ(layer0->iNbNode, 4 + 4);
    EXPECT_EQ(layer0->iNbVector, 4);
    EXPECT_GE(Vector_Find(layer0, 4, 7), 0);
}

TEST_F(CurveTest, RefiningASplineSegmentKeepsTheCurve)
{
    const std::vector<P> five = {{0, 0, 0}, {2, 3, 0}, {5, 4, 1}, {7, 1, 0}, {10, 2, 0}};
    const auto before = Samples(five, OBJECT_TYPE_SPN);
    // Five nodes make 3 segments. Refining the middle one leaves a curve on either side, 3 in all;
    // refining the first or last leaves one neighbour, 2 in all.
    struct Case {
        int segment;
        int curves;
    } cases[] = {{1, 3}, {0, 2}, {2, 2}};
    for (const Case& c : cases) {
        Layer_FreeTable();
        Layer_InitTable();
        layer0 = Layer_Create(0, 0);
        layer0->uFlags |= LAYER_SHOWN;
        Layer_ChangeCur(layer0, 0);
        MakeCurve("SPN", five);
        Selection_Free(nullptr);
        ASSERT_EQ(Curve_RefineSpline(layer0, 0, c.segment), 1);
        ASSERT_EQ(layer0->iNbObject, c.curves) << c.segment;
        EXPECT_EQ(layer0->iNbNode, 5 + 6);
        std::vector<CurveSample> after;
        int sixNodes = 0;
        for (int o = 0; o < layer0->iNbObject; ++o) {
            const auto s = Samples(Positions(layer0->pObject[o]), OBJECT_TYPE_SPN);
            after.insert(after.end(), s.begin(), s.end());
            sixNodes += layer0->pObject[o].iNbNode == 6;
        }
        // Exactly one of the curves is the refined segment, recognised by its six nodes.
        EXPECT_EQ(sixNodes, 1);
        // Every point of the curve as it was is on one of the new curves,
        // and no new curve strays from it.
        for (const CurveSample& s : before)
            EXPECT_LT(Nearest(s.p, after), 1e-5) << c.segment << " t " << s.t;
        // Six nodes make 4 pieces, so the refined curve is sampled four times as densely: 0.05 / 4
        // = 0.0125 of the old segment. The original needs that step too, because Nearest measures
        // to points and the coarser samples would lie too far apart.
        const auto fine = Samples(five, OBJECT_TYPE_SPN, 0.0125f);
        for (const CurveSample& s : after)
            EXPECT_LT(Nearest(s.p, fine), 1e-5) << c.segment;
    }
}

TEST_F(CurveTest, SplittingABezierSpanLeavesItsSamplesUnchanged)
{
    const std::vector<P> span = {{0, 0, 0}, {1, 3, 0}, {4, 3, 2}, {5, 0, 0}};
    MakeCurve("BEZ", span);
    ASSERT_EQ(Curve_SplitBezier(layer0, 0, 0, 0.3f), 1);
    // Two spans sharing an end take 2 * 3 + 1 = 7 nodes, 3 more than before.
    EXPECT_EQ(layer0->iNbNode, 7);
    const Object& o = layer0->pObject[0];
    ASSERT_EQ(o.iNbNode, 7);
    const auto after = Samples(Positions(o), OBJECT_TYPE_BEZ);
    ASSERT_EQ(after.size(), 42u);
    // The first span covers t in [0, 0.3] of the original, the second the rest.
    auto original = [&](float t, float* out) {
        // The cubic Bezier formula on the four original nodes, worked out apart from Curve_Sample
        // so that the comparison is independent of it.
        const float u = 1 - t;
        for (int k = 0; k < 3; ++k)
            out[k] = u * u * u * span[0][k] + 3 * u * u * t * span[1][k] + 3 * u * t * t * span[2][k] +
                     t * t * t * span[3][k];
    };
    for (const CurveSample& s : after) {
        float q[3];
        // Each new span has its own t from 0 to 1, mapped back to the original one: t = 0.5 in the
        // second span is 0.3 + 0.35 = 0.65.
        original(s.index == 0 ? 0.3f * s.t : 0.3f + 0.7f * s.t, q);
        EXPECT_LT(Distance(s.p, q), 1e-5) << s.index << " " << s.t;
    }
}

TEST_F(CurveTest, AFittedSplineGetsANodeOnTheCurve)
{
    const std::vector<P> pts = {{0, 0, 0}, {3, 2, 0}, {6, 0, 0}, {9, 3, 0}};
    MakeCurve("SPF", pts);
    // Sampled from the original points with a step ten times finer than usual, because Nearest
    // measures to samples and wide gaps would count as distance.
    const auto before = Samples(pts, OBJECT_TYPE_SPF, 0.005f);
    ASSERT_EQ(Curve_InsertFittedNode(layer0, 0, 1, 0.5f), 1);
    const Object& o = layer0->pObject[0];
    ASSERT_EQ(o.iNbNode, 5);
    // The new node is number 4 in the layer but takes place 2 in the curve's list, between the
    // ends of interval 1.
    EXPECT_EQ(o.pNode[2], 4);  // after list entry 1
    const Node& n = layer0->pNode[4];
    const float p[3] = {n.x, n.y, n.z};
    EXPECT_LT(Nearest(p, before), 0.01);
}

TEST_F(CurveTest, TheRefinementToolRefinesTheClickedCurveAndEscapeUndoesIt)
{
    MakeCurve("SPN", {{-8, 0, 0}, {-4, 4, 0}, {0, 0, 0}, {4, 4, 0}, {8, 0, 0}});
    // Segment 1 of the curve runs from (-2, 2) to (2, 2), through (0, 1).
    Command(CMD_CURVE_REFINE);
    ASSERT_EQ(bToolRunning, 1);
    // Segment 1 has its ends at y = 2 and its control node at 0, so its middle is at 0.25 * 2 +
    // 0.25 * 2 = 1 and the click falls on the curve. As a middle segment it leaves 3 curves and
    // adds 6 nodes.
    Click(0, 1);
    EXPECT_EQ(layer0->iNbObject, 3);
    EXPECT_EQ(layer0->iNbNode, 11);
    // A click on nothing only beeps; the tool goes on.
    Click(0, -8);
    EXPECT_EQ(layer0->iNbNode, 11);
    EXPECT_EQ(bToolRunning, 1);
    Command(CMD_TOOL_ABANDON);
    // Abandoning takes back the refinement already made, not just the click in progress.
    EXPECT_EQ(layer0->iNbNode, 5);
    EXPECT_EQ(layer0->iNbObject, 1);
}

TEST_F(CurveTest, SplineToolsMakeTheirCurveOfTheClickedNodes)
{
    for (int command : {CMD_CURVE_BSPLINE, CMD_CURVE_TENSED_SPLINE}) {
        Layer_FreeTable();
        Layer_InitTable();
        layer0 = Layer_Create(0, 0);
        layer0->uFlags |= LAYER_SHOWN;
        Layer_ChangeCur(layer0, 0);
        Command(command);
        ASSERT_EQ(bToolRunning, 1) << command;
        Click(-6, 0);
        Click(-2, 3);
        Click(2, 3);
        Click(6, 0);
        // The four clicks on empty ground made the nodes; ending the tool builds the curve through
        // them in click order.
        Command(CMD_TOOL_END);
        EXPECT_EQ(layer0->iNbNode, 4) << command;
        ASSERT_EQ(layer0->iNbObject, 1) << command;
        EXPECT_EQ(layer0->pObject[0].iType, command == 413 ? OBJECT_TYPE_SPN : OBJECT_TYPE_SPF);
        EXPECT_EQ(layer0->pObject[0].iNbNode, 4);
        // Ending a curve may leave the tool running; it is then ended once more, so that the next
        // command does not start inside it.
        if (bToolRunning)
            Command(CMD_TOOL_END);
    }
}

TEST_F(CurveTest, SettingsDialogClampsPointsPerSpan)
{
    using coretest::DialogScript;
    // The field takes points per span and the setting stores the inverse: 20 gives 1 / 20 = 0.05.
    // The results 0.5 and 0.0001 show the limits, 2 and 10000 points.
    struct Case {
        const char* typed;
        float step;
    } cases[] = {{"1", 0.5f}, {"50000", 0.0001f}, {"20", 0.05f}};
    for (const Case& c : cases) {
        DialogScript script;
        script.steps = {[&](HWND dlg) {
            SetDlgItemText(dlg, 300, c.typed);
            // Posted, not sent, so that the dialog closes only after this step has returned.
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        }};
        EXPECT_EQ(script.Run([] { return Spline_EditSettings(); }), IDOK);
        EXPECT_FLOAT_EQ(flSplineDrawStep, c.step) << c.typed;
    }
}

TEST_F(CurveTest, SettingsDialogKeepsFieldsReadBeforeABadOne)
{
    using coretest::DialogScript;
    DialogScript script;
    script.steps = {[](HWND dlg) {
        SetDlgItemText(dlg, 300, "40");
        SetDlgItemText(dlg, 301, "bad(");
        // Sent, not posted: OK is handled and refused before the next line, so the cancel that
        // follows finds the dialog still open.
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
        // Still open: the bad field refused OK.
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(script.Run([] { return Spline_EditSettings(); }), IDCANCEL);
    // Field 300 is read before the bad one and stored at once, so 40 points stay in force although
    // the dialog ends with cancel. Field 301 keeps its earlier value.
    EXPECT_FLOAT_EQ(flSplineDrawStep, 1.0f / 40);
    EXPECT_FLOAT_EQ(flSplineTo3DStep, 0.05f);
    // A portion length of zero is refused the same way.
    script.steps = {[](HWND dlg) {
        SetDlgItemText(dlg, 305, "0");
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(script.Run([] { return Spline_EditSettings(); }), IDCANCEL);
    EXPECT_FLOAT_EQ(flPolySplitLength, 1.0f);
}

}  // namespace
