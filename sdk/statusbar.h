// The main window's status bar as the program and its plug-ins write to it:
// the panes by what they show, and the message that sets a pane's text.
#pragma once

#include "platform/windows.h"

enum {
    STATUS_PROMPT = 1,  // prompts, progress texts and the gauge
    STATUS_NODES = 2,   // node count, typed values
    STATUS_UNIT = 3,    // the model unit
    STATUS_CLOCK = 4
};

// wParam a pane, lParam its text (the library's XSB_SETTEXT).
enum { STATUS_SETTEXT = WM_USER + 1 };
