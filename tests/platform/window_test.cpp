// Windows and the message loop on the headless backend.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/winsvc.h"

#include "tests/support/headless_fixture.h"

using vtest::MessageLog;

namespace {

// Ends the nested loop below. It is not WM_QUIT, so GetMessage returns it like other messages and
// the loop has to compare for it. It must stay clear of the small WM_USER offsets posted beside
// it.
constexpr UINT kEndLoop = 0xD29;

// Gives each test its own message log and helpers for the usual windows. The logging classes write
// into that log, so a test acts on a window and then reads what its window procedure received,
// normally after clearing the log of creation messages.
class WindowTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        vtest::registerLoggingClasses(&log);
    }
    // Tests count on the position 100, 100 and the size 400 by 300 given here when they check
    // rectangles. The default style is visible, so creating the window also shows it.
    HWND makeTop(const char* cls = "VTestWindow", DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE)
    {
        return CreateWindowEx(0, cls, "top", style, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
    }
    // For a WS_CHILD window the menu parameter carries the control id. It goes through uintptr_t
    // because an int is narrower than a pointer on 64-bit systems. Position and size are relative
    // to the parent's client area.
    HWND makeChild(HWND parent, int x, int y, int w, int h, int id, const char* cls = "VTestWindow", DWORD extra = 0)
    {
        return CreateWindowEx(0, cls, "", WS_CHILD | WS_VISIBLE | extra, x, y, w, h, parent,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    }
    MessageLog log;
};

TEST_F(WindowTest, CreationAndDestructionSendTheClassicSequence)
{
    HWND top = makeTop();
    ASSERT_TRUE(top);
    std::vector<UINT> seen = log.messages(top);
    // Gives the index of the first such message, or seen.size() when there is none. A missing
    // message on the left of a comparison therefore fails it, and the last check against
    // seen.size() proves that WM_SHOWWINDOW arrived.
    auto pos = [&](UINT m) { return std::find(seen.begin(), seen.end(), m) - seen.begin(); };
    EXPECT_LT(pos(WM_NCCREATE), pos(WM_CREATE));
    EXPECT_LT(pos(WM_CREATE), pos(WM_SIZE));
    EXPECT_LT(pos(WM_SIZE), pos(WM_MOVE));
    EXPECT_LT(pos(WM_MOVE), pos(WM_SHOWWINDOW));
    EXPECT_LT(pos(WM_SHOWWINDOW), static_cast<long>(seen.size()));

    log.clear();
    DestroyWindow(top);
    // The handle is dead by now, but the log still holds its entries under the old value.
    seen = log.messages(top);
    ASSERT_GE(seen.size(), 2u);
    // WM_NCDESTROY must be the very last message, with WM_DESTROY right before it, because
    // programs free their per-window data there.
    EXPECT_EQ(seen[seen.size() - 2], WM_DESTROY);
    EXPECT_EQ(seen.back(), WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowTest, DestroyingAParentDestroysChildrenAndOwnedPopups)
{
    HWND top = makeTop();
    HWND child = makeChild(top, 0, 0, 10, 10, 1);
    HWND grandchild = makeChild(child, 0, 0, 5, 5, 2);
    // With WS_POPUP the parent argument names an owner, not a parent: the popup is no child of
    // top, yet must die with it.
    HWND owned =
        CreateWindowEx(0, "VTestWindow", "popup", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, top, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owned);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    log.clear();
    DestroyWindow(top);
    for (HWND h : {top, child, grandchild, owned})
        EXPECT_FALSE(IsWindow(h));
    // WM_DESTROY goes parent first, WM_NCDESTROY children first.
    std::vector<MessageLog::Entry> destroys;
    for (auto& e : log.entries)
        if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY)
            destroys.push_back(e);
    // Position of one message to one window among the destroy messages. A pair that is absent
    // gives destroys.size(), which is less than nothing, so its comparison fails when it stands on
    // the left.
    auto index = [&](HWND h, UINT m) {
        return std::find_if(destroys.begin(), destroys.end(), [&](auto& e) { return e.hwnd == h && e.msg == m; }) -
               destroys.begin();
    };
    // The owned popup is completely gone before its owner hears of its own destruction. Only then
    // does the walk down through the children start.
    EXPECT_LT(index(owned, WM_NCDESTROY), index(top, WM_DESTROY));
    EXPECT_LT(index(top, WM_DESTROY), index(child, WM_DESTROY));
    EXPECT_LT(index(child, WM_DESTROY), index(grandchild, WM_DESTROY));
    EXPECT_LT(index(grandchild, WM_NCDESTROY), index(child, WM_NCDESTROY));
    EXPECT_LT(index(child, WM_NCDESTROY), index(top, WM_NCDESTROY));
}

TEST_F(WindowTest, PostedMessagesKeepTheirOrderAndSentOnesReturnAtOnce)
{
    HWND top = makeTop();
    // Handles what creation left in the queue, so that the log cleared next holds only this test's
    // messages.
    Headless_RunUntilIdle();
    log.clear();
    for (UINT i = 0; i < 5; ++i)
        PostMessage(top, WM_USER + i, i, 0);
    EXPECT_EQ(log.count(WM_USER), 0u);  // nothing delivered before the loop runs
    // Static because the replacement procedure below is a plain function pointer and can capture
    // nothing.
    static LRESULT answer = 0;
    WNDPROC old = reinterpret_cast<WNDPROC>(GetWindowLongPtr(top, GWLP_WNDPROC));
    static WNDPROC original;
    original = old;
    // The unary plus turns the lambda into a function pointer, which can then be cast to LONG_PTR.
    // The old procedure is already stored in original, so a message arriving right after the swap
    // finds it.
    SetWindowLongPtr(top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                         if (m == WM_USER + 100)
                             return answer = 42;
                         // All other messages still go to the logging procedure; without this the
                         // five posted ones would not show up in the log.
                         return CallWindowProc(original, h, m, w, l);
                     }));
    // The answer comes straight back from the procedure while the five posted messages still wait:
    // sending does not go through the queue.
    EXPECT_EQ(SendMessage(top, WM_USER + 100, 0, 0), 42);
    Headless_RunUntilIdle();
    std::vector<WPARAM> order;
    for (auto& e : log.entries)
        if (e.msg >= WM_USER && e.msg < WM_USER + 5)
            order.push_back(e.wParam);
    // Each message was posted with its loop index as wParam, so the order of delivery can be read
    // from these values.
    EXPECT_EQ(order, (std::vector<WPARAM>{0, 1, 2, 3, 4}));
}

