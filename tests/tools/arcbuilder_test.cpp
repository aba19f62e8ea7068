// The arc builder: circles, arcs, ellipses and helices in the plane of the
// view, and the numeric arc command with its dialog.
#include <cmath>
#include <functional>
#include <string>

#include "platform/headless.h"

#include "model/extrema.h"
#include "model/facet.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"
#include "sdk/commandids.h"

#include "tools/arcbuilder.h"

#include "shell/prefs.h"

#include "tests/model/dialog_script.h"
#include "tests/support/handler_fixture.h"

namespace {

using vtest::ToolTest;

// Turns degrees, the unit the builder takes, into the radians std::cos and std::sin expect.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Starts each test with automatic facets and objects on. The two accessors are public because the
// checks in the case table are plain lambdas, which cannot reach the protected layer0.
class ArcBuilderTest : public ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        bAutoFacet = 1;
        bAutoObject = 1;
        bTriangulatedFacets = 0;  // a sector of four corners stays one facet
    }

  public:
    const Node& N(int k) const { return layer0->pNode[k]; }
    Layer* L() const { return layer0; }
};

// Each case builds one figure in an emptied layer and compares node, segment and facet counts
// before its own check looks at positions. The builder returns the number of vertices and puts the
// centre after them, so the node count is one higher than that.
TEST_F(ArcBuilderTest, FiguresOfTheBuilder)
{
    struct Case {
        const char* what;
        int view;
        float start, sweep;
        int count;
        float radius, radius2, orientation, delta[3];
        int ellipse;
        int nodes, segments, facetNodes;
        std::function<void(const ArcBuilderTest&)> check;
    };
    // A closed figure has as many segments as vertices and a facet without the centre: 36, 36, 36.
    // An open one has one segment fewer and a facet that includes the centre: three vertices give
    // 2 segments and a facet of 4. A sweep of exactly 360 closes a flat figure; 360.0001f is a
    // distinct float and stays open.
    const Case cases[] = {
        {"full circle",
         VIEW_TOP,
         0,
         360,
         36,
         1,
         0,
         0,
         {0, 0, 0},
         0,
         37,
         36,
         36,
         [](const ArcBuilderTest& t) {
             // 36 vertices over 360 degrees lie 10 degrees apart, the first at angle 0.
             for (int k = 0; k < 36; ++k) {
                 EXPECT_NEAR(t.N(k).x, std::cos(k * 10 * kDeg), 1e-5) << k;
                 EXPECT_NEAR(t.N(k).y, std::sin(k * 10 * kDeg), 1e-5) << k;
             }
             // The segment from the last vertex back to the first is what closes the circle.
             EXPECT_GE(Vector_Find(t.L(), 35, 0), 0);
             EXPECT_EQ(t.N(36).x, 0.0f);
         }},
        {"quarter of three vertices: its sector",
         VIEW_TOP,
         0,
         90,
         3,
         2,
         0,
         0,
         {0, 0, 0},
         0,
         4,
         2,
         4,
         [](const ArcBuilderTest& t) {
             // An open arc has its last vertex on the end angle, so three vertices over 90 degrees
             // lie 45 apart. With radius 2 the middle one has x = 2 cos 45, the square root of 2,
             // and the last one has y = 2.
             EXPECT_NEAR(t.N(1).x, std::sqrt(2.0), 1e-5);
             EXPECT_NEAR(t.N(2).y, 2.0, 1e-5);
             EXPECT_LT(Vector_Find(t.L(), 2, 0), 0);
         }},
        {"helix",
         VIEW_TOP,
         0,
         360,
         36,
         1,
         0,
         0,
         {0, 0, 0.1f},
         0,
         37,
         35,
         37,
         [](const ArcBuilderTest& t) {
             // The delta is added per vertex: 35 steps of 0.1 raise the last one by 3.5. The rise
             // also keeps the figure open although the sweep is 360.
             EXPECT_NEAR(t.N(35).z - t.N(0).z, 3.5, 1e-5);
             EXPECT_EQ(t.N(36).z, 0.0f);  // the centre given, not the last one
         }},
        {"almost a circle is an arc",
         VIEW_TOP,
         0,
         360.0001f,
         36,
         1,
         0,
         0,
         {0, 0, 0},
         0,
         37,
         35,
         37,
         [](const ArcBuilderTest& t) { EXPECT_LT(Vector_Find(t.L(), 35, 0), 0); }},
        {"ellipse turned a quarter",
         VIEW_TOP,
         0,
         360,
         36,
         2,
         1,
         90,
         {0, 0, 0},
         1,
         37,
         36,
         36,
         [](const ArcBuilderTest& t) {
             // The quarter turn puts the first half axis, 2 long, along y, so vertex 0 is at (0,
             // 2). Vertex 9 is 90 degrees further on, at the end of the second half axis, 1 long,
             // which now points along -x.
             EXPECT_NEAR(t.N(0).x, 0.0, 1e-5);
             EXPECT_NEAR(t.N(0).y, 2.0, 1e-5);
             EXPECT_NEAR(t.N(9).x, -1.0, 1e-5);
         }},
        {"side view keeps x",
         VIEW_RIGHT,
         0,
         360,
         12,
         3,
         0,
         0,
         {0, 0, 0},
         0,
         13,
         12,
         12,
         [](const ArcBuilderTest& t) {
             // The figure lies in the plane of y and z, so all twelve vertices and the centre keep
             // the x given, and angle 0 points along y: 3 for a radius of 3.
             for (int k = 0; k < 13; ++k)
                 EXPECT_EQ(t.N(k).x, 7.0f) << k;
             EXPECT_NEAR(t.N(0).y, 3.0, 1e-5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The layer and the selection are emptied between cases, as the counts below are totals
        // and not differences.
        Layer_HandleDispose(layer0);
        Selection_Free(nullptr);
        iLastShow = c.view;
        // An x other than 0 makes the side view check meaningful: a builder that dropped the
        // coordinate would leave 0.
        const float cx = c.view == VIEW_RIGHT ? 7.0f : 0.0f;
        EXPECT_EQ(Cercle_BuildArc(layer0, c.start, c.sweep, c.count, c.radius, c.radius2, c.orientation, cx, 0, 0,
                                  c.delta[0], c.delta[1], c.delta[2], c.ellipse, nullptr),
                  c.count);
        EXPECT_EQ(layer0->iNbNode, c.nodes);
        EXPECT_EQ(layer0->iNbVector, c.segments);
        ASSERT_EQ(layer0->iNbFacet, 1);
        EXPECT_EQ(Facet_GetNbNode(&layer0->pFacet[0]), c.facetNodes);
        EXPECT_EQ(layer0->iNbSelection, c.nodes);
        c.check(*this);
    }
}

TEST_F(ArcBuilderTest, IndicesReceiveTheVerticesAndNoFacetIsMade)
{
    int indices[4] = {-1, -1, -1, -1};
    // This node takes index 0, so the four vertices must come back as 1 to 4. A builder that
    // returned positions within the arc would give 0 to 3.
    Node_Add(layer0, 9, 9, 9, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    ASSERT_EQ(Cercle_BuildArc(layer0, 0, 90, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, indices), 4);
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[3], 4);
    // Automatic facets are on in this fixture, so it is the index array that suppresses the facet.
    EXPECT_EQ(layer0->iNbFacet, 0);
    EXPECT_EQ(layer0->iNbNode, 6);  // and the centre
}

TEST_F(ArcBuilderTest, WithoutAPlaneNothingIsBuilt)
{
    iLastShow = VIEW_PERSPECTIVE;
    iCurGrid = 3;
    const int beeps = Headless_BeepCount();
    EXPECT_EQ(Cercle_BuildArc(layer0, 0, 360, 36, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(layer0->iNbNode, 0);
    // Nor by the command, which then registers nothing.
    coretest::DialogScript script;
    // The step accepts the dialog as it stands, so what stops the figure is the missing plane and
    // not a refused value.
    script.steps = {[](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); }};
    script.Run([&] {
        Command(CMD_NUMERIC_ELLIPSE_ARC);
        return 0;
    });
    EXPECT_EQ(layer0->iNbNode, 0);
    EXPECT_EQ(Undo_HistoryCount(1), 0);
}

// The dialog shows the remembered values, refuses what makes no figure and
// builds one undo group named "ELP".
TEST_F(ArcBuilderTest, NumericArcFromItsDialog)
{
    using coretest::DialogScript;
    using coretest::ItemText;
    // Set before the dialog first opens so that the count it offers can be traced to this setting;
    // it is put back at the end because the setting is global.
    iNbCircleSegment = 24;
    ClickPoint last{};
    last.x = 5;
    last.y = 6;
    Draw_PushPoint(&last);
    DialogScript script;
    // Each refused OK leaves the dialog open, and the next step finds the focus on the field that
    // was refused. The figure is built only after the third OK.
    script.steps = {
        [](HWND dlg) {
            EXPECT_EQ(ItemText(dlg, 303), "24");  // the circle setting at the first use
            EXPECT_EQ(ItemText(dlg, 302), "360");
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 305)));
            EXPECT_EQ(ItemText(dlg, 300), "Rayon");
            coretest::Click(dlg, 307);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 306)));
            EXPECT_EQ(ItemText(dlg, 300), "1/2 Axe Horiz.");
            // The second click switches back to a single radius, so the values entered below
            // describe a circle.
            coretest::Click(dlg, 307);
            coretest::Click(dlg, 308);  // the centre from the last click
            EXPECT_EQ(ItemText(dlg, 309).substr(0, 1), "5");
            SetDlgItemText(dlg, 303, "1");
            // Posted, so the step returns before the dialog deals with OK.
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        [](HWND dlg) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 303));  // one vertex makes no figure
            SetDlgItemText(dlg, 303, "8");
            SetDlgItemText(dlg, 304, "0");
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        [](HWND dlg) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 304));  // nor a radius of 0
            SetDlgItemText(dlg, 304, "2");
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    script.Run([&] {
        Command(CMD_NUMERIC_ELLIPSE_ARC);
        return 0;
    });
    // Eight vertices and the centre. Vertex 0 lies one radius to the right of the clicked point, 5
    // + 2 = 7, and node 8 is the centre itself, with y = 6.
    ASSERT_EQ(layer0->iNbNode, 9);
    EXPECT_NEAR(layer0->pNode[0].x, 7.0, 1e-5);
    EXPECT_NEAR(layer0->pNode[8].y, 6.0, 1e-5);
    ASSERT_EQ(layer0->iNbObject, 1);
    EXPECT_EQ(std::string(layer0->pObject[0].szName).substr(0, 3), "ELP");
    EXPECT_EQ(Undo_HistoryCount(1), 1);
    // Cancel changes nothing, and the values come back.
    DialogScript again;
    // The value that comes back is the accepted 8, neither the refused 1 nor the 24 offered at
    // first.
    again.steps = {[](HWND dlg) { EXPECT_EQ(ItemText(dlg, 303), "8"); }};
    again.Run([&] {
        Command(CMD_NUMERIC_ELLIPSE_ARC);
        return 0;
    });
    EXPECT_EQ(layer0->iNbNode, 9);
    iNbCircleSegment = 36;
}

}  // namespace
