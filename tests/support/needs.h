// What a test needs from the machine: a program, a library or a server that
// scripts/install-deps.sh installs. In CI (the environment variable CI set)
// a missing need fails the test, so that a lost dependency cannot pass for
// a skip; on a developer's machine without it the test is skipped and says
// why.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace vtest {

inline bool InCI()
{
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "0") != 0 && std::strcmp(ci, "false") != 0;
}

}  // namespace vtest

// In a test body or a fixture's SetUp: goes on when `condition` holds, else
// fails (CI) or skips (elsewhere) with `what` as the reason.
#define VTEST_NEED(condition, what)                                                                                    \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            if (::vtest::InCI())                                                                                       \
                FAIL() << what << " (CI is set: scripts/install-deps.sh installs what this test needs)";               \
            else                                                                                                       \
                GTEST_SKIP() << what << " (skipped on this machine; with CI set this fails)";                          \
        }                                                                                                              \
    } while (0)
