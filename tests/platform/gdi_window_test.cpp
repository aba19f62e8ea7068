// Window and screen device contexts on the headless backend: painting lands
// in the top-level surface at the window's place, clipped to the update
// region and to clipped siblings; the screen DC spans every window; the
// class brush erases; ScrollWindowEx moves bits and reports the rest.
#include <gtest/gtest.h>

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"

namespace {

// `paintProc` reads this when WM_PAINT arrives, not when the window is created, so a test has to
// set it before the UpdateWindow that should use it. The value carries over from one test to the
// next.
COLORREF gPaintColor = RGB(255, 0, 0);

LRESULT paintProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint also validates the update region. Without it the window would stay due for
        // painting and WM_PAINT would keep coming.
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        HBRUSH br = CreateSolidBrush(gPaintColor);
        FillRect(dc, &rc, br);  // the update region clips it
        DeleteObject(br);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class GdiWindow : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // Two classes share this structure. "GdiPaint" has no background brush, so its pixels come
        // from `paintProc`; "GdiErase" has no painting of its own and shows only its class brush.
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = paintProc;
        wc.lpszClassName = "GdiPaint";
        RegisterClassEx(&wc);
        wc.lpfnWndProc = DefWindowProc;
        // A system colour is given as its index plus one, as 0 would mean no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = "GdiErase";
        RegisterClassEx(&wc);
    }
    void TearDown() override
    {
        // A class can be unregistered only once its windows are gone, so each test destroys its
        // own.
        UnregisterClass("GdiPaint", nullptr);
        UnregisterClass("GdiErase", nullptr);
        HeadlessTest::TearDown();
    }
    // A plain WS_POPUP window has no border or caption, so client coordinates start at (x, y) and
    // the client area is the full w by h.
    HWND popup(const char* cls, int x, int y, int w, int h)
    {
        return CreateWindowEx(0, cls, "", WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    }
};

TEST_F(GdiWindow, BeginPaintDrawsOnlyInsideTheUpdateRegion)
{
    HWND w = popup("GdiPaint", 100, 80, 60, 40);
    ASSERT_NE(w, nullptr);
    gPaintColor = RGB(255, 0, 0);
    // Sends WM_PAINT straight to the window procedure, so the picture is complete when the call
    // returns.
    UpdateWindow(w);
    vtest::Picture p = vtest::captureWindow(w);
    ASSERT_EQ(p.width, 60);
    EXPECT_EQ(p.at(0, 0), 0xFF0000u);
    EXPECT_EQ(p.at(59, 39), 0xFF0000u);
    gPaintColor = RGB(0, 0, 255);
    // Covers columns 10 to 19 and rows 10 to 14. `paintProc` fills the whole client area, so red
    // left outside this part proves the clipping.
    RECT part{10, 10, 20, 15};
    InvalidateRect(w, &part, FALSE);
    UpdateWindow(w);
    p = vtest::captureWindow(w);
    EXPECT_EQ(p.at(10, 10), 0x0000FFu);
    EXPECT_EQ(p.at(19, 14), 0x0000FFu);
    EXPECT_EQ(p.at(20, 14), 0xFF0000u);
    EXPECT_EQ(p.at(9, 10), 0xFF0000u);
    // The screen shows the window at its place.
    vtest::Picture s = vtest::captureScreen();
    // The window stands at (100, 80), so this is its pixel (10, 10).
    EXPECT_EQ(s.at(110, 90), 0x0000FFu);
    EXPECT_EQ(s.at(100, 80), 0xFF0000u);
    DestroyWindow(w);
}

TEST_F(GdiWindow, ClassBrushErasesTheBackground)
{
    HWND w = popup("GdiErase", 0, 0, 30, 20);
    UpdateWindow(w);
    vtest::Picture p = vtest::captureWindow(w);
    ASSERT_EQ(p.width, 30);
    // The classic button face grey of the class brush.
    EXPECT_EQ(p.at(0, 0), 0xC0C0C0u);
    EXPECT_EQ(p.at(29, 19), 0xC0C0C0u);
    DestroyWindow(w);
}

