/*
 * Drives the point-of-view dialogs as a user would, then checks the globals or the record they
 * were opened on. A DialogScript holds steps that receive the open dialog; Run opens it through
 * the given function and hands back that function's result. Steps fill controls by number, click
 * buttons and finally post OK or Cancel. The manager edits a working copy of iNbPov/pPov, so the
 * tests compare the list box during the run with the global list after it.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "model/extrema.h"
#include "model/layer.h"
#include "model/metrics.h"
#include "model/toolstate.h"

#include "views/draw.h"
#include "views/numfield.h"
#include "views/povdlg.h"

#include "tests/model/camera_fixture.h"
#include "tests/model/dialog_script.h"

namespace {

using coretest::Click;
using coretest::DialogScript;
using coretest::ItemText;

// Besides the camera globals, the fixture guards pfnPovListChooseFile, a global function pointer
// that a test may replace. It is saved in SetUp and put back first in TearDown, so no later test
// calls a replacement.
class PovDialogTest : public coretest::CameraTest {
  protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        Metrics_Reset();
        Metrics_CalculGlobales();
        iLastShow = VIEW_PERSPECTIVE;
        rectDrawWin = RECT{0, 0, 400, 300};
        Pov_AutoPerspective(&povPers, &rectDrawWin);
        // Starts with one known part set, which lets a test tell from the final value which check
        // boxes the dialog wrote back.
        iPovShowFlags = POVPART_PYRAMID;
        path = std::string(testing::TempDir()) + "velmora_povdlg_" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + std::to_string((long)getpid()) +
               ".pov";
        savedChooser = pfnPovListChooseFile;
    }
    void TearDown() override
    {
        pfnPovListChooseFile = savedChooser;
        Pov_FreeAll();
        std::remove(path.c_str());
        CameraTest::TearDown();
    }
    // Saved points of view named as given, each with its shown-layer list.
    static void Save(std::initializer_list<const char*> names)
    {
        // Pov_AddCurrent takes the name from the current camera, so the name is written there
        // first. After the loop, the current camera still carries the last name given.
        for (const char* name : names) {
            snprintf(pCurPov->szName, POV_NAME_LEN, "%s", name);
            ASSERT_TRUE(Pov_AddCurrent(&iNbPov, &pPov));
        }
    }
    static std::vector<std::string> Names(int count, const Pov* list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < count; i++)
            out.push_back(list[i].szName);
        return out;
    }
    // Reads the list box itself, not the records behind it, so a dialog that changes its list
    // without refreshing the box is caught.
    static std::vector<std::string> Entries(HWND dlg)
    {
        std::vector<std::string> out;
        int n = (int)SendDlgItemMessage(dlg, 308, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            char text[64] = "";
            SendDlgItemMessage(dlg, 308, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
            out.push_back(text);
        }
        return out;
    }
    // LB_SETCURSEL sends no notification when a program uses it, so LBN_SELCHANGE is sent by hand;
    // without it the dialog would not update its buttons. Line -1 clears the selection.
    static void Select(HWND dlg, int line)
    {
        SendDlgItemMessage(dlg, 308, LB_SETCURSEL, (WPARAM)line, 0);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(308, LBN_SELCHANGE), (LPARAM)GetDlgItem(dlg, 308));
    }
    // Sends EN_CHANGE explicitly so that the dialog's handler has run with the new text before the
    // next check.
    static void Type(HWND dlg, const char* name)
    {
        SetDlgItemText(dlg, 303, name);
        SendMessage(dlg, WM_COMMAND, MAKEWPARAM(303, EN_CHANGE), (LPARAM)GetDlgItem(dlg, 303));
    }
    static bool On(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != 0; }

    std::string path;
    PovFileChooser savedChooser = nullptr;
};

TEST_F(PovDialogTest, CancelKeepsTheSavedListAndOkReplacesIt)
{
    Save({"pers-A", "pers-B", "pers-C"});
    DialogScript cancel;
    cancel.steps = {[](HWND dlg) {
        EXPECT_EQ(Entries(dlg), (std::vector<std::string>{"pers-A", "pers-B", "pers-C"}));
        EXPECT_EQ(ItemText(dlg, 303), "pers-POV#1");
        // Button 311 deletes the selected line and 312 empties the list. Both act on the working
        // copy, so after Cancel all three saved names must still be there.
        Select(dlg, 1);
        Click(dlg, 311);
        EXPECT_EQ(Entries(dlg), (std::vector<std::string>{"pers-A", "pers-C"}));
        Click(dlg, 312);
        EXPECT_TRUE(Entries(dlg).empty());
        // Posted, not sent: the step returns first and the dialog then closes from its own message
        // loop.
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(cancel.Run([] { return Pov_OpenManager(); }), IDCANCEL);
    EXPECT_EQ(Names(iNbPov, pPov), (std::vector<std::string>{"pers-A", "pers-B", "pers-C"}));
    ASSERT_NE(pPov[1].pLayerList, nullptr);  // the working copy had its own lists
    EXPECT_EQ(pPov[1].pLayerList[0], layer->iNum);

    DialogScript ok;
    ok.steps = {[](HWND dlg) {
        Select(dlg, 0);
        Click(dlg, 311);
        CheckDlgButton(dlg, 322, BST_UNCHECKED);
        CheckDlgButton(dlg, 324, BST_CHECKED);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(ok.Run([] { return Pov_OpenManager(); }), IDOK);
    EXPECT_EQ(Names(iNbPov, pPov), (std::vector<std::string>{"pers-B", "pers-C"}));
    EXPECT_EQ(iPovShowFlags, POVPART_LIGHTING);
}

TEST_F(PovDialogTest, ButtonsFollowTheNameAndTheSelection)
{
    Save({"pers-A", "pers-B", "pers-C"});
    DialogScript script;
    script.steps = {[](HWND dlg) {
        struct Case {
            const char* name;
            int selected;
            bool add, insert, del, up, down, show;
        } cases[] = {
            {"Nouveau", -1, true, false, false, false, false, false},
            {"  pers-B ", -1, false, false, false, false, false, false},  // blanks do not count
            {"pers-b", 0, true, true, true, false, true, true},           // case does count
            {"pers-B", 1, false, false, true, true, true, true},
            {"X", 2, true, true, true, true, false, true},
            {"   ", 2, false, false, true, true, false, true},  // empty: delete and moves untouched
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Select(dlg, c.selected);
            Type(dlg, c.name);
            EXPECT_EQ(On(dlg, 304), c.add);
            EXPECT_EQ(On(dlg, 305), c.insert);
            EXPECT_EQ(On(dlg, 306), c.insert);
            EXPECT_EQ(On(dlg, 307), c.insert);
            EXPECT_EQ(On(dlg, 311), c.del);
            EXPECT_EQ(On(dlg, 309), c.up);
            EXPECT_EQ(On(dlg, 310), c.down);
            EXPECT_EQ(On(dlg, 315), c.show);
        }
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    script.Run([] { return Pov_OpenManager(); });
}

TEST_F(PovDialogTest, EditingButtonsChangeTheWorkingList)
{
    Save({"pers-A"});
    DialogScript script;
    script.steps = {[](HWND dlg) {
        // The blanks are dropped and the view tag is put in front, so " B " is stored as "pers-B".
        Type(dlg, " B ");
        Click(dlg, 304);  // add at the end, nothing selected, a new name proposed
        EXPECT_EQ(Entries(dlg), (std::vector<std::string>{"pers-A", "pers-B"}));
        EXPECT_EQ(SendDlgItemMessage(dlg, 308, LB_GETCURSEL, 0, 0), -1);
        EXPECT_EQ(ItemText(dlg, 303), "pers-POV#1");
        Select(dlg, 0);
        Type(dlg, "C");
        Click(dlg, 305);  // insert before the selection
        EXPECT_EQ(Entries(dlg), (std::vector<std::string>{"pers-C", "pers-A", "pers-B"}));
        EXPECT_EQ(SendDlgItemMessage(dlg, 308, LB_GETCURSEL, 0, 0), 0);
        Click(dlg, 310);  // down
        EXPECT_EQ(Entries(dlg), (std::vector<std::string>{"pers-A", "pers-C", "pers-B"}));
        EXPECT_EQ(SendDlgItemMessage(dlg, 308, LB_GETCURSEL, 0, 0), 1);
        Type(dlg, "D");
        Click(dlg, 307);  // rename
        EXPECT_EQ(Entries(dlg)[1], "pers-D");
        // Replace takes the current camera and the layers shown now.
        pCurPov->flDistance = 1234.0f;
        Select(dlg, 2);
        Type(dlg, "E");
        Click(dlg, 306);
        EXPECT_EQ(Entries(dlg), (std::vector<std::string>{"pers-A", "pers-D", "pers-E"}));
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(script.Run([] { return Pov_OpenManager(); }), IDOK);
    ASSERT_EQ(iNbPov, 3);
    EXPECT_EQ(pPov[2].flDistance, 1234.0f);
    EXPECT_STREQ(pPov[2].szName, "pers-E");
    ASSERT_EQ(pPov[2].iNbLayer, 1);
    EXPECT_EQ(pPov[2].pLayerList[0], layer->iNum);
    // Both records show the same single layer, but each must hold its own list because each one
    // frees it.
    EXPECT_NE(pPov[2].pLayerList, pPov[0].pLayerList);
}

TEST_F(PovDialogTest, ModifyCopiesOnlyTheCheckedParts)
{
    Save({"pers-A", "pers-B"});
    // Saved records start at 0 and the current camera has 3, so any record that ends at 3 has had
    // its render mode copied.
    pPov[0].iRenderMode = 0;
    pPov[1].iRenderMode = 0;
    pCurPov->iRenderMode = 3;
    DialogScript script;
    // The steps alternate between the manager and the parts dialog it opens, so their order must
    // match the order in which the windows appear.
    script.steps = {
        [](HWND dlg) {
            Select(dlg, 0);
            // Posting matters here because the command opens another modal dialog. Sent directly,
            // it would not return until that dialog closed, and this step would still be running.
            PostMessage(dlg, WM_COMMAND, 313, 0);  // "Modifier..." opens the parts dialog
        },
        [](HWND parts) {
            EXPECT_EQ(IsDlgButtonChecked(parts, 300), (UINT)BST_UNCHECKED);
            PostMessage(parts, WM_COMMAND, IDOK, 0);  // nothing checked: nothing copied
        },
        [](HWND dlg) { PostMessage(dlg, WM_COMMAND, 314, 0); },
        [](HWND parts) {
            EXPECT_EQ(IsDlgButtonChecked(parts, 300), (UINT)BST_UNCHECKED);  // fresh every time
            CheckDlgButton(parts, 300, BST_CHECKED);
            PostMessage(parts, WM_COMMAND, IDOK, 0);
        },
        [](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDOK, 0); },
    };
    EXPECT_EQ(script.Run([] { return Pov_OpenManager(); }), IDOK);
    EXPECT_EQ(pPov[0].iRenderMode, 3);
    EXPECT_EQ(pPov[1].iRenderMode, 3);
}

TEST_F(PovDialogTest, SaveAndOpenGoThroughTheFile)
{
    // The chooser is a plain function pointer, so its lambda cannot capture anything and shares
    // these statics with the step. Statics outlive the test, hence the fresh values assigned
    // below.
    static std::string chosen;
    static int asked;
    chosen = path;
    asked = 0;
    // Stands in for the file dialog: it counts the call, hands over the chosen path and returns 1
    // as if the user had accepted.
    pfnPovListChooseFile = [](HWND, char* out, int size, int) {
        asked++;
        snprintf(out, (size_t)size, "%s", chosen.c_str());
        return 1;
    };
    DialogScript script;
    script.steps = {[](HWND dlg) {
        Click(dlg, 317);  // an empty list is not saved
        EXPECT_EQ(asked, 0);
        Type(dlg, "A");
        Click(dlg, 304);
        Type(dlg, "B");
        Click(dlg, 304);
        Click(dlg, 317);
        EXPECT_EQ(asked, 1);
        // Opening adds to the working list instead of replacing it: two records plus two from the
        // file make four, with the repeated names kept.
        Click(dlg, 316);  // appends what the file holds
        EXPECT_EQ(Entries(dlg), (std::vector<std::string>{"pers-A", "pers-B", "pers-A", "pers-B"}));
        // A file that cannot be opened must leave the four entries alone.
        chosen = "/nonexistent/velmora.pov";
        Click(dlg, 316);
        EXPECT_EQ(Entries(dlg).size(), 4u);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(script.Run([] { return Pov_OpenManager(); }), IDOK);
    ASSERT_EQ(iNbPov, 4);
    ASSERT_EQ(pPov[3].iNbLayer, 1);
    // Record 3 came from the file, so this also shows that its layer list survived saving and
    // reading.
    EXPECT_EQ(pPov[3].pLayerList[0], layer->iNum);
}

TEST_F(PovDialogTest, NumericDialogWritesBackOnlyOnOk)
{
    Pov pov = povPers;
    pov.flTarget[0] = pov.flTarget[1] = pov.flTarget[2] = 0.0f;
    pov.flAzimuth = 30.0f;
    DialogScript script;
    script.steps = {[](HWND dlg) {
        // Eye typed straight above the target: distance 5, elevation 0, azimuth kept.
        for (int id : {301, 302, 306, 307, 309})
            SetDlgItemText(dlg, id, "0");
        // The eye is at (0, 0, 5) and the target at the origin. Button 310 turns the positions
        // into distance (313), azimuth (314) and elevation (315).
        SetDlgItemText(dlg, 304, "5");
        Click(dlg, 310);
        float v = 0;
        ASSERT_TRUE(Edit_GetFloat(dlg, 313, &v, 1, 0));
        EXPECT_NEAR(v, 5.0f, 1e-4);
        ASSERT_TRUE(Edit_GetFloat(dlg, 315, &v, 0, 0));
        EXPECT_NEAR(v, 0.0f, 1e-4);
        // Spherical back to the eye: azimuth 90, elevation 90, distance 2.
        SetDlgItemText(dlg, 313, "2");
        SetDlgItemText(dlg, 314, "90");
        SetDlgItemText(dlg, 315, "90");
        // Button 312 goes the other way. Azimuth 90 points along +y and elevation 90 is level, so
        // distance 2 puts the eye at (0, 2, 0) and field 302 must read 2.
        Click(dlg, 312);
        ASSERT_TRUE(Edit_GetFloat(dlg, 302, &v, 1, 0));
        EXPECT_NEAR(v, 2.0f, 1e-4);
        // "Z" copies the target height to the eye.
        SetDlgItemText(dlg, 309, "7");
        Click(dlg, 303);
        EXPECT_EQ(ItemText(dlg, 304), ItemText(dlg, 309));
        Click(dlg, 324);
        CheckDlgButton(dlg, 329, BST_CHECKED);
        // A field that does not parse keeps the dialog open, nothing written.
        SetDlgItemText(dlg, 316, "abc");
        // Sent, not posted, so that OK has been handled before the next line looks whether the
        // dialog is still there.
        SendMessage(dlg, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(IsWindow(dlg));
        SetDlgItemText(dlg, 316, "800");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    // A near value other than 0 shows that the 0 found afterwards was written by the dialog. The
    // eye is expected at y 2 from the spherical step and z 7 from the height copied last.
    pov.flNear = 3.0f;
    EXPECT_EQ(script.Run([&] { return PovList_EditNumeric(&pov); }), IDOK);
    EXPECT_EQ(pov.flScreenDistance, 800.0f);
    EXPECT_EQ(pov.flNear, 0.0f);
    EXPECT_TRUE(pov.uFlags & POV_PARALLEL);
    EXPECT_NEAR(pov.flEye[2], 7.0f, 1e-4);
    EXPECT_NEAR(pov.flEye[1], 2.0f, 1e-4);

    Pov before = pov;
    DialogScript cancel;
    cancel.steps = {[](HWND dlg) {
        SetDlgItemText(dlg, 316, "1");
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(cancel.Run([&] { return PovList_EditNumeric(&pov); }), IDCANCEL);
    // The 1 typed before Cancel must not reach the record, which keeps its 800.
    EXPECT_EQ(pov.flScreenDistance, before.flScreenDistance);
}

TEST_F(PovDialogTest, EyeAndTargetButtonsTakeTheLastTwoClickedPoints)
{
    ClickPoint target{}, eye{};
    eye.x = 1, eye.y = 2, eye.z = 3;
    target.x = 4, target.y = 5, target.z = 6;
    // Order matters: the dialog takes the last point pushed as the target and the one before it as
    // the eye.
    Draw_PushPoint(&eye);
    Draw_PushPoint(&target);
    Pov pov = povPers;
    DialogScript script;
    script.steps = {[](HWND dlg) {
        Click(dlg, 300);  // "Oeil": the point clicked before the last
        Click(dlg, 305);  // "Point visé": the last one
        float v = 0;
        // The first element spells out std::pair so that the compiler can deduce the type of the
        // list; the other braces are then converted to it.
        for (auto [id, want] :
             {std::pair{301, 1.0f}, {302, 2.0f}, {304, 3.0f}, {306, 4.0f}, {307, 5.0f}, {309, 6.0f}}) {
            ASSERT_TRUE(Edit_GetFloat(dlg, id, &v, 1, 0)) << id;
            EXPECT_NEAR(v, want, 1e-4) << id;
        }
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(script.Run([&] { return PovList_EditNumeric(&pov); }), IDOK);
    // OK carries the fields into the record, so one coordinate of each point is checked there as
    // well.
    EXPECT_NEAR(pov.flEye[0], 1.0f, 1e-4);
    EXPECT_NEAR(pov.flTarget[2], 6.0f, 1e-4);
}

}  // namespace
