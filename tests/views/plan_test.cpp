/*
 * Checks the lists of planes and projections: their stored byte records, the combo boxes that show
 * and choose the current entry, deletion, the drawing of a chosen plane, and the projection
 * settings dialog. The fixture builds a top-view scene and a real combo box, and Notify passes
 * that combo to a handler together with a code. Code 104 fills the closed combo with the current
 * entry, 110 fills the opened list, and 109 makes the combo's selection current. The lists and
 * their current indices are globals, so TearDown empties them between tests.
 */
#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"

#include "skarnel/skarnel.h"

#include "model/layer.h"
#include "model/utils.h"

#include "views/draw.h"
#include "views/linestyle.h"
#include "views/plan.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/picture.h"
#include "tests/support/record_bytes.h"
#include "tests/support/scene.h"

namespace {

using coretest::Click;
using coretest::DialogScript;

// The scene and the drawing window share this size. Half of it, (160, 130), is where the world
// origin falls in the top view.
constexpr int kW = 320, kH = 260;

class PlanTest : public vtest::HeadlessTest {
  protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        vtest::buildTestScene(vtest::SceneView::Top, kW, kH);
        combo = CreateWindowEx(0, "COMBOBOX", "", WS_POPUP | CBS_DROPDOWNLIST, 0, 0, 100, 200, nullptr, nullptr,
                               nullptr, nullptr);
        item.combo = combo;
    }
    void TearDown() override
    {
        // Teardown undoes SetUp in reverse: the lists go first, while the scene still exists, and
        // the base fixture goes last.
        Plan_FreeAll();
        Proj_FreeAll();
        DestroyWindow(combo);
        vtest::freeTestScene();
        HeadlessTest::TearDown();
    }
    // ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
    // calling test. Each `p` lives for one turn of the loop, so the list has to keep its own copy.
    static void AddPlans(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            Plan p{};
            snprintf(p.szName, sizeof p.szName, "%s", name);
            ASSERT_TRUE(Plan_Add(&p));
        }
    }
    void Notify(void (*notify)(XNotify*), int code)
    {
        XNotify n{code, 0, &item, 0};
        notify(&n);
    }
    // CB_GETLBTEXT takes no buffer size, so every entry must fit in 128 bytes with its terminator.
    std::vector<std::string> Items() const
    {
        std::vector<std::string> out;
        int n = (int)SendMessage(combo, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            char text[128] = "";
            SendMessage(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
            out.push_back(text);
        }
        return out;
    }
    // Gives CB_ERR, which is -1, when nothing is selected.
    int Sel() const { return (int)SendMessage(combo, CB_GETCURSEL, 0, 0); }

    HWND combo = nullptr;
    XButtonInfo item{};
};

