// The text filter's face towards the host: its record table handed out by
// MainEntryPoint, the per-read object loading dialog, and the boxes and
// progress polling shared by its readers and writers.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "flt/txt/txt_filter.h"
#include "platform/winctrl.h"
#include "platform/winuser.h"

int iObjectLoadMode = 0;

namespace {

struct FilterRecord {
    const char* entry;
    const char* description;
    const char* extension;
    int32_t kind;
};

// The host pairs the i-th recogniser with the i-th reader: keep TXT before GEO in both.
constexpr FilterRecord kRecords[] = {
    {"Txt_Read", "Texte", "TXT", PLUGIN_READER},
    {"Txt_WritePC", "Texte", "TXT", PLUGIN_WRITER},
    {"Txt_WriteMAC", "Texte (Macintosh)", "TXT", PLUGIN_WRITER},
    {"Txt_Accept", "Texte", "TXT", PLUGIN_RECOGNISER},
    {"Txt_ReadGeo", "Triplets XYZ", "GEO", PLUGIN_READER},
    {"Txt_AcceptGeo", "Triplets XYZ", "GEO", PLUGIN_RECOGNISER},
};
constexpr int kRecordCount = static_cast<int>(sizeof kRecords / sizeof kRecords[0]);

}  // namespace

extern "C" VAPI int MainEntryPoint(unsigned char* records, int count)
{
    if (!records)
        return kRecordCount;
    const int copied = count < kRecordCount ? (count > 0 ? count : 0) : kRecordCount;
    for (int i = 0; i < copied; ++i)
        PluginRecord_Store(records + i * PLUGIN_RECORD_SIZE, kRecords[i].entry, kRecords[i].description,
                           kRecords[i].extension, kRecords[i].kind);
    return copied;
}

extern "C" INT_PTR Filter_ObjectLoadDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        CheckDlgButton(dialog, TXT_LOAD_FLAT, BST_CHECKED);
        return TRUE;
    }
    // Only OK closes the dialog: Cancel and Escape leave the choice to be made.
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        for (int id : {TXT_LOAD_SKIP, TXT_LOAD_FLAT, TXT_LOAD_HIERARCHY})
            if (IsDlgButtonChecked(dialog, id) == BST_CHECKED)
                iObjectLoadMode = id;
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

int Txt_AskObjectLoadMode()
{
    if (iObjectLoadMode == TXT_LOAD_NOT_ASKED) {
        HMODULE self = Resources_ModuleOfAddress(reinterpret_cast<const void*>(&Filter_ObjectLoadDlgProc));
        DialogBoxParam(self, MAKEINTRESOURCE(TXT_DLG_OBJECT_LOAD), GetFocus(), Filter_ObjectLoadDlgProc, 0);
        // A dialog that could not be shown still lets the read go on as by default.
        if (iObjectLoadMode == TXT_LOAD_NOT_ASKED)
            iObjectLoadMode = TXT_LOAD_FLAT;
    }
    return iObjectLoadMode;
}

int Txt_PollCancel()
{
    KillTime();
    return GetCancel && GetCancel() ? 1 : 0;
}

void Txt_ErrorBox(const char* caption, int code, int pos, int line)
{
    char text[128];
    std::snprintf(text, sizeof text, "Erreur (%i) sur le caractère %i de la ligne %i", code, pos, line);
    MessageBox(GetFocus(), text, caption, MB_OK);
}
