// The numeric palette typed into with injected keys: relative and polar
// points handed to a waiting tool, Tab within the groups, the scale combo.
#include <cmath>
#include <functional>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/extrema.h"
#include "model/modelview.h"

#include "views/draw.h"
#include "views/pick.h"
#include "views/pov.h"

#include "tools/aidenum.h"
#include "tools/interactive.h"
#include "tools/scriptdsl.h"

#include "shell/main.h"

#include "tests/support/tool_fixture.h"

namespace {

using namespace sc;
using vtest::ToolTest;

std::vector<ClickPoint> fed;
// Copies the newest picked point, at index iNbPickPoint - 1, so the test can still read it after
// the tool has moved on or ended.
int Record(const Script*)
{
    fed.push_back(pPickPoint[iNbPickPoint - 1]);
    return 1;
}

// Record comes after both points, so fed grows only when the second one is accepted. FirstPoint
// supplies the first, which leaves the palette entry under test to supply the second.
const Script kTwoPoints[] = {
    Point(P),
    Point(P),
    Call(P, Record),
    End(),
};

// Steps run one by one each time a loop waits for input.
std::vector<std::function<void()>> steps;
size_t nextStep = 0;
// nextStep is advanced before the step is called, so a step that makes a loop wait again continues
// with the next one instead of repeating itself. Once the steps run out, Escape is pressed so that
// a waiting loop can end rather than hang the test.
void RunStep(void*)
{
    if (nextStep < steps.size())
        steps[nextStep++]();
    else
        Headless_KeyPress(VK_ESCAPE);
}

// A click on a field starts an entry that waits for keys, and ClickField returns when that entry
// is over. Tests therefore queue their steps first, click second and check the results last. A
// step that has to see the entry while it is open must read its state itself.
class AideNumTest : public ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        fed.clear();
        steps.clear();
        nextStep = 0;
        WNDCLASS existing;
        ASSERT_TRUE(AideNum_RegisterClass() || GetClassInfo(nullptr, "VelmoraAideNumClass", &existing));
        // Cleared first, so that the comparison after creation shows the new window has registered
        // itself here and not that an old handle was left over.
        hwndAideNum = nullptr;
        palette = CreateWindowEx(0, "VelmoraAideNumClass", "", WS_POPUP | WS_VISIBLE, 600, 100, 89, 157, hwndMain,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(palette, nullptr);
        ASSERT_EQ(hwndAideNum, palette);
        Headless_SetIdleHook(RunStep, nullptr);
    }
    void TearDown() override
    {
        // Removed before the windows go: queued steps can hold references to locals of a test body
        // that has already returned.
        Headless_SetIdleHook(nullptr, nullptr);
        if (palette && IsWindow(palette))
            DestroyWindow(palette);
        ToolTest::TearDown();
    }
    // Starts the two-point tool and gives it its first point by the palette's own road.
    void FirstPoint(float x, float y, float z)
    {
        Interactive_Start(kTwoPoints, 0, 0, 0);
        Draw_FeedNumericPoint(x, y, z);
        Headless_RunUntilIdle();
        ASSERT_EQ(iNbPickPoint, 1);
        ASSERT_EQ(bFlag[XMODE_WAIT_POINT], 1);
        ClickPoint here{};
        here.x = x, here.y = y, here.z = z;
        const float reference[3] = {x, y, z};
        // The same point is given as the position and as the reference, so what is typed into the
        // delta and polar fields counts from it.
        AideNum_UpdateFields(&here, reference, nullptr);
    }
    void ClickField(int x, int y)
    {
        // Posted straight to the palette in its own client coordinates, so the position of the
        // injected mouse plays no part.
        PostMessage(palette, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        Headless_RunUntilIdle();
    }
    HWND palette = nullptr;
};

TEST_F(AideNumTest, TenInDeltaXFromTheLastPointFeedsItShifted)
{
    // With (1, 2, 3) as the reference, 10 in delta X gives (11, 2, 3); the fields left untouched
    // add nothing.
    FirstPoint(1, 2, 3);
    steps.push_back([] {
        Headless_TypeText("10");
        Headless_KeyPress(VK_RETURN);
    });
    ClickField(40, 62);  // the field of delta X
    ASSERT_EQ(fed.size(), 1u);
    EXPECT_FLOAT_EQ(fed[0].x, 11.0f);
    EXPECT_FLOAT_EQ(fed[0].y, 2.0f);
    EXPECT_FLOAT_EQ(fed[0].z, 3.0f);
    EXPECT_EQ(AideNum_CurrentField(), -1);
    EXPECT_FLOAT_EQ(pickHistory[0].x, 11.0f);
}

TEST_F(AideNumTest, PolarLengthAndAngleInTheFrontViewRiseAlongZ)
{
    // The view has to change before the first point, with the work plane axes and the projection
    // recalculated, since the angle is measured in that plane. Length 2 at 90 degrees gives x = 2
    // cos 90 = 0 and z = 2 sin 90 = 2, while y stays at the reference. The computed axes are
    // compared with a tolerance because the cosine need not come out as exactly 0.
    iLastShow = VIEW_FRONT;
    Model_SetWorkPlaneAxes();
    Model_Calcul(5, &rectDrawWin);
    FirstPoint(0, 0, 0);
    steps.push_back([] {
        Headless_TypeText("2");
        Headless_KeyPress(VK_TAB);
    });
    steps.push_back([] {
        Headless_TypeText("90");
        Headless_KeyPress(VK_RETURN);
    });
    ClickField(40, 112);  // L
    ASSERT_EQ(fed.size(), 1u);
    EXPECT_NEAR(fed[0].x, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(fed[0].y, 0.0f);
    EXPECT_NEAR(fed[0].z, 2.0f, 1e-5);
}

TEST_F(AideNumTest, TabCyclesWithinItsGroup)
{
    FirstPoint(0, 0, 0);
    // The cases cover the wrap forwards from Z to X, the wrap backwards with Shift from delta X to
    // delta Z, and the step from length to angle.
    struct Case {
        int x, y, field;
        bool back;
        int expected;
    } cases[] = {{40, 38, AIDENUM_Z, false, AIDENUM_X},
                 {40, 60, AIDENUM_DX, true, AIDENUM_DZ},
                 {40, 112, AIDENUM_LENGTH, false, AIDENUM_ANGLE}};
    for (const Case& c : cases) {
        // -2 is neither a field expected here nor the -1 reported when no entry is open, so a step
        // that never ran fails the checks.
        int seen = -2, started = -2;
        // The steps capture this round's locals by reference, so the old ones must be dropped
        // before the next round queues its own.
        steps.clear();
        nextStep = 0;
        steps.push_back([&] {
            started = AideNum_CurrentField();
            if (c.back)
                Headless_KeyDown(VK_SHIFT);
            Headless_KeyPress(VK_TAB);
            if (c.back)
                Headless_KeyUp(VK_SHIFT);
        });
        steps.push_back([&] {
            seen = AideNum_CurrentField();
            // Ends the entry without accepting it, so the same tool, still waiting for its second
            // point, serves all the cases.
            Headless_KeyPress(VK_ESCAPE);
        });
        ClickField(c.x, c.y);
        EXPECT_EQ(started, c.field);
        EXPECT_EQ(seen, c.expected) << c.field;
        EXPECT_EQ(AideNum_CurrentField(), -1);
    }
    EXPECT_TRUE(fed.empty());  // Escape hands nothing to the tool
}

TEST_F(AideNumTest, APolarEntryWithoutADirectionIsRefused)
{
    iLastShow = VIEW_PERSPECTIVE;
    iCurGrid = 0;
    Pov_DefaultCamera(&povPers, &rectDrawWin);
    Pov_Calcul(&povPers, 0x2F);
    Model_Calcul(5, &rectDrawWin);
    FirstPoint(0, 0, 0);
    int fieldAfter = -2, beeps = 0;
    steps.push_back([] {
        Headless_TypeText("2");
        Headless_KeyPress(VK_RETURN);
    });
    // Runs while the entry is still open after the refused Return. The beep count is taken before
    // Escape is pressed, so a beep caused by leaving cannot satisfy the check. The entry has moved
    // to delta X, and the tool still holds just its first point.
    steps.push_back([&] {
        fieldAfter = AideNum_CurrentField();
        beeps = Headless_BeepCount();
        Headless_KeyPress(VK_ESCAPE);
    });
    const int before = Headless_BeepCount();
    ClickField(40, 112);
    EXPECT_TRUE(fed.empty());
    EXPECT_EQ(fieldAfter, AIDENUM_DX);
    EXPECT_GT(beeps, before);
    EXPECT_EQ(iNbPickPoint, 1);
}

TEST_F(AideNumTest, AClickWhileNoToolWaitsOnlyBeeps)
{
    // No tool has been started, so the click must open no entry: one beep exactly, and no current
    // field.
    const int before = Headless_BeepCount();
    ClickField(40, 10);
    EXPECT_EQ(Headless_BeepCount(), before + 1);
    EXPECT_EQ(AideNum_CurrentField(), -1);
}

TEST_F(AideNumTest, TheFieldsAreWhiteOnlyWhileAToolRuns)
{
    // Runs the queue first so that a pending repaint is done, then samples one pixel inside the
    // field: (61, 10) for X and (61, 147) for the other field asked about.
    const auto fieldColour = [this](int field) {
        Headless_RunUntilIdle();
        HDC dc = GetDC(palette);
        const COLORREF c = GetPixel(dc, 21 + 40, field == AIDENUM_X ? 5 + 5 : 142 + 5);
        ReleaseDC(palette, dc);
        return c;
    };
    const COLORREF white = RGB(255, 255, 255), grey = RGB(192, 192, 192);
    EXPECT_EQ(fieldColour(AIDENUM_X), grey);
    Interactive_Start(kTwoPoints, 0, 0, 0);
    EXPECT_EQ(fieldColour(AIDENUM_X), white);
    // A running tool does not turn every field white: this one stays grey while X is open for
    // typing.
    EXPECT_EQ(fieldColour(AIDENUM_MEASURE), grey);
    Command(CMD_TOOL_ABANDON);
    ASSERT_EQ(bToolRunning, 0);
    EXPECT_EQ(fieldColour(AIDENUM_X), grey);
}

TEST_F(AideNumTest, ThePresetOneToAHundredSetsTheZoomAndScalesThePan)
{
    HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 0, 80, 200, hwndMain,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    // The handler gets its combo through this hand-made item, so no toolbar is needed. In this
    // test code 110 fills the list and code 109 applies the selected entry.
    XButtonInfo item{};
    item.combo = combo;
    XNotify notify{};
    notify.item = &item;
    pCurPov->flZoom = 0.5f;
    pCurPov->flPanX = 10.0f;
    pCurPov->flPanY = -4.0f;
    notify.code = 110;
    // The list opens on the preset chosen last in the session; before any,
    // on the zoom itself, last.
    const int remembered = AideNum_ScaleIndex();
    AideNum_ScaleComboNotify(&notify);
    EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 16);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), remembered >= 0 ? remembered : 15);
    SendMessage(combo, CB_SETCURSEL, 6, 0);  // "1:100"
    notify.code = 109;
    AideNum_ScaleComboNotify(&notify);
    // 1:100 is a zoom of 0.01. From 0.5 that is a factor of 0.02, and the pan shrinks with it: 10
    // becomes 0.2 and -4 becomes -0.08.
    EXPECT_FLOAT_EQ(pCurPov->flZoom, 0.01f);
    EXPECT_FLOAT_EQ(pCurPov->flPanX, 10.0f * 0.02f);
    EXPECT_FLOAT_EQ(pCurPov->flPanY, -4.0f * 0.02f);
    EXPECT_EQ(AideNum_ScaleIndex(), 6);
    // A perspective view has no scale: beep, nothing changes.
    iLastShow = VIEW_PERSPECTIVE;
    const int before = Headless_BeepCount();
    SendMessage(combo, CB_SETCURSEL, 3, 0);
    AideNum_ScaleComboNotify(&notify);
    EXPECT_EQ(Headless_BeepCount(), before + 1);
    EXPECT_FLOAT_EQ(pCurPov->flZoom, 0.01f);
    DestroyWindow(combo);
}

}  // namespace
