// The two toolbar set-up dialogs and what toolbars do while one is open: the
// customize dialog with its button palette and the drag and drop of buttons
// between bars, and the toolbars dialog that lists, makes, deletes, shows,
// renames and attaches bars. Each dialog runs a message loop of its own, so
// the bars stay live underneath; at most one of the two is open at a time.
#pragma once

#include "skarnel/toolbar.h"

VEXTERN_C_BEGIN
// Runs the customize dialog: 1 closed by "&Fermer", 2 by "&Barres..." (after
// the toolbars dialog it opened has closed), 0 when it could not open.
VAPI int CustomizeToolBar(void);
// Runs the toolbars dialog: 2 closed by "Fermer", 1011 when the customize
// dialog followed (after it closed), 0 when it could not open.
VAPI int SetupToolBar(void);
VEXTERN_C_END

// The customize dialog while it is open, else null.
VAPI_TEST HWND XCustomize_Dialog(void);
// Writes the description field of the customize dialog.
void XCustomize_SetLibelle(const char* text);
// Button drag of item `index` of `source`, started at client point (x, y) of
// the source; moves and the drop take points in the same coordinates.
void XCustomize_BeginButtonDrag(HWND source, int index, int x, int y);
void XCustomize_MoveButtonDrag(int x, int y);
void XCustomize_DropButton(int x, int y);
// The bar a button drag started from, null when none runs.
HWND XCustomize_DragSource(void);
// Editing a bar's items. Insert copies `item` to position `index`; remove
// turns a bar's last item into a separator instead of leaving it empty.
int XCustomize_InsertItem(HWND bar, const XButtonInfo* item, int index);
int XCustomize_RemoveItem(HWND bar, int index);
// Drops separators at either end of a bar and the first of two in a row.
VAPI_TEST void XCustomize_CleanSeparators(HWND bar);
// Sizes a bar to its items again after an edit, docked or floating.
void XCustomize_Relayout(HWND bar);
// The palette of the category at table position `position` in the dialog.
void XCustomize_FillPalette(HWND dialog, int position);
// A new floating toolbar holding the palette's buttons; its window or null.
HWND XCustomize_MakeBar(HWND dialog);

// The toolbars dialog while it is open, else null.
VAPI_TEST HWND XSetup_Dialog(void);
// Selects a bar's entry in the toolbars dialog (bars without an entry are not).
void XSetup_SelectBar(HWND bar);
void XSetup_UpdateButtons(HWND dialog);
// A left press on item `index` of `bar` while the toolbars dialog is open:
// selects it when it opens a pop-up bar.
void XSetup_SelectButton(HWND bar, int index);
// The new-toolbar dialog: 1 with the trimmed name in `name` (256 bytes), 0 cancelled.
int XNewBar_Run(HWND owner, char* name);

namespace skarnel {

// Places a dialog at the horizontal centre and a third down the screen.
void placeSetupDialog(HWND dialog);
// The loop of a set-up dialog: every message of the thread goes through the
// dialog's keyboard handling first. Ends on XMSG_ENDLOOP, or on WM_QUIT, which
// is destroyed the dialog and posted again for the main loop; true then.
bool runSetupLoop(HWND dialog);
// A locked bar while the administrator mode is off.
inline bool lockedBar(const XToolBarInfo* t) { return t && (t->flags & XTB_LOCKED) && !bAdministrator; }
// "pilot_h" and "pilot_v", the names of the view pilot's two shapes.
bool isPilotName(const char* name);

}  // namespace skarnel
