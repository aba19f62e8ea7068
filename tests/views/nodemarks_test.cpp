// Node marks: the square with its white centre around the truncated screen
// position, and no mark for hidden nodes or layers outside the view.
#include <gtest/gtest.h>

#include "views/nodemarks.h"

#include "tests/model/core_fixture.h"
#include "tests/support/picture.h"

namespace {

using NodeMarksTest = coretest::ModelTest;

TEST_F(NodeMarksTest, SquareMarksAndHiddenNodes)
{
    const COLORREF grey = RGB(128, 128, 128);
    vtest::Canvas canvas(40, 40, grey);
    const uint32_t greyPx = 0x808080;

    Layer* l = LayerWithNodes(0, 2);
    l->pNode[0].sx = 10.7f;  // truncated to 10
    l->pNode[0].sy = 10.2f;
    l->pNode[1].sx = 30;
    l->pNode[1].sy = 30;
    l->pNode[1].uFlags = NODE_HIDDEN;
    iNodeStyle = NODE_STYLE_SQUARE;
    iNodeColour = 31;
    Node_DrawLayer(canvas.dc, l, 0, nullptr);

    EXPECT_EQ(canvas.px(10, 10), 0xFFFFFFu);
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx || dy) {
                EXPECT_NE(canvas.px(10 + dx, 10 + dy), greyPx) << dx << "," << dy;
            }
        }
    }
    EXPECT_EQ(canvas.px(12, 10), greyPx);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx)
            EXPECT_EQ(canvas.px(30 + dx, 30 + dy), greyPx);  // the hidden node has no mark
    }

    HBRUSH brush = CreateSolidBrush(grey);
    RECT all = {0, 0, 40, 40};
    FillRect(canvas.dc, &all, brush);
    DeleteObject(brush);
    l->uFlags |= LAYER_CLIP_OUTSIDE;  // the whole layer is outside the view pyramid
    Node_DrawLayer(canvas.dc, l, 0, nullptr);
    EXPECT_EQ(canvas.px(10, 10), greyPx);
}

}  // namespace