TEST_F(WindowTest, NestedLoopReceivesPostedMessagesAndEndsOnItsPrivateMessage)
{
    // Static so that the captureless window procedure can reach it, hence cleared by hand.
    static std::vector<UINT> inner;
    inner.clear();
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "VTestNested";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // Sending this message starts a loop inside the window procedure. SendMessage returns only
        // when that loop ends, and its result is the value returned here.
        if (m == WM_USER + 1) {
            // The program's own loop, as a picker runs it.
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) {
                // Tested before recording and dispatching, so the end message does not appear in
                // inner. Its wParam, 37, becomes the result of the SendMessage that started the
                // loop.
                if (msg.message == kEndLoop)
                    return msg.wParam;
                inner.push_back(msg.message);
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            // Reached only if GetMessage returns 0, that is on WM_QUIT. The value -1 would then
            // fail the check for 37.
            return -1;
        }
        return DefWindowProc(h, m, w, l);
    };
    RegisterClassEx(&wc);
    HWND top = CreateWindowEx(0, "VTestNested", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PostMessage(top, WM_USER + 2, 0, 0);
    PostMessage(top, WM_USER + 3, 0, 0);
    PostMessage(top, kEndLoop, 37, 0);
    // Posted behind the end message, so the nested loop must leave it for whoever reads the queue
    // next.
    PostMessage(top, WM_USER + 4, 0, 0);
    EXPECT_EQ(SendMessage(top, WM_USER + 1, 0, 0), 37);
    EXPECT_EQ(inner, (std::vector<UINT>{WM_USER + 2, WM_USER + 3}));
    // Ending the nested loop must not throw away what is still queued: WM_USER + 4 is the next
    // message out.
    MSG rest;
    ASSERT_TRUE(PeekMessage(&rest, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(rest.message, WM_USER + 4u);
}

TEST_F(WindowTest, PeekMessageWithARangeLeavesTheRestQueued)
{
    HWND top = makeTop();
    Headless_RunUntilIdle();
    PostMessage(top, WM_USER + 1, 0, 0);
    PostMessage(top, WM_COMMAND, 572, 0);
    PostMessage(top, WM_USER + 2, 0, 0);
    MSG m;
    // The filter reaches past the older WM_USER + 1 and takes WM_COMMAND from the middle of the
    // queue.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(m.wParam, 572u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    // PM_NOREMOVE only shows the message, so the next call gets WM_USER + 1 again and the one
    // after it WM_USER + 2.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
}

// The queue reuses its storage: takes from the front and from the middle,
// a character put ahead of everything and growth while the oldest message
// sits anywhere in the storage must all keep the order.
TEST_F(WindowTest, AQueueThatWrapsAndGrowsKeepsItsOrder)
{
    HWND top = makeTop();
    Headless_RunUntilIdle();
    std::vector<WPARAM> expected;
    WPARAM next = 0;
    MSG m;
    // Each round posts 23 messages and takes 8, so the backlog grows from 15 to 30 to 45 while its
    // front keeps moving. The peaks are 23, 38 and 53 messages.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 11; ++i)
            PostMessage(top, WM_USER, next++, 0);
        PostMessage(top, WM_COMMAND, 1000 + round, 0);
        for (int i = 0; i < 11; ++i)
            PostMessage(top, WM_USER, next++, 0);
        // This one lies behind at least eleven older messages, so taking it closes a gap in the
        // middle.
        ASSERT_TRUE(PeekMessage(&m, nullptr, WM_COMMAND, WM_COMMAND, PM_REMOVE));
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(1000 + round));
        for (int i = 0; i < 7; ++i) {
            ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE));
            expected.push_back(m.wParam);
        }
    }
    // A key press built by hand, which was never in the queue. TranslateMessage queues the
    // character for it, and that must come out before the 45 messages already waiting.
    MSG key{};
    key.hwnd = top;
    key.message = WM_KEYDOWN;
    key.wParam = 'Q';
    ASSERT_TRUE(TranslateMessage(&key));
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_CHAR));
    while (PeekMessage(&m, nullptr, WM_USER, WM_USER, PM_REMOVE))
        expected.push_back(m.wParam);
    // Three rounds of 22 numbers make next 66. The 21 taken in the rounds and the 45 drained above
    // must together read 0 to 65, with nothing lost, doubled or swapped.
    std::vector<WPARAM> all(next);
    for (WPARAM i = 0; i < next; ++i)
        all[i] = i;
    EXPECT_EQ(expected, all);
}

