// The tool tests' fixture hands the next test in the process what a fresh
// process holds: the programs run all their tests in one process, in any
// order.
#include <gtest/gtest.h>

#include "skarnel/skarnel.h"

#include "tests/support/tool_fixture.h"

namespace {

// The fixture lent the program its palette and left it there: a black
// layer drawn by a later test on a view whose background is black too came
// out white, as the screen draws it, and a print test found no line.
TEST(ToolFixture, LeavesNoPaletteToTheNextTest)
{
    struct OneToolTest : vtest::ToolTest {
        void TestBody() override {}
        void Run()
        {
            SetUp();
            TearDown();
        }
    } test;
    test.Run();
    EXPECT_EQ(hPalette, nullptr);
}

}  // namespace
