// Base fixture for tests that drive the platform headless: every test starts
// from a fresh window tree, queue, clock and screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/windows.h"

namespace vtest {

class HeadlessTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

  private:
    std::string startFolder;
};

// Registers a window class whose procedure records every message it gets.
struct MessageLog {
    struct Entry {
        HWND hwnd;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Entry> entries;
    std::vector<UINT> messages(HWND hwnd = nullptr) const;
    size_t count(UINT msg, HWND hwnd = nullptr) const;
    void clear() { entries.clear(); }
};

// A window class "VTestWindow" (and "VTestDblClk" with CS_DBLCLKS) whose
// procedure appends to the given log and then calls DefWindowProc.
void registerLoggingClasses(MessageLog* log);

}  // namespace vtest
