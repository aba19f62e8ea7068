// The headless screen written as a PNG picture.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/windows.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/temp_folder.h"

namespace {

using ScreenshotTest = vtest::HeadlessTest;

TEST_F(ScreenshotTest, PictureHoldsWhatTheScreenShows)
{
    Headless_SetScreenSize(64, 48);
    vtest::MessageLog log;
    vtest::registerLoggingClasses(&log);
    HWND hwnd =
        CreateWindowEx(0, "VTestWindow", "", WS_POPUP | WS_VISIBLE, 10, 5, 20, 10, nullptr, nullptr, nullptr, nullptr);
    HDC dc = GetDC(hwnd);
    // The rectangle is in client coordinates. A plain WS_POPUP window has no frame, so filling 20
    // by 10 from the origin colours the whole window.
    RECT r{0, 0, 20, 10};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    ReleaseDC(hwnd, dc);
    vtest::TempFolder folder("screenshot");
    const std::string path = folder.file("screen.png");
    ASSERT_TRUE(Headless_SaveScreenshot(path.c_str()));
    vtest::Picture p;
    ASSERT_TRUE(vtest::loadPng(path, &p));
    // The picture has the size of the screen set above, 64 by 48, not that of the window.
    EXPECT_EQ(p.width, 64);
    EXPECT_EQ(p.height, 48);
    EXPECT_EQ(p.at(10, 5), 0xFF0000u);
    // The window covers columns 10 to 29 (10 + 20 - 1) and rows 5 to 14 (5 + 10 - 1): this is its
    // last pixel, and (30, 15) lies just outside.
    EXPECT_EQ(p.at(29, 14), 0xFF0000u);
    EXPECT_NE(p.at(30, 15), 0xFF0000u);
    // A place that cannot be written is refused.
    EXPECT_FALSE(Headless_SaveScreenshot("/nonexistent-folder/x.png"));
    EXPECT_FALSE(Headless_SaveScreenshot(""));
    DestroyWindow(hwnd);  // before the log it writes into goes
}

}  // namespace
