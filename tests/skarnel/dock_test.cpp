// Dock areas, the free client area and the layout of docked rows.
#include <gtest/gtest.h>

#include <vector>

#include "skarnel/internal.h"

#include "tests/skarnel/host.h"

namespace {

// Fixture for docking tests. A test adds bars with addToolbar, calls XResize_Resize, then reads
// the result from its own XToolBarInfo locals, since each window keeps a pointer to the record and
// the layout writes into it. pCtrl->toolbars points straight into bars, so the vector must stay
// alive and its address current while pCtrl uses it.
class Dock : public vtest::SkarnelHostTest {
  protected:
    // A docked toolbar window carrying its record in window slot 0.
    HWND addToolbar(XToolBarInfo* rec)
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASSEX wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = DefWindowProc;
            // Reserves the slot that SetWindowLongPtr writes at index 0; without these bytes the
            // record could not be stored.
            wc.cbWndExtra = sizeof(LONG_PTR);
            wc.lpszClassName = "VTestToolbar";
            RegisterClassEx(&wc);
            registered = true;
        }
        // The index picks the parent in pCtrl->dock. Sides are tested in order, so a record with
        // several side flags takes the first match, and one with none of the three goes to 3.
        int side = rec->flags & XTB_SIDE_TOP      ? 0
                   : rec->flags & XTB_SIDE_BOTTOM ? 1
                   : rec->flags & XTB_SIDE_LEFT   ? 2
                                                  : 3;
        HWND bar = CreateWindowEx(0, "VTestToolbar", rec->name, WS_CHILD, 0, 0, 10, 10, pCtrl->dock[side], nullptr,
                                  nullptr, nullptr);
        SetWindowLongPtr(bar, 0, reinterpret_cast<LONG_PTR>(rec));
        bars.push_back(bar);
        // push_back may move the storage, so the pointer is renewed after each addition along with
        // the count.
        pCtrl->toolbars = bars.data();
        pCtrl->toolbarCount = static_cast<int32_t>(bars.size());
        return bar;
    }
    void TearDown() override
    {
        // The records are locals of the test body and are gone by now, so pCtrl must let go of the
        // bars before the base class tears down the host.
        if (pCtrl) {
            pCtrl->toolbars = nullptr;
            pCtrl->toolbarCount = 0;
        }
        SkarnelHostTest::TearDown();
    }
    // Rows are 28 apart from an offset of 2: row 1 spans 2 to 27, row 3 spans 58 to 83.
    static XToolBarInfo topBar(int row, int left, int right)
    {
        XToolBarInfo t{};
        t.visible = 1;
        t.flags = XTB_SIDE_TOP | 1;
        t.row = row;
        t.placed = 1;
        t.docked = {left, 2 + (row - 1) * 28, right, 2 + (row - 1) * 28 + 25};
        return t;
    }
    std::vector<HWND> bars;
};

TEST_F(Dock, WithNothingDockedTheClientAreaIsFreeAndAreasHidden)
{
    XResize_Resize();
    SIZE c = hostClient();
    RECT r{0, 0, c.cx, c.cy};
    XControl_GetTrueClientRect(&r);
    EXPECT_EQ(r.right, c.cx);
    EXPECT_EQ(r.bottom, c.cy);
    for (int side = 0; side < 4; ++side)
        EXPECT_FALSE(IsWindowVisible(pCtrl->dock[side]));
    // A null array returns 4, the size used for info below; with a real array the result is 1
    // here, with the first entry unoccupied.
    EXPECT_EQ(XDock_GetInfo(nullptr), 4);
    XDockInfo info[4];
    EXPECT_EQ(XDock_GetInfo(info), 1);
    EXPECT_EQ(info[0].occupied, 0);
}

TEST_F(Dock, AStatusBarTakesTwentyPixelsWhateverItsHeight)
{
    XStatusPane pane{1, 100, 4, 0, "Pr\xEAt", 0};
    XStatusBarInfo info{1, 1201, 1, &pane};
    HWND bar = XStatusBar_Create(&info);
    ASSERT_TRUE(bar);
    SIZE c = hostClient();
    RECT r{0, 0, c.cx, c.cy};
    XControl_GetTrueClientRect(&r);
    EXPECT_EQ(r.bottom, c.cy - 20);
    RECT br;
    GetWindowRect(bar, &br);
    POINT p{br.left, br.top};
    ScreenToClient(host, &p);
    // The bar overhangs the client area by one pixel on each side, running from -1 to cx + 1,
    // hence the width of cx + 2.
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(br.right - br.left, c.cx + 2);
}

