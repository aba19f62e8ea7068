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
#include "model/seltransform.h"
#include "model/sweep.h"
#include "model/toolstate.h"
#include "model/utils.h"
#include "model/variable.h"

#include "views/commondialog.h"
#include "views/dialogbox.h"
#include "views/grid.h"
#include "views/numfield.h"

#include "tools/polygon.h"

namespace {

// The kind decides how Show and Read cast the field's untyped pointer, so a variable of the wrong
// type would compile and be misread. The first three kinds need a float behind the pointer, the
// others an int.
enum Kind {
    LENGTH,           // float, in the model unit
    POSITIVE_LENGTH,  // float above 0
    NUMBER,           // float, a plain number
    COUNT,            // int within [min, max]; 0 or below is refused
    CHECK,            // int 0 or 1
    FACETS,           // int -1 (box `id` unchecked), 3 (radio `aux` checked) or 4 (radio `aux2`)
    RADIO_PAIR,       // int 1 when radio `id` is checked, 0 when radio `aux` is
};

// One control, or a group of check box and radios, tied to the variable it edits. The pointer is
// borrowed and must stay valid until the dialog closes. The limits serve COUNT alone, aux serves
// FACETS and RADIO_PAIR, and the precision serves the float kinds.
struct Field {
    int id;
    Kind kind;
    void* value;
    int min = 1;
    int max = INT_MAX;
    // 0 means no condition. A skipped field leaves its variable untouched, though Show still
    // displays the value.
    int onlyIf = 0;  // read only while this check box is checked
    int aux = 0;
    int aux2 = 0;
    int precision = 8;
};

// The members are filled by position: 1 and INT_MAX only repeat the defaults so that onlyIf can be
// reached. A member inserted in Field before onlyIf would shift the arguments of these helpers.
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

// The controls follow the state of the check box. This only greys them; whether OK reads a greyed
// field is decided by the field's own onlyIf.
struct Enable {
    int check;
    std::vector<int> controls;
};

// Built on the stack of each settings function and used by FormProc until Run returns, so the
// callbacks may hold the caller's pointers. When onOk is set, the field list serves only to fill
// the dialog.
struct Form {
    int templateId = 0;
    std::vector<Field> fields;
    std::vector<Enable> enables;
    // CheckRadioButton clears everything between the two ids, so the radios of a group need
    // consecutive ids with no other control among them.
    std::vector<std::pair<int, int>> radioGroups;  // first and last id of radios checked by hand
    std::function<void(HWND)> onInit;
    std::function<void(HWND, int id, int code)> onCommand;
    std::function<bool(HWND)> onOk;  // replaces the reading of the fields
};

// FormProc finds its form here, since the call that opens the dialog is given no parameter for it.
// Non-null also means that a dialog is running, which Run uses to refuse a second one.
Form* pForm = nullptr;
// Setting the text of an edit control sends EN_CHANGE at once, before the call returns, so a flag
// raised around the write is enough to recognise it.
bool bFilling = false;  // the dialog is writing its own fields: their changes are not the user's

bool Checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }
void SetCheck(HWND dlg, int id, bool on) { CheckDlgButton(dlg, id, on ? BST_CHECKED : BST_UNCHECKED); }
void EnableItem(HWND dlg, int id, bool on) { EnableWindow(GetDlgItem(dlg, id), on ? TRUE : FALSE); }

// Puts the user back on the field with its whole text selected, so that typing replaces it. The
// result is always false, which lets a reader return the call directly.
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
    // The value passes through a local, so a refused field leaves the caller's variable as it was.
    float v = 0.0f;
    if (!Edit_GetFloat(dlg, id, &v, length ? 1 : 0, 1))
        return false;
    if (!std::isfinite(v))
        return Refuse(dlg, id);
    *out = v;
    return true;
}

