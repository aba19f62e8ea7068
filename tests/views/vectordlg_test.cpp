// The settings dialogs of the segment tools: the style put on the selected
// segments, the sections' count and mode, and the constrained segment.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless.h"

#include "model/vector.h"

#include "views/vectordlg.h"

#include "tests/model/core_fixture.h"

namespace {

using VectorDialogTest = coretest::ModelTest;

TEST_F(VectorDialogTest, StyleAppliesTheCheckedStyle)
{
    // Three nodes joined by two segments, 0-1 and 1-2. With all three selected, both segments are
    // selected at both ends.
    Layer* l = LayerWithNodes(0, 3);
    Vector_Add(l, 0, 1, 0, nullptr, 0, 0);
    Vector_Add(l, 1, 2, 0, nullptr, 0, 0);
    Select(l, {0, 1, 2});
    UINT standardShown = 0;
    coretest::DialogScript script;
    script.steps = {[&](HWND dlg) {
        standardShown = IsDlgButtonChecked(dlg, IDC_STYLE_STANDARD);
        coretest::Click(dlg, IDC_STYLE_LINE);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(script.Run([] { return Vector_StyleDialog(); }), IDOK);
    EXPECT_EQ(standardShown, static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(Vector_GetSelectedStyle(), VECTOR_STYLE_LINE);

    // No step closes this dialog, and the run must still end in IDCANCEL with the clicked style
    // dropped.
    coretest::DialogScript cancel;  // Cancel leaves the segments alone
    cancel.steps = {[](HWND dlg) { coretest::Click(dlg, IDC_STYLE_STANDARD); }};
    EXPECT_EQ(cancel.Run([] { return Vector_StyleDialog(); }), IDCANCEL);
    EXPECT_EQ(Vector_GetSelectedStyle(), VECTOR_STYLE_LINE);
}

TEST_F(VectorDialogTest, SectionsRaiseTheCountToTwo)
{
    // The three values start different from the results expected. The count goes from 5 to a typed
    // 1, which is raised to 2; one click turns the insert box from 1 to 0; the mode goes from 1 to
    // 3.
    int count = 5, insert = 1, mode = 1;
    std::string shown;
    coretest::DialogScript script;
    script.steps = {[&](HWND dlg) {
        shown = coretest::ItemText(dlg, IDC_SECTIONS_COUNT);
        SetDlgItemText(dlg, IDC_SECTIONS_COUNT, "1");
        coretest::Click(dlg, IDC_SECTIONS_INSERT);
        coretest::Click(dlg, IDC_SECTIONS_MODE_LAST);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(script.Run([&] { return Vector_SectionsDialog(&count, &insert, &mode); }), IDOK);
    EXPECT_EQ(shown, "5");
    EXPECT_EQ(count, 2);
    EXPECT_EQ(insert, 0);
    EXPECT_EQ(mode, 3);
}

TEST_F(VectorDialogTest, ConstraintKeepsABadFieldOpen)
{
    // Start values that differ from those typed later, so an output left unwritten is noticed.
    float angle = 1, length = 2, altitude = 3;
    bool stillOpen = false;
    coretest::DialogScript script;
    script.steps = {
        [&](HWND dlg) {
            // "abc" is no number: OK must beep once, leave the dialog open and put the focus on
            // this field. The next step checks the focus before it types three good values and
            // confirms again.
            SetDlgItemText(dlg, IDC_CONSTRAINT_LENGTH, "abc");
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
        [&](HWND dlg) {
            stillOpen = GetFocus() == GetDlgItem(dlg, IDC_CONSTRAINT_LENGTH);
            SetDlgItemText(dlg, IDC_CONSTRAINT_ANGLE, "30");
            SetDlgItemText(dlg, IDC_CONSTRAINT_LENGTH, "12.5");
            SetDlgItemText(dlg, IDC_CONSTRAINT_ALTITUDE, "4");
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        },
    };
    // The beep counter runs on across tests, so just the difference from here counts.
    int beeps = Headless_BeepCount();
    EXPECT_EQ(script.Run([&] { return Vector_ConstraintDialog(&angle, &length, &altitude); }), IDOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Headless_BeepCount(), beeps + 1);
    EXPECT_FLOAT_EQ(angle, 30);
    EXPECT_FLOAT_EQ(length, 12.5f);
    EXPECT_FLOAT_EQ(altitude, 4);
}

}  // namespace
