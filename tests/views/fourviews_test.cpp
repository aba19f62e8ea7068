/*
 * Exercises the four-pane view and the zoom-factor dialog through real windows and messages. The
 * fixture builds a popup main window and sizes the drawing window inside it to a fixed 801 by 601,
 * so pane rectangles can be checked as exact numbers. Opening the panes changes shared globals
 * (the mode flag, the pane handles, the current point of view), and the tests read those globals
 * before and after closing. Painting and layout happen only once the message queue has run, so a
 * resize or an invalidation is followed by a run until idle.
 */
#include <cstring>
#include <string>

#include "skarnel/skarnel.h"

#include "model/extrema.h"

#include "views/draw.h"
#include "views/fourviews.h"
#include "views/render/opengl.h"

#include "shell/main.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/needs.h"
#include "tests/support/scene.h"

namespace {

using coretest::DialogScript;

LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class FourViewsTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // One test stores new factors through the dialog into these globals, so TearDown needs the
        // old values to put back.
        savedZoom[0] = flZoomInFactor;
        savedZoom[1] = flZoomOutFactor;
        Headless_SetScreenSize(1024, 768);
        vtest::buildTestScene(vtest::SceneView::Top, 10, 10);
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = "VTestFourMain";
        RegisterClass(&wc);
        WNDCLASS existing;
        // Registering a class name that already exists fails, so a class left by an earlier test
        // in the same process counts as success too.
        ASSERT_TRUE(Draw_RegisterClass() || GetClassInfo(nullptr, "VelmoraDrawClass", &existing));
        ASSERT_TRUE(FourViews_RegisterClass());
        hwndMain = CreateWindowEx(0, "VTestFourMain", "", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(Draw_CreateWindow(hwndMain), nullptr);
        MoveWindow(hwndDraw, 0, 0, 801, 601, TRUE);
        Headless_RunUntilIdle();
        // The resize has to reach rectDrawWin before any test opens the panes; a wrong size here
        // would make every expected rectangle meaningless.
        ASSERT_EQ(rectDrawWin.right, 801);
        bFlag[XMODE_FOUR_VIEWS] = 0;
    }
    void TearDown() override
    {
        // The panes are children of the drawing window and the GL context was made for it, so both
        // go before that window is destroyed.
        FourViews_Close();
        OpenGL_ReleaseContext();
        // TearDown also runs when an ASSERT stopped SetUp early, so the drawing window may not
        // exist yet.
        if (hwndDraw && IsWindow(hwndDraw))
            DestroyWindow(hwndDraw);
        DestroyWindow(hwndMain);
        // These are globals: a stale handle would be seen by the next test.
        hwndMain = hwndDraw = nullptr;
        vtest::freeTestScene();
        flZoomInFactor = savedZoom[0];
        flZoomOutFactor = savedZoom[1];
        HeadlessTest::TearDown();
    }
    float savedZoom[2] = {2.0f, 0.5f};
    static RECT PaneRectInDraw(HWND pane)
    {
        // GetWindowRect answers in screen coordinates. A null source window means the screen, and
        // the count of 2 maps the rectangle as its two corner points.
        RECT r;
        GetWindowRect(pane, &r);
        MapWindowPoints(nullptr, hwndDraw, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    static std::string Stored(const Pov& pov)
    {
        uint8_t bytes[POV_STORED_SIZE];
        Pov_ToStored(&pov, bytes);
        // The length is passed explicitly so that zero bytes do not cut the string short and the
        // comparison covers the whole stored form.
        return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
    }
};

TEST_F(FourViewsTest, PanesCoverTheDrawingWindowWithSharedBorders)
{
    FourViews_Open();
    EXPECT_EQ(bFlag[XMODE_FOUR_VIEWS], 1);
    // Width 801 splits at 400 and height 601 at 300. The left panes end at 400 and the right ones
    // start at 399, so the two borders share column 399. The outer edges, -1 and 802, push the
    // outer borders outside the client area.
    struct {
        int kind;
        RECT rect;
    } const expected[4] = {
        {VIEW_PERSPECTIVE, {-1, -1, 400, 300}},
        {VIEW_TOP, {399, -1, 802, 300}},
        {VIEW_RIGHT, {-1, 299, 400, 602}},
        {VIEW_FRONT, {399, 299, 802, 602}},
    };
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        ASSERT_NE(hwndFourView[i], nullptr);
        EXPECT_EQ(GetParent(hwndFourView[i]), hwndDraw);
        EXPECT_EQ(GetWindowLongPtr(hwndFourView[i], GWLP_USERDATA), expected[i].kind);
        LONG_PTR style = GetWindowLongPtr(hwndFourView[i], GWL_STYLE);
        EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_BORDER), LONG_PTR(WS_CHILD | WS_VISIBLE | WS_BORDER));
        RECT r = PaneRectInDraw(hwndFourView[i]);
        EXPECT_EQ(r.left, expected[i].rect.left);
        EXPECT_EQ(r.top, expected[i].rect.top);
        EXPECT_EQ(r.right, expected[i].rect.right);
        EXPECT_EQ(r.bottom, expected[i].rect.bottom);
    }

    // A resize of the drawing window lays them out again.
    MoveWindow(hwndDraw, 0, 0, 400, 200, TRUE);
    Headless_RunUntilIdle();
    RECT r = PaneRectInDraw(hwndFourView[3]);
    // Same rule for 400 by 200: the halves are 200 and 100, so the last pane starts one pixel
    // before them, at 199 and 99, and ends two pixels past the window.
    EXPECT_EQ(r.left, 199);
    EXPECT_EQ(r.top, 99);
    EXPECT_EQ(r.right, 402);
    EXPECT_EQ(r.bottom, 202);

    FourViews_Close();
    EXPECT_EQ(bFlag[XMODE_FOUR_VIEWS], 0);
    for (HWND pane : hwndFourView)
        EXPECT_EQ(pane, nullptr);
}

