// The new origin of the model space: a typed point, or the centre of what is
// shown.
#include "views/origindlg.h"

#include "views/dialogbox.h"
#include "views/numfield.h"

namespace {

// Asks for the new origin in a modal dialog. Origin_Dialog copies the caller's values into an
// OriginDialog and passes its address to OriginProc, which keeps it in DWLP_USER, fills the
// controls from it and writes the answers back to it. The caller's variables change only after
// IDOK.
struct OriginDialog {
    float xyz[3];
    int barycentre;
};

INT_PTR CALLBACK OriginProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* st = reinterpret_cast<OriginDialog*>(GetWindowLongPtr(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        st = reinterpret_cast<OriginDialog*>(lParam);
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        for (int i = 0; i < 3; ++i)
            Edit_SetFloat(dlg, IDC_ORIGIN_X + i, st->xyz[i], 1, -1);
        CheckRadioButton(dlg, IDC_NEW_ORIGIN, IDC_BARYCENTRE, st->barycentre ? IDC_BARYCENTRE : IDC_NEW_ORIGIN);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            st->barycentre = IsDlgButtonChecked(dlg, IDC_BARYCENTRE) == BST_CHECKED;
            // The fields are read only when the typed point is chosen, so bad text cannot block
            // the centre choice; a refused field leaves the dialog open.
            if (!st->barycentre)
                for (int i = 0; i < 3; ++i)
                    if (!Edit_GetFloat(dlg, IDC_ORIGIN_X + i, &st->xyz[i], 1, 1))
                        return TRUE;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        break;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    }
    return FALSE;
}

}  // namespace

int Origin_Dialog(float* x, float* y, float* z, int* barycentre)
{
    OriginDialog st = {{*x, *y, *z}, *barycentre};
    // Any result but IDOK, a failed creation included, counts as a cancel.
    if (Utils_DialogBox(DLG_ORIGIN, OriginProc, reinterpret_cast<LPARAM>(&st)) != IDOK)
        return IDCANCEL;
    *x = st.xyz[0];
    *y = st.xyz[1];
    *z = st.xyz[2];
    *barycentre = st.barycentre;
    return IDOK;
}
