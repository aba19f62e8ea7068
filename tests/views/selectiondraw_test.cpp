// The selection on screen: node marks inverted with a frame about the
// reference node, the facet marks, and the marks a region gesture inverts as
// it goes; drawing twice always restores the picture.
#include <gtest/gtest.h>

#include "model/facet.h"
#include "model/facetselect.h"
#include "model/selection.h"

#include "views/draw.h"
#include "views/gesture.h"
#include "views/selectiondraw.h"

#include "tests/model/core_fixture.h"
#include "tests/support/picture.h"

namespace {

using SelectionDrawTest = coretest::ModelTest;

void Place(Layer* layer, std::initializer_list<std::array<float, 2>> at)
{
    int i = 0;
    for (const auto& p : at) {
        layer->pNode[i].sx = p[0];
        layer->pNode[i].sy = p[1];
        ++i;
    }
}

TEST_F(SelectionDrawTest, MarksAreInvertedAndOnlyTheFirstLayersFirstNodeIsFramed)
{
    Layer* a = LayerWithNodes(0, 3);
    Layer* b = LayerWithNodes(1, 1);
    Place(a, {{10, 10}, {30, 10}, {50, 10}});
    Place(b, {{10, 40}});
    a->pNode[2].uFlags |= NODE_HIDDEN;
    Select(a, {0, 1, 2});
    Select(b, {0});

    vtest::Canvas canvas(64, 64);
    auto inverted = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++)
                n += canvas.px(x, y) != 0xFFFFFFu;
        return n;
    };
    ASSERT_EQ(Selection_Draw(canvas.dc), 1);
    EXPECT_EQ(inverted(0, 0, 21, 21), 25 + 4 * 11 + 4 * 7);  // mark and frame
    EXPECT_EQ(inverted(8, 8, 13, 13), 25);
    EXPECT_EQ(inverted(21, 0, 41, 21), 25);   // second entry: mark only
    EXPECT_EQ(inverted(41, 0, 64, 21), 0);    // hidden
    EXPECT_EQ(inverted(0, 30, 21, 51), 25);   // second layer: no frame
    ASSERT_EQ(Selection_Draw(canvas.dc), 1);  // drawing again erases
    EXPECT_EQ(inverted(0, 0, 64, 64), 0);

    // A hidden first entry takes its frame with it.
    a->pNode[0].uFlags |= NODE_HIDDEN;
    Selection_Draw(canvas.dc);
    EXPECT_EQ(inverted(0, 0, 21, 21), 0);
}

TEST_F(SelectionDrawTest, FacetMarksDrawnTwiceRestoreTheScreen)
{
    Layer* l = LayerWithNodes(0, 8);
    Place(l, {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {60, 10}, {100, 10}, {100, 50}, {60, 50}});
    vtest::Canvas canvas(120, 80);
    const auto before = canvas.snapshot();
    EXPECT_EQ(Facet_DrawSelectionInRect(canvas.dc, nullptr), 1);  // nothing selected
    Facet_Add(l, 1, 1, 4, 0, 1, 2, 3, nullptr, 0, 0);
    Facet_Add(l, 1, 1, 4, 4, 5, 6, 7, nullptr, 0, 0);
    Facet_AddToSelection(l, 0, 0, 0, 1);
    RECT all{0, 0, 120, 80};
    ASSERT_EQ(Facet_DrawSelectionInRect(canvas.dc, &all), 1);
    EXPECT_NE(canvas.px(30, 30), 0xFFFFFFu);
    EXPECT_EQ(canvas.px(80, 30), 0xFFFFFFu);  // not selected
    ASSERT_EQ(Facet_DrawSelectionInRect(canvas.dc, &all), 1);
    EXPECT_EQ(canvas.snapshot(), before);
}

// A region gesture in immediate mode inverts the marks of the nodes it
// toggles on the drawing window, through the model's hook.
TEST_F(SelectionDrawTest, ImmediateRegionInvertsTheMarksOfToggledNodes)
{
    HWND saved = hwndDraw;
    hwndDraw = CreateWindow("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 64, 32, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwndDraw, nullptr);
    HDC dc = GetDC(hwndDraw);
    PatBlt(dc, 0, 0, 64, 32, WHITENESS);
    Layer* l = LayerWithNodes(0, 3);
    Layer_ChangeCur(l, 0);
    Place(l, {{10, 10}, {30, 10}, {50, 10}});
    Select(l, {1});
    const vtest::Picture before = vtest::captureDC(dc, 0, 0, 64, 32);

    RECT band{5, 5, 35, 15};  // nodes 0 and 1; 1 is selected already
    ASSERT_EQ(Selection_SelectInRegion(nullptr, &band, GESTURE_IMMEDIATE), 1);
    const vtest::Picture after = vtest::captureDC(dc, 0, 0, 64, 32);
    EXPECT_EQ(vtest::countDifferences(before, after), 25);
    EXPECT_NE(after.at(10, 10), 0xFFFFFFu);
    EXPECT_EQ(after.at(30, 10), 0xFFFFFFu);

    const int toggled[] = {0};
    Selection_InvertNodeMarks(l, toggled, 1);
    EXPECT_EQ(vtest::countDifferences(before, vtest::captureDC(dc, 0, 0, 64, 32)), 0);
    ReleaseDC(hwndDraw, dc);
    DestroyWindow(hwndDraw);
    hwndDraw = saved;
}

}  // namespace
