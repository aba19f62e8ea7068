// Curve drawing and transfer settings and their dialog 346; see splinesettings.h.
#include "tools/splinesettings.h"

#include <cmath>

#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/numfield.h"

#include "tools/fieldcheck.h"

// Holds the curve settings as globals and the modal dialog that edits them. Spline_EditSettings
// opens the dialog, whose procedure fills the controls from the globals at WM_INITDIALOG; OK runs
// ReadFields, which writes them back, and the dialog closes only when that succeeds. The two curve
// steps are stored as parameter steps but shown as points per span, so a reciprocal is taken in
// both directions. Cancel itself writes nothing.
float flSplineDrawStep = 0.05f;
float flSplineTo3DStep = 0.05f;
int iPolySplitNbSegment = 2;
float flPolySplitLength = 1.0f;
float flSplinePrecision = 0.001f;
int bSplineRegularDensity = 0;
int bPolySplitByLength = 0;

namespace {

enum {
    kDialog = 346,
    kFieldDraw = 300,
    kFieldTransfer = 301,
    kRadioByCount = 302,
    kRadioByLength = 303,
    kFieldCount = 304,
    kFieldLength = 305,
    kFieldPrecision = 306,
    kRadioCurvature = 1493,
    kRadioRegular = 1494,
    kUpDown = 1496,
    kUpDownStart = 3,
};

void Spline_SettingsInitDialog(HWND dialog)
{
    EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT | SUBCLASS_BUTTON | SUBCLASS_UPDOWN);
    // The maximum goes first in the long parameter: positions run from 0 to 6, which
    // Spline_SettingsScroll turns into 0.1 down to 0.0000001.
    SendDlgItemMessage(dialog, kUpDown, UDM_SETRANGE, 0, MAKELPARAM(6, 0));
    SendDlgItemMessage(dialog, kUpDown, UDM_SETPOS, 0, MAKELPARAM(kUpDownStart, 0));
    // The reciprocal gives points per span: the default step of 0.05 shows as 20.
    Edit_SetFloat(dialog, kFieldDraw, 1.0f / flSplineDrawStep, 0, 8);
    Edit_SetFloat(dialog, kFieldTransfer, 1.0f / flSplineTo3DStep, 0, 8);
    Edit_SetInt(dialog, kFieldCount, iPolySplitNbSegment);
    Edit_SetFloat(dialog, kFieldLength, flPolySplitLength, 1, 8);
    Edit_SetFloat(dialog, kFieldPrecision, flSplinePrecision, 0, 8);
    // CheckRadioButton clears the ids between its two limits, so each pair needs its own range, or
    // choosing in one would clear the other.
    CheckRadioButton(dialog, kRadioCurvature, kRadioRegular, bSplineRegularDensity ? kRadioRegular : kRadioCurvature);
    CheckRadioButton(dialog, kRadioByCount, kRadioByLength, bPolySplitByLength ? kRadioByLength : kRadioByCount);
}

// Each field is stored as soon as it reads; the first that does not keeps
// the dialog open with its focus.
bool ReadFields(HWND dialog)
{
    int points;
    if (!Edit_GetInt(dialog, kFieldDraw, &points, kSplineMinPointsPerSpan, kSplineMaxPointsPerSpan, 1))
        return false;
    // The limits of 2 to 10000 rule out a division by zero and keep the step between 0.5 and
    // 0.0001.
    flSplineDrawStep = 1.0f / float(points);
    if (!Edit_GetInt(dialog, kFieldTransfer, &points, kSplineMinPointsPerSpan, kSplineMaxPointsPerSpan, 1))
        return false;
    flSplineTo3DStep = 1.0f / float(points);
    if (!Edit_GetInt(dialog, kFieldCount, &iPolySplitNbSegment, kSplineMinPointsPerSpan, kSplineMaxPointsPerSpan, 1))
        return false;
    // A portion length or a precision of zero or below, or not a number,
    // would never end a transfer.
    if (!Field_GetPositiveFloat(dialog, kFieldLength, &flPolySplitLength, 1, HUGE_VALF) ||
        !Field_GetPositiveFloat(dialog, kFieldPrecision, &flSplinePrecision, 0, 1.0f))
        return false;
    // The radio buttons are read last, so these two flags change only when all the fields were
    // accepted.
    bSplineRegularDensity = IsDlgButtonChecked(dialog, kRadioRegular) == BST_CHECKED;
    bPolySplitByLength = IsDlgButtonChecked(dialog, kRadioByLength) == BST_CHECKED;
    return true;
}

}  // namespace

namespace {

BOOL Spline_SettingsCommand(HWND dialog, int id)
{
    if (id == IDOK) {
        if (ReadFields(dialog))
            EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// The up-down proposes a precision of 1 / 10^(position + 1).
void Spline_SettingsScroll(HWND dialog, int code, int position, HWND control)
{
    // The position arrives in the scroll message's high word. Position 2 writes 1 / 10^3 = 0.001
    // into the field; the setting itself changes only on OK.
    if (code == SB_THUMBPOSITION && GetDlgCtrlID(control) == kUpDown)
        Edit_SetFloat(dialog, kFieldPrecision, float(1.0 / std::pow(10.0, position + 1)), 0, -1);
}

}  // namespace

INT_PTR CALLBACK Spline_SettingsDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_HELP: PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0); return TRUE;
    case WM_INITDIALOG: Spline_SettingsInitDialog(dialog); return TRUE;
    case WM_COMMAND: return Spline_SettingsCommand(dialog, LOWORD(wParam));
    case WM_HSCROLL:
    case WM_VSCROLL:
        Spline_SettingsScroll(dialog, LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    default: return FALSE;
    }
}

int Spline_EditSettings(void)
{
    HINSTANCE module = GetModuleHandle(nullptr);
    return CommonDialog_DialogBox(module, module, kDialog, Utils_GetBoxOwner(), Spline_SettingsDlgProc);
}
