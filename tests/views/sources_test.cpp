/*
 * Checks the light panel and the lights dialog against the lighting fields of pCurPov, in both
 * directions. Panel tests set fields and read the controls back, or move a control and read the
 * fields; dialog tests run Sources_EditLights while a scripted step plays the user. Redrawing is
 * judged by whether hwndDraw has a pending update region, so that window is validated before the
 * action being measured. Commands sent to the main window are looked up in the message log once
 * the queue has run until idle. The two wheel tables call their functions directly, without a
 * window.
 */
#include <string>

#include "platform/winctrl.h"

#include "views/draw.h"
#include "views/pov.h"
#include "views/render/shade.h"
#include "views/sources.h"

#include "shell/main.h"

#include "tests/model/camera_fixture.h"
#include "tests/model/dialog_script.h"

namespace {

class LightPanelTest : public coretest::CameraTest {
  protected:
    void SetUp() override
    {
        // The order matters: the window classes have to exist before the windows, and hwndMain
        // before the bar that takes it as parent.
        CameraTest::SetUp();
        vtest::registerLoggingClasses(&log);
        ASSERT_TRUE(Sources2_RegisterClass());
        hwndMain = CreateWindowEx(0, "VTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr,
                                  nullptr, nullptr);
        hwndDraw = CreateWindowEx(0, "VTestWindow", "", WS_POPUP | WS_VISIBLE, 400, 0, 200, 200, nullptr, nullptr,
                                  nullptr, nullptr);
        HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Sources2_RegisterClass));
        // Creating the bar must also set hwndLightPanel, the window that the helpers below send
        // their messages to.
        bar = CreateDialogParam(module, MAKEINTRESOURCE(LIGHTPANEL_BAR_ID), hwndMain, Sources2_BarHook, 0);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(hwndLightPanel, nullptr);
        Headless_RunUntilIdle();
        // Cleared last, so that a 1 seen by a test comes from the test's own click.
        bReopenLightPanel = 0;
    }
    void TearDown() override
    {
        // Destroying hwndMain takes the bar and the panel inside it along, so neither is destroyed
        // by hand.
        DestroyWindow(hwndMain);
        DestroyWindow(hwndDraw);
        hwndMain = hwndDraw = nullptr;
        CameraTest::TearDown();
    }
    int Pos(int id) { return (int)SendDlgItemMessage(hwndLightPanel, id, TBM_GETPOS, 0, 0); }
    bool Checked(int id) { return SendDlgItemMessage(hwndLightPanel, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // Setting a trackbar's position by message does not notify its parent, so the end-of-track
    // notification is sent by hand. The ambient slider reports through WM_HSCROLL, the light
    // sliders through WM_VSCROLL.
    void Scroll(int id, int pos)
    {
        HWND tb = GetDlgItem(hwndLightPanel, id);
        SendMessage(tb, TBM_SETPOS, TRUE, pos);
        SendMessage(hwndLightPanel, id == LIGHTPANEL_AMBIENT ? WM_HSCROLL : WM_VSCROLL, TB_ENDTRACK,
                    reinterpret_cast<LPARAM>(tb));
    }
    bool DrawInvalid()
    {
        RECT r;
        // FALSE asks for the update region without erasing the background, and the query leaves
        // the region pending.
        return GetUpdateRect(hwndDraw, &r, FALSE) != 0;
    }

    vtest::MessageLog log;
    HWND bar = nullptr;
};

TEST_F(LightPanelTest, ControlsFollowThePointOfView)
{
    const int intensity[4] = {15, 0, 7, 3};
    for (int i = 0; i < 4; i++)
        pCurPov->iLightIntensity[i] = intensity[i];
    pCurPov->iAmbient = 5;
    pCurPov->uFlags = (pCurPov->uFlags | POV_LIGHTING) & ~(uint32_t)POV_LIGHT_IMMEDIATE;
    LightPanel_Refresh();
    // Full light puts the thumb at the top.
    EXPECT_EQ(Pos(300), 0);
    // The light sliders run upside down, position = 15 - intensity: 0 gives 15, 7 gives 8 and 3
    // gives 12. The ambient slider is not reversed, so 5 stays 5.
    EXPECT_EQ(Pos(301), 15);
    EXPECT_EQ(Pos(302), 8);
    EXPECT_EQ(Pos(303), 12);
    EXPECT_EQ(Pos(LIGHTPANEL_AMBIENT), 5);
    EXPECT_TRUE(Checked(LIGHTPANEL_ON));
    EXPECT_FALSE(Checked(LIGHTPANEL_IMMEDIATE));

    // Out-of-range values from a file show at the ends, not past them.
    pCurPov->iLightIntensity[0] = 40;
    // The two ends differ: intensity 40 counts as 15 and lands at position 0, while ambient -3 is
    // raised to 0, which is also its position.
    pCurPov->iAmbient = -3;
    LightPanel_Refresh();
    EXPECT_EQ(Pos(300), 0);
    EXPECT_EQ(Pos(LIGHTPANEL_AMBIENT), 0);
}

TEST_F(LightPanelTest, ScrollingStoresAndRedrawsOnlyWhenImmediate)
{
    pCurPov->iRenderMode = 1;
    pCurPov->uFlags &= ~(uint32_t)POV_LIGHT_IMMEDIATE;
    LightPanel_Refresh();
    // Drops any repaint already pending from the setup, which would otherwise make DrawInvalid
    // true.
    ValidateRect(hwndDraw, nullptr);

    Scroll(301, 0);
    Scroll(LIGHTPANEL_AMBIENT, 9);
    EXPECT_EQ(pCurPov->iLightIntensity[1], 15);
    EXPECT_EQ(pCurPov->iAmbient, 9);
    EXPECT_FALSE(DrawInvalid());

    // The click has to switch the flag on in pCurPov itself, since the next scroll depends on it.
    SendMessage(GetDlgItem(hwndLightPanel, LIGHTPANEL_IMMEDIATE), BM_CLICK, 0, 0);
    EXPECT_TRUE(pCurPov->uFlags & POV_LIGHT_IMMEDIATE);
    Scroll(302, 15);
    EXPECT_EQ(pCurPov->iLightIntensity[2], 0);
    EXPECT_TRUE(DrawInvalid());

    // Wireframe has nothing to re-shade.
    ValidateRect(hwndDraw, nullptr);
    // Immediate mode stays on here, so the render mode alone accounts for the missing redraw.
    pCurPov->iRenderMode = 0;
    Scroll(302, 3);
    EXPECT_FALSE(DrawInvalid());
}

TEST_F(LightPanelTest, SourcesButtonOpensTheDialogAndHidesThePanel)
{
    ASSERT_TRUE(IsWindowVisible(bar));
    log.clear();
    SendMessage(GetDlgItem(hwndLightPanel, LIGHTPANEL_SOURCES), BM_CLICK, 0, 0);
    // The command is posted, not sent, so it reaches the log only when the queue is run.
    Headless_RunUntilIdle();
    EXPECT_EQ(bReopenLightPanel, 1);
    EXPECT_FALSE(IsWindowVisible(bar));
    bool posted = false;
    for (const auto& e : log.entries)
        posted |= e.hwnd == hwndMain && e.msg == WM_COMMAND && LOWORD(e.wParam) == CMD_LIGHTS_DIALOG;
    EXPECT_TRUE(posted);
}

// The y axis points down as on the screen, so angles grow clockwise: (0, 10) is 90 and (0, -10) is
// 270. Fractions are cut off, as (10, 1) is about 5.7 degrees and gives 5. A pointer exactly on
// the centre gives 0.
TEST(LightsWheel, PointerDirectionGivesTheAngle)
{
    struct {
        int dx, dy, angle;
    } const cases[] = {
        {10, 0, 0},      {10, 10, 45},  {0, 10, 90},    {-10, 10, 135}, {-10, 0, 180},
        {-10, -10, 225}, {0, -10, 270}, {10, -10, 315}, {0, 0, 0},      {10, 1, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sources_WheelAngle(c.dx, c.dy), c.angle) << c.dx << "," << c.dy;
}

// The marker runs from black through yellow to white, and an intensity above 15 such as 99 gets
// the same white as 15.
TEST(LightsWheel, MarkerColourFollowsTheIntensity)
{
    struct {
        int intensity;
        COLORREF colour;
    } const cases[] = {
        {0, RGB(0, 0, 0)},       {5, RGB(155, 139, 0)},    {8, RGB(215, 193, 31)},
        {10, RGB(255, 255, 95)}, {15, RGB(255, 255, 255)}, {99, RGB(255, 255, 255)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sources_MarkerColor(c.intensity), c.colour) << c.intensity;
}

// Adds four lights with distinct angles and equal intensity to the panel's windows, so that a drag
// can pick out one marker. Render mode 1 is needed for a lighting change to invalidate the drawing
// window.
class LightsDialogTest : public LightPanelTest {
  protected:
    void SetUp() override
    {
        LightPanelTest::SetUp();
        const int az[4] = {0, 90, 180, 270}, el[4] = {330, 290, 250, 210};
        for (int i = 0; i < 4; i++) {
            pCurPov->iLightAngle[i][0] = az[i];
            pCurPov->iLightAngle[i][1] = el[i];
            pCurPov->iLightIntensity[i] = 10;
        }
        pCurPov->iRenderMode = 1;
    }
    // Turns the point of view into its stored bytes, so that one comparison covers all the fields
    // that are saved.
    static std::string Stored(const Pov& pov)
    {
        uint8_t bytes[POV_STORED_SIZE];
        Pov_ToStored(&pov, bytes);
        return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
    }
    static void Mouse(HWND dlg, UINT msg, int x, int y) { SendMessage(dlg, msg, MK_LBUTTON, MAKELPARAM(x, y)); }
    // Light 1's azimuth marker starts at angle 0: 35 pixels right of the wheel centre (80, 85).
    static void DragFirstMarkerUp(HWND dlg)
    {
        // The pointer ends at (80, 40), straight above the centre, an offset of (0, -45) and so
        // angle 270. It is 45 pixels out, not 35, because only the direction counts.
        Mouse(dlg, WM_LBUTTONDOWN, 115, 85);
        Mouse(dlg, WM_MOUSEMOVE, 80, 40);
        Mouse(dlg, WM_LBUTTONUP, 80, 40);
    }
    // The low word holds the position; the high word of UDM_GETPOS reports an error.
    static int UpDown(HWND dlg, int id) { return LOWORD(SendDlgItemMessage(dlg, id, UDM_GETPOS, 0, 0)); }
};

TEST_F(LightsDialogTest, CancelRestoresEveryLightingField)
{
    pCurPov->uFlags |= POV_LIGHT_IMMEDIATE;
    Shade_UpdateLightDirections();  // the directions derived from the angles are current before, as after
    const std::string before = Stored(*pCurPov);
    int liveAngle = -1, liveIntensity = -1;
    coretest::DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            DragFirstMarkerUp(dlg);
            // This slider is not reversed like those of the panel: position 3 is stored as
            // intensity 3.
            HWND tb = GetDlgItem(dlg, 324);
            SendMessage(tb, TBM_SETPOS, TRUE, 3);
            SendMessage(dlg, WM_VSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(tb));
            coretest::Click(dlg, 334);
            coretest::Click(dlg, 323);
            coretest::Click(dlg, 1172);
            // Read before Cancel, since afterwards the old values are back and would not show that
            // the changes had been live.
            liveAngle = pCurPov->iLightAngle[0][0];
            liveIntensity = pCurPov->iLightIntensity[0];
            coretest::Click(dlg, IDCANCEL);
        },
    };
    EXPECT_EQ(script.Run([] { return (int)Sources_EditLights(); }), IDCANCEL);
    EXPECT_EQ(liveAngle, 270);  // applied at once while the dialog was open
    EXPECT_EQ(liveIntensity, 3);
    EXPECT_EQ(Stored(*pCurPov), before);
}

TEST_F(LightsDialogTest, WithoutImmediateTheViewChangesOnlyAtOk)
{
    pCurPov->uFlags &= ~(uint32_t)POV_LIGHT_IMMEDIATE;
    int shown = -1, during = -1;
    coretest::DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            // Any repaint pending from opening the dialog is dropped, so the check after the drag
            // sees the drag alone.
            ValidateRect(hwndDraw, nullptr);
            DragFirstMarkerUp(dlg);
            shown = UpDown(dlg, 301);
            during = pCurPov->iLightAngle[0][0];
            EXPECT_FALSE(DrawInvalid());
            coretest::Click(dlg, IDOK);
        },
    };
    EXPECT_EQ(script.Run([] { return (int)Sources_EditLights(); }), IDOK);
    EXPECT_EQ(shown, 270);
    // The dialog already shows 270 while the point of view still holds the starting angle 0.
    EXPECT_EQ(during, 0);
    EXPECT_EQ(pCurPov->iLightAngle[0][0], 270);
    EXPECT_TRUE(DrawInvalid());
}