TEST_F(FourViewsTest, ClosingRestoresThePointOfViewButKeepsTheRenderMode)
{
    // The snapshot is taken with mode 0, so the later comparison can set the mode back to 0 and
    // still match byte for byte.
    pCurPov->iRenderMode = 0;
    const std::string before = Stored(*pCurPov);
    FourViews_Open();
    FourViews_Close();
    EXPECT_EQ(Stored(*pCurPov), before);

    FourViews_Open();
    pCurPov->iRenderMode = 11;
    pCurPov->flZoom *= 3.0f;
    pCurPov->flPanX += 40.0f;
    FourViews_Close();
    EXPECT_EQ(pCurPov->iRenderMode, 11);
    // Only the render mode is neutralised in this copy; if the changed zoom or pan had survived
    // closing, the stored bytes would differ.
    Pov expected = *pCurPov;
    expected.iRenderMode = 0;
    EXPECT_EQ(Stored(expected), before);
}

TEST_F(FourViewsTest, ApplyingAPointOfViewWhileOpenKeepsTheAppliedCamera)
{
    FourViews_Open();
    Pov chosen = *pCurPov;
    chosen.iViewKind = VIEW_TOP;
    // Zoom and pan are moved well away from the current values, so a camera restored from before
    // the panes opened could not pass for the applied one.
    chosen.flZoom = pCurPov->flZoom * 5.0f;
    chosen.flPanX = pCurPov->flPanX + 70.0f;
    const int oldFlags = iPovShowFlags;
    iPovShowFlags = POVPART_PYRAMID;
    Pov_Apply(&chosen);
    iPovShowFlags = oldFlags;
    EXPECT_EQ(iLastShow, VIEW_TOP);
    EXPECT_FLOAT_EQ(pCurPov->flZoom, chosen.flZoom);
    EXPECT_FLOAT_EQ(pCurPov->flPanX, chosen.flPanX);
}

