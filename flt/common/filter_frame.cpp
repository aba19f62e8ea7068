// The filter side of the plug-in interface shared by the file filters.
#include "flt/common/filter_frame.h"

#include <initializer_list>

int iObjectLoadMode = FILTER_LOAD_NOT_ASKED;

extern "C" VAPI int MainEntryPoint(unsigned char* records, int count)
{
    // A library that could not read its own version block offers nothing, so
    // the host unloads it again without a word.
    if (!PlugIn_EnsureAttached())
        return 0;
    if (!records)
        return kFilterRecordCount;
    const int copied = count < kFilterRecordCount ? (count > 0 ? count : 0) : kFilterRecordCount;
    for (int i = 0; i < copied; ++i)
        PluginRecord_Store(records + i * PLUGIN_RECORD_SIZE, kFilterRecords[i].entry, kFilterRecords[i].description,
                           kFilterRecords[i].extension, kFilterRecords[i].kind);
    return copied;
}

extern "C" INT_PTR Filter_ObjectLoadDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        CheckDlgButton(dialog, FILTER_LOAD_FLAT, BST_CHECKED);
        return TRUE;
    }
    // Only OK closes the dialog: Cancel and Escape leave the choice to be made.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        for (int id : {FILTER_LOAD_SKIP, FILTER_LOAD_FLAT, FILTER_LOAD_HIERARCHY})
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
                iObjectLoadMode = id;
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

int Filter_AskObjectLoadMode()
{
    if (iObjectLoadMode == FILTER_LOAD_NOT_ASKED) {
        PlugIn_EnsureAttached();
        DialogBoxParam(hModuleLib, MAKEINTRESOURCE(FILTER_DLG_OBJECT_LOAD), GetFocus(), Filter_ObjectLoadDlgProc, 0);
        // A dialog that could not be shown still lets the read go on as by default.
        if (iObjectLoadMode == FILTER_LOAD_NOT_ASKED)
            iObjectLoadMode = FILTER_LOAD_FLAT;
    }
    return iObjectLoadMode;
}
