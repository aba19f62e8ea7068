// The view pilot: which locked bar is active, showing and hiding it, and the
// swap between its two shapes when the user reshapes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "skarnel/pilot.h"
#include "skarnel/toolbar_dock.h"

#include "tests/skarnel/host.h"

namespace {

constexpr int kButton = 19;

// Rectangles here include their right and bottom pixel: a button at x = 14 covers 14 to 32, and
// the next starts at 33.
XButtonInfo button(int plain, int x, int y)
{
    XButtonInfo b{};
    b.category = 1, b.kind = 2, b.image = 1, b.idPlain = plain;
    b.rect = {x, y, x + kButton - 1, y + kButton - 1};
    return b;
}
// A separator has no width of its own, as left and right are equal; in the column it marks where a
// new line begins.
XButtonInfo separator(int x, int y)
{
    XButtonInfo b{};
    b.kind = 1;
    b.rect = {x, y, x, y + kButton - 1};
    return b;
}

class Pilot : public vtest::SkarnelHostTest {
  protected:
    void SetUp() override
    {
        SkarnelHostTest::SetUp();
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, 690, 828);
        ReleaseDC(nullptr, screen);
        // Four buttons in a row, and the same four in a column.
        std::vector<XButtonInfo> row, column;
        for (int i = 0; i < 4; ++i)
            row.push_back(button(700 + i, 14 + kButton * i, 3));
        // A separator goes before each button but the first, so the column holds 7 items against
        // the row's 4. Both use the same four command ids.
        for (int i = 0; i < 4; ++i) {
            if (i)
                column.push_back(separator(3, 14 + kButton * i));
            column.push_back(button(700 + i, 3, 14 + kButton * i));
        }
        // The floating rectangles are inclusive too. The row is 4 * 19 + 17 = 93 by 19 + 6 = 25,
        // so it spans 100 to 192 and 100 to 124. The column has the same sizes exchanged and
        // starts hidden.
        horizontal = create("pilot_h", 1, row, {100, 100, 100 + 4 * kButton + 17 - 1, 100 + kButton + 6 - 1});
        vertical = create("pilot_v", 0, column, {300, 100, 300 + kButton + 6 - 1, 100 + 4 * kButton + 17 - 1});
        ASSERT_TRUE(horizontal && vertical);
        XResize_Resize();
        Headless_RunUntilIdle();
    }
    void TearDown() override
    {
        // The flag is a global that one test sets, so it is reset here even if that test stopped
        // early. The bars go before the bitmap they share.
        bAdministrator = 0;
        XToolBar_DeleteAll();
        DeleteObject(bitmap);
        SkarnelHostTest::TearDown();
    }
    HWND create(const char* name, int visible, std::vector<XButtonInfo> items, RECT floating)
    {
        XToolBarInfo t{};
        t.visible = visible;
        t.id = XToolBar_GetNewId();
        t.flags = XTB_FLOATING | XTB_RESIZABLE | XTB_LOCKED | XTB_SIDE_TOP;
        std::snprintf(t.name, sizeof t.name, "%s", name);
        t.itemCount = static_cast<int32_t>(items.size());
        // This points into the by-value parameter, which is gone once the function returns, so the
        // array is good just for the call below.
        t.items = items.data();
        t.bitmap = bitmap, t.masked = 1;
        t.docked = {-1, -1, -1, -1};
        t.floating = floating;
        t.row = 1, t.placed = 1, t.buttonWidth = t.buttonHeight = kButton;
        return XToolBar_Create(host, &t);
    }
    // The start is in the bar's client coordinates but the end is in screen coordinates, since the
    // bar may move or be swapped during the drag. The queue is emptied after each step, so press,
    // move and release are handled one by one.
    static void dragEdge(HWND bar, POINT from, POINT to)
    {
        ClientToScreen(bar, &from);
        Headless_MouseMove(from.x, from.y);
        Headless_MouseDown(0);
        Headless_RunUntilIdle();
        Headless_MouseMove(to.x, to.y);
        Headless_RunUntilIdle();
        Headless_MouseUp(0);
        Headless_RunUntilIdle();
    }
    HBITMAP bitmap = nullptr;
    HWND horizontal = nullptr, vertical = nullptr;
};

