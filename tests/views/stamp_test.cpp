/*
 * Tests the overview window, which draws the whole model small and recentres or zooms the main
 * view when clicked. The fixture projects a test scene into a 400 x 300 main view and opens a 200
 * x 150 overview. A test first calls Paint, which fills rectStampModel with the model's box in the
 * overview, then sends mouse messages at points taken from that box or from OverviewOf. Results
 * are read from pCurPov and from the nodes' projected sx and sy, where a centred place lands near
 * (200, 150). Painting and clicking both go through that shared projection, so positions needed
 * later are saved beforehand.
 */
#include <climits>
#include <cmath>
#include <vector>

#include "platform/winctrl.h"

#include "model/extrema.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/utils.h"

#include "views/draw.h"
#include "views/pov.h"
#include "views/stamp.h"

#include "shell/prefs.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/scene.h"

namespace {

// Saves and restores the preferences it changes, because they are globals that outlive a test. The
// zoom factor is fixed at 2 so that the zoom tests have a known result.
class StampTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        scene = vtest::buildTestScene(vtest::SceneView::Top, 400, 300);
        savedBeep = bBeep;
        savedZoomIn = flZoomInFactor;
        bBeep = 1;
        flZoomInFactor = 2.0f;
        ASSERT_TRUE(Stamp_RegisterClass());
        stamp = CreateWindowEx(0, "VelmoraStampClass", "", WS_POPUP | WS_VISIBLE, 600, 400, 200, 150, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(stamp, nullptr);
        Model_InitViewHistory(8);
        // Puts the starting view into the history, so that a test can step back to it after a
        // click.
        Model_PushViewHistory();
    }
    void TearDown() override
    {
        DestroyWindow(stamp);
        bBeep = savedBeep;
        flZoomInFactor = savedZoomIn;
        vtest::freeTestScene();
        HeadlessTest::TearDown();
    }
    void Paint()
    {
        // UpdateWindow does nothing without an update region, so the window is invalidated first
        // and the paint then runs before the call returns.
        InvalidateRect(stamp, nullptr, FALSE);
        UpdateWindow(stamp);
    }
    // Collects the screen position of each node in the layers that exist, in a fixed order, so two
    // calls can be compared index by index.
    std::vector<float> ScreenPoints() const
    {
        std::vector<float> out;
        for (int i = iFirstLayer; i <= iLastLayer; i++)
            if (Layer* l = pLayer[i])
                for (int k = 0; k < l->iNbNode; k++) {
                    out.push_back(l->pNode[k].sx);
                    out.push_back(l->pNode[k].sy);
                }
        return out;
    }
    // Where the overview shows the first node of the bottom layer.
    POINT OverviewOf(const Node& n)
    {
        // Repeats the overview's fitting on the current projection, so it has to be called before
        // a click moves the nodes.
        RECT b;
        EXPECT_TRUE(Model_CalculScreenExtrema(&b, &rectDrawWin));
        // 180 x 130 is the window less 10 pixels on each side, and the smaller ratio makes both
        // directions fit. A box of 360 x 260 gives 0.5 both ways.
        float s = std::fmin(180.0f / (float)(b.right - b.left), 130.0f / (float)(b.bottom - b.top));
        // The box centre is moved to (90, 65) and the result is scaled about (100, 75). With a
        // scale of 0.5 the centre therefore lands at (95, 70).
        int dx = 90 - (b.left + b.right) / 2, dy = 65 - (b.top + b.bottom) / 2;
        return POINT{(LONG)std::lround(100 + (dx + n.sx - 100) * s), (LONG)std::lround(75 + (dy + n.sy - 75) * s)};
    }
    void Click(POINT p, UINT keys = 0)
    {
        SendMessage(stamp, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(p.x, p.y));
        // The release no longer carries MK_LBUTTON, as the button is up by then.
        SendMessage(stamp, WM_LBUTTONUP, keys, MAKELPARAM(p.x, p.y));
    }

    vtest::Scene scene;
    HWND stamp = nullptr;
    int savedBeep = 0;
    float savedZoomIn = 2.0f;
};

