// Model units and screen metrics. The unit table below is the only one in the
// executable: the evaluator, the formatter and the settings dialog all read
// it, so a length typed with a unit and a length shown agree.
#include "model/metrics.h"
#include "model/hooks.h"

#include <cmath>
#include <cstring>

#include <cstdio>
#include <initializer_list>

#include "model/extrema.h"
#include "model/layer.h"
#include "model/modelview.h"
#include "model/numfield.h"
#include "model/utils.h"
#include "model/camera.h"
#include "model/document.h"

int iWorldUnitCode = UNIT_CM;
char szWorldUnit[UNIT_COUNT][10] = {"mm", "cm", "dm", "m", "dam", "hm", "km", "Pouces", "Pieds", "Deg"};
float flCurrentModelUnitToCm = 1.0f;
float flCurMediaHRes = 65.0f;
float flCurMediaVRes = 65.0f;

int bMetric = 1;
int bImperialFeet = 0;
int bImperialDecimal = 0;
int bConvertModel = 0;
float flScreenHRes = 65.0f;
float flScreenVRes = 65.0f;
float flScreenHCorrection = 1.0f;
float flScreenVCorrection = 1.0f;
float flScreenHPixPerCm = 65.0f * METRICS_INCH_PER_CM;
float flScreenVPixPerCm = 65.0f * METRICS_INCH_PER_CM;
int iPrecision = 8;
int iInchFractionPrecision = 128;

float Metrics_CalculCurrentModelUnitToCm(int code)
{
    if (code == UNIT_INCH)
        return METRICS_INCH_CM;
    if (code == UNIT_FOOT)
        return METRICS_FOOT_CM;
    if (code < UNIT_MM || code > UNIT_KM)
        return 1.0f;
    // Computed rather than tabled, in single precision, so that every size
    // is the same float wherever it is derived.
    float cm = 0.1f;
    for (int i = 0; i < code; i++)
        cm *= 10.0f;
    return cm;
}

double Metrics_UnitToCmDouble(int code)
{
    // Metric sizes as exact decimals; the inch and foot are their floats widened.
    static const double kMetric[] = {0.1, 1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0};
    if (code >= UNIT_MM && code <= UNIT_KM)
        return kMetric[code];
    return static_cast<double>(Metrics_CalculCurrentModelUnitToCm(code));
}

int Metrics_UnitCodeFromMacintosh(int macCode)
{
    if (macCode == UNIT_INCH)
        return UNIT_FOOT;
    if (macCode == UNIT_FOOT)
        return UNIT_INCH;
    return macCode;
}

float Metrics_PixPerCm(float dotsPerInch, float correction) { return dotsPerInch * correction * METRICS_INCH_PER_CM; }

void Metrics_CalculGlobales(void)
{
    flCurrentModelUnitToCm = Metrics_CalculCurrentModelUnitToCm(iWorldUnitCode);
    flScreenHPixPerCm = Metrics_PixPerCm(flScreenHRes, flScreenHCorrection);
    flScreenVPixPerCm = Metrics_PixPerCm(flScreenVRes, flScreenVCorrection);
}

void Metrics_Reset(void)
{
    iWorldUnitCode = UNIT_CM;
    bMetric = 1;
    bImperialFeet = 0;
    bImperialDecimal = 0;
    bConvertModel = 0;
    flScreenHRes = flScreenVRes = 65.0f;
    flScreenHCorrection = flScreenVCorrection = 1.0f;
    flCurMediaHRes = flCurMediaVRes = 65.0f;
    iPrecision = 8;
    iInchFractionPrecision = 128;
    Metrics_CalculGlobales();
}

float Metrics_CalibratedDpi(float cmPerUnit, float measuredLength)
{
    float cm = cmPerUnit * measuredLength;
    if (!(cm > 0.0f) || !std::isfinite(cm))
        return 0.0f;
    return METRICS_CALIBRATION_LINE / cm;
}

