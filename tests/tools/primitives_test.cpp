// Primitive bodies: built whole and closed, facing outwards (or inwards when
// hollow), at the right places; the tools, the typed sizes and the settings.
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/facet.h"
#include "model/layer.h"
#include "model/object.h"
#include "model/selection.h"
#include "model/undo.h"
#include "sdk/commandids.h"

#include "views/pick.h"

#include "tools/primitives.h"

#include "tests/model/dialog_script.h"
#include "tests/support/handler_fixture.h"

namespace {

using vtest::HandlerTest;

// What the facets of a body say about the surface they make.
struct Surface {
    int vertices = 0;  // nodes used by facets
    int edges = 0;     // distinct edges of the facets
    int facets = 0;
    bool closed = true;   // every edge met once each way
    double volume = 0.0;  // by the divergence theorem, positive when the facets face outwards
};

// The model's facets face outwards when they run clockwise seen from
// outside, so the outward volume is minus the usual right-handed sum.
Surface Survey(const Layer* layer)
{
    Surface s;
    std::set<int> used;
    std::map<std::pair<int, int>, int> directed;
    for (int f = 0; f < layer->iNbFacet; ++f) {
        int n = 0;
        const int32_t* refs = Facet_UsableRefs(layer, f, &n);
        if (!refs)
            continue;
        s.facets++;
        const Node& p0 = layer->pNode[Facet_RefNode(refs[0])];
        for (int i = 0; i < n; ++i) {
            const int a = Facet_RefNode(refs[i]), b = Facet_RefNode(refs[(i + 1) % n]);
            used.insert(a);
            directed[{a, b}]++;
            if (i >= 1 && i + 1 < n) {
                const Node& p1 = layer->pNode[a];
                const Node& p2 = layer->pNode[b];
                s.volume -= (double(p0.x) * (double(p1.y) * p2.z - double(p1.z) * p2.y) -
                             double(p0.y) * (double(p1.x) * p2.z - double(p1.z) * p2.x) +
                             double(p0.z) * (double(p1.x) * p2.y - double(p1.y) * p2.x)) /
                            6.0;
            }
        }
    }
    std::set<std::pair<int, int>> undirected;
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        s.closed = s.closed && count == 1 && back != directed.end() && back->second == 1;
        undirected.insert({std::min(edge.first, edge.second), std::max(edge.first, edge.second)});
    }
    s.vertices = static_cast<int>(used.size());
    s.edges = static_cast<int>(undirected.size());
    return s;
}

class PrimitiveTest : public HandlerTest {
  protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        iPrimitiveFacetSides = 4;
        bPrimitiveCreux = 0;
        iPrimitivePrecision = 10;
        iNbCircleSegment = 36;
        bPrimitiveInteractive = 1;
    }
    void TearDown() override
    {
        iNbCircleSegment = 36;
        HandlerTest::TearDown();
    }
    void Reset()
    {
        Layer_HandleDispose(layer0);
        Selection_Free(nullptr);
    }
};

// The six bodies (and round bodies of three sides) in a 4 x 2 x 6 box, with
// quadrilaterals or triangles, facing out or hollow: always a closed surface
// of Euler characteristic 2 whose volume has the sign of its facing.
TEST_F(PrimitiveTest, EveryBodyIsAClosedSurfaceFacingOutUnlessHollow)
{
    using Builder = int (*)(Layer*, float, float, float, float, float, float, int);
    struct Case {
        const char* name;
        Builder build;
        int n;
        double volume;  // of the solid the facets enclose; 0: only the sign is checked
    };
    const Case cases[] = {
        {"box",
         [](Layer* l, float a, float b, float c, float d, float e, float f, int) {
             return Biblio_Box(l, a, b, c, d, e, f);
         },
         0, 48.0},
        {"pyramid",
         [](Layer* l, float a, float b, float c, float d, float e, float f, int) {
             return Biblio_Pyramid(l, a, b, c, d, e, f);
         },
         0, 16.0},
        {"spheroid", Biblio_Spheroid, 40, 0},
        {"spheroid of one ring", Biblio_Spheroid, 4, 0},
        {"hemispheroid", Biblio_Hemispheroid, 40, 0},
        {"cylindroid", Biblio_Cylindroid, 36, 0},
        {"cylindroid of three sides", Biblio_Cylindroid, 3, 0},
        {"conoid", Biblio_Conoid, 37, 0},
        {"conoid of three sides", Biblio_Conoid, 3, 0},
    };
    for (const Case& c : cases)
        for (int sides : {4, 3})
            for (int hollow : {0, 1}) {
                Reset();
                iPrimitiveFacetSides = sides;
                bPrimitiveCreux = hollow;
                // Corners given high first: the builders order them.
                ASSERT_EQ(c.build(layer0, 5, 3, 7, 1, 1, 1, c.n), 1) << c.name;
                const Surface s = Survey(layer0);
                SCOPED_TRACE(testing::Message() << c.name << ", " << sides << " sides, hollow " << hollow);
                EXPECT_TRUE(s.closed);
                EXPECT_EQ(s.vertices - s.edges + s.facets, 2);
                EXPECT_EQ(s.volume > 0, hollow == 0) << s.volume;
                if (c.volume) {
                    EXPECT_NEAR(std::fabs(s.volume), c.volume, 1e-4);
                }
                for (int k = 0; k < layer0->iNbNode; ++k) {
                    const Node& p = layer0->pNode[k];
                    EXPECT_TRUE(p.x >= 1 && p.x <= 5 && p.y >= 1 && p.y <= 3 && p.z >= 1 && p.z <= 7) << k;
                }
                EXPECT_EQ(layer0->iNbSelection, layer0->iNbNode);
            }
}

