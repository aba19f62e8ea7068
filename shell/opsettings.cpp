// Settings dialogs of the modelling operations. They share one shape: F1
// asks for help, the edits keep the key bindings working, OK reads the
// fields in order and stops at the first that does not evaluate.
#include "shell/opsettings.h"

#include <initializer_list>

#include "model/utils.h"

#include "views/commondialog.h"
#include "views/dialogbox.h"
#include "views/numfield.h"

namespace {

enum {
    IDC_DX = 300,
    IDC_DY = 301,
    IDC_DZ = 302,
    IDC_TRANSLATE = 303,
    IDC_SELECT_AFTER = 304,
    IDC_COPY_COTATIONS = 305,
    // Unlike the values before it, this names the dialog template rather than a control in it.
    kCopyTemplate = 316,
};

// The record being edited, non-null only while the dialog runs. CopyProc takes it from here, and
// Copie_EditOptions also uses it to refuse a second dialog.
LayerCopyOptions* pCopyOptions = nullptr;

void EnableTranslation(HWND dlg)
{
    const BOOL on = IsDlgButtonChecked(dlg, IDC_TRANSLATE) == BST_CHECKED;
    for (int id : {IDC_DX, IDC_DY, IDC_DZ})
        EnableWindow(GetDlgItem(dlg, id), on);
}

INT_PTR CALLBACK CopyProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    LayerCopyOptions* o = pCopyOptions;
    switch (msg) {
    case WM_INITDIALOG:
        EnumChildWindows(dlg, CommonDialog_SubClassControl, SUBCLASS_EDIT);
        SetWindowText(dlg, o->szCaption);
        // Only the value 1 ticks a box; anything else shows as unticked, and OK then stores 0 or
        // 1.
        CheckDlgButton(dlg, IDC_TRANSLATE, o->bTranslate == 1 ? BST_CHECKED : BST_UNCHECKED);
        Edit_SetFloat(dlg, IDC_DX, o->dX, 1, 8);
        Edit_SetFloat(dlg, IDC_DY, o->dY, 1, 8);
        Edit_SetFloat(dlg, IDC_DZ, o->dZ, 1, 8);
        CheckDlgButton(dlg, IDC_SELECT_AFTER, o->bSelectAfter == 1 ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(dlg, IDC_COPY_COTATIONS, o->bCopyCotations == 1 ? BST_CHECKED : BST_UNCHECKED);
        // Must follow the line that sets the translate box, since it reads the box's state to grey
        // or enable the three distances.
        EnableTranslation(dlg);
        return TRUE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_TRANSLATE: EnableTranslation(dlg); return TRUE;
        case IDOK:
            o->bTranslate = IsDlgButtonChecked(dlg, IDC_TRANSLATE) == BST_CHECKED;
            // The chain stops at the first field that fails and leaves the dialog open. Fields
            // read before it are already in the record: with a bad IDC_DY, dX has changed and
            // stays so even after Cancel. The distances must evaluate even when translation is
            // off.
            if (!Edit_GetFloat(dlg, IDC_DX, &o->dX, 1, 1) || !Edit_GetFloat(dlg, IDC_DY, &o->dY, 1, 1) ||
                !Edit_GetFloat(dlg, IDC_DZ, &o->dZ, 1, 1))
                return TRUE;
            o->bSelectAfter = IsDlgButtonChecked(dlg, IDC_SELECT_AFTER) == BST_CHECKED;
            o->bCopyCotations = IsDlgButtonChecked(dlg, IDC_COPY_COTATIONS) == BST_CHECKED;
            EndDialog(dlg, IDOK);
            return TRUE;
        case IDCANCEL: EndDialog(dlg, IDCANCEL); return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

extern "C" int Copie_EditOptions(LayerCopyOptions* options)
{
    if (pCopyOptions || !options)
        return 0;  // one at a time
    pCopyOptions = options;
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Copie_EditOptions));
    const int result = CommonDialog_DialogBox(module, module, kCopyTemplate, Utils_GetBoxOwner(), CopyProc);
    // Without this reset every later call would return 0 at the guard above.
    pCopyOptions = nullptr;
    return result;
}
