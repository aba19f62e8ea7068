// Toolbars: records and the host's operations, candidate sizes and item
// placement, and what clicks, timers, hovering and tooltips do.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "skarnel/toolbar.h"

#include "model/random.h"

#include "tests/skarnel/host.h"

// gtest compares and prints from inside its own namespace, so it finds these two operators by
// argument-dependent lookup. RECT is a global type, so they must stay global: inside the unnamed
// namespace below, EXPECT_EQ on two RECTs would not compile.
bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using skarnel::XLayout;

// One recorded message. A WM_COMMAND keeps its wParam and has code 0; an XMSG_NOTIFY keeps its
// code and has wParam 0.
struct Sent {
    UINT msg;
    WPARAM wParam;
    int code;  // XMSG_NOTIFY code
};
// Shared by all tests because the window procedure has no other place to write to. SetUp empties
// it, and loops that count per case clear it again.
std::vector<Sent> sent;

// The notification's wParam is a pointer to an XNotify, so its code is copied while the message is
// being handled and the pointer is not kept. Recorded messages still go on to DefWindowProc.
LRESULT recordingHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND)
        sent.push_back({m, w, 0});
    if (m == XMSG_NOTIFY)
        sent.push_back({m, 0, reinterpret_cast<XNotify*>(w)->code});
    return DefWindowProc(h, m, w, l);
}

// Everything not set here is zero, so such a button has no Shift or right-button command until a
// test fills idShift or idRight. Kind is a bit set: the tests also use 16 for an opener and 2 | 64
// for auto-repeat.
XButtonInfo button(int plain, uint32_t kind = 2)
{
    XButtonInfo b{};
    b.category = 1;
    b.kind = kind;
    b.image = 1;
    b.idPlain = plain;
    return b;
}
XButtonInfo separator()
{
    XButtonInfo b{};
    b.kind = 1;
    return b;
}
// The width is in pixels and includes the whole item: a width of 120 placed at x 38 ends at x 157.
XButtonInfo combo(int plain, int width)
{
    XButtonInfo b = button(plain, 8);
    b.image = 0;
    b.comboWidth = width;
    return b;
}

class Toolbar : public vtest::SkarnelHostTest {
  protected:
    // The base set-up goes first, since the next lines write to pCtrl. The bitmap has the size of
    // 30 by 36 cells of 23 pixels but is never drawn on: the tests here look at records, positions
    // and messages, not at pixels.
    void SetUp() override
    {
        SkarnelHostTest::SetUp();
        sent.clear();
        pCtrl->hostProc = recordingHost;
        HDC screen = GetDC(nullptr);
        bitmap = CreateCompatibleBitmap(screen, 690, 828);
        ReleaseDC(nullptr, screen);
    }
    // The bars go before the bitmap their records refer to. Releasing Shift here keeps a key left
    // down by one test from changing the commands of the next.
    void TearDown() override
    {
        XToolBar_DeleteAll();
        Headless_KeyUp(VK_SHIFT);
        DeleteObject(bitmap);
        SkarnelHostTest::TearDown();
    }
    // The record points into the caller's vector, which is why items is a reference: the vector
    // must live, and not be resized, until the record has been used. Rectangles of -1 mean the bar
    // has no position yet.
    XToolBarInfo record(int id, uint32_t flags, std::vector<XButtonInfo>& items)
    {
        XToolBarInfo t{};
        t.visible = 1;
        t.id = id;
        t.flags = flags;
        std::snprintf(t.name, sizeof t.name, "Barre %d", id);
        t.itemCount = static_cast<int32_t>(items.size());
        t.items = items.data();
        t.bitmap = bitmap;
        t.masked = 1;
        t.docked = {-1, -1, -1, -1};
        t.floating = {-1, -1, -1, -1};
        t.row = 1;
        t.placed = 1;
        t.buttonWidth = t.buttonHeight = 24;
        return t;
    }
    // The by-value vector dies on return. That is enough, because XToolBar_Create copies the items
    // into the bar's own record.
    HWND create(int id, uint32_t flags, std::vector<XButtonInfo> items)
    {
        XToolBarInfo t = record(id, flags, items);
        return XToolBar_Create(host, &t);
    }
    // Screen point inside item i of a bar, (dx, dy) from its top-left corner.
    static POINT itemPoint(HWND bar, int i, int dx = 5, int dy = 5)
    {
        // Item rectangles are in the bar's client coordinates, while the mouse functions take
        // screen coordinates. Call this after the layout has run, or the point may belong to an
        // earlier position of the bar.
        const RECT& r = XToolBar_Record(bar)->items[i].rect;
        POINT p{r.left + dx, r.top + dy};
        ClientToScreen(bar, &p);
        return p;
    }
    static std::vector<WPARAM> commands()
    {
        // Keeps the order of arrival, so a test can compare whole sequences or look at the last
        // command alone.
        std::vector<WPARAM> out;
        for (const Sent& s : sent)
            if (s.msg == WM_COMMAND)
                out.push_back(s.wParam);
        return out;
    }
    static int notified(int code)
    {
        int n = 0;
        for (const Sent& s : sent)
            n += s.msg == XMSG_NOTIFY && s.code == code;
        return n;
    }
    HBITMAP bitmap = nullptr;
};

// ---- records and operations ------------------------------------------------------

