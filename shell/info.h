// Small windows of the shell: the splash screen and the About window, the
// model statistics dialog and the debug text window.
#pragma once

#include "platform/windows.h"

enum {
    APROPOS_SPLASH_BITMAP = 300,
    APROPOS_ABOUT_BITMAP = 1434,
    APROPOS_SPLASH_MS = 3000,
    INFO_STATISTICS_DIALOG = 311,
    INFO_STATISTICS_LIST = 300,    // a line per layer
    INFO_STATISTICS_TOTALS = 301,  // the line of the totals
    DEBUG_WINDOW_ID = 2000,
    DEBUG_LINES = 20,
    DEBUG_LINE_SIZE = 100,
};

VEXTERN_C_BEGIN
int Apropos_RegisterClasses(void);
HWND Apropos_ShowSplash(void);
HWND Apropos_ShowAbout(HWND owner);
LRESULT CALLBACK Apropos_SplashWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Apropos_AboutWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

int Info_OpenStatistics(void);
// The two lines of a layer and of the totals, as the dialog lists them.
void Info_LayerLine(const struct Layer* layer, char* text, int size);

int Debug_Open(void);
void Debug_Close(void);
VEXTERN_C_END

// The debug window's inner window, null while it is closed.
extern HWND hwndDebug;
