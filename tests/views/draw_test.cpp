#include "model/layerwin.h"

#include "views/draw.h"
#include "views/pov.h"

#include "shell/main.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/scene.h"

namespace {

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DrawWindowTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        Headless_SetScreenSize(800, 600);
        vtest::buildTestScene(vtest::SceneView::Top, 10, 10);
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = "VTestDrawMain";
        RegisterClass(&wc);
        WNDCLASS existing;
        ASSERT_TRUE(Draw_RegisterClass() || GetClassInfo(nullptr, "VelmoraDrawClass", &existing));
        hwndMain = CreateWindowEx(0, "VTestDrawMain", "", WS_POPUP | WS_VISIBLE, 50, 40, 500, 400, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(Draw_CreateWindow(hwndMain), nullptr);
        Headless_RunUntilIdle();
        povPers.iWindowMode = DRAW_MODE_DOCKED;
        povPers.rectWindow = RECT{-1, 0, 0, 0};
    }
    void TearDown() override
    {
        if (hwndDraw && IsWindow(hwndDraw))
            DestroyWindow(hwndDraw);
        DestroyWindow(hwndMain);
        hwndMain = hwndDraw = hwndLayer = nullptr;
        vtest::freeTestScene();
        HeadlessTest::TearDown();
    }
    static RECT ScreenRect()
    {
        RECT r;
        GetWindowRect(hwndDraw, &r);
        return r;
    }
};

