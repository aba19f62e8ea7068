// Commands on the selected dimensions: the drawing order, deletion (locked
// layers left alone), alignment and its refusals, breaking multiple
// dimensions, forcing a value (and refusing where there is none to scale),
// text scaling, the drags of the tools, and creation in the palette's style
// with the index, and picking with its cycling and frame edges.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "model/selection.h"

#include "shell/prefs.h"

#include "tests/dimensions/dim_fixture.h"
#include "tests/model/dialog_script.h"

namespace {

// Runs commands on selected dimensions against small layers built in memory. A test lays out nodes
// with LayerAt, adds dimensions to them with Make, selects some by index, calls the command, then
// reads the layer's own arrays back. The helpers turn those arrays into a string or a vector, so
// order and selection compare in one line. Selections, the message box count and the beep count
// outlast a single call, so tests clear the selection between steps and compare counts with a
// value taken just before.
class CotationOpsTest : public dimtest::DimTest {
  protected:
    // Text dimensions on nodes 0.. of the layer, their texts naming them.
    static void Texts(Layer* l, const std::vector<std::string>& names)
    {
        // Dimension i stands on node i, so the layer needs at least as many nodes as there are
        // names. The style is freed right after Make while Order reads the texts later, so a
        // dimension must not depend on its style any more.
        for (size_t i = 0; i < names.size(); i++) {
            CDS s = Style(COTATION_TEXT, names[i].c_str());
            ASSERT_GE(Make(l, s, 1, {int(i)}), 0);
            Cotation_CDSFree(&s);
        }
    }
    static std::string Order(const Layer* l)
    {
        std::string out;
        for (int i = 0; i < l->iNbCotation; i++)
            out += l->pCotation[i].pText;
        return out;
    }
    // The selection holds indices into pCotation, not pointers, so a command that moves dimensions
    // has to renumber it. The comparison is exact, order included.
    static std::vector<int> Selection(const Layer* l)
    {
        return std::vector<int>(l->pCotationSelection, l->pCotationSelection + l->iNbCotationSelection);
    }
};

TEST_F(CotationOpsTest, FrontAndBackMoveTheSelectedPastTheOthers)
{
    // The selection column gives the positions after the move. In the first row A goes from 0 past
    // B and C, so the order is BCA and the selection becomes {2}. The selected ones need not keep
    // their order among themselves: ABC with A and B selected gives CBA, while ABCD gives CDAB.
    struct Case {
        const char* names;
        std::vector<int> selected;
        int command;
        const char* order;
        std::vector<int> selection;
    };
    const Case cases[] = {
        {"ABC", {0}, CMD_COT_FRONT, "BCA", {2}},
        {"ABC", {0, 1}, CMD_COT_FRONT, "CBA", {1, 2}},
        {"ABCD", {0, 1}, CMD_COT_FRONT, "CDAB", {2, 3}},
        {"ABC", {2}, CMD_COT_BACK, "CAB", {0}},
        {"ABC", {0, 1, 2}, CMD_COT_FRONT, "ABC", {0, 1, 2}},  // all selected: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.names) + " to " + c.order);
        // Four nodes serve the longest case; the three-letter ones leave the last node without a
        // dimension.
        Layer* l = LayerAt(1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
        std::vector<std::string> names;
        for (const char* n = c.names; *n; n++)
            names.push_back(std::string(1, *n));
        Texts(l, names);
        for (int s : c.selected)
            Cotation_AddToSelection(l, s, 0, 0);
        // The result is 1 in the last case too, where nothing moves.
        EXPECT_EQ(Cotation_ChangeOrder(c.command), 1);
        EXPECT_EQ(Order(l), c.order);
        EXPECT_EQ(Selection(l), c.selection);
        // The command takes no layer, so this one goes, with its selection, before the next case
        // builds its own.
        Layer_Delete(l);
    }
}

TEST_F(CotationOpsTest, DeletionEmptiesAtOnceAndLeavesLockedLayers)
{
    Layer* a = LayerAt(1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    Layer* b = LayerAt(2, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    Layer* locked = LayerAt(3, {{0, 0, 0}, {1, 0, 0}});
    Texts(a, {"A", "B", "C"});
    Texts(b, {"A", "B", "C"});
    Texts(locked, {"A", "B"});
    for (int i = 0; i < 3; i++)
        Cotation_AddToSelection(a, i, 0, 0);
    // C is selected before A. Removing A first would shift C from 2 to 1, so the deletion must not
    // trust an index that an earlier removal has made stale.
    Cotation_AddToSelection(b, 2, 0, 0);
    Cotation_AddToSelection(b, 0, 0, 0);
    Cotation_AddToSelection(locked, 1, 0, 0);
    // The lock comes after the selection, so the layer does hold a selected dimension when the
    // command runs.
    locked->uFlags |= LAYER_LOCKED_FOREVER;
    Cotation_DeleteSelected();
    EXPECT_EQ(a->iNbCotation, 0);
    // With its last dimension gone the layer must hold a null array, not an empty block.
    EXPECT_EQ(a->pCotation, nullptr);
    EXPECT_EQ(a->iNbCotationSelection, 0);
    EXPECT_EQ(Order(b), "B");
    EXPECT_EQ(b->iNbCotationSelection, 0);
    EXPECT_EQ(Order(locked), "AB");
    // The locked layer keeps its selection as well, whereas the other two end with none.
    EXPECT_EQ(Selection(locked), std::vector<int>{1});
}

TEST_F(CotationOpsTest, AlignmentPutsEveryLineThroughTheFirstOrWarns)
{
    Layer* l = LayerAt(1, {{0, 0, 0}, {50, 0, 0}, {0, 30, 0}, {40, 30, 0}, {0, 60, 0}, {0, 90, 0}});
    CDS h = Style(COTATION_HORIZONTAL);
    ASSERT_EQ(Make(l, h, 2, {0, 1}, {{0, -10, 0}}), 0);
    // The offset is counted from the dimension's first node: placed at y 50 with that node at y
    // 30, this one has an offset of 20.
    ASSERT_EQ(Make(l, h, 2, {2, 3}, {{0, 50, 0}}), 1);
    h.iKind = COTATION_VERTICAL;
    ASSERT_EQ(Make(l, h, 2, {4, 5}, {{20, 60, 0}}), 2);
    Cotation_CDSFree(&h);
    auto offset = [&](int d) {
        float o[3];
        Cotation_GetOffset(&l->pCotation[d], o);
        return std::vector<float>(o, o + 3);
    };

    // Horizontal and vertical together: the first warning, nothing moves.
    for (int d : {0, 1, 2})
        Cotation_AddToSelection(l, d, 0, 0);
    // Boxes are numbered from zero, so the count before the call is also the index of the next
    // box.
    const int boxes = Headless_MessageBoxCount();
    Cotation_AlignSelected();
    ASSERT_EQ(Headless_MessageBoxCount(), boxes + 1);
    EXPECT_STREQ(Headless_MessageBoxText(boxes), LS(26620));
    EXPECT_EQ(offset(1), (std::vector<float>{0, 20, 0}));

    Cotation_ClearSelection(l);
    Cotation_AddToSelection(l, 0, 0, 0);
    Cotation_AddToSelection(l, 1, 0, 0);
    // The first line lies at y -10 and the second dimension's node at y 30, so its offset has to
    // become -10 - 30 = -40.
    Cotation_AlignSelected();
    EXPECT_EQ(Headless_MessageBoxCount(), boxes + 1);
    // The second line now passes through the first one's placement point.
    EXPECT_EQ(offset(1), (std::vector<float>{0, -40, 0}));

    // A single selected dimension in each of two layers: nothing to align.
    Layer* other = LayerAt(2, {{0, 0, 0}, {10, 0, 0}});
    CDS h2 = Style(COTATION_HORIZONTAL);
    ASSERT_EQ(Make(other, h2, 2, {0, 1}, {{0, 5, 0}}), 0);
    Cotation_CDSFree(&h2);
    Cotation_ClearSelection(nullptr);
    Cotation_AddToSelection(l, 1, 0, 0);
    Cotation_AddToSelection(other, 0, 0, 0);
    l->pCotation[1].flDisplacement[0] = 0;
    Cotation_AlignSelected();
    EXPECT_EQ(offset(1), (std::vector<float>{0, -40, 0}));

    // Two angles in one layer: the second warning.
    Layer* angles = LayerAt(3, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {0, 10, 0}});
    CDS a = Style(COTATION_ANGLE);
    // The four nodes are two pairs, one for each side of the angle. Both start at the corner,
    // which is why node 0 comes twice.
    ASSERT_EQ(Make(angles, a, 0, {0, 1, 0, 2}, {{5, 5, 0}}), 0);
    ASSERT_EQ(Make(angles, a, 0, {3, 4, 3, 5}, {{5, 5, 0}}), 1);
    Cotation_CDSFree(&a);
    // Two layers, l and other, have a selection to drop here, hence the null layer instead of one
    // of them.
    Cotation_ClearSelection(nullptr);
    Cotation_AddToSelection(angles, 0, 0, 0);
    Cotation_AddToSelection(angles, 1, 0, 0);
    Cotation_AlignSelected();
    // The newest box is read. Had this call shown none, the text found would still be that of the
    // first warning.
    EXPECT_STREQ(Headless_MessageBoxText(Headless_MessageBoxCount() - 1), LS(26630));
}

TEST_F(CotationOpsTest, BreakingMakesOneDimensionPerPairOnTheSameLine)
{
    Layer* l = LayerAt(1, {{0, 0, 0}, {10, 0, 0}, {25, 0, 0}, {45, 0, 0}});
    CDS h = Style(COTATION_HORIZONTAL);
    // Four nodes in one dimension make three neighbouring pairs: 0-1, 1-2 and 2-3.
    ASSERT_EQ(Make(l, h, 4, {0, 1, 2, 3}, {{0, 20, 0}}), 0);
    Cotation_CDSFree(&h);
    Cotation_AddToSelection(l, 0, 0, 0);
    EXPECT_NE(Cotation_BreakMultiple(), 0);
    ASSERT_EQ(l->iNbCotation, 3);
    for (int d = 0; d < 3; d++) {
        SCOPED_TRACE(d);
        const Cotation& c = l->pCotation[d];
        ASSERT_EQ(c.iNbNode, 2);
        EXPECT_EQ(c.piNode[0], d);
        EXPECT_EQ(c.piNode[1], d + 1);
        float o[3];
        Cotation_GetOffset(&c, o);
        // Each part measures its offset from its own first node, node d, so the node's y is added
        // to get the line's place.
        EXPECT_EQ(l->pNode[d].y + o[1], 20.0f);  // every line on y = 20
    }
    EXPECT_EQ(Selection(l), (std::vector<int>{0, 1, 2}));
    // The three parts have six ends, but the two inner nodes are shared and count once.
    EXPECT_EQ(l->iNbSelection, 4);           // and all their nodes
    EXPECT_EQ(Cotation_BreakMultiple(), 0);  // nothing left to break
}

TEST_F(CotationOpsTest, ForcedValueAskedOnceAndRefusedWhereThereIsNoValue)
{
    ASSERT_EQ(Skarnel_Init(), 1);
    // The refusals are counted by their beeps, so the beep is switched on first.
    bBeep = 1;
    // Two real lengths of 10 mm shown in cm, one of coincident nodes, one
    // shown in degrees.
    Layer* l = LayerAt(1, {{0, 0, 0}, {10, 0, 0}, {0, 5, 0}, {0, 15, 0}, {3, 3, 0}, {3, 3, 0}, {0, 9, 0}, {4, 9, 0}});
    CDS r = Style(COTATION_REAL);
    r.text.iUnit = UNIT_CM;
    ASSERT_EQ(Make(l, r, 2, {0, 1}, {{0, -5, 0}}), 0);
    ASSERT_EQ(Make(l, r, 2, {2, 3}, {{-5, 5, 0}}), 1);
    // Both nodes are at (3, 3): a length of zero gives no factor that could bring it to the value
    // asked.
    ASSERT_EQ(Make(l, r, 2, {4, 5}, {{0, 0, 0}}), 2);
    r.text.iUnit = UNIT_DEG;
    ASSERT_EQ(Make(l, r, 2, {6, 7}, {{0, 0, 0}}), 3);
    Cotation_CDSFree(&r);
    for (int d = 0; d < 4; d++)
        Cotation_AddToSelection(l, d, 0, 0);

    std::string shown;
    coretest::DialogScript script;
    // One step answers for the four selected dimensions, as the value is asked once. IDOK is
    // posted, not sent, so the dialog closes after the step has returned.
    script.steps = {[&](HWND dlg) {
        shown = coretest::ItemText(dlg, 301);
        SetDlgItemText(dlg, 301, "2.5");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    const int beeps = Headless_BeepCount();
    script.Run([] {
        Cotation_ForceValue();
        return 0;
    });
    EXPECT_EQ(shown.substr(0, 1), "1");  // 10 mm shown in cm
    // One beep for the coincident nodes and one for the length shown in degrees.
    EXPECT_EQ(Headless_BeepCount(), beeps + 2);
    // 2.5 cm is 25 mm, so both lengths grow from 10 to 25 with their first node fixed: node 1 goes
    // to x 25, and node 3 to y 5 + 25 = 30.
    EXPECT_FLOAT_EQ(l->pNode[1].x, 25.0f);
    EXPECT_FLOAT_EQ(l->pNode[3].y, 30.0f);
    // A division by the zero length would leave an infinity or a NaN here.
    EXPECT_TRUE(std::isfinite(l->pNode[5].x) && l->pNode[5].x == 3.0f);
    EXPECT_FLOAT_EQ(l->pNode[7].x, 4.0f);

    // Cancel changes nothing.
    coretest::DialogScript cancel;
    cancel.Run([] {
        Cotation_ForceValue();
        return 0;
    });
    EXPECT_FLOAT_EQ(l->pNode[1].x, 25.0f);
    Skarnel_Exit();
}

TEST_F(CotationOpsTest, TextScalingAndDragsOfTheSelection)
{
    Layer* l = LayerAt(1, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {30, 0, 0}, {40, 0, 0}});
    CDS h = Style(COTATION_HORIZONTAL);
    // A height unlike the text's shows whether the two are kept apart.
    h.tolerance.font.flHeight = 7.0f;
    ASSERT_EQ(Make(l, h, 2, {0, 1}, {{0, 10, 0}}), 0);
    CDS t = Style(COTATION_TEXT);
    ASSERT_EQ(Make(l, t, 1, {2}, {{25, 5, 0}, {30, 5, 0}}), 1);
    CDS hatch = Style(COTATION_HATCH);
    ASSERT_EQ(Make(l, hatch, 0, {2, 3, 4}), 2);
    for (CDS* c : {&h, &t, &hatch})
        Cotation_CDSFree(c);
    for (int d = 0; d < 3; d++)
        Cotation_AddToSelection(l, d, 0, 0);

    // Opposite flags, one after the other: the text height must then read 12 and the tolerance
    // height 7, give or take rounding.
    Cotation_ScaleSelectedText(1);
    Cotation_ScaleSelectedText(0);
    CDS back;
    // Zeroed so that neither the conversion nor the later free meets a stray pointer.
    std::memset(&back, 0, sizeof back);
    Cotation_CotationToCDS(&l->pCotation[0], &back, 1);
    EXPECT_NEAR(back.text.font.flHeight, 12.0f, 1e-4);
    EXPECT_NEAR(back.tolerance.font.flHeight, 7.0f, 1e-4);
    Cotation_CDSFree(&back);

    const float v[3] = {1, 2, 0};
    Cotation_MoveSelectedBy(v, 1);  // the lines
    float o[3];
    Cotation_GetOffset(&l->pCotation[0], o);
    EXPECT_EQ(o[1], 12.0f);
    // Points are stored as three floats each, so index 4 is the y of the second point: 5 + 2 = 7.
    EXPECT_EQ(l->pCotation[1].pPoint[4], 7.0f);  // each leader point
    Cotation_MoveSelectedBy(v, 0);               // the texts
    EXPECT_EQ(l->pCotation[2].flDisplacement[1], 2.0f);
    // Puts the text displacement of 2 from the previous move back to zero.
    Cotation_ForceStandard();
    EXPECT_EQ(l->pCotation[2].flDisplacement[1], 0.0f);
}

TEST_F(CotationOpsTest, CreationWithoutAStyleNeedsAPaletteAndReferencesNeedNoNodes)
{
    Layer* l = LayerAt(1, {{0, 0, 0}, {10, 0, 0}, {20, 5, 0}});
    ClickPoint p[2] = {ClickPoint{0, 0, 0, 0, 0, l, 0, l, 1}, ClickPoint{10, 0, 0, 0, 0, l, 1, l, 1}};
    // With a null style the settings must come from the palette, and this test creates none.
    EXPECT_EQ(Cotation_Add(l, 2, 0, 2, p, nullptr), 0);  // no palette, no kind
    // A chain: its placement clicks are free points.
    CDS ref = Style(COTATION_REF_HORIZONTAL, "\\I");
    std::strcpy(szCotationIndex, "9");
    ASSERT_GE(Make(l, ref, 0, {0, 1, 2}, {{0, 20, 0}, {0, 30, 0}}), 0);
    // Three nodes and two placement points give two dimensions.
    ASSERT_EQ(l->iNbCotation, 2);
    // The reference kind serves for creation; what the layer stores here is a plain horizontal
    // dimension.
    EXPECT_EQ(l->pCotation[1].iKind, COTATION_HORIZONTAL);
    EXPECT_STREQ(l->pCotation[1].pText, "\\I");  // a style given skips the index
    EXPECT_STREQ(szCotationIndex, "9");
    Cotation_CDSFree(&ref);
}

TEST_F(CotationOpsTest, PickingCyclesAndLeavesTheFarEdgesOut)
{
    Layer* l = LayerAt(1, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    pLayerCur = l;
    Texts(l, {"A", "B", "C"});
    // The three dimensions get the same frame, so a point inside it hits them all and only the
    // cycle decides which is returned. The frames are written directly, so no drawing is needed.
    const POINT frame[4] = {{100, 100}, {140, 100}, {140, 120}, {100, 120}};
    for (int d = 0; d < 3; d++)
        std::memcpy(l->pCotation[d].ptFrame, frame, sizeof frame);
    const int slot = Layer_GetIndex(l);
    iCotationLastPickLayer = -1;  // no pick yet: the cycle starts at the first dimension
    int s = -1, i = -1;
    // The last pick is remembered between calls: repeated at one point, it steps through 0, 1, 2
    // and wraps to 0.
    for (int expected : {0, 1, 2, 0}) {
        ASSERT_EQ(Cotation_PickAtPoint(120, 110, &s, &i), 1);
        EXPECT_EQ(s, slot);
        EXPECT_EQ(i, expected);
    }
    struct Edge {
        int x, y;
        int hit;
    };
    // The left and top edges belong to the frame, the right and bottom ones do not: x runs from
    // 100 to 139 and y from 100 to 119.
    for (Edge e : {Edge{100, 100, 1}, Edge{139, 119, 1}, Edge{140, 110, 0}, Edge{120, 120, 0}, Edge{99, 110, 0}})
        EXPECT_EQ(Cotation_HitTest(e.x, e.y, l, 0), e.hit) << e.x << "," << e.y;
    // A tilted frame: inside its bounding box but outside the quadrilateral.
    const POINT diamond[4] = {{120, 100}, {140, 110}, {120, 120}, {100, 110}};
    // At x 102 the upper left side of the diamond is at y 109, so (102, 102) lies above it though
    // within the box from (100, 100) to (140, 120).
    std::memcpy(l->pCotation[0].ptFrame, diamond, sizeof diamond);
    EXPECT_EQ(Cotation_HitTest(102, 102, l, 0), 0);
    EXPECT_EQ(Cotation_HitTest(120, 110, l, 0), 1);
}

}  // namespace
