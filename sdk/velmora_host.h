// Services of the executable beside the model that a plug-in uses: the
// progress window, the palettes and the layer window. The executable's own
// headers declare the same; a unit of the executable includes both, so that
// the two cannot drift apart. A plug-in that shows the user-interface
// library's palettes includes skarnel/skarnel.h itself.
#pragma once

#include "sdk/velmora.h"
#include "sdk/velmora_views.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- the progress window -----------------------------------------------------------
// The bar's position in percent; 1 once Cancel was pressed.
VAPI int SetCancelPos(int percent);
VAPI int GetCancel(void);

// ---- the layer window ---------------------------------------------------------------
VAPI extern HWND hwndLayer;

// ---- palettes ------------------------------------------------------------------------
VAPI extern Pal* pPalette;
VAPI extern int iNbPalette;
// Appends a palette that takes ownership of the handle; its index, or -1.
VAPI int Pal_Append(HPALETTE palette, const char* name, int size);

#ifdef __cplusplus
}
#endif
