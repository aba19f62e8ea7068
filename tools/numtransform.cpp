// The numeric transform dialogs; see numtransform.h. Every value goes
// through the length formatting with 8 decimals; on OK a field that does not
// read keeps the dialog open, the fields before it already stored.
#include "tools/numtransform.h"

#include <cmath>
#include <initializer_list>

#include "model/toolstate.h"
#include "model/utils.h"
#include "model/variable.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/numfield.h"
#include "views/pick.h"

namespace {

constexpr int kDecimals = 8;

// No creation parameter goes to the dialog, so each Numeric_Edit function has to fill its own
// file-level struct before it calls here; the procedure finds the caller's variables there.
int Run(int id, DLGPROC proc)
{
    HINSTANCE module = GetModuleHandle(nullptr);
    return CommonDialog_DialogBox(module, module, id, Utils_GetBoxOwner(), proc);
}

void SetLength(HWND dialog, int id, float value) { Edit_SetFloat(dialog, id, value, 1, kDecimals); }

// Used on OK only, where a field that does not read may be reported to the user. Typing goes
// through Peek instead, since a half-typed number such as "-" is normal there.
bool GetLength(HWND dialog, int id, float* value) { return Edit_GetFloat(dialog, id, value, 1, 1) != 0; }

// A field's value when it reads as a number, without a word to the user.
bool Peek(HWND dialog, int id, float* value) { return Edit_GetFloat(dialog, id, value, 1, 0) != 0; }

// Both ends are included and each id between them is switched, so a group handled here must have
// consecutive ids with no foreign control among them.
void Enable(HWND dialog, int first, int last, bool on)
{
    for (int id = first; id <= last; ++id)
        EnableWindow(GetDlgItem(dialog, id), on);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Help, Cancel and the subclassing every dialog here shares; true when the
// message was handled.
bool Common(HWND dialog, UINT msg, WPARAM wParam)
{
    if (msg == WM_HELP) {
        // Posted rather than sent, so the dialog is done with WM_HELP before the main window acts
        // on the command.
        PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0);
        return true;
    }
    if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        // Nothing is rolled back: values stored by an earlier OK that was refused stay in the
        // caller's variables, so these count only when IDOK is returned.
        EndDialog(dialog, IDCANCEL);
        return true;
    }
    return false;
}

// ---- Dialog 447: translation ---------------------------------------------------------
constexpr int kDlgTranslation = 447;
enum { kFieldDistance = 1448, kFieldStepX = 1449, kFieldStepZ = 1451, kLabelDistance = 26840 };

// The pointers belong to the caller and must stay valid until the modal dialog returns. There is
// one instance, so one translation dialog can run at a time.
struct {
    float *dx, *dy, *dz;
    float mesure;  // the variable "Mesure" when the dialog opened
    bool muted;    // the dialog writes its own fields: their changes are not typing
} translation;

// Serves only to fill the distance at opening. The later rescaling divides by the stored "Mesure"
// instead.
float MeasuredLength()
{
    return std::sqrt(flMeasureDelta[0] * flMeasureDelta[0] + flMeasureDelta[1] * flMeasureDelta[1] +
                     flMeasureDelta[2] * flMeasureDelta[2]);
}

// An edit control sends EN_CHANGE while its text is being set, so holding the flag during the call
// is enough. Without it a step written here would recompute the distance, which would rewrite the
// steps in turn.
void MutedSet(HWND dialog, int id, float value)
{
    translation.muted = true;
    SetLength(dialog, id, value);
    translation.muted = false;
}