TEST_F(WindowTest, TwoInvalidationsGiveOnePaintOfTheirUnion)
{
    static RECT painted;
    static int paints = 0;
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "VTestPaint";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_PAINT) {
            PAINTSTRUCT ps;
            // BeginPaint hands over the invalid area in rcPaint and marks it valid. Without that
            // the window would go on asking to be painted.
            BeginPaint(h, &ps);
            painted = ps.rcPaint;
            ++paints;
            EndPaint(h, &ps);
            return 0;
        }
        return DefWindowProc(h, m, w, l);
    };
    RegisterClassEx(&wc);
    HWND top =
        CreateWindowEx(0, "VTestPaint", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    Headless_RunUntilIdle();
    // Showing the window caused a first paint of its own, which must not count.
    paints = 0;
    // The union runs from the smallest left and top to the largest right and bottom: (10, 10) to
    // (60, 70). It includes points that lie in neither rectangle.
    RECT a{10, 10, 20, 20}, b{50, 40, 60, 70};
    InvalidateRect(top, &a, FALSE);
    InvalidateRect(top, &b, FALSE);
    Headless_RunUntilIdle();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.top, 10);
    EXPECT_EQ(painted.right, 60);
    EXPECT_EQ(painted.bottom, 70);
    RECT none;
    // The paint validated everything, so no update area is left.
    EXPECT_FALSE(GetUpdateRect(top, &none, FALSE));
}

TEST_F(WindowTest, PaintAndTimerWaitUntilNothingElseIsQueued)
{
    HWND top = makeTop();
    Headless_RunUntilIdle();
    SetTimer(top, 1, 10, nullptr);
    // The timer is due after 10 ms, so at 20 it is already ripe when the first GetMessage runs. It
    // comes last because of its rank, not because it is late.
    Headless_AdvanceClock(20);
    InvalidateRect(top, nullptr, FALSE);
    PostMessage(top, WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER);
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_PAINT);
    // The window has to handle its paint before the next GetMessage, or WM_PAINT would still be
    // due and stay ahead of the timer.
    DispatchMessage(&m);
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_TIMER);
}

TEST_F(WindowTest, TimerFiresOnTheTestClockAndStopsWhenKilled)
{
    HWND top = makeTop();
    Headless_RunUntilIdle();
    log.clear();
    // Set before the timer starts, so that its due times are the round numbers 300, 600 and 900.
    Headless_SetClock(0);
    SetTimer(top, 7, 300, nullptr);
    std::vector<DWORD> fired;
    for (int i = 0; i < 3; ++i) {
        MSG m;
        // Other messages may come first, so they are dispatched until a timer message appears.
        // Nothing in this loop advances the clock: GetMessage itself must move it on to the next
        // due time when the queue is empty.
        do {
            ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
            DispatchMessage(&m);
        } while (m.message != WM_TIMER);
        EXPECT_EQ(m.wParam, 7u);
        fired.push_back(GetTickCount());
    }
    EXPECT_EQ(fired, (std::vector<DWORD>{300, 600, 900}));
    KillTimer(top, 7);
    // Two seconds would hold six more periods of 300 ms, from 1200 to 2700, so a timer that is
    // still alive would raise the count above three.
    Headless_RunFor(2000);
    EXPECT_EQ(log.count(WM_TIMER, top), 3u);
}