TEST_F(GdiWindow, ClippedSiblingIsNotPaintedOverBySibling)
{
    HWND parent = popup("GdiErase", 0, 0, 100, 60);
    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    // `a` covers columns 10 to 49 and rows 10 to 39, `b` columns 30 to 69 and rows 20 to 49. They
    // overlap in columns 30 to 49 and rows 20 to 39.
    HWND a =
        CreateWindowEx(0, "GdiErase", "", style, 10, 10, 40, 30, parent, reinterpret_cast<HMENU>(1), nullptr, nullptr);
    HWND b =
        CreateWindowEx(0, "GdiErase", "", style, 30, 20, 40, 30, parent, reinterpret_cast<HMENU>(2), nullptr, nullptr);
    ASSERT_TRUE(a && b);
    // GW_CHILD returns the topmost child, so the test asks for the stacking order instead of
    // assuming one.
    HWND upper = GetWindow(parent, GW_CHILD), lower = GetWindow(upper, GW_HWNDNEXT);
    ASSERT_TRUE(lower);
    // Larger than either child, so that only the clipping can limit the fills.
    RECT big{0, 0, 100, 100};
    HDC du = GetDC(upper);
    FillRect(du, &big, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(upper, du);
    HDC dl = GetDC(lower);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The lower sibling is painted last on purpose: without WS_CLIPSIBLINGS its red would cover
    // the black in the overlap.
    FillRect(dl, &big, red);
    ReleaseDC(lower, dl);
    DeleteObject(red);
    vtest::Picture p = vtest::captureWindow(parent);
    EXPECT_EQ(p.at(40, 25), 0x000000u);  // overlap: the upper sibling stays
    // (60, 45) lies in `b` alone and (12, 12) in `a` alone, so their colours depend on which of
    // the two is on top.
    EXPECT_EQ(p.at(60, 45), upper == b ? 0x000000u : 0xFF0000u);
    EXPECT_EQ(p.at(12, 12), upper == a ? 0x000000u : 0xFF0000u);
    EXPECT_EQ(p.at(95, 55), 0xC0C0C0u);  // children never paint outside themselves
    DestroyWindow(parent);
}

TEST_F(GdiWindow, InvertedFrameOnTheScreenDrawnTwiceRestoresEveryWindow)
{
    HWND w1 = popup("GdiPaint", 20, 20, 80, 60);
    gPaintColor = RGB(10, 120, 200);
    UpdateWindow(w1);
    // Overlaps the lower right part of `w1`, so the frame crosses both windows and their overlap.
    HWND w2 = popup("GdiErase", 60, 50, 80, 60);
    UpdateWindow(w2);
    vtest::Picture s0 = vtest::captureScreen(), a0 = vtest::captureWindow(w1), b0 = vtest::captureWindow(w2);
    auto frame = [] {
        HDC dc = GetDC(nullptr);
        // PATINVERT combines the brush with the screen by exclusive or, here with 0x808080, so the
        // same frame drawn again restores each pixel.
        HGDIOBJ old = SelectObject(dc, GetStockObject(GRAY_BRUSH));
        const int l = 30, t = 30, r = 130, b = 100, k = 3;
        PatBlt(dc, l, t, r - l, k, PATINVERT);
        PatBlt(dc, l, b - k, r - l, k, PATINVERT);
        // The upright strips leave out the `k` rows at either end. If they ran the full height,
        // the corners would be inverted twice and vanish.
        PatBlt(dc, l, t + k, k, b - t - 2 * k, PATINVERT);
        PatBlt(dc, r - k, t + k, k, b - t - 2 * k, PATINVERT);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
    };
    frame();
    vtest::Picture s1 = vtest::captureScreen();
    EXPECT_GT(vtest::countDifferences(s0, s1), 0);
    EXPECT_EQ(s1.at(31, 31), s0.at(31, 31) ^ 0x808080u);
    EXPECT_EQ(s1.at(128, 98), s0.at(128, 98) ^ 0x808080u);  // on the upper window
    frame();
    EXPECT_EQ(vtest::countDifferences(s0, vtest::captureScreen()), 0);
    // The surfaces of the windows are compared too, as the screen cannot show the part of `w1`
    // that `w2` hides.
    EXPECT_EQ(vtest::countDifferences(a0, vtest::captureWindow(w1)), 0);
    EXPECT_EQ(vtest::countDifferences(b0, vtest::captureWindow(w2)), 0);
    DestroyWindow(w1);
    DestroyWindow(w2);
}

TEST_F(GdiWindow, ScrollWindowExMovesBitsAndReturnsTheUncoveredStrip)
{
    HWND w = popup("GdiErase", 0, 0, 40, 20);
    UpdateWindow(w);
    HDC dc = GetDC(w);
    // Each pixel of row 5 carries its column in the red channel. After the move by 6, column 16
    // must hold 10, which sits in bits 16 to 23.
    for (int x = 0; x < 40; ++x)
        SetPixel(dc, x, 5, RGB(x, 0, 0));
    ReleaseDC(w, dc);
    HRGN upd = CreateRectRgn(0, 0, 0, 0);
    RECT ur;
    EXPECT_EQ(ScrollWindowEx(w, 6, 0, nullptr, nullptr, upd, &ur, 0), SIMPLEREGION);
    EXPECT_EQ(ur.left, 0);
    EXPECT_EQ(ur.right, 6);
    EXPECT_EQ(ur.bottom, 20);
    vtest::Picture p = vtest::captureWindow(w);
    EXPECT_EQ(p.at(16, 5), 10u << 16);
    EXPECT_TRUE(PtInRegion(upd, 5, 19));
    EXPECT_FALSE(PtInRegion(upd, 6, 0));
    // With SW_INVALIDATE the strip becomes the update region.
    ScrollWindowEx(w, 0, 4, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    RECT box;
    // The earlier scroll passed no flags and so only reported its strip. Had it invalidated the
    // strip as well, the box would reach down to 20 instead of 4.
    EXPECT_TRUE(GetUpdateRect(w, &box, FALSE));
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.bottom, 4);
    DeleteObject(upd);
    DestroyWindow(w);
}

TEST_F(GdiWindow, OwnDcClassKeepsItsDcAndSelectionsAcrossPaints)
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // With CS_OWNDC the window has one DC for life, and releasing it resets nothing. That is why
    // the pen selected below must still be there after the next GetDC.
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "GdiOwnDc";
    RegisterClassEx(&wc);
    HWND w = popup("GdiOwnDc", 0, 0, 20, 20);
    HDC a = GetDC(w);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    SelectObject(a, pen);
    ReleaseDC(w, a);
    HDC b = GetDC(w);
    EXPECT_EQ(a, b);
    EXPECT_EQ(GetCurrentObject(b, OBJ_PEN), pen);
    ReleaseDC(w, b);
    InvalidateRect(w, nullptr, FALSE);
    PAINTSTRUCT ps;
    HDC p = BeginPaint(w, &ps);
    // BeginPaint must hand out the same DC as well.
    EXPECT_EQ(p, a);
    EndPaint(w, &ps);
    // The DC still holds the pen after its release, so the pen has to be replaced before it is
    // deleted.
    SelectObject(a, GetStockObject(BLACK_PEN));
    DeleteObject(pen);
    DestroyWindow(w);
    UnregisterClass("GdiOwnDc", nullptr);
}