// Keeps steps and distance in agreement while the user types in either: a changed step recomputes
// the distance, a changed distance rescales the measured vector into the steps. A field that does
// not read yet leaves the other side as it is.
INT_PTR CALLBACK TranslationProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    if (Common(dialog, msg, wParam))
        return TRUE;
    switch (msg) {
    case WM_INITDIALOG:
        EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT | SUBCLASS_BUTTON);
        translation.mesure = Variable_GetMesure();
        for (int i = 0; i < 3; ++i)
            MutedSet(dialog, kFieldStepX + i, flMeasureDelta[i]);
        MutedSet(dialog, kFieldDistance, MeasuredLength());
        // "Mesure" is the divisor when a distance is turned into steps, so with 0 the distance
        // cannot be typed.
        EnableWindow(GetDlgItem(dialog, kFieldDistance), translation.mesure != 0.0f);
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id == IDOK) {
            // Only the steps are the result; the distance is never read here. The chain stops at
            // the first field that fails, so a bad Y leaves dx stored and dy and dz still to be
            // read.
            if (!GetLength(dialog, kFieldStepX, translation.dx) ||
                !GetLength(dialog, kFieldStepX + 1, translation.dy) ||
                !GetLength(dialog, kFieldStepX + 2, translation.dz))
                return TRUE;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        // A label writes "Mesure" into its field, as if typed.
        if (id >= kLabelDistance && id <= kLabelDistance + 3 && code == STN_CLICKED) {
            // Labels and fields are numbered in the same order: label 26842 is 2 past the first
            // and fills field 1450, the Y step. SetLength is used unmuted on purpose of the
            // coupling: the EN_CHANGE it causes updates the other fields.
            SetLength(dialog, kFieldDistance + (id - kLabelDistance), translation.mesure);
            return TRUE;
        }
        if (code != EN_CHANGE || translation.muted)
            return FALSE;
        if (id >= kFieldStepX && id <= kFieldStepZ) {
            float s[3];
            // Steps 3, 4 and 0 show a distance of 5. The write is muted, or the distance would put
            // the steps back along the measured vector and undo what was typed.
            if (Peek(dialog, kFieldStepX, &s[0]) && Peek(dialog, kFieldStepX + 1, &s[1]) &&
                Peek(dialog, kFieldStepX + 2, &s[2]))
                MutedSet(dialog, kFieldDistance, std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]));
            return TRUE;
        }
        if (id == kFieldDistance) {
            float d;
            // The measured vector keeps its direction; "Mesure" is its length.
            if (Peek(dialog, kFieldDistance, &d) && d != 0.0f && translation.mesure != 0.0f) {
                // With a measured vector (3, 4, 0), a "Mesure" of 5 and a typed 10, k is 2 and the
                // steps become (6, 8, 0). The factor applies to the measured vector and not to the
                // steps shown, so rounding does not pile up over keystrokes, but steps typed by
                // hand are replaced. A negative distance reverses the direction.
                const float k = d / translation.mesure;
                for (int i = 0; i < 3; ++i)
                    MutedSet(dialog, kFieldStepX + i, flMeasureDelta[i] * k);
            }
            return TRUE;
        }
        return FALSE;
    }
    default: return FALSE;
    }
}

// ---- Dialog 448: rotation --------------------------------------------------------------
constexpr int kDlgRotation = 448;
// The axis radios run Z, X, Y, the order of the axis codes 0, 1, 2. Each click field is the first
// of three consecutive ids, so 1460 to 1465 hold both points.
enum {
    kFieldAngle = 1452,
    kRadioOrthogonal = 1453,
    kRadioZ = 1454,
    kRadioX = 1455,
    kRadioY = 1456,
    kFieldCentre1 = 1457,
    kFieldCentre2 = 1458,
    kRadioAnyAxis = 1459,
    kFieldClick1 = 1460,
    kFieldClick2 = 1463,
    kLabelCentre1 = 1473,
    kLabelCentre2 = 1474
};

// point holds x, y, z of the first point, then of the second, in the order of the six click
// fields.
struct {
    float *angle, *a, *b, *axis;
    int* orthogonal;
    float* point[6];
} rotation;

// Checks the axis radio alone and shows the last click's coordinates in
// the axis's plane as its centre.
void ChooseAxis(HWND dialog, int radio)
{
    // The range covers the three axis radios only; the two radios for the kind of axis lie outside
    // it and keep their state.
    CheckRadioButton(dialog, kRadioZ, kRadioY, radio);
    static const struct {
        int radio, first, second;
        const char *label1, *label2;
    } kAxes[] = {{kRadioZ, 0, 1, "X", "Y"}, {kRadioX, 1, 2, "Y", "Z"}, {kRadioY, 0, 2, "X", "Z"}};
    // Indexed as an array, which needs x, y and z to be consecutive floats. For a last click at
    // (10, 20, 30), the X axis shows 20 and 30, labelled Y and Z.
    const float* last = &pickHistory[0].x;
    for (const auto& a : kAxes) {
        if (a.radio != radio)
            continue;
        // A centre typed earlier is overwritten each time an axis is chosen.
        SetLength(dialog, kFieldCentre1, last[a.first]);
        SetLength(dialog, kFieldCentre2, last[a.second]);
        SetDlgItemText(dialog, kLabelCentre1, a.label1);
        SetDlgItemText(dialog, kLabelCentre2, a.label2);
    }
}