TEST_F(DrawWindowTest, ClassAndDockedWindowFillTheMainClientArea)
{
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(nullptr, "VelmoraDrawClass", &wc));
    EXPECT_EQ(wc.style, UINT(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.hbrBackground, nullptr);
    EXPECT_EQ(wc.hCursor, nullptr);
    EXPECT_EQ(GetParent(hwndDraw), hwndMain);
    LONG_PTR style = GetWindowLongPtr(hwndDraw, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(style & WS_CLIPCHILDREN);
    EXPECT_EQ(rectDrawWin.left, 0);
    EXPECT_EQ(rectDrawWin.right, 500);
    EXPECT_EQ(rectDrawWin.bottom, 400);
    MoveWindow(hwndDraw, 0, 0, 321, 123, TRUE);
    Headless_RunUntilIdle();
    EXPECT_EQ(rectDrawWin.right, 321);
    EXPECT_EQ(rectDrawWin.bottom, 123);
}

TEST_F(DrawWindowTest, FullScreenTwiceChangesNothingTheSecondTime)
{
    ASSERT_NE(Draw_SetWindowMode(DRAW_MODE_FULL_SCREEN), 0);
    EXPECT_EQ(GetParent(hwndDraw), nullptr);
    EXPECT_FALSE(GetWindowLongPtr(hwndDraw, GWL_STYLE) & WS_THICKFRAME);
    EXPECT_EQ(povPers.iWindowMode, DRAW_MODE_FULL_SCREEN);
    RECT first = ScreenRect();
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(rectDrawWin.right, 800);
    EXPECT_EQ(Draw_SetWindowMode(DRAW_MODE_FULL_SCREEN), 0);
    RECT second = ScreenRect();
    EXPECT_TRUE(EqualRect(&first, &second));
    // Back to the docked window.
    ASSERT_NE(Draw_SetWindowMode(DRAW_MODE_DOCKED), 0);
    EXPECT_EQ(GetParent(hwndDraw), hwndMain);
    EXPECT_EQ(rectDrawWin.right, 500);
    EXPECT_EQ(rectDrawWin.bottom, 400);
}

TEST_F(DrawWindowTest, DockedWhenAlreadyDockedDoesNotMove)
{
    MoveWindow(hwndDraw, 7, 9, 100, 80, TRUE);
    RECT before = ScreenRect();
    ASSERT_NE(Draw_SetWindowMode(DRAW_MODE_DOCKED), 0);
    RECT after = ScreenRect();
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(DrawWindowTest, SizableWindowIsPlacedOnceThenKeepsTheUsersRectangle)
{
    // The layer window sits at the bottom of the main window.
    hwndLayer = CreateWindowEx(0, "VTestDrawMain", "", WS_CHILD | WS_VISIBLE, 0, 330, 500, 70, hwndMain, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(Draw_SetWindowMode(DRAW_MODE_SIZABLE), 0);
    EXPECT_TRUE(GetWindowLongPtr(hwndDraw, GWL_STYLE) & WS_THICKFRAME);
    RECT placed = ScreenRect();
    EXPECT_EQ(placed.left, 55);
    EXPECT_EQ(placed.top, 45);
    EXPECT_EQ(placed.bottom, 40 + 330 - 5);
    // The user resizes it; the point of view keeps the new rectangle.
    SetWindowPos(hwndDraw, nullptr, 20, 30, 200, 150, SWP_NOZORDER);
    Headless_RunUntilIdle();
    RECT user = ScreenRect();
    EXPECT_TRUE(EqualRect(&user, &povPers.rectWindow));
    ASSERT_NE(Draw_SetWindowMode(DRAW_MODE_DOCKED), 0);
    ASSERT_NE(Draw_SetWindowMode(DRAW_MODE_SIZABLE), 0);
    RECT again = ScreenRect();
    EXPECT_TRUE(EqualRect(&again, &user));
}

// While the sizable window sits on its first place it follows the main
// window's size (maximised, restored, resized by the window manager).
TEST_F(DrawWindowTest, SizableWindowOnItsFirstPlaceFollowsTheMainWindow)
{
    hwndLayer = CreateWindowEx(0, "VTestDrawMain", "", WS_CHILD | WS_VISIBLE, 0, 330, 500, 70, hwndMain, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(Draw_SetWindowMode(DRAW_MODE_SIZABLE), 0);
    const RECT first = ScreenRect();
    auto resizeMain = [](int width, int height) {
        SetWindowPos(hwndMain, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        Draw_FitSizableWindow();
        Headless_RunUntilIdle();
    };
    resizeMain(300, 250);
    RECT small = ScreenRect();
    EXPECT_EQ(small.left, 55);
    EXPECT_EQ(small.right, 50 + 300 - 1);  // as the first placement: a pixel short of the edge
    EXPECT_EQ(small.bottom, 40 + 250);
    resizeMain(500, 400);
    RECT back = ScreenRect();
    EXPECT_TRUE(EqualRect(&back, &first)) << back.right << "," << back.bottom;
}

// A rectangle the user gave the sizable window (or a document's point of view
// brought) is clamped into the room while the main window is smaller, and
// comes back whole with the room: it stayed clamped, leaving a block of the
// main window's grey beside it once the window was maximised again. The point
// of view keeps the whole rectangle throughout, and follows the main window.
TEST_F(DrawWindowTest, SizableWindowGetsItsWholeRectangleBackWithTheRoom)
{
    ASSERT_NE(Draw_SetWindowMode(DRAW_MODE_SIZABLE), 0);
    auto resizeMain = [](int width, int height) {
        SetWindowPos(hwndMain, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
        Draw_FitSizableWindow();
        Headless_RunUntilIdle();
    };
    SetWindowPos(hwndDraw, nullptr, 20, 30, 400, 250, SWP_NOZORDER);
    Headless_RunUntilIdle();
    const RECT user = ScreenRect();
    resizeMain(300, 250);
    RECT clamped = ScreenRect();
    EXPECT_EQ(clamped.left, user.left);
    EXPECT_EQ(clamped.right, 50 + 300);
    EXPECT_EQ(clamped.bottom, 40 + 250);
    EXPECT_TRUE(EqualRect(&povPers.rectWindow, &user));
    resizeMain(500, 400);
    RECT after = ScreenRect();
    EXPECT_TRUE(EqualRect(&after, &user))
        << after.left << "," << after.top << "," << after.right << "," << after.bottom;
    // A move of the main window takes the rectangle along.
    SetWindowPos(hwndMain, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    Draw_KeepWindowRect();
    RECT moved = user;
    OffsetRect(&moved, 10 - 50, 20 - 40);
    const RECT now = ScreenRect();
    EXPECT_TRUE(EqualRect(&now, &moved));
    EXPECT_TRUE(EqualRect(&povPers.rectWindow, &moved));
}

TEST_F(DrawWindowTest, SizingStopsAtTheMainClientArea)
{
    RECT drag = {10, 20, 900, 300};
    Draw_OnSizing(0, &drag);
    EXPECT_EQ(drag.left, 50);
    EXPECT_EQ(drag.top, 40);
    EXPECT_EQ(drag.right, 50 + 499);
    EXPECT_EQ(drag.bottom, 300);
}

}  // namespace