TEST_F(PlanTest, StoredFormsAreSizeNameThenPointsLittleEndian)
{
    Proj proj{};
    strcpy(proj.szName, "Sol");
    proj.flPoint[2][2] = 1.0f;
    proj.flDirEnd[2] = -2.0f;
    uint8_t b[PROJ_STORED_SIZE];
    Proj_ToStored(&proj, b);
    // The layout is a 4-byte size, a 40-byte name, nine point floats from 44, then the direction's
    // start at 80 and end at 92, which makes 104 bytes. The last point float is at 44 + 32 = 76,
    // and flDirEnd[2] at 92 + 8 = 100.
    EXPECT_EQ(LoadUInt32(b), 104u);
    EXPECT_STREQ((const char*)b + 4, "Sol");
    EXPECT_EQ(LoadFloat(b + 44 + 8 * 4), 1.0f);
    EXPECT_EQ(LoadFloat(b + 100), -2.0f);
    // A stored name without terminator is cut inside its field.
    memset(b + 4, 'x', 40);
    Proj back{};
    Proj_FromStored(&back, b);
    // All 40 bytes of the name field were filled, so 39 characters survive and the last place goes
    // to the terminator. The floats after the name must still read correctly.
    EXPECT_EQ(strlen(back.szName), 39u);
    EXPECT_EQ(back.flDirEnd[2], -2.0f);

    Plan plan{};
    strcpy(plan.szName, "Mur");
    plan.flPoint[1][0] = 3.5f;
    uint8_t c[PLAN_STORED_SIZE];
    Plan_ToStored(&plan, c);
    EXPECT_EQ(LoadUInt32(c), 80u);
    // A plan has the same start but no direction, hence 80 bytes. Row 1, column 0 is the fourth
    // float: 44 + 3 * 4 = 56.
    EXPECT_EQ(LoadFloat(c + 56), 3.5f);

    // Both records whole against their layouts, nothing past them.
    for (int i = 0; i < 9; ++i) {
        // Every float within a record gets a different value, so two swapped fields or a
        // transposed point array show up as differing bytes.
        plan.flPoint[i / 3][i % 3] = float(i) + 0.5f;
        proj.flPoint[i / 3][i % 3] = float(i) - 0.5f;
    }
    for (int k = 0; k < 3; ++k) {
        proj.flDirStart[k] = float(10 + k);
        proj.flDirEnd[k] = float(-10 - k);
    }
    strcpy(proj.szName, "Sol");
    vtest::RecordBytes wantPlan(80), wantProj(104);
    wantPlan.i32(0, 80).text(4, "Mur");
    wantProj.i32(0, 104).text(4, "Sol");
    for (int i = 0; i < 9; ++i) {
        wantPlan.f32(size_t(44 + 4 * i), float(i) + 0.5f);
        wantProj.f32(size_t(44 + 4 * i), float(i) - 0.5f);
    }
    for (int k = 0; k < 3; ++k) {
        wantProj.f32(size_t(80 + 4 * k), float(10 + k));
        wantProj.f32(size_t(92 + 4 * k), float(-10 - k));
    }
    std::vector<uint8_t> gotPlan = vtest::Serialised(80, [&](uint8_t* out) { Plan_ToStored(&plan, out); });
    std::vector<uint8_t> gotProj = vtest::Serialised(104, [&](uint8_t* out) { Proj_ToStored(&proj, out); });
    EXPECT_EQ(gotPlan, wantPlan.bytes) << ::testing::PrintToString(vtest::DifferingBytes(gotPlan, wantPlan.bytes));
    EXPECT_EQ(gotProj, wantProj.bytes) << ::testing::PrintToString(vtest::DifferingBytes(gotProj, wantProj.bytes));
}

TEST_F(PlanTest, CombosShowTheCurrentEntryOrTheNoneText)
{
    // Empty lists: the closed and open combos both hold the "none" text, and
    // choosing it changes nothing.
    Notify(Plan_ComboNotify, 104);
    EXPECT_EQ(Items(), std::vector<std::string>{"Aucun plan"});
    Notify(Plan_ComboNotify, 110);
    EXPECT_EQ(Items(), std::vector<std::string>{"Aucun plan"});
    EXPECT_EQ(Sel(), 0);
    // Choosing the "none" text must not be taken for choosing entry 0 of an empty list.
    Notify(Plan_ComboNotify, 109);
    EXPECT_EQ(iCurPlan, 0);
    EXPECT_EQ(iNbPlan, 0);
    Notify(Proj_ComboNotify, 104);
    EXPECT_EQ(Items(), std::vector<std::string>{"Aucune projection"});

    AddPlans({"Sol", "Mur", "Toit"});
    iCurPlan = 1;
    Notify(Plan_ComboNotify, 104);
    EXPECT_EQ(Items(), std::vector<std::string>{"plan : Mur"});
    // The closed combo has a single row, so its position says nothing about the plan. The item
    // data carries the index in the list, here 1.
    EXPECT_EQ(SendMessage(combo, CB_GETITEMDATA, 0, 0), 1);
    Notify(Plan_ComboNotify, 110);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Sol", "Mur", "Toit"}));
    EXPECT_EQ(Sel(), 1);
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    Notify(Plan_ComboNotify, 109);
    EXPECT_EQ(iCurPlan, 2);

    // A drop-down filled before a deletion does not select past the list.
    Plan_DeleteCurrent();
    Plan_DeleteCurrent();
    // Two of the three plans are gone, but the combo still has its three old rows. Row 2 no longer
    // matches a plan, so the handler must check the index against iNbPlan and leave iCurPlan at 0.
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    Notify(Plan_ComboNotify, 109);
    EXPECT_EQ(iCurPlan, 0);

    Proj p{};
    strcpy(p.szName, "Ombre");
    ASSERT_TRUE(Proj_Add(&p));
    Notify(Proj_ComboNotify, 104);
    EXPECT_EQ(Items(), std::vector<std::string>{"proj : Ombre"});
    XNotify none{104, 0, nullptr, 0};
    Plan_ComboNotify(&none);  // no combo: ignored
    Plan_ComboNotify(nullptr);
}

