// The status bar: pane widths, text and gauge messages, the clock.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/skarnel/host.h"
#include "tests/support/picture.h"

namespace {

class StatusBar : public vtest::SkarnelHostTest {
  protected:
    void SetUp() override
    {
        SkarnelHostTest::SetUp();
        panes[0] = {1, 180, 4, 0, "Pr\xEAt", 0};
        panes[1] = {2, 60, 1, 0, "12", 0};
        panes[2] = {3, 60, 1, 0, "cm", 0};
        panes[3] = {4, 50, 1, 9, "", 0};
        XStatusBarInfo info{1, 1201, 4, panes};
        bar = XStatusBar_Create(&info);
        ASSERT_TRUE(bar);
        static int* paints;
        paints = &paintCount;
        static WNDPROC original;
        original = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
            bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                if (m == WM_PAINT)
                    ++*paints;
                return CallWindowProc(original, h, m, w, l);
            })));
        Headless_RunUntilIdle();
    }
    // Resizes the host so the bar's client is `width` wide and paints it.
    vtest::Picture paintAt(int width)
    {
        RECT wr;
        GetWindowRect(host, &wr);
        SetWindowPos(host, nullptr, 0, 0, width - 2, wr.bottom - wr.top, SWP_NOMOVE | SWP_NOZORDER);
        Headless_RunUntilIdle();
        HDC dc = GetDC(bar);
        vtest::Picture p = vtest::captureDC(dc);
        ReleaseDC(bar, dc);
        return p;
    }
    XStatusPane panes[4];
    HWND bar = nullptr;
    int paintCount = 0;
};

// Left edge of pane 2's sunken frame: its top strip starts one pixel in.
int secondPaneStart(const vtest::Picture& p)
{
    for (int x = 100; x < p.width; ++x)
        if (p.at(x, 1) == 0x808080)
            return x - 1;
    return -1;
}

TEST_F(StatusBar, TheStretchingPaneTakesTheLeftOverWidth)
{
    RECT rc;
    paintAt(400);
    GetClientRect(bar, &rc);
    ASSERT_EQ(rc.right, 400 - 2);
    // The bar's client is its window less the border: the host client is 400 - 2 wide.
    vtest::Picture p = paintAt(402);
    EXPECT_EQ(secondPaneStart(p), 230);
    p = paintAt(302);
    EXPECT_EQ(secondPaneStart(p), 180);
}

TEST_F(StatusBar, TheSameTextDoesNotRepaint)
{
    paintCount = 0;
    SendMessage(bar, XSB_SETTEXT, 1, reinterpret_cast<LPARAM>("Pr\xEAt"));
    Headless_RunUntilIdle();
    EXPECT_EQ(paintCount, 0);
    SendMessage(bar, XSB_SETTEXT, 1, reinterpret_cast<LPARAM>("Cliquer un noeud"));
    EXPECT_EQ(paintCount, 1);
    SendMessage(bar, XSB_SETTEXT, 99, reinterpret_cast<LPARAM>("nothing"));
    EXPECT_EQ(paintCount, 1);
}

TEST_F(StatusBar, LongTextsKeepTheirFirst255Characters)
{
    std::string text(300, 'x');
    SendMessage(bar, XSB_SETTEXT, 1, reinterpret_cast<LPARAM>(text.c_str()));
    // Sending the first 255 characters again is "the same text".
    paintCount = 0;
    SendMessage(bar, XSB_SETTEXT, 1, reinterpret_cast<LPARAM>(text.substr(0, 255).c_str()));
    EXPECT_EQ(paintCount, 0);
}

TEST_F(StatusBar, AGaugeFillsInProportionToItsPosition)
{
    const int width = 402;
    paintAt(width);
    SendMessage(bar, XSB_SETGAUGEPOS, 1, MAKELPARAM(50, 1));  // gauge off: nothing changes
    SendMessage(bar, XSB_SETGAUGE, 1, 1);
    RECT rc;
    GetClientRect(bar, &rc);
    const int H = rc.bottom, w = 230, y2 = (H - 3) / 2;
    auto gaugePixels = [&] {
        HDC dc = GetDC(bar);
        vtest::Picture p = vtest::captureDC(dc);
        ReleaseDC(bar, dc);
        int n = 0;
        for (int x = 0; x < w; ++x)
            n += p.at(x, y2) == 0xFFFF7F;
        return n;
    };
    EXPECT_EQ(gaugePixels(), 0);
    SendMessage(bar, XSB_SETGAUGEPOS, 1, MAKELPARAM(100, 1));
    EXPECT_EQ(gaugePixels(), w - 5);
    SendMessage(bar, XSB_SETGAUGEPOS, 1, MAKELPARAM(50, 1));
    EXPECT_EQ(gaugePixels(), (50 * (w - 5) + 50) / 100);
}

TEST_F(StatusBar, TheClockShowsHoursAndMinutes)
{
    SYSTEMTIME t{2026, 12, 3, 16, 9, 5, 0, 0};
    Headless_SetLocalTime(&t);
    InvalidateRect(bar, nullptr, FALSE);
    vtest::Picture at905 = paintAt(402);
    SYSTEMTIME later{2026, 12, 3, 16, 9, 6, 0, 0};
    Headless_SetLocalTime(&later);
    Headless_RunFor(1000);  // the clock's timer notices the new minute
    HDC dc = GetDC(bar);
    vtest::Picture at906 = vtest::captureDC(dc);
    ReleaseDC(bar, dc);
    EXPECT_GT(vtest::countDifferences(at905, at906), 0);
    EXPECT_TRUE(vtest::matchesReference(at905, "skarnel/statusbar_0905.png"));
}

}  // namespace
