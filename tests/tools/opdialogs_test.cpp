// Settings dialogs of the modelling operations and the depth filter: what OK
// stores, what it refuses, and the fields that follow one another.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "model/depth.h"
#include "model/extrema.h"
#include "model/toolstate.h"
#include "model/variable.h"
#include "sdk/commandids.h"

#include "views/grid.h"

#include "tools/opdialogs.h"
#include "tools/polygon.h"

#include "tests/model/dialog_script.h"
#include "tests/support/tool_fixture.h"

namespace {

using coretest::DialogScript;
using coretest::ItemText;
using Step = std::function<void(HWND)>;

// The dialog tests hand a list of steps to Run, which plays them through a DialogScript while the
// given call opens the dialog, then compare the variables whose addresses were passed in. Steps
// type into an item, click a control or post OK, and inline lambdas read texts or enabled states
// part-way through. Items are addressed by number, so these ids must agree with the dialogs. Grid
// altitude, measure and depth filter are globals shared with the code under test, and the tests
// set them before opening a dialog or calling the filter.
Step Type(int id, std::string text)
{
    // The id and text are captured by value because the step runs after Type has returned.
    return [id, text](HWND dlg) { SetDlgItemText(dlg, id, text.c_str()); };
}
Step Press(int id)
{
    return [id](HWND dlg) { coretest::Click(dlg, id); };
}
Step Ok()
{
    // Posting queues the command, so the step returns before the dialog handles OK; a refused OK
    // can then be followed by another step.
    return [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); };
}

class OpDialogTest : public vtest::ToolTest {
  protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        Variable_Init();
    }
    void TearDown() override
    {
        Variable_FreeAll();
        ToolTest::TearDown();
    }
    // The result is whatever script.Run gives back; callers that only want the side effects ignore
    // it.
    template <typename Open> int Run(std::vector<Step> steps, Open open)
    {
        DialogScript script;
        script.steps = std::move(steps);
        return script.Run(open);
    }
};

