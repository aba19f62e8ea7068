// Tools in the whole program: started by a key, a command or a menu, clicked
// in the drawing window, ended by Enter through the dispatcher; what they
// say in the status bar when a click cannot be used.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialogs/menu.h"

#include "model/extrema.h"
#include "model/toolstate.h"
#include "sdk/commandids.h"
#include "sdk/statusbar.h"
#include "sdk/velmora_model.h"

#include "views/draw.h"
#include "views/grid.h"
#include "views/pick.h"
#include "views/pov.h"

#include "tools/interactive.h"

#include "tests/shell/program_fixture.h"
#include "tests/support/picture.h"

namespace {

// The last text each part of the status bar was given.
std::string gStatusText[STATUS_CLOCK + 1];
WNDPROC gStatusProc = nullptr;

LRESULT CALLBACK StatusSpy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == XSB_SETTEXT && wParam <= STATUS_CLOCK && lParam)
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
    static const std::string& Prompt() { return gStatusText[STATUS_PROMPT]; }
    void MoveTo(float x, float y, float z)
    {
        Node n{};
        n.x = x, n.y = y, n.z = z;
        Model_GetScreenCoord(&n, nullptr, &rectDrawWin);
        POINT p = {Model_TruncToInt(n.sx + 0.5f), Model_TruncToInt(n.sy + 0.5f)};
        ClientToScreen(hwndDraw, &p);
        Headless_MouseMove(p.x, p.y);
        Headless_RunUntilIdle();
    }
    void ClickAt(float x, float y, float z)
    {
        MoveTo(x, y, z);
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
    // The program quit, as at the end of a test, and the process ready for
    // the next start.
    void Quit()
    {
        TearDown();
        SetUp();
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
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 1);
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

// The figures drawn over the drawing window outlived the program: the
// drawing window of the next start in the process drew them again where
// nothing was, and the first point picked there inverted them away.
TEST_F(ToolsProgramTest, FiguresShownAtQuitAreGoneAtTheNextStart)
{
    const struct {
        const char* name;
        int snapToGrid;  // the setting, at both starts
        std::function<void()> show;
    } cases[] = {
        {"snap marker", 0,
         [this] {
             Key('V');
             ClickAt(0, 0, 0);
             ClickAt(10, 0, 0);
             Key(VK_RETURN);
             EXPECT_EQ(Layer_GetPtr(0)->iNbVector, 1);
         }},
        {"forced pointer's mark", 1,
         [this] {
             Key('V');
             MoveTo(3, 2, 0);
             EXPECT_NE(ptForcedPointerMark.x, -1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bSnapCursorToGrid = c.snapToGrid;
        ASSERT_TRUE(StartWithLayerZero());
        Headless_RunFor(3010);  // the splash has gone
        const vtest::Picture fresh = vtest::captureWindow(hwndDraw);
        c.show();
        Quit();
        bSnapCursorToGrid = c.snapToGrid;
        ASSERT_TRUE(StartWithLayerZero());
        Headless_RunFor(3010);
        EXPECT_EQ(vtest::countDifferences(fresh, vtest::captureWindow(hwndDraw)), 0);
        Quit();
    }
}

TEST_F(ToolsProgramTest, EscapeRollsTheRunBackAndAnotherToolOnlyBeeps)
{
    ASSERT_TRUE(StartWithLayerZero());
    bInteractiveShot = 0;  // multiple creation: the run waits for more after a segment
    Command(CMD_SEGMENT_CREATE);
    ClickAt(0, 0, 0);
    ClickAt(5, 5, 0);
    ASSERT_EQ(Layer_GetPtr(0)->iNbVector, 1);
    // A tool command while the tool waits is refused by its modes.
    Command(CMD_POLYGON_CREATE);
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
    Command(CMD_SEGMENT_CREATE);
    ClickAt(0, 0, 0);
    ClickAt(8, 0, 0);
    Command(CMD_TOOL_END);
    ASSERT_EQ(Layer_GetPtr(0)->iNbVector, 1);
    // The right press on the segment pushed its two ends on the history.
    Draw_PushNodePoint(Layer_GetPtr(0), 0);
    Draw_PushNodePoint(Layer_GetPtr(0), 1);
    Command(CMD_SEGMENT_ERASE);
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
    Command(CMD_VIEW_TOP);
    Command(CMD_BODY_PARALLELEPIPED);
    ClickAt(0, 0, 0);
    ClickAt(5, 5, 0);
    const int beeps = Headless_BeepCount();
    ClickAt(5, 8, 0);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_EQ(bToolRunning, 1) << "the tool waits for the height";
    EXPECT_EQ(bFlag[XMODE_WAIT_POINT], 1);
    EXPECT_EQ(iNbPickPoint, 2);
    EXPECT_EQ(Layer_GetPtr(0)->iNbNode, 0);
    EXPECT_NE(Prompt().find("Cliquer la hauteur hors du plan de la base"), std::string::npos) << Prompt();

    Command(CMD_VIEW_FRONT);
    ClickAt(5, 0, 4);
    EXPECT_EQ(bToolRunning, 0);
    Layer* layer = Layer_GetPtr(0);
    ASSERT_EQ(layer->iNbNode, 8);
    float top = 0.0f;
    for (int k = 0; k < layer->iNbNode; ++k)
        top = std::fmax(top, layer->pNode[k].z);
    EXPECT_NEAR(top, 4.0f, 0.1f);
}

// Steps run one per idle turn of the menu loop.
struct MenuWalk {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    static void Run(void* context)
    {
        auto* w = static_cast<MenuWalk*>(context);
        if (w->next < w->steps.size())
            w->steps[w->next++]();
        else if (w->next++ < w->steps.size() + 3)
            Headless_KeyPress(VK_ESCAPE);  // a step that missed: the menu goes
    }
};

POINT CentreOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The position of the item of a menu whose text, without its mnemonic
// marks, starts with `text`; -1 when none.
int ItemOf(HMENU menu, const char* text)
{
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char item[256] = "";
        GetMenuString(menu, UINT(i), item, sizeof item, MF_BYPOSITION);
        std::string plain;
        for (const char* c = item; *c; ++c)
            if (*c != '&')
                plain += *c;
        if (plain.rfind(text, 0) == 0)
            return i;
    }
    return -1;
}

// A tool chosen in the menus, the pointer left where the menu was (over the
// toolbars, whose tooltips then come): once the menu closes, the status bar
// shows the tool's first prompt, not the menu item's or a button's help text.
TEST_F(ToolsProgramTest, AToolStartedFromAMenuShowsItsFirstPrompt)
{
    ASSERT_TRUE(StartWithLayerZero());
    Headless_AdvanceClock(4000);  // the splash screen goes
    Headless_RunUntilIdle();
    Node_Add(Layer_GetPtr(0), 0, 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Command(CMD_VIEW_TOP);     // a top view, where the dimension tools run
    Command(CMD_COT_PALETTE);  // the dimension palette, which gives them their kind
    WatchStatus();
    const struct {
        std::vector<const char*> path;
        int command;
    } cases[] = {
        {{"Outils", "Dessin", "Polygones",
          "Cr\xE9"
          "er un polygone"},
         408},
        {{"Outils", "Cotation",
          "Cr\xE9"
          "er une cote"},
         468},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<int> items;
        HMENU menu = GetMenu(hwndMain);
        for (const char* name : c.path) {
            items.push_back(ItemOf(menu, name));
            ASSERT_GE(items.back(), 0) << name;
            menu = GetSubMenu(menu, items.back());
        }
        RECT title{};
        ASSERT_TRUE(vctl::menuBarItemRect(hwndMain, items[0], &title));
        MenuWalk walk;
        for (size_t k = 1; k < items.size(); ++k) {
            const int level = int(k) - 1, item = items[k];
            walk.steps.push_back([level, item] {
                RECT r{};
                if (vctl::openMenuItemRect(level, item, &r)) {
                    const POINT p = CentreOf(r);
                    Headless_MouseMove(p.x, p.y);
                }
            });
        }
        walk.steps.push_back([] {
            Headless_MouseDown(0);
            Headless_MouseUp(0);
        });
        Headless_SetIdleHook(MenuWalk::Run, &walk);
        const POINT t = CentreOf(title);
        Headless_MouseMove(t.x, t.y);
        Headless_RunUntilIdle();
        Headless_MouseDown(0);
        Headless_RunUntilIdle();
        Headless_SetIdleHook(nullptr, nullptr);
        Headless_RunUntilIdle();
        ASSERT_EQ(bToolRunning, 1);
        ASSERT_EQ(iToolCommand, c.command);
        ASSERT_NE(Interactive_Prompt(), nullptr);
        EXPECT_EQ(Prompt(), Interactive_Prompt());
        // The tooltip of the button under the pointer leaves it.
        Headless_AdvanceClock(1000);
        Headless_RunUntilIdle();
        EXPECT_EQ(Prompt(), Interactive_Prompt());
        // A menu looked at while the tool waits, then left: the prompt is back.
        RECT file{};
        ASSERT_TRUE(vctl::menuBarItemRect(hwndMain, 0, &file));
        MenuWalk look;
        std::string shown;
        look.steps = {[] {
                          RECT r{};
                          if (vctl::openMenuItemRect(0, 0, &r)) {
                              const POINT p = CentreOf(r);
                              Headless_MouseMove(p.x, p.y);
                          }
                      },
                      [&] {
                          shown = Prompt();
                          Headless_KeyPress(VK_ESCAPE);
                      }};
        Headless_SetIdleHook(MenuWalk::Run, &look);
        const POINT f = CentreOf(file);
        Headless_MouseMove(f.x, f.y);
        Headless_RunUntilIdle();
        Headless_MouseDown(0);
        Headless_RunUntilIdle();
        Headless_SetIdleHook(nullptr, nullptr);
        Headless_RunUntilIdle();
        EXPECT_NE(shown, Interactive_Prompt()) << "the menu shows its item's help";
        EXPECT_EQ(Prompt(), Interactive_Prompt());
        Command(CMD_TOOL_ABANDON);
    }
}

}  // namespace
