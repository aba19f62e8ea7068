// Services of the executable beside the model that a plug-in uses: the
// progress window, the palettes, the layer window and the user-interface
// library. The executable's own headers declare the same; a unit of the
// executable includes both, so that the two cannot drift apart.
#pragma once

#include "model/layerwin.h"
#include "sdk/velmora.h"
#include "sdk/velmora_views.h"
#include "skarnel/skarnel.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- the progress window -----------------------------------------------------------
// 1 once Cancel was pressed; cleared by the next CreateCancel.
extern int bCancel;
void CreateCancel(HWND owner, int textLength);
void SetCancelText(const char* text);
VAPI int SetCancelPos(int percent);
VAPI int GetCancel(void);
int DestroyCancel(void);

// ---- palettes ------------------------------------------------------------------------
extern Pal* pPalette;
extern int iNbPalette;
void Pal_FreeAll(void);
// Appends a palette that takes ownership of the handle; its index, or -1.
int Pal_Append(HPALETTE palette, const char* name, int size);

#ifdef __cplusplus
}
#endif