TEST_F(OpDialogTest, FilletCountsAreClampedOrRefusedAndTheRadiusMustBePositive)
{
    // The count is an expression, so "3*4" stores 12; a count of 1 is raised to 2, while 0 is
    // refused.
    struct Case {
        const char *radius, *count;
        int result;
        float storedRadius;
        int storedCount;
    } cases[] = {
        {"2", "1", IDOK, 2.0f, 2},        {"2", "3*4", IDOK, 2.0f, 12},
        {"2", "0", IDCANCEL, 2.0f, 20},  // read radius stays stored
        {"0", "5", IDCANCEL, 1.0f, 20},   {"-1", "5", IDCANCEL, 1.0f, 20},
        {"1/0", "5", IDCANCEL, 1.0f, 20},  // not a finite length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.radius) + " " + c.count);
        // The start values differ from the typed ones, which tells a stored value from an
        // untouched one: "-1" must leave 1 and 20.
        float radius = 1.0f;
        int count = 20, inward = 0;
        // The beep counter is cumulative, so only its growth during this case counts.
        const int beeps = Headless_BeepCount();
        const int result = Run({Type(300, c.radius), Type(301, c.count), Ok()},
                               [&] { return Conge_EditSettings(&radius, &count, &inward); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(radius, c.storedRadius);
        EXPECT_EQ(count, c.storedCount);
        EXPECT_EQ(Headless_BeepCount() > beeps, c.result != IDOK);
    }
}

TEST_F(OpDialogTest, PatchSettingsStoreFacetSidesFromTheBoxAndTheRadios)
{
    int x = 10, y = 10, links = 1, sides = 3;
    // Clicking 305 switches the facets off, which is stored as -1 in place of the 3 sides.
    EXPECT_EQ(Run({Press(305), Ok()}, [&] { return Decoupe_EditSettings(&x, &y, &links, &sides); }), IDOK);
    EXPECT_EQ(sides, -1);
    bool fourEnabled = true;
    // The state of 304 has to be read before 305 is clicked, since that click brings the facets
    // back; only then can 304 choose four sides.
    EXPECT_EQ(Run({[&](HWND dlg) { fourEnabled = IsWindowEnabled(GetDlgItem(dlg, 304)); }, Press(305), Press(304),
                   Type(300, "7"), Ok()},
                  [&] { return Decoupe_EditSettings(&x, &y, &links, &sides); }),
              IDOK);
    EXPECT_FALSE(fourEnabled);  // opened with no facets
    EXPECT_EQ(sides, 4);
    EXPECT_EQ(x, 7);
}

TEST_F(OpDialogTest, DoublingReadsTheLeftThicknessOnlyWhenCheckedAndTakesTheGridAltitude)
{
    float altitude = 0, right = 1, thickness = 1;
    int left = 0, join = 0, close = 0, sides = 4;
    // The altitude button takes its value from the grid of the current view, so both the view and
    // its altitude are set before the dialog opens.
    iLastShow = VIEW_TOP;
    flGridAltitude[0] = 2.5f;
    std::string shown;
    // With left at 0 the thickness in 302 is not read, so the nonsense neither blocks OK nor
    // changes the stored 1.
    EXPECT_EQ(Run({Type(302, "nonsense"), Press(1270), [&](HWND dlg) { shown = ItemText(dlg, 300); }, Ok()},
                  [&] { return Doublage_EditSettings(&altitude, &right, &thickness, &left, &join, &close, &sides); }),
              IDOK);
    EXPECT_EQ(altitude, 2.5f);
    EXPECT_EQ(thickness, 1.0f);
    flGridAltitude[0] = 0.0f;
    // Ticking 303 first makes the same text count, and OK is now refused.
    EXPECT_EQ(Run({Press(303), Type(302, "nonsense"), Ok()},
                  [&] { return Doublage_EditSettings(&altitude, &right, &thickness, &left, &join, &close, &sides); }),
              IDCANCEL);
    EXPECT_EQ(left, 1);  // read before the refused field
}

TEST_F(OpDialogTest, DuplicationDistanceAndStepsFollowEachOther)
{
    Variable_SetMesure(5.0f);
    // The measured vector (3, 4, 0) has length 5, matching the measure and the first steps. Typing
    // 10 doubles it to (6, 8, 0); typing steps (0, 0, 2) brings the distance back to 2.
    flMeasureDelta[0] = 3, flMeasureDelta[1] = 4, flMeasureDelta[2] = 0;
    int copies = 1, rhythm2 = 0;
    float s1[3] = {3, 4, 0}, s2[3] = {0, 0, 0};
    std::string steps, distance, opened;
    EXPECT_EQ(
        Run({[&](HWND dlg) { opened = ItemText(dlg, 302); }, Type(302, "10"),
             [&](HWND dlg) { steps = ItemText(dlg, 303) + " " + ItemText(dlg, 304) + " " + ItemText(dlg, 305); },
             Type(303, "0"), Type(304, "0"), Type(305, "2"), [&](HWND dlg) { distance = ItemText(dlg, 302); }, Ok()},
            [&] {
                return Duplication_EditSettings(&copies, &s1[0], &s1[1], &s1[2], &s2[0], &s2[1], &s2[2], &rhythm2);
            }),
        IDOK);
    EXPECT_EQ(std::stof(opened), 5.0f);
    // Parsing the number up to the first space keeps the check independent of how many decimals
    // are shown.
    EXPECT_EQ(std::stof(steps.substr(0, steps.find(' '))), 6.0f);
    EXPECT_NE(steps.find(" 8"), std::string::npos) << steps;
    EXPECT_EQ(std::stof(distance), 2.0f);
    EXPECT_EQ(s1[2], 2.0f);
    // Without a measure the distances are greyed out.
    Variable_SetMesure(0.0f);
    // Starting from true makes the test fail if the step never runs; either field being enabled is
    // also a failure.
    bool enabled = true;
    Run({[&](HWND dlg) { enabled = IsWindowEnabled(GetDlgItem(dlg, 302)) || IsWindowEnabled(GetDlgItem(dlg, 307)); }},
        [&] { return Duplication_EditSettings(&copies, &s1[0], &s1[1], &s1[2], &s2[0], &s2[1], &s2[2], &rhythm2); });
    EXPECT_FALSE(enabled);
}

TEST_F(OpDialogTest, RevolutionKeepsTheSignOfFacetsAndTheCentreOfAFreeAxis)
{
    int ortho = 0, steps = 4, links = 1, facet = 4;
    float axis = 0, c1 = 7, c2 = 8, p[6] = {1, 2, 3, 4, 5, 6}, arc = 360, dx = 0, dy = 0, dz = 0;
    auto open = [&] {
        return Revolution_EditSettings(&ortho, &axis, &c1, &c2, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5], &arc, &steps,
                                       &dx, &dy, &dz, &links, &facet);
    };
    // Clicking 323 turns the facets off by negating the count: 4 becomes -4, so the number of
    // sides is not lost.
    EXPECT_EQ(Run({Press(323), Ok()}, open), IDOK);
    EXPECT_EQ(facet, -4);
    EXPECT_EQ(c1, 7.0f);
    EXPECT_EQ(c2, 8.0f);
    // Reopened with -4, the dialog must still show the four-sided choice ticked but greyed. Both
    // flags start at the opposite of what is expected.
    bool checked = false, enabled = true;
    Run({[&](HWND dlg) {
            checked = IsDlgButtonChecked(dlg, 322) == BST_CHECKED;
            enabled = IsWindowEnabled(GetDlgItem(dlg, 322));
        }},
        open);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(enabled);
}

TEST_F(OpDialogTest, DepthFilterGreysAnAxisAtOnceAndStoresItsValuesAllTheSame)
{
    // The values are minimum and maximum pairs for X, Y and Z, so v[3] is the upper Y bound.
    float v[6] = {0, 10, -1, 1, 0, 0};
    int on[3] = {1, 1, 0};
    bool yEnabled = true;
    // Item 304 belongs to the axis just switched off, yet the 4 typed there must still reach v[3].
    EXPECT_EQ(
        Run({Press(305), [&](HWND dlg) { yEnabled = IsWindowEnabled(GetDlgItem(dlg, 303)); }, Type(304, "4"), Ok()},
            [&] { return Depth_EditFilter(&v[0], &v[1], &on[0], &v[2], &v[3], &on[1], &v[4], &v[5], &on[2]); }),
        IDOK);
    EXPECT_FALSE(yEnabled);
    EXPECT_EQ(on[1], 0);
    EXPECT_EQ(v[3], 4.0f);
}

TEST(DepthFilter, BoundsAreInclusiveAndAnEmptyRangeRejectsAll)
{
    bDepthFilter = 1;
    bDepthFilterX = 1, bDepthFilterY = bDepthFilterZ = 0;
    flDepthFilterMinX = 0, flDepthFilterMaxX = 10;
    struct Case {
        float x;
        int in;
    } cases[] = {{0, 1}, {10, 1}, {-0.001f, 0}, {10.001f, 0}, {NAN, 0}};
    for (const Case& c : cases) {
        // Only X is filtered here, so the extreme Y and Z values must have no effect.
        const float p[3] = {c.x, 1e9f, -1e9f};
        EXPECT_EQ(Depth_IsInFilter(p), c.in) << c.x;
    }
    // With the minimum 5 above the maximum 1, even 3, which lies between them, is rejected.
    flDepthFilterMinX = 5, flDepthFilterMaxX = 1;
    const float mid[3] = {3, 0, 0};
    EXPECT_EQ(Depth_IsInFilter(mid), 0);
    // With no axis active the reversed range is ignored and the point passes.
    bDepthFilterX = 0;
    EXPECT_EQ(Depth_IsInFilter(mid), 1);
    // The main switch wins over the axis flags: X is active again with its reversed range, and the
    // point still passes.
    bDepthFilter = 0;
    bDepthFilterX = 1;
    EXPECT_EQ(Depth_IsInFilter(mid), 1);
    // These globals outlive the test, so the X flag is cleared again.
    bDepthFilterX = 0;
}

TEST_F(OpDialogTest, CommandsOpenTheirDialogsAndChainTheOperation)
{
    // 619 posts the covering after OK, nothing after Cancel.
    Run({Ok()}, [&] {
        Command(CMD_COVERING_SETTINGS);
        return 0;
    });
    EXPECT_NE(std::find(commands.begin(), commands.end(), 452), commands.end());
    // Cleared so that the next search sees only what the extrusion command posts.
    commands.clear();
    // The script has no steps, so OK is not pressed and 449 must not be posted.
    Run({}, [&] {
        Command(CMD_EXTRUSION_SETTINGS);
        return 0;
    });
    EXPECT_EQ(std::find(commands.begin(), commands.end(), 449), commands.end());
    // 370 turns the filter on and off.
    Command(CMD_SELECT_DEPTH_FILTER);
    // This expects the filter to be off on arrival; the second command leaves it off again.
    EXPECT_EQ(bDepthFilter, 1);
    Command(CMD_SELECT_DEPTH_FILTER);
    EXPECT_EQ(bDepthFilter, 0);
}

}  // namespace