TEST_F(Toolbar, BarsKeepPrivateCopiesAndComeBackInCreationOrder)
{
    // Five buttons of 24 and a separator of 4 make 124 pixels of items. They start at x 14, which
    // gives the right edge of 140 checked below.
    std::vector<XButtonInfo> items{button(400), separator(), button(401), button(402), button(403), button(404)};
    XToolBarInfo docked = record(1000, XTB_SIDE_TOP, items);
    HWND a = XToolBar_Create(host, &docked);
    ASSERT_TRUE(a);
    items[0].idPlain = 999;  // the caller's array is its own again
    HWND b = create(1001, XTB_FLOATING | XTB_SIDE_TOP, {button(410)});
    ASSERT_TRUE(b);
    EXPECT_EQ(pCtrl->dockCount[0], 1);
    EXPECT_EQ(GetParent(a), pCtrl->dock[0]);

    // Without a buffer the call returns the number of bars; with one it fills an element per bar
    // and returns 1. The buffer therefore has to be sized from a first call.
    ASSERT_EQ(XToolBar_GetInfo(nullptr), 2);
    XToolBarInfo out[2];
    ASSERT_EQ(XToolBar_GetInfo(out), 1);
    EXPECT_EQ(out[0].id, 1000);
    EXPECT_EQ(out[1].id, 1001);
    // Creation adds flags to those asked for: the side a bar is on also becomes a side it can dock
    // at, and a floating bar is marked as having a floating position.
    EXPECT_EQ(out[0].flags, XTB_SIDE_TOP | XTB_CAN_TOP);
    EXPECT_EQ(out[1].flags, XTB_FLOATING | XTB_HAS_FLOAT | XTB_SIDE_TOP | XTB_CAN_TOP);
    ASSERT_EQ(out[0].itemCount, 6);
    EXPECT_EQ(out[0].items[0].idPlain, 400);
    // Five buttons and a separator from x 14, three pixels of border after them.
    EXPECT_EQ(out[0].docked.right, 14 + 5 * 24 + 4 - 1 + 3);
    // Edges are inclusive: 3 pixels of border, 24 of button and 3 of border are 30 rows, 0 to 29.
    EXPECT_EQ(out[0].docked.bottom, 29);
    // Unplaced floating bars go centred at four fifths of the host's client height.
    const SIZE c = hostClient();
    // One button of 24 plus 14 on the left and 3 on the right is 41 wide; 3 above and 3 below make
    // it 30 high.
    const int w0 = 24 + 17, h0 = 24 + 6;
    EXPECT_EQ(out[1].floating.left, c.cx / 2 - w0 / 2);
    EXPECT_EQ(out[1].floating.top, 4 * (c.cy / 5) - h0 / 2);
    EXPECT_EQ(out[1].floating.right - out[1].floating.left + 1, w0);

    // The returned items are a second copy: writing to them leaves the bar alone. The caller owns
    // each array and must release it with Skarnel_FreePtr, as the loop below does.
    out[0].items[0].idPlain = 1;
    EXPECT_EQ(XToolBar_Record(a)->items[0].idPlain, 400);
    EXPECT_EQ(out[0].layouts, nullptr);
    for (XToolBarInfo& t : out)
        EXPECT_EQ(Skarnel_FreePtr(t.items), 1);
}

TEST_F(Toolbar, StoredRecordsKeepTheirOffsetsAndDropPointers)
{
    std::vector<XButtonInfo> items{button(400)};
    XToolBarInfo t = record(1024, 0x61F, items);
    // Fills all 100 bytes of the name, leaving no terminator. The stored form must end it itself,
    // so byte 99 of the field is checked for zero and the loaded name has 99 characters.
    std::memset(t.name, 'n', sizeof t.name);  // unterminated name
    t.docked = {4, 2, 150, 27};
    t.row = 2;
    t.lineBreaks = 5;
    // The four extra bytes are a guard: they must still hold 0xEE after the store, which shows
    // that the writer stops at the record's end.
    std::vector<unsigned char> bytes(kToolBarRecordSize + 4, 0xEE);
    XToolBar_StoreRecord(t, bytes.data());
    // Reads a little-endian 32-bit value byte by byte, so the check depends neither on alignment
    // nor on the struct's layout in memory. The top byte is cast before the shift to keep it out
    // of an int's sign bit.
    auto at = [&bytes](int offset) {
        return static_cast<uint32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                     static_cast<uint32_t>(bytes[offset + 3]) << 24);
    };
    EXPECT_EQ(at(4), 1024u);
    EXPECT_EQ(at(8), 0x61Fu);
    EXPECT_EQ(bytes[12 + 99], 0);
    EXPECT_EQ(at(112), 1u);
    // Pointers have no meaning outside the running process, so they are stored as zero and come
    // back null, although the source record had both items and a bitmap.
    EXPECT_EQ(at(116), 0u);  // items pointer
    EXPECT_EQ(at(128), 4u);
    EXPECT_EQ(at(140), 27u);
    EXPECT_EQ(at(160), 5u);
    EXPECT_EQ(at(176), 2u);
    EXPECT_EQ(at(188), 24u);
    EXPECT_EQ(at(192), 0xEEEEEEEEu);  // nothing past the record
    XToolBarInfo back;
    XToolBar_LoadRecord(bytes.data(), &back);
    EXPECT_EQ(back.docked, t.docked);
    EXPECT_EQ(std::strlen(back.name), 99u);
    EXPECT_EQ(back.items, nullptr);
    EXPECT_EQ(back.bitmap, nullptr);

    XButtonInfo b = button(401);
    b.idRight = 405;
    b.rect = {14, 3, 37, 26};
    b.state = 8;
    b.attachedToolbar = 1024;
    std::vector<unsigned char> row(kButtonRecordSize + 4, 0xEE);
    XButton_StoreRecord(b, row.data());
    EXPECT_EQ(row[28], 405 & 0xFF);
    EXPECT_EQ(row[40], 14);
    EXPECT_EQ(row[56], 8);
    // The low byte of 1024 is 0, so this only shows that the 0xEE was overwritten. The full value
    // is checked after loading, below.
    EXPECT_EQ(row[60], 1024 & 0xFF);
    EXPECT_EQ(row[kButtonRecordSize], 0xEE);
    XButtonInfo bb;
    XButton_LoadRecord(row.data(), &bb);
    EXPECT_EQ(bb.rect, b.rect);
    EXPECT_EQ(bb.idRight, 405);
    EXPECT_EQ(bb.attachedToolbar, 1024);
}