TEST_F(PrimitiveTest, SpheroidNodesLieOnTheSphere)
{
    ASSERT_EQ(Biblio_Spheroid(layer0, -3, 2, 10, 7, 12, 20, 4 * 10), 1);
    EXPECT_EQ(layer0->iNbNode, 763);
    EXPECT_EQ(layer0->iNbVector, 1560);
    const Node& centre = layer0->pNode[0];
    EXPECT_FLOAT_EQ(centre.x, 2.0f);
    EXPECT_FLOAT_EQ(centre.y, 7.0f);
    EXPECT_FLOAT_EQ(centre.z, 15.0f);
    for (int k = 1; k < layer0->iNbNode; ++k) {
        const Node& p = layer0->pNode[k];
        const double r =
            std::sqrt(double(p.x - centre.x) * (p.x - centre.x) + double(p.y - centre.y) * (p.y - centre.y) +
                      double(p.z - centre.z) * (p.z - centre.z));
        EXPECT_NEAR(r, 5.0, 1e-5) << k;
    }
}

TEST_F(PrimitiveTest, FacetsFollowTheSettings)
{
    // Default settings: a box of quadrilaterals.
    ASSERT_EQ(Biblio_Box(layer0, 0, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(layer0->iNbNode, 8);
    EXPECT_EQ(layer0->iNbVector, 12);
    ASSERT_EQ(layer0->iNbFacet, 6);
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(Facet_GetNbNode(&layer0->pFacet[f]), 4);
    std::vector<std::vector<int>> outward;
    for (int f = 0; f < 6; ++f) {
        const int32_t* r = Facet_GetNodesConst(&layer0->pFacet[f]);
        outward.push_back({Facet_RefNode(r[0]), Facet_RefNode(r[1]), Facet_RefNode(r[2]), Facet_RefNode(r[3])});
    }
    // "Creux": the same facets, every one reversed.
    Reset();
    bPrimitiveCreux = 1;
    ASSERT_EQ(Biblio_Box(layer0, 0, 0, 0, 1, 1, 1), 1);
    for (int f = 0; f < 6; ++f) {
        const int32_t* r = Facet_GetNodesConst(&layer0->pFacet[f]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Facet_RefNode(r[i]), outward[size_t(f)][size_t(3 - i)]) << f;
    }
    // "3 cotés": twelve triangles.
    Reset();
    bPrimitiveCreux = 0;
    iPrimitiveFacetSides = 3;
    ASSERT_EQ(Biblio_Box(layer0, 0, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(layer0->iNbFacet, 12);
    // Without facets only the wire.
    Reset();
    iPrimitiveFacetSides = -1;
    ASSERT_EQ(Biblio_Box(layer0, 0, 0, 0, 1, 1, 1), 1);
    EXPECT_EQ(layer0->iNbFacet, 0);
    EXPECT_EQ(layer0->iNbVector, 12);
}

TEST_F(PrimitiveTest, CylindroidCapsAreFourSectorsClosingOnTheFirstRingNode)
{
    ASSERT_EQ(Biblio_Cylindroid(layer0, 0, 0, 0, 2, 2, 3, 36), 1);
    const int bottomCentre = 0, bottomRing = 2;
    std::vector<const Facet*> bottomSectors;
    for (int f = 0; f < layer0->iNbFacet; ++f)
        if (Facet_RefNode(Facet_GetNodesConst(&layer0->pFacet[f])[0]) == bottomCentre)
            bottomSectors.push_back(&layer0->pFacet[f]);
    ASSERT_EQ(bottomSectors.size(), 4u);
    for (const Facet* sector : bottomSectors)
        EXPECT_EQ(Facet_GetNbNode(sector), 11);
    const Facet* last = bottomSectors.back();
    EXPECT_EQ(Facet_RefNode(Facet_GetNodesConst(last)[10]), bottomRing);
}

TEST_F(PrimitiveTest, ImpossibleBodiesAddNothing)
{
    const float huge = 3e38f;
    struct Case {
        const char* what;
        float box[6];
    } cases[] = {
        {"flat", {0, 0, 0, 2, 2, 0}},
        {"a line", {0, 0, 0, 0, 0, 5}},
        {"past the range", {-huge, 0, 0, huge, 1, 1}},
    };
    for (const Case& c : cases) {
        const float* b = c.box;
        EXPECT_EQ(Biblio_Box(layer0, b[0], b[1], b[2], b[3], b[4], b[5]), 0) << c.what;
        EXPECT_EQ(Biblio_Pyramid(layer0, b[0], b[1], b[2], b[3], b[4], b[5]), 0) << c.what;
        EXPECT_EQ(Biblio_Cylindroid(layer0, b[0], b[1], b[2], b[3], b[4], b[5], 36), 0) << c.what;
        EXPECT_EQ(Biblio_Spheroid(layer0, b[0], b[1], b[2], b[3], b[4], b[5], 40), 0) << c.what;
    }
    // Rings too small to go round.
    EXPECT_EQ(Biblio_Conoid(layer0, 0, 0, 0, 1, 1, 1, 2), 0);
    EXPECT_EQ(Biblio_Hemispheroid(layer0, 0, 0, 0, 1, 1, 1, 3), 0);
    EXPECT_EQ(layer0->iNbNode, 0);
}

TEST_F(PrimitiveTest, HandlersBuildInTheBoxOfTheLastThreePoints)
{
    // Heights that differ only in the third point give the body its height.
    PickFree(9, 9, 9);  // older points do not count
    PickFree(1, 1, 2);
    PickFree(4, 3, 2);
    PickFree(4, 3, 6);
    ASSERT_EQ(Interactive_CreateBox(nullptr), 1);
    ASSERT_EQ(layer0->iNbNode, 8);
    EXPECT_EQ(NodeAt(1, 1, 2), 0);
    EXPECT_EQ(NodeAt(4, 3, 6), 6);
    // Three points of one height make no body: the signal, nothing added.
    Interactive_FreePoints();
    PickFree(0, 0, 0);
    PickFree(2, 2, 0);
    PickFree(2, 2, 0);
    const int beeps = Headless_BeepCount();
    EXPECT_EQ(Interactive_CreateCylindroid(nullptr), 1);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(layer0->iNbNode, 8);
}

// The bodies as the user makes them, from their commands.
class PrimitiveCommandTest : public PrimitiveTest {
  protected:
    void SetUp() override
    {
        PrimitiveTest::SetUp();
        bToolRunning = 0;
    }
};

// The box tool from its command: a corner, the opposite corner, then the
// height typed in the numeric palette; one undo group for the run.
TEST_F(PrimitiveCommandTest, BoxToolMakesAnObjectAndEscapeTakesTheRunBack)
{
    bInteractiveShot = 0;
    Command(CMD_BODY_PARALLELEPIPED);
    ASSERT_EQ(bToolRunning, 1);
    Click(0, 0);
    Click(4, 3);
    Draw_FeedNumericPoint(4, 3, 5);
    Headless_RunUntilIdle();
    ASSERT_EQ(layer0->iNbNode, 8);
    ASSERT_EQ(layer0->iNbObject, 1);
    EXPECT_STREQ(layer0->pObject[0].szName, "CUB");
    EXPECT_EQ(NodeAt(4, 3, 5), 6);
    EXPECT_EQ(bToolRunning, 1);  // asks for the next body
    Click(10, 10);
    Click(12, 12);
    Draw_FeedNumericPoint(12, 12, 2);
    Headless_RunUntilIdle();
    EXPECT_EQ(layer0->iNbNode, 16);
    Command(CMD_TOOL_ABANDON);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(layer0->iNbNode, 0);
    EXPECT_EQ(layer0->iNbObject, 0);
}

// Numeric creation: the sizes asked (and kept), the low corner at the last
// click; a size of 0 keeps the dialog open.
TEST_F(PrimitiveCommandTest, TypedSizesPlaceTheBodyAtTheLastClick)
{
    using coretest::DialogScript;
    bPrimitiveInteractive = 0;
    ClickPoint last{};
    last.x = 2;
    last.y = 1;
    Draw_PushPoint(&last);
    DialogScript script;
    script.steps = {
        [](HWND dlg) {
            SetDlgItemText(dlg, 300, "3");
            SetDlgItemText(dlg, 301, "0");
            SetDlgItemText(dlg, 302, "2");
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        [](HWND dlg) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 301));
            SetDlgItemText(dlg, 301, "4");
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    script.Run([&] {
        Command(CMD_BODY_PYRAMID);
        return 0;
    });
    ASSERT_EQ(layer0->iNbNode, 5);
    EXPECT_EQ(NodeAt(2, 1, 0), 0);
    EXPECT_EQ(NodeAt(3.5f, 3, 2), 4);  // the apex
    EXPECT_FLOAT_EQ(flPrimitiveSize[1], 4.0f);
    ASSERT_EQ(layer0->iNbObject, 1);
    EXPECT_STREQ(layer0->pObject[0].szName, "PYR");
    EXPECT_EQ(Undo_HistoryCount(1), 1);
    // The sizes come back the next time.
    DialogScript again;
    again.steps = {[](HWND dlg) { EXPECT_EQ(coretest::ItemText(dlg, 301).substr(0, 1), "4"); }};
    again.Run([&] {
        Command(CMD_BODY_PARALLELEPIPED);
        return 0;
    });
}

TEST_F(PrimitiveCommandTest, SettingsDialogEditsTheBodiesSettings)
{
    using coretest::DialogScript;
    struct Case {
        int command;
        bool precision;     // the first setting can be edited
        bool sidesEnabled;  // 3 or 4 sides can be chosen
        int* setting;
    } cases[] = {
        {CMD_BODY_SETTINGS_PARALLELEPIPED, false, true, nullptr},
        {CMD_BODY_SETTINGS_SPHEROID, true, true, &iPrimitivePrecision},
        {CMD_PRIMITIVE_SETTINGS, false, true, nullptr},
        {CMD_BODY_SETTINGS_CYLINDROID, true, true, &iNbCircleSegment},
        {CMD_BODY_SETTINGS_CONOID, true, false, &iNbCircleSegment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        iPrimitiveFacetSides = 4;
        DialogScript script;
        script.steps = {
            [&](HWND dlg) {
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, 303)) != 0, c.precision);
                EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, 305)) != 0, c.sidesEnabled);
                EXPECT_EQ(IsDlgButtonChecked(dlg, 306), BST_CHECKED);
                SetDlgItemText(dlg, 303, "0");
                coretest::Click(dlg, 301);  // numeric creation
                coretest::Click(dlg, 304);  // hollow
                coretest::Click(dlg, 307);  // no facets
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 305)));
                PostMessage(dlg, WM_COMMAND, IDOK, 0);
            },
            [&](HWND dlg) {
                // Only a dialog with a precision is still open: 0 was refused.
                EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 303));
                SetDlgItemText(dlg, 303, "5");
                PostMessage(dlg, WM_COMMAND, IDOK, 0);
            },
        };
        if (!c.precision)
            script.steps.pop_back();
        const int before = c.setting ? *c.setting : 0;
        script.Run([&] {
            Command(c.command);
            return 0;
        });
        EXPECT_EQ(bPrimitiveInteractive, 0);
        EXPECT_EQ(bPrimitiveCreux, 1);
        EXPECT_EQ(iPrimitiveFacetSides, -1);
        if (c.setting) {
            EXPECT_EQ(*c.setting, 5);
            *c.setting = before;
        }
        bPrimitiveInteractive = 1;
        bPrimitiveCreux = 0;
    }
}

TEST_F(PrimitiveTest, ExtentBoxesOutlineTheDisplayedLayers)
{
    ASSERT_EQ(Biblio_Spheroid(layer0, 0, 0, 0, 2, 4, 6, 8), 1);
    Layer* other = Layer_Create(1, 0);
    ASSERT_NE(other, nullptr);
    Layer* empty = Layer_Create(2, 0);
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(Biblio_Box(other, -1, -1, -1, 0, 0, 0), 1);
    ASSERT_EQ(Biblio_BuildExtentBoxes(), 1);
    Layer* work = pLayer[0];
    EXPECT_EQ(work->iNbNode, 16);
    EXPECT_EQ(work->iNbVector, 24);
    EXPECT_EQ(work->iScreenWidth, 1);
    EXPECT_FLOAT_EQ(work->pNode[6].x, 2.0f);
    EXPECT_FLOAT_EQ(work->pNode[6].y, 4.0f);
    EXPECT_FLOAT_EQ(work->pNode[6].z, 6.0f);
    // Built again, it starts from an empty working layer.
    ASSERT_EQ(Biblio_BuildExtentBoxes(), 1);
    EXPECT_EQ(work->iNbNode, 16);
}

}  // namespace
