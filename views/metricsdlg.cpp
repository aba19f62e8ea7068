// Dialog "Réglages métriques" over a settings record, and the screen
// calibrator it opens: what the dialog shows is worked out by the model's
// metrics (model/metrics.h), the dialog only reads and shows it.
#include "views/metricsdlg.h"

#include <initializer_list>

#include "model/utils.h"

#include "views/dialogbox.h"
#include "views/numfield.h"

namespace {

// The settings dialog edits a private copy of the caller's record, and the record itself changes
// when IDOK has been accepted. Typing in a resolution or correction field goes into the copy and
// refreshes the pixel values. The way back, from pixel X to the scale, runs from its own button or
// after rounding. Both dialog procedures take their pointer from lParam at WM_INITDIALOG, keep it
// in static variables for later messages, and report 1 or 2 through EndDialog, which the two
// public functions pass on.
constexpr int kShownDecimals = 8;

struct SettingsDialogState {
    MetricsSettings work;
    // While true, EN_CHANGE from the resolution and correction edits is taken as the dialog's own
    // writing and is not read back.
    bool filling;
};

void ShowPixelValues(HWND dlg, SettingsDialogState* st)
{
    float x = 0.0f, y = 0.0f;
    Metrics_ComputeDerived(&st->work, &x, &y);
    // The old value is put back rather than cleared, so a call made while filling is on leaves it
    // on.
    bool was = st->filling;
    st->filling = true;
    Edit_SetFloat(dlg, IDC_METRICS_PIXEL_X, x, 0, kShownDecimals);
    Edit_SetFloat(dlg, IDC_METRICS_PIXEL_Y, y, 0, kShownDecimals);
    st->filling = was;
}

void ReadScaleAndShow(HWND dlg, SettingsDialogState* st)
{
    float scale = 0.0f;
    // A scale that cannot be read leaves the previous one in work, and the pixel values are then
    // shown for that one.
    if (Edit_GetFloat(dlg, IDC_METRICS_SCALE, &scale, 0, 0))
        st->work.flViewScale = scale;
    ShowPixelValues(dlg, st);
}

void FillEdits(HWND dlg, SettingsDialogState* st)
{
    // Setting an edit's text sends EN_CHANGE before the call returns. Without the flag, the
    // handler would read the eight-decimal text back over the value in work.
    st->filling = true;
    Edit_SetFloat(dlg, IDC_METRICS_HRES, st->work.flHRes, 0, kShownDecimals);
    Edit_SetFloat(dlg, IDC_METRICS_HCORR, st->work.flHCorrection, 0, kShownDecimals);
    Edit_SetFloat(dlg, IDC_METRICS_VRES, st->work.flVRes, 0, kShownDecimals);
    Edit_SetFloat(dlg, IDC_METRICS_VCORR, st->work.flVCorrection, 0, kShownDecimals);
    Edit_SetFloat(dlg, IDC_METRICS_SCALE, st->work.flViewScale, 0, kShownDecimals);
    st->filling = false;
    ShowPixelValues(dlg, st);
}

// The inverse of ReadScaleAndShow, from pixel X alone; pixel Y has no part in the scale. When X
// cannot be read, both the scale and its edit stay as they are.
void ScaleFromPixelX(HWND dlg, SettingsDialogState* st)
{
    float x = 0.0f;
    if (!Edit_GetFloat(dlg, IDC_METRICS_PIXEL_X, &x, 0, 0))
        return;
    // The pixel values are not wanted here, hence the null outputs; the record is brought up to
    // date before the scale is worked back from it.
    Metrics_ComputeDerived(&st->work, nullptr, nullptr);
    st->work.flViewScale = Metrics_ViewScaleFromPixel(&st->work, x);
    st->filling = true;
    Edit_SetFloat(dlg, IDC_METRICS_SCALE, st->work.flViewScale, 0, kShownDecimals);
    st->filling = false;
}

// The two fields are treated separately: one that cannot be rounded beeps and keeps its text while
// the other is still rounded. The scale then follows the rounded X, so the scale and the pixel
// shown stay in step.
void RoundPixelValues(HWND dlg, SettingsDialogState* st)
{
    for (int id : {IDC_METRICS_PIXEL_X, IDC_METRICS_PIXEL_Y}) {
        char text[100] = "";
        GetDlgItemText(dlg, id, text, sizeof text);
        if (Metrics_RoundPixelText(text)) {
            st->filling = true;
            SetDlgItemText(dlg, id, text);
            st->filling = false;
        } else {
            ErrorBeep(0, __FILE__, __LINE__);
        }
    }
    ScaleFromPixelX(dlg, st);
}

// The caller dereferences the result without a test, after checking that the id lies in HRES to
// VCORR (312 to 315). An id added to that range needs its own case here.
float* SettingsField(MetricsSettings* s, int id)
{
    switch (id) {
    case IDC_METRICS_HRES: return &s->flHRes;
    case IDC_METRICS_HCORR: return &s->flHCorrection;
    case IDC_METRICS_VRES: return &s->flVRes;
    case IDC_METRICS_VCORR: return &s->flVCorrection;
    default: return nullptr;
    }
}

bool AcceptSettings(HWND dlg, SettingsDialogState* st)
{
    MetricsSettings& w = st->work;
    // The unit code is the offset of the checked button in its group: 303 gives 3. With no button
    // checked, the code already in work stays.
    for (int id = IDC_METRICS_UNIT_FIRST; id <= IDC_METRICS_UNIT_LAST; id++)
        if (IsDlgButtonChecked(dlg, id) == BST_CHECKED)
            w.iUnitCode = id - IDC_METRICS_UNIT_FIRST;
    w.flCmPerUnit = Metrics_CalculCurrentModelUnitToCm(w.iUnitCode);
    w.bConvert = IsDlgButtonChecked(dlg, IDC_METRICS_CONVERT) == BST_CHECKED;
    w.bMetric = IsDlgButtonChecked(dlg, IDC_METRICS_METRIC) == BST_CHECKED;
    // In metric mode the feet and decimal choices are not read, so the record keeps what it held
    // for a later return to feet or inches.
    if (!w.bMetric) {
        w.bFeet = IsDlgButtonChecked(dlg, IDC_METRICS_FEET) == BST_CHECKED;
        w.bDecimal = IsDlgButtonChecked(dlg, IDC_METRICS_DECIMAL) == BST_CHECKED;
    }
    // Every field is read; the first bad one keeps the dialog open.
    MetricsSettings read = w;
    // The pixel fields must hold readable numbers, but their values are dropped: the scale field
    // is the one that counts.
    float pixel = 0.0f;
    // The numbers go into a second copy and reach work after the last one is read, so a failure
    // halfway leaves the numbers in work untouched.
    if (!Edit_GetFloat(dlg, IDC_METRICS_HRES, &read.flHRes, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_METRICS_HCORR, &read.flHCorrection, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_METRICS_VRES, &read.flVRes, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_METRICS_VCORR, &read.flVCorrection, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_METRICS_SCALE, &read.flViewScale, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_METRICS_PIXEL_X, &pixel, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_METRICS_PIXEL_Y, &pixel, 0, 1))
        return false;
    w = read;
    Metrics_ComputeDerived(&w, nullptr, nullptr);
    return true;
}

// The state is static, so it serves one open settings dialog at a time. On IDOK or IDCANCEL st
// goes back to null, and null means that no dialog is active.
INT_PTR CALLBACK SettingsDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    static SettingsDialogState state{};
    static SettingsDialogState* st = nullptr;
    static MetricsSettings* target = nullptr;
    switch (msg) {
    case WM_INITDIALOG: {
        target = reinterpret_cast<MetricsSettings*>(lParam);
        // Filling starts on, so changes during the setup are not taken for typing; FillEdits turns
        // it off.
        state = SettingsDialogState{*target, true};
        st = &state;
        // A unit code outside the known range leaves the whole group unchecked instead of checking
        // some other control.
        if (st->work.iUnitCode >= UNIT_MM && st->work.iUnitCode <= UNIT_KM)
            CheckRadioButton(dlg, IDC_METRICS_UNIT_FIRST, IDC_METRICS_UNIT_LAST,
                             IDC_METRICS_UNIT_FIRST + st->work.iUnitCode);
        if (st->work.bMetric) {
            CheckRadioButton(dlg, IDC_METRICS_METRIC, IDC_METRICS_INCHES, IDC_METRICS_METRIC);
            ShowWindow(GetDlgItem(dlg, IDC_METRICS_DECIMAL), SW_HIDE);
        } else {
            CheckRadioButton(dlg, IDC_METRICS_METRIC, IDC_METRICS_INCHES,
                             st->work.bFeet ? IDC_METRICS_FEET : IDC_METRICS_INCHES);
            CheckDlgButton(dlg, IDC_METRICS_DECIMAL, st->work.bDecimal ? BST_CHECKED : BST_UNCHECKED);
        }
        CheckDlgButton(dlg, IDC_METRICS_CONVERT, BST_CHECKED);
        FillEdits(dlg, st);
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND: {
        // Edit controls can send notifications before WM_INITDIALOG has run, when there is no
        // state to work on.
        if (!st)
            return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        if (id >= IDC_METRICS_UNIT_FIRST && id <= IDC_METRICS_UNIT_LAST && code == BN_CLICKED) {
            st->work.iUnitCode = id - IDC_METRICS_UNIT_FIRST;
            // The centimetres per unit must follow the new unit before the pixel values are
            // computed again.
            st->work.flCmPerUnit = Metrics_CalculCurrentModelUnitToCm(st->work.iUnitCode);
            ReadScaleAndShow(dlg, st);
        } else if (id == IDC_METRICS_METRIC && code == BN_CLICKED) {
            ShowWindow(GetDlgItem(dlg, IDC_METRICS_DECIMAL), SW_HIDE);
        } else if ((id == IDC_METRICS_FEET || id == IDC_METRICS_INCHES) && code == BN_CLICKED) {
            ShowWindow(GetDlgItem(dlg, IDC_METRICS_DECIMAL), SW_SHOW);
        } else if (id >= IDC_METRICS_HRES && id <= IDC_METRICS_VCORR && code == EN_CHANGE) {
            float v = 0.0f;
            // A half-typed number that cannot be read leaves the last good value in work.
            if (!st->filling && Edit_GetFloat(dlg, id, &v, 0, 0)) {
                *SettingsField(&st->work, id) = v;
                ShowPixelValues(dlg, st);
            }
        } else if (id == IDC_METRICS_TO_PIXEL) {
            ReadScaleAndShow(dlg, st);
        } else if (id == IDC_METRICS_TO_SCALE) {
            ScaleFromPixelX(dlg, st);
        } else if (id == IDC_METRICS_ROUND) {
            RoundPixelValues(dlg, st);
        } else if (id == IDC_METRICS_CALIBRATE) {
            float h = 0.0f, v = 0.0f;
            if (Metrics_Calibrate(dlg, &h, &v) == 1) {
                // The measured lengths are in the unit chosen in the dialog at this moment, so the
                // conversion uses the working copy and not the caller's record.
                st->work.flHRes = Metrics_CalibratedDpi(st->work.flCmPerUnit, h);
                st->work.flVRes = Metrics_CalibratedDpi(st->work.flCmPerUnit, v);
                // The old corrections went with the old resolutions, so new measurements start
                // again from 1.
                st->work.flHCorrection = st->work.flVCorrection = 1.0f;
                FillEdits(dlg, st);
            }
        } else if (id == IDOK) {
            if (AcceptSettings(dlg, st)) {
                *target = st->work;
                // Cleared before EndDialog so that a notification sent while the window closes is
                // ignored.
                st = nullptr;
                EndDialog(dlg, 1);
            }
        } else if (id == IDCANCEL) {
            st = nullptr;
            EndDialog(dlg, 2);
        }
        return TRUE;
    }
    }
    return FALSE;
}

// The caller's two output variables. They are written together, after both lengths have passed, so
// Cancel leaves them as they were.
struct CalibrateResult {
    float* h;
    float* v;
};

// A measured length must be a positive length: anything else would give no
// resolution at all.
bool ReadLength(HWND dlg, int id, float* out)
{
    if (!Edit_GetFloat(dlg, id, out, 1, 1))
        return false;
    // Written as a test for positive, which also refuses a value that is not a number.
    if (*out > 0.0f)
        return true;
    SetFocus(GetDlgItem(dlg, id));
    ErrorBeep(0, __FILE__, __LINE__);
    return false;
}

INT_PTR CALLBACK CalibrateDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    static CalibrateResult result{};
    switch (msg) {
    case WM_INITDIALOG: result = *reinterpret_cast<CalibrateResult*>(lParam); return TRUE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            float h = 0.0f, v = 0.0f;
            // The vertical length is not read while the horizontal one is bad, so the focus stays
            // on the first field to correct.
            if (ReadLength(dlg, IDC_METRICS_LENGTH_H, &h) && ReadLength(dlg, IDC_METRICS_LENGTH_V, &v)) {
                *result.h = h;
                *result.v = v;
                EndDialog(dlg, 1);
            }
        } else if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, 2);
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int Metrics_SettingsDialog(MetricsSettings* settings)
{
    INT_PTR r = Utils_DialogBox(DLG_METRICS, SettingsDialogProc, reinterpret_cast<LPARAM>(settings));
    // Any result other than 1 counts as Cancel, so callers have two cases to handle.
    return r == 1 ? 1 : 2;
}

int Metrics_Calibrate(HWND parent, float* lengthH, float* lengthV)
{
    (void)parent;  // the calibrator is owned like every dialog of the program
    // A local is enough: the dialog is modal, and this frame outlives it.
    CalibrateResult result{lengthH, lengthV};
    INT_PTR r = Utils_DialogBox(DLG_CALIBRATE, CalibrateDialogProc, reinterpret_cast<LPARAM>(&result));
    return r == 1 ? 1 : 2;
}
