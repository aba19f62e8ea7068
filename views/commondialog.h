// Modal dialogs of the program and the plug-ins run through here: the
// interface stays locked while one is open, and the controls of dialogs and
// panels are subclassed so that keys reach the key bindings and edits offer
// the variables popup.
#pragma once

#include "platform/windows.h"

#include "sdk/velmora_views.h"

VEXTERN_C_BEGIN
// Window user data that marks the dimension text field: its popup offers the
// text codes instead of the variables.
inline constexpr LONG_PTR DIMENSION_TEXT_TAG = 1306;

VAPI int CommonDialog_DialogBox(HINSTANCE instance, HINSTANCE templates, int id, HWND owner, DLGPROC proc);
// Callback for EnumChildWindows with a class mask; always 1.
VAPI BOOL CommonDialog_SubClassControl(HWND control, LPARAM classes);
// Enter and Escape in the panel's name field (control 1039) are posted to the
// panel as the commands given; 0 and 0 stop it. The panel's window keeps the
// setting for its life.
void CommonDialog_SetPanelKeys(HWND panel, int enterCommand, int escapeCommand);
void CommonDialog_RejectField(HWND edit);
void CommonDialog_PlaceUnderCursor(HWND dialog, int control);
// The text code of item `id` of the dimension text menu, null for any other.
const char* CommonDialog_TextCode(int id);
VEXTERN_C_END