static float PixelValue(float viewScale, float cmPerUnit, float pixPerCm)
{
    float d = viewScale * cmPerUnit * pixPerCm;
    return d != 0.0f ? 1.0f / d : 0.0f;
}

void Metrics_ComputeDerived(MetricsSettings* s, float* pixelValueX, float* pixelValueY)
{
    s->flHPixPerCm = Metrics_PixPerCm(s->flHRes, s->flHCorrection);
    s->flVPixPerCm = Metrics_PixPerCm(s->flVRes, s->flVCorrection);
    if (pixelValueX)
        *pixelValueX = PixelValue(s->flViewScale, s->flCmPerUnit, s->flHPixPerCm);
    if (pixelValueY)
        *pixelValueY = PixelValue(s->flViewScale, s->flCmPerUnit, s->flVPixPerCm);
}

float Metrics_ViewScaleFromPixel(const MetricsSettings* s, float pixelValueX)
{
    float d = s->flHPixPerCm * s->flCmPerUnit * pixelValueX;
    return d != 0.0f ? 1.0f / d : s->flViewScale;
}

int Metrics_RoundPixelText(char* text)
{
    size_t len = strlen(text);
    size_t i = 0;
    while (i < len && text[i] == ' ')
        i++;
    if (i < len && (text[i] == '+' || text[i] == '-'))
        i++;
    int points = 0, digits = 0, nonZero = 0;
    for (size_t k = i; k < len; k++) {
        char c = text[k];
        if (c == '.')
            points++;
        else if (c >= '0' && c <= '9') {
            digits++;
            nonZero |= c != '0';
        } else
            return 0;
    }
    if (points != 1 || digits == 0 || !nonZero)
        return 0;
    while (len > 0 && text[len - 1] == '0')
        len--;
    if (text[len - 1] != '.')
        len--;  // the last significant decimal goes
    if (len > 0 && text[len - 1] == '.')
        len--;
    // ".5" would leave no digit at all: nothing sensible to show.
    bool digitLeft = false;
    for (size_t k = 0; k < len; k++)
        digitLeft |= text[k] >= '0' && text[k] <= '9';
    if (!digitLeft)
        return 0;
    text[len] = '\0';
    return 1;
}

void Metrics_GetSettings(MetricsSettings* s, float viewScale)
{
    s->iUnitCode = iWorldUnitCode;
    s->bConvert = 1;
    s->bMetric = bMetric;
    s->bFeet = bImperialFeet;
    s->bDecimal = bImperialDecimal;
    s->flHRes = flScreenHRes;
    s->flHCorrection = flScreenHCorrection;
    s->flVRes = flScreenVRes;
    s->flVCorrection = flScreenVCorrection;
    s->flViewScale = viewScale;
    s->flCmPerUnit = Metrics_CalculCurrentModelUnitToCm(iWorldUnitCode);
    Metrics_ComputeDerived(s, nullptr, nullptr);
}

void Metrics_ApplySettings(const MetricsSettings* s)
{
    iWorldUnitCode = s->iUnitCode;
    bConvertModel = s->bConvert;
    bMetric = s->bMetric;
    if (!s->bMetric) {
        bImperialFeet = s->bFeet;
        bImperialDecimal = s->bDecimal;
    }
    flScreenHRes = flCurMediaHRes = s->flHRes;
    flScreenVRes = flCurMediaVRes = s->flVRes;
    flScreenHCorrection = s->flHCorrection;
    flScreenVCorrection = s->flVCorrection;
    Metrics_CalculGlobales();
}

void Metrics_ShowUnitName(void)
{
    if (!Model_StatusBar())
        return;
    int code = iWorldUnitCode >= 0 && iWorldUnitCode < UNIT_COUNT ? iWorldUnitCode : UNIT_CM;
    SendMessage(Model_StatusBar(), WM_USER + 1, 3, reinterpret_cast<LPARAM>(szWorldUnit[code]));
}

