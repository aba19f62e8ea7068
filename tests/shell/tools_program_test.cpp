// Tools in the whole program: started by a key, a command or a menu, clicked
// in the drawing window, ended by Enter through the dispatcher; what they
// say in the status bar when a click cannot be used.
#include <cmath>
#include <string>

#include "model/extrema.h"
#include "model/toolstate.h"
#include "sdk/velmora_model.h"
#include "tests/shell/program_fixture.h"
#include "tools/interactive.h"
#include "views/draw.h"
#include "views/pov.h"

namespace {

// The last text each part of the status bar was given.
std::string gStatusText[4];
WNDPROC gStatusProc = nullptr;

LRESULT CALLBACK StatusSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == XSB_SETTEXT && wParam < 4 && lParam)
        gStatusText[wParam] = reinterpret_cast<const char*>(lParam);
    return CallWindowProc(gStatusProc, hwnd, msg, wParam, lParam);
}

class ToolsProgramTest : public shelltest::ProgramTest {
  protected:
    // The prompt part of the status bar, watched from now on.
    void WatchStatus()
    {
        for (std::string& t : gStatusText)
            t.clear();
        gStatusProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(hwndStatus, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StatusSpy)));
    }
    static const std::string& Prompt() { return gStatusText[1]; }
    void ClickAt(float x, float y, float z)
    {
        Node n{};
        n.x = x, n.y = y, n.z = z;
        Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
        POINT p = {Model_TruncToInt(n.sx + 0.5f), Model_TruncToInt(n.sy + 0.5f)};
        ClientToScreen(hwndDraw, &p);
        Headless_MouseMove(p.x, p.y);
        Headless_RunUntilIdle();
        Headless_MouseDown(0);
        Headless_RunUntilIdle();
        Headless_MouseUp(0);
        Headless_RunUntilIdle();
    }
    // Started, with layer 0 current as a new document has it.
    bool StartWithLayerZero()
    {
        if (!Start())
            return false;
        if (!Layer_GetPtr(0))
            Layer_Create(0, 0);
        Layer_ChangeCur(Layer_GetPtr(0), 0);
        return pLayerCur != nullptr;
    }
    void Command(int id)
    {
        PostMessage(hwndMain, WM_COMMAND, WPARAM(id), 0);
        Headless_RunUntilIdle();
    }
    // A key pressed while the main window has the keyboard, translated by the
    // program's own loop (its key bindings) as a user's key is.
    void Key(int vk)
    {
        SetFocus(hwndMain);
        Headless_KeyPress(vk);
        for (int i = 0; i < 4; ++i)
            KillTime();
        Headless_RunUntilIdle();
    }
};

TEST_F(ToolsProgramTest, KeyVTwoClicksAndEnterLeaveOneSegmentOnLayerZero)
{
    ASSERT_TRUE(StartWithLayerZero());
    ASSERT_EQ(pLayerCur->iNum, 0);
    Key('V');
    ASSERT_EQ(bToolRunning, 1);
    EXPECT_EQ(iToolCommand, 395);
    EXPECT_EQ(bFlag[7], 1);
    ClickAt(0, 0, 0);
    ClickAt(10, 0, 0);
    Key(VK_RETURN);
    EXPECT_EQ(bToolRunning, 0);
    Layer* layer = Layer_GetPtr(0);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->iNbNode, 2);
    ASSERT_EQ(layer->iNbVector, 1);
    EXPECT_NEAR(layer->pNode[0].x, 0.0f, 0.1f);
    EXPECT_NEAR(layer->pNode[1].x, 10.0f, 0.1f);
    EXPECT_NEAR(layer->pNode[1].y, 0.0f, 0.1f);
    EXPECT_NEAR(layer->pNode[1].z, 0.0f, 1e-4f);
}

TEST_F(ToolsProgramTest, EscapeRollsTheRunBackAndAnotherToolOnlyBeeps)
{
    ASSERT_TRUE(StartWithLayerZero());
    bInteractiveShot = 0;  // multiple creation: the run waits for more after a segment
    Command(395);
    ClickAt(0, 0, 0);
    ClickAt(5, 5, 0);
    ASSERT_EQ(Layer_GetPtr(0)->iNbVector, 1);
    // A tool command while the tool waits is refused by its modes.
    Command(408);
    EXPECT_EQ(iToolCommand, 395);
    Command(CMD_TOOL_ABANDON);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(Layer_GetPtr(0)->iNbNode, 0);
    EXPECT_EQ(Layer_GetPtr(0)->iNbVector, 0);
    EXPECT_EQ(Undo_HistoryCount(0), 0);
}

TEST_F(ToolsProgramTest, TheSegmentMenuErasesTheClickedSegmentInReverseNotation)
{
    ASSERT_TRUE(StartWithLayerZero());
    Command(395);
    ClickAt(0, 0, 0);
    ClickAt(8, 0, 0);
    Command(CMD_TOOL_END);
    ASSERT_EQ(Layer_GetPtr(0)->iNbVector, 1);
    // The right press on the segment pushed its two ends on the history.
    Draw_PushNodePoint(Layer_GetPtr(0), 0);
    Draw_PushNodePoint(Layer_GetPtr(0), 1);
    Command(2001);
    EXPECT_EQ(bToolRunning, 0);
    EXPECT_EQ(Layer_GetPtr(0)->iNbVector, 0);
}

// A box in a top view: every click lies in the plane of the base, so the
// third click gives no height. The tool beeps, keeps its two corners and asks
// for the height again, saying how to give it; clicked in a front view, the
// height makes the box.
TEST_F(ToolsProgramTest, ABoxWithoutHeightInATopViewAsksForTheHeightAgain)
{
    ASSERT_TRUE(StartWithLayerZero());
    WatchStatus();
    Command(327);
    Command(483);
    ClickAt(0, 0, 0);
    ClickAt(5, 5, 0);
    const int beeps = Headless_BeepCount();
    ClickAt(5, 8, 0);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(bToolRunning, 1) << "the tool waits for the height";
    EXPECT_EQ(bFlag[7], 1);
    EXPECT_EQ(iNbPickPoint, 2);
    EXPECT_EQ(Layer_GetPtr(0)->iNbNode, 0);
    EXPECT_NE(Prompt().find("Cliquer la hauteur hors du plan de la base"), std::string::npos) << Prompt();

    Command(329);
    ClickAt(5, 0, 4);
    EXPECT_EQ(bToolRunning, 0);
    Layer* layer = Layer_GetPtr(0);
    ASSERT_EQ(layer->iNbNode, 8);
    float top = 0.0f;
    for (int k = 0; k < layer->iNbNode; ++k)
        top = std::fmax(top, layer->pNode[k].z);
    EXPECT_NEAR(top, 4.0f, 0.1f);
}

}  // namespace
