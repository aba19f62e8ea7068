// The library's windows as they look: compared with reference pictures.
#include <gtest/gtest.h>

#include "tests/skarnel/host.h"
#include "tests/support/picture.h"

namespace {

using Pictures = vtest::SkarnelHostTest;

LRESULT plainCaller(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST_F(Pictures, OwnerWindowWithCaptionAndCloseBox)
{
    // Options 10 and 28 put the caption on top and on the left. The sum is part of the reference
    // picture's name, so changing an option also changes the file looked for.
    for (int options : {2 + 8, 4 + 8 + 16}) {
        HWND inner = CreateOwnerwin(host, WS_POPUP | WS_VISIBLE, options, 5, 300, 300, 122, 82, plainCaller);
        ASSERT_TRUE(inner);
        Headless_RunUntilIdle();
        const std::string name = "skarnel/ownerwin_" + std::to_string(options) + ".png";
        // The creation call returns the inner child; the caption and close box belong to its
        // parent.
        EXPECT_TRUE(vtest::matchesReference(vtest::captureWindow(GetParent(inner)), name));
        DestroyOwnerwin(inner);
    }
}

TEST_F(Pictures, OccupiedDockAreasDrawTheirEdges)
{
    // The windows keep just the addresses of these records, and they live until the host is
    // destroyed in TearDown, after this function has returned. Locals on the stack would be gone
    // by then.
    static XToolBarInfo top{}, left{};
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProc;
    // Room for one pointer at offset 0, where each bar's record is stored below.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
    wc.lpszClassName = "VTestToolbarPicture";
    RegisterClassEx(&wc);
    top.visible = left.visible = 1;
    top.flags = XTB_SIDE_TOP | 1;
    left.flags = XTB_SIDE_LEFT | 4;
    top.row = left.row = 1;
    top.placed = left.placed = 1;
    top.docked = {4, 2, 150, 27};
    left.docked = {2, 4, 27, 120};
    static HWND bars[2];
    bars[0] =
        CreateWindowEx(0, "VTestToolbarPicture", "", WS_CHILD, 0, 0, 1, 1, pCtrl->dock[0], nullptr, nullptr, nullptr);
    bars[1] =
        CreateWindowEx(0, "VTestToolbarPicture", "", WS_CHILD, 0, 0, 1, 1, pCtrl->dock[2], nullptr, nullptr, nullptr);
    SetWindowLongPtr(bars[0], 0, reinterpret_cast<LONG_PTR>(&top));
    SetWindowLongPtr(bars[1], 0, reinterpret_cast<LONG_PTR>(&left));
    // The list is put in place by hand, without creating real toolbars. It must stand before
    // XResize_Resize, which sizes the areas from it, and is taken out again at the end so that
    // teardown does not meet the test's own array.
    pCtrl->toolbars = bars;
    pCtrl->toolbarCount = 2;
    XResize_Resize();
    Headless_RunUntilIdle();
    EXPECT_TRUE(vtest::matchesReference(vtest::captureWindow(host), "skarnel/dock_areas.png"));
    pCtrl->toolbars = nullptr;
    pCtrl->toolbarCount = 0;
}

// Runs from inside the picker's wait. The flag is set before the picture is taken, so a further
// idle call cannot take it twice.
void pictureHook(void* ctx)
{
    auto* done = static_cast<bool*>(ctx);
    if (*done)
        return;
    *done = true;
    // The picker is an owner window: take its picture, then release.
    HWND picker = FindWindow("VelmoraOWNERWIN", nullptr);
    ASSERT_TRUE(picker);
    EXPECT_TRUE(vtest::matchesReference(vtest::captureWindow(picker), "skarnel/colour_picker.png"));
    Headless_MouseUp(0);
}

TEST_F(Pictures, ColourPickerShowsTheWholePalette)
{
    hPalette = Palette_DefaultPalette();
    Headless_MouseMove(100, 100);
    Headless_MouseDown(0);
    bool done = false;
    Headless_SetIdleHook(pictureHook, &done);
    EXPECT_EQ(Palette(host, 1, hPalette, 18), 18);
    Headless_SetIdleHook(nullptr, nullptr);
    // Getting colour 18 back does not prove that the picture was compared; the flag does.
    EXPECT_TRUE(done);
    DeleteObject(hPalette);
    hPalette = nullptr;
}

}  // namespace