float Metrics_ConvertModel(int oldUnitCode)
{
    if (oldUnitCode == iWorldUnitCode)
        return 1.0f;
    // One single-float factor for every coordinate, so that all scale alike.
    float f = Metrics_CalculCurrentModelUnitToCm(oldUnitCode) / Metrics_CalculCurrentModelUnitToCm(iWorldUnitCode);
    if (pLayer) {
        for (int i = 0; i < LAYER_NB_INTERNAL + iNbLayer; i++) {
            Layer* layer = pLayer[i];
            if (!layer || layer->iNbNode <= 0 || !layer->pNode)
                continue;
            for (int k = 0; k < layer->iNbNode; k++) {
                layer->pNode[k].x *= f;
                layer->pNode[k].y *= f;
                layer->pNode[k].z *= f;
            }
            Model_CalculLayerExtrema(layer);
        }
    }
    if (pCurPov) {
        for (int k = 0; k < 3; k++) {
            pCurPov->flEye[k] *= f;
            pCurPov->flTarget[k] *= f;
        }
        Pov_Calcul(pCurPov, POVCALC_FROM_POSITIONS);
    }
    Metrics_ShowUnitName();
    return f;
}

// ---- dialogs -------------------------------------------------------------------------

namespace {

constexpr int kShownDecimals = 8;

enum : int {
    IDC_UNIT_FIRST = 300,  // 300..306: mm .. km
    IDC_UNIT_LAST = 306,
    IDC_CONVERT = 307,
    IDC_METRIC = 308,
    IDC_FEET = 309,
    IDC_INCHES = 310,
    IDC_DECIMAL = 311,
    IDC_HRES = 312,
    IDC_HCORR = 313,
    IDC_VRES = 314,
    IDC_VCORR = 315,
    IDC_SCALE = 316,
    IDC_TO_PIXEL = 317,
    IDC_TO_SCALE = 318,
    IDC_PIXEL_X = 319,
    IDC_PIXEL_Y = 320,
    IDC_ROUND = 321,
    IDC_CALIBRATE = 1267,
    IDC_LENGTH_H = 1039,
    IDC_LENGTH_V = 1040
};

struct SettingsDialogState {
    MetricsSettings work;
    bool filling;
};

void ShowPixelValues(HWND dlg, SettingsDialogState* st)
{
    float x = 0.0f, y = 0.0f;
    Metrics_ComputeDerived(&st->work, &x, &y);
    bool was = st->filling;
    st->filling = true;
    Edit_SetFloat(dlg, IDC_PIXEL_X, x, 0, kShownDecimals);
    Edit_SetFloat(dlg, IDC_PIXEL_Y, y, 0, kShownDecimals);
    st->filling = was;
}

void ReadScaleAndShow(HWND dlg, SettingsDialogState* st)
{
    float scale = 0.0f;
    if (Edit_GetFloat(dlg, IDC_SCALE, &scale, 0, 0))
        st->work.flViewScale = scale;
    ShowPixelValues(dlg, st);
}

void FillEdits(HWND dlg, SettingsDialogState* st)
{
    st->filling = true;
    Edit_SetFloat(dlg, IDC_HRES, st->work.flHRes, 0, kShownDecimals);
    Edit_SetFloat(dlg, IDC_HCORR, st->work.flHCorrection, 0, kShownDecimals);
    Edit_SetFloat(dlg, IDC_VRES, st->work.flVRes, 0, kShownDecimals);
    Edit_SetFloat(dlg, IDC_VCORR, st->work.flVCorrection, 0, kShownDecimals);
    Edit_SetFloat(dlg, IDC_SCALE, st->work.flViewScale, 0, kShownDecimals);
    st->filling = false;
    ShowPixelValues(dlg, st);
}

void ScaleFromPixelX(HWND dlg, SettingsDialogState* st)
{
    float x = 0.0f;
    if (!Edit_GetFloat(dlg, IDC_PIXEL_X, &x, 0, 0))
        return;
    Metrics_ComputeDerived(&st->work, nullptr, nullptr);
    st->work.flViewScale = Metrics_ViewScaleFromPixel(&st->work, x);
    st->filling = true;
    Edit_SetFloat(dlg, IDC_SCALE, st->work.flViewScale, 0, kShownDecimals);
    st->filling = false;
}

void RoundPixelValues(HWND dlg, SettingsDialogState* st)
{
    for (int id : {IDC_PIXEL_X, IDC_PIXEL_Y}) {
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

float* SettingsField(MetricsSettings* s, int id)
{
    switch (id) {
    case IDC_HRES: return &s->flHRes;
    case IDC_HCORR: return &s->flHCorrection;
    case IDC_VRES: return &s->flVRes;
    case IDC_VCORR: return &s->flVCorrection;
    default: return nullptr;
    }
}

bool AcceptSettings(HWND dlg, SettingsDialogState* st)
{
    MetricsSettings& w = st->work;
    for (int id = IDC_UNIT_FIRST; id <= IDC_UNIT_LAST; id++)
        if (IsDlgButtonChecked(dlg, id) == BST_CHECKED)
            w.iUnitCode = id - IDC_UNIT_FIRST;
    w.flCmPerUnit = Metrics_CalculCurrentModelUnitToCm(w.iUnitCode);
    w.bConvert = IsDlgButtonChecked(dlg, IDC_CONVERT) == BST_CHECKED;
    w.bMetric = IsDlgButtonChecked(dlg, IDC_METRIC) == BST_CHECKED;
    if (!w.bMetric) {
        w.bFeet = IsDlgButtonChecked(dlg, IDC_FEET) == BST_CHECKED;
        w.bDecimal = IsDlgButtonChecked(dlg, IDC_DECIMAL) == BST_CHECKED;
    }
    // Every field is read; the first bad one keeps the dialog open.
    MetricsSettings read = w;
    float pixel = 0.0f;
    if (!Edit_GetFloat(dlg, IDC_HRES, &read.flHRes, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_HCORR, &read.flHCorrection, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_VRES, &read.flVRes, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_VCORR, &read.flVCorrection, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_SCALE, &read.flViewScale, 0, 1) || !Edit_GetFloat(dlg, IDC_PIXEL_X, &pixel, 0, 1) ||
        !Edit_GetFloat(dlg, IDC_PIXEL_Y, &pixel, 0, 1))
        return false;
    w = read;
    Metrics_ComputeDerived(&w, nullptr, nullptr);
    return true;
}

INT_PTR SettingsDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    static SettingsDialogState state{};
    static SettingsDialogState* st = nullptr;
    static MetricsSettings* target = nullptr;
    switch (msg) {
    case WM_INITDIALOG: {
        target = reinterpret_cast<MetricsSettings*>(lParam);
        state = SettingsDialogState{*target, true};
        st = &state;
        if (st->work.iUnitCode >= UNIT_MM && st->work.iUnitCode <= UNIT_KM)
            CheckRadioButton(dlg, IDC_UNIT_FIRST, IDC_UNIT_LAST, IDC_UNIT_FIRST + st->work.iUnitCode);
        if (st->work.bMetric) {
            CheckRadioButton(dlg, IDC_METRIC, IDC_INCHES, IDC_METRIC);
            ShowWindow(GetDlgItem(dlg, IDC_DECIMAL), SW_HIDE);
        } else {
            CheckRadioButton(dlg, IDC_METRIC, IDC_INCHES, st->work.bFeet ? IDC_FEET : IDC_INCHES);
            CheckDlgButton(dlg, IDC_DECIMAL, st->work.bDecimal ? BST_CHECKED : BST_UNCHECKED);
        }
        CheckDlgButton(dlg, IDC_CONVERT, BST_CHECKED);
        FillEdits(dlg, st);
        return TRUE;
    }
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND: {
        if (!st)
            return FALSE;
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        if (id >= IDC_UNIT_FIRST && id <= IDC_UNIT_LAST && code == BN_CLICKED) {
            st->work.iUnitCode = id - IDC_UNIT_FIRST;
            st->work.flCmPerUnit = Metrics_CalculCurrentModelUnitToCm(st->work.iUnitCode);
            ReadScaleAndShow(dlg, st);
        } else if (id == IDC_METRIC && code == BN_CLICKED) {
            ShowWindow(GetDlgItem(dlg, IDC_DECIMAL), SW_HIDE);
        } else if ((id == IDC_FEET || id == IDC_INCHES) && code == BN_CLICKED) {
            ShowWindow(GetDlgItem(dlg, IDC_DECIMAL), SW_SHOW);
        } else if (id >= IDC_HRES && id <= IDC_VCORR && code == EN_CHANGE) {
            float v = 0.0f;
            if (!st->filling && Edit_GetFloat(dlg, id, &v, 0, 0)) {
                *SettingsField(&st->work, id) = v;
                ShowPixelValues(dlg, st);
            }
        } else if (id == IDC_TO_PIXEL) {
            ReadScaleAndShow(dlg, st);
        } else if (id == IDC_TO_SCALE) {
            ScaleFromPixelX(dlg, st);
        } else if (id == IDC_ROUND) {
            RoundPixelValues(dlg, st);
        } else if (id == IDC_CALIBRATE) {
            float h = 0.0f, v = 0.0f;
            if (Metrics_Calibrate(dlg, &h, &v) == 1) {
                st->work.flHRes = Metrics_CalibratedDpi(st->work.flCmPerUnit, h);
                st->work.flVRes = Metrics_CalibratedDpi(st->work.flCmPerUnit, v);
                st->work.flHCorrection = st->work.flVCorrection = 1.0f;
                FillEdits(dlg, st);
            }
        } else if (id == IDOK) {
            if (AcceptSettings(dlg, st)) {
                *target = st->work;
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
    if (*out > 0.0f)
        return true;
    SetFocus(GetDlgItem(dlg, id));
    ErrorBeep(0, __FILE__, __LINE__);
    return false;
}

INT_PTR CalibrateDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    static CalibrateResult result{};
    switch (msg) {
    case WM_INITDIALOG: result = *reinterpret_cast<CalibrateResult*>(lParam); return TRUE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            float h = 0.0f, v = 0.0f;
            if (ReadLength(dlg, IDC_LENGTH_H, &h) && ReadLength(dlg, IDC_LENGTH_V, &v)) {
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
    INT_PTR r = Utils_DialogBox(304, SettingsDialogProc, reinterpret_cast<LPARAM>(settings));
    return r == 1 ? 1 : 2;
}

int Metrics_Calibrate(HWND parent, float* lengthH, float* lengthV)
{
    (void)parent;  // the calibrator is owned like every dialog of the program
    CalibrateResult result{lengthH, lengthV};
    INT_PTR r = Utils_DialogBox(132, CalibrateDialogProc, reinterpret_cast<LPARAM>(&result));
    return r == 1 ? 1 : 2;
}

void Metrics_Command(void)
{
    int oldCode = iWorldUnitCode;
    MetricsSettings s{};
    Metrics_GetSettings(&s, pCurPov ? pCurPov->flZoom : 1.0f);
    if (Metrics_SettingsDialog(&s) != 1)
        return;
    if (s.iUnitCode != oldCode)
        bDocumentModified = 1;
    Metrics_ApplySettings(&s);
    if (pCurPov && s.flViewScale > 0.0f)
        pCurPov->flZoom = s.flViewScale;
    if (s.bConvert == 1) {
        Metrics_ConvertModel(oldCode);
        Model_Hooks().dropDisplayList();
    }
    Metrics_ShowUnitName();
    Model_Calcul(CALC_CHANGED, Model_DrawRect());
    if (Model_DrawWindow())
        InvalidateRect(Model_DrawWindow(), nullptr, TRUE);
    Model_ResetViewHistory();
    if (Model_Hooks().stampBar())
        InvalidateRect(Model_Hooks().stampBar(), nullptr, TRUE);
}
