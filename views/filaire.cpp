// Settings of the wireframe-plus-facets render mode, read by the render-mode
// step of the paint and by the facet painter, and their dialog.
#include "views/filaire.h"

#include "model/utils.h"
#include "platform/windows.h"

// Holds the facet settings as one set of bits and lets the user edit them through check boxes.
// Opening the dialog ticks the boxes from the set; OK builds a new set from the boxes and stores
// it in one assignment, while Cancel leaves the old one.
int iWireFacetFlags = WIREFACET_REAL_EDGES | WIREFACET_VIRTUAL_EDGES | WIREFACET_OPEN_CONTOURS | WIREFACET_BSP |
                      WIREFACET_REVERSED;

// Weak, so the program links without a definition; the address is then null, hence the test before
// it is used.
extern "C" BOOL CommonDialog_SubClassControl(HWND control, LPARAM classes) __attribute__((weak));

namespace {

struct Box {
    int id;
    int bit;
};
// Both filling and reading the dialog go through this table, so the two cannot disagree about a
// box.
constexpr Box kBoxes[] = {{1402, WIREFACET_REAL_EDGES},
                          {1403, WIREFACET_VIRTUAL_EDGES},
                          {1404, WIREFACET_OPEN_CONTOURS},
                          {1405, WIREFACET_BSP},
                          {1406, WIREFACET_REVERSED}};

INT_PTR CALLBACK SettingsProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        if (CommonDialog_SubClassControl)
            EnumChildWindows(dlg, CommonDialog_SubClassControl, 2);
        for (const Box& box : kBoxes)
            CheckDlgButton(dlg, box.id, (iWireFacetFlags & box.bit) ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    case WM_HELP:
        Utils_ShowHelp();
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // Starts from zero, so a bit that has no row in kBoxes is lost on OK.
            int flags = 0;
            for (const Box& box : kBoxes)
                if (IsDlgButtonChecked(dlg, box.id) == BST_CHECKED)
                    flags |= box.bit;
            iWireFacetFlags = flags;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

}  // namespace

int Filaire_EditSettings(void)
{
    // The dialog template is looked up in the module that contains this function, which need not
    // be the executable.
    HINSTANCE module = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Filaire_EditSettings));
    return static_cast<int>(DialogBoxParam(module, MAKEINTRESOURCE(374), Utils_GetBoxOwner(), SettingsProc, 0));
}
