// The main window and the program's entry.
#pragma once

#include "platform/windows.h"

VEXTERN_C_BEGIN
extern HWND hwndMain;
extern HWND hwndStatus;  // the status bar: 1 prompt, 2 node count, 3 unit, 4 clock
extern int iNbScreenTextLines;  // system-font text lines that fit the screen, minus one
extern HFONT hfontSmall;        // "Small Fonts" 11 pixels
extern HFONT hfontSansSerif;    // "MS Sans Serif" 8 points
extern HINSTANCE hInstanceMain;
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
LRESULT Main_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
VEXTERN_C_END
