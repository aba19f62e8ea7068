// The new origin's dialog: the point it offers, the point typed, the centre
// of the shown geometry chosen instead, and Cancel.
#include <gtest/gtest.h>

#include <string>

#include "views/origindlg.h"

#include "tests/model/dialog_script.h"
#include "tests/support/headless_fixture.h"

namespace {

using coretest::Click;
using coretest::DialogScript;
using coretest::ItemText;

class OriginDialogTest : public vtest::HeadlessTest {
  protected:
    int Run(DialogScript& script)
    {
        return script.Run([&] { return Origin_Dialog(&x, &y, &z, &barycentre); });
    }
    float x = 5.0f, y = -1.5f, z = 0.0f;
    int barycentre = 0;
};

TEST_F(OriginDialogTest, OffersThePointAndReadsTheTypedOne)
{
    std::string shown[3];
    bool typedChecked = false;
    DialogScript script;
    script.steps = {[&](HWND dlg) {
        for (int i = 0; i < 3; ++i)
            shown[i] = ItemText(dlg, IDC_ORIGIN_X + i);
        typedChecked = IsDlgButtonChecked(dlg, IDC_NEW_ORIGIN) == BST_CHECKED;
        SetDlgItemText(dlg, IDC_ORIGIN_X, "1");
        SetDlgItemText(dlg, IDC_ORIGIN_Y, "2");
        SetDlgItemText(dlg, IDC_ORIGIN_Z, "3");
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(Run(script), IDOK);
    EXPECT_TRUE(typedChecked);
    EXPECT_EQ(std::stof(shown[0]), 5.0f);
    EXPECT_EQ(std::stof(shown[1]), -1.5f);
    EXPECT_EQ(std::stof(shown[2]), 0.0f);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);
    EXPECT_EQ(barycentre, 0);
}

// The centre needs no point: a field that is no number does not hold the
// dialog. Cancel changes nothing, even after a choice.
TEST_F(OriginDialogTest, CentreIgnoresTheFieldsAndCancelKeepsEverything)
{
    DialogScript cancel;
    cancel.steps = {[](HWND dlg) {
        Click(dlg, IDC_BARYCENTRE);
        SetDlgItemText(dlg, IDC_ORIGIN_X, "7");
        PostMessage(dlg, WM_COMMAND, IDCANCEL, 0);
    }};
    EXPECT_EQ(Run(cancel), IDCANCEL);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(barycentre, 0);

    DialogScript centre;
    centre.steps = {[](HWND dlg) {
        SetDlgItemText(dlg, IDC_ORIGIN_Y, "abc");
        Click(dlg, IDC_BARYCENTRE);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(Run(centre), IDOK);
    EXPECT_EQ(barycentre, 1);
    EXPECT_EQ(y, -1.5f);
}

}  // namespace