TEST_F(Toolbar, DeletingRemovesFromTheListAndTakesTheFloatingFrame)
{
    HWND docked = create(1000, XTB_SIDE_LEFT, {button(400)});
    HWND floating = create(1001, XTB_FLOATING | XTB_SIDE_TOP, {button(401)});
    // A floating bar sits inside a frame window of its own, so its parent is that frame and not a
    // dock.
    HWND frame = GetParent(floating);
    ASSERT_TRUE(docked && floating && frame);
    // The host window is not a toolbar: the call fails with 0, shows one message box and leaves
    // both bars in place.
    EXPECT_EQ(XToolBar_Delete(host), 0);
    EXPECT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxText(0), "DorvikTOOLBAR");
    EXPECT_EQ(XToolBar_Delete(floating), 1);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(XToolBar_GetInfo(nullptr), 1);
    // The remaining bar is at index 0 and the count is down to one. Once the last bar goes, the
    // list pointer itself becomes null.
    EXPECT_EQ(pCtrl->toolbars[0], docked);
    EXPECT_EQ(XToolBar_DeleteAll(), 1);
    EXPECT_EQ(XToolBar_GetInfo(nullptr), 0);
    EXPECT_EQ(pCtrl->toolbars, nullptr);
    EXPECT_FALSE(IsWindow(docked));
}

TEST_F(Toolbar, TheLayoutKeepsFloatingBarsInsideTheFreeArea)
{
    RECT hr;
    GetWindowRect(host, &hr);  // the host has no frame: its client is its window
    // GetWindowRect gives exclusive right and bottom edges, bar rectangles are inclusive: one
    // pixel is taken off for that and two for the margin, which is also kept at the left and top.
    const LONG right = hr.right - 1 - 2, bottom = hr.bottom - 1 - 2;
    struct Case {
        RECT floating;
        POINT expected;
    } cases[] = {
        {{hr.left + 100, hr.top + 100, hr.left + 140, hr.top + 129}, {hr.left + 100, hr.top + 100}},
        {{right - 10, bottom - 10, right + 30, bottom + 19}, {right - 40, bottom - 29}},
        {{hr.left - 50, hr.top - 50, hr.left - 10, hr.top - 21}, {hr.left + 2, hr.top + 2}},
        // Larger than the area: aligned on its top and left.
        {{0, 0, 2999, 2999}, {hr.left + 2, hr.top + 2}},
    };
    // The second case is 40 pixels from left to right edge and sticks out by 30, so it moves left
    // from right - 10 to right - 40. Its size does not change.
    for (const Case& c : cases) {
        std::vector<XButtonInfo> items{button(400)};
        XToolBarInfo t = record(1000, XTB_FLOATING | XTB_SIDE_TOP, items);
        t.floating = c.floating;
        HWND bar = XToolBar_Create(host, &t);
        // Creation alone is not what is tested here: the layout run moves the bar into the area.
        // The record and the frame window must then agree.
        XResize_Resize();
        const RECT& f = XToolBar_Record(bar)->floating;
        EXPECT_EQ(f.left, c.expected.x);
        EXPECT_EQ(f.top, c.expected.y);
        EXPECT_EQ(f.right - f.left, c.floating.right - c.floating.left);
        RECT fr;
        GetWindowRect(GetParent(bar), &fr);
        EXPECT_EQ(fr.left, f.left);
        EXPECT_EQ(fr.top, f.top);
        XToolBar_DeleteAll();
    }
}

TEST_F(Toolbar, DamagedRecordsAreRefused)
{
    // Each record has a single defect: a count without items, a negative count, or flags that name
    // no side. Each is refused with a null window and one message box, and no bar is listed.
    std::vector<XButtonInfo> items{button(400)};
    XToolBarInfo noItems = record(1000, XTB_SIDE_TOP, items);
    noItems.items = nullptr;
    XToolBarInfo negative = record(1000, XTB_SIDE_TOP, items);
    negative.itemCount = -3;
    XToolBarInfo noSide = record(1000, 0, items);
    for (XToolBarInfo* t : {&noItems, &negative, &noSide})
        EXPECT_EQ(XToolBar_Create(host, t), nullptr);
    EXPECT_EQ(Headless_MessageBoxCount(), 3);
    EXPECT_EQ(XToolBar_GetInfo(nullptr), 0);
}

TEST_F(Toolbar, NewIdIsOneAboveTheHighestAndAtLeast1000)
{
    // Ids 5 and 998 would give 999, which is raised to the minimum of 1000. With 1000 and 1024 the
    // answer is 1025, so the gap between them is not filled.
    struct Case {
        std::vector<int> ids;
        int expected;
    } cases[] = {{{}, 1000}, {{5, 998}, 1000}, {{1000, 1024}, 1025}};
    for (const Case& c : cases) {
        for (int id : c.ids)
            ASSERT_TRUE(create(id, XTB_SIDE_TOP, {button(400)}));
        EXPECT_EQ(XToolBar_GetNewId(), c.expected);
        XToolBar_DeleteAll();
    }
}

