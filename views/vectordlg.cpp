// The settings dialogs of the segment tools: the constrained segment, the
// cut into sections, and the style of the selected segments.
#include "views/vectordlg.h"

#include <climits>

#include "model/variable.h"
#include "model/vector.h"

#include "views/dialogbox.h"
#include "views/numfield.h"

namespace {

// The settings the open dialog edits; written back only on OK.
struct ConstraintValues {
    // The three pointers belong to the caller and each may be null: OK then stores nothing for
    // that value.
    float* angle;
    float* length;
    float* altitude;
};
// Unlike those of ConstraintValues these pointers are read without a test; Vector_SectionsDialog
// refuses null ones before the dialog opens.
struct SectionValues {
    int* count;
    int* insertNodes;
    int* mode;
};

// F1 asks for the help page of the dialog.
bool HandleHelp(UINT msg)
{
    if (msg != WM_HELP)
        return false;
    Utils_ShowHelp();
    return true;
}

// Angle and length start from the variables, not from what the caller's pointers hold; only the
// altitude is read through its pointer, with 0 shown when that is null.
INT_PTR CALLBACK ConstraintDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (HandleHelp(msg))
        return TRUE;
    if (msg == WM_INITDIALOG) {
        // Only WM_INITDIALOG carries the pointer, so it is kept in the window for the WM_COMMAND
        // messages that follow.
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        const auto* v = reinterpret_cast<const ConstraintValues*>(lParam);
        Edit_SetFloat(dlg, IDC_CONSTRAINT_ANGLE, Variable_GetAngle(), 0, 8);
        Edit_SetFloat(dlg, IDC_CONSTRAINT_LENGTH, Variable_GetMesure(), 1, 8);
        Edit_SetFloat(dlg, IDC_CONSTRAINT_ALTITUDE, v->altitude ? *v->altitude : 0.0f, 1, 8);
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    auto* v = reinterpret_cast<ConstraintValues*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (LOWORD(wParam)) {
    case IDOK: {
        float angle, length, altitude;
        // All three fields are read into locals before any is stored, so one bad field leaves
        // every value of the caller untouched.
        if (!Edit_GetFloat(dlg, IDC_CONSTRAINT_ANGLE, &angle, 0, 1) ||
            !Edit_GetFloat(dlg, IDC_CONSTRAINT_LENGTH, &length, 1, 1) ||
            !Edit_GetFloat(dlg, IDC_CONSTRAINT_ALTITUDE, &altitude, 1, 1))
            return TRUE;  // the bad field has the focus again
        if (v->angle)
            *v->angle = angle;
        if (v->length)
            *v->length = length;
        if (v->altitude)
            *v->altitude = altitude;
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK SectionsDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (HandleHelp(msg))
        return TRUE;
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        const auto* v = reinterpret_cast<const SectionValues*>(lParam);
        // A count of 0 or 1 is shown as 2, the smallest that OK accepts below.
        Edit_SetInt(dlg, IDC_SECTIONS_COUNT, *v->count < 2 ? 2 : *v->count);
        CheckDlgButton(dlg, IDC_SECTIONS_INSERT, *v->insertNodes ? BST_CHECKED : BST_UNCHECKED);
        // A mode outside 0 to 3 falls back to 0, so one button is checked from the start; mode 2
        // checks id 302 + 2 = 304.
        int mode = *v->mode >= 0 && *v->mode <= 3 ? *v->mode : 0;
        CheckRadioButton(dlg, IDC_SECTIONS_MODE_FIRST, IDC_SECTIONS_MODE_LAST, IDC_SECTIONS_MODE_FIRST + mode);
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    auto* v = reinterpret_cast<SectionValues*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (LOWORD(wParam)) {
    case IDOK: {
        int count;
        if (!Edit_GetInt(dlg, IDC_SECTIONS_COUNT, &count, 2, INT_MAX, 1))
            return TRUE;
        *v->count = count;
        *v->insertNodes = IsDlgButtonChecked(dlg, IDC_SECTIONS_INSERT) == BST_CHECKED ? 1 : 0;
        // Turns the checked button back into its mode, 0 for the first id and 3 for the last. If
        // none were checked, the caller's mode would stay as it was.
        for (int m = 0; m < 4; ++m)
            if (IsDlgButtonChecked(dlg, IDC_SECTIONS_MODE_FIRST + m) == BST_CHECKED)
                *v->mode = m;
        EndDialog(dlg, IDOK);
        return TRUE;
    }
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    }
    return FALSE;
}

// Takes no settings from a caller: it reads the style of the selected segments when it opens and
// writes to them directly on OK.
INT_PTR CALLBACK StyleDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (HandleHelp(msg))
        return TRUE;
    if (msg == WM_INITDIALOG) {
        int style = Vector_GetSelectedStyle();
        // A style outside the three leaves all buttons unchecked. Styles count from 1, hence the -
        // 1: style 1 is id 1334 and style 3 is id 1336.
        if (style >= VECTOR_STYLE_STANDARD && style <= VECTOR_STYLE_LINE)
            CheckRadioButton(dlg, IDC_STYLE_STANDARD, IDC_STYLE_LINE, IDC_STYLE_STANDARD + style - 1);
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        // With no button checked nothing is set, so OK then leaves the segments' styles alone.
        for (int style = VECTOR_STYLE_STANDARD; style <= VECTOR_STYLE_LINE; ++style)
            if (IsDlgButtonChecked(dlg, IDC_STYLE_STANDARD + style - 1) == BST_CHECKED)
                Vector_SetSelectedStyle(style);
        EndDialog(dlg, IDOK);
        return TRUE;
    case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
    }
    return FALSE;
}

}  // namespace

extern "C" {

int Vector_ConstraintDialog(float* angle, float* length, float* altitude)
{
    // Lives on this stack frame, which is enough because the dialog is modal and has closed before
    // the function returns.
    ConstraintValues values = {angle, length, altitude};
    return static_cast<int>(
        Utils_DialogBox(DLG_SEGMENT_CONSTRAINT, ConstraintDialogProc, reinterpret_cast<LPARAM>(&values)));
}

int Vector_SectionsDialog(int* count, int* insertNodes, int* mode)
{
    // A missing pointer gives the same answer as a cancelled dialog.
    if (!count || !insertNodes || !mode)
        return IDCANCEL;
    SectionValues values = {count, insertNodes, mode};
    return static_cast<int>(Utils_DialogBox(DLG_SECTIONS, SectionsDialogProc, reinterpret_cast<LPARAM>(&values)));
}

int Vector_StyleDialog(void) { return static_cast<int>(Utils_DialogBox(DLG_SEGMENT_STYLE, StyleDialogProc, 0)); }

}  // extern "C"
