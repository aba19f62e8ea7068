// Dialog 318 "Créer une triangulation": the two sides of a triangle built on
// a picked base. OK is refused until the three lengths make a real triangle.
#include <cstdio>

#include "model/metrics.h"
#include "model/utils.h"
#include "sdk/commandids.h"
#include "sdk/velmora_model.h"

#include "views/appwindow.h"
#include "views/commondialog.h"
#include "views/numfield.h"

#include "tools/segtools.h"
#include "tools/toolstrings.h"

namespace {

constexpr int kDialog = 318, kFieldL1 = 300, kFieldL2 = 301;

// The caller's values while the dialog is open.
float flBase = 0.0f;
float* pL1 = nullptr;
float* pL2 = nullptr;

// The first test the three lengths fail, as its message; null when they make
// a triangle.
bool Refuse(HWND dialog, float l1, float l2, float d)
{
    char base[64];
    std::snprintf(base, sizeof base, "%s", FloatToString(d, 1, iPrecision));
    const char* wrong = LS(STR_WRONG_VALUES);
    char text[256];
    if (l1 == 0.0f)
        std::snprintf(text, sizeof text, "%s !\nL1 = 0", wrong);
    else if (l2 == 0.0f)
        std::snprintf(text, sizeof text, "%s !\nL2 = 0", wrong);
    else if (l1 + l2 <= d)
        std::snprintf(text, sizeof text, "%s !\nL1 + L2 <= %s", wrong, base);
    else if (l1 + d <= l2)
        std::snprintf(text, sizeof text, "%s !\nL2 >= %s + L1", wrong, base);
    else if (l2 + d <= l1)
        std::snprintf(text, sizeof text, "%s !\nL1 >= %s + L2", wrong, base);
    else
        return false;
    ErrorBeep(0, __FILE__, __LINE__);
    MessageBox(dialog, text, LS(STR_ATTENTION), MB_ICONEXCLAMATION | MB_OK);
    return true;
}

// The dialog's edit fields answer the program's editing keys.
BOOL Triangulation_InitDialog(HWND dialog)
{
    EnumChildWindows(dialog, CommonDialog_SubClassControl, SUBCLASS_EDIT);
    return TRUE;
}

INT_PTR CALLBACK Triangulation_DlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_HELP: PostMessage(hwndMain, WM_COMMAND, CMD_HELP, 0); return TRUE;
    case WM_INITDIALOG: return Triangulation_InitDialog(dialog);
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            if (!Edit_GetFloat(dialog, kFieldL1, pL1, 1, 1) || !Edit_GetFloat(dialog, kFieldL2, pL2, 1, 1))
                return TRUE;
            if (!Refuse(dialog, *pL1, *pL2, flBase))
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

int Triangulation_EditLengths(float d, float* l1, float* l2)
{
    if (!l1 || !l2)
        return IDCANCEL;
    flBase = d;
    pL1 = l1;
    pL2 = l2;
    HINSTANCE module = GetModuleHandle(nullptr);
    return CommonDialog_DialogBox(module, module, kDialog, Utils_GetBoxOwner(), Triangulation_DlgProc);
}
