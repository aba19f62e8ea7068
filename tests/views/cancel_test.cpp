/*
 * Checks the window that lets a user cancel a long job, together with the gauge in the status bar
 * that accompanies it. CreateCancel opens the window and clears the cancel flag, a click on its
 * button sets the flag, and DestroyCancel closes the window but leaves the flag readable. The
 * fixture installs a logging window as the global status bar, so the gauge messages can be
 * compared in order.
 */
#include "skarnel/skarnel.h"

#include "views/appwindow.h"
#include "views/cancel.h"

#include "tests/support/headless_fixture.h"

namespace {

class CancelTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        Headless_SetScreenSize(1600, 1000);
        ASSERT_EQ(Skarnel_Init(), 1);
        // The window class must be registered before the two windows below are created from it.
        vtest::registerLoggingClasses(&log);
        owner = CreateWindowEx(0, "VTestWindow", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                               nullptr, nullptr);
        hwndStatus =
            CreateWindowEx(0, "VTestWindow", "status", WS_POPUP, 0, 0, 300, 20, nullptr, nullptr, nullptr, nullptr);
        // The flag is global, so a cancel from an earlier test would otherwise show here. The log
        // is emptied next to drop the messages of window creation.
        bCancel = 0;
        log.clear();
    }
    void TearDown() override
    {
        // Closing the cancel window sends a message to the status bar, so it comes before the bar
        // is destroyed.
        DestroyCancel();
        DestroyWindow(hwndStatus);
        hwndStatus = nullptr;
        DestroyWindow(owner);
        Skarnel_Exit();
        HeadlessTest::TearDown();
    }
    // (message, part, value) of what reached the status bar.
    std::vector<std::tuple<UINT, WPARAM, LPARAM>> StatusCalls() const
    {
        std::vector<std::tuple<UINT, WPARAM, LPARAM>> calls;
        // Only the two gauge messages count; whatever else the bar receives would make the
        // comparisons depend on unrelated traffic.
        for (const auto& e : log.entries)
            if (e.hwnd == hwndStatus && (e.msg == XSB_SETGAUGE || e.msg == XSB_SETGAUGEPOS))
                calls.emplace_back(e.msg, e.wParam, e.lParam);
        return calls;
    }
    vtest::MessageLog log;
    HWND owner = nullptr;
};

TEST_F(CancelTest, WidthFollowsTheTextWithinTheScreen)
{
    // 200 is the floor, reached by zero, negative and short lengths; the screen is the ceiling, so
    // length 150 gives 1440 on a 1600 screen but 1024 on a 1024 one.
    struct Case {
        int screen, length, width;
    } cases[] = {
        {1600, 0, 200}, {1600, -3, 200}, {1600, 5, 200}, {1600, 150, 1440}, {1024, 150, 1024},
    };
    for (const Case& c : cases) {
        Headless_SetScreenSize(c.screen, 768);
        EXPECT_EQ(Cancel_WindowWidth(c.length), c.width) << c.screen << " " << c.length;
    }
}

TEST_F(CancelTest, WindowShowsTheTextAndRemembersCancelUntilTheNextOne)
{
    CreateCancel(owner, 150);
    ASSERT_TRUE(hwndCancel);
    Headless_RunUntilIdle();
    // hwndCancel is the dialog inside; position, size and lifetime are checked on its parent
    // frame.
    HWND frame = GetParent(hwndCancel);
    RECT r;
    GetWindowRect(frame, &r);
    EXPECT_EQ(r.right - r.left, 1440);
    EXPECT_EQ(r.bottom - r.top, 120);
    EXPECT_EQ(r.left, (1600 - 1440) / 2);
    EXPECT_EQ(r.top, (1000 - 80) / 2);
    EXPECT_TRUE(IsWindowVisible(frame));

    SetCancelText("/home/user/model.blc");
    char text[64] = "";
    GetDlgItemText(hwndCancel, 300, text, sizeof text);
    EXPECT_STREQ(text, "/home/user/model.blc");
    for (int id : {302, 303}) {
        GetDlgItemText(hwndCancel, id, text, sizeof text);
        EXPECT_STREQ(text, "") << id;
    }

    EXPECT_EQ(GetCancel(), 0);
    SendMessage(GetDlgItem(hwndCancel, IDCANCEL), BM_CLICK, 0, 0);
    Headless_RunUntilIdle();
    EXPECT_EQ(GetCancel(), 1);
    EXPECT_TRUE(IsWindow(frame)) << "the worker closes the window, not the button";

    DestroyCancel();
    EXPECT_EQ(hwndCancel, nullptr);
    EXPECT_FALSE(IsWindow(frame));
    // The flag outlives the window, so a worker can still learn of the cancel after closing it.
    EXPECT_EQ(GetCancel(), 1);

    CreateCancel(owner, 0);
    EXPECT_EQ(GetCancel(), 0);
    DestroyCancel();

    using Call = std::tuple<UINT, WPARAM, LPARAM>;
    // Two windows, each switching the gauge on when opened and off when closed; the text and the
    // button send nothing to it.
    EXPECT_EQ(StatusCalls(), (std::vector<Call>{{XSB_SETGAUGE, STATUS_PROMPT, 1},
                                                {XSB_SETGAUGE, STATUS_PROMPT, 0},
                                                {XSB_SETGAUGE, STATUS_PROMPT, 1},
                                                {XSB_SETGAUGE, STATUS_PROMPT, 0}}));
}

TEST_F(CancelTest, GaugeWorksWithoutAWindowAndClosingNothingLeavesTheBarAlone)
{
    EXPECT_EQ(DestroyCancel(), 0);
    SetCancelText("ignored");
    SetCancelPos(42);
    SetCancelPos(250);
    SetCancelPos(-5);
    using Call = std::tuple<UINT, WPARAM, LPARAM>;
    // Positions are held to 0 to 100, so 250 arrives as 100 and -5 as 0. The position is in the
    // low word, with 1 in the high word. Neither the close without a window nor the text left a
    // message.
    EXPECT_EQ(StatusCalls(), (std::vector<Call>{{XSB_SETGAUGEPOS, STATUS_PROMPT, MAKELONG(42, 1)},
                                                {XSB_SETGAUGEPOS, STATUS_PROMPT, MAKELONG(100, 1)},
                                                {XSB_SETGAUGEPOS, STATUS_PROMPT, MAKELONG(0, 1)}}));
}

TEST_F(CancelTest, ASecondWindowReplacesTheFirst)
{
    CreateCancel(owner, 10);
    HWND first = GetParent(hwndCancel);
    // No DestroyCancel in between: creating the second window must itself destroy the first frame.
    CreateCancel(owner, 10);
    EXPECT_FALSE(IsWindow(first));
    ASSERT_TRUE(hwndCancel);
    EXPECT_EQ(DestroyCancel(), 0);  // the logging bar answers 0
    EXPECT_EQ(hwndCancel, nullptr);
}

}  // namespace
