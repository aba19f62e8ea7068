// Everything a plug-in may call in the executable: the model's records,
// constants, functions and globals (sdk/velmora_model.h), and the windows,
// dialogs and points of view of the interface, declared here. The
// executable's own headers declare the same; a unit of the executable
// includes both, so that the two cannot drift apart.
#pragma once

#include "sdk/statusbar.h"
#include "sdk/velmora_model.h"
#include "sdk/velmora_views.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- windows of the executable ---------------------------------------------------
VAPI extern HWND hwndMain;  // owner of the plug-ins' dialogs
// The status bar: STATUS_SETTEXT (sdk/statusbar.h) sets a pane's text.
VAPI extern HWND hwndStatus;
// The drawing window and its client rectangle, the one projections use.
VAPI extern HWND hwndDraw;
VAPI extern RECT rectDrawWin;

// ---- dialogs -------------------------------------------------------------------------
// A modal dialog with the interface locked while it is open.
VAPI int CommonDialog_DialogBox(HINSTANCE instance, HINSTANCE templates, int id, HWND owner, DLGPROC proc);
// Callback for EnumChildWindows with a SUBCLASS_* mask: keys reach the key
// bindings and edits offer the variables popup; always 1.
VAPI BOOL CommonDialog_SubClassControl(HWND control, LPARAM classes);

// ---- the selection on screen --------------------------------------------------------
// Inverts the marks of every selection on dc (null: the drawing window's); a
// second call erases them. 0 when the user abandoned a long drawing.
VAPI int Selection_Draw(HDC dc);

// ---- points of view ------------------------------------------------------------------
VAPI extern Pov* pCurPov;
VAPI extern Pov* pPov;  // the document's saved points of view
VAPI extern int iNbPov;
// From the 364-byte stored form; pLayerList comes back null.
VAPI void Pov_FromStored(Pov* pov, const uint8_t in[POV_STORED_SIZE]);
// Appends a copy to the list; 1, or 0 when it could not grow.
VAPI int Pov_Add(int* count, Pov** list, const Pov* pov);

#ifdef __cplusplus
}
#endif
