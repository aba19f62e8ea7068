// The dimension tools driven through the drawing window and the commands,
// as the user drives them: the nodes clicked (or selected), Enter, the
// clicks that place the dimension; the drags of the selected dimensions and
// the style tool.
#include <cfloat>
#include <cmath>
#include <string>

#include "skarnel/skarnel.h"

#include "model/layer.h"
#include "model/modelview.h"
#include "model/node.h"
#include "model/selection.h"
#include "model/undo.h"

#include "views/appwindow.h"
#include "views/draw.h"
#include "views/drawservices.h"

#include "dimensions/cds.h"
#include "dimensions/cotationbloc.h"
#include "dimensions/cotationdraw.h"
#include "dimensions/cotationops.h"
#include "dimensions/cotationpal.h"
#include "dimensions/cotationtools.h"
#include "dimensions/motif.h"
#include "tools/interactive.h"

#include "tests/support/tool_fixture.h"

namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// A status bar that keeps the last prompt it was given.
std::string gPrompt;
LRESULT CALLBACK PromptProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == XSB_SETTEXT && wParam == STATUS_PROMPT && lParam)
        gPrompt = reinterpret_cast<const char*>(lParam);
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DimensionToolTest : public vtest::ToolTest {
  protected:
    void SetUp() override
    {
        vtest::ToolTest::SetUp();
        ASSERT_EQ(Skarnel_Init(), 1);
        Cotation_Init();
        // Texts at their own size: a document read by a test before this
        // one may have left a view scale.
        flCotationViewScale = FLT_MAX;
        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "CotationToolHost";
        RegisterClass(&wc);
        host = CreateWindow("CotationToolHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 500, 900, nullptr, nullptr, nullptr,
                            nullptr);
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(Cotation_CreatePalette(host), 1);
        for (auto [x, y] : {std::pair{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 6.0f}, {0.0f, 6.0f}})
            ASSERT_TRUE(Node_Add(layer0, x, y, 0.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0));
        Model_Calcul(5, &rectDrawWin);
    }
    void TearDown() override
    {
        if (bToolRunning)
            Command(CMD_TOOL_ABANDON);
        DestroyWindow(host);
        Skarnel_Exit();
        vtest::ToolTest::TearDown();
    }
    void ClickNode(int n) { Click(layer0->pNode[n].x, layer0->pNode[n].y); }
    int Node(int dimension, int k) const { return layer0->pCotation[dimension].piNode[k]; }
    // The middle of a dimension's text as the last drawing placed it.
    POINT TextCentre(int dimension)
    {
        Headless_RunUntilIdle();
        const POINT* f = layer0->pCotation[dimension].ptFrame;
        POINT c{(f[0].x + f[2].x) / 2, (f[0].y + f[2].y) / 2};
        EXPECT_TRUE(Cotation_HitTest(c.x, c.y, layer0, dimension));
        return c;
    }

    HWND host = nullptr;
};

TEST_F(DimensionToolTest, HorizontalDimensionFromClickedNodesThenItsLinePlace)
{
    Cotation_SetPaletteKind(COTATION_HORIZONTAL);
    Command(CMD_COT_CREATE);
    ASSERT_EQ(bToolRunning, 1);
    ClickNode(0);
    ClickNode(1);
    Command(CMD_TOOL_END);  // Enter: the measured nodes are in
    Click(5.0f, -4.0f);     // the dimension line's place
    ASSERT_EQ(layer0->iNbCotation, 1);
    const Cotation& c = layer0->pCotation[0];
    EXPECT_EQ(c.iKind, COTATION_HORIZONTAL);
    EXPECT_EQ(c.iNbNode, 2);
    EXPECT_EQ(Node(0, 0), 0);
    EXPECT_EQ(Node(0, 1), 1);
    // The placement click made no node of its own.
    EXPECT_EQ(layer0->iNbNode, 4);
    // The tool waits for the next dimension's nodes; Enter ends it and the
    // dimension is one undo step.
    EXPECT_EQ(bToolRunning, 1);
    Command(CMD_TOOL_END);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(layer0->iNbCotation, 1);
    Undo_UndoGroup(0);
    EXPECT_EQ(Layer_GetPtr(0)->iNbCotation, 0);
}

TEST_F(DimensionToolTest, FewerThanTwoNodesMakeNoDimension)
{
    Cotation_SetPaletteKind(COTATION_REAL);
    Command(CMD_COT_CREATE);
    ClickNode(2);
    Command(CMD_TOOL_END);
    Click(5.0f, -4.0f);
    EXPECT_EQ(layer0->iNbCotation, 0);
}

TEST_F(DimensionToolTest, AngleOnThreeSelectedNodesSharesTheMiddleOne)
{
    Cotation_SetPaletteKind(COTATION_ANGLE);
    for (int n : {1, 0, 3})
        Selection_AddNode(layer0, n, 0, 0, 1);
    Command(CMD_COT_CREATE_ON_SELECTION);
    ASSERT_EQ(bToolRunning, 1);
    Click(3.0f, 3.0f);  // the arc's place, inside the right angle at node 0
    ASSERT_EQ(layer0->iNbCotation, 1);
    const Cotation& c = layer0->pCotation[0];
    EXPECT_EQ(c.iKind, COTATION_ANGLE);
    ASSERT_EQ(c.iNbNode, 4);
    EXPECT_EQ(Node(0, 0), 1);
    EXPECT_EQ(Node(0, 1), 0);
    EXPECT_EQ(Node(0, 2), 0);
    EXPECT_EQ(Node(0, 3), 3);
    // The command on the selection makes one dimension and ends.
    EXPECT_EQ(bToolRunning, 0);
}

