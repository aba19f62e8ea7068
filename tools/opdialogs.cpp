// Settings dialogs of the modelling operations. Each is a form: its fields in
// the order OK reads them, the check boxes that enable other controls, the
// radio buttons checked by hand, and a few behaviours of its own (linked
// distances, the axis of the revolution, the grid's altitude).
#include "tools/opdialogs.h"

#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "model/depth.h"
#include "model/extrema.h"
#include "model/numfield.h"
#include "model/seltransform.h"
#include "model/sweep.h"
#include "model/toolstate.h"
#include "model/utils.h"
#include "model/variable.h"
#include "tools/polygon.h"
#include "views/commondialog.h"
#include "views/grid.h"

namespace {

enum Kind {
    LENGTH,           // float, in the model unit
    POSITIVE_LENGTH,  // float above 0
    NUMBER,           // float, a plain number
    COUNT,            // int within [min, max]; 0 or below is refused
    CHECK,            // int 0 or 1
    FACETS,           // int -1 (box `id` unchecked), 3 (radio `aux` checked) or 4 (radio `aux2`)
    RADIO_PAIR,       // int 1 when radio `id` is checked, 0 when radio `aux` is
};

struct Field {
    int id;
    Kind kind;
    void* value;
    int min = 1;
    int max = INT_MAX;
    int onlyIf = 0;  // read only while this check box is checked
    int aux = 0;
    int aux2 = 0;
    int precision = 8;
};

Field Length(int id, float* v, int onlyIf = 0) { return Field{id, LENGTH, v, 1, INT_MAX, onlyIf}; }
Field Positive(int id, float* v, int onlyIf = 0) { return Field{id, POSITIVE_LENGTH, v, 1, INT_MAX, onlyIf}; }
Field Number(int id, float* v, int precision = 8)
{
    Field f{id, NUMBER, v};
    f.precision = precision;
    return f;
}
Field Count(int id, int* v, int min = 1) { return Field{id, COUNT, v, min}; }
Field Check(int id, int* v) { return Field{id, CHECK, v}; }
Field Facets(int box, int three, int four, int* v) { return Field{box, FACETS, v, 1, INT_MAX, 0, three, four}; }
Field Radios(int one, int zero, int* v) { return Field{one, RADIO_PAIR, v, 1, INT_MAX, 0, zero}; }

struct Enable {
    int check;
    std::vector<int> controls;
};

struct Form {
    int templateId = 0;
    std::vector<Field> fields;
    std::vector<Enable> enables;
    std::vector<std::pair<int, int>> radioGroups;  // first and last id of radios checked by hand
    std::function<void(HWND)> onInit;
    std::function<void(HWND, int id, int code)> onCommand;
    std::function<bool(HWND)> onOk;  // replaces the reading of the fields
};

Form* pForm = nullptr;
bool bFilling = false;  // the dialog is writing its own fields: their changes are not the user's

bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
void SetCheck(HWND dlg, int id, bool on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }
void EnableItem(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

bool Refuse(HWND dlg, int id)
{
    HWND field = GetDlgItem(dlg, id);
    if (field) {
        SetFocus(field);
        SendMessage(field, EM_SETSEL, 0, -1);
    }
    ErrorBeep(0, __FILE__, __LINE__);
    return false;
}

// A float of the field, refused when it does not evaluate or is not finite.
bool ReadFloat(HWND dlg, int id, bool length, float* out)
{
    float v = 0.0f;
    if (!Edit_GetFloat(dlg, id, &v, length ? 1 : 0, 1))
        return false;
    if (!std::isfinite(v))
        return Refuse(dlg, id);
    *out = v;
    return true;
}

void Show(HWND dlg, const Field& f)
{
    switch (f.kind) {
    case LENGTH:
    case POSITIVE_LENGTH: Edit_SetFloat(dlg, f.id, *static_cast<float*>(f.value), 1, f.precision); break;
    case NUMBER: Edit_SetFloat(dlg, f.id, *static_cast<float*>(f.value), 0, f.precision); break;
    case COUNT: Edit_SetInt(dlg, f.id, *static_cast<int*>(f.value)); break;
    case CHECK: SetCheck(dlg, f.id, *static_cast<int*>(f.value) == 1); break;
    case FACETS: {
        const int v = *static_cast<int*>(f.value);
        SetCheck(dlg, f.id, v != -1);
        CheckRadioButton(dlg, f.aux, f.aux2, v == 3 ? f.aux : f.aux2);
        break;
    }
    case RADIO_PAIR: {
        const bool one = *static_cast<int*>(f.value) == 1;
        CheckRadioButton(dlg, std::min(f.id, f.aux), std::max(f.id, f.aux), one ? f.id : f.aux);
        break;
    }
    }
}

// Reads one field into its variable; false (focus and beep) when refused.
bool Read(HWND dlg, const Field& f)
{
    if (f.onlyIf && !Checked(dlg, f.onlyIf))
        return true;
    switch (f.kind) {
    case LENGTH:
    case NUMBER: return ReadFloat(dlg, f.id, f.kind == LENGTH, static_cast<float*>(f.value));
    case POSITIVE_LENGTH: {
        float v;
        if (!ReadFloat(dlg, f.id, true, &v))
            return false;
        if (!(v > 0.0f))
            return Refuse(dlg, f.id);
        *static_cast<float*>(f.value) = v;
        return true;
    }
    case COUNT: {
        float v;
        if (!ReadFloat(dlg, f.id, false, &v))
            return false;
        if (!(v > 0.0f))
            return Refuse(dlg, f.id);
        // Out of range above zero is brought within it.
        const double whole = std::trunc(double(v));
        *static_cast<int*>(f.value) = whole <= f.min ? f.min : whole >= f.max ? f.max : int(whole);
        return true;
    }
    case CHECK: *static_cast<int*>(f.value) = Checked(dlg, f.id) ? 1 : 0; return true;
    case FACETS:
        *static_cast<int*>(f.value) = !Checked(dlg, f.id) ? -1 : Checked(dlg, f.aux) ? 3 : 4;
        return true;
    case RADIO_PAIR: *static_cast<int*>(f.value) = Checked(dlg, f.id) ? 1 : 0; return true;
    }
    return true;
}

void ApplyEnables(HWND dlg, const Form& form)
{
    for (const Enable& e : form.enables)
        for (int id : e.controls)
            EnableItem(dlg, id, Checked(dlg, e.check));
}

INT_PTR CALLBACK FormProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    Form* form = pForm;
    if (!form)
        return FALSE;
    switch (msg) {
    case WM_HELP:
        Utils_ShowHelp();
        return TRUE;
    case WM_INITDIALOG:
        EnumChildWindows(dlg, CommonDialog_SubClassControl, SUBCLASS_EDIT);
        bFilling = true;
        for (const Field& f : form->fields)
            Show(dlg, f);
        if (form->onInit)
            form->onInit(dlg);
        ApplyEnables(dlg, *form);
        bFilling = false;
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDOK) {
            if (form->onOk) {
                if (!form->onOk(dlg))
                    return TRUE;
            } else {
                for (const Field& f : form->fields)
                    if (!Read(dlg, f))
                        return TRUE;
            }
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (id == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        if (code == BN_CLICKED) {
            for (const auto& [first, last] : form->radioGroups)
                if (id >= first && id <= last)
                    CheckRadioButton(dlg, first, last, id);
            for (const Enable& e : form->enables)
                if (e.check == id)
                    ApplyEnables(dlg, *form);
        }
        if (form->onCommand && !bFilling)
            form->onCommand(dlg, id, code);
        return TRUE;
    }
    }
    return FALSE;
}

int Run(Form& form)
{
    if (pForm)
        return IDCANCEL;  // one settings dialog at a time
    pForm = &form;
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&FormProc));
    const int result = CommonDialog_DialogBox(module, module, form.templateId, Utils_GetBoxOwner(), FormProc);
    pForm = nullptr;
    return result == IDOK ? IDOK : IDCANCEL;
}

