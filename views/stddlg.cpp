// The one-value dialog. Numbers are read as lengths, so a value typed with a
// unit is converted; a refused number keeps the dialog open on the field.
#include "views/stddlg.h"

#include <cmath>
#include <cstring>

#include "model/utils.h"
#include "sdk/commandids.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/numfield.h"

namespace {

// Asks for a single value by running one dialog template in several shapes. StdDlg_EditValue
// builds the request on its own stack and publishes it through a file-wide pointer; the dialog
// procedure reads that pointer to fill the controls at start and to write the caller's variable on
// OK. A number that can't be read or is out of bounds leaves the dialog open and the caller's
// variable as it was.
constexpr int kDialog = 349;
constexpr int kLabel = 300, kEdit = 301, kCheck = 302;

// The type field decides what value points to, so both must agree. The limit matters for text
// only, min and max for the two number types only.
struct EditRequest {
    int control;
    const char* caption;
    const char* label;
    int type;
    void* value;
    int limit;
    float min, max;
};

// The request of the dialog on screen; a dialog opened from this one's
// caller while it runs keeps its own.
EditRequest* pRequest = nullptr;

void InitDialog(HWND dlg, const EditRequest& r)
{
    EnumChildWindows(dlg, CommonDialog_SubClassControl, SUBCLASS_EDIT);
    if (r.control != -1)
        CommonDialog_PlaceUnderCursor(dlg, r.control);
    if (r.caption)
        SetWindowText(dlg, r.caption);
    // A negative type shows the template with just its caption changed; StoreValue then writes
    // nothing and lets OK close it.
    if (r.type < 0)
        return;
    // Relies on the enum order: text, int and float come before bool and share the label and edit
    // field, so the check box goes.
    if (r.type <= STDDLG_FLOAT) {
        ShowWindow(GetDlgItem(dlg, kCheck), SW_HIDE);
        if (r.label)
            SetDlgItemText(dlg, kLabel, r.label);
    }
    switch (r.type) {
    case STDDLG_TEXT: {
        const char* text = static_cast<const char*>(r.value);
        if (r.limit > 0)
            SendDlgItemMessage(dlg, kEdit, EM_LIMITTEXT, WPARAM(r.limit), 0);
        char shown[101] = "";
        // strncpy adds no terminator when it fills its count, so the zeroed 101-byte buffer
        // supplies it. A limit of 20 copies up to 20 characters; a limit of 0 or 500 copies up to
        // 100.
        std::strncpy(shown, text, r.limit > 0 && r.limit < 100 ? size_t(r.limit) : 100);
        SetDlgItemText(dlg, kEdit, shown);
        break;
    }
    case STDDLG_INT: SetDlgItemInt(dlg, kEdit, UINT(*static_cast<int*>(r.value)), TRUE); break;
    case STDDLG_FLOAT: Edit_SetFloat(dlg, kEdit, *static_cast<float*>(r.value), 1, 8); break;
    case STDDLG_BOOL:
        ShowWindow(GetDlgItem(dlg, kLabel), SW_HIDE);
        ShowWindow(GetDlgItem(dlg, kEdit), SW_HIDE);
        if (r.label)
            SetDlgItemText(dlg, kCheck, r.label);
        // Only exactly 1 shows as checked; a 2 would show unchecked and be stored back as 0 on OK.
        CheckDlgButton(dlg, kCheck, *static_cast<int*>(r.value) == 1 ? BST_CHECKED : BST_UNCHECKED);
        break;
    default: break;
    }
}

// Reads a number; false (the field already refused) when the dialog stays.
bool ReadNumber(HWND dlg, const EditRequest& r, float* out)
{
    float v = 0;
    if (!Edit_GetFloat(dlg, kEdit, &v, 1, 1))
        return false;
    bool ok = v >= r.min && v <= r.max;  // also refuses NaN
    // 2.5 fails the floor test. The upper bound is strict because 2147483648 is one past the
    // largest int, and converting it would be undefined.
    if (r.type == STDDLG_INT)
        // An int must hold it: the bounds callers give may be the float range.
        ok = ok && v == std::floor(v) && v >= -2147483648.0f && v < 2147483648.0f;
    if (!ok) {
        CommonDialog_RejectField(GetDlgItem(dlg, kEdit));
        return false;
    }
    *out = v;
    return true;
}

bool StoreValue(HWND dlg, const EditRequest& r)
{
    switch (r.type) {
    case STDDLG_TEXT: {
        char text[101] = "";
        GetDlgItemText(dlg, kEdit, text, sizeof text);
        size_t n = std::strlen(text);
        // With a limit of 5, "abcdefg" is stored as "abcde" and the terminator lands in out[5],
        // hence the extra byte the buffer needs.
        if (r.limit > 0 && n > size_t(r.limit))
            n = size_t(r.limit);
        char* out = static_cast<char*>(r.value);
        std::memcpy(out, text, n);
        out[n] = '\0';
        return true;
    }
    case STDDLG_INT: {
        float v;
        if (!ReadNumber(dlg, r, &v))
            return false;
        *static_cast<int*>(r.value) = int(v);
        return true;
    }
    case STDDLG_FLOAT: {
        float v;
        if (!ReadNumber(dlg, r, &v))
            return false;
        *static_cast<float*>(r.value) = v;
        return true;
    }
    case STDDLG_BOOL: *static_cast<int*>(r.value) = IsDlgButtonChecked(dlg, kCheck) == BST_CHECKED ? 1 : 0; return true;
    default: return true;
    }
}

INT_PTR CALLBACK EditValueProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        if (pRequest)
            InitDialog(dlg, *pRequest);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // A refused value still counts as a handled message; only EndDialog is skipped.
            if (pRequest && StoreValue(dlg, *pRequest))
                EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_HELP:
        if (hwndMain)
            PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

int StdDlg_EditValue(int control, const char* caption, const char* label, int type, void* value, int limit, float min,
                     float max)
{
    if (!value && type >= STDDLG_TEXT && type <= STDDLG_BOOL)
        return IDCANCEL;
    EditRequest request{control, caption, label, type, value, limit, min, max};
    EditRequest* outer = pRequest;
    // Must be set before the dialog runs, since WM_INITDIALOG arrives inside the call below.
    pRequest = &request;
    HINSTANCE module = GetModuleHandle(nullptr);
    const int result = CommonDialog_DialogBox(module, module, kDialog, Utils_GetBoxOwner(), EditValueProc);
    pRequest = outer;
    // Any result other than IDOK is reported as a cancel.
    return result == IDOK ? IDOK : IDCANCEL;
}