TEST_F(DimensionToolTest, DraggingSelectedDimensionsMovesTheirLineOrTheirText)
{
    Cotation_SetPaletteKind(COTATION_HORIZONTAL);
    for (int n : {0, 1})
        Selection_AddNode(layer0, n, 0, 0, 1);
    Command(CMD_COT_CREATE_ON_SELECTION);
    Click(5.0f, -4.0f);
    ASSERT_EQ(layer0->iNbCotation, 1);
    float before[3];
    Cotation_GetOffset(&layer0->pCotation[0], before);
    Cotation_AddToSelection(layer0, 0, 0, 0);

    // The drawing window starts the drag with the cursor on the dimension.
    MoveTo(ScreenOf(5.0f, -4.0f));
    drawServices.startTool(DRAWTOOL_DRAG_COTATION2);
    ASSERT_EQ(bToolRunning, 1);
    Click(5.0f, -7.0f);
    EXPECT_EQ(bToolRunning, 0);
    float after[3];
    Cotation_GetOffset(&layer0->pCotation[0], after);
    EXPECT_NEAR(after[1] - before[1], -3.0f, 0.2f);
    EXPECT_NEAR(after[0], before[0], 0.2f);

    MoveTo(ScreenOf(5.0f, -7.0f));
    drawServices.startTool(DRAWTOOL_DRAG_COTATION);
    Click(8.0f, -7.0f);
    EXPECT_NEAR(layer0->pCotation[0].flDisplacement[0], 3.0f, 0.2f);
    float unchanged[3];
    Cotation_GetOffset(&layer0->pCotation[0], unchanged);
    EXPECT_NEAR(unchanged[1], after[1], 1e-4f);

    // Each drag is a step of its own in the undo.
    Undo_UndoGroup(0);
    EXPECT_EQ(Layer_GetPtr(0)->pCotation[0].flDisplacement[0], 0.0f);
}

TEST_F(DimensionToolTest, TheStyleToolGivesAClickedDimensionThePaletteStyle)
{
    Cotation_SetPaletteKind(COTATION_HORIZONTAL);
    for (int n : {0, 1})
        Selection_AddNode(layer0, n, 0, 0, 1);
    Command(CMD_COT_CREATE_ON_SELECTION);
    Click(5.0f, -4.0f);
    ASSERT_EQ(layer0->iNbCotation, 1);
    const int kind = layer0->pCotation[0].iKind;

    // The palette's line now takes another colour.
    CDS style;
    Cotation_CDSInit(&style);
    ASSERT_EQ(Cotation_DialogToCDS(&style), nullptr);
    const int colour = style.line.pen.iColor == 3 ? 4 : 3;
    style.line.pen.iColor = colour;
    Cotation_CDSToDialog(&style);
    Cotation_CDSFree(&style);

    Command(CMD_COT_APPLY_STYLE);
    ASSERT_EQ(bToolRunning, 1);
    ClickAt(TextCentre(0));  // on the dimension's text
    EXPECT_EQ(layer0->pCotation[0].iKind, kind);
    CDS applied;
    Cotation_CDSInit(&applied);
    Cotation_CotationToCDS(&layer0->pCotation[0], &applied, 0);
    EXPECT_EQ(applied.line.pen.iColor, colour);
    Cotation_CDSFree(&applied);

    // A click on nothing only beeps; the tool goes on.
    const int beeps = Headless_BeepCount();
    Click(-15.0f, 15.0f);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(bToolRunning, 1);
}

// One dimension restyled per run, as the program starts its tools: a click
// on the dimension line rather than its text finds no dimension. The tool
// beeps and waits for the click again, saying where to click; the text then
// takes the style and ends the run.
TEST_F(DimensionToolTest, AClickOnADimensionsLineAsksForItsTextAgain)
{
    Cotation_SetPaletteKind(COTATION_HORIZONTAL);
    for (int n : {0, 1})
        Selection_AddNode(layer0, n, 0, 0, 1);
    Command(CMD_COT_CREATE_ON_SELECTION);
    Click(5.0f, -4.0f);
    ASSERT_EQ(layer0->iNbCotation, 1);
    const POINT text = TextCentre(0);

    WNDCLASS wc{};
    wc.lpfnWndProc = PromptProc;
    wc.lpszClassName = "CotationPromptBar";
    RegisterClass(&wc);
    hwndStatus = CreateWindow("CotationPromptBar", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    bInteractiveShot = 1;
    Command(CMD_COT_APPLY_STYLE);
    ASSERT_EQ(bToolRunning, 1);
    const int beeps = Headless_BeepCount();
    Click(1.5f, -4.0f);  // on the dimension line, far from its text
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(bToolRunning, 1) << "the tool waits for another click";
    EXPECT_NE(gPrompt.find("Cliquer le texte d'une cote"), std::string::npos) << gPrompt;

    ClickAt(text);
    EXPECT_EQ(bToolRunning, 0) << "one dimension restyled ends the run";
    int position = -1;
    EXPECT_EQ(Cotation_IsSelected(iFirstLayer, 0, &position), 1);
    DestroyWindow(hwndStatus);
    hwndStatus = nullptr;
}

}  // namespace
