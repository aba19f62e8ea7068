// The program-wide windows and start-up resources that the interface layers
// read: the main window, its status bar, the module instance, and the fonts,
// cursors, brushes and bitmaps loaded once at start-up. The shell creates and
// fills them; until it does they are null (and the names empty).
#pragma once

#include "platform/windows.h"

#include "sdk/statusbar.h"

// The cursor pairs: resources 4010/4011 to 4380/4381, the second of each
// for dark backgrounds, loaded at start-up.
enum { CURSOR_FIRST_ID = 4010, CURSOR_PAIR_COUNT = 38 };

// The main window's status bar control; its panes are in sdk/statusbar.h.
enum { STATUS_BAR_ID = 1201 };

VEXTERN_C_BEGIN
VAPI extern HWND hwndMain;
extern HINSTANCE hInstanceMain;
VAPI extern HWND hwndStatus;
// The dialog bars of the layer window and of the snap options, null while
// they are not built: the drawing window keeps clear of them and panels hide
// the layer bar while they show a model of their own.
extern HWND hwndBarLayer;
extern HWND hwndBarSnap;

extern char szAppDir[MAX_PATH];
extern char szProductName[64];

extern HBITMAP hbmpFillPatterns;
extern HBITMAP hbmpNoColour;
extern HBRUSH hbrLtGray, hbrGray;
extern HFONT hfontSmall, hfontSansSerifUnderline, hfontSansSerif;
// Cursor pair k of the tools at [2k] (light backgrounds) and [2k + 1] (dark ones).
extern HCURSOR hcurToolPairs[2 * CURSOR_PAIR_COUNT];
extern int iNbScreenTextLines;  // lines of the system font the screen holds, minus one
extern int bTrueColour;

// Text of status part 1 (the prompt, menu help and tooltip part); nothing
// while there is no status bar.
void Main_SetStatusText(const char* text);
VEXTERN_C_END
