// Dialogs over points of view: the list of saved points of view, the choice
// of parts to transfer between them, and the numeric camera settings.
#pragma once

#include "platform/windows.h"

#include "views/pov.h"

#ifdef __cplusplus
extern "C" {
#endif

// Command 526: the saved list edited through a working copy that replaces it
// unless the dialog is cancelled. Returns IDOK or IDCANCEL.
int Pov_OpenManager(void);
// Dialog 309 on a list (records and their layer lists owned by the list).
int PovList_Open(int* count, Pov** list);
// Dialog 310: the POVPART_* mask checked, 0 on Cancel.
int PovList_AskParts(HWND owner);
// Command 525: dialog 303 on a copy of the point of view, written back on OK.
// IDOK or IDCANCEL.
int PovList_EditNumeric(Pov* pov);

// Picks a point-of-view file: `save` 1 for the save dialog. Returns 1 with
// the path filled. Defaults to the program's file dialogs; tests replace it.
typedef int (*PovFileChooser)(HWND owner, char* path, int size, int save);
extern PovFileChooser pfnPovListChooseFile;

#ifdef __cplusplus
}
#endif
