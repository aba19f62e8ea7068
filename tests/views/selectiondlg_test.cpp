// The settings dialogs of the marks and the selection: what each shows, what
// OK writes back and what Cancel leaves; the question before a tool's facets.
#include <gtest/gtest.h>

#include <vector>

#include "platform/winctrl.h"

#include "model/facet.h"
#include "model/facetmerge.h"
#include "model/facetselect.h"
#include "model/modelprefs.h"
#include "model/selection.h"

#include "views/nodemarks.h"
#include "views/selectiondlg.h"

#include "tests/model/core_fixture.h"
#include "tests/model/dialog_script.h"
#include "tests/support/kept.h"

namespace {

using coretest::Click;
using coretest::DialogScript;

// Runs each settings dialog by script and checks what it shows on opening, what OK writes back and
// what Cancel leaves alone. A step gets the dialog's window and acts on its controls, and Run
// hands back the dialog's own result. The dialogs work on globals or on the current selection, so
// each test sets these up before it calls Run.
class SelectionDlgTest : public coretest::ModelTest {
  protected:
    // bAutoFacet is not among these, so the test that changes it puts the old value back by hand.
    vtest::Kept<int, int, int> kept{iNodeStyle, iNodeColour, iAutoSelectFlags};
    // A unit square of two triangles, both selected.
    static Layer* TwoTriangles(int num)
    {
        // The triangles 0-1-2 and 0-2-3 share the diagonal from node 0 to node 2. Their facets are
        // selected as numbers 0 and 1, so the layer must hold no facets beforehand.
        Layer* l = LayerWithPoints(num, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        Facet_Add(l, 1, 5, 3, 0, 1, 2, NODE_NONE, nullptr, 0, 0);
        Facet_Add(l, 1, 7, 3, 0, 2, 3, NODE_NONE, nullptr, 0, 0);
        Facet_AddToSelection(l, 0, 0, 0, 1);
        Facet_AddToSelection(l, 1, 0, 0, 1);
        return l;
    }
};

TEST_F(SelectionDlgTest, NodeStyleIsStoredOnlyOnOk)
{
    iNodeStyle = NODE_STYLE_SQUARE;
    iNodeColour = 31;
    DialogScript cancel;
    cancel.steps = {[](HWND dlg) {
        Click(dlg, IDC_NODE_CROSS);
        // Posted rather than sent, so the step finishes before the dialog handles the command and
        // closes.
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(cancel.Run([] { return NodeStyle_Dialog(); }), IDCANCEL);
    EXPECT_EQ(iNodeStyle, NODE_STYLE_SQUARE);

    UINT squareShown = 0;
    DialogScript ok;
    ok.steps = {[&](HWND dlg) {
        // Read before the click below, which moves the check to the cross.
        squareShown = IsDlgButtonChecked(dlg, IDC_NODE_SQUARE);
        // The picture beside a radio button checks it.
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDC_NODE_CROSS_PICTURE, STN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDC_NODE_CROSS_PICTURE)));
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(ok.Run([] { return NodeStyle_Dialog(); }), IDOK);
    EXPECT_EQ(squareShown, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(iNodeStyle, NODE_STYLE_CROSS);
    // The colour was never touched, so OK must write back the same 31.
    EXPECT_EQ(iNodeColour, 31);
}

TEST_F(SelectionDlgTest, AutoSelectShowsAndStoresTheFlags)
{
    // 62 holds the nodes and curves flags but not AUTOSELECT_ON, so one click sets a flag and the
    // other clears one.
    iAutoSelectFlags = 62;
    DialogScript script;
    bool onShown = true, nodesShown = false;
    script.steps = {[&](HWND dlg) {
        onShown = IsDlgButtonChecked(dlg, IDC_AUTOSELECT_ON) == BST_CHECKED;
        nodesShown = IsDlgButtonChecked(dlg, IDC_AUTOSELECT_NODES) == BST_CHECKED;
        Click(dlg, IDC_AUTOSELECT_ON);
        Click(dlg, IDC_AUTOSELECT_CURVES);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(script.Run(Selection_AutoSelectSettingsDialog), IDOK);
    EXPECT_FALSE(onShown);
    EXPECT_TRUE(nodesShown);
    EXPECT_EQ(iAutoSelectFlags, 62 + AUTOSELECT_ON - AUTOSELECT_CURVES);

    DialogScript cancel;
    // No closing command is posted here; the run is still expected to end as IDCANCEL and to drop
    // the click.
    cancel.steps = {[](HWND dlg) { Click(dlg, IDC_AUTOSELECT_NODES); }};
    EXPECT_EQ(cancel.Run(Selection_AutoSelectSettingsDialog), IDCANCEL);
    EXPECT_EQ(iAutoSelectFlags, 62 + AUTOSELECT_ON - AUTOSELECT_CURVES);
    iAutoSelectFlags = 62;
}

TEST_F(SelectionDlgTest, MergeOptionsMapTheSliderToTolerances)
{
    int v = 1, c = 0;
    double t = 1e-9;
    DialogScript cancel;
    cancel.steps = {[](HWND dlg) {
        Click(dlg, IDC_MERGE_ALL_EDGES);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(cancel.Run([&] { return FacetMerge_OptionsDialog(&v, &c, &t); }), IDCANCEL);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(t, 1e-9);

    LRESULT shown = -1;
    UINT strictChecked = 0;
    DialogScript ok;
    ok.steps = {[&](HWND dlg) {
        // Taken before the slider is moved, so it shows how the incoming tolerance was mapped.
        shown = SendDlgItemMessage(dlg, IDC_MERGE_TOLERANCE, TBM_GETPOS, 0, 0);
        strictChecked = IsDlgButtonChecked(dlg, IDC_MERGE_VIRTUAL_ONLY);
        Click(dlg, IDC_MERGE_ALL_EDGES);
        Click(dlg, IDC_MERGE_COMMON_TO_VIRTUAL);
        SendDlgItemMessage(dlg, IDC_MERGE_TOLERANCE, TBM_SETPOS, TRUE, 0);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(ok.Run([&] { return FacetMerge_OptionsDialog(&v, &c, &t); }), IDOK);
    EXPECT_EQ(shown, 8);  // 1e-9 sits at the strict end
    EXPECT_EQ(strictChecked, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(c, 1);
    // The slider runs backwards: position 0 is the loosest tolerance, 0.1, and position 8 the
    // strictest seen here, 1e-9.
    EXPECT_DOUBLE_EQ(t, 0.1);
}

TEST_F(SelectionDlgTest, FacetAttributesKeepWhatWasNotTouched)
{
    Layer* a = TwoTriangles(0);
    Layer* b = TwoTriangles(1);
    a->pFacet[0].iColor = a->pFacet[1].iColor = 5;
    b->pFacet[0].iColor = b->pFacet[1].iColor = 7;
    a->pFacet[0].uFlags |= FACET_TRANSPARENT;
    Layer* locked = TwoTriangles(2);
    // Locked after its facets were selected, so the lock alone must keep the dialog from changing
    // them.
    locked->uFlags |= LAYER_LOCKED_TEMP;

    UINT state = 0;
    DialogScript untouched;
    untouched.steps = {[&](HWND dlg) {
        state = IsDlgButtonChecked(dlg, IDC_FACET_TRANSPARENT);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(untouched.Run([] { return FacetAttr_Dialog(); }), IDOK);
    // One of the four unlocked facets is transparent, so the box can show neither state. OK must
    // then leave each facet's flag and colour as they were.
    EXPECT_EQ(state, static_cast<UINT>(BST_INDETERMINATE));
    EXPECT_EQ(a->pFacet[1].iColor, 5);
    EXPECT_EQ(b->pFacet[0].iColor, 7);
    EXPECT_TRUE(a->pFacet[0].uFlags & FACET_TRANSPARENT);
    EXPECT_FALSE(a->pFacet[1].uFlags & FACET_TRANSPARENT);

    // Indeterminate -> checked -> cleared -> checked.
    std::vector<UINT> states;
    DialogScript clicked;
    clicked.steps = {[&](HWND dlg) {
        // The first click leaves the mixed state and later ones only toggle. An odd count ends on
        // checked, which OK then gives to all four facets.
        for (int i = 0; i < 3; ++i) {
            Click(dlg, IDC_FACET_TRANSPARENT);
            states.push_back(IsDlgButtonChecked(dlg, IDC_FACET_TRANSPARENT));
        }
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(clicked.Run([] { return FacetAttr_Dialog(); }), IDOK);
    EXPECT_EQ(states, (std::vector<UINT>{BST_CHECKED, BST_UNCHECKED, BST_CHECKED}));
    for (Layer* l : {a, b})
        for (int f = 0; f < 2; ++f)
            EXPECT_TRUE(l->pFacet[f].uFlags & FACET_TRANSPARENT);
    EXPECT_FALSE(locked->pFacet[0].uFlags & FACET_TRANSPARENT);

    DialogScript cancel;
    cancel.steps = {[](HWND dlg) {
        // All four facets are transparent by now, so this click clears the box and a write on
        // Cancel would show.
        Click(dlg, IDC_FACET_TRANSPARENT);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(cancel.Run([] { return FacetAttr_Dialog(); }), IDCANCEL);
    EXPECT_TRUE(b->pFacet[1].uFlags & FACET_TRANSPARENT);
}

TEST_F(SelectionDlgTest, ToolFacetsFollowTheAutomaticFacetSetting)
{
    const int saved = bAutoFacet;
    Layer* l = LayerWithNodes(0, 3);
    Select(l, {0, 1, 2});
    struct Case {
        int setting, answer, made, asked;
    };
    // Setting 0 neither asks nor creates, 1 creates without asking, and 2 asks and follows the
    // answer.
    const Case cases[] = {{0, 0, 0, 0}, {2, IDNO, 0, 1}, {2, IDYES, 1, 1}, {1, 0, 1, 0}};
    for (const Case& c : cases) {
        // Drops the facet of the previous case, so that iNbFacet counts this case alone; the three
        // selected nodes serve every case.
        Facet_FreeAll(l);
        bAutoFacet = c.setting;
        const int boxes = Headless_MessageBoxCount();
        // An answer of 0 marks a case that expects no question. Queuing one there could leave it
        // waiting for a later message box.
        if (c.answer)
            Headless_QueueMessageBoxAnswer(c.answer);
        EXPECT_EQ(Facet_AutoCreateFromSelection(), c.made) << c.setting;
        EXPECT_EQ(l->iNbFacet, c.made) << c.setting;
        EXPECT_EQ(Headless_MessageBoxCount() - boxes, c.asked) << c.setting;
    }
    bAutoFacet = saved;
}

}  // namespace
