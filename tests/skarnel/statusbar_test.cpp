// The status bar: pane widths, text and gauge messages, the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

// Left edges of the sunken panes: the column of their left strip, grey from
// the top strip down to the bottom one.
std::vector<int> sunkenPaneStarts(const vtest::Picture& p)
{
    std::vector<int> starts;
    for (int x = 1; x < p.width; ++x) {
        bool strip = true;
        for (int y = 1; y <= p.height - 2 && strip; ++y)
            strip = p.at(x, y) == 0x808080;
        if (strip)
            starts.push_back(x - 1);
    }
    return starts;
}

// Width of a text in the status font, "MS Sans Serif" at 10 points.
int statusTextWidth(const char* text)
{
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFont(-MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                            0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{0, 0};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

// A pane whose width follows its text is its text's width and 6 wide, from
// its first text on, and grows and shrinks with every new one; the pane after
// it moves along.
TEST_F(StatusBar, ASelfSizingPaneFollowsTheLengthOfItsText)
{
    DestroyWindow(bar);
    XStatusPane own[3] = {{1, 100, 0, 0, "Pr\xEAt", 0}, {2, 10, 1 | 8, 0, "12", 0}, {3, 60, 1, 0, "cm", 0}};
    XStatusBarInfo info{1, 1201, 3, own};
    bar = XStatusBar_Create(&info);
    ASSERT_TRUE(bar);
    paintAt(402);
    for (const char* text : {"", "12 345 678 noeuds s\xE9lectionn\xE9s", "7", "12 345 678 noeuds s\xE9lectionn\xE9s"}) {
        SCOPED_TRACE(text);
        if (*text)
            SendMessage(bar, XSB_SETTEXT, 2, reinterpret_cast<LPARAM>(text));
        Headless_RunUntilIdle();
        HDC dc = GetDC(bar);
        const std::vector<int> starts = sunkenPaneStarts(vtest::captureDC(dc));
        ReleaseDC(bar, dc);
        ASSERT_EQ(starts.size(), 2u);
        EXPECT_EQ(starts[0], 100);
        EXPECT_EQ(starts[1] - starts[0], statusTextWidth(*text ? text : "12") + 6)
            << "the width of pane 2, which follows its text";
    }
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
