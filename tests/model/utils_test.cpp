// Base utilities: string buffers, pumps, number parsing and rounding, angles,
// the error boxes and the model-context swap.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/headless.h"

#include "model/layer.h"
#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/render/visiblefacet.h"

#include "shell/prefs.h"

#include "tests/model/core_fixture.h"
#include "tests/support/headless_fixture.h"

namespace {

// The helpers as a program without the upper layers has them: the model's
// hooks at their defaults, whatever a test before this one connected.
class UtilsTest : public vtest::HeadlessTest {
  protected:
    // The base fixture is set up first. The current hooks must be copied before the defaults
    // overwrite them, or TearDown would have nothing to put back.
    void SetUp() override
    {
        HeadlessTest::SetUp();
        saved = Model_Hooks();
        Model_Hooks() = Model_DefaultHooks();
    }
    void TearDown() override
    {
        // The hooks go back before the base class tears down, in the reverse order of SetUp, so
        // later tests find what was connected before.
        Model_Hooks() = saved;
        HeadlessTest::TearDown();
    }
    ModelHooks saved{};
};

TEST_F(UtilsTest, LsRotatesFiveBuffers)
{
    char* first = LS(25190);
    EXPECT_STREQ(first, "Attention");
    char* others[4];
    // Calls two to five take the other four buffers. A caller may therefore hold up to five texts
    // at once, and must copy a text it needs for longer.
    for (char*& p : others)
        p = LS(25980);
    for (char* p : others)
        EXPECT_NE(p, first);
    EXPECT_STREQ(first, "Attention");  // still valid after four more calls
    EXPECT_EQ(LS(25190), first);       // the sixth call reuses the first buffer
    EXPECT_STREQ(LS(1), "");           // a missing text is empty
}

TEST_F(UtilsTest, NormalizeAngleDeg)
{
    // Angles outside the range are brought back by whole turns: 190 - 360 = -170 and 540 - 360 =
    // 180. Both ends of the range are kept as they are, so 180 and -180 do not turn into each
    // other. 3600045 is 10000 turns plus 45 and is still exact as a float.
    const struct {
        float in, out;
    } cases[] = {{190, -170}, {540, 180},   {-190, 170},   {-10, -10},
                 {180, 180},  {-180, -180}, {3600045, 45}, {-3600045, -45}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(NormalizeAngleDeg(c.in), c.out) << c.in;

    // Values that no number of turns brings into range still end, in range.
    const float wild[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          3.0e38f,
                          -1.0e30f,
                          1.0e10f};
    // Near 1.0e10 neighbouring floats are 1024 apart, so taking away 360 gives the same number
    // again and a loop of subtractions would never end. The result has no meaningful value here;
    // it must just be finite and within 180 either way.
    for (float a : wild) {
        float r = NormalizeAngleDeg(a);
        EXPECT_TRUE(std::isfinite(r)) << a;
        EXPECT_LE(std::fabs(r), 180.0f) << a;
    }
}

TEST_F(UtilsTest, RoundingHelpers)
{
    // Seven significant digits are kept, not seven decimals: the second case keeps ten decimals.
    // The tolerances are smaller than the spacing of floats at these sizes, so the result must be
    // the very float nearest to the expected decimal.
    EXPECT_NEAR(RoundFraction(0.123456789f), 0.1234568f, 1e-9f);
    EXPECT_NEAR(RoundFraction(0.000123456789f), 0.0001234568f, 1e-12f);
    EXPECT_EQ(RoundFraction(0.000000005f), 0.0f);
    EXPECT_EQ(RoundFraction(1.5f), 1.5f);
    EXPECT_EQ(RoundFraction(-0.5f), -0.5f);

    // Halves round away from zero on both sides. Values beyond the range of int stop at its limits
    // and a NaN gives 0, since a plain conversion of any of these is undefined in C++.
    const struct {
        float in;
        int out;
    } cases[] = {{2.5f, 3},
                 {-2.5f, -3},
                 {2.49f, 2},
                 {-0.4f, 0},
                 {1e20f, INT_MAX},
                 {-1e20f, INT_MIN},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.in), c.out) << c.in;
}

TEST_F(UtilsTest, MyAtofAcceptsOnlyPlainDecimals)
{
    // Leading blanks, one sign, digits and one point are accepted, and a text without digits
    // counts as a valid zero. An exponent, a comma, a second sign or point, or a blank after the
    // sign or the number makes the whole text fail.
    const struct {
        const char* text;
        int ok;
        float value;
    } cases[] = {{" -12.5", 1, -12.5f}, {"+3", 1, 3.0f}, {"0.25", 1, 0.25f}, {"", 1, 0.0f},
                 {"+", 1, 0.0f},        {".", 1, 0.0f},  {"12.5 ", 0, 0},    {"1e3", 0, 0},
                 {"1-2", 0, 0},         {"1.2.3", 0, 0}, {"- 1", 0, 0},      {"1,5", 0, 0}};
    for (const auto& c : cases) {
        // The 99 is a marker: a refused text must leave the caller's value untouched, so the old
        // number survives a bad entry.
        float value = 99.0f;
        EXPECT_EQ(MyAtof(c.text, &value), c.ok) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(value, c.ok ? c.value : 99.0f) << '"' << c.text << '"';
    }
    float value = 1.0f;
    EXPECT_EQ(MyAtof(nullptr, &value), 0);
}

TEST_F(UtilsTest, CheckUserAbortRunsNothingButAbandon)
{
    vtest::MessageLog log;
    vtest::registerLoggingClasses(&log);
    HWND hwnd =
        CreateWindowEx(0, "VTestWindow", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    // Creating the window may queue messages of its own. They are run and the log is emptied, so
    // that the counts below cover just what this test posts.
    Headless_RunUntilIdle();
    log.clear();

    PostMessage(hwnd, WM_COMMAND, CMD_OPEN_ENVIRONMENT, 0);
    PostMessage(hwnd, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(CheckUserAbort(), 0);
    Headless_RunUntilIdle();
    EXPECT_EQ(log.count(WM_COMMAND), 0u);    // the queued command was dropped
    EXPECT_EQ(log.count(WM_MOUSEMOVE), 1u);  // mouse messages wait for the loop

    // The abandon command lies behind another command in the queue. It must still be found, and
    // the command before it is dropped unrun, so the count stays at 0.
    PostMessage(hwnd, WM_COMMAND, CMD_ENVIRONMENT_SAVE_AS, 0);
    PostMessage(hwnd, WM_COMMAND, CMD_TOOL_ABANDON, 0);
    EXPECT_EQ(CheckUserAbort(), 1);
    Headless_RunUntilIdle();
    EXPECT_EQ(log.count(WM_COMMAND), 0u);
    DestroyWindow(hwnd);
}

TEST_F(UtilsTest, WaitCursorCountNeverGoesNegative)
{
    // The count is a global that earlier code may have left raised, so the test starts it from
    // zero.
    iWaitCursorCount = 0;
    WaitCursor(1);
    WaitCursor(1);
    // An argument of 1 raises the count and 0 lowers it, while 2 just reports it.
    EXPECT_EQ(WaitCursor(2), 2);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    // Three releases against two requests: without a floor at zero the count would be -1, and the
    // next request would fail to show the wait cursor.
    for (int i = 0; i < 3; ++i)
        WaitCursor(0);
    EXPECT_EQ(WaitCursor(2), 0);
    EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
}

TEST_F(UtilsTest, ErrorBeepFollowsThePreference)
{
    bBeep = 0;
    ErrorBeep(0, __FILE__, __LINE__);
    EXPECT_EQ(Headless_BeepCount(), 0);
    bBeep = 1;
    ErrorBeep(0, __FILE__, __LINE__);
    EXPECT_EQ(Headless_BeepCount(), 1);
}

TEST_F(UtilsTest, ErrorBoxes)
{
    // Under the default hooks set by the fixture a model message shows no box, so this object has
    // to be in place before the error functions are called.
    coretest::ModelBoxesShown boxesShown;
    EXPECT_EQ(LineErrorBox("bsp.cpp", 312), 0);
    EXPECT_EQ(InvariantBox("command.cpp", 42), 0);
    SetLastError(2);
    FileErrorBox(INVALID_HANDLE_VALUE, "natif.cpp", 90);
    // The texts are read by index below, so a wrong count ends the test here.
    ASSERT_EQ(Headless_MessageBoxCount(), 3);
    EXPECT_STREQ(Headless_MessageBoxText(0), "bsp.cpp - line 312");
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "Attention");
    EXPECT_STREQ(Headless_MessageBoxText(1), "command.cpp");
    EXPECT_STREQ(Headless_MessageBoxCaption(1), "42");
    // The front of this text depends on the system error, so the test looks just for the place in
    // the source.
    EXPECT_NE(std::string(Headless_MessageBoxText(2)).find("(natif.cpp line 90)"), std::string::npos);
    EXPECT_STREQ(Headless_MessageBoxCaption(2), "Erreur d'acc\xE8s fichier");
}

// With no interface to ask, a model operation's question gets the answer
// the platform's box gives when nobody picks a button, and no box appears.
TEST_F(UtilsTest, UnsetMessageHookAnswersTheDefaultButtonUnseen)
{
    for (UINT flags : {MB_OK, MB_OKCANCEL | MB_DEFBUTTON2, MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_DEFBUTTON2,
                       MB_YESNO | MB_DEFBUTTON3, MB_YESNOCANCEL | MB_DEFBUTTON3, MB_ABORTRETRYIGNORE | MB_DEFBUTTON2,
                       MB_RETRYCANCEL | MB_DEFBUTTON2}) {
        SCOPED_TRACE(flags);
        // The count is taken anew in each round and compared before the real MessageBox call,
        // whose own box must not be held against the hook.
        const int shown = Headless_MessageBoxCount();
        int unseen = Utils_MessageBox("?", "?", flags);
        EXPECT_EQ(Headless_MessageBoxCount(), shown);
        EXPECT_EQ(unseen, MessageBox(nullptr, "?", "?", flags));
    }
}

TEST_F(UtilsTest, UniqueClassNamesCount)
{
    char a[32], b[32];
    MakeUniqueClassName(a);
    MakeUniqueClassName(b);
    // The number starts after the six letters of the prefix. The two names are compared with each
    // other because the counter may already have advanced.
    ASSERT_EQ(std::strncmp(a, "KORVEL", 6), 0);
    EXPECT_EQ(std::atoi(b + 6), std::atoi(a + 6) + 1);
}

class SwapContextTest : public coretest::ModelTest {};

TEST_F(SwapContextTest, SaveGivesAnEmptyWorkLayerAndRestoreFreesIt)
{
    Layer* work = pLayer[1];
    Layer* layer = LayerWithNodes(0, 3);
    // A mode other than the default is set so that both the reset on saving and the return on
    // restoring can be seen.
    iLayerMode = LAYER_MODE_GROUP;

    SwapModelContext(0);
    EXPECT_NE(pLayer[1], work);
    EXPECT_EQ(pLayer[1]->iNbNode, 0);
    EXPECT_EQ(iLayerMode, LAYER_MODE_ALL);
    EXPECT_EQ(pRenderFacet, nullptr);
    // What the preview puts in the work layer goes with it.
    Node_Add(pLayer[1], 1, 2, 3, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // The layer range now covers the work layer alone. If the second save were carried out, it
    // would replace the document's saved state with this one, and the restore would bring back the
    // preview.
    iFirstLayer = iLastLayer = 1;
    SwapModelContext(0);  // no nesting: the first save stands

    SwapModelContext(1);
    EXPECT_EQ(pLayer[1], work);
    EXPECT_EQ(iFirstLayer, LAYER_NB_INTERNAL);
    EXPECT_EQ(pLayer[iLastLayer], layer);
    EXPECT_EQ(iLayerMode, LAYER_MODE_GROUP);
    EXPECT_EQ(pLayerCur, layer);
}

}  // namespace