// ---- linked distance and steps ---------------------------------------------------------

// A "Distance" field that follows its three step fields, and writes them back
// along the last measured vector when it is typed in.
struct LinkedDistance {
    int distance;
    int steps[3];

    void ShowLength(HWND dlg) const
    {
        float v[3];
        for (int a = 0; a < 3; ++a)
            if (!Edit_GetFloat(dlg, steps[a], &v[a], 1, 0) || !std::isfinite(v[a]))
                return;
        bFilling = true;
        Edit_SetFloat(dlg, distance, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1, 8);
        bFilling = false;
    }

    void Changed(HWND dlg, int id, int code) const
    {
        if (code != EN_CHANGE || bFilling)
            return;
        if (id == distance) {
            const float m = Variable_GetMesure();
            float d;
            if (m == 0.0f || !Edit_GetFloat(dlg, distance, &d, 1, 0) || d == 0.0f || !std::isfinite(d))
                return;
            bFilling = true;
            for (int a = 0; a < 3; ++a)
                Edit_SetFloat(dlg, steps[a], flMeasureDelta[a] / m * d, 1, 8);
            bFilling = false;
        } else if (id == steps[0] || id == steps[1] || id == steps[2]) {
            ShowLength(dlg);
        }
    }
};

}  // namespace

extern "C" {

int Aligner_EditOptions(float* x, int* onX, float* y, int* onY, float* z, int* onZ)
{
    Form f;
    f.templateId = 334;
    f.fields = {Check(300, onX), Length(301, x), Check(302, onY), Length(303, y), Check(304, onZ), Length(305, z)};
    return Run(f);
}

int Conge_EditSettings(float* radius, int* vertices, int* inward)
{
    Form f;
    f.templateId = 330;
    f.fields = {Positive(300, radius), Count(301, vertices, 2), Check(302, inward)};
    return Run(f);
}

int Couvrage_EditSettings(void)
{
    Form f;
    f.templateId = 446;
    f.fields = {Length(300, &flCouvrageAltitude), Check(301, &bCouvrageLinks), Check(302, &bCouvrageFacets)};
    return Run(f);
}

int Decoupe_EditSettings(int* stepX, int* stepY, int* links, int* facetSides)
{
    Form f;
    f.templateId = 327;
    f.fields = {Count(300, stepX), Count(301, stepY), Check(302, links), Facets(305, 303, 304, facetSides)};
    f.enables = {{305, {303, 304}}};
    f.radioGroups = {{303, 304}};
    return Run(f);
}

int Doublage_EditSettings(float* altitude, float* rightThickness, float* thickness, int* leftOn, int* cornerJoin,
                          int* closeContour, int* facetSides)
{
    Form f;
    f.templateId = 326;
    f.fields = {Length(300, altitude),     Positive(301, rightThickness), Check(303, leftOn),
                Positive(302, thickness, 303), Check(304, cornerJoin),    Check(305, closeContour),
                Facets(308, 306, 307, facetSides)};
    f.enables = {{303, {302}}, {308, {306, 307}}};
    f.radioGroups = {{306, 307}};
    f.onCommand = [](HWND dlg, int id, int code) {
        if (id != 1270 || code != BN_CLICKED)
            return;
        // The altitude of the grid plane the view looks at.
        int plane = iCurGrid;
        if (iLastShow == VIEW_TOP || iLastShow == VIEW_BOTTOM)
            plane = 0;
        else if (iLastShow == VIEW_RIGHT || iLastShow == VIEW_LEFT)
            plane = 1;
        else if (iLastShow == VIEW_FRONT || iLastShow == VIEW_REAR)
            plane = 2;
        if (plane >= 0 && plane <= 2)
            Edit_SetFloat(dlg, 300, flGridAltitude[plane], 1, 8);
    };
    return Run(f);
}

int Duplication_EditSettings(int* copies, float* x1, float* y1, float* z1, float* x2, float* y2, float* z2,
                             int* rhythm2)
{
    static const LinkedDistance first{302, {303, 304, 305}}, second{307, {308, 309, 310}};
    Form f;
    f.templateId = 332;
    f.fields = {Count(300, copies),        Length(303, x1),      Length(304, y1),      Length(305, z1),
                Check(311, rhythm2),       Length(308, x2, 311), Length(309, y2, 311), Length(310, z2, 311)};
    auto enables = [](HWND dlg) {
        const bool measured = Variable_GetMesure() != 0.0f, on = Checked(dlg, 311);
        EnableItem(dlg, 302, measured);
        EnableItem(dlg, 307, measured && on);
        for (int id : {308, 309, 310})
            EnableItem(dlg, id, on);
    };
    f.onInit = [enables](HWND dlg) {
        first.ShowLength(dlg);
        second.ShowLength(dlg);
        enables(dlg);
    };
    f.onCommand = [enables](HWND dlg, int id, int code) {
        if (id == 311 && code == BN_CLICKED)
            enables(dlg);
        first.Changed(dlg, id, code);
        second.Changed(dlg, id, code);
    };
    return Run(f);
}

int Elevation_EditSettings(void)
{
    static const LinkedDistance link{302, {303, 304, 305}};
    Form f;
    f.templateId = 336;
    f.fields = {Count(300, &iElevationNbStorey),  Length(303, &flElevationStep[0]), Length(304, &flElevationStep[1]),
                Length(305, &flElevationStep[2]), Check(306, &bElevationLinks),     Facets(309, 307, 308, &iElevation_Facette)};
    f.enables = {{309, {307, 308}}};
    f.onInit = [](HWND dlg) {
        // The steps shown are those of the last measured vector; OK stores them.
        for (int a = 0; a < 3; ++a)
            Edit_SetFloat(dlg, 303 + a, flMeasureDelta[a], 1, 8);
        link.ShowLength(dlg);
        EnableItem(dlg, 302, Variable_GetMesure() != 0.0f);
    };
    f.onCommand = [](HWND dlg, int id, int code) { link.Changed(dlg, id, code); };
    return Run(f);
}

int Froissage_EditSettings(float* radius, int* onX, int* onY, int* onZ)
{
    Form f;
    f.templateId = 335;
    f.fields = {Positive(300, radius), Check(301, onX), Check(302, onY), Check(303, onZ)};
    return Run(f);
}

int Revolution_EditSettings(int* orthogonal, float* axis, float* c1, float* c2, float* x1, float* y1, float* z1,
                            float* x2, float* y2, float* z2, float* arc, int* steps, float* dx, float* dy, float* dz,
                            int* links, int* facet)
{
    float* point1[3] = {x1, y1, z1};
    static const char* const kAxisName[3] = {"X", "Y", "Z"};
    // Axis code 0 Z, 1 X, 2 Y: its radio, and the two coordinates of the
    // first point that place the axis.
    auto showAxis = [point1](HWND dlg, int code) {
        static const int kRadio[3] = {300, 301, 302};
        static const int kFirst[3] = {0, 1, 0}, kSecond[3] = {1, 2, 2};
        if (code < 0 || code > 2)
            return;
        CheckRadioButton(dlg, 300, 302, kRadio[code]);
        bFilling = true;
        Edit_SetFloat(dlg, 304, *point1[kFirst[code]], 1, 8);
        Edit_SetFloat(dlg, 306, *point1[kSecond[code]], 1, 8);
        bFilling = false;
        SetDlgItemText(dlg, 303, kAxisName[kFirst[code]]);
        SetDlgItemText(dlg, 305, kAxisName[kSecond[code]]);
    };
    auto kindEnables = [](HWND dlg) {
        const bool ortho = Checked(dlg, 307);
        for (int id : {308, 309, 310, 311, 312, 313})
            EnableItem(dlg, id, !ortho);
        for (int id : {300, 301, 302, 304, 306})
            EnableItem(dlg, id, ortho);
    };
    Form f;
    f.templateId = 337;
    f.fields = {Length(308, x1), Length(309, y1), Length(310, z1), Length(311, x2),
                Length(312, y2),              Length(313, z2), Number(315, arc, 0), Count(316, steps),
                Length(317, dx),              Length(318, dy), Length(319, dz),  Check(320, links)};
    f.enables = {{323, {321, 322}}};
    f.radioGroups = {{321, 322}};
    f.onInit = [=](HWND dlg) {
        SetCheck(dlg, 307, *orthogonal == 1);
        SetCheck(dlg, 314, *orthogonal != 1);
        showAxis(dlg, int(std::lround(std::isfinite(*axis) ? *axis : -1.0f)));
        SetCheck(dlg, 323, *facet > 0);
        const int sides = *facet < 0 ? -*facet : *facet;
        SetCheck(dlg, 321, sides == 3);
        SetCheck(dlg, 322, sides == 4);
        kindEnables(dlg);
    };
    f.onCommand = [=](HWND dlg, int id, int code) {
        if (code != BN_CLICKED)
            return;
        if (id == 307 || id == 314) {
            SetCheck(dlg, 307, id == 307);
            SetCheck(dlg, 314, id == 314);
            kindEnables(dlg);
        } else if (id >= 300 && id <= 302) {
            showAxis(dlg, id - 300);
        }
    };
    f.onOk = [=](HWND dlg) {
        *orthogonal = Checked(dlg, 307) ? 1 : 0;
        if (*orthogonal) {
            for (int code = 0; code < 3; ++code)
                if (Checked(dlg, 300 + code))
                    *axis = float(code);
            if (!ReadFloat(dlg, 304, true, c1) || !ReadFloat(dlg, 306, true, c2))
                return false;
        } else {
            float* points[6] = {x1, y1, z1, x2, y2, z2};
            for (int k = 0; k < 6; ++k)
                if (!ReadFloat(dlg, 308 + k, true, points[k]))
                    return false;
        }
        if (!ReadFloat(dlg, 315, false, arc) || !Read(dlg, Count(316, steps)) || !ReadFloat(dlg, 317, true, dx) ||
            !ReadFloat(dlg, 318, true, dy) || !ReadFloat(dlg, 319, true, dz))
            return false;
        *links = Checked(dlg, 320) ? 1 : 0;
        *facet = (Checked(dlg, 321) ? 3 : 4) * (Checked(dlg, 323) ? 1 : -1);
        return true;
    };
    return Run(f);
}

int Tubage_EditSettings(void)
{
    Form f;
    f.templateId = 339;
    f.fields = {Check(305, &bTubeScaleProfile),   Radios(300, 301, &bTubeScaleLinear),
                Number(1272, &flTubeScaleCoef[0]), Number(1273, &flTubeScaleCoef[1]),
                Number(1274, &flTubeScaleCoef[2]), Check(309, &bTubeRotateProfile),
                Radios(306, 307, &bTubeRotateLinear), Number(308, &flTubeRotateAngle),
                Radios(310, 311, &bTubeOnNode),     Check(312, &bTubeLinks),
                Check(313, &bTubeAlignProfile),    Check(316, &bTubeFacets),
                Radios(314, 315, &bTubeFacet3Sides)};
    f.enables = {{305, {300, 301, 1272, 1273, 1274}}, {309, {306, 307, 308}}, {316, {314, 315}}};
    f.radioGroups = {{300, 301}, {306, 307}, {310, 311}, {314, 315}};
    return Run(f);
}

int Depth_EditFilter(float* minX, float* maxX, int* onX, float* minY, float* maxY, int* onY, float* minZ,
                     float* maxZ, int* onZ)
{
    Form f;
    f.templateId = 323;
    f.fields = {Length(300, minX), Length(301, maxX), Check(302, onX), Length(303, minY), Length(304, maxY),
                Check(305, onY),   Length(306, minZ), Length(307, maxZ), Check(308, onZ)};
    f.enables = {{302, {300, 301}}, {305, {303, 304}}, {308, {306, 307}}};
    return Run(f);
}

}  // extern "C"

