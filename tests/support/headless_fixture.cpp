#include "tests/support/headless_fixture.h"

#include <algorithm>

namespace vtest {

void HeadlessTest::SetUp()
{
    Platform_Init("headless");
    Headless_Reset();
    Headless_SetClock(0);
    Headless_SetIdleHook(nullptr, nullptr);
}

void HeadlessTest::TearDown()
{
    Headless_SetIdleHook(nullptr, nullptr);
    Headless_Reset();
}

std::vector<UINT> MessageLog::messages(HWND hwnd) const
{
    std::vector<UINT> out;
    for (const Entry& e : entries)
        if (!hwnd || e.hwnd == hwnd)
            out.push_back(e.msg);
    return out;
}

size_t MessageLog::count(UINT msg, HWND hwnd) const
{
    return std::count_if(entries.begin(), entries.end(),
                         [&](const Entry& e) { return e.msg == msg && (!hwnd || e.hwnd == hwnd); });
}

static MessageLog* gLog = nullptr;

static LRESULT loggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (gLog)
        gLog->entries.push_back({hwnd, msg, wParam, lParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

void registerLoggingClasses(MessageLog* log)
{
    gLog = log;
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = loggingProc;
    wc.lpszClassName = "VTestWindow";
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassEx(&wc);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "VTestDblClk";
    RegisterClassEx(&wc);
}

}  // namespace vtest
