// Palettes: the document's list of named 256-colour palettes, the current one
// (its handle in hPalette, its entries in peCurPalette), the palette file,
// colour ramps, the clipboard and the palette manager dialog.
#pragma once

#include <stdint.h>

#include "platform/windows.h"

#include "sdk/velmora_views.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PAL_ENTRIES 256
#define PAL_FILE_RECORD (PAL_NAME_LEN + 4 * PAL_ENTRIES)
#define PAL_FILE_HEADER 16

// Ramp kinds (the ids of their radio buttons in the manager).
#define PAL_RAMP_FULL 422
#define PAL_RAMP_DARK 424
#define PAL_RAMP_LIGHT 426
#define PAL_RAMP_NARROW 428

VAPI extern Pal* pPalette;
VAPI extern int iNbPalette;
extern PALETTEENTRY peCurPalette[PAL_ENTRIES];
extern int bSmallPalette;

int Pal_ChangeCur(int index, int redraw);
void Pal_LoadStandard(void);
int Pal_ReadFile(const char* path, Pal** list, int* count);
int Pal_WriteFile(const char* path, const Pal* list, int count);
void Pal_FreeAll(void);
int Pal_EditPalettes(void);

// The 48-byte document record (the handle slot is written 0 and read as none).
void Pal_ToStored(const Pal* pal, uint8_t out[PAL_STORED_SIZE]);
void Pal_FromStored(Pal* pal, const uint8_t in[PAL_STORED_SIZE]);

// Index of the current palette in the list, or -1 when the list is empty.
int Pal_CurIndex(void);
// Appends a palette that takes ownership of the handle; its index, or -1.
VAPI int Pal_Append(HPALETTE palette, const char* name, int size);
// Index of the palette with exactly this name, skipping `except`; -1 if none.
int Pal_FindName(const char* name, int except);
// Removes palette index; an emptied list gets the default palette back.
int Pal_Delete(int index);
int Pal_Rename(int index, const char* name);

// The 16 steps of a ramp of the base colour.
void Pal_Ramp(COLORREF base, int kind, COLORREF out[16]);
// Writes the ramp of entry base (1..15) into entries 16 base .. 16 base + 15.
int Pal_RampColumn(HPALETTE palette, int base, int kind);
void Pal_RampAll(HPALETTE palette, int kind);

// count entries of the palette from first, as a CF_PALETTE on the clipboard.
int Pal_CopyToClipboard(HWND owner, HPALETTE palette, int first, int count);
// Entries of the clipboard's palette (at most maxCount) written from entry
// `at`; the number written, 0 (with the error signal) when there is none.
int Pal_PasteFromClipboard(HWND owner, HPALETTE palette, int at, int maxCount);

#ifdef __cplusplus
}
#endif
