// The main window and the program's entry.
#pragma once

#include "platform/windows.h"

VEXTERN_C_BEGIN
extern HWND hwndMain;
extern HINSTANCE hInstanceMain;
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
LRESULT Main_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VEXTERN_C_END
