// Moving toolbars with the mouse: docking and floating by drag and double
// click, edge resizing onto the candidate sizes, and the close box.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <vector>

#include "skarnel/toolbar_dock.h"

#include "tests/skarnel/host.h"

namespace {

using skarnel::XLayout;

// Both lists are globals because recordingHost is a plain function without access to the fixture;
// SetUp empties them for each test.
std::vector<WPARAM> commands;
std::vector<XNotify> notes;

// Stands in as the library's host procedure, so tests can see what toolbars send to the host. The
// notification arrives as a pointer in the first parameter and is copied at once, because the
// sender's record need not outlive the message.
LRESULT recordingHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND)
        commands.push_back(w);
    if (m == XMSG_NOTIFY)
        notes.push_back(*reinterpret_cast<XNotify*>(w));
    return DefWindowProc(h, m, w, l);
}

// The rectangle stays zero here. Tests read the places of items from the bar's record after
// creation, when the library has laid them out.
XButtonInfo button(int plain)
{
    XButtonInfo b{};
    b.category = 1, b.kind = 2, b.image = 1, b.idPlain = plain;
    return b;
}
XButtonInfo separator()
{
    XButtonInfo b{};
    b.kind = 1;
    return b;
}

class ToolbarDock : public vtest::SkarnelHostTest {
  protected:
    void SetUp() override
    {
        SkarnelHostTest::SetUp();
        commands.clear();
        notes.clear();
        // Set after the base SetUp, which registers the host and so has pCtrl ready.
        pCtrl->hostProc = recordingHost;
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, 690, 828);
        ReleaseDC(nullptr, screen);
        POINT o{0, 0};
        ClientToScreen(host, &o);
        origin = o;
    }
    void TearDown() override
    {
        // The key state and the docking switch are global and would reach into the next test, so
        // they are restored here even when a test stopped halfway. The bars are deleted before the
        // bitmap they draw with.
        Headless_KeyUp(VK_CONTROL);
        XToolBar_DockingAllowed(1);
        XToolBar_DeleteAll();
        DeleteObject(bitmap);
        SkarnelHostTest::TearDown();
    }
    // The default rectangle is inclusive and fits three buttons in one row: 200 to 288 is 89 = 3 *
    // 24 + 17 wide, and 200 to 229 is 30 = 24 + 6 high. The items pointer is good just during the
    // creation call, as the vector is a parameter.
    HWND create(int id, uint32_t flags, std::vector<XButtonInfo> items, RECT floating = {200, 200, 288, 229})
    {
        XToolBarInfo t{};
        t.visible = 1, t.id = id, t.flags = flags;
        std::snprintf(t.name, sizeof t.name, "Barre %d", id);
        t.itemCount = static_cast<int32_t>(items.size());
        t.items = items.data();
        t.bitmap = bitmap, t.masked = 1;
        t.docked = {-1, -1, -1, -1};
        t.floating = floating;
        t.row = 1, t.placed = 1, t.buttonWidth = t.buttonHeight = 24;
        HWND bar = XToolBar_Create(host, &t);
        // The dock areas take their new sizes here, before a test works out any screen positions.
        XResize_Resize();
        Headless_RunUntilIdle();
        return bar;
    }
    static POINT at(HWND bar, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(bar, &p);
        return p;
    }
    // Presses at `from`, moves along `path`, releases; `each` runs after every move.
    template <typename F> static void drag(POINT from, const std::vector<POINT>& path, F each)
    {
        Headless_MouseMove(from.x, from.y);
        Headless_MouseDown(0);
        // Emptying the queue after the press and after each move makes every point of the path
        // count on its own, and lets the callback see the state that this point led to.
        Headless_RunUntilIdle();
        for (POINT p : path) {
            Headless_MouseMove(p.x, p.y);
            Headless_RunUntilIdle();
            each();
        }
        Headless_MouseUp(0);
        Headless_RunUntilIdle();
    }
    static void drag(POINT from, const std::vector<POINT>& path)
    {
        drag(from, path, [] {});
    }
    static bool floating(HWND bar) { return XToolBar_Record(bar)->flags & XTB_FLOATING; }
    HBITMAP bitmap = nullptr;
    POINT origin{};
};

const std::vector<XButtonInfo> kThree{button(400), button(401), button(402)};

// ---- dragging ------------------------------------------------------------------------