TEST_F(WindowTest, CaptureTakesPressesOutsideTheWindowAndReleaseNotifies)
{
    HWND top = makeTop();
    HWND child = makeChild(top, 10, 10, 50, 50, 5);
    Headless_RunUntilIdle();
    SetCapture(child);
    log.clear();
    Headless_Click(1000, 900, 0);  // far outside everything
    Headless_RunUntilIdle();
    EXPECT_EQ(log.count(WM_LBUTTONDOWN, child), 1u);
    EXPECT_EQ(log.count(WM_LBUTTONUP, child), 1u);
    ReleaseCapture();
    // Checked without running the loop: the notice is sent inside ReleaseCapture, not posted.
    EXPECT_EQ(log.count(WM_CAPTURECHANGED, child), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTest, DoubleClicksOnlyForClassesThatAskForThem)
{
    HWND top = makeTop();
    HWND plain = makeChild(top, 0, 0, 100, 100, 1);
    HWND dbl = makeChild(top, 150, 0, 100, 100, 2, "VTestDblClk");
    Headless_RunUntilIdle();
    // Both points are in top's client area: p lies in the plain child (0 to 99), q in the other
    // one (150 to 249). Clicks need screen coordinates, hence the conversion.
    POINT p{10, 10}, q{160, 10};
    ClientToScreen(top, &p);
    ClientToScreen(top, &q);
    log.clear();
    // Two clicks on one spot, 100 ms apart. The second press arrives as WM_LBUTTONDBLCLK in place
    // of WM_LBUTTONDOWN, so the asking class sees one of each and the plain class two ordinary
    // presses.
    for (POINT at : {q, q}) {
        Headless_Click(at.x, at.y, 0);
        Headless_AdvanceClock(100);
    }
    for (POINT at : {p, p}) {
        Headless_Click(at.x, at.y, 0);
        Headless_AdvanceClock(100);
    }
    Headless_RunUntilIdle();
    EXPECT_EQ(log.count(WM_LBUTTONDOWN, dbl), 1u);
    EXPECT_EQ(log.count(WM_LBUTTONDBLCLK, dbl), 1u);
    EXPECT_EQ(log.count(WM_LBUTTONDOWN, plain), 2u);
    EXPECT_EQ(log.count(WM_LBUTTONDBLCLK, plain), 0u);
    // Past the double-click time a second click is a plain press again.
    log.clear();
    Headless_Click(q.x, q.y, 0);
    Headless_AdvanceClock(600);
    Headless_Click(q.x, q.y, 0);
    Headless_RunUntilIdle();
    EXPECT_EQ(log.count(WM_LBUTTONDOWN, dbl), 2u);
}

TEST_F(WindowTest, MouseMessagesCarryClientCoordinatesOfTheWindowUnderThePointer)
{
    HWND top = makeTop();
    HWND child = makeChild(top, 30, 40, 100, 100, 3);
    Headless_RunUntilIdle();
    // The child starts at (30, 40) and has no border, so this point is (5, 7) in its own client
    // area.
    POINT p{35, 47};
    ClientToScreen(top, &p);
    log.clear();
    // The last argument selects the button: 1 is the right one, where the other tests pass 0 for
    // the left.
    Headless_Click(p.x, p.y, 1);
    Headless_RunUntilIdle();
    ASSERT_EQ(log.count(WM_RBUTTONDOWN, child), 1u);
    for (auto& e : log.entries)
        if (e.msg == WM_RBUTTONDOWN) {
            EXPECT_EQ(GET_X_LPARAM(e.lParam), 5);
            EXPECT_EQ(GET_Y_LPARAM(e.lParam), 7);
            // The button being pressed is already counted as down in its own message.
            EXPECT_TRUE(e.wParam & MK_RBUTTON);
        }
    EXPECT_GE(log.count(WM_SETCURSOR, child), 1u);
}

// A group box and a static let clicks through (HTTRANSPARENT): to the
// controls below them in the Z order, to their own children, else to the
// parent. A dialog puts each control below the ones before it, so a group
// box written before its buttons covers them.
TEST_F(WindowTest, ClicksPassThroughGroupBoxesAndStaticsToWhatLiesBelow)
{
    HWND top = makeTop();
    // Created before the group box, so the group box lies above it and would take the click if it
    // did not let it through.
    HWND button = makeChild(top, 20, 20, 60, 20, 5);
    HWND group = CreateWindowEx(0, "BUTTON", "Touche", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 5, 200, 60, top,
                                reinterpret_cast<HMENU>(6), nullptr, nullptr);
    HWND frame = CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 80, 200, 60, top,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
    // A child of the frame, not of top. In top's client area it covers 15 to 64 across and 85 to
    // 104 down.
    HWND inner = makeChild(frame, 5, 5, 50, 20, 8);
    ASSERT_TRUE(group && frame && inner);
    Headless_RunUntilIdle();
    // In order: on the button under the group box, on the frame's own child, on the bare group
    // box, and on the bare frame. The last two have nothing else below them and fall to the
    // parent.
    const struct {
        POINT at;  // in the top window's client area
        HWND taker;
    } cases[] = {{{30, 30}, button}, {{20, 90}, inner}, {{150, 50}, top}, {{150, 120}, top}};
    for (const auto& c : cases) {
        POINT p = c.at;
        ClientToScreen(top, &p);
        log.clear();
        Headless_Click(p.x, p.y, 0);
        Headless_RunUntilIdle();
        EXPECT_EQ(log.count(WM_LBUTTONDOWN, c.taker), 1u) << c.at.x << "," << c.at.y;
        // Counted over all windows: the press reaches the taker and nobody else, the group box and
        // the frame included.
        EXPECT_EQ(log.count(WM_LBUTTONDOWN), 1u) << c.at.x << "," << c.at.y;
    }
}

TEST_F(WindowTest, SubclassSeesEveryMessageFirstAndReachesTheOriginal)
{
    HWND top = makeTop();
    static WNDPROC original;
    static std::vector<UINT> seen;
    seen.clear();
    // SetWindowLongPtr returns the procedure it replaces, which the new one calls so that the
    // class still logs every message.
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        top, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            seen.push_back(m);
            return CallWindowProc(original, h, m, w, l);
        })));
    log.clear();
    SendMessage(top, WM_USER + 9, 0, 0);
    PostMessage(top, WM_USER + 10, 0, 0);
    // SWP_NOMOVE makes it ignore the zero position. The size really changes, from 400 by 300 to
    // 300 by 200, so one WM_SIZE is due.
    SetWindowPos(top, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    Headless_RunUntilIdle();
    // Both lists start empty at the same point, so equality means that sent, posted and system
    // messages passed through the subclass in the same order, none going round it.
    EXPECT_EQ(seen, log.messages(top));
    EXPECT_EQ(log.count(WM_SIZE, top), 1u);
}

