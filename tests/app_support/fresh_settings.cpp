// Every test of a program linked with the whole application starts from the
// settings a fresh process holds, whatever the test before it changed: the
// programs run all their tests in one process, in any order.
#include <gtest/gtest.h>

#include "shell/prefs.h"

namespace {

class FreshSettings : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Prefs_SetDefaults(); }
};

const bool kInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
    return true;
}();

}  // namespace
