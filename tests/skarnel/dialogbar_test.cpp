// Dialog bars: creation from a record and its panels, the records handed back,
// deletion, visibility and focus, moving, sizing and closing with the mouse,
// keeping bars inside the host, and the stored record layout.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "skarnel/dialogbar.h"

#include "tests/skarnel/host.h"
#include "tests/support/picture.h"

namespace {

// The handle is kept only to be compared, so an entry stays useful after its window has been
// destroyed.
struct Seen {
    HWND hwnd;
    UINT msg;
};
std::vector<Seen> barMessages;
std::vector<XNotify> notes;

// Given to each bar as its record's proc. It notes the messages and answers 0 to all of them, so
// whatever the tests see a bar do does not come from here.
LRESULT hostBarProc(HWND h, UINT m, WPARAM, LPARAM)
{
    barMessages.push_back({h, m});
    return 0;
}

LRESULT notingHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // wParam carries the address of the notification. It is copied at once, so the tests do not
    // depend on the sender keeping it.
    if (m == XMSG_NOTIFY)
        notes.push_back(*reinterpret_cast<XNotify*>(w));
    return DefWindowProc(h, m, w, l);
}

// The position and size are in the bar's content coordinates, so item(1101, "", 80, 0, 20, 60)
// takes up x 80 to 99.
XDialogItemInfo item(int id, const char* cls, int x, int y, int w, int h)
{
    XDialogItemInfo it{};
    it.id = id;
    it.x = x, it.y = y, it.width = w, it.height = h;
    std::snprintf(it.className, sizeof it.className, "%s", cls);
    return it;
}

