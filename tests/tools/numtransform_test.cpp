// The numeric transform dialogs: what they open with, how their fields
// follow each other, and what OK hands back.
#include <cstdlib>
#include <string>

#include "model/extrema.h"
#include "model/variable.h"

#include "views/pick.h"

#include "tools/numtransform.h"

#include "tests/model/dialog_script.h"
#include "tests/support/tool_fixture.h"

namespace {

using coretest::DialogScript;
using coretest::ItemText;
using vtest::ToolTest;

// Runs the modal dialogs for translation, rotation and scaling from inside, through scripted
// steps. Run calls the Numeric function, a step reads and types into the open dialog and posts OK,
// and the test then checks the returned values. The opening values come from shared state that has
// to be set before Run: the measured vector, the variables, the click history and the current
// view.
float Value(HWND dlg, int id) { return std::strtof(ItemText(dlg, id).c_str(), nullptr); }

// The tests read dependent fields on the very next line, so the dialog has to recompute them while
// this call is running.
void Type(HWND dlg, int id, const char* text) { SetDlgItemText(dlg, id, text); }

class NumericTransformTest : public ToolTest {
  protected:
    void TearDown() override
    {
        // The variables go before the base fixture is taken down, the reverse of the order in
        // SetUp.
        Variable_FreeAll();
        ToolTest::TearDown();
    }
    void SetUp() override
    {
        ToolTest::SetUp();
        Variable_Init();
        ClickPoint before{}, last{};
        before.x = 4, before.y = 5, before.z = 6;
        last.x = 1, last.y = 2, last.z = 3;
        // The older click is pushed first, which leaves (1, 2, 3) as the last click and (4, 5, 6)
        // as the one before it.
        Draw_PushPoint(&before);
        Draw_PushPoint(&last);
    }
};

TEST_F(NumericTransformTest, TranslationStepsFollowTheDistanceAlongTheMeasuredVector)
{
    // The vector (3, 4, 0) is 5 long and Mesure is 5 as well, so the steps open unscaled.
    flMeasureDelta[0] = 3, flMeasureDelta[1] = 4, flMeasureDelta[2] = 0;
    Variable_SetMesure(5);
    float dx = 0, dy = 0, dz = 0;
    DialogScript script;
    script.steps = {[](HWND dlg) {
        EXPECT_FLOAT_EQ(Value(dlg, 1449), 3.0f);
        EXPECT_FLOAT_EQ(Value(dlg, 1448), 5.0f);
        // Typing 10 doubles the distance of 5, so the steps become 3 * 10 / 5 = 6 and 4 * 10 / 5 =
        // 8, and the zero step stays zero.
        Type(dlg, 1448, "10");
        EXPECT_FLOAT_EQ(Value(dlg, 1449), 6.0f);
        EXPECT_FLOAT_EQ(Value(dlg, 1450), 8.0f);
        EXPECT_FLOAT_EQ(Value(dlg, 1451), 0.0f);
        // OK is posted, not sent, so the dialog handles it after this step has returned and is not
        // closed under the running code.
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(script.Run([&] { return Numeric_EditTranslation(&dx, &dy, &dz); }), IDOK);
    EXPECT_FLOAT_EQ(dx, 6.0f);
    EXPECT_FLOAT_EQ(dy, 8.0f);
    EXPECT_FLOAT_EQ(dz, 0.0f);
}

TEST_F(NumericTransformTest, WithoutMesureTheStepsStillGiveTheDistance)
{
    flMeasureDelta[0] = 3, flMeasureDelta[1] = 4, flMeasureDelta[2] = 0;
    // At 0 the distance field cannot be typed in, but it still shows the length of the steps.
    Variable_SetMesure(0);
    float dx = 0, dy = 0, dz = 0;
    DialogScript script;
    script.steps = {[](HWND dlg) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1448)));
        // Clearing the first step leaves (0, 4, 0), whose length is 4.
        Type(dlg, 1449, "0");
        EXPECT_FLOAT_EQ(Value(dlg, 1448), 4.0f);
        // A label writes "Mesure" into its own field.
        SendMessage(GetDlgItem(dlg, 26842), WM_LBUTTONDOWN, 0, 0);
        // Mesure is 0 here, so the second step drops from 4 to 0 and the distance follows it.
        EXPECT_FLOAT_EQ(Value(dlg, 1450), 0.0f);
        EXPECT_FLOAT_EQ(Value(dlg, 1448), 0.0f);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    EXPECT_EQ(script.Run([&] { return Numeric_EditTranslation(&dx, &dy, &dz); }), IDOK);
    EXPECT_FLOAT_EQ(dx, 0.0f);
    EXPECT_FLOAT_EQ(dy, 0.0f);
}

TEST_F(NumericTransformTest, RotationOpensOnTheAxisOfTheView)
{
    iLastShow = VIEW_FRONT;
    iCurGrid = 2;
    Variable_SetAngle(30);
    // The values 9 and -1 differ from the results expected below, so an output the dialog fails to
    // write is noticed.
    float angle = 0, a = 0, b = 0, axis = 9, p[6] = {};
    int orthogonal = -1;
    // The outputs are captured by reference, so both runs write the same variables and the second
    // overwrites the first.
    auto open = [&] {
        return Numeric_EditRotation(&angle, &orthogonal, &a, &b, &axis, &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]);
    };
    // Axis Y with the last click's x and z; then another axis refills the centre.
    DialogScript script;
    script.steps = {[](HWND dlg) {
        EXPECT_FLOAT_EQ(Value(dlg, 1452), 30.0f);
        EXPECT_EQ(IsDlgButtonChecked(dlg, 1456), BST_CHECKED);
        EXPECT_EQ(ItemText(dlg, 1473), "X");
        EXPECT_EQ(ItemText(dlg, 1474), "Z");
        EXPECT_FLOAT_EQ(Value(dlg, 1457), 1.0f);
        EXPECT_FLOAT_EQ(Value(dlg, 1458), 3.0f);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1460)));
        // Choosing X makes the centre a point in Y and Z, so the two fields go from (1, 3) to (2,
        // 3), again taken from the last click.
        coretest::Click(dlg, 1455);
        EXPECT_EQ(IsDlgButtonChecked(dlg, 1456), BST_UNCHECKED);
        EXPECT_EQ(ItemText(dlg, 1473), "Y");
        EXPECT_FLOAT_EQ(Value(dlg, 1457), 2.0f);
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    ASSERT_EQ(script.Run(open), IDOK);
    EXPECT_EQ(orthogonal, 1);
    EXPECT_FLOAT_EQ(axis, 1.0f);
    EXPECT_FLOAT_EQ(a, 2.0f);
    EXPECT_FLOAT_EQ(b, 3.0f);
    EXPECT_FLOAT_EQ(angle, 30.0f);
    // Any axis: the two last clicks.
    DialogScript any;
    any.steps = {[](HWND dlg) {
        // A free axis is given by two points, so the point fields open while the axis choice and
        // the centre fields close.
        coretest::Click(dlg, 1459);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 1465)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1454)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1457)));
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    ASSERT_EQ(any.Run(open), IDOK);
    EXPECT_EQ(orthogonal, 0);
    // The last click fills the first point and the click before it the second.
    const float expected[6] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(p[i], expected[i]) << i;
}