TEST_F(PlanTest, DeletingTheCurrentEntryMakesTheFirstCurrent)
{
    // The beep counter runs on across tests, so only the difference counts. Deleting from an empty
    // list beeps once for each of the two calls.
    int beeps = Headless_BeepCount();
    Plan_DeleteCurrent();
    Proj_DeleteCurrent();
    EXPECT_EQ(Headless_BeepCount() - beeps, 2);

    AddPlans({"A", "B", "C", "D", "E"});
    // Deleting "C" at index 2 closes the gap, leaving A, B, D, E with "D" at index 2. The current
    // entry goes back to 0 instead of staying on the one that moved up.
    iCurPlan = 2;
    Plan_DeleteCurrent();
    ASSERT_EQ(iNbPlan, 4);
    EXPECT_EQ(iCurPlan, 0);
    EXPECT_STREQ(pPlan[2].szName, "D");

    Plan_FreeAll();
    AddPlans({"Seul"});
    Plan_DeleteCurrent();
    EXPECT_EQ(iNbPlan, 0);
    // The index is 0 for an empty list too, so iCurPlan alone does not tell whether a plan exists;
    // iNbPlan does.
    EXPECT_EQ(iCurPlan, 0);
    Notify(Plan_ComboNotify, 104);
    EXPECT_EQ(Items(), std::vector<std::string>{"Aucun plan"});
}

