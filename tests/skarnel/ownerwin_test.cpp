// Owner windows: inner geometry, hit zones and the close box.
#include <gtest/gtest.h>

#include "tests/skarnel/host.h"

namespace {

class Ownerwin : public vtest::SkarnelHostTest {
  protected:
    static LRESULT caller(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
    // A popup frame whose client is cw x ch.
    HWND open(int options, int cw, int ch)
    {
        // A popup has a border one pixel wide on each side, hence the 2 added to both sizes. The
        // handle returned is the inner child; tests reach the frame through GetParent.
        return CreateOwnerwin(host, WS_POPUP | WS_VISIBLE, options, 77, 100, 100, cw + 2, ch + 2, caller);
    }
    POINT frameClientToScreen(HWND frame, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(frame, &p);
        return p;
    }
};

TEST_F(Ownerwin, TopCaptionPlacesTheInnerChildBelowIt)
{
    HWND inner = open(2 + 8, 200, 100);
    ASSERT_TRUE(inner);
    HWND frame = GetParent(inner);
    RECT fc;
    GetClientRect(frame, &fc);
    ASSERT_EQ(fc.right, 200);
    RECT ir;
    GetWindowRect(inner, &ir);
    POINT o{ir.left, ir.top};
    ScreenToClient(frame, &o);
    // With the caption on top the child starts 3 pixels in and 3 + 8 = 11 down. It keeps 3 pixels
    // free at the other edges, so its size is 200 - 6 = 194 by 100 - 11 - 3 = 86. The offsets read
    // below report just the caption's share, 0 and 8.
    EXPECT_EQ(o.x, 3);
    EXPECT_EQ(o.y, 11);
    EXPECT_EQ(ir.right - ir.left, 194);
    EXPECT_EQ(ir.bottom - ir.top, 86);
    int dx = -1, dy = -1;
    Window3D_GetOffsets(frame, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 8);
}

TEST_F(Ownerwin, CloseCommandCarriesCtrlInItsHighWord)
{
    // Static because the captureless window procedure below has to reach it, and cleared because a
    // static survives a repeated run of the test.
    static std::vector<WPARAM> commands;
    commands.clear();
    static WNDPROC original;
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        host, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_COMMAND)
                commands.push_back(w);
            return CallWindowProc(original, h, m, w, l);
        })));
    HWND frame = GetParent(open(2 + 8, 200, 100));
    Headless_RunUntilIdle();
    // The point (5, 5) lies in the close box. Each click posts a command with the window's id, 77,
    // in the low word; the high word is 1 for a plain click and 2 with Ctrl down.
    POINT p = frameClientToScreen(frame, 5, 5);
    Headless_Click(p.x, p.y, 0);
    Headless_RunUntilIdle();
    Headless_KeyDown(VK_CONTROL);
    Headless_Click(p.x, p.y, 0);
    Headless_RunUntilIdle();
    Headless_KeyUp(VK_CONTROL);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(LOWORD(commands[0]), 77);
    EXPECT_EQ(HIWORD(commands[0]), 1);
    EXPECT_EQ(HIWORD(commands[1]), 2);
    // Pressing, leaving the box and releasing outside posts nothing.
    Headless_MouseMove(p.x, p.y);
    Headless_MouseDown(0);
    POINT away = frameClientToScreen(frame, 100, 50);
    Headless_MouseMove(away.x, away.y);
    Headless_MouseUp(0);
    Headless_RunUntilIdle();
    EXPECT_EQ(commands.size(), 2u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Ownerwin, HitZonesOfCaptionsAndSizingEdges)
{
    HWND frame = GetParent(open(16, 200, 100));
    auto hit = [&](int x, int y) {
        POINT p = frameClientToScreen(frame, x, y);
        return Window3D_OnNCHitTest(frame, p.x, p.y);
    };
    // Near the right end of the top edge the corner must win over the plain top or right edge.
    EXPECT_EQ(hit(198, 5), HTTOPRIGHT);
    EXPECT_EQ(hit(0, 50), HTLEFT);
    EXPECT_EQ(hit(100, 98), HTBOTTOM);
    HWND left = GetParent(open(4 + 8, 200, 100));
    // With the caption on the left, the strip runs down the side: y = 20 is below the close box
    // and drags the window, while y = 10 is still in the box.
    POINT p{6, 20};
    ClientToScreen(left, &p);
    EXPECT_EQ(Window3D_OnNCHitTest(left, p.x, p.y), HTCAPTION);
    p = {6, 10};
    ClientToScreen(left, &p);
    EXPECT_NE(Window3D_OnNCHitTest(left, p.x, p.y), HTCAPTION);
}

TEST_F(Ownerwin, MinimisedSizeLeavesTheInnerChildAlone)
{
    HWND inner = open(2, 200, 100);
    HWND frame = GetParent(inner);
    RECT before;
    GetWindowRect(inner, &before);
    // The message carries a size of 0 by 0; laying the child out from it would collapse the child.
    SendMessage(frame, WM_SIZE, SIZE_MINIMIZED, 0);
    RECT after;
    GetWindowRect(inner, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
}

}  // namespace
