/*
 * Gives each test a live main window wired to the control library and dismantles it afterwards.
 * The window procedure is a captureless lambda that cannot reach the fixture object, so it logs
 * into function-local static vectors. These outlive a test, so SetUp empties them before the
 * window is made, and the log then also holds the messages of window creation. TearDown undoes the
 * steps in reverse order.
 */
#include "tests/skarnel/host.h"

namespace vtest {

std::vector<UINT>& SkarnelHostTest::hostMessages()
{
    static std::vector<UINT> list;
    return list;
}

std::vector<LPARAM>& SkarnelHostTest::hostSizes()
{
    static std::vector<LPARAM> list;
    return list;
}

void SkarnelHostTest::SetUp()
{
    HeadlessTest::SetUp();
    hostMessages().clear();
    hostSizes().clear();
    ASSERT_EQ(Skarnel_Init(), 1);
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        hostMessages().push_back(m);
        if (m == WM_SIZE)
            hostSizes().push_back(l);
        return DefWindowProc(h, m, w, l);
    };
    wc.lpszClassName = "VTestHost";
    RegisterClassEx(&wc);
    host = CreateWindowEx(0, "VTestHost", "Velmora NT", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 50, 50, 600, 400,
                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(host);
    ASSERT_EQ(XControl_Register(host, 15), 1);
    ASSERT_EQ(XControl_CreateDockWindow(host), 1);
    Headless_RunUntilIdle();
}

void SkarnelHostTest::TearDown()
{
    XControl_DeleteDockWindow();
    XControl_Unregister();
    // A test may already have destroyed the host.
    if (IsWindow(host))
        DestroyWindow(host);
    HeadlessTest::TearDown();
}

SIZE SkarnelHostTest::hostClient() const
{
    RECT r{};
    GetClientRect(host, &r);
    return {r.right, r.bottom};
}

}  // namespace vtest
