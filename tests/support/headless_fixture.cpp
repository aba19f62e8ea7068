#include "tests/support/headless_fixture.h"

#include <algorithm>
#include <unistd.h>

namespace vtest {

void HeadlessTest::SetUp()
{
    // File dialogs move the working folder, and a test's folder goes at its
    // end: the next test starts where this one did.
    char here[4096];
    startFolder = getcwd(here, sizeof here) ? here : "";
    Platform_Init("headless");
    Headless_Reset();
    // The screen as the process began with it, whatever size a test before
    // this one gave it.
    static const SIZE screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    Headless_SetScreenSize(screen.cx, screen.cy);
    // And an empty clipboard, whatever a test before this one copied.
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    Headless_SetClock(0);
    Headless_SetIdleHook(nullptr, nullptr);
}

void HeadlessTest::TearDown()
{
    Headless_SetIdleHook(nullptr, nullptr);
    Headless_Reset();
    if (!startFolder.empty() && chdir(startFolder.c_str()) != 0)
        ADD_FAILURE() << "cannot go back to " << startFolder;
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