TEST_F(Dock, OverlappingBarsInARowShareTwoColumns)
{
    // The bars collide over columns 60 to 109. If a keeps its right edge at 109, b has to start at
    // 108.
    XToolBarInfo a = topBar(1, 10, 109), b = topBar(1, 60, 159);
    addToolbar(&a);
    addToolbar(&b);
    XResize_Resize();
    EXPECT_EQ(b.docked.left, a.docked.right - 1);
    EXPECT_EQ(pCtrl->dockCount[0], 2);
    EXPECT_TRUE(IsWindowVisible(pCtrl->dock[0]));
    SIZE c = hostClient();
    RECT r{0, 0, c.cx, c.cy};
    XControl_GetTrueClientRect(&r);
    RECT area;
    GetClientRect(pCtrl->dock[0], &area);
    EXPECT_EQ(r.top, area.bottom);
    EXPECT_EQ(area.bottom, 26);
}

TEST_F(Dock, RowsOverflowingTheAreaArePushedBackOrPacked)
{
    const int width = hostClient().cx;
    // b ends 100 columns beyond the last one, width - 1, and has to come back by that much; a
    // already starts at 0 and must not go negative.
    XToolBarInfo a = topBar(1, 0, 199), b = topBar(1, width - 100, width + 99);
    addToolbar(&a);
    addToolbar(&b);
    XResize_Resize();
    EXPECT_EQ(b.docked.right, width - 1);
    EXPECT_EQ(a.docked.left, 0);
    // c alone is wider than the area, so pushing back cannot help. Its centre is 300 + width / 2
    // against 405 for d, which puts d first once width exceeds 210.
    XToolBarInfo c = topBar(1, 300, 300 + width), d = topBar(1, 310, 500);
    // pCtrl keeps its old count until the next addToolbar sets it to 1, so no layout may run in
    // between.
    bars.clear();
    addToolbar(&c);
    addToolbar(&d);
    XResize_Resize();
    // Ordered by centre, the narrow bar comes first; the row is packed from 0.
    EXPECT_EQ(d.docked.left, 0);
    EXPECT_EQ(c.docked.left, d.docked.right - 1);
}

TEST_F(Dock, AnEmptyRowClosesAndLaterRowsMoveUp)
{
    XToolBarInfo a = topBar(1, 0, 99), b = topBar(3, 0, 99);
    addToolbar(&a);
    addToolbar(&b);
    // Read before the layout, which overwrites the record: row 3 starts at 58 and should end up at
    // 30.
    const LONG top = b.docked.top;
    XResize_Resize();
    EXPECT_EQ(b.row, 2);
    EXPECT_EQ(b.docked.top, top - 28);
}

TEST_F(Dock, ABarDroppedAboveTheFirstRowBecomesTheNewFirstRow)
{
    XToolBarInfo a = topBar(1, 0, 99);
    addToolbar(&a);
    XResize_Resize();
    XToolBarInfo dropped{};
    dropped.visible = 1;
    dropped.flags = XTB_SIDE_TOP | 1;
    dropped.placed = -1;
    RECT area;
    GetWindowRect(pCtrl->dock[0], &area);
    // The outline is in screen coordinates, while the docked.left checked below is relative to the
    // dock area, hence 200.
    skarnel::dragOutline = {area.left + 200, area.top - 20, area.left + 299, area.top + 5};
    XResize_PlaceInRowH(&dropped, pCtrl->dock[0], pCtrl->dockCount[0], XTB_SIDE_TOP);
    EXPECT_EQ(dropped.row, 0);
    EXPECT_EQ(dropped.docked.left, 200);
    // The test gives the bar its size itself, 100 by 26 counting both edges, before the next
    // layout reads it.
    dropped.docked.right = dropped.docked.left + 99;
    dropped.docked.bottom = dropped.docked.top + 25;
    addToolbar(&dropped);
    const LONG oldTop = a.docked.top;
    XResize_Resize();
    EXPECT_EQ(dropped.row, 1);
    EXPECT_EQ(a.row, 2);
    // The new bar is 26 high and the rows overlap by 2, so a moves down 24, not the 28 that topBar
    // uses between rows.
    EXPECT_EQ(a.docked.top, oldTop + 26 - 2);
}

}  // namespace
