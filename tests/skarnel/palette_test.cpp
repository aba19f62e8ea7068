// Colours on the library's HLS scale, the default palette and the picker.
#include <gtest/gtest.h>

#include <string>

#include "tests/skarnel/host.h"

namespace {

TEST(SkarnelHls, ConversionsOnThe252Scale)
{
    struct Case {
        // Hue, lightness and saturation run up to 252. The primaries stand a third of the circle
        // apart, at 0, 84 and 168, with lightness at half, 126. White and black have no hue of
        // their own and must report 168.
        COLORREF rgb;
        int h, l, s;
    } cases[] = {{RGB(255, 255, 255), 168, 252, 0},
                 {RGB(255, 0, 0), 0, 126, 252},
                 {RGB(0, 255, 0), 84, 126, 252},
                 {RGB(0, 0, 255), 168, 126, 252},
                 {RGB(0, 0, 0), 168, 0, 0}};
    for (const Case& c : cases) {
        int h, l, s;
        EXPECT_EQ(Palette_RGBtoHLS(c.rgb, &h, &l, &s), 1);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(l, c.l);
        EXPECT_EQ(s, c.s);
    }
    // With null and -1 in place of real addresses the function returns one component instead of
    // storing three. White is 168, 252, 0, so the 252 returned is the lightness, the one marked
    // with -1.
    EXPECT_EQ(Palette_RGBtoHLS(RGB(255, 255, 255), nullptr, reinterpret_cast<int*>(-1), nullptr), 252);
    EXPECT_EQ(Palette_HLStoRGB(0, 126, 252), RGB(255, 0, 0));
    COLORREF grey = Palette_HLStoRGB(40, 100, 0);
    // With saturation 0 the hue of 40 must have no effect, so all three channels come out equal.
    EXPECT_TRUE(GetRValue(grey) == GetGValue(grey) && GetGValue(grey) == GetBValue(grey));
}

class PaletteTest : public vtest::SkarnelHostTest {
  protected:
    void SetUp() override
    {
        SkarnelHostTest::SetUp();
        // hPalette is a global, not a member of the fixture, so TearDown sets it to null after
        // deleting the object, and no later test meets a dead handle.
        hPalette = Palette_DefaultPalette();
        ASSERT_TRUE(hPalette);
    }
    void TearDown() override
    {
        DeleteObject(hPalette);
        hPalette = nullptr;
        SkarnelHostTest::TearDown();
    }
    static PALETTEENTRY entry(int i)
    {
        PALETTEENTRY e{};
        GetPaletteEntries(hPalette, i, 1, &e);
        return e;
    }
};

TEST_F(PaletteTest, DefaultPaletteHasItsGreysAndRamps)
{
    struct Case {
        int index, r, g, b;
    } cases[] = {{2, 255, 0, 0}, {16, 14, 14, 14}, {31, 228, 228, 228}, {32, 26, 0, 0}, {47, 255, 204, 204}};
    for (const Case& c : cases) {
        PALETTEENTRY e = entry(c.index);
        EXPECT_EQ(e.peRed, c.r) << c.index;
        EXPECT_EQ(e.peGreen, c.g) << c.index;
        EXPECT_EQ(e.peBlue, c.b) << c.index;
    }
    EXPECT_EQ(Palette_ColorUnderLevel(PALETTEINDEX(0), 128), 1);
    EXPECT_EQ(Palette_ColorUnderLevel(PALETTEINDEX(1), 128), 0);
    HPALETTE empty = Palette_EmptyPalette();
    PALETTEENTRY e{};
    GetPaletteEntries(empty, 7, 1, &e);
    EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), RGB(255, 255, 0));
    GetPaletteEntries(empty, 200, 1, &e);
    EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), RGB(0, 0, 0));
    DeleteObject(empty);
}

struct PickerScript {
    int step = 0;
    // A negative x means the button is released wherever the cursor already is.
    POINT release{-1, -1};
};

// Palette returns only once the choice is made, so the test cannot release the button after
// calling it. This idle hook does so from inside the call. It acts on its first run and ignores
// later ones, so a single release is sent.
void releaseHook(void* ctx)
{
    auto* s = static_cast<PickerScript*>(ctx);
    if (s->step++ > 0)
        return;
    if (s->release.x >= 0)
        Headless_MouseMove(s->release.x, s->release.y);
    Headless_MouseUp(0);
}

TEST_F(PaletteTest, PickerReturnsTheCellUnderTheReleaseOrMinusOne)
{
    Headless_MouseMove(200, 200);
    Headless_MouseDown(0);
    Headless_RunUntilIdle();
    PickerScript stay;
    Headless_SetIdleHook(releaseHook, &stay);
    EXPECT_EQ(Palette(host, 1, hPalette, 37), 37);
    POINT p;
    GetCursorPos(&p);
    // Column 2, row 5 of the large grid, from the picker's corner at the cursor.
    EXPECT_EQ(p.x, 200 + 1 + 3 + 2 * 22 + 10);
    EXPECT_EQ(p.y, 200 + 1 + 3 + 5 * 22 + 10);

    PickerScript out;
    out.release = {5, 5};
    Headless_MouseDown(0);
    Headless_SetIdleHook(releaseHook, &out);
    EXPECT_EQ(Palette(host, 1, hPalette, 37), -1);
    // The hook's context is a local of this test, so the hook must go before the test returns.
    Headless_SetIdleHook(nullptr, nullptr);
}

TEST_F(PaletteTest, PickerNearTheCornerOpensUpAndLeftInsideTheWorkArea)
{
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    Headless_MouseMove(w - 10, h - 10);
    // Static, since the captureless hook procedure writes the rectangle. It is taken while the
    // picker paints, because control comes back here only after the choice is over.
    static RECT frame;
    static HHOOK hook;
    hook = SetWindowsHookEx(
        WH_CALLWNDPROC,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            auto* cwp = reinterpret_cast<CWPSTRUCT*>(lp);
            char cls[32] = {};
            GetClassName(cwp->hwnd, cls, sizeof cls);
            if (cwp->message == WM_PAINT && std::string(cls) == "VelmoraOWNERWIN")
                GetWindowRect(cwp->hwnd, &frame);
            return CallNextHookEx(hook, code, wp, lp);
        },
        nullptr, 0);
    PickerScript stay;
    Headless_SetIdleHook(releaseHook, &stay);
    Palette(host, 0, hPalette, 0);
    Headless_SetIdleHook(nullptr, nullptr);
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(frame.right, w);
    EXPECT_EQ(frame.bottom, h);
    // The small grid has 16 columns of 10 pixels, which with the 25 around them makes 185.
    EXPECT_EQ(frame.right - frame.left, 16 * 10 + 25);
}

}  // namespace