// Windows gives right and bottom as one past the last pixel, whereas a bar's recorded frame
// includes its last pixel. A frame from 100 to 205 is therefore a window from 100 to 206, hence
// the many + 1 in these tests.
RECT windowRect(HWND w)
{
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

std::string className(HWND w)
{
    char buf[64] = {};
    GetClassName(w, buf, sizeof buf);
    return buf;
}

class DialogBar : public vtest::SkarnelHostTest {
  protected:
    void SetUp() override
    {
        SkarnelHostTest::SetUp();
        barMessages.clear();
        notes.clear();
        pCtrl->hostProc = notingHost;
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        // A global class can be found by any module in the process, whichever instance asks for
        // it, so a panel can be created from it without the registering module being known.
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "VelmoraLayerClass";
        RegisterClassEx(&wc);
        // The screen position of the host's client corner. Bar frames are in screen coordinates,
        // so expected places are built from it.
        POINT o{0, 0};
        ClientToScreen(host, &o);
        origin = o;
    }
    void TearDown() override
    {
        // The bars have to go before the class: Windows refuses to unregister a class while
        // windows of it still exist.
        XDialog_DeleteAll();
        UnregisterClass("VelmoraLayerClass", nullptr);
        SkarnelHostTest::TearDown();
    }
    // r.items points into the caller's vector, which has to outlive the record; that is why it is
    // taken by reference. create() passes its own copy, which lives until XDialog_Create has
    // returned.
    XDialogInfo record(int type, uint32_t flags, std::vector<XDialogItemInfo>& items, RECT frame)
    {
        XDialogInfo r{};
        r.visible = 1;
        r.type = type;
        r.flags = flags;
        std::snprintf(r.name, sizeof r.name, "Barre %d", type);
        r.itemCount = static_cast<int32_t>(items.size());
        // An empty bar gets a count of 0 together with a null pointer. A count without an array is
        // an error of its own, tried in the bad records test.
        r.items = items.empty() ? nullptr : items.data();
        r.reserved = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
        r.frame = frame;
        r.proc = hostBarProc;
        return r;
    }
    HWND create(int type, uint32_t flags, std::vector<XDialogItemInfo> items, RECT frame)
    {
        XDialogInfo r = record(type, flags, items, frame);
        return XDialog_Create(host, &r);
    }
    // Screen point (x, y) in a bar's client coordinates.
    static POINT at(HWND bar, int x, int y)
    {
        POINT p{x, y};
        ClientToScreen(bar, &p);
        return p;
    }
    // The queue is emptied after every event, so the bar handles each point by itself and the drag
    // is finished when this returns.
    static void drag(POINT from, std::vector<POINT> path)
    {
        Headless_MouseMove(from.x, from.y);
        Headless_MouseDown(0);
        Headless_RunUntilIdle();
        for (POINT p : path) {
            Headless_MouseMove(p.x, p.y);
            Headless_RunUntilIdle();
        }
        Headless_MouseUp(0);
        Headless_RunUntilIdle();
    }
    static int notified(int code)
    {
        int n = 0;
        for (const XNotify& x : notes)
            n += x.code == code;
        return n;
    }
    POINT origin{};
    // Only the left value marks a frame as unplaced; XDialog_Create then picks the place.
    static constexpr RECT kUnplaced{XDB_UNPLACED, 0, 0, 0};
};

// ---- creation and records ----------------------------------------------------------

TEST_F(DialogBar, UnplacedEmptyBarGetsDefaultFrameBesideClientOrigin)
{
    std::vector<XDialogItemInfo> none;
    // No items and no place: the bar gets the default frame, 5 pixels in from the client corner.
    // Its corners lie 116 and 45 apart, which makes a window of 117 by 46.
    XDialogInfo r = record(1001, XDB_CAPTION_LEFT | XDB_FLOATING | XTB_SIDE_TOP, none, kUnplaced);
    HWND bar = XDialog_Create(host, &r);
    ASSERT_TRUE(bar);
    // The caller's record learns the place too.
    const RECT expected{origin.x + 5, origin.y + 5, origin.x + 5 + 116, origin.y + 5 + 45};
    EXPECT_TRUE(EqualRect(&r.frame, &expected));
    const RECT fw = windowRect(GetParent(bar));
    EXPECT_EQ(fw.left, expected.left);
    EXPECT_EQ(fw.right - fw.left, 117);
    EXPECT_EQ(fw.bottom - fw.top, 46);
    EXPECT_EQ(className(GetParent(bar)), "XDocking#@@@03#");
    EXPECT_EQ(GetDlgCtrlID(bar), 1001);
    EXPECT_TRUE(IsWindowVisible(bar));

    // With a null pointer the call only returns the number of bars, which tells a caller how many
    // records to make room for before the second call.
    ASSERT_EQ(XDialog_GetInfo(nullptr), 1);
    XDialogInfo out{};
    ASSERT_EQ(XDialog_GetInfo(&out), 1);
    // The record comes back with two more flags than it was given, XDB_HAS_FLOAT and XTB_CAN_TOP,
    // so the flags cannot be compared with the caller's.
    EXPECT_EQ(out.flags, XDB_CAPTION_LEFT | XDB_FLOATING | XDB_HAS_FLOAT | XTB_SIDE_TOP | XTB_CAN_TOP);
    EXPECT_STREQ(out.name, "Barre 1001");
    EXPECT_EQ(out.reserved.left, INT_MAX);
    EXPECT_EQ(out.items, nullptr);
    POINT org{};
    XDialog_GetClientOrg(bar, &org);
    // The caption at the left takes 14 pixels and the border above 3; with the caption on top, the
    // two values change places.
    EXPECT_EQ(org.x, 14);
    EXPECT_EQ(org.y, 3);
    EXPECT_EQ(XDialog_IsVisible(bar), 1);
    EXPECT_EQ(XDialog_IsVisible(nullptr), 0);
    EXPECT_EQ(XDialog_IsVisible(host), 0);
}

TEST_F(DialogBar, PanelsComeFromHostClassesAndAliasesAreResolvedInTheCopy)
{
    // Side by side the panels fill 100 by 60. The second has no class and no window, yet its 20
    // pixels still count towards the bar's width.
    std::vector<XDialogItemInfo> items{item(1100, "classlayer", 0, 0, 80, 60), item(1101, "", 80, 0, 20, 60)};
    XDialogInfo r = record(1002, 0x20300, items, kUnplaced);
    HWND bar = XDialog_Create(host, &r);
    ASSERT_TRUE(bar);
    EXPECT_STREQ(items[0].className, "classlayer");  // the caller's record is left alone

    HWND panel = GetDlgItem(bar, 1100);
    ASSERT_TRUE(panel);
    EXPECT_EQ(className(panel), "VelmoraLayerClass");
    EXPECT_TRUE(IsWindowVisible(panel));
    const RECT pr = windowRect(panel);
    const POINT topLeft = at(bar, 3, 14);  // content under a top caption
    EXPECT_EQ(pr.left, topLeft.x);
    EXPECT_EQ(pr.top, topLeft.y);
    EXPECT_EQ(GetDlgItem(bar, 1101), nullptr);  // an empty class makes no window
    // Content 100 x 60 plus the top caption's allowance.
    EXPECT_EQ(r.frame.right - r.frame.left + 1, 106);
    // In all 60 + 14 for the caption + 3 for the lower border = 77. Across there is a border of 3
    // on each side, so 100 becomes 106.
    EXPECT_EQ(r.frame.bottom - r.frame.top + 1, 77);

    bool initDialog = false;
    for (const Seen& s : barMessages)
        initDialog |= s.hwnd == bar && s.msg == WM_INITDIALOG;
    EXPECT_TRUE(initDialog);

    XDialogInfo out{};
    ASSERT_EQ(XDialog_GetInfo(&out), 1);
    // Checked before items[0] is read, together with the pointer on the next line.
    ASSERT_EQ(out.itemCount, 2);
    ASSERT_NE(out.items, nullptr);
    EXPECT_STREQ(out.items[0].className, "VelmoraLayerClass");
    EXPECT_NE(out.items, XDialog_Record(bar)->items);  // the caller's own block
    // The array returned by XDialog_GetInfo belongs to the caller, who has to free it with
    // Skarnel_FreePtr; the bar keeps its own.
    EXPECT_EQ(Skarnel_FreePtr(out.items), 1);
}

TEST_F(DialogBar, DimensionPaletteItemMakesNoWindowAndPutsTheCaptionOnTop)
{
    // The frame is wider than high and no caption flag is given, which would otherwise put the
    // caption at the left. This class alone moves it to the top, and its 200 by 50 still sets the
    // size: 206 by 67.
    HWND bar = create(1003, XDB_FLOATING, {item(1200, "classcotation", 0, 0, 200, 50)}, kUnplaced);
    ASSERT_TRUE(bar);
    EXPECT_EQ(GetWindow(bar, GW_CHILD), nullptr);
    EXPECT_TRUE(XDialog_Record(bar)->flags & XDB_CAPTION_TOP);
    POINT org{};
    XDialog_GetClientOrg(bar, &org);
    EXPECT_EQ(org.x, 3);
    EXPECT_EQ(org.y, 14);
    const RECT f = XDialog_Record(bar)->frame;
    EXPECT_EQ(f.right - f.left + 1, 206);
    EXPECT_EQ(f.bottom - f.top + 1, 67);
}

TEST_F(DialogBar, SquareBarWithoutCaptionFlagsHasItsCaptionAtTheLeft)
{
    // The frame includes both ends, so it is exactly 60 by 60: the tie between wide and tall goes
    // to the left caption.
    HWND bar = create(1004, XDB_FLOATING, {}, RECT{100, 100, 159, 159});
    ASSERT_TRUE(bar);
    POINT org{};
    XDialog_GetClientOrg(bar, &org);
    EXPECT_EQ(org.x, 14);
    EXPECT_EQ(org.y, 3);
}

TEST_F(DialogBar, CaptionTooltipLiesAlongTheShortSideOfTheRecordedFrame)
{
    struct Case {
        RECT frame;
        RECT strip;  // in the bar's client coordinates
    } cases[] = {
        {{100, 100, 399, 159}, {0, 0, 14, 59}},  // wide: the left 14 pixels
        {{100, 100, 159, 399}, {0, 0, 59, 14}},  // tall: the top 14 pixels
    };
    // The bars of earlier passes stay open, so each needs a type of its own. The tooltip is looked
    // up by that number too.
    int type = 1001;
    for (const Case& c : cases) {
        HWND bar = create(type, XDB_FLOATING, {}, c.frame);
        ASSERT_TRUE(bar);
        char text[100] = {};
        TOOLINFO ti{};
        // The tooltip control finds a tool by the pair of hwnd and uId, which here are the bar and
        // its type. It then fills in the rectangle and copies the text into the buffer that
        // lpszText points to.
        ti.cbSize = sizeof ti;
        ti.hwnd = bar;
        ti.uId = static_cast<UINT_PTR>(type);
        ti.lpszText = text;
        ASSERT_TRUE(SendMessage(XTooltip_Window(), TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&ti)));
        EXPECT_TRUE(EqualRect(&ti.rect, &c.strip))
            << ti.rect.left << "," << ti.rect.top << "," << ti.rect.right << "," << ti.rect.bottom;
        ASSERT_TRUE(SendMessage(XTooltip_Window(), TTM_GETTEXT, 0, reinterpret_cast<LPARAM>(&ti)));
        EXPECT_STREQ(text, XDialog_Record(bar)->name);
        ++type;
    }
}

