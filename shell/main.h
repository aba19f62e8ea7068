// The main window and the program's entry.
#pragma once

#include "platform/windows.h"

struct XNotify;

VEXTERN_C_BEGIN
extern HWND hwndMain;
extern HINSTANCE hInstanceMain;
extern HWND hwndStatus;
// While 0 the main window keeps its caption look on WM_NCACTIVATE.
extern int bCaptionActivation;
// Name of the last command, tooltip or status text shown: the context-help topic.
extern char szHelpContext[256];

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
LRESULT Main_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void Main_OnSize(HWND hwnd, int width, int height);
void Main_OnPaint(HWND hwnd);
void Main_OnClose(HWND hwnd);
void Main_OnActivateApp(HWND hwnd, BOOL active);
LRESULT Main_OnUINotify(HWND hwnd, XNotify* notify);
// Text of status part 1 (the prompt, menu help and tooltip part).
void Main_SetStatusText(const char* text);
VEXTERN_C_END

// Status bar panes of the main window.
enum { STATUS_BAR_ID = 1201, STATUS_PROMPT = 1, STATUS_NODES = 2, STATUS_UNIT = 3, STATUS_CLOCK = 4 };