TEST_F(PlanTest, ChosenPlaneIsDrawnInTheCurrentLayerColour)
{
    // The log is passed on by address, so it must outlive the window, which is destroyed at the
    // end of the test.
    vtest::MessageLog log;
    vtest::registerLoggingClasses(&log);
    hwndDraw =
        CreateWindowEx(0, "VTestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, kW, kH, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwndDraw, nullptr);
    // Pending messages are handled first, so that a late paint cannot cover the white background
    // or the lines drawn on it.
    Headless_RunUntilIdle();
    HDC dc = GetDC(hwndDraw);
    PatBlt(dc, 0, 0, kW, kH, WHITENESS);
    // The top view maps x to 160 + 12 x and y to 130 - 12 y.
    Proj p{};
    strcpy(p.szName, "P");
    // On screen the corners fall at (160, 130), (220, 130) and (160, 70). The direction below runs
    // from (100, 130) to (100, 190), so the pixel tested at (100, 160) is its middle.
    const float tri[3][3] = {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}};
    memcpy(p.flPoint, tri, sizeof tri);
    p.flDirStart[0] = -5;
    p.flDirEnd[0] = -5;
    p.flDirEnd[1] = -5;
    ASSERT_TRUE(Proj_Add(&p));
    SendMessage(combo, CB_RESETCONTENT, 0, 0);
    Notify(Proj_ComboNotify, 110);
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    Notify(Proj_ComboNotify, 109);

    PALETTEENTRY e{};
    // The layer's colour is a palette index, so the expected value is read from the palette and
    // packed as 0xRRGGBB to compare with the captured pixels.
    GetPaletteEntries(hPalette, (UINT)Layer_GetDrawColorIndex(pLayerCur), 1, &e);
    const uint32_t colour = (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
    const vtest::Picture pic = vtest::captureDC(dc);
    auto px = [&](int x, int y) { return pic.at(x, y) & 0xFFFFFF; };
    EXPECT_EQ(px(190, 130), colour);     // first edge, y = 0
    EXPECT_EQ(px(190, 131), colour);     // three pixels wide
    EXPECT_EQ(px(160, 100), colour);     // third edge, x = 0
    EXPECT_EQ(px(190, 100), colour);     // the closing diagonal (x 2.5, y 2.5)
    EXPECT_EQ(px(100, 160), colour);     // direction segment
    // This pixel is 10 above the first edge and 15 to the right of the third, well clear of lines
    // three pixels wide.
    EXPECT_EQ(px(175, 120), 0xFFFFFFu);  // inside stays empty
    ReleaseDC(hwndDraw, dc);
    DestroyWindow(hwndDraw);
    // hwndDraw is a global, so it is cleared once the window is gone, lest later code draw through
    // a dead handle.
    hwndDraw = nullptr;
}

TEST_F(PlanTest, ProjectionSettingsDialog)
{
    // A facet value of 3 or 4 is the number of sides, and -1 means no facets. `move` chooses
    // between buttons 301 and 302.
    struct Case {
        int move, linked, facet;
    } cases[] = {{1, 1, 3}, {0, 0, 4}, {1, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facet);
        int move = c.move, linked = c.linked, facet = c.facet;
        DialogScript script;
        // The step runs while the dialog is open. IDOK is posted, not sent, so the step finishes
        // before the dialog handles it and closes.
        script.steps = {[&](HWND dlg) {
            EXPECT_EQ(IsDlgButtonChecked(dlg, 301) == BST_CHECKED, c.move == 1);
            EXPECT_EQ(IsDlgButtonChecked(dlg, 302) == BST_CHECKED, c.move == 0);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, 300)) != 0, c.move == 1);
            EXPECT_EQ(IsDlgButtonChecked(dlg, 305) == BST_CHECKED, c.facet != -1);
            EXPECT_EQ(IsDlgButtonChecked(dlg, 303) == BST_CHECKED, c.facet == 3);
            EXPECT_EQ(IsDlgButtonChecked(dlg, 304) == BST_CHECKED, c.facet == 4);
            // The side-count buttons can be used only while the facet box, 305, is ticked.
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dlg, 303)) != 0, c.facet != -1);
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        }};
        EXPECT_EQ(script.Run([&] { return Proj_EditSettings(&move, &linked, &facet); }), IDOK);
        // Pressing OK without touching anything must return the values passed in, including -1 for
        // no facets.
        EXPECT_EQ(move, c.move);
        EXPECT_EQ(linked, c.linked);
        EXPECT_EQ(facet, c.facet);
    }

    // Ticking facets without a side count gives quadrilaterals; moving the
    // nodes disables the links.
    int move = 1, linked = 0, facet = -1;
    DialogScript script;
    script.steps = {[](HWND dlg) {
        Click(dlg, 305);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 304)));
        Click(dlg, 302);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 300)));
        EXPECT_EQ(IsDlgButtonChecked(dlg, 301), (UINT)BST_UNCHECKED);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    script.Run([&] { return Proj_EditSettings(&move, &linked, &facet); });
    EXPECT_EQ(facet, 4);
    EXPECT_EQ(move, 0);

    // Cancel changes nothing.
    DialogScript cancel;
    cancel.steps = {[](HWND dlg) {
        Click(dlg, 303);
        Click(dlg, 301);
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    // The values come in as facet 4 and move 0 from the dialog before, and the clicks choose 3
    // sides and the other move button. Had Cancel kept them, the result would be 3 and 1.
    EXPECT_EQ(cancel.Run([&] { return Proj_EditSettings(&move, &linked, &facet); }), IDCANCEL);
    EXPECT_EQ(facet, 4);
    EXPECT_EQ(move, 0);
}

}  // namespace