TEST_F(DialogBar, BadRecordsFailWithABoxAndLeaveNoBar)
{
    std::vector<XDialogItemInfo> unknown{item(1300, "NoSuchPanelClass", 0, 0, 50, 50)};
    std::vector<XDialogItemInfo> none;
    XDialogInfo missingClass = record(1005, XDB_FLOATING, unknown, kUnplaced);
    XDialogInfo noItems = record(1006, XDB_FLOATING, none, kUnplaced);
    noItems.itemCount = 3;  // a count without an array
    XDialogInfo negative = record(1007, XDB_FLOATING, none, kUnplaced);
    negative.itemCount = -1;
    int boxes = 0;
    for (XDialogInfo* r : {&missingClass, &noItems, &negative}) {
        EXPECT_EQ(XDialog_Create(host, r), nullptr) << r->type;
        // Compared with the count so far and not with an exact number, because only the fact that
        // a failure is reported matters, not how many boxes it takes.
        EXPECT_GT(Headless_MessageBoxCount(), boxes) << r->type;
        boxes = Headless_MessageBoxCount();
        // Checked after each failure: a bar that could not be completed must not stay behind in
        // the list.
        EXPECT_EQ(XDialog_GetInfo(nullptr), 0);
    }
    EXPECT_STREQ(Headless_MessageBoxText(0), "DorvikDIALOGBAR");
}