TEST_F(ToolbarDock, DraggingOntoTheTopEdgeDocksUnlessCtrlOrDockingIsOff)
{
    enum Mode { Plain, Ctrl, Disallowed };
    // Each mode runs the same drag on a new bar, so the sole difference is Ctrl or the docking
    // switch.
    for (Mode mode : {Plain, Ctrl, Disallowed}) {
        HWND bar = create(1000, XTB_FLOATING | XTB_SIDE_TOP, kThree);
        ASSERT_TRUE(bar);
        HWND frame = GetParent(bar);
        if (mode == Ctrl)
            Headless_KeyDown(VK_CONTROL);
        if (mode == Disallowed)
            XToolBar_DockingAllowed(0);
        // Grabbed in the caption strip below the close box; the outline's top
        // ends 10 pixels above the free area's top edge.
        const POINT grip = at(bar, 5, 20);
        const POINT target{origin.x + 60, origin.y + 10};
        // A short move comes first, then the jump to the target.
        drag(grip, {{grip.x - 20, grip.y - 20}, target});
        XToolBarInfo* t = XToolBar_Record(bar);
        if (mode == Plain) {
            EXPECT_FALSE(floating(bar));
            EXPECT_EQ(GetParent(bar), pCtrl->dock[0]);
            EXPECT_EQ(pCtrl->dockCount[0], 1);
            // A docked bar is a child of the dock area, so the frame it floated in must be gone.
            EXPECT_FALSE(IsWindow(frame));
            EXPECT_EQ(t->flags & XTB_SIDES, XTB_SIDE_TOP);
        } else {
            EXPECT_TRUE(floating(bar)) << mode;
            // The grip keeps its place under the cursor: grabbed at (5, 20), the bar ends 5 left
            // of and 20 above the release point.
            EXPECT_EQ(t->floating.left, target.x - 5) << mode;
            EXPECT_EQ(t->floating.top, target.y - 20) << mode;
            EXPECT_EQ(pCtrl->dockCount[0], 0) << mode;
        }
        EXPECT_EQ(GetCapture(), nullptr);
        // Undoes the mode before the next round, which reuses the id 1000 and expects empty dock
        // areas.
        Headless_KeyUp(VK_CONTROL);
        XToolBar_DockingAllowed(1);
        XToolBar_DeleteAll();
        XResize_Resize();
    }
}

TEST_F(ToolbarDock, DockedBarReleasedWhereItWasStaysPut)
{
    HWND bar = create(1000, XTB_SIDE_TOP, kThree);
    ASSERT_TRUE(bar);
    const RECT before = XToolBar_Record(bar)->docked;
    const POINT grip = at(bar, 5, 10);
    // The path leaves by (3, 2) and returns to the grip, so the release point equals the press
    // point and the docked rectangle must not change by a pixel.
    drag(grip, {{grip.x + 3, grip.y + 2}, grip});
    EXPECT_FALSE(floating(bar));
    EXPECT_EQ(GetParent(bar), pCtrl->dock[0]);
    const RECT after = XToolBar_Record(bar)->docked;
    EXPECT_TRUE(EqualRect(&before, &after));
}

TEST_F(ToolbarDock, DockedBarDraggedIntoTheClientAreaFloats)
{
    HWND bar = create(1000, XTB_SIDE_TOP | XTB_CAN_TOP, kThree);
    ASSERT_TRUE(bar);
    const POINT grip = at(bar, 5, 10);
    // Going 150 pixels down takes the bar well out of the top area, which is one bar high.
    drag(grip, {{grip.x + 100, grip.y + 150}});
    ASSERT_TRUE(floating(bar));
    const XToolBarInfo* t = XToolBar_Record(bar);
    HWND frame = GetParent(bar);
    EXPECT_NE(frame, pCtrl->dock[0]);
    EXPECT_TRUE(IsWindowVisible(frame));
    RECT fr{};
    GetWindowRect(frame, &fr);
    EXPECT_EQ(fr.left, t->floating.left);
    // A window rectangle excludes its right edge, so the difference is the width itself: 72 + 17 =
    // 89.
    EXPECT_EQ(fr.right - fr.left, 3 * 24 + 17);  // the one-row size with its caption strip
    EXPECT_EQ(pCtrl->dockCount[0], 0);
}

TEST_F(ToolbarDock, ButtonPressPulledFarAwayDragsTheBarAndSendsNothing)
{
    HWND bar = create(1000, XTB_SIDE_TOP, kThree);
    ASSERT_TRUE(bar);
    // The press lands inside the second button, not on the bar's free space. The first move
    // already leaves the button, and from then on the bar follows the mouse instead of the button
    // firing.
    const RECT r = XToolBar_Record(bar)->items[1].rect;
    const POINT p = at(bar, r.left + 2, r.top + 2);
    drag(p, {{p.x + 50, p.y + 50}, {p.x + 150, p.y + 200}});
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(floating(bar));
    // Bit 0 of the state must not stay set, although the release came far from the button.
    EXPECT_EQ(XToolBar_Record(bar)->items[1].state & 1u, 0u);
}