// The grip takes 14 pixels on the left of a wide bar or at the top of a tall one, and the other
// sides keep 3. So 200 x 80 leaves 200 - 17 = 183 by 80 - 6 = 74. A square bar counts as wide.
TEST(StampBar, OverviewSitsBesideTheGrip)
{
    struct {
        int cx, cy;
        RECT expected;
    } const cases[] = {
        {200, 80, {14, 3, 14 + 183, 3 + 74}},
        {80, 200, {3, 14, 3 + 74, 14 + 183}},
        {50, 50, {14, 3, 14 + 33, 3 + 44}},
    };
    for (const auto& c : cases) {
        RECT r;
        Stamp_PlaceInBar(c.cx, c.cy, &r);
        EXPECT_EQ(r.left, c.expected.left) << c.cx << "x" << c.cy;
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST_F(StampTest, BarTemplateHoldsTheOverviewAndPlacesItOnResize)
{
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Stamp_RegisterClass));
    HWND host = CreateWindowEx(0, "VelmoraStampClass", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                               nullptr, nullptr);
    HWND bar = CreateDialogParam(module, MAKEINTRESOURCE(STAMP_BAR_ID), host, Stamp_BarHook, 0);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(hwndStamp, nullptr);
    EXPECT_EQ(hwndStamp, GetDlgItem(bar, STAMP_CONTROL_ID));
    // The size is passed in the message itself, so the layout can be checked without resizing the
    // bar.
    SendMessage(bar, WM_SIZE, 0, MAKELPARAM(200, 80));
    RECT r;
    GetWindowRect(hwndStamp, &r);
    // GetWindowRect answers in screen coordinates; both corners are converted to the bar's own
    // before comparing.
    MapWindowPoints(nullptr, bar, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 14);
    EXPECT_EQ(r.top, 3);
    EXPECT_EQ(r.right - r.left, 183);
    EXPECT_EQ(r.bottom - r.top, 74);
    // Destroying the host takes the bar with it, and both globals must be cleared so that no later
    // code uses a dead handle.
    DestroyWindow(host);
    EXPECT_EQ(hwndStamp, nullptr);
    EXPECT_EQ(hwndBarStamp, nullptr);
}

TEST_F(StampTest, PaintFitsTheModelAndLeavesTheMainProjectionAsItWas)
{
    const std::vector<float> before = ScreenPoints();
    Paint();
    const std::vector<float> after = ScreenPoints();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); i++)
        EXPECT_NEAR(after[i], before[i], 1e-3f) << i;
    // The model box in the overview keeps a margin inside 200 x 150.
    EXPECT_GE(rectStampModel.left, 0);
    EXPECT_GE(rectStampModel.top, 0);
    EXPECT_LE(rectStampModel.right, 200);
    EXPECT_LE(rectStampModel.bottom, 150);
    // A lower bound as well, since a model shrunk to a dot would pass the four margin checks.
    EXPECT_GT(rectStampModel.right - rectStampModel.left, 100);
}

TEST_F(StampTest, EmptyModelPaintsAsIsAndClicksOnlyBeep)
{
    Layer_FreeTable();
    ASSERT_TRUE(Layer_InitTable());
    const float panX = pCurPov->flPanX, panY = pCurPov->flPanY;
    Paint();
    // With no node to measure, the box keeps its starting value INT_MAX, which marks it as empty.
    EXPECT_EQ(rectStampModel.left, INT_MAX);
    const int beeps = Headless_BeepCount();
    Click(POINT{50, 50});
    Click(POINT{50, 50}, MK_SHIFT | MK_CONTROL);
    // One beep for the plain click and one for the zoom click; neither may move the view.
    EXPECT_EQ(Headless_BeepCount(), beeps + 2);
    EXPECT_EQ(pCurPov->flPanX, panX);
    EXPECT_EQ(pCurPov->flPanY, panY);
}

TEST_F(StampTest, ModelFlatOnScreenStillFitsAndRecentres)
{
    // A single segment along x seen from the top has no screen height.
    Layer_FreeTable();
    ASSERT_TRUE(Layer_InitTable());
    Layer* line = vtest::addLayer(1, 2);
    ASSERT_NE(line, nullptr);
    vtest::addSegment(line, -4, 0, 0, 4, 0, 0);
    vtest::projectScene();
    const std::vector<float> before = ScreenPoints();
    Paint();
    const std::vector<float> after = ScreenPoints();
    for (size_t i = 0; i < before.size(); i++)
        EXPECT_NEAR(after[i], before[i], 1e-3f) << i;
    EXPECT_GT(rectStampModel.right - rectStampModel.left, 100);
    // A height of zero is a valid box here, unlike the empty one, so the click below must still
    // recentre.
    EXPECT_EQ(rectStampModel.bottom, rectStampModel.top);
    Click(POINT{(rectStampModel.left + rectStampModel.right) / 2, rectStampModel.top});
    // A division by the zero height would show up here as an infinite or undefined pan.
    EXPECT_TRUE(std::isfinite(pCurPov->flPanX));
    EXPECT_TRUE(std::isfinite(pCurPov->flPanY));
    // The sum of both ends is twice the midpoint, so 400 means the segment is centred at 200,
    // within 2 pixels.
    EXPECT_NEAR(line->pNode[0].sx + line->pNode[1].sx, 400.0f, 4.0f);
}