TEST_F(WindowTest, KeysReachTheFocusWindowAndKeyStateFollowsThem)
{
    HWND top = makeTop();
    HWND edit = makeChild(top, 0, 0, 50, 20, 8);
    Headless_RunUntilIdle();
    SetFocus(edit);
    EXPECT_EQ(GetFocus(), edit);
    log.clear();
    // Shift stays down while A is pressed; that is what makes the character upper case.
    Headless_KeyDown(VK_SHIFT);
    Headless_KeyDown('A');
    Headless_RunUntilIdle();
    // The high bit of the state means that the key is down.
    EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
    EXPECT_TRUE(GetKeyState('A') & 0x8000);
    EXPECT_EQ(log.count(WM_KEYDOWN, edit), 2u);
    // TranslateMessage made an upper-case character of the shifted key.
    bool sawChar = false;
    for (auto& e : log.entries)
        if (e.msg == WM_CHAR && e.hwnd == edit)
            sawChar = e.wParam == 'A';
    EXPECT_TRUE(sawChar);
    Headless_KeyUp('A');
    Headless_KeyUp(VK_SHIFT);
    Headless_RunUntilIdle();
    // The state changes back once the loop has handled the releases.
    EXPECT_FALSE(GetKeyState('A') & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
}

TEST_F(WindowTest, TypedTextBecomesCharactersInOrder)
{
    HWND top = makeTop();
    Headless_RunUntilIdle();
    SetFocus(top);
    log.clear();
    // The last byte is é in Windows-1252. It must arrive as one WM_CHAR with that byte value, not
    // as the two bytes of UTF-8.
    Headless_TypeText("a1,\xE9");
    Headless_RunUntilIdle();
    std::string text;
    for (auto& e : log.entries)
        if (e.msg == WM_CHAR)
            text += static_cast<char>(e.wParam);
    EXPECT_EQ(text, "a1,\xE9");
}

TEST_F(WindowTest, GeometryFollowsTheFrameAndParents)
{
    HWND top = makeTop("VTestWindow", WS_POPUP | WS_BORDER | WS_VISIBLE);
    HWND child = makeChild(top, 20, 30, 40, 50, 4, "VTestWindow", WS_BORDER);
    RECT wr, cr;
    GetWindowRect(child, &wr);
    // Parent position 100, plus its border of 1, plus the child's offset 20: child offsets count
    // from inside the parent's frame.
    EXPECT_EQ(wr.left, 100 + 1 + 20);
    EXPECT_EQ(wr.top, 100 + 1 + 30);
    GetClientRect(child, &cr);
    // The child's own border takes one pixel on each side: 40 - 2 = 38 and 50 - 2 = 48.
    EXPECT_EQ(cr.right, 38);
    EXPECT_EQ(cr.bottom, 48);
    POINT p{0, 0};
    MapWindowPoints(child, top, &p, 1);
    // The child's client area starts inside its border, so its origin is (20 + 1, 30 + 1) in the
    // parent's client area.
    EXPECT_EQ(p.x, 21);
    EXPECT_EQ(p.y, 31);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetDlgItem(top, 4), child);
    EXPECT_EQ(GetDlgCtrlID(child), 4);
    char name[32];
    GetClassName(child, name, sizeof name);
    EXPECT_STREQ(name, "VTestWindow");
    SetWindowText(top, "Calque \xE9");
    char text[32];
    // Six letters, a blank and the é, one byte each, make 8. The closing zero is not counted.
    EXPECT_EQ(GetWindowText(top, text, sizeof text), 8);
    EXPECT_STREQ(text, "Calque \xE9");
}