TEST_F(Pilot, FirstMarkedLockedBarIsActiveAndShownThroughTheExports)
{
    // Both carry the pilot mark; the first of the list wins.
    EXPECT_TRUE(XToolBar_Record(vertical)->flags & XTB_PILOT);
    EXPECT_EQ(XToolBar_ActivePilot(), horizontal);
    // The index counts from 0 in list order: 1 is the second bar made, and 2 is past the end and
    // gives null.
    EXPECT_EQ(XToolBar_FindPilot(1), vertical);
    EXPECT_EQ(XToolBar_FindPilot(2), nullptr);
    EXPECT_EQ(XToolBar_IsPiloteVisible(), 1);
    XToolBar_SetPiloteVisible(0);
    EXPECT_EQ(XToolBar_IsPiloteVisible(), 0);
    // Showing and hiding act on the frame around the bar, so the parent is the window to ask.
    EXPECT_FALSE(IsWindowVisible(GetParent(horizontal)));
    XToolBar_SetPiloteVisible(1);
    EXPECT_TRUE(IsWindowVisible(GetParent(horizontal)));

    // In administrator mode locked bars are ordinary ones.
    bAdministrator = 1;
    EXPECT_EQ(XToolBar_IsPiloteVisible(), 0);
    EXPECT_EQ(XToolBar_FindPilot(0), nullptr);
    // With no pilot to be found this call must leave the bar's record as it was.
    XToolBar_SetPiloteVisible(0);
    EXPECT_EQ(XToolBar_Record(horizontal)->visible, 1);
}

TEST_F(Pilot, LayoutsAreTheTwoShapes)
{
    XToolBarInfo* t = XToolBar_Record(horizontal);
    ASSERT_EQ(XToolBar_PilotLayouts(t), 1);
    ASSERT_EQ(t->layoutCount, 2);
    const auto* l = static_cast<const skarnel::XLayout*>(t->layouts);
    // The sizes are 93 by 25 for the row and 25 by 93 for the column, the same as those of the two
    // bars.
    EXPECT_EQ(l[0].width, 4 * kButton + 17);
    EXPECT_EQ(l[0].height, kButton + 6);
    EXPECT_EQ(l[1].width, kButton + 6);
    EXPECT_EQ(l[1].height, 4 * kButton + 17);
}

TEST_F(Pilot, PullingTheBottomEdgeDownSwapsToTheVerticalPilot)
{
    // A copy, because the drag may rewrite the record.
    const RECT before = XToolBar_Record(horizontal)->floating;
    // The grab is at y = 22, 3 pixels above the end of a bar 25 high, and the pull goes down to
    // the column's height of 93.
    dragEdge(horizontal, {40, kButton + 6 - 3}, {before.left + 40, before.top + 4 * kButton + 17});
    EXPECT_EQ(XToolBar_Record(horizontal)->visible, 0);
    EXPECT_FALSE(IsWindowVisible(GetParent(horizontal)));
    EXPECT_EQ(XToolBar_ActivePilot(), vertical);
    EXPECT_EQ(XToolBar_IsPiloteVisible(), 1);
    const XToolBarInfo* v = XToolBar_Record(vertical);
    // The vertical bar takes over the horizontal one's top left corner, not its own stored 300,
    // 100. It becomes 100 to 124 by 100 to 192.
    const RECT expected{before.left, before.top, before.left + kButton + 6 - 1, before.top + 4 * kButton + 17 - 1};
    EXPECT_TRUE(EqualRect(&v->floating, &expected));
    EXPECT_TRUE(IsWindowVisible(GetParent(vertical)));
    RECT fr{};
    GetWindowRect(GetParent(vertical), &fr);
    EXPECT_EQ(fr.left, before.left);
    EXPECT_EQ(fr.bottom - fr.top, 4 * kButton + 17);
}

TEST_F(Pilot, WideningTheHorizontalPilotChangesNothing)
{
    const RECT before = XToolBar_Record(horizontal)->floating;
    RECT c{};
    GetClientRect(horizontal, &c);
    // The pull is 60 pixels to the right, but neither shape is wider than the row, so there is
    // nothing to swap to and the stored rectangle must come back unchanged.
    dragEdge(horizontal, {c.right - 2, 12}, {before.right + 60, before.top + 12});
    EXPECT_EQ(XToolBar_ActivePilot(), horizontal);
    EXPECT_EQ(XToolBar_Record(horizontal)->visible, 1);
    EXPECT_EQ(XToolBar_Record(vertical)->visible, 0);
    const RECT after = XToolBar_Record(horizontal)->floating;
    EXPECT_TRUE(EqualRect(&before, &after));
    // The stored item places are kept.
    EXPECT_EQ(XToolBar_Record(horizontal)->items[3].rect.left, 14 + 3 * kButton);
}

}  // namespace