// The reverse of Read: copies the variable into the control. It ignores onlyIf, so a field that is
// switched off still shows its stored value.
void Show(HWND dlg, const Field& f)
{
    switch (f.kind) {
    case LENGTH:
    case POSITIVE_LENGTH: Edit_SetFloat(dlg, f.id, *static_cast<float*>(f.value), 1, f.precision); break;
    case NUMBER: Edit_SetFloat(dlg, f.id, *static_cast<float*>(f.value), 0, f.precision); break;
    case COUNT: Edit_SetInt(dlg, f.id, *static_cast<int*>(f.value)); break;
    case CHECK: SetCheck(dlg, f.id, *static_cast<int*>(f.value) == 1); break;
    // -1 carries no number of sides, so the box is unchecked and the 4-sided radio is preselected
    // for when the user ticks it. Only 3 selects the other radio.
    case FACETS: {
        const int v = *static_cast<int*>(f.value);
        SetCheck(dlg, f.id, v != -1);
        CheckRadioButton(dlg, f.aux, f.aux2, v == 3 ? f.aux : f.aux2);
        break;
    }
    // CheckRadioButton takes the lower id first, while a field may name its two radios in either
    // order. Any value other than 1 selects the aux radio.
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
    // The condition is taken from the check box on screen, not from its variable, so it does not
    // matter which of the two fields is read first. A skipped field counts as read.
    if (f.onlyIf && !Checked(dlg, f.onlyIf))
        return true;
    switch (f.kind) {
    case LENGTH:
    case NUMBER: return ReadFloat(dlg, f.id, f.kind == LENGTH, static_cast<float*>(f.value));
    // The sign is tested on a local, so 0 or a negative length is refused before it can reach the
    // variable.
    case POSITIVE_LENGTH: {
        float v;
        if (!ReadFloat(dlg, f.id, true, &v))
            return false;
        if (!(v > 0.0f))
            return Refuse(dlg, f.id);
        *static_cast<float*>(f.value) = v;
        return true;
    }
    // Read as a float, so a fraction is accepted and cut: 3.7 gives 3. With a minimum of 1, 0.4
    // passes the test above zero, is cut to 0 and raised to 1. The range is compared in double,
    // which holds INT_MAX exactly, so 3e9 becomes INT_MAX without an overflowing cast.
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
    // The box has priority over the radios: unchecked gives -1 whichever side count is selected.
    // With the box checked, anything but the aux radio gives 4.
    case FACETS: *static_cast<int*>(f.value) = !Checked(dlg, f.id) ? -1 : Checked(dlg, f.aux) ? 3 : 4; return true;
    case RADIO_PAIR: *static_cast<int*>(f.value) = Checked(dlg, f.id) ? 1 : 0; return true;
    }
    return true;
}

// Goes through all the entries, not just the box that was clicked, and reads the boxes from the
// dialog, so their check marks must be set before it is called.
void ApplyEnables(HWND dlg, const Form& form)
{
    for (const Enable& e : form.enables)
        for (int id : e.controls)
            EnableItem(dlg, id, Checked(dlg, e.check));
}

// Serves all the forms; what differs between them comes from pForm. TRUE tells the dialog manager
// that the message was handled, FALSE leaves it to the default processing.
INT_PTR CALLBACK FormProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    Form* form = pForm;
    if (!form)
        return FALSE;
    switch (msg) {
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_INITDIALOG:
        EnumChildWindows(dlg, CommonDialog_SubClassControl, SUBCLASS_EDIT);
        // Raised before the first Show, or the EN_CHANGE of each filled field would reach
        // onCommand and a linked distance would be worked out from half-filled steps.
        bFilling = true;
        for (const Field& f : form->fields)
            Show(dlg, f);
        // Runs after the fields are shown, so it can overwrite them or compute from them, and
        // before the enables, because it may tick boxes they depend on: the facets box of the
        // revolution is set only there.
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
                // Stops at the first refused field. Those before it are already stored and stay
                // so, even if the user then cancels.
                for (const Field& f : form->fields)
                    if (!Read(dlg, f))
                        return TRUE;
            }
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        // Escape and the close box arrive here too, as the dialog manager turns them into
        // IDCANCEL. Nothing is read from the controls on this path.
        if (id == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        if (code == BN_CLICKED) {
            // A click on a radio of a group makes it the only one checked there. A click outside
            // the ranges changes no radio here.
            for (const auto& [first, last] : form->radioGroups)
                if (id >= first && id <= last)
                    CheckRadioButton(dlg, first, last, id);
            for (const Enable& e : form->enables)
                if (e.check == id)
                    ApplyEnables(dlg, *form);
        }
        // Called after the radio groups and enables are brought up to date, so a callback that
        // asks which radio is checked gets the new choice; the polyline dialog depends on this.
        if (form->onCommand && !bFilling)
            form->onCommand(dlg, id, code);
        return TRUE;
    }
    }
    return FALSE;
}