TEST_F(LightsDialogTest, HubClickResetsThatWheelOnly)
{
    // With all angles at 45, light 1's azimuth marker lies near (105, 110), well away from the
    // click at (80, 100). The value also differs from each angle the reset should give.
    for (int i = 0; i < 4; i++)
        pCurPov->iLightAngle[i][0] = pCurPov->iLightAngle[i][1] = 45;
    coretest::DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            Mouse(dlg, WM_LBUTTONDOWN, 80, 100);  // azimuth hub, clear of every marker
            Mouse(dlg, WM_LBUTTONUP, 80, 100);
            coretest::Click(dlg, IDOK);
        },
    };
    script.Run([] { return (int)Sources_EditLights(); });
    const int az[4] = {0, 90, 180, 270};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(pCurPov->iLightAngle[i][0], az[i]) << i;
        EXPECT_EQ(pCurPov->iLightAngle[i][1], 45) << i;
    }
}

TEST_F(LightsDialogTest, DialogOpenedFromThePanelShowsItAgainOnClose)
{
    SendMessage(GetDlgItem(hwndLightPanel, LIGHTPANEL_SOURCES), BM_CLICK, 0, 0);
    Headless_RunUntilIdle();
    ASSERT_EQ(bReopenLightPanel, 1);
    // Forgets the messages from opening, so the command found below was posted while the dialog
    // ran or closed.
    log.clear();
    coretest::DialogScript script;
    script.steps = {[](HWND dlg) { coretest::Click(dlg, IDCANCEL); }};
    script.Run([] { return (int)Sources_EditLights(); });
    Headless_RunUntilIdle();
    EXPECT_EQ(bReopenLightPanel, 0);
    bool posted = false;
    for (const auto& e : log.entries)
        posted |= e.hwnd == hwndMain && e.msg == WM_COMMAND && LOWORD(e.wParam) == CMD_LIGHT_PANEL;
    EXPECT_TRUE(posted);
}

}  // namespace
