// The lens library: the table of camera lenses (entry 0 stands for no lens),
// the current lens and clicview altitude, the lens files and the editor.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/windows.h"

#include "views/pov.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Lens {
    char szName[40];
    float flFocal;   // mm
    float flHeight;  // frame height, mm
    float flWidth;   // frame width, mm
} Lens;

enum { LENS_STORED_SIZE = 52, LENS_NAME_LEN = 40, CLICVIEW_DEFAULT_COUNT = 6 };

extern Lens* pClicView;
extern int iNbClicView;
extern int iCurClicView;
extern float flClicViewAltitude;

void Lens_ToStored(const Lens* lens, uint8_t out[LENS_STORED_SIZE]);
void Lens_FromStored(Lens* lens, const uint8_t in[LENS_STORED_SIZE]);

// The table in its stored form (preferences and lens files): count x 52
// bytes. ClicView_StoreTable returns a block the caller frees with
// AllocPtr2_ (null when the table is empty or memory runs out).
uint8_t* ClicView_StoreTable(size_t* size);
// Replaces the table with `size` stored bytes; 0 and the table unchanged
// when the size is 0 or not a whole number of records.
int ClicView_LoadTable(const uint8_t* data, size_t size);
// The six lenses of a fresh installation; 0 when memory runs out.
int ClicView_SetDefaults(void);
void ClicView_FreeAll(void);

// 1 when the whole table was written, else 0.
int ClicView_WriteFile(const char* path);
// Replaces the table with the file's lenses and, with a dialog, refills its
// list with entry 0 selected; 0 and nothing changed when the file cannot be
// read or is not a whole number of lenses.
int ClicView_ReadFile(HWND dialog, const char* path);

// Command 348: the field of view of the current lens on the point of view;
// 0 (nothing changed) for entry 0 or an unusable lens.
int ClicView_ApplyLens(Pov* pov);

// Command 560: dialog 343; IDOK or IDCANCEL.
int ClicView_EditLenses(void);

// Picks a lens file: `save` 1 for the save dialog. Returns 1 with the path
// filled. Defaults to the program's file dialogs; tests replace it.
typedef int (*ClicViewFileChooser)(HWND owner, char* path, int size, int save);
extern ClicViewFileChooser pfnClicViewChooseFile;

#ifdef __cplusplus
}
#endif
