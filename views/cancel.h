// The progress window of long reads and writes: a small centred window with
// the name of what is processed and a Cancel button; the progress itself is
// the gauge of the status bar's first pane.
#pragma once

#include "platform/windows.h"

VEXTERN_C_BEGIN
// Inner window of the open progress window, null when none is open.
extern HWND hwndCancel;
// 1 once Cancel was pressed; cleared by the next CreateCancel.
extern int bCancel;

void CreateCancel(HWND owner, int textLength);
void SetCancelText(const char* text);
VAPI int SetCancelPos(int percent);
VAPI int GetCancel(void);
int DestroyCancel(void);

// Width of the progress window for a text of that length.
int Cancel_WindowWidth(int textLength);
VEXTERN_C_END