TEST_F(StampTest, ClickInTopViewCentresThePlaceWithoutZooming)
{
    Paint();
    // A copy, because the click projects the nodes again and overwrites sx and sy.
    const Node node = scene.bottom->pNode[0];
    const float zoom = pCurPov->flZoom, panX = pCurPov->flPanX, panY = pCurPov->flPanY;
    Click(OverviewOf(node));
    EXPECT_EQ(pCurPov->flZoom, zoom);
    // One overview pixel is about 1/s main-view pixels.
    EXPECT_NEAR(scene.bottom->pNode[0].sx, 200.0f, 3.0f);
    EXPECT_NEAR(scene.bottom->pNode[0].sy, 150.0f, 3.0f);
    // One step back must bring the old pan, which requires the click to have recorded its own
    // view.
    Model_StepViewHistory(1);
    EXPECT_EQ(pCurPov->flPanX, panX);
    EXPECT_EQ(pCurPov->flPanY, panY);
}

TEST_F(StampTest, ShiftCtrlClickZoomsInAroundThePlace)
{
    Paint();
    const float zoom = pCurPov->flZoom;
    Click(OverviewOf(scene.bottom->pNode[0]), MK_SHIFT | MK_CONTROL);
    EXPECT_NEAR(pCurPov->flZoom, zoom * 2.0f, zoom * 0.02f);
    // The tolerance is twice that of the plain click, because doubling the zoom also doubles the
    // error of a whole overview pixel.
    EXPECT_NEAR(scene.bottom->pNode[0].sx, 200.0f, 6.0f);
    EXPECT_NEAR(scene.bottom->pNode[0].sy, 150.0f, 6.0f);
    EXPECT_EQ(iStampBandState, 0);
}

TEST_F(StampTest, ShiftCtrlDragZoomsToTheRectangle)
{
    Paint();
    const float zoom = pCurPov->flZoom;
    const int w = rectStampModel.right - rectStampModel.left;
    const int h = rectStampModel.bottom - rectStampModel.top;
    // The left half of the model, corner to corner.
    POINT a = {rectStampModel.left, rectStampModel.top};
    POINT b = {rectStampModel.left + w / 2, rectStampModel.top + h};
    SendMessage(stamp, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, MAKELPARAM(a.x, a.y));
    // Shift and Ctrl are reported at the press alone; the drag must go on as a zoom without them.
    SendMessage(stamp, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
    SendMessage(stamp, WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
    // The model is square, the window 4:3: the height limits both zooms.
    RECT box;
    ASSERT_TRUE(Model_CalculScreenExtrema(&box, &rectDrawWin));
    EXPECT_GT(pCurPov->flZoom, zoom * 1.5f);
    // The left half runs from box.left to the box's middle, and the average of the two is its
    // centre. A box from 50 to 650 has its middle at 350, and (50 + 350) / 2 = 200.
    EXPECT_NEAR((box.left + (box.left + box.right) / 2) / 2.0f, 200.0f, 8.0f);
}

TEST_F(StampTest, ClickInPerspectiveMovesTheTargetNotTheEye)
{
    // The top-view scene from SetUp is freed before the new one is built; TearDown then frees the
    // new one.
    vtest::freeTestScene();
    scene = vtest::buildTestScene(vtest::SceneView::Perspective, 400, 300);
    Paint();
    const float eye[3] = {pCurPov->flEye[0], pCurPov->flEye[1], pCurPov->flEye[2]};
    const float target[3] = {pCurPov->flTarget[0], pCurPov->flTarget[1], pCurPov->flTarget[2]};
    // Just inside the left edge, far enough from the middle for the target to move clearly.
    Click(POINT{rectStampModel.left + 2, (rectStampModel.top + rectStampModel.bottom) / 2});
    for (int k = 0; k < 3; k++)
        EXPECT_NEAR(pCurPov->flEye[k], eye[k], 1e-2f) << k;
    EXPECT_GT(std::fabs(pCurPov->flTarget[0] - target[0]) + std::fabs(pCurPov->flTarget[1] - target[1]), 0.5f);
}

}  // namespace