TEST_F(Toolbar, StatesFollowThePlainCommandInEveryBar)
{
    HWND a = create(1000, XTB_SIDE_TOP, {button(400), button(401), combo(400, 80)});
    HWND b = create(1001, XTB_FLOATING | XTB_SIDE_TOP, {button(400)});
    XToolBarInfo* ta = XToolBar_Record(a);
    XToolBarInfo* tb = XToolBar_Record(b);
    // State bits: 1 is pressed, 2 is checked, 8 is disabled. Setting a state replaces everything
    // but the pressed bit, which belongs to the mouse: 1 | 2 set to 8 gives 1 | 8, and set to 0
    // then gives 1.
    ta->items[0].state = 1 | 2;
    XToolBar_ItemSetState(400, 8);
    EXPECT_EQ(ta->items[0].state, 1u | 8u);  // pressed kept, checked cleared
    EXPECT_EQ(tb->items[0].state, 8u);
    EXPECT_EQ(ta->items[1].state, 0u);
    // A combo box is a real window, so the disabled bit must also reach it through its enabled
    // state.
    EXPECT_FALSE(IsWindowEnabled(ta->items[2].combo));
    XToolBar_ItemSetState(400, 0);
    EXPECT_EQ(ta->items[0].state, 1u);
    EXPECT_TRUE(IsWindowEnabled(ta->items[2].combo));

    XToolBar_ButtonSetCheck(400, 1);
    EXPECT_EQ(tb->items[0].state, 2u);
    XToolBar_ButtonSetCheck(400, 0);
    EXPECT_EQ(tb->items[0].state, 0u);

    // The message form addresses an item by its plain command, not by its index: 2 | 8 is read
    // back as 10, and a command found on no item reads as 0.
    SendMessage(a, XTB_SETSTATE, 401, 2 | 8);
    EXPECT_EQ(SendMessage(a, XTB_GETSTATE, 401, 0), 10);
    EXPECT_EQ(SendMessage(a, XTB_GETSTATE, 777, 0), 0);
}

TEST_F(Toolbar, CommandUnderAPointFollowsTheButtonAndTheKeys)
{
    std::vector<XButtonInfo> items{button(400), separator(), button(401)};
    items[2].idShift = 402;
    items[2].idRight = 403;
    HWND bar = create(1000, XTB_SIDE_TOP, items);
    XResize_Resize();
    Headless_RunUntilIdle();
    // The separator is only 4 pixels wide, from x 38 to 41, so the point is taken 1 pixel in. The
    // usual 5 would land on the button after it.
    const POINT sep = itemPoint(bar, 1, 1, 5), btn = itemPoint(bar, 2);
    struct Case {
        POINT p;
        bool shift;
        int useModifiers;
        int expected;
    } cases[] = {
        {sep, false, 1, 0}, {btn, false, 1, 401}, {btn, true, 1, 402}, {btn, true, 0, 403}, {{0, btn.y}, false, 1, 0}};
    // The lookup gets no key argument, so Shift has to be down during the call. With useModifiers
    // 0 the keys are ignored and the right-button command 403 is returned.
    for (const Case& c : cases) {
        if (c.shift)
            Headless_KeyDown(VK_SHIFT);
        EXPECT_EQ(XToolBar_GetIdmByPosition(c.p.x, c.p.y, c.useModifiers), c.expected) << c.p.x << "," << c.p.y;
        if (c.shift)
            Headless_KeyUp(VK_SHIFT);
    }
}