TEST_F(ToolbarDock, DraggedPopupBecomesABarOfItsOwnAndReplacesItsModel)
{
    XButtonInfo opener = button(0);
    // This item opens a popup built after toolbar 1001, which is created next as the model and
    // then hidden.
    opener.kind = 16, opener.image = 2, opener.attachedToolbar = 1001;
    HWND source = create(1000, XTB_SIDE_BOTTOM, {button(400), opener});
    HWND model = create(1001, XTB_FLOATING | XTB_SIDE_TOP, kThree);
    ASSERT_TRUE(source && model);
    XToolBar_Show(model, 0);
    const RECT o = XToolBar_Record(source)->items[1].rect;
    // Resting the pointer near the item's corner is enough to open the popup; no button is
    // pressed.
    const POINT corner = at(source, o.left + 5, o.top + 5);
    Headless_MouseMove(corner.x, corner.y);
    Headless_RunUntilIdle();
    // With null the call gives the number of bars: source, model and the new popup, which stands
    // last in the list.
    ASSERT_EQ(XToolBar_GetInfo(nullptr), 3);
    HWND popup = pCtrl->toolbars[2];
    const RECT b = XToolBar_Record(popup)->items[0].rect;
    const POINT p = at(popup, b.left + 3, b.top + 3);
    Headless_MouseMove(p.x, p.y);
    Headless_RunUntilIdle();
    drag(p, {{p.x + 60, p.y - 60}, {p.x + 150, p.y - 150}});
    EXPECT_TRUE(commands.empty());
    // Tearing the popup off destroys the model, and the popup takes its slot, so the count falls
    // to 2 and index 1 now holds the popup.
    ASSERT_EQ(XToolBar_GetInfo(nullptr), 2);
    EXPECT_FALSE(IsWindow(model));
    ASSERT_EQ(pCtrl->toolbars[1], popup);
    const XToolBarInfo* t = XToolBar_Record(popup);
    EXPECT_EQ(t->flags & (XTB_POPUP | XTB_FLOATING), XTB_FLOATING);
    // Its frame grew by the border and, along its length, the caption strip.
    EXPECT_EQ(t->floating.right - t->floating.left + 1, 24 + 6);
    EXPECT_EQ(t->floating.bottom - t->floating.top + 1, 3 * 24 + 6 + 11);
    RECT fr{};
    GetWindowRect(GetParent(popup), &fr);
    EXPECT_EQ(fr.bottom - fr.top, 3 * 24 + 6 + 11);
}

// ---- double click --------------------------------------------------------------------

TEST_F(ToolbarDock, DoubleClickSwapsBetweenDockAndFloat)
{
    HWND bar = create(1000, XTB_FLOATING | XTB_SIDE_TOP, kThree);
    ASSERT_TRUE(bar);
    // The message is sent straight to the bar, so no click timing is involved. The point (5, 20)
    // is in the caption strip below the close box; at (5, 5) it would hit the box.
    SendMessage(bar, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 20));
    ASSERT_FALSE(floating(bar));
    EXPECT_EQ(GetParent(bar), pCtrl->dock[0]);
    // It has floated before (0x200), so it floats back to the same place.
    SendMessage(bar, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 10));
    ASSERT_TRUE(floating(bar));
    EXPECT_EQ(XToolBar_Record(bar)->floating.left, 200);

    // No docking: a beep and nothing else.
    XToolBar_DockingAllowed(0);
    // The count runs on between calls, so the test compares with the value read just before.
    const int beeps = Headless_BeepCount();
    SendMessage(bar, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 20));
    EXPECT_TRUE(floating(bar));
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    XToolBar_DockingAllowed(1);

    // The host no longer allows the bar's last side.
    pCtrl->dockSides = XDOCK_LEFT;
    SendMessage(bar, WM_LBUTTONDBLCLK, 0, MAKELPARAM(5, 20));
    EXPECT_TRUE(floating(bar));
    pCtrl->dockSides = 15;
}

// ---- edge resizing -------------------------------------------------------------------