TEST_F(GdiWindow, ClassicButtonFaceMatchesItsReferencePicture)
{
    HWND w = popup("GdiErase", 40, 30, 75, 23);
    UpdateWindow(w);
    HDC dc = GetDC(w);
    RECT r{0, 0, 75, 23};
    // BF_ADJUST shrinks `r` by the two pixels of the raised edge, to (2, 2, 73, 21). The text is
    // centred in what is left, and the focus rectangle goes two pixels further in.
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, "&Annuler", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    InflateRect(&r, -2, -2);
    DrawFocusRect(dc, &r);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    EXPECT_TRUE(vtest::matchesReference(vtest::captureWindow(w), "platform/gdi/button_face.png"));
    DestroyWindow(w);
}

TEST_F(GdiWindow, DestroyedWindowsAndReleasedDCsFailQuietly)
{
    HWND w = popup("GdiErase", 0, 0, 10, 10);
    HDC dc = GetDC(w);
    DestroyWindow(w);
    RECT r{0, 0, 10, 10};
    // The DC outlives its window until it is released: the fill still reports success, but there
    // is no pixel to read back.
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);  // draws nowhere
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    // After the release the handle itself is no longer valid, so drawing now fails outright.
    EXPECT_FALSE(LineTo(dc, 3, 3));
    EXPECT_EQ(GetDC(w), nullptr);
}

}  // namespace