TEST_F(DialogBar, DeletingDestroysFramesAndRefusesOtherWindows)
{
    HWND a = create(1001, XDB_FLOATING, {}, kUnplaced);
    HWND b = create(1002, XDB_FLOATING, {}, RECT{200, 200, 300, 260});
    ASSERT_TRUE(a && b);
    // The frames are noted now because GetParent no longer works once the bars are gone.
    HWND frameA = GetParent(a), frameB = GetParent(b);
    // Neither the host nor a null handle is a dialog bar, so both are refused with 0 and the list
    // keeps its two entries.
    EXPECT_EQ(XDialog_Delete(host), 0);
    EXPECT_EQ(XDialog_Delete(nullptr), 0);
    EXPECT_EQ(XDialog_GetInfo(nullptr), 2);

    EXPECT_EQ(XDialog_Delete(a), 1);
    EXPECT_FALSE(IsWindow(frameA));
    // A second delete of the same handle no longer finds it in the list and is refused like any
    // foreign window.
    EXPECT_EQ(XDialog_Delete(a), 0);
    ASSERT_EQ(XDialog_GetInfo(nullptr), 1);
    EXPECT_EQ(pCtrl->dialogBars[0], b);

    EXPECT_EQ(XDialog_DeleteAll(), 1);
    EXPECT_FALSE(IsWindow(frameB));
    EXPECT_EQ(pCtrl->dialogBarCount, 0);
    // Removing the last bar leaves no empty array behind: the pointer itself goes back to null.
    EXPECT_EQ(pCtrl->dialogBars, nullptr);
    int destroyed = 0;
    for (const Seen& s : barMessages)
        destroyed += s.msg == WM_DESTROY && (s.hwnd == a || s.hwnd == b);
    // Two means that each bar's proc saw its WM_DESTROY once, whether it was removed by
    // XDialog_Delete or by XDialog_DeleteAll.
    EXPECT_EQ(destroyed, 2);
}

TEST_F(DialogBar, BarDestroyedWithItsOwnerLeavesTheList)
{
    HWND bar = create(1001, XDB_FLOATING, {}, kUnplaced);
    ASSERT_TRUE(bar);
    // The bar is a child of this frame and is destroyed with it, without a call to XDialog_Delete.
    // The list has to notice by itself, or it would keep a dead handle.
    DestroyWindow(GetParent(bar));
    EXPECT_EQ(XDialog_GetInfo(nullptr), 0);
    // With nothing left to delete, the call still reports success.
    EXPECT_EQ(XDialog_DeleteAll(), 1);
}

// ---- visibility and owners -----------------------------------------------------------

TEST_F(DialogBar, HidingGivesFocusToAnotherFloatingBar)
{
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 690, 828);
    ReleaseDC(nullptr, screen);
    XButtonInfo button{};
    button.category = 1, button.kind = 2, button.image = 1, button.idPlain = 400;
    XToolBarInfo t{};
    t.visible = 1, t.id = 1000, t.flags = XTB_FLOATING | XTB_SIDE_TOP;
    t.itemCount = 1, t.items = &button, t.bitmap = bitmap, t.masked = 1;
    t.docked = t.floating = {-1, -1, -1, -1};
    t.row = t.placed = 1, t.buttonWidth = t.buttonHeight = 24;
    // This toolbar is the last resort for the focus: once both dialog bars are hidden, it is the
    // only floating bar still visible.
    HWND toolbar = XToolBar_Create(host, &t);
    ASSERT_TRUE(toolbar);

    HWND a = create(1001, XDB_FLOATING, {}, RECT{100, 100, 200, 160});
    HWND b = create(1002, XDB_FLOATING, {}, RECT{300, 100, 400, 160});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(XDialog_SetVisible(a, 0), 1);
    // Focus goes to the other dialog bar first, although the toolbar is visible too.
    EXPECT_EQ(GetFocus(), b);
    EXPECT_FALSE(IsWindowVisible(GetParent(a)));
    EXPECT_EQ(XDialog_IsVisible(a), 0);
    EXPECT_EQ(XDialog_SetVisible(b, 0), 1);
    EXPECT_EQ(GetFocus(), toolbar);  // no visible dialog bar is left
    EXPECT_EQ(XDialog_SetVisible(a, 1), 1);
    EXPECT_TRUE(IsWindowVisible(a));
    EXPECT_EQ(XDialog_SetVisible(host, 1), 0);

    // The toolbar was created with this bitmap, so it goes first.
    XToolBar_DeleteAll();
    DeleteObject(bitmap);
}

