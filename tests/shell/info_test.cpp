// The splash screen, the About window, the model statistics and the debug window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/layer.h"
#include "model/object.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "shell/info.h"

#include "tests/model/dialog_script.h"
#include "tests/shell/program_fixture.h"

namespace {

using shelltest::ProgramTest;

// Fixture for windows that float over the main one: each test begins with the program started and
// the start-up splash already timed out, so neither its window nor its mouse capture can be
// mistaken for those under test.
class InfoTest : public ProgramTest {
  protected:
    // The base set-up must come before Start(). A failed assertion here is fatal, so the test body
    // is then not run.
    void SetUp() override
    {
        ProgramTest::SetUp();
        ASSERT_TRUE(Start());
        // The start-up's splash is gone once its three seconds have run.
        Headless_RunFor(APROPOS_SPLASH_MS + 10);
    }
    // The topmost popup that is neither the main window nor one of its children.
    static HWND TopPopup()
    {
        HWND found = nullptr;
        // EnumWindows visits top-level windows from the top of the Z order down, so the first
        // match is the uppermost. The lambda captures nothing, as a Win32 callback requires, and
        // hands its result back through the LPARAM. With no match the result stays null.
        EnumWindows(
            [](HWND hwnd, LPARAM p) -> BOOL {
                if (hwnd != hwndMain && IsWindowVisible(hwnd) && (GetWindowLong(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST)) {
                    *reinterpret_cast<HWND*>(p) = hwnd;
                    // Returning FALSE ends the enumeration, which keeps a lower window from
                    // replacing the match.
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
};

TEST_F(InfoTest, SplashGoesAfterThreeSecondsOrAtTheFirstKey)
{
    HWND splash = Apropos_ShowSplash();
    ASSERT_TRUE(IsWindow(splash));
    RECT r;
    GetWindowRect(splash, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(GetCapture(), splash);
    // The two runs straddle the limit: 10 ms before it the splash must still stand, and 20 ms
    // later, 10 ms past it, it must be gone.
    Headless_RunFor(APROPOS_SPLASH_MS - 10);
    EXPECT_TRUE(IsWindow(splash));
    Headless_RunFor(20);
    EXPECT_FALSE(IsWindow(splash));
    EXPECT_EQ(GetCapture(), nullptr);
    // A second splash is needed for the key, since the first one has already timed out.
    splash = Apropos_ShowSplash();
    Headless_RunUntilIdle();
    Headless_KeyPress('A');
    Headless_RunUntilIdle();
    EXPECT_FALSE(IsWindow(splash));
}

TEST_F(InfoTest, AboutShowsTheVersionAndTheFirstClickCloses)
{
    Command_Dispatch(hwndMain, CMD_ABOUT, 0, 0, 1, 0);
    Headless_RunUntilIdle();
    HWND about = TopPopup();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(GetWindow(about, GW_OWNER), hwndMain);
    EXPECT_EQ(GetCapture(), about);
    RECT r;
    GetWindowRect(about, &r);
    // Centred with integer division: a 400-pixel window on a 1024-pixel screen would start at 312.
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
    // The version and the build are written in red right of the labels.
    HDC dc = GetDC(about);
    int red = 0;
    // Each pure red pixel adds one to the count. A point outside the drawable area gives
    // CLR_INVALID, which is not red, so scanning to the full window width does no harm.
    for (int y = 50; y < 90; y++)
        for (int x = 265; x < r.right - r.left; x++)
            red += GetPixel(dc, x, y) == RGB(255, 0, 0);
    ReleaseDC(about, dc);
    EXPECT_GT(red, 20);
    Headless_Click(r.left + 5, r.top + 5, 0);
    Headless_RunUntilIdle();
    EXPECT_FALSE(IsWindow(about));
    EXPECT_EQ(GetCapture(), nullptr);
}

// A layer with `nodes` nodes, one segment and the objects named.
Layer* MakeLayer(int number, int nodes, std::vector<const char*> objects)
{
    Layer* layer = Layer_Create(number, 0);
    // Nodes lie along the x axis at 0, 1, 2 and so on.
    for (int i = 0; i < nodes; i++)
        Node_Add(layer, float(i), 0, 0, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // The segment joins nodes 0 and 1, so callers must ask for at least two nodes.
    Vector_Add(layer, 0, 1, 0, nullptr, 0, 0);
    for (const char* name : objects) {
        // The object takes the list over.
        int32_t* list = nullptr;
        // Allocated anew for each object, because two objects must not own the same list.
        AllocPtr2_(&list, 0, 2 * sizeof(int32_t), __FILE__, __LINE__);
        list[0] = 0;
        list[1] = 1;
        Object_Add(layer, name, list, 2, Object_TypeFromName(name), 1);
    }
    return layer;
}

TEST_F(InfoTest, StatisticsListEveryLayerAndTheirTotals)
{
    MakeLayer(7, 3, {"SPN", "CAM", "BEZ"});
    MakeLayer(12, 2, {});
    std::vector<std::string> lines, totals;
    coretest::DialogScript script;
    // The step runs while the dialog is up and fills the vectors by reference, so they must
    // outlive script.Run.
    script.steps = {[&](HWND dlg) {
        for (int id : {300, 301}) {
            HWND list = GetDlgItem(dlg, id);
            for (LRESULT i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); i++) {
                char text[128] = "";
                SendMessage(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
                (id == 300 ? lines : totals).push_back(text);
            }
        }
        // Posted rather than sent, so the step finishes before the dialog handles OK.
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    script.Run([] { return Command_Dispatch(hwndMain, CMD_LAYER_INFO, 0, 0, 1, 0); });
    // Cameras are objects but not curves.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"000\t0\t0\t0\t0\t0\t0", "007\t3\t1\t0\t3\t2\t0", "012\t2\t1\t0\t0\t0\t0"}));
    // The totals add up the rows: 0+3+2 nodes make 5, 0+1+1 segments make 2, and layer 7 alone
    // supplies the 3 objects and 2 curves.
    EXPECT_EQ(totals, (std::vector<std::string>{"Total\t5\t2\t0\t3\t2\t0"}));
}

TEST_F(InfoTest, StatisticsOfAnEmptyModelShowZeros)
{
    std::vector<std::string> totals;
    // Starts at -1, a count no list gives, so a step that never ran fails the check.
    int lines = -1;
    coretest::DialogScript script;
    script.steps = {[&](HWND dlg) {
        lines = int(SendMessage(GetDlgItem(dlg, 300), LB_GETCOUNT, 0, 0));
        char text[128] = "";
        SendMessage(GetDlgItem(dlg, 301), LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text));
        totals.push_back(text);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    script.Run([] { return Info_OpenStatistics(); });
    EXPECT_EQ(lines, 1) << "the new document's layer 0";
    EXPECT_EQ(totals, (std::vector<std::string>{"Total\t0\t0\t0\t0\t0\t0"}));
}

TEST_F(InfoTest, DebugWindowOpensOnceAndItsCloseBoxCloses)
{
    Command_Dispatch(hwndMain, CMD_DEBUG, 0, 0, 1, 0);
    HWND first = hwndDebug;
    ASSERT_TRUE(IsWindow(first));
    Command_Dispatch(hwndMain, CMD_DEBUG, 0, 0, 1, 0);
    // The second command must keep the same window, not replace it with a new one.
    EXPECT_EQ(hwndDebug, first);
    // The close box posts its child id to the main window.
    HWND frame = GetParent(first);
    // The click is aimed from the frame's corner, not the debug window's, because the close box
    // belongs to the parent.
    RECT r;
    GetWindowRect(frame, &r);
    Headless_RunUntilIdle();
    Headless_Click(r.left + 6, r.top + 5, 0);
    Headless_RunUntilIdle();
    EXPECT_EQ(hwndDebug, nullptr);
    EXPECT_FALSE(IsWindow(frame));
}

}  // namespace