TEST_F(ToolbarDock, RightEdgeDraggedLeftSnapsFromOneRowToOneColumn)
{
    std::vector<XButtonInfo> items{button(400), button(401), separator(), button(402),
                                   button(403), separator(), button(404), button(405)};
    // Six buttons of 24, two separators of 4 and 17 for the border and caption strip make 169
    // pixels in one row.
    const int rowWidth = 6 * 24 + 2 * 4 + 17;
    HWND bar = create(1000, XTB_FLOATING | XTB_RESIZABLE | XTB_SIDE_TOP, items, {100, 100, 100 + rowWidth - 1, 129});
    ASSERT_TRUE(bar);
    RECT c{};
    GetClientRect(bar, &c);
    const POINT edge = at(bar, c.right - 2, 15);
    std::vector<POINT> path;
    // The edge moves left 4 pixels at a time down to x = 110. One long jump would go straight to
    // the single column and never show the sizes between.
    for (int x = edge.x; x >= 100 + 10; x -= 4)
        path.push_back({x, edge.y});
    // Each separator that breaks the line sets its own bit in lineBreaks: 1 or 2 means one break
    // and two rows, 3 means both breaks and three rows. The set gathers the values seen along the
    // way.
    std::set<uint32_t> masks;
    drag(edge, path, [&] { masks.insert(XToolBar_Record(bar)->lineBreaks); });
    const XToolBarInfo* t = XToolBar_Record(bar);
    // Two and three rows on the way.
    EXPECT_TRUE(masks.count(1u) || masks.count(2u));
    EXPECT_TRUE(masks.count(3u));
    EXPECT_EQ(t->floating.right - t->floating.left + 1, 24 + 6);
    // Pulling the right edge must leave the left one where it was.
    EXPECT_EQ(t->floating.left, 100);
    RECT fr{};
    GetWindowRect(GetParent(bar), &fr);
    EXPECT_EQ(fr.right - fr.left, 30);
    EXPECT_EQ(fr.bottom - fr.top, t->floating.bottom - t->floating.top + 1);
    // The items stand in one column.
    EXPECT_EQ(t->items[7].rect.left, t->items[0].rect.left);
    EXPECT_GT(t->items[7].rect.top, t->items[6].rect.top);
}

// ---- close box -----------------------------------------------------------------------

TEST_F(ToolbarDock, CloseBoxHidesTheBarAndWithCtrlEveryUnlockedFloatingBar)
{
    // The four bars cover the cases: two free floating ones, a locked one and a docked one. The
    // three floating rectangles do not overlap, so each click reaches the bar it is meant for.
    HWND a = create(1000, XTB_FLOATING | XTB_SIDE_TOP, kThree);
    HWND b = create(1001, XTB_FLOATING | XTB_SIDE_TOP, kThree, {300, 300, 388, 329});
    HWND locked = create(1002, XTB_FLOATING | XTB_SIDE_TOP | XTB_LOCKED, kThree, {400, 100, 488, 129});
    HWND docked = create(1003, XTB_SIDE_TOP, kThree);
    ASSERT_TRUE(a && b && locked && docked);

    // A release outside the close box does nothing.
    drag(at(a, 5, 5), {at(a, 40, 20)});
    EXPECT_EQ(XToolBar_Record(a)->visible, 1);
    EXPECT_EQ(XToolBar_Record(a)->floating.left, 200);

    Headless_AdvanceClock(1000);  // not a double click
    Headless_Click(at(a, 5, 5).x, at(a, 5, 5).y, 0);
    Headless_RunUntilIdle();
    EXPECT_EQ(XToolBar_Record(a)->visible, 0);
    EXPECT_FALSE(IsWindowVisible(GetParent(a)));
    // Without Ctrl just the clicked bar is hidden.
    EXPECT_EQ(XToolBar_Record(b)->visible, 1);

    // A locked bar asks the host instead.
    Headless_Click(at(locked, 5, 5).x, at(locked, 5, 5).y, 0);
    Headless_RunUntilIdle();
    EXPECT_EQ(XToolBar_Record(locked)->visible, 1);
    ASSERT_FALSE(notes.empty());
    bool asked = false;
    // Other notifications may be in the log as well, so the test looks for one with code 100 and
    // the locked bar's id, 1002.
    for (const XNotify& n : notes)
        asked |= n.code == 100 && n.value == 1002;
    EXPECT_TRUE(asked);

    // Bar a was hidden above and has to be visible again, or its being hidden after the Ctrl click
    // would prove nothing.
    XToolBar_Show(a, 1);
    Headless_KeyDown(VK_CONTROL);
    Headless_Click(at(b, 5, 5).x, at(b, 5, 5).y, 0);
    Headless_RunUntilIdle();
    Headless_KeyUp(VK_CONTROL);
    EXPECT_EQ(XToolBar_Record(a)->visible, 0);
    EXPECT_EQ(XToolBar_Record(b)->visible, 0);
    EXPECT_EQ(XToolBar_Record(locked)->visible, 1);
    EXPECT_EQ(XToolBar_Record(docked)->visible, 1);
}

}  // namespace