TEST_F(DialogBar, NewOwnerGetsFreshFramesAtTheRecordedPlaces)
{
    HWND a = create(1001, XDB_FLOATING, {}, RECT{100, 100, 200, 160});
    HWND b = create(1002, XDB_FLOATING, {}, RECT{300, 100, 400, 160});
    XDialog_SetVisible(b, 0);
    // The change of owner replaces the frames but keeps the bars: a and b stay valid, and their
    // new parents are read afterwards.
    HWND oldA = GetParent(a), oldB = GetParent(b);
    HWND owner = CreateWindowEx(0, "VTestHost", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
    XDialog_ChangeAllParentWindowOwner(owner);
    EXPECT_FALSE(IsWindow(oldA));
    EXPECT_FALSE(IsWindow(oldB));
    HWND frameA = GetParent(a);
    EXPECT_EQ(GetWindow(frameA, GW_OWNER), owner);
    EXPECT_EQ(windowRect(frameA).left, 100);
    EXPECT_EQ(windowRect(frameA).right, 201);
    EXPECT_TRUE(IsWindowVisible(frameA));
    // Only the bar that was visible before is shown in its new frame; b was hidden and has to stay
    // so.
    EXPECT_FALSE(IsWindowVisible(GetParent(b)));
    // Windows destroys owned windows together with their owner, so the bars are deleted first.
    XDialog_DeleteAll();
    DestroyWindow(owner);
}

TEST_F(DialogBar, ChangeSizeSetsFrameFromContentSize)
{
    HWND bar = create(1001, XDB_FLOATING | XDB_CAPTION_LEFT, {item(1100, "", 0, 0, 50, 50)}, RECT{100, 100, 166, 155});
    XDialog_ChangeSize(bar, 120, 130, 80, 40, 0);
    RECT f = XDialog_Record(bar)->frame;
    // std::data() on a braced list yields the address of a temporary RECT, which EqualRect needs;
    // it lives until the end of the statement. In numbers, the frame is 120, 130, 217, 176: the
    // content plus 17 across and 6 down.
    EXPECT_TRUE(EqualRect(&f, std::data({RECT{120, 130, 120 + 80 + 17, 130 + 40 + 6}})));
    EXPECT_EQ(windowRect(GetParent(bar)).right, 120 + 80 + 17 + 1);
    EXPECT_EQ(windowRect(bar).bottom - windowRect(bar).top, 40 + 6 + 1);
    // Flags 2: the place stays, only the size follows the content.
    XDialog_ChangeSize(bar, 0, 0, 30, 20, 2);
    f = XDialog_Record(bar)->frame;
    // The 0, 0 passed as the place is ignored: left and top stay at 120 and 130, and the far
    // corner follows at 167 and 156.
    EXPECT_TRUE(EqualRect(&f, std::data({RECT{120, 130, 120 + 30 + 17, 130 + 20 + 6}})));
    // Flags 1: only the place.
    XDialog_ChangeSize(bar, 150, 160, 999, 999, 1);
    f = XDialog_Record(bar)->frame;
    EXPECT_EQ(f.left, 150);
    EXPECT_EQ(f.right, 120 + 30 + 17);
    const int boxes = Headless_MessageBoxCount();
    XDialog_ChangeSize(host, 0, 0, 10, 10, 0);
    // A window that is no dialog bar is reported with a message box, not ignored.
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
}

// ---- the mouse -----------------------------------------------------------------------

TEST_F(DialogBar, DraggingTheBodyMovesTheFrame)
{
    HWND bar = create(1001, XDB_FLOATING | XDB_CAPTION_TOP, {item(1100, "", 0, 0, 100, 60)}, RECT{100, 100, 205, 176});
    ASSERT_TRUE(bar);
    // The point lies below the 14-pixel caption, over the panel's area. The panel has an empty
    // class and no window, so the press reaches the bar itself.
    const POINT p = at(bar, 50, 40);
    drag(p, {{p.x + 10, p.y + 5}, {p.x + 30, p.y + 20}});
    const RECT f = XDialog_Record(bar)->frame;
    // The frame moves by the distance from the press to the last point, 30 and 20. Adding up the
    // two moves as if each started from the press would give 40 and 25.
    EXPECT_TRUE(EqualRect(&f, std::data({RECT{130, 120, 235, 196}})));
    const RECT fw = windowRect(GetParent(bar));
    EXPECT_EQ(fw.left, 130);
    EXPECT_EQ(fw.top, 120);
    EXPECT_EQ(fw.right - fw.left, 106);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(notified(100), 0);
}

TEST_F(DialogBar, CloseBoxAsksTheHostToHideTheBar)
{
    // Caption on top: the close box is the right end of the strip.
    HWND bar = create(1401, XDB_FLOATING | XDB_CAPTION_TOP, {}, RECT{100, 100, 205, 156});
    ASSERT_TRUE(bar);
    // The frame is 106 wide and the close box takes the last 12 pixels of the strip, from x 94 on,
    // so x 100 is inside it.
    const POINT p = at(bar, 100, 5);
    const POINT away = at(bar, 40, 30);
    drag(p, {away});  // the release decides wherever it happens
    ASSERT_EQ(notified(100), 1);
    // The notification carries the bar's type. The bar does not hide itself; that is left to the
    // host.
    EXPECT_EQ(notes.back().value, 1401);
    const RECT f = XDialog_Record(bar)->frame;
    EXPECT_EQ(f.left, 100);  // not moved
}

TEST_F(DialogBar, EdgeDragResizesTheSinglePanelAndStopsShortOfTheOppositeEdge)
{
    // Resizable, caption at the left (wider than high).
    HWND bar = create(1001, XDB_FLOATING | XDB_RESIZABLE, {item(1100, "", 0, 0, 150, 60)}, RECT{100, 100, 266, 165});
    ASSERT_TRUE(bar);
    RECT c{};
    GetClientRect(bar, &c);
    // The bar is 167 pixels wide, so this is client x 165, one short of the last pixel, at screen
    // x 265.
    const POINT right = at(bar, c.right - 2, 30);
    drag(right, {{right.x + 40, right.y + 100}});
    // The edge follows the pointer.
    RECT f = XDialog_Record(bar)->frame;
    // The edge jumps to the pointer and keeps no distance from the press: it ends at 265 + 40 =
    // 305, not at 266 + 40.
    EXPECT_EQ(f.right, right.x + 40);
    EXPECT_EQ(f.bottom, 165);  // a side edge leaves the height alone
    // The frame from 100 to 305 is 206 pixels wide, less 17 for caption and borders, so the panel
    // gets 189.
    EXPECT_EQ(XDialog_Record(bar)->items[0].width, right.x + 40 - 100 - 17 + 1);
    EXPECT_EQ(windowRect(GetParent(bar)).right, f.right + 1);
    EXPECT_EQ(windowRect(bar).right, f.right + 1);

    // Bottom-right corner dragged onto and across the opposite edges: 13 pixels remain.
    GetClientRect(bar, &c);
    const POINT corner = at(bar, c.right - 2, c.bottom - 2);
    // The first point is still allowed, the second is one pixel too close and the third lies
    // beyond the opposite corner; the frame has to stop at a distance of 13 for both.
    drag(corner, {{f.left + 13, f.top + 13}, {f.left + 12, f.top + 12}, {f.left - 50, f.top - 50}});
    f = XDialog_Record(bar)->frame;
    EXPECT_EQ(f.right - f.left, 13);
    EXPECT_EQ(f.bottom - f.top, 13);
    // The panel cannot be smaller than nothing.
    EXPECT_EQ(XDialog_Record(bar)->items[0].width, 0);
    EXPECT_EQ(XDialog_Record(bar)->items[0].height, 14 - 6);
}

TEST_F(DialogBar, BarThatCannotResizeIsMovedFromItsEdge)
{
    HWND bar = create(1001, XDB_FLOATING | XDB_CAPTION_LEFT, {item(1100, "", 0, 0, 150, 60)}, RECT{100, 100, 266, 165});
    RECT c{};
    GetClientRect(bar, &c);
    const POINT right = at(bar, c.right - 2, 30);
    drag(right, {{right.x + 40, right.y}});
    const RECT f = XDialog_Record(bar)->frame;
    // Without XDB_RESIZABLE the same press on the edge moves the bar: left goes from 100 to 140
    // and the width stays.
    EXPECT_EQ(f.left, 140);
    EXPECT_EQ(f.right - f.left, 166);
}

// ---- inside the host -----------------------------------------------------------------

TEST_F(DialogBar, LayoutShiftsBarsBackInsideTheFreeArea)
{
    const SIZE client = hostClient();
    // The last client pixel is at cx - 1, and a margin of 2 is kept free on each side, so bars may
    // reach this column and row but not pass them.
    const LONG areaRight = origin.x + client.cx - 1 - 2, areaBottom = origin.y + client.cy - 1 - 2;
    struct Case {
        RECT frame;
        RECT expected;
    } cases[] = {
        // Past the right and bottom edges: pulled back, size kept.
        {{areaRight - 50, areaBottom - 20, areaRight + 49, areaBottom + 39},
         {areaRight - 99, areaBottom - 59, areaRight, areaBottom}},
        // Above and left of the area.
        {{origin.x - 30, origin.y - 10, origin.x + 69, origin.y + 49},
         {origin.x + 2, origin.y + 2, origin.x + 101, origin.y + 61}},
        // Larger than the area: on its top and left edges.
        {{origin.x + 10, origin.y + 10, origin.x + 10 + client.cx + 99, origin.y + 10 + client.cy + 99},
         {origin.x + 2, origin.y + 2, origin.x + 2 + client.cx + 99, origin.y + 2 + client.cy + 99}},
        // Inside already: untouched.
        {{origin.x + 40, origin.y + 40, origin.x + 139, origin.y + 99},
         {origin.x + 40, origin.y + 40, origin.x + 139, origin.y + 99}},
    };
    for (const Case& c : cases) {
        HWND bar = create(1001, XDB_FLOATING, {}, c.frame);
        ASSERT_TRUE(bar);
        // The layout pass does the shifting. In the first case the bar sticks out by 49 and 39, so
        // it moves left and up by just that much and keeps its 100 by 60.
        XResize_Resize();
        const RECT f = XDialog_Record(bar)->frame;
        EXPECT_TRUE(EqualRect(&f, &c.expected)) << f.left << "," << f.top << "," << f.right << "," << f.bottom;
        EXPECT_EQ(windowRect(GetParent(bar)).left, c.expected.left);
        EXPECT_EQ(windowRect(GetParent(bar)).top, c.expected.top);
        // The next case uses type 1001 again, so this bar has to go first.
        XDialog_DeleteAll();
    }
}

// A bar parked on the right or bottom edge of the free area stays on it as
// the main window grows and shrinks (maximised, restored, resized); one
// elsewhere keeps its place; one the smaller window pushed in goes back to
// its place when the window grows again (it stayed where it was pushed, on
// the right edge, and landed on the bars parked there once the window was
// maximised again); all of them go along when the main window moves.
TEST_F(DialogBar, BarsKeepTheirPlaceInTheMainWindow)
{
    XResize_Resize();
    const SIZE client = hostClient();
    const LONG areaRight = origin.x + client.cx - 1 - 2, areaBottom = origin.y + client.cy - 1 - 2;
    HWND right = create(1001, XDB_FLOATING, {}, RECT{areaRight - 99, origin.y + 40, areaRight, origin.y + 99});
    HWND corner = create(1002, XDB_FLOATING, {}, RECT{areaRight - 59, areaBottom - 29, areaRight, areaBottom});
    HWND pushed = create(1003, XDB_FLOATING, {}, RECT{origin.x + 200, origin.y + 40, origin.x + 299, origin.y + 99});
    HWND still = create(1004, XDB_FLOATING, {}, RECT{origin.x + 10, origin.y + 10, origin.x + 49, origin.y + 29});
    ASSERT_TRUE(right && corner && pushed && still);
    const POINT start = origin;
    const RECT placed = windowRect(host);
    // The order counts, because each size starts from what the one before has left. The pushed bar
    // covers x 200 to 299, so it does not fit at a width of 250, and each narrow size is followed
    // by a wider one to see it return.
    const struct {
        int x, y, width, height;
        bool pushedOnEdge;
    } sizes[] = {{0, 0, 800, 500, false},   {0, 0, 250, 200, true},   {0, 0, 600, 400, false},
                 {40, 30, 600, 400, false}, {40, 30, 250, 200, true}, {0, 0, 800, 500, false}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "," + std::to_string(size.y) + " " + std::to_string(size.width));
        SetWindowPos(host, nullptr, placed.left + size.x, placed.top + size.y, size.width, size.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        POINT o{0, 0};
        ClientToScreen(host, &o);
        // The expected places assume that the client area moves exactly as far as the window does.
        ASSERT_EQ(o.x - start.x, size.x);
        const SIZE now = hostClient();
        const LONG r = o.x + now.cx - 1 - 2, b = o.y + now.cy - 1 - 2;
        const RECT fr = XDialog_Record(right)->frame, fc = XDialog_Record(corner)->frame,
                   fp = XDialog_Record(pushed)->frame, fs = XDialog_Record(still)->frame;
        EXPECT_EQ(fr.right, r);
        // The bar is 60 high. Where a low window leaves no room for it at 40, its last row rests
        // on the lower edge b, so its top is b - 59.
        EXPECT_EQ(fr.top, std::min<LONG>(o.y + 40, b - 59));
        EXPECT_EQ(fc.right, r);
        EXPECT_EQ(fc.bottom, b);
        if (size.pushedOnEdge)
            EXPECT_EQ(fp.right, r);
        else
            EXPECT_EQ(fp.left, o.x + 200);
        EXPECT_EQ(fs.left, o.x + 10);
        EXPECT_EQ(fs.top, o.y + 10);
        EXPECT_EQ(windowRect(GetParent(corner)).left, fc.left);
        EXPECT_EQ(windowRect(GetParent(pushed)).left, fp.left);
    }
}

// ---- painting ------------------------------------------------------------------------

TEST_F(DialogBar, PaintsGreyFaceWithCaptionStripAndCloseBox)
{
    HWND bar = create(1001, XDB_FLOATING | XDB_CAPTION_TOP, {item(1100, "", 0, 0, 60, 30)}, RECT{100, 100, 165, 146});
    ASSERT_TRUE(bar);
    // The bar has to paint itself before its picture is taken.
    Headless_RunUntilIdle();
    HDC dc = GetDC(bar);
    const vtest::Picture p = vtest::captureDC(dc);
    ReleaseDC(bar, dc);
    // The sample points below are counted back from a width of 66, so a different size stops the
    // test here.
    ASSERT_EQ(p.width, 66);
    EXPECT_EQ(p.at(30, 25), 0xC0C0C0u);
    // The close box sits at the right end of the top strip.
    EXPECT_EQ(p.at(66 - 12 + 1, 5), 0xFFFFFFu);
    // The box begins at 66 - 12 = 54. The point one pixel in is white background, and three pixels
    // in, at x 57, lies on the black mark.
    EXPECT_EQ(p.at(66 - 12 + 3, 4), 0x000000u);
    EXPECT_EQ(p.at(30, p.height - 1), 0x000000u);
    EXPECT_TRUE(vtest::matchesReference(p, "skarnel/dialogbar_top.png"));
}

// ---- stored form ---------------------------------------------------------------------

TEST(DialogBarRecord, StoredFieldsSitAtTheirOffsets)
{
    XDialogInfo r{};
    r.visible = 1, r.type = 1601, r.flags = 0x20300;
    std::snprintf(r.name, sizeof r.name, "Calques");
    r.itemCount = 2;
    r.items = reinterpret_cast<XDialogItemInfo*>(&r);  // never stored
    r.reserved = {INT_MAX, INT_MAX, INT_MAX, -5};
    r.frame = {10, 20, 300, -40};
    r.proc = DefWindowProc;
    std::memcpy(r.reserved2, "ABCDEFGH", 8);
    unsigned char bytes[kDialogRecordSize + 1];
    // One byte more than the record needs, with a marker in it: if storing writes past the end,
    // the marker changes.
    bytes[kDialogRecordSize] = 0xEE;
    XDialog_StoreRecord(r, bytes);
    EXPECT_EQ(bytes[kDialogRecordSize], 0xEE);
    // Copies the four bytes out, since the byte array need not be aligned for an int32_t.
    auto i32 = [&](int at) {
        int32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    EXPECT_EQ(i32(4), 1601);
    EXPECT_EQ(i32(8), 0x20300);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 12), "Calques");
    EXPECT_EQ(i32(112), 2);
    // The pointer was set and the count is 2, yet the stored field has to be 0: an address means
    // nothing once it is read back. The same goes for the proc at 152.
    EXPECT_EQ(i32(116), 0);
    // The reserved rectangle starts at 120, so its bottom sits at 120 + 12. The frame follows at
    // 136, with its bottom at 148.
    EXPECT_EQ(i32(132), -5);
    EXPECT_EQ(i32(136), 10);
    EXPECT_EQ(i32(148), -40);
    EXPECT_EQ(i32(152), 0);
    EXPECT_EQ(bytes[156], 'A');
    XDialogInfo back{};
    // Loading leaves both pointers null, so the caller has to supply the items and the proc
    // itself.
    XDialog_LoadRecord(bytes, &back);
    EXPECT_EQ(back.items, nullptr);
    EXPECT_EQ(back.proc, nullptr);
    EXPECT_EQ(back.frame.bottom, -40);
    EXPECT_EQ(std::memcmp(back.reserved2, "ABCDEFGH", 8), 0);

    XDialogItemInfo it = item(1171, "SysTabControl32", 3, 4, 200, 100);
    it.style = 0x80000000u;
    unsigned char ib[kDialogItemRecordSize];
    XDialogItem_StoreRecord(it, ib);
    // The class name takes 100 bytes from offset 24, so this overwrites the last of them, where a
    // name of full length would have its terminator.
    std::memset(ib + 24 + 99, 'x', 1);  // a damaged name stays terminated on loading
    XDialogItemInfo in{};
    XDialogItem_LoadRecord(ib, &in);
    // The top bit is set to check that the style comes back unchanged as an unsigned value.
    EXPECT_EQ(in.style, 0x80000000u);
    EXPECT_EQ(in.height, 100);
    EXPECT_STREQ(in.className, "SysTabControl32");
}

}  // namespace
