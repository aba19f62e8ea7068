// The model reaches the status bar, the overview and the toolbars only through
// its hooks: each operation that shows feedback calls the hook with the pane
// and text, or the refresh, that the interface used to get directly.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/hooks.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/undo.h"

#include "tests/model/core_fixture.h"

namespace {

// What the hooks reported, in order of arrival, so a test can check both the values and the number
// of calls.
struct Seen {
    std::vector<std::pair<int, std::string>> texts;
    std::vector<int> overviews;  // the erase flag of each refresh
    int toolbars = 0;
};
// The hook lambdas capture nothing and reach the running test's record through this pointer. It is
// valid only between SetUp and TearDown.
Seen* seen = nullptr;

class ModelHooksTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        seen = &record;
        ModelHooks& h = Model_Hooks();
        // Building a std::string from a null pointer is undefined, so a null text is recorded as
        // an empty one.
        h.statusText = [](int pane, const char* text) { seen->texts.emplace_back(pane, text ? text : ""); };
        h.refreshOverview = [](BOOL erase) {
            seen->overviews.push_back(erase);
            return 0;
        };
        h.redrawToolbars = [] { ++seen->toolbars; };
    }
    void TearDown() override
    {
        // This runs while seen still points to the record, so a hook called during it would still
        // have somewhere to write.
        Init_ConnectModel();
        seen = nullptr;
        coretest::ModelTest::TearDown();
    }
    Seen record;
};

TEST_F(ModelHooksTest, StatusFeedbackGoesToItsPane)
{
    Layer* layer = LayerWithNodes(1, 3);
    ASSERT_NE(layer, nullptr);
    pLayerCur = layer;
    iWorldUnitCode = UNIT_M;
    // The node count is expected right-aligned in six characters, so 3 is preceded by five spaces.
    struct Case {
        const char* name;
        std::function<void()> run;
        int pane;
        std::string text;
    } cases[] = {
        {"node count", [] { Layer_ShowNodeCount(); }, STATUS_NODES, "     3"},
        {"unit name", [] { Metrics_ShowUnitName(); }, STATUS_UNIT, szWorldUnit[UNIT_M]},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so a size of 1 means that this call alone sent exactly one text.
        record.texts.clear();
        c.run();
        ASSERT_EQ(record.texts.size(), 1u) << c.name;
        EXPECT_EQ(record.texts[0].first, c.pane) << c.name;
        EXPECT_EQ(record.texts[0].second, c.text) << c.name;
    }
}

TEST_F(ModelHooksTest, OverviewAndToolbarsFollowTheModel)
{
    Layer_SetDisplayMode(LAYER_MODE_ALL);
    ASSERT_FALSE(record.overviews.empty());
    EXPECT_EQ(record.overviews.back(), TRUE);  // the display mode repaints it whole

    record.overviews.clear();
    // The list is compared whole: exactly one refresh, without erasing. With CALC_NO_OVERVIEW
    // added, the same call must send none.
    Model_Calcul(CALC_CHANGED | CALC_KEEP_IMAGE, Model_DrawRect());
    EXPECT_EQ(record.overviews, std::vector<int>{FALSE});
    record.overviews.clear();
    Model_Calcul(CALC_CHANGED | CALC_KEEP_IMAGE | CALC_NO_OVERVIEW, Model_DrawRect());
    EXPECT_TRUE(record.overviews.empty());

    iNbUndoMax = 10;
    ASSERT_EQ(Undo_Init(), 1);
    Layer* layer = LayerWithNodes(1, 1);
    ASSERT_NE(layer, nullptr);
    // Read after the layer is created, so only the redraw caused by the undo step is counted.
    const int before = record.toolbars;
    EXPECT_EQ(Undo_AddToUndo(layer->iNum, 1, 500, 1, UNDO_ALL, 1), UNDO_PUSHED);
    EXPECT_EQ(record.toolbars, before + 1);
    Undo_Free();
}

}  // namespace