TEST_F(FourViewsTest, EachPanePaintsItsOwnKindAndLeavesTheViewKindAlone)
{
    iLastShow = VIEW_FOUR;
    FourViews_Open();
    for (HWND pane : hwndFourView)
        InvalidateRect(pane, nullptr, FALSE);
    Headless_RunUntilIdle();
    EXPECT_EQ(iLastShow, VIEW_FOUR);
    // The model was fitted into the last pane painted, in its own kind: the
    // projection reaches inside that pane's shrunk rectangle.
    RECT client;
    GetClientRect(hwndFourView[3], &client);
    RECT box;
    // The extrema call takes no view kind, so the global is set to the last pane's kind just for
    // this projection.
    iLastShow = VIEW_FRONT;
    ASSERT_TRUE(Model_CalculScreenExtrema(&box, &client));
    iLastShow = VIEW_FOUR;
    // The margin is a twentieth of the width, with one pixel of slack for rounding: for a width of
    // 400, left must be at least 19 and right at most 381.
    EXPECT_GE(box.left, client.right / 20 - 1);
    EXPECT_LE(box.right, client.right - client.right / 20 + 1);
}

TEST_F(FourViewsTest, OpenGLPanesHandTheContextBackToTheDrawingWindow)
{
    // Sizing the drawing window made its context.
    VTEST_NEED(wglGetCurrentContext(), "no OpenGL context (Mesa's EGL and GL drivers are needed)");
    pCurPov->iRenderMode = 11;
    FourViews_Open();
    for (HWND pane : hwndFourView)
        InvalidateRect(pane, nullptr, FALSE);
    Headless_RunUntilIdle();
    // Each pane makes painting move the current context; afterwards it must belong to the drawing
    // window again, not to the last pane painted.
    EXPECT_EQ(WindowFromDC(wglGetCurrentDC()), hwndDraw);
}

TEST_F(FourViewsTest, ZoomDialogShowsAndStoresTheFactors)
{
    flZoomInFactor = 2.0f;
    flZoomOutFactor = 0.5f;
    std::string shownIn, shownOut;
    DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            shownIn = coretest::ItemText(dlg, 300);
            // The zoom-out field holds the reciprocal of the stored factor: 0.5 is shown as 2, and
            // the 4 typed below is stored as 0.25.
            shownOut = coretest::ItemText(dlg, 301);
            SetDlgItemText(dlg, 301, "4");
            coretest::Click(dlg, IDOK);
        },
    };
    script.Run([] {
        Zoom_OnCommand();
        return 0;
    });
    EXPECT_EQ(shownIn, "2.0000000");
    EXPECT_EQ(shownOut, "2.0000000");
    EXPECT_FLOAT_EQ(flZoomInFactor, 2.0f);
    EXPECT_FLOAT_EQ(flZoomOutFactor, 0.25f);
}

TEST_F(FourViewsTest, ZoomDialogRefusesFactorsThatAreNotPositive)
{
    for (const char* bad : {"0", "-3"}) {
        SCOPED_TRACE(bad);
        float f[2] = {2.0f, 0.5f};
        bool stillOpen = false;
        DialogScript script;
        // The first step presses OK on the bad value; the second finds the dialog still open with
        // the rejected text left in the field.
        script.steps = {
            [&](HWND dlg) {
                SetDlgItemText(dlg, 301, bad);
                coretest::Click(dlg, IDOK);
            },
            [&](HWND dlg) { stillOpen = dlg && IsWindow(dlg) && coretest::ItemText(dlg, 301) == bad; },
        };
        INT_PTR r = script.Run([&] { return static_cast<int>(Zoom_EditFactors(f)); });
        EXPECT_TRUE(stillOpen);
        // The refused OK must not be what ended the dialog, and the caller's two factors must come
        // back untouched.
        EXPECT_EQ(r, IDCANCEL);
        EXPECT_FLOAT_EQ(f[0], 2.0f);
        EXPECT_FLOAT_EQ(f[1], 0.5f);
    }
}

}  // namespace