TEST_F(NumericTransformTest, OneTypedFactorScalesUniformly)
{
    int barycentre = -1;
    float f[3] = {}, node[3] = {};
    DialogScript script;
    script.steps = {[](HWND dlg) {
        EXPECT_FLOAT_EQ(Value(dlg, 1455), 1.0f);
        EXPECT_EQ(IsDlgButtonChecked(dlg, 1470), BST_CHECKED);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, 1467)));
        EXPECT_FLOAT_EQ(Value(dlg, 1469), 3.0f);
        // The first factor typed is copied into the two others.
        Type(dlg, 1466, "2");
        EXPECT_EQ(ItemText(dlg, 1454), "2");
        EXPECT_EQ(ItemText(dlg, 1455), "2");
        // Once a factor has been typed, a second one changes its own field and no other, which
        // leaves 2, 3, 2.
        Type(dlg, 1454, "3");
        EXPECT_EQ(ItemText(dlg, 1466), "2");
        EXPECT_EQ(ItemText(dlg, 1455), "2");
        // Leaving the barycentre for a given point opens the point's fields, which already hold
        // the last click.
        coretest::Click(dlg, 1471);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dlg, 1467)));
        PostMessage(dlg, WM_COMMAND, IDOK, 0);
    }};
    ASSERT_EQ(script.Run([&] {
        return Numeric_EditHomothetie(&barycentre, &f[0], &f[1], &f[2], &node[0], &node[1], &node[2]);
    }),
              IDOK);
    EXPECT_EQ(barycentre, 0);
    EXPECT_FLOAT_EQ(f[0], 2.0f);
    EXPECT_FLOAT_EQ(f[1], 3.0f);
    EXPECT_FLOAT_EQ(f[2], 2.0f);
    EXPECT_FLOAT_EQ(node[0], 1.0f);
    EXPECT_FLOAT_EQ(node[2], 3.0f);
}

}  // namespace
