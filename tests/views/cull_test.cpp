// Hidden-facet removal on real hidden-surface lists (what goes, what stays,
// what the status bar is told, and that the picture does not change), and
// the settings dialog of the wireframe-plus-facets mode.
#include <string>
#include <vector>

#include "skarnel/skarnel.h"

#include "model/facet.h"
#include "sdk/statusbar.h"

#include "views/render/cull.h"
#include "views/render/filaire.h"

#include "shell/main.h"

#include "tests/model/dialog_script.h"
#include "tests/views/facet_scene.h"

namespace {

using vtest::Canvas;
using vtest::SceneView;

// What the cull tells the status bar: the texts of part 1 and the gauge.
struct StatusRecord {
    std::vector<std::string> texts;
    bool gaugeOn = false;
    int gaugeSwitches = 0;
};
// The window procedure has no access to the fixture, so it finds the running test's record here.
// While this is null, messages are not recorded.
StatusRecord* gRecord = nullptr;

LRESULT CALLBACK StatusProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (gRecord && wParam == STATUS_PROMPT) {
        // The text is copied at once, since the sender may reuse its buffer after the message.
        if (msg == XSB_SETTEXT)
            gRecord->texts.emplace_back(reinterpret_cast<const char*>(lParam));
        if (msg == XSB_SETGAUGE) {
            gRecord->gaugeOn = lParam == 1;
            gRecord->gaugeSwitches++;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Puts a recording window in place of the program's status bar and opens a scene seen from above,
// so a test can add squares, build the ordered list, cull it and then read both the list and the
// messages.
class CullTest : public vtest::FacetSceneTest {
  protected:
    void SetUp() override
    {
        FacetSceneTest::SetUp();
        WNDCLASS wc{};
        wc.lpfnWndProc = StatusProc;
        wc.lpszClassName = "CullTestStatus";
        // The result is not checked: the class may still be registered from an earlier test, and
        // the window can be created from it all the same.
        RegisterClass(&wc);
        status = CreateWindow("CullTestStatus", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(&hwndStatus);
        hwndStatus = status;
        gRecord = &record;
        Open(SceneView::Top, 3);
    }
    void TearDown() override
    {
        // Detached before the window is destroyed and before the record goes away with the
        // fixture.
        gRecord = nullptr;
        hwndStatus = nullptr;
        DestroyWindow(status);
        FacetSceneTest::TearDown();
    }
    // Starts an empty scene in the middle of a test. The cached rendering and the old scene are
    // dropped first, so facets of the previous case cannot turn up in the next list.
    void Reopen(SceneView view)
    {
        Bsp_ResetRenderCache();
        vtest::freeTestScene();
        Open(view, 3);
    }
    // Projects the facets and builds the ordered list into a canvas.
    void Build(Canvas& canvas)
    {
        Project();
        Render(canvas);
    }
    // Facet indices in the order of the rendered list, comparable with what AddSquare returned.
    std::vector<int> Facets() const
    {
        std::vector<int> out;
        for (const VisibleFacet& e : List())
            out.push_back(e.iFacet);
        return out;
    }

    HWND status = nullptr;
    StatusRecord record;
};

TEST_F(CullTest, CoveredFacetsGoAndTheCountIsReported)
{
    // Seen from above: a hidden copy under the top square, a larger square
    // below that shows around it, and a small one under the top square.
    const int top = AddSquare(facets, 0, 0, 2, 3, 10);
    AddSquare(facets, 0, 0, 1, 3, 20);
    const int larger = AddSquare(facets, 0, 0, 0, 5, 30);
    AddSquare(facets, 1, 1, 0.5f, 1, 40);
    Canvas canvas(kWidth, kHeight);
    Build(canvas);
    // The four squares must be listed before the cull; otherwise a short list afterwards would
    // prove nothing.
    ASSERT_EQ(iNbRenderFacet, 4);

    OptimizeView_RemoveHiddenFacets();
    std::vector<int> left = Facets();
    // The list is in drawing order, so it is sorted before being compared with the indices in
    // order of creation.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<int>{top, larger}));
    ASSERT_FALSE(record.texts.empty());
    // Two of the four facets are gone: the copy at height 1 and the small square at 0.5, both
    // under the top one at height 2.
    EXPECT_NE(record.texts.back().find(" 2/4"), std::string::npos) << record.texts.back();
    EXPECT_FALSE(record.gaugeOn);
}

TEST_F(CullTest, TransparentFacetsHideNothingAndShortListsAreLeftAlone)
{
    // A lone facet and a fully transparent stack have nothing that could hide or be hidden, so no
    // status text is expected. One opaque facet behind a transparent one is still enough for a
    // report, though nothing is removed.
    struct Case {
        const char* name;
        int squares;      // identical squares stacked, the nearest last
        bool frontClear;  // the nearest one is transparent
        bool allClear;    // every one is transparent
        int expectLeft;
        bool reported;
    } cases[] = {
        {"one facet", 1, false, false, 1, false},
        {"two identical", 2, false, false, 1, true},
        {"transparent in front", 2, true, false, 2, true},
        {"all transparent", 3, true, true, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen(SceneView::Top);
        // Reset after the scene is reopened, so the texts counted below belong to this case.
        record = StatusRecord{};
        for (int k = 0; k < c.squares; k++) {
            // The height grows with k, so seen from above the last square added is the nearest.
            // With two squares, "transparent in front" marks k = 1 and leaves k = 0 opaque.
            const int f = AddSquare(facets, 0, 0, static_cast<float>(k), 3, 10 + k);
            const bool clear = c.allClear || (c.frontClear && k == c.squares - 1);
            if (clear)
                facets->pFacet[f].uFlags |= FACET_TRANSPARENT;
        }
        Canvas canvas(kWidth, kHeight);
        Build(canvas);
        ASSERT_EQ(iNbRenderFacet, c.squares);
        OptimizeView_RemoveHiddenFacets();
        EXPECT_EQ(iNbRenderFacet, c.expectLeft);
        EXPECT_EQ(!record.texts.empty(), c.reported);
        EXPECT_FALSE(record.gaugeOn);
        // Of the four cases, this picks "two identical".
        if (c.squares == 2 && !c.frontClear) {
            ASSERT_EQ(iNbRenderFacet, 1);
            EXPECT_EQ(pRenderFacet[0].iFacet, 1);  // the nearer one stays
            EXPECT_NE(record.texts.back().find(" 1/2"), std::string::npos);
        }
    }
}

TEST_F(CullTest, RepaintingTheCulledListDrawsTheSamePicture)
{
    // Overlapping squares at random places and heights in a perspective view.
    Reopen(SceneView::Perspective);
    for (int k = 0; k < 40; k++)
        AddSquare(facets, static_cast<float>(Random_Int(9) - 4), static_cast<float>(Random_Int(9) - 4),
                  static_cast<float>(k % 7) * 0.3f, 0.5f + static_cast<float>(k % 3), 10 + k * 5);
    Canvas before(kWidth, kHeight);
    Build(before);
    const int size = iNbRenderFacet;
    OptimizeView_RemoveHiddenFacets();
    // Some facets must really have gone, or comparing the two pictures would show nothing.
    EXPECT_LT(iNbRenderFacet, size);

    Canvas after(kWidth, kHeight);
    // This canvas does not go through Build, so the palette has to be selected and realized here
    // for the colours to match.
    SelectPalette(after.dc, hPalette, FALSE);
    RealizePalette(after.dc);
    // Paints straight from the culled list. Calling Build again would make a new list and bring
    // the removed facets back.
    ASSERT_EQ(Facet_RenderList(after.dc, &rectDrawWin, &rectDrawWin), 1);
    EXPECT_EQ(vtest::countDifferences(before.picture(), after.picture()), 0);
}

TEST_F(CullTest, WireFacetDialogShowsAndStoresTheSwitches)
{
    const int saved = iWireFacetFlags;
    // Real edges on and virtual edges off. The clicks on 1402 and 1406 turn real edges off and the
    // reversed switch on, which leaves BSP and REVERSED after OK.
    iWireFacetFlags = WIREFACET_REAL_EDGES | WIREFACET_BSP;
    bool realShown = false, virtualShown = true;
    coretest::DialogScript ok;
    ok.steps = {[&](HWND dlg) {
        realShown = IsDlgButtonChecked(dlg, 1402) == BST_CHECKED;
        virtualShown = IsDlgButtonChecked(dlg, 1403) == BST_CHECKED;
        coretest::Click(dlg, 1402);
        coretest::Click(dlg, 1406);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(ok.Run(Filaire_EditSettings), IDOK);
    EXPECT_TRUE(realShown);
    EXPECT_FALSE(virtualShown);
    EXPECT_EQ(iWireFacetFlags, WIREFACET_BSP | WIREFACET_REVERSED);

    coretest::DialogScript cancel;
    // No step closes the dialog, and Run still ends it with IDCANCEL; the click on 1403 must leave
    // the stored flags as they were.
    cancel.steps = {[](HWND dlg) { coretest::Click(dlg, 1403); }};
    EXPECT_EQ(cancel.Run(Filaire_EditSettings), IDCANCEL);
    EXPECT_EQ(iWireFacetFlags, WIREFACET_BSP | WIREFACET_REVERSED);
    // The flags are program-wide, so later tests get back the value they had.
    iWireFacetFlags = saved;
}

}  // namespace
