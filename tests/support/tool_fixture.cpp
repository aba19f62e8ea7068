// Tool tests' drawing window and main window; see tool_fixture.h.
#include "tests/support/tool_fixture.h"

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/modelview.h"
#include "model/selection.h"
#include "model/undo.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/linestyle.h"
#include "views/mouse.h"
#include "views/paint.h"
#include "views/pick.h"
#include "views/pov.h"

#include "tools/arcbuilder.h"
#include "tools/interactive.h"

#include "shell/command.h"
#include "shell/main.h"
#include "shell/modelwiring.h"
#include "shell/toolwiring.h"

namespace vtest {

namespace {

// The window procedure is a free function and cannot reach the fixture, so SetUp points this at
// the running test's vector. TearDown clears it after the windows are gone; while it is null,
// commands are executed but not logged.
std::vector<int>* commandLog = nullptr;
HPALETTE toolPalette = nullptr;

}  // namespace

LRESULT CALLBACK ToolTestMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_COMMAND)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Logged before it is executed, so a command that triggers others by sending messages still
    // comes ahead of them in the list.
    if (commandLog)
        commandLog->push_back(LOWORD(wParam));
    Command_Execute(hwnd, LOWORD(wParam), lParam, HIWORD(wParam));
    return 0;
}

void ToolTest::SetUp()
{
    HeadlessTest::SetUp();
    Headless_SetScreenSize(800, 600);
    commandLog = &commands;
    ASSERT_EQ(Init_BuildCommandIndex(), 1);
    Init_ConnectModel();
    Init_ConnectTools();
    // What a test before this one in the same process picked is gone with its layers.
    pickCur = ClickPoint{};
    for (ClickPoint& p : pickHistory)
        p = ClickPoint{};
    // And so are the settings and modes it left behind.
    bToolRunning = bToolPickMode = bToolFeedbackDrawn = 0;
    iToolCursor = iToolPickFlags = iToolPickParam = iToolStepFlags = 0;
    iSelectTool = SELECT_TOOL_POINT;
    iSelectMode = SELECT_NODES;
    iCursorMode = CURSOR_MODE_TOOL;
    iClickMode = CLICK_ORDINARY;
    bInteractiveShot = bPolishMode = 0;
    bConstraint = 0;
    Match_SetDefaults();
    Cercle_ResetNumeric();
    for (int& f : bFlag)
        f = 0;

    Layer_FreeTable();  // a model a test before this one left
    Layer_InitTable();
    iLayerMode = LAYER_MODE_ALL;
    // Made once per process and reused; TearDown clears hPalette but leaves this handle alone.
    if (!toolPalette)
        toolPalette = Palette_DefaultPalette();
    hPalette = toolPalette;
    Metrics_Reset();
    Metrics_CalculGlobales();
    flCurrentModelUnitToCm = 1.0f;
    flScreenHPixPerCm = flScreenVPixPerCm = 12.0f;
    for (int axis = 0; axis < 3; ++axis) {
        flGridOrigin[axis] = -20.0f;
        flGridSize[axis] = 40.0f;
        flGridStep[axis] = 1.0f;
        iGridSubRatio[axis] = 1;
        flGridAltitude[axis] = 0.0f;
    }
    bGridVisible = 0;
    EditLine_InitDefaultStyles();
    // Needs the table made by Layer_InitTable above. ToolTest::SetUp makes this the current layer,
    // and tests reach it through layer0.
    layer0 = Layer_Create(0, 0);
    ASSERT_NE(layer0, nullptr);
    layer0->uFlags |= LAYER_SHOWN;
    Layer_ChangeCur(layer0, 0);

    povPers = Pov{};
    Pov_SetDefaults(&povPers);
    pCurPov = &povPers;
    povPers.iWindowMode = DRAW_MODE_DOCKED;
    iLastShow = VIEW_TOP;
    iCurGrid = 0;
    bAutoScale = 0;
    bChangePovOrImage = 1;
    Model_SetWorkPlaneAxes();

    iNbUndoMax = 50;
    iUndoMemoryPercent = 50;
    ASSERT_EQ(Undo_Init(), 1);

    WNDCLASS wc{};
    wc.lpfnWndProc = ToolTestMainProc;
    wc.lpszClassName = "VTestToolMain";
    // The result is not checked because window classes outlive a test: from the second tool test
    // in a process on, the name is already registered. For the same reason the drawing class below
    // is accepted if it either registers now or is found already there.
    RegisterClass(&wc);
    WNDCLASS existing;
    ASSERT_TRUE(Draw_RegisterClass() || GetClassInfo(nullptr, "VelmoraDrawClass", &existing));
    hwndMain = CreateWindowEx(0, "VTestToolMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(Draw_CreateWindow(hwndMain), nullptr);
    // Messages left by the window creation are handled before the model is projected on
    // rectDrawWin; the second run handles what the projection caused.
    Headless_RunUntilIdle();
    Model_Calcul(5, &rectDrawWin);
    Headless_RunUntilIdle();
}

// The windows go first, while the undo buffer, the command index and the layers they may use still
// exist. IsWindow covers a test that has already closed one of them, and the drawing window goes
// before the main window it was created with.
void ToolTest::TearDown()
{
    if (hwndDraw && IsWindow(hwndDraw))
        DestroyWindow(hwndDraw);
    if (hwndMain && IsWindow(hwndMain))
        DestroyWindow(hwndMain);
    hwndMain = hwndDraw = nullptr;
    Interactive_FreePoints();
    Init_FreeCommandIndex();
    Undo_Free();
    Layer_FreeTable();
    // The palette is kept for the next tool test, but the program a fresh
    // process holds has none: a colour the current view's background hides
    // would be swapped in the drawing of a test that runs next.
    hPalette = nullptr;
    commandLog = nullptr;
    HeadlessTest::TearDown();
}

// Projects a throwaway node that belongs to no layer, then truncates its screen coordinates to
// whole pixels. The result holds for the view as last calculated, so a test that changes the view
// must run Model_Calcul before asking.
POINT ToolTest::ScreenOf(float x, float y, float z) const
{
    Node n{};
    n.x = x;
    n.y = y;
    n.z = z;
    Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
    return POINT{Model_TruncToInt(n.sx), Model_TruncToInt(n.sy)};
}

void ToolTest::MoveTo(POINT client)
{
    // The injected mouse takes screen coordinates, while tests speak in client coordinates of the
    // drawing window.
    POINT screen = client;
    ClientToScreen(hwndDraw, &screen);
    Headless_MouseMove(screen.x, screen.y);
    Headless_RunUntilIdle();
}

// The queue is run between press and release, so the tool has dealt with the press before the
// button comes up.
void ToolTest::ClickAt(POINT client)
{
    MoveTo(client);
    Headless_MouseDown(0);
    Headless_RunUntilIdle();
    Headless_MouseUp(0);
    Headless_RunUntilIdle();
}

void ToolTest::DragFrom(POINT from, POINT to)
{
    MoveTo(from);
    Headless_MouseDown(0);
    Headless_RunUntilIdle();
    // The stop halfway gives the tool a move with the button held before the end point: from (0,
    // 0) to (100, 40) it passes (50, 20).
    MoveTo(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
    MoveTo(to);
    Headless_MouseUp(0);
    Headless_RunUntilIdle();
}

void ToolTest::Command(int id)
{
    // Posted rather than sent, so the command arrives through the message queue and
    // ToolTestMainProc records it; it has been handled when this returns.
    PostMessage(hwndMain, WM_COMMAND, static_cast<WPARAM>(id), 0);
    Headless_RunUntilIdle();
}

void ToolTest::Key(int vk)
{
    Headless_KeyPress(vk);
    Headless_RunUntilIdle();
}

}  // namespace vtest