TEST_F(Toolbar, LabelAndTooltipComeFromTheCommandRecord)
{
    // Each command record starts with its id, has a 60-byte name at offset 8 and a 60-byte label
    // at offset 68. Tooltips use the name.
    std::vector<unsigned char> funcs(2 * kFuncRecordSize, 0);
    const int ids[2] = {400, 401};
    for (int i = 0; i < 2; ++i) {
        std::memcpy(&funcs[i * kFuncRecordSize], &ids[i], 4);
        std::snprintf(reinterpret_cast<char*>(&funcs[i * kFuncRecordSize + 8]), 60, "Nom %d", ids[i]);
        std::snprintf(reinterpret_cast<char*>(&funcs[i * kFuncRecordSize + 68]), 60, "Libell\xE9 %d", ids[i]);
    }
    // A name that fills its field is cut there.
    std::memset(&funcs[kFuncRecordSize + 8], 'x', 60);
    // One binding per command, in the same order. Key 65 is the letter A and the modifier value 3
    // shows as Ctrl+Maj; the all-zero entry means that the command has no key.
    KeyBinding bindings[2] = {{65, 3, 0, 0, 0}, {0, 0, 0, 0, 0}};
    KeyBinding* table = bindings;
    ASSERT_EQ(XControl_SetStock(0, nullptr, 2, funcs.data(), nullptr, 0, nullptr, 0, nullptr, bitmap, 1, 1, &table), 1);
    XButtonInfo b = button(400);
    b.idRight = 401;
    // The second argument picks the command: 1 takes the plain one, 400, and 0 the right-button
    // one, 401. The name of 401 fills its field and comes back with 59 characters, leaving room
    // for the terminator.
    EXPECT_STREQ(XCustomize_GetLibelle(&b, 1), "Libell\xE9 400");
    EXPECT_STREQ(XCustomize_GetToolTip(&b, 1), "Nom 400");
    EXPECT_EQ(std::strlen(XCustomize_GetToolTip(&b, 0)), 59u);
    b.idPlain = 0;
    EXPECT_STREQ(XCustomize_GetToolTip(&b, 1), "");

    // Tooltip texts add the key binding when there is one.
    HWND bar = create(1000, XTB_SIDE_TOP, {button(400), button(401), button(0)});
    // A tooltip shows once the pointer rests on the bar: the commands are
    // those of the left button, whatever the last click on a bar was.
    XResize_Resize();
    Headless_RunUntilIdle();
    const POINT over = itemPoint(bar, 0);
    Headless_MouseMove(over.x, over.y);
    Headless_RunUntilIdle();
    // The tooltip window normally sends this request; the test sends it by hand. idFrom is the
    // item's index in the bar.
    NMTTDISPINFO info{};
    info.hdr.hwndFrom = XTooltip_Window();
    info.hdr.code = TTN_GETDISPINFO;
    // The middle entry is never read, since the loop visits items 0 and 2 only. Item 2 has command
    // 0 and must give an empty text, not a null pointer.
    const char* expected[] = {"Nom 400 (Ctrl+Maj+A)", nullptr, ""};
    for (UINT_PTR i : {0, 2}) {
        info.hdr.idFrom = i;
        SendMessage(bar, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_STREQ(info.lpszText, expected[i]);
    }
}

TEST_F(Toolbar, ShownTooltipsTellTheHostWhatTheyShow)
{
    HWND plain = create(1000, XTB_SIDE_TOP, {button(400)});
    HWND locked = create(1001, XTB_SIDE_TOP | XTB_LOCKED, {button(400)});
    EXPECT_TRUE(XToolBar_Record(locked)->flags & XTB_PILOT);
    struct Case {
        HWND bar;
        UINT_PTR tool;
        int code;
    } cases[] = {{plain, 1000, 108}, {plain, 0, 108}, {locked, 1001, 101}, {locked, 0, 108}};
    // A tool with the bar's own id stands for the bar as a whole, any other for an item. Only the
    // combination of a locked bar and its own id gives 101; the other three cases give 108.
    for (const Case& c : cases) {
        sent.clear();
        NMHDR hdr{XTooltip_Window(), c.tool, TTN_SHOW};
        SendMessage(c.bar, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&hdr));
        EXPECT_EQ(notified(c.code), 1) << c.tool;
    }
}

// ---- candidate sizes and placement -----------------------------------------------