// The unused group is only disabled, so its values are still there when the user switches back.
void ApplyAxisKind(HWND dialog, bool orthogonal)
{
    Enable(dialog, kRadioZ, kRadioY, orthogonal);
    Enable(dialog, kFieldCentre1, kFieldCentre2, orthogonal);
    Enable(dialog, kFieldClick1, kFieldClick2 + 2, !orthogonal);
}

// Stores the group of the chosen kind only; the caller's variables for the other kind are left
// alone. The angle and the kind are already stored if a later field fails.
bool ReadRotation(HWND dialog)
{
    if (!GetLength(dialog, kFieldAngle, rotation.angle))
        return false;
    const bool orthogonal = Checked(dialog, kRadioOrthogonal);
    *rotation.orthogonal = orthogonal ? 1 : 0;
    // With none of the three radios checked, the axis code keeps the value the caller gave.
    if (orthogonal) {
        if (Checked(dialog, kRadioZ))
            *rotation.axis = 0.0f;
        else if (Checked(dialog, kRadioX))
            *rotation.axis = 1.0f;
        else if (Checked(dialog, kRadioY))
            *rotation.axis = 2.0f;
        return GetLength(dialog, kFieldCentre1, rotation.a) && GetLength(dialog, kFieldCentre2, rotation.b);
    }
    // Field and pointer share the index: i = 4 reads field 1464 into y2.
    for (int i = 0; i < 6; ++i)
        if (!GetLength(dialog, kFieldClick1 + i, rotation.point[i]))
            return false;
    return true;
}