TEST_F(WindowTest, StyleChangesAtRunTimeChangeTheClientArea)
{
    HWND top = makeTop("VTestWindow", WS_POPUP | WS_VISIBLE);
    RECT cr;
    GetClientRect(top, &cr);
    EXPECT_EQ(cr.right, 400);
    SetWindowLongPtr(top, GWL_STYLE, GetWindowLongPtr(top, GWL_STYLE) | WS_THICKFRAME);
    // SWP_FRAMECHANGED has the frame worked out again for the new style. The other flags make the
    // zero position and size have no effect, so only the client area shrinks.
    SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    GetClientRect(top, &cr);
    EXPECT_EQ(cr.right, 400 - 2 * GetSystemMetrics(SM_CXFRAME));
}

TEST_F(WindowTest, MaximiseFillsTheWorkAreaAndRestoreComesBack)
{
    HWND top = makeTop();
    ShowWindow(top, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(top));
    RECT wr;
    GetWindowRect(top, &wr);
    EXPECT_EQ(wr.right - wr.left, GetSystemMetrics(SM_CXSCREEN));
    ShowWindow(top, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(top));
    // Maximising must not overwrite the normal rectangle, because restoring brings back the old
    // left edge and width from it.
    GetWindowRect(top, &wr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.right - wr.left, 400);
}

TEST_F(WindowTest, SetParentMovesAWindowBetweenChildAndTopLevel)
{
    HWND top = makeTop();
    HWND child = makeChild(top, 0, 0, 50, 50, 1);
    // The return value is the former parent. A null parent makes the child a top-level window.
    EXPECT_EQ(SetParent(child, nullptr), top);
    // SetParent is followed by the style change, as Win32 asks of the caller: WS_CHILD goes and
    // WS_POPUP comes, while the visible bit stays as it was.
    SetWindowLongPtr(child, GWL_STYLE, (GetWindowLongPtr(child, GWL_STYLE) & ~WS_CHILD) | WS_POPUP);
    EXPECT_EQ(GetParent(child), nullptr);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(SetParent(top, child), nullptr);  // a window can't go under itself... top is not under child
    EXPECT_EQ(GetParent(top), nullptr);
}

TEST_F(WindowTest, NewChildrenGoOnTopAndShowingKeepsTheOrder)
{
    HWND top = makeTop();
    // Created first and without WS_VISIBLE, so it is at the bottom of the order when it is shown
    // later.
    HWND hidden = CreateWindowEx(0, "VTestWindow", "", WS_CHILD, 40, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND first = makeChild(top, 0, 0, 10, 10, 1);
    HWND second = makeChild(top, 20, 0, 10, 10, 2);
    // Showing must not raise the window. From top to bottom the order stays second, first, hidden.
    ShowWindow(hidden, SW_SHOW);
    EXPECT_EQ(GetWindow(top, GW_CHILD), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), hidden);
}

