// Brush patterns: the tile a brush is cut from, the grid of the picker
// (patterns down the columns), its place inside the work area, and the
// choice made by releasing the button over a cell or outside the grid.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "model/utils.h"

#include "dimensions/brush.h"

#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"

namespace {

class BrushTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        vtest::HeadlessTest::SetUp();
        ASSERT_EQ(Skarnel_Init(), 1);
    }
    void TearDown() override
    {
        Skarnel_Exit();
        vtest::HeadlessTest::TearDown();
    }
};

TEST_F(BrushTest, PatternBrushIsTheTileOfTheStrip)
{
    HBITMAP strip = Brush_GetPatternStrip();
    ASSERT_NE(strip, nullptr);
    BITMAP info{};
    GetObject(strip, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 256);
    EXPECT_EQ(info.bmHeight, 64);
    vtest::Canvas tiles(8, 8), brushed(16, 16);
    HDC mem = CreateCompatibleDC(tiles.dc);
    HGDIOBJ old = SelectObject(mem, strip);
    BitBlt(tiles.dc, 0, 0, 8, 8, mem, 8, 8, SRCCOPY);  // pattern 33: column 1, row 1
    SelectObject(mem, old);
    DeleteDC(mem);
    HBRUSH brush = Brush_MakePatternBrush(33);
    ASSERT_NE(brush, nullptr);
    RECT all{0, 0, 16, 16};
    FillRect(brushed.dc, &all, brush);
    DeleteObject(brush);
    int ink = 0;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            EXPECT_EQ(brushed.px(x, y), tiles.px(x % 8, y % 8)) << x << "," << y;
            ink += tiles.px(x % 8, y % 8) == 0;
        }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(Brush_MakePatternBrush(-1), nullptr);
    EXPECT_EQ(Brush_MakePatternBrush(256), nullptr);
}

TEST_F(BrushTest, GridRunsDownTheColumnsAndStaysInTheWorkArea)
{
    EXPECT_EQ(Brush_PatternOfCell(4, 10), 74);
    int c, r;
    ASSERT_EQ(Brush_CellAt(4 * 22 + 1, 10 * 22 + 1, &c, &r), 1);
    EXPECT_EQ(c, 4);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(Brush_CellAt(22, 5, &c, &r), 0);  // the gap between two cells
    EXPECT_EQ(Brush_CellAt(16 * 22 + 2, 5, &c, &r), 0);
    const RECT work{0, 0, 1280, 1000};
    const POINT corner = Brush_PickerPosition(POINT{1275, 990}, &work);
    EXPECT_EQ(corner.x, 1280 - 361);
    EXPECT_EQ(corner.y, 1000 - 361);
    const POINT free = Brush_PickerPosition(POINT{100, 50}, &work);
    EXPECT_EQ(free.x, 100);
    EXPECT_EQ(free.y, 50);
}

// Releases the button once the picker runs: over a cell of its grid
// (client coordinates of the window that holds the capture), or at a
// screen point outside it.
struct Release {
    POINT at;
    bool inGrid;
    int step = 0;
    int current = 0;
    POINT pointerAtStart{};
    POINT currentCentre{};
};

void ReleaseHook(void* context)
{
    auto* r = static_cast<Release*>(context);
    if (r->step++ != 0)
        return;
    GetCursorPos(&r->pointerAtStart);
    HWND grid = GetCapture();
    ASSERT_NE(grid, nullptr);
    r->currentCentre = POINT{(r->current / 16) * 22 + 11, (r->current % 16) * 22 + 11};
    ClientToScreen(grid, &r->currentCentre);
    POINT p = r->at;
    if (r->inGrid)
        ClientToScreen(grid, &p);
    Headless_MouseMove(p.x, p.y);
    Headless_MouseUp(0);
}

TEST_F(BrushTest, PickerAnswersTheCellUnderTheReleaseOrNone)
{
    struct Case {
        const char* name;
        int current;
        Release release;
        int expected;
    };
    Case cases[] = {
        {"released where it opened", 74, {POINT{4 * 22 + 11, 10 * 22 + 11}, true}, 74},
        {"another cell", 0, {POINT{2 * 22 + 5, 3 * 22 + 5}, true}, 2 * 16 + 3},
        {"outside the grid", 5, {POINT{20, 20}, false}, -1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Headless_MouseMove(300, 200);
        Headless_MouseDown(0);
        Headless_RunUntilIdle();
        c.release.current = c.current;
        Headless_SetIdleHook(ReleaseHook, &c.release);
        EXPECT_EQ(Brush_ChoosePattern(nullptr, c.current), c.expected);
        Headless_SetIdleHook(nullptr, nullptr);
        // The picker put the pointer on the centre of the current pattern's cell.
        EXPECT_EQ(c.release.pointerAtStart.x, c.release.currentCentre.x);
        EXPECT_EQ(c.release.pointerAtStart.y, c.release.currentCentre.y);
    }
}

}  // namespace