INT_PTR CALLBACK RotationProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    if (Common(dialog, msg, wParam))
        return TRUE;
    switch (msg) {
    case WM_INITDIALOG: {
        EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT | SUBCLASS_BUTTON);
        SetLength(dialog, kFieldAngle, Variable_GetAngle());
        // The axis starts as the one matching the view plane. Other plane values check no axis
        // radio and leave the centre fields unfilled.
        switch (Draw_ViewPlane()) {
        case 0: ChooseAxis(dialog, kRadioZ); break;
        case 1: ChooseAxis(dialog, kRadioX); break;
        case 2: ChooseAxis(dialog, kRadioY); break;
        default: break;
        }
        for (int i = 0; i < 3; ++i) {
            SetLength(dialog, kFieldClick1 + i, (&pickHistory[0].x)[i]);
            SetLength(dialog, kFieldClick2 + i, (&pickHistory[1].x)[i]);
        }
        CheckDlgButton(dialog, kRadioOrthogonal, BST_CHECKED);
        CheckDlgButton(dialog, kRadioAnyAxis, BST_UNCHECKED);
        ApplyAxisKind(dialog, true);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kRadioOrthogonal:
        case kRadioAnyAxis: {
            const bool orthogonal = LOWORD(wParam) == kRadioOrthogonal;
            // The ids of these two radios enclose the axis radios, so CheckRadioButton over that
            // range would clear the chosen axis as well. Both are therefore set by hand.
            CheckDlgButton(dialog, kRadioOrthogonal, orthogonal ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(dialog, kRadioAnyAxis, orthogonal ? BST_UNCHECKED : BST_CHECKED);
            ApplyAxisKind(dialog, orthogonal);
            return TRUE;
        }
        case kRadioZ:
        case kRadioX:
        case kRadioY: ChooseAxis(dialog, LOWORD(wParam)); return TRUE;
        case IDOK:
            if (ReadRotation(dialog))
                EndDialog(dialog, IDOK);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

// ---- Dialog 449: scaling ----------------------------------------------------------------
constexpr int kDlgScaling = 449;
// Ids are private to a dialog: 1454 and 1455 are radios in the rotation dialog and fields here.
// The three factors are not consecutive, so they are named one by one, not reached by an offset
// from X.
enum {
    kFieldFactorX = 1466,
    kFieldFactorY = 1454,
    kFieldFactorZ = 1455,
    kFieldNodeX = 1467,
    kFieldNodeZ = 1469,
    kRadioBarycentre = 1470,
    kRadioNode = 1471
};

struct {
    int* barycentre;
    float *fx, *fy, *fz;
    float* node[3];
} scaling;

void ApplyCentreKind(HWND dialog, bool barycentre)
{
    CheckDlgButton(dialog, kRadioBarycentre, barycentre ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kRadioNode, barycentre ? BST_UNCHECKED : BST_CHECKED);
    Enable(dialog, kFieldNodeX, kFieldNodeZ, !barycentre);
}

// The node is read and stored only when it is the centre; otherwise the caller's x, y and z stay
// unchanged.
bool ReadScaling(HWND dialog)
{
    if (!GetLength(dialog, kFieldFactorX, scaling.fx) || !GetLength(dialog, kFieldFactorY, scaling.fy) ||
        !GetLength(dialog, kFieldFactorZ, scaling.fz))
        return false;
    const bool barycentre = Checked(dialog, kRadioBarycentre);
    *scaling.barycentre = barycentre ? 1 : 0;
    if (!barycentre)
        for (int i = 0; i < 3; ++i)
            if (!GetLength(dialog, kFieldNodeX + i, scaling.node[i]))
                return false;
    return true;
}

INT_PTR CALLBACK ScalingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    if (Common(dialog, msg, wParam))
        return TRUE;
    switch (msg) {
    case WM_INITDIALOG:
        EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT | SUBCLASS_BUTTON);
        for (int id : {kFieldFactorX, kFieldFactorY, kFieldFactorZ})
            SetLength(dialog, id, 1.0f);
        for (int i = 0; i < 3; ++i)
            SetLength(dialog, kFieldNodeX + i, (&pickHistory[0].x)[i]);
        ApplyCentreKind(dialog, true);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        // Only X is copied; changes of Y and Z are not handled, so unequal factors are typed after
        // X. X = 2 gives 2, 2, 2, then Z = 0.5 gives 2, 2, 0.5, and a new X = 3 makes all three 3
        // again.
        case kFieldFactorX: {
            // One typed factor gives a uniform scaling.
            float f;
            if (HIWORD(wParam) == EN_CHANGE && Peek(dialog, kFieldFactorX, &f)) {
                char text[64];
                // The text is copied, not the value read, so Y and Z show exactly what was typed
                // without reformatting.
                GetDlgItemText(dialog, kFieldFactorX, text, sizeof text);
                SetDlgItemText(dialog, kFieldFactorY, text);
                SetDlgItemText(dialog, kFieldFactorZ, text);
            }
            return TRUE;
        }
        case kRadioBarycentre:
        case kRadioNode: ApplyCentreKind(dialog, LOWORD(wParam) == kRadioBarycentre); return TRUE;
        case IDOK:
            if (ReadScaling(dialog))
                EndDialog(dialog, IDOK);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

// A null pointer returns IDCANCEL without opening the dialog, which the caller cannot tell from a
// cancel by the user.
int Numeric_EditTranslation(float* dx, float* dy, float* dz)
{
    if (!dx || !dy || !dz)
        return IDCANCEL;
    translation.dx = dx;
    translation.dy = dy;
    translation.dz = dz;
    translation.muted = false;
    return Run(kDlgTranslation, TranslationProc);
}

int Numeric_EditRotation(float* angle, int* orthogonal, float* a, float* b, float* axis, float* x1, float* y1,
                         float* z1, float* x2, float* y2, float* z2)
{
    if (!angle || !orthogonal || !a || !b || !axis || !x1 || !y1 || !z1 || !x2 || !y2 || !z2)
        return IDCANCEL;
    rotation.angle = angle;
    rotation.orthogonal = orthogonal;
    rotation.a = a;
    rotation.b = b;
    rotation.axis = axis;
    float* points[6] = {x1, y1, z1, x2, y2, z2};
    for (int i = 0; i < 6; ++i)
        rotation.point[i] = points[i];
    return Run(kDlgRotation, RotationProc);
}

int Numeric_EditHomothetie(int* barycentre, float* fx, float* fy, float* fz, float* x, float* y, float* z)
{
    if (!barycentre || !fx || !fy || !fz || !x || !y || !z)
        return IDCANCEL;
    scaling.barycentre = barycentre;
    scaling.fx = fx;
    scaling.fy = fy;
    scaling.fz = fz;
    scaling.node[0] = x;
    scaling.node[1] = y;
    scaling.node[2] = z;
    return Run(kDlgScaling, ScalingProc);
}
