// The file dialogs of the program: filter lists for each kind of file, and
// the Open / Save As dialog with the program's rules (start folder, default
// extension, interface locked, dialog centred, extension following the type).
#pragma once

#include "platform/windows.h"

#include "sdk/plugin.h"

// Kinds of file lists.
enum : int {
    FILENAME_ENV = 0,
    FILENAME_AUTOSAVE = 1,
    FILENAME_ACC = 2,
    FILENAME_REC = 3,
    FILENAME_POV = 4,
    FILENAME_BIB = 5,
    FILENAME_PAL = 6,
    FILENAME_LENS = 7,
    FILENAME_OPEN = 8,
    FILENAME_SAVE = 9,
};

// A filter list is at least this long, zero-filled.
constexpr int kFileNameFilterSize = 2000;
// Characters of the path buffer of FileName_GetFileName, zero included.
constexpr int kFileNamePathSize = 256;

extern "C" {
// Allocates (AllocPtr2_) and fills the filter list of `type` into *filter;
// `withAll` appends the all-files pair. 1, or 0 when it could not be allocated.
int FileName_MakeFilter(char** filter, int type, int withAll);
// Runs the Open (save 0) or Save As (save 1) dialog; returns the chosen
// filter index from 1 and the full path in `path`, or 0.
int FileName_GetFileName(HWND owner, char* path, char* filter, int save, int autoTitle, int noOverwritePrompt,
                         int lockInterface);
UINT_PTR CALLBACK FileName_HookProc(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam);
}

// The document formats of the loaded plug-ins: the writers (save 1) or the
// readers (save 0) and their count, offered after the native format in the
// save and open lists. The plug-in loader sets it; unset, the lists offer the
// program's own formats only.
using FileName_PlugInFormats = const PluginRecord* (*)(int save, int* count);
void FileName_SetPlugInFormats(FileName_PlugInFormats formats);