TEST_F(WindowTest, HandlesOfDeadWindowsFailQuietly)
{
    HWND top = makeTop();
    DestroyWindow(top);
    // The handle is stale, not null: it named a real window a moment ago. Each call has to report
    // failure through its return value.
    RECT r;
    EXPECT_FALSE(GetWindowRect(top, &r));
    EXPECT_FALSE(PostMessage(top, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(top, WM_USER, 0, 0), 0);
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_EQ(SetFocus(top), nullptr);
    EXPECT_EQ(SetTimer(top, 1, 100, nullptr), 0u);
}

TEST_F(WindowTest, PostedMessagesComeBeforeWaitingInput)
{
    HWND top = makeTop();
    // By the Win32 rule PeekMessage does not take away a WM_PAINT whose area is still invalid, so
    // painting is finished here, before the loop that peeks until nothing is left.
    Headless_RunUntilIdle();
    Headless_MouseMove(150, 150);
    Headless_MouseDown(0);
    // Posted after the mouse input but delivered before it, since posted messages rank higher. The
    // two input messages keep their own order.
    PostMessage(top, WM_USER + 9, 0, 0);
    std::vector<UINT> order;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        if (m.message == WM_USER + 9 || m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONDOWN)
            order.push_back(m.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 9, WM_MOUSEMOVE, WM_LBUTTONDOWN}));
    Headless_MouseUp(0);
}

TEST_F(WindowTest, DestroyingTheFocusOrAnActiveWindowKillsFocusAndDeactivatesFirst)
{
    // Stands by to receive the activation when top dies.
    HWND other = makeTop();
    HWND top = makeTop();
    HWND child = makeChild(top, 0, 0, 10, 10, 1);
    HWND grandchild = makeChild(child, 0, 0, 5, 5, 2);
    SetActiveWindow(top);
    SetFocus(grandchild);
    // True when the window got the first message, and got it ahead of the other one.
    auto before = [&](HWND h, UINT first, UINT then) {
        std::vector<UINT> seen = log.messages(h);
        auto a = std::find(seen.begin(), seen.end(), first), b = std::find(seen.begin(), seen.end(), then);
        return a != seen.end() && a < b;
    };
    // A dying ancestor of the focus: the focus goes to its parent first.
    log.clear();
    // The focus sits one level below the dying window. It moves to that window's parent, top, and
    // the grandchild is told before it is destroyed.
    DestroyWindow(child);
    EXPECT_TRUE(before(grandchild, WM_KILLFOCUS, WM_DESTROY));
    EXPECT_EQ(GetFocus(), top);
    // A dying active window is told it loses the activation, and the focus.
    log.clear();
    DestroyWindow(top);
    EXPECT_TRUE(before(top, WM_KILLFOCUS, WM_DESTROY));
    std::vector<MessageLog::Entry> activations;
    for (auto& e : log.entries)
        if (e.hwnd == top && e.msg == WM_ACTIVATE)
            activations.push_back(e);
    // Exactly one WM_ACTIVATE, and it takes the activation away: a dying window must not be
    // activated again on its way out.
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(LOWORD(activations[0].wParam), WA_INACTIVE);
    EXPECT_EQ(GetActiveWindow(), other);
}

// Without a window manager the display gives the keys to whichever window it
// is told: that must follow the activation, past windows shown without it
// and back to the owner when a dialog closes.
TEST_F(WindowTest, TheKeyboardFollowsTheActivationBackToTheOwner)
{
    HWND top = makeTop();
    Headless_RunUntilIdle();
    EXPECT_EQ(Headless_KeyboardWindow(), top);
    // Created hidden, so that ShowWindow alone decides whether showing it also activates it.
    HWND bar = CreateWindowEx(WS_EX_TOOLWINDOW, "VTestWindow", "bar", WS_POPUP, 10, 10, 50, 50, top, nullptr, nullptr,
                              nullptr);
    ShowWindow(bar, SW_SHOWNOACTIVATE);
    EXPECT_EQ(Headless_KeyboardWindow(), top);
    // An active floating bar leaves the system's keyboard with its owner.
    SetActiveWindow(bar);
    EXPECT_EQ(GetActiveWindow(), bar);
    // Here the two differ on purpose: the bar is the active window, but the display still sends
    // the keys to the window that owns it.
    EXPECT_EQ(Headless_KeyboardWindow(), top);
    SetActiveWindow(top);
    HWND dialog = CreateWindowEx(0, "VTestWindow", "dialog", WS_POPUP | WS_CAPTION, 50, 50, 200, 100, top, nullptr,
                                 nullptr, nullptr);
    ShowWindow(dialog, SW_SHOW);
    // Unlike the tool window, an ordinary owned dialog takes the keyboard when it is shown.
    // Destroying it gives both keyboard and activation back to top.
    EXPECT_EQ(Headless_KeyboardWindow(), dialog);
    DestroyWindow(dialog);
    EXPECT_EQ(Headless_KeyboardWindow(), top);
    EXPECT_EQ(GetActiveWindow(), top);
}

