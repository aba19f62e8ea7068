// A test host for the user-interface library: a main window registered with
// the library, its dock areas made, and a log of what reaches the host's own
// window procedure.
#pragma once

#include <vector>

#include "skarnel/skarnel.h"

#include "tests/support/headless_fixture.h"

namespace vtest {

class SkarnelHostTest : public HeadlessTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Client size of the host window.
    SIZE hostClient() const;
    HWND host = nullptr;
    static std::vector<UINT>& hostMessages();
    static std::vector<LPARAM>& hostSizes();
};

}  // namespace vtest