int bPolyAutoPlace = 0;

int Polygon_EditSettings(void)
{
    // Per mode: its radio and the fields of its two bounds.
    struct Mode {
        int radio, low, high;
        float *min, *max;
    };
    static const Mode kModes[3] = {{320, 303, 304, &flPolyAutoDxMin, &flPolyAutoDxMax},
                                   {321, 306, 307, &flPolyAutoDyMin, &flPolyAutoDyMax},
                                   {322, 309, 310, &flPolyAutoLenMin, &flPolyAutoLenMax}};
    auto enables = [](HWND dlg) {
        const bool on = Checked(dlg, 301);
        for (const Mode& m : kModes) {
            EnableItem(dlg, m.radio, on);
            EnableItem(dlg, m.low, on && Checked(dlg, m.radio));
            EnableItem(dlg, m.high, on && Checked(dlg, m.radio));
        }
    };
    Form f;
    f.templateId = 325;
    f.fields = {Check(301, &bPolyAutoPlace)};
    for (const Mode& m : kModes) {
        f.fields.push_back(Length(m.low, m.min));
        f.fields.push_back(Length(m.high, m.max));
    }
    f.radioGroups = {{320, 322}};
    f.onInit = [enables](HWND dlg) {
        if (iPolyAutoMode >= 0 && iPolyAutoMode <= 2)
            CheckRadioButton(dlg, 320, 322, kModes[iPolyAutoMode].radio);
        enables(dlg);
    };
    f.onCommand = [enables](HWND dlg, int id, int code) {
        if (code == BN_CLICKED && (id == 301 || (id >= 320 && id <= 322)))
            enables(dlg);
    };
    f.onOk = [](HWND dlg) {
        bPolyAutoPlace = Checked(dlg, 301) ? 1 : 0;
        iPolyAutoMode = -1;
        if (!bPolyAutoPlace)
            return true;
        for (int k = 0; k < 3; ++k)
            if (Checked(dlg, kModes[k].radio)) {
                iPolyAutoMode = k;
                // A bound that does not evaluate keeps its old value; the
                // dialog closes all the same.
                ReadFloat(dlg, kModes[k].low, true, kModes[k].min);
                ReadFloat(dlg, kModes[k].high, true, kModes[k].max);
            }
        return true;
    };
    return Run(f);
}

extern "C" {

void OpDialogs_Connect(void)
{
    Selection_SetSettingsDialogs(Aligner_EditOptions, Duplication_EditSettings);
    Selection_SetRevolutionDialog(Revolution_EditSettings);
}

}  // extern "C"