// A window manager activating the main window while a modal dialog blocks it
// (a click on its frame, a task bar) activates the dialog instead.
TEST_F(WindowTest, TheSystemActivatingABlockedOwnerActivatesItsModalDialog)
{
    HWND top = makeTop();
    HWND dialog = CreateWindowEx(0, "VTestWindow", "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50, 200, 100, top,
                                 nullptr, nullptr, nullptr);
    HWND other = makeTop();
    // Disabling the owner is what makes the dialog modal; the dialog itself stays enabled.
    EnableWindow(top, FALSE);
    // Moves the activation elsewhere first, so the dialog has to gain it through the system's
    // request below.
    SetActiveWindow(other);
    Headless_SystemActivate(top);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(Headless_KeyboardWindow(), dialog);
    // The owner is enabled before the dialog goes, the usual order for modal dialogs, so that it
    // can take the activation again. The same request then reaches top itself.
    EnableWindow(top, TRUE);
    DestroyWindow(dialog);
    Headless_SystemActivate(top);
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(Headless_KeyboardWindow(), top);
}

TEST_F(WindowTest, GetParentGivesTheParentOfAChildAndTheOwnerOfAPopupOnly)
{
    HWND owner = makeTop();
    struct Case {
        DWORD style;
        bool hasParent;
    } cases[] = {{WS_CHILD, true}, {WS_POPUP, true}, {WS_OVERLAPPEDWINDOW, false}};
    for (const Case& c : cases) {
        HWND w = CreateWindowEx(0, "VTestWindow", "", c.style, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
        ASSERT_TRUE(w);
        EXPECT_EQ(GetParent(w), c.hasParent ? owner : nullptr) << std::hex << c.style;
        // The owner can still be read in both non-child cases, even where GetParent gives null. A
        // child has a parent and no owner, so it is left out.
        if (!(c.style & WS_CHILD)) {
            EXPECT_EQ(GetWindow(w, GW_OWNER), owner);
            EXPECT_EQ(reinterpret_cast<HWND>(GetWindowLongPtr(w, GWLP_HWNDPARENT)), owner);
        }
    }
}

TEST_F(WindowTest, WindowLongsPastTheExtraBytesFailWithInvalidIndex)
{
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProc;
    // Eight bytes hold one 64-bit value at index 0, which makes index 8 the first one past the
    // end.
    wc.cbWndExtra = 8;
    wc.lpszClassName = "VTestExtra";
    RegisterClassEx(&wc);
    HWND w = CreateWindowEx(0, "VTestExtra", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    SetWindowLongPtr(w, 0, 0x1234);
    // Zero is also a legal stored value, so only the last error tells failure from success. It is
    // cleared before each call so that an old error cannot be mistaken for a new one.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetWindowLongPtr(w, 0), 0x1234);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    for (int index : {8, 16, 1000}) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetWindowLongPtr(w, index), 0) << index;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << index;
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(SetWindowLongPtr(w, index, 5), 0) << index;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << index;
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetWindowLong(w, index), 0) << index;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX)) << index;
    }
    DestroyWindow(w);
    SetLastError(ERROR_SUCCESS);
    // Index 0 was valid while the window lived. After destruction the handle is what is wrong, so
    // the error is a different one.
    EXPECT_EQ(GetWindowLongPtr(w, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTest, MessageBoxesAndBeepsAreRecordedAndAnswered)
{
    // Serves the first box only. The next two find no queued answer and get their default button:
    // the second button of Yes and No, which is No, and then OK.
    Headless_QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Enregistrer ?", "Attention", MB_YESNOCANCEL | MB_ICONWARNING), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Encore", "Attention", MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Fin", "Info", MB_OK), IDOK);
    ASSERT_EQ(Headless_MessageBoxCount(), 3);
    EXPECT_STREQ(Headless_MessageBoxText(0), "Enregistrer ?");
    // The type holds buttons, icon and default button together, so the icon has to be masked out
    // before it is compared.
    EXPECT_EQ(Headless_MessageBoxType(0) & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    MessageBeep(0);
    EXPECT_EQ(Headless_BeepCount(), 1);
}

}  // namespace