TEST_F(Toolbar, LayoutsBreakAtTheSeparatorsGivingTheNarrowestRow)
{
    // The first two candidates are the single row and the single column, then comes one per number
    // of breaks. Five buttons and two separators are 5 * 24 + 2 * 4 = 128; borders and caption add
    // 17 along the row and 6 across, giving 145 x 30. Broken at the first separator, the wider row
    // is 3 * 24 + 4 = 76, so 93 wide and 24 + 4 + 24 + 6 = 58 high.
    struct Case {
        std::vector<XButtonInfo> items;
        std::vector<XLayout> expected;
    } cases[] = {
        // A B | C D | E: one break is best at the first separator; two make a column-like bar.
        {{button(1), button(2), separator(), button(3), button(4), separator(), button(5)},
         {{145, 30, 0}, {30, 145, 0}, {93, 58, 1}, {54, 97, 3}}},
        // A | B | C: both single breaks give 52; the smaller mask wins.
        {{button(1), separator(), button(2), separator(), button(3)},
         {{97, 30, 0}, {30, 97, 0}, {69, 58, 1}, {30, 97, 3}}},
        // A lone separator counts as a whole button.
        {{separator()}, {{41, 30, 0}, {41, 30, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<XButtonInfo> items = c.items;
        XToolBarInfo t = record(1000, XTB_FLOATING, items);
        XToolBar_ComputeLayouts(&t, 0);
        ASSERT_EQ(t.layoutCount, static_cast<int>(c.expected.size()));
        const auto* l = static_cast<const XLayout*>(t.layouts);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(l[i].width, c.expected[i].width) << i;
            EXPECT_EQ(l[i].height, c.expected[i].height) << i;
            EXPECT_EQ(l[i].lineBreaks, c.expected[i].lineBreaks) << i;
        }
        // With a second argument of 1 the broken layouts are left out and only the row and the
        // column remain.
        XToolBar_ComputeLayouts(&t, 1);
        EXPECT_EQ(t.layoutCount, 2);
        Skarnel_FreePtr(t.layouts);
    }
}

TEST_F(Toolbar, BoundedBreakSearchGivesTheMasksOfTheFullSearch)
{
    // Random bars of buttons, combos and separators, widths chosen so that
    // ties between masks are common: both searches must pick the same masks.
    Random_Seed(27);
    for (int round = 0; round < 300; ++round) {
        std::vector<XButtonInfo> items;
        const int count = 1 + Random_Int(24);
        int separators = 0;
        // A mask has one bit per separator, so stopping at 12 separators leaves at most 4096 masks
        // for the full search to try in each round.
        for (int i = 0; i < count && separators < 12; ++i) {
            const int kind = Random_Int(5);
            if (kind == 0) {
                items.push_back(separator());
                ++separators;
            } else {
                // Combo widths are multiples of a button's width, so different splits often have
                // equally wide rows and the tie rule is exercised.
                items.push_back(kind == 1 ? combo(1, 24 * (1 + Random_Int(3))) : button(1));
            }
        }
        // Without separators there is no break to search for and the result arrays would be empty.
        if (separators == 0)
            continue;
        XToolBarInfo t = record(1000, XTB_FLOATING, items);
        // One slot per number of breaks, slot k holding the best mask with k + 1 breaks. The width
        // starts at INT_MAX so that the first mask tried is always an improvement.
        std::vector<XLayout> full(static_cast<size_t>(separators), XLayout{INT_MAX, 0, 0});
        std::vector<XLayout> bounded = full;
        XToolBar_BreaksExhaustive(&t, separators, full.data());
        XToolBar_BreaksBounded(&t, separators, bounded.data());
        for (int k = 0; k < separators; ++k) {
            EXPECT_EQ(bounded[k].width, full[k].width) << "round " << round << ", " << k + 1 << " breaks";
            EXPECT_EQ(bounded[k].lineBreaks, full[k].lineBreaks) << "round " << round << ", " << k + 1 << " breaks";
        }
    }
}

TEST_F(Toolbar, ManySeparatorsBreakOnlyAtTheFirst31)
{
    // 40 buttons each after a separator: one layout per usable separator,
    // the narrowest split of k+1 rows and never a bit past 31.
    std::vector<XButtonInfo> items{button(1)};
    for (int i = 0; i < 40; ++i)
        items.push_back(separator()), items.push_back(button(1));
    XToolBarInfo t = record(1000, XTB_FLOATING, items);
    XToolBar_ComputeLayouts(&t, 0);
    // Masks use 31 bits, so the 40 separators give 31 broken layouts after the row and the column.
    // Entry 2 has one break and entry 32 has 31.
    ASSERT_EQ(t.layoutCount, 2 + 31);
    const auto* l = static_cast<const XLayout*>(t.layouts);
    // 31 breaks: 31 rows of one button, the last row holds the ten buttons left.
    EXPECT_EQ(l[32].lineBreaks, 0x7FFFFFFFu);
    // Ten buttons and the nine separators between them are 240 + 36 = 276, plus 6 of border: 282.
    EXPECT_EQ(l[32].width, 10 * 24 + 9 * 4 + 6);  // taller than wide: the caption goes on top
    // One break splits the 41 buttons 20 + 21 or 21 + 20: as wide, the smaller mask wins.
    EXPECT_EQ(l[2].lineBreaks, 1u << 19);
    // Bit 19 is the twentieth separator, with 20 buttons before it and 21 after. The longer row is
    // 504 + 80 = 584, plus 17: 601.
    EXPECT_EQ(l[2].width, 21 * 24 + 20 * 4 + 17);
    Skarnel_FreePtr(t.layouts);
}

TEST_F(Toolbar, ItemsArePlacedForTheBarsShape)
{
    // A lone separator fills a button cell.
    HWND lone = create(1000, XTB_SIDE_TOP, {separator()});
    EXPECT_EQ(XToolBar_Record(lone)->items[0].rect, (RECT{14, 3, 37, 26}));

    // A floating frame one button plus 6 in both directions lays out as a row.
    std::vector<XButtonInfo> two{button(1), button(2)};
    // The frame runs from 100 to 129 inclusive, so it is 30 pixels both ways and its shape does
    // not tell a row from a column. The second button at x 38, beside the first, shows that a row
    // is chosen.
    XToolBarInfo square = record(1001, XTB_FLOATING | XTB_SIDE_TOP, two);
    square.floating = {100, 100, 129, 129};
    HWND sq = XToolBar_Create(host, &square);
    EXPECT_EQ(XToolBar_Record(sq)->items[1].rect, (RECT{38, 3, 61, 26}));

    // Rows broken at the masked separator; the breaking one is left empty.
    std::vector<XButtonInfo> rows{button(1), separator(), button(2), separator(), button(3)};
    XToolBarInfo floating = record(1002, XTB_FLOATING | XTB_SIDE_TOP, rows);
    floating.floating = {100, 100, 168, 157};
    // Bit 1 names the second separator. The first row keeps its own separator at x 38 to 41, so
    // the next button starts at 42; the second row starts 24 + 4 pixels lower, at y 31.
    floating.lineBreaks = 2;
    HWND fl = XToolBar_Create(host, &floating);
    const XButtonInfo* it = XToolBar_Record(fl)->items;
    EXPECT_EQ(it[2].rect, (RECT{42, 3, 65, 26}));
    EXPECT_EQ(it[3].rect, (RECT{14, 31, 14, 54}));
    EXPECT_EQ(it[4].rect, (RECT{14, 31, 37, 54}));

    // Docked at the left, combo boxes are hidden and left out of the extent.
    HWND left = create(1003, XTB_SIDE_LEFT, {button(1), combo(2, 120)});
    XToolBarInfo* tl = XToolBar_Record(left);
    EXPECT_FALSE(IsWindowVisible(tl->items[1].combo));
    // Only the button counts: 3 + 24 + 3 across. Along the bar, the 14 pixels that precede the
    // items of a top bar are now above them, which gives the inclusive bottom of 40.
    EXPECT_EQ(XToolBar_GetExtent(tl).cx, 3 + 24 + 3);
    EXPECT_EQ(tl->docked, (RECT{0, 0, 29, 14 + 24 + 3 - 1}));
    // Docked at the top, the combo shows beside the button, one pixel lower.
    HWND top = create(1004, XTB_SIDE_TOP, {button(1), combo(2, 120)});
    const XButtonInfo& c = XToolBar_Record(top)->items[1];
    EXPECT_EQ(c.rect, (RECT{38, 4, 157, 26}));
    RECT cr;
    GetWindowRect(c.combo, &cr);
    // The window has the full 120 pixels, and the extent below is 14 + 24 + 120 + 3 = 161.
    EXPECT_EQ(cr.right - cr.left, 120);
    EXPECT_EQ(XToolBar_GetExtent(XToolBar_Record(top)).cx, 161);
}

// ---- clicks, timers, pop-ups --------------------------------------------------------

TEST_F(Toolbar, ClicksPostTheCommandForTheKeysOrBeep)
{
    std::vector<XButtonInfo> items{button(400)};
    items[0].idRight = 403;
    HWND bar = create(1000, XTB_SIDE_TOP, items);
    XResize_Resize();
    Headless_RunUntilIdle();
    const POINT p = itemPoint(bar, 0);
    // Mouse 0 is the left button and 1 the right. The high word of the command tells them apart, 8
    // for left and 16 for right. The item has no Shift command, so a Shift click sends nothing and
    // beeps.
    struct Case {
        int mouse;
        bool shift;
        std::vector<WPARAM> commands;
        int beeps;
    } cases[] = {{0, false, {MAKEWPARAM(400, 8)}, 0}, {0, true, {}, 1}, {1, false, {MAKEWPARAM(403, 16)}, 0}};
    for (const Case& c : cases) {
        sent.clear();
        Headless_AdvanceClock(1000);  // no double click
        // The counter runs on through the whole test, so each case compares against its value
        // beforehand.
        const int beeps = Headless_BeepCount();
        if (c.shift)
            Headless_KeyDown(VK_SHIFT);
        // Shift is released only after the queue has run dry, so it is still down whenever the
        // click is handled.
        Headless_Click(p.x, p.y, c.mouse);
        Headless_RunUntilIdle();
        if (c.shift)
            Headless_KeyUp(VK_SHIFT);
        EXPECT_EQ(commands(), c.commands) << c.mouse << c.shift;
        EXPECT_EQ(Headless_BeepCount() - beeps, c.beeps);
        // The host is told about the click even when no command follows: 106 for left, 107 for
        // right. The pressed bit must be clear again afterwards.
        EXPECT_EQ(notified(c.mouse ? 107 : 106), 1);
        EXPECT_EQ(XToolBar_Record(bar)->items[0].state, 0u);
    }
}

TEST_F(Toolbar, ComboBoxesReportToTheHostAndSendTheirRightCommand)
{
    std::vector<XButtonInfo> items{combo(420, 80), combo(430, 80)};
    items[0].idRight = 421;
    HWND bar = create(1000, XTB_SIDE_TOP, items);
    XResize_Resize();
    Headless_RunUntilIdle();
    const XButtonInfo* it = XToolBar_Record(bar)->items;
    for (WORD code : {CBN_SELCHANGE, CBN_DROPDOWN})
        SendMessage(bar, WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(it[0].combo));
    // The same code from a window that is not one of the bar's combo boxes is ignored, so both
    // counts below stay at one.
    SendMessage(bar, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(host));
    EXPECT_EQ(notified(109), 1);
    EXPECT_EQ(notified(110), 1);
    // The first combo box has right-button command 421 and sends it. The second has none, so it
    // beeps once instead; i is thus also the expected number of beeps.
    for (int i : {0, 1}) {
        sent.clear();
        const int beeps = Headless_BeepCount();
        RECT r;
        GetWindowRect(it[i].combo, &r);
        Headless_Click(r.left + 3, r.top + 3, 1);
        Headless_RunUntilIdle();
        EXPECT_EQ(notified(107), 1);
        EXPECT_EQ(commands(), i == 0 ? std::vector<WPARAM>{MAKEWPARAM(421, 16)} : std::vector<WPARAM>{});
        EXPECT_EQ(Headless_BeepCount() - beeps, i);
    }
}

// Runs when the message loop has nothing to do, by which time the menu is open and waiting for
// keys. The flag is set before the key presses so that they are made once, however often the hook
// is called.
void chooseFirstMenuEntry(void* done)
{
    if (*static_cast<bool*>(done))
        return;
    *static_cast<bool*>(done) = true;
    Headless_KeyPress(VK_DOWN);
    Headless_KeyPress(VK_RETURN);
}

TEST_F(Toolbar, RightPressOnTheBackgroundOffersTheToolbarsDialog)
{
    HWND bar = create(1000, XTB_SIDE_TOP, {button(400)});
    XResize_Resize();
    Headless_RunUntilIdle();
    // Items start at x 14, so x 5 is on the bar's background, over the grip.
    POINT grip{5, 10};
    ClientToScreen(bar, &grip);
    bool done = false;
    // The hook must be in place before the click, since the menu opens while that is being
    // handled. It is removed afterwards because it points to a local variable.
    Headless_SetIdleHook(chooseFirstMenuEntry, &done);
    Headless_Click(grip.x, grip.y, 1);
    Headless_RunUntilIdle();
    Headless_SetIdleHook(nullptr, nullptr);
    EXPECT_TRUE(done);
    EXPECT_EQ(commands(), (std::vector<WPARAM>{XCMD_TOOLBARS_DIALOG}));
}

TEST_F(Toolbar, HeldAutoRepeatButtonRepeatsUnlessChecked)
{
    HWND bar = create(1000, XTB_SIDE_TOP, {button(400, 2 | 64), button(401, 2 | 64)});
    XResize_Resize();
    Headless_RunUntilIdle();
    // Both buttons have the auto-repeat bit 64; this one is also checked, which must suppress the
    // repeats but not the command on release.
    XToolBar_Record(bar)->items[1].state = 2;
    for (int i : {0, 1}) {
        sent.clear();
        const POINT p = itemPoint(bar, i);
        Headless_MouseMove(p.x, p.y);
        Headless_MouseDown(0);
        // Stops just short of the first repeat at 300 ms. Another 710 ms reach 1000 ms, enough for
        // about 71 repeats at 10 ms each; the bounds leave some room for timer rounding.
        Headless_RunFor(290);
        EXPECT_EQ(commands().size(), 0u);
        Headless_RunFor(710);
        const size_t held = commands().size();
        Headless_MouseUp(0);
        Headless_RunUntilIdle();
        if (i == 0) {
            EXPECT_GE(held, 60u);  // at 300 ms, then every 10 ms
            EXPECT_LE(held, 72u);
            // Letting go sends one more command, as for an ordinary click.
            EXPECT_EQ(commands().size(), held + 1);
            EXPECT_EQ(commands().back(), MAKEWPARAM(400, 8));
        } else {
            EXPECT_EQ(held, 0u);
            EXPECT_EQ(commands().size(), 1u);
        }
    }
}

TEST_F(Toolbar, APressDraggedFarAwaySendsNothing)
{
    HWND bar = create(1000, XTB_SIDE_TOP, {button(400)});
    XResize_Resize();
    Headless_RunUntilIdle();
    // The limit is inclusive: 100 pixels away still sends the command, though the pointer is well
    // off the 24-pixel button, and 101 does not. Pressing on the corner pixel makes the distance
    // the same from the press and from the button's edge.
    for (int distance : {100, 101}) {
        sent.clear();
        const POINT p = itemPoint(bar, 0, 0, 0);
        Headless_MouseMove(p.x, p.y);
        Headless_MouseDown(0);
        Headless_RunUntilIdle();
        Headless_MouseMove(p.x + distance, p.y);
        Headless_RunUntilIdle();
        Headless_MouseUp(0);
        Headless_RunUntilIdle();
        EXPECT_EQ(commands().size(), distance == 100 ? 1u : 0u) << distance;
    }
}

TEST_F(Toolbar, HoveringAnOpenerOpensItsBarUpwardFromTheBottom)
{
    std::vector<XButtonInfo> items{button(400), button(0, 16)};
    // The opener has no command of its own; it names bar 1001 through attachedToolbar.
    items[1].attachedToolbar = 1001;
    items[1].image = 2;
    HWND source = create(1000, XTB_SIDE_BOTTOM, items);
    ASSERT_TRUE(create(1001, XTB_FLOATING | XTB_SIDE_TOP, {button(410), button(411), button(412)}));
    XToolBarInfo* hidden = XToolBar_Record(pCtrl->toolbars[1]);
    // The named bar is hidden but stays in the list at index 1. The pop-up is created from it as a
    // third bar, so the count goes to 3 and the pop-up is at index 2.
    hidden->visible = 0;
    XResize_Resize();
    Headless_RunUntilIdle();
    const POINT corner = itemPoint(source, 1, 0, 0);
    Headless_MouseMove(corner.x + 5, corner.y + 5);
    Headless_RunUntilIdle();
    ASSERT_EQ(XToolBar_GetInfo(nullptr), 3);
    HWND popup = pCtrl->toolbars[2];
    XToolBarInfo* t = XToolBar_Record(popup);
    EXPECT_EQ(t->flags & (XTB_POPUP | XTB_FLOATING), XTB_POPUP | XTB_FLOATING);
    // A column of three buttons whose last 30 pixels cover the opener.
    const int h = 3 * 24 + 6;
    // Here h is 78, so the top is 48 pixels above the opener's corner and the bottom 29 below it.
    // A bar docked at the bottom has no room underneath, so the column grows upward.
    EXPECT_EQ(t->floating, (RECT{corner.x, corner.y - h + 30, corner.x + 29, corner.y + 29}));
    EXPECT_EQ(notified(102), 1);

    // A click on one of its buttons sends the command and closes it.
    const POINT b = itemPoint(popup, 2);
    // The pointer goes onto the pop-up before the click, since leaving the bar closes it. After
    // the click the pop-up is gone, and t must no longer be used.
    Headless_MouseMove(b.x, b.y);
    Headless_RunUntilIdle();
    Headless_Click(b.x, b.y, 0);
    Headless_RunUntilIdle();
    EXPECT_EQ(commands(), (std::vector<WPARAM>{MAKEWPARAM(412, 8)}));
    EXPECT_EQ(XToolBar_GetInfo(nullptr), 2);
    EXPECT_EQ(notified(103), 1);

    // Leaving an opened bar closes it; an opener naming no bar does nothing.
    Headless_MouseMove(corner.x + 5, corner.y + 5);
    Headless_RunUntilIdle();
    ASSERT_EQ(XToolBar_GetInfo(nullptr), 3);
    Headless_MouseMove(corner.x + 5, corner.y + 200);
    Headless_RunUntilIdle();
    EXPECT_EQ(XToolBar_GetInfo(nullptr), 2);
    // No bar has the id 4321, so opening fails with 0 and no pop-up is made.
    XToolBar_Record(source)->items[1].attachedToolbar = 4321;
    EXPECT_EQ(XToolBar_OpenPopup(source, 1), 0);
}

}  // namespace
