// The main window and the program's entry.
#pragma once

#include "platform/windows.h"

#include "views/appwindow.h"

struct XNotify;

VEXTERN_C_BEGIN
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
VEXTERN_C_END