// Modal: returns once the dialog has closed, which is why the form can be a local of the caller.
// Any result other than IDOK is reported as IDCANCEL, so callers have two cases to handle.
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
    // In the order X, Y, Z, because Changed uses the same index for flMeasureDelta.
    int steps[3];

    // Writes the length of the step vector into the distance: steps 3, 4 and 12 give 13. If one
    // step does not evaluate, as while it is being typed, the distance keeps its text.
    void ShowLength(HWND dlg) const
    {
        float v[3];
        for (int a = 0; a < 3; ++a)
            if (!Edit_GetFloat(dlg, steps[a], &v[a], 1, 0) || !std::isfinite(v[a]))
                return;
        // Without the flag this write would come back to Changed as an edit of the distance and
        // rewrite the step the user is typing in.
        bFilling = true;
        Edit_SetFloat(dlg, distance, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1, 8);
        bFilling = false;
    }

    // Expects every command of the dialog and picks out the edits of its own four fields; one made
    // by the program is dropped through bFilling.
    void Changed(HWND dlg, int id, int code) const
    {
        if (code != EN_CHANGE || bFilling)
            return;
        if (id == distance) {
            const float m = Variable_GetMesure();
            float d;
            // A zero measure gives no direction and would be a divisor of zero. A typed distance
            // of 0 is ignored as well, so passing through 0 while typing does not flatten the
            // steps.
            if (m == 0.0f || !Edit_GetFloat(dlg, distance, &d, 1, 0) || d == 0.0f || !std::isfinite(d))
                return;
            bFilling = true;
            // Scales the measured vector to the typed length. With a delta of 3, 4, 0 and a
            // measure of 5, typing 10 gives the steps 6, 8, 0. A negative distance reverses the
            // direction.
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

// The lengths carry no onlyIf, so all three are read and must evaluate even for an axis that is
// switched off.
int Aligner_EditOptions(float* x, int* onX, float* y, int* onY, float* z, int* onZ)
{
    Form f;
    f.templateId = DLG_ALIGNER;
    f.fields = {Check(IDC_ALIGN_ON_X, onX), Length(IDC_ALIGN_X, x),     Check(IDC_ALIGN_ON_Y, onY),
                Length(IDC_ALIGN_Y, y),     Check(IDC_ALIGN_ON_Z, onZ), Length(IDC_ALIGN_Z, z)};
    return Run(f);
}

// The vertex count has a minimum of 2: typing 1 stores 2, while 0 is refused.
int Conge_EditSettings(float* radius, int* vertices, int* inward)
{
    Form f;
    f.templateId = DLG_CONGE;
    f.fields = {Positive(IDC_CONGE_RADIUS, radius), Count(IDC_CONGE_VERTICES, vertices, 2),
                Check(IDC_CONGE_INWARD, inward)};
    return Run(f);
}

// The fields point straight at the globals, so OK changes them directly and the caller gets
// nothing back but the button.
int Couvrage_EditSettings(void)
{
    Form f;
    f.templateId = DLG_COUVRAGE;
    f.fields = {Length(IDC_COUVRAGE_ALTITUDE, &flCouvrageAltitude), Check(IDC_COUVRAGE_LINKS, &bCouvrageLinks),
                Check(IDC_COUVRAGE_FACETS, &bCouvrageFacets)};
    return Run(f);
}

// The side radios appear twice: in the enables, which grey them while the facets box is off, and
// in the radio groups, which keep only one of them checked.
int Decoupe_EditSettings(int* stepX, int* stepY, int* links, int* facetSides)
{
    Form f;
    f.templateId = DLG_DECOUPE;
    f.fields = {Count(IDC_DECOUPE_STEP_X, stepX), Count(IDC_DECOUPE_STEP_Y, stepY), Check(IDC_DECOUPE_LINKS, links),
                Facets(IDC_DECOUPE_FACETS, IDC_DECOUPE_3_SIDES, IDC_DECOUPE_4_SIDES, facetSides)};
    f.enables = {{IDC_DECOUPE_FACETS, {IDC_DECOUPE_3_SIDES, IDC_DECOUPE_4_SIDES}}};
    f.radioGroups = {{IDC_DECOUPE_3_SIDES, IDC_DECOUPE_4_SIDES}};
    return Run(f);
}

// The left thickness is tied to its box in two ways: the enable greys it, and onlyIf keeps OK from
// reading it, so a value left there that is not above 0 cannot hold the dialog open while the left
// side is off.
int Doublage_EditSettings(float* altitude, float* rightThickness, float* thickness, int* leftOn, int* cornerJoin,
                          int* closeContour, int* facetSides)
{
    Form f;
    f.templateId = DLG_DOUBLAGE;
    f.fields = {Length(IDC_DOUBLAGE_ALTITUDE, altitude),
                Positive(IDC_DOUBLAGE_RIGHT_THICKNESS, rightThickness),
                Check(IDC_DOUBLAGE_LEFT_ON, leftOn),
                Positive(IDC_DOUBLAGE_LEFT_THICKNESS, thickness, IDC_DOUBLAGE_LEFT_ON),
                Check(IDC_DOUBLAGE_CORNER_JOIN, cornerJoin),
                Check(IDC_DOUBLAGE_CLOSE_CONTOUR, closeContour),
                Facets(IDC_DOUBLAGE_FACETS, IDC_DOUBLAGE_3_SIDES, IDC_DOUBLAGE_4_SIDES, facetSides)};
    f.enables = {{IDC_DOUBLAGE_LEFT_ON, {IDC_DOUBLAGE_LEFT_THICKNESS}},
                 {IDC_DOUBLAGE_FACETS, {IDC_DOUBLAGE_3_SIDES, IDC_DOUBLAGE_4_SIDES}}};
    f.radioGroups = {{IDC_DOUBLAGE_3_SIDES, IDC_DOUBLAGE_4_SIDES}};
    f.onCommand = [](HWND dlg, int id, int code) {
        if (id != IDC_DOUBLAGE_GRID_ALTITUDE || code != BN_CLICKED)
            return;
        // The altitude of the grid plane the view looks at.
        int plane = iCurGrid;
        // Opposite views share a plane: top and bottom use 0, right and left 1, front and rear 2.
        // Any other view keeps the current grid.
        if (iLastShow == VIEW_TOP || iLastShow == VIEW_BOTTOM)
            plane = 0;
        else if (iLastShow == VIEW_RIGHT || iLastShow == VIEW_LEFT)
            plane = 1;
        else if (iLastShow == VIEW_FRONT || iLastShow == VIEW_REAR)
            plane = 2;
        // The current grid may lie outside the three planes, hence the test before indexing. Only
        // the text changes here; the variable is written when OK reads the field.
        if (plane >= 0 && plane <= 2)
            Edit_SetFloat(dlg, IDC_DOUBLAGE_ALTITUDE, flGridAltitude[plane], 1, 8);
    };
    return Run(f);
}

int Duplication_EditSettings(int* copies, float* x1, float* y1, float* z1, float* x2, float* y2, float* z2,
                             int* rhythm2)
{
    // Static, so the callbacks can use them without capturing them. The two distances are not in
    // the field list: they only help to fill in the steps and are never stored.
    static const LinkedDistance first{IDC_DUPLI_DISTANCE_1, {IDC_DUPLI_X1, IDC_DUPLI_Y1, IDC_DUPLI_Z1}},
        second{IDC_DUPLI_DISTANCE_2, {IDC_DUPLI_X2, IDC_DUPLI_Y2, IDC_DUPLI_Z2}};
    Form f;
    f.templateId = DLG_DUPLICATION;
    f.fields = {Count(IDC_DUPLI_COPIES, copies),
                Length(IDC_DUPLI_X1, x1),
                Length(IDC_DUPLI_Y1, y1),
                Length(IDC_DUPLI_Z1, z1),
                Check(IDC_DUPLI_RHYTHM_2, rhythm2),
                Length(IDC_DUPLI_X2, x2, IDC_DUPLI_RHYTHM_2),
                Length(IDC_DUPLI_Y2, y2, IDC_DUPLI_RHYTHM_2),
                Length(IDC_DUPLI_Z2, z2, IDC_DUPLI_RHYTHM_2)};
    // Written by hand because the second distance depends on two conditions, its box and a
    // measured vector, while an Enable entry knows only one box. Without a measure there is no
    // direction to spread a distance along.
    auto enables = [](HWND dlg) {
        const bool measured = Variable_GetMesure() != 0.0f, on = Checked(dlg, IDC_DUPLI_RHYTHM_2);
        EnableItem(dlg, IDC_DUPLI_DISTANCE_1, measured);
        EnableItem(dlg, IDC_DUPLI_DISTANCE_2, measured && on);
        for (int id : {IDC_DUPLI_X2, IDC_DUPLI_Y2, IDC_DUPLI_Z2})
            EnableItem(dlg, id, on);
    };
    // The lengths are computed from the step texts, which Show has written by then.
    f.onInit = [enables](HWND dlg) {
        first.ShowLength(dlg);
        second.ShowLength(dlg);
        enables(dlg);
    };
    f.onCommand = [enables](HWND dlg, int id, int code) {
        if (id == IDC_DUPLI_RHYTHM_2 && code == BN_CLICKED)
            enables(dlg);
        // Both links are offered each command. Their ids do not overlap, so at most one of them
        // reacts.
        first.Changed(dlg, id, code);
        second.Changed(dlg, id, code);
    };
    return Run(f);
}

int Elevation_EditSettings(void)
{
    static const LinkedDistance link{IDC_ELEV_DISTANCE, {IDC_ELEV_STEP_X, IDC_ELEV_STEP_Y, IDC_ELEV_STEP_Z}};
    Form f;
    f.templateId = DLG_ELEVATION;
    f.fields = {Count(IDC_ELEV_STOREYS, &iElevationNbStorey),
                Length(IDC_ELEV_STEP_X, &flElevationStep[0]),
                Length(IDC_ELEV_STEP_Y, &flElevationStep[1]),
                Length(IDC_ELEV_STEP_Z, &flElevationStep[2]),
                Check(IDC_ELEV_LINKS, &bElevationLinks),
                Facets(IDC_ELEV_FACETS, IDC_ELEV_3_SIDES, IDC_ELEV_4_SIDES, &iElevation_Facette)};
    f.enables = {{IDC_ELEV_FACETS, {IDC_ELEV_3_SIDES, IDC_ELEV_4_SIDES}}};
    // Replaces the steps that Show has just written from flElevationStep; the globals keep their
    // values if the user cancels. The loop relies on the three step ids being consecutive.
    f.onInit = [](HWND dlg) {
        // The steps shown are those of the last measured vector; OK stores them.
        for (int a = 0; a < 3; ++a)
            Edit_SetFloat(dlg, IDC_ELEV_STEP_X + a, flMeasureDelta[a], 1, 8);
        // Comes after the loop because it reads the steps back from the dialog.
        link.ShowLength(dlg);
        EnableItem(dlg, IDC_ELEV_DISTANCE, Variable_GetMesure() != 0.0f);
    };
    f.onCommand = [](HWND dlg, int id, int code) { link.Changed(dlg, id, code); };
    return Run(f);
}

// The radius has to be above 0 for OK to close the dialog, even when no axis is checked.
int Froissage_EditSettings(float* radius, int* onX, int* onY, int* onZ)
{
    Form f;
    f.templateId = DLG_FROISSAGE;
    f.fields = {Positive(IDC_FROISSAGE_RADIUS, radius), Check(IDC_FROISSAGE_ON_X, onX), Check(IDC_FROISSAGE_ON_Y, onY),
                Check(IDC_FROISSAGE_ON_Z, onZ)};
    return Run(f);
}

// Edits an axis given in one of two ways: parallel to X, Y or Z and placed by two coordinates, or
// through two points. OK reads only the inputs of the chosen kind, so the other kind's variables
// stay as they were. c1 and c2 are only written; on opening, the two boxes are filled from the
// first point.
int Revolution_EditSettings(int* orthogonal, float* axis, float* c1, float* c2, float* x1, float* y1, float* z1,
                            float* x2, float* y2, float* z2, float* arc, int* steps, float* dx, float* dy, float* dz,
                            int* links, int* facet)
{
    float* point1[3] = {x1, y1, z1};
    static const char* const kAxisName[3] = {"X", "Y", "Z"};
    // Axis code 0 Z, 1 X, 2 Y: its radio, and the two coordinates of the
    // first point that place the axis.
    auto showAxis = [point1](HWND dlg, int code) {
        // The two coordinates are those across the axis: Z is placed by X and Y, X by Y and Z, Y
        // by X and Z. The tables index point1 and kAxisName alike, which keeps labels and values
        // in step.
        static const int kFirst[3] = {0, 1, 0}, kSecond[3] = {1, 2, 2};
        if (code < 0 || code > 2)
            return;
        CheckRadioButton(dlg, IDC_REVOL_AXIS_Z, IDC_REVOL_AXIS_Y, IDC_REVOL_AXIS_Z + code);
        bFilling = true;
        // Taken from the caller's variables, not from the X1 to Z1 boxes, so choosing an axis
        // replaces whatever was typed in these two fields.
        Edit_SetFloat(dlg, IDC_REVOL_FIRST, *point1[kFirst[code]], 1, 8);
        Edit_SetFloat(dlg, IDC_REVOL_SECOND, *point1[kSecond[code]], 1, 8);
        bFilling = false;
        SetDlgItemText(dlg, IDC_REVOL_FIRST_NAME, kAxisName[kFirst[code]]);
        SetDlgItemText(dlg, IDC_REVOL_SECOND_NAME, kAxisName[kSecond[code]]);
    };
    // The two sets of inputs exclude each other: whichever kind is checked, the other's controls
    // are greyed.
    auto kindEnables = [](HWND dlg) {
        const bool ortho = Checked(dlg, IDC_REVOL_ORTHOGONAL);
        for (int id : {IDC_REVOL_X1, IDC_REVOL_Y1, IDC_REVOL_Z1, IDC_REVOL_X2, IDC_REVOL_Y2, IDC_REVOL_Z2})
            EnableItem(dlg, id, !ortho);
        for (int id : {IDC_REVOL_AXIS_Z, IDC_REVOL_AXIS_X, IDC_REVOL_AXIS_Y, IDC_REVOL_FIRST, IDC_REVOL_SECOND})
            EnableItem(dlg, id, ortho);
    };
    Form f;
    f.templateId = DLG_REVOLUTION;
    f.fields = {Length(IDC_REVOL_X1, x1),      Length(IDC_REVOL_Y1, y1),      Length(IDC_REVOL_Z1, z1),
                Length(IDC_REVOL_X2, x2),      Length(IDC_REVOL_Y2, y2),      Length(IDC_REVOL_Z2, z2),
                Number(IDC_REVOL_ARC, arc, 0), Count(IDC_REVOL_STEPS, steps), Length(IDC_REVOL_DX, dx),
                Length(IDC_REVOL_DY, dy),      Length(IDC_REVOL_DZ, dz),      Check(IDC_REVOL_LINKS, links)};
    f.enables = {{IDC_REVOL_FACETS, {IDC_REVOL_3_SIDES, IDC_REVOL_4_SIDES}}};
    // The axis radios are left out because showAxis checks them itself, along with changing the
    // labels and values.
    f.radioGroups = {{IDC_REVOL_3_SIDES, IDC_REVOL_4_SIDES}};
    f.onInit = [=](HWND dlg) {
        SetCheck(dlg, IDC_REVOL_ORTHOGONAL, *orthogonal == 1);
        SetCheck(dlg, IDC_REVOL_ANY_AXIS, *orthogonal != 1);
        // The axis code is stored as a float. A non-finite one is turned into -1, which showAxis
        // ignores, because rounding it to an integer would have no defined result.
        showAxis(dlg, int(std::lround(std::isfinite(*axis) ? *axis : -1.0f)));
        SetCheck(dlg, IDC_REVOL_FACETS, *facet > 0);
        // The sign tells whether facets are on and the magnitude keeps the number of sides: -3
        // shows the box unchecked with 3 sides still selected. The FACETS kind cannot remember
        // that choice, so it is not used here.
        const int sides = *facet < 0 ? -*facet : *facet;
        SetCheck(dlg, IDC_REVOL_3_SIDES, sides == 3);
        SetCheck(dlg, IDC_REVOL_4_SIDES, sides == 4);
        kindEnables(dlg);
    };
    f.onCommand = [=](HWND dlg, int id, int code) {
        if (code != BN_CLICKED)
            return;
        // The two kind buttons are set one by one because their ids are not adjacent: the six
        // point fields lie between them, inside the range a radio group would cover.
        if (id == IDC_REVOL_ORTHOGONAL || id == IDC_REVOL_ANY_AXIS) {
            SetCheck(dlg, IDC_REVOL_ORTHOGONAL, id == IDC_REVOL_ORTHOGONAL);
            SetCheck(dlg, IDC_REVOL_ANY_AXIS, id == IDC_REVOL_ANY_AXIS);
            kindEnables(dlg);
        } else if (id >= IDC_REVOL_AXIS_Z && id <= IDC_REVOL_AXIS_Y) {
            showAxis(dlg, id - IDC_REVOL_AXIS_Z);
        }
    };
    // Used instead of the field list because the inputs to read depend on the kind of axis.
    // Returning false keeps the dialog open.
    f.onOk = [=](HWND dlg) {
        *orthogonal = Checked(dlg, IDC_REVOL_ORTHOGONAL) ? 1 : 0;
        if (*orthogonal) {
            for (int code = 0; code < 3; ++code)
                if (Checked(dlg, IDC_REVOL_AXIS_Z + code))
                    *axis = float(code);
            if (!ReadFloat(dlg, IDC_REVOL_FIRST, true, c1) || !ReadFloat(dlg, IDC_REVOL_SECOND, true, c2))
                return false;
        } else {
            // The six fields of the two points, in the order of their ids.
            float* points[6] = {x1, y1, z1, x2, y2, z2};
            // Relies on the ids from X1 to Z2 being consecutive.
            for (int k = 0; k < 6; ++k)
                if (!ReadFloat(dlg, IDC_REVOL_X1 + k, true, points[k]))
                    return false;
        }
        // The chain stops at the first refusal, so the focus stays on the first bad field. The
        // step count goes through a temporary Count field to get the same cutting and limits as in
        // the other dialogs.
        if (!ReadFloat(dlg, IDC_REVOL_ARC, false, arc) || !Read(dlg, Count(IDC_REVOL_STEPS, steps)) ||
            !ReadFloat(dlg, IDC_REVOL_DX, true, dx) || !ReadFloat(dlg, IDC_REVOL_DY, true, dy) ||
            !ReadFloat(dlg, IDC_REVOL_DZ, true, dz))
            return false;
        *links = Checked(dlg, IDC_REVOL_LINKS) ? 1 : 0;
        *facet = (Checked(dlg, IDC_REVOL_3_SIDES) ? 3 : 4) * (Checked(dlg, IDC_REVOL_FACETS) ? 1 : -1);
        return true;
    };
    return Run(f);
}

// Each radio pair stores 1 for the first radio named, so bTubeScaleLinear is 1 for linear and 0
// for exponential. The greyed coefficients and angle have no onlyIf and must still evaluate.
int Tubage_EditSettings(void)
{
    Form f;
    f.templateId = DLG_TUBAGE;
    f.fields = {Check(IDC_TUBE_SCALE_PROFILE, &bTubeScaleProfile),
                Radios(IDC_TUBE_SCALE_LINEAR, IDC_TUBE_SCALE_EXPONENTIAL, &bTubeScaleLinear),
                Number(IDC_TUBE_SCALE_COEF_1, &flTubeScaleCoef[0]),
                Number(IDC_TUBE_SCALE_COEF_2, &flTubeScaleCoef[1]),
                Number(IDC_TUBE_SCALE_COEF_3, &flTubeScaleCoef[2]),
                Check(IDC_TUBE_ROTATE_PROFILE, &bTubeRotateProfile),
                Radios(IDC_TUBE_ROTATE_LINEAR, IDC_TUBE_ROTATE_EXPONENTIAL, &bTubeRotateLinear),
                Number(IDC_TUBE_ROTATE_ANGLE, &flTubeRotateAngle),
                Radios(IDC_TUBE_ON_NODE, IDC_TUBE_ON_CENTRE, &bTubeOnNode),
                Check(IDC_TUBE_LINKS, &bTubeLinks),
                Check(IDC_TUBE_ALIGN_PROFILE, &bTubeAlignProfile),
                Check(IDC_TUBE_FACETS, &bTubeFacets),
                Radios(IDC_TUBE_3_SIDES, IDC_TUBE_4_SIDES, &bTubeFacet3Sides)};
    f.enables = {
        {IDC_TUBE_SCALE_PROFILE,
         {IDC_TUBE_SCALE_LINEAR, IDC_TUBE_SCALE_EXPONENTIAL, IDC_TUBE_SCALE_COEF_1, IDC_TUBE_SCALE_COEF_2,
          IDC_TUBE_SCALE_COEF_3}},
        {IDC_TUBE_ROTATE_PROFILE, {IDC_TUBE_ROTATE_LINEAR, IDC_TUBE_ROTATE_EXPONENTIAL, IDC_TUBE_ROTATE_ANGLE}},
        {IDC_TUBE_FACETS, {IDC_TUBE_3_SIDES, IDC_TUBE_4_SIDES}}};
    // The node and centre pair belongs to no check box, so it is in this list but not in the
    // enables.
    f.radioGroups = {{IDC_TUBE_SCALE_LINEAR, IDC_TUBE_SCALE_EXPONENTIAL},
                     {IDC_TUBE_ROTATE_LINEAR, IDC_TUBE_ROTATE_EXPONENTIAL},
                     {IDC_TUBE_ON_NODE, IDC_TUBE_ON_CENTRE},
                     {IDC_TUBE_3_SIDES, IDC_TUBE_4_SIDES}};
    return Run(f);
}

// The boxes only grey their bounds; OK reads and stores all six whichever axes are on.
int Depth_EditFilter(float* minX, float* maxX, int* onX, float* minY, float* maxY, int* onY, float* minZ, float* maxZ,
                     int* onZ)
{
    Form f;
    f.templateId = DLG_DEPTH_FILTER;
    f.fields = {Length(IDC_DEPTH_MIN_X, minX), Length(IDC_DEPTH_MAX_X, maxX), Check(IDC_DEPTH_ON_X, onX),
                Length(IDC_DEPTH_MIN_Y, minY), Length(IDC_DEPTH_MAX_Y, maxY), Check(IDC_DEPTH_ON_Y, onY),
                Length(IDC_DEPTH_MIN_Z, minZ), Length(IDC_DEPTH_MAX_Z, maxZ), Check(IDC_DEPTH_ON_Z, onZ)};
    f.enables = {{IDC_DEPTH_ON_X, {IDC_DEPTH_MIN_X, IDC_DEPTH_MAX_X}},
                 {IDC_DEPTH_ON_Y, {IDC_DEPTH_MIN_Y, IDC_DEPTH_MAX_Y}},
                 {IDC_DEPTH_ON_Z, {IDC_DEPTH_MIN_Z, IDC_DEPTH_MAX_Z}}};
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
    // The position in this table is the value kept in iPolyAutoMode, so reordering the rows would
    // change the meaning of a stored mode.
    static const Mode kModes[3] = {
        {IDC_POLY_BY_DX, IDC_POLY_DX_MIN, IDC_POLY_DX_MAX, &flPolyAutoDxMin, &flPolyAutoDxMax},
        {IDC_POLY_BY_DY, IDC_POLY_DY_MIN, IDC_POLY_DY_MAX, &flPolyAutoDyMin, &flPolyAutoDyMax},
        {IDC_POLY_BY_LENGTH, IDC_POLY_LEN_MIN, IDC_POLY_LEN_MAX, &flPolyAutoLenMin, &flPolyAutoLenMax}};
    // Two levels: the main box enables the three radios, and only the checked radio's bounds are
    // enabled with it.
    auto enables = [](HWND dlg) {
        const bool on = Checked(dlg, IDC_POLY_AUTO_PLACE);
        for (const Mode& m : kModes) {
            EnableItem(dlg, m.radio, on);
            EnableItem(dlg, m.low, on && Checked(dlg, m.radio));
            EnableItem(dlg, m.high, on && Checked(dlg, m.radio));
        }
    };
    Form f;
    f.templateId = DLG_POLYLINE;
    f.fields = {Check(IDC_POLY_AUTO_PLACE, &bPolyAutoPlace)};
    for (const Mode& m : kModes) {
        f.fields.push_back(Length(m.low, m.min));
        f.fields.push_back(Length(m.high, m.max));
    }
    f.radioGroups = {{IDC_POLY_BY_DX, IDC_POLY_BY_LENGTH}};
    f.onInit = [enables](HWND dlg) {
        // -1, stored when automatic placing is off, selects no radio. The test also protects the
        // table index.
        if (iPolyAutoMode >= 0 && iPolyAutoMode <= 2)
            CheckRadioButton(dlg, IDC_POLY_BY_DX, IDC_POLY_BY_LENGTH, kModes[iPolyAutoMode].radio);
        enables(dlg);
    };
    f.onCommand = [enables](HWND dlg, int id, int code) {
        if (code == BN_CLICKED && (id == IDC_POLY_AUTO_PLACE || (id >= IDC_POLY_BY_DX && id <= IDC_POLY_BY_LENGTH)))
            enables(dlg);
    };
    f.onOk = [](HWND dlg) {
        bPolyAutoPlace = Checked(dlg, IDC_POLY_AUTO_PLACE) ? 1 : 0;
        // Reset first, so the mode stays -1 when the box is off or no radio is checked. With the
        // box off the function leaves before any bound is read, and the old bounds survive.
        iPolyAutoMode = -1;
        if (!bPolyAutoPlace)
            return true;
        for (int k = 0; k < 3; ++k)
            if (Checked(dlg, kModes[k].radio)) {
                // Only the bounds of the chosen mode are read; those of the other two keep their
                // values whatever their fields show.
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

// The model receives plain function pointers, so it can open these dialogs without including this
// layer. Their parameter lists have to match what the setters accept; changing one means changing
// the setter as well.
void OpDialogs_Connect(void)
{
    Selection_SetSettingsDialogs(Aligner_EditOptions, Duplication_EditSettings);
    Selection_SetRevolutionDialog(Revolution_EditSettings);
}

}  // extern "C"
