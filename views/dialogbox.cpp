// The program's own dialogs: the runner, the check-box settings dialog and
// the help button.
#include "views/dialogbox.h"

#include "sdk/commandids.h"

#include "views/appwindow.h"
#include "views/commondialog.h"

namespace {

// Lives on the stack of Utils_FlagsDialog, which is enough because the dialog is modal and ends
// before that function returns.
struct FlagsDialog {
    const Utils_FlagBox* boxes;
    int count;
    int* flags;
};

INT_PTR CALLBACK FlagsDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null for messages that come before WM_INITDIALOG, which is the one that stores the pointer.
    auto* d = reinterpret_cast<FlagsDialog*>(GetWindowLongPtr(dlg, GWLP_USERDATA));
    switch (msg) {
    case WM_INITDIALOG:
        d = reinterpret_cast<FlagsDialog*>(lParam);
        SetWindowLongPtr(dlg, GWLP_USERDATA, lParam);
        EnumChildWindows(dlg, CommonDialog_SubClassControl, 2);
        // A box is checked when its bit is set: with flags 5 and boxes for bits 1, 2 and 4, the
        // first and third are checked.
        for (int i = 0; i < d->count; ++i)
            CheckDlgButton(dlg, d->boxes[i].id, (*d->flags & d->boxes[i].bit) ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_HELP: Utils_ShowHelp(); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && d) {
            // Built up from 0, so OK clears bits that have no box; the boxes must cover every bit
            // that is to survive.
            int flags = 0;
            for (int i = 0; i < d->count; ++i)
                if (IsDlgButtonChecked(dlg, d->boxes[i].id) == BST_CHECKED)
                    flags |= d->boxes[i].bit;
            *d->flags = flags;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        // *flags is written only by OK, so Cancel keeps the old setting.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

extern "C" {

INT_PTR Utils_DialogBox(int templateId, DLGPROC proc, LPARAM param)
{
    // The program's dialogs live in the module that holds its code.
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Utils_DialogBox));
    return DialogBoxParam(module, MAKEINTRESOURCE(templateId), Utils_GetBoxOwner(), proc, param);
}

int Utils_FlagsDialog(int templateId, const Utils_FlagBox* boxes, int count, int* flags)
{
    FlagsDialog d{boxes, count, flags};
    return static_cast<int>(Utils_DialogBox(templateId, FlagsDialogProc, reinterpret_cast<LPARAM>(&d)));
}

void Utils_ShowHelp(void)
{
    // Posted, so the dialog procedure returns before the main window handles the command.
    if (hwndMain)
        PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0);
}

}  // extern "C"
